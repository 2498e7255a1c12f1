// Payment conditions.
#include "client/billing/udmFaturamento.h"

void TdmFaturamento::ligaCondicoes()
{
}
