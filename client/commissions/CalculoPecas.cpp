// The parts calculator: the rule's filters, the three parts statements, the
// sales and returns passes, the band lookup with the cash and term
// percentages, and the rule totals.
#include "client/commissions/CalculoPecas.h"

#include <QMap>
#include <QPair>
#include <algorithm>
#include <cmath>

#include "client/commissions/ValoresCampo.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uFuncoes.h"

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace pecas {

const QString kVisao = QStringLiteral("vwAnaliticoPecas");

// The invoice of a source row (the sale's, or the return's).
const QString kChaveNota =
    QStringLiteral("EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR");

QString juncaoNota(const QString& nota, const QString& outra)
{
    return QStringLiteral("%1.EMPRESA = %2.EMPRESA    and %1.REVENDA = %2.REVENDA    and %1.NUMERO_NOTA_FISCAL = "
                          "%2.NUMERO_NOTA_FISCAL    and %1.SERIE_NOTA_FISCAL = %2.SERIE_NOTA_FISCAL    and "
                          "%1.TIPO_TRANSACAO = %2.TIPO_TRANSACAO    and %1.CONTADOR = %2.CONTADOR ")
        .arg(nota, outra);
}

// The salesperson, department, transaction type and part of the invoice `nota`.
QString juncaoCadastros(const QString& nota)
{
    return QStringLiteral("    and FNV.EMPRESA = VEN.EMPRESA    and FNV.REVENDA = VEN.REVENDA    and FNV.VENDEDOR = "
                          "VEN.VENDEDOR    and VEN.USUARIO  = USU.USUARIO    and %1.EMPRESA = DEP.EMPRESA    and "
                          "%1.REVENDA = DEP.REVENDA    and %1.DEPARTAMENTO = DEP.DEPARTAMENTO    and %1.TIPO_TRANSACAO = "
                          "TT.TIPO_TRANSACAO    and FMI.EMPRESA = PIE.EMPRESA    and FMI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE ")
        .arg(nota);
}

QString naoCupom(const QString& nota)
{
    return QStringLiteral("    and (%1.NOTA_REFERENTE_CUPOM  <> 'S' or %1.NOTA_REFERENTE_CUPOM is null) ").arg(nota);
}

// The invoice key, document and date columns, by invoice (`FMC`) or item (`FMI`).
QString colunasChave(bool item)
{
    const QString n = item ? QStringLiteral("FMI") : QStringLiteral("FMC");
    QString s = QStringLiteral(" select USU.USUARIO VENDEDOR,        USU.NOME NOME_VENDEDOR,        DEP.DEPARTAMENTO "
                               "DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        %1.EMPRESA,        %1.REVENDA,     "
                               "   %1.NUMERO_NOTA_FISCAL,        %1.SERIE_NOTA_FISCAL,        %1.TIPO_TRANSACAO,        "
                               "%1.CONTADOR, ")
                    .arg(n);
    if (item)
        s += QStringLiteral("       FMI.ORDEM,        PIE.ITEM_EDICAO ITEM_ESTOQUE, ");
    s += QStringLiteral("       FMC.FATOPERACAO,        FMC.CONTATO,        %1.NUMERO_NOTA_FISCAL || '-' || "
                        "%1.SERIE_NOTA_FISCAL NRO_DOCUMENTO,        FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        FMC.CLIENTE, "
                        "       TT.TIPO, ")
             .arg(n);
    return s;
}

const QString kColunasValores = QStringLiteral(
    "       max((select DES_GRUPO           from PEC_GRUPO          where MARCA = PIE.MARCA            and GRUPO = "
    "PIE.GRUPO)) DES_GRUPO,        max((select DES_CATEGORIA           from PEC_CATEGORIA          where EMPRESA = "
    "PIE.EMPRESA            and CATEGORIA = PIE.CATEGORIA)) DES_CATEGORIA,        max((select NOME           from "
    "FAT_CLIENTE          where CLIENTE = FMC.CLIENTE)) NOME_CLIENTE,        (sum(FMI.VAL_TOTAL_REAL_ITEM) + "
    "sum(coalesce(FMI.VAL_FRETE,0)) - sum(coalesce(FMI.VAL_DESCONTO,0))) VALOR_VENDA,        "
    "sum(coalesce(FMI.VAL_DESCONTO,0)) VALOR_DESCONTO,        sum(FMI.VAL_CUSTO_REPOSICAO) CUSTO_REPOSICAO,        "
    "sum(FMI.VAL_CUSTO_MEDIO) CUSTO,        sum(FMI.QUANTIDADE) QUANTIDADE,        sum(FMI.VAL_FRETE) VAL_FRETE,        "
    "sum(FMI.VAL_FRETE_PF) VAL_FRETE_PF,        sum(FMI.VAL_ICMS) VAL_ICMS,        sum(FMI.VAL_PIS)  VAL_PIS,        "
    "sum(FMI.VAL_COFINS) VAL_COFINS,        sum(FMI.VAL_IPI) VAL_IPI ");

// The promotion test of an invoice item, up to its department test. A
// promotion's last day is a whole day: an invoice at 15:00 on it is in it.
const QString kPromocao = QStringLiteral(
    "select 1              from PEC_ITEM_PROMOCAO PIP,                   PEC_PROMOCAO PPR             where PIP.EMPRESA = "
    "PPR.EMPRESA               and PIP.REVENDA = PPR.REVENDA               and PIP.PROMOCAO = PPR.PROMOCAO               "
    "and PIP.EMPRESA = FMI.EMPRESA               and PIP.REVENDA = FMI.REVENDA               and PIP.ITEM_ESTOQUE = "
    "FMI.ITEM_ESTOQUE               and FMC.DTA_ENTRADA_SAIDA >= PPR.DTA_INICIO               and FMC.DTA_ENTRADA_SAIDA "
    "< PPR.DTA_FIM + 1               and exists (select 1                             from GER_DEPARTAMENTO DEP                "
    "            where DEP.EMPRESA = FMC.EMPRESA                              and DEP.REVENDA = FMC.REVENDA              "
    "                and DEP.DEPARTAMENTO = FMC.DEPARTAMENTO ");

// A check state of a five-item list ("PIS", "COFINS", "ICMS", "IPI", "OUTROS").
bool marcado(const QString& estados, int item)
{
    return item < estados.size() && estados.at(item) == u'1';
}

double campo(const TClientDataSet& cds, const char* nome)
{
    return numeroCampo(cds, QString::fromLatin1(nome));
}

QString condicaoOperacoes(const std::set<std::tuple<int, int, qint64>>& operacoes, const QString& empresa,
                          const QString& revenda, const QString& operacao)
{
    QMap<QPair<int, int>, QStringList> porRevenda;
    for (const auto& [e, r, o] : operacoes)
        porRevenda[{e, r}] << QString::number(o);
    QStringList partes;
    for (auto it = porRevenda.cbegin(); it != porRevenda.cend(); ++it)
        partes << QStringLiteral("(%1 = %2 and %3 = %4 and ").arg(empresa).arg(it.key().first).arg(revenda).arg(it.key().second) +
                      MontaFiltroIn(operacao, it.value().join(u','), 1000, false) + u')';
    return u'(' + partes.join(QStringLiteral(" or ")) + u')';
}

}  // namespace pecas

