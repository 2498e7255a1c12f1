// Shared handlers, display formats and change log of the second billing module.
//
// Every editable dataset writes each post and delete through to its provider
// at once (billing::RegistroAlteracoes). The logged ones also write the
// field-level change log of their table, keyed by the table's key fields;
// posts and deletes refused by the server leave no log row. The read and
// query datasets are only read: they get no write handler and no reconcile
// handler (they never apply anything), only the formats some of them show.
#include "client/billing/udmFaturamento2.h"

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"

namespace {

using DataSetFaturamento2 = TClientDataSet TdmFaturamento2::*;
using billing::ExclusaoLog;

const QString kFaturamento2Moeda = QStringLiteral("###,###,##0.00");

// A logged dataset: its table, its key fields in order (joined by ";"),
// and whether posts and deletes are logged.
struct Faturamento2Logado {
    // A pointer to member, not a dataset: the table is built without any module object, and
    // ligaRegistros resolves the pointer against its own object with this->*.
    DataSetFaturamento2 dataSet;
    // Several datasets may name the same table. FAT_DADO_ADICIONAL stands in four rows, because
    // the wiring is per dataset and not per table.
    const char* tabela;
    // ligaRegistros splits this text at ";" and keeps the order, so "EMPRESA;REVENDA;UF" becomes
    // three names. Nothing trims the parts: a space beside a semicolon would become part of a
    // field name.
    const char* chaves;
    // True in every row of the table below; the flag is handed on to ligaLogada as it stands.
    bool logaPost;
    // The four rows without delete logging are cdsObservacaoNota, cdsObservacaoNota2,
    // cdsRefCruzChefia and cdsRefCruzVendas. Each of them shares its table with another dataset in
    // the list that does log deletes.
    ExclusaoLog exclusao;
};

constexpr ExclusaoLog kFaturamento2ComExclusao = ExclusaoLog::Copia;  // the delete is logged from a copy of the dataset
// A delete made through a dataset marked with this leaves no log row, while its posts are still
// logged.
constexpr ExclusaoLog kFaturamento2SemExclusao = ExclusaoLog::Nenhuma;

// clang-format off
const Faturamento2Logado kFaturamento2Logados[] = {
    {&TdmFaturamento2::cdsDadoAdicional, "FAT_DADO_ADICIONAL", "EMPRESA;REVENDA;CONTATO;ORIGEM", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsDadoAdicionalMovida, "FAT_DADO_ADICIONAL", "EMPRESA;REVENDA;CONTATO;ORIGEM", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsObservacaoNota, "FAT_DADO_ADICIONAL", "EMPRESA;REVENDA;CONTATO;ORIGEM", true, kFaturamento2SemExclusao},
    {&TdmFaturamento2::cdsObservacaoNota2, "FAT_DADO_ADICIONAL", "EMPRESA;REVENDA;CONTATO;ORIGEM", true, kFaturamento2SemExclusao},
    {&TdmFaturamento2::cdsDadoAdicionalEmbalagem, "FAT_DADOS_ADIC_EMBALAGENS", "EMPRESA;REVENDA;CONTATO;ORIGEM;ID_EMBALAGEM", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsImpressoraFiscal, "FAT_IMPRESSORA_FISCAL", "EMPRESA;REVENDA;IMPRESSORA", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsImpFiscalAliq, "FAT_IMP_FISCAL_ALIQUOTA", "EMPRESA;REVENDA;IMPRESSORA;POSICAO_IMPRESSORA;CODIGO_TRIBUTACAO", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsRefCruzadaAliq, "FAT_IMP_FISCAL_REFERENCIA", "EMPRESA;REVENDA;IMPRESSORA;POSICAO_IMPRESSORA", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsReducaoZ, "FAT_IMP_FISCAL_REDUCAOZ", "EMPRESA;REVENDA;IMPRESSORA;DTA_REDUCAO", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsReducaoBase, "FAT_IMP_FISCAL_BASE", "EMPRESA;REVENDA;IMPRESSORA;DTA_REDUCAO;POSICAO_IMPRESSORA", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsReducaoST, "FAT_IMP_FISCAL_REDZ_ST", "EMPRESA;REVENDA;IMPRESSORA;DTA_REDUCAO;CODFISCAL_OPERACAO_ST", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsFormulaComissao, "FAT_FORMULA_COMISSAO", "EMPRESA;REVENDA;FORMULA", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsLinhaFormula, "FAT_LINHA_FORMULA_COMIS", "EMPRESA;REVENDA;FORMULA;SEQUENCIA", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsRefCruzChefia, "FAT_COMISSAO_CHEFIA", "EMPRESA;REVENDA;TIPO_FUNCIONARIO;DEPARTAMENTO;SECAO;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO", true, kFaturamento2SemExclusao},
    {&TdmFaturamento2::cdsMntRefCruzChefia, "FAT_COMISSAO_CHEFIA", "EMPRESA;REVENDA;TIPO_FUNCIONARIO;DEPARTAMENTO;SECAO;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsRefCruzVendas, "FAT_COMISSAO_VENDAS", "EMPRESA;REVENDA;DEPARTAMENTO;SECAO;MODALIDADE;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO;TIPO_TRANSACAO;CATEGORIA;CODFISCAL_OPERACAO;GRUPO_DESCONTO;VENDEDOR", true, kFaturamento2SemExclusao},
    {&TdmFaturamento2::cdsMntRefCruzVendas, "FAT_COMISSAO_VENDAS", "EMPRESA;REVENDA;DEPARTAMENTO;SECAO;MODALIDADE;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO;TIPO_TRANSACAO;CATEGORIA;CODFISCAL_OPERACAO;GRUPO_DESCONTO;VENDEDOR", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsMntRefCruzMecanico, "FAT_COMISSAO_MECANICO", "EMPRESA;REVENDA;TIPO_OS;CATEGORIA_OS;CATEGORIA_SERVICO;MECANICO", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsComissaoVariavel, "FAT_COMISSAO", "EMPRESA;REVENDA;COD_COMISSAO", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsComissaoSequencia, "FAT_COMISSAO_VARIAVEL", "EMPRESA;REVENDA;COD_COMISSAO;SEQUENCIA", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsRefCSTPisCofins, "FAT_CST_PIS_COFINS", "EMPRESA;REVENDA;TIPO_TRANSACAO;CODFISCAL_OPERACAO;PESSOA_FISICA_JURIDICA;COM_SEM_BASE_PIS_COFINS;COM_SEM_VALOR_PIS_COFINS;POSICAO_FISCAL1;POSICAO_FISCAL2", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsRefNCMCodTribCFOP, "FAT_REF_NCM_COD_TRIB", "EMPRESA;REVENDA;NCM_INICIAL;NCM_FINAL;TIPO_TRANSACAO;CATEGORIA;UF;COD_TRIBUTACAO_ORI", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsImpostoNcmNbs, "FAT_IMPOSTO_NCM_NBS", "UF;TABELA_NCM_NBS;CODIGO_NCM_NBS", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsImpostos, "FAT_MOVIMENTO_IMPOSTOS", "EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsCodFiscalOperacao2, "FAT_CODFISCAL_OPERACAO", "EMPRESA;REVENDA;CODFISCAL_OPERACAO", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsCodigoContabil, "FAT_CODIGO_CONTABIL", "EMPRESA;REVENDA;CODIGO_CONTABIL", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsInscrEstadST, "GER_INSCR_ESTADUAL_ST", "EMPRESA;REVENDA;UF", true, kFaturamento2ComExclusao},
    {&TdmFaturamento2::cdsModeloNFUsoFiscal, "FAT_MODELO_NF_USOFISCAL", "COD_MODELO_NF_USOFISCAL", true, kFaturamento2ComExclusao},
};
// clang-format on

// Written through to their providers without a log.
const DataSetFaturamento2 kFaturamento2Gravados[] = {
    &TdmFaturamento2::cdsFormaPagto,         &TdmFaturamento2::cdsEmiteDuplicata,     &TdmFaturamento2::cdsFormaPagtoOS,
    &TdmFaturamento2::cdsRemessaBanco,       &TdmFaturamento2::cdsImportaTitulo,      &TdmFaturamento2::cdsSintegraGNRE,
    &TdmFaturamento2::cdsConSintegraGNRE,    &TdmFaturamento2::cdsImpFiscal,          &TdmFaturamento2::cdsImpImpFiscal,
    &TdmFaturamento2::cdsConNotasDia,        &TdmFaturamento2::cdsNotasFrete,         &TdmFaturamento2::cdsRefCruzMecanico,
    &TdmFaturamento2::cdsConsulta,           &TdmFaturamento2::cdsRateioDespesa,      &TdmFaturamento2::cdsProcessoDespesa,
    &TdmFaturamento2::cdsConProcessoDespesa, &TdmFaturamento2::cdsConTipoTransacao,   &TdmFaturamento2::cdsMovtoNotaCapa,
    &TdmFaturamento2::cdsMovtoNotaVeiculo,   &TdmFaturamento2::cdsVeiculo,            &TdmFaturamento2::cdsRefPoliticaCond,
    &TdmFaturamento2::cdsVenRegTipoFrota,    &TdmFaturamento2::cdsInutilizaNroNFe,    &TdmFaturamento2::cdsCamposObr,
    &TdmFaturamento2::cdsCamposObrPF,        &TdmFaturamento2::cdsCamposObrPJ,        &TdmFaturamento2::cdsParametro,
    &TdmFaturamento2::cdsInfReg,             &TdmFaturamento2::cdsRemessaBancoVendor, &TdmFaturamento2::cdsCFeSATC860,
    &TdmFaturamento2::cdsInfRegCSTCTB,       &TdmFaturamento2::cdsEFDTab511,
};

// Sets `mascara` on those of `campos` that the open dataset has.
void formataFaturamento2(TClientDataSet& DataSet, std::initializer_list<const char*> campos, const QString& mascara)
{
    // FindField gives null for a column the dataset lacks, so that name is skipped, where
    // FieldByName would raise. The lookup needs the fields of an open dataset, which is why the
    // callers are AfterOpen handlers.
    for (const char* campo : campos)
        if (TField* f = DataSet.FindField(QLatin1String(campo)))
            f->DisplayFormat = mascara;
}

}  // namespace

// Wires the datasets in three passes: the shared write handlers, then the rules of single
// datasets, then the formats. An event holds one handler and a later assignment replaces the
// earlier one, so the specific handlers must be set after the shared ones. A specific handler on a
// logged dataset therefore has to call the log step itself, as cdsRefCruzVendasBeforePost does
// with logaPost.
void TdmFaturamento2::ligaRegistros()
{
    // One registration for each row of the table. The key text is split here, so the static table
    // needs only plain character pointers.
    for (const Faturamento2Logado& l : kFaturamento2Logados)
        registro_.ligaLogada(this->*l.dataSet, {QLatin1String(l.tabela), QString::fromLatin1(l.chaves).split(u';'),
                                                l.logaPost, l.exclusao});
    // No dataset stands in both lists. Keep it so when adding one, or it would be wired twice.
    for (DataSetFaturamento2 ds : kFaturamento2Gravados)
        registro_.ligaPadrao(this->*ds);

    // The printer datasets' own rules run first, then the log step.
    cdsReducaoST.BeforePost = [this](TClientDataSet& ds) { cdsReducaoSTBeforePost(ds); };
    // BeforeDelete runs while the row is still current, so the handler can read its fields, and an
    // Abort raised there keeps the row.
    cdsReducaoZ.BeforeDelete = [this](TClientDataSet& ds) { cdsReducaoZBeforeDelete(ds); };
    // This dataset is in the list without a log, so its handler has no log step to call.
    cdsProcessoDespesa.BeforePost = [this](TClientDataSet& ds) { cdsProcessoDespesaBeforePost(ds); };
    // Fires for new rows only; editing an existing row leaves its company and dealership as they
    // were.
    cdsInfRegCSTCTB.AfterInsert = [this](TClientDataSet& ds) { cdsInfRegCSTCTBAfterInsert(ds); };

    // The list mixes both kinds of dataset: eight that are only read, such as cdsNotaFiscal, and
    // six that are also written, such as cdsReducaoBase. AfterOpen is set here for both.
    const std::pair<TClientDataSet*, void (TdmFaturamento2::*)(TClientDataSet&)> formatos[] = {
        {&cdsNotaFiscal, &TdmFaturamento2::cdsNotaFiscalAfterOpen},
        {&cdsLancamentoContabil, &TdmFaturamento2::cdsLancamentoContabilAfterOpen},
        {&cdsLctoContabil, &TdmFaturamento2::cdsLctoContabilAfterOpen},
        {&cdsTitulo, &TdmFaturamento2::cdsTituloAfterOpen},
        {&cdsTitulos, &TdmFaturamento2::cdsTitulosAfterOpen},
        {&cdsTituloAux, &TdmFaturamento2::cdsTituloAuxAfterOpen},
        {&cdsNotasIntegradas, &TdmFaturamento2::cdsNotasIntegradasAfterOpen},
        {&cdsReducaoBase, &TdmFaturamento2::cdsReducaoBaseAfterOpen},
        {&cdsReducaoST, &TdmFaturamento2::cdsReducaoSTAfterOpen},
        {&cdsPagamentosTitulo, &TdmFaturamento2::cdsPagamentosTituloAfterOpen},
        {&cdsProcessoDespesa, &TdmFaturamento2::cdsProcessoDespesaAfterOpen},
        {&cdsRefPoliticaCond, &TdmFaturamento2::cdsRefPoliticaCondAfterOpen},
        {&cdsImpressoraFiscal, &TdmFaturamento2::cdsImpressoraFiscalAfterOpen},
        {&cdsComissaoSequencia, &TdmFaturamento2::cdsComissaoSequenciaAfterOpen},
    };
    // The handler pointer is captured by value because formatos is gone when this method returns,
    // long before a dataset opens. The dataset itself arrives as the argument d.
    for (const auto& [ds, handler] : formatos)
        ds->AfterOpen = [this, handler](TClientDataSet& d) { (this->*handler)(d); };
}

// --- Display formats -------------------------------------------------------------------

void TdmFaturamento2::cdsNotaFiscalAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"TOT_NOTA_FISCAL"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsLancamentoContabilAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"VAL_LANCAMENTO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsLctoContabilAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"VAL_LANCAMENTO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsTituloAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"VAL_TITULO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsTitulosAfterOpen(TClientDataSet& DataSet)
{
    // Both columns are looked up separately, so a query that returns only one of them still gets
    // that one formatted.
    formataFaturamento2(DataSet, {"VAL_TITULO", "DEVOLUCAO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsTituloAuxAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"VALOR", "VALOR_SELECIONADO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsNotasIntegradasAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"TOTAL_NOTA", "VAL_LANCAMENTO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsReducaoBaseAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"BASE_IMPOSTO", "VAL_IMPOSTO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsReducaoSTAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"VAL_ST"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsPagamentosTituloAfterOpen(TClientDataSet& DataSet)
{
    // Eight amounts share the money mask; those the query does not return are passed over.
    formataFaturamento2(DataSet,
                  {"VAL_PAGAMENTO", "VAL_DESCONTO", "VAL_ACRESCIMO", "VAL_MULTA", "VAL_CONTRIBUICAO", "VAL_FLOOR_PLAN",
                   "VAL_HOLD_BACK", "VAL_BONUS"},
                  kFaturamento2Moeda);
}

void TdmFaturamento2::cdsProcessoDespesaAfterOpen(TClientDataSet& DataSet)
{
    // The mask does not disturb the check in cdsProcessoDespesaBeforePost, which reads the field's
    // plain text and not its displayed one.
    formataFaturamento2(DataSet, {"VAL_PROCESSO"}, kFaturamento2Moeda);
}

void TdmFaturamento2::cdsRefPoliticaCondAfterOpen(TClientDataSet& DataSet)
{
    // The number of # places sets no upper limit: a value with more whole digits than the mask is
    // still shown in full.
    formataFaturamento2(DataSet, {"PERACRESCIMO", "PERDESCONTO"}, QStringLiteral("##,##0.00"));
    // No separator and no decimals: 1200 shows as 1200, and zero still shows as 0.
    formataFaturamento2(DataSet, {"NROPAGAMENTOS"}, QStringLiteral("###0"));
}

void TdmFaturamento2::cdsImpressoraFiscalAfterOpen(TClientDataSet& DataSet)
{
    formataFaturamento2(DataSet, {"IMPRESSORA"}, QStringLiteral("#0"));
}

void TdmFaturamento2::cdsComissaoSequenciaAfterOpen(TClientDataSet& DataSet)
{
    // cdsComissaoVariavelAfterScroll closes and reopens this detail whenever its master moves, so
    // the formats are set again on each move. The mask has one more group of three digits than
    // kFaturamento2Moeda.
    formataFaturamento2(DataSet, {"VAL_INICIAL", "VAL_FINAL"}, QStringLiteral("###,###,###,##0.00"));
    // Two decimals are shown even for whole values: 5 appears as 5.00.
    formataFaturamento2(DataSet, {"PER_COMISSAO"}, QStringLiteral("##0.00"));
}

// --- Rules of their own ----------------------------------------------------------------

void TdmFaturamento2::cdsProcessoDespesaBeforePost(TClientDataSet& DataSet)
{
    TAplicacao& sessao = *Aplicacao;
    // Read from the session dealership's row at each post and not kept, so a changed setting
    // counts from the next post on.
    const QString orcamento = ligacao_.conexao().ExecutaSQLString(
        QStringLiteral("Select VER_ORCAMENTO_DESPESA  from GER_REVENDA           where EMPRESA = ") +
        QString::number(sessao.Empresa()) + QStringLiteral("   and REVENDA = ") + QString::number(sessao.Revenda()));
    // ORIGEM is required only when the setting is "S"; with another value an empty one goes
    // through.
    if (orcamento == u"S" && DataSet.FieldByName(QStringLiteral("ORIGEM")).AsString().isEmpty()) {
        MensagemDlg(QStringLiteral("Falta informar o campo [%1].").arg(QStringLiteral("Origem")), mtWarning, {mbOK});
        // Abort raises a silent exception that leaves the handler and stops the post, so the row
        // stays open for the user to complete.
        Abort();
    }
    // Spaces alone count as empty. The amount is tested as text, so a null one stops the post
    // while a zero, whose text is "0", passes. This stop shows no message of its own.
    if (DataSet.FieldByName(QStringLiteral("DESCRICAO")).AsString().trimmed().isEmpty() ||
        DataSet.FieldByName(QStringLiteral("VAL_PROCESSO")).AsString().trimmed().isEmpty())
        Abort();
    // Filled only after the checks, so a refused row has not been touched. An edited row skips
    // this block and keeps its first user, date and status.
    if (DataSet.State() == dsInsert) {
        DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(sessao.Empresa());
        DataSet.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(sessao.Revenda());
        // Set without looking at the present value, so whatever the new row held in SITUACAO is
        // replaced; the same holds for the other four fields.
        DataSet.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("P"));
        DataSet.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(sessao.Usuario());
        // The date comes from the session and not from a clock read here.
        DataSet.FieldByName(QStringLiteral("DTA_OCORRENCIA")).SetAsDateTime(sessao.DataProcessamento());
    }
}

// The key is filled as soon as the row is opened, before the user types, while
// cdsProcessoDespesaBeforePost fills its own only at the post. A value changed between insert and
// post is therefore not overwritten by this handler.
void TdmFaturamento2::cdsInfRegCSTCTBAfterInsert(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(Aplicacao->Empresa());
    DataSet.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(Aplicacao->Revenda());
}
