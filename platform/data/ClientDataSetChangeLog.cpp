// The change log: update status, data packets and the delta, undo, merge,
// and applying through a provider with reconciling.
#include "platform/data/ClientDataSetImpl.h"
#include "platform/data/Provider.h"
#include "platform/data/UpdateErrors.h"

#include <map>

using namespace data;

int TClientDataSet::ChangeCount() const { return Active() ? d->data->changes : 0; }

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    if (!Active()) return usUnmodified;
    if (state_ == dsInsert) return usInserted;
    int64_t rec = d->override >= 0 ? d->override : (d->pos >= 0 && d->pos < int(d->visibleRows().size()) ? d->visibleRows()[size_t(d->pos)] : -1);
    if (rec < 0) return usUnmodified;
    const uint8_t s = d->data->recs[size_t(rec)].status;
    return s == rsGone ? usUnmodified : TUpdateStatus(s);
}

static std::vector<uint32_t> changedRecords(const data::SharedData& data)
{
    std::vector<uint32_t> recs;
    for (uint32_t r = 0; r < data.recs.size(); ++r)
        if (data::SharedData::counted(data.recs[r].status)) recs.push_back(r);
    return recs;
}

static TDataPacket makePacket(const data::SharedData& data, const std::vector<uint32_t>& recs)
{
    TDataPacket p;
    p.Fields = data.defs;
    auto values = std::make_shared<data::RowStore>(kindsOf(data.defs));
    auto old = std::make_shared<data::RowStore>(kindsOf(data.defs));
    bool identity = recs.size() == data.cur.rowCount();
    for (size_t i = 0; i < recs.size() && identity; ++i)
        identity = recs[i] == i && data.recs[i].status == rsUnmodified;
    if (identity) *values = data.cur;  // whole columns copied at once
    p.Rows.reserve(recs.size());
    for (uint32_t r : recs) {
        const RecInfo& info = data.recs[r];
        TPacketRow row;
        row.Status = TUpdateStatus(info.status == rsGone ? uint8_t(rsUnmodified) : info.status);
        if (identity) row.Slot = r;
        else if (info.status == rsDeleted && info.origSlot >= 0) row.Slot = values->appendCopy(data.old, uint32_t(info.origSlot));
        else row.Slot = values->appendCopy(data.cur, r);
        if (info.status == rsModified && info.origSlot >= 0) row.OldSlot = int32_t(old->appendCopy(data.old, uint32_t(info.origSlot)));
        p.Rows.push_back(row);
    }
    p.Values = std::move(values);
    p.OldValues = std::move(old);
    return p;
}

TDataPacket TClientDataSet::Delta() const
{
    if (!Active()) return {};
    return makePacket(*d->data, changedRecords(*d->data));
}

TDataPacket TClientDataSet::Data() const
{
    if (!Active()) return {};
    const auto& data = *d->data;
    std::vector<uint32_t> recs;
    recs.reserve(data.recs.size());
    for (uint32_t r = 0; r < data.recs.size(); ++r)
        if (data.recs[r].alive || data.recs[r].status == rsDeleted) recs.push_back(r);
    std::sort(recs.begin(), recs.end(), [&](uint32_t a, uint32_t b) { return data.recs[a].seq < data.recs[b].seq; });
    return makePacket(data, recs);
}

// A record as the only, unchanged row of a packet, with the values the table
// holds for it: a modified or deleted row's original values, else its own.
static TDataPacket recordAsStored(const data::SharedData& data, uint32_t rec)
{
    TDataPacket p;
    p.Fields = data.defs;
    auto values = std::make_shared<data::RowStore>(kindsOf(data.defs));
    const RecInfo& info = data.recs[rec];
    const bool original = (info.status == rsModified || info.status == rsDeleted) && info.origSlot >= 0;
    TPacketRow row;
    row.Slot = original ? values->appendCopy(data.old, uint32_t(info.origSlot)) : values->appendCopy(data.cur, rec);
    p.Rows.push_back(row);
    p.Values = std::move(values);
    p.OldValues = std::make_shared<data::RowStore>(kindsOf(data.defs));
    return p;
}

