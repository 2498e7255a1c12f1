// The caller's https: the peer's certificate is verified. A loopback TLS
// server with a self-signed certificate (tests/client/services/tls, made for
// these tests only) is refused until that certificate is trusted.
#include "client/services/OutsideServices.h"
#include "tests/client/services/SoapFixture.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>

namespace servicestest {
namespace {

// The path starts at the source tree, so the test does not depend on the working directory. A file
// that cannot be opened is reported without ending the test, and the caller goes on with empty
// bytes.
QByteArray tlsFile(const QString& name)
{
    QFile file(testsupport::SourceDir() + QStringLiteral("/tests/client/services/tls/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Answers every complete HTTP request on its TLS connections with `answer`.
class TlsEndpoint {
public:
    // The configuration is set here, before `listen()` can take a connection. The lambdas hold
    // their own copy of `answer`, so the caller may pass a temporary.
    explicit TlsEndpoint(const QByteArray& answer)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate());
        tls.setPrivateKey(QSslKey(tlsFile(QStringLiteral("loopback-key.pem")), QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks no client certificate
        server_.setSslConfiguration(tls);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this, answer] {
            // One signal may stand for several queued connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, answer] {
                    received_ += socket->readAll();
                    const qsizetype end = received_.indexOf("\r\n\r\n");
                    // A request may arrive in pieces. Until both the blank line after the headers
                    // and the closing envelope tag are there, the bytes are kept and the next read
                    // adds to them.
                    if (end < 0 || !received_.contains("</SOAP-ENV:Envelope>"))
                        return;
                    ++requests_;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                                  + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    static QSslCertificate certificate() { return QSslCertificate(tlsFile(QStringLiteral("loopback-cert.pem"))); }
    // No port is given, so the system picks a free one; `url()` is useful only after this has
    // succeeded.
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/status").arg(server_.serverPort())); }
    int requests() const { return requests_; }

private:
    QSslServer server_;
    QByteArray received_;
    int requests_ = 0;
};

TEST(TlsTest, ThePeersCertificateIsVerified)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    services::registerOutsideServices();
    TlsEndpoint endpoint(golden(QStringLiteral("fin-status-response.xml")));
    ASSERT_TRUE(endpoint.listen());
    FiStatus::FIHeader header;

    soap::RemoteCaller untrusted(endpoint.url());
    StatusPortTypeCaller refused(untrusted);
    try {
        // The caller owns the returned result; wrapping it frees it if the call unexpectedly
        // succeeds.
        std::unique_ptr<FiStatus::FIResult>(refused.status(&header));
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const ESOAPHTTPException& e) {
        // The handshake fails before any HTTP answer exists, so there is no real status to report
        // and -1 stands in its place.
        EXPECT_EQ(e.StatusCode, -1);
        EXPECT_TRUE(e.Message.contains(QStringLiteral("SSL"), Qt::CaseInsensitive)) << e.Message.toStdString();
    }
    EXPECT_EQ(endpoint.requests(), 0);

    // The default configuration belongs to the whole process. It is put back before the fatal
    // assertion on `result`, which could otherwise leave the test with the certificate still
    // trusted for later tests.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(TlsEndpoint::certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    soap::RemoteCaller trusted(endpoint.url());
    StatusPortTypeCaller accepted(trusted);
    std::unique_ptr<FiStatus::FIResult> result;
    // The macro catches whatever the call throws, so the restoring line below still runs.
    EXPECT_NO_THROW(result.reset(accepted.status(&header)));
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->message_(), QStringLiteral("Serviço disponível"));
    EXPECT_EQ(endpoint.requests(), 1);
}

}  // namespace
}  // namespace servicestest
