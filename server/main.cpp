// The stand-in application server. Serves TdmConexaoServer and the other server
// classes on a TCP port (211 unless configured), or, with --redirect, the
// redirect service over the servers it is given. Stops cleanly on SIGINT or
// SIGTERM: the listener closes, sessions end, open transactions roll back.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "platform/net/Memory.h"
#include "server/core/AppServer.h"
#include "server/core/RedirecionaServer.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int)
{
    g_stop = true;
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
    const QCommandLineOption dbOpt(QStringLiteral("database"), QStringLiteral("Arquivo do banco SQLite (padrão: em memória por sessão)."), QStringLiteral("file"));
    const QCommandLineOption redirectOpt(QStringLiteral("redirect"), QStringLiteral("Modo serviço de redirecionamento."));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Servidor listado pelo redirecionamento (PROGRAMA:HOST:PORTA)."), QStringLiteral("entry"));
    parser.addOptions({configOpt, portOpt, listenOpt, dbOpt, redirectOpt, serverOpt});
    parser.process(app);

    QTextStream err(stderr);
    server::ServerConfig config;
    QString database;
    QStringList servers;
    bool redirect = parser.isSet(redirectOpt);
    if (parser.isSet(configOpt)) {
        QSettings ini(parser.value(configOpt), QSettings::IniFormat);
        config.Transport.Load(ini);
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
    if (parser.isSet(listenOpt))
        config.Address = QHostAddress(parser.value(listenOpt));
    if (parser.isSet(dbOpt))
        database = parser.value(dbOpt);
    servers += parser.values(serverOpt);
    if (!database.isEmpty())
        config.Sql = server::SqliteFactory(database);

    server::ServerClassRegistry classes;
    try {
        if (redirect) {
            config.RequireAuthentication = false;
            config.Redirect = server::RedirectList::FromEntries(servers);
            config.Redirect->Transport = config.Transport;
            server::RegisterRedirectClasses(classes);
        } else {
            server::RegisterStandardClasses(classes);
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
    QTextStream(stdout) << "appserver: " << (redirect ? "serviço de redirecionamento" : "servidor de aplicação")
                        << " na porta " << appServer.Port() << "\n"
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
