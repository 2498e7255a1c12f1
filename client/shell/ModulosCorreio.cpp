/*
 * Picks a module anew at every call: a pointer set in the struct wins, otherwise the global is
 * dereferenced, so one of the two must exist by then. The helper for buttons makes them children
 * of the given widget.
 */
#include "client/shell/ModulosCorreio.h"

#include <QPushButton>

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

QPushButton* botaoCorreio(QWidget* pai, const char* nome, const QString& legenda, const QRect& area)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(area);
    return b;
}

}  // namespace shell
