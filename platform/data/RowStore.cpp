#include "platform/data/RowStore.h"

namespace {
uint8_t WidthOf(TStorageKind k)
{
    switch (k) {
    case TStorageKind::Int8: return 1;
    case TStorageKind::Int16: return 2;
    case TStorageKind::Int32: return 4;
    default: return 8;  // Int64, Double, and the {offset, length} pair of text
    }
}
}  // namespace

TColumn::TColumn(TStorageKind kind) : kind_(kind), width_(WidthOf(kind)) {}

QByteArray TColumn::GetBytes(uint32_t slot) const
{
    uint32_t ref[2];
    std::memcpy(ref, data_.data() + size_t(slot) * 8, 8);
    // Bytes are kept two to a pool unit; the length counts bytes.
    return QByteArray(reinterpret_cast<const char*>(pool_.data() + ref[0]), qsizetype(ref[1]));
}

void TColumn::SetInt(uint32_t slot, int64_t v)
{
    char* p = data_.data() + size_t(slot) * width_;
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

void TColumn::SetDouble(uint32_t slot, double v)
{
    if (kind_ != TStorageKind::Double) {
        SetInt(slot, int64_t(v));
        return;
    }
    std::memcpy(data_.data() + size_t(slot) * 8, &v, 8);
    SetNull(slot, false);
}

void TColumn::SetText(uint32_t slot, const char16_t* p, uint32_t len)
{
    uint32_t ref[2];
    char* at = data_.data() + size_t(slot) * 8;
    std::memcpy(ref, at, 8);
    if (len <= ref[1] && !IsNull(slot)) {
        // Shorter or equal text overwrites its old place in the pool.
        if (len) std::memcpy(pool_.data() + ref[0], p, size_t(len) * 2);
    } else {
        ref[0] = uint32_t(pool_.size());
        pool_.insert(pool_.end(), p, p + len);
    }
    ref[1] = len;
    std::memcpy(at, ref, 8);
    SetNull(slot, false);
}

void TColumn::SetString(uint32_t slot, QStringView v)
{
    SetText(slot, reinterpret_cast<const char16_t*>(v.utf16()), uint32_t(v.size()));
}

void TColumn::SetBytes(uint32_t slot, const QByteArray& v)
{
    // Stored in pool units of two bytes; the length recorded is the byte count.
    const uint32_t units = uint32_t((v.size() + 1) / 2);
    std::vector<char16_t> tmp(units, 0);
    if (!v.isEmpty()) std::memcpy(tmp.data(), v.constData(), size_t(v.size()));
    uint32_t ref[2];
    char* at = data_.data() + size_t(slot) * 8;
    ref[0] = uint32_t(pool_.size());
    pool_.insert(pool_.end(), tmp.begin(), tmp.end());
    ref[1] = uint32_t(v.size());
    std::memcpy(at, ref, 8);
    SetNull(slot, false);
}

void TColumn::Resize(uint32_t rows)
{
    const size_t old = data_.size() / width_;
    data_.resize(size_t(rows) * width_, 0);
    nulls_.resize((size_t(rows) + 63) / 64, 0);
    for (size_t r = old; r < rows; ++r) SetNull(uint32_t(r), true);
}

void TColumn::CopyValue(uint32_t dst, const TColumn& src, uint32_t srcSlot)
{
    if (src.IsNull(srcSlot)) {
        SetNull(dst, true);
        return;
    }
    switch (kind_) {
    case TStorageKind::String: SetString(dst, src.GetString(srcSlot)); break;
    case TStorageKind::Bytes: SetBytes(dst, src.GetBytes(srcSlot)); break;
    case TStorageKind::Double: SetDouble(dst, src.GetDouble(srcSlot)); break;
    default: SetInt(dst, src.GetInt(srcSlot)); break;
    }
}

void TColumn::ClearPool() { pool_.clear(); }

size_t TColumn::MemoryBytes() const
{
    return data_.capacity() + nulls_.capacity() * 8 + pool_.capacity() * 2;
}

TRowStore::TRowStore(const std::vector<TStorageKind>& kinds)
{
    cols_.reserve(kinds.size());
    for (auto k : kinds) cols_.emplace_back(k);
}

uint32_t TRowStore::AppendRow()
{
    const uint32_t slot = rows_++;
    for (auto& c : cols_) c.Resize(rows_);
    return slot;
}

uint32_t TRowStore::AppendCopy(const TRowStore& src, uint32_t srcSlot)
{
    const uint32_t slot = AppendRow();
    CopyRow(slot, src, srcSlot);
    return slot;
}

void TRowStore::CopyRow(uint32_t dst, const TRowStore& src, uint32_t srcSlot)
{
    for (size_t i = 0; i < cols_.size(); ++i) cols_[i].CopyValue(dst, src.cols_[i], srcSlot);
}

void TRowStore::Reserve(uint32_t rows)
{
    (void)rows;  // vectors grow geometrically; nothing to do up front
}

void TRowStore::Clear()
{
    for (auto& c : cols_) {
        c.Resize(0);
        c.ClearPool();
    }
    rows_ = 0;
}

void TRowStore::ClearRow(uint32_t slot)
{
    for (auto& c : cols_) c.SetNull(slot, true);
}

size_t TRowStore::MemoryBytes() const
{
    size_t n = sizeof(*this) + cols_.capacity() * sizeof(TColumn);
    for (const auto& c : cols_) n += c.MemoryBytes();
    return n;
}

int CompareValues(const TColumn& a, uint32_t sa, const TColumn& b, uint32_t sb, bool caseInsensitive)
{
    const bool na = a.IsNull(sa), nb = b.IsNull(sb);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (a.Kind()) {
    case TStorageKind::String: {
        const int c = a.GetString(sa).compare(b.GetString(sb),
                                           caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case TStorageKind::Bytes: {
        const QByteArray x = a.GetBytes(sa), y = b.GetBytes(sb);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case TStorageKind::Double: {
        const double x = a.GetDouble(sa), y = b.GetDouble(sb);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const int64_t x = a.GetInt(sa), y = b.GetInt(sb);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}
