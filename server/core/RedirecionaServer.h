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
    QString Program;
    QString HostName;
    QString Port;
    QString Status = QStringLiteral("I");
    double MemUsage = 0;
    int MemProgram = 0;
    TDateTime LastUpdate = 0;
};

// The list the service keeps (shared by its sessions).
struct RedirectList {
    // Entries as "PROGRAM:HOST:PORT"; a malformed one raises Exception.
    static std::shared_ptr<RedirectList> FromEntries(const QStringList& entries);

    net::TransportSettings Transport;  // to reach the listed servers
    int ProbeTimeoutMs = 3000;

    void Refresh();
    QByteArray Packet();

    std::mutex Mutex;
    QList<RedirectEntry> Entries;
    bool Refreshed = false;
};

class TdmRedirecionaDatasnap : public TdmRedirecionaDatasnapStub {
public:
    using TdmRedirecionaDatasnapStub::TdmRedirecionaDatasnapStub;
    void AtualizaServidores() override;
    QVariant RetornaListaServidoresAtivos() override;

private:
    RedirectList& List();
};

// The load of this process and machine: {memory in use %, resident KB}.
QPair<double, int> CurrentLoad();

// "TAppServerStatus.Carga()": answers [MEM_USAGE, MEM_PROGRAM] (a result of
// kind variant, a list of the two values).
class TAppServerStatus : public ServerClass {
public:
    using ServerClass::ServerClass;
    QCborArray Dispatch(const QString& method, const QCborArray& args, CallContext& ctx) override;
};

}  // namespace server
