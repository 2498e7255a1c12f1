#pragma once
// One query of the key edit on the road its technology names: "DATASNAP"
// through a provider of the application server's connection module, anything
// else on the edit's SQL connection. The dataset lives as long as the query
// object and is closed when it goes.
#include <QString>
#include <memory>

class TClientDataSet;
class TRemoteProvider;
class TSQLConnection;
class TSQLDataSet;
struct TDSProviderConnection;

namespace components {

class ConsultaEditSel {
public:
    ConsultaEditSel(const QString& tecnologia, TDSProviderConnection* servidor, TSQLConnection* conexao);
    ~ConsultaEditSel();
    ConsultaEditSel(const ConsultaEditSel&) = delete;
    ConsultaEditSel& operator=(const ConsultaEditSel&) = delete;

    // Opens the statement (through `provedor` in "DATASNAP" mode). Raises when
    // the connection of the road is missing or the statement fails.
    TClientDataSet& abre(const QString& provedor, const QString& sql);
    void fecha();

private:
    QString tecnologia_;
    TDSProviderConnection* servidor_;
    TSQLConnection* conexao_;
    std::unique_ptr<TRemoteProvider> provedor_;
    std::unique_ptr<TClientDataSet> remoto_;
    std::unique_ptr<TSQLDataSet> direto_;
};

}  // namespace components
