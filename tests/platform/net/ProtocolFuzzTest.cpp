// Random and mutated frames, before and after login, against a running server:
// whatever arrives, the server answers or closes that connection (it never
// hangs or falls over), and a valid call on a healthy connection is answered
// after every attempt. A fixed seed and a bounded run here; longer runs by hand:
//   ZELT_FUZZ_ITERATIONS=100000 ZELT_FUZZ_SEED=7 build/tests/test_platform_net --gtest_filter='ProtocolFuzz*'
#include <QCborArray>
#include <QCborMap>
#include <QtEndian>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/FrameChannel.h"
#include "platform/net/WireMessage.h"
#include "platform/net/WireValue.h"
#include "tests/platform/net/testserver/TesteServer.h"
#include "testproxy/TTesteServerClient.h"

namespace {

qint64 EnvNumber(const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && v > 0 ? v : fallback;
}

class Fuzzer {
public:
    explicit Fuzzer(quint64 seed) : rng_(seed) {}

    quint64 below(quint64 n) { return n ? rng_() % n : 0; }
    bool coin() { return rng_() & 1; }

    QByteArray randomBytes(qsizetype n)
    {
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b)
            c = char(rng_());
        return b;
    }

    // A valid message of the protocol, picked at random.
    QByteArray validMessage(const QCborMap& connect)
    {
        using namespace net;
        switch (below(6)) {
        case 0:
            return connect.toCborValue().toCbor();
        case 1:
            return call("TTesteServer.EcoInteger", {int(below(1000))});
        case 2:
            return call("TTesteServer.EcoString", {QString(qsizetype(below(300)), QLatin1Char('x'))});
        case 3:
            return call("TTesteServer.Pergunta", {QStringLiteral("Confirma?"), wireCallback(1), 1});
        case 4:
            return call("TTesteServer.EcoVariant", {wireVariant(QVariantList{1, QStringLiteral("a"), QVariant()})});
        default:
            return QCborMap{{msg::kType, msg::kCallbackAnswer}, {msg::kId, 1}, {msg::kValue, QStringLiteral("SIM")}}
                .toCborValue()
                .toCbor();
        }
    }

    static QByteArray call(const char* method, const QCborArray& args, qint64 id = 1)
    {
        return QCborMap{{net::msg::kType, net::msg::kCall},
                        {net::msg::kId, id},
                        {net::msg::kMethod, QString::fromLatin1(method)},
                        {net::msg::kArgs, args}}
            .toCborValue()
            .toCbor();
    }

    // A frame as a client would send it, through random filters.
    QByteArray validFrame(const QCborMap& connect, const QByteArray& key)
    {
        net::FilterChain chain;
        if (coin())
            chain.addPc1(key);
        if (coin())
            chain.addZLib(int(below(64)));
        quint8 flags = 0;
        const QByteArray payload = chain.encode(validMessage(connect), flags);
        return net::makeFrame(payload, flags);
    }

    QByteArray mutate(QByteArray b)
    {
        const int count = 1 + int(below(8));
        for (int i = 0; i < count; ++i) {
            const qsizetype at = qsizetype(below(quint64(b.size()) + 1));
            switch (below(7)) {
            case 0:  // flip a bit
                if (at < b.size())
                    b[at] = char(b[at] ^ char(1 << below(8)));
                break;
            case 1:  // a random byte
                if (at < b.size())
                    b[at] = char(rng_());
                break;
            case 2:  // insert bytes
                b.insert(at, randomBytes(qsizetype(1 + below(16))));
                break;
            case 3:  // cut a piece out
                b.remove(at, qsizetype(1 + below(16)));
                break;
            case 4:  // cut short
                b.truncate(at);
                break;
            case 5:  // repeat a piece
                b.insert(at, b.mid(at, qsizetype(1 + below(32))));
                break;
            default:  // another announced length
                if (b.size() >= 4)
                    qToBigEndian<quint32>(quint32(rng_() >> (below(4) * 8)), b.data());
                break;
            }
        }
        return b;
    }

