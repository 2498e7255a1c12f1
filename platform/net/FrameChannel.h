#pragma once
// Frames on a TCP stream: a 4-byte big-endian payload length, a flags byte
// (which transport filters ran, see TransportFilters.h) and the payload. The
// payload, once the filters are undone, is one CBOR map: a message.
//
// FrameChannel sends and receives messages on a connected socket descriptor
// that it reads and writes synchronously (poll, recv, send): the client uses it
// on the thread that makes a call, the server on each session's own thread.
// Neither needs an event loop. A payload is received straight into a buffer of
// its announced size (no growing, no second copy), and a frame goes out as its
// header and payload in one gathered write.
#include <QByteArray>
#include <QCborMap>
#include <QDeadlineTimer>
#include <functional>
#include <memory>

#include "platform/net/TransportFilters.h"

namespace net {

// The peer closed the connection (or it broke) while a message was awaited.
class EConnectionClosed : public ETransportError {
public:
    using ETransportError::ETransportError;
};

// The memory for messages is spent: a message (received or sent) that did not
// find its share of the budget within its wait, or (`never`) whose whole
// share passes what the budget can ever hold, refused without a wait.
class EBudgetExhausted : public ETransportError {
public:
    EBudgetExhausted(const QString& text, qint64 bytes, bool never = false) : ETransportError(text), bytes(bytes), never(never) {}
    qint64 bytes;  // the message's whole share: what it held already and what it asked for
    bool never;    // no wait could make room for it
};

// A received message larger than the receiver ever takes: over its frame
// limit, or needing more of the budget than the budget holds even with
// nothing else in it. Retrying it can never work, so it is refused before it
// is read.
class EMessageTooLarge : public ETransportError {
public:
    using ETransportError::ETransportError;
};

// No message arrived within the communication timeout.
class ETimeout : public ETransportError {
public:
    using ETransportError::ETransportError;
};

constexpr int kFrameHeaderSize = 5;

// What one received message may make the receiver hold: the frame's payload
// and its expanded size, the CBOR items it holds and how deep they nest.
struct MessageLimits {
    qint64 bytes = qint64(256) * 1024 * 1024;
    qint64 elements = 2000000;
    int depth = 64;
};

// Checks a message's CBOR before any value is built: one well-formed item
// (a map) and nothing after it, within the element and nesting limits. Raises
// ETransportError.
void checkMessage(const QByteArray& cbor, const MessageLimits& limits);

// A store of memory that received messages take their share from (the
// server's budget for message bytes in flight). A message takes, before it is
// buffered, its frame's size and then kExpandedFactor times its expanded size
// (the expanded bytes, the values built from them, their texts in UTF-16 and
// the copies a statement's text goes through: a 250 MB text measured about
// 2 GB), and gives it all back when the receiver drops it. A message sent
// takes, before its filters run, kSentFactor times its encoded size (the
// values it was built from, its encoding, and what building it left in use
// beside them: texts read as UTF-16, the database's copy) and the size of
// each filter's copy, and holds it until its peer has taken it. take() raises
// EBudgetExhausted when the bytes cannot be had: at once, `never` set, when
// the whole share passes ceilingFor, else after a bounded wait.
class MessageBudget {
public:
    virtual ~MessageBudget() = default;
    virtual void take(qint64 bytes) = 0;
    // Takes `bytes` more for a message that holds `held` of it already: judged
    // as the message's whole share, as ceilingFor judges it.
    virtual void takeMore(qint64 bytes, qint64 held)
    {
        (void)held;
        take(bytes);
    }
    virtual void give(qint64 bytes) = 0;
    // The most the bytes in use may reach once a message's whole share of
    // `bytes` is taken: a message whose share passes it could never be
    // taken, however long it waited.
    virtual qint64 ceilingFor(qint64 bytes) const = 0;
    // All the budget holds.
    virtual qint64 capacity() const = 0;
    // Shares below this are not counted: small messages never wait.
    static constexpr qint64 kFreeBytes = 256 * 1024;
    static constexpr qint64 kExpandedFactor = 8;
    static constexpr qint64 kSentFactor = 3;
    // Bytes as a refusal names them: whole megabytes, rounded up (a share
    // one byte past 64 MB is not "64 MB").
    static constexpr qint64 megabytesOf(qint64 bytes) { return (bytes + (qint64(1) << 20) - 1) >> 20; }
};

// Builds one frame around an already filtered payload.
QByteArray makeFrame(const QByteArray& payload, quint8 flags);

// Collects bytes and cuts complete frames out of them. A header that announces
// more than `maxBytes` is refused at once (the payload is never buffered).
class FrameReader {
public:
    explicit FrameReader(qint64 maxBytes) : maxBytes_(maxBytes) {}
    void append(const QByteArray& bytes) { buffer_.append(bytes); }
    // True and the frame's parts when a whole frame is buffered.
    bool next(QByteArray& payload, quint8& flags);
    qsizetype buffered() const { return buffer_.size() - offset_; }

private:
    QByteArray buffer_;
    qsizetype offset_ = 0;
    qint64 maxBytes_;
};

class FrameChannel {
public:
    // `descriptor` stays owned by the caller; it is switched to non-blocking.
    FrameChannel(qintptr descriptor, qint64 maxBytes);
    FrameChannel(qintptr descriptor, const MessageLimits& limits);

