// Sorting, grouping, summaries, filter row, find panel, master-detail and layouts
// of the grid, offscreen.
#include "platform/data/Win1252.h"
#include "platform/ui/ExportCsv.h"
#include "platform/ui/ExportXls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PlatformTexts.h"
#include "platform/ui/GridLayout.h"
#include "tests/platform/ui/GridTestUtil.h"
#include "tests/support/TestSupport.h"
#include <QJsonArray>
#include <QApplication>
#include <QTest>
#include <functional>
#include "tests/support/DialogScript.h"
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ui;

namespace {

const QStringList Fields = {"FORMULA", "VENDEDOR", "NOME", "DTA", "TOTAL"};

struct Fixture {
    std::unique_ptr<QStandardItemModel> source = gridMakeSource(
        Fields, {
                    {"Peças", 10, "ana", QDate(2026, 3, 2), 100.0},
                    {"Veículos", 11, "Bruno", QDate(2026, 3, 1), 2500.5},
                    {"Peças", 12, "carla", QDate(2026, 3, 5), 50.25},
                    {"Veículos", 13, "Ana Paula", QVariant(), 0.0},
                    {"Peças", 14, "Davi", QDate(2026, 3, 3), QVariant()},
                });
    GridModel model;
    GridLevel* level = nullptr;
    Fixture()
    {
        auto l = std::make_unique<GridLevel>();
        l->name = QStringLiteral("vwResumo");
        l->source = source.get();
        l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("VENDEDOR", "Vendedor"), gridCol("NOME", "Nome"),
                      gridCol("DTA", "Data"), gridCol("TOTAL", "Total", ",0.00")};
        level = model.setRoot(std::move(l));
    }
};

