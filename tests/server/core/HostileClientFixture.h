#pragma once
// What the hostile-client tests share: a server whose clock, waits and log
// the test holds, a socket that speaks frames by hand from any loopback
// address, the messages it sends and the process's memory figures.
#include <QCborArray>
#include <QCborMap>
#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>
#include <condition_variable>
#include <functional>
#include <thread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <system_error>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/FrameChannel.h"
#include "platform/net/Memory.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/WireMessage.h"
#include "proxy/TdmConexaoServerClient.h"
#include "server/core/AppServer.h"
#include "server/core/Session.h"
#include "tests/support/StandInConnection.h"
#include "tests/support/TestSupport.h"


namespace hostile {


// The process's resident memory, in KB.
inline qint64 ResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The most this process has held resident since the last ResetPeakKb().
inline qint64 PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
inline bool ResetPeakKb()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A server whose clock, waits and log the test holds.
struct Harness {
    std::atomic<qint64> now{1000000};
    std::mutex m;
    std::condition_variable waiting;
    QStringList logged;
    QList<qint64> waits;
    bool hold = false;  // waits block until released
    int held = 0;
    std::unique_ptr<server::AppServer> server;

    // The log is read line by line unless `boundedLog`: then it is the
    // operator's, lines of one kind at most once a second. Unless `accepting`,
    // the server only holds its port (connections wait in the backlog) until
    // the test starts it.
    explicit Harness(server::ServerConfig config = {}, bool boundedLog = false, bool accepting = true)
    {
        config.logEveryLine = !boundedLog;
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.clock.nowMs = [this] { return now.load(); };
        // A wait takes no real time; the clock moves by it when it ends.
        config.clock.waitMs = [this](qint64 ms, const std::function<bool()>&) {
            std::unique_lock lock(m);
            waits << ms;
            ++held;
            waiting.notify_all();
            waiting.wait(lock, [this] { return !hold; });
            --held;
            now += ms;
        };
        config.log = [this](const QString& line) {
            {
                std::lock_guard lock(m);
                logged << line;
            }
            waiting.notify_all();
        };
        server::ServerClassRegistry classes;
        server::registerStandardClasses(classes);
        server = std::make_unique<server::AppServer>(config, classes);
        QString error;
        if (!(accepting ? server->start(&error) : server->bind(&error)))
            throw Exception(error);
    }
    QStringList logLines()
    {
        std::lock_guard lock(m);
        return logged;
    }
    // Waits at most `timeoutMs` until the log has at least `count` lines.
    bool waitForLogLines(qsizetype count, int timeoutMs)
    {
        std::unique_lock lock(m);
        return waiting.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return logged.size() >= count; });
    }
    QList<qint64> takeWaits()
    {
        std::lock_guard lock(m);
        return std::exchange(waits, {});
    }
    void holdWaits(bool on)
    {
        {
            std::lock_guard lock(m);
            hold = on;
        }
        waiting.notify_all();
    }
    void waitUntilHeld(int count)
    {
        std::unique_lock lock(m);
        waiting.wait(lock, [&] { return held >= count; });
    }
};

// The IPv4 address `dotted` and `port` as a socket takes them.
inline sockaddr_in Ipv4(const char* dotted, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, dotted, &a.sin_addr);
    return a;
}

// A socket that speaks frames by hand; reads are bounded. `from` is the
// loopback address it comes from (every 127.x.y.z is this machine).
struct Raw {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    explicit Raw(quint16 port, const char* from = nullptr)
    {
        if (from) {
            const sockaddr_in b = Ipv4(from, 0);
            EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&b), sizeof b), 0);
        }
        const sockaddr_in a = Ipv4("127.0.0.1", port);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    // A connection made elsewhere, now blocking.
    struct Adopt {};
    Raw(Adopt, int made) : fd(made)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) & ~O_NONBLOCK);
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Raw() { ::close(fd); }
    void send(const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t w = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (w <= 0)
                return;  // the server may close before everything went
            at += w;
        }
    }
    // The next message (of at most `maxBytes`), or an empty map when the
    // connection closed first.
    QCborMap message(qint64 maxBytes = 1 << 20)
    {
        net::FrameReader reader(maxBytes);
        QByteArray payload;
        quint8 flags = 0;
        while (!reader.next(payload, flags)) {
            char buf[4096];
            const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r <= 0)
                return {};
            reader.append(QByteArray(buf, r));
        }
        rest_ = QByteArray();
        return QCborValue::fromCbor(payload).toMap();
    }
    // True when the server closed the connection (within the read timeout).
    bool closedByServer()
    {
        char buf[4096];
        for (;;) {
            const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r == 0)
                return true;
            if (r < 0)
                return errno == ECONNRESET;
        }
    }
    QByteArray rest_;
};

