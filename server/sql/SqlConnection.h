#pragma once
// One connection to the stand-in's SQLite database, speaking the Oracle dialect the
// client writes. Statements pass the compatibility rewriter and run with the Oracle
// functions and catalogue views registered on the connection. Every failure throws
// EDatabaseError with the database's message (also kept as lastError()). A
// connection is used by one thread at a time; closing it rolls back an open
// transaction.
#include "server/sql/SqlTypes.h"
#include "server/sql/StatementWatch.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class WriteQueue;

class SqlConnection {
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens (creating it when missing) a database file, or ":memory:". A file
    // database runs in WAL mode; foreign keys are enforced where declared. A
    // file still in rollback-journal mode is switched, and while another
    // connection or process writes, the switch waits as a write does (the
    // statement check, set before open(), may stop it).
    //
    // Writers to one file take turns in the order they asked: a statement that
    // writes (or begin(true)) first waits for its connection's turn, which
    // stays with it until its transaction ends. `busyTimeoutMs` bounds how
    // long it waits while one and the same connection keeps the turn (a queue
    // of quick writers is waited out however long); after it the statement
    // fails with "database is locked: ..." naming the holder. A value (text,
    // blob, row) may be at most kMaxValueBytes.
    void open(const QString& path, int busyTimeoutMs = 5000);
    // As open(), but a missing file is refused ("Não foi possível abrir o
    // banco de dados ...") instead of created.
    void openExisting(const QString& path, int busyTimeoutMs = 5000);
    static constexpr int kMaxValueBytes = 64 * 1024 * 1024;
    // The page caches of the process's file connections share one budget:
    // each may grow (only as pages are read) to the budget divided by the
    // connections open, between kCacheMinimoKiB and kCachePaginasKiB. A
    // commission run alone on a server gets the most; a thousand sessions
    // cost no more than the budget. Connections that are open take their new
    // share at their next statement.
    static constexpr int kCachePaginasKiB = 64 * 1024;
    static constexpr int kCacheMinimoKiB = 256;
    static constexpr qint64 kOrcamentoCachePadraoMB = 512;
    static void setCacheBudgetMB(qint64 megabytes);
    static qint64 cacheBudgetMB();
    // What a connection's cache may hold now (KiB).
    static int cacheShareKiB();
    // Gives the pages this connection's cache keeps back to the heap (an idle
    // session's); they are read again as they are needed.
    void releaseMemory();
    // Process-wide SQLite settings; they take effect only before the library
    // has started, so a server calls this first thing (open() calls it too).
    static void configureLibrary();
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

    // exec() for the server's own short-lived records (the session rows,
    // whose validity lapses minutes after their session's last sign of life):
    // outside a transaction the commit does not wait for the disk
    // (synchronous=NORMAL in WAL mode: the row survives a crash of the
    // process, and a power cut loses at most such rows, whose sessions it
    // ended too). Writers take their turn one after another, so a commit that
    // waits for the disk holds up every session starting behind it. Inside a
    // transaction the statement is part of it and commits with it, waiting.
    qint64 execBookkeeping(const QString& sql, const QVariantList& params = {});

    // Runs a script as SQLite reads it, without rewriting (schema files).
    void executeScript(const QString& script);

    // The SQLite text a statement of the Oracle dialect runs as.
    QString rewrite(const QString& sql);

    void begin(bool immediate = false);
    // A transaction that opens (BEGIN IMMEDIATE, in its turn) just before its
    // first statement that writes: until then statements read what is
    // committed and the connection holds no lock (as a transaction that has
    // only read holds none in the dialect the client writes).
    void beginAtFirstWrite();
    // Opens the transaction beginAtFirstWrite() announced now (a savepoint
    // needs one to live in).
    void startWriting();
    void commit();
    void rollback();  // does nothing outside a transaction
    // Also true for an announced transaction and for one rolled back by
    // abandon() until rollback() is called.
    bool inTransaction() const;
    // True while the connection has the write turn in an open transaction.
    bool holdsWriteLock() const;
    // Rolls the open transaction back on the server's account: every
    // statement and commit() then fail with `reason` until rollback().
    void abandon(const QString& reason);

