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

#include "stubs/TAplicacaoServerStub.h"

namespace server {

class ServerClassRegistry;

// What the server answers before a client has stored anything.
struct AplicacaoServerSettings {
    QString usuarioOracle = QStringLiteral("VKR");  // the database user the clients are told
    QString dtaCompilacao;                          // answered by GetDtaCompilacao
    QVariantMap valores;                            // further values by property name (NF-e settings...)

    // Reads the groups "Aplicacao" (UsuarioOracle, DtaCompilacao) and "NFe"
    // (every key a session property: NfeAmbiente, WsNfeRecepcao, ...).
    void load(QSettings& settings);
};

class TAplicacaoServer : public TAplicacaoServerStub {
public:
    TAplicacaoServer(Session& session, std::shared_ptr<const AplicacaoServerSettings> settings);

    // One setter and one getter per session value, as the method table lists them.
#define ZELT_APL_SRV_DECL_SET(M, P, K, T) void M(T fValor) override;
#define ZELT_APL_SRV_DECL_GET(M, P, K, T) T M() override;
    ZELT_SETTERS_TAplicacaoServer(ZELT_APL_SRV_DECL_SET)
    ZELT_GETTERS_TAplicacaoServer(ZELT_APL_SRV_DECL_GET)
#undef ZELT_APL_SRV_DECL_SET
#undef ZELT_APL_SRV_DECL_GET

    // Stores every row of the packet (columns VARIAVEL, VALORS, VALORF, VALORB,
    // VALORD) as the value of the property VARIAVEL names, from the value
    // column that is set (a row with none clears the value). True when every
    // row had a usable name; rows without one are skipped.
    bool AtualizaVariaveis(const QVariant& pcdsAtualiza) override;
    void EncerraPID(const QString& pID) override;
    void ExecutaComandoWinAdm(const QString& pComando, const QString& pParametros) override;

private:
    // The value of the session property an accessor serves (its name after
    // Set/Get, save the few the client names otherwise).
    QVariant Le(const char* nome) const;
    void Grava(const char* nome, QVariant valor);
};

// Adds TAplicacaoServer to the classes a server offers.
void registerTAplicacaoServer(ServerClassRegistry& registry, std::shared_ptr<const AplicacaoServerSettings> settings = {});

}  // namespace server
