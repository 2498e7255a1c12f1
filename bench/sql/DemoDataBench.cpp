// The demo generator filling a database file with 10^5 documents (schema included):
// rows and documents per second, and the time 10^6 documents would take at that rate.
#include "db/DemoData.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kDocuments = 100000;

void BM_DemoGenerator(benchmark::State& state) {
    QTemporaryDir dir;
    zeltdb::DemoSummary summary;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        zeltdb::DemoOptions o;
        o.seed = 1;
        o.documents = kDocuments;
        summary = zeltdb::createDemoDatabase(dir.filePath(QStringLiteral("demo.db")), o);
        seconds = double(t.nsecsElapsed()) / 1e9;
    }
    const double rowsPerSecond = double(summary.rows) / seconds;
    const double projected = seconds * 1e6 / double(summary.documents);
    state.counters["rows"] = double(summary.rows);
    state.counters["rows_per_s"] = rowsPerSecond;
    state.counters["docs_per_s"] = double(summary.documents) / seconds;
    state.counters["projected_1e6_docs_s"] = projected;
    std::printf("demo generator: %lld documents, %lld rows in %.1f s: %.0f rows/s; 10^6 documents would take about %.0f s\n",
                static_cast<long long>(summary.documents), static_cast<long long>(summary.rows), seconds, rowsPerSecond,
                projected);
}

BENCHMARK(BM_DemoGenerator)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
