// The appserver executable's configuration file as operators write it: each
// value read as its whole text, checked as the command line's values are,
// refused at start naming its key, line and file; and the start line that says
// where the transport secrets come from.
#include "tests/e2e/ProcessFixture.h"
#include "platform/net/NetSettings.h"
#include "platform/net/SQLConnection.h"
#include "tests/support/StandInConnection.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using e2e::StartAppServer;

// The configuration file's values are checked as the command line's are: a
// malformed or out-of-range value is refused at start naming its key and value,
// and a configuration file named on the command line that is not there is
// refused; a file of sound values starts the server.
TEST(AppServerProcess, RefusesAConfigurationFileWithABadValue)
{
    testsupport::TempDir dir;
    struct Caso {
        const char* ini;
        const char* recusa;  // nullptr: the server starts
    };
    const Caso casos[] = {
        {"[Server]\nPort=69957\n", "Server/Port inválido no arquivo de configuração %1: 69957 (de 0 a 65535)."},
        {"[Server]\nPort=abc\n", "Server/Port inválido no arquivo de configuração %1: abc (deve ser um número inteiro, de 0 a 65535)."},
        {"[Server]\nPort=\n", "Server/Port inválido no arquivo de configuração %1: vazio (deve ser um número inteiro, de 0 a 65535)."},
        {"[Server]\nMaxSessions=-1\n", "Server/MaxSessions inválido no arquivo de configuração %1: -1 (de 1 a 2147483647)."},
        {"[Server]\nMaxSessions=99999999999\n",
         "Server/MaxSessions inválido no arquivo de configuração %1: 99999999999 (de 1 a 2147483647)."},
        {"[Server]\nMessageBudgetMB=1.5\n",
         "Server/MessageBudgetMB inválido no arquivo de configuração %1: 1.5 (deve ser um número inteiro, de 1 a 2147483647)."},
        {"[Server]\nIdleTimeoutMinutes=1.5\n",
         "Server/IdleTimeoutMinutes inválido no arquivo de configuração %1: 1.5 (deve ser um número inteiro, de 0 a 2147483647)."},
        {"[Server]\nRedirect=talvez\n", "Server/Redirect inválido no arquivo de configuração %1: talvez (true ou false)."},
        {"[Transport]\nMaxFrameBytes=0\n",
         "Transport/MaxFrameBytes inválido no arquivo de configuração %1: 0 (de 1 a 9223372036854775807)."},
        // A key or group the server does not know would leave its setting at
        // the shipped default without a word: a secret among them.
        {"[Server]\nmaxsessions=-1\n", "chave desconhecida no arquivo de configuração %1: Server/maxsessions (escreve-se MaxSessions)."},
        {"[Server]\nMaxSesions=5\n", "chave desconhecida no arquivo de configuração %1: Server/MaxSesions."},
        {"[Transport]\nauthenticationpassword=outra\n",
         "chave desconhecida no arquivo de configuração %1: Transport/authenticationpassword (escreve-se AuthenticationPassword)."},
        {"[Sever]\nMaxSessions=5\n",
         "grupo desconhecido no arquivo de configuração %1: [Sever] (grupos: Transport, Server, Redirect, Aplicacao, NFe, Geral)."},
        {"[server]\nPort=2110\n",
         "grupo desconhecido no arquivo de configuração %1: [server] (escreve-se Server) (grupos: Transport, Server, Redirect, "
         "Aplicacao, NFe, Geral)."},
        {"Port=2110\n", "chave fora dos grupos conhecidos no arquivo de configuração %1: Port (grupos: Transport, Server, "
                        "Redirect, Aplicacao, NFe, Geral)."},
        {"[Server]\nDatabase=\n", "Server/Database inválido no arquivo de configuração %1: vazio (o caminho do arquivo do banco; "
                                   "sem a chave, cada sessão tem um banco em memória)."},
        // A list of servers is checked naming key and file, whether or not
        // the start is the redirect service's.
        {"[Redirect]\nServers=AUXILIAR:127.0.0.1:99999\n[Server]\nRedirect=true\n",
         "Redirect/Servers inválido no arquivo de configuração %1: AUXILIAR:127.0.0.1:99999 (esperado PROGRAMA:HOST:PORTA, a "
         "porta de 1 a 65535)."},
        {"[Redirect]\nServers=AUXILIAR:127.0.0.1:2111, AUXILIAR:127.0.0.1:99999\n",
         "Redirect/Servers inválido no arquivo de configuração %1: AUXILIAR:127.0.0.1:99999 (esperado PROGRAMA:HOST:PORTA, a "
         "porta de 1 a 65535)."},
        // An empty secret would let in whoever sends none; a key given twice
        // would let the last line win without a word. Neither shows a value.
        {"[Transport]\nAuthenticationPassword=\n",
         "Transport/AuthenticationPassword inválido no arquivo de configuração %1: vazio (um segredo do transporte não pode ser "
         "vazio)."},
        {"[Transport]\nFilterKey=  \n",
         "Transport/FilterKey inválido no arquivo de configuração %1: vazio (um segredo do transporte não pode ser vazio)."},
        {"[Transport]\nAuthenticationPassword=Uma#Senha1\n\n[Server]\nPort=2110\n[Transport]\nAuthenticationPassword=Outra#Senha2\n",
         "chave repetida no arquivo de configuração %1: Transport/AuthenticationPassword nas linhas 2 e 7 (informe-a uma vez só)."},
        {"[Server]\nMaxSessions=5\nMaxSessions=6\n",
         "chave repetida no arquivo de configuração %1: Server/MaxSessions nas linhas 2 e 3 (informe-a uma vez só)."},
        {"[Transport]\nOutra#Senha2\n", "linha 2 do arquivo de configuração %1 não é Chave=valor nem [Grupo]."},
        {nullptr, "arquivo de configuração não encontrado: %1."},
        {"[Server]\nPort=2110\nMaxSessions=5\nMessageBudgetMB=64\nRedirect=false\n[Geral]\nCompativel=true\n[NFe]\nQualquer=1\n",
         nullptr},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini ? c.ini : "a missing file");
        const QString ini = dir.file(QStringLiteral("zelt%1.ini").arg(++n));
        if (c.ini) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        // The port of the command line wins over the file's: a value taken
        // wrongly never reaches a port of this machine's other programs.
        QProcess p;
        QString saida;
        const quint16 porta = StartAppServer(p, {QStringLiteral("--config"), ini, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                                 QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                                                 dir.file(QStringLiteral("zelt.db"))},
                                             saida);
        if (!c.recusa) {
            EXPECT_NE(porta, 0) << saida.toStdString();
        } else {
            EXPECT_EQ(porta, 0) << "started with the file";
            QString recusa = QString::fromUtf8(c.recusa);
            if (recusa.contains(QLatin1String("%1")))
                recusa = recusa.arg(ini);
            EXPECT_TRUE(saida.contains(QStringLiteral("appserver: ") + recusa)) << saida.toStdString();
            EXPECT_FALSE(saida.contains(QStringLiteral("#Senha"))) << saida.toStdString();
        }
        if (porta != 0) {
            p.terminate();
            ASSERT_TRUE(p.waitForFinished(10000));
            continue;
        }
        ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2);
    }
}

