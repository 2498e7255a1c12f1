// The appserver executable's configuration file as operators write it: each
// value read as its text (between its quotes, without a trailing comment),
// checked as the command line's values are, refused at start naming its key,
// line and file; a file in another encoding than UTF-8 refused; a database
// made only when asked for; and the start line that says where the transport
// secrets come from.
#include "tests/e2e/ProcessFixture.h"
#include "platform/net/NetSettings.h"
#include "platform/net/SQLConnection.h"
#include "server/core/ArquivoIni.h"
#include "tests/support/StandInConnection.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using e2e::StartAppServer;

// Whether a client sending `senha` as the transport password gets in.
bool Entra(quint16 porta, const QString& senha)
{
    TSQLConnection conexao;
    conexao.Params = testsupport::StandInParams(porta);
    conexao.Params.replaceInStrings(QRegularExpression(QStringLiteral("^DSAuthenticationPassword=.*$")),
                                    QStringLiteral("DSAuthenticationPassword=") + senha);
    try {
        conexao.Open();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void Escreve(const QString& path, const QByteArray& texto)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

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
        {"[Server]\nPort=69957\n", "Server/Port inválido na linha 2 do arquivo de configuração %1: 69957 (de 0 a 65535)."},
        // A comment after a number is no part of it; the refusal names the line.
        {"[Server] ; o servidor\n; as sessões\nMaxSessions=5 ; poucas\nPort=69957\t# fora da faixa\n",
         "Server/Port inválido na linha 4 do arquivo de configuração %1: 69957 (de 0 a 65535)."},
        {"[Server]\nPort=abc\n", "Server/Port inválido na linha 2 do arquivo de configuração %1: abc (deve ser um número inteiro, de 0 a 65535)."},
        {"[Server]\nPort=\n", "Server/Port inválido na linha 2 do arquivo de configuração %1: vazio (deve ser um número inteiro, de 0 a 65535)."},
        {"[Server]\nMaxSessions=-1\n", "Server/MaxSessions inválido na linha 2 do arquivo de configuração %1: -1 (de 1 a 2147483647)."},
        {"[Server]\nMaxSessions=99999999999\n",
         "Server/MaxSessions inválido na linha 2 do arquivo de configuração %1: 99999999999 (de 1 a 2147483647)."},
        {"[Server]\nMessageBudgetMB=1.5\n",
         "Server/MessageBudgetMB inválido na linha 2 do arquivo de configuração %1: 1.5 (deve ser um número inteiro, de 1 a 2147483647)."},
        {"[Server]\nIdleTimeoutMinutes=1.5\n",
         "Server/IdleTimeoutMinutes inválido na linha 2 do arquivo de configuração %1: 1.5 (deve ser um número inteiro, de 0 a 2147483647)."},
        {"[Server]\nRedirect=talvez\n", "Server/Redirect inválido na linha 2 do arquivo de configuração %1: talvez (true ou false)."},
        {"[Transport]\nMaxFrameBytes=0\n",
         "Transport/MaxFrameBytes inválido na linha 2 do arquivo de configuração %1: 0 (de 1 a 9223372036854775807)."},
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
        {"[Server]\nDatabase=\n", "Server/Database inválido na linha 2 do arquivo de configuração %1: vazio (o caminho do arquivo do banco; "
                                   "sem a chave, cada sessão tem um banco em memória)."},
        // A list of servers is checked naming key and file, whether or not
        // the start is the redirect service's.
        {"[Redirect]\nServers=AUXILIAR:127.0.0.1:99999\n[Server]\nRedirect=true\n",
         "Redirect/Servers inválido na linha 2 do arquivo de configuração %1: AUXILIAR:127.0.0.1:99999 (esperado PROGRAMA:HOST:PORTA, a "
         "porta de 1 a 65535)."},
        {"[Redirect]\nServers=AUXILIAR:127.0.0.1:2111, AUXILIAR:127.0.0.1:99999\n",
         "Redirect/Servers inválido na linha 2 do arquivo de configuração %1: AUXILIAR:127.0.0.1:99999 (esperado PROGRAMA:HOST:PORTA, a "
         "porta de 1 a 65535)."},
        // An empty secret would let in whoever sends none; a key given twice
        // would let the last line win without a word. Neither shows a value.
        {"[Transport]\nAuthenticationPassword=\n",
         "Transport/AuthenticationPassword inválido na linha 2 do arquivo de configuração %1: vazio (um segredo do transporte não pode ser "
         "vazio)."},
        {"[Transport]\nFilterKey=  \n",
         "Transport/FilterKey inválido na linha 2 do arquivo de configuração %1: vazio (um segredo do transporte não pode ser vazio)."},
        {"[Transport]\nAuthenticationPassword=Uma#Senha1\n\n[Server]\nPort=2110\n[Transport]\nAuthenticationPassword=Outra#Senha2\n",
         "chave repetida no arquivo de configuração %1: Transport/AuthenticationPassword nas linhas 2 e 7 (informe-a uma vez só)."},
        {"[Server]\nMaxSessions=5\nMaxSessions=6\n",
         "chave repetida no arquivo de configuração %1: Server/MaxSessions nas linhas 2 e 3 (informe-a uma vez só)."},
        {"[Transport]\nOutra#Senha2\n", "linha 2 do arquivo de configuração %1 não é Chave=valor nem [Grupo]."},
        {"[Server]\nRedirect=true\n",
         "o serviço de redirecionamento não tem servidores: nem Redirect/Servers no arquivo de configuração %1 nem --server lista "
         "algum (PROGRAMA:HOST:PORTA)."},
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
                                                 dir.file(QStringLiteral("zelt.db")), QStringLiteral("--create-database")},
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
                         QStringLiteral("--database"), dir.file(QStringLiteral("zelt.db")), QStringLiteral("--create-database")};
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
        p, {QStringLiteral("--config"), ini, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
            QStringLiteral("--create-database")},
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
        EXPECT_EQ(Entra(porta, c.senha), c.entra);
    }
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
}

