#pragma once
// Spreadsheet export of a grid as shown: one sheet, headers and group/footer rows
// in bold, numbers as numbers with the column's format, dates as dates.
#include "platform/ui/GridTypes.h"
#include "platform/ui/XlsWriter.h"

namespace ui {

struct ExportXlsOptions {
    QString sheetName;  // empty: "Planilha1"
    // Data cells hold their native values (numbers, dates); off, they hold
    // the texts the grid shows.
    bool nativeTypes = true;
};

// True when the sheet fits the format (at most 65,536 rows, header rows included,
// and 256 columns).
bool exportXlsFits(const GridSheet& sheet);
XlsWorkbook exportXlsWorkbook(const GridSheet& sheet, const ExportXlsOptions& options = {});
// Raises Exception when the sheet does not fit or the file cannot be written.
void exportXls(const GridSheet& sheet, const QString& fileName, const ExportXlsOptions& options = {});

}  // namespace ui
