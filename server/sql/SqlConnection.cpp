#include "server/sql/SqlConnection.h"
#include "server/sql/SqliteMemory.h"

#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "server/sql/OracleFormats.h"
#include "server/sql/OracleFunctions.h"
#include "server/sql/OracleRewriter.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>
#include <sqlite3.h>

namespace server {

// The turn to write one database file, handed to the connections of this
// process in the order they asked. SQLite's own busy wait retries by sleeping,
// so under many writers an unlucky one keeps missing the moments the lock is
// free until its timeout runs out; here each waits its place and is woken as
// the turn passes.
//
// The turn is handed straight to the first in line and only that one is
// woken: with hundreds of sessions waiting to write, waking them all at every
// hand-over made each write cost a wake-up of every waiter. The others wake
// on their own only to look at their stop check and at how long the holder
// has kept the turn.
class WriteQueue {
public:
    static std::shared_ptr<WriteQueue> forFile(const QString& path)
    {
        static std::mutex m;
        static QHash<QString, std::weak_ptr<WriteQueue>> queues;
        std::lock_guard lock(m);
        std::shared_ptr<WriteQueue> q = queues.value(path).lock();
        if (!q) {
            q = std::make_shared<WriteQueue>();
            queues.insert(path, q);
        }
        return q;
    }

    // The turn for `who`; false and the reason when the holder kept it
    // `timeoutMs` or `check` answered a reason to stop.
    bool acquire(const void* who, const QString& name, int timeoutMs, const std::function<QString()>& check, QString* why)
    {
        std::unique_lock lock(m_);
        if (!holder_) {
            take(who, name);
            return true;
        }
        Waiter me{who, name, {}};
        waiting_.push_back(&me);
        const auto leave = [&] { waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &me)); };
        for (bool checkNow = true;; checkNow = false) {
            if (holder_ == who)
                return true;  // handed over by release()
            const auto now = std::chrono::steady_clock::now();
            const auto heldUntil = since_ + std::chrono::milliseconds(timeoutMs);
            if (now >= heldUntil) {
                const qint64 held = std::chrono::duration_cast<std::chrono::seconds>(now - since_).count();
                *why = QStringLiteral("database is locked: %1 está gravando no banco há %2 s.")
                           .arg(holderName_.isEmpty() ? QStringLiteral("outra conexão") : holderName_)
                           .arg(held);
                leave();
                return false;
            }
            if (check && (checkNow || now >= me.nextCheck)) {
                lock.unlock();
                const QString stop = check();
                lock.lock();
                if (holder_ == who) {
                    if (stop.isEmpty())
                        return true;
                    releaseLocked(who);  // handed over while the check ran, and not wanted
                    *why = stop;
                    return false;
                }
                if (!stop.isEmpty()) {
                    *why = stop;
                    leave();
                    return false;
                }
                me.nextCheck = std::chrono::steady_clock::now() + std::chrono::milliseconds(checkEveryMs.load());
            }
            const auto wakeAt = check ? std::min(heldUntil, me.nextCheck) : heldUntil;
            me.woken.wait_until(lock, wakeAt);
        }
    }

    void release(const void* who)
    {
        std::lock_guard lock(m_);
        releaseLocked(who);
    }

    // How often a waiter asks its stop check (client gone, server stopping).
    static constexpr int kCheckEveryMs = 250;
    static inline std::atomic<int> checkEveryMs{kCheckEveryMs};

private:

    struct Waiter {
        const void* who;
        QString name;
        std::chrono::steady_clock::time_point nextCheck;
        std::condition_variable woken;
    };

    void take(const void* who, const QString& name)
    {
        holder_ = who;
        holderName_ = name;
        since_ = std::chrono::steady_clock::now();
    }

    void releaseLocked(const void* who)
    {
        if (holder_ != who)
            return;
        holder_ = nullptr;
        if (waiting_.empty())
            return;
        Waiter* next = waiting_.front();
        waiting_.pop_front();
        take(next->who, next->name);
        next->woken.notify_one();
    }

    std::mutex m_;
    const void* holder_ = nullptr;
    QString holderName_;
    std::chrono::steady_clock::time_point since_;
    std::deque<Waiter*> waiting_;
};

