#include "platform/data/RowStore.h"

namespace {
uint32_t WidthOf(TStorageKind k)
{
    switch (k) {
    case TStorageKind::Int8: return 1;
    case TStorageKind::Int16: return 2;
    case TStorageKind::Int32: return 4;
    default: return 8;  // Int64, Double, and the {offset, length} reference of text
    }
}
}  // namespace

// ---- column accessors ----

QByteArray TColumn::GetBytes(uint32_t slot) const
{
    uint32_t ref[2];
    std::memcpy(ref, At(slot) + offset_, 8);
    // Bytes are kept two to a pool unit; the length counts bytes.
    return QByteArray(reinterpret_cast<const char*>(store_->pool_.data() + ref[0]), qsizetype(ref[1]));
}

void TColumn::SetInt(uint32_t slot, int64_t v)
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

void TColumn::SetDouble(uint32_t slot, double v)
{
    if (kind_ != TStorageKind::Double) {
        SetInt(slot, int64_t(v));
        return;
    }
    std::memcpy(At(slot) + offset_, &v, 8);
    SetNull(slot, false);
}

// `len` counts pool units; `byteLen` is the length recorded (bytes for blobs).
void TColumn::SetText(uint32_t slot, const char16_t* p, uint32_t len, uint32_t byteLen)
{
    auto& pool = store_->pool_;
    uint32_t ref[2];
    std::memcpy(ref, At(slot) + offset_, 8);
    const uint32_t oldUnits = kind_ == TStorageKind::Bytes ? (ref[1] + 1) / 2 : ref[1];
    if (!IsNull(slot) && len <= oldUnits && ref[0] + oldUnits <= pool.size()) {
        // A text no longer than the old one overwrites it in the pool.
        if (len) std::memcpy(pool.data() + ref[0], p, size_t(len) * 2);
    } else {
        ref[0] = uint32_t(pool.size());
        pool.insert(pool.end(), p, p + len);
    }
    ref[1] = byteLen;
    std::memcpy(At(slot) + offset_, ref, 8);
    SetNull(slot, false);
}

void TColumn::SetString(uint32_t slot, QStringView v)
{
    const uint32_t n = uint32_t(v.size());
    SetText(slot, reinterpret_cast<const char16_t*>(v.utf16()), n, n);
}

void TColumn::SetBytes(uint32_t slot, const QByteArray& v)
{
    const uint32_t units = uint32_t((v.size() + 1) / 2);
    std::vector<char16_t> tmp(units, 0);
    if (!v.isEmpty()) std::memcpy(tmp.data(), v.constData(), size_t(v.size()));
    SetText(slot, tmp.data(), units, uint32_t(v.size()));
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

// ---- store ----

TRowStore::TRowStore(const std::vector<TStorageKind>& kinds)
{
    nullBytes_ = uint32_t((kinds.size() + 7) / 8);
    uint32_t offset = nullBytes_;
    cols_.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        TColumn& c = cols_[i];
        c.kind_ = kinds[i];
        c.index_ = uint16_t(i);
        c.offset_ = offset;
        offset += WidthOf(kinds[i]);
        if (c.IsText()) textCols_.push_back(uint16_t(i));
    }
    stride_ = offset;
    Rebind();
}

TRowStore::TRowStore(const TRowStore& o)
    : cols_(o.cols_), textCols_(o.textCols_), stride_(o.stride_), nullBytes_(o.nullBytes_), rows_(o.rows_),
      data_(o.data_), pool_(o.pool_)
{
    Rebind();
}

TRowStore::TRowStore(TRowStore&& o) noexcept
    : cols_(std::move(o.cols_)), textCols_(std::move(o.textCols_)), stride_(o.stride_), nullBytes_(o.nullBytes_),
      rows_(o.rows_), data_(std::move(o.data_)), pool_(std::move(o.pool_))
{
    Rebind();
    o.rows_ = 0;
}

TRowStore& TRowStore::operator=(const TRowStore& o)
{
    if (this != &o) {
        cols_ = o.cols_;
        textCols_ = o.textCols_;
        stride_ = o.stride_;
        nullBytes_ = o.nullBytes_;
        rows_ = o.rows_;
        data_ = o.data_;
        pool_ = o.pool_;
        Rebind();
    }
    return *this;
}

TRowStore& TRowStore::operator=(TRowStore&& o) noexcept
{
    if (this != &o) {
        cols_ = std::move(o.cols_);
        textCols_ = std::move(o.textCols_);
        stride_ = o.stride_;
        nullBytes_ = o.nullBytes_;
        rows_ = o.rows_;
        data_ = std::move(o.data_);
        pool_ = std::move(o.pool_);
        o.rows_ = 0;
        Rebind();
    }
    return *this;
}

