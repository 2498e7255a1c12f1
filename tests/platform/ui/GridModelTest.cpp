// Sorting, grouping, summaries, filter row, find panel, master-detail and layouts
// of the grid, offscreen.
#include "platform/data/Win1252.h"
#include "platform/ui/ExportCsv.h"
#include "platform/ui/ExportXls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridLayout.h"
#include "tests/platform/ui/GridTestUtil.h"
#include "tests/support/TestSupport.h"
#include <QJsonArray>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

const QStringList Fields = {"FORMULA", "VENDEDOR", "NOME", "DTA", "TOTAL"};

struct Fixture {
    std::unique_ptr<QStandardItemModel> source = GridMakeSource(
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
        l->Name = QStringLiteral("vwResumo");
        l->Source = source.get();
        l->Columns = {GridCol("FORMULA", "Fórmula"), GridCol("VENDEDOR", "Vendedor"), GridCol("NOME", "Nome"),
                      GridCol("DTA", "Data"), GridCol("TOTAL", "Total", ",0.00")};
        level = model.SetRoot(std::move(l));
    }
};

TEST(GridModel, SortsByOneOrSeveralColumns)
{
    Fixture f;
    const QStringList unsorted = GridShown(f.model);
    EXPECT_EQ(unsorted[0], QStringLiteral("Peças|10|ana|02/03/2026|100,00"));

    f.model.ClickSort(f.level, "NOME", false);  // texts without regard to case
    EXPECT_EQ(GridShown(f.model).join(u','),
              QStringLiteral("Peças|10|ana|02/03/2026|100,00,Veículos|13|Ana Paula||0,00,Veículos|11|Bruno|01/03/2026|2.500,50,"
                             "Peças|12|carla|05/03/2026|50,25,Peças|14|Davi|03/03/2026|"));
    f.model.ClickSort(f.level, "NOME", false);  // second click: descending
    EXPECT_EQ(GridShown(f.model)[0], QStringLiteral("Peças|14|Davi|03/03/2026|"));

    f.model.ClickSort(f.level, "FORMULA", false);
    f.model.ClickSort(f.level, "TOTAL", true);  // added as second key
    EXPECT_EQ(f.model.SortIndex(f.level, "FORMULA"), 0);
    EXPECT_EQ(f.model.SortIndex(f.level, "TOTAL"), 1);
    EXPECT_EQ(f.model.SortIndex(f.level, "NOME"), -1);
    QStringList vendors;
    for (int i = 0; i < f.model.DisplayRowCount(); ++i)
        vendors << f.model.data(f.model.index(i, 1), Qt::DisplayRole).toString();
    EXPECT_EQ(vendors.join(u','), QStringLiteral("14,12,10,13,11"));  // nulls first, then by value

    f.model.ClickSort(f.level, "DTA", false);  // dates by value, null first
    vendors.clear();
    for (int i = 0; i < f.model.DisplayRowCount(); ++i)
        vendors << f.model.data(f.model.index(i, 1), Qt::DisplayRole).toString();
    EXPECT_EQ(vendors.join(u','), QStringLiteral("13,11,10,14,12"));

    // Visible row <-> record mapping follows the order.
    for (int src = 0; src < 5; ++src)
        EXPECT_EQ(f.model.SourceRowOfDisplay(f.model.DisplayRowOfSource(src)), src);
    EXPECT_EQ(f.model.SourceRowOfDisplay(0), 3);
}

