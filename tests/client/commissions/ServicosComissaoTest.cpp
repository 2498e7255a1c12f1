// The commission module's services on the stand-in with the demo database: new
// codes, attaching and detaching rules, reopening a paid scheme, the list
// helpers, and the server class answering every member of its method table.
#include "tests/client/commissions/ComissaoFixture.h"
#include "tests/client/session/TabelaMetodosFixture.h"

#include <QScopeGuard>
#include <QSet>
#include <thread>

#include "client/commissions/ListasComissao.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/WireValue.h"
#include "proxy/TdmVazozidizIzovezodazorServerClient.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/StandInConnection.h"

namespace {

using comissao::Comissao;

using teste::ErroDe;

}  // namespace

// Two threads draw 25 rule codes each and the lists are compared for repeats; then one code is
// drawn inside a transaction that is rolled back, and last the counters for schemes, operations
// and cost lines are set against the highest stored values.
TEST_F(Comissao, CodesAreNeverHandedOutTwice)
{
    // Two sessions asking at the same time, each on its own thread and connection.
    const quint16 porta = servidor->port();
    // Each thread fills its own list, so the appends need no lock; the lists are read only after
    // both joins.
    QList<int> codigos[2];
    // Only the port is captured, by value. The connection and its proxy are built inside the
    // lambda, so each thread that runs it owns its pair and shares neither with the test's own
    // client.
    const auto pede = [porta](QList<int>& into) {
        TSQLConnection c;
        c.DriverName = QStringLiteral("DataSnap");
        c.Params = testsupport::StandInParams(porta);
        c.Open();
        TdmVazozidizIzovezodazorServerClient proxy(c.DBXConnection());
        for (int i = 0; i < 25; ++i)
            into << proxy.BuscaCodigoRegra();
    };
    // std::thread copies its arguments, so std::ref is needed for the codes to land in the lists
    // of this test. Both threads start before the first join, which lets the two loops overlap.
    std::thread a(pede, std::ref(codigos[0])), b(pede, std::ref(codigos[1]));
    // No assertion may come between the start and the joins: an ASSERT that returns early would
    // destroy a joinable thread, and that ends the process.
    a.join();
    b.join();
    const QList<int> todos = codigos[0] + codigos[1];
    // 2 threads x 25 draws give 50. The size is checked first so that the 50 distinct values below
    // mean no repeat, neither within one thread nor between the two.
    ASSERT_EQ(todos.size(), 50);
    EXPECT_EQ(QSet<int>(todos.begin(), todos.end()).size(), 50);
    // Read after the draws on purpose: had a draw stored a rule row, the highest stored code would
    // have caught up with the drawn ones and the comparisons below would fail.
    const int maior = Conta(QStringLiteral("select max(COD_REGRA) from MCC_REGRA"));
    for (int c : todos)
        EXPECT_GT(c, maior);

    // A copy that draws a code and is rolled back: the code is not handed out again.
    ASSERT_TRUE(conexao.IniciaTransacao());
    // Drawn after the transaction has begun, so the rollback covers whatever the draw did on this
    // connection as well as the insert that uses the code.
    const int copia = dm.BuscaCodigoRegra();
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (%1, 'COPIA', 'V', 'S')")
                                       .arg(copia)));
    ASSERT_TRUE(conexao.RollbackTransacao());
    // With the row gone, the highest stored code is again below the copy's. The greater code
    // expected next therefore cannot come from the rule table alone; the counter has to remember
    // what it gave out.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1").arg(copia)), 0);
    EXPECT_GT(dm.BuscaCodigoRegra(), copia);

    // The other counters step over what is stored, each on its own.
    EXPECT_GT(dm.BuscaCodigo(), Conta(QStringLiteral("select max(COD_COMISSAO) from MCC_COMISSAO")));
    EXPECT_GT(dm.BuscaCodigoOperacao(), Conta(QStringLiteral("select max(NRO_OPERACAO) from MCC_MOVIMENTO_EXTRA")));
    // Line order is counted per rule, not over the table, and the exact next number is expected
    // here, where the code counters above only have to be greater.
    EXPECT_EQ(dm.BuscaOrdemFormulaCusteio(3), Conta(QStringLiteral("select max(ORDEM) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = 3")) + 1);
    EXPECT_EQ(dm.BuscaOrdemFormulaCusteio(1), 1);  // a rule without lines starts at 1
}

