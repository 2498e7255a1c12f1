// The connection module TdmConexaoServer and the redirect service, reached by
// their generated proxies through the real protocol, on a temporary database.
#include <QCborArray>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "tests/server/core/ConexaoClientFixture.h"
#include "tests/support/StandInConnection.h"
#include "tests/support/TestSupport.h"
#include "platform/net/NetSettings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/net/ProviderPacket.h"
#include "platform/net/RemoteProvider.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"
#include "proxy/TdmRedirecionaDatasnapClient.h"
#include "server/core/AppServer.h"
#include "server/core/ConexaoServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/Providers.h"
#include "server/core/RedirecionaServer.h"
#include "server/core/Session.h"

namespace {

std::unique_ptr<server::AppServer> StartServer(server::ServerConfig config, bool redirect = false)
{
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    server::ServerClassRegistry classes;
    if (redirect) {
        config.requireAuthentication = false;
        server::registerRedirectClasses(classes);
    } else {
        server::registerStandardClasses(classes);
    }
    auto s = std::make_unique<server::AppServer>(config, classes);
    QString error;
    if (!s->start(&error))
        throw Exception(error);
    return s;
}

QStringList ParamsFor(quint16 port, bool authenticate = true)
{
    return testsupport::StandInParams(port, authenticate);
}

using servertest::Client;

class ConexaoServer : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::mutex logMutex;
    QStringList serverLog;  // the operator's lines of the server
    std::unique_ptr<server::AppServer> server = [this] {
        server::ServerConfig c;
        c.sql = server::sqliteFactory(dir.file(QStringLiteral("zelt.db")));
        c.log = [this](const QString& line) {
            std::lock_guard lock(logMutex);
            serverLog << line;
        };
        return StartServer(c);
    }();
    Client a{server->port()};
    QVariant recusados;  // the refused rows an ApplyUpdatesMem answers

    int Count(TdmConexaoServerClient& sc, const QString& where = QStringLiteral("1=1"))
    {
        return sc.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_TESTE where ") + where);
    }

    void SetUp() override
    {
        ASSERT_TRUE(a.SC->ExecutaDML(
            QStringLiteral("create table MCC_TESTE (COD integer primary key, NOME varchar(30), VALOR real)"), false))
            << a.SC->GetMensagemErro().toStdString();
        ASSERT_TRUE(a.SC->ExecutaDML(QStringLiteral("insert into MCC_TESTE values (1, 'um', 1.5), (2, 'dois', 2.5), (3, 'três', 3.5)"), false));
    }
};

}  // namespace

TEST_F(ConexaoServer, StartUpCallsAnswerWhatTheClientStores)
{
    Client c(server->port());
    QString banco = QStringLiteral("x"), driver, base, espelhado;
    EXPECT_TRUE(c.SC->ConectaBanco(true, banco, driver, base, espelhado));
    EXPECT_EQ(banco, QStringLiteral("ORACLE"));
    EXPECT_FALSE(driver.isEmpty());
    EXPECT_FALSE(base.isEmpty());
    EXPECT_EQ(espelhado, QStringLiteral("N"));
    EXPECT_GT(c.SC->RetornaIDSessaoUsuario(), 0);
    EXPECT_NE(c.SC->RetornaIDSessaoUsuario(), a.SC->RetornaIDSessaoUsuario());
    c.SC->VerificaAtividadeCliente();
}