namespace {

constexpr int kCacheLimit = 128;

// The catalogue views of the dialect, built from SQLite's own catalogue. Names are
// upper case, as the client compares them with upper-case literals.
const char* const kCatalogue = R"SQL(
CREATE TEMP VIEW IF NOT EXISTS dual AS SELECT 'X' AS DUMMY;
CREATE TEMP VIEW IF NOT EXISTS all_objects AS
  SELECT 'ZELT' AS OWNER, upper(name) AS OBJECT_NAME, upper(type) AS OBJECT_TYPE, 'VALID' AS STATUS
    FROM main.sqlite_master WHERE name NOT LIKE 'sqlite\_%' ESCAPE '\';
CREATE TEMP VIEW IF NOT EXISTS user_objects AS
  SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM all_objects;
CREATE TEMP VIEW IF NOT EXISTS user_tables AS
  SELECT OBJECT_NAME AS TABLE_NAME FROM all_objects WHERE OBJECT_TYPE = 'TABLE';
CREATE TEMP VIEW IF NOT EXISTS user_tab_columns AS
  SELECT upper(m.name) AS TABLE_NAME, upper(p.name) AS COLUMN_NAME,
         ora_type_info(p.type, 0) AS DATA_TYPE, ora_type_info(p.type, 1) AS DATA_LENGTH,
         ora_type_info(p.type, 2) AS DATA_PRECISION, ora_type_info(p.type, 3) AS DATA_SCALE,
         CASE WHEN p."notnull" OR p.pk > 0 THEN 'N' ELSE 'Y' END AS NULLABLE, p.cid + 1 AS COLUMN_ID
    FROM main.sqlite_master m JOIN pragma_table_info(m.name) p
   WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\';
CREATE TEMP VIEW IF NOT EXISTS user_constraints AS
  SELECT 'PK_' || upper(m.name) AS CONSTRAINT_NAME, 'P' AS CONSTRAINT_TYPE, upper(m.name) AS TABLE_NAME,
         NULL AS R_CONSTRAINT_NAME, 'ENABLED' AS STATUS
    FROM main.sqlite_master m
   WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\'
     AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) p WHERE p.pk > 0)
  UNION ALL
  SELECT upper(il.name), 'U', upper(m.name), NULL, 'ENABLED'
    FROM main.sqlite_master m JOIN pragma_index_list(m.name) il
   WHERE m.type = 'table' AND il."unique" = 1 AND il.origin = 'u'
  UNION ALL
  SELECT 'FK_' || upper(m.name) || '_' || fk.id, 'R', upper(m.name), 'PK_' || upper(fk."table"), 'ENABLED'
    FROM main.sqlite_master m JOIN pragma_foreign_key_list(m.name) fk
   WHERE m.type = 'table' AND fk.seq = 0;
CREATE TEMP VIEW IF NOT EXISTS user_cons_columns AS
  SELECT 'PK_' || upper(m.name) AS CONSTRAINT_NAME, upper(m.name) AS TABLE_NAME, upper(p.name) AS COLUMN_NAME,
         p.pk AS POSITION
    FROM main.sqlite_master m JOIN pragma_table_info(m.name) p
   WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\' AND p.pk > 0
  UNION ALL
  SELECT upper(il.name), upper(m.name), upper(ii.name), ii.seqno + 1
    FROM main.sqlite_master m JOIN pragma_index_list(m.name) il JOIN pragma_index_info(il.name) ii
   WHERE m.type = 'table' AND il."unique" = 1 AND il.origin = 'u'
  UNION ALL
  SELECT 'FK_' || upper(m.name) || '_' || fk.id, upper(m.name), upper(fk."from"), fk.seq + 1
    FROM main.sqlite_master m JOIN pragma_foreign_key_list(m.name) fk
   WHERE m.type = 'table';
CREATE TEMP VIEW IF NOT EXISTS "V$INSTANCE" AS
  SELECT 1 AS INSTANCE_NUMBER, 'ZELT' AS INSTANCE_NAME, 'localhost' AS HOST_NAME, '19.0.0.0.0' AS VERSION,
         'OPEN' AS STATUS, 'ACTIVE' AS DATABASE_STATUS;
)SQL";

