#include "client/shell/TfrmMenu.h"

bool TfrmMenu::VerificaAtualizacao()
{
    return false;
}
