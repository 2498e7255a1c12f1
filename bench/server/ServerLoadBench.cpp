// The application server under load, measured once and printed:
//   - 30,000 short connections from 64 clients: the server's threads and the
//     process's memory maps at most and after (goal: bounded by the sessions
//     open at once, not by the connections made);
//   - 100 sessions starting at once on a demo database, each logging in,
//     registering its session row and asking one query: the time to each
//     first answer against one session alone (goal: every one within a second);
//   - 200 writers x 20 transactions: calls refused with "database is locked"
//     (goal: 0);
//   - eight frames of a few hundred KB, each carrying a 250 MB text, sent at
//     once after login: the peak resident memory against the message budget;
//   - with the appserver executable as the first argument: the time from
//     SIGTERM to its exit while a client runs a statement that never ends
//     (goal: within 5 s).
// Run: build/bench/bench_server_load build/server/appserver
// (the machine's load shows in the times: say it with the figures).
#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "db/DemoData.h"
#include "platform/net/FrameChannel.h"
#include "platform/net/Memory.h"
#include "platform/net/NetSettings.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/WireMessage.h"
#include "proxy/TdmConexaoServerClient.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/StandInConnection.h"

namespace {

int CountLines(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().count('\n'));
}

int Threads()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

qint64 StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void ResetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int RawConnect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray ConnectFrame()
{
    QCborMap p;
    for (const QString& line : testsupport::StandInParams(0))
        if (!line.startsWith(QLatin1String("Filters=")))
            p.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return net::makeFrame(QCborMap{{net::msg::kType, net::msg::kConnect}, {net::msg::kParams, p}}.toCborValue().toCbor(), 0);
}

double Percentile(QList<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size())))];
}

std::unique_ptr<server::AppServer> StartServer(const QString& database, qint64 budget = 0)
{
    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.maxPendingPerAddress = 1000;  // every client here comes from 127.0.0.1
    if (budget > 0)
        config.messageBudgetBytes = budget;
    if (!database.isEmpty())
        config.sql = server::oracleFactory(database);
    config.log = [](const QString&) {};
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    auto s = std::make_unique<server::AppServer>(config, classes);
    QString error;
    if (!s->start(&error))
        qFatal("%s", qPrintable(error));
    return s;
}

