// The workshop calculator: the statements of services, parts and franchise
// (with the pieces the counter shares), the four passes and the rule totals.
#include "client/commissions/CalculoOficina.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "client/commissions/RateioImpostosNotas.h"
#include "client/commissions/ValoresCampo.h"
#include "client/utils/FiltrosSQL.h"

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace oficina {

const QString kFormaPagamento = QStringLiteral(
    " and exists (select 1 from ofi_forma_pagamento_os OFP, FAT_CONDICAO_PAGAMENTO FCP "
    "where OFP.EMPRESA = FCP.EMPRESA and OFP.CONDICAO = FCP.CONDICAO and OFP.NRO_OS = "
    "OS.NRO_OS and OFP.EMPRESA = OS.EMPRESA and OFP.REVENDA = OS.REVENDA "
    "and FCP.CONSIDERAR_NA_COMISSAO = 'S') ");

const QString kRelacMecanico = QStringLiteral(
    " and sos.empresa = ven.empresa and sos.revenda = ven.revenda and sos.mecanico = ven.mecanico ");
const QString kRelacConsultor = QStringLiteral(
    " and (ATE.EMPRESA = VEN.EMPRESA and ATE.REVENDA = VEN.REVENDA and "
    "ATE.VENDEDOR = VEN.VENDEDOR) ");
const QString kRelacAgregado = QStringLiteral(
    " and (ATE.EMPRESA = OVA.EMPRESA and ATE.REVENDA = OVA.REVENDA and "
    "ATE.CONTATO = OVA.CONTATO and OVA.EMPRESA = VEN.EMPRESA and OVA.REVENDA "
    "= VEN.REVENDA and OVA.VENDEDOR = VEN.VENDEDOR) ");
const QString kUsuario = QStringLiteral(" and ven.usuario = usu.usuario ");

// A franchise has no service lines of its own: under the mechanic rule the
// work order is tied to the mechanic through its service lines, one row per
// work order and mechanic's user.
const QString kMecanicoFranquia = QStringLiteral(
    " and exists (select 1 from ofi_servico_os sos where sos.empresa = os.empresa "
    "and sos.revenda = os.revenda and sos.nro_os = os.nro_os and "
    "sos.empresa = ven.empresa and sos.revenda = ven.revenda and sos.mecanico = "
    "ven.mecanico) ");

const QString kNomeDepartamento = QStringLiteral(
    " (select max(NOME) from GER_DEPARTAMENTO where EMPRESA = ATE.EMPRESA and "
    "REVENDA = ATE.REVENDA and DEPARTAMENTO = ATE.DEPARTAMENTO) NOME_DEPARTAMENTO, (select "
    "max(DES_CATEGORIA) from OFI_CATEGORIA_OS where EMPRESA = OS.EMPRESA and REVENDA = "
    "OS.REVENDA and CATEGORIA_OS = OS.CATEGORIA_OS) DES_CATEGORIA_OS, ");
const QString kNomeCliente = QStringLiteral(
    " (select max(NOME) from FAT_CLIENTE where CLIENTE = CCO.CLIENTE) NOME_CLIENTE, ");

const QString kJuncaoAtendimento = QStringLiteral(
    " and ate.empresa = os.empresa and ate.revenda = os.revenda and ate.contato = os.contato ");
const QString kJuncaoContato = QStringLiteral(
    " and ate.empresa = cco.empresa and ate.revenda = cco.revenda and ate.contato = cco.contato ");
const QString kJuncaoTipoServico = QStringLiteral(
    " inner join ofi_tipo_servico ts on (ts.empresa = sos.empresa and ts.revenda = sos.revenda and ts.tipo_servico = "
    "sos.tipo_servico) ");

const QString kLinha = QStringLiteral("sos");  // the line alias of the services and parts selects

// A work-order kind: flag, letter and the suffix of its columns.
struct TipoOS {
    bool ativo;
    const char* letra;
    const char* sufixo;
};

// A work order's key in a row: company.dealership.number.
QString chaveOS(const TClientDataSet& cds)
{
    return textoCampo(cds, QStringLiteral("EMPRESA")) + u'.' + textoCampo(cds, QStringLiteral("REVENDA")) + u'.' +
           textoCampo(cds, QStringLiteral("NRO_OS"));
}

// Character `n` (from 1) of a check-state list is "1".
bool marcado(const QString& lista, int n)
{
    return lista.size() >= n && lista.at(n - 1) == u'1';
}

// The work orders of the rule's companies and dealerships; an empty list
// selects company 0, dealership 0, that is nothing.
QString empresaRevenda(const CalculationContext& c, const QString& inicio = QStringLiteral(" and ( "))
{
    return inicio +
           MontaFiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("OS.EMPRESA"), QStringLiteral("OS.REVENDA"), 2) +
           QStringLiteral(")");
}

// The head of a services or parts select of one kind.
QString cabecaOS(const QString& dtaFim)
{
    return QStringLiteral(" select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, ATE.EMPRESA, "
                          "ATE.REVENDA, ATE.CONTATO, OS.NRO_OS NRO_OS, ") +
           dtaFim + QStringLiteral(" DTA_VENDA, TS.TIPO_SERVICO_OS, CCO.CLIENTE, ") + kNomeDepartamento;
}

// The common conditions of a kind after the line's own ties: companies,
// period, situation, kind status, appointment.
QString condicoesOS(const CalculationEngine& e, const QString& sufixo)
{
    const CalculationContext& c = e.ctx;
    return empresaRevenda(c) + QStringLiteral(" and ") + e.PeriodoSql(QStringLiteral("OS.dta_fim_") + sufixo) +
           QStringLiteral(" and os.situacao_os <> 7 and os.servico_") + sufixo + QStringLiteral(" in (9) ") +
           kJuncaoAtendimento;
}

