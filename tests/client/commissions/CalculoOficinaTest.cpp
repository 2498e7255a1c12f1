// The workshop calculator's statements: the rule's columns as flags, column
// texts and filter fragments, the pieces the counter shares (credited person,
// line discount, invoice number, payment form) and where they land in the
// services, parts and franchise statements.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "client/commissions/CalculoOficina.h"
#include "client/session/uAplicacao.h"
#include "tests/client/commissions/RegraFixture.h"

using commissions::CalculationContext;
using commissions::CalculationEngine;
using commissions::CalculoOficina;

namespace {

const char* const kColunas[] = {"EMPRESA_REVENDA",  "DEPARTAMENTO",      "EQUIPE_VENDEDORES", "CATEGORIA_SERVICO",
                                "CATEGORIA_OS",     "CATEGORIA_PECA",    "TIPO_OS",           "CONSIDERAR_PECA_SERVICO",
                                "NAO_SUBTRAIR_FRANQUIA", "TIPO_COMISSAO", "IMPOSTOS_PECAS",    "IMPOSTOS_SERVICOS",
                                "INCIDENCIA"};

struct Colunas : commissions::CalculationViews {
    QStringList vistas;
    void setColumnVisible(const QString& v, const QString& f, bool visivel) override
    {
        vistas << v + u'.' + f + (visivel ? QStringLiteral("+") : QStringLiteral("-"));
    }
};

// The workshop calculator on the statement tests' frame.
struct Montagem : teste::MotorRegra {
    CalculoOficina calc{motor};
    Colunas colunas;

    explicit Montagem(const QString& banco = QStringLiteral("ORACLE"))
        : MotorRegra(kColunas,
                     {{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("1.1")},
                      {QStringLiteral("TIPO_OS"), QStringLiteral("01001")},
                      {QStringLiteral("CONSIDERAR_PECA_SERVICO"), QStringLiteral("11")},
                      {QStringLiteral("TIPO_COMISSAO"), QStringLiteral("C")}},
                     banco)
    {
        motor.setViews(&colunas);
    }
    // Sets the columns given, reads the rule and builds the statements.
    void le(const QList<QPair<QString, QString>>& valores = {})
    {
        define(valores);
        calc.LeRegra(regra());
        commissions::MontaSQLOficina(motor);
    }
    const commissions::CamposPecasOficina& po() const { return motor.ctx.po; }
};

// The work-order kinds of a statement's selects, in order.
QString tipos(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("ts\\.tipo_servico_os = '(.)'"));
    QString letras;
    for (auto it = re.globalMatch(sql); it.hasNext();)
        letras += it.next().captured(1);
    return letras;
}

}  // namespace

TEST(CalculoOficina, FlagsFromTheKindAndCommissionColumns)
{
    struct Caso {
        const char* tipoOS;
        const char* tipoComissao;
        const char* naoSubtrair;
        // external, internal, warranty, revision, franchise, mechanic franchise
        const char* esperado;
    } casos[] = {
        {"10000", "C", "N", "100000"},
        {"01010", "C", "N", "010100"},
        {"11111", "A", "N", "111110"},
        {"00001", "M", "N", "000000"},  // a mechanic's franchise needs "S"
        {"00001", "M", "S", "000001"},
        {"", "C", "S", "000000"},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("TIPO_OS"), QString::fromLatin1(c.tipoOS)},
              {QStringLiteral("TIPO_COMISSAO"), QString::fromLatin1(c.tipoComissao)},
              {QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QString::fromLatin1(c.naoSubtrair)}});
        const CalculationContext& x = m.motor.ctx;
        QString obtido;
        for (bool b : {x.bPvExterno, x.bPvInterno, x.bPvGarantia, x.bPvRevisao, x.bPvFranquia, x.bPvFranquiaMecanico})
            obtido += b ? u'1' : u'0';
        EXPECT_EQ(obtido, QString::fromLatin1(c.esperado)) << c.tipoOS << c.tipoComissao << c.naoSubtrair;
    }
    Montagem m;
    m.le({{QStringLiteral("CONSIDERAR_PECA_SERVICO"), QStringLiteral("01")}});
    EXPECT_FALSE(m.calc.bPvPecas);
    EXPECT_TRUE(m.calc.bPvServicos);
}

