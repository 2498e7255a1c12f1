// The scheduling calculator over the contacts of CalculoAgendamentoFixture.h:
// every rule row and summary worked out by hand.
#include "tests/client/commissions/CalculoAgendamentoFixture.h"

#include "client/commissions/CalculoAgendamento.h"

using commissions::RunResult;
using namespace calculo;

namespace {

const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");

class CalculoAgendamentoRun : public CalculoAgendamentoBase {
protected:
    RunResult calcula(int formula)
    {
        Marca({formula});
        return motor->Executar();
    }

    QVariant linha(int formula, int vendedor, const char* campo)
    {
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, formula, vendedor, 9051}, QString::fromLatin1(campo));
    }
    double resumo(int formula, int vendedor, const char* campo)
    {
        return Valor(motor->cdsResumo, kResumo, {7, 7, formula, vendedor}, QString::fromLatin1(campo)).toDouble();
    }
    // The work orders of a salesperson's document rows, sorted.
    QStringList ordensDe(int vendedor)
    {
        TClientDataSet& d = motor->cdsAnaliticoAgendamento;
        QStringList l;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger() == vendedor)
                l << d.FieldByName(QStringLiteral("NRO_OS")).AsString();
        l.sort();
        return l;
    }
};

// One salesperson's rule row and summary; contatos -1: no rule row.
struct Esperado {
    int vendedor;
    int contatos;
    double vendas, percentual, valorContato, comissao;
};

}  // namespace

