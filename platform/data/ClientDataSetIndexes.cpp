// Orders and indexes: keeping the active order and the unique indexes sorted,
// index definitions, and choosing the active order.
#include "platform/data/ClientDataSetImpl.h"
#include <climits>

using namespace data;

// Keeps lists of record numbers sorted by key, with the insertion sequence deciding between equal
// keys, and switches the cursor from one order to another. Posted rows go through placeInActive,
// which may park them in pending; flush merges them when the position or the visible rows are
// read. SetIndexFieldNames and SetIndexName build a new active order, then have SetFiltered
// rebuild the view from it. Unique definitions get orders of their own, checked for equal
// neighbours. Row searches are binary, so a row must be taken out before its key values change and
// put back afterwards.
void TClientDataSet::Impl::flush()
{
    Order& o = active;
    if (!o.pending.empty()) {
        auto less = [&](uint32_t a, uint32_t b) { return comesBefore(o, a, b); };
        std::vector<uint32_t>& rows = o.rows;
        std::vector<uint32_t>& add = o.pending;
        const size_t oldN = rows.size(), k = add.size();
        // Whether the new rows came in insertion sequence (appends do), after every old row.
        bool inSequence = true;
        for (size_t i = 1; i < k && inSequence; ++i) inSequence = data->recs[add[i - 1]].seq < data->recs[add[i]].seq;
        // Up to 4 old rows per new one, everything is sorted again: 100 new rows against 400 old
        // go this way, 100 against 401 are merged below, as are rows whose key cannot be encoded.
        if (oldN <= 4 * k && encodableKey(o)) {
            int64_t oldMax = INT64_MIN;
            for (uint32_t r : rows) oldMax = std::max(oldMax, data->recs[r].seq);
            // A stable sort without the sequence word needs equal keys to stand in sequence
            // already, so the first new row must also come after the highest old one.
            inSequence = inSequence && oldMax < data->recs[add.front()].seq;
            rows.insert(rows.end(), add.begin(), add.end());
            sortByEncodedKeys(o, rows, inSequence);
        } else {
            if (!std::is_sorted(add.begin(), add.end(), less) && !sortByEncodedKeys(o, add, inSequence))
                std::sort(add.begin(), add.end(), less);
            rows.resize(oldN + k);
            size_t end = oldN;  // rows[0, end) have not moved yet
            // Works from the back so that no old row is overwritten before it moves. Old A C E
            // with new B D: E moves to 4 and D lands at 3, then C moves to 2 and B lands at 1.
            for (size_t i = k; i-- > 0;) {
                const size_t at =
                    size_t(std::lower_bound(rows.begin(), rows.begin() + ptrdiff_t(end), add[i], less) - rows.begin());
                if (end > at) std::memmove(&rows[at + i + 1], &rows[at], (end - at) * sizeof(uint32_t));
                rows[at + i] = add[i];
                end = at;
            }
        }
        if (add.capacity() > 4096) std::vector<uint32_t>().swap(add);  // a long run of appends: give it back
        else add.clear();
    }
    if (pos.deferredRec_ >= 0) {
        const uint32_t rec = uint32_t(pos.deferredRec_);
        pos.deferredRec_ = -1;
        const auto& v = hasView ? view : active.rows;
        const size_t p = positionIn(active, v, rec);
        // A record that the filter or range hides is not found; the cursor then falls back to the
        // first row, or to -1 when there is none.
        pos.value_ = p < v.size() && v[p] == rec ? int(p) : (v.empty() ? -1 : 0);
    }
}

size_t TClientDataSet::Impl::encodedWords(const Order& o) const
{
    size_t words = 0;
    for (const KeyPart& k : o.key) {
        const data::StorageKind kind = data->cur.col(k.col).kind();
        if (kind == data::StorageKind::String || kind == data::StorageKind::Bytes) return 0;
        // Int64 and Double values can use all 64 bits, so null needs a word of its own; smaller
        // integers leave room for it.
        words += kind == data::StorageKind::Int64 || kind == data::StorageKind::Double ? 2 : 1;
    }
    return words <= 4 ? words : 0;  // words of the key, without the insertion sequence
}

