// Counter calculator cases in the demo, written without random draws after
// every other part: return packing lists of part lines that went out through
// a sale list, some by the same requester (they count) and some by another
// clerk of the dealership who has no sale list for that work order and part
// (they do not), and a counter rule with no work-order kind checked, attached
// to the first dealership's counter scheme.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

namespace zeltdb {

void Generator::counterCalculatorData()
{
    // Every tenth sale list gets a return of its own requester, unless it
    // has one already; every tenth (another tenth) a return by another clerk.
    const QString retorno = QStringLiteral(
        "insert into PEC_ROMANEIO (EMPRESA, REVENDA, ROMANEIO, NRO_OS, ITEM_ESTOQUE, SOLICITANTE, TIPO, QUANTIDADE) "
        "select r.EMPRESA, r.REVENDA, (select max(ROMANEIO) from PEC_ROMANEIO) + r.ROMANEIO, r.NRO_OS, r.ITEM_ESTOQUE, "
        "%1, 'D', r.QUANTIDADE from PEC_ROMANEIO r where r.TIPO = 'V' and r.ROMANEIO % 10 = %2 and %3");
    exec(db_, retorno.arg(QStringLiteral("r.SOLICITANTE"), QStringLiteral("7"),
                          QStringLiteral("not exists (select 1 from PEC_ROMANEIO d where d.EMPRESA = r.EMPRESA "
                                         "and d.REVENDA = r.REVENDA and d.NRO_OS = r.NRO_OS and d.ITEM_ESTOQUE = "
                                         "r.ITEM_ESTOQUE and d.SOLICITANTE = r.SOLICITANTE and d.TIPO = 'D')")));
    // The other clerk: the dealership's highest requester other than this
    // one, when none of its lists is for the same work order and part. The
    // requesters are taken once per dealership (a few clerks), not searched
    // among all the dealership's lists for every list.
    exec(db_, QStringLiteral("create temp table DEMO_SOLICITANTE as select distinct EMPRESA, REVENDA, SOLICITANTE "
                             "from PEC_ROMANEIO where SOLICITANTE is not null"));
    const QString outro = QStringLiteral(
        "(select max(o.SOLICITANTE) from DEMO_SOLICITANTE o where o.EMPRESA = r.EMPRESA and o.REVENDA = r.REVENDA "
        "and o.SOLICITANTE <> r.SOLICITANTE)");
    exec(db_, retorno.arg(outro, QStringLiteral("3"),
                          outro + QStringLiteral(" is not null and not exists (select 1 from PEC_ROMANEIO v where "
                                                 "v.EMPRESA = r.EMPRESA and v.REVENDA = r.REVENDA and v.NRO_OS = "
                                                 "r.NRO_OS and v.ITEM_ESTOQUE = r.ITEM_ESTOQUE and v.SOLICITANTE = ") +
                              outro + u')'));
    exec(db_, QStringLiteral("drop table DEMO_SOLICITANTE"));

    // A counter rule with no work-order kind: it selects nothing.
    exec(db_, QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) "
                             "select max(COD_REGRA) + 1, 'BOQUETA SEM TIPO DE OS', 'B', 'S', '402' from MCC_REGRA"));
    const QString regra = QStringLiteral("(select COD_REGRA from MCC_REGRA where DES_REGRA = 'BOQUETA SEM TIPO DE OS')");
    const Dealer& d = dealers_.front();
    exec(db_, QStringLiteral("insert into MCC_REGRA_BOQUETA (COD_REGRA, EMPRESA_REVENDA, TIPO_OS, NAO_SUBTRAIR_FRANQUIA, "
                             "CONSIDERA_DESCONTO, PER_COMISSAO_TOTAL, INCIDENCIA) select %1, '%2.%3', '0000', 'N', 'S', "
                             "1, 'I'")
                  .arg(regra)
                  .arg(d.empresa)
                  .arg(d.revenda));
    exec(db_, QStringLiteral("insert into MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                             "select EMPRESA, REVENDA, COD_COMISSAO, %1 from MCC_COMISSAO where EMPRESA = %2 and "
                             "REVENDA = %3 and DES_COMISSAO = 'BALCAO OFICINA'")
                  .arg(regra)
                  .arg(d.empresa)
                  .arg(d.revenda));
}

}  // namespace zeltdb
