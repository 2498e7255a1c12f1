// Time of the SQL Server translation per character of statement, from 1 KB to 64 KB.
// Two ways a statement grows: the filter lists of the calculators (thousands of
// vehicle or part codes in IN lists), and more branches joined by "Union all" (more
// joins, aggregates, sub-selects and concatenations). The program ends by printing,
// for each, the time per character at 64 KB divided by the time per character at 1 KB.
#include "client/utils/FiltrosSQL.h"
#include "client/utils/TraducaoSQL.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <cstdio>
#include <malloc.h>
#include <map>

namespace {

// One branch of a calculator source statement, with every construct the translator
// rewrites: ON conditions to wrap, an aggregate over a sub-select, plain aggregates,
// "||" concatenation and type names.
QString Ramo(int i, const QString& filtro)
{
    return QStringLiteral(
               " select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, coalesce(VEN.EXTERNO,'N') EXTERNO, "
               "(FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO, %1 RAMO, "
               "sum((select FMS.VAL_PIS from FAT_MOVIMENTO_SERVICO FMS where FMS.EMPRESA = FMC.EMPRESA "
               "and FMS.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL)) VAL_PIS, "
               "(sum(FMI.VAL_TOTAL_REAL_ITEM) - sum(coalesce(FMI.VAL_DESCONTO,0))) VALOR_VENDA, "
               "cast('' as date) as DTA_PAGAMENTO, cast(0 as number(7,2)) as VAL_PAGAMENTO "
               "from FAT_MOVIMENTO_CAPA FMC inner join FAT_MOVIMENTO_ITEM FMI on FMI.EMPRESA = FMC.EMPRESA "
               "and FMI.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL left join FAT_VENDEDOR VEN on "
               "VEN.EMPRESA = FMC.EMPRESA, GER_USUARIO USU where USU.USUARIO = VEN.USUARIO "
               "and FMC.DTA_ENTRADA_SAIDA between convert(datetime,'2026-12-01',120) and "
               "convert(datetime,'2026-12-31',120) and %2 group by USU.USUARIO, USU.NOME, VEN.EXTERNO, "
               "FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL ")
        .arg(i)
        .arg(filtro);
}

QString Codigos(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i) l << QStringLiteral("9BWZZZ%1").arg(i, 6, 10, QChar(u'0'));
    return l.join(u',');
}

// One branch whose vehicle filter is long enough for the size asked.
QString PorLista(int bytes)
{
    const int base = int(Ramo(1, MontaFiltroIn(QStringLiteral("FMI.VEICULO"), Codigos(1), 995, true)).size());
    const int n = std::max(1, (bytes - base) / 18);
    return Ramo(1, MontaFiltroIn(QStringLiteral("FMI.VEICULO"), Codigos(n), 995, true));
}

// As many branches as fit, joined by "Union all".
QString PorRamos(int bytes)
{
    QStringList ramos;
    qsizetype total = 0;
    for (int i = 1; total < bytes; ++i) {
        ramos << Ramo(i, QStringLiteral("FMC.EMPRESA = 1"));
        total += ramos.back().size() + 11;
    }
    return ramos.join(QStringLiteral(" Union all "));
}

void Mede(benchmark::State& state, QString (*monta)(int))
{
    const QString sql = monta(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TraduzSQL(sql, QStringLiteral("SQLSERVER"), 1));
    state.counters["caracteres"] = double(sql.size());
    state.SetBytesProcessed(state.iterations() * sql.size());
}

void BM_TraduzSQL_ListasLongas(benchmark::State& state) { Mede(state, PorLista); }
void BM_TraduzSQL_MuitosRamos(benchmark::State& state) { Mede(state, PorRamos); }

BENCHMARK(BM_TraduzSQL_ListasLongas)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraduzSQL_MuitosRamos)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMicrosecond);

// Keeps the time per character of every run, by benchmark family and size.
class Relator : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto c = r.counters.find("caracteres");
            if (c == r.counters.end() || r.run_type != Run::RT_Iteration) continue;
            const std::string nome = r.run_name.function_name;
            porCaractere[nome][r.run_name.args] = r.GetAdjustedRealTime() / c->second.value;
        }
    }
    std::map<std::string, std::map<std::string, double>> porCaractere;
};

}  // namespace

int main(int argc, char** argv)
{
    // Freed memory stays in the process between iterations. Otherwise every string of
    // 128 KB or more (a 64 KB statement) is a fresh mapping from the kernel, and the
    // large sizes measure page faults instead of the translator.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    for (const auto& [nome, tempos] : relator.porCaractere) {
        const auto pequeno = tempos.find("1024");
        const auto grande = tempos.find("65536");
        if (pequeno == tempos.end() || grande == tempos.end()) continue;
        const double razao = grande->second / pequeno->second;
        std::printf("%s: time per character 64 KB / 1 KB = %.2f (goal: at most 3) %s\n", nome.c_str(), razao,
                    razao <= 3.0 ? "ok" : "ABOVE GOAL");
    }
    benchmark::Shutdown();
    return 0;
}