// The filter row of a column of numbers (a code) reads a number as the
// numeric edits do: blanks around it go; a text that can be no part of a
// number is said in words and taken back, never an empty list unexplained.
// A column of texts takes its text as typed.
TEST(GridModel, TheFilterRowOfANumberColumnTrimsItAndRefusesWhatIsNoNumber)
{
    testsupport::DialogScript dialogs;
    Fixture f;
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->name = QStringLiteral("vw");
    l->source = f.source.get();
    l->columns = {gridCol("VENDEDOR", "Código"), gridCol("NOME", "Nome")};
    grid.setRoot(std::move(l));
    grid.setFilterRowVisible(true);
    QLineEdit* codigo = grid.filterEdit("VENDEDOR");
    QLineEdit* nome = grid.filterEdit("NOME");
    ASSERT_TRUE(codigo && nome);

    struct Caso {
        const char* nome;
        std::function<void()> digita;
        QString recusa;  // empty: none
        QString fica;    // the filter edit's text after it
        QStringList mostra;
    };
    const auto cola = [codigo](const QString& texto) {
        // What a paste does: the text inserted over the selection.
        return [codigo, texto] {
            codigo->selectAll();
            codigo->insert(texto);
        };
    };
    const QList<Caso> casos = {
        {"blanks around, pasted", cola(QStringLiteral(" 12 ")), {}, QStringLiteral(" 12 "), {"12|carla"}},
        {"a letter typed after it", [codigo] { QTest::keyClick(codigo, Qt::Key_A); },
         QStringLiteral("Valor não aceito: 12 a. O caractere \"a\" não é aceito: a coluna \"Código\" aceita só números."),
         QStringLiteral(" 12 "), {"12|carla"}},
        {"letters pasted", cola(QStringLiteral("12abc")),
         QStringLiteral("Valor não aceito: 12abc. O caractere \"a\" não é aceito: a coluna \"Código\" aceita só números."),
         QStringLiteral(" 12 "), {"12|carla"}},
        {"a blank inside", cola(QStringLiteral("1 2")),
         QStringLiteral("Valor não aceito: 1 2. O espaço no meio do número não é aceito: a coluna \"Código\" aceita só "
                        "números."),
         QStringLiteral(" 12 "), {"12|carla"}},
        {"a part of the number", cola(QStringLiteral("1")), {}, QStringLiteral("1"),
         {"10|ana", "11|Bruno", "12|carla", "13|Ana Paula", "14|Davi"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.recusa.isEmpty())
            dialogs.expectMessage(c.recusa, mrOk);
        c.digita();
        EXPECT_EQ(dialogs.pending(), 0);
        if (!c.recusa.isEmpty() && !dialogs.asked().isEmpty()) {
            EXPECT_EQ(dialogs.asked().last().text, c.recusa);
        }
        EXPECT_EQ(codigo->text(), c.fica);
        EXPECT_EQ(gridShown(*grid.model()), c.mostra);
    }
    codigo->clear();
    nome->setText(QStringLiteral(" paula"));
    EXPECT_EQ(gridShown(*grid.model()), QStringList({"13|Ana Paula"}));
}

TEST(GridModel, SortsByOneOrSeveralColumns)
{
    Fixture f;
    const QStringList unsorted = gridShown(f.model);
    EXPECT_EQ(unsorted[0], QStringLiteral("Peças|10|ana|02/03/2026|100,00"));

    f.model.clickSort(f.level, "NOME", false);  // texts without regard to case
    EXPECT_EQ(gridShown(f.model).join(u','),
              QStringLiteral("Peças|10|ana|02/03/2026|100,00,Veículos|13|Ana Paula||0,00,Veículos|11|Bruno|01/03/2026|2.500,50,"
                             "Peças|12|carla|05/03/2026|50,25,Peças|14|Davi|03/03/2026|"));
    f.model.clickSort(f.level, "NOME", false);  // second click: descending
    EXPECT_EQ(gridShown(f.model)[0], QStringLiteral("Peças|14|Davi|03/03/2026|"));

    f.model.clickSort(f.level, "FORMULA", false);
    f.model.clickSort(f.level, "TOTAL", true);  // added as second key
    EXPECT_EQ(f.model.sortIndex(f.level, "FORMULA"), 0);
    EXPECT_EQ(f.model.sortIndex(f.level, "TOTAL"), 1);
    EXPECT_EQ(f.model.sortIndex(f.level, "NOME"), -1);
    QStringList vendors;
    for (int i = 0; i < f.model.displayRowCount(); ++i)
        vendors << f.model.data(f.model.index(i, 1), Qt::DisplayRole).toString();
    EXPECT_EQ(vendors.join(u','), QStringLiteral("14,12,10,13,11"));  // nulls first, then by value

    f.model.clickSort(f.level, "DTA", false);  // dates by value, null first
    vendors.clear();
    for (int i = 0; i < f.model.displayRowCount(); ++i)
        vendors << f.model.data(f.model.index(i, 1), Qt::DisplayRole).toString();
    EXPECT_EQ(vendors.join(u','), QStringLiteral("13,11,10,14,12"));

    // Visible row <-> record mapping follows the order.
    for (int src = 0; src < 5; ++src)
        EXPECT_EQ(f.model.sourceRowOfDisplay(f.model.displayRowOfSource(src)), src);
    EXPECT_EQ(f.model.sourceRowOfDisplay(0), 3);
}

TEST(GridModel, GroupsWithSummariesExpandAndCollapse)
{
    Fixture f;
    f.level->groupSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"NOME", GridSummaryKind::Count, "0 vendedores"}};
    f.level->footerSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"VENDEDOR", GridSummaryKind::Count, "TOTAL GERAL"}};
    f.level->groupFooters = GridGroupFooterMode::WhenExpanded;
    f.model.groupBy(f.level, "FORMULA");
    EXPECT_EQ(gridShown(f.model), QStringList({"[Fórmula : Peças]", "[Fórmula : Veículos]"}));  // collapsed at first

    f.model.expandAll();
    f.model.clickSort(f.level, "NOME", false);
    EXPECT_EQ(gridShown(f.model), QStringList({"[Fórmula : Peças]", "Peças|10|ana|02/03/2026|100,00",
                                           "Peças|12|carla|05/03/2026|50,25", "Peças|14|Davi|03/03/2026|",
                                           "{||3 vendedores||150,25}", "[Fórmula : Veículos]",
                                           "Veículos|13|Ana Paula||0,00", "Veículos|11|Bruno|01/03/2026|2.500,50",
                                           "{||2 vendedores||2.500,50}"}));
    EXPECT_EQ(f.model.footerText("TOTAL"), QStringLiteral("2.650,75"));
    EXPECT_EQ(f.model.footerText("VENDEDOR"), QStringLiteral("TOTAL GERAL"));

    f.model.setExpanded(0, false);  // collapse "Peças": its footer goes with it (when expanded)
    EXPECT_EQ(gridShown(f.model).mid(0, 2), QStringList({"[Fórmula : Peças]", "[Fórmula : Veículos]"}));
    f.level->groupFooters = GridGroupFooterMode::Always;
    f.model.refresh();
    EXPECT_EQ(gridShown(f.model).mid(0, 3), QStringList({"[Fórmula : Peças]", "{||3 vendedores||150,25}", "[Fórmula : Veículos]"}));

    // A custom text per group, as the system's "TOTAL <group>" captions.
    f.model.customSummaryText = [](const GridSummaryContext& ctx, const QString& text) {
        return ctx.group && ctx.itemIndex == 1 ? QStringLiteral("TOTAL ") + ctx.group->displayText : text;
    };
    f.model.refresh();
    EXPECT_EQ(gridShown(f.model)[1], QStringLiteral("{||TOTAL Peças||150,25}"));

    // Min, max and average skip empty values.
    const GridGroup& g = f.model.groupAt(0);
    EXPECT_EQ(f.model.summaryValue(f.level, {"TOTAL", GridSummaryKind::Min, {}}, g.rows).toDouble(), 50.25);
    EXPECT_EQ(f.model.summaryValue(f.level, {"TOTAL", GridSummaryKind::Max, {}}, g.rows).toDouble(), 100.0);
    EXPECT_EQ(f.model.summaryValue(f.level, {"TOTAL", GridSummaryKind::Average, {}}, g.rows).toDouble(), 75.125);
    EXPECT_EQ(f.model.summaryValue(f.level, {"DTA", GridSummaryKind::Max, {}}, g.rows).toDate(), QDate(2026, 3, 5));

    // Two grouping levels, and the mapping of records to shown rows.
    f.model.groupBy(f.level, "DTA");
    f.model.expandAll();
    const QStringList shown = gridShown(f.model);
    EXPECT_EQ(shown[0], QStringLiteral("[Fórmula : Peças]"));
    EXPECT_EQ(shown[1], QStringLiteral("[Data : 02/03/2026]"));
    EXPECT_EQ(f.model.sourceRowOfDisplay(2), 0);
    EXPECT_EQ(f.model.displayRowOfSource(0), 2);
    EXPECT_EQ(f.model.sourceRowOfDisplay(1), -1);
    f.model.ungroup(f.level, "DTA");
    f.model.collapseAll();
    EXPECT_EQ(f.model.displayRowOfSource(0), -1);  // inside a collapsed group
}

