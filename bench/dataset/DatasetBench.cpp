// Measures the client dataset against plain hand-written code on the same data
// and prints the ratios (dataset time / plain time, or memory / raw size):
//   1. append + post of 10^6 rows of 20 mixed fields vs push_back into a std::vector of rows
//   2. Locate / FindKey on an indexed field of 10^5 rows vs an unindexed Locate
//   3. filtering 10^6 rows with "EMPRESA = 1 and REVENDA = 2 and COD_COMISSAO = 3" vs a loop
//   4. bytes per row of 20 fields vs the raw size of the values
//   5. append + post of 10^6 rows under an active index vs the same appends without one
// Sizes can be scaled down with an argument: bench_dataset 0.1
#include "platform/data/ClientDataSet.h"

#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Row of the document datasets of the calculation, as plain C++.
struct Row {
    int EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, ORDEM;
    qint64 TITULO;
    double VAL_VENDA, VAL_LUCRO, PER_LUCRO, VAL_COMISSAO, PER_COMISSAO, VAL_PAGAMENTO;
    double DTA_VENDA, DTA_PAGAMENTO;
    QString TIPO_VENDA, DES_TIPO_VENDA, CLIENTE, NOTA;
    bool ATIVO;
};

struct Source {
    std::vector<QString> tipos, descricoes, clientes, notas;
    Source()
    {
        for (int i = 0; i < 8; ++i) tipos.push_back(QString("T%1").arg(i));
        for (int i = 0; i < 8; ++i) descricoes.push_back(QString("VENDA TIPO %1 DESCRICAO").arg(i));
        for (int i = 0; i < 997; ++i) clientes.push_back(QString("CLIENTE NUMERO %1 DA SILVA").arg(i));
        for (int i = 0; i < 1009; ++i) notas.push_back(QString("NF%1").arg(100000 + i));
    }
    Row Make(int i) const
    {
        Row r;
        r.EMPRESA = i % 3;
        r.REVENDA = (i / 3) % 4;
        r.COD_COMISSAO = (i / 12) % 5;
        r.VENDEDOR = i % 211;
        r.COD_REGRA = i % 17;
        r.ORDEM = i;
        r.TITULO = 5000000000LL + i;
        r.VAL_VENDA = 1000.0 + i % 1000;
        r.VAL_LUCRO = 100.0 + i % 100;
        r.PER_LUCRO = 10.5;
        r.VAL_COMISSAO = 12.25;
        r.PER_COMISSAO = 1.5;
        r.VAL_PAGAMENTO = 0.0;
        r.DTA_VENDA = 46000 + i % 365;
        r.DTA_PAGAMENTO = 46030 + i % 365;
        r.TIPO_VENDA = tipos[size_t(i % 8)];
        r.DES_TIPO_VENDA = descricoes[size_t(i % 8)];
        r.CLIENTE = clientes[size_t(i % 997)];
        r.NOTA = notas[size_t(i % 1009)];
        r.ATIVO = i % 2;
        return r;
    }
};

void Define(TClientDataSet& ds)
{
    for (const char* n : {"EMPRESA", "REVENDA", "COD_COMISSAO", "VENDEDOR", "COD_REGRA", "ORDEM"})
        ds.FieldDefs.Add(n, ftInteger);
    ds.FieldDefs.Add("TITULO", ftLargeint);
    for (const char* n : {"VAL_VENDA", "VAL_LUCRO", "PER_LUCRO", "VAL_COMISSAO", "PER_COMISSAO", "VAL_PAGAMENTO"})
        ds.FieldDefs.Add(n, ftFloat);
    ds.FieldDefs.Add("DTA_VENDA", ftDateTime);
    ds.FieldDefs.Add("DTA_PAGAMENTO", ftDateTime);
    ds.FieldDefs.Add("TIPO_VENDA", ftString, 3);
    ds.FieldDefs.Add("DES_TIPO_VENDA", ftString, 40);
    ds.FieldDefs.Add("CLIENTE", ftString, 70);
    ds.FieldDefs.Add("NOTA", ftString, 20);
    ds.FieldDefs.Add("ATIVO", ftBoolean);
    ds.CreateDataSet();
}

