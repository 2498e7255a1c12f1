#pragma once
// What every data module of the client resolves the same way: the connection
// module and the session object it works on (the ones it was given, else the
// process's globals), and its server proxy once made.
#include <memory>

#include "platform/data/Exceptions.h"

class TAplicacao;
class TdmConexao;

namespace session {

// `conexao`, else dmConexao; Exception "O módulo de conexão não foi criado." without either.
TdmConexao& conexaoDoModulo(TdmConexao* conexao);
// `apl`, else Aplicacao; Exception "A sessão da aplicação não foi criada." without either.
TAplicacao& sessaoDoModulo(TAplicacao* apl);

// The module's proxy; EDatabaseError "Não há conexão com o servidor de aplicação." before it exists.
template <class Proxy>
Proxy& proxyDoModulo(const std::unique_ptr<Proxy>& proxy)
{
    if (!proxy)
        throw EDatabaseError(QStringLiteral("Não há conexão com o servidor de aplicação."));
    return *proxy;
}

}  // namespace session