    // Limits for the messages received from now on (the server widens them
    // once a connection has logged in).
    void setLimits(const MessageLimits& limits) { limits_ = limits; }

    // Filters for messages sent from now on; received frames are decoded with
    // the key of `decodeWith` whatever filters their flags name.
    // The budget received messages, and sent ones while they wait for the
    // peer to read them, take from (none: nothing is counted).
    void setBudget(MessageBudget* budget) { budget_ = budget; }

    // Called on the receiving thread each time bytes of the peer arrive (the
    // server tells a peer that sends slowly from one that sends nothing).
    void setOnBytes(std::function<void()> onBytes) { onBytes_ = std::move(onBytes); }

    void setSendFilters(const FilterChain& chain) { send_ = chain; }
    // The filters messages are sent through (each makes a copy of the payload).
    int sendFilterCount() const { return int(send_.size()); }
    void setDecodeFilters(const FilterChain& chain) { decode_ = chain; }

    // Answers the bytes it held of the budget while it was written (0: none).
    // Raises EBudgetExhausted, having sent nothing, when the budget is spent.
    // `prepaid`: what the caller holds of the budget already for this message
    // (the rows its answer was built from); only what the message needs
    // beyond it is taken, judged with it as the message's whole share.
    qint64 send(const QCborMap& message, qint64 prepaid = 0);
    // Without filters: an error that must reach a peer whose filters failed.
    void sendPlain(const QCborMap& message);

    struct Received {
        QCborMap message;
        quint8 flags = 0;
        std::shared_ptr<void> share;  // the message's share of the budget, given back with the last copy
    };
    // Waits for the next message. `timeoutMs` < 0 waits for ever; `stop`, when
    // given, is asked between short waits and ends the wait by raising
    // EConnectionClosed. Raises ETransportError for a bad frame or payload.
    Received receive(int timeoutMs, const std::function<bool()>& stop = {});

    // False once the peer closed or the connection broke.
    bool isOpen() const { return open_; }
    // The bytes the peer has sent so far (whole messages or not).
    qint64 bytesReceived() const { return bytesReceived_; }
    // Looks, without waiting or taking anything, whether the peer has closed
    // the connection (or it broke) since the last message: then nothing sent
    // now would reach it.
    bool peerClosed();

private:
    void write(const QByteArray& payload, quint8 flags);
    void readExact(char* dst, qint64 n, const QDeadlineTimer& deadline, const std::function<bool()>& stop,
                   bool frameStarted);
    [[noreturn]] void closed(const QString& text);

    int fd_;
    bool open_ = true;
    QByteArray staging_;
    qsizetype stagedPos_ = 0;
    qsizetype stagedEnd_ = 0;
    MessageLimits limits_;
    FilterChain send_;
    FilterChain decode_;
    MessageBudget* budget_ = nullptr;
    std::function<void()> onBytes_;
    qint64 bytesReceived_ = 0;
};

}  // namespace net
