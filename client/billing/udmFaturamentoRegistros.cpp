// Shared handlers, change-logged records and small per-dataset rules of the billing module.
#include "client/billing/udmFaturamento.h"

void TdmFaturamento::ligaRegistros()
{
}
