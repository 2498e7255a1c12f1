/*
 * Drives a complete browser sign-in on one machine: `TAzureFederatedAuth` listens on a loopback
 * port, a fake identity provider plays the platform, and a replaced desktop opener plays the
 * browser. The usual order is construction, which starts the listener, then `RequestUserLogin`,
 * `WaitForAuthorizationCode`, `GetAccessToken` and `decodeJWTpart`. The authority, the time limit
 * and the opener are shared by the whole process, so the fixture sets them before each of its
 * tests and resets them afterwards. Tests that depend on waiting swap in a manual clock, so that
 * long limits cost no real time.
 */
#include "client/session/AzureFederatedAuth.h"
#include "platform/data/Exceptions.h"
#include "platform/os/Clock.h"
#include "platform/os/Desktop.h"
#include "server/web/FakeIdentityProvider.h"
#include "tests/support/Navegador.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

using server::FakeIdentityProvider;

namespace {

const QString Tenant = QStringLiteral("revenda-teste");
const QString ClientId = QStringLiteral("0b1c2d3e-app");
const QString Escopo = QStringLiteral("openid profile email");

using testsupport::navega;

// Keeps order and repetitions, so comparing the result with a list also catches a parameter that
// is extra, missing or moved.
QStringList nomes(const FakeIdentityProvider::Request& r)
{
    QStringList n;
    for (const auto& p : r.parameters)
        n << p.first;
    return n;
}

class AutenticacaoFederada : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in `SetUp` keeps the test body from running, so no test goes on without
        // a provider.
        ASSERT_NE(provedor.listen(), 0);
        provedor.setClaims({{QStringLiteral("name"), QStringLiteral("Maria Souza")},
                            {QStringLiteral("unique_name"), QStringLiteral("maria.souza@revenda.com.br")},
                            {QStringLiteral("ipaddr"), QStringLiteral("10.1.2.3")}});
        // These are settings of the class, not of one object, and have to be in place before
        // `cria()` is called.
        TAzureFederatedAuth::DefineAutoridade(provedor.authority());
        TAzureFederatedAuth::DefineTempoLimite(120000);
        os::setBrowserCommand(QString());
        // The browser opens the address and keeps what every page showed.
        os::setDesktopOpener([this](const QUrl& url) {
            // This runs inside `RequestUserLogin`. `navega` goes through the provider's redirect
            // to the listener's final page, so the listener has already answered when the wait
            // begins. Returning true reports that a browser was started.
            enderecos << url;
            paginas << navega(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captured the fixture, so it must be gone before the fixture is destroyed.
        os::setDesktopOpener(nullptr);
        TAzureFederatedAuth::DefineAutoridade(QStringLiteral("https://login.microsoftonline.com"));
        TAzureFederatedAuth::DefineTempoLimite(300000);
    }

    // Port 0 lets the system choose a free port, which keeps tests from colliding. The port
    // actually taken is read back through `PortaEscuta()` and `RedirectUri()`.
    std::unique_ptr<TAzureFederatedAuth> cria(const QString& retorno = QStringLiteral("http://127.0.0.1:0/retorno"))
    {
        return std::make_unique<TAzureFederatedAuth>(ClientId, retorno, Escopo, Tenant);
    }

    FakeIdentityProvider provedor{Tenant, ClientId};
    QList<QUrl> enderecos;
    QList<QByteArray> paginas;
};

TEST(AutenticacaoFederadaPorta, TheListenerPortComesFromTheRedirectAddress)
{
    const struct {
        const char* endereco;
        int porta;
    } casos[] = {
        {"http://localhost/", 5001},          {"http://localhost", 5001},
        {"http://localhost:5123/", 5123},     {"http://127.0.0.1:5123/retorno", 5123},
        {"http://localhost:abc/", 5001},      {"", 5001},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TAzureFederatedAuth::PortaRedirecionamento(QString::fromLatin1(c.endereco)), c.porta) << c.endereco;
}

TEST_F(AutenticacaoFederada, SignsInThroughTheBrowserTheListenerAndTheTokenEndpoint)
{
    auto auth = cria();
    // The constructor already listens, so the redirect has somewhere to arrive before a browser is
    // opened.
    EXPECT_TRUE(auth->Escutando());
    EXPECT_NE(auth->PortaEscuta(), 0);
    // The address sent to the provider must carry the real port, not the 0 that was asked for, or
    // the browser would be sent back to nowhere.
    EXPECT_EQ(auth->RedirectUri(), QStringLiteral("http://127.0.0.1:%1/retorno").arg(auth->PortaEscuta()));

    auth->RequestUserLogin();
    const QString codigo = auth->WaitForAuthorizationCode();
    ASSERT_FALSE(codigo.isEmpty()) << auth->Erro().toStdString();
    EXPECT_EQ(auth->Fim(), TAzureFederatedAuth::TFimEspera::CodigoRecebido);
    // The listener serves one sign-in and closes as soon as the code is in.
    EXPECT_FALSE(auth->Escutando());
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains(TAzureFederatedAuth::TextoCodigoRecebido.toUtf8()));
    EXPECT_TRUE(paginas[0].contains("window.close()"));
    EXPECT_TRUE(paginas[0].contains("5000"));

    // The authorization request: the six parameters in their order, then PKCE.
    ASSERT_FALSE(provedor.requests().isEmpty());
    // Copied, since the provider goes on recording requests and the token request is looked up
    // later with `last()`.
    const FakeIdentityProvider::Request autoriza = provedor.requests().first();
    EXPECT_EQ(autoriza.path, QStringLiteral("/revenda-teste/oauth2/v2.0/authorize"));
    EXPECT_EQ(nomes(autoriza), (QStringList{"client_id", "response_type", "redirect_uri", "response_mode", "scope",
                                            "state", "code_challenge", "code_challenge_method"}));
    EXPECT_EQ(autoriza.parameter(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(autoriza.parameter(QStringLiteral("response_mode")), QStringLiteral("query"));
    EXPECT_EQ(autoriza.parameter(QStringLiteral("scope")), Escopo);  // the blanks travel encoded
    EXPECT_EQ(autoriza.parameter(QStringLiteral("redirect_uri")), auth->RedirectUri());
    EXPECT_EQ(autoriza.parameter(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // The scope holds blanks, so this address would show them if they were not encoded; the check
    // on `scope` above sees the value after decoding.
    EXPECT_FALSE(enderecos[0].toEncoded().contains(' '));

    const QString token = auth->GetAccessToken(codigo);
    EXPECT_TRUE(auth->Autenticado());
    EXPECT_EQ(provedor.tokensIssued(), 1);
    const FakeIdentityProvider::Request pedeToken = provedor.requests().last();
    EXPECT_EQ(pedeToken.path, QStringLiteral("/revenda-teste/oauth2/v2.0/token"));
    // There is no client secret in the list. `code_verifier` is what ties the exchange to the
    // earlier request, which carried only its S256 `code_challenge`.
    EXPECT_EQ(nomes(pedeToken),
              (QStringList{"client_id", "scope", "code", "redirect_uri", "grant_type", "code_verifier"}));
    EXPECT_EQ(pedeToken.parameter(QStringLiteral("code")), codigo);
    EXPECT_EQ(pedeToken.parameter(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));

    // Decoding has two results: it returns the claims as text and fills `Usuario()`, with `name`
    // going to `Nome`, `unique_name` to `Login` and `ipaddr` to `IP`.
    const QString claims = auth->decodeJWTpart(token);
    EXPECT_TRUE(claims.contains(QStringLiteral("maria.souza@revenda.com.br")));
    EXPECT_EQ(auth->Usuario().Nome, QStringLiteral("Maria Souza"));
    EXPECT_EQ(auth->Usuario().Login, QStringLiteral("maria.souza@revenda.com.br"));
    EXPECT_EQ(auth->Usuario().IP, QStringLiteral("10.1.2.3"));
}

TEST_F(AutenticacaoFederada, StateAndVerifierAreNewForEverySignIn)
{
    const auto estado = [](const TAzureFederatedAuth& a, const char* nome) {
        return QUrlQuery(QUrl(a.GetAuthorizationUrl())).queryItemValue(QString::fromLatin1(nome));
    };
    auto a = cria(), b = cria();
    // Base64url carries 6 bits a character: 42 characters hold 252 bits, so 256 bits need a 43rd,
    // without padding.
    EXPECT_EQ(estado(*a, "state").size(), 43);  // 256 random bits
    EXPECT_NE(estado(*a, "state"), estado(*b, "state"));
    // The verifier itself never appears in this address, so its freshness is checked through the
    // challenge derived from it.
    EXPECT_NE(estado(*a, "code_challenge"), estado(*b, "code_challenge"));
}

// What comes back to the listener other than this sign-in's code never hands a
// code over: an answer with another state, the platform's error answer.
TEST_F(AutenticacaoFederada, AnAnswerWithAnotherStateOrAnErrorEndsTheSignInWithoutACode)
{
    const struct {
        FakeIdentityProvider::AuthorizeMode modo;
        TAzureFederatedAuth::TFimEspera fim;
        QString erro;
    } casos[] = {
        {FakeIdentityProvider::AuthorizeMode::WrongState, TAzureFederatedAuth::TFimEspera::EstadoInvalido,
         QStringLiteral("não corresponde ao pedido")},
        // The platform's text, form-encoded in the redirect, read as it wrote it.
        {FakeIdentityProvider::AuthorizeMode::Deny, TAzureFederatedAuth::TFimEspera::Recusada,
         QStringLiteral("recusou a autenticação: access_denied - ") + FakeIdentityProvider::DenyDescription},
    };
    for (const auto& c : casos) {
        // A new clock for each case starts `totalSlept()` from zero again.
        os::ManualClock relogio;
        os::ClockGuard guarda(relogio);
        // The fixture's list outlives one turn of the loop; without this the count of one page
        // below would fail on the second case.
        paginas.clear();
        provedor.setAuthorizeMode(c.modo);
        auto auth = cria();
        auth->RequestUserLogin();
        EXPECT_TRUE(auth->WaitForAuthorizationCode().isEmpty());
        EXPECT_EQ(auth->Fim(), c.fim);
        EXPECT_TRUE(auth->Erro().contains(c.erro)) << auth->Erro().toStdString();
        EXPECT_EQ(relogio.totalSlept(), 0);  // no waiting for a code that cannot come
        ASSERT_EQ(paginas.size(), 1);
        EXPECT_TRUE(paginas[0].contains(TAzureFederatedAuth::TextoCodigoNaoRecebido.toUtf8()));
        EXPECT_FALSE(auth->Escutando());
    }
    // The provider is shared by both cases, so this covers the two of them.
    EXPECT_EQ(provedor.tokensIssued(), 0);
}

// The listener takes the code of a request that carries this sign-in's state,
// and only that; a request without the state ends the sign-in without a code.
TEST_F(AutenticacaoFederada, TheListenerTakesTheCodeOnlyWithThisSignInsState)
{
    // The code is form-decoded: `%2B` becomes a plus, while `+` and `%20` both become a blank, so
    // `a+b%2Bc` is read as `a b+c`. The order of the parameters does not matter. The state must
    // match as a whole, so one extra `x` after the right value is refused.
    const struct {
        const char* consulta;  // %1 is this sign-in's state
        const char* codigo;
        TAzureFederatedAuth::TFimEspera fim;
    } casos[] = {
        {"?code=abc&state=%1", "abc", TAzureFederatedAuth::TFimEspera::CodigoRecebido},
        {"?state=%1&code=a%2Bb%20c", "a+b c", TAzureFederatedAuth::TFimEspera::CodigoRecebido},
        {"?code=a+b%2Bc&state=%1", "a b+c", TAzureFederatedAuth::TFimEspera::CodigoRecebido},
        {"?code=abc", "", TAzureFederatedAuth::TFimEspera::EstadoInvalido},
        {"?code=abc&state=%1x", "", TAzureFederatedAuth::TFimEspera::EstadoInvalido},
    };
    for (const auto& c : casos) {
        os::ManualClock relogio;
        os::ClockGuard guarda(relogio);
        auto auth = cria();
        // The state shown in this address is the one the listener later compares with, so asking
        // for the address must not draw a new one.
        const QString estado = QUrlQuery(QUrl(auth->GetAuthorizationUrl())).queryItemValue(QStringLiteral("state"));
        os::setDesktopOpener([&](const QUrl&) {
            // `arg` replaces only the lowest-numbered marker. `%1` becomes the state, while `%2B`
            // and `%20`, which also look like markers, stay as percent escapes.
            paginas << navega(QUrl(auth->RedirectUri() + QString::fromLatin1(c.consulta).arg(estado)));
            return true;
        });
        auth->RequestUserLogin();
        EXPECT_EQ(auth->WaitForAuthorizationCode(), QString::fromLatin1(c.codigo)) << c.consulta;
        EXPECT_EQ(auth->Fim(), c.fim) << c.consulta;
    }
}

TEST_F(AutenticacaoFederada, RequestsWithoutACodeDoNotEndTheWaitWhichGivesUpAtItsBound)
{
    os::ManualClock relogio;
    os::ClockGuard guarda(relogio);
    auto auth = cria();
    // The user never signs in; the browser asks the listener for its icon and
    // the bare redirect address.
    os::setDesktopOpener([&](const QUrl&) {
        // This has neither the redirect path nor a code, so it gets a page but leaves the sign-in
        // waiting.
        paginas << navega(QUrl(QStringLiteral("http://127.0.0.1:%1/favicon.ico").arg(auth->PortaEscuta())));
        // The path is right here, but there is neither a code nor an error in the query, so the
        // wait goes on as well.
        paginas << navega(QUrl(auth->RedirectUri() + QStringLiteral("?session_state=x")));
        return true;
    });
    auth->RequestUserLogin();
    EXPECT_TRUE(auth->WaitForAuthorizationCode().isEmpty());
    EXPECT_EQ(auth->Fim(), TAzureFederatedAuth::TFimEspera::TempoEsgotado);
    EXPECT_EQ(auth->Erro(), QStringLiteral("O tempo de espera pela autenticação no navegador se esgotou."));
    // The manual clock shows that the wait used exactly the 120000 set in `SetUp`, neither giving
    // up early nor sleeping past it.
    EXPECT_EQ(relogio.totalSlept(), 120000);
    ASSERT_EQ(paginas.size(), 2);
    for (const QByteArray& p : paginas)
        EXPECT_TRUE(p.contains(TAzureFederatedAuth::TextoCodigoNaoRecebido.toUtf8()));
    EXPECT_FALSE(auth->Escutando());
}

// The wait lets events through: a browser that answers while the wait runs is
// served, and the window's Cancel (an event too) ends it.
TEST_F(AutenticacaoFederada, TheWaitServesEventsAndCanBeCancelled)
{
    os::ManualClock relogio;
    os::ClockGuard guarda(relogio);
    // Sleeping on the manual clock takes no real time, so an ordinary limit could run out before
    // the real network reply arrives. The huge one leaves room for enough turns of the event loop.
    TAzureFederatedAuth::DefineTempoLimite(1000000000);

    // Declared before the reply so that it is destroyed after it; the other way round the manager
    // would delete its reply first and `resposta` would delete it again.
    QNetworkAccessManager rede;
    std::unique_ptr<QNetworkReply> resposta;
    os::setDesktopOpener([&](const QUrl& url) {
        QNetworkRequest pedido(url);
        // The provider answers with a redirect to the listener, and the request has to follow it
        // for the code to arrive.
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        resposta.reset(rede.get(pedido));  // answered only while the wait runs
        return true;
    });
    auto auth = cria();
    auth->RequestUserLogin();
    EXPECT_FALSE(auth->WaitForAuthorizationCode().isEmpty());
    EXPECT_EQ(auth->Fim(), TAzureFederatedAuth::TFimEspera::CodigoRecebido);

    auto cancelada = cria();
    os::setDesktopOpener([&](const QUrl&) {
        // A zero timer fires only once events are processed, so the cancellation lands during the
        // wait and not inside `RequestUserLogin`.
        QTimer::singleShot(0, [&] { cancelada->Cancela(); });
        return true;
    });
    cancelada->RequestUserLogin();
    EXPECT_TRUE(cancelada->WaitForAuthorizationCode().isEmpty());
    EXPECT_EQ(cancelada->Fim(), TAzureFederatedAuth::TFimEspera::Cancelada);
    EXPECT_EQ(cancelada->Erro(), QStringLiteral("Autenticação federada cancelada."));
    EXPECT_FALSE(cancelada->Escutando());
}

// The code is good only with this sign-in's verifier and only once; the
// refusal reaches the login as an error that shows neither code nor verifier.
TEST_F(AutenticacaoFederada, TheTokenEndpointWantsTheVerifierAndTakesACodeOnce)
{
    auto primeira = cria();
    primeira->RequestUserLogin();
    const QString codigo = primeira->WaitForAuthorizationCode();
    ASSERT_FALSE(codigo.isEmpty());
    // The port number stays readable after the listener has closed, which frees the port for the
    // second object.
    const quint16 porta = primeira->PortaEscuta();

    // Another sign-in on the same redirect address has another verifier.
    auto outra = cria(QStringLiteral("http://127.0.0.1:%1/retorno").arg(porta));
    try {
        outra->GetAccessToken(codigo);
        FAIL() << "a code was exchanged without its verifier";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("invalid_grant"))) << e.Message.toStdString();
        // The message may end up in front of the user or in a log, so it names the provider's
        // error but not the code.
        EXPECT_FALSE(e.Message.contains(codigo));
    }
    EXPECT_FALSE(outra->Autenticado());
    // The refused attempt has already used the code up, so even the object holding the right
    // verifier comes too late, and no token is issued at all.
    EXPECT_THROW(primeira->GetAccessToken(codigo), Exception);  // spent
    EXPECT_EQ(provedor.tokensIssued(), 0);
}

TEST_F(AutenticacaoFederada, TheTokenIsAskedOverVerifiedTlsOnly)
{
    // A sign-in host without TLS is refused unless it is this machine.
    TAzureFederatedAuth::DefineAutoridade(QStringLiteral("http://login.exemplo.com.br"));
    // The refusal comes from the constructor, before a browser or a code is involved.
    EXPECT_THROW(cria(), Exception);
    // TLS towards a host that cannot show a valid certificate fails.
    TAzureFederatedAuth::DefineAutoridade(provedor.authority().replace(QStringLiteral("http:"), QStringLiteral("https:")));
    auto auth = cria();
    EXPECT_THROW(auth->GetAccessToken(QStringLiteral("abc")), Exception);
    EXPECT_FALSE(auth->Autenticado());
    EXPECT_EQ(provedor.tokensIssued(), 0);
}

TEST_F(AutenticacaoFederada, TheListenerCannotBeReachedFromTheNetwork)
{
    QHostAddress daRede;
    // Any IPv4 address outside loopback will do; the last one found is used.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            daRede = a;
    if (daRede.isNull())
        GTEST_SKIP() << "this machine has no address besides the loopback one";
    auto auth = cria();
    QTcpSocket local, pelaRede;
    local.connectToHost(QHostAddress::LocalHost, auth->PortaEscuta());
    // Connecting locally first shows that the listener is up, so the failure on the other address
    // comes from where it is bound and not from its being closed.
    EXPECT_TRUE(local.waitForConnected(5000));
    pelaRede.connectToHost(daRede, auth->PortaEscuta());
    EXPECT_FALSE(pelaRede.waitForConnected(5000));
}

// A second sign-in while the first waits on the same port is told so, in
// words, not in the socket layer's.
TEST_F(AutenticacaoFederada, ASecondSignInOnTheSamePortSaysAnotherOneIsWaiting)
{
    auto primeira = cria();
    ASSERT_TRUE(primeira->Escutando());
    // The port has to be named here: asking for port 0 again would give the second object a free
    // port and no conflict.
    const QString retorno = QStringLiteral("http://127.0.0.1:%1/retorno").arg(primeira->PortaEscuta());
    try {
        TAzureFederatedAuth segunda(ClientId, retorno, Escopo, Tenant);
        FAIL() << "the second sign-in listened on a taken port";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Outra identificação pelo navegador já está esperando na porta %1 desta máquina, "
                                            "que recebe a autenticação federada: conclua-a ou cancele-a antes de começar "
                                            "outra.")
                                 .arg(primeira->PortaEscuta()));
    }
    // The failed attempt must not disturb the sign-in that was already waiting.
    EXPECT_TRUE(primeira->Escutando());
}

TEST_F(AutenticacaoFederada, ABrowserThatCannotStartIsAnError)
{
    // False means that no browser was started. The request then throws at once, instead of leaving
    // the caller to wait for an answer nobody will send.
    os::setDesktopOpener([](const QUrl&) { return false; });
    auto auth = cria();
    EXPECT_THROW(auth->RequestUserLogin(), Exception);
}

TEST_F(AutenticacaoFederada, TheRedirectAddressMustBeLocalHttpAndTheTenantAName)
{
    // Each address breaks one rule: the scheme must be http, the host must be this machine, and
    // there may be no fragment.
    for (const char* retorno : {"https://127.0.0.1:0/", "http://192.168.0.10:0/", "http://exemplo.com.br/",
                                "ftp://localhost:0/", "http://127.0.0.1:0/#x"}) {
        EXPECT_THROW(TAzureFederatedAuth(ClientId, QString::fromLatin1(retorno), Escopo, Tenant), Exception)
            << retorno;
    }
    // The tenant becomes a segment of the endpoint path, as in `/revenda-teste/oauth2/v2.0/token`.
    // An empty name, a slash, a question mark or `..` would change which address is asked.
    for (const char* tenant : {"", "a/b", "a?b", "../x"}) {
        EXPECT_THROW(TAzureFederatedAuth(ClientId, QStringLiteral("http://127.0.0.1:0/"), Escopo,
                                         QString::fromLatin1(tenant)),
                     Exception)
            << tenant;
    }
    // The IPv6 loopback address counts as local too, and its brackets are accepted.
    TAzureFederatedAuth ipv6(ClientId, QStringLiteral("http://[::1]:0/retorno"), Escopo, Tenant);
    EXPECT_TRUE(ipv6.Escutando());
}

TEST(AutenticacaoFederadaToken, ClaimsAreReadFromTheSecondPartOfTheToken)
{
    // Builds a token part the way a JWT carries it, in the URL alphabet and without padding. The
    // header and signature in the rows are mere placeholders: this step splits and decodes, and
    // does not check a signature.
    const auto parte = [](const QByteArray& json) {
        return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    const QString completo = parte(R"({"name":"José Ávila","unique_name":"jose@revenda.com.br","ipaddr":"10.0.0.9"})");
    // The three claims are read together or not at all, and each must be a string: a numeric
    // `name` is refused just like a missing `ipaddr`.
    const struct {
        QString token;
        bool le;
    } casos[] = {
        {QStringLiteral("h.") + completo + QStringLiteral(".s"), true},
        {QStringLiteral("h.") + parte(R"({"name":"x","unique_name":"jose@revenda.com.br"})") + QStringLiteral(".s"),
         false},                                                       // no ipaddr: all empty
        {QStringLiteral("h.") + completo, false},                      // not three parts
        {QStringLiteral("h.") + completo + QStringLiteral("A.s"), false},  // length 1 modulo 4
        {QStringLiteral("h.") + parte("not json") + QStringLiteral(".s"), false},
        {QStringLiteral("h.abc+/de.s"), false},                        // not base64url
        {QStringLiteral("h.") + parte(R"({"name":1,"unique_name":"a","ipaddr":"b"})") + QStringLiteral(".s"), false},
    };
    for (const auto& c : casos) {
        TAzureFederatedAuth::DefineTempoLimite(300000);
        TAzureFederatedAuth auth(ClientId, QStringLiteral("http://127.0.0.1:0/"), Escopo, Tenant);
        // Starts from an old user, so that a failed decoding has to clear the fields; with a fresh
        // object they could be empty simply because nothing had touched them.
        auth.SetUsuario({QStringLiteral("antigo"), QStringLiteral("antigo"), QStringLiteral("antigo")});
        const QString claims = auth.decodeJWTpart(c.token);
        EXPECT_EQ(!claims.isEmpty(), c.le) << c.token.toStdString();
        if (c.le) {
            EXPECT_EQ(auth.Usuario().Nome, QStringLiteral("José Ávila"));
            EXPECT_EQ(auth.Usuario().Login, QStringLiteral("jose@revenda.com.br"));
            EXPECT_EQ(auth.Usuario().IP, QStringLiteral("10.0.0.9"));
        } else {
            // Nothing is kept from a partly good token: the row without `ipaddr` has a valid
            // `name`, yet `Nome` ends up empty too.
            EXPECT_TRUE(auth.Usuario().Nome.isEmpty() && auth.Usuario().Login.isEmpty() && auth.Usuario().IP.isEmpty());
        }
    }
}

}  // namespace
