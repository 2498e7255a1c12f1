// Legacy commission tables.
#include "client/billing/udmFaturamento2.h"

void TdmFaturamento2::ligaComissoes()
{
}