QString grupoOS(const QString& colunas, const QString& sufixo)
{
    return QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO, OS.NRO_OS, ") + colunas +
           QStringLiteral(" OS.dta_fim_") + sufixo + QStringLiteral(", TS.TIPO_SERVICO_OS, CCO.CLIENTE");
}

// A category filter: `cabeca` (an open "exists" over the category table)
// closed by the list's composite keys; empty for an empty list.
QString filtroCategoria(const QString& lista, const QString& cabeca, const QString& campos, const QString& tipos)
{
    if (lista.isEmpty())
        return {};
    return cabeca + MontaFiltroChaveComposta(lista, campos, QStringLiteral("."), QStringLiteral(","), tipos) + u')';
}

QString uniao(const QString& texto, const QString& select)
{
    return texto.isEmpty() ? select : texto + QStringLiteral(" Union all ") + select;
}

// The work orders of the rule's companies and dealerships whose kind ended in
// the period, as a join on `alias`'s work order: keeps the subqueries over
// invoices and lines to the period's documents.
// `os` names the work order in that subquery (each subquery its own).
QString periodoOS(const CalculationEngine& e, const QString& alias, const QString& sufixo, const QString& os)
{
    const CalculationContext& c = e.ctx;
    return QStringLiteral(" inner join ofi_ordem_servico %1 on (%1.EMPRESA = ").arg(os) + alias +
           QStringLiteral(".EMPRESA and %1.REVENDA = ").arg(os) + alias +
           QStringLiteral(".REVENDA and %1.NRO_OS = ").arg(os) + alias + QStringLiteral(".NRO_OS and ") +
           e.PeriodoSql(os + QStringLiteral(".dta_fim_") + sufixo) + QStringLiteral(" and (") +
           MontaFiltroEmpresaRevenda(c.sPvRevendaCalculo, os + QStringLiteral(".EMPRESA"), os + QStringLiteral(".REVENDA"), 2) +
           QStringLiteral(")) ");
}

// The condition that the work order `{OS}` is one of the rule's companies and
// dealerships (the invoice tax shares put their own alias in).
QString revendaDaOrdem(const CalculationEngine& e)
{
    const QString os = QStringLiteral("{OS}");
    return u'(' +
           MontaFiltroEmpresaRevenda(e.ctx.sPvRevendaCalculo, os + QStringLiteral(".EMPRESA"), os + QStringLiteral(".REVENDA"),
                                     2) +
           u')';
}

// The condition that the kind of suffix `sufixo` of the work order `{OS}`
// ended in the period.
QString fimNoPeriodo(const CalculationEngine& e, const QString& sufixo)
{
    return e.PeriodoSql(QStringLiteral("{OS}.dta_fim_") + sufixo);
}

// The condition that the work order `{OS}` is one of the rule's companies and
// dealerships whose kind ended in the period.
QString ordemDoPeriodo(const CalculationEngine& e, const QString& sufixo)
{
    return fimNoPeriodo(e, sufixo) + QStringLiteral(" and ") + revendaDaOrdem(e);
}

// The highest invoice number of each work order's invoices of a kind
// (OFI_FICHA_MOVIMENTO ties the invoices to the work order), over the work
// orders whose kind ended in the period.
QString notaOS(const CalculationEngine& e, const TipoOS& t)
{
    return QStringLiteral("select OFM.EMPRESA, OFM.REVENDA, OFM.NRO_OS, max(FMC.NUMERO_NOTA_FISCAL) NOTA from "
                          "OFI_FICHA_MOVIMENTO OFM") +
           periodoOS(e, QStringLiteral("OFM"), QString::fromLatin1(t.sufixo), QStringLiteral("OSF")) +
           QStringLiteral("inner join FAT_MOVIMENTO_CAPA FMC on (FMC.EMPRESA = OFM.EMPRESA and FMC.REVENDA = OFM.REVENDA "
                          "and FMC.NUMERO_NOTA_FISCAL = OFM.NUMERO_NOTA_FISCAL and FMC.SERIE_NOTA_FISCAL = "
                          "OFM.SERIE_NOTA_FISCAL and FMC.TIPO_TRANSACAO = OFM.TIPO_TRANSACAO and FMC.CONTADOR = "
                          "OFM.CONTADOR) where FMC.TIPO_OS = '") +
           QString::fromLatin1(t.letra) + QStringLiteral("' group by OFM.EMPRESA, OFM.REVENDA, OFM.NRO_OS");
}

}  // namespace oficina

using namespace oficina;

// --- Statements -------------------------------------------------------------------

