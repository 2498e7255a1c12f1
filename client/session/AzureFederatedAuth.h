#pragma once
// One federated sign-in with the organisation's account: the authorization-code
// flow of a desktop application (RFC 8252) with PKCE (RFC 7636, S256).
//
// The sign-in page opens in the browser (os::openInBrowser); the identity
// platform sends the browser back to the redirect address, where a small HTTP
// listener of this object, bound to the loopback address only, receives the
// authorization code. The code is accepted only together with the random
// `state` this object sent. The code and the PKCE verifier are then exchanged
// for an access token at the token endpoint (TLS with the server's certificate
// verified), and the user's name, login (e-mail) and address are read from the
// token's claims.
//
// The listener runs on the thread that created the object. WaitForAuthorizationCode
// lets that thread's events through while it waits (the window stays
// responsive, a Cancel button can call Cancela), and gives up after a bound
// measured on the process clock (os::clock()).
//
// Nothing of the code, the verifier or the token goes to a log or an error text.
#include <QByteArray>
#include <QString>
#include <memory>

class QTcpServer;
class QTcpSocket;

// The user read from the token's claims.
struct TUsuarioAutenticado {
    QString Nome;   // claim "name"
    QString Login;  // claim "unique_name": the account's e-mail address or principal name
    QString IP;     // claim "ipaddr"
};

class TAzureFederatedAuth {
public:
    // The answer pages of the listener.
    static const QString TextoCodigoRecebido;     // "Código de autorização recebido. ..."
    static const QString TextoCodigoNaoRecebido;  // "Código de autorização não recebido. ..."

    // Where the wait for the code ended when no code came (Erro() tells the user).
    enum class TFimEspera { Nenhum, CodigoRecebido, Cancelada, TempoEsgotado, Recusada, EstadoInvalido };

    // Starts the listener on the port of RedirectUri (5001 when it gives none;
    // 0 takes a free port, which then goes into the redirect address sent). The
    // redirect address must be http on a loopback host (127.0.0.1, [::1] or
    // localhost); otherwise, or when the port cannot be opened, raises Exception.
    TAzureFederatedAuth(const QString& ClientId, const QString& RedirectUri, const QString& Scope,
                        const QString& TenantName);
    ~TAzureFederatedAuth();
    TAzureFederatedAuth(const TAzureFederatedAuth&) = delete;
    TAzureFederatedAuth& operator=(const TAzureFederatedAuth&) = delete;

    // The authorization request: endpoint + "?client_id=..&response_type=code&
    // redirect_uri=..&response_mode=query&scope=..&state=..&code_challenge=..&
    // code_challenge_method=S256", every value URL-encoded.
    QString GetAuthorizationUrl() const;

    // Opens the authorization address in the browser. Raises Exception when the
    // browser could not be started.
    void RequestUserLogin();

    // Waits for the listener's code and returns it; empty when the user
    // cancelled, the bound passed, the identity platform answered an error or the
    // answer carried another state (Fim() and Erro() tell which). The listener
    // is closed afterwards in every case.
    QString WaitForAuthorizationCode();

    // Ends a running wait without a code (the sign-in window's Cancel).
    void Cancela();

    // Exchanges the code for the access token. Raises Exception when the token
    // endpoint cannot be reached or refuses, or answers no "access_token".
    QString GetAccessToken(const QString& AuthCode);

    // Reads the claims of a token (its second part, base64url) into Usuario and
    // returns their JSON text. On any fault (not three parts, not base64url,
    // not JSON, a claim missing) the result and the three fields are empty.
    QString decodeJWTpart(const QString& base64);

    bool Autenticado() const { return FAutenticado; }
    void SetAutenticado(bool valor) { FAutenticado = valor; }
    const TUsuarioAutenticado& Usuario() const { return FUsuario; }
    void SetUsuario(const TUsuarioAutenticado& valor) { FUsuario = valor; }

    TFimEspera Fim() const { return FFim; }
    QString Erro() const { return FErro; }
    // The redirect address sent (with the listener's port when it took a free one).
    QString RedirectUri() const { return FRedirectUri; }
    quint16 PortaEscuta() const { return FPorta; }
    bool Escutando() const;

    // Settings of every sign-in. The identity platform's sign-in host, by default
    // "https://login.microsoftonline.com"; an http address is accepted only for
    // a loopback host (the identity stand-in of tests).
    static void DefineAutoridade(const QString& url);
    static QString Autoridade();
    // How long the wait for the code lasts at most (default 300,000 ms).
    static void DefineTempoLimite(qint64 ms);
    static qint64 TempoLimite();

    // The listener's port for a redirect address: its port, or 5001 when it has
    // none or one that is not a number.
    static int PortaRedirecionamento(const QString& RedirectUri);

private:
    void atende(QTcpSocket* socket);
    void trataPedido(QTcpSocket* socket, const QByteArray& alvo);
    void encerraEspera(TFimEspera fim, const QString& erro);
    void fechaEscuta();

    QString FTenantName;
    QString FClientId;
    QString FRedirectUri;
    QString FCaminhoRetorno;  // path of the redirect address ("/" when none)
    QString FScope;
    QString FAuthEndpoint;
    QString FTokenEndpoint;
    QString FState;         // random, base64url of 32 bytes
    QByteArray FVerifier;   // PKCE code verifier, base64url of 32 bytes
    std::unique_ptr<QTcpServer> FHTTPServer;
    quint16 FPorta = 0;
    QString FAuthCode;
    bool FAutenticado = false;
    TUsuarioAutenticado FUsuario;
    TFimEspera FFim = TFimEspera::Nenhum;
    QString FErro;
    bool FCancelada = false;
};
