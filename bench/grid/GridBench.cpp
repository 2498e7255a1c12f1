// The grid against plain Qt on the same model: first paint of 10^5 rows, scrolling
// to the end, CSV export, and the print report. Prints the ratios of one run.
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/ui/ExportCsv.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PrintReport.h"
#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace ui;

namespace {

const QStringList Fields = {"EMPRESA", "REVENDA", "VENDEDOR", "NOME", "DTA_VENDA", "VAL_VENDA", "VAL_LUCRO", "VAL_COMISSAO"};

std::unique_ptr<QStandardItemModel> MakeModel(int rows)
{
    auto m = std::make_unique<QStandardItemModel>(rows, int(Fields.size()));
    m->setHorizontalHeaderLabels(Fields);
    for (int r = 0; r < rows; ++r) {
        m->setData(m->index(r, 0), 1 + r % 3);
        m->setData(m->index(r, 1), 1 + r % 5);
        m->setData(m->index(r, 2), 100 + r % 250);
        m->setData(m->index(r, 3), QStringLiteral("VENDEDOR %1").arg(r % 250));
        m->setData(m->index(r, 4), QDate(2026, 1, 1).addDays(r % 365));
        m->setData(m->index(r, 5), 1000.0 + (r * 37 % 100000) / 100.0);
        m->setData(m->index(r, 6), 100.0 + (r * 13 % 10000) / 100.0);
        m->setData(m->index(r, 7), 10.0 + (r * 7 % 1000) / 100.0);
    }
    return m;
}

QStandardItemModel* Model(int rows)
{
    static std::map<int, std::unique_ptr<QStandardItemModel>> cache;
    auto& m = cache[rows];
    if (!m)
        m = MakeModel(rows);
    return m.get();
}

std::unique_ptr<GridLevel> Level(QAbstractItemModel* source, bool footer = true)
{
    auto l = std::make_unique<GridLevel>();
    l->name = QStringLiteral("vwBench");
    l->source = source;
    for (const QString& f : Fields) {
        GridColumn c;
        c.fieldName = f;
        c.caption = f;
        c.width = 100;
        if (f.startsWith(QLatin1String("VAL_")))
            c.displayFormat = QStringLiteral(",0.00");
        l->columns << c;
    }
    if (footer)
        l->footerSummaries = {{"VAL_COMISSAO", GridSummaryKind::Sum, ",0.00"}};
    return l;
}

void BM_FirstPaint_PlainTableView(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    for (auto _ : state) {
        QTableView view;
        view.setModel(m);
        view.resize(1000, 700);
        QImage img = view.grab().toImage();
        benchmark::DoNotOptimize(img.bits());
    }
}

// Without summaries: the grid's own machinery against the plain view.
void BM_FirstPaint_Grid(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    for (auto _ : state) {
        GridWidget grid;
        grid.setRoot(Level(m, false));
        grid.resize(1000, 700);
        QImage img = grid.grab().toImage();
        benchmark::DoNotOptimize(img.bits());
    }
}

// With a footer sum, which reads every record (a plain view reads only the rows it shows).
void BM_FirstPaint_GridWithFooterSum(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    for (auto _ : state) {
        GridWidget grid;
        grid.setRoot(Level(m, true));
        grid.resize(1000, 700);
        QImage img = grid.grab().toImage();
        benchmark::DoNotOptimize(img.bits());
    }
}

// Scrolling to the end and painting there, once the first page was painted. The
// work per scroll does not depend on the row count: the view lays out uniform rows
// by arithmetic and paints only the rows on screen.
void BM_ScrollToEnd_Grid(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    GridWidget grid;
    grid.setRoot(Level(m));
    grid.resize(1000, 700);
    (void)grid.grab();
    for (auto _ : state) {
        grid.view()->verticalScrollBar()->setValue(0);
        grid.view()->scrollToBottom();
        QImage img = grid.view()->viewport()->grab().toImage();
        benchmark::DoNotOptimize(img.bits());
    }
}

void BM_Csv_PlainLoop(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    for (auto _ : state) {
        QString text = Fields.join(u';') + QLatin1String("\r\n");
        for (int r = 0; r < m->rowCount(); ++r) {
            for (int c = 0; c < m->columnCount(); ++c) {
                if (c)
                    text += u';';
                const QVariant v = m->data(m->index(r, c), Qt::EditRole);
                if (v.typeId() == QMetaType::Double)
                    text += FormatFloat(QStringLiteral(",0.00"), v.toDouble());
                else if (v.typeId() == QMetaType::QDate)
                    text += DateToStr(FromQDate(v.toDate()));
                else
                    text += v.toString();
            }
            text += QLatin1String("\r\n");
        }
        QByteArray bytes = ToWin1252(text);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_Csv_Grid(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    GridModel model;
    model.setRoot(Level(m));
    for (auto _ : state) {
        QByteArray bytes = exportGridCsvBytes(model);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_Print_PlainPainter(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter pdf(dir.filePath(QStringLiteral("plain.pdf")));
        pdf.setResolution(300);
        QPainter p(&pdf);
        QFont f(QStringLiteral("Sans Serif"));
        f.setPointSizeF(8);
        p.setFont(f);
        const double rowH = QFontMetricsF(f, &pdf).height() * 1.5;
        const double colW = pdf.width() / double(Fields.size());
        double y = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            if (y + rowH > pdf.height()) {
                pdf.newPage();
                y = 0;
            }
            for (int c = 0; c < m->columnCount(); ++c) {
                QRectF rc(c * colW, y, colW, rowH);
                p.drawRect(rc);
                p.drawText(rc, Qt::AlignVCenter | Qt::AlignLeft, m->data(m->index(r, c)).toString());
            }
            y += rowH;
        }
    }
}

void BM_Print_Grid(benchmark::State& state)
{
    QStandardItemModel* m = Model(int(state.range(0)));
    GridModel model;
    model.setRoot(Level(m));
    QTemporaryDir dir;
    PrintReportOptions o;
    o.headerLeft = {QStringLiteral("Empresa: Zelt")};
    o.headerRight = {QStringLiteral("Página: [Página #]")};
    o.shrinkToWidth = true;
    for (auto _ : state) {
        PrintReport report(model.sheet(), o);
        benchmark::DoNotOptimize(report.exportPdf(dir.filePath(QStringLiteral("grid.pdf"))));
    }
}

BENCHMARK(BM_FirstPaint_PlainTableView)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_Grid)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_GridWithFooterSum)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollToEnd_Grid)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv_PlainLoop)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv_Grid)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_PlainPainter)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_Grid)->Arg(5000)->Unit(benchmark::kMillisecond);

