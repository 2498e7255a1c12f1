/*
 * Converts the program's values to CBOR and back, checking each received value against the kind
 * expected at its place. The wire functions build values; the read functions check first and raise
 * EWireKindError, naming the place, when the shape is wrong. Dates, callbacks and JSON carry a tag
 * that sets them apart from plain numbers and text. Variants and the cells of a reader share one
 * pair of converters, which call themselves for nested lists.
 */
#include "platform/net/WireValue.h"

#include <QCborMap>
#include <limits>

namespace net {

namespace {

struct KindEntry {
    ValueKind kind;
    const char* name;
};

// This table serves both directions, kind to name and name to kind. A kind left out of it would be
// shown as "?" and could not be found by name.
constexpr KindEntry kKinds[] = {
    {ValueKind::WideString, "string"},  {ValueKind::AnsiString, "ansistring"},
    {ValueKind::Integer, "integer"},    {ValueKind::Boolean, "boolean"},
    {ValueKind::Double, "double"},      {ValueKind::DateTime, "datetime"},
    {ValueKind::Variant, "variant"},    {ValueKind::DataSetReader, "reader"},
    {ValueKind::StreamValue, "streamvalue"}, {ValueKind::Stream, "stream"},
    {ValueKind::Callback, "callback"},  {ValueKind::Json, "json"},
};

// Being noreturn lets CborToVariant end with a call to it instead of a return value.
[[noreturn]] void Wrong(ValueKind kind, const QString& where)
{
    throw EWireKindError(QStringLiteral("Valor de tipo incorreto em %1: esperado %2.").arg(where, kindName(kind)));
}

bool IsTag(const QCborValue& v, quint64 tag)
{
    return v.isTag() && quint64(v.tag()) == tag;
}

QCborValue VariantToCbor(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QCborValue(QCborValue::Null);
    switch (v.metaType().id()) {
    case QMetaType::QByteArray:
        return QCborValue(v.toByteArray());
    case QMetaType::QString:
        return QCborValue(v.toString());
    case QMetaType::Bool:
        return QCborValue(v.toBool());
    // The listed integer types all widen to 64 bits, so their original width is lost on the wire;
    // the reader picks the width again from the value.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QCborValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(v.toDouble());
    // A date travels in the same tagged form as a date with time, so it comes back as a QDateTime,
    // not as a QDate.
    case QMetaType::QDate:
        return QCborValue(QCborTag(WireTag::DateTime), FromQDate(v.toDate()));
    case QMetaType::QDateTime:
        return QCborValue(QCborTag(WireTag::DateTime), FromQDateTime(v.toDateTime()));
    case QMetaType::QVariantList: {
        QCborArray a;
        for (const QVariant& item : v.toList())
            a.append(VariantToCbor(item));
        return a;
    }
    default:
        // A type without a case goes as its text if Qt can convert it, and the receiver then gets
        // a string: a quint64 arrives that way. Only what has no text form is refused.
        if (v.canConvert<QString>())
            return QCborValue(v.toString());
        throw EWireKindError(QStringLiteral("Valor variante de tipo não suportado: %1").arg(QString::fromLatin1(v.typeName())));
    }
}

QVariant CborToVariant(const QCborValue& v, const QString& where)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    if (v.isByteArray())
        return v.toByteArray();
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool();
    if (v.isInteger()) {
        const qint64 i = v.toInteger();
        // Values that fit become int and the others stay 64-bit: 2147483647 comes back as int,
        // 2147483648 as qint64. Code that inspects the variant's type must expect both.
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return int(i);
        return i;
    }
    if (v.isDouble())
        return v.toDouble();
    if (IsTag(v, WireTag::DateTime) && v.taggedValue().isDouble())
        return QVariant::fromValue(ToQDateTime(v.taggedValue().toDouble()));
    // Nested items are reported under the same place as the outer value, so the error does not say
    // which item was wrong.
    if (v.isArray()) {
        QVariantList list;
        for (const QCborValue& item : v.toArray())
            list.append(CborToVariant(item, where));
        return list;
    }
    Wrong(ValueKind::Variant, where);
}

}  // namespace

QString kindName(ValueKind kind)
{
    for (const auto& e : kKinds)
        if (e.kind == kind)
            return QString::fromLatin1(e.name);
    return QStringLiteral("?");
}

std::optional<ValueKind> kindFromName(const QString& name)
{
    for (const auto& e : kKinds)
        if (name == QLatin1String(e.name))
            return e.kind;
    return std::nullopt;
}

QCborValue wireString(const QString& v) { return QCborValue(v); }
QCborValue wireInteger(int v) { return QCborValue(qint64(v)); }
QCborValue wireBoolean(bool v) { return QCborValue(v); }
QCborValue wireDouble(double v) { return QCborValue(v); }
QCborValue wireDateTime(TDateTime v) { return QCborValue(QCborTag(WireTag::DateTime), QCborValue(v)); }
QCborValue wireVariant(const QVariant& v) { return VariantToCbor(v); }

// A null pointer goes as CBOR null, unlike a reader without rows, which is still a map with its
// columns. Column names go once and cells by position: columns A and B with one row give
// {"c":["A","B"],"r":[[1,"x"]]}.
QCborValue wireReader(const DataSetReader* v)
{
    if (!v)
        return QCborValue(QCborValue::Null);
    QCborArray rows;
    for (const QVariantList& row : v->Rows) {
        QCborArray r;
        for (const QVariant& cell : row)
            r.append(VariantToCbor(cell));
        rows.append(r);
    }
    QCborMap m;
    m.insert(QStringLiteral("c"), QCborArray::fromStringList(v->Columns));
    m.insert(QStringLiteral("r"), rows);
    return m;
}

