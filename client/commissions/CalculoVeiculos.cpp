// The vehicle calculator: source statements, the four document phases, the
// profit from the cost lines and the commission phase.
#include "client/commissions/CalculoVeiculos.h"

#include "client/commissions/ValoresCampo.h"
#include "client/utils/FiltrosSQL.h"

#include <cmath>

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace veiculos {

const QString kCabecaVeiculos = QStringLiteral(
    " select USU.USUARIO VENDEDOR,           USU.NOME NOME_VENDEDOR,         coalesce(VEN.EXTERNO,'N') EXTERNO, ");

const QString kPagoVazio = QStringLiteral(
    ", cast(0 as integer) as TITULO,   cast('' as varchar(3)) as DUPLICATA,   cast('' as date) as DTA_PAGAMENTO,   "
    "cast(0 as numeric(7,2)) as VAL_PAGAMENTO ");

// The payments of the final negotiation of the proposal (VPR) whose condition
// counts for commission. An earlier negotiation of the proposal was replaced by
// the final one: its payments are none of the sale's.
const QString kPagamentosComissao = QStringLiteral(
    "           from VEI_PAGAMENTO VP,                FAT_CONDICAO_PAGAMENTO FCP          where VP.EMPRESA = VPR.EMPRESA "
    "           and VP.REVENDA = VPR.REVENDA            and VP.PROPOSTA = VPR.PROPOSTA            and VP.NEGOCIACAO = "
    "VPR.NEGOCIACAO_FINAL            and VP.EMPRESA = FCP.EMPRESA            and VP.CONDICAO = FCP.CONDICAO            "
    "and FCP.CONSIDERAR_NA_COMISSAO = 'S'");

// The value a sale is credited (and its return takes back): the sum of those
// payments.
const QString kValorVenda =
    QStringLiteral("(select sum(vp.val_pagamento)") + kPagamentosComissao + QStringLiteral(") VALOR_VENDA");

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

QString aspasSql(const QString& s)
{
    QString t = s;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// "(campo in (v1, v2) or campo in (...))" over literals already written as
// SQL, at most 995 per IN list (Oracle takes 1000 values per list).
QString listaIn(const QString& campo, const QStringList& literais)
{
    constexpr qsizetype kPorLista = 995;
    QStringList listas;
    for (qsizetype i = 0; i < literais.size(); i += kPorLista)
        listas << campo + QStringLiteral(" in (") + literais.mid(i, kPorLista).join(QStringLiteral(", ")) + u')';
    return u'(' + listas.join(QStringLiteral(" or ")) + u')';
}

// The proposal a sale meets among its contact's proposals (VPR): none of
// them ranks above it, the one for the invoiced vehicle (FMV) not cancelled
// (situation '8') first, then a live one, then any; the latest among equals.
// A sale so meets one proposal, and still one when none is live or for its
// vehicle.
QString rankProposta(const QString& p)
{
    return QStringLiteral("(case when %1.SITUACAO <> '8' and %1.EMPRESA_VEICULO = FMV.EMPRESA and %1.VEICULO = "
                          "FMV.VEICULO then 0 when %1.SITUACAO <> '8' then 1 else 2 end)")
        .arg(p);
}

const QString kPropostaDaVenda =
    QStringLiteral("    and not exists (select 1                      from VEI_PROPOSTA VP2                     where "
                   "VP2.EMPRESA = VPR.EMPRESA                       and VP2.REVENDA = VPR.REVENDA                   "
                   "    and VP2.CONTATO = VPR.CONTATO                       and VP2.PROPOSTA <> VPR.PROPOSTA          "
                   "             and (") +
    rankProposta(QStringLiteral("VP2")) + QStringLiteral(" < ") + rankProposta(QStringLiteral("VPR")) +
    QStringLiteral(" or ") + rankProposta(QStringLiteral("VP2")) + QStringLiteral(" = ") +
    rankProposta(QStringLiteral("VPR")) + QStringLiteral(" and VP2.PROPOSTA > VPR.PROPOSTA))");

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

// The key of a vehicle document: its invoice and its vehicle.
const QString kChaveDocumento =
    QStringLiteral("EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR;VEICULO");

const QString kDivisaoDescontos = QStringLiteral(
    "Divisão por zero no percentual de descontos: a nota fiscal %1 tem total zero.");

// The ids a vehicle document is credited to. Every statement reads a document
// once per salesperson of its invoice; the team counts it once.
QList<int> creditadosVeiculo(CalculationEngine& e, const TClientDataSet& b, const QString& incidencia)
{
    return e.creditados(incidencia, inteiroCampo(b, QStringLiteral("VENDEDOR")),
                        CalculationEngine::chaveDocumento(b, kChaveDocumento));
}

}  // namespace veiculos

using namespace veiculos;

CalculoVeiculos::CalculoVeiculos(CalculationEngine& engine) : e_(engine) {}

TClientDataSet& CalculoVeiculos::cdsCusteio()
{
    if (!custeio_)
        custeio_ = std::make_unique<TClientDataSet>(QStringLiteral("cdsCusteio"));
    return *custeio_;
}

// --- Statements -------------------------------------------------------------------

QString CalculoVeiculos::colunasPago() const
{
    if (sPvAplicarSobre != QLatin1String("P"))
        return kPagoVazio;
    return QStringLiteral(", ft.TITULO,   ft.DUPLICATA,   ftp.DTA_PAGAMENTO,   (ftp.VAL_PAGAMENTO - "
                          "coalesce(ftp.VAL_DESCONTO, 0)) as VAL_PAGAMENTO ");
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
           (dataPagamento.isEmpty() ? e_.PeriodoSql(QStringLiteral("ftp.DTA_PAGAMENTO")) : dataPagamento);
}

QString CalculoVeiculos::filtroTransacaoDevolucao(const QString& tt) const
{
    if (sPvTransacaoDevolucao.isEmpty())
        return QStringLiteral("   and (%1.TIPO = 'E'    and  %1.SUBTIPO_TRANSACAO = 'D') ").arg(tt);
    return e_.FiltroLista(tt + QStringLiteral(".TIPO_TRANSACAO"), sPvTransacaoDevolucao);
}

void CalculoVeiculos::MontaSQLVeiculos()
{
    const CalculationContext& c = e_.ctx;
    const QString ini = e_.DataSql(std::floor(c.tPvDataIni));
    // On the paid value a payment is commissioned in the period it is made,
    // whatever its invoice's date, unless its sale was returned by the
    // period's end; a return takes back the payments of its sale made in
    // earlier periods. On the other bases the rule's date places a sale, and
    // a sale returned within the period counts neither way.
    const bool pago = sPvAplicarSobre == QLatin1String("P");
    const QString dataVenda = pago ? QString() : c.sPvFiltro_TipoDataVeiculos;
    const QString devolucaoDaVenda =
        pago ? QStringLiteral("FMC1.DTA_ENTRADA_SAIDA < ") + e_.DataSql(std::floor(c.tPvDataFim) + 1)
             : e_.PeriodoSql(QStringLiteral("FMC1.DTA_ENTRADA_SAIDA"));

    // Normal sales.
    sql.sPvSql_VendaVeiculos =
        kCabecaVeiculos +
        QStringLiteral(
            "        (select NOME           from FAT_CLIENTE          where CLIENTE = FMC.CLIENTE )NOME_CLIENTE,        "
            "FMC.CLIENTE,        FMC.CONTATO,        VPR.PROPOSTA,        (FMC.NUMERO_NOTA_FISCAL || '-' || "
            "FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO,        FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        ") +
        kValorVenda +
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
        colunasPago() +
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
        // A sale returned within the period (on the paid value: by its end)
        // counts neither way, whether the return is finished or still open
        // (the returns statement takes the same returns, so none is taken back
        // by a later period); a cancelled return leaves its sale to be paid,
        // and so does any other invoice naming the sale as its original
        // operation (a complement): only a return of the rule's returns
        // withholds it.
        QStringLiteral("   and not exists (select 1                      from FAT_MOVIMENTO_CAPA FMC1,              "
                       "            FAT_TIPO_TRANSACAO TT1                     where FMC.EMPRESA = FMC1.EMPRESA      "
                       "                 and FMC.REVENDA = FMC1.REVENDA                       and FMC.FATOPERACAO = "
                       "FMC1.FATOPERACAO_ORIGINAL                       and FMC1.STATUS <> 'C'                       "
                       "and FMC1.TIPO_TRANSACAO = TT1.TIPO_TRANSACAO                       and ") +
        devolucaoDaVenda + filtroTransacaoDevolucao(QStringLiteral("TT1")) + u')' + e_.FiltroFerias() + kPropostaDaVenda +
        kPagamentoComissao + filtroPago(QStringLiteral("fmc"));

    // Returns of sales of earlier periods, credited to the sale's salespeople.
    // A sale is of an earlier period when the rule selected it before this
    // one: by its invoice date, or under delivery-date selection by its
    // release before this period's first day; on the paid value what was
    // credited is the sale's payments made before this period, one row per
    // payment. A return is deducted exactly when its sale was credited, so
    // its vacation test is its sale's, it takes back the value its sale was
    // credited (the commissionable payments of the final negotiation of the
    // sale's proposal, not the return invoice's value), and it meets only the
    // live sale of its operation (a sale cancelled and issued again under the
    // same operation is one sale). Every return not cancelled is taken, open
    // ones too, as the sales statement withholds them.
    const QString vendaAnterior =
        pago ? QString()
        : sPvTipoDataSelecao == QLatin1String("E")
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
            "DTA_VENDA_VENDA,        ") +
        kValorVenda +
        QStringLiteral(
            ",        FMV.VAL_DESCONTO,        FMV.VAL_DEVERIA,        FMV.VAL_CUSTO CUSTO_CONTABIL,        "
            "FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,        VEI.VEICULO,        FMC.DEPARTAMENTO,        DEP.NOME "
            "NOME_DEPARTAMENTO,        VEI.VAL_PRESENTE_VENDA VALOR_VENDA_PRES,        VEI.EMPRESA EMPRESA_VEICULO,  "
            "      VEI.REVENDA_ORIGEM REVENDA_VEICULO,        VEI.MODELO COD_MODELO,        VMO.DES_MODELO DES_MODELO, "
            "       VFA.MARCA,        FMC.EMPRESA,        FMC.REVENDA,        FMC.NUMERO_NOTA_FISCAL,        "
            "FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR,        FMC.FATOPERACAO,        "
            "FMC.FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        OFS.ANO_MODELO,        FMC.TOT_NOTA_FISCAL, "
            "       VEI.VAL_COMISSAO_VENDEDOR ") +
        colunasPago() +
        QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_CAPA FMC1,        FAT_MOVIMENTO_VEICULO FMV, "
                       "       FAT_NOTAS_VENDEDOR FNV,        VEI_VEICULO VEI,        FAT_VENDEDOR VEN,        "
                       "GER_USUARIO USU,        GER_DEPARTAMENTO DEP,        VEI_MODELO VMO,        VEI_FAMILIA VFA,    "
                       "    VEI_PROPOSTA VPR,        FAT_TIPO_TRANSACAO TT,        OFI_FICHA_SEGUIMENTO OFS ") +
        tabelasPago() +
        QStringLiteral("  where FMC.EMPRESA = FMC1.EMPRESA    and FMC.REVENDA = FMC1.REVENDA    and "
                       "FMC.FATOPERACAO_ORIGINAL  = FMC1.FATOPERACAO    and ") +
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
        kPropostaDaVenda + kPagamentoComissao +
        c.sPvFiltro_Departamento + c.sPvFiltro_Modelo + c.sPvFiltro_AnoVeiculo + c.sPvFiltro_Veiculo +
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
    // department), the purchase meets one proposal of its contact, chosen as a
    // sale's (otherwise it counts once per proposal of the contact), and the
    // purchase step's discount and years are selected (the years from the
    // inspection sheet when the vehicle has one).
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
        colunasPago() +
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
        QStringLiteral("   and ") + e_.PeriodoSql(QStringLiteral("FMC.DTA_ENTRADA_SAIDA")) + e_.FiltroFerias() +
        kPropostaDaVenda + kPagamentoComissao + c.sPvFiltro_TransacaoCompra + filtroPago(QStringLiteral("fmc"));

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

