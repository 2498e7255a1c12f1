#include "client/commissions/CalculationEngine.h"

namespace commissions {

void registraCalculoAgendamento(CalculatorRegistry&) {}

}  // namespace commissions
