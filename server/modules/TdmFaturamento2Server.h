#pragma once
// The server's second billing module (the server side of the client's TdmFaturamento2), one per client session. The stand-in serves only
// CriadmServer, recorded (and refused when configured) through
// atendeChamadaModulo; the other members of the table answer "not available on
// this server".
#include "stubs/TdmFaturamento2ServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmFaturamento2Server : public TdmFaturamento2ServerStub {
public:
    using TdmFaturamento2ServerStub::TdmFaturamento2ServerStub;

    void CriadmServer() override;
};

// Adds TdmFaturamento2Server to the classes a server offers.
void registerTdmFaturamento2Server(ServerClassRegistry& registry);

}  // namespace server
