#include "platform/ui/ExportXls.h"
#include "platform/data/Exceptions.h"

namespace ui {

bool exportXlsFits(const GridSheet& sheet)
{
    return sheet.rows.size() <= kXlsMaxRows && sheet.columnCount() <= kXlsMaxColumns;
}

XlsWorkbook exportXlsWorkbook(const GridSheet& sheet, const ExportXlsOptions& options)
{
    if (sheet.rows.size() > kXlsMaxRows)
        throw Exception(QStringLiteral("Quantidade de registros excede o limite de 65.536 para exportação em XLS."));
    XlsWorkbook book;
    const int s = book.addSheet(options.sheetName);
    for (int c = 0; c < sheet.columnWidths.size(); ++c)
        book.setColumnWidth(s, c, qMax(4, sheet.columnWidths[c] / 7 + 1));
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const GridSheetRow& row = sheet.rows[r];
        const bool bold = row.kind != GridRowKind::Data;
        int col = row.indent;
        for (const GridSheetCell& cell : row.cells) {
            QString format;
            const int t = cell.value.typeId();
            if (t == QMetaType::QDate || t == QMetaType::QDateTime)
                format = xlsDateFormat(cell.numberFormat);
            else if (!cell.numberFormat.isEmpty())
                format = xlsNumberFormat(cell.numberFormat);
            QVariant value = cell.value;
            if (row.kind == GridRowKind::BandHeader || row.kind == GridRowKind::ColumnHeader ||
                row.kind == GridRowKind::GroupHeader || (!options.nativeTypes && row.kind == GridRowKind::Data))
                value = cell.text;
            else if (!value.isNull() && t != QMetaType::QString && format.isEmpty() &&
                     t != QMetaType::QDate && t != QMetaType::QDateTime && !cell.numberFormat.isEmpty())
                value = cell.text;  // a format that writes text only ("TOTAL GERAL")
            if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
                value = QVariant();
            if (!value.isNull())
                book.setCell(s, r, col, value, format, bold);
            col += qMax(1, cell.span);
        }
    }
    return book;
}

void exportXls(const GridSheet& sheet, const QString& fileName, const ExportXlsOptions& options)
{
    exportXlsWorkbook(sheet, options).save(fileName);
}

}  // namespace ui