namespace oficina {

// The services select of one kind. With `notas` (the invoices' taxes read)
// a row is also split by the lines' contact (CONTATO_LINHA) and mechanic
// (MECANICO_LINHA), and names its category keys, without NOTA: the pass
// takes each part's share of its contact's invoice taxes
// (RateioImpostosServicos) and joins the parts back into the row they split
// (CalculoOficina::servicosComNotas).
QString selectServicos(const CalculationEngine& e, const TipoOS& t, bool notas)
{
    const CalculationContext& c = e.ctx;
    const CamposPecasOficina& po = c.po;
    const QString sufixo = QString::fromLatin1(t.sufixo);
    QString s = cabecaOS(QStringLiteral("OS.dta_fim_") + sufixo) +
                QStringLiteral(" (select max(DES_CATEGORIA) from OFI_CATEGORIA_SERVICO where "
                               "EMPRESA = SER.EMPRESA and CATEGORIA_SERVICO = SER.CATEGORIA_SERVICO) "
                               "DES_CATEGORIA_SERVICO, ") +
                kNomeCliente +
                QStringLiteral(" count(sos.servico) QUANTIDADE, 0 VALOR_FRANQUIA, "
                               "sum((sos.val_servico * sos.quantidade) -") +
                po.sPvDescontoItem + QStringLiteral(" VALOR_VENDA, ");
    QString grupo = po.sPvCategoriaServico + po.sPvCategoriaOS;
    if (notas) {
        s += grupo + QStringLiteral(" sos.CONTATO CONTATO_LINHA, sos.MECANICO MECANICO_LINHA ");
        grupo += QStringLiteral(" sos.CONTATO, sos.MECANICO, ");
    } else {
        s += po.sPvNotaOS;
    }
    s += QStringLiteral(" from ofi_servico_os sos ") + kJuncaoTipoServico +
         QStringLiteral(", ofi_ordem_servico os, ofi_servico ser, ") + po.sPvTabelaVendedor +
         QStringLiteral(" GER_USUARIO USU, CAC_CONTATO CCO, ofi_atendimento ate where "
                        "sos.situacao = 'N' and os.empresa = sos.empresa and os.revenda = sos.revenda and "
                        "os.nro_os = sos.nro_os and sos.empresa = ser.empresa and sos.servico = ser.servico ") +
         condicoesOS(e, sufixo) +
         QStringLiteral(" and sos.empresa = ts.empresa and sos.revenda = ts.revenda and sos.tipo_servico = "
                        "ts.tipo_servico ") +
         po.sPvRelacVendedor + kUsuario + kJuncaoContato + QStringLiteral(" and ts.tipo_servico_os = '") +
         QString::fromLatin1(t.letra) + QStringLiteral("' ") + po.sPvFiltro_FormaPagamento + c.sPvFiltro_vendedores +
         c.sPvFiltro_CatServico + c.sPvFiltro_CatOS + c.sPvFiltro_Departamento + grupoOS(grupo, sufixo);
    return s;
}

// A part line's discount for its units kept: the whole discount, or without
// the franchise's when that stays in the value; each in proportion, to the
// cent, as the counter takes them.
QString descontoFicou(bool naoSubtrairFranquia)
{
    const QString desconto = parteFicou(QStringLiteral("coalesce(sos.val_desconto,0)"), kLinha);
    if (!naoSubtrairFranquia)
        return desconto;
    return u'(' + desconto + QStringLiteral(" - ") +
           parteFicou(QStringLiteral("coalesce(sos.val_desconto_franquia,0)"), kLinha) + u')';
}

// The parts select of one kind; `notas` counts only the lines found on an
// invoice item of the kind and reads its taxes (the statement opens with the
// kinds' taxes, ImpostosPecas). A line counts the units it
// kept (a line wholly returned to stock, none).
QString selectPecas(const CalculationEngine& e, const TipoOS& t, bool notas)
{
    const CalculationContext& c = e.ctx;
    const CamposPecasOficina& po = c.po;
    const QString sufixo = QString::fromLatin1(t.sufixo);
    const QString letra = QString::fromLatin1(t.letra);
    QString s = cabecaOS(QStringLiteral("OS.dta_fim_") + sufixo) +
                QStringLiteral(" (select max(DES_CATEGORIA) from PEC_CATEGORIA where EMPRESA = "
                               "PIE.EMPRESA and CATEGORIA = PIE.CATEGORIA) DES_CATEGORIA_PECA, ") +
                kNomeCliente +
                QStringLiteral(" count(sos.quantidade) QUANTIDADE, 0 VALOR_FRANQUIA, sum(sos.val_unitario * ") +
                unidadesFicaram(kLinha) + QStringLiteral(" - ") + descontoFicou(c.bPvNaoSubtrairFranquia) +
                QStringLiteral(") VALOR_VENDA, ");
    if (notas)
        s += QStringLiteral(" sum(FMI.VAL_PIS) VAL_PIS, sum(FMI.VAL_COFINS) VAL_COFINS, "
                            "sum(FMI.VAL_ICMS) VAL_ICMS, sum(FMI.VAL_IPI) VAL_IPI, ");
    s += po.sPvNotaOS + QStringLiteral(" from ofi_peca_os sos ") + kJuncaoTipoServico;
    if (notas)
        s += ImpostosPecas::juncao(letra);
    s += QStringLiteral(", pec_item_estoque pie, ofi_ordem_servico os, ") + po.sPvTabelaVendedor +
         QStringLiteral(" GER_USUARIO USU, CAC_CONTATO CCO, ofi_atendimento ate where "
                        "sos.situacao = 'N' and os.empresa = sos.empresa and os.revenda = sos.revenda and "
                        "os.nro_os = sos.nro_os and sos.empresa = pie.empresa and sos.item_estoque = "
                        "pie.item_estoque and sos.quantidade > coalesce(sos.qtd_devolvida, 0) ") +
         condicoesOS(e, sufixo) + po.sPvRelacVendedor + kUsuario + kJuncaoContato +
         QStringLiteral(" and ts.tipo_servico_os = '") + letra + QStringLiteral("' ") + po.sPvFiltro_FormaPagamento +
         c.sPvFiltro_vendedores + c.sPvFiltro_CatOS + c.sPvFiltro_Departamento + c.sPvFiltro_Categoria +
         grupoOS(po.sPvCategoriaOS + po.sPvCategoriaPeca, sufixo);
    return s;
}

// The franchise of the work orders closed in the period.
QString textoFranquia(const CalculationEngine& e)
{
    const CalculationContext& c = e.ctx;
    const CamposPecasOficina& po = c.po;
    const bool mecanico = po.sPvTipoComissao == QLatin1String("M");
    return QStringLiteral(" select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, ATE.EMPRESA, "
                          "ATE.REVENDA, ATE.CONTATO, OS.NRO_OS NRO_OS, OS.dta_fim_franquia "
                          "DTA_VENDA, CCO.CLIENTE, ") +
           kNomeDepartamento + kNomeCliente +
           QStringLiteral(" sum(os.val_franquia - coalesce(os.desconto_franquia,0)) VALOR_VENDA, ") + po.sPvNotaOS +
           QStringLiteral(", SUM(os.val_franquia_pecas) VALOR_FRANQUIA_PECAS, "
                          "SUM(os.val_franquia_servicos) VALOR_FRANQUIA_SERVICOS, "
                          "SUM(coalesce(os.desconto_franquia,0)) VALOR_DESCONTO_FRANQUIA from ofi_ordem_servico os,") +
           po.sPvTabelaVendedor +
           QStringLiteral(" GER_USUARIO USU, CAC_CONTATO CCO, ofi_atendimento ate ") +
           empresaRevenda(c, QStringLiteral(" where ( ")) + QStringLiteral(" and ") +
           e.PeriodoSql(QStringLiteral("os.dta_fim_franquia")) + QStringLiteral(" and os.situacao_os <> 7 and os.situacao_franquia = 9 ") + kJuncaoAtendimento +
           (mecanico ? kMecanicoFranquia : po.sPvRelacVendedor) + kUsuario + kJuncaoContato +
           po.sPvFiltro_FormaPagamento + c.sPvFiltro_vendedores + c.sPvFiltro_CatOS + c.sPvFiltro_Departamento +
           QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO, OS.NRO_OS, "
                          "OS.dta_fim_franquia, CCO.CLIENTE");
}

