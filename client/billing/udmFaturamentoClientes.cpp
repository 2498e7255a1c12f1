// Client registration and CPF/CNPJ duplicates.
#include "client/billing/udmFaturamento.h"

void TdmFaturamento::ligaClientes()
{
}
