// The vehicle calculator's statements: the rule's columns as filter fragments
// and where each fragment lands in the four source statements and the cost
// lines, in the Oracle dialect.
#include <gtest/gtest.h>

#include "client/commissions/CalculoVeiculos.h"
#include "client/session/uAplicacao.h"
#include "tests/client/commissions/RegraFixture.h"

using commissions::CalculationContext;
using commissions::CalculationEngine;
using commissions::CalculoVeiculos;

namespace {

// Column names of the rule under test, handed to the base fixture by the constructor below. Every
// column a test sets through le() is in this list, so a test on a further rule column needs its
// name added here first.
const char* const kColunas[] = {"EMPRESA_REVENDA", "TIPO_CALCULO", "TIPO_COMISSAO", "TRANSACAO_VENDA",
                                "TRANSACAO_DEVOLUCAO", "TRANSACAO_COMPRA", "DEPARTAMENTO", "MODELO", "VEICULO",
                                "ANO_FAB_INI", "ANO_FAB_FIM", "ANO_MOD_INI", "ANO_MOD_FIM", "NOVO_USADO",
                                "TIPO_DATA_SELECAO", "TIPO_VENDA", "INCIDENCIA", "EQUIPE_VENDEDORES",
                                "APLICAR_SOBRE"};

// The vehicle calculator on the statement tests' frame.
struct Montagem : teste::MotorRegra {
    // Built on the base's motor, which exists by then because a base class is constructed before
    // the members of the derived one.
    CalculoVeiculos calc{motor};

    // Every rule starts with dealership 1.1, so tests that don't mention EMPRESA_REVENDA still get
    // a dealership condition. The direct-sales check on REVENDA_ORIGEM = 1 relies on it, and the
    // test without dealerships has to blank it explicitly.
    Montagem() : MotorRegra(kColunas, {{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("1.1")}}) {}
    // Sets the columns given and reads the rule.
    void le(const QList<QPair<QString, QString>>& colunas)
    {
        // The order matters: the columns must be in place before LeRegra reads them, and the
        // statements are assembled last because they carry the fragments the rule produced.
        define(colunas);
        calc.LeRegra(regra());
        calc.MontaSQLVeiculos();
    }
};

// Both literals must match the period the base fixture sets up, March 2025. If that period moves,
// these two move with it or the date expectations below fail.
const QString kIni = QStringLiteral("to_date('01/03/2025','dd/mm/yyyy')");
// The day after the period's last (31/03/2025).
const QString kSeguinte = QStringLiteral("to_date('01/04/2025','dd/mm/yyyy')");

}  // namespace

