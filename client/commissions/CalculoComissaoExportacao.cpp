// The payroll export of the marked schemes.
#include "client/commissions/CalculoComissao.h"

void TfrmCalculoComissao::btnExportarTodosClick()
{
    recusaDuranteCalculo();
}
