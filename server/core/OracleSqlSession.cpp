/*
 * Runs a client's SQL on one SQLite connection and offers it as a session with parameters, rows,
 * transactions and savepoints. Statements have their values put in order by bindings() before they
 * reach the connection, and database errors leave through fail(), which keeps the text and throws
 * again. The client's guard and the audit hook are set up once, when the session opens. A
 * transaction is only announced by begin(); the first write, or a savepoint command, opens it.
 */
#include "server/core/OracleSqlSession.h"

#include "server/core/LogSistema.h"

#include <QRegularExpression>

namespace server {

namespace {

// A savepoint's name cannot be bound as a parameter and is joined to the command's text, so it has
// to be a plain identifier; an empty name does not match.
bool validSavepointName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString bareName(QString name)
{
    // Takes off one marker, so ":ID", "@ID" and "ID" name the same parameter.
    if (!name.isEmpty() && (name[0] == u':' || name[0] == u'@' || name[0] == u'$'))
        name.remove(0, 1);
    return name;
}

}  // namespace

// The hook set here keeps `this`, so the session must stay at its address while the connection
// lives. An empty path opens an in-memory database that is gone with the connection. When opening
// fails, fail() throws out of the constructor and the destructor does not run.
OracleSqlSession::OracleSqlSession(const QString& path, int busyTimeoutMs)
{
    try {
        conn_.open(path.isEmpty() ? QStringLiteral(":memory:") : path, busyTimeoutMs);
        guard_.install(conn_);
        // The audit triggers are made (past the client's guard) just before
        // the first statement that changes a logged table, and again after a
        // rollback took them.
        conn_.setBeforeWriting(loggedTables(), [this] { logTriggers_ = ensureSystemLog(conn_, logTriggers_); });
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

OracleSqlSession::~OracleSqlSession()
{
    // A session that ends keeps nothing of its open transaction.
    try {
        // An exception leaving a destructor would end the program, so it is swallowed here and the
        // connection is still closed.
        conn_.rollback();
    } catch (...) {
    }
    conn_.close();
}

void OracleSqlSession::fail(const QString& text)
{
    // When the guard has a reason for refusing the statement, it replaces the text passed in. This
    // method must always throw: callers such as execute() have no return after it.
    const QString refused = guard_.takeRefusal();
    lastError_ = refused.isEmpty() ? text : refused;
    throw EDatabaseError(lastError_);
}

QString OracleSqlSession::fieldType(SqlType type)
{
    switch (type) {
    case SqlType::Integer: return QStringLiteral("integer");
    case SqlType::Float: return QStringLiteral("float");
    case SqlType::Date: return QStringLiteral("datetime");
    case SqlType::Blob: return QStringLiteral("blob");
    case SqlType::Text:
    case SqlType::Unknown: break;
    }
    return QStringLiteral("string");
}

QVariantList OracleSqlSession::bindings(const QString& sql, const SqlParams& params)
{
    bool named = false;
    QVariantList values;
    values.reserve(params.size());
    for (const SqlParam& p : params) {
        named = named || !p.name.isEmpty();
        values.append(p.value);
    }
    // Without names the values go on in their given order, and their number is not compared here.
    if (!named)
        return values;
    const QStringList names = conn_.parameterNames(sql);
    QVariantList out;
    // One place per parameter of the statement; a place no value is found for keeps an empty
    // QVariant. For "A = :a and B = :b" with b = 2 and a = 1 given in that order, the list becomes
    // 1, 2.
    out.resize(names.size());
    for (int i = 0; i < params.size(); ++i) {
        const SqlParam& p = params[i];
        if (p.name.isEmpty()) {
            // In a mixed list an unnamed value takes the place of its own position. The error
            // thrown here is caught by the calling execute() or query(), which passes it through
            // fail() once more with the same text.
            if (i >= out.size())
                fail(QStringLiteral("O comando espera %1 parâmetro(s) e recebeu %2").arg(names.size()).arg(params.size()));
            out[i] = p.value;
            continue;
        }
        const QString want = bareName(p.name);
        // The search goes on after a match, so a name listed more than once gets its value in
        // every place.
        for (int j = 0; j < names.size(); ++j)
            if (bareName(names[j]).compare(want, Qt::CaseInsensitive) == 0)
                out[j] = p.value;  // a value the statement does not use is left out
    }
    return out;
}

qint64 OracleSqlSession::execute(const QString& sql, const SqlParams& params)
{
    try {
        return conn_.exec(sql, bindings(sql, params));
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

qint64 OracleSqlSession::executeBookkeeping(const QString& sql, const SqlParams& params)
{
    try {
        return conn_.execBookkeeping(sql, bindings(sql, params));
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

SqlRows OracleSqlSession::query(const QString& sql, const SqlParams& params, qint64 maxRows)
{
    QueryResult r;
    try {
        r = conn_.query(sql, bindings(sql, params), maxRows);
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
    SqlRows out;
    out.columns.reserve(r.columns.size());
    // Only texts carry a size; the other types report 0.
    for (const auto& c : r.columns)
        out.columns.append({c.name, fieldType(c.type), c.type == SqlType::Text ? c.size : 0});
    out.rows = std::move(r.rows);
    return out;
}

void OracleSqlSession::begin()
{
    if (inTransaction())
        fail(QStringLiteral("Já existe uma transação aberta nesta sessão."));
    // The transaction opens (BEGIN IMMEDIATE, in its writer's turn) at its
    // first statement that writes: a session that has only read holds no lock
    // however long it stays, and a second writer waits for the first in turn
    // instead of failing on its first write.
    try {
        conn_.beginAtFirstWrite();
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

void OracleSqlSession::commit()
{
    // A commit with nothing open is an error for the client, not a silent success; rollback()
    // keeps the same rule.
    if (!inTransaction())
        fail(QStringLiteral("Não há transação aberta nesta sessão."));
    try {
        conn_.commit();
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

void OracleSqlSession::rollback()
{
    if (!inTransaction())
        fail(QStringLiteral("Não há transação aberta nesta sessão."));
    try {
        conn_.rollback();
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

bool OracleSqlSession::inTransaction() const
{
    return conn_.inTransaction();
}

void OracleSqlSession::savepointCommand(const char* command, const QString& name)
{
    // Checked before startWriting(), so a bad name does not open the write transaction.
    if (!validSavepointName(name))
        fail(QStringLiteral("Nome de savepoint inválido."));
    try {
        conn_.startWriting();  // a savepoint is taken to write under it
        // The commands end in a blank because the name follows directly. Outside a transaction
        // SQLite's SAVEPOINT would open one itself and its RELEASE would commit it, so the
        // announced transaction has to be open by now.
        conn_.executeScript(QString::fromLatin1(command) + name);
    } catch (const EDatabaseError& e) {
        fail(e.Message);
    }
}

void OracleSqlSession::savepoint(const QString& name)
{
    savepointCommand("SAVEPOINT ", name);
}

void OracleSqlSession::releaseSavepoint(const QString& name)
{
    // Releasing keeps the changes; they still depend on the commit of the transaction around them.
    savepointCommand("RELEASE SAVEPOINT ", name);
}

void OracleSqlSession::rollbackToSavepoint(const QString& name)
{
    // The savepoint itself stays and can be rolled back to again. Audit triggers made after it go
    // too, and the next write to a logged table makes them again.
    savepointCommand("ROLLBACK TO SAVEPOINT ", name);
}

SqlSessionFactory oracleFactory(const QString& path)
{
    // The path is captured by value, so the factory does not depend on the caller's string. Each
    // call opens its own connection, so with an empty path no two sessions share data.
    return [path] { return std::unique_ptr<SqlSession>(std::make_unique<OracleSqlSession>(path)); };
}

}  // namespace server
