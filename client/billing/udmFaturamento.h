#pragma once
// TdmFaturamento: the client face of the application server's
// TdmFaturamentoServer module. Creating it binds its datasets to the server
// module's providers (DSProviderdmFaturamento of the connection module), its
// statement datasets to the shared connection through the server, creates its
// proxy and asks the server for its server-side module. No dataset is opened.
//
// A failure while it is created (no connection, the server refusing its
// module) is shown and the module stays created; later calls through it then
// refuse with a clear error (Servidor()).
//
// The datasets here are the ones the module's binding needs to show; the
// billing screens' issues add theirs to Componentes().
#include <QObject>
#include <memory>
#include <vector>

#include "client/billing/ModuloServidor.h"
#include "client/billing/RegistroAlteracoes.h"
#include "client/billing/udmFaturamentoDataSets.h"
#include "client/session/SQLDataSetZelt.h"
#include "platform/data/ClientDataSet.h"

class TdmConexao;
class TdmFaturamentoServerClient;

class TdmFaturamento : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null). Runs
    // DataModuleCreate.
    explicit TdmFaturamento(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmFaturamento() override;

    // --- Datasets (provider "dsp" + the name without its prefix, but for
    // four the server names otherwise) ----------------------------------------------
#define ZELT_FATURAMENTO_DECL(N, P, A) TClientDataSet N{QStringLiteral(#N)};
    ZELT_FATURAMENTO_DATASETS(ZELT_FATURAMENTO_DECL)
#undef ZELT_FATURAMENTO_DECL
    // Statement datasets, run through the server on the shared connection.
    TSQLDataSetZelt sdsAux{QStringLiteral("sdsAux")};
    TSQLDataSetZelt sdsBux{QStringLiteral("sdsBux")};
    TSQLDataSetZelt sdsAuxB{QStringLiteral("sdsAuxB")};
    TSQLDataSetZelt sdsCon{QStringLiteral("sdsCon")};

    // The module's components in creation order.
    const std::vector<billing::Componente>& Componentes() const { return ligacao_.componentes(); }

    // --- State ---------------------------------------------------------------------
    // The one proxy of the module, made when it connects.
    std::unique_ptr<TdmFaturamentoServerClient> xPbFaturamentoSC;
    // A salesperson's extension password changed and must be encrypted before
    // the salesperson row is posted; cleared when the module connects.
    bool bPbSenhaAlterada = false;
    // The copy of the dataset taken before its last logged delete; null
    // before the first.
    TClientDataSet* cdsLcDelete() const { return registro_.cdsLcDelete(); }
    // The write-through and change log of the module's datasets.
    billing::RegistroAlteracoes& Registro() { return registro_; }

    // The creation handler: SetaConexao with the session object.
    void DataModuleCreate();
    // Binds the datasets, creates the proxy and the server-side module. `apl`
    // is not used.
    void SetaConexao(QObject* apl);

    // The proxy for the module's calls; raises when the module has no proxy
    // or the server did not create its module.
    TdmFaturamentoServerClient& Servidor();

    // --- Shared handlers, logged records, small rules (udmFaturamentoRegistros.cpp) ---
    // (this topic's handlers and operations)

    // --- Invoice movement records (udmFaturamentoMovimento.cpp) ---
    // (this topic's handlers and operations)

    // --- Payment conditions (udmFaturamentoCondicoes.cpp) ---
    // (this topic's handlers and operations)

    // --- Expense apportionment, process payments and approval (udmFaturamentoRateio.cpp) ---
    // (this topic's handlers and operations)

    // --- Client registration and CPF/CNPJ duplicates (udmFaturamentoClientes.cpp) ---
    // (this topic's handlers and operations)

    // --- Electronic fiscal document checks (udmFaturamentoDocumentos.cpp) ---
    // (this topic's handlers and operations)

    // --- Fiscal references and accounting codes (udmFaturamentoReferencias.cpp) ---
    // (this topic's handlers and operations)

private:
    void ligaRegistros();  // binds the handlers of udmFaturamentoRegistros.cpp
    void ligaMovimento();  // binds the handlers of udmFaturamentoMovimento.cpp
    void ligaCondicoes();  // binds the handlers of udmFaturamentoCondicoes.cpp
    void ligaRateio();  // binds the handlers of udmFaturamentoRateio.cpp
    void ligaClientes();  // binds the handlers of udmFaturamentoClientes.cpp
    void ligaDocumentos();  // binds the handlers of udmFaturamentoDocumentos.cpp
    void ligaReferencias();  // binds the handlers of udmFaturamentoReferencias.cpp
    void CriaProxy();

    billing::LigacaoServidor ligacao_;
    billing::RegistroAlteracoes registro_{ligacao_, QStringLiteral("Erro na Alteração"), QStringLiteral(" Ação de Ajuste ")};
};

extern TdmFaturamento* dmFaturamento;
