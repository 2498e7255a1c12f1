// The appserver executable as operators start it: a demo database created on
// first start, the application server on a loopback port, and a client that
// reaches both the connection module and the session mirror through it.
#include "tests/support/StandInConnection.h"
#include "tests/e2e/ProcessFixture.h"
#include "platform/net/NetSettings.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TAplicacaoServerClient.h"
#include "proxy/TdmConexaoServerClient.h"
#include "tests/support/TestSupport.h"
#include "server/sql/SqlConnection.h"
#include "client/utils/uRequisicaoWeb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <unistd.h>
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
        const char* absent = nullptr;  // what the message must not blame or say
    };
    const Case cases[] = {
        // Each malformed value named, with the way to the options.
        {{QStringLiteral("--port"), QStringLiteral("70000")},
         "appserver: porta inválida: 70000 (de 0 a 65535). Use --help para ver as opções."},
        {{QStringLiteral("--port"), QStringLiteral("abc")},
         "appserver: porta inválida: abc (de 0 a 65535). Use --help para ver as opções."},
        {{QStringLiteral("--listen"), QStringLiteral("not-an-address")},
         "appserver: endereço inválido: not-an-address. Use --help para ver as opções."},
        {{QStringLiteral("--demo"), QStringLiteral("--documents"), QStringLiteral("abc")},
         "appserver: --documents inválido: abc (de 1 a 10000000). Use --help para ver as opções.", "seed"},
        {{QStringLiteral("--demo"), QStringLiteral("--documents"), QStringLiteral("0")},
         "appserver: --documents inválido: 0 (de 1 a 10000000). Use --help para ver as opções.", "seed"},
        {{QStringLiteral("--demo"), QStringLiteral("--seed"), QStringLiteral("x1")},
         "appserver: --seed inválido: x1 (um número inteiro). Use --help para ver as opções.", "documents"},
        {{QStringLiteral("--redirect"), QStringLiteral("--server"), QStringLiteral("sem-porta")}, "Servidor mal informado"},
        // A port past 65535 is refused as a port that is no number is.
        {{QStringLiteral("--redirect"), QStringLiteral("--server"), QStringLiteral("AUXILIAR:127.0.0.1:99999")},
         "Servidor mal informado: \"AUXILIAR:127.0.0.1:99999\" (esperado PROGRAMA:HOST:PORTA, a porta de 1 a 65535)."},
        // Checked whether or not the start is the redirect service's.
        {{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
          QStringLiteral("--server"), QStringLiteral("AUXILIAR:127.0.0.1:99999")},
         "Servidor mal informado: \"AUXILIAR:127.0.0.1:99999\" (esperado PROGRAMA:HOST:PORTA, a porta de 1 a 65535)."},
        // A redirect service without a server would only fail its clients.
        {{QStringLiteral("--redirect"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
          QStringLiteral("0")},
         "appserver: o serviço de redirecionamento não tem servidores: informe cada um com --server PROGRAMA:HOST:PORTA (ou em "
         "Redirect/Servers do arquivo de configuração)."},
        {{QStringLiteral("--database"), QString()}, "appserver: --database vazio (o caminho do arquivo do banco)."},
        {{QStringLiteral("--config"), QString()}, "appserver: --config vazio (o caminho do arquivo de configuração)."},
        {{QStringLiteral("--config"), QStringLiteral("/")},
         "appserver: o arquivo de configuração / é uma pasta: informe o arquivo INI."},
        {{QStringLiteral("--porta"), QStringLiteral("2110")},
         "appserver: opção desconhecida: --porta. Use --help para ver as opções.", "Unknown"},
        {{QStringLiteral("--port")}, "appserver: falta o valor de --port. Use --help para ver as opções.", "Missing"},
        {{QStringLiteral("--demo=sim")}, "appserver: a opção --demo não recebe valor.", "Unexpected"},
        // 192.0.2.1 is kept for documentation: no machine holds it.
        {{QStringLiteral("--listen"), QStringLiteral("192.0.2.1"), QStringLiteral("--port"), QStringLiteral("0")},
         "O endereço 192.0.2.1 não é um endereço desta máquina", "porta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(AppServerPath(), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_NE(p.exitCode(), 0);
        const QString saida = QString::fromUtf8(p.readAll());
        EXPECT_TRUE(saida.contains(QString::fromUtf8(c.expected))) << saida.toStdString();
        if (c.absent) {
            EXPECT_FALSE(saida.contains(QString::fromUtf8(c.absent))) << saida.toStdString();
        }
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
                              dir.file(QStringLiteral("zelt.db")), QStringLiteral("--create-database")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(saida.contains(QStringLiteral("A porta %1 já está em uso por outro programa.").arg(outro.serverPort())))
        << saida.toStdString();
    EXPECT_FALSE(saida.contains(QLatin1String("address"), Qt::CaseInsensitive)) << saida.toStdString();
}

// A start refused for its port writes nothing: a missing file is not created
// (with or without demo data), an empty one gets no schema and one of an
// earlier version is neither brought up to the schema nor stamped; each is
// left byte for byte as it was.
TEST(AppServerProcess, AStartRefusedForItsPortLeavesTheFileAsItWas)
{
    QTcpServer outro;
    ASSERT_TRUE(outro.listen(QHostAddress::Any, 0));
    testsupport::TempDir dir;
    {
        QFile f(dir.file(QStringLiteral("vazio.db")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        server::SqlConnection c;
        c.open(dir.file(QStringLiteral("anterior.db")));
        c.exec(QStringLiteral("create table GER_USUARIO (USUARIO integer not null, LOGIN varchar(30), primary key (USUARIO))"));
        c.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'ANA')"));
    }
    struct Caso {
        const char* nome;
        const char* arquivo;
        QStringList extra;
    };
    const Caso casos[] = {
        {"a missing file", "novo.db", {QStringLiteral("--create-database")}},
        {"a missing file for the demo", "demo.db", {QStringLiteral("--demo"), QStringLiteral("--documents"), QStringLiteral("20")}},
        {"an empty file", "vazio.db", {}},
        {"a file of an earlier version", "anterior.db", {}},
        {"an empty file for the demo", "vazio.db", {QStringLiteral("--demo"), QStringLiteral("--documents"), QStringLiteral("20")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString banco = dir.file(QString::fromLatin1(c.arquivo));
        const bool existia = QFileInfo::exists(banco);
        const QByteArray antes = existia ? testsupport::readFile(banco) : QByteArray();
        QProcess p;
        p.start(AppServerPath(), QStringList{QStringLiteral("--port"), QString::number(outro.serverPort()),
                                             QStringLiteral("--database"), banco} +
                                     c.extra);
        ASSERT_TRUE(p.waitForFinished(30000)) << "still serving";
        EXPECT_EQ(p.exitCode(), 1);
        const QString erro = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(erro.contains(QStringLiteral("A porta %1 já está em uso por outro programa.").arg(outro.serverPort())))
            << erro.toStdString();
        EXPECT_EQ(QFileInfo::exists(banco), existia);
        if (existia) {
            EXPECT_EQ(testsupport::readFile(banco), antes);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("anterior.db"), QStringLiteral("vazio.db")}));
}

// The web stand-in's tax route refuses as the service refuses: a body that is
// not a JSON object (an empty one too) with 400 and {"message": ...}, a body
// without its length with 411.
TEST(AppServerProcess, TheWebTaxRouteRefusesAsTheServiceDoes)
{
    QProcess web;
    QString saida;
    const quint16 porta = StartAppServer(web, {QStringLiteral("--web"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                               QStringLiteral("--port"), QStringLiteral("0")},
                                         saida);
    ASSERT_NE(porta, 0) << saida.toStdString();
    const QByteArray inicio = "POST /api/fiscal/tributacao HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    struct Caso {
        const char* nome;
        QByteArray pedido;
        QByteArray status;
    } casos[] = {
        {"an empty body", inicio + "Content-Length: 0\r\n\r\n", "HTTP/1.1 400"},
        {"a JSON that is not an object", inicio + "Content-Length: 2\r\n\r\n[]", "HTTP/1.1 400"},
        {"a body without its length", inicio + "\r\n", "HTTP/1.1 411"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, porta);
        ASSERT_TRUE(s.waitForConnected(10000));
        s.write(c.pedido);
        QByteArray resposta;
        while (!resposta.contains("}") && s.waitForReadyRead(10000))
            resposta += s.readAll();
        EXPECT_TRUE(resposta.startsWith(c.status)) << resposta.toStdString();
        const QJsonObject corpo = QJsonDocument::fromJson(resposta.mid(resposta.indexOf("\r\n\r\n") + 4)).object();
        EXPECT_FALSE(corpo.value(QStringLiteral("message")).toString().isEmpty()) << resposta.toStdString();
        EXPECT_FALSE(corpo.contains(QStringLiteral("MensagemDeErro"))) << resposta.toStdString();
    }
    web.terminate();
    EXPECT_TRUE(web.waitForFinished(10000));
}

// The web stand-in serves a database that is there and never makes one: a
// missing one is refused at start as the application server refuses it,
// naming where it was given and how to make it, and so is asking it to create
// one; once started, neither a login nor a double-taxation request (answered
// without a token) makes the file again when it is gone.
TEST(AppServerProcess, TheWebStandInNeverCreatesADatabase)
{
    testsupport::TempDir dir;
    const QString falta = dir.file(QStringLiteral("falta.db"));
    const QString ini = dir.file(QStringLiteral("web.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Server]\nDatabase='" + falta + "' ; o banco da loja\n").toUtf8());
    }
    const QStringList web{QStringLiteral("--web"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                          QStringLiteral("0")};
    const QString naoExiste = QStringLiteral("appserver: o banco de dados informado em %1 não existe: %2. Confira o caminho; a API web "
                                             "não cria bancos: crie-o com o servidor de aplicação (--create-database) e inicie a API "
                                             "web depois.");
    struct Caso {
        const char* nome;
        QStringList args;
        QString saida;
        int codigo;
    };
    const Caso casos[] = {
        {"missing, on the command line", {QStringLiteral("--database"), falta}, naoExiste.arg(QStringLiteral("--database"), falta), 1},
        {"missing, in the file", {QStringLiteral("--config"), ini},
         naoExiste.arg(QStringLiteral("Server/Database no arquivo de configuração %1").arg(ini), falta), 1},
        {"asked to create it", {QStringLiteral("--database"), falta, QStringLiteral("--create-database")},
         QStringLiteral("appserver: a API web (--web) não cria bancos: --create-database é do servidor de aplicação; inicie-o com ela e "
                        "a API web depois, com o banco que ele criou."),
         2},
        {"asked for the demo", {QStringLiteral("--demo")},
         QStringLiteral("appserver: a API web (--web) não cria bancos: --demo é do servidor de aplicação;"), 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(dir.path());
        p.start(AppServerPath(), web + c.args);
        ASSERT_TRUE(p.waitForFinished(30000)) << "still serving";
        EXPECT_EQ(p.exitCode(), c.codigo);
        const QString saida = QString::fromUtf8(p.readAll());
        EXPECT_TRUE(saida.contains(c.saida)) << saida.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("web.ini")});

    // Started on a database that is then taken away.
    const QString banco = dir.file(QStringLiteral("zelt.db"));
    {
        QFile f(banco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QProcess servidor;
    QString saida;
    const quint16 porta = StartAppServer(servidor, web + QStringList{QStringLiteral("--database"), banco}, saida);
    ASSERT_NE(porta, 0) << saida.toStdString();
    ASSERT_TRUE(QFile::remove(banco));
    const QByteArray nota = R"({"Empresa": 1, "Revenda": 1, "NumeroNotaFiscal": 10, "SerieNotaFiscal": "1", "TipoTransacao": "E", )"
                            R"("Contador": 1})";
    const QByteArray token = "grant_type=password&username=ADMIN&password=ADMIN123";
    struct Pedido {
        const char* nome;
        QByteArray cabeca;
        QByteArray corpo;
        QByteArray status;
    };
    const Pedido pedidos[] = {
        {"a double-taxation note without a token",
         "POST /Pecas/PecPecaDuasTributacoes/GravaNotaPecPecaDuasTributacoes HTTP/1.1\r\nContent-Type: application/json\r\n", nota,
         "HTTP/1.1 500"},
        {"a login", "POST /token HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n", token, "HTTP/1.1 4"},
    };
    for (const Pedido& pedido : pedidos) {
        SCOPED_TRACE(pedido.nome);
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, porta);
        ASSERT_TRUE(s.waitForConnected(10000));
        s.write(pedido.cabeca + "Host: 127.0.0.1\r\nConnection: close\r\nContent-Length: " + QByteArray::number(pedido.corpo.size()) +
                "\r\n\r\n" + pedido.corpo);
        QByteArray resposta;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10000))
            resposta += s.readAll();
        resposta += s.readAll();
        EXPECT_TRUE(resposta.startsWith(pedido.status)) << resposta.toStdString();
        EXPECT_FALSE(QFileInfo::exists(banco));
    }
    servidor.terminate();
    ASSERT_TRUE(servidor.waitForFinished(10000));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("web.ini")});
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

// --help speaks Portuguese from its first line to its last and ends the
// program without an error.
TEST(AppServerProcess, HelpIsInPortuguese)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AppServerPath(), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(help.startsWith(QStringLiteral("Uso: appserver [opções]\n"))) << help.toStdString();
    for (const char* texto : {"Opções:", "-h, --help, -?", "Mostra estas opções e sai.", "--port <porta>",
                              "--listen <endereço>", "--database <arquivo>"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(texto))) << texto;
    for (const char* ingles : {"Usage", "Options:", "Displays", "<file>", "<address>", "<port>"})
        EXPECT_FALSE(help.contains(QString::fromUtf8(ingles))) << ingles;
}

// appserver run to its end on a database it must refuse: the exit code and
// what it wrote on stderr. Run by root (who may write any file), the server
// runs as nobody, so that the file's permissions count as they would for an
// operator.
struct Recusa {
    int codigo = -1;
    QString erro;
    bool terminou = false;
};

// The command that runs `programa` as the server runs here: as nobody when
// the test runs as root.
QStringList ComoServidor(const QString& programa, const QStringList& args)
{
    if (::geteuid() != 0)
        return QStringList{programa} + args;
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), programa} +
           args;
}

