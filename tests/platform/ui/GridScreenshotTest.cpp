// Renders the three-level banded result grid (summary -> rules -> documents, with
// groups and footers) offscreen to a PNG, for a person to look at. The picture goes
// to $ZELT_SCREENSHOT_DIR when set, else to a temporary folder.
#include "platform/ui/Grid.h"
#include "platform/ui/PrintReport.h"
#include <QPrintPreviewWidget>
#include <QPrinter>
#include "tests/platform/ui/GridTestUtil.h"
#include "tests/support/TestSupport.h"
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Builds grids from fixed, invented rows, shows them offscreen and saves what they paint, while
// the assertions check row texts, counts and colours through the grid's model. DemoGrid fills
// three in-memory tables linked by key values, nests three levels over them and opens one path
// down to the documents. One test grabs that widget and another sends its model's sheet through a
// print report into a preview. The filter and sort test builds its own flat table of 40 rows. In
// each test the widget has to be shown and its pending events processed before the grab, so that
// layout and painting are finished.
struct DemoGrid {
    // The levels keep raw pointers to these models. Members are destroyed in reverse order, so
    // declaring the models before the grid keeps them alive until the grid is gone.
    std::unique_ptr<QStandardItemModel> resumo, regras, veiculos;
    GridWidget grid;

