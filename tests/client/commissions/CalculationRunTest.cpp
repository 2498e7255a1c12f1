// The run against the stand-in: scheme list, marked schemes, salespeople,
// paid schemes, active rules, display filters, per-rule totals, the paid
// weekly rest, the vacation filter, and the mends (refused queries, checked
// division, no re-entry, reset of GRAVAR, identity of reloaded rows, the
// salesperson list entering SQL only as numbers).
#include "tests/client/commissions/CalculoFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

// Key of the summary dataset: one row per scheme and salesperson. Values go in the same order, so
// {7, 7, 901, 900001} is company 7, dealership 7, scheme 901, salesperson 900001. Valor() finds a
// row by such a key, and the tests then read further fields of that row straight from the dataset,
// so the cursor must stay where Valor() left it.
const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");
// The summary key plus the rule, because a salesperson has one row for each rule that credits
// them. Lookups with this key need five values, the rule code last.
const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");

}  // namespace

// Scheme 905 counts as already paid (TIPO_CALCULO "R") and 901 as still to be computed. Loading
// must not mark anything: EXECUTA starts at "N" and changes only when the user marks.
TEST_F(Calculo, SchemeListShowsPaidSchemesAndMarksNone)
{
    motor->CarregaFormulas(QStringLiteral("C"));
    TClientDataSet& f = motor->cdsFormula;
    EXPECT_EQ(Valor(f, QStringLiteral("EMPRESA;FORMULA"), {7, 905}, QStringLiteral("TIPO_CALCULO")), QVariant("R"));
    // Reads the row the lookup above stopped at, so the description checked is that of 905. The
    // EXECUTA check further down reads 901 in the same way.
    EXPECT_EQ(f.FieldByName(QStringLiteral("DES_TIPO_CALCULO")).AsString(), QStringLiteral("Comissão Paga"));
    EXPECT_EQ(Valor(f, QStringLiteral("EMPRESA;FORMULA"), {7, 901}, QStringLiteral("DES_TIPO_CALCULO")),
              QVariant(QStringLiteral("Calcular Período")));
    EXPECT_EQ(f.FieldByName(QStringLiteral("EXECUTA")).AsString(), QStringLiteral("N"));

    motor->MarcaTodas(true);
    for (f.First(); !f.Eof(); f.Next())
        EXPECT_EQ(f.FieldByName(QStringLiteral("EXECUTA")).AsString(), QStringLiteral("S"));

    // A type without schemes gives an open dataset with no rows, not a closed one, so code that
    // loops over the list needs no special case.
    motor->CarregaFormulas(QStringLiteral("L"));
    EXPECT_TRUE(f.Active());
    EXPECT_TRUE(f.IsEmpty());
}

TEST_F(Calculo, NothingMarkedOrNoPeriodIsAWarning)
{
    // No scheme is marked, so the run ends with a message before computing. The two spaces in the
    // expected text belong to it and are compared literally.
    Marca({});
    EXPECT_EQ(motor->Executar().message, QStringLiteral("O campo código da fórmula  deve ser preenchido."));
    Marca({901});
    // Scheme 901 is marked so that the scheme check passes and the period is all that is missing.
    // A date of 0 counts as not filled in, and the result is a Warning, not an Error.
    motor->inputs.dataFim = 0;
    const RunResult r = motor->Executar();
    EXPECT_EQ(r.kind, RunResult::Warning);
    EXPECT_EQ(r.message, QStringLiteral("O campo período  deve ser preenchido."));
}

