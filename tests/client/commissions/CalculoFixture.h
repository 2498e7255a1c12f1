/*
 * Supplies the seed script, the recording doubles and the base class that the calculation tests
 * build on. The script text goes into the database copy before the server opens it, and the engine
 * then reaches that data through a real client connection. A test normally installs a calculator,
 * marks the schemes to run, lets the engine work and reads its datasets back with the lookup
 * helpers. The counters and texts gathered by the two doubles show which callbacks the engine made
 * on the way. Amounts, dates and ids in the script depend on one another, so a change to one
 * usually needs a matching change elsewhere.
 */
#pragma once
// The calculation engine against an in-process stand-in on a copy of the demo
// database, with a small set of its own (company 7): users 900001-900003,
// rules 9001-9004, schemes 901-909, period 990301 (March 2026), calendars with
// known working, half-turn and rest days, one vacation and one paid scheme.
// Tests install their own calculator for kind "V" (no real one exists yet).
#include <QFile>
#include <gtest/gtest.h>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/core/AppServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace calculo {

// The cast drops any time part and leaves the whole day number, which is the form the script
// stores in its date columns and SetUp gives to the engine. `d` must be a valid day of March, 1 to
// 31.
inline int dia(int d)
{
    return int(EncodeDate(2026, 3, d));
}

// A list of `n` user ids from `primeiro`, joined by ",".
inline QString listaUsuarios(int primeiro, int n)
{
    // listaUsuarios(800001, 3) gives "800001,800002,800003", without spaces; an `n` of 0 gives an
    // empty string.
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QString::number(primeiro + i);
    return l.join(u',');
}

