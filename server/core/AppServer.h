#pragma once
// The application server: a TCP listener that gives every connection its own
// session on its own thread. start() binds (port 0 picks a free one) and
// accepts; bind() alone holds the port while the caller readies what the
// sessions need. stop() closes the listener, ends every session (rolling back
// open transactions) and joins the threads.
#include <QHostAddress>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <QHash>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/FrameChannel.h"
#include "platform/net/NetSettings.h"
#include "server/core/Descriptors.h"
#include "server/core/ListenerFilter.h"
#include "server/core/LogContido.h"
#include "server/core/LoginThrottle.h"
#include "server/core/ServerClass.h"
#include "server/core/SqlSession.h"
#include "server/sql/SqliteMemory.h"

namespace server {

class Session;
struct RedirectList;

struct ServerConfig {
    QHostAddress address = QHostAddress::Any;
    quint16 port = 211;
    net::TransportSettings transport;     // filter key, user and password, limits
    bool requireAuthentication = true;    // the redirect service takes none
    // A connection that has sent no complete first message this long after it
    // was accepted is dropped (on the redirect service, which takes no login,
    // also one silent this long between calls).
    qint64 connectTimeoutMs = 10000;
    SqlSessionFactory sql;                // empty: a private in-memory SQLite per session
    QString databaseKind = QStringLiteral("ORACLE");
    QString databaseDriver = QStringLiteral("Oracle");
    QString databaseName = QStringLiteral("ZELT");
    QString mirrored = QStringLiteral("N");
    std::shared_ptr<RedirectList> redirect;  // set in redirect mode
    int maxSessions = 1000;                  // connections served at once; more are refused with a message
    // Connections one address may hold before they have logged in (on the
    // redirect service, which takes no login, for their whole life), so one
    // address cannot take the slots of the others. More from it wait, without a
    // thread, for one of its slots (freed as a login completes or such a
    // connection ends), at most pendingWaitMs, then are refused. Refused at
    // once: beyond maxWaitingPerAddress waiting from the address, or when every
    // slot of the address is held by a connection that has sent no byte for
    // kSilentSlotMs.
    int maxPendingPerAddress = 16;
    // Connections without login from all addresses together, counted apart
    // from the sessions (maxSessions counts logged-in ones only), so silent
    // peers never take a user's session. When they are all held, a new
    // connection waits for a place as one beyond its address's cap does;
    // once it has sent bytes (a client speaks at once), whatever its address,
    // it takes the place of the oldest silent one (no byte for kSilentSlotMs)
    // of the address holding the most.
    int maxPendingConnections = 1024;
    int maxWaitingPerAddress = 256;
    qint64 pendingWaitMs = 10000;
    // An address turned away (see AppServer::kDroppedTurnAwayMs) is also
    // dropped by the system before the listener sees it, for the rest of its
    // time (see ListenerFilter); false: each of its connections is accepted
    // and refused.
    bool dropTurnedAway = true;
    // Bytes every session's messages may make the server hold at once (see
    // MessageBudget); a message that finds no room within kBudgetWaitMs is refused.
    qint64 messageBudgetBytes = qint64(1024) * 1024 * 1024;
    qint64 statementTimeoutMs = 300000;      // a statement running longer is interrupted (0: no limit)
    // A transaction that holds the database's write lock and gets no call for
    // this long is rolled back, so it stops holding up every writer (0: never).
    qint64 transactionIdleMs = 30000;
    qint64 idleTimeoutMs = qint64(8) * 3600 * 1000;  // a logged-in session silent this long ends (0: never)
    ServerClock clock;                       // time and waits (tests replace them)
    std::function<void(const QString&)> log;  // operator log lines; empty: standard error
    // Every line written as it comes (tests that read each one); else lines
    // of one kind at most once a second, the others counted (LogContido).
    bool logEveryLine = false;
    // The open files the server may hold (0: the process's soft limit when
    // the server is made); maxSessions and maxPendingConnections are brought
    // within it (see Descriptors.h).
    qint64 openFilesLimit = 0;
    // Starts a session's thread; empty: std::thread (tests make it fail).
    std::function<std::thread(std::function<void()>)> startThread;
};

// The server-wide budget for the bytes received messages make the server hold
// (their frames, expanded payloads, values and texts, as net::MessageBudget
// estimates them). A message that does not fit waits for others to finish, at
// most kBudgetWaitMs, then is refused.
// It is also the store the database's work for a call is counted in while the
// answer is built (SqliteMemoryScope).
// Shares under kSmallShareBytes (a login's, an answer of about a megabyte)
// may use the whole capacity; larger ones leave an eighth of it free, so
// large answers nobody reads never hold up the small calls of the other
// users. A share larger than seven eighths of the capacity may use it all.
class MessageBudget : public net::MessageBudget, public MemoryStore {
public:
    static constexpr qint64 kBudgetWaitMs = 5000;
    static constexpr qint64 kSmallShareBytes = qint64(4) << 20;
    MessageBudget(qint64 capacity, const ServerClock& clock, std::function<bool()> stopping)
        : capacity_(capacity), clock_(clock), stopping_(std::move(stopping))
    {
    }
    void take(qint64 bytes) override { takeWithin(bytes, 0); }
    void takeMore(qint64 bytes, qint64 held) override { takeWithin(bytes, held); }
    void give(qint64 bytes) override;
    Taken takeBytes(qint64 bytes, qint64 held) override;
    void giveBytes(qint64 bytes) override { give(bytes); }
    qint64 ceilingFor(qint64 bytes) const override { return limitFor(bytes); }
    qint64 capacity() const override { return capacity_; }
    qint64 inUse() const;
    // Waits at most `timeoutMs` until at least `bytes` are in use (tests).
    bool waitForInUse(qint64 bytes, int timeoutMs);

private:
    // Takes `bytes` for a share that holds `held` already, once the bytes in
    // use leave them room under the whole share's limit; a whole share past
    // that limit is refused at once.
    void takeWithin(qint64 bytes, qint64 held);
    // What a share of `bytes` may bring the bytes in use up to.
    qint64 limitFor(qint64 bytes) const
    {
        const qint64 large = capacity_ - capacity_ / 8;
        return bytes < kSmallShareBytes || bytes > large ? capacity_ : large;
    }