// The start says where the transport secrets in use come from, never the
// secrets: the shipped ones (an empty file, or none), some of them, or all
// from the operator's file; and what changing them takes.
TEST(AppServerProcess, TheStartSaysWhereTheTransportSecretsComeFrom)
{
    testsupport::TempDir dir;
    const net::TransportSettings fabrica;
    struct Caso {
        const char* ini;  // nullptr: no --config
        const char* linha;
    };
    const Caso casos[] = {
        {nullptr, "segredos do transporte de fábrica (FilterKey, AuthenticationUser, AuthenticationPassword)"},
        {"", "segredos do transporte de fábrica (FilterKey, AuthenticationUser, AuthenticationPassword)"},
        {"[Transport]\nAuthenticationPassword=Outra#Senha9\n",
         "segredos do transporte: AuthenticationPassword lidos de %1; de fábrica: FilterKey, AuthenticationUser"},
        {"[Transport]\nFilterKey=Chave#Nova1\nAuthenticationUser=OPERA\nAuthenticationPassword=Outra#Senha9\n",
         "segredos do transporte lidos de %1"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini ? c.ini : "no configuration file");
        const QString ini = dir.file(QStringLiteral("segredos%1.ini").arg(++n));
        QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--database"), dir.file(QStringLiteral("zelt.db"))};
        if (c.ini) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
            args << QStringLiteral("--config") << ini;
        }
        QProcess p;
        QString saida;
        const quint16 porta = StartAppServer(p, args, saida);
        ASSERT_NE(porta, 0) << saida.toStdString();
        QString linha = QString::fromUtf8(c.linha);
        if (linha.contains(QLatin1String("%1")))
            linha = linha.arg(ini);
        EXPECT_TRUE(saida.contains(QStringLiteral("appserver: ") + linha)) << saida.toStdString();
        // The advice can be followed: the clients carry their secrets built
        // in, and connect only when built with the same.
        EXPECT_TRUE(saida.contains(QStringLiteral("clientes gerados com os mesmos valores (no cliente eles são fixos; veja "
                                                  "docs/APPSERVER.md, \"Segredos do transporte\")")))
            << saida.toStdString();
        for (const QString& segredo : {fabrica.filterKey, fabrica.authenticationPassword, QStringLiteral("Outra#Senha9"),
                                       QStringLiteral("Chave#Nova1")})
            EXPECT_FALSE(saida.contains(segredo)) << saida.toStdString();
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
    }
}

