#include "server/core/OracleSqlSession.h"

#include <QRegularExpression>

namespace server {

namespace {

bool ValidSavepointName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString BareName(QString name)
{
    if (!name.isEmpty() && (name[0] == u':' || name[0] == u'@' || name[0] == u'$'))
        name.remove(0, 1);
    return name;
}

}  // namespace

OracleSqlSession::OracleSqlSession(const QString& path, int busyTimeoutMs)
{
    try {
        conn_.open(path.isEmpty() ? QStringLiteral(":memory:") : path, busyTimeoutMs);
    } catch (const EDatabaseError& e) {
        Fail(e.Message);
    }
}

OracleSqlSession::~OracleSqlSession()
{
    // A session that ends keeps nothing of its open transaction.
    try {
        conn_.rollback();
    } catch (...) {
    }
    conn_.close();
}

void OracleSqlSession::Fail(const QString& text)
{
    lastError_ = text;
    throw EDatabaseError(text);
}

QString OracleSqlSession::FieldType(SqlType type)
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

QVariantList OracleSqlSession::Bindings(const QString& sql, const SqlParams& params)
{
    bool named = false;
    QVariantList values;
    values.reserve(params.size());
    for (const SqlParam& p : params) {
        named = named || !p.Name.isEmpty();
        values.append(p.Value);
    }
    if (!named)
        return values;
    const QStringList names = conn_.parameterNames(sql);
    QVariantList out;
    out.resize(names.size());
    for (int i = 0; i < params.size(); ++i) {
        const SqlParam& p = params[i];
        if (p.Name.isEmpty()) {
            if (i >= out.size())
                Fail(QStringLiteral("O comando espera %1 parâmetro(s) e recebeu %2").arg(names.size()).arg(params.size()));
            out[i] = p.Value;
            continue;
        }
        const QString want = BareName(p.Name);
        for (int j = 0; j < names.size(); ++j)
            if (BareName(names[j]).compare(want, Qt::CaseInsensitive) == 0)
                out[j] = p.Value;  // a value the statement does not use is left out
    }
    return out;
}

qint64 OracleSqlSession::Execute(const QString& sql, const SqlParams& params)
{
    try {
        return conn_.exec(sql, Bindings(sql, params));
    } catch (const EDatabaseError& e) {
        Fail(e.Message);
    }
}

SqlRows OracleSqlSession::Query(const QString& sql, const SqlParams& params, qint64 maxRows)
{
    QueryResult r;
    try {
        r = conn_.query(sql, Bindings(sql, params), maxRows);
    } catch (const EDatabaseError& e) {
        Fail(e.Message);
    }
    SqlRows out;
    out.Columns.reserve(r.columns.size());
    for (const QueryColumn& c : r.columns)
        out.Columns.append({c.name, FieldType(c.type), c.type == SqlType::Text ? c.size : 0});
    out.Rows = std::move(r.rows);
    return out;
}

void OracleSqlSession::Begin()
{
    if (InTransaction())
        Fail(QStringLiteral("Já existe uma transação aberta nesta sessão."));
    try {
        conn_.begin();
    } catch (const EDatabaseError& e) {
        Fail(e.Message);
    }
}

void OracleSqlSession::Commit()
{
    if (!InTransaction())
        Fail(QStringLiteral("Não há transação aberta nesta sessão."));
    try {
        conn_.commit();
    } catch (const EDatabaseError& e) {
        Fail(e.Message);
    }
}

void OracleSqlSession::Rollback()
{
    if (!InTransaction())
        Fail(QStringLiteral("Não há transação aberta nesta sessão."));
    try {
        conn_.rollback();
    } catch (const EDatabaseError& e) {
        Fail(e.Message);
    }
}

bool OracleSqlSession::InTransaction() const
{
    return conn_.inTransaction();
}

void OracleSqlSession::SavepointCommand(const char* command, const QString& name)
{
    if (!ValidSavepointName(name))
        Fail(QStringLiteral("Nome de savepoint inválido."));
    try {
        conn_.executeScript(QString::fromLatin1(command) + name);
    } catch (const EDatabaseError& e) {
        Fail(e.Message);
    }
}

void OracleSqlSession::Savepoint(const QString& name)
{
    SavepointCommand("SAVEPOINT ", name);
}

void OracleSqlSession::ReleaseSavepoint(const QString& name)
{
    SavepointCommand("RELEASE SAVEPOINT ", name);
}

void OracleSqlSession::RollbackToSavepoint(const QString& name)
{
    SavepointCommand("ROLLBACK TO SAVEPOINT ", name);
}

SqlSessionFactory OracleFactory(const QString& path)
{
    return [path] { return std::unique_ptr<SqlSession>(std::make_unique<OracleSqlSession>(path)); };
}

}  // namespace server
