// Protocol benchmarks. Each ratio compares two measurements of this one run:
//   - an empty call round trip against a raw TCP ping-pong of the same sizes
//     (goal: within 2x);
//   - a 10^5-row data packet fetched by a call against the same bytes sent over
//     a raw loopback socket (goal: within 3x) and against building the packet
//     (goal: within 2x);
//   - 200 clients x 1,000 small calls at once: errors and lost answers (goal: 0).
// The packet is measured without transport filters (the goals' case), with
// zlib only, and with the configured filters (PC1 cipher, then zlib).
#include <benchmark/benchmark.h>

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/net/Memory.h"
#include "platform/net/NetSettings.h"
#include "platform/net/WireMessage.h"
#include "tests/platform/net/testserver/TesteServer.h"
#include "testproxy/TTesteServerClient.h"

namespace {

// The call, raw and build benchmarks share this count, so their ratios compare packets of the same
// number of rows.
constexpr int kPacketRows = 100000;

// The server is built at the first call and then shared by every benchmark. Initialization of a
// function-local static is thread-safe, so client threads may call this at the same time.
TestServer& Server()
{
    static TestServer server;
    return server;
}

// Opens a connection with the server's own parameters, except that an entry starting with
// "Filters=" is replaced. If the list has no such entry, the argument has no effect.
std::unique_ptr<TSQLConnection> Connect(const QString& filters)
{
    auto c = std::make_unique<TSQLConnection>();
    for (const QString& p : Server().params())
        c->Params << (p.startsWith(QLatin1String("Filters=")) ? QStringLiteral("Filters=") + filters : p);
    c->Open();
    return c;
}

QString ZLibOnly()
{
    return QStringLiteral("{\"ZLibCompression\":{\"CompressMoreThan\":\"1024\"}}");
}

// ---- a raw loopback peer: echoes fixed-size messages, or answers a one-byte
// request with a block of bytes ---------------------------------------------

void WriteAll(int fd, const char* p, size_t n)
{
    // write may take just part of the block, so the pointer and the remaining count advance by
    // what was accepted.
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            return;
        p += w;
        n -= size_t(w);
    }
}

// Returns true once exactly n bytes have arrived, and false on end of stream or error. The peer
// thread uses that false as its signal to stop.
bool ReadAll(int fd, char* p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

struct RawPeer {
    int listenFd = -1;
    int clientFd = -1;
    std::thread thread;

    // The socket listens before the thread starts, so the connect below can complete even if the
    // thread has not reached accept yet; the kernel queues the connection.
    RawPeer(size_t request, const QByteArray& reply)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd, 1);
        // The address was zeroed, so bind ran with port 0 and the kernel picked a free port.
        // getsockname writes that port back into the address, which connect then uses.
        socklen_t len = sizeof a;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        // The request size and the reply are captured by value, because the thread goes on using
        // them after the constructor's arguments are gone.
        thread = std::thread([this, request, reply] {
            const int fd = ::accept(listenFd, nullptr, nullptr);
            // Without TCP_NODELAY, Nagle's algorithm could hold back small writes and distort the
            // round trip. The option covers one sending direction, so the client end sets it too.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::vector<char> in(request);
            while (ReadAll(fd, in.data(), request))
                WriteAll(fd, reply.constData(), size_t(reply.size()));
            ::close(fd);
        });
        clientFd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(clientFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int one = 1;
        ::setsockopt(clientFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    // The order matters: the shutdown ends the peer's read, which lets its loop finish and the
    // join return. The listening socket is closed last because the thread uses it for accept.
    ~RawPeer()
    {
        ::shutdown(clientFd, SHUT_RDWR);
        ::close(clientFd);
        thread.join();
        ::close(listenFd);
    }
    // The request must have the size given to the constructor, and the reply buffer must already
    // have the size of the peer's answer. A longer buffer would wait for bytes that never come.
    void RoundTrip(const QByteArray& request, QByteArray& reply)
    {
        WriteAll(clientFd, request.constData(), size_t(request.size()));
        ReadAll(clientFd, reply.data(), size_t(reply.size()));
    }
};

// The sizes of an empty call and its answer on the wire (frame header, cipher
// check, CBOR message).
std::pair<int, int> EmptyCallSizes()
{
    QCborMap call;
    call.insert(net::msg::kType, net::msg::kCall);
    // CBOR integers vary in length: 1000 takes three bytes, while an id below 24 would take one.
    // The answer uses the same id.
    call.insert(net::msg::kId, 1000);
    call.insert(net::msg::kMethod, QStringLiteral("TTesteServer.Vazio"));
    call.insert(net::msg::kArgs, QCborArray());
    QCborMap answer;
    answer.insert(net::msg::kType, net::msg::kAnswer);
    answer.insert(net::msg::kId, 1000);
    answer.insert(net::msg::kResult, QCborArray());
    return {int(call.toCborValue().toCbor().size()) + 9, int(answer.toCborValue().toCbor().size()) + 9};
}

// ---- benchmarks --------------------------------------------------------------

void BM_EmptyCall(benchmark::State& state)
{
    // Connecting, and starting the server if this is its first use, happens before the timed loop.
    auto conn = Connect(net::filtersParam());
    TTesteServerClient proxy(conn->DBXConnection());
    for (auto _ : state)
        proxy.Vazio();
}
// Part of the work runs on other threads, so wall-clock time is measured instead of this thread's
// CPU time. This also adds "/real_time" to the reported name.
BENCHMARK(BM_EmptyCall)->UseRealTime();

void BM_RawPingPong(benchmark::State& state)
{
    const auto [request, reply] = EmptyCallSizes();
    RawPeer peer(size_t(request), QByteArray(reply, 'r'));
    const QByteArray out(request, 'q');
    // Sized in advance, since RoundTrip reads as many bytes as the buffer holds.
    QByteArray in(reply, 0);
    for (auto _ : state)
        peer.RoundTrip(out, in);
}
BENCHMARK(BM_RawPingPong)->UseRealTime();

void PacketCall(benchmark::State& state, const QString& filters)
{
    auto conn = Connect(filters);
    TTesteServerClient proxy(conn->DBXConnection());
    proxy.Pacote(kPacketRows);  // built once on the server, outside the timing
    for (auto _ : state) {
        const QVariant v = proxy.Pacote(kPacketRows);
        benchmark::DoNotOptimize(v.toByteArray().size());
    }
}

void BM_PacketCall(benchmark::State& state) { PacketCall(state, QString()); }
void BM_PacketCallZLib(benchmark::State& state) { PacketCall(state, ZLibOnly()); }
void BM_PacketCallConfiguredFilters(benchmark::State& state) { PacketCall(state, net::filtersParam()); }
BENCHMARK(BM_PacketCall)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketCallZLib)->UseRealTime()->Unit(benchmark::kMillisecond);
// The fixed iteration count becomes part of the reported name, which is why main looks names up by
// prefix.
BENCHMARK(BM_PacketCallConfiguredFilters)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PacketRaw(benchmark::State& state)
{
    const QByteArray packet = MakePacket(kPacketRows);
    // The one-byte request size here must match the one-byte message sent in the loop.
    RawPeer peer(1, packet);
    for (auto _ : state) {
        // The bytes arrive in a new buffer, as a caller receives them.
        QByteArray in(packet.size(), Qt::Uninitialized);
        peer.RoundTrip(QByteArray(1, 'g'), in);
        benchmark::DoNotOptimize(in.data());
    }
    state.counters["bytes"] = double(packet.size());
}
BENCHMARK(BM_PacketRaw)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PacketBuild(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MakePacket(kPacketRows).size());
}
BENCHMARK(BM_PacketBuild)->UseRealTime()->Unit(benchmark::kMillisecond);