TEST(GridModel, FilterRowAndFindPanel)
{
    Fixture f;
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->name = QStringLiteral("vw");
    l->source = f.source.get();
    l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("NOME", "Nome"), gridCol("TOTAL", "Total", ",0.00")};
    GridColumn hidden = gridCol("VENDEDOR", "Vendedor");
    hidden.visible = false;
    l->columns << hidden;
    l->footerSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}};
    GridLevel* level = grid.setRoot(std::move(l));
    GridModel* m = grid.model();

    grid.setFilterRowVisible(true);
    ASSERT_NE(grid.filterEdit("NOME"), nullptr);
    grid.filterEdit("NOME")->setText(QStringLiteral("AN"));  // case-insensitive, anywhere in the text
    EXPECT_EQ(gridShown(*m), QStringList({"Peças|ana|100,00", "Veículos|Ana Paula|0,00"}));
    EXPECT_EQ(m->footerText("TOTAL"), QStringLiteral("100,00"));  // footers sum what passes the filter
    EXPECT_EQ(m->filteredRowCount(), 2);
    grid.filterEdit("NOME")->clear();
    EXPECT_EQ(m->displayRowCount(), 5);

    // The find panel waits for the typing to stop, then searches the visible columns.
    grid.setFindPanelVisible(true);
    grid.findEdit()->setText(QStringLiteral("VEÍC"));
    EXPECT_EQ(m->displayRowCount(), 5);
    grid.applyPendingFind();
    EXPECT_EQ(gridShown(*m), QStringList({"Veículos|Bruno|2.500,50", "Veículos|Ana Paula|0,00"}));
    grid.findEdit()->setText(QStringLiteral("2.500,5"));  // displayed text, not the raw value
    grid.applyPendingFind();
    EXPECT_EQ(m->displayRowCount(), 1);
    grid.findEdit()->setText(QStringLiteral("13"));  // only in the hidden column
    grid.applyPendingFind();
    EXPECT_EQ(m->displayRowCount(), 0);
    grid.findEdit()->clear();
    grid.applyPendingFind();
    EXPECT_EQ(m->displayRowCount(), 5);
    Q_UNUSED(level);
}