// A value is read as an operator writes it: the text between one pair of
// double or single quotes, a comment after them left out, in UTF-8 (with or
// without its byte-order mark, its lines ended as Windows ends them); signs
// inside a value stay part of it. A file in another encoding, a quote left
// open, text after the closing quote, or a secret without quotes holding a
// " #" or " ;" (part of it, or a comment?) is refused naming the file and the
// line, never the value: read as another text a secret would let no client
// in, without a word.
TEST(AppServerProcess, AValueIsReadAsTheOperatorWritesIt)
{
    testsupport::TempDir dir;
    const QString coracao = QStringLiteral("Coração");
    QByteArray utf16("\xFF\xFE");
    const QString textoUtf16 = QStringLiteral("[Transport]\r\nAuthenticationPassword=%1\r\n").arg(coracao);
    utf16 += QByteArray(reinterpret_cast<const char*>(textoUtf16.utf16()), textoUtf16.size() * 2);
    struct Caso {
        const char* nome;
        QByteArray senhaEscrita;  // after "AuthenticationPassword=", or the whole file when `arquivo`
        QString entra;            // the password that connects
        QString naoEntra;         // one that does not
        const char* recusa = nullptr;  // the start is refused so
        bool arquivo = false;
    };
    const Caso casos[] = {
        {"quoted", "\"Senha Forte\"", QStringLiteral("Senha Forte"), QStringLiteral("\"Senha Forte\"")},
        {"in single quotes", "'Senha Forte'", QStringLiteral("Senha Forte"), QStringLiteral("'Senha Forte'")},
        {"signs inside quotes, a comment after them", "\"Senha ; com # dentro\" ; trocada",
         QStringLiteral("Senha ; com # dentro"), QStringLiteral("Senha")},
        {"\" #\" inside single quotes, a comment after them", "'Seg #redo' # trocada", QStringLiteral("Seg #redo"),
         QStringLiteral("Seg")},
        {"a quote inside quotes", "\"Aspas\"dentro\"", QStringLiteral("Aspas\"dentro"), QStringLiteral("Aspas")},
        {"signs without a blank before them", "Senha,Forte;x#y\\z=w", QStringLiteral("Senha,Forte;x#y\\z=w"),
         QStringLiteral("Senha,Forte")},
        {"UTF-8 with its mark, Windows lines", "\xEF\xBB\xBF[Transport]\r\nAuthenticationPassword = " + coracao.toUtf8() + "\r\n",
         coracao, QStringLiteral("Coracao"), nullptr, true},
        {"Latin-1", "Cora\xE7\xE3o", {}, {},
         "o arquivo de configuração %1 não está em UTF-8: a linha 2 tem bytes que não são texto UTF-8 (salve-o com a "
         "codificação UTF-8)."},
        {"UTF-16", utf16, {}, {},
         "o arquivo de configuração %1 não está em UTF-8: a linha 1 tem bytes que não são texto UTF-8 (salve-o com a "
         "codificação UTF-8).",
         true},
        {"a quote left open", "\"Senha Forte", {}, {},
         "Transport/AuthenticationPassword na linha 2 do arquivo de configuração %1: o valor abre aspas e não as fecha (escreva-o "
         "inteiro entre aspas, ou sem elas)."},
        {"text after the quotes", "\"Senha Forte\" antiga", {}, {},
         "Transport/AuthenticationPassword na linha 2 do arquivo de configuração %1: há texto depois das aspas que fecham o valor "
         "(escreva o valor inteiro entre as aspas; um comentário depois delas começa com ; ou #)."},
        // Without quotes, a secret holding " #" or " ;" reads two ways: the
        // whole text, or the text before a comment.
        {"\" #\" inside, without quotes", "Seg #redo", {}, {},
         "Transport/AuthenticationPassword na linha 2 do arquivo de configuração %1: o valor, escrito sem aspas, tem um \"#\" depois "
         "de um espaço ou tabulação, que tanto pode ser parte dele como o começo de um comentário (escreva o valor entre aspas, ou o "
         "comentário numa linha só dele)."},
        {"a comment after a tab, without quotes", "Senha\t; trocada em 2025", {}, {},
         "Transport/AuthenticationPassword na linha 2 do arquivo de configuração %1: o valor, escrito sem aspas, tem um \";\" depois "
         "de um espaço ou tabulação, que tanto pode ser parte dele como o começo de um comentário (escreva o valor entre aspas, ou o "
         "comentário numa linha só dele)."},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString ini = dir.file(QStringLiteral("forma%1.ini").arg(++n));
        Escreve(ini, c.arquivo ? c.senhaEscrita : "[Transport]\nAuthenticationPassword=" + c.senhaEscrita + "\n");
        QProcess p;
        QString saida;
        const quint16 porta = StartAppServer(p,
                                             {QStringLiteral("--config"), ini, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                              QStringLiteral("--port"), QStringLiteral("0")},
                                             saida);
        if (c.recusa) {
            EXPECT_EQ(porta, 0) << "started with the file";
            ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
            EXPECT_EQ(p.exitCode(), 2);
            EXPECT_TRUE(saida.contains(QStringLiteral("appserver: ") + QString::fromUtf8(c.recusa).arg(ini))) << saida.toStdString();
            for (const char* segredo : {"Cora", "Senha", "Seg", "redo", "trocada"})
                EXPECT_FALSE(saida.contains(QLatin1String(segredo))) << saida.toStdString();
            continue;
        }
        ASSERT_NE(porta, 0) << saida.toStdString();
        EXPECT_TRUE(Entra(porta, c.entra));
        EXPECT_FALSE(Entra(porta, c.naoEntra));
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
    }
}

