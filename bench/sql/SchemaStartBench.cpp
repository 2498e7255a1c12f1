// What a server start spends on bringing its database file up to the schema: on a file that is
// current (stamped with this schema) against one that must be compared (the schema built in
// memory and every table's columns read), with the ratio of the two.
#include "db/Schema.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kRuns = 5;

// The best of kRuns upgrades of `path`, in seconds; `before` runs ahead of each one, untimed.
template <typename Before>
double bestUpgrade(const QString& path, Before before)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        zeltdb::upgradeDatabase(path);
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

void BM_SchemaAtStart(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelt.db"));
    zeltdb::createDatabaseIfMissing(path);
    double compared = 0, current = 0;
    for (auto _ : state) {
        // A file nobody stamped: as one made before the stamp, or changed since.
        compared = bestUpgrade(path, [&] {
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        current = bestUpgrade(path, [] {});
    }
    state.counters["compared_s"] = compared;
    state.counters["current_s"] = current;
    state.counters["ratio"] = compared / current;
    std::printf("schema at start: a file compared with the schema %.3f s, a current file %.4f s: %.0f times faster\n", compared,
                current, compared / current);
}

BENCHMARK(BM_SchemaAtStart)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