TEST_F(Calculo, ComputedSchemeGivesSummaryRuleRowsAndGravar)
{
    // Each entry is one document: salesperson, sales, profit, commission. Ana (900001) has two,
    // 1000 + 3000 in sales and 100.5 + 20 in commission, and Bruno (900002) has one, so three
    // documents must end as two rows.
    CalculadorV({{900001, 1000, 250, 100.5}, {900001, 3000, 500, 20}, {900002, 500, 50, 7.25}});
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(Gravar(901));

    TClientDataSet& regra = motor->cdsRegraComissao;
    EXPECT_EQ(regra.RecordCount(), 2);
    // Two documents of one salesperson in one rule: one row with their sums.
    const QVariantList ana{7, 7, 901, 900001, 9001};
    EXPECT_EQ(Valor(regra, kRegra, ana, QStringLiteral("TOTAL_VENDAS")).toDouble(), 4000);
    EXPECT_EQ(regra.FieldByName(QStringLiteral("TOTAL_QTDE")).AsInteger(), 2);
    // The percentage is worked out from the summed amounts, not averaged over the documents: 250 /
    // 1000 is 25 % and 500 / 3000 is 16.67 %, whose mean of 20.83 would be wrong.
    EXPECT_EQ(regra.FieldByName(QStringLiteral("PER_LUCRO")).AsFloat(), 18.75);  // 750 / 4000
    EXPECT_EQ(regra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), 120.5);
    EXPECT_EQ(regra.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat(), 120.5);
    EXPECT_EQ(regra.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("ANA TESTE"));
    EXPECT_EQ(regra.FieldByName(QStringLiteral("CPF")).AsString(), QStringLiteral("12345678901"));  // as stored
    EXPECT_EQ(regra.FieldByName(QStringLiteral("DES_TIPO_REGRA")).AsString(), QStringLiteral("VEÍCULOS"));
    EXPECT_EQ(regra.FieldByName(QStringLiteral("VERBA")).AsString(), QStringLiteral("VB01"));

    TClientDataSet& resumo = motor->cdsResumo;
    EXPECT_EQ(resumo.RecordCount(), 2);
    EXPECT_EQ(Valor(resumo, kResumo, {7, 7, 901, 900001}, QStringLiteral("TOTAL_SALARIO")).toDouble(), 120.5);
    // The summary shows the CPF with its punctuation, while the per-rule row above keeps the bare
    // digits. Code that compares the two datasets by CPF has to allow for this.
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("CPF")).AsString(), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("EMPRESA_USUARIO")).AsInteger(), 7);
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("TOTAL_DSR")).AsFloat(), 0);
    EXPECT_EQ(Valor(resumo, kResumo, {7, 7, 901, 900002}, QStringLiteral("TOTAL_COMISSAO")).toDouble(), 7.25);
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("CPF")).AsString(), QStringLiteral("000.000.000-00"));  // no CPF
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("EMPRESA_USUARIO")).AsInteger(), 0);  // no default dealership
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("TOTAL_EXTRA")).AsVariant(), QVariant(0.0));  // null made 0

    // The screen heard of it: panel, texts, views.
    EXPECT_TRUE(painel.textos.contains(QStringLiteral("Fórmula => FORMULA TESTE")));
    EXPECT_TRUE(painel.textos.contains(QStringLiteral("Regra   => REGRA VEICULOS TESTE")));
    EXPECT_GE(painel.escondido, 1);
    // Each counter is exactly 1: a run detaches the views once, attaches them again once and
    // totals them once.
    EXPECT_EQ(vistas.soltas, 1);
    EXPECT_EQ(vistas.presas, 1);
    EXPECT_EQ(vistas.totalizadas, 1);
}

// A calculator registered for kind "D" must stay uncalled, and neither a rule row nor a panel text
// may come from such a rule. The weekly rest is worked out for the summary instead, as the rest
// tests below show.
TEST_F(Calculo, KindDIsNeverARuleRow)
{
    bool chamado = false;
    motor->calculators().add(QStringLiteral("D"), [&](commissions::CalculationEngine&, int) { chamado = true; });
    CalculadorV({{900001, 1000, 100, 10}});
    motor->setRecording(true);
    Marca({901});
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_FALSE(chamado);
    TClientDataSet& regra = motor->cdsRegraComissao;
    for (regra.First(); !regra.Eof(); regra.Next())
        EXPECT_EQ(regra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), 9001);
    EXPECT_TRUE(painel.textos.filter(QStringLiteral("DSR TESTE")).isEmpty());
}

// The limit is inclusive: 1000 salespeople run, and more than that stops the scheme. No document
// is credited here, so the 1000 summary rows come from the scheme's own list of salespeople and
// not from what they earned.
TEST_F(Calculo, ThousandSalespeopleRunAndOneMoreStops)
{
    CalculadorV({});
    Marca({906});
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_EQ(motor->cdsResumo.RecordCount(), 1000);
    EXPECT_TRUE(Gravar(906));

    Marca({907});
    const RunResult r = motor->Executar();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_EQ(r.message, QStringLiteral("Fórmula 907 possui mais de 1000 vendedores associados!\r\n"
                                        "Altere a fórmula para limitar o número de vendedores."));
    // The stopped scheme must not stay marked for saving, since GRAVAR is what separates finished
    // schemes from the rest.
    EXPECT_FALSE(Gravar(907));
}

TEST_F(Calculo, SchemeWithoutSalespeopleStops)
{
    Marca({909});
    EXPECT_EQ(motor->Executar().message, QStringLiteral("Fórmula 909 não possui vendedor cadastrado !"));
}

TEST_F(Calculo, BadSalespersonListIsAnErrorNamingTheSchemeAndNeverReachesSql)
{
    CalculadorV({});
    // Recording is switched on before the run so that every statement sent during it can be
    // searched for the list's text. The list is read as whole numbers first, so the bad one ends
    // the scheme before it becomes part of a query.
    motor->setRecording(true);
    Marca({908});
    const RunResult r = motor->Executar();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_EQ(r.message, QStringLiteral("Fórmula 908 possui vendedor inválido na lista: '1) or (1=1'."));
    for (const QString& sql : motor->recordedStatements())
        EXPECT_FALSE(sql.contains(QStringLiteral("1=1"))) << sql.toStdString();
    // The summary may be closed or open and empty; both mean that no row was produced. Active() is
    // tested first so that IsEmpty() is asked only of an open dataset.
    EXPECT_FALSE(motor->cdsResumo.Active() && !motor->cdsResumo.IsEmpty());
}

