#pragma once
// Remote providers: named sources of rows for client datasets. A provider runs
// either its own fixed SQL or the command text the client sends, with the
// client's parameters, and answers the rows as a data packet. A provider that
// accepts changes applies a client's change packet (delta) to its table, keyed
// by its key fields (or, without them, by every original value of the row),
// inside the session's transaction; a row that fails is reported, not lost.
#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/net/ProviderPacket.h"
#include "server/core/SqlSession.h"

namespace server {

struct ProviderDef {
    QString Name;
    QString Sql;               // fixed SQL; empty: the client's command text
    QString Table;             // table changes go to; empty: the first table after FROM
    QStringList KeyFields;     // empty: every original value identifies the row
    bool AcceptsUpdates = false;
};

class ProviderRegistry {
public:
    void Add(const ProviderDef& def);
    const ProviderDef* Find(const QString& name) const;
    QStringList Names() const { return order_; }

private:
    QHash<QString, ProviderDef> defs_;
    QStringList order_;
};

struct ApplyError {
    int Row = 0;  // the row's place in the delta packet
    QString Message;
};

struct ApplyOutcome {
    int ErrorCount = 0;
    bool Applied = false;  // false: more errors than allowed, nothing kept
    QList<ApplyError> Errors;
};

// Parameters as the ParamReader stream value carries them (net::EncodeParams).
QByteArray EncodeParams(const SqlParams& params);
SqlParams DecodeParams(const QByteArray& bytes);

// The rows of `sql` as a data packet; at most `count` rows when >= 0.
QByteArray RecordsPacket(SqlSession& sql, const QString& text, const SqlParams& params, int count, int* recsOut);

// Applies `delta` to `table`. `maxErrors` < 0: any number of failed rows, the
// others are kept; otherwise more than `maxErrors` failures undo every row.
// Uses the open transaction (through a savepoint) or a transaction of its own.
ApplyOutcome ApplyDelta(SqlSession& sql, const QString& table, const QStringList& keyFields, const net::Delta& delta,
                        int maxErrors);

// The errors of an apply as AS_ApplyUpdates answers them (net::EncodeApplyErrors).
QByteArray ErrorsPacket(const ApplyOutcome& outcome);

// The first table named after FROM in a query (empty when none).
QString TableOfQuery(const QString& sql);

// Raises EDatabaseError unless `name` is a plain identifier ([A-Za-z0-9_$#]+).
void CheckIdentifier(const QString& name);

}  // namespace server
