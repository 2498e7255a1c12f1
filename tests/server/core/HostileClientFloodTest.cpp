// Floods that vary what they send: a new user name from each address, a few
// bytes of a header and silence, a reset before the connection was taken.
// The places without login go only to connections that have sent a whole
// first message, the log stays a few lines that count what they stand for,
// and every line names the peer's address. Everything on loopback; time runs
// on an injected clock.
#include "tests/server/core/HostileClientFixture.h"

using namespace hostile;

namespace {

// A connect message with this transport user and password.
QByteArray ConnectAs(const QString& user, const QString& password)
{
    QCborMap m = QCborValue::fromCbor(ConnectMessage()).toMap();
    QCborMap p = m.value(net::msg::kParams).toMap();
    p.insert(QStringLiteral("DSAuthenticationUser"), user);
    p.insert(QStringLiteral("DSAuthenticationPassword"), password);
    m.insert(net::msg::kParams, p);
    return m.toCborValue().toCbor();
}

QString From(int block, int i)
{
    return QStringLiteral("127.%1.%2.%3").arg(block).arg(i / 250).arg(i % 250 + 1);
}

}  // namespace

// Wrong passwords from 300 addresses, each with a user name of its own: the
// operator's log writes the first and, a second on, one line standing for
// the 299 others, with how many users and addresses they were, not a line
// for each.
TEST(HostileClient, WrongPasswordsFromManyAddressesEachWithANewUserAreAFewLinesThatCountThem)
{
    constexpr int kAddresses = 300;
    Harness h({}, /*boundedLog=*/true);
    for (int i = 0; i < kAddresses; ++i) {
        Raw raw(h.server->port(), From(6, i).toLatin1().constData());
        raw.send(Frame(ConnectAs(QStringLiteral("INVASOR%1").arg(QString::number(i, 36)), QStringLiteral("errada"))));
        ASSERT_EQ(ErrorOf(raw), QStringLiteral("Usuário ou senha de autenticação do servidor de aplicação inválidos."));
    }
    h.server->stop();  // a second on or at stop, the count is told
    const QStringList lines = h.logLines().filter(QStringLiteral("Login recusado"));
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Login recusado (conexão): usuário \"INVASOR0\", endereço 127.6.0.1 (1ª falha seguida deste "
                                       "endereço)."));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" (e 298 outra(s) desde a linha anterior; com esta, de 299 usuários e 299 endereços "
                                                 "distintos)")))
        << lines[1].toStdString();
}

// Peers of many addresses that send four bytes of a header and go silent
// fill the places without login. They have not spoken: those beyond the
// places wait, even once the others have been silent for 2 s, and push none
// out (each push would be answered by a reconnect, and the churn would take a
// processor). A client that sends its whole first message takes the place
// of one of them at once and logs in.
TEST(HostileClient, PartialHeadersFromManyAddressesPushNobodyOutAndALoginGetsIn)
{
    server::ServerConfig config;
    config.maxPendingConnections = 40;
    config.pendingWaitMs = 600000;  // the test's clock moves; none is refused for its wait
    config.connectTimeoutMs = 600000;
    Harness h(config);
    const quint16 port = h.server->port();
    const QByteArray header = Frame(ConnectMessage()).left(4);
    std::vector<std::unique_ptr<Raw>> peers;
    const auto flood = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            peers.push_back(std::make_unique<Raw>(port, From(5, i).toLatin1().constData()));
            peers.back()->send(header);
        }
    };
    flood(0, 100);
    ASSERT_TRUE(h.server->waitForPendingCount(40, 20000));
    ASSERT_TRUE(h.server->waitForWaitingCount(60, 20000));
    // Silent for 2 s; more come, and those waiting are looked at again.
    h.now += server::AppServer::kSilentSlotMs;
    flood(100, 120);
    ASSERT_TRUE(h.server->waitForWaitingCount(80, 20000));

    TSQLConnection c;
    c.Params = testsupport::StandInParams(port);
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
    const QStringList pushed = h.logLines().filter(QStringLiteral("nada enviou nos últimos 2 s"));
    ASSERT_EQ(pushed.size(), 1) << h.logLines().join(u'\n').toStdString();
    EXPECT_TRUE(pushed[0].startsWith(QStringLiteral("Conexão de 127.5.0."))) << pushed[0].toStdString();
    EXPECT_TRUE(pushed[0].endsWith(QStringLiteral("a sua foi dada a uma conexão de 127.0.0.1."))) << pushed[0].toStdString();
    // The user's login freed the place it took; one of those waiting has it.
    EXPECT_TRUE(h.server->waitForPendingCount(40, 20000));
    EXPECT_TRUE(h.server->waitForWaitingCount(79, 20000));
}