TEST_F(CalculoAgendamentoRun, RuleRowsAndSummaryByChoice)
{
    const QString sem = QStringLiteral("<sem linha>");
    struct Caso {
        const char* nome;
        const char* colunas;
        const char* valores;
        QList<Esperado> esperado;
    };
    const QList<Caso> casos = {
        // Appointments of 01/03 to 31/03, origins O and R:
        // contacts 1, 2, 6, 7, 8. The percentage wins over the value.
        // 900001: 5 % of 350.50 + 150.25 = 25.0375 -> 25.04; 900002: 5 % of
        // 159.99 = 7.9995 -> 8.00 (contact 6 has no work order: 0); 900003:
        // contact 8 counts as a contact whose only order, 105, is cancelled: 0.
        {"percentual", "TIPO_DATA_SELECAO, PER_COMISSAO, VAL_POR_CONTATO", "'A', 5, 12.5",
         {{900001, 2, 500.75, 5, 0, 25.04}, {900002, 2, 159.99, 5, 0, 8.00}, {900003, 1, 0, 5, 0, 0}}},
        // 6 % of 500.75 = 30.045 -> 30.04 (halves to even); of 159.99 =
        // 9.5994 -> 9.60.
        {"percentual no meio centavo", "TIPO_DATA_SELECAO, PER_COMISSAO", "'A', 6",
         {{900001, 2, 500.75, 6, 0, 30.04}, {900002, 2, 159.99, 6, 0, 9.60}, {900003, 1, 0, 6, 0, 0}}},
        {"valor por contato", "TIPO_DATA_SELECAO, VAL_POR_CONTATO", "'A', 12.5",
         {{900001, 2, 500.75, 0, 12.5, 25.00}, {900002, 2, 159.99, 0, 12.5, 25.00}, {900003, 1, 0, 0, 12.5, 12.50}}},
        // Tiers over the value: 900001 in the second (3 % of 500.75 = 15.0225),
        // 900002 between the tiers gets 0 after 900001's 15.02; 900003's 0.00
        // in the first (1 % of 0).
        {"faixas por valor",
         "TIPO_DATA_SELECAO, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2",
         "'A', 'V', 0, 100, 1, 400, 1000, 3",
         {{900001, 2, 500.75, 3, 0, 15.02}, {900002, 2, 159.99, 0, 0, 0}, {900003, 1, 0, 1, 0, 0}}},
        // Tiers over the contacts: two contacts 7.50 each; one contact falls in
        // a tier whose percentage wins over its value (10 % of 0.00, not 20.00).
        {"faixas por contatos",
         "TIPO_DATA_SELECAO, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, VALOR_FAIXA1, FAIXA2_INI, FAIXA2_FIM, "
         "VALOR_FAIXA2",
         "'A', 'Q', 1, 1, 10, 20, 2, 5, 7.5",
         {{900001, 2, 500.75, 0, 7.5, 15.00}, {900002, 2, 159.99, 0, 7.5, 15.00}, {900003, 1, 0, 10, 20, 0}}},
        // The first tier ends at 0: no tier is looked up.
        {"sem faixa", "TIPO_DATA_SELECAO, TIPO_FAIXA, FAIXA2_INI, FAIXA2_FIM, VALOR_FAIXA2", "'A', 'Q', 1, 1000, 5",
         {{900001, 2, 500.75, 0, 0, 0}, {900002, 2, 159.99, 0, 0, 0}, {900003, 1, 0, 0, 0, 0}}},
        // First and seventh states: AE (1, 7) and ON (2) only.
        {"status", "TIPO_DATA_SELECAO, STATUS, VAL_POR_CONTATO", "'A', '1000001', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, 1, 159.99, 0, 10, 10}, {900003, -1, 0, 0, 0, 0}}},
        {"ativos", "TIPO_DATA_SELECAO, INICIATIVA, VAL_POR_CONTATO", "'A', 'A', 10",
         {{900001, 1, 350.50, 0, 10, 10}, {900002, 1, 0, 0, 10, 10}, {900003, 1, 0, 0, 10, 10}}},
        {"passivos", "TIPO_DATA_SELECAO, INICIATIVA, VAL_POR_CONTATO", "'A', 'P', 10",
         {{900001, 1, 150.25, 0, 10, 10}, {900002, 1, 159.99, 0, 10, 10}, {900003, -1, 0, 0, 0, 0}}},
        // Contact dates: contact 4 (30/03 10:00) in, contact 5 (28/02 23:59:30) out.
        {"data do contato", "TIPO_DATA_SELECAO, VAL_POR_CONTATO", "'C', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, 3, 159.99, 0, 10, 30}, {900003, 1, 0, 0, 10, 10}}},
        // A work order closed in the period: 101 and 102; 104 closed in April,
        // 105 is cancelled.
        {"encerramento", "TIPO_DATA_SELECAO, VAL_POR_CONTATO", "'O', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, -1, 0, 0, 0, 0}, {900003, -1, 0, 0, 0, 0}}},
        // Service types ended in March: 101 whole (two types, counted once),
        // 102's external part 100.25, 104's warranty part 99.99; 105 is
        // cancelled. 5 % of 450.75 = 22.5375 -> 22.54; of 99.99 = 4.9995 -> 5.00.
        // Contact 2 counted in February, where 102's internal type ended
        // first: 900001 counts contact 1 only.
        {"tipo de servico", "TIPO_DATA_SELECAO, PER_COMISSAO", "'T', 5",
         {{900001, 1, 450.75, 5, 0, 22.54}, {900002, 1, 99.99, 5, 0, 5.00}, {900003, -1, 0, 0, 0, 0}}},
        {"revisao", "TIPO_DATA_SELECAO, TIPO_REVISAO_SERVICO, VAL_POR_CONTATO", "'A', '971', 10",
         {{900001, 1, 350.50, 0, 10, 10}, {900002, -1, 0, 0, 0, 0}, {900003, -1, 0, 0, 0, 0}}},
        // Contact 8's only work order of category 1 is cancelled.
        {"categoria", "TIPO_DATA_SELECAO, CATEGORIA_OS, VAL_POR_CONTATO", "'A', '7.7.1', 10",
         {{900001, 1, 350.50, 0, 10, 10}, {900002, 1, 159.99, 0, 10, 10}, {900003, -1, 0, 0, 0, 0}}},
        {"departamento", "TIPO_DATA_SELECAO, DEPARTAMENTO, VAL_POR_CONTATO", "'A', '7.7.5', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, 2, 159.99, 0, 10, 20}, {900003, -1, 0, 0, 0, 0}}},
    };
    for (const Caso& c : casos) {
        regra(QString::fromLatin1(c.colunas), QString::fromLatin1(c.valores));
        const RunResult r = calcula(951);
        ASSERT_TRUE(r.ok()) << c.nome << ": " << r.message.toStdString();
        for (const Esperado& e : c.esperado) {
            if (e.contatos < 0) {
                EXPECT_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO"), QVariant(sem)) << c.nome << " " << e.vendedor;
            } else {
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_QTDE_CONTATOS").toDouble(), e.contatos) << c.nome << " " << e.vendedor;
                EXPECT_EQ(linha(951, e.vendedor, "TOTAL_QTDE").toInt(), e.contatos) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_VENDAS").toDouble(), e.vendas) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "PER_COMISSAO").toDouble(), e.percentual) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "VAL_POR_CONTATO").toDouble(), e.valorContato) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO").toDouble(), e.comissao) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_SALARIO").toDouble(), e.comissao) << c.nome << " " << e.vendedor;
                EXPECT_EQ(linha(951, e.vendedor, "TIPO_REGRA").toString(), QStringLiteral("A"));
                EXPECT_EQ(linha(951, e.vendedor, "DES_TIPO_REGRA").toString(), QStringLiteral("AGENDAMENTO"));
            }
            const double comissao = e.contatos < 0 ? 0 : e.comissao;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_AGENDAMENTO"), comissao) << c.nome << " " << e.vendedor;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_COMISSAO"), comissao) << c.nome << " " << e.vendedor;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_SALARIO"), comissao) << c.nome << " " << e.vendedor;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_DSR"), 0) << c.nome << " " << e.vendedor;
        }
    }
}

