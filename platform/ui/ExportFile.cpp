#include "platform/ui/ExportFile.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include <QDir>
#include <QSaveFile>

namespace ui {

void exportWriteFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(data::fileNotWrittenMessage(fileName, file.errorString()));
}

void exportOpenFile(const QString& fileName)
{
    if (os::openDocument(fileName))
        return;
    messageDialog(QStringLiteral("Arquivo [%1] gerado, mas não foi possível abri-lo.\n"
                                 "Verifique se há um programa associado a este tipo de arquivo.")
                      .arg(QDir::toNativeSeparators(os::mapPath(fileName))),
                  mtWarning, {mbOK});
}

}  // namespace ui