// Counts clients that stopped on an exception, not single calls: a client adds at most one.
std::atomic<long> g_errors{0};
std::atomic<long> g_lost{0};

constexpr int kClients = 200;
constexpr int kClientCalls = 1000;

void BM_ManyClients(benchmark::State& state)
{
    constexpr int kCalls = kClientCalls;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kClients; ++t) {
            threads.emplace_back([t] {
                try {
                    auto conn = Connect(net::filtersParam());
                    TTesteServerClient proxy(conn->DBXConnection());
                    // Each value is unique across all clients: client 3 at call 5 sends 3005, and
                    // the highest is 199999. An answer that reached the wrong client or call
                    // therefore shows up as a mismatch.
                    for (int i = 0; i < kCalls; ++i)
                        if (proxy.EcoInteger(t * kCalls + i) != t * kCalls + i)
                            ++g_lost;
                } catch (const Exception&) {
                    // The exception must be caught inside the thread, since one that escaped would
                    // terminate the whole program. The client's remaining calls are skipped.
                    ++g_errors;
                }
            });
        }
        // Joining inside the iteration makes the time cover the slowest client and leaves both
        // counters final before they are read.
        for (auto& th : threads)
            th.join();
    }
    state.counters["errors"] = double(g_errors);
    state.counters["wrong_or_lost"] = double(g_lost);
}
// One iteration is already 200,000 calls. main tests for the exact name this registration yields,
// so changing the count here means changing that string too.
BENCHMARK(BM_ManyClients)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            Times[r.benchmark_name()] = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    net::keepFreedMemory();  // as the server does at start
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.Times;
    const auto ratio = [&](const char* a, const char* b, const char* goal) {
        // The slash after the name keeps "BM_PacketCall" from matching
        // "BM_PacketCallZLib/real_time", while still accepting suffixes such as
        // "/iterations:3/real_time".
        const auto find = [&](const char* name) {
            for (auto it = t.begin(); it != t.end(); ++it)
                if (it->first.rfind(std::string(name) + "/", 0) == 0)
                    return it;
            return t.end();
        };
        const auto ia = find(a);
        const auto ib = find(b);
        // A benchmark left out by a command-line filter has no time, so its ratio is skipped.
        if (ia == t.end() || ib == t.end())
            return;
        std::printf("ratio %-32s / %-16s = %6.2f   (%s)\n", a, b, ia->second / ib->second, goal);
    };
    std::printf("\n");
    ratio("BM_EmptyCall", "BM_RawPingPong", "goal <= 2");
    ratio("BM_PacketCall", "BM_PacketRaw", "goal <= 3");
    ratio("BM_PacketCall", "BM_PacketBuild", "goal <= 2");
    ratio("BM_PacketCallZLib", "BM_PacketRaw", "zlib only, for information");
    ratio("BM_PacketCallConfiguredFilters", "BM_PacketRaw", "PC1 + zlib, for information");
    ratio("BM_PacketCallConfiguredFilters", "BM_PacketBuild", "PC1 + zlib, for information");
    if (t.count("BM_ManyClients/iterations:1/real_time"))
        std::printf("%d clients x %d calls: errors %ld, wrong or lost answers %ld   (goal 0 and 0)\n", kClients, kClientCalls,
                    g_errors.load(), g_lost.load());
    return 0;
}
