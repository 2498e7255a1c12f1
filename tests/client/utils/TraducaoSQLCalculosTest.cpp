// Regression table: shapes of the commission calculators' source statements
// (vehicles, vehicle returns, parts, workshop) as SQL Server receives them.
#include "client/utils/TraducaoSQL.h"

#include "ImprimeQString.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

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

namespace {

QString Ramo(int i)
{
    return QStringLiteral(
               " select USU.USUARIO VENDEDOR, coalesce(VEN.EXTERNO,'N') EXTERNO, %1 RAMO, "
               "(FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO, "
               "max(FMI.VAL_UNITARIO) MAIOR, sum((select FMS.VAL_PIS from FAT_MOVIMENTO_SERVICO FMS "
               "where FMS.EMPRESA = FMC.EMPRESA and FMS.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL)) VAL_PIS, "
               "count((select B.X from FAT_B B where B.N = FMI.N)) QTDE, "
               "cast('' as date) as DTA_PAGAMENTO from FAT_MOVIMENTO_CAPA FMC inner join FAT_MOVIMENTO_ITEM FMI "
               "on FMI.EMPRESA = FMC.EMPRESA left join FAT_VENDEDOR VEN on VEN.EMPRESA = FMC.EMPRESA, "
               "GER_USUARIO USU where USU.USUARIO = VEN.USUARIO group by USU.USUARIO, VEN.EXTERNO ")
        .arg(i);
}

QString SemBrancos(QString s)
{
    s.remove(u' ');
    return s;
}

}  // namespace

// Branches joined by "Union all" translate as each branch does alone: the joins of
// branch i are numbered after those of the branches before it (COUNT before SUM in a
// branch, then the next branch), and nothing of one branch reaches another.
TEST(TraduzSQL, UnionBranchesTranslateLikeSeparateStatements)
{
    constexpr int kRamos = 12;
    QStringList ramos, esperados;
    for (int i = 1; i <= kRamos; ++i) {
        ramos << Ramo(i);
        QString so = TraduzSQL(Ramo(i), QStringLiteral("SQLSERVER"), 1);
        ASSERT_TRUE(so.contains(QStringLiteral("T1.VALOR")) && so.contains(QStringLiteral("T2.VALOR")));
        // Alone, COUNT's join is T1 and SUM's T2; in the union COUNT is numbered first
        // in every branch only for the first one: passes walk branch by branch per keyword.
        so.replace(QStringLiteral("T1"), QStringLiteral("#C")).replace(QStringLiteral("T2"), QStringLiteral("#S"));
        esperados << so;
    }
    QString uniao = TraduzSQL(ramos.join(QStringLiteral(" Union all ")), QStringLiteral("SQLSERVER"), 1);
    // Map the union's join names back to the per-branch placeholders, branch by branch.
    const QStringList partes = uniao.split(QStringLiteral(" Union all "));
    ASSERT_EQ(partes.size(), kRamos);
    QSet<QString> nomes;
    for (int i = 0; i < kRamos; ++i) {
        QString p = partes[i];
        static const QRegularExpression junta(QStringLiteral("\\) (T\\d+) on \\("));
        auto it = junta.globalMatch(p);
        QStringList nomesRamo;
        while (it.hasNext()) nomesRamo << it.next().captured(1);
        ASSERT_EQ(nomesRamo.size(), 2) << p.toStdString();
        for (const QString& n : nomesRamo) EXPECT_FALSE(nomes.contains(n)) << n.toStdString();
        nomes.unite(QSet<QString>(nomesRamo.begin(), nomesRamo.end()));
        // In a branch the SUM join is inserted after FMC, the COUNT join after FMI's condition.
        const QString nomeSum = p.mid(p.indexOf(QStringLiteral("SUM((")) + 5).section(u'.', 0, 0);
        const QString nomeCount = p.mid(p.indexOf(QStringLiteral("COUNT((")) + 7).section(u'.', 0, 0);
        p.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(nomeSum)), QStringLiteral("#S"));
        p.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(nomeCount)), QStringLiteral("#C"));
        EXPECT_EQ(SemBrancos(p), SemBrancos(esperados[i])) << "branch " << i + 1;
    }
    EXPECT_EQ(nomes.size(), 2 * kRamos);
}
