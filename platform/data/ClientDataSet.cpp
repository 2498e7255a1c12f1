// The client dataset: construction, fields, opening and closing, state,
// observers and memory.
#include "platform/data/ClientDataSetImpl.h"
#include "platform/data/Provider.h"

using namespace data;

// Carries a client dataset from its field list through opening, emptying and closing. Open()
// either gets a packet from the Provider and hands it to SetData, or binds fields_ to the columns
// of d->data, applies index and filter and places the cursor; CreateDataSet puts an empty store in
// d->data first, and Close lets go of it. Every field points to the one editTarget_, which
// SetState and UpdatePlain keep in step with the state, the observers and the calculated fields,
// so a change to any of these has to be followed by a call to them.
TClientDataSet::TClientDataSet(const QString& name) : Name(name), d(std::make_unique<Impl>())
{
    IndexDefs.owner_ = this;
    Aggregates.owner_ = this;
}

TClientDataSet::~TClientDataSet()
{
    // Views and data sources may outlive the dataset (a screen's dataset member dies
    // before the Qt children that watch it): tell them, so none keeps a dangling pointer.
    for (auto* o : std::vector<TDataSetObserver*>(d->observers))
        o->DataSetDestroyed(*this);
    // Lookup fields that read from this dataset lose their pointer to it, and the dataset that
    // owns them is marked so that its calculated values count as stale. Fields owned by this
    // dataset need no mark, as they go with it.
    for (TField* f : d->lookupUsers) {
        f->lookupDataSet_ = nullptr;
        if (f->dataSet_ && f->dataSet_ != this) f->dataSet_->d->calcDirty = true;
    }
}

// Tries the name as spelt first, then trimmed and upper-cased: " nome " finds a field called
// "Nome" through its key "NOME". Returns null when both miss.
TField* TClientDataSet::FindField(const QString& name) const
{
    auto it = d->byName.constFind(name);
    if (it != d->byName.constEnd()) return fields_[size_t(*it)].get();
    it = d->byName.constFind(name.trimmed().toUpper());
    if (it != d->byName.constEnd()) return fields_[size_t(*it)].get();
    return nullptr;
}

TField& TClientDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList TClientDataSet::FieldNames() const
{
    QStringList l;
    for (const auto& f : fields_) l << f->FieldName;
    return l;
}

// Enters each field under its own spelling and in upper case. The values are positions in the
// vector, so the map must be rebuilt whenever fields are added or replaced.
static void mapFieldNames(QHash<QString, int>& byName, const std::vector<std::unique_ptr<TField>>& fields)
{
    byName.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        byName.insert(fields[i]->FieldName, int(i));
        byName.insert(fields[i]->FieldName.toUpper(), int(i));
    }
}

TField& TClientDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind)
{
    if (Active() && kind == fkData) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (FindField(name)) throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    auto f = data::createField(type);
    f->FieldName = name;
    f->Name = Name + name;
    f->Size = size;
    f->FieldKind = kind;
    f->dataSet_ = this;
    f->edit_ = &editTarget_;
    // For a field that is not fkData, store_ is a slot in d->calc and not a column: the first one
    // gets 0, the next 1. Such a field can be added while the dataset is open, so its slot is made
    // here.
    if (kind != fkData) {
        f->store_ = int(d->calc.size());
        d->calc.emplace_back();
        d->hasCalc = true;
        UpdatePlain();
    }
    fields_.push_back(std::move(f));
    mapFieldNames(d->byName, fields_);
    // One added field makes the whole list persistent: Open() then checks it against the
    // definitions instead of rebuilding it, and Close() keeps it.
    d->dynamicFields = false;
    for (auto* o : d->observers) o->LayoutChanged(*this);
    return *fields_.back();
}

void TClientDataSet::DeleteFields()
{
    if (Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    fields_.clear();
    d->calc.clear();
    d->hasCalc = false;
    d->byName.clear();
}

// Binds fields to the store's columns: persistent fields by name, or new fields from the definitions.
static void bindFields(TClientDataSet& ds, std::vector<std::unique_ptr<TField>>& fields, const TFieldDefs& defs,
                       bool& dynamicFields, QHash<QString, int>& byName)
{
    // Dynamic fields are destroyed and made anew at each opening, so a TField pointer must not be
    // kept across it. Persistent fields stay as they are and only the name map is rebuilt.
    if (fields.empty() || dynamicFields) {
        fields.clear();
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef& def = defs[i];
            auto f = data::createField(def.DataType);
            f->FieldName = def.Name;
            f->Name = ds.Name + def.Name;
            f->Size = def.Size;
            f->Precision = def.Precision;
            f->Required = def.Required;
            f->ReadOnly = def.ReadOnly;
            fields.push_back(std::move(f));
        }
        dynamicFields = true;
    }
    mapFieldNames(byName, fields);
}

