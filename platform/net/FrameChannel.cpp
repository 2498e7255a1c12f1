#include "platform/net/FrameChannel.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace net {

QByteArray makeFrame(const QByteArray& payload, quint8 flags)
{
    QByteArray frame(kFrameHeaderSize + payload.size(), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame[4] = char(flags);
    memcpy(frame.data() + kFrameHeaderSize, payload.constData(), size_t(payload.size()));
    return frame;
}

bool FrameReader::next(QByteArray& payload, quint8& flags)
{
    if (buffered() < kFrameHeaderSize)
        return false;
    const quint32 size = qFromBigEndian<quint32>(buffer_.constData() + offset_);
    if (qint64(size) > maxBytes_)
        throw ETransportError(
            QStringLiteral("Mensagem excede o tamanho máximo permitido (%1 bytes).").arg(maxBytes_));
    if (buffered() < kFrameHeaderSize + qsizetype(size))
        return false;
    flags = quint8(buffer_[offset_ + 4]);
    payload = buffer_.mid(offset_ + kFrameHeaderSize, qsizetype(size));
    offset_ += kFrameHeaderSize + qsizetype(size);
    if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    } else if (offset_ > (1 << 20)) {
        buffer_.remove(0, offset_);
        offset_ = 0;
    }
    return true;
}

void checkMessage(const QByteArray& cbor, const MessageLimits& limits)
{
    const auto malformed = [] { return ETransportError(QStringLiteral("Mensagem inválida: o conteúdo não é uma mensagem CBOR.")); };
    const auto tooLarge = [&] {
        return ETransportError(QStringLiteral("Mensagem inválida: mais de %1 elementos ou mais de %2 níveis.")
                                   .arg(limits.elements)
                                   .arg(limits.depth));
    };
    QCborStreamReader r(cbor);
    if (!r.isMap())
        throw malformed();
    qint64 elements = 0;
    int depth = 0;
    // Every item is counted when it is reached; a container that announces
    // more items than allowed is refused before it is entered.
    do {
        if (r.lastError() != QCborError::NoError)
            throw malformed();
        if (depth > 0 && !r.hasNext()) {
            if (!r.leaveContainer())
                throw malformed();
            --depth;
            continue;
        }
        if (++elements > limits.elements)
            throw tooLarge();
        if (r.isArray() || r.isMap()) {
            if (r.isLengthKnown() && r.length() > quint64(limits.elements) / (r.isMap() ? 2 : 1))
                throw tooLarge();
            if (++depth > limits.depth)
                throw tooLarge();
            if (!r.enterContainer())
                throw malformed();
        } else if (r.isTag()) {
            r.next();  // the tagged item follows and is counted on its own
        } else if (!r.next()) {
            throw malformed();
        }
    } while (depth > 0);
    if (r.lastError() != QCborError::NoError)
        throw malformed();
    if (r.currentOffset() != cbor.size())
        throw ETransportError(QStringLiteral("Mensagem inválida: há bytes depois do fim da mensagem CBOR."));
}

FrameChannel::FrameChannel(qintptr descriptor, qint64 maxBytes)
    : FrameChannel(descriptor, MessageLimits{maxBytes})
{
}

FrameChannel::FrameChannel(qintptr descriptor, const MessageLimits& limits)
    : fd_(int(descriptor)), staging_(64 * 1024, Qt::Uninitialized), limits_(limits)
{
    const int fl = ::fcntl(fd_, F_GETFL, 0);
    if (fl >= 0)
        ::fcntl(fd_, F_SETFL, fl | O_NONBLOCK);
}

void FrameChannel::closed(const QString& text)
{
    open_ = false;
    throw EConnectionClosed(text);
}

void FrameChannel::write(const QByteArray& payload, quint8 flags)
{
    if (!open_)
        throw EConnectionClosed(QStringLiteral("A conexão foi encerrada."));
    char header[kFrameHeaderSize];
    qToBigEndian<quint32>(quint32(payload.size()), header);
    header[4] = char(flags);
    iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(payload.constData()), size_t(payload.size())}};
    int first = 0;
    while (first < 2) {
        msghdr m{};
        m.msg_iov = parts + first;
        m.msg_iovlen = size_t(2 - first);
        const ssize_t w = ::sendmsg(fd_, &m, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, 30000) <= 0)
                    closed(QStringLiteral("A conexão foi encerrada durante o envio da mensagem."));
                continue;
            }
            closed(QStringLiteral("A conexão foi encerrada durante o envio da mensagem."));
        }
        size_t left = size_t(w);
        while (first < 2 && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
}

