#pragma once
// The server-side copy of a client's session, one per client session: each
// setter stores its value under the session property it names, each getter
// answers the value held there (the client's last write, or what the server
// put there itself: the database kind and connection of this server, the Oracle
// user and the NF-e settings of its configuration). AtualizaVariaveis stores a
// whole packet of session values at once, names without a setter included.
// Administrative commands (ExecutaComandoWinAdm, EncerraPID) are refused.
//
// Values live in the session's memory only (Session::Values); passwords among
// them never reach a log or an error text.
#include <QSettings>
#include <QVariantMap>
#include <memory>

#include "server/modules/TAplicacaoServerMembros.h"
#include "stubs/TAplicacaoServerStub.h"

namespace server {

class ServerClassRegistry;

// What the server answers before a client has stored anything.
struct AplicacaoServerSettings {
    QString UsuarioOracle = QStringLiteral("VKR");  // the database user the clients are told
    QString DtaCompilacao;                          // answered by GetDtaCompilacao
    QVariantMap Valores;                            // further values by property name (NF-e settings...)

    // Reads the groups "Aplicacao" (UsuarioOracle, DtaCompilacao) and "NFe"
    // (every key a session property: NfeAmbiente, WsNfeRecepcao, ...).
    void Load(QSettings& settings);
};

class TAplicacaoServer : public TAplicacaoServerStub {
public:
    TAplicacaoServer(Session& session, std::shared_ptr<const AplicacaoServerSettings> settings);

#define ZELT_APL_SRV_SET_TEXTO(M, P) void M(const QString& fValor) override;
#define ZELT_APL_SRV_SET_LOGICO(M, P) void M(bool fValor) override;
#define ZELT_APL_SRV_SET_INTEIRO(M, P) void M(int fValor) override;
#define ZELT_APL_SRV_SET_REAL(M, P) void M(double fValor) override;
#define ZELT_APL_SRV_SET_DATAHORA(M, P) void M(TDateTime fValor) override;
#define ZELT_APL_SRV_GET_TEXTO(M, P) QString M() override;
#define ZELT_APL_SRV_GET_LOGICO(M, P) bool M() override;
#define ZELT_APL_SRV_GET_INTEIRO(M, P) int M() override;
#define ZELT_APL_SRV_GET_REAL(M, P) double M() override;
#define ZELT_APL_SRV_GET_DATAHORA(M, P) TDateTime M() override;
    ZELT_APLICACAO_SERVER_SET_TEXTO(ZELT_APL_SRV_SET_TEXTO)
    ZELT_APLICACAO_SERVER_SET_LOGICO(ZELT_APL_SRV_SET_LOGICO)
    ZELT_APLICACAO_SERVER_SET_INTEIRO(ZELT_APL_SRV_SET_INTEIRO)
    ZELT_APLICACAO_SERVER_SET_REAL(ZELT_APL_SRV_SET_REAL)
    ZELT_APLICACAO_SERVER_SET_DATAHORA(ZELT_APL_SRV_SET_DATAHORA)
    ZELT_APLICACAO_SERVER_GET_TEXTO(ZELT_APL_SRV_GET_TEXTO)
    ZELT_APLICACAO_SERVER_GET_LOGICO(ZELT_APL_SRV_GET_LOGICO)
    ZELT_APLICACAO_SERVER_GET_INTEIRO(ZELT_APL_SRV_GET_INTEIRO)
    ZELT_APLICACAO_SERVER_GET_REAL(ZELT_APL_SRV_GET_REAL)
    ZELT_APLICACAO_SERVER_GET_DATAHORA(ZELT_APL_SRV_GET_DATAHORA)

    // Stores every row of the packet (columns VARIAVEL, VALORS, VALORF, VALORB,
    // VALORD) as the value of the property VARIAVEL names, from the value
    // column that is set (a row with none clears the value). True when every
    // row had a usable name; rows without one are skipped.
    bool AtualizaVariaveis(const QVariant& pcdsAtualiza) override;
    void EncerraPID(const QString& pID) override;
    void ExecutaComandoWinAdm(const QString& pComando, const QString& pParametros) override;

private:
    QVariant Le(const char* propriedade) const;
    void Grava(const char* propriedade, QVariant valor);
};

// Adds TAplicacaoServer to the classes a server offers.
void RegisterTAplicacaoServer(ServerClassRegistry& registry, std::shared_ptr<const AplicacaoServerSettings> settings = {});

}  // namespace server