// Three levels as on the calculation screen: summary -> rules -> documents, the
// documents' view chosen by the rule's kind.
struct ThreeLevels {
    std::unique_ptr<QStandardItemModel> resumo = gridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "NOME", "TOTAL_SALARIO"},
        {{1, 10, "Ana", 150.0}, {1, 11, "Bruno", 30.0}});
    std::unique_ptr<QStandardItemModel> regras = gridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "TIPO_REGRA", "TOTAL_SALARIO"},
        {{1, 10, 100, "V", 120.0}, {1, 10, 101, "P", 30.0}, {1, 11, 100, "V", 30.0}});
    std::unique_ptr<QStandardItemModel> veiculos = gridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "CLIENTE", "VAL_COMISSAO"},
        {{1, 10, 100, "Cliente A", 70.0}, {1, 10, 100, "Cliente B", 50.0}, {1, 11, 100, "Cliente C", 30.0}});
    std::unique_ptr<QStandardItemModel> pecas = gridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "CLIENTE", "VAL_COMISSAO"}, {{1, 10, 101, "Cliente D", 30.0}});
    GridModel model;
    GridLevel* top = nullptr;
    GridLevel* rules = nullptr;

    ThreeLevels()
    {
        auto t = std::make_unique<GridLevel>();
        t->name = QStringLiteral("vwResumo");
        t->source = resumo.get();
        t->columns = {gridCol("VENDEDOR", "Vendedor"), gridCol("NOME", "Nome"), gridCol("TOTAL_SALARIO", "Comissão Total", ",0.00")};
        auto r = std::make_unique<GridLevel>();
        r->name = QStringLiteral("vwRegraComissao");
        r->source = regras.get();
        r->columns = {gridCol("COD_REGRA", "Regra"), gridCol("TOTAL_SALARIO", "Total Comissão", ",0.00")};
        r->keyFields = r->masterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR"};
        r->footerSummaries = {{"TOTAL_SALARIO", GridSummaryKind::Sum, ",0.00"}};
        const QStringList docKey{"COD_COMISSAO", "VENDEDOR", "COD_REGRA"};
        auto docs = [&](const char* name, QStandardItemModel* src, const char* kind) {
            auto d = std::make_unique<GridLevel>();
            d->name = QString::fromLatin1(name);
            d->source = src;
            d->columns = {gridCol("CLIENTE", "Cliente"), gridCol("VAL_COMISSAO", "Valor Comissão", ",0.00")};
            d->keyFields = d->masterKeyFields = docKey;
            const QString k = QString::fromLatin1(kind);
            d->condition = [k](const QAbstractItemModel* m, int row) {
                return m->data(m->index(row, 3), Qt::EditRole).toString() == k;
            };
            return d;
        };
        r->addDetail(docs("vwAnaliticoVeiculo", veiculos.get(), "V"));
        r->addDetail(docs("vwAnaliticoPecas", pecas.get(), "P"));
        rules = t->addDetail(std::move(r));
        top = model.setRoot(std::move(t));
    }
};

TEST(GridModel, MasterDetailLevels)
{
    ThreeLevels g;
    EXPECT_EQ(gridShown(g.model), QStringList({"10|Ana|150,00", "11|Bruno|30,00"}));
    EXPECT_TRUE(g.model.canExpand(0));
    g.model.setExpanded(0, true);
    EXPECT_EQ(gridShown(g.model), QStringList({"10|Ana|150,00", ">#Regra|Total Comissão", ">100|120,00", ">101|30,00",
                                           ">=footer", "11|Bruno|30,00"}));
    g.model.setExpanded(3, true);  // the parts rule shows the parts documents only
    EXPECT_EQ(gridShown(g.model).mid(3, 3), QStringList({">101|30,00", ">>#Cliente|Valor Comissão", ">>Cliente D|30,00"}));
    g.model.setExpanded(2, true);  // the vehicle rule, its two documents
    EXPECT_EQ(gridShown(g.model).mid(2, 4),
              QStringList({">100|120,00", ">>#Cliente|Valor Comissão", ">>Cliente A|70,00", ">>Cliente B|50,00"}));
    EXPECT_EQ(g.model.sourceRowOfDisplay(1), -1);
    EXPECT_EQ(g.model.displayRowOfSource(1), int(gridShown(g.model).indexOf("11|Bruno|30,00")));

    // The grid as shown, all expanded: each level with its header and footer.
    g.model.collapseAll();
    const GridSheet sheet = g.model.sheet(true);
    QStringList kinds;
    for (const GridSheetRow& r : sheet.rows)
        kinds << QString::number(int(r.kind)) + QString::number(r.depth);
    EXPECT_EQ(kinds.join(u' '),
              QStringLiteral("10 20 11 21 12 22 22 21 12 22 51 20 11 21 12 22 51"));
    EXPECT_EQ(sheet.rows[10].cells[1].text, QStringLiteral("150,00"));  // Ana's rules footer

    // Collapsing the master hides its details again.
    g.model.expandAll(false, true);
    EXPECT_GT(g.model.displayRowCount(), 10);
    g.model.setExpanded(0, false);
    EXPECT_EQ(gridShown(g.model)[1], QStringLiteral("11|Bruno|30,00"));
}