// --- Rule ------------------------------------------------------------------------------

void CalculoVeiculos::CarregaRegra(int codRegra)
{
    TClientDataSet& r = e_.AbreRegraAux(
        QStringLiteral(" select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE,       "
                       "MCC_REGRA_VEICULO MRV  where MRE.COD_REGRA = ") +
        QString::number(codRegra) + QStringLiteral("   and MRE.COD_REGRA = MRV.COD_REGRA "));
    if (r.IsEmpty())
        return;
    r.First();
    LeRegra(r);
}

void CalculoVeiculos::LeRegra(const TClientDataSet& r)
{
    CalculationContext& c = e_.ctx;
    auto txt = [&](const char* campo) { return textoCampo(r, QString::fromLatin1(campo)).trimmed(); };

    c.sPvRevendaCalculo = txt("EMPRESA_REVENDA");
    sPvTipoCalculoVeiculos = txt("TIPO_CALCULO");
    const QString tipoComissao = txt("TIPO_COMISSAO");
    if (!tipoComissao.isEmpty())
        c.sPvFiltro_TipoComissao = QStringLiteral(" and FNV.TIPO_VENDEDOR = ") + aspasSql(tipoComissao);
    const QString venda = txt("TRANSACAO_VENDA");
    c.sPvFiltro_TransacaoVenda =
        venda.isEmpty() ? QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N','I')) ")
                        : e_.FiltroLista(QStringLiteral("TT.TIPO_TRANSACAO"), venda);
    sPvTransacaoDevolucao = txt("TRANSACAO_DEVOLUCAO");
    c.sPvFiltro_TransacaoDev = filtroTransacaoDevolucao(QStringLiteral("TT"));
    c.sPvFiltro_TransacaoCompra = e_.FiltroLista(QStringLiteral("TT.TIPO_TRANSACAO"), txt("TRANSACAO_COMPRA"));
    const QString departamento = txt("DEPARTAMENTO");
    c.sPvFiltro_Departamento = e_.FiltroChaveComposta(
        departamento, QStringLiteral("FMC.EMPRESA;FMC.REVENDA;FMC.DEPARTAMENTO"), QStringLiteral("N;N;N"));
    c.sPvFiltro_DepartamentoVeiculo = e_.FiltroChaveComposta(
        departamento, QStringLiteral("VEI.EMPRESA;VEI.REVENDA_ORIGEM;VEI.DEPARTAMENTO"), QStringLiteral("N;N;N"));
    c.sPvFiltro_Modelo =
        e_.FiltroChaveComposta(txt("MODELO"), QStringLiteral("VEI.EMPRESA;VEI.MODELO"), QStringLiteral("N;S"));
    c.sPvFiltro_Veiculo =
        e_.FiltroChaveComposta(txt("VEICULO"), QStringLiteral("VEI.EMPRESA;VEI.VEICULO"), QStringLiteral("N;S"));

    // Years only when both ends are filled; a year is a whole number.
    auto ano = [&](const char* campo) {
        const QString t = txt(campo);
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok ? QString::number(v) : QString();
    };
    c.sPvFiltro_AnoVeiculo.clear();
    const QString fabIni = ano("ANO_FAB_INI"), fabFim = ano("ANO_FAB_FIM");
    if (!fabIni.isEmpty() && !fabFim.isEmpty())
        c.sPvFiltro_AnoVeiculo = QStringLiteral(" and (OFS.ANO_FABRICACAO >= ") + fabIni +
                                 QStringLiteral(" and OFS.ANO_FABRICACAO <= ") + fabFim + u')';
    const QString modIni = ano("ANO_MOD_INI"), modFim = ano("ANO_MOD_FIM");
    if (!modIni.isEmpty() && !modFim.isEmpty())
        c.sPvFiltro_AnoVeiculo += QStringLiteral(" and (OFS.ANO_MODELO >= ") + modIni +
                                  QStringLiteral(" and OFS.ANO_MODELO <= ") + modFim + u')';

    const QString novoUsado = txt("NOVO_USADO");
    if (novoUsado == QLatin1String("10"))
        c.sPvFiltro_NovoUsado = QStringLiteral(" and VEI.NOVO_USADO = 'N' ");
    else if (novoUsado == QLatin1String("01"))
        c.sPvFiltro_NovoUsado = QStringLiteral(" and VEI.NOVO_USADO = 'U' ");

    // Every instant of the period's days, whatever the date's time of day:
    // a car released at 23:59:30 on the last day belongs to this period, one
    // released at 00:00:30 on the first day too.
    sPvTipoDataSelecao = txt("TIPO_DATA_SELECAO");
    const bool entrega = sPvTipoDataSelecao == QLatin1String("E");
    c.sPvFiltro_TipoDataVeiculos =
        QStringLiteral("   and ") + e_.PeriodoSql(entrega ? QStringLiteral("FMC.DTA_LIBERACAO_PORTARIA")
                                                        : QStringLiteral("FMC.DTA_ENTRADA_SAIDA"));
    c.sPvFiltro_TipoDataVendaDireta =
        QStringLiteral("   and ") + e_.PeriodoSql(entrega ? QStringLiteral("VPR.DTA_LIBERACAO_PORTARIA")
                                                        : QStringLiteral("VEI.DTA_NOTIFICACAO_CREDITO"));

    // An empty choice means nothing checked: both kinds of sale.
    sPvTipoVenda = txt("TIPO_VENDA");
    c.sPvFiltro_vendedores = e_.FiltroVendedores(txt("INCIDENCIA"), txt("EQUIPE_VENDEDORES"));
    sPvAplicarSobre = txt("APLICAR_SOBRE");
}

