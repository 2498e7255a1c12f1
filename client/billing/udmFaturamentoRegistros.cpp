// Shared handlers, change-logged records and small per-dataset rules of the billing module.
//
// Every dataset reaches the server through Registro(): the shared
// write-through handlers, the reconcile dialog, and for the logged tables the
// change log in the same server transaction as the apply (a change the server
// refuses leaves no log entry, also in the form that logs a delete before
// applying it).
#include <QSet>
#include <initializer_list>

#include "client/billing/udmFaturamento.h"
#include "client/session/uAplicacao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"

namespace {

using billing::ExclusaoLog;
using Membro = TClientDataSet TdmFaturamento::*;

// A logged table: the dataset, its table and key fields in log order (joined
// by ";"), whether posts are logged and how deletes are.
//
// Some datasets carry a table and key but their log handlers are not bound to
// them: posts of such a dataset are applied unlogged (logaPost false) and
// deletes too (ExclusaoLog::Nenhuma). The registry keeps their table so the
// binding can be checked and the log turned on in one place.
struct RegistrosTabela {
    // A pointer to member instead of a dataset: the table is constant data for the class, and
    // ligaRegistros() resolves each entry against its own instance with this->*.
    Membro dataSet;
    const char* tabela;
    // Split on ";" without trimming, so a blank beside a separator would become part of a field
    // name. The order is kept: cdsReferenciaCruzada hands over REVENDA ahead of EMPRESA.
    const char* chaves;
    // Independent of exclusao: cdsCEP logs its posts but has kSemLog for deletes, while cdsCEPCad,
    // on the same table, logs both.
    bool logaPost;
    ExclusaoLog exclusao;
};

// Shared by cdsMovtoCapa and cdsMovtoCapaaux, which write the same table; one constant keeps their
// log keys from drifting apart.
constexpr const char* kRegistrosChaveNota = "EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR";
// The note key with ORDEM added at the end, which separates the lines of one note. A change to the
// note key has to be repeated here, as the text is written out in full.
constexpr const char* kRegistrosChaveLinha =
    "EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR;ORDEM";
constexpr const char* kRegistrosChaveFrenteCaixa = "EMPRESA;REVENDA;CONTATO;ORIGEM;TIPO_OS";

// Short forms for the rows below; they carry no meaning beyond the ExclusaoLog value they stand
// for.
constexpr ExclusaoLog kCopia = ExclusaoLog::Copia;
constexpr ExclusaoLog kImediata = ExclusaoLog::Imediata;
constexpr ExclusaoLog kSemLog = ExclusaoLog::Nenhuma;

// clang-format off
const RegistrosTabela kRegistrosLogados[] = {
    {&TdmFaturamento::cdsAutorizaDownloadNfe, "GER_NFE_AUTXML", "EMPRESA;REVENDA;CLIENTE", true, kCopia},
    {&TdmFaturamento::cdsCEP, "FAT_CEP", "CEP", true, kSemLog},
    {&TdmFaturamento::cdsCEPCad, "FAT_CEP", "CEP", true, kCopia},
    {&TdmFaturamento::cdsCFOPorUF, "FAT_CFOP_UF", "EMPRESA;REVENDA;CODFISCAL_OPERACAO;UF", false, kSemLog},
    {&TdmFaturamento::cdsCadVendedor, "FAT_VENDEDOR", "EMPRESA;REVENDA;VENDEDOR", true, kCopia},
    {&TdmFaturamento::cdsCategoriaCliente, "FAT_CATEGORIA_CLIENTE", "CATEGORIA", true, kCopia},
    {&TdmFaturamento::cdsCodEnquadramentoIPI, "FAT_ENQUADRAMENTO_IPI", "EMPRESA;REVENDA;TIPO_TRANSACAO;CODIGO_TRIBUTACAO", true, kCopia},
    {&TdmFaturamento::cdsCodFiscalOperacao, "FAT_CODFISCAL_OPERACAO", "EMPRESA;REVENDA;CODFISCAL_OPERACAO", true, kCopia},
    {&TdmFaturamento::cdsCodigoContabil, "FAT_CODIGO_CONTABIL", "EMPRESA;REVENDA;CODIGO_CONTABIL", true, kCopia},
    {&TdmFaturamento::cdsCondicaoPagto, "FAT_CONDICAO_PAGAMENTO", "EMPRESA;CONDICAO", true, kCopia},
    {&TdmFaturamento::cdsRefCondicaoPagto, "FAT_CONDICAO_PAGAMENTO", "EMPRESA;CONDICAO", true, kCopia},
    {&TdmFaturamento::cdsContatosFC, "FAT_FRENTE_CAIXA", kRegistrosChaveFrenteCaixa, false, kSemLog},
    {&TdmFaturamento::cdsContatosFCX, "FAT_FRENTE_CAIXA", kRegistrosChaveFrenteCaixa, false, kSemLog},
    {&TdmFaturamento::cdsConveniados, "FAT_CONVENIO_CONVENIADOS", "EMPRESA;REVENDA;CONVENIO;CLIENTE", true, kCopia},
    {&TdmFaturamento::cdsConvenio, "FAT_CONVENIO", "EMPRESA;REVENDA;CONVENIO", true, kCopia},
    {&TdmFaturamento::cdsFonteFornecedora, "FAT_FONTE", "FONTE", true, kCopia},
    {&TdmFaturamento::cdsGrupoCliente, "FAT_GRUPO_CLIENTE", "GRUPO_CLIENTE", true, kCopia},
    {&TdmFaturamento::cdsItemEstoque, "PEC_ITEM_ESTOQUE", "EMPRESA;ITEM_ESTOQUE", false, kSemLog},
    {&TdmFaturamento::cdsMovtoCapa, "FAT_MOVIMENTO_CAPA", kRegistrosChaveNota, true, kSemLog},
    {&TdmFaturamento::cdsMovtoCapaaux, "FAT_MOVIMENTO_CAPA", kRegistrosChaveNota, true, kSemLog},
    {&TdmFaturamento::cdsMovtoNotaDLivre, "FAT_MOVIMENTO_DESC_LIVRE", kRegistrosChaveLinha, true, kSemLog},
    {&TdmFaturamento::cdsMovtoNotaItem, "FAT_MOVIMENTO_ITEM", kRegistrosChaveLinha, true, kSemLog},
    {&TdmFaturamento::cdsMovtoNotaServico, "FAT_MOVIMENTO_SERVICO", kRegistrosChaveLinha, true, kSemLog},
    {&TdmFaturamento::cdsMovtoNotaVeiculo, "FAT_MOVIMENTO_VEICULO", kRegistrosChaveLinha, true, kSemLog},
    {&TdmFaturamento::cdsObjetivoVendedor, "FAT_OBJETIVO_VENDEDOR", "EMPRESA;REVENDA;VENDEDOR;ANO_MES", true, kCopia},
    {&TdmFaturamento::cdsOperCondicoes, "FAT_OPERACAO_CONDICAO", "EMPRESA;REVENDA;OPERACAO;CONDICAO;CONTADOR", false, kSemLog},
    {&TdmFaturamento::cdsOrigemCadastro, "FAT_ORIGEM_CADASTRO", "ORIGEM_CADASTRO", true, kCopia},
    {&TdmFaturamento::cdsPAFECF, "GER_DADOS_PAF_ECF", "UF;LAUDO_MD5", false, kSemLog},
    {&TdmFaturamento::cdsProfissao, "FAT_PROFISSAO", "PROFISSAO", true, kImediata},
    {&TdmFaturamento::cdsRefCFPS, "FAT_REF_CFPS", "EMPRESA;REVENDA;TIPO_TRANSACAO;UF;DENTRO_FORA_MUNICIPIO;COM_SEM_SERVICOS;SERVICO", true, kCopia},
    {&TdmFaturamento::cdsRefCodigoFiscal, "FAT_REF_CODIGO_FISCAL", "EMPRESA;REVENDA;TIPO_TRANSACAO;UF;CATEGORIA;CODIGO_TRIBUTACAO_ORI", true, kCopia},
    {&TdmFaturamento::cdsRefCruzadaPagto, "FAT_REFCRUZADA_PAGTO", "EMPRESA;REVENDA;TIPO_TRANSACAO;CONDICAO", true, kImediata},
    {&TdmFaturamento::cdsRefTributacao, "FAT_REF_CODIGO_TRIBUTACAO", "EMPRESA;REVENDA;TIPO_TRANSACAO;CODIGO_TRIBUTACAO", true, kCopia},
    {&TdmFaturamento::cdsReferenciaCruzada, "FAT_REFERENCIA_CRUZADA", "REVENDA;EMPRESA;TIPO_TRANSACAO", true, kCopia},
    {&TdmFaturamento::cdsReferenciaInterna, "FAT_REFERENCIA_INTERNA", "EMPRESA;REVENDA;CATEGORIA_OS", true, kImediata},
    {&TdmFaturamento::cdsRegiao, "FAT_REGIAO", "REGIAO", true, kCopia},
    {&TdmFaturamento::cdsRegiaoVendedor, "FAT_REGIAO_VENDEDOR", "EMPRESA;REVENDA;VENDEDOR;REGIAO", true, kCopia},
    {&TdmFaturamento::cdsSituacao, "VEI_SITUACAO", "EMPRESA;SITUACAO", true, kCopia},
    {&TdmFaturamento::cdsTimeVenda, "FAT_TIME_VENDA", "EMPRESA;REVENDA;TIME_VENDA", true, kCopia},
    {&TdmFaturamento::cdsTipoConvenio, "FAT_TIPO_CONVENIO", "EMPRESA;REVENDA;TIPO_CONVENIO", true, kCopia},
    {&TdmFaturamento::cdsTipoSaida, "FAT_TIPO_SAIDA", "TIPO_SAIDA", true, kCopia},
    {&TdmFaturamento::cdsTipoTransacao, "FAT_TIPO_TRANSACAO", "TIPO_TRANSACAO", true, kImediata},
    {&TdmFaturamento::cdsTipoTransacaoA, "FAT_TIPO_TRANSACAO", "TIPO_TRANSACAO", true, kCopia},
    {&TdmFaturamento::cdsViaTransporte, "FAT_VIA_TRANSPORTE", "VIA_TRANSPORTE", true, kCopia},
    {&TdmFaturamento::cdscodMunic, "FAT_COD_MUNICIPIO", "COD_MUNICIPIO", true, kImediata},
};

// Datasets that bind no handler at all: read into memory, applied (if ever)
// by their callers. The four statement datasets are members of their own
// and bind nothing either.
const Membro kRegistrosSemHandler[] = {
    &TdmFaturamento::cdsDadosCliente, &TdmFaturamento::cdsSomaQtdeDias, &TdmFaturamento::cdsClienteSocio,
    &TdmFaturamento::cdsClienteReferencia, &TdmFaturamento::cdsClienteHistorico, &TdmFaturamento::cdsClienteBens,
    &TdmFaturamento::cdsClienteBanco, &TdmFaturamento::cdsMovFiscal, &TdmFaturamento::cdsItemNotaFiscal,
    &TdmFaturamento::cdsServicoNotaFiscal, &TdmFaturamento::cdsVeiculoNotaFiscal, &TdmFaturamento::cdsCaixa,
    &TdmFaturamento::cdsFrenteCaixa, &TdmFaturamento::cdsConPagFinanciamento, &TdmFaturamento::cdsDespesaRateioCalc,
    &TdmFaturamento::cdsConCondicaoPagto, &TdmFaturamento::cdsMovtoNotaGNRE,
};

// Datasets that are read, never written: the reconcile handler only.
// cdsAliqICMSEfetivo gets its own post and delete handlers with the fiscal
// references.
const Membro kRegistrosSoReconcilia[] = {
    &TdmFaturamento::cdsConCliente, &TdmFaturamento::cdsConCliente2, &TdmFaturamento::cdsConFornecedor,
    &TdmFaturamento::cdsConClienteAtendimento, &TdmFaturamento::cdsConClienteLivro, &TdmFaturamento::cdsConVeiculo,
    &TdmFaturamento::cdsConNroPagamentos, &TdmFaturamento::cdsConCEP, &TdmFaturamento::cdsCondicaoUmPagto,
    &TdmFaturamento::cdsAuxB, &TdmFaturamento::cdsAuxC, &TdmFaturamento::cdsCentralTelefonica,
    &TdmFaturamento::cdsConTimeVendas, &TdmFaturamento::cdsConSolicitacoes, &TdmFaturamento::cdsConPecaOS,
    &TdmFaturamento::cdsConServicoOS, &TdmFaturamento::cdsCon, &TdmFaturamento::cdsAliqICMSEfetivo,
};
// clang-format on

// A field's value in a new row.
struct RegistrosPadrao {
    const char* campo;
    // A QVariant, so that one list can mix text and numbers, such as "V" for FUNCAO and 0 for
    // TIPO_FONTE.
    QVariant valor;
};

// Meant for AfterInsert: the row is already in insert mode, so the values are set without an Edit
// or a Post and the user can still change them. Unlike registrosFormatos(), it uses FieldByName()
// and does not test the result, so a dataset may only be given defaults for fields it has.
void registrosPreenche(TClientDataSet& ds, std::initializer_list<RegistrosPadrao> padroes)
{
    for (const RegistrosPadrao& p : padroes)
        ds.FieldByName(QLatin1String(p.campo)).SetAsVariant(p.valor);
}

// Display formats (numeric fields) of a dataset that opened; a field the
// query did not bring is left out.
void registrosFormatos(TClientDataSet& ds, std::initializer_list<std::pair<const char*, const char*>> formatos)
{
    // The formats belong to field objects, which is why the callers run this from AfterOpen, when
    // the fields exist.
    for (const auto& [campo, formato] : formatos)
        if (TField* f = ds.FindField(QLatin1String(campo)))
            f->DisplayFormat = QLatin1String(formato);
}

// "0" marks a digit that is shown even when zero and "#" one that is dropped, so 0.5 appears as
// 0.50. The comma asks for thousands separators, which kRegistrosQuantidade leaves out.
const char* const kRegistrosMoeda = "###,###,##0.00";
const char* const kRegistrosQuantidade = "##0.00";
// The mask has three parts split by ";": the pattern, 0 for not storing the literal characters,
// and the blank shown while typing. Typing 12345-678 therefore leaves 12345678 in the field. The
// doubled backslash is C++ escaping; the mask itself holds one, which marks the hyphen as a
// literal.
const char* const kRegistrosMascaraCEP = "!00000\\-999;0;_";

}  // namespace

