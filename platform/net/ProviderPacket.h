#pragma once
// The rows a provider answers and the changes a client sends back, as the bytes
// calls carry (variant values): the client dataset's data packets
// (TDataPacket::ToBytes). The server side sees them through these plain forms:
// a table of typed columns and rows, and a delta as a list of row changes.
//
// Column types: "string", "integer", "largeint", "float", "datetime",
// "boolean", "blob".
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "platform/data/Field.h"

namespace net {

struct PacketField {
    QString name;
    QString type;
    int size = 0;  // characters of a text column; 0: unknown (then at least 255)
    bool operator==(const PacketField&) const = default;
};

struct PacketTable {
    QList<PacketField> fields;
    QList<QVariantList> rows;
    int fieldIndex(const QString& name) const;
};

// The table's rows are let go as they are copied into the packet: move a
// large table in.
QByteArray encodePacket(PacketTable table);
PacketTable decodePacket(const QByteArray& bytes);  // raises ETransportError

enum class ChangeKind { Insert, Modify, Delete };

struct DeltaRow {
    ChangeKind kind = ChangeKind::Insert;
    int index = 0;    // the row's place in the delta packet
    QVariantMap oldValues;  // key (and original) values of a modified or deleted row
    QVariantMap newValues;  // the inserted row, or the changed fields of a modified one
};

// A field of a delta packet as the client's dataset declared it. Its type and
// size say how the client kept what it read (a date-time to the millisecond,
// a date to the day, a BCD value to its decimals), so that a row's original
// value can be compared with what the database holds.
struct DeltaField {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
};

struct Delta {
    QList<DeltaRow> rows;
    QList<DeltaField> fields;
    // The field of that name (any case); nullptr when the packet has none.
    const DeltaField* field(const QString& name) const;
};

// The changes of a delta packet (a client dataset's Delta) in row order;
// unchanged rows are left out but keep their place in `index`.
Delta decodeDelta(const QByteArray& bytes);  // raises ETransportError

// A provider's command parameters, as the ParamReader stream value carries
// them: CBOR [[name, value], ...].
using NamedValues = QList<QPair<QString, QVariant>>;
QByteArray encodeParams(const NamedValues& params);
NamedValues decodeParams(const QByteArray& bytes);  // raises ETransportError

// One refused row of an apply: its index in the delta, the message and, when
// the provider could read it, the row as the table holds it now (a packet of
// one row, encodePacket; empty when unknown or gone).
struct ApplyErrorRow {
    int row = 0;
    QString message;
    QByteArray current;
    bool deleted = false;  // refused because the table no longer holds the row
    bool applied = false;  // not refused: `current` is the row as stored after the change
};

// The answer of AS_ApplyUpdates: a packet of ROW, MESSAGE, CURRENT, DELETED
// and APPLIED. The refused rows carry their message and, when read again,
// their stored row; an applied row read back carries only the stored row. A
// packet without CURRENT reads as unknown, one without DELETED or APPLIED as
// false.
QByteArray encodeApplyErrors(const QList<ApplyErrorRow>& errors);
QList<ApplyErrorRow> decodeApplyErrors(const QByteArray& bytes);

}  // namespace net
