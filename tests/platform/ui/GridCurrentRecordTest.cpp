// The row a grid highlights and the record of the dataset behind it stay
// together, whatever moves first (a click, a key, the dataset itself), in the
// grid's own order and through its find and filter: a button that acts on
// "the current record" then acts on the row the user sees highlighted.
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Grid.h"
#include "tests/platform/ui/GridTestUtil.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Five salespeople whose names run the other way round from their codes.
struct Vendedores {
    TClientDataSet ds;
    TDataSetTableModel modelo;

    Vendedores()
    {
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.FieldDefs.Add("NOME", ftString, 20);
        ds.CreateDataSet();
        const char* nomes[] = {"EVA", "DIANA", "CAIO", "BIA", "ANA"};
        for (int i = 0; i < 5; ++i)
            ds.AppendRecord({i + 1, QString::fromLatin1(nomes[i])});
        ds.First();
        modelo.SetDataSet(&ds);
    }
    int codigo() { return ds.FieldByName("CODIGO").AsInteger(); }
};

void clica(QTableView* v, int linha)
{
    const QModelIndex i = v->model()->index(linha, 0);
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
}

// The code shown in the first column of the row the view highlights.
int codigoDestacado(QTableView* v)
{
    const QModelIndex i = v->currentIndex();
    return i.isValid() ? v->model()->index(i.row(), 0).data().toInt() : -1;
}

// The code of the row the grid highlights (its selection), -1 when none; its
// current row and its row marker are that same row, or none.
int codigoSelecionado(ui::GridWidget& grade)
{
    QTableView* v = grade.view();
    const QModelIndexList linhas = v->selectionModel()->selectedRows();
    const int linha = linhas.size() == 1 ? linhas[0].row() : -1;
    EXPECT_LE(linhas.size(), 1);
    EXPECT_EQ(v->currentIndex().isValid() ? v->currentIndex().row() : -1, linha);
    EXPECT_EQ(grade.model()->indicatorRow(), linha);
    return linha < 0 ? -1 : v->model()->index(linha, 0).data().toInt();
}

// The salespeople in a grid of code and name, shown at 400 x 300.
void mostraVendedores(ui::GridWidget& grade, Vendedores& v)
{
    auto nivel = std::make_unique<ui::GridLevel>();
    nivel->name = QStringLiteral("vwVendedores");
    nivel->source = &v.modelo;
    nivel->columns = {gridCol("CODIGO", "Código"), gridCol("NOME", "Nome")};
    grade.setRoot(std::move(nivel));
    grade.resize(400, 300);
    grade.show();
}

struct Passo {
    const char* nome;
    std::function<void()> faz;
    int esperado;  // the code of the dataset's record, and of the row highlighted
};

void percorre(const QList<Passo>& passos, Vendedores& v, QTableView* visao)
{
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.faz();
        EXPECT_EQ(v.codigo(), p.esperado);
        EXPECT_EQ(codigoDestacado(visao), p.esperado);
    }
}

TEST(GridCurrentRecord, ClicksKeysSortFindAndFilterMoveTheRecordWithTheRow)
{
    Vendedores v;
    ui::GridWidget grade;
    grade.setFindPanelVisible(true);
    mostraVendedores(grade, v);
    QTableView* visao = grade.view();
    const auto busca = [&](const QString& texto) {
        grade.findEdit()->setText(texto);
        grade.applyPendingFind();
    };
    percorre({{"the grid opens on the dataset's record", [] {}, 1},
              {"a click on the third row", [&] { clica(visao, 2); }, 3},
              {"Down", [&] { QTest::keyClick(visao, Qt::Key_Down); }, 4},
              {"Up twice",
               [&] {
                   QTest::keyClick(visao, Qt::Key_Up);
                   QTest::keyClick(visao, Qt::Key_Up);
               },
               2},
              {"the dataset moves to its last record", [&] { v.ds.Last(); }, 5},
              // By name the rows read ANA 5, BIA 4, CAIO 3, DIANA 2, EVA 1.
              {"sorting by name keeps the record", [&] { emit grade.header()->sectionClicked(1); }, 5},
              {"a click on the second row shown", [&] { clica(visao, 1); }, 4},
              {"Down in the sorted grid", [&] { QTest::keyClick(visao, Qt::Key_Down); }, 3},
              // "IA" leaves BIA and DIANA: CAIO is hidden, BIA is shown first.
              {"a find that hides the record", [&] { busca(QStringLiteral("ia")); }, 4},
              {"Down among the rows found", [&] { QTest::keyClick(visao, Qt::Key_Down); }, 2},
              {"a find that keeps the record", [&] { busca(QStringLiteral("a")); }, 2},
              {"the find cleared", [&] { busca(QString()); }, 2},
              {"a filter that hides the record",
               [&] { grade.model()->setColumnFilter(grade.root(), QStringLiteral("NOME"), QStringLiteral("v")); },
               1}},
             v, visao);
}

