#pragma once
// Column storage of dataset rows. Each column keeps its values packed by type
// (integers at their own width, doubles, UTF-16 text in a pool) with one null
// bit per row, so a row costs little more than its raw values.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <vector>

enum class TStorageKind : uint8_t { Int8, Int16, Int32, Int64, Double, String, Bytes };

class TColumn {
public:
    explicit TColumn(TStorageKind kind = TStorageKind::Int32);

    TStorageKind Kind() const { return kind_; }
    bool IsText() const { return kind_ == TStorageKind::String || kind_ == TStorageKind::Bytes; }

    bool IsNull(uint32_t slot) const { return (nulls_[slot >> 6] >> (slot & 63)) & 1u; }
    void SetNull(uint32_t slot, bool null)
    {
        const uint64_t bit = uint64_t(1) << (slot & 63);
        if (null) nulls_[slot >> 6] |= bit; else nulls_[slot >> 6] &= ~bit;
    }

    int64_t GetInt(uint32_t slot) const
    {
        const char* p = data_.data() + size_t(slot) * width_;
        switch (kind_) {
        case TStorageKind::Int8: return int8_t(*p);
        case TStorageKind::Int16: { int16_t v; std::memcpy(&v, p, 2); return v; }
        case TStorageKind::Int32: { int32_t v; std::memcpy(&v, p, 4); return v; }
        case TStorageKind::Int64: { int64_t v; std::memcpy(&v, p, 8); return v; }
        case TStorageKind::Double: { double v; std::memcpy(&v, p, 8); return int64_t(v); }
        default: return 0;
        }
    }
    double GetDouble(uint32_t slot) const
    {
        if (kind_ != TStorageKind::Double) return double(GetInt(slot));
        double v;
        std::memcpy(&v, data_.data() + size_t(slot) * 8, 8);
        return v;
    }
    QStringView GetString(uint32_t slot) const
    {
        uint32_t ref[2];
        std::memcpy(ref, data_.data() + size_t(slot) * 8, 8);
        return QStringView(pool_.data() + ref[0], qsizetype(ref[1]));
    }
    QByteArray GetBytes(uint32_t slot) const;

    // Setters clear the null bit.
    void SetInt(uint32_t slot, int64_t v);
    void SetDouble(uint32_t slot, double v);
    void SetString(uint32_t slot, QStringView v);
    void SetBytes(uint32_t slot, const QByteArray& v);

    void Resize(uint32_t rows);  // new rows are null
    void CopyValue(uint32_t dst, const TColumn& src, uint32_t srcSlot);
    void ClearPool();  // only for a column whose rows are all rewritten
    size_t MemoryBytes() const;

private:
    void SetText(uint32_t slot, const char16_t* p, uint32_t len);

    TStorageKind kind_;
    uint8_t width_;
    std::vector<char> data_;
    std::vector<uint64_t> nulls_;
    std::vector<char16_t> pool_;
};

// A table of rows with one column per stored field.
class TRowStore {
public:
    TRowStore() = default;
    explicit TRowStore(const std::vector<TStorageKind>& kinds);

    uint32_t RowCount() const { return rows_; }
    int ColumnCount() const { return int(cols_.size()); }
    TColumn& Col(int i) { return cols_[size_t(i)]; }
    const TColumn& Col(int i) const { return cols_[size_t(i)]; }

    uint32_t AppendRow();  // all null
    uint32_t AppendCopy(const TRowStore& src, uint32_t srcSlot);
    void CopyRow(uint32_t dst, const TRowStore& src, uint32_t srcSlot);
    void Reserve(uint32_t rows);
    void Clear();
    void ClearRow(uint32_t slot);
    size_t MemoryBytes() const;

private:
    std::vector<TColumn> cols_;
    uint32_t rows_ = 0;
};

// Orders two stored values of columns of the same kind: null first, then by value.
int CompareValues(const TColumn& a, uint32_t sa, const TColumn& b, uint32_t sb, bool caseInsensitive);