bool TClientDataSet::Impl::sortByEncodedKeys(const Order& o, std::vector<uint32_t>& rows, bool inSequence) const
{
    // Even cases carry the sequence as an extra word, odd ones do without: one Int64 key field
    // makes 2 words, so 4 when out of sequence and 5 when in sequence.
    switch (encodedWords(o) * 2 + (inSequence ? 1 : 0)) {
    case 2: sortByWords<1, true>(o, rows); return true;
    case 3: sortByWords<1, false>(o, rows); return true;
    case 4: sortByWords<2, true>(o, rows); return true;
    case 5: sortByWords<2, false>(o, rows); return true;
    case 6: sortByWords<3, true>(o, rows); return true;
    case 7: sortByWords<3, false>(o, rows); return true;
    case 8: sortByWords<4, true>(o, rows); return true;
    case 9: sortByWords<4, false>(o, rows); return true;
    default: return false;
    }
}

template <size_t K, bool WithSeq>
void TClientDataSet::Impl::sortByWords(const Order& o, std::vector<uint32_t>& rows) const
{
    constexpr size_t W = K + (WithSeq ? 1 : 0);
    struct Item {
        uint64_t w[W];
        uint32_t rec;
    };
    std::vector<Item> items(rows.size());
    const data::RowStore& s = data->cur;
    for (size_t i = 0; i < rows.size(); ++i) {
        Item& it = items[i];
        const uint32_t r = rows[i];
        it.rec = r;
        size_t n = 0;
        for (const KeyPart& k : o.key) {
            const data::Column& c = s.col(k.col);
            const bool null = c.isNull(r);
            const size_t first = n;
            switch (c.kind()) {
            case data::StorageKind::Int64:
                it.w[n++] = null ? 0 : 1;
                // Flipping the sign bit makes signed values sort as unsigned words: -1 becomes
                // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000.
                it.w[n++] = null ? 0 : uint64_t(c.getInt(r)) ^ (uint64_t(1) << 63);
                break;
            case data::StorageKind::Double: {
                it.w[n++] = null ? 0 : 1;
                double v = null ? 0.0 : c.getDouble(r);
                if (v == 0) v = 0;  // -0 and 0 are equal
                uint64_t b;
                std::memcpy(&b, &v, 8);
                // Bits of negative doubles grow with their magnitude, so those are inverted whole,
                // while the others get the top bit set: -2, -1 and 1 then begin with 3FFF, 400F
                // and BFF0.
                it.w[n++] = null ? 0 : ((b >> 63) ? ~b : b | (uint64_t(1) << 63));
                break;
            }
            default:  // integers of up to 32 bits: null below every value
                // The added 2^32 keeps values above the 0 of null: -5 becomes 4294967291.
                it.w[n++] = null ? 0 : uint64_t(c.getInt(r) + (int64_t(1) << 32));
                break;
            }
            // Inverting the words reverses the order, null included, so null comes last under a
            // descending field. The sequence word is added later and stays ascending.
            if (k.desc)
                for (size_t j = first; j < n; ++j) it.w[j] = ~it.w[j];
        }
        if constexpr (WithSeq) it.w[K] = uint64_t(data->recs[r].seq) ^ (uint64_t(1) << 63);
    }
    auto less = [](const Item& a, const Item& b) {
        for (size_t j = 0; j < W; ++j)
            if (a.w[j] != b.w[j]) return a.w[j] < b.w[j];
        return false;
    };
    if constexpr (WithSeq) std::sort(items.begin(), items.end(), less);
    else std::stable_sort(items.begin(), items.end(), less);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = items[i].rec;
}

void TClientDataSet::Impl::placeInActive(uint32_t rec)
{
    Order& o = active;
    if (o.pending.empty() &&
        (o.rows.empty() || (o.key.empty() ? data->recs[o.rows.back()].seq < data->recs[rec].seq
                                          : comesBefore(o, o.rows.back(), rec)))) {
        o.rows.push_back(rec);
        return;
    }
    // A unique order cannot leave rows pending, because hasDuplicate searches the merged rows
    // alone.
    if (o.key.empty() || o.unique || hasView) {
        flush();
        insertInto(o, o.rows, rec);
        return;
    }
    o.pending.push_back(rec);
}

void TClientDataSet::Impl::insertInto(const Order& o, std::vector<uint32_t>& rows, uint32_t rec) const
{
    if (rows.empty() || comesBefore(o, rows.back(), rec)) {
        rows.push_back(rec);
        return;
    }
    rows.insert(rows.begin() + ptrdiff_t(positionIn(o, rows, rec)), rec);
}

