/*
 * Moves values between variants and typed columns, and whole packets to and from CBOR bytes.
 * storeValue is the way in, with storedNumber rounding what goes into a double column, and
 * storedValue is the way out. A packet's rows hold slots into two stores, one for current and one
 * for original values, and its accessors choose between them by the row's status. ToBytes and
 * FromBytes describe the same layout from both sides, so a change to one needs the same change in
 * the other.
 */
#include "platform/data/DataPacket.h"
#include "platform/data/Characters.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/Formats.h"
#include <QCborArray>
#include <QCborStreamWriter>
#include <QCborValue>
#include <cmath>
#include <limits>

// ---- stored values ----

QVariant data::storedValue(const data::Column& col, uint32_t slot, TFieldType type)
{
    // Null is an invalid variant for every field type, so callers test isNull instead of looking
    // for a zero or an empty text.
    if (col.isNull(slot)) return {};
    switch (col.kind()) {
    // A boolean shares its storage with small integers; only the field type tells them apart.
    case data::StorageKind::Int8: return type == ftBoolean ? QVariant(col.getInt(slot) != 0) : QVariant(int(col.getInt(slot)));
    case data::StorageKind::Int16:
    case data::StorageKind::Int32: return QVariant(int(col.getInt(slot)));
    case data::StorageKind::Int64: return QVariant(qlonglong(col.getInt(slot)));
    case data::StorageKind::Double: return QVariant(col.getDouble(slot));
    case data::StorageKind::String: return QVariant(col.getString(slot).toString());
    case data::StorageKind::Bytes: return QVariant(col.getBytes(slot));
    }
    return {};
}

namespace {
constexpr int kDefaultBcdScale = 4;  // decimals of a BCD field whose size is not given
constexpr double kMaxDateTime = 2958466.0;  // 31/12/9999, the last day a date-time holds
}

// Rounding on the way in makes values that the field would show alike also equal when compared. A
// BCD of size 0 keeps four decimals, so 1.23456 becomes 1.2346.
double data::storedNumber(TFieldType type, int size, double v)
{
    switch (type) {
    case ftDate: return DateOf(v);
    case ftTime: return TimeOf(v);
    case ftDateTime:
    case ftTimeStamp: {
        // One split into whole days and milliseconds, as DateOf and TimeOf split (this runs
        // on every write of a date-time).
        constexpr qint64 kMsPerDay = 86400000;
        // Written as a negated <= so that NaN, for which every comparison is false, is caught as
        // well.
        if (!(std::fabs(v) <= kMaxDateTime)) return DateOf(v);  // raises the usual EConvertError
        // At the largest date the total is about 2.6e14 milliseconds, which both a double and a
        // qint64 hold exactly.
        const auto total = static_cast<qint64>(std::nearbyint(v * double(kMsPerDay)));
        const qint64 days = total / kMsPerDay;
        const double time = double((total < 0 ? -total : total) % kMsPerDay) / double(kMsPerDay);
        // The fraction runs forward from the day even when the day is negative: -1.25 is day -1 at
        // 06:00, giving days -1 and time 0.25, put together again as -1.25. Between -1 and 0 the
        // day is 0, so -0.25 is kept as 0.25, the same time of day.
        return days < 0 ? double(days) - time : double(days) + time;
    }
    case ftBCD:
    case ftFMTBcd: return data::roundDecimal(v, size > 0 ? size : kDefaultBcdScale);
    default: return v;
    }
}

// What a text stored into a number or date of the type failed to be.
static data::ConversionFailure textFailure(TFieldType type)
{
    switch (type) {
    case ftDate: return data::ConversionFailure::Date;
    case ftTime: return data::ConversionFailure::Time;
    case ftDateTime: case ftTimeStamp: return data::ConversionFailure::DateTime;
    // BCD and plain floating point fields are read as numbers, so they share this answer.
    default: return data::ConversionFailure::Float;
    }
}

static bool isTextVariant(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QChar;
}

