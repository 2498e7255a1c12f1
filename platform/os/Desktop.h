#pragma once
// Opening a document or an address with the desktop's program for it, and the
// browser setting for links that must open in a chosen browser.
#include <QString>
#include <QUrl>
#include <functional>

namespace os {

// Opens a file (Windows paths are mapped) or an address ("http://...",
// "mailto:...") with the desktop. False when the desktop refused.
bool openDocument(const QString& fileOrAddress);

// The browser command: empty means "the desktop's browser"; otherwise the
// program (a path, possibly a Windows one) that gets the address as its only
// argument.
QString browserCommand();
void setBrowserCommand(const QString& program);

// Opens an address with browserCommand() (or the desktop when none is set).
// A given browser overrides the setting for this call.
bool openInBrowser(const QString& address, const QString& browser = QString());

// Tests replace what actually opens things (nullptr restores the desktop).
using DesktopOpener = std::function<bool(const QUrl&)>;
void setDesktopOpener(DesktopOpener opener);

// The URL a text stands for: an address with a scheme stays as it is, anything
// else is a (mapped) local file.
QUrl urlForDocument(const QString& fileOrAddress);

}  // namespace os