// ora_type_info(declared type, part): 0 the type name, 1 length, 2 precision, 3 scale.
void TypeInfoFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const SqlTypeInfo info = parseDeclaredType(declared);
    switch (sqlite3_value_int(argv[1])) {
    case 0: {
        const QByteArray name = declared.section(u'(', 0, 0).trimmed().toUpper().toUtf8();
        if (name.isEmpty())
            return sqlite3_result_null(ctx);
        return sqlite3_result_text(ctx, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    }
    case 1:
        if (info.type == SqlType::Date)
            return sqlite3_result_int(ctx, 7);
        return info.size > 0 ? sqlite3_result_int(ctx, info.size) : sqlite3_result_int(ctx, 22);
    case 2: return info.precision > 0 ? sqlite3_result_int(ctx, info.precision) : sqlite3_result_null(ctx);
    case 3:
        return (info.type == SqlType::Integer || info.type == SqlType::Float) && info.precision > 0
                   ? sqlite3_result_int(ctx, info.scale)
                   : sqlite3_result_null(ctx);
    default: sqlite3_result_null(ctx);
    }
}

QVariant ColumnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default: return QVariant();
    }
}

// sys_context(namespace, name): the session's own values under 'USERENV'.
void ContextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* conn = static_cast<const SqlConnection*>(sqlite3_user_data(ctx));
    const auto text = [](sqlite3_value* v) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return t ? QString::fromUtf8(t).trimmed().toUpper() : QString();
    };
    if (text(argv[0]) != u"USERENV") {
        sqlite3_result_null(ctx);
        return;
    }
    const QVariant v = conn->contextValue(text(argv[1]));
    if (v.isNull() || !v.isValid()) {
        sqlite3_result_null(ctx);
    } else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong) {
        sqlite3_result_int64(ctx, v.toLongLong());
    } else {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
}

}  // namespace


namespace {
std::atomic<qint64> gCacheBudgetKiB{SqlConnection::kOrcamentoCachePadraoMB * 1024};
std::atomic<int> gConnectionsInBudget{0};
}  // namespace

void SqlConnection::setCacheBudgetMB(qint64 megabytes) { gCacheBudgetKiB = std::max<qint64>(megabytes, 1) * 1024; }

qint64 SqlConnection::cacheBudgetMB() { return gCacheBudgetKiB / 1024; }

int SqlConnection::cacheShareKiB() {
    const qint64 share = gCacheBudgetKiB / std::max(1, gConnectionsInBudget.load());
    return int(std::clamp<qint64>(share, kCacheMinimoKiB, kCachePaginasKiB));
}

void SqlConnection::fitCache() {
    if (!inCacheBudget_)
        return;
    const int share = cacheShareKiB();
    if (share == cacheKiB_)
        return;
    cacheKiB_ = share;
    runOwn(QStringLiteral("PRAGMA cache_size=-%1").arg(share).toUtf8().constData());
}

void SqlConnection::releaseMemory() {
    if (db_)
        sqlite3_db_release_memory(db_);
}

void SqlConnection::configureLibrary() {
    // No memory statistics: their upkeep puts every allocation of every
    // connection behind one lock, and sessions that start together queued on it.
    static std::once_flag once;
    // SQLite's large allocations are counted in the budget of the call that
    // makes them (SqliteMemory.h).
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        SqliteMemoryScope::install();
    });
}

SqlConnection::~SqlConnection() { close(); }