// --- Statements ---------------------------------------------------------------------

void MontaSQLPecas(CalculationEngine& engine)
{
    const CalculationContext& c = engine.ctx;
    CamposPecasOficina& po = engine.ctx.po;
    const QString revendas = QStringLiteral("   and ( ") +
                             MontaFiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("FMC.EMPRESA"),
                                                       QStringLiteral("FMC.REVENDA"), 2) +
                             u')';
    const QString periodo = QStringLiteral("   and ") + engine.PeriodoSql(QStringLiteral("FMC.DTA_ENTRADA_SAIDA"));
    const QString colunas = po.sPvGrupoPeca + po.sPvCategoriaPeca + pecas::kColunasValores;
    const QString cadastros = QStringLiteral(",        FAT_NOTAS_VENDEDOR FNV,        FAT_VENDEDOR VEN,        "
                                             "GER_DEPARTAMENTO DEP,        PEC_ITEM_ESTOQUE PIE,        GER_USUARIO USU, "
                                             "       FAT_TIPO_TRANSACAO TT ");
    const QString condicoes = QStringLiteral("  where ") + pecas::juncaoNota(QStringLiteral("FMC"), QStringLiteral("FMI")) +
                              QStringLiteral("    and ") + pecas::juncaoNota(QStringLiteral("FMC"), QStringLiteral("FNV")) +
                              pecas::juncaoCadastros(QStringLiteral("FMC")) + QStringLiteral("    and FMC.STATUS = 'F' ") +
                              pecas::naoCupom(QStringLiteral("FMC")) + revendas +
                              periodo + engine.FiltroFerias() + c.sPvFiltro_Departamento + c.sPvFiltro_Grupo +
                              c.sPvFiltro_Categoria + c.sPvFiltro_TipoComissao + c.sPvFiltro_TipoVendaPecas +
                              c.sPvFiltro_TransacaoVenda;

    po.sPvSql_VendaPecas = pecas::colunasChave(false) + colunas +
                           QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_ITEM FMI") + cadastros +
                           condicoes;
    po.sPvSql_VendaPecasItem = pecas::colunasChave(true) + colunas +
                               QStringLiteral("   from FAT_MOVIMENTO_ITEM FMI,        FAT_MOVIMENTO_CAPA FMC") +
                               cadastros + condicoes;

    // Returns: the return's items, type, dates and dealership (and the
    // department shown); the returned sale's salespeople, coupon test and the
    // selection of the rule's sales (below); never a sale with
    // service lines. A return follows its sale through a vacation: it takes
    // back a sale that was paid and nothing of one that was not, whenever the
    // return itself is dated. It meets the live invoice of its sale's
    // operation only (a sale cancelled and issued again under the same
    // operation leaves a cancelled invoice behind), and carries that
    // operation, which decides its cash or term percentage. By invoice or,
    // under item-level rules, by item, as the sales are read.
    // A return is taken back only by a rule whose sales statement selects its
    // sale: the sale's transaction, department and promotion pass the rule's
    // filters (the filters name the invoice header FMC; here it is FMC1).
    const QString paraVenda = QStringLiteral("FMC1.");
    const QString vendaSelecionada =
        QStringLiteral("   and exists (select 1 from FAT_TIPO_TRANSACAO TT where TT.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO ") +
        c.sPvFiltro_TransacaoVenda + QStringLiteral(") ") +
        QString(c.sPvFiltro_Departamento).replace(QStringLiteral("FMC."), paraVenda) +
        QString(c.sPvFiltro_TipoVendaPecas).replace(QStringLiteral("FMC."), paraVenda);
    const QString devolucoes =
        QStringLiteral(",        max(FMC1.FATOPERACAO) FATOPERACAO_VENDA ") +
        QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC1,        FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_ITEM FMI,   "
                       "     PEC_ITEM_ESTOQUE PIE,        GER_DEPARTAMENTO DEP,        FAT_NOTAS_VENDEDOR FNV,        "
                       "FAT_VENDEDOR VEN,        GER_USUARIO USU,        FAT_TIPO_TRANSACAO TT   where FMC.EMPRESA = "
                       "FMC1.EMPRESA    and FMC.REVENDA = FMC1.REVENDA    and FMC.FATOPERACAO_ORIGINAL  = "
                       "FMC1.FATOPERACAO    and FMC1.STATUS = 'F'    and ") +
        pecas::juncaoNota(QStringLiteral("FMC"), QStringLiteral("FMI")) + QStringLiteral("    and ") +
        pecas::juncaoNota(QStringLiteral("FMC1"), QStringLiteral("FNV")) + pecas::juncaoCadastros(QStringLiteral("FMC")) +
        QStringLiteral("    and FMC.STATUS = 'F' ") + pecas::naoCupom(QStringLiteral("FMC1")) + revendas + periodo +
        engine.FiltroFerias(QStringLiteral("FMC1.DTA_ENTRADA_SAIDA")) + c.sPvFiltro_TransacaoDev + vendaSelecionada +
        c.sPvFiltro_Grupo + c.sPvFiltro_Categoria + c.sPvFiltro_TipoComissao +
        QStringLiteral("   and not exists (select 1                      from FAT_MOVIMENTO_SERVICO FMS              "
                       "       where FMS.EMPRESA = FMC1.EMPRESA                       and FMS.REVENDA = FMC1.REVENDA    "
                       "                   and FMS.NUMERO_NOTA_FISCAL = FMC1.NUMERO_NOTA_FISCAL                       "
                       "and FMS.SERIE_NOTA_FISCAL = FMC1.SERIE_NOTA_FISCAL                       and "
                       "FMS.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO                       and FMS.CONTADOR = FMC1.CONTADOR)");
    po.sPvSql_DevolucoesPecas = pecas::colunasChave(false) + colunas + devolucoes;
    po.sPvSql_DevolucoesPecasItem = pecas::colunasChave(true) + colunas + devolucoes;
}