TEST_F(ConexaoServer, StatementsQueriesAndTheLastError)
{
    EXPECT_EQ(a.SC->ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE where COD = 3")), QStringLiteral("três"));
    EXPECT_EQ(a.SC->ExecutaSQLInteger(QStringLiteral("select max(COD) from MCC_TESTE")), 3);
    EXPECT_DOUBLE_EQ(a.SC->ExecutaSQLFloat(QStringLiteral("select sum(VALOR) from MCC_TESTE")), 7.5);
    EXPECT_EQ(a.SC->ExecutaSQLInteger(QStringLiteral("select COD from MCC_TESTE where COD = 99")), 0);

    EXPECT_FALSE(a.SC->ExecutaDML(QStringLiteral("insert into MCC_NAO_EXISTE values (1)"), false));
    EXPECT_TRUE(a.SC->GetMensagemErro().contains(QStringLiteral("MCC_NAO_EXISTE")));
    EXPECT_FALSE(a.SC->ExecutaDireto(QStringLiteral("isto não é SQL")));
    // A failing query is an error of the call (its result is not a Boolean).
    EXPECT_THROW(a.SC->ExecutaSQLInteger(QStringLiteral("select nada from lugar_nenhum")), EServerMethodError);
    a.SC->SetMensagemErro(QStringLiteral("texto do cliente"));
    EXPECT_EQ(a.SC->GetMensagemErro(), QStringLiteral("texto do cliente"));
}

TEST_F(ConexaoServer, TransactionsCommitAndRollBack)
{
    EXPECT_FALSE(a.SC->EmTransacao());
    EXPECT_TRUE(a.SC->IniciaTransacao());
    EXPECT_TRUE(a.SC->EmTransacao());
    EXPECT_FALSE(a.SC->IniciaTransacao());  // one at a time
    EXPECT_TRUE(a.SC->ExecutaDML(QStringLiteral("delete from MCC_TESTE"), false));
    EXPECT_TRUE(a.SC->RollbackTransacao());
    EXPECT_EQ(Count(*a.SC), 3);
    EXPECT_FALSE(a.SC->ComitaTransacao());
    EXPECT_FALSE(a.SC->GetMensagemErro().isEmpty());

    EXPECT_TRUE(a.SC->IniciaTransacao());
    EXPECT_TRUE(a.SC->ExecutaDML(QStringLiteral("insert into MCC_TESTE values (4, 'quatro', 4)"), false));
    EXPECT_TRUE(a.SC->ComitaTransacao());
    Client b(server->port());
    EXPECT_EQ(Count(*b.SC), 4);
}

TEST_F(ConexaoServer, AClientThatVanishesMidTransactionIsRolledBack)
{
    Client b(server->port());
    {
        Client gone(server->port());
        ASSERT_TRUE(gone.SC->IniciaTransacao());
        ASSERT_TRUE(gone.SC->ExecutaDML(QStringLiteral("insert into MCC_TESTE values (10, 'perdido', 0)"), false));
        ASSERT_TRUE(gone.SC->ExecutaDML(QStringLiteral("update MCC_TESTE set NOME = 'mudado' where COD = 1"), false));
        gone.Conn.Close();  // the socket goes away without a word
    }
    server->waitForSessionCount(2);
    EXPECT_EQ(Count(*b.SC, QStringLiteral("COD = 10")), 0);
    EXPECT_EQ(b.SC->ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE where COD = 1")), QStringLiteral("um"));
    // and nothing stays locked
    EXPECT_TRUE(b.SC->ExecutaDML(QStringLiteral("insert into MCC_TESTE values (11, 'onze', 0)"), false))
        << b.SC->GetMensagemErro().toStdString();
}

TEST_F(ConexaoServer, ProvidersAnswerRowsAsDataPackets)
{
    QByteArray paramReader = server::encodeParams({{QStringLiteral("minimo"), 2}});
    int recs = -1;
    const QVariant packet = a.SC->AS_GetRecords(QStringLiteral("dspConsulta"), -1, recs, 0,
                                                QStringLiteral("select COD, NOME, VALOR from MCC_TESTE where COD >= :minimo order by COD"),
                                                &paramReader, nullptr);
    EXPECT_EQ(recs, 2);
    const TDataPacket p = TDataPacket::FromBytes(packet.toByteArray());
    ASSERT_EQ(p.Fields.Count(), 3);
    EXPECT_EQ(p.Fields[0].DataType, ftInteger);
    EXPECT_EQ(p.Fields[1].DataType, ftWideString);
    EXPECT_EQ(p.Fields[1].Size, 30);  // as declared
    EXPECT_EQ(p.Fields[2].DataType, ftFloat);
    ASSERT_EQ(p.RowCount(), 2);
    EXPECT_EQ(p.Value(1, 0), QVariant(3));
    EXPECT_EQ(p.Value(1, 1), QVariant(QStringLiteral("três")));
    EXPECT_EQ(p.Value(1, 2), QVariant(3.5));
}

namespace {

// A client dataset bound to a provider of the connection module.
struct RemoteTable {
    TRemoteProvider Provider;
    TClientDataSet Cds;
    RemoteTable(Client& c, const QString& provider, const QString& sql)
        : Provider(TDSProviderConnection{c.Conn.DBXConnection(), QStringLiteral("TdmConexaoServer")}, provider)
    {
        Cds.Provider = &Provider;
        Cds.CommandText = sql;
        Cds.Open();
    }
    void Set(int cod, const QString& nome)
    {
        ASSERT_TRUE(Cds.Locate(QStringLiteral("COD"), cod));
        Cds.Edit();
        Cds.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        Cds.Post();
    }
    void add(int cod, const QString& nome)
    {
        Cds.Append();
        Cds.FieldByName(QStringLiteral("COD")).SetAsInteger(cod);
        Cds.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        Cds.Post();
    }
};

const QString kAll = QStringLiteral("select COD, NOME, VALOR from MCC_TESTE order by COD");

}  // namespace

TEST_F(ConexaoServer, ARemoteDatasetOpensWithParamsAppliesItsDeltaAndRefreshes)
{
    {
        RemoteTable t(a, QStringLiteral("dspConsulta"), QStringLiteral("select COD, NOME from MCC_TESTE where COD >= :minimo"));
        EXPECT_EQ(t.Cds.RecordCount(), 0);  // no parameter given: null, which no row matches
    }
    TRemoteProvider consulta({a.Conn.DBXConnection(), QStringLiteral("TdmConexaoServer")}, QStringLiteral("dspConsulta"));
    TClientDataSet filtered;
    filtered.Provider = &consulta;
    filtered.CommandText = QStringLiteral("select COD, NOME from MCC_TESTE where COD >= :minimo order by COD");
    filtered.Params.CreateParam(ftInteger, QStringLiteral("minimo")).SetAsInteger(2);
    filtered.Open();
    EXPECT_EQ(filtered.RecordCount(), 2);
    EXPECT_EQ(filtered.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("dois"));

    RemoteTable t(a, QStringLiteral("dspConfigGrade"), kAll);
    ASSERT_TRUE(t.Cds.Locate(QStringLiteral("COD"), 1));
    t.Cds.Delete();
    t.Set(2, QStringLiteral("DOIS"));
    t.add(5, QStringLiteral("cinco"));
    EXPECT_EQ(t.Cds.ApplyUpdates(0), 0);
    EXPECT_EQ(t.Cds.ChangeCount(), 0);

    RemoteTable again(a, QStringLiteral("dspConfigGrade"), kAll);
    QStringList rows;
    for (again.Cds.First(); !again.Cds.Eof(); again.Cds.Next())
        rows << again.Cds.FieldByName(QStringLiteral("COD")).AsString() + QLatin1Char('=') +
                    again.Cds.FieldByName(QStringLiteral("NOME")).AsString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2=DOIS"), QStringLiteral("3=três"), QStringLiteral("5=cinco")}));
}

// A row the database itself refuses goes back with the engine's text, which
// the client words for its user; the server keeps that text in its log.
TEST_F(ConexaoServer, ARowTheDatabaseRefusesIsKeptInTheServersLog)
{
    ASSERT_TRUE(a.SC->ExecutaDML(QStringLiteral("create unique index MCC_TESTE_NOME on MCC_TESTE (NOME)"), false));
    RemoteTable t(a, QStringLiteral("dspConfigGrade"), kAll);
    t.add(5, QStringLiteral("dois"));  // the name of row 2
    std::vector<QString> messages;
    t.Cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction& action) {
        messages.push_back(e.Message);
        action = raSkip;
    };
    EXPECT_EQ(t.Cds.ApplyUpdates(-1), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("UNIQUE constraint failed"))) << messages[0].toStdString();
    std::lock_guard lock(logMutex);
    const QStringList linhas = serverLog.filter(QStringLiteral("o banco recusou uma alteração de dspConfigGrade: ") + messages[0]);
    EXPECT_EQ(linhas.size(), 1) << serverLog.join(u'\n').toStdString();
}

