#pragma once
// The server's general-functions module, one per client session: the version
// checks of start-up and login, the user's group, the income-tax rates, the
// dealership's integration switches, and the providers of the client's
// general-functions datasets (the auxiliary ones run the client's text, the
// others read their own tables). Every other member answers "not available"
// until a caller of it exists.
//
// Values from the client reach SQL only as bound parameters.
#include <QHash>
#include <QPair>

#include "server/core/Providers.h"
#include "stubs/TdmFuncoesGeraisServerStub.h"
#include "stubs/TdmPecaServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmFuncoesGeraisServer : public WithProviders<TdmFuncoesGeraisServerStub> {
public:
    // The version of this server library, handed to the client at creation.
    static const QString kVersaoDll;

    explicit TdmFuncoesGeraisServer(Session& session);

    static ProviderRegistry StandardProviders();

    // True when the database's version (the newest of GER_DBVERSAO) is not
    // newer than the library's; the library's version goes back in pVersaoDll.
    bool CriadmServer(QString& pVersaoDll) override;
    // A build listed in GER_VERSAO_RECUSADA for the program (or for every
    // program, "*") is refused with an error naming it.
    void VerificaVersao(const QString& pPrograma, const QString& pVersao) override;
    // Loads each dealership's four-decimal-places setting for this session.
    void PovoaUsa4CasasDecimais() override;
    // The user's group; 0 (unrestricted) for a user without one.
    int BuscaGrupo(int PUsuario) override;
    // The IR rate in percent for the client and the kind of item ("S"
    // services, else the part category); 0 when none is set.
    double BuscaAliquotaIR(int PCliente, const QString& PTipo) override;
    bool UtilizaWebVeiculos(int pEmpresa, int pRevenda) override;
    bool UtilizaDrovix(int pEmpresa, int pRevenda) override;
    bool UtilizaLutova(int pEmpresa, int pRevenda) override;


    // The four-decimal-places setting loaded for a dealership (false before
    // PovoaUsa4CasasDecimais or for an unknown one).
    bool usa4CasasDecimais(int empresa, int revenda) const { return usa4Casas_.value({empresa, revenda}); }

private:
    SqlSession& sql();
    bool chaveRevenda(int empresa, int revenda, const char* coluna);

    QHash<QPair<int, int>, bool> usa4Casas_;
};

// The parts module: its one question answers "not available" on this server.
class TdmPecaServer : public TdmPecaServerStub {
public:
    using TdmPecaServerStub::TdmPecaServerStub;
};

// Adds TdmFuncoesGeraisServer and TdmPecaServer to the classes a server offers.
void registerTdmFuncoesGeraisServer(ServerClassRegistry& registry);

}  // namespace server
