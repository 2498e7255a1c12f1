// The counter-parts calculator: the counter statement, the pass over the
// packing lists and the commission of each salesperson's counter total.
#include "client/commissions/CalculoBoqueta.h"

#include "client/utils/FiltrosSQL.h"

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace boqueta {

// A work-order kind as the counter reads it: its letter in TIPO_OS (1 to 4),
// its service-type letter and the suffix of its status and end-date columns.
struct TipoOS {
    int posicao;  // 0-based character of TIPO_OS
    const char* letra;
    const char* sufixo;
};

// The order in which the counter appends the kinds (not the workshop's).
constexpr TipoOS kTiposOS[] = {
    {1, "I", "INTERNO"},
    {2, "G", "GARANTIA"},
    {3, "R", "REVISAO"},
    {0, "E", "EXTERNO"},
};

// Sale lists, and return lists only where the same requester has a sale list
// for the same work order and part.
const QString kDevPecasBOQ = QStringLiteral(
    " and ((ROM.TIPO = 'V') or ((ROM.TIPO = 'D') and (exists (select 1 from PEC_ROMANEIO ROMD"
    " where ROM.EMPRESA = ROMD.EMPRESA and ROM.REVENDA = ROMD.REVENDA and ROM.NRO_OS = ROMD.NRO_OS"
    " and ROM.ITEM_ESTOQUE = ROMD.ITEM_ESTOQUE and ROM.SOLICITANTE = ROMD.SOLICITANTE and ROMD.TIPO = 'V'))))");

// Under team incidence a part line is worth to the team what its requesters'
// lists give each of them, once: the line counts when the lists of any of the
// team's requesters give it (a sale list not taken back by that requester's
// own return list, or a line that records its returned units, which no
// return list takes back), and then once, however many of them handed it
// out. The lists kept are those of one requester: the first (lowest id) whose
// lists give the line, else the first with a sale list, whose sale and return
// then cancel out.
QString filtroEquipe(const CalculationEngine& e, const QString& equipe)
{
    return QStringLiteral(
               " and ROM.SOLICITANTE = (select coalesce(min(case when coalesce(SOS.QTD_DEVOLVIDA, 0) > 0 or not exists"
               " (select 1 from PEC_ROMANEIO ROMD"
               " where ROMD.EMPRESA = ROMT.EMPRESA and ROMD.REVENDA = ROMT.REVENDA and ROMD.NRO_OS = ROMT.NRO_OS"
               " and ROMD.ITEM_ESTOQUE = ROMT.ITEM_ESTOQUE and ROMD.SOLICITANTE = ROMT.SOLICITANTE"
               " and ROMD.TIPO = 'D') then ROMT.SOLICITANTE end), min(ROMT.SOLICITANTE))"
               " from PEC_ROMANEIO ROMT where ROMT.EMPRESA = ROM.EMPRESA and ROMT.REVENDA = ROM.REVENDA"
               " and ROMT.NRO_OS = ROM.NRO_OS and ROMT.ITEM_ESTOQUE = ROM.ITEM_ESTOQUE and ROMT.TIPO = 'V'") +
           e.FiltroLista(QStringLiteral("ROMT.SOLICITANTE"), equipe) + u')';
}

const QString kFiltroCategoriaPeca = QStringLiteral(
    " and exists (select 1 from PEC_CATEGORIA where EMPRESA = PIE.EMPRESA and CATEGORIA = PIE.CATEGORIA and ");

const QString kFiltroCategoriaOS = QStringLiteral(
    " and exists (select 1 from OFI_CATEGORIA_OS where EMPRESA = OS.EMPRESA and REVENDA = OS.REVENDA"
    " and CATEGORIA_OS = OS.CATEGORIA_OS and ");

// The part line alias of the counter select: a line counts the units it kept,
// its discounts in proportion (unidadesFicaram, parteFicou).
const QString kLinha = QStringLiteral("sos");

// The packing lists of a work order's part, one row per requester and
// list type: a line handed out on two sale lists (2 then 1) still counts
// once for its requester. Only the lists of the work orders the select
// reads (the rule's dealerships, the kind ended in the period).
QString romaneiosLinha(const CalculationEngine& e, const QString& dataFim)
{
    const CalculationContext& c = e.ctx;
    return QStringLiteral("(select distinct PR.EMPRESA, PR.REVENDA, PR.NRO_OS, PR.ITEM_ESTOQUE, PR.SOLICITANTE, PR.TIPO "
                          "from PEC_ROMANEIO PR inner join OFI_ORDEM_SERVICO OSR on (OSR.EMPRESA = PR.EMPRESA and "
                          "OSR.REVENDA = PR.REVENDA and OSR.NRO_OS = PR.NRO_OS and ") +
           e.PeriodoSql(QStringLiteral("OSR.") + dataFim) + QStringLiteral(" and (") +
           MontaFiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("OSR.EMPRESA"), QStringLiteral("OSR.REVENDA"), 2) +
           QStringLiteral("))) ROM");
}