// The work-order kinds of the rule, in the order of the statements.
std::array<TipoOS, 4> tiposOS(const CalculationContext& c)
{
    return {{{c.bPvInterno, "I", "interno"},
             {c.bPvExterno, "E", "externo"},
             {c.bPvGarantia, "G", "garantia"},
             {c.bPvRevisao, "R", "revisao"}}};
}

// With the franchise not subtracted, the franchise discount the lines a rule
// counts keep in their value, of the work orders whose franchise closed in
// the period: by work order and mechanic for service lines (`servicos`), by
// work order for part lines (`pecas`, their units kept). Every line of the
// rule's kinds, whatever month its kind closes in (or will): the lines carry
// what they keep, and the franchise passes add only the rest, so the
// franchise counts once whether it closes with its services or apart.
QString textoFranquiaNasLinhas(const CalculationEngine& e, bool servicos, bool pecas)
{
    const CalculationContext& c = e.ctx;
    QStringList letras;
    for (const TipoOS& t : tiposOS(c))
        if (t.ativo)
            letras << u'\'' + QString::fromLatin1(t.letra) + u'\'';
    if (letras.isEmpty())
        return {};
    const QString tipoLinha =
        QStringLiteral("inner join ofi_tipo_servico TSF on (TSF.EMPRESA = L.EMPRESA and TSF.REVENDA = L.REVENDA and "
                       "TSF.TIPO_SERVICO = L.TIPO_SERVICO) ");
    const QString condicoes = QStringLiteral(" where L.SITUACAO = 'N' and TSF.TIPO_SERVICO_OS in (") + letras.join(u',') +
                              QStringLiteral(") ");
    QString s;
    if (servicos)
        s = QStringLiteral("select L.EMPRESA, L.REVENDA, L.NRO_OS, L.MECANICO, sum(coalesce(L.VAL_DESCONTO_FRANQUIA, 0)) "
                           "FRANQUIA from ofi_servico_os L") +
            periodoOS(e, QStringLiteral("L"), QStringLiteral("franquia"), QStringLiteral("OSF")) + tipoLinha +
            QStringLiteral("inner join ofi_servico SER on (SER.EMPRESA = L.EMPRESA and SER.SERVICO = L.SERVICO)") +
            condicoes + c.sPvFiltro_CatServico + QStringLiteral(" group by L.EMPRESA, L.REVENDA, L.NRO_OS, L.MECANICO");
    if (pecas)
        s = uniao(s, QStringLiteral("select L.EMPRESA, L.REVENDA, L.NRO_OS, null MECANICO, sum(") +
                         parteFicou(QStringLiteral("coalesce(L.VAL_DESCONTO_FRANQUIA, 0)"), QStringLiteral("L")) +
                         QStringLiteral(") FRANQUIA from ofi_peca_os L") +
                         periodoOS(e, QStringLiteral("L"), QStringLiteral("franquia"), QStringLiteral("OSP")) + tipoLinha +
                         QStringLiteral("inner join pec_item_estoque PIE on (PIE.EMPRESA = L.EMPRESA and PIE.ITEM_ESTOQUE "
                                        "= L.ITEM_ESTOQUE)") +
                         condicoes + QStringLiteral(" and L.QUANTIDADE > coalesce(L.QTD_DEVOLVIDA, 0) ") +
                         c.sPvFiltro_Categoria + QStringLiteral(" group by L.EMPRESA, L.REVENDA, L.NRO_OS"));
    return s;
}

}  // namespace oficina