// --- Rule ----------------------------------------------------------------------------------

CalculoPecas::CalculoPecas(CalculationEngine& engine) : e_(engine) {}

bool CalculoPecas::CarregaRegra(int codRegra)
{
    TClientDataSet& r = e_.AbreRegraAux(QStringLiteral(" select MRV.*, '' IMPOSTOS_SERVICOS from MCC_REGRA MRE,       "
                                                       "MCC_REGRA_PECA MRV  where MRE.COD_REGRA = ") +
                                        QString::number(codRegra) +
                                        QStringLiteral("   and MRE.COD_REGRA = MRV.COD_REGRA "));
    if (r.IsEmpty())
        return false;
    r.First();
    LeRegra(r);
    return true;
}

void CalculoPecas::LeRegra(const TClientDataSet& r)
{
    CalculationContext& c = e_.ctx;
    CamposPecasOficina& po = c.po;
    auto txt = [&](const char* nome) { return textoCampo(r, QString::fromLatin1(nome)).trimmed(); };

    condicaoAVista_ = txt("CONDICAO_AVISTA");
    condicaoAPrazo_ = txt("CONDICAO_APRAZO");
    tipoFaixa_ = txt("TIPO_FAIXA").left(1);
    tratarQuantidade_ = txt("TRATAR_TIPO_CALCULO_QTD") == QLatin1String("S");
    aplicarSobre_ = txt("APLICAR_SOBRE");
    incidencia_ = txt("INCIDENCIA");
    impostosVenda_ = txt("IMPOSTOS_PECAS");
    impostosRentabilidade_ = txt("IMPOSTOS_PECAS_RENTABILIDADE");
    perImpostoOutros_ = numeroRegra("PER_IMPOSTO_OUTROS");
    c.sPvRevendaCalculo = txt("EMPRESA_REVENDA");
    po.sPvTipoCalculoPecas = txt("TIPO_CALCULO");

    const QString tipoComissao = txt("TIPO_COMISSAO");
    c.sPvFiltro_TipoComissao =
        tipoComissao.isEmpty() ? QString() : QStringLiteral(" and FNV.TIPO_VENDEDOR = '") +
                                                     QString(tipoComissao).replace(u'\'', QStringLiteral("''")) + u'\'';

    const QString venda = txt("TRANSACAO_VENDA");
    if (!venda.isEmpty())
        c.sPvFiltro_TransacaoVenda = e_.FiltroLista(QStringLiteral("TT.TIPO_TRANSACAO"), venda);
    else if (txt("IGNORAR_VENDAS_INTERNAS") == QLatin1String("S"))
        c.sPvFiltro_TransacaoVenda = QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N')) ");
    else
        c.sPvFiltro_TransacaoVenda = QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N','I')) ");
    const QString dev = txt("TRANSACAO_DEVOLUCAO");
    c.sPvFiltro_TransacaoDev = dev.isEmpty()
                                   ? QStringLiteral("   and (TT.TIPO = 'E'    and  TT.SUBTIPO_TRANSACAO = 'D') ")
                                   : e_.FiltroLista(QStringLiteral("TT.TIPO_TRANSACAO"), dev);
    c.sPvFiltro_Departamento = e_.FiltroChaveComposta(
        txt("DEPARTAMENTO"), QStringLiteral("FMC.EMPRESA;FMC.REVENDA;FMC.DEPARTAMENTO"), QStringLiteral("N;N;N"));

    const QString grupo = txt("GRUPO");
    po.sPvGrupoPeca.clear();
    c.sPvFiltro_Grupo.clear();
    if (!grupo.isEmpty()) {
        po.sPvGrupoPeca = QStringLiteral(" PIE.GRUPO,  ");
        c.sPvFiltro_Grupo = QStringLiteral(" and exists (select 1             from PEC_GRUPO             where MARCA = "
                                           "PIE.MARCA               and GRUPO = PIE.GRUPO                and  ") +
                            MontaFiltroChaveComposta(grupo, QStringLiteral("MARCA;GRUPO"), QStringLiteral("."),
                                                     QStringLiteral(","), QStringLiteral("S;N")) +
                            u')';
    }
    const QString categoria = txt("CATEGORIA");
    po.sPvCategoriaPeca.clear();
    c.sPvFiltro_Categoria.clear();
    if (!categoria.isEmpty()) {
        po.sPvCategoriaPeca = QStringLiteral(" PIE.CATEGORIA, ");
        c.sPvFiltro_Categoria =
            QStringLiteral(" and exists (select 1             from PEC_CATEGORIA             where EMPRESA = "
                           "PIE.EMPRESA               and CATEGORIA = PIE.CATEGORIA                and  ") +
            MontaFiltroChaveComposta(categoria, QStringLiteral("EMPRESA;CATEGORIA"), QStringLiteral("."),
                                     QStringLiteral(","), QStringLiteral("N;N")) +
            u')';
    }

    c.sPvFiltro_vendedores = e_.FiltroVendedores(incidencia_, txt("EQUIPE_VENDEDORES"));

    // Promotion: the invoice's department searched in the promotion's list,
    // in single quotes on SQL Server, bare elsewhere.
    const QString promocao = txt("TIPO_VENDA");
    c.sPvFiltro_TipoVendaPecas.clear();
    if (promocao == QLatin1String("N") || promocao == QLatin1String("P")) {
        const QString departamento =
            e_.bancoDados() == QLatin1String("SQLSERVER")
                ? QStringLiteral(" and (CHARINDEX(''''+cast(DEP.DEPARTAMENTO as varchar(3))+'''', "
                                 "DEPARTAMENTOS_VALIDADE)  > 0))) ")
                : QStringLiteral(" and (INSTR(PPR.DEPARTAMENTOS_VALIDADE, cast(DEP.DEPARTAMENTO as varchar(3)),1,1) > "
                                 "0)))  ");
        c.sPvFiltro_TipoVendaPecas = (promocao == QLatin1String("N") ? QStringLiteral(" and not exists (")
                                                                    : QStringLiteral(" and  exists (")) +
                                     pecas::kPromocao + departamento;
    }

    const QString cauda = QStringLiteral("          FMC.DTA_ENTRADA_SAIDA, FMC.CLIENTE, TT.TIPO ");
    po.sPvGroupBy = QStringLiteral(" group by USU.USUARIO, USU.NOME, DEP.DEPARTAMENTO, DEP.NOME, FMC.EMPRESA, "
                                   "FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL,            FMC.SERIE_NOTA_FISCAL, "
                                   "FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.FATOPERACAO, FMC.CONTATO, ") +
                    po.sPvGrupoPeca + po.sPvCategoriaPeca + cauda;
    po.sPvGroupByItem = QStringLiteral(" group by USU.USUARIO, USU.NOME, DEP.DEPARTAMENTO, DEP.NOME, FMI.EMPRESA, "
                                       "FMI.REVENDA, FMI.NUMERO_NOTA_FISCAL,            FMI.SERIE_NOTA_FISCAL, "
                                       "FMI.TIPO_TRANSACAO, FMI.CONTADOR, FMI.ORDEM, PIE.ITEM_EDICAO, FMC.FATOPERACAO, "
                                       "          FMC.CONTATO,") +
                        po.sPvGrupoPeca + po.sPvCategoriaPeca + cauda;
    mostraColunas();
}

