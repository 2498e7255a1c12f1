#pragma once
// The general data module: the client datasets of the dealership system's
// general registers (companies, dealerships, users, menus, printers,
// numerators, tax codes...), read and written through the general server
// module's providers, the shared handlers that apply every post and delete at
// once and write the field-level change log of the logged tables, the function
// and menu permission caches, the connection check of the start-up road and
// the proxy of the server's general module (counters and pass-throughs). One
// instance, the global `dmGeral`, created after the session and the connection
// module; it never talks to the database itself.
//
// Main thread only.
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "client/general/uGerLogLgpdClasses.h"
#include "client/session/SQLDataSetZelt.h"
#include "client/utils/uMensagem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/Skins.h"

class QIODevice;
class QTableView;
class TDatePicker;
class TDBGridVKR;
class TAplicacao;
class TdmConexao;
class TdmGeralServerClient;
class TDataSource;
class TDlgFrontend;
class TSQLConnection;

class TdmGeral : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` and `apl` (the global connection module and session
    // when null). Runs DataModuleCreate.
    explicit TdmGeral(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr, QObject* parent = nullptr);
    ~TdmGeral() override;

    // --- Datasets of the start-up road, login and screen defaults (provider) ----
    TClientDataSet cdsDBVersao{QStringLiteral("cdsDBVersao")};                    // dspDBVersao
    TClientDataSet cdsAux{QStringLiteral("cdsAux")};                              // dspAux: the caller's text
    TClientDataSet cdsUsuario{QStringLiteral("cdsUsuario")};                      // dspUsuario, Login
    TClientDataSet cdsUsuarioCon{QStringLiteral("cdsUsuarioCon")};                // dspUsuarioCon
    TClientDataSet cdsUsuarioConAlt{QStringLiteral("cdsUsuarioConAlt")};          // dspUsuarioConAlt
    TClientDataSet cdsUsuarioConUsuLog{QStringLiteral("cdsUsuarioConUsuLog")};    // dspUsuarioConUsuLog
    TClientDataSet cdsUsuarioRevendaCon{QStringLiteral("cdsUsuarioRevendaCon")};  // dspUsuarioRevendaCon, Usuario
    TClientDataSet cdsEmpresa{QStringLiteral("cdsEmpresa")};                      // dspEmpresa
    TClientDataSet cdsRevenda{QStringLiteral("cdsRevenda")};                      // dspRevenda, EMPRESA
    TClientDataSet cdsRevendaAtual{QStringLiteral("cdsRevendaAtual")};            // dspRevendaAtual
    TClientDataSet cdsGrupoCon{QStringLiteral("cdsGrupoCon")};                    // dspGrupoCon
    TClientDataSet cdsRevendaCon{QStringLiteral("cdsRevendaCon")};                // dspRevendaCon
    TClientDataSet cdsConsulta{QStringLiteral("cdsConsulta")};                    // dspConsulta: the caller's text
    // Saved screen defaults: Empresa, Revenda, Formulario, Usuario, Contador, Contador1.
    TClientDataSet cdsDefault{QStringLiteral("cdsDefault")};                      // dspDefault
    // Permission caches, filled from the server's data packets.
    TClientDataSet cdsPermissaoFuncao{QStringLiteral("cdsPermissaoFuncao")};
    TClientDataSet cdsPermissaoMenuA{QStringLiteral("cdsPermissaoMenuA")};
    TClientDataSet cdsPermissaoMenuB{QStringLiteral("cdsPermissaoMenuB")};
    // Statements of the main window and the module's own probes (tDataSnap).
    TSQLDataSetZelt sdsAAux{QStringLiteral("sdsAAux")};                   // dspAAux
    TSQLDataSetZelt sdsMensagemRec{QStringLiteral("sdsMensagemRec")};     // dspMensagemRec
    TSQLDataSetZelt sdsVerAprovacoes{QStringLiteral("sdsVerAprovacoes")}; // dspVerAprovacoes
    TSQLDataSetZelt sdsAux{QStringLiteral("sdsAux")};                     // dspAux

    // --- Change-logged registers (provider dsp + the name without "cds") --------
    TClientDataSet cdsDepartamento{QStringLiteral("cdsDepartamento")};
    TClientDataSet cdsMarca{QStringLiteral("cdsMarca")};
    TClientDataSet cdsMarcaCumpas{QStringLiteral("cdsMarcaCumpas")};
    TClientDataSet cdsEstado{QStringLiteral("cdsEstado")};
    TClientDataSet cdsTipoVia{QStringLiteral("cdsTipoVia")};
    TClientDataSet cdsCodigoTributacao{QStringLiteral("cdsCodigoTributacao")};
    TClientDataSet cdsCodigoTributacaoSai{QStringLiteral("cdsCodigoTributacaoSai")};
    TClientDataSet cdsCodigoTributacaoBonif{QStringLiteral("cdsCodigoTributacaoBonif")};
    TClientDataSet cdsCSTCBSIBS{QStringLiteral("cdsCSTCBSIBS")};
    TClientDataSet cdsCSTIS{QStringLiteral("cdsCSTIS")};
    TClientDataSet cdsObservacaoPadrao{QStringLiteral("cdsObservacaoPadrao")};
    TClientDataSet cdsImpressora{QStringLiteral("cdsImpressora")};
    TClientDataSet cdsMenu{QStringLiteral("cdsMenu")};  // index IDX_MENU on MENU (primary, unique)
    TClientDataSet cdsMntNumerador{QStringLiteral("cdsMntNumerador")};
    TClientDataSet cdsICMSSimplesNac{QStringLiteral("cdsICMSSimplesNac")};
    TClientDataSet cdsDocumento{QStringLiteral("cdsDocumento")};

    // --- Registers applied at once without a log --------------------------------
    TClientDataSet cdsGrupo{QStringLiteral("cdsGrupo")};
    TClientDataSet cdsGrupoMenu{QStringLiteral("cdsGrupoMenu")};  // no provider of its own: the opener gives one
    TClientDataSet cdsFuncao{QStringLiteral("cdsFuncao")};
    TClientDataSet cdsMotivo{QStringLiteral("cdsMotivo")};
    TClientDataSet cdsMotivo1{QStringLiteral("cdsMotivo1")};
    TClientDataSet cdsRomaneioUsuario{QStringLiteral("cdsRomaneioUsuario")};  // Empresa, Revenda, Usuario
    TClientDataSet cdsAprovacao{QStringLiteral("cdsAprovacao")};              // Empresa, Revenda, Aprovacao
    TClientDataSet cdsAprovacoes{QStringLiteral("cdsAprovacoes")};
    TClientDataSet cdsConAprovacao{QStringLiteral("cdsConAprovacao")};
    TClientDataSet cdsMntAprovacao{QStringLiteral("cdsMntAprovacao")};  // Empresa, Revenda, Aprovacao
    TClientDataSet cdsFuncaoUsuario{QStringLiteral("cdsFuncaoUsuario")};
    TClientDataSet cdsConsUsuario{QStringLiteral("cdsConsUsuario")};
    TClientDataSet cdsItemEstoque{QStringLiteral("cdsItemEstoque")};
    TClientDataSet cdsCFOP{QStringLiteral("cdsCFOP")};
    TClientDataSet cdsItemRevenda{QStringLiteral("cdsItemRevenda")};
    TClientDataSet cdsPecasPedido{QStringLiteral("cdsPecasPedido")};
    TClientDataSet cdsContatosPen{QStringLiteral("cdsContatosPen")};
    TClientDataSet cdsMensagem{QStringLiteral("cdsMensagem")};
    TClientDataSet cdsLogErro{QStringLiteral("cdsLogErro")};
    TClientDataSet cdsLogCadastro{QStringLiteral("cdsLogCadastro")};
    TClientDataSet cdsLogItem{QStringLiteral("cdsLogItem")};
    TClientDataSet cdsConPortaria{QStringLiteral("cdsConPortaria")};
    TClientDataSet cdsCadDepartamento{QStringLiteral("cdsCadDepartamento")};
    TClientDataSet cdsConDepartamento{QStringLiteral("cdsConDepartamento")};
    TClientDataSet cdsAgenda{QStringLiteral("cdsAgenda")};
    TClientDataSet cdsRevendaEIS{QStringLiteral("cdsRevendaEIS")};
    TClientDataSet cdsServidorNFe{QStringLiteral("cdsServidorNFe")};
    TClientDataSet cdsDigitroAux{QStringLiteral("cdsDigitroAux")};
    TClientDataSet cdsAcessoRapido{QStringLiteral("cdsAcessoRapido")};
    TClientDataSet cdsConPortariaVD{QStringLiteral("cdsConPortariaVD")};
    TClientDataSet cdsConsFornecedor{QStringLiteral("cdsConsFornecedor")};
    TClientDataSet cdsConCampanha{QStringLiteral("cdsConCampanha")};  // after post and cancel only
    TClientDataSet cdslocacoes{QStringLiteral("cdslocacoes")};        // after post and cancel only
    TClientDataSet cdsLogReserva{QStringLiteral("cdsLogReserva")};    // after post and delete only
    TClientDataSet cdsAprovAuto{QStringLiteral("cdsAprovAuto")};      // after post only
    TClientDataSet cdsRealizaChamada{QStringLiteral("cdsRealizaChamada")};

    // --- Read-only look-ups and in-memory datasets --------------------------------
    TClientDataSet cdsUsuarioConFunc{QStringLiteral("cdsUsuarioConFunc")};
    TClientDataSet cdsMntMenu{QStringLiteral("cdsMntMenu")};
    TClientDataSet cdsUsuarioV{QStringLiteral("cdsUsuarioV")};
    TClientDataSet cdsUsuarioCon1{QStringLiteral("cdsUsuarioCon1")};
    TClientDataSet cdsUsuarioConfirmacaoEntrega{QStringLiteral("cdsUsuarioConfirmacaoEntrega")};
    TClientDataSet cdsGerente{QStringLiteral("cdsGerente")};
    TClientDataSet cdsCategoriaCli{QStringLiteral("cdsCategoriaCli")};
    TClientDataSet cdsBuscaCliente{QStringLiteral("cdsBuscaCliente")};
    TClientDataSet cdsDigitroStatus{QStringLiteral("cdsDigitroStatus")};
    TClientDataSet cdsContatosAbertos{QStringLiteral("cdsContatosAbertos")};

    // The copy of a logged table taken just before one of its records is
    // deleted; the delete log reads the record from it. Each delete replaces
    // (and frees) the previous copy.
    std::unique_ptr<TClientDataSet> cdsLcDelete;

    // --- State ------------------------------------------------------------------------
    std::unique_ptr<TdmGeralServerClient> xPbGeralSC;
    int iPvUsuarioFuncao = -1;  // user whose functions are cached
    int iPvUsuarioMenu = -1;    // user whose menus cdsPermissaoMenuA holds
    int iPvUsuarioMenuB = -1;   // user whose menus cdsPermissaoMenuB holds
    int iPvUsuarioAnt = -1;
    QString sPvNomeUnitAnt;
    bool bPbNaoMostraTela = false;  // the connection check shows no message
    // The telephony integration: while on, a posted call copies the contact's
    // phone into the customer's register. Off in this client.
    bool bPbIntegracaoTelefonia = false;
    // The entry-invoice error flag the server's invoice validation reads and sets.
    bool bPbNotaEntradaERRO = false;

    // --- Creation and connection check -------------------------------------------------
    void DataModuleCreate();
    // Binds the datasets, creates the proxy and has the server create its module.
    void SetaConexao(TAplicacao* apl);
    bool ConexaoOK();
    void FinalizaGeral01();

    // --- Permissions ---------------------------------------------------------------------
    bool PermissaoFuncao(int PUsuario, int PFuncao);
    bool PermissaoMenu(int TagMenu);
    bool PermissaoMenu(int TagMenu, int Empresa, int Revenda);
    bool ValidaFuncao(int piEmpresa, int piRevenda, int piUsuario, int piFuncao);
    bool MenuAtivo();

    // --- Counters and pass-throughs -------------------------------------------------------
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo, int PIncremento = 1);
    int BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                               const QString& PCampo, int PIncremento = 1);
    void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita);
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
    void RegistraMonitor(const QString& sPfRegistro);
    bool MonitorAtivo();
    // Opens an http or https address with the desktop's browser; any other
    // text (a program, a file, a command line) is not run.
    void ExecutaShell(const QString& pfComando);

    // --- Shared handlers -------------------------------------------------------------------
    void cdsPadraoAfterPost(TClientDataSet& DataSet);
    void cdsPadraoAfterDelete(TClientDataSet& DataSet);
    void cdsPadraoAfterCacel(TClientDataSet& DataSet);
    void cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action);
    void cdsCodigoTributacaoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                           TReconcileAction& Action);

    // --- Handlers of the logged tables ------------------------------------------------------
    // Log and apply of one post or delete run in one server transaction (the
    // module's own, when none is open), so a refused change leaves no log.
    void cdsLogadoBeforePost(TClientDataSet& DataSet);
    void cdsLogadoAfterPost(TClientDataSet& DataSet);
    void cdsLogadoAfterCancel(TClientDataSet& DataSet);
    // The dataset itself refused the post (a key already under its unique
    // index, a required field empty): the log goes back with its transaction
    // and the refusal is raised in the user's words.
    [[noreturn]] void cdsLogadoPostError(TClientDataSet& DataSet, const EDatabaseError& E);
    void cdsLogadoBeforeDelete(TClientDataSet& DataSet);
    void cdsLogadoAfterDelete(TClientDataSet& DataSet);
    void cdsMenuBeforePost(TClientDataSet& DataSet);
    void cdsMenuBeforeDelete(TClientDataSet& DataSet);
    // Refuses a TABELA or NUMERADOR that is not a plain identifier, and a next
    // number not above the highest one already used.
    void cdsMntNumeradorBeforePost(TClientDataSet& DataSet);

    // --- Other handlers ----------------------------------------------------------------------
    void cdsDepartamentoAfterInsert(TClientDataSet& DataSet);
    void cdsCadDepartamentoBeforePost(TClientDataSet& DataSet);
    void cdsDocumentoAfterInsert(TClientDataSet& DataSet);
    void cdsMotivoAfterInsert(TClientDataSet& DataSet);
    void cdsServidorNFeAfterInsert(TClientDataSet& DataSet);
    void cdsRomaneioUsuarioBeforePost(TClientDataSet& DataSet);
    void cdsMntAprovacaoBeforePost(TClientDataSet& DataSet);
    void cdsAprovacaoBeforePost(TClientDataSet& DataSet);
    void cdsGrupoMenuAfterInsert(TClientDataSet& DataSet);
    // Applies, then (telephony on) copies the phone into the customer's
    // register; area code, phone and customer must be whole numbers.
    void cdsRealizaChamadaAfterPost(TClientDataSet& DataSet);
    void cdsGrupoAfterScroll(TClientDataSet& DataSet);
    void cdsGrupoMenuBeforeOpen(TClientDataSet& DataSet);
    void cdsUsuarioConAfterOpen(TClientDataSet& DataSet);
    void cdsBuscaClienteAfterOpen(TClientDataSet& DataSet);
    // "S" when the session dealership's NFE_ENVIA_PDF is "S", else "N".
    QString EnviaPdfNFePadrao();

    // --- Company and dealership records (udmGeralEmpresas.cpp) ---------------------------
    // cdsRevenda follows the company under cdsEmpresa's cursor; a dealership
    // post checks the CNPJ and the chat settings, and once applied keeps the
    // single head office and copies the settings to the companies the master
    // company duplicates to. A failing head-office update or copy shows the
    // server's message.
    void cdsEmpresaBeforePost(TClientDataSet& DataSet);
    void cdsEmpresaAfterScroll(TClientDataSet& DataSet);
    void cdsRevendaBeforeOpen(TClientDataSet& DataSet);
    void cdsRevendaAfterOpen(TClientDataSet& DataSet);
    void cdsRevendaAfterInsert(TClientDataSet& DataSet);
    void cdsRevendaBeforePost(TClientDataSet& DataSet);
    void cdsRevendaAfterPost(TClientDataSet& DataSet);
    // Copies the dealership settings of origin.revenda to destino.revenda
    // (nothing when the destination has no such dealership); false with the
    // server's message in the connection module.
    bool CopiaDadosRevenda(int pEmpresaOrigem, int pRevenda, int pEmpresaDestino);

private:
    void ligaEmpresasRevendas();
    bool abrindoRevenda_ = false;  // cdsRevenda's open is opening cdsEmpresa

public:

    // --- Personal-data access log (udmGeralLgpd.cpp) ---------------------------------------
    // Batches by the caller's key; absent until the first CriaLogLgpd and
    // again once the last batch went.
    std::unique_ptr<std::map<int, std::unique_ptr<TGerLogLgpdContainer>>> LogContainer;
    void CriaLogLgpd(int Key);
    // Adds one entry to batch Key (made when missing, once CriaLogLgpd ran);
    // disclosed data that is not valid JSON is left out.
    void AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente, const QString& PProcesso,
                         const QString& PTipoDeInformacao, const QString& PInstituicao, const QString& PCnpj,
                         const QString& PJSONDadosEnviados);
    QString MontaDadosEnviadosLgpd(const QString& PNome, const QString& PEndereco, const QString& PCidade, const QString& PBairro,
                                   const QString& PUF, const QString& PCep, const QString& PTelefone);
    // Posts batch Key to the web API and discards it, sent or not; true when
    // it went.
    bool EnviaLogLgpd(int Key);

    // --- Export periods and period files (udmGeralPeriodos.cpp) ---------------------------
    // One save of an export screen's period ("F" file, "G" screen
    // configuration, "A", "C" status only), its rows in one transaction: a
    // refused row leaves nothing of the save and is shown only once the
    // transaction is rolled back (then a silent EAbort; inside a caller's
    // transaction it raises the reason for the caller to roll back and show).
    // A file path that names no file (missing, or a folder) stores no file.
    // The wait window is closed on every way out.
    void SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim, const QString& psStatus,
                      QObject* PForm, const QString& pArquivo, bool pExibeTela);
    // The file of the newest "F" save into pCaminhoArquivo (only the stored
    // name's file part); its full path, or empty.
    QString BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                                const QString& pCaminhoArquivo);
    QString BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString& pCaminhoArquivo);
    QString BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim);
    // Replaces the screen-configuration step of a "G" save (when empty, the
    // save runs gravaConfiguracaoTela inside its own transaction).
    std::function<void(QObject* PForm, double pIdMovimentacao)> GravaConfiguracaoPeriodo;

private:
    struct TabelaLogada {
        QString tabela;
        QStringList chaves;
    };

    TdmConexao& conexao() const;
    TAplicacao& session() const;
    TdmGeralServerClient& proxy();
    void bind(TClientDataSet& ds, const QString& providerName);
    void bindPadrao(TClientDataSet& ds);
    void bindLogada(TClientDataSet& ds, const QString& tabela, const QStringList& chaves);
    const TabelaLogada& logada(TClientDataSet& ds) const;
    // The first column of the first row of `sql` read through cdsAux (0 when none).
    qint64 contaPorAux(const QString& sql);
    // Opens the module's transaction for a logged post or delete when none is open.
    void abreTransacaoLog(const TClientDataSet& DataSet);
    // Ends the transaction the module opened for a logged post or delete.
    void encerraTransacaoLog(bool confirma);
    // A menu check on one cache (loaded for the current user, from the other
    // cache when that one holds the same user, else from the server).
    bool permissaoMenu(TClientDataSet& cache, int& marcador, TClientDataSet& outro, int marcadorOutro, const QString& campos,
                       TIndexOptions opcoes, const QVariantList& chave);

    TdmConexao* conexao_;
    TAplicacao* apl_;
    std::map<QString, std::unique_ptr<TRemoteProvider>> providers_;
    std::map<const TClientDataSet*, TabelaLogada> logadas_;
    const TClientDataSet* transacaoLog_ = nullptr;  // the dataset whose log transaction is open
    // A query read through the connection module (the caller owns it); a
    // refusal raises the server's message.
    std::unique_ptr<TClientDataSet> consulta(const QString& sql, const QString& tabela = {}, const QString& chave = {});
    // The report timer and the module's place among the owners of timers.
    void criaMensagens();
    void liberaMensagens();

    // Persistent and calculated fields
public:
    // Screens and handlers need named, calculated and lookup fields on datasets
    // whose command text is set at run time. Each field made here belongs to the
    // target dataset, is named after the dataset and the field ("cdsX" + "VALOR"),
    // goes after the fields already there, and must be made before the dataset
    // opens; a second field of the same name is refused.
    TClientDataSet cdsPreparaCampos{QStringLiteral("cdsPreparaCampos")};  // dspPreparaCampos: the client's text
    // Copies the fields of the answer to sPfComando (of the already open
    // cdsPreparaCampos when pJaAberto) into MDataSet, in order. Date and time
    // columns become TSQLTimeStampField. A field of a class the copy does not know
    // shows "Campo do tipo [%s] encontrado e não previsto!" and stops the copy
    // there (the fields made so far stay). Query errors rise to the caller.
    void PreparaCamposSds(const QString& sPfComando, TClientDataSet& MDataSet, bool pJaAberto);
    void IncluiCampoInteiroCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo);
    void IncluiCampoDataCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo);
    void IncluiCampoLargeIntCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo);
    void IncluiCampoFloatCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Mascara, const QString& Rotulo,
                                   int Precisao);
    void IncluiCampoStringCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo, int Tamanho);
    // A text field showing LkCampoResultado of the row of LkMDataSet whose
    // LkCampoChave equals this dataset's CampoChave.
    void IncluiCampoStringLookUp(TClientDataSet& MDataSet, TClientDataSet& LkMDataSet, const QString& Nome, const QString& Rotulo,
                                 const QString& CampoChave, const QString& LkCampoChave, const QString& LkCampoResultado,
                                 int Tamanho);
    // Whether Campo is one item of the comma-separated lista; blanks and single
    // quotes around an item do not count ("A,B", "'A', 'B'" and "A, B," hold B).
    // Case-sensitive.
    bool EncontrouCampo(const QString& lista, const QString& Campo);
    // The stock and fiscal-code services of the server's general module that the
    // parts selection uses, passed on unchanged (the connection travels as null).
    double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo, const QString& Opcao,
                         double Quantidade, bool UsaTransacao = true);
    // The server works on this client's session connection (and its open
    // transaction): PConexao is not sent.
    double MovimentaItem(TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                         const QString& Opcao, double Quantidade, bool UsaTransacao = true);
    int RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                   const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM, int PIndicadorPresenca,
                   double EndClienteEmissaoNF);

    // Login support
public:
    // The server's date: the date part of its clock (a time of day never
    // turns it into the next day).
    TDateTime DataBD();
    TDateTime DataHoraBD(bool DataBanco, bool FusoHorario);
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                          QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                          int& pMecanicoUsuario);
    // Applies the user's skin after the login variables went up.
    void VerificaSkin();
    // False when pfNovaSenha (scrambled) is one of the user's pfNroSenhas
    // newest passwords.
    bool VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString& pfNovaSenha);
    // A history row stamped with the server's date and time; the scrambled
    // password travels as a parameter, never inside the statement's text.
    void GravaHistoricoSenha(int pfUsuario, const QString& pfSenha);
    // Counts a wrong password on the server's date and locks the user at the
    // limit; false when locked.
    bool GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString& pfUsaControleSenhas);
    void InicializaContagemSenha(int pfUsuario);
    // Whether company 1 carries this database's production mark (stored on the
    // first check).
    bool EhBaseDeProducao();
    bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha);
    TDateTime CalculaDataValidade(int Empresa, int Revenda, int NroDias, TDateTime DataBase);

    // Server messages and error reports
public:
    // One error report handed over by the server, waiting for the timer.
    struct RelatorioErro {
        QString sPtForm, sPtMens, sPtSQL, sPtEmesage;
        int iPtUsuario = 0, iPtEmpresa = 0, iPtRevenda = 0;
    };
    // Fires once a second after a report arrived; each tick shows the oldest
    // waiting report and fires again while more wait.
    QTimer tmrMensagemErro;
    // Reports in the order they arrived; each is logged and shown on its own.
    std::deque<RelatorioErro> relatoriosPendentes;
    // The body of the module's message callback (see general::TMessageCallback).
    QJsonValue TrataMensagemServidor(const QJsonValue& Arg);
    void tmrMensagemErroTimer();
    // Logs the report in GER_LOG_ERRO and shows it in the error form.
    void MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage, int PUsuario,
                      int PEmpresa, int PRevenda, TDateTime PDataHora);

    // Requests to the web API
public:
    // One request to the dealership system's web API: plain, or signed with a
    // token of the logged-in user (PAutenticaZeltDMS). Request and reply go
    // to the server's SQL monitor when it is on, with credentials masked.
    QString RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo, bool PAjustaCodificacao,
                           bool PAutenticaZeltDMS, QIODevice* PMemoryRetorno = nullptr);
    QString TrataRetornoZeltDMS(const QString& PRetorno);
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                          const QString& PDescricao);

    // Web menus and the external login
public:
    // One menu of the user as the web API lists it.
    struct TMenuUsuario {
        QString menu, menuPai, desMenu, rota, aplicacao;
    };
    struct TListaMenus {
        QList<TMenuUsuario> Menus;
    };
    // Application serving the last decided menu; empty for the main one.
    QString sPvAplicacaoWeb;
    // The user's web menus (absent until fetched) and released menus (MENU,
    // PRIVILEGIO; absent until loaded), and for whom they were loaded.
    std::unique_ptr<TListaMenus> ListaMenusZeltDMS;
    std::unique_ptr<TClientDataSet> cdsPvMenuWeb;
    int iPvEmpresaAnt = -1;
    int iPvRevendaAnt = -1;
    int iPvUsuarioMenuWebAnt = -1;

    // Opens the web front end at route sPfMenu with the user signed in;
    // sPfParametros, when given, travel as "&urlParams=".
    void AbreMenuWeb(const QString& sPfMenu, const std::optional<QStringList>& sPfParametros = std::nullopt);
    // Starts the browser with "--app=" + pURL + pParametros.
    void AbrirNavegador(const QString& pURL, const QString& pParametros);
    // Opens the web application of the session's system when the menu
    // control allows it; true when it opened one.
    bool AbrirWebControleMenus();
    // True when the web serves the menu (opened when bPfAbreNavegador) or the
    // menu is web-only (after saying so); false: open the desktop screen.
    bool VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);
    bool MenuDisponivelWEB(int iPfMenu, int iPfMenuPai);
    bool ForcarAberturaMenuWEB(int iPfMenu);
    // True when the web application's build is more than ten days old.
    bool ZeltDMSWebDesatualizado();
    // The external-login token of the session's user for a route, with an
    // optional payload. It carries the user's password (the web front end
    // signs in with it): keep it in memory only.
    QString TokenExternalLogin(const QString& pathFrontend, const QJsonValue& data = QJsonValue(QJsonValue::Null)) const;
    // The browser program: NavegadorPadrao, else the browser setting, else
    // "chrome.exe".
    QString ProgramaNavegador() const;

    // Outside integrations, online payment and contact services
public:
    // The body of the cancelled-invoice notice to the web API.
    struct NotaFiscalModel {
        int Empresa = 0, Revenda = 0, NumeroNotaFiscal = 0;
        QString SerieNotaFiscal, TipoTransacao;
        int Contador = 0;
        QString ChaveAcessoNfe;
        int UsuarioCancelamento = 0;
    };
    enum class TTipoEncaminhamento { Operador, Vendedor, Ambos };
    enum class TPrioridadeEncaminhamento { UltimoUsuario, VendedorCadastroCliente };

    // The finance-and-insurance portal: opens the page of pfTipo ("I", "S",
    // "M", "OD", "MD"); false with the reason in pfMensagem.
    bool IntegracaoFIAvonale(const QString& pfTipo, const QString& pfCnpjLoja, int pfVendedor, int pfEmpresa, int pfRevenda,
                             int pfProposta, bool pfMonitoracao, QString& pfMensagem);
    QString BuscaURLAvonale(int pfEmpresa, int pfRevenda);
    double BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor);
    bool IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString& pfMensagem);
    QString BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda);
    QString BuscaURLLeadsItau(int pfEmpresa, int pfRevenda);
    // Opens the lead page with each given value percent-encoded.
    void IndiqueItau(int pfEmpresa, int pfRevenda, const QString& pfDMS, const QString& pfIndicadorVenda,
                     const QString& pfMomentoAtendimento, const QString& pfCNPJPDV, const QString& pfCNPJCORBAN,
                     const QString& pfRazaoSocial, const QString& pfFantasia, const QString& pfMunicipio, const QString& pfUF,
                     double pfCPF, const QString& pfNome, const QString& pfTelefone, const QString& pfEmail,
                     TDateTime pfDataNascimento, TDateTime pfDataRenovacaoSeguro, const QString& pfChassi, const QString& pfPlaca,
                     const QString& pfMarca, const QString& pfModelo, int pfAno, bool pfPossuiSeguro);
    // Card-terminal conditions of counter sales ("B") and work orders ("O").
    double ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato, const QString& pTipoAtendimento,
                                                const QString& pTiposervicoOS);
    double ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal, const QString& pTipoAtendimento,
                                    int pNroOS, const QString& pTipoServicoOS);
    bool CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato, const QString& pTipoAtendimento,
                                              const QString& pTipoServicoOS);
    // True when FIN_REF_PAGTO_CARTAO lists the condition.
    bool CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao);
    // The online payment page of the web front end; waits (at most
    // iPbLimitePagamentoMs, or until bPbCancelaPagamento) while it is shown,
    // then answers from the database whether the payment was made.
    bool PagamentOnline(int empresa, int revenda, int contato, int cliente, const QString& TipoAtendimento,
                        const QString& TipoServicoOS, double valorTotal, double valorCond, const QString& sPfSolicitacoesOs,
                        bool pFrenteCaixa);
    qint64 iPbLimitePagamentoMs = 30 * 60 * 1000;
    bool bPbCancelaPagamento = false;
    void ConfiguracaoMicrosoftOAuth2();
    int BuscaCodCliente(const QString& CPF);
    bool CancelaNotaEntradaLoteXml(const NotaFiscalModel& request);
    int BuscaStatusLeads(int Status, TDateTime DtaContato);
    bool UsaListag();
    void SetaNroCampanha(int NroCampanha, const QString& TipoCampanha);
    int BuscaNroCampanha(QString& TipoCampanha);
    void SetaLigacaoTelefonica(int DDD, int Numero);
    int Nro_Campanha = 0;
    QString Tipo_Campanha;
    // Telephony properties held by the server's module.
    bool AtendeLigacao();
    void SetAtendeLigacao(bool pValor);
    int DDDLigacaoTelefonica();
    void SetDDDLigacaoTelefonica(int pValor);
    int NroLigacaoTelefonica();
    void SetNroLigacaoTelefonica(int pValor);
    // Document properties held by the server's module.
    bool bPbFormularioEhNFe();
    void SetbPbFormularioEhNFe(bool pValor);
    QString sPbSerieNFe();
    void SetsPbSerieNFe(const QString& pValor);
    QString sPbSerieNFeContingencia();
    void SetsPbSerieNFeContingencia(const QString& pValor);
    QString sPbDepartamentoPromocao();
    void SetsPbDepartamentoPromocao(const QString& pValor);

    // Server pass-throughs.
    void DistribuiContatos(const QVariant& pClientes, const QVariant& pcdsVenCliente, const QVariant& pVeiculos,
                           const QString& psLcOrigem, const QString& psLcChassi, const QString& pedtSelCampanha,
                           const QString& plstVendedorCampanha, const QString& psLcDescricao, const QString& pDestino,
                           const QString& pedtSelVendedorCampanha, const QString& pedtDescricaoContatoGerado,
                           int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                           int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha, bool pckbVerificarContatoAberto,
                           bool pckbEncaminharUltimoUsuario, TDateTime pDataInicialContato, TTipoEncaminhamento TipoEncaminhamento,
                           TPrioridadeEncaminhamento PrioridadeEncaminhamento, const QString& ListaDepartamentos);
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor, const QString& Descricao,
                             const QString& Origem, int pTipoRevisaoServico, const QString& pChassi, int pTipoContato,
                             int pSubTipoContato, int Ano_Agenda, int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                             int pPeriodoRespostaQues, const QString& pQuestionarioResp, const QString& pDataInicialContato,
                             int pContatoReparoPendente, int pEmpresaReparoPendente, int pRevendaReparoPendente);
    void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString& Tipo,
                              const QString& Banco, const QString& TipoServicoOS, const QString& TipoVeiculo, const QString& pChassi);
    void GravaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                              const QString& Tipo, const QString& Banco, const QString& TipoServicoOS, const QString& TipoVeiculo,
                              const QString& pChassi);
    void FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString& Banco, int TipoPesquisa);
    void FechaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato, const QString& Banco,
                              int TipoPesquisa);
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos, int Cliente);
    bool MostrarCampanhas();
    bool UtilizaIntegracaoCentralTelefonica();
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone, const QString& Origem);
    void EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario, const QString& pAnexo,
                    const QString& pEmailResposta, const QString& pEmailCopia, const QString& pNomeConsultor);
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem);
    QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString& pConteudo);
    bool ConsultarAnaliseCreditoDeps(int piEmpresa, int piRevenda, int piCliente, double pdLimiteRequisitado, QString& psRetorno,
                                     bool pbVerificarUtilizaIntegracao);
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao);
    bool EncerrarOSPorSolicitacaoScania();
    bool BloqueiaCondicaoZerada(int pContato);

    // Business lookups and rules
public:
    QString BuscaDirArquivo(int pfEmpresa, int pfRevenda);
    QString ObterDirFotoVei(int pEmpresa);
    QString RetornaCNPJAPlicacao();
    QString RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino, const QString& pfTipoTransacaoOrigem);
    QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda, int Opcao);
    bool ValidaClienteBloqueadoParaDesconto(int Cliente);
    void ValidaClienteBloqueadoParaDescontoAviso(int Cliente);
    void RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double& dPfPerMargemMinRentAtacadoUsuario,
                                             double& dPfPerMargemMinRentVarejoUsuario);
    double RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento);
    bool UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo);
    int BuscaUsuarioAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int Aprovacao);
    bool AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor);
    bool SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                             bool& bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                             double dPfPerSolicitado, double dPfPerSolicitadoMO, bool bPfVerificaTipoTela);
    // The SQL (not run) of the item's storage documents still holding a
    // quantity, for the session's company and dealership.
    QString VerificaArmazem(int Contato, int item, const QString& tipo);
    void AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado, int& iDiasToleranciaPre,
                            int& iDiasToleranciaLem, bool& pBuscarDados, TDateTime& pDataLembrar, TDateTime& pDataPreAgendado,
                            TDateTime& pDataToleranciaPre, TDateTime& pDataToleranciaLem);
    // The allowed transactions of the user (or of the user's group) as an
    // "in" condition on psCampoTransacao, which must be a plain column name.
    QString TransacoesPermitidasGrupoUsuario(int piUsuario, const QString& psCampoTransacao, bool pbIncluirAndNoWhere);
    // Each blank-separated code of psTransacoes must be one whole code of the
    // allowed list ("5" is not "51"); an empty code is never allowed.
    bool ValidaTransacaoGrupoUsuario(int piUsuario, const QString& psTransacoes, bool pbMostratrMensagem,
                                     const QString& psComplementoMsg);
    int VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString& tipo);
    // A standard time (dPfTPR) of 0 or less cannot give a completion
    // percentage and raises an error.
    QString VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico, double dPfTPR,
                                         double dPfTempoAtual, const QString& sPfTipoServ, bool pPfMsg, const QString& sPfModelo,
                                         const QString& sPfMo);
    QString BloqueiaRelPecas(TDateTime PDataFim, const QString& PRevendaRel, const QString& PTipoRel);
    // The picker's "Tag" property serves as a one-shot flag: a wrong date
    // is reported once, then let through silently on the next call.
    bool PeriodoOK(TDatePicker& DatePicker);
    void GravaLogAcessoMenu(int Menu);
    // The grid's visible columns (titles, then one line per record of an open
    // dataset) into a text file in the system's code page, fields ended by ";".
    void GeraTexto(TDBGridVKR& grdAux, const QString& PArquivo);
    void GeraTexto(const QString& PExtensao, TDBGridVKR& grdAux, const QString& PArquivo);
    void GeraTexto(TDBGridVKR& grdAux, const QString& PArquivo, const QString& PDiretorio, const QString& pExtensao);
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                               const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                               QString& pSerieExistente, QString& pCodFornecNotaExistente);
    // The three marks run in one transaction: a failure undoes them, shows
    // the server's message and aborts (the dealership is not posted).
    void MarcaItensIntegradosAlterados();
    // Sends the current invoice record and the NCM/DI records to the server's
    // validation and takes back every invoice field but the keys (posted with
    // the after-post handler detached). A consolidated invoice ("F" or "C") is
    // not sent. Warnings and errors go into MsgFront; false unless the server
    // answered true.
    bool ValidaItensNotaEntrada(TDataSource& dtsNota, TDataSource& dtsItens, TDataSource& dtsNCMsDaDI, bool GravarDados,
                                bool ImprimeNota, bool EstPecas_ST, bool Soma_FretePF_ICMRet, bool PedeCodTributacao,
                                int Tipo_Desconto, double Margem_Lucro, bool Nota_Devolvida, bool Conferencia,
                                double TotMercadoria_devol, bool UsarEstesVlrsICMSRet, bool CalculaICMSRetARessarcir,
                                bool UsarEstesVlrsICMSNormal, bool UsarEstesVlrsPisCofins, bool UsarEsteVlrFreteRateio,
                                bool UsarEstesVlrsICMSOutros, bool UsarBasePisCofinsInformada, bool UsarEstesVlrsICMSRetRecol,
                                bool bPbUsarCustoMedio, bool PAjustarDiferencas, double AliqICMSDiferRev, TDlgFrontend& MsgFront);

    // Server pass-throughs of the business services.
    int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                             QString& vCodBeneficioFiscal, int pCodCliente, const QString& NCM, int PIndicadorPresenca);
    int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao, int pCodCliente,
                             const QString& NCM, int PIndicadorPresenca);
    QString RetornaCodigoCST(int PEmpresa, int PCodTributacao);
    QString RetornaSubstituicao(int PEmpresa, int PCodTributacao);
    bool ItemTributaIPI(int PEmpresa, int CodigoInterno);
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);
    bool UtilizaNovaRefCTCFOP();
    int BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem);
    QString BuscaSerieNota(int CodFormulario);
    int BuscaNumeroNF(int PCodFormulario, const QString& PScan);
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, TDateTime pDataInicialMovimento, bool pEncerramento);
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento, int Nro_OS);
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade);
    int ItemSubstituido(int codempresa, int coditem);
    int ImpressoraRomaneio(int Item_Estoque);
    double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno);
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem, int Nro_cliente,
                            int Politica, const QString& OrigemContato);
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                            const QString& OrigemContato);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao, TDateTime PData);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno);
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                               const QString& Tipo_Servico_OS, TDateTime DataProcessamento, const QString& BancoDados,
                               const QString& pParcelas);
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                               const QString& Tipo_Servico_OS, TDateTime DataProcessamento, const QString& BancoDados,
                               double& dPfTotPrazo, double& dPfTotVencido, const QString& pParcelas, bool pConsideraContatoAtual);
    QString BuscaNomeCliente(int Cliente);
    bool PermiteAlterarPorTipoDocumento(const QString& psTipoDocumento, const QString& psPagarReceber, bool pbBotaoHabilitado,
                                        bool pbManutencaoTitulo, bool pbManutencaoOutra, int piUsuario,
                                        bool& pbExistemFuncoesComplementares, QString& psMsge);
    void CalculaCustoFidelidadeDataset(QVariant& pCds);
    QVariant BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString& PCodigoProduto, const QString& PTipoProduto,
                                   TDateTime PDataEntSai);
    void AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao, const QString& PSerie,
                             const QString& PBaseICMS, const QString& PValorICMS, const QString& PIsento, const QString& POutros,
                             const QString& PBaseICMSRet, const QString& PValorICMSRet, const QString& PBaseICMS_Outros,
                             const QString& PValorICMS_Outros, const QString& PBasePis, const QString& PValorPis,
                             const QString& PBaseCofins, const QString& PValorCofins, const QString& PCustoComICMSRet,
                             const QString& PCustoSemICMSRet, const QString& PBaseICMSRetARecol,
                             const QString& PValorICMSRetARecol);
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString& PEntradaSaida, const QString& PCalculaPisCofins, double PPctPis,
                                double PPctCofins, double PPercentPis, double PPercentCofins, double& PBaseICMS, double& PAliqICMS,
                                double& PValorICMS, double& PIsento, double& POutros, double& PBaseICMSRet, double& PValorICMSRet,
                                double& PBaseICMS_Outros, double& PAliqICMS_Outros, double& PValorICMS_Outros, double& PBasePis,
                                double& PValorPis, double& PBaseCofins, double& PValorCofins);
    // A new dataset (the caller frees it) filled with the client's or group's
    // open titles per month; the server's answer.
    bool ValorTitulosAbertoMensal(TClientDataSet*& pDatset, int pCliente, int pGrupo);
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                                const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM, double& PctPISRefNCM,
                                double& PctCOFINSRefNCM, double& PBasePISNCM, double& PBaseCOFINSNCM);
    double ArredondamentoISSQN(const QString& PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN);
    int PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis, double& PBaseCofins);
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int& PIndPres, QString& PConsFinal,
                                  const QString& PUFRevenda, bool& PEhZonaFrancaManaus);
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
    QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao, const QString& pTipoTransacao,
                                     const QString& pUF, const QString& PNCM, int PIndicadorPresenca);
    QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                         const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                         int PIndicadorPresenca);
    void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal, double& pAliqICMSEFetiva,
                                   double& pValCredPresumido);
    bool AchouDirNFe(QString& pPasta);
    bool AchouSchemaNfe();
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                              const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida);
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                                 const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada);
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                              int NroLancamento, int ItemEstoque, const QString& TipoOperacao);
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral);
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString& PTipoTransacao, double PValor);
    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao, int pCliente);
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual);
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat, const QString& Tipo_Servico_os);
    QString Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli);
    QString Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular, const QString& celular,
                              int CodCli);
    bool VeiculoPossuiOSInternaAberta(const QString& psTipoTransacao, const QString& psChassi, QString& sPfMsge);
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao,
                               double Valor_aprovacao);
    double DiasUteis(int Mes, int Ano);
    double DiasUteis(TDateTime DataIni, TDateTime DataFim);
    double DiasUteis(TDateTime DataRef);
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano);
    int NroFeriados(TDateTime DataIni, TDateTime DataFim);
    int BuscaGerenteUsuario(int PUsuario);
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento);
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario);
    QString SelQueryStr(const QString& pCmd);
    int SelQueryInt(const QString& pCmd);
    void SetsdsMenuAfterOpen(bool pbNulo);

    // Grid layouts, skins and small utilities
public:
    // The layout rows of the last screen unit read (sPvNomeUnitAnt); absent
    // until a read, dropped by every save and removal.
    std::unique_ptr<TClientDataSet> cdsPvLeGrid;
    // The library's skins, one line "name=resource" each (rebuilt by VerificaSkin).
    QStringList sPvSkinList;
    // Skin name "UserSkin" and skins switched off at creation.
    TdxSkinController dxSkinController1{QStringLiteral("UserSkin")};
    // Applies the user's saved layout (GER_USUARIO_GRID) to a TDBGrid or
    // TDBGridVKR: titles, widths, positions and, for a TDBGridVKR, the fixed
    // columns. The unit's rows are read once while the same unit is asked for.
    void LeGrid(const QString& NomeUnit, QTableView* XGrid);
    // Replaces the user's saved layout of the grid by its current one; a
    // column the server refuses is skipped. Every name and title goes into the
    // statements quoted.
    void SalvaGrid(const QString& NomeUnit, QTableView* XGrid);
    void RemoveGrid(const QString& NomeUnit, QTableView* XGrid);
    // Switches to a skin of the library ("Padrão": none).
    void TrocaSkin(const QString& pSkin);
    // The module's own list (it stays the module's).
    QStringList& RetornaListaSkins() { return sPvSkinList; }
    // The program libraries on the server and beside the executable.
    QString ListaDLL();
    // Shrinks a picture file into a JPEG of largura by altura in the blob field
    // NomeCampo of cds's current record, left in edit mode.
    void ReduzImagemJPG(const QString& CaminhoArquivo, int altura, int largura, TClientDataSet& cds, const QString& NomeCampo);
    // Keeps digits, the letters A-Z (either case), "_", ".", "@" and "-".
    QString RemoveCaracterEspecialEmail(const QString& Email);

    // Screen configuration of export periods
public:
    // Records the screen's controls and grid records for a period's new "G"
    // movement, logs what changed since the period's previous configuration
    // and drops that configuration (the save of an export period calls it).
    void gravaConfiguracaoTela(double idPeriodo, double idMovimentacao, QObject* PForm);
    // Brings the screen back to the period's last saved configuration; the
    // answer is the name of the last control looked up (empty: none saved).
    // A radio group or spin edit value that is not a number stops it with
    // EConvertError.
    QString CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                                   QObject* PForm);
    // The same giving every control a value (empty when the configuration has
    // no entry for it); errors are ignored.
    void CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni, TDateTime pdDataFim,
                                   QObject* PForm);
    // Writes the period's last configuration to a file (Windows-1252, line
    // breaks as "$|#"); pLimpaTabelas then removes the period's configuration rows.
    void GravaConfig(const QString& Arquivo, int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni,
                     TDateTime pdDataFim, QObject* PForm, bool pExibeTela, bool pLimpaTabelas);
    // Brings a screen to the configuration of such a file; errors stop it silently.
    void CarregaConfig(const QString& Arquivo, QObject* PForm, bool pExibeTela);
    QString LeValor(const QString& ComponentName, const QString& Config);
    // Sets one control (or a data source's dataset) from a value; errors are ignored.
    void ConfiguraComponente(QObject* Component, const QString& ValorComp, const QString& Config);

private:
    // The newest "G" movement of a period (0 when none).
    double movimentoConfiguracao(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni, TDateTime pdDataFim);
    // The highest ID of a table plus 1.
    double proximoIdTabela(const QString& tabela);
    // The rows of one SalvaPeriodo, inside its transaction; a refused row
    // raises general::RecusaPeriodo, nothing shown.
    void gravaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim, const QString& psStatus,
                      QObject* PForm, const QString& pArquivo);

private:
    // The allowed transaction codes of the user (own list, else the group's);
    // false when the user has no row.
    bool listaTransacoesUsuario(int piUsuario, QString& lista);

private:
    TField& novoCampo(TClientDataSet& MDataSet, const QString& Nome, TFieldType tipo, int tamanho, TFieldKind tipoCampo,
                      const QString& Rotulo = {});
};

// The general data module of the process.
extern TdmGeral* dmGeral;

namespace general {

// The general data module's message callback: the server's messages shown
// through the session's Portuguese dialog, and error reports queued on the
// module (TdmGeral::TrataMensagemServidor).
class TMessageCallback : public TDBXCallback {
public:
    explicit TMessageCallback(TDSCallbackMethod CallBackMethod);
    // A new instance around modulo->TrataMensagemServidor becomes the current one.
    static void CreateCallback(TdmGeral* modulo = dmGeral);
    QJsonValue Execute(const QJsonValue& Arg) override;

private:
    TDSCallbackMethod FCallBackMethod;
};

// The current instance; empty until CreateCallback runs, and again once the
// module it answers for is gone.
extern std::unique_ptr<TMessageCallback> callbackGeral;
void esqueceCallback(const TdmGeral* modulo);
// A callback that stays valid for the whole process and hands each message to
// the current instance (false while there is none): what other modules keep
// to pass to their server methods.
TDBXCallback* encaminhaCallbackGeral();

// The external-login token format: compact JSON escaping only the quotation
// mark, the backslash and the character of code 0; every other character as
// it is. Objects keep their keys; integral numbers as integers, others in the
// general format with up to 15 significant digits.
QString jsonExternalLogin(const QJsonValue& valor);
// Standard Base64 with a CR LF after every 76 output characters (so a text
// of a multiple of 57 bytes ends with one).
QByteArray base64Linhas(const QByteArray& bytes);
// Whether a menu can only be used in the web front end.
bool menuSomenteWeb(int menu);

// The dealership settings a master company copies to the same-numbered
// dealership of each company it duplicates to, in copy order.
const QStringList& camposCopiaRevenda();
// The head-office statement: no WHERE clause, so every dealership of every
// company becomes "N" but the given one.
QString comandoRevendaMatriz(int empresa, int revenda);
// The copy of the settings of origem.revenda to destino.revenda: an update
// of a join view on Oracle, an update from a derived table otherwise.
QString comandoCopiaRevenda(const QString& bancoDados, int origem, int revenda, int destino);

// The text of a masked monitor line: members named like a token or a password
// written as "***".
QString mascaraCredenciais(const QString& corpo);

}  // namespace general
