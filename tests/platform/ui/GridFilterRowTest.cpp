// The grid's filter row shows what filters the list, and a column of numbers
// reads its filter by its field's type, rows listed or none; a header colour
// chosen for the grid shows under a skin's style sheet too.
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Grid.h"
#include "tests/platform/ui/GridTestUtil.h"
#include "tests/support/DialogScript.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// CODIGO (integer) and NOME over a dataset of three sellers, or of none.
struct Vendedores {
    explicit Vendedores(bool comLinhas)
    {
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.FieldDefs.Add("NOME", ftString, 20);
        ds.CreateDataSet();
        if (comLinhas)
            for (const auto& [codigo, nome] : {std::pair{10, "ANA"}, std::pair{12, "BRUNO"}, std::pair{112, "CARLA"}})
                ds.AppendRecord({codigo, QString::fromLatin1(nome)});
        fonte.SetDataSet(&ds);
        auto nivel = std::make_unique<GridLevel>();
        nivel->name = QStringLiteral("vw");
        nivel->source = &fonte;
        nivel->columns = {gridCol("CODIGO", "Código"), gridCol("NOME", "Nome")};
        grade.setRoot(std::move(nivel));
        grade.setFilterRowVisible(true);
    }
    ~Vendedores() { fonte.SetDataSet(nullptr); }
    TClientDataSet ds;
    TDataSetTableModel fonte;
    GridWidget grade;
};

// A filter set by a restored layout (or by code) stands in its cell: the
// user sees it, and clearing the cell lists every row again.
TEST(GridFilterRow, AFilterRestoredWithALayoutShowsInItsCellWhereItIsCleared)
{
    Vendedores v(true);
    GridModel& m = *v.grade.model();
    m.setColumnFilter(v.grade.root(), QStringLiteral("NOME"), QStringLiteral("AN"));
    m.setColumnFilter(v.grade.root(), QStringLiteral("CODIGO"), QStringLiteral("1"));
    const QByteArray layout = v.grade.saveLayout();
    m.setColumnFilter(v.grade.root(), QStringLiteral("NOME"), QString());
    m.setColumnFilter(v.grade.root(), QStringLiteral("CODIGO"), QString());
    EXPECT_EQ(v.grade.filterEdit(QStringLiteral("NOME"))->text(), QString());
    ASSERT_EQ(gridShown(m).size(), 3);

    ASSERT_TRUE(v.grade.restoreLayout(layout));
    EXPECT_EQ(v.grade.filterEdit(QStringLiteral("NOME"))->text(), QStringLiteral("AN"));
    EXPECT_EQ(v.grade.filterEdit(QStringLiteral("CODIGO"))->text(), QStringLiteral("1"));
    EXPECT_EQ(gridShown(m), QStringList({QStringLiteral("10|ANA")}));

    QLineEdit* nome = v.grade.filterEdit(QStringLiteral("NOME"));
    nome->selectAll();
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(gridShown(m).size(), 3);
    EXPECT_FALSE(v.grade.root()->columnFilters.contains(QStringLiteral("NOME")));
    // A number typed with blanks keeps them in its cell while the list is
    // filtered by the number.
    QLineEdit* codigo = v.grade.filterEdit(QStringLiteral("CODIGO"));
    codigo->clear();
    QTest::keyClicks(codigo, QStringLiteral(" 12 "));
    EXPECT_EQ(codigo->text(), QStringLiteral(" 12 "));
    EXPECT_EQ(v.grade.root()->columnFilters.value(QStringLiteral("CODIGO")), QStringLiteral("12"));
}

// The number column of a dataset with rows and of one without: the same
// refusal, the same trimming, and the cell showing what filters the list.
TEST(GridFilterRow, ANumberColumnReadsItsFilterByItsFieldWithRowsOrNone)
{
    for (const bool comLinhas : {true, false}) {
        SCOPED_TRACE(comLinhas ? "rows listed" : "no rows");
        testsupport::DialogScript dialogos;
        Vendedores v(comLinhas);
        QLineEdit* codigo = v.grade.filterEdit(QStringLiteral("CODIGO"));
        ASSERT_TRUE(codigo);
        QTest::keyClicks(codigo, QStringLiteral(" 12 "));
        EXPECT_EQ(v.grade.root()->columnFilters.value(QStringLiteral("CODIGO")), QStringLiteral("12"));
        dialogos.expectMessage(
            QStringLiteral("Valor não aceito: 12 a. O caractere \"a\" não é aceito: a coluna \"Código\" aceita só números."),
            mrOk);
        QTest::keyClick(codigo, Qt::Key_A);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(codigo->text(), QStringLiteral(" 12 "));
        EXPECT_EQ(v.grade.root()->columnFilters.value(QStringLiteral("CODIGO")), QStringLiteral("12"));
        EXPECT_EQ(gridShown(*v.grade.model()).size(), comLinhas ? 2 : 0);
    }
}

// A header colour chosen for the grid paints its headers under a skin whose
// style sheet gives headers a face of its own.
TEST(GridFilterRow, AChosenHeaderColourShowsUnderASkinsStyleSheet)
{
    const QString antes = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #454b52; color: #f0b429; }"));
    Vendedores v(true);
    v.grade.styles().header = QColor(0xF0, 0xCA, 0xA6);
    v.grade.applyStyles();
    v.grade.resize(300, 200);
    v.grade.show();
    QCoreApplication::processEvents();
    QHeaderView* cabecalho = v.grade.view()->horizontalHeader();
    const QImage imagem = cabecalho->viewport()->grab().toImage();
    const QPoint ponto(cabecalho->sectionViewportPosition(0) + 3, 4);
    EXPECT_EQ(imagem.pixelColor(ponto * imagem.devicePixelRatio()), QColor(0xF0, 0xCA, 0xA6));
    qApp->setStyleSheet(antes);
}

}  // namespace

// A hidden column has no cell in the filter row, so it filters nothing: its
// filter goes when the column is hidden, and a layout stored with a filter
// in a hidden column restores without it.
TEST(GridFilterRow, AHiddenColumnFiltersNothing)
{
    Vendedores v(true);
    GridModel& m = *v.grade.model();
    GridLevel* nivel = v.grade.root();
    m.setColumnFilter(nivel, QStringLiteral("NOME"), QStringLiteral("AN"));
    ASSERT_EQ(gridShown(m), QStringList({QStringLiteral("10|ANA")}));
    m.setColumnVisible(nivel, QStringLiteral("NOME"), false);
    EXPECT_EQ(gridShown(m).size(), 3);
    EXPECT_TRUE(nivel->columnFilters.isEmpty());

    // The state an older layout could hold: the filter kept in the column hidden.
    m.setColumnVisible(nivel, QStringLiteral("NOME"), true);
    m.setColumnFilter(nivel, QStringLiteral("NOME"), QStringLiteral("AN"));
    nivel->columns[nivel->columnIndex(QStringLiteral("NOME"))].visible = false;
    const QByteArray layout = v.grade.saveLayout();
    nivel->columns[nivel->columnIndex(QStringLiteral("NOME"))].visible = true;
    m.setColumnFilter(nivel, QStringLiteral("NOME"), QString());

    ASSERT_TRUE(v.grade.restoreLayout(layout));
    nivel = v.grade.root();
    EXPECT_FALSE(nivel->columns[nivel->columnIndex(QStringLiteral("NOME"))].visible);
    EXPECT_TRUE(nivel->columnFilters.isEmpty());
    EXPECT_EQ(gridShown(m).size(), 3);
}