void TClientDataSet::Open()
{
    if (Active()) return;
    if (BeforeOpen && !d->openingFromProvider) BeforeOpen(*this);
    if (!d->data) {
        if (!Provider) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
        const TDataPacket p = Provider->Open(CommandText, Params);
        d->openingFromProvider = true;  // SetData opens; BeforeOpen has run
        try {
            SetData(p);
        } catch (...) {
            // Left set, the flag would make the next Open() skip BeforeOpen.
            d->openingFromProvider = false;
            throw;
        }
        d->openingFromProvider = false;
        return;
    }
    // Fields: persistent ones are checked against the definitions before anything changes.
    const TFieldDefs& defs = d->data->defs;
    if (!fields_.empty() && !d->dynamicFields) {
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            const int i = defs.IndexOf(f->FieldName);
            if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName));
            // Compares how the values are stored, not the declared types, so a field may differ in
            // type from its column as long as both share one storage.
            if (data::storageOf(defs[i].DataType) != data::storageOf(f->DataType()))
                throw EDatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                                         .arg(f->FieldName, data::fieldTypeName(f->DataType()), data::fieldTypeName(defs[i].DataType)));
        }
    }
    bindFields(*this, fields_, defs, d->dynamicFields, d->byName);
    int calcSlot = 0;
    for (auto& f : fields_) {
        f->dataSet_ = this;
        f->edit_ = &editTarget_;
        // Data fields take the position of their column, the others count separately in list
        // order. With fields A (data), T (calculated), B (data), U (calculated), T gets slot 0 and
        // U slot 1, whatever columns A and B have.
        if (f->FieldKind == fkData) f->store_ = defs.IndexOf(f->FieldName);
        else f->store_ = calcSlot++;
    }
    d->calc.assign(size_t(calcSlot), QVariant());
    d->hasCalc = calcSlot > 0;
    UpdatePlain();
    d->buf = data::RowStore(kindsOf(defs));
    d->buf.appendRow();
    FieldDefs = defs;
    d->filter.reset();
    d->rangeOn = false;
    // Orders.
    try {
        SetState(dsBrowse);
        // A named index wins over a list of index fields. Both calls and the filter run with the
        // state already at dsBrowse; if one throws, the dataset falls back to dsInactive before
        // the exception leaves.
        if (!indexName_.isEmpty()) SetIndexName(indexName_);
        else SetIndexFieldNames(indexFieldNames_);
        if (filtered_ && !filterText_.trimmed().isEmpty()) SetFilter(filterText_);
    } catch (...) {
        SetState(dsInactive);
        throw;
    }
    d->seen = d->data->version;
    // Without visible rows the position is -1 and both bof_ and eof_ are true; with rows the
    // cursor starts on the first, with only bof_ true.
    d->pos = d->visibleRows().empty() ? -1 : 0;
    bof_ = true;
    eof_ = d->visibleRows().empty();
    NOTIFY(StateChanged);
    NOTIFY(LayoutChanged);
    NOTIFY(DataChanged);
    if (AfterOpen) AfterOpen(*this);
}

void TClientDataSet::Execute()
{
    if (!Provider) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    Provider->Execute(CommandText, Params);
}

void TClientDataSet::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    if (state_ == dsEdit || state_ == dsInsert) SetState(dsBrowse);
    // Leaving the edit states clears the store and row pointers in editTarget_, so this must come
    // before the data is released.
    SetState(dsInactive);
    // Drops only this dataset's share; another cursor over the same data keeps it alive. With
    // d->data null, the next Open() goes to the Provider again.
    d->data.reset();
    d->active.rows.clear();
    d->active.pending.clear();
    d->uniques.clear();
    d->view.clear();
    d->hasView = false;
    d->pos = -1;
    d->rangeOn = false;
    eof_ = bof_ = true;
    if (d->dynamicFields) {
        fields_.clear();
        d->byName.clear();
    }
    NOTIFY(StateChanged);
    if (AfterClose) AfterClose(*this);
}

