#pragma once
// The redirect service: the application servers it is configured with, their
// state and load, as the data packet the client's server choice reads
// (PROGRAM, HOSTNAME, PORT, STATUS, MEM_USAGE, MEM_PROGRAM, LAST_UPDATE).
// Every server answers the load query TAppServerStatus.Carga (memory in use on
// its machine, in percent, its own resident memory in KB and the machine's
// memory in KB); a server that cannot be reached or refuses is listed with
// STATUS "I", as is one not probed yet.
//
// The client takes the first AUXILIAR row in the order STATUS, MEM_USAGE,
// MEM_PROGRAM (ties in list order). Between two probes of a server the list
// accounts for the clients it has sent there: each answer charges the row its
// client will take with what a session costs (the server's resident memory,
// and the memory in use of every server listed on that machine), so clients
// asking together are sent to different servers. A probe replaces the charged
// figures with measured ones.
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
    qint64 memTotalKb = 0;  // the machine's memory, from the last probe (0: unknown)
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
    // The first entry that is not PROGRAM:HOST:PORT with a port from 1 to
    // 65535; empty when every one is.
    static QString malInformado(const QStringList& entries);
    ~RedirectList();

    net::TransportSettings transport;  // to reach the listed servers
    int probeTimeoutMs = 3000;         // per server
    int probeIntervalMs = 5000;        // between rounds
    bool probe = true;                 // false: the state is set by hand and kept
    int sessionCostKb = 2048;          // what a client's session adds to a server's memory

    // The prober runs while the service does (AppServer start and stop).
    void startProbing();
    void stopProbing();
    // One round over the entries, each updated as its answer arrives.
    void refresh();
    // The data packet of the last known state, with the charge of the answers
    // given since the probes; then charges the row this answer's client takes.
    QByteArray packet();
    // Blocks until `count` rounds have ended since the prober started (tests).
    void waitForRounds(int count);

    std::mutex mutex;
    QList<RedirectEntry> entries;

private:
    // The entry a client takes from the list as it stands (-1: none active).
    qsizetype firstChoice() const;
    void charge(qsizetype i);
    // The probe's answer for entry i: its figures, and its machine's memory in
    // use for every active entry on the same host.
    void measured(qsizetype i, double memUsage, int memProgram, qint64 memTotalKb);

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

// The load of this process and machine.
struct Load {
    double memUsage = 0;    // the machine's memory in use, %
    int memProgram = 0;     // this process's resident memory, KB
    qint64 memTotalKb = 0;  // the machine's memory, KB
};
Load currentLoad();

// "TAppServerStatus.Carga()": answers [MEM_USAGE, MEM_PROGRAM, machine memory
// in KB] (a result of kind variant, a list of the three values).
class TAppServerStatus : public ServerClass {
public:
    using ServerClass::ServerClass;
    QCborArray dispatch(const QString& method, const QCborArray& args, CallContext& ctx) override;
};

}  // namespace server
