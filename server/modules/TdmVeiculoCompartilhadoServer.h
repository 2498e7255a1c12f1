#pragma once
// The server's vehicle module (the server side of the client's
// TdmVeiculoCompartilhado), one per client session. The stand-in serves
// CriadmServer and AtribuiConexao, recorded (and refused when configured)
// through atendeChamadaModulo; AtribuiConexao records its argument ("null"
// when the client sent none, as it always does). It keeps the values of the
// Set.../Get... accessors for the session (a value never set answers 0 or
// empty; the processing date and its text twins share one value, the text
// "dd/mm/yyyy hh:nn:ss" of the program's formats).
//
// Its providers serve the client's datasets: vehicle, formula lines,
// parameters, dealership and subsidies with fixed SQL keyed as their tables,
// the others the client's command text. AlteraCommandText gives a module
// dataset's provider the text to run (cdsVeiculo's provider takes it);
// LerParametroServer and LerVeiculoServer answer their packets in one call.
// The other members of the table answer "not available on this server".
#include <QHash>
#include <QVariant>

#include "server/core/Providers.h"
#include "stubs/TdmVeiculoCompartilhadoServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmVeiculoCompartilhadoServer : public WithProviders<TdmVeiculoCompartilhadoServerStub> {
public:
    explicit TdmVeiculoCompartilhadoServer(Session& session);

    static ProviderRegistry StandardProviders();

    // The text a module dataset's provider runs next (empty: its own SQL);
    // a name that is no dataset of the module is refused.
    void AlteraCommandText(const QString& pNomeCds, const QString& pCommandText) override;
    void FechaSds(const QString& pNomeSds) override;
    void LimpaSQLConnection() override;
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options, const QString& CommandText,
                           std::optional<QByteArray>& ParamReader, std::optional<QByteArray>& OwnerDataStream) override;
    // The dealership's vehicle parameters and its row; true when it has
    // parameters. UB, UF and Pis_Cofins are the module's values.
    bool LerParametroServer(int pfEmpresa, int pfRevenda, QVariant& pcdsParametro, QVariant& pcdsRevenda, int& pUB,
                            int& pUF, double& pPis_Cofins) override;
    // The vehicle and the lines of its formula (ordered by line); true when
    // the vehicle exists.
    bool LerVeiculoServer(int pfEmpresa, const QString& pfVeiculo, QVariant& pcdsVeiculo, QVariant& pcdsFormulaLinha,
                          bool pfUtilizaFindKey) override;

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
    QHash<QString, QString> textos_;  // dataset name -> command text its provider runs
};

// Adds TdmVeiculoCompartilhadoServer to the classes a server offers.
void registerTdmVeiculoCompartilhadoServer(ServerClassRegistry& registry);

}  // namespace server
