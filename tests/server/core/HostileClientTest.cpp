// The application server under hostile and heavy use: what a peer can make it
// hold before logging in, malformed and oversized messages, password guessing,
// too many connections (a burst from one address waits its turn, a flood is
// refused) and sessions left idle. Everything on loopback; time
// runs on an injected clock.
#include "tests/server/core/HostileClientFixture.h"

#include <QScopeGuard>
#include <sys/resource.h>

using namespace hostile;

TEST(HostileClient, RefusedFramesLeaveTheServersMemoryWhereItWas)
{
    // As appserver runs: freed blocks stay in the process, so whatever a
    // refused frame made the server allocate would stay resident.
    net::keepFreedMemory();
    Harness h;
    // Built before the first measure: the test's own data is resident on both sides.
    const QByteArray bombBeforeLogin = Frame(Deflated(NullsMessage("connect", 1u << 24)), net::FrameFlag::ZLib);
    const QByteArray bombAfterLogin = Frame(Deflated(NullsMessage("call", (1u << 22) + 1)), net::FrameFlag::ZLib);
    QByteArray deep = QByteArray(2000, char(0x81)) + char(0xF6);  // arrays of one, nested 2,000 deep
    const QByteArray deepBeforeLogin = Frame(QByteArray("\xA2\x61t\x67" "connect\x61p", 13) + deep);
    ASSERT_LT(bombBeforeLogin.size(), 64 * 1024);  // small on the wire: the size is the expansion

    {
        // Warm-up: one full session, so threads and caches exist before the measure.
        TSQLConnection c;
        c.Params = testsupport::StandInParams(h.server->port());
        c.Open();
    }
    h.server->waitForSessionCount(0);
    const qint64 before = ResidentKb();

    struct Case {
        const char* name;
        bool login;
        QByteArray frame;
        const char* expected;
    } cases[] = {
        {"zlib bomb before login", false, bombBeforeLogin, "tamanho máximo permitido (65536 bytes)"},
        {"large frame before login", false, Frame(QByteArray(261 * 1024, 'x')), "tamanho máximo permitido (65536 bytes)"},
        {"nesting before login", false, deepBeforeLogin, "níveis"},
        {"four million nulls after login", true, bombAfterLogin, "mais de 2000000 elementos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Raw raw(h.server->port());
        if (c.login) {
            raw.send(Frame(ConnectMessage()));
            ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        }
        raw.send(c.frame);
        const QString error = ErrorOf(raw);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
        EXPECT_TRUE(raw.closedByServer());
    }
    h.server->waitForSessionCount(0);
    EXPECT_LT(ResidentKb() - before, 16 * 1024) << "KB before: " << before;

    TSQLConnection c;
    c.Params = testsupport::StandInParams(h.server->port());
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 41 + 1")), 42);
}

TEST(HostileClient, BytesAfterTheMessageAreRefusedAsMalformed)
{
    Harness h;
    for (const bool login : {false, true}) {
        SCOPED_TRACE(login ? "after login" : "before login");
        Raw raw(h.server->port());
        QByteArray message = ConnectMessage();
        if (login) {
            raw.send(Frame(message));
            ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
            message = CallMessage(1, QStringLiteral("TdmConexaoServer.GetMensagemErro"));
        }
        raw.send(Frame(message + QByteArray("\x00\x01", 2)));
        EXPECT_EQ(ErrorOf(raw), QStringLiteral("Mensagem inválida: há bytes depois do fim da mensagem CBOR."));
        EXPECT_TRUE(raw.closedByServer());
    }
}

TEST(HostileClient, RefusedLoginsAreLoggedWithoutThePasswordAndSlowThePeerDown)
{
    Harness h;
    const QString wrong = QStringLiteral("adivinha-%1");
    const auto attempt = [&](const QString& password) { return LogsIn(h, password); };
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(attempt(wrong.arg(i)));
    // Three free attempts, then a wait that doubles up to its bound.
    EXPECT_EQ(h.takeWaits(), (QList<qint64>{500, 1000, 2000, 4000, 8000, 16000, 16000}));
    const QStringList lines = h.logLines();
    ASSERT_EQ(lines.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(lines[i].contains(QStringLiteral("Login recusado"))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(net::transport().authenticationUser));
        EXPECT_TRUE(lines[i].contains(QStringLiteral("127.0.0.1")));
        EXPECT_FALSE(lines[i].contains(QStringLiteral("adivinha")));
    }

    // The right password from the same machine still gets in after its wait,
    // but forgives the address nothing: the connection's password ships with
    // every client, so a success says nothing about who else guesses there.
    EXPECT_TRUE(attempt(net::transport().authenticationPassword));
    EXPECT_EQ(h.takeWaits(), (QList<qint64>{16000}));
    EXPECT_FALSE(attempt(wrong.arg(99)));
    EXPECT_EQ(h.takeWaits(), (QList<qint64>{16000}));

    // Another machine is never held up by this one's failures; a quiet address starts over.
    server::LoginThrottle t;
    for (int i = 0; i < 6; ++i)
        t.failed(QStringLiteral("10.0.0.1"), 0);
    EXPECT_EQ(t.delayFor(QStringLiteral("10.0.0.1"), 0), 4000);
    EXPECT_EQ(t.delayFor(QStringLiteral("10.0.0.2"), 0), 0);
    EXPECT_EQ(t.delayFor(QStringLiteral("10.0.0.1"), server::LoginThrottle::kForgetAfterMs), 0);
}

// A client whose filter key is not the server's (one left with the shipped
// secrets after the server's were changed) is refused at its first message,
// and the operator sees it with the client's address, never a key.
TEST(HostileClient, AHandshakeWithAnotherFilterKeyIsLoggedWithItsAddress)
{
    Harness h;
    net::TransportSettings outra = net::transport();
    outra.filterKey = QStringLiteral("Outra#Chave1");
    TSQLConnection c;
    c.Params = testsupport::StandInParams(h.server->port());
    c.Params.replaceInStrings(QRegularExpression(QStringLiteral("^Filters=.*$")), QStringLiteral("Filters=") + net::filtersParam(outra));
    EXPECT_THROW(c.Open(), Exception);
    h.server->waitForSessionCount(0);
    const QStringList lines = h.logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Conexão de 127.0.0.1 recusada antes do login: Não foi possível decifrar a mensagem: a chave "
                                       "do filtro PC1 não confere."));
    for (const QString& segredo : {outra.filterKey, net::transport().filterKey, net::transport().authenticationPassword})
        EXPECT_FALSE(lines[0].contains(segredo));
}

