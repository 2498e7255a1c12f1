#include "client/commissions/CalculationEngine.h"

namespace commissions {

void MontaSQLPecas(CalculationEngine&) {}

void registraCalculoPecas(CalculatorRegistry&) {}

}  // namespace commissions
