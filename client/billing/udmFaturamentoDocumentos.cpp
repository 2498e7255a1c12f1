// Electronic fiscal document checks.
#include "client/billing/udmFaturamento.h"

void TdmFaturamento::ligaDocumentos()
{
}
