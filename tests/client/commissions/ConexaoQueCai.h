#pragma once
// Servers whose commit goes wrong. The connection module of a server that
// commits a transaction, then drops the connection before its answer leaves:
// the rows are stored, and the client never hears so. Armed by the flag the
// test holds; it drops once.
#include <atomic>
#include <memory>

#include "server/core/ConexaoServer.h"
#include "server/core/ServerClass.h"
#include "server/core/Session.h"

namespace comissao {

class ConexaoQueCaiAposConfirmar : public server::TdmConexaoServer {
public:
    ConexaoQueCaiAposConfirmar(server::Session& s, std::shared_ptr<std::atomic<bool>> cai)
        : TdmConexaoServer(s), cai_(std::move(cai))
    {
    }
    bool ComitaTransacao() override
    {
        const bool confirmou = TdmConexaoServer::ComitaTransacao();
        if (cai_->exchange(false))
            session().dropConnection();
        return confirmou;
    }

private:
    std::shared_ptr<std::atomic<bool>> cai_;
};

// The connection module of a server that refuses a commit, as a busy
// database does: the transaction is rolled back and the refusal answered.
// Armed by the flag the test holds; it refuses once.
class ConexaoQueRecusaConfirmar : public server::TdmConexaoServer {
public:
    ConexaoQueRecusaConfirmar(server::Session& s, std::shared_ptr<std::atomic<bool>> recusa)
        : TdmConexaoServer(s), recusa_(std::move(recusa))
    {
    }
    bool ComitaTransacao() override
    {
        if (!recusa_->exchange(false))
            return TdmConexaoServer::ComitaTransacao();
        TdmConexaoServer::RollbackTransacao();
        SetMensagemErro(QStringLiteral("database is locked"));
        return false;
    }

private:
    std::shared_ptr<std::atomic<bool>> recusa_;
};

// Registers it as the server's connection module, armed by `recusa`.
inline void registraConexaoQueRecusa(server::ServerClassRegistry& r, std::shared_ptr<std::atomic<bool>> recusa)
{
    r.add(QStringLiteral("TdmConexaoServer"), [recusa](server::Session& s) {
        return std::unique_ptr<server::ServerClass>(std::make_unique<ConexaoQueRecusaConfirmar>(s, recusa));
    });
}

// Registers it as the server's connection module, armed by `cai`.
inline void registraConexaoQueCai(server::ServerClassRegistry& r, std::shared_ptr<std::atomic<bool>> cai)
{
    r.add(QStringLiteral("TdmConexaoServer"), [cai](server::Session& s) {
        return std::unique_ptr<server::ServerClass>(std::make_unique<ConexaoQueCaiAposConfirmar>(s, cai));
    });
}

}  // namespace comissao
