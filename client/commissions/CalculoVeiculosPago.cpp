// The vehicle calculator's paid credits: what the scheme's paid periods
// stored for a sale, which a return or a reversed payment takes back.
#include "client/commissions/CalculoVeiculos.h"

#include "client/commissions/ValoresCampo.h"

#include <algorithm>
#include <cmath>

namespace commissions {

using namespace veiculos;

namespace veiculos {

// "salesperson|company.dealership.operation|car|" of a credit a paid
// period stored.
QString textoDoCarroPago(int vendedor, const DocumentoCredito& d)
{
    // The vehicle is joined on after the last arg call, so a percent sign in its text cannot be
    // taken for a placeholder.
    return QStringLiteral("%1|%2.%3.%4|").arg(vendedor).arg(d.empresa).arg(d.revenda).arg(d.operacao) + d.veiculo +
           u'|';
}

// Builds the key by which pagoPorRegra claims an orphan credit. A numbered payment ends like
// "12/1/45000/3", while a row met by its amount ends like "12/1/45000/R25000", the R marking cents
// instead of a payment number. Without a payment and an amount the key stops at the car.
QString CreditoPago::texto() const
{
    const PagamentoCredito& p = documento.pagamento;
    QString pagamento;
    // An empty PagamentoCredito is what daLinha returns for a row with no payment day, so
    // comparing with a default one tells the paid value from the other bases.
    if (!(p == PagamentoCredito{}) || valor)
        pagamento = QStringLiteral("%1/%2/%3/").arg(p.titulo).arg(p.duplicata).arg(p.dia) +
                    (valor ? u'R' + QString::number(*valor) : QString::number(p.nro));
    return textoDoCarroPago(vendedor, documento) + pagamento;
}

// The leading "C|" keeps the claims on cost-formula commission apart from those on the commission
// itself, since both pass through pagoPorRegra. The period's start closes the key because this
// commission is totalled per car and period, not per payment.
QString CusteioPago::texto() const
{
    return QStringLiteral("C|") + textoDoCarroPago(vendedor, carro) + QString::number(inicio);
}

// The payment of a row of the paid value: its receivable and day
// ("title/duplicate/day/"); empty on the other bases.
QString pagamentoDaLinha(const TClientDataSet& b)
{
    // FindField is used because a dataset may lack the column; a missing, null or zero day all
    // mean that the row has no payment.
    const TField* data = b.FindField(QStringLiteral("DTA_PAGAMENTO"));
    if (!data || data->IsNull() || data->AsDateTime() == 0)
        return {};
    // The duplicate is trimmed and the day cut to a whole number, so that padding or a time of day
    // does not split one payment into two keys. leEstornos takes the first two sections of this
    // text as the receivable: "12/1/45000/" gives "12/1".
    return QString::number(inteiroCampo(b, QStringLiteral("TITULO"))) + u'/' +
           textoCampo(b, QStringLiteral("DUPLICATA")).trimmed() + u'/' +
           QString::number(qint64(std::floor(data->AsDateTime()))) + u'/';
}

// Typed counterpart of pagamentoDaLinha that also carries the payment's number. A row without a
// payment day gives the default value, whose dia is 0; creditoPago tests that to know whether
// there is a payment to look up.
PagamentoCredito PagamentoCredito::daLinha(const TClientDataSet& b)
{
    const TField* data = b.FindField(QStringLiteral("DTA_PAGAMENTO"));
    if (!data || data->IsNull() || data->AsDateTime() == 0)
        return {};
    return {inteiroCampo(b, QStringLiteral("TITULO")), textoCampo(b, QStringLiteral("DUPLICATA")).trimmed(),
            qint64(std::floor(data->AsDateTime())), inteiroCampo(b, QStringLiteral("NRO_PAGAMENTO"))};
}

// Identifies one payment of one invoice, whatever cars the invoice has. The caller names the
// operation column because the payments query and the calculator's rows hold the invoice's
// operation under different names.
PagamentoDaNota PagamentoDaNota::daLinha(const TClientDataSet& b, const QString& operacao)
{
    return {Operacao::daLinha(b, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), operacao),
            PagamentoCredito::daLinha(b)};
}

// With carro set the payment is left empty, and the result is the key of the car as a whole, under
// which values per car are kept. The operation column is the caller's choice: a return passes
// FATOPERACAO_ORIGINAL so that it meets its sale's records.
DocumentoCredito DocumentoCredito::daLinha(const TClientDataSet& b, const QString& operacao, bool carro)
{
    return {inteiroCampo(b, QStringLiteral("EMPRESA")), inteiroCampo(b, QStringLiteral("REVENDA")),
            inteiroCampo(b, operacao), textoCampo(b, QStringLiteral("VEICULO")),
            carro ? PagamentoCredito{} : PagamentoCredito::daLinha(b)};
}

QString DocumentoCredito::texto() const
{
    return QStringLiteral("%1.%2.%3|%4|%5/%6/%7/%8")
        .arg(empresa)
        .arg(revenda)
        .arg(operacao)
        .arg(veiculo)
        .arg(pagamento.titulo)
        .arg(pagamento.duplicata)
        .arg(pagamento.dia)
        .arg(pagamento.nro);
}

// The duplicate is left out of the hash, which only lets documents differing in it share a hash
// value. Any field added here must also take part in equality, or equal documents would hash
// differently.
size_t qHash(const DocumentoCredito& d, size_t seed)
{
    return qHashMulti(seed, d.empresa, d.revenda, d.operacao, d.veiculo, d.pagamento.titulo, d.pagamento.dia,
                      d.pagamento.nro);
}

// The schemes of the dealership system listing each salesperson now
// (MCC_COMISSAO, read once per run), in the order of their keys.
struct FormulasDoVendedor {
    // Tells a list not read yet from one that was read and came back empty, so that an empty table
    // is not queried again for each credit.
    bool lidas = false;
    // Each tuple is company, dealership and scheme code, appended in key order; retomadoAqui
    // relies on that order when it picks the first scheme.
    QHash<int, QList<std::tuple<int, int, int>>> porVendedor;
};

// Gives, in cents, what a reversal of parte takes from a credit earned on a payment of total. It
// replays the earlier reversals and hands the remainder to the one that exhausts the payment, so
// the shares add up to the credit. A credit of 100 on a payment of 300 reversed in three parts of
// 100 gives 33, 33 and then the 34 left, if shareCents rounds the third to 33.
qint64 parteDoCredito(qint64 credito, qint64 parte, qint64 total, const QList<qint64>& anteriores,
                      const Tomado& gravado)
{
    // Keeps a share between zero and what is left of the credit, whichever sign that has. Without
    // it rounding, or a recorded taking larger than its proportion, could take back more than was
    // credited.
    auto limitada = [](qint64 p, qint64 resto) { return resto >= 0 ? std::clamp<qint64>(p, 0, resto) : std::clamp<qint64>(p, resto, 0); };
    // A part that reaches the total takes the whole credit, which also keeps the second weight
    // given to shareCents from being zero or negative.
    auto proporcional = [&](qint64 p) {
        return p >= total ? credito : shareCents(credito, {p, total - p}).first();
    };
    // Starts from what paid periods already recorded as taken, so those amounts count as they were
    // stored and are not worked out again.
    qint64 resto = credito - gravado.credito, restoValor = total - gravado.parte;
    qint64 coberto = gravado.parte;
    for (qint64 a : anteriores) {
        // The recorded part covers the earliest reversals first, and those must not be subtracted
        // twice. With 150 recorded and earlier parts of 100 and 100, the first is skipped, 50 of
        // cover remains, and only 50 of the second is still deducted.
        if (coberto >= a) {
            coberto -= a;
            continue;
        }
        a -= coberto;
        coberto = 0;
        resto -= limitada(a >= restoValor ? resto : proporcional(a), resto);
        restoValor -= a;
    }
    // The reversal that finishes the payment takes all that remains, including the cents left by
    // rounding.
    if (parte >= restoValor)
        return resto;
    return limitada(proporcional(parte), resto);
}

}  // namespace veiculos