// Binds the events of the module's datasets in two passes. The first gives each dataset its shared
// handlers by the table it appears in, or the standard ones if it appears in none; the second
// assigns single events on top. An event holds one handler, so the second pass replaces what the
// first put there, and swapping the passes would lose the special rules.
void TdmFaturamento::ligaRegistros()
{
    billing::RegistroAlteracoes& r = Registro();
    // Holds the addresses of the datasets that a table has already dealt with, so that the macro
    // pass below leaves them alone.
    QSet<const TClientDataSet*> especiais;
    // Nothing is bound here; entering the set is what keeps these datasets without handlers.
    // Dropped from the table, one of them would receive the standard write-through binding if the
    // dataset list names it.
    for (Membro m : kRegistrosSemHandler)
        especiais.insert(&(this->*m));
    // These get the reconcile handler and are then barred from the standard binding, which would
    // otherwise add the write-through events.
    for (Membro m : kRegistrosSoReconcilia) {
        r.ligaReconcilia(this->*m);
        especiais.insert(&(this->*m));
    }
    // Rows with logaPost false and kSemLog pass through ligaLogada() too, so the registry learns
    // their table and key even though nothing is logged for them.
    for (const RegistrosTabela& t : kRegistrosLogados) {
        // "EMPRESA;CONDICAO" becomes the two names EMPRESA and CONDICAO; a key without a
        // separator, such as "CEP", becomes a list of one.
        QStringList chaves = QString::fromLatin1(t.chaves).split(QLatin1Char(';'));
        r.ligaLogada(this->*t.dataSet, {QLatin1String(t.tabela), chaves, t.logaPost, t.exclusao});
        especiais.insert(&(this->*t.dataSet));
    }
// Expanded once for each entry of the dataset list; only the name N is used, P and A are there to
// fit the list's shape. The body is a bare if without braces, so it suits this expansion and not
// use inside another if/else.
#define ZELT_FATURAMENTO_PADRAO(N, P, A) \
    if (!especiais.contains(&N))         \
        r.ligaPadrao(N);
    // A dataset added to the list and to none of the tables gets the standard handlers here
    // without further code.
    ZELT_FATURAMENTO_DATASETS(ZELT_FATURAMENTO_PADRAO)
#undef ZELT_FATURAMENTO_PADRAO

    // Stock items keep their posts pending for the caller; reference CST/IPI
    // rows keep their deletes pending.
    cdsItemEstoque.AfterPost = nullptr;
    // Has to stay below the binding passes, as does the line before it: an event cleared earlier
    // could be set again by them.
    cdsRefCSTIPI.AfterDelete = nullptr;

    // --- Defaults of a new row ---------------------------------------------------------
    for (TClientDataSet* ds : {&cdsVendedor, &cdsVendedorA})
        ds->AfterInsert = [](TClientDataSet& d) { registrosPreenche(d, {{"FUNCAO", QStringLiteral("V")}}); };
    // Adds two flags to the FUNCAO default of the other seller datasets. They are written as "N"
    // so that a new seller starts with both turned off instead of null.
    cdsCadVendedor.AfterInsert = [](TClientDataSet& d) {
        registrosPreenche(d, {{"FUNCAO", QStringLiteral("V")},
                              {"PARTICIPA_CHECKIN", QStringLiteral("N")},
                              {"VISIVEL_OPERACOES_SITE", QStringLiteral("N")}});
    };
    // The loop variable is only used to assign; the handler works on the dataset passed to it, so
    // one lambda serves the whole group.
    for (TClientDataSet* ds :
         {&cdsTipoTransacao, &cdsTipoTransacaoA, &cdsTipoTransacaoE, &cdsOperacao, &cdsOperacaoEV, &cdsOperacaoEVA})
        ds->AfterInsert = [](TClientDataSet& d) { registrosPreenche(d, {{"TIPO", QStringLiteral("E")}}); };
    for (TClientDataSet* ds : {&cdsTimeVenda, &cdsOrigemCadastro})
        ds->AfterInsert = [](TClientDataSet& d) { registrosPreenche(d, {{"ATIVO", QStringLiteral("S")}}); };
    // The 0 is stored as an integer variant, not as text.
    cdsFonteFornecedora.AfterInsert = [](TClientDataSet& d) { registrosPreenche(d, {{"TIPO_FONTE", 0}}); };
    // These handlers capture this because they call a member function. The datasets are members of
    // the same object, so the handlers do not outlive it.
    for (TClientDataSet* ds : {&cdsMapaTransferencia, &cdsRefTransacaoOrigem})
        ds->AfterInsert = [this](TClientDataSet& d) { cdsRefTransacaoOrigemAfterInsert(d); };
    cdsCadatroMaqCartaoPOS.AfterInsert = [this](TClientDataSet& d) { cdsCadatroMaqCartaoPOSAfterInsert(d); };

    // --- Rules before a post, then the change log ---------------------------------------
    cdsCadVendedor.BeforePost = [this](TClientDataSet& d) { cdsCadVendedorBeforePost(d); };
    // Replaces the AfterPost that ligaLogada() may have bound, so cdsCadVendedorAfterPost() has to
    // call padraoAfterPost() itself for the row to reach the server.
    cdsCadVendedor.AfterPost = [this](TClientDataSet& d) { cdsCadVendedorAfterPost(d); };
    // A custom BeforePost takes the place of the logging one. Each handler assigned in this block
    // therefore ends in Registro().logaPost(); a new one that leaves the call out would post
    // without a log entry.
    cdsTipoSaida.BeforePost = [this](TClientDataSet& d) { cdsTipoSaidaBeforePost(d); };
    cdsObjetivoVendedor.BeforePost = [this](TClientDataSet& d) { cdsObjetivoVendedorBeforePost(d); };
    // Both CEP datasets use one handler, which stamps and logs whichever dataset it receives.
    cdsCEP.BeforePost = [this](TClientDataSet& d) { cdsCEPBeforePost(d); };
    cdsCEPCad.BeforePost = [this](TClientDataSet& d) { cdsCEPBeforePost(d); };

    // --- Formats of an opened dataset ---------------------------------------------------
    cdsCadVendedor.AfterOpen = [](TClientDataSet& d) { registrosFormatos(d, {{"CPF", "00000000000"}}); };
    // ANO_MES is a number holding year and month together: 202403 is shown as 2024/03. The stored
    // value stays 202403.
    cdsObjetivoVendedor.AfterOpen = [](TClientDataSet& d) {
        registrosFormatos(d, {{"ANO_MES", "0000/00"},
                              {"VAL_OBJETIVO_MO", kRegistrosMoeda},
                              {"VAL_OBJETIVO", kRegistrosMoeda},
                              {"LUC_OBJETIVO_VALOR", kRegistrosMoeda},
                              {"QTD_OBJETIVO", kRegistrosQuantidade},
                              {"LUC_OBJETIVO", kRegistrosQuantidade},
                              {"NOTA_DESEMPENHO", kRegistrosQuantidade}});
    };
    // One handler for three datasets, so the field is looked up with FindField() and skipped where
    // the query does not return a CEP.
    for (TClientDataSet* ds : {&cdsCEP, &cdsConUmCEP, &cdscodMunic})
        ds->AfterOpen = [](TClientDataSet& d) {
            if (TField* f = d.FindField(QStringLiteral("CEP")))
                f->EditMask = QLatin1String(kRegistrosMascaraCEP);
        };
    // Here the CEP is shown through a number format, which brings back leading zeros: 1234567
    // appears as 01234567.
    cdsCEPCad.AfterOpen = [](TClientDataSet& d) { registrosFormatos(d, {{"CEP", "00000000"}}); };
    // CPF is handled as a number to be padded to eleven digits, so 1234567890 appears as 012 345
    // 678-90, while CGC gets an edit mask for its fourteen digits. The 0 after the first ";" keeps
    // the spaces, slash and hyphen out of the stored value.
    for (TClientDataSet* ds : {&cdsConCliente, &cdsConCliente2, &cdsConFornecedor, &cdsConClienteAtendimento, &cdsConClienteLivro})
        ds->AfterOpen = [](TClientDataSet& d) {
            registrosFormatos(d, {{"CPF", "000 000 000-00"}});
            if (TField* f = d.FindField(QStringLiteral("CGC")))
                f->EditMask = QStringLiteral("00 000 000/0000-00;0;_");
        };
    // Formatting does not make this a written dataset: it is still in kRegistrosSemHandler and has
    // no post, delete or reconcile handler from this method. The same goes for the three note line
    // datasets that follow.
    cdsMovFiscal.AfterOpen = [](TClientDataSet& d) {
        registrosFormatos(d, {{"TOT_NOTA_FISCAL", kRegistrosMoeda}, {"TOT_CUSTO_MEDIO", kRegistrosMoeda}, {"DIFERENCA", kRegistrosMoeda}});
    };
    cdsItemNotaFiscal.AfterOpen = [](TClientDataSet& d) {
        registrosFormatos(d, {{"VAL_DEVERIA", kRegistrosMoeda},
                              {"VAL_CUSTO_MEDIO", kRegistrosMoeda},
                              {"VAL_DESCONTO", kRegistrosMoeda},
                              {"VAL_TOTAL_NOTA_ITEM", kRegistrosMoeda},
                              {"QUANTIDADE", kRegistrosQuantidade}});
    };
    cdsServicoNotaFiscal.AfterOpen = [](TClientDataSet& d) {
        registrosFormatos(d, {{"VAL_DEVERIA", kRegistrosMoeda},
                              {"VAL_DESCONTO", kRegistrosMoeda},
                              {"VAL_NOTA_TOTAL", kRegistrosMoeda},
                              {"QUANTIDADE", kRegistrosQuantidade}});
    };
    cdsVeiculoNotaFiscal.AfterOpen = [](TClientDataSet& d) {
        registrosFormatos(d, {{"VAL_DEVERIA", kRegistrosMoeda},
                              {"VAL_CUSTO", kRegistrosMoeda},
                              {"VAL_DESCONTO", kRegistrosMoeda},
                              {"VAL_OPCIONAIS", kRegistrosMoeda},
                              {"VAL_TOTAL", kRegistrosMoeda}});
    };
    // Quantities of service orders use a format with thousands separators, unlike
    // kRegistrosQuantidade in the note lines above.
    cdsConPecaOS.AfterOpen = [](TClientDataSet& d) {
        registrosFormatos(d, {{"QUANTIDADE", "##,##0.00"},
                              {"PER_DESCONTO", kRegistrosQuantidade},
                              {"VAL_DESCONTO", kRegistrosMoeda},
                              {"VAL_UNITARIO", kRegistrosMoeda},
                              {"VAL_TOTAL", kRegistrosMoeda}});
    };
    cdsConServicoOS.AfterOpen = [](TClientDataSet& d) {
        registrosFormatos(d, {{"QUANTIDADE", "##,##0.00"},
                              {"PER_DESCONTO", kRegistrosQuantidade},
                              {"VAL_DESCONTO", kRegistrosMoeda},
                              {"VAL_SERVICO", kRegistrosMoeda},
                              {"VAL_TOTAL", kRegistrosMoeda}});
    };
}