TDataPacket TClientDataSet::RecordData() const
{
    if (!Active()) return {};
    int64_t rec = d->override;
    if (rec < 0) {
        const auto& rows = d->visibleRows();
        if (d->pos < 0 || d->pos >= int(rows.size())) return {};
        rec = rows[size_t(d->pos)];
    }
    return recordAsStored(*d->data, uint32_t(rec));
}

TDataPacket TClientDataSet::DeletedRecordData() const
{
    if (!Active() || d->data->undo.empty() || d->data->undo.back().kind != ukUndoDelete) return {};
    return recordAsStored(*d->data, d->data->undo.back().rec);
}

void TClientDataSet::SetData(const TDataPacket& packet)
{
    if (packet.Fields.IsEmpty()) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    if (!packet.Values || packet.Values->columnCount() != packet.Fields.Count())
        throw EMalformedPacket(QStringLiteral("Malformed data packet: values do not match the fields"));
    // Persistent fields must exist in the packet: check before anything changes.
    if (!fields_.empty() && !d->dynamicFields) {
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            const int i = packet.Fields.IndexOf(f->FieldName);
            if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName));
            if (data::storageOf(packet.Fields[i].DataType) != data::storageOf(f->DataType()))
                throw EDatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                                         .arg(f->FieldName, data::fieldTypeName(f->DataType()), data::fieldTypeName(packet.Fields[i].DataType)));
        }
    }
    auto data = std::make_shared<data::SharedData>(packet.Fields);
    bool identity = true;
    for (size_t i = 0; i < packet.Rows.size() && identity; ++i)
        identity = packet.Rows[i].Slot == i && packet.Rows[i].Status != usDeleted;
    identity = identity && packet.Values->rowCount() == packet.Rows.size();
    if (identity) data->cur = *packet.Values;
    for (const auto& row : packet.Rows) {
        const uint32_t rec = identity ? uint32_t(data->recs.size()) : data->cur.appendCopy(*packet.Values, row.Slot);
        RecInfo info;
        data->nextSeq += kSeqGap;
        info.seq = data->nextSeq;
        info.alive = row.Status != usDeleted;
        data->recs.push_back(info);
        UndoStep u;
        u.rec = rec;
        switch (row.Status) {
        case usUnmodified: continue;
        case usInserted: u.kind = ukUndoInsert; break;
        case usModified:
            if (!packet.OldValues || row.OldSlot < 0 || uint32_t(row.OldSlot) >= packet.OldValues->rowCount())
                throw EMalformedPacket(QStringLiteral("Malformed data packet: modified row without its original values"));
            data->recs[rec].origSlot = int32_t(data->old.appendCopy(*packet.OldValues, uint32_t(row.OldSlot)));
            u.kind = ukUndoModify;
            u.before = data->recs[rec].origSlot;
            break;
        case usDeleted:
            data->recs[rec].origSlot = int32_t(data->old.appendCopy(data->cur, rec));
            u.kind = ukUndoDelete;
            break;
        }
        data->setStatus(rec, uint8_t(row.Status));
        data->undo.push_back(u);
    }
    const bool wasActive = Active();
    if (wasActive) {
        if (state_ == dsEdit || state_ == dsInsert) Cancel();
        SetState(dsInactive);
    }
    auto previous = d->data;
    d->data = std::move(data);
    try {
        Open();
    } catch (...) {
        d->data = previous;
        if (wasActive && d->data) {
            SetState(dsBrowse);
        }
        throw;
    }
}

void TClientDataSet::MergeChangeLog()
{
    if (!Active()) return;
    CheckBrowseMode();
    auto& data = *d->data;
    for (uint32_t r = 0; r < data.recs.size(); ++r) {
        auto& info = data.recs[r];
        info.origSlot = -1;
        data.setStatus(r, info.alive ? rsUnmodified : rsGone);
    }
    data.old.clear();
    data.undo.clear();
    data.storedAfterRefusal.clear();
    d->seen = ++data.version;
}

