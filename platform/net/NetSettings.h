#pragma once
// Transport settings shared by the client and the application server. The
// defaults are the values the system ships with; an installation can replace
// them (the server reads them from its configuration file, the client from its
// own). The values are secrets: never write them to logs or error texts.
#include <QString>

class QSettings;

namespace net {

struct TransportSettings {
    QString filterKey = QStringLiteral("Ko@Vir#Tal%Mun?");             // PC1 filter key
    QString authenticationUser = QStringLiteral("ZELT");                // connection user
    QString authenticationPassword = QStringLiteral("QwtHarbPlumeVx9Ko");  // connection password
    int compressMoreThan = 1024;                                        // zlib filter threshold
    qint64 maxFrameBytes = qint64(256) * 1024 * 1024;                   // larger frames are refused
    // Before a connection has logged in, a peer may make the server hold only
    // this much: every frame and its expanded payload (the connect message is
    // a few hundred bytes).
    qint64 maxLoginFrameBytes = 64 * 1024;
    // A message's CBOR items (every value, key, tag) and container nesting,
    // checked before any value is built.
    qint64 maxMessageElements = 2000000;
    int maxMessageDepth = 64;

    // Reads the group "Transport" (FilterKey, AuthenticationUser,
    // AuthenticationPassword, CompressMoreThan, MaxFrameBytes,
    // MaxLoginFrameBytes, MaxMessageElements, MaxMessageDepth); missing keys keep
    // their current value.
    void load(QSettings& settings);
};

// The process-wide transport settings.
TransportSettings& transport();

// The "Filters" connection parameter the client sends: PC1 with the key, then
// zlib for messages over `compressMoreThan` bytes.
QString filtersParam(const TransportSettings& s = transport());

}  // namespace net
