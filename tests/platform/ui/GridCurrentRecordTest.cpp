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
    auto nivel = std::make_unique<ui::GridLevel>();
    nivel->name = QStringLiteral("vwVendedores");
    nivel->source = &v.modelo;
    nivel->columns = {gridCol("CODIGO", "Código"), gridCol("NOME", "Nome")};
    grade.setRoot(std::move(nivel));
    grade.setFindPanelVisible(true);
    grade.resize(400, 300);
    grade.show();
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
