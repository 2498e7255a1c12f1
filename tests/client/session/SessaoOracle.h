/*
 * Adapts one owned SqlConnection to the SqlSession interface. Execute and query first pass through
 * Valores, which turns named or positional parameters into the ordered list the connection takes.
 * Database work after opening runs inside Guarda, which keeps the failure text for lastError and
 * rethrows it as EDatabaseError. FabricaOracle wraps the class in a factory, so each session it
 * makes opens its own connection on the same file.
 */
#pragma once
// A server session's database through the SQL layer with the Oracle dialect,
// for the tests that run the client's Oracle statements (DUAL, TO_CHAR, SYSDATE)
// on the stand-in.
#include "server/core/SqlSession.h"
#include "server/sql/SqlConnection.h"

namespace teste {

class SessaoOracle : public server::SqlSession {
public:
    explicit SessaoOracle(const QString& arquivo) { c_.open(arquivo); }

    qint64 execute(const QString& sql, const server::SqlParams& params = {}) override
    {
        return Guarda([&] { return c_.exec(sql, Valores(sql, params)); });
    }
    server::SqlRows query(const QString& sql, const server::SqlParams& params = {}, qint64 maxRows = -1) override
    {
        return Guarda([&] {
            const QueryResult r = c_.query(sql, Valores(sql, params));
            server::SqlRows out;
            for (const SqlColumn& col : r.columns)
                out.columns.append({col.name, Tipo(col.type), col.size});
            for (const QVariantList& row : r.rows) {
                // Checked before the append, so 0 gives the columns and no rows, 2 gives at most
                // two rows and a negative limit gives them all. The result is already in r, so the
                // limit shortens only the copy.
                if (maxRows >= 0 && out.rows.size() >= maxRows)
                    break;
                out.rows.append(row);
            }
            return out;
        });
    }
    void begin() override { Guarda([&] { c_.begin(); return 0; }); }
    void commit() override { Guarda([&] { c_.commit(); return 0; }); }
    void rollback() override { Guarda([&] { c_.rollback(); return 0; }); }
    bool inTransaction() const override { return c_.inTransaction(); }
    // The name is joined to the statement as it stands, so it must be a plain identifier.
    void savepoint(const QString& n) override { Guarda([&] { c_.executeScript(QStringLiteral("SAVEPOINT ") + n); return 0; }); }
    void releaseSavepoint(const QString& n) override
    {
        Guarda([&] { c_.executeScript(QStringLiteral("RELEASE SAVEPOINT ") + n); return 0; });
    }
    void rollbackToSavepoint(const QString& n) override
    {
        Guarda([&] { c_.executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + n); return 0; });
    }
    // The text of the latest failure; a later success does not clear it.
    QString lastError() const override { return erro_; }

private:
    template <class F>
    auto Guarda(F f) -> decltype(f())
    {
        try {
            return f();
        } catch (const Exception& e) {
            erro_ = e.Message;
            throw EDatabaseError(e.Message);
        }
    }
    static QString Tipo(SqlType t)
    {
        switch (t) {
        case SqlType::Integer: return QStringLiteral("integer");
        case SqlType::Float: return QStringLiteral("float");
        case SqlType::Date: return QStringLiteral("datetime");
        case SqlType::Blob: return QStringLiteral("blob");
        default: return QStringLiteral("string");
        }
    }
    // Named parameters in the order their ":name" first appears (outside quotes).
    static QVariantList Valores(const QString& sql, const server::SqlParams& params)
    {
        QVariantList out;
        bool nomeados = false;
        for (const server::SqlParam& p : params)
            nomeados = nomeados || !p.name.isEmpty();
        // One named parameter is enough to choose the named mode, where unnamed ones match nothing
        // and are ignored.
        if (!nomeados) {
            for (const server::SqlParam& p : params)
                out << p.value;
            return out;
        }
        QStringList vistos;
        // A doubled quote inside a literal flips this twice, so the scan is still inside the
        // literal after it.
        bool aspas = false;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            if (sql[i] == QLatin1Char('\'')) {
                aspas = !aspas;
            } else if (!aspas && sql[i] == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
                qsizetype j = i + 1;
                while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                    ++j;
                const QString nome = sql.mid(i + 1, j - i - 1);
                // One value per distinct name, ignoring case: ":a, :b, :A" yields two values.
                if (!vistos.contains(nome, Qt::CaseInsensitive)) {
                    vistos << nome;
                    // A name without a parameter still adds a null, which keeps the later values
                    // in their places. If a name is given twice, the last value wins.
                    QVariant v;
                    for (const server::SqlParam& p : params)
                        if (p.name.compare(nome, Qt::CaseInsensitive) == 0)
                            v = p.value;
                    out << v;
                }
                // The loop's own step then lands on the character right after the name, so a quote
                // there is still seen.
                i = j - 1;
            }
        }
        return out;
    }

    SqlConnection c_;
    QString erro_;
};

// The path is captured by value, so the factory may outlive the argument.
inline server::SqlSessionFactory FabricaOracle(const QString& arquivo)
{
    return [arquivo] { return std::unique_ptr<server::SqlSession>(std::make_unique<SessaoOracle>(arquivo)); };
}

}  // namespace teste
