/*
 * Runs the statement builders in sequence and composes SQL fragments that value a part line by its
 * kept units.
 */
#include "client/commissions/PecasOficina.h"

namespace commissions {

void MontaSQLPecasOficina(CalculationEngine& engine)
{
    MontaSQLPecas(engine);
    MontaSQLOficina(engine);
    MontaSQLBoqueta(engine);
}

QString unidadesFicaram(const QString& linha)
{
    // A null return count would otherwise make the difference null.
    return QStringLiteral("(%1.quantidade - coalesce(%1.qtd_devolvida, 0))").arg(linha);
}

QString parteFicou(const QString& valor, const QString& linha)
{
    // Multiplying by 1.0 avoids integer division: 1 unit kept of 4 gives 0.25, not 0.
    return QStringLiteral("round(%1 * (%2 / (%3.quantidade * 1.0)), 2)").arg(valor, unidadesFicaram(linha), linha);
}

}  // namespace commissions