void ShortConnections(QTextStream& out)
{
    auto srv = StartServer({});
    const QByteArray hello = ConnectFrame();
    std::atomic<int> done{0}, failed{0};
    std::atomic<bool> running{true};
    int mostThreads = 0, mostMaps = 0, mostSessionThreads = 0;
    std::thread watch([&] {
        while (running) {
            mostThreads = std::max(mostThreads, Threads());
            mostMaps = std::max(mostMaps, CountLines("/proc/self/maps"));
            mostSessionThreads = std::max(mostSessionThreads, srv->threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const int baseThreads = Threads(), baseMaps = CountLines("/proc/self/maps");
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> clients;
    for (int c = 0; c < 64; ++c)
        clients.emplace_back([&] {
            while (done.fetch_add(1) < 30000) {
                const int fd = RawConnect(srv->port());
                if (fd < 0) {
                    ++failed;
                    continue;
                }
                // Half say hello and leave once connected, half just hang up.
                if (done % 2) {
                    ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
                    char b[256];
                    ::recv(fd, b, sizeof b, 0);
                }
                ::close(fd);
            }
        });
    for (std::thread& c : clients)
        c.join();
    const double seconds = double(t.elapsed()) / 1000.0;
    srv->waitForSessionCount(0, 30000);
    running = false;
    watch.join();
    out << QStringLiteral("30,000 short connections from 64 clients in %1 s (%2 failed to connect): threads %3 before, at most %4 "
                          "(session threads at most %5), %6 after; memory maps %7 before, at most %8, %9 after\n")
               .arg(seconds, 0, 'f', 1)
               .arg(failed.load())
               .arg(baseThreads)
               .arg(mostThreads)
               .arg(mostSessionThreads)
               .arg(Threads())
               .arg(baseMaps)
               .arg(mostMaps)
               .arg(CountLines("/proc/self/maps"))
           << Qt::flush;
}

// Connect, register the session row (a write) and ask one query; the time to that answer.
double FirstAnswerMs(quint16 port)
{
    QElapsedTimer t;
    t.start();
    TSQLConnection c;
    c.Params = testsupport::StandInParams(port);
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    sc.CriadmServer();
    if (qgetenv("ZELT_BENCH_NO_WRITE").isEmpty())
        sc.IncluiSessaoUsuario(1, QStringLiteral("ZELT.EXE"));
    sc.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO"));
    return double(t.nsecsElapsed()) / 1e6;
}

void SessionsAtOnce(const QString& database, QTextStream& out)
{
    auto srv = StartServer(database);
    const double alone = FirstAnswerMs(srv->port());
    const double aloneAgain = FirstAnswerMs(srv->port());
    QList<double> times(100);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 100; ++i)
        clients.emplace_back([&, i] {
            ++ready;
            while (!go)
                std::this_thread::yield();
            try {
                times[i] = FirstAnswerMs(srv->port());
            } catch (const Exception& e) {
                times[i] = -1;
                QTextStream(stderr) << e.Message << "\n";
            }
        });
    while (ready < 100)
        std::this_thread::yield();
    go = true;
    for (std::thread& c : clients)
        c.join();
    out << QStringLiteral("100 sessions starting at once, time to the first answer (login, session row, one query): "
                          "median %1 ms, 90% %2 ms, slowest %3 ms; one alone %4 ms (again %5 ms)\n")
               .arg(Percentile(times, 0.5), 0, 'f', 1)
               .arg(Percentile(times, 0.9), 0, 'f', 1)
               .arg(Percentile(times, 1.0), 0, 'f', 1)
               .arg(alone, 0, 'f', 1)
               .arg(aloneAgain, 0, 'f', 1)
           << Qt::flush;
}

void Writers(const QString& database, QTextStream& out)
{
    auto srv = StartServer(database);
    {
        TSQLConnection c;
        c.Params = testsupport::StandInParams(srv->port());
        c.Open();
        TdmConexaoServerClient sc(c.DBXConnection());
        sc.ExecutaDML(QStringLiteral("create table BENCH_ESCRITA (CLIENTE integer, N integer)"), false);
    }
    std::atomic<int> refused{0}, other{0}, committed{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> clients;
    for (int i = 0; i < 200; ++i)
        clients.emplace_back([&, i] {
            TSQLConnection c;
            c.Params = testsupport::StandInParams(srv->port());
            c.Open();
            TdmConexaoServerClient sc(c.DBXConnection());
            for (int n = 0; n < 20; ++n) {
                sc.IniciaTransacao();
                const bool ok = sc.ExecutaDML(QStringLiteral("insert into BENCH_ESCRITA values (%1, %2)").arg(i).arg(n), false) &&
                                sc.ExecutaDML(QStringLiteral("update BENCH_ESCRITA set N = N where CLIENTE = %1").arg(i), false) &&
                                sc.ComitaTransacao();
                if (ok) {
                    ++committed;
                    continue;
                }
                (sc.GetMensagemErro().contains(QStringLiteral("locked")) ? refused : other)++;
                sc.RollbackTransacao();
            }
        });
    for (std::thread& c : clients)
        c.join();
    out << QStringLiteral("200 writers x 20 transactions (insert, update, commit) in %1 s: %2 committed, %3 refused as locked, "
                          "%4 other errors\n")
               .arg(double(t.elapsed()) / 1000.0, 0, 'f', 1)
               .arg(committed.load())
               .arg(refused.load())
               .arg(other.load())
           << Qt::flush;
}

void OversizedFrames(QTextStream& out)
{
    const qint64 budget = qint64(1024) * 1024 * 1024;
    auto srv = StartServer({}, budget);
    const QByteArray hello = ConnectFrame();
    const QString text = QString(250 * 1024 * 1024, u'x');
    const QByteArray call =
        net::makeFrame(qCompress(QCborMap{{net::msg::kType, net::msg::kCall},
                                          {net::msg::kId, 1},
                                          {net::msg::kMethod, QStringLiteral("TdmConexaoServer.ExecutaSQLString")},
                                          {net::msg::kArgs, QCborArray{QStringLiteral("select length('") + text + QStringLiteral("')")}}}
                                     .toCborValue()
                                     .toCbor(),
                                 1),
                       net::FrameFlag::ZLib);
    const qint64 before = StatusKb("VmRSS:");
    ResetPeakRss();
    std::atomic<int> answered{0}, refused{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&] {
            const int fd = RawConnect(srv->port());
            ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
            net::FrameReader reader(1 << 20);
            QByteArray payload;
            quint8 flags = 0;
            const auto next = [&] {
                while (!reader.next(payload, flags)) {
                    char buf[4096];
                    const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
                    if (r <= 0)
                        return QCborMap();
                    reader.append(QByteArray(buf, r));
                }
                return QCborValue::fromCbor(payload).toMap();
            };
            next();
            ::send(fd, call.constData(), size_t(call.size()), MSG_NOSIGNAL);
            const QCborMap answer = next();
            (answer.value(net::msg::kError).toString().contains(QStringLiteral("memória livre")) ? refused : answered)++;
            ::close(fd);
        });
    for (std::thread& c : clients)
        c.join();
    srv->waitForSessionCount(0, 30000);
    out << QStringLiteral("eight %1 KB frames each carrying a 250 MB text, at once: %2 served, %3 refused for the budget of %4 MB; "
                          "resident memory %5 MB before, peak %6 MB (the bench's own 250 MB text included)\n")
               .arg(call.size() / 1024)
               .arg(answered.load())
               .arg(refused.load())
               .arg(budget >> 20)
               .arg(before / 1024)
               .arg(StatusKb("VmHWM:") / 1024)
           << Qt::flush;
}

void StopOnSigterm(const QString& appserver, const QString& database, QTextStream& out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(appserver, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--database"), database});
    if (!p.waitForStarted()) {
        out << "appserver did not start\n";
        return;
    }
    static const QRegularExpression portRe(QStringLiteral("porta (\\d+)"));
    QByteArray seen;
    quint16 port = 0;
    while (port == 0 && p.waitForReadyRead(30000)) {
        seen += p.readAll();
        const auto m = portRe.match(QString::fromUtf8(seen));
        if (m.hasMatch())
            port = quint16(m.captured(1).toUInt());
    }
    if (port == 0) {
        out << "appserver gave no port: " << seen << "\n";
        return;
    }
    std::thread client([port] {
        try {
            TSQLConnection c;
            c.Params = testsupport::StandInParams(port);
            c.Open();
            TdmConexaoServerClient sc(c.DBXConnection());
            sc.IniciaTransacao();
            sc.ExecutaDML(QStringLiteral("update GER_USUARIO set NOME = NOME"), false);
            sc.ExecutaSQLInteger(QStringLiteral("with recursive R(X) as (select 1 union all select X + 1 from R) select count(*) from R"));
        } catch (const Exception&) {
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the statement is running
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(p.processId()), SIGTERM);
    const bool ended = p.waitForFinished(60000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    client.join();
    out << QStringLiteral("SIGTERM with a client in a write transaction running an endless statement: the server %1 in %2 ms\n")
               .arg(ended ? QStringLiteral("ended") : QStringLiteral("did NOT end"))
               .arg(ms, 0, 'f', 0)
           << Qt::flush;
}

}  // namespace

int main(int argc, char** argv)
{
    net::keepFreedMemory();
    server::SqlConnection::configureLibrary();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("zelt.db"));
    zeltdb::DemoOptions demo;
    demo.documents = 300;
    zeltdb::createDemoDatabase(database, demo);

    // ZELT_BENCH_ONLY=1 measures only the sessions starting at once;
    // ZELT_BENCH_NO_WRITE=1 leaves their session row out (reads only).
    const bool all = qgetenv("ZELT_BENCH_ONLY").isEmpty();
    if (all)
        ShortConnections(out);
    SessionsAtOnce(database, out);
    if (!all)
        return 0;
    Writers(database, out);
    OversizedFrames(out);
    if (argc > 1)
        StopOnSigterm(QString::fromLocal8Bit(argv[1]), database, out);
    return 0;
}
