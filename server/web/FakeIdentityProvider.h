#pragma once
// A stand-in identity platform for the tests of the federated sign-in: the
// authorize and token endpoints of the authorization-code flow with PKCE, on
// Qt HttpServer, for one tenant and one registered client.
//
//   GET  /<tenant>/oauth2/v2.0/authorize?client_id&response_type=code&redirect_uri
//        &response_mode=query&scope&state&code_challenge&code_challenge_method=S256
//        -> 302 to redirect_uri?code=...&state=... (or the error the mode asks for)
//   POST /<tenant>/oauth2/v2.0/token (form: client_id, scope, code, redirect_uri,
//        grant_type=authorization_code, code_verifier)
//        -> {"access_token": <JWT with the set claims>, "token_type": "Bearer", ...}
//
// A code is good once, for the client and redirect address it was issued to,
// and only with the verifier whose SHA-256 is its challenge. Malformed
// authorize requests get 400 and no redirect, as the platform does when it
// cannot trust the redirect address.
#include <QHostAddress>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

namespace server {

class FakeIdentityProvider : public QObject {
public:
    // What the authorize endpoint does with a well-formed request.
    enum class AuthorizeMode {
        Grant,       // redirect with a new code and the request's state
        Deny,        // redirect with error=access_denied and the request's state
        WrongState,  // redirect with a new code and another state
    };

    // A request as it arrived: its path and its parameters (the query of an
    // authorize request, the form of a token request) in order. The code
    // verifier is kept as "***".
    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QString, QString>> parameters;
        QString parameter(const QString& name) const;
    };

    // The error_description of a Deny redirect: blanks, a "+" and accented
    // letters, as the platform's own texts carry.
    static const QString DenyDescription;

    FakeIdentityProvider(const QString& tenant, const QString& clientId, QObject* parent = nullptr);
    ~FakeIdentityProvider() override;

    // Listens on the loopback address; port 0 takes a free one. The port, or 0.
    quint16 listen(quint16 port = 0);
    QString authority() const;  // "http://127.0.0.1:<port>"

    void setAuthorizeMode(AuthorizeMode mode) { mode_ = mode; }
    // The claims set of the tokens issued (name, unique_name, ipaddr, ...).
    void setClaims(const QJsonObject& claims) { claims_ = claims; }

    const QList<Request>& requests() const { return requests_; }
    int tokensIssued() const { return tokensIssued_; }

private:
    struct Grant {
        QString clientId;
        QString redirectUri;
        QByteArray challenge;
    };

    QHttpServerResponse authorize(const QHttpServerRequest& request);
    QHttpServerResponse token(const QHttpServerRequest& request);

    std::unique_ptr<QHttpServer> server_;
    quint16 port_ = 0;
    QString tenant_;
    QString clientId_;
    AuthorizeMode mode_ = AuthorizeMode::Grant;
    QJsonObject claims_;
    QHash<QString, Grant> codes_;
    QList<Request> requests_;
    int tokensIssued_ = 0;
};

}  // namespace server
