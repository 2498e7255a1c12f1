/*
 * Serves rows to client datasets and writes their changes back to the right table. Reading through
 * getRecords comes first: for a provider that accepts updates it notes the table and field names
 * of each answer in opened_. applyUpdates later compares the fields of a change packet with those
 * notes to find its table, drops fields that table lacks and hands the rest to applyDelta.
 * Database errors leave the public calls as EServerError.
 */
#include "server/modules/ModuleProviders.h"

#include "platform/data/DataPacket.h"
#include "platform/net/ProviderPacket.h"
#include "server/core/ServerClass.h"
#include "server/core/Session.h"

namespace server {

namespace {

// Commands kept per provider to find the table of a change packet.
constexpr int kOpenedCommandsKept = 16;

// Brings field names to one form, so two lists compare equal whatever their order or letter case:
// {"Nome", "COD"} and {"cod", "NOME"} both become {"COD", "NOME"}.
QStringList upperSorted(QStringList names)
{
    for (QString& n : names)
        n = n.toUpper();
    names.sort();
    return names;
}

SqlParam boundValue(const QVariant& v)
{
    return {QString(), v};
}

}  // namespace

ModuleProviders::ModuleProviders(Session& session, ProviderRegistry registry, QStringList takesClientText)
    : session_(session), providers_(std::move(registry)), takesClientText_(std::move(takesClientText))
{
}

SqlSession& ModuleProviders::sql()
{
    return session_.sql();
}

const ProviderDef& ModuleProviders::provider(const QString& name) const
{
    const ProviderDef* def = providers_.find(name);
    if (!def)
        throw EServerError(QStringLiteral("Provedor %1 não encontrado.").arg(name));
    return *def;
}

// Names come back in upper case because applyUpdates looks up upper-cased field names in this
// list. A table the catalogue does not know gives an empty list, and then no field of a packet
// survives the filter.
QStringList ModuleProviders::tableColumns(const QString& table)
{
    SqlRows rows;
    try {
        rows = sql().query(QStringLiteral("select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = ?"), {boundValue(table.toUpper())});
    } catch (const EDatabaseError&) {  // a bare SQLite session has no catalogue views
        rows = sql().query(QStringLiteral("select name from pragma_table_info(?)"), {boundValue(table)});
    }
    QStringList out;
    for (const QVariantList& r : rows.rows)
        out << r.value(0).toString().toUpper();
    return out;
}

QStringList ModuleProviders::primaryKey(const QString& table)
{
    SqlRows rows;
    try {
        // Ordered by position, so a compound key keeps the column order of its constraint.
        rows = sql().query(QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC, USER_CONSTRAINTS ACO "
                                          "where ACC.TABLE_NAME = ACO.TABLE_NAME and ACC.CONSTRAINT_NAME = ACO.CONSTRAINT_NAME "
                                          "and ACO.TABLE_NAME = ? and ACO.CONSTRAINT_TYPE = 'P' order by ACC.POSITION"),
                           {boundValue(table.toUpper())});
    } catch (const EDatabaseError&) {
        rows = sql().query(QStringLiteral("select name from pragma_table_info(?) where pk > 0 order by pk"), {boundValue(table)});
    }
    QStringList out;
    for (const QVariantList& r : rows.rows)
        out << r.value(0).toString().toUpper();
    return out;
}

