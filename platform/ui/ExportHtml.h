#pragma once
// HTML export of a grid as shown: one table, band and column headers, group rows,
// footers; UTF-8.
#include "platform/ui/GridTypes.h"
#include <QByteArray>
#include <QString>

QByteArray ExportHtmlBytes(const GridSheet& sheet);
void ExportHtml(const GridSheet& sheet, const QString& fileName);