// --- Documents ----------------------------------------------------------------------

void CalculoVeiculos::GravaAnaliticoVeiculo(int vendedor, const TClientDataSet& fonte, const DocumentoVeiculo& doc)
{
    TClientDataSet& cds = e_.IniciaAnalitico(QStringLiteral("V"), vendedor, inteiroCampo(fonte, QStringLiteral("VENDEDOR")),
                                             textoCampo(fonte, QStringLiteral("NOME_VENDEDOR")), doc.tipoVenda,
                                             doc.desTipoVenda);
    try {
        auto copia = [&](const char* destino, const char* origem) { copiaCampo(cds, destino, fonte, origem); };
        copia("CLIENTE", "NOME_CLIENTE");
        copia("NOTA", "NRO_DOCUMENTO");
        copia("EMPRESA_FATOPERACAO", "EMPRESA");
        copia("REVENDA_FATOPERACAO", "REVENDA");
        copia("FATOPERACAO", "FATOPERACAO");
        copia("TIPO_TRANSACAO", "TIPO_TRANSACAO");
        copia("DTA_VENDA", "DTA_VENDA");
        copia("DEPARTAMENTO", "DEPARTAMENTO");
        copia("NOME_DEPARTAMENTO", "NOME_DEPARTAMENTO");
        copia("VEICULO", "VEICULO");
        copia("COD_MODELO", "COD_MODELO");
        copia("DES_MODELO", "DES_MODELO");
        copia("ANO_FABRICACAO", "ANO_FABRICACAO");
        copia("ANO_MODELO", "ANO_MODELO");
        copia("TOT_NOTA_FISCAL", "TOT_NOTA_FISCAL");
        if (doc.proposta.isEmpty())
            copia("PROPOSTA", "PROPOSTA");
        else
            cds.FieldByName(QStringLiteral("PROPOSTA")).SetAsString(doc.proposta);
        if (doc.novoUsado.isEmpty())
            copia("NOVO_USADO", "NOVO_USADO");
        else
            cds.FieldByName(QStringLiteral("NOVO_USADO")).SetAsString(doc.novoUsado);
        cds.FieldByName(QStringLiteral("VAL_LUCRO")).SetAsFloat(doc.lucro);
        cds.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(doc.venda);
        if (doc.venda != 0) {
            cds.FieldByName(QStringLiteral("PER_LUCRO")).SetAsFloat(doc.lucro / doc.venda * 100);
            const QString transacao = textoCampo(fonte, QStringLiteral("TIPO_TRANSACAO"));
            const double base = transacao == QLatin1String("VD") ? doc.desconto + doc.venda
                                                                 : numeroCampo(fonte, QStringLiteral("TOT_NOTA_FISCAL"));
            cds.FieldByName(QStringLiteral("PER_DESCONTOS"))
                .SetAsFloat(roundCents(CalculationEngine::divide(
                                           doc.desconto, base,
                                           kDivisaoDescontos.arg(textoCampo(fonte, QStringLiteral("NRO_DOCUMENTO")))) *
                                       100));
        }
        const bool porVeiculo = sPvTipoCalculoVeiculos == QLatin1String("V");
        cds.FieldByName(QStringLiteral("VAL_COMISSAO")).SetAsFloat(porVeiculo ? doc.comissao : 0);
        cds.FieldByName(QStringLiteral("PER_COMISSAO")).SetAsFloat(porVeiculo ? doc.percentual : 0);
        const TField* titulo = fonte.FindField(QStringLiteral("TITULO"));
        if (titulo && !titulo->IsNull() && titulo->AsFloat() != 0) {
            copia("TITULO", "TITULO");
            copia("DUPLICATA", "DUPLICATA");
        }
        const TField* pagamento = fonte.FindField(QStringLiteral("DTA_PAGAMENTO"));
        if (pagamento && !pagamento->IsNull() && pagamento->AsDateTime() != 0) {
            copia("DTA_PAGAMENTO", "DTA_PAGAMENTO");
            cds.FieldByName(QStringLiteral("VAL_PAGAMENTO")).SetAsFloat(doc.pagamento);
        }
        const QString veiculo = textoCampo(cds, QStringLiteral("VEICULO"));
        cds.Post();
        if (!formulaCusteio_.contains(veiculo) && !pendentes_.contains(veiculo)) {
            pendentes_.insert(veiculo);
            veiculosPendentes_ << veiculo;
        }
    } catch (...) {
        cds.Cancel();
        throw;
    }
}

