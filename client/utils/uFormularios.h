#pragma once
// Helpers for screens: clearing the entry controls of a panel, the record
// navigator with opaque buttons, and the cell painter that tints every second
// row of a grid.
#include "platform/ui/DBNavigator.h"

#include <QColor>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>

class QPainter;
class QWidget;

// Clears the entry controls the form owns whose parent is the container, and
// those inside nested group boxes, panels, page controls and tab sheets (not
// inside frames, which own their controls). Edits and memos are emptied
// (numeric edits and date pickers through their own clear), radio groups and
// combo boxes lose their choice, lookup combos their key, check boxes are
// unchecked, spin edits set to 0 and every item of a check-list box unchecked.
// Other controls (labels, buttons, grids, data-aware edits bound to fields)
// are left alone.
void LimpaCampos(QWidget* container, QObject* form);

namespace utils {

// The record navigator of the client's screens: the platform's, with every
// one of its twelve buttons painted opaque.
class TDBNavigator : public ::TDBNavigator {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
};

// The tint of the even rows: blue 255, green 239, red 223 (a pale blue).
inline QColor corZebrada() { return QColor(223, 239, 255); }

}  // namespace utils

// Paints the background of one data cell of a grid. The record number counts
// from 1 in the dataset's current order. Rows 2, 4, 6... not selected get the
// tint (true is returned); odd rows and selected cells are left to the grid's
// own colours (false). Either way the grid then draws the cell's contents.
bool DesenhaLinhaZebrada(QPainter* painter, const QRect& celula, int numeroRegistro, bool selecionada);

namespace utils {

// The same painter for any QTableView: a delegate that tints the background of
// the even rows and then draws the cell as the default delegate does. The
// record number of a row is row + 1 unless another rule is given (a view whose
// rows are not the dataset's records in order).
class TDelegateZebrado : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDelegateZebrado(QObject* parent = nullptr);
    std::function<int(const QModelIndex&)> NumeroRegistro;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace utils
