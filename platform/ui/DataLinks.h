#pragma once
// Data links: a TDataSource stands between a client dataset and the controls
// that show it; each control holds a link (a TFieldDataLink for one field)
// that hears of state changes, row moves and field changes, asks the data
// source to put the dataset into editing when the user changes the control's
// value (auto-edit; never for a mere focus change or a key that changes
// nothing), and writes the control's value back to the field.
#include "platform/data/ClientDataSet.h"

#include <QObject>
#include <functional>
#include <vector>

class TDataLink;

class TDataSource : public QObject, public TDataSetObserver {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    // The dataset must outlive the data source, or be detached (nullptr) first.
    TClientDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TClientDataSet* ds);
    // dsInactive without a dataset.
    TDataSetState State() const;
    bool Editing() const { return State() == dsEdit || State() == dsInsert; }

    bool AutoEdit = true;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Auto-edit: a browsing dataset goes into editing. True when the dataset is
    // editing afterwards.
    bool Edit();
    // Every link writes its pending value to its field (before a post).
    void UpdateRecord();

    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&, TField*)> OnDataChange;  // field: nullptr when the whole row changed
    std::function<void(TDataSource&)> OnUpdateData;

    // Links register themselves.
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

signals:
    void stateChanged();
    void dataChanged(TField* field);

private:
    void StateChanged(TClientDataSet&) override;
    void DataChanged(TClientDataSet&) override;
    void RecordChanged(TClientDataSet&, TField* field) override;
    void RowChanged(TClientDataSet&) override;
    void LayoutChanged(TClientDataSet&) override;
    void DataSetDestroyed(TClientDataSet&) override { SetDataSet(nullptr); }
    void notifyState();
    void notifyData(TField* field);

    TClientDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState lastState_ = dsInactive;
    std::vector<TDataLink*> links_;
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* ds);
    TClientDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    // The data source is enabled and its dataset open.
    bool Active() const;
    bool Editing() const { return Active() && dataSource_->Editing(); }
    bool ReadOnly = false;

    // Called by the data source.
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() {}  // the row set or the current row changed
    virtual void RecordChanged(TField*) {}  // a field of the current row changed
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    TDataSource* dataSource_ = nullptr;
};

// A link that passes every notification to functions (lists, navigators).
class TCallbackLink : public TDataLink {
public:
    std::function<void()> OnActiveChange, OnEditingChange, OnDataSetChange, OnLayoutChange;
    std::function<void(TField*)> OnRecordChange;

    void ActiveChanged() override { call(OnActiveChange); }
    void EditingChanged() override { call(OnEditingChange); }
    void DataSetChanged() override { call(OnDataSetChange); }
    void LayoutChanged() override { OnLayoutChange ? OnLayoutChange() : DataSetChanged(); }
    void RecordChanged(TField* f) override
    {
        if (OnRecordChange)
            OnRecordChange(f);
    }

private:
    static void call(const std::function<void()>& fn)
    {
        if (fn)
            fn();
    }
};

class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return fieldName_; }
    // The field is looked up whenever the dataset opens; a name the open
    // dataset does not have raises EDatabaseError at once.
    void SetFieldName(const QString& name);
    TField* Field() const;

    // The user may change the field: the link and the field are not read-only,
    // the field is a data field and the dataset is open.
    bool CanModify() const;
    // Asks for editing (auto-edit); false when the field cannot be changed.
    bool Edit();
    // The control's value differs from the field's and is waiting to be written.
    bool GetModified() const { return modified_; }
    void Modified() { modified_ = true; }
    // Shows the field's value again, dropping what was typed.
    void Reset();
    // Writes the pending value (OnUpdateData) when there is one. A control
    // writes on leaving through here, so one the user left unchanged writes
    // nothing and leaves a browsing record browsing.
    void UpdateRecord();

    // The control's side.
    std::function<void()> OnDataChange;     // show the field's value
    std::function<void()> OnEditingChange;  // editing started or ended
    std::function<void()> OnActiveChange;
    std::function<void()> OnUpdateData;     // write the value to the field

    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

    // Writes the field through fn, putting the dataset into editing first
    // (EDatabaseError when the field cannot be changed). The change this
    // causes is not shown back over what the control holds.
    void WriteField(const std::function<void(TField&)>& fn);

private:
    QString fieldName_;
    bool modified_ = false;
    bool writing_ = false;
};