// The column's storage kind picks the branch and the field type refines it. Whatever is refused
// raises before the column is written, so the slot keeps its earlier value.
void data::storeValue(data::Column& col, uint32_t slot, TFieldType type, const QVariant& v, int size)
{
    if (v.isNull() || !v.isValid()) {
        col.setNull(slot, true);
        return;
    }
    const int id = v.metaType().id();
    switch (col.kind()) {
    case data::StorageKind::String: {
        // These kinds are formatted by the program's own routines because QVariant's toString
        // would write a bool as "true" and a date in ISO form.
        QString s;
        if (id == QMetaType::Double || id == QMetaType::Float) s = FloatToStr(v.toDouble());
        else if (id == QMetaType::Bool) s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (id == QMetaType::QDate) s = DateToStr(FromQDate(v.toDate()));
        else if (id == QMetaType::QDateTime) s = DateTimeToStr(FromQDateTime(v.toDateTime()));
        else s = v.toString();
        // A text longer than the field is cut to its size, as the platform does.
        if (size > 0 && (type == ftString || type == ftWideString || type == ftFixedChar) && s.size() > size)
            s.truncate(data::leftCharacters(s, size).size());
        // Texts of other field types arrive here whole, even when a size is given.
        col.setString(slot, s);
        return;
    }
    case data::StorageKind::Bytes:
        col.setBytes(slot, id == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray());
        return;
    case data::StorageKind::Double: {
        double d;
        if (isTextVariant(v)) {
            const QString s = v.toString().trimmed();
            // Blank text clears a number or date instead of failing to convert, while a string
            // column keeps an empty text as a value.
            if (s.isEmpty()) { col.setNull(slot, true); return; }
            bool ok;
            if (type == ftDate) ok = TryStrToDate(s, d);
            else if (type == ftTime) ok = TryStrToTime(s, d);
            else if (type == ftDateTime || type == ftTimeStamp) ok = TryStrToDateTime(s, d);
            else ok = TryStrToFloat(s, d);
            if (!ok)
                throw EConvertError(data::conversionMessage(textFailure(type), s));
        } else if (id == QMetaType::QDate) d = FromQDate(v.toDate());
        else if (id == QMetaType::QDateTime) d = FromQDateTime(v.toDateTime());
        else if (id == QMetaType::QTime) {
            const QTime t = v.toTime();
            d = EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok) throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Double)").arg(QString::fromLatin1(v.typeName())));
        }
        if (!std::isfinite(d)) throw EConvertError(QStringLiteral("Invalid floating point value"));
        // Search keys are stored through this same call, so a key is rounded just as the row
        // values it is compared with.
        col.setDouble(slot, data::storedNumber(type, size, d));
        return;
    }
    default: {
        qint64 i;
        if (isTextVariant(v)) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) { col.setNull(slot, true); return; }
            // Only the first letter counts: "True" and "yes" give 1, and other text, such as
            // "False", gives 0 without raising.
            if (type == ftBoolean) i = (!s.isEmpty() && QStringLiteral("TtYy").contains(s[0])) ? 1 : 0;
            else if (!TryStrToInt64(s, i)) throw EConvertError(data::conversionMessage(data::ConversionFailure::Integer, s));
        } else if (id == QMetaType::Bool) {
            i = v.toBool() ? 1 : 0;
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            // The limit lies just below the largest qint64, about 9.22e18, so llrint cannot
            // overflow.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18) throw EConvertError(QStringLiteral("Invalid integer value"));
            // Numbers are rounded, not cut, and under the default rounding mode a half goes to the
            // even neighbour: 2.5 gives 2 and 3.5 gives 4. A boolean skips the rounding, so 0.3 is
            // true.
            i = type == ftBoolean ? (d != 0) : int64_t(std::llrint(d));
        } else {
            bool ok = false;
            i = v.toLongLong(&ok);
            if (!ok) throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Integer)").arg(QString::fromLatin1(v.typeName())));
        }
        // Any non-zero number becomes 1, so that two true values compare equal.
        if (type == ftBoolean) i = i != 0;
        // A 16-bit column holds up to 32767, so 40000 is refused there, while a 32-bit column
        // takes it.
        const bool fits = col.kind() == data::StorageKind::Int64 ||
                          (col.kind() == data::StorageKind::Int32 && i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) ||
                          (col.kind() == data::StorageKind::Int16 && i >= std::numeric_limits<int16_t>::min() && i <= std::numeric_limits<int16_t>::max()) ||
                          col.kind() == data::StorageKind::Int8;
        if (!fits) throw EDatabaseError(data::conversionMessage(data::ConversionFailure::OutOfRange, QString::number(i)));
        col.setInt(slot, i);
        return;
    }
    }
}