// Loads what earlier periods credited for the sales behind the rows of b, for creditoPago,
// custeioPago and the reversal methods to look up. It starts by emptying the caches, so an early
// return leaves no credits of a previous rule behind. The lookups depend on it having run for the
// current scheme and rule.
void CalculoVeiculos::leCreditosPagos(TClientDataSet& b, const QString& campoOperacao, bool soEstornos)
{
    comissoesPagas_.clear();
    custeiosPagos_.clear();
    periodosPagos_.clear();
    registros_.clear();
    carrosRegistrados_.clear();
    titulares_.clear();
    tomados_.clear();
    retomadas_.clear();
    if (b.IsEmpty())
        return;
    const CalculationContext& c = e_.ctx;
    // The scheme's key over the columns of `alias`.
    auto formula = [&c](const QString& alias) {
        return QStringLiteral("%1EMPRESA = %2   and %1REVENDA = %3   and %1COD_COMISSAO = %4")
            .arg(alias)
            .arg(c.iPvEmpresaFormula)
            .arg(c.iPvRevendaFormula)
            .arg(c.iPvCodFormula);
    };
    QStringList codigos;
    QHash<int, qint64> inicios;
    // Starts are cut to whole days because the lookups compare them with the start given by
    // periodoDe. The map from code to start lets stored rows, which carry only the code, be filed
    // by that same day.
    for (const CalculationEngine::PeriodoPago& p : e_.PeriodosPagosFormula()) {
        periodosPagos_.insert(qint64(p.inicio));
        inicios.insert(p.codigo, qint64(p.inicio));
        codigos << QString::number(p.codigo);
    }
    Operacoes operacoes;
    for (b.First(); !b.Eof(); b.Next()) {
        // With soEstornos only two kinds of row need history: a reversal, and a payment of an
        // invoice that had payments before, whose car may come back. An ordinary first payment is
        // skipped and adds nothing to the query.
        if (soEstornos && numeroCampo(b, QStringLiteral("VAL_PAGAMENTO")) >= 0 &&
            numeroCampo(b, QStringLiteral("PAGAMENTOS_ANTERIORES")) <= 0)
            continue;
        const int empresa = inteiroCampo(b, QStringLiteral("EMPRESA"));
        const int revenda = inteiroCampo(b, QStringLiteral("REVENDA"));
        operacoes.insere(empresa, revenda, inteiroCampo(b, campoOperacao));
    }
    if (operacoes.isEmpty())
        return;
    // Records are kept on the paid value, vehicle by vehicle, only.
    if (sPvAplicarSobre == QLatin1String("P") && sPvTipoCalculoVeiculos == QLatin1String("V"))
        leRegistros(operacoes);
    // Records are read before this test because their query is not limited to the scheme's paid
    // periods; the stored document rows below are, so without such a period there is nothing to
    // select.
    if (codigos.isEmpty())
        return;
    // Only sale rows ('VV') are read, as these hold the credits that can be taken back. The order
    // by period and ORDEM matters: the loop keeps the first commission it meets for each credit
    // and rule.
    const auto linhas = e_.consulta(
        QStringLiteral("select COD_PERIODO, COD_REGRA, VENDEDOR, EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, "
                       "VEICULO, TITULO, DUPLICATA, DTA_PAGAMENTO, NRO_PAGAMENTO, VAL_PAGAMENTO, VAL_COMISSAO, "
                       "VAL_COMISSAO_CUSTEIO   "
                       "from MCC_VEICULOS_PERIODO  where ") +
        listaIn(QStringLiteral("COD_PERIODO"), codigos) + QStringLiteral("   and ") + formula(QString()) +
        QStringLiteral("   and TIPO_VENDA = 'VV'   and (") +
        operacoes.condicao(QStringLiteral("EMPRESA_FATOPERACAO"), QStringLiteral("REVENDA_FATOPERACAO"),
                           QStringLiteral("FATOPERACAO")) +
        QStringLiteral(") order by COD_PERIODO, ORDEM"));
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const TClientDataSet& l = *linhas;
        // This rule's rows, and those of rules no longer in the scheme.
        const int regra = inteiroCampo(l, QStringLiteral("COD_REGRA"));
        // A rule still in the scheme answers for its own rows. Keeping them here would let
        // pagoPorRegra treat them as credits of a vanished rule and take them back a second time.
        if (regra != c.iPvCodRegra && e_.RegrasDaFormula().contains(regra))
            continue;
        const int vendedor = inteiroCampo(l, QStringLiteral("VENDEDOR"));
        const DocumentoCredito documento{inteiroCampo(l, QStringLiteral("EMPRESA_FATOPERACAO")),
                                         inteiroCampo(l, QStringLiteral("REVENDA_FATOPERACAO")),
                                         inteiroCampo(l, QStringLiteral("FATOPERACAO")),
                                         textoCampo(l, QStringLiteral("VEICULO")), PagamentoCredito::daLinha(l)};
        // A row stored before payments carried their number is met by its
        // receivable, day and amount.
        const bool semNumero = l.FieldByName(QStringLiteral("NRO_PAGAMENTO")).IsNull() &&
                               !pagamentoDaLinha(l).isEmpty();
        const CreditoPago credito =
            semNumero ? CreditoPago::semNumero(vendedor, documento,
                                               std::llround(numeroCampo(l, QStringLiteral("VAL_PAGAMENTO")) * 100))
                      : CreditoPago{vendedor, documento, std::nullopt};
        QMap<int, double>& pagas = comissoesPagas_[credito];
        // The earliest stored value stands, and a later row with the same credit and rule does not
        // replace or add to it.
        if (!pagas.contains(regra))
            pagas.insert(regra, numeroCampo(l, QStringLiteral("VAL_COMISSAO")));
        // Cost-formula commission is summed instead, over all the car's rows in the period,
        // because the key drops the payment. A missing entry starts at zero through the map's
        // operator.
        double& custeio = custeiosPagos_[{vendedor, documento.carro(),
                                          inicios.value(inteiroCampo(l, QStringLiteral("COD_PERIODO")))}][regra];
        custeio = addCents(custeio, numeroCampo(l, QStringLiteral("VAL_COMISSAO_CUSTEIO")));
    }
}