TEST_F(ConexaoServer, RowsThatFailAreReportedAndMaxErrorsDecidesWhatStays)
{
    RemoteTable t(a, QStringLiteral("dspConfigGrade"), kAll);
    Client b(server->port());
    ASSERT_TRUE(b.SC->ExecutaDML(QStringLiteral("update MCC_TESTE set NOME = 'outro' where COD = 3"), false));
    t.Set(2, QStringLiteral("DOIS"));
    t.Set(3, QStringLiteral("TRÊS"));  // changed meanwhile by b: its original values no longer match
    t.add(5, QStringLiteral("cinco"));

    // No error allowed: the one failed row undoes all.
    EXPECT_EQ(t.Cds.ApplyUpdates(0), 1);
    EXPECT_EQ(Count(*a.SC, QStringLiteral("COD = 5 or NOME = 'DOIS'")), 0);
    EXPECT_EQ(t.Cds.ChangeCount(), 3);

    // Any number allowed: the good rows stay, the bad one stays in the change log.
    std::vector<QString> messages;
    t.Cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction& action) {
        messages.push_back(e.Message);
        action = raSkip;
    };
    EXPECT_EQ(t.Cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(Count(*a.SC, QStringLiteral("COD = 5 or NOME = 'DOIS'")), 2);
    EXPECT_EQ(Count(*a.SC, QStringLiteral("NOME = 'TRÊS'")), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
    EXPECT_EQ(t.Cds.ChangeCount(), 1);

    // Inside the session's transaction the changes wait for its end.
    RemoteTable u(a, QStringLiteral("dspConfigGrade"), kAll);
    ASSERT_TRUE(a.SC->IniciaTransacao());
    ASSERT_TRUE(u.Cds.Locate(QStringLiteral("COD"), 1));
    u.Cds.Delete();
    EXPECT_EQ(u.Cds.ApplyUpdates(0), 0);
    EXPECT_TRUE(a.SC->EmTransacao());
    ASSERT_TRUE(a.SC->RollbackTransacao());
    EXPECT_EQ(Count(*a.SC, QStringLiteral("COD = 1")), 1);
}

TEST_F(ConexaoServer, ProvidersRefuseWhatTheyDoNotServe)
{
    int recs = 0;
    EXPECT_TRUE(a.SC->AS_GetProviderNames().split(QLatin1Char('\n')).contains(QStringLiteral("dspConfigGrade")));
    EXPECT_THROW(a.SC->AS_GetRecords(QStringLiteral("dspNaoExiste"), -1, recs, 0, QStringLiteral("select 1"), nullptr, nullptr),
                 EServerMethodError);
    EXPECT_THROW(a.SC->AS_GetRecords(QStringLiteral("dspConsulta"), -1, recs, 0, QStringLiteral("select * from nada"), nullptr, nullptr),
                 EServerMethodError);
    a.SC->AS_GetRecords(QStringLiteral("dspAux"), 1, recs, 0, kAll, nullptr, nullptr);
    EXPECT_EQ(recs, 1);  // Count limits the rows

    // A read-only provider takes no changes.
    RemoteTable t(a, QStringLiteral("dspConsulta"), kAll);
    t.Set(1, QStringLiteral("UM"));
    EXPECT_THROW(t.Cds.ApplyUpdates(-1), EServerMethodError);

    // A field name that is not a plain name never reaches the SQL text.
    TClientDataSet evil;
    evil.FieldDefs.Add(QStringLiteral("COD) values (9); drop table MCC_TESTE; --"), ftInteger);
    evil.CreateDataSet();
    evil.Append();
    evil.Fields(0).SetAsInteger(1);
    evil.Post();
    EXPECT_FALSE(a.SC->ApplyUpdatesMem(evil.Delta().ToBytes(), QStringLiteral("MCC_TESTE"), -1, QStringLiteral("COD"), recusados));
    EXPECT_GT(Count(*a.SC), 0);

    QByteArray insert = server::encodeParams({{QStringLiteral("c"), 20}, {QStringLiteral("n"), QStringLiteral("vinte")}});
    a.SC->AS_Execute(QStringLiteral("dspExecutaDMLParamDS"), QStringLiteral("insert into MCC_TESTE (COD, NOME) values (:c, :n)"),
                     &insert, nullptr);
    EXPECT_EQ(Count(*a.SC, QStringLiteral("NOME = 'vinte'")), 1);
}

TEST_F(ConexaoServer, ApplyUpdatesMemUsesTheGivenTableAndKey)
{
    RemoteTable t(a, QStringLiteral("dspConsulta"), kAll);
    ASSERT_TRUE(t.Cds.Locate(QStringLiteral("COD"), 3));
    t.Cds.Edit();
    t.Cds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(30.0);
    t.Cds.Post();
    ASSERT_TRUE(a.SC->ExecutaDML(QStringLiteral("update MCC_TESTE set NOME = 'mudou' where COD = 3"), false));
    // keyed by COD only: the other change does not matter
    EXPECT_TRUE(a.SC->ApplyUpdatesMem(t.Cds.Delta().ToBytes(), QStringLiteral("MCC_TESTE"), 0, QStringLiteral("COD"), recusados));
    EXPECT_DOUBLE_EQ(a.SC->ExecutaSQLFloat(QStringLiteral("select VALOR from MCC_TESTE where COD = 3")), 30.0);

    ASSERT_TRUE(a.SC->ExecutaDML(QStringLiteral("delete from MCC_TESTE where COD = 3"), false));
    EXPECT_FALSE(a.SC->ApplyUpdatesMem(t.Cds.Delta().ToBytes(), QStringLiteral("MCC_TESTE"), 0, QStringLiteral("COD"), recusados));
    // The row is gone: the refusal says so.
    EXPECT_EQ(a.SC->GetMensagemErro(), QStringLiteral("O registro foi excluído por outro usuário."));
    EXPECT_FALSE(a.SC->ApplyUpdatesMem(t.Cds.Delta().ToBytes(), QStringLiteral("MCC_TESTE; drop table X"), 0, QStringLiteral("COD"),
                                       recusados));
    EXPECT_FALSE(a.SC->ApplyUpdatesMem(QByteArray("lixo"), QStringLiteral("MCC_TESTE"), 0, QStringLiteral("COD"), recusados));
}

// Two sessions save one row, each from the row as it was: a change the other
// made meanwhile to a field this one changes is refused and the first value
// stays; a change to another field is kept beside it. The first save of each
// field kind finds its row from an original the client holds differently from
// the store (a date-time a hair past the millisecond, as the database's clock
// writes it), from a null or from an empty text the store kept as such.
TEST_F(ConexaoServer, AnUpdateFindsItsRowByKeyAndTheOriginalsOfWhatItChanges)
{
    ASSERT_TRUE(a.SC->ExecutaDML(
        QStringLiteral("create table MCC_TIPOS (COD integer primary key, NOME varchar(30), VALOR number(15,2), DATA date)"), false));
    const QString kTipos = QStringLiteral("select COD, NOME, VALOR, DATA from MCC_TIPOS order by COD");
    const QString kLinhas = QStringLiteral(
        "insert into MCC_TIPOS values (1, 'um', 1.25, 46126.41666666721), (2, null, null, null), (3, '', null, null)");
    const QString kChave = QStringLiteral("COD");
    struct Campo {
        const char* nome;
        QVariant primeiro, segundo;
        const char* outro;  // another field, and the value the second session gives it
        QVariant outroValor;
    };
    const Campo campos[] = {
        {"NOME", QStringLiteral("DO PRIMEIRO"), QStringLiteral("DO SEGUNDO"), "VALOR", 7.5},
        {"VALOR", 10.5, 20.25, "DATA", EncodeDate(2026, 5, 2)},
        {"DATA", EncodeDateTime(2026, 4, 20, 8, 30, 0, 0), EncodeDate(2026, 4, 21), "NOME", QStringLiteral("OUTRO")},
    };
    Client b(server->port());
    const auto altera = [](RemoteTable& t, int cod, const char* campo, const QVariant& valor) {
        ASSERT_TRUE(t.Cds.Locate(QStringLiteral("COD"), cod));
        t.Cds.Edit();
        t.Cds.FieldByName(QString::fromLatin1(campo)).SetAsVariant(valor);
        t.Cds.Post();
    };
    const auto gravado = [&](int cod, const char* campo) {
        RemoteTable t(a, QStringLiteral("dspConsulta"), kTipos);
        EXPECT_TRUE(t.Cds.Locate(QStringLiteral("COD"), cod));
        return t.Cds.FieldByName(QString::fromLatin1(campo)).AsVariant();
    };
    for (const int cod : {1, 2, 3}) {
        for (const Campo& c : campos) {
            SCOPED_TRACE(QStringLiteral("linha %1, campo %2").arg(cod).arg(QLatin1String(c.nome)).toStdString());
            ASSERT_TRUE(a.SC->ExecutaDML(QStringLiteral("delete from MCC_TIPOS"), false));
            ASSERT_TRUE(a.SC->ExecutaDML(kLinhas, false));
            RemoteTable primeira(a, QStringLiteral("dspConsulta"), kTipos);
            RemoteTable segunda(b, QStringLiteral("dspConsulta"), kTipos);

            altera(primeira, cod, c.nome, c.primeiro);
            EXPECT_TRUE(a.SC->ApplyUpdatesMem(primeira.Cds.Delta().ToBytes(), QStringLiteral("MCC_TIPOS"), 0, kChave, recusados))
                << a.SC->GetMensagemErro().toStdString();

            altera(segunda, cod, c.nome, c.segundo);
            EXPECT_FALSE(b.SC->ApplyUpdatesMem(segunda.Cds.Delta().ToBytes(), QStringLiteral("MCC_TIPOS"), 0, kChave, recusados));
            EXPECT_EQ(b.SC->GetMensagemErro(), QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
            EXPECT_EQ(gravado(cod, c.nome), c.primeiro);

            segunda.Cds.CancelUpdates();
            altera(segunda, cod, c.outro, c.outroValor);
            EXPECT_TRUE(b.SC->ApplyUpdatesMem(segunda.Cds.Delta().ToBytes(), QStringLiteral("MCC_TIPOS"), 0, kChave, recusados))
                << b.SC->GetMensagemErro().toStdString();
            EXPECT_EQ(gravado(cod, c.nome), c.primeiro);
            EXPECT_EQ(gravado(cod, c.outro), c.outroValor);
        }
    }

    // Without a key every original identifies the row, each compared as the
    // client holds it: one user's save of each row goes through.
    ASSERT_TRUE(a.SC->ExecutaDML(QStringLiteral("delete from MCC_TIPOS"), false));
    ASSERT_TRUE(a.SC->ExecutaDML(kLinhas, false));
    RemoteTable t(a, QStringLiteral("dspConfigGrade"), kTipos);
    for (const int cod : {1, 2, 3})
        altera(t, cod, "NOME", QStringLiteral("SOZINHO"));
    EXPECT_EQ(t.Cds.ApplyUpdates(0), 0);
    for (const int cod : {1, 2, 3})
        EXPECT_EQ(gravado(cod, "NOME"), QStringLiteral("SOZINHO")) << cod;
}

namespace {

// The server's store on a file with a moment, given by the test, just before
// a session writes its session row: another session's login or commit put
// there comes between the start of that session's registration and its row.
class AntesDaLinhaDeSessao : public server::OracleSqlSession {
public:
    AntesDaLinhaDeSessao(const QString& path, std::function<void()>& momento) : OracleSqlSession(path), momento_(momento) {}
    qint64 executeBookkeeping(const QString& sql, const server::SqlParams& params) override
    {
        if (momento_ && sql.startsWith(QStringLiteral("insert into GER_SESSAO_USUARIO")))
            std::exchange(momento_, {})();
        return OracleSqlSession::executeBookkeeping(sql, params);
    }

private:
    std::function<void()>& momento_;
};

// The session rows' table, as the schema has it (without a key).
void criaTabelaSessoes(server::OracleSqlSession& banco)
{
    banco.execute(QStringLiteral("create table GER_SESSAO_USUARIO (EMPRESA integer, REVENDA integer, ACERTA_ESTOQUE varchar(60), "
                                 "ID integer, USUARIO integer, DTA_VALIDADE date, NOME_APLICATIVO varchar(200))"));
}

// A server session and its connection module, called directly.
struct SessaoServidor {
    server::Session session;
    server::TdmConexaoServer modulo{session};
    SessaoServidor(server::AppServer& s, qint64 id) : session(s, -1, id, QStringLiteral("127.0.0.1")) {}
};

}  // namespace

TEST(SessaoUsuario, SessionsRegisteringTogetherTakeTheirOwnIdsAndEndingOneLeavesTheOther)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zelt.db"));
    server::OracleSqlSession banco(path);
    criaTabelaSessoes(banco);
    // A session of another server on the same file: ids go on from its.
    banco.execute(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO) values (7, 99)"));
    std::function<void()> momento;
    server::ServerConfig config;
    config.sql = [&] { return std::make_unique<AntesDaLinhaDeSessao>(path, momento); };
    server::AppServer servidor(config, {});
    const auto linhas = [&](const QString& onde) {
        return banco.query(QStringLiteral("select count(*) from GER_SESSAO_USUARIO where ") + onde).rows[0][0].toInt();
    };

    // Session A starts registering and, before its row is written, B logs in,
    // or B's transaction that registered it (and holds the write turn) commits
    // while A goes on to write. B takes 8 (highest 7 + 1) and A, writing
    // after it, 9.
    struct Caso {
        const char* nome;
        bool bEmTransacao;
    };
    for (const Caso caso : {Caso{"B logs in meanwhile", false}, Caso{"B's transaction commits meanwhile", true}}) {
        SCOPED_TRACE(caso.nome);
        SessaoServidor a(servidor, 1), b(servidor, 2);
        if (!caso.bEmTransacao) {
            momento = [&] { b.modulo.IncluiSessaoUsuario(20, QStringLiteral("b")); };
            a.modulo.IncluiSessaoUsuario(10, QStringLiteral("a"));
        } else {
            ASSERT_TRUE(b.modulo.IniciaTransacao());
            b.modulo.IncluiSessaoUsuario(20, QStringLiteral("b"));
            std::promise<void> chegou;
            momento = [&] { chegou.set_value(); };
            QString erro;
            std::thread registra([&] {
                try {
                    a.modulo.IncluiSessaoUsuario(10, QStringLiteral("a"));
                } catch (const Exception& e) {
                    erro = e.Message;
                }
                if (momento)
                    std::exchange(momento, {})();  // failed before its row: the wait below ends too
            });
            chegou.get_future().wait();
            EXPECT_TRUE(b.modulo.ComitaTransacao());
            registra.join();
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        }
        EXPECT_FALSE(momento);
        EXPECT_EQ(b.modulo.RetornaIDSessaoUsuario(), 8);
        EXPECT_EQ(a.modulo.RetornaIDSessaoUsuario(), 9);
        EXPECT_EQ(linhas(QStringLiteral("ID = 8 and USUARIO = 20 and NOME_APLICATIVO = 'b'")), 1);
        EXPECT_EQ(linhas(QStringLiteral("ID = 9 and USUARIO = 10 and NOME_APLICATIVO = 'a'")), 1);

        b.modulo.RemoveSessaoAtiva();  // B's session ends; A works on
        EXPECT_EQ(linhas(QStringLiteral("ID = 8")), 0);
        EXPECT_EQ(linhas(QStringLiteral("ID = 9 and USUARIO = 10")), 1);
    }
    EXPECT_EQ(linhas(QStringLiteral("1 = 1")), 1);  // the other server's row alone
}

namespace {

// The server's store on a file that tells the test when a session's delete of
// its session row waits for the turn to write (its statement check is asked
// then) and when that session's connection closes.
class SaidaVigiada : public server::OracleSqlSession {
public:
    struct Sinais {
        std::promise<void> esperando, fechada;
        std::atomic<bool> avisou{false};
    };
    SaidaVigiada(const QString& path, Sinais& s) : OracleSqlSession(path), s_(s) {}
    ~SaidaVigiada() override
    {
        if (removendo_)
            s_.fechada.set_value();
    }
    void setStatementCheck(std::function<QString()> check, qint64 timeLimitMs) override
    {
        OracleSqlSession::setStatementCheck(
            [this, check = std::move(check)] {
                if (removendo_ && !s_.avisou.exchange(true))
                    s_.esperando.set_value();
                return check ? check() : QString();
            },
            timeLimitMs);
    }
    qint64 executeBookkeeping(const QString& sql, const server::SqlParams& params) override
    {
        removendo_ = sql.startsWith(QStringLiteral("delete from GER_SESSAO_USUARIO"));
        return OracleSqlSession::executeBookkeeping(sql, params);
    }

private:
    Sinais& s_;
    std::atomic<bool> removendo_{false};
};

}  // namespace

// B logs in, A writes in a transaction, B's client hangs up, A commits: B's
// session row is gone, not left valid for minutes after its client.
TEST(SessaoUsuario, TheRowOfAClientThatHangsUpWhileAnotherSessionWritesIsRemoved)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zelt.db"));
    server::OracleSqlSession banco(path);
    criaTabelaSessoes(banco);
    banco.execute(QStringLiteral("create table MCC_TESTE (COD integer)"));
    SaidaVigiada::Sinais sinais;
    server::ServerConfig config;
    config.sql = [&] { return std::make_unique<SaidaVigiada>(path, sinais); };
    auto servidor = StartServer(config);
    const auto linhasDe = [&](int usuario) {
        return banco.query(QStringLiteral("select count(*) from GER_SESSAO_USUARIO where USUARIO = ?"), {{QString(), usuario}})
            .rows[0][0]
            .toInt();
    };

    Client a(servidor->port());
    auto b = std::make_unique<Client>(servidor->port());
    b->SC->IncluiSessaoUsuario(20, QStringLiteral("b"));
    ASSERT_EQ(linhasDe(20), 1);
    ASSERT_TRUE(a.SC->IniciaTransacao());
    ASSERT_TRUE(a.SC->ExecutaDML(QStringLiteral("insert into MCC_TESTE values (1)"), false));
    b.reset();
    // (Bounded only so that a fault cannot hang the run.)
    ASSERT_EQ(sinais.esperando.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    ASSERT_TRUE(a.SC->ComitaTransacao());
    ASSERT_EQ(sinais.fechada.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_EQ(linhasDe(20), 0);
}

TEST(RedirectService, ListsItsServersWithStateAndLoad)
{
    auto live = StartServer({});
    quint16 deadPort = 0;
    {
        auto dead = StartServer({});
        deadPort = dead->port();
        dead->stop();
    }
    server::ServerConfig rc;
    rc.redirect = server::RedirectList::fromEntries({QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(live->port()),
                                                     QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(deadPort),
                                                     QStringLiteral("WEB:127.0.0.1:%1").arg(live->port())});
    auto redirect = StartServer(rc, true);

    TSQLConnection conn;
    conn.Params = ParamsFor(redirect->port(), false);  // the redirect service takes no authentication
    conn.Open();
    TdmRedirecionaDatasnapClient sc(conn.DBXConnection());
    rc.redirect->waitForRounds(1);  // the prober's first round
    sc.AtualizaServidores();
    const net::PacketTable t = net::decodePacket(sc.RetornaListaServidoresAtivos().toByteArray());
    QStringList names;
    for (const auto& f : t.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("PROGRAM"), QStringLiteral("HOSTNAME"), QStringLiteral("PORT"), QStringLiteral("STATUS"),
                                  QStringLiteral("MEM_USAGE"), QStringLiteral("MEM_PROGRAM"), QStringLiteral("LAST_UPDATE")}));
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[0][0], QStringLiteral("AUXILIAR"));
    EXPECT_EQ(t.rows[0][2], QString::number(live->port()));
    EXPECT_EQ(t.rows[0][3], QStringLiteral("A"));
    EXPECT_GT(t.rows[0][5].toInt(), 0);
    EXPECT_EQ(t.rows[1][3], QStringLiteral("I"));
    EXPECT_EQ(t.rows[2][0], QStringLiteral("WEB"));

    // The redirect service serves nothing else; bad entries are refused at start.
    TdmConexaoServerClient other(conn.DBXConnection());
    EXPECT_THROW(other.CriadmServer(), EServerMethodError);
    EXPECT_THROW(server::RedirectList::fromEntries({QStringLiteral("AUXILIAR:semporta")}), Exception);
}