TEST(GridModel, GroupsWithSummariesExpandAndCollapse)
{
    Fixture f;
    f.level->GroupSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"NOME", GridSummaryKind::Count, "0 vendedores"}};
    f.level->FooterSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"VENDEDOR", GridSummaryKind::Count, "TOTAL GERAL"}};
    f.level->GroupFooters = GridGroupFooterMode::WhenExpanded;
    f.model.GroupBy(f.level, "FORMULA");
    EXPECT_EQ(GridShown(f.model), QStringList({"[Fórmula : Peças]", "[Fórmula : Veículos]"}));  // collapsed at first

    f.model.ExpandAll();
    f.model.ClickSort(f.level, "NOME", false);
    EXPECT_EQ(GridShown(f.model), QStringList({"[Fórmula : Peças]", "Peças|10|ana|02/03/2026|100,00",
                                           "Peças|12|carla|05/03/2026|50,25", "Peças|14|Davi|03/03/2026|",
                                           "{||3 vendedores||150,25}", "[Fórmula : Veículos]",
                                           "Veículos|13|Ana Paula||0,00", "Veículos|11|Bruno|01/03/2026|2.500,50",
                                           "{||2 vendedores||2.500,50}"}));
    EXPECT_EQ(f.model.FooterText("TOTAL"), QStringLiteral("2.650,75"));
    EXPECT_EQ(f.model.FooterText("VENDEDOR"), QStringLiteral("TOTAL GERAL"));

    f.model.SetExpanded(0, false);  // collapse "Peças": its footer goes with it (when expanded)
    EXPECT_EQ(GridShown(f.model).mid(0, 2), QStringList({"[Fórmula : Peças]", "[Fórmula : Veículos]"}));
    f.level->GroupFooters = GridGroupFooterMode::Always;
    f.model.Refresh();
    EXPECT_EQ(GridShown(f.model).mid(0, 3), QStringList({"[Fórmula : Peças]", "{||3 vendedores||150,25}", "[Fórmula : Veículos]"}));

    // A custom text per group, as the system's "TOTAL <group>" captions.
    f.model.CustomSummaryText = [](const GridSummaryContext& ctx, const QString& text) {
        return ctx.Group && ctx.ItemIndex == 1 ? QStringLiteral("TOTAL ") + ctx.Group->DisplayText : text;
    };
    f.model.Refresh();
    EXPECT_EQ(GridShown(f.model)[1], QStringLiteral("{||TOTAL Peças||150,25}"));

    // Min, max and average skip empty values.
    const GridGroup& g = f.model.Group(0);
    EXPECT_EQ(f.model.SummaryValue(f.level, {"TOTAL", GridSummaryKind::Min, {}}, g.Rows).toDouble(), 50.25);
    EXPECT_EQ(f.model.SummaryValue(f.level, {"TOTAL", GridSummaryKind::Max, {}}, g.Rows).toDouble(), 100.0);
    EXPECT_EQ(f.model.SummaryValue(f.level, {"TOTAL", GridSummaryKind::Average, {}}, g.Rows).toDouble(), 75.125);
    EXPECT_EQ(f.model.SummaryValue(f.level, {"DTA", GridSummaryKind::Max, {}}, g.Rows).toDate(), QDate(2026, 3, 5));

    // Two grouping levels, and the mapping of records to shown rows.
    f.model.GroupBy(f.level, "DTA");
    f.model.ExpandAll();
    const QStringList shown = GridShown(f.model);
    EXPECT_EQ(shown[0], QStringLiteral("[Fórmula : Peças]"));
    EXPECT_EQ(shown[1], QStringLiteral("[Data : 02/03/2026]"));
    EXPECT_EQ(f.model.SourceRowOfDisplay(2), 0);
    EXPECT_EQ(f.model.DisplayRowOfSource(0), 2);
    EXPECT_EQ(f.model.SourceRowOfDisplay(1), -1);
    f.model.Ungroup(f.level, "DTA");
    f.model.CollapseAll();
    EXPECT_EQ(f.model.DisplayRowOfSource(0), -1);  // inside a collapsed group
}

