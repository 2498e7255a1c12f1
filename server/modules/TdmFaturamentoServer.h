#pragma once
// The server's billing module (the server side of the client's TdmFaturamento), one per client session. The stand-in serves only
// CriadmServer, recorded (and refused when configured) through
// atendeChamadaModulo; the other members of the table answer "not available on
// this server".
#include "stubs/TdmFaturamentoServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmFaturamentoServer : public TdmFaturamentoServerStub {
public:
    using TdmFaturamentoServerStub::TdmFaturamentoServerStub;

    void CriadmServer() override;
};

// Adds TdmFaturamentoServer to the classes a server offers.
void registerTdmFaturamentoServer(ServerClassRegistry& registry);

}  // namespace server
