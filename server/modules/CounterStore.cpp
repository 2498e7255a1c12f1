#include "server/modules/CounterStore.h"

#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/Providers.h"
#include "server/core/Session.h"

namespace server {

qint64 CounterStore::next(const CounterKey& key, int increment)
{
    // A caller whose own transaction has written holds the write lock: a
    // second connection would wait for the caller itself, so the number rides
    // in that transaction (no other writer can take one meanwhile).
    if (session_.hasSql() && session_.sql().holdsWriteLock())
        return take(session_.sql(), key, increment);
    return take(session_.sideSql(), key, increment);
}

qint64 CounterStore::nextInSession(const CounterKey& key, int increment)
{
    return take(session_.sql(), key, increment);
}

qint64 CounterStore::take(SqlSession& sql, const CounterKey& key, int increment)
{
    checkIdentifier(key.tabela);
    checkIdentifier(key.campo);
    if (!key.whereColumn.isEmpty())
        checkIdentifier(key.whereColumn);
    if (increment < 1)
        throw EDatabaseError(QStringLiteral("Incremento inválido do numerador: %1.").arg(increment));
    // Inside a transaction (the caller's, see next()) the number rides in it.
    const bool own = !sql.inTransaction();
    if (own) {
        // The write lock is taken before anything is read, so two sessions asking
        // at once wait for each other instead of reading the same counter.
        if (auto* oracle = dynamic_cast<OracleSqlSession*>(&sql))
            oracle->connection().begin(true);
        else
            sql.begin();
    }
    try {
        const SqlParams keyParams{{QString(), key.empresa}, {QString(), key.revenda}, {QString(), key.tabela}, {QString(), key.campo}};
        const QString where = QStringLiteral(" where EMPRESA = ? and REVENDA = ? and TABELA = ? and CAMPO = ?");
        if (sql.execute(QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO") + where, keyParams) == 0)
            sql.execute(QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, TABELA, CAMPO, PROXIMO_NUMERO) values (?, ?, ?, ?, 1)"),
                        keyParams);
        SqlParams stored;
        QString storedMax = QStringLiteral("select max(%1) from %2").arg(key.campo, key.tabela);
        if (!key.whereColumn.isEmpty()) {
            storedMax += QStringLiteral(" where %1 = ?").arg(key.whereColumn);
            stored.append({QString(), key.whereValue});
        }
        const SqlRows top = sql.query(storedMax, stored);
        const qint64 aboveStored = (top.rows.isEmpty() ? 0 : top.rows.first().value(0).toLongLong()) + 1;
        const SqlRows current = sql.query(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR") + where, keyParams);
        const qint64 handed = std::max(aboveStored, current.rows.value(0).value(0).toLongLong());
        sql.execute(QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = ?") + where,
                    SqlParams{{QString(), handed + increment}} + keyParams);
        if (own)
            sql.commit();
        return handed;
    } catch (...) {
        if (own && sql.inTransaction())
            sql.rollback();
        throw;
    }
}

}  // namespace server