TEST_F(CalculoAgendamentoRun, DocumentRows)
{
    regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO, CATEGORIA_OS"), QStringLiteral("'A', 5, NULL"));
    ASSERT_TRUE(calcula(951).ok());
    TClientDataSet& d = motor->cdsAnaliticoAgendamento;
    EXPECT_EQ(d.RecordCount(), 5);
    EXPECT_TRUE(colunas.colunas.contains(QStringLiteral("vwAnaliticoAgendamento.DES_CATEGORIA_OS=0")));

    ASSERT_TRUE(d.Locate(QStringLiteral("CONTATO"), QStringLiteral("2")));
    const QList<QPair<const char*, QVariant>> campos = {
        {"COD_PERIODO", 990301},
        {"COD_COMISSAO", 951},
        {"COD_REGRA", 9051},
        {"DES_FORMULA", QStringLiteral("FORMULA AGENDAMENTO")},
        {"DES_REGRA", QStringLiteral("REGRA AGENDAMENTO TESTE")},
        {"VENDEDOR", 900001},
        {"VENDEDOR_VENDA", 900001},
        {"NOME_VENDEDOR", QStringLiteral("ANA TESTE")},
        {"TIPO_VENDA", QStringLiteral("AD")},
        {"DES_TIPO_VENDA", QStringLiteral("AGENDAMENTO")},
        {"DES_TIPO_CONTATO", QStringLiteral("CONTATO OFICINA")},
        {"CLIENTE", QStringLiteral("CLIENTE TESTE")},
        {"EMPRESA_CONTATO", 7},
        {"REVENDA_CONTATO", 7},
        {"NRO_OS", QStringLiteral("102")},
        {"NOME_DEPARTAMENTO", QStringLiteral("OFICINA")},
        {"STATUS", QStringLiteral("Orçamento Não Autorizado")},
        {"INICIATIVA", QStringLiteral("Passivo ")},
        {"DES_CATEGORIA_OS", QStringLiteral("INTERNA")},
    };
    for (const auto& [campo, valor] : campos)
        EXPECT_EQ(d.FieldByName(QString::fromLatin1(campo)).AsString(), valor.toString()) << campo;
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 150.25);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime(), hora(10, 9));

    // A contact without a work order, and the running numbers of the rule.
    ASSERT_TRUE(d.Locate(QStringLiteral("CONTATO"), QStringLiteral("6")));
    EXPECT_TRUE(d.FieldByName(QStringLiteral("NRO_OS")).IsNull());
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 0);
    EXPECT_EQ(d.FieldByName(QStringLiteral("STATUS")).AsString(), QStringLiteral("Não Compareceu"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("INICIATIVA")).AsString(), QStringLiteral("Ativo "));
    QList<int> ordens;
    for (d.First(); !d.Eof(); d.Next())
        ordens << d.FieldByName(QStringLiteral("ORDEM")).AsInteger();
    std::sort(ordens.begin(), ordens.end());
    EXPECT_EQ(ordens, (QList<int>{1, 2, 3, 4, 5}));

    // A category list shows the grid's category column.
    regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO, CATEGORIA_OS"), QStringLiteral("'A', 5, '7.7.1'"));
    colunas.colunas.clear();
    ASSERT_TRUE(calcula(951).ok());
    EXPECT_TRUE(colunas.colunas.contains(QStringLiteral("vwAnaliticoAgendamento.DES_CATEGORIA_OS=1")));
}