void MontaSQLOficina(CalculationEngine& engine)
{
    CalculationContext& c = engine.ctx;
    CamposPecasOficina& po = c.po;

    // The pieces the counter shares.
    if (po.sPvTipoComissao == QLatin1String("M")) {
        po.sPvTabelaVendedor = QStringLiteral(" OFI_MECANICO VEN, ");
        po.sPvRelacVendedor = kRelacMecanico;
    } else if (po.sPvTipoComissao == QLatin1String("C")) {
        po.sPvTabelaVendedor = QStringLiteral(" FAT_VENDEDOR VEN, ");
        po.sPvRelacVendedor = kRelacConsultor;
    } else {
        po.sPvTabelaVendedor = QStringLiteral(" FAT_VENDEDOR VEN, OFI_VENDEDOR_AGREGADO OVA, ");
        po.sPvRelacVendedor = kRelacAgregado;
    }
    po.sPvDescontoItem = RateioImpostosServicos::descontoLinha(c.bPvNaoSubtrairFranquia);
    po.sPvNotaOS = QStringLiteral(" 0 NOTA ");
    po.sPvFiltro_FormaPagamento = engine.inputs.chkConsiderarOSsemFormaPagamento ? QString() : kFormaPagamento;

    // The tax lists of the rule row, read while a work-order kind is set.
    QString impostosServicos, impostosPecas;
    const bool algumTipo = c.bPvInterno || c.bPvExterno || c.bPvGarantia || c.bPvRevisao;
    if (algumTipo && c.cdsRegraAux && c.cdsRegraAux->Active() && !c.cdsRegraAux->IsEmpty()) {
        impostosServicos = textoCampo(*c.cdsRegraAux, QStringLiteral("IMPOSTOS_SERVICOS")).trimmed();
        impostosPecas = textoCampo(*c.cdsRegraAux, QStringLiteral("IMPOSTOS_PECAS")).trimmed();
    }
    // "00000" (five characters) reads no invoice; a six-character list of
    // zeros does.
    const bool notasServicos = !impostosServicos.isEmpty() && impostosServicos != QLatin1String("00000");
    const bool notasPecas = !impostosPecas.isEmpty();

    const std::array<TipoOS, 4> tipos = tiposOS(c);
    po.sPvSql_VendaMaodeObraOFI.clear();
    po.sPvSql_VendaPecaOFI.clear();
    po.sPvSql_NotasServicoOFI.clear();
    po.sPvSql_NotaOS.clear();
    if (engine.bancoDados() == QLatin1String("ORACLE")) {
        for (const TipoOS& t : tipos)
            po.sPvSql_NotaOS.insert(QString::fromLatin1(t.letra), notaOS(engine, t));
        po.sPvSql_NotaOS.insert(QStringLiteral("F"), notaOS(engine, {true, "F", "franquia"}));
    }
    ImpostosPecas notasDasPecas(revendaDaOrdem(engine));
    for (const TipoOS& t : tipos) {
        if (!t.ativo)
            continue;
        const QString letra = QString::fromLatin1(t.letra), sufixo = QString::fromLatin1(t.sufixo);
        po.sPvSql_VendaMaodeObraOFI = uniao(po.sPvSql_VendaMaodeObraOFI, selectServicos(engine, t, notasServicos));
        if (notasServicos) {
            const QString periodo = ordemDoPeriodo(engine, sufixo);
            po.sPvSql_NotasServicoOFI.append({letra, RateioImpostosServicos::sqlNotas(letra, periodo),
                                              RateioImpostosServicos::sqlValores(letra, periodo),
                                              c.bPvNaoSubtrairFranquia});
        }
        po.sPvSql_VendaPecaOFI = uniao(po.sPvSql_VendaPecaOFI, selectPecas(engine, t, notasPecas));
        if (notasPecas)
            notasDasPecas.adiciona(letra, fimNoPeriodo(engine, sufixo));
    }
    po.sPvSql_VendaPecaOFI.prepend(notasDasPecas.clausula());
    po.sPvSql_VendaFranquia = textoFranquia(engine);
}

// --- Rule ------------------------------------------------------------------------------

CalculoOficina::CalculoOficina(CalculationEngine& engine) : e_(engine) {}

void CalculoOficina::CarregaRegra(int codRegra)
{
    TClientDataSet& r = e_.AbreRegraAux(QStringLiteral(" select MRV.* from MCC_REGRA MRE, MCC_REGRA_OFICINA MRV "
                                                       "where MRE.COD_REGRA = ") +
                                        QString::number(codRegra) +
                                        QStringLiteral(" and MRE.COD_REGRA = MRV.COD_REGRA "));
    if (r.IsEmpty())
        return;
    r.First();
    LeRegra(r);
}

void CalculoOficina::LeRegra(const TClientDataSet& r)
{
    CalculationContext& c = e_.ctx;
    CamposPecasOficina& po = c.po;
    auto txt = [&](const char* campo) { return textoCampo(r, QString::fromLatin1(campo)).trimmed(); };

    c.sPvRevendaCalculo = txt("EMPRESA_REVENDA");
    const QString tipoOS = txt("TIPO_OS");
    po.sPvTipoComissao = txt("TIPO_COMISSAO");
    const bool naoSubtrair = txt("NAO_SUBTRAIR_FRANQUIA") == QLatin1String("S");
    c.bPvExterno = marcado(tipoOS, 1);
    c.bPvInterno = marcado(tipoOS, 2);
    c.bPvGarantia = marcado(tipoOS, 3);
    c.bPvRevisao = marcado(tipoOS, 4);
    c.bPvMecanico = po.sPvTipoComissao == QLatin1String("M");
    c.bPvFranquia = marcado(tipoOS, 5) && !c.bPvMecanico;
    c.bPvFranquiaMecanico = marcado(tipoOS, 5) && c.bPvMecanico && naoSubtrair;
    c.bPvNaoSubtrairFranquia = naoSubtrair;
    const QString considerar = txt("CONSIDERAR_PECA_SERVICO");
    bPvPecas = marcado(considerar, 1);
    bPvServicos = marcado(considerar, 2);
    dPvOutrosPecas = numeroCampo(r, QStringLiteral("PER_IMPOSTO_OUTROS_PEC"));
    dPvOutrosServicos = numeroCampo(r, QStringLiteral("PER_IMPOSTO_OUTROS_SERV"));
    sPvImpostosServicos = txt("IMPOSTOS_SERVICOS");
    sPvImpostosPecas = txt("IMPOSTOS_PECAS");

    c.sPvFiltro_Departamento = e_.FiltroChaveComposta(
        txt("DEPARTAMENTO"), QStringLiteral("ATE.EMPRESA;ATE.REVENDA;ATE.DEPARTAMENTO"), QStringLiteral("N;N;N"));
    const QString catServico = txt("CATEGORIA_SERVICO");
    po.sPvCategoriaServico = catServico.isEmpty() ? QString() : QStringLiteral(" SER.CATEGORIA_SERVICO, ");
    c.sPvFiltro_CatServico = filtroCategoria(
        catServico,
        QStringLiteral(" and exists (select 1 from OFI_CATEGORIA_SERVICO where EMPRESA = "
                       "SER.EMPRESA and CATEGORIA_SERVICO = SER.CATEGORIA_SERVICO and "),
        QStringLiteral("EMPRESA;CATEGORIA_SERVICO"), QStringLiteral("N;N"));
    const QString catPeca = txt("CATEGORIA_PECA");
    po.sPvCategoriaPeca = catPeca.isEmpty() ? QString() : QStringLiteral(" PIE.CATEGORIA, ");
    c.sPvFiltro_Categoria = filtroCategoria(
        catPeca,
        QStringLiteral(" and exists (select 1 from PEC_CATEGORIA where EMPRESA = "
                       "PIE.EMPRESA and CATEGORIA = PIE.CATEGORIA and "),
        QStringLiteral("EMPRESA;CATEGORIA"), QStringLiteral("N;N"));
    const QString catOS = txt("CATEGORIA_OS");
    po.sPvCategoriaOS = catOS.isEmpty() ? QString() : QStringLiteral(" OS.CATEGORIA_OS, ");
    c.sPvFiltro_CatOS = filtroCategoria(
        catOS,
        QStringLiteral(" and exists (select 1 from OFI_CATEGORIA_OS where EMPRESA = "
                       "OS.EMPRESA and REVENDA = OS.REVENDA and CATEGORIA_OS = "
                       "OS.CATEGORIA_OS and "),
        QStringLiteral("EMPRESA;REVENDA;CATEGORIA_OS"), QStringLiteral("N;N;N"));
    c.sPvFiltro_vendedores = e_.FiltroVendedores(txt("INCIDENCIA"), txt("EQUIPE_VENDEDORES"));

    if (CalculationViews* v = e_.views()) {
        const QString vista = QStringLiteral("vwAnaliticoOficina");
        v->setColumnVisible(vista, QStringLiteral("DES_CATEGORIA_SERVICO"), !catServico.isEmpty() || !catPeca.isEmpty());
        v->setColumnVisible(vista, QStringLiteral("DES_CATEGORIA_OS"), !catOS.isEmpty());
    }
}

