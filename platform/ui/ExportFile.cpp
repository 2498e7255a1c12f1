#include "platform/ui/ExportFile.h"
#include "platform/data/Exceptions.h"
#include <QSaveFile>

namespace ui {

void exportWriteFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                            .arg(fileName, file.errorString()));
}

}  // namespace ui