void SqlConnection::open(const QString& path, int busyTimeoutMs) {
    openWith(path, busyTimeoutMs, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void SqlConnection::openExisting(const QString& path, int busyTimeoutMs) {
    openWith(path, busyTimeoutMs, SQLITE_OPEN_READWRITE);
}

void SqlConnection::openWith(const QString& path, int busyTimeoutMs, int flags) {
    close();
    configureLibrary();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
        sqlite3_close(db);
        fail(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, msg));
    }
    db_ = db;
    path_ = path;
    busyTimeoutMs_ = busyTimeoutMs;
    if (path != u":memory:" && !path.isEmpty()) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        queue_ = WriteQueue::forFile(absolute);
        // The file itself, not only its name: one made again under the same name is another.
        struct stat st {};
        fileKey_ = ::stat(path.toUtf8().constData(), &st) == 0 ? absolute + u':' + QString::number(qulonglong(st.st_ino)) : QString();
    }
    sqlite3_extended_result_codes(db_, 1);
    // "X" is a name, never a text: without SQLite's fallback an unknown name
    // fails as in the database the statements are written for.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // randomblob(9e8) and its like are refused instead of costing a gigabyte.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    watch_.install(db_);
    try {
        if (path != u":memory:" && !path.isEmpty())
            useWal();
        // A committed row survives a power cut too, not only a crash of the process.
        // LIKE tells upper from lower case, as in the database.
        runSimple(QStringLiteral("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON"));
        // The connection's own objects (catalogue views, audit triggers) live
        // in memory: kept in a temporary file, each of them cost a journal.
        runSimple(QStringLiteral("PRAGMA temp_store=MEMORY"));
        // A commission run joins a period's documents to the same tables
        // rule after rule: with SQLite's 2 MB cache each join read their
        // pages from the file again. The cache grows only as pages are read,
        // up to the connection's share of the budget.
        if (path != u":memory:" && !path.isEmpty()) {
            inCacheBudget_ = true;
            ++gConnectionsInBudget;
            fitCache();
        }
        registerOracleFunctions(db_);
        sqlite3_create_function_v2(db_, "ora_type_info", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, TypeInfoFunction,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db_, "sys_context", 2, SQLITE_UTF8, this, ContextFunction, nullptr, nullptr, nullptr);
        createCatalogue();
    } catch (...) {
        close();
        throw;
    }
    installAuthorizer();
}

void SqlConnection::useWal() {
    // A file made by this system is in WAL mode already: the switch only reads
    // the header. One in rollback-journal mode is switched, which writes the
    // header, and SQLite does not wait for that write (upgrading its read while
    // another process writes could deadlock, so it answers busy at once). Then
    // the connection waits its turn to write, as for any write, and tries again
    // until the busy time-out, unless the check says stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs_);
    for (int pauseMs = 1;; pauseMs = std::min(pauseMs * 2, 50)) {
        const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            break;
        const QString stop = (rc & 0xff) == SQLITE_BUSY && watch_.check() ? watch_.check()() : QString();
        if ((rc & 0xff) != SQLITE_BUSY || !stop.isEmpty() || std::chrono::steady_clock::now() >= deadline) {
            const QString error = stop.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db_)) : stop;
            afterStep();
            fail(error);
        }
        takeTurn();
        sqlite3_sleep(pauseMs);
    }
    afterStep();
}

void SqlConnection::close() {
    if (inCacheBudget_)
        --gConnectionsInBudget;
    inCacheBudget_ = false;
    cacheKiB_ = 0;
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (queue_ && turn_)
        queue_->release(this);
    turn_ = false;
    announced_ = false;
    abandoned_.clear();
    queue_.reset();
    fileKey_.clear();
    clearCache();
    if (versionStmt_) {
        sqlite3_finalize(versionStmt_);
        versionStmt_ = nullptr;
    }
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    schema_.reset();
    schemaInfoVersion_ = -1;
}

void SqlConnection::clearCache() {
    for (auto& c : cache_)
        sqlite3_finalize(c.stmt);
    cache_.clear();
}

void SqlConnection::ensureOpen() const {
    if (!db_)
        throw EDatabaseError(QStringLiteral("Banco de dados não está aberto"));
    // Every use starts the time limit afresh: the schema look-ups before a
    // statement are counted with it, never with one that ran long ago.
    watch_.restartClock();
}

void SqlConnection::fail(const QString& message) {
    lastError_ = message;
    throw EDatabaseError(message);
}

void SqlConnection::failSqlite(const QString& context) {
    QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
    if (!context.isEmpty())
        msg += QStringLiteral("\n") + context;
    fail(msg);
}

qint64 SqlConnection::runSimple(const QString& sqliteText) {
    char* err = nullptr;
    watch_.start();
    const int rc = sqlite3_exec(db_, sqliteText.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        afterStep();
        fail((rc & 0xff) == SQLITE_INTERRUPT && !watch_.reason().isEmpty() ? watch_.reason() : msg);
    }
    afterStep();
    return sqlite3_changes64(db_);
}

void SqlConnection::setWriteTurnCheckEveryMs(int ms) {
    WriteQueue::checkEveryMs = ms > 0 ? ms : WriteQueue::kCheckEveryMs;
}

void SqlConnection::setStatementCheck(std::function<QString()> check, qint64 timeLimitMs) {
    watch_.set(std::move(check), timeLimitMs);
}

