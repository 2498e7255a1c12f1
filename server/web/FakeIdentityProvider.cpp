/*
 * Plays the OAuth 2.0 authorization code flow with PKCE on a local HTTP server. authorize() checks
 * the request, and mode_ decides whether it redirects with a denial or with a new code; token()
 * exchanges that code for a token carrying claims_. The two share codes_, which ties each code to
 * its client, redirect address and challenge until it is used. Requests that reach either method
 * are kept in requests_, refused ones too. listen() must run before authority() can name the right
 * port.
 */
#include "server/web/FakeIdentityProvider.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace server {

namespace {

QByteArray base64Url(const QByteArray& bytes)
{
    // The URL alphabet without padding is the form PKCE and JWT use, so the results can be
    // compared and joined as they are.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString newCode()
{
    // Eight words of 32 bits are 32 random bytes, which encode to 43 characters that need no
    // escaping in a URL.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(base64Url(QByteArray(reinterpret_cast<const char*>(words), sizeof words)));
}

QHttpServerResponse error(const QString& code, const QString& description)
{
    const QJsonObject o{{QStringLiteral("error"), code}, {QStringLiteral("error_description"), description}};
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                               QJsonDocument(o).toJson(QJsonDocument::Compact),
                               QHttpServerResponse::StatusCode::BadRequest);
}

QHttpServerResponse redirect(QUrl target, const QList<QPair<QString, QString>>& parameters)
{
    // Form-encoded, as the identity platform writes its redirects: a blank is
    // "+", a "+" of the text %2B.
    QStringList query;
    for (const auto& [name, value] : parameters)
        query << name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)).replace(QLatin1String("%20"), QLatin1String("+"));
    // Replaces any query the target had. Strict mode keeps the escapes above as written.
    target.setQuery(query.join(u'&'), QUrl::StrictMode);
    // A body with its length, so the browser knows where the answer ends.
    QHttpServerResponse r(QByteArrayLiteral("text/plain"), QByteArrayLiteral("Redirecting."),
                          QHttpServerResponse::StatusCode::Found);
    r.addHeader(QByteArrayLiteral("Location"), target.toEncoded());
    return r;
}

bool loopbackHttp(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        return false;
    // The name localhost is no numeric address, so it needs its own test. Other host names give a
    // null address below and are refused without a look-up.
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

}  // namespace

// Returns the first value under that name. A missing parameter and an empty one look the same to
// callers that test for empty.
QString FakeIdentityProvider::Request::parameter(const QString& name) const
{
    for (const auto& [n, v] : parameters)
        if (n == name)
            return v;
    return {};
}

FakeIdentityProvider::FakeIdentityProvider(const QString& tenant, const QString& clientId, QObject* parent)
    : QObject(parent), server_(std::make_unique<QHttpServer>()), tenant_(tenant), clientId_(clientId)
{
    // The QUrl placeholder matches a path of several segments, so this one route sees them all and
    // the handler compares the full path itself. A known path with the wrong method also gets 404.
    server_->route(QStringLiteral("/<arg>"), [this](const QUrl&, const QHttpServerRequest& request) {
        const QString base = u'/' + tenant_ + QStringLiteral("/oauth2/v2.0/");
        const QString path = request.url().path();
        if (path == base + QStringLiteral("authorize") && request.method() == QHttpServerRequest::Method::Get)
            return authorize(request);
        if (path == base + QStringLiteral("token") && request.method() == QHttpServerRequest::Method::Post)
            return token(request);
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    });
}

// Defined here, where QHttpServer is a complete type, as deleting server_ requires.
FakeIdentityProvider::~FakeIdentityProvider() = default;

quint16 FakeIdentityProvider::listen(quint16 port)
{
    // Listens on the loopback address only. Port 0 lets the system choose one, and the port
    // actually bound is what port_ keeps; 0 means listening failed.
    port_ = server_->listen(QHostAddress::LocalHost, port);
    return port_;
}

QString FakeIdentityProvider::authority() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

// Holds blanks, accents and a +, so it reaches the client intact only if redirect() encodes it and
// the client decodes form encoding.
const QString FakeIdentityProvider::DenyDescription =
    QStringLiteral("AADSTS50105: usuário não atribuído ao aplicativo (grupo Vendas+Comissões).");