// A listed server that accepts and never answers holds up neither the list nor
// the other entries: the prober asks the servers in the background and the
// list answers from what it last found; asking for a refresh probes nothing.
TEST(RedirectService, TheListAnswersAtOnceWhileAListedServerIsSilent)
{
    auto live = StartServer({});
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);

    server::ServerConfig rc;
    rc.redirect = server::RedirectList::fromEntries({QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(live->port()),
                                                     QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(ntohs(a.sin_port))});
    rc.redirect->probeTimeoutMs = 10 * 60 * 1000;  // the silent one keeps the prober busy for the whole test
    auto redirect = StartServer(rc, true);

    // The prober has reached the silent server (the live one was asked before it).
    pollfd p{silent, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the redirect service probed nothing";
    const int probe = ::accept(silent, nullptr, nullptr);

    TSQLConnection conn;
    conn.Params = ParamsFor(redirect->port(), false);
    conn.Params << QStringLiteral("CommunicationTimeout=20000");  // a waiting answer fails the test instead of hanging it
    conn.Open();
    TdmRedirecionaDatasnapClient sc(conn.DBXConnection());
    sc.AtualizaServidores();
    const net::PacketTable t = net::decodePacket(sc.RetornaListaServidoresAtivos().toByteArray());
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0][3], QStringLiteral("A"));
    EXPECT_EQ(t.rows[1][3], QStringLiteral("I"));  // not answered yet

    // The silent server goes away: the probe ends and the service stops at once.
    ::close(probe);
    ::close(silent);
    redirect->stop();
}