TEST(CalculoOficina, KindsInternalExternalWarrantyRevisionJoinedByUnionAll)
{
    struct Caso {
        const char* tipoOS;
        const char* servicos;  // kinds of the selects, in order
    } casos[] = {
        {"01010", "IR"}, {"11110", "IEGR"}, {"10100", "EG"}, {"00010", "R"}, {"00001", ""}, {"", ""},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("TIPO_OS"), QString::fromLatin1(c.tipoOS)}});
        const QString& servicos = m.po().sPvSql_VendaMaodeObraOFI;
        const QString& pecas = m.po().sPvSql_VendaPecaOFI;
        EXPECT_EQ(tipos(servicos), QString::fromLatin1(c.servicos)) << c.tipoOS;
        EXPECT_EQ(tipos(pecas), QString::fromLatin1(c.servicos)) << c.tipoOS;
        const int n = int(qstrlen(c.servicos));
        EXPECT_EQ(servicos.count(QStringLiteral(" Union all ")), qMax(0, n - 1)) << c.tipoOS;
        EXPECT_EQ(pecas.count(QStringLiteral(" Union all ")), qMax(0, n - 1)) << c.tipoOS;
        EXPECT_EQ(servicos.isEmpty(), n == 0) << c.tipoOS;
    }
    // Each kind with its own end date and status.
    Montagem m;
    m.le({{QStringLiteral("TIPO_OS"), QStringLiteral("01010")}});
    const QString& s = m.po().sPvSql_VendaMaodeObraOFI;
    EXPECT_TRUE(s.contains(QStringLiteral("OS.dta_fim_interno DTA_VENDA")));
    EXPECT_TRUE(s.contains(QStringLiteral("os.servico_interno in (9)")));
    EXPECT_TRUE(s.contains(QStringLiteral("OS.dta_fim_revisao between to_date('01/03/2025','dd/mm/yyyy') and "
                                          "to_date('31/03/2025','dd/mm/yyyy')")));
    EXPECT_LT(s.indexOf(QStringLiteral("dta_fim_interno")), s.indexOf(QStringLiteral("dta_fim_revisao")));
}

TEST(CalculoOficina, InvoiceTaxesReadUnlessTheServicesListIsEmptyOrFiveZeros)
{
    struct Caso {
        const char* servicos;
        const char* pecas;
        bool leServicos, lePecas;
    } casos[] = {
        {"", "", false, false},
        {"00000", "00000", false, true},  // no five-zero exception for parts
        {"000000", "", true, false},      // six zeros read the invoices
        {"100000", "10000", true, true},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("IMPOSTOS_SERVICOS"), QString::fromLatin1(c.servicos)},
              {QStringLiteral("IMPOSTOS_PECAS"), QString::fromLatin1(c.pecas)}});
        const QString& s = m.po().sPvSql_VendaMaodeObraOFI;
        const QString& p = m.po().sPvSql_VendaPecaOFI;
        EXPECT_EQ(s.contains(QStringLiteral("(FMS.VAL_PIS) VAL_PIS")), c.leServicos) << c.servicos;
        EXPECT_EQ(s.contains(QStringLiteral("FMS.NUMERO_NOTA_FISCAL) NOTA")), c.leServicos) << c.servicos;
        EXPECT_EQ(s.contains(QStringLiteral("max((select max(FMC.NUMERO_NOTA_FISCAL)")), !c.leServicos) << c.servicos;
        EXPECT_EQ(p.contains(QStringLiteral("inner join FAT_MOVIMENTO_ITEM FMI")), c.lePecas) << c.pecas;
        EXPECT_EQ(p.contains(QStringLiteral("sum(FMI.VAL_IPI) VAL_IPI")), c.lePecas) << c.pecas;
    }
}