TEST(HostileClient, ParallelLoginsFromOneAddressShareItsRate)
{
    Harness h;
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE(LogsIn(h, QStringLiteral("adivinha")));
    h.takeWaits();
    const int linesBefore = h.logLines().size();

    // One guess waits its turn (16 s after ten failures); the others from the
    // address are refused meanwhile without being checked, the right password
    // too, instead of each waiting 16 s side by side.
    h.holdWaits(true);
    bool first = true;
    std::thread waiting([&] { first = LogsIn(h, QStringLiteral("adivinha-de-novo")); });
    h.waitUntilHeld(1);
    for (const QString& password : {QStringLiteral("outra"), net::transport().authenticationPassword, QStringLiteral("mais")}) {
        QString error;
        EXPECT_FALSE(LogsIn(h, password, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("Tentativas de senha demais deste endereço"))) << error.toStdString();
    }
    h.holdWaits(false);
    waiting.join();
    EXPECT_FALSE(first);
    EXPECT_EQ(h.takeWaits(), (QList<qint64>{16000}));

    // The first refusal is logged; the others are counted into the next line.
    const QStringList lines = h.logLines().mid(linesBefore);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Login recusado sem verificação (conexão)"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("11ª falha"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("2 tentativa(s) recusada(s) sem verificação"))) << lines[1].toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(net::transport().authenticationPassword) || line.contains(QStringLiteral("adivinha")));
}

