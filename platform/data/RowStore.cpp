#include "platform/data/RowStore.h"

namespace data {

namespace {
uint32_t widthOf(StorageKind k)
{
    switch (k) {
    case StorageKind::Int8: return 1;
    case StorageKind::Int16: return 2;
    case StorageKind::Int32: return 4;
    default: return 8;  // Int64, Double, and the {place, length} reference of text
    }
}

constexpr uint32_t kRowsPerBlock = 1u << RowStore::kRowShift;
constexpr uint32_t kPoolBlockUnits = 1u << RowStore::kPoolShift;

// Pool units a stored text takes: blobs keep two bytes to a unit.
uint32_t unitsOf(StorageKind kind, uint32_t length) { return kind == StorageKind::Bytes ? (length + 1) / 2 : length; }
}  // namespace

// ---- column accessors ----

QByteArray Column::getBytes(uint32_t slot) const
{
    uint32_t ref[2];
    std::memcpy(ref, at(slot) + offset_, 8);
    if (ref[1] == 0) return QByteArray("");
    return QByteArray(reinterpret_cast<const char*>(static_cast<const RowStore*>(store_)->textAt(ref[0])), qsizetype(ref[1]));
}

// `len` counts pool units; `byteLen` is the length recorded (bytes for blobs).
void Column::setText(uint32_t slot, const char16_t* p, uint32_t len, uint32_t byteLen)
{
    uint32_t ref[2];
    std::memcpy(ref, at(slot) + offset_, 8);
    if (isNull(slot) || len > unitsOf(kind_, ref[1]) || ref[1] == 0) ref[0] = len ? store_->allocText(len) : 0;
    // else: a text no longer than the old one overwrites it in its place
    if (len) std::memmove(store_->textAt(ref[0]), p, size_t(len) * 2);
    ref[1] = byteLen;
    std::memcpy(at(slot) + offset_, ref, 8);
    setNull(slot, false);
}

void Column::setString(uint32_t slot, QStringView v)
{
    const uint32_t n = uint32_t(v.size());
    setText(slot, reinterpret_cast<const char16_t*>(v.utf16()), n, n);
}

void Column::setBytes(uint32_t slot, const QByteArray& v)
{
    const uint32_t units = uint32_t((v.size() + 1) / 2);
    std::vector<char16_t> tmp(units, 0);
    if (!v.isEmpty()) std::memcpy(tmp.data(), v.constData(), size_t(v.size()));
    setText(slot, tmp.data(), units, uint32_t(v.size()));
}

void Column::copyValue(uint32_t dst, const Column& src, uint32_t srcSlot)
{
    if (src.isNull(srcSlot)) {
        setNull(dst, true);
        return;
    }
    switch (kind_) {
    case StorageKind::String: setString(dst, src.getString(srcSlot).toString()); break;
    case StorageKind::Bytes: setBytes(dst, src.getBytes(srcSlot)); break;
    case StorageKind::Double: setDouble(dst, src.getDouble(srcSlot)); break;
    default: setInt(dst, src.getInt(srcSlot)); break;
    }
}

// ---- store ----

RowStore::RowStore(const std::vector<StorageKind>& kinds)
{
    nullBytes_ = uint32_t((kinds.size() + 7) / 8);
    lastNullMask_ = kinds.size() % 8 ? uint8_t((1u << (kinds.size() % 8)) - 1) : uint8_t(0xff);
    uint32_t offset = nullBytes_;
    cols_.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        Column& c = cols_[i];
        c.kind_ = kinds[i];
        c.index_ = uint16_t(i);
        c.nullByte_ = uint16_t(i >> 3);
        c.nullBit_ = uint8_t(1u << (i & 7));
        c.offset_ = offset;
        offset += widthOf(kinds[i]);
        if (c.isText()) textCols_.push_back(uint16_t(i));
    }
    stride_ = std::max<uint32_t>(offset, 1);
    rebind();
}

void RowStore::copyFrom(const RowStore& o)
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
    rebind();
}

RowStore::RowStore(const RowStore& o) { copyFrom(o); }

RowStore::RowStore(RowStore&& o) noexcept
    : cols_(std::move(o.cols_)), textCols_(std::move(o.textCols_)), stride_(o.stride_), nullBytes_(o.nullBytes_), lastNullMask_(o.lastNullMask_),
      rows_(o.rows_), rowBlocks_(std::move(o.rowBlocks_)), poolBlocks_(std::move(o.poolBlocks_)),
      poolBlockUnits_(std::move(o.poolBlockUnits_)), poolBlock_(o.poolBlock_), poolUsed_(o.poolUsed_),
      poolUnits_(o.poolUnits_)
{
    rebind();
    o.rows_ = 0;
    o.poolBlock_ = -1;
    o.poolUsed_ = 0;
    o.poolUnits_ = 0;
}

RowStore& RowStore::operator=(const RowStore& o)
{
    if (this != &o) copyFrom(o);
    return *this;
}

RowStore& RowStore::operator=(RowStore&& o) noexcept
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
        rebind();
    }
    return *this;
}

