// What the base maintenance screens ask of the module: greyed check boxes
// settled while editing, and the page of a grid print.
#include "client/components/ServicosTelaBase.h"
#include "platform/ui/Grid.h"
#include "client/components/dxPrinting.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "tests/client/functions/FuncoesFixture.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Dialogs.h"
#include "platform/os/Desktop.h"
#include "tests/support/XlrdReader.h"

#include <QWidget>
#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QJsonArray>
#include <QUrl>

namespace funcoes {
namespace {

TDateTime Instante()
{
    return EncodeDate(2025, 3, 14) + EncodeTime(9, 26, 53, 0);
}

struct Relogio {
    Relogio() { SetClockSource(&Instante); }
    ~Relogio() { SetClockSource(nullptr); }
};

TEST_F(FuncoesGravadas, ReportPageTakesRoomForTheFilterLines)
{
    Relogio relogio;
    auto dm = cliente.Modulo();
    const QString data = DateTimeToStr(Instante());
    const struct {
        const char* nome;
        const char* filtro4;
        const char* filtro5;
        int margem;
        QStringList esquerda;
        int linhaTitulo;  // 1-based line of the title in the centre part
    } casos[] = {
        {"sem filtros extras", "", "", 25000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3"}, 3},
        {"quarto filtro", "F4", "", 28000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3", "F4"}, 4},
        {"quinto filtro", "", "F5", 31000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3", "F5"}, 4},
        {"os dois", "F4", "F5", 31000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3", "F4", "F5"}, 5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TdxGridReportLink link(nullptr);
        link.ReportTitle = QStringLiteral("antigo");
        link.Options.marginLeft = 12345;
        link.Options.orientation = ui::PrintOrientation::Landscape;
        link.Options.footerLeft = {QStringLiteral("rodapé")};
        link.Options.headerLeft = {QStringLiteral("resto de outro relatório")};
        // Through the screens' slot, as the base screens call it.
        components::servicosTela().padraoRelatorio(&link, QStringLiteral("Resultado da Grade"), QStringLiteral("ADMINISTRADOR"),
                                                   QStringLiteral("ZELT"), QStringLiteral("LOJA 1"), QStringLiteral("F1"), QString(),
                                                   QStringLiteral("F3"), QString::fromLatin1(c.filtro4), QString::fromLatin1(c.filtro5));
        EXPECT_EQ(link.Options.marginTop, c.margem);
        EXPECT_EQ(link.Options.headerLeft, c.esquerda);
        QStringList centro(c.linhaTitulo - 1, QString());
        centro << QStringLiteral("Resultado da Grade");
        EXPECT_EQ(link.Options.headerCenter, centro);
        EXPECT_EQ(link.Options.headerRight, (QStringList{QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: ") + data}));
        EXPECT_EQ(link.Options.footerRight, QStringList{QStringLiteral("ADMINISTRADOR")});
        EXPECT_TRUE(link.ReportTitle.isEmpty());
        // Nothing else of the link changes.
        EXPECT_EQ(link.Options.marginLeft, 12345);
        EXPECT_EQ(link.Options.orientation, ui::PrintOrientation::Landscape);
        EXPECT_EQ(link.Options.footerLeft, QStringList{QStringLiteral("rodapé")});
    }
    EXPECT_EQ(data, QStringLiteral("14/03/2025 09:26:53"));
}

// A form with data-aware check boxes over one row.
struct Formulario {
    TClientDataSet ds;
    TDataSource fonte;
    QWidget form;
    QWidget painel{&form};
    TDBCheckBox* ativo = caixa(QStringLiteral("ATIVO"), &painel);
    TDBCheckBox* bloqueado = caixa(QStringLiteral("BLOQUEADO"), &form);
    TDBCheckBox* marcado = caixa(QStringLiteral("MARCADO"), &form);
    TDBCheckBox* semCampo = caixa(QString(), &form);

    Formulario()
    {
        for (const char* campo : {"ATIVO", "BLOQUEADO", "MARCADO", "OUTRO"})
            ds.FieldDefs.Add(QString::fromLatin1(campo), ftString, 1);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("MARCADO")).SetAsString(QStringLiteral("S"));
        ds.Post();
        fonte.SetDataSet(&ds);
    }
    TDBCheckBox* caixa(const QString& campo, QWidget* pai)
    {
        auto* c = new TDBCheckBox(pai);
        c->ValueChecked = QStringLiteral("S");
        c->ValueUnchecked = QStringLiteral("N");
        c->SetDataSource(&fonte);
        c->SetDataField(campo);
        return c;
    }
    QString valor(const char* campo) const { return ds.FieldByName(QString::fromLatin1(campo)).AsString(); }
};

TEST_F(FuncoesGravadas, GreyedCheckBoxesTakeTheirUncheckedValueOnlyWhileEditing)
{
    auto dm = cliente.Modulo();
    Formulario f;
    ASSERT_EQ(f.ativo->State(), Qt::PartiallyChecked);
    ASSERT_EQ(f.marcado->State(), Qt::Checked);

    // Browsing: the greyed boxes are left alone.
    dm->AjustaCampoIndeterminado(&f.form);
    EXPECT_TRUE(f.ds.FieldByName(QStringLiteral("ATIVO")).IsNull());

    // Editing: every greyed box of the form (also inside a panel) writes its
    // unchecked value; a checked box and a box without a field are not touched.
    f.ds.Edit();
    components::servicosTela().ajustaCampoIndeterminado(&f.form);
    EXPECT_EQ(f.valor("ATIVO"), QStringLiteral("N"));
    EXPECT_EQ(f.valor("BLOQUEADO"), QStringLiteral("N"));
    EXPECT_EQ(f.valor("MARCADO"), QStringLiteral("S"));
    EXPECT_TRUE(f.ds.FieldByName(QStringLiteral("OUTRO")).IsNull());
}

// The base screens settle the boxes when the state changes, before the boxes
// show the new row: a box checked for the row before is grey for the new one.
TEST_F(FuncoesGravadas, AnInsertSettlesTheBoxesOfTheNewRow)
{
    auto dm = cliente.Modulo();
    Formulario f;
    f.fonte.OnStateChange = [&](TDataSource&) { dm->AjustaCampoIndeterminado(&f.form); };
    ASSERT_EQ(f.marcado->State(), Qt::Checked);
    f.ds.Append();
    EXPECT_EQ(f.valor("MARCADO"), QStringLiteral("N"));
    EXPECT_EQ(f.valor("ATIVO"), QStringLiteral("N"));
    EXPECT_EQ(f.marcado->State(), Qt::Unchecked);
    f.ds.Post();
    f.ds.First();
    EXPECT_EQ(f.valor("MARCADO"), QStringLiteral("S"));  // the row before keeps its value
}

TEST_F(FuncoesGravadas, AGreyedBoxOverAMissingFieldRaisesTheFieldError)
{
    auto dm = cliente.Modulo();
    Formulario f;
    // A name the dataset lost after the box was bound to it.
    f.ds.Close();
    f.semCampo->SetDataField(QStringLiteral("NAO_EXISTE"));
    f.ds.CreateDataSet();
    f.ds.Append();
    try {
        dm->AjustaCampoIndeterminado(&f.form);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("NAO_EXISTE"))) << e.Message.toStdString();
    }
}

}  // namespace
}  // namespace funcoes

// ----------------------------------------------------------------------------
// Grid and chart helpers: the function list's size and its list check, the
// days-in-stock colours, chart series by kind, groups expanded by button name,
// the sorted column and the legend dialog.

namespace {

class Grade : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        QString script;
        for (int i = 1; i <= 30; ++i)
            script += QStringLiteral("INSERT INTO GER_FUNCAO (FUNCAO, DES_FUNCAO) VALUES (%1, 'Função %1');").arg(990000 + i);
        Sql(script);
    }
};

TEST_F(Grade, TheFunctionListGrowsWithItsRowsUpTo400)
{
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
    casos[1].funcoes = trinta.join(QLatin1Char(','));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas);
        dialogos.expectForm(QStringLiteral("frmFuncoes"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u"Funções do perfil");
            EXPECT_EQ(d->size(), QSize(500, c.altura));
            auto* grade = d->findChild<QTableView*>(QStringLiteral("grdFuncoes"));
            EXPECT_EQ(grade->model()->rowCount(), c.linhas);
            EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), u"Função");
            EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), u"Descrição");
            EXPECT_EQ(grade->model()->index(0, 0).data().toInt(), 990001);
            return mrOk;
        });
        modulo().MostraGrigFuncoes(c.funcoes, QStringLiteral("Funções do perfil"));
    }
}

