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
//     (goal: within 5 s);
//   - with it too: one appserver process serving 300 logged-in sessions
//     against 10, each session running the same mix of reads, write
//     transactions, counter draws and keep-alives: its calls per second and
//     its processor time per call (the process's user + system time over the
//     calls answered; goal: within 1.2x), and its memory after the 300
//     sessions ended against before they started.
//   - with it, alone (ZELT_BENCH_ONLY=answers): 30 sessions (ZELT_BENCH_SESSIONS)
//     each sending three calls whose answers are 20 MB of text and reading
//     none, with the default budget and with 256 MB (ZELT_BENCH_BUDGET: one
//     budget alone), as texts or datasets, through the client's filters or
//     not (ZELT_BENCH_ANSWERS, see AnswerShape): the server's resident
//     memory idle, at its peak and after the sessions closed (goal: the peak
//     near the budget plus the idle size; after, near the idle size);
//   - with it, alone (ZELT_BENCH_ONLY=web): the web stand-in against peers
//     that hold its connections (WebPeersBench.h).
// Run: build/bench/bench_server_load build/server/appserver
// (ZELT_BENCH_ONLY=growth runs the last case alone.)
// (the machine's load shows in the times: say it with the figures).
#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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
#include <latch>
#include <mutex>

#include "bench/server/RawPeer.h"
#include "bench/server/StandInPort.h"
#include "bench/server/WebPeersBench.h"
#include "db/DemoData.h"
#include "platform/net/FrameChannel.h"
#include "platform/net/Memory.h"
#include "platform/net/NetSettings.h"
#include "platform/net/ProviderPacket.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/WireMessage.h"
#include "proxy/TdmConexaoServerClient.h"
#include "proxy/TdmGeralServerClient.h"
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

// `withFilters`: the answers come through the transport filters a client
// declares (the cipher and compression), as the client's do.
QByteArray ConnectFrame(bool withFilters = false)
{
    QCborMap p;
    for (const QString& line : testsupport::StandInParams(0))
        if (withFilters || !line.startsWith(QLatin1String("Filters=")))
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
                        QStringLiteral("--database"), database, QStringLiteral("--create-database")});
    if (!p.waitForStarted()) {
        out << "appserver did not start\n";
        return;
    }
    QByteArray seen;
    const quint16 port = ReadListeningPort(p, seen, 30000);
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

// ---- one server process as its sessions grow --------------------------------

// An appserver process on `database`, started for this bench; its port and pid.
struct ChildServer {
    QProcess process;
    quint16 port = 0;
    qint64 pid = 0;

    bool start(const QString& appserver, const QString& database, const QString& config, QTextStream& out)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(appserver, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                                  QStringLiteral("--database"), database, QStringLiteral("--create-database"),
                                  QStringLiteral("--config"), config});
        if (!process.waitForStarted()) {
            out << "appserver did not start\n";
            return false;
        }
        QByteArray seen;
        port = ReadListeningPort(process, seen, 60000);
        if (port == 0) {
            out << "appserver gave no port: " << seen << "\n";
            return false;
        }
        pid = process.processId();
        return true;
    }

    ~ChildServer()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(pid), SIGTERM);
            process.waitForFinished(60000);
        }
    }

    QByteArray status() const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    qint64 statusValue(const char* key) const
    {
        for (const QByteArray& line : status().split('\n'))
            if (line.startsWith(key))
                return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    // User + system processor time of the whole process (its ended threads included), in seconds.
    double cpuSeconds() const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        f.open(QIODevice::ReadOnly);
        const QByteArray stat = f.readAll();
        // The fields after the command name, which may hold spaces, in parentheses.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
};

struct LoadFigures {
    qint64 calls = 0;
    int errors = 0;
    double seconds = 0;
    double cpu = 0;
    double callsPerSecond() const { return double(calls) / seconds; }
    double cpuMsPerCall() const { return 1000.0 * cpu / double(calls); }
};

