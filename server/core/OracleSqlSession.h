#pragma once
// A server session's database access through the SQL layer: its own connection to
// the database file (WAL journal), the Oracle dialect the client writes, result
// columns typed for data packets (DATE columns and date expressions are
// "datetime"), one transaction at a time, rolled back when the session ends.
#include "server/core/ClientSqlGuard.h"
#include "server/core/SqlSession.h"
#include "server/sql/SqlConnection.h"

namespace server {

class OracleSqlSession : public SqlSession {
public:
    // `path` empty or ":memory:" gives a private in-memory database.
    explicit OracleSqlSession(const QString& path, int busyTimeoutMs = 10000);
    ~OracleSqlSession() override;

    qint64 execute(const QString& sql, const SqlParams& params = {}) override;
    qint64 executeBookkeeping(const QString& sql, const SqlParams& params = {}) override;
    SqlRows query(const QString& sql, const SqlParams& params = {}, qint64 maxRows = -1) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;
    QString lastError() const override { return lastError_; }
    void setContext(std::function<QVariant(const QString& name)> source) override { conn_.setContext(std::move(source)); }
    void setStatementCheck(std::function<QString()> check, qint64 timeLimitMs) override
    {
        conn_.setStatementCheck(std::move(check), timeLimitMs);
    }
    void setHolderName(const QString& name) override { conn_.setHolderName(name); }
    bool holdsWriteLock() const override { return conn_.holdsWriteLock(); }
    void abandonTransaction(const QString& reason) override { conn_.abandon(reason); }
    void releaseMemory() override { conn_.releaseMemory(); }

    SqlConnection& connection() { return conn_; }

    // The data packet field type of a result column type.
    static QString fieldType(SqlType type);

private:
    [[noreturn]] void fail(const QString& text);
    // The values in the statement's parameter order: a named value goes to the
    // parameter of that name (any case, with or without ":"), an unnamed one to its
    // position; a parameter given no value is NULL.
    QVariantList bindings(const QString& sql, const SqlParams& params);
    void savepointCommand(const char* command, const QString& name);

    ClientSqlGuard guard_;  // outlives the connection
    SqlConnection conn_;
    QString lastError_;
    int logTriggers_ = -1;  // the audit triggers made on the connection (ensureSystemLog)
};

// One OracleSqlSession per server session on the database at `path`.
SqlSessionFactory oracleFactory(const QString& path);

}  // namespace server
