#include "server/core/ListenerFilter.h"

#include <QHostAddress>
#include <algorithm>

#if defined(__linux__)
#include <linux/filter.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#endif

namespace server {

namespace segmentfilter {

#if defined(__linux__)

namespace {

// A conditional jump reaches at most this many instructions ahead: the
// addresses are compared in groups, each followed by its own drop.
constexpr size_t kGroup = 255;
constexpr quint32 kKeep = 0xFFFFFFFFu;  // the whole segment
constexpr quint32 kDrop = 0;

sock_filter op(quint16 code, quint32 k, quint8 jt = 0, quint8 jf = 0)
{
    return sock_filter{code, jt, jf, k};
}

// The program: a segment that is not IPv4 is kept; one whose source is an
// address of the list is dropped; any other is kept. Offsets are from the
// network header (a TCP socket's filter sees the segment from its TCP header).
std::vector<sock_filter> program(const std::vector<quint32>& addresses)
{
    std::vector<sock_filter> p;
    p.reserve(addresses.size() + addresses.size() / kGroup * 2 + 8);
    p.push_back(op(BPF_LD | BPF_B | BPF_ABS, quint32(SKF_NET_OFF)));  // version and header length
    p.push_back(op(BPF_ALU | BPF_AND | BPF_K, 0xF0));
    p.push_back(op(BPF_JMP | BPF_JEQ | BPF_K, 0x40, 1, 0));
    p.push_back(op(BPF_RET | BPF_K, kKeep));
    p.push_back(op(BPF_LD | BPF_W | BPF_ABS, quint32(SKF_NET_OFF + 12)));  // the source address
    for (size_t from = 0; from < addresses.size(); from += kGroup) {
        const size_t n = std::min(kGroup, addresses.size() - from);
        // Each equal one jumps over the rest of its group and the skip to its drop.
        for (size_t i = 0; i < n; ++i)
            p.push_back(op(BPF_JMP | BPF_JEQ | BPF_K, addresses[from + i], quint8(n - i), 0));
        p.push_back(op(BPF_JMP | BPF_JA, 1));
        p.push_back(op(BPF_RET | BPF_K, kDrop));
    }
    p.push_back(op(BPF_RET | BPF_K, kKeep));
    return p;
}

}  // namespace

bool dropFrom(int fd, const std::vector<quint32>& addresses)
{
    if (addresses.empty()) {
        clear(fd);
        return true;
    }
    std::vector<sock_filter> p = program(addresses);
    if (p.size() > BPF_MAXINSNS)
        return false;
    const sock_fprog prog{quint16(p.size()), p.data()};
    return ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &prog, sizeof prog) == 0;
}

void clear(int fd)
{
    const int none = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_DETACH_FILTER, &none, sizeof none);
}

qint64 dropped(int fd)
{
    quint32 info[SK_MEMINFO_VARS] = {};
    socklen_t len = sizeof info;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &len) != 0 || len <= SK_MEMINFO_DROPS * sizeof(quint32))
        return -1;
    return info[SK_MEMINFO_DROPS];
}

#else

bool dropFrom(int, const std::vector<quint32>& addresses)
{
    return addresses.empty();
}

void clear(int) {}

qint64 dropped(int)
{
    return -1;
}

#endif

}  // namespace segmentfilter

bool ListenerFilter::add(const QString& peer, qint64 untilMs)
{
    bool v4 = false;
    const quint32 address = QHostAddress(peer).toIPv4Address(&v4);
    if (!v4 || unavailable_ || (until_.size() >= kMaxAddresses && !until_.contains(address)))
        return false;
    until_.insert(address, untilMs);
    earliestMs_ = earliestMs_ == 0 ? untilMs : std::min(earliestMs_, untilMs);
    dirty_ = true;
    return true;
}

void ListenerFilter::refresh(qint64 nowMs)
{
    if (earliestMs_ != 0 && earliestMs_ <= nowMs) {
        earliestMs_ = 0;
        for (auto it = until_.begin(); it != until_.end();) {
            if (it.value() <= nowMs) {
                it = until_.erase(it);
                dirty_ = true;
                continue;
            }
            earliestMs_ = earliestMs_ == 0 ? it.value() : std::min(earliestMs_, it.value());
            ++it;
        }
    }
    if (!dirty_ || unavailable_)
        return;
    dirty_ = false;
    // Those with the longest turn left first: a program the system refuses
    // is tried again with half of them, and the others are refused one by one.
    std::vector<std::pair<qint64, quint32>> byEnd;
    byEnd.reserve(size_t(until_.size()));
    for (auto it = until_.cbegin(); it != until_.cend(); ++it)
        byEnd.emplace_back(it.value(), it.key());
    std::sort(byEnd.begin(), byEnd.end(), std::greater<>());
    std::vector<quint32> addresses;
    for (const auto& [end, address] : byEnd)
        addresses.push_back(address);
    if (addresses.empty()) {
        segmentfilter::clear(fd_);
        applied_ = 0;
        return;
    }
    for (size_t n = addresses.size(); n > 0; n /= 2) {
        addresses.resize(n);
        if (segmentfilter::dropFrom(fd_, addresses)) {
            applied_ = n;
            used_ = true;
            return;
        }
    }
    // Not even one address: the system has no such filter.
    segmentfilter::clear(fd_);
    unavailable_ = true;
    applied_ = 0;
    until_.clear();
    earliestMs_ = 0;
}

void ListenerFilter::accepted(int fd) const
{
    if (used_)
        segmentfilter::clear(fd);
}

}  // namespace server