TEST_F(Calculo, PaidSchemeIsReloadedWithGravarFalse)
{
    bool calculou = false;
    // The calculator only raises a flag. A paid scheme is read back from its stored rows, so the
    // flag must stay down even though the scheme has a rule of kind V.
    motor->calculators().add(QStringLiteral("V"), [&](commissions::CalculationEngine&, int) { calculou = true; });
    Marca({905});
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_FALSE(calculou);
    // The run succeeds and GRAVAR is still false: success alone does not set it, only a scheme
    // computed in this run gets it.
    EXPECT_FALSE(Gravar(905));

    TClientDataSet& resumo = motor->cdsResumo;
    ASSERT_EQ(resumo.RecordCount(), 1);
    EXPECT_EQ(Valor(resumo, kResumo, {7, 7, 905, 900001}, QStringLiteral("TOTAL_SALARIO")).toDouble(), 300.25);
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("TOTAL_PECAS")).AsFloat(), 50);
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("TOTAL_EXTRA")).AsFloat(), 0);

    // The paid rule table keeps no identity: it comes from the user.
    TClientDataSet& regra = motor->cdsRegraComissao;
    ASSERT_EQ(regra.RecordCount(), 2);
    EXPECT_EQ(Valor(regra, kRegra, {7, 7, 905, 900001, 9001}, QStringLiteral("TOTAL_COMISSAO")).toDouble(), 250.25);
    EXPECT_EQ(regra.FieldByName(QStringLiteral("CPF")).AsString(), QStringLiteral("12345678901"));
    EXPECT_EQ(regra.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString(), QStringLiteral("F1"));
    EXPECT_EQ(regra.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("ANA TESTE"));

    // The documents come back too, each kind in its own dataset: two vehicles and one parts
    // document.
    EXPECT_EQ(motor->cdsAnaliticoVeiculo.RecordCount(), 2);
    EXPECT_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VEICULO"), {QStringLiteral("V1")},
                    QStringLiteral("VAL_COMISSAO"))
                  .toDouble(),
              150.25);
    EXPECT_EQ(motor->cdsAnaliticoPecas.RecordCount(), 1);
}

TEST_F(Calculo, InactiveRulesRunOnlyWithoutTheOption)
{
    CalculadorV({{900001, 1000, 100, 10}});
    Marca({902});
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_FALSE(motor->cdsResumo.Active());  // no rule: nothing but GRAVAR
    EXPECT_TRUE(Gravar(902));

    // The marking of 902 outlives the first run, so the option is the only thing that changes
    // between the two runs. With it off, the inactive rule 9002 is computed and its commission of
    // 10 appears.
    motor->inputs.chkSoAtivas = false;
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, {7, 7, 902, 900001, 9002}, QStringLiteral("TOTAL_COMISSAO")).toDouble(),
              10);
}

TEST_F(Calculo, ShowZeroFiltersAlsoAfterClearingTheOptions)
{
    // Ana earns 10, Bruno nothing.
    CalculadorV({{900001, 1000, 100, 10}, {900002, 500, 10, 0}});
    Marca({901});

    // The two options act independently: the first decides on Bruno's summary row, the second on
    // his per-rule row. With {false, true} the summary shows Ana alone while the rules still show
    // both.
    struct Caso {
        bool vendedoresZerados, regrasZeradas;
        int resumo, regras;
    } casos[] = {{true, true, 2, 2}, {false, true, 1, 2}, {true, false, 2, 1}, {false, false, 1, 1}};
    for (const Caso& c : casos) {
        motor->inputs.chkMostrarZerados = c.vendedoresZerados;
        motor->inputs.chkMostrarRegrasZeradas = c.regrasZeradas;
        ASSERT_TRUE(motor->Executar().ok());
        EXPECT_EQ(motor->cdsResumo.RecordCount(), c.resumo) << c.vendedoresZerados << c.regrasZeradas;
        EXPECT_EQ(motor->cdsRegraComissao.RecordCount(), c.regras) << c.vendedoresZerados << c.regrasZeradas;
    }

    // "&Limpar" unchecks every option: inactive rules come in, zero rows hide.
    motor->inputs.limpaOpcoes();
    Marca({901, 902});
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_EQ(motor->cdsResumo.RecordCount(), 2);  // Ana in both schemes
    EXPECT_EQ(motor->cdsRegraComissao.RecordCount(), 2);
    // The filter hides rows and does not delete them. Without it there are three: Ana and Bruno in
    // 901, and Ana in 902.
    motor->cdsResumo.SetFiltered(false);
    EXPECT_EQ(motor->cdsResumo.RecordCount(), 3);
}