TEST(CalculoVeiculos, RuleColumnsBecomeFilterFragments)
{
    // The pointer to member lets a single loop check a different field of the context in each row.
    struct Caso {
        const char* coluna;
        const char* valor;
        QString CalculationContext::*filtro;
        QString esperado;
    };
    // Empty does not mean the same for every column. Without a list, sales fall back to TIPO 'S'
    // with subtypes N and I, and returns to TIPO 'E' with subtype D, while purchases and seller
    // type get no condition. NOVO_USADO is a pair of flags, new then used: "10" gives 'N', "01"
    // gives 'U', and both or neither give no filter. The texts are compared whole, spaces
    // included.
    const QList<Caso> casos = {
        {"TRANSACAO_VENDA", "", &CalculationContext::sPvFiltro_TransacaoVenda,
         QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N','I')) ")},
        {"TRANSACAO_VENDA", "'V01','V02'", &CalculationContext::sPvFiltro_TransacaoVenda,
         QStringLiteral(" and (  (TT.TIPO_TRANSACAO in ('V01', 'V02'))  )")},
        {"TRANSACAO_DEVOLUCAO", "", &CalculationContext::sPvFiltro_TransacaoDev,
         QStringLiteral("   and (TT.TIPO = 'E'    and  TT.SUBTIPO_TRANSACAO = 'D') ")},
        {"TRANSACAO_COMPRA", "", &CalculationContext::sPvFiltro_TransacaoCompra, QString()},
        {"TRANSACAO_COMPRA", "'C01'", &CalculationContext::sPvFiltro_TransacaoCompra,
         QStringLiteral(" and (  (TT.TIPO_TRANSACAO in ('C01'))  )")},
        {"TIPO_COMISSAO", "A", &CalculationContext::sPvFiltro_TipoComissao,
         QStringLiteral(" and FNV.TIPO_VENDEDOR = 'A'")},
        {"TIPO_COMISSAO", "", &CalculationContext::sPvFiltro_TipoComissao, QString()},
        {"NOVO_USADO", "10", &CalculationContext::sPvFiltro_NovoUsado, QStringLiteral(" and VEI.NOVO_USADO = 'N' ")},
        {"NOVO_USADO", "01", &CalculationContext::sPvFiltro_NovoUsado, QStringLiteral(" and VEI.NOVO_USADO = 'U' ")},
        {"NOVO_USADO", "11", &CalculationContext::sPvFiltro_NovoUsado, QString()},
        {"NOVO_USADO", "00", &CalculationContext::sPvFiltro_NovoUsado, QString()},
        {"ANO_FAB_INI", "2020", &CalculationContext::sPvFiltro_AnoVeiculo, QString()},  // the end is empty
    };
    for (const Caso& c : casos) {
        // A new frame per row, so a column set by one case cannot colour the next.
        Montagem m;
        m.le({{QString::fromLatin1(c.coluna), QString::fromLatin1(c.valor)}});
        // Member access binds tighter than .*, so this reads the field that c.filtro points to
        // inside ctx.
        EXPECT_EQ(m.motor.ctx.*c.filtro, c.esperado) << c.coluna << " = " << c.valor;
    }

    Montagem m;
    // Both ends of each year range are given this time; the last row of the table showed that a
    // start alone yields no filter. The codes are dotted with the dealership part in front:
    // '1.GOL' must end up as model 'GOL', and 1.1.10 as department 10.
    m.le({{QStringLiteral("ANO_FAB_INI"), QStringLiteral("2020")},
          {QStringLiteral("ANO_FAB_FIM"), QStringLiteral("2022")},
          {QStringLiteral("ANO_MOD_INI"), QStringLiteral("2021")},
          {QStringLiteral("ANO_MOD_FIM"), QStringLiteral("2023")},
          {QStringLiteral("DEPARTAMENTO"), QStringLiteral("1.1.10")},
          {QStringLiteral("MODELO"), QStringLiteral("'1.GOL'")},
          {QStringLiteral("VEICULO"), QStringLiteral("'1.V9'")}});
    const auto& ctx = m.motor.ctx;
    EXPECT_EQ(ctx.sPvFiltro_AnoVeiculo,
              QStringLiteral(" and (OFS.ANO_FABRICACAO >= 2020 and OFS.ANO_FABRICACAO <= 2022) and "
                             "(OFS.ANO_MODELO >= 2021 and OFS.ANO_MODELO <= 2023)"));
    // The single DEPARTAMENTO column feeds two fragments: one on the invoice's department, and one
    // on the vehicle's own columns, where there is no invoice to look at.
    EXPECT_TRUE(ctx.sPvFiltro_Departamento.contains(QStringLiteral("FMC.DEPARTAMENTO = 10")))
        << ctx.sPvFiltro_Departamento.toStdString();
    EXPECT_TRUE(ctx.sPvFiltro_DepartamentoVeiculo.contains(QStringLiteral("VEI.REVENDA_ORIGEM = 1")))
        << ctx.sPvFiltro_DepartamentoVeiculo.toStdString();
    EXPECT_TRUE(ctx.sPvFiltro_Modelo.contains(QStringLiteral("VEI.MODELO = 'GOL'"))) << ctx.sPvFiltro_Modelo.toStdString();
    EXPECT_TRUE(ctx.sPvFiltro_Veiculo.contains(QStringLiteral("VEI.VEICULO = 'V9'"))) << ctx.sPvFiltro_Veiculo.toStdString();
}

TEST(CalculoVeiculos, DatesBySaleOrByDeliveryOverThePeriodsWholeDays)
{
    // From 00:00 of the first day up to (not including) 00:00 of the day
    // after the last.
    const QString dias = QStringLiteral(" >= ") + kIni + QStringLiteral(" and ");
    // The strict upper bound keeps documents with a time of day on the last date: 31/03/2025 15:00
    // is below 01/04/2025 00:00, whereas "<= 31/03/2025" would lose it.
    const QString seguinte = QStringLiteral(" < ") + kSeguinte;
    Montagem venda;
    venda.le({{QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("V")}});
    // The searched text runs through the closing bracket into the transaction filter, so it also
    // fixes the order: the date range comes directly before the sale types.
    EXPECT_TRUE(venda.calc.sql.sPvSql_VendaVeiculos.contains(QStringLiteral("   and (FMC.DTA_ENTRADA_SAIDA") + dias +
                                                             QStringLiteral("FMC.DTA_ENTRADA_SAIDA") + seguinte +
                                                             QStringLiteral(")   and (TT.TIPO = 'S'")));
    // Direct sales take their sale date from the vehicle's credit notification, not from the
    // invoice's entry/exit date.
    EXPECT_TRUE(venda.calc.sql.sPvSql_VendaDireta.contains(QStringLiteral("   and (VEI.DTA_NOTIFICACAO_CREDITO") + dias +
                                                           QStringLiteral("VEI.DTA_NOTIFICACAO_CREDITO") + seguinte));

    Montagem entrega;
    entrega.le({{QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("E")}});
    EXPECT_TRUE(entrega.calc.sql.sPvSql_VendaVeiculos.contains(QStringLiteral("(FMC.DTA_LIBERACAO_PORTARIA") + dias +
                                                               QStringLiteral("FMC.DTA_LIBERACAO_PORTARIA") + seguinte));
    EXPECT_TRUE(entrega.calc.sql.sPvSql_VendaDireta.contains(QStringLiteral("(VPR.DTA_LIBERACAO_PORTARIA") + dias +
                                                             QStringLiteral("VPR.DTA_LIBERACAO_PORTARIA") + seguinte));
    // The operator is part of the searched text, so only a range starting on this column is ruled
    // out, not other mentions of it.
    EXPECT_FALSE(entrega.calc.sql.sPvSql_VendaDireta.contains(QStringLiteral("VEI.DTA_NOTIFICACAO_CREDITO >=")));
}

TEST(CalculoVeiculos, PaidValueColumnsTablesAndFilter)
{
    Montagem pago;
    pago.le({{QStringLiteral("APLICAR_SOBRE"), QStringLiteral("P")}});
    const auto& s = pago.calc.sql;
    // The amount is net of the discount: 1,000.00 paid with 50.00 off counts 950.00. Without the
    // coalesce a null discount would turn the whole amount null.
    const QString colunas = QStringLiteral(", ft.TITULO,   ft.DUPLICATA,   ftp.DTA_PAGAMENTO,   (ftp.VAL_PAGAMENTO - "
                                           "coalesce(ftp.VAL_DESCONTO, 0)) as VAL_PAGAMENTO ");
    // Traced for March: an invoice of 20/02 paid on 05/03 enters by its payment date; one of 10/03
    // paid in advance on 25/02 enters by its issue date; one of 20/02 paid on 25/02 stays out. The
    // "+ 0" leaves the date as it is but keeps Oracle from using a plain index on that column.
    const QString filtro = QStringLiteral("  and fmc.DTA_ENTRADA_SAIDA + 0 < ") + kSeguinte +
                           QStringLiteral("  and ftp.DTA_PAGAMENTO < ") + kSeguinte +
                           QStringLiteral("  and (ftp.DTA_PAGAMENTO >= ") + kIni +
                           QStringLiteral(" or fmc.DTA_ENTRADA_SAIDA >= ") + kIni + u')';
    // Returns share the columns and tables, but the closing filter is checked below for sales and
    // purchases only, since returns also reach back to earlier payments.
    for (const QString* q : {&s.sPvSql_VendaVeiculos, &s.sPvSql_DevolucaoVeiculos, &s.sPvSql_CompraUsados}) {
        EXPECT_TRUE(q->contains(colunas));
        EXPECT_TRUE(q->contains(QStringLiteral(", FIN_TITULO ft , FIN_TITULO_PAGAMENTO ftp ")));
    }
    // Sales and purchases: invoices issued by the period's end, their
    // payments made in the period or, of an invoice issued in it, before it
    // (a return takes its sale's payments of earlier periods).
    EXPECT_TRUE(s.sPvSql_VendaVeiculos.endsWith(filtro)) << s.sPvSql_VendaVeiculos.right(200).toStdString();
    EXPECT_TRUE(s.sPvSql_CompraUsados.endsWith(filtro)) << s.sPvSql_CompraUsados.right(200).toStdString();
    // Direct sales have no invoice and no receivables: the empty columns.
    const QString vazias = QStringLiteral(", cast(0 as integer) as TITULO,   cast('' as varchar(3)) as DUPLICATA,   "
                                          "cast('' as date) as DTA_PAGAMENTO,   cast(0 as numeric(7,2)) as VAL_PAGAMENTO ");
    // The placeholders keep the names and order of the four real payment columns, so the result
    // has the same shape with or without receivables.
    EXPECT_TRUE(s.sPvSql_VendaDireta.contains(vazias));
    EXPECT_FALSE(s.sPvSql_VendaDireta.contains(QStringLiteral("FIN_TITULO")));

    Montagem venda;
    venda.le({{QStringLiteral("APLICAR_SOBRE"), QStringLiteral("V")}});
    // A rule on the sale value gets the same placeholders even for invoiced sales, and the
    // receivables tables stay out of the statement.
    EXPECT_TRUE(venda.calc.sql.sPvSql_VendaVeiculos.contains(vazias));
    EXPECT_FALSE(venda.calc.sql.sPvSql_VendaVeiculos.contains(QStringLiteral("FIN_TITULO")));
}

TEST(CalculoVeiculos, StatementsCarryTheirFiltersOnly)
{
    Montagem m;
    m.le({{QStringLiteral("NOVO_USADO"), QStringLiteral("10")},
          {QStringLiteral("TIPO_COMISSAO"), QStringLiteral("N")},
          {QStringLiteral("TRANSACAO_COMPRA"), QStringLiteral("'C01'")}});
    const auto& s = m.calc.sql;
    const QString novo = QStringLiteral(" and VEI.NOVO_USADO = 'N' ");
    // Taken from the engine rather than spelled out here. The negative check on direct sales also
    // proves the text is not empty, because every string contains the empty one.
    const QString ferias = m.motor.FiltroFerias();
    EXPECT_TRUE(s.sPvSql_VendaVeiculos.contains(novo));
    EXPECT_TRUE(s.sPvSql_DevolucaoVeiculos.contains(novo));
    EXPECT_FALSE(s.sPvSql_VendaDireta.contains(novo));  // no new/used, seller-type or vacation filter
    EXPECT_FALSE(s.sPvSql_VendaDireta.contains(QStringLiteral("FNV.TIPO_VENDEDOR")));
    EXPECT_FALSE(s.sPvSql_VendaDireta.contains(ferias));
    EXPECT_TRUE(s.sPvSql_VendaVeiculos.contains(ferias));
    EXPECT_TRUE(s.sPvSql_CompraUsados.contains(QStringLiteral("TT.TIPO_TRANSACAO in ('C01')")));
    // The purchase transaction list must not leak into the sales statement, which has its own
    // transaction filter.
    EXPECT_FALSE(s.sPvSql_VendaVeiculos.contains(QStringLiteral("'C01'")));
    // Purchases: the department joined on the company too, and the purchase
    // step's discount and years selected (years by chassis, never dropping a row).
    EXPECT_TRUE(s.sPvSql_CompraUsados.contains(QStringLiteral("FMC.EMPRESA = DEP.EMPRESA")));
    EXPECT_TRUE(s.sPvSql_CompraUsados.contains(QStringLiteral("FMV.VAL_DESCONTO,")));
    // The bracket before the alias shows that the year is a computed expression. Were the OFS
    // table listed in the from clause instead, as the check two lines down excludes, a purchase
    // without a matching row there would vanish from the result.
    EXPECT_TRUE(s.sPvSql_CompraUsados.contains(QStringLiteral(") ANO_FABRICACAO,")));
    EXPECT_TRUE(s.sPvSql_CompraUsados.contains(QStringLiteral(") ANO_MODELO,")));
    EXPECT_FALSE(s.sPvSql_CompraUsados.contains(QStringLiteral("OFI_FICHA_SEGUIMENTO OFS ,")));
    const QString revendas = m.motor.FiltroEmpresaRevenda(QStringLiteral("1.1"), QStringLiteral("FMC.EMPRESA"),
                                                          QStringLiteral("FMC.REVENDA"));
    // The text continues into " and (FMC.", so the dealership condition must be followed directly
    // by the invoice's date range.
    for (const QString* q : {&s.sPvSql_VendaVeiculos, &s.sPvSql_DevolucaoVeiculos, &s.sPvSql_CompraUsados})
        EXPECT_TRUE(q->contains(QStringLiteral("   ") + revendas + QStringLiteral("   and (FMC.")));
    // Either spelling is accepted, since equality and a list of one select the same rows.
    EXPECT_TRUE(s.sPvSql_VendaDireta.contains(QStringLiteral("VEI.REVENDA_ORIGEM = 1")) ||
                s.sPvSql_VendaDireta.contains(QStringLiteral("VEI.REVENDA_ORIGEM in (1)")));
    // The salesperson filter of individual incidence: the scheme's list.
    EXPECT_TRUE(m.motor.ctx.sPvFiltro_vendedores.contains(QStringLiteral("USU.USUARIO in ('11', '12')")))
        << m.motor.ctx.sPvFiltro_vendedores.toStdString();
}

TEST(CalculoVeiculos, RuleWithoutDealershipsSelectsNoDocument)
{
    Montagem m;
    // Overrides the 1.1 set by the constructor. An empty list must not simply drop the condition,
    // which would open the statement to every dealership; it becomes a comparison with company 0.
    m.le({{QStringLiteral("EMPRESA_REVENDA"), QString()}});
    const auto& s = m.calc.sql;
    for (const QString* q : {&s.sPvSql_VendaVeiculos, &s.sPvSql_DevolucaoVeiculos, &s.sPvSql_CompraUsados})
        EXPECT_TRUE(q->contains(QStringLiteral("and ( (FMC.EMPRESA = 0 and FMC.REVENDA = 0))")))
            << q->toStdString();
    EXPECT_TRUE(s.sPvSql_VendaDireta.contains(QStringLiteral("VEI.EMPRESA = 0"))) << s.sPvSql_VendaDireta.toStdString();
}

TEST(CalculoVeiculos, CostLinesOfThePhaseVehicles)
{
    Montagem m;
    // Has to be set before le(), which assembles the cost statement. The list starts with a comma,
    // which is why the expected condition opens with an empty item.
    m.calc.sPvVeiculos = QStringLiteral(",'V1','V2'");
    m.le({});
    EXPECT_EQ(m.calc.sql.sPvSql_Custeio,
              QStringLiteral("select VC.EMPRESA EMPRESA, VC.VEICULO VEICULO, VC.VAL_HISTORICO, VC.VAL_PRESENTE,        "
                             "FL.CUSTO_TOTAL, FL.LUCRO_BRUTO, FL.MARGEM_CONTRIBUICAO,        FL.PRECO_VISTA, "
                             "FL.VALOR_FIXO,       FL.INCIDENCIA, FL.STATUS, FL.TIPO  from VEI_VEICULO_CUSTEIO VC, "
                             "VEI_FORMULA_LINHA FL where (  (VC.VEICULO in ('', 'V1', 'V2'))  )   and VC.EMPRESA = "
                             "FL.EMPRESA   and VC.FORMULA = FL.FORMULA   and VC.LINHA_FORMULA = FL.LINHA_FORMULA "
                             "order by VC.EMPRESA, VC.VEICULO, FL.LINHA_FORMULA"));
}

TEST(CalculoVeiculos, CostFormulaLinesOfOneVehicleOrOfManyVehiclesInListsOf995)
{
    Montagem m;
    // The rule code is set directly and le() is not called: SqlFormulaCusteio needs only this code
    // and the vehicles passed to it.
    m.motor.ctx.iPvCodRegra = 12;
    // Columns and joins are common to both forms; only the vehicle condition and the ordering
    // differ. A quote inside a vehicle code must come out doubled: V'1 becomes 'V''1'.
    const QString colunas = QStringLiteral(
        "select VC.EMPRESA EMPRESA, VC.VEICULO VEICULO, VC.VAL_HISTORICO, VC.VAL_PRESENTE, MFC.TIPO, MFC.TIPO_VALOR, "
        "MFC.PER_COMISSAO   from VEI_VEICULO_CUSTEIO_HISTORICO VC, MCC_REGRA_FORMULA_CUSTEIO MFC  where ");
    const QString juncao = QStringLiteral("   and VC.EMPRESA = MFC.EMPRESA_FORMULA   and VC.FORMULA = MFC.FORMULA   "
                                          "and VC.LINHA_FORMULA = MFC.LINHA_FORMULA   and MFC.COD_REGRA = 12");
    // One vehicle: the look-up of a single document row.
    EXPECT_EQ(m.calc.SqlFormulaCusteio({QStringLiteral("V'1")}),
              colunas + QStringLiteral("VC.VEICULO = 'V''1'") + juncao +
                  QStringLiteral(" order by MFC.FORMULA, MFC.LINHA_FORMULA"));
    // Several: each vehicle's lines together, in the single look-up's order.
    EXPECT_EQ(m.calc.SqlFormulaCusteio({QStringLiteral("V'1"), QStringLiteral("V2")}),
              colunas + QStringLiteral("(VC.VEICULO in ('V''1', 'V2'))") + juncao +
                  QStringLiteral(" order by VC.VEICULO, MFC.FORMULA, MFC.LINHA_FORMULA"));
    // 996 vehicles: the last one opens a second list.
    QStringList muitos;
    // Codes V0 to V995: the first 995, up to V994, fill one list and V995 goes alone into the
    // second. Oracle refuses more than 1000 items in one list.
    for (int i = 0; i < 996; ++i)
        muitos << QStringLiteral("V%1").arg(i);
    const QString s = m.calc.SqlFormulaCusteio(muitos);
    EXPECT_EQ(s.count(QStringLiteral(" in (")), 2);
    // The second closing bracket wraps both lists. Without it "and" would bind before "or", and
    // rows matching the first list would skip the joins and the rule condition.
    EXPECT_TRUE(s.contains(QStringLiteral("'V993', 'V994') or VC.VEICULO in ('V995'))   and"))) << s.right(300).toStdString();
}
