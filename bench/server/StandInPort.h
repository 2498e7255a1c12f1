#pragma once
// The port a stand-in started by a bench listens on, read from the line it
// prints once listening ("… porta N"): the benches start it on port 0 and let
// the system choose.
#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// Reads the process's output until it names its port, each read waiting at
// most `waitMs`; 0 when the process ended or went quiet first. Everything
// read is appended to `seen`, for the bench to show when no port came.
inline quint16 ReadListeningPort(QProcess& process, QByteArray& seen, int waitMs)
{
    static const QRegularExpression portRe(QStringLiteral("porta (\\d+)"));
    while (process.waitForReadyRead(waitMs)) {
        seen += process.readAll();
        const auto m = portRe.match(QString::fromUtf8(seen));
        if (m.hasMatch())
            return quint16(m.captured(1).toUInt());
    }
    return 0;
}
