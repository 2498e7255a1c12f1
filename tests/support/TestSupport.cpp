#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
}

QString SourceDir()
{
    const QByteArray env = qgetenv("ZELT_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::currentPath();
}

QString ScreenshotPath(const TempDir& temp, const QString& name)
{
    QString dir = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = temp.path();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

}  // namespace testsupport