// A period's code names the month after the highest stored period (December is
// followed by January), asked as often as the user presses "+" without saving;
// the first period ever takes the month of the session's date.
TEST_F(Comissao, APeriodCodeIsTheMonthAfterTheHighestStored)
{
    // Static, so that the lambda given as the clock can read it without a capture.
    static const TDateTime hoje = EncodeDate(2026, 4, 15);
    SetClockSource([] { return hoje; });
    // Puts the clock back however the test ends, so the fixed day does not leak into the tests
    // that run after this one.
    const auto relogio = qScopeGuard([] { SetClockSource(nullptr); });
    struct Caso {
        const char* nome;
        const char* sql;  // run before asking
        int codigo;
    } casos[] = {
        {"the demo's last period is December", "", 202601},
        {"asked again, nothing saved", "", 202601},
        {"a month inside the year", "delete from MCC_PERIODO where COD_PERIODO > 202507", 202508},
        {"none stored", "delete from MCC_PERIODO", 202604},
    };
    // The cases share one database and their deletes add up, so the order counts. After the third,
    // 202507 is the highest period and 202508 follows; the fourth empties the table, which leaves
    // only the clock's April 2026, hence 202604.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.sql) {
            server::SqlConnection direto;
            direto.open(banco);
            direto.executeScript(QString::fromLatin1(c.sql));
        }
        EXPECT_EQ(dm.BuscaPeriodo(), c.codigo);
    }
}

// Runs the cases as one sequence on scheme 1, checking both the reply and how many links the
// scheme gained or lost.
TEST_F(Comissao, AttachingAndDetachingRules)
{
    // Scheme 1 of dealership 1.1; a rule it does not have yet and one it has.
    const QString vinculos = QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 1");
    // The lowest rule code the scheme lacks and, below, the lowest it has. Both are looked up, so
    // the cases do not depend on particular codes in the demo data.
    const QString livre = QString::number(Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where COD_REGRA not in "
                                                               "(select COD_REGRA from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1 "
                                                               "and COD_COMISSAO = 1)")));
    const QString ligada = QString::number(Conta(QStringLiteral("select min(COD_REGRA) from MCC_COMISSAO_REGRA where EMPRESA = 1 and "
                                                                "REVENDA = 1 and COD_COMISSAO = 1")));
    struct Caso {
        bool inclui;
        QString empresa, revenda, comissao, regras;
        QString resposta;  // empty: done; else the start of the refusal
        int mudanca;       // links of the scheme after the call, against before
    };
    // The order matters: the refusals that name the free rule need it still unattached, then it is
    // attached, then detached, and the last case repeats the detach to get the refusal. The net
    // change is zero links.
    const Caso casos[] = {
        {true, "1", "1", "1", "1 or 1=1", "Código de regra inválido: '1 or 1=1'.", 0},
        {true, "1", "1", "x", livre, "Código inválido: 'x'.", 0},
        {true, "1", "1", "999", livre, "Fórmula 999 não encontrada na empresa 1, revenda 1.", 0},
        {true, "1", "1", "1", "99999", "Regra 99999 não encontrada.", 0},
        {true, "1", "1", "1", ligada, "Regra " + ligada + " já está vinculada à fórmula 1.", 0},
        {true, "1", "1", "1", livre + "," + ligada, "Regra " + ligada + " já está vinculada à fórmula 1.", 0},  // all or nothing
        {true, "1", "1", "1", livre + "," + livre, "Regra " + livre + " informada mais de uma vez.", 0},
        {true, "1", "1", "1", "", "Nenhuma regra informada.", 0},
        {true, "1", "1", "1", livre, "", 1},
        {false, "1", "1", "1", "99999", "Regra 99999 não está vinculada à fórmula 1.", 0},
        {false, "1", "1", "1", "1;2", "Código de regra inválido: '1;2'.", 0},
        {false, "1", "1", "1", livre, "", -1},
        {false, "1", "1", "1", livre, "Regra " + livre + " não está vinculada à fórmula 1.", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.inclui ? "inclui " : "exclui ") + c.regras.toStdString());
        // Counted anew for every case, because the accepted attach and detach shift the base for
        // those that follow.
        const int antes = Conta(vinculos);
        const QString r = c.inclui ? dm.IncluiComissaoRegra(c.empresa, c.revenda, c.comissao, c.regras)
                                   : dm.ExcluiComissaoRegra(c.empresa, c.revenda, c.comissao, c.regras);
        // The whole reply is compared, so a case with an empty text passes only when the service
        // answers with nothing.
        EXPECT_EQ(r, c.resposta);
        EXPECT_EQ(Conta(vinculos), antes + c.mudanca);
    }
}

