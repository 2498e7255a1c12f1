#pragma once
// The in-memory client dataset: fields over column storage, a cursor over the
// active order (natural or an index), filters and ranges, a change log that can
// be applied through a provider, data packets, aggregates, calculated and lookup
// fields, and the platform's events.
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class TDataSetProvider;
namespace data {
class FilterExpr;
}

// One refused row of an ApplyUpdates call, by its position in the delta.
struct TUpdateError {
    int Row = -1;
    QString Message;
    int ErrorCode = 0;
    // The row as the table holds it now, by field name (upper case), when the
    // provider could read it: what another user saved meanwhile. Empty when
    // unknown or when the row is no longer there.
    QVariantMap Current;
};

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue
};
enum TDataAction { daFail, daAbort, daRetry };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;
enum TIndexOption : unsigned { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
using TIndexOptions = unsigned;

struct TIndexDef {
    QString Name;
    QString Fields;         // "A;B;C", blanks around names tolerated
    QString DescFields;     // fields sorted descending
    QString CaseInsFields;  // text fields compared without regard to case
    TIndexOptions Options = 0;
};

class TIndexDefs {
public:
    TIndexDef& Add(const QString& name, const QString& fields, TIndexOptions options = 0);
    int Count() const { return int(items_.size()); }
    TIndexDef& operator[](int i) { return items_[size_t(i)]; }
    const TIndexDef& operator[](int i) const { return items_[size_t(i)]; }
    int IndexOf(const QString& name) const;
    const TIndexDef* Find(const QString& name) const;
    void Clear() { items_.clear(); }

private:
    friend class TClientDataSet;
    std::vector<TIndexDef> items_;
    TClientDataSet* owner_ = nullptr;
};

class TAggregate {
public:
    QString AggregateName;
    QString Expression;  // SUM(F), COUNT(F), COUNT(*), MIN(F), MAX(F), AVG(F)
    bool Active = false;
    bool Visible = true;
    // The aggregate over the rows the cursor sees; null when inactive or no row counts.
    QVariant Value() const;

private:
    friend class TAggregates;
    TClientDataSet* dataSet_ = nullptr;
};

class TAggregates {
public:
    TAggregate& Add();
    TAggregate& Add(const QString& name, const QString& expression = {}, bool active = false);
    int Count() const { return int(items_.size()); }
    TAggregate& operator[](int i) { return *items_[size_t(i)]; }
    const TAggregate& operator[](int i) const { return *items_[size_t(i)]; }
    TAggregate* Find(const QString& name) const;
    void Clear() { items_.clear(); }

private:
    friend class TClientDataSet;
    std::vector<std::unique_ptr<TAggregate>> items_;
    TClientDataSet* owner_ = nullptr;
};

// A row's identity, valid while the row exists.
struct TBookmark {
    qint64 Id = -1;
    bool IsValid() const { return Id >= 0; }
    bool operator==(const TBookmark&) const = default;
};

// Data-aware views hear of the dataset through this interface.
class TDataSetObserver {
public:
    virtual ~TDataSetObserver() = default;
    virtual void StateChanged(TClientDataSet&) {}
    virtual void DataChanged(TClientDataSet&) {}  // rows or the row set changed
    virtual void RecordChanged(TClientDataSet&, TField*) {}  // a field of the current row changed
    virtual void RowChanged(TClientDataSet&) {}  // the cursor moved
    virtual void LayoutChanged(TClientDataSet&) {}  // fields or their properties changed
    virtual void DataSetDestroyed(TClientDataSet&) {}  // the dataset is going away: let go of it
};

// A failed row of ApplyUpdates, as the reconcile handler sees it.
class EReconcileError : public EDatabaseError {
public:
    EReconcileError(const QString& message, int errorCode = 0, QVariantMap current = {})
        : EDatabaseError(message), ErrorCode(errorCode), Current(std::move(current)) {}
    int ErrorCode;
    QVariantMap Current;  // the row as stored now (TUpdateError::Current)
    // Filled by a handler that answers raCorrect: the values it corrected, by
    // field name in upper case (a text converts as the field's SetAsString
    // would, an empty one to null). The row takes them and is sent again
    // over the row as stored now, like a merge whose corrected fields count
    // as the user's changes.
    QVariantMap Corrected;
};

class TClientDataSet {
public:
    using TDataSetNotify = std::function<void(TClientDataSet&)>;

    explicit TClientDataSet(const QString& name = {});
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    QString Name;

