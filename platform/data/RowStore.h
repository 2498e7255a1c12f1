#pragma once
// Packed storage of dataset rows. A row is a fixed-size record: a null bit per
// column, then each value at its own width (integers of 1, 2, 4 or 8 bytes,
// doubles, and a {place, length} reference into the store's UTF-16 text pool).
// rows and texts live in fixed-size blocks, so the store grows without moving
// what it holds and wastes at most one block. Appending a row is one copy of its
// bytes plus its texts. Columns are accessors over the rows.
#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <vector>

namespace data {

enum class StorageKind : uint8_t { Int8, Int16, Int32, Int64, Double, String, Bytes };

class RowStore;

class Column {
public:
    StorageKind kind() const { return kind_; }
    bool isText() const { return kind_ == StorageKind::String || kind_ == StorageKind::Bytes; }

    inline bool isNull(uint32_t slot) const;
    inline void setNull(uint32_t slot, bool null);
    inline int64_t getInt(uint32_t slot) const;
    inline double getDouble(uint32_t slot) const;
    inline QStringView getString(uint32_t slot) const;
    // Writes a text into a row of this column's store (in place when the old text is not shorter).
    inline void putString(char* row, QStringView v);
    // Writes a value of the column's own width straight into a row and clears its null bit.
    template <class T>
    void put(char* row, T v) const
    {
        std::memcpy(row + offset_, &v, sizeof(T));
        row[nullByte_] = char(uint8_t(row[nullByte_]) & ~nullBit_);
    }
    QByteArray getBytes(uint32_t slot) const;

    // Setters clear the null bit.
    inline void setInt(uint32_t slot, int64_t v);
    inline void setDouble(uint32_t slot, double v);
    void setString(uint32_t slot, QStringView v);
    void setBytes(uint32_t slot, const QByteArray& v);
    void copyValue(uint32_t dst, const Column& src, uint32_t srcSlot);

private:
    friend class RowStore;
    inline const char* at(uint32_t slot) const;
    inline char* at(uint32_t slot);
    void setText(uint32_t slot, const char16_t* p, uint32_t len, uint32_t byteLen);

    RowStore* store_ = nullptr;
    uint32_t offset_ = 0;
    uint16_t index_ = 0;
    StorageKind kind_ = StorageKind::Int32;
    uint8_t nullBit_ = 1;    // 1 << (index_ & 7)
    uint16_t nullByte_ = 0;  // index_ >> 3
};

class RowStore {
public:
    static constexpr uint32_t kRowShift = 11;  // rows per block: 2048
    static constexpr uint32_t kPoolShift = 15;  // text units per pool block: 32768

    RowStore() = default;
    explicit RowStore(const std::vector<StorageKind>& kinds);
    RowStore(const RowStore& o);
    RowStore(RowStore&& o) noexcept;
    RowStore& operator=(const RowStore& o);
    RowStore& operator=(RowStore&& o) noexcept;

    uint32_t rowCount() const { return rows_; }
    // Whether any value of the row is null (one bit per column, tested a byte at a time).
    bool hasNull(uint32_t slot) const
    {
        if (nullBytes_ == 0) return false;
        const char* row = rowBytes(slot);
        for (uint32_t i = 0; i + 1 < nullBytes_; ++i)
            if (row[i]) return true;
        return uint8_t(row[nullBytes_ - 1]) & lastNullMask_;
    }
    int columnCount() const { return int(cols_.size()); }
    Column& col(int i) { return cols_[size_t(i)]; }
    const Column& col(int i) const { return cols_[size_t(i)]; }

    uint32_t appendRow();  // all null
    uint32_t appendCopy(const RowStore& src, uint32_t srcSlot);
    void copyRow(uint32_t dst, const RowStore& src, uint32_t srcSlot);
    // The store's size, to drop rows appended after it (with their texts).
    struct Mark {
        uint32_t rows = 0;
        size_t poolBlocks = 0;
        int32_t poolBlock = -1;
        uint32_t poolUsed = 0;
        size_t poolUnits = 0;
    };
    Mark mark() const { return {rows_, poolBlocks_.size(), poolBlock_, poolUsed_, poolUnits_}; }
    void rollback(const Mark& m);
    void clear();  // no rows, empty text pool
    void clearRow(uint32_t slot);
    size_t memoryBytes() const;

    char* rowBytes(uint32_t slot) { return rowBlocks_[slot >> kRowShift].get() + size_t(slot & ((1u << kRowShift) - 1)) * stride_; }
    const char* rowBytes(uint32_t slot) const
    {
        return rowBlocks_[slot >> kRowShift].get() + size_t(slot & ((1u << kRowShift) - 1)) * stride_;
    }
    const char16_t* textAt(uint32_t place) const
    {
        return poolBlocks_[place >> kPoolShift].get() + (place & ((1u << kPoolShift) - 1));
    }
    char16_t* textAt(uint32_t place) { return poolBlocks_[place >> kPoolShift].get() + (place & ((1u << kPoolShift) - 1)); }

private:
    friend class Column;
    void rebind();
    void copyFrom(const RowStore& o);
    uint32_t allocText(uint32_t units);  // place of `units` contiguous pool units
    void copyTexts(uint32_t dst, const RowStore& src, uint32_t srcSlot, const uint32_t* oldRefs);

