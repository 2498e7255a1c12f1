/*
 * Converts tables, deltas, command parameters and apply results to and from the bytes that calls
 * carry. Tables are written by filling a temporary client dataset and taking its packet; both
 * packet decoders parse through one helper that turns a parse failure into a transport error.
 * Apply results are an ordinary table laid over that packet path, while parameters go separately
 * as CBOR through the wire value functions. No state is kept between calls.
 */
#include "platform/net/ProviderPacket.h"

#include <QCborArray>
#include <QCborValue>
#include <limits>
#include <utility>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/net/WireValue.h"

namespace net {

namespace {

// A name outside the list becomes a text column instead of raising an error.
TFieldType FieldTypeOf(const QString& type)
{
    if (type == QLatin1String("integer"))
        return ftInteger;
    if (type == QLatin1String("largeint"))
        return ftLargeint;
    if (type == QLatin1String("float"))
        return ftFloat;
    if (type == QLatin1String("datetime"))
        return ftDateTime;
    if (type == QLatin1String("boolean"))
        return ftBoolean;
    if (type == QLatin1String("blob"))
        return ftBlob;
    return ftWideString;
}

// Several dataset types share one name, so a round trip is not exact: a currency column is named
// "float", and FieldTypeOf() turns that into ftFloat.
QString TypeNameOf(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        return QStringLiteral("integer");
    case ftLargeint:
        return QStringLiteral("largeint");
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return QStringLiteral("float");
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return QStringLiteral("datetime");
    case ftBoolean:
        return QStringLiteral("boolean");
    case ftBytes: case ftBlob:
        return QStringLiteral("blob");
    default:
        return QStringLiteral("string");
    }
}

TDataPacket Read(const QByteArray& bytes)
{
    try {
        return TDataPacket::FromBytes(bytes);
    } catch (const Exception& e) {
        throw ETransportError(QStringLiteral("Pacote de dados inválido: %1").arg(e.Message));
    }
}

}  // namespace

// With duplicate names the first column wins; -1 means none, which callers must test before
// indexing a row.
int PacketTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Column types and sizes are settled by scanning all rows first, because the dataset is created
// from these definitions before any row is added. A row shorter than the field list counts as
// empty text or 0 in these scans.
QByteArray encodePacket(PacketTable table)
{
    TClientDataSet ds;
    for (int f = 0; f < table.fields.size(); ++f) {
        TFieldType type = FieldTypeOf(table.fields[f].type);
        int size = 0;
        if (type == ftWideString) {
            // The declared size when known; otherwise room for edits, and never
            // less than the longest value (nothing read is cut).
            size = table.fields[f].size > 0 ? table.fields[f].size : 255;
            // Lengths are in UTF-16 units. A declared 10 with a 14-unit value gives 14; an
            // undeclared size whose longest value is 40 stays 255.
            for (const QVariantList& row : table.rows)
                size = std::max<int>(size, int(row.value(f).toString().size()));
        } else if (type == ftInteger) {
            // One value outside the 32-bit range widens the whole column: 3000000000 is above
            // 2147483647, so the column becomes ftLargeint and decodePacket() will name it
            // "largeint".
            for (const QVariantList& row : table.rows) {
                const qint64 v = row.value(f).toLongLong();
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    type = ftLargeint;
                    break;
                }
            }
        }
        ds.FieldDefs.Add(table.fields[f].name, type, size);
    }
    ds.CreateDataSet();
    // Logging goes off before the first append, so the rows enter as plain data and not as
    // changes.
    ds.SetLogChanges(false);
    // Each row is let go once the dataset holds it: a large answer is not
    // held twice while it is copied.
    for (QVariantList& row : table.rows)
        ds.AppendRecord(std::exchange(row, QVariantList()));
    return ds.Data().ToBytes();
}

PacketTable decodePacket(const QByteArray& bytes)
{
    const TDataPacket p = Read(bytes);
    PacketTable t;
    for (int f = 0; f < p.Fields.Count(); ++f)
        t.fields.append({p.Fields[f].Name, TypeNameOf(p.Fields[f].DataType), p.Fields[f].Size});
    for (int r = 0; r < p.RowCount(); ++r) {
        // Skipping deleted rows shifts the later ones: if packet row 1 of three is deleted, packet
        // row 2 becomes t.rows[1]. Positions here are therefore not packet positions, unlike
        // DeltaRow::index.
        if (p.Rows[size_t(r)].Status == usDeleted)
            continue;
        QVariantList row;
        row.reserve(p.Fields.Count());
        for (int f = 0; f < p.Fields.Count(); ++f)
            row.append(p.Value(r, f));
        t.rows.append(row);
    }
    return t;
}

