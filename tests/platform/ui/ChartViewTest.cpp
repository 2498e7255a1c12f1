// The chart of a grid's values.
#include "platform/ui/ChartView.h"
#include "tests/platform/ui/GridTestUtil.h"
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Draws the same three rows twice: as bars that are expected to track the grid's sorting and
// filtering, then as a pie over grouped rows.
TEST(GridChart, SeriesNamedAfterColumnsFollowTheRowsShown)
{
    auto src = gridMakeSource({"FORMULA", "NOME", "PECAS", "VEICULOS"},
                          {{"A", "Ana", 10.0, 1.0}, {"A", "Bia", 20.0, 2.0}, {"B", "Caio", 30.0, 3.0}});
    GridModel m;
    auto l = std::make_unique<GridLevel>();
    l->name = "vw";
    // The level gets a plain pointer while src keeps ownership, so src is declared before the
    // model and outlives it.
    l->source = src.get();
    l->columns = {gridCol("FORMULA", "Fórmula"), gridCol("NOME", "Nome"), gridCol("PECAS", "Peças"), gridCol("VEICULOS", "Veículos")};
    GridLevel* level = m.setRoot(std::move(l));

    GridChartView view;
    view.setGrid(&m, {"NOME", {"PECAS", "VEICULOS"}, GridChartKind::Bar, 2, true});
    auto* bars = qobject_cast<QBarSeries*>(view.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("Peças"));
    EXPECT_EQ(bars->barSets()[1]->label(), QStringLiteral("Veículos"));
    EXPECT_EQ(bars->barSets()[0]->count(), 3);
    EXPECT_EQ(bars->labelsPosition(), QAbstractBarSeries::LabelsInsideBase);

    // Filtered and sorted as the grid shows them.
    m.clickSort(level, "PECAS", false);
    // The second click on the same header turns the order to descending, which is why 30 is
    // expected ahead of 20 below.
    m.clickSort(level, "PECAS", false);
    m.setColumnFilter(level, "NOME", "i");  // Bia, Caio
    // The series is fetched again, so the checks don't depend on the earlier pointer surviving a
    // redraw.
    bars = qobject_cast<QBarSeries*>(view.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->barSets()[0]->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->at(0), 30.0);
    EXPECT_EQ(bars->barSets()[0]->at(1), 20.0);

    // Collapsed groups chart their sums.
    m.setColumnFilter(level, "NOME", {});
    m.groupBy(level, "FORMULA");
    // The caller owns the chart returned here. Group A sums 10 + 20 = 30 and group B has the
    // single value 30, so two slices of equal size are expected.
    std::unique_ptr<QChart> pie(gridBuildChart(m, {"FORMULA", {"PECAS"}, GridChartKind::Pie, 0, false}));
    auto* ps = qobject_cast<QPieSeries*>(pie->series().value(0));
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->count(), 2);
    EXPECT_EQ(ps->slices()[0]->label(), QStringLiteral("A"));
    EXPECT_EQ(ps->slices()[0]->value(), 30.0);
    EXPECT_EQ(ps->slices()[1]->value(), 30.0);
}

}  // namespace
