// The server's general module against a copy of the demo database: the stock
// movements of an item at a dealership.
#include <gtest/gtest.h>

#include "platform/net/SQLConnection.h"
#include "platform/data/DateTime.h"
#include "proxy/TAplicacaoServerClient.h"
#include "proxy/TdmConexaoServerClient.h"
#include "proxy/TdmGeralServerClient.h"
#include "server/modules/TdmGeralServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/StandInConnection.h"

namespace {

class GeralServer : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<server::AppServer> servidor =
        teste::IniciaServidorBanco(teste::CopiaBancoDemo(dir), [](server::ServerClassRegistry& r) { server::registerTdmGeralServer(r); });
    TSQLConnection conexao;
    std::unique_ptr<TdmGeralServerClient> proxy;

    void SetUp() override
    {
        conexao.Params = testsupport::StandInParams(servidor->port());
        conexao.Open();
        proxy = std::make_unique<TdmGeralServerClient>(conexao.DBXConnection());
    }

    // Item `item` at dealership 1.1.
    double movimenta(int item, const char* campo, double quantidade, const char* opcao = "BALCAO")
    {
        return proxy->MovimentaItem(QJsonValue(QJsonValue::Null), 1, 1, item, QString::fromLatin1(campo), QString::fromLatin1(opcao),
                                    quantidade, true);
    }

    QString recusa(int item, const char* campo, double quantidade)
    {
        try {
            movimenta(item, campo, quantidade);
        } catch (const Exception& e) {
            return e.Message;
        }
        return QStringLiteral("(accepted)");
    }
};

// Demo rows at dealership 1.1: stock 10 * item + 1, reserve item % 4; so item 5
// has 51 - 1 = 50 available and item 7 has 71 - 3 = 68.
TEST_F(GeralServer, MovimentaItemAvailableQuantityOnlyReads)
{
    EXPECT_DOUBLE_EQ(movimenta(5, "DISPONIVEL", 0), 50.0);
    EXPECT_DOUBLE_EQ(movimenta(5, "disponivel", 0, "OFICINA"), 50.0);
    EXPECT_DOUBLE_EQ(movimenta(5, "DISPONIVEL", 7), 50.0);  // a quantity moves nothing
    EXPECT_DOUBLE_EQ(movimenta(5, "DISPONIVEL", 0), 50.0);
    EXPECT_DOUBLE_EQ(movimenta(299, "DISPONIVEL", 0), 0.0);  // no row at the dealership
}

TEST_F(GeralServer, MovimentaItemAddsToTheNamedQuantityAndAnswersTheAvailable)
{
    EXPECT_DOUBLE_EQ(movimenta(7, "QTD_RESERVADA", 2.5), 65.5);     // 71 - 5.5
    EXPECT_DOUBLE_EQ(movimenta(7, "QTD_ESTOQUE", -10), 55.5);       // 61 - 5.5
    EXPECT_DOUBLE_EQ(movimenta(7, "QTD_VENDA_FUTURA", 4), 55.5);    // not part of the available
    EXPECT_DOUBLE_EQ(movimenta(7, "DISPONIVEL", 0), 55.5);
    EXPECT_DOUBLE_EQ(movimenta(5, "DISPONIVEL", 0), 50.0);          // other items untouched
}

TEST_F(GeralServer, MovimentaItemRefusesOtherFieldsAndMissingItems)
{
    EXPECT_TRUE(recusa(7, "CUSTO_MEDIO", 1).contains(QStringLiteral("Campo de estoque inválido: \"CUSTO_MEDIO\".")));
    EXPECT_TRUE(recusa(7, "QTD_ESTOQUE = 0, QTD_RESERVADA", 1).contains(QStringLiteral("Campo de estoque inválido")));
    EXPECT_TRUE(recusa(299, "QTD_ESTOQUE", 1).contains(QStringLiteral("Item 299 não cadastrado na revenda 1/1.")));
    EXPECT_DOUBLE_EQ(movimenta(7, "DISPONIVEL", 0), 68.0);
}

}  // namespace

namespace {

TDateTime gRelogioServidor = 0;
TDateTime RelogioServidor()
{
    return gRelogioServidor;
}

// The database's clock moved by the session's time-zone hours and put on its
// processing date, the days the shift crossed included.
TEST_F(GeralServer, DataHoraBDMovesTheClockByTheSessionsHoursAndDate)
{
    SetClockSource(&RelogioServidor);
    TAplicacaoServerClient sessao(conexao.DBXConnection());
    sessao.SetDataProcessamento(QStringLiteral("15/04/2026"));
    sessao.SetQtdHorasDifServidor(-3);
    struct Caso {
        int hora;
        bool banco, fuso;
        const char* esperado;
    } casos[] = {
        {10, true, false, "10/12/2026 10:00:00"},
        {10, true, true, "10/12/2026 07:00:00"},
        {10, false, false, "15/04/2026 10:00:00"},
        {10, false, true, "15/04/2026 07:00:00"},
        {1, false, true, "14/04/2026 22:00:00"},
        {0, true, false, "10/12/2026"},
    };
    for (const Caso& c : casos) {
        gRelogioServidor = EncodeDateTime(2026, 12, 10, c.hora, 0, 0, 0);
        EXPECT_EQ(proxy->DataHoraBD(c.banco, c.fuso), QString::fromLatin1(c.esperado)) << c.hora << c.banco << c.fuso;
    }
    gRelogioServidor = EncodeDateTime(2026, 12, 10, 18, 0, 0, 0);
    EXPECT_EQ(proxy->DataBD(), QStringLiteral("10/12/2026 18:00:00"));
    SetClockSource(nullptr);
}

}  // namespace