TEST_F(Grade, AFunctionListThatIsNotNumbersIsRefusedBeforeAnyQuery)
{
    for (const char* lista : {"1) or (1=1", "1,'2'", "1;delete from GER_FUNCAO", ""}) {
        SCOPED_TRACE(lista);
        EXPECT_THROW(modulo().MostraGrigFuncoes(QString::fromUtf8(lista), QStringLiteral("X")), EConvertError);
    }
}

TEST(GradeCores, DaysInStockColours)
{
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
    for (const char* nome : {"serVendas_VLR", "serVendas_QTD", "serVendas_PER", "serMargem_VLR"})
        chart->Series.append({QString::fromLatin1(nome), QStringLiteral("X"), QString(), true});
    const auto visiveis = [&] {
        QStringList out;
        for (const TcxGridDBChartSeries& s : chart->Series)
            if (s.visible)
                out << s.name;
        return out;
    };
    modulo().TipoGrafico(QStringLiteral("_QTD"), 1, *chart);
    modulo().TipoGrafico(QStringLiteral("_QTD"), 0, *chart);
    EXPECT_EQ(visiveis(), (QStringList{QStringLiteral("serVendas_QTD"), QStringLiteral("serVendas_PER"),
                                       QStringLiteral("serMargem_VLR")}));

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
        EXPECT_EQ(g.ActiveView(), chart);
        EXPECT_EQ(visiveis(), c.esperado) << c.item;
    }
}

