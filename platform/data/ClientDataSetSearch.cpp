// Searching: FindKey and FindNearest on the active index, Locate and Lookup
// (binary search on the leading index fields, else a scan).
#include "platform/data/ClientDataSetImpl.h"

using namespace data;

namespace {

// A list variant is taken as it stands, and a string list is split into separate values only when
// more than one field is searched. Any other value becomes a list of one, so findRow can check the
// number of values against the number of fields whatever form the caller used.
QVariantList toValueList(const QVariant& v, int count)
{
    if (v.metaType().id() == QMetaType::QVariantList) {
        QVariantList l = v.toList();
        return l;
    }
    if (v.metaType().id() == QMetaType::QStringList && count > 1) {
        QVariantList l;
        for (const auto& s : v.toStringList()) l << s;
        return l;
    }
    return QVariantList{v};
}

}  // namespace

namespace data {

// The key is a one-row store with the dataset's own column layout, so a part's column number means
// the same in the key as in the rows it is compared with. Filling stops at the shorter of the two
// lists. storeValue converts to the field's type, so the text "12" seeks 12 in an integer field,
// and a text that does not convert raises here, before the cursor moves.
void fillKey(const TClientDataSet& ds, data::RowStore& key, const std::vector<KeyPart>& parts,
                    const QVariantList& values)
{
    key = data::RowStore(kindsOf(ds.FieldDefs));
    key.appendRow();
    for (int i = 0; i < values.size() && i < int(parts.size()); ++i) {
        const int col = parts[size_t(i)].col;
        data::storeValue(key.col(col), 0, ds.FieldDefs[col].DataType, values[i], ds.FieldDefs[col].Size);
    }
}

}  // namespace data

bool TClientDataSet::FindKey(const QVariantList& keyValues)
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    if (d->active.key.empty()) throw EDatabaseError(QStringLiteral("No index currently active"));
    // Fewer values than key parts are accepted: with an index of three fields, two values seek on
    // the first two.
    if (keyValues.isEmpty() || keyValues.size() > int(d->active.key.size()))
        throw EDatabaseError(QStringLiteral("Wrong number of key values"));
    data::RowStore key;
    fillKey(*this, key, d->active.key, keyValues);
    const auto& v = d->visibleRows();
    const size_t p = d->bound(v, key, int(keyValues.size()), false);
    // bound answers with a place even when no row matches, and that place may lie past the last
    // row, so the range is tested before v[p] is read. A miss leaves pos, eof_ and bof_ as they
    // were and calls neither scroll event.
    if (p >= v.size() || d->compareKey(d->active.key, int(keyValues.size()), d->data->cur, v[p], key, 0) != 0) return false;
    if (BeforeScroll) BeforeScroll(*this);
    // The position changes only after BeforeScroll has returned, so an exception raised there
    // leaves the cursor where it was.
    d->pos = int(p);
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
    return true;
}

void TClientDataSet::FindNearest(const QVariantList& keyValues)
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    if (d->active.key.empty()) throw EDatabaseError(QStringLiteral("No index currently active"));
    if (keyValues.isEmpty() || keyValues.size() > int(d->active.key.size()))
        throw EDatabaseError(QStringLiteral("Wrong number of key values"));
    data::RowStore key;
    fillKey(*this, key, d->active.key, keyValues);
    const auto& v = d->visibleRows();
    // With no visible rows there is nowhere to move, and v.size() - 1 below would wrap around,
    // being unsigned.
    if (v.empty()) return;
    size_t p = d->bound(v, key, int(keyValues.size()), false);
    if (BeforeScroll) BeforeScroll(*this);
    // With five rows, a bound of 5 means that no row is at or after the key: eof_ is set and the
    // cursor rests on the last row, 4. A bound of 2 clears eof_ and moves to row 2, whether or not
    // it equals the key.
    eof_ = p >= v.size();
    bof_ = false;
    d->pos = int(std::min(p, v.size() - 1));
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

