#pragma once
// A data packet: the field definitions, the rows and the change log of a client
// dataset, as a value. It is what `Data` and `Delta` give, what a provider sends
// and receives, and what the wire carries as CBOR bytes.
#include "platform/data/Field.h"
#include "platform/data/RowStore.h"
#include <QByteArray>
#include <memory>
#include <vector>

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };

// A packet's bytes could not be read; nothing was changed.
class EMalformedPacket : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

struct TPacketRow {
    uint32_t Slot = 0;     // values (for a deleted row: the values it had when read)
    int32_t OldSlot = -1;  // original values of a modified row, in OldValues
    TUpdateStatus Status = usUnmodified;
};

class TDataPacket {
public:
    TFieldDefs Fields;
    std::vector<TPacketRow> Rows;
    std::shared_ptr<const data::RowStore> Values;
    std::shared_ptr<const data::RowStore> OldValues;

    bool IsNull() const { return Fields.IsEmpty(); }
    int RowCount() const { return int(Rows.size()); }
    int ChangeCount() const;
    QVariant Value(int row, int field) const;
    QVariant OldValue(int row, int field) const;  // the value before the change (the value itself when unchanged)
    // Whether a modified row's field differs from its original value.
    bool FieldChanged(int row, int field) const;
    int FieldIndex(const QString& name) const { return Fields.IndexOf(name); }

    QByteArray ToBytes() const;
    static TDataPacket FromBytes(const QByteArray& bytes);  // EMalformedPacket on bad bytes
};

namespace data {

QByteArray packetToBytes(const TDataPacket& packet);
TDataPacket packetFromBytes(const QByteArray& bytes);

// Reads a stored value as a variant of the field type's natural Qt type.
QVariant storedValue(const Column& col, uint32_t slot, TFieldType type);
// What a field of the type keeps of a number: a date its day, a time its time of day,
// a date-time the moment to the millisecond, a BCD the value at its scale (`size`
// decimals; 0 means the default of 4). Other types keep the value as it is.
double storedNumber(TFieldType type, int size, double v);
// Writes a variant into a stored value, converting to the field type (EConvertError when it cannot).
void storeValue(Column& col, uint32_t slot, TFieldType type, const QVariant& v, int size = 0);

}  // namespace data
