// The grid as the calculation screen shows its results: the three-level banded
// grid (summary -> rules -> documents, grouped, with footers), a table with the
// filter row, sort marks and a frozen column, and the print preview of the
// three-level grid.
#include "platform/ui/Grid.h"
#include "platform/ui/PrintReport.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

using namespace ui;

// The field names go in as header labels, the model's only record of them, so they must match the
// fieldName of the grid columns. A row shorter than the field list leaves its last cells empty,
// and values beyond the list are ignored. Numbers and dates keep their types.
std::unique_ptr<QStandardItemModel> makeSource(const QStringList& fields, const QList<QVariantList>& rows)
{
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(fields.size()));
    m->setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size() && c < rows[r].size(); ++c)
            m->setData(m->index(r, c), rows[r][c], Qt::EditRole);
    return m;
}

// A format marks the column as numeric: it turns both cells and header to the right, while an
// empty one leaves the alignment GridColumn starts with. The band is a position in the level's
// bands; -1 is for levels that declare none.
GridColumn column(const char* field, const char* caption, const char* format = "", int band = -1, int width = 80)
{
    GridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.displayFormat = QString::fromUtf8(format);
    c.band = band;
    c.width = width;
    if (!c.displayFormat.isEmpty())
        c.alignment = c.headerAlignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Commission results of two schemes for five salespeople: the summary, each
// salesperson's rules and the vehicle documents of the vehicle rules.
struct CommissionResults {
    std::unique_ptr<QStandardItemModel> resumo, regras, veiculos;

    CommissionResults()
    {
        const QStringList names = {"ANA LUCIA PRADO", "BRUNO FERRAZ", "CARLA MENDES", "DAVI ROCHA", "EDUARDO LIMA"};
        QList<QVariantList> r, g, v;
        int doc = 1000;
        // The totals agree across the levels. For scheme 1 and i = 0, novos is 1530.75 and usados
        // 420.1 * 5 = 2100.5, so the summary total is 3631.25; rules 10 and 11 carry the same two
        // amounts, and the three documents of rule 10 carry 1530.75 / 3 = 510.25 apiece.
        for (int s = 0; s < 2; ++s) {
            const QString scheme = s == 0 ? QStringLiteral("COMISSÃO VENDEDORES VEÍCULOS") : QStringLiteral("COMISSÃO BALCÃO PEÇAS");
            for (int i = 0; i < names.size(); ++i) {
                const int vend = 100 + i + s * 10;
                const double pecas = s == 1 ? 812.4 * (i + 1) : 0;
                const double novos = s == 0 ? 1530.75 * (i + 1) : 0;
                const double usados = s == 0 ? 420.1 * (5 - i) : 0;
                const double total = pecas + novos + usados;
                r << QVariantList{scheme, s + 1, vend, 1, 1, names[i], pecas, novos, usados, total, total * 0.1667};
                if (s == 1) {
                    g << QVariantList{s + 1, vend, 20, QStringLiteral("Peças balcão"), pecas};
                    continue;
                }
                g << QVariantList{s + 1, vend, 10, QStringLiteral("Venda de veículos novos"), novos};
                g << QVariantList{s + 1, vend, 11, QStringLiteral("Venda de veículos usados"), usados};
                // The braces matter: their elements are evaluated from left to right, so the
                // customer's text takes doc before doc++ steps it, and CLIENTE 1000 goes with NOTA
                // 1000. The days run from 2 to 20, inside March.
                for (int k = 0; k < 3; ++k)
                    v << QVariantList{s + 1, vend, 10, QDate(2026, 3, 2 + k * 7 + i), QStringLiteral("CLIENTE %1").arg(doc),
                                      doc++, 98000.0 + 1500 * k, novos / 3};
            }
        }
        resumo = makeSource({"DES_COMISSAO", "COD_COMISSAO", "VENDEDOR", "EMPRESA_USUARIO", "REVENDA_USUARIO", "NOME",
                             "TOTAL_PECAS", "TOTAL_VENDA_NORMAL", "TOTAL_USADOS", "TOTAL_SALARIO", "TOTAL_DSR"},
                            r);
        regras = makeSource({"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "DES_REGRA", "TOTAL_SALARIO"}, g);
        veiculos = makeSource({"COD_COMISSAO", "VENDEDOR", "COD_REGRA", "DTA_VENDA", "CLIENTE", "NOTA", "VAL_VENDA",
                               "VAL_COMISSAO"},
                              v);
    }
};

// Builds the outer level without its detail. COD_COMISSAO has no column here but must stay in the
// source, as the rules level is keyed on it. The source is borrowed: CommissionResults keeps the
// model.
std::unique_ptr<GridLevel> summaryLevel(QAbstractItemModel* source)
{
    auto top = std::make_unique<GridLevel>();
    top->name = QStringLiteral("vwResumo");
    top->source = source;
    top->banded = true;
    // The band numbers given to column() below are positions in this list, so inserting or moving
    // a band means renumbering the columns.
    top->bands = {{QStringLiteral("Fórmula"), false}, {QStringLiteral("Vendedores"), true},
                  {QStringLiteral("Comissão Peças"), true}, {QStringLiteral("Comissão Veículos"), true},
                  {QStringLiteral("Totais"), true}};
    GridColumn scheme = column("DES_COMISSAO", "Fórmula", "", 0);
    scheme.visible = false;
    top->columns = {scheme,
                    column("VENDEDOR", "Vendedor", "", 1, 70),
                    column("EMPRESA_USUARIO", "Emp.", "", 1, 40),
                    column("REVENDA_USUARIO", "Rev.", "", 1, 40),
                    column("NOME", "Nome", "", 1, 170),
                    column("TOTAL_PECAS", "Peças", ",0.00", 2, 105),
                    column("TOTAL_VENDA_NORMAL", "Venda Normal", ",0.00", 3, 105),
                    column("TOTAL_USADOS", "Usados", ",0.00", 3, 105),
                    column("TOTAL_SALARIO", "Comissão Total", ",0.00", 4, 105),
                    column("TOTAL_DSR", "Valor DSR", ",0.00", 4, 105)};
    // The same sums serve the whole grid and the groups. For TOTAL_PECAS the first scheme gives 0
    // and the second 812.4 * 15 = 12186, which is also the grand total.
    for (const char* f : {"TOTAL_PECAS", "TOTAL_VENDA_NORMAL", "TOTAL_USADOS", "TOTAL_SALARIO", "TOTAL_DSR"}) {
        top->footerSummaries << GridSummaryItem{QString::fromLatin1(f), GridSummaryKind::Sum, ",0.00"};
        top->groupSummaries << GridSummaryItem{QString::fromLatin1(f), GridSummaryKind::Sum, ",0.00"};
    }
    top->groupFooters = GridGroupFooterMode::Always;
    top->groupBy = {QStringLiteral("DES_COMISSAO")};
    return top;
}

std::unique_ptr<GridLevel> rulesLevel(QAbstractItemModel* regras, QAbstractItemModel* veiculos)
{
    auto rules = std::make_unique<GridLevel>();
    rules->name = QStringLiteral("vwRegraComissao");
    rules->source = regras;
    rules->keyFields = rules->masterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR"};
    rules->columns = {column("COD_REGRA", "Regra"), column("DES_REGRA", "Descrição", "", -1, 200),
                      column("TOTAL_SALARIO", "Total Comissão", ",0.00", -1, 110)};
    rules->footerSummaries = {{"TOTAL_SALARIO", GridSummaryKind::Sum, ",0.00"}};

    auto docs = std::make_unique<GridLevel>();
    docs->name = QStringLiteral("vwAnaliticoVeiculo");
    docs->source = veiculos;
    // The rule is part of the key here: documents with 1, 100, 10 belong to rule 10 of seller 100,
    // and rule 11 of the same seller has none.
    docs->keyFields = docs->masterKeyFields = QStringList{"COD_COMISSAO", "VENDEDOR", "COD_REGRA"};
    docs->columns = {column("DTA_VENDA", "Data Venda", "", -1, 90), column("CLIENTE", "Cliente", "", -1, 140),
                     column("NOTA", "Nota"), column("VAL_VENDA", "Valor Venda", ",0.00", -1, 100),
                     column("VAL_COMISSAO", "Valor Comissão", ",0.00", -1, 110)};
    docs->footerSummaries = {{"CLIENTE", GridSummaryKind::Count, "TOTAL GERAL"},
                             {"VAL_COMISSAO", GridSummaryKind::Sum, ",0.00"}};
    rules->addDetail(std::move(docs));
    return rules;
}

// The three-level grid with the first salesperson and his first rule open.
struct ThreeLevelGrid {
    // Declared before the grid, so destroyed after it: the levels inside the grid point into these
    // models.
    CommissionResults data;
    GridWidget grid;

    ThreeLevelGrid()
    {
        auto top = summaryLevel(data.resumo.get());
        top->addDetail(rulesLevel(data.regras.get(), data.veiculos.get()));
        grid.setGroupByBoxVisible(true);
        grid.setFindPanelVisible(true);
        grid.setZebra(true);
        grid.setRoot(std::move(top));
        grid.model()->expandAll(true, false);
        // The rule at row 10 belongs to the salesperson at row 8 and has no row until he is
        // opened, so the order of the two calls counts. Other names or schemes in the sample data
        // can move both numbers.
        grid.model()->setExpanded(8, true);
        grid.model()->setExpanded(10, true);
        grid.view()->setCurrentIndex(grid.model()->index(8, 1));
        grid.resize(1100, 720);
    }
};

QImage gridThreeLevels()
{
    ThreeLevelGrid demo;
    return grabWidget(&demo.grid);
}

QImage gridTableFilter()
{
    QList<QVariantList> rows;
    // i % 28 holds the day between 1 and 28. Adding i keeps totals with the same i % 7 distinct:
    // 1242.5 for i = 8, 1249.5 for i = 15.
    for (int i = 0; i < 40; ++i)
        rows << QVariantList{i % 3 == 0 ? "Peças" : "Veículos", 100 + i, QStringLiteral("VENDEDOR %1").arg(i),
                             QDate(2026, 3, 1 + i % 28), 1234.5 * (i % 7) + i};
    auto source = makeSource({"FORMULA", "VENDEDOR", "NOME", "DTA", "TOTAL"}, rows);
    GridWidget grid;
    auto level = std::make_unique<GridLevel>();
    level->name = QStringLiteral("vwResultado");
    level->source = source.get();
    level->columns = {column("FORMULA", "Fórmula"), column("VENDEDOR", "Vendedor"), column("NOME", "Nome", "", -1, 300),
                      column("DTA", "Data"), column("TOTAL", "Total", ",0.00", -1, 200)};
    level->footerSummaries = {{"TOTAL", GridSummaryKind::Sum, ",0.00"}, {"NOME", GridSummaryKind::Count, "0 registros"}};
    grid.setRoot(std::move(level));
    grid.setZebra(true);
    grid.setFilterRowVisible(true);
    grid.setFrozenColumns(1);
    grid.model()->clickSort(grid.root(), QStringLiteral("FORMULA"), false);
    grid.model()->clickSort(grid.root(), QStringLiteral("TOTAL"), true);
    grid.model()->clickSort(grid.root(), QStringLiteral("TOTAL"), true);
    // Thirteen of the 40 names hold a 1 (1, 10 to 19, 21 and 31); none starts with it, as they
    // begin with VENDEDOR.
    grid.filterEdit(QStringLiteral("NOME"))->setText(QStringLiteral("1"));
    grid.resize(700, 420);
    // Set before show(), so that the widget is laid out without a window appearing. The pending
    // events run next because a scroll bar clamps its value to its range: 150 set before the
    // layout could be lost. The columns ask for 740 pixels in a grid 700 wide, so there is
    // something to scroll.
    grid.setAttribute(Qt::WA_DontShowOnScreen, true);
    grid.show();
    QApplication::processEvents();
    grid.view()->horizontalScrollBar()->setValue(150);  // the frozen column stays
    return grabWidget(&grid);
}

QImage gridPrintPreview()
{
    ThreeLevelGrid demo;
    PrintReportOptions o;
    o.headerLeft = {QStringLiteral("Empresa: ZELT VEÍCULOS"), QStringLiteral("Revenda: CENTRO")};
    o.headerCenter = {QString(), QString(), QStringLiteral("Cálculo de Comissões - 01/03/2026 a 31/03/2026")};
    o.headerRight = {QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: 31/03/2026 18:00:00")};
    o.footerRight = {QStringLiteral("MARIA OPERADORA")};
    o.footNotes = QStringLiteral("Valores sujeitos a conferência pelo departamento pessoal.");
    o.orientation = PrintOrientation::Landscape;
    o.fitToWidth = true;
    o.bandHeaders = true;
    PrintReport report(demo.grid.model()->sheet(false), o);
    QPrinter printer(QPrinter::ScreenResolution);
    // The preview keeps the pointer to the printer, and the handler below refers to the report, so
    // both are declared before it and outlive it.
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) { report.render(p); });
    preview.resize(1100, 800);
    preview.setZoomMode(QPrintPreviewWidget::FitInView);
    preview.setAttribute(Qt::WA_DontShowOnScreen, true);
    preview.show();
    // Runs the handler above at once, so the pages exist when the widget is grabbed.
    preview.updatePreview();
    return grabWidget(&preview);
}

// Filled during static initialization, before a QApplication exists, so it holds just names and
// functions; the widgets are created when a function is called.
const screens::Registration registered[] = {
    {"grid-three-levels", gridThreeLevels},
    {"grid-table-filter", gridTableFilter},
    {"grid-print-preview", gridPrintPreview},
};

}  // namespace
