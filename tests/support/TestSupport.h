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

// A file or folder made immutable (chattr +i, which refuses even the
// superuser) while the object lives; made() is false where the file system
// has no such flag. A test killed meanwhile would leave a path nobody can
// delete: each one is noted in the temporary folder with the test's process,
// and the next one made clears (chattr -i) and deletes those of processes
// that have ended.
class Immutable {
public:
    explicit Immutable(const QString& path);
    ~Immutable();
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool made() const { return made_; }

private:
    QString path_;
    QString note_;
    bool made_ = false;
};

// The source tree's root (for fixtures under db/ or tests/).
QString SourceDir();

// The bytes of a file, or "<sem arquivo>" when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace testsupport
