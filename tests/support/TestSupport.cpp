#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The name every TempDir starts with, in the system's temporary folder.
const QString kTempDirPrefix = QStringLiteral("zelt-teste-");
const QString kImmutableNote = QStringLiteral("zelt-imutavel-");

}  // namespace

TempDir::TempDir() : dir_(QDir(QDir::tempPath()).filePath(kTempDirPrefix + QStringLiteral("XXXXXX")))
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
}

QString ImmutableNotesDir()
{
    const QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("zelt-imutaveis-%1").arg(::geteuid())));
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Made by someone else before us, a link, or writable by others: not used.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(path);
}

namespace {

bool chattr(const char* flag, const QString& path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("chattr"), {QString::fromLatin1(flag), path});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// True when `path` lies inside a TempDir of this user, named plainly (no "..", no
// doubled separator) and reached without a symbolic link: the TempDir itself a folder
// of ours that only we write, and neither it nor anything below it up to `path` a link.
bool insideATempDir(const QString& path)
{
    const QString temp = QDir::tempPath();
    if (!path.startsWith(temp + u'/') || QDir::cleanPath(path) != path)
        return false;
    const QStringList parts = path.mid(temp.size() + 1).split(u'/');
    if (parts.size() < 2 || !parts[0].startsWith(kTempDirPrefix))
        return false;
    QString at = temp;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        at += u'/' + parts[i];
        struct stat st {};
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0 || S_ISLNK(st.st_mode))
            return false;
        if (i == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0))
            return false;
    }
    return true;
}

// Clears and deletes the immutable paths left by test processes that ended, as noted in the
// notes folder; a note naming any other path is dropped and its path left alone.
void clearLeftImmutables(const QString& notesDir)
{
    const QDir notes(notesDir);
    for (const QString& note : notes.entryList({kImmutableNote + u'*'}, QDir::Files | QDir::NoSymLinks)) {
        const qint64 pid = note.mid(kImmutableNote.size()).section(u'-', 0, 0).toLongLong();
        if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QString path = QString::fromUtf8(readFile(notes.filePath(note)));
        if (insideATempDir(path)) {
            chattr("-i", path);
            // Neither follows a link: removeRecursively deletes a link found inside, not its target.
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
        QFile::remove(notes.filePath(note));
    }
}

}  // namespace

Immutable::Immutable(const QString& path) : path_(path)
{
    // Only a path that can be cleared after a kill is made immutable.
    const QString notesDir = ImmutableNotesDir();
    if (notesDir.isEmpty() || !insideATempDir(path))
        return;
    clearLeftImmutables(notesDir);
    static std::atomic<int> next{0};
    note_ = QDir(notesDir).filePath(kImmutableNote + QString::number(::getpid()) + u'-' + QString::number(next++));
    // Noted before it is made, so that no kill leaves it unnoted.
    QFile f(note_);
    if (!f.open(QIODevice::WriteOnly) || f.write(path.toUtf8()) != path.toUtf8().size())
        return;
    f.close();
    made_ = chattr("+i", path);
    if (!made_)
        QFile::remove(note_);
}

Immutable::~Immutable()
{
    if (!made_)
        return;
    chattr("-i", path_);
    QFile::remove(note_);
}

QString SourceDir()
{
    const QByteArray env = qgetenv("ZELT_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::currentPath();
}

QString BesideProgram(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(name);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<sem arquivo>";
    return f.readAll();
}

}  // namespace testsupport
