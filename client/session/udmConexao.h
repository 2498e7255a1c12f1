#pragma once
// The connection module: the one connection of the process to the application
// server, its proxies and provider connections, and the SQL services every
// subsystem runs through (queries into client datasets, statements, single
// values, transactions, applying edited rows). It never talks to the database
// itself: everything goes through the server's connection module
// TdmConexaoServer. One instance, the global `dmConexao`.
//
// Main thread only.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "client/session/SQLDataSetZelt.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/RemoteProvider.h"
#include "platform/net/SQLConnection.h"

class TAplicacao;
class TdmConexaoServerClient;
class TdmRedirecionaDatasnapClient;
class TAplicacaoServerClient;

class TdmConexao {
public:
    // Works on `apl` (the global session when null).
    explicit TdmConexao(TAplicacao* apl = nullptr);
    ~TdmConexao();
    TdmConexao(const TdmConexao&) = delete;
    TdmConexao& operator=(const TdmConexao&) = delete;

    // --- Connection -------------------------------------------------------
    TSQLConnection SQLConnection;
    // The redirect service's server list (PROGRAM, HOSTNAME, PORT, STATUS,
    // MEM_USAGE, MEM_PROGRAM, LAST_UPDATE), ordered by IDX_MEMORIA.
    TClientDataSet cdsServidores{QStringLiteral("cdsServidores")};
    std::unique_ptr<TdmConexaoServerClient> xPbConexaoSC;
    std::unique_ptr<TdmRedirecionaDatasnapClient> xPbRedirecionaDatasnapSC;
    QString sPvComputerName;
    QString sPvUserName;

    // Opens the connection (directly, or through the redirect service when
    // `Redirecionador` is "S"), creates the proxies, has the server create its
    // module and open the database, and takes the database kind it answers.
    // Nothing happens when already connected. Raises on failure.
    void AtribuiConexao();
    void CriaProxy();
    bool ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco, QString& pDataBase, QString& pEspelhado);
    void CriaServidor() {}

    // --- Provider connections --------------------------------------------
    // The connection module's own ("DSProviderdmConexao") and the seven the
    // system's data modules take by name; any other "DSProvider..." name is
    // made on demand by ProviderConnection.
    TDSProviderConnection DSProviderdmConexao, DSProviderdmGeral, DSProviderdmGeralBD, DSProviderdmFuncoesGerais,
        DSProviderdmFaturamento, DSProviderdmFaturamento2, DSProviderdmVeiculoCompartilhado,
        DSProviderdmVazozidizIzovezodazor;
    // "DSProvider<module>" -> the server class "T<module>Server" (with the
    // system's exceptions). Raises for a name outside that form.
    TDSProviderConnection ProviderConnection(const QString& nome);

    // --- Datasets of the module --------------------------------------------
    TClientDataSet cdsAux{QStringLiteral("cdsAux")};            // "dspAux": the session look-ups
    TClientDataSet cdsConsulta{QStringLiteral("cdsConsulta")};  // "dspConsulta": carrier of RetornaDataset
    TClientDataSet cdsTransacao{QStringLiteral("cdsTransacao")};  // "dspTransacao"
    TSQLDataSetZelt sdsTransacao{QStringLiteral("sdsTransacao")};  // "dspTransacao", tDataSnap

    // --- SQL services -------------------------------------------------------
    // Reads a query into a new dataset; the caller owns it and deletes it
    // (also when the answer is false and it is not null). With a table (and
    // key), posts and deletes on it are applied at once. False with the reason
    // in GetMensagemErro.
    bool RetornaDataset(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela = {},
                        const QString& pChave = {});
    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao = false);
    bool ExecutaDireto(const QString& sPfComando);
    QString ExecutaSQLString(const QString& sPfComando);
    int ExecutaSQLInteger(const QString& sPfComando);
    double ExecutaSQLFloat(const QString& sPfComando);
    QString GetMensagemErro();
    // Why the last RetornaDataset returned false, kept here as well: when
    // the connection itself failed, the server's copy cannot be read back.
    const QString& UltimaFalhaConsulta() const { return ultimaFalhaConsulta_; }
    void SetMensagemErro(const QString& sPfMensagemErro);
    void FechaSds(const QString& pNomeSds);
    bool ApplyUpdatesMem(TClientDataSet& pCds, const QString& pTabela, int pMaxErro, const QString& pChave);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    bool EmTransacao();
    // "I" starts, "C" commits, "R" rolls back, unless the caller is inside an
    // outer transaction (PEmTransacao true).
    void TratarTransacao(const QString& PTipo, bool PEmTransacao);
    // A parameterised statement: the dataset's command text and parameters.
    bool ExecutaDMLParam(TClientDataSet& sdsPfDataset);
    // Fills `pColuna` of every row with the first column of `pSQL` (whose
    // parameters take the row's fields of the same names), joined by `pSeparador`.
    bool PovoaColunaDataset(TClientDataSet& pCds, const QString& pColuna, const QString& pSQL, const QString& pSeparador);
    void GravaBanco(const QString& pJson);
    void GravaBanco(const QString& pJson, TClientDataSet& pDataset);
    void IncluiSessaoUsuario(int Usuario);
    double RetornaIDSessaoUsuario();
    void RemoveSessaoAtiva();
    void HabilitaMonitor(bool pAtivar);
    QString RetornaScriptsPendentes() { return {}; }

    // Handlers bound on datasets.
    void cdsPadraoAfterPost(TClientDataSet& DataSet);
    void cdsPadraoAfterCancel(TClientDataSet& DataSet);
    void cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                 TReconcileAction& Action);
    void cdsRetornoAfterPost(TClientDataSet& DataSet);
    void cdsRetornoAfterDelete(TClientDataSet& DataSet);

    // --- Trace and timers ----------------------------------------------------
    // The local SQL trace ("monitor.txt" beside the executable).
    struct TSQLMonitor {
        bool Active = false;
        QStringList TraceList;
    } SQLMonitor1;
    void SQLMonitor1LogTrace();
    // The statements this module sends pass the monitor while it is active.
    void Trace(const QString& sql);
    // Before-open preparation of a dataset's command text for the database kind.
    void sdsPadraoBeforeOpen(TClientDataSet& DataSet);
    void SQLConnectionAfterConnect();
    QTimer tmrDatasnap;  // 60 s, enabled by the connection check
    QTimer tmrMemoria;   // 150 s, enabled from creation
    void tmrDatasnapTimer();
    void tmrMemoriaTimer();
    // The working set in KB and the trim the memory timer uses (tests replace them).
    std::function<qint64()> MemoriaUsada;
    std::function<void()> LiberaMemoria;

