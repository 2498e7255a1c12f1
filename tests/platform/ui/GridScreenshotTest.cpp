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

namespace {

struct DemoGrid {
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
                const int vend = 100 + i + s * 10;
                const double pecas = s == 1 ? 812.4 * (i + 1) : 0;
                const double novos = s == 0 ? 1530.75 * (i + 1) : 0;
                const double usados = s == 0 ? 420.1 * (5 - i) : 0;
                const double total = pecas + novos + usados;
                r << QVariantList{scheme, s + 1, vend, 1, 1, QStringLiteral("%1").arg(10000000000LL + vend * 37), 5000 + vend,
                                  names[i], pecas, novos, usados, total, total * 0.1667};
                if (s == 0) {
                    g << QVariantList{s + 1, vend, 10, QStringLiteral("Venda de veículos novos"), novos};
                    g << QVariantList{s + 1, vend, 11, QStringLiteral("Venda de veículos usados"), usados};
                    for (int k = 0; k < 3; ++k)
                        v << QVariantList{s + 1, vend, 10, QDate(2026, 3, 2 + k * 7 + i), QStringLiteral("CLIENTE %1").arg(doc),
                                          doc++, 98000.0 + 1500 * k, novos / 3};
                } else {
                    g << QVariantList{s + 1, vend, 20, QStringLiteral("Peças balcão"), pecas};
                }
            }
        }
        resumo = GridMakeSource({"DES_COMISSAO", "COD_COMISSAO", "VENDEDOR", "EMPRESA_USUARIO", "REVENDA_USUARIO", "CPF",
                             "COD_FUNCIONAL", "NOME", "TOTAL_PECAS", "TOTAL_VENDA_NORMAL", "TOTAL_USADOS",
                             "TOTAL_SALARIO", "TOTAL_DSR"},
                            r);
        regras = GridMakeSource({"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "DES_REGRA", "TOTAL_SALARIO"}, g);
        veiculos = GridMakeSource({"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "DTA_VENDA", "CLIENTE", "NOTA", "VAL_VENDA",
                               "VAL_COMISSAO"},
                              v);

        auto top = std::make_unique<GridLevel>();
        top->Name = QStringLiteral("vwResumo");
        top->Source = resumo.get();
        top->Banded = true;
        top->Bands = {{QStringLiteral("Fórmula"), false}, {QStringLiteral("Vendedores"), true},
                      {QStringLiteral("Comissão Peças"), true}, {QStringLiteral("Comissão Veículos"), true},
                      {QStringLiteral("Totais"), true}};
        GridColumn des = GridCol("DES_COMISSAO", "Fórmula", {}, 0);
        des.Visible = false;
        top->Columns = {des,
                        GridCol("VENDEDOR", "Vendedor", {}, 1),
                        GridCol("EMPRESA_USUARIO", "Emp.", {}, 1),
                        GridCol("REVENDA_USUARIO", "Rev.", {}, 1),
                        GridCol("NOME", "Nome", {}, 1),
                        GridCol("TOTAL_PECAS", "Peças", ",0.00", 2),
                        GridCol("TOTAL_VENDA_NORMAL", "Venda Normal", ",0.00", 3),
                        GridCol("TOTAL_USADOS", "Usados", ",0.00", 3),
                        GridCol("TOTAL_SALARIO", "Comissão Total", ",0.00", 4),
                        GridCol("TOTAL_DSR", "Valor DSR", ",0.00", 4)};
        top->Columns[1].Width = 70;
        top->Columns[2].Width = 40;
        top->Columns[3].Width = 40;
        top->Columns[4].Width = 170;
        for (int c = 5; c < top->Columns.size(); ++c) {
            top->Columns[c].HeaderAlignment = Qt::AlignRight | Qt::AlignVCenter;
            top->Columns[c].Width = 105;
        }
        for (const char* f : {"TOTAL_PECAS", "TOTAL_VENDA_NORMAL", "TOTAL_USADOS", "TOTAL_SALARIO", "TOTAL_DSR"}) {
            top->FooterSummaries << GridSummaryItem{QString::fromLatin1(f), GridSummaryKind::Sum, ",0.00"};
            top->GroupSummaries << GridSummaryItem{QString::fromLatin1(f), GridSummaryKind::Sum, ",0.00"};
        }
        top->GroupFooters = GridGroupFooterMode::Always;
        top->GroupBy = {QStringLiteral("DES_COMISSAO")};

        auto rules = std::make_unique<GridLevel>();
        rules->Name = QStringLiteral("vwRegraComissao");
        rules->Source = regras.get();
        rules->KeyFields = rules->MasterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR"};
        rules->Columns = {GridCol("COD_REGRA", "Regra"), GridCol("DES_REGRA", "Descrição"), GridCol("TOTAL_SALARIO", "Total Comissão", ",0.00")};
        rules->Columns[1].Width = 200;
        rules->Columns[2].Width = 110;
        rules->FooterSummaries = {{"TOTAL_SALARIO", GridSummaryKind::Sum, ",0.00"}};

        auto docs = std::make_unique<GridLevel>();
        docs->Name = QStringLiteral("vwAnaliticoVeiculo");
        docs->Source = veiculos.get();
        docs->KeyFields = docs->MasterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR", "COD_REGRA"};
        docs->Columns = {GridCol("DTA_VENDA", "Data Venda"), GridCol("CLIENTE", "Cliente"), GridCol("NOTA", "Nota"),
                         GridCol("VAL_VENDA", "Valor Venda", ",0.00"), GridCol("VAL_COMISSAO", "Valor Comissão", ",0.00")};
        docs->Columns[0].Width = 90;
        docs->Columns[1].Width = 140;
        docs->Columns[3].Width = 100;
        docs->Columns[4].Width = 110;
        docs->FooterSummaries = {{"CLIENTE", GridSummaryKind::Count, "TOTAL GERAL"},
                                 {"VAL_COMISSAO", GridSummaryKind::Sum, ",0.00"}};
        rules->AddDetail(std::move(docs));
        top->AddDetail(std::move(rules));

        grid.SetGroupByBoxVisible(true);
        grid.SetFindPanelVisible(true);
        grid.SetZebra(true);
        grid.SetRoot(std::move(top));
        grid.Model()->ExpandAll(true, false);
        // Open the first salesperson and his first rule: three levels on screen.
        grid.Model()->SetExpanded(8, true);
        grid.Model()->SetExpanded(10, true);
        grid.View()->setCurrentIndex(grid.Model()->index(8, 1));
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
    EXPECT_EQ(image.width(), 1100);

    testsupport::TempDir temp;
    EXPECT_TRUE(image.save(testsupport::ScreenshotPath(temp, QStringLiteral("grid-three-levels.png"))));

    // Rows as shown: group, salesperson, its rules with their documents, footers.
    const QStringList shown = GridShown(*demo.grid.Model());
    EXPECT_EQ(shown[0], QStringLiteral("[Fórmula : COMISSÃO BALCÃO PEÇAS]"));
    ASSERT_GT(shown.size(), 8);
    EXPECT_EQ(shown[9], QStringLiteral(">#Regra|Descrição|Total Comissão"));
    EXPECT_EQ(shown[11], QStringLiteral(">>#Data Venda|Cliente|Nota|Valor Venda|Valor Comissão"));
    EXPECT_EQ(shown[12], QStringLiteral(">>02/03/2026|CLIENTE 1000|1000|98.000,00|510,25"));
}

}  // namespace

