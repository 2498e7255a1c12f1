#pragma once
// The server's second billing module (the server side of the client's
// TdmFaturamento2), one per client session. The stand-in serves CriadmServer,
// recorded (and refused when configured) through atendeChamadaModulo, and the
// providers of the fiscal printer datasets (fixed SQL keyed as their tables)
// and of cdsConsulta (the client's text); the other members of the table
// answer "not available on this server".
#include "server/core/Providers.h"
#include "stubs/TdmFaturamento2ServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmFaturamento2Server : public WithProviders<TdmFaturamento2ServerStub> {
public:
    explicit TdmFaturamento2Server(Session& session);

    static ProviderRegistry StandardProviders();

    void CriadmServer() override;

private:
    // --- Legacy commission tables, billing parameters, consortium advances ---
    static void registraComissoesParametrosAdiantamentos(ProviderRegistry& r);
};

// Adds TdmFaturamento2Server to the classes a server offers.
void registerTdmFaturamento2Server(ServerClassRegistry& registry);

}  // namespace server
