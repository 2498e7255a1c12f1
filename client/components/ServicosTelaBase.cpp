/*
 * Creates the shared slots on first use, each empty until assigned.
 */
#include "client/components/ServicosTelaBase.h"

namespace components {

ServicosTela& servicosTela()
{
    static ServicosTela servicos;
    return servicos;
}

}  // namespace components
