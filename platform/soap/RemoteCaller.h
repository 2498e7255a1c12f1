#pragma once
// Calls the operations of a registered interface over HTTP (Qt Network): builds
// the request envelope from the registries' entries, posts it with the
// operation's SOAPAction and reads the result or raises the Fault.
//
// Only https with the peer's certificate verified (TLS 1.2 or later), or plain
// http to a loopback address, is accepted. Each call is bounded by a time-out
// (no bytes moving for that long ends it). The call waits on a local event loop
// that holds back user input. Error texts name the address without user,
// password or query; secret elements (`secretElements`) are masked in anything
// the trace receives, and no message body ever goes into an error text.
#include "platform/soap/Envelope.h"

#include <QUrl>
#include <functional>

class ESOAPHTTPException : public Exception {
public:
    ESOAPHTTPException(const QString& message, int statusCode) : Exception(message), StatusCode(statusCode) {}
    int StatusCode;  // -1 when no answer came
};

namespace soap {

class RemoteCaller {
public:
    static constexpr int kDefaultTimeoutMs = 30'000;

    // Refuses (Exception) an address that is neither https nor http to loopback.
    explicit RemoteCaller(const QUrl& url);

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // Names of the elements whose text never leaves the caller unmasked.
    void setSecretElements(const QStringList& names) { secretElements_ = names; }
    // Receives each request and answer ("request"/"response", masked body).
    void setTrace(std::function<void(const QString& direction, const QByteArray& body)> trace)
    {
        trace_ = std::move(trace);
    }

    Value invoke(PTypeInfo intf, const QString& operation, const QList<Value>& arguments);

private:
    QByteArray post(const QByteArray& action, const QByteArray& body);

    QUrl url_;
    int timeoutMs_ = kDefaultTimeoutMs;
    QStringList secretElements_;
    std::function<void(const QString&, const QByteArray&)> trace_;
};

}  // namespace soap