// Builds a single script by appending statements in order. The values are pasted between SQL
// quotes as they are, so a text added here must not contain a single quote.
inline QString preparo()
{
    QString s;
    auto add = [&](const QString& sql) { s += sql + QStringLiteral(";\n"); };
    // Users: three named ones, and 1,001 more for the size limit.
    add(QStringLiteral("INSERT INTO GER_USUARIO (USUARIO, NOME, CPF, CODIGO_FUNCIONAL) VALUES "
                       "(900001, 'ANA TESTE', '12345678901', 'F1'), (900002, 'BRUNO TESTE', NULL, NULL), "
                       "(900003, 'CARLA TESTE', '98765432100', 'F3')"));
    // The recursion starts at 800001 and its last step goes from 801000 to 801001, so both ends
    // are included and 1,001 rows result. Schemes 906 and 907 take their salespeople from this
    // range and need it to reach that far.
    add(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 800001 UNION ALL SELECT i + 1 FROM n WHERE i < 801001) "
                       "INSERT INTO GER_USUARIO (USUARIO, NOME) SELECT i, 'VENDEDOR ' || i FROM n"));
    // The two salespeople of scheme 901 belong to different branches, 7/7 and 7/8, and those have
    // different calendars below. User 900003 gets no branch row.
    add(QStringLiteral("INSERT INTO GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) VALUES (900001, 7, 7, 'S'), "
                       "(900002, 7, 8, 'N')"));
    // Rules.
    add(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
                       "(9001, 'REGRA VEICULOS TESTE', 'V', 'S', 'VB01'), (9002, 'REGRA INATIVA', 'V', 'N', 'VB02'), "
                       "(9003, 'DSR TESTE', 'D', 'S', 'DS01'), (9004, 'REGRA PECAS TESTE', 'P', 'S', 'PB01')"));
    // Schemes: key, description, salespeople, rest switches, rules.
    struct Formula {
        // One row for MCC_COMISSAO; `regras` becomes one MCC_COMISSAO_REGRA row per entry.
        int codigo;
        const char* descricao;
        QString vendedores;
        const char* calcDsr;
        const char* embutido;
        QList<int> regras;
    };
    // Each scheme varies one condition where it can: 903 and 904 differ only in DSR_EMBUTIDO, 906
    // and 907 only by one salesperson in the list, and 902 has the inactive rule 9002 as its sole
    // rule. 901 pairs a "V" rule with the "D" rule.
    const QList<Formula> formulas = {
        {901, "FORMULA TESTE", QStringLiteral("900001,900002"), "N", "N", {9001, 9003}},
        {902, "FORMULA INATIVA", QStringLiteral("900001"), "N", "N", {9002}},
        {903, "FORMULA DSR FORA", QStringLiteral("900001"), "S", "N", {9001}},
        {904, "FORMULA DSR EMBUTIDO", QStringLiteral("900001"), "S", "S", {9001}},
        {905, "FORMULA PAGA", QStringLiteral("900001,900002"), "N", "N", {9001, 9004}},
        {906, "FORMULA MIL", listaUsuarios(800001, 1000), "N", "N", {9001}},
        {907, "FORMULA MIL E UM", listaUsuarios(800001, 1001), "N", "N", {9001}},
        {908, "FORMULA LISTA INVALIDA", QStringLiteral("900001,1) or (1=1"), "N", "N", {9001}},
        {909, "FORMULA SEM VENDEDOR", QString(), "N", "N", {9001}},
    };
    for (const Formula& f : formulas) {
        // The number fills %1 first, then the four-string overload of arg fills %2 to %5 in one
        // pass, so a percent sign inside one of those texts is not taken for a placeholder.
        add(QStringLiteral("INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, "
                           "CALC_DSR, DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, %1, '%2', '%3', 'N', '%4', '%5', 1)")
                .arg(f.codigo)
                .arg(QString::fromUtf8(f.descricao), f.vendedores, QString::fromUtf8(f.calcDsr),
                     QString::fromUtf8(f.embutido)));
        for (int r : f.regras)
            add(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                               "VALUES (7, 7, %1, %2)")
                    .arg(f.codigo)
                    .arg(r));
    }
    // The period covers the whole month, and SetUp gives the engine the same two dates; keep them
    // equal.
    add(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) VALUES (990301, %1, %2)")
            .arg(dia(1))
            .arg(dia(31)));
    // Calendars of March 2026. 7/7: 26 working days and 5 rest days.
    // 7/8: 23 working days, two half turns ("1" and "2"), one day of another
    // kind and 5 rest days. 7/9 has none.
    for (int d = 1; d <= 31; ++d) {
        const char* tipo77 = d <= 26 ? "N" : "F";
        // Days 1 to 23 are "N", 24 is "1", 25 is "2", 26 is "X" and 27 to 31 are "F", which adds
        // up to 31 days.
        const char* tipo78 = d <= 23 ? "N" : d == 24 ? "1" : d == 25 ? "2" : d == 26 ? "X" : "F";
        // %1 occurs twice and a single arg call replaces both, so the two branches get the same
        // date.
        add(QStringLiteral("INSERT INTO GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) VALUES "
                           "(7, 7, %1, '%2'), (7, 8, %1, '%3')")
                .arg(dia(d))
                .arg(QString::fromUtf8(tipo77), QString::fromUtf8(tipo78)));
    }
    // Outside the period: never counted.
    add(QStringLiteral("INSERT INTO GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) VALUES "
                       "(7, 7, %1, 'N'), (7, 7, %2, 'F')")
            .arg(int(EncodeDate(2026, 2, 28)))
            .arg(int(EncodeDate(2026, 4, 1))));
    // Both branches have the same half-turn value, so differences between them come from their
    // calendars.
    add(QStringLiteral("INSERT INTO PEC_PARAMETRO (EMPRESA, REVENDA, VALOR_MEIO_TURNO) VALUES (7, 7, 0.5), (7, 8, 0.5)"));
    // The vacation of 900001 lies wholly inside the period, on days 10 to 12, which are all "N" in
    // the 7/7 calendar.
    add(QStringLiteral("INSERT INTO MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) VALUES (900001, %1, %2)")
            .arg(dia(10))
            .arg(dia(12)));

    // Scheme 905 paid in 990301: marker, summary, rule rows and documents.
    add(QStringLiteral("INSERT INTO MCC_COMISSAO_PERIODO VALUES (990301, 7, 7, 905, 'FORMULA PAGA', %1, null)").arg(dia(31)));
    // The totals must agree with the rule rows below: 250.25 for rule 9001 plus 50 for rule 9004
    // makes 300.25. Salesperson 900002 is in the scheme's list but has no paid rows.
    add(QStringLiteral("INSERT INTO MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, "
                       "VENDEDOR, EMPRESA_USUARIO, REVENDA_USUARIO, CPF, COD_FUNCIONAL, NOME, TOTAL_PECAS, "
                       "TOTAL_COMISSAO, TOTAL_SALARIO) VALUES "
                       "(990301, 7, 7, 905, 'FORMULA PAGA', 900001, 7, 7, '123.456.789-01', 'F1', 'ANA TESTE', "
                       "50, 300.25, 300.25)"));
    // The 9001 row sums its two vehicle documents: sales 60000 + 40000 = 100000, commission 150.25
    // + 100 = 250.25, quantity 2.
    add(QStringLiteral("INSERT INTO MCC_REGRA_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, "
                       "COD_REGRA, TIPO_REGRA, DES_REGRA, DES_TIPO_REGRA, VERBA, TOTAL_VENDAS, TOTAL_QTDE, "
                       "TOTAL_COMISSAO, TOTAL_SALARIO) VALUES "
                       "(990301, 7, 7, 905, 900001, 9001, 'V', 'REGRA VEICULOS TESTE', 'VEÍCULOS', 'VB01', "
                       "100000, 2, 250.25, 250.25), "
                       "(990301, 7, 7, 905, 900001, 9004, 'P', 'REGRA PECAS TESTE', 'PEÇAS', 'PB01', "
                       "1000, 1, 50, 50)"));
    add(QStringLiteral("INSERT INTO MCC_VEICULOS_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, "
                       "COD_REGRA, ORDEM, TIPO_VENDA, DES_TIPO_VENDA, VENDEDOR_VENDA, DTA_VENDA, VEICULO, VAL_VENDA, "
                       "VAL_COMISSAO) VALUES "
                       "(990301, 7, 7, 905, 900001, 9001, 1, 'NN', 'VENDA NORMAL', 900001, %1, 'V1', 60000, 150.25), "
                       "(990301, 7, 7, 905, 900001, 9001, 2, 'NN', 'VENDA NORMAL', 900001, %2, 'V2', 40000, 100)")
            .arg(dia(5))
            .arg(dia(6)));
    // The single document behind the 9004 row, with the same 1000 in sales and 50 in commission.
    add(QStringLiteral("INSERT INTO MCC_PECAS_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, "
                       "COD_REGRA, ORDEM, TIPO_VENDA, DES_TIPO_VENDA, DTA_VENDA, VAL_VENDA, VAL_COMISSAO) VALUES "
                       "(990301, 7, 7, 905, 900001, 9004, 1, 'VP', 'VENDA PECAS', %1, 1000, 50)")
            .arg(dia(7)));
    return s;
}

