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

void GridWidget::restoreCurrentRow()
{
    rebuilding_ = false;
    followRootSource();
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
    if (row < 0 && !model_->passesFilters(wanted) && !editedSourceRow()) {
        // The find or the filter row hid it: the first record shown takes its
        // place. A record inside a collapsed group keeps its place.
        for (int r = 0; r < model_->displayRowCount() && row < 0; ++r)
            if (model_->sourceRowOfDisplay(r) >= 0)
                row = r;
    }
    if (row >= 0)
        view_->setCurrentIndex(model_->index(row, qMax(0, view_->currentIndex().column())));
}

void GridWidget::currentRowMoved()
{
    if (!followed_ || rebuilding_ || model_->updating())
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
    setCurrentSourceRow(sourceRow);
}

}  // namespace ui