    // Structure.
    TFieldDefs FieldDefs;
    TIndexDefs IndexDefs;
    TAggregates Aggregates;
    bool AggregatesActive = false;
    TParams Params;

    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int i) const { return *fields_[size_t(i)]; }
    TField& FieldByName(const QString& name) const;  // EDatabaseError "Field 'X' not found"
    TField* FindField(const QString& name) const;
    QStringList FieldNames() const;
    // Adds a persistent field (data, calculated or lookup) before the dataset opens.
    TField& AddField(const QString& name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    void DeleteFields();  // removes every persistent field (closed dataset only)

    // Opening and closing.
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool a) { a ? Open() : Close(); }
    void CreateDataSet();
    void EmptyDataSet();
    TDataSetState State() const { return state_; }

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const;
    int RecNo() const;
    void SetRecNo(int recNo);
    bool IsEmpty() const { return RecordCount() == 0; }
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& b);  // EDatabaseError "Record not found" when gone or hidden
    bool BookmarkValid(const TBookmark& b) const;

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    bool Modified() const { return modified_ || editTarget_.modified; }
    void AppendRecord(const QVariantList& values);

    // Indexes and searching.
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString& fields);
    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options = 0,
                  const QString& descFields = {}, const QString& caseInsFields = {});
    void DeleteIndex(const QString& name);
    QStringList IndexFieldList() const;  // key fields of the active order
    bool FindKey(const QVariantList& keyValues);
    void FindNearest(const QVariantList& keyValues);
    void SetRange(const QVariantList& startValues, const QVariantList& endValues);
    void CancelRange();
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
    // Result field(s) of the first row whose key fields match, without moving the cursor.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Filters.
    QString Filter() const { return filterText_; }
    void SetFilter(const QString& text);  // EDatabaseError naming the position when malformed
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions o);

    // Change log.
    bool LogChanges() const { return logChanges_; }
    void SetLogChanges(bool on) { logChanges_ = on; }
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    TDataPacket Delta() const;
    // One row alone, as an unchanged row holding the values the table holds
    // for it (a pending edit's original values; a row never applied, its own):
    // what a delete takes away, whatever the order, filter or range of the
    // cursor. RecordData: the current row (empty packet without one).
    // DeletedRecordData: the row the change log's last change deleted (empty
    // packet when the last change is not a delete).
    TDataPacket RecordData() const;
    TDataPacket DeletedRecordData() const;
    void MergeChangeLog();
    void CancelUpdates();
    bool UndoLastChange(bool followChange = true);
    int ApplyUpdates(int maxErrors);
    bool Reconcile(const TDataPacket& delta, const std::vector<TUpdateError>& errors);
    // The same, a row the handler merged with the stored row kept pending with
    // the merged values, to be sent again; `merged` counts them. Without
    // `othersApplied` (the writes were rolled back) the rows not refused stay
    // pending as they are.
    bool Reconcile(const TDataPacket& delta, const std::vector<TUpdateError>& errors, int& merged,
                   bool othersApplied = true);

    // Data packets and cursors.
    TDataPacket Data() const;
    void SetData(const TDataPacket& packet);
    void CloneCursor(TClientDataSet& source, bool reset = false, bool keepSettings = false);

    // Provider.
    TDataSetProvider* Provider = nullptr;
    QString ProviderName;
    QString CommandText;
    // Runs CommandText with Params through the provider (a statement that
    // answers no rows); the dataset itself is not changed.
    void Execute();

    // Views.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    void AddObserver(TDataSetObserver* o);
    void RemoveObserver(TDataSetObserver* o);

    // Events.
    TDataSetNotify BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotify BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotify BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotify OnNewRecord, OnCalcFields;
    std::function<void(TClientDataSet&, EDatabaseError&, TDataAction&)> OnPostError;
    std::function<void(TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction&)> OnReconcileError;
    std::function<void(TClientDataSet&, bool&)> OnFilterRecord;

    size_t MemoryBytes() const;  // storage of rows, indexes and change log

    struct Impl;  // opaque

private:
    friend class TField;
    friend class TAggregate;
    friend class TIndexDefs;
    friend class data::FilterExpr;
    std::unique_ptr<Impl> d;
    void SetState(TDataSetState s);
    void UpdatePlain();
    void BeginInsert(bool append);
    std::vector<std::unique_ptr<TField>> fields_;
    data::EditTarget editTarget_;
    TDataSetState state_ = dsInactive;
    bool eof_ = true, bof_ = true, modified_ = false;
    bool filtered_ = false, logChanges_ = true;
    int disableCount_ = 0;
    TFilterOptions filterOptions_ = 0;
    QString filterText_, indexFieldNames_, indexName_;
};

