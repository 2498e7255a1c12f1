// Several application servers on one database behind the redirect service,
// measured once and printed:
//   - 300 clients starting at once through the redirect service, each taking
//     the first row of the list in the client's order: how many each of the
//     three servers got (goal: each within 20 % of a third);
//   - the same clients and mix (seven in ten clients read, two run write
//     transactions, one draws counter numbers) for a few seconds against one
//     appserver and against three behind the redirect service: calls per
//     second of each kind and the ratio (reads should scale, writes share the
//     one database file).
// Every server is its own appserver process on a copy of one demo database.
// Run: build/bench/bench_multi_server [build/server/appserver]
// ZELT_BENCH_CLIENTS (300) and ZELT_BENCH_SECONDS (10) change the run; say the
// machine's cores and load with the figures.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <latch>
#include <memory>
#include <thread>

#include "bench/server/StandInPort.h"
#include "db/DemoData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/net/Memory.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"
#include "proxy/TdmGeralServerClient.h"
#include "proxy/TdmRedirecionaDatasnapClient.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/StandInConnection.h"

namespace {

// One appserver process, its port read from its start line.
class Process {
public:
    Process(const QString& program, const QStringList& args)
    {
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start(program, args);
        if (!p_.waitForStarted())
            qFatal("appserver did not start: %s", qPrintable(program));
        QByteArray seen;
        port_ = ReadListeningPort(p_, seen, 60000);
        if (port_ == 0)
            qFatal("appserver gave no port: %s", seen.constData());
    }
    ~Process()
    {
        p_.terminate();
        if (!p_.waitForFinished(30000))
            p_.kill();
    }
    quint16 port() const { return port_; }

private:
    QProcess p_;
    quint16 port_ = 0;
};

// The operator's settings for the run: every client of the bench comes from 127.0.0.1.
QString WriteConfig(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("[Server]\nMaxPendingPerAddress=2000\nMaxSessions=2000\n");
    return path;
}

QStringList ServerArgs(const QString& config, const QString& database)
{
    return {QStringLiteral("--config"), config, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
            QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database,
            QStringLiteral("--create-database")};
}

// One session, alone, before the clients: the database file is in its journal
// mode and the bench's table exists.
void Prepare(quint16 port, bool createTable)
{
    TSQLConnection c;
    c.Params = testsupport::StandInParams(port);
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    sc.CriadmServer();
    if (createTable)
        sc.ExecutaDML(QStringLiteral("create table BENCH_ESCRITA (CLIENTE integer, N integer)"), false);
    sc.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO"));
}

// The server the client takes: the redirect service's list in the order of the
// client's index (STATUS;MEM_USAGE;MEM_PROGRAM), AUXILIAR rows only, the first
// row that is not inactive.
quint16 ChooseThroughRedirect(quint16 redirectPort)
{
    TSQLConnection c;
    c.Params = testsupport::StandInParams(redirectPort, false);
    c.Open();
    TdmRedirecionaDatasnapClient sc(c.DBXConnection());
    TClientDataSet list;
    list.SetData(TDataPacket::FromBytes(sc.RetornaListaServidoresAtivos().toByteArray()));
    if (!list.Active())
        list.Open();
    list.AddIndex(QStringLiteral("IDX_MEMORIA"), QStringLiteral("STATUS;MEM_USAGE;MEM_PROGRAM"));
    list.SetIndexName(QStringLiteral("IDX_MEMORIA"));
    list.SetFilter(QStringLiteral("PROGRAM = 'AUXILIAR'"));
    list.SetFiltered(true);
    list.First();
    if (list.Eof() || list.FieldByName(QStringLiteral("STATUS")).AsString() == QStringLiteral("I"))
        return 0;
    return quint16(list.FieldByName(QStringLiteral("PORT")).AsString().toUInt());
}

struct Counts {
    std::atomic<qint64> reads{0}, writes{0}, draws{0}, errors{0}, failedStarts{0};
    qint64 total() const { return reads + writes + draws; }
};

// A client's work until `deadline` (ms of `clock`). Clients have one kind of
// call each, so each kind's rate shows on its own: seven in ten read, two run
// write transactions (an insert and its commit), one draws counter numbers.
void Work(int client, quint16 port, const QElapsedTimer& clock, qint64 deadline, Counts& n)
{
    TSQLConnection c;
    c.Params = testsupport::StandInParams(port);
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    TdmGeralServerClient geral(c.DBXConnection());
    sc.CriadmServer();
    sc.IncluiSessaoUsuario(1, QStringLiteral("ZELT.EXE"));
    const int kind = client % 10;
    for (int i = 0; clock.elapsed() < deadline; ++i) {
        try {
            if (kind == 3 || kind == 7) {
                sc.IniciaTransacao();
                const bool ok = sc.ExecutaDML(QStringLiteral("insert into BENCH_ESCRITA values (%1, %2)").arg(client).arg(i), false) &&
                                sc.ComitaTransacao();
                if (!ok) {
                    sc.RollbackTransacao();
                    ++n.errors;
                    continue;
                }
                ++n.writes;
            } else if (kind == 5) {
                geral.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"), nullptr, 1);
                ++n.draws;
            } else {
                sc.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO where USUARIO > %1").arg(i % 7));
                ++n.reads;
            }
        } catch (const Exception&) {
            ++n.errors;
        }
    }
    sc.RemoveSessaoAtiva();
}

struct Run {
    double seconds = 0;
    qint64 reads = 0, writes = 0, draws = 0, errors = 0, failedStarts = 0;
    QMap<quint16, int> chosen;  // server port -> clients that took it
    double perSecond(qint64 calls) const { return seconds > 0 ? double(calls) / seconds : 0; }
};

// `clients` threads start together; each finds its server (`choose`) and works
// for `seconds`.
Run RunClients(int clients, int seconds, const std::function<quint16()>& choose)
{
    Counts n;
    QList<quint16> ports(clients, 0);
    std::latch ready(clients + 1);
    QElapsedTimer clock;
    qint64 deadline = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            try {
                ports[i] = choose();
                if (ports[i] == 0)
                    throw Exception(QStringLiteral("no active server listed"));
                Work(i, ports[i], clock, deadline, n);
            } catch (const Exception& e) {
                if (++n.failedStarts <= 3)
                    QTextStream(stderr) << "client " << i << ": " << e.Message << "\n";
            }
        });
    clock.start();
    deadline = qint64(seconds) * 1000;
    ready.arrive_and_wait();
    for (std::thread& t : threads)
        t.join();
    Run r;
    r.seconds = double(clock.elapsed()) / 1000.0;
    r.reads = n.reads;
    r.writes = n.writes;
    r.draws = n.draws;
    r.errors = n.errors;
    r.failedStarts = n.failedStarts;
    for (quint16 p : ports)
        if (p != 0)
            ++r.chosen[p];
    return r;
}