void TClientDataSet::CreateDataSet()
{
    if (Active()) Close();
    TFieldDefs defs = FieldDefs;
    // Existing definitions take precedence, including those Open() copied into FieldDefs earlier.
    // Only when there are none are they derived from the data fields; calculated ones have no
    // column and are left out.
    if (defs.IsEmpty()) {
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            TFieldDef def;
            def.Name = f->FieldName;
            def.DataType = f->DataType();
            def.Size = f->Size;
            def.Precision = f->Precision;
            def.Required = f->Required;
            defs.Items().push_back(def);
        }
    }
    if (defs.IsEmpty()) throw EDatabaseError(QStringLiteral("Field definitions required"));
    for (int i = 0; i < defs.Count(); ++i) {
        if (defs[i].Name.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("Field name missing"));
        if (defs[i].DataType == ftUnknown)
            throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(defs[i].Name));
        // Case is ignored because the name map also holds upper-cased keys: "Id" and "ID" would
        // claim the same one.
        for (int j = 0; j < i; ++j)
            if (defs[j].Name.compare(defs[i].Name, Qt::CaseInsensitive) == 0)
                throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(defs[i].Name));
    }
    auto data = std::make_shared<data::SharedData>(defs);
    // The new store must be in place before Open(), which turns to the Provider when d->data is
    // null. The local variable now holds the former data.
    std::swap(d->data, data);
    try {
        Open();
    } catch (...) {
        d->data = std::move(data);
        if (!Active()) d->data.reset();
        throw;
    }
}

void TClientDataSet::EmptyDataSet()
{
    if (!Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Cancelling this dataset's own edit or insert first means that a surplus row found below
    // belongs to another cursor.
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    auto& data = *d->data;
    // A new row another cursor holds lives at the end of the rows.
    if (data.cur.rowCount() != data.recs.size())
        throw EDatabaseError(QStringLiteral("Another cursor over this data is inserting a row"));
    data.cur.clear();
    data.old.clear();
    data.recs.clear();
    data.undo.clear();
    data.storedAfterRefusal.clear();
    data.changes = 0;
    data.nextSeq = 0;
    d->active.rows.clear();
    d->active.pending.clear();
    for (auto& u : d->uniques) u.rows.clear();
    d->view.clear();
    d->pos = -1;
    eof_ = bof_ = true;
    // Raising the version tells other cursors that the shared rows changed, while this one is
    // already up to date: from version 7, both become 8 here and another cursor's seen stays
    // behind.
    d->seen = ++data.version;
    NOTIFY(DataChanged);
}

// For dsEdit and dsInsert, d->wStore and d->wSlot must be set before the call, since the row
// address is taken from them here.
void TClientDataSet::SetState(TDataSetState s)
{
    state_ = s;
    const bool editing = s == dsEdit || s == dsInsert;
    editTarget_.store = editing ? d->wStore : nullptr;
    editTarget_.slot = d->wSlot;
    editTarget_.row = editing ? d->wStore->rowBytes(d->wSlot) : nullptr;
    UpdatePlain();
}

// Writes count as plain when there are no calculated fields and no observer is listening, either
// because none is registered or because controls are disabled. plainStore is set only if an edit
// is also under way: with one observer it is null during an edit, and DisableControls() makes it
// equal to store.
void TClientDataSet::UpdatePlain()
{
    editTarget_.plain = !d->hasCalc && (d->observers.empty() || disableCount_ > 0);
    editTarget_.plainStore = editTarget_.plain ? editTarget_.store : nullptr;
}

void TClientDataSet::DisableControls()
{
    ++disableCount_;
    UpdatePlain();
}

// Calls nest: after two DisableControls(), the first call here only lowers the count to 1, and the
// second reaches 0 and notifies the observers. A surplus call does nothing.
void TClientDataSet::EnableControls()
{
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0) {
        UpdatePlain();
        NOTIFY(StateChanged);
        NOTIFY(DataChanged);
    }
}

// An observer is kept once however often it is added, so a single RemoveObserver() is enough.
void TClientDataSet::AddObserver(TDataSetObserver* o)
{
    if (std::find(d->observers.begin(), d->observers.end(), o) == d->observers.end()) d->observers.push_back(o);
    UpdatePlain();
}

void TClientDataSet::RemoveObserver(TDataSetObserver* o)
{
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), o), d->observers.end());
    UpdatePlain();
}

// Counts reserved capacity, not rows in use. Shared data is counted in full by each dataset over
// it, so adding up the results of two such datasets counts it twice.
size_t TClientDataSet::MemoryBytes() const
{
    if (!d->data) return 0;
    const auto& data = *d->data;
    size_t n = data.cur.memoryBytes() + data.old.memoryBytes();
    n += data.recs.capacity() * sizeof(RecInfo) + data.undo.capacity() * sizeof(UndoStep);
    n += d->active.rows.capacity() * 4 + d->active.pending.capacity() * 4 + d->view.capacity() * 4;
    for (const auto& u : d->uniques) n += u.rows.capacity() * 4;
    return n;
}
