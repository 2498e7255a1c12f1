// Server sessions on the SQL layer: their own connection to the database file,
// the Oracle dialect, result columns typed for data packets, one transaction per
// session, rolled back when the session ends.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/server/core/ConexaoClientFixture.h"
#include "tests/support/StandInConnection.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/DateTime.h"
#include "platform/net/NetSettings.h"
#include "platform/net/RemoteProvider.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/Providers.h"
#include "tests/support/TestSupport.h"

namespace {

// Several tests rest on these four columns. Their declared types are what the result typing is
// checked against, varchar(30) is the size expected for NOME, and the catalogue queries count four
// columns and one constraint, the primary key.
const char* const kTable =
    "create table MCC_DOC (COD integer primary key, NOME varchar(30), VALOR numeric(15,2), DTA_DOC date)";

// 02/01/2025 and 15/03/2025 10:30 as day numbers: the first one is stored as an integer.
const double kJan2 = EncodeDate(2025, 1, 2);
// 10:30 is 10.5/24 = 0.4375 of a day, which a double holds exactly, so the tests can compare dates
// with plain equality after a trip through the file.
const double kMar15 = EncodeDate(2025, 3, 15) + EncodeTime(10, 30, 0, 0);

// The database is a file so that a test can open further sessions on the same path and see what
// `a` has committed. The member order matters: `path` is made from `dir` and `a` from `path`, and
// on the way out `a` is closed before `dir` is destroyed.
class OracleSession : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString path = dir.file(QStringLiteral("zelt.db"));
    server::OracleSqlSession a{path};

    void SetUp() override
    {
        a.execute(QString::fromLatin1(kTable));
        // Each value is a pair of name and value; an empty name binds by position, in the order of
        // the question marks.
        a.execute(QStringLiteral("insert into MCC_DOC values (?, ?, ?, ?)"), {{{}, 1}, {{}, QStringLiteral("um")}, {{}, 10.5}, {{}, kJan2}});
        // VALOR is given as text with a decimal comma; the typing test expects it back as the
        // number 2.25.
        a.execute(QStringLiteral("insert into MCC_DOC values (2, 'dois', '2,25', ?)"), {{{}, kMar15}});
        // VALOR and DTA_DOC are left out and so are NULL, which makes row 3 the one without a date
        // or a name in the tests below.
        a.execute(QStringLiteral("insert into MCC_DOC (COD, NOME) values (3, '')"));
    }
};

}  // namespace

// The first two cases are the same select with and without rows. With `where 1 = 0` there is no
// value to look at, so the types have to come from the declared columns and the expressions. A
// data packet needs them even for an empty result.
TEST_F(OracleSession, ColumnsAreTypedForDataPacketsAlsoWithoutRows)
{
    struct Case {
        const char* sql;
        QStringList types;
    } cases[] = {
        {"select COD, NOME, VALOR, DTA_DOC from MCC_DOC order by COD", {"integer", "string", "float", "datetime"}},
        {"select COD, NOME, VALOR, DTA_DOC from MCC_DOC where 1 = 0", {"integer", "string", "float", "datetime"}},
        {"select DTA_DOC + 1 D1, trunc(DTA_DOC) D2, sysdate D3, to_date('31/01/2025', 'DD/MM/YYYY') D4 from MCC_DOC",
         {"datetime", "datetime", "datetime", "datetime"}},
        {"select count(*) N, sum(VALOR) S, nvl(NOME, 'x') T from MCC_DOC group by NOME", {"integer", "float", "string"}},
        {"select max(DTA_DOC) M, nvl(DTA_DOC, sysdate) N, cast('' as date) C from MCC_DOC where 1 = 0 group by DTA_DOC", {"datetime", "datetime", "datetime"}},
    };
    for (const Case& c : cases) {
        const server::SqlRows r = a.query(QString::fromLatin1(c.sql));
        QStringList types;
        for (const server::ResultColumn& col : r.columns)
            types << col.type;
        EXPECT_EQ(types, c.types) << c.sql;
    }
    const server::SqlRows r = a.query(QStringLiteral("select NOME, DTA_DOC, VALOR from MCC_DOC order by COD"));
    EXPECT_EQ(r.columns[0].size, 30);
    // A midnight date comes back as a day number like any other; '' was written as NULL.
    EXPECT_EQ(r.rows[0][1], QVariant(kJan2));
    // The time of day survives as the fraction of the day number: 10:30 is not cut off to
    // midnight.
    EXPECT_EQ(r.rows[1][1], QVariant(kMar15));
    EXPECT_EQ(r.rows[1][2], QVariant(2.25));
    EXPECT_TRUE(r.rows[2][0].isNull());
}