// --- Documents -------------------------------------------------------------------------

void CalculoOficina::GravaAnaliticoOficina(int vendedor, const TClientDataSet& fonte, const DocumentoOficina& doc)
{
    TClientDataSet& cds = e_.IniciaAnalitico(QStringLiteral("O"), vendedor, inteiroCampo(fonte, QStringLiteral("VENDEDOR")),
                                             textoCampo(fonte, QStringLiteral("NOME_VENDEDOR")), doc.tipoVenda,
                                             doc.desTipoVenda);
    try {
        auto copia = [&](const char* destino, const char* origem) { copiaCampo(cds, destino, fonte, origem); };
        cds.FieldByName(QStringLiteral("TIPO_SERVICO")).SetAsString(doc.tipoServico);
        copia("CLIENTE", "NOME_CLIENTE");
        copia("EMPRESA_OS", "EMPRESA");
        copia("REVENDA_OS", "REVENDA");
        cds.FieldByName(QStringLiteral("NRO_OS")).SetAsString(QString::number(inteiroCampo(fonte, QStringLiteral("NRO_OS"))));
        cds.FieldByName(QStringLiteral("NOTA"))
            .SetAsString(doc.nota.isEmpty() ? QString::number(inteiroCampo(fonte, QStringLiteral("NOTA"))) : doc.nota);
        copia("DTA_VENDA", "DTA_VENDA");
        copia("NOME_DEPARTAMENTO", "NOME_DEPARTAMENTO");
        copia("DES_CATEGORIA_OS", "DES_CATEGORIA_OS");
        cds.FieldByName(QStringLiteral("DES_CATEGORIA_SERVICO")).SetAsString(doc.desCategoria);
        cds.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(doc.venda);
        cds.FieldByName(QStringLiteral("VAL_IMPOSTOS")).SetAsFloat(doc.impostos);
        cds.FieldByName(QStringLiteral("VAL_LIQUIDO")).SetAsFloat(0);
        cds.Post();
    } catch (...) {
        cds.Cancel();
        throw;
    }
}

void CalculoOficina::credita(const TClientDataSet& fonte, const DocumentoOficina& doc, const QString& tipoRegra)
{
    const QString incidencia = textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("INCIDENCIA")).trimmed();
    const double servicos = tipoRegra == QLatin1String("OS") ? doc.venda : 0;
    const double pecas = tipoRegra == QLatin1String("OP") ? doc.venda : 0;
    const double franquia = tipoRegra == QLatin1String("OF") ? doc.venda : 0;
    for (int v : e_.creditados(incidencia, inteiroCampo(fonte, QStringLiteral("VENDEDOR")))) {
        GravaAnaliticoOficina(v, fonte, doc);
        e_.GravaRegraComissao(tipoRegra, v, doc.venda, 0, 0, 0, 0, servicos, pecas, franquia, 0);
    }
}

// --- Passes ----------------------------------------------------------------------------

QString notaDaOS(CalculationEngine& e, NotasOS& notasOS, const QString& letra, const TClientDataSet& fonte)
{
    const QString sql = e.ctx.po.sPvSql_NotaOS.value(letra);
    if (sql.isEmpty())
        return {};
    auto notas = notasOS.find(letra);
    if (notas == notasOS.end()) {
        QHash<QString, QString> porOS;
        TClientDataSet& cds = e.consultaDaExecucao(sql);
        for (cds.First(); !cds.Eof(); cds.Next())
            porOS.insert(chaveOS(cds), QString::number(inteiroCampo(cds, QStringLiteral("NOTA"))));
        notas = notasOS.insert(letra, porOS);
    }
    return notas->value(chaveOS(fonte), QStringLiteral("0"));
}

QString CalculoOficina::notaDaOS(const QString& letra, const TClientDataSet& fonte)
{
    return commissions::notaDaOS(e_, notasOS_, letra, fonte);
}

void CalculoOficina::percorre(const QString& fase, const QString& sql, const std::function<void(TClientDataSet&)>& linha)
{
    TClientDataSet& b = e_.AbreBusca(sql);
    b.SetIndexFieldNames(QStringLiteral("VENDEDOR;DTA_VENDA;NRO_OS"));
    e_.iniciaProgresso(fase, b.RecordCount());
    for (b.First(); !b.Eof(); b.Next()) {
        linha(b);
        e_.passoProgresso();
    }
}