// One select of the counter statement: the part lines of one work-order kind
// that left through a packing list, one row per work order, requester and
// packing-list type. A line that records its returned units counts its kept
// units on the sale list and nothing on a return list (the units the return
// list carried are the ones the line already leaves out); a line that records
// none is taken back whole by a return list.
QString selectTipo(const CalculationEngine& e, const TipoOS& tipo)
{
    const CalculationContext& c = e.ctx;
    const QString sufixo = QString::fromLatin1(tipo.sufixo);
    const QString dataFim = QStringLiteral("OS.DTA_FIM_") + sufixo;
    const QString colunaFim = QStringLiteral("DTA_FIM_") + sufixo;
    return QStringLiteral(
               " select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO,"
               " OS.NRO_OS NRO_OS, 'OS: ' || OS.NRO_OS NRO_DOCUMENTO, ") +
           dataFim +
           QStringLiteral(
               " DTA_VENDA, TS.TIPO_SERVICO_OS, CCO.CLIENTE, ROM.TIPO,"
               " (select max(NOME) from GER_DEPARTAMENTO where EMPRESA = ATE.EMPRESA and REVENDA = ATE.REVENDA"
               " and DEPARTAMENTO = ATE.DEPARTAMENTO) NOME_DEPARTAMENTO,"
               " (select max(DES_CATEGORIA) from OFI_CATEGORIA_OS where EMPRESA = OS.EMPRESA and REVENDA = OS.REVENDA"
               " and CATEGORIA_OS = OS.CATEGORIA_OS) DES_CATEGORIA_OS,"
               " (select max(DES_CATEGORIA) from PEC_CATEGORIA where EMPRESA = PIE.EMPRESA"
               " and CATEGORIA = PIE.CATEGORIA) DES_CATEGORIA_PECA,"
               " (select max(NOME) from FAT_CLIENTE where CLIENTE = CCO.CLIENTE) NOME_CLIENTE,"
               " count(sos.quantidade) QUANTIDADE, sum(") +
           parteFicou(QStringLiteral("sos.val_desconto"), kLinha) + QStringLiteral(") VALOR_DESCONTO, sum(") +
           parteFicou(QStringLiteral("sos.val_desconto_franquia"), kLinha) +
           QStringLiteral(") VALOR_FRANQUIA, sum(sos.val_unitario * ") + unidadesFicaram(kLinha) +
           QStringLiteral(") VALOR_VENDA,") + c.po.sPvNotaOS +
           QStringLiteral(
               " from OFI_TIPO_SERVICO TS, GER_USUARIO USU, CAC_CONTATO CCO, OFI_ATENDIMENTO ATE,"
               " OFI_ORDEM_SERVICO OS inner join OFI_PECA_OS SOS on (SOS.EMPRESA = OS.EMPRESA"
               " and SOS.REVENDA = OS.REVENDA and SOS.NRO_OS = OS.NRO_OS) inner join PEC_ITEM_ESTOQUE PIE"
               " on (PIE.EMPRESA = SOS.EMPRESA and PIE.ITEM_ESTOQUE = SOS.ITEM_ESTOQUE) inner join ") +
           romaneiosLinha(e, colunaFim) +
           QStringLiteral(
               " on (ROM.EMPRESA = SOS.EMPRESA and ROM.REVENDA = SOS.REVENDA and ROM.NRO_OS = SOS.NRO_OS"
               " and ROM.ITEM_ESTOQUE = SOS.ITEM_ESTOQUE and SOS.QUANTIDADE > coalesce(SOS.QTD_DEVOLVIDA, 0)"
               " and (ROM.TIPO = 'V' or coalesce(SOS.QTD_DEVOLVIDA, 0) = 0))"
               " where SOS.SITUACAO = 'N' and TS.EMPRESA = SOS.EMPRESA and TS.REVENDA = SOS.REVENDA"
               " and TS.TIPO_SERVICO = SOS.TIPO_SERVICO and TS.TIPO_SERVICO_OS = '") +
           QString::fromLatin1(tipo.letra) +
           QStringLiteral("' and ATE.EMPRESA = CCO.EMPRESA and ATE.REVENDA = CCO.REVENDA and ATE.CONTATO = CCO.CONTATO"
                          " and ROM.SOLICITANTE = USU.USUARIO and OS.SITUACAO_OS <> 7 and OS.SERVICO_") +
           sufixo + QStringLiteral(" = 9 and ") + e.PeriodoSql(dataFim) +
           QStringLiteral(" and ATE.EMPRESA = OS.EMPRESA and ATE.REVENDA = OS.REVENDA and ATE.CONTATO = OS.CONTATO") +
           c.po.sPvFiltro_FormaPagamento + c.sPvFiltro_vendedores + c.po.sPvFiltro_EquipeBOQ + c.sPvFiltro_CatOS +
           c.sPvFiltro_Departamento + c.sPvFiltro_Categoria + c.po.sPvSql_DevPecasBOQ + QStringLiteral(" and ( ") +
           MontaFiltroEmpresaRevenda(c.sPvRevendaCalculo, QStringLiteral("OS.EMPRESA"), QStringLiteral("OS.REVENDA"), 2) +
           QStringLiteral(") group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, OS.NRO_OS, ") + dataFim +
           QStringLiteral(", ATE.CONTATO, TS.TIPO_SERVICO_OS, ROM.TIPO, CCO.CLIENTE");
}

