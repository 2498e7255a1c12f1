// The stand-in application server. Serves TdmConexaoServer and the other server
// classes on a TCP port (211 unless configured), or, with --redirect, the
// redirect service over the servers it is given. Sessions reach the database file
// (created from the schema when missing; with --demo, filled with demo data)
// through the SQL layer, in the Oracle dialect. Stops cleanly on SIGINT or
// SIGTERM: the listener closes, sessions end, open transactions roll back.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "db/DemoData.h"
#include "db/Schema.h"
#include "platform/net/Memory.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/AppServer.h"
#include "server/core/RedirecionaServer.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int)
{
    g_stop = true;
}

// Creates the demo database at `path` when there is none; a failed run leaves no file.
void CreateDemoIfMissing(const QString& path, const zeltdb::DemoOptions& options, QTextStream& out)
{
    if (QFileInfo::exists(path)) {
        out << "appserver: banco de demonstração existente: " << path << "\n" << Qt::flush;
        return;
    }
    out << "appserver: criando banco de demonstração com " << options.documents << " documentos (semente " << options.seed
        << ") em " << path << "...\n"
        << Qt::flush;
    QElapsedTimer t;
    t.start();
    const QString partial = path + QStringLiteral(".novo");
    try {
        const zeltdb::DemoSummary s = zeltdb::CreateDemoDatabase(partial, options);
        if (!QFile::rename(partial, path))
            throw EDatabaseError(QStringLiteral("Não foi possível criar o banco de dados [%1].").arg(path));
        out << "appserver: " << s.rows << " linhas em " << QString::number(double(t.elapsed()) / 1000.0, 'f', 1) << " s\n"
            << Qt::flush;
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}
}  // namespace

int main(int argc, char** argv)
{
    net::KeepFreedMemory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Servidor de aplicação (substituto)"));
    parser.addHelpOption();
    const QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("Arquivo de configuração (INI)."), QStringLiteral("file"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Porta TCP (padrão 211)."), QStringLiteral("port"));
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("Endereço de escuta (padrão: todos)."), QStringLiteral("address"));
    const QCommandLineOption dbOpt(QStringLiteral("database"),
                                   QStringLiteral("Arquivo do banco SQLite, criado com o esquema quando não existe (padrão: em memória por sessão)."),
                                   QStringLiteral("file"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"),
                                     QStringLiteral("Cria o banco (--database, padrão zelt-demo.db) com dados de demonstração quando não existe."));
    const QCommandLineOption documentsOpt(QStringLiteral("documents"), QStringLiteral("Documentos do banco de demonstração (padrão 3000)."),
                                          QStringLiteral("n"), QStringLiteral("3000"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Semente do banco de demonstração (padrão 1)."), QStringLiteral("n"),
                                     QStringLiteral("1"));
    const QCommandLineOption redirectOpt(QStringLiteral("redirect"), QStringLiteral("Modo serviço de redirecionamento."));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Servidor listado pelo redirecionamento (PROGRAMA:HOST:PORTA)."), QStringLiteral("entry"));
    parser.addOptions({configOpt, portOpt, listenOpt, dbOpt, demoOpt, documentsOpt, seedOpt, redirectOpt, serverOpt});
    parser.process(app);

    QTextStream err(stderr);
    server::ServerConfig config;
    QString database;
    QStringList servers;
    bool redirect = parser.isSet(redirectOpt);
    auto aplicacao = std::make_shared<server::AplicacaoServerSettings>();
    if (parser.isSet(configOpt)) {
        QSettings ini(parser.value(configOpt), QSettings::IniFormat);
        config.Transport.Load(ini);
        aplicacao->Load(ini);
        config.Port = quint16(ini.value(QStringLiteral("Server/Port"), config.Port).toUInt());
        database = ini.value(QStringLiteral("Server/Database")).toString();
        redirect = redirect || ini.value(QStringLiteral("Server/Redirect"), false).toBool();
        servers = ini.value(QStringLiteral("Redirect/Servers")).toStringList();
    }
    if (parser.isSet(portOpt)) {
        bool ok = false;
        const uint port = parser.value(portOpt).toUInt(&ok);
        if (!ok || port > 65535) {
            err << "appserver: porta inválida: " << parser.value(portOpt) << "\n";
            return 2;
        }
        config.Port = quint16(port);
    }
    if (parser.isSet(listenOpt)) {
        config.Address = QHostAddress(parser.value(listenOpt));
        if (config.Address.isNull()) {
            err << "appserver: endereço inválido: " << parser.value(listenOpt) << "\n";
            return 2;
        }
    }
    if (parser.isSet(dbOpt))
        database = parser.value(dbOpt);
    servers += parser.values(serverOpt);
    const bool demo = parser.isSet(demoOpt);
    zeltdb::DemoOptions demoOptions;
    {
        bool okDocs = false, okSeed = false;
        demoOptions.documents = parser.value(documentsOpt).toInt(&okDocs);
        demoOptions.seed = parser.value(seedOpt).toULongLong(&okSeed);
        if (!okDocs || demoOptions.documents < 1 || demoOptions.documents > 10000000 || !okSeed) {
            err << "appserver: --documents vai de 1 a 10000000 e --seed é um número inteiro\n";
            return 2;
        }
    }
    if (demo && database.isEmpty())
        database = QStringLiteral("zelt-demo.db");
    if (!redirect) {
        QTextStream out(stdout);
        try {
            if (demo)
                CreateDemoIfMissing(database, demoOptions, out);
            else if (!database.isEmpty() && zeltdb::CreateDatabaseIfMissing(database))
                out << "appserver: banco criado com o esquema: " << database << "\n" << Qt::flush;
        } catch (const Exception& e) {
            err << "appserver: " << e.Message << "\n";
            return 1;
        }
        // Every session opens its own connection to the file (an empty in-memory database without one).
        config.Sql = server::OracleFactory(database);
    }

    server::ServerClassRegistry classes;
    try {
        if (redirect) {
            config.RequireAuthentication = false;
            config.Redirect = server::RedirectList::FromEntries(servers);
            config.Redirect->Transport = config.Transport;
            server::RegisterRedirectClasses(classes);
        } else {
            server::RegisterStandardClasses(classes);
            server::RegisterTAplicacaoServer(classes, aplicacao);
            server::RegisterTdmVazozidizIzovezodazorServer(classes);
        }
    } catch (const Exception& e) {
        err << "appserver: " << e.Message << "\n";
        return 2;
    }

    server::AppServer appServer(config, classes);
    QString error;
    if (!appServer.Start(&error)) {
        err << "appserver: " << error << "\n";
        return 1;
    }
    const QString where = config.Address == QHostAddress::Any || config.Address == QHostAddress::AnyIPv4 || config.Address.isNull()
                              ? QStringLiteral("todos os endereços")
                              : config.Address.toString();
    QTextStream(stdout) << "appserver: " << (redirect ? "serviço de redirecionamento" : "servidor de aplicação") << " em " << where
                        << ", porta " << appServer.Port()
                        << (database.isEmpty() || redirect ? QString() : QStringLiteral(", banco ") + QFileInfo(database).absoluteFilePath())
                        << "\n"
                        << Qt::flush;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (g_stop)
            app.quit();
    });
    poll.start(200);
    const int rc = app.exec();
    appServer.Stop();
    return rc;
}