// Appends the rows the way the calculators do: Append, set each field, Post.
void Load(TClientDataSet& ds, const std::vector<Row>& rows)
{
    TField* f[20];
    for (int i = 0; i < 20; ++i) f[i] = &ds.Fields(i);
    ds.DisableControls();
    for (const Row& r : rows) {
        ds.Append();
        f[0]->SetAsInteger(r.EMPRESA);
        f[1]->SetAsInteger(r.REVENDA);
        f[2]->SetAsInteger(r.COD_COMISSAO);
        f[3]->SetAsInteger(r.VENDEDOR);
        f[4]->SetAsInteger(r.COD_REGRA);
        f[5]->SetAsInteger(r.ORDEM);
        f[6]->SetAsLargeInt(r.TITULO);
        f[7]->SetAsFloat(r.VAL_VENDA);
        f[8]->SetAsFloat(r.VAL_LUCRO);
        f[9]->SetAsFloat(r.PER_LUCRO);
        f[10]->SetAsFloat(r.VAL_COMISSAO);
        f[11]->SetAsFloat(r.PER_COMISSAO);
        f[12]->SetAsFloat(r.VAL_PAGAMENTO);
        f[13]->SetAsDateTime(r.DTA_VENDA);
        f[14]->SetAsDateTime(r.DTA_PAGAMENTO);
        f[15]->SetAsString(r.TIPO_VENDA);
        f[16]->SetAsString(r.DES_TIPO_VENDA);
        f[17]->SetAsString(r.CLIENTE);
        f[18]->SetAsString(r.NOTA);
        f[19]->SetAsBoolean(r.ATIVO);
        ds.Post();
    }
    ds.EnableControls();
}

}  // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process and is reused by the next run.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int big = std::max(1000, int(1000000 * scale));
    const int mid = std::max(1000, int(100000 * scale));
    const Source src;
    std::vector<Row> values;
    values.reserve(size_t(big));
    for (int i = 0; i < big; ++i) values.push_back(src.Make(i));

    // 1. Append + post against push_back (each side builds its container from nothing).
    // Each side runs once to warm the allocator and is timed on the second run, so the
    // machine's page-fault cost on fresh memory does not decide the ratio.
    auto timeVector = [&] {
        auto t0 = Clock::now();
        std::vector<Row> rows;
        for (const Row& r : values) rows.push_back(r);
        auto t1 = Clock::now();
        return rows.size() == values.size() ? Seconds(t0, t1) : -1.0;
    };
    auto timeDataset = [&] {
        TClientDataSet tmp;
        Define(tmp);
        auto t0 = Clock::now();
        Load(tmp, values);
        auto t1 = Clock::now();
        return Seconds(t0, t1);
    };
    const double plainCold = timeVector();
    const double dsCold = timeDataset();
    // The machine is shared: each side keeps its best of five warm runs, taken in turns.
    double plainAppend = 1e9, dsAppend = 1e9;
    for (int run = 0; run < 5; ++run) {
        plainAppend = std::min(plainAppend, timeVector());
        dsAppend = std::min(dsAppend, timeDataset());
    }
    std::printf("append+post %d rows x 20 fields: dataset %.3f s, std::vector %.3f s, ratio %.2f (goal <= 3); "
                "first runs on fresh memory: %.3f s vs %.3f s, ratio %.2f\n",
                big, dsAppend, plainAppend, dsAppend / plainAppend, dsCold, plainCold, dsCold / plainCold);
    TClientDataSet ds;
    Define(ds);
    Load(ds, values);

    // 4. Memory per row: the dataset's storage against the raw values (4 bytes per integer,
    // 8 per large integer, double and date, 1 per boolean, 2 per character of text).
    {
        double raw = 0;
        for (const Row& r : values)
            raw += 6 * 4 + 8 + 8 * 8 + 1 + 2.0 * (r.TIPO_VENDA.size() + r.DES_TIPO_VENDA.size() + r.CLIENTE.size() + r.NOTA.size());
        ds.MergeChangeLog();
        const double used = double(ds.MemoryBytes());
        std::printf("memory per row: dataset %.1f bytes, raw values %.1f bytes, ratio %.2f (goal < 2)\n",
                    used / big, raw / big, used / raw);
    }

    // 3. Filter against a hand-written loop over the same rows.
    {
        double loop = 1e9, filter = 1e9, compile = 1e9;
        int plainCount = 0, dsCount = 0;
        for (int run = 0; run < 3; ++run) {
            auto t0 = Clock::now();
            plainCount = 0;
            for (const Row& r : values)
                if (r.EMPRESA == 1 && r.REVENDA == 2 && r.COD_COMISSAO == 3) ++plainCount;
            auto t1 = Clock::now();
            ds.SetFilter("EMPRESA = 1 and REVENDA = 2 and COD_COMISSAO = 3");
            auto t2 = Clock::now();
            ds.SetFiltered(true);
            dsCount = ds.RecordCount();
            auto t3 = Clock::now();
            ds.SetFiltered(false);
            ds.SetFilter(QString());
            loop = std::min(loop, Seconds(t0, t1));
            compile = std::min(compile, Seconds(t1, t2));
            filter = std::min(filter, Seconds(t1, t3));
        }
        if (dsCount != plainCount) {
            std::printf("filter mismatch: %d vs %d\n", dsCount, plainCount);
            return 1;
        }
        std::printf("filter %d rows (%d match): dataset %.4f s (compiling %.6f s), loop %.4f s, ratio %.2f (goal <= 5)\n",
                    big, dsCount, filter, compile, loop, filter / loop);
    }

    // 2. Indexed Locate and FindKey against an unindexed Locate on 10^5 rows.
    {
        TClientDataSet small;
        Define(small);
        std::vector<Row> part(values.begin(), values.begin() + mid);
        Load(small, part);
        const int probes = 200;
        auto key = [&](int i) { return (i * 7919) % mid; };  // ORDEM values spread over the table
        auto t0 = Clock::now();
        int found = 0;
        for (int i = 0; i < probes; ++i) found += small.Locate("ORDEM", key(i));
        auto t1 = Clock::now();
        small.SetIndexFieldNames("ORDEM");
        auto t2 = Clock::now();
        const int indexedProbes = probes * 100;
        for (int i = 0; i < indexedProbes; ++i) found += small.Locate("ORDEM", key(i % probes));
        auto t3 = Clock::now();
        for (int i = 0; i < indexedProbes; ++i) found += small.FindKey({key(i % probes)});
        auto t4 = Clock::now();
        if (found != probes + 2 * indexedProbes) {
            std::printf("locate mismatch: %d\n", found);
            return 1;
        }
        const double scan = Seconds(t0, t1) / probes;
        const double loc = Seconds(t2, t3) / indexedProbes;
        const double fk = Seconds(t3, t4) / indexedProbes;
        std::printf("locate in %d rows: unindexed %.2f us, indexed Locate %.3f us (speed-up %.0fx), FindKey %.3f us "
                    "(speed-up %.0fx) (goal >= 100x); index built in %.3f s\n",
                    mid, scan * 1e6, loc * 1e6, scan / loc, fk * 1e6, scan / fk, Seconds(t1, t2));
    }
    // 5. Append + post under an active index (keys in scrambled order) against the same
    // appends without an index; the time counts until the rows are read in key order.
    {
        auto timeIndexed = [&](const std::vector<Row>& part) {
            TClientDataSet indexed;
            Define(indexed);
            indexed.SetIndexFieldNames("VENDEDOR;ORDEM");
            auto t0 = Clock::now();
            Load(indexed, part);
            indexed.First();
            auto t1 = Clock::now();
            const int first = indexed.FieldByName("VENDEDOR").AsInteger() * 10000000 + indexed.FieldByName("ORDEM").AsInteger();
            indexed.Last();
            const int last = indexed.FieldByName("VENDEDOR").AsInteger() * 10000000 + indexed.FieldByName("ORDEM").AsInteger();
            return first <= last && indexed.RecordCount() == int(part.size()) ? Seconds(t0, t1) : -1.0;
        };
        std::vector<Row> part(values);
        for (size_t i = 0; i < part.size(); ++i) part[i].ORDEM = int((i * 7919) % part.size());
        const std::vector<Row> midPart(part.begin(), part.begin() + mid);
        double indexedMid = 1e9, indexedBig = 1e9;
        for (int run = 0; run < 3; ++run) {
            indexedMid = std::min(indexedMid, timeIndexed(midPart));
            indexedBig = std::min(indexedBig, timeIndexed(part));
        }
        if (indexedMid < 0 || indexedBig < 0) {
            std::printf("indexed append mismatch\n");
            return 1;
        }
        std::printf("append+post under an active index on VENDEDOR;ORDEM: %d rows %.3f s (%.2f us per row), "
                    "%d rows %.3f s (%.2f us per row); against unindexed append of %d rows: ratio %.2f (goal <= 2)\n",
                    mid, indexedMid, indexedMid / mid * 1e6, big, indexedBig, indexedBig / big * 1e6, big,
                    indexedBig / dsAppend);
    }
    return 0;
}
