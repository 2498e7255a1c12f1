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
// lines and bytes, and how many of the flood's attempts waited unanswered at
// once on average (an attempt is not waited for: each address goes on with
// its own while the server's system leaves one unanswered) (goal: no login refused, every one within a second; the
// threads bounded by the places without login plus the sessions; little
// processor; the log a few lines a second).
// Run: build/bench/bench_prelogin_flood (ZELT_BENCH_FLOOD=few, many or
// partial for one of them). With ZELT_BENCH_OPEN_FILES=N the floods go to an
// appserver process started under that open-files limit, soft and hard, as
// `prlimit --nofile=N` starts it (the program's path as the argument:
// build/bench/bench_prelogin_flood build/server/appserver); its processor
// time and threads are read from /proc, its log from its standard error.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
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

// A connection from `from` to the server's loopback port, its connect under
// way (not waited for: an attempt the server's system leaves unanswered is
// tried again by this one, later and later, without holding up the others);
// -1 when refused.
int ConnectFrom(const char* from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in b{};
    b.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &b.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&b), sizeof b) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once `fd`'s connect has been answered.
bool Connected(int fd)
{
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1;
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

// The server a flood runs against, as the run reads it.
struct Target {
    virtual ~Target() = default;
    virtual quint16 port() const = 0;
    virtual int threads() const = 0;
    // The server's processor time since it started, given the bench's own
    // threads' (which the server in this process shares its count with).
    virtual double cpuSeconds(double benchCpu) const = 0;
    // Stops the server; its log's lines and bytes.
    virtual std::pair<qint64, qint64> stop() = 0;
};

// The server in this process, its log counted as it would be written.
class InProcess : public Target {
public:
    InProcess()
    {
        server::ServerConfig config;
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.log = [this](const QString& line) {
            ++lines_;
            bytes_ += QStringLiteral("appserver: %1\n").arg(line).toUtf8().size();
        };
        server::ServerClassRegistry classes;
        server::registerStandardClasses(classes);
        srv_ = std::make_unique<server::AppServer>(config, classes);
        QString error;
        if (!srv_->start(&error))
            qFatal("%s", qPrintable(error));
    }
    quint16 port() const override { return srv_->port(); }
    int threads() const override { return srv_->threadCount(); }
    double cpuSeconds(double benchCpu) const override { return ProcessCpuSeconds() - cpuBefore_ - benchCpu; }
    std::pair<qint64, qint64> stop() override
    {
        srv_->stop();
        return {lines_.load(), bytes_.load()};
    }

private:
    std::atomic<qint64> lines_{0}, bytes_{0};
    const double cpuBefore_ = ProcessCpuSeconds();
    std::unique_ptr<server::AppServer> srv_;
};

// An appserver process under an open-files limit, soft and hard, on a new
// database in a temporary folder; its start line and log go to files there.
class Process : public Target {
public:
    Process(const QString& program, rlim_t openFiles)
    {
        const QString out = dir_.filePath(QStringLiteral("out")), err = dir_.filePath(QStringLiteral("log"));
        p_.setStandardOutputFile(out);
        p_.setStandardErrorFile(err);
        err_ = err;
        p_.setChildProcessModifier([openFiles] {
            const rlimit limit{openFiles, openFiles};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        p_.start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--database"), dir_.filePath(QStringLiteral("zelt.db")),
                           QStringLiteral("--create-database")});
        if (!p_.waitForStarted(10000))
            qFatal("%s did not start", qPrintable(program));
        static const QRegularExpression listening(QStringLiteral("servidor de aplicação em .*, porta (\\d+)"));
        for (int i = 0; i < 600 && port_ == 0; ++i) {
            QFile f(out);
            if (f.open(QIODevice::ReadOnly)) {
                const auto m = listening.match(QString::fromUtf8(f.readAll()));
                if (m.hasMatch()) {
                    port_ = quint16(m.captured(1).toUInt());
                    startLine_ = m.captured(0);
                }
            }
            if (port_ == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (port_ == 0)
            qFatal("%s did not say its port", qPrintable(program));
    }
    ~Process() override
    {
        if (p_.state() != QProcess::NotRunning)
            stop();
    }
    const QString& startLine() const { return startLine_; }
    quint16 port() const override { return port_; }
    int threads() const override { return procField(QStringLiteral("status"), QStringLiteral("Threads:")).toInt(); }
    double cpuSeconds(double) const override
    {
        // utime and stime, the 14th and 15th fields of stat (the 12th and
        // 13th after the command's closing parenthesis), in clock ticks.
        QFile f(QStringLiteral("/proc/%1/stat").arg(p_.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK)) : 0;
    }
    std::pair<qint64, qint64> stop() override
    {
        p_.terminate();
        p_.waitForFinished(20000);
        QFile f(err_);
        if (!f.open(QIODevice::ReadOnly))
            return {0, 0};
        const QByteArray log = f.readAll();
        return {log.count('\n'), log.size()};
    }

private:
    QString procField(const QString& file, const QString& key) const
    {
        QFile f(QStringLiteral("/proc/%1/%2").arg(p_.processId()).arg(file));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key.toLatin1()))
                return QString::fromLatin1(line.mid(key.size())).trimmed();
        return {};
    }

    QTemporaryDir dir_;
    QProcess p_;
    QString err_;
    QString startLine_;
    quint16 port_ = 0;
};

void Run(const Flood& flood, Target& srv, QTextStream& out)
{
    std::atomic<bool> running{true};
    std::atomic<int> mostThreads{0};
    std::atomic<qint64> reopened{0};
    // Attempts found unanswered, summed over every pass of every flood thread.
    std::atomic<qint64> waitingAnswer{0}, passes{0};
    std::mutex cpuMutex;
    double benchCpu = 0;  // the flood's, the watch's and the user's threads
    const auto addCpu = [&] {
        std::lock_guard lock(cpuMutex);
        benchCpu += ThreadCpuSeconds();
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < kFloodThreads; ++w)
        workers.emplace_back([&, w] {
            std::vector<QByteArray> from;
            for (qsizetype i = w; i < flood.addresses.size(); i += kFloodThreads)
                from.push_back(flood.addresses[i].toLatin1());
            std::vector<int> fds(from.size(), -1);
            std::vector<char> spoke(from.size(), 0);
            while (running) {
                int unanswered = 0;
                for (size_t i = 0; i < fds.size(); ++i) {
                    if (fds[i] >= 0 && !spoke[i]) {
                        if (!Connected(fds[i])) {
                            ++unanswered;
                            continue;
                        }
                        spoke[i] = 1;
                        if (!flood.sends.isEmpty())
                            ::send(fds[i], flood.sends.constData(), size_t(flood.sends.size()), MSG_NOSIGNAL);
                    }
                    if (fds[i] >= 0 && !Closed(fds[i]))
                        continue;
                    if (fds[i] >= 0) {
                        ::close(fds[i]);
                        ++reopened;
                    }
                    fds[i] = ConnectFrom(from[i].constData(), srv.port());
                    spoke[i] = 0;
                }
                waitingAnswer += unanswered;
                ++passes;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            for (const int fd : fds)
                if (fd >= 0)
                    ::close(fd);
            addCpu();
        });
    std::thread watch([&] {
        while (running) {
            mostThreads = std::max(mostThreads.load(), srv.threads());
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
    const double serverCpu = srv.cpuSeconds(benchCpu + userCpu);
    const auto [logLines, logBytes] = srv.stop();
    std::sort(times.begin(), times.end());
    out << QStringLiteral("%1 (%2 connections), reopened when dropped (%3 reopened) for %4 s: a user's login and query from "
                          "another address refused %5 of %6 times%7; served in %8 ms (median), %9 ms (at most); session "
                          "threads at most %10; the server's processor time %13 s; the log %11 lines, %12 bytes; on average %14 of the "
                          "flood's attempts left unanswered at once\n")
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
               .arg(logLines)
               .arg(logBytes)
               .arg(serverCpu, 0, 'f', 1)
               .arg(passes.load() ? double(waitingAnswer.load()) * kFloodThreads / double(passes.load()) : 0, 0, 'f', 0)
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
    const rlim_t openFiles = rlim_t(qEnvironmentVariableIntValue("ZELT_BENCH_OPEN_FILES"));
    if (openFiles > 0 && argc < 2)
        qFatal("ZELT_BENCH_OPEN_FILES needs the appserver program as the argument");
    const std::pair<const char*, Flood> floods[] = {{"few", FewAddresses()}, {"many", ManyAddresses()}, {"partial", PartialHeaders()}};
    for (const auto& [name, flood] : floods) {
        if (!only.isEmpty() && only != name)
            continue;
        if (openFiles == 0) {
            InProcess srv;
            Run(flood, srv, out);
            continue;
        }
        Process srv(QString::fromLocal8Bit(argv[1]), openFiles);
        out << "appserver under " << openFiles << " open files: " << srv.startLine() << "\n";
        Run(flood, srv, out);
    }
    return 0;
}