// --- Profit ---------------------------------------------------------------------------------

LucroVeiculo CalculoVeiculos::ValorLinhaCusteio(int empresa, const QString& veiculo, double venda,
                                                double /*vendaPresente*/)
{
    double bruto = 0, gerencial = 0, custo = 0;
    TClientDataSet& cds = cdsCusteio();
    if (cds.Active() && cds.FindKey(QVariantList{empresa, veiculo})) {
        for (; !cds.Eof() && inteiroCampo(cds, QStringLiteral("EMPRESA")) == empresa &&
               textoCampo(cds, QStringLiteral("VEICULO")) == veiculo;
             cds.Next()) {
            if (textoCampo(cds, QStringLiteral("STATUS")) != QLatin1String("A"))
                continue;
            const QString tipo = textoCampo(cds, QStringLiteral("TIPO"));
            if (tipo == QLatin1String("C") || tipo == QLatin1String("B"))
                continue;
            const double valor = textoCampo(cds, QStringLiteral("INCIDENCIA")) == QLatin1String("*")
                                     ? numeroCampo(cds, QStringLiteral("VALOR_FIXO"))
                                     : numeroCampo(cds, QStringLiteral("VAL_HISTORICO"));
            auto aplica = [&](const char* flag, double& soma) {
                const QString f = textoCampo(cds, QString::fromLatin1(flag));
                if (f == QLatin1String("+"))
                    soma = addCents(soma, valor);
                else if (f == QLatin1String("-"))
                    soma = addCents(soma, -valor);
            };
            aplica("LUCRO_BRUTO", bruto);
            aplica("MARGEM_CONTRIBUICAO", gerencial);
            aplica("CUSTO_TOTAL", custo);
        }
    }
    return {addCents(venda, -bruto), addCents(venda, -gerencial), addCents(venda, -custo)};
}

double CalculoVeiculos::lucroDocumento(const TClientDataSet& fonte, double venda, double vendaPresente)
{
    const LucroVeiculo l = ValorLinhaCusteio(inteiroCampo(fonte, QStringLiteral("EMPRESA_VEICULO")),
                                             textoCampo(fonte, QStringLiteral("VEICULO")), venda, vendaPresente);
    const QString base = textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("LUCRO_APLICAR_SOBRE")).trimmed();
    if (base == QLatin1String("B"))
        return l.bruto;
    if (base == QLatin1String("G"))
        return l.gerencial;
    if (base == QLatin1String("P"))
        return l.custoTotal;
    return 0;
}

// --- Stored commissions of returned sales ------------------------------------------------

bool CalculoVeiculos::ExisteTabela(const QString& tabela)
{
    const QString nome = tabela.toUpper();
    if (const auto it = tabelas_.constFind(nome); it != tabelas_.cend())
        return it.value();
    const auto cds = e_.consulta(QStringLiteral(" select *   from all_objects   where object_type = 'TABLE'  and "
                                                "object_name = ") +
                                 aspasSql(nome));
    const bool existe = !cds->IsEmpty();
    tabelas_.insert(nome, existe);
    return existe;
}

namespace veiculos {

QString chaveOperacao(int empresa, int revenda, int operacao)
{
    return QStringLiteral("%1.%2.%3").arg(empresa).arg(revenda).arg(operacao);
}

const QString kColunasAnalitico = QStringLiteral(" PER_COMISSAO, VAL_COMISSAO, VAL_VENDA,  VAL_LUCRO  from MCC_ANALITICO  where ");

ComissaoAnalitico valoresAnalitico(const TClientDataSet& cds)
{
    ComissaoAnalitico v;
    v.PER_COMISSAO = numeroCampo(cds, QStringLiteral("PER_COMISSAO"));
    v.VAL_COMISSAO = numeroCampo(cds, QStringLiteral("VAL_COMISSAO"));
    v.VAL_VENDA = numeroCampo(cds, QStringLiteral("VAL_VENDA"));
    v.VAL_LUCRO = numeroCampo(cds, QStringLiteral("VAL_LUCRO"));
    return v;
}

}  // namespace veiculos

void CalculoVeiculos::leComissoesAnalitico(TClientDataSet& b)
{
    // The returned operations by company and dealership, in order of first
    // appearance.
    QList<std::pair<int, int>> revendas;
    QHash<std::pair<int, int>, QStringList> operacoes;
    for (b.First(); !b.Eof(); b.Next()) {
        const int empresa = inteiroCampo(b, QStringLiteral("EMPRESA"));
        const int revenda = inteiroCampo(b, QStringLiteral("REVENDA"));
        const int operacao = inteiroCampo(b, QStringLiteral("FATOPERACAO_ORIGINAL"));
        const QString chave = chaveOperacao(empresa, revenda, operacao);
        if (analitico_.contains(chave))
            continue;
        analitico_.insert(chave, std::nullopt);
        const std::pair<int, int> er{empresa, revenda};
        if (!operacoes.contains(er))
            revendas << er;
        operacoes[er] << QString::number(operacao);
    }
    if (revendas.isEmpty() || !ExisteTabela(QStringLiteral("MCC_ANALITICO")))
        return;
    QStringList condicoes;
    for (const auto& [empresa, revenda] : revendas)
        condicoes << QStringLiteral("(EMPRESA_FATOPERACAO = %1   and REVENDA_FATOPERACAO = %2   and ")
                             .arg(empresa)
                             .arg(revenda) +
                         listaIn(QStringLiteral("FATOPERACAO"), operacoes.value({empresa, revenda})) + u')';
    const auto cds = e_.consulta(
        QStringLiteral(" select EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO,") + kColunasAnalitico +
        condicoes.join(QStringLiteral(" or ")));
    for (cds->First(); !cds->Eof(); cds->Next())
        analitico_.insert(chaveOperacao(inteiroCampo(*cds, QStringLiteral("EMPRESA_FATOPERACAO")),
                                        inteiroCampo(*cds, QStringLiteral("REVENDA_FATOPERACAO")),
                                        inteiroCampo(*cds, QStringLiteral("FATOPERACAO"))),
                          valoresAnalitico(*cds));
}