    qint64 capacity_;
    const ServerClock& clock_;
    std::function<bool()> stopping_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    qint64 used_ = 0;
};

// The classes every server offers: TdmConexaoServer and the load query. The
// redirect mode offers TdmRedirecionaDatasnap and the load query.
void registerStandardClasses(ServerClassRegistry& registry);
void registerRedirectClasses(ServerClassRegistry& registry);

class AppServer {
public:
    AppServer(ServerConfig config, ServerClassRegistry classes);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    // Binds the port and holds it without accepting (a client that connects
    // waits in the backlog); false with `error` when the port is taken. A
    // server that may not serve after all is stopped without having served.
    bool bind(QString* error = nullptr);
    // Binds (unless bound) and starts accepting; false with `error` when the port is taken.
    bool start(QString* error = nullptr);
    void stop();
    quint16 port() const { return port_; }

    // maxSessions and maxPendingConnections as the open-files limit lets them be.
    const ServerConfig& config() const { return config_; }
    const DescriptorPlan& descriptors() const { return plan_; }
    const ServerClassRegistry& classes() const { return classes_; }

    int sessionCount() const;
    // Blocks until at most `count` sessions are open (tests wait for a dropped
    // client's session to end); with `timeoutMs`, at most that long, answering
    // whether the count was reached.
    void waitForSessionCount(int count);
    bool waitForSessionCount(int count, int timeoutMs);
    // Session threads started and not yet joined.
    int threadCount() const;
    // Connections waiting for a slot of their address; with `timeoutMs`, waits
    // at most that long until exactly `count` wait (tests).
    int waitingCount() const;
    bool waitForWaitingCount(int count, int timeoutMs);
    // Waits at most `timeoutMs` until exactly `count` connections are without
    // login (tests).
    bool waitForPendingCount(int count, int timeoutMs);
    // Waits at most `timeoutMs` until exactly `count` addresses are dropped
    // by the system (tests).
    bool waitForDroppedAddresses(int count, int timeoutMs);
    // Segments the system has dropped on the listening socket (-1: it does
    // not say, or the server does not listen).
    qint64 listenerDrops() const;
    MessageBudget& messageBudget() { return budget_; }
    bool stopping() const { return stopping_; }