TEST_F(OracleSession, NamedParametersBindByNameInAnyCaseAndMaxRowsStops)
{
    // A name used twice is one parameter; a value the statement does not use is ignored.
    const server::SqlRows r = a.query(
        QStringLiteral("select COD from MCC_DOC where COD >= :MINIMO and (DTA_DOC >= :dia or NOME is null) and :minimo < 3 order by COD"),
        {{QStringLiteral("dia"), kMar15}, {QStringLiteral("minimo"), 1}, {QStringLiteral("sobra"), 9}});
    // With minimo = 1, row 1 passes the first test but its date is before 15 March and its name is
    // not NULL, so it falls out. Row 2 has exactly that date, and row 3 has no date but comes in
    // by its NULL name.
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][0].toInt(), 2);
    EXPECT_EQ(r.rows[1][0].toInt(), 3);
    // Three rows have COD > 0 and the last argument stops the reading at two. The name is given
    // here with its colon and in the other case, and still finds :x.
    EXPECT_EQ(a.query(QStringLiteral("select COD from MCC_DOC where COD > :x"), {{QStringLiteral(":X"), 0}}, 2).rows.size(), 2);
    // A parameter given no value is NULL, which no row matches.
    EXPECT_TRUE(a.query(QStringLiteral("select COD from MCC_DOC where COD = :nada"), {{QStringLiteral("outro"), 1}}).rows.isEmpty());
    // Values given by position are counted: two for one question mark is an error, unlike the
    // surplus named value above, which is ignored. The text of the error stays readable in
    // lastError() after the throw.
    EXPECT_THROW(a.query(QStringLiteral("select COD from MCC_DOC where COD = ?"), {{{}, 1}, {{}, 2}}), EDatabaseError);
    EXPECT_FALSE(a.lastError().isEmpty());
}

// Session `a` works in a transaction while `b` reads the same file. What `b` sees before and after
// the commit shows that the two share no connection and that nothing leaves a transaction early.
TEST_F(OracleSession, EachSessionHasItsOwnConnectionAndTransaction)
{
    server::OracleSqlSession b(path);
    a.begin();
    // A transaction does not nest. The refused begin() leaves the first one open, as the
    // statements and the commit that follow need it.
    EXPECT_THROW(a.begin(), EDatabaseError);
    a.execute(QStringLiteral("update MCC_DOC set NOME = 'mudado' where COD = 1"));
    a.savepoint(QStringLiteral("sp1"));
    // Oracle lets DELETE go without FROM. The row is deleted after the savepoint and the name
    // changed before it, so going back to sp1 must restore row 2 and keep 'mudado'.
    a.execute(QStringLiteral("delete MCC_DOC where COD = 2"));
    a.rollbackToSavepoint(QStringLiteral("sp1"));
    a.releaseSavepoint(QStringLiteral("sp1"));
    // A savepoint's name is refused when it carries more SQL. The transaction outlives the refusal
    // too, and commits below.
    EXPECT_THROW(a.savepoint(QStringLiteral("x; drop table MCC_DOC")), EDatabaseError);
    // Not committed: the other session still reads the old row.
    EXPECT_EQ(b.query(QStringLiteral("select NOME from MCC_DOC where COD = 1")).rows[0][0].toString(), QStringLiteral("um"));
    a.commit();
    EXPECT_FALSE(a.inTransaction());
    EXPECT_THROW(a.commit(), EDatabaseError);
    const server::SqlRows r = b.query(QStringLiteral("select NOME from MCC_DOC where COD in (1, 2) order by COD"));
    // Two rows, so the delete undone by the savepoint was not committed; the first one has the new
    // name, so the update was.
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("mudado"));

    {
        // This session ends with its delete uncommitted. The count of 3 afterwards shows the
        // rollback, and the insert by `b` shows that the write lock went with it.
        server::OracleSqlSession gone(path);
        gone.begin();
        gone.execute(QStringLiteral("delete from MCC_DOC"));
    }  // dropped mid-transaction
    EXPECT_EQ(b.query(QStringLiteral("select count(*) from MCC_DOC")).rows[0][0].toInt(), 3);
    b.execute(QStringLiteral("insert into MCC_DOC (COD) values (4)"));  // nothing stays locked
}

// Each call of the factory opens a database of its own here: the table made in `x` is unknown to
// `y`. The dialect's `dual` is there without anyone creating it.
TEST(OracleSessionFactory, AnEmptyPathIsAPrivateInMemoryDatabase)
{
    const server::SqlSessionFactory f = server::oracleFactory(QString());
    auto x = f();
    auto y = f();
    x->execute(QStringLiteral("create table T (A integer)"));
    EXPECT_THROW(y->query(QStringLiteral("select A from T")), EDatabaseError);
    EXPECT_EQ(y->query(QStringLiteral("select 1 + 1 from dual")).rows[0][0].toInt(), 2);
}

