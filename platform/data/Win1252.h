#pragma once
// The Windows ANSI code page (1252) the system's text files are written in.
#include <QByteArray>
#include <QString>

// Unmappable characters become '?'.
QByteArray ToWin1252(const QString& text);
QString FromWin1252(const QByteArray& bytes);
