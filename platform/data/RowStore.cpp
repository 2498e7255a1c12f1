#include "platform/data/RowStore.h"

namespace {
uint32_t WidthOf(TStorageKind k)
{
    switch (k) {
    case TStorageKind::Int8: return 1;
    case TStorageKind::Int16: return 2;
    case TStorageKind::Int32: return 4;
    default: return 8;  // Int64, Double, and the {place, length} reference of text
    }
}

constexpr uint32_t kRowsPerBlock = 1u << TRowStore::kRowShift;
constexpr uint32_t kPoolBlockUnits = 1u << TRowStore::kPoolShift;

// Pool units a stored text takes: blobs keep two bytes to a unit.
uint32_t UnitsOf(TStorageKind kind, uint32_t length) { return kind == TStorageKind::Bytes ? (length + 1) / 2 : length; }
}  // namespace

// ---- column accessors ----

QByteArray TColumn::GetBytes(uint32_t slot) const
{
    uint32_t ref[2];
    std::memcpy(ref, At(slot) + offset_, 8);
    if (ref[1] == 0) return QByteArray("");
    return QByteArray(reinterpret_cast<const char*>(static_cast<const TRowStore*>(store_)->Text(ref[0])), qsizetype(ref[1]));
}

// `len` counts pool units; `byteLen` is the length recorded (bytes for blobs).
void TColumn::SetText(uint32_t slot, const char16_t* p, uint32_t len, uint32_t byteLen)
{
    uint32_t ref[2];
    std::memcpy(ref, At(slot) + offset_, 8);
    if (IsNull(slot) || len > UnitsOf(kind_, ref[1]) || ref[1] == 0) ref[0] = len ? store_->AllocText(len) : 0;
    // else: a text no longer than the old one overwrites it in its place
    if (len) std::memmove(store_->Text(ref[0]), p, size_t(len) * 2);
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
    case TStorageKind::String: SetString(dst, src.GetString(srcSlot).toString()); break;
    case TStorageKind::Bytes: SetBytes(dst, src.GetBytes(srcSlot)); break;
    case TStorageKind::Double: SetDouble(dst, src.GetDouble(srcSlot)); break;
    default: SetInt(dst, src.GetInt(srcSlot)); break;
    }
}

// ---- store ----

TRowStore::TRowStore(const std::vector<TStorageKind>& kinds)
{
    nullBytes_ = uint32_t((kinds.size() + 7) / 8);
    lastNullMask_ = kinds.size() % 8 ? uint8_t((1u << (kinds.size() % 8)) - 1) : uint8_t(0xff);
    uint32_t offset = nullBytes_;
    cols_.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        TColumn& c = cols_[i];
        c.kind_ = kinds[i];
        c.index_ = uint16_t(i);
        c.nullByte_ = uint16_t(i >> 3);
        c.nullBit_ = uint8_t(1u << (i & 7));
        c.offset_ = offset;
        offset += WidthOf(kinds[i]);
        if (c.IsText()) textCols_.push_back(uint16_t(i));
    }
    stride_ = std::max<uint32_t>(offset, 1);
    Rebind();
}

void TRowStore::CopyFrom(const TRowStore& o)
{
    cols_ = o.cols_;
    textCols_ = o.textCols_;
    stride_ = o.stride_;
    nullBytes_ = o.nullBytes_;
    lastNullMask_ = o.lastNullMask_;
    rows_ = o.rows_;
    rowBlocks_.clear();
    const size_t rowBytes = size_t(kRowsPerBlock) * stride_;
    for (const auto& b : o.rowBlocks_) {
        rowBlocks_.push_back(std::make_unique_for_overwrite<char[]>(rowBytes));
        std::memcpy(rowBlocks_.back().get(), b.get(), rowBytes);
    }
    poolBlocks_.clear();
    for (size_t i = 0; i < o.poolBlocks_.size(); ++i) {
        const uint32_t units = o.poolBlockUnits_[i];
        poolBlocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        std::memcpy(poolBlocks_.back().get(), o.poolBlocks_[i].get(), size_t(units) * 2);
    }
    poolBlockUnits_ = o.poolBlockUnits_;
    poolBlock_ = o.poolBlock_;
    poolUsed_ = o.poolUsed_;
    poolUnits_ = o.poolUnits_;
    Rebind();
}

TRowStore::TRowStore(const TRowStore& o) { CopyFrom(o); }

TRowStore::TRowStore(TRowStore&& o) noexcept
    : cols_(std::move(o.cols_)), textCols_(std::move(o.textCols_)), stride_(o.stride_), nullBytes_(o.nullBytes_), lastNullMask_(o.lastNullMask_),
      rows_(o.rows_), rowBlocks_(std::move(o.rowBlocks_)), poolBlocks_(std::move(o.poolBlocks_)),
      poolBlockUnits_(std::move(o.poolBlockUnits_)), poolBlock_(o.poolBlock_), poolUsed_(o.poolUsed_),
      poolUnits_(o.poolUnits_)
{
    Rebind();
    o.rows_ = 0;
    o.poolBlock_ = -1;
    o.poolUsed_ = 0;
    o.poolUnits_ = 0;
}

TRowStore& TRowStore::operator=(const TRowStore& o)
{
    if (this != &o) CopyFrom(o);
    return *this;
}

