/*
 * Answers questions about the process and the station from /proc, the environment, the account
 * database and the network interfaces. Each function asks afresh and keeps nothing. Failed memory,
 * user and address lookups give zero, an empty text or the loopback address, not an exception.
 */
#include "platform/os/SystemInfo.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>

#include <malloc.h>
#include <pwd.h>
#include <unistd.h>

namespace os {

MemoryCounters parseProcStatus(const QByteArray& text)
{
    MemoryCounters c;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // "VmRSS: 5120 kB" leaves "5120 kB" here and 5120 once the unit is cut. Values that are
        // not whole numbers fail the conversion and are skipped.
        QByteArray value = line.mid(colon + 1).trimmed();
        if (value.endsWith(" kB"))
            value.chop(3);
        bool ok = false;
        const qint64 kb = value.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        if (key == "VmRSS")
            c.residentKb = kb;
        else if (key == "VmHWM")
            c.peakResidentKb = kb;
        else if (key == "VmSize")
            c.virtualKb = kb;
    }
    return c;
}

bool readMemoryCounters(MemoryCounters& out)
{
    out = MemoryCounters{};
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = parseProcStatus(f.readAll());
    // A text without a usable VmRSS line also counts as failure, even if other counters were
    // filled.
    return out.residentKb > 0;
}

qint64 usedMemoryKb()
{
    MemoryCounters c;
    // The result can be ignored, as the counters are zeroed before the file is opened.
    readMemoryCounters(c);
    return c.residentKb;
}

void trimMemory() { malloc_trim(0); }

QString computerName() { return QHostInfo::localHostName().left(128); }

QString userName()
{
    // The environment wins; the account database is asked only when USER is unset or empty.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        if (const passwd* pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name.left(128);
}

QString localIP()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : iface.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                return e.ip().toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

}  // namespace os