// Why the server cannot be run on databases under `pasta` as RodaRecusando
// runs it (nobody kept out of the build tree or the temporary folder, no
// setpriv), or nothing: the refusals would then be the system's, not the
// server's.
QString SemAcesso(const QString& pasta)
{
    const auto roda = [](const QStringList& comando) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(comando.first(), comando.mid(1));
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!roda(ComoServidor(AppServerPath(), {QStringLiteral("--help")})))
        return QStringLiteral("user 65534 cannot run %1 (setpriv missing, or the build tree closed to that user)").arg(AppServerPath());
    if (!roda(ComoServidor(QStringLiteral("test"), {QStringLiteral("-x"), pasta})))
        return QStringLiteral("user 65534 cannot reach the temporary folder %1 (set TMPDIR to a folder open to it)").arg(pasta);
    return {};
}

Recusa RodaRecusando(const QStringList& args)
{
    QProcess p;
    const QStringList comando = ComoServidor(AppServerPath(), args);
    p.start(comando.first(), comando.mid(1));
    Recusa r;
    r.terminou = p.waitForFinished(20000);
    if (!r.terminou) {
        p.kill();
        p.waitForFinished();
    }
    r.codigo = p.exitCode();
    r.erro = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A database the server cannot serve is refused at start, in Portuguese on
// stderr with a non-zero exit, and nothing is created in its place: a folder
// that does not exist (a mistyped path), a read-only file, a file in a folder
// that refuses the journal files.
TEST(AppServerProcess, RefusesADatabaseItCannotServe)
{
    testsupport::TempDir dir;
    QFile(dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadOther | QFileDevice::ExeOther);
    const auto arquivo = [&](const QString& nome, QFileDevice::Permissions permissoes) {
        QFile f(dir.file(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        f.setPermissions(permissoes);
    };
    const QFileDevice::Permissions leitura = QFileDevice::ReadOwner | QFileDevice::ReadOther;
    arquivo(QStringLiteral("leitura.db"), leitura);
    QDir().mkpath(dir.file(QStringLiteral("trancada")));
    arquivo(QStringLiteral("trancada/zelt.db"), leitura | QFileDevice::WriteOwner | QFileDevice::WriteOther);
    QFile(dir.file(QStringLiteral("trancada"))).setPermissions(leitura | QFileDevice::ExeOwner | QFileDevice::ExeOther);
    if (const QString motivo = SemAcesso(dir.path()); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();

    struct Caso {
        const char* nome;
        QString banco;
        QStringList extra;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"folder that does not exist", dir.file(QStringLiteral("falta/zelt.db")), {},
         "A pasta do banco de dados não existe: ["},
        {"demo in a folder that does not exist", dir.file(QStringLiteral("falta/demo.db")), {QStringLiteral("--demo")},
         "A pasta do banco de dados não existe: ["},
        {"read-only file", dir.file(QStringLiteral("leitura.db")), {}, "não pode ser gravado"},
        {"demo over a read-only file", dir.file(QStringLiteral("leitura.db")), {QStringLiteral("--demo")},
         "não pode ser gravado"},
        {"file in a read-only folder", dir.file(QStringLiteral("trancada/zelt.db")), {}, "não pode ser gravado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Recusa r = RodaRecusando(QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                                   QStringLiteral("--port"), QStringLiteral("0"),
                                                   QStringLiteral("--database"), c.banco} +
                                       c.extra);
        EXPECT_TRUE(r.terminou) << "still serving";
        EXPECT_NE(r.codigo, 0);
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.mensagem))) << r.erro.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("falta"))));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("leitura.db"))).size(), 0);
    EXPECT_EQ(QDir(dir.file(QStringLiteral("trancada"))).entryList(QDir::Files), QStringList{QStringLiteral("zelt.db")});
    QFile(dir.file(QStringLiteral("trancada"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
}

// A database file without the schema: an empty file, or a database without a
// table, gets the schema as a missing file does, and a client reads the users'
// table the login reads; a file holding only another program's tables is
// refused at start, in Portuguese with a non-zero exit, and left as it was.
TEST(AppServerProcess, AFileWithoutTheSchemaGetsItOrIsRefused)
{
    testsupport::TempDir dir;
    const QString vazio = dir.file(QStringLiteral("vazio.db"));
    const QString semTabelas = dir.file(QStringLiteral("sem-tabelas.db"));
    const QString outro = dir.file(QStringLiteral("outro.db"));
    {
        QFile f(vazio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        server::SqlConnection c;
        c.open(semTabelas);
        c.exec(QStringLiteral("create table PASSAGEIRA (A integer)"));
        c.exec(QStringLiteral("drop table PASSAGEIRA"));
        c.open(outro);
        c.exec(QStringLiteral("create table CLIENTES (ID integer, NOME varchar(40))"));
        c.exec(QStringLiteral("insert into CLIENTES values (1, 'ANA')"));
    }
    ASSERT_EQ(QFileInfo(vazio).size(), 0);
    ASSERT_GT(QFileInfo(semTabelas).size(), 0);

    for (const QString& banco : {vazio, semTabelas}) {
        SCOPED_TRACE(banco.toStdString());
        QProcess p;
        QString saida;
        const quint16 porta = StartAppServer(p, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                                 QStringLiteral("0"), QStringLiteral("--database"), banco},
                                             saida);
        ASSERT_NE(porta, 0) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("banco sem tabelas recebeu o esquema"))) << saida.toStdString();
        try {
            TSQLConnection conn;
            conn.Params = testsupport::StandInParams(porta);
            conn.Open();
            TdmConexaoServerClient conexao(conn.DBXConnection());
            // The schema makes the table without a row.
            EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO")), 0);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message.toStdString();
        }
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(10000));
    }

    const QByteArray antes = testsupport::readFile(outro);
    QProcess p;
    p.start(AppServerPath(), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--database"), outro});
    ASSERT_TRUE(p.waitForFinished(30000)) << "still serving";
    EXPECT_NE(p.exitCode(), 0);
    const QString erro = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(erro.contains(QStringLiteral("O arquivo [%1] não é um banco de dados deste sistema: as suas tabelas (CLIENTES) não "
                                             "são as do sistema.")
                                  .arg(QFileInfo(outro).absoluteFilePath())))
        << erro.toStdString();
    EXPECT_EQ(testsupport::readFile(outro), antes);
}

