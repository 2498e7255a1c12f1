/*
 * Runs a session's SQL on one SQLite connection and turns the result rows into typed columns and
 * variants. The transaction has three states: announced by begin(), really open in SQLite, or
 * abandoned by the server. startPending() moves it from the first to the second at the first
 * writing statement or savepoint, and an abandoned one stays so until rollback(). Statements and
 * savepoints enter through checkAbandoned(), which refuses them in that last state, and their
 * failures are thrown as EDatabaseError with the text kept for lastError().
 */
#include "server/core/SqlSession.h"

#include "platform/data/SqlIdentifier.h"
#include "server/sql/SqlConnection.h"
#include "server/sql/SqliteMemory.h"

#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

namespace server {

namespace {

// Finalizes the statement on every way out of its scope, including a throw from fail(); finalizing
// null does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// Matches by substring, and the first match wins: "NUMERIC(5,2)" contains NUM and gives float. A
// missing declaration gives an empty type, which query() then fills from the values.
QString typeOfDecl(const char* decl)
{
    const QString d = QString::fromUtf8(decl ? decl : "").toUpper();
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return QStringLiteral("datetime");
    if (d.contains(QLatin1String("INT")))
        return QStringLiteral("integer");
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")) ||
        d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("DEC")))
        return QStringLiteral("float");
    if (d.contains(QLatin1String("BOOL")))
        return QStringLiteral("boolean");
    if (d.contains(QLatin1String("BLOB")))
        return QStringLiteral("blob");
    if (d.isEmpty())
        return {};
    return QStringLiteral("string");
}

// "VARCHAR2(30)" matches CHAR, skips the "2" and captures 30. "NUMERIC(5,2)" names no text type
// and gives 0.
int sizeOfDecl(const char* decl)
{
    static const QRegularExpression re(QStringLiteral("(CHAR|TEXT|STRING)[^(]*\\(\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromUtf8(decl ? decl : ""));
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

// The types a select list declares through casts ("cast(0 as numeric(5,2)) MVA"),
// by column name in upper case. SQLite declares no type for an expression, so
// without this an empty answer would make every such column a text and a full
// one would type it by its first value.
QHash<QString, QString> castTypes(const QString& sql)
{
    // The cast's operand may hold no parentheses, so "cast(sum(x) as integer) T" is not found and
    // that column is typed by its values. For "cast(0 as numeric(5,2)) MVA" the captures are
    // "numeric(5,2)" and "MVA".
    static const QRegularExpression re(QStringLiteral("\\bcast\\s*\\([^()]*\\bas\\s+([A-Za-z_][A-Za-z0-9_ ]*(?:\\([0-9 ,]*\\))?)\\s*\\)"
                                                      "\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_$#]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> out;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(2).toUpper(), m.captured(1));
    }
    return out;
}

}  // namespace

SqliteSqlSession::SqliteSqlSession(const QString& path)
{
    SqlConnection::configureLibrary();
    const QByteArray p = (path.isEmpty() ? QStringLiteral(":memory:") : path).toUtf8();
    if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite normally leaves a handle even when opening fails. Its message must be copied
        // before the close, and the close must happen here because a constructor that throws gets
        // no destructor call.
        const QString text = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        throw EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados: %1").arg(text));
    }
    // A statement that meets another connection's lock retries for up to 10 seconds before it
    // fails as busy.
    sqlite3_busy_timeout(db_, 10000);
    if (!path.isEmpty() && path != QLatin1String(":memory:"))
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, SqlConnection::kMaxValueBytes);
    watch_.install(db_);
    guard_.install(db_);
}

void SqliteSqlSession::setStatementCheck(std::function<QString()> check, qint64 timeLimitMs)
{
    watch_.set(std::move(check), timeLimitMs);
}

// Autocommit goes off when BEGIN IMMEDIATE runs, so after begin() followed by reads alone this is
// false while inTransaction() is true.
bool SqliteSqlSession::holdsWriteLock() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

// The reason must not be empty: a non-empty abandoned_ is what keeps inTransaction() true and
// makes later statements and commit() fail. With an empty one the client's next writes would run
// outside a transaction.
void SqliteSqlSession::abandonTransaction(const QString& reason)
{
    if (!inTransaction())
        return;
    pendingBegin_ = false;
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    abandoned_ = reason;
}

void SqliteSqlSession::checkAbandoned()
{
    if (!abandoned_.isEmpty())
        fail(abandoned_);
    watch_.start();
}

// When the watch stopped the statement, its reason says more than SQLite's own text for an
// interrupted step.
void SqliteSqlSession::failStep()
{
    fail(watch_.reason().isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db_)) : watch_.reason());
}

