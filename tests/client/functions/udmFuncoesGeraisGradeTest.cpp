// Grid and chart helpers: the function list's size and its list check, the
// days-in-stock colours, chart series by kind, groups expanded by button name,
// the sorted column and the legend dialog.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

namespace {

// Adds thirty functions, 990001 to 990030, to what the base fixture prepares, enough rows to push
// the function list to its maximum height.
class Grade : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        // An override replaces the base version, so it has to be called explicitly, and before the
        // inserts that rely on it.
        FuncoesGerais::SetUp();
        QString script;
        // arg() replaces both %1 markers with the same number, so the first row is 990001 with the
        // description "Função 990001".
        for (int i = 1; i <= 30; ++i)
            script += QStringLiteral("INSERT INTO GER_FUNCAO (FUNCAO, DES_FUNCAO) VALUES (%1, 'Função %1');").arg(990000 + i);
        Sql(script);
    }
};

TEST_F(Grade, TheFunctionListGrowsWithItsRowsUpTo400)
{
    // The height is 50 plus one panel height per row, until it stops at 400. The second list is
    // still empty here and is filled in below.
    struct Caso {
        QString funcoes;
        int linhas;
        int altura;
    } casos[] = {
        {QStringLiteral("990002, 990001"), 2, 50 + 2 * TdmFuncoesGerais::kAlturaPainelFuncoes},
        {QString(), 30, 400},
    };
    QStringList trinta;
    for (int i = 1; i <= 30; ++i)
        trinta << QString::number(990000 + i);
    // This must happen before the loop, because an empty list is refused with EConvertError.
    casos[1].funcoes = trinta.join(QLatin1Char(','));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas);
        // The expectation is registered before the call that opens the dialog, and its checks run
        // while the dialog exists.
        dialogos.expectForm(QStringLiteral("frmFuncoes"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u"Funções do perfil");
            EXPECT_EQ(d->size(), QSize(500, c.altura));
            auto* grade = d->findChild<QTableView*>(QStringLiteral("grdFuncoes"));
            EXPECT_EQ(grade->model()->rowCount(), c.linhas);
            EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), u"Função");
            EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), u"Descrição");
            // The first case asks for 990002 before 990001, so this shows that the rows are sorted
            // and do not follow the order of the list.
            EXPECT_EQ(grade->model()->index(0, 0).data().toInt(), 990001);
            return mrOk;
        });
        modulo().MostraGrigFuncoes(c.funcoes, QStringLiteral("Funções do perfil"));
    }
}

TEST_F(Grade, AFunctionListThatIsNotNumbersIsRefusedBeforeAnyQuery)
{
    // One item that is not a number spoils the whole list, even after a valid first one, and an
    // empty list counts as invalid too.
    for (const char* lista : {"1) or (1=1", "1,'2'", "1;delete from GER_FUNCAO", ""}) {
        SCOPED_TRACE(lista);
        EXPECT_THROW(modulo().MostraGrigFuncoes(QString::fromUtf8(lista), QStringLiteral("X")), EConvertError);
    }
}