void CalculoPecas::mostraColunas()
{
    CalculationViews* v = e_.views();
    if (!v)
        return;
    const CamposPecasOficina& po = e_.ctx.po;
    v->setColumnVisible(pecas::kVisao, QStringLiteral("DES_GRUPO"), !po.sPvGrupoPeca.isEmpty());
    v->setColumnVisible(pecas::kVisao, QStringLiteral("DES_CATEGORIA"), !po.sPvCategoriaPeca.isEmpty());
    v->setColumnVisible(pecas::kVisao, QStringLiteral("VAL_COMISSAO"), true);
    v->setColumnVisible(pecas::kVisao, QStringLiteral("PER_COMISSAO"), true);
    v->setColumnVisible(pecas::kVisao, QStringLiteral("ITEM_ESTOQUE"), po.sPvTipoCalculoPecas != QLatin1String("T"));
}

double CalculoPecas::numeroRegra(const char* nome) const
{
    const TClientDataSet* r = e_.ctx.cdsRegraAux.get();
    return r ? numeroCampo(*r, QString::fromLatin1(nome)) : 0.0;
}

// --- Bands and payment conditions --------------------------------------------------------------

FaixaPecas CalculoPecas::BuscaFaixaPecas(double valor, bool porDocumento)
{
    const std::vector<double> r =
        buscaFaixa(*e_.ctx.cdsRegraAux, valor,
                   {QStringLiteral("PER_FAIXA"), QStringLiteral("VAL_FAIXA"), QStringLiteral("PER_FAIXA%1_AVISTA"),
                    QStringLiteral("PER_FAIXA%1_APRAZO")});
    FaixaPecas f;
    f.valor = r[1];
    // Over a salesperson's totals no document decides between cash and term:
    // the band's plain percentage.
    f.percentual = porDocumento ? BuscaOperacoesCondicao(r[0], r[2], r[3]) : r[0];
    return f;
}

