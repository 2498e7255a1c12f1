// Rows of the commission set-up that its maintenance screens must cope with:
// payroll layout fields whose order is 0 or shared with another field, two
// absences of one salesperson (one inside a month, one across two). Nothing
// here draws random numbers, and every date lies after the documents, so the
// rest of the demo stays as it was.
#include "db/DemoGenerator.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::commissionSetup()
{
    auto lay = insert("MCC_LAYOUT_ARQUIVO", {"COD_CAMPO", "NOME_CAMPO", "DES_CAMPO", "SELECIONADO", "ORDEM", "TAMANHO", "TIPO", "DECIMAIS"});
    lay(8, "DEPARTAMENTO", "DEPARTAMENTO", "N", 0, 3, "N", 0);
    lay(9, "COD_PERIODO", "PERIODO", "S", 5, 6, "N", 0);

    // The second vehicle salesperson of the first dealership (the first one
    // already has a random absence in the demo year).
    const int usuario = staff_.front().vehicles.at(1).usuario;
    auto ferias = insert("MCC_FERIAS", {"USUARIO", "DTA_FERIAS_INI", "DTA_FERIAS_FIM"});
    ferias(usuario, EncodeDate(2026, 3, 9), EncodeDate(2026, 3, 20));
    ferias(usuario, EncodeDate(2026, 4, 20), EncodeDate(2026, 5, 8));
}

}  // namespace zeltdb
