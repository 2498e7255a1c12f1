// The server's general database module against the demo database: the parts
// selection's row values and interstate increase by the stand-in's rules, the
// positions the proxy reads them back from, and the members it does not serve.
#include <gtest/gtest.h>

#include "platform/net/SQLConnection.h"
#include "proxy/TdmGeralBDServerClient.h"
#include "server/modules/TdmGeralBDServer.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/StandInConnection.h"

namespace {

// Server, connection and proxy are new for each test and are built in that order: the port to
// connect to is known once the server runs, and the proxy works on the opened connection.
class GeralBDServer : public ::testing::Test {
protected:
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(teste::BancoDemo(), server::registerTdmGeralBDServer);
    TSQLConnection conexao;
    std::unique_ptr<TdmGeralBDServerClient> proxy;

    void SetUp() override
    {
        conexao.Params = testsupport::StandInParams(servidor->port());
        conexao.Open();
        proxy = std::make_unique<TdmGeralBDServerClient>(conexao.DBXConnection());
        proxy->CriadmServer();
    }
};

// One call and its expected answer. `promocoes` lists promotion numbers, one a line. In
// `pctOrigem`, -1 means no origin policy, while 0 is a policy of its own that leaves the price
// alone and still comes before the item's policy.
struct LinhaPeca {
    const char* caso;
    int item, substituto;
    bool temPreco;
    double preco;
    const char* promocoes;
    bool politicaItem;
    int departamento;
    double pctOrigem;
    // Expected: the item's row at dealership 1.1 of the demo (stock 10 * item + 1,
    // reserve item % 4, cost 12.5 * item + 0.37, turnover 1.5 + (item % 5) / 2,
    // term 2 + item % 10, class A1/B2/C3 by item % 3) and the price rule.
    double disponivel, custo, giro;
    int prazo;
    const char* classe;
    // The origin policy counts first, then the department's if `politicaItem` is set, else the
    // price stands: 200.00 with 10% gives 220.00, and with department 2's 7.5% gives 215.00.
    double precoReal;
    const char* promocao;
};

TEST_F(GeralBDServer, AtualizaSelPecaAnswersTheRowAndThePriceByItsRules)
{
    // Item 5 worked through: stock 51 less reserve 1 is 50, cost 62.5 + 0.37 is 62.87, turnover
    // 1.5 + 0, term 2 + 5 is 7, and 5 % 3 = 2 gives C3. In the cents case 19.99 with 10% is
    // 21.989, so 21.99. A substitute brings in its promotion but not its stock, and an item
    // without a row still gets its price.
    const LinhaPeca casos[] = {
        {"price as it is", 5, 0, true, 200.00, "", false, 0, -1, 50, 62.87, 1.5, 7, "C3", 200.00, "N"},
        {"origin policy 10%", 5, 0, true, 200.00, "", false, 0, 10, 50, 62.87, 1.5, 7, "C3", 220.00, "N"},
        {"origin 0% beats the item policy", 5, 0, true, 200.00, "", true, 2, 0, 50, 62.87, 1.5, 7, "C3", 200.00, "N"},
        {"warranty policy of department 2", 7, 0, true, 200.00, "", true, 2, -1, 68, 87.87, 2.5, 9, "B2", 215.00, "N"},
        {"department outside 1..4", 7, 0, true, 200.00, "", true, 5, -1, 68, 87.87, 2.5, 9, "B2", 200.00, "N"},
        {"to the cent, half away from zero", 7, 0, true, 19.99, "", false, 0, 10, 68, 87.87, 2.5, 9, "B2", 21.99, "N"},
        {"no price column", 7, 0, false, 200.00, "", false, 0, 10, 68, 87.87, 2.5, 9, "B2", 0.00, "N"},
        {"item in promotion 1", 1, 0, true, 10.00, "1", false, 0, -1, 10, 12.87, 2.0, 3, "B2", 10.00, "S"},
        {"item not in promotion 2", 1, 0, true, 10.00, "2", false, 0, -1, 10, 12.87, 2.0, 3, "B2", 10.00, "N"},
        {"substitute in promotion 2", 5, 8, true, 10.00, "1\n2", false, 0, -1, 50, 62.87, 1.5, 7, "C3", 10.00, "S"},
        {"item without a row", 299, 0, true, 10.00, "", false, 0, -1, 0, 0, 0, 0, "", 10.00, "N"},
    };
    for (const LinhaPeca& c : casos) {
        SCOPED_TRACE(c.caso);
        // The var arguments carry values in: the answer replaces every one.
        double giro = -9, precoReal = -9, custo = -9, disponivel = -9;
        int prazo = -9;
        QString classe = QStringLiteral("x"), promocao = QStringLiteral("x");
        // The four numbers after the promotions are the percentages of departments 1 to 4, from
        // which `departamento` picks one; 5 is outside them and adds nothing.
        proxy->AtualizaSelPeca(giro, precoReal, custo, disponivel, prazo, classe, promocao, c.item, c.substituto, c.temPreco, QString(),
                               QString::fromLatin1(c.promocoes), 1.0, 7.5, 3.0, 4.0, c.preco, c.politicaItem, c.departamento,
                               c.pctOrigem);
        EXPECT_DOUBLE_EQ(giro, c.giro);
        EXPECT_DOUBLE_EQ(precoReal, c.precoReal);
        EXPECT_DOUBLE_EQ(custo, c.custo);
        EXPECT_DOUBLE_EQ(disponivel, c.disponivel);
        EXPECT_EQ(prazo, c.prazo);
        EXPECT_EQ(classe, QString::fromLatin1(c.classe));
        EXPECT_EQ(promocao, QString::fromLatin1(c.promocao));
    }
}

// The first digit of a CFOP tells where a sale goes: 5 within the state, 6 to another state, 7
// abroad. Only 6102 with a state given gets the 4%.
TEST_F(GeralBDServer, RetornaPercAcrePartilhaOnlyForAnotherStateWithAClientState)
{
    const struct {
        int cfop;
        const char* uf;
        double esperado;
    } casos[] = {{6102, "SP", 4.0}, {5102, "SP", 0.0}, {7102, "SP", 0.0}, {6102, "", 0.0}, {9999, "SP", 0.0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cfop);
        // Starts at a value no case expects, so a 0.0 must have come from the server.
        double pct = -1;
        proxy->RetornaPercAcrePartilha(c.cfop, QString::fromLatin1(c.uf), pct);
        EXPECT_DOUBLE_EQ(pct, c.esperado);
    }
}

TEST_F(GeralBDServer, MembersTheClientNeverCallsAreNotAvailable)
{
    try {
        proxy->SetaConexao();
        // FAIL() leaves the test here without throwing, so the catch below sees nothing but the
        // server's own error.
        FAIL() << "SetaConexao answered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("TdmGeralBDServer.SetaConexao: not available on this server"));
    }
    // Asked after the refusal, so the connection must still serve calls once one has failed.
    EXPECT_TRUE(proxy->AS_GetProviderNames().split(QLatin1Char('\n')).contains(QStringLiteral("dspMensagemRec")));
}

}  // namespace
