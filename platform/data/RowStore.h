#pragma once
// Packed storage of dataset rows. A row is a fixed-size record: a null bit per
// column, then each value at its own width (integers of 1, 2, 4 or 8 bytes,
// doubles, and a {place, length} reference into the store's UTF-16 text pool).
// Rows and texts live in fixed-size blocks, so the store grows without moving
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

enum class TStorageKind : uint8_t { Int8, Int16, Int32, Int64, Double, String, Bytes };

class TRowStore;

class TColumn {
public:
    TStorageKind Kind() const { return kind_; }
    bool IsText() const { return kind_ == TStorageKind::String || kind_ == TStorageKind::Bytes; }

    inline bool IsNull(uint32_t slot) const;
    inline void SetNull(uint32_t slot, bool null);
    inline int64_t GetInt(uint32_t slot) const;
    inline double GetDouble(uint32_t slot) const;
    inline QStringView GetString(uint32_t slot) const;
    // Writes a text into a row of this column's store (in place when the old text is not shorter).
    inline void PutString(char* row, QStringView v);
    // Writes a value of the column's own width straight into a row and clears its null bit.
    template <class T>
    void Put(char* row, T v) const
    {
        std::memcpy(row + offset_, &v, sizeof(T));
        row[nullByte_] = char(uint8_t(row[nullByte_]) & ~nullBit_);
    }
    QByteArray GetBytes(uint32_t slot) const;

    // Setters clear the null bit.
    inline void SetInt(uint32_t slot, int64_t v);
    inline void SetDouble(uint32_t slot, double v);
    void SetString(uint32_t slot, QStringView v);
    void SetBytes(uint32_t slot, const QByteArray& v);
    void CopyValue(uint32_t dst, const TColumn& src, uint32_t srcSlot);

private:
    friend class TRowStore;
    inline const char* At(uint32_t slot) const;
    inline char* At(uint32_t slot);
    void SetText(uint32_t slot, const char16_t* p, uint32_t len, uint32_t byteLen);

    TRowStore* store_ = nullptr;
    uint32_t offset_ = 0;
    uint16_t index_ = 0;
    TStorageKind kind_ = TStorageKind::Int32;
    uint8_t nullBit_ = 1;    // 1 << (index_ & 7)
    uint16_t nullByte_ = 0;  // index_ >> 3
};

class TRowStore {
public:
    static constexpr uint32_t kRowShift = 11;  // rows per block: 2048
    static constexpr uint32_t kPoolShift = 15;  // text units per pool block: 32768

    TRowStore() = default;
    explicit TRowStore(const std::vector<TStorageKind>& kinds);
    TRowStore(const TRowStore& o);
    TRowStore(TRowStore&& o) noexcept;
    TRowStore& operator=(const TRowStore& o);
    TRowStore& operator=(TRowStore&& o) noexcept;

    uint32_t RowCount() const { return rows_; }
    // Whether any value of the row is null (one bit per column, tested a byte at a time).
    bool HasNull(uint32_t slot) const
    {
        if (nullBytes_ == 0) return false;
        const char* row = Row(slot);
        for (uint32_t i = 0; i + 1 < nullBytes_; ++i)
            if (row[i]) return true;
        return uint8_t(row[nullBytes_ - 1]) & lastNullMask_;
    }
    int ColumnCount() const { return int(cols_.size()); }
    TColumn& Col(int i) { return cols_[size_t(i)]; }
    const TColumn& Col(int i) const { return cols_[size_t(i)]; }

    uint32_t AppendRow();  // all null
    uint32_t AppendCopy(const TRowStore& src, uint32_t srcSlot);
    void CopyRow(uint32_t dst, const TRowStore& src, uint32_t srcSlot);
    // The store's size, to drop rows appended after it (with their texts).
    struct TMark {
        uint32_t Rows = 0;
        size_t PoolBlocks = 0;
        int32_t PoolBlock = -1;
        uint32_t PoolUsed = 0;
        size_t PoolUnits = 0;
    };
    TMark Mark() const { return {rows_, poolBlocks_.size(), poolBlock_, poolUsed_, poolUnits_}; }
    void Rollback(const TMark& m);
    void Clear();  // no rows, empty text pool
    void ClearRow(uint32_t slot);
    size_t MemoryBytes() const;

