#pragma once
// The gate in front of the web API stand-in's HTTP server: it reads every
// request's head before the server does and refuses from it what the service
// does not take (ServidorWeb::recusaPelaCabeca), ends a connection after the
// request that asks to close, and lets go a peer that stops reading.
#include <QHostAddress>

#include "server/web/ServidorWeb.h"

class QHttpServer;
class QTcpServer;

namespace server {

// Listens on the address (port 0: a free one) and binds the gate to the HTTP
// server, which owns it from then on; nothing when it cannot listen.
QTcpServer* abrePortaoHttp(ServidorWeb& web, QHttpServer& servidor, const QHostAddress& endereco, quint16 porta);

}  // namespace server