std::set<CalculoPecas::ChaveOperacao> CalculoPecas::carregaOperacoes(const QString& condicoes)
{
    // The operations of the pass's documents (a return's: its sale's), asked
    // for by number with their dealership and no date window: an operation is
    // of a cash or a term condition whenever it was opened, so a sale and its
    // return read it alike in whichever periods they fall.
    std::set<ChaveOperacao> ops;
    if (operacoesPasse_.empty())
        return ops;
    QMap<QPair<int, int>, QStringList> porRevenda;
    for (const auto& [empresa, revenda, operacao] : operacoesPasse_)
        porRevenda[{empresa, revenda}] << QString::number(operacao);
    QString operacoes;
    for (auto it = porRevenda.cbegin(); it != porRevenda.cend(); ++it)
        operacoes += (operacoes.isEmpty() ? QString() : QStringLiteral(" or ")) +
                     QStringLiteral("(foc.EMPRESA = %1 and foc.REVENDA = %2 and ").arg(it.key().first).arg(it.key().second) +
                     MontaFiltroIn(QStringLiteral("foc.OPERACAO"), it.value().join(u','), 1000, false) + u')';
    const auto cds = e_.consulta(
        QStringLiteral("select distinct foc.EMPRESA, foc.REVENDA, foc.OPERACAO   from FAT_OPERACAO_CONDICAO foc  where ") +
        MontaFiltroEmpresaRevenda(condicoes, QStringLiteral("foc.EMPRESA"), QStringLiteral("foc.CONDICAO"), 2) +
        QStringLiteral("   and (") + operacoes + u')');
    for (cds->First(); !cds->Eof(); cds->Next())
        ops.insert({cds->FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                    cds->FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                    qint64(std::llround(cds->FieldByName(QStringLiteral("OPERACAO")).AsFloat()))});
    return ops;
}

void CalculoPecas::descartaOperacoes()
{
    aVista_.reset();
    aPrazo_.reset();
    operacoesPasse_.clear();
}

double CalculoPecas::BuscaOperacoesCondicao(double p, double pAVista, double pAPrazo)
{
    if (pAVista == 0 && pAPrazo == 0)
        return p;
    if (pAVista != 0 && !condicaoAVista_.isEmpty() && !aVista_)
        aVista_ = carregaOperacoes(condicaoAVista_);
    if (pAPrazo != 0 && !condicaoAPrazo_.isEmpty() && !aPrazo_)
        aPrazo_ = carregaOperacoes(condicaoAPrazo_);

    const TClientDataSet* b = e_.ctx.cdsBusca.get();
    ChaveOperacao chave{0, 0, 0};
    if (b && !b->IsEmpty())
        chave = operacaoDaLinha(*b);
    if (pAVista != 0 && aVista_ && aVista_->count(chave) > 0)
        return pAVista;
    if (pAPrazo == 0 || !aPrazo_)
        return p;
    return aPrazo_->count(chave) > 0 ? pAPrazo : p;
}

CalculoPecas::ChaveOperacao CalculoPecas::operacaoDaLinha(const TClientDataSet& b) const
{
    const QString operacao = devolucoes_ ? QStringLiteral("FATOPERACAO_VENDA") : QStringLiteral("FATOPERACAO");
    return {b.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), b.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
            qint64(std::llround(b.FieldByName(operacao).AsFloat()))};
}

// --- Documents -----------------------------------------------------------------------------

int CalculoPecas::quantidadeInteira(double quantidade)
{
    return int(std::nearbyint(quantidade));  // the default rounding: halves to even
}

DocumentoPecas CalculoPecas::ValoresDocumento(const TClientDataSet& b, bool devolucao) const
{
    DocumentoPecas d;
    d.devolucao = devolucao;
    d.bruto = pecas::campo(b, "VALOR_VENDA");
    d.desconto = pecas::campo(b, "VALOR_DESCONTO");
    d.quantidade = pecas::campo(b, "QUANTIDADE");
    // A return invoice carries its own share of its sale's taxes: the rule's
    // lists take them off (and count them as cost) as they did the sale's, so
    // a sale returned whole nets to nothing.
    auto impostos = [&](const QString& estados) {
        double t = 0;
        if (pecas::marcado(estados, 0))
            t = addCents(t, pecas::campo(b, "VAL_PIS"));
        if (pecas::marcado(estados, 1))
            t = addCents(t, pecas::campo(b, "VAL_COFINS"));
        if (pecas::marcado(estados, 2))
            t = addCents(t, pecas::campo(b, "VAL_ICMS"));
        if (pecas::marcado(estados, 3))
            t = addCents(t, pecas::campo(b, "VAL_IPI"));
        if (pecas::marcado(estados, 4))
            t = addCents(t, percentCents(d.bruto, perImpostoOutros_));
        return t;
    };
    d.impostos = impostos(impostosVenda_);
    d.custo = addCents(pecas::campo(b, "CUSTO"), impostos(impostosRentabilidade_));
    d.lucro = addCents(d.bruto, -addCents(pecas::campo(b, "VAL_FRETE"), d.custo));
    d.perLucro = d.bruto > 0 ? roundCents(d.lucro / d.bruto * 100) : 0;
    if (devolucao) {
        d.tipoVenda = QStringLiteral("DP");
        d.desTipoVenda = QStringLiteral("DEVOLUÇÃO PEÇAS");
        d.liquido = -addCents(d.bruto, -d.impostos);
    } else {
        d.tipoVenda = QStringLiteral("VP");
        d.desTipoVenda = QStringLiteral("VENDAS PEÇAS");
        d.liquido = addCents(d.bruto, -d.impostos);
    }
    return d;
}

