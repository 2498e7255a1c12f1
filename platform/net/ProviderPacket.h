#pragma once
// The rows a provider answers and the changes a client sends back, as bytes.
// Calls carry both as opaque variant bytes; this is the layout the server's
// providers write and read until the client dataset's own data packet takes its
// place (the provider code reaches it only through these functions).
//
//   packet: CBOR {"f": [[name, type], ...], "r": [[value, ...], ...]}
//   delta:  CBOR {"d": [{"k": "i"|"m"|"d", "o": {field: old value}, "n": {field: new value}}, ...]}
//
// Types: "string", "integer", "float", "datetime", "boolean", "blob". Values
// travel as the call values do (a date-time as the tagged day count).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace net {

struct PacketField {
    QString Name;
    QString Type;
    bool operator==(const PacketField&) const = default;
};

struct PacketTable {
    QList<PacketField> Fields;
    QList<QVariantList> Rows;
    int FieldIndex(const QString& name) const;
};

QByteArray EncodePacket(const PacketTable& table);
PacketTable DecodePacket(const QByteArray& bytes);  // raises ETransportError

enum class ChangeKind { Insert, Modify, Delete };

struct DeltaRow {
    ChangeKind Kind = ChangeKind::Insert;
    QVariantMap Old;  // key (and original) values of a modified or deleted row
    QVariantMap New;  // the inserted row, or the changed fields of a modified one
};

struct Delta {
    QList<DeltaRow> Rows;
};

QByteArray EncodeDelta(const Delta& delta);
Delta DecodeDelta(const QByteArray& bytes);  // raises ETransportError

}  // namespace net
