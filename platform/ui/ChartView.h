#pragma once
// Chart of a grid's values: one category per data row shown (or per group when the
// groups are collapsed), one series per value column, named after its caption.
#include "platform/ui/GridModel.h"
#include <QtCharts/QChartView>

namespace ui {

enum class GridChartKind { Bar, Line, Pie };

struct GridChartOptions {
    QString categoryField;    // texts of the categories (group rows: the group's text)
    QStringList valueFields;  // one series each; a pie uses the first
    GridChartKind kind = GridChartKind::Bar;
    // Value captions: 0 none, 1 centre, 2 base, 3 top, 4 outside the area.
    int valueCaptions = 0;
    bool legend = true;
};

// Builds the chart from what the grid shows now; the caller owns it.
QChart* gridBuildChart(const GridModel& model, const GridChartOptions& options);

class GridChartView : public QChartView {
    Q_OBJECT
public:
    explicit GridChartView(QWidget* parent = nullptr);
    // Follows the grid: the chart is rebuilt whenever the grid's rows change.
    void setGrid(GridModel* model, const GridChartOptions& options);
    void refresh();

private:
    GridModel* model_ = nullptr;
    GridChartOptions options_;
    QMetaObject::Connection rebuilt_;
};

}  // namespace ui