TEST(GridModel, FilterRowAndFindPanel)
{
    Fixture f;
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->Name = QStringLiteral("vw");
    l->Source = f.source.get();
    l->Columns = {GridCol("FORMULA", "Fórmula"), GridCol("NOME", "Nome"), GridCol("TOTAL", "Total", ",0.00")};
    GridColumn hidden = GridCol("VENDEDOR", "Vendedor");
    hidden.Visible = false;
    l->Columns << hidden;
    l->FooterSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}};
    GridLevel* level = grid.SetRoot(std::move(l));
    GridModel* m = grid.Model();

    grid.SetFilterRowVisible(true);
    ASSERT_NE(grid.FilterEdit("NOME"), nullptr);
    grid.FilterEdit("NOME")->setText(QStringLiteral("AN"));  // case-insensitive, anywhere in the text
    EXPECT_EQ(GridShown(*m), QStringList({"Peças|ana|100,00", "Veículos|Ana Paula|0,00"}));
    EXPECT_EQ(m->FooterText("TOTAL"), QStringLiteral("100,00"));  // footers sum what passes the filter
    EXPECT_EQ(m->FilteredRowCount(), 2);
    grid.FilterEdit("NOME")->clear();
    EXPECT_EQ(m->DisplayRowCount(), 5);

    // The find panel waits for the typing to stop, then searches the visible columns.
    grid.SetFindPanelVisible(true);
    grid.FindEdit()->setText(QStringLiteral("VEÍC"));
    EXPECT_EQ(m->DisplayRowCount(), 5);
    grid.ApplyPendingFind();
    EXPECT_EQ(GridShown(*m), QStringList({"Veículos|Bruno|2.500,50", "Veículos|Ana Paula|0,00"}));
    grid.FindEdit()->setText(QStringLiteral("2.500,5"));  // displayed text, not the raw value
    grid.ApplyPendingFind();
    EXPECT_EQ(m->DisplayRowCount(), 1);
    grid.FindEdit()->setText(QStringLiteral("13"));  // only in the hidden column
    grid.ApplyPendingFind();
    EXPECT_EQ(m->DisplayRowCount(), 0);
    grid.FindEdit()->clear();
    grid.ApplyPendingFind();
    EXPECT_EQ(m->DisplayRowCount(), 5);
    Q_UNUSED(level);
}