// Fills four caches in one ordered pass: credits by payment or car, amounts already taken back,
// which salespeople have a payment record for a car, and who was credited first. When this
// calculator is only counting another period, it is the counted period that is left out, and if
// that has no code nothing is excluded.
void CalculoVeiculos::leRegistros(const Operacoes& operacoes)
{
    // The credits recorded by payment and by car, whichever scheme and
    // salesperson they credited: a payment's credit (a cancellation's, what
    // it took back), and the car's value per car as last credited; a
    // return's take-backs ("D") decide nothing later. The run's own period
    // is being computed: its records (another scheme's payment) are not a
    // sale's.
    const QString periodo = contagem_ ? (periodoContado_ ? QString::number(*periodoContado_) : QString())
                                      : periodoSql(e_.inputs.periodo);
    const auto registros = e_.consulta(
        QStringLiteral("select COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA, VENDEDOR, TIPO_CREDITO, "
                       "EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, VEICULO, TITULO, DUPLICATA, "
                       "NRO_PAGAMENTO, DTA_PAGAMENTO, VAL_PAGAMENTO, VAL_COMISSAO   from MCC_CREDITO_VEICULO_PERIODO  "
                       "where ") +
        (periodo.isEmpty() ? QString() : QStringLiteral("COD_PERIODO <> ") + periodo + QStringLiteral("   and ")) +
        QStringLiteral("(") +
        operacoes.condicao(QStringLiteral("EMPRESA_FATOPERACAO"), QStringLiteral("REVENDA_FATOPERACAO"),
                           QStringLiteral("FATOPERACAO")) +
        QStringLiteral(") order by COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, SEQUENCIA"));
    // A record's credit is the first recorded for its payment; a car holds
    // its last positive value per car (failing that, what was taken back).
    auto mesmo = [](const RegistroCredito& a, const RegistroCredito& b) {
        // Two records belong to the same credit holder only when scheme, salesperson and rule all
        // agree; one payment can therefore hold several credits, one for each holder.
        return a.empresa == b.empresa && a.revenda == b.revenda && a.formula == b.formula && a.vendedor == b.vendedor &&
               a.regra == b.regra;
    };
    // Car values are gathered apart because they follow the opposite rule to payments: here a
    // later positive record replaces the earlier one, while for payments the first record stands.
    QHash<DocumentoCredito, QList<RegistroCredito>> carros;
    for (registros->First(); !registros->Eof(); registros->Next()) {
        const TClientDataSet& l = *registros;
        const QString tipo = textoCampo(l, QStringLiteral("TIPO_CREDITO"));
        RegistroCredito r{inteiroCampo(l, QStringLiteral("EMPRESA")), inteiroCampo(l, QStringLiteral("REVENDA")),
                          inteiroCampo(l, QStringLiteral("COD_COMISSAO")), inteiroCampo(l, QStringLiteral("VENDEDOR")),
                          inteiroCampo(l, QStringLiteral("COD_REGRA")), numeroCampo(l, QStringLiteral("VAL_COMISSAO"))};
        const DocumentoCredito documento{inteiroCampo(l, QStringLiteral("EMPRESA_FATOPERACAO")),
                                         inteiroCampo(l, QStringLiteral("REVENDA_FATOPERACAO")),
                                         inteiroCampo(l, QStringLiteral("FATOPERACAO")),
                                         textoCampo(l, QStringLiteral("VEICULO")),
                                         tipo == QLatin1String("C") ? PagamentoCredito{} : PagamentoCredito::daLinha(l)};
        if (tipo == QLatin1String("C")) {
            QList<RegistroCredito>& doCarro = carros[documento];
            const auto it = std::find_if(doCarro.begin(), doCarro.end(), [&](const RegistroCredito& c) { return mesmo(c, r); });
            // A first record may be a take-back, whose size is then the best evidence of the
            // value. With 50, -50 and 80 the car ends at 80; with -50 alone it holds 50.
            if (it == doCarro.end())
                doCarro.append({r.empresa, r.revenda, r.formula, r.vendedor, r.regra, std::abs(r.valor)});
            else if (r.valor > 0)
                it->valor = r.valor;
            continue;
        }
        // These records are stored negative by registraCreditos, so subtracting them builds
        // positive totals: a stored -12.50 adds 1250 cents. The totals are kept by payment and
        // salesperson, and parteDoCredito starts from them.
        if (tipo == QLatin1String("T")) {
            Tomado& t = tomados_[{documento, r.vendedor}];
            t.credito -= std::llround(r.valor * 100);
            t.parte -= std::llround(numeroCampo(l, QStringLiteral("VAL_PAGAMENTO")) * 100);
            continue;
        }
        if (tipo != QLatin1String("P"))
            continue;
        QList<RegistroCredito>& doPagamento = registros_[documento];
        if (std::none_of(doPagamento.cbegin(), doPagamento.cend(), [&](const RegistroCredito& c) { return mesmo(c, r); }))
            doPagamento.append(r);
        carrosRegistrados_.insert({documento.carro(), r.vendedor});
        const int periodo = inteiroCampo(l, QStringLiteral("COD_PERIODO"));
        // Rows come by period, so the first period with a payment record for the car fixes the
        // period, and only salespeople credited in that same one join the set. Those credited in
        // later periods are not holders.
        auto& titular = titulares_[documento.carro()];
        if (titular.second.isEmpty() || periodo == titular.first) {
            titular.first = periodo;
            titular.second.insert(r.vendedor);
        }
    }
    for (auto it = carros.cbegin(); it != carros.cend(); ++it)
        registros_.insert(it.key(), it.value());
}

