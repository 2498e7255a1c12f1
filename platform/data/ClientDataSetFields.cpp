// Field access for TField: reading the current row, old values, calculated
// and lookup fields, and the checks before a write.
#include "platform/data/ClientDataSetImpl.h"

using namespace data;

TField::~TField()
{
    if (lookupDataSet_) SetLookupDataSet(nullptr);
}

// The field registers itself in the lookup dataset's lookupUsers. Setting the same dataset again
// returns early, so it is never listed twice, and null only unregisters. Calculated values go
// stale because lookup results depend on the source.
void TField::SetLookupDataSet(TClientDataSet* ds)
{
    if (ds == lookupDataSet_) return;
    if (lookupDataSet_) {
        auto& users = lookupDataSet_->d->lookupUsers;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
    }
    lookupDataSet_ = ds;
    if (ds) ds->d->lookupUsers.push_back(this);
    if (dataSet_) dataSet_->d->calcDirty = true;
}

// Finds where the field's value lives: the row being written during an edit or insert, otherwise
// the record under the cursor. On a null return there is no row to read and slot is left unset.
const data::Column* TField::ReadColumn(uint32_t& slot) const
{
    const auto& d = *dataSet_->d;
    if (!d.data) return nullptr;
    const TDataSetState st = dataSet_->state_;
    // An override record wins over the edit buffer. During OnCalcFields the state no longer shows
    // an edit, so calcFor == -2 marks that the calculated row is the one being written.
    if (d.override < 0 && (st == dsEdit || st == dsInsert || (st == dsCalcFields && d.calcFor == -2))) {
        slot = d.wSlot;
        return &d.wStore->col(store_);
    }
    int64_t rec = d.override;
    if (rec < 0) {
        const auto& v = d.visibleRows();
        if (d.pos < 0 || d.pos >= int(v.size())) return nullptr;
        rec = v[size_t(d.pos)];
    }
    if (uint64_t(rec) >= d.data->cur.rowCount()) return nullptr;  // emptied through another cursor
    slot = uint32_t(rec);
    return &d.data->cur.col(store_);
}

// Gives the value before the first logged change, since later posts leave origSlot alone: 5 posted
// as 6 and then as 7 still yields 5. New rows have no old value.
QVariant TField::OldValue() const
{
    if (FieldKind != fkData || !dataSet_ || !dataSet_->Active()) return AsVariant();
    const auto& d = *dataSet_->d;
    if (dataSet_->state_ == dsInsert) return {};
    int64_t rec = d.override >= 0 ? d.override : (dataSet_->state_ == dsEdit ? d.editRec : -1);
    if (rec < 0) {
        const auto& v = d.visibleRows();
        if (d.pos < 0 || d.pos >= int(v.size())) return {};
        rec = v[size_t(d.pos)];
    }
    const auto& info = d.data->recs[size_t(rec)];
    if (info.status == rsInserted) return {};
    if (info.origSlot >= 0) return data::storedValue(d.data->old.col(store_), uint32_t(info.origSlot), DataType());
    // An edit in progress lives in its own buffer until Post, so the stored row still holds the
    // old value.
    return data::storedValue(d.data->cur.col(store_), uint32_t(rec), DataType());
}

QVariant TField::NewValue() const { return AsVariant(); }

// Caches the calculated values of one row, keyed by record number, with -2 for the row being
// edited or inserted and -1 for no row, which leaves them all null.
QVariant TField::CalcValue() const
{
    auto& d = *dataSet_->d;
    TClientDataSet& ds = *dataSet_;
    // Reads made during the calculation return what is filled in so far instead of starting it
    // again.
    if (!d.inCalc) {
        const int64_t key = d.override >= 0 ? d.override
                          : (ds.state_ == dsEdit || ds.state_ == dsInsert) ? -2
                          : (d.pos >= 0 && d.pos < int(d.visibleRows().size()) ? int64_t(d.visibleRows()[size_t(d.pos)]) : -1);
        if (d.calcDirty || d.calcFor != key) {
            std::fill(d.calc.begin(), d.calc.end(), QVariant());
            d.calcFor = key;
            d.calcDirty = false;
            if (key != -1) {
                d.inCalc = true;
                const TDataSetState saved = ds.state_;
                try {
                    // Lookups run before OnCalcFields, so the handler can read them. A lookup
                    // keyed on another lookup field finds its value only if that field comes
                    // earlier.
                    for (const auto& f : ds.fields_) {
                        if (f->FieldKind != fkLookup || !f->lookupDataSet_) continue;
                        const QStringList keys = splitFieldList(f->KeyFields);
                        QVariantList vals;
                        for (const auto& k : keys) vals << ds.FieldByName(k).AsVariant();
                        if (std::any_of(vals.begin(), vals.end(), [](const QVariant& v) { return v.isNull(); })) continue;
                        d.calc[size_t(f->store_)] = f->lookupDataSet_->Lookup(
                            f->LookupKeyFields, vals.size() == 1 ? vals[0] : QVariant(vals), f->LookupResultField);
                    }
                    if (ds.OnCalcFields) {
                        ds.SetState(dsCalcFields);
                        ds.OnCalcFields(ds);
                    }
                } catch (...) {
                    ds.SetState(saved);
                    d.inCalc = false;
                    throw;
                }
                ds.SetState(saved);
                d.inCalc = false;
            }
        }
    }
    return d.calc[size_t(store_)];
}

// Writes only to the cached row, so the value lasts until the next recalculation.
void TField::WriteCalc(const QVariant& v)
{
    auto& d = *dataSet_->d;
    d.calc[size_t(store_)] = v;
}

void TField::Changed()
{
    auto& ds = *dataSet_;
    // Writing a calculated field must neither make the row count as modified nor discard the cache
    // being filled.
    if (FieldKind == fkData) {
        ds.modified_ = true;
        ds.d->calcDirty = true;
    }
    if (OnChange) OnChange(*this);
    if (ds.disableCount_ == 0 && !ds.d->observers.empty())
        for (auto* o : std::vector<TDataSetObserver*>(ds.d->observers)) o->RecordChanged(ds, this);
}

void TField::CheckWritable() const
{
    if (!dataSet_) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FieldName));
    const auto st = dataSet_->state_;
    // Calculated and lookup fields need only an open dataset, which lets OnCalcFields write them
    // outside an edit.
    if (FieldKind != fkData) {
        if (st == dsInactive) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
        return;
    }
    if (st != dsEdit && st != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (ReadOnly) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(FieldName));
}

int TField::Index() const
{
    if (!dataSet_) return -1;
    for (int i = 0; i < dataSet_->FieldCount(); ++i)
        if (&dataSet_->Fields(i) == this) return i;
    return -1;
}
