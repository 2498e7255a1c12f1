// The workshop calculator's franchise passes: the franchise of the work
// orders closed in the period (less what the counted lines kept of it) and,
// under the mechanic rule, the franchise discount of each mechanic's invoiced
// services.
#include <algorithm>

#include "client/commissions/CalculoOficina.h"
#include "client/commissions/ValoresCampo.h"
#include "client/utils/FiltrosSQL.h"

namespace commissions {

using oficina::chaveOS;
using oficina::textoFranquiaNasLinhas;

QHash<QString, double> CalculoOficina::franquiaNasLinhas(bool servicos, bool pecas, bool porMecanico)
{
    QHash<QString, double> valores;
    if (!e_.ctx.bPvNaoSubtrairFranquia)
        return valores;  // the lines keep none of the franchise
    const QString sql = textoFranquiaNasLinhas(e_, servicos, pecas);
    if (sql.isEmpty())
        return valores;
    TClientDataSet& cds = e_.consultaDaExecucao(sql);
    for (cds.First(); !cds.Eof(); cds.Next()) {
        QString chave = chaveOS(cds);
        if (porMecanico)
            chave += u'|' + textoCampo(cds, QStringLiteral("MECANICO"));
        valores[chave] = addCents(valores.value(chave), numeroCampo(cds, QStringLiteral("FRANQUIA")));
    }
    return valores;
}

void CalculoOficina::franquia()
{
    const QHash<QString, double> naLinhas = franquiaNasLinhas(bPvServicos, bPvPecas, false);
    percorre(QStringLiteral("Vendas Franquia ..."), e_.ctx.po.sPvSql_VendaFranquia, [&](TClientDataSet& b) {
        DocumentoOficina d{QStringLiteral("VF"), QStringLiteral("VENDA FRANQUIA"), QStringLiteral("F"), QString()};
        d.nota = notaDaOS(QStringLiteral("F"), b);
        const double valor = numeroCampo(b, QStringLiteral("VALOR_VENDA"));
        const double fPecas = numeroCampo(b, QStringLiteral("VALOR_FRANQUIA_PECAS"));
        const double fServicos = numeroCampo(b, QStringLiteral("VALOR_FRANQUIA_SERVICOS"));
        const double desconto = numeroCampo(b, QStringLiteral("VALOR_DESCONTO_FRANQUIA"));
        // Considering both, the base holds both franchise values, so that both
        // discount shares come off it.
        if (bPvServicos && bPvPecas)
            d.venda = addCents(fServicos, fPecas);
        else if (bPvServicos)
            d.venda = fServicos;
        else if (bPvPecas)
            d.venda = fPecas;
        else
            d.venda = valor;
        // The discount comes off whichever side holds the franchise, in
        // proportion when both do: a franchise wholly on services (or parts)
        // loses its whole discount there.
        if (desconto > 0 && (fServicos > 0 || fPecas > 0)) {
            const QString motivo =
                QStringLiteral("Divisão por zero na partilha do desconto da franquia da O.S. %1.").arg(textoCampo(b, QStringLiteral("NRO_OS")));
            if (bPvServicos)
                d.venda = addCents(d.venda, -roundCents(desconto * CalculationEngine::divide(fServicos, desconto + valor, motivo)));
            if (bPvPecas)
                d.venda = addCents(d.venda, -roundCents(desconto * CalculationEngine::divide(fPecas, desconto + valor, motivo)));
        }
        // What the counted lines keep of the franchise was credited with them.
        if (const double mantido = naLinhas.value(chaveOS(b)); mantido > 0)
            d.venda = std::max(0.0, addCents(d.venda, -mantido));
        credita(b, d, QStringLiteral("OF"));
    });
}

void CalculoOficina::franquiaMecanico()
{
    const QString categorias = textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("CATEGORIA_SERVICO"));
    const QHash<QString, double> naLinhas = franquiaNasLinhas(bPvServicos, false, true);
    percorre(QStringLiteral("Vendas Franquia - Mecânico..."), e_.ctx.po.sPvSql_VendaFranquia, [&](TClientDataSet& b) {
        const int empresa = inteiroCampo(b, QStringLiteral("EMPRESA"));
        const int revenda = inteiroCampo(b, QStringLiteral("REVENDA"));
        const int vendedor = inteiroCampo(b, QStringLiteral("VENDEDOR"));
        const int mecanico = BuscaMecanico(empresa, revenda, vendedor);
        // The mechanic's lines kept their franchise discount in their value:
        // only what the invoices give beyond it is added.
        const double valor = addCents(
            BuscaFranquiaMecanico(empresa, revenda, mecanico, categorias, inteiroCampo(b, QStringLiteral("NRO_OS"))),
            -naLinhas.value(chaveOS(b) + u'|' + QString::number(mecanico)));
        if (valor <= 0)
            return;
        DocumentoOficina d{QStringLiteral("VF"), QStringLiteral("VENDA FRANQUIA"), QStringLiteral("F"), QString(), valor};
        d.nota = notaDaOS(QStringLiteral("F"), b);
        GravaAnaliticoOficina(vendedor, b, d);
        e_.GravaRegraComissao(QStringLiteral("OF"), vendedor, valor, 0, 0, 0, 0, 0, 0, valor, 0);
    });
}