    char* Row(uint32_t slot) { return rowBlocks_[slot >> kRowShift].get() + size_t(slot & ((1u << kRowShift) - 1)) * stride_; }
    const char* Row(uint32_t slot) const
    {
        return rowBlocks_[slot >> kRowShift].get() + size_t(slot & ((1u << kRowShift) - 1)) * stride_;
    }
    const char16_t* Text(uint32_t place) const
    {
        return poolBlocks_[place >> kPoolShift].get() + (place & ((1u << kPoolShift) - 1));
    }
    char16_t* Text(uint32_t place) { return poolBlocks_[place >> kPoolShift].get() + (place & ((1u << kPoolShift) - 1)); }

private:
    friend class TColumn;
    void Rebind();
    void CopyFrom(const TRowStore& o);
    uint32_t AllocText(uint32_t units);  // place of `units` contiguous pool units
    void CopyTexts(uint32_t dst, const TRowStore& src, uint32_t srcSlot, const uint32_t* oldRefs);

    std::vector<TColumn> cols_;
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

inline const char* TColumn::At(uint32_t slot) const { return static_cast<const TRowStore*>(store_)->Row(slot); }
inline char* TColumn::At(uint32_t slot) { return store_->Row(slot); }

inline bool TColumn::IsNull(uint32_t slot) const { return uint8_t(At(slot)[nullByte_]) & nullBit_; }

inline void TColumn::SetNull(uint32_t slot, bool null)
{
    char& b = At(slot)[nullByte_];
    b = char(null ? (uint8_t(b) | nullBit_) : (uint8_t(b) & ~nullBit_));
}

inline int64_t TColumn::GetInt(uint32_t slot) const
{
    const char* p = At(slot) + offset_;
    switch (kind_) {
    case TStorageKind::Int8: return int8_t(*p);
    case TStorageKind::Int16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case TStorageKind::Int32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case TStorageKind::Int64: { int64_t v; std::memcpy(&v, p, 8); return v; }
    case TStorageKind::Double: { double v; std::memcpy(&v, p, 8); return int64_t(v); }
    default: return 0;
    }
}

inline double TColumn::GetDouble(uint32_t slot) const
{
    if (kind_ != TStorageKind::Double) return double(GetInt(slot));
    double v;
    std::memcpy(&v, At(slot) + offset_, 8);
    return v;
}

inline QStringView TColumn::GetString(uint32_t slot) const
{
    uint32_t ref[2];
    std::memcpy(ref, At(slot) + offset_, 8);
    if (ref[1] == 0) return QStringView(u"", 0);
    return QStringView(static_cast<const TRowStore*>(store_)->Text(ref[0]), qsizetype(ref[1]));
}

inline void TColumn::SetInt(uint32_t slot, int64_t v)
{
    char* p = At(slot) + offset_;
    switch (kind_) {
    case TStorageKind::Int8: { int8_t x = int8_t(v); std::memcpy(p, &x, 1); break; }
    case TStorageKind::Int16: { int16_t x = int16_t(v); std::memcpy(p, &x, 2); break; }
    case TStorageKind::Int32: { int32_t x = int32_t(v); std::memcpy(p, &x, 4); break; }
    case TStorageKind::Int64: std::memcpy(p, &v, 8); break;
    case TStorageKind::Double: { double d = double(v); std::memcpy(p, &d, 8); break; }
    default: return;
    }
    SetNull(slot, false);
}

inline void TColumn::SetDouble(uint32_t slot, double v)
{
    if (kind_ != TStorageKind::Double) {
        SetInt(slot, int64_t(v));
        return;
    }
    std::memcpy(At(slot) + offset_, &v, 8);
    SetNull(slot, false);
}

inline void TColumn::PutString(char* row, QStringView v)
{
    TRowStore& s = *store_;
    const uint32_t len = uint32_t(v.size());
    uint32_t ref[2];
    std::memcpy(ref, row + offset_, 8);
    const bool wasNull = uint8_t(row[nullByte_]) & nullBit_;
    if (wasNull || len > ref[1] || ref[1] == 0) {
        if (len == 0) ref[0] = 0;
        else if (s.poolBlock_ >= 0 && len <= (1u << TRowStore::kPoolShift) / 4 &&
                 s.poolUsed_ + len <= (1u << TRowStore::kPoolShift)) {
            ref[0] = (uint32_t(s.poolBlock_) << TRowStore::kPoolShift) | s.poolUsed_;
            s.poolUsed_ += len;
        } else {
            ref[0] = s.AllocText(len);
        }
    }
    if (len) std::memcpy(s.Text(ref[0]), v.utf16(), size_t(len) * 2);
    ref[1] = len;
    std::memcpy(row + offset_, ref, 8);
    row[nullByte_] = char(uint8_t(row[nullByte_]) & ~nullBit_);
}

// Orders two stored values of columns of the same kind: null first, then by value.
int CompareValues(const TColumn& a, uint32_t sa, const TColumn& b, uint32_t sb, bool caseInsensitive);