namespace oficina {

// A pass's row worth `valor` less the taxes checked in `marcas`: the invoice
// columns in order (`impostos`, each rounded to the cent), then "OUTROS", a
// rate of `outros` % over the value.
void descontaImpostos(DocumentoOficina& d, double valor, const QString& marcas, const QList<double>& impostos,
                      double outros)
{
    d.impostos = 0;
    for (int i = 0; i < impostos.size(); ++i)
        if (marcado(marcas, i + 1))
            d.impostos = addCents(d.impostos, roundCents(impostos[i]));
    if (marcado(marcas, int(impostos.size()) + 1))
        d.impostos = addCents(d.impostos, percentCents(valor, outros));
    d.venda = addCents(valor, -d.impostos);
}

}  // namespace oficina

void CalculoOficina::vendasOS(const QString& fase, const QString& sql, DocumentoOficina modelo,
                              const QString& colunaCategoria, const QString& impostos,
                              const QList<const char*>& colunasImpostos, double outros, const QString& tipoRegra)
{
    percorre(fase, sql, [&](TClientDataSet& b) {
        DocumentoOficina d = modelo;
        d.tipoServico = textoCampo(b, QStringLiteral("TIPO_SERVICO_OS"));
        d.desCategoria = textoCampo(b, colunaCategoria);
        d.nota = notaDaOS(d.tipoServico, b);
        QList<double> valores;
        for (const char* coluna : colunasImpostos)
            valores << numeroCampo(b, QString::fromLatin1(coluna));
        descontaImpostos(d, numeroCampo(b, QStringLiteral("VALOR_VENDA")), impostos, valores, outros);
        credita(b, d, tipoRegra);
    });
}

void CalculoOficina::servicos()
{
    const DocumentoOficina modelo{QStringLiteral("VS"), QStringLiteral("VENDA SERVIÇOS")};
    if (!e_.ctx.po.sPvSql_NotasServicoOFI.isEmpty())
        return servicosComNotas(modelo);
    vendasOS(QStringLiteral("Vendas Serviços ..."), e_.ctx.po.sPvSql_VendaMaodeObraOFI, modelo,
             QStringLiteral("DES_CATEGORIA_SERVICO"), sPvImpostosServicos,
             QList<const char*>(std::begin(kImpostosServico), std::end(kImpostosServico)), dPvOutrosServicos,
             QStringLiteral("OS"));
}

namespace oficina {

// A row of the services pass joined back from its parts by contact and
// mechanic: its value, its lines' shares of the taxes, its invoice number.
struct LinhaServico {
    double valor = 0;
    ImpostosServico impostos{};
    qint64 nota = 0;
    bool creditada = false;
};

// The columns a services row is grouped by, without the lines' contact and
// mechanic: the key of the row its parts join back into.
class ChaveLinhaServico {
public:
    explicit ChaveLinhaServico(const TClientDataSet& b)
    {
        static const char* const colunas[] = {"VENDEDOR", "EMPRESA",         "REVENDA",          "CONTATO",
                                              "NRO_OS",   "DTA_VENDA",       "TIPO_SERVICO_OS",  "CLIENTE",
                                              "CATEGORIA_SERVICO", "CATEGORIA_OS"};
        for (const char* c : colunas)
            campos_.push_back(b.FindField(QString::fromLatin1(c)));
    }
    // The key of the row `b` stands on (the dataset this was made for).
    QString operator()() const
    {
        QString chave;
        for (const TField* f : campos_) {
            if (f)
                chave += f->AsString();
            chave += u'|';
        }
        return chave;
    }

private:
    std::vector<const TField*> campos_;  // null: a column the statement has not
};

}  // namespace oficina

void CalculoOficina::servicosComNotas(const DocumentoOficina& modelo)
{
    const RateioImpostosServicos rateio(e_);
    TClientDataSet& b = e_.AbreBusca(e_.ctx.po.sPvSql_VendaMaodeObraOFI);
    b.SetIndexFieldNames(QStringLiteral("VENDEDOR;DTA_VENDA;NRO_OS"));

    // Each part (the lines of one contact and mechanic, and category when
    // the rule has categories) takes its shares of its contact's invoice
    // taxes; the row adds its parts up.
    const ChaveLinhaServico chaveLinha(b);
    const TField* categoria = b.FindField(QStringLiteral("CATEGORIA_SERVICO"));
    QHash<QString, LinhaServico> linhas;
    for (b.First(); !b.Eof(); b.Next()) {
        LinhaServico& l = linhas[chaveLinha()];
        l.valor = addCents(l.valor, numeroCampo(b, QStringLiteral("VALOR_VENDA")));
        const TField& contato = b.FieldByName(QStringLiteral("CONTATO_LINHA"));
        if (contato.IsNull())
            continue;  // a line of no contact meets no invoice
        rateio.parte(textoCampo(b, QStringLiteral("TIPO_SERVICO_OS")), chaveOS(b), contato.AsString(),
                     textoCampo(b, QStringLiteral("MECANICO_LINHA")),
                     categoria ? std::optional<QString>(categoria->AsString()) : std::nullopt, l.impostos, l.nota);
    }

    e_.iniciaProgresso(QStringLiteral("Vendas Serviços ..."), int(linhas.size()));
    for (b.First(); !b.Eof(); b.Next()) {
        LinhaServico& l = linhas[chaveLinha()];
        if (l.creditada)
            continue;
        l.creditada = true;
        DocumentoOficina d = modelo;
        d.tipoServico = textoCampo(b, QStringLiteral("TIPO_SERVICO_OS"));
        d.desCategoria = textoCampo(b, QStringLiteral("DES_CATEGORIA_SERVICO"));
        d.nota = QString::number(l.nota);
        descontaImpostos(d, l.valor, sPvImpostosServicos, QList<double>(l.impostos.begin(), l.impostos.end()),
                         dPvOutrosServicos);
        credita(b, d, QStringLiteral("OS"));
        e_.passoProgresso();
    }
}

