#pragma once
// The redirect service: the application servers it is configured with, their
// state and load, as the data packet the client's server choice reads
// (PROGRAM, HOSTNAME, PORT, STATUS, MEM_USAGE, MEM_PROGRAM, LAST_UPDATE).
// Every server answers the load query TAppServerStatus.Carga (memory in use on
// its machine, in percent, and its own resident memory in KB); a server that
// cannot be reached or refuses is listed with STATUS "I".
#include <QList>
#include <QString>
#include <mutex>

#include "platform/data/DateTime.h"
#include "platform/net/NetSettings.h"
#include "server/core/ServerClass.h"
#include "stubs/TdmRedirecionaDatasnapStub.h"

namespace server {

struct RedirectEntry {
    QString program;
    QString hostName;
    QString port;
    QString status = QStringLiteral("I");
    double memUsage = 0;
    int memProgram = 0;
    TDateTime lastUpdate = 0;
};

// The list the service keeps (shared by its sessions).
struct RedirectList {
    // Entries as "PROGRAM:HOST:PORT"; a malformed one raises Exception.
    static std::shared_ptr<RedirectList> fromEntries(const QStringList& entries);

    net::TransportSettings transport;  // to reach the listed servers
    int probeTimeoutMs = 3000;

    void refresh();
    QByteArray packet();

    std::mutex mutex;
    QList<RedirectEntry> entries;
    bool refreshed = false;
};

class TdmRedirecionaDatasnap : public TdmRedirecionaDatasnapStub {
public:
    using TdmRedirecionaDatasnapStub::TdmRedirecionaDatasnapStub;
    void AtualizaServidores() override;
    QVariant RetornaListaServidoresAtivos() override;

private:
    RedirectList& list();
};

// The load of this process and machine: {memory in use %, resident KB}.
QPair<double, int> currentLoad();

// "TAppServerStatus.Carga()": answers [MEM_USAGE, MEM_PROGRAM] (a result of
// kind variant, a list of the two values).
class TAppServerStatus : public ServerClass {
public:
    using ServerClass::ServerClass;
    QCborArray dispatch(const QString& method, const QCborArray& args, CallContext& ctx) override;
};

}  // namespace server