// Whether a client whose built-in filter key, user and password are all
// `segredo` gets in.
bool EntraCom(quint16 porta, const QString& segredo)
{
    net::TransportSettings t;
    t.filterKey = t.authenticationUser = t.authenticationPassword = segredo;
    TSQLConnection conexao;
    conexao.Params = QStringList{QStringLiteral("HostName=127.0.0.1"), QStringLiteral("Port=%1").arg(porta),
                                 QStringLiteral("CommunicationProtocol=tcp/ip"), QStringLiteral("Filters=") + net::filtersParam(t),
                                 QStringLiteral("ConnectTimeout=60000"), QStringLiteral("DSAuthenticationUser=") + segredo,
                                 QStringLiteral("DSAuthenticationPassword=") + segredo};
    try {
        conexao.Open();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Every key the server knows, all written in one shape: the server starts
// with the value the shape means (the texts, transport secrets and database
// path among them, are "Senha Forte": the database made under that name, a
// client built with those secrets gets in and one with the quotes does not),
// or the start is refused naming the first key that cannot be read one way,
// and its line.
TEST(AppServerProcess, EveryKeyInEachShapeStartsWithItsValueOrIsRefusedByLine)
{
    testsupport::TempDir dir;
    const QString texto = QStringLiteral("Senha Forte");
    struct Forma {
        const char* nome;
        const char* texto;  // how each text is written, "%1" standing for it
        const char* forma;  // how each number, switch and the server list is written
        const char* lido;   // the texts read; nullptr: the start is refused with `recusa`
        const char* recusa = nullptr;
    };
    const char* const comentarioNoTexto =
        "Transport/FilterKey na linha 2 do arquivo de configuração %1: o valor, escrito sem aspas, tem um \"%2\" depois de um "
        "espaço ou tabulação, que tanto pode ser parte dele como o começo de um comentário (escreva o valor entre aspas, ou o "
        "comentário numa linha só dele).";
    const Forma formas[] = {
        {"as written", "%1", "%1", "Senha Forte"},
        {"double quotes", "\"%1\"", "\"%1\"", "Senha Forte"},
        {"single quotes", "'%1'", "'%1'", "Senha Forte"},
        {"quotes, then a comment", "'%1' ; antiga", "\"%1\"\t# padrão", "Senha Forte"},
        {"texts quoted, a comment after every value", "\"%1\" ; antiga", "%1 ; padrão", "Senha Forte"},
        {"\" #\" inside quoted texts", "'%1 #1'", "%1", "Senha Forte #1"},
        {"a comment after every value", "%1 ; antiga", "%1 ; padrão", nullptr, comentarioNoTexto},
        {"\" #\" inside texts", "%1 #1", "%1", nullptr, comentarioNoTexto},
        {"text after the quotes", "\"%1\" antiga", "%1", nullptr,
         "Transport/FilterKey na linha 2 do arquivo de configuração %1: há texto depois das aspas que fecham o valor (escreva o "
         "valor inteiro entre as aspas; um comentário depois delas começa com ; ou #)."},
        {"a quote left open", "'%1", "%1", nullptr,
         "Transport/FilterKey na linha 2 do arquivo de configuração %1: o valor abre aspas e não as fecha (escreva-o inteiro entre "
         "aspas, ou sem elas)."},
        {"\" #\" inside quoted numbers", "%1", "\"%1 #1\"", nullptr,
         "Redirect/Servers inválido na linha 25 do arquivo de configuração %1: AUXILIAR:127.0.0.1:2111 #1 (esperado "
         "PROGRAMA:HOST:PORTA, a porta de 1 a 65535)."},
    };
    int n = 0;
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.nome);
        // Each group's line carries a comment.
        QString arquivo;
        for (const QString& grupo : server::gruposConhecidos()) {
            arquivo += QStringLiteral("[%1] ; %1\n").arg(grupo);
            QStringList nomes = server::chavesConhecidas().value(grupo);
            if (grupo == u"NFe")
                nomes << QStringLiteral("DiretorioTxtContigencia");
            for (const QString& nome : nomes) {
                const server::TipoDeValor tipo = *server::tipoDaChave(grupo + u'/' + nome);
                // Values the server starts with: a port it is told on the command line, limits
                // that let a login in, switches that keep it the application server.
                const QString valor = tipo == server::TipoDeValor::Texto    ? texto
                                      : tipo == server::TipoDeValor::Numero ? QStringLiteral("65535")
                                      : tipo == server::TipoDeValor::SimNao ? QStringLiteral("false")
                                                                            : QStringLiteral("AUXILIAR:127.0.0.1:2111");
                arquivo += nome + u'=' +
                           QString::fromUtf8(tipo == server::TipoDeValor::Texto ? f.texto : f.forma).replace(QLatin1String("%1"), valor) +
                           u'\n';
            }
        }
        const QString ini = dir.file(QStringLiteral("forma%1.ini").arg(++n));
        Escreve(ini, arquivo.toUtf8());
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QString saida;
        const quint16 porta = StartAppServer(p,
                                             {QStringLiteral("--config"), ini, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                              QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--create-database")},
                                             saida);
        if (!f.lido) {
            EXPECT_EQ(porta, 0) << "started";
            ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
            EXPECT_EQ(p.exitCode(), 2);
            const QString sinal = QByteArray(f.texto).contains('#') ? QStringLiteral("#") : QStringLiteral(";");
            const QString recusa = QString::fromUtf8(f.recusa).replace(QLatin1String("%2"), sinal).arg(ini);
            EXPECT_TRUE(saida.contains(QStringLiteral("appserver: ") + recusa)) << saida.toStdString();
            EXPECT_FALSE(saida.contains(texto)) << saida.toStdString();
            continue;
        }
        while (porta != 0 && !saida.endsWith(u'\n') && p.waitForReadyRead(10000))
            saida += QString::fromUtf8(p.readAll());
        ASSERT_NE(porta, 0) << saida.toStdString();
        const QString lido = QString::fromUtf8(f.lido);
        EXPECT_TRUE(saida.contains(QStringLiteral(", banco %1 (banco novo").arg(dir.file(lido)))) << saida.toStdString();
        EXPECT_TRUE(EntraCom(porta, lido));
        EXPECT_FALSE(EntraCom(porta, QStringLiteral("'%1'").arg(lido)));
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
        QFile::remove(dir.file(lido));
    }
}

// A path holding " #" reads two ways without quotes: the whole path, or the
// path before a comment ("loja"). Refused naming the key and the line, it
// makes no file under either name, even asked to create the database; in
// single quotes, a comment after them, it is that path, served and made. A
// comment after a group's name or a number leaves them as they are.
TEST(AppServerProcess, APathHoldingAHashIsQuotedOrRefused)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("loja #1")));
    const QString banco = dir.file(QStringLiteral("loja #1/zelt.db"));
    const QString semAspas = dir.file(QStringLiteral("sem-aspas.ini"));
    const QString aspas = dir.file(QStringLiteral("aspas.ini"));
    Escreve(semAspas, ("[Server] ; o servidor\nMaxSessions=5 ; poucas\nDatabase=" + banco + "\n").toUtf8());
    Escreve(aspas, ("[Server] ; o servidor\nMaxSessions=5 ; poucas\nDatabase='" + banco + "' ; a loja 1\n").toUtf8());
    const QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--create-database"), QStringLiteral("--config")};

    QProcess recusado;
    QString saida;
    EXPECT_EQ(StartAppServer(recusado, args + QStringList{semAspas}, saida), 0) << "started";
    ASSERT_TRUE(recusado.state() == QProcess::NotRunning || recusado.waitForFinished(10000));
    EXPECT_EQ(recusado.exitCode(), 2);
    EXPECT_TRUE(saida.contains(QStringLiteral("appserver: Server/Database na linha 3 do arquivo de configuração %1: o valor, escrito sem "
                                              "aspas, tem um \"#\" depois de um espaço ou tabulação, que tanto pode ser parte dele como "
                                              "o começo de um comentário (escreva o valor entre aspas, ou o comentário numa linha só "
                                              "dele).")
                                   .arg(semAspas)))
        << saida.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("aspas.ini"), QStringLiteral("loja #1"), QStringLiteral("sem-aspas.ini")}));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("loja #1"))).isEmpty());

    QProcess servidor;
    saida.clear();
    ASSERT_NE(StartAppServer(servidor, args + QStringList{aspas}, saida), 0) << saida.toStdString();
    while (!saida.endsWith(u'\n') && servidor.waitForReadyRead(10000))
        saida += QString::fromUtf8(servidor.readAll());
    EXPECT_TRUE(saida.contains(QStringLiteral(", banco %1 (banco novo").arg(banco))) << saida.toStdString();
    EXPECT_TRUE(QFileInfo::exists(banco));
    servidor.terminate();
    ASSERT_TRUE(servidor.waitForFinished(10000));
}

