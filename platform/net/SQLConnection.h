#pragma once
// The connection component the client configures: a driver name, a connection
// name and a list of "Name=Value" parameters, rebuilt by the caller before each
// open. The "DataSnap" driver opens a TDBXConnection to the application server
// with those parameters; any other driver name needs a direct driver, a
// database driver living in this process (the client-server technology),
// which the layer that provides it plugs in.
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/net/DBXConnection.h"

// A database driver in this process. The connection only holds it; the layer
// that provides one declares what it runs (client/session's TConexaoDireta).
class TSQLDirectDriver {
public:
    virtual ~TSQLDirectDriver() = default;
};

class TClientDataSet;

class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();

    QString DriverName = QStringLiteral("DataSnap");
    QString ConnectionName = QStringLiteral("DATASNAPCONNECTION");
    bool LoginPrompt = false;
    bool LoadParamsOnConnect = false;
    QStringList Params;  // "Name=Value" lines, sent in this order
    // The driver of any DriverName but "DataSnap" (not owned).
    TSQLDirectDriver* DirectDriver = nullptr;

    // The value of a "Name=Value" line (names compare case-insensitively).
    QString ParamValue(const QString& name) const;

    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool connected);

    // The protocol connection the proxies make their commands on.
    TDBXConnection* DBXConnection() { return connection_.get(); }

    // The datasets that read through this connection (each registers itself
    // while it is bound to it).
    int DataSetCount() const { return int(dataSets_.size()); }
    TClientDataSet* DataSets(int index) const { return dataSets_.at(index); }
    // Closes every open dataset of the connection.
    void CloseDataSets();
    void registerDataSet(TClientDataSet* dataSet);
    void unregisterDataSet(TClientDataSet* dataSet);

private:
    QList<TClientDataSet*> dataSets_;
    std::unique_ptr<TDBXConnection> connection_;
    bool directOpen_ = false;
};