QVariant ModuleProviders::getRecords(const QString& providerName, int count, int& recsOut, const QString& commandText,
                                     const std::optional<QByteArray>& paramReader)
{
    const ProviderDef& def = provider(providerName);
    const bool clientText = !commandText.trimmed().isEmpty();
    QString text = def.sql;
    // A provider without a statement depends on the client's text. One with a statement runs it
    // unless the client sends text, which is accepted only if the provider is listed in
    // takesClientText_; otherwise the call is refused rather than the text ignored.
    if (def.sql.isEmpty()) {
        if (!clientText)
            throw EServerError(QStringLiteral("Provedor %1: texto de comando vazio.").arg(providerName));
        text = commandText;
    } else if (clientText) {
        if (!takesClientText_.contains(providerName))
            throw EServerError(QStringLiteral("Provedor %1 não aceita texto de comando do cliente.").arg(providerName));
        text = commandText;
    }
    try {
        const SqlRows rows = sql().query(text, decodeParams(paramReader.value_or(QByteArray())), count);
        net::PacketTable packet;
        QStringList fields;
        for (const ResultColumn& c : rows.columns) {
            // A name the select answers twice (MCR.*, MRE.*) gets "_1", "_2"... as the
            // database drivers name them; a dataset's fields must be distinct.
            QString name = c.name;
            // Counts up until the name is free, ignoring case. For the columns COD, COD_1, COD the
            // third one tries COD, then COD_1, both taken, and becomes COD_2.
            for (int n = 1; fields.contains(name, Qt::CaseInsensitive); ++n)
                name = c.name + QLatin1Char('_') + QString::number(n);
            packet.fields.append({name, c.type, c.size});
            fields << name;
        }
        packet.rows = rows.rows;
        recsOut = int(rows.rows.size());
        // The provider's own statement has its table in the definition; for client text the table
        // must be read out of the query.
        const QString table = text == def.sql ? def.table : tableOfQuery(text);
        if (def.acceptsUpdates && !table.isEmpty()) {
            QList<OpenedCommand>& list = opened_[providerName];
            // The newest goes first, since tableOfDelta takes the first match. Once 16 are kept,
            // another one pushes out the oldest, and a dataset opened that long ago may no longer
            // be matched.
            list.prepend({table.toUpper(), upperSorted(fields)});
            if (list.size() > kOpenedCommandsKept)
                list.removeLast();
        }
        return net::encodePacket(packet);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

QString ModuleProviders::tableOfDelta(const QString& providerName, const ProviderDef& def, const QStringList& deltaFields) const
{
    // The newest command whose answer had exactly the fields of the packet:
    // that is the one the packet's dataset was opened with.
    const QStringList wanted = upperSorted(deltaFields);
    for (const OpenedCommand& c : opened_.value(providerName))
        if (c.fields == wanted)
            return c.table;
    // A provider that runs nothing but its own statement can have only one table, so no match is
    // needed. For the others a guess could write to the wrong table, hence the error.
    if (!def.sql.isEmpty() && !takesClientText_.contains(providerName))
        return def.table;
    throw EServerError(QStringLiteral("Provedor %1: as alterações não correspondem a nenhum comando aberto (abra os dados antes).")
                           .arg(providerName));
}

QVariant ModuleProviders::applyUpdates(const QString& providerName, const QVariant& deltaStream, int maxErrors, int& errorCount)
{
    const ProviderDef& def = provider(providerName);
    if (!def.acceptsUpdates)
        throw EServerError(QStringLiteral("Provedor %1 não aceita alterações.").arg(providerName));
    try {
        const QByteArray bytes = deltaStream.toByteArray();
        const TDataPacket packet = TDataPacket::FromBytes(bytes);
        // Taken from the packet before any filtering: getRecords noted every field of the answer,
        // including those that are not columns of the table, and the match needs the same full
        // set.
        QStringList fields;
        for (const TFieldDef& f : packet.Fields.Items())
            fields << f.Name;
        const QString table = tableOfDelta(providerName, def, fields);
        // The name may stem from client text, and SQL cannot take a table name as a bound
        // parameter, so it is checked first.
        checkIdentifier(table);
        const QStringList columns = tableColumns(table);
        // Fields a query adds (descriptions, names of other tables) are not written.
        net::Delta delta = net::decodeDelta(bytes);
        // Old and new values are both filtered, so an extra field can appear neither among the
        // written columns nor among the old values. erase returns the following iterator, which
        // keeps the loop valid.
        for (net::DeltaRow& row : delta.rows)
            for (QVariantMap* values : {&row.oldValues, &row.newValues})
                for (auto it = values->begin(); it != values->end();)
                    it = columns.contains(it.key().toUpper()) ? std::next(it) : values->erase(it);
        // The configured key fields belong to the provider's own table. When client text opened
        // another table, that table's primary key is used instead.
        const QStringList key =
            !def.keyFields.isEmpty() && table.compare(def.table, Qt::CaseInsensitive) == 0 ? def.keyFields : primaryKey(table);
        const ApplyOutcome out = applyDelta(sql(), table, key, delta, maxErrors);
        errorCount = out.errorCount;
        // A null result tells the caller that no row failed; otherwise the failures travel back as
        // a packet beside errorCount.
        if (out.errors.isEmpty())
            return {};
        return errorsPacket(out);
    } catch (const EServerError&) {
        // Must precede the general handler; these errors already have the type the caller expects
        // and pass unchanged.
        throw;
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

void ModuleProviders::execute(const QString& providerName, const QString& commandText, const std::optional<QByteArray>& paramReader)
{
    const ProviderDef& def = provider(providerName);
    // Here the provider's own statement wins over client text, unlike in getRecords; the text
    // counts only when there is none.
    const QString text = def.sql.isEmpty() ? commandText : def.sql;
    try {
        sql().execute(text, decodeParams(paramReader.value_or(QByteArray())));
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

QString ModuleProviders::providerNames() const
{
    return providers_.names().join(QLatin1Char('\n'));
}

}  // namespace server