// Puts a changed extension password into the row in encrypted form, then logs the post. The log
// call comes last so that it sees the row as it will be stored.
void TdmFaturamento::cdsCadVendedorBeforePost(TClientDataSet& DataSet)
{
    // Without the flag the field is left as it was read. Encrypting it on every post would encrypt
    // the stored text a second time.
    if (bPbSenhaAlterada) {
        if (TField* senha = DataSet.FindField(QStringLiteral("SENHA_RAMAL"))) {
            senha->SetAsString(Cript(sPbSenhaRamal));
            // The clear text is not kept once it is stored encrypted.
            sPbSenhaRamal.clear();
        }
    }
    Registro().logaPost(DataSet);
}

// Sends the posted row to the server and ends the password change, whether or not the server
// accepts it.
void TdmFaturamento::cdsCadVendedorAfterPost(TClientDataSet& DataSet)
{
    // The flag has to fall on both paths. Left on after a refused apply, it would make the next
    // post, perhaps of another seller, overwrite SENHA_RAMAL. The exception is passed on so that
    // the caller still learns of the failure.
    try {
        Registro().padraoAfterPost(DataSet);
    } catch (...) {
        bPbSenhaAlterada = false;
        throw;
    }
    bPbSenhaAlterada = false;
}

// Fills a null ATUALIZA_DEMANDA with "N" ahead of the log call, so the logged row and the stored
// row agree. A value already present is kept.
void TdmFaturamento::cdsTipoSaidaBeforePost(TClientDataSet& DataSet)
{
    TField& atualiza = DataSet.FieldByName(QStringLiteral("ATUALIZA_DEMANDA"));
    if (atualiza.IsNull())
        atualiza.SetAsString(QStringLiteral("N"));
    Registro().logaPost(DataSet);
}

