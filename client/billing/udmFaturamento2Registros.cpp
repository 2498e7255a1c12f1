// Shared handlers, display formats and change log of the second billing module.
#include "client/billing/udmFaturamento2.h"

void TdmFaturamento2::ligaRegistros()
{
}
