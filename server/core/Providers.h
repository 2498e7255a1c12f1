#pragma once
// Remote providers: named sources of rows for client datasets. A provider runs
// either its own fixed SQL or the command text the client sends, with the
// client's parameters, and answers the rows as a data packet. A provider that
// accepts changes applies a client's change packet (delta) to a table, keyed as
// the module's rules say (ProviderRules), inside the session's transaction; a
// row that fails is reported, not lost.
#include <QHash>
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>

#include "platform/net/ProviderPacket.h"
#include "server/core/Session.h"
#include "server/core/SqlSession.h"

namespace server {

// Which original values of an updated row must still hold for the update to
// go through (with key fields; without them every original value counts).
// upWhereChanged: the key and the fields the update changes, so a concurrent
// change of the same field is refused; upWhereKeyOnly: the key alone, for a
// dataset whose module writes those fields itself before the row is applied.
enum TUpdateMode { upWhereChanged, upWhereKeyOnly };

struct ProviderDef {
    QString name;
    QString sql;               // fixed SQL; empty: the client's command text
    QString table;             // table changes go to; empty: the first table after FROM
    QStringList keyFields;     // empty: every original value identifies the row
    bool acceptsUpdates = false;
    TUpdateMode updateMode = upWhereChanged;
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
    QByteArray current;  // a refused stored row as it is now (a one-row packet), or empty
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
                        int maxErrors, TUpdateMode mode = upWhereChanged);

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

// How a module's providers take the client's text and place change packets.
struct ProviderRules {
    // Providers with a statement of their own that run the client's text
    // instead when one is sent (any other provider with a statement refuses it).
    QStringList takesClientText;
    // false: a change packet goes to the provider's table, else to the table of
    // its statement or of the last text it ran, identified by keyFieldsOf.
    // true: it goes to the table of the command its own dataset was opened with
    // (two datasets may share a provider), keyed by the provider's key fields on
    // the provider's table or else by that table's primary key; fields that are
    // not columns of the table (descriptions a query adds) are not written.
    bool matchOpenedCommand = false;
};

// The AS_ members of a server module over its providers: rows of a provider's
// own statement or of the client's text, changes applied by the module's
// rules, and statements run. Values from the client reach SQL only as bound
// parameters. Errors reach the client as EServerError.
class ProviderServing {
public:
    explicit ProviderServing(ProviderRegistry providers, ProviderRules rules = {})
        : providers_(std::move(providers)), rules_(std::move(rules))
    {
    }

    // The provider by name; EServerError "Provedor X não encontrado." otherwise.
    const ProviderDef& provider(const QString& name) const;
    QVariant getRecords(SqlSession& sql, const QString& providerName, int count, int& recsOut, const QString& commandText,
                        const std::optional<QByteArray>& paramReader);
    // `adjust`, when given, may rename the packet's fields before it is applied.
    // Applies on the session's SQL; a row the database refused in its own words
    // is answered to the client and its text kept in the server's log.
    QVariant applyUpdates(Session& session, const QString& providerName, const QVariant& deltaStream, int maxErrors,
                          int& errorCount, const std::function<void(net::Delta&)>& adjust = {});
    void execute(SqlSession& sql, const QString& providerName, const QString& commandText,
                 const std::optional<QByteArray>& paramReader);
    QString names() const { return providers_.names().join(QLatin1Char('\n')); }
    void forget()
    {
        lastCommand_.clear();
        opened_.clear();
    }

private:
    // A command a provider ran for a dataset: its table, the fields it
    // answered, and its text and parameters (to read a row again as the
    // dataset shows it, with the columns the query adds).
    struct OpenedCommand {
        QString table;
        QStringList fields;  // upper case, sorted
        QString text;
        SqlParams params;
    };

    // The table a change packet goes to, and the command its dataset was
    // opened with (null when none matches and the provider's own table is used).
    QString tableOfDelta(const QString& providerName, const ProviderDef& def, const QStringList& deltaFields,
                         const OpenedCommand** opened = nullptr) const;
    void rememberOpened(const QString& providerName, const OpenedCommand& command);

    ProviderRegistry providers_;
    ProviderRules rules_;
    QHash<QString, QString> lastCommand_;           // provider -> last command text it ran
    QHash<QString, QList<OpenedCommand>> opened_;  // provider -> commands it ran for datasets
};

// A server module whose providers are served by ProviderServing: derives from
// the module's generated stub and answers its AS_ members on the session's SQL.
template <class Stub>
class WithProviders : public Stub {
public:
    WithProviders(Session& session, ProviderRegistry registry, ProviderRules rules)
        : Stub(session), providers_(std::move(registry), std::move(rules))
    {
    }

    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors, int& ErrorCount,
                             std::optional<QByteArray>&) override
    {
        return providers_.applyUpdates(this->session(), ProviderName, DeltaStream, MaxErrors, ErrorCount);
    }
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int, const QString& CommandText,
                           std::optional<QByteArray>& ParamReader, std::optional<QByteArray>&) override
    {
        return providers_.getRecords(this->session().sql(), ProviderName, Count, RecsOut, CommandText, ParamReader);
    }
    QString AS_GetProviderNames() override { return providers_.names(); }
    void AS_Execute(const QString& ProviderName, const QString& CommandText, std::optional<QByteArray>& ParamReader,
                    std::optional<QByteArray>&) override
    {
        providers_.execute(this->session().sql(), ProviderName, CommandText, ParamReader);
    }

protected:
    ProviderServing providers_;
};

}  // namespace server
