// Editing and posting: Append, Insert, Edit, Post, Cancel and Delete with
// their events, checks and change-log entries.
#include "platform/data/ClientDataSetImpl.h"
#include "platform/data/FailureTexts.h"

using namespace data;

void TClientDataSet::CheckBrowseMode()
{
    if (!Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (state_ == dsEdit || state_ == dsInsert) {
        if (Modified()) Post();
        else Cancel();
    }
}

static void startInsert(TClientDataSet::Impl& d)
{
    auto& data = *d.data;
    if (data.cur.rowCount() == data.recs.size()) {
        // The new row is written in place at the end of the rows; Post only registers it.
        d.wStore = &data.cur;
        d.beforeInsert = data.cur.mark();
        d.wSlot = data.cur.appendRow();
        d.tentative = true;
    } else {
        // A row is new in another cursor over the same rows: one new row at a time.
        throw EDatabaseError(QStringLiteral("Another cursor over this data is inserting a row"));
    }
    d.editRec = -1;
    d.calcDirty = true;
}

// Gives back the slot reserved for a new row that was not posted.
static void dropTentative(TClientDataSet::Impl& d)
{
    if (d.tentative && d.data && d.data->cur.rowCount() == d.data->recs.size() + 1) d.data->cur.rollback(d.beforeInsert);
    d.tentative = false;
}

// A new row moves the cursor off its row: the scroll events wrap the insert events,
// BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll.
void TClientDataSet::BeginInsert(bool append)
{
    checkActive(*this);
    SYNC();
    CheckBrowseMode();
    if (BeforeInsert) BeforeInsert(*this);
    if (BeforeScroll) BeforeScroll(*this);
    startInsert(*d);
    d->insertAppend = append;
    SetState(dsInsert);
    modified_ = false;
    editTarget_.modified = false;
    eof_ = append;
    NOTIFY(StateChanged);
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        dropTentative(*d);
        SetState(dsBrowse);
        NOTIFY(StateChanged);
        throw;
    }
    if (AfterInsert) AfterInsert(*this);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::Append() { BeginInsert(true); }

void TClientDataSet::Insert() { BeginInsert(false); }

void TClientDataSet::Edit()
{
    checkActive(*this);
    if (state_ == dsEdit || state_ == dsInsert) return;
    SYNC();
    if (d->visibleRows().empty() || d->pos < 0) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    d->editRec = d->visibleRows()[size_t(d->pos)];
    d->buf.clear();
    d->buf.appendCopy(d->data->cur, uint32_t(d->editRec));
    d->wStore = &d->buf;
    d->wSlot = 0;
    d->tentative = false;
    SetState(dsEdit);
    modified_ = false;
    editTarget_.modified = false;
    d->calcDirty = true;
    NOTIFY(StateChanged);
    if (AfterEdit) AfterEdit(*this);
}

// Cancelling a new row moves the cursor back onto a row (the last one after Append,
// the one the row was inserted before after Insert), inside the scroll events.
void TClientDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert) return;
    const bool leavesNewRow = state_ == dsInsert;
    if (BeforeCancel) BeforeCancel(*this);
    if (leavesNewRow && BeforeScroll) BeforeScroll(*this);
    if (leavesNewRow) dropTentative(*d);
    SetState(dsBrowse);
    modified_ = false;
    editTarget_.modified = false;
    d->editRec = -1;
    d->calcDirty = true;
    const int n = int(d->visibleRows().size());
    if (leavesNewRow) {
        if (d->insertAppend || d->pos >= n) d->pos = n - 1;
        eof_ = bof_ = n == 0;
    } else {
        eof_ = n == 0 || d->pos >= n;
        if (d->pos >= n) d->pos = n - 1;
    }
    NOTIFY(StateChanged);
    NOTIFY(DataChanged);
    if (AfterCancel) AfterCancel(*this);
    if (leavesNewRow && AfterScroll) AfterScroll(*this);
}

