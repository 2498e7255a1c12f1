#pragma once
// What the billing and vehicle data modules share when they are created: the
// walk that binds their datasets to the server module's providers, and the
// guard their later calls go through.
//
// A module whose creation failed half-way (no connection, the server refusing
// its module) is still created, as the system keeps it; a later call through
// it then meets a clear error instead of an empty proxy.
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "client/session/uModulos.h"
#include "platform/net/RemoteProvider.h"

class TClientDataSet;
class TdmConexao;
class TDataSource;
class TSQLDataSetZelt;

namespace billing {

// One component of a module, in creation order: a client dataset (a statement
// dataset is one too, and says so) or a data source.
struct Componente {
    TClientDataSet* dataSet = nullptr;
    TSQLDataSetZelt* sql = nullptr;  // set when dataSet is a statement dataset
    TDataSource* fonte = nullptr;
};

// The providers of one module by name (one provider object per name, shared by
// the datasets that name it).
using Provedores = std::map<QString, std::unique_ptr<TRemoteProvider>>;

// What a billing or vehicle module keeps of its binding to the server: the
// connection module it works on, its components in creation order, the
// providers they read through, and whether the server created its module.
class LigacaoServidor {
public:
    // `conexao`: the global connection module when null.
    explicit LigacaoServidor(TdmConexao* conexao) : conexao_(conexao) {}

    TdmConexao& conexao() const;
    const std::vector<Componente>& componentes() const { return componentes_; }
    void adiciona(const Componente& componente) { componentes_.push_back(componente); }
    // Adds a client dataset of the module's table: `provedor` is its provider
    // name (empty for a dataset filled locally, which is bound to none) and
    // `parametros` its input parameters in order, "Name[:Type][=Value]" joined
    // by ";" (Type Integer, Smallint, BCD or DateTime; untyped otherwise).
    void adicionaDataSet(TClientDataSet& dataSet, const char* provedor, const char* parametros);

    // Binds every dataset to `remoteServer`, each through the provider its
    // ProviderName names (kept as it is); a dataset without a provider name
    // stays unbound. Statement datasets also take the
    // connection module's SQLConnection and run through the server (tDataSnap)
    // when `statementsToo`; data sources are left alone.
    void ligaDataSets(const TDSProviderConnection& remoteServer, bool statementsToo);

    void marcaServidorCriado() { servidorCriado_ = true; }
    // Whether the creation reached the server's module (when not, the
    // creation has already shown why).
    bool servidorCriado() const { return servidorCriado_; }

    // The proxy the module's later calls go through: refuses a module without
    // its proxy ("Não há conexão com o servidor de aplicação.") or whose server
    // module was not created. `modulo` names the module as its user knows it
    // ("O módulo de faturamento"), never by its server class.
    template <class Proxy>
    Proxy& servidor(const std::unique_ptr<Proxy>& proxy, const QString& modulo) const
    {
        Proxy& p = session::proxyDoModulo(proxy);
        if (!servidorCriado_)
            throw EDatabaseError(modulo + QStringLiteral(" não foi criado no servidor de aplicação."));
        return p;
    }

private:
    TdmConexao* conexao_;
    std::vector<Componente> componentes_;
    Provedores provedores_;
    bool servidorCriado_ = false;
};

// The provider connection (RemoteServer) of a dataset bound to a server
// provider; null for a dataset without one.
const TDSProviderConnection* remoteServer(const TClientDataSet& dataSet);

// Runs a module's creation handler as the application runs it: an exception
// is shown and the module stays created.
void executaCriacao(const std::function<void()>& criacao);

// Recreates a dataset the module fills locally: closed, its field definitions
// replaced by the text fields `campos` (name, size), no index, created empty
// in memory and open.
void recriaTextos(TClientDataSet& dataSet, std::initializer_list<std::pair<const char*, int>> campos);

}  // namespace billing
