// The application server under a flood of connections that never log in,
// measured once and printed: 80 loopback addresses (127.1.0.1 to 127.1.0.80)
// each hold 14 connections that send nothing (1,120, past the 1,024 places
// without login), each reopened as soon as the server drops it, for 40 s;
// meanwhile a user of another address (127.0.0.1) logs in and asks one query
// every 0.8 s. Printed: the user's logins refused and their times, and the
// server's session threads at most (goal: no login refused, every one within
// a second; the threads bounded by the places without login plus the
// sessions).
// Run: build/bench/bench_prelogin_flood
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/net/Memory.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"
#include "server/core/AppServer.h"
#include "tests/support/StandInConnection.h"

namespace {

constexpr int kAddresses = 80;
constexpr int kPerAddress = 14;
constexpr int kSeconds = 40;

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

}  // namespace

int main(int argc, char** argv)
{
    net::keepFreedMemory();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.log = [](const QString&) {};
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    server::AppServer srv(config, classes);
    QString error;
    if (!srv.start(&error))
        qFatal("%s", qPrintable(error));

    std::atomic<bool> running{true};
    std::atomic<int> mostThreads{0};
    std::atomic<qint64> reopened{0};
    std::vector<std::thread> flood;
    for (int a = 0; a < kAddresses; ++a)
        flood.emplace_back([&, a] {
            const QByteArray from = QStringLiteral("127.1.0.%1").arg(a + 1).toLatin1();
            std::vector<int> fds(kPerAddress, -1);
            while (running) {
                for (int& fd : fds) {
                    if (fd >= 0 && !Closed(fd))
                        continue;
                    if (fd >= 0) {
                        ::close(fd);
                        ++reopened;
                    }
                    fd = ConnectFrom(from.constData(), srv.port());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            for (const int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        });
    std::thread watch([&] {
        while (running) {
            mostThreads = std::max(mostThreads.load(), srv.threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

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
    for (std::thread& f : flood)
        f.join();
    watch.join();
    std::sort(times.begin(), times.end());
    out << QStringLiteral("%1 silent connections from %2 addresses, reopened when dropped (%3 reopened) for %4 s: a user's "
                          "login and query from another address refused %5 of %6 times%7; served in %8 ms (median), %9 ms "
                          "(at most); session threads at most %10\n")
               .arg(kAddresses * kPerAddress)
               .arg(kAddresses)
               .arg(reopened.load())
               .arg(kSeconds)
               .arg(refused)
               .arg(refused + times.size())
               .arg(why.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(why))
               .arg(times.isEmpty() ? 0 : times[times.size() / 2], 0, 'f', 0)
               .arg(times.isEmpty() ? 0 : times.last(), 0, 'f', 0)
               .arg(mostThreads.load())
           << Qt::flush;
    srv.stop();
    return 0;
}
