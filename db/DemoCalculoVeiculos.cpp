// Vehicle calculator cases in the demo, written without random draws after
// every other part: stored commissions (MCC_ANALITICO) of every other returned
// vehicle sale, the paid-value rule with no sale type checked (both phases, so
// direct sales run under the paid value too), the first and last March 2025
// vehicle sale of each dealership released just outside the delivery window
// (00:00:30 of the first day, 23:59:30 of the last), and a second payment in
// the same month for some receivables.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::vehicleCalculatorData()
{
    exec(db_, QStringLiteral("insert or ignore into MCC_ANALITICO (EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, "
                             "PER_COMISSAO, VAL_COMISSAO, VAL_VENDA, VAL_LUCRO) "
                             "select d.EMPRESA, d.REVENDA, d.FATOPERACAO_ORIGINAL, 1, round(m.VAL_TOTAL * 0.01, 2), "
                             "m.VAL_TOTAL, round(m.VAL_TOTAL * 0.04, 2) "
                             "from FAT_MOVIMENTO_CAPA d "
                             "join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = d.TIPO_TRANSACAO and t.TIPO = 'E' "
                             "and t.SUBTIPO_TRANSACAO = 'D' "
                             "join FAT_MOVIMENTO_VEICULO m on m.EMPRESA = d.EMPRESA and m.REVENDA = d.REVENDA "
                             "and m.NUMERO_NOTA_FISCAL = d.NUMERO_NOTA_FISCAL and m.SERIE_NOTA_FISCAL = d.SERIE_NOTA_FISCAL "
                             "and m.TIPO_TRANSACAO = d.TIPO_TRANSACAO and m.CONTADOR = d.CONTADOR "
                             "where d.FATOPERACAO_ORIGINAL is not null and d.FATOPERACAO % 2 = 0"));

    exec(db_, QStringLiteral("update MCC_REGRA_VEICULO set TIPO_VENDA = null where COD_REGRA in "
                             "(select COD_REGRA from MCC_REGRA where DES_REGRA = 'VEICULOS VALOR PAGO')"));

    const double marco = EncodeDate(2025, 3, 1), fimMarco = EncodeDate(2025, 3, 31);
    // The first ("min") or last ("max") vehicle sale of March of each
    // dealership, as (EMPRESA, REVENDA, FATOPERACAO) rows.
    const QString venda = QStringLiteral(
                              "select c.EMPRESA, c.REVENDA, %1(c.FATOPERACAO) from FAT_MOVIMENTO_CAPA c "
                              "join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO and t.TIPO = 'S' "
                              "where exists (select 1 from FAT_MOVIMENTO_VEICULO m where m.EMPRESA = c.EMPRESA "
                              "and m.REVENDA = c.REVENDA and m.NUMERO_NOTA_FISCAL = c.NUMERO_NOTA_FISCAL "
                              "and m.SERIE_NOTA_FISCAL = c.SERIE_NOTA_FISCAL and m.TIPO_TRANSACAO = c.TIPO_TRANSACAO "
                              "and m.CONTADOR = c.CONTADOR) and c.DTA_ENTRADA_SAIDA between %2 and %3 "
                              "group by c.EMPRESA, c.REVENDA")
                              .arg(QStringLiteral("%1"), QString::number(marco, 'f', 0),
                                   QString::number(fimMarco, 'f', 0));
    const QString atualiza =
        QStringLiteral("update FAT_MOVIMENTO_CAPA set DTA_LIBERACAO_PORTARIA = %1 "
                       "where (EMPRESA, REVENDA, FATOPERACAO) in (%2)");
    exec(db_, atualiza.arg(marco + 30.0 / 86400, 0, 'f', 10).arg(venda.arg(QStringLiteral("min"))));
    exec(db_, atualiza.arg(fimMarco + (86400 - 30.0) / 86400, 0, 'f', 10).arg(venda.arg(QStringLiteral("max"))));

    // A second payment, five days later in the same month (the first was by
    // the 20th), of every fourth receivable paid once.
    exec(db_, QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, TIPO, CLIENTE, "
                             "NRO_PAGAMENTO, DTA_PAGAMENTO, VAL_PAGAMENTO, VAL_DESCONTO) "
                             "select p.EMPRESA, p.REVENDA, p.TITULO, p.DUPLICATA, p.TIPO, p.CLIENTE, 2, "
                             "p.DTA_PAGAMENTO + 5, round(p.VAL_PAGAMENTO / 4, 2), 0 from FIN_TITULO_PAGAMENTO p "
                             "where p.NRO_PAGAMENTO = 1 and p.TITULO % 4 = 0 "
                             "and cast(strftime('%d', p.DTA_PAGAMENTO + 2415018.5) as integer) <= 20 "
                             "and not exists (select 1 from FIN_TITULO_PAGAMENTO q where q.EMPRESA = p.EMPRESA "
                             "and q.REVENDA = p.REVENDA and q.TITULO = p.TITULO and q.DUPLICATA = p.DUPLICATA "
                             "and q.TIPO = p.TIPO and q.CLIENTE = p.CLIENTE and q.NRO_PAGAMENTO > 1)"));
}

}  // namespace zeltdb
