#include "client/commissions/CalculationEngine.h"

namespace commissions {

void MontaSQLBoqueta(CalculationEngine&) {}

void registraCalculoBoqueta(CalculatorRegistry&) {}

}  // namespace commissions
