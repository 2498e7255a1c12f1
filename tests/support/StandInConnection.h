#pragma once
// Connection parameters that reach a stand-in application server on loopback
// with the transport settings of this process (filters, user and password).
#include "platform/net/NetSettings.h"

#include <QStringList>

namespace testsupport {

inline QStringList StandInParams(quint16 port, bool authenticate = true)
{
    QStringList p{QStringLiteral("HostName=127.0.0.1"), QStringLiteral("Port=%1").arg(port),
                  QStringLiteral("CommunicationProtocol=tcp/ip"), QStringLiteral("Filters=") + net::filtersParam(),
                  QStringLiteral("ConnectTimeout=60000")};
    if (authenticate)
        p << QStringLiteral("DSAuthenticationUser=") + net::transport().authenticationUser
          << QStringLiteral("DSAuthenticationPassword=") + net::transport().authenticationPassword;
    return p;
}

}  // namespace testsupport
