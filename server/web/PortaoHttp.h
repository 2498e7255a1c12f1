#pragma once
// The gate in front of the web API stand-in's HTTP server: it reads every
// request's head before the server does and refuses from it what the service
// does not take (ServidorWeb::recusaPelaCabeca), ends a connection after the
// request that asks to close, reads no more requests of a peer while too much
// of what was answered waits for it, and lets go a peer that stops reading.
#include <QHostAddress>

#include "server/web/ServidorWeb.h"

class QHttpServer;
class QTcpServer;

namespace server {

// When a peer that takes none of the bytes waiting for it is let go. The
// gate checks every intervalo() (at most a second) how many bytes the peer has
// taken and how many wait for it; the connection is cut at the first check
// that finds bytes waiting and none taken for the wait, counted from the last
// check that saw some taken or none waiting: never before the wait past the
// peer's stop, at most two checks after it.
class VigiaEscrita {
public:
    VigiaEscrita(qint64 esperaMs, qint64 agoraMs) : espera_(esperaMs), desde_(agoraMs) {}
    static int intervalo(qint64 esperaMs);
    // One check at `agoraMs`: the bytes the peer has taken since the
    // connection began, and those waiting for it. True: cut the connection.
    bool corta(qint64 agoraMs, qint64 tomados, qint64 esperando);

private:
    qint64 espera_;
    qint64 desde_;  // the last check that saw bytes taken, or none waiting
    qint64 tomados_ = 0;
};

// Listens on the address (port 0: a free one) and binds the gate to the HTTP
// server, which owns it from then on; nothing when it cannot listen.
QTcpServer* abrePortaoHttp(ServidorWeb& web, QHttpServer& servidor, const QHostAddress& endereco, quint16 porta);

}  // namespace server
