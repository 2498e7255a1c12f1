#pragma once
// A client dataset's provider on the application server. The provider
// connection names the connection and the server class whose providers are
// meant ("TdmConexaoServer" for the connection module); a TRemoteProvider is one
// provider of it by name. Opening runs the dataset's command text with its
// parameters there (AS_GetRecords); applying sends the delta (AS_ApplyUpdates)
// and answers the rows the server refused.
#include <QString>
#include <memory>

#include "platform/data/Provider.h"
#include "platform/net/DBXConnection.h"

struct TDSProviderConnection {
    TDBXConnection* SQLConnection = nullptr;
    QString ServerClassName;
};

class TRemoteProvider : public TDataSetProvider {
public:
    TRemoteProvider(const TDSProviderConnection& connection, const QString& providerName);
    ~TRemoteProvider() override;

    TDataPacket Open(const QString& commandText, const TParams& params) override;
    std::vector<TUpdateError> ApplyUpdates(const TDataPacket& delta, int maxErrors) override;
    // A change of nothing, which the server applies by writing nothing and
    // answers, as every modified row, with the row read again by its key.
    std::vector<TUpdateError> ReadRows(const TDataPacket& rows) override { return ApplyUpdates(rows, 0); }
    // AS_Execute: the server runs the command with the parameters (blobs as bytes).
    void Execute(const QString& commandText, const TParams& params) override;

    const QString& ProviderName() const { return providerName_; }
    // The provider connection (the dataset's RemoteServer).
    const TDSProviderConnection& Connection() const { return connection_; }

private:
    TDBXCommand& Command(std::unique_ptr<TDBXCommand>& field, const char* method, int argumentCount);

    TDSProviderConnection connection_;
    QString providerName_;
    std::unique_ptr<TDBXCommand> getRecords_;
    std::unique_ptr<TDBXCommand> applyUpdates_;
    std::unique_ptr<TDBXCommand> execute_;
};
