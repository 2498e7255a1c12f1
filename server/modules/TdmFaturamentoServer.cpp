#include "server/modules/TdmFaturamentoServer.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

void TdmFaturamentoServer::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamentoServer(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamentoServer::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamentoServer>(s)); });
}

}  // namespace server
