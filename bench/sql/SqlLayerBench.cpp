// Cost of the Oracle dialect layer: a calculator-like source statement written in
// the dialect and run through SqlConnection (rewrite, prepare, registered
// functions, typed result), against
//  - the same statement written by hand for SQLite with its own functions, on a bare
//    connection (the whole cost of the dialect), and
//  - the layer's rewritten text run on a bare connection with the functions
//    registered (the cost of rewriting and typing alone).
// All read the same 10^5 invoice rows into the same row lists. Prints both ratios.
#include "platform/data/DateTime.h"
#include "server/sql/OracleFunctions.h"
#include "server/sql/SqlConnection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr int kInvoices = 100000;
constexpr int kVehicles = 20000;

const char* const kSchema = R"SQL(
CREATE TABLE GER_USUARIO (USUARIO INTEGER PRIMARY KEY, NOME VARCHAR2(40));
CREATE TABLE FAT_VENDEDOR (EMPRESA INTEGER, REVENDA INTEGER, VENDEDOR INTEGER, USUARIO INTEGER, EXTERNO CHAR(1),
                           PRIMARY KEY (EMPRESA, REVENDA, VENDEDOR));
CREATE TABLE VEI_VEICULO (EMPRESA INTEGER, VEICULO INTEGER, NOVO_USADO CHAR(1), DTA_ENTRADA DATE, MODELO VARCHAR2(10),
                          PRIMARY KEY (EMPRESA, VEICULO));
CREATE TABLE FAT_MOVIMENTO (EMPRESA INTEGER, REVENDA INTEGER, NUMERO_NOTA_FISCAL INTEGER, SERIE_NOTA_FISCAL VARCHAR2(3),
                            DTA_ENTRADA_SAIDA DATE, VEICULO INTEGER, VENDEDOR INTEGER, VAL_TOTAL NUMBER(15,2),
                            VAL_DESCONTO NUMBER(15,2), VAL_CUSTO NUMBER(15,2), STATUS CHAR(1),
                            PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL));
)SQL";

// The statement as the client writes it.
const char* const kOracle =
    " select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, coalesce(VEN.EXTERNO,'N') EXTERNO, "
    "        (FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO, "
    "        FMC.DTA_ENTRADA_SAIDA DTA_VENDA, (FMC.VAL_TOTAL - coalesce(FMC.VAL_DESCONTO,0)) VALOR_VENDA, "
    "        nvl(FMC.VAL_CUSTO, 0) CUSTO_CONTABIL, decode(VEI.NOVO_USADO, 'N', 'Novo', 'Usado') DES_NOVO_USADO, "
    "        trunc(FMC.DTA_ENTRADA_SAIDA) - trunc(VEI.DTA_ENTRADA) DIAS_ESTOQUE, "
    "        cast(0 as integer) as TITULO, cast('' as varchar(3)) as DUPLICATA, cast('' as date) as DTA_PAGAMENTO, "
    "        cast(0 as numeric(7,2)) as VAL_PAGAMENTO "
    "   from FAT_MOVIMENTO FMC, VEI_VEICULO VEI, FAT_VENDEDOR VEN, GER_USUARIO USU "
    "  where FMC.EMPRESA = 1 and FMC.REVENDA = 1 "
    "    and VEI.EMPRESA = FMC.EMPRESA and VEI.VEICULO = FMC.VEICULO "
    "    and VEN.EMPRESA = FMC.EMPRESA and VEN.REVENDA = FMC.REVENDA and VEN.VENDEDOR = FMC.VENDEDOR "
    "    and VEN.USUARIO = USU.USUARIO and FMC.STATUS <> 'C' "
    "    and FMC.DTA_ENTRADA_SAIDA between to_date('01/01/2026','dd/mm/yyyy') "
    "                              and to_date('31/12/2026 23:59:00','dd/mm/yyyy hh24:mi:ss') ";

// The same statement written by hand for SQLite, with its own functions only.
const char* const kNative =
    " select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, coalesce(VEN.EXTERNO,'N') EXTERNO, "
    "        (FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO, "
    "        FMC.DTA_ENTRADA_SAIDA DTA_VENDA, (FMC.VAL_TOTAL - coalesce(FMC.VAL_DESCONTO,0)) VALOR_VENDA, "
    "        coalesce(FMC.VAL_CUSTO, 0) CUSTO_CONTABIL, "
    "        case VEI.NOVO_USADO when 'N' then 'Novo' else 'Usado' end DES_NOVO_USADO, "
    "        cast(FMC.DTA_ENTRADA_SAIDA as integer) - cast(VEI.DTA_ENTRADA as integer) DIAS_ESTOQUE, "
    "        cast(0 as integer) as TITULO, cast(NULL as varchar(3)) as DUPLICATA, cast(NULL as date) as DTA_PAGAMENTO, "
    "        cast(0 as numeric(7,2)) as VAL_PAGAMENTO "
    "   from FAT_MOVIMENTO FMC, VEI_VEICULO VEI, FAT_VENDEDOR VEN, GER_USUARIO USU "
    "  where FMC.EMPRESA = 1 and FMC.REVENDA = 1 "
    "    and VEI.EMPRESA = FMC.EMPRESA and VEI.VEICULO = FMC.VEICULO "
    "    and VEN.EMPRESA = FMC.EMPRESA and VEN.REVENDA = FMC.REVENDA and VEN.VENDEDOR = FMC.VENDEDOR "
    "    and VEN.USUARIO = USU.USUARIO and FMC.STATUS <> 'C' "
    "    and FMC.DTA_ENTRADA_SAIDA between 46023 and 46387.999305555555 ";