// A money sum can add the amounts as the cells show them: three rows of
// 10,004 show 10,00 each, so their total is 30,00 (30,012 added as they are
// shows 30,01, a cent the rows do not show).
TEST(GridModel, ASumOfShownAmountsAddsThemRounded)
{
    auto src = gridMakeSource({"VALOR"}, {{10.004}, {10.004}, {10.004}});
    GridModel model;
    auto l = std::make_unique<GridLevel>();
    l->source = src.get();
    l->columns = {gridCol("VALOR", "Valor", ",0.00")};
    GridLevel* level = model.setRoot(std::move(l));
    const struct {
        int decimals;
        const char* total;
    } casos[] = {{-1, "30,01"}, {2, "30,00"}, {0, "30,00"}};
    for (const auto& c : casos) {
        level->footerSummaries = {{"VALOR", GridSummaryKind::Sum, ",0.00", c.decimals}};
        model.refresh();
        EXPECT_EQ(model.footerText("VALOR"), QString::fromLatin1(c.total)) << c.decimals;
    }
}

// A detail level wider than the top level's columns: the view scrolls to its
// last column and paints it there.
TEST(GridWidget, AWideDetailLevelCanBeScrolledTo)
{
    ThreeLevels g;
    GridWidget grid;
    grid.resize(320, 240);
    auto t = std::make_unique<GridLevel>();
    t->source = g.resumo.get();
    t->columns = {gridCol("VENDEDOR", "Vendedor"), gridCol("NOME", "Nome")};
    auto r = std::make_unique<GridLevel>();
    r->source = g.regras.get();
    r->keyFields = r->masterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR"};
    // Eleven columns of 100 pixels: the last one, "Fim", ends 1,120 pixels in.
    for (int i = 0; i < 10; ++i)
        r->columns << gridCol("COD_REGRA", QStringLiteral("Regra %1").arg(i));
    r->columns << gridCol("TIPO_REGRA", "Fim");
    for (GridColumn& c : r->columns)
        c.width = 100;
    t->addDetail(std::move(r));
    grid.setRoot(std::move(t));
    grid.show();
    grid.model()->setExpanded(0, true);
    QApplication::processEvents();
    QTableView* view = grid.view();
    QScrollBar* h = view->horizontalScrollBar();
    const int extent = GridDelegate::kDetailIndent + 11 * 100;
    EXPECT_EQ(h->maximum(), extent - view->viewport()->width());

    // Scrolled to the end, the last detail column is painted in the view:
    // its cells are drawn past the top level's last column.
    h->setValue(h->maximum());
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const int row = view->rowViewportPosition(2) + view->rowHeight(2) / 2;  // the first rule row
    const int left = view->viewport()->width() - 100;
    int tinta = 0;
    for (int x = left + 4; x < view->viewport()->width() - 4; ++x)
        tinta += qGray(shot.pixel(x, row)) < 128;
    EXPECT_GT(tinta, 0) << "the last detail column is blank";
}

// A grouped master level: the details open under a data row inside its group, and
// the group footer still closes the group after them.
TEST(GridModel, DetailLevelsOpenInsideGroups)
{
    ThreeLevels g;
    GridColumn scheme = gridCol("COD_COMISSAO", "Fórmula");
    scheme.visible = false;
    g.top->columns << scheme;
    g.top->groupSummaries = {{"TOTAL_SALARIO", GridSummaryKind::Sum, ",0.00"}};
    g.top->groupFooters = GridGroupFooterMode::Always;
    g.model.groupBy(g.top, "COD_COMISSAO");
    g.model.expandAll(true, false);
    g.model.setExpanded(1, true);  // Ana
    g.model.setExpanded(3, true);  // her vehicle rule
    EXPECT_EQ(gridShown(g.model),
              QStringList({"[Fórmula : 1]", "10|Ana|150,00", ">#Regra|Total Comissão", ">100|120,00",
                           ">>#Cliente|Valor Comissão", ">>Cliente A|70,00", ">>Cliente B|50,00", ">101|30,00", ">=footer",
                           "11|Bruno|30,00", "{||180,00}"}));
    EXPECT_EQ(g.model.sourceRowOfDisplay(1), 0);
    EXPECT_EQ(g.model.displayRowOfSource(1), 9);
}