// `sessions` clients log in, register their session row and run one cycle
// of ten calls (five reads, a write transaction: begin, update, commit, a
// counter draw and a keep-alive); then all of them go on cycling, counted
// for `seconds`.
LoadFigures RunSessions(const ChildServer& srv, int sessions, double seconds)
{
    std::atomic<qint64> calls{0};
    std::atomic<int> errors{0};
    std::atomic<bool> running{true};
    std::latch warmed(sessions + 1);
    std::vector<std::thread> clients;
    for (int i = 0; i < sessions; ++i)
        clients.emplace_back([&, i] {
            std::unique_ptr<TSQLConnection> c;
            std::unique_ptr<TdmConexaoServerClient> sc;
            std::unique_ptr<TdmGeralServerClient> geral;
            try {
                c = std::make_unique<TSQLConnection>();
                c->Params = testsupport::StandInParams(srv.port);
                c->Open();
                sc = std::make_unique<TdmConexaoServerClient>(c->DBXConnection());
                geral = std::make_unique<TdmGeralServerClient>(c->DBXConnection());
                sc->CriadmServer();
                sc->IncluiSessaoUsuario(1, QStringLiteral("ZELT.EXE"));
            } catch (const Exception& e) {
                QTextStream(stderr) << "login: " << e.Message << "\n";
                ++errors;
                warmed.count_down();
                return;
            }
            const QString update = QStringLiteral("update BENCH_CARGA set N = N + 1 where CLIENTE = %1").arg(i % 10);
            // One cycle of ten calls; each answered call counts when `counting`.
            const auto cycle = [&](bool counting) {
                const auto count = [&] {
                    if (counting)
                        ++calls;
                };
                sc->ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO"));
                count();
                sc->ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 1"));
                count();
                sc->ExecutaSQLInteger(QStringLiteral("select count(*) from GER_SESSAO_USUARIO where USUARIO = 1"));
                count();
                sc->ExecutaSQLString(QStringLiteral("select max(NOME) from GER_USUARIO"));
                count();
                sc->ExecutaSQLInteger(QStringLiteral("select N from BENCH_CARGA where CLIENTE = %1").arg(i % 10));
                count();
                bool ok = sc->IniciaTransacao();
                count();
                ok = ok && sc->ExecutaDML(update, false);
                count();
                ok = ok && sc->ComitaTransacao();
                count();
                if (!ok) {
                    ++errors;
                    sc->RollbackTransacao();
                }
                geral->BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"), nullptr, 1);
                count();
                sc->VerificaAtividadeCliente();
                count();
            };
            // A first cycle opens what a session opens once (its second
            // connection, its statements): the count is of the steady state.
            bool first = true;
            while (running) {
                try {
                    cycle(!first);
                } catch (const Exception& e) {
                    if (errors++ < 5)
                        QTextStream(stderr) << e.Message << "\n";
                }
                if (std::exchange(first, false))
                    warmed.arrive_and_wait();
            }
        });
    warmed.arrive_and_wait();
    // The count starts once every session has run a cycle; the calls cut at
    // either end of the window are a few hundred against tens of thousands.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuBefore = srv.cpuSeconds();
    const qint64 callsBefore = calls;
    QElapsedTimer t;
    t.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(seconds * 1000)));
    LoadFigures f;
    f.cpu = srv.cpuSeconds() - cpuBefore;
    f.calls = calls - callsBefore;
    f.seconds = double(t.nsecsElapsed()) / 1e9;
    running = false;
    for (std::thread& c : clients)
        c.join();
    f.errors = errors;
    return f;
}