qint64 FrameChannel::send(const QCborMap& message, qint64 prepaid)
{
    QByteArray payload = message.toCborValue().toCbor();
    if (qint64(payload.size()) > limits_.bytes)
        throw ETransportError(
            QStringLiteral("Mensagem excede o tamanho máximo permitido (%1 bytes).").arg(limits_.bytes));
    // A message waiting for its peer to read it holds its values, its
    // encoding and what building it left in use, and, while the filters run,
    // their copies: taken from the budget before they are made, and given
    // back once it is out or the connection is gone.
    qint64 held = 0;
    if (budget_ && payload.size() * MessageBudget::kSentFactor >= MessageBudget::kFreeBytes) {
        const qint64 share = payload.size() * (MessageBudget::kSentFactor + send_.size()) - prepaid;
        if (share > 0) {
            if (prepaid > 0)
                budget_->takeMore(share, prepaid);
            else
                budget_->take(share);
            held = share;
        }
    }
    const auto giveBack = qScopeGuard([&] {
        if (held)
            budget_->give(held);
    });
    quint8 flags = 0;
    const QByteArray filtered = send_.encode(payload, flags);
    if (held && filtered.constData() != payload.constData()) {
        // Only the last filter's copy stays while the message is written.
        const qint64 keep = std::max<qint64>(0, payload.size() * MessageBudget::kSentFactor + filtered.size() - prepaid);
        if (keep < held) {
            budget_->give(held - keep);
            held = keep;
        }
    }
    write(filtered, flags);
    return held + (held || prepaid ? prepaid : 0);
}

void FrameChannel::sendPlain(const QCborMap& message)
{
    write(message.toCborValue().toCbor(), 0);
}

bool FrameChannel::peerClosed()
{
    if (!open_)
        return true;
    if (stagedPos_ < stagedEnd_)
        return false;
    for (;;) {
        char byte;
        const ssize_t r = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r > 0)
            return false;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        open_ = false;
        return true;
    }
}

void FrameChannel::readExact(char* dst, qint64 n, const QDeadlineTimer& deadline, const std::function<bool()>& stop,
                             bool frameStarted)
{
    while (n > 0) {
        if (stagedPos_ < stagedEnd_) {
            const qint64 take = std::min<qint64>(n, stagedEnd_ - stagedPos_);
            memcpy(dst, staging_.constData() + stagedPos_, size_t(take));
            stagedPos_ += take;
            dst += take;
            n -= take;
            continue;
        }
        // Large remainders go straight to their place; small reads go through
        // the staging buffer so one recv can bring several frames.
        const bool direct = n >= staging_.size();
        const ssize_t r = direct ? ::recv(fd_, dst, size_t(n), 0) : ::recv(fd_, staging_.data(), size_t(staging_.size()), 0);
        if (r > 0) {
            bytesReceived_ += r;
            if (onBytes_)
                onBytes_();
            if (direct) {
                dst += r;
                n -= r;
            } else {
                stagedPos_ = 0;
                stagedEnd_ = r;
            }
            frameStarted = true;
            continue;
        }
        if (r == 0)
            closed(frameStarted ? QStringLiteral("A conexão foi encerrada no meio de uma mensagem.")
                                : QStringLiteral("A conexão foi encerrada pelo outro lado."));
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            closed(QStringLiteral("A conexão foi encerrada pelo outro lado."));
        for (;;) {
            if (stop && stop())
                closed(QStringLiteral("A conexão foi encerrada."));
            if (deadline.hasExpired())
                throw ETimeout(QStringLiteral("Tempo de comunicação esgotado aguardando resposta."));
            int slice = stop ? 200 : -1;
            if (!deadline.isForever()) {
                const qint64 left = deadline.remainingTime();
                slice = slice < 0 ? int(left) : int(std::min<qint64>(slice, left));
            }
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, slice);
            if (ready > 0)
                break;
            if (ready < 0 && errno != EINTR)
                closed(QStringLiteral("A conexão foi encerrada pelo outro lado."));
        }
    }
}

