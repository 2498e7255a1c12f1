// The web API stand-in against peers that hold its connections (see WebPeersBench.h).
#include "bench/server/WebPeersBench.h"

#include "bench/server/RawPeer.h"
#include "bench/server/StandInPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One `appserver --web` on a free loopback port, its open files limited to
// `maxFiles` (0: as the bench's).
class StandIn {
public:
    // Returns false when no port was read, and callers then leave at once. The destructor still
    // stops a process that is running, so a failed start needs no clean-up.
    bool start(const QString& appserver, rlim_t maxFiles, QTextStream& out)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        if (maxFiles > 0)
            process_.setChildProcessModifier([maxFiles] {
                // The modifier runs in the child between fork and exec, so the bench keeps its own
                // limit and can open more sockets than the server may. Soft and hard limit are
                // both set.
                const rlimit limit{maxFiles, maxFiles};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        process_.start(appserver, {QStringLiteral("--web"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--port"), QStringLiteral("0")});
        port = ReadListeningPort(process_, printed_, 30000);
        if (port == 0)
            out << "the web stand-in gave no port: " << printed_ << "\n";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return port != 0;
    }
    ~StandIn()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            process_.waitForFinished(10000);
        }
    }
    // Resident memory, KB; its high-water mark with "VmHWM:".
    qint64 rss(const char* which = "VmRSS:") const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        f.open(QIODevice::ReadOnly);
        // The value is cut off after six characters, the length of both "VmRSS:" and "VmHWM:"; a
        // key of another length would need another offset. No matching line gives -1.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(which))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    // Processor time so far (user and system), ms.
    qint64 cpuMs() const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(process_.processId()));
        f.open(QIODevice::ReadOnly);
        // The command name stands in parentheses and may hold spaces, so fields are counted from
        // behind the first ')'. Index 0 is then the state, 11 the user ticks and 12 the system
        // ticks; at 100 ticks a second, 250 ticks give 2500 ms.
        const QList<QByteArray> fields = f.readAll().split(')').value(1).trimmed().split(' ');
        return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
    }
    // The lines it logged so far.
    int logLines(const QByteArray& start)
    {
        // Waits at most 100 ms for new output and adds it to what start() already read, so the
        // count covers the whole run. The leading line break makes only line beginnings match.
        process_.waitForReadyRead(100);
        printed_ += process_.readAll();
        return int(printed_.count("\n" + start));
    }
    quint16 port = 0;

private:
    QProcess process_;
    QByteArray printed_;
};

