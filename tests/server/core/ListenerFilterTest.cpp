// The system's filter on a listening socket: attempts from the addresses it
// lists go unanswered (their SYN dropped), all others are answered, whatever
// the list's length and wherever the address stands in it, on an IPv4
// listener and on a dual-stack one (IPv4 peers reach it as IPv4).
#include "server/core/ListenerFilter.h"
#include "tests/server/core/HostileClientFixture.h"

using namespace hostile;

namespace {

// A listening socket on loopback (IPv4) or on every address (dual stack), port 0.
struct Listener {
    int fd = -1;
    quint16 port = 0;
    explicit Listener(bool dualStack)
    {
        fd = ::socket(dualStack ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (dualStack) {
            const int off = 0;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_any;
            EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        }
        EXPECT_EQ(::listen(fd, 64), 0);
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
        port = ntohs(dualStack ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    }
    ~Listener() { ::close(fd); }
};

quint32 Address(int i)
{
    return (quint32(127) << 24) | (quint32(9) << 16) | quint32(i / 250) << 8 | quint32(i % 250 + 1);
}

QByteArray Dotted(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF).toLatin1();
}

Attempt FromIPv6Loopback(quint16 port)
{
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    a.sin6_addr = in6addr_loopback;
    return Attempt(reinterpret_cast<sockaddr*>(&a), sizeof a, nullptr, 0);
}

// Whether an attempt from `from` is answered: made, or dropped (the
// listener's drop count moves and the attempt still waits for its answer).
bool Answered(const Listener& l, Attempt& attempt, qint64 dropsBefore)
{
    bool answered = false;
    const bool settled = WaitUntil(
        [&] {
            answered = attempt.connected(0);
            return answered || server::segmentfilter::dropped(l.fd) > dropsBefore;
        },
        20000);
    EXPECT_TRUE(settled);
    if (!answered) {
        EXPECT_TRUE(attempt.unanswered());
    }
    return answered;
}

}  // namespace

TEST(ListenerFilter, AttemptsFromTheListedAddressesGoUnansweredAndAllOthersAreAnswered)
{
    struct Case {
        bool dualStack;
        int listed;   // addresses in the filter: Address(0) to Address(listed - 1)
        int from;     // the attempt comes from Address(from), or -1: from ::1
        bool dropped;
    };
    const Case cases[] = {
        {false, 1, 0, true},          {false, 1, 1, false},
        {false, 300, 254, true},      {false, 300, 255, true},  // the last of the first group, the first of the next
        {false, 2048, 2047, true},    {false, 2048, 2048, false},
        {true, 2048, 1000, true},     {true, 2048, 3000, false},    {true, 2048, -1, false},
        {false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dual stack " << c.dualStack << ", " << c.listed << " listed, from " << c.from);
        Listener l(c.dualStack);
        std::vector<quint32> listed;
        for (int i = 0; i < c.listed; ++i)
            listed.push_back(Address(i));
        ASSERT_TRUE(server::segmentfilter::dropFrom(l.fd, listed));
        const qint64 before = server::segmentfilter::dropped(l.fd);
        ASSERT_GE(before, 0);
        Attempt attempt = c.from >= 0 ? Attempt::v4(l.port, Dotted(Address(c.from)).constData()) : FromIPv6Loopback(l.port);
        EXPECT_EQ(Answered(l, attempt, before), !c.dropped);
    }
}

// Taken off, the filter drops nothing more: an address once listed is answered.
TEST(ListenerFilter, AnAddressTakenOffIsAnsweredAgain)
{
    Listener l(false);
    ASSERT_TRUE(server::segmentfilter::dropFrom(l.fd, {Address(0)}));
    const qint64 before = server::segmentfilter::dropped(l.fd);
    Attempt first = Attempt::v4(l.port, Dotted(Address(0)).constData());
    EXPECT_FALSE(Answered(l, first, before));
    server::segmentfilter::clear(l.fd);
    Attempt second = Attempt::v4(l.port, Dotted(Address(0)).constData());
    EXPECT_TRUE(second.connected(20000));
}