// Calculated and lookup fields among the searched ones: compares the fields' values row
// by row, each row made current for the fields meanwhile.
static int findRowByValues(TClientDataSet::Impl& d, const std::vector<TField*>& fields, const QVariantList& values,
                           bool ci, bool partial)
{
    const auto& v = d.visibleRows();
    // The earlier override is put back on a match and on a miss, so one already in force outlasts
    // the search.
    const int64_t saved = d.override;
    for (size_t p = 0; p < v.size(); ++p) {
        // The override makes the fields read this row while pos stays put, so no scroll event is
        // due. calcDirty goes with each change of row, or calculated fields could still answer for
        // the one before.
        d.override = v[p];
        d.calcDirty = true;
        bool ok = true;
        for (size_t i = 0; i < fields.size() && ok; ++i) {
            const QVariant a = fields[i]->AsVariant();
            const QVariant& b = values[int(i)];
            // Null matches only null: an empty text or a zero does not find it.
            if (a.isNull() || b.isNull()) ok = a.isNull() == b.isNull();
            else if (data::isStringType(fields[i]->DataType())) {
                const QString x = a.toString(), y = b.toString();
                ok = partial ? x.startsWith(y, ci ? Qt::CaseInsensitive : Qt::CaseSensitive)
                             : x.compare(y, ci ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
            } else ok = a.toDouble() == b.toDouble();
        }
        if (ok) {
            d.override = saved;
            d.calcDirty = true;
            return int(p);
        }
    }
    d.override = saved;
    d.calcDirty = true;
    return -1;
}

// Data fields only: a binary search when the first parts of the active order are exactly
// the searched fields, else a scan comparing the stored values.
static int findRowByKey(TClientDataSet& ds, TClientDataSet::Impl& d, const std::vector<TField*>& fields,
                        const QVariantList& values, bool ci, bool partial)
{
    const auto& v = d.visibleRows();
    data::RowStore key(kindsOf(ds.FieldDefs));
    key.appendRow();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Values go in by the field's own column, not by index part as in fillKey, because the
        // searched fields may come in another order than the index.
        const int col = fields[i]->StoreIndex();
        data::storeValue(key.col(col), 0, fields[i]->DataType(), values[int(i)], fields[i]->Size);
    }
    const size_t k = fields.size();
    bool useIndex = !partial && d.active.key.size() >= k;
    // The order of the searched fields does not matter, only that they fill the first k parts. An
    // index on A, B, C serves a search on B and A; a search on A and C meets B as the second part
    // and scans. A text part must also ignore or respect case just as the search does.
    for (size_t i = 0; i < k && useIndex; ++i) {
        const KeyPart& part = d.active.key[i];
        bool found = false;
        for (auto* f : fields) found = found || f->StoreIndex() == part.col;
        const bool isText = data::isStringType(ds.FieldDefs[part.col].DataType);
        useIndex = found && (!isText || part.caseIns == ci);
    }
    if (useIndex) {
        const size_t p = d.bound(v, key, int(k), false);
        if (p < v.size() && d.compareKey(d.active.key, int(k), d.data->cur, v[p], key, 0) == 0) return int(p);
        return -1;
    }
    const data::RowStore& s = d.data->cur;
    for (size_t p = 0; p < v.size(); ++p) {
        const uint32_t r = v[p];
        bool ok = true;
        for (size_t i = 0; i < k && ok; ++i) {
            const int col = fields[i]->StoreIndex();
            const data::Column& c = s.col(col);
            const data::Column& kc = key.col(col);
            // Only two non-null texts are compared by prefix; nulls and other kinds must be equal
            // even in a partial search.
            if (partial && c.kind() == data::StorageKind::String && !c.isNull(r) && !kc.isNull(0))
                ok = c.getString(r).startsWith(kc.getString(0), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                ok = data::compareValues(c, r, kc, 0, ci) == 0;
        }
        if (ok) return int(p);
    }
    return -1;
}

// Finds the first visible row whose fields match; -1 when none. Uses the active
// order when its leading fields are the searched ones.
static int findRow(TClientDataSet& ds, TClientDataSet::Impl& d, const QString& keyFields,
                   const QVariant& keyValues, TLocateOptions options)
{
    const QStringList names = splitFieldList(keyFields);
    if (names.isEmpty()) throw EDatabaseError(QStringLiteral("No key fields given"));
    const QVariantList values = toValueList(keyValues, int(names.size()));
    if (values.size() != names.size())
        throw EDatabaseError(QStringLiteral("Wrong number of key values: %1 fields, %2 values").arg(names.size()).arg(values.size()));
    std::vector<TField*> fields;
    bool allData = true;
    for (const auto& n : names) {
        TField& f = ds.FieldByName(n);
        fields.push_back(&f);
        // A single field that is not fkData sends the whole search to findRowByValues, because
        // findRowByKey reads stored columns only.
        allData = allData && f.FieldKind == fkData;
    }
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    if (!allData) return findRowByValues(d, fields, values, ci, partial);
    return findRowByKey(ds, d, fields, values, ci, partial);
}

bool TClientDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    const int p = findRow(*this, *d, keyFields, keyValues, options);
    if (p < 0) return false;
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = p;
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
    return true;
}

// Unlike Locate, this leaves the cursor alone: the row found is made current through override just
// while the result fields are read, and no scroll event is called. The search is exact and
// respects case, as no options are passed.
QVariant TClientDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    checkActive(*this);
    SYNC();
    const int p = findRow(*this, *d, keyFields, keyValues, 0);
    if (p < 0) return {};
    const int64_t saved = d->override;
    d->override = d->visibleRows()[size_t(p)];
    d->calcDirty = true;
    QVariant out;
    const QStringList names = splitFieldList(resultFields);
    try {
        // One result field gives its bare value; several give a list in the order they were named.
        if (names.size() == 1) out = FieldByName(names[0]).AsVariant();
        else {
            QVariantList l;
            for (const auto& n : names) l << FieldByName(n).AsVariant();
            out = l;
        }
    } catch (...) {
        // Reading a field may raise, and without this the dataset would go on showing the found
        // row as the current one.
        d->override = saved;
        d->calcDirty = true;
        throw;
    }
    d->override = saved;
    d->calcDirty = true;
    return out;
}
