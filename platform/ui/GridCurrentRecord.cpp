// The grid's current row and the current record of a dataset model at its top
// level, kept together (see GridWidget::currentSourceRow).
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

namespace ui {

void GridWidget::followRootSource()
{
    auto* source = root() ? qobject_cast<TDataSetTableModel*>(root()->source) : nullptr;
    if (source == followed_)
        return;
    disconnect(followedRow_);
    disconnect(followedGone_);
    followed_ = source;
    if (!followed_)
        return;
    followedRow_ = connect(followed_, &TDataSetTableModel::currentRowChanged, this, &GridWidget::recordMoved);
    followedGone_ = connect(followed_, &QObject::destroyed, this, [this] { followed_ = nullptr; });
}

std::optional<int> GridWidget::editedSourceRow()
{
    followRootSource();
    const TClientDataSet* ds = followed_ ? followed_->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return std::nullopt;
    if (ds->State() == dsEdit)
        return followed_->CurrentRow();
    if (ds->State() == dsInsert)
        return -1;
    return std::nullopt;
}

bool GridWidget::filtersChangedSinceShown()
{
    const QHash<QString, QString> filters = root() ? root()->columnFilters : QHash<QString, QString>();
    const bool changed = filters != shownFilters_ || model_->findText() != shownFind_;
    shownFilters_ = filters;
    shownFind_ = model_->findText();
    return changed;
}

void GridWidget::restoreCurrentRow()
{
    rebuilding_ = false;
    followRootSource();
    const bool newFilter = filtersChangedSinceShown();
    // A rebuild (a post, a refresh, a new sort, a find) puts back the record
    // that was current: the dataset's, when the grid follows one, since after
    // a new row came in the grid's old row may show another record.
    const int wanted = followed_ && followed_->CurrentRow() >= 0 ? followed_->CurrentRow() : keptSourceRow_;
    keptSourceRow_ = -1;
    if (wanted < 0)
        return;
    int row = model_->displayRowOfSource(wanted);
    // A record being edited is not left for another: its post would be the
    // grid's, not its user's.
    if (row < 0 && newFilter && !model_->passesFilters(wanted) && !editedSourceRow()) {
        // The find or the filter row the user just changed hid it: the first
        // record shown takes its place. A record inside a collapsed group
        // keeps its place.
        for (int r = 0; r < model_->displayRowCount() && row < 0; ++r)
            if (model_->sourceRowOfDisplay(r) >= 0)
                row = r;
    }
    // Otherwise a record the grid does not show (its saved values no longer
    // pass the filter) stays current with no row highlighted: the rows shown
    // are not the record the screen shows.
    if (row >= 0)
        view_->setCurrentIndex(model_->index(row, qMax(0, view_->currentIndex().column())));
}

bool GridWidget::recordNotShown()
{
    followRootSource();
    return followed_ && followed_->CurrentRow() >= 0 && model_->displayRowOfSource(followed_->CurrentRow()) < 0;
}

void GridWidget::currentRowMoved()
{
    if (!followed_ || rebuilding_ || focusing_ || model_->updating())
        return;
    const int row = currentSourceRow();
    if (row < 0 || row == followed_->CurrentRow())
        return;
    guarded([&] { followed_->SetCurrentRow(row); });
    // A record that cannot be left (its post refused) keeps the grid on it.
    if (followed_ && followed_->CurrentRow() >= 0 && followed_->CurrentRow() != currentSourceRow())
        setCurrentSourceRow(followed_->CurrentRow());
}

void GridWidget::recordMoved(int sourceRow)
{
    if (rebuilding_ || model_->updating() || sourceRow < 0 || sourceRow == currentSourceRow())
        return;
    // The dataset went to a record the grid does not show: no row is highlighted.
    if (model_->displayRowOfSource(sourceRow) < 0) {
        view_->selectionModel()->clearCurrentIndex();
        view_->selectionModel()->clearSelection();
    } else {
        setCurrentSourceRow(sourceRow);
    }
}

void GridWidget::keepSelectionOnCurrentRow()
{
    // A key or a click moves the current row and then selects the row it
    // went to; when the record refused to follow (its post refused), the
    // current row is back on it by then and the selection would stay on the
    // other row.
    if (keepingSelection_)
        return;
    QItemSelectionModel* selection = view_->selectionModel();
    const QModelIndex current = view_->currentIndex();
    const QModelIndexList rows = selection->selectedRows();
    if (current.isValid() ? rows.size() == 1 && rows[0].row() == current.row() : rows.isEmpty())
        return;
    keepingSelection_ = true;
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
    keepingSelection_ = false;
}

}  // namespace ui
