#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary directory removed when the object goes away.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// The source tree's root (for fixtures under db/ or tests/).
QString SourceDir();

// The bytes of a file, or "<sem arquivo>" when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace testsupport
