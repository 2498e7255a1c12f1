#pragma once
// The server's billing module (the server side of the client's
// TdmFaturamento), one per client session. The stand-in serves CriadmServer,
// recorded (and refused when configured) through atendeChamadaModulo, and
// the providers of the client's datasets: fixed SQL keyed as its table for a
// dataset that is written, the client's text for the statement datasets; the
// other members of the table answer "not available on this server".
#include "server/core/Providers.h"
#include "stubs/TdmFaturamentoServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmFaturamentoServer : public WithProviders<TdmFaturamentoServerStub> {
public:
    explicit TdmFaturamentoServer(Session& session);

    static ProviderRegistry StandardProviders();

    void CriadmServer() override;
    // Shared handlers, logged records and invoice movement: housekeeping the
    // client may call; recorded like CriadmServer.
    void SetaConexao(const QJsonValue& apl) override;
    void FechaSds(const QString& pNomeSds) override;
};

// Adds TdmFaturamentoServer to the classes a server offers.
void registerTdmFaturamentoServer(ServerClassRegistry& registry);

}  // namespace server
