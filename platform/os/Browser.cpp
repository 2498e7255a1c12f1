#include "platform/os/Browser.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace os {
namespace {

BrowserLauncher& launcher()
{
    static BrowserLauncher l;
    return l;
}

WindowWatcherFactory& watcherFactory()
{
    static WindowWatcherFactory f;
    return f;
}

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_LINUX
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
#else
    return true;
#endif
}

// Follows the browser process: its window counts as found once it runs and
// as shown while it runs.
class ProcessWatcher : public WindowWatcher {
public:
    void start(qint64 pid, const QString&) override { pid_ = pid; }
    bool found() override { return processRunning(pid_); }
    bool visible() override { return processRunning(pid_); }
    void stop() override {}

private:
    qint64 pid_ = 0;
};

}  // namespace

bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool startBrowser(const QString& program, const QStringList& arguments, qint64* pid)
{
    if (pid)
        *pid = 0;
    if (launcher())
        return launcher()(program, arguments, pid);
    qint64 started = 0;
    const bool ok = QProcess::startDetached(QDir::fromNativeSeparators(program), arguments, QString(), &started);
    if (ok && pid)
        *pid = started;
    return ok;
}

void setBrowserLauncher(BrowserLauncher l)
{
    launcher() = std::move(l);
}

std::unique_ptr<WindowWatcher> newWindowWatcher()
{
    if (watcherFactory())
        return watcherFactory()();
    return std::make_unique<ProcessWatcher>();
}

void setWindowWatcherFactory(WindowWatcherFactory factory)
{
    watcherFactory() = std::move(factory);
}

}  // namespace os