// No value and an empty value stay distinct: nullopt becomes null, an empty array an empty byte
// string.
QCborValue wireStreamValue(const std::optional<QByteArray>& v)
{
    return v ? QCborValue(*v) : QCborValue(QCborValue::Null);
}

QCborValue wireStream(const QByteArray& v) { return QCborValue(v); }
QCborValue wireCallback(int number) { return QCborValue(QCborTag(WireTag::Callback), QCborValue(qint64(number))); }

QCborValue wireJson(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QCborValue(QCborValue::Null);
    return QCborValue(QCborTag(WireTag::Json), QCborValue::fromJsonValue(v));
}

// Returns quietly when the value fits the kind and raises otherwise. Most read functions call it
// first, so their conversions can rely on the type and range tested here.
void checkKind(const QCborValue& v, ValueKind kind, const QString& where)
{
    switch (kind) {
    case ValueKind::WideString:
    case ValueKind::AnsiString:
        if (!v.isString())
            Wrong(kind, where);
        return;
    case ValueKind::Integer:
        // CBOR integers are 64-bit; the range test makes the later cast to int lossless.
        if (!v.isInteger() || v.toInteger() < std::numeric_limits<int>::min() ||
            v.toInteger() > std::numeric_limits<int>::max())
            Wrong(kind, where);
        return;
    case ValueKind::Boolean:
        if (!v.isBool())
            Wrong(kind, where);
        return;
    case ValueKind::Double:
        // A whole number may arrive as an integer, so 3 is accepted where a double is expected.
        if (!v.isDouble() && !v.isInteger())
            Wrong(kind, where);
        return;
    case ValueKind::DateTime:
        if (!(IsTag(v, WireTag::DateTime) && (v.taggedValue().isDouble() || v.taggedValue().isInteger())))
            Wrong(kind, where);
        return;
    case ValueKind::Variant:
        // The conversion runs only for the error it may raise, and its result is dropped. The
        // reader kind below is checked in the same way.
        CborToVariant(v, where);
        return;
    case ValueKind::DataSetReader:
        readReader(v, where);
        return;
    case ValueKind::StreamValue:
        if (!v.isNull() && !v.isByteArray())
            Wrong(kind, where);
        return;
    case ValueKind::Stream:
        if (!v.isByteArray())
            Wrong(kind, where);
        return;
    case ValueKind::Callback:
        if (!v.isNull() && !(IsTag(v, WireTag::Callback) && v.taggedValue().isInteger()))
            Wrong(kind, where);
        return;
    case ValueKind::Json:
        // Only the tag is tested; the content under it is not examined here.
        if (!v.isNull() && !IsTag(v, WireTag::Json))
            Wrong(kind, where);
        return;
    }
}

QString readString(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::WideString, where);
    return v.toString();
}

int readInteger(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::Integer, where);
    return int(v.toInteger());
}

bool readBoolean(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::Boolean, where);
    return v.toBool();
}

double readDouble(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::Double, where);
    return v.isInteger() ? double(v.toInteger()) : v.toDouble();
}

TDateTime readDateTime(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::DateTime, where);
    const QCborValue t = v.taggedValue();
    return t.isInteger() ? double(t.toInteger()) : t.toDouble();
}

// Converts directly, since checkKind would run this same conversion and do the work twice.
QVariant readVariant(const QCborValue& v, const QString& where)
{
    return CborToVariant(v, where);
}

DataSetReader readReader(const QCborValue& v, const QString& where, bool* isNull)
{
    // A null value and an empty map of columns and rows both return an empty reader; this flag is
    // how a caller tells them apart. It is set before the shape is checked.
    if (isNull)
        *isNull = v.isNull();
    if (v.isNull())
        return {};
    if (!v.isMap())
        Wrong(ValueKind::DataSetReader, where);
    const QCborMap m = v.toMap();
    const QCborValue cols = m.value(QStringLiteral("c"));
    const QCborValue rows = m.value(QStringLiteral("r"));
    if (!cols.isArray() || !rows.isArray())
        Wrong(ValueKind::DataSetReader, where);
    DataSetReader r;
    for (const QCborValue& c : cols.toArray()) {
        if (!c.isString())
            Wrong(ValueKind::DataSetReader, where);
        r.Columns << c.toString();
    }
    for (const QCborValue& row : rows.toArray()) {
        // Cells carry no names, so a row must have exactly as many as there are columns: with two
        // columns, a row of one or three cells is refused.
        if (!row.isArray() || row.toArray().size() != r.Columns.size())
            Wrong(ValueKind::DataSetReader, where);
        QVariantList values;
        for (const QCborValue& cell : row.toArray())
            values.append(CborToVariant(cell, where));
        r.Rows.append(values);
    }
    return r;
}

std::optional<QByteArray> readStreamValue(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::StreamValue, where);
    if (v.isNull())
        return std::nullopt;
    return v.toByteArray();
}

QByteArray readStream(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::Stream, where);
    return v.toByteArray();
}

int readCallback(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::Callback, where);
    // Null is a valid callback value and reads as -1, so callers must test for that before using
    // the number.
    return v.isNull() ? -1 : int(v.taggedValue().toInteger());
}

QJsonValue readJson(const QCborValue& v, const QString& where)
{
    checkKind(v, ValueKind::Json, where);
    // Null JSON is sent without the tag, so it has to be answered before the tagged content is
    // read.
    if (v.isNull())
        return QJsonValue(QJsonValue::Null);
    return v.taggedValue().toJsonValue();
}

}  // namespace net