// ---- packet ----

int TDataPacket::ChangeCount() const
{
    int n = 0;
    for (const auto& r : Rows) n += r.Status != usUnmodified;
    return n;
}

QVariant TDataPacket::Value(int row, int field) const
{
    // at() raises std::out_of_range for a bad row; a negative one becomes a huge index in the cast
    // and is caught too.
    const TPacketRow& r = Rows.at(size_t(row));
    return data::storedValue(Values->col(field), r.Slot, Fields[field].DataType);
}

QVariant TDataPacket::OldValue(int row, int field) const
{
    const TPacketRow& r = Rows.at(size_t(row));
    // An inserted row had nothing before it, so its old value is null. Unmodified and deleted rows
    // fall through to Value, since their slot already holds the values as read.
    if (r.Status == usInserted) return {};
    if (r.Status == usModified && r.OldSlot >= 0 && OldValues)
        return data::storedValue(OldValues->col(field), uint32_t(r.OldSlot), Fields[field].DataType);
    return Value(row, field);
}

bool TDataPacket::FieldChanged(int row, int field) const
{
    const TPacketRow& r = Rows.at(size_t(row));
    // In an inserted row, a field counts as changed once it holds a value.
    if (r.Status == usInserted) return !Values->col(field).isNull(r.Slot);
    if (r.Status != usModified || r.OldSlot < 0 || !OldValues) return false;
    // The comparison respects case, so "Ana" turned into "ANA" is a change.
    return data::compareValues(Values->col(field), r.Slot, OldValues->col(field), uint32_t(r.OldSlot), false) != 0;
}

namespace {

const char kMagic[] = "ZDP";
// FromBytes accepts this number alone, so raising it makes it refuse packets written before.
constexpr int kVersion = 1;

// No field type is written beside the value; the reader relies on the definitions that come
// earlier in the packet.
void writeValue(QCborStreamWriter& w, const data::Column& c, uint32_t slot, TFieldType type)
{
    if (c.isNull(slot)) {
        w.append(nullptr);
        return;
    }
    switch (c.kind()) {
    case data::StorageKind::Int8:
        if (type == ftBoolean) w.append(c.getInt(slot) != 0);
        else w.append(qint64(c.getInt(slot)));
        break;
    case data::StorageKind::Int16:
    case data::StorageKind::Int32:
    case data::StorageKind::Int64: w.append(qint64(c.getInt(slot))); break;
    case data::StorageKind::Double: w.append(c.getDouble(slot)); break;
    case data::StorageKind::String: w.append(c.getString(slot).toString()); break;
    case data::StorageKind::Bytes: w.append(c.getBytes(slot)); break;
    }
}

// Being noreturn, it works as a guard: the code after each call may rely on what was just checked.
[[noreturn]] void Bad(const QString& why)
{
    throw EMalformedPacket(QStringLiteral("Malformed data packet: %1").arg(why));
}

// Each case returns once the value is stored and breaks when the CBOR type does not suit the
// column, which leads to the error at the end. Nothing is converted from text here, unlike in
// storeValue.
void readValue(const QCborValue& v, data::Column& c, uint32_t slot, int row, int field)
{
    if (v.isNull()) return;  // rows start null
    switch (c.kind()) {
    case data::StorageKind::Int8:
        if (v.isBool()) c.setInt(slot, v.toBool() ? 1 : 0);
        else if (v.isInteger()) c.setInt(slot, v.toInteger());
        else break;
        return;
    case data::StorageKind::Int16:
    case data::StorageKind::Int32:
    case data::StorageKind::Int64:
        if (!v.isInteger()) break;
        c.setInt(slot, v.toInteger());
        return;
    case data::StorageKind::Double:
        // A whole number may arrive encoded as an integer, so that form is taken as well.
        if (v.isDouble()) c.setDouble(slot, v.toDouble());
        else if (v.isInteger()) c.setDouble(slot, double(v.toInteger()));
        else break;
        return;
    case data::StorageKind::String:
        if (!v.isString()) break;
        c.setString(slot, v.toString());
        return;
    case data::StorageKind::Bytes:
        if (!v.isByteArray()) break;
        c.setBytes(slot, v.toByteArray());
        return;
    }
    Bad(QStringLiteral("row %1, field %2 holds a value of the wrong type").arg(row + 1).arg(field + 1));
}

}  // namespace

