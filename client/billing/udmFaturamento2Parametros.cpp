// Billing parameters and mandatory client fields.
#include "client/billing/udmFaturamento2.h"

void TdmFaturamento2::ligaParametros()
{
}