QHttpServerResponse FakeIdentityProvider::authorize(const QHttpServerRequest& request)
{
    Request r{"GET", request.url().path(), {}};
    const QUrlQuery query(request.url());
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        r.parameters.append(item);
    requests_.append(r);

    const QUrl redirectUri(r.parameter(QStringLiteral("redirect_uri")), QUrl::StrictMode);
    // Until the client and the redirect address are accepted, errors are answered directly with
    // status 400. Nothing may be redirected to an address that has not passed loopbackHttp().
    if (r.parameter(QStringLiteral("client_id")) != clientId_)
        return error(QStringLiteral("unauthorized_client"), QStringLiteral("Unknown application."));
    if (!loopbackHttp(redirectUri))
        return error(QStringLiteral("invalid_request"), QStringLiteral("The redirect address is not a loopback one."));
    if (r.parameter(QStringLiteral("response_type")) != QLatin1String("code")
        || r.parameter(QStringLiteral("code_challenge_method")) != QLatin1String("S256")
        || r.parameter(QStringLiteral("code_challenge")).size() != 43
        || r.parameter(QStringLiteral("state")).isEmpty())
        return error(QStringLiteral("invalid_request"), QStringLiteral("Malformed authorization request."));

    const QString state = r.parameter(QStringLiteral("state"));
    switch (mode_) {
    case AuthorizeMode::Deny:
        return redirect(redirectUri, {{QStringLiteral("error"), QStringLiteral("access_denied")},
                                      {QStringLiteral("error_description"), DenyDescription},
                                      {QStringLiteral("state"), state}});
    case AuthorizeMode::Grant:
    // Both modes store a usable code and differ only in the state sent back: for abc, WrongState
    // returns abcx, which a client must notice by comparing.
    case AuthorizeMode::WrongState: {
        const QString code = newCode();
        // The redirect address is kept as the text received, because token() compares it character
        // by character.
        codes_.insert(code, Grant{clientId_, r.parameter(QStringLiteral("redirect_uri")),
                                  r.parameter(QStringLiteral("code_challenge")).toLatin1()});
        return redirect(redirectUri,
                        {{QStringLiteral("code"), code},
                         {QStringLiteral("state"), mode_ == AuthorizeMode::Grant ? state : state + QStringLiteral("x")}});
    }
    }
    return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
}

QHttpServerResponse FakeIdentityProvider::token(const QHttpServerRequest& request)
{
    Request r{"POST", request.url().path(), {}};
    const QUrlQuery form(QString::fromUtf8(request.body()));
    QString verifier;
    // Items are copied, so the verifier can be masked before it is recorded. The real value lives
    // only in the local variable, for the hash below.
    for (auto item : form.queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("code_verifier")) {
            verifier = item.second;
            item.second = QStringLiteral("***");
        }
        r.parameters.append(item);
    }
    requests_.append(r);

    // This test comes before the code is looked up, so a wrong grant type does not spend the code.
    if (r.parameter(QStringLiteral("grant_type")) != QLatin1String("authorization_code"))
        return error(QStringLiteral("unsupported_grant_type"), QStringLiteral("Only the authorization code grant."));
    // A code is spent by its first use, good or bad.
    const auto it = codes_.constFind(r.parameter(QStringLiteral("code")));
    if (it == codes_.cend())
        return error(QStringLiteral("invalid_grant"), QStringLiteral("The code is unknown or was used already."));
    // Copied because the erase ends the life of the stored entry. Erasing before the checks means
    // a failed exchange also uses up the code.
    const Grant grant = *it;
    codes_.erase(it);
    if (r.parameter(QStringLiteral("client_id")) != grant.clientId
        || r.parameter(QStringLiteral("redirect_uri")) != grant.redirectUri)
        return error(QStringLiteral("invalid_grant"), QStringLiteral("The code was issued to another client."));
    // Repeats the client's S256 step: hash the verifier, encode it and compare with the stored
    // challenge. A missing verifier is hashed as empty text.
    if (base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)) != grant.challenge)
        return error(QStringLiteral("invalid_grant"), QStringLiteral("The code verifier does not match."));

    // Counts only exchanges that passed every check.
    ++tokensIssued_;
    const QByteArray header = base64Url(R"({"alg":"none","typ":"JWT"})");
    const QByteArray claims = base64Url(QJsonDocument(claims_).toJson(QJsonDocument::Compact));
    // A JWT is three encoded parts joined by points. The last is a constant filler of 32 bytes,
    // matching the header's "none" algorithm in that nothing is signed.
    const QByteArray jwt = header + '.' + claims + '.' + base64Url(QByteArray(32, '\x5a'));
    const QJsonObject answer{{QStringLiteral("access_token"), QString::fromLatin1(jwt)},
                             {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                             {QStringLiteral("expires_in"), 3600}};
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                               QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

}  // namespace server
