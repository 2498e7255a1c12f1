// The parts calculator's statements: the rule's columns as filter fragments,
// the promotion test of each database kind, the grouping texts, and where each
// fragment lands in the three parts statements.
#include <gtest/gtest.h>

#include "client/commissions/CalculoPecas.h"
#include "client/session/uAplicacao.h"

using commissions::CalculationContext;
using commissions::CalculationEngine;
using commissions::CalculoPecas;

namespace {

// The constructor creates the rule row's fields from this array alone, so a column that a test
// passes to le has to be listed here before FieldByName can find it.
const char* const kColunas[] = {"EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "GRUPO", "CATEGORIA",
                                "TRANSACAO_VENDA", "TRANSACAO_DEVOLUCAO", "IGNORAR_VENDAS_INTERNAS", "TIPO_COMISSAO",
                                "TIPO_VENDA", "TIPO_CALCULO", "INCIDENCIA"};

// Stands in for the grid: instead of showing or hiding a column it keeps the last state asked for,
// so a test can tell a column hidden on purpose from one that was never touched.
struct Colunas : commissions::CalculationViews {
    QHash<QString, bool> visiveis;
    void setColumnVisible(const QString& view, const QString& field, bool visible) override
    {
        // The key joins view and field with a dot, as in "vwAnaliticoPecas.DES_GRUPO"; a later
        // call for the same column replaces the earlier state.
        visiveis[view + u'.' + field] = visible;
    }
};

// An engine over a session of March 2025 of the database kind given, scheme
// salespeople 11 and 12, and a rule row whose columns a test sets.
struct Montagem {
    // Members are initialised in the order declared, and each of the next two needs the one before
    // it: motor takes the address of apl, and calc is built on motor. Keep this order.
    TAplicacao apl;
    CalculationEngine motor{nullptr, &apl, nullptr};
    CalculoPecas calc{motor};
    TClientDataSet regra;
    Colunas colunas;