TEST(HostileClient, SessionsBeyondTheCapAreRefusedWithAClearError)
{
    server::ServerConfig config;
    config.maxSessions = 2;
    Harness h(config);
    auto open = [&] {
        auto c = std::make_unique<TSQLConnection>();
        c->Params = testsupport::StandInParams(h.server->port());
        c->Open();
        return c;
    };
    auto first = open();
    auto second = open();
    try {
        open();
        ADD_FAILURE() << "a third session was accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("limite de 2 sessões simultâneas"))) << e.Message.toStdString();
    }
    first.reset();
    h.server->waitForSessionCount(1);
    auto third = open();
    TdmConexaoServerClient sc(third->DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 7")), 7);
}

// Connections that have not logged in are counted apart from the sessions:
// silent peers of other addresses take no session's place. When they hold
// every place without login, the oldest silent one of the address holding the
// most gives its place to a newcomer; the sessions' bound is kept at the login.
TEST(HostileClient, ConnectionsWithoutLoginTakeNoSessionsPlace)
{
    server::ServerConfig config;
    config.maxSessions = 2;
    config.maxPendingPerAddress = 3;
    config.maxPendingConnections = 6;
    Harness h(config);
    std::vector<std::unique_ptr<Raw>> silent;
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
        for (int i = 0; i < 3; ++i)
            silent.push_back(std::make_unique<Raw>(h.server->port(), from));
    ASSERT_TRUE(h.server->waitForPendingCount(6, 10000));
    h.now += server::AppServer::kSilentSlotMs;

    // A user of another address logs in.
    auto open = [&] {
        auto c = std::make_unique<TSQLConnection>();
        c->Params = testsupport::StandInParams(h.server->port());
        c->Open();
        return c;
    };
    auto first = open();
    TdmConexaoServerClient sc(first->DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
    // The oldest silent connection of the first address gave its place.
    EXPECT_TRUE(silent.front()->closedByServer());
    EXPECT_TRUE(h.logLines().contains(QStringLiteral("Conexão de 127.0.0.2 encerrada: nada enviou nos últimos 2 s e as 6 vagas "
                                                      "sem login estão tomadas; a sua foi dada a uma conexão de 127.0.0.1.")))
        << h.logLines().join(u'\n').toStdString();
    ASSERT_TRUE(h.server->waitForPendingCount(5, 10000));

    // A connection of the user's address starts its login; a second user
    // finds a place too, given now by the address that holds the most.
    Raw late(h.server->port());
    late.send(Frame(ConnectMessage()).left(3));
    ASSERT_TRUE(h.server->waitForPendingCount(6, 10000));
    auto second = open();
    EXPECT_TRUE(silent[3]->closedByServer());
    EXPECT_LE(h.server->threadCount(), config.maxSessions + config.maxPendingConnections + 1);

    // The sessions are at their bound: the connection taken before is
    // refused for now at its login.
    late.send(Frame(ConnectMessage()).mid(3));
    const QCborMap answer = late.message();
    EXPECT_EQ(answer.value(net::msg::kError).toString(),
              QStringLiteral("O servidor de aplicação atingiu o limite de 2 sessões simultâneas; tente novamente mais tarde."));
    EXPECT_TRUE(answer.value(net::msg::kBusy).toBool());
}

// One silent connection from each of 1,100 addresses (over IPv6 one host
// holds as many) fills the places without login, none of its address holding
// more than the newcomer's: the oldest silent one gives way all the same to
// a client that speaks at once, which logs in at once, while those past the
// bound that send nothing wait their turn. Dropped at their deadlines all at
// once, they leave the operator's log a few lines, each counting those it
// stands for: every one of the 1,100 is accounted for.
TEST(HostileClient, ASilentConnectionFromEachOfManyAddressesLeavesALoginItsPlace)
{
    constexpr int kAddresses = 1100;
    // A descriptor for each connection's end in the test, and what the server
    // plans for its defaults (its connections' ends among them).
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const server::ServerConfig defaults;
    const rlim_t needed = kAddresses + server::planDescriptors(0, defaults.maxSessions, defaults.maxPendingConnections,
                                                               server::AppServer::kMaxWaiting, int(server::AppServer::kMaxRefused))
                                           .needed;
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < needed)
        GTEST_SKIP() << "the open-files limit is below " << needed;
    rlimit raised = before;
    raised.rlim_cur = std::max<rlim_t>(before.rlim_cur, needed);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &before); });

    server::ServerConfig config;
    config.pendingWaitMs = 5000;  // those past the bound are refused before the others' deadline
    Harness h(config, /*boundedLog=*/true);
    const quint16 port = h.server->port();
    std::vector<std::unique_ptr<Raw>> silent;
    for (int i = 0; i < kAddresses; ++i)
        silent.push_back(std::make_unique<Raw>(port, QStringLiteral("127.2.%1.%2").arg(i / 250).arg(i % 250 + 1).toLatin1().constData()));
    const int beyond = kAddresses - config.maxPendingConnections;
    ASSERT_TRUE(h.server->waitForPendingCount(config.maxPendingConnections, 20000));
    ASSERT_TRUE(h.server->waitForWaitingCount(beyond, 20000));

    // Silent for 2 s: a client that speaks gets in.
    h.now += server::AppServer::kSilentSlotMs;
    Raw client(port);
    client.send(Frame(ConnectMessage()));
    EXPECT_EQ(client.message().value(net::msg::kType).toString(), net::msg::kConnected);
    // Its login frees its place, which the oldest one waiting takes; the
    // others still wait, and are refused at the end of their wait.
    ASSERT_TRUE(h.server->waitForWaitingCount(beyond - 1, 20000));
    h.now += config.pendingWaitMs - server::AppServer::kSilentSlotMs;
    ASSERT_TRUE(h.server->waitForWaitingCount(0, 20000));
    // The deadline of every one placed.
    h.now += config.connectTimeoutMs;
    for (const auto& raw : silent)
        EXPECT_TRUE(raw->closedByServer());
    h.server->stop();  // tells the counts still held

    int accounted = 0;
    QStringList written;
    static const QRegularExpression others(QStringLiteral(" \\(e (\\d+) outra\\(s\\) desde a linha anterior[;)]"));
    for (const QString& line : h.logLines()) {
        if (!line.startsWith(QStringLiteral("Conexão de 127.2.")) && !line.startsWith(QStringLiteral("Conexão recusada: o endereço 127.2.")))
            continue;
        written << line;
        accounted += 1 + others.match(line).captured(1).toInt();
    }
    EXPECT_EQ(accounted, kAddresses) << h.logLines().join(u'\n').toStdString();
    EXPECT_LE(written.size(), 8) << written.join(u'\n').toStdString();
}

