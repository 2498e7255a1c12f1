#pragma once
// The server's vehicle module (the server side of the client's
// TdmVeiculoCompartilhado), one per client session. The stand-in serves
// CriadmServer and AtribuiConexao, recorded (and refused when configured)
// through atendeChamadaModulo; AtribuiConexao records its argument ("null"
// when the client sent none, as it always does). It keeps the values of the
// Set.../Get... accessors for the session (a value never set answers 0 or
// empty; the processing date and its text twins share one value, the text
// "dd/mm/yyyy hh:nn:ss" of the program's formats). The other members of the
// table answer "not available on this server".
#include <QHash>
#include <QVariant>

#include "stubs/TdmVeiculoCompartilhadoServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmVeiculoCompartilhadoServer : public TdmVeiculoCompartilhadoServerStub {
public:
    using TdmVeiculoCompartilhadoServerStub::TdmVeiculoCompartilhadoServerStub;

    void AtribuiConexao(const QJsonValue& pfConexao) override;
    void CriadmServer() override;
    // True only when the module setting SALES_CHRYSLER is "S".
    bool ExisteSalesChrysler() override;

#define ZELT_VEI_SRV_DECL_SET(M, P, K, T) void M(T pValor) override;
#define ZELT_VEI_SRV_DECL_GET(M, P, K, T) T M() override;
    ZELT_SETTERS_TdmVeiculoCompartilhadoServer(ZELT_VEI_SRV_DECL_SET)
    ZELT_GETTERS_TdmVeiculoCompartilhadoServer(ZELT_VEI_SRV_DECL_GET)
#undef ZELT_VEI_SRV_DECL_SET
#undef ZELT_VEI_SRV_DECL_GET

private:
    void grava(const QString& nome, const QVariant& valor);
    QVariant le(const QString& nome) const;

    QHash<QString, QVariant> valores_;
};

// Adds TdmVeiculoCompartilhadoServer to the classes a server offers.
void registerTdmVeiculoCompartilhadoServer(ServerClassRegistry& registry);

}  // namespace server