struct Data {
    QTemporaryDir dir;
    QString path;

    Data() {
        path = dir.filePath(QStringLiteral("bench.db"));
        server::SqlConnection c;
        c.open(path);
        c.executeScript(QString::fromUtf8(kSchema));
        c.begin();
        QRandomGenerator rnd(42);
        for (int u = 1; u <= 50; ++u) {
            c.exec("insert into GER_USUARIO values (?, ?)", {u, QStringLiteral("Vendedor %1").arg(u)});
            c.exec("insert into FAT_VENDEDOR values (1, 1, ?, ?, ?)", {u, u, u % 7 == 0 ? QStringLiteral("S") : QString()});
        }
        for (int v = 1; v <= kVehicles; ++v)
            c.exec("insert into VEI_VEICULO values (1, ?, ?, ?, ?)",
                   {v, v % 3 ? QStringLiteral("N") : QStringLiteral("U"), EncodeDate(2025, 1, 1) + rnd.bounded(365),
                    QStringLiteral("M%1").arg(v % 40)});
        for (int n = 1; n <= kInvoices; ++n)
            c.exec("insert into FAT_MOVIMENTO values (1, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?)",
                   {n % 10 ? 1 : 2, n, EncodeDate(2026, 1, 1) + rnd.bounded(365) + 0.5, 1 + rnd.bounded(kVehicles),
                    1 + rnd.bounded(50), 50000.0 + rnd.bounded(100000) / 100.0,
                    n % 4 ? QVariant() : QVariant(rnd.bounded(500) + 0.25), n % 5 ? QVariant(40000.0) : QVariant(),
                    n % 50 ? QStringLiteral("F") : QStringLiteral("C")});
        c.commit();
    }
};

Data& TheData() {
    static Data d;
    return d;
}

void BM_DialectLayer(benchmark::State& state) {
    server::SqlConnection c;
    c.open(TheData().path);
    qint64 rows = 0, round = 0;
    c.query(QString::fromUtf8(kOracle));  // warm the caches, untimed, as the other cases do
    for (auto _ : state) {
        // A new text every time, as the calculators build theirs: rewritten and prepared anew.
        const server::QueryResult r = c.query(QString::fromUtf8(kOracle) + QStringLiteral(" /* %1 */").arg(++round));
        rows = r.rows.size();
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.counters["rows"] = double(rows);
}

void RunBare(benchmark::State& state, const QByteArray& sql, bool withFunctions) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheData().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (withFunctions)
        server::registerOracleFunctions(db);
    qint64 rows = 0;
    // Warm the caches with the statement itself, untimed, as the layer's case does (a count
    // over both tables named together walked their cross product: minutes).
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        // Read every value as the layer does, into the same kind of row lists.
        QList<QVariantList> out;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row.append(qint64(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: row.append(sqlite3_column_double(st, i)); break;
                case SQLITE_TEXT:
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                 sqlite3_column_bytes(st, i)));
                    break;
                default: row.append(QVariant()); break;
                }
            }
            out.append(std::move(row));
        }
        sqlite3_finalize(st);
        rows = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

void BM_SqliteNative(benchmark::State& state) { RunBare(state, QByteArray(kNative), false); }

void BM_RewrittenText(benchmark::State& state) {
    server::SqlConnection c;
    c.open(TheData().path);
    RunBare(state, c.rewrite(QString::fromUtf8(kOracle)).toUtf8(), true);
}

// Repeated, and each case's fastest repetition compared: on a machine shared with other
// work the slow repetitions measure the other work, not the statement.
constexpr int kRepetitions = 5;
BENCHMARK(BM_DialectLayer)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(BM_SqliteNative)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(BM_RewrittenText)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(kRepetitions);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // One time per benchmark: the fastest of its repetitions.
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const double t = r.GetAdjustedCPUTime();  // less disturbed by other processes
            auto [it, inserted] = times.emplace(r.run_name.function_name, t);
            if (!inserted)
                it->second = std::min(it->second, t);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheData();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double layer = reporter.times["BM_DialectLayer"];
    const double native = reporter.times["BM_SqliteNative"];
    const double rewritten = reporter.times["BM_RewrittenText"];
    if (layer > 0 && native > 0)
        std::printf("dialect layer / hand-written SQLite statement: %.2fx (goal: at most 1.20x)\n", layer / native);
    if (layer > 0 && rewritten > 0)
        std::printf("dialect layer / its rewritten text on a bare connection: %.2fx\n", layer / rewritten);
    benchmark::Shutdown();
    return 0;
}