bool CalculoVeiculos::BuscaComissaoAnalitico(int empresa, int revenda, int operacao, ComissaoAnalitico& valores)
{
    if (!ExisteTabela(QStringLiteral("MCC_ANALITICO")))
        return false;
    const QString chave = chaveOperacao(empresa, revenda, operacao);
    auto it = analitico_.constFind(chave);
    if (it == analitico_.cend()) {
        // An operation the phase did not read ahead: read alone.
        const auto cds = e_.consulta(QStringLiteral(" select") + kColunasAnalitico +
                                     QStringLiteral("EMPRESA_FATOPERACAO = ") + QString::number(empresa) +
                                     QStringLiteral("   and REVENDA_FATOPERACAO = ") + QString::number(revenda) +
                                     QStringLiteral("   and FATOPERACAO = ") + QString::number(operacao));
        std::optional<ComissaoAnalitico> lido;
        if (!cds->IsEmpty()) {
            cds->First();
            lido = valoresAnalitico(*cds);
        }
        it = analitico_.insert(chave, lido);
    }
    if (!it.value())
        return false;
    valores = *it.value();
    return true;
}

// --- Phases ---------------------------------------------------------------------------------

void CalculoVeiculos::abreFase(const QString& fase, const QString& sqlFase)
{
    TClientDataSet& busca = e_.AbreBusca(sqlFase + e_.ctx.sPvFiltro_vendedores);
    busca.SetIndexFieldNames(QStringLiteral("VENDEDOR;DTA_VENDA;NRO_DOCUMENTO"));
    e_.iniciaProgresso(fase, busca.RecordCount());
}

void CalculoVeiculos::abreCusteio()
{
    TClientDataSet& busca = *e_.ctx.cdsBusca;
    sPvVeiculos.clear();
    for (busca.First(); !busca.Eof(); busca.Next())
        sPvVeiculos += QStringLiteral(",") + aspasSql(textoCampo(busca, QStringLiteral("VEICULO")));
    custeio_.reset();
    if (sPvVeiculos.isEmpty())
        return;
    MontaSQLVeiculos();
    custeio_ = e_.consulta(sql.sPvSql_Custeio);
    custeio_->AddIndex(QStringLiteral("IDX_CHAVE"), QStringLiteral("EMPRESA;VEICULO"));
    custeio_->SetIndexName(QStringLiteral("IDX_CHAVE"));
}

void CalculoVeiculos::percorreFase(const QString& fase, const QString& sqlFase, bool custeio,
                                   const std::function<void(TClientDataSet&, const QString&)>& documento,
                                   const std::function<void(TClientDataSet&)>& prepara)
{
    MontaSQLVeiculos();
    abreFase(fase, sqlFase);
    if (custeio)
        abreCusteio();
    TClientDataSet& b = *e_.ctx.cdsBusca;
    if (prepara)
        prepara(b);
    const QString incidencia = textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("INCIDENCIA")).trimmed();
    for (b.First(); !b.Eof(); b.Next()) {
        documento(b, incidencia);
        e_.passoProgresso();
    }
}

void CalculoVeiculos::credita(const TClientDataSet& b, int vendedor, const DocumentoVeiculo& d, const QString& tipo,
                              double desconto, int quantidade, double servicos)
{
    bool repetido = false;
    if (sPvAplicarSobre == QLatin1String("P")) {
        const QString chave = QString::number(vendedor) + u'\x1f' + CalculationEngine::chaveDocumento(b, kChaveDocumento);
        repetido = creditados_.contains(chave);
        creditados_.insert(chave);
    }
    GravaAnaliticoVeiculo(vendedor, b, d);
    if (repetido) {
        pagamentosRepetidos_.insert(e_.ctx.iPvIdx);
        e_.GravaRegraComissao(tipo, vendedor, 0, 0, 0, d.pagamento, 0, 0, 0, 0, 0);
        return;
    }
    e_.GravaRegraComissao(tipo, vendedor, d.venda, d.lucro, desconto, d.pagamento, quantidade, servicos, 0, 0, 0);
}

bool CalculoVeiculos::pagamentoRepetido() const
{
    return !pagamentosRepetidos_.isEmpty() &&
           pagamentosRepetidos_.contains(inteiroCampo(e_.cdsAnaliticoVeiculo, QStringLiteral("ORDEM")));
}

DocumentoVeiculo CalculoVeiculos::documentoVenda(const TClientDataSet& b, const QString& tipo,
                                                 const QString& descricao)
{
    DocumentoVeiculo d;
    d.tipoVenda = tipo;
    d.desTipoVenda = descricao;
    d.venda = numeroCampo(b, QStringLiteral("VALOR_VENDA"));
    const double presente = numeroCampo(b, QStringLiteral("VALOR_VENDA_PRES"));
    d.desconto = numeroCampo(b, QStringLiteral("VAL_DESCONTO"));
    d.pagamento = numeroCampo(b, QStringLiteral("VAL_PAGAMENTO"));
    d.lucro = lucroDocumento(b, d.venda, presente > 0 ? presente : d.venda);
    return d;
}

void CalculoVeiculos::vendasNormais()
{
    percorreFase(QStringLiteral("Vendas Normais de Veículos ..."), sql.sPvSql_VendaVeiculos, true,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d = documentoVenda(b, QStringLiteral("VV"), QStringLiteral("VENDAS VEÍCULOS"));
        const QString tipo = textoCampo(b, QStringLiteral("NOVO_USADO")) + QStringLiteral("N");
        for (int v : creditadosVeiculo(e_, b, incidencia))
            credita(b, v, d, tipo, d.desconto, 1, 0);
    });
}

void CalculoVeiculos::devolucoes()
{
    percorreFase(QStringLiteral("Devoluções de Veículos ..."), sql.sPvSql_DevolucaoVeiculos, true,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d;
        d.tipoVenda = QStringLiteral("DV");
        d.desTipoVenda = QStringLiteral("DEVOLUÇÃO VEÍCULOS");
        ComissaoAnalitico guardado;
        if (BuscaComissaoAnalitico(inteiroCampo(b, QStringLiteral("EMPRESA")), inteiroCampo(b, QStringLiteral("REVENDA")),
                                   inteiroCampo(b, QStringLiteral("FATOPERACAO_ORIGINAL")), guardado)) {
            d.venda = guardado.VAL_VENDA;
            d.lucro = guardado.VAL_LUCRO;
            d.percentual = guardado.PER_COMISSAO;
            d.comissao = guardado.VAL_COMISSAO;
        } else {
            d.venda = numeroCampo(b, QStringLiteral("VALOR_VENDA"));
            const double presente = numeroCampo(b, QStringLiteral("VALOR_VENDA_PRES"));
            d.lucro = lucroDocumento(b, d.venda, presente > 0 ? presente : d.venda);
        }
        d.pagamento = numeroCampo(b, QStringLiteral("VAL_PAGAMENTO"));
        d.venda = -d.venda;
        d.pagamento = -d.pagamento;
        d.lucro = -d.lucro;
        d.comissao = -d.comissao;
        // The document row shows the return's discount percentage; the totals
        // take none.
        d.desconto = numeroCampo(b, QStringLiteral("VAL_DESCONTO"));
        const QString tipo = textoCampo(b, QStringLiteral("NOVO_USADO")) + QStringLiteral("N");
        for (int v : creditadosVeiculo(e_, b, incidencia))
            credita(b, v, d, tipo, 0, -1, 0);
    }, [this](TClientDataSet& b) { leComissoesAnalitico(b); });
}

