#include "platform/ui/DataLinks.h"

#include "platform/ui/Controls.h"

#include <algorithm>

TDataSource::TDataSource(QObject* parent) : QObject(parent) { ui::setKind(this, ui::ControlKind::DataSource); }

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->RemoveObserver(this);
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->dataSource_ = nullptr;
}

void TDataSource::SetDataSet(TClientDataSet* ds)
{
    if (ds == dataSet_)
        return;
    if (dataSet_)
        dataSet_->RemoveObserver(this);
    dataSet_ = ds;
    if (dataSet_)
        dataSet_->AddObserver(this);
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->ActiveChanged();
    notifyState();
}

TDataSetState TDataSource::State() const { return dataSet_ && enabled_ ? dataSet_->State() : dsInactive; }

void TDataSource::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->ActiveChanged();
    notifyState();
}

bool TDataSource::Edit()
{
    if (AutoEdit && State() == dsBrowse)
        dataSet_->Edit();
    return Editing();
}

void TDataSource::UpdateRecord()
{
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->UpdateData();
    if (OnUpdateData)
        OnUpdateData(*this);
}

void TDataSource::AddLink(TDataLink* link)
{
    if (std::find(links_.begin(), links_.end(), link) == links_.end())
        links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

void TDataSource::notifyState()
{
    const TDataSetState now = State();
    const TDataSetState before = lastState_;
    lastState_ = now;
    if (now == before)
        return;
    const bool wasActive = before != dsInactive;
    const bool isActive = now != dsInactive;
    const bool wasEditing = before == dsEdit || before == dsInsert;
    const bool isEditing = now == dsEdit || now == dsInsert;
    for (TDataLink* l : std::vector<TDataLink*>(links_)) {
        if (wasActive != isActive)
            l->ActiveChanged();
        if (wasEditing != isEditing)
            l->EditingChanged();
    }
    // Leaving editing (post or cancel) shows the row as it now is.
    if (wasEditing && !isEditing && isActive)
        for (TDataLink* l : std::vector<TDataLink*>(links_))
            l->DataSetChanged();
    if (OnStateChange)
        OnStateChange(*this);
    emit stateChanged();
    // An insert or append puts a new row under the cursor: every control shows
    // it (empty, until the dataset's new-record handler fills its defaults,
    // which come as field changes), not the row the cursor was on.
    if (now == dsInsert)
        notifyData(nullptr);
}

void TDataSource::notifyData(TField* field)
{
    if (!enabled_)
        return;
    for (TDataLink* l : std::vector<TDataLink*>(links_)) {
        if (field)
            l->RecordChanged(field);
        else
            l->DataSetChanged();
    }
    if (OnDataChange)
        OnDataChange(*this, field);
    emit dataChanged(field);
}

void TDataSource::StateChanged(TClientDataSet&) { notifyState(); }

void TDataSource::DataChanged(TClientDataSet&)
{
    notifyState();
    notifyData(nullptr);
}

void TDataSource::RecordChanged(TClientDataSet&, TField* field) { notifyData(field); }

void TDataSource::RowChanged(TClientDataSet&) { notifyData(nullptr); }

void TDataSource::LayoutChanged(TClientDataSet&)
{
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->LayoutChanged();
}

TDataLink::~TDataLink()
{
    if (dataSource_)
        dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* ds)
{
    if (ds == dataSource_)
        return;
    if (dataSource_)
        dataSource_->RemoveLink(this);
    dataSource_ = ds;
    if (dataSource_)
        dataSource_->AddLink(this);
    ActiveChanged();
}

bool TDataLink::Active() const
{
    return dataSource_ && dataSource_->Enabled() && dataSource_->DataSet() && dataSource_->DataSet()->Active();
}

void TFieldDataLink::SetFieldName(const QString& name)
{
    fieldName_ = name;
    if (!name.isEmpty() && Active() && !DataSet()->FindField(name))
        DataSet()->FieldByName(name);  // raises the dataset's "field not found"
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

TField* TFieldDataLink::Field() const
{
    if (!Active() || fieldName_.isEmpty())
        return nullptr;
    return DataSet()->FindField(fieldName_);
}

bool TFieldDataLink::CanModify() const
{
    const TField* f = Field();
    return !ReadOnly && f && !f->ReadOnly && f->FieldKind == fkData;
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    return DataSource()->Edit();
}

void TFieldDataLink::Reset()
{
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    if (!modified_)
        return;
    if (OnUpdateData)
        OnUpdateData();
    modified_ = false;
}

void TFieldDataLink::ActiveChanged()
{
    modified_ = false;
    if (OnActiveChange)
        OnActiveChange();
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::DataSetChanged()
{
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    // A change the control itself just wrote is already on screen.
    if (field && field != Field())
        return;
    if (writing_)
        return;
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateData() { UpdateRecord(); }

void TFieldDataLink::WriteField(const std::function<void(TField&)>& fn)
{
    TField* f = Field();
    if (!f) {
        if (!Active())
            throw EDatabaseError(QStringLiteral("Não é possível executar esta operação com o conjunto de dados fechado"));
        throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(fieldName_));
    }
    if (!Editing() && !Edit())
        throw EDatabaseError(QStringLiteral("Campo '%1' não pode ser modificado").arg(f->DisplayLabel()));
    struct Guard {
        bool& flag;
        explicit Guard(bool& b) : flag(b) { flag = true; }
        ~Guard() { flag = false; }
    } guard(writing_);
    fn(*f);
}
