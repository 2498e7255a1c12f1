#pragma once
// TdmVeiculoCompartilhado: the client face of the application server's
// TdmVeiculoCompartilhadoServer module (vehicle sales and stock). Creating it
// binds its datasets to the server module's providers
// (DSProviderdmVeiculoCompartilhado of the connection module), creates its
// proxy and asks the server for its server-side module. No dataset is opened.
//
// A failure while it is created is shown and the module stays created; later
// calls through it (AtribuiConexao included) then refuse with a clear error.
//
// The datasets here are the ones the module's binding needs to show; the
// vehicle issues add theirs to Componentes().
#include <QObject>
#include <memory>
#include <vector>

#include "client/billing/ModuloServidor.h"
#include "platform/data/ClientDataSet.h"

class TdmConexao;
class TdmVeiculoCompartilhadoServerClient;
class TSQLConnection;

class TdmVeiculoCompartilhado : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null). Runs
    // DataModuleCreate.
    explicit TdmVeiculoCompartilhado(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmVeiculoCompartilhado() override;

    // --- Datasets (provider "dsp" + the name without "cds") -----------------------
    TClientDataSet cdsVeiculo{QStringLiteral("cdsVeiculo")};
    TClientDataSet cdsCusteio{QStringLiteral("cdsCusteio")};
    TClientDataSet cdsParametro{QStringLiteral("cdsParametro")};

    // The module's components in creation order.
    const std::vector<billing::Componente>& Componentes() const { return ligacao_.componentes(); }

    // The one proxy of the module, made at creation.
    std::unique_ptr<TdmVeiculoCompartilhadoServerClient> xPbVeiculoCompartilhadoSC;

    // The creation handler: binds the datasets, creates the proxy and the
    // server-side module.
    void DataModuleCreate();
    // Tells the server module about the connection; the server receives null
    // (`pfConexao` is never sent). Raises when the module has no proxy or no
    // server module, or the server refuses.
    void AtribuiConexao(TSQLConnection* pfConexao);

    // The proxy for the module's calls; raises when the module has no proxy
    // or the server did not create its module.
    TdmVeiculoCompartilhadoServerClient& Servidor();

private:
    void CriaProxy();

    billing::LigacaoServidor ligacao_;
};

extern TdmVeiculoCompartilhado* dmVeiculoCompartilhado;
