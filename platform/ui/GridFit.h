#pragma once
// What the grid paints in a cell, and column widths that follow it.
#include <QString>
#include <Qt>

namespace ui {

class GridModel;
class GridWidget;
struct GridColumn;
struct GridDisplayRow;

// What one column of a row shows (header rows: the caption, with the header
// alignment; check boxes as a mark; footers their totals).
QString gridShownText(const GridModel& m, const GridDisplayRow& r, const GridColumn& col, Qt::Alignment& align);

// Whether a grid's columns follow their values: after every rebuild each
// visible column of the levels shown widens to its widest value (from the next
// rebuild on). Off unless a screen turns it on: screens that state their
// columns' widths keep them.
void setGridFitsColumnsToValues(GridWidget& grid, bool on);
bool gridFitsColumnsToValues(const GridWidget& grid);

// Widens every visible column of the levels on the screen to its widest value
// (`footerBar`: the top level's footer bar is shown and counts too).
void gridFitColumnsToValues(GridWidget& grid, bool footerBar);

}  // namespace ui