TEST_F(Calculo, KindCodesFeedTheirTotals)
{
    Marca({901});
    motor->inputs.chkSoAtivas = true;
    // Each kind code alone on a fresh per-rule row: sales 1000, profit 200,
    // discount 0, paid 0, quantity 3, services 30, parts 40, franchise 50.
    struct Caso {
        // The kind code passed to GravaRegraComissao, followed by the totals it must feed or leave
        // at zero. For "ND" the services amount of 30 lands in TOTAL_COMISSAO_DIRETA, and "ZZ", an
        // unknown code, feeds none of the specific totals listed.
        const char* tipo;
        std::vector<std::pair<const char*, double>> totais;
    } casos[] = {
        {"NN", {{"TOTAL_VENDA_NORMAL", 1000}, {"TOTAL_LUCRO_NORMAL", 200}, {"TOTAL_PECAS", 0}}},
        {"ND", {{"TOTAL_VENDA_DIRETA", 1000}, {"TOTAL_LUCRO_DIRETA", 200}, {"TOTAL_COMISSAO_DIRETA", 30}}},
        {"UN", {{"TOTAL_VENDA_USADOS", 1000}, {"TOTAL_LUCRO_USADOS", 200}, {"TOTAL_VENDA_NORMAL", 0}}},
        {"UC", {{"TOTAL_COMPRA_USADOS", 1000}, {"TOTAL_VENDA_USADOS", 0}}},
        {"OS", {{"TOTAL_PECAS", 40}, {"TOTAL_SERVICOS", 30}, {"TOTAL_FRANQUIA", 50}}},
        {"VP", {{"TOTAL_PECAS", 40}, {"TOTAL_SERVICOS", 30}, {"TOTAL_FRANQUIA", 50}}},
        {"OP", {{"TOTAL_PECAS", 40}, {"TOTAL_SERVICOS", 30}, {"TOTAL_FRANQUIA", 50}}},
        {"OF", {{"TOTAL_PECAS", 40}, {"TOTAL_SERVICOS", 30}, {"TOTAL_FRANQUIA", 50}}},
        {"BP", {{"TOTAL_PECAS", 40}, {"TOTAL_SERVICOS", 0}, {"TOTAL_FRANQUIA", 0}}},
        {"AG", {{"TOTAL_QTDE_CONTATOS", 3}, {"TOTAL_PECAS", 0}}},
        {"ZZ", {{"TOTAL_VENDA_NORMAL", 0}, {"TOTAL_PECAS", 0}, {"TOTAL_QTDE_CONTATOS", 0}}},
    };
    int regra = 0;
    motor->calculators().add(QStringLiteral("V"), [&](commissions::CalculationEngine& m, int) {
        for (const Caso& c : casos) {
            // The rule code is part of the row key, so changing it in the context opens a new row.
            // Under one code the amounts of all the kinds would add up in a single row and could
            // not be told apart.
            m.ctx.iPvCodRegra = ++regra;  // a row of its own per kind code
            m.GravaRegraComissao(QString::fromLatin1(c.tipo), 900001, 1000, 200, 0, 0, 3, 30, 40, 50, 12.5);
        }
    });
    ASSERT_TRUE(motor->Executar().ok());
    // The counter starts again so that the checks walk the cases in the order the calculator wrote
    // them: case n is in the row of rule n.
    regra = 0;
    for (const Caso& c : casos) {
        ++regra;
        ASSERT_TRUE(motor->cdsRegraComissao.Locate(kRegra, QVariantList{7, 7, 901, 900001, regra})) << c.tipo;
        TClientDataSet& r = motor->cdsRegraComissao;
        // The general totals are fed whatever the kind code is, even for "ZZ"; only the specific
        // ones depend on it.
        EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat(), 1000) << c.tipo;
        EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_LUCRO")).AsFloat(), 200) << c.tipo;
        EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_QTDE")).AsInteger(), 3) << c.tipo;
        EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), 12.5) << c.tipo;
        for (const auto& [campo, valor] : c.totais) {
            const TField& f = r.FieldByName(QString::fromLatin1(campo));
            // A total that the kind does not feed may be null on a per-rule row, so null is read
            // as 0 before comparing.
            EXPECT_EQ(f.IsNull() ? 0.0 : f.AsFloat(), valor) << c.tipo << " " << campo;
        }
    }
}