// The pointer leads into `fields`, so it holds only while this Delta lives and its list is
// unchanged.
const DeltaField* Delta::field(const QString& name) const
{
    for (const DeltaField& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Values are keyed by the field name exactly as the packet spells it, so lookups in the row maps
// are case-sensitive although Delta::field() is not.
Delta decodeDelta(const QByteArray& bytes)
{
    const TDataPacket p = Read(bytes);
    Delta d;
    for (int f = 0; f < p.Fields.Count(); ++f)
        d.fields.append({p.Fields[f].Name, p.Fields[f].DataType, p.Fields[f].Size});
    for (int r = 0; r < p.RowCount(); ++r) {
        DeltaRow row;
        // Packet rows unmodified, modified, inserted give two entries with index 1 and 2, which
        // lets an apply error name the row in the client's own delta.
        row.index = r;
        switch (p.Rows[size_t(r)].Status) {
        case usUnmodified:
            continue;
        case usInserted:
            row.kind = ChangeKind::Insert;
            for (int f = 0; f < p.Fields.Count(); ++f) {
                const QVariant v = p.Value(r, f);
                // Nulls are left out of an insert, so a name missing from newValues means the
                // field had no value.
                if (!v.isNull())
                    row.newValues.insert(p.Fields[f].Name, v);
            }
            break;
        case usModified:
            row.kind = ChangeKind::Modify;
            // Every old value is kept, nulls included, but a new value only where the field
            // changed. If (1, "A", 5) has its text cleared, oldValues holds all three and
            // newValues just the text field, as null: cleared and untouched stay distinguishable.
            for (int f = 0; f < p.Fields.Count(); ++f) {
                row.oldValues.insert(p.Fields[f].Name, p.OldValue(r, f));
                if (p.FieldChanged(r, f))
                    row.newValues.insert(p.Fields[f].Name, p.Value(r, f));
            }
            break;
        case usDeleted:
            row.kind = ChangeKind::Delete;
            for (int f = 0; f < p.Fields.Count(); ++f)
                row.oldValues.insert(p.Fields[f].Name, p.OldValue(r, f));
            break;
        }
        d.rows.append(row);
    }
    return d;
}

// A list of pairs keeps the parameters' order and any repeated names, which a CBOR map keyed by
// name would not promise. An empty list still encodes as an empty array, not as empty bytes.
QByteArray encodeParams(const NamedValues& params)
{
    QCborArray a;
    for (const auto& [name, value] : params)
        a.append(QCborArray{name, wireVariant(value)});
    return QCborValue(a).toCbor();
}

NamedValues decodeParams(const QByteArray& bytes)
{
    NamedValues out;
    // No bytes at all count as no parameters, not as a bad message.
    if (bytes.isEmpty())
        return out;
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError || !v.isArray())
        throw ETransportError(QStringLiteral("Parâmetros do comando inválidos."));
    for (const QCborValue& item : v.toArray()) {
        const QCborArray pair = item.toArray();
        // toArray() gives an empty array for an item of another type, so it can run before this
        // test. One malformed pair refuses the whole list.
        if (!item.isArray() || pair.size() != 2 || !pair.at(0).isString())
            throw ETransportError(QStringLiteral("Parâmetros do comando inválidos."));
        out.append({pair.at(0).toString(), readVariant(pair.at(1), QStringLiteral("parâmetro"))});
    }
    return out;
}

QByteArray encodeApplyErrors(const QList<ApplyErrorRow>& errors)
{
    PacketTable t;
    // The order here must match the order of the values appended for each row below; the decoder
    // finds columns by name and does not depend on it.
    t.fields = {{QStringLiteral("ROW"), QStringLiteral("integer")},
                {QStringLiteral("MESSAGE"), QStringLiteral("string")},
                {QStringLiteral("CURRENT"), QStringLiteral("blob")},
                {QStringLiteral("DELETED"), QStringLiteral("boolean")},
                {QStringLiteral("APPLIED"), QStringLiteral("boolean")}};
    for (const ApplyErrorRow& e : errors)
        t.rows.append({e.row, e.message, e.current, e.deleted, e.applied});
    return encodePacket(t);
}

QList<ApplyErrorRow> decodeApplyErrors(const QByteArray& bytes)
{
    QList<ApplyErrorRow> out;
    // An empty answer means there are no rows to report.
    if (bytes.isEmpty())
        return out;
    const PacketTable t = decodePacket(bytes);
    const int row = t.fieldIndex(QStringLiteral("ROW"));
    const int message = t.fieldIndex(QStringLiteral("MESSAGE"));
    const int current = t.fieldIndex(QStringLiteral("CURRENT"));
    const int deleted = t.fieldIndex(QStringLiteral("DELETED"));
    const int applied = t.fieldIndex(QStringLiteral("APPLIED"));
    // Only these two columns are required; the others may be absent and are guarded by their index
    // below.
    if (row < 0 || message < 0)
        throw ETransportError(QStringLiteral("Resposta de aplicação de alterações inválida."));
    // decodePacket() gives each row one value per field, so an index found above is within range.
    // The index tests come before the row access because an absent column has index -1.
    for (const QVariantList& r : t.rows)
        out.append({r[row].toInt(), r[message].toString(), current < 0 ? QByteArray() : r[current].toByteArray(),
                    deleted >= 0 && r[deleted].toBool(), applied >= 0 && r[applied].toBool()});
    return out;
}

}  // namespace net