// A value is its whole text after "=": a password with a comma and a
// semicolon in it, a database file with a comma in its name. The server takes
// that password and no other (neither its text before the ";" nor an empty
// one), and serves that file.
TEST(AppServerProcess, ASettingIsItsWholeText)
{
    testsupport::TempDir dir;
    const QString senha = QStringLiteral("Senha,Forte;x");
    const QString banco = dir.file(QStringLiteral("banco,2025.db"));
    const QString ini = dir.file(QStringLiteral("zelt.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Transport]\nAuthenticationPassword = %1\n[Server]\nDatabase=%2\n").arg(senha, banco).toUtf8());
    }
    QProcess p;
    QString saida;
    const quint16 porta = StartAppServer(
        p, {QStringLiteral("--config"), ini, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")},
        saida);
    ASSERT_NE(porta, 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral(", banco ") + QFileInfo(banco).absoluteFilePath())) << saida.toStdString();
    EXPECT_TRUE(QFileInfo::exists(banco));
    EXPECT_FALSE(saida.contains(senha)) << saida.toStdString();

    struct Caso {
        QString senha;
        bool entra;
    };
    for (const Caso& c : {Caso{senha, true}, Caso{QStringLiteral("Senha,Forte"), false}, Caso{QStringLiteral("Senha"), false},
                          Caso{QString(), false}}) {
        SCOPED_TRACE(c.senha.toStdString());
        TSQLConnection conexao;
        conexao.Params = testsupport::StandInParams(porta);
        conexao.Params.replaceInStrings(QRegularExpression(QStringLiteral("^DSAuthenticationPassword=.*$")),
                                        QStringLiteral("DSAuthenticationPassword=") + c.senha);
        bool entrou = true;
        try {
            conexao.Open();
        } catch (const Exception&) {
            entrou = false;
        }
        EXPECT_EQ(entrou, c.entra);
    }
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
}

}  // namespace