TEST_F(Grade, GroupsAndTheSortedColumnOfATableView)
{
    TcxDBGridVKR g;
    TcxGridDBTableView* vw = g.CreateTableView(QStringLiteral("vwDados"));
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

    QString ascDesc = QStringLiteral("?");
    bool padrao = false;
    EXPECT_EQ(modulo().RetornarIndiceCxGridVKR(ascDesc, padrao, *vw), QString());
    EXPECT_EQ(ascDesc, u"?");
    EXPECT_FALSE(padrao);
    // VALOR descending and then GRUPO: the last sorted column in column order wins.
    m.clickSort(vw->Level(), QStringLiteral("VALOR"), false);
    m.clickSort(vw->Level(), QStringLiteral("VALOR"), false);
    m.clickSort(vw->Level(), QStringLiteral("GRUPO"), true);
    EXPECT_EQ(modulo().RetornarIndiceCxGridVKR(ascDesc, padrao, *vw), u"VALOR");
    EXPECT_EQ(ascDesc, u"D");
    EXPECT_TRUE(padrao);

    m.groupBy(vw->Level(), QStringLiteral("GRUPO"));
    m.collapseAll();
    QToolButton botao;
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
    const struct {
        int largura;
        int esperada;
    } casos[] = {{300, 302}, {20, ui::captionWidth(QStringLiteral("Legenda"))}};
    ASSERT_GT(casos[1].esperada, 22);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.largura);
        QWidget dono;
        auto* painel = new QWidget(&dono);
        painel->setGeometry(7, 9, c.largura, 80);
        dialogos.expectForm(QStringLiteral("frmLegenda"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u"Legenda");
            EXPECT_EQ(d->size(), QSize(c.esperada, 82));
            EXPECT_EQ(painel->parentWidget(), d);
            EXPECT_EQ(painel->pos(), QPoint(1, 1));
            return mrOk;
        });
        modulo().AbreFormLegenda(QStringLiteral("Legenda"), painel);
        EXPECT_EQ(painel->parentWidget(), &dono);
        EXPECT_TRUE(painel->isHidden());
    }
}

}  // namespace

// ----------------------------------------------------------------------------
// The spreadsheet cell buffer (order, one record per cell, recreation) and the
// grid export read back from the file, opened only for a user who may.

namespace {

class Planilha : public teste::FuncoesGerais {
protected:
    void celula(const QString& folha, const QString& cel, const QString& valor)
    {
        modulo().GravaDatasetPlanilhaExcel(folha, cel, valor, QStringLiteral("E"), 0xFFFFFF, true, QStringLiteral("Arial"), 10, 0,
                                           false, false, QStringLiteral("2007"));
    }
    QStringList celulas()
    {
        QStringList out;
        TClientDataSet& ds = modulo().cdsPlanilhaExcel;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("WORKSHEET")).AsString() + QLatin1Char('!') +
                       ds.FieldByName(QStringLiteral("CELULA")).AsString() + QLatin1Char('=') +
                       ds.FieldByName(QStringLiteral("VALOR")).AsString();
        return out;
    }
};

