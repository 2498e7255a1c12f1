#pragma once
// The general-functions data module: the shared library of business routines
// of the dealership system, held by one global module (`dmFuncoesGerais`)
// created by the main window after the login form and alive until the process
// ends. It keeps the auxiliary datasets the fiscal and look-up routines run
// their SQL through, the working state the SQL builders hand from one call to
// the next, and the proxy of the server's general-functions module, through
// which about a hundred operations only forward to the server.
//
// Its creation binds every dataset to the application server, creates the
// proxy and has the server create its module; a server library that does not
// fit the database asks the application to end.
//
// Main thread only.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "client/session/SQLDataSetZelt.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/DataLinks.h"

class QJsonValue;
class TAplicacao;
class TDBXCallback;
class TdmConexao;
class TdmFuncoesGeraisServerClient;
class TdxGridReportLink;

// The mail components of the module. The client sends no mail itself (the
// server's routines do); they keep the settings the module is made with.
struct TIdSMTP {
    QString Host;
    int Port = 25;
    QString Username;
};

struct TIdMessage {
    QString AttachmentEncoding = QStringLiteral("MIME");
    enum TIdMessageEncoding { meDefault, meMIME, meUU } Encoding = meMIME;
    bool ConvertPreamble = true;
};

// Loads the detail rows of the master's current record (text export).
using GetFuncaoCarregaTabelaDetalhe = std::function<void()>;
// A card payment typed by hand (card data screens of the payment routines).
using TOnDadosPagamentoCartaoDigitado = std::function<void(QObject* Sender)>;