// What a test calculator writes: per salesperson one contribution of kind
// "NN" and the commission the rule phase gives.
struct Lancamento {
    int vendedor;
    // `venda` and `lucro` go into the contribution, while `comissao` is held back until the rule
    // is closed.
    double venda, lucro, comissao;
};

// Records what the engine tells the screen.
struct Painel : commissions::CalculationProgress {
    // Scheme and rule texts share this list, so it keeps the order in which they arrived.
    QStringList textos;
    // Counters rather than flags, so a test can see repeated calls and compare shows with hides.
    int mostrado = 0, escondido = 0, eventos = 0;
    void showPanel() override { ++mostrado; }
    void hidePanel() override { ++escondido; }
    void setSchemeText(const QString& t) override { textos << t; }
    void setRuleText(const QString& t) override { textos << t; }
    void processEvents() override { ++eventos; }
};

// Counts the view callbacks without doing any display work, so detaches can be compared with
// reattaches.
struct Vistas : commissions::CalculationViews {
    int soltas = 0, presas = 0, totalizadas = 0, expandidas = 0;
    void detachResults() override { ++soltas; }
    void reattachResults() override { ++presas; }
    void totalize() override { ++totalizadas; }
    void expandAll() override { ++expandidas; }
};

// GoogleTest creates a new object for each test, so every test starts with its own database copy,
// server and engine and leaves no changes for the next.
class Calculo : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse. The directory must exist
    // before `banco` is made, `banco` before the server starts, and `motor` must go before the
    // `dm`, `conexao` and `apl` it was given pointers to.
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir, preparo());
    std::unique_ptr<server::AppServer> servidor =
        teste::IniciaServidorBanco(banco, server::registerTdmVazozidizIzovezodazorServer);
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmVazozidizIzovezodazor> dm;
    std::unique_ptr<commissions::CalculationEngine> motor;
    Painel painel;
    Vistas vistas;

    void SetUp() override
    {
        // The server already runs by now, since the member initialisers started it, so its port is
        // known.
        teste::ConectaDireto(apl, conexao, servidor->port());
        apl.SetEmpresa(7);
        apl.SetRevenda(7);
        dm = std::make_unique<TdmVazozidizIzovezodazor>(&conexao, &apl);
        motor = std::make_unique<commissions::CalculationEngine>(&conexao, &apl, dm.get());
        motor->setProgress(&painel);
        motor->setViews(&vistas);
        // Must name the period that preparo() inserts, with the dates below matching its range.
        motor->inputs.periodo = QStringLiteral("990301");
        motor->inputs.dataIni = dia(1);
        motor->inputs.dataFim = dia(31);
    }

    // The scheme list of the period with only the given schemes of company 7 marked.
    void Marca(std::initializer_list<int> formulas)
    {
        // Loads the rows that the loop then edits; the inputs set in SetUp must be in place by
        // then.
        motor->CarregaFormulas(QStringLiteral("C"));
        TClientDataSet& f = motor->cdsFormula;
        for (f.First(); !f.Eof(); f.Next()) {
            // The company is checked too, because a scheme number alone could match a row of
            // another company. Rows that fail are set to "N" explicitly, so an empty list unmarks
            // everything.
            const bool marca = f.FieldByName(QStringLiteral("EMPRESA")).AsInteger() == 7 &&
                               std::find(formulas.begin(), formulas.end(),
                                         f.FieldByName(QStringLiteral("FORMULA")).AsInteger()) != formulas.end();
            f.Edit();
            f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(marca ? QStringLiteral("S") : QStringLiteral("N"));
            f.Post();
        }
    }

    // A calculator for kind "V" that writes `lancamentos` of the salespeople
    // the scheme has and gives each per-rule row the commission written.
    void CalculadorV(QList<Lancamento> lancamentos)
    {
        // The list is captured by value because the calculator runs long after this method has
        // returned.
        motor->calculators().add(QStringLiteral("V"), [lancamentos](commissions::CalculationEngine& m, int) {
            const QStringList ids = m.ctx.sPvVendedores.split(u',');
            QHash<int, double> comissoes;
            for (const Lancamento& l : lancamentos) {
                // Entries for people outside the current scheme are skipped, so one list can serve
                // several schemes. The match is on the exact text of the id.
                if (!ids.contains(QString::number(l.vendedor)))
                    continue;
                m.GravaRegraComissao(QStringLiteral("NN"), l.vendedor, l.venda, l.lucro, 0, 0, 1, 0, 0, 0, 0);
                // Several entries for one salesperson add up: commissions of 5 and 3 write two
                // contributions but give 8 on the rule row.
                comissoes[l.vendedor] += l.comissao;
            }
            // Runs after the contributions are written. A row whose salesperson had no entry gets
            // 0, the default of QHash::value.
            m.FechaRegra([&](TClientDataSet& r) {
                r.FieldByName(QStringLiteral("TOTAL_COMISSAO"))
                    .SetAsFloat(comissoes.value(r.FieldByName(QStringLiteral("VENDEDOR")).AsInteger()));
            });
        });
    }

    // The value of a field in the row of `cds` whose fields match.
    static QVariant Valor(TClientDataSet& cds, const QString& chaves, const QVariantList& valores, const QString& campo)
    {
        // A marker text is returned instead of an empty value, so a missing row can be told from a
        // null field in a failed comparison. A successful Locate leaves the cursor of `cds` on the
        // row found.
        if (!cds.Locate(chaves, valores))
            return QStringLiteral("<sem linha>");
        return cds.FieldByName(campo).AsVariant();
    }
    // Reads the GRAVAR flag of a company 7 scheme from the engine's own list, so that list must
    // have been loaded first, for example by Marca.
    bool Gravar(int formula)
    {
        return Valor(motor->cdsFormula, QStringLiteral("EMPRESA;FORMULA"), {7, formula}, QStringLiteral("GRAVAR")).toBool();
    }
};

}  // namespace calculo
