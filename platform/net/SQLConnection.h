#pragma once
// The connection component the client configures: a driver name, a connection
// name and a list of "Name=Value" parameters, rebuilt by the caller before each
// open. Only the "DataSnap" driver exists: it opens a TDBXConnection to the
// application server with those parameters.
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/net/DBXConnection.h"

class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();

    QString DriverName = QStringLiteral("DataSnap");
    QString ConnectionName = QStringLiteral("DATASNAPCONNECTION");
    bool LoginPrompt = false;
    bool LoadParamsOnConnect = false;
    QStringList Params;  // "Name=Value" lines, sent in this order

    // The value of a "Name=Value" line (names compare case-insensitively).
    QString ParamValue(const QString& name) const;

    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool connected);

    // The protocol connection the proxies make their commands on.
    TDBXConnection* DBXConnection() { return connection_.get(); }

private:
    std::unique_ptr<TDBXConnection> connection_;
};
