#pragma once
// Character-separated text export of a grid as shown.
#include "platform/ui/GridTypes.h"
#include <QByteArray>
#include <QString>

namespace ui {

struct ExportCsvOptions {
    QChar separator = u';';
    QChar quote = u'"';
    bool quoteAll = false;      // every value between quotes (else only where needed)
    bool windows1252 = true;    // the system's ANSI code page; false writes UTF-8
    bool columnHeaders = true;  // the caption line
    bool groupRows = true;      // group header and group footer lines
    bool footer = true;         // the footer summary line
};

// The text of the sheet, lines ended by CR LF. Band headers are not written.
QByteArray exportCsvBytes(const GridSheet& sheet, const ExportCsvOptions& options = {});
// Writes the file anew; raises Exception with the reason when it cannot.
void exportCsv(const GridSheet& sheet, const QString& fileName, const ExportCsvOptions& options = {});

// One CSV field as the options write it.
QString csvField(const QString& text, const ExportCsvOptions& options);

class GridModel;
// The grid as shown, written row by row without building the whole sheet first.
QByteArray exportGridCsvBytes(const GridModel& grid, bool expandAll = false, const ExportCsvOptions& options = {});
void exportGridCsv(const GridModel& grid, const QString& fileName, bool expandAll = false,
                   const ExportCsvOptions& options = {});

}  // namespace ui