    // The owner's authorizer over the statements the connection prepares (a
    // session's ClientSqlGuard). The connection keeps SQLite's one authorizer
    // slot and asks this one from it: set it here, never with
    // sqlite3_set_authorizer on handle().
    using Authorizer = int (*)(void* arg, int action, const char* a, const char* b, const char* db, const char* trigger);
    void setAuthorizer(Authorizer authorizer, void* arg);

    // Runs just before each statement that writes one of `tables` (names as
    // the schema has them, any case): itself, through one of the database's
    // triggers or through a foreign key's action, as SQLite compiles the
    // statement. It runs past the owner's authorizer (the server's own
    // statements) and before the statement's write turn. The audit triggers
    // are made there: making them costs tens of milliseconds, and a session
    // that only reads or only registers itself never needs them. It runs
    // before every such statement, not once, because a rollback takes back
    // what it made inside a transaction: the hook finds out cheaply that it
    // has nothing to do.
    void setBeforeWriting(const QStringList& tables, std::function<void()> hook);

    // The connection's owner as "database is locked" names it to other writers.
    void setHolderName(const QString& name) { holderName_ = name; }
    // What stops a running statement: asked every few milliseconds while one
    // runs or waits for its turn; a non-empty text interrupts it with that
    // text. A statement running longer than `timeLimitMs` (> 0) is
    // interrupted too.
    void setStatementCheck(std::function<QString()> check, qint64 timeLimitMs);
    // How often a connection waiting for its write turn asks its statement
    // check, for every connection of the process (a quarter of a second
    // unless set; 0 sets it back). Tests lengthen it to count the checks that
    // hand-overs cause, apart from the ones the clock causes.
    static void setWriteTurnCheckEveryMs(int ms);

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
    void openWith(const QString& path, int busyTimeoutMs, int flags);
    // Brings the cache to the connection's share of the budget.
    void fitCache();
    int cacheKiB_ = 0;               // the share set on the connection (0: none yet)
    bool inCacheBudget_ = false;     // a file's connection, counted in the budget
    struct Cached {
        QString rewritten;
        sqlite3_stmt* stmt = nullptr;
        int schemaVersion = -1;
        QList<SqlTypeInfo> inferred;
        bool inferredDone = false;
        bool writesWatched = false;  // writes a table of setBeforeWriting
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
    void useWal();
    // Runs SQLite text of the connection's own past the owner's authorizer.
    void runOwn(const char* sqliteText);
    // Prepares one statement of SQLite text, noting whether it writes a
    // table of setBeforeWriting.
    int prepare(const char* text, int bytes, sqlite3_stmt** stmt, const char** tail, bool* writesWatched);
    static int authorize(void* self, int action, const char* a, const char* b, const char* db, const char* trigger);
    void installAuthorizer();
    // Before a statement steps: its turn and transaction when it writes.
    void beforeStep(sqlite3_stmt* stmt, bool writesWatched);
    // After a statement: the turn goes back when no transaction holds it.
    void afterStep();
    void takeTurn();
    QString stepError(int rc) const;
    [[noreturn]] void failStep(const QString& message);

    sqlite3* db_ = nullptr;
    QString path_;
    QString lastError_;
    sqlite3_stmt* versionStmt_ = nullptr;
    QHash<QString, Cached> cache_;
    std::shared_ptr<const SqlSchemaInfo> schema_;
    int schemaInfoVersion_ = -1;
    ContextSource context_;
    int busyTimeoutMs_ = 5000;
    std::shared_ptr<WriteQueue> queue_;  // none for ":memory:"
    QString fileKey_;  // the file and its inode; empty for ":memory:"
    Authorizer authorizer_ = nullptr;
    void* authorizerArg_ = nullptr;
    bool authorizerOff_ = false;  // while the connection runs its own statements
    QList<QByteArray> watched_;
    std::function<void()> beforeWriting_;
    int authorizations_ = 0;  // the authorizer's calls while a statement was prepared
    bool sawWatched_ = false;
    bool turn_ = false;
    bool announced_ = false;
    QString abandoned_;
    QString holderName_;
    StatementWatch watch_;
    bool inTransactionAtStep_ = false;
};

}  // namespace server