TEST(CalculoOficina, ServiceTaxesSummedPerContactAndKindSoLinesCountOnce)
{
    Montagem m;
    m.le({{QStringLiteral("IMPOSTOS_SERVICOS"), QStringLiteral("100000")}});
    const QString& s = m.po().sPvSql_VendaMaodeObraOFI;
    // The invoices of a work order, contact and kind are summed before the
    // join, so the work order's group has one invoice row, its own.
    EXPECT_TRUE(s.contains(QStringLiteral("group by FMC.EMPRESA, FMC.REVENDA, FMC.NRO_OS, FMC.CONTATO, FMC.TIPO_OS) FMS")));
    EXPECT_TRUE(s.contains(QStringLiteral("and FMS.NRO_OS = SOS.NRO_OS      and FMS.contato = sos.contato      and "
                                          "FMS.tipo_os = ts.tipo_servico_os")));
    EXPECT_TRUE(s.endsWith(QStringLiteral(", FMS.VAL_PIS, FMS.VAL_COFINS, FMS.VAL_ICMS, FMS.VAL_CSLL, FMS.VAL_ISSQN, "
                                          "FMS.Val_Desconto_Irrf, FMS.NUMERO_NOTA_FISCAL")));
}

TEST(CalculoOficina, PartsInvoiceJoinsPerKind)
{
    Montagem m;
    m.le({{QStringLiteral("TIPO_OS"), QStringLiteral("11110")}, {QStringLiteral("IMPOSTOS_PECAS"), QStringLiteral("10000")}});
    const QStringList selects = m.po().sPvSql_VendaPecaOFI.split(QStringLiteral(" Union all "));
    ASSERT_EQ(selects.size(), 4);
    struct Caso {
        const char* tipo;
        bool mercadoria, cancelada, preco;
    } casos[] = {{"I", true, false, true}, {"E", true, true, true}, {"G", true, false, false}, {"R", false, false, false}};
    for (int i = 0; i < 4; ++i) {
        const QString& s = selects[i];
        const Caso& c = casos[i];
        EXPECT_EQ(tipos(s), QString::fromLatin1(c.tipo));
        EXPECT_EQ(s.contains(QStringLiteral("fmc.tot_mercadoria > 0")), c.mercadoria) << c.tipo;
        EXPECT_EQ(s.contains(QStringLiteral("FMC.STATUS <> 'C'")), c.cancelada) << c.tipo;
        EXPECT_EQ(s.contains(QStringLiteral("FMI.VAL_UNITARIO_ITEM_4CASAS = LIN.VAL_UNITARIO")), c.preco) << c.tipo;
        // Only the invoices of the line's own work order, and one row per
        // line however many items match it.
        EXPECT_TRUE(s.contains(QStringLiteral("FMC.NRO_OS = LIN.NRO_OS and FMC.CONTATO = LIN.CONTATO"))) << c.tipo;
        EXPECT_TRUE(s.contains(QStringLiteral("where TSL.TIPO_SERVICO_OS = '") + QString::fromLatin1(c.tipo) +
                               QStringLiteral("'                 group by LIN.EMPRESA, LIN.REVENDA, LIN.NRO_OS, "
                                              "LIN.ORDEM) FMI      on (FMI.EMPRESA = SOS.EMPRESA and FMI.REVENDA = "
                                              "SOS.REVENDA and FMI.NRO_OS = SOS.NRO_OS and FMI.ORDEM = SOS.ORDEM) ")))
            << c.tipo;
    }
}