    DemoGrid()
    {
        const QStringList names = {"ANA LUCIA PRADO", "BRUNO FERRAZ", "CARLA MENDES", "DAVI ROCHA", "EDUARDO LIMA"};
        QList<QVariantList> r, g, v;
        int doc = 1000;
        for (int s = 0; s < 2; ++s) {
            const QString scheme = s == 0 ? QStringLiteral("COMISSÃO VENDEDORES VEÍCULOS") : QStringLiteral("COMISSÃO BALCÃO PEÇAS");
            for (int i = 0; i < names.size(); ++i) {
                // The two schemes give separate code ranges, 100 to 104 and 110 to 114, so a
                // person listed under both schemes has a different code in each.
                const int vend = 100 + i + s * 10;
                const double pecas = s == 1 ? 812.4 * (i + 1) : 0;
                const double novos = s == 0 ? 1530.75 * (i + 1) : 0;
                const double usados = s == 0 ? 420.1 * (5 - i) : 0;
                const double total = pecas + novos + usados;
                // Values go in by position and must follow the field names given to gridMakeSource
                // for this table. The LL suffix makes the sum 64-bit, since 10000000000 does not
                // fit in a 32-bit int.
                r << QVariantList{scheme, s + 1, vend, 1, 1, QStringLiteral("%1").arg(10000000000LL + vend * 37), 5000 + vend,
                                  names[i], pecas, novos, usados, total, total * 0.1667};
                if (s == 0) {
                    // The rule amounts add up to the seller's total in the level above: for the
                    // first seller 1530.75 + 2100.50 = 3631.25.
                    g << QVariantList{s + 1, vend, 10, QStringLiteral("Venda de veículos novos"), novos};
                    g << QVariantList{s + 1, vend, 11, QStringLiteral("Venda de veículos usados"), usados};
                    // Three documents share the new-vehicle amount equally, and all carry rule 10,
                    // so rules 11 and 20 have none. Braced initialisers are evaluated left to
                    // right, so the client's name takes doc before doc++ raises it, and name and
                    // number agree.
                    for (int k = 0; k < 3; ++k)
                        v << QVariantList{s + 1, vend, 10, QDate(2026, 3, 2 + k * 7 + i), QStringLiteral("CLIENTE %1").arg(doc),
                                          doc++, 98000.0 + 1500 * k, novos / 3};
                } else {
                    g << QVariantList{s + 1, vend, 20, QStringLiteral("Peças balcão"), pecas};
                }
            }
        }
        resumo = gridMakeSource({"DES_COMISSAO", "COD_COMISSAO", "VENDEDOR", "EMPRESA_USUARIO", "REVENDA_USUARIO", "CPF",
                             "COD_FUNCIONAL", "NOME", "TOTAL_PECAS", "TOTAL_VENDA_NORMAL", "TOTAL_USADOS",
                             "TOTAL_SALARIO", "TOTAL_DSR"},
                            r);
        regras = gridMakeSource({"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "DES_REGRA", "TOTAL_SALARIO"}, g);
        veiculos = gridMakeSource({"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "DTA_VENDA", "CLIENTE", "NOTA", "VAL_VENDA",
                               "VAL_COMISSAO"},
                              v);

        auto top = std::make_unique<GridLevel>();
        top->name = QStringLiteral("vwResumo");
        top->source = resumo.get();
        top->banded = true;
        top->bands = {{QStringLiteral("Fórmula"), false}, {QStringLiteral("Vendedores"), true},
                      {QStringLiteral("Comissão Peças"), true}, {QStringLiteral("Comissão Veículos"), true},
                      {QStringLiteral("Totais"), true}};
        // The last argument is the index into the bands above. This column is hidden because the
        // rows are grouped by its field, and its caption still appears in the group row's text.
        GridColumn des = gridCol("DES_COMISSAO", "Fórmula", {}, 0);
        des.visible = false;
        top->columns = {des,
                        gridCol("VENDEDOR", "Vendedor", {}, 1),
                        gridCol("EMPRESA_USUARIO", "Emp.", {}, 1),
                        gridCol("REVENDA_USUARIO", "Rev.", {}, 1),
                        gridCol("NOME", "Nome", {}, 1),
                        gridCol("TOTAL_PECAS", "Peças", ",0.00", 2),
                        gridCol("TOTAL_VENDA_NORMAL", "Venda Normal", ",0.00", 3),
                        gridCol("TOTAL_USADOS", "Usados", ",0.00", 3),
                        gridCol("TOTAL_SALARIO", "Comissão Total", ",0.00", 4),
                        gridCol("TOTAL_DSR", "Valor DSR", ",0.00", 4)};
        top->columns[1].width = 70;
        top->columns[2].width = 40;
        top->columns[3].width = 40;
        top->columns[4].width = 170;
        // Indexes 0 to 4 are the hidden formula and the identifying columns; from 5 on there are
        // only amounts, aligned right to sit over their figures.
        for (int c = 5; c < top->columns.size(); ++c) {
            top->columns[c].headerAlignment = Qt::AlignRight | Qt::AlignVCenter;
            top->columns[c].width = 105;
        }
        // The same five fields feed both lists, so each group footer and the grid's footer total
        // the same columns.
        for (const char* f : {"TOTAL_PECAS", "TOTAL_VENDA_NORMAL", "TOTAL_USADOS", "TOTAL_SALARIO", "TOTAL_DSR"}) {
            top->footerSummaries << GridSummaryItem{QString::fromLatin1(f), GridSummaryKind::Sum, ",0.00"};
            top->groupSummaries << GridSummaryItem{QString::fromLatin1(f), GridSummaryKind::Sum, ",0.00"};
        }
        top->groupFooters = GridGroupFooterMode::Always;
        top->groupBy = {QStringLiteral("DES_COMISSAO")};

        auto rules = std::make_unique<GridLevel>();
        rules->name = QStringLiteral("vwRegraComissao");
        rules->source = regras.get();
        // A rule belongs to the seller whose scheme and code both match. These fields come from
        // the source tables and need not be columns of the level: COD_COMISSAO is shown in
        // neither.
        rules->keyFields = rules->masterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR"};
        rules->columns = {gridCol("COD_REGRA", "Regra"), gridCol("DES_REGRA", "Descrição"), gridCol("TOTAL_SALARIO", "Total Comissão", ",0.00")};
        rules->columns[1].width = 200;
        rules->columns[2].width = 110;
        rules->footerSummaries = {{"TOTAL_SALARIO", GridSummaryKind::Sum, ",0.00"}};

        auto docs = std::make_unique<GridLevel>();
        docs->name = QStringLiteral("vwAnaliticoVeiculo");
        docs->source = veiculos.get();
        // The rule code joins the key here, otherwise each rule of a seller would list the
        // documents of all his rules.
        docs->keyFields = docs->masterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR", "COD_REGRA"};
        docs->columns = {gridCol("DTA_VENDA", "Data Venda"), gridCol("CLIENTE", "Cliente"), gridCol("NOTA", "Nota"),
                         gridCol("VAL_VENDA", "Valor Venda", ",0.00"), gridCol("VAL_COMISSAO", "Valor Comissão", ",0.00")};
        docs->columns[0].width = 90;
        docs->columns[1].width = 140;
        docs->columns[3].width = 100;
        docs->columns[4].width = 110;
        // This count's format has no digit in it, unlike "0 registros" further down, so the footer
        // cell serves as a caption for the sum beside it.
        docs->footerSummaries = {{"CLIENTE", GridSummaryKind::Count, "TOTAL GERAL"},
                                 {"VAL_COMISSAO", GridSummaryKind::Sum, ",0.00"}};
        // Attach from the innermost level outwards: once rules has been moved into top, the local
        // pointer is null and can no longer take docs.
        rules->addDetail(std::move(docs));
        top->addDetail(std::move(rules));

        grid.setGroupByBoxVisible(true);
        grid.setFindPanelVisible(true);
        grid.setZebra(true);
        grid.setRoot(std::move(top));
        // The row numbers below count displayed rows with both groups open: 0 is the first group,
        // 1 to 5 its sellers, 6 its footer, 7 the second group and 8 that group's first seller.
        grid.model()->expandAll(true, false);
        // Open the first salesperson and his first rule: three levels on screen.
        grid.model()->setExpanded(8, true);
        // Opening row 8 inserts the rules' header at 9, which puts the first rule at 10. Swapping
        // the two calls would address a different row.
        grid.model()->setExpanded(10, true);
        grid.view()->setCurrentIndex(grid.model()->index(8, 1));
        grid.resize(1100, 720);
    }
};

TEST(GridScreenshot, ThreeLevelBandedGridWithGroupsAndFooters)
{
    DemoGrid demo;
    demo.grid.show();
    QApplication::processEvents();
    const QImage image = demo.grid.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // A grab is measured in device pixels, so this equals the width set by resize when the device
    // pixel ratio is 1.
    EXPECT_EQ(image.width(), 1100);

    testsupport::TempDir temp;
    EXPECT_TRUE(image.save(testsupport::ScreenshotPath(temp, QStringLiteral("grid-three-levels.png"))));

    // Rows as shown: group, salesperson, its rules with their documents, footers.
    const QStringList shown = gridShown(*demo.grid.model());
    // The groups come out in order of their text, so the parts scheme is first although its rows
    // were added last.
    EXPECT_EQ(shown[0], QStringLiteral("[Fórmula : COMISSÃO BALCÃO PEÇAS]"));
    ASSERT_GT(shown.size(), 8);
    // Each ">" is one level of detail and "#" marks a header row.
    EXPECT_EQ(shown[9], QStringLiteral(">#Regra|Descrição|Total Comissão"));
    EXPECT_EQ(shown[11], QStringLiteral(">>#Data Venda|Cliente|Nota|Valor Venda|Valor Comissão"));
    // First seller, first document: 2 March, number 1000, value 98000, and a commission of 1530.75
    // / 3 = 510.25.
    EXPECT_EQ(shown[12], QStringLiteral(">>02/03/2026|CLIENTE 1000|1000|98.000,00|510,25"));
}

}  // namespace

namespace {

// The table view with the filter row, two sort keys, a frozen column and zebra rows.
TEST(GridScreenshot, TableWithFilterRowSortMarksAndFrozenColumn)
{
    QList<QVariantList> rows;
    // The remainder keeps the day between 1 and 28, so every date is valid in March.
    for (int i = 0; i < 40; ++i)
        rows << QVariantList{i % 3 == 0 ? "Peças" : "Veículos", 100 + i, QStringLiteral("VENDEDOR %1").arg(i),
                             QDate(2026, 3, 1 + i % 28), 1234.5 * (i % 7) + i};
    auto src = gridMakeSource({"FORMULA", "VENDEDOR", "NOME", "DTA", "TOTAL"}, rows);
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->name = "vwResultado";
    l->source = src.get();
    l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("VENDEDOR", "Vendedor"), gridCol("NOME", "Nome"), gridCol("DTA", "Data"),
                  gridCol("TOTAL", "Total", ",0.00")};
    l->columns[2].width = 300;
    l->columns[4].width = 200;
    l->footerSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"NOME", GridSummaryKind::Count, "0 registros"}};
    grid.setRoot(std::move(l));
    grid.setZebra(true);
    grid.setFilterRowVisible(true);
    grid.setFrozenColumns(1);
    // The last argument tells whether the click adds to the existing sort. FORMULA starts a new
    // one, the first TOTAL click adds a second key, and the next reverses that key to descending.
    grid.model()->clickSort(grid.root(), "FORMULA", false);
    grid.model()->clickSort(grid.root(), "TOTAL", true);
    grid.model()->clickSort(grid.root(), "TOTAL", true);
    // Matches 1, 10 to 19, 21 and 31, which makes 13 of the 40 names.
    grid.filterEdit("NOME")->setText(QStringLiteral("1"));
    grid.resize(700, 420);
    grid.show();
    QApplication::processEvents();
    // A scroll bar clamps its value to its range, which is known only after layout, so this has to
    // follow show and processEvents.
    grid.view()->horizontalScrollBar()->setValue(150);  // the frozen column stays
    QApplication::processEvents();
    const QImage image = grid.grab().toImage();
    testsupport::TempDir temp;
    EXPECT_TRUE(image.save(testsupport::ScreenshotPath(temp, QStringLiteral("grid-table-filter.png"))));
    EXPECT_EQ(grid.model()->displayRowCount(), 13);  // names with a "1"
    // The footer counts the rows left by the filter, not the 40 in the source, and the 0 in its
    // format gives way to the number.
    EXPECT_EQ(grid.model()->footerText("NOME"), QStringLiteral("13 registros"));
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
              gridZebraColor());
}

}  // namespace

