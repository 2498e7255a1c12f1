// Many sessions drawing the same counter at the same moment.
#include "tests/client/general/GeralFixture.h"

#include <QSet>
#include <latch>
#include <thread>

#include "proxy/TdmGeralServerClient.h"
#include "tests/support/StandInConnection.h"

namespace geral {
namespace {

TEST_F(Geral, FiftyClientsDrawingOneCounterGetFiftyNumbers)
{
    constexpr int kClientes = 50;
    const quint16 porta = servidor->port();
    // Sized before the threads start and never resized, so each thread can write its own slot
    // without a lock.
    std::vector<int> numeros(kClientes, 0);
    std::vector<QString> erros(kClientes);
    // Each thread must count down exactly once, on arrival or on failing before it; a missing
    // count would leave the others waiting for good.
    std::latch conectados(kClientes);
    std::vector<std::thread> clientes;
    for (int i = 0; i < kClientes; ++i) {
        // The index is copied because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads through the joins below.
        clientes.emplace_back([&, i] {
            bool chegou = false;
            try {
                TSQLConnection c;
                c.DriverName = QStringLiteral("DataSnap");
                c.Params = testsupport::StandInParams(porta);
                c.Open();
                TdmGeralServerClient proxy(c.DBXConnection());
                chegou = true;
                conectados.arrive_and_wait();  // all connected: draw together
                // Half on the plain form, half on the session's own connection.
                numeros[size_t(i)] = i % 2 ? proxy.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"),
                                                                      nullptr, 1)
                                           : proxy.BuscaProximoNumeroTran(QJsonValue(QJsonValue::Null), 1, 1,
                                                                          QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"), 1);
            } catch (const Exception& e) {
                erros[size_t(i)] = e.Message;
                // A failure after arrival has already been counted, and a second count could take
                // the latch below zero, which is undefined.
                if (!chegou)
                    conectados.count_down();
            }
        });
    }
    for (std::thread& t : clientes)
        t.join();
    for (const QString& e : erros)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    const QSet<int> distintos(numeros.begin(), numeros.end());
    // Fifty distinct numbers between 6 and 55 leave no room for a gap or a repeat.
    EXPECT_EQ(distintos.size(), kClientes);
    EXPECT_EQ(*std::min_element(numeros.begin(), numeros.end()), 6);
    EXPECT_EQ(*std::max_element(numeros.begin(), numeros.end()), 6 + kClientes - 1);
    // One more draw, by the fixture's own client, must continue at 56.
    EXPECT_EQ(dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA")), 6 + kClientes);
}

}  // namespace
}  // namespace geral