namespace data {

// Removes a row from every order and the view (before its values change)...
void unplaceRow(TClientDataSet::Impl& d, uint32_t rec)
{
    d.flush();
    d.removeFrom(d.active, d.active.rows, rec);
    for (auto& u : d.uniques) d.removeFrom(u, u.rows, rec);
    if (d.hasView) d.removeFrom(d.active, d.view, rec);
}

// ...and puts it back after.
void placeRow(TClientDataSet& ds, TClientDataSet::Impl& d, uint32_t rec, bool filtered,
              const std::function<void(TClientDataSet&, bool&)>& onFilter)
{
    d.placeInActive(rec);
    for (auto& u : d.uniques) d.insertInto(u, u.rows, rec);
    if (d.hasView && accepts(ds, d, rec, filtered, onFilter)) d.insertInto(d.active, d.view, rec);
}

int positionOf(const TClientDataSet::Impl& d, uint32_t rec)
{
    const auto& v = d.visibleRows();
    if (!v.empty() && v.back() == rec) return int(v.size()) - 1;  // appended at the end
    const size_t p = d.positionIn(d.active, v, rec);
    return p < v.size() && v[p] == rec ? int(p) : -1;
}

}  // namespace data

namespace {

// The checks of a post: required fields (a row without nulls has all of them) and unique
// keys. Nothing has changed when one fails.
void checkRowBeforePost(const std::vector<std::unique_ptr<TField>>& fields, TClientDataSet::Impl& d, bool editing)
{
    if (d.wStore->hasNull(d.wSlot)) {
        for (const auto& f : fields) {
            if (f->Required && f->FieldKind == fkData && d.wStore->col(f->StoreIndex()).isNull(d.wSlot))
                throw ERequiredFieldError(f->FieldName, f->DisplayLabel());
        }
    }
    const int64_t self = editing ? d.editRec : -1;
    if (d.active.unique && d.hasDuplicate(d.active, *d.wStore, d.wSlot, self)) throw EKeyViolation(d.active.name);
    for (const auto& u : d.uniques)
        if (d.hasDuplicate(u, *d.wStore, d.wSlot, self)) throw EKeyViolation(u.name);
}

// Copies the edit buffer back into its row, keeping the values before the change in the log.
uint32_t postEditedRow(TClientDataSet::Impl& d, bool logChanges)
{
    auto& data = *d.data;
    const uint32_t rec = uint32_t(d.editRec);
    if (logChanges) {
        UndoStep u;
        u.kind = ukUndoModify;
        u.rec = rec;
        u.prevStatus = data.recs[rec].status;
        u.prevOrig = data.recs[rec].origSlot;
        u.before = int32_t(data.old.appendCopy(data.cur, rec));
        data.undo.push_back(u);
        if (data.recs[rec].status == rsUnmodified) {
            data.recs[rec].origSlot = u.before;
            data.setStatus(rec, rsModified);
        }
    }
    unplaceRow(d, rec);
    data.cur.copyRow(rec, *d.wStore, d.wSlot);
    return rec;
}

// Insertion sequence of a new row: after every row, or for an Insert in the natural order
// between the current row and the one before it (renumbering all when no number is left).
int64_t newRowSequence(TClientDataSet::Impl& d, int oldPos)
{
    auto& data = *d.data;
    const auto& rows = d.active.rows;
    if (d.insertAppend || !d.active.key.empty() || oldPos < 0 || oldPos >= int(d.visibleRows().size())) {
        data.nextSeq += kSeqGap;
        return data.nextSeq;
    }
    const uint32_t cur = d.visibleRows()[size_t(oldPos)];
    size_t ai = d.positionIn(d.active, rows, cur);
    int64_t prev = ai > 0 ? data.recs[rows[ai - 1]].seq : data.recs[cur].seq - 2 * kSeqGap;
    if (data.recs[cur].seq - prev < 2) {
        for (size_t i = 0; i < rows.size(); ++i) data.recs[rows[i]].seq = int64_t(i + 1) * kSeqGap;
        data.nextSeq = int64_t(rows.size() + 1) * kSeqGap;
        prev = ai > 0 ? data.recs[rows[ai - 1]].seq : 0;
    }
    return prev + (data.recs[cur].seq - prev) / 2;
}

// Registers the new row written in place at the end of the rows (see startInsert).
uint32_t postNewRow(TClientDataSet::Impl& d, int oldPos, bool logChanges)
{
    auto& data = *d.data;
    RecInfo info;
    info.seq = newRowSequence(d, oldPos);
    const uint32_t rec = d.wSlot;
    d.tentative = false;
    data.recs.push_back(info);
    if (logChanges) {
        data.setStatus(rec, rsInserted);
        UndoStep u;
        u.kind = ukUndoInsert;
        u.rec = rec;
        data.undo.push_back(u);
    }
    return rec;
}

}  // namespace