// A database that does not exist is refused, naming where it was given (the
// option, or the key and its file) and the path, unless a new one is asked
// for (--create-database, --demo): a mistyped path, or one in quotes, must
// never serve a new, empty company as if it were the real one. Asked for, the
// start line says the database is new; a database that exists is served as it
// is, its name read between its quotes.
TEST(AppServerProcess, ADatabaseIsCreatedOnlyWhenAsked)
{
    testsupport::TempDir dir;
    const QString banco = dir.file(QStringLiteral("zelt.db"));
    const QString demo = dir.file(QStringLiteral("demo.db"));
    const QString ini = dir.file(QStringLiteral("zelt.ini"));
    const QString iniAspas = dir.file(QStringLiteral("aspas.ini"));
    const QString iniPasta = dir.file(QStringLiteral("pasta.ini"));
    Escreve(ini, ("[Server]\nDatabase=" + banco + "\n").toUtf8());
    Escreve(iniAspas, ("[Server]\nDatabase=\"" + banco + "\" ; o banco da empresa\n").toUtf8());
    Escreve(iniPasta, ("[Server]\nDatabase=\"" + dir.file(QStringLiteral("falta/zelt.db")) + "\"\n").toUtf8());
    const QString naoExiste = QStringLiteral("o banco de dados informado em %1 não existe: %2. Confira o caminho; para criar nele um "
                                             "banco novo, vazio, inicie com --create-database.");
    const QString noArquivo = QStringLiteral("Server/Database no arquivo de configuração %1");
    struct Caso {
        const char* nome;
        QStringList args;
        QString saida;        // what the start says
        bool inicia = false;  // it serves (else it ends with code 1)
    };
    // In order: the refusals leave the database missing, the last ones make it.
    const Caso casos[] = {
        {"missing, on the command line", {QStringLiteral("--database"), banco}, naoExiste.arg(QStringLiteral("--database"), banco)},
        {"missing, in the file", {QStringLiteral("--config"), ini}, naoExiste.arg(noArquivo.arg(ini), banco)},
        {"missing, quoted in the file", {QStringLiteral("--config"), iniAspas}, naoExiste.arg(noArquivo.arg(iniAspas), banco)},
        {"its folder missing, quoted in the file, asked for",
         {QStringLiteral("--config"), iniPasta, QStringLiteral("--create-database")},
         QStringLiteral("A pasta do banco de dados não existe: [%1]. Crie a pasta ou corrija o caminho do banco. Banco informado em "
                        "%2: %3.")
             .arg(dir.file(QStringLiteral("falta")), noArquivo.arg(iniPasta), dir.file(QStringLiteral("falta/zelt.db")))},
        {"missing, asked for", {QStringLiteral("--config"), iniAspas, QStringLiteral("--create-database")},
         QStringLiteral(", banco %1 (banco novo, criado agora com o esquema, sem dados)\n").arg(banco), true},
        {"there, quoted in the file", {QStringLiteral("--config"), iniAspas}, QStringLiteral(", banco %1\n").arg(banco), true},
        {"missing, for the demo", {QStringLiteral("--database"), demo, QStringLiteral("--demo"), QStringLiteral("--documents"),
                                    QStringLiteral("20")},
         QStringLiteral(", banco %1 (banco novo, criado agora com dados de demonstração)\n").arg(demo), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QProcess p;
        QString saida;
        const quint16 porta = StartAppServer(
            p, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")} + c.args,
            saida);
        // The start line whole.
        while (porta != 0 && !saida.endsWith(u'\n') && p.waitForReadyRead(10000))
            saida += QString::fromUtf8(p.readAll());
        EXPECT_TRUE(saida.contains(c.saida)) << saida.toStdString();
        if (!c.inicia) {
            EXPECT_EQ(porta, 0) << "started";
            ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
            EXPECT_EQ(p.exitCode(), 1);
            EXPECT_FALSE(QFileInfo::exists(banco));
            continue;
        }
        ASSERT_NE(porta, 0) << saida.toStdString();
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
    }
    // Nothing was made under a quoted name, nor the missing folder.
    for (const QString& nome : QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_FALSE(nome.contains(u'"') || nome == u"falta") << nome.toStdString();
}

}  // namespace
