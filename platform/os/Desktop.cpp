#include "platform/os/Desktop.h"

#include "platform/os/Paths.h"
#include "platform/os/Process.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <mutex>

namespace os {

namespace {
QString g_browser;
DesktopOpener g_opener;

// What Qt says while the desktop opens an address (no program for it, a
// launch that failed) goes to the log with the whole address; its query may
// carry what no log should (a sign-in's state and challenge). While it opens,
// the address is logged without its query.
class EnderecoSemConsulta {
public:
    explicit EnderecoSemConsulta(const QUrl& url)
    {
        if (!url.hasQuery())
            return;
        const std::lock_guard<std::mutex> trava(mutex_);
        curto_ = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
        completos_ = {url.toString(), QString::fromUtf8(url.toEncoded()), url.toDisplayString()};
        anterior_ = qInstallMessageHandler(&trata);
        ativo_ = true;
    }
    ~EnderecoSemConsulta()
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        if (!ativo_)
            return;
        qInstallMessageHandler(anterior_);
        completos_.clear();
        ativo_ = false;
    }
    EnderecoSemConsulta(const EnderecoSemConsulta&) = delete;
    EnderecoSemConsulta& operator=(const EnderecoSemConsulta&) = delete;

private:
    static void trata(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
    {
        QString limpo = texto;
        QtMessageHandler anterior = nullptr;
        {
            const std::lock_guard<std::mutex> trava(mutex_);
            for (const QString& completo : std::as_const(completos_))
                limpo.replace(completo, curto_);
            anterior = anterior_;
        }
        if (anterior)
            anterior(tipo, contexto, limpo);
        else
            fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, limpo)));
    }

    bool ativo_ = false;
    static inline std::mutex mutex_;
    static inline QString curto_;
    static inline QStringList completos_;
    static inline QtMessageHandler anterior_ = nullptr;
};

}  // namespace

QUrl urlForDocument(const QString& fileOrAddress)
{
    const QString t = fileOrAddress.trimmed();
    // A scheme of two letters or more (one letter is a drive: "C:\...").
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(t).hasMatch())
        return QUrl(t);
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + t);
    return QUrl::fromLocalFile(mapPath(t));
}

bool openDocument(const QString& fileOrAddress)
{
    if (fileOrAddress.trimmed().isEmpty())
        return false;
    const QUrl url = urlForDocument(fileOrAddress);
    if (!url.isValid())
        return false;
    if (g_opener)
        return g_opener(url);
    const EnderecoSemConsulta semConsulta(url);
    return QDesktopServices::openUrl(url);
}

QString browserCommand() { return g_browser; }

void setBrowserCommand(const QString& program) { g_browser = program; }

bool openInBrowser(const QString& address, const QString& browser)
{
    const QString program = browser.isEmpty() ? g_browser : browser;
    if (program.trimmed().isEmpty())
        return openDocument(address);
    // The address is one argument; nothing passes through a shell.
    return startDetached(program, {address});
}

void setDesktopOpener(DesktopOpener opener) { g_opener = std::move(opener); }

}  // namespace os
