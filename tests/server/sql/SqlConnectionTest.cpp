// The connection itself: files in WAL mode, transactions, several connections on one
// file, foreign keys, and the errors it reports.
#include "SqlTestSupport.h"

#include "tests/support/TestSupport.h"
#include "platform/data/Exceptions.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <sqlite3.h>

using namespace server;
using namespace sqltest;

namespace {

class SqlConnectionFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file(QStringLiteral("zelt.db"));
        a.open(path, 0);  // no waiting for locks: a conflict shows at once
        a.executeScript(QString::fromUtf8(kFixture));
        b.open(path, 0);
    }

    testsupport::TempDir dir;
    QString path;
    SqlConnection a, b;
};

TEST_F(SqlConnectionFile, OpensInWalModeWithForeignKeys) {
    EXPECT_EQ(Rows(a.query("PRAGMA journal_mode")), QStringList{"wal"});
    EXPECT_EQ(Rows(b.query("PRAGMA foreign_keys")), QStringList{"1"});
    EXPECT_EQ(SqlConnection::databaseKind(), QStringLiteral("ORACLE"));
    // A vacation of a user who does not exist breaks the declared key.
    EXPECT_THROW(a.exec("insert into MCC_FERIAS values (99, 1, 2)"), EDatabaseError);
    EXPECT_TRUE(a.lastError().contains(QStringLiteral("FOREIGN KEY")));
}

// The page caches of the process's file connections share one budget: each
// takes the budget divided by the connections open (at most 64 MB each), at
// its next statement; the shares grow back as connections close.
TEST_F(SqlConnectionFile, PageCachesShareOneBudget) {
    const qint64 antes = SqlConnection::cacheBudgetMB();
    const auto volta = qScopeGuard([antes] { SqlConnection::setCacheBudgetMB(antes); });
    SqlConnection::setCacheBudgetMB(64);
    EXPECT_EQ(Rows(a.query("PRAGMA cache_size")), QStringList{"-32768"});  // 64 MB over a and b, in KiB
    std::vector<std::unique_ptr<SqlConnection>> mais(30);
    for (auto& c : mais) {
        c = std::make_unique<SqlConnection>();
        c->open(path, 0);
    }
    EXPECT_EQ(Rows(a.query("PRAGMA cache_size")), QStringList{"-2048"});  // 64 MB over 32
    EXPECT_EQ(Rows(mais.back()->query("PRAGMA cache_size")), QStringList{"-2048"});
    mais.clear();
    EXPECT_EQ(Rows(b.query("PRAGMA cache_size")), QStringList{"-32768"});
    SqlConnection::setCacheBudgetMB(1024);
    EXPECT_EQ(Rows(a.query("PRAGMA cache_size")), QStringList{"-65536"});  // 512 MB each, at most 64 MB
}

TEST_F(SqlConnectionFile, TransactionsKeepOrDropTheirRowsAsAWhole) {
    a.begin();
    EXPECT_TRUE(a.inTransaction());
    a.exec("insert into MCC_PERIODO values (5, 1, 2)");
    a.exec("insert into MCC_PERIODO values (6, 3, 4)");
    // Another connection does not see rows that are not committed.
    EXPECT_EQ(Rows(b.query("select count(*) from MCC_PERIODO")), QStringList{"0"});
    a.rollback();
    EXPECT_FALSE(a.inTransaction());
    EXPECT_EQ(Rows(b.query("select count(*) from MCC_PERIODO")), QStringList{"0"});

    a.begin(true);
    a.exec("insert into MCC_PERIODO values (7, 1, 2)");
    // The second writer is refused while the first holds the write lock; nothing is lost.
    EXPECT_THROW(b.exec("insert into MCC_PERIODO values (8, 1, 2)"), EDatabaseError);
    EXPECT_TRUE(b.lastError().contains(QStringLiteral("locked")));
    a.commit();
    b.exec("insert into MCC_PERIODO values (8, 1, 2)");
    EXPECT_EQ(Rows(a.query("select COD_PERIODO from MCC_PERIODO order by 1")), (QStringList{"7", "8"}));

    // A connection closed in the middle of a transaction leaves nothing of it.
    b.begin();
    b.exec("insert into MCC_PERIODO values (9, 1, 2)");
    b.close();
    // Committed rows are there for a connection opened afterwards.
    a.close();
    SqlConnection c;
    c.open(path);
    EXPECT_EQ(Rows(c.query("select count(*) from MCC_PERIODO")), QStringList{"2"});
}