class TdmFuncoesGerais : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` and `apl` (the global connection module and session
    // when null). Runs DataModuleCreate.
    explicit TdmFuncoesGerais(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr, QObject* parent = nullptr);
    ~TdmFuncoesGerais() override;

    // --- Components, in the module's order (provider in the comment) -----------
    TClientDataSet cdsCamposArquivo{QStringLiteral("cdsCamposArquivo")};                // none (text export)
    TDataSource DtsCamposArquivo;                                                       // cdsCamposArquivo
    TClientDataSet cdsAux{QStringLiteral("cdsAux")};                                    // dspAux, shared handlers
    TIdSMTP SMTP;
    TIdMessage IdMsg;
    TClientDataSet cdsPlanilhaExcel{QStringLiteral("cdsPlanilhaExcel")};                // none (171 stored fields)
    TClientDataSet cdsParametrosRel{QStringLiteral("cdsParametrosRel")};                // none
    TClientDataSet cdsRateio{QStringLiteral("cdsRateio")};                              // dspRateio, shared handlers
    TClientDataSet cdsFordFacil{QStringLiteral("cdsFordFacil")};                        // dspFordFacil, shared handlers
    TClientDataSet cdsAux2{QStringLiteral("cdsAux2")};                                  // dspAux2
    TClientDataSet cdsEnviaSMS{QStringLiteral("cdsEnviaSMS")};                          // dspEnviaSMS, shared handlers
    TClientDataSet cdsEmailSMS{QStringLiteral("cdsEmailSMS")};                          // dspEmailSMS, shared handlers
    TSQLDataSetZelt sdsAux{QStringLiteral("sdsAux")};                                   // dspAux
    TSQLDataSetZelt sdsAux2{QStringLiteral("sdsAux2")};                                 // dspAux2
    TSQLDataSetZelt sdsFordAux{QStringLiteral("sdsFordAux")};                           // dspFordAux
    TClientDataSet cdsRelCheckListInspecao{QStringLiteral("cdsRelCheckListInspecao")};  // none
    TClientDataSet cdsFordSEIS{QStringLiteral("cdsFordSEIS")};                          // dspFordSEIS, shared handlers
    TClientDataSet cdsMovtoItemSubstituido{QStringLiteral("cdsMovtoItemSubstituido")};  // dspMovtoItemSubstituido
    TClientDataSet cdsMovtoCapaSubstituido{QStringLiteral("cdsMovtoCapaSubstituido")};  // dspMovtoItemSubstituido

    // --- Fields ------------------------------------------------------------------
    QString Config, dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente, sPvTransacoes_Fora;
    // The company and dealership sPvTransacoes_Fora was loaded for; -1 and "-1": not loaded.
    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString sPvOrdem, sPvDtaEntr, sPvDtaEntrSai, sPvTipo, sPvTipo1, sPvDados, sPvSQLValCustoContabilGoupBy, sPvTipoOS;
    int iPvAnoDevolucao = 0;
    bool bPvConsideraDespesas = false;
    bool bPvDesconsideraServicos = false;
    QString sPvFormaCalcImpostosNT201503;
    double dPvValICMSInterUFEnv = 0;
    bool FApenasConfirmaMultiSelecaoRegistros = false;
    QString FTextoJanela;
    QString CamposTabelaMaster, CamposTabelaDetalhe, CaminhoeNomeArquivo, sPbNomeArquivo;
    bool bPbMontaSQLMostraMarca = false;
    GetFuncaoCarregaTabelaDetalhe vGetFuncaoCarregaTabelaDetalhe;
    QString sPbSQLValCustoContabil;
    TOnDadosPagamentoCartaoDigitado OnDadosPagamentoCartaoDigitado;
    std::unique_ptr<TdmFuncoesGeraisServerClient> xPbFuncoesGeraisSC;

    // --- Creation ----------------------------------------------------------------
    void DataModuleCreate(QObject* Sender);
    // Binds the datasets, creates the proxy and has the server create its
    // module. `apl` is not used.
    void SetaConexao(QObject* apl);

    // --- Shared handlers of the write-through datasets ---------------------------
    void cdsPadraoAfterPost(TClientDataSet& DataSet);
    void cdsPadraoAfterCancel(TClientDataSet& DataSet);
    void cdsPadraoAfterDelete(TClientDataSet& DataSet);
    void cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action);

    // The session's modal question to the web front end, under this module's name.
    int ShowModalZelt();

    // --- Base maintenance screens ------------------------------------------------
    // Every data-aware check box owned by the form that stands greyed writes
    // its unchecked value into its field while its dataset is editing.
    void AjustaCampoIndeterminado(QObject* PForm);
    // Page of a grid print: top margin, page header (company, dealership,
    // filters, title, page and date) and the user in the footer.
    void PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo, const QString& pUsuario, const QString& pEmpresa,
                         const QString& pRevenda, const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                         const QString& pFiltro4, const QString& pFiltro5);

    // The connection and session the module works on.
    TdmConexao& conexao() const;
    TAplicacao& session() const;

private:
    void CriaProxy();
    TdmFuncoesGeraisServerClient& proxy();
    // The general data module's message callback, handed to the server
    // methods that may show messages and ask questions while they run.
    TDBXCallback* callbackMensagem() const;
    void criaCampos();

    TdmConexao* conexao_;
    TAplicacao* apl_;
    std::map<QString, std::unique_ptr<TRemoteProvider>> providers_;

public:
    // --- SQL filter builders, start-up checks, change and error logs -------------
public:
    enum TDateOpc { doNone, doBeginDay, doEndDay };

    // "(EMPRESA = 1 and REVENDA = 1) or ..." (Opcao 0), "EMPRESA in (1,...)"
    // (Opcao 1) or "1,..." (other) from "company.dealership" items separated
    // by `Separador`. Values are pasted as given; one that is not empty and not
    // a whole number raises EConvertError naming the item.
    QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                              int Opcao, const QString& Separador);
    QString SQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& SeparadorCampos,
                             const QString& SeparadorRegistros, const QString& PFormato);
    // Records of a key list as key texts ("1<|>2"), and back.
    QStringList SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros, bool aspasSimples,
                                  const QString& SeparadorCampos);
    QString AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros, bool entreAspas,
                              const QString& separadorCampos);
    // The SQL date-time literal of the value, or of the start or end of its day.
    QString DateTimeToSQLDateTime(TDateTime ADateTime, TDateOpc AOpc);
    // "yyyy-mm-dd" read at fixed places (1980, 1, 1 for parts that are not numbers).
    TDateTime StrParaData(const QString& pTexto);
    QByteArray ReplaceString(const QByteArray& Value, const QByteArray& Search, const QByteArray& Replace);

    // Oracle only: every client installation's NLS_LANG set to AMERICAN_AMERICA,
    // keeping its character set, after telling the user.
    void VerificaNLSLang();
    void PovoaUsa4CasasDecimais();
    // The server's version check of this program (the executable's name when
    // `pAplicacao` is empty); a refusal raises.
    void VerificaVersao(const QString& pVersao, const QString& pAplicacao);

    // Change log of the record `DataSet` stands on: "I", "A" or "E"; -1 for the
    // session's company or dealership. A log row the server refuses raises.
    void GravaLogAlteracao(TClientDataSet& DataSet, const QString& sPfTabela, const QString& sPfChave,
                           const QString& sPfTipo, int pEmpresa, int pRevenda);
    // Handlers of a dataset whose first aggregate names its table and whose
    // "CHAVE:A;B" aggregates name its key fields.
    void GravaLogAlteracaoBeforePost(TClientDataSet& DataSet);
    void GravaLogAlteracaoAfterDelete(TClientDataSet& DataSet);
    bool GravaLogErro(int PUsuario, const QString& PFormulario, const QString& PEMessage, const QString& PSQL,
                      const QString& PMensagem, int PEmpresa, int PRevenda, const QString& pZeltDMS);
    // The companies a master company's records are copied to (0 for a part that is not a number).
    QList<int> EmpresasDuplicacao(int PEmpresaOrigem);

private:
    int ContaCaractere(QChar caractere, const QString& texto);
    void AjustaChaveNLSLang(const QString& chave);
    // Hands GravaLogAlteracao to the general data module for as long as the module lives.
    class LigacaoLogAlteracao {
    public:
        explicit LigacaoLogAlteracao(TdmFuncoesGerais& modulo);
        ~LigacaoLogAlteracao();
        LigacaoLogAlteracao(const LigacaoLogAlteracao&) = delete;
        LigacaoLogAlteracao& operator=(const LigacaoLogAlteracao&) = delete;
    };
    LigacaoLogAlteracao ligacaoLogAlteracao_{*this};
};

// The general-functions module of the process.
extern TdmFuncoesGerais* dmFuncoesGerais;
