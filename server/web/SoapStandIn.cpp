/*
 * Serves canned SOAP answers on the loopback address and records what callers sent. Every path
 * leads to one handler, which copies the request into a record with its secrets masked, checks
 * method, content type, SOAPAction and path in that order, and stops at the first failure. Refused
 * and served requests both land in the same list, told apart by the refusal text. Answers are
 * looked up at each request, so they can be set before or after listening starts.
 */
#include "server/web/SoapStandIn.h"

#include "platform/soap/SecretMask.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrl>

namespace server {

namespace {

constexpr QByteArrayView kSoapContentType = "text/xml; charset=utf-8";

// Gives an empty value both for an absent header and for one sent empty; hasHeader() tells the two
// apart.
QByteArray header(const QHttpServerRequest& request, const QByteArray& name)
{
    for (const auto& [n, v] : request.headers())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool hasHeader(const QHttpServerRequest& request, const QByteArray& name)
{
    for (const auto& h : request.headers())
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QHttpServerResponse text(const QString& message, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), message.toUtf8(), status);
}

}  // namespace

SoapStandIn::SoapStandIn(QObject* parent) : QObject(parent), server_(std::make_unique<QHttpServer>())
{
    // The QUrl argument matches the rest of the path, slashes included, and no method is named, so
    // other methods also reach serve() and get recorded.
    server_->route(QStringLiteral("/<arg>"), [this](const QUrl&, const QHttpServerRequest& request) {
        return serve(request);
    });
}

// Defined here because the header only forward-declares QHttpServer, and unique_ptr needs the
// complete type to delete it.
SoapStandIn::~SoapStandIn() = default;

quint16 SoapStandIn::listen(quint16 port)
{
    port_ = server_->listen(QHostAddress::LocalHost, port);
    return port_;
}

QString SoapStandIn::address(const QString& path) const
{
    // Needs listen() to have succeeded, since the port is 0 until then. The path brings its own
    // leading slash.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void SoapStandIn::setAnswer(const QString& path, const Answer& answer) { answers_[path] = answer; }

QHttpServerResponse SoapStandIn::serve(const QHttpServerRequest& request)
{
    Request r;
    r.method = request.method() == QHttpServerRequest::Method::Post ? QByteArray("POST") : QByteArray("OTHER");
    // The query string is left out, so "/sms?x=1" finds the answer set for "/sms".
    r.path = request.url().path();
    r.contentType = header(request, "Content-Type");
    r.soapAction = header(request, "SOAPAction");
    // Masked before the first check, so the record of a refused request holds the masked body too.
    r.body = soap::maskSecretElements(request.body(), secretElements_);

    const auto refuse = [&](const QString& why, QHttpServerResponse::StatusCode status) {
        r.refusal = why;
        requests_.append(r);
        return text(why, status);
    };
    if (request.method() != QHttpServerRequest::Method::Post)
        return refuse(QStringLiteral("only POST"), QHttpServerResponse::StatusCode::MethodNotAllowed);
    // Only letter case may differ: "text/xml;charset=utf-8", without the space, is refused.
    if (r.contentType.compare(kSoapContentType, Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("content type must be text/xml; charset=utf-8"),
                      QHttpServerResponse::StatusCode::UnsupportedMediaType);
    // The size check rejects a lone quote, which both starts and ends with one; an empty quoted
    // action passes.
    const bool quoted = r.soapAction.size() >= 2 && r.soapAction.startsWith('"') && r.soapAction.endsWith('"');
    if (!hasHeader(request, "SOAPAction") || !quoted)
        return refuse(QStringLiteral("a quoted SOAPAction header is required"),
                      QHttpServerResponse::StatusCode::BadRequest);
    const auto answer = answers_.constFind(r.path);
    if (answer == answers_.cend())
        return refuse(QStringLiteral("no service at this path"), QHttpServerResponse::StatusCode::NotFound);
    requests_.append(r);
    return QHttpServerResponse(kSoapContentType.toByteArray(), answer->body,
                               QHttpServerResponse::StatusCode(answer->status));
}

}  // namespace server
