#include "server/modules/TdmFaturamento2Server.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

void TdmFaturamento2Server::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamento2Server(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamento2Server::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamento2Server>(s)); });
}

}  // namespace server
