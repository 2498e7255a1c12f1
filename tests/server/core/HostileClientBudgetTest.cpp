// The application server's memory for messages under clients that send large
// messages or read none of their answers: each takes its share of the budget
// or is refused in words, the session goes on, a new user is answered, and
// what the answers took goes back to the system. Everything on loopback.
#include "tests/server/core/HostileClientFixture.h"

using namespace hostile;

TEST(HostileClient, AMessageTakesItsShareOfTheServersBudgetOrIsRefused)
{
    server::ServerConfig config;
    config.messageBudgetBytes = 8 * 1024 * 1024;
    Harness h(config);
    const auto call = [](qsizetype textBytes) {
        return Frame(Deflated(CallMessage(1, QStringLiteral("TdmConexaoServer.ExecutaSQLString"),
                                          {QStringLiteral("select '") + QString(textBytes, u'x') + QStringLiteral("'")})),
                     net::FrameFlag::ZLib);
    };
    {
        // 300 KB of text takes about 2.4 MB while it is served, then gives them back.
        Raw raw(h.server->port());
        raw.send(Frame(ConnectMessage()));
        ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        raw.send(call(300 * 1024));
        EXPECT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kAnswer);
    }
    // A message the budget could never hold, even with nothing else in it, is
    // refused at once as too large (waiting or retrying can never help), and
    // the operator sees it with its address: 4 MB of text in a frame of a few
    // KB would take 32 MB, refused before it is expanded; a frame of 2 MB
    // would take 18 MB, refused from its header before a byte of it arrives.
    // The refusal says the largest message the budget holds: an eighth of it
    // expanded, a ninth sent uncompressed (its frame and eight times that).
    QByteArray header(net::kFrameHeaderSize, char(0));
    qToBigEndian<quint32>(2 << 20, header.data());
    const struct {
        QByteArray message;
        const char* largest;
    } tooLarge[] = {{call(4 << 20), "1024 KB depois de expandidas"}, {header, "910 KB"}};
    for (const auto& [message, largest] : tooLarge) {
        SCOPED_TRACE(largest);
        Raw raw(h.server->port());
        raw.send(Frame(ConnectMessage()));
        ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        raw.send(message);
        const QString error = ErrorOf(raw);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Mensagem recusada por ser grande demais: ocuparia "))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral(" MB da memória para mensagens do servidor, que tem 8 MB, onde cabem mensagens de "
                                                  "até %1; ela nunca será aceita. Envie menos dados de uma vez.")
                                       .arg(QString::fromUtf8(largest))))
            << error.toStdString();
        EXPECT_TRUE(raw.closedByServer());
        ASSERT_TRUE(h.server->waitForSessionCount(0, 10000));
        EXPECT_EQ(h.logLines().filter(QRegularExpression(QStringLiteral("^Sessão \\d+ \\(127\\.0\\.0\\.1\\): ") +
                                                         QRegularExpression::escape(error) + u'$'))
                      .size(),
                  1)
            << h.logLines().join('\n').toStdString();
    }
    ASSERT_TRUE(h.server->waitForSessionCount(0, 10000));
    EXPECT_EQ(h.server->messageBudget().inUse(), 0);

    // Messages that do not fit wait for others to give back, for a bounded time.
    server::ServerClock clock;
    qint64 waited = 0;
    clock.waitMs = [&](qint64 ms, const std::function<bool()>&) { waited += ms; };
    server::MessageBudget budget(10 << 20, clock, [] { return false; });
    budget.take(6 << 20);
    EXPECT_THROW(budget.take(6 << 20), net::ETransportError);
    EXPECT_EQ(waited, server::MessageBudget::kBudgetWaitMs);
    budget.give(6 << 20);
    budget.take(6 << 20);
    EXPECT_EQ(budget.inUse(), 6 << 20);
}

