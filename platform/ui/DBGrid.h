#pragma once
// The classic data grid: a table of a data source's records with columns
// declared one by one (field, title, width, visibility). Screens that turn the
// list into the configurable grid at first show read these declarations.
#include <QList>
#include <QString>
#include <QTableView>

#include "platform/ui/DataLinks.h"

class TDataSetTableModel;

// One column of the classic grid.
struct TColumn {
    QString FieldName;
    QString Title;
    int Width = 64;
    bool Visible = true;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);

    const QList<TColumn>& Columns() const { return columns_; }
    void SetColumns(const QList<TColumn>& columns);

private:
    void apply();

    // Follows the data source to whatever dataset it is given.
    TCallbackLink link_;
    TDataSetTableModel* model_;
    QList<TColumn> columns_;
};