int CalculoOficina::BuscaMecanico(int empresa, int revenda, int usuario)
{
    const QString chave = QStringLiteral("%1.%2.%3").arg(empresa).arg(revenda).arg(usuario);
    if (const auto it = mecanicos_.constFind(chave); it != mecanicos_.cend())
        return it.value();
    const auto cds = e_.consulta(QStringLiteral("SELECT MECANICO FROM OFI_MECANICO WHERE EMPRESA = ") +
                                 QString::number(empresa) + QStringLiteral(" AND REVENDA = ") +
                                 QString::number(revenda) + QStringLiteral(" AND USUARIO = ") +
                                 QString::number(usuario));
    int mecanico = 0;
    if (!cds->IsEmpty()) {
        cds->First();
        mecanico = inteiroCampo(*cds, QStringLiteral("MECANICO"));
    }
    mecanicos_.insert(chave, mecanico);
    return mecanico;
}

double CalculoOficina::BuscaFranquiaMecanico(int empresa, int revenda, int mecanico, const QString& categorias,
                                             int nroOs)
{
    if (!bPvServicos)
        return 0;  // the discount lives on the service lines
    const QString chave = QStringLiteral("%1.%2.%3|%4").arg(empresa).arg(revenda).arg(mecanico).arg(categorias.trimmed());
    if (const auto it = franquias_.constFind(chave); it != franquias_.cend())
        return it->value(nroOs, 0);
    // One statement for all the mechanic's work orders, grouped by work order:
    // each group sums the rows the one-work-order statement would (a work
    // order without any sums 0 there too).
    QString sql =
        QStringLiteral("SELECT FMC.NRO_OS, COALESCE(SUM(COALESCE(FMS.VAL_DESCONTO_FRANQUIA, 0)), 0) VALOR FROM "
                       "FAT_MOVIMENTO_CAPA "
                       "FMC INNER JOIN FAT_MOVIMENTO_SERVICO FMS ON FMS.EMPRESA = FMC.EMPRESA AND FMS.REVENDA = "
                       "FMC.REVENDA AND FMS.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL AND FMS.SERIE_NOTA_FISCAL "
                       "= FMC.SERIE_NOTA_FISCAL AND FMS.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND FMS.CONTADOR = "
                       "FMC.CONTADOR WHERE FMC.EMPRESA = ") +
        QString::number(empresa) + QStringLiteral(" AND FMC.REVENDA = ") + QString::number(revenda) +
        QStringLiteral(" AND FMC.NRO_OS IS NOT NULL AND FMC.TIPO_OS <> 'F' AND FMC.STATUS = 'F' "
                       "AND COALESCE(FMC.TOT_SERVICOS, 0) > 0 AND FMS.MECANICO = ") +
        QString::number(mecanico);
    if (!categorias.trimmed().isEmpty())
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM OFI_SERVICO OS WHERE OS.EMPRESA = "
                              "FMS.EMPRESA AND OS.SERVICO = FMS.SERVICO AND ") +
               MontaFiltroChaveComposta(categorias.trimmed(), QStringLiteral("EMPRESA;CATEGORIA_SERVICO"),
                                        QStringLiteral("."), QStringLiteral(","), QStringLiteral("N;N")) +
               u')';
    sql += QStringLiteral(" GROUP BY FMC.NRO_OS");
    // Another mechanic rule of the run over the same mechanic reads it again.
    TClientDataSet& cds = e_.consultaDaExecucao(sql);
    QHash<int, double>& valores = franquias_[chave];
    for (cds.First(); !cds.Eof(); cds.Next())
        valores.insert(inteiroCampo(cds, QStringLiteral("NRO_OS")), numeroCampo(cds, QStringLiteral("VALOR")));
    return valores.value(nroOs, 0);
}

}  // namespace commissions
