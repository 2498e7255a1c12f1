#pragma once
// Remote providers: named sources of rows for client datasets. A provider runs
// either its own fixed SQL or the command text the client sends, with the
// client's parameters, and answers the rows as a data packet. A provider that
// accepts changes applies a client's change packet (delta) to its table, keyed
// by its key fields (or, without them, by every original value of the row),
// inside the session's transaction; a row that fails is reported, not lost.
#include <QHash>
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>

#include "platform/net/ProviderPacket.h"
#include "server/core/SqlSession.h"

namespace server {

struct ProviderDef {
    QString name;
    QString sql;               // fixed SQL; empty: the client's command text
    QString table;             // table changes go to; empty: the first table after FROM
    QStringList keyFields;     // empty: every original value identifies the row
    bool acceptsUpdates = false;
};

class ProviderRegistry {
public:
    void add(const ProviderDef& def);
    const ProviderDef* find(const QString& name) const;
    QStringList names() const { return order_; }

private:
    QHash<QString, ProviderDef> defs_;
    QStringList order_;
};

struct ApplyError {
    int row = 0;  // the row's place in the delta packet
    QString message;
};

struct ApplyOutcome {
    int errorCount = 0;
    bool applied = false;  // false: more errors than allowed, nothing kept
    QList<ApplyError> errors;
};

// Parameters as the ParamReader stream value carries them (net::EncodeParams).
QByteArray encodeParams(const SqlParams& params);
SqlParams decodeParams(const QByteArray& bytes);

// The rows of `sql` as a data packet; at most `count` rows when >= 0.
QByteArray recordsPacket(SqlSession& sql, const QString& text, const SqlParams& params, int count, int* recsOut);

// Applies `delta` to `table`. `maxErrors` < 0: any number of failed rows, the
// others are kept; otherwise more than `maxErrors` failures undo every row.
// Uses the open transaction (through a savepoint) or a transaction of its own.
ApplyOutcome applyDelta(SqlSession& sql, const QString& table, const QStringList& keyFields, const net::Delta& delta,
                        int maxErrors);

// The key fields of `def` when every row of `delta` carries them: a provider's
// key identifies the rows of a packet that carries every key field; any other
// packet (the provider also serves other tables' commands) is identified by all
// of its original values (empty answer).
QStringList keyFieldsOf(const ProviderDef& def, const net::Delta& delta);

// The errors of an apply as AS_ApplyUpdates answers them (net::EncodeApplyErrors).
QByteArray errorsPacket(const ApplyOutcome& outcome);

// The first table named after FROM in a query (empty when none).
QString tableOfQuery(const QString& sql);

// Raises EDatabaseError unless `name` is a plain identifier ([A-Za-z0-9_$#]+).
void checkIdentifier(const QString& name);

// The AS_ members of a server module over its providers: rows of a provider's
// own statement or of the client's text (not both), changes applied to the
// provider's table (or to the table of the last text it ran) by its key, and
// statements run. Errors reach the client as EServerError.
class ProviderServing {
public:
    explicit ProviderServing(ProviderRegistry providers) : providers_(std::move(providers)) {}

    const ProviderDef& provider(const QString& name) const;
    QVariant getRecords(SqlSession& sql, const QString& providerName, int count, int& recsOut, const QString& commandText,
                        const std::optional<QByteArray>& paramReader);
    // `adjust`, when given, may rename the packet's fields before it is applied.
    QVariant applyUpdates(SqlSession& sql, const QString& providerName, const QVariant& deltaStream, int maxErrors,
                          int& errorCount, const std::function<void(net::Delta&)>& adjust = {});
    void execute(SqlSession& sql, const QString& providerName, const QString& commandText,
                 const std::optional<QByteArray>& paramReader);
    QString names() const { return providers_.names().join(QLatin1Char('\n')); }
    void forget() { lastCommand_.clear(); }

private:
    ProviderRegistry providers_;
    QHash<QString, QString> lastCommand_;  // provider -> last command text (table of its deltas)
};

}  // namespace server
