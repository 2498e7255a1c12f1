#pragma once
// The server's commission module, one per client session: new codes for rules,
// schemes, extra movements and cost-formula lines (from the counter store) and
// for periods (the month after the highest stored), the user questions of the
// calculation screen, attaching rules to schemes, and the providers of the
// commission data module's datasets.
//
// Providers as ProviderServing serves them (the rules and the vacations
// screens share dspRegra).
#include <QHash>
#include <QStringList>

#include "platform/data/DateTime.h"
#include "server/core/Providers.h"
#include "server/modules/CounterStore.h"
#include "stubs/TdmVazozidizIzovezodazorServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmVazozidizIzovezodazorServer : public WithProviders<TdmVazozidizIzovezodazorServerStub> {
public:
    explicit TdmVazozidizIzovezodazorServer(Session& session);

    // The module's providers: name, own statement (empty: the client's text),
    // the table of fixed statements, and whether changes are taken.
    static ProviderRegistry StandardProviders();

    void CriadmServer() override;
    int BuscaCodigoComissao() override;
    int BuscaCodigoRegra() override;
    int BuscaPeriodo() override;
    int BuscaCodigoOperacao() override;
    int BuscaOrdemFormulaCusteio(int pRegra) override;
    // The user's active dealership links, "E.R" joined by "," (company, then dealership order).
    QString PermissaoRevenda(int pUsuario) override;
    // True when the user is an active user and a whole item of the salespeople
    // list, a manager (STATUS "G"), or holds "Cálculo Comissão" (the second
    // check state) in one of its permission rows.
    bool PermissaoUsuario(int PUsuario, const QString& pVendedor) override;
    // Attaches every listed rule (codes joined by ",") or none; the answer is
    // empty, or the reason of the refusal.
    QString IncluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao,
                                const QString& pRegras) override;
    QString ExcluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao,
                                const QString& pRegra) override;
    bool EncontrouCampo(const QString& lista, const QString& Campo) override;
    void FechaSds(const QString& pNomeSds) override;

private:
    SqlSession& sql();
    int nextCode(const CounterKey& key);
    // A period code (yyyymm) is year * kMesesCodigo + month.
    static constexpr qint64 kMesesCodigo = 100;
    // The code of the month after `codigo`: December is followed by January
    // of the next year.
    static qint64 mesSeguinte(qint64 codigo);
    static qint64 anoMes(TDateTime data);
    // The session's processing date; today when the session has none.
    TDateTime dataProcessamento();
    // The scheme and its text checks shared by attaching and detaching; the
    // answer is the refusal, or empty with the codes filled in.
    QString schemeKey(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao, qint64& empresa,
                      qint64& revenda, qint64& comissao);

    CounterStore counters_;
};

// Adds TdmVazozidizIzovezodazorServer to the classes a server offers.
void registerTdmVazozidizIzovezodazorServer(ServerClassRegistry& registry);

}  // namespace server