namespace {

// The calendar follows the dealership of the login: 1/2 has the same
// calendar as 1/1, company 9 has none.
TEST_F(GeralServer, WorkingDaysFollowTheLoginDealershipAndRefuseBadDates)
{
    EXPECT_DOUBLE_EQ(proxy->DiasUteisA(1, 2025, nullptr), 24);
    QString ramal, modalidade, marca;
    int vendedor = 0, departamento = 0, mecanico = 0;
    proxy->AtualizaVarLogin(1, 9, 1, QStringLiteral("10.0.0.1"), ramal, modalidade, marca, vendedor, departamento, mecanico);
    EXPECT_DOUBLE_EQ(proxy->DiasUteisA(1, 2025, nullptr), 0);
    EXPECT_DOUBLE_EQ(proxy->DiasUteisEmpRev(1, 2, 1, 2025, nullptr), 24);

    for (const char* ruim : {"", "32/01/2025", "amanhã"}) {
        try {
            proxy->DiasUteisC(QString::fromUtf8(ruim));
            ADD_FAILURE() << ruim;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("Data inválida"))) << e.Message.toStdString();
        }
    }
    EXPECT_THROW(proxy->DiasUteisEmpRev(1, 1, 13, 2025, nullptr), Exception);
}

}  // namespace

TEST_F(GeralServer, CountersAnswerInsideTheCallersTransactionWithoutWaitingForIt)
{
    TdmConexaoServerClient sessao(conexao.DBXConnection());
    const auto numero = [&] {
        return proxy->BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"), nullptr, 1);
    };
    const int antes = numero();
    ASSERT_TRUE(sessao.IniciaTransacao());
    // Nothing written yet: the number is taken and committed on its own.
    EXPECT_EQ(numero(), antes + 1);
    // Written: the transaction holds the write lock, and the number rides in it.
    ASSERT_TRUE(sessao.ExecutaDML(QStringLiteral("update GER_IMPRESSORA set IMPRESSORA = IMPRESSORA where 1 = 0"), false));
    EXPECT_EQ(numero(), antes + 2);
    EXPECT_EQ(proxy->BuscaProximoNumeroTran(QJsonValue(QJsonValue::Null), 1, 1, QStringLiteral("GER_IMPRESSORA"),
                                            QStringLiteral("IMPRESSORA"), 1),
              antes + 3);
    ASSERT_TRUE(sessao.RollbackTransacao());
    // The rollback took back the two numbers that rode in it, not the one committed on its own.
    EXPECT_EQ(numero(), antes + 2);
}

namespace {

// A server on a copy of the demo database whose clock, waits and log the test
// holds; its password checks are reached through ValidaSenhaUsuario.
class GeralServerSenha : public ::testing::Test {
protected:
    struct Usuario {
        int codigo = 0;
        QString senha;
    };
    testsupport::TempDir dir;
    const QString banco = teste::CopiaBancoDemo(dir);
    const Usuario admin = usuario(QStringLiteral("ADMIN"));
    const Usuario novo = usuario(QStringLiteral("NOVO"));
    std::mutex m;
    QStringList log;
    QList<qint64> esperas;
    std::atomic<qint64> agora{1000000};
    std::unique_ptr<server::AppServer> servidor;
    TSQLConnection conexao;
    std::unique_ptr<TdmGeralServerClient> proxy;

    void SetUp() override
    {
        server::ServerConfig config;
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.sql = server::oracleFactory(banco);
        config.clock.nowMs = [this] { return agora.load(); };
        // A wait takes no real time; the clock moves by it.
        config.clock.waitMs = [this](qint64 ms, const std::function<bool()>&) {
            std::lock_guard lock(m);
            esperas << ms;
            agora += ms;
        };
        config.log = [this](const QString& linha) {
            std::lock_guard lock(m);
            log << linha;
        };
        config.logEveryLine = true;
        server::ServerClassRegistry classes;
        server::registerStandardClasses(classes);
        server::registerTAplicacaoServer(classes);
        server::registerTdmGeralServer(classes);
        servidor = std::make_unique<server::AppServer>(config, classes);
        ASSERT_TRUE(servidor->start());
        conexao.Params = testsupport::StandInParams(servidor->port());
        conexao.Open();
        proxy = std::make_unique<TdmGeralServerClient>(conexao.DBXConnection());
    }

