#pragma once
// Saving and restoring a grid's layout as bytes: per level (by name) the columns'
// order, width and visibility, sort, grouping, filter row, summaries and group
// footers; the find text and the expanded state. Versioned; columns are matched
// by field name, so a layout saved before columns were added or removed still
// restores: fields it does not know are ignored, and the level's columns it does
// not name are hidden in a table view and left as they are in a banded view.
#include <QByteArray>

namespace ui {

class GridModel;

QByteArray gridSaveLayout(const GridModel& model);
// False (and the grid unchanged) when the bytes are not a grid layout of a known version.
bool gridRestoreLayout(GridModel& model, const QByteArray& bytes);

}  // namespace ui
