/*
 * Shows the records of a data source's dataset as a read-only table in which one whole row is
 * selected at a time. The link hands its dataset to the model, and the declared widths and
 * visibility are put back on the view after each model reset.
 */
#include "platform/ui/DBGrid.h"

#include <QHeaderView>

#include "platform/ui/Controls.h"
#include "platform/ui/DataSetModel.h"

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataSetTableModel(this))
{
    ui::setKind(this, ui::ControlKind::Grid);
    model_->SetReadOnly(true);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { apply(); });
    KeepCurrentRecord(this, model_);
    link_.OnActiveChange = [this] { model_->SetDataSet(link_.DataSet()); };
}

TDBGrid::~TDBGrid()
{
    // The link lets go of its source before the model loses its dataset, so no later change of the
    // source can hand the model a dataset again.
    link_.SetDataSource(nullptr);
    model_->SetDataSet(nullptr);
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    link_.SetDataSource(source);
    model_->SetDataSet(link_.DataSet());
}

void TDBGrid::SetColumns(const QList<TColumn>& columns)
{
    columns_ = columns;
    QStringList fields, titles;
    for (const TColumn& c : columns_) {
        fields << c.FieldName;
        titles << c.Title;
    }
    model_->SetColumns(fields);
    model_->SetTitles(titles);
    apply();
}

void TDBGrid::apply()
{
    for (int i = 0; i < columns_.size(); ++i) {
        setColumnWidth(i, columns_[i].Width);
        setColumnHidden(i, !columns_[i].Visible);
    }
}