void TRowStore::Rebind()
{
    for (auto& c : cols_) c.store_ = this;
}

uint32_t TRowStore::AppendRow()
{
    const uint32_t slot = rows_++;
    data_.resize(size_t(rows_) * stride_, 0);
    std::memset(data_.data() + size_t(slot) * stride_, 0xff, nullBytes_);
    return slot;
}

void TRowStore::CopyTexts(uint32_t dst, const TRowStore& src, uint32_t srcSlot, const uint32_t* oldRefs)
{
    char* row = data_.data() + size_t(dst) * stride_;
    for (size_t k = 0; k < textCols_.size(); ++k) {
        TColumn& c = cols_[textCols_[k]];
        if (c.IsNull(dst)) continue;
        uint32_t ref[2];
        std::memcpy(ref, src.data_.data() + size_t(srcSlot) * src.stride_ + c.offset_, 8);
        const uint32_t units = c.kind_ == TStorageKind::Bytes ? (ref[1] + 1) / 2 : ref[1];
        const char16_t* text = src.pool_.data() + ref[0];
        uint32_t at;
        if (oldRefs && oldRefs[2 * k + 1] != UINT32_MAX &&
            units <= (c.kind_ == TStorageKind::Bytes ? (oldRefs[2 * k + 1] + 1) / 2 : oldRefs[2 * k + 1])) {
            at = oldRefs[2 * k];  // the old text's place is long enough
            if (units) std::memmove(pool_.data() + at, text, size_t(units) * 2);
        } else {
            at = uint32_t(pool_.size());
            if (&src == this) {
                // The source text lives in this pool, which may move while it grows.
                const size_t from = ref[0];
                pool_.resize(pool_.size() + units);
                if (units) std::memmove(pool_.data() + at, pool_.data() + from, size_t(units) * 2);
            } else {
                pool_.insert(pool_.end(), text, text + units);
            }
        }
        ref[0] = at;
        std::memcpy(row + c.offset_, ref, 8);
    }
}

uint32_t TRowStore::AppendCopy(const TRowStore& src, uint32_t srcSlot)
{
    const uint32_t slot = rows_++;
    data_.resize(size_t(rows_) * stride_);
    std::memcpy(data_.data() + size_t(slot) * stride_, src.data_.data() + size_t(srcSlot) * src.stride_, stride_);
    if (!textCols_.empty()) CopyTexts(slot, src, srcSlot, nullptr);
    return slot;
}

void TRowStore::CopyRow(uint32_t dst, const TRowStore& src, uint32_t srcSlot)
{
    if (&src == this && dst == srcSlot) return;
    // Texts of the row being overwritten: their places can take the new texts.
    uint32_t oldRefs[2 * 64];
    const bool reuse = textCols_.size() <= 64;
    if (reuse) {
        for (size_t k = 0; k < textCols_.size(); ++k) {
            const TColumn& c = cols_[textCols_[k]];
            if (c.IsNull(dst)) {
                oldRefs[2 * k] = 0;
                oldRefs[2 * k + 1] = UINT32_MAX;
            } else {
                std::memcpy(&oldRefs[2 * k], data_.data() + size_t(dst) * stride_ + c.offset_, 8);
            }
        }
    }
    std::memmove(data_.data() + size_t(dst) * stride_, src.data_.data() + size_t(srcSlot) * src.stride_, stride_);
    if (!textCols_.empty()) CopyTexts(dst, src, srcSlot, reuse ? oldRefs : nullptr);
}

void TRowStore::Clear()
{
    data_.clear();
    pool_.clear();
    rows_ = 0;
}

void TRowStore::ClearRow(uint32_t slot)
{
    char* row = data_.data() + size_t(slot) * stride_;
    std::memset(row, 0, stride_);
    std::memset(row, 0xff, nullBytes_);
}

size_t TRowStore::MemoryBytes() const
{
    return sizeof(*this) + cols_.capacity() * sizeof(TColumn) + data_.capacity() + pool_.capacity() * 2;
}

int CompareValues(const TColumn& a, uint32_t sa, const TColumn& b, uint32_t sb, bool caseInsensitive)
{
    const bool na = a.IsNull(sa), nb = b.IsNull(sb);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (a.Kind()) {
    case TStorageKind::String: {
        const int c = a.GetString(sa).compare(b.GetString(sb), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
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
