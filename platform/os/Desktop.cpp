#include "platform/os/Desktop.h"

#include "platform/os/Paths.h"
#include "platform/os/Process.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace os {

namespace {
QString g_browser;
DesktopOpener g_opener;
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