void CalculoVeiculos::vendasDiretas()
{
    const bool propria =
        textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("COMISSAO_VENDA_DIRETA")).trimmed() == QLatin1String("V");
    percorreFase(QStringLiteral("Vendas Diretas..."), sql.sPvSql_VendaDireta, true,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d = documentoVenda(b, QStringLiteral("VD"), QStringLiteral("VENDAS DIRETAS"));
        d.comissao = propria ? numeroCampo(b, QStringLiteral("VAL_COMISSAO_VENDEDOR")) : 0;
        const double desconto = incidencia == QLatin1String("D") ? 0 : d.desconto;
        for (int v : creditadosVeiculo(e_, b, incidencia))
            credita(b, v, d, QStringLiteral("ND"), desconto, 1, d.comissao);
    });
}

void CalculoVeiculos::comprasUsados()
{
    percorreFase(QStringLiteral("Compras Usados..."), sql.sPvSql_CompraUsados, false,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d;
        d.tipoVenda = QStringLiteral("UC");
        d.desTipoVenda = QStringLiteral("COMPRAS USADOS");
        d.venda = numeroCampo(b, QStringLiteral("VALOR_VENDA"));
        d.pagamento = numeroCampo(b, QStringLiteral("VAL_PAGAMENTO"));
        d.desconto = numeroCampo(b, QStringLiteral("VAL_DESCONTO"));
        d.novoUsado = QStringLiteral("U");
        d.proposta = QStringLiteral("0");
        for (int v : creditadosVeiculo(e_, b, incidencia))
            credita(b, v, d, QStringLiteral("UC"), 0, 1, 0);
    });
}

// --- Commission --------------------------------------------------------------------------------

std::vector<double> CalculoVeiculos::BuscaFaixaVeiculo(double valor)
{
    return buscaFaixa(*e_.ctx.cdsRegraAux, valor, {QStringLiteral("PER_FAIXA"), QStringLiteral("VAL_FAIXA")});
}

QString CalculoVeiculos::SqlFormulaCusteio(const QStringList& veiculos) const
{
    const QString colunas = QStringLiteral(
        "select VC.EMPRESA EMPRESA, VC.VEICULO VEICULO, VC.VAL_HISTORICO, VC.VAL_PRESENTE, MFC.TIPO, MFC.TIPO_VALOR, "
        "MFC.PER_COMISSAO   from VEI_VEICULO_CUSTEIO_HISTORICO VC, MCC_REGRA_FORMULA_CUSTEIO MFC  where ");
    const QString juncao = QStringLiteral("   and VC.EMPRESA = MFC.EMPRESA_FORMULA   and VC.FORMULA = MFC.FORMULA   "
                                          "and VC.LINHA_FORMULA = MFC.LINHA_FORMULA   and MFC.COD_REGRA = ") +
                           QString::number(e_.ctx.iPvCodRegra);
    if (veiculos.size() == 1)
        return colunas + QStringLiteral("VC.VEICULO = ") + aspasSql(veiculos.first()) + juncao +
               QStringLiteral(" order by MFC.FORMULA, MFC.LINHA_FORMULA");
    // Each vehicle's lines come together and in the order they have when read
    // alone.
    QStringList literais;
    literais.reserve(veiculos.size());
    for (const QString& v : veiculos)
        literais << aspasSql(v);
    return colunas + listaIn(QStringLiteral("VC.VEICULO"), literais) + juncao +
           QStringLiteral(" order by VC.VEICULO, MFC.FORMULA, MFC.LINHA_FORMULA");
}

void CalculoVeiculos::leFormulaCusteio(const QStringList& veiculos)
{
    for (const QString& v : veiculos)
        formulaCusteio_.insert(v, 0);  // no line: 0
    const auto cds = e_.consulta(SqlFormulaCusteio(veiculos));
    QString atual;
    double valor = 0;
    double* total = nullptr;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const QString veiculo = textoCampo(*cds, QStringLiteral("VEICULO"));
        if (!total || veiculo != atual) {
            atual = veiculo;
            total = &formulaCusteio_[veiculo];
            valor = 0;  // a vehicle's first line has no previous amount
        }
        const QString tipoValor = textoCampo(*cds, QStringLiteral("TIPO_VALOR"));
        if (tipoValor == QLatin1String("H"))
            valor = numeroCampo(*cds, QStringLiteral("VAL_HISTORICO"));
        else if (tipoValor == QLatin1String("P"))
            valor = numeroCampo(*cds, QStringLiteral("VAL_PRESENTE"));
        // any other: the previous line's amount
        const QString tipo = textoCampo(*cds, QStringLiteral("TIPO"));
        if (tipo == QLatin1String("P"))
            *total = addCents(*total, percentCents(valor, numeroCampo(*cds, QStringLiteral("PER_COMISSAO"))));
        else if (tipo == QLatin1String("V"))
            *total = addCents(*total, valor);
    }
}

double CalculoVeiculos::ComissaoFormulaCusteioRegra()
{
    const QString veiculo = textoCampo(e_.cdsAnaliticoVeiculo, QStringLiteral("VEICULO"));
    if (const auto it = formulaCusteio_.constFind(veiculo); it != formulaCusteio_.cend())
        return it.value();
    QStringList veiculos = veiculosPendentes_;
    if (!pendentes_.contains(veiculo))
        veiculos << veiculo;
    veiculosPendentes_.clear();
    pendentes_.clear();
    leFormulaCusteio(veiculos);
    return formulaCusteio_.value(veiculo);
}

void CalculoVeiculos::percorreDocumentos(int vendedor, const std::function<void()>& linha)
{
    TClientDataSet& cds = e_.cdsAnaliticoVeiculo;
    const CalculationContext& c = e_.ctx;
    cds.SetFilter(QStringLiteral("EMPRESA = %1 and REVENDA = %2 and COD_COMISSAO = %3 and VENDEDOR = %4 and "
                                 "COD_REGRA = %5")
                      .arg(c.iPvEmpresaFormula)
                      .arg(c.iPvRevendaFormula)
                      .arg(c.iPvCodFormula)
                      .arg(vendedor)
                      .arg(c.iPvCodRegra));
    cds.SetFiltered(true);
    try {
        for (cds.First(); !cds.Eof(); cds.Next())
            linha();
    } catch (...) {
        cds.SetFiltered(false);
        cds.SetFilter(QString());
        throw;
    }
    cds.SetFiltered(false);
    cds.SetFilter(QString());
}