// The largest message the refusal names is the one taken: with a budget of
// 9 MB, a call of 1 MB sent uncompressed (9 MB with its expansion: the whole
// budget) and one of 0.95 MB (more than the seven eighths large shares keep
// to, less than the whole) are read (their method is not one of this
// server's: what serving them would take is not measured here) and the
// session goes on; a byte more is refused from its header, and so, with the
// default budget of 1,024 MB, is a frame of 114 MB, and one of 300 MB or a
// message expanding to 300 MB (both past the largest frame taken) in the
// same words, naming the budget's smaller limit.
TEST(HostileClient, TheLargestMessageTheRefusalNamesIsTaken)
{
    const auto callOf = [](qsizetype bytes) {
        const auto with = [](qsizetype text) { return CallMessage(1, QStringLiteral("Teste.Eco"), {QString(text, u'x')}); };
        return with(bytes - (with(bytes).size() - bytes));
    };
    const auto headerOf = [](qint64 bytes) {
        QByteArray header(net::kFrameHeaderSize, char(0));
        qToBigEndian<quint32>(quint32(bytes), header.data());
        return header;
    };
    // What the zlib filter sends, its stated expanded size first; the stream
    // itself is never read, the size refuses it.
    const auto expandingTo = [](qint64 bytes) {
        QByteArray payload = Deflated(QByteArray(16, 'x'));
        qToBigEndian<quint32>(quint32(bytes), payload.data());
        return payload;
    };
    struct Caso {
        const char* nome;
        qint64 budget;
        QByteArray frame;
        const char* refusal;  // nullptr: read
    };
    const Caso casos[] = {
        {"the ninth of the budget", 9 << 20, Frame(callOf(1 << 20)), nullptr},
        {"more than seven eighths with its expansion", 9 << 20, Frame(callOf(qsizetype(0.95 * (1 << 20)))), nullptr},
        {"a byte more", 9 << 20, headerOf((1 << 20) + 1), "que tem 9 MB, onde cabem mensagens de até 1024 KB;"},
        {"114 MB, default budget", 0, headerOf(qint64(114) << 20), "que tem 1024 MB, onde cabem mensagens de até 113 MB;"},
        // Past the largest frame taken (256 MB), the refusal still names the
        // budget's largest message, the smaller limit.
        {"300 MB, default budget", 0, headerOf(qint64(300) << 20),
         "ocuparia 2700 MB da memória para mensagens do servidor, que tem 1024 MB, onde cabem mensagens de até 113 MB;"},
        {"a few bytes expanding to 300 MB, default budget", 0, Frame(expandingTo(qint64(300) << 20), net::FrameFlag::ZLib),
         "ocuparia 2400 MB da memória para mensagens do servidor, que tem 1024 MB, onde cabem mensagens de até 128 MB depois de "
         "expandidas;"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        server::ServerConfig config;
        if (c.budget)
            config.messageBudgetBytes = c.budget;
        Harness h(config);
        Raw raw(h.server->port());
        raw.send(Frame(ConnectMessage()));
        ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        raw.send(c.frame);
        const QString error = ErrorOf(raw);
        if (c.refusal) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(error.toStdString(), "Teste.Eco: not available on this server");
        raw.send(Frame(CallMessage(2, QStringLiteral("TdmConexaoServer.ExecutaSQLInteger"), {QStringLiteral("select 6 * 7")})));
        EXPECT_EQ(raw.message().value(net::msg::kResult).toArray().last().toInteger(), 42);
    }
}

// Answers their clients do not read: each waits in the server's budget for
// messages (the session reads no call of its client meanwhile), so sessions
// that never read cannot make the server hold more than the budget; a client
// that drops its connection frees what waited for it.
TEST(HostileClient, AnAnswerNobodyReadsHoldsItsShareOfTheBudgetUntilItsClientDrops)
{
    Harness h;
    constexpr qint64 kTexto = 20 << 20;  // hex of 10 MB
    {
        Raw raw(h.server->port());
        const int pequeno = 4096;
        ::setsockopt(raw.fd, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
        raw.send(Frame(ConnectMessage()));
        ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        raw.send(Frame(CallMessage(1, QStringLiteral("TdmConexaoServer.ExecutaSQLString"),
                                   {QStringLiteral("select hex(randomblob(%1))").arg(kTexto / 2)})));
        EXPECT_TRUE(h.server->messageBudget().waitForInUse(kTexto, 30000)) << h.server->messageBudget().inUse();
    }
    ASSERT_TRUE(h.server->waitForSessionCount(0, 30000));
    EXPECT_EQ(h.server->messageBudget().inUse(), 0);
}

// Sessions that each ask for a large answer and read none of it: every answer
// waiting holds its values, its encoding and what building it used (a text of
// 20 MB about 50 MB measured), and those shares fill the budget; the call that
// finds no room is refused in the session's words, and that session goes on
// serving. Once the clients drop, the budget is whole again and the memory
// the answers took is back with the system (the server keeps freed memory
// for its next messages, as it does when it runs).
TEST(HostileClient, AnswersNobodyReadsSpendTheBudgetAndTheNextIsRefusedInWords)
{
    net::keepFreedMemory();
    server::ServerConfig config;
    config.messageBudgetBytes = 160 << 20;
    Harness h(config);
    const qint64 antes = ResidentKb();
    constexpr qint64 kTexto = 20 << 20;  // hex of 10 MB
    // Counted at no more than its text (the encoding alone), eight would fit.
    constexpr int kSessoes = 4;
    std::vector<std::unique_ptr<Raw>> clientes;
    QString recusa;
    for (int i = 0; i < kSessoes && recusa.isEmpty(); ++i) {
        SCOPED_TRACE(i);
        auto& raw = clientes.emplace_back(std::make_unique<Raw>(h.server->port()));
        const int pequeno = 4096;
        ::setsockopt(raw->fd, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
        raw->send(Frame(ConnectMessage()));
        ASSERT_EQ(raw->message().value(net::msg::kType).toString(), net::msg::kConnected);
        const qsizetype linhas = h.logLines().size();
        raw->send(Frame(CallMessage(1, QStringLiteral("TdmConexaoServer.ExecutaSQLString"),
                                    {QStringLiteral("select hex(randomblob(%1))").arg(kTexto / 2)})));
        // Until its answer is being written (its first bytes reach the
        // client), holding its share, or the call is refused.
        const QDeadlineTimer limite(30000);
        const auto escrevendo = [&] {
            char c;
            return ::recv(raw->fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
        };
        while (!escrevendo() && h.logLines().size() == linhas && !limite.hasExpired())
            std::this_thread::yield();
        ASSERT_FALSE(limite.hasExpired());
        EXPECT_LE(h.server->messageBudget().inUse(), config.messageBudgetBytes);
        if (h.logLines().size() > linhas) {
            recusa = ErrorOf(*raw);
            // The refused session goes on serving its client.
            raw->send(Frame(CallMessage(2, QStringLiteral("TdmConexaoServer.ExecutaSQLInteger"), {QStringLiteral("select 6 * 7")})));
            const QCborMap resposta = raw->message();
            EXPECT_EQ(resposta.value(net::msg::kType).toString(), net::msg::kAnswer);
            EXPECT_EQ(resposta.value(net::msg::kResult).toArray().last().toInteger(), 42);
        }
    }
    EXPECT_TRUE(recusa.contains(QStringLiteral("não a tem livre agora; tente novamente mais tarde"))) << recusa.toStdString();
    {
        // Another user logs in and is answered while the answers are held,
        // without waiting for room in the budget.
        h.takeWaits();
        TSQLConnection outro;
        outro.Params = testsupport::StandInParams(h.server->port());
        outro.Open();
        TdmConexaoServerClient sc(outro.DBXConnection());
        EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
        EXPECT_EQ(h.takeWaits(), QList<qint64>{});
        EXPECT_GE(h.server->messageBudget().inUse(), 2 * kTexto);
    }
    EXPECT_TRUE(h.logLines().join('\n').contains(QStringLiteral("a memória para mensagens (160 MB) está tomada")))
        << h.logLines().join('\n').toStdString();
    const qint64 comRespostas = ResidentKb();
    clientes.clear();
    ASSERT_TRUE(h.server->waitForSessionCount(0, 30000));
    EXPECT_EQ(h.server->messageBudget().inUse(), 0);
    // The answers held no more than the budget; of what they took, only the
    // free top of the sessions' heaps stays (the 10 MB blobs the database made).
    EXPECT_LE(comRespostas - antes, config.messageBudgetBytes / 1024);
    EXPECT_LT(ResidentKb() - antes, 64 * 1024) << "with the answers: " << (comRespostas - antes) / 1024 << " MB";
}

// Large answers nobody reads (here, shares of 16 MB taken as theirs would be)
// hold all the budget they may: a new user still logs in and gets a small
// answer at once (one of 300 KB, counted in the budget), without waiting for
// them; another large share finds no room.
TEST(HostileClient, ANewUserIsAnsweredWhileLargeAnswersTakeTheBudget)
{
    server::ServerConfig config;
    config.messageBudgetBytes = 64 << 20;
    Harness h(config);
    server::MessageBudget& budget = h.server->messageBudget();
    constexpr qint64 kGrande = 16 << 20;
    qint64 tomado = 0;
    while (budget.takeBytes(kGrande, 0) == server::MemoryStore::Taken::Yes)
        tomado += kGrande;
    EXPECT_GE(tomado, 3 * kGrande);
    h.takeWaits();

    TSQLConnection c;
    c.Params = testsupport::StandInParams(h.server->port());
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLString(QStringLiteral("select hex(zeroblob(150000))")), QString(300000, u'0'));
    EXPECT_EQ(h.takeWaits(), QList<qint64>{});
    EXPECT_EQ(budget.takeBytes(kGrande, 0), server::MemoryStore::Taken::NotNow);
    budget.giveBytes(tomado);
}

// An answer is counted in the budget while the database builds it, not once
// it is built: a value the budget has no room for is refused before it is
// made (a text of 60 MB would have cost about 300 MB, its copies and its
// encoding, before the refusal), in the session's words, and the session goes
// on; one that fits is answered and gives its share back. A value that with
// what the call holds passes the whole budget can never be had: the call is
// refused at once, without a wait, as never to be accepted, naming the
// largest answer the budget holds (a third of it for a client without
// filters: an answer counts three times its encoding), or the values the
// database holds for rows within that.
TEST(HostileClient, AnAnswerIsCountedWhileTheDatabaseBuildsIt)
{
    net::keepFreedMemory();
    server::ServerConfig config;
    config.messageBudgetBytes = 48 << 20;
    Harness h(config);
    Raw raw(h.server->port());
    raw.send(Frame(ConnectMessage()));
    ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);

    ASSERT_TRUE(ResetPeakKb());
    const qint64 antes = ResidentKb();
    h.takeWaits();
    raw.send(Frame(CallMessage(1, QStringLiteral("TdmConexaoServer.ExecutaSQLString"),
                               {QStringLiteral("select hex(randomblob(%1))").arg(30 << 20)})));
    const QString recusa = ErrorOf(raw);
    // The random 30 MB and the 60 MB of its text with its closing byte: just over 90 MB.
    EXPECT_EQ(recusa.toStdString(), "A resposta desta chamada ocuparia 91 MB da memória para mensagens do servidor de aplicação, que "
                                    "tem 48 MB, onde cabem respostas de até 16 MB; ela nunca será aceita. Peça menos dados de uma vez.");
    EXPECT_EQ(h.takeWaits(), QList<qint64>{});
    // The random half (30 MB) fitted; its text, its copies and encoding were never made.
    EXPECT_LE(PeakKb() - antes, (config.messageBudgetBytes >> 10) + 16 * 1024) << "peak over the budget";
    EXPECT_TRUE(h.logLines().join('\n').contains(QStringLiteral("resposta de TdmConexaoServer.ExecutaSQLString recusada por ser grande "
                                                                "demais: ocuparia 91 MB da memória para mensagens (48 MB).")))
        << h.logLines().join('\n').toStdString();

    // The session goes on: an answer that fits is built and sent, its share given back.
    raw.send(Frame(CallMessage(2, QStringLiteral("TdmConexaoServer.ExecutaSQLString"),
                               {QStringLiteral("select hex(randomblob(%1))").arg(256 << 10)})));
    const QCborMap resposta = raw.message();
    ASSERT_EQ(resposta.value(net::msg::kType).toString(), net::msg::kAnswer);
    EXPECT_EQ(resposta.value(net::msg::kResult).toArray().last().toString().size(), 512 << 10);
    raw.send(Frame(CallMessage(3, QStringLiteral("TdmConexaoServer.ExecutaSQLInteger"), {QStringLiteral("select 6 * 7")})));
    EXPECT_EQ(raw.message().value(net::msg::kResult).toArray().last().toInteger(), 42);
    EXPECT_EQ(h.server->messageBudget().inUse(), 0);

    // Within the largest answer named (16 MB), a text the database builds is
    // answered although, while its row is read, the database holds the
    // random bytes, the text and its copy beside the row: those values stand
    // for the row's encoding, made once they are gone. One built through
    // more functions, each holding another copy, passes the budget with its
    // row within the largest answer: refused naming the values, not a
    // largest answer it is within. Each gives its whole share back.
    const auto ask = [&](qint64 id, const QString& sql) {
        raw.send(Frame(CallMessage(id, QStringLiteral("TdmConexaoServer.ExecutaSQLString"), {sql})));
        return raw.message(qint64(16) << 20);
    };

    const QCborMap built = ask(4, QStringLiteral("select hex(randomblob(%1))").arg(5 << 20));
    ASSERT_EQ(built.value(net::msg::kType).toString(), net::msg::kAnswer) << built.value(net::msg::kError).toString().toStdString();
    EXPECT_EQ(built.value(net::msg::kResult).toArray().last().toString().size(), 10 << 20);
    EXPECT_EQ(h.server->messageBudget().inUse(), 0);

    const QString refused = ask(5, QStringLiteral("select lower(upper(hex(randomblob(%1))))").arg(5 << 20)).value(net::msg::kError).toString();
    // The random 5 MB, the 10 MB text and the upper and lower copies of it,
    // each with its closing byte: just over 35 MB of values. The row's
    // 10 MB counted three times, the values standing for 10 of them: 20 MB.
    EXPECT_EQ(refused.toStdString(),
              "A resposta desta chamada ocuparia 56 MB da memória para mensagens do servidor de aplicação, que tem 48 MB: 36 MB "
              "com os valores que o banco de dados monta para ela (cada função aplicada a um valor grande guarda mais uma cópia "
              "dele) e 20 MB com as suas linhas; ela nunca será aceita. Peça menos dados de uma vez, ou com menos funções sobre "
              "eles.");
    EXPECT_EQ(h.server->messageBudget().inUse(), 0);
}

// A session's thread builds its values in a heap of its own, and the server
// keeps freed memory (as appserver runs): a value of 8 MB freed there stays
// as that heap's free top, which trimming from another thread cannot reach.
// When the session ends its thread gives it back.
TEST(HostileClient, AnEndedSessionGivesItsThreadsHeapBack)
{
    net::keepFreedMemory();
    Harness h;
    // What the process's heaps hold from the system, in KB.
    const auto heapsKb = [] { return qint64(mallinfo2().arena >> 10); };
    constexpr int kBlob = 8 << 20;
    qint64 withSession = 0;
    {
        Raw raw(h.server->port());
        raw.send(Frame(ConnectMessage()));
        ASSERT_EQ(raw.message().value(net::msg::kType).toString(), net::msg::kConnected);
        raw.send(Frame(CallMessage(1, QStringLiteral("TdmConexaoServer.ExecutaSQLInteger"),
                                   {QStringLiteral("select length(randomblob(%1))").arg(kBlob)})));
        ASSERT_EQ(raw.message().value(net::msg::kResult).toArray().last().toInteger(), kBlob);
        // The blob is freed; what any thread can give back goes now, so the
        // figure below moves only by what the session's own heap returns.
        net::returnFreedMemory();
        withSession = heapsKb();
        ASSERT_GE(withSession, kBlob >> 10);
    }
    ASSERT_TRUE(h.server->waitForSessionCount(0, 30000));
    EXPECT_LE(heapsKb(), withSession - (kBlob >> 10) + 1024) << "KB with the session: " << withSession;
}

// A session that gets no call for a while gives back the pages its database
// connection caches, once; a call and another quiet spell, once more.
TEST(HostileClient, AnIdleSessionGivesBackItsCachedPages)
{
    struct Released {
        std::mutex m;
        std::condition_variable changed;
        int count = 0;
        bool waitFor(int n)
        {
            std::unique_lock lock(m);
            return changed.wait_for(lock, std::chrono::seconds(10), [&] { return count >= n; });
        }
    };
    struct Counting : server::SqliteSqlSession {
        explicit Counting(std::shared_ptr<Released> r) : SqliteSqlSession(QString()), released(std::move(r)) {}
        void releaseMemory() override
        {
            std::lock_guard lock(released->m);
            ++released->count;
            released->changed.notify_all();
        }
        std::shared_ptr<Released> released;
    };
    auto released = std::make_shared<Released>();
    server::ServerConfig config;
    config.sql = [released] { return std::make_unique<Counting>(released); };
    Harness h(config);
    TSQLConnection c;
    c.Params = testsupport::StandInParams(h.server->port());
    c.Open();
    TdmConexaoServerClient sc(c.DBXConnection());
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
    h.now += server::Session::kIdleMemoryMs;
    ASSERT_TRUE(released->waitFor(1));
    EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select 6 * 8")), 48);
    h.now += server::Session::kIdleMemoryMs;
    EXPECT_TRUE(released->waitFor(2));
}