TEST(HostileClient, AnIdleSessionEndsAndItsTransactionIsRolledBack)
{
    testsupport::TempDir dir;
    server::ServerConfig config;
    config.idleTimeoutMs = 60000;
    config.sql = server::sqliteFactory(dir.file(QStringLiteral("zelt.db")));
    Harness h(config);
    TSQLConnection a;
    a.Params = testsupport::StandInParams(h.server->port());
    a.Open();
    TdmConexaoServerClient sa(a.DBXConnection());
    ASSERT_TRUE(sa.ExecutaDML(QStringLiteral("create table MCC_T (COD integer)"), false));
    ASSERT_TRUE(sa.IniciaTransacao());
    ASSERT_TRUE(sa.ExecutaDML(QStringLiteral("insert into MCC_T values (1)"), false));

    h.now += 59999;  // not yet
    TSQLConnection b;
    b.Params = testsupport::StandInParams(h.server->port());
    b.Open();
    TdmConexaoServerClient sb(b.DBXConnection());
    EXPECT_EQ(h.server->sessionCount(), 2);

    h.now += 1;  // a's minute is up; b spoke just now
    h.server->waitForSessionCount(1);
    EXPECT_EQ(sb.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_T")), 0);
    EXPECT_THROW(sa.ExecutaSQLInteger(QStringLiteral("select 1")), Exception);
    bool logged = false;
    for (const QString& line : h.logLines())
        logged = logged || line.contains(QStringLiteral("sem atividade"));
    EXPECT_TRUE(logged);
}

TEST(HostileClient, FinishedSessionsAreJoinedBeforeEachNewOneAndAFailedThreadRefusesOnlyItsConnection)
{
    // What the thread starter sees: session threads still unjoined when a new
    // one starts (a stream of short connections kept the listener from ever
    // joining them, until the process ran out of maps).
    struct Starts {
        server::AppServer* server = nullptr;
        std::atomic<int> mostAlive{0};
        std::atomic<bool> fail{false};
    } starts;
    server::ServerConfig config;
    config.startThread = [&starts](std::function<void()> body) {
        if (starts.fail)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        starts.mostAlive = std::max(starts.mostAlive.load(), starts.server->threadCount());
        return std::thread(std::move(body));
    };
    Harness h(config);
    starts.server = h.server.get();
    for (int i = 0; i < 40; ++i) {
        {
            Raw raw(h.server->port());
            raw.send(Frame(ConnectMessage()));
            ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        }
        ASSERT_TRUE(h.server->waitForSessionCount(0, 10000));
    }
    EXPECT_EQ(starts.mostAlive, 0);

    starts.fail = true;
    {
        Raw refused(h.server->port());
        EXPECT_TRUE(ErrorOf(refused).contains(QStringLiteral("não pôde atender a conexão"))) << h.logLines().join('\n').toStdString();
    }
    EXPECT_EQ(h.server->sessionCount(), 0);
    starts.fail = false;
    TSQLConnection c;
    c.Params = testsupport::StandInParams(h.server->port());
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
}

TEST(HostileClient, OneAddressHoldsNoMoreThanItsCapOfConnectionsWithoutLogin)
{
    for (const bool redirect : {false, true}) {
        SCOPED_TRACE(redirect ? "redirect service" : "application server");
        server::ServerConfig config;
        config.maxPendingPerAddress = 2;
        config.maxWaitingPerAddress = 0;  // beyond the cap none waits: refused at once
        config.requireAuthentication = !redirect;
        Harness h(config);
        Raw first(h.server->port(), "127.0.0.2");
        Raw second(h.server->port(), "127.0.0.2");
        first.send(Frame(ConnectMessage()));
        ASSERT_EQ(first.message().value(net::msg::kType).toString(), net::msg::kConnected);
        {
            // The application server no longer counts a logged-in one; the
            // redirect service, which takes no login, counts it while it lasts.
            Raw third(h.server->port(), "127.0.0.2");
            third.send(Frame(ConnectMessage()));
            const QCborMap answer = third.message();
            if (redirect) {
                EXPECT_TRUE(answer.value(net::msg::kError).toString().contains(QStringLiteral("Conexões demais do endereço 127.0.0.2")));
            } else {
                EXPECT_EQ(answer.value(net::msg::kType).toString(), net::msg::kConnected);
            }
        }
        if (!redirect) {
            Raw silent(h.server->port(), "127.0.0.2");
            Raw refused(h.server->port(), "127.0.0.2");
            EXPECT_TRUE(ErrorOf(refused).contains(QStringLiteral("Conexões demais do endereço 127.0.0.2 sem login (limite de 2)")));
        }
        // Another address is served.
        TSQLConnection c;
        c.Params = testsupport::StandInParams(h.server->port(), !redirect);
        c.Open();
        TdmConexaoServerClient sc(c.DBXConnection());
        EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
    }
}

TEST(HostileClient, ABurstOfLoginsFromOneAddressWaitsForItsSlotsAndIsServed)
{
    // A terminal server: fifty stations behind one address start together
    // while two connections of the address, not logged in yet, hold its slots.
    constexpr int kStations = 50;
    server::ServerConfig config;
    config.maxPendingPerAddress = 2;
    Harness h(config);
    Raw holderA(h.server->port());
    Raw holderB(h.server->port());
    Raw early(h.server->port());  // accepted after both holders: waits first
    early.send(Frame(ConnectMessage()));
    ASSERT_TRUE(h.server->waitForWaitingCount(1, 10000));

    std::vector<QString> errors(kStations);
    std::vector<int> answers(kStations, 0);
    std::vector<std::thread> stations;
    for (int i = 0; i < kStations; ++i)
        stations.emplace_back([&, i] {
            try {
                TSQLConnection c;
                c.Params = testsupport::StandInParams(h.server->port());
                c.Open();
                TdmConexaoServerClient sc(c.DBXConnection());
                answers[size_t(i)] = sc.ExecutaSQLInteger(QStringLiteral("select %1 + 1").arg(i));
            } catch (const Exception& e) {
                errors[size_t(i)] = e.Message;
            }
        });
    const bool allWaiting = h.server->waitForWaitingCount(1 + kStations, 30000);
    // The holders log in: each login frees a slot for the next in line.
    holderA.send(Frame(ConnectMessage()));
    holderB.send(Frame(ConnectMessage()));
    for (std::thread& t : stations)
        t.join();
    EXPECT_TRUE(allWaiting) << h.server->waitingCount();
    for (int i = 0; i < kStations; ++i) {
        EXPECT_TRUE(errors[size_t(i)].isEmpty()) << errors[size_t(i)].toStdString();
        EXPECT_EQ(answers[size_t(i)], i + 1);
    }
    EXPECT_EQ(early.message().value(net::msg::kType).toString(), net::msg::kConnected);
    EXPECT_EQ(holderA.message().value(net::msg::kType).toString(), net::msg::kConnected);
    EXPECT_EQ(h.server->waitingCount(), 0);
}

TEST(HostileClient, AConnectionSilentBeforeLoginIsDroppedAtTheDeadlineAndItsSlotGoesToTheNext)
{
    for (const bool redirect : {false, true}) {
        SCOPED_TRACE(redirect ? "redirect service: silent after its connect" : "application server: silent from the start");
        server::ServerConfig config;
        config.maxPendingPerAddress = 1;
        config.pendingWaitMs = 600000;  // the waiting one outlasts the deadline
        config.requireAuthentication = !redirect;
        Harness h(config);
        Raw silent(h.server->port(), "127.0.0.3");
        if (redirect) {
            // The redirect service takes no login: its peer holds the slot
            // while connected, and only as long as it keeps talking.
            silent.send(Frame(ConnectMessage()));
            ASSERT_EQ(silent.message().value(net::msg::kType).toString(), net::msg::kConnected);
        }
        Raw next(h.server->port(), "127.0.0.3");
        next.send(Frame(ConnectMessage()));
        ASSERT_TRUE(h.server->waitForWaitingCount(1, 10000));

        h.now += config.connectTimeoutMs;
        EXPECT_TRUE(silent.closedByServer());
        EXPECT_EQ(next.message().value(net::msg::kType).toString(), net::msg::kConnected);
        EXPECT_TRUE(h.logLines().join('\n').contains(QStringLiteral("Conexão de 127.0.0.3 encerrada"))) << h.logLines().join('\n').toStdString();
        if (!redirect) {
            EXPECT_TRUE(h.logLines().contains(QStringLiteral("Conexão de 127.0.0.3 encerrada: nada recebido em 10 s antes do login.")))
                << h.logLines().join('\n').toStdString();
        }
    }
}

TEST(HostileClient, AnAddressThatFloodsIsStillRefused)
{
    server::ServerConfig config;
    config.maxPendingPerAddress = 1;
    config.maxWaitingPerAddress = 2;
    config.pendingWaitMs = 20000;
    config.connectTimeoutMs = 60000;
    Harness h(config);
    const QString refusal = QStringLiteral("Conexões demais do endereço 127.0.0.5 sem login (limite de 1)");
    Raw holder(h.server->port(), "127.0.0.5");
    Raw waitingA(h.server->port(), "127.0.0.5");
    Raw waitingB(h.server->port(), "127.0.0.5");
    ASSERT_TRUE(h.server->waitForWaitingCount(2, 10000));

    // More than may wait: refused at once.
    {
        Raw beyond(h.server->port(), "127.0.0.5");
        EXPECT_TRUE(ErrorOf(beyond).contains(refusal));
    }
    // A wait is bounded: with the slot still held, the waiting ones are refused.
    h.now += config.pendingWaitMs;
    EXPECT_TRUE(ErrorOf(waitingA).contains(refusal));
    EXPECT_TRUE(ErrorOf(waitingB).contains(refusal));
    // Its slot held by a connection that sends nothing: a new one is refused
    // at once instead of waiting for nothing.
    {
        Raw late(h.server->port(), "127.0.0.5");
        EXPECT_TRUE(ErrorOf(late).contains(refusal));
    }
    EXPECT_EQ(h.server->waitingCount(), 0);
    const QString log = h.logLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("esperando vez"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("esperou 20 s"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ocupa as 1 vagas sem login com conexões que nada enviaram nos últimos 2 s")))
        << log.toStdString();

    // Other addresses are served meanwhile.
    TSQLConnection c;
    c.Params = testsupport::StandInParams(h.server->port());
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
}

// Connections that announce a first message and send it a byte a second hold
// their address's slots while they send: a client of the address that comes
// seconds later waits its turn instead of being refused as if they sent
// nothing, and gets its slot when they reach the deadline; the log says how
// much each sent.
TEST(HostileClient, ConnectionsThatTrickleHoldTheirSlotsAndTheNextWaitsItsTurn)
{
    server::ServerConfig config;
    config.maxPendingPerAddress = 2;
    config.pendingWaitMs = 60000;
    config.connectTimeoutMs = 20000;
    Harness h(config);
    const int port = h.server->port();
    Raw slowA(port, "127.0.0.6");
    Raw slowB(port, "127.0.0.6");
    QByteArray announced(net::kFrameHeaderSize, char(0));
    qToBigEndian<quint32>(60000, announced.data());
    slowA.send(announced);
    slowB.send(announced);
    {
        // Both slots are taken (a third waits) before the clock moves.
        Raw third(port, "127.0.0.6");
        ASSERT_TRUE(h.server->waitForWaitingCount(1, 10000));
    }
    for (int second = 0; second < 5; ++second) {
        h.now += 1000;
        slowA.send("x");
        slowB.send("x");
        ASSERT_TRUE(ServerReadAll(slowA, port, 10000));
        ASSERT_TRUE(ServerReadAll(slowB, port, 10000));
    }
    h.now += 1000;  // a second after their last byte
    Raw client(port, "127.0.0.6");
    client.send(Frame(ConnectMessage()));
    EXPECT_TRUE(h.server->waitForWaitingCount(2, 10000)) << h.logLines().join('\n').toStdString();

    // Their deadline: dropped, and the waiting client is served.
    h.now += config.connectTimeoutMs;
    EXPECT_TRUE(slowA.closedByServer());
    EXPECT_TRUE(slowB.closedByServer());
    EXPECT_EQ(client.message().value(net::msg::kType).toString(), net::msg::kConnected);
    // The log says what each sent: the 5 bytes of the frame's head, then one a second for 5 s.
    const QString encerrada = QStringLiteral(
        "Conexão de 127.0.0.6 encerrada: 10 bytes recebidos em 20 s antes do login, sem completar a primeira mensagem.");
    EXPECT_EQ(h.logLines().count(encerrada), 2) << h.logLines().join('\n').toStdString();
}

TEST(HostileClient, AStatementStopsWhenItsClientHangsUpOrTheServerStops)
{
    const QString endless =
        QStringLiteral("with recursive R(X) as (select 1 union all select X + 1 from R) select count(*) from R");
    Harness h;
    {
        Raw raw(h.server->port());
        raw.send(Frame(ConnectMessage()));
        ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        raw.send(Frame(CallMessage(1, QStringLiteral("TdmConexaoServer.ExecutaSQLInteger"), {endless})));
    }  // hung up
    EXPECT_TRUE(h.server->waitForSessionCount(0, 10000));

    Raw raw(h.server->port());
    raw.send(Frame(ConnectMessage()));
    ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
    raw.send(Frame(CallMessage(1, QStringLiteral("TdmConexaoServer.ExecutaSQLInteger"), {endless})));
    h.server->stop();  // returns once the statement is interrupted and the session ended
    EXPECT_EQ(h.server->sessionCount(), 0);
}

TEST(HostileClient, AnIdleTransactionHoldingTheWriteLockIsRolledBackSoWritersGoOn)
{
    testsupport::TempDir dir;
    server::ServerConfig config;
    config.transactionIdleMs = 30000;
    config.sql = server::sqliteFactory(dir.file(QStringLiteral("zelt.db")));
    Harness h(config);
    TSQLConnection a, b;
    a.Params = b.Params = testsupport::StandInParams(h.server->port());
    a.Open();
    b.Open();
    TdmConexaoServerClient sa(a.DBXConnection()), sb(b.DBXConnection());
    ASSERT_TRUE(sa.ExecutaDML(QStringLiteral("create table MCC_T (COD integer)"), false));

    // A transaction that has only read holds nothing: the other session writes at once.
    ASSERT_TRUE(sa.IniciaTransacao());
    EXPECT_EQ(sa.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_T")), 0);
    EXPECT_TRUE(sb.ExecutaDML(QStringLiteral("insert into MCC_T values (1)"), false)) << sb.GetMensagemErro().toStdString();
    EXPECT_EQ(sa.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_T")), 1);  // what is committed

    // Once it has written it holds the lock; its keep-alive is no activity.
    ASSERT_TRUE(sa.ExecutaDML(QStringLiteral("insert into MCC_T values (2)"), false));
    h.now += 20000;
    sa.VerificaAtividadeCliente();
    h.now += 10000;
    EXPECT_TRUE(sb.ExecutaDML(QStringLiteral("insert into MCC_T values (3)"), false)) << sb.GetMensagemErro().toStdString();
    EXPECT_FALSE(sa.ComitaTransacao());
    EXPECT_TRUE(sa.GetMensagemErro().contains(QStringLiteral("desfeita pelo servidor"))) << sa.GetMensagemErro().toStdString();
    EXPECT_TRUE(sa.RollbackTransacao());
    EXPECT_EQ(sb.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_T")), 2);  // 1 and 3
    EXPECT_TRUE(h.logLines().join('\n').contains(QStringLiteral("transação desfeita após 30 s")));
}