    // A line for the operator (config().log, else standard error), bounded
    // by kind unless config().logEveryLine.
    void log(const QString& line) const;
    LoginThrottle& loginThrottle() { return throttle_; }

    // Connections waiting to be accepted by the listener.
    static constexpr int kListenBacklog = 1024;
    // A slot held by a connection that has sent no byte for this long counts
    // as held silent: when all of its address's are, a new connection of the
    // address is refused, not queued.
    static constexpr qint64 kSilentSlotMs = 2000;
    // Connections waiting for a slot, all addresses together (fewer when the
    // open-files limit is short).
    static constexpr int kMaxWaiting = 1024;
    static constexpr size_t kMaxRefused = 256;
    // An address whose connection lost its place without having sent its
    // first message is turned away at once, for this long, when every place
    // to wait is held: a peer that reconnects as soon as it is dropped would
    // otherwise push out another silent one each time, in a loop as fast as
    // it reconnects.
    static constexpr qint64 kDroppedTurnAwayMs = 10000;
    // How often the listener looks at the connections waiting and refused
    // when no slot has freed.
    static constexpr qint64 kListenerRoundMs = 20;
    // The addresses the system drops (ListenerFilter) are brought up to date
    // at most this often: a new program costs the system about a millisecond
    // for a thousand addresses, and a flood turns some away every moment.
    static constexpr qint64 kFilterRefreshMs = 250;
    // Connections turned away are logged one line in this time at most.
    static constexpr qint64 kTurnedAwayLogMs = 1000;

private:
    friend class Session;
    void listenLoop();
    // Takes the connections waiting in the backlog; false when the process
    // has no descriptor for them now.
    bool acceptAll(int listenFd);
    void accept(qintptr handle, const QString& peer);
    // Starts the session of a connection whose slot is taken (open_ and the
    // address's count already include it).
    void launch(qintptr handle, const QString& peer);
    // Gives waiting connections the slots freed since, and refuses those that
    // waited too long (listener thread).
    void admitWaiting();
    // Why a connection beyond its address's cap is refused instead of queued
    // (empty: it may wait). Called with mutex_ held.
    QString floodReason(const QString& peer) const;
    void sessionEnded(qint64 id, const QString& peer, bool pending);
    // The session has logged in: it no longer counts against its address's
    // cap nor among the connections without login, and counts as a session.
    // False (and logged) when the sessions are at their bound: the session
    // stays without login and must end.
    bool loggedIn(const QString& peer);
    // The refusal of a client when the sessions are at their bound, and its log line.
    QString sessionsFullText() const;
    QString sessionsFullLog() const;
    // A slot of `peer` is free (mutex_ held): wakes the listener if someone waits for it.
    void slotFreed(const QString& peer);
    // Every place to wait is held: takes out the connection that has waited
    // the longest without sending a whole first message (mutex_ held); its
    // handle, -1 when none, and its address in `peer`.
    struct Waiting;
    Waiting giveWaitingPlace(QString& peer);
    QString tooManyWithoutLoginText() const;
    // Every connection without login is held: makes room for one from `peer`
    // that has spoken by ending the oldest silent connection of the address
    // holding the most, whatever `peer` holds (mutex_ held); false when none
    // is silent. `logLine` says which.
    bool makeRoomFor(const QString& peer, QString& logLine);
    void joinFinished();
    // A session has freed memory (gone idle): the listener gives it back.
    void memoryFreed() { returnMemoryDue_ = true; }
    // Gives the memory of ended sessions back to the system, at most once
    // every kReturnMemoryEveryMs (listener thread only).
    void returnEndedSessionsMemory();
    void refuse(qintptr handle, const QString& text, const QString& logLine);
    // Writes a line of the log as it comes.
    void writeLog(const QString& line) const;
    void drainRefused(bool all);