// A file holding only some of the system's tables (made by an earlier version) gets the rest of
// the schema at start, keeping its rows, and a client then reads the tables the login reads; one
// that cannot be brought up (a required column without a default, rows already there) is
// refused at start in Portuguese naming what it lacks, with a non-zero exit, and left as it was.
TEST(AppServerProcess, AFileWithSomeOfTheTablesIsCompletedOrRefused)
{
    testsupport::TempDir dir;
    const QString parcial = dir.file(QStringLiteral("parcial.db"));
    const QString recusado = dir.file(QStringLiteral("recusado.db"));
    {
        server::SqlConnection c;
        c.open(parcial);
        c.exec(QStringLiteral("create table GER_USUARIO (USUARIO integer not null, LOGIN varchar(30), primary key (USUARIO))"));
        c.exec(QStringLiteral("create table MCC_REGRA (COD_REGRA integer not null, primary key (COD_REGRA))"));
        c.exec(QStringLiteral("create table GER_EMPRESA (EMPRESA integer not null, primary key (EMPRESA))"));
        c.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'ANA')"));
        c.open(recusado);
        c.exec(QStringLiteral("create table GER_USUARIO (LOGIN varchar(30))"));
        c.exec(QStringLiteral("insert into GER_USUARIO (LOGIN) values ('ANA')"));
    }

    QProcess p;
    QString saida;
    const quint16 porta = StartAppServer(p, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                             QStringLiteral("0"), QStringLiteral("--database"), parcial},
                                         saida);
    ASSERT_NE(porta, 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("tabelas acrescentadas ao banco: "))) << saida.toStdString();
    try {
        TSQLConnection conn;
        conn.Params = testsupport::StandInParams(porta);
        conn.Open();
        TdmConexaoServerClient conexao(conn.DBXConnection());
        EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_DBVERSAO")), 0);
        EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select LOGIN from GER_USUARIO where USUARIO = 7")), QStringLiteral("ANA"));
        EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_REGRA_DSR")), 0);
    } catch (const Exception& e) {
        ADD_FAILURE() << e.Message.toStdString();
    }
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(10000));

    const QByteArray antes = testsupport::readFile(recusado);
    QProcess r;
    r.start(AppServerPath(), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--database"), recusado});
    ASSERT_TRUE(r.waitForFinished(60000)) << "still serving";
    EXPECT_NE(r.exitCode(), 0);
    const QString erro = QString::fromUtf8(r.readAllStandardError());
    EXPECT_TRUE(erro.contains(QStringLiteral("O banco de dados [%1] não pôde ser atualizado para o esquema deste servidor e ficou como "
                                             "estava: a coluna GER_USUARIO.USUARIO é obrigatória e não tem valor padrão")
                                  .arg(QFileInfo(recusado).absoluteFilePath())))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("Faltam-lhe as tabelas "))) << erro.toStdString();
    EXPECT_EQ(testsupport::readFile(recusado), antes);
}

