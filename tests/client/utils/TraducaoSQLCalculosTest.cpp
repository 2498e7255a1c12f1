// Regression table: shapes of the commission calculators' source statements
// (vehicles, vehicle returns, parts, workshop) as SQL Server receives them.
#include "client/utils/TraducaoSQL.h"

#include "ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* nome;
    const char* oracle;
    const char* sqlServer;
};

const Caso kCasos[] = {
    {"vehicle sales",
     " select USU.USUARIO VENDEDOR,           USU.NOME NOME_VENDEDOR,         coalesce(VEN.EXTERNO,'N') EXTERNO, "
     "(select NOME from FAT_CLIENTE where CLIENTE = FMC.CLIENTE )NOME_CLIENTE, "
     "(FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO, FMC.DTA_ENTRADA_SAIDA DTA_VENDA, "
     "(select sum(vp.val_pagamento) from VEI_PAGAMENTO VP, FAT_CONDICAO_PAGAMENTO FCP where VP.EMPRESA = VPR.EMPRESA "
     "and VP.CONDICAO = FCP.CONDICAO and FCP.CONSIDERAR_NA_COMISSAO = 'S') VALOR_VENDA, "
     "(SELECT max(DES_MODELO) from VEI_MODELO where EMPRESA = VEI.EMPRESA and MODELO = VEI.MODELO) DES_MODELO, "
     "cast(0 as integer) as TITULO,   cast('' as varchar(3)) as DUPLICATA,   cast('' as date) as DTA_PAGAMENTO,   "
     "cast(0 as numeric(7,2)) as VAL_PAGAMENTO  from FAT_MOVIMENTO_CAPA FMC, FAT_NOTAS_VENDEDOR FNV, GER_USUARIO USU, "
     "VEI_PROPOSTA VPR, FAT_VENDEDOR VEN, VEI_VEICULO VEI where FMC.EMPRESA = FNV.EMPRESA   "
     "and ( (FMC.EMPRESA = 1 and FMC.REVENDA in (10,20)))   and FMC.DTA_ENTRADA_SAIDA between "
     "convert(datetime,'2026-12-01',120) and convert(datetime,'2026-12-31',120)",
     "select USU.USUARIO VENDEDOR,           USU.NOME NOME_VENDEDOR,         coalesce(VEN.EXTERNO,'N')EXTERNO, "
     "(select NOME from FAT_CLIENTE where CLIENTE = FMC.CLIENTE )NOME_CLIENTE, "
     "(cast(FMC.NUMERO_NOTA_FISCAL as varchar(1000))+cast('-' as varchar(1000))+cast(FMC.SERIE_NOTA_FISCAL as varchar(1000))) "
     "NRO_DOCUMENTO, FMC.DTA_ENTRADA_SAIDA DTA_VENDA, "
     "(select SUM(vp.val_pagamento) from VEI_PAGAMENTO VP, FAT_CONDICAO_PAGAMENTO FCP where VP.EMPRESA = VPR.EMPRESA "
     "and VP.CONDICAO = FCP.CONDICAO and FCP.CONSIDERAR_NA_COMISSAO = 'S') VALOR_VENDA, "
     "(SELECT MAX(DES_MODELO) from VEI_MODELO where EMPRESA = VEI.EMPRESA and MODELO = VEI.MODELO) DES_MODELO, "
     "cast(0 as integer) as TITULO,   cast('' as varchar(3)) as DUPLICATA,   cast('' as DATETIME) as DTA_PAGAMENTO,   "
     "cast(0 as numeric(7,2)) as VAL_PAGAMENTO  from FAT_MOVIMENTO_CAPA FMC, FAT_NOTAS_VENDEDOR FNV, GER_USUARIO USU, "
     "VEI_PROPOSTA VPR, FAT_VENDEDOR VEN, VEI_VEICULO VEI where FMC.EMPRESA = FNV.EMPRESA   "
     "and ( (FMC.EMPRESA = 1 and FMC.REVENDA in (10,20)))   and FMC.DTA_ENTRADA_SAIDA between "
     "convert(datetime,'2026-12-01',120) and convert(datetime,'2026-12-31',120)"},
    {"vehicle returns",
     "select ('DEV : ' || FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO, "
     "(FMC1.NUMERO_NOTA_FISCAL || ' - ' || FMC1.SERIE_NOTA_FISCAL) NRO_DOCUMENTO_VENDA, "
     "FMC1.DTA_ENTRADA_SAIDA DTA_VENDA_VENDA from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_CAPA FMC1 "
     "where FMC.FATOPERACAO_ORIGINAL  = FMC1.FATOPERACAO",
     "select ('DEV : '+cast(FMC.NUMERO_NOTA_FISCAL as varchar(1000))+cast('-' as varchar(1000))+ "
     "cast(FMC.SERIE_NOTA_FISCAL as varchar(1000))) NRO_DOCUMENTO, "
     "(cast(FMC1.NUMERO_NOTA_FISCAL as varchar(1000))+' - '+cast(FMC1.SERIE_NOTA_FISCAL as varchar(1000))) "
     "NRO_DOCUMENTO_VENDA, FMC1.DTA_ENTRADA_SAIDA DTA_VENDA_VENDA from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_CAPA FMC1 "
     "where FMC.FATOPERACAO_ORIGINAL  = FMC1.FATOPERACAO"},
    {"parts sales grouped per invoice",
     "select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL "
     "NRO_DOCUMENTO, (sum(FMI.VAL_TOTAL_REAL_ITEM) + sum(coalesce(FMI.VAL_FRETE,0)) - sum(coalesce(FMI.VAL_DESCONTO,0))) "
     "VALOR_VENDA, sum(FMI.QUANTIDADE) QUANTIDADE from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_ITEM FMI, "
     "PEC_ITEM_ESTOQUE PIE, GER_USUARIO USU where FMI.EMPRESA = FMC.EMPRESA   and FMC.DTA_ENTRADA_SAIDA between "
     "convert(datetime,'2026-12-01',120) and convert(datetime,'2026-12-31',120) "
     "group by USU.USUARIO, USU.NOME, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL",
     "select USU.USUARIO VENDEDOR, USU.NOME NOME_VENDEDOR, cast(FMC.NUMERO_NOTA_FISCAL as varchar(1000))+"
     "cast('-' as varchar(1000))+cast(FMC.SERIE_NOTA_FISCAL as varchar(1000))NRO_DOCUMENTO, "
     "(SUM(FMI.VAL_TOTAL_REAL_ITEM) + SUM(coalesce(FMI.VAL_FRETE,0)) - SUM(coalesce(FMI.VAL_DESCONTO,0))) "
     "VALOR_VENDA, SUM(FMI.QUANTIDADE) QUANTIDADE from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_ITEM FMI, "
     "PEC_ITEM_ESTOQUE PIE, GER_USUARIO USU where FMI.EMPRESA = FMC.EMPRESA   and FMC.DTA_ENTRADA_SAIDA between "
     "convert(datetime,'2026-12-01',120) and convert(datetime,'2026-12-31',120) "
     "group by USU.USUARIO, USU.NOME, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL"},
    {"workshop services with joins",
     "select USU.USUARIO VENDEDOR, OS.NRO_OS NRO_OS, sum(sos.val_servico * sos.quantidade) VALOR_VENDA "
     "from ofi_servico_os sos inner join ofi_tipo_servico ts on ts.empresa = sos.empresa and "
     "ts.tipo_servico = sos.tipo_servico left join (select EMPRESA, REVENDA, sum(VAL_PIS)VAL_PIS from "
     "FAT_MOVIMENTO_SERVICO group by EMPRESA, REVENDA) FMS on FMS.EMPRESA = sos.EMPRESA, ofi_ordem_servico os, "
     "GER_USUARIO USU where sos.situacao = 'N' and os.empresa = sos.empresa group by USU.USUARIO, OS.NRO_OS",
     "select USU.USUARIO VENDEDOR, OS.NRO_OS NRO_OS, SUM(sos.val_servico * sos.quantidade) VALOR_VENDA "
     "from ofi_servico_os sos inner join ofi_tipo_servico ts on (ts.empresa = sos.empresa and "
     "ts.tipo_servico = sos.tipo_servico) left join (select EMPRESA, REVENDA, SUM(VAL_PIS)VAL_PIS from "
     "FAT_MOVIMENTO_SERVICO group by EMPRESA, REVENDA) FMS on (FMS.EMPRESA = sos.EMPRESA) , ofi_ordem_servico os, "
     "GER_USUARIO USU where sos.situacao = 'N' and os.empresa = sos.empresa group by USU.USUARIO, OS.NRO_OS"},
};

}  // namespace

TEST(TraduzSQL, CalculatorStatementsOnSqlServer)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nome);
        const QString oracle = QString::fromUtf8(c.oracle);
        EXPECT_EQ(TraduzSQL(oracle, QStringLiteral("SQLSERVER"), 1), QString::fromUtf8(c.sqlServer));
        // On Oracle the same statements pass unchanged (no price column is read).
        EXPECT_EQ(TraduzSQL(oracle, QStringLiteral("ORACLE"), 1), oracle);
    }
}
