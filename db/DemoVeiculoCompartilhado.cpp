// Vehicle module data of company 1: two subsidies with their periods and a
// costing formula without a "C" line (F1 has one). Written without random
// draws.
#include "db/DemoGenerator.h"

#include <QDate>

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::vehicleModuleData()
{
    Insert subsidio(db_, "VEI_SUBSIDIO", {"EMPRESA", "SUBSIDIO", "DES_SUBSIDIO"}, &rows_);
    Insert periodo(db_, "VEI_SUBSIDIO_PERIODO", {"EMPRESA", "SUBSIDIO", "DTA_INICIO", "DTA_FIM", "PER_SUBSIDIO"}, &rows_);
    subsidio(1, 1, "FROTISTA");
    subsidio(1, 2, "TAXISTA");
    periodo(1, 1, FromQDate(QDate(2026, 1, 1)), FromQDate(QDate(2026, 3, 31)), 2.5);
    periodo(1, 1, FromQDate(QDate(2026, 4, 1)), FromQDate(QDate(2026, 6, 30)), 3.0);
    periodo(1, 2, FromQDate(QDate(2026, 1, 1)), FromQDate(QDate(2026, 12, 31)), 7.0);

    Insert linha(db_, "VEI_FORMULA_LINHA",
                 {"EMPRESA", "FORMULA", "LINHA_FORMULA", "DES_LINHA_FORMULA", "CUSTO_TOTAL", "STATUS", "TIPO"}, &rows_);
    linha(1, "F2", 1, "CUSTO DE AQUISICAO", "+", "A", "N");
    linha(1, "F2", 2, "FRETE", "+", "A", "N");
}

}  // namespace zeltdb