double CalculoVeiculos::DistribuiComissaoVeiculo(int vendedor, double percentual, double valor, bool todas)
{
    TClientDataSet& cds = e_.cdsAnaliticoVeiculo;
    if (!cds.Active())
        return 0;
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    const QString aplicar = textoCampo(regra, QStringLiteral("APLICAR_SOBRE")).trimmed();
    double soma = 0;
    auto linha = [&]() {
        // A return takes back the cost-formula commission its sale earned, as
        // it takes back the rest of the row; a car's further payments earn
        // none.
        double custeio = pagamentoRepetido() ? 0 : ComissaoFormulaCusteioRegra();
        if (custeio != 0 && textoCampo(cds, QStringLiteral("TIPO_VENDA")) == QLatin1String("DV"))
            custeio = -custeio;
        cds.Edit();
        try {
            if (sPvTipoCalculoVeiculos == QLatin1String("V")) {
                const QString base = aplicar == QLatin1String("L")   ? QStringLiteral("VAL_LUCRO")
                                     : aplicar == QLatin1String("P") ? QStringLiteral("VAL_PAGAMENTO")
                                     : aplicar == QLatin1String("V") ? QStringLiteral("VAL_VENDA")
                                                                     : QString();
                if (!base.isEmpty())
                    cds.FieldByName(QStringLiteral("VAL_COMISSAO"))
                        .SetAsFloat(percentual > 0 ? percentCents(numeroCampo(cds, base), percentual) : roundCents(valor));
            }
            cds.FieldByName(QStringLiteral("VAL_COMISSAO_CUSTEIO")).SetAsFloat(custeio);
            cds.Post();
        } catch (...) {
            cds.Cancel();
            throw;
        }
        if (custeio != 0) {
            const QString novoUsado = textoCampo(cds, QStringLiteral("NOVO_USADO"));
            const int v = inteiroCampo(cds, QStringLiteral("VENDEDOR"));
            if (novoUsado == QLatin1String("N"))
                e_.AcumulaResumo(v,
                                 textoCampo(cds, QStringLiteral("TIPO_VENDA")) == QLatin1String("VD")
                                     ? QStringLiteral("TOTAL_VENDA_DIRETA")
                                     : QStringLiteral("TOTAL_VENDA_NORMAL"),
                                 custeio, QStringLiteral("N"));
            else if (novoUsado == QLatin1String("U"))
                e_.AcumulaResumo(v, QStringLiteral("TOTAL_USADOS"), custeio, QStringLiteral("N"));
            soma = addCents(soma, custeio);
        }
    };
    if (!todas) {
        linha();
        return soma;
    }
    percorreDocumentos(vendedor, linha);
    return soma;
}

void CalculoVeiculos::comissao(TClientDataSet& r)
{
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    auto num = [&](const char* campo) { return numeroCampo(regra, QString::fromLatin1(campo)); };
    auto tot = [&](const char* campo) { return numeroCampo(r, QString::fromLatin1(campo)); };
    auto poe = [&](const char* campo, double v) { r.FieldByName(QString::fromLatin1(campo)).SetAsFloat(v); };
    const QString aplicar = textoCampo(regra, QStringLiteral("APLICAR_SOBRE")).trimmed();
    const QString vendaDireta = textoCampo(regra, QStringLiteral("COMISSAO_VENDA_DIRETA")).trimmed();
    const QString tipoFaixa = textoCampo(regra, QStringLiteral("TIPO_FAIXA")).trimmed();
    const int vendedor = inteiroCampo(r, QStringLiteral("VENDEDOR"));
    auto resumo = [&](const char* campo, double v) {
        e_.AcumulaResumo(vendedor, QString::fromLatin1(campo), v, QStringLiteral("N"));
    };

    // With no sales the percentages keep their last values; so does the
    // discount percentage when returns (which add no discount) bring sales
    // and discounts to nothing together.
    const double vendas = tot("TOTAL_VENDAS");
    if (vendas != 0) {
        poe("PER_LUCRO", tot("TOTAL_LUCRO") / vendas * 100);
        const double descontos = tot("TOTAL_DESCONTOS");
        const double bruto = addCents(vendas, descontos);
        if (bruto != 0)
            poe("PER_DESCONTOS", descontos / bruto * 100);
    }

    // The three parts of a percentage over the totals ("L" profit bases, "V"
    // sale bases, "P" the paid total).
    auto percentual = [&](double p, const QString& base) {
        double normal = 0, direta = 0, usados = 0;
        const bool diretaPercentual = vendaDireta == QLatin1String("P");
        if (base == QLatin1String("L")) {
            normal = percentCents(tot("TOTAL_LUCRO_NORMAL"), p);
            direta = diretaPercentual ? percentCents(tot("TOTAL_LUCRO_DIRETA"), p) : tot("TOTAL_COMISSAO_DIRETA");
            usados = percentCents(tot("TOTAL_LUCRO_USADOS"), p);
        } else if (base == QLatin1String("V")) {
            normal = percentCents(tot("TOTAL_VENDA_NORMAL"), p);
            direta = diretaPercentual ? percentCents(tot("TOTAL_VENDA_DIRETA"), p) : tot("TOTAL_COMISSAO_DIRETA");
            usados = percentCents(tot("TOTAL_VENDA_USADOS"), p);
        } else if (base == QLatin1String("P")) {
            // The paid total already covers every document; direct sales have
            // no receivables, so their percentage part is 0.
            normal = percentCents(tot("TOTAL_PAGAMENTO"), p);
            direta = diretaPercentual ? 0 : tot("TOTAL_COMISSAO_DIRETA");
        }
        resumo("TOTAL_VENDA_NORMAL", normal);
        resumo("TOTAL_VENDA_DIRETA", direta);
        resumo("TOTAL_USADOS", usados);
        poe("TOTAL_COMISSAO", addCents(addCents(normal, direta), usados));
        poe("PER_COMISSAO", p);
    };

    const double p = num("PER_COMISSAO");
    const double unidade = num("VAL_COMISSAO");
    if (p != 0) {
        percentual(p, aplicar);
        return;
    }
    if (unidade != 0) {
        const double total = tot("TOTAL_QTDE") * unidade;
        poe("TOTAL_COMISSAO", total);
        poe("VAL_COMISSAO", unidade);
        resumo("TOTAL_COMPRA_USADOS", total);
        return;
    }
    if (num("FAIXA1_FIM") == 0 && num("PER_FAIXA1") == 0 && num("VAL_FAIXA1") == 0)
        return;

    if (sPvTipoCalculoVeiculos != QLatin1String("V")) {
        double procurado = 0;
        bool temFaixa = true;
        if (tipoFaixa == QLatin1String("L"))
            procurado = tot("TOTAL_LUCRO");
        else if (tipoFaixa == QLatin1String("P"))
            procurado = tot("PER_LUCRO");
        else if (tipoFaixa == QLatin1String("Q"))
            procurado = tot("TOTAL_QTDE");
        else if (tipoFaixa == QLatin1String("S"))
            procurado = tot("PER_DESCONTOS");
        else if (tipoFaixa == QLatin1String("V"))
            procurado = tot("TOTAL_VENDAS");
        else
            temFaixa = false;
        const std::vector<double> faixa = temFaixa ? BuscaFaixaVeiculo(procurado) : std::vector<double>{0, 0};
        const double perFaixa = faixa[0], valFaixa = faixa[1];
        if (perFaixa != 0) {
            percentual(perFaixa, aplicar == QLatin1String("L") ? QStringLiteral("L") : QStringLiteral("V"));
        } else if (aplicar == QLatin1String("V")) {
            double total = valFaixa;
            resumo("TOTAL_VENDA_NORMAL", valFaixa);
            if (vendaDireta == QLatin1String("V")) {
                total = addCents(total, tot("TOTAL_COMISSAO_DIRETA"));
                resumo("TOTAL_VENDA_DIRETA", tot("TOTAL_COMISSAO_DIRETA"));
            }
            if (tot("TOTAL_VENDA_USADOS") > 0) {
                total = addCents(total, valFaixa);
                resumo("TOTAL_USADOS", valFaixa);
            }
            poe("TOTAL_COMISSAO", total);
        }
        poe("TOTAL_COMISSAO",
            addCents(tot("TOTAL_COMISSAO"), DistribuiComissaoVeiculo(vendedor, perFaixa, valFaixa, true)));
        return;
    }

    comissaoPorVeiculo(r);
}

