// The application server's memory as sessions that read a month pile up,
// measured once and printed. One appserver process on a demo database of
// 10^5 documents; sessions log in one after another, each reads one month of
// every source table of every dealership as the commission run does (read
// and walked once) and stays open. Printed: the server's resident memory as
// the sessions open (at 50, 100 and 150) and its peak, the same once the open
// sessions have been idle past the server's idle release, and after they all
// ended. Goal: within 2x of SQLite's default cache of 2 MB per connection
// (773 MB at 50 sessions, 1,281 MB at 150).
// Run: build/bench/bench_session_memory build/server/appserver
// (ZELT_BENCH_SESSIONS, 150; ZELT_BENCH_DOCUMENTS, 100000; ZELT_BENCH_DATABASE
// reuses a demo file made before; ZELT_BENCH_PAGE_CACHE_MB sets the server's
// Server/PageCacheMB.)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <signal.h>
#include <thread>
#include <vector>

#include "bench/commissions/FontesPeriodo.h"
#include "bench/server/StandInPort.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "db/DemoData.h"
#include "platform/data/DateTime.h"
#include "server/core/Session.h"

namespace {

struct Servidor {
    QProcess processo;
    quint16 porta = 0;

    qint64 statusMb(const char* chave) const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(processo.processId()));
        f.open(QIODevice::ReadOnly);
        for (const QByteArray& linha : f.readAll().split('\n'))
            if (linha.startsWith(chave))
                return linha.mid(qstrlen(chave)).trimmed().split(' ').value(0).toLongLong() / 1024;
        return -1;
    }

    ~Servidor()
    {
        if (processo.state() != QProcess::NotRunning) {
            ::kill(pid_t(processo.processId()), SIGTERM);
            processo.waitForFinished(60000);
        }
    }
};

// One client session: logged in, its month read, kept open.
struct Sessao {
    TAplicacao apl;
    std::unique_ptr<TdmConexao> conexao;
};

qint64 leMes(TdmConexao& conexao, const QString& bancoDados)
{
    const QStringList comandos = bancada::comandosDoPeriodo(conexao, DataPSql(bancoDados, EncodeDate(2025, 3, 1)),
                                                             DataPSql(bancoDados, EncodeDate(2025, 3, 31)));
    qint64 linhas = 0;
    for (const QString& sql : comandos) {
        TClientDataSet* cds = nullptr;
        if (!conexao.RetornaDataset(cds, sql)) {
            std::fprintf(stderr, "read refused: %s\n", qPrintable(conexao.GetMensagemErro()));
            std::exit(1);
        }
        std::unique_ptr<TClientDataSet> dono(cds);
        for (cds->First(); !cds->Eof(); cds->Next()) {
            ++linhas;
            for (int i = 0; i < cds->FieldCount(); ++i)
                cds->Fields(i).AsString();
        }
    }
    return linhas;
}

int numero(const char* variavel, int padrao)
{
    bool ok = false;
    const int v = qEnvironmentVariable(variavel).toInt(&ok);
    return ok && v > 0 ? v : padrao;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_session_memory build/server/appserver\n");
        return 2;
    }
    const int sessoes = numero("ZELT_BENCH_SESSIONS", 150);
    QTemporaryDir dir;
    QString banco = qEnvironmentVariable("ZELT_BENCH_DATABASE");
    if (banco.isEmpty() || !QFile::exists(banco)) {
        if (banco.isEmpty())
            banco = dir.filePath(QStringLiteral("demo.db"));
        QElapsedTimer t;
        t.start();
        zeltdb::DemoOptions o;
        o.documents = numero("ZELT_BENCH_DOCUMENTS", 100000);
        zeltdb::createDemoDatabase(banco, o);
        std::printf("demo database: %d documents in %.1f s\n", o.documents, double(t.elapsed()) / 1000);
    }
    QStringList argumentos{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--database"), banco};
    if (qEnvironmentVariableIsSet("ZELT_BENCH_PAGE_CACHE_MB")) {
        const QString ini = dir.filePath(QStringLiteral("appserver.ini"));
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write("[Server]\nPageCacheMB=" + qgetenv("ZELT_BENCH_PAGE_CACHE_MB") + "\n");
        f.close();
        argumentos << QStringLiteral("--config") << ini;
    }
    Servidor srv;
    srv.processo.setProcessChannelMode(QProcess::MergedChannels);
    srv.processo.start(QString::fromLocal8Bit(argv[1]), argumentos);
    QByteArray visto;
    srv.porta = ReadListeningPort(srv.processo, visto, 120000);
    if (srv.porta == 0) {
        std::fprintf(stderr, "appserver gave no port: %s\n", visto.constData());
        return 1;
    }
    std::printf("appserver: resident %lld MB before any session\n", static_cast<long long>(srv.statusMb("VmRSS:")));

    std::vector<std::unique_ptr<Sessao>> abertas;
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= sessoes; ++i) {
        auto s = std::make_unique<Sessao>();
        s->apl.SetBancoDados(QStringLiteral("DATASNAP"));
        s->apl.SetDataBase(QStringLiteral("127.0.0.1"));
        s->apl.SetPorta(QString::number(srv.porta));
        s->conexao = std::make_unique<TdmConexao>(&s->apl);
        s->conexao->AtribuiConexao();
        const qint64 linhas = leMes(*s->conexao, s->apl.BancoDados());
        abertas.push_back(std::move(s));
        if (i % 50 == 0 || i == sessoes || i == 1)
            std::printf("%d sessions open (%lld rows read by the last, %.0f s): resident %lld MB, peak %lld MB\n", i,
                        static_cast<long long>(linhas), double(t.elapsed()) / 1000, static_cast<long long>(srv.statusMb("VmRSS:")),
                        static_cast<long long>(srv.statusMb("VmHWM:")));
        std::fflush(stdout);
    }
    // Past the server's idle release (and its once-a-second return of memory).
    std::this_thread::sleep_for(std::chrono::milliseconds(server::Session::kIdleMemoryMs + 3000));
    std::printf("%d sessions open and idle: resident %lld MB\n", sessoes, static_cast<long long>(srv.statusMb("VmRSS:")));
    abertas.clear();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    std::printf("after they ended: resident %lld MB (peak %lld MB)\n", static_cast<long long>(srv.statusMb("VmRSS:")),
                static_cast<long long>(srv.statusMb("VmHWM:")));
    return 0;
}