// A car with no payment record has no known holder, so the answer is then true for whoever is
// asked about.
bool CalculoVeiculos::titularDoCarro(const DocumentoCredito& carro, int vendedor) const
{
    const auto it = titulares_.constFind(carro);
    return it == titulares_.cend() || it->second.contains(vendedor);
}

// Zero and no value mean different things here. A salesperson with a payment record but no car
// record was credited without a value per car, which gives 0; with no trace at all the result is
// empty and the caller works the value out from the tiers.
std::optional<double> CalculoVeiculos::valorCarroRegistrado(const DocumentoCredito& carro, int vendedor)
{
    if (const auto registrado = registroDe(carro, vendedor))
        return registrado;
    if (carrosRegistrados_.contains({carro, vendedor}))
        return 0.0;
    return std::nullopt;
}

// Finds what the sale behind a return row was credited, preferring the record of the payment to
// the stored document row. The car's value is added to a record only if comCarro is set, since
// records keep the two apart; the stored row's commission is returned whole.
std::optional<double> CalculoVeiculos::creditoPago(int vendedor, const TClientDataSet& b, double data, bool comCarro)
{
    const DocumentoCredito documento = DocumentoCredito::daLinha(b, QStringLiteral("FATOPERACAO_ORIGINAL"));
    const auto registrado =
        documento.pagamento.dia != 0 ? registroDe(documento, vendedor) : std::optional<double>();
    if (registrado)
        return comCarro ? addCents(*registrado, registroDe(documento.carro(), vendedor).value_or(0.0)) : *registrado;
    return creditoPagoDe(vendedor, documento, std::llround(pagamentoCarro(b) * 100), data);
}

// Looks for a stored row, first by payment number and then by amount in cents. If neither exists
// but the period of data is paid, the answer is 0, because that period closed without crediting
// the document. An empty result means the period is not paid, so the credit still has to be
// computed.
std::optional<double> CalculoVeiculos::creditoPagoDe(int vendedor, const DocumentoCredito& documento,
                                                     qint64 valorSemNumero, double data)
{
    if (periodosPagos_.isEmpty())
        return std::nullopt;
    // Each payment meets its own row; a row paid before payments were
    // stored with their number is met by receivable, day and amount.
    CreditoPago credito{vendedor, documento, std::nullopt};
    auto it = comissoesPagas_.constFind(credito);
    if (it == comissoesPagas_.cend()) {
        credito = CreditoPago::semNumero(vendedor, documento, valorSemNumero);
        it = comissoesPagas_.constFind(credito);
    }
    if (it != comissoesPagas_.cend())
        return pagoPorRegra(it.value(), credito.texto()).value_or(0.0);
    if (periodosPagos_.contains(qint64(periodoDe(data).first)))
        return 0.0;
    return std::nullopt;
}

// Follows the same convention as creditoPagoDe: empty when the unit's period is not paid, and 0
// when it is paid but stored nothing for this salesperson and car.
std::optional<double> CalculoVeiculos::custeioPago(int vendedor, const TClientDataSet& b, double dataUnidade)
{
    if (periodosPagos_.isEmpty())
        return std::nullopt;
    const qint64 inicio = qint64(periodoDe(dataUnidade).first);
    if (!periodosPagos_.contains(inicio))
        return std::nullopt;
    const CusteioPago credito{vendedor, DocumentoCredito::daLinha(b, QStringLiteral("FATOPERACAO_ORIGINAL"), true),
                              inicio};
    return pagoPorRegra(custeiosPagos_.value(credito), credito.texto()).value_or(0.0);
}