// Zebra rows tint the odd shown rows, counted after sorting and filtering, and a
// count footer with a text mask counts what passes the filter.
TEST(GridWidget, ZebraRowsAndCountFooterFollowTheFilter)
{
    Fixture f;
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->name = QStringLiteral("vw");
    l->source = f.source.get();
    l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("NOME", "Nome"), gridCol("TOTAL", "Total", ",0.00")};
    l->footerSummaries = {{"NOME", GridSummaryKind::Count, "0 registros"}};
    grid.setRoot(std::move(l));
    GridModel* m = grid.model();
    auto background = [&](int row) { return m->data(m->index(row, 0), Qt::BackgroundRole); };
    EXPECT_FALSE(background(1).isValid());  // zebra off: the palette's colour

    grid.setZebra(true);
    grid.setFilterRowVisible(true);
    grid.filterEdit("FORMULA")->setText(QStringLiteral("peç"));
    m->clickSort(grid.root(), "TOTAL", false);
    EXPECT_EQ(gridShown(*m), QStringList({"Peças|Davi|", "Peças|carla|50,25", "Peças|ana|100,00"}));
    EXPECT_FALSE(background(0).isValid());
    EXPECT_EQ(background(1).value<QBrush>().color(), gridZebraColor());
    EXPECT_FALSE(background(2).isValid());
    EXPECT_EQ(m->footerText("NOME"), QStringLiteral("3 registros"));
}

TEST(GridLayout, RoundTripToleratesAddedAndRemovedColumns)
{
    Fixture f;
    f.model.moveLevelColumn(f.level, 4, 0);                       // TOTAL first
    f.model.setColumnWidth(f.level, "NOME", 222);
    f.model.setColumnVisible(f.level, "DTA", false);
    f.model.clickSort(f.level, "NOME", false);
    f.model.clickSort(f.level, "NOME", false);                // descending
    f.model.groupBy(f.level, "FORMULA");
    f.model.setColumnFilter(f.level, "NOME", "a");
    f.level->footerSummaries = {{"TOTAL", GridSummaryKind::Max, "0.0"}};
    f.model.expandAll();
    f.model.setExpanded(0, false);
    const QStringList shownBefore = gridShown(f.model);
    const QByteArray bytes = gridSaveLayout(f.model);

    // The same screen, a version later: VENDEDOR removed, EXTRA added.
    GridModel other;
    auto l = std::make_unique<GridLevel>();
    l->name = QStringLiteral("vwResumo");
    l->source = f.source.get();
    l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("NOME", "Nome"), gridCol("EXTRA", "Extra"), gridCol("DTA", "Data"),
                  gridCol("TOTAL", "Total", ",0.00"), gridCol("VENDEDOR", "Vendedor")};
    l->columns.removeAt(5);
    GridLevel* level = other.setRoot(std::move(l));
    ASSERT_TRUE(gridRestoreLayout(other, bytes));
    QStringList order;
    for (const GridColumn& c : level->columns)
        order << c.fieldName + (c.visible ? "" : "-");
    EXPECT_EQ(order.join(u','), QStringLiteral("TOTAL,FORMULA,NOME,DTA-,EXTRA-"));  // the new column hidden
    EXPECT_EQ(level->columns[level->columnIndex("NOME")].width, 222);
    EXPECT_EQ(level->sort.size(), 1);
    EXPECT_EQ(level->sort[0].second, Qt::DescendingOrder);
    EXPECT_EQ(level->groupBy, QStringList{"FORMULA"});
    EXPECT_EQ(level->columnFilters.value("NOME"), QStringLiteral("a"));
    EXPECT_EQ(level->footerSummaries.size(), 1);
    EXPECT_EQ(other.footerText("TOTAL"), QStringLiteral("100,0"));
    // Same rows shown, same groups collapsed (VENDEDOR is gone from the data rows).
    const QStringList shownAfter = gridShown(other);
    ASSERT_EQ(shownAfter.size(), shownBefore.size());
    EXPECT_EQ(shownAfter[0], shownBefore[0]);

    // Text stored behind the layout (the saved configurations append their colours) is not read.
    ASSERT_TRUE(gridRestoreLayout(other, bytes + QByteArray("<CONFIGURACAO>\r\n</CONFIGURACAO>\r\n")));
    EXPECT_EQ(level->groupBy, QStringList{"FORMULA"});

    // A banded view keeps columns the layout does not name.
    level->banded = true;
    ASSERT_TRUE(gridRestoreLayout(other, bytes));
    EXPECT_TRUE(level->columns[level->columnIndex("EXTRA")].visible == false);  // was hidden before, stays
    level->columns[level->columnIndex("EXTRA")].visible = true;
    ASSERT_TRUE(gridRestoreLayout(other, bytes));
    EXPECT_TRUE(level->columns[level->columnIndex("EXTRA")].visible);

    // Anything else is refused and changes nothing.
    EXPECT_FALSE(gridRestoreLayout(other, QByteArray("not a layout")));
    EXPECT_FALSE(gridRestoreLayout(other, bytes.left(bytes.size() / 2)));
    EXPECT_FALSE(gridRestoreLayout(other, {}));
    EXPECT_EQ(level->groupBy, QStringList{"FORMULA"});
}

