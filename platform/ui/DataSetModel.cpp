#include "platform/ui/DataSetModel.h"

#include "platform/data/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridModel.h"

TDataSetTableModel::TDataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSetTableModel::~TDataSetTableModel()
{
    if (dataSet_)
        dataSet_->RemoveObserver(this);
}

void TDataSetTableModel::SetDataSet(TClientDataSet* ds)
{
    if (dataSet_)
        dataSet_->RemoveObserver(this);
    dataSet_ = ds;
    if (dataSet_)
        dataSet_->AddObserver(this);
    rebuild();
}

void TDataSetTableModel::SetColumns(const QStringList& fieldNames)
{
    requested_ = fieldNames;
    rebuild();
}

void TDataSetTableModel::SetCheckColumn(const QString& fieldName, const QString& checkedValue, const QString& uncheckedValue)
{
    checks_.insert(fieldName.toUpper(), CheckValues{checkedValue, uncheckedValue});
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void TDataSetTableModel::rebuild()
{
    beginResetModel();
    clone_.reset();
    columns_.clear();
    rows_ = 0;
    if (dataSet_ && dataSet_->Active()) {
        if (requested_.isEmpty()) {
            for (int i = 0; i < dataSet_->FieldCount(); ++i)
                if (dataSet_->Fields(i).Visible)
                    columns_ << dataSet_->Fields(i).FieldName;
        } else {
            for (const QString& name : requested_)
                if (dataSet_->FindField(name))
                    columns_ << dataSet_->FindField(name)->FieldName;
        }
        // A clone follows the dataset's order and filter; it cannot be made
        // while the dataset edits a row, which then shows once posted.
        if (dataSet_->State() == dsBrowse) {
            clone_ = std::make_unique<TClientDataSet>();
            clone_->CloneCursor(*dataSet_, false, false);
            rows_ = clone_->RecordCount();
        } else {
            rows_ = dataSet_->RecordCount();
        }
    }
    endResetModel();
    // Views select the current row again after a reset.
    emit currentRowChanged(CurrentRow());
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TDataSetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

bool TDataSetTableModel::positionClone(int row) const
{
    if (!clone_ || row < 0 || row >= rows_)
        return false;
    if (clone_->RecNo() != row + 1)
        clone_->SetRecNo(row + 1);
    return true;
}

TField* TDataSetTableModel::cloneField(int column) const
{
    if (!clone_)
        return nullptr;
    TField* f = clone_->FindField(columns_.value(column));
    // The clone reads the rows; how they show is the dataset's own fields'.
    if (const TField* own = f ? dataSet_->FindField(f->FieldName) : nullptr) {
        f->DisplayFormat = own->DisplayFormat;
        f->DisplayValues = own->DisplayValues;
        f->Alignment = own->Alignment;
    }
    return f;
}

namespace {
const int kHeldRoles[] = {Qt::DisplayRole, Qt::EditRole, ui::kGridTypedValueRole, Qt::CheckStateRole,
                          Qt::TextAlignmentRole};
}

void TDataSetTableModel::HoldStoredRows()
{
    if (holds_++ > 0)
        return;
    const int colunas = columnCount();
    held_.clear();
    held_.reserve(rows_ * colunas);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < colunas; ++c) {
            QHash<int, QVariant> celula;
            for (int role : kHeldRoles)
                celula.insert(role, cellData(index(r, c), role, false));
            held_ << celula;
        }
}

void TDataSetTableModel::ReleaseStoredRows()
{
    if (holds_ == 0 || --holds_ > 0)
        return;
    held_.clear();
    if (!std::exchange(heldRebuild_, false)) {
        if (rows_ > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        return;
    }
    if (!dataSet_ || !dataSet_->Active() || dataSet_->State() == dsBrowse || !clone_) {
        rebuild();
        return;
    }
    // A record refused and back in editing: the rows' cursor of before the
    // hold still reads the rows (a new one cannot be made while editing).
    beginResetModel();
    rows_ = clone_->RecordCount();
    endResetModel();
    emit currentRowChanged(CurrentRow());
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (holds_ > 0) {
        if (role == ui::kGridEditErrorRole)
            return cellData(index, role, false);
        const qsizetype i = qsizetype(index.row()) * columnCount() + index.column();
        return index.isValid() && i < held_.size() ? held_[i].value(role) : QVariant();
    }
    return cellData(index, role, true);
}

QVariant TDataSetTableModel::cellData(const QModelIndex& index, int role, bool editBuffer) const
{
    if (!index.isValid() || !positionClone(index.row()))
        return QVariant();
    // The row being edited shows what its edit holds.
    TField* f = editBuffer && dataSet_->State() == dsEdit && index.row() == CurrentRow() ? dataSet_->FindField(columns_.value(index.column()))
                                                                            : cloneField(index.column());
    if (!f)
        return role == Qt::DisplayRole && OnGetColumnText ? QVariant(OnGetColumnText(columns_.value(index.column()), *clone_))
                                                          : QVariant();
    const auto check = checks_.constFind(f->FieldName.toUpper());
    const bool isCheck = f->DataType() == ftBoolean || check != checks_.constEnd();
    switch (role) {
    case ui::kGridEditErrorRole:
        return lastErrorCell_ == std::pair{index.row(), index.column()} ? QVariant(lastError_) : QVariant();
    case Qt::DisplayRole:
        if (isCheck)
            return QVariant();
        if (OnGetText)
            return OnGetText(*f, index.row());
        return f->DisplayText();
    case Qt::EditRole:
        return f->IsNull() ? QVariant() : QVariant(f->AsString());
    case ui::kGridTypedValueRole:
        return typedValue(*f);
    case Qt::CheckStateRole:
        if (!isCheck)
            return QVariant();
        if (f->IsNull())
            return Qt::PartiallyChecked;
        if (f->DataType() == ftBoolean && check == checks_.constEnd())
            return f->AsBoolean() ? Qt::Checked : Qt::Unchecked;
        if (f->AsString() == check->checked)
            return Qt::Checked;
        if (f->AsString() == check->unchecked)
            return Qt::Unchecked;
        return Qt::PartiallyChecked;
    case Qt::TextAlignmentRole:
        switch (f->Alignment) {
        case taRightJustify: return int(Qt::AlignRight | Qt::AlignVCenter);
        case taCenter: return int(Qt::AlignCenter);
        case taLeftJustify: break;
        }
        return data::isNumericType(f->DataType()) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TDataSetTableModel::typedValue(const TField& f)
{
    if (f.IsNull())
        return QVariant();
    if (data::isIntegerType(f.DataType()))
        return f.AsLargeInt();
    switch (f.DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return f.AsFloat();
    case ftDate:
        return ToQDate(f.AsDateTime());
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return ToQDateTime(f.AsDateTime());
    case ftBoolean:
        return f.AsBoolean();
    default:
        return f.AsString();
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The grid of the kit finds a column's field by this role.
    if (orientation == Qt::Horizontal && role == ui::kGridFieldNameRole)
        return columns_.value(section);
    if (orientation == Qt::Horizontal && role == ui::kGridNumericFieldRole && dataSet_) {
        const TField* f = dataSet_->FindField(columns_.value(section));
        return f ? QVariant(data::isNumericType(f->DataType())) : QVariant();
    }
    if (orientation == Qt::Vertical || role != Qt::DisplayRole || !dataSet_)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!titles_.value(section).isEmpty())
        return titles_.value(section);
    const TField* f = dataSet_->FindField(columns_.value(section));
    return f ? f->DisplayLabel() : QVariant();
}

void TDataSetTableModel::SetTitles(const QStringList& titles)
{
    titles_ = titles;
    if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (!index.isValid() || !dataSet_)
        return fl;
    const TField* f = dataSet_->FindField(columns_.value(index.column()));
    const bool editable = !readOnly_ && f && !f->ReadOnly && f->FieldKind == fkData;
    const bool isCheck = f && (f->DataType() == ftBoolean || checks_.contains(f->FieldName.toUpper()));
    if (editable)
        fl |= isCheck ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    lastError_.clear();
    lastErrorCell_ = {-1, -1};
    if (!index.isValid() || !dataSet_ || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    TField* f = dataSet_->FindField(columns_.value(index.column()));
    if (!f)
        return false;
    // A row the user was already editing keeps its other values when this
    // cell is refused; an edit begun here is cancelled.
    const bool wasEditing = dataSet_->State() == dsEdit || dataSet_->State() == dsInsert;
    try {
        // A text that does not convert is refused before the row is touched:
        // cancelling an edit may drop more than this cell (a dataset whose
        // cancel discards its pending changes).
        if (role == Qt::EditRole && !value.toString().isEmpty())
            f->CheckText(value.toString());
        writing_ = true;
        SetCurrentRow(index.row());
        dataSet_->Edit();
        if (role == Qt::CheckStateRole) {
            const bool on = value.toInt() == Qt::Checked;
            const auto check = checks_.constFind(f->FieldName.toUpper());
            if (check != checks_.constEnd())
                f->SetAsString(on ? check->checked : check->unchecked);
            else
                f->SetAsBoolean(on);
        } else if (role == Qt::EditRole) {
            const QString text = value.toString();
            if (text.isEmpty())
                f->Clear();
            else
                f->SetAsString(text);
        } else {
            writing_ = false;
            return false;
        }
        dataSet_->Post();
        writing_ = false;
    } catch (const Exception& e) {
        writing_ = false;
        lastError_ = e.Message;
        lastErrorCell_ = {index.row(), index.column()};
        if (!wasEditing && (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert))
            dataSet_->Cancel();
        return false;
    }
    rebuild();
    return true;
}

void TDataSetTableModel::sort(int column, Qt::SortOrder order)
{
    const QString field = columns_.value(column);
    if (field.isEmpty() || !dataSet_ || !dataSet_->Active())
        return;
    if (OnSort) {
        OnSort(field, order);
        return;
    }
    dataSet_->CheckBrowseMode();
    if (order == Qt::AscendingOrder) {
        dataSet_->SetIndexFieldNames(field);
    } else {
        const QString name = QStringLiteral("__ordem_desc");
        if (dataSet_->IndexDefs.Find(name))
            dataSet_->DeleteIndex(name);
        dataSet_->AddIndex(name, field, ixDescending);
        dataSet_->SetIndexName(name);
    }
    rebuild();
}

int TDataSetTableModel::CurrentRow() const
{
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty())
        return -1;
    const int recNo = dataSet_->RecNo();
    return recNo > 0 ? recNo - 1 : -1;
}

void TDataSetTableModel::SetCurrentRow(int row)
{
    if (!dataSet_ || !dataSet_->Active() || row < 0 || row >= rows_)
        return;
    if (dataSet_->RecNo() != row + 1)
        dataSet_->SetRecNo(row + 1);
}

void TDataSetTableModel::StateChanged(TClientDataSet& ds)
{
    if (holds_ > 0) {
        heldRebuild_ = true;
        return;
    }
    // Opening, closing, and the end of an edit change what the clone sees.
    if (writing_)
        return;
    if (!ds.Active() || ds.State() == dsBrowse || !clone_)
        rebuild();
}

void TDataSetTableModel::DataChanged(TClientDataSet&)
{
    if (holds_ > 0) {
        heldRebuild_ = true;
        return;
    }
    if (!writing_)
        rebuild();
}

void TDataSetTableModel::RecordChanged(TClientDataSet& ds, TField*)
{
    if (holds_ > 0)
        return;
    const int row = CurrentRow();
    if (!writing_ && ds.State() == dsEdit && row >= 0 && row < rows_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TDataSetTableModel::RowChanged(TClientDataSet&) { emit currentRowChanged(CurrentRow()); }

void TDataSetTableModel::LayoutChanged(TClientDataSet&)
{
    if (holds_ > 0) {
        heldRebuild_ = true;
        return;
    }
    if (!writing_)
        rebuild();
}

void KeepCurrentRecord(QAbstractItemView* view, TDataSetTableModel* model)
{
    const auto selectRow = [view, model](int row) {
        view->setCurrentIndex(model->index(row, qMax(0, view->currentIndex().column())));
    };
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [view, model, selectRow](const QModelIndex& current) {
                         if (!current.isValid() || current.row() == model->CurrentRow())
                             return;
                         ui::guarded([&] { model->SetCurrentRow(current.row()); });
                         // A record that cannot be left (its post refused) keeps the row.
                         if (model->CurrentRow() >= 0 && model->CurrentRow() != view->currentIndex().row())
                             selectRow(model->CurrentRow());
                     });
    QObject::connect(model, &TDataSetTableModel::currentRowChanged, view, [view, selectRow](int row) {
        if (row >= 0 && row != view->currentIndex().row())
            selectRow(row);
    });
}
