// Column widths that follow the values shown: after every rebuild each column
// of the levels on the screen is at least as wide as its widest value.
#include "platform/ui/GridFit.h"
#include "platform/ui/Grid.h"
#include <QHash>
#include <QStyle>

namespace ui {

namespace {

// The widest text of each column of one level (indexes into its columns).
struct LevelWidths {
    QList<int> visible;
    QList<int> widest;
};

constexpr int kFitRows = 5000;
constexpr char kFitProperty[] = "fitsColumnsToValues";

}  // namespace

void setGridFitsColumnsToValues(GridWidget& grid, bool on)
{
    grid.setProperty(kFitProperty, on);
}

bool gridFitsColumnsToValues(const GridWidget& grid)
{
    return grid.property(kFitProperty).toBool();
}

// The texts measured are those the grid paints: data cells, group footers and
// detail footers (bold), and the top level's footer bar (bold). A column only
// widens: a width the screen, the user or a saved layout set stays when it is
// enough. Check boxes and captions are left alone (the header has its own
// room).
void gridFitColumnsToValues(GridWidget& grid, bool footerBar)
{
    GridModel* model = grid.model();
    QTableView* view = grid.view();
    GridLevel* root = grid.root();
    if (!root || !gridFitsColumnsToValues(grid))
        return;
    const QFontMetrics plain(view->font());
    QFont boldFont = view->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    // Cells of the top level keep the style's text margins, rows of a detail
    // level 3 pixels on each side, the footer bar 4; one pixel more keeps a
    // text of exactly the room from being elided.
    const int topMargin = qMax(6, 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1)) + 1;
    const int detailMargin = 6 + 1;
    QHash<GridLevel*, LevelWidths> levels;
    auto widthsOf = [&](GridLevel* level) -> LevelWidths& {
        auto it = levels.find(level);
        if (it == levels.end())
            it = levels.insert(level, LevelWidths{level->visibleColumns(), QList<int>(level->columns.size(), 0)});
        return it.value();
    };
    // Measuring takes a few microseconds a cell: a long grid is measured on
    // its first rows, as auto height is (the rest elide as before).
    const int rows = qMin(model->displayRowCount(), kFitRows);
    for (int row = 0; row < rows; ++row) {
        const GridDisplayRow& r = model->displayRowAt(row);
        const bool data = r.kind == GridRowKind::Data;
        if (!r.level || !(data || r.kind == GridRowKind::GroupFooter || r.kind == GridRowKind::Footer))
            continue;
        LevelWidths& w = widthsOf(r.level);
        const QFontMetrics& fm = data ? plain : bold;
        const int margin = r.depth == 0 ? topMargin : detailMargin;
        for (int c : w.visible) {
            const GridColumn& col = r.level->columns[c];
            if (col.editor == GridEditor::CheckBox)
                continue;
            Qt::Alignment align;
            const QString text = gridShownText(*model, r, col, align);
            if (!text.isEmpty())
                w.widest[c] = qMax(w.widest[c], fm.horizontalAdvance(text) + margin);
        }
    }
    if (footerBar) {
        LevelWidths& w = widthsOf(root);
        for (int c : w.visible) {
            const QString text = model->footerText(root->columns[c].fieldName);
            if (!text.isEmpty())
                w.widest[c] = qMax(w.widest[c], bold.horizontalAdvance(text) + 8 + 1);
        }
    }
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        GridLevel* level = it.key();
        const LevelWidths& w = it.value();
        for (int k = 0; k < w.visible.size(); ++k) {
            const int c = w.visible[k];
            int needed = w.widest[c];
            if (needed <= 0)
                continue;
            // The first column of a master also holds the expand sign.
            if (level == root && k == 0 && !level->details().empty())
                needed += GridDelegate::kExpandWidth;
            if (level->columns[c].width < needed)
                level->columns[c].width = needed;
        }
    }
}

}  // namespace ui