// The values a refused row has in the table now, by field name, written over
// the row's own (fields the provider did not send keep theirs).
static void takeStoredRow(data::SharedData& data, uint32_t rec, const QVariantMap& current)
{
    for (int c = 0; c < data.defs.Count(); ++c) {
        const TFieldDef& def = data.defs[c];
        const auto it = current.constFind(def.Name.toUpper());
        if (it != current.constEnd())
            data::storeValue(data.cur.col(c), rec, def.DataType, *it, def.Size);
    }
}

// A record whose last pending change was just undone: when the provider had
// refused that change and said how the table holds the row now, the record
// shows that, so nothing on screen is older than what the user was told is
// stored. An edit of a row the table no longer holds leaves with it; a
// refused delete brings its row back as the platform always has.
static void showStoredAfterUndo(data::SharedData& data, uint32_t rec, bool undidEdit)
{
    if (data.recs[rec].status != rsUnmodified) return;
    const auto it = data.storedAfterRefusal.find(rec);
    if (it == data.storedAfterRefusal.end()) return;
    if (!it->second.gone) {
        takeStoredRow(data, rec, it->second.values);
    } else if (undidEdit) {
        data.recs[rec].alive = false;
        data.setStatus(rec, rsGone);
    }
    data.storedAfterRefusal.erase(it);
}

// Undoes one logged change; the orders are kept when `maintain` is set.
static uint32_t undoOne(TClientDataSet& ds, TClientDataSet::Impl& d, bool maintain, bool filtered,
                        const std::function<void(TClientDataSet&, bool&)>& onFilter)
{
    auto& data = *d.data;
    const UndoStep u = data.undo.back();
    data.undo.pop_back();
    auto& info = data.recs[u.rec];
    switch (u.kind) {
    case ukUndoInsert:
        if (info.alive && maintain) unplaceRow(d, u.rec);
        info.alive = false;
        data.setStatus(u.rec, rsGone);
        break;
    case ukUndoModify:
        if (info.alive && maintain) unplaceRow(d, u.rec);
        data.cur.copyRow(u.rec, data.old, uint32_t(u.before));
        info.origSlot = u.prevOrig;
        data.setStatus(u.rec, u.prevStatus);
        showStoredAfterUndo(data, u.rec, true);
        if (info.alive && maintain) placeRow(ds, d, u.rec, filtered, onFilter);
        break;
    case ukUndoDelete:
        info.alive = true;
        info.origSlot = u.prevOrig;
        data.setStatus(u.rec, u.prevStatus);
        showStoredAfterUndo(data, u.rec, false);
        if (info.alive && maintain) placeRow(ds, d, u.rec, filtered, onFilter);
        break;
    }
    return u.rec;
}

bool TClientDataSet::UndoLastChange(bool followChange)
{
    checkActive(*this);
    SYNC();
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    if (d->data->undo.empty()) return false;
    const int64_t cur = d->pos >= 0 && d->pos < int(d->visibleRows().size()) ? d->visibleRows()[size_t(d->pos)] : -1;
    const uint32_t rec = undoOne(*this, *d, true, filtered_, OnFilterRecord);
    d->seen = ++d->data->version;
    int p = followChange ? positionOf(*d, rec) : -1;
    if (p < 0 && cur >= 0) p = positionOf(*d, uint32_t(cur));
    const int n = int(d->visibleRows().size());
    d->pos = p >= 0 ? p : (n ? 0 : -1);
    eof_ = bof_ = n == 0;
    d->calcDirty = true;
    NOTIFY(DataChanged);
    return true;
}

void TClientDataSet::CancelUpdates()
{
    if (!Active()) return;
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    SYNC();
    if (d->data->undo.empty()) return;
    while (!d->data->undo.empty()) undoOne(*this, *d, false, filtered_, OnFilterRecord);
    d->data->old.clear();
    d->seen = ++d->data->version;
    rebuildOrders(*d);
    SetFiltered(filtered_);
    First();
}

