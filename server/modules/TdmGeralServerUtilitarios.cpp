// The general module's list of program libraries.
#include "server/modules/TdmGeralServer.h"

#include "platform/data/ProgramLibraries.h"

#include <QCoreApplication>

namespace server {

QString TdmGeralServer::ListaDLL()
{
    const QString pasta = QCoreApplication::applicationDirPath();
    return QStringLiteral("DLL pasta Server ") + pasta + QLatin1Char('\n') + data::programLibraryLines(pasta);
}

}  // namespace server