// Whether the stand-in still holds the peer's connection (what it sent is read and dropped).
bool StillOpen(int fd)
{
    char sink[4096];
    ssize_t n;
    // Pending data has to be drained first, or an answer sent just before a close would hide the
    // close. After it, 0 means the server closed, EAGAIN means open with nothing to read, and
    // another error such as a reset counts as closed.
    while ((n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT)) > 0) {
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

int CountOpen(const std::vector<int>& peers)
{
    // Call this before CloseAll: it works on live descriptors, and it also swallows whatever the
    // server had answered.
    return int(std::count_if(peers.begin(), peers.end(), StillOpen));
}

void CloseAll(std::vector<int>& peers)
{
    for (const int fd : peers)
        ::close(fd);
    peers.clear();
}

// A user's POST of a body of `bytes` (a JSON object) to the reform-tax route:
// the answer's status and the time to it, "no answer" past 20 s.
QString UserPost(quint16 port, qint64 bytes)
{
    QElapsedTimer t;
    t.start();
    const int fd = RawConnect(port, 20);
    if (fd < 0)
        return QStringLiteral("no connection");
    const timeval wait{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    QByteArray body = R"({"NCM":"87032100","BaseCalculo":100.00,"Obs":")";
    // The opening text is 46 bytes and the ending 2, so 2000 asked for gives 1952 letters and a
    // body of exactly 2000. Below 48 the filler is empty and the body stays at 48 bytes.
    body += QByteArray(std::max<qint64>(0, bytes - body.size() - 2), 'a') + "\"}";
    SendAll(fd, "POST /api/fiscal/tributacao HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nConnection: close\r\n"
                "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    char answer[256];
    const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
    ::close(fd);
    // Only the first piece received is looked at: "HTTP/1.1 200 OK" loses its first nine
    // characters and leaves "200 OK". A timeout, an error and a close without data all end as "no
    // answer".
    const QByteArray status = n > 0 ? QByteArray(answer, int(n)).split('\r').value(0).mid(9) : QByteArray("no answer");
    return QStringLiteral("%1 in %2 s").arg(QString::fromLatin1(status)).arg(double(t.elapsed()) / 1000.0, 0, 'f', 2);
}

// `count` connections that send nothing: memory and processor time with
// them, a user's POST meanwhile, how many are still connected 15 s on.
void Idle(const QString& appserver, int count, rlim_t maxFiles, QTextStream& out)
{
    // Each scenario starts a process of its own, so memory and processor time from an earlier one
    // cannot leak into its figures.
    StandIn web;
    if (!web.start(appserver, maxFiles, out))
        return;
    const qint64 idle = web.rss();
    const qint64 cpuBefore = web.cpuMs();
    QElapsedTimer t;
    t.start();
    std::vector<int> peers;
    // Failed connects are skipped, so the number still open can be below `count` even if the
    // server dropped nobody.
    for (int i = 0; i < count; ++i)
        if (const int fd = RawConnect(web.port, 2); fd >= 0)
            peers.push_back(fd);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const qint64 with = web.rss();
    const QString user = UserPost(web.port, 2000);
    std::this_thread::sleep_for(std::chrono::seconds(13));
    const qint64 cpu = web.cpuMs() - cpuBefore;
    const qint64 elapsed = t.elapsed();
    const int open = CountOpen(peers);
    // Read before CloseAll, so lines the server logs because the bench hangs up are not counted.
    const int logged = web.logLines("appserver: Conexão");
    CloseAll(peers);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Each arg() fills the lowest number left, not the next place in the text: the elapsed time is
    // %10 and therefore comes last, though it is printed in the middle.
    out << QStringLiteral("web stand-in, %1 connections sending nothing%2: resident idle %3 MB, with them %4 MB, "
                          "processor %5 s in %10 s, a user's POST: %6, still connected 15 s on: %7, log lines: %8, "
                          "after they closed %9 MB\n")
               .arg(count)
               .arg(maxFiles ? QStringLiteral(" (open files limited to %1)").arg(maxFiles) : QString())
               .arg(idle / 1024)
               .arg(with / 1024)
               .arg(double(cpu) / 1000.0, 0, 'f', 1)
               .arg(user)
               .arg(open)
               .arg(logged)
               .arg(web.rss() / 1024)
               .arg(double(elapsed) / 1000.0, 0, 'f', 1)
           << Qt::flush;
}

// `count` peers each send `head` and `whole` bytes after it, then a byte of
// the rest every `everyMs` (none: they stall): memory at most with them, a
// user's 200 KB POST 2 s in and 15 s in, how many are still connected 20 s on.
void Trickling(const QString& appserver, const QString& what, int count, const QByteArray& head, qint64 whole, int everyMs,
               QTextStream& out)
{
    StandIn web;
    if (!web.start(appserver, 0, out))
        return;
    const qint64 idle = web.rss();
    std::vector<int> peers;
    std::vector<std::thread> senders;
    std::mutex m;
    const QByteArray first = head + QByteArray(whole, ' ');
    QElapsedTimer connecting;
    connecting.start();
    // Thread t takes peers t, t + 8, t + 16 and so on, so each index is handled once. Connecting
    // and sending stay outside the lock, which guards only the shared vector.
    for (int t = 0; t < 8; ++t)
        senders.emplace_back([&, t] {
            for (int i = t; i < count; i += 8) {
                const int fd = RawConnect(web.port);
                if (fd < 0)
                    continue;
                SendAll(fd, first);
                std::lock_guard lock(m);
                peers.push_back(fd);
            }
        });
    for (std::thread& t : senders)
        t.join();
    const qint64 connectMs = connecting.elapsed();
    // A peer that never connected is missing from the vector, so it counts here along with those
    // the server has already closed.
    const int refused = count - CountOpen(peers);
    // This peak comes from samples 250 ms apart, taken once all peers have sent. The high-water
    // mark read later also covers the connecting phase and spikes between samples.
    qint64 peak = web.rss();
    QStringList users;
    QElapsedTimer t;
    t.start();
    qint64 nextByte = everyMs;
    while (t.elapsed() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        peak = std::max(peak, web.rss());
        if (everyMs > 0 && t.elapsed() >= nextByte) {
            // Some peers may be closed by now: MSG_NOSIGNAL keeps a send to them from ending the
            // bench with SIGPIPE, and MSG_DONTWAIT keeps a full socket buffer from stalling the
            // loop.
            for (const int fd : peers)
                ::send(fd, " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            // Advancing by the interval, not from the current time, keeps the schedule: if a slow
            // UserPost holds up the loop, the overdue bytes go out on the next passes.
            nextByte += everyMs;
        }
        // The list size serves as the state, so each POST runs once. If the first one blocks past
        // the 20 s, the second never runs and its place in the report stays empty.
        if ((users.size() == 0 && t.elapsed() >= 2000) || (users.size() == 1 && t.elapsed() >= 15000))
            users << UserPost(web.port, 200 * 1024);
    }
    const int open = CountOpen(peers);
    const qint64 highWater = web.rss("VmHWM:");
    CloseAll(peers);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    out << QStringLiteral("web stand-in, %1 %2 (connected and sent in %3 s, %4 answered and closed by then): resident idle %5 MB, "
                          "at most %6 MB (high-water %11 MB), a user's 200 KB POST 2 s in: %7, 15 s in: %8, still connected "
                          "20 s on: %9, after they closed %10 MB\n")
               .arg(count)
               .arg(what)
               .arg(double(connectMs) / 1000.0, 0, 'f', 1)
               .arg(refused)
               .arg(idle / 1024)
               .arg(peak / 1024)
               .arg(users.value(0), users.value(1))
               .arg(open)
               .arg(web.rss() / 1024)
               .arg(highWater / 1024)
           << Qt::flush;
}

// Heads past the limit sent whole: the answer and the time to it.
void LongHeads(const QString& appserver, QTextStream& out)
{
    StandIn web;
    if (!web.start(appserver, 0, out))
        return;
    const QList<QPair<QString, QByteArray>> cases{
        {QStringLiteral("a 70 KB header"), "GET /api/eco HTTP/1.1\r\nX-Longo: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n"},
        {QStringLiteral("a 100 KB header"), "GET /api/eco HTTP/1.1\r\nX-Longo: " + QByteArray(100 * 1024, 'x') + "\r\n\r\n"},
        {QStringLiteral("a 1 MB target"), "GET /" + QByteArray(1 << 20, 'a') + " HTTP/1.1\r\n\r\n"},
    };
    for (const auto& [what, request] : cases) {
        QElapsedTimer t;
        t.start();
        const int fd = RawConnect(web.port);
        const timeval wait{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // Sending runs in its own thread because the server may answer before it has read
        // everything; a blocked send must not keep recv from timing the answer.
        std::thread sender([fd, &request] { SendAll(fd, request); });
        char answer[256];
        const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
        const qint64 ms = t.elapsed();
        ::shutdown(fd, SHUT_RDWR);
        // The shutdown before this wakes a sender still blocked on the socket. The descriptor is
        // closed only after the join, as the thread uses it until then.
        sender.join();
        ::close(fd);
        out << QStringLiteral("web stand-in, %1 sent whole: %2 in %3 s\n")
                   .arg(what, n > 0 ? QString::fromLatin1(QByteArray(answer, int(n)).split('\r').value(0)) : QStringLiteral("no answer"))
                   .arg(double(ms) / 1000.0, 0, 'f', 2)
            << Qt::flush;
    }
}

}  // namespace

void WebPeers(const QString& appserver, QTextStream& out)
{
    // The blank line that ends a head is left out here; each scenario with a body adds its
    // Content-Length and the blank line itself.
    const QByteArray post = "POST /api/fiscal/tributacao HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    const auto stalled = [&] {
        Trickling(appserver, QStringLiteral("peers stalled after 999,900 bytes of a 1,000,000-byte body"), 200,
                  post + "Content-Length: 1000000\r\n\r\n", 999900, 0, out);
    };
    // Only the exact value "stalled" runs that scenario alone; anything else, or no value, runs
    // them all.
    if (qgetenv("ZELT_BENCH_WEB") == "stalled") {
        stalled();
        return;
    }
    Idle(appserver, 3000, 0, out);
    // More connections than the 1024 files the server may open, so this run shows how it behaves
    // once descriptors run out.
    Idle(appserver, 1100, 1024, out);
    // At a byte every 5 s the body would take 300,000 s, so no peer completes it within the 20 s
    // watched.
    Trickling(appserver, QStringLiteral("peers trickling a byte every 5 s into a 60,000-byte body"), 2000,
              post + "Content-Length: 60000\r\n\r\n", 0, 5000, out);
    Trickling(appserver, QStringLiteral("peers trickling a byte every 4 s into a 1,000,000-byte body"), 70,
              post + "Content-Length: 1000000\r\n\r\n", 0, 4000, out);
    // Each peer stops 100 bytes short, so 200 of them leave about 200 MB of unfinished bodies with
    // the server.
    stalled();
    // The head stops after the request line and only spaces follow, so the blank line that would
    // end it never comes.
    Trickling(appserver, QStringLiteral("peers sending a head a byte every 5 s"), 500, "POST /api/fiscal/tributacao HTTP/1.1\r\n", 0,
              5000, out);
    LongHeads(appserver, out);
}
