#include "client/commissions/PecasOficina.h"

namespace commissions {

void MontaSQLPecasOficina(CalculationEngine& engine)
{
    MontaSQLPecas(engine);
    MontaSQLOficina(engine);
    MontaSQLBoqueta(engine);
}

}  // namespace commissions
