// Fiscal references and accounting codes.
#include "client/billing/udmFaturamento.h"

void TdmFaturamento::ligaReferencias()
{
}
