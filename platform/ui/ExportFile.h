#pragma once
// Writes a whole export file at once, raising Exception with the system's text on failure.
#include <QByteArray>
#include <QString>

namespace ui {

void exportWriteFile(const QString& fileName, const QByteArray& bytes);

}  // namespace ui
