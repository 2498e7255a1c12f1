#pragma once
// The Windows ANSI code page (1252) the system's text files are written in.
#include <QByteArray>
#include <QString>

// Unmappable characters become '?'; a character outside the basic plane (a
// pair of UTF-16 surrogates) is one '?'.
QByteArray ToWin1252(const QString& text);
QString FromWin1252(const QByteArray& bytes);

// The text as the code page writes it, read back: each character the code
// page lacks is one '?', so the text has as many characters as the bytes
// ToWin1252 writes for it. Widths of fixed-width files are counted on this.
QString Win1252Text(const QString& text);