TEST_F(Calculo, CentsThatCancelOutLeaveNoRowAndCentsAddUpExactly)
{
    motor->calculators().add(QStringLiteral("V"), [](commissions::CalculationEngine& m, int) {
        // Ana: a sale of 0.30 and returns of 0.10 and 0.20, each with its
        // commission; everything comes to 0.
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, 0.30, 0, 0, 0, 1, 0, 0, 0, 0.30);
        // In plain doubles 0.30 - 0.10 - 0.20 leaves about -2.8e-17. That is not zero, so the
        // display filter would keep a row that shows 0,00; the running total has to come back to
        // the exact cent after each step.
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, -0.10, 0, 0, 0, -1, 0, 0, 0, -0.10);
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, -0.20, 0, 0, 0, -1, 0, 0, 0, -0.20);
        // Bruno: 0.10 + 0.70 = 0.80.
        m.GravaRegraComissao(QStringLiteral("NN"), 900002, 0.10, 0, 0, 0, 1, 0, 0, 0, 0.10);
        // A plain double sum gives 0.7999999999999999 here, and the comparisons below are exact,
        // so they fail unless the sum is brought to the cent.
        m.GravaRegraComissao(QStringLiteral("NN"), 900002, 0.70, 0, 0, 0, 1, 0, 0, 0, 0.70);
        m.FechaRegra({});
    });
    Marca({901});
    motor->inputs.chkMostrarZerados = false;
    motor->inputs.chkMostrarRegrasZeradas = false;
    ASSERT_TRUE(motor->Executar().ok());

    // The screen's filters ("TOTAL_SALARIO <> 0") keep Bruno alone.
    TClientDataSet& resumo = motor->cdsResumo;
    TClientDataSet& regra = motor->cdsRegraComissao;
    EXPECT_EQ(resumo.RecordCount(), 1);
    EXPECT_EQ(regra.RecordCount(), 1);
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(), 900002);

    // With the filters off, Ana's rows are there again: they exist with totals of exactly 0 and
    // were merely hidden.
    resumo.SetFiltered(false);
    regra.SetFiltered(false);
    struct Caso {
        int vendedor;
        double total;
    } casos[] = {{900001, 0.0}, {900002, 0.80}};
    for (const Caso& c : casos) {
        for (const char* campo : {"TOTAL_VENDAS", "TOTAL_VENDA_NORMAL", "TOTAL_COMISSAO", "TOTAL_SALARIO"})
            EXPECT_EQ(Valor(regra, kRegra, {7, 7, 901, c.vendedor, 9001}, QString::fromLatin1(campo)).toDouble(),
                      c.total)
                << c.vendedor << " " << campo;
        for (const char* campo : {"TOTAL_COMISSAO", "TOTAL_SALARIO"})
            EXPECT_EQ(Valor(resumo, kResumo, {7, 7, 901, c.vendedor}, QString::fromLatin1(campo)).toDouble(), c.total)
                << c.vendedor << " " << campo;
    }
}

TEST_F(Calculo, PercentagesKeepTheirLastValueWhenSalesReturnToZero)
{
    motor->calculators().add(QStringLiteral("V"), [](commissions::CalculationEngine& m, int) {
        // The discount percentage is taken on sales before discount: after the second document
        // that is 100 / (1500 + 100). The third call brings the sales to 0, which leaves nothing
        // to divide by, so both percentages stay as the second call left them, while amounts and
        // quantity do return to 0.
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, 1000, 250, 100, 0, 1, 0, 0, 0, 0);
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, 500, 50, 0, 0, 1, 0, 0, 0, 0);
        // 300 / 1500 = 20 %; 100 / 1600 = 6.25 %
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, -1500, -300, -100, 0, -2, 0, 0, 0, 0);
    });
    Marca({901});
    ASSERT_TRUE(motor->Executar().ok());
    TClientDataSet& r = motor->cdsRegraComissao;
    ASSERT_TRUE(r.Locate(kRegra, QVariantList{7, 7, 901, 900001, 9001}));
    EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat(), 0);
    EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_QTDE")).AsInteger(), 0);
    EXPECT_EQ(r.FieldByName(QStringLiteral("PER_LUCRO")).AsFloat(), 20);
    EXPECT_EQ(r.FieldByName(QStringLiteral("PER_DESCONTOS")).AsFloat(), 6.25);
}

TEST_F(Calculo, PercentagesAreRoundedHalvesToEven)
{
    motor->calculators().add(QStringLiteral("V"), [](commissions::CalculationEngine& m, int) {
        // 1 / 800 = 0.125 %, 9 / 1600 = 0.5625 %
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, 800, 1, 0, 0, 1, 0, 0, 0, 0);
        // Moves on to a second row, rule 1, so that the first row keeps its 0.125 % case unmixed.
        m.ctx.iPvCodRegra = 1;
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, 1591, 9, 9, 0, 1, 0, 0, 0, 0);
    });
    Marca({901});
    ASSERT_TRUE(motor->Executar().ok());
    TClientDataSet& r = motor->cdsRegraComissao;
    EXPECT_EQ(Valor(r, kRegra, {7, 7, 901, 900001, 9001}, QStringLiteral("PER_LUCRO")).toDouble(), 0.12);
    EXPECT_EQ(Valor(r, kRegra, {7, 7, 901, 900001, 1}, QStringLiteral("PER_DESCONTOS")).toDouble(), 0.56);
    // Still on the rule 1 row found above. The same amount of 9 gives 0.56 as a discount and 0.57
    // as profit because the bases differ: 1591 + 9 for the discount, 1591 alone for the profit.
    EXPECT_EQ(r.FieldByName(QStringLiteral("PER_LUCRO")).AsFloat(), 0.57);  // 0.56568 -> 0.57
}

