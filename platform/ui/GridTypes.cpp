#include "platform/ui/GridTypes.h"

int GridSheet::ColumnCount() const
{
    int n = int(ColumnWidths.size());
    for (const GridSheetRow& row : Rows) {
        int w = row.Indent;
        for (const GridSheetCell& c : row.Cells)
            w += qMax(1, c.Span);
        n = qMax(n, w);
    }
    return n;
}
