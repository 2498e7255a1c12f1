// Web menus and the external login of the general data module.
#include "client/general/udmGeral.h"

#include "client/session/uAplicacao.h"

bool TdmGeral::AbrirWebControleMenus()
{
    // The web application belongs to a system; this client's session names
    // none, so there is nothing to open.
    if (session().Sistema().isEmpty())
        return false;
    return false;
}
