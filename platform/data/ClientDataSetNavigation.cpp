// Navigation: the cursor over the view, bookmarks, catching up with other
// cursors over the same rows, and cloning a cursor.
#include "platform/data/ClientDataSetImpl.h"

using namespace data;

namespace data {

// Another cursor on the same rows changed them: rebuild this cursor's orders and view,
// keeping the cursor on its row (or at its place when the row is gone or hidden). Does
// not touch the edit state, so Post can call it for a row being edited.
void syncCursor(TClientDataSet& ds, TClientDataSet::Impl& d)
{
    if (!d.data || d.seen == d.data->version) return;
    const auto& before = d.visibleRows();
    const int oldPos = d.pos;
    const int64_t cur = oldPos >= 0 && oldPos < int(before.size()) ? before[size_t(oldPos)] : -1;
    rebuildOrders(d);
    d.seen = d.data->version;
    buildView(ds, d);
    const auto& v = d.visibleRows();
    int p = -1;
    if (cur >= 0) {
        auto it = std::find(v.begin(), v.end(), uint32_t(cur));
        if (it != v.end()) p = int(it - v.begin());
    }
    if (p < 0 && !v.empty()) p = std::clamp(oldPos, 0, int(v.size()) - 1);
    d.pos = p;
    d.calcDirty = true;
}

}  // namespace data

int TClientDataSet::RecordCount() const
{
    if (!Active()) return 0;
    syncCursor(const_cast<TClientDataSet&>(*this), *d);
    return int(d->visibleRows().size());
}

int TClientDataSet::RecNo() const
{
    if (!Active() || state_ == dsInsert) return -1;
    return d->pos < 0 ? 0 : d->pos + 1;
}

void TClientDataSet::SetRecNo(int recNo)
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    const int n = int(d->visibleRows().size());
    if (n == 0) return;
    recNo = std::clamp(recNo, 1, n);
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = recNo - 1;
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::First()
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = d->visibleRows().empty() ? -1 : 0;
    bof_ = true;
    eof_ = d->visibleRows().empty();
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::Last()
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = int(d->visibleRows().size()) - 1;
    eof_ = true;
    bof_ = d->visibleRows().empty();
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

int TClientDataSet::MoveBy(int distance)
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    const int n = int(d->visibleRows().size());
    if (n == 0) {
        eof_ = bof_ = true;
        return 0;
    }
    if (BeforeScroll) BeforeScroll(*this);
    const int target = d->pos + distance;
    int moved;
    if (target >= n) {
        moved = n - 1 - d->pos;
        d->pos = n - 1;
        eof_ = true;
        bof_ = false;
    } else if (target < 0) {
        moved = -d->pos;
        d->pos = 0;
        bof_ = true;
        eof_ = false;
    } else {
        moved = distance;
        d->pos = target;
        eof_ = bof_ = false;
    }
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
    return moved;
}

void TClientDataSet::Next() { MoveBy(1); }
void TClientDataSet::Prior() { MoveBy(-1); }

TBookmark TClientDataSet::GetBookmark() const
{
    if (!Active() || d->pos < 0 || d->pos >= int(d->visibleRows().size())) return {};
    return TBookmark{qint64(d->visibleRows()[size_t(d->pos)])};
}

bool TClientDataSet::BookmarkValid(const TBookmark& b) const
{
    if (!Active() || !b.IsValid() || b.Id >= qint64(d->data->recs.size()) || !d->data->recs[size_t(b.Id)].alive) return false;
    const auto& v = d->visibleRows();
    return std::find(v.begin(), v.end(), uint32_t(b.Id)) != v.end();
}

void TClientDataSet::GotoBookmark(const TBookmark& b)
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    if (!BookmarkValid(b)) throw EDatabaseError(QStringLiteral("Record not found"));
    if (BeforeScroll) BeforeScroll(*this);
    const auto& v = d->visibleRows();
    d->pos = int(std::find(v.begin(), v.end(), uint32_t(b.Id)) - v.begin());
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

// Unless `reset` or `keepSettings`, the clone sees the rows the source sees,
// in its order: it takes the index, the filter text and options, the filter
// handler (called with the clone) and the range, so row n of the clone is
// row n of the source (a list reading through a clone acts on the row shown).
void TClientDataSet::CloneCursor(TClientDataSet& source, bool reset, bool keepSettings)
{
    checkActive(source);
    source.CheckBrowseMode();
    if (Active()) Close();
    if (!reset && !keepSettings) {
        indexFieldNames_ = source.indexFieldNames_;
        indexName_ = source.indexName_;
        IndexDefs.items_ = source.IndexDefs.items_;
        filterText_ = source.filterText_;
        filtered_ = source.filtered_;
        filterOptions_ = source.filterOptions_;
        OnFilterRecord = source.OnFilterRecord;
    } else if (reset) {
        indexFieldNames_.clear();
        indexName_.clear();
        filterText_.clear();
        filtered_ = false;
        filterOptions_ = 0;
        OnFilterRecord = nullptr;
    }
    d->data = source.d->data;
    Open();
    if (!reset && !keepSettings && source.d->rangeOn) {
        d->rangeLo = source.d->rangeLo;
        d->rangeHi = source.d->rangeHi;
        d->rangeLoN = source.d->rangeLoN;
        d->rangeHiN = source.d->rangeHiN;
        d->rangeOn = true;
        SetFiltered(filtered_);
    }
}