void RowStore::rebind()
{
    for (auto& c : cols_) c.store_ = this;
}

uint32_t RowStore::allocText(uint32_t units)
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

uint32_t RowStore::appendRow()
{
    const uint32_t slot = rows_;
    if ((slot & (kRowsPerBlock - 1)) == 0 && (slot >> kRowShift) >= rowBlocks_.size())
        rowBlocks_.push_back(std::make_unique_for_overwrite<char[]>(size_t(kRowsPerBlock) * stride_));
    ++rows_;
    clearRow(slot);
    return slot;
}

void RowStore::copyTexts(uint32_t dst, const RowStore& src, uint32_t srcSlot, const uint32_t* oldRefs)
{
    char* row = rowBytes(dst);
    const char* srcRow = src.rowBytes(srcSlot);
    for (size_t k = 0; k < textCols_.size(); ++k) {
        Column& c = cols_[textCols_[k]];
        if (c.isNull(dst)) continue;
        uint32_t ref[2];
        std::memcpy(ref, srcRow + c.offset_, 8);
        const uint32_t units = unitsOf(c.kind_, ref[1]);
        if (units == 0) {
            ref[0] = 0;
        } else {
            const char16_t* text = src.textAt(ref[0]);
            uint32_t at;
            if (oldRefs && oldRefs[2 * k + 1] != UINT32_MAX && oldRefs[2 * k + 1] != 0 &&
                units <= unitsOf(c.kind_, oldRefs[2 * k + 1])) {
                at = oldRefs[2 * k];  // the old text's place is long enough
            } else {
                at = allocText(units);  // blocks never move, so `text` stays valid
            }
            std::memmove(textAt(at), text, size_t(units) * 2);
            ref[0] = at;
        }
        std::memcpy(row + c.offset_, ref, 8);
    }
}

uint32_t RowStore::appendCopy(const RowStore& src, uint32_t srcSlot)
{
    const uint32_t slot = rows_;
    if ((slot & (kRowsPerBlock - 1)) == 0 && (slot >> kRowShift) >= rowBlocks_.size())
        rowBlocks_.push_back(std::make_unique_for_overwrite<char[]>(size_t(kRowsPerBlock) * stride_));
    ++rows_;
    std::memcpy(rowBytes(slot), src.rowBytes(srcSlot), stride_);
    if (!textCols_.empty()) copyTexts(slot, src, srcSlot, nullptr);
    return slot;
}

void RowStore::copyRow(uint32_t dst, const RowStore& src, uint32_t srcSlot)
{
    if (&src == this && dst == srcSlot) return;
    // Texts of the row being overwritten: their places can take the new texts.
    uint32_t oldRefs[2 * 64];
    const bool reuse = textCols_.size() <= 64;
    if (reuse) {
        for (size_t k = 0; k < textCols_.size(); ++k) {
            const Column& c = cols_[textCols_[k]];
            if (c.isNull(dst)) {
                oldRefs[2 * k] = 0;
                oldRefs[2 * k + 1] = UINT32_MAX;
            } else {
                std::memcpy(&oldRefs[2 * k], rowBytes(dst) + c.offset_, 8);
            }
        }
    }
    std::memmove(rowBytes(dst), src.rowBytes(srcSlot), stride_);
    if (!textCols_.empty()) copyTexts(dst, src, srcSlot, reuse ? oldRefs : nullptr);
}

void RowStore::rollback(const Mark& m)
{
    if (m.rows > rows_ || m.poolBlocks > poolBlocks_.size()) return;
    rows_ = m.rows;
    poolBlocks_.resize(m.poolBlocks);
    poolBlockUnits_.resize(m.poolBlocks);
    poolBlock_ = m.poolBlock;
    poolUsed_ = m.poolUsed;
    poolUnits_ = m.poolUnits;
}

void RowStore::clear()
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

void RowStore::clearRow(uint32_t slot)
{
    char* row = rowBytes(slot);
    std::memset(row, 0, stride_);
    std::memset(row, 0xff, nullBytes_);
}

size_t RowStore::memoryBytes() const
{
    return sizeof(*this) + cols_.capacity() * sizeof(Column) + rowBlocks_.size() * size_t(kRowsPerBlock) * stride_ +
           rowBlocks_.capacity() * sizeof(void*) + poolUnits_ * 2 + poolBlocks_.capacity() * (sizeof(void*) + 4);
}

int compareValues(const Column& a, uint32_t sa, const Column& b, uint32_t sb, bool caseInsensitive)
{
    const bool na = a.isNull(sa), nb = b.isNull(sb);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (a.kind()) {
    case StorageKind::String: {
        const int c = a.getString(sa).compare(b.getString(sb), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case StorageKind::Bytes: {
        const QByteArray x = a.getBytes(sa), y = b.getBytes(sb);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case StorageKind::Double: {
        const double x = a.getDouble(sa), y = b.getDouble(sb);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const int64_t x = a.getInt(sa), y = b.getInt(sb);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

}  // namespace data
