// appserver at the open-files limit a service is often given: it says what it
// can hold within it, and silent connections from many addresses never take
// the descriptors a logged-in user's database needs.
#include "tests/e2e/ProcessFixture.h"
#include "tests/server/core/HostileClientFixture.h"
#include "tests/support/StandInConnection.h"
#include "tests/support/TestSupport.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection from `from` that sends nothing; -1 when it could not be made.
int Silent(quint16 port, const QByteArray& from)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in b{};
    b.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.constData(), &b.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&b), sizeof b) != 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// appserver on a new database in `dir` under 256 open files, soft and hard
// (it cannot raise them); its port, 0 when it did not come up.
quint16 StartWith256OpenFiles(QProcess& server, const testsupport::TempDir& dir, QString& output)
{
    server.setChildProcessModifier([] {
        const rlimit limit{256, 256};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    return e2e::StartAppServer(server,
                               {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--database"), dir.file(QStringLiteral("zelt.db")), QStringLiteral("--create-database")},
                               output);
}

// Started with 256 open files, soft and hard (it cannot raise them), flooded
// by 400 silent connections from as many addresses: the start line says the
// limit and what fits in it; a user logged in before the flood opens its
// database and works, and one logging in during it too.
TEST(AppServerProcess, AtItsOpenFilesLimitALoggedInUserKeepsWorkingUnderAFlood)
{
    ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    testsupport::TempDir dir;
    QProcess server;
    QString output;
    const quint16 port = StartWith256OpenFiles(server, dir, output);
    ASSERT_NE(port, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(", até 24 sessões e 21 conexões sem login (arquivos abertos: 256, o máximo que o sistema "
                                               "permite; para 1000 sessões e 1024 conexões sem login dê ao serviço 8368 ou mais, veja "
                                               "docs/APPSERVER.md), banco ")))
        << output.toStdString();

    TSQLConnection before;
    before.Params = testsupport::StandInParams(port);
    before.Open();

    std::vector<int> flood;
    for (int i = 0; i < 400; ++i) {
        const int fd = Silent(port, QStringLiteral("127.4.%1.%2").arg(i / 250).arg(i % 250 + 1).toLatin1());
        if (fd >= 0)
            flood.push_back(fd);
    }
    EXPECT_EQ(flood.size(), 400u);

    // Its first statement opens the database's files.
    TdmConexaoServerClient first(before.DBXConnection());
    EXPECT_EQ(first.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_EMPRESA")), 0);
    // A user who logs in now takes the place of a connection that has sent
    // nothing (the client asks again while none has been silent 2 s yet).
    QString refused;
    bool in = false;
    for (int attempt = 0; attempt < 10 && !in; ++attempt) {
        TSQLConnection during;
        during.Params = testsupport::StandInParams(port);
        try {
            during.Open();
        } catch (const EServerBusy& e) {
            refused = e.Message;
            continue;
        }
        in = true;
        TdmConexaoServerClient sc(during.DBXConnection());
        EXPECT_EQ(sc.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO")), 0);
        EXPECT_EQ(first.ExecutaSQLInteger(QStringLiteral("select 6 * 7")), 42);
    }
    EXPECT_TRUE(in) << refused.toStdString();
    for (const int fd : flood)
        ::close(fd);

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    output += QString::fromUtf8(server.readAll());
    EXPECT_FALSE(output.contains(QStringLiteral("unable to open"))) << output.toStdString();
    EXPECT_EQ(server.exitCode(), 0) << output.toStdString();
}

// Started with 256 open files and flooded by silent connections from many
// addresses, it gives the place of one waiting to a newcomer. That address,
// back at once, is refused by the server, and its next attempt is left
// unanswered by the system (its own system sends its SYN again, later and
// later) until its 10 s are past: then that same attempt is answered, and it
// logs in.
TEST(AppServerProcess, AtItsOpenFilesLimitAnAddressTurnedAwayIsLeftUnansweredUntilItsTimeIsPast)
{
    ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    testsupport::TempDir dir;
    QProcess server;
    QString output;
    const quint16 port = StartWith256OpenFiles(server, dir, output);
    ASSERT_NE(port, 0) << output.toStdString();
    // The log up to a line that matches, waited for at most 20 s.
    const auto logged = [&](const QRegularExpression& line) {
        const QDeadlineTimer deadline(20000);
        QRegularExpressionMatch m;
        while (!(m = line.match(output)).hasMatch() && server.waitForReadyRead(int(deadline.remainingTime())))
            output += QString::fromUtf8(server.readAll());
        return m;
    };

    std::vector<int> flood;
    for (int i = 0; i < 400; ++i) {
        const int fd = Silent(port, QStringLiteral("127.8.%1.%2").arg(i / 250).arg(i % 250 + 1).toLatin1());
        if (fd >= 0)
            flood.push_back(fd);
    }
    const QRegularExpressionMatch gaveWay = logged(QRegularExpression(QStringLiteral("Conexão de (\\S+) encerrada: esperava vaga sem login")));
    ASSERT_TRUE(gaveWay.hasMatch()) << output.toStdString();
    const QByteArray dropped = gaveWay.captured(1).toLatin1();

    // Back: refused by the server until the system has the address (within
    // a quarter of a second), then unanswered.
    std::optional<hostile::Attempt> unanswered;
    for (const QDeadlineTimer deadline(20000); !unanswered && !deadline.hasExpired();) {
        hostile::Attempt attempt = hostile::Attempt::v4(port, dropped.constData());
        ASSERT_TRUE(hostile::WaitUntil([&] { return attempt.connected(0) || attempt.triedAgain(); }, 20000));
        if (!attempt.connected(0)) {
            unanswered.emplace(std::move(attempt));
        } else {
            hostile::Raw refused(hostile::Raw::Adopt{}, attempt.release());
            EXPECT_TRUE(refused.closedByServer());
        }
    }
    ASSERT_TRUE(unanswered.has_value()) << output.toStdString();
    EXPECT_TRUE(logged(QRegularExpression(QStringLiteral("Conexão recusada: o endereço %1 teve há menos de 10 s")
                                              .arg(QRegularExpression::escape(QString::fromLatin1(dropped)))))
                    .hasMatch())
        << output.toStdString();

    // Its time past, its system's next SYN (1, 3, 7, 15 or 31 s after the first) is answered.
    ASSERT_TRUE(unanswered->connected(60000));
    hostile::Raw in(hostile::Raw::Adopt{}, unanswered->release());
    in.send(hostile::Frame(hostile::ConnectMessage()));
    const QCborMap answer = in.message();
    EXPECT_EQ(answer.value(net::msg::kType).toString(), net::msg::kConnected) << answer.value(net::msg::kError).toString().toStdString();

    for (const int fd : flood)
        ::close(fd);
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitCode(), 0);
}

// Started with a soft limit below its hard one, it raises its own to the
// hard one and says from what.
TEST(AppServerProcess, TheStartLineSaysTheOpenFilesLimitItRaisedItsOwnTo)
{
    ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    rlimit ours{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ours), 0);
    if (ours.rlim_max != RLIM_INFINITY && ours.rlim_max <= 256)
        GTEST_SKIP() << "the hard limit of open files is " << ours.rlim_max;
    const qint64 hard = ours.rlim_max == RLIM_INFINITY || ours.rlim_max > rlim_t(std::numeric_limits<int>::max())
                            ? std::numeric_limits<int>::max()
                            : qint64(ours.rlim_max);
    testsupport::TempDir dir;
    QProcess server;
    server.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QString output;
    const quint16 port = e2e::StartAppServer(
        server,
        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
         dir.file(QStringLiteral("zelt.db")), QStringLiteral("--create-database")},
        output);
    ASSERT_NE(port, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(" conexões sem login (arquivos abertos: %1, elevado de 256").arg(hard)))
        << output.toStdString();
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
}

}  // namespace
