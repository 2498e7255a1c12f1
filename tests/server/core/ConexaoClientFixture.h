#pragma once
// A client of the stand-in: its connection and the connection module's proxy,
// with the start-up calls (server module created, database connected) done.
#include "platform/data/Exceptions.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"
#include "tests/support/StandInConnection.h"

#include <memory>

namespace servertest {

struct Client {
    TSQLConnection Conn;
    std::unique_ptr<TdmConexaoServerClient> SC;
    explicit Client(quint16 port)
    {
        Conn.Params = testsupport::StandInParams(port);
        Conn.Open();
        SC = std::make_unique<TdmConexaoServerClient>(Conn.DBXConnection());
        SC->CriadmServer();
        QString banco, driver, base, espelhado;
        if (!SC->ConectaBanco(true, banco, driver, base, espelhado))
            throw Exception(SC->GetMensagemErro());
    }
};

}  // namespace servertest
