// Small services of the general data module on files and texts: the program
// library lists, the picture shrunk into a JPEG blob, the e-mail cleaner.
#include "client/general/udmGeral.h"

#include "client/utils/uImagem.h"
#include "platform/data/Exceptions.h"
#include "platform/os/Paths.h"
#include "platform/data/ProgramLibraries.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TdmGeralServerClient.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

// The server's list comes first and the client folder's lines after it. Nothing is put between the
// two, so the client heading follows directly on the last character the server sent.
QString TdmGeral::ListaDLL()
{
    QString lista = proxy().ListaDLL();
    lista += QStringLiteral("DLL pasta Client ") + os::exeDir() + QLatin1Char('\n');
    lista += data::programLibraryLines(os::exeDir());
    return lista;
}

// A closed or empty dataset ends the call silently and a missing file only shows a message, while
// a file that does not open or convert throws. The dataset is touched last, so none of these
// failures leaves it changed.
void TdmGeral::ReduzImagemJPG(const QString& CaminhoArquivo, int altura, int largura, TClientDataSet& cds, const QString& NomeCampo)
{
    if (!cds.Active() || cds.IsEmpty())
        return;
    if (!QFileInfo::exists(CaminhoArquivo)) {
        ShowMessage(QStringLiteral("Arquivo não encontrado."));
        return;
    }
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo + QStringLiteral(": ") + arquivo.errorString());
    QByteArray jpeg;
    QBuffer destino(&jpeg);
    destino.open(QIODevice::WriteOnly);
    // Width goes before height here, the reverse of this method's own parameters.
    if (!RedimensionaImagem(arquivo, destino, largura, altura, QColor(0, 0, 0), tiJPEG))
        throw Exception(QStringLiteral("Não foi possível reduzir a imagem ") + CaminhoArquivo + QStringLiteral("."));
    // A record already being inserted or edited keeps its state. The method does not post, so the
    // new picture stays pending in the record for the caller.
    if (cds.State() == dsBrowse)
        cds.Edit();
    cds.FieldByName(NomeCampo).SetAsBytes(jpeg);
}

QString TdmGeral::RemoveCaracterEspecialEmail(const QString& Email)
{
    QString limpo;
    for (const QChar c : Email) {
        const QChar maiuscula = c.toUpper();
        const bool letra = maiuscula >= QLatin1Char('A') && maiuscula <= QLatin1Char('Z');
        const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (letra || digito || c == u'_' || c == u'.' || c == u'@' || c == u'-')
            limpo += c;
    }
    return limpo;
}
