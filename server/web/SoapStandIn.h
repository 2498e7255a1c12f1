#pragma once
// A stand-in SOAP endpoint for the tests of the outside-service declarations:
// Qt HttpServer on the loopback address, one path per service. It takes only
// POST with "text/xml; charset=utf-8" and a quoted SOAPAction header, keeps
// every request it received (the text of the secret elements masked as "***")
// and answers each path with what the test set for it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

namespace server {

class SoapStandIn : public QObject {
public:
    struct Request {
        QByteArray method;
        QString path;
        QByteArray contentType;
        QByteArray soapAction;  // as sent, with its quotes
        QByteArray body;        // secrets masked
        QString refusal;        // why the stand-in refused it; empty when it was served
    };

    struct Answer {
        int status = 200;
        QByteArray body;
    };

    explicit SoapStandIn(QObject* parent = nullptr);
    ~SoapStandIn() override;

    // Listens on 127.0.0.1; port 0 takes a free one. The port, or 0 on failure.
    quint16 listen(quint16 port = 0);
    QString address(const QString& path) const;  // "http://127.0.0.1:<port><path>"

    // A service path ("/sms") and the answer its next requests get.
    void setAnswer(const QString& path, const Answer& answer);
    // The elements whose text is masked ("dmsKey", "key", "DadosAcesso" by default).
    void setSecretElements(const QStringList& names) { secretElements_ = names; }

    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

private:
    QHttpServerResponse serve(const QHttpServerRequest& request);

    std::unique_ptr<QHttpServer> server_;
    quint16 port_ = 0;
    QHash<QString, Answer> answers_;
    QStringList secretElements_{QStringLiteral("dmsKey"), QStringLiteral("key"), QStringLiteral("DadosAcesso")};
    QList<Request> requests_;
};

}  // namespace server
