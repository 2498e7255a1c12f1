#pragma once
// One client connection on the server: its own thread, socket, database
// connection and transaction, its server class instances and session values.
// A dropped connection rolls back whatever transaction it left open.
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <memory>

#include "server/core/LoginThrottle.h"
#include "server/core/ServerClass.h"
#include "server/core/SqlSession.h"

namespace net {
class FrameChannel;
}

namespace server {

class AppServer;

class Session {
public:
    Session(AppServer& server, qintptr descriptor, qint64 id, const QString& peer);
    ~Session();

    // The thread body: serves the connection until it closes or the server stops.
    void run();
    // Wakes the session's blocking read from another thread (server stop).
    void interrupt();

    qint64 id() const { return id_; }
    AppServer& server() { return server_; }

    // The session's database connection, opened on first use.
    SqlSession& sql();
    bool hasSql() const { return sql_ != nullptr; }
    // A second connection for the server's own bookkeeping (counters, the
    // keep-alive's validity), committed on its own apart from the client's
    // transaction; the session's own connection when there is no database
    // file (a private in-memory database has no second connection).
    SqlSession& sideSql();

    // A session without calls for this long gives back the pages its database
    // connections cache, and the server its freed heap.
    static constexpr qint64 kIdleMemoryMs = 10000;

    // The peer's address ("127.0.0.1"), as the login log and delay know it.
    const QString& peer() const { return peer_; }
    // True when the peer has sent no complete first message, no byte for `ms`
    // or more (counted from the connection's accept until its first byte), and
    // nothing waits to be read (`now` on the server clock): a peer that sends,
    // however slowly, is not silent. Any thread.
    bool silentFor(qint64 now, qint64 ms);
    // A password check from this session's peer, for the server's throttle
    // (its clock, log and stop); the route names it in the log.
    LoginThrottle::Attempt passwordAttempt(const QString& route, const QString& user);
    // The answer to a check the throttle refused.
    static QString tooManyAttempts(qint64 retryAfterMs);

    // Connection parameters the client sent (the password is not kept).
    const QMap<QString, QString>& params() const { return params_; }
    // Server-side values of the session, by name.
    QVariantMap values;

    // Ends a connection without login whose place another needs (the
    // listener, any thread); false when it was already ended so.
    bool evict();
    bool evicted() const { return evicted_; }

    // Closes the connection at once (the current call gets no answer): the
    // test classes use it to play a server that vanishes mid-call.
    void dropConnection();

private:
    void serve();
    // False (and the refusal answered, logged and counted) when the connect
    // message's user or password is wrong.
    bool authenticate(const QString& user, const QString& password);
    bool idleTooLong();
    void releaseIdleMemory();
    // Rolls back a transaction that holds the write lock and has had no call
    // for the configured time.
    void checkIdleTransaction();
    // Why a running statement must stop (server stopping, client gone); empty: go on.
    QString statementStop();
    QString holderName() const;
    QCborArray call(qint64 id, const QString& method, const QCborArray& args);
    // The answer to a call whose answer found no room in the memory for
    // messages (`bytes`: its whole share), logged: for now, or (`never`) for
    // good, naming the largest answer the memory holds, or, when its rows
    // were within that (`rowBytes`) and the database's values for them
    // (`values`) made the share pass, those values.
    QString answerRefused(const QString& method, qint64 bytes, bool never, qint64 values = 0, qint64 rowBytes = 0);
    void endSession();

    class Context;
    AppServer& server_;
    qintptr descriptor_;
    qint64 id_;
    std::mutex fdMutex_;
    int fd_ = -1;
    std::unique_ptr<net::FrameChannel> channel_;
    std::unique_ptr<SqlSession> sql_;
    std::unique_ptr<SqlSession> side_;
    QHash<QString, std::shared_ptr<ServerClass>> classes_;
    QMap<QString, QString> params_;
    QString peer_;
    qint64 lastActivityMs_ = 0;
    qint64 lastWorkMs_ = 0;  // the last answer to a call other than the keep-alive
    bool pending_ = true;    // counted against the address's cap of connections without login
    bool dropped_ = false;
    bool idle_ = false;
    bool silent_ = false;    // dropped for sending nothing before login
    bool memoryReleased_ = false;  // since the last call
    qint64 acceptedMs_ = 0;  // server clock
    std::atomic<bool> heard_{false};  // the first message has arrived
    std::atomic<bool> evicted_{false};  // its place without login was given to another
    std::atomic<qint64> lastBytesMs_{0};  // server clock: the peer's last bytes before its first message
};

}  // namespace server
