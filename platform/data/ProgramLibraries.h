#pragma once
// The program libraries in a folder, as the library lists of the client and
// the server show them: every entry (files and folders) whose name does not
// begin with "." and whose extension, in any letter case, is ".dll", ".bpl"
// or ".so" (this platform's libraries), in name order, with its last-write
// time as the file system keeps it (UTC).
#include <QDateTime>
#include <QList>
#include <QString>

namespace data {

struct ProgramLibrary {
    QString name;
    QDateTime lastWriteUtc;
};

QList<ProgramLibrary> programLibraries(const QString& folder);

// The lines of a list: name, "|", the last write as DateTimeToStr writes it
// (the UTC time itself), and a line feed each.
QString programLibraryLines(const QString& folder);

}  // namespace data