using servertest::Client;

// The whole path of a date: from the file through the server's session and provider into a client
// data set, edited there and applied back, then read by a second client as Oracle text.
TEST(OracleSessionServer, ProvidersAnswerDateFieldsAndApplyChangesOnTheFile)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zelt.db"));
    {
        // The table is made by a session that is closed at the end of this block, before the
        // server opens its own on the file.
        server::OracleSqlSession setup(path);
        setup.execute(QString::fromLatin1(kTable));
        setup.execute(QStringLiteral("insert into MCC_DOC values (1, 'um', 1, ?)"), {{{}, kJan2}});
    }
    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.sql = server::oracleFactory(path);
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    server::AppServer srv(config, classes);
    QString error;
    ASSERT_TRUE(srv.start(&error)) << error.toStdString();

    Client c(srv.port());
    TRemoteProvider provider({c.Conn.DBXConnection(), QStringLiteral("TdmConexaoServer")}, QStringLiteral("dspConfigGrade"));
    TClientDataSet cds;
    cds.Provider = &provider;
    cds.CommandText = QStringLiteral("select COD, NOME, DTA_DOC from MCC_DOC where DTA_DOC >= :desde order by COD");
    cds.Params.CreateParam(ftDateTime, QStringLiteral("desde")).SetAsDateTime(kJan2);
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DTA_DOC")).DataType(), ftDateTime);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DTA_DOC")).AsDateTime(), kJan2);
    cds.Edit();
    cds.FieldByName(QStringLiteral("DTA_DOC")).SetAsDateTime(kMar15);
    cds.Post();
    cds.Append();
    cds.FieldByName(QStringLiteral("COD")).SetAsInteger(2);
    // kJan2 + 1 is 3 January at midnight, the value that to_date('03/01/2025', 'DD/MM/YYYY') has
    // to equal in the second client's count.
    cds.FieldByName(QStringLiteral("DTA_DOC")).SetAsDateTime(kJan2 + 1);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);

    // A second client (its own session and connection) reads the committed rows in the dialect.
    Client d(srv.port());
    EXPECT_EQ(d.SC->ExecutaSQLString(QStringLiteral("select to_char(DTA_DOC, 'DD/MM/YYYY HH24:MI') from MCC_DOC where COD = 1")),
              QStringLiteral("15/03/2025 10:30"));
    EXPECT_EQ(d.SC->ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_DOC where DTA_DOC = to_date('03/01/2025', 'DD/MM/YYYY')")), 1);
    EXPECT_TRUE(d.SC->IniciaTransacao());
    EXPECT_TRUE(d.SC->ExecutaDML(QStringLiteral("delete MCC_DOC"), false)) << d.SC->GetMensagemErro().toStdString();
    d.Conn.Close();  // gone mid-transaction
    // The count below is taken once the server has ended d's session and only c's is left, so it
    // shows what that end did with the delete: both rows, the edited and the appended one, are
    // still there.
    srv.waitForSessionCount(1);
    EXPECT_EQ(c.SC->ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_DOC")), 2);

    // The dialect's own messages reach the client as the text they are.
    try {
        c.SC->ExecutaSQLString(QStringLiteral("select 1 /* x"));
        ADD_FAILURE() << "an unterminated comment was accepted";
    } catch (const EServerMethodError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Texto SQL incompleto: comentário sem fim"));
    }
    EXPECT_EQ(c.SC->GetMensagemErro(), QStringLiteral("Texto SQL incompleto: comentário sem fim"));
    srv.stop();
}

namespace {

// Tells when a connection waits for its turn to write; the test commits the
// other writer only once the second one is really waiting.
struct WaitWatch {
    // Guards both flags, which the writer thread sets and the test's thread reads. `done` is there
    // for a writer that finishes or fails without ever having to wait: the test then goes on to
    // its checks instead of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool waiting = false;
    bool done = false;
    // Called on the second writer's thread, through the check set on its connection. An empty
    // answer lets the wait continue; the lock is released before the notification so that the
    // woken thread can take it at once.
    QString asked()
    {
        {
            std::lock_guard lock(m);
            waiting = true;
        }
        cv.notify_all();
        return {};  // wait on
    }
};

}  // namespace

TEST_F(OracleSession, TwoWritersInTransactionsBothSucceedInEitherOrder)
{
    server::OracleSqlSession b{path};
    // COD is the primary key, so the rounds take fresh numbers: 10 and 11, then 12 and 13.
    int next = 10;
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "a first" : "b first");
        server::OracleSqlSession& first = aFirst ? a : b;
        server::OracleSqlSession& second = aFirst ? b : a;
        WaitWatch watch;
        second.connection().setStatementCheck([&watch] { return watch.asked(); }, 0);
        const int one = next++, two = next++;
        first.begin();
        // The insert comes before the thread starts, so the first session already holds the write
        // lock when the second one asks for it.
        first.execute(QStringLiteral("insert into MCC_DOC (COD, NOME) values (?, 'primeiro')"), {{{}, one}});
        QString secondError;
        // The second writer needs a thread of its own, since it blocks until the first commits.
        // Its error is kept as text and checked after join(): an exception leaving a thread would
        // end the whole test program.
        std::thread writer([&] {
            try {
                second.begin();
                second.execute(QStringLiteral("insert into MCC_DOC (COD, NOME) values (?, 'segundo')"), {{{}, two}});
                second.commit();
            } catch (const Exception& e) {
                secondError = e.Message;
                if (second.inTransaction())
                    second.rollback();
            }
            std::lock_guard lock(watch.m);
            watch.done = true;
            watch.cv.notify_all();
        });
        {
            std::unique_lock lock(watch.m);
            watch.cv.wait(lock, [&] { return watch.waiting || watch.done; });
        }
        first.commit();
        writer.join();
        // `watch` lives for one round and the check refers to it, so the check is taken off before
        // the round ends.
        second.connection().setStatementCheck({}, 0);
        EXPECT_TRUE(secondError.isEmpty()) << secondError.toStdString();
        EXPECT_EQ(a.query(QStringLiteral("select count(*) from MCC_DOC where COD in (?, ?)"), {{{}, one}, {{}, two}}).rows[0][0].toInt(), 2);
    }
}

