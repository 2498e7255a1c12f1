#pragma once
// The server's connection module TdmConexaoServer, one per client session:
// opens the session's database, runs its statements and queries, holds its
// transaction and last error text, and serves the session's remote providers.
#include "server/core/Providers.h"
#include "stubs/TdmConexaoServerStub.h"

namespace server {

class TdmConexaoServer : public TdmConexaoServerStub {
public:
    explicit TdmConexaoServer(Session& session);
    // Removes the session's GER_SESSAO_USUARIO row.
    ~TdmConexaoServer() override;

    // The providers of the module (Part of the contract with the client).
    static ProviderRegistry standardProviders();

    void CriadmServer() override;
    bool ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco, QString& pDataBase,
                      QString& pEspelhado) override;
    void HabilitaMonitor(bool pAtivar) override;
    bool EmTransacao() override;
    void SetMensagemErro(const QString& sPfMensagemErro) override;
    QString GetMensagemErro() override;
    void IncluiSessaoUsuario(int Usuario, const QString& pExeName) override;
    void RemoveSessaoAtiva() override;
    double RetornaIDSessaoUsuario() override;
    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao) override;
    bool ExecutaDireto(const QString& sPfComando) override;
    QString ExecutaSQLString(const QString& sPfComando) override;
    int ExecutaSQLInteger(const QString& sPfComando) override;
    double ExecutaSQLFloat(const QString& sPfComando) override;
    bool IniciaTransacao() override;
    bool ComitaTransacao() override;
    bool RollbackTransacao() override;
    void VerificaAtividadeCliente() override;
    void FechaSds(const QString& pNomeSds) override;
    void SetChaveSdsConsulta(const QString& pChave) override;
    // False unless every row was stored. Under an error limit the rows taken
    // are kept while the refusals stay within it; `pRecusados` then lists the
    // refused rows (as AS_ApplyUpdates answers them), so the client keeps only
    // those pending. Empty when nothing was kept.
    bool ApplyUpdatesMem(const QVariant& pDelta, const QString& pTabela, int pMaxErro, const QString& pChave,
                         QVariant& pRecusados) override;
    // Writes the rows of {"tabela", "where", "acao", "dataset": [rows]}: action
    // "E" deletes the rows the key finds, any other updates them by the key or
    // appends them. "where" empty: the table's primary key. All rows or none.
    void GravaBanco(const QString& pJson) override;

    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors, int& ErrorCount,
                             std::optional<QByteArray>& OwnerDataStream) override;
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options, const QString& CommandText,
                           std::optional<QByteArray>& ParamReader, std::optional<QByteArray>& OwnerDataStream) override;
    QString AS_GetProviderNames() override;
    void AS_Execute(const QString& ProviderName, const QString& CommandText, std::optional<QByteArray>& ParamReader,
                    std::optional<QByteArray>& OwnerDataStream) override;

private:
    SqlSession& sql();
    QVariant firstValue(const QString& text);
    void removeSessaoUsuario();

    ProviderServing providers_;
    QString mensagemErro_;
    QString chaveSdsConsulta_;
    bool moduleCreated_ = false;
    bool monitor_ = false;
    qint64 idSessaoUsuario_ = 0;  // ID of the session's GER_SESSAO_USUARIO row, 0 while none
};

}  // namespace server