// The part lines of a file of an older shape (the line's request and entry
// numbers as plain columns, without the key): one numbered 0/2 and two without
// numbers, the first of them at ORDEM 2. The start gives those the request 0
// and an entry number no line of their work order and contact uses, and the
// table the schema's rules: the file then refuses what a new file refuses. A
// file whose lines repeat a key is refused at start, naming them, and left as
// it was.
TEST(AppServerProcess, AnUpgradedFileRefusesWhatANewFileRefuses)
{
    testsupport::TempDir dir;
    const QString novo = dir.file(QStringLiteral("novo.db"));
    const QString antigo = dir.file(QStringLiteral("antigo.db"));
    const QString repetido = dir.file(QStringLiteral("repetido.db"));
    const auto serve = [](const QString& banco, QString& saida) {
        QProcess p;
        const quint16 porta = StartAppServer(p, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                                 QStringLiteral("0"), QStringLiteral("--database"), banco,
                                                 QStringLiteral("--create-database")},
                                             saida);
        p.terminate();
        return p.waitForFinished(10000) && porta != 0;
    };
    QString saida;
    ASSERT_TRUE(serve(novo, saida)) << saida.toStdString();
    const auto formaAntiga = [&](const QString& banco, const QString& linhas) {
        ASSERT_TRUE(QFile::copy(novo, banco));
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(QStringLiteral(
            "drop table OFI_PECA_OS; create table OFI_PECA_OS (EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, "
            "NRO_OS INTEGER NOT NULL, ORDEM INTEGER NOT NULL, CONTATO INTEGER, ITEM_ESTOQUE INTEGER, QUANTIDADE NUMERIC(15,4), "
            "NRO_SOLICITACAO INTEGER, NRO_LANCAMENTO INTEGER, PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, ORDEM)); "
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, NRO_SOLICITACAO, "
            "NRO_LANCAMENTO) values ") +
                        linhas);
    };
    formaAntiga(antigo, QStringLiteral("(1, 1, 501, 1, 601, 5001, 1, 0, 2), (1, 1, 501, 2, 601, 5002, 1, null, null), "
                                       "(1, 1, 501, 3, 601, 5003, 1, null, null)"));
    formaAntiga(repetido, QStringLiteral("(1, 1, 501, 1, 601, 5001, 1, 1, 1), (1, 1, 501, 2, 601, 5002, 1, 1, 1), "
                                         "(1, 1, 501, 3, 601, 5003, 1, null, null)"));

    saida.clear();
    ASSERT_TRUE(serve(antigo, saida)) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("tabelas refeitas com as regras do esquema: OFI_PECA_OS"))) << saida.toStdString();
    {
        server::SqlConnection c;
        c.open(antigo);
        QStringList chaves;
        for (const QVariantList& l :
             c.query(QStringLiteral("select ORDEM, NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_PECA_OS order by ORDEM")).rows)
            chaves << QStringLiteral("%1: %2.%3").arg(l[0].toString(), l[1].toString(), l[2].toString());
        // ORDEM 2 finds its entry number 2 held by ORDEM 1: the next one, 3; ORDEM 3 then finds 3 held: 4.
        EXPECT_EQ(chaves, (QStringList{QStringLiteral("1: 0.2"), QStringLiteral("2: 0.3"), QStringLiteral("3: 0.4")}));
    }

    // What the new file and the upgraded one take, line by line.
    struct Caso {
        const char* nome;
        const char *solicitacao, *lancamento;
        bool aceita;
    } casos[] = {
        {"with its key", "1", "1", true},
        {"without its request", "NULL", "5", false},
        {"without its entry number", "1", "NULL", false},
        {"without both", "NULL", "NULL", false},
        {"the key of another line", "1", "1", false},
        {"another entry number of the request", "1", "2", true},
    };
    const auto insere = [](server::SqlConnection& c, int ordem, const QString& solicitacao, const QString& lancamento) {
        try {
            c.exec(QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, "
                                  "NRO_SOLICITACAO, NRO_LANCAMENTO) values (1, 1, 501, %1, 601, 5009, 1, %2, %3)")
                       .arg(ordem)
                       .arg(solicitacao, lancamento));
            return true;
        } catch (const Exception&) {
            return false;
        }
    };
    for (const QString& banco : {novo, antigo}) {
        SCOPED_TRACE(banco.toStdString());
        server::SqlConnection c;
        c.open(banco);
        int ordem = 100;
        for (const Caso& k : casos)
            EXPECT_EQ(insere(c, ++ordem, QString::fromLatin1(k.solicitacao), QString::fromLatin1(k.lancamento)), k.aceita) << k.nome;
    }
    {
        // The keys the lines kept or were given are held.
        server::SqlConnection c;
        c.open(antigo);
        for (const char* lancamento : {"2", "3", "4"})
            EXPECT_FALSE(insere(c, 200, QStringLiteral("0"), QString::fromLatin1(lancamento))) << lancamento;
        EXPECT_TRUE(insere(c, 200, QStringLiteral("0"), QStringLiteral("5")));
    }

    const QByteArray antes = testsupport::readFile(repetido);
    QProcess r;
    r.start(AppServerPath(), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--database"), repetido});
    ASSERT_TRUE(r.waitForFinished(60000)) << "still serving";
    EXPECT_EQ(r.exitCode(), 1);
    const QString erro = QString::fromUtf8(r.readAllStandardError());
    EXPECT_TRUE(erro.contains(QStringLiteral("O banco de dados [%1] não pôde ser atualizado para o esquema deste servidor e ficou como "
                                             "estava: as linhas da tabela OFI_PECA_OS não cabem nas regras do esquema: ")
                                  .arg(QFileInfo(repetido).absoluteFilePath())))
        << erro.toStdString();
    // The key's columns in the schema's order, and the repeated values in the same order.
    EXPECT_TRUE(erro.contains(QStringLiteral("repetem a chave (EMPRESA, REVENDA, NRO_OS, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO) "
                                             "as linhas com (1, 1, 501, 601, 1, 1) em 2 linhas")))
        << erro.toStdString();
    EXPECT_EQ(testsupport::readFile(repetido), antes);
}

