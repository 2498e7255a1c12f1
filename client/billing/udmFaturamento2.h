#pragma once
// TdmFaturamento2: the client face of the application server's
// TdmFaturamento2Server module. Creating it binds its datasets to the server
// module's providers (DSProviderdmFaturamento2 of the connection module),
// creates its proxy and asks the server for its server-side module. Data
// sources are left alone; no dataset is opened.
//
// A failure while it is created is shown and the module stays created; later
// calls through it then refuse with a clear error (Servidor()).
//
// The datasets here are the ones the module's binding needs to show; the
// billing screens' issues add theirs to Componentes().
#include <QObject>
#include <memory>
#include <vector>

#include "client/billing/ModuloServidor.h"
#include "client/billing/RegistroAlteracoes.h"
#include "client/billing/udmFaturamento2DataSets.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DataLinks.h"

class TdmConexao;
class TdmFaturamento2ServerClient;
class TSQLConnection;

class TdmFaturamento2 : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null). Runs
    // DataModuleCreate.
    explicit TdmFaturamento2(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmFaturamento2() override;

    // --- Datasets (provider "dsp" + the name without "cds"; the three filled
    // locally have none) -------------------------------------------------------------
#define ZELT_FATURAMENTO2_DECL(N, P, A) TClientDataSet N{QStringLiteral(#N)};
    ZELT_FATURAMENTO2_DATASETS(ZELT_FATURAMENTO2_DECL)
#undef ZELT_FATURAMENTO2_DECL
    TDataSource dtsReducaoZ;
    TDataSource dtsCamposObr2;
    TDataSource dtsToboaoSerra;

    // The module's components in creation order.
    const std::vector<billing::Componente>& Componentes() const { return ligacao_.componentes(); }

    // The one proxy of the module, made when it connects.
    std::unique_ptr<TdmFaturamento2ServerClient> xPbFaturamento2SC;
    // Ceiling of the value that may be selected for an advance; 0 until a
    // caller sets it.
    double Vlr_Maximo_Adto = 0;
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
    TdmFaturamento2ServerClient& Servidor();

    // --- Server operations --------------------------------------------------------
    // Each runs the server operation of the same name through the proxy of the
    // global dmFaturamento2 and hands back its answer; server errors pass to
    // the caller. The ones marked "callback" give the server the client's
    // message callback, which it may use to show messages while it works.
    // pDanfe comes as Windows-1252 bytes and is sent as Unicode text.
    void AtualizaCFE(const QString& pNumeroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                     const QString& pContador, const QByteArray& pDanfe);
    void AtualizaNFE(const QString& pNumeroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                     const QString& pContador, const QString& pXMLNFE);
    // callback
    void AtualizaNFVelmarinTeleVendas(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, int pContador,
                                      const QString& pTipoTransacao, const QString& pTipo);
    // PConexao is never sent: the server receives null.
    void AtualizaNossoNumero(int pEmpresa, int pRevenda, int PTitulo, int PCliente, const QString& PDuplicata,
                             const QString& PNossoNumero, const QString& PDigNossoNumero, TSQLConnection* PConexao);
    // callback
    void GravaNFSugar(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                      int pContador);
    void GravaNFChrysler(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                         int pContador);
    void GravaNFFiat(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                     int pContador);
    void GravaNFYamaha(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                       int pContador);
    // callback; the server takes the counter before the series.
    void GeraDadosParaGestaoDeDescarte(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                       const QString& pTipoTransacao, int pContador);
    double CalculoDaComissao(int PFormula, double PComissao, int POperacao, int POrdem, const QString& PTipoItem,
                             int PEmpresa, int PRevenda);
    double CalculoDaComissaoMec(int PFormula, double PComissao, double PValServico, double PValDesconto,
                                double PHoraFaturada, double PHoraTrabalhada, double PValorFranquia,
                                const QString& PFormaComissao);
    double CalculoDaComissaoHonda(int PFormula, double PComissao, int PNroOS, int PEmpresa, int PRevenda);
    double CalculoDaComissaoBoqueta(int PFormula, double PComissao, int PNroOS, int PVendedor, int POrdem,
                                    int PNroSolicitacao, int PEmpresa, int PRevenda);
    bool VerificaTipoClienteObr(const QString& pTipoCliente);

    // Recreates cdsToboaoSerra empty in memory with the fields TRANSACAO
    // (text, 5) and COD_ATIVIDADE (text, 10) and no index; the caller fills it.
    void AbreCdsToboao();

    // --- Fiscal printer records ------------------------------------------------------
    // A new base or substitution row takes the current reduction's EMPRESA,
    // REVENDA, IMPRESSORA and DTA_REDUCAO.
    void cdsReducaoBaseNewRecord(TClientDataSet& DataSet);
    void cdsReducaoSTNewRecord(TClientDataSet& DataSet);
    void cdsReducaoSTAfterInsert(TClientDataSet& DataSet);
    // The key again, and the fiscal operation code of cdsCodFiscalOperacao2's
    // current row, whatever was typed; then the change log.
    void cdsReducaoSTBeforePost(TClientDataSet& DataSet);
    // Removes the reduction's substitution rows first: those of the
    // reduction's own company, dealership, printer and date, in the
    // transaction that the reduction's own apply then commits or rolls back.
    // When the server refuses the DELETE, its message is shown and the delete
    // stops (EAbort). Then the copy for the change log.
    void cdsReducaoZBeforeDelete(TClientDataSet& DataSet);

    // --- Shared handlers, formats, change log (udmFaturamento2Registros.cpp) ---
    // Money and count formats of the fields a dataset has once it is open; a
    // field the provider's query does not answer is left alone.
    void cdsNotaFiscalAfterOpen(TClientDataSet& DataSet);
    void cdsLancamentoContabilAfterOpen(TClientDataSet& DataSet);
    void cdsLctoContabilAfterOpen(TClientDataSet& DataSet);
    void cdsTituloAfterOpen(TClientDataSet& DataSet);
    void cdsTitulosAfterOpen(TClientDataSet& DataSet);
    void cdsTituloAuxAfterOpen(TClientDataSet& DataSet);
    void cdsNotasIntegradasAfterOpen(TClientDataSet& DataSet);
    void cdsReducaoBaseAfterOpen(TClientDataSet& DataSet);
    void cdsReducaoSTAfterOpen(TClientDataSet& DataSet);
    void cdsPagamentosTituloAfterOpen(TClientDataSet& DataSet);
    void cdsProcessoDespesaAfterOpen(TClientDataSet& DataSet);
    void cdsRefPoliticaCondAfterOpen(TClientDataSet& DataSet);
    void cdsImpressoraFiscalAfterOpen(TClientDataSet& DataSet);
    void cdsComissaoSequenciaAfterOpen(TClientDataSet& DataSet);
    // An expense process needs its origin when the dealership controls the
    // expense budget ("Falta informar o campo [Origem]."), and a description
    // and a value (refused without a message); a new one belongs to the
    // session's company, dealership and user, pending ("P") from the
    // processing date.
    void cdsProcessoDespesaBeforePost(TClientDataSet& DataSet);
    // A new row belongs to the session's company and dealership.
    void cdsInfRegCSTCTBAfterInsert(TClientDataSet& DataSet);

    // --- Legacy commission tables (udmFaturamento2Comissoes.cpp) ---
    // Defaults filled before the change-log key is read, then the log step.
    // Sales cross-references: SECAO and CATEGORIA_ITEM null -> 0, VEI_NOVO_USADO
    // empty -> "T", PADRAO null -> "N", GRUPO_DESCONTO empty -> "**".
    void cdsRefCruzVendasBeforePost(TClientDataSet& DataSet);
    // Supervisor cross-references: SECAO and CATEGORIA_ITEM null -> 0,
    // VEI_NOVO_USADO empty -> "T".
    void cdsRefCruzChefiaBeforePost(TClientDataSet& DataSet);
    // Mechanic cross-references: PADRAO null -> "N".
    void cdsMntRefCruzMecanicoBeforePost(TClientDataSet& DataSet);
    // Masters reopen their detail on every scroll, for the current row's key.
    void cdsFormulaComissaoAfterScroll(TClientDataSet& DataSet);
    void cdsComissaoVariavelAfterScroll(TClientDataSet& DataSet);
    // A new detail row takes its whole key from its master's current row: a
    // formula line belongs to the formula's company and dealership, which need
    // not be the session's.
    void cdsLinhaFormulaAfterInsert(TClientDataSet& DataSet);
    void cdsComissaoSequenciaAfterInsert(TClientDataSet& DataSet);

    // --- Billing parameters and mandatory client fields (udmFaturamento2Parametros.cpp) ---
    // Rebuilds cdsCamposObr2 (NOME_CAMPO, DESCRICAO_CAMPO) with the mandatory
    // fields of the client table `PTabela`, in the order the server returns.
    void VerificaCamposObr(const QString& PTabela);
    // The descriptions of the mandatory fields client `pCliente` lacks, joined
    // by ", " and a line break; empty when nothing lacks or there is no such
    // client. A listed field that is not a column of the client's table raises.
    QString CamposObrNaoPreenchidosCli(int pCliente);
    // The row belongs to the session's company and dealership.
    void cdsParametroBeforePost(TClientDataSet& DataSet);
    // Writes the seven client-class settings to the session dealership's
    // parameter row and applies the row, both in one transaction: a refused
    // row leaves the settings as they were. A failed update is rolled back and
    // reported through the error report; the row is applied all the same.
    void cdsParametroAfterPost(TClientDataSet& DataSet);

    // --- Consortium advances and title selection (udmFaturamento2Adiantamentos.cpp) ---
    // True when the dealership's COT_PARAMETRO says USA_ADIANTAMENTO "S" (no
    // row or a null value: false).
    bool UsaAdiantamentoConsorcio(int iPfEmpresa, int iPfRevenda);
    // True when the sector of the department (of the contact's department when
    // iPfDepartamento is not above 0) is the consortium sector "C".
    bool SetorDoTituloHeConsorcio(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfDepartamento);
    // A condition to append to a query on titles aliased `sPfAliasTitulo`:
    // true selects the titles with consortium quota rows or of the consortium
    // sector, false those with neither.
    QString ComplementoSQLCotasDeConsorcio(const QString& sPfAliasTitulo, bool bPfSetorDoTituloHeConsorcio);
    // True when the title exists and is of the kind asked for (consortium or
    // not, as ComplementoSQLCotasDeConsorcio selects).
    bool TituloValidoParaAdiantamentoConsorcio(int iPfEmpresa, int iPfRevenda, int iPfTitulo, const QString& sPfDuplicata,
                                               int iPfCliente, const QString& sPfTipo, bool bPfSetorDoTituloHeConsorcio);
    // The selected value is cut to the title's open value, then to Vlr_Maximo_Adto.
    void cdsTituloAuxBeforePost(TClientDataSet& DataSet);

private:
    void ligaRegistros();  // binds the handlers of udmFaturamento2Registros.cpp
    void ligaComissoes();  // binds the handlers of udmFaturamento2Comissoes.cpp
    void ligaParametros();  // binds the handlers of udmFaturamento2Parametros.cpp
    void ligaAdiantamentos();  // binds the handlers of udmFaturamento2Adiantamentos.cpp
    void CriaProxy();
    void copiaChaveReducao(TClientDataSet& DataSet);

    billing::LigacaoServidor ligacao_;
    billing::RegistroAlteracoes registro_{ligacao_, QStringLiteral("Erro na Alteração"), QStringLiteral(" Ação de Ajuste ")};
};

extern TdmFaturamento2* dmFaturamento2;