QString Describe(const Run& r)
{
    return QStringLiteral("%1 reads/s, %2 write transactions/s, %3 counter draws/s (%4 calls/s); %5 errors, %6 clients not started")
        .arg(r.perSecond(r.reads), 0, 'f', 0)
        .arg(r.perSecond(r.writes), 0, 'f', 0)
        .arg(r.perSecond(r.draws), 0, 'f', 0)
        .arg(r.perSecond(r.reads + r.writes + r.draws), 0, 'f', 0)
        .arg(r.errors)
        .arg(r.failedStarts);
}

QString Ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("-");
}

}  // namespace

int main(int argc, char** argv)
{
    net::keepFreedMemory();
    server::SqlConnection::configureLibrary();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // scripts/bench passes its own options (--benchmark_...) to every program.
    const QString appserver = argc > 1 && qstrncmp(argv[1], "--", 2) != 0 ? QString::fromLocal8Bit(argv[1])
                                       : QCoreApplication::applicationDirPath() + QStringLiteral("/../server/appserver");
    if (!QFileInfo(appserver).isExecutable()) {
        out << "appserver not found: " << appserver << " (give it as the first argument)\n";
        return 1;
    }
    const int clients = qEnvironmentVariableIsSet("ZELT_BENCH_CLIENTS") ? qEnvironmentVariableIntValue("ZELT_BENCH_CLIENTS") : 300;
    const int seconds = qEnvironmentVariableIsSet("ZELT_BENCH_SECONDS") ? qEnvironmentVariableIntValue("ZELT_BENCH_SECONDS") : 10;

    QTemporaryDir dir;
    const QString config = WriteConfig(dir);
    const QString demo = dir.filePath(QStringLiteral("demo.db"));
    zeltdb::DemoOptions options;
    options.documents = 300;
    zeltdb::createDemoDatabase(demo, options);
    const QString single = dir.filePath(QStringLiteral("single.db"));
    const QString shared = dir.filePath(QStringLiteral("shared.db"));
    QFile::copy(demo, single);
    QFile::copy(demo, shared);
    out << clients << " clients for " << seconds << " s on " << QThread::idealThreadCount() << " cores\n" << Qt::flush;

    Run one;
    {
        Process server(appserver, ServerArgs(config, single));
        Prepare(server.port(), true);
        const quint16 port = server.port();
        one = RunClients(clients, seconds, [port] { return port; });
    }
    out << "one server: " << Describe(one) << "\n" << Qt::flush;

    Run three;
    QList<quint16> ports;
    {
        std::vector<std::unique_ptr<Process>> servers;
        QStringList redirectArgs{QStringLiteral("--redirect"), QStringLiteral("--config"), config, QStringLiteral("--listen"),
                                 QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")};
        for (int i = 0; i < 3; ++i) {
            servers.push_back(std::make_unique<Process>(appserver, ServerArgs(config, shared)));
            ports << servers.back()->port();
            redirectArgs << QStringLiteral("--server") << QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(ports.back());
        }
        for (int i = 0; i < 3; ++i)
            Prepare(ports[i], i == 0);
        Process redirect(appserver, redirectArgs);
        // The prober's first round: every server listed active.
        for (int tries = 0; tries < 600; ++tries) {
            if (ChooseThroughRedirect(redirect.port()) != 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5500));  // a fresh round: the lookups above are measured away
        const quint16 redirectPort = redirect.port();
        three = RunClients(clients, seconds, [redirectPort] { return ChooseThroughRedirect(redirectPort); });
    }
    out << "three servers behind the redirect service: " << Describe(three) << "\n";
    QStringList spread;
    int worst = 0;
    const double third = double(clients) / 3.0;
    for (quint16 p : ports) {
        const int got = three.chosen.value(p);
        spread << QString::number(got);
        worst = std::max(worst, int(std::lround(100.0 * std::abs(double(got) - third) / third)));
    }
    out << QStringLiteral("%1 simultaneous starts over three servers: %2 (farthest from a third: %3 %, goal within 20 %)\n")
               .arg(clients)
               .arg(spread.join(QStringLiteral(" / ")))
               .arg(worst);
    out << QStringLiteral("three servers / one: reads x%1, write transactions x%2, counter draws x%3, all calls x%4\n")
               .arg(Ratio(three.perSecond(three.reads), one.perSecond(one.reads)))
               .arg(Ratio(three.perSecond(three.writes), one.perSecond(one.writes)))
               .arg(Ratio(three.perSecond(three.draws), one.perSecond(one.draws)))
               .arg(Ratio(three.perSecond(three.reads + three.writes + three.draws), one.perSecond(one.reads + one.writes + one.draws)))
        << Qt::flush;
    return 0;
}
