// The vehicle calculator's source statements: sales, returns, direct sales,
// used-car purchases and the cost lines, each with its salespeople and
// its payments under "P".
#include "client/commissions/CalculoVeiculos.h"

#include "client/utils/FiltrosSQL.h"

namespace commissions {

// Fragments of the statements (a named namespace: the folder builds as unity batches).
namespace veiculos {

const QString kCabecaVeiculos = QStringLiteral(
    " select USU.USUARIO VENDEDOR,           USU.NOME NOME_VENDEDOR,         coalesce(VEN.EXTERNO,'N') EXTERNO, ");

const QString kPagoVazio = QStringLiteral(
    ", cast(0 as integer) as TITULO,   cast('' as varchar(3)) as DUPLICATA,   cast('' as date) as DTA_PAGAMENTO,   "
    "cast(0 as numeric(7,2)) as VAL_PAGAMENTO ");

// The payments of the final negotiation of proposal `p` whose condition
// counts for commission. An earlier negotiation of the proposal was replaced
// by the final one: its payments are none of the sale's.
QString pagamentosComissao(const QString& p)
{
    return QStringLiteral("           from VEI_PAGAMENTO VP,                FAT_CONDICAO_PAGAMENTO FCP          where "
                          "VP.EMPRESA = %1.EMPRESA            and VP.REVENDA = %1.REVENDA            and VP.PROPOSTA = "
                          "%1.PROPOSTA            and VP.NEGOCIACAO = %1.NEGOCIACAO_FINAL            and VP.EMPRESA = "
                          "FCP.EMPRESA            and VP.CONDICAO = FCP.CONDICAO            and "
                          "FCP.CONSIDERAR_NA_COMISSAO = 'S'")
        .arg(p);
}

const QString kPagamentosComissao = pagamentosComissao(QStringLiteral("VPR"));

const QString kPagamentoComissao = QStringLiteral("  and exists (select 1") + kPagamentosComissao + u')';

const QString kJuncaoVeiculo = QStringLiteral(
    "    and FMV.EMPRESA = VEI.EMPRESA    and FMV.VEICULO = VEI.VEICULO    and VEI.EMPRESA = VMO.EMPRESA    and VEI.MODELO = "
    "VMO.MODELO    and VMO.EMPRESA = VFA.EMPRESA    and VMO.FAMILIA = VFA.FAMILIA ");

const QString kDiasEstoque = QStringLiteral(
    "trunc(coalesce(VEI.DTA_VENDA, SYSDATE)) - trunc(decode(PAR.DTA_CALCULO_ESTOQUE, '1', VEI.DTA_INICIO_CORRECAO, '2', "
    "VEI.DTA_FAT_FABRICA, VEI.DTA_ENTRADA)) DIAS_ESTOQUE");

const QString kJuncaoNotaItem = QStringLiteral(
    "FMC.EMPRESA = FMV.EMPRESA    and FMC.REVENDA = FMV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL    "
    "and FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and FMC.CONTADOR = "
    "FMV.CONTADOR ");

QString juncaoVendedores(const QString& nota)
{
    return QStringLiteral("    and %1.EMPRESA = FNV.EMPRESA    and %1.REVENDA = FNV.REVENDA    and %1.NUMERO_NOTA_FISCAL = "
                          "FNV.NUMERO_NOTA_FISCAL    and %1.SERIE_NOTA_FISCAL = FNV.SERIE_NOTA_FISCAL    and "
                          "%1.TIPO_TRANSACAO = FNV.TIPO_TRANSACAO    and %1.CONTADOR = FNV.CONTADOR ")
        .arg(nota);
}

const QString kJuncaoUsuario = QStringLiteral(
    "    and FNV.EMPRESA = VEN.EMPRESA    and FNV.REVENDA = VEN.REVENDA    and FNV.VENDEDOR = VEN.VENDEDOR    and "
    "VEN.USUARIO = USU.USUARIO ");

// The later invoices of the car (FMV) to the contact of the sale whose header
// is `venda`: issued after it, finished and not returns.
QString reemissoesDepois(const QString& venda, const QString& selecao)
{
    return QStringLiteral("(select %2                      from FAT_MOVIMENTO_CAPA FMC3,                         "
                          "FAT_MOVIMENTO_VEICULO FMV3                     where FMC3.EMPRESA = %1.EMPRESA              "
                          "         and FMC3.REVENDA = %1.REVENDA                       and FMC3.CONTATO = %1.CONTATO "
                          "                      and FMC3.STATUS = 'F'                       and "
                          "FMC3.FATOPERACAO_ORIGINAL is null                       and (FMC3.DTA_ENTRADA_SAIDA > "
                          "%1.DTA_ENTRADA_SAIDA or FMC3.DTA_ENTRADA_SAIDA = %1.DTA_ENTRADA_SAIDA and "
                          "FMC3.FATOPERACAO > %1.FATOPERACAO)                       and FMV3.EMPRESA = FMC3.EMPRESA "
                          "                      and FMV3.REVENDA = FMC3.REVENDA                       and "
                          "FMV3.NUMERO_NOTA_FISCAL = FMC3.NUMERO_NOTA_FISCAL                       and "
                          "FMV3.SERIE_NOTA_FISCAL = FMC3.SERIE_NOTA_FISCAL                       and "
                          "FMV3.TIPO_TRANSACAO = FMC3.TIPO_TRANSACAO                       and FMV3.CONTADOR = "
                          "FMC3.CONTADOR                       and FMV3.VEICULO = FMV.VEICULO)")
        .arg(venda, selecao);
}

// The proposal a sale meets among its contact's proposals (VPR): none of
// them ranks above it. The proposals for the invoiced vehicle (FMV) come
// first, a live one before a cancelled one (situation '8'): a customer who
// returns the car and takes another under the same contact has the first
// proposal cancelled, and the sale and its return still meet it, not the
// newer one. Then a live proposal of the contact, then any; the latest among
// equals. A sale so meets one proposal, and still one when none is live or
// for its vehicle.
//
// A sale (header `venda`) whose car was invoiced again to the same contact
// after it (returned and issued again under a new proposal) leaves the live
// proposal to that later sale: its own is a cancelled one, which then ranks
// first. A car issued again and again goes through one proposal per issue,
// in order: the sale followed by n later issues meets the cancelled proposal
// followed by n later proposals of the car for the contact, before any other
// cancelled one. The test runs for a cancelled proposal of the car only.
QString rankProposta(const QString& p, const QString& venda)
{
    const QString propostasDepois =
        QStringLiteral("(select count(*)                      from VEI_PROPOSTA VP4                     where "
                       "VP4.EMPRESA = %1.EMPRESA                       and VP4.REVENDA = %1.REVENDA               "
                       "        and VP4.CONTATO = %1.CONTATO                       and VP4.EMPRESA_VEICULO = "
                       "%1.EMPRESA_VEICULO                       and VP4.VEICULO = %1.VEICULO                       "
                       "and VP4.PROPOSTA > %1.PROPOSTA)")
            .arg(p);
    const QString cancelada = venda.isEmpty() ? QStringLiteral("1")
                                              : QStringLiteral("(case ") + reemissoesDepois(venda, QStringLiteral("count(*)")) +
                                                    QStringLiteral(" when 0 then 1 when ") + propostasDepois +
                                                    QStringLiteral(" then -2 else -1 end)");
    return QStringLiteral("(case when %1.EMPRESA_VEICULO = FMV.EMPRESA and %1.VEICULO = FMV.VEICULO then (case when "
                          "%1.SITUACAO <> '8' then 0 else %2 end) when %1.SITUACAO <> '8' then 2 else 3 end)")
        .arg(p, cancelada);
}

// The value a sale (header `venda`) is credited and its return takes back:
// the commissionable payments of its proposal's final negotiation. When its
// proposal stayed live while the car was invoiced again to the contact (a
// price corrected by a return and a new invoice under the same, renegotiated
// proposal), the final negotiation is the later invoice's: the sale is
// valued by its own invoice line, `linha` (net of its discount).
QString valorVenda(const QString& venda, const QString& linha)
{
    return QStringLiteral("(case when VPR.SITUACAO <> '8' and exists ") +
           reemissoesDepois(venda, QStringLiteral("1")) + QStringLiteral(" then ") + linha +
           QStringLiteral(" else (select sum(vp.val_pagamento)") + kPagamentosComissao +
           QStringLiteral(") end) VALOR_VENDA");
}

// A sale's invoice line, and a returned sale's (header FMC1, the return's car).
const QString kLinhaVenda = QStringLiteral("(FMV.VAL_TOTAL - coalesce(FMV.VAL_DESCONTO,0))");
const QString kLinhaVendaDevolvida = QStringLiteral(
    "(select max(FMVS.VAL_TOTAL - coalesce(FMVS.VAL_DESCONTO,0))           from FAT_MOVIMENTO_VEICULO FMVS          "
    "where FMVS.EMPRESA = FMC1.EMPRESA            and FMVS.REVENDA = FMC1.REVENDA            and "
    "FMVS.NUMERO_NOTA_FISCAL = FMC1.NUMERO_NOTA_FISCAL            and FMVS.SERIE_NOTA_FISCAL = FMC1.SERIE_NOTA_FISCAL "
    "           and FMVS.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO            and FMVS.CONTADOR = FMC1.CONTADOR            "
    "and FMVS.VEICULO = FMV.VEICULO)");

// `candidatas` narrows the proposals that compete (VP2); `venda` names the
// sale's header when a later invoice of its car can take its live proposal.
QString propostaEscolhida(const QString& candidatas, const QString& venda = {})
{
    const QString vp2 = rankProposta(QStringLiteral("VP2"), venda);
    const QString vpr = rankProposta(QStringLiteral("VPR"), venda);
    return QStringLiteral("    and not exists (select 1                      from VEI_PROPOSTA VP2                     "
                          "where VP2.EMPRESA = VPR.EMPRESA                       and VP2.REVENDA = VPR.REVENDA       "
                          "                and VP2.CONTATO = VPR.CONTATO                       and VP2.PROPOSTA <> "
                          "VPR.PROPOSTA") +
           candidatas + QStringLiteral("                       and (") + vp2 + QStringLiteral(" < ") + vpr +
           QStringLiteral(" or ") + vp2 + QStringLiteral(" = ") + vpr +
           QStringLiteral(" and VP2.PROPOSTA > VPR.PROPOSTA))");
}

// A sale's proposal (header FMC), and a return's sale's (header FMC1).
const QString kPropostaDaVenda = propostaEscolhida(QString(), QStringLiteral("FMC"));
const QString kPropostaDaVendaDevolvida = propostaEscolhida(QString(), QStringLiteral("FMC1"));

// A purchase meets the proposal of its contact that carries it: one paid
// with a payment counting for commission (the one that took the trade-in),
// chosen among those as a sale's, so that a newer quote of the contact with
// no such payment yet neither replaces it nor counts it twice.
const QString kPropostaDaCompra =
    propostaEscolhida(QStringLiteral("    and exists (select 1") + pagamentosComissao(QStringLiteral("VP2")) + u')');

// A direct sale meets the latest live proposal of its vehicle in its own
// company and dealership (the vehicle's): a quote of another dealership for
// the same car is not its sale. "VP2.EMPRESA + 0" keeps the look-up on the
// proposals of the vehicle: by the key (company, dealership, proposal) it
// would walk every later proposal of the dealership.
const QString kUltimaPropostaVeiculo = QStringLiteral(
    "    and VPR.EMPRESA = VEI.EMPRESA    and VPR.REVENDA = VEI.REVENDA_ORIGEM    and not exists (select 1        "
    "              from VEI_PROPOSTA VP2                     where VP2.EMPRESA + 0 = VPR.EMPRESA                   "
    "and VP2.REVENDA = VPR.REVENDA                       and VP2.EMPRESA_VEICULO = VPR.EMPRESA_VEICULO               "
    "        and VP2.VEICULO = VPR.VEICULO                       and VP2.SITUACAO <> '8'                       and "
    "VP2.PROPOSTA > VPR.PROPOSTA)");

}  // namespace veiculos

using namespace veiculos;

// --- Statements -------------------------------------------------------------------

QString CalculoVeiculos::colunasPago() const
{
    if (sPvAplicarSobre != QLatin1String("P"))
        return kPagoVazio;
    return QStringLiteral(", ft.TITULO,   ft.DUPLICATA,   ftp.DTA_PAGAMENTO,   (ftp.VAL_PAGAMENTO - "
                          "coalesce(ftp.VAL_DESCONTO, 0)) as VAL_PAGAMENTO ,   ftp.NRO_PAGAMENTO ");
}

QString CalculoVeiculos::tabelasPago() const
{
    return sPvAplicarSobre == QLatin1String("P") ? QStringLiteral(", FIN_TITULO ft , FIN_TITULO_PAGAMENTO ftp ")
                                                 : QString();
}

QString CalculoVeiculos::filtroPago(const QString& nota, const QString& dataPagamento) const
{
    if (sPvAplicarSobre != QLatin1String("P"))
        return {};
    return QStringLiteral(" and ft.EMPRESA = %1.EMPRESA  and ft.REVENDA = %1.REVENDA  and ft.OPERACAO = %1.OPERACAO  "
                          "and ftp.EMPRESA = ft.EMPRESA  and ftp.REVENDA = ft.REVENDA  and ftp.TITULO = ft.TITULO  and "
                          "ftp.DUPLICATA = ft.DUPLICATA  and ftp.CLIENTE = ft.CLIENTE  and ftp.TIPO = ft.TIPO  and ")
               .arg(nota) +
           (dataPagamento.isEmpty() ? pagosNoPeriodo(nota) : dataPagamento);
}

QString CalculoVeiculos::pagosNoPeriodo(const QString& nota) const
{
    // A run sees an invoice once it is issued: a car counts in the first
    // period by whose end it is both invoiced and paid, with everything paid
    // by then, payments made before its invoice included; after that each
    // payment counts in the period it is made. "+ 0" keeps the invoice date
    // a test on the rows found: as a range it would drive the statement from
    // every invoice of the dealership up to the period's end.
    const CalculationContext& c = e_.ctx;
    const QString ini = e_.DataSql(std::floor(c.tPvDataIni));
    const QString depois = e_.DataSql(std::floor(c.tPvDataFim) + 1);
    return QStringLiteral("%1.DTA_ENTRADA_SAIDA + 0 < %2  and ftp.DTA_PAGAMENTO < %2  and (ftp.DTA_PAGAMENTO >= %3 "
                          "or %1.DTA_ENTRADA_SAIDA >= %3)")
        .arg(nota, depois, ini);
}

QString CalculoVeiculos::filtroTransacao(const QString& tt, const QString& lista, const QString& padrao) const
{
    return lista.isEmpty() ? padrao.arg(tt) : e_.FiltroLista(tt + QStringLiteral(".TIPO_TRANSACAO"), lista);
}

QString CalculoVeiculos::filtroTransacaoVenda(const QString& tt) const
{
    return filtroTransacao(tt, sPvTransacaoVenda,
                           QStringLiteral("   and (%1.TIPO = 'S'    and  %1.SUBTIPO_TRANSACAO in ('N','I')) "));
}

QString CalculoVeiculos::colunaPagoAntes(const QString& ini) const
{
    if (sPvAplicarSobre != QLatin1String("P"))
        return {};
    return QStringLiteral(",   (select count(*)           from FIN_TITULO ft2,                FIN_TITULO_PAGAMENTO ftp2 "
                          "         where ft2.EMPRESA = FMC.EMPRESA            and ft2.REVENDA = FMC.REVENDA            "
                          "and ft2.OPERACAO = FMC.OPERACAO            and ftp2.EMPRESA = ft2.EMPRESA            and "
                          "ftp2.REVENDA = ft2.REVENDA            and ftp2.TITULO = ft2.TITULO            and "
                          "ftp2.DUPLICATA = ft2.DUPLICATA            and ftp2.CLIENTE = ft2.CLIENTE            and "
                          "ftp2.TIPO = ft2.TIPO            and FMC.DTA_ENTRADA_SAIDA < ") +
           ini + QStringLiteral("            and ftp2.DTA_PAGAMENTO < ") + ini +
           QStringLiteral(") PAGAMENTOS_ANTERIORES ");
}

QString CalculoVeiculos::colunasRateio(const QString& nota, const QString& operacao) const
{
    if (sPvAplicarSobre != QLatin1String("P"))
        return {};
    return QStringLiteral(",   (select count(*)           from FAT_MOVIMENTO_VEICULO FMV2          where FMV2.EMPRESA = "
                          "%1.EMPRESA            and FMV2.REVENDA = %1.REVENDA            and FMV2.NUMERO_NOTA_FISCAL = "
                          "%1.NUMERO_NOTA_FISCAL            and FMV2.SERIE_NOTA_FISCAL = %1.SERIE_NOTA_FISCAL            "
                          "and FMV2.TIPO_TRANSACAO = %1.TIPO_TRANSACAO            and FMV2.CONTADOR = %1.CONTADOR) "
                          "CARROS_NOTA,   %2 OPERACAO_VENDA ")
        .arg(nota, operacao);
}

QString CalculoVeiculos::SqlCarrosNota(const QString& condicao, bool compra) const
{
    const QString valor = compra ? QStringLiteral("(FMV.VAL_TOTAL - coalesce(FMV.VAL_DESCONTO,0)) VALOR_VENDA")
                                 : valorVenda(QStringLiteral("FMC"), kLinhaVenda);
    const QString proposta =
        compra ? QString()
               : QStringLiteral("    and FMC.EMPRESA = VPR.EMPRESA    and FMC.REVENDA = VPR.REVENDA    and FMC.CONTATO = "
                                "VPR.CONTATO ") +
                     kPropostaDaVenda;
    // A sold car's first return not cancelled of the rule's returns; a
    // payment made from that day on is shared among the other cars.
    const QString devolucao =
        compra ? QStringLiteral(", cast(null as date) DEVOLUCAO")
               : QStringLiteral(",        (select min(FMC2.DTA_ENTRADA_SAIDA)           from FAT_MOVIMENTO_CAPA FMC2,    "
                                "            FAT_MOVIMENTO_VEICULO FMV2,                FAT_TIPO_TRANSACAO TT2          "
                                "where FMC2.EMPRESA = FMC.EMPRESA            and FMC2.REVENDA = FMC.REVENDA            "
                                "and FMC2.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO            and FMC2.STATUS <> 'C'     "
                                "       and FMC2.TIPO_TRANSACAO = TT2.TIPO_TRANSACAO            and FMV2.EMPRESA = "
                                "FMC2.EMPRESA            and FMV2.REVENDA = FMC2.REVENDA            and "
                                "FMV2.NUMERO_NOTA_FISCAL = FMC2.NUMERO_NOTA_FISCAL            and FMV2.SERIE_NOTA_FISCAL "
                                "= FMC2.SERIE_NOTA_FISCAL            and FMV2.TIPO_TRANSACAO = FMC2.TIPO_TRANSACAO      "
                                "      and FMV2.CONTADOR = FMC2.CONTADOR            and FMV2.VEICULO = FMV.VEICULO") +
                     filtroTransacaoDevolucao(QStringLiteral("TT2")) + QStringLiteral(") DEVOLUCAO");
    return QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, FMV.VEICULO, ") + valor + devolucao +
           QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_VEICULO FMV") +
           (compra ? QString() : QStringLiteral(",        VEI_PROPOSTA VPR")) + QStringLiteral("  where ") +
           kJuncaoNotaItem + QStringLiteral("   and FMC.STATUS = 'F' ") + proposta + QStringLiteral("   and (") +
           condicao + QStringLiteral(") order by FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, FMV.VEICULO");
}

QString CalculoVeiculos::filtroTransacaoDevolucao(const QString& tt) const
{
    return filtroTransacao(tt, sPvTransacaoDevolucao,
                           QStringLiteral("   and (%1.TIPO = 'E'    and  %1.SUBTIPO_TRANSACAO = 'D') "));
}

void CalculoVeiculos::MontaSQLVeiculos()
{
    const CalculationContext& c = e_.ctx;
    const QString ini = e_.DataSql(std::floor(c.tPvDataIni));
    // On the paid value a payment is commissioned in the period it is made,
    // or, made before its invoice was issued, in the period of the invoice
    // (`pagosNoPeriodo`), unless its sale was returned by the period's end; a
    // return takes back the payments of its sale credited in earlier periods.
    // On the other bases the rule's date places a sale, and a sale returned
    // within the period counts neither way.
    const bool pago = sPvAplicarSobre == QLatin1String("P");
    const QString dataVenda = pago ? QString() : c.sPvFiltro_TipoDataVeiculos;
    // A sale placed by its delivery can be returned before it is released:
    // a return dated by the period's end withholds it, as on the paid value.
    const bool entrega = sPvTipoDataSelecao == QLatin1String("E");
    const QString devolucaoDaVenda =
        pago || entrega ? QStringLiteral("FMC1.DTA_ENTRADA_SAIDA < ") + e_.DataSql(std::floor(c.tPvDataFim) + 1)
                        : e_.PeriodoSql(QStringLiteral("FMC1.DTA_ENTRADA_SAIDA"));

    // Normal sales.
    sql.sPvSql_VendaVeiculos =
        kCabecaVeiculos +
        QStringLiteral(
            "        (select NOME           from FAT_CLIENTE          where CLIENTE = FMC.CLIENTE )NOME_CLIENTE,        "
            "FMC.CLIENTE,        FMC.CONTATO,        VPR.PROPOSTA,        (FMC.NUMERO_NOTA_FISCAL || '-' || "
            "FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO,        FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        ") +
        valorVenda(QStringLiteral("FMC"), kLinhaVenda) +
        QStringLiteral(
            ",        FMV.VAL_DESCONTO,        FMV.VAL_CUSTO CUSTO_CONTABIL,        VEI.PRECO_MINIMO_COMERCIALIZACAO "
            "VAL_TABELA,        FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,        VEI.VEICULO,        VEI.CATEGORIA_VEICULO,        FMC.DEPARTAMENTO, "
            "       DEP.NOME NOME_DEPARTAMENTO,        VEI.VAL_PRESENTE_VENDA VALOR_VENDA_PRES,        "
            "VEI.PRECO_CONCESSIONARIA,        VEI.EMPRESA EMPRESA_VEICULO,        VEI.REVENDA_ORIGEM REVENDA_VEICULO,  "
            "      VEI.MODELO COD_MODELO,        (SELECT max(DES_MODELO)           FROM VEI_MODELO          WHERE "
            "EMPRESA = VEI.EMPRESA            AND MODELO = VEI.MODELO) DES_MODELO,        ") +
        kDiasEstoque +
        QStringLiteral(",        VFA.MARCA,        FMC.EMPRESA,        FMC.REVENDA,        FMC.NUMERO_NOTA_FISCAL,  "
                       "      FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR,        "
                       "FMC.FATOPERACAO,        FMC.FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        "
                       "OFS.ANO_MODELO,        FMC.TOT_NOTA_FISCAL,        VEI.VAL_COMISSAO_VENDEDOR ") +
        colunasPago() + colunaPagoAntes(ini) +
        colunasRateio(QStringLiteral("FMC"), QStringLiteral("FMC.FATOPERACAO")) +
        QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_VEICULO FMV,        FAT_NOTAS_VENDEDOR FNV, "
                       "       VEI_VEICULO VEI,        FAT_VENDEDOR VEN,        GER_USUARIO USU,        GER_DEPARTAMENTO "
                       "DEP,        VEI_MODELO VMO,        VEI_FAMILIA VFA,        VEI_PROPOSTA VPR,        "
                       "VEI_NEGOCIACAO VNE,        VEI_PARAMETRO PAR,        FAT_TIPO_TRANSACAO TT,        "
                       "OFI_FICHA_SEGUIMENTO OFS ") +
        tabelasPago() + QStringLiteral("  where ") + kJuncaoNotaItem + juncaoVendedores(QStringLiteral("FMC")) +
        QStringLiteral("   and FMC.EMPRESA = PAR.EMPRESA    and FMC.REVENDA = PAR.REVENDA    and FMC.EMPRESA = "
                       "DEP.EMPRESA    and FMC.REVENDA = DEP.REVENDA    and FMC.DEPARTAMENTO = DEP.DEPARTAMENTO ") +
        kJuncaoUsuario + kJuncaoVeiculo +
        QStringLiteral("    and FMC.EMPRESA = VPR.EMPRESA    and FMC.REVENDA = VPR.REVENDA    and FMC.CONTATO = "
                       "VPR.CONTATO    and VPR.EMPRESA = VNE.EMPRESA    and VPR.REVENDA = VNE.REVENDA    and "
                       "VPR.PROPOSTA = VNE.PROPOSTA    and VPR.NEGOCIACAO_FINAL = VNE.NEGOCIACAO    and "
                       "FMC.TIPO_TRANSACAO   = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F'    and OFS.CHASSI = "
                       "VEI.CHASSI   ") +
        e_.FiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA")) +
        dataVenda + c.sPvFiltro_TransacaoVenda + c.sPvFiltro_Departamento + c.sPvFiltro_Modelo +
        c.sPvFiltro_Veiculo + c.sPvFiltro_NovoUsado + c.sPvFiltro_TipoComissao + c.sPvFiltro_AnoVeiculo +
        // A car returned within the period (on the paid value and on the
        // delivery date: by its end) counts neither way, whether the return
        // is finished or still open (the returns statement takes the same
        // returns, so none is taken back by a later period); a cancelled
        // return leaves its sale to be paid, and so does any other invoice
        // naming the sale as its original operation (a complement): only a
        // return of the rule's returns withholds it, and only the cars it
        // carries (the other cars of the invoice are paid).
        QStringLiteral("   and not exists (select 1                      from FAT_MOVIMENTO_CAPA FMC1,              "
                       "            FAT_TIPO_TRANSACAO TT1,                          FAT_MOVIMENTO_VEICULO FMV1       "
                       "              where FMC.EMPRESA = FMC1.EMPRESA                       and FMC.REVENDA = "
                       "FMC1.REVENDA                       and FMC.FATOPERACAO = FMC1.FATOPERACAO_ORIGINAL          "
                       "             and FMC1.STATUS <> 'C'                       and FMC1.TIPO_TRANSACAO = "
                       "TT1.TIPO_TRANSACAO                       and FMV1.EMPRESA = FMC1.EMPRESA                    "
                       "   and FMV1.REVENDA = FMC1.REVENDA                       and FMV1.NUMERO_NOTA_FISCAL = "
                       "FMC1.NUMERO_NOTA_FISCAL                       and FMV1.SERIE_NOTA_FISCAL = "
                       "FMC1.SERIE_NOTA_FISCAL                       and FMV1.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO   "
                       "                    and FMV1.CONTADOR = FMC1.CONTADOR                       and FMV1.VEICULO "
                       "= FMV.VEICULO                       and ") +
        devolucaoDaVenda + filtroTransacaoDevolucao(QStringLiteral("TT1")) + u')' + e_.FiltroFerias() + kPropostaDaVenda +
        kPagamentoComissao + filtroPago(QStringLiteral("fmc"));