// The packet is an array of four: mark, version, fields and rows. Every array states its length
// before its items, so the number of appends must agree with it.
QByteArray TDataPacket::ToBytes() const
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startArray(4);
    w.append(QLatin1StringView(kMagic));
    w.append(kVersion);
    w.startArray(quint64(Fields.Count()));
    for (const auto& f : Fields.Items()) {
        w.startArray(5);
        w.append(f.Name);
        w.append(int(f.DataType));
        w.append(f.Size);
        w.append(f.Precision);
        // Bit 1 is required and bit 2 read-only, so a field that is both writes 3.
        w.append(int(f.Required ? 1 : 0) | int(f.ReadOnly ? 2 : 0));
        w.endArray();
    }
    w.endArray();
    const int n = Fields.Count();
    w.startArray(quint64(Rows.size()));
    for (const auto& r : Rows) {
        const bool withOld = r.Status == usModified && r.OldSlot >= 0 && OldValues;
        // The status comes first, then one value for each field, then the originals if there are
        // any: with three fields, a row has 4 items, or 7 with its originals.
        w.startArray(quint64(1 + n * (withOld ? 2 : 1)));
        w.append(int(r.Status));
        for (int i = 0; i < n; ++i) writeValue(w, Values->col(i), r.Slot, Fields[i].DataType);
        if (withOld)
            for (int i = 0; i < n; ++i) writeValue(w, OldValues->col(i), uint32_t(r.OldSlot), Fields[i].DataType);
        w.endArray();
    }
    w.endArray();
    w.endArray();
    return out;
}

