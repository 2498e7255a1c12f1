// The commission run over every scheme of the demo against two floors, with
// the statement shapes that take the run's time.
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
// Statement shapes: each statement's text with its literals taken out (quoted
// texts and numbers become "?", a list of them one "?"), counted and timed
// from sending to its rows being in a dataset; the ten that take most of the
// run are printed with their share of the run's time.
//
// Two floors, each read through the same RetornaDataset road and walked once,
// every field of every row read:
// - replay: the statements the run sent (the engine records them). It cannot
//   see a statement sent per document or one that walks the period per row:
//   those are in the floor too.
// - one pass: every source table's rows of the period read once, one
//   statement per table and dealership. The run is held against this one
//   (goal: at most 2x), and against itself at a tenth of the documents (goal:
//   at most 12x the time for ten times the documents: no quadratic step).
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "bench/commissions/FontesPeriodo.h"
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

// A statement's shape: quoted texts and numbers become "?", a list of them a
// single "?", blanks one space.
QString forma(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'') {
            for (++i; i < n; ++i)
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            out += u'?';
        } else if (c.isDigit() && (out.isEmpty() || !(out.back().isLetterOrNumber() || out.back() == u'_'))) {
            while (i < n && (sql[i].isDigit() || sql[i] == u'.'))
                ++i;
            out += u'?';
        } else if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            if (!out.isEmpty() && out.back() != u' ')
                out += u' ';
        } else {
            out += c;
            ++i;
        }
    }
    static const QRegularExpression lista(QStringLiteral("-?\\?( ?, ?-?\\?)+"));
    out.replace(lista, QStringLiteral("?"));
    return out.trimmed();
}

// A shape in one line: its first words, then the tables it names.
QString rotulo(const QString& forma)
{
    static const QRegularExpression tabela(QStringLiteral("\\b(?:FAT|VEI|OFI|PEC|CAC|GER|MCC|FIN)_[A-Z0-9_]+\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tabelas;
    for (auto it = tabela.globalMatch(forma); it.hasNext();) {
        const QString t = it.next().captured(0).toUpper();
        if (!tabelas.contains(t))
            tabelas.append(t);
    }
    return forma.left(44) + QStringLiteral(" ... [") + tabelas.join(u' ') + u']';
}

struct Forma {
    QString texto;
    int vezes = 0;
    double segundos = 0;
};

// The shapes of the recorded statements, most time first.
std::vector<Forma> formas(const QStringList& comandos, const QList<double>& tempos)
{
    QHash<QString, Forma> porTexto;
    for (qsizetype i = 0; i < comandos.size(); ++i) {
        Forma& f = porTexto[forma(comandos[i])];
        ++f.vezes;
        f.segundos += tempos.value(i);
    }
    std::vector<Forma> lista;
    for (auto it = porTexto.begin(); it != porTexto.end(); ++it) {
        it->texto = it.key();
        lista.push_back(*it);
    }
    std::sort(lista.begin(), lista.end(), [](const Forma& a, const Forma& b) { return a.segundos > b.segundos; });
    return lista;
}

// Every source table's rows of the period read once, per dealership.
double pisoUmaPassada(TdmConexao& conexao, const commissions::CalculationEngine& m, TDateTime ini, TDateTime fim,
                      qint64& linhas)
{
    return piso(conexao, bancada::comandosDoPeriodo(conexao, m.DataSql(ini), m.DataSql(fim)), linhas);
}

struct Medida {
    double calculo = 1e30, replay = 1e30, umaPassada = 1e30;
    qint64 linhasReplay = 0, linhasUmaPassada = 0;
    qsizetype comandos = 0;
    int esquemas = 0, detalhes = 0;
    std::vector<Forma> formas;
};

// The demo of `documentos` documents, its run over every scheme of the year
// `vezes` times (the best time counts) and, with `floors`, both floors.
Medida mede(int documentos, int vezes, bool floors)
{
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

    Medida m;
    for (int i = 0; i < vezes; ++i) {
        motor.clearRecordedStatements();
        motor.setRecording(true);
        const auto a = Clock::now();
        const commissions::RunResult r = motor.Executar();
        const double t = segundos(a, Clock::now());
        motor.setRecording(false);
        if (!r.ok()) {
            std::fprintf(stderr, "run: %s\n", qPrintable(r.message));
            std::exit(1);
        }
        if (t < m.calculo) {
            m.calculo = t;
            m.formas = formas(motor.recordedStatements(), motor.recordedSeconds());
        }
        if (floors) {
            m.replay = std::min(m.replay, piso(conexao, motor.recordedStatements(), m.linhasReplay));
            m.umaPassada = std::min(m.umaPassada, pisoUmaPassada(conexao, motor, motor.inputs.dataIni,
                                                                 motor.inputs.dataFim, m.linhasUmaPassada));
        }
    }
    m.comandos = motor.recordedStatements().size();
    m.esquemas = motor.cdsFormula.RecordCount();
    for (const commissions::RuleKind& k : commissions::ruleKinds())
        if (TClientDataSet* d = motor.detailDataset(k.letter); d->Active())
            m.detalhes += d->RecordCount();
    return m;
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
    const int documentos = std::max(10000, int(100000 * escala));

    // A tenth of the documents first, so its database is gone before the big one.
    const Medida pequena = mede(documentos / 10, 3, false);
    const Medida m = mede(documentos, 3, true);

    std::printf("schemes: %d, statements: %lld, source rows read: %lld, detail rows: %d\n", m.esquemas,
                static_cast<long long>(m.comandos), static_cast<long long>(m.linhasReplay), m.detalhes);
    std::printf("statement shapes: %lld; the ten that took most of the run:\n",
                static_cast<long long>(m.formas.size()));
    std::printf("  %8s %10s %6s  %s\n", "sent", "ms", "share", "shape (start)");
    for (size_t i = 0; i < std::min<size_t>(10, m.formas.size()); ++i) {
        const Forma& f = m.formas[i];
        std::printf("  %8d %10.1f %5.1f%%  %s\n", f.vezes, f.segundos * 1000, 100 * f.segundos / m.calculo,
                    qPrintable(rotulo(f.texto)));
    }
    std::printf("run: %.1f ms (%d documents: %.1f ms)\n", m.calculo * 1000, documentos / 10, pequena.calculo * 1000);
    std::printf("floor, replay (the run's statements read and walked): %.1f ms\n", m.replay * 1000);
    std::printf("floor, one pass (%lld source rows of the period read once): %.1f ms\n",
                static_cast<long long>(m.linhasUmaPassada), m.umaPassada * 1000);
    std::printf("ratio run / replay floor: %.2fx\n", m.calculo / m.replay);
    std::printf("ratio run / one-pass floor: %.2fx (goal: at most 2x)\n", m.calculo / m.umaPassada);
    std::printf("ratio run at %d / run at %d documents: %.2fx (goal: at most 12x)\n", documentos, documentos / 10,
                m.calculo / pequena.calculo);
    return 0;
}
