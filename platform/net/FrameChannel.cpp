#include "platform/net/FrameChannel.h"

#include <QCborValue>
#include <QDeadlineTimer>
#include <QtEndian>

namespace net {

QByteArray MakeFrame(const QByteArray& payload, quint8 flags)
{
    QByteArray frame(kFrameHeaderSize + payload.size(), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame[4] = char(flags);
    memcpy(frame.data() + kFrameHeaderSize, payload.constData(), size_t(payload.size()));
    return frame;
}

bool FrameReader::Next(QByteArray& payload, quint8& flags)
{
    if (Buffered() < kFrameHeaderSize)
        return false;
    const quint32 size = qFromBigEndian<quint32>(buffer_.constData() + offset_);
    if (qint64(size) > maxBytes_)
        throw ETransportError(
            QStringLiteral("Mensagem excede o tamanho máximo permitido (%1 bytes).").arg(maxBytes_));
    if (Buffered() < kFrameHeaderSize + qsizetype(size))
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

FrameChannel::FrameChannel(QTcpSocket* socket, qint64 maxBytes)
    : socket_(socket), reader_(maxBytes), maxBytes_(maxBytes)
{
}

void FrameChannel::Write(const QByteArray& frame)
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        throw EConnectionClosed(QStringLiteral("A conexão com o servidor de aplicação foi encerrada."));
    socket_->write(frame);
    while (socket_->bytesToWrite() > 0) {
        if (!socket_->waitForBytesWritten(30000))
            throw EConnectionClosed(QStringLiteral("A conexão foi encerrada durante o envio da mensagem."));
    }
}

void FrameChannel::Send(const QCborMap& message)
{
    const QByteArray payload = message.toCborValue().toCbor();
    if (qint64(payload.size()) > maxBytes_)
        throw ETransportError(
            QStringLiteral("Mensagem excede o tamanho máximo permitido (%1 bytes).").arg(maxBytes_));
    quint8 flags = 0;
    const QByteArray filtered = send_.Encode(payload, flags);
    Write(MakeFrame(filtered, flags));
}

void FrameChannel::SendPlain(const QCborMap& message)
{
    Write(MakeFrame(message.toCborValue().toCbor(), 0));
}

FrameChannel::Received FrameChannel::Receive(int timeoutMs, const std::function<bool()>& stop)
{
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    QByteArray payload;
    quint8 flags = 0;
    for (;;) {
        if (reader_.Next(payload, flags))
            break;
        if (socket_->bytesAvailable() > 0) {
            reader_.Append(socket_->readAll());
            continue;
        }
        if (socket_->state() != QAbstractSocket::ConnectedState)
            throw EConnectionClosed(QStringLiteral("A conexão foi encerrada pelo outro lado."));
        if (stop && stop())
            throw EConnectionClosed(QStringLiteral("A conexão foi encerrada."));
        if (deadline.hasExpired())
            throw ETimeout(QStringLiteral("Tempo de comunicação esgotado aguardando resposta."));
        int slice = stop ? 200 : -1;
        if (!deadline.isForever()) {
            const qint64 left = deadline.remainingTime();
            slice = slice < 0 ? int(left) : int(std::min<qint64>(slice, left));
        }
        if (!socket_->waitForReadyRead(slice)) {
            if (socket_->error() == QAbstractSocket::SocketTimeoutError && socket_->state() == QAbstractSocket::ConnectedState)
                continue;
            if (socket_->bytesAvailable() == 0 && socket_->state() != QAbstractSocket::ConnectedState)
                throw EConnectionClosed(QStringLiteral("A conexão foi encerrada pelo outro lado."));
        }
    }
    const QByteArray plain = decode_.Decode(payload, flags, maxBytes_);
    QCborParserError err;
    const QCborValue value = QCborValue::fromCbor(plain, &err);
    if (err.error != QCborError::NoError || !value.isMap())
        throw ETransportError(QStringLiteral("Mensagem inválida: o conteúdo não é uma mensagem CBOR."));
    return {value.toMap(), flags};
}

}  // namespace net