TEST_F(Planilha, CellsAreReadBySheetAndCellOneRecordEach)
{
    modulo().CriaDatasetPlanilhaExcel();
    celula(QStringLiteral("Vendas"), QStringLiteral("B1"), QStringLiteral("Total"));
    celula(QStringLiteral("Vendas"), QStringLiteral("A1"), QStringLiteral("Revenda"));
    celula(QStringLiteral("Estoque"), QStringLiteral("C2"), QStringLiteral("12"));
    EXPECT_THROW(celula(QStringLiteral("Vendas"), QStringLiteral("A1"), QStringLiteral("Outra")), Exception);
    EXPECT_EQ(celulas(), (QStringList{QStringLiteral("Estoque!C2=12"), QStringLiteral("Vendas!A1=Revenda"),
                                      QStringLiteral("Vendas!B1=Total")}));
    TClientDataSet& ds = modulo().cdsPlanilhaExcel;
    EXPECT_EQ(ds.FieldCount(), 12);
    ds.First();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NEGRITO")).AsBoolean());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("COR")).AsInteger(), 0xFFFFFF);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VERSAO_PLANILHA")).AsString(), u"2007");

    modulo().CriaDatasetPlanilhaExcel();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(Planilha, TheGridIsExportedWithEveryRowAndOpenedOnlyWhenAllowed)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3-xlrd is not installed";
    QStandardItemModel fonte(3, 2);
    const char* grupos[] = {"A", "A", "B"};
    for (int r = 0; r < 3; ++r) {
        fonte.setItem(r, 0, new QStandardItem(QString::fromLatin1(grupos[r])));
        fonte.setItem(r, 1, new QStandardItem(QStringLiteral("Linha %1").arg(r + 1)));
    }
    ui::GridWidget grade;
    auto nivel = std::make_unique<ui::GridLevel>();
    nivel->source = &fonte;
    for (const char* campo : {"GRUPO", "NOME"}) {
        ui::GridColumn c;
        c.fieldName = QString::fromLatin1(campo);
        c.caption = c.fieldName;
        nivel->columns << c;
    }
    fonte.setHorizontalHeaderLabels({QStringLiteral("GRUPO"), QStringLiteral("NOME")});
    ui::GridLevel* n = grade.setRoot(std::move(nivel));
    grade.model()->groupBy(n, QStringLiteral("GRUPO"));
    grade.model()->collapseAll();

    QStringList abertos;
    os::setDesktopOpener([&](const QUrl& u) {
        abertos << u.toLocalFile();
        return true;
    });
    struct Caso {
        int usuario;
        bool abreAuto;
        bool aberto;
        bool consultou;
    } casos[] = {{0, false, false, false}, {0, true, true, true}, {10, true, false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.usuario << " " << c.abreAuto);
        abertos.clear();
        apl.SetUsuario(c.usuario);
        geral->iPvUsuarioFuncao = -7;
        const QString arquivo = dirBanco.path() + QStringLiteral("/grade%1%2.xls").arg(c.usuario).arg(c.abreAuto);
        modulo().ExportaGridExcel(arquivo, grade, c.abreAuto);
        EXPECT_EQ(abertos.size(), c.aberto ? 1 : 0);
        EXPECT_EQ(geral->iPvUsuarioFuncao != -7, c.consultou);

        const QJsonObject livro = readXlsWithXlrd(arquivo);
        const QJsonArray linhas = livro[QStringLiteral("sheets")].toArray().at(0).toObject()[QStringLiteral("rows")].toArray();
        QStringList nomes;
        for (const QJsonValue& l : linhas)
            for (const QJsonValue& cel : l.toArray())
                if (cel.toArray().at(1).toString().startsWith(u"Linha"))
                    nomes << cel.toArray().at(1).toString();
        EXPECT_EQ(nomes, (QStringList{QStringLiteral("Linha 1"), QStringLiteral("Linha 2"), QStringLiteral("Linha 3")}));
    }
    os::setDesktopOpener(nullptr);
}

}  // namespace
