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

namespace net {

struct PacketField {
    QString Name;
    QString Type;
    int Size = 0;  // characters of a text column; 0: unknown (then at least 255)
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
    int Index = 0;    // the row's place in the delta packet
    QVariantMap Old;  // key (and original) values of a modified or deleted row
    QVariantMap New;  // the inserted row, or the changed fields of a modified one
};

struct Delta {
    QList<DeltaRow> Rows;
};

// The changes of a delta packet (a client dataset's Delta) in row order;
// unchanged rows are left out but keep their place in `Index`.
Delta DecodeDelta(const QByteArray& bytes);  // raises ETransportError

// A provider's command parameters, as the ParamReader stream value carries
// them: CBOR [[name, value], ...].
using NamedValues = QList<QPair<QString, QVariant>>;
QByteArray EncodeParams(const NamedValues& params);
NamedValues DecodeParams(const QByteArray& bytes);  // raises ETransportError

// The refused rows of an apply (their index in the delta and the message), as
// the result of AS_ApplyUpdates carries them: a packet of ROW and MESSAGE.
QByteArray EncodeApplyErrors(const QList<QPair<int, QString>>& errors);
QList<QPair<int, QString>> DecodeApplyErrors(const QByteArray& bytes);

}  // namespace net