namespace {

// The first page of the printed three-level grid, as the preview shows it.
TEST(GridScreenshot, PrintPreviewOfTheThreeLevelGrid)
{
    DemoGrid demo;
    PrintReportOptions o;
    o.headerLeft = {QStringLiteral("Empresa: ZELT VEÍCULOS"), QStringLiteral("Revenda: CENTRO")};
    // The two empty strings push the title down to the third line of the header.
    o.headerCenter = {QString(), QString(), QStringLiteral("Cálculo de Comissões - 01/03/2026 a 31/03/2026")};
    o.headerRight = {QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: 31/03/2026 18:00:00")};
    o.footerRight = {QStringLiteral("MARIA OPERADORA")};
    o.footNotes = QStringLiteral("Valores sujeitos a conferência pelo departamento pessoal.");
    o.orientation = PrintOrientation::Landscape;
    o.fitToWidth = true;
    o.bandHeaders = true;
    PrintReport report(demo.grid.model()->sheet(false), o);
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintPreviewWidget preview(&printer);
    // Starts at 0 so that the check below fails if the preview never asks for a page.
    int pages = 0;
    // Connect before show and updatePreview, which trigger the painting. It may run more than
    // once, so the count is assigned rather than added up.
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) { pages = report.render(p); });
    preview.resize(1100, 800);
    preview.setZoomMode(QPrintPreviewWidget::FitInView);
    preview.show();
    preview.updatePreview();
    QApplication::processEvents();
    // The number of pages the report says it rendered and the number the preview holds are checked
    // separately.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(preview.pageCount(), 1);
    testsupport::TempDir temp;
    EXPECT_TRUE(preview.grab().toImage().save(testsupport::ScreenshotPath(temp, QStringLiteral("grid-print-preview.png"))));
}

}  // namespace
