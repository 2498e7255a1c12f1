#include "platform/ui/ChartView.h"
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

namespace {

struct Point {
    QString Category;
    QList<double> Values;
};

QList<Point> Points(const GridModel& m, const GridChartOptions& o)
{
    QList<Point> out;
    const GridLevel* root = m.Root();
    if (!root)
        return out;
    QList<const GridColumn*> cols;
    for (const QString& f : o.ValueFields) {
        const int c = root->ColumnIndex(f);
        cols << (c >= 0 ? &root->Columns[c] : nullptr);
    }
    const int cat = root->ColumnIndex(o.CategoryField);
    bool anyData = false;
    for (int i = 0; i < m.DisplayRowCount(); ++i)
        if (m.DisplayRow(i).Kind == GridRowKind::Data && m.DisplayRow(i).Depth == 0)
            anyData = true;
    for (int i = 0; i < m.DisplayRowCount(); ++i) {
        const GridDisplayRow& r = m.DisplayRow(i);
        if (r.Depth != 0)
            continue;
        if (anyData && r.Kind == GridRowKind::Data) {
            Point p;
            p.Category = cat >= 0 ? root->DisplayText(r.SourceRow, root->Columns[cat]) : QString::number(out.size() + 1);
            for (const GridColumn* c : cols)
                p.Values << (c ? root->Value(r.SourceRow, *c).toDouble() : 0.0);
            out << p;
        } else if (!anyData && r.Kind == GridRowKind::GroupHeader && r.GroupLevel == 0) {
            const GridGroup& g = m.Group(r.Group);
            Point p;
            p.Category = g.DisplayText;
            for (const QString& f : o.ValueFields)
                p.Values << m.SummaryValue(root, {f, GridSummaryKind::Sum, {}}, g.Rows).toDouble();
            out << p;
        }
    }
    return out;
}

QString Caption(const GridLevel* root, const QString& field)
{
    const int c = root ? root->ColumnIndex(field) : -1;
    return c >= 0 ? root->Columns[c].Caption : field;
}

}  // namespace

QChart* GridBuildChart(const GridModel& model, const GridChartOptions& o)
{
    auto* chart = new QChart();
    chart->legend()->setVisible(o.Legend);
    const QList<Point> points = Points(model, o);
    QStringList categories;
    for (const Point& p : points)
        categories << p.Category;

    if (o.Kind == GridChartKind::Pie) {
        auto* pie = new QPieSeries(chart);
        pie->setName(o.ValueFields.isEmpty() ? QString() : Caption(model.Root(), o.ValueFields.first()));
        for (const Point& p : points) {
            QPieSlice* s = pie->append(p.Category, p.Values.isEmpty() ? 0 : p.Values.first());
            s->setLabelVisible(o.ValueCaptions != 0);
            if (o.ValueCaptions == 1 || o.ValueCaptions == 3)
                s->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            else if (o.ValueCaptions == 2 || o.ValueCaptions == 4)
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
    double lo = 0, hi = 0;
    if (o.Kind == GridChartKind::Bar) {
        auto* bars = new QBarSeries(chart);
        for (int k = 0; k < o.ValueFields.size(); ++k) {
            auto* set = new QBarSet(Caption(model.Root(), o.ValueFields[k]), bars);
            for (const Point& p : points) {
                *set << p.Values[k];
                lo = qMin(lo, p.Values[k]);
                hi = qMax(hi, p.Values[k]);
            }
            bars->append(set);
        }
        bars->setLabelsVisible(o.ValueCaptions != 0);
        switch (o.ValueCaptions) {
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
        for (int k = 0; k < o.ValueFields.size(); ++k) {
            auto* line = new QLineSeries(chart);
            line->setName(Caption(model.Root(), o.ValueFields[k]));
            for (int i = 0; i < points.size(); ++i) {
                line->append(i, points[i].Values[k]);
                lo = qMin(lo, points[i].Values[k]);
                hi = qMax(hi, points[i].Values[k]);
            }
            line->setPointLabelsVisible(o.ValueCaptions != 0);
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    }
    axisY->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    return chart;
}

GridChartView::GridChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
}

void GridChartView::SetGrid(GridModel* model, const GridChartOptions& options)
{
    disconnect(rebuilt_);
    model_ = model;
    options_ = options;
    if (model_)
        rebuilt_ = connect(model_, &GridModel::Rebuilt, this, &GridChartView::Refresh);
    Refresh();
}

void GridChartView::Refresh()
{
    QChart* old = chart();
    setChart(model_ ? GridBuildChart(*model_, options_) : new QChart());
    delete old;
}