TRowStore& TRowStore::operator=(TRowStore&& o) noexcept
{
    if (this != &o) {
        cols_ = std::move(o.cols_);
        textCols_ = std::move(o.textCols_);
        stride_ = o.stride_;
        nullBytes_ = o.nullBytes_;
    lastNullMask_ = o.lastNullMask_;
        rows_ = o.rows_;
        rowBlocks_ = std::move(o.rowBlocks_);
        poolBlocks_ = std::move(o.poolBlocks_);
        poolBlockUnits_ = std::move(o.poolBlockUnits_);
        poolBlock_ = o.poolBlock_;
        poolUsed_ = o.poolUsed_;
        poolUnits_ = o.poolUnits_;
        o.rows_ = 0;
        o.poolBlock_ = -1;
        o.poolUsed_ = 0;
        o.poolUnits_ = 0;
        Rebind();
    }
    return *this;
}

void TRowStore::Rebind()
{
    for (auto& c : cols_) c.store_ = this;
}

uint32_t TRowStore::AllocText(uint32_t units)
{
    if (units > kPoolBlockUnits / 4) {
        // A long text (memo, blob) gets a block of its own.
        poolBlocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        poolBlockUnits_.push_back(units);
        poolUnits_ += units;
        return uint32_t(poolBlocks_.size() - 1) << kPoolShift;
    }
    if (poolBlock_ < 0 || poolUsed_ + units > kPoolBlockUnits) {
        poolBlocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kPoolBlockUnits));
        poolBlockUnits_.push_back(kPoolBlockUnits);
        poolUnits_ += kPoolBlockUnits;
        poolBlock_ = int32_t(poolBlocks_.size() - 1);
        poolUsed_ = 0;
    }
    const uint32_t place = (uint32_t(poolBlock_) << kPoolShift) | poolUsed_;
    poolUsed_ += units;
    return place;
}

uint32_t TRowStore::AppendRow()
{
    const uint32_t slot = rows_;
    if ((slot & (kRowsPerBlock - 1)) == 0 && (slot >> kRowShift) >= rowBlocks_.size())
        rowBlocks_.push_back(std::make_unique_for_overwrite<char[]>(size_t(kRowsPerBlock) * stride_));
    ++rows_;
    ClearRow(slot);
    return slot;
}

void TRowStore::CopyTexts(uint32_t dst, const TRowStore& src, uint32_t srcSlot, const uint32_t* oldRefs)
{
    char* row = Row(dst);
    const char* srcRow = src.Row(srcSlot);
    for (size_t k = 0; k < textCols_.size(); ++k) {
        TColumn& c = cols_[textCols_[k]];
        if (c.IsNull(dst)) continue;
        uint32_t ref[2];
        std::memcpy(ref, srcRow + c.offset_, 8);
        const uint32_t units = UnitsOf(c.kind_, ref[1]);
        if (units == 0) {
            ref[0] = 0;
        } else {
            const char16_t* text = src.Text(ref[0]);
            uint32_t at;
            if (oldRefs && oldRefs[2 * k + 1] != UINT32_MAX && oldRefs[2 * k + 1] != 0 &&
                units <= UnitsOf(c.kind_, oldRefs[2 * k + 1])) {
                at = oldRefs[2 * k];  // the old text's place is long enough
            } else {
                at = AllocText(units);  // blocks never move, so `text` stays valid
            }
            std::memmove(Text(at), text, size_t(units) * 2);
            ref[0] = at;
        }
        std::memcpy(row + c.offset_, ref, 8);
    }
}

uint32_t TRowStore::AppendCopy(const TRowStore& src, uint32_t srcSlot)
{
    const uint32_t slot = rows_;
    if ((slot & (kRowsPerBlock - 1)) == 0 && (slot >> kRowShift) >= rowBlocks_.size())
        rowBlocks_.push_back(std::make_unique_for_overwrite<char[]>(size_t(kRowsPerBlock) * stride_));
    ++rows_;
    std::memcpy(Row(slot), src.Row(srcSlot), stride_);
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
                std::memcpy(&oldRefs[2 * k], Row(dst) + c.offset_, 8);
            }
        }
    }
    std::memmove(Row(dst), src.Row(srcSlot), stride_);
    if (!textCols_.empty()) CopyTexts(dst, src, srcSlot, reuse ? oldRefs : nullptr);
}

void TRowStore::Rollback(const TMark& m)
{
    if (m.Rows > rows_ || m.PoolBlocks > poolBlocks_.size()) return;
    rows_ = m.Rows;
    poolBlocks_.resize(m.PoolBlocks);
    poolBlockUnits_.resize(m.PoolBlocks);
    poolBlock_ = m.PoolBlock;
    poolUsed_ = m.PoolUsed;
    poolUnits_ = m.PoolUnits;
}

void TRowStore::Clear()
{
    rows_ = 0;
    // Keep one block of each kind for the next rows (the edit buffer is cleared on every append).
    if (rowBlocks_.size() > 1) rowBlocks_.resize(1);
    if (poolBlocks_.size() > 1 || (!poolBlockUnits_.empty() && poolBlockUnits_[0] != kPoolBlockUnits)) {
        poolBlocks_.clear();
        poolBlockUnits_.clear();
        poolBlock_ = -1;
        poolUnits_ = 0;
    }
    poolUsed_ = 0;
}

void TRowStore::ClearRow(uint32_t slot)
{
    char* row = Row(slot);
    std::memset(row, 0, stride_);
    std::memset(row, 0xff, nullBytes_);
}

size_t TRowStore::MemoryBytes() const
{
    return sizeof(*this) + cols_.capacity() * sizeof(TColumn) + rowBlocks_.size() * size_t(kRowsPerBlock) * stride_ +
           rowBlocks_.capacity() * sizeof(void*) + poolUnits_ * 2 + poolBlocks_.capacity() * (sizeof(void*) + 4);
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