// Seeds the seven period tables with one row each for schemes 1 and 2. The tests reopen scheme 1,
// and scheme 2 shows whether a delete reaches too far.
class Reabertura : public Comissao {
protected:
    // The order is relied on: the first four take the insert with COD_REGRA and ORDEM in SetUp,
    // and index 4 is the table whose delete the failure test blocks. Linhas returns its counts in
    // the same order.
    static constexpr const char* kTabelas[] = {"MCC_VEICULOS_PERIODO", "MCC_OFICINA_PERIODO", "MCC_PECAS_PERIODO", "MCC_BOQUETA_PERIODO",
                                               "MCC_REGRA_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_COMISSAO_PERIODO"};
    void SetUp() override
    {
        // Scheme 1 paid in March and scheme 2 paid in March (which stays).
        server::SqlConnection c;
        c.open(banco);
        for (int comissao : {1, 2}) {
            // The shared key columns as SQL text, for scheme 2 "202503, 1, 1, 2": period, company,
            // dealership, scheme.
            const QString k = QStringLiteral("202503, 1, 1, %1").arg(comissao);
            for (int t = 0; t < 4; ++t)
                c.exec(QStringLiteral("insert into %1 (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, ORDEM) values (%2, 10, 1, 1)")
                           .arg(QLatin1String(kTabelas[t]), k));
            c.exec(QStringLiteral("insert into MCC_REGRA_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA) values (%1, 10, 1)").arg(k));
            c.exec(QStringLiteral("insert into MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR) values (%1, 10)").arg(k));
            // This insert names no columns, so its values must match the number and order of the
            // table's columns: the four keys, then the state and two more.
            c.exec(QStringLiteral("insert into MCC_COMISSAO_PERIODO values (%1, 'PAGA', 45730, null)").arg(k));
        }
    }
    // Rows of scheme `comissao` in each of the seven tables.
    QList<int> Linhas(int comissao)
    {
        // The count is by scheme alone, not by period, company or dealership. It gives one row per
        // table only because SetUp's rows are the only ones these schemes have there.
        QList<int> n;
        for (const char* t : kTabelas)
            n << Conta(QStringLiteral("select count(*) from %1 where COD_COMISSAO = %2").arg(QLatin1String(t)).arg(comissao));
        return n;
    }
};

// An empty reply means the scheme was reopened. All seven tables must lose its row, scheme 2 must
// keep its own, and the connection must not be left inside a transaction.
TEST_F(Reabertura, AnEmptySuffixEmptiesThePlainTablesOfTheSchemeAndPeriod)
{
    EXPECT_EQ(dm.ReabreComissaoPaga(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("202503"), QString()),
              QString());
    // Parentheses make a list of seven equal items; braces would make a list of the two numbers 7
    // and 0.
    EXPECT_EQ(Linhas(1), QList<int>(7, 0));
    EXPECT_EQ(Linhas(2), QList<int>(7, 1));
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Reabertura, AFailingDeleteLeavesEveryRow)
{
    // The delete of the rule rows is refused: the deletes before it are undone with it.
    server::SqlConnection c;
    c.open(banco);
    // In SQLite, raise(abort) undoes only the statement that fired the trigger and leaves the
    // transaction open with its earlier changes. The seven rows expected below thus depend on the
    // service rolling back.
    c.executeScript(QStringLiteral("create trigger TRG_BLOQUEIA before delete on MCC_REGRA_COMISSAO_PERIODO "
                                   "begin select raise(abort, 'exclusão bloqueada'); end;"));
    const QString r =
        dm.ReabreComissaoPaga(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("202503"), QString());
    EXPECT_TRUE(r.contains(QStringLiteral("exclusão bloqueada"))) << r.toStdString();
    EXPECT_EQ(Linhas(1), QList<int>(7, 1));
    EXPECT_FALSE(conexao.EmTransacao());

    // The same deletes one by one outside a transaction stop at the same place and leave
    // the scheme marked paid with its document rows gone: what the single transaction prevents.
    for (int t = 0; t < 5; ++t)
        conexao.ExecutaDML(QStringLiteral(" delete  from %1 where COD_PERIODO = 202503   and EMPRESA = 1   and REVENDA = 1   and COD_COMISSAO = 1")
                               .arg(QLatin1String(kTabelas[t])));
    // The first four tables were emptied, the fifth delete was refused by the trigger, and the
    // loop ends before the last two, so their rows remain. The outer parentheses keep the macro
    // from splitting the list at its commas.
    EXPECT_EQ(Linhas(1), (QList<int>{0, 0, 0, 0, 1, 1, 1}));
}