private:
    TAplicacao& Apl() const;
    // The module's proxy; raises when the connection was never made.
    TdmConexaoServerClient& SC();
    QStringList Parametros(char conjunto, const QString& host, const QString& porta) const;
    void Abre(const QStringList& parametros);
    void ConectaRedirecionador();
    void CarregaServidores();
    void RebuscaServidores(char conjunto);
    bool RetornaDatasetUmaVez(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                              const QString& pChave);
    QString RetornaChavePrimaria(const QString& tabela);

    TAplicacao* apl_;
    std::unique_ptr<TAplicacaoServerClient> aplicacaoSC_;
    std::unique_ptr<TRemoteProvider> dspAux_, dspConsulta_, dspTransacao_, dspExecutaDMLParamDS_;
    QString ultimaFalhaConsulta_;
};

// The connection module of the process.
extern TdmConexao* dmConexao;

namespace ui {
struct ReconcileRequest;
}

namespace session {
// What the reconcile dialog shows of a row the server refused: the server's
// text in the user's words, the kind of change and each field's new, old
// and current value.
ui::ReconcileRequest pedidoReconciliacao(const TClientDataSet& DataSet, const EReconcileError& E, TUpdateKind UpdateKind);
// Shows `pedido` (of `DataSet`'s refused row) in the reconcile dialog and
// answers the action to take. Under "Corrigir" the values the user corrected
// there go into E.Corrected, for the row to be sent again with them. A merge
// with a row another user deleted has nothing to merge with: the user is
// told the record no longer exists, and the row leaves the dataset (as with
// "Atualizar") instead of staying pending against nothing. A new row whose
// key is taken never reaches the dialog: the refusal is said in the user's
// words and the row stays pending, still new, as typed.
TReconcileAction escolheConciliacao(const TClientDataSet& DataSet, ui::ReconcileRequest& pedido, EReconcileError& E,
                                    TUpdateKind UpdateKind);
}  // namespace session

// Texts the client sends when it connects.
inline const QString kClientDataCompila = QStringLiteral("28/03/2026 - 04:18");
inline const QString kClientProgram = QStringLiteral("TARVEK_01.01");
