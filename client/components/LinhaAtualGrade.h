#pragma once
// Keeps a grid's current top-level row and a dataset's current record
// together: choosing a row in the grid scrolls the dataset to it, and a
// scroll of the dataset (navigator, code) moves the grid's current row.
// Group and detail rows of the grid move nothing, nor does a rebuild of the
// grid: after a post or a refresh the dataset's record stays current.
class QObject;
class TDataSetTableModel;

namespace ui {
class GridWidget;
}

namespace components {

// The connections live as long as `contexto`.
void acompanhaLinhaAtual(ui::GridWidget* grade, TDataSetTableModel* modelo, QObject* contexto);

}  // namespace components
