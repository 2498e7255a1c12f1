#include "client/utils/uLogProcessos.h"

#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/os/SystemInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// The local path of a name as the system's code writes it.
QString caminhoLocal(const QString& arquivo)
{
    return os::isWindowsPath(arquivo) ? os::mapPath(arquivo) : arquivo;
}

// True when the file ends with a line break (or is empty).
bool terminaEmQuebra(QFile& f)
{
    const qint64 tamanho = f.size();
    if (tamanho == 0)
        return true;
    if (!f.seek(tamanho - 1))
        return true;
    char ultimo = 0;
    f.getChar(&ultimo);
    return ultimo == '\n' || ultimo == '\r';
}

}  // namespace

QString GravaLog(const QString& arquivo, const QString& texto)
{
    const TDateTime agora = Now();
    const QString linha =
        QStringLiteral("[") + DateToStr(agora) + QStringLiteral("] [") + TimeToStr(agora) + QStringLiteral("] : ") + texto;
    QString caminho;
    try {
        caminho = caminhoLocal(arquivo);
    } catch (const Exception&) {
        caminho.clear();
    }
    // Appending keeps the earlier lines even when this write fails half-way; a
    // last line without its break gets one first, so the new line stands alone.
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadWrite))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\".").arg(arquivo));
    QByteArray dados;
    if (!terminaEmQuebra(f))
        dados += '\n';
    dados += ToWin1252(linha) + '\n';
    if (!f.seek(f.size()) || f.write(dados) != dados.size())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\".").arg(arquivo));
    return QStringLiteral("NULL");
}

QString GravaLogArquivo(const QString& arquivo, const QString& parte1, const QString& parte2)
{
    try {
        const QString caminho = caminhoLocal(arquivo);
        QFile f(caminho);
        if (!f.open(QIODevice::Append))
            return {};
        const QByteArray linha =
            ToWin1252(FormatDateTime(QStringLiteral("yyyy/mm/dd - hh:nn:ss:zzz"), Now()) + QStringLiteral(" : ")
                      + parte1 + parte2)
            + '\n';
        if (f.write(linha) != linha.size())
            return {};
        const qint64 blocos = f.size() / 128;
        f.close();
        if (blocos * 128 > 499968) {
            const QString novo = QFileInfo(caminho).absoluteDir().filePath(
                QStringLiteral("Log") + FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), Now())
                + QStringLiteral(".txt"));
            QFile::rename(caminho, novo);
        }
    } catch (...) {
        // A log line must never stop the work that writes it.
    }
    return {};
}

int ExecutaEEspera(const QString& linhaComando, int /*modoExibicao*/, int limiteMs)
{
    const QStringList partes = os::splitCommandLine(linhaComando);
    if (partes.isEmpty())
        return os::kErrorFileNotFound;
    os::ProcessResult r;
    try {
        r = os::runAndWait(partes.first(), partes.mid(1), limiteMs);
    } catch (const Exception&) {
        return os::kErrorFileNotFound;  // a path the mapping refuses names no program
    }
    switch (r.status) {
    case os::ProcessResult::Status::FailedToStart:
        return r.errorCode != 0 ? r.errorCode : os::kErrorStartFailed;
    case os::ProcessResult::Status::StillRunning:
        return ExecutaEEsperaAindaEmExecucao;
    case os::ProcessResult::Status::Finished:
    case os::ProcessResult::Status::Crashed:
        break;
    }
    return 0;
}

void ApagaArquivosAntigos(const QString& mascara, int n)
{
    QString caminho;
    try {
        caminho = caminhoLocal(mascara);
    } catch (const Exception&) {
        return;  // a mask that climbs out of its folder names no file of ours
    }
    const QFileInfo info(caminho);
    QDir pasta = info.dir();
    pasta.setNameFilters({info.fileName()});
    pasta.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    QFileInfoList arquivos = pasta.entryInfoList();
    const qsizetype manter = std::max(n, 0);
    if (arquivos.size() <= manter)
        return;
    // Newest first; equal times by name, so the result does not depend on the listing.
    std::sort(arquivos.begin(), arquivos.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified().toUTC(), tb = b.lastModified().toUTC();
        if (ta != tb)
            return ta > tb;
        return a.fileName() < b.fileName();
    });
    for (qsizetype i = manter; i < arquivos.size(); ++i)
        QFile::remove(arquivos[i].absoluteFilePath());
}

void LiberaMemoria()
{
    os::trimMemory();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

qint64 RetornaMemoriaUsada() { return os::usedMemoryKb(); }
