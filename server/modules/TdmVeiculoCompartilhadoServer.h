#pragma once
// The server's vehicle module (the server side of the client's
// TdmVeiculoCompartilhado), one per client session. The stand-in serves
// CriadmServer and AtribuiConexao, recorded (and refused when configured)
// through atendeChamadaModulo; AtribuiConexao records its argument ("null"
// when the client sent none, as it always does). The other members of the
// table answer "not available on this server".
#include "stubs/TdmVeiculoCompartilhadoServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmVeiculoCompartilhadoServer : public TdmVeiculoCompartilhadoServerStub {
public:
    using TdmVeiculoCompartilhadoServerStub::TdmVeiculoCompartilhadoServerStub;

    void AtribuiConexao(const QJsonValue& pfConexao) override;
    void CriadmServer() override;
};

// Adds TdmVeiculoCompartilhadoServer to the classes a server offers.
void registerTdmVeiculoCompartilhadoServer(ServerClassRegistry& registry);

}  // namespace server
