/*
 * Checks the service address once, at construction, then turns each invoke into one blocking HTTP
 * POST. The envelope goes from buildRequest to post, and the answer from post to readResponse;
 * masking applies only to the copies given to the trace, so the service and the parser get the
 * real bodies. Network manager, TLS settings and event loop live for a single post, so calls share
 * only the configured fields.
 */
#include "platform/soap/RemoteCaller.h"

#include "platform/soap/SecretMask.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

namespace soap {

namespace {

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString visibleAddress(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool isXml(const QByteArray& contentType)
{
    // Parameters are cut off first: "text/xml; charset=utf-8" compares as "text/xml".
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    return type == "text/xml" || type == "application/xml" || type == "application/soap+xml";
}

}  // namespace

RemoteCaller::RemoteCaller(const QUrl& url) : url_(url)
{
    const QString scheme = url.scheme().toLower();
    const bool allowed = url.isValid() && !url.host().isEmpty()
                         && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host())));
    if (!allowed)
        throw Exception(QStringLiteral("Endereço de serviço recusado (use https, ou http somente local): %1")
                            .arg(visibleAddress(url)));
}

Value RemoteCaller::invoke(PTypeInfo intf, const QString& operation, const QList<Value>& arguments)
{
    const QByteArray request = buildRequest(intf, operation, arguments);
    if (trace_)
        trace_(QStringLiteral("request"), maskSecretElements(request, secretElements_));
    const QByteArray response = post(soapActionHeader(intf, operation), request);
    // Traced before parsing, so an answer that readResponse rejects or raises as a Fault still
    // reaches the trace.
    if (trace_)
        trace_(QStringLiteral("response"), maskSecretElements(response, secretElements_));
    return readResponse(intf, operation, response);
}

QByteArray RemoteCaller::post(const QByteArray& action, const QByteArray& body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url_);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    // A redirect is not followed: a 302 falls through to the last throw, and the body is never
    // posted to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    request.setRawHeader("Content-Type", kSoapContentType);
    request.setRawHeader("SOAPAction", action);

    // Declared after the manager so that it is destroyed first; the manager is the reply's parent
    // and would otherwise delete it too.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If finished had already been emitted, nothing would be left to quit the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QString address = visibleAddress(url_);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before error(), because Qt also sets an error for a 500, whose Fault must still be
    // read.
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            throw ESOAPHTTPException(QStringLiteral("Tempo esgotado ao chamar o serviço %1.").arg(address), -1);
        throw ESOAPHTTPException(
            QStringLiteral("Não foi possível comunicar com o serviço %1: %2").arg(address, reply->errorString()), -1);
    }
    const int code = status.toInt();
    const QByteArray answer = reply->readAll();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // A Fault comes with status 500; its envelope is read like any answer.
    if (code == 200 || (code == 500 && isXml(contentType)))
        return answer;
    throw ESOAPHTTPException(QStringLiteral("O serviço %1 respondeu com o status HTTP %2.").arg(address).arg(code),
                             code);
}

}  // namespace soap
