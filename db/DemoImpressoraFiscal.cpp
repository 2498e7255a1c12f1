// Fiscal printers of two dealerships with their Z reductions of one day:
// printer 3 of each dealership with tax bases per position, and substitution
// rows only for dealership 1's. Written without random draws.
#include "db/DemoGenerator.h"

#include <QDate>

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::fiscalPrinters()
{
    const double dia = FromQDate(QDate(2026, 3, 16));
    Insert impressora(db_, "FAT_IMPRESSORA_FISCAL", {"EMPRESA", "REVENDA", "IMPRESSORA"}, &rows_);
    Insert reducao(db_, "FAT_IMP_FISCAL_REDUCAOZ", {"EMPRESA", "REVENDA", "DTA_REDUCAO", "IMPRESSORA"}, &rows_);
    Insert base(db_, "FAT_IMP_FISCAL_BASE",
                {"EMPRESA", "REVENDA", "DTA_REDUCAO", "IMPRESSORA", "POSICAO_IMPRESSORA", "BASE_IMPOSTO", "VAL_IMPOSTO"},
                &rows_);
    Insert substituicao(db_, "FAT_IMP_FISCAL_REDZ_ST",
                        {"EMPRESA", "REVENDA", "CODFISCAL_OPERACAO_ST", "DTA_REDUCAO", "IMPRESSORA", "VAL_ST"}, &rows_);
    for (int revenda : {1, 2}) {
        for (int numero : {3, 4})
            impressora(1, revenda, numero);
        reducao(1, revenda, dia, 3);
        base(1, revenda, dia, 3, 1, 1250.00 * revenda, 225.00 * revenda);
        base(1, revenda, dia, 3, 2, 480.40 * revenda, 57.65 * revenda);
    }
    substituicao(1, 1, 5405, dia, 3, 38.20);
    substituicao(1, 1, 6404, dia, 3, 12.75);
}

}  // namespace zeltdb