// The packet is built in a local and returned only when all of it has been read, so a failure
// hands the caller nothing half filled.
TDataPacket TDataPacket::FromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) Bad(QStringLiteral("no bytes"));
    QCborParserError err;
    const QCborValue root = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError) Bad(QStringLiteral("%1 at byte %2").arg(err.errorString()).arg(err.offset));
    if (!root.isArray()) Bad(QStringLiteral("not a packet"));
    const QCborArray top = root.toArray();
    if (top.size() != 4 || top[0].toString() != QLatin1StringView(kMagic)) Bad(QStringLiteral("not a packet"));
    if (!top[1].isInteger() || top[1].toInteger() != kVersion)
        Bad(QStringLiteral("unsupported version %1").arg(top[1].toInteger()));
    if (!top[2].isArray() || !top[3].isArray()) Bad(QStringLiteral("fields or rows missing"));
    TDataPacket p;
    const QCborArray fields = top[2].toArray();
    if (fields.isEmpty()) Bad(QStringLiteral("no fields"));
    std::vector<data::StorageKind> kinds;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QCborArray f = fields[i].toArray();
        // toArray gives an empty array for anything that is not one, so the size test also refuses
        // a field of the wrong shape.
        if (f.size() != 5 || !f[0].isString() || !f[1].isInteger() || !f[2].isInteger() || !f[3].isInteger() || !f[4].isInteger())
            Bad(QStringLiteral("field %1 is malformed").arg(i + 1));
        const qint64 type = f[1].toInteger();
        // Checked before the cast to the enum. A field type placed after ftWideMemo would be
        // refused until this bound is moved.
        if (type <= ftUnknown || type > ftWideMemo) Bad(QStringLiteral("field %1 has unknown type %2").arg(i + 1).arg(type));
        if (f[0].toString().trimmed().isEmpty()) Bad(QStringLiteral("field %1 has no name").arg(i + 1));
        // The limits keep the later casts to int in range; 1 << 30 is 1073741824, about half of
        // what an int holds.
        if (f[2].toInteger() < 0 || f[2].toInteger() > 1 << 30 || f[3].toInteger() < 0 || f[3].toInteger() > 1000)
            Bad(QStringLiteral("field %1 has a bad size").arg(i + 1));
        TFieldDef& d = p.Fields.AddFieldDef();
        d.Name = f[0].toString();
        d.DataType = TFieldType(type);
        d.Size = int(f[2].toInteger());
        d.Precision = int(f[3].toInteger());
        d.Required = f[4].toInteger() & 1;
        d.ReadOnly = f[4].toInteger() & 2;
        // The field is already in the list, so a new name finds itself in last place. With A, B, A
        // the third lookup answers 0 instead of 2, which shows the repeat.
        if (p.Fields.IndexOf(d.Name) != p.Fields.Count() - 1) Bad(QStringLiteral("field '%1' appears twice").arg(d.Name));
        // Kinds are added in step with the fields, so column i holds field i in both stores, as
        // Value, OldValue and FieldChanged expect.
        kinds.push_back(data::storageOf(d.DataType));
    }
    const int n = p.Fields.Count();
    auto values = std::make_shared<data::RowStore>(kinds);
    auto old = std::make_shared<data::RowStore>(kinds);
    const QCborArray rows = top[3].toArray();
    p.Rows.reserve(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (!rows[r].isArray()) Bad(QStringLiteral("row %1 is malformed").arg(r + 1));
        const QCborArray row = rows[r].toArray();
        if (row.isEmpty() || !row[0].isInteger() || row[0].toInteger() < usUnmodified || row[0].toInteger() > usDeleted)
            Bad(QStringLiteral("row %1 has a bad status").arg(r + 1));
        TPacketRow pr;
        pr.Status = TUpdateStatus(row[0].toInteger());
        const qsizetype expected = 1 + n * (pr.Status == usModified ? 2 : 1);
        if (row.size() != expected) Bad(QStringLiteral("row %1 has %2 values, %3 expected").arg(r + 1).arg(row.size() - 1).arg(expected - 1));
        pr.Slot = values->appendRow();
        for (int i = 0; i < n; ++i) readValue(row[1 + i], values->col(i), pr.Slot, int(r), i);
        if (pr.Status == usModified) {
            // The old store has rows for modified ones only, so the two slots drift apart: if the
            // first row is unmodified and the second modified, the second has Slot 1 and OldSlot
            // 0.
            pr.OldSlot = int32_t(old->appendRow());
            // The originals start after the status and the n current values: with three fields, at
            // item 4.
            for (int i = 0; i < n; ++i) readValue(row[1 + n + i], old->col(i), uint32_t(pr.OldSlot), int(r), i);
        }
        p.Rows.push_back(pr);
    }
    // From here on the stores are reached through pointers to const, and copies of the packet
    // share them instead of copying the rows.
    p.Values = std::move(values);
    p.OldValues = std::move(old);
    return p;
}

QByteArray data::packetToBytes(const TDataPacket& packet) { return packet.ToBytes(); }
TDataPacket data::packetFromBytes(const QByteArray& bytes) { return TDataPacket::FromBytes(bytes); }
