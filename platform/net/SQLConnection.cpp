/*
 * Opens and closes one connection by either of two routes and tracks the datasets bound to it. The
 * DataSnap driver opens the protocol connection with the parsed parameters, while any other driver
 * only sets a flag, provided a direct driver is plugged in. Being connected means that either
 * route is open.
 */
#include "platform/net/SQLConnection.h"

#include "platform/data/ClientDataSet.h"

TSQLConnection::TSQLConnection() : connection_(std::make_unique<TDBXConnection>()) {}

TSQLConnection::~TSQLConnection() = default;

QString TSQLConnection::ParamValue(const QString& name) const
{
    for (const QString& line : Params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first matching line wins, and only its first "=" separates: "Key=a=b" yields "a=b".
        // A line that starts with "=" has no name and is skipped.
        if (eq > 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void TSQLConnection::Open()
{
    if (Connected())
        return;
    if (DriverName.compare(QStringLiteral("DataSnap"), Qt::CaseInsensitive) != 0) {
        if (!DirectDriver)
            throw EDatabaseError(QStringLiteral("Driver de conexão não suportado: %1").arg(DriverName));
        directOpen_ = true;
        return;
    }
    net::ConnectionParams params;
    for (const QString& line : Params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            params.append({line.left(eq), line.mid(eq + 1)});
    }
    connection_->Open(params);
}

void TSQLConnection::Close()
{
    directOpen_ = false;
    connection_->Close();
}

bool TSQLConnection::Connected() const
{
    return directOpen_ || connection_->IsOpen();
}

void TSQLConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void TSQLConnection::CloseDataSets()
{
    // A dataset closed here may unbind others; walk a copy.
    const QList<TClientDataSet*> open = dataSets_;
    for (TClientDataSet* ds : open)
        if (dataSets_.contains(ds) && ds->Active())
            ds->Close();
}

void TSQLConnection::registerDataSet(TClientDataSet* dataSet)
{
    if (!dataSets_.contains(dataSet))
        dataSets_.append(dataSet);
}

void TSQLConnection::unregisterDataSet(TClientDataSet* dataSet) { dataSets_.removeAll(dataSet); }
