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

struct sqlite3;

namespace server {

struct SqlParam {
    QString Name;  // empty: bound by position
    QVariant Value;
};
using SqlParams = QList<SqlParam>;

struct SqlColumn {
    QString Name;
    QString Type;  // "string", "integer", "float", "datetime", "boolean", "blob" (as declared, else by value)
    int Size = 0;  // characters of a declared text column ("VARCHAR2(30)"), else 0
};

struct SqlRows {
    QList<SqlColumn> Columns;
    QList<QVariantList> Rows;
};

class SqlSession {
public:
    virtual ~SqlSession() = default;

    // Runs one statement; answers the rows it changed. Raises EDatabaseError with
    // the database's text (also kept as LastError).
    virtual qint64 Execute(const QString& sql, const SqlParams& params = {}) = 0;
    // Runs a query; at most `maxRows` rows when >= 0.
    virtual SqlRows Query(const QString& sql, const SqlParams& params = {}, qint64 maxRows = -1) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    // A nested unit inside the open transaction (or on its own): undone alone.
    virtual void Savepoint(const QString& name) = 0;
    virtual void ReleaseSavepoint(const QString& name) = 0;
    virtual void RollbackToSavepoint(const QString& name) = 0;

    virtual QString LastError() const = 0;
};

// Opens one SqlSession per server session.
using SqlSessionFactory = std::function<std::unique_ptr<SqlSession>()>;

class SqliteSqlSession : public SqlSession {
public:
    // `path` empty or ":memory:" gives a private in-memory database.
    explicit SqliteSqlSession(const QString& path);
    ~SqliteSqlSession() override;

    qint64 Execute(const QString& sql, const SqlParams& params = {}) override;
    SqlRows Query(const QString& sql, const SqlParams& params = {}, qint64 maxRows = -1) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    void Savepoint(const QString& name) override;
    void ReleaseSavepoint(const QString& name) override;
    void RollbackToSavepoint(const QString& name) override;
    QString LastError() const override { return lastError_; }

private:
    [[noreturn]] void Fail(const QString& text);
    void Simple(const char* sql);

    sqlite3* db_ = nullptr;
    QString lastError_;
};

SqlSessionFactory SqliteFactory(const QString& path);

}  // namespace server