void SqlConnection::takeTurn() {
    if (turn_ || !queue_)
        return;
    QString why;
    if (!queue_->acquire(this, holderName_, busyTimeoutMs_, watch_.check(), &why))
        fail(why);
    turn_ = true;
}

void SqlConnection::setAuthorizer(Authorizer authorizer, void* arg) {
    authorizer_ = authorizer;
    authorizerArg_ = arg;
    installAuthorizer();
}

void SqlConnection::setBeforeWriting(const QStringList& tables, std::function<void()> hook) {
    watched_.clear();
    for (const QString& t : tables)
        watched_.append(t.toUtf8());
    beforeWriting_ = std::move(hook);
    installAuthorizer();
}

void SqlConnection::installAuthorizer() {
    // Only when asked for: the authorizer is called for every column a statement reads.
    if (db_ && (authorizer_ || beforeWriting_))
        sqlite3_set_authorizer(db_, &SqlConnection::authorize, this);
}

int SqlConnection::authorize(void* self, int action, const char* a, const char* b, const char* db, const char* trigger) {
    auto* c = static_cast<SqlConnection*>(self);
    ++c->authorizations_;
    // SQLite asks for every table the statement's program writes, those of
    // the triggers and foreign-key actions it compiles into it included.
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && a && !c->sawWatched_)
        for (const QByteArray& t : c->watched_)
            if (qstricmp(a, t.constData()) == 0)
                c->sawWatched_ = true;
    if (!c->authorizer_ || c->authorizerOff_)
        return SQLITE_OK;
    return c->authorizer_(c->authorizerArg_, action, a, b, db, trigger);
}

int SqlConnection::prepare(const char* text, int bytes, sqlite3_stmt** stmt, const char** tail, bool* writesWatched) {
    authorizations_ = 0;
    sawWatched_ = false;
    const int rc = sqlite3_prepare_v2(db_, text, bytes, stmt, tail);
    // A statement prepared without the connection's authorizer (someone set
    // another on the handle) cannot tell what it writes: it counts as writing
    // a watched table whenever it writes.
    *writesWatched = sawWatched_ || (authorizations_ == 0 && *stmt && !sqlite3_stmt_readonly(*stmt));
    return rc;
}

void SqlConnection::beforeStep(sqlite3_stmt* stmt, bool writesWatched) {
    if (!abandoned_.isEmpty())
        fail(abandoned_);
    watch_.start();
    inTransactionAtStep_ = !sqlite3_get_autocommit(db_);
    if (sqlite3_stmt_readonly(stmt))
        return;
    if (writesWatched && beforeWriting_) {
        const QScopedValueRollback ownStatements(authorizerOff_, true);
        beforeWriting_();
    }
    takeTurn();
    if (announced_ && sqlite3_get_autocommit(db_)) {
        runSimple(QStringLiteral("BEGIN IMMEDIATE"));
        announced_ = false;
    }
    inTransactionAtStep_ = !sqlite3_get_autocommit(db_);
}

void SqlConnection::afterStep() {
    if (turn_ && sqlite3_get_autocommit(db_)) {
        turn_ = false;
        queue_->release(this);
    }
}

QString SqlConnection::stepError(int rc) const {
    return (rc & 0xff) == SQLITE_INTERRUPT && !watch_.reason().isEmpty() ? watch_.reason() : QString::fromUtf8(sqlite3_errmsg(db_));
}

void SqlConnection::failStep(const QString& message) {
    // An interrupted or failed write can take the whole transaction with it:
    // the client's commit then says why instead of "no transaction".
    if (inTransactionAtStep_ && sqlite3_get_autocommit(db_))
        abandoned_ = message;
    afterStep();
    fail(message);
}

void SqlConnection::createCatalogue() {
    // One transaction for all of them, not one each.
    runSimple(QStringLiteral("BEGIN;") + QString::fromUtf8(kCatalogue) + QStringLiteral("COMMIT;"));
}

void SqlConnection::executeScript(const QString& script) {
    ensureOpen();
    runSimple(script);
}

int SqlConnection::schemaVersion() {
    if (!versionStmt_ && sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &versionStmt_, nullptr) != SQLITE_OK)
        failSqlite();
    int v = -1;
    if (sqlite3_step(versionStmt_) == SQLITE_ROW)
        v = sqlite3_column_int(versionStmt_, 0);
    sqlite3_reset(versionStmt_);
    return v;
}

