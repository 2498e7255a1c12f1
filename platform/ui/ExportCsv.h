#pragma once
// Character-separated text export of a grid as shown.
#include "platform/ui/GridTypes.h"
#include <QByteArray>
#include <QString>

struct ExportCsvOptions {
    QChar Separator = u';';
    QChar Quote = u'"';
    bool QuoteAll = false;      // every value between quotes (else only where needed)
    bool Windows1252 = true;    // the system's ANSI code page; false writes UTF-8
    bool ColumnHeaders = true;  // the caption line
    bool GroupRows = true;      // group header and group footer lines
    bool Footer = true;         // the footer summary line
};

// The text of the sheet, lines ended by CR LF. Band headers are not written.
QByteArray ExportCsvBytes(const GridSheet& sheet, const ExportCsvOptions& options = {});
// Writes the file anew; raises Exception with the reason when it cannot.
void ExportCsv(const GridSheet& sheet, const QString& fileName, const ExportCsvOptions& options = {});

// One CSV field as the options write it.
QString CsvField(const QString& text, const ExportCsvOptions& options);

class GridModel;
// The grid as shown, written row by row without building the whole sheet first.
QByteArray ExportGridCsvBytes(const GridModel& grid, bool expandAll = false, const ExportCsvOptions& options = {});
void ExportGridCsv(const GridModel& grid, const QString& fileName, bool expandAll = false,
                   const ExportCsvOptions& options = {});
