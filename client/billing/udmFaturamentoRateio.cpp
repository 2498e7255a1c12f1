// Expense apportionment, process payments and approval.
#include "client/billing/udmFaturamento.h"

void TdmFaturamento::ligaRateio()
{
}
