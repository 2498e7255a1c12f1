// The commission run over every scheme of the demo against the floor, and
// prints the ratio (goal: at most 1.5x).
//
// The demo database is generated with 10^5 source documents (scaled by the
// argument: bench_commissions 0.1) and the period covers the whole demo year,
// so every document is in it. The engine runs against the pictures' in-process
// stand-in (screens/ServidorDemo) on loopback, as the client does. Every rule
// kind runs its real calculator; a kind without one gets the bench's own, which
// reads the rule's source documents (invoices of the scheme's dealership in
// the period, with the salesperson filter and the vacation filter) and writes
// a detail row and a per-rule contribution per document through the frame,
// then ends the rule rows with a 1% commission.
//
// The floor: the statements the run sent (the engine records them), each read
// through the same RetornaDataset road and walked once, every field read.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "screens/ServidorDemo.h"

namespace {

using Clock = std::chrono::steady_clock;

double segundos(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The bench's calculator: one source query per rule, one detail row and one
// contribution per credited document, 1% of the sales as the commission.
void calculadorDeBancada(commissions::CalculationEngine& m, int)
{
    const QString sql =
        QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL NOTA, FMC.DTA_ENTRADA_SAIDA, "
                       "FMC.TOT_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.DEPARTAMENTO, USU.USUARIO, USU.NOME   "
                       "from FAT_MOVIMENTO_CAPA FMC,        FAT_NOTAS_VENDEDOR FNV,        FAT_VENDEDOR VEN,        "
                       "GER_USUARIO USU  where FNV.EMPRESA = FMC.EMPRESA    and FNV.REVENDA = FMC.REVENDA    "
                       "and FNV.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL    "
                       "and FNV.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL    "
                       "and FNV.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO    and FNV.CONTADOR = FMC.CONTADOR    "
                       "and VEN.EMPRESA = FNV.EMPRESA    and VEN.REVENDA = FNV.REVENDA    "
                       "and VEN.VENDEDOR = FNV.VENDEDOR    and USU.USUARIO = VEN.USUARIO    and FMC.EMPRESA = ") +
        QString::number(m.ctx.iPvEmpresaFormula) + QStringLiteral("    and FMC.REVENDA = ") +
        QString::number(m.ctx.iPvRevendaFormula) + QStringLiteral("    and FMC.DTA_ENTRADA_SAIDA between ") +
        m.DataSql(m.ctx.tPvDataIni) + QStringLiteral(" and ") + m.DataSql(m.ctx.tPvDataFim) + m.FiltroFerias() +
        m.FiltroVendedores(QStringLiteral("I"), QString());
    TClientDataSet& busca = m.AbreBusca(sql);
    m.iniciaProgresso(QStringLiteral("Processando documentos ..."), busca.RecordCount());
    TField& empresa = busca.FieldByName(QStringLiteral("EMPRESA"));
    TField& revenda = busca.FieldByName(QStringLiteral("REVENDA"));
    TField& nota = busca.FieldByName(QStringLiteral("NOTA"));
    TField& data = busca.FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"));
    TField& total = busca.FieldByName(QStringLiteral("TOT_NOTA_FISCAL"));
    TField& tt = busca.FieldByName(QStringLiteral("TIPO_TRANSACAO"));
    TField& usuario = busca.FieldByName(QStringLiteral("USUARIO"));
    TField& nome = busca.FieldByName(QStringLiteral("NOME"));
    const QString letra = m.ctx.sPvTipo_Regra;
    for (busca.First(); !busca.Eof(); busca.Next()) {
        const double venda = total.AsFloat();
        for (int vendedor : m.creditados(QStringLiteral("I"), usuario.AsInteger())) {
            TClientDataSet& d = m.IniciaAnalitico(letra, vendedor, usuario.AsInteger(), nome.AsString(),
                                                  QStringLiteral("NN"), QStringLiteral("VENDA NORMAL"));
            d.FieldByName(QStringLiteral("DTA_VENDA")).SetAsDateTime(data.AsDateTime());
            d.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("CLIENTE"));
            d.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(venda);
            if (TField* f = d.FindField(QStringLiteral("NOTA")))
                f->SetAsString(nota.AsString());
            if (TField* f = d.FindField(QStringLiteral("EMPRESA_FATOPERACAO")))
                f->SetAsInteger(empresa.AsInteger());
            if (TField* f = d.FindField(QStringLiteral("REVENDA_FATOPERACAO")))
                f->SetAsInteger(revenda.AsInteger());
            if (TField* f = d.FindField(QStringLiteral("TIPO_TRANSACAO")))
                f->SetAsString(tt.AsString());
            d.Post();
            m.GravaRegraComissao(QStringLiteral("NN"), vendedor, venda, venda * 0.1, 0, 0, 1, 0, 0, 0, 0);
        }
        m.passoProgresso();
    }
    m.FechaRegra([](TClientDataSet& r) {
        const double vendas = r.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat();
        r.FieldByName(QStringLiteral("PER_COMISSAO")).SetAsFloat(1);
        r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).SetAsFloat(commissions::percentCents(vendas, 1));
    });
}

