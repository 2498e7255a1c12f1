#include "server/core/Providers.h"

#include "server/core/AppServer.h"
#include "server/core/ServerClass.h"

#include "platform/data/SqlIdentifier.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "platform/data/DataPacket.h"
#include "platform/data/FailureTexts.h"
#include "platform/net/WireValue.h"

namespace server {

void ProviderRegistry::add(const ProviderDef& def)
{
    if (!defs_.contains(def.name))
        order_.append(def.name);
    defs_.insert(def.name, def);
}

const ProviderDef* ProviderRegistry::find(const QString& name) const
{
    const auto it = defs_.constFind(name);
    return it == defs_.constEnd() ? nullptr : &it.value();
}

void checkIdentifier(const QString& name)
{
    if (!data::isSqlIdentifier(name))
        throw EDatabaseError(QStringLiteral("Nome inválido: \"%1\".").arg(name));
}

QString tableOfQuery(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([A-Za-z0-9_$#]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray encodeParams(const SqlParams& params)
{
    net::NamedValues values;
    for (const SqlParam& p : params)
        values.append({p.name, p.value});
    return net::encodeParams(values);
}

SqlParams decodeParams(const QByteArray& bytes)
{
    SqlParams out;
    try {
        for (const auto& [name, value] : net::decodeParams(bytes))
            out.append({name, value});
    } catch (const Exception& e) {
        throw EDatabaseError(e.Message);
    }
    return out;
}

namespace {

// The rows as a data packet; `fields` gets the packet's field names. The
// rows are let go as the packet takes them (when moved in).
QByteArray packetOf(SqlRows rows, QStringList& fields)
{
    net::PacketTable t;
    for (const ResultColumn& c : rows.columns) {
        // A name the select answers twice (MCR.*, MRE.*) gets "_1", "_2"... as the
        // database drivers name them; a dataset's fields must be distinct.
        QString name = c.name;
        for (int n = 1; fields.contains(name, Qt::CaseInsensitive); ++n)
            name = c.name + QLatin1Char('_') + QString::number(n);
        t.fields.append({name, c.type, c.size});
        fields << name;
    }
    t.rows = std::exchange(rows.rows, {});
    return net::encodePacket(std::move(t));
}

}  // namespace

QByteArray recordsPacket(SqlSession& sql, const QString& text, const SqlParams& params, int count, int* recsOut)
{
    SqlRows rows = sql.query(text, params, count);
    if (recsOut)
        *recsOut = int(rows.rows.size());
    QStringList fields;
    return packetOf(std::move(rows), fields);
}

namespace {

// Steps in which the client keeps what it reads (data::storedNumber).
constexpr double kMsPerDay = 86400000.0;
constexpr int kDefaultBcdDecimals = 4;  // a BCD field without a size

// The condition that `column` still holds `original`, the value the client
// read into a field of `field`'s type (unknown: compared as it is). The client
// keeps a date-time to the millisecond, a date to the day and a BCD value to
// its decimals, so the row matches while its stored number rounds to what the
// client kept; other values compare as they are. A null original matches only
// a null (for text also the empty text, the null of this dialect). Empty when
// nothing can be compared: blobs, and a time of day kept without its date.
QString stillHolds(const QString& column, const QVariant& original, const net::DeltaField* field, SqlParams& params)
{
    const TFieldType type = field ? field->type : ftUnknown;
    const bool text = field ? data::isStringType(type) : original.typeId() == QMetaType::QString;
    if (!original.isValid() || original.isNull() || (text && original.toString().isEmpty()))
        return text ? QStringLiteral("(%1 IS NULL OR length(%1) = 0)").arg(column) : column + QStringLiteral(" IS NULL");
    if (original.typeId() == QMetaType::QByteArray || type == ftTime)
        return {};
    bool number = false;
    const double value = original.toDouble(&number);
    const auto within = [&](double low, double high, const char* upperBound) {
        params.append({QString(), low});
        params.append({QString(), high});
        return QStringLiteral("(%1 >= ? AND %1 %2 ?)").arg(column, QLatin1String(upperBound));
    };
    if (number && type == ftDate)  // the day of the moment stored (Trunc)
        return value >= 0 ? within(value, value + 1, "<") : within(value - 1, value, "<=");
    if (number && (type == ftDateTime || type == ftTimeStamp)) {
        const double halfMs = 0.5 / kMsPerDay;
        return within(value - halfMs, value + halfMs, "<");
    }
    if (number && (type == ftBCD || type == ftFMTBcd)) {
        const double half = 0.5 * std::pow(10.0, -(field->size > 0 ? field->size : kDefaultBcdDecimals));
        return within(value - half, value + half, "<=");
    }
    params.append({QString(), original});
    return column + QStringLiteral(" = ?");
}

// The fields whose original values find a row: its key and, for an update,
// the fields it changes (so a change made meanwhile by another user to one of
// them is not overwritten, while changes to other fields of the row are kept);
// without a key, every original value.
QStringList identifyingFields(const QStringList& keyFields, const net::DeltaRow& row, TUpdateMode mode)
{
    QStringList fields = keyFields;
    if (fields.isEmpty()) {
        for (auto it = row.oldValues.begin(); it != row.oldValues.end(); ++it)
            fields << it.key();
        return fields;
    }
    if (row.kind == net::ChangeKind::Modify && mode == upWhereChanged)
        for (auto it = row.newValues.begin(); it != row.newValues.end(); ++it)
            if (!fields.contains(it.key(), Qt::CaseInsensitive))
                fields << it.key();
    return fields;
}

// WHERE over the identifying fields of a row, each still holding its original value.
QString whereOf(const QStringList& keyFields, const net::DeltaRow& row, const net::Delta& delta, TUpdateMode mode,
                SqlParams& params)
{
    QStringList parts;
    for (const QString& f : identifyingFields(keyFields, row, mode)) {
        checkIdentifier(f);
        if (!row.oldValues.contains(f))
            throw EDatabaseError(QStringLiteral("Valor original do campo chave %1 ausente.").arg(f));
        const QString condition = stillHolds(f, row.oldValues.value(f), delta.field(f), params);
        if (!condition.isEmpty())
            parts << condition;
    }
    if (parts.isEmpty())
        throw EDatabaseError(QStringLiteral("Não há valores para identificar o registro."));
    return parts.join(QStringLiteral(" AND "));
}

void applyRow(SqlSession& sql, const QString& table, const QStringList& keyFields, const net::Delta& delta,
              TUpdateMode mode, const net::DeltaRow& row)
{
    SqlParams params;
    QString text;
    switch (row.kind) {
    case net::ChangeKind::Insert: {
        if (row.newValues.isEmpty())
            throw EDatabaseError(QStringLiteral("Registro incluído sem valores."));
        QStringList cols, marks;
        for (auto it = row.newValues.begin(); it != row.newValues.end(); ++it) {
            checkIdentifier(it.key());
            cols << it.key();
            marks << QStringLiteral("?");
            params.append({QString(), it.value()});
        }
        text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        sql.execute(text, params);
        return;
    }
    case net::ChangeKind::Modify: {
        if (row.newValues.isEmpty())
            return;
        QStringList sets;
        for (auto it = row.newValues.begin(); it != row.newValues.end(); ++it) {
            checkIdentifier(it.key());
            sets << it.key() + QStringLiteral(" = ?");
            params.append({QString(), it.value()});
        }
        const QString where = whereOf(keyFields, row, delta, mode, params);
        text = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where);
        break;
    }
    case net::ChangeKind::Delete: {
        const QString where = whereOf(keyFields, row, delta, mode, params);
        text = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
        break;
    }
    }
    if (sql.execute(text, params) == 0)
        throw EDatabaseError(QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
}

// What an apply answers beyond its ApplyOutcome: the refused rows the
// table no longer holds, and the applied rows read back.
struct StoredRow {
    int row = 0;
    QByteArray current;  // a one-row packet
};
struct ApplyAnswer {
    ApplyOutcome outcome;
    QSet<int> deleted;        // delta rows refused because the row is gone
    QList<StoredRow> stored;  // when read back and applied
};

// A row as the table holds it now, read by its key (the key's new values for
// an inserted or re-keyed row when `written`, else its original ones).
struct StoredNow {
    QByteArray packet;     // a one-row packet, or empty
    bool missing = false;  // read, and the table holds no such row
};

StoredNow rowAsStored(SqlSession& sql, const QString& table, const QStringList& keyFields, const net::Delta& delta,
                      const net::DeltaRow& row, bool written)
{
    StoredNow out;
    if (keyFields.isEmpty() || (row.kind == net::ChangeKind::Insert && !written))
        return out;
    try {
        net::DeltaRow byKey = row;
        if (written)
            for (const QString& k : keyFields)
                if (row.newValues.contains(k))
                    byKey.oldValues.insert(k, row.newValues.value(k));
        SqlParams params;
        const QString where = whereOf(keyFields, byKey, delta, upWhereKeyOnly, params);
        const SqlRows rows = sql.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), params, 2);
        out.missing = rows.rows.isEmpty();
        if (rows.rows.size() == 1) {
            QStringList fields;
            out.packet = packetOf(rows, fields);
        }
    } catch (const Exception&) {
        out = {};
    }
    return out;
}

// The query a dataset was opened with, to read one of its rows again with
// every column it shows (descriptions the query adds beside the table's).
struct RowThroughQuery {
    QString text;  // empty: none
    SqlParams params;
};

// Whether a statement's text may take parameters (a marker outside a quoted
// literal or not: a text that only looks so is merely not read through).
bool mayTakeParameters(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("\\?|:[A-Za-z_]"));
    return text.contains(marker);
}

// The refused `row` as `query` answers it now, found by its key; empty when
// there is no query, it takes parameters of its own (the key's would mix with
// them), it no longer answers the row (a filter it no longer passes) or
// fails: the table's row is shown then.
QByteArray rowThroughQuery(SqlSession& sql, const RowThroughQuery& query, const QStringList& keyFields,
                           const net::Delta& delta, const net::DeltaRow& row)
{
    if (query.text.trimmed().isEmpty() || (!query.params.isEmpty() && mayTakeParameters(query.text)) ||
        keyFields.isEmpty() || row.kind == net::ChangeKind::Insert)
        return {};
    try {
        SqlParams params;
        const QString where = whereOf(keyFields, row, delta, upWhereKeyOnly, params);
        const SqlRows rows =
            sql.query(QStringLiteral("SELECT * FROM (%1) ZELT_LINHA WHERE %2").arg(query.text, where), params, 2);
        if (rows.rows.size() != 1)
            return {};
        QStringList fields;
        return packetOf(rows, fields);
    } catch (const Exception&) {
        return {};
    }
}

// Applies `delta` (see applyDelta); `readBack`: every inserted or modified
// row is read again by its key once written, so the client shows what the
// table holds (other users' changes to the fields this change left alone).
// A refused row still in the table is read through `query` when it answers it.
ApplyAnswer applyAnswering(SqlSession& sql, const QString& table, const QStringList& keyFields, const net::Delta& delta,
                           int maxErrors, TUpdateMode mode, bool readBack, const RowThroughQuery& query = {})
{
    checkIdentifier(table);
    for (const QString& k : keyFields)
        checkIdentifier(k);
    const bool own = !sql.inTransaction();
    const QString savepoint = QStringLiteral("zelt_apply");
    if (own)
        sql.begin();
    else
        sql.savepoint(savepoint);
    ApplyAnswer answer;
    ApplyOutcome& out = answer.outcome;
    try {
        for (int i = 0; i < delta.rows.size(); ++i) {
            const net::DeltaRow& row = delta.rows[i];
            try {
                applyRow(sql, table, keyFields, delta, mode, row);
                if (readBack && row.kind != net::ChangeKind::Delete)
                    if (QByteArray stored = rowAsStored(sql, table, keyFields, delta, row, true).packet; !stored.isEmpty())
                        answer.stored.append({row.index, stored});
            } catch (const EDatabaseError& e) {
                ++out.errorCount;
                // A refused change to a row another user deleted says so.
                StoredNow now = rowAsStored(sql, table, keyFields, delta, row, false);
                if (!now.missing && !now.packet.isEmpty())
                    if (QByteArray shown = rowThroughQuery(sql, query, keyFields, delta, row); !shown.isEmpty())
                        now.packet = shown;
                out.errors.append({row.index, now.missing ? data::rowDeletedMessage() : e.Message, now.packet});
                if (now.missing)
                    answer.deleted.insert(row.index);
                if (maxErrors >= 0 && out.errorCount > maxErrors)
                    break;
            }
        }
    } catch (...) {
        own ? sql.rollback() : (sql.rollbackToSavepoint(savepoint), sql.releaseSavepoint(savepoint));
        throw;
    }
    out.applied = maxErrors < 0 || out.errorCount <= maxErrors;
    if (!out.applied)
        answer.stored.clear();
    if (out.applied) {
        own ? sql.commit() : sql.releaseSavepoint(savepoint);
    } else {
        own ? sql.rollback() : (sql.rollbackToSavepoint(savepoint), sql.releaseSavepoint(savepoint));
    }
    return answer;
}

QByteArray answerPacket(const ApplyAnswer& answer)
{
    QList<net::ApplyErrorRow> rows;
    for (const ApplyError& e : answer.outcome.errors)
        rows.append({e.row, e.message, e.current, answer.deleted.contains(e.row), false});
    for (const StoredRow& s : answer.stored)
        rows.append({s.row, QString(), s.current, false, true});
    return net::encodeApplyErrors(rows);
}

}  // namespace

ApplyOutcome applyDelta(SqlSession& sql, const QString& table, const QStringList& keyFields, const net::Delta& delta,
                        int maxErrors, TUpdateMode mode)
{
    return applyAnswering(sql, table, keyFields, delta, maxErrors, mode, false).outcome;
}

QByteArray errorsPacket(const ApplyOutcome& outcome)
{
    QList<net::ApplyErrorRow> errors;
    for (const ApplyError& e : outcome.errors)
        errors.append({e.row, e.message, e.current});
    return net::encodeApplyErrors(errors);
}

// A provider's key identifies the rows of a packet that carries every key
// field; any other packet (the provider also serves other tables' commands)
// is identified by all of its original values.
QStringList keyFieldsOf(const ProviderDef& def, const net::Delta& delta)
{
    if (def.keyFields.isEmpty())
        return {};
    for (const net::DeltaRow& row : delta.rows) {
        const QVariantMap& values = row.kind == net::ChangeKind::Insert ? row.newValues : row.oldValues;
        for (const QString& key : def.keyFields) {
            bool found = false;
            for (auto it = values.cbegin(); it != values.cend() && !found; ++it)
                found = it.key().compare(key, Qt::CaseInsensitive) == 0;
            if (!found)
                return {};
        }
    }
    return def.keyFields;
}

namespace {

// Commands kept per provider to find the table of a change packet.
constexpr int kOpenedCommandsKept = 16;

QStringList upperSorted(QStringList names)
{
    for (QString& n : names)
        n = n.toUpper();
    names.sort();
    return names;
}

QStringList namesOfQuery(SqlSession& sql, const QString& oracleText, const QString& sqliteText, const QString& table)
{
    SqlRows rows;
    try {
        rows = sql.query(oracleText, {{QString(), table.toUpper()}});
    } catch (const EDatabaseError&) {  // a bare SQLite session has no catalogue views
        rows = sql.query(sqliteText, {{QString(), table}});
    }
    QStringList out;
    for (const QVariantList& r : rows.rows)
        out << r.value(0).toString().toUpper();
    return out;
}

QStringList tableColumns(SqlSession& sql, const QString& table)
{
    return namesOfQuery(sql, QStringLiteral("select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = ?"),
                        QStringLiteral("select name from pragma_table_info(?)"), table);
}

QStringList primaryKey(SqlSession& sql, const QString& table)
{
    return namesOfQuery(sql,
                        QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC, USER_CONSTRAINTS ACO "
                                       "where ACC.TABLE_NAME = ACO.TABLE_NAME and ACC.CONSTRAINT_NAME = ACO.CONSTRAINT_NAME "
                                       "and ACO.TABLE_NAME = ? and ACO.CONSTRAINT_TYPE = 'P' order by ACC.POSITION"),
                        QStringLiteral("select name from pragma_table_info(?) where pk > 0 order by pk"), table);
}

}  // namespace

