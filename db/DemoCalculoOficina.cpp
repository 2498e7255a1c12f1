// Workshop calculator cases in the demo, written without random draws after
// every other part: a mechanic rule that also pays the mechanics' franchise
// discounts (franchise checked, the franchise kept in the line values, PIS of
// the service invoices taken off: "100000"), the aggregate-salesperson rule
// reading the service invoices without taking anything off ("000000"), and in
// each dealership the first work order with an internal service invoice in
// March 2025 gets a second service invoice of the same kind for its contact.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::workshopCalculatorData()
{
    // The mechanic-franchise rules: copies of the mechanic rules under new
    // codes, attached to the same schemes.
    const int deslocamento = ruleCode_;
    const QString mecanico = QStringLiteral("(select COD_REGRA from MCC_REGRA where DES_REGRA = 'OFICINA MECANICO')");
    exec(db_, QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) select COD_REGRA + %1, "
                             "'OFICINA MECANICO FRANQUIA', 'O', 'S', '304' from MCC_REGRA where COD_REGRA in %2")
                  .arg(deslocamento)
                  .arg(mecanico));
    exec(db_, QStringLiteral("create temp table DEMO_REGRA_OFICINA as select * from MCC_REGRA_OFICINA where COD_REGRA in %1")
                  .arg(mecanico));
    exec(db_, QStringLiteral("update DEMO_REGRA_OFICINA set COD_REGRA = COD_REGRA + %1, TIPO_OS = '11111', "
                             "NAO_SUBTRAIR_FRANQUIA = 'S', TIPO_COMISSAO = 'M', IMPOSTOS_SERVICOS = '100000'")
                  .arg(deslocamento));
    exec(db_, QStringLiteral("insert into MCC_REGRA_OFICINA select * from DEMO_REGRA_OFICINA"));
    exec(db_, QStringLiteral("drop table DEMO_REGRA_OFICINA"));
    exec(db_, QStringLiteral("insert into MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) select EMPRESA, "
                             "REVENDA, COD_COMISSAO, COD_REGRA + %1 from MCC_COMISSAO_REGRA where COD_REGRA in %2")
                  .arg(deslocamento)
                  .arg(mecanico));
    ruleCode_ += deslocamento;

    exec(db_, QStringLiteral("update MCC_REGRA_OFICINA set IMPOSTOS_SERVICOS = '000000' where COD_REGRA in (select "
                             "COD_REGRA from MCC_REGRA where DES_REGRA = 'OFICINA VENDEDOR AGREGADO')"));

    // A second service invoice (a tenth of the first, with its taxes) for the
    // contact of the first work order of March with an internal service
    // invoice, per dealership.
    const QString marco = QString::number(EncodeDate(2025, 3, 1), 'f', 0);
    const QString fimMarco = QString::number(EncodeDate(2025, 3, 31), 'f', 0);
    const QString notaInterna = QStringLiteral("TIPO_OS = 'I' and TOT_SERVICOS > 0 and STATUS = 'F' and "
                                               "DTA_ENTRADA_SAIDA between %1 and %2")
                                    .arg(marco, fimMarco);
    // The first work order per dealership is found once, not once per invoice.
    exec(db_, QStringLiteral("create temp table DEMO_NOTA_OFICINA as select c.* from FAT_MOVIMENTO_CAPA c join "
                             "(select EMPRESA, REVENDA, min(NRO_OS) PRIMEIRA from FAT_MOVIMENTO_CAPA where %1 "
                             "group by EMPRESA, REVENDA) p on p.EMPRESA = c.EMPRESA and p.REVENDA = c.REVENDA and "
                             "p.PRIMEIRA = c.NRO_OS where c.%1 order by c.rowid")
                  .arg(notaInterna));
    exec(db_, QStringLiteral("create temp table DEMO_SERVICO_OFICINA as select s.* from FAT_MOVIMENTO_SERVICO s join "
                             "DEMO_NOTA_OFICINA n on n.EMPRESA = s.EMPRESA and n.REVENDA = s.REVENDA and "
                             "n.NUMERO_NOTA_FISCAL = s.NUMERO_NOTA_FISCAL and n.SERIE_NOTA_FISCAL = s.SERIE_NOTA_FISCAL "
                             "and n.TIPO_TRANSACAO = s.TIPO_TRANSACAO and n.CONTADOR = s.CONTADOR"));
    const int nova = 7700000;  // clear of the demo's own numbers and of the tests' own invoices
    exec(db_, QStringLiteral("update DEMO_NOTA_OFICINA set NUMERO_NOTA_FISCAL = NUMERO_NOTA_FISCAL + %1, FATOPERACAO = "
                             "FATOPERACAO + %1, OPERACAO = OPERACAO + %1, TOT_SERVICOS = round(TOT_SERVICOS / 10, 2), "
                             "TOT_NOTA_FISCAL = round(TOT_SERVICOS / 10, 2), TOT_MERCADORIA = 0")
                  .arg(nova));
    exec(db_, QStringLiteral("update DEMO_SERVICO_OFICINA set NUMERO_NOTA_FISCAL = NUMERO_NOTA_FISCAL + %1, VAL_SERVICO = "
                             "round(VAL_SERVICO / 10, 2), VAL_PIS = round(VAL_PIS / 10, 2), VAL_COFINS = "
                             "round(VAL_COFINS / 10, 2), VAL_ISSQN = round(VAL_ISSQN / 10, 2), VAL_CSLL = "
                             "round(VAL_CSLL / 10, 2), VAL_DESCONTO_IRRF = round(VAL_DESCONTO_IRRF / 10, 2)")
                  .arg(nova));
    exec(db_, QStringLiteral("insert into FAT_MOVIMENTO_CAPA select * from DEMO_NOTA_OFICINA"));
    exec(db_, QStringLiteral("insert into FAT_MOVIMENTO_SERVICO select * from DEMO_SERVICO_OFICINA"));
    exec(db_, QStringLiteral("insert into OFI_FICHA_MOVIMENTO (EMPRESA, REVENDA, NRO_OS, NUMERO_NOTA_FISCAL, "
                             "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) select EMPRESA, REVENDA, NRO_OS, "
                             "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR from DEMO_NOTA_OFICINA"));
    exec(db_, QStringLiteral("drop table DEMO_SERVICO_OFICINA"));
    exec(db_, QStringLiteral("drop table DEMO_NOTA_OFICINA"));
}

}  // namespace zeltdb