// Defaults the target value to zero and refuses a row without ANO_MES, which is part of the
// table's log key.
void TdmFaturamento::cdsObjetivoVendedorBeforePost(TClientDataSet& DataSet)
{
    TField& valor = DataSet.FieldByName(QStringLiteral("VAL_OBJETIVO"));
    if (valor.IsNull())
        valor.SetAsFloat(0);
    // Abort() raises the silent exception, so the post stops without a message and the row stays
    // in edit. As logaPost() comes later, a refused row is not logged.
    if (DataSet.FieldByName(QStringLiteral("ANO_MES")).IsNull())
        Abort();
    Registro().logaPost(DataSet);
}

// Stamps the row with the session's processing date, not the machine's clock, and overwrites
// whatever the field held. The stamp precedes the log call so that it is part of the logged row.
void TdmFaturamento::cdsCEPBeforePost(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("DTA_ULT_ALTERACAO")).SetAsDateTime(Aplicacao->DataProcessamento());
    Registro().logaPost(DataSet);
}

// Reads company and branch at the moment of the insert, so a row added after the session changes
// branch gets the new one.
void TdmFaturamento::cdsRefTransacaoOrigemAfterInsert(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(Aplicacao->Empresa());
    DataSet.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(Aplicacao->Revenda());
}

// Takes the same company and branch defaults as the transaction references; a change to that
// handler also affects this dataset.
void TdmFaturamento::cdsCadatroMaqCartaoPOSAfterInsert(TClientDataSet& DataSet)
{
    cdsRefTransacaoOrigemAfterInsert(DataSet);
}