// A connection attempt left to the system: the connect is started and not
// waited for, so a test sees whether it was answered.
struct Attempt {
    int fd;
    Attempt(const sockaddr* to, socklen_t toLen, const sockaddr* from, socklen_t fromLen)
        : fd(::socket(to->sa_family, SOCK_STREAM | SOCK_NONBLOCK, 0))
    {
        if (from) {
            EXPECT_EQ(::bind(fd, from, fromLen), 0);
        }
        const int made = ::connect(fd, to, toLen);
        const int why = errno;
        EXPECT_TRUE(made == -1 && why == EINPROGRESS) << made << " " << why;
    }
    // From the IPv4 address `from` to the port on 127.0.0.1.
    static Attempt v4(quint16 port, const char* from)
    {
        const sockaddr_in a = Ipv4("127.0.0.1", port), b = Ipv4(from, 0);
        return Attempt(reinterpret_cast<const sockaddr*>(&a), sizeof a, reinterpret_cast<const sockaddr*>(&b), sizeof b);
    }
    Attempt(Attempt&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    int release() { return std::exchange(fd, -1); }
    ~Attempt()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Still waiting for its SYN to be answered.
    bool unanswered() const
    {
        tcp_info info{};
        socklen_t len = sizeof info;
        return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_state == TCP_SYN_SENT;
    }
    // Its SYN has gone unanswered long enough for its system to send it again.
    bool triedAgain() const
    {
        tcp_info info{};
        socklen_t len = sizeof info;
        return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_state == TCP_SYN_SENT &&
               info.tcpi_total_retrans > 0;
    }
    // Waits at most `timeoutMs` for the connection to be made.
    bool connected(int timeoutMs) const
    {
        pollfd p{fd, POLLOUT, 0};
        int error = -1;
        socklen_t len = sizeof error;
        return ::poll(&p, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
};

// Waits at most `timeoutMs` until `done` holds (asked again as fast as it answers).
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Waits (at most `timeoutMs`) until the server has read every byte `raw` sent:
// its end of the connection has nothing left in the system's receive queue
// (/proc/net/tcp, "rx_queue" of the socket from the server's port to raw's).
inline bool ServerReadAll(const Raw& raw, quint16 serverPort, int timeoutMs)
{
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(raw.fd, reinterpret_cast<sockaddr*>(&local), &len);
    const QByteArray ports = QByteArray::number(serverPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray rawPort = QByteArray::number(ntohs(local.sin_port), 16).toUpper().rightJustified(4, '0');
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile f(QStringLiteral("/proc/net/tcp"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 4 && fields[1].endsWith(':' + ports) && fields[2].endsWith(':' + rawPort) &&
                fields[4].endsWith(":00000000"))
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

inline QByteArray Frame(const QByteArray& payload, quint8 flags = 0)
{
    return net::makeFrame(payload, flags);
}

// A compressed payload as the zlib filter sends it: the expanded size first.
inline QByteArray Deflated(const QByteArray& plain)
{
    return qCompress(plain, 9);  // a 4-byte big-endian size, then the zlib stream
}

inline QByteArray ConnectMessage()
{
    QCborMap p;
    for (const QString& line : testsupport::StandInParams(0))
        if (!line.startsWith(QLatin1String("Filters=")))
            p.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return QCborMap{{net::msg::kType, net::msg::kConnect}, {net::msg::kParams, p}}.toCborValue().toCbor();
}

inline QByteArray CallMessage(qint64 id, const QString& method, const QCborArray& args = {})
{
    return QCborMap{{net::msg::kType, net::msg::kCall}, {net::msg::kId, id}, {net::msg::kMethod, method}, {net::msg::kArgs, args}}
        .toCborValue()
        .toCbor();
}

// CBOR map {"t": "connect", "p": [null x n]} (or "a" of a call), written by hand.
inline QByteArray NullsMessage(const char* kind, quint32 n)
{
    QByteArray b;
    b += char(0xA2);
    b += char(0x61) + QByteArray("t") + char(0x60 + qstrlen(kind)) + QByteArray(kind);
    b += char(0x61) + QByteArray(qstrcmp(kind, "call") == 0 ? "a" : "p");
    b += char(0x9A);
    char len[4];
    qToBigEndian<quint32>(n, len);
    b += QByteArray(len, 4);
    b += QByteArray(qsizetype(n), char(0xF6));
    return b;
}

inline QString ErrorOf(Raw& raw)
{
    return raw.message().value(net::msg::kError).toString();
}

// A login with this connection password: true when it got in, else false
// with the server's text in `error`.
inline bool LogsIn(Harness& h, const QString& password, QString* error = nullptr)
{
    TSQLConnection c;
    c.Params = testsupport::StandInParams(h.server->port());
    c.Params.replaceInStrings(QRegularExpression(QStringLiteral("^DSAuthenticationPassword=.*$")),
                              QStringLiteral("DSAuthenticationPassword=") + password);
    try {
        c.Open();
        return true;
    } catch (const Exception& e) {
        if (error)
            *error = e.Message;
        return false;
    }
}

}  // namespace hostile
