#include "platform/ui/ExportCsv.h"
#include "platform/data/Win1252.h"
#include "platform/ui/ExportFile.h"
#include "platform/ui/GridModel.h"

namespace ui {

QString csvField(const QString& text, const ExportCsvOptions& options)
{
    const bool needs = options.quoteAll || text.contains(options.separator) ||
                       text.contains(options.quote) || text.contains(u'\n') || text.contains(u'\r');
    if (!needs)
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out += options.quote;
    for (QChar c : text) {
        if (c == options.quote)
            out += options.quote;
        out += c;
    }
    out += options.quote;
    return out;
}

namespace {

void AppendCsvRow(QString& text, const GridSheetRow& row, const ExportCsvOptions& options)
{
    switch (row.kind) {
    case GridRowKind::BandHeader:
        return;
    case GridRowKind::ColumnHeader:
        if (!options.columnHeaders)
            return;
        break;
    case GridRowKind::GroupHeader:
    case GridRowKind::GroupFooter:
        if (!options.groupRows)
            return;
        break;
    case GridRowKind::Footer:
        if (!options.footer)
            return;
        break;
    case GridRowKind::Data:
        break;
    }
    for (int i = 0; i < row.indent; ++i)
        text += options.separator;
    bool first = true;
    for (const GridSheetCell& cell : row.cells) {
        if (!first)
            text += options.separator;
        first = false;
        text += csvField(cell.text, options);
        for (int s = 1; s < cell.span; ++s)
            text += options.separator;
    }
    text += QLatin1String("\r\n");
}

}  // namespace

QByteArray exportCsvBytes(const GridSheet& sheet, const ExportCsvOptions& options)
{
    QString text;
    for (const GridSheetRow& row : sheet.rows)
        AppendCsvRow(text, row, options);
    return options.windows1252 ? ToWin1252(text) : text.toUtf8();
}

QByteArray exportGridCsvBytes(const GridModel& grid, bool expandAll, const ExportCsvOptions& options)
{
    QString text;
    grid.visitSheet(expandAll, [&](const GridSheetRow& row) { AppendCsvRow(text, row, options); });
    return options.windows1252 ? ToWin1252(text) : text.toUtf8();
}

void exportGridCsv(const GridModel& grid, const QString& fileName, bool expandAll, const ExportCsvOptions& options)
{
    exportWriteFile(fileName, exportGridCsvBytes(grid, expandAll, options));
}

void exportCsv(const GridSheet& sheet, const QString& fileName, const ExportCsvOptions& options)
{
    exportWriteFile(fileName, exportCsvBytes(sheet, options));
}

}  // namespace ui