bool kindSet(const CalculationContext& c, const TipoOS& tipo)
{
    switch (tipo.letra[0]) {
    case 'I': return c.bPvInterno;
    case 'G': return c.bPvGarantia;
    case 'R': return c.bPvRevisao;
    default: return c.bPvExterno;
    }
}

}  // namespace boqueta

using namespace boqueta;

void MontaSQLBoqueta(CalculationEngine& engine)
{
    CamposPecasOficina& po = engine.ctx.po;
    po.sPvSql_DevPecasBOQ = kDevPecasBOQ;
    // With no kind checked the text stays empty and the calculator sends no
    // query.
    po.sPvSql_VendaPecasBOQ.clear();
    for (const TipoOS& tipo : kTiposOS) {
        if (!kindSet(engine.ctx, tipo))
            continue;
        if (!po.sPvSql_VendaPecasBOQ.isEmpty())
            po.sPvSql_VendaPecasBOQ += QStringLiteral(" Union all ");
        po.sPvSql_VendaPecasBOQ += selectTipo(engine, tipo);
    }
}

CalculoBoqueta::CalculoBoqueta(CalculationEngine& engine) : e_(engine) {}

// --- Rule ------------------------------------------------------------------------------

void CalculoBoqueta::CarregaRegra(int codRegra)
{
    TClientDataSet& r = e_.AbreRegraAux(
        QStringLiteral(" select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE, MCC_REGRA_BOQUETA MRV"
                       " where MRE.COD_REGRA = ") +
        QString::number(codRegra) + QStringLiteral(" and MRE.COD_REGRA = MRV.COD_REGRA "));
    if (r.IsEmpty())
        return;
    r.First();
    LeRegra(r);
}