// A refused change merged with the row as stored now: the fields the user did
// not change (nor corrected in the reconcile handler) take the stored values,
// and the stored row becomes the original the change is sent against again.
static void mergeStoredRow(data::SharedData& data, uint32_t rec, const QVariantMap& current, const QVariantMap& corrected)
{
    const int32_t orig = data.recs[rec].origSlot;
    for (int c = 0; c < data.defs.Count(); ++c) {
        const TFieldDef& def = data.defs[c];
        const auto it = current.constFind(def.Name.toUpper());
        if (it == current.constEnd()) continue;
        const bool changed = orig < 0 || corrected.contains(def.Name.toUpper()) ||
                             data::storedValue(data.cur.col(c), rec, def.DataType) !=
                                 data::storedValue(data.old.col(c), uint32_t(orig), def.DataType);
        if (!changed) data::storeValue(data.cur.col(c), rec, def.DataType, *it, def.Size);
        if (orig >= 0) data::storeValue(data.old.col(c), uint32_t(orig), def.DataType, *it, def.Size);
    }
}

// The values a reconcile handler corrected, written into the refused row.
static void writeCorrections(data::SharedData& data, uint32_t rec, const QVariantMap& corrected)
{
    for (int c = 0; c < data.defs.Count(); ++c) {
        const TFieldDef& def = data.defs[c];
        const auto it = corrected.constFind(def.Name.toUpper());
        if (it == corrected.constEnd()) continue;
        const bool empty = !data::isStringType(def.DataType) && it->typeId() == QMetaType::QString && it->toString().isEmpty();
        data::storeValue(data.cur.col(c), rec, def.DataType, empty ? QVariant() : *it, def.Size);
    }
}

namespace {

// The rows `rows` of `delta` read again by their key, as the table holds them
// now: each is sent as a change of nothing (its original values as both old
// and new), which the provider answers with the row as stored, writing
// nothing. A row it does not answer (gone, or a provider that reads nothing
// back) is left out, as is everything when the call fails.
std::map<int, QVariantMap> readAgain(TDataSetProvider& provider, const TDataPacket& delta, const std::vector<int>& rows)
{
    std::map<int, QVariantMap> out;
    if (rows.empty())
        return out;
    TDataPacket p;
    p.Fields = delta.Fields;
    auto values = std::make_shared<data::RowStore>(kindsOf(delta.Fields));
    auto old = std::make_shared<data::RowStore>(kindsOf(delta.Fields));
    for (int r : rows) {
        const TPacketRow& source = delta.Rows[size_t(r)];
        const bool modified = source.Status == usModified && source.OldSlot >= 0;
        const data::RowStore& from = modified ? *delta.OldValues : *delta.Values;
        const uint32_t slot = modified ? uint32_t(source.OldSlot) : source.Slot;
        TPacketRow row;
        row.Status = usModified;
        row.Slot = values->appendCopy(from, slot);
        row.OldSlot = int32_t(old->appendCopy(from, slot));
        p.Rows.push_back(row);
    }
    p.Values = std::move(values);
    p.OldValues = std::move(old);
    try {
        for (const TUpdateError& e : provider.ReadRows(p))
            if (e.ErrorCode == data::kRowStoredAnswer && e.Row >= 0 && e.Row < int(rows.size()) && !e.Current.isEmpty())
                out[rows[size_t(e.Row)]] = e.Current;
    } catch (const std::exception&) {
        out.clear();  // the values read with the refusal stand
    }
    return out;
}

// What one provider answer left to do.
struct Settled {
    int merged = 0;  // refused rows merged with the stored row, to be sent again
};

}  // namespace

