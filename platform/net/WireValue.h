#pragma once
// Typed values of a server-method call and how each travels in CBOR.
//
//   kind            CBOR
//   WideString      text string                 (AnsiString travels the same way)
//   Integer         integer (32-bit range)
//   Boolean         true / false
//   Double          float (an integer is accepted)
//   DateTime        tag 40961 over the day count (float)
//   Variant         any value: null, text, number, boolean, bytes (data packets
//                   and deltas), date-time tag, array of variants
//   DataSetReader   map {"c": [column names], "r": [[row values]...]} or null
//   StreamValue     bytes or null (in and out)
//   Stream          bytes
//   Callback        tag 40962 over the callback's number in the call
//   Json            tag 40963 over the JSON value as CBOR, or null (objects
//                   the platform marshalled to JSON)
//
// Readers check the kind and raise EWireKindError naming the position.
#include <QCborArray>
#include <QCborValue>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "platform/data/DateTime.h"
#include "platform/net/TransportFilters.h"

namespace net {

enum class ValueKind {
    WideString,
    AnsiString,
    Integer,
    Boolean,
    Double,
    DateTime,
    Variant,
    DataSetReader,
    StreamValue,
    Stream,
    Callback,
    Json,
};

// The kind's name in method tables and in error texts.
QString kindName(ValueKind kind);
std::optional<ValueKind> kindFromName(const QString& name);

namespace WireTag {
constexpr quint64 DateTime = 40961;
constexpr quint64 Callback = 40962;
constexpr quint64 Json = 40963;
}  // namespace WireTag

// A value of the wrong kind (or missing) at a call position.
class EWireKindError : public Exception {
public:
    using Exception::Exception;
};

// Rows handed over as a dataset reader (the platform sent a reader over a
// dataset; here the columns and the rows travel).
struct DataSetReader {
    QStringList Columns;
    QList<QVariantList> Rows;
    bool operator==(const DataSetReader&) const = default;
};

// Writers.
QCborValue wireString(const QString& v);
QCborValue wireInteger(int v);
QCborValue wireBoolean(bool v);
QCborValue wireDouble(double v);
QCborValue wireDateTime(TDateTime v);
QCborValue wireVariant(const QVariant& v);
QCborValue wireReader(const DataSetReader* v);
QCborValue wireStreamValue(const std::optional<QByteArray>& v);
QCborValue wireStream(const QByteArray& v);
QCborValue wireCallback(int number);
QCborValue wireJson(const QJsonValue& v);

// Readers: `where` names the position for the error text.
QString readString(const QCborValue& v, const QString& where);
int readInteger(const QCborValue& v, const QString& where);
bool readBoolean(const QCborValue& v, const QString& where);
double readDouble(const QCborValue& v, const QString& where);
TDateTime readDateTime(const QCborValue& v, const QString& where);
QVariant readVariant(const QCborValue& v, const QString& where);
DataSetReader readReader(const QCborValue& v, const QString& where, bool* isNull = nullptr);
std::optional<QByteArray> readStreamValue(const QCborValue& v, const QString& where);
QByteArray readStream(const QCborValue& v, const QString& where);
int readCallback(const QCborValue& v, const QString& where);  // -1 for a nil callback
QJsonValue readJson(const QCborValue& v, const QString& where);

// Checks that a value may be read as `kind` (used by the server's dispatch).
void checkKind(const QCborValue& v, ValueKind kind, const QString& where);

}  // namespace net