void CalculoBoqueta::LeRegra(const TClientDataSet& r)
{
    CalculationContext& c = e_.ctx;
    auto txt = [&](const char* campo) { return r.FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); };

    c.sPvRevendaCalculo = txt("EMPRESA_REVENDA");
    const QString tipoOS = txt("TIPO_OS");
    auto marcado = [&](int i) { return tipoOS.mid(i, 1) == QLatin1String("1"); };
    c.bPvExterno = marcado(0);
    c.bPvInterno = marcado(1);
    c.bPvGarantia = marcado(2);
    c.bPvRevisao = marcado(3);
    c.bPvNaoSubtrairFranquia = txt("NAO_SUBTRAIR_FRANQUIA") == QLatin1String("S");
    c.bPvConsideraDesconto = txt("CONSIDERA_DESCONTO") == QLatin1String("S");

    c.sPvFiltro_Departamento = e_.FiltroChaveComposta(
        txt("DEPARTAMENTO"), QStringLiteral("ATE.EMPRESA;ATE.REVENDA;ATE.DEPARTAMENTO"), QStringLiteral("N;N;N"));

    // A category list gives its grouping column text and its filter; an
    // empty list leaves both empty.
    auto categorias = [&](const QString& lista, const QString& coluna, const QString& filtro, const QString& campos,
                          QString& colunaTexto, QString& filtroTexto) {
        colunaTexto.clear();
        filtroTexto.clear();
        if (lista.isEmpty())
            return;
        colunaTexto = coluna;
        filtroTexto = filtro +
                      MontaFiltroChaveComposta(lista, campos, QStringLiteral("."), QStringLiteral(","), QStringLiteral("N;N")) +
                      u')';
    };
    const QString categoriasPeca = txt("CATEGORIA_PECA");
    categorias(categoriasPeca, QStringLiteral(" PIE.CATEGORIA, "), kFiltroCategoriaPeca, QStringLiteral("EMPRESA;CATEGORIA"),
               c.po.sPvCategoriaPeca, c.sPvFiltro_Categoria);
    const QString categoriasOS = txt("CATEGORIA_OS");
    categorias(categoriasOS, QStringLiteral(" OS.CATEGORIA_OS, "), kFiltroCategoriaOS,
               QStringLiteral("EMPRESA;REVENDA;CATEGORIA_OS"), c.po.sPvCategoriaOS, c.sPvFiltro_CatOS);
    c.sPvFiltro_vendedores = e_.FiltroVendedores(txt("INCIDENCIA"), txt("EQUIPE_VENDEDORES"));
    c.po.sPvFiltro_EquipeBOQ =
        txt("INCIDENCIA") == QLatin1String("D") ? filtroEquipe(e_, txt("EQUIPE_VENDEDORES")) : QString();

    if (CalculationViews* vistas = e_.views()) {
        // The part category shows in the category column of the view.
        vistas->setColumnVisible(QStringLiteral("vwAnaliticoBoqueta"), QStringLiteral("DES_CATEGORIA_SERVICO"),
                                 !categoriasPeca.isEmpty());
        vistas->setColumnVisible(QStringLiteral("vwAnaliticoBoqueta"), QStringLiteral("DES_CATEGORIA_OS"),
                                 !categoriasOS.isEmpty());
    }
}

// --- Documents --------------------------------------------------------------------------

DocumentoBoqueta CalculoBoqueta::ValoresDocumento(const TClientDataSet& b) const
{
    const CalculationContext& c = e_.ctx;
    auto valor = [&](const char* campo) { return b.FieldByName(QString::fromLatin1(campo)).AsFloat(); };
    DocumentoBoqueta d;
    d.venda = valor("VALOR_VENDA");
    d.franquia = valor("VALOR_FRANQUIA");
    d.desconto = c.bPvNaoSubtrairFranquia ? valor("VALOR_DESCONTO") : valor("VALOR_DESCONTO") - d.franquia;
    d.liquido = c.bPvConsideraDesconto ? d.venda - d.desconto : d.venda;
    if (b.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == QLatin1String("D")) {
        d.venda = -d.venda;
        d.desconto = -d.desconto;
        d.liquido = -d.liquido;
    }
    return d;
}

void CalculoBoqueta::GravaAnaliticoBoqueta(int vendedor, const TClientDataSet& b, const DocumentoBoqueta& doc)
{
    TClientDataSet& cds = e_.IniciaAnalitico(
        QStringLiteral("B"), vendedor, b.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(),
        b.FieldByName(QStringLiteral("NOME_VENDEDOR")).AsString(), QStringLiteral("BP"), QStringLiteral("BOQUETA"));
    try {
        auto copia = [&](const char* destino, const char* origem) {
            const TField& o = b.FieldByName(QString::fromLatin1(origem));
            if (!o.IsNull())
                cds.FieldByName(QString::fromLatin1(destino)).SetValue(o.Value());
        };
        copia("TIPO_SERVICO", "TIPO_SERVICO_OS");
        copia("CLIENTE", "NOME_CLIENTE");
        copia("EMPRESA_OS", "EMPRESA");
        copia("REVENDA_OS", "REVENDA");
        cds.FieldByName(QStringLiteral("NRO_OS"))
            .SetAsString(QString::number(b.FieldByName(QStringLiteral("NRO_OS")).AsInteger()));
        // The workshop's reading of the invoice numbers, once per run.
        const QString nota = notaDaOS(e_, notasOS_, b.FieldByName(QStringLiteral("TIPO_SERVICO_OS")).AsString().trimmed(), b);
        cds.FieldByName(QStringLiteral("NOTA"))
            .SetAsString(nota.isEmpty() ? QString::number(b.FieldByName(QStringLiteral("NOTA")).AsInteger()) : nota);
        copia("DTA_VENDA", "DTA_VENDA");
        copia("NOME_DEPARTAMENTO", "NOME_DEPARTAMENTO");
        copia("DES_CATEGORIA_OS", "DES_CATEGORIA_OS");
        copia("DES_CATEGORIA_SERVICO", "DES_CATEGORIA_PECA");
        cds.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(doc.venda);
        cds.FieldByName(QStringLiteral("VAL_DESCONTO")).SetAsFloat(doc.desconto);
        cds.FieldByName(QStringLiteral("VAL_LIQUIDO")).SetAsFloat(doc.liquido);
        cds.FieldByName(QStringLiteral("VAL_FRANQUIA")).SetAsFloat(doc.franquia);
        cds.Post();
    } catch (...) {
        cds.Cancel();
        throw;
    }
}

