#pragma once
// HTML export of a grid as shown: one table, band and column headers, group rows,
// footers; UTF-8.
#include "platform/ui/GridTypes.h"
#include <QByteArray>
#include <QString>

namespace ui {

QByteArray exportHtmlBytes(const GridSheet& sheet);
void exportHtml(const GridSheet& sheet, const QString& fileName);

}  // namespace ui