// Three levels as on the calculation screen: summary -> rules -> documents, the
// documents' view chosen by the rule's kind.
struct ThreeLevels {
    std::unique_ptr<QStandardItemModel> resumo = GridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "NOME", "TOTAL_SALARIO"},
        {{1, 10, "Ana", 150.0}, {1, 11, "Bruno", 30.0}});
    std::unique_ptr<QStandardItemModel> regras = GridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "TIPO_REGRA", "TOTAL_SALARIO"},
        {{1, 10, 100, "V", 120.0}, {1, 10, 101, "P", 30.0}, {1, 11, 100, "V", 30.0}});
    std::unique_ptr<QStandardItemModel> veiculos = GridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "CLIENTE", "VAL_COMISSAO"},
        {{1, 10, 100, "Cliente A", 70.0}, {1, 10, 100, "Cliente B", 50.0}, {1, 11, 100, "Cliente C", 30.0}});
    std::unique_ptr<QStandardItemModel> pecas = GridMakeSource(
        {"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "CLIENTE", "VAL_COMISSAO"}, {{1, 10, 101, "Cliente D", 30.0}});
    GridModel model;
    GridLevel* top = nullptr;
    GridLevel* rules = nullptr;

    ThreeLevels()
    {
        auto t = std::make_unique<GridLevel>();
        t->Name = QStringLiteral("vwResumo");
        t->Source = resumo.get();
        t->Columns = {GridCol("VENDEDOR", "Vendedor"), GridCol("NOME", "Nome"), GridCol("TOTAL_SALARIO", "Comissão Total", ",0.00")};
        auto r = std::make_unique<GridLevel>();
        r->Name = QStringLiteral("vwRegraComissao");
        r->Source = regras.get();
        r->Columns = {GridCol("COD_REGRA", "Regra"), GridCol("TOTAL_SALARIO", "Total Comissão", ",0.00")};
        r->KeyFields = r->MasterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR"};
        r->FooterSummaries = {{"TOTAL_SALARIO", GridSummaryKind::Sum, ",0.00"}};
        const QStringList docKey{"COD_COMISSAO", "VENDEDOR", "COD_REGRA"};
        auto docs = [&](const char* name, QStandardItemModel* src, const char* kind) {
            auto d = std::make_unique<GridLevel>();
            d->Name = QString::fromLatin1(name);
            d->Source = src;
            d->Columns = {GridCol("CLIENTE", "Cliente"), GridCol("VAL_COMISSAO", "Valor Comissão", ",0.00")};
            d->KeyFields = d->MasterKeyFields = docKey;
            const QString k = QString::fromLatin1(kind);
            d->Condition = [k](const QAbstractItemModel* m, int row) {
                return m->data(m->index(row, 3), Qt::EditRole).toString() == k;
            };
            return d;
        };
        r->AddDetail(docs("vwAnaliticoVeiculo", veiculos.get(), "V"));
        r->AddDetail(docs("vwAnaliticoPecas", pecas.get(), "P"));
        rules = t->AddDetail(std::move(r));
        top = model.SetRoot(std::move(t));
    }
};

TEST(GridModel, MasterDetailLevels)
{
    ThreeLevels g;
    EXPECT_EQ(GridShown(g.model), QStringList({"10|Ana|150,00", "11|Bruno|30,00"}));
    EXPECT_TRUE(g.model.CanExpand(0));
    g.model.SetExpanded(0, true);
    EXPECT_EQ(GridShown(g.model), QStringList({"10|Ana|150,00", ">#Regra|Total Comissão", ">100|120,00", ">101|30,00",
                                           ">=footer", "11|Bruno|30,00"}));
    g.model.SetExpanded(3, true);  // the parts rule shows the parts documents only
    EXPECT_EQ(GridShown(g.model).mid(3, 3), QStringList({">101|30,00", ">>#Cliente|Valor Comissão", ">>Cliente D|30,00"}));
    g.model.SetExpanded(2, true);  // the vehicle rule, its two documents
    EXPECT_EQ(GridShown(g.model).mid(2, 4),
              QStringList({">100|120,00", ">>#Cliente|Valor Comissão", ">>Cliente A|70,00", ">>Cliente B|50,00"}));
    EXPECT_EQ(g.model.SourceRowOfDisplay(1), -1);
    EXPECT_EQ(g.model.DisplayRowOfSource(1), int(GridShown(g.model).indexOf("11|Bruno|30,00")));

    // The grid as shown, all expanded: each level with its header and footer.
    g.model.CollapseAll();
    const GridSheet sheet = g.model.Sheet(true);
    QStringList kinds;
    for (const GridSheetRow& r : sheet.Rows)
        kinds << QString::number(int(r.Kind)) + QString::number(r.Depth);
    EXPECT_EQ(kinds.join(u' '),
              QStringLiteral("10 20 11 21 12 22 22 21 12 22 51 20 11 21 12 22 51"));
    EXPECT_EQ(sheet.Rows[10].Cells[1].Text, QStringLiteral("150,00"));  // Ana's rules footer

    // Collapsing the master hides its details again.
    g.model.ExpandAll(false, true);
    EXPECT_GT(g.model.DisplayRowCount(), 10);
    g.model.SetExpanded(0, false);
    EXPECT_EQ(GridShown(g.model)[1], QStringLiteral("11|Bruno|30,00"));
}

TEST(GridLayout, RoundTripToleratesAddedAndRemovedColumns)
{
    Fixture f;
    f.model.MoveColumn(f.level, 4, 0);                       // TOTAL first
    f.model.SetColumnWidth(f.level, "NOME", 222);
    f.model.SetColumnVisible(f.level, "DTA", false);
    f.model.ClickSort(f.level, "NOME", false);
    f.model.ClickSort(f.level, "NOME", false);                // descending
    f.model.GroupBy(f.level, "FORMULA");
    f.model.SetColumnFilter(f.level, "NOME", "a");
    f.level->FooterSummaries = {{"TOTAL", GridSummaryKind::Max, "0.0"}};
    f.model.ExpandAll();
    f.model.SetExpanded(0, false);
    const QStringList shownBefore = GridShown(f.model);
    const QByteArray bytes = GridSaveLayout(f.model);

    // The same screen, a version later: VENDEDOR removed, EXTRA added.
    GridModel other;
    auto l = std::make_unique<GridLevel>();
    l->Name = QStringLiteral("vwResumo");
    l->Source = f.source.get();
    l->Columns = {GridCol("FORMULA", "Fórmula"), GridCol("NOME", "Nome"), GridCol("EXTRA", "Extra"), GridCol("DTA", "Data"),
                  GridCol("TOTAL", "Total", ",0.00"), GridCol("VENDEDOR", "Vendedor")};
    l->Columns.removeAt(5);
    GridLevel* level = other.SetRoot(std::move(l));
    ASSERT_TRUE(GridRestoreLayout(other, bytes));
    QStringList order;
    for (const GridColumn& c : level->Columns)
        order << c.FieldName + (c.Visible ? "" : "-");
    EXPECT_EQ(order.join(u','), QStringLiteral("TOTAL,FORMULA,NOME,DTA-,EXTRA-"));  // the new column hidden
    EXPECT_EQ(level->Columns[level->ColumnIndex("NOME")].Width, 222);
    EXPECT_EQ(level->Sort.size(), 1);
    EXPECT_EQ(level->Sort[0].second, Qt::DescendingOrder);
    EXPECT_EQ(level->GroupBy, QStringList{"FORMULA"});
    EXPECT_EQ(level->ColumnFilters.value("NOME"), QStringLiteral("a"));
    EXPECT_EQ(level->FooterSummaries.size(), 1);
    EXPECT_EQ(other.FooterText("TOTAL"), QStringLiteral("100,0"));
    // Same rows shown, same groups collapsed (VENDEDOR is gone from the data rows).
    const QStringList shownAfter = GridShown(other);
    ASSERT_EQ(shownAfter.size(), shownBefore.size());
    EXPECT_EQ(shownAfter[0], shownBefore[0]);

    // Text stored behind the layout (the saved configurations append their colours) is not read.
    ASSERT_TRUE(GridRestoreLayout(other, bytes + QByteArray("<CONFIGURACAO>\r\n</CONFIGURACAO>\r\n")));
    EXPECT_EQ(level->GroupBy, QStringList{"FORMULA"});

    // A banded view keeps columns the layout does not name.
    level->Banded = true;
    ASSERT_TRUE(GridRestoreLayout(other, bytes));
    EXPECT_TRUE(level->Columns[level->ColumnIndex("EXTRA")].Visible == false);  // was hidden before, stays
    level->Columns[level->ColumnIndex("EXTRA")].Visible = true;
    ASSERT_TRUE(GridRestoreLayout(other, bytes));
    EXPECT_TRUE(level->Columns[level->ColumnIndex("EXTRA")].Visible);

    // Anything else is refused and changes nothing.
    EXPECT_FALSE(GridRestoreLayout(other, QByteArray("not a layout")));
    EXPECT_FALSE(GridRestoreLayout(other, bytes.left(bytes.size() / 2)));
    EXPECT_FALSE(GridRestoreLayout(other, {}));
    EXPECT_EQ(level->GroupBy, QStringList{"FORMULA"});
}

TEST(GridExport, AsShownWithGroupsAndFooters)
{
    Fixture f;
    f.level->GroupSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}};
    f.level->FooterSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"NOME", GridSummaryKind::Count, "TOTAL GERAL"}};
    f.level->GroupFooters = GridGroupFooterMode::WhenExpanded;
    f.model.SetColumnVisible(f.level, "VENDEDOR", false);
    f.model.ClickSort(f.level, "TOTAL", false);
    f.model.GroupBy(f.level, "FORMULA");
    f.model.ExpandAll();
    f.model.SetExpanded(0, false);  // "Peças" collapsed

    const QString asShown = FromWin1252(ExportCsvBytes(f.model.Sheet(false)));
    EXPECT_EQ(FromWin1252(ExportGridCsvBytes(f.model)), asShown);
    EXPECT_EQ(asShown, QStringLiteral("Fórmula;Nome;Data;Total\r\n"
                                      "Fórmula : Peças;;;\r\n"
                                      "Fórmula : Veículos;;;\r\n"
                                      "Veículos;Ana Paula;;0,00\r\n"
                                      "Veículos;Bruno;01/03/2026;2.500,50\r\n"
                                      ";;;2.500,50\r\n"
                                      ";TOTAL GERAL;;2.650,75\r\n"));
    const QString expanded = FromWin1252(ExportCsvBytes(f.model.Sheet(true)));
    EXPECT_TRUE(expanded.contains(QStringLiteral("Fórmula : Peças;;;\r\nPeças;Davi;03/03/2026;\r\n")));

    if (!XlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    testsupport::TempDir dir;
    const QString path = dir.file("grid.xls");
    ExportXls(f.model.Sheet(true), path, {QStringLiteral("Resumo")});
    const QJsonObject sheet = ReadXlsWithXlrd(path)["sheets"].toArray()[0].toObject();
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
    auto src = GridMakeSource({"EXECUTA", "FORMULA"}, {{"S", "b"}, {"N", "a"}});
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->Name = "vwFormulas";
    l->Source = src.get();
    l->Editable = true;
    GridColumn sel = GridCol("EXECUTA", "Sel.");
    sel.Editor = GridEditor::CheckBox;
    sel.ReadOnly = false;
    l->Columns = {sel, GridCol("FORMULA", "Fórmula")};
    grid.SetRoot(std::move(l));
    GridModel* m = grid.Model();
    EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);  // read-only column
    grid.SetCurrentSourceRow(1);
    EXPECT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(src->data(src->index(1, 0)).toString(), QStringLiteral("S"));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(grid.CurrentSourceRow(), 1);  // the edit kept the current record
    EXPECT_FALSE(m->headerData(1, Qt::Vertical, Qt::DecorationRole).isNull());  // row indicator
    EXPECT_TRUE(m->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());

    grid.resize(400, 200);
    grid.show();
    emit grid.Header()->sectionClicked(1);
    EXPECT_EQ(grid.Root()->Sort.size(), 1);
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("a"));
    grid.SetCurrentSourceRow(0);
    EXPECT_EQ(grid.CurrentSourceRow(), 0);
    EXPECT_EQ(grid.View()->currentIndex().row(), 1);
}

}  // namespace

