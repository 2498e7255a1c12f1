/*
 * Turns the grid's display rows into sheet rows: each becomes typed cells with text, mask,
 * alignment and span, and goes at once to a callback. visitSheet picks the rows, either those
 * shown now or a fully expanded list built for the call, then sends the top headers, the body and
 * the top footer in that order. The sheet method is the collecting variant, which stores the rows
 * in a GridSheet. Data rows share one row object, so a callback must copy what it wants to keep
 * beyond its call.
 */
#include "platform/ui/GridModel.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/GridValues.h"

namespace ui {

namespace {

// A date-time with a time of day, in a column without a format of its own.
const QString kSheetDateTimeFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");

// Sets every field of the cell, because emitSheetRows hands in cells still filled from the data
// row before; a field skipped here would carry that row's content over.
void fillSheetCell(GridSheetCell& c, const GridLevel* level, int row, const GridColumn& col)
{
    c.span = 1;
    c.value = level->value(row, col);
    c.text = level->formatValue(c.value, col);
    c.numberFormat = col.displayFormat;
    if (col.editor == GridEditor::CheckBox) {
        c.text = c.value.toString();
    } else if (col.editor == GridEditor::Lookup) {
        // The sheet gets the text shown, not the stored key: if formatValue shows key 3 as "Open",
        // the cell's value is "Open" too.
        c.value = c.text;
    } else if (col.kind == GridValueKind::Auto) {
        // A column read as its source gives it (a dataset gives its fields'
        // texts) still carries the field's own type into the sheet: numbers
        // as numbers, dates as dates, shown as the grid shows them.
        const QVariant typed = level->typedValue(row, col.fieldName);
        // Only the value changes type; the text stays as formatted above. Without a mask, a
        // date-time at 14:30 gets the date-time format, while one at midnight gets none.
        if (isNumberValue(typed) || isDateValue(typed)) {
            c.value = typed;
            if (c.numberFormat.isEmpty() && typed.typeId() == QMetaType::QDateTime &&
                typed.toDateTime().time() != QTime(0, 0))
                c.numberFormat = kSheetDateTimeFormat;
        }
    }
    c.alignment = col.alignment;
}


QList<int> widthsOf(const GridLevel* level, int depth)
{
    QList<int> w;
    // The top level's widths are the sheet's own columnWidths, so its rows carry none.
    if (depth == 0)
        return w;
    for (int c : level->visibleColumns())
        w << level->columns[c].width;
    return w;
}

// The band captions over a banded level's columns, one cell per run of columns
// in the same band; no row for a level without bands.
bool bandHeaderRow(const GridLevel* level, int depth, GridSheetRow& row)
{
    if (!level->banded || level->bands.isEmpty())
        return false;
    row = GridSheetRow{GridRowKind::BandHeader, depth, depth, 0, {}, widthsOf(level, depth)};
    // -1 marks a column without a band, so the start value has to differ from it. Bands 0, 0, 1,
    // -1 give cells with spans 2, 1 and 1; bands 0, 1, 0 give three cells, since only neighbours
    // merge.
    int lastBand = -2;
    for (int c : level->visibleColumns()) {
        const int b = level->columns[c].band;
        if (b == lastBand && !row.cells.isEmpty()) {
            ++row.cells.last().span;
            continue;
        }
        GridSheetCell cell;
        cell.text = b >= 0 && b < level->bands.size() ? level->bands[b].caption : QString();
        cell.alignment = Qt::AlignCenter;
        row.cells << cell;
        lastBand = b;
    }
    return true;
}

GridSheetRow columnHeaderRow(const GridLevel* level, int depth)
{
    GridSheetRow row{GridRowKind::ColumnHeader, depth, depth, 0, {}, widthsOf(level, depth)};
    for (int c : level->visibleColumns()) {
        GridSheetCell cell;
        cell.text = level->columns[c].caption;
        cell.alignment = level->columns[c].headerAlignment;
        row.cells << cell;
    }
    return row;
}

// "<caption> : <value>" across the level's visible columns.
GridSheetRow groupHeaderRow(const GridGroup& g, int depth)
{
    // A grouping field without a column, index below 0, is named by its field name instead of a
    // caption.
    const int ci = g.level->columnIndex(g.fieldName);
    GridSheetCell cell;
    cell.text = (ci >= 0 ? g.level->columns[ci].caption : g.fieldName) + QStringLiteral(" : ") + g.displayText;
    cell.value = cell.text;
    cell.span = qMax(1, int(g.level->visibleColumns().size()));
    return GridSheetRow{GridRowKind::GroupHeader, depth, depth, g.groupLevel, {cell}};
}

}  // namespace

void GridModel::emitSheetRows(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups,
                              const std::function<void(const GridSheetRow&)>& out) const
{
    // One cell per visible column, blank where no summary names the column's field. A detail
    // level's footer passes no group, which leaves groupLevel at 0 and gives summaryText a context
    // without a group.
    auto summaryRow = [&](GridRowKind kind, const GridLevel* level, int depth, const QList<GridSummaryItem>& items,
                          const GridGroup* group, const std::vector<int>& rowsIn) {
        GridSheetRow row{kind, depth, depth, group ? group->groupLevel : 0, {}, widthsOf(level, depth)};
        for (int c : level->visibleColumns()) {
            GridSheetCell cell;
            cell.alignment = level->columns[c].alignment;
            for (int i = 0; i < items.size(); ++i)
                if (items[i].fieldName.compare(level->columns[c].fieldName, Qt::CaseInsensitive) == 0) {
                    cell.value = summaryValue(level, items[i], rowsIn);
                    cell.text = summaryText({level, group, i}, items[i], cell.value);
                    cell.numberFormat = items[i].format;
                    if (cell.text != FormatFloat(items[i].format, cell.value.toDouble()) && !items[i].format.isEmpty())
                        cell.value = cell.text;  // a custom text replaced the number
                }
            row.cells << cell;
        }
        out(row);
    };

    const GridLevel* visibleOf = nullptr;
    QList<int> visible;
    GridSheetRow scratch;
    const GridLevel* widthsLevel = nullptr;
    for (const GridDisplayRow& r : rows) {
        switch (r.kind) {
        case GridRowKind::Data: {
            // The visible columns are fetched again only when the level changes from one data row
            // to the next.
            if (r.level != visibleOf) {
                visibleOf = r.level;
                visible = r.level->visibleColumns();
            }
            // One row object reused for every data row: no allocation per row.
            scratch.kind = GridRowKind::Data;
            scratch.depth = scratch.indent = r.depth;
            scratch.groupLevel = r.groupLevel;
            if (r.level != widthsLevel) {
                widthsLevel = r.level;
                scratch.widths = widthsOf(r.level, r.depth);
            }
            scratch.cells.resize(visible.size());
            for (qsizetype k = 0; k < visible.size(); ++k)
                fillSheetCell(scratch.cells[k], r.level, r.sourceRow, r.level->columns[visible[k]]);
            out(scratch);
            break;
        }
        case GridRowKind::GroupHeader:
            out(groupHeaderRow(groups[size_t(r.group)], r.depth));
            break;
        case GridRowKind::GroupFooter: {
            const GridGroup& g = groups[size_t(r.group)];
            summaryRow(GridRowKind::GroupFooter, g.level, r.depth, g.level->groupSummaries, &g, g.rows);
            break;
        }
        case GridRowKind::ColumnHeader: {
            // The band row comes out of the ColumnHeader entry, ahead of the captions; a
            // BandHeader entry in the list emits nothing by itself.
            GridSheetRow bands;
            if (bandHeaderRow(r.level, r.depth, bands))
                out(bands);
            out(columnHeaderRow(r.level, r.depth));
            break;
        }
        case GridRowKind::Footer: {
            // The rows a detail footer sums are found through the group its entry points to.
            const GridGroup& b = groups[size_t(r.group)];
            summaryRow(GridRowKind::Footer, r.level, r.depth, r.level->footerSummaries, nullptr, b.rows);
            break;
        }
        case GridRowKind::BandHeader:
            break;
        }
    }
}

GridSheet GridModel::sheet(bool expandAll) const
{
    GridSheet sheet;
    // Without a root level or a source the sheet stays empty, column widths included.
    if (!root_ || !root_->source)
        return sheet;
    for (int c : root_->visibleColumns())
        sheet.columnWidths << root_->columns[c].width;
    visitSheet(expandAll, [&](const GridSheetRow& row) { sheet.rows << row; });
    return sheet;
}

void GridModel::visitSheet(bool expandAll, const std::function<void(const GridSheetRow&)>& out) const
{
    if (!root_ || !root_->source)
        return;
    std::vector<GridDisplayRow> rows;
    std::vector<GridGroup> groups;
    const std::vector<GridDisplayRow>* use = &rows_;
    const std::vector<GridGroup>* useGroups = &groups_;
    if (expandAll) {
        // Expanding starts from every source row, 0 to rowCount - 1, and fills the local lists
        // instead of the ones that hold the rows on display.
        std::vector<int> all(size_t(root_->source->rowCount()));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        buildLevel(root_.get(), std::move(all), 0, QString(), rows, true, groups);
        use = &rows;
        useGroups = &groups;
    }
    // Top-level headers.
    std::vector<GridDisplayRow> head{{GridRowKind::ColumnHeader, 0, 0, root_.get(), -1, -1}};
    std::vector<GridGroup> none;
    emitSheetRows(head, none, out);
    emitSheetRows(*use, *useGroups, out);
    // The top footer is computed over filteredTop_, whichever of the two row lists was written
    // before it.
    if (root_->showFooter && !root_->footerSummaries.isEmpty()) {
        GridSheetRow row{GridRowKind::Footer, 0, 0, 0, {}};
        for (int c : root_->visibleColumns()) {
            GridSheetCell cell;
            const GridColumn& col = root_->columns[c];
            cell.alignment = col.alignment;
            for (int i = 0; i < root_->footerSummaries.size(); ++i) {
                const GridSummaryItem& item = root_->footerSummaries[i];
                if (item.fieldName.compare(col.fieldName, Qt::CaseInsensitive) == 0) {
                    cell.value = summaryValue(root_.get(), item, filteredTop_);
                    cell.text = summaryText({root_.get(), nullptr, i}, item, cell.value);
                    cell.numberFormat = item.format;
                }
            }
            row.cells << cell;
        }
        out(row);
    }
}

}  // namespace ui