TEST(GridExport, AsShownWithGroupsAndFooters)
{
    Fixture f;
    f.level->groupSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}};
    f.level->footerSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"NOME", GridSummaryKind::Count, "TOTAL GERAL"}};
    f.level->groupFooters = GridGroupFooterMode::WhenExpanded;
    f.model.setColumnVisible(f.level, "VENDEDOR", false);
    f.model.clickSort(f.level, "TOTAL", false);
    f.model.groupBy(f.level, "FORMULA");
    f.model.expandAll();
    f.model.setExpanded(0, false);  // "Peças" collapsed

    const QString asShown = FromWin1252(exportCsvBytes(f.model.sheet(false)));
    EXPECT_EQ(FromWin1252(exportGridCsvBytes(f.model)), asShown);
    EXPECT_EQ(asShown, QStringLiteral("Fórmula;Nome;Data;Total\r\n"
                                      "Fórmula : Peças;;;\r\n"
                                      "Fórmula : Veículos;;;\r\n"
                                      "Veículos;Ana Paula;;0,00\r\n"
                                      "Veículos;Bruno;01/03/2026;2.500,50\r\n"
                                      ";;;2.500,50\r\n"
                                      ";TOTAL GERAL;;2.650,75\r\n"));
    const QString expanded = FromWin1252(exportCsvBytes(f.model.sheet(true)));
    EXPECT_TRUE(expanded.contains(QStringLiteral("Fórmula : Peças;;;\r\nPeças;Davi;03/03/2026;\r\n")));

    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    testsupport::TempDir dir;
    const QString path = dir.file("grid.xls");
    exportXls(f.model.sheet(true), path, {QStringLiteral("Resumo")});
    const QJsonObject sheet = readXlsWithXlrd(path)["sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet["name"].toString(), QStringLiteral("Resumo"));
    const QJsonArray rows = sheet["rows"].toArray();
    ASSERT_EQ(rows.size(), 1 + 2 + 5 + 2 + 1);
    EXPECT_EQ(rows[1].toArray()[0].toArray()[1].toString(), QStringLiteral("Fórmula : Peças"));
    const QJsonArray davi = rows[2].toArray();  // Peças sorted by total: Davi (empty) first
    EXPECT_EQ(davi[1].toArray()[1].toString(), QStringLiteral("Davi"));
    EXPECT_EQ(davi[2].toArray()[0].toInt(), 3);  // a date
    EXPECT_EQ(davi[3].toArray()[0].toInt(), 0);  // empty
    const QJsonArray footer = rows[10].toArray();
    EXPECT_EQ(footer[1].toArray()[1].toString(), QStringLiteral("TOTAL GERAL"));
    EXPECT_EQ(footer[3].toArray()[1].toDouble(), 2650.75);
}

