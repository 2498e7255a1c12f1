// The engine's construction, its result datasets and the small rules every
// calculator shares: kinds, rounding, tiers, the scheme's salesperson list and
// the one road of every query.
#include "client/commissions/CalculationEngine.h"
#include "client/commissions/ExportacaoFolha.h"
#include "client/commissions/CalculoVeiculos.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"

namespace commissions {

// Clears these four options and touches nothing else, so the other inputs keep what they held.
void CalculationInputs::limpaOpcoes()
{
    chkMostrarZerados = false;
    chkSoAtivas = false;
    chkMostrarRegrasZeradas = false;
    chkConsiderarOSsemFormaPagamento = false;
}

// --- Calculators -------------------------------------------------------------

void CalculatorRegistry::add(const QString& kind, Calculator calculator)
{
    // Inserting under a kind that is already registered replaces its calculator, so the last
    // registration wins.
    calculators_.insert(kind, std::move(calculator));
}

void CalculatorRegistry::remove(const QString& kind)
{
    calculators_.remove(kind);
}

// The pointer leads into the registry's own container: use it at once and don't keep it across an
// add or a remove. A kind with no calculator gives null, which the caller must test.
const Calculator* CalculatorRegistry::find(const QString& kind) const
{
    const auto it = calculators_.constFind(kind);
    return it == calculators_.cend() ? nullptr : &it.value();
}

// The registry is built on the first call, by the lambda, and the same object is handed out from
// then on. It is returned by mutable reference, so an add or a remove made through it changes what
// later callers of standard() get.
CalculatorRegistry& CalculatorRegistry::standard()
{
    static CalculatorRegistry registry = [] {
        CalculatorRegistry r;
        registraCalculoVeiculos(r);
        registraCalculoPecas(r);
        registraCalculoOficina(r);
        registraCalculoBoqueta(r);
        registraCalculoAgendamento(r);
        return r;
    }();
    return registry;
}

const QList<RuleKind>& ruleKinds()
{
    // The letters and the dataset names must agree with detailDataset, which maps the same letters
    // to the members of those names. Kind A leaves its fourth entry empty, so code that uses that
    // name has to allow for an empty one.
    static const QList<RuleKind> kinds = {
        {QStringLiteral("V"), QStringLiteral("VEÍCULOS"), QStringLiteral("cdsAnaliticoVeiculo"),
         QStringLiteral("MCC_VEICULOS_PERIODO"), QStringLiteral("vwAnaliticoVeiculo")},
        {QStringLiteral("P"), QStringLiteral("PEÇAS"), QStringLiteral("cdsAnaliticoPecas"),
         QStringLiteral("MCC_PECAS_PERIODO"), QStringLiteral("vwAnaliticoPecas")},
        {QStringLiteral("O"), QStringLiteral("OFICINA"), QStringLiteral("cdsAnaliticoOficina"),
         QStringLiteral("MCC_OFICINA_PERIODO"), QStringLiteral("vwAnaliticoOficina")},
        {QStringLiteral("B"), QStringLiteral("BOQUETA"), QStringLiteral("cdsAnaliticoBoqueta"),
         QStringLiteral("MCC_BOQUETA_PERIODO"), QStringLiteral("vwAnaliticoBoqueta")},
        {QStringLiteral("A"), QStringLiteral("AGENDAMENTO"), QStringLiteral("cdsAnaliticoAgendamento"), QString(),
         QStringLiteral("vwAnaliticoAgendamento")},
    };
    return kinds;
}

// The match is exact, case included, and an unknown letter gives null. The pointer leads into the
// static list, so it stays valid while the program runs.
const RuleKind* ruleKind(const QString& letter)
{
    for (const RuleKind& k : ruleKinds())
        if (k.letter == letter)
            return &k;
    return nullptr;
}

// --- Arithmetic ---------------------------------------------------------------

double roundCents(double value)
{
    // NaN and the infinities have no nearest cent. Raising here stops them before they spread
    // through a running total.
    if (!std::isfinite(value))
        throw EMathError(QStringLiteral("Valor inválido para arredondamento: %1").arg(value));
    // The whole number of cents nearest value x 100, halves to even. The
    // double product may be off the exact one, but never across a half
    // (halves are doubles at this size, and rounding keeps order): unless
    // it lands on a half, its nearest whole number is the exact product's.
    // Totals add cents row by row, so this is the common road.
    const double produto = value * 100.0;
    // Below 2^51 neighbouring doubles are at most a quarter apart, so a half can be told from its
    // neighbours. Larger products go to the wider arithmetic below.
    if (std::fabs(produto) < 0x1p51) {
        // nearbyint follows the current floating-point rounding mode; halves to even holds because
        // the default mode is in force.
        const double inteiro = std::nearbyint(produto);
        // A product that shows exactly a half may be a true half or a near miss, so it isn't
        // decided here. The double nearest 2.675 lies just below it, yet times 100 gives 267.5;
        // the exact product below is under the half and yields 2.67. A true half such as 0.125
        // gives 12.5, and then 0.12.
        if (std::fabs(produto - inteiro) != 0.5) {
            const double r = inteiro / 100.0;
            return r == 0 ? 0.0 : r;  // no negative zero
        }
    }
    // On a half, or beyond: the exact product (64 bits hold 53 x 7).
    const long double inteiro = std::nearbyintl(static_cast<long double>(value) * 100.0L);  // halves to even
    const double r = static_cast<double>(inteiro) / 100.0;
    return r == 0 ? 0.0 : r;
}

namespace {

// Tells whether a double is the very one that stands for a whole number of cents. The finite test
// must come first, because roundCents raises on anything else.
bool ehCentavo(double v)
{
    return std::isfinite(v) && v == roundCents(v);
}

}  // namespace

// Adds amounts without letting binary error pile up: 0.1 + 0.2 comes out as 0.3 and not
// 0.30000000000000004. If either operand is finer than a cent, as in 0.125 + 0.1, the plain sum is
// returned unrounded, so no precision the caller still needs is lost.
double addCents(double a, double b)
{
    // Below 2^53 cents the double sum of two cents lies far closer to the
    // exact cent than half a cent, so rounding it gives that cent.
    if (ehCentavo(a) && ehCentavo(b))
        return roundCents(a + b);
    return a + b;
}

namespace {

using Inteiro = __int128;

// 10^n for n = 0..38, the powers a 127-bit whole number holds.
Inteiro potencia10(int n)
{
    static const std::array<Inteiro, 39> tabela = [] {
        std::array<Inteiro, 39> t{};
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    // The index isn't checked here. arredondaPar, which calls this, keeps n within 0 to 38 by
    // testing the exponent before each call.
    return tabela[size_t(n)];
}

// A decimal as digits x 10^expoente.
struct Decimal {
    // The digits carry the sign, so 12.5 is held as 125 with exponent -1, and -12.5 as -125 with
    // the same exponent.
    Inteiro digitos = 0;
    int expoente = 0;
};

// The decimal a double stands for: correctly rounded to 8 places, or to 15
// significant digits when that is fewer. Every decimal within those bounds
// comes back exactly (a double holds 15 significant digits), and so does a sum
// of them whose binary error stays below half the last place.
Decimal decimalDe(double v)
{
    char texto[64];
    // From 1e7 upwards, eight decimal places would need more than 15 digits, and the extra ones
    // would be binary noise. Scientific form with 14 places after the point keeps exactly 15.
    const bool grande = std::fabs(v) >= 1e7;
    // The longest text either form can give is far shorter than the buffer, so the error code
    // isn't looked at. For 12.5 the fixed form writes 12.50000000, which the loop reads as
    // 1250000000 with exponent -8.
    const auto r = grande ? std::to_chars(texto, texto + sizeof texto, v, std::chars_format::scientific, 14)
                          : std::to_chars(texto, texto + sizeof texto, v, std::chars_format::fixed, 8);
    Decimal d;
    bool negativo = false, fracao = false;
    for (const char* c = texto; c != r.ptr; ++c) {
        if (*c == '-') {
            negativo = true;
        } else if (*c == '.') {
            fracao = true;
        } else if (*c == 'e') {
            // Only the characters to_chars wrote: the buffer is not terminated
            // and may still hold an earlier call's longer text.
            const char* e = c + 1;
            // to_chars writes a sign on the exponent, as in e+07, but from_chars accepts only a
            // minus, so the plus has to be stepped over.
            if (e != r.ptr && *e == '+')
                ++e;
            int expoente = 0;
            std::from_chars(e, r.ptr, expoente);
            // The exponent is added, not assigned, because it already counts the fraction digits.
            // For 12345678.9 the text is 1.23456789000000e+07: fourteen places give -14, plus 7
            // makes -7, and dropping six zeros leaves 123456789 with exponent -1.
            d.expoente += expoente;
            break;
        } else {
            d.digitos = d.digitos * 10 + (*c - '0');
            if (fracao)
                --d.expoente;
        }
    }
    // Trailing zeros move into the exponent, so 1250000000 with -8 becomes 125 with -1. The test
    // for zero is what ends the loop for a value of 0, whose remainder would be 0 for ever.
    while (d.digitos != 0 && d.digitos % 10 == 0) {
        d.digitos /= 10;
        ++d.expoente;
    }
    // The sign goes on last because the loop builds the digits as a magnitude. A negative zero
    // becomes a plain 0 here.
    if (negativo)
        d.digitos = -d.digitos;
    return d;
}

// digitos x 10^expoente rounded to a whole number, halves to even.
Inteiro arredondaPar(Inteiro digitos, int expoente, double valor)
{
    if (expoente >= 0) {
        // Results stay below 10^38, which a 127-bit whole number holds.
        const Inteiro modulo = digitos < 0 ? -digitos : digitos;
        // The first test also guards the second: with an exponent above 38 the table would be read
        // at a negative index. With exponent 2, the digits must stay below 10^36. The valor
        // argument serves only the messages and takes no part in the result.
        if (expoente > 38 || modulo >= potencia10(38 - expoente))
            throw EMathError(QStringLiteral("Valor inválido para arredondamento: %1").arg(valor));
        return digitos * potencia10(expoente);
    }
    if (expoente < -38)
        return 0;  // the digits (at most 30 of them) are below half a unit
    const Inteiro divisor = potencia10(-expoente);
    Inteiro q = digitos / divisor;
    const Inteiro resto = digitos % divisor;  // the sign of the digits
    // Doubling the remainder compares it with half the divisor without any fraction. 25 with
    // exponent -1 gives q 2 and a tie, and stays 2 because 2 is even; 35 gives 3 and a tie, and
    // goes to 4.
    const Inteiro dobro = (resto < 0 ? -resto : resto) * 2;
    // The parity test is against 0 and not 1 because an odd negative quotient leaves -1: -35 with
    // exponent -1 gives q -3, which moves away from zero to -4.
    if (dobro > divisor || (dobro == divisor && q % 2 != 0))
        q += digitos < 0 ? -1 : 1;
    return q;
}

}  // namespace

// Works out a percentage in decimal whole numbers, so a tie is a tie in the figures people typed
// and not in their binary forms. For 10.50 at 5 percent the digits are 105 and 5, the product 525
// with exponent -1 is 52.5 cents, and halves to even gives 0.52.
double percentCents(double value, double percent)
{
    // This has to come before decimalDe, which would read the letters of inf or nan as digits.
    if (!std::isfinite(value) || !std::isfinite(percent))
        throw EMathError(QStringLiteral("Valor inválido para arredondamento: %1").arg(value * percent / 100));
    const Decimal v = decimalDe(value), p = decimalDe(percent);
    // value x percent / 100 in cents is the digits' product x 10^(sum of the
    // exponents): the / 100 and the x 100 cancel.
    const Inteiro centavos = arredondaPar(v.digitos * p.digitos, v.expoente + p.expoente, value * percent / 100);
    const double r = static_cast<double>(centavos) / 100;
    return r == 0 ? 0.0 : r;  // no negative zero
}

// Splits an amount in proportion to the weights so that the parts add up to it exactly. 100 cents
// over three equal weights gives 33, 33 and 34. The result has one part for each weight, in the
// same order, and an empty list gives an empty result.
QList<qint64> shareCents(qint64 cents, const QList<qint64>& weights)
{
    QList<qint64> pesos, partes(weights.size(), 0);
    qsizetype maior = -1;
    Inteiro total = 0;
    for (const qint64 w : weights) {
        // A negative weight counts as zero, so no part can be pushed beyond the whole by another's
        // negative share.
        pesos << std::max<qint64>(0, w);
        total += pesos.last();
        // The >= makes the last of several equally heavy weights the one that takes the leftover.
        if (maior < 0 || pesos.last() >= pesos[maior])
            maior = pesos.size() - 1;
    }
    if (maior < 0)
        return partes;
    // With no weight at all the amount is shared equally, which also avoids dividing by a zero
    // total. The index of the largest needs no change: among equal zeros it is already the last.
    if (total == 0) {
        pesos.fill(1);
        total = pesos.size();
    }
    // Each part's exact share of the cents (n >= 0) is inteiros[i] whole
    // cents and restos[i] / total of a cent.
    const qint64 modulo = cents < 0 ? -cents : cents;
    QList<qint64> inteiros(pesos.size());
    QList<Inteiro> restos(pesos.size());
    for (qsizetype i = 0; i < pesos.size(); ++i) {
        // Two 63-bit factors can need 126 bits, so the product is formed in the wide type before
        // it is divided.
        const Inteiro parte = static_cast<Inteiro>(modulo) * pesos[i];
        inteiros[i] = static_cast<qint64>(parte / total);
        restos[i] = parte % total;
    }
    // Every part but the largest to the nearest cent, halves to even; the
    // largest takes what they leave.
    qint64 resto = modulo;
    for (qsizetype i = 0; i < pesos.size(); ++i)
        if (i != maior) {
            // Doubling the remainder avoids fractions here too: an exact share of 2.5 cents stays
            // at 2 and one of 3.5 goes to 4.
            const bool sobe = 2 * restos[i] > total || (2 * restos[i] == total && inteiros[i] % 2 != 0);
            partes[i] = inteiros[i] + (sobe ? 1 : 0);
            resto -= partes[i];
        }
    partes[maior] = resto;
    // When that leaves the largest off its exact share rounded down or up
    // (many parts rounded the same way: five equal parts of 3 cents give
    // four 1s and the largest -1), largest remainders: each part its whole
    // cents, and the cents left one each to the parts of the largest
    // remainders, the earlier part first among equal remainders.
    if (resto != inteiros[maior] && !(resto == inteiros[maior] + 1 && restos[maior] != 0)) {
        QList<qsizetype> ordem(pesos.size());
        std::iota(ordem.begin(), ordem.end(), qsizetype(0));
        // The sort must be stable: it is what puts the earlier part first when remainders are
        // equal.
        std::stable_sort(ordem.begin(), ordem.end(), [&](qsizetype a, qsizetype b) { return restos[a] > restos[b]; });
        qint64 sobra = modulo;
        for (qsizetype i = 0; i < pesos.size(); ++i) {
            partes[i] = inteiros[i];
            sobra -= inteiros[i];
        }
        // The remainders add up to sobra times the total and each is below the total, so fewer
        // cents are left than there are parts with a remainder, and the index stays in range. For
        // 3 cents over five equal weights, all whole parts are 0, three cents are left, and the
        // result is 1, 1, 1, 0, 0.
        for (qsizetype k = 0; k < sobra; ++k)
            ++partes[ordem[k]];
    }
    if (cents < 0)
        for (qint64& p : partes)
            p = -p;
    return partes;
}

// Division that raises with the caller's own message in place of yielding an infinity or a NaN.
// The zero test also catches negative zero.
double CalculationEngine::divide(double a, double b, const QString& motivo)
{
    if (b == 0)
        throw EMathError(motivo);
    const double r = a / b;
    // Catches what the zero test can't: a quotient too large for a double, or an operand that was
    // already infinite or NaN.
    if (!std::isfinite(r))
        throw EMathError(motivo);
    return r;
}

// Finds the first tier, from 1 to 6, whose limits enclose the value, and returns that tier's
// result columns in the order they were asked for. With no matching tier it returns as many zeros,
// so callers can index the result without checking its size. Both limits are inclusive, so with
// tiers 0 to 10 and 10 to 20 a value of 10 takes the first.
std::vector<double> buscaFaixa(const TClientDataSet& row, double value, const QStringList& results, const QString& prefix)
{
    // A missing column and a null one both read as 0.0; existe is what tells them apart.
    auto valor = [&](const QString& nome, bool& existe) {
        const TField* f = row.FindField(nome);
        existe = f != nullptr;
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    for (int n = 1; n <= 6; ++n) {
        bool temIni = false, temFim = false;
        const double ini = valor(QStringLiteral("%1%2_INI").arg(prefix).arg(n), temIni);
        const double fim = valor(QStringLiteral("%1%2_FIM").arg(prefix).arg(n), temFim);
        // A tier is skipped only when both limit columns are absent. If just one exists, the other
        // counts as 0. The search goes on after a gap and doesn't stop there.
        if (!temIni && !temFim)
            continue;  // the rule's kind has fewer tiers
        if (ini <= value && value <= fim) {
            std::vector<double> r;
            for (const QString& c : results) {
                bool existe = false;
                // A result name may place the tier number itself: in tier 2, X%1_Y reads X2_Y,
                // while a plain XY reads XY2. A result column the row doesn't have gives 0.
                r.push_back(valor(c.contains(QLatin1String("%1")) ? c.arg(n) : c + QString::number(n), existe));
            }
            return r;
        }
    }
    return std::vector<double>(size_t(results.size()), 0.0);
}

// Turns the comma-separated list into numbers, keeping order and duplicates. The text 12, '34',,5
// gives 12, 34 and 5: blanks are trimmed, empty items skipped and single quotes removed. An empty
// list gives an empty result, which the caller must interpret.
QList<int> vendedoresDaFormula(const QString& lista, int codFormula)
{
    // Nine digits at most keep the number within a 32-bit int, so toInt below can't overflow.
    // Signs and decimals are refused.
    static const QRegularExpression inteiro(QStringLiteral("^[0-9]{1,9}$"));
    QList<int> ids;
    for (const QString& bruto : lista.split(u',')) {
        const QString item = bruto.trimmed();
        if (item.isEmpty())
            continue;
        QString limpo = item;
        if (limpo.size() >= 2 && limpo.startsWith(u'\'') && limpo.endsWith(u'\''))
            limpo = limpo.mid(1, limpo.size() - 2).trimmed();
        // One bad item refuses the whole list, so a calculation can't go on with some salespeople
        // silently dropped. A pair of quotes with nothing inside isn't an empty item and is
        // refused too. The message shows the item as written, quotes included.
        if (!inteiro.match(limpo).hasMatch())
            throw Exception(QStringLiteral("Fórmula %1 possui vendedor inválido na lista: '%2'.").arg(codFormula).arg(item));
        ids.append(limpo.toInt());
    }
    return ids;
}

// --- Engine ----------------------------------------------------------------------

CalculationEngine::CalculationEngine(TdmConexao* conexao, TAplicacao* apl, TdmVazozidizIzovezodazor* dm)
    : conexao_(conexao), apl_(apl), dm_(dm), calculators_(CalculatorRegistry::standard())
{
    // defineFields adds columns without clearing earlier ones, so it must run once per engine.
    defineFields();
}

CalculationEngine::~CalculationEngine() = default;

// Null turns progress reporting off: iniciaProgresso and passoProgresso then return at once, and
// calculators can call them without a test.
void CalculationEngine::setProgress(CalculationProgress* progress)
{
    progress_ = progress;
}

void CalculationEngine::setViews(CalculationViews* views)
{
    views_ = views;
}

// The module given at construction comes first, then the global one. The global is looked up on
// each call, so one created after the engine is still found.
TdmConexao& CalculationEngine::conexao() const
{
    TdmConexao* c = conexao_ ? conexao_ : dmConexao;
    if (!c)
        throw Exception(QStringLiteral("Módulo de conexão não criado."));
    return *c;
}

TAplicacao& CalculationEngine::apl() const
{
    TAplicacao* a = apl_ ? apl_ : Aplicacao;
    if (!a)
        throw Exception(QStringLiteral("Sessão da aplicação não criada."));
    return *a;
}

TdmVazozidizIzovezodazor& CalculationEngine::dm() const
{
    TdmVazozidizIzovezodazor* d = dm_ ? dm_ : dmVazozidizIzovezodazor;
    if (!d)
        throw Exception(QStringLiteral("Módulo de comissões não criado."));
    return *d;
}

QString CalculationEngine::bancoDados() const
{
    return apl().BancoDados();
}

QString CalculationEngine::DataSql(TDateTime data) const
{
    return DataPSql(bancoDados(), data);
}

QString CalculationEngine::DataHoraSql(TDateTime data) const
{
    return DataHoraPSql(bancoDados(), data);
}

// Builds a half-open condition on whole days, so the last day counts to its end whatever time its
// rows carry. With ini 45000.75 and fim 45002.5 the column must be >= day 45000 and < day 45003.
// The parentheses let the text be joined to other conditions.
QString CalculationEngine::DiasSql(const QString& campo, TDateTime ini, TDateTime fim) const
{
    return u'(' + campo + QStringLiteral(" >= ") + DataSql(std::floor(ini)) + QStringLiteral(" and ") + campo +
           QStringLiteral(" < ") + DataSql(std::floor(fim) + 1) + u')';
}

// Uses the dates held in ctx, so they must be set before any query text is built with it.
QString CalculationEngine::PeriodoSql(const QString& campo) const
{
    return DiasSql(campo, ctx.tPvDataIni, ctx.tPvDataFim);
}

// Lists the periods recorded for the scheme that ctx currently names, so the three codes there
// must be set first. It goes through consulta, so each call queries the database again.
QList<CalculationEngine::PeriodoPago> CalculationEngine::PeriodosPagosFormula()
{
    const auto cds = consulta(QStringLiteral("select P.COD_PERIODO, P.DTA_INICIO, P.DTA_FIM   from MCC_COMISSAO_PERIODO "
                                             "C,        MCC_PERIODO P  where C.EMPRESA = %1   and C.REVENDA = %2   and "
                                             "C.COD_COMISSAO = %3   and P.COD_PERIODO = C.COD_PERIODO   and "
                                             "P.DTA_INICIO is not null")
                                  .arg(ctx.iPvEmpresaFormula)
                                  .arg(ctx.iPvRevendaFormula)
                                  .arg(ctx.iPvCodFormula));
    QList<PeriodoPago> periodos;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const TField& fim = cds->FieldByName(QStringLiteral("DTA_FIM"));
        // Dates are cut to whole days. A period with no end date is stored with 0.0 as its end,
        // which a caller must test for before comparing dates.
        periodos.append({cds->FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(),
                         std::floor(cds->FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime()),
                         fim.IsNull() ? 0.0 : std::floor(fim.AsDateTime())});
    }
    return periodos;
}

// Gives the first and last day of the period that contains a date. The query text never varies, so
// consultaDaExecucao reads the table once and later calls only walk the kept rows.
std::pair<double, double> CalculationEngine::PeriodoDe(double data)
{
    TClientDataSet& periodos = consultaDaExecucao(QStringLiteral(
        "select DTA_INICIO, DTA_FIM from MCC_PERIODO where DTA_INICIO is not null and DTA_FIM is not null "
        "order by DTA_INICIO, COD_PERIODO"));
    const double dia = std::floor(data);
    // The dataset is shared between calls and its cursor stays where the last search stopped, so
    // each search must start with First. Where periods overlap, the one that starts earliest wins.
    for (periodos.First(); !periodos.Eof(); periodos.Next()) {
        const double ini = std::floor(periodos.FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime());
        const double fim = std::floor(periodos.FieldByName(QStringLiteral("DTA_FIM")).AsDateTime());
        if (ini <= dia && dia <= fim)
            return {ini, fim};
    }
    // A date outside all the closed periods falls back to its calendar month: 15 March gives 1
    // March and 31 March. The floor takes off the time that EndOfTheMonth carries.
    return {std::floor(StartOfTheMonth(dia)), std::floor(EndOfTheMonth(dia))};
}

// The result points to a member of the engine, so the caller must not delete it or keep it longer
// than the engine. An unknown letter gives null.
TClientDataSet* CalculationEngine::detailDataset(const QString& letter)
{
    if (letter == QLatin1String("V")) return &cdsAnaliticoVeiculo;
    if (letter == QLatin1String("P")) return &cdsAnaliticoPecas;
    if (letter == QLatin1String("O")) return &cdsAnaliticoOficina;
    if (letter == QLatin1String("B")) return &cdsAnaliticoBoqueta;
    if (letter == QLatin1String("A")) return &cdsAnaliticoAgendamento;
    return nullptr;
}

std::unique_ptr<TClientDataSet> CalculationEngine::consulta(const QString& sql)
{
    // The text is noted before the query runs, so a refused one is recorded too.
    if (recording_)
        recorded_.append(sql);
    const auto inicio = std::chrono::steady_clock::now();
    // The time is taken also for a refused query.
    struct Mede {
        CalculationEngine& e;
        std::chrono::steady_clock::time_point inicio;
        // Runs when consulta is left, whether by return or by exception. That keeps the recorded
        // times in step with the recorded texts, entry by entry, as long as recording isn't
        // switched during a query.
        ~Mede()
        {
            if (e.recording_)
                e.recordedSeconds_.append(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        }
    } mede{*this, inicio};
    // The namespace must be written out: the member function of the same name would otherwise hide
    // the free one.
    return commissions::consulta(conexao(), sql);
}

// Runs each distinct text once and then returns the kept dataset. Callers share it, cursor
// included, so they should rewind it before reading and must not free it. Rows changed in the
// database after the first read aren't seen.
TClientDataSet& CalculationEngine::consultaDaExecucao(const QString& sql)
{
    // The index creates an empty entry for a new text. If the query raises, the entry stays empty
    // and the next call tries again.
    std::unique_ptr<TClientDataSet>& lida = leiturasDaExecucao_[sql];
    if (!lida)
        lida = consulta(sql);
    return *lida;
}

// Replaces the auxiliary rule dataset, so a reference from an earlier call is dead once this is
// entered. If the query raises, the pointer stays null and sPvComando still holds the text that
// failed.
TClientDataSet& CalculationEngine::AbreRegraAux(const QString& sql)
{
    ctx.sPvComando = sql;
    ctx.cdsRegraAux.reset();
    ctx.cdsRegraAux = consulta(sql);
    return *ctx.cdsRegraAux;
}

TClientDataSet& CalculationEngine::AbreBusca(const QString& sql)
{
    ctx.sPvComando = sql;
    ctx.cdsBusca.reset();  // the rows of the previous query are gone before the next one runs
    // Cleared along with the old rows and before the query, so nothing kept from them outlives
    // them even if the new query raises.
    copiaCreditada_.clear();
    ctx.cdsBusca = consulta(sql);
    return *ctx.cdsBusca;
}

void CalculationEngine::iniciaProgresso(const QString& fase, int maximo)
{
    if (!progress_)
        return;
    progress_->setPhaseText(fase);
    progress_->setMaximum(maximo);
}

void CalculationEngine::passoProgresso()
{
    if (!progress_)
        return;
    progress_->step();
    progress_->processEvents();
}

// --- Result datasets -----------------------------------------------------------

namespace {

struct Campo {
    // Only the pointer is kept, so the name must be a string that outlives the table, such as a
    // literal.
    const char* nome;
    TFieldType tipo;
    // The length for text columns; the other types here pass 0.
    int tamanho;
};

// Appends the columns in list order, so a dataset may be defined in several calls, as the five
// document datasets are.
void define(TClientDataSet& cds, std::initializer_list<Campo> campos)
{
    for (const Campo& c : campos)
        cds.FieldDefs.Add(QString::fromUtf8(c.nome), c.tipo, c.tamanho);
}

// The leading columns of the five document datasets.
void defineComunsAnalitico(TClientDataSet& cds)
{
    define(cds, {{"COD_PERIODO", ftInteger, 0}, {"EMPRESA", ftInteger, 0}, {"REVENDA", ftInteger, 0},
                 {"COD_COMISSAO", ftInteger, 0}, {"VENDEDOR", ftInteger, 0}, {"COD_REGRA", ftInteger, 0},
                 {"ORDEM", ftInteger, 0}, {"TIPO_VENDA", ftString, 3}, {"DES_TIPO_VENDA", ftString, 40},
                 {"DES_FORMULA", ftString, 40}, {"DES_REGRA", ftString, 100}, {"VENDEDOR_VENDA", ftInteger, 0},
                 {"NOME_VENDEDOR", ftString, 40}, {"DTA_VENDA", ftDateTime, 0}, {"CLIENTE", ftString, 70}});
}

}  // namespace

void CalculationEngine::defineFields()
{
    define(cdsFormula, {{"EMPRESA", ftInteger, 0}, {"REVENDA", ftInteger, 0}, {"FORMULA", ftInteger, 0},
                        {"TIPO", ftString, 3}, {"DESCRICAO", ftString, 40}, {"EXECUTA", ftString, 1},
                        {"TIPO_CALCULO", ftString, 1}, {"DES_TIPO_CALCULO", ftString, 20}, {"GRAVAR", ftBoolean, 0},
                        {"CALC_DSR", ftString, 20}, {"DSR_EMBUTIDO", ftString, 20}});

    define(cdsResumo, {{"COD_PERIODO", ftInteger, 0}, {"EMPRESA", ftInteger, 0}, {"REVENDA", ftInteger, 0},
                       {"COD_COMISSAO", ftInteger, 0}, {"DES_COMISSAO", ftString, 40},
                       {"EMPRESA_USUARIO", ftInteger, 0}, {"REVENDA_USUARIO", ftInteger, 0},
                       {"VENDEDOR", ftInteger, 0}, {"COD_FUNCIONAL", ftString, 10}, {"CPF", ftString, 20},
                       {"NOME", ftString, 70}, {"TOTAL_VENDA_NORMAL", ftFloat, 0}, {"TOTAL_VENDA_DIRETA", ftFloat, 0},
                       {"TOTAL_USADOS", ftFloat, 0}, {"TOTAL_COMPRA_USADOS", ftFloat, 0}, {"TOTAL_PECAS", ftFloat, 0},
                       {"TOTAL_PECAS_OFICINA", ftFloat, 0}, {"TOTAL_SERVICOS", ftFloat, 0},
                       {"TOTAL_BOQUETA", ftFloat, 0}, {"TOTAL_AGENDAMENTO", ftFloat, 0},
                       {"TOTAL_COMISSAO", ftFloat, 0}, {"TOTAL_EXTRA", ftFloat, 0}, {"TOTAL_DSR", ftFloat, 0},
                       {"TOTAL_SALARIO", ftFloat, 0}, {"TOTAL_VENDAS", ftFloat, 0}, {"TOTAL_NOVOS", ftFloat, 0},
                       {"TOTAL_CUSTEIO", ftFloat, 0}, {"TOTAL_PAGAMENTO", ftFloat, 0}});

    // TOTAL_QTDE is a whole number, while QUANTIDADE and TOTAL_QTDE_CONTATOS are floats and can
    // hold fractions.
    define(cdsRegraComissao,
           {{"COD_PERIODO", ftInteger, 0}, {"EMPRESA", ftInteger, 0}, {"REVENDA", ftInteger, 0},
            {"COD_COMISSAO", ftInteger, 0}, {"COD_REGRA", ftInteger, 0}, {"DES_REGRA", ftString, 200},
            {"TIPO_REGRA", ftString, 20}, {"DES_TIPO_REGRA", ftString, 40}, {"VERBA", ftString, kTamanhoVerbaCalculo},
            {"VENDEDOR", ftInteger, 0}, {"COD_FUNCIONAL", ftString, 10}, {"CPF", ftString, 20}, {"NOME", ftString, 70},
            {"TOTAL_VENDAS", ftFloat, 0}, {"TOTAL_LUCRO", ftFloat, 0}, {"TOTAL_DESCONTOS", ftFloat, 0},
            {"TOTAL_PAGAMENTO", ftFloat, 0}, {"PER_LUCRO", ftFloat, 0}, {"PER_DESCONTOS", ftFloat, 0},
            {"TOTAL_QTDE", ftInteger, 0}, {"TOTAL_VENDA_NORMAL", ftFloat, 0}, {"TOTAL_LUCRO_NORMAL", ftFloat, 0},
            {"TOTAL_VENDA_DIRETA", ftFloat, 0}, {"TOTAL_LUCRO_DIRETA", ftFloat, 0},
            {"TOTAL_COMISSAO_DIRETA", ftFloat, 0}, {"TOTAL_VENDA_USADOS", ftFloat, 0},
            {"TOTAL_LUCRO_USADOS", ftFloat, 0}, {"TOTAL_COMPRA_USADOS", ftFloat, 0}, {"TOTAL_PECAS", ftFloat, 0},
            {"TOTAL_SERVICOS", ftFloat, 0}, {"TOTAL_FRANQUIA", ftFloat, 0}, {"TOTAL_QTDE_CONTATOS", ftFloat, 0},
            {"VAL_POR_CONTATO", ftFloat, 0}, {"PER_COMISSAO", ftFloat, 0}, {"VAL_COMISSAO", ftFloat, 0},
            {"TOTAL_COMISSAO", ftFloat, 0}, {"TOTAL_EXTRA", ftFloat, 0}, {"TOTAL_SALARIO", ftFloat, 0},
            {"TOTAL_COMISSAO_CUSTEIO", ftFloat, 0}, {"TOTAL_DSR", ftFloat, 0}, {"QUANTIDADE", ftFloat, 0}});

    // The shared columns must be added before the dataset's own, here and for the other four, so
    // that the same fifteen lead each of them in the same positions.
    defineComunsAnalitico(cdsAnaliticoVeiculo);
    define(cdsAnaliticoVeiculo,
           {{"VEICULO", ftString, 20}, {"EMPRESA_FATOPERACAO", ftInteger, 0}, {"REVENDA_FATOPERACAO", ftInteger, 0},
            {"FATOPERACAO", ftInteger, 0}, {"NOTA", ftString, 20}, {"COD_MODELO", ftString, 20},
            {"DES_MODELO", ftString, 40}, {"NOVO_USADO", ftString, 1}, {"PROPOSTA", ftString, 20},
            {"VAL_VENDA", ftFloat, 0}, {"VAL_LUCRO", ftFloat, 0}, {"PER_LUCRO", ftFloat, 0},
            {"VAL_COMISSAO", ftFloat, 0}, {"PER_COMISSAO", ftFloat, 0}, {"TIPO_TRANSACAO", ftString, 3},
            {"DEPARTAMENTO", ftInteger, 0}, {"NOME_DEPARTAMENTO", ftString, 40}, {"VAL_COMISSAO_CUSTEIO", ftFloat, 0},
            {"ANO_FABRICACAO", ftInteger, 0}, {"ANO_MODELO", ftInteger, 0}, {"PER_DESCONTOS", ftFloat, 0},
            {"TOT_NOTA_FISCAL", ftFloat, 0}, {"TITULO", ftLargeint, 0}, {"DUPLICATA", ftString, 2},
            {"DTA_PAGAMENTO", ftDateTime, 0}, {"VAL_PAGAMENTO", ftFloat, 0}, {"NRO_PAGAMENTO", ftInteger, 0}});

    defineComunsAnalitico(cdsAnaliticoPecas);
    // PROPOSTA is an integer here but text in the vehicle dataset, so code that handles both can't
    // assume one type.
    define(cdsAnaliticoPecas,
           {{"EMPRESA_FATOPERACAO", ftInteger, 0}, {"REVENDA_FATOPERACAO", ftInteger, 0}, {"FATOPERACAO", ftInteger, 0},
            {"NOTA", ftString, 20}, {"COD_GRUPO", ftInteger, 0}, {"DES_GRUPO", ftString, 40}, {"CONTATO", ftString, 20},
            {"VAL_VENDA", ftFloat, 0}, {"VAL_LUCRO", ftFloat, 0}, {"PER_LUCRO", ftFloat, 0},
            {"VAL_COMISSAO", ftFloat, 0}, {"PER_COMISSAO", ftFloat, 0}, {"TIPO_TRANSACAO", ftString, 3},
            {"DEPARTAMENTO", ftInteger, 0}, {"NOME_DEPARTAMENTO", ftString, 40}, {"COD_CATEGORIA", ftInteger, 0},
            {"DES_CATEGORIA", ftString, 40}, {"VAL_CUSTO", ftFloat, 0}, {"VAL_IMPOSTOS", ftFloat, 0},
            {"VAL_DESCONTOS", ftFloat, 0}, {"PROPOSTA", ftInteger, 0}, {"ITEM_ESTOQUE", ftString, 40},
            {"PERC_DESC", ftFloat, 0}, {"VAL_BRUTO", ftFloat, 0}, {"QUANTIDADE", ftFloat, 0}});

    defineComunsAnalitico(cdsAnaliticoOficina);
    define(cdsAnaliticoOficina,
           {{"EMPRESA_OS", ftInteger, 0}, {"REVENDA_OS", ftInteger, 0}, {"NRO_OS", ftString, 20},
            {"DES_CATEGORIA_SERVICO", ftString, 70}, {"DES_CATEGORIA_OS", ftString, 70}, {"TIPO_SERVICO", ftString, 1},
            {"NOTA", ftString, 20}, {"VAL_VENDA", ftFloat, 0}, {"VAL_FRANQUIA", ftFloat, 0},
            {"VAL_LIQUIDO", ftFloat, 0}, {"DEPARTAMENTO", ftInteger, 0}, {"NOME_DEPARTAMENTO", ftString, 40},
            {"VAL_IMPOSTOS", ftFloat, 0}});

    defineComunsAnalitico(cdsAnaliticoBoqueta);
    // Close to the workshop layout but not the same: VAL_DESCONTO stands where that one has
    // VAL_FRANQUIA, which moves to the end, and there is no VAL_IMPOSTOS. Address these columns by
    // name, not by position.
    define(cdsAnaliticoBoqueta,
           {{"EMPRESA_OS", ftInteger, 0}, {"REVENDA_OS", ftInteger, 0}, {"NRO_OS", ftString, 20},
            {"DES_CATEGORIA_SERVICO", ftString, 70}, {"DES_CATEGORIA_OS", ftString, 70}, {"TIPO_SERVICO", ftString, 1},
            {"NOTA", ftString, 20}, {"VAL_VENDA", ftFloat, 0}, {"VAL_DESCONTO", ftFloat, 0},
            {"VAL_LIQUIDO", ftFloat, 0}, {"DEPARTAMENTO", ftInteger, 0}, {"NOME_DEPARTAMENTO", ftString, 40},
            {"VAL_FRANQUIA", ftFloat, 0}});

    defineComunsAnalitico(cdsAnaliticoAgendamento);
    define(cdsAnaliticoAgendamento,
           {{"EMPRESA_CONTATO", ftInteger, 0}, {"REVENDA_CONTATO", ftInteger, 0}, {"CONTATO", ftString, 20},
            {"DES_CATEGORIA_OS", ftString, 70}, {"DES_TIPO_CONTATO", ftString, 40}, {"VAL_VENDA", ftFloat, 0},
            {"DEPARTAMENTO", ftInteger, 0}, {"NOME_DEPARTAMENTO", ftString, 40}, {"STATUS", ftString, 40},
            {"INICIATIVA", ftString, 40}, {"NRO_OS", ftString, 20}});

    define(cdsRel, {{"EMPRESA", ftInteger, 0}, {"REVENDA", ftInteger, 0}, {"CPF", ftString, 20},
                    {"VERBA", ftString, 10}, {"VALOR_COMISSAO", ftFloat, 0}, {"NM_VENDEDOR", ftString, 150},
                    {"USUARIO", ftInteger, 0}});
}

}  // namespace commissions
