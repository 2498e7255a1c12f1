#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary directory removed when the object goes away: a folder of the system's
// temporary folder named "zelt-teste-" and six characters, that only its owner can enter.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A file or folder inside a TempDir made immutable (chattr +i, which refuses even the
// superuser) while the object lives; made() is false where the file system has no such
// flag, or for a path elsewhere. A test killed meanwhile would leave a path nobody can
// delete: each one is noted with the test's process in ImmutableNotesDir(), and the next
// one made clears (chattr -i) and deletes those of processes that have ended, when the
// path is still inside a TempDir of this user and reached without a symbolic link.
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

// The folder of the notes of immutable paths: "zelt-imutaveis-" and the user's id in the
// system's temporary folder, made with owner-only rights; empty when that name is taken by
// anything but such a folder of this user (a link, someone else's, writable by others).
QString ImmutableNotesDir();

// The source tree's root (for fixtures under db/ or tests/).
QString SourceDir();

// A file built beside the test programs (the libraries the tests load), by its name.
QString BesideProgram(const char* name);

// The bytes of a file, or "<sem arquivo>" when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace testsupport