// The search compares stored values, so it must run while the record still has the key it was
// placed under; otherwise the row may be missed and false returned.
bool TClientDataSet::Impl::removeFrom(const Order& o, std::vector<uint32_t>& rows, uint32_t rec) const
{
    const size_t p = positionIn(o, rows, rec);
    if (p < rows.size() && rows[p] == rec) {
        rows.erase(rows.begin() + ptrdiff_t(p));
        return true;
    }
    return false;
}

// Starts from the records themselves, so clearing pending loses nothing: the loop picks up those
// rows too, as long as they are alive.
void TClientDataSet::Impl::sortOrder(Order& o) const
{
    o.rows.clear();
    o.pending.clear();
    for (uint32_t r = 0; r < data->recs.size(); ++r)
        if (data->recs[r].alive) o.rows.push_back(r);
    if (o.key.empty()) {
        // Natural order: rows are mostly already in sequence.
        if (!std::is_sorted(o.rows.begin(), o.rows.end(), [&](uint32_t a, uint32_t b) { return comesBefore(o, a, b); }))
            std::sort(o.rows.begin(), o.rows.end(), [&](uint32_t a, uint32_t b) { return comesBefore(o, a, b); });
    } else {
        std::sort(o.rows.begin(), o.rows.end(), [&](uint32_t a, uint32_t b) { return comesBefore(o, a, b); });
    }
}

// The record passed as self may keep its own key; a negative self excludes no row. The scan goes
// on through the run of equal keys because self may stand first in it.
bool TClientDataSet::Impl::hasDuplicate(const Order& o, const data::RowStore& keyStore, uint32_t keySlot, int64_t self) const
{
    const int n = int(o.key.size());
    auto it = std::lower_bound(o.rows.begin(), o.rows.end(), 0u, [&](uint32_t r, uint32_t) {
        return compareKey(o.key, n, data->cur, r, keyStore, keySlot) < 0;
    });
    for (; it != o.rows.end(); ++it) {
        if (compareKey(o.key, n, data->cur, *it, keyStore, keySlot) != 0) break;
        if (int64_t(*it) != self) return true;
    }
    return false;
}

// A name already there, in whatever case, has its definition replaced in place. The reference
// points into items_, so finish with it before the list changes.
TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    TIndexDef def;
    def.Name = name;
    def.Fields = fields;
    def.Options = options;
    const int i = IndexOf(name);
    if (i >= 0) {
        items_[size_t(i)] = def;
        return items_[size_t(i)];
    }
    items_.push_back(def);
    return items_.back();
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const TIndexDef* TIndexDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[size_t(i)];
}

// Fields "A;B" with desc "b" give A ascending and B descending, while an option flag applies to
// every part. An empty field list gives an empty key, which is the natural order.
static std::vector<KeyPart> keyFor(const TClientDataSet& ds, const QString& fields, const QString& desc,
                                   const QString& caseIns, TIndexOptions options)
{
    std::vector<KeyPart> key;
    const QStringList descL = splitFieldList(desc), ciL = splitFieldList(caseIns);
    for (const QString& name : splitFieldList(fields)) {
        TField& f = ds.FieldByName(name);
        if (f.FieldKind != fkData)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be used in an index").arg(name));
        KeyPart k;
        k.col = f.StoreIndex();
        k.desc = (options & ixDescending) || descL.contains(name, Qt::CaseInsensitive);
        k.caseIns = (options & ixCaseInsensitive) || ciL.contains(name, Qt::CaseInsensitive);
        key.push_back(k);
    }
    return key;
}

namespace data {

// Leaves the view alone, so a caller must run buildView next, as syncCursor does.
void rebuildOrders(TClientDataSet::Impl& d)
{
    d.sortOrder(d.active);
    for (auto& u : d.uniques) d.sortOrder(u);
}

}  // namespace data