TEST_F(Calculo, PaidWeeklyRestOnTopAndEmbedded)
{
    // 800 with 26 working days and 5 rest days: 800 / 26 * 5 = 153.846153...
    const double dsr = 800.0 / 26 * 5;
    // One commission of 800 serves both schemes, so the difference in the results comes from how
    // each scheme treats the rest.
    CalculadorV({{900001, 10000, 1000, 800}});
    struct Caso {
        int formula;
        double comissao, salario;
    } casos[] = {{903, 800, 800 + dsr}, {904, 800 - dsr, 800}};
    // In both schemes the salary is commission plus rest. Scheme 903 adds the rest on top: 800 +
    // 153.85 = 953.85. Scheme 904 takes it out of the commission: 646.15 + 153.85 = 800. The
    // stored values stay unrounded and only the displayed text has two decimals.
    for (const Caso& c : casos) {
        Marca({c.formula});
        ASSERT_TRUE(motor->Executar().ok());
        TClientDataSet& r = motor->cdsResumo;
        ASSERT_TRUE(r.Locate(kResumo, QVariantList{7, 7, c.formula, 900001}));
        EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("TOTAL_DSR")).AsFloat(), 153.84615384615384) << c.formula;
        EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_DSR")).DisplayText(), QStringLiteral("153,85"));
        EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), c.comissao) << c.formula;
        EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat(), c.salario) << c.formula;
        // The per-rule row itself carries no rest.
        EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, {7, 7, c.formula, 900001, 9001}, QStringLiteral("TOTAL_SALARIO"))
                      .toDouble(),
                  800);
    }
}

TEST_F(Calculo, CalendarCountsWorkingHalfTurnAndRestDays)
{
    // CalculaDiasDSR receives just the company and the dealership and takes the period from the
    // context, so the dates must be set there before the call.
    motor->ctx.tPvDataIni = dia(1);
    motor->ctx.tPvDataFim = dia(31);
    struct Caso {
        int revenda;
        double uteis, descanso;
    } casos[] = {{7, 26, 5}, {8, 24, 5}, {9, 0, 0}};  // 8: 23 + two half turns at 0.5
    for (const Caso& c : casos) {
        // Dealership 9 gives 0 and 0 without an exception. A caller that divides by the working
        // days has to deal with the zero itself, as the test with no working days shows for a
        // whole run.
        const commissions::DiasDSR d = motor->CalculaDiasDSR(7, c.revenda);
        EXPECT_EQ(d.uteis, c.uteis) << c.revenda;
        EXPECT_EQ(d.descanso, c.descanso) << c.revenda;
    }
}

TEST_F(Calculo, FirstAndLastVacationDayAreLeftOut)
{
    motor->setRecording(true);
    // FiltroFerias() is pasted as text between the last condition and the "order by", so it must
    // bring its own connective and cannot end the statement. The days asked for run from the 8th
    // to the 14th, two on either side of the vacation, so that a bound off by one day shows.
    const auto cds = motor->consulta(
        QStringLiteral("select FMC.DTA_ENTRADA_SAIDA   from GER_USUARIO USU,        (select DTA_CALENDARIO DTA_ENTRADA_SAIDA "
                       "from GER_CALENDARIO where EMPRESA = 7 and REVENDA = 7 and DTA_CALENDARIO between %1 and %2) FMC "
                       " where USU.USUARIO = 900001")
            .arg(dia(8))
            .arg(dia(14)) +
        motor->FiltroFerias() + QStringLiteral(" order by 1"));
    QList<int> dias;
    for (cds->First(); !cds->Eof(); cds->Next())
        dias << int(cds->Fields(0).AsFloat());
    // Vacation from the 10th to the 12th.
    EXPECT_EQ(dias, (QList<int>{dia(8), dia(9), dia(13), dia(14)}));
    // The filter is only text inside this query; building it must not send a statement of its own.
    EXPECT_EQ(motor->recordedStatements().size(), 1);
}

// --- Mends --------------------------------------------------------------------------

