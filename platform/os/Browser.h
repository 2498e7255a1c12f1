#pragma once
// Starting a browser with an argument list ("--app=<address>" and the like)
// and watching the window it opens. The arguments never pass through a shell
// and are never written to a log (an address may carry a sign-in token).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace os {

// Whether a text read from outside the program (a parameter, a table, the
// session) is a web page's address: http or https with a host, valid as it
// stands. Only such an address goes to a browser or to the desktop's open, so
// a value like "--gpu-launcher=..." or "file:..." never becomes a switch or a
// program for them.
bool isWebAddress(const QString& address);

// Starts the browser program with the arguments, without waiting. The
// process id goes to *pid when known (0 otherwise). False when it could not
// be started.
bool startBrowser(const QString& program, const QStringList& arguments, qint64* pid = nullptr);

// Tests replace what actually starts the browser (nullptr restores it).
using BrowserLauncher = std::function<bool(const QString& program, const QStringList& arguments, qint64* pid)>;
void setBrowserLauncher(BrowserLauncher launcher);

// Watches for the browser window that shows a given text in its address and
// tells whether it is still shown. The default follows the started browser
// process: found once the process runs, shown while it runs.
class WindowWatcher {
public:
    virtual ~WindowWatcher() = default;
    // Begins watching for the window of process pid showing `lookFor`.
    virtual void start(qint64 pid, const QString& lookFor) = 0;
    // Whether the window was found.
    virtual bool found() = 0;
    // Whether the found window is still shown.
    virtual bool visible() = 0;
    // Stops watching (the window, once found, can still be asked about).
    virtual void stop() = 0;
};

// A new watcher (the installed factory's, else the process follower).
std::unique_ptr<WindowWatcher> newWindowWatcher();
using WindowWatcherFactory = std::function<std::unique_ptr<WindowWatcher>()>;
// Tests install a scripted watcher (nullptr restores the default).
void setWindowWatcherFactory(WindowWatcherFactory factory);

}  // namespace os