// Settles the change log after a provider answered: applied rows leave the log
// (taking the values the provider read back, when it did), refused rows stay,
// or are cancelled, refreshed or merged as the reconcile handler decides. A
// row the table no longer holds leaves the dataset when cancelled or
// refreshed. `mayMerge` false: a merge keeps the row pending, unsent.
static bool reconcileRows(TClientDataSet& ds, TClientDataSet::Impl& d, const TDataPacket& delta,
                          const std::vector<TUpdateError>& answer, bool othersApplied, bool mayMerge = false,
                          Settled* settledOut = nullptr)
{
    // The provider's answer: refusals, and applied rows it read back.
    std::vector<TUpdateError> errors;
    std::map<int, QVariantMap> stored;
    for (const auto& e : answer) {
        if (e.ErrorCode == data::kRowStoredAnswer) stored[e.Row] = e.Current;
        else errors.push_back(e);
    }
    auto& data = *d.data;
    const std::vector<uint32_t> recs = changedRecords(data);
    if (recs.size() != delta.Rows.size())
        throw EDatabaseError(QStringLiteral("The change log changed since the delta was taken"));
    enum Fate { Applied, Keep, CancelRow, RefreshRow, RemoveRow, MergeRow };
    std::vector<Fate> fate(recs.size(), othersApplied ? Applied : Keep);
    std::vector<const QVariantMap*> current(recs.size(), nullptr);  // a row's values as stored now
    std::vector<QVariantMap> corrected(recs.size());  // what the handler corrected, under raCorrect
    if (othersApplied)
        for (const auto& [row, values] : stored)
            if (row >= 0 && row < int(recs.size())) current[size_t(row)] = &values;
    for (const auto& e : errors)
        if (e.Row >= 0 && e.Row < int(recs.size())) {
            fate[size_t(e.Row)] = Keep;
            current[size_t(e.Row)] = nullptr;
        }
    bool aborted = false;
    for (const auto& e : errors) {
        if (e.Row < 0 || e.Row >= int(recs.size()) || aborted) continue;
        TReconcileAction action = raSkip;
        if (ds.OnReconcileError) {
            const uint32_t rec = recs[size_t(e.Row)];
            const uint8_t st = data.recs[rec].status;
            const TUpdateKind kind = st == rsInserted ? ukInsert : st == rsDeleted ? ukDelete : ukModify;
            EReconcileError err(e.Message, e.ErrorCode, e.Current);
            // The handler sees the failed row as the current one.
            const int64_t saved = d.override;
            d.override = data.recs[rec].alive ? int64_t(rec) : -1;
            d.calcDirty = true;
            try {
                ds.OnReconcileError(ds, err, kind, action);
            } catch (...) {
                d.override = saved;
                throw;
            }
            d.override = saved;
            d.calcDirty = true;
            if (action == raCorrect) corrected[size_t(e.Row)] = std::move(err.Corrected);
        }
        Fate& f = fate[size_t(e.Row)];
        switch (action) {
        case raAbort: aborted = true; break;
        // Sent again over the stored row; nothing to merge with: stays pending.
        case raMerge:
            if (mayMerge && !e.Current.isEmpty()) {
                f = MergeRow;
                current[size_t(e.Row)] = &e.Current;
            }
            break;
        // Corrected, then sent again as a merge (a new row as it now is);
        // a row another user deleted has nothing to be sent over: it stays
        // pending, corrected.
        case raCorrect:
            if (mayMerge && e.ErrorCode != data::kRowDeletedError &&
                (!e.Current.isEmpty() || data.recs[recs[size_t(e.Row)]].status == rsInserted)) {
                f = MergeRow;
                current[size_t(e.Row)] = &e.Current;
            }
            break;
        // The row as stored now, when the provider sent it (gone when the
        // table no longer holds it); else as it was read.
        case raCancel:
        case raRefresh:
            f = e.ErrorCode == data::kRowDeletedError ? RemoveRow : e.Current.isEmpty() ? CancelRow : RefreshRow;
            current[size_t(e.Row)] = &e.Current;
            break;
        default: break;
        }
    }
    // The dialog showed the row as read with the refusal; another user may
    // have saved it again while the dialog was open. Rows taken as stored
    // now are read once more, so the screen shows the latest stored values.
    std::map<int, QVariantMap> latest;
    if (ds.Provider) {
        std::vector<int> refreshed;
        for (size_t i = 0; i < fate.size(); ++i)
            if (fate[i] == RefreshRow && data.recs[recs[i]].status != rsInserted)
                refreshed.push_back(int(i));
        latest = readAgain(*ds.Provider, delta, refreshed);
        // Columns the query adds beside the table's keep the refusal's values.
        for (auto& [row, values] : latest) {
            QVariantMap merged = *current[size_t(row)];
            merged.insert(values);
            values = std::move(merged);
            current[size_t(row)] = &values;
        }
    }
    // A refusal left pending remembers how the table holds the row now, for
    // when the user drops the change instead of saving it again.
    for (const auto& e : errors) {
        if (e.Row < 0 || e.Row >= int(recs.size()) || fate[size_t(e.Row)] != Keep) continue;
        const bool gone = e.ErrorCode == data::kRowDeletedError;
        if (gone || !e.Current.isEmpty())
            data.storedAfterRefusal[recs[size_t(e.Row)]] = StoredAfterRefusal{gone ? QVariantMap() : e.Current, gone};
    }
    std::vector<bool> settled(data.recs.size(), false);
    bool any = false;
    bool reordered = false;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (!corrected[i].isEmpty()) {
            writeCorrections(data, recs[i], corrected[i]);
            reordered = true;
        }
        if (fate[i] == Keep) continue;
        const uint32_t rec = recs[i];
        auto& info = data.recs[rec];
        data.storedAfterRefusal.erase(rec);
        if (fate[i] == MergeRow) {
            mergeStoredRow(data, rec, *current[i], corrected[i]);
            if (settledOut) ++settledOut->merged;
            reordered = true;
            continue;
        }
        settled[rec] = any = true;
        if (fate[i] == Applied) {
            if (current[i] && info.alive) {
                takeStoredRow(data, rec, *current[i]);
                reordered = true;
            }
            data.setStatus(rec, info.alive ? rsUnmodified : rsGone);
        } else if (fate[i] == RefreshRow) {
            takeStoredRow(data, rec, *current[i]);
            info.alive = true;
            data.setStatus(rec, rsUnmodified);
            reordered = true;
        } else if (fate[i] == RemoveRow || info.status == rsInserted) {
            info.alive = false;
            data.setStatus(rec, rsGone);
            reordered = true;
        } else {
            if (info.origSlot >= 0) data.cur.copyRow(rec, data.old, uint32_t(info.origSlot));
            info.alive = true;
            data.setStatus(rec, rsUnmodified);
        }
        info.origSlot = -1;
    }
    // Values read again may move a row within an index.
    if (reordered) rebuildOrders(d);
    // Rows inserted and deleted again had nothing to send; once the rest is applied their
    // steps leave the log too (undoing them would bring back a row the server never saw).
    if (othersApplied)
        for (uint32_t r = 0; r < data.recs.size(); ++r)
            if (data.recs[r].status == rsGone) settled[r] = any = true;
    if (!any) {
        if (reordered) data.version++;
        return errors.empty();
    }
    data.undo.erase(std::remove_if(data.undo.begin(), data.undo.end(), [&](const UndoStep& u) { return settled[u.rec]; }),
                    data.undo.end());
    if (data.changes == 0) data.old.clear();
    data.version++;
    return errors.empty();
}