TEST_F(Calculo, RefusedQueryStopsTheRunWithTheRefusalInTheUsersWords)
{
    int creditados = 0;
    motor->calculators().add(QStringLiteral("V"), [&](commissions::CalculationEngine& m, int) {
        // The first query succeeds and its row is credited, so the run already holds partial
        // results when the second one is refused.
        TClientDataSet& busca = m.AbreBusca(QStringLiteral("select USUARIO from GER_USUARIO where USUARIO = 900001"));
        for (busca.First(); !busca.Eof(); busca.Next()) {
            m.GravaRegraComissao(QStringLiteral("NN"), busca.Fields(0).AsInteger(), 100, 10, 0, 0, 1, 0, 0, 0, 0);
            ++creditados;
        }
        // AbreBusca must throw here. Returning an empty dataset would let the calculator carry on
        // as if there were no sales, and the line after it reports exactly that.
        m.AbreBusca(QStringLiteral("select NADA from TABELA_QUE_NAO_EXISTE"));
        ADD_FAILURE() << "the refused query went on";
    });
    Marca({901});
    const RunResult r = motor->Executar();
    EXPECT_EQ(r.kind, RunResult::Error);
    // The engine's own text ("no such table") stays in the server's log.
    EXPECT_EQ(r.message, QStringLiteral("Erro ao executar fórmula: O banco de dados recusou a consulta."));
    EXPECT_EQ(creditados, 1);
    // A refused query must not leave the previous result within reach, or a later loop could
    // credit the same rows twice.
    EXPECT_EQ(motor->ctx.cdsBusca, nullptr);  // the earlier rows are gone
    EXPECT_FALSE(Gravar(901));
    EXPECT_EQ(vistas.presas, 1);  // the views are never left detached
}

TEST_F(Calculo, NoWorkingDaysStopsTheRunInsteadOfWritingInfinity)
{
    CalculadorV({{900001, 10000, 1000, 800}});
    Marca({903});
    // The period has no calendar days, so the working days come to 0 and 800 / 0 would be
    // infinity. The checked division stops the run with a message naming the company and
    // dealership instead.
    motor->inputs.dataIni = EncodeDate(2026, 5, 1);  // no calendar in May
    motor->inputs.dataFim = EncodeDate(2026, 5, 31);
    const RunResult r = motor->Executar();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_EQ(r.message, QStringLiteral("Erro ao executar fórmula: Divisão por zero no cálculo do DSR: o período não "
                                        "tem dias úteis no calendário da empresa 7 revenda 7."));
    TClientDataSet& resumo = motor->cdsResumo;
    // The filter is lifted so that hidden rows are examined too: no float field that is filled in
    // may hold an infinity or a NaN, even after a failed run.
    resumo.SetFiltered(false);
    for (resumo.First(); !resumo.Eof(); resumo.Next())
        for (int i = 0; i < resumo.FieldCount(); ++i) {
            if (resumo.Fields(i).DataType() == ftFloat && !resumo.Fields(i).IsNull()) {
                EXPECT_TRUE(std::isfinite(resumo.Fields(i).AsFloat())) << resumo.Fields(i).FieldName.toStdString();
            }
        }
}

TEST_F(Calculo, SecondRunIsRefusedWhileOneIsUnderWay)
{
    // Both variables are set from inside the calculator, while the outer run is still going, and
    // are checked once it has ended.
    RunResult dentro;
    bool emExecucao = false;
    motor->calculators().add(QStringLiteral("V"), [&](commissions::CalculationEngine& m, int) {
        emExecucao = m.emExecucao();
        // The nested call returns Busy at once, without an exception, and must leave the outer
        // run's datasets and GRAVAR alone.
        dentro = m.Executar();
    });
    Marca({901});
    EXPECT_FALSE(motor->emExecucao());
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_TRUE(emExecucao);
    EXPECT_EQ(dentro.kind, RunResult::Busy);
    EXPECT_FALSE(motor->emExecucao());
    EXPECT_TRUE(Gravar(901));  // the refused run changed nothing
}

TEST_F(Calculo, ResetClearsGravarSoAFailedSchemeIsNeverPaid)
{
    // The first run succeeds for both schemes, so GRAVAR is true for 903 before the second run
    // starts. Without a reset at the start of a run, that old value would survive the failure.
    CalculadorV({{900001, 1000, 100, 10}});
    Marca({901, 903});
    ASSERT_TRUE(motor->Executar().ok());
    EXPECT_TRUE(Gravar(901));
    EXPECT_TRUE(Gravar(903));

    // The same schemes again, the second one failing midway.
    motor->calculators().add(QStringLiteral("V"), [](commissions::CalculationEngine& m, int) {
        // Adding a calculator for "V" again replaces the earlier one. Only 903 fails, and 901 has
        // been completed by then.
        if (m.ctx.iPvCodFormula == 903)
            throw EMathError(QStringLiteral("falha no meio"));
    });
    const RunResult r = motor->Executar();
    EXPECT_EQ(r.message, QStringLiteral("Erro ao executar fórmula: falha no meio"));
    EXPECT_TRUE(Gravar(901));   // done before the failure
    EXPECT_FALSE(Gravar(903));  // never paid from partial rows
}

