// Consortium advances and title selection.
#include "client/billing/udmFaturamento2.h"

void TdmFaturamento2::ligaAdiantamentos()
{
}