SqliteSqlSession::~SqliteSqlSession()
{
    // A connection closed with an open transaction rolls it back; do it
    // explicitly so nothing depends on that.
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

// A refusal recorded by the guard replaces the given text, since SQLite's message would not tell
// the client why.
void SqliteSqlSession::fail(const QString& text)
{
    const QString refused = guard_.takeRefusal();
    lastError_ = refused.isEmpty() ? text : refused;
    throw EDatabaseError(lastError_);
}

void SqliteSqlSession::simple(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
        // fail() throws, so the message is copied and its buffer freed first.
        sqlite3_free(err);
        fail(text);
    }
}

static void bindParams(sqlite3* db, sqlite3_stmt* s, const SqlParams& params)
{
    int position = 0;
    for (const SqlParam& p : params) {
        ++position;
        // Positions start at 1 and count named parameters too: after one named parameter, an
        // unnamed one binds to index 2. An unnamed parameter beyond what the statement takes makes
        // the bind fail.
        int index = position;
        if (!p.name.isEmpty()) {
            const QByteArray name = (QLatin1Char(':') + p.name).toUtf8();
            index = sqlite3_bind_parameter_index(s, name.constData());
            if (index == 0)
                continue;  // the statement does not use this parameter
        }
        const QVariant& v = p.value;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(s, index);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
                rc = sqlite3_bind_int64(s, index, v.toLongLong());
                break;
            case QMetaType::Bool:
                rc = sqlite3_bind_int(s, index, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(s, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array is gone
                // before the statement runs.
                rc = sqlite3_bind_blob64(s, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(s, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

// Each statement in the text gets the whole parameter list. A failure stops the run but does not
// undo the statements before it: outside a transaction they are already committed, inside one they
// wait for the client's commit or rollback.
qint64 SqliteSqlSession::execute(const QString& sql, const SqlParams& params)
{
    checkAbandoned();
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = text.constData() + text.size();
    qint64 changed = 0;
    try {
        // Several statements separated by ";" run in order.
        while (tail < end) {
            Stmt st;
            if (sqlite3_prepare_v2(db_, tail, int(end - tail), &st.s, &tail) != SQLITE_OK)
                fail(QString::fromUtf8(sqlite3_errmsg(db_)));
            // No statement comes back when only blanks or a comment remain, as after a final ";".
            if (!st.s)
                break;
            bindParams(db_, st.s, params);
            // Must come after the prepare, which tells whether the statement writes, and before
            // the first step, so that the write falls inside the transaction.
            startPending(st.s);
            int rc;
            while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                failStep();
            changed += sqlite3_changes(db_);
        }
    } catch (const EDatabaseError& e) {
        // bindParams() throws without going through fail(), so its text is recorded here.
        lastError_ = e.Message;
        throw;
    }
    return changed;
}

// Prepares only the first statement of the text. With maxRows 0 it answers the columns without
// stepping the statement.
SqlRows SqliteSqlSession::query(const QString& sql, const SqlParams& params, qint64 maxRows)
{
    checkAbandoned();
    Stmt st;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st.s, nullptr) != SQLITE_OK || !st.s)
        fail(st.s ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("Comando SQL vazio."));
    try {
        bindParams(db_, st.s, params);
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
    startPending(st.s);
    SqlRows out;
    const int n = sqlite3_column_count(st.s);
    const QHash<QString, QString> casts = sql.contains(QLatin1String("cast"), Qt::CaseInsensitive) ? castTypes(sql)
                                                                                                     : QHash<QString, QString>();
    for (int c = 0; c < n; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.s, c));
        const char* decl = sqlite3_column_decltype(st.s, c);
        // castDecl owns the bytes decl may point to, so it has to live until the column is
        // appended. A declared type from SQLite takes precedence over the cast's.
        const QByteArray castDecl = decl ? QByteArray() : casts.value(name.toUpper()).toUtf8();
        if (!castDecl.isEmpty())
            decl = castDecl.constData();
        out.columns.append({name, typeOfDecl(decl), sizeOfDecl(decl)});
    }
    for (;;) {
        // Tested before the step, so no row beyond the limit is computed.
        if (maxRows >= 0 && out.rows.size() >= maxRows)
            break;
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            failStep();
        // The row's text and blob lengths are added up and its cost given to the memory scope
        // before any value is copied.
        qint64 bytes = 0;
        for (int c = 0; c < n; ++c) {
            const int type = sqlite3_column_type(st.s, c);
            if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                bytes += sqlite3_column_bytes(st.s, c);
        }
        SqliteMemoryScope::hold(SqliteMemoryScope::rowCost(bytes, n));
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st.s, c)) {
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(st.s, c);
                // 2147483647 is answered as an int and 2147483648 as a 64-bit value, so one column
                // can hold both kinds.
                row.append(v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v));
                // The first value that is not NULL settles the type of an undeclared column; later
                // rows do not change it.
                if (out.columns[c].type.isEmpty())
                    out.columns[c].type = QStringLiteral("integer");
                break;
            }
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(st.s, c));
                if (out.columns[c].type.isEmpty())
                    out.columns[c].type = QStringLiteral("float");
                break;
            case SQLITE_TEXT:
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, c)),
                                             sqlite3_column_bytes(st.s, c)));
                if (out.columns[c].type.isEmpty())
                    out.columns[c].type = QStringLiteral("string");
                break;
            case SQLITE_BLOB:
                row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(st.s, c)), sqlite3_column_bytes(st.s, c)));
                if (out.columns[c].type.isEmpty())
                    out.columns[c].type = QStringLiteral("blob");
                break;
            default:
                // A NULL leaves an undeclared type open for a later row to settle.
                row.append(QVariant());
            }
        }
        out.rows.append(row);
    }
    // Columns still without a type had no rows or only NULLs.
    for (ResultColumn& c : out.columns)
        if (c.type.isEmpty())
            c.type = QStringLiteral("string");
    return out;
}