// --- The demo database ------------------------------------------------------------------

TEST_F(Calculo, DemoPaidSchemeReloadsEveryKindAndComputedSchemesGetSummaries)
{
    // The period is given as text and as dates, and all three must be set before the schemes are
    // loaded.
    motor->inputs.periodo = QStringLiteral("202502");
    motor->inputs.dataIni = EncodeDate(2025, 2, 1);
    motor->inputs.dataFim = EncodeDate(2025, 2, 28);
    motor->CarregaFormulas(QStringLiteral("C"));
    TClientDataSet& f = motor->cdsFormula;
    ASSERT_TRUE(f.Locate(QStringLiteral("DESCRICAO"), QStringLiteral("COMISSAO PAGA EM FEVEREIRO")));
    EXPECT_EQ(f.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString(), QStringLiteral("R"));
    // The paid scheme is found by its description and its numbers are read from the list, so the
    // test does not depend on the code the demo data gives it.
    const int paga = f.FieldByName(QStringLiteral("FORMULA")).AsInteger();
    const int revenda = f.FieldByName(QStringLiteral("REVENDA")).AsInteger();
    // Every scheme of the demo (only vehicle rules have a calculator), the
    // paid one and 901 of the fixture.
    motor->MarcaTodas(true);
    for (f.First(); !f.Eof(); f.Next()) {
        // Everything was marked above; this takes the fixture's schemes of company 7 out again
        // except 901, since several of them stop a run with an error.
        if (f.FieldByName(QStringLiteral("EMPRESA")).AsInteger() == 7 && f.FieldByName(QStringLiteral("FORMULA")).AsInteger() != 901) {
            f.Edit();
            f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("N"));
            f.Post();
        }
    }
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_FALSE(Valor(f, QStringLiteral("REVENDA;FORMULA"), {revenda, paga}, QStringLiteral("GRAVAR")).toBool());
    EXPECT_TRUE(Valor(f, QStringLiteral("EMPRESA;FORMULA"), {7, 901}, QStringLiteral("GRAVAR")).toBool());

    // One paid rule row per kind, with the user's identity, and the paid
    // documents of every kind but scheduling.
    TClientDataSet& regra = motor->cdsRegraComissao;
    regra.SetFilter(QStringLiteral("COD_COMISSAO = %1").arg(paga));
    regra.SetFiltered(true);
    QStringList tipos;
    for (regra.First(); !regra.Eof(); regra.Next()) {
        tipos << regra.FieldByName(QStringLiteral("TIPO_REGRA")).AsString();
        EXPECT_FALSE(regra.FieldByName(QStringLiteral("NOME")).AsString().isEmpty());
    }
    // Sorted because the rows follow the dataset's index, not the kind, and the comparison below
    // needs a fixed order.
    tipos.sort();
    EXPECT_EQ(tipos, (QStringList{"A", "B", "O", "P", "V"}));
    for (TClientDataSet* d : {&motor->cdsAnaliticoVeiculo, &motor->cdsAnaliticoPecas, &motor->cdsAnaliticoOficina,
                              &motor->cdsAnaliticoBoqueta}) {
        // These datasets hold the documents of every scheme in the run, so each is narrowed to the
        // paid scheme before counting, and the filter is switched off again afterwards.
        d->SetFilter(QStringLiteral("REVENDA = %1 and COD_COMISSAO = %2").arg(revenda).arg(paga));
        d->SetFiltered(true);
        EXPECT_EQ(d->RecordCount(), 2) << d->Name.toStdString();
        d->SetFiltered(false);
    }
    EXPECT_EQ(motor->cdsAnaliticoAgendamento.RecordCount(), 0);

    // A computed demo scheme: a summary row per listed salesperson.
    motor->cdsResumo.SetFiltered(false);
    // In spite of its name this holds the scheme's number, not a count of salespeople: the lookup
    // confirms that scheme 1 of dealership 1.1 is in the list.
    const int vendedoresDemo = Valor(f, QStringLiteral("EMPRESA;REVENDA;FORMULA"), {1, 1, 1}, QStringLiteral("FORMULA")).toInt();
    ASSERT_EQ(vendedoresDemo, 1);
    const QString lista = conexao.ExecutaSQLString(
        QStringLiteral("select VENDEDOR from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 1"));
    motor->cdsResumo.SetFilter(QStringLiteral("EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 1"));
    motor->cdsResumo.SetFiltered(true);
    // VENDEDOR holds the salespeople separated by commas, so "a,b,c" means three. Each needs a
    // summary row even with nothing earned, as most demo rules have no calculator here.
    EXPECT_EQ(motor->cdsResumo.RecordCount(), lista.split(u',').size());
}
