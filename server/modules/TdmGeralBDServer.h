#pragma once
// The server's general database module, one per client session: the providers
// of the general database module's datasets (internal mail, parts selection,
// item availability, alternative items and kits, cost, profitability and
// department objective tables) and the two parts-selection services below.
// Members its client never calls answer "not available on this server".
//
// The parts-selection rules are the stand-in's own, kept small so tests and the
// demo can predict them; the session's company and dealership (session values
// "Empresa" and "Revenda", 1 when not set) choose the rows read.
#include "server/core/Providers.h"
#include "stubs/TdmGeralBDServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmGeralBDServer : public WithProviders<TdmGeralBDServerStub> {
public:
    explicit TdmGeralBDServer(Session& session);

    static ProviderRegistry StandardProviders();

    void CriadmServer() override;
    void FechaSds(const QString& pNomeSds) override;

    // One parts-selection row, from the item's PEC_ITEM_REVENDA row at the
    // session's dealership (zeros and empty texts without one):
    // - pGiroIdeal, pPrazoEntrega, pClABC123: GIRO_IDEAL, PRAZO_ENTREGA, CLASSE_ABC;
    // - pDisponivel: QTD_ESTOQUE less QTD_RESERVADA;
    // - pPrecoCusto: CUSTO_MEDIO to the cent;
    // - pPrecoReal: 0 when the dataset has no price (pPreco false); else pValPreco
    //   raised by the origin percentage when it is 0 or more, else by the warranty
    //   policy percentage of pDepartamento (1 to 4) when pUtilizaPoliticaItem,
    //   else pValPreco as it is; to the cent, halves away from zero;
    // - pTemPromocao: "S" when the item or its substitute is in one of the
    //   promotions of pPromocoes (one code a line) at the session's dealership.
    // pValorizacao is not used here.
    void AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel, int& pPrazoEntrega,
                         QString& pClABC123, QString& pTemPromocao, int pItemEstoque, int pItemEstoqueSubstituto, bool pPreco,
                         const QString& pValorizacao, const QString& pPromocoes, double pPctPolitica1Gar, double pPctPolitica2Gar,
                         double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco, bool pUtilizaPoliticaItem,
                         int pDepartamento, double dLcPctPoliticaOrigem) override;
    // PCT_ACRESCIMO_PARTILHA of the fiscal operation pCFOP at the session's
    // dealership when its IDENT_DESTINO is "2" or "3" (another state, abroad) and
    // the client's state is given; 0 otherwise.
    void RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha) override;

    // The mail boxes belong to the session's user (session value "Usuario",
    // set when the user's session is registered): dspMensagemRec and
    // dspMensagemEnv read that user's rows whatever Usuario the client sends,
    // take new rows only with that user as sender, and change or remove only
    // rows the user sent or received, never their sender or recipient.
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options, const QString& CommandText,
                           std::optional<QByteArray>& ParamReader, std::optional<QByteArray>& OwnerData) override;
    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors, int& ErrorCount,
                             std::optional<QByteArray>& OwnerData) override;

private:
    int sessionValue(const char* name) const;
    // The session's user; -1 when no user session was registered.
    int usuarioSessao() const;

};

// Adds TdmGeralBDServer to the classes a server offers.
void registerTdmGeralBDServer(ServerClassRegistry& registry);

}  // namespace server