// The declared types of a file's tables, shared by the process's connections
// to it while its schema stays the same: every session's connection needs
// them at its first statement, and reading them costs far more than the
// statement (sessions that start together did it a hundred times at once).
struct SharedSchema {
    std::mutex m;
    QHash<QString, QPair<int, std::shared_ptr<const SqlSchemaInfo>>> byFile;
};
SharedSchema& sharedSchema() {
    static SharedSchema s;
    return s;
}

const SqlSchemaInfo& SqlConnection::schema() {
    ensureOpen();
    const int v = schemaVersion();
    if (schema_ && v == schemaInfoVersion_)
        return *schema_;
    const bool shared = !fileKey_.isEmpty();  // a file, not a private in-memory database
    if (shared) {
        std::lock_guard lock(sharedSchema().m);
        const auto found = sharedSchema().byFile.value(fileKey_);
        if (found.second && found.first == v) {
            schema_ = found.second;
            schemaInfoVersion_ = v;
            return *schema_;
        }
    }
    SqlSchemaInfo info;
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT m.name, p.name, p.type FROM main.sqlite_master m JOIN pragma_table_info(m.name) p "
        "WHERE m.type IN ('table','view') AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, p.cid";
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
        failSqlite();
    QSet<QString> conflicting;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
        const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
        const SqlTypeInfo ti = parseDeclaredType(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
        info.tables[table].insert(column, ti);
        info.columnOrder[table].append(column);
        if (conflicting.contains(column))
            continue;
        const auto it = info.columnsByName.constFind(column);
        if (it == info.columnsByName.cend())
            info.columnsByName.insert(column, ti);
        else if (it->type != ti.type) {
            info.columnsByName.remove(column);
            conflicting.insert(column);
        }
    }
    sqlite3_finalize(st);
    schema_ = std::make_shared<const SqlSchemaInfo>(std::move(info));
    schemaInfoVersion_ = v;
    if (shared) {
        std::lock_guard lock(sharedSchema().m);
        sharedSchema().byFile.insert(fileKey_, {v, schema_});
    }
    return *schema_;
}

QString SqlConnection::rewrite(const QString& sql) {
    ensureOpen();
    try {
        return rewriteOracleSql(sql, schema());
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

SqlConnection::Cached& SqlConnection::prepareCached(const QString& sql, const QString* rewritten) {
    fitCache();
    const int version = schemaVersion();
    auto it = cache_.find(sql);
    if (it != cache_.end() && it->schemaVersion == version)
        return *it;
    if (it != cache_.end()) {
        sqlite3_finalize(it->stmt);
        cache_.erase(it);
    }
    if (cache_.size() >= kCacheLimit)
        clearCache();
    Cached c;
    c.rewritten = rewritten ? *rewritten : rewrite(sql);
    c.schemaVersion = version;
    const QByteArray text = c.rewritten.toUtf8();
    const char* tail = nullptr;
    if (prepare(text.constData(), int(text.size()), &c.stmt, &tail, &c.writesWatched) != SQLITE_OK)
        failSqlite();
    if (!c.stmt)
        fail(QStringLiteral("Comando SQL vazio"));
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(c.stmt);
        fail(QStringLiteral("Mais de um comando SQL onde se espera um só"));
    }
    return *cache_.insert(sql, c);
}

void SqlConnection::bindAll(sqlite3_stmt* stmt, const QVariantList& params) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (params.size() != expected)
        fail(QStringLiteral("O comando espera %1 parâmetro(s) e recebeu %2").arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int idx = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt, idx);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort: rc = sqlite3_bind_int64(stmt, idx, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(stmt, idx, v.toDouble()); break;
            case QMetaType::QDate: rc = sqlite3_bind_double(stmt, idx, FromQDate(v.toDate())); break;
            case QMetaType::QDateTime: rc = sqlite3_bind_double(stmt, idx, FromQDateTime(v.toDateTime())); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString s = v.toString();
                if (s.isEmpty()) {
                    rc = sqlite3_bind_null(stmt, idx);  // the empty text is NULL in this dialect
                } else {
                    const QByteArray u = s.toUtf8();
                    rc = sqlite3_bind_text(stmt, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                }
            }
            }
        }
        if (rc != SQLITE_OK)
            failSqlite();
    }
}