// Takes no lock and sends nothing to SQLite. Reads before the first write therefore run each on
// their own, not on one common snapshot.
void SqliteSqlSession::begin()
{
    if (inTransaction())
        fail(QStringLiteral("Já existe uma transação aberta nesta sessão."));
    pendingBegin_ = true;
}

void SqliteSqlSession::startPending(sqlite3_stmt* statement)
{
    if (!pendingBegin_ || (statement && sqlite3_stmt_readonly(statement)))
        return;
    // If the lock cannot be had, simple() throws before the flag is cleared, so the transaction
    // stays announced and the next write tries again.
    simple("BEGIN IMMEDIATE");  // the write lock at the first write: a second writer waits
    pendingBegin_ = false;
}

void SqliteSqlSession::commit()
{
    if (!inTransaction())
        fail(QStringLiteral("Não há transação aberta nesta sessão."));
    if (!abandoned_.isEmpty())
        fail(abandoned_);
    // Nothing was written, so SQLite has no transaction to commit.
    if (std::exchange(pendingBegin_, false))
        return;
    simple("COMMIT");
}

void SqliteSqlSession::rollback()
{
    if (!inTransaction())
        fail(QStringLiteral("Não há transação aberta nesta sessão."));
    // This is the client's way out of an abandoned transaction. SQLite has already rolled that one
    // back, and a second ROLLBACK would be an error, hence the autocommit test below.
    abandoned_.clear();
    if (std::exchange(pendingBegin_, false) || sqlite3_get_autocommit(db_))
        return;
    simple("ROLLBACK");
}

bool SqliteSqlSession::inTransaction() const
{
    return pendingBegin_ || !abandoned_.isEmpty() || (db_ && !sqlite3_get_autocommit(db_));
}

void SqliteSqlSession::savepoint(const QString& name)
{
    // A savepoint's name cannot be bound as a parameter and goes into the SQL text, so only a
    // plain identifier is accepted.
    if (!data::isSqlIdentifier(name))
        fail(QStringLiteral("Nome de savepoint inválido."));
    checkAbandoned();
    // A SAVEPOINT outside a transaction opens one itself, and the BEGIN IMMEDIATE still pending
    // would then fail. Null stands for a statement that always needs the transaction open.
    startPending(nullptr);
    simple(("SAVEPOINT " + name.toUtf8()).constData());
}

void SqliteSqlSession::releaseSavepoint(const QString& name)
{
    if (!data::isSqlIdentifier(name))
        fail(QStringLiteral("Nome de savepoint inválido."));
    checkAbandoned();
    startPending(nullptr);
    // Inside a begun transaction the work stays uncommitted; releasing an outermost savepoint that
    // stands on its own commits it.
    simple(("RELEASE SAVEPOINT " + name.toUtf8()).constData());
}

void SqliteSqlSession::rollbackToSavepoint(const QString& name)
{
    if (!data::isSqlIdentifier(name))
        fail(QStringLiteral("Nome de savepoint inválido."));
    checkAbandoned();
    startPending(nullptr);
    // Undoes the work since the savepoint but keeps the savepoint itself and the transaction open.
    simple(("ROLLBACK TO SAVEPOINT " + name.toUtf8()).constData());
}

// Each call of the factory opens a new connection, and a failure to open is thrown then, not here.
// With an empty path each session gets its own separate database.
SqlSessionFactory sqliteFactory(const QString& path)
{
    return [path] { return std::unique_ptr<SqlSession>(std::make_unique<SqliteSqlSession>(path)); };
}

}  // namespace server
