// Invoice movement records.
#include "client/billing/udmFaturamento.h"

void TdmFaturamento::ligaMovimento()
{
}