TEST(GridWidget, CheckBoxColumnWritesItsValuesAndHeaderClickSorts)
{
    auto src = gridMakeSource({"EXECUTA", "FORMULA"}, {{"S", "b"}, {"N", "a"}});
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->name = "vwFormulas";
    l->source = src.get();
    l->editable = true;
    GridColumn sel = gridCol("EXECUTA", "Sel.");
    sel.editor = GridEditor::CheckBox;
    sel.readOnly = false;
    l->columns = {sel, gridCol("FORMULA", "Fórmula")};
    grid.setRoot(std::move(l));
    GridModel* m = grid.model();
    EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);  // read-only column
    grid.setCurrentSourceRow(1);
    EXPECT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(src->data(src->index(1, 0)).toString(), QStringLiteral("S"));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(grid.currentSourceRow(), 1);  // the edit kept the current record
    EXPECT_FALSE(m->headerData(1, Qt::Vertical, Qt::DecorationRole).isNull());  // row indicator
    EXPECT_TRUE(m->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());

    grid.resize(400, 200);
    grid.show();
    emit grid.header()->sectionClicked(1);
    EXPECT_EQ(grid.root()->sort.size(), 1);
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("a"));
    grid.setCurrentSourceRow(0);
    EXPECT_EQ(grid.currentSourceRow(), 0);
    EXPECT_EQ(grid.view()->currentIndex().row(), 1);
}

}  // namespace

namespace {

TEST(GridWidget, HeaderDroppedOnGroupByBoxGroupsAndFrozenColumns)
{
    Fixture f;
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->name = "vw";
    l->source = f.source.get();
    l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("NOME", "Nome"), gridCol("TOTAL", "Total", ",0.00")};
    grid.setRoot(std::move(l));
    grid.setGroupByBoxVisible(true);
    grid.resize(500, 300);
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(grid.groupByBoxText(), ui::platformText("Grid.GroupByBox"));

    // Press on "Fórmula", drag up, release over the box.
    QWidget* hv = grid.header()->viewport();
    const QPoint press(grid.header()->sectionViewportPosition(0) + 10, 5);
    QWidget* box = grid.findChild<QLabel*>("GroupByBox");
    ASSERT_NE(box, nullptr);
    const QPoint release = hv->mapFromGlobal(box->mapToGlobal(QPoint(20, box->height() / 2)));
    QMouseEvent down(QEvent::MouseButtonPress, press, hv->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(hv, &down);
    QMouseEvent move(QEvent::MouseMove, release, hv->mapToGlobal(release), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(hv, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, release, hv->mapToGlobal(release), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(hv, &up);
    QApplication::processEvents();
    EXPECT_EQ(grid.root()->groupBy, QStringList{"FORMULA"});
    EXPECT_EQ(grid.root()->columns[0].fieldName, QStringLiteral("FORMULA"));  // not moved
    EXPECT_EQ(grid.groupByBoxText(), QStringLiteral("Agrupado por: Fórmula"));

    // A frozen column: a second view showing that column only, over the same rows.
    grid.setFrozenColumns(1);
    auto views = grid.view()->findChildren<QTableView*>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_TRUE(views[0]->isVisible());
    EXPECT_FALSE(views[0]->isColumnHidden(0));
    EXPECT_TRUE(views[0]->isColumnHidden(1));
    EXPECT_EQ(views[0]->model(), grid.model());
    grid.setFrozenColumns(0);
    EXPECT_FALSE(views[0]->isVisible());
}

}  // namespace

// The dataset model hands numbers over as the field's text with a decimal comma.
TEST(GridModel, FloatColumnReadsDecimalCommaTexts)
{
    auto source = gridMakeSource({"VALOR"}, {{QStringLiteral("2,5")}, {QStringLiteral("10.25")}});
    GridLevel level;
    level.source = source.get();
    GridColumn c = gridCol(QStringLiteral("VALOR"), QStringLiteral("Valor"));
    c.kind = GridValueKind::Float;
    EXPECT_EQ(level.value(0, c).toDouble(), 2.5);
    EXPECT_EQ(level.value(1, c).toDouble(), 10.25);
}

namespace {

// A source handed to the level after the root was set (a screen that builds
// its view first and binds its dataset later) is followed like the first one.
TEST(GridModel, FollowsASourceGivenAfterTheRoot)
{
    auto source = gridMakeSource(Fields, {{"Peças", 10, "ana", QDate(2026, 3, 2), 100.0}});
    GridModel model;
    auto l = std::make_unique<GridLevel>();
    l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("NOME", "Nome")};
    GridLevel* level = model.setRoot(std::move(l));
    level->source = source.get();
    model.refresh();
    ASSERT_EQ(model.rowCount(), 1);
    source->appendRow({new QStandardItem(QStringLiteral("Veículos")), new QStandardItem(QStringLiteral("11")),
                       new QStandardItem(QStringLiteral("Bruno"))});
    EXPECT_EQ(model.rowCount(), 2);
}

}  // namespace