namespace {

TEST(GridWidget, HeaderDroppedOnGroupByBoxGroupsAndFrozenColumns)
{
    Fixture f;
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->Name = "vw";
    l->Source = f.source.get();
    l->Columns = {GridCol("FORMULA", "Fórmula"), GridCol("NOME", "Nome"), GridCol("TOTAL", "Total", ",0.00")};
    grid.SetRoot(std::move(l));
    grid.SetGroupByBoxVisible(true);
    grid.resize(500, 300);
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(grid.GroupByBoxText(), QStringLiteral("Arraste um cabeçalho de coluna aqui para agrupar por essa coluna"));

    // Press on "Fórmula", drag up, release over the box.
    QWidget* hv = grid.Header()->viewport();
    const QPoint press(grid.Header()->sectionViewportPosition(0) + 10, 5);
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
    EXPECT_EQ(grid.Root()->GroupBy, QStringList{"FORMULA"});
    EXPECT_EQ(grid.Root()->Columns[0].FieldName, QStringLiteral("FORMULA"));  // not moved
    EXPECT_EQ(grid.GroupByBoxText(), QStringLiteral("Agrupado por: Fórmula"));

    // A frozen column: a second view showing that column only, over the same rows.
    grid.SetFrozenColumns(1);
    auto views = grid.View()->findChildren<QTableView*>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_TRUE(views[0]->isVisible());
    EXPECT_FALSE(views[0]->isColumnHidden(0));
    EXPECT_TRUE(views[0]->isColumnHidden(1));
    EXPECT_EQ(views[0]->model(), grid.Model());
    grid.SetFrozenColumns(0);
    EXPECT_FALSE(views[0]->isVisible());
}

}  // namespace

// The dataset model hands numbers over as the field's text with a decimal comma.
TEST(GridModel, FloatColumnReadsDecimalCommaTexts)
{
    auto source = GridMakeSource({"VALOR"}, {{QStringLiteral("2,5")}, {QStringLiteral("10.25")}});
    GridLevel level;
    level.Source = source.get();
    GridColumn c = GridCol(QStringLiteral("VALOR"), QStringLiteral("Valor"));
    c.Kind = GridValueKind::Float;
    EXPECT_EQ(level.Value(0, c).toDouble(), 2.5);
    EXPECT_EQ(level.Value(1, c).toDouble(), 10.25);
}
