#include "platform/os/Paths.h"

#include "platform/data/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace os {

namespace {
QString g_exeDir;
QString g_tempRoot;
QString g_driveRoot;

// Joins a root with a relative path made of "/"-separated parts, resolving
// "." and ".."; throws when ".." would leave the root.
QString joinUnder(const QString& root, const QString& rel, const QString& original)
{
    QStringList out;
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (out.isEmpty())
                throw Exception(QStringLiteral("Caminho inválido: %1").arg(original));
            out.removeLast();
            continue;
        }
        out << p;
    }
    QString base = QDir::cleanPath(root);
    if (out.isEmpty())
        return base;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + out.join(u'/');
}
}  // namespace

QString exeDir()
{
    if (!g_exeDir.isEmpty())
        return g_exeDir;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setExeDir(const QString& dir) { g_exeDir = dir; }

QString tempRoot() { return g_tempRoot.isEmpty() ? QDir::tempPath() : g_tempRoot; }

void setTempRoot(const QString& dir) { g_tempRoot = dir; }

QString driveRoot()
{
    return g_driveRoot.isEmpty() ? QDir::homePath() + QStringLiteral("/.zelt/drives") : g_driveRoot;
}

void setDriveRoot(const QString& dir) { g_driveRoot = dir; }

bool isWindowsPath(const QString& path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    return path.contains(u'\\') || drive.match(path).hasMatch();
}

QString mapPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):(?:[\\\\/](.*))?$"));
    const QRegularExpressionMatch m = drive.match(path);
    if (m.hasMatch()) {
        const QString letter = m.captured(1).toLower();
        QString rest = m.captured(2);
        rest.replace(u'\\', u'/');
        // "Temp" as the first component, in any case, is the temporary folder.
        const int slash = rest.indexOf(u'/');
        const QString first = slash < 0 ? rest : rest.left(slash);
        if (first.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
            return joinUnder(tempRoot(), slash < 0 ? QString() : rest.mid(slash + 1), path);
        return joinUnder(driveRoot() + u'/' + letter, rest, path);
    }
    if (path.startsWith(QLatin1String("\\\\"))) {
        QString rest = path.mid(2);
        rest.replace(u'\\', u'/');
        return joinUnder(driveRoot() + QStringLiteral("/unc"), rest, path);
    }
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.startsWith(u'/')) {
        // A path that came with "\" at its start is rooted on the current drive.
        if (path.startsWith(u'\\'))
            return joinUnder(driveRoot() + QStringLiteral("/c"), p, path);
        return QDir::cleanPath(p);
    }
    return joinUnder(exeDir(), p, path);
}

QString findFileNoCase(const QString& dir, const QString& relativeName)
{
    QString rel = relativeName;
    rel.replace(u'\\', u'/');
    QString current = dir;
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return QString();
        const QDir d(current);
        if (!d.exists())
            return QString();
        if (QFileInfo::exists(d.filePath(part))) {
            current = d.filePath(part);
            continue;
        }
        const QStringList entries =
            d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        QString found;
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        if (found.isEmpty())
            return QString();
        current = d.filePath(found);
    }
    return current;
}

QString fileBesideExe(const QString& relativeName) { return findFileNoCase(exeDir(), relativeName); }

QString exeFileName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString();
}

}  // namespace os
