#include "client/commissions/CalculationEngine.h"

namespace commissions {

void MontaSQLOficina(CalculationEngine&) {}

void registraCalculoOficina(CalculatorRegistry&) {}

}  // namespace commissions
