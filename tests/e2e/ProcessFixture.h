#pragma once
// The executables the end-to-end tests start: where CTest says they are, and
// the start of appserver up to the line that says where it listens.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace e2e {

inline QString AppServerPath()
{
    return QString::fromLocal8Bit(qgetenv("ZELT_APPSERVER"));
}

inline QString ClientPath()
{
    return QString::fromLocal8Bit(qgetenv("ZELT_CLIENTE"));
}

// Starts appserver with the arguments and waits (bounded) for the line that says
// where it listens; answers the port, or 0 when it did not come up.
inline quint16 StartAppServer(QProcess& p, const QStringList& args, QString& output)
{
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AppServerPath(), args);
    if (!p.waitForStarted(10000))
        return 0;
    static const QRegularExpression listening(QStringLiteral("(?:servidor de aplicação|API web) em .*, porta (\\d+)"));
    while (p.waitForReadyRead(60000)) {
        output += QString::fromUtf8(p.readAll());
        const auto m = listening.match(output);
        if (m.hasMatch())
            return quint16(m.captured(1).toUInt());
    }
    output += QString::fromUtf8(p.readAll());
    return 0;
}

// Starts appserver on a loopback port with a demo database of 300 documents
// made at `database` on first start; answers the port, or 0.
inline quint16 StartDemoAppServer(QProcess& p, const QString& database, QString& output)
{
    return StartAppServer(p,
                          {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--database"), database, QStringLiteral("--demo"), QStringLiteral("--documents"),
                           QStringLiteral("300")},
                          output);
}

}  // namespace e2e
