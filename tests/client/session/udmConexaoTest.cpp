// The connection module opening its connection: directly, and through the
// redirect service (a server that cannot be reached, an inactive best row, an
// empty list), a busy server asked again, with the parameter sets each side
// receives. Waits run on a manual clock.
#include <gtest/gtest.h>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/net/WireValue.h"
#include "platform/os/Clock.h"
#include "proxy/TdmConexaoServerClient.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/StandInConnection.h"

namespace {

using teste::Registro;

// The manual clock is installed before the server and a module exist and, being declared first, is
// removed after the server is gone. Pauses on it take no real time and are counted, so a test can
// say how often and how long a client waited. The tests create their TdmConexao themselves, since
// some change apl or the server first.
class Conexao : public ::testing::Test {
protected:
    os::ManualClock relogio;
    os::ClockGuard guarda{relogio};
    std::shared_ptr<Registro> registro = std::make_shared<Registro>();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidor(registro);
    TAplicacao apl;

    void Direto(TAplicacao& a)
    {
        // The blanks around the value belong to the case: the kind has to be recognised in spite
        // of them. The port is read from the running server, so it is right whichever one it got.
        a.SetBancoDados(QStringLiteral(" DATASNAP "));
        a.SetDataBase(QStringLiteral("127.0.0.1"));
        a.SetPorta(QString::number(servidor->port()));
    }
    // The redirector road with the service as the last AUXILIAR entry.
    void PeloRedirecionador(TAplicacao& a, quint16 portaServico)
    {
        a.SetBancoDados(QStringLiteral("DATASNAP"));
        a.SetRedirecionador(QStringLiteral("S"));
        // The entries before the last must be passed over: two are not AUXILIAR, and the third is
        // but points at a closed port. The service is found only if the search goes on after that
        // failure.
        a.lstServers = {QStringLiteral("srv-direto"), QStringLiteral("OUTRO:127.0.0.1:1"),
                        QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(teste::PortaFechada()),
                        QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(portaServico)};
        // Porta starts out as the service's port. After a successful connect it holds the port of
        // the chosen server, and the tests read it to see where the client was sent.
        a.SetDataBase(QStringLiteral("127.0.0.1"));
        a.SetPorta(QString::number(portaServico));
    }
};

TEST_F(Conexao, DirectConnectAuthenticatesAndTakesTheDatabaseKind)
{
    Direto(apl);
    TdmConexao dm(&apl);
    dm.AtribuiConexao();
    EXPECT_EQ(apl.BancoDados(), QStringLiteral("ORACLE"));  // no longer "DATASNAP"
    // The server's answer replaces what was entered: DataBase held the address before and holds
    // the name of the server's database now.
    EXPECT_EQ(apl.DataBase(), servidor->config().databaseName);
    EXPECT_FALSE(apl.UsuarioOracle().isEmpty());
    ASSERT_NE(apl.xPbAplicacaoSC, nullptr);
    ASSERT_EQ(registro->conexoes.size(), 1);
    const auto& p = registro->conexoes[0];
    // "Não" marks a connection made directly; one made after asking the redirect service sends
    // "Sim".
    EXPECT_EQ(p.value(QStringLiteral("util_redireciona")), QStringLiteral("Não"));
    EXPECT_EQ(p.value(QStringLiteral("DSAuthenticationUser")), net::transport().authenticationUser);
    EXPECT_EQ(p.value(QStringLiteral("client_program")), kClientProgram);
    EXPECT_EQ(p.value(QStringLiteral("client_datacompila")), kClientDataCompila);
    // The direct connection gets the longest wait: 60000, against 20000 for a server named by the
    // redirect service and 5000 for the first call to that service.
    EXPECT_EQ(p.value(QStringLiteral("ConnectTimeout")), QStringLiteral("60000"));
    EXPECT_EQ(p.value(QStringLiteral("BufferKBSize")), QStringLiteral("32"));
    EXPECT_FALSE(p.value(QStringLiteral("client_currentuser")).isEmpty());
    // The server module must exist before the database can be opened in it. The check takes the
    // first two calls, so further calls after them do not disturb it.
    EXPECT_EQ(registro->metodos.mid(0, 2), (QStringList{QStringLiteral("CriadmServer"), QStringLiteral("ConectaBanco")}));

    // A second call on the open connection does nothing.
    dm.AtribuiConexao();
    // The counters are still at 1, so neither step was repeated on the open connection.
    EXPECT_EQ(registro->Conta(QStringLiteral("CriadmServer")), 1);
    EXPECT_EQ(registro->Conta(QStringLiteral("ConectaBanco")), 1);
    EXPECT_EQ(relogio.sleeps(), 0);
}

TEST_F(Conexao, FailedDatabaseOpenRaisesTheServerText)
{
    auto r = std::make_shared<Registro>();
    // The factory for the database session throws, so the server accepts the client and the
    // failure comes later, at the opening of the database.
    auto quebrado = teste::IniciaServidor(r, [] () -> std::unique_ptr<server::SqlSession> {
        throw EDatabaseError(QStringLiteral("banco indisponível"));
    });
    apl.SetBancoDados(QStringLiteral("DATASNAP"));
    apl.SetDataBase(QStringLiteral("127.0.0.1"));
    apl.SetPorta(QString::number(quebrado->port()));
    TdmConexao dm(&apl);
    try {
        dm.AtribuiConexao();
        FAIL() << "connected";
    } catch (const Exception& e) {
        // The user should see the server's own text, with nothing put before or after it.
        EXPECT_EQ(e.Message, QStringLiteral("banco indisponível"));
    }
    // A half-open connection must be closed again. Left open, the next AtribuiConexao would take
    // it for a working one and do nothing.
    EXPECT_FALSE(dm.SQLConnection.Connected());  // the next call starts over
}

TEST_F(Conexao, RedirectorSkipsTheUnreachableServerWithoutWaiting)
{
    auto regRedir = std::make_shared<Registro>();
    auto lista = std::make_shared<server::RedirectList>();
    // The first row points at a closed port although it is listed as usable, so the client finds
    // out by trying. The second is the running server, and the third carries a different name and
    // must not be what the result rests on.
    lista->entries = {teste::Entrada(teste::PortaFechada(), "A", 10), teste::Entrada(servidor->port(), "A", 50),
                      teste::Entrada(servidor->port(), "A", 1, "OUTRO")};
    lista->probe = false;  // the state above, kept
    auto redir = teste::IniciaRedirecionador(regRedir, lista);
    PeloRedirecionador(apl, redir->port());

    TdmConexao dm(&apl);
    dm.AtribuiConexao();
    // A failed server leads straight to the next row. Pauses are for the case where the best row
    // is inactive.
    EXPECT_EQ(relogio.sleeps(), 0);
    EXPECT_EQ(apl.Porta(), QString::number(servidor->port()));  // the row's PORT
    EXPECT_EQ(apl.BancoDados(), QStringLiteral("ORACLE"));
    // The proxy for the redirect service is needed just for the choice and is released once the
    // server is known.
    EXPECT_EQ(dm.xPbRedirecionaDatasnapSC, nullptr);

    ASSERT_EQ(regRedir->conexoes.size(), 1);
    const auto& r = regRedir->conexoes[0];
    // The service gets neither the user nor the redirect mark, which belong to the connection with
    // the application server checked below. Its waits are short in both directions.
    EXPECT_FALSE(r.contains(QStringLiteral("DSAuthenticationUser")));
    EXPECT_FALSE(r.contains(QStringLiteral("util_redireciona")));
    EXPECT_EQ(r.value(QStringLiteral("ConnectTimeout")), QStringLiteral("5000"));
    EXPECT_EQ(r.value(QStringLiteral("CommunicationTimeout")), QStringLiteral("5000"));
    ASSERT_EQ(registro->conexoes.size(), 1);
    const auto& s = registro->conexoes[0];
    EXPECT_EQ(s.value(QStringLiteral("util_redireciona")), QStringLiteral("Sim"));
    EXPECT_EQ(s.value(QStringLiteral("DSAuthenticationUser")), net::transport().authenticationUser);
    EXPECT_EQ(s.value(QStringLiteral("ConnectTimeout")), QStringLiteral("20000"));
}

TEST_F(Conexao, InactiveBestRowWaitsThreeTimesThenAbortsSilently)
{
    auto regRedir = std::make_shared<Registro>();
    // A server that cannot be reached: every refresh finds it inactive.
    auto lista = server::RedirectList::fromEntries({QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(teste::PortaFechada())});
    auto redir = teste::IniciaRedirecionador(regRedir, lista);
    PeloRedirecionador(apl, redir->port());

    TdmConexao dm(&apl);
    // EAbort is the exception that ends an operation without a message to the user, so the
    // catch-all for errors must not show a text here.
    EXPECT_THROW(dm.AtribuiConexao(), EAbort);
    EXPECT_EQ(relogio.sleeps(), 3);
    // Three pauses of 10000 each add up to 30000, and after each one the service is asked to
    // refresh its list.
    EXPECT_EQ(relogio.totalSlept(), 30000);
    EXPECT_EQ(regRedir->Conta(QStringLiteral("AtualizaServidores")), 3);
    // The reconnections (set R2) carry no client identification.
    ASSERT_EQ(regRedir->conexoes.size(), 4);
    // Four connections reached the service: the first one and one more after each of the three
    // pauses. Those later ones use a reduced parameter set with the longer wait of 60000 in place
    // of 5000.
    EXPECT_FALSE(regRedir->conexoes[1].contains(QStringLiteral("client_program")));
    EXPECT_EQ(regRedir->conexoes[1].value(QStringLiteral("ConnectTimeout")), QStringLiteral("60000"));
    EXPECT_EQ(dm.xPbRedirecionaDatasnapSC, nullptr);
    EXPECT_FALSE(dm.SQLConnection.Connected());
}

// Servers side by side on one machine: each reports the same load.
class CargaIgual : public server::ServerClass {
public:
    using ServerClass::ServerClass;
    // Method name and arguments are ignored, so whatever is asked, the servers answer with equal
    // figures. With the measurements tied, the order of the list and the charges decide.
    QCborArray dispatch(const QString&, const QCborArray&, server::CallContext&) override
    {
        return {net::wireVariant(QVariantList{40.0, 50000, qint64(8) * 1024 * 1024})};
    }
};

// Clients that ask the redirect service between two probes of servers that
// tie are sent to different servers, each by its own choice in the list's
// order; a probe measures the servers again and the charges are gone.
TEST_F(Conexao, ClientsAskingBetweenProbesAreSentToDifferentServers)
{
    std::vector<std::unique_ptr<server::AppServer>> servidores;
    QStringList entradas;
    for (int i = 0; i < 3; ++i) {
        // Each server gets CargaIgual under the name of the status class, so that the probe meets
        // equal loads. The empty second argument leaves the session factory unset.
        servidores.push_back(teste::IniciaServidor(registro, {}, [](server::ServerClassRegistry& c) {
            c.add(QStringLiteral("TAppServerStatus"), [](server::Session& s) {
                return std::unique_ptr<server::ServerClass>(std::make_unique<CargaIgual>(s));
            });
        }));
        entradas << QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(servidores.back()->port());
    }
    auto lista = server::RedirectList::fromEntries(entradas);
    lista->probe = false;  // probed here, when the test says
    // The first measurement has to happen before the service is asked, as probing on request is
    // switched off.
    lista->refresh();
    auto redir = teste::IniciaRedirecionador(std::make_shared<Registro>(), lista);

    // The modules keep pointers to their application objects. Those objects are held by
    // unique_ptr, so they do not move when the vector grows, and their vector is declared first so
    // that it is destroyed last.
    std::vector<std::unique_ptr<TAplicacao>> aplicacoes;
    std::vector<std::unique_ptr<TdmConexao>> conexoes;
    // Adds one more client and returns the port it was sent to. Earlier clients stay connected, as
    // both objects are kept until the end of the test.
    const auto conecta = [&] {
        aplicacoes.push_back(std::make_unique<TAplicacao>());
        PeloRedirecionador(*aplicacoes.back(), redir->port());
        conexoes.push_back(std::make_unique<TdmConexao>(aplicacoes.back().get()));
        conexoes.back()->AtribuiConexao();
        return aplicacoes.back()->Porta().toUShort();
    };
    const auto porta = [&](int i) { return servidores[size_t(i)]->port(); };
    // Server 0 is charged for this first client, so the next one goes to server 1 although no new
    // measurement was made.
    EXPECT_EQ(conecta(), porta(0));  // a tie: the first listed
    EXPECT_EQ(conecta(), porta(1));

    // Measured again: the first server is the first choice once more, not the
    // third one, which nobody was sent to.
    lista->refresh();
    // Three clients after the new measurement get servers 0, 1 and 2 in turn. Charges left from
    // before would have made server 2 the first choice.
    EXPECT_EQ(conecta(), porta(0));
    EXPECT_EQ(conecta(), porta(1));
    EXPECT_EQ(conecta(), porta(2));
    EXPECT_EQ(relogio.sleeps(), 0);
}

TEST_F(Conexao, RedirectorFailuresAreFailedConnections)
{
    struct Caso {
        const char* nome;
        QStringList servidores;
        bool servico;  // the service is running with an empty list
        QString mensagem;
    };
    auto regRedir = std::make_shared<Registro>();
    auto vazia = std::make_shared<server::RedirectList>();
    // Keeps the list as it is, empty, when the service is asked.
    vazia->probe = false;
    auto redir = teste::IniciaRedirecionador(regRedir, vazia);
    // In the first case the entry points at the running service, but its prefix is AUX and not
    // AUXILIAR, so it must not be used. The third case does reach the service and has its own
    // text, so the user can tell a missing service from an empty list.
    const QList<Caso> casos = {
        {"no AUXILIAR entry", {QStringLiteral("srv01"), QStringLiteral("AUX:127.0.0.1:%1").arg(redir->port())}, false,
         QStringLiteral("Erro ao conectar o serviço de redirecionamento!")},
        {"only unreachable services", {QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(teste::PortaFechada())}, false,
         QStringLiteral("Erro ao conectar o serviço de redirecionamento!")},
        {"empty server list", {QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(redir->port())}, true,
         QStringLiteral("O serviço de redirecionamento não informou nenhum servidor de aplicação.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Application object and module are new for each case, so no port or proxy from the case
        // before can help or hinder it.
        TAplicacao a;
        a.SetBancoDados(QStringLiteral("DATASNAP"));
        a.SetRedirecionador(QStringLiteral("S"));
        a.lstServers = c.servidores;
        TdmConexao dm(&a);
        try {
            dm.AtribuiConexao();
            // ADD_FAILURE notes the failure and goes on, so the remaining cases still run. The
            // EAbort handler has to stand before the one for Exception, its base class, which
            // would otherwise catch it.
            ADD_FAILURE() << "connected";
        } catch (const EAbort&) {
            ADD_FAILURE() << "silent abort";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, c.mensagem);
        }
        EXPECT_FALSE(dm.SQLConnection.Connected());
    }
    // The fixture's application server was running all along, and no case may have fallen back to
    // it.
    EXPECT_EQ(registro->Conta(QStringLiteral("CriadmServer")), 0);
    EXPECT_EQ(relogio.sleeps(), 0);
}

// A clock whose pauses may let another station leave the server.
class RelogioDePausas : public os::ManualClock {
public:
    // The single lengths are kept because the base class is asked just for the total, and the test
    // needs to see that the pauses grow.
    QList<qint64> pausas;
    std::function<void()> aoPausar;
    void sleepMs(qint64 ms) override
    {
        // The base moves the clock first and the pause is recorded next, so the callback already
        // sees the current pause in the list.
        ManualClock::sleepMs(ms);
        pausas << ms;
        if (aoPausar)
            aoPausar();
    }
};

TEST_F(Conexao, ABusyServerIsAskedAgainAfterGrowingPausesBeforeItsRefusalIsTheError)
{
    // The server takes one session; another station holds it and leaves
    // after the given number of pauses (0: never).
    for (const int saiApos : {1, 3, 0}) {
        SCOPED_TRACE(saiApos);
        server::ServerConfig config;
        config.address = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free one, which is read back with port() once the server
        // has started.
        config.port = 0;
        config.maxSessions = 1;
        server::ServerClassRegistry classes;
        server::registerStandardClasses(classes);
        server::registerTAplicacaoServer(classes);
        server::AppServer cheio(config, classes);
        ASSERT_TRUE(cheio.start());
        TSQLConnection outra;
        outra.Params = testsupport::StandInParams(cheio.port());
        // Takes the one session the server allows. From here on a further client is refused until
        // this connection closes.
        outra.Open();

        RelogioDePausas pausas;
        // Takes the place of the fixture's clock for this round; the guard ends with the loop
        // body.
        os::ClockGuard guardaPausas(pausas);
        // The callback runs after the pause was recorded, so the list has at least one entry and
        // its size cannot equal 0: with saiApos 0 the station stays. With 3 it leaves during the
        // third pause. The wait for a session count of 0 is needed because the server notices the
        // close a little later, and the next try could otherwise still be refused.
        pausas.aoPausar = [&] {
            if (pausas.pausas.size() == saiApos) {
                outra.Close();
                cheio.waitForSessionCount(0);
            }
        };
        TAplicacao a;
        a.SetBancoDados(QStringLiteral("DATASNAP"));
        a.SetDataBase(QStringLiteral("127.0.0.1"));
        a.SetPorta(QString::number(cheio.port()));
        TdmConexao dm(&a);
        if (saiApos > 0) {
            dm.AtribuiConexao();
            EXPECT_EQ(a.BancoDados(), QStringLiteral("ORACLE"));
            // The client connects on the first try after the session is free, with no pause beyond
            // those needed.
            EXPECT_EQ(pausas.pausas.size(), saiApos);
        } else {
            try {
                dm.AtribuiConexao();
                ADD_FAILURE() << "connected";
            } catch (const Exception& e) {
                // When the tries are used up, the server's own refusal is the error, and not a
                // general text about a failed connection.
                EXPECT_TRUE(e.Message.contains(QStringLiteral("limite de 1 sessões simultâneas"))) << e.Message.toStdString();
            }
            EXPECT_FALSE(dm.SQLConnection.Connected());
            // A few tries, all within the time a station waits for a server anyway.
            EXPECT_GE(pausas.pausas.size(), 3);
            EXPECT_LT(pausas.totalSlept(), 20000);
        }
        // Each pause must be longer than the one before. With a single pause there is nothing to
        // compare and the loop does not run.
        for (qsizetype i = 1; i < pausas.pausas.size(); ++i)
            EXPECT_GT(pausas.pausas[i], pausas.pausas[i - 1]);
    }
}

TEST_F(Conexao, ProviderConnectionsAndServicesBeforeConnecting)
{
    // AtribuiConexao is not called in this test, so the calls below meet a module without a
    // connection. A query reports that by its result, a statement by an exception.
    TdmConexao dm(&apl);
    // Before the connection the services fail clearly, not by a null proxy.
    TClientDataSet* ds = nullptr;
    EXPECT_FALSE(dm.RetornaDataset(ds, QStringLiteral("select 1 from dual")));
    EXPECT_THROW(dm.ExecutaDML(QStringLiteral("delete from X")), EDatabaseError);

    EXPECT_EQ(dm.DSProviderdmConexao.ServerClassName, QStringLiteral("TdmConexaoServer"));
    EXPECT_EQ(dm.DSProviderdmGeral.ServerClassName, QStringLiteral("TdmGeralServer"));
    // The class names do not follow one rule: most here put "Server" after the name, this one
    // begins with TDM in capitals, and dmTransferirItemOS has no "Server" at the end. The exact
    // names matter, as they are what the server is asked for.
    EXPECT_EQ(dm.ProviderConnection(QStringLiteral("DSProviderdmPotencialVendasPecas")).ServerClassName,
              QStringLiteral("TDMPotencialVendasPecasServer"));
    EXPECT_EQ(dm.ProviderConnection(QStringLiteral("DSProviderdmTransferirItemOS")).ServerClassName,
              QStringLiteral("TdmTransferirItemOS"));
    EXPECT_EQ(dm.ProviderConnection(QStringLiteral("DSProviderdmOficina")).ServerClassName, QStringLiteral("TdmOficinaServer"));
    // A name without the DSProvider prefix is not known, and the call throws rather than returning
    // some default connection.
    EXPECT_THROW(dm.ProviderConnection(QStringLiteral("dmGeral")), Exception);
}

}  // namespace