    std::vector<Column> cols_;
    std::vector<uint16_t> textCols_;
    uint32_t stride_ = 0;
    uint32_t nullBytes_ = 0;
    uint8_t lastNullMask_ = 0;  // bits of the last null byte that belong to columns
    uint32_t rows_ = 0;
    std::vector<std::unique_ptr<char[]>> rowBlocks_;
    std::vector<std::unique_ptr<char16_t[]>> poolBlocks_;
    std::vector<uint32_t> poolBlockUnits_;  // size of each pool block (a long text gets a block of its own)
    int32_t poolBlock_ = -1;  // block that takes short texts
    uint32_t poolUsed_ = 0;   // units used in it
    size_t poolUnits_ = 0;    // units allocated in all blocks
};

inline const char* Column::at(uint32_t slot) const { return static_cast<const RowStore*>(store_)->rowBytes(slot); }
inline char* Column::at(uint32_t slot) { return store_->rowBytes(slot); }

inline bool Column::isNull(uint32_t slot) const { return uint8_t(at(slot)[nullByte_]) & nullBit_; }

inline void Column::setNull(uint32_t slot, bool null)
{
    char& b = at(slot)[nullByte_];
    b = char(null ? (uint8_t(b) | nullBit_) : (uint8_t(b) & ~nullBit_));
}

inline int64_t Column::getInt(uint32_t slot) const
{
    const char* p = at(slot) + offset_;
    switch (kind_) {
    case StorageKind::Int8: return int8_t(*p);
    case StorageKind::Int16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case StorageKind::Int32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case StorageKind::Int64: { int64_t v; std::memcpy(&v, p, 8); return v; }
    case StorageKind::Double: { double v; std::memcpy(&v, p, 8); return int64_t(v); }
    default: return 0;
    }
}

inline double Column::getDouble(uint32_t slot) const
{
    if (kind_ != StorageKind::Double) return double(getInt(slot));
    double v;
    std::memcpy(&v, at(slot) + offset_, 8);
    return v;
}

inline QStringView Column::getString(uint32_t slot) const
{
    uint32_t ref[2];
    std::memcpy(ref, at(slot) + offset_, 8);
    if (ref[1] == 0) return QStringView(u"", 0);
    return QStringView(static_cast<const RowStore*>(store_)->textAt(ref[0]), qsizetype(ref[1]));
}

inline void Column::setInt(uint32_t slot, int64_t v)
{
    char* p = at(slot) + offset_;
    switch (kind_) {
    case StorageKind::Int8: { int8_t x = int8_t(v); std::memcpy(p, &x, 1); break; }
    case StorageKind::Int16: { int16_t x = int16_t(v); std::memcpy(p, &x, 2); break; }
    case StorageKind::Int32: { int32_t x = int32_t(v); std::memcpy(p, &x, 4); break; }
    case StorageKind::Int64: std::memcpy(p, &v, 8); break;
    case StorageKind::Double: { double d = double(v); std::memcpy(p, &d, 8); break; }
    default: return;
    }
    setNull(slot, false);
}

inline void Column::setDouble(uint32_t slot, double v)
{
    if (kind_ != StorageKind::Double) {
        setInt(slot, int64_t(v));
        return;
    }
    std::memcpy(at(slot) + offset_, &v, 8);
    setNull(slot, false);
}

inline void Column::putString(char* row, QStringView v)
{
    RowStore& s = *store_;
    const uint32_t len = uint32_t(v.size());
    uint32_t ref[2];
    std::memcpy(ref, row + offset_, 8);
    const bool wasNull = uint8_t(row[nullByte_]) & nullBit_;
    if (wasNull || len > ref[1] || ref[1] == 0) {
        if (len == 0) ref[0] = 0;
        else if (s.poolBlock_ >= 0 && len <= (1u << RowStore::kPoolShift) / 4 &&
                 s.poolUsed_ + len <= (1u << RowStore::kPoolShift)) {
            ref[0] = (uint32_t(s.poolBlock_) << RowStore::kPoolShift) | s.poolUsed_;
            s.poolUsed_ += len;
        } else {
            ref[0] = s.allocText(len);
        }
    }
    if (len) std::memcpy(s.textAt(ref[0]), v.utf16(), size_t(len) * 2);
    ref[1] = len;
    std::memcpy(row + offset_, ref, 8);
    row[nullByte_] = char(uint8_t(row[nullByte_]) & ~nullBit_);
}

// Orders two stored values of columns of the same kind: null first, then by value.
int compareValues(const Column& a, uint32_t sa, const Column& b, uint32_t sb, bool caseInsensitive);

}  // namespace data
