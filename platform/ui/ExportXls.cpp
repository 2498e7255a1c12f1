#include "platform/ui/ExportXls.h"
#include "platform/data/Exceptions.h"

bool ExportXlsFits(const GridSheet& sheet)
{
    return sheet.Rows.size() <= XlsMaxRows && sheet.ColumnCount() <= XlsMaxColumns;
}

XlsWorkbook ExportXlsWorkbook(const GridSheet& sheet, const ExportXlsOptions& options)
{
    if (sheet.Rows.size() > XlsMaxRows)
        throw Exception(QStringLiteral("Quantidade de registros excede o limite de 65.536 para exportação em XLS."));
    XlsWorkbook book;
    const int s = book.AddSheet(options.SheetName);
    for (int c = 0; c < sheet.ColumnWidths.size(); ++c)
        book.SetColumnWidth(s, c, qMax(4, sheet.ColumnWidths[c] / 7 + 1));
    for (int r = 0; r < sheet.Rows.size(); ++r) {
        const GridSheetRow& row = sheet.Rows[r];
        const bool bold = row.Kind != GridRowKind::Data;
        int col = row.Indent;
        for (const GridSheetCell& cell : row.Cells) {
            QString format;
            const int t = cell.Value.typeId();
            if (t == QMetaType::QDate || t == QMetaType::QDateTime)
                format = XlsDateFormat(cell.NumberFormat);
            else if (!cell.NumberFormat.isEmpty())
                format = XlsNumberFormat(cell.NumberFormat);
            QVariant value = cell.Value;
            if (row.Kind == GridRowKind::BandHeader || row.Kind == GridRowKind::ColumnHeader ||
                row.Kind == GridRowKind::GroupHeader)
                value = cell.Text;
            else if (!value.isNull() && t != QMetaType::QString && format.isEmpty() &&
                     t != QMetaType::QDate && t != QMetaType::QDateTime && !cell.NumberFormat.isEmpty())
                value = cell.Text;  // a format that writes text only ("TOTAL GERAL")
            if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
                value = QVariant();
            if (!value.isNull())
                book.SetCell(s, r, col, value, format, bold);
            col += qMax(1, cell.Span);
        }
    }
    return book;
}

void ExportXls(const GridSheet& sheet, const QString& fileName, const ExportXlsOptions& options)
{
    ExportXlsWorkbook(sheet, options).Save(fileName);
}
