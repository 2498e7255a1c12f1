#include "platform/ui/ExportCsv.h"
#include "platform/data/Win1252.h"
#include "platform/ui/ExportFile.h"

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

QByteArray ExportCsvBytes(const GridSheet& sheet, const ExportCsvOptions& options)
{
    QString text;
    text.reserve(int(sheet.Rows.size()) * 64);
    for (const GridSheetRow& row : sheet.Rows) {
        switch (row.Kind) {
        case GridRowKind::BandHeader:
            continue;
        case GridRowKind::ColumnHeader:
            if (!options.ColumnHeaders)
                continue;
            break;
        case GridRowKind::GroupHeader:
        case GridRowKind::GroupFooter:
            if (!options.GroupRows)
                continue;
            break;
        case GridRowKind::Footer:
            if (!options.Footer)
                continue;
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
    return options.Windows1252 ? ToWin1252(text) : text.toUtf8();
}

void ExportCsv(const GridSheet& sheet, const QString& fileName, const ExportCsvOptions& options)
{
    ExportWriteFile(fileName, ExportCsvBytes(sheet, options));
}