    ServerConfig config_;
    DescriptorPlan plan_;
    ServerClassRegistry classes_;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread listener_;

    struct Running {
        std::shared_ptr<Session> session;
        std::thread thread;
    };
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<qint64, Running> sessions_;
    // Sessions whose thread has returned or is returning: joined before the
    // next connection is taken, so threads never pile up under a stream of
    // short connections.
    std::vector<qint64> finished_;
    int open_ = 0;      // connections served, with and without login
    int loggedIn_ = 0;   // sessions logged in (bounded by maxSessions)
    int pendingAll_ = 0;  // connections without login, all addresses together
    struct Waiting {
        qintptr handle;
        qint64 sinceMs;  // server clock
    };
    struct Address {
        int pending = 0;               // connections not logged in
        std::deque<Waiting> waiting;   // connections waiting for a slot, oldest first
    };
    QHash<QString, Address> addresses_;  // addresses with connections pending or waiting
    // Addresses whose silent connection gave its place to another, and until
    // when (server clock) they are turned away instead of taking one.
    QHash<QString, qint64> droppedUntil_;
    // Notes that a silent connection of `peer` gave its place (mutex_ held).
    void droppedSilent(const QString& peer);
    bool turnedAway(const QString& peer);
    // The log line of a connection turned away (mutex_ held): the first one,
    // then none within kTurnedAwayLogMs of the last written, only counted.
    QString turnedAwayLine(const QString& peer);
    // The line for those counted and not written, once kTurnedAwayLogMs has
    // passed since the last or the server stops (empty: none due).
    QString turnedAwaySince(bool stopping = false);
    // Addresses turned away whose attempts the system drops (listener thread
    // only), and how many it drops now (mutex_).
    std::unique_ptr<ListenerFilter> filter_;
    int droppedAddresses_ = 0;
    std::atomic<int> listenFd_{-1};
    // Gives the system the addresses turned away as they change, at most
    // once every kFilterRefreshMs (listener thread).
    void refreshFilter();
    qint64 filterRefreshedMs_ = 0;
    qint64 turnedAwayLoggedMs_ = 0;
    qint64 turnedAwayUnlogged_ = 0;
    QString lastTurnedAway_;
    int waiting_ = 0;                    // all addresses together
    int wakeFd_ = -1;                    // wakes the listener when a slot frees
    qint64 nextSession_ = 1;
    LoginThrottle throttle_;
    MessageBudget budget_;
    mutable LogContido logBound_;
    // Refused connections (listener thread only): their error frame is out and
    // what the peer still sends is read until it closes, so the frame is not
    // lost to a reset; closed at the latest after kRefusedLingerMs.
    struct Refused {
        int fd;
        qint64 untilMs;
    };
    std::vector<Refused> refused_;
    // Threads have been joined, or sessions gone idle, since memory was last given back.
    std::atomic<bool> returnMemoryDue_{false};
    qint64 memoryReturnedMs_ = 0;
    static constexpr qint64 kReturnMemoryEveryMs = 1000;
    static constexpr qint64 kRefusedLingerMs = 2000;

    std::mutex startMutex_;
    std::condition_variable started_;
    bool startDone_ = false;
    bool accepting_ = false;  // start() has opened the bound port to connections
    QString startError_;
};

}  // namespace server