void TClientDataSet::SetIndexFieldNames(const QString& fields)
{
    if (!Active()) {
        indexFieldNames_ = fields;
        if (!fields.isEmpty()) indexName_.clear();
        return;
    }
    CheckBrowseMode();
    const int64_t cur = d->pos >= 0 && d->pos < int(d->visibleRows().size()) ? d->visibleRows()[size_t(d->pos)] : -1;
    Order o;
    o.name = fields;
    o.key = keyFor(*this, fields, {}, {}, 0);
    d->sortOrder(o);
    d->active = std::move(o);
    indexFieldNames_ = fields;
    if (!fields.isEmpty()) indexName_.clear();
    // The bounds were filled for the columns of the old key and do not fit the new one.
    d->rangeOn = false;
    // Unique indexes of the definitions stay checked whichever order is active.
    d->uniques.clear();
    for (const auto& def : IndexDefs.items_) {
        if (!(def.Options & (ixUnique | ixPrimary))) continue;
        Order u;
        u.name = def.Name;
        u.unique = true;
        u.key = keyFor(*this, def.Fields, def.DescFields, def.CaseInsFields, def.Options);
        d->sortOrder(u);
        // In a sorted list equal keys are neighbours, so one pass finds a duplicate. AddIndex
        // catches the error and withdraws the definition.
        for (size_t i = 1; i < u.rows.size(); ++i)
            if (d->compareKey(u.key, int(u.key.size()), d->data->cur, u.rows[i - 1], d->data->cur, u.rows[i]) == 0)
                throw EKeyViolation(def.Name);
        d->uniques.push_back(std::move(u));
    }
    // Rebuild the view and keep the cursor on its row.
    filtered_ = filtered_;
    SetFiltered(filtered_);
    if (cur >= 0) {
        const auto& v = d->visibleRows();
        auto it = std::find(v.begin(), v.end(), uint32_t(cur));
        d->pos = it == v.end() ? (v.empty() ? -1 : 0) : int(it - v.begin());
        // Back on its record, the cursor is at neither end of the new order
        // (the view's rebuild left it at the first row, at the beginning).
        if (it != v.end())
            bof_ = eof_ = false;
    }
    NOTIFY(DataChanged);
}

// On an open dataset, choosing a name ends with First, so the cursor goes to the first row,
// whereas SetIndexFieldNames tries to stay on its record.
void TClientDataSet::SetIndexName(const QString& name)
{
    if (!Active()) {
        indexName_ = name;
        if (!name.isEmpty()) indexFieldNames_.clear();
        return;
    }
    if (name.isEmpty()) {
        indexName_.clear();
        SetIndexFieldNames(indexFieldNames_);
        return;
    }
    const TIndexDef* def = IndexDefs.Find(name);
    if (!def) throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(name));
    SetIndexFieldNames(QString());
    Order o;
    o.name = def->Name;
    o.key = keyFor(*this, def->Fields, def->DescFields, def->CaseInsFields, def->Options);
    o.unique = def->Options & (ixUnique | ixPrimary);
    d->sortOrder(o);
    d->active = std::move(o);
    indexName_ = def->Name;
    indexFieldNames_.clear();
    SetFiltered(filtered_);
    First();
}

void TClientDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                              const QString& descFields, const QString& caseInsFields)
{
    const int existing = IndexDefs.IndexOf(name);
    if (existing >= 0) throw EDatabaseError(QStringLiteral("Index '%1' already exists").arg(name));
    TIndexDef& def = IndexDefs.Add(name, fields, options);
    def.DescFields = descFields;
    def.CaseInsFields = caseInsFields;
    if (Active()) {
        try {
            // Sorts the new index and checks it if it is unique. With a named index in use this
            // passes through the natural order, and the next line brings the named one back.
            SetIndexFieldNames(indexName_.isEmpty() ? indexFieldNames_ : QString());
            if (!indexName_.isEmpty()) SetIndexName(indexName_);
        } catch (...) {
            // The definition goes before the orders are rebuilt; left in, its duplicates would
            // raise again from inside this handler.
            IndexDefs.items_.erase(IndexDefs.items_.begin() + IndexDefs.IndexOf(name));
            SetIndexFieldNames(indexFieldNames_);
            throw;
        }
    }
}

void TClientDataSet::DeleteIndex(const QString& name)
{
    const int i = IndexDefs.IndexOf(name);
    if (i < 0) throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(name));
    IndexDefs.items_.erase(IndexDefs.items_.begin() + i);
    if (indexName_.compare(name, Qt::CaseInsensitive) == 0) indexName_.clear();
    // Rebuilds the unique orders from the remaining definitions, so the deleted index no longer
    // takes part in duplicate checks.
    if (Active()) SetIndexFieldNames(indexFieldNames_);
}

// The key holds column numbers, which are looked up in FieldDefs; the natural order gives an empty
// list.
QStringList TClientDataSet::IndexFieldList() const
{
    QStringList l;
    for (const auto& k : d->active.key) l << FieldDefs[k.col].Name;
    return l;
}