// The own rule's value returns at once, so no orphan is claimed in that case. Otherwise each
// rule's credit is added only if TomaCreditoOrfao accepts its key. The result stays empty when
// nothing was accepted, and both callers turn that into 0.
std::optional<double> CalculoVeiculos::pagoPorRegra(const QMap<int, double>& pagos, const QString& credito)
{
    // A rule that credited the document itself takes back its own credit
    // only; one that did not stands for the rules gone from the scheme.
    const int propria = e_.ctx.iPvCodRegra;
    if (const auto it = pagos.constFind(propria); it != pagos.cend())
        return it.value();
    std::optional<double> soma;
    for (auto it = pagos.cbegin(); it != pagos.cend(); ++it)
        if (e_.TomaCreditoOrfao(QStringLiteral("V|%1|").arg(it.key()) + credito))
            soma = addCents(soma.value_or(0.0), it.value());
    return soma;
}

// Works out which payments each reversal undoes and whether a car's value per car moves in this
// period, by replaying the invoices' whole payment history. Its maps feed vendedoresDoEstorno and
// devolveEstorno, so it has to run before them. On any other base or calculation type the maps are
// left empty, which turns those methods off.
void CalculoVeiculos::leEstornos(TClientDataSet& b)
{
    estornados_.clear();
    parcelas_.clear();
    movimentosCarro_.clear();
    creditoDoCarro_.clear();
    if (sPvAplicarSobre != QLatin1String("P") || sPvTipoCalculoVeiculos != QLatin1String("V"))
        return;
    // The invoices with a reversal in the period, and those paid again after
    // an earlier period (whose car may come back), with their invoice day.
    Operacoes operacoes;
    // The invoice day is kept because a payment made before the invoice counts only from the
    // invoice's day on.
    QHash<Operacao, double> notas;
    for (b.First(); !b.Eof(); b.Next())
        if (numeroCampo(b, QStringLiteral("VAL_PAGAMENTO")) < 0 ||
            numeroCampo(b, QStringLiteral("PAGAMENTOS_ANTERIORES")) > 0) {
            const Operacao nota = Operacao::daLinha(b, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                                    QStringLiteral("OPERACAO_VENDA"));
            operacoes.insere(nota.empresa, nota.revenda, nota.operacao);
            notas.insert(nota, std::floor(b.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime()));
        }
    if (operacoes.isEmpty())
        return;
    // Every payment of those invoices in the order made: a reversal reverses
    // the latest payment of its receivable of the same amount not reversed
    // yet, as the shares of an invoice of several cars are undone; failing
    // that, the latest payments with something left, its receivable's first,
    // across as many as it spans.
    const auto pagos = e_.consulta(SqlPagamentosNota(
        operacoes.condicao(QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA"), QStringLiteral("FMC.FATOPERACAO"))));
    struct Feito {
        PagamentoNota pagamento;
        PagamentoCredito pago;
        qint64 centavos = 0;
        qint64 restante = 0;  // not reversed yet
        QList<qint64> anteriores;  // the parts reversed so far
        double conta = 0;  // the day it counts in: the later of the invoice and the payment
    };
    QHash<Operacao, QList<Feito>> feitos;  // by invoice
    // The end is the day after the period's last one and is compared as exclusive, so the whole
    // last day belongs to the period.
    const double ini = std::floor(e_.ctx.tPvDataIni), fim = std::floor(e_.ctx.tPvDataFim) + 1;
    for (pagos->First(); !pagos->Eof(); pagos->Next()) {
        const TClientDataSet& p = *pagos;
        const PagamentoDaNota chave = PagamentoDaNota::daLinha(p, QStringLiteral("FATOPERACAO"));
        const Operacao& nota = chave.nota;
        const qint64 centavos = std::llround(numeroCampo(p, QStringLiteral("VAL_PAGAMENTO")) * 100);
        const double data = p.FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsDateTime();
        Feito feito{{pagamentoDaLinha(p), inteiroCampo(p, QStringLiteral("NRO_PAGAMENTO")), data,
                     numeroCampo(p, QStringLiteral("VAL_PAGAMENTO"))},
                    chave.pagamento,
                    centavos, centavos, {}, std::max(std::floor(data), notas.value(nota))};
        QList<Feito>& daNota = feitos[nota];
        if (feito.centavos < 0) {
            // Title and duplicate without the day, as a reversal is normally made on another day
            // than the payment it undoes.
            const QString recebivel = feito.pagamento.titulo.section(u'/', 0, 1);
            qint64 falta = -feito.centavos;
            // Takes as much of one payment as is still open and still needed. The first payment
            // touched becomes the entry in estornados_, which the path for old document rows uses;
            // the test on parcelas_ must therefore come before the append.
            auto estorna = [&](Feito& f) {
                const qint64 parte = std::min(f.restante, falta);
                if (parte <= 0)
                    return;
                if (!parcelas_.contains(chave))
                    estornados_.insert(chave, {f.pagamento, f.pago, parte, f.centavos});
                // The payment's whole amount is put in the value field for now, and devolveEstorno
                // turns it into the car's share. The earlier parts are copied before this one is
                // added, so that the list holds only what came before this reversal.
                parcelas_[chave].append(
                    {f.pago, f.conta, f.pagamento.valor, parte, f.centavos, f.anteriores, std::nullopt});
                f.anteriores.append(parte);
                f.restante -= parte;
                falta -= parte;
            };
            // The payment of the same amount not reversed yet.
            for (qsizetype k = daNota.size() - 1; k >= 0; --k) {
                Feito& f = daNota[k];
                // Only an untouched payment matches here. One that was partly reversed is left to
                // the passes below, even when its original amount is equal.
                if (f.centavos == falta && f.restante == f.centavos &&
                    f.pagamento.titulo.section(u'/', 0, 1) == recebivel) {
                    estorna(f);
                    break;
                }
            }
            // The first pass stays within the reversal's own receivable, the second goes to the
            // others, both from the latest payment back. With payments of 100 and 60 on the
            // receivable, a reversal of 120 takes the whole 60 and then 60 of the 100. If a match
            // above covered the reversal, falta is 0 and neither pass does anything.
            for (const bool doRecebivel : {true, false})
                for (qsizetype k = daNota.size() - 1; k >= 0 && falta > 0; --k)
                    if (daNota[k].centavos > 0 &&
                        (daNota[k].pagamento.titulo.section(u'/', 0, 1) == recebivel) == doRecebivel)
                        estorna(daNota[k]);
        }
        // Reversals join the list too, since their negative amounts are needed in the balances
        // summed below; the searches above pass over them.
        daNota.append(feito);
    }
    // The car's value per car is held while the car has a payment standing:
    // it goes back on the period's last reversal when the period ends with
    // none, and comes back on its first payment when an earlier period had
    // left it with none (a car first paid in the period credits it as its
    // first payment does).
    for (auto it = feitos.cbegin(); it != feitos.cend(); ++it) {
        qint64 antes = 0, depois = 0;
        bool pagoAntes = false;
        std::optional<PagamentoDaNota> primeiroNoPeriodo, ultimoEstorno;
        for (const Feito& f : it.value()) {
            // The first positive payment fixes the day the car's value was earned, which
            // devolveEstorno uses to find the tier when no record of it exists.
            if (f.centavos > 0 && !creditoDoCarro_.contains(it.key()))
                creditoDoCarro_.insert(it.key(), f.conta);
            // antes is the balance when the period opens and depois the balance when it closes, so
            // payments before the period enter both and those after it enter neither.
            if (f.conta < ini) {
                antes += f.centavos;
                pagoAntes = true;
            }
            if (f.conta >= fim)
                continue;
            depois += f.centavos;
            if (f.conta < ini)
                continue;
            const PagamentoDaNota chave{it.key(), f.pago};
            if (f.centavos < 0)
                ultimoEstorno = chave;
            else if (!primeiroNoPeriodo)
                primeiroNoPeriodo = chave;
        }
        // 100 paid before and -100 now: held at the start, nothing at the end, so the last
        // reversal gets -1. 100 and -100 before and 100 now: not held, then standing, so the first
        // payment gets 1. Paid and reversed within the same period also gives -1, which offsets
        // the value its first payment credits.
        const bool mantido = pagoAntes ? antes > 0 : primeiroNoPeriodo.has_value();
        if (mantido && depois <= 0 && ultimoEstorno)
            movimentosCarro_.insert(*ultimoEstorno, -1);
        else if (pagoAntes && !mantido && depois > 0 && primeiroNoPeriodo)
            movimentosCarro_.insert(*primeiroNoPeriodo, 1);
    }
}

// An empty result means that nothing was recorded for the document, and callers then fall back on
// stored rows or on computing. Once records exist the result is a number, 0 if none of them is
// this salesperson's or this rule's to take back.
std::optional<double> CalculoVeiculos::registroDe(const DocumentoCredito& documento, int vendedor)
{
    const auto it = registros_.constFind(documento);
    if (it == registros_.cend())
        return std::nullopt;
    // A rule that credited the document itself takes back its own credit
    // only; one that did not stands for the rules gone from the scheme.
    std::optional<double> proprio;
    for (const RegistroCredito& r : it.value())
        if (r.vendedor == vendedor && r.regra == e_.ctx.iPvCodRegra && retomadoAqui(r))
            proprio = addCents(proprio.value_or(0.0), r.valor);
    if (proprio)
        return proprio;
    double orfaos = 0;
    // The order of the tests matters: the claim inside retomadoPelaRegra is made only for credits
    // of this salesperson that this scheme takes back, so that it is not spent on another's.
    for (const RegistroCredito& r : it.value())
        if (r.vendedor == vendedor && retomadoAqui(r) && retomadoPelaRegra(r, documento))
            orfaos = addCents(orfaos, r.valor);
    return orfaos;
}

// Decides which single scheme takes a credit back, so that two schemes do not both do it. The
// crediting scheme keeps it while it still lists the salesperson, or when no scheme lists him;
// otherwise it passes to the first that does. For a credit of scheme 1.1.5 whose salesperson is
// now in 1.1.7 and 1.2.3, only 1.1.7 answers true.
bool CalculoVeiculos::retomadoAqui(const RegistroCredito& r) const
{
    FormulasDoVendedor& formulas =
        e_.montadoNaExecucao<FormulasDoVendedor>(QStringLiteral("CalculoVeiculos::FormulasDoVendedor"));
    if (!formulas.lidas) {
        formulas.lidas = true;
        const auto cds =
            e_.consulta(QStringLiteral("select EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR   from MCC_COMISSAO  order by "
                                       "EMPRESA, REVENDA, COD_COMISSAO"));
        for (cds->First(); !cds->Eof(); cds->Next()) {
            const std::tuple<int, int, int> formula{inteiroCampo(*cds, QStringLiteral("EMPRESA")),
                                                    inteiroCampo(*cds, QStringLiteral("REVENDA")),
                                                    inteiroCampo(*cds, QStringLiteral("COD_COMISSAO"))};
            // The column holds a comma-separated list of codes; blanks around a code are dropped
            // and entries that are not whole numbers are ignored.
            for (const QString& v : textoCampo(*cds, QStringLiteral("VENDEDOR")).split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int id = v.trimmed().toInt(&ok);
                if (ok)
                    formulas.porVendedor[id].append(formula);
            }
        }
    }
    const CalculationContext& c = e_.ctx;
    const std::tuple<int, int, int> credora{r.empresa, r.revenda, r.formula};
    const QList<std::tuple<int, int, int>> agora = formulas.porVendedor.value(r.vendedor);
    const std::tuple<int, int, int> retoma = agora.isEmpty() || agora.contains(credora) ? credora : agora.first();
    return retoma == std::tuple<int, int, int>{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula};
}

// The rule must be gone from the scheme before the claim is attempted, as the second operand runs
// only if the first holds. The key names the crediting scheme as well, so equal rule codes of two
// schemes remain separate claims.
bool CalculoVeiculos::retomadoPelaRegra(const RegistroCredito& r, const DocumentoCredito& documento)
{
    return !e_.RegrasDaFormula().contains(r.regra) &&
           e_.TomaCreditoOrfao(QStringLiteral("V|%1|%2|%3.%4.%5|")
                                   .arg(r.regra)
                                   .arg(r.vendedor)
                                   .arg(r.empresa)
                                   .arg(r.revenda)
                                   .arg(r.formula) +
                               documento.texto());
}

// Chooses who a take-back row is charged to: the salespeople recorded as credited, not today's,
// once any of the documents has a record. With no record at all today's list is returned
// unchanged.
QList<int> CalculoVeiculos::vendedoresDaRetomada(const QList<DocumentoCredito>& documentos,
                                                 const DocumentoCredito& linha, const QList<int>& hoje)
{
    if (registros_.isEmpty())
        return hoje;
    bool registrado = false;
    QList<int> vendedores;
    for (const DocumentoCredito& d : documentos) {
        const auto it = registros_.constFind(d);
        if (it == registros_.cend())
            continue;
        registrado = true;
        for (const RegistroCredito& r : it.value())
            if (!vendedores.contains(r.vendedor) && retomadoAqui(r))
                vendedores << r.vendedor;
    }
    if (!registrado)
        return hoje;
    QList<int> novos;
    // Each salesperson is handed out once for a given row, so a second call for the same row can
    // return an empty list. That means already dealt with, not unknown, and must not be replaced
    // by today's list. leCreditosPagos clears this memory.
    for (int v : vendedores)
        if (!retomadas_.contains({v, linha})) {
            retomadas_.insert({v, linha});
            novos << v;
        }
    return novos;
}

// The reversal is found by the invoice's operation, while the records are searched by the car's
// own FATOPERACAO. Each payment it undoes becomes one document of this car, so that every
// salesperson credited on any of them is considered.
QList<int> CalculoVeiculos::vendedoresDoEstorno(const TClientDataSet& b, const QList<int>& hoje)
{
    if (parcelas_.isEmpty() || registros_.isEmpty())
        return hoje;
    const auto it = parcelas_.constFind(PagamentoDaNota::daLinha(b, QStringLiteral("OPERACAO_VENDA")));
    if (it == parcelas_.cend())
        return hoje;
    const DocumentoCredito linha = DocumentoCredito::daLinha(b, QStringLiteral("FATOPERACAO"));
    QList<DocumentoCredito> reversos;
    for (const CreditoDevolvido::Parcela& p : it.value())
        reversos << DocumentoCredito{linha.empresa, linha.revenda, linha.operacao, linha.veiculo, p.pago};
    return vendedoresDaRetomada(reversos, linha, hoje);
}

// Prepares for one row what comissaoPorVeiculo needs to take credits back or to move the car's
// value. It needs the maps of both leEstornos and leCreditosPagos. A calculator that only counts
// skips it.
void CalculoVeiculos::devolveEstorno(int vendedor, const TClientDataSet& b)
{
    if (contagem_ || (estornados_.isEmpty() && movimentosCarro_.isEmpty()))
        return;
    const int empresa = inteiroCampo(b, QStringLiteral("EMPRESA"));
    const int revenda = inteiroCampo(b, QStringLiteral("REVENDA"));
    const int operacao = inteiroCampo(b, QStringLiteral("FATOPERACAO"));
    const QString veiculo = textoCampo(b, QStringLiteral("VEICULO"));
    const PagamentoDaNota chave = PagamentoDaNota::daLinha(b, QStringLiteral("OPERACAO_VENDA"));
    const auto it = estornados_.constFind(chave);
    const int movimento = movimentosCarro_.value(chave);
    if (it == estornados_.cend() && movimento == 0)
        return;
    CreditoDevolvido credito;
    // A row that only brings the car back has no reversed payment, so the 0.0 leaves the invoice's
    // day as the date.
    credito.dataUnidade = credito.dataPagamento = std::max(
        b.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime(), it != estornados_.cend() ? it->pagamento.data : 0.0);
    credito.operacaoVenda = operacao;
    // What the payments reversed and the car were credited: as the paid
    // periods recorded them, else (not paid) as their periods compute them.
    // A payment whose paid period kept only its document row (paid before
    // the records were kept) is read as it was then.
    const double pagamento = numeroCampo(b, QStringLiteral("VAL_PAGAMENTO"));
    // The row's car may be one of several on the invoice; this is its fraction of the payment. A
    // payment of zero uses 1.0 to avoid the division.
    const double fatia = pagamento != 0 ? pagamentoCarro(b) / pagamento : 1.0;
    bool antigo = false;
    const Operacao& nota = chave.nota;
    for (CreditoDevolvido::Parcela p : parcelas_.value(chave)) {
        // The car's share of the payment reversed, as the payment's period
        // credited it.
        p.valorCarro = parteDoPagamento(nota, p.pago, veiculo).value_or(p.valorCarro * fatia);
        p.gravado = registroDe({empresa, revenda, operacao, veiculo, p.pago}, vendedor);
        if (p.gravado)
            p.tomado = tomados_.value({{empresa, revenda, operacao, veiculo, p.pago}, vendedor});
        // The payment's period is closed but kept no record of it, so the credit is fixed at 0 and
        // not recomputed with today's rule. If a document row does exist, antigo sends the whole
        // reversal down the older path below.
        if (!p.gravado && !periodosPagos_.isEmpty() && periodosPagos_.contains(qint64(periodoDe(p.data).first))) {
            const DocumentoCredito pago{empresa, revenda, operacao, veiculo, p.pago};
            antigo = antigo || comissoesPagas_.contains({vendedor, pago, std::nullopt}) ||
                     comissoesPagas_.contains(
                         CreditoPago::semNumero(vendedor, pago, std::llround(p.valorCarro * 100)));
            p.gravado = 0.0;
        }
        credito.parcelas.append(p);
    }
    // The older path hands over one commission amount instead of parts: the list is emptied and
    // registros is not set, so comissaoPorVeiculo uses comissaoPaga.
    if (antigo && it != estornados_.cend()) {
        // The reversed payment's stored row: its share of it for a partial
        // cancellation.
        const bool inteiro = it->parte == it->total;
        credito.parcelas.clear();
        // Rows without a number are met by the original amount, which a partial reversal must
        // first be scaled back to. For -30 taken from a payment of 100 the search uses 30 * 100 /
        // 30 = 100.
        credito.comissaoPaga = creditoPagoDe(
            vendedor, {empresa, revenda, operacao, veiculo, it->pago},
            std::llround((inteiro ? -pagamentoCarro(b) : -pagamentoCarro(b) * double(it->total) / double(it->parte)) *
                         100),
            credito.dataPagamento);
        // What was found is the credit of the whole payment, so a partial reversal keeps its
        // proportion only: 10.00 on a payment of 100 reversed by 30 gives 3.00.
        if (credito.comissaoPaga && !inteiro)
            credito.comissaoPaga =
                double(shareCents(std::llround(*credito.comissaoPaga * 100), {it->parte, it->total - it->parte})
                           .first()) /
                100;
        creditosDevolvidos_.insert(e_.ctx.iPvIdx, credito);
        return;
    }
    // Setting this makes comissaoPorVeiculo settle part by part, and makes registraCreditos write
    // a record against each payment reversed.
    credito.registros = true;
    credito.movimentoCarro = movimento;
    credito.dataCarro = creditoDoCarro_.value(nota, credito.dataUnidade);
    if (movimento != 0)
        credito.valorCarroGravado = valorCarroRegistrado({empresa, revenda, operacao, veiculo, {}}, vendedor);
    // The entry is filed under the context's current iPvIdx, so the call must be made while that
    // index stands for this row.
    creditosDevolvidos_.insert(e_.ctx.iPvIdx, credito);
}

// Queues the records that leRegistros will read in later periods, so the types and signs written
// here must agree with what it expects. A row without a payment day leaves no record.
void CalculoVeiculos::registraCreditos(double credito, double parteCarro, const CreditoDevolvido* devolvido,
                                       const QList<qint64>& tomados)
{
    const TClientDataSet& docs = e_.cdsAnaliticoVeiculo;
    const TField& data = docs.FieldByName(QStringLiteral("DTA_PAGAMENTO"));
    if (data.IsNull() || data.AsDateTime() == 0)
        return;
    const CalculationContext& c = e_.ctx;
    CalculationEngine::CreditoVeiculo r;
    r.empresaOperacao = inteiroCampo(docs, QStringLiteral("EMPRESA_FATOPERACAO"));
    r.revendaOperacao = inteiroCampo(docs, QStringLiteral("REVENDA_FATOPERACAO"));
    // The sale's own operation is preferred where it is known, so that later lookups find the
    // record under the sale's document.
    r.operacao = devolvido && devolvido->operacaoVenda != 0 ? devolvido->operacaoVenda
                                                            : inteiroCampo(docs, QStringLiteral("FATOPERACAO"));
    r.veiculo = textoCampo(docs, QStringLiteral("VEICULO"));
    r.titulo = inteiroCampo(docs, QStringLiteral("TITULO"));
    r.duplicata = textoCampo(docs, QStringLiteral("DUPLICATA")).trimmed();
    r.nroPagamento = inteiroCampo(docs, QStringLiteral("NRO_PAGAMENTO"));
    r.dataPagamento = data.AsDateTime();
    r.valorPagamento = numeroCampo(docs, QStringLiteral("VAL_PAGAMENTO"));
    QList<CalculationEngine::CreditoVeiculo>& lista = e_.creditosVeiculo[CalculationEngine::chaveCreditosVeiculo(
        c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula, inteiroCampo(docs, QStringLiteral("VENDEDOR")),
        c.iPvCodRegra)];
    // A return row's payment is its sale's, taken back: "D".
    r.tipo = textoCampo(docs, QStringLiteral("TIPO_VENDA")) == QLatin1String("DV") ? QStringLiteral("D")
                                                                                  : QStringLiteral("P");
    // The car's part is taken out and gets its own record below, so that the two add up to the
    // row's commission: 150 with a car part of 50 is kept as 100 and 50.
    r.valorComissao = addCents(credito, -parteCarro);
    lista.append(r);
    // What it took of each payment it reverses, against that payment.
    if (devolvido && devolvido->registros)
        for (qsizetype i = 0; i < devolvido->parcelas.size() && i < tomados.size(); ++i) {
            const CreditoDevolvido::Parcela& p = devolvido->parcelas[i];
            CalculationEngine::CreditoVeiculo t = r;
            t.tipo = QStringLiteral("T");
            t.titulo = p.pago.titulo;
            t.duplicata = p.pago.duplicata;
            t.nroPagamento = p.pago.nro;
            t.dataPagamento = double(p.pago.dia);
            // Both amounts are stored negative because leRegistros subtracts them to build its
            // totals. The part is in the payment's cents, the unit parteDoCredito compares with
            // its total.
            t.valorPagamento = -double(p.parte) / 100;
            t.valorComissao = -double(tomados[i]) / 100;
            lista.append(t);
        }
    // The sign is kept: positive when the car's value is credited or comes back, negative when it
    // is taken back. leRegistros lets only a positive one replace the value it already holds.
    if (parteCarro != 0) {
        r.tipo = QStringLiteral("C");
        r.valorComissao = parteCarro;
        lista.append(r);
    }
}

}  // namespace commissions