TEST_F(CalculoAgendamentoRun, TeamIncidenceCreditsEveryListedIdOncePerContact)
{
    // No team: every contact of the dealership, credited to 5, 15 and 25.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_AGENDAMENTO WHERE COD_REGRA = 9051")));
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("INSERT INTO MCC_REGRA_AGENDAMENTO (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, INICIATIVA, "
                       "TIPO_DATA_SELECAO, VAL_POR_CONTATO) VALUES (9051, '7.7', 'D', 'T', 'A', 10)")));
    const RunResult r = calcula(952);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();

    TClientDataSet& d = motor->cdsAnaliticoAgendamento;
    EXPECT_EQ(d.RecordCount(), 15);  // contacts 1, 2, 6, 7, 8, three rows each
    for (int contato : {1, 2, 6, 7, 8}) {
        d.SetFilter(QStringLiteral("CONTATO = '%1'").arg(contato));
        d.SetFiltered(true);
        QList<int> ids;
        for (d.First(); !d.Eof(); d.Next()) {
            ids << d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
            EXPECT_NE(d.FieldByName(QStringLiteral("VENDEDOR_VENDA")).AsInteger(), d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger());
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (QList<int>{5, 15, 25})) << contato;
    }
    d.SetFiltered(false);
    d.SetFilter(QString());
    // Each id: five contacts, 350.50 + 150.25 + 0 + 159.99 + 0 (contact 8's
    // order is cancelled).
    for (int v : {5, 15, 25}) {
        EXPECT_DOUBLE_EQ(linha(952, v, "TOTAL_QTDE_CONTATOS").toDouble(), 5) << v;
        EXPECT_DOUBLE_EQ(linha(952, v, "TOTAL_VENDAS").toDouble(), 660.74) << v;
        EXPECT_DOUBLE_EQ(linha(952, v, "TOTAL_COMISSAO").toDouble(), 50) << v;
        EXPECT_DOUBLE_EQ(resumo(952, v, "TOTAL_AGENDAMENTO"), 50) << v;
        EXPECT_DOUBLE_EQ(resumo(952, v, "TOTAL_SALARIO"), 50) << v;
    }
}

TEST_F(CalculoAgendamentoRun, RuleWithoutItsSchedulingRowComputesNothing)
{
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_AGENDAMENTO WHERE COD_REGRA = 9051")));
    ASSERT_TRUE(calcula(951).ok());
    EXPECT_EQ(linha(951, 900001, "TOTAL_COMISSAO"), QVariant(QStringLiteral("<sem linha>")));
    EXPECT_DOUBLE_EQ(resumo(951, 900001, "TOTAL_AGENDAMENTO"), 0);
}

TEST_F(CalculoAgendamentoRun, ClosingDatePaysEachWorkOrderInTheMonthItClosed)
{
    // Contact 9 of 900002 with two work orders: 106 closed 10/03 (parts
    // 3 x 333.37 = 1000.11) and 107 closed 10/04 (services 500.05).
    contato(9, 900002, "O", "A", "AE", hora(9, 10), hora(8, 9));
    ordem(106, 9, 1, 5, dia(10), kSemData, kSemData, kSemData, dia(10));
    ordem(107, 9, 1, 5, kSemData, int(EncodeDate(2026, 4, 10)), kSemData, kSemData, int(EncodeDate(2026, 4, 10)));
    peca(106, 1, "GAR", 3, 333.37);
    servico(107, 1, "EXT", 1, 500.05);
    regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO"), QStringLiteral("'O', 5"));

    struct Periodo {
        const char* nome;
        int ini, fim;
        QList<Esperado> esperado;
        QStringList ordens;  // the work orders of 900002's document rows
    };
    const QList<Periodo> periodos = {
        // March: contact 9 once, with 106 only: 5 % of 1000.11 = 50.0055 ->
        // 50.01. 900001 (101, 102) as before; contact 7's order 104 closed in
        // April, contact 8's 105 is cancelled.
        {"marco", dia(1), dia(31),
         {{900001, 2, 500.75, 5, 0, 25.04}, {900002, 1, 1000.11, 5, 0, 50.01}, {900003, -1, 0, 0, 0, 0}},
         {QStringLiteral("106")}},
        // April: contact 7 (104, 159.99) and contact 9 with 107 only (500.05):
        // 660.04 x 5 % = 33.002 -> 33.00; 106 is not paid a second time.
        {"abril", int(EncodeDate(2026, 4, 1)), int(EncodeDate(2026, 4, 30)),
         {{900001, -1, 0, 0, 0, 0}, {900002, 2, 660.04, 5, 0, 33.00}, {900003, -1, 0, 0, 0, 0}},
         {QStringLiteral("104"), QStringLiteral("107")}},
    };
    for (const Periodo& p : periodos) {
        SCOPED_TRACE(p.nome);
        motor->inputs.dataIni = p.ini;
        motor->inputs.dataFim = p.fim;
        const RunResult r = calcula(951);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        for (const Esperado& e : p.esperado) {
            SCOPED_TRACE(e.vendedor);
            if (e.contatos < 0) {
                EXPECT_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO"), QVariant(QStringLiteral("<sem linha>")));
                continue;
            }
            EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_QTDE_CONTATOS").toDouble(), e.contatos);
            EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_VENDAS").toDouble(), e.vendas);
            EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO").toDouble(), e.comissao);
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_AGENDAMENTO"), e.comissao);
        }
        EXPECT_EQ(ordensDe(900002), p.ordens);
    }
}