TEST(CalculoOficina, CreditedPersonByCommissionType)
{
    struct Caso {
        const char* tipo;
        const char* tabela;
        const char* relacao;  // a piece of the join
    } casos[] = {
        {"M", " OFI_MECANICO VEN, ", "sos.mecanico = ven.mecanico"},
        {"C", " FAT_VENDEDOR VEN,   ", "ATE.VENDEDOR          = VEN.VENDEDOR"},
        {"A", " FAT_VENDEDOR VEN,     OFI_VENDEDOR_AGREGADO OVA,  ", "OVA.VENDEDOR          = VEN.VENDEDOR"},
        {"", " FAT_VENDEDOR VEN,     OFI_VENDEDOR_AGREGADO OVA,  ", "ATE.CONTATO           = OVA.CONTATO"},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("TIPO_COMISSAO"), QString::fromLatin1(c.tipo)}});
        EXPECT_EQ(m.po().sPvTabelaVendedor, QString::fromLatin1(c.tabela)) << c.tipo;
        EXPECT_TRUE(m.po().sPvRelacVendedor.contains(QString::fromLatin1(c.relacao))) << c.tipo;
        for (const QString* sql : {&m.po().sPvSql_VendaMaodeObraOFI, &m.po().sPvSql_VendaPecaOFI})
            EXPECT_TRUE(sql->contains(m.po().sPvTabelaVendedor + QStringLiteral("        GER_USUARIO USU")) &&
                        sql->contains(m.po().sPvRelacVendedor + QStringLiteral(" and    ven.usuario  = usu.usuario ")))
                << c.tipo;
    }
    // The franchise has no lines of its own: the mechanic comes through the
    // work order's service lines, one row per work order and mechanic's user.
    Montagem m;
    m.le({{QStringLiteral("TIPO_COMISSAO"), QStringLiteral("M")}, {QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("S")}});
    const QString& f = m.po().sPvSql_VendaFranquia;
    EXPECT_FALSE(f.contains(m.po().sPvRelacVendedor));
    EXPECT_TRUE(f.contains(QStringLiteral(" and exists (select 1                 from ofi_servico_os sos")));
    EXPECT_TRUE(f.contains(QStringLiteral("and sos.nro_os   = os.nro_os")));
    EXPECT_TRUE(f.contains(QStringLiteral("sos.mecanico = ven.mecanico) ")));
    EXPECT_TRUE(f.contains(QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO, "
                                          "OS.NRO_OS, OS.dta_fim_franquia, CCO.CLIENTE")));
}

TEST(CalculoOficina, LineDiscountKeepsTheFranchiseShareWhenNotSubtracted)
{
    Montagem subtrai;
    subtrai.le({{QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("N")}});
    EXPECT_TRUE(subtrai.po().sPvSql_VendaMaodeObraOFI.contains(
        QStringLiteral("sum((sos.val_servico * sos.quantidade) -  coalesce(sos.val_desconto,0))  VALOR_VENDA")));
    Montagem mantem;
    mantem.le({{QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("S")}});
    EXPECT_TRUE(mantem.po().sPvSql_VendaPecaOFI.contains(QStringLiteral(
        "sum((sos.val_unitario * sos.quantidade) - (coalesce(sos.val_desconto,0) - "
        "coalesce(sos.val_desconto_franquia,0)))  VALOR_VENDA")));
}

TEST(CalculoOficina, InvoiceNumberOnOracleOnlyAndPaymentFormByTheScreenOption)
{
    Montagem oracle;
    oracle.le();
    EXPECT_TRUE(oracle.po().sPvNotaOS.contains(QStringLiteral("FMC.TIPO_OS            = TS.TIPO_SERVICO_OS)) NOTA ")));
    EXPECT_TRUE(oracle.po().sPvSql_VendaFranquia.contains(QStringLiteral("FMC.TIPO_OS            = 'F')) NOTA ")));
    EXPECT_TRUE(oracle.po().sPvSql_VendaMaodeObraOFI.contains(oracle.po().sPvNotaOS));
    EXPECT_TRUE(oracle.po().sPvFiltro_FormaPagamento.contains(QStringLiteral("FCP.CONSIDERAR_NA_COMISSAO = 'S'")));
    for (const QString* sql : {&oracle.po().sPvSql_VendaMaodeObraOFI, &oracle.po().sPvSql_VendaPecaOFI,
                               &oracle.po().sPvSql_VendaFranquia})
        EXPECT_TRUE(sql->contains(oracle.po().sPvFiltro_FormaPagamento + QStringLiteral(" and (  (USU.USUARIO in ('11', "
                                                                                          "'12'))  )")));

    Montagem sqlServer(QStringLiteral("SQLSERVER"));
    sqlServer.motor.inputs.chkConsiderarOSsemFormaPagamento = true;
    sqlServer.le();
    EXPECT_EQ(sqlServer.po().sPvNotaOS, QStringLiteral(" 0 NOTA "));
    EXPECT_TRUE(sqlServer.po().sPvSql_VendaFranquia.contains(QStringLiteral(" 0 NOTA ")));
    EXPECT_FALSE(sqlServer.po().sPvSql_VendaFranquia.contains(QStringLiteral("NUMERO_NOTA_FISCAL")));
    EXPECT_TRUE(sqlServer.po().sPvFiltro_FormaPagamento.isEmpty());
    EXPECT_FALSE(sqlServer.po().sPvSql_VendaPecaOFI.contains(QStringLiteral("ofi_forma_pagamento_os")));
}

