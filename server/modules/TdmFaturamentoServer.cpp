#include "server/modules/TdmFaturamentoServer.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

TdmFaturamentoServer::TdmFaturamentoServer(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamentoServer::StandardProviders()
{
    ProviderRegistry r;
    // The statement datasets and the ad hoc queries run the client's text.
    for (const char* nome : {"dspAux", "dspBux", "dspAuxB", "dspCon", "dspAuxC"})
        r.add({QLatin1String(nome), {}, {}, {}, true});
    return r;
}

void TdmFaturamentoServer::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamentoServer(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamentoServer::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamentoServer>(s)); });
}

}  // namespace server