// The server's session rows commit without waiting for the disk; whatever
// happens to them, the connection's next commits wait for it again (FULL is
// 2), and inside a transaction such a row stays part of it.
TEST_F(SqlConnectionFile, BookkeepingWritesLeaveClientCommitsDurable) {
    EXPECT_EQ(a.execBookkeeping("insert into MCC_PERIODO values (5, 1, 2)"), 1);
    EXPECT_EQ(Rows(b.query("select count(*) from MCC_PERIODO")), QStringList{"1"});
    EXPECT_EQ(Rows(a.query("PRAGMA synchronous")), QStringList{"2"});
    EXPECT_THROW(a.execBookkeeping("insert into MCC_FERIAS values (99, 1, 2)"), EDatabaseError);  // a broken key
    EXPECT_EQ(Rows(a.query("PRAGMA synchronous")), QStringList{"2"});

    a.begin();
    a.execBookkeeping("insert into MCC_PERIODO values (6, 1, 2)");
    a.rollback();
    EXPECT_EQ(Rows(b.query("select COD_PERIODO from MCC_PERIODO")), QStringList{"5"});
}

TEST_F(SqlConnectionFile, TransactionMisuseIsReported) {
    EXPECT_THROW(a.commit(), EDatabaseError);
    a.begin();
    EXPECT_THROW(a.begin(), EDatabaseError);
    a.rollback();
    a.rollback();  // nothing open: nothing to do
    EXPECT_FALSE(a.inTransaction());
}

TEST_F(SqlConnectionFile, ScriptsAndSchemaChanges) {
    // A statement prepared before a schema change sees the new column afterwards.
    EXPECT_EQ(a.query("select * from MCC_PERIODO").columns.size(), 3);
    b.executeScript("ALTER TABLE MCC_PERIODO ADD COLUMN OBS VARCHAR2(30)");
    const QueryResult r = a.query("select * from MCC_PERIODO");
    ASSERT_EQ(r.columns.size(), 4);
    EXPECT_EQ(r.columns[3].name, QStringLiteral("OBS"));
    EXPECT_EQ(r.columns[3].size, 30);
    // A script of several statements in the dialect runs in order.
    a.exec("insert into MCC_PERIODO (COD_PERIODO, OBS) values (1, 'a'); update MCC_PERIODO set OBS = OBS || 'b'; "
           "DELETE MCC_PERIODO where OBS = 'x'");
    EXPECT_EQ(Rows(a.query("select OBS from MCC_PERIODO")), QStringList{"ab"});
    EXPECT_THROW(a.query("select 1 from dual; select 2 from dual"), EDatabaseError);
}

TEST_F(SqlConnectionFile, AReadingTransactionHoldsNoLockAndALockedWriterNamesTheHolder) {
    a.setHolderName(QStringLiteral("a sessão 7 (10.0.0.1)"));
    a.beginAtFirstWrite();
    EXPECT_EQ(Rows(a.query("select count(*) from MCC_PERIODO")), QStringList{"0"});
    EXPECT_FALSE(a.holdsWriteLock());
    b.exec("insert into MCC_PERIODO values (1, 1, 2)");  // not held up by a reader
    EXPECT_EQ(Rows(a.query("select count(*) from MCC_PERIODO")), QStringList{"1"});  // what is committed
    a.exec("insert into MCC_PERIODO values (2, 1, 2)");
    EXPECT_TRUE(a.holdsWriteLock());
    EXPECT_THROW(b.exec("insert into MCC_PERIODO values (3, 1, 2)"), EDatabaseError);
    EXPECT_TRUE(b.lastError().startsWith(QStringLiteral("database is locked: a sessão 7 (10.0.0.1) está gravando no banco")))
        << b.lastError().toStdString();
    a.commit();
    EXPECT_FALSE(a.holdsWriteLock());
    b.exec("insert into MCC_PERIODO values (3, 1, 2)");

    // Rolled back on the server's account: the transaction says why until the client rolls back.
    a.beginAtFirstWrite();
    a.exec("delete from MCC_PERIODO");
    a.abandon(QStringLiteral("desfeita"));
    b.exec("insert into MCC_PERIODO values (4, 1, 2)");
    EXPECT_THROW(a.query("select 1 from dual"), EDatabaseError);
    EXPECT_THROW(a.commit(), EDatabaseError);
    EXPECT_EQ(a.lastError(), QStringLiteral("desfeita"));
    a.rollback();
    EXPECT_EQ(Rows(a.query("select count(*) from MCC_PERIODO")), QStringList{"4"});
}

