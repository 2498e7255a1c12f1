#pragma once
// Writes a whole export file at once, raising Exception with the system's text
// on failure; opens an exported file for the user.
#include <QByteArray>
#include <QString>

namespace ui {

void exportWriteFile(const QString& fileName, const QByteArray& bytes);

// Opens an exported file with the program the desktop associates with it (a
// Windows path is mapped). When it cannot be opened (no program for its kind)
// a warning names the file, so that the user finds what was written.
void exportOpenFile(const QString& fileName);

}  // namespace ui