void CalculoPecas::ComissaoDocumento(DocumentoPecas& d)
{
    // A return is valued on its positive amounts, as its sale was.
    const double base = aplicarSobre_ == QLatin1String("L") ? d.lucro : (d.devolucao ? -d.liquido : d.liquido);
    d.percentual = 0;
    d.comissao = 0;
    const double fixo = numeroRegra("PER_COMISSAO");
    if (fixo != 0) {
        d.comissao = percentCents(base, fixo);
        d.percentual = fixo;
    } else if (numeroRegra("FAIXA1_FIM") != 0) {
        std::optional<double> medida;
        if (tipoFaixa_ == QLatin1String("D")) {
            medida = d.desconto;
        } else if (tipoFaixa_ == QLatin1String("E")) {
            // A document with nothing sold and nothing discounted has 0 %.
            const double total = d.desconto + d.bruto;
            d.perDesconto = total == 0 ? 0 : roundCents(d.desconto / total * 100);
            medida = d.perDesconto;
        } else if (tipoFaixa_ == QLatin1String("L")) {
            medida = d.lucro;
        } else if (tipoFaixa_ == QLatin1String("P")) {
            medida = d.perLucro;
        } else if (tipoFaixa_ == QLatin1String("Q")) {
            if (d.devolucao || !tratarQuantidade_ || e_.ctx.po.sPvTipoCalculoPecas != QLatin1String("T"))
                medida = d.quantidade;
        } else if (tipoFaixa_ == QLatin1String("V")) {
            medida = d.bruto;
        }
        const FaixaPecas f = medida ? BuscaFaixaPecas(*medida) : FaixaPecas{};
        if (f.percentual != 0) {
            d.comissao = percentCents(base, f.percentual);
            d.percentual = f.percentual;
        } else {
            d.comissao = d.quantidade * f.valor;
        }
    }
    if (d.devolucao) {
        d.comissao = -d.comissao;
        d.lucro = -d.lucro;
        d.impostos = -d.impostos;
    }
}

void CalculoPecas::GravaAnaliticoPecas(int vendedor, const TClientDataSet& fonte, const DocumentoPecas& doc,
                                       bool itemEstoque)
{
    TClientDataSet& cds = e_.IniciaAnalitico(QStringLiteral("P"), vendedor, fonte.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(),
                                             fonte.FieldByName(QStringLiteral("NOME_VENDEDOR")).AsString(), doc.tipoVenda,
                                             doc.desTipoVenda);
    try {
        auto copia = [&](const char* destino, const char* origem) { copiaCampo(cds, destino, fonte, origem); };
        auto poe = [&](const char* destino, double v) { cds.FieldByName(QString::fromLatin1(destino)).SetAsFloat(v); };
        copia("CLIENTE", "NOME_CLIENTE");
        copia("NOTA", "NRO_DOCUMENTO");
        copia("CONTATO", "CONTATO");
        copia("TIPO_TRANSACAO", "TIPO_TRANSACAO");
        copia("DEPARTAMENTO", "DEPARTAMENTO");
        copia("NOME_DEPARTAMENTO", "NOME_DEPARTAMENTO");
        copia("DES_GRUPO", "DES_GRUPO");
        copia("DES_CATEGORIA", "DES_CATEGORIA");
        copia("DTA_VENDA", "DTA_VENDA");
        copia("EMPRESA_FATOPERACAO", "EMPRESA");
        copia("REVENDA_FATOPERACAO", "REVENDA");
        copia("FATOPERACAO", "FATOPERACAO");
        // A return's units come back and a sale's go out whatever the value
        // (a wholly discounted return is worth 0), as the rule row counts them.
        poe("QUANTIDADE", doc.devolucao ? -doc.quantidade : doc.quantidade);
        poe("VAL_VENDA", doc.liquido);
        poe("VAL_LUCRO", doc.lucro);
        poe("VAL_CUSTO", doc.devolucao ? -pecas::campo(fonte, "CUSTO") : pecas::campo(fonte, "CUSTO"));
        poe("VAL_IMPOSTOS", doc.impostos);
        poe("VAL_DESCONTOS", doc.desconto);
        poe("PERC_DESC", doc.perDesconto);
        poe("VAL_BRUTO", doc.desconto + doc.liquido);
        poe("VAL_COMISSAO", doc.comissao);
        poe("PER_COMISSAO", doc.percentual);
        if (itemEstoque)
            copia("ITEM_ESTOQUE", "ITEM_ESTOQUE");
        cds.Post();
    } catch (...) {
        cds.Cancel();
        throw;
    }
}

