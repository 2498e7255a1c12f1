#include "client/session/uModulos.h"

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"

namespace session {

TdmConexao& conexaoDoModulo(TdmConexao* conexao)
{
    TdmConexao* c = conexao ? conexao : dmConexao;
    if (!c)
        throw Exception(QStringLiteral("O módulo de conexão não foi criado."));
    return *c;
}

TAplicacao& sessaoDoModulo(TAplicacao* apl)
{
    TAplicacao* a = apl ? apl : Aplicacao;
    if (!a)
        throw Exception(QStringLiteral("A sessão da aplicação não foi criada."));
    return *a;
}

}  // namespace session
