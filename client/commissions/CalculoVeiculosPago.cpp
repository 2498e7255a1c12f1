// The vehicle calculator's paid credits: what the scheme's paid periods
// stored for a sale, which a return or a reversed payment takes back.
#include "client/commissions/CalculoVeiculos.h"

#include "client/commissions/ValoresCampo.h"

#include <algorithm>
#include <cmath>

namespace commissions {

using namespace veiculos;

namespace veiculos {

// The key of a credit a paid period stored: the credited salesperson, the
// sale's operation and car, and on the paid value the payment (receivable,
// day and number) or, for the cost formula, the period's first day.
QString chaveCreditoPago(int vendedor, int empresa, int revenda, int operacao, const QString& veiculo,
                         const QString& pagamento)
{
    return QString::number(vendedor) + u'|' + chaveOperacao(empresa, revenda, operacao) + u'|' + veiculo + u'|' +
           pagamento;
}

// The payment of a row of the paid value: its receivable, day and, with
// `numero`, its number in the receivable (two payments of one day are two
// credits); empty on the other bases. A row paid before the number was
// stored has none.
QString pagamentoDaLinha(const TClientDataSet& b, bool numero)
{
    const TField* data = b.FindField(QStringLiteral("DTA_PAGAMENTO"));
    if (!data || data->IsNull() || data->AsDateTime() == 0)
        return {};
    const TField* nro = numero ? b.FindField(QStringLiteral("NRO_PAGAMENTO")) : nullptr;
    return QString::number(inteiroCampo(b, QStringLiteral("TITULO"))) + u'/' +
           textoCampo(b, QStringLiteral("DUPLICATA")).trimmed() + u'/' +
           QString::number(qint64(std::floor(data->AsDateTime()))) + u'/' +
           (nro && !nro->IsNull() ? nro->AsString().trimmed() : QString());
}

// After a payment's receivable and day (pagamentoDaLinha without its
// number), its amount in cents: a row stored before payments carried their
// number is told from another payment of its receivable that day by it.
QString valorPago(double valor)
{
    return QStringLiteral("R") + QString::number(std::llround(valor * 100));
}

}  // namespace veiculos

void CalculoVeiculos::leCreditosPagos(TClientDataSet& b, const QString& campoOperacao, bool soEstornos)
{
    comissoesPagas_.clear();
    custeiosPagos_.clear();
    periodosPagos_.clear();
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
    for (const CalculationEngine::PeriodoPago& p : e_.PeriodosPagosFormula()) {
        periodosPagos_.insert(qint64(p.inicio));
        inicios.insert(p.codigo, qint64(p.inicio));
        codigos << QString::number(p.codigo);
    }
    if (codigos.isEmpty())
        return;
    Operacoes operacoes;
    for (b.First(); !b.Eof(); b.Next()) {
        if (soEstornos && numeroCampo(b, QStringLiteral("VAL_PAGAMENTO")) >= 0)
            continue;
        const int empresa = inteiroCampo(b, QStringLiteral("EMPRESA"));
        const int revenda = inteiroCampo(b, QStringLiteral("REVENDA"));
        operacoes.insere(empresa, revenda, inteiroCampo(b, campoOperacao));
    }
    if (operacoes.isEmpty())
        return;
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
        if (regra != c.iPvCodRegra && e_.RegrasDaFormula().contains(regra))
            continue;
        auto chave = [&](const QString& qual) {
            return chaveCreditoPago(
                inteiroCampo(l, QStringLiteral("VENDEDOR")), inteiroCampo(l, QStringLiteral("EMPRESA_FATOPERACAO")),
                inteiroCampo(l, QStringLiteral("REVENDA_FATOPERACAO")), inteiroCampo(l, QStringLiteral("FATOPERACAO")),
                textoCampo(l, QStringLiteral("VEICULO")), qual);
        };
        // A row stored before payments carried their number is met by its
        // receivable, day and amount.
        const bool semNumero = l.FieldByName(QStringLiteral("NRO_PAGAMENTO")).IsNull() &&
                               !pagamentoDaLinha(l, false).isEmpty();
        const QString credito =
            chave(pagamentoDaLinha(l, true) +
                  (semNumero ? valorPago(numeroCampo(l, QStringLiteral("VAL_PAGAMENTO"))) : QString()));
        QMap<int, double>& pagas = comissoesPagas_[credito];
        if (!pagas.contains(regra))
            pagas.insert(regra, numeroCampo(l, QStringLiteral("VAL_COMISSAO")));
        double& custeio =
            custeiosPagos_[chave(QString::number(inicios.value(inteiroCampo(l, QStringLiteral("COD_PERIODO")))))][regra];
        custeio = addCents(custeio, numeroCampo(l, QStringLiteral("VAL_COMISSAO_CUSTEIO")));
    }
}

