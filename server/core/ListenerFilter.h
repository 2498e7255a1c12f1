#pragma once
// Addresses whose connection attempts the system drops before the listener
// sees them. A peer turned away that reconnects as fast as it can would cost
// the server an accept, a refusal and a close each time; dropped by a filter
// on the listening socket, its SYN is never answered, and its own system
// tries again later and later (after 1 s, 3 s, 7 s...): the peer is slowed,
// and the server spends nothing on it. Only IPv4 peers (IPv4-mapped ones on
// a dual-stack listener included) are dropped so; others, and addresses
// beyond kMaxAddresses, are refused one by one by the server as before.
// Where the system has no such filter, or refuses it, nothing is dropped.
// Listener thread only.
#include <QHash>
#include <QString>
#include <vector>

namespace server {

// The system's part: a filter program on a socket.
namespace segmentfilter {
// Replaces the filter of `fd` with one that drops every segment from the
// IPv4 addresses given (host order); none: removes it. False when the system
// has no such filter or refused it (the socket then keeps its previous one).
bool dropFrom(int fd, const std::vector<quint32>& addresses);
// Removes the filter of `fd`, if any (an accepted connection inherits its
// listener's, which would run on every segment the connection receives).
void clear(int fd);
// Segments the system has dropped on `fd` (its filter's among them); -1 when
// it does not say.
qint64 dropped(int fd);
}  // namespace segmentfilter

class ListenerFilter {
public:
    // Addresses one filter holds: the program grows by one instruction for
    // each, within what the system takes (4,096 instructions, and the
    // socket's option memory, 20 KB on older systems: a refused program is
    // tried again with half the addresses).
    static constexpr int kMaxAddresses = 2048;

    // `listenFd` is not owned.
    explicit ListenerFilter(int listenFd) : fd_(listenFd) {}
    // Drops the attempts of `peer` (an address as the server writes it)
    // until `untilMs` (server clock); false when it cannot be (not IPv4,
    // the filter full or refused by the system).
    bool add(const QString& peer, qint64 untilMs);
    // Takes out the addresses whose time is past and gives the system the
    // filter when it changed; at most one program a call.
    void refresh(qint64 nowMs);
    // An accepted connection: its inherited filter goes.
    void accepted(int fd) const;
    // Addresses the system drops now.
    int size() const { return int(applied_); }
    // The system refused every filter: the server refuses one by one.
    bool unavailable() const { return unavailable_; }

private:
    int fd_;
    QHash<quint32, qint64> until_;  // address → end of its turn away
    qint64 earliestMs_ = 0;         // the first of until_ to pass (0: none)
    bool dirty_ = false;
    bool used_ = false;             // a filter was ever attached
    bool unavailable_ = false;
    size_t applied_ = 0;
};

}  // namespace server