TEST(GridCurrentRecord, ThePlainDataGridMovesTheRecordWithTheRow)
{
    Vendedores v;
    TDataSource fonte;
    fonte.SetDataSet(&v.ds);
    TDBGrid grade;
    grade.SetDataSource(&fonte);
    grade.resize(400, 300);
    grade.show();
    percorre({{"a click on the third row", [&] { clica(&grade, 2); }, 3},
              {"Down", [&] { QTest::keyClick(&grade, Qt::Key_Down); }, 4},
              {"the dataset moves to its first record", [&] { v.ds.First(); }, 1}},
             v, &grade);
}

}  // namespace

// A record being edited stays shown and current, in its place, until it is
// posted or cancelled: neither its own new values, nor a filter, a find or a
// sort made meanwhile, hide it or move the grid to another record (a move
// would post it). A move the post refuses leaves it so too. Once posted, what
// waited applies.
TEST(GridCurrentRecord, ARecordBeingEditedStaysShownAndCurrentUntilPosted)
{
    Vendedores v;
    ui::GridWidget grade;
    grade.setFindPanelVisible(true);
    mostraVendedores(grade, v);
    QTableView* visao = grade.view();
    // "IA" shows DIANA (2) and BIA (4); BIA is edited.
    grade.model()->setColumnFilter(grade.root(), QStringLiteral("NOME"), QStringLiteral("IA"));
    clica(visao, 1);
    ASSERT_EQ(v.codigo(), 4);
    int posts = 0;
    v.ds.AfterPost = [&](TClientDataSet&) { ++posts; };
    v.ds.BeforePost = [](TClientDataSet& d) {
        if (d.FieldByName("NOME").AsString().isEmpty())
            Abort();
    };
    const auto continua = [&](const char* passo, int linhas) {
        SCOPED_TRACE(passo);
        EXPECT_EQ(v.ds.State(), dsEdit);
        EXPECT_EQ(v.codigo(), 4);
        EXPECT_EQ(codigoDestacado(visao), 4);
        EXPECT_EQ(codigoSelecionado(grade), 4);
        EXPECT_EQ(visao->currentIndex().row(), 1);
        EXPECT_EQ(grade.model()->rowCount(), linhas);
        EXPECT_EQ(posts, 0);
    };
    v.ds.Edit();
    v.ds.FieldByName("NOME").SetAsString("XYZ");  // no longer holds "IA"
    continua("its own new value", 2);
    EXPECT_EQ(grade.model()->index(1, 1).data().toString(), QStringLiteral("XYZ"));
    grade.model()->setColumnFilter(grade.root(), QStringLiteral("NOME"), QStringLiteral("EVA"));
    continua("a filter that would hide it", 2);
    grade.findEdit()->setText(QStringLiteral("CAIO"));
    grade.applyPendingFind();
    continua("a find that would hide it", 2);
    grade.findEdit()->setText(QString());
    grade.applyPendingFind();
    emit grade.header()->sectionClicked(1);
    emit grade.header()->sectionClicked(1);
    continua("a sort that would move it", 2);
    v.ds.FieldByName("NOME").Clear();
    for (Qt::Key tecla : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home}) {
        QTest::keyClick(visao, tecla, tecla == Qt::Key_Home ? Qt::ControlModifier : Qt::NoModifier);
        continua("a move whose post is refused", 2);
    }

    v.ds.FieldByName("NOME").SetAsString("XYZ");
    v.ds.Post();
    // The filter "EVA" that waited shows EVA (1) alone, now the current record.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(grade.model()->rowCount(), 1);
    EXPECT_EQ(v.codigo(), 1);
    EXPECT_EQ(codigoDestacado(visao), 1);
}

// A record the grid does not show leaves no row highlighted or marked: one
// whose saved values the filter row no longer lets through stays the
// dataset's record; a record the dataset moves to that the filter hides
// likewise; back on a record shown, its row is highlighted again.
TEST(GridCurrentRecord, ARecordTheGridDoesNotShowLeavesNoRowHighlighted)
{
    Vendedores v;
    ui::GridWidget grade;
    mostraVendedores(grade, v);
    // "IA" shows DIANA (2) and BIA (4).
    grade.model()->setColumnFilter(grade.root(), QStringLiteral("NOME"), QStringLiteral("IA"));
    clica(grade.view(), 1);
    ASSERT_EQ(v.codigo(), 4);
    EXPECT_EQ(codigoSelecionado(grade), 4);

    const struct {
        const char* nome;
        std::function<void()> faz;
        int registro;   // the dataset's
        int destacado;  // the grid's, -1 for none
    } passos[] = {
        {"saved with a name the filter hides",
         [&] {
             v.ds.Edit();
             v.ds.FieldByName("NOME").SetAsString("XYZ");
             v.ds.Post();
         },
         4, -1},
        {"the dataset moves to a hidden record", [&] { v.ds.First(); }, 1, -1},
        {"the dataset moves to a shown record", [&] { v.ds.Locate(QStringLiteral("CODIGO"), 2); }, 2, 2},
        {"and to a hidden one again", [&] { v.ds.Locate(QStringLiteral("CODIGO"), 3); }, 3, -1},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.nome);
        p.faz();
        EXPECT_EQ(v.codigo(), p.registro);
        EXPECT_EQ(codigoSelecionado(grade), p.destacado);
    }
}
