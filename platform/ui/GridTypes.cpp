/*
 * Counts the sheet columns needed: the larger of the width list and the widest row, indent and
 * spans included.
 */
#include "platform/ui/GridTypes.h"

namespace ui {

int GridSheet::columnCount() const
{
    int n = int(columnWidths.size());
    for (const GridSheetRow& row : rows) {
        int w = row.indent;
        for (const GridSheetCell& c : row.cells)
            w += qMax(1, c.span);
        n = qMax(n, w);
    }
    return n;
}

}  // namespace ui