void CalculoBoqueta::documentos()
{
    CalculationContext& c = e_.ctx;
    e_.iniciaProgresso(QStringLiteral("Boqueta ..."), 0);
    MontaSQLPecasOficina(e_);
    if (c.po.sPvSql_VendaPecasBOQ.isEmpty())
        return;  // no work-order kind: nothing to select, so nothing is asked of the server
    TClientDataSet& b = e_.AbreBusca(c.po.sPvSql_VendaPecasBOQ);
    b.SetIndexFieldNames(QStringLiteral("VENDEDOR;DTA_VENDA;NRO_OS"));
    e_.iniciaProgresso(QStringLiteral("Boqueta ..."), b.RecordCount());
    const QString incidencia = c.cdsRegraAux->FieldByName(QStringLiteral("INCIDENCIA")).AsString().trimmed();
    for (b.First(); !b.Eof(); b.Next()) {
        const DocumentoBoqueta d = ValoresDocumento(b);
        for (int v : e_.creditados(incidencia, b.FieldByName(QStringLiteral("VENDEDOR")).AsInteger())) {
            GravaAnaliticoBoqueta(v, b, d);
            e_.GravaRegraComissao(QStringLiteral("BP"), v, d.liquido, 0, 0, 0, 0, 0, d.liquido, 0, 0);
        }
        e_.passoProgresso();
    }
}

// --- Commission ----------------------------------------------------------------------------

double CalculoBoqueta::BuscaFaixaBoqueta(double valor) const
{
    return buscaFaixa(*e_.ctx.cdsRegraAux, valor, {QStringLiteral("PER_TOTAL_FAIXA")})[0];
}

void CalculoBoqueta::comissao(TClientDataSet& linha)
{
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    const double fixo = regra.FieldByName(QStringLiteral("PER_COMISSAO_TOTAL")).AsFloat();
    const double pecas = linha.FieldByName(QStringLiteral("TOTAL_PECAS")).AsFloat();
    // Bands only when the first band pays: a first band of 0 % gives 0 from
    // the bands whatever the later ones say.
    double percentual = 0;
    if (fixo != 0)
        percentual = fixo;
    else if (regra.FieldByName(QStringLiteral("PER_TOTAL_FAIXA1")).AsFloat() != 0)
        percentual = BuscaFaixaBoqueta(pecas);
    const double valor = percentCents(pecas, percentual);
    e_.AcumulaResumo(linha.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(), QStringLiteral("TOTAL_BOQUETA"), valor,
                     QStringLiteral("N"));
    TField& total = linha.FieldByName(QStringLiteral("TOTAL_COMISSAO"));
    total.SetAsFloat(addCents(total.AsFloat(), valor));
    linha.FieldByName(QStringLiteral("PER_COMISSAO")).SetAsFloat(percentual);
}

void CalculoBoqueta::CalculaComissaoBoqueta(int codRegra)
{
    CarregaRegra(codRegra);
    if (e_.ctx.cdsRegraAux->IsEmpty())
        return;  // a rule without its counter row computes nothing
    e_.ctx.iPvIdx = 0;
    documentos();
    e_.FechaRegra([this](TClientDataSet& r) { comissao(r); });
}

void registraCalculoBoqueta(CalculatorRegistry& registry)
{
    registry.add(QStringLiteral("B"), [](CalculationEngine& engine, int codRegra) {
        CalculoBoqueta(engine).CalculaComissaoBoqueta(codRegra);
    });
}

}  // namespace commissions