// With every place held by silent peers, a silent newcomer takes the place
// of the one that has waited the longest; that one, reconnecting at once, is
// turned away without pushing out another (no loop of peers pushing each
// other out), until its address's time is past. A client that speaks still
// gets in. (Each attempt reaches the server here, as where the system drops
// none of them: see the next test.)
TEST(HostileClient, APeerThatLostItsPlaceAndReconnectsIsTurnedAwayWithoutTakingOne)
{
    server::ServerConfig config;
    config.openFilesLimit = 160;  // places for 11 connections without login and 10 waiting
    config.pendingWaitMs = 600000;  // the test's clock moves; none is refused for its wait
    config.connectTimeoutMs = 600000;
    config.dropTurnedAway = false;
    Harness h(config);
    const quint16 port = h.server->port();
    ASSERT_EQ(h.server->descriptors().pending, 11);
    ASSERT_EQ(h.server->descriptors().waiting, 10);
    std::vector<std::unique_ptr<Raw>> peers;
    for (int i = 0; i < 21; ++i)
        peers.push_back(std::make_unique<Raw>(port, From(6, i).toLatin1().constData()));
    ASSERT_TRUE(h.server->waitForPendingCount(11, 20000));
    ASSERT_TRUE(h.server->waitForWaitingCount(10, 20000));

    const auto gaveWay = [&] { return h.logLines().filter(QStringLiteral("esperava vaga sem login sem ter enviado")); };
    const auto turnedAway = [&] { return h.logLines().filter(QStringLiteral("uma conexão encerrada sem ter enviado a primeira mensagem")); };
    // The address whose waiting connection gave its place, from its line.
    const auto gaveWayFrom = [&](const QString& line) { return line.section(u' ', 2, 2); };
    // A newcomer takes the place of one waiting (they all came at once).
    Raw newcomer(port, From(6, 21).toLatin1().constData());
    ASSERT_TRUE(h.waitForLogLines(1, 20000));
    ASSERT_EQ(gaveWay().size(), 1) << h.logLines().join(u'\n').toStdString();
    const QString dropped = gaveWayFrom(gaveWay()[0]);
    ASSERT_TRUE(dropped.startsWith(QStringLiteral("127.6."))) << dropped.toStdString();
    // That one reconnects: turned away, none pushed out, the places as they were.
    const QString refused = QStringLiteral("O servidor de aplicação tem conexões demais sem login (limite de 11); tente novamente "
                                           "mais tarde.");
    for (int again = 0; again < 3; ++again) {
        Raw back(port, dropped.toLatin1().constData());
        EXPECT_EQ(ErrorOf(back), refused);
    }
    EXPECT_EQ(gaveWay().size(), 1) << h.logLines().join(u'\n').toStdString();
    // The first is written; those within the next second are counted, then
    // told in one line.
    ASSERT_EQ(turnedAway().size(), 1);
    EXPECT_EQ(turnedAway()[0].toStdString(),
              "Conexão recusada: o endereço " + dropped.toStdString() +
                  " teve há menos de 10 s uma conexão encerrada sem ter enviado a primeira mensagem, e as 10 vagas de espera "
                  "estão tomadas.");
    EXPECT_EQ(h.server->waitingCount(), 10);
    h.now += server::AppServer::kTurnedAwayLogMs;
    ASSERT_TRUE(h.waitForLogLines(3, 20000));
    EXPECT_EQ(turnedAway()[1].toStdString(),
              "Conexões recusadas desde a linha anterior: 2 de endereços que tiveram há menos de 10 s uma conexão encerrada sem "
              "ter enviado a primeira mensagem (a última de " + dropped.toStdString() + ").");
    // Its time past, it may take a place again like any other.
    h.now += server::AppServer::kDroppedTurnAwayMs;
    Raw later(port, dropped.toLatin1().constData());
    ASSERT_TRUE(h.waitForLogLines(4, 20000));
    EXPECT_EQ(gaveWay().size(), 2) << h.logLines().join(u'\n').toStdString();
    EXPECT_EQ(h.server->waitingCount(), 10);

    TSQLConnection c;
    c.Params = testsupport::StandInParams(port);
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
}