TEST(GradeCores, DaysInStockColours)
{
    // Each band is probed on both sides of its limit. A fraction does not reach the next one: 15.9
    // days is still black, 16 is gray.
    struct Caso {
        double dias;
        QColor cor;
    } casos[] = {
        {0, Qt::black},  {15, Qt::black}, {15.9, Qt::black}, {16, Qt::gray},  {30, Qt::gray},
        {31, Qt::darkCyan}, {60, Qt::darkCyan}, {61, Qt::blue}, {90, Qt::blue}, {91, Qt::red}, {400, Qt::red},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(functions::corDiasEstoque(c.dias), c.cor) << c.dias;
}

TEST_F(Grade, ChartSeriesAreShownByKind)
{
    TcxDBGridVKR g;
    g.CreateTableView(QStringLiteral("vwDados"));
    TcxGridDBChartView* chart = g.CreateChartView(QStringLiteral("vwGrafico"));
    // All four series start visible; the suffix of the name tells their kind.
    for (const char* nome : {"serVendas_VLR", "serVendas_QTD", "serVendas_PER", "serMargem_VLR"})
        chart->Series.append({QString::fromLatin1(nome), QStringLiteral("X"), QString(), true});
    const auto visiveis = [&] {
        QStringList out;
        for (const TcxGridDBChartSeries& s : chart->Series)
            if (s.visible)
                out << s.name;
        return out;
    };
    // The second argument is a position in the series. Number 1 ends in _QTD and stays visible,
    // number 0 ends in _VLR and is hidden; the other two are not addressed and keep their state.
    modulo().TipoGrafico(QStringLiteral("_QTD"), 1, *chart);
    modulo().TipoGrafico(QStringLiteral("_QTD"), 0, *chart);
    EXPECT_EQ(visiveis(), (QStringList{QStringLiteral("serVendas_QTD"), QStringLiteral("serVendas_PER"),
                                       QStringLiteral("serMargem_VLR")}));

    // The chart is not reset between rows, so their order matters: item 7 changes nothing and
    // still shows what item 2 left.
    struct Caso {
        int item;
        QStringList esperado;
    } casos[] = {
        {0, {QStringLiteral("serVendas_VLR"), QStringLiteral("serMargem_VLR")}},
        {2, {QStringLiteral("serVendas_PER")}},
        {7, {QStringLiteral("serVendas_PER")}},  // no series changes
        {3, {QStringLiteral("serVendas_VLR"), QStringLiteral("serVendas_QTD"), QStringLiteral("serVendas_PER"),
             QStringLiteral("serMargem_VLR")}},
    };
    for (const Caso& c : casos) {
        modulo().ConfiguraGrafico(*chart, c.item);
        // The chart becomes the active view whichever item is chosen, even 7.
        EXPECT_EQ(g.ActiveView(), chart);
        EXPECT_EQ(visiveis(), c.esperado) << c.item;
    }
}

TEST_F(Grade, GroupsAndTheSortedColumnOfATableView)
{
    TcxDBGridVKR g;
    TcxGridDBTableView* vw = g.CreateTableView(QStringLiteral("vwDados"));
    // Two groups of two rows: A holds the values 0 and 1, B holds 2 and 3.
    QStandardItemModel fonte(4, 2);
    fonte.setHorizontalHeaderLabels({QStringLiteral("GRUPO"), QStringLiteral("VALOR")});
    for (int r = 0; r < 4; ++r) {
        fonte.setItem(r, 0, new QStandardItem(r < 2 ? QStringLiteral("A") : QStringLiteral("B")));
        fonte.setItem(r, 1, new QStandardItem(QString::number(r)));
    }
    ui::GridColumn grupo, valor;
    grupo.fieldName = QStringLiteral("GRUPO");
    valor.fieldName = QStringLiteral("VALOR");
    vw->SetSource(&fonte, {grupo, valor});
    ui::GridModel& m = *vw->gridWidget()->model();

    // With no sorted column the answer is empty and both outputs keep what the caller put in,
    // hence the recognisable "?".
    QString ascDesc = QStringLiteral("?");
    bool padrao = false;
    EXPECT_EQ(modulo().RetornarIndiceCxGridVKR(ascDesc, padrao, *vw), QString());
    EXPECT_EQ(ascDesc, u"?");
    EXPECT_FALSE(padrao);
    // VALOR descending and then GRUPO: the last sorted column in column order wins.
    m.clickSort(vw->Level(), QStringLiteral("VALOR"), false);
    // The second click turns the ascending order into descending, reported below as "D". The GRUPO
    // click passes true and leaves this sort in place.
    m.clickSort(vw->Level(), QStringLiteral("VALOR"), false);
    m.clickSort(vw->Level(), QStringLiteral("GRUPO"), true);
    EXPECT_EQ(modulo().RetornarIndiceCxGridVKR(ascDesc, padrao, *vw), u"VALOR");
    EXPECT_EQ(ascDesc, u"D");
    EXPECT_TRUE(padrao);

    m.groupBy(vw->Level(), QStringLiteral("GRUPO"));
    m.collapseAll();
    QToolButton botao;
    // Expanded, the grid has two group rows plus four data rows, 6 in all; collapsed, only the 2
    // group rows. spdImprime follows each of the others to show that an unrelated button name
    // keeps the current state.
    struct Caso {
        const char* nome;
        int linhas;
    } casos[] = {{"spdExpande", 6}, {"spdImprime", 6}, {"spdAgrupa", 2}, {"spdImprime", 2}};
    for (const Caso& c : casos) {
        botao.setObjectName(QString::fromLatin1(c.nome));
        modulo().AgrupaExpandeGrid(botao, *vw);
        EXPECT_EQ(m.rowCount(), c.linhas) << c.nome;
    }
}

// The dialog is the panel's size plus 2 each way, and at least as wide as its
// caption: a panel narrower than the caption gets a wider dialog.
TEST_F(Grade, TheLegendPanelIsLentToADialogAndComesBackHidden)
{
    // A width of 300 gives 302; a width of 20 would give 22, so the caption's width takes over.
    const struct {
        int largura;
        int esperada;
    } casos[] = {{300, 302}, {20, ui::captionWidth(QStringLiteral("Legenda"))}};
    // If the caption fitted into 22, the second case would no longer test the minimum width.
    ASSERT_GT(casos[1].esperada, 22);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.largura);
        QWidget dono;
        auto* painel = new QWidget(&dono);
        // The starting position differs from (1, 1), so the check inside the dialog proves that
        // the panel was moved.
        painel->setGeometry(7, 9, c.largura, 80);
        dialogos.expectForm(QStringLiteral("frmLegenda"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u"Legenda");
            EXPECT_EQ(d->size(), QSize(c.esperada, 82));
            EXPECT_EQ(painel->parentWidget(), d);
            EXPECT_EQ(painel->pos(), QPoint(1, 1));
            return mrOk;
        });
        modulo().AbreFormLegenda(QStringLiteral("Legenda"), painel);
        // The panel must go back to its owner before the dialog is destroyed, as a Qt parent
        // deletes its children.
        EXPECT_EQ(painel->parentWidget(), &dono);
        EXPECT_TRUE(painel->isHidden());
    }
}

}  // namespace
