// Paying and reopening the marked schemes of the period.
#include "client/commissions/CalculoComissao.h"

void TfrmCalculoComissao::btnGravarClick()
{
    recusaDuranteCalculo();
}

void TfrmCalculoComissao::btnReabrirClick()
{
    recusaDuranteCalculo();
}
