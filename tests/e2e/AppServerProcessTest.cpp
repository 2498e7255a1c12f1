// The appserver executable as operators start it: a demo database created on
// first start, the application server on a loopback port, and a client that
// reaches both the connection module and the session mirror through it.
#include "tests/support/StandInConnection.h"
#include "tests/e2e/ProcessFixture.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TAplicacaoServerClient.h"
#include "proxy/TdmConexaoServerClient.h"
#include "tests/support/TestSupport.h"
#include "client/utils/uRequisicaoWeb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

using e2e::AppServerPath;
using e2e::StartAppServer;

TEST(AppServerProcess, ServesTheDemoDatabaseToAClient)
{
    ASSERT_FALSE(AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("demo.db"));
    QProcess server;
    QString output;
    const quint16 port = StartAppServer(server, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                        QStringLiteral("0"), QStringLiteral("--database"), db, QStringLiteral("--demo"),
                                        QStringLiteral("--documents"), QStringLiteral("300")},
                               output);
    ASSERT_NE(port, 0) << output.toStdString();

    {
        TSQLConnection conn;
        conn.Params = testsupport::StandInParams(port);
        conn.Open();
        TAplicacaoServerClient aplicacao(conn.DBXConnection());
        EXPECT_EQ(aplicacao.GetBancoDados(), QStringLiteral("ORACLE"));
        TdmConexaoServerClient conexao(conn.DBXConnection());
        EXPECT_GT(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_EMPRESA")), 0);
        EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select to_char(to_date('31/12/2026','dd/mm/yyyy'),'yyyymm') from dual")),
                  QStringLiteral("202612"));
    }

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}

TEST(AppServerProcess, TheWebStandInGivesTokensToTheDatabasesUsers)
{
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("demo.db"));
    QProcess server, web;
    QString output;
    ASSERT_NE(StartAppServer(server, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                      QStringLiteral("0"), QStringLiteral("--database"), db, QStringLiteral("--demo"),
                                      QStringLiteral("--documents"), QStringLiteral("300")},
                              output),
              0)
        << output.toStdString();
    QString outputWeb;
    const quint16 port = StartAppServer(web, {QStringLiteral("--web"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                              QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), db},
                                        outputWeb);
    ASSERT_NE(port, 0) << outputWeb.toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    EXPECT_TRUE(BuscaToken(base, QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")).startsWith(QStringLiteral("Bearer ")));
    struct Recusa {
        const char* login;
        const char* senha;
    };
    for (const Recusa& r : {Recusa{"ADMIN", "errada"}, Recusa{"BLOQUEADO", "BLOQUEADO123"}, Recusa{"NINGUEM", "NINGUEM123"}}) {
        try {
            BuscaToken(base, QString::fromLatin1(r.login), QString::fromLatin1(r.senha));
            ADD_FAILURE() << r.login << " got a token";
        } catch (const utils::EHTTPProtocolo& e) {
            EXPECT_EQ(e.ErrorCode, 401) << r.login;
        }
    }

    for (QProcess* p : {&web, &server}) {
        p->terminate();
        EXPECT_TRUE(p->waitForFinished(10000));
    }
}

TEST(AppServerProcess, RefusesBadArgumentsWithAClearMessage)
{
    struct Case {
        QStringList args;
        const char* expected;
    };
    const Case cases[] = {
        {{QStringLiteral("--port"), QStringLiteral("70000")}, "porta inválida"},
        {{QStringLiteral("--listen"), QStringLiteral("not-an-address")}, "endereço inválido"},
        {{QStringLiteral("--redirect"), QStringLiteral("--server"), QStringLiteral("sem-porta")}, "Servidor mal informado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(AppServerPath(), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(p.readAll()).contains(QString::fromUtf8(c.expected)));
    }
}

// A port another program listens on is named in Portuguese, never in the
// socket layer's own words.
TEST(AppServerProcess, ATakenPortIsRefusedInPortuguese)
{
    QTcpServer outro;
    ASSERT_TRUE(outro.listen(QHostAddress::Any, 0));
    testsupport::TempDir dir;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AppServerPath(), {QStringLiteral("--port"), QString::number(outro.serverPort()), QStringLiteral("--database"),
                              dir.file(QStringLiteral("zelt.db"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(saida.contains(QStringLiteral("A porta %1 já está em uso por outro programa.").arg(outro.serverPort())))
        << saida.toStdString();
    EXPECT_FALSE(saida.contains(QLatin1String("address"), Qt::CaseInsensitive)) << saida.toStdString();
}

TEST(AppServerProcess, HelpSaysWhereItListensByDefault)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AppServerPath(), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString help = QString::fromUtf8(p.readAll()).simplified();
    EXPECT_TRUE(help.contains(QStringLiteral("Padrão: todos os endereços da máquina"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("127.0.0.1 aceita só esta máquina")));
}

}  // namespace
