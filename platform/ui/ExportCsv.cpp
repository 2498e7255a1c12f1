#include "platform/ui/ExportCsv.h"
#include "platform/data/Win1252.h"
#include "platform/ui/ExportFile.h"
#include "platform/ui/GridModel.h"

QString CsvField(const QString& text, const ExportCsvOptions& options)
{
    const bool needs = options.QuoteAll || text.contains(options.Separator) ||
                       text.contains(options.Quote) || text.contains(u'\n') || text.contains(u'\r');
    if (!needs)
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out += options.Quote;
    for (QChar c : text) {
        if (c == options.Quote)
            out += options.Quote;
        out += c;
    }
    out += options.Quote;
    return out;
}

namespace {

void AppendCsvRow(QString& text, const GridSheetRow& row, const ExportCsvOptions& options)
{
    switch (row.Kind) {
    case GridRowKind::BandHeader:
        return;
    case GridRowKind::ColumnHeader:
        if (!options.ColumnHeaders)
            return;
        break;
    case GridRowKind::GroupHeader:
    case GridRowKind::GroupFooter:
        if (!options.GroupRows)
            return;
        break;
    case GridRowKind::Footer:
        if (!options.Footer)
            return;
        break;
    case GridRowKind::Data:
        break;
    }
    for (int i = 0; i < row.Indent; ++i)
        text += options.Separator;
    bool first = true;
    for (const GridSheetCell& cell : row.Cells) {
        if (!first)
            text += options.Separator;
        first = false;
        text += CsvField(cell.Text, options);
        for (int s = 1; s < cell.Span; ++s)
            text += options.Separator;
    }
    text += QLatin1String("\r\n");
}

}  // namespace

QByteArray ExportCsvBytes(const GridSheet& sheet, const ExportCsvOptions& options)
{
    QString text;
    for (const GridSheetRow& row : sheet.Rows)
        AppendCsvRow(text, row, options);
    return options.Windows1252 ? ToWin1252(text) : text.toUtf8();
}

QByteArray ExportGridCsvBytes(const GridModel& grid, bool expandAll, const ExportCsvOptions& options)
{
    QString text;
    grid.VisitSheet(expandAll, [&](const GridSheetRow& row) { AppendCsvRow(text, row, options); });
    return options.Windows1252 ? ToWin1252(text) : text.toUtf8();
}

void ExportGridCsv(const GridModel& grid, const QString& fileName, bool expandAll, const ExportCsvOptions& options)
{
    ExportWriteFile(fileName, ExportGridCsvBytes(grid, expandAll, options));
}

void ExportCsv(const GridSheet& sheet, const QString& fileName, const ExportCsvOptions& options)
{
    ExportWriteFile(fileName, ExportCsvBytes(sheet, options));
}