// --demo on a file that exists without a row fills it; on a file holding rows
// it says why it writes none and serves the file as it stands.
TEST(AppServerProcess, TheDemoFillsAnEmptyFileAndSaysWhyNotOneWithRows)
{
    testsupport::TempDir dir;
    const QString vazio = dir.file(QStringLiteral("vazio.db"));
    const QString cheio = dir.file(QStringLiteral("cheio.db"));
    {
        QFile f(vazio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto serve = [](QProcess& p, const QString& banco, QString& saida) {
        return StartAppServer(p,
                              {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                               QStringLiteral("0"), QStringLiteral("--database"), banco, QStringLiteral("--demo"),
                               QStringLiteral("--documents"), QStringLiteral("300")},
                              saida);
    };
    const auto empresas = [](quint16 porta) {
        TSQLConnection conn;
        conn.Params = testsupport::StandInParams(porta);
        conn.Open();
        TdmConexaoServerClient conexao(conn.DBXConnection());
        return conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_EMPRESA"));
    };
    // A database made with the schema, to which its operator added a company.
    {
        QProcess p;
        QString saida;
        ASSERT_NE(StartAppServer(p, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                     QStringLiteral("0"), QStringLiteral("--database"), cheio, QStringLiteral("--create-database")},
                                 saida),
                  0)
            << saida.toStdString();
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
        server::SqlConnection c;
        c.open(cheio);
        c.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'MINHA EMPRESA')"));
    }

    QProcess servidorVazio;
    QString saida;
    const quint16 porta = serve(servidorVazio, vazio, saida);
    ASSERT_NE(porta, 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("preenchendo o banco vazio"))) << saida.toStdString();
    EXPECT_GT(empresas(porta), 0);
    servidorVazio.terminate();
    EXPECT_TRUE(servidorVazio.waitForFinished(10000));

    QProcess servidorCheio;
    saida.clear();
    const quint16 portaCheio = serve(servidorCheio, cheio, saida);
    ASSERT_NE(portaCheio, 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("já tem dados: servido como está, sem dados de demonstração novos")))
        << saida.toStdString();
    EXPECT_EQ(empresas(portaCheio), 1);
    servidorCheio.terminate();
    EXPECT_TRUE(servidorCheio.waitForFinished(10000));
}

}  // namespace