std::optional<double> CalculoVeiculos::creditoPago(int vendedor, const TClientDataSet& b, double data)
{
    return creditoPagoDe(vendedor, inteiroCampo(b, QStringLiteral("EMPRESA")), inteiroCampo(b, QStringLiteral("REVENDA")),
                         inteiroCampo(b, QStringLiteral("FATOPERACAO_ORIGINAL")), textoCampo(b, QStringLiteral("VEICULO")),
                         pagamentoDaLinha(b, true), pagamentoDaLinha(b, false) + valorPago(pagamentoCarro(b)), data);
}

std::optional<double> CalculoVeiculos::creditoPagoDe(int vendedor, int empresa, int revenda, int operacao,
                                                     const QString& veiculo, const QString& pagamento,
                                                     const QString& pagamentoSemNumero, double data)
{
    if (periodosPagos_.isEmpty())
        return std::nullopt;
    // Each payment meets its own row; a row paid before payments were
    // stored with their number is met by receivable, day and amount.
    QString credito = chaveCreditoPago(vendedor, empresa, revenda, operacao, veiculo, pagamento);
    auto it = comissoesPagas_.constFind(credito);
    if (it == comissoesPagas_.cend()) {
        credito = chaveCreditoPago(vendedor, empresa, revenda, operacao, veiculo, pagamentoSemNumero);
        it = comissoesPagas_.constFind(credito);
    }
    if (it != comissoesPagas_.cend())
        return pagoPorRegra(it.value(), credito).value_or(0.0);
    if (periodosPagos_.contains(qint64(periodoDe(data).first)))
        return 0.0;
    return std::nullopt;
}

std::optional<double> CalculoVeiculos::custeioPago(int vendedor, const TClientDataSet& b, double dataUnidade)
{
    if (periodosPagos_.isEmpty())
        return std::nullopt;
    const qint64 inicio = qint64(periodoDe(dataUnidade).first);
    if (!periodosPagos_.contains(inicio))
        return std::nullopt;
    const QString credito = chaveCreditoPago(
        vendedor, inteiroCampo(b, QStringLiteral("EMPRESA")), inteiroCampo(b, QStringLiteral("REVENDA")),
        inteiroCampo(b, QStringLiteral("FATOPERACAO_ORIGINAL")), textoCampo(b, QStringLiteral("VEICULO")),
        QString::number(inicio));
    return pagoPorRegra(custeiosPagos_.value(credito), QStringLiteral("C|") + credito).value_or(0.0);
}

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