namespace {

// The table view with the filter row, two sort keys, a frozen column and zebra rows.
TEST(GridScreenshot, TableWithFilterRowSortMarksAndFrozenColumn)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 40; ++i)
        rows << QVariantList{i % 3 == 0 ? "Peças" : "Veículos", 100 + i, QStringLiteral("VENDEDOR %1").arg(i),
                             QDate(2026, 3, 1 + i % 28), 1234.5 * (i % 7) + i};
    auto src = GridMakeSource({"FORMULA", "VENDEDOR", "NOME", "DTA", "TOTAL"}, rows);
    GridWidget grid;
    auto l = std::make_unique<GridLevel>();
    l->Name = "vwResultado";
    l->Source = src.get();
    l->Columns = {GridCol("FORMULA", "Fórmula"), GridCol("VENDEDOR", "Vendedor"), GridCol("NOME", "Nome"), GridCol("DTA", "Data"),
                  GridCol("TOTAL", "Total", ",0.00")};
    l->Columns[2].Width = 300;
    l->Columns[4].Width = 200;
    l->FooterSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"NOME", GridSummaryKind::Count, "0 registros"}};
    grid.SetRoot(std::move(l));
    grid.SetZebra(true);
    grid.SetFilterRowVisible(true);
    grid.SetFrozenColumns(1);
    grid.Model()->ClickSort(grid.Root(), "FORMULA", false);
    grid.Model()->ClickSort(grid.Root(), "TOTAL", true);
    grid.Model()->ClickSort(grid.Root(), "TOTAL", true);
    grid.FilterEdit("NOME")->setText(QStringLiteral("1"));
    grid.resize(700, 420);
    grid.show();
    QApplication::processEvents();
    grid.View()->horizontalScrollBar()->setValue(150);  // the frozen column stays
    QApplication::processEvents();
    const QImage image = grid.grab().toImage();
    testsupport::TempDir temp;
    EXPECT_TRUE(image.save(testsupport::ScreenshotPath(temp, QStringLiteral("grid-table-filter.png"))));
    EXPECT_EQ(grid.Model()->DisplayRowCount(), 13);  // names with a "1"
    EXPECT_EQ(grid.Model()->FooterText("NOME"), QStringLiteral("13 registros"));
    EXPECT_EQ(grid.Model()->data(grid.Model()->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
              GridZebraColor());
}

}  // namespace

namespace {

// The first page of the printed three-level grid, as the preview shows it.
TEST(GridScreenshot, PrintPreviewOfTheThreeLevelGrid)
{
    DemoGrid demo;
    PrintReportOptions o;
    o.HeaderLeft = {QStringLiteral("Empresa: ZELT VEÍCULOS"), QStringLiteral("Revenda: CENTRO")};
    o.HeaderCenter = {QString(), QString(), QStringLiteral("Cálculo de Comissões - 01/03/2026 a 31/03/2026")};
    o.HeaderRight = {QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: 31/03/2026 18:00:00")};
    o.FooterRight = {QStringLiteral("MARIA OPERADORA")};
    o.FootNotes = QStringLiteral("Valores sujeitos a conferência pelo departamento pessoal.");
    o.Orientation = PrintOrientation::Landscape;
    o.FitToWidth = true;
    o.BandHeaders = true;
    PrintReport report(demo.grid.Model()->Sheet(false), o);
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintPreviewWidget preview(&printer);
    int pages = 0;
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) { pages = report.Render(p); });
    preview.resize(1100, 800);
    preview.setZoomMode(QPrintPreviewWidget::FitInView);
    preview.show();
    preview.updatePreview();
    QApplication::processEvents();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(preview.pageCount(), 1);
    testsupport::TempDir temp;
    EXPECT_TRUE(preview.grab().toImage().save(testsupport::ScreenshotPath(temp, QStringLiteral("grid-print-preview.png"))));
}

}  // namespace