void CalculoVeiculos::comissaoPorVeiculo(TClientDataSet& r)
{
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    auto tot = [&](const char* campo) { return numeroCampo(r, QString::fromLatin1(campo)); };
    auto poe = [&](const char* campo, double v) { r.FieldByName(QString::fromLatin1(campo)).SetAsFloat(v); };
    const QString aplicar = textoCampo(regra, QStringLiteral("APLICAR_SOBRE")).trimmed();
    const QString vendaDireta = textoCampo(regra, QStringLiteral("COMISSAO_VENDA_DIRETA")).trimmed();
    const QString tipoFaixa = textoCampo(regra, QStringLiteral("TIPO_FAIXA")).trimmed();
    const int vendedor = inteiroCampo(r, QStringLiteral("VENDEDOR"));
    auto resumo = [&](const char* campo, double v) {
        e_.AcumulaResumo(vendedor, QString::fromLatin1(campo), v, QStringLiteral("N"));
    };

    poe("TOTAL_COMISSAO", 0);
    const QString base = aplicar == QLatin1String("L")   ? QStringLiteral("VAL_LUCRO")
                         : aplicar == QLatin1String("P") ? QStringLiteral("VAL_PAGAMENTO")
                                                         : QStringLiteral("VAL_VENDA");
    TClientDataSet& docs = e_.cdsAnaliticoVeiculo;
    if (!docs.Active())
        return;
    percorreDocumentos(vendedor, [&]() {
        const QString tipoVenda = textoCampo(docs, QStringLiteral("TIPO_VENDA"));
        if (vendaDireta == QLatin1String("V") && tipoVenda == QLatin1String("VD")) {
            // "Cadastro do veículo": a direct sale keeps the vehicle's own
            // commission, written with its row, under the direct sales.
            const double propria = numeroCampo(docs, QStringLiteral("VAL_COMISSAO"));
            resumo("TOTAL_VENDA_DIRETA", propria);
            poe("TOTAL_COMISSAO", addCents(tot("TOTAL_COMISSAO"), propria));
            poe("TOTAL_COMISSAO",
                addCents(tot("TOTAL_COMISSAO"), DistribuiComissaoVeiculo(vendedor, 0, propria, false)));
            return;
        }
        double procurado = 0;
        if (tipoFaixa == QLatin1String("L"))
            procurado = numeroCampo(docs, QStringLiteral("VAL_LUCRO"));
        else if (tipoFaixa == QLatin1String("P"))
            procurado = numeroCampo(docs, QStringLiteral("PER_LUCRO"));
        else if (tipoFaixa == QLatin1String("Q"))
            procurado = tot("TOTAL_QTDE");
        else if (tipoFaixa == QLatin1String("S"))
            procurado = numeroCampo(docs, QStringLiteral("PER_DESCONTOS"));
        else if (tipoFaixa == QLatin1String("V"))
            procurado = numeroCampo(docs, QStringLiteral("VAL_VENDA"));
        const std::vector<double> faixa = BuscaFaixaVeiculo(procurado);
        // A percentage follows each payment; a tier's value is the car's, paid
        // at its first payment only. A return gives back what it finds,
        // whatever the sign of the tier that holds it.
        double valorVeiculo = faixa[0] != 0 ? percentCents(numeroCampo(docs, base), faixa[0])
                              : pagamentoRepetido() ? 0
                                                    : faixa[1];
        if (tipoVenda == QLatin1String("DV"))
            valorVeiculo = -std::abs(valorVeiculo);
        if (vendaDireta == QLatin1String("P") && tipoVenda == QLatin1String("VD"))
            resumo("TOTAL_VENDA_DIRETA", valorVeiculo);
        else if (textoCampo(docs, QStringLiteral("NOVO_USADO")) == QLatin1String("U"))
            resumo("TOTAL_USADOS", valorVeiculo);
        else
            resumo("TOTAL_VENDA_NORMAL", valorVeiculo);
        poe("TOTAL_COMISSAO", addCents(tot("TOTAL_COMISSAO"), valorVeiculo));
        poe("TOTAL_COMISSAO",
            addCents(tot("TOTAL_COMISSAO"), DistribuiComissaoVeiculo(vendedor, faixa[0], valorVeiculo, false)));
    });
}

// --- The rule -----------------------------------------------------------------------------------

void CalculoVeiculos::CalculaComissaoVeiculos(int codRegra)
{
    CarregaRegra(codRegra);
    if (e_.ctx.cdsRegraAux->IsEmpty())
        return;  // a rule without its vehicle row computes nothing
    e_.ctx.iPvIdx = 0;
    const bool compra = !e_.ctx.sPvFiltro_TransacaoCompra.isEmpty();
    if (!compra && sPvTipoVenda != QLatin1String("01")) {
        vendasNormais();
        devolucoes();
    }
    if (!compra && sPvTipoVenda != QLatin1String("10"))
        vendasDiretas();
    if (compra)
        comprasUsados();
    custeio_.reset();
    e_.iniciaProgresso(QStringLiteral("Calculando Comissão..."), 0);
    e_.FechaRegra([this](TClientDataSet& r) { comissao(r); });
}

void registraCalculoVeiculos(CalculatorRegistry& registry)
{
    registry.add(QStringLiteral("V"), [](CalculationEngine& engine, int codRegra) {
        CalculoVeiculos(engine).CalculaComissaoVeiculos(codRegra);
    });
}

}  // namespace commissions
