#pragma once
// One connection to the stand-in's SQLite database, speaking the Oracle dialect the
// client writes. Statements pass the compatibility rewriter and run with the Oracle
// functions and catalogue views registered on the connection. Every failure throws
// EDatabaseError with the database's message (also kept as lastError()). A
// connection is used by one thread at a time; closing it rolls back an open
// transaction.
#include "server/sql/SqlTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqlConnection {
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens (creating it when missing) a database file, or ":memory:". A file
    // database runs in WAL mode; foreign keys are enforced where declared.
    void open(const QString& path, int busyTimeoutMs = 5000);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }

    // The database kind the server reports to the client.
    static QString databaseKind() { return QStringLiteral("ORACLE"); }

    // Runs one statement of the Oracle dialect and returns its typed columns and rows.
    // Parameters bind by position ("?" or ":name" in order of first appearance);
    // QString (the empty one is NULL), integers, bool, double, QDate/QDateTime
    // (as day numbers), QByteArray, and null.
    // At most `maxRows` rows when >= 0.
    QueryResult query(const QString& sql, const QVariantList& params = {}, qint64 maxRows = -1);

    // The parameters of a statement by position: ":name" as written in the statement
    // (after rewriting), an empty text for "?".
    QStringList parameterNames(const QString& sql);

    // Runs a statement (or several separated by ";", without parameters) of the
    // Oracle dialect; returns the rows changed by the last one.
    qint64 exec(const QString& sql, const QVariantList& params = {});

    // Runs a script as SQLite reads it, without rewriting (schema files).
    void executeScript(const QString& script);

    // The SQLite text a statement of the Oracle dialect runs as.
    QString rewrite(const QString& sql);

    void begin(bool immediate = false);
    void commit();
    void rollback();  // does nothing outside a transaction
    bool inTransaction() const;

    QString lastError() const { return lastError_; }
    qint64 lastInsertRowId() const;

    // Declared types of the database's tables, read again when the schema changes.
    const SqlSchemaInfo& schema();

    sqlite3* handle() const { return db_; }

    // What sys_context('USERENV', name) answers on this connection: the
    // session that owns it fills in its station, user and program (names as
    // the database gives them: TERMINAL, OS_USER, MODULE, CLIENT_IDENTIFIER).
    // Without a source, or for another namespace, the function answers NULL.
    using ContextSource = std::function<QVariant(const QString& name)>;
    void setContext(ContextSource source) { context_ = std::move(source); }
    QVariant contextValue(const QString& name) const { return context_ ? context_(name) : QVariant(); }

private:
    struct Cached {
        QString rewritten;
        sqlite3_stmt* stmt = nullptr;
        int schemaVersion = -1;
        QList<SqlTypeInfo> inferred;
        bool inferredDone = false;
    };

    void ensureOpen() const;
    [[noreturn]] void fail(const QString& message);
    [[noreturn]] void failSqlite(const QString& context = QString());
    int schemaVersion();
    Cached& prepareCached(const QString& sql, const QString* rewritten = nullptr);
    QueryResult run(Cached& c, const QVariantList& params, qint64 maxRows = -1);
    QList<QueryColumn> describeColumns(Cached& c);
    static void typeFromValues(QueryResult& result, int column);
    void bindAll(sqlite3_stmt* stmt, const QVariantList& params);
    void createCatalogue();
    void clearCache();
    qint64 runSimple(const QString& sqliteText);

    sqlite3* db_ = nullptr;
    QString path_;
    QString lastError_;
    sqlite3_stmt* versionStmt_ = nullptr;
    QHash<QString, Cached> cache_;
    SqlSchemaInfo schema_;
    int schemaInfoVersion_ = -1;
    ContextSource context_;
};

}  // namespace server
