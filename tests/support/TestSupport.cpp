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

}  // namespace testsupport