TEST(CalculoOficina, CategoriesFilterGroupAndShowTheirColumns)
{
    Montagem m;
    m.le({{QStringLiteral("CATEGORIA_SERVICO"), QStringLiteral("1.3")},
          {QStringLiteral("CATEGORIA_OS"), QStringLiteral("1.1.2")},
          {QStringLiteral("DEPARTAMENTO"), QStringLiteral("1.1.5")}});
    const CalculationContext& c = m.motor.ctx;
    EXPECT_TRUE(c.sPvFiltro_CatServico.contains(QStringLiteral("CATEGORIA_SERVICO = 3"))) << c.sPvFiltro_CatServico.toStdString();
    EXPECT_TRUE(c.sPvFiltro_CatOS.contains(QStringLiteral("CATEGORIA_OS = 2"))) << c.sPvFiltro_CatOS.toStdString();
    EXPECT_TRUE(c.sPvFiltro_Departamento.contains(QStringLiteral("ATE.DEPARTAMENTO = 5")));
    EXPECT_TRUE(c.sPvFiltro_Categoria.isEmpty());
    EXPECT_TRUE(m.po().sPvSql_VendaMaodeObraOFI.contains(
        QStringLiteral("OS.NRO_OS,   SER.CATEGORIA_SERVICO,   OS.CATEGORIA_OS,   OS.dta_fim_interno")));
    EXPECT_TRUE(m.po().sPvSql_VendaPecaOFI.contains(QStringLiteral("OS.NRO_OS,   OS.CATEGORIA_OS,   OS.dta_fim_interno")));
    EXPECT_EQ(m.colunas.vistas, (QStringList{QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_SERVICO+"),
                                             QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_OS+")}));

    Montagem pecas;
    pecas.le({{QStringLiteral("CATEGORIA_PECA"), QStringLiteral("1.7")}});
    EXPECT_TRUE(pecas.motor.ctx.sPvFiltro_Categoria.contains(QStringLiteral("CATEGORIA = 7")));
    EXPECT_TRUE(pecas.po().sPvSql_VendaPecaOFI.endsWith(pecas.motor.ctx.sPvFiltro_Categoria +
                                                        QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, "
                                                                       "ATE.REVENDA, ATE.CONTATO, OS.NRO_OS,   "
                                                                       "PIE.CATEGORIA,   OS.dta_fim_interno, "
                                                                       "TS.TIPO_SERVICO_OS, CCO.CLIENTE")));
    EXPECT_EQ(pecas.colunas.vistas, (QStringList{QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_SERVICO+"),
                                                 QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_OS-")}));
}

TEST(CalculoOficina, EmptyCompanyListSelectsNoWorkOrder)
{
    Montagem m;
    m.le({{QStringLiteral("EMPRESA_REVENDA"), QString()}});
    EXPECT_TRUE(m.po().sPvSql_VendaMaodeObraOFI.contains(QStringLiteral("   and ( (OS.EMPRESA = 0 and OS.REVENDA = 0))")));
    EXPECT_TRUE(m.po().sPvSql_VendaFranquia.contains(QStringLiteral("  where ( (OS.EMPRESA = 0 and OS.REVENDA = 0))")));
}

TEST(CalculoOficina, MechanicFranchiseOfARuleWithoutServicesIsZeroWithoutAStatement)
{
    Montagem m;  // no connection: any statement would raise
    m.le({{QStringLiteral("CONSIDERAR_PECA_SERVICO"), QStringLiteral("10")}});
    m.motor.setRecording(true);
    EXPECT_EQ(m.calc.BuscaFranquiaMecanico(1, 1, 81, QString(), 501), 0.0);
    EXPECT_TRUE(m.motor.recordedStatements().isEmpty());
}