// Every statement read and walked once, every field of every row read.
double piso(TdmConexao& conexao, const QStringList& comandos, qint64& linhas)
{
    const auto a = Clock::now();
    linhas = 0;
    double soma = 0;
    for (const QString& sql : comandos) {
        TClientDataSet* cds = nullptr;
        if (!conexao.RetornaDataset(cds, sql)) {
            std::fprintf(stderr, "floor query refused: %s\n", qPrintable(conexao.GetMensagemErro()));
            std::exit(1);
        }
        std::unique_ptr<TClientDataSet> dono(cds);
        for (cds->First(); !cds->Eof(); cds->Next()) {
            ++linhas;
            for (int i = 0; i < cds->FieldCount(); ++i)
                soma += cds->Fields(i).AsString().size();
        }
    }
    if (soma < 0)
        std::printf("%f\n", soma);
    return segundos(a, Clock::now());
}

}  // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QCoreApplication app(argc, argv);
    // scripts/bench hands its own options to every program: only a number is a scale.
    bool numero = false;
    const double dado = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble(&numero) : 0.0;
    const double escala = numero && dado > 0 ? dado : 1.0;
    const int documentos = std::max(1000, int(100000 * escala));

    const auto g0 = Clock::now();
    screens::ServidorDemo demo(documentos);
    std::printf("demo database and stand-in: %d documents in %.1f s\n", documentos, segundos(g0, Clock::now()));
    TAplicacao& apl = demo.apl;
    TdmConexao& conexao = *demo.conexao;
    TdmVazozidizIzovezodazor dm(&conexao, &apl);

    commissions::CalculationEngine motor(&conexao, &apl, &dm);
    for (const commissions::RuleKind& k : commissions::ruleKinds())
        if (!motor.calculators().find(k.letter)) {
            std::printf("kind %s: the bench's calculator\n", qPrintable(k.letter));
            motor.calculators().add(k.letter, calculadorDeBancada);
        }
    motor.inputs.periodo = QStringLiteral("202501");
    motor.inputs.dataIni = EncodeDate(2025, 1, 1);
    motor.inputs.dataFim = EncodeDate(2025, 12, 31);
    motor.CarregaFormulas(QStringLiteral("C"));
    motor.MarcaTodas(true);

    double melhorCalculo = 1e30, melhorPiso = 1e30;
    qint64 linhas = 0;
    for (int i = 0; i < 3; ++i) {
        motor.clearRecordedStatements();
        motor.setRecording(true);
        const auto a = Clock::now();
        const commissions::RunResult r = motor.Executar();
        const double t = segundos(a, Clock::now());
        motor.setRecording(false);
        if (!r.ok()) {
            std::fprintf(stderr, "run: %s\n", qPrintable(r.message));
            return 1;
        }
        melhorCalculo = std::min(melhorCalculo, t);
        melhorPiso = std::min(melhorPiso, piso(conexao, motor.recordedStatements(), linhas));
    }

    int detalhes = 0;
    for (const commissions::RuleKind& k : commissions::ruleKinds())
        if (TClientDataSet* d = motor.detailDataset(k.letter); d->Active())
            detalhes += d->RecordCount();
    std::printf("schemes: %d, statements: %lld, source rows read: %lld, detail rows: %d\n",
                motor.cdsFormula.RecordCount(), static_cast<long long>(motor.recordedStatements().size()),
                static_cast<long long>(linhas), detalhes);
    std::printf("run: %.1f ms\n", melhorCalculo * 1000);
    std::printf("floor (same statements read and walked): %.1f ms\n", melhorPiso * 1000);
    std::printf("ratio run / floor: %.2fx (goal: at most 1.5x)\n", melhorCalculo / melhorPiso);
    return 0;
}