// Each case spoils one argument and keeps the others valid, so the refusal can be tied to that
// argument. The reply quotes the rejected text, and neither scheme may lose a row.
TEST_F(Reabertura, KeysAndSuffixFromOutsideAreChecked)
{
    struct Caso {
        const char* empresa;
        const char* periodo;
        const char* tipo;
        const char* resposta;
    };
    const Caso casos[] = {
        {"1 or 1=1", "202503", "", "Código inválido para reabrir a comissão: '1 or 1=1'."},
        {"1", "202503 or 1=1", "", "Código inválido para reabrir a comissão: '202503 or 1=1'."},
        {"1", "202503", "_X Y", "Sufixo de tabela inválido para reabrir a comissão: '_X Y'."},
        {"1", "202503", "; delete from MCC_REGRA", "Sufixo de tabela inválido para reabrir a comissão: '; delete from MCC_REGRA'."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        EXPECT_EQ(dm.ReabreComissaoPaga(QString::fromUtf8(c.empresa), QStringLiteral("1"), QStringLiteral("1"), QString::fromUtf8(c.periodo),
                                        QString::fromUtf8(c.tipo)),
                  QString::fromUtf8(c.resposta));
        EXPECT_EQ(Linhas(1), QList<int>(7, 1));
        EXPECT_EQ(Linhas(2), QList<int>(7, 1));
    }
}

// Three outcomes with no data to write: text that is not a plain name is refused, an existing
// table gives an empty reply, and a well-formed name without a table comes back as an error that
// mentions it.
TEST_F(Comissao, PaidRowsAreWrittenOnlyIntoANamedTable)
{
    EXPECT_EQ(dm.GravaComissaoPaga(QVariant(), QStringLiteral("MCC_RESUMO_PERIODO where 1=1 --")),
              QStringLiteral("Nome de tabela inválido: \"MCC_RESUMO_PERIODO where 1=1 --\"."));
    EXPECT_EQ(dm.GravaComissaoPaga(QVariant(), QStringLiteral("MCC_RESUMO_PERIODO")), QString());
    EXPECT_TRUE(dm.GravaComissaoPaga(QVariant(), QStringLiteral("NAO_EXISTE")).contains(QStringLiteral("NAO_EXISTE")));
}

TEST_F(Comissao, UserQuestions)
{
    // Dealership links of the administrator and of a salesperson.
    EXPECT_EQ(dm.PermissaoRevenda(1), QStringLiteral("1.1,1.2,2.1"));
    EXPECT_EQ(dm.PermissaoRevenda(10), QStringLiteral("1.1"));
    EXPECT_EQ(dm.PermissaoRevenda(999999), QString());

    const int gerente = Conta(QStringLiteral("select min(USUARIO) from GER_USUARIO where STATUS = 'G'"));
    const int calcula = Conta(QStringLiteral("select min(USUARIO) from MCC_PERMISSAO where TIPO_PERMISSAO = '010'"));
    const int inativo = Conta(QStringLiteral("select min(USUARIO) from GER_USUARIO where ATIVO = 'N'"));
    // Someone who could pass only through the list: not user 1, not a manager, without permission
    // rows. The nvl keeps users whose STATUS is null, since a comparison with null would drop
    // them.
    const int semNada = Conta(QStringLiteral("select min(U.USUARIO) from GER_USUARIO U where U.USUARIO > 1 and nvl(U.STATUS, 'N') <> 'G' and "
                                             "not exists (select 1 from MCC_PERMISSAO P where P.USUARIO = U.USUARIO)"));
    struct Caso {
        int usuario;
        QString vendedores;
        bool pode;
    };
    const QString s = QString::number(semNada);
    // For a user 12 the third list would be "120,1": the digits appear, but no item equals 12.
    // That case needs a code of two digits or more, otherwise s.left(1) is the code itself. The
    // last case shows that being inactive outweighs being listed.
    const Caso casos[] = {
        {semNada, "10," + s + ",20", true},       // a whole item of the list
        {semNada, "'" + s + "'", true},           // quoted
        {semNada, s + "0," + s.left(1), false},   // never a part of an item
        {semNada, "", false},
        {gerente, "10", true},                    // a manager
        {calcula, "10", true},                    // "Cálculo Comissão" in a permission row
        {inativo, QString::number(inativo), false},  // an inactive user, listed and with permissions
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.usuario) + " / " + c.vendedores.toStdString());
        EXPECT_EQ(dm.PermissaoUsuario(c.usuario, c.vendedores), c.pode);
    }
}