void SessionsGrowing(const QString& appserver, QTextStream& out)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("carga.db"));
    zeltdb::DemoOptions demo;
    demo.documents = 300;
    zeltdb::createDemoDatabase(database, demo);
    {
        server::SqlConnection c;
        c.open(database);
        c.executeScript(QStringLiteral("create table BENCH_CARGA (CLIENTE integer primary key, N integer);"
                                       "insert into BENCH_CARGA with recursive R(X) as (select 0 union all select X + 1 from R where X < 9) "
                                       "select X, 0 from R"));
    }
    // Every client here comes from 127.0.0.1 and logs in at once.
    const QString config = dir.filePath(QStringLiteral("appserver.ini"));
    {
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write("[Server]\nMaxPendingPerAddress=1000\n");
    }
    ChildServer srv;
    if (!srv.start(appserver, database, config, out))
        return;
    const double seconds = qEnvironmentVariableIsSet("ZELT_BENCH_SECONDS") ? qEnvironmentVariable("ZELT_BENCH_SECONDS").toDouble() : 8;
    const auto waitSessionsEnded = [&](qint64 threads) {
        for (int i = 0; i < 300 && srv.statusValue("Threads:") > threads; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    const qint64 idleThreads = srv.statusValue("Threads:");
    RunSessions(srv, 10, 1);  // first connections, statements prepared, pages read
    waitSessionsEnded(idleThreads);
    const LoadFigures few = RunSessions(srv, 10, seconds);
    waitSessionsEnded(idleThreads);
    const qint64 rssBefore = srv.statusValue("VmRSS:"), anonBefore = srv.statusValue("RssAnon:");
    const LoadFigures many = RunSessions(srv, 300, seconds);
    const qint64 rssPeak = srv.statusValue("VmHWM:");
    waitSessionsEnded(idleThreads);
    // The server gives the memory of ended sessions back at most once a
    // second: a moment for the last of them.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const qint64 rssAfter = srv.statusValue("VmRSS:"), anonAfter = srv.statusValue("RssAnon:");
    out << QStringLiteral("one appserver, 10 sessions: %1 calls/s, %2 ms of processor per call (%3 errors); "
                          "300 sessions: %4 calls/s, %5 ms per call (%6 errors); processor time per call at 300 "
                          "against 10: %7x (goal: within 1.2x)\n")
               .arg(few.callsPerSecond(), 0, 'f', 0)
               .arg(few.cpuMsPerCall(), 0, 'f', 3)
               .arg(few.errors)
               .arg(many.callsPerSecond(), 0, 'f', 0)
               .arg(many.cpuMsPerCall(), 0, 'f', 3)
               .arg(many.errors)
               .arg(many.cpuMsPerCall() / few.cpuMsPerCall(), 0, 'f', 2)
           << QStringLiteral("its memory before the 300 sessions: resident %1 MB (anonymous %2 MB); peak %3 MB; after they ended: "
                             "resident %4 MB (anonymous %5 MB), %6 MB per session kept\n")
                  .arg(rssBefore / 1024)
                  .arg(anonBefore / 1024)
                  .arg(rssPeak / 1024)
                  .arg(rssAfter / 1024)
                  .arg(anonAfter / 1024)
                  .arg(double(anonAfter - anonBefore) / 1024.0 / 300.0, 0, 'f', 2)
           << Qt::flush;
}

// ---- large answers nobody reads, and bodies that stop arriving ---------------

QByteArray CallFrame(qint64 id, const QString& method, const QCborArray& args)
{
    return net::makeFrame(QCborMap{{net::msg::kType, net::msg::kCall}, {net::msg::kId, id}, {net::msg::kMethod, method},
                                   {net::msg::kArgs, args}}
                              .toCborValue()
                              .toCbor(),
                          0);
}

// How the large answers are asked for (ZELT_BENCH_ANSWERS): "text" (the
// default), a 20 MB text through ExecutaSQLString; "packet", a dataset of
// one 20 MB text column through the connection module's provider, as a
// client's dataset opens; either with ",filters": the answers go out through
// the client's transport filters.
struct AnswerShape {
    bool packet = false;
    bool filters = false;
    static AnswerShape fromEnvironment()
    {
        const QByteArray v = qgetenv("ZELT_BENCH_ANSWERS");
        return {v.contains("packet"), v.contains("filters")};
    }
    QString name() const
    {
        return QStringLiteral("%1%2").arg(packet ? QStringLiteral("datasets") : QStringLiteral("texts"),
                                          filters ? QStringLiteral(" through the client's filters") : QString());
    }
    QByteArray call(qint64 id) const
    {
        const QString sql = QStringLiteral("select hex(randomblob(10000000)) T from dual");
        if (!packet)
            return CallFrame(id, QStringLiteral("TdmConexaoServer.ExecutaSQLString"), {sql});
        // AS_GetRecords(ProviderName, Count, out RecsOut, Options, CommandText, ParamReader, OwnerDataStream).
        return CallFrame(id, QStringLiteral("TdmConexaoServer.AS_GetRecords"),
                         {QStringLiteral("dspConsulta"), -1, QCborValue(nullptr), 0, sql, QCborValue(net::encodeParams({})),
                          QCborValue(nullptr)});
    }
};

// `sessions` logged-in peers each send three calls whose answers are 20 MB of
// text and read none of them, against one appserver process with the given
// budget: its resident memory idle, at its peak while they wait, and once
// they have closed.
void LargeAnswersNobodyReads(const QString& appserver, int sessions, qint64 budgetMB, QTextStream& out)
{
    const AnswerShape shape = AnswerShape::fromEnvironment();
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("appserver.ini"));
    {
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write("[Server]\nMaxPendingPerAddress=1000\nMessageBudgetMB=" + QByteArray::number(budgetMB) + "\n");
    }
    ChildServer srv;
    if (!srv.start(appserver, dir.filePath(QStringLiteral("zelt.db")), config, out))
        return;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const qint64 idle = srv.statusValue("VmRSS:");
    const qint64 idleThreads = srv.statusValue("Threads:");
    const double alone = FirstAnswerMs(srv.port);
    std::vector<int> peers;
    for (int i = 0; i < sessions; ++i) {
        const int fd = RawConnect(srv.port);
        if (fd < 0)
            continue;
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        QByteArray calls = ConnectFrame(shape.filters);
        for (int c = 1; c <= 3; ++c)
            calls += shape.call(c);
        SendAll(fd, calls);
        peers.push_back(fd);
    }
    // The calls are built, waited for in the budget, refused or sent while
    // the peers read nothing; the peak is sampled meanwhile, and a new user
    // logs in and asks a small query every 2 s from the second on.
    QList<double> newUser;
    std::thread user([&] {
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            try {
                newUser << FirstAnswerMs(srv.port);
            } catch (const Exception&) {
                newUser << -1;
            }
        }
    });
    qint64 peak = 0;
    for (int i = 0; i < 150; ++i) {
        peak = std::max(peak, srv.statusValue("VmRSS:"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    user.join();
    const qint64 hwm = srv.statusValue("VmHWM:");
    QStringList newUserMs;
    for (const double ms : newUser)
        newUserMs << (ms < 0 ? QStringLiteral("refused") : QString::number(ms, 'f', 0));
    for (const int fd : peers)
        ::close(fd);
    for (int i = 0; i < 300 && srv.statusValue("Threads:") > idleThreads; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const qint64 after = srv.statusValue("VmRSS:");
    out << QStringLiteral("%1 sessions x 3 answers of 20 MB nobody reads (%9), budget %2 MB: resident idle %3 MB, peak %4 MB "
                          "(high-water %5 MB), after they closed %6 MB; a new user's login and first query meanwhile: %7 ms "
                          "(one alone: %8 ms)\n")
               .arg(sessions)
               .arg(budgetMB)
               .arg(idle / 1024)
               .arg(peak / 1024)
               .arg(hwm / 1024)
               .arg(after / 1024)
               .arg(newUserMs.join(QStringLiteral(", ")))
               .arg(alone, 0, 'f', 0)
               .arg(shape.name())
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

    // ZELT_BENCH_ONLY=1 measures only the sessions starting at once
    // (ZELT_BENCH_ONLY=growth only one server's sessions growing);
    // ZELT_BENCH_NO_WRITE=1 leaves their session row out (reads only).
    if (qgetenv("ZELT_BENCH_ONLY") == "answers" || qgetenv("ZELT_BENCH_ONLY") == "web") {
        if (argc < 2)
            return 1;
        const QString appserver = QString::fromLocal8Bit(argv[1]);
        if (qgetenv("ZELT_BENCH_ONLY") == "web") {
            WebPeers(appserver, out);
            return 0;
        }
        const int sessions = qEnvironmentVariableIsSet("ZELT_BENCH_SESSIONS") ? qEnvironmentVariableIntValue("ZELT_BENCH_SESSIONS") : 30;
        // ZELT_BENCH_BUDGET=N: that budget alone.
        const QList<qint64> budgets = qEnvironmentVariableIsSet("ZELT_BENCH_BUDGET")
                                          ? QList<qint64>{qEnvironmentVariableIntValue("ZELT_BENCH_BUDGET")}
                                          : QList<qint64>{1024, 256};
        for (const qint64 budget : budgets)
            LargeAnswersNobodyReads(appserver, sessions, budget, out);
        return 0;
    }
    if (qgetenv("ZELT_BENCH_ONLY") == "growth") {
        if (argc > 1)
            SessionsGrowing(QString::fromLocal8Bit(argv[1]), out);
        return 0;
    }
    const bool all = qgetenv("ZELT_BENCH_ONLY").isEmpty();
    if (all)
        ShortConnections(out);
    SessionsAtOnce(database, out);
    if (!all)
        return 0;
    Writers(database, out);
    OversizedFrames(out);
    if (argc > 1) {
        StopOnSigterm(QString::fromLocal8Bit(argv[1]), database, out);
        SessionsGrowing(QString::fromLocal8Bit(argv[1]), out);
    }
    return 0;
}