void CalculoOficina::pecas()
{
    vendasOS(QStringLiteral("Vendas Peças ..."), e_.ctx.po.sPvSql_VendaPecaOFI,
             {QStringLiteral("VP"), QStringLiteral("VENDA PEÇAS")}, QStringLiteral("DES_CATEGORIA_PECA"),
             sPvImpostosPecas, {"VAL_PIS", "VAL_COFINS", "VAL_ICMS", "VAL_IPI"}, dPvOutrosPecas, QStringLiteral("OP"));
}

// --- Commission --------------------------------------------------------------------------

FaixaOficina CalculoOficina::BuscaFaixaOficina(double valor) const
{
    const std::vector<double> f = buscaFaixa(
        *e_.ctx.cdsRegraAux, valor,
        {QStringLiteral("PER_PECA_FAIXA"), QStringLiteral("PER_SERVICO_FAIXA"), QStringLiteral("PER_TOTAL_FAIXA")});
    return {f[0], f[1], f[2]};
}

void CalculoOficina::comissao(TClientDataSet& r)
{
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    auto num = [&](const char* campo) { return numeroCampo(regra, QString::fromLatin1(campo)); };
    auto tot = [&](const char* campo) { return numeroCampo(r, QString::fromLatin1(campo)); };
    auto poe = [&](const char* campo, double v) { r.FieldByName(QString::fromLatin1(campo)).SetAsFloat(v); };
    const int vendedor = inteiroCampo(r, QStringLiteral("VENDEDOR"));
    auto resumo = [&](const char* campo, double v) {
        e_.AcumulaResumo(vendedor, QString::fromLatin1(campo), v, QStringLiteral("N"));
    };

    FaixaOficina p;
    if (num("PER_COMISSAO_TOTAL") != 0 || num("PER_COMISSAO_PECA") != 0 || num("PER_COMISSAO_SERVICO") != 0) {
        p = {num("PER_COMISSAO_PECA"), num("PER_COMISSAO_SERVICO"), num("PER_COMISSAO_TOTAL")};
    } else if (num("FAIXA1_INI") != 0) {
        const QString tipoFaixa = textoCampo(regra, QStringLiteral("TIPO_FAIXA")).trimmed().left(1);
        if (tipoFaixa == QLatin1String("P"))
            p = BuscaFaixaOficina(addCents(tot("TOTAL_PECAS"), tot("TOTAL_FRANQUIA")));
        else if (tipoFaixa == QLatin1String("S"))
            p = BuscaFaixaOficina(addCents(tot("TOTAL_SERVICOS"), tot("TOTAL_FRANQUIA")));
        else if (tipoFaixa == QLatin1String("T"))
            p = BuscaFaixaOficina(tot("TOTAL_VENDAS"));
    }

    const QString aplicar = textoCampo(regra, QStringLiteral("APLICAR_SOBRE")).trimmed();
    if (aplicar == QLatin1String("T")) {
        // The franchise earns nothing over the total.
        const double servicos = percentCents(tot("TOTAL_SERVICOS"), p.total);
        const double pecas = percentCents(tot("TOTAL_PECAS"), p.total);
        poe("TOTAL_COMISSAO", addCents(servicos, pecas));
        poe("PER_COMISSAO", p.total);
        resumo("TOTAL_SERVICOS", servicos);
        resumo("TOTAL_PECAS_OFICINA", pecas);
    } else if (aplicar == QLatin1String("S")) {
        const double c = percentCents(tot("TOTAL_FRANQUIA") + tot("TOTAL_SERVICOS"), p.servicos);
        poe("TOTAL_COMISSAO", c);
        poe("PER_COMISSAO", p.servicos);
        resumo("TOTAL_SERVICOS", c);
    } else if (aplicar == QLatin1String("P")) {
        const double c = percentCents(tot("TOTAL_FRANQUIA") + tot("TOTAL_PECAS"), p.pecas);
        poe("TOTAL_COMISSAO", c);
        poe("PER_COMISSAO", p.pecas);
        resumo("TOTAL_PECAS_OFICINA", c);
    }
}

void CalculoOficina::CalculaComissaoOficina(int codRegra)
{
    CarregaRegra(codRegra);
    if (e_.ctx.cdsRegraAux->IsEmpty())
        return;  // a rule without its workshop row computes nothing
    e_.ctx.iPvIdx = 0;
    mecanicos_.clear();
    const CamposPecasOficina& po = e_.ctx.po;
    auto fase = [&](const QString& texto) {
        e_.iniciaProgresso(texto, 0);
        MontaSQLPecasOficina(e_);
    };
    if (bPvServicos) {
        fase(QStringLiteral("Vendas Serviços ..."));
        if (!po.sPvSql_VendaMaodeObraOFI.isEmpty())
            servicos();
    }
    if (bPvPecas) {
        fase(QStringLiteral("Vendas Peças ..."));
        if (!po.sPvSql_VendaPecaOFI.isEmpty())
            pecas();
    }
    if (e_.ctx.bPvFranquia) {
        fase(QStringLiteral("Vendas Franquia ..."));
        franquia();
    }
    if (e_.ctx.bPvFranquiaMecanico) {
        fase(QStringLiteral("Vendas Franquia - Mecânico..."));
        franquiaMecanico();
    }
    e_.iniciaProgresso(QStringLiteral("Calculando Comissão..."), 0);
    e_.FechaRegra([this](TClientDataSet& r) { comissao(r); });
}

void registraCalculoOficina(CalculatorRegistry& registry)
{
    registry.add(QStringLiteral("O"), [](CalculationEngine& engine, int codRegra) {
        CalculoOficina(engine).CalculaComissaoOficina(codRegra);
    });
}

}  // namespace commissions