// Keeps each run's processor time per iteration to print the ratios at the end.
// Processor time, not wall time: everything here runs on the one GUI thread, and
// on a shared machine the wall time also counts the time spent waiting for a
// processor, which swung the scroll ratio between 0.8x and 1.9x from run to run
// while the instructions executed per scroll stayed the same at 10^4 and 10^5 rows.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* a, const char* b, double goal) {
        const auto ia = reporter.times.find(a), ib = reporter.times.find(b);
        if (ia == reporter.times.end() || ib == reporter.times.end() || ib->second <= 0)
            return;
        const double r = ia->second / ib->second;
        if (goal <= 0)
            std::printf("%-44s %6.2fx\n", what, r);
        else
            std::printf("%-44s %6.2fx  (goal %.1fx: %s)\n", what, r, goal, r <= goal ? "met" : "NOT met");
    };
    std::printf("\nRatios of this run:\n");
    ratio("first paint, grid / plain table view", "BM_FirstPaint_Grid/100000", "BM_FirstPaint_PlainTableView/100000", 1.5);
    ratio("first paint with a footer sum / plain view", "BM_FirstPaint_GridWithFooterSum/100000",
          "BM_FirstPaint_PlainTableView/100000", 0);
    ratio("scroll to end, 10^5 rows / 10^4 rows", "BM_ScrollToEnd_Grid/100000", "BM_ScrollToEnd_Grid/10000", 1.5);
    ratio("CSV export, grid / plain loop", "BM_Csv_Grid/100000", "BM_Csv_PlainLoop/100000", 2.0);
    ratio("print to PDF, report / plain painter", "BM_Print_Grid/5000", "BM_Print_PlainPainter/5000", 3.0);
    benchmark::Shutdown();
    return 0;
}
