// The application server under a flood of connections that never log in,
// measured once per case and printed. Three floods, each reopening a
// connection as soon as the server drops it, for 40 s, past the 1,024 places
// without login: 80 loopback addresses (127.1.0.1 to 127.1.0.80) holding 14
// each, 1,100 addresses (127.3.0.1 on) holding one each (over IPv6 one host
// holds that many), and 1,100 addresses (127.7.0.1 on) that send 4 bytes of
// a frame header on each connection and go silent. Meanwhile a user of
// another address (127.0.0.1) logs in and asks one query every 0.8 s.
// Printed per case: the user's logins refused and their times, the server's
// session threads at most, the processor time the server took (the process's
// less the flood's and the user's threads), the connections reopened, and
// what the operator's log (lines of one kind at most once a second) took: its
// lines and bytes (goal: no login refused, every one within a second; the
// threads bounded by the places without login plus the sessions; little
// processor; the log a few lines a second).
// Run: build/bench/bench_prelogin_flood (ZELT_BENCH_FLOOD=few, many or
// partial for one of them)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/net/Memory.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"
#include "server/core/AppServer.h"
#include "tests/support/StandInConnection.h"

namespace {

constexpr int kSeconds = 40;
constexpr int kFloodThreads = 20;

// A connection from `from` to the server's loopback port; -1 when refused.
int ConnectFrom(const char* from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in b{};
    b.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &b.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&b), sizeof b) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server has closed `fd` (or refused it with a message).
bool Closed(int fd)
{
    char sink[512];
    const ssize_t r = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    return r >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

struct Flood {
    const char* name;
    QStringList addresses;  // one entry per connection held
    QByteArray sends;       // what each connection sends once open
};

// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ProcessCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Flood FewAddresses()
{
    Flood f{"80 addresses holding 14 silent connections each", {}, {}};
    for (int a = 0; a < 80; ++a)
        for (int i = 0; i < 14; ++i)
            f.addresses << QStringLiteral("127.1.0.%1").arg(a + 1);
    return f;
}

Flood ManyAddresses()
{
    Flood f{"1,100 addresses holding one silent connection each", {}, {}};
    for (int a = 0; a < 1100; ++a)
        f.addresses << QStringLiteral("127.3.%1.%2").arg(a / 250).arg(a % 250 + 1);
    return f;
}

Flood PartialHeaders()
{
    Flood f{"1,100 addresses holding one connection each that sent 4 bytes of a header", {}, QByteArray("\0\0\1\0", 4)};
    for (int a = 0; a < 1100; ++a)
        f.addresses << QStringLiteral("127.7.%1.%2").arg(a / 250).arg(a % 250 + 1);
    return f;
}

void Run(const Flood& flood, QTextStream& out)
{
    std::atomic<qint64> logLines{0}, logBytes{0};
    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    // The operator's log as it would be written, counted instead.
    config.log = [&](const QString& line) {
        ++logLines;
        logBytes += QStringLiteral("appserver: %1\n").arg(line).toUtf8().size();
    };
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    server::AppServer srv(config, classes);
    QString error;
    if (!srv.start(&error))
        qFatal("%s", qPrintable(error));

    std::atomic<bool> running{true};
    std::atomic<int> mostThreads{0};
    std::atomic<qint64> reopened{0};
    std::mutex cpuMutex;
    double benchCpu = 0;  // the flood's, the watch's and the user's threads
    const auto addCpu = [&] {
        std::lock_guard lock(cpuMutex);
        benchCpu += ThreadCpuSeconds();
    };
    const double cpuBefore = ProcessCpuSeconds();
    std::vector<std::thread> workers;
    for (int w = 0; w < kFloodThreads; ++w)
        workers.emplace_back([&, w] {
            std::vector<QByteArray> from;
            for (qsizetype i = w; i < flood.addresses.size(); i += kFloodThreads)
                from.push_back(flood.addresses[i].toLatin1());
            std::vector<int> fds(from.size(), -1);
            while (running) {
                for (size_t i = 0; i < fds.size(); ++i) {
                    if (fds[i] >= 0 && !Closed(fds[i]))
                        continue;
                    if (fds[i] >= 0) {
                        ::close(fds[i]);
                        ++reopened;
                    }
                    fds[i] = ConnectFrom(from[i].constData(), srv.port());
                    if (fds[i] >= 0 && !flood.sends.isEmpty())
                        ::send(fds[i], flood.sends.constData(), size_t(flood.sends.size()), MSG_NOSIGNAL);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            for (const int fd : fds)
                if (fd >= 0)
                    ::close(fd);
            addCpu();
        });
    std::thread watch([&] {
        while (running) {
            mostThreads = std::max(mostThreads.load(), srv.threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        addCpu();
    });
    const double userCpuBefore = ThreadCpuSeconds();

    std::this_thread::sleep_for(std::chrono::seconds(3));  // the flood holds its places
    QList<double> times;
    int refused = 0;
    QString why;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < (kSeconds - 3) * 1000) {
        QElapsedTimer t;
        t.start();
        try {
            TSQLConnection c;
            c.Params = testsupport::StandInParams(srv.port());
            c.Open();
            TdmConexaoServerClient sc(c.DBXConnection());
            sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7"));
            times << double(t.nsecsElapsed()) / 1e6;
        } catch (const Exception& e) {
            ++refused;
            why = e.Message;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    running = false;
    const double userCpu = ThreadCpuSeconds() - userCpuBefore;
    for (std::thread& w : workers)
        w.join();
    watch.join();
    const double serverCpu = ProcessCpuSeconds() - cpuBefore - benchCpu - userCpu;
    srv.stop();
    std::sort(times.begin(), times.end());
    out << QStringLiteral("%1 (%2 connections), reopened when dropped (%3 reopened) for %4 s: a user's login and query from "
                          "another address refused %5 of %6 times%7; served in %8 ms (median), %9 ms (at most); session "
                          "threads at most %10; the server's processor time %13 s; the log %11 lines, %12 bytes\n")
               .arg(QLatin1String(flood.name))
               .arg(flood.addresses.size())
               .arg(reopened.load())
               .arg(kSeconds)
               .arg(refused)
               .arg(refused + times.size())
               .arg(why.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(why))
               .arg(times.isEmpty() ? 0 : times[times.size() / 2], 0, 'f', 0)
               .arg(times.isEmpty() ? 0 : times.last(), 0, 'f', 0)
               .arg(mostThreads.load())
               .arg(logLines.load())
               .arg(logBytes.load())
               .arg(serverCpu, 0, 'f', 1)
           << Qt::flush;
}

}  // namespace

int main(int argc, char** argv)
{
    net::keepFreedMemory();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Two descriptors a connection (the bench's end and the server's).
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const QByteArray only = qgetenv("ZELT_BENCH_FLOOD");
    const std::pair<const char*, Flood> floods[] = {{"few", FewAddresses()}, {"many", ManyAddresses()}, {"partial", PartialHeaders()}};
    for (const auto& [name, flood] : floods)
        if (only.isEmpty() || only == name)
            Run(flood, out);
    return 0;
}