void CalculoVeiculos::leEstornos(TClientDataSet& b)
{
    estornados_.clear();
    if (sPvAplicarSobre != QLatin1String("P") || sPvTipoCalculoVeiculos != QLatin1String("V"))
        return;
    Operacoes operacoes;
    for (b.First(); !b.Eof(); b.Next())
        if (numeroCampo(b, QStringLiteral("VAL_PAGAMENTO")) < 0)
            operacoes.insere(inteiroCampo(b, QStringLiteral("EMPRESA")), inteiroCampo(b, QStringLiteral("REVENDA")),
                             inteiroCampo(b, QStringLiteral("OPERACAO_VENDA")));
    if (operacoes.isEmpty())
        return;
    // Every payment of those invoices in the order made: a reversal reverses
    // the latest payment of its receivable of the same amount not reversed
    // yet, as the shares of an invoice of several cars are undone.
    const auto pagos = e_.consulta(SqlPagamentosNota(
        operacoes.condicao(QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA"), QStringLiteral("FMC.FATOPERACAO"))));
    struct Feito {
        PagamentoNota pagamento;
        qint64 centavos = 0;
        qint64 restante = 0;  // not reversed yet
    };
    QHash<QString, QList<Feito>> feitos;  // by invoice
    for (pagos->First(); !pagos->Eof(); pagos->Next()) {
        const TClientDataSet& p = *pagos;
        const QString nota = chaveOperacao(inteiroCampo(p, QStringLiteral("EMPRESA")),
                                           inteiroCampo(p, QStringLiteral("REVENDA")),
                                           inteiroCampo(p, QStringLiteral("FATOPERACAO")));
        const qint64 centavos = std::llround(numeroCampo(p, QStringLiteral("VAL_PAGAMENTO")) * 100);
        const Feito feito{{pagamentoDaLinha(p, false), inteiroCampo(p, QStringLiteral("NRO_PAGAMENTO")),
                           p.FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsDateTime(),
                           numeroCampo(p, QStringLiteral("VAL_PAGAMENTO"))},
                          centavos, centavos};
        QList<Feito>& daNota = feitos[nota];
        if (feito.centavos < 0) {
            const QString recebivel = feito.pagamento.titulo.section(u'/', 0, 1);
            auto estorna = [&](auto aceita) {
                for (qsizetype k = daNota.size() - 1; k >= 0; --k) {
                    Feito& f = daNota[k];
                    if (f.centavos <= 0 || f.pagamento.titulo.section(u'/', 0, 1) != recebivel || !aceita(f))
                        continue;
                    const qint64 parte = std::min(f.restante, -feito.centavos);
                    f.restante -= parte;
                    const auto primeiro = std::find_if(daNota.cbegin(), daNota.cend(),
                                                       [](const Feito& x) { return x.centavos > 0; });
                    estornados_.insert(nota + u'|' + pagamentoDaLinha(p, true),
                                       {f.pagamento, parte, f.centavos, &*primeiro == &f});
                    return true;
                }
                return false;
            };
            // The payment of the same amount not reversed yet; else one
            // with enough of it left.
            if (!estorna([&](const Feito& f) { return f.restante == f.centavos && f.centavos == -feito.centavos; }))
                estorna([&](const Feito& f) { return f.restante >= -feito.centavos; });
        }
        daNota.append(feito);
    }
    // The value per car goes back only with a car left unpaid over all its
    // invoice's payments (one paid again counted its own amounts once).
    for (auto it = estornados_.begin(); it != estornados_.end(); ++it) {
        if (!it->primeiro)
            continue;
        qint64 liquido = 0;
        for (const Feito& f : std::as_const(feitos[it.key().section(u'|', 0, 0)]))
            liquido += f.centavos;
        it->primeiro = liquido <= 0;
    }
}

void CalculoVeiculos::devolveEstorno(int vendedor, const TClientDataSet& b)
{
    if (estornados_.isEmpty())
        return;
    const int empresa = inteiroCampo(b, QStringLiteral("EMPRESA"));
    const int revenda = inteiroCampo(b, QStringLiteral("REVENDA"));
    const auto it = estornados_.constFind(chaveOperacao(empresa, revenda, inteiroCampo(b, QStringLiteral("OPERACAO_VENDA"))) +
                                          u'|' + pagamentoDaLinha(b, true));
    if (it == estornados_.cend())
        return;
    // The reversed payment was credited in the period holding the later of
    // the invoice and that payment; what it stored there (its tiers as
    // that period computed now would find them when it is not paid).
    // A partial cancellation takes back its share of what the payment was
    // credited.
    const PagamentoNota& pago = it->pagamento;
    const bool inteiro = it->parte == it->total;
    CreditoDevolvido credito;
    credito.dataUnidade = credito.dataPagamento =
        std::max(b.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime(), pago.data);
    credito.comissaoPaga = creditoPagoDe(
        vendedor, empresa, revenda, inteiroCampo(b, QStringLiteral("FATOPERACAO")),
        textoCampo(b, QStringLiteral("VEICULO")), pago.titulo + QString::number(pago.nro),
        pago.titulo + valorPago(inteiro ? -pagamentoCarro(b) : -pagamentoCarro(b) * double(it->total) / double(it->parte)),
        credito.dataPagamento);
    if (credito.comissaoPaga && !inteiro)
        credito.comissaoPaga =
            double(shareCents(std::llround(*credito.comissaoPaga * 100), {it->parte, it->total - it->parte}).first()) /
            100;
    credito.valorDoCarro = it->primeiro && inteiro;
    creditosDevolvidos_.insert(e_.ctx.iPvIdx, credito);
}

}  // namespace commissions