    // Leaves one posted row that already describes a usable rule, so a test names only the columns
    // it is about. Columns not set here or through le stay without a value.
    explicit Montagem(const QString& banco = QStringLiteral("ORACLE"))
    {
        // The database kind has to be in place before le builds the statements, because the date
        // literals and the promotion test are written differently for each kind.
        apl.SetBancoDados(banco);
        // Connected before any le, so that the column visibility set while a rule is read and its
        // statements are built lands in colunas.
        motor.setViews(&colunas);
        // Both ends are whole days and both belong to the period. The statements express it as a
        // half-open range: from 01/03/2025 up to, but not including, 01/04/2025, the day after the
        // end date.
        motor.ctx.tPvDataIni = EncodeDate(2025, 3, 1);
        motor.ctx.tPvDataFim = EncodeDate(2025, 3, 31);
        // A bare comma list. With INCIDENCIA "I" it comes out quoted in the seller filter, as
        // USU.USUARIO in ('11', '12').
        motor.ctx.sPvVendedores = QStringLiteral("11,12");
        for (const char* c : kColunas)
            regra.FieldDefs.Add(QString::fromLatin1(c), ftString, 200);
        // The field definitions must be complete by now, since the data set takes its structure
        // from them at this call. Each is a string of 200 characters, which bounds the column
        // values a case can use.
        regra.CreateDataSet();
        regra.Append();
        // Company and dealership joined by a dot: "1.1" becomes FMC.EMPRESA = 1 and FMC.REVENDA =
        // 1 in the statements.
        regra.FieldByName(QStringLiteral("EMPRESA_REVENDA")).SetAsString(QStringLiteral("1.1"));
        // "T" computes by invoice, which hides the item column in the grid; "I" computes by item
        // and shows it.
        regra.FieldByName(QStringLiteral("TIPO_CALCULO")).SetAsString(QStringLiteral("T"));
        regra.FieldByName(QStringLiteral("INCIDENCIA")).SetAsString(QStringLiteral("I"));
        regra.Post();
    }
    // Sets the columns given, reads the rule and builds the statements.
    void le(const QList<QPair<QString, QString>>& valores)
    {
        // The constructor's row is still the current one, so this changes it in place. Columns not
        // named keep their values, and an empty list reads the rule with the constructor's
        // defaults.
        regra.Edit();
        for (const auto& [campo, valor] : valores)
            regra.FieldByName(campo).SetAsString(valor);
        regra.Post();
        // The order matters: the old filters go first, LeRegra then fills the context's fragments
        // from the row, and only after that can the statements be put together, since they embed
        // those fragments.
        motor.LimpaFiltros();
        calc.LeRegra(regra);
        commissions::MontaSQLPecasOficina(motor);
    }
    // A reference into the engine's context and not a copy, so it shows the statements of the
    // latest le.
    const commissions::CamposPecasOficina& po() const { return motor.ctx.po; }
};

// Each piece found in `texto` after the one before it.
::testing::AssertionResult emOrdem(const QString& texto, const QStringList& pecas)
{
    // The search resumes behind the end of the last match, so pieces cannot overlap: "ab" then "b"
    // is not found in order in the text "ab". An empty piece matches at the current position and
    // leaves it unchanged.
    qsizetype de = 0;
    for (const QString& p : pecas) {
        const qsizetype i = texto.indexOf(p, de);
        if (i < 0)
            return ::testing::AssertionFailure() << "missing after " << de << ": " << p.toStdString() << "\nin "
                                                 << texto.toStdString();
        de = i + p.size();
    }
    return ::testing::AssertionSuccess();
}

// The part of the promotion test common to both database kinds. It stops inside two open brackets,
// that of the caller's exists and that of the inner one on GER_DEPARTAMENTO, which the ending of
// each kind closes. DTA_FIM + 1 with a strict comparison keeps the whole last day: a promotion
// ending on 31/03 still covers a sale at 18:00 that day. The runs of blanks are part of the
// expected text, because the fragments are compared for equality.
const QString kPromocao = QStringLiteral(
    "select 1              from PEC_ITEM_PROMOCAO PIP,                   PEC_PROMOCAO PPR             where PIP.EMPRESA = "
    "PPR.EMPRESA               and PIP.REVENDA = PPR.REVENDA               and PIP.PROMOCAO = PPR.PROMOCAO               "
    "and PIP.EMPRESA = FMI.EMPRESA               and PIP.REVENDA = FMI.REVENDA               and PIP.ITEM_ESTOQUE = "
    "FMI.ITEM_ESTOQUE               and FMC.DTA_ENTRADA_SAIDA >= PPR.DTA_INICIO               and FMC.DTA_ENTRADA_SAIDA "
    "< PPR.DTA_FIM + 1               and exists (select 1                             from GER_DEPARTAMENTO DEP                "
    "            where DEP.EMPRESA = FMC.EMPRESA                              and DEP.REVENDA = FMC.REVENDA              "
    "                and DEP.DEPARTAMENTO = FMC.DEPARTAMENTO ");

}  // namespace