TEST_F(OracleSession, ClientSqlReachesNeitherFilesNorSettings)
{
    const QString attached = dir.file(QStringLiteral("anexo.db"));
    const QString copy = dir.file(QStringLiteral("copia.db"));
    // A plain SQLite session without the Oracle dialect, so that the refusals are shown to hold in
    // both.
    server::SqliteSqlSession bare(path);
    for (server::SqlSession* s : std::initializer_list<server::SqlSession*>{&a, &bare}) {
        for (const QString& sql : {QStringLiteral("ATTACH DATABASE '%1' AS X").arg(attached),
                                   QStringLiteral("DETACH DATABASE X"),
                                   QStringLiteral("VACUUM"),
                                   QStringLiteral("VACUUM INTO '%1'").arg(copy),
                                   QStringLiteral("PRAGMA writable_schema=ON"),
                                   QStringLiteral("PRAGMA synchronous=OFF"),
                                   QStringLiteral("PRAGMA journal_mode=DELETE"),
                                   QStringLiteral("PRAGMA schema_version=1"),
                                   QStringLiteral("PRAGMA foreign_keys=OFF"),
                                   QStringLiteral("select load_extension('libnada')")}) {
            SCOPED_TRACE(sql.toStdString());
            try {
                s->execute(sql);
                ADD_FAILURE() << "accepted";
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Comando SQL não permitido neste servidor: "))) << e.Message.toStdString();
            }
        }
        EXPECT_FALSE(QFileInfo::exists(attached));
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
    // What the client's SQL and the catalogue views use still runs.
    EXPECT_EQ(a.query(QStringLiteral("select count(*) from user_tab_columns where TABLE_NAME = 'MCC_DOC'")).rows[0][0].toInt(), 4);
    EXPECT_EQ(a.query(QStringLiteral("select count(*) from user_constraints where TABLE_NAME = 'MCC_DOC'")).rows[0][0].toInt(), 1);
    EXPECT_EQ(a.query(QStringLiteral("select count(*) from all_objects where OBJECT_NAME = 'MCC_DOC'")).rows[0][0].toInt(), 1);
    EXPECT_EQ(bare.query(QStringLiteral("PRAGMA table_info(MCC_DOC)")).rows.size(), 4);
    // A foreign key still holds: the refused PRAGMA changed nothing.
    a.execute(QStringLiteral("create table MCC_FILHO (COD integer references MCC_DOC (COD))"));
    // SQLite enforces foreign keys only on a connection where the setting is on. No row of MCC_DOC
    // has COD 99, so the insert fails as long as the refused `foreign_keys=OFF` had no effect.
    EXPECT_THROW(a.execute(QStringLiteral("insert into MCC_FILHO values (99)")), EDatabaseError);
}
