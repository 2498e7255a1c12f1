#include "client/shell/ModulosCorreio.h"

#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"

namespace shell {

TdmGeralBD& ModulosCorreio::modulo() const
{
    return bd ? *bd : *dmGeralBD;
}

TdmGeral& ModulosCorreio::dados() const
{
    return geral ? *geral : *dmGeral;
}

TAplicacao& ModulosCorreio::sessao() const
{
    return apl ? *apl : *Aplicacao;
}

TdmConexao& ModulosCorreio::conexaoServidor() const
{
    return conexao ? *conexao : *dmConexao;
}

}  // namespace shell