void CalculoPecas::credita(const TClientDataSet& b, const DocumentoPecas& d)
{
    const int vendedor = b.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
    const bool porItem = e_.ctx.po.sPvTipoCalculoPecas != QLatin1String("T");
    if (incidencia_ != QLatin1String("D")) {
        // At item level a sale's row carries its item (the payment stores
        // it). Where each document is credited on its own a return takes
        // back its share of what its sale's line (or invoice) was credited.
        DocumentoPecas dv = d;
        int creditado = vendedor;  // a return: the salesperson its sale's records credited
        if (d.devolucao && bandaDevolvida_) {
            // A returned unit counts once: a return of an earlier period's
            // sale takes back its share of its records and leaves the
            // month's quantity.
            if (devolveBanda(vendedor, b, dv, creditado)) {
                unidadesDeOutrosPeriodos_[creditado] += quantidadeInteira(dv.quantidade);
                tomadoDaBanda_[creditado] = addCents(tomadoDaBanda_.value(creditado), dv.comissao);
            }
        } else if (d.devolucao && linhasVendidas_) {
            if (!devolveRegistros(vendedor, b, dv, creditado))
                devolveCredito(vendedor, b, dv);
        } else if (d.devolucao && donosDasDevolucoes_) {
            if (const std::optional<int> dono = donoDosRegistros(vendedor, operacaoDaLinha(b)))
                creditado = *dono;
        }
        if (!d.devolucao && registraLinhas())
            registraVenda(vendedor, b, dv);
        if (!d.devolucao && bandaPagaUmaVez())
            vendasDoMes_[vendedor].append({operacaoDaLinha(b), linhaDe(b), qint64(std::llround(dv.quantidade * 10000))});
        const bool item = !d.devolucao && porItem;
        const int qtde = quantidadeInteira(dv.quantidade);
        GravaAnaliticoPecas(creditado, b, dv, item);
        e_.GravaRegraComissao(QStringLiteral("VP"), creditado, dv.liquido, dv.lucro, dv.desconto, 0,
                              dv.devolucao ? -qtde : qtde, 0, 0, 0, dv.comissao);
        return;
    }
    // The team shares the document: every salesperson gets its values, and no
    // one its commission or quantity. An invoice of two salespeople is read
    // once per salesperson, and counts once.
    for (int v : e_.creditados(incidencia_, vendedor, CalculationEngine::chaveDocumento(b, pecas::kChaveNota))) {
        GravaAnaliticoPecas(v, b, d, false);
        e_.GravaRegraComissao(QStringLiteral("VP"), v, d.liquido, d.lucro, d.desconto, 0, 0, 0, 0, 0, 0);
    }
}

void CalculoPecas::passe(bool devolucao)
{
    const CamposPecasOficina& po = e_.ctx.po;
    e_.iniciaProgresso(devolucao ? QStringLiteral("Devoluções de Peças ...") : QStringLiteral("Vendas Peças ..."), 0);
    MontaSQLPecasOficina(e_);
    // By invoice ("T") or by item, sales and returns alike: a return is
    // banded as its sale was.
    const bool porNota = po.sPvTipoCalculoPecas == QLatin1String("T");
    QString sql;
    if (devolucao)
        sql = (porNota ? po.sPvSql_DevolucoesPecas : po.sPvSql_DevolucoesPecasItem) + vendedoresDasDevolucoes() +
              (porNota ? po.sPvGroupBy : po.sPvGroupByItem);
    else if (porNota)
        sql = po.sPvSql_VendaPecas + e_.ctx.sPvFiltro_vendedores + po.sPvGroupBy;
    else
        sql = po.sPvSql_VendaPecasItem + e_.ctx.sPvFiltro_vendedores + po.sPvGroupByItem;
    TClientDataSet& b = e_.AbreBusca(sql);
    // Each pass reads the conditions of its own documents' operations.
    descartaOperacoes();
    devolucoes_ = devolucao;
    if (!condicaoAVista_.isEmpty() || !condicaoAPrazo_.isEmpty())
        for (b.First(); !b.Eof(); b.Next())
            operacoesPasse_.insert(operacaoDaLinha(b));
    b.SetIndexFieldNames(devolucao ? QStringLiteral("VENDEDOR;DTA_VENDA;NRO_DOCUMENTO")
                                   : QStringLiteral("VENDEDOR;DTA_VENDA;NUMERO_NOTA_FISCAL"));
    e_.iniciaProgresso(devolucao ? QStringLiteral("Devoluções de Peças ...") : QStringLiteral("Vendas Peças ..."),
                       b.RecordCount());
    bandaDevolvida_ = devolucao && incidencia_ != QLatin1String("D") && bandaPagaUmaVez() && !creditoPorDocumento();
    donosDasDevolucoes_ = false;
    if (devolucao && incidencia_ != QLatin1String("D") && (!porNota || creditoPorDocumento() || bandaDevolvida_)) {
        leVendasDevolvidas(b);
    } else {
        linhasVendidas_.reset();
        if (devolucao && incidencia_ != QLatin1String("D"))
            donosDasDevolucoes_ = !leRegistrosDasDevolucoes(b).empty();
    }
    if (bandaDevolvida_)
        leVendasDaBanda(b);
    notasCreditadas_.clear();
    const QSet<int> daFormula = vendedoresRodados();
    for (b.First(); !b.Eof(); b.Next()) {
        // A return read for whom its sale's records credited (the invoice
        // names someone the scheme does not run) counts only where those
        // records are taken back; over the totals, nor does one of a sale
        // whose paid period credited its row's salesperson nothing here.
        if (devolucao && incidencia_ != QLatin1String("D")) {
            const int vendedor = b.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
            const ChaveOperacao venda = operacaoDaLinha(b);
            if ((!daFormula.contains(vendedor) || (donosDasDevolucoes_ && pagaSemCreditar(vendedor, venda))) &&
                !donoDosRegistros(vendedor, venda)) {
                e_.passoProgresso();
                continue;
            }
        }
        DocumentoPecas d = ValoresDocumento(b, devolucao);
        ComissaoDocumento(d);
        credita(b, d);
        e_.passoProgresso();
    }
    registraNotasCreditadas();
}