    QByteArray fuzzFrame(const QCborMap& connect, const QByteArray& key)
    {
        switch (below(3)) {
        case 0:
            return randomBytes(qsizetype(below(2000)));
        case 1:
            return net::makeFrame(randomBytes(qsizetype(below(2000))), quint8(below(2) ? below(8) : rng_()));
        default:
            return mutate(validFrame(connect, key));
        }
    }

private:
    std::mt19937_64 rng_;
};

// A plain socket with bounded reads.
struct Socket {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    explicit Socket(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval tv{15, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Socket() { ::close(fd); }
    void send(const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t w = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (w <= 0)
                return;  // the server closed: what is left does not matter
            at += w;
        }
    }
    // Reads until the server closes; false when it neither answered nor closed in time.
    bool readUntilClosed(QList<QCborMap>& messages)
    {
        net::FrameReader reader(qint64(1) << 30);
        for (;;) {
            char buf[8192];
            const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r == 0 || (r < 0 && errno == ECONNRESET))
                return true;
            if (r < 0)
                return false;
            reader.append(QByteArray(buf, r));
            QByteArray payload;
            quint8 flags = 0;
            try {
                while (reader.next(payload, flags))
                    messages << QCborValue::fromCbor(payload).toMap();
            } catch (const Exception&) {
                return false;  // the server never sends a frame it would refuse itself
            }
        }
    }
    bool connected = false;
};

}  // namespace

TEST(ProtocolFuzz, RandomAndMutatedFramesLeaveTheServerAnswering)
{
    const qint64 iterations = EnvNumber("ZELT_FUZZ_ITERATIONS", 300);
    const quint64 seed = quint64(EnvNumber("ZELT_FUZZ_SEED", 20261213));
    server::ServerConfig config;
    // Refused logins cost no real time here: their waits only move the test's clock.
    auto now = std::make_shared<std::atomic<qint64>>(0);
    config.clock.nowMs = [now] { return now->load(); };
    config.clock.waitMs = [now](qint64 ms, const std::function<bool()>&) { *now += ms; };
    config.log = [](const QString&) {};
    TestServer server(config);
    auto healthy = server.connect();
    TTesteServerClient proxy(healthy->DBXConnection());

    QCborMap connect;
    {
        QCborMap p;
        for (const QString& line : server.params())
            if (!line.startsWith(QLatin1String("Filters=")))
                p.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        connect = QCborMap{{net::msg::kType, net::msg::kConnect}, {net::msg::kParams, p}};
    }
    const QByteArray key = net::transport().filterKey.toUtf8();
    Fuzzer fuzz(seed);
    int answered = 0;
    for (qint64 i = 0; i < iterations; ++i) {
        SCOPED_TRACE(i);
        Socket s(server.server->port());
        ASSERT_TRUE(s.connected);
        const bool login = fuzz.coin();
        if (login)
            s.send(net::makeFrame(connect.toCborValue().toCbor(), 0));
        s.send(fuzz.fuzzFrame(connect, key));
        // Then a valid call, and the end of what this client sends.
        s.send(net::makeFrame(Fuzzer::call("TTesteServer.EcoInteger", {int(i)}, 777), 0));
        ::shutdown(s.fd, SHUT_WR);
        QList<QCborMap> messages;
        ASSERT_TRUE(s.readUntilClosed(messages)) << "the server neither answered nor closed (seed " << seed << ")";
        for (const QCborMap& m : messages)
            if (m.value(net::msg::kId).toInteger() == 777 && m.value(net::msg::kType).toString() == net::msg::kAnswer)
                ++answered;
        ASSERT_EQ(proxy.EcoInteger(int(i)), int(i));
    }
    server.server->waitForSessionCount(1);
    EXPECT_GT(answered, 0);  // some connections survived their fuzz and answered the call
}
