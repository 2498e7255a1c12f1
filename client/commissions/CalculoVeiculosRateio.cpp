// The vehicle calculator on the paid value: a payment of an invoice of
// several cars shared among them, each car never paid beyond its value and a
// reversal undoing the shares of the payment it reverses.
#include "client/commissions/CalculoVeiculos.h"

#include "client/commissions/ValoresCampo.h"

#include <algorithm>
#include <cmath>

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace rateioVeiculos {

bool devolvido(const CarroNota& carro, double data)
{
    return carro.devolucao != 0 && std::floor(carro.devolucao) <= std::floor(data);
}

// Each car's share, in cents, of `pagamento` made on `data`: those not
// returned by that day share it in proportion to their values (shareCents:
// equal shares when they add up to nothing, each car's share its exact part
// rounded down or up, the earlier car first among equals), so that the shares
// add up to the payment whatever its sign and none is of the other sign. A
// car returned by then takes nothing.
QList<qint64> partesProporcionais(double pagamento, double data, const QList<CarroNota>& carros)
{
    QList<qsizetype> vivos;
    QList<qint64> pesos, partes(carros.size(), 0);
    for (qsizetype i = 0; i < carros.size(); ++i)
        if (!devolvido(carros[i], data)) {
            vivos << i;
            pesos << std::llround(carros[i].valor * 100);
        }
    const QList<qint64> rateio = shareCents(std::llround(pagamento * 100), pesos);
    for (qsizetype k = 0; k < vivos.size(); ++k)
        partes[vivos[k]] = rateio[k];
    return partes;
}

}  // namespace rateioVeiculos

QString CalculoVeiculos::SqlPagamentosNota(const QString& condicao) const
{
    return QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, ft.TITULO, ft.DUPLICATA, "
                          "ftp.NRO_PAGAMENTO, ftp.DTA_PAGAMENTO,        (ftp.VAL_PAGAMENTO - coalesce(ftp.VAL_DESCONTO, "
                          "0)) as VAL_PAGAMENTO   from FAT_MOVIMENTO_CAPA FMC, FIN_TITULO ft, FIN_TITULO_PAGAMENTO ftp "
                          " where FMC.STATUS = 'F'   and ft.EMPRESA = FMC.EMPRESA  and ft.REVENDA = FMC.REVENDA  and "
                          "ft.OPERACAO = FMC.OPERACAO  and ftp.EMPRESA = ft.EMPRESA  and ftp.REVENDA = ft.REVENDA  and "
                          "ftp.TITULO = ft.TITULO  and ftp.DUPLICATA = ft.DUPLICATA  and ftp.CLIENTE = ft.CLIENTE  and "
                          "ftp.TIPO = ft.TIPO   and (") +
           condicao +
           QStringLiteral(") order by FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, ftp.DTA_PAGAMENTO, ft.TITULO, "
                          "ft.DUPLICATA, ftp.NRO_PAGAMENTO");
}

QString CalculoVeiculos::tituloPagamento(const TClientDataSet& b)
{
    return textoCampo(b, QStringLiteral("TITULO")) + u'/' + textoCampo(b, QStringLiteral("DUPLICATA"));
}

void CalculoVeiculos::rateiaPagamentos(const veiculos::Operacao& nota, const QList<CarroNota>& carros,
                                       const QList<PagamentoNota>& pagamentos)
{
    const qsizetype n = carros.size();
    QList<qint64> creditado(n, 0), teto(n, 0);
    for (qsizetype i = 0; i < n; ++i)
        teto[i] = std::max<qint64>(0, std::llround(carros[i].valor * 100));
    struct Feito {
        QString titulo;
        qint64 valor;
        QList<qint64> partes;
        bool estornado = false;
    };
    QList<Feito> feitos;
    for (const PagamentoNota& p : pagamentos) {
        const qint64 valor = std::llround(p.valor * 100);
        // A reversal undoes the latest payment of its receivable of the same
        // amount not reversed yet, car by car, except for a car returned by
        // then (its return took its share back).
        qsizetype desfeito = -1;
        if (valor < 0)
            for (qsizetype k = feitos.size() - 1; k >= 0 && desfeito < 0; --k)
                if (!feitos[k].estornado && feitos[k].titulo == p.titulo && feitos[k].valor == -valor)
                    desfeito = k;
        QList<qint64> partes(n, 0);
        if (desfeito >= 0) {
            feitos[desfeito].estornado = true;
            for (qsizetype i = 0; i < n; ++i)
                if (!rateioVeiculos::devolvido(carros[i], p.data))
                    partes[i] = -std::min(feitos[desfeito].partes[i], creditado[i]);
        } else {
            partes = rateioVeiculos::partesProporcionais(p.valor, p.data, carros);
            // A car is never paid beyond its value: what the customer pays
            // over it (a returned car's part left in the receivables) is
            // nobody's.
            if (valor > 0)
                for (qsizetype i = 0; i < n; ++i)
                    partes[i] = std::min(partes[i], std::max<qint64>(0, teto[i] - creditado[i]));
        }
        for (qsizetype i = 0; i < n; ++i) {
            creditado[i] += partes[i];
            partesPagamento_.insert({nota, p.titulo, p.nro, carros[i].veiculo}, static_cast<double>(partes[i]) / 100.0);
        }
        feitos.append({p.titulo, valor, partes});
    }
}

std::optional<double> CalculoVeiculos::parteDoPagamento(const veiculos::Operacao& nota,
                                                        const veiculos::PagamentoCredito& pagamento,
                                                        const QString& veiculo) const
{
    const auto parte = partesPagamento_.constFind(
        {nota, QString::number(pagamento.titulo) + u'/' + pagamento.duplicata, pagamento.nro, veiculo});
    if (parte == partesPagamento_.cend())
        return std::nullopt;
    return parte.value();
}

double CalculoVeiculos::pagamentoCarro(const TClientDataSet& b) const
{
    const double pagamento = numeroCampo(b, QStringLiteral("VAL_PAGAMENTO"));
    const TField* carros = b.FindField(QStringLiteral("CARROS_NOTA"));
    if (carrosNota_.isEmpty() || !carros || carros->AsInteger() < 2)
        return pagamento;
    const veiculos::Operacao nota = veiculos::Operacao::daLinha(b, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                                               QStringLiteral("OPERACAO_VENDA"));
    const auto it = carrosNota_.constFind(nota);
    if (it == carrosNota_.cend())
        return pagamento;
    const QString veiculo = textoCampo(b, QStringLiteral("VEICULO"));
    const auto parte =
        partesPagamento_.constFind({nota, tituloPagamento(b), inteiroCampo(b, QStringLiteral("NRO_PAGAMENTO")), veiculo});
    if (parte != partesPagamento_.cend())
        return parte.value();
    // A payment not read with the invoice's: its share alone, in proportion
    // to the values; a car not among the invoice's cars takes it whole.
    const double data = b.FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsDateTime();
    const QList<qint64> partes = rateioVeiculos::partesProporcionais(pagamento, data, it.value());
    for (qsizetype i = 0; i < it.value().size(); ++i)
        if (it.value()[i].veiculo == veiculo)
            return static_cast<double>(partes[i]) / 100.0;
    return pagamento;
}

}  // namespace commissions
