#pragma once
// The server's counters (GER_NUMERADOR): one row per company, dealership, table
// and column whose PROXIMO_NUMERO is the next number to hand out. A number is
// taken in a transaction of its own, on a connection of its own, so it is
// committed at once: it is never handed out twice, neither to two sessions at
// once nor again after the caller rolls its own transaction back. (A server
// whose sessions each get a private in-memory database has no second
// connection: there the number rides in the caller's transaction.) The own
// connection waits for a write lock: asked for while the caller's transaction
// has already written, it fails after the busy timeout. A counter never hands out a number at or below the
// largest one already stored in its table, so rows written without it (demo
// data, imports) are stepped over.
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
    // The numbers are year-and-month codes (yyyymm): after month 12 comes
    // month 1 of the next year, so 202512 is followed by 202601.
    bool yearMonth = false;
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
    SqlSession& connection();
    static qint64 take(SqlSession& sql, const CounterKey& key, int increment);

    Session& session_;
    std::unique_ptr<SqlSession> own_;
};

}  // namespace server
