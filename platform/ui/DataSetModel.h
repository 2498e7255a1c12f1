#pragma once
// A table model over a client dataset, for views and the grid: one row per
// record in the dataset's current order and filter, one column per field
// chosen (all visible fields by default). Cells show the field's display text
// (its display format applied); editing writes the field through the dataset
// (the record becomes current, is edited and posted). Boolean fields, and
// columns given checked/unchecked values, show as check boxes. Sorting goes
// to a hook when one is set, else re-indexes the dataset on the column's field.
//
// The grid's typed-value role gives a cell in its field's type (numbers,
// dates, booleans), so the grid sorts by value what the edit role gives as text.
//
// Rows are read through a cloned cursor, so painting never moves the
// dataset's own cursor nor fires its scroll events.
#include "platform/data/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QAbstractItemView>
#include <QHash>
#include <functional>
#include <memory>
#include <utility>

class TDataSetTableModel : public QAbstractTableModel, public TDataSetObserver {
    Q_OBJECT
public:
    explicit TDataSetTableModel(QObject* parent = nullptr);
    ~TDataSetTableModel() override;

    // The dataset must outlive the model, or be detached (nullptr) first.
    TClientDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TClientDataSet* ds);

    // Column fields; empty = every visible field.
    void SetColumns(const QStringList& fieldNames);
    QStringList Columns() const { return columns_; }
    // Header captions per column; an empty one shows the field's label.
    void SetTitles(const QStringList& titles);
    QString FieldNameAt(int column) const { return columns_.value(column); }
    // A text or number column shown as a check box.
    void SetCheckColumn(const QString& fieldName, const QString& checkedValue, const QString& uncheckedValue);
    void SetReadOnly(bool on) { readOnly_ = on; }
    // A text to show instead of the display text (custom cell text).
    // The text of a column whose field the rows' cursor lacks (the dataset's
    // calculated and lookup fields), with that cursor on the row.
    std::function<QString(const QString& fieldName, TClientDataSet& row)> OnGetColumnText;
    std::function<QString(TField& field, int row)> OnGetText;
    // Sorting hook; when empty the dataset is indexed on the column's field.
    std::function<void(const QString& fieldName, Qt::SortOrder order)> OnSort;

    // The model row of the dataset's current record (-1 when none).
    int CurrentRow() const;
    // Makes a model row the dataset's current record.
    void SetCurrentRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // While a save of the record waits for the server, the rows show what
    // they showed from the stored rows when HoldStoredRows was called (the
    // record being edited as it is stored, not as typed or posted), so a
    // refused post never looks saved. ReleaseStoredRows, once per hold, shows
    // the rows as they came out. Holds nest.
    void HoldStoredRows();
    void ReleaseStoredRows();

    // A field's value in its type, as the grid's typed-value role gives a cell.
    static QVariant typedValue(const TField& f);

    // The last error of setData (views cannot take exceptions); the grid reads
    // it through kGridEditErrorRole on the refused cell.
    QString LastError() const { return lastError_; }

signals:
    void currentRowChanged(int row);

private:
    void StateChanged(TClientDataSet&) override;
    void DataChanged(TClientDataSet&) override;
    void RecordChanged(TClientDataSet&, TField*) override;
    void RowChanged(TClientDataSet&) override;
    void LayoutChanged(TClientDataSet&) override;
    void DataSetDestroyed(TClientDataSet&) override { SetDataSet(nullptr); }
    void rebuild();
    // A cell as the rows' cursor gives it; `editBuffer`: the row being edited
    // shows what its edit holds.
    QVariant cellData(const QModelIndex& index, int role, bool editBuffer) const;
    TField* cloneField(int column) const;
    bool positionClone(int row) const;

    struct CheckValues {
        QString checked, unchecked;
    };
    TClientDataSet* dataSet_ = nullptr;
    std::unique_ptr<TClientDataSet> clone_;
    QStringList requested_;
    QStringList columns_;
    QStringList titles_;
    QHash<QString, CheckValues> checks_;
    bool readOnly_ = false;
    int rows_ = 0;
    QString lastError_;
    std::pair<int, int> lastErrorCell_{-1, -1};  // row, column
    bool writing_ = false;
    int holds_ = 0;
    bool heldRebuild_ = false;  // a change came in while held
    QList<QHash<int, QVariant>> held_;  // per row * column: role -> value
};

// Keeps the current row of `view`, shown straight over `model` (a view row is
// a model row), and the dataset's current record together: a click or a key
// that moves the row moves the record, and a scroll of the dataset moves the
// row, so what acts on "the current record" acts on the row highlighted. The
// connections live as long as the view.
void KeepCurrentRecord(QAbstractItemView* view, TDataSetTableModel* model);