TEST_F(CalculoAgendamentoRun, CancelledWorkOrdersStayOutOfEverySelection)
{
    // Contact 10 of 900003 (appointment 22/03 10:00, contact 21/03) with two
    // work orders: 108 closed 23/03, warranty ended 23/03, parts 200.00; 109
    // cancelled, closed 24/03, external ended 24/03, services 300.00 and
    // parts 45.67. Contact 8's only order, 105, is cancelled too. 10 %.
    contato(10, 900003, "O", "A", "AE", hora(22, 10), hora(21, 9));
    ordem(108, 10, 1, 5, dia(23), kSemData, kSemData, kSemData, dia(23));
    ordem(109, 10, 1, 7, kSemData, dia(24), kSemData, kSemData, dia(24));
    peca(108, 1, "GAR", 1, 200);
    servico(109, 1, "EXT", 1, 300);
    peca(109, 1, "EXT", 1, 45.67);
    struct Caso {
        const char* tipoData;
        int contatos;
        QStringList ordens;  // the work orders of 900003's document rows
    } casos[] = {
        // Appointment and contact date: contact 8 as a contact without an
        // order, contact 10 once, with 108: 2 contacts, 200.00, 20.00 (not 3
        // contacts, 1,045.67 and 104.57).
        {"A", 2, {QString(), QStringLiteral("108")}},
        {"C", 2, {QString(), QStringLiteral("108")}},
        // Closing date: only contact 10 through 108 (not 105 and 109 too).
        {"O", 1, {QStringLiteral("108")}},
        // Service-type end: 108's warranty.
        {"T", 1, {QStringLiteral("108")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipoData);
        regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO"), QStringLiteral("'%1', 10").arg(QString::fromLatin1(c.tipoData)));
        const RunResult r = calcula(951);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(linha(951, 900003, "TOTAL_QTDE_CONTATOS").toDouble(), c.contatos);
        EXPECT_DOUBLE_EQ(linha(951, 900003, "TOTAL_VENDAS").toDouble(), 200);
        EXPECT_DOUBLE_EQ(linha(951, 900003, "TOTAL_COMISSAO").toDouble(), 20);
        EXPECT_DOUBLE_EQ(resumo(951, 900003, "TOTAL_AGENDAMENTO"), 20);
        EXPECT_EQ(ordensDe(900003), c.ordens);
    }
}

TEST_F(CalculoAgendamentoRun, CancelledLinesOfALiveWorkOrderAddNothing)
{
    // Contact 11 of 900003 (appointment and contact 22/03) with work order
    // 110, live, closed 23/03, external ended 23/03: a live service of
    // 1,000.00 and a cancelled one of 500.00, a live part of 2 x 10.00 and a
    // cancelled part of 99.99. Contact 8's only order, 105, is cancelled: a
    // contact without value. 5 %.
    contato(11, 900003, "O", "A", "AE", hora(22, 10), hora(22, 9));
    ordem(110, 11, 1, 5, kSemData, dia(23), kSemData, kSemData, dia(23));
    servico(110, 1, "EXT", 1, 1000);
    servico(110, 2, "EXT", 1, 500, "C");
    peca(110, 1, "EXT", 2, 10);
    peca(110, 2, "EXT", 1, 99.99, "C");
    struct Caso {
        const char* tipoData;
        int contatos;
    } casos[] = {
        // Contacts 8 and 11: the live lines 1,000.00 + 20.00 = 1,020.00, 5 % =
        // 51.00 (not 1,619.99 and 81.00).
        {"A", 2},
        {"C", 2},
        // Closing date and service-type end: contact 11 alone, the same value.
        {"O", 1},
        {"T", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipoData);
        regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO"), QStringLiteral("'%1', 5").arg(QString::fromLatin1(c.tipoData)));
        const RunResult r = calcula(951);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(linha(951, 900003, "TOTAL_QTDE_CONTATOS").toDouble(), c.contatos);
        EXPECT_DOUBLE_EQ(linha(951, 900003, "TOTAL_VENDAS").toDouble(), 1020);
        EXPECT_DOUBLE_EQ(linha(951, 900003, "TOTAL_COMISSAO").toDouble(), 51);
        EXPECT_DOUBLE_EQ(resumo(951, 900003, "TOTAL_AGENDAMENTO"), 51);
    }
}