bool TClientDataSet::Reconcile(const TDataPacket& delta, const std::vector<TUpdateError>& errors)
{
    checkActive(*this);
    const bool ok = reconcileRows(*this, *d, delta, errors, true);
    SYNC();
    NOTIFY(DataChanged);
    return ok;
}

bool TClientDataSet::Reconcile(const TDataPacket& delta, const std::vector<TUpdateError>& errors, int& merged,
                               bool othersApplied)
{
    checkActive(*this);
    Settled settled;
    const bool ok = reconcileRows(*this, *d, delta, errors, othersApplied, true, &settled);
    merged = settled.merged;
    SYNC();
    NOTIFY(DataChanged);
    return ok;
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    checkActive(*this);
    CheckBrowseMode();
    if (d->data->changes == 0) return 0;
    if (!Provider) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    // Rows the reconcile handler merged with the stored row are sent once more
    // when nothing else is pending; a second merge leaves them pending.
    int refused = 0;
    for (int round = 0; round < 2; ++round) {
        const TDataPacket delta = Delta();
        const std::vector<TUpdateError> answer = Provider->ApplyUpdates(delta, maxErrors);
        refused = int(std::count_if(answer.begin(), answer.end(),
                                    [](const TUpdateError& e) { return e.ErrorCode != data::kRowStoredAnswer; }));
        // Over the limit the provider rolled everything back.
        const bool othersApplied = maxErrors < 0 || refused <= maxErrors;
        Settled settled;
        reconcileRows(*this, *d, delta, answer, othersApplied, round == 0, &settled);
        SYNC();
        NOTIFY(DataChanged);
        if (settled.merged == 0 || d->data->changes != settled.merged) break;
    }
    return refused;
}