QString CalculoPecas::vendedoresDasDevolucoes() const
{
    const CalculationContext& c = e_.ctx;
    const QString& filtro = c.sPvFiltro_vendedores;
    if (incidencia_ == QLatin1String("D") || !filtro.startsWith(QLatin1String(" and ")))
        return filtro;
    // Besides the returns of the sales the scheme's salespeople sell now,
    // those of sales a paid period recorded as credited to one of them or
    // by this scheme: the invoice may name someone else since.
    return QStringLiteral(" and (") + filtro.mid(5) +
           QStringLiteral(" or exists (select 1 from MCC_PECAS_CREDITO_LINHA MPL, MCC_PERIODO MPE  where "
                          "MPE.COD_PERIODO = MPL.COD_PERIODO   and MPE.DTA_FIM < ") +
           e_.DataSql(std::floor(c.tPvDataIni)) +
           QStringLiteral("   and MPL.EMPRESA_FATOPERACAO = FMC1.EMPRESA   and MPL.REVENDA_FATOPERACAO = FMC1.REVENDA   "
                          "and MPL.FATOPERACAO = FMC1.FATOPERACAO   and (") +
           e_.FiltroLista(QStringLiteral("MPL.VENDEDOR"), c.sPvVendedores).mid(5) +
           QStringLiteral(" or (MPL.EMPRESA = %1 and MPL.REVENDA = %2 and MPL.COD_COMISSAO = %3))))")
               .arg(c.iPvEmpresaFormula)
               .arg(c.iPvRevendaFormula)
               .arg(c.iPvCodFormula);
}

QSet<int> CalculoPecas::vendedoresRodados() const
{
    QSet<int> vendedores;
    for (const QString& v : e_.ctx.sPvVendedores.split(u',', Qt::SkipEmptyParts))
        vendedores.insert(v.trimmed().toInt());
    return vendedores;
}

// --- Rule totals ---------------------------------------------------------------------------------

void CalculoPecas::totais(TClientDataSet& r)
{
    const int vendedor = r.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
    auto tot = [&](const char* nome) { return pecas::campo(r, nome); };
    auto poe = [&](const char* nome, double v) { r.FieldByName(QString::fromLatin1(nome)).SetAsFloat(v); };
    const double vendas = tot("TOTAL_VENDAS");
    if (vendas != 0) {
        poe("PER_LUCRO", Arredonda(-2, CalculationEngine::divide(tot("TOTAL_LUCRO"), vendas,
                                                                 QStringLiteral("Divisão por zero no percentual de lucro.")) *
                                           100));
        poe("PER_DESCONTOS", CalculationEngine::divide(tot("TOTAL_DESCONTOS"), vendas,
                                                       QStringLiteral("Divisão por zero no percentual de descontos.")) *
                                 100);
    }
    if (e_.ctx.po.sPvTipoCalculoPecas == QLatin1String("T")) {
        const double base = aplicarSobre_ == QLatin1String("L") ? tot("TOTAL_LUCRO") : vendas;
        const double fixo = numeroRegra("PER_COMISSAO");
        if (fixo != 0) {
            poe("TOTAL_COMISSAO", percentCents(base, fixo));
            poe("PER_COMISSAO", fixo);
        } else if (numeroRegra("FAIXA1_INI") != 0) {
            std::optional<double> medida;
            if (tipoFaixa_ == QLatin1String("D"))
                medida = tot("TOTAL_DESCONTOS");
            else if (tipoFaixa_ == QLatin1String("E"))
                medida = tot("PER_DESCONTOS");
            else if (tipoFaixa_ == QLatin1String("L"))
                medida = tot("TOTAL_LUCRO");
            else if (tipoFaixa_ == QLatin1String("P"))
                medida = tot("PER_LUCRO");
            else if (tipoFaixa_ == QLatin1String("Q"))
                medida = tot("TOTAL_QTDE") + unidadesDeOutrosPeriodos_.value(vendedor);
            else if (tipoFaixa_ == QLatin1String("V"))
                medida = vendas;
            // A band paid once is earned by a positive quantity only: a
            // month of returns alone takes back what they were credited.
            if (medida && tratarQuantidade_ && tipoFaixa_ == QLatin1String("Q") && *medida <= 0)
                medida.reset();
            if (medida) {
                const FaixaPecas f = BuscaFaixaPecas(*medida, false);
                if (f.percentual != 0) {
                    poe("TOTAL_COMISSAO", percentCents(base, f.percentual));
                    poe("PER_COMISSAO", f.percentual);
                } else if (f.valor > 0) {
                    // Paid once: the band of the month's own sales, and what
                    // the returns of earlier periods' sales took back.
                    poe("TOTAL_COMISSAO", tratarQuantidade_ && tipoFaixa_ == QLatin1String("Q")
                                              ? addCents(f.valor, tomadoDaBanda_.value(vendedor))
                                              : tot("TOTAL_QTDE") * f.valor);
                    if (tratarQuantidade_ && tipoFaixa_ == QLatin1String("Q") && incidencia_ != QLatin1String("D"))
                        registraBanda(vendedor, f.valor);
                }
            }
        }
    }
    e_.AcumulaResumo(vendedor, QStringLiteral("TOTAL_PECAS"), tot("TOTAL_COMISSAO"), QStringLiteral("N"));
}

void CalculoPecas::CalculaComissaoPecas(int codRegra)
{
    descartaOperacoes();
    try {
        if (!CarregaRegra(codRegra)) {
            descartaOperacoes();
            return;  // a rule without its parts row computes nothing
        }
        e_.ctx.iPvIdx = 0;
        unidadesDeOutrosPeriodos_.clear();
        tomadoDaBanda_.clear();
        vendasDoMes_.clear();
        passe(false);
        passe(true);
        e_.FechaRegra([this](TClientDataSet& r) { totais(r); });
        registraNotasCreditadas();  // the band value paid once, on the month's sales
    } catch (...) {
        descartaOperacoes();
        throw;
    }
    descartaOperacoes();
}

void registraCalculoPecas(CalculatorRegistry& registry)
{
    registry.add(QStringLiteral("P"), [](CalculationEngine& engine, int codRegra) {
        CalculoPecas(engine).CalculaComissaoPecas(codRegra);
    });
}

}  // namespace commissions
