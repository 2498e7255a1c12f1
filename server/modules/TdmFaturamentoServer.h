#pragma once
// The server's billing module (the server side of the client's
// TdmFaturamento), one per client session. The stand-in serves CriadmServer,
// recorded (and refused when configured) through atendeChamadaModulo, and
// the providers of the client's datasets: fixed SQL keyed as its table for a
// dataset that is written, the client's text for the statement datasets; a
// few billing operations answered simply (below), RetornaValDespesa from
// the expense budget table; the other members of the
// table answer "not available on this server".
#include "server/core/Providers.h"
#include "stubs/TdmFaturamentoServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmFaturamentoServer : public WithProviders<TdmFaturamentoServerStub> {
public:
    explicit TdmFaturamentoServer(Session& session);

    static ProviderRegistry StandardProviders();

    void CriadmServer() override;
    // Shared handlers, logged records and invoice movement: housekeeping the
    // client may call; recorded like CriadmServer.
    void SetaConexao(const QJsonValue& apl) override;
    void FechaSds(const QString& pNomeSds) override;

    // --- Clients and electronic fiscal documents --------------------------------
    // The first agreement (FAT_CONVENIO_CONVENIADOS) of the client at the
    // dealership; empty when it has none. The stand-in keeps no kinds of
    // agreement, so `pTipo` chooses nothing.
    QString BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo) override;
    // The access key's own fields against the invoice's: 44 digits, the state
    // code of `pUFCliente` (GER_ESTADO.COD_UF), year and month (YYMM), model,
    // series, number, and its modulo-11 check digit. False with the reason in
    // `pMensagem`; true with an empty message.
    bool ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente, const QString& pAnoMes, const QString& pModeloNFe,
                         const QString& pSerieNota, const QString& pNumeroNota, int pCliente, QString& pMensagem) override;
    // The invoice issued under the key (FAT_MOVIMENTO_CAPA.NFE_CHAVE_ACESSO):
    // its dealership, transaction type (the origin) and department. False,
    // leaving the three as they were, when no invoice has the key.
    bool BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem, QString& pDepto) override;

    // Payment conditions and expense apportionment.
    void RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto, int pProcesso,
                           double& pValLanc, double& pValOrc, double& pValSaldo) override;
};

// Adds TdmFaturamentoServer to the classes a server offers.
void registerTdmFaturamentoServer(ServerClassRegistry& registry);

}  // namespace server
