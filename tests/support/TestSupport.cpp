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
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
}

namespace {

const QString kImmutableNote = QStringLiteral("zelt-imutavel-");

bool chattr(const char* flag, const QString& path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("chattr"), {QString::fromLatin1(flag), path});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Clears and deletes the immutable paths left by test processes that ended.
void clearLeftImmutables()
{
    const QDir temp(QDir::tempPath());
    for (const QString& note : temp.entryList({kImmutableNote + u'*'}, QDir::Files)) {
        const qint64 pid = note.mid(kImmutableNote.size()).section(u'-', 0, 0).toLongLong();
        if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QString path = QString::fromUtf8(readFile(temp.filePath(note)));
        if (QFileInfo::exists(path)) {
            chattr("-i", path);
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
        QFile::remove(temp.filePath(note));
    }
}

}  // namespace

Immutable::Immutable(const QString& path) : path_(path)
{
    clearLeftImmutables();
    static std::atomic<int> next{0};
    note_ = QDir(QDir::tempPath()).filePath(kImmutableNote + QString::number(::getpid()) + u'-' + QString::number(next++));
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

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<sem arquivo>";
    return f.readAll();
}

}  // namespace testsupport
