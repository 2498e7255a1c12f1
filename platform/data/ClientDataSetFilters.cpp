// Filters and ranges: the compiled filter expression, OnFilterRecord, the key
// range, and the view of the rows that pass them.
#include "platform/data/ClientDataSetImpl.h"

using namespace data;

// Keeps a compiled filter expression, an optional handler and a key range, and turns them into the
// view, the list of rows the cursor can visit. SetFilter compiles the text and the range setters
// store key bounds; when the view has to change, they end in SetFiltered, which calls buildView
// and puts the cursor on the first row. The range narrows the sorted rows by binary search, then
// the rows left are tested by the expression and after it by the handler.
void TClientDataSet::SetFilter(const QString& text)
{
    if (Active() && d->filter && text == filterText_ && d->filter->text() == text) {
        if (filtered_) SetFiltered(true);  // compiled already
        return;
    }
    if (Active()) {
        auto compiled = data::FilterExpr::compile(text, filterOptions_, [this](const QString& n) {
            data::FilterField ff;
            if (TField* f = FindField(n)) {
                if (f->FieldKind != fkData)
                    throw EDatabaseError(QStringLiteral("Field '%1' cannot be used in a filter expression").arg(n));
                ff.column = f->StoreIndex();
                ff.dataType = f->DataType();
            }
            return ff;
        });
        // If compile throws, this line is not reached, and the previous filter and its text stay
        // in force.
        d->filter = std::move(compiled);
    } else {
        d->filter.reset();
    }
    filterText_ = text;
    if (Active() && filtered_) SetFiltered(true);
}

void TClientDataSet::SetFilterOptions(TFilterOptions o)
{
    filterOptions_ = o;
    if (Active()) {
        // The options are compiled into the expression, so without this reset SetFilter would see
        // the same text and keep the old one.
        d->filter.reset();
        SetFilter(filterText_);
    }
}

namespace data {

// Whether a row passes the filter (when Filtered) and the range.
bool accepts(TClientDataSet& ds, TClientDataSet::Impl& d, uint32_t rec, bool filtered,
                    const std::function<void(TClientDataSet&, bool&)>& onFilter)
{
    if (d.rangeOn) {
        if (d.compareKey(d.active.key, d.rangeLoN, d.data->cur, rec, d.rangeLo, 0) < 0) return false;
        if (d.compareKey(d.active.key, d.rangeHiN, d.data->cur, rec, d.rangeHi, 0) > 0) return false;
    }
    if (!filtered) return true;
    if (d.filter && !d.filter->matches(d.data->cur, rec)) return false;
    if (onFilter) {
        bool accept = true;
        const int64_t saved = d.override;
        // Fields read this record while the handler runs, so the cursor need not move. Calculated
        // values are marked stale before and after, because they belong to one row.
        d.override = rec;
        d.calcDirty = true;
        try {
            onFilter(ds, accept);
        } catch (...) {
            d.override = saved;
            throw;
        }
        d.override = saved;
        d.calcDirty = true;
        return accept;
    }
    return true;
}

// Builds the view (the rows of the active order that pass the range and the filter) when
// a range or filter is on; the cursor's place is left to the caller.
void buildView(TClientDataSet& ds, TClientDataSet::Impl& d)
{
    const bool filtered = ds.Filtered();
    const bool needView = d.rangeOn || (filtered && ((d.filter && !ds.Filter().trimmed().isEmpty()) || ds.OnFilterRecord));
    d.flush();
    d.view.clear();
    d.hasView = needView;
    if (!needView) return;
    const auto& rows = d.active.rows;
    size_t lo = 0, hi = rows.size();
    if (d.rangeOn) {
        lo = d.bound(rows, d.rangeLo, d.rangeLoN, false);
        // A start above the end gives an empty range: with keys 1 to 12, start 10 and end 5 give
        // lo 9 and hi 5, raised to 9.
        hi = std::max(lo, d.bound(rows, d.rangeHi, d.rangeHiN, true));
    }
    const bool plainFilter = filtered && d.filter && !ds.OnFilterRecord;
    d.view.reserve(hi - lo);
    if (plainFilter) {
        const data::FilterExpr& f = *d.filter;
        const data::RowStore& s = d.data->cur;
        for (size_t i = lo; i < hi; ++i)
            if (f.matches(s, rows[i])) d.view.push_back(rows[i]);
    } else {
        for (size_t i = lo; i < hi; ++i)
            if (accepts(ds, d, rows[i], filtered, ds.OnFilterRecord)) d.view.push_back(rows[i]);
    }
}

}  // namespace data

void TClientDataSet::SetFiltered(bool on)
{
    if (!Active()) {
        filtered_ = on;
        return;
    }
    CheckBrowseMode();
    if (on && !d->filter && !filterText_.trimmed().isEmpty()) {
        // Off during the compile, so that SetFilter does not call back into this method and build
        // the view twice.
        filtered_ = false;
        SetFilter(filterText_);  // compiles; raises before anything changes
    }
    filtered_ = on;
    buildView(*this, *d);
    d->pos = d->visibleRows().empty() ? -1 : 0;
    bof_ = true;
    eof_ = d->visibleRows().empty();
    d->calcDirty = true;
    NOTIFY(DataChanged);
}

void TClientDataSet::SetRange(const QVariantList& startValues, const QVariantList& endValues)
{
    checkActive(*this);
    CheckBrowseMode();
    if (d->active.key.empty()) throw EDatabaseError(QStringLiteral("No index currently active"));
    if (startValues.size() > int(d->active.key.size()) || endValues.size() > int(d->active.key.size()))
        throw EDatabaseError(QStringLiteral("Wrong number of key values"));
    // Filled aside, so the old range survives if fillKey throws.
    data::RowStore lo, hi;
    fillKey(*this, lo, d->active.key, startValues);
    fillKey(*this, hi, d->active.key, endValues);
    d->rangeLo = std::move(lo);
    d->rangeHi = std::move(hi);
    // Fewer values than key fields compare just the leading ones, and no values leave that side
    // open, since compareKey over 0 fields returns 0.
    d->rangeLoN = int(startValues.size());
    d->rangeHiN = int(endValues.size());
    d->rangeOn = true;
    SetFiltered(filtered_);
}

void TClientDataSet::CancelRange()
{
    if (!Active() || !d->rangeOn) return;
    CheckBrowseMode();
    d->rangeOn = false;
    SetFiltered(filtered_);
}
