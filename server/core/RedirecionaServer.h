#pragma once
// The redirect service: the application servers it is configured with, their
// state and load, as the data packet the client's server choice reads
// (PROGRAM, HOSTNAME, PORT, STATUS, MEM_USAGE, MEM_PROGRAM, LAST_UPDATE).
// Every server answers the load query TAppServerStatus.Carga (memory in use on
// its machine, in percent, and its own resident memory in KB); a server that
// cannot be reached or refuses is listed with STATUS "I", as is one not probed yet.
#include <QList>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

// The list the service keeps (shared by its sessions). A prober thread asks
// the listed servers for their load, one after another, round after round;
// the list answers at once from what the last probes found, so a silent
// server holds up neither a list request nor the other entries, and no peer
// (the service takes no authentication) can make it probe.
struct RedirectList {
    // Entries as "PROGRAM:HOST:PORT"; a malformed one raises Exception.
    static std::shared_ptr<RedirectList> fromEntries(const QStringList& entries);
    ~RedirectList();

    net::TransportSettings transport;  // to reach the listed servers
    int probeTimeoutMs = 3000;         // per server
    int probeIntervalMs = 5000;        // between rounds
    bool probe = true;                 // false: the state is set by hand and kept

    // The prober runs while the service does (AppServer start and stop).
    void startProbing();
    void stopProbing();
    // One round over the entries, each updated as its answer arrives.
    void refresh();
    // The data packet of the last known state.
    QByteArray packet();
    // Blocks until `count` rounds have ended since the prober started (tests).
    void waitForRounds(int count);

    std::mutex mutex;
    QList<RedirectEntry> entries;

private:
    std::condition_variable changed_;
    std::thread prober_;
    bool stop_ = false;
    int rounds_ = 0;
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