TEST_F(SqlConnectionFile, WritersTakeTheirTurnInTheOrderTheyAsked) {
    a.begin(true);
    std::mutex m;
    std::condition_variable cv;
    int waiting = 0;
    QStringList order;
    std::vector<std::thread> writers;
    std::vector<std::unique_ptr<SqlConnection>> conns;
    for (int i = 0; i < 3; ++i) {
        conns.push_back(std::make_unique<SqlConnection>());
        SqlConnection& c = *conns.back();
        c.open(path, 10000);
        // Asked while the connection waits for its turn.
        bool counted = false;
        c.setStatementCheck([&, counted]() mutable {
            if (!std::exchange(counted, true)) {
                std::lock_guard lock(m);
                ++waiting;
                cv.notify_all();
            }
            return QString();
        }, 0);
        writers.emplace_back([&, i, &c = c] {
            c.exec(QStringLiteral("insert into MCC_PERIODO values (%1, 1, 2)").arg(10 + i));
            std::lock_guard lock(m);
            order << QString::number(i);
        });
        // The next one asks only once this one is in the queue.
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return waiting == i + 1; }));
    }
    a.commit();
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(order, (QStringList{"0", "1", "2"}));
}

// With many writers in line, each hand-over of the turn wakes the next one
// only: a waiting writer asks its stop check as it joins the line and then
// on its own clock, never at every write of the others (waking all of them at
// each hand-over asked 60 writers some 1,800 times). The clock's checks are
// put an hour apart, so the count holds however slowly the line moves.
TEST_F(SqlConnectionFile, AHandOverWakesOnlyTheNextWriterInLine) {
    constexpr int kWriters = 60;
    SqlConnection::setWriteTurnCheckEveryMs(3600 * 1000);
    const auto restore = qScopeGuard([] { SqlConnection::setWriteTurnCheckEveryMs(0); });
    a.begin(true);
    std::mutex m;
    std::condition_variable cv;
    int queued = 0;
    std::atomic<int> checks{0};
    std::vector<std::thread> writers;
    std::vector<std::unique_ptr<SqlConnection>> conns;
    for (int i = 0; i < kWriters; ++i) {
        conns.push_back(std::make_unique<SqlConnection>());
        SqlConnection& c = *conns.back();
        c.open(path, 120000);
        c.executeScript(QStringLiteral("PRAGMA synchronous=OFF"));  // the line moves at memory speed
        c.setStatementCheck([&, first = true]() mutable {
            ++checks;
            if (std::exchange(first, false)) {
                std::lock_guard lock(m);
                ++queued;
                cv.notify_all();
            }
            return QString();
        }, 0);
        writers.emplace_back([i, &c = c] { c.exec(QStringLiteral("insert into MCC_PERIODO values (%1, 1, 2)").arg(100 + i)); });
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return queued == i + 1; }));
    }
    a.commit();
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(Rows(a.query("select count(*) from MCC_PERIODO")), QStringList{QString::number(kWriters)});
    EXPECT_LE(checks.load(), 2 * kWriters);
}