TEST_F(Comissao, ListItemsAndCheckStates)
{
    struct Caso {
        const char* lista;
        const char* campo;
        bool acha;
    };
    // Quotes around an item are ignored on either side, but the comma always separates: "1,2" is
    // two items, so it is not found as one, and "12,3" does not hold "123". An empty field is not
    // found in an empty list.
    const Caso casos[] = {
        {"'V01','V02'", "V01", true},  {"'V01','V02'", "'V02'", true}, {"1.1,1.2", "1.2", true},
        {"10,21", "1", false},         {"1,2", "1,2", false},          {"'V01','V02'", "V01','V02", false},
        {"12,3", "123", false},        {"", "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " / " + c.campo);
        EXPECT_EQ(dm.EncontrouCampo(QString::fromUtf8(c.lista), QString::fromUtf8(c.campo)), c.acha);
        // The same question goes to a second implementation of the call, so that the two cannot
        // come to differ.
        EXPECT_EQ(dm.xPbVazozidizIzovezodazorSC->EncontrouCampo(QString::fromUtf8(c.lista), QString::fromUtf8(c.campo)), c.acha);
    }
    // A check list never written reads as nothing checked; a short one is unchecked past its end.
    EXPECT_EQ(commissions::checkStates(QVariant(), 2), QStringLiteral("00"));
    EXPECT_EQ(commissions::checkStates(QStringLiteral("1"), 2), QStringLiteral("10"));
    EXPECT_EQ(commissions::checkStates(QStringLiteral("0110"), 4), QStringLiteral("0110"));
    EXPECT_FALSE(commissions::isChecked(QVariant(), 0));
    EXPECT_EQ(commissions::keyParts(QStringLiteral("'1.2.3'")), (QStringList{"1", "2", "3"}));
    // List items split at commas and keep their dots, while keyParts splits at the dots. Quotes,
    // the blank after the comma and the empty items at the end are dropped.
    EXPECT_EQ(commissions::listItems(QStringLiteral("'ZLT.1', 'ZLT.2',,")), (QStringList{"ZLT.1", "ZLT.2"}));
}

// Calls each member of the table by name with simple arguments and looks only at the kind of error
// that comes back, not at results.
TEST_F(Comissao, EveryMemberOfTheMethodTableReachesTheServer)
{
    // The members this server answers. One that becomes served, or stops being served, has to be
    // changed here too, because the check below works in both directions.
    const QSet<QString> servidos{"CriadmServer",        "BuscaCodigoComissao", "BuscaCodigoRegra",    "BuscaPeriodo",
                                 "BuscaCodigoOperacao", "BuscaOrdemFormulaCusteio", "PermissaoRevenda", "PermissaoUsuario",
                                 "IncluiComissaoRegra", "ExcluiComissaoRegra", "EncontrouCampo",      "FechaSds",
                                 "AS_ApplyUpdates",     "AS_GetRecords",       "AS_GetProviderNames", "AS_Execute"};
    const QList<teste::MembroTabela> membros = teste::MembrosDaTabela(QStringLiteral("TdmVazozidizIzovezodazorServer"));
    for (const teste::MembroTabela& m : membros) {
        const QString& nome = m.nome;
        // One value per declared parameter, in the table's order and of its wire kind; a kind not
        // listed goes as an empty variant.
        QCborArray valores;
        for (const QString& kind : m.tipos)
            valores.append(kind == u"string"        ? net::wireString(QStringLiteral("1"))
                           : kind == u"integer"     ? net::wireInteger(1)
                           : kind == u"boolean"     ? net::wireBoolean(true)
                           : kind == u"reader"      ? net::wireReader(nullptr)
                           : kind == u"streamvalue" ? net::wireStreamValue(std::nullopt)
                           : kind == u"json"        ? net::wireJson(QJsonValue())
                                                    : net::wireVariant(QVariant()));
        const QString erro = ErroDe([&] { conexao.SQLConnection.DBXConnection()->Call(QStringLiteral("TdmVazozidizIzovezodazorServer.") + nome, valores); });
        // Set after the call because the trace includes the error text.
        SCOPED_TRACE(nome.toStdString() + ": " + erro.toStdString());
        // A served member may still fail for another reason, as its arguments are only
        // placeholders; what it may not do is answer that it is unavailable. Any other member must
        // answer exactly that.
        EXPECT_EQ(erro.endsWith(QStringLiteral("not available on this server")), !servidos.contains(nome));
        EXPECT_FALSE(erro.contains(QStringLiteral("esperados")));
    }
    // Fixes the length of the table, so a table read as empty or cut short cannot pass by giving
    // the loop nothing to check.
    EXPECT_EQ(membros.size(), 43);
}