FrameChannel::Received FrameChannel::receive(int timeoutMs, const std::function<bool()>& stop)
{
    if (!open_)
        throw EConnectionClosed(QStringLiteral("A conexão foi encerrada."));
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    char header[kFrameHeaderSize];
    readExact(header, kFrameHeaderSize, deadline, stop, false);
    const quint32 size = qFromBigEndian<quint32>(header);
    const quint8 flags = quint8(header[4]);
    // The message's share of the budget: given back if it is refused, else
    // handed to the receiver with the message.
    qint64 held = 0;
    MessageBudget* budget = budget_;
    // A share that, with what the message holds already, passes what the
    // budget can ever hold: refused as too large, not as a budget spent for
    // now, saying the largest message the budget holds (`expanded`: the
    // share is for the expanded size of a compressed frame).
    const auto mustFit = [&](qint64 already, qint64 bytes, bool expanded) {
        if (!budget || bytes < MessageBudget::kFreeBytes || already + bytes <= budget->ceilingFor(already + bytes))
            return;
        const qint64 capacity = budget->capacity();
        const qint64 largest = std::min(limits_.bytes, expanded ? (capacity - already) / MessageBudget::kExpandedFactor
                                                                : capacity / (MessageBudget::kExpandedFactor + 1));
        throw EMessageTooLarge(QStringLiteral("Mensagem recusada por ser grande demais: ocuparia %1 MB da memória para mensagens do "
                                              "servidor, que tem %2 MB, onde cabem mensagens de até %3%4; ela nunca será aceita. "
                                              "Envie menos dados de uma vez.")
                                   .arg(MessageBudget::megabytesOf(already + bytes))
                                   .arg(capacity >> 20)
                                   .arg(largest >= (qint64(10) << 20) ? QStringLiteral("%1 MB").arg(largest >> 20)
                                                                      : QStringLiteral("%1 KB").arg(largest >> 10))
                                   .arg(expanded ? QStringLiteral(" depois de expandidas") : QString()));
    };
    const auto take = [&](qint64 bytes, bool expanded) {
        if (!budget || bytes < MessageBudget::kFreeBytes)
            return;
        mustFit(held, bytes, expanded);
        if (held > 0)
            budget->takeMore(bytes, held);
        else
            budget->take(bytes);
        held += bytes;
    };
    const auto share = [&] {
        const qint64 total = std::exchange(held, 0);
        return total == 0 ? std::shared_ptr<void>() : std::shared_ptr<void>(nullptr, [budget, total](void*) { budget->give(total); });
    };
    // Past the largest frame taken, the refusal names the smaller of that
    // limit and the largest the budget holds: the one that really applies.
    const auto overLimit = [&](qint64 bytes, bool expanded) {
        if (bytes <= limits_.bytes)
            return;
        const qint64 budgetLargest = !budget ? limits_.bytes
                                     : expanded ? (budget->capacity() - held) / MessageBudget::kExpandedFactor
                                                : budget->capacity() / (MessageBudget::kExpandedFactor + 1);
        if (budgetLargest < limits_.bytes) {
            if (expanded)
                mustFit(held, MessageBudget::kExpandedFactor * bytes, true);
            else
                mustFit(bytes, MessageBudget::kExpandedFactor * bytes, false);
        }
        // The stream cannot be followed after this: the receiver closes it.
        throw EMessageTooLarge(QStringLiteral("Mensagem excede o tamanho máximo permitido (%1 bytes).").arg(limits_.bytes));
    };
    // A compressed frame expands to no less than about its own size: its
    // share is judged as one not compressed.
    overLimit(qint64(size), false);
    try {
        // A frame not compressed expands to its own size: a message too large
        // for the budget is known from its header, before it is read.
        if (!(flags & FrameFlag::ZLib))
            mustFit(qint64(size) < MessageBudget::kFreeBytes ? 0 : qint64(size), MessageBudget::kExpandedFactor * qint64(size), false);
        take(qint64(size), false);
        QByteArray payload(qsizetype(size), Qt::Uninitialized);
        readExact(payload.data(), size, deadline, stop, true);

        bool expanded = false;
        const QByteArray plain = decode_.decode(payload, flags, limits_.bytes, [&](qint64 bytes) {
            expanded = true;
            overLimit(bytes, true);
            take(MessageBudget::kExpandedFactor * bytes, true);
        });
        if (!expanded)
            take(MessageBudget::kExpandedFactor * plain.size(), false);
        payload = QByteArray();
        checkMessage(plain, limits_);
        QCborParserError err;
        const QCborValue value = QCborValue::fromCbor(plain, &err);
        if (err.error != QCborError::NoError || !value.isMap())
            throw ETransportError(QStringLiteral("Mensagem inválida: o conteúdo não é uma mensagem CBOR."));
        return {value.toMap(), flags, share()};
    } catch (...) {
        share();
        throw;
    }
}

}  // namespace net
