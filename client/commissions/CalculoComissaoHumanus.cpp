// The payroll web API export of the marked schemes.
#include "client/commissions/CalculoComissao.h"

void TfrmCalculoComissao::btnHumanusWebServClick() {}