TEST_F(SqlConnectionFile, OversizedValuesAndStoppedStatementsFailWithTheirReason) {
    EXPECT_THROW(a.query("select length(randomblob(900000000)) from dual"), EDatabaseError);
    EXPECT_TRUE(a.lastError().contains(QStringLiteral("too big"))) << a.lastError().toStdString();

    const char* endless = "with recursive R(X) as (select 1 union all select X + 1 from R) select count(*) from R";
    a.setStatementCheck([] { return QStringLiteral("o cliente desconectou"); }, 0);
    EXPECT_THROW(a.query(endless), EDatabaseError);
    EXPECT_EQ(a.lastError(), QStringLiteral("o cliente desconectou"));
    a.setStatementCheck({}, 1);
    EXPECT_THROW(a.query(endless), EDatabaseError);
    EXPECT_TRUE(a.lastError().contains(QStringLiteral("tempo limite"))) << a.lastError().toStdString();
    a.setStatementCheck({}, 0);
    EXPECT_EQ(Rows(a.query("select 1 from dual")), QStringList{"1"});
}

// A double-quoted word is a name, as in the database the statements are
// written for: one that names no column fails instead of being read as a text
// (SQLite's fallback would answer no rows, or the word itself).
TEST_F(SqlConnectionFile, ADoubleQuotedWordIsNeverAText) {
    for (const char* sql : {"select count(*) from GER_USUARIO where \"LOGIN_ERRADO\" = 'ana'",
                            "select \"ADMIN\" from dual",
                            "insert into GER_USUARIO (USUARIO, LOGIN) values (40, \"joao\")"}) {
        SCOPED_TRACE(sql);
        try {
            a.query(QString::fromLatin1(sql));
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("no such column"))) << e.Message.toStdString();
        }
    }
    // A quoted name that exists still names its column.
    EXPECT_EQ(Rows(a.query("select \"LOGIN\" from GER_USUARIO where USUARIO = 15")), QStringList{"ana"});
}

// A character the dialect does not know is named in the error as written, also
// one outside the Basic Multilingual Plane.
TEST_F(SqlConnectionFile, AnInvalidCharacterIsShownAsWritten) {
    for (const QString& c : {QStringLiteral("\u00A7"), QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9D\x84\x9E")}) {
        try {
            a.query(QStringLiteral("select 1 from dual where 1 = 1 ") + c);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message, QStringLiteral("Caractere inválido no texto SQL: '%1'").arg(c));
            EXPECT_EQ(QString::fromUtf8(e.Message.toUtf8()), e.Message);  // whole characters, nothing lost on the wire
        }
    }
}

TEST(SqlConnectionErrors, ClosedOrUnopenable) {
    SqlConnection c;
    EXPECT_THROW(c.query("select 1 from dual"), EDatabaseError);
    EXPECT_THROW(c.open(QStringLiteral("/nonexistent-dir/x/y.db")), EDatabaseError);
    EXPECT_FALSE(c.isOpen());
}

}  // namespace

// A file still in rollback-journal mode (made by an older program) is switched
// to WAL by the first connection. While another process writes, SQLite would
// fail the switch at once; the connection waits for the writer, asking its
// statement check meanwhile, and a check that says stop ends the wait.
TEST(SqlConnectionOpen, AFileInRollbackModeIsSwitchedOnceTheWriterLetsGo) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("antigo.db"));
    sqlite3* outro = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &outro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outro, "PRAGMA journal_mode=DELETE; create table T (A integer)", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto escreve = [&] {
        ASSERT_EQ(sqlite3_exec(outro, "BEGIN IMMEDIATE; insert into T values (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    };

    escreve();
    {
        SqlConnection c;
        c.setStatementCheck([] { return QStringLiteral("o servidor está sendo encerrado"); }, 0);
        try {
            c.open(path, 60000);
            FAIL() << "opened while the other process writes";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message, QStringLiteral("o servidor está sendo encerrado"));
        }
    }

    SqlConnection c;
    int perguntas = 0;
    c.setStatementCheck(
        [&] {
            if (perguntas++ == 0)
                sqlite3_exec(outro, "COMMIT", nullptr, nullptr, nullptr);
            return QString();
        },
        0);
    c.open(path, 60000);
    EXPECT_GE(perguntas, 1);
    EXPECT_EQ(Rows(c.query("PRAGMA journal_mode")), QStringList{"wal"});
    c.exec("insert into T values (2)");
    EXPECT_EQ(Rows(c.query("select count(*) from T")), QStringList{"2"});
    sqlite3_close(outro);
}