// Once turned away, a peer's next attempts are dropped by the system before
// the server sees them: unanswered, they cost the server nothing, and the
// peer's own system tries again later. A client of another address logs in
// meanwhile. Once the address's time is past, the attempt it still makes is
// answered and the server takes it like any other.
TEST(HostileClient, APeerTurnedAwayIsLeftUnansweredUntilItsTimeIsPast)
{
    server::ServerConfig config;
    config.openFilesLimit = 160;  // places for 11 connections without login and 10 waiting
    config.pendingWaitMs = 600000;  // the test's clock moves; none is refused for its wait
    config.connectTimeoutMs = 600000;
    Harness h(config);
    const quint16 port = h.server->port();
    std::vector<std::unique_ptr<Raw>> peers;
    for (int i = 0; i < 21; ++i)
        peers.push_back(std::make_unique<Raw>(port, From(7, i).toLatin1().constData()));
    ASSERT_TRUE(h.server->waitForPendingCount(11, 20000));
    ASSERT_TRUE(h.server->waitForWaitingCount(10, 20000));
    Raw newcomer(port, From(7, 21).toLatin1().constData());
    ASSERT_TRUE(h.waitForLogLines(1, 20000));
    const QString dropped = h.logLines()[0].section(u' ', 2, 2);
    ASSERT_TRUE(dropped.startsWith(QStringLiteral("127.7."))) << h.logLines().join(u'\n').toStdString();

    // Its first attempt back is refused by the server, which then has the
    // system drop the others.
    {
        Raw back(port, dropped.toLatin1().constData());
        EXPECT_EQ(ErrorOf(back), QStringLiteral("O servidor de aplicação tem conexões demais sem login (limite de 11); tente "
                                                "novamente mais tarde."));
    }
    ASSERT_TRUE(h.server->waitForDroppedAddresses(1, 20000));
    const qsizetype linesBefore = h.logLines().size();
    const qint64 dropsBefore = h.server->listenerDrops();
    ASSERT_GE(dropsBefore, 0);
    Attempt again = Attempt::v4(port, dropped.toLatin1().constData());
    ASSERT_TRUE(WaitUntil([&] { return h.server->listenerDrops() > dropsBefore; }, 20000));
    EXPECT_TRUE(again.unanswered());

    h.now += server::AppServer::kSilentSlotMs;  // the silent ones may give way to a client
    TSQLConnection c;
    c.Params = testsupport::StandInParams(port);
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
    EXPECT_TRUE(again.unanswered());
    const QRegularExpression named(QStringLiteral("(?<![0-9.])%1(?![0-9])").arg(QRegularExpression::escape(dropped)));
    EXPECT_TRUE(h.logLines().mid(linesBefore).filter(named).isEmpty()) << h.logLines().join(u'\n').toStdString();

    // Its time past, its attempt is answered when its system tries again,
    // and it logs in like any other.
    h.now += server::AppServer::kDroppedTurnAwayMs;
    ASSERT_TRUE(h.server->waitForDroppedAddresses(0, 20000));
    ASSERT_TRUE(again.connected(60000));  // its system tries after 1, 3, 7, 15 and 31 s
    Raw in(Raw::Adopt{}, again.release());
    in.send(Frame(ConnectMessage()));
    const QCborMap answer = in.message();
    EXPECT_EQ(answer.value(net::msg::kType).toString(), net::msg::kConnected) << answer.value(net::msg::kError).toString().toStdString();
}

// A peer that sends a message the server refuses and resets its connection
// while it still waits in the backlog: the refusal names its address (asked
// of the socket once it was reset, there was none: "?").
TEST(HostileClient, APeerThatResetBeforeItWasTakenIsLoggedWithItsAddress)
{
    Harness h({}, /*boundedLog=*/false, /*accepting=*/false);
    {
        Raw raw(h.server->port(), "127.0.0.7");
        raw.send(Frame(QByteArray("sem CBOR")));
        const linger reset{1, 0};
        ::setsockopt(raw.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ASSERT_TRUE(h.server->start());
    ASSERT_TRUE(h.waitForLogLines(1, 20000));
    EXPECT_EQ(h.logLines(), QStringList{QStringLiteral("Conexão de 127.0.0.7 recusada antes do login: Mensagem inválida: o conteúdo não "
                                                       "é uma mensagem CBOR.")});
}
