#pragma once
// The client-server technology's datasets: TSQLDataSet opens a query and runs
// a statement on a TSQLConnection whose direct driver is a
// session::TConexaoDireta; TSQLDataSetProvider serves a client dataset from a
// TSQLDataSet and applies its changes back as statements, all rows of one
// apply in one transaction of the connection.
#include <QHash>

#include "client/session/SQLDataSetZelt.h"
#include "platform/data/Provider.h"

// A query or statement on the connection's direct driver. Opening reads the
// rows of CommandText with Params; ExecSQL runs it as a statement.
class TSQLDataSet : public TClientDataSet {
public:
    explicit TSQLDataSet(const QString& name = {});
    ~TSQLDataSet();

    TSQLConnection* SQLConnection() const { return connection_; }
    // Closes the dataset when the connection changes.
    void SetSQLConnection(TSQLConnection* connection);
    // Kept only: the driver reads no metadata and blobs have no size limit.
    bool NoMetadata = true;
    int MaxBlobSize = -1;

    // Runs CommandText with Params; answers the rows it changed. Raises
    // EDatabaseError when the connection is missing or the statement fails.
    int ExecSQL(bool ExecDirect = false);

    // The connection's direct driver, the connection opened first.
    session::TConexaoDireta& conexao();

private:
    TSQLConnection* connection_ = nullptr;
    std::unique_ptr<TDataSetProvider> reader_;
};

// Which rows an applied change addresses: by the key fields only (pfInKey) or
// by every field flagged for the where clause (pfInWhere).
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

// A local provider over a TSQLDataSet: Open runs the command (the client
// dataset's text when AllowCommandText, else the SQL dataset's own) and
// answers its rows; ApplyUpdates writes each changed row to the query's table
// (the first after "from") by the field flags the SQL dataset's fields had
// when it opened, inside one transaction: with more failed rows than allowed
// nothing is kept.
class TSQLDataSetProvider : public TDataSetProvider {
public:
    explicit TSQLDataSetProvider(TSQLDataSet& dataSet) : dataSet_(dataSet) {}

    TUpdateMode UpdateMode = upWhereAll;
    bool AllowCommandText = true;

    TDataPacket Open(const QString& commandText, const TParams& params) override;
    std::vector<TUpdateError> ApplyUpdates(const TDataPacket& delta, int maxErrors) override;
    void Execute(const QString& commandText, const TParams& params) override;

private:
    void applyRow(session::TConexaoDireta& conexao, const QString& table, const TDataPacket& delta, int row);
    TProviderFlags flagsOf(const QString& field) const;

    TSQLDataSet& dataSet_;
    QString table_;
    QHash<QString, TProviderFlags> flags_;  // upper-case field name -> flags at open
};

namespace session {

// Table and column names taken from data go into SQL only as plain
// identifiers ([A-Za-z0-9_$#]+); anything else raises EDatabaseError.
void checkIdentifier(const QString& name);

}  // namespace session