    Usuario usuario(const QString& login) const
    {
        server::SqlConnection c;
        c.open(banco);
        const auto r = c.query(QStringLiteral("select USUARIO, SENHA from GER_USUARIO where LOGIN = ?"), {login});
        return r.rows.size() == 1 ? Usuario{r.rows[0].value(0).toInt(), r.rows[0].value(1).toString()} : Usuario{};
    }
    QList<qint64> tomaEsperas()
    {
        std::lock_guard lock(m);
        return std::exchange(esperas, {});
    }
    QList<qint64> erra(int codigo, int vezes)
    {
        for (int i = 0; i < vezes; ++i)
            EXPECT_FALSE(proxy->ValidaSenhaUsuario(codigo, QStringLiteral("errada-%1").arg(i)));
        return tomaEsperas();
    }
};

// An application user's wrong passwords are slowed and logged (never the
// password); the connection's own login from that address is not held up by
// them.
TEST_F(GeralServerSenha, ValidaSenhaUsuarioIsSlowedAndLoggedButLeavesTheConnectionLoginAlone)
{
    ASSERT_GT(admin.codigo, 0);
    EXPECT_TRUE(proxy->ValidaSenhaUsuario(admin.codigo, admin.senha));
    // Three free failures, then the fourth waits its turn.
    EXPECT_EQ(erra(admin.codigo, 4), (QList<qint64>{500}));
    TSQLConnection outra;
    outra.Params = testsupport::StandInParams(servidor->port());
    outra.Open();
    EXPECT_EQ(tomaEsperas(), QList<qint64>{});

    std::lock_guard lock(m);
    ASSERT_EQ(log.size(), 4) << log.join(u'\n').toStdString();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(log[i].contains(QStringLiteral("Login recusado (ValidaSenhaUsuario): usuário \"%1\", endereço 127.0.0.1 (%2ª falha")
                                        .arg(admin.codigo)
                                        .arg(i + 1)))
            << log[i].toStdString();
        EXPECT_FALSE(log[i].contains(QStringLiteral("errada")) || log[i].contains(admin.senha));
    }
}

// Colleagues behind one address (a terminal server): one user's typos slow
// that user alone, and that user's right password clears them.
TEST_F(GeralServerSenha, OneUsersTyposDoNotSlowAnotherUserOfTheAddress)
{
    ASSERT_GT(admin.codigo, 0);
    ASSERT_GT(novo.codigo, 0);
    EXPECT_EQ(erra(admin.codigo, 8), (QList<qint64>{500, 1000, 2000, 4000, 8000}));

    EXPECT_TRUE(proxy->ValidaSenhaUsuario(novo.codigo, novo.senha));
    EXPECT_EQ(erra(novo.codigo, 1), QList<qint64>{});
    EXPECT_TRUE(proxy->ValidaSenhaUsuario(novo.codigo, novo.senha));
    EXPECT_EQ(tomaEsperas(), QList<qint64>{});

    // The right password waits the user's turn (16 s after eight failures),
    // then starts that user's count over: three free failures again.
    EXPECT_TRUE(proxy->ValidaSenhaUsuario(admin.codigo, admin.senha));
    EXPECT_EQ(tomaEsperas(), (QList<qint64>{16000}));
    EXPECT_EQ(erra(admin.codigo, 4), (QList<qint64>{500}));
}

// One password tried on many users from one address: each user's count stays
// low, the address's count across its users slows it once past its ceiling,
// for every user of the address, and a right password does not clear it. The
// address's count forgets a failure a minute, so a busy address is not held
// to the ceiling by a day's typos.
TEST_F(GeralServerSenha, SprayingAcrossUsersIsSlowedAtTheAddressCeiling)
{
    ASSERT_GT(admin.codigo, 0);
    constexpr int kTeto = server::LoginThrottle::kFreeFailuresAcrossUsers;
    const auto borrifa = [&](int primeiro, int quantos) {
        for (int u = primeiro; u < primeiro + quantos; ++u)
            EXPECT_FALSE(proxy->ValidaSenhaUsuario(900000 + u, QStringLiteral("Verao2026")));
        return tomaEsperas();
    };
    EXPECT_EQ(borrifa(0, kTeto), QList<qint64>{});
    EXPECT_EQ(borrifa(kTeto, 6), (QList<qint64>{500, 1000, 2000, 4000, 8000, 16000}));
    EXPECT_TRUE(proxy->ValidaSenhaUsuario(admin.codigo, admin.senha));
    EXPECT_EQ(tomaEsperas(), (QList<qint64>{16000}));
    EXPECT_EQ(borrifa(kTeto + 6, 1), (QList<qint64>{16000}));

    // Ten minutes on (fewer than the 15 that forget a quiet address) the
    // address's 37 failures, less one forgotten a minute, are under the
    // ceiling again.
    agora += 10 * server::LoginThrottle::kForgiveAcrossUsersMs;
    EXPECT_EQ(borrifa(kTeto + 7, 1), QList<qint64>{});
}

}  // namespace