TEST(CalculoPecas, RuleColumnsBecomeFilterFragments)
{
    struct Caso {
        QList<QPair<QString, QString>> colunas;
        // A pointer to member lets each row name the context fragment it checks; the loop reads it
        // from its own engine with ctx.*c.filtro.
        QString CalculationContext::*filtro;
        QString esperado;
    };
    auto col = [](const char* c, const char* v) { return QPair<QString, QString>(QString::fromLatin1(c), QString::fromLatin1(v)); };
    // Lists split at commas and their entries at dots, and the entries are joined with "or":
    // department "1.2.3" is company 1, dealership 2, department 3; group 'ZLT.1' is brand ZLT,
    // group 1; category "1.3" is company 1, category 3. An empty transaction list does not mean no
    // filter: it falls back to the transaction type and subtype, where ignoring internal sales
    // reduces ('N','I') to ('N'). An empty group, category or seller type adds no text at all.
    const QList<Caso> casos = {
        {{col("TIPO_COMISSAO", "A")}, &CalculationContext::sPvFiltro_TipoComissao,
         QStringLiteral(" and FNV.TIPO_VENDEDOR = 'A'")},
        {{col("TIPO_COMISSAO", "")}, &CalculationContext::sPvFiltro_TipoComissao, QString()},
        {{col("TRANSACAO_VENDA", ""), col("IGNORAR_VENDAS_INTERNAS", "N")}, &CalculationContext::sPvFiltro_TransacaoVenda,
         QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N','I')) ")},
        {{col("TRANSACAO_VENDA", ""), col("IGNORAR_VENDAS_INTERNAS", "S")}, &CalculationContext::sPvFiltro_TransacaoVenda,
         QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N')) ")},
        // A list wins over the internal-sales switch.
        {{col("TRANSACAO_VENDA", "'P01','P02'"), col("IGNORAR_VENDAS_INTERNAS", "S")},
         &CalculationContext::sPvFiltro_TransacaoVenda, QStringLiteral(" and (  (TT.TIPO_TRANSACAO in ('P01', 'P02'))  )")},
        {{col("TRANSACAO_DEVOLUCAO", "")}, &CalculationContext::sPvFiltro_TransacaoDev,
         QStringLiteral("   and (TT.TIPO = 'E'    and  TT.SUBTIPO_TRANSACAO = 'D') ")},
        {{col("TRANSACAO_DEVOLUCAO", "'D02'")}, &CalculationContext::sPvFiltro_TransacaoDev,
         QStringLiteral(" and (  (TT.TIPO_TRANSACAO in ('D02'))  )")},
        {{col("DEPARTAMENTO", "1.1.3,1.2.3")}, &CalculationContext::sPvFiltro_Departamento,
         QStringLiteral(" and (FMC.EMPRESA = 1 and FMC.REVENDA = 1 and FMC.DEPARTAMENTO = 3 or FMC.EMPRESA = 1 and "
                        "FMC.REVENDA = 2 and FMC.DEPARTAMENTO = 3)")},
        {{col("GRUPO", "'ZLT.1','ZTR.4'")}, &CalculationContext::sPvFiltro_Grupo,
         QStringLiteral(" and exists (select 1             from PEC_GRUPO             where MARCA = PIE.MARCA          "
                        "     and GRUPO = PIE.GRUPO                and  (MARCA = 'ZLT' and GRUPO = 1 or MARCA = 'ZTR' and "
                        "GRUPO = 4))")},
        {{col("CATEGORIA", "1.1,1.3")}, &CalculationContext::sPvFiltro_Categoria,
         QStringLiteral(" and exists (select 1             from PEC_CATEGORIA             where EMPRESA = PIE.EMPRESA  "
                        "             and CATEGORIA = PIE.CATEGORIA                and  (EMPRESA = 1 and CATEGORIA = 1 or "
                        "EMPRESA = 1 and CATEGORIA = 3))")},
        {{col("GRUPO", "")}, &CalculationContext::sPvFiltro_Grupo, QString()},
        {{col("INCIDENCIA", "I")}, &CalculationContext::sPvFiltro_vendedores,
         QStringLiteral(" and (  (USU.USUARIO in ('11', '12'))  )")},
        {{col("INCIDENCIA", "D"), col("EQUIPE_VENDEDORES", "")}, &CalculationContext::sPvFiltro_vendedores, QString()},
    };
    for (const Caso& c : casos) {
        // A new fixture for each case, so that the columns one case sets do not carry over into
        // the next, as le would keep them.
        Montagem m;
        m.le(c.colunas);
        EXPECT_EQ(m.motor.ctx.*c.filtro, c.esperado) << c.colunas.first().first.toStdString() << " = "
                                                     << c.colunas.first().second.toStdString();
    }
}

TEST(CalculoPecas, PromotionTestByDatabaseKind)
{
    // INSTR gives the position of the first match, or 0 when there is none, so "> 0" means that
    // the department appears in the promotion's list. The three brackets after it close this
    // condition, the inner exists and the outer one.
    const QString oracle = QStringLiteral(
        " and (INSTR(PPR.DEPARTAMENTOS_VALIDADE, cast(DEP.DEPARTAMENTO as varchar(3)),1,1) > 0)))  ");
    // CHARINDEX takes the sought text first, the reverse of INSTR. In SQL '''' is a single quote
    // character, so department 3 is looked up as '3' with its quotes, which does not match inside
    // '13'.
    const QString sqlServer = QStringLiteral(
        " and (CHARINDEX(''''+cast(DEP.DEPARTAMENTO as varchar(3))+'''', DEPARTAMENTOS_VALIDADE)  > 0))) ");
    // "N" asks for sales outside a promotion and "P" for sales within one. Any other value tried
    // here, "T" or empty, adds no promotion test.
    struct Caso {
        const char* banco;
        const char* tipoVenda;
        QString esperado;
    } casos[] = {
        {"ORACLE", "N", QStringLiteral(" and not exists (") + kPromocao + oracle},
        {"ORACLE", "P", QStringLiteral(" and  exists (") + kPromocao + oracle},
        {"SQLSERVER", "N", QStringLiteral(" and not exists (") + kPromocao + sqlServer},
        {"SQLSERVER", "P", QStringLiteral(" and  exists (") + kPromocao + sqlServer},
        {"ORACLE", "T", QString()},
        {"SQLSERVER", "", QString()},
    };
    for (const Caso& c : casos) {
        Montagem m{QString::fromLatin1(c.banco)};
        m.le({{QStringLiteral("TIPO_VENDA"), QString::fromLatin1(c.tipoVenda)}});
        EXPECT_EQ(m.motor.ctx.sPvFiltro_TipoVendaPecas, c.esperado) << c.banco << " " << c.tipoVenda;
        // Sales by invoice and by item carry it, after the seller type and
        // before the transactions; returns test their sale's invoice.
        if (!c.esperado.isEmpty()) {
            // The suffix is the promotion test joined directly to the transaction filter, so any
            // text placed between or after them fails here.
            for (const QString* q : {&m.po().sPvSql_VendaPecas, &m.po().sPvSql_VendaPecasItem})
                EXPECT_TRUE(q->endsWith(c.esperado + m.motor.ctx.sPvFiltro_TransacaoVenda)) << c.banco << c.tipoVenda;
            // In the returns statement FMC is the return and FMC1 the sale it refers to, so the
            // same fragment is expected with its alias changed. The replacement works on a copy
            // because it alters the string in place.
            EXPECT_TRUE(m.po().sPvSql_DevolucoesPecas.contains(QString(c.esperado).replace(QStringLiteral("FMC."),
                                                                                          QStringLiteral("FMC1."))))
                << c.banco << c.tipoVenda;
        }
    }
    // The period by the database kind's date literals.
    Montagem sql{QStringLiteral("SQLSERVER")};
    // The defaults are enough for checking the period: its last day, 31 March, must appear as
    // "before 2025-04-01" in the SQL Server literal.
    sql.le({});
    EXPECT_TRUE(sql.po().sPvSql_VendaPecas.contains(
        QStringLiteral("   and (FMC.DTA_ENTRADA_SAIDA >= convert(datetime,'2025-03-01',120) and "
                       "FMC.DTA_ENTRADA_SAIDA < convert(datetime,'2025-04-01',120))")));
}

TEST(CalculoPecas, GroupAndCategoryAsFiltersGroupingColumnsAndGridColumns)
{
    // Group and category columns go between the head of a grouping text and this tail, so the
    // expected text is head, optional columns, tail, both by invoice and by item.
    const QString cauda = QStringLiteral("          FMC.DTA_ENTRADA_SAIDA, FMC.CLIENTE, TT.TIPO ");
    const QString porNota = QStringLiteral(
        " group by USU.USUARIO, USU.NOME, DEP.DEPARTAMENTO, DEP.NOME, FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL,  "
        "          FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.FATOPERACAO, FMC.CONTATO, ");
    const QString porItem = QStringLiteral(
        " group by USU.USUARIO, USU.NOME, DEP.DEPARTAMENTO, DEP.NOME, FMI.EMPRESA, FMI.REVENDA, FMI.NUMERO_NOTA_FISCAL,  "
        "          FMI.SERIE_NOTA_FISCAL, FMI.TIPO_TRANSACAO, FMI.CONTADOR, FMI.ORDEM, PIE.ITEM_EDICAO, FMC.FATOPERACAO,  "
        "         FMC.CONTATO,");

    // A rule with neither group nor category: the head and tail meet directly, and the matching
    // columns appear neither in the select list nor in the grid.
    Montagem nada;
    nada.le({});
    EXPECT_EQ(nada.po().sPvGroupBy, porNota + cauda);
    EXPECT_EQ(nada.po().sPvGroupByItem, porItem + cauda);
    EXPECT_FALSE(nada.po().sPvSql_VendaPecas.contains(QStringLiteral("PIE.GRUPO, ")));
    // The default of true makes this fail for a column that was never touched, so it proves an
    // explicit call to hide it.
    EXPECT_FALSE(nada.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.DES_GRUPO"), true));
    EXPECT_FALSE(nada.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.DES_CATEGORIA"), true));
    EXPECT_FALSE(nada.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.ITEM_ESTOQUE"), true));  // by invoice
    // Without a default a missing entry reads as false, so here the column must have been shown
    // explicitly.
    EXPECT_TRUE(nada.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.VAL_COMISSAO")));
    EXPECT_TRUE(nada.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.PER_COMISSAO")));

    Montagem ambos;
    ambos.le({{QStringLiteral("GRUPO"), QStringLiteral("'ZLT.1'")},
              {QStringLiteral("CATEGORIA"), QStringLiteral("1.1")},
              {QStringLiteral("TIPO_CALCULO"), QStringLiteral("I")}});
    // The group comes before the category. The same text serves the select list and both grouping
    // texts, because a plain column selected beside sums has to be grouped by as well.
    const QString colunas = QStringLiteral(" PIE.GRUPO,   PIE.CATEGORIA, ");
    EXPECT_EQ(ambos.po().sPvGroupBy, porNota + colunas + cauda);
    EXPECT_EQ(ambos.po().sPvGroupByItem, porItem + colunas + cauda);
    for (const QString* q : {&ambos.po().sPvSql_VendaPecas, &ambos.po().sPvSql_VendaPecasItem,
                             &ambos.po().sPvSql_DevolucoesPecas}) {
        // The columns sit right after TT.TIPO and before the aggregated descriptions in each of
        // the three statements.
        EXPECT_TRUE(q->contains(QStringLiteral("TT.TIPO, ") + colunas + QStringLiteral("       max((select DES_GRUPO")));
        EXPECT_TRUE(emOrdem(*q, {ambos.motor.ctx.sPvFiltro_Departamento, ambos.motor.ctx.sPvFiltro_Grupo,
                                 ambos.motor.ctx.sPvFiltro_Categoria}));
    }
    EXPECT_TRUE(ambos.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.DES_GRUPO")));
    EXPECT_TRUE(ambos.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.DES_CATEGORIA")));
    EXPECT_TRUE(ambos.colunas.visiveis.value(QStringLiteral("vwAnaliticoPecas.ITEM_ESTOQUE")));
    // The rule's calculation type reaches the statements' record unchanged.
    EXPECT_EQ(ambos.po().sPvTipoCalculoPecas, QStringLiteral("I"));
}

TEST(CalculoPecas, SalesStatementsByInvoiceAndByItem)
{
    Montagem m;
    m.le({{QStringLiteral("TIPO_COMISSAO"), QStringLiteral("N")},
          {QStringLiteral("DEPARTAMENTO"), QStringLiteral("1.1.3")},
          {QStringLiteral("TIPO_VENDA"), QStringLiteral("P")}});
    const auto& c = m.motor.ctx;
    // Comes from the constructor's "1.1", not from the department list set above, which yields a
    // fragment of its own.
    const QString revendas = QStringLiteral("   and ( (FMC.EMPRESA = 1 and FMC.REVENDA = 1))");
    // Every instant of the period's days.
    const QString periodo = QStringLiteral("   and (FMC.DTA_ENTRADA_SAIDA >= to_date('01/03/2025','dd/mm/yyyy') and "
                                           "FMC.DTA_ENTRADA_SAIDA < to_date('01/04/2025','dd/mm/yyyy'))");
    // The sale value is items plus freight less discount: 100 with 10 of freight and 5 of discount
    // gives 105. The coalesce calls matter because a sum over nothing but nulls is null and would
    // turn the whole value null; with them a missing freight or discount counts as 0.
    const QString valores = QStringLiteral(
        "(sum(FMI.VAL_TOTAL_REAL_ITEM) + sum(coalesce(FMI.VAL_FRETE,0)) - sum(coalesce(FMI.VAL_DESCONTO,0))) VALOR_VENDA, "
        "       sum(coalesce(FMI.VAL_DESCONTO,0)) VALOR_DESCONTO,        sum(FMI.VAL_CUSTO_REPOSICAO) CUSTO_REPOSICAO,   "
        "     sum(FMI.VAL_CUSTO_MEDIO) CUSTO,        sum(FMI.QUANTIDADE) QUANTIDADE,        sum(FMI.VAL_FRETE) VAL_FRETE, "
        "       sum(FMI.VAL_FRETE_PF) VAL_FRETE_PF,        sum(FMI.VAL_ICMS) VAL_ICMS,        sum(FMI.VAL_PIS)  VAL_PIS,   "
        "     sum(FMI.VAL_COFINS) VAL_COFINS,        sum(FMI.VAL_IPI) VAL_IPI ");
    // The order is part of the check: joins first, then the fixed conditions on status and
    // receipts, then dealership, period and holidays, and last the rule's own filters. The invoice
    // and item statements are held to this one list.
    const QStringList condicoes = {
        QStringLiteral("FMC.EMPRESA = FMI.EMPRESA"), QStringLiteral("FMC.CONTADOR = FMI.CONTADOR"),
        QStringLiteral("FMC.EMPRESA = FNV.EMPRESA"), QStringLiteral("FMC.CONTADOR = FNV.CONTADOR"),
        QStringLiteral("FNV.VENDEDOR = VEN.VENDEDOR"), QStringLiteral("VEN.USUARIO  = USU.USUARIO"),
        QStringLiteral("FMC.DEPARTAMENTO = DEP.DEPARTAMENTO"), QStringLiteral("FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO"),
        QStringLiteral("FMI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE"), QStringLiteral("    and FMC.STATUS = 'F' "),
        QStringLiteral("    and (FMC.NOTA_REFERENTE_CUPOM  <> 'S' or FMC.NOTA_REFERENTE_CUPOM is null) "), revendas,
        periodo, m.motor.FiltroFerias(), c.sPvFiltro_Departamento, c.sPvFiltro_TipoComissao,
        c.sPvFiltro_TipoVendaPecas, c.sPvFiltro_TransacaoVenda};

    const QString& nota = m.po().sPvSql_VendaPecas;
    EXPECT_TRUE(emOrdem(nota, QStringList{QStringLiteral(" select USU.USUARIO VENDEDOR,        USU.NOME NOME_VENDEDOR,"),
                                          QStringLiteral("FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL NRO_DOCUMENTO"),
                                          QStringLiteral("FMC.DTA_ENTRADA_SAIDA DTA_VENDA"), valores,
                                          QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_ITEM FMI,   "
                                                         "     FAT_NOTAS_VENDEDOR FNV,        FAT_VENDEDOR VEN,        "
                                                         "GER_DEPARTAMENTO DEP,        PEC_ITEM_ESTOQUE PIE,        "
                                                         "GER_USUARIO USU,        FAT_TIPO_TRANSACAO TT ")} +
                                  condicoes));
    // The statement ends with the transaction filter; the grouping text is held apart, in
    // sPvGroupBy and sPvGroupByItem.
    EXPECT_TRUE(nota.endsWith(c.sPvFiltro_TransacaoVenda));
    // The item code would split an invoice into one row per item, so it belongs to the by-item
    // statement alone.
    EXPECT_FALSE(nota.contains(QStringLiteral("ITEM_EDICAO")));

    // Takes the document's number and series from the item table and adds the line order and item
    // code, while the sums and conditions stay those of the invoice statement.
    const QString& item = m.po().sPvSql_VendaPecasItem;
    EXPECT_TRUE(emOrdem(item, QStringList{QStringLiteral("FMI.EMPRESA,        FMI.REVENDA,        FMI.NUMERO_NOTA_FISCAL, "),
                                          QStringLiteral("FMI.CONTADOR,        FMI.ORDEM,        PIE.ITEM_EDICAO ITEM_ESTOQUE, "),
                                          QStringLiteral("FMI.NUMERO_NOTA_FISCAL || '-' || FMI.SERIE_NOTA_FISCAL NRO_DOCUMENTO"),
                                          valores,
                                          QStringLiteral("   from FAT_MOVIMENTO_ITEM FMI,        FAT_MOVIMENTO_CAPA FMC,   ")} +
                                  condicoes));
    EXPECT_TRUE(item.endsWith(c.sPvFiltro_TransacaoVenda));
}

TEST(CalculoPecas, ReturnsStatementTakesTheReturnsDocumentsAndTheSalesSellers)
{
    Montagem m;
    m.le({{QStringLiteral("TIPO_COMISSAO"), QStringLiteral("N")},
          {QStringLiteral("TRANSACAO_VENDA"), QStringLiteral("'P01'")},
          {QStringLiteral("TIPO_VENDA"), QStringLiteral("N")},
          {QStringLiteral("CATEGORIA"), QStringLiteral("1.1")}});
    const auto& c = m.motor.ctx;
    // FMC is the return and FMC1 the sale, linked by the return's FATOPERACAO_ORIGINAL. Items,
    // department, status and period come from the return; sellers and the holiday date come from
    // the sale, so the people who sold answer for what comes back.
    const QString& dev = m.po().sPvSql_DevolucoesPecas;
    EXPECT_TRUE(emOrdem(dev, {QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC1,        FAT_MOVIMENTO_CAPA FMC,        "
                                             "FAT_MOVIMENTO_ITEM FMI,        PEC_ITEM_ESTOQUE PIE,        GER_DEPARTAMENTO "
                                             "DEP,        FAT_NOTAS_VENDEDOR FNV,        FAT_VENDEDOR VEN,        "
                                             "GER_USUARIO USU,        FAT_TIPO_TRANSACAO TT "),
                              QStringLiteral("FMC.FATOPERACAO_ORIGINAL  = FMC1.FATOPERACAO"),
                              QStringLiteral("FMC.CONTADOR = FMI.CONTADOR"), QStringLiteral("FMC1.CONTADOR = FNV.CONTADOR"),
                              QStringLiteral("FMC.DEPARTAMENTO = DEP.DEPARTAMENTO"), QStringLiteral("FMC.STATUS = 'F'"),
                              QStringLiteral("(FMC1.NOTA_REFERENTE_CUPOM  <> 'S' or FMC1.NOTA_REFERENTE_CUPOM is null)"),
                              QStringLiteral("(FMC.DTA_ENTRADA_SAIDA >="),
                              m.motor.FiltroFerias(QStringLiteral("FMC1.DTA_ENTRADA_SAIDA")), c.sPvFiltro_TransacaoDev, c.sPvFiltro_Categoria, c.sPvFiltro_TipoComissao,
                              QStringLiteral("   and not exists (select 1                      from FAT_MOVIMENTO_SERVICO "
                                             "FMS                     where FMS.EMPRESA = FMC1.EMPRESA")}));
    // The closing condition drops a return whose sale also has rows in FAT_MOVIMENTO_SERVICO.
    EXPECT_TRUE(dev.endsWith(QStringLiteral("and FMS.CONTADOR = FMC1.CONTADOR)")));
    // The rule's sales filters hold for the returned sale, not the return.
    EXPECT_TRUE(dev.contains(QStringLiteral("TT.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO ") + c.sPvFiltro_TransacaoVenda +
                             u')'));
    // The promotion is judged on the day of the sale, so a return made after the promotion ended
    // is still matched with it. The next check rules out a second test on the return's own date.
    EXPECT_TRUE(dev.contains(QStringLiteral("FMC1.DTA_ENTRADA_SAIDA >= PPR.DTA_INICIO")));
    EXPECT_FALSE(dev.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA >= PPR.DTA_INICIO")));
    EXPECT_FALSE(dev.contains(QStringLiteral("ITEM_EDICAO")));
    // The seller rows may be tied to one of the two documents, but not to both at once.
    EXPECT_FALSE(dev.contains(QStringLiteral("FMC1.EMPRESA = FNV")) && dev.contains(QStringLiteral("FMC.EMPRESA = FNV")));
}

TEST(CalculoPecas, EmptyDealershipListSelectsNothing)
{
    // No list, no rule row: the condition on company 0 and dealership 0.
    Montagem m;
    // Overwrites the constructor's "1.1" with an empty list. Leaving the condition out in that
    // case would take in the sales of all dealerships, so the statements must carry the 0 and 0
    // condition instead.
    m.le({{QStringLiteral("EMPRESA_REVENDA"), QString()}});
    for (const QString* q : {&m.po().sPvSql_VendaPecas, &m.po().sPvSql_VendaPecasItem, &m.po().sPvSql_DevolucoesPecas,
                             &m.po().sPvSql_DevolucoesPecasItem})
        EXPECT_TRUE(q->contains(QStringLiteral("   and ( (FMC.EMPRESA = 0 and FMC.REVENDA = 0))"))) << q->toStdString();
}

TEST(CalculoPecas, FractionalQuantityRoundsHalvesToEven)
{
    // The exact halves are what set this rule apart from rounding away from zero: 2.5 gives 2 and
    // 0.5 gives 0, where the other rule gives 3 and 1. The values 3.5 and -1.5 go to the even
    // neighbours 4 and -2, and 2.4 and 2.6 simply go to the nearest.
    const struct {
        double quantidade;
        int inteira;
    } casos[] = {{2.5, 2}, {3.5, 4}, {2.4, 2}, {2.6, 3}, {-1.5, -2}, {0.5, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(CalculoPecas::quantidadeInteira(c.quantidade), c.inteira) << c.quantidade;
}