QueryResult SqlConnection::query(const QString& sql, const QVariantList& params, qint64 maxRows) {
    ensureOpen();
    return run(prepareCached(sql), params, maxRows);
}

QStringList SqlConnection::parameterNames(const QString& sql) {
    ensureOpen();
    sqlite3_stmt* stmt = prepareCached(sql).stmt;
    QStringList names;
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        names << (name && *name != '?' ? QString::fromUtf8(name) : QString());
    }
    return names;
}

QueryResult SqlConnection::run(Cached& c, const QVariantList& params, qint64 maxRows) {
    sqlite3_stmt* stmt = c.stmt;
    bindAll(stmt, params);
    QueryResult result;
    const int n = sqlite3_column_count(stmt);
    result.columns = describeColumns(c);
    // SQLite keeps a whole REAL as an integer: dates and decimals come back as doubles.
    std::vector<char> asDouble(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        asDouble[size_t(i)] = result.columns[i].type == SqlType::Float || result.columns[i].type == SqlType::Date;
    beforeStep(stmt, c.writesWatched);
    int rc = SQLITE_DONE;
    try {
    while ((maxRows < 0 || result.rows.size() < maxRows) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Counted before it is copied out: the call's answer is built from it.
        qint64 bytes = 0;
        for (int i = 0; i < n; ++i) {
            const int type = sqlite3_column_type(stmt, i);
            if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                bytes += sqlite3_column_bytes(stmt, i);
        }
        SqliteMemoryScope::hold(SqliteMemoryScope::rowCost(bytes, n));
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (!asDouble[size_t(i)])
                row.append(ColumnValue(stmt, i));
            else if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER)
                row.append(QVariant(double(sqlite3_column_int64(stmt, i))));
            else if (sqlite3_column_type(stmt, i) == SQLITE_FLOAT && result.columns[i].type == SqlType::Float)
                row.append(QVariant(oracle::toDecimal(sqlite3_column_double(stmt, i))));  // 69.67, not 69.66999999999999
            else
                row.append(ColumnValue(stmt, i));
        }
        result.rows.append(std::move(row));
    }
    } catch (...) {
        // No room for the rows: the statement ends as a failed one does.
        sqlite3_reset(stmt);
        afterStep();
        throw;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString msg = stepError(rc);
        sqlite3_reset(stmt);
        failStep(msg);
    }
    result.rowsAffected = n == 0 ? sqlite3_changes64(db_) : 0;
    for (int i = 0; i < n; ++i)
        if (result.columns[i].type == SqlType::Unknown)
            typeFromValues(result, i);
    sqlite3_reset(stmt);
    afterStep();
    return result;
}

QList<QueryColumn> SqlConnection::describeColumns(Cached& c) {
    sqlite3_stmt* stmt = c.stmt;
    const int n = sqlite3_column_count(stmt);
    if (!c.inferredDone) {
        c.inferred = inferSelectTypes(c.rewritten, schema(), n);
        c.inferredDone = true;
    }
    QList<QueryColumn> columns;
    columns.reserve(n);
    for (int i = 0; i < n; ++i) {
        QueryColumn col;
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (!c.rewritten.contains(u'"' + name + u'"'))
            name = name.toUpper();  // unquoted names are upper case in this dialect
        col.name = name;
        SqlTypeInfo info;
        if (const char* decl = sqlite3_column_decltype(stmt, i)) {
            col.declaredType = QString::fromUtf8(decl);
            info = parseDeclaredType(col.declaredType);
        }
        if (info.type == SqlType::Unknown && i < c.inferred.size())
            info = c.inferred[i];
        col.type = info.type;
        col.size = info.size;
        col.precision = info.precision;
        col.scale = info.scale;
        columns.append(col);
    }
    return columns;
}

