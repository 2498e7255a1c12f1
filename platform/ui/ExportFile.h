#pragma once
// Writes a whole export file at once, raising Exception with the system's text on failure.
#include <QByteArray>
#include <QString>

void ExportWriteFile(const QString& fileName, const QByteArray& bytes);