const ProviderDef& ProviderServing::provider(const QString& name) const
{
    const ProviderDef* def = providers_.find(name);
    if (!def)
        throw EServerError(QStringLiteral("Provedor %1 não encontrado.").arg(name));
    return *def;
}

void ProviderServing::rememberOpened(const QString& providerName, const OpenedCommand& command)
{
    QList<OpenedCommand>& list = opened_[providerName];
    list.prepend({command.table.toUpper(), upperSorted(command.fields), command.text, command.params});
    if (list.size() > kOpenedCommandsKept)
        list.removeLast();
}

QVariant ProviderServing::getRecords(SqlSession& sql, const QString& providerName, int count, int& recsOut,
                                     const QString& commandText, const std::optional<QByteArray>& paramReader)
{
    const ProviderDef& def = provider(providerName);
    const bool clientText = !commandText.trimmed().isEmpty();
    QString text = def.sql;
    if (def.sql.isEmpty()) {
        if (!clientText)
            throw EServerError(QStringLiteral("Provedor %1: texto de comando vazio.").arg(providerName));
        text = commandText;
    } else if (clientText) {
        if (!rules_.takesClientText.contains(providerName))
            throw EServerError(QStringLiteral("Provedor %1 não aceita texto de comando do cliente.").arg(providerName));
        text = commandText;
    }
    try {
        const SqlParams params = decodeParams(paramReader.value_or(QByteArray()));
        lastCommand_.insert(providerName, text);
        SqlRows rows = sql.query(text, params, count);
        recsOut = int(rows.rows.size());
        QStringList fields;
        const QByteArray packet = packetOf(std::move(rows), fields);
        if (rules_.matchOpenedCommand && def.acceptsUpdates) {
            const QString table = text == def.sql ? def.table : tableOfQuery(text);
            if (!table.isEmpty())
                rememberOpened(providerName, {table, fields, text, params});
        }
        return packet;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

QString ProviderServing::tableOfDelta(const QString& providerName, const ProviderDef& def, const QStringList& deltaFields,
                                      const OpenedCommand** opened) const
{
    // The newest command whose answer had exactly the fields of the packet:
    // that is the one the packet's dataset was opened with.
    const QStringList wanted = upperSorted(deltaFields);
    const auto found = opened_.constFind(providerName);
    if (found != opened_.constEnd())
        for (const OpenedCommand& c : *found)
            if (c.fields == wanted) {
                if (opened)
                    *opened = &c;
                return c.table;
            }
    if (!def.sql.isEmpty() && !rules_.takesClientText.contains(providerName))
        return def.table;
    throw EServerError(QStringLiteral("Provedor %1: as alterações não correspondem a nenhum comando aberto (abra os dados antes).")
                           .arg(providerName));
}

QVariant ProviderServing::applyUpdates(Session& session, const QString& providerName, const QVariant& deltaStream,
                                       int maxErrors, int& errorCount, const std::function<void(net::Delta&)>& adjust)
{
    SqlSession& sql = session.sql();
    const ProviderDef& def = provider(providerName);
    if (!def.acceptsUpdates)
        throw EServerError(QStringLiteral("Provedor %1 não aceita alterações.").arg(providerName));
    try {
        const QByteArray bytes = deltaStream.toByteArray();
        net::Delta delta = net::decodeDelta(bytes);
        QString table;
        QStringList key;
        const OpenedCommand* opened = nullptr;
        if (rules_.matchOpenedCommand) {
            const TDataPacket packet = TDataPacket::FromBytes(bytes);
            QStringList fields;
            for (const TFieldDef& f : packet.Fields.Items())
                fields << f.Name;
            table = tableOfDelta(providerName, def, fields, &opened);
            checkIdentifier(table);
            if (adjust)
                adjust(delta);
            // Fields a query adds (descriptions, names of other tables) are not written.
            const QStringList columns = tableColumns(sql, table);
            for (net::DeltaRow& row : delta.rows)
                for (QVariantMap* values : {&row.oldValues, &row.newValues})
                    for (auto it = values->begin(); it != values->end();)
                        it = columns.contains(it.key().toUpper()) ? std::next(it) : values->erase(it);
            key = !def.keyFields.isEmpty() && table.compare(def.table, Qt::CaseInsensitive) == 0 ? def.keyFields
                                                                                                   : primaryKey(sql, table);
        } else {
            table = def.table;
            if (table.isEmpty())
                table = tableOfQuery(def.sql.isEmpty() ? lastCommand_.value(providerName) : def.sql);
            if (table.isEmpty())
                throw EServerError(
                    QStringLiteral("Provedor %1: tabela das alterações desconhecida (abra os dados antes).").arg(providerName));
            if (adjust)
                adjust(delta);
            key = keyFieldsOf(def, delta);
        }
        // A refused row is shown to its user as the dataset shows rows: read
        // again through the command the dataset was opened with.
        RowThroughQuery throughQuery;
        if (opened)
            throughQuery = {opened->text, opened->params};
        const ApplyAnswer answer = applyAnswering(sql, table, key, delta, maxErrors, def.updateMode, true, throughQuery);
        const ApplyOutcome& out = answer.outcome;
        errorCount = out.errorCount;
        if (out.errors.isEmpty() && answer.stored.isEmpty())
            return {};
        // The client shows a refusal in the user's words; the engine's own
        // text stays here, for whoever looks into it.
        for (const ApplyError& e : out.errors)
            if (data::isEngineText(e.message))
                session.server().log(QStringLiteral("Sessão %1: o banco recusou uma alteração de %2: %3")
                                         .arg(session.id())
                                         .arg(providerName, e.message));
        return answerPacket(answer);
    } catch (const EServerError&) {
        throw;
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

void ProviderServing::execute(SqlSession& sql, const QString& providerName, const QString& commandText,
                              const std::optional<QByteArray>& paramReader)
{
    const ProviderDef& def = provider(providerName);
    const QString text = def.sql.isEmpty() ? commandText : def.sql;
    try {
        sql.execute(text, decodeParams(paramReader.value_or(QByteArray())));
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

}  // namespace server
