#pragma once
// The server's second billing module (the server side of the client's
// TdmFaturamento2), one per client session. The stand-in serves CriadmServer,
// recorded (and refused when configured) through atendeChamadaModulo, and the
// providers of every dataset of the client module: fixed SQL keyed as their
// tables for the datasets that are written and logged, the client's text for
// the rest; the other members of the table answer "not available on this
// server".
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
    // Shared handlers and change log: the providers of the logged datasets
    // and of the rest of the module.
    static void faturamento2Registros(ProviderRegistry& r);
    // --- Billing parameters and mandatory client fields ---
    static void registraParametrosCamposObrigatorios(ProviderRegistry& r);
};

// Adds TdmFaturamento2Server to the classes a server offers.
void registerTdmFaturamento2Server(ServerClassRegistry& registry);

}  // namespace server
