#pragma once
// TdmFaturamento: the client face of the application server's
// TdmFaturamentoServer module. Creating it binds its datasets to the server
// module's providers (DSProviderdmFaturamento of the connection module), its
// statement datasets to the shared connection through the server, creates its
// proxy and asks the server for its server-side module. No dataset is opened.
//
// A failure while it is created (no connection, the server refusing its
// module) is shown and the module stays created; later calls through it then
// refuse with a clear error (Servidor()).
//
// The datasets here are the ones the module's binding needs to show; the
// billing screens' issues add theirs to Componentes().
#include <QObject>
#include <memory>
#include <vector>

#include "client/billing/ModuloServidor.h"
#include "client/billing/RegistroAlteracoes.h"
#include "client/billing/udmFaturamentoDataSets.h"
#include "client/session/SQLDataSetZelt.h"
#include "platform/data/ClientDataSet.h"

class TdmConexao;
class TdmFaturamentoServerClient;

class TdmFaturamento : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null). Runs
    // DataModuleCreate.
    explicit TdmFaturamento(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmFaturamento() override;

    // --- Datasets (provider "dsp" + the name without its prefix, but for
    // four the server names otherwise) ----------------------------------------------
#define ZELT_FATURAMENTO_DECL(N, P, A) TClientDataSet N{QStringLiteral(#N)};
    ZELT_FATURAMENTO_DATASETS(ZELT_FATURAMENTO_DECL)
#undef ZELT_FATURAMENTO_DECL
    // Statement datasets, run through the server on the shared connection.
    TSQLDataSetZelt sdsAux{QStringLiteral("sdsAux")};
    TSQLDataSetZelt sdsBux{QStringLiteral("sdsBux")};
    TSQLDataSetZelt sdsAuxB{QStringLiteral("sdsAuxB")};
    TSQLDataSetZelt sdsCon{QStringLiteral("sdsCon")};

    // The module's components in creation order.
    const std::vector<billing::Componente>& Componentes() const { return ligacao_.componentes(); }

    // --- State ---------------------------------------------------------------------
    // The one proxy of the module, made when it connects.
    std::unique_ptr<TdmFaturamentoServerClient> xPbFaturamentoSC;
    // A salesperson's extension password changed and must be encrypted before
    // the salesperson row is posted; cleared when the module connects.
    bool bPbSenhaAlterada = false;
    // The copy of the dataset taken before its last logged delete; null
    // before the first.
    TClientDataSet* cdsLcDelete() const { return registro_.cdsLcDelete(); }
    // The write-through and change log of the module's datasets.
    billing::RegistroAlteracoes& Registro() { return registro_; }

    // The creation handler: SetaConexao with the session object.
    void DataModuleCreate();
    // Binds the datasets, creates the proxy and the server-side module. `apl`
    // is not used.
    void SetaConexao(QObject* apl);

    // The proxy for the module's calls; raises when the module has no proxy
    // or the server did not create its module.
    TdmFaturamentoServerClient& Servidor();

    // --- Shared handlers, logged records, small rules (udmFaturamentoRegistros.cpp) ---
    // Invoice value the expense-apportionment rules compare with; set by the caller.
    double ValorNota = 0;
    // Amount and percentage the management apportionment writes into each posted row.
    double dPbValLancamento = 0;
    double dPbPerLancamento = 0;
    // A salesperson's new phone-extension password, in clear, set by the
    // caller; emptied once it went encrypted into SENHA_RAMAL.
    QString sPbSenhaRamal;

    // Salesperson register: the extension password goes encrypted into the
    // row before it is logged; after the apply the flag is down again.
    void cdsCadVendedorBeforePost(TClientDataSet& DataSet);
    void cdsCadVendedorAfterPost(TClientDataSet& DataSet);
    // A null ATUALIZA_DEMANDA is stored as "N".
    void cdsTipoSaidaBeforePost(TClientDataSet& DataSet);
    // A target without ANO_MES stays in edit silently; a null value is 0.
    void cdsObjetivoVendedorBeforePost(TClientDataSet& DataSet);
    // DTA_ULT_ALTERACAO is the session's processing date (cdsCEP and cdsCEPCad).
    void cdsCEPBeforePost(TClientDataSet& DataSet);
    // A new row takes the session's company and dealership.
    void cdsRefTransacaoOrigemAfterInsert(TClientDataSet& DataSet);
    void cdsCadatroMaqCartaoPOSAfterInsert(TClientDataSet& DataSet);

    // --- Invoice movement records (udmFaturamentoMovimento.cpp) ---
    // Header of an invoice (cdsMovtoCapa and cdsMovtoCapaaux): the entry/exit
    // date as it was when the row went into edit, and the date rules of a post.
    void cdsMovtoCapaAfterEdit(TClientDataSet& DataSet);
    void cdsMovtoCapaBeforePost(TClientDataSet& DataSet);
    // A contact's front-desk status goes back to pending only while no invoice
    // exists and the front desk does not hold the row.
    void cdsContatosFCXBeforePost(TClientDataSet& DataSet);
    // False, with the reason in pErro, when the client asks for a service
    // request and the contact has none.
    bool ValidaSolicitacaoServico(int pEmpresa, int pRevenda, int pContato, int pCliente, QString& pErro);
    // Stamps the workflow document number on the receivables the invoice made.
    // An incomplete invoice key does nothing; a number with decimals is refused.
    void AtualizaTitulosDocumentoZeev(int iPfEmpresa, int iPfRevenda, double fPfNumeroNotaFiscal,
                                      const QString& sPfSerieNotaFiscal, const QString& sPfTipoTransacao,
                                      int iPfContador, const QString& sPfDocumentoZeev);
    // The server's answer whether the invoice may still be changed; the
    // connection is never sent.
    int ValidarAlteracaoNotaFiscal(int pEmpresa, int pRevenda, int pNumeroNotaFiscal, int pContador,
                                   const QString& pSerie, const QString& pTipoTransacao, TSQLConnection* Conexao,
                                   QVariant& pMensagem);

private:
    // DTA_ENTRADA_SAIDA of the header when it went into edit mode.
    TDateTime DataEntradaSaida = 0;

public:

    // --- Payment conditions (udmFaturamentoCondicoes.cpp) ---
    void cdsCondicaoPagtoAfterInsert(TClientDataSet& DataSet);
    // Origin pair, day and card-instalment ranges ([Erro 2324]), then the log.
    void cdsCondicaoPagtoBeforePost(TClientDataSet& DataSet);
    // Bound to cdsCondicaoPagto and cdsBuscaCondicao: deletes the day rows of
    // the condition being deleted inside the transaction that then takes the
    // condition too. A day row the server refuses rolls back and stops the
    // delete; a refused condition rolls back and gets its day rows back.
    void cdsCondicaoPagtoBeforeDelete(TClientDataSet& DataSet);
    void cdsCondicaoPagtoAfterDelete(TClientDataSet& DataSet);
    void cdsCondicaoPagtoAfterScroll(TClientDataSet& DataSet);
    void cdsCondicaoDiasBeforeOpen(TClientDataSet& DataSet);
    void cdsCondicaoDiasAfterInsert(TClientDataSet& DataSet);
    void cdsRefCondicaoPagtoAfterInsert(TClientDataSet& DataSet);
    void cdsRefCondicaoPagtoBeforePost(TClientDataSet& DataSet);
    void cdsRefCondicaoPagtoBeforeDelete(TClientDataSet& DataSet);
    void cdsRefCondicaoPagtoAfterDelete(TClientDataSet& DataSet);
    void cdsRefCruzadaPagtoBeforePost(TClientDataSet& DataSet);
    void cdsRefCruzadaPagtoBeforeDelete(TClientDataSet& DataSet);
    void cdsRefCruzadaPagtoAfterDelete(TClientDataSet& DataSet);
    void cdsOperCondicoesAfterOpen(TClientDataSet& DataSet);
    // Not bound: the change log of FAT_OPERACAO_CONDICAO, kept for callers.
    void cdsOperCondicoesBeforePost(TClientDataSet& DataSet);
    void cdsOperCondicoesBeforeDelete(TClientDataSet& DataSet);
    void cdsOperCondicoesAfterDelete(TClientDataSet& DataSet);

    // --- Expense apportionment, process payments and approval (udmFaturamentoRateio.cpp) ---
    void cdsRateioDespesaAfterOpen(TClientDataSet& DataSet);
    void cdsRateioDespesaAfterInsert(TClientDataSet& DataSet);
    void cdsRateioDespesaBeforePost(TClientDataSet& DataSet);
    void cdsRateioDespesaCOMPRAAfterOpen(TClientDataSet& DataSet);
    void cdsRateioDespesaCOMPRAAfterInsert(TClientDataSet& DataSet);
    void cdsRateioDespesaCOMPRABeforePost(TClientDataSet& DataSet);
    void cdsRateioDespesaGerencialAfterOpen(TClientDataSet& DataSet);
    void cdsRateioDespesaGerencialAfterInsert(TClientDataSet& DataSet);
    void cdsRateioDespesaGerencialBeforePost(TClientDataSet& DataSet);
    void cdsDespesaRateioAfterOpen(TClientDataSet& DataSet);
    void cdsDespesaRateioBeforePost(TClientDataSet& DataSet);
    void cdsDespesaRateioAfterPost(TClientDataSet& DataSet);
    void cdsDespesaRateioAfterDelete(TClientDataSet& DataSet);
    void cdsProcessoDespesaPagtoAfterOpen(TClientDataSet& DataSet);
    // Required fields, the payment cross-reference and the advance title: all
    // checked before the line is posted.
    void cdsProcessoDespesaPagtoBeforePost(TClientDataSet& DataSet);
    void cdsProcessoDespesaPagtoAfterPost(TClientDataSet& DataSet);

    // Forwarders to the server module (errors of the server pass unchanged).
    void RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto, int pProcesso,
                           double& pValLanc, double& pValOrc, double& pValSaldo);
    QString VerificaPercentual(int pEmpresa, int pRevenda, int pOrigem, int pNroProcesso, double pValor, double pValOrc);
    double AcumularDeducoesRateioDespesa(int PEmpresa, int PRevenda, int Pcontato, bool PAcumulaValoresImpostos,
                                         bool pTemRetencaoTributos, bool PContabilizaPeloConciliador, bool PCalculaLiquido,
                                         bool PAbateISS, bool PAbatePCC, double PValorIR, double PValorINSSRet,
                                         double PValorISSRet, double PValorISSQN, double PValorPISST, double PValorCOFINSST,
                                         double PValorCSLL, double PValorDesconto);
    void VerificaSeContabilizaPeloConciliador(int PEmpresa, int PRevenda, int PContato, bool& pTemRetencaoTributos,
                                              bool& pContabilizaPeloConciliador);
    // The server receives the dataset's whole data packet.
    QString EnviaMensagemPoliticaAlcada(int pEmpresa, int pRevenda, TClientDataSet& pDataset, int pDepartamento,
                                        int pNroProcesso, int pOrigem, double pValorOc, bool pUsaAprovacaoCompleta);
    void GravaAprovadores(int PEmpresa, int PRevenda, int PNroProcesso, int PCentroCusto, int PSequencia, int PUsuarioAprov,
                          int PRevendaCC, const QString& PSituacao);
    bool TodosUsuariosAprovaram(int PEmpresa, int PRevendaCC, int PCentroCusto, int PNroProcesso, double PValLancamento);
    QString BuscaUsuarioPorAlcada(int PEmpresa, int pRevenda, int pCentro_Custo, double pValor, bool pValidaUsuario);

    // --- Client registration and CPF/CNPJ duplicates (udmFaturamentoClientes.cpp) ---
    // EMPRESA_ORIGEM and REVENDA_ORIGEM of a new client: the session's.
    void cdsIncluiClienteAfterInsert(TClientDataSet& DataSet);
    // ORIGEM defaults to "A"; then the client's own change log (type "I",
    // every filled field) inside the transaction its apply commits.
    void cdsIncluiClienteBeforePost(TClientDataSet& DataSet);
    // True (after a warning) when the CPF ("F") or CNPJ is registered for a
    // client other than `iPfCliente`. A CPF must be digits only.
    bool ExisteCPFCNPJ(const QString& sPfCodigo, const QString& sPfTipoPessoa, int iPfCliente);
    // As above; a user with permission 1018 registering a client or supplier
    // (`bPEhDPA`) may have the CPF once of each kind.
    bool ExisteCPFCNPJ(const QString& sPfCodigo, const QString& sPfTipoPessoa, const QString& sPfCliFor, bool bPEhDPA,
                       int iPfCliente);
    // The session's user holds function 1018 (a CPF as client and supplier).
    bool GetPermiteDuplicidadeCadastroCpf();
    // `ACliFor` begins with "C" or "F" (either case).
    bool GetClienteFornecedor(const QString& ACliFor);
    // Opens cdsDadosCliente on the client; true when it exists.
    bool BuscaCliente(int PCliente);
    QString BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo);

    // --- Electronic fiscal document checks (udmFaturamentoDocumentos.cpp) ---
    // The received NF-e or CT-e stored under the key concerns the dealership:
    // its CNPJ is the recipient's (NF-e) or the taker's (CT-e). A key stored
    // with an empty XML counts as valid; a key not stored does not.
    bool CNPJ_DFeCTeValido(const QString& sPfChaveNFe);
    bool ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente, const QString& pAnoMes, const QString& pModeloNFe,
                         const QString& pSerieNota, const QString& pNumeroNota, int pCliente, QString& pMensagem);
    bool BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem, QString& pDepto);
    // The fields of cdsAutorizaDownloadNfe: the columns of GER_NFE_AUTXML and
    // the calculated NOME (40 characters).
    void PreparaCampos();
    void cdsAutorizaDownloadNfeAfterInsert(TClientDataSet& DataSet);
    void cdsAutorizaDownloadNfeBeforePost(TClientDataSet& DataSet);
    void cdsAutorizaDownloadNfeBeforeDelete(TClientDataSet& DataSet);
    void cdsAutorizaDownloadNfeAfterDelete(TClientDataSet& DataSet);
    // NOME: the authorised party's name (one query per record).
    void cdsAutorizaDownloadNfeCalcFields(TClientDataSet& DataSet);

    // --- Fiscal references and accounting codes (udmFaturamentoReferencias.cpp) ---
    // The CFPS of the session's dealership for a client's delivery place and
    // a transaction; empty when none is referenced.
    QString BuscaCFPS(int PCliente, double PTotalServicos, double PTotalMercadorias, const QString& PTipoTransacao);
    // The text of the transaction list's query; `sLcCondicao` (further
    // conditions beginning with "and") is appended as it stands.
    QString GetSelectTransacao(int iLcEmpresa, int iLcRevenda, const QString& sLcCondicao);
    void cdsRefCodigoFiscalAfterInsert(TClientDataSet& DataSet);
    void cdsRefCodigoFiscalBeforePost(TClientDataSet& DataSet);
    void cdsRefCFPSAfterInsert(TClientDataSet& DataSet);
    void cdsRefCFPSBeforePost(TClientDataSet& DataSet);
    void cdsCodFiscalOperacaoAfterInsert(TClientDataSet& DataSet);
    void cdsCFOPorUFBeforeOpen(TClientDataSet& DataSet);
    void cdsCFOPorUFAfterInsert(TClientDataSet& DataSet);
    void cdsRefTributacaoBeforePost(TClientDataSet& DataSet);
    void cdsCodEnquadramentoIPIAfterInsert(TClientDataSet& DataSet);
    void cdsAliqICMSEfetivoBeforePost(TClientDataSet& DataSet);
    void cdsAliqICMSEfetivoAfterPost(TClientDataSet& DataSet);
    void cdsAliqICMSEfetivoAfterDelete(TClientDataSet& DataSet);
    void cdsAliqICMSEfetivoPostError(TClientDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    void cdsCodigoContabilBeforePost(TClientDataSet& DataSet);

private:
    void ligaRegistros();  // binds the handlers of udmFaturamentoRegistros.cpp
    void ligaMovimento();  // binds the handlers of udmFaturamentoMovimento.cpp
    void ligaCondicoes();  // binds the handlers of udmFaturamentoCondicoes.cpp
    void ligaRateio();  // binds the handlers of udmFaturamentoRateio.cpp
    void ligaClientes();  // binds the handlers of udmFaturamentoClientes.cpp
    void ligaDocumentos();  // binds the handlers of udmFaturamentoDocumentos.cpp
    void ligaReferencias();  // binds the handlers of udmFaturamentoReferencias.cpp
    // --- Payment conditions ---
    void recarregaCondicaoDias();
    // A refused day row rolls back the delete of its condition before the dialog.
    void cdsCondicaoDiasReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                       TReconcileAction& Action);
    TClientDataSet* cdsPvCondicaoExcluida = nullptr;  // the dataset whose condition is being deleted
    bool bPvExclusaoRecusada = false;                 // the server refused a day row of that delete
    int iPvRegistrosCondicao = 0;                     // rows of that dataset before the delete
    // --- Expense apportionment ---
    void MontaDespesaRateioCalc(TClientDataSet& DataSet);
    void CriaProxy();
    // Value of a tag in an XML text ("<TAG>" or "<TAG " up to "</TAG>");
    // empty when either end is missing.
    static QString ValorTag(const QString& xml, const QString& tag);
    static QString ValorTagAninhada(const QString& xml, const QString& externa, const QString& interna);

    billing::LigacaoServidor ligacao_;
    billing::RegistroAlteracoes registro_{ligacao_, QStringLiteral("Erro na Alteração"), QStringLiteral(" Ação de Ajuste ")};
};

extern TdmFaturamento* dmFaturamento;