void TClientDataSet::Post()
{
    checkActive(*this);
    if (state_ != dsEdit && state_ != dsInsert) return;
    if (BeforePost) BeforePost(*this);
    // A handler that saved the record its own way (a screen's one save, which
    // posts it inside) leaves nothing to post: whatever asked for this post
    // goes on from the saved record.
    if (state_ != dsEdit && state_ != dsInsert) return;
    // Rows another cursor posted meanwhile: the checks and the placement need current orders.
    SYNC();
    if (state_ == dsEdit && (size_t(d->editRec) >= d->data->recs.size() || !d->data->recs[size_t(d->editRec)].alive)) {
        // Refused like any other post, so whoever began work in the before-post
        // undoes it; a retry would find the row gone again.
        EDatabaseError e(data::editedRowDeletedMessage());
        if (OnPostError) {
            TDataAction action = daFail;
            OnPostError(*this, e, action);
            if (action == daAbort) Abort();
        }
        throw e;
    }
    for (;;) {
        try {
            checkRowBeforePost(fields_, *d, state_ == dsEdit);
            break;
        } catch (EDatabaseError& e) {
            if (!OnPostError) throw;
            TDataAction action = daFail;
            OnPostError(*this, e, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
        }
    }
    // (a place still to be found belongs to the last posted row; an order with pending rows
    // has no view and is not the natural order, which are the only users of the old place)
    const int oldPos = d->pos.deferred() ? -1 : d->pos.raw();
    const uint32_t rec = state_ == dsEdit ? postEditedRow(*d, logChanges_) : postNewRow(*d, oldPos, logChanges_);
    placeRow(*this, *d, rec, filtered_, OnFilterRecord);
    d->seen = ++d->data->version;
    SetState(dsBrowse);
    modified_ = false;
    editTarget_.modified = false;
    d->editRec = -1;
    d->calcDirty = true;
    if (!d->active.pending.empty()) {
        // Posted under an index among rows not merged yet: its place is found when asked for.
        d->pos.defer(rec);
        eof_ = bof_ = false;
    } else {
        const int p = positionOf(*d, rec);
        const int n = int(d->visibleRows().size());
        // A row that no longer passes the filter leaves the view; the cursor stays at its place.
        d->pos = p >= 0 ? p : std::min(std::max(oldPos, 0), n - 1);
        eof_ = n == 0;
        bof_ = n == 0;
    }
    NOTIFY(StateChanged);
    NOTIFY(DataChanged);
    if (AfterPost) AfterPost(*this);
}

void TClientDataSet::Delete()
{
    checkActive(*this);
    SYNC();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (d->visibleRows().empty() || d->pos < 0) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (BeforeDelete) BeforeDelete(*this);
    if (BeforeScroll) BeforeScroll(*this);
    if (state_ == dsEdit) {
        SetState(dsBrowse);
        d->editRec = -1;
    }
    auto& data = *d->data;
    const uint32_t rec = d->visibleRows()[size_t(d->pos)];
    unplaceRow(*d, rec);
    data.recs[rec].alive = false;
    if (logChanges_) {
        UndoStep u;
        u.kind = ukUndoDelete;
        u.rec = rec;
        u.prevStatus = data.recs[rec].status;
        u.prevOrig = data.recs[rec].origSlot;
        data.undo.push_back(u);
        data.setStatus(rec, data.recs[rec].status == rsInserted ? rsGone : rsDeleted);
    } else {
        data.setStatus(rec, rsGone);
    }
    d->seen = ++data.version;
    const int n = int(d->visibleRows().size());
    if (d->pos >= n) d->pos = n - 1;
    eof_ = n == 0 || d->pos == n - 1 ? n == 0 : false;
    bof_ = n == 0;
    d->calcDirty = true;
    NOTIFY(StateChanged);
    NOTIFY(DataChanged);
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    try {
        int i = 0;
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            if (i >= values.size()) break;
            f->SetAsVariant(values[i++]);
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}
