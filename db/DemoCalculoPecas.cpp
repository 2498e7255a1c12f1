// Parts calculator cases in the demo, written without random draws after
// every other part: a quantity rule of dealership 1.1 whose band value is paid
// once on the salesperson's total quantity (TRATAR_TIPO_CALCULO_QTD "S"), a
// rule over dealerships 1.1 and 1.2 with cash and term percentages on the
// items in promotion (both active and ready to be attached to a scheme; the
// demo's schemes keep their rules), and March 2025 parts invoices of 1.2
// renumbered to the operation numbers of 1.1's (operation numbers are per
// dealership), paid with a term condition.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

namespace zeltdb {

void Generator::partsCalculatorData()
{
    const QString marco = QStringLiteral("between 45717 and 45747");  // March 2025
    exec(db_, QStringLiteral(
                  "insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) "
                  "select max(COD_REGRA) + 1, 'PECAS QUANTIDADE DAS NOTAS', 'P', 'S', '203' from MCC_REGRA; "
                  "insert into MCC_REGRA_PECA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_CALCULO, TIPO_FAIXA, "
                  "TRATAR_TIPO_CALCULO_QTD, IMPOSTOS_PECAS, IMPOSTOS_PECAS_RENTABILIDADE, PER_IMPOSTO_OUTROS, "
                  "IGNORAR_VENDAS_INTERNAS, APLICAR_SOBRE, TIPO_VENDA, PER_COMISSAO, FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, "
                  "VAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2, VAL_FAIXA2) "
                  "select max(COD_REGRA), '1.1', 'I', 'T', 'Q', 'S', '11100', '00000', 0, 'N', 'V', 'T', 0, 1, 20, 0, "
                  "15, 21, 100000, 0, 40 from MCC_REGRA"));

    exec(db_, QStringLiteral(
                  "insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) "
                  "select max(COD_REGRA) + 1, 'PECAS PROMOCAO DUAS REVENDAS', 'P', 'S', '204' from MCC_REGRA; "
                  "insert into MCC_REGRA_PECA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_CALCULO, TIPO_FAIXA, "
                  "TRATAR_TIPO_CALCULO_QTD, IMPOSTOS_PECAS, IMPOSTOS_PECAS_RENTABILIDADE, PER_IMPOSTO_OUTROS, "
                  "IGNORAR_VENDAS_INTERNAS, APLICAR_SOBRE, TIPO_VENDA, CONDICAO_AVISTA, CONDICAO_APRAZO, PER_COMISSAO, "
                  "FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, PER_FAIXA1_AVISTA, PER_FAIXA1_APRAZO) "
                  "select max(COD_REGRA), '1.1,1.2', 'I', 'I', 'V', 'N', '11001', '00010', 1.5, 'N', 'V', 'P', '1.1', "
                  "'1.2,1.4', 0, 0, 1000000, 1, 2, 1.5 from MCC_REGRA"));

    // Twenty-five March parts invoices of 1.2 take the operation numbers of
    // 1.1's, with every row that names the operation; their condition becomes
    // a term one (1.2), so 1.1's cash list would match them by number alone.
    exec(db_, QStringLiteral(
                  "create temp table PECAS_OPERACOES as "
                  "with a as (select FATOPERACAO OP, row_number() over (order by FATOPERACAO) N from FAT_MOVIMENTO_CAPA "
                  "where EMPRESA = 1 and REVENDA = 2 and TIPO_TRANSACAO in ('P01', 'P02') and DTA_ENTRADA_SAIDA %1), "
                  "b as (select FATOPERACAO OP, row_number() over (order by FATOPERACAO) N from FAT_MOVIMENTO_CAPA "
                  "where EMPRESA = 1 and REVENDA = 1 and TIPO_TRANSACAO in ('P01', 'P02') and DTA_ENTRADA_SAIDA %1) "
                  "select a.OP VELHA, b.OP NOVA from a join b on a.N = b.N where a.N <= 25; "
                  "update FAT_MOVIMENTO_CAPA set FATOPERACAO_ORIGINAL = (select NOVA from PECAS_OPERACOES where VELHA = "
                  "FATOPERACAO_ORIGINAL) where EMPRESA = 1 and REVENDA = 2 and FATOPERACAO_ORIGINAL in (select VELHA "
                  "from PECAS_OPERACOES); "
                  "update FAT_MOVIMENTO_CAPA set OPERACAO = (select NOVA from PECAS_OPERACOES where VELHA = OPERACAO), "
                  "FATOPERACAO = (select NOVA from PECAS_OPERACOES where VELHA = FATOPERACAO) where EMPRESA = 1 and "
                  "REVENDA = 2 and FATOPERACAO in (select VELHA from PECAS_OPERACOES); "
                  "update FAT_OPERACAO set OPERACAO = (select NOVA from PECAS_OPERACOES where VELHA = OPERACAO) "
                  "where EMPRESA = 1 and REVENDA = 2 and OPERACAO in (select VELHA from PECAS_OPERACOES); "
                  "update FAT_OPERACAO_CONDICAO set OPERACAO = (select NOVA from PECAS_OPERACOES where VELHA = OPERACAO), "
                  "CONDICAO = 2 where EMPRESA = 1 and REVENDA = 2 and OPERACAO in (select VELHA from PECAS_OPERACOES); "
                  "update FIN_TITULO set OPERACAO = (select NOVA from PECAS_OPERACOES where VELHA = OPERACAO) "
                  "where EMPRESA = 1 and REVENDA = 2 and OPERACAO in (select VELHA from PECAS_OPERACOES); "
                  "drop table PECAS_OPERACOES")
                  .arg(marco));
}

}  // namespace zeltdb
