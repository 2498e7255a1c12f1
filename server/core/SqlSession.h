#pragma once
// What a server session needs of the database: statements with parameters,
// queries that answer columns and rows, a transaction, the last error. The
// session owns one SqlSession (its own database connection). SqliteSqlSession
// is the plain SQLite form; the SQL layer with the Oracle compatibility
// rewriting fills the same interface through its own factory.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/data/Exceptions.h"
#include "server/core/ClientSqlGuard.h"
#include "server/sql/StatementWatch.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

struct SqlParam {
    QString name;  // empty: bound by position
    QVariant value;
};
using SqlParams = QList<SqlParam>;

struct ResultColumn {
    QString name;
    QString type;  // "string", "integer", "float", "datetime", "boolean", "blob" (as declared, else by value)
    int size = 0;  // characters of a declared text column ("VARCHAR2(30)"), else 0
};

struct SqlRows {
    QList<ResultColumn> columns;
    QList<QVariantList> rows;
};

class SqlSession {
public:
    virtual ~SqlSession() = default;

    // Runs one statement; answers the rows it changed. Raises EDatabaseError with
    // the database's text (also kept as LastError).
    virtual qint64 execute(const QString& sql, const SqlParams& params = {}) = 0;
    // execute() for the server's own short-lived records (session rows):
    // outside a transaction a store may commit it without waiting for the
    // disk (see SqlConnection::execBookkeeping).
    virtual qint64 executeBookkeeping(const QString& sql, const SqlParams& params = {}) { return execute(sql, params); }
    // Runs a query; at most `maxRows` rows when >= 0.
    virtual SqlRows query(const QString& sql, const SqlParams& params = {}, qint64 maxRows = -1) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // A nested unit inside the open transaction (or on its own): undone alone.
    virtual void savepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;

    virtual QString lastError() const = 0;

    // The session's own values that the database's triggers read
    // (sys_context('USERENV', name)); a store without triggers ignores them.
    virtual void setContext(std::function<QVariant(const QString& name)> source) { Q_UNUSED(source); }

    // What stops a running statement (see SqlConnection::setStatementCheck):
    // a non-empty text from `check` interrupts it with that text, and so does
    // running longer than `timeLimitMs` (> 0).
    virtual void setStatementCheck(std::function<QString()> check, qint64 timeLimitMs)
    {
        Q_UNUSED(check);
        Q_UNUSED(timeLimitMs);
    }
    // Who this connection is, for the "database is locked" of other writers.
    virtual void setHolderName(const QString& name) { Q_UNUSED(name); }
    // True while the open transaction has written (and so holds the write
    // lock); a store that cannot tell answers for any open transaction.
    virtual bool holdsWriteLock() const { return inTransaction(); }
    // Rolls the open transaction back on the server's account; its statements
    // and its commit then fail with `reason` until the client rolls back.
    virtual void abandonTransaction(const QString& reason)
    {
        Q_UNUSED(reason);
        if (inTransaction())
            rollback();
    }
    // Gives back the pages the connection caches (its session is idle).
    virtual void releaseMemory() {}
};

// Opens one SqlSession per server session.
using SqlSessionFactory = std::function<std::unique_ptr<SqlSession>()>;

class SqliteSqlSession : public SqlSession {
public:
    // `path` empty or ":memory:" gives a private in-memory database.
    explicit SqliteSqlSession(const QString& path);
    ~SqliteSqlSession() override;

    qint64 execute(const QString& sql, const SqlParams& params = {}) override;
    SqlRows query(const QString& sql, const SqlParams& params = {}, qint64 maxRows = -1) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;
    QString lastError() const override { return lastError_; }
    void setStatementCheck(std::function<QString()> check, qint64 timeLimitMs) override;
    bool holdsWriteLock() const override;
    void abandonTransaction(const QString& reason) override;

private:
    [[noreturn]] void fail(const QString& text);
    [[noreturn]] void failStep();
    void simple(const char* sql);
    // Opens the transaction begin() announced just before its first statement
    // that writes (see OracleSqlSession).
    void startPending(sqlite3_stmt* statement);
    void checkAbandoned();

    ClientSqlGuard guard_;  // outlives the connection
    sqlite3* db_ = nullptr;
    QString lastError_;
    bool pendingBegin_ = false;
    QString abandoned_;
    StatementWatch watch_;
};

SqlSessionFactory sqliteFactory(const QString& path);

}  // namespace server