    // Returns of sales of earlier periods, credited to the sale's salespeople.
    // A sale is of an earlier period when the rule selected it before this
    // one: by its invoice date, or under delivery-date selection by its
    // release before this period's first day; on the paid value by its
    // invoice date too, and what was credited is the sale's payments made
    // before this period, one row per payment. A return is deducted exactly when its sale was credited, so
    // its vacation test is its sale's, it takes back the value its sale was
    // credited (`valorVenda` of the sale, not the return invoice's value),
    // and it meets only the
    // live sale of its operation (a sale cancelled and issued again under the
    // same operation is one sale). Every return not cancelled is taken, open
    // ones too, as the sales statement withholds them. A rule takes back only
    // the sales it selects: the sale's transaction (TTV) and department, not
    // the return invoice's, meet the rule's sale filters.
    const QString vendaAnterior =
        entrega && !pago
            ? QStringLiteral("   and FMC1.DTA_LIBERACAO_PORTARIA < ") + ini
            : QStringLiteral("   and FMC1.DTA_ENTRADA_SAIDA < ") + ini;
    sql.sPvSql_DevolucaoVeiculos =
        kCabecaVeiculos +
        QStringLiteral(
            "        (select count(*)           from FAT_NOTAS_VENDEDOR FNV2          where FNV2.EMPRESA = FMC1.EMPRESA "
            "           and FNV2.REVENDA = FMC1.REVENDA            and FNV2.NUMERO_NOTA_FISCAL = FMC1.NUMERO_NOTA_FISCAL "
            "           and FNV2.SERIE_NOTA_FISCAL = FMC1.SERIE_NOTA_FISCAL            and FNV2.TIPO_TRANSACAO = "
            "FMC1.TIPO_TRANSACAO            and FNV2.CONTADOR = FMC1.CONTADOR) QTDE_VENDEDOR,        (select NOME      "
            "     from FAT_CLIENTE          where CLIENTE = FMC.CLIENTE )NOME_CLIENTE,        FMC.CLIENTE,        "
            "FMC.CONTATO,        VPR.PROPOSTA,        ('DEV : ' || FMC.NUMERO_NOTA_FISCAL || '-' || "
            "FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO,        (FMC1.NUMERO_NOTA_FISCAL || ' - ' || FMC1.SERIE_NOTA_FISCAL) "
            "NRO_DOCUMENTO_VENDA,        FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        FMC1.DTA_ENTRADA_SAIDA "
            "DTA_VENDA_VENDA,        FMC1.DTA_LIBERACAO_PORTARIA DTA_LIBERACAO_VENDA,        FMC1.TOT_NOTA_FISCAL "
            "TOT_NOTA_FISCAL_VENDA,        ") +
        valorVenda(QStringLiteral("FMC1"), kLinhaVendaDevolvida) +
        QStringLiteral(
            ",        FMV.VAL_DESCONTO,        FMV.VAL_DEVERIA,        FMV.VAL_CUSTO CUSTO_CONTABIL,        "
            "FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,        VEI.VEICULO,        FMC.DEPARTAMENTO,        DEP.NOME "
            "NOME_DEPARTAMENTO,        VEI.VAL_PRESENTE_VENDA VALOR_VENDA_PRES,        VEI.EMPRESA EMPRESA_VEICULO,  "
            "      VEI.REVENDA_ORIGEM REVENDA_VEICULO,        VEI.MODELO COD_MODELO,        VMO.DES_MODELO DES_MODELO, "
            "       VFA.MARCA,        FMC.EMPRESA,        FMC.REVENDA,        FMC.NUMERO_NOTA_FISCAL,        "
            "FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR,        FMC.FATOPERACAO,        "
            "FMC.FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        OFS.ANO_MODELO,        FMC.TOT_NOTA_FISCAL, "
            "       VEI.VAL_COMISSAO_VENDEDOR ") +
        colunasPago() + colunasRateio(QStringLiteral("FMC1"), QStringLiteral("FMC1.FATOPERACAO")) +
        QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_CAPA FMC1,        FAT_MOVIMENTO_VEICULO FMV, "
                       "       FAT_NOTAS_VENDEDOR FNV,        VEI_VEICULO VEI,        FAT_VENDEDOR VEN,        "
                       "GER_USUARIO USU,        GER_DEPARTAMENTO DEP,        VEI_MODELO VMO,        VEI_FAMILIA VFA,    "
                       "    VEI_PROPOSTA VPR,        FAT_TIPO_TRANSACAO TT,        OFI_FICHA_SEGUIMENTO OFS,        "
                       "FAT_TIPO_TRANSACAO TTV ") +
        tabelasPago() +
        QStringLiteral("  where FMC.EMPRESA = FMC1.EMPRESA    and FMC.REVENDA = FMC1.REVENDA    and "
                       "FMC.FATOPERACAO_ORIGINAL  = FMC1.FATOPERACAO    and FMC1.TIPO_TRANSACAO = TTV.TIPO_TRANSACAO    "
                       "and ") +
        kJuncaoNotaItem + juncaoVendedores(QStringLiteral("FMC1")) +
        QStringLiteral("   and FMC.EMPRESA = DEP.EMPRESA    and FMC.REVENDA = DEP.REVENDA    and FMC.DEPARTAMENTO = "
                       "DEP.DEPARTAMENTO ") +
        kJuncaoUsuario + kJuncaoVeiculo +
        QStringLiteral("    and FMC1.EMPRESA = VPR.EMPRESA    and FMC1.REVENDA = VPR.REVENDA    and FMC1.CONTATO = "
                       "VPR.CONTATO    and FMC.TIPO_TRANSACAO   = TT.TIPO_TRANSACAO    and FMC.STATUS <> 'C'    and "
                       "FMC1.STATUS = 'F'    and OFS.CHASSI = VEI.CHASSI   ") +
        e_.FiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA")) +
        QStringLiteral("   and ") + e_.PeriodoSql(QStringLiteral("FMC.DTA_ENTRADA_SAIDA")) + vendaAnterior +
        e_.FiltroFerias(QStringLiteral("FMC1.DTA_ENTRADA_SAIDA")) +
        kPropostaDaVendaDevolvida + kPagamentoComissao + filtroTransacaoVenda(QStringLiteral("TTV")) +
        e_.FiltroChaveComposta(sPvDepartamento, QStringLiteral("FMC1.EMPRESA;FMC1.REVENDA;FMC1.DEPARTAMENTO"),
                               QStringLiteral("N;N;N")) +
        c.sPvFiltro_Modelo + c.sPvFiltro_AnoVeiculo + c.sPvFiltro_Veiculo +
        c.sPvFiltro_NovoUsado + c.sPvFiltro_TipoComissao + c.sPvFiltro_TransacaoDev +
        filtroPago(QStringLiteral("FMC1"), QStringLiteral("ftp.DTA_PAGAMENTO < ") + ini);

    // Direct sales: from the vehicle record, with no invoice and so no
    // receivables; they take the empty paid-value columns whatever the rule's
    // choice.
    sql.sPvSql_VendaDireta =
        kCabecaVeiculos +
        QStringLiteral(
            "        cast('S' as varchar(1)) TIPO,        (select NOME           from FAT_CLIENTE          where CLIENTE "
            "= CAC.CLIENTE )NOME_CLIENTE,        CAC.CLIENTE,        CAC.CONTATO,        VPR.PROPOSTA,        "
            "(VEI.NUMERO_NOTA_VENDA_DIRETA || '-' || VEI.SERIE_NOTA_FISCAL_VENDA_DIRETA) NRO_DOCUMENTO,        "
            "VEI.DTA_NOTIFICACAO_CREDITO DTA_VENDA,        VEI.VAL_COMISSAO_CONCESSIONARIA VAL_COMISSAO_REVENDA,      "
            "  VEI.VAL_COMISSAO_VENDEDOR,        (SELECT SUM(VAL_PAGAMENTO)           FROM VEI_PAGAMENTO VP          "
            "WHERE VP.EMPRESA = VNE.EMPRESA            AND VP.REVENDA = VNE.REVENDA            AND VP.PROPOSTA = "
            "VNE.PROPOSTA            AND VP.NEGOCIACAO = VNE.NEGOCIACAO) VALOR_VENDA,        VEI.VEICULO,        "
            "VEI.NOVO_USADO,        VEI.DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        VMO.MODELO "
            "COD_MODELO,        VMO.DES_MODELO DES_MODELO,        VEI.VAL_PRESENTE_VENDA VALOR_VENDA_PRES,        "
            "VEI.EMPRESA EMPRESA_VEICULO,        VEI.REVENDA_ORIGEM REVENDA_VEICULO,        ") +
        kDiasEstoque +
        QStringLiteral(",        VEI.EMPRESA EMPRESA,        VEI.REVENDA_ORIGEM REVENDA,        "
                       "VEI.NUMERO_NOTA_VENDA_DIRETA NUMERO_NOTA_FISCAL,        VEI.SERIE_NOTA_FISCAL_VENDA_DIRETA "
                       "SERIE_NOTA_FISCAL,        'VD' TIPO_TRANSACAO,        0 CONTADOR,        0 FATOPERACAO,      "
                       "  0 FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        OFS.ANO_MODELO,        0 "
                       "TOT_NOTA_FISCAL,        VNE.VAL_DESCONTO ") +
        kPagoVazio +
        QStringLiteral(
            "   from VEI_VEICULO VEI,        FAT_VENDEDOR VEN,        VEI_PROPOSTA VPR,        VEI_MODELO VMO,        "
            "CAC_CONTATO  CAC,        GER_USUARIO USU,        GER_DEPARTAMENTO DEP,        VEI_PARAMETRO PAR,        "
            "VEI_NEGOCIACAO VNE,        OFI_FICHA_SEGUIMENTO OFS   where VEI.EMPRESA_VENDEDOR_VD = VEN.EMPRESA    and "
            "VEI.REVENDA_VENDEDOR_VD = VEN.REVENDA    and VEI.VENDEDOR_VD         = VEN.VENDEDOR    and VEN.USUARIO = "
            "USU.USUARIO    and VEI.EMPRESA = VPR.EMPRESA_VEICULO    and VEI.VEICULO = VPR.VEICULO    and VEI.EMPRESA = "
            "VMO.EMPRESA    and VEI.MODELO = VMO.MODELO    and VPR.EMPRESA = CAC.EMPRESA    and VPR.REVENDA = "
            "CAC.REVENDA    and VPR.CONTATO = CAC.CONTATO    and VEI.EMPRESA = DEP.EMPRESA    and VEI.REVENDA_ORIGEM  = "
            "DEP.REVENDA    and VEI.DEPARTAMENTO = DEP.DEPARTAMENTO    and VPR.EMPRESA = VNE.EMPRESA    and "
            "VPR.REVENDA = VNE.REVENDA    and VPR.PROPOSTA = VNE.PROPOSTA    and VPR.NEGOCIACAO_FINAL = VNE.NEGOCIACAO "
            "   and VEI.EMPRESA = PAR.EMPRESA    and VEI.REVENDA_ORIGEM = PAR.REVENDA    and "
            "VEI.DTA_NOTIFICACAO_CREDITO IS NOT NULL    and VEI.VENDEDOR_VD IS NOT NULL    and VEI.TIPO_VENDA IN "
            "('F','D')    and VPR.SITUACAO <> '8'    and OFS.CHASSI = VEI.CHASSI   ") +
        kUltimaPropostaVeiculo +
        e_.FiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("VEI.EMPRESA"),
                                QStringLiteral("VEI.REVENDA_ORIGEM")) +
        c.sPvFiltro_TipoDataVendaDireta + c.sPvFiltro_DepartamentoVeiculo + c.sPvFiltro_Modelo +
        c.sPvFiltro_AnoVeiculo + c.sPvFiltro_Veiculo;

    // Used-vehicle purchases. The department is joined on the company too
    // (otherwise a purchase counts once per company having that dealership and
    // department), the purchase meets one proposal of its contact
    // (`kPropostaDaCompra`; otherwise it counts once per proposal of the
    // contact), and the purchase step's discount and years are selected (the
    // years from the inspection sheet when the vehicle has one). On the paid
    // value a payment counts in the period it is made, as a sale's.
    sql.sPvSql_CompraUsados =
        kCabecaVeiculos +
        QStringLiteral(
            "        (select NOME           from FAT_CLIENTE          where CLIENTE = FMC.CLIENTE )NOME_CLIENTE,        "
            "FMC.CLIENTE,        FMC.CONTATO,        (FMC.NUMERO_NOTA_FISCAL || '-' || "
            "FMC.SERIE_NOTA_FISCAL)NRO_DOCUMENTO,        FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        (FMV.VAL_TOTAL - "
            "coalesce(FMV.VAL_DESCONTO,0)) VALOR_VENDA,        FMV.VAL_DESCONTO,        FMV.VAL_CUSTO CUSTO_CONTABIL, "
            "       FMV.VAL_DEVERIA,        FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,        "
            "VEI.VEICULO,        FMC.DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        VEI.MODELO COD_MODELO, "
            "       (SELECT DES_MODELO           FROM VEI_MODELO          WHERE EMPRESA = VEI.EMPRESA            AND "
            "MODELO = VEI.MODELO) DES_MODELO,        VFA.MARCA,        FMC.EMPRESA,        FMC.REVENDA,        "
            "FMC.NUMERO_NOTA_FISCAL,        FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR,  "
            "      FMC.FATOPERACAO,        FMC.FATOPERACAO_ORIGINAL,        (select max(OFS.ANO_FABRICACAO)           "
            "from OFI_FICHA_SEGUIMENTO OFS          where OFS.CHASSI = VEI.CHASSI) ANO_FABRICACAO,        (select "
            "max(OFS.ANO_MODELO)           from OFI_FICHA_SEGUIMENTO OFS          where OFS.CHASSI = VEI.CHASSI) "
            "ANO_MODELO,        FMC.TOT_NOTA_FISCAL ") +
        colunasPago() + colunaPagoAntes(ini) +
        colunasRateio(QStringLiteral("FMC"), QStringLiteral("FMC.FATOPERACAO")) +
        QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_VEICULO FMV,        FAT_NOTAS_VENDEDOR FNV, "
                       "       VEI_VEICULO VEI,        FAT_VENDEDOR VEN,        GER_USUARIO USU,        GER_DEPARTAMENTO "
                       "DEP,        VEI_MODELO VMO,        VEI_FAMILIA VFA,        VEI_PROPOSTA VPR,        "
                       "FAT_TIPO_TRANSACAO TT ") +
        tabelasPago() + QStringLiteral("  where ") + kJuncaoNotaItem + juncaoVendedores(QStringLiteral("FMC")) +
        QStringLiteral("   and FMC.EMPRESA = DEP.EMPRESA    and FMC.REVENDA = DEP.REVENDA    and FMC.DEPARTAMENTO = "
                       "DEP.DEPARTAMENTO ") +
        kJuncaoUsuario + kJuncaoVeiculo +
        QStringLiteral("    and FMC.EMPRESA = VPR.EMPRESA    and FMC.REVENDA = VPR.REVENDA    and FMC.CONTATO = "
                       "VPR.CONTATO    and FMC.TIPO_TRANSACAO   = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F'   ") +
        e_.FiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA")) +
        (pago ? QString() : QStringLiteral("   and ") + e_.PeriodoSql(QStringLiteral("FMC.DTA_ENTRADA_SAIDA"))) +
        e_.FiltroFerias() + kPropostaDaCompra + kPagamentoComissao + c.sPvFiltro_TransacaoCompra +
        filtroPago(QStringLiteral("fmc"));

    // Cost lines of the phase's vehicles (the leading comma of the list gives
    // an empty quoted value, which matches nothing).
    sql.sPvSql_Custeio =
        QStringLiteral("select VC.EMPRESA EMPRESA, VC.VEICULO VEICULO, VC.VAL_HISTORICO, VC.VAL_PRESENTE,        "
                       "FL.CUSTO_TOTAL, FL.LUCRO_BRUTO, FL.MARGEM_CONTRIBUICAO,        FL.PRECO_VISTA, FL.VALOR_FIXO,    "
                       "   FL.INCIDENCIA, FL.STATUS, FL.TIPO  from VEI_VEICULO_CUSTEIO VC, VEI_FORMULA_LINHA FL where ") +
        MontaFiltroLista(QStringLiteral("VC.VEICULO"), sPvVeiculos, QStringLiteral("in"), 995, true) +
        QStringLiteral("   and VC.EMPRESA = FL.EMPRESA   and VC.FORMULA = FL.FORMULA   and VC.LINHA_FORMULA = "
                       "FL.LINHA_FORMULA order by VC.EMPRESA, VC.VEICULO, FL.LINHA_FORMULA");
}


}  // namespace commissions
