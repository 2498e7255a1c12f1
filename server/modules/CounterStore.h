#pragma once
// The server's counters (GER_NUMERADOR): one row per company, dealership, table
// and column whose PROXIMO_NUMERO is the next number to hand out. A number is
// taken in a transaction of its own, on the session's side connection, so it
// is committed at once: it is never handed out twice, neither to two sessions
// at once nor again after the caller rolls its own transaction back. When the
// caller's own transaction has already written it holds the database's write
// lock, which the side connection would wait for in vain: then the number
// rides in that transaction (no other session can take one meanwhile, and a
// rollback takes back the rows that used it with it). A server whose sessions
// each get a private in-memory database has no second connection: there the
// number always rides in the caller's transaction. A counter never hands out
// a number at or below the largest one already stored in its table, so rows
// written without it (demo data, imports) are stepped over.
#include <QString>
#include <memory>

#include "server/core/SqlSession.h"

namespace server {

class Session;

struct CounterKey {
    int empresa = 0;
    int revenda = 0;
    QString tabela;  // the table whose rows the numbers key
    QString campo;   // the column that holds them
    // Restricts the stored maximum to some rows ("COD_REGRA = ?" with its value);
    // empty: the whole table.
    QString whereColumn;
    qint64 whereValue = 0;
};

class CounterStore {
public:
    explicit CounterStore(Session& session) : session_(session) {}

    // The number handed out; the counter then stands `increment` above it.
    // Raises EDatabaseError with the database's text.
    qint64 next(const CounterKey& key, int increment = 1);
    // The same on the session's own connection: inside its open transaction
    // when there is one (the number then stands or falls with it), else in a
    // transaction of its own there.
    qint64 nextInSession(const CounterKey& key, int increment = 1);

private:
    static qint64 take(SqlSession& sql, const CounterKey& key, int increment);

    Session& session_;
};

}  // namespace server
