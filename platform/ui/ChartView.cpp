/*
 * Turns the top-level rows a grid shows into a Qt chart. Points reads the model into categories
 * with their numbers, and gridBuildChart draws that list as a pie, or as bars or lines over shared
 * axes. The view builds a new chart on setGrid and again each time the model signals rebuilt, then
 * deletes the old one, so nothing set on a chart by hand survives a change of rows.
 */
#include "platform/ui/ChartView.h"
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

namespace ui {

namespace {

// One category of the chart. Values has an entry for each value field, in the order of
// valueFields, and the series loops index it without a check.
struct Point {
    QString Category;
    QList<double> Values;
};

QList<Point> Points(const GridModel& m, const GridChartOptions& o)
{
    QList<Point> out;
    const GridLevel* root = m.root();
    if (!root)
        return out;
    QList<const GridColumn*> cols;
    for (const QString& f : o.valueFields) {
        const int c = root->columnIndex(f);
        // An unknown field leaves a null column, charted as 0, because skipping it would shift the
        // values of the fields after it.
        cols << (c >= 0 ? &root->columns[c] : nullptr);
    }
    const int cat = root->columnIndex(o.categoryField);
    // A single data row shown at depth 0 decides for data rows, and group headers are then passed
    // over; otherwise the outermost groups are charted by their sums.
    bool anyData = false;
    for (int i = 0; i < m.displayRowCount(); ++i)
        if (m.displayRowAt(i).kind == GridRowKind::Data && m.displayRowAt(i).depth == 0)
            anyData = true;
    for (int i = 0; i < m.displayRowCount(); ++i) {
        const GridDisplayRow& r = m.displayRowAt(i);
        if (r.depth != 0)
            continue;
        if (anyData && r.kind == GridRowKind::Data) {
            Point p;
            // out holds the earlier points only, so without a category column the third row
            // charted is named 3.
            p.Category = cat >= 0 ? root->displayText(r.sourceRow, root->columns[cat]) : QString::number(out.size() + 1);
            for (const GridColumn* c : cols)
                p.Values << (c ? root->value(r.sourceRow, *c).toDouble() : 0.0);
            out << p;
        } else if (!anyData && r.kind == GridRowKind::GroupHeader && r.groupLevel == 0) {
            const GridGroup& g = m.groupAt(r.group);
            Point p;
            p.Category = g.displayText;
            for (const QString& f : o.valueFields)
                p.Values << m.summaryValue(root, {f, GridSummaryKind::Sum, {}}, g.rows).toDouble();
            out << p;
        }
    }
    return out;
}

QString Caption(const GridLevel* root, const QString& field)
{
    const int c = root ? root->columnIndex(field) : -1;
    return c >= 0 ? root->columns[c].caption : field;
}

}  // namespace

QChart* gridBuildChart(const GridModel& model, const GridChartOptions& o)
{
    auto* chart = new QChart();
    chart->legend()->setVisible(o.legend);
    const QList<Point> points = Points(model, o);
    QStringList categories;
    for (const Point& p : points)
        categories << p.Category;

    if (o.kind == GridChartKind::Pie) {
        auto* pie = new QPieSeries(chart);
        pie->setName(o.valueFields.isEmpty() ? QString() : Caption(model.root(), o.valueFields.first()));
        for (const Point& p : points) {
            QPieSlice* s = pie->append(p.Category, p.Values.isEmpty() ? 0 : p.Values.first());
            s->setLabelVisible(o.valueCaptions != 0);
            // A pie has two places for its labels here: 1 and 3 go inside the slice, 2 and 4
            // outside.
            if (o.valueCaptions == 1 || o.valueCaptions == 3)
                s->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            else if (o.valueCaptions == 2 || o.valueCaptions == 4)
                s->setLabelPosition(QPieSlice::LabelOutside);
        }
        chart->addSeries(pie);
        return chart;
    }

    auto* axisX = new QBarCategoryAxis(chart);
    axisX->append(categories);
    auto* axisY = new QValueAxis(chart);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Starting both bounds at 0 keeps the zero line on the axis: values 20 and 50 give a range of
    // 0 to 52.5.
    double lo = 0, hi = 0;
    if (o.kind == GridChartKind::Bar) {
        auto* bars = new QBarSeries(chart);
        for (int k = 0; k < o.valueFields.size(); ++k) {
            auto* set = new QBarSet(Caption(model.root(), o.valueFields[k]), bars);
            for (const Point& p : points) {
                *set << p.Values[k];
                lo = qMin(lo, p.Values[k]);
                hi = qMax(hi, p.Values[k]);
            }
            bars->append(set);
        }
        bars->setLabelsVisible(o.valueCaptions != 0);
        switch (o.valueCaptions) {
        case 1: bars->setLabelsPosition(QAbstractBarSeries::LabelsCenter); break;
        case 2: bars->setLabelsPosition(QAbstractBarSeries::LabelsInsideBase); break;
        case 3: bars->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd); break;
        case 4: bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd); break;
        default: break;
        }
        chart->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    } else {
        for (int k = 0; k < o.valueFields.size(); ++k) {
            auto* line = new QLineSeries(chart);
            line->setName(Caption(model.root(), o.valueFields[k]));
            for (int i = 0; i < points.size(); ++i) {
                // The x value is the point's index, which is where the category axis places that
                // category.
                line->append(i, points[i].Values[k]);
                lo = qMin(lo, points[i].Values[k]);
                hi = qMax(hi, points[i].Values[k]);
            }
            line->setPointLabelsVisible(o.valueCaptions != 0);
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    }
    // With hi equal to lo, as when each value is 0, the axis runs from 0 to 1 instead of having no
    // height.
    axisY->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    return chart;
}

GridChartView::GridChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
}

void GridChartView::setGrid(GridModel* model, const GridChartOptions& options)
{
    disconnect(rebuilt_);
    model_ = model;
    options_ = options;
    if (model_)
        rebuilt_ = connect(model_, &GridModel::rebuilt, this, &GridChartView::refresh);
    refresh();
}

void GridChartView::refresh()
{
    // setChart hands the previous chart back to the caller, so it is deleted here, after the view
    // has let go of it.
    QChart* old = chart();
    setChart(model_ ? gridBuildChart(*model_, options_) : new QChart());
    delete old;
}

}  // namespace ui
