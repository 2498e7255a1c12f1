#pragma once
// The stand-in application server of the screens' pictures: a fresh demo
// database of its own, every module server the pictures read from, started on
// a free loopback port, and a client session connected to it through the
// application server. What the session then logs in as is the picture's.
#include <QTemporaryDir>
#include <memory>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/core/AppServer.h"

namespace screens {

struct ServidorDemo {
    QTemporaryDir dir;
    std::unique_ptr<server::AppServer> servidor;
    TAplicacao apl;
    std::unique_ptr<TdmConexao> conexao;

    // A demo database of `documentos` documents drawn from `semente`.
    explicit ServidorDemo(int documentos, std::uint64_t semente = 1);
};

}  // namespace screens