// A column neither declared nor told by the statement takes the kind of its first
// non-null value; a column of NULLs (or no rows) is text, as the database gives it.
void SqlConnection::typeFromValues(QueryResult& result, int i) {
    SqlType type = SqlType::Text;
    for (const QVariantList& row : result.rows) {
        if (row[i].isNull())
            continue;
        switch (row[i].typeId()) {
        case QMetaType::LongLong: type = SqlType::Integer; break;
        case QMetaType::Double: type = SqlType::Float; break;
        case QMetaType::QByteArray: type = SqlType::Blob; break;
        default: type = SqlType::Text; break;
        }
        break;
    }
    result.columns[i].type = type;
    if (type == SqlType::Float)
        for (QVariantList& row : result.rows)
            if (row[i].typeId() == QMetaType::LongLong)
                row[i] = QVariant(row[i].toDouble());
}

qint64 SqlConnection::exec(const QString& sql, const QVariantList& params) {
    ensureOpen();
    if (cache_.contains(sql))
        return query(sql, params).rowsAffected;
    const QString text = rewrite(sql);
    if (!params.isEmpty() || !text.contains(u';'))
        return run(prepareCached(sql, &text), params).rowsAffected;
    // A script of several statements: each one runs in turn.
    const QByteArray utf8 = text.toUtf8();
    const char* p = utf8.constData();
    qint64 changed = 0;
    while (p && *p) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        bool writesWatched = false;
        if (prepare(p, -1, &stmt, &tail, &writesWatched) != SQLITE_OK)
            failSqlite();
        if (!stmt)
            break;
        try {
            beforeStep(stmt, writesWatched);
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const QString msg = stepError(rc);
            sqlite3_finalize(stmt);
            failStep(msg);
        }
        changed = sqlite3_column_count(stmt) == 0 ? sqlite3_changes64(db_) : 0;
        sqlite3_finalize(stmt);
        afterStep();
        p = tail;
    }
    return changed;
}

void SqlConnection::runOwn(const char* sqliteText) {
    authorizerOff_ = true;
    const int rc = sqlite3_exec(db_, sqliteText, nullptr, nullptr, nullptr);
    authorizerOff_ = false;
    if (rc != SQLITE_OK)
        failSqlite();
}

qint64 SqlConnection::execBookkeeping(const QString& sql, const QVariantList& params) {
    ensureOpen();
    if (inTransaction() || !queue_)
        return exec(sql, params);
    runOwn("PRAGMA synchronous=NORMAL");
    qint64 changed = 0;
    try {
        changed = exec(sql, params);
    } catch (...) {
        runOwn("PRAGMA synchronous=FULL");
        throw;
    }
    runOwn("PRAGMA synchronous=FULL");
    return changed;
}

void SqlConnection::begin(bool immediate) {
    ensureOpen();
    if (inTransaction())
        fail(QStringLiteral("Já existe uma transação aberta nesta conexão"));
    if (immediate)
        takeTurn();
    runSimple(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

void SqlConnection::beginAtFirstWrite() {
    ensureOpen();
    if (inTransaction())
        fail(QStringLiteral("Já existe uma transação aberta nesta conexão"));
    announced_ = true;
}

void SqlConnection::startWriting() {
    ensureOpen();
    if (!abandoned_.isEmpty())
        fail(abandoned_);
    if (!announced_ || !sqlite3_get_autocommit(db_))
        return;
    takeTurn();
    runSimple(QStringLiteral("BEGIN IMMEDIATE"));
    announced_ = false;
}

void SqlConnection::commit() {
    ensureOpen();
    if (!inTransaction())
        fail(QStringLiteral("Não há transação aberta para confirmar"));
    if (!abandoned_.isEmpty())
        fail(abandoned_);
    if (std::exchange(announced_, false) && sqlite3_get_autocommit(db_))
        return;  // nothing was written in it
    runSimple(QStringLiteral("COMMIT"));
}

void SqlConnection::rollback() {
    ensureOpen();
    announced_ = false;
    abandoned_.clear();
    if (!sqlite3_get_autocommit(db_))
        runSimple(QStringLiteral("ROLLBACK"));
    afterStep();
}

void SqlConnection::abandon(const QString& reason) {
    ensureOpen();
    if (!inTransaction())
        return;
    rollback();
    abandoned_ = reason;
}

bool SqlConnection::inTransaction() const {
    return db_ && (announced_ || !abandoned_.isEmpty() || !sqlite3_get_autocommit(db_));
}

bool SqlConnection::holdsWriteLock() const { return db_ && turn_ && !sqlite3_get_autocommit(db_); }

qint64 SqlConnection::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

}  // namespace server
