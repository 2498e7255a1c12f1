// The general data module's requests to the web API stand-in on loopback: the
// plain and the signed request, the monitor lines with credentials masked, the
// reply normaliser and the system-log hand-over.
#include "tests/client/general/GeralFixture.h"
#include "client/utils/uQVUtils.h"
#include "server/web/ServidorWeb.h"
#include "platform/data/DateTime.h"
#include "platform/os/Browser.h"
#include "platform/os/Desktop.h"

#include <QJsonObject>

namespace geral {
namespace {

using server::ServidorWeb;

// Runs the session against a local web server. The user's login is set but no password, so each
// test decides where the password of a signed request comes from.
class Web : public Geral {
protected:
    ServidorWeb web;
    QString base;

    void SetUp() override
    {
        // The server has to be listening before its address is read. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_NE(web.escuta(), 0);
        base = web.enderecoBase();
        cliente.apl.SetAPIZeltDMS(base);
        cliente.apl.SetLoginUsuario(QStringLiteral("zelt"));
    }
    QStringList Monitor()
    {
        // The recorder's mutex is held while its list is walked, so a call recorded from another
        // thread cannot change the list meanwhile.
        std::lock_guard l(gravacao->m);
        QStringList linhas;
        for (const Chamada& c : gravacao->chamadas)
            if (c.metodo == u"RegistraMonitor")
                linhas << c.argumentos.at(0).toString();
        return linhas;
    }
};

TEST_F(Web, PlainRequestGoesAsGivenAndTheMonitorNeverHoldsTheToken)
{
    configuracao->monitorSQL = true;
    const QString rota = QStringLiteral("/Geral/Cadastros/Usuarios/ValidarToken");
    web.defineRotaPublica(rota, {200, "text/plain; charset=utf-8", "true"});
    const QString corpo = QStringLiteral("{ \"Token\": \"abc.DEF-123\" }");
    EXPECT_EQ(dm.RequisicaoJSON(base + rota, QStringLiteral("POST"), corpo, true, false), QStringLiteral("true"));
    ASSERT_EQ(web.requisicoes().size(), 1);
    EXPECT_EQ(web.requisicoes()[0].rota, rota);
    // The stand-in keeps the token check's body with its token masked.
    EXPECT_EQ(web.requisicoes()[0].corpo, QByteArray("{\"Token\":\"***\"}"));
    // The last argument, false, asks for an unsigned request, which must carry no credentials
    // header.
    EXPECT_FALSE(web.requisicoes()[0].temCabecalho("Authorization"));
    // The monitor gets three lines in order: method and address, request, reply. Only the token's
    // value is replaced in the request, so the body keeps its spacing, unlike the compact copy
    // held by the server.
    EXPECT_EQ(Monitor(), (QStringList{QStringLiteral("POST - ") + base + rota, QStringLiteral("Request: { \"Token\": \"***\" }"),
                                      QStringLiteral("Response: true")}));
}

TEST_F(Web, MaskedMembersAreThoseNamedForTokensAndPasswords)
{
    // A member is masked when its name contains one of the credential words, so token_type is
    // hidden along with access_token. The escaped quote in a\"b must not end the value early, a
    // number is replaced by a quoted mask, and nested objects are searched too. Text with nothing
    // to mask comes back unchanged.
    struct Caso {
        const char *corpo, *mascarado;
    } casos[] = {
        {R"({"access_token":"x1","token_type":"Bearer"})", R"({"access_token":"***","token_type":"***"})"},
        {R"({ "Senha": "a\"b", "Login": "ana" })", R"({ "Senha": "***", "Login": "ana" })"},
        {R"({"user":{"password":123,"nome":"Zé"}})", R"({"user":{"password":"***","nome":"Zé"}})"},
        {R"([{"Valor": 10}])", R"([{"Valor": 10}])"},
        {"true", "true"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(general::mascaraCredenciais(QString::fromUtf8(c.corpo)), QString::fromUtf8(c.mascarado)) << c.corpo;
}

TEST_F(Web, SignedRequestTakesTheStoredPasswordAndSendsTheRouteUnderTheBase)
{
    // The password is stored encrypted and the session is given none, so the request has to read
    // it from the user's record and decrypt it before it can ask for a token.
    cliente.conexao.ExecutaDML(QStringLiteral("update GER_USUARIO set SENHA = '%1' where USUARIO = 1").arg(Cript(QStringLiteral("s3nha"))));
    web.defineCredenciais(QStringLiteral("zelt"), QStringLiteral("s3nha"));
    web.defineResposta(QStringLiteral("/Geral/Menus"), {200, "application/json; charset=utf-8", R"([{"menu":1}])"});
    EXPECT_EQ(dm.RequisicaoJSON(base + QStringLiteral("/Geral/Menus"), QStringLiteral("GET"), QString(), true, true),
              QStringLiteral(R"([{"menu":1}])"));
    // The password found for the token request is kept in the session.
    EXPECT_EQ(cliente.apl.sPbSenhaUsuario(), QStringLiteral("s3nha"));
    // One signed call makes two requests: first the token, then the route itself. The size is
    // asserted because both entries are indexed below.
    ASSERT_EQ(web.requisicoes().size(), 2);
    EXPECT_EQ(web.requisicoes()[0].rota, QStringLiteral("/token"));
    EXPECT_EQ(web.requisicoes()[1].rota, QStringLiteral("/Geral/Menus"));
    EXPECT_EQ(web.requisicoes()[1].cabecalho("CodUser"), QByteArray("1"));

    // An address outside the base is taken whole as the route.
    web.limpaRequisicoes();
    // The address has no leading slash, yet the route arrives with one. Using last() skips over a
    // token request that may come before it.
    dm.RequisicaoJSON(QStringLiteral("Fiscal/Impostos"), QStringLiteral("POST"), QStringLiteral("{}"), true, true);
    EXPECT_EQ(web.requisicoes().last().rota, QStringLiteral("/Fiscal/Impostos"));
}

TEST_F(Web, WithoutAStoredPasswordTheTokenIsAskedWithAnEmptyOne)
{
    // The user code changes but the login stays zelt, and this test stores no password.
    cliente.apl.SetUsuario(99999);
    // The server accepts zelt only with an empty password here, so the echoed body below also
    // shows that the empty one was sent.
    web.defineCredenciais(QStringLiteral("zelt"), QString());
    EXPECT_EQ(dm.RequisicaoJSON(base + QStringLiteral("/Eco"), QStringLiteral("POST"), QStringLiteral("{\"a\":1}"), true, true),
              QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(cliente.apl.sPbSenhaUsuario(), QString());
    EXPECT_EQ(web.requisicoes().last().cabecalho("CodUser"), QByteArray("99999"));
}

TEST_F(Web, AnErrorStatusReachesTheCaller)
{
    web.defineRotaPublica(QStringLiteral("/Falha"), {500, "application/json", R"("Falha\r\nno servidor")"});
    // Only the fact that an exception leaves the call is checked, not its type or text.
    EXPECT_ANY_THROW(dm.RequisicaoJSON(base + QStringLiteral("/Falha"), QStringLiteral("GET"), QString(), true, false));
}

TEST_F(Web, RepliesAreUnquotedAndTheirLineBreaksRestored)
{
    // Quotes are removed only when the text both starts and ends with one. A single quote counts
    // as both ends and leaves nothing, while a quote at one end only is kept. The escaped CR LF
    // becomes a real line break inside the quoted reply, but the unquoted a\nb keeps its
    // backslash.
    struct Caso {
        const char *entrada, *saida;
    } casos[] = {
        {"", ""},
        {"\"abc\"", "abc"},
        {"\"", ""},
        {"\"\"", ""},
        {"\"abc", "\"abc"},
        {"abc\"", "abc\""},
        {"\"linha 1\\r\\nlinha 2\"", "linha 1\r\nlinha 2"},
        {"a\\nb", "a\\nb"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dm.TrataRetornoZeltDMS(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
}

TEST_F(Web, SystemLogLineGoesToTheServerInOrder)
{
    dm.GravaSisLogAsync(1, 2, 10, 4, 5, 6, QStringLiteral("Exportação concluída"));
    const Chamada c = gravacao->Ultima(QStringLiteral("GravaSisLogAsync"));
    ASSERT_EQ(c.argumentos.size(), 7);
    // The six numbers are all different, so two arguments passed in the wrong order would show.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.argumentos.at(i).toInteger(), QList<int>({1, 2, 10, 4, 5, 6}).at(i));
    EXPECT_EQ(c.argumentos.at(6).toString(), QStringLiteral("Exportação concluída"));
}

}  // namespace
}  // namespace geral

// ----------------------------------------------------------------------------
// Web menus of the general data module against the web API stand-in: the
// external-login token byte for byte, the browser's program and arguments,
// the menu control at login, the web menu list and its cache, the released
// menus, the web-only list and the build age of the web application.

namespace geral {
namespace {

using server::ServidorWeb;

// One recorded browser start, kept in place of launching a real process.
struct Inicio {
    QString programa;
    QStringList argumentos;
};

// Gives the session a web API address, a web application address and a password already in memory,
// so signed calls work without a stored one. Browser starts are collected in inicios instead of
// being run.
class MenusWeb : public Geral {
protected:
    ServidorWeb web;
    QString base;
    QList<Inicio> inicios;

    void SetUp() override
    {
        ASSERT_NE(web.escuta(), 0);
        base = web.enderecoBase();
        cliente.apl.SetAPIZeltDMS(base);
        cliente.apl.SetURLZeltDMS(QStringLiteral("http://web/ZeltDMSPrincipal"));
        cliente.apl.SetLoginUsuario(QStringLiteral("zelt"));
        cliente.apl.SetsPbSenhaUsuario(QStringLiteral("s3nha"));
        web.defineCredenciais(QStringLiteral("zelt"), QStringLiteral("s3nha"));
        // The launcher captures the fixture, so it has to be removed before the fixture is
        // destroyed. It returns true to report a successful start and leaves the process id unset.
        os::setBrowserLauncher([this](const QString& p, const QStringList& a, qint64*) {
            inicios.append({p, a});
            return true;
        });
    }
    void TearDown() override { os::setBrowserLauncher(nullptr); }

    // The JSON inside a token.
    static QString Json(const QString& token)
    {
        // The CR LF pairs come from the line wrapping of the encoder and are not part of the data.
        QString limpo = token;
        limpo.remove(QStringLiteral("\r\n"));
        return QString::fromUtf8(QByteArray::fromBase64(limpo.toLatin1()));
    }
    // Cuts the token out of a browser argument: from ?token=AAA&urlParams=BBB it returns AAA. The
    // 6 is the length of token=, which the argument must contain.
    static QString TokenDe(const QString& argumento)
    {
        const qsizetype i = argumento.indexOf(QStringLiteral("token="));
        QString token = argumento.mid(i + 6);
        const qsizetype fim = token.indexOf(u'&');
        return fim < 0 ? token : token.left(fim);
    }
    int Pedidos(const QString& trecho)
    {
        int n = 0;
        // The match is on part of the route, so a request with a query string after the path is
        // counted too.
        for (const auto& r : web.requisicoes())
            n += r.rota.contains(trecho);
        return n;
    }
};

TEST_F(MenusWeb, Base64BreaksAfterEveryFullLineTheLastOneIncluded)
{
    // A line holds 57 bytes, which encode to 76 characters. With 55 or 56 bytes the text is also
    // 76 characters long because of padding, but the line is not full and gets no break. With 57
    // the break follows at once, leaving an empty last line, and 114 bytes give two such lines.
    struct Caso {
        int bytes;
        QList<int> linhas;  // lengths of the lines before each CR LF, then the rest
        bool terminaComQuebra;
    } casos[] = {
        {55, {76}, false},
        {56, {76}, false},
        {57, {76, 0}, true},
        {58, {76, 4}, false},
        {114, {76, 76, 0}, true},
    };
    for (const Caso& c : casos) {
        const QByteArray saida = general::base64Linhas(QByteArray(c.bytes, 'a'));
        const QList<QByteArray> partes = saida.split('\n');
        QList<int> tamanhos;
        // Splitting at LF leaves the CR on every part but the last, so it is taken off the length.
        // A closing break shows up as a final part of length 0.
        for (qsizetype i = 0; i < partes.size(); ++i)
            tamanhos << int(partes[i].size() - (i + 1 < partes.size() && partes[i].endsWith('\r') ? 1 : 0));
        EXPECT_EQ(tamanhos, c.linhas) << c.bytes;
        EXPECT_EQ(saida.endsWith("\r\n"), c.terminaComQuebra) << c.bytes;
        QByteArray limpo = saida;
        limpo.replace("\r\n", "");
        // Without its breaks the text must decode to the same bytes, so wrapping loses nothing.
        EXPECT_EQ(QByteArray::fromBase64(limpo), QByteArray(c.bytes, 'a'));
    }
}

TEST_F(MenusWeb, JsonEscapesOnlyQuoteBackslashAndNul)
{
    // Line breaks and tabs go out raw inside the quotes, which strict JSON does not allow. A
    // standard JSON writer would escape them and change the bytes of the token, so it cannot
    // simply take the place of this routine.
    struct Caso {
        QString valor;
        QString json;
    } casos[] = {
        {QStringLiteral("a\"b"), QStringLiteral("\"a\\\"b\"")},
        {QStringLiteral("a\\b"), QStringLiteral("\"a\\\\b\"")},
        {QStringLiteral("a\nb\tc"), QStringLiteral("\"a\nb\tc\"")},
        {QStringLiteral("a/b"), QStringLiteral("\"a/b\"")},
        {QStringLiteral("ção"), QStringLiteral("\"ção\"")},
        {QString(QChar(0)), QStringLiteral("\"\\u0000\"")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(general::jsonExternalLogin(c.valor), c.json) << c.valor.toStdString();
    // QJsonObject keeps its members sorted by name, so Ok comes first whatever the order here. A
    // whole number is written without decimals: 100.0 becomes 100.
    EXPECT_EQ(general::jsonExternalLogin(QJsonObject{{QStringLiteral("Valor"), 10.5}, {QStringLiteral("ValorTotal"), 100.0},
                                                     {QStringLiteral("Ok"), true}}),
              QStringLiteral(R"({"Ok":true,"Valor":10.5,"ValorTotal":100})"));
}

TEST_F(MenusWeb, TokenCarriesTheSessionAndThePasswordAsTyped)
{
    // The password mixes a quote, a backslash, a raw line break, a slash and an accent, so each
    // escaping rule is exercised within a real token.
    cliente.apl.SetsPbSenhaUsuario(QStringLiteral("a\"b\\c\nd/é"));
    const QString token = dm.TokenExternalLogin(QStringLiteral("70100"));
    EXPECT_EQ(Json(token), QStringLiteral("{\"data\":null,\"empresa\":1,\"pathFrontend\":\"70100\",\"revenda\":1,"
                                          "\"user\":{\"login\":\"zelt\",\"senha\":\"a\\\"b\\\\c\nd/é\"}}"));
    // 107 bytes of JSON: one full line and its break, then the rest.
    EXPECT_EQ(token.indexOf(QStringLiteral("\r\n")), 76);
}

TEST_F(MenusWeb, BrowserGetsTheAppAddressWithTheToken)
{
    struct Caso {
        QString navegador, aplicacao;
        std::optional<QStringList> parametros;
        QString programa, endereco, urlParams;
    } casos[] = {
        {{}, {}, std::nullopt, QStringLiteral("chrome.exe"), QStringLiteral("http://web/ZeltDMSPrincipal"), {}},
        {QStringLiteral("C:\\Program Files\\Edge\\msedge.exe"), QStringLiteral("ZeltDMSPrincipal"), std::nullopt,
         QStringLiteral("C:\\Program Files\\Edge\\msedge.exe"), QStringLiteral("http://web/ZeltDMSPrincipal"), {}},
        {{}, QStringLiteral("ZeltDMSFabrica"), QStringList{QStringLiteral("x=1")}, QStringLiteral("chrome.exe"),
         QStringLiteral("http://web/ZeltDMSFabrica"), QStringLiteral("[x=1]")},
        {{}, {}, QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("chrome.exe"),
         QStringLiteral("http://web/ZeltDMSPrincipal"), QStringLiteral("[\"a\",\"b\"]")},
    };
    for (const Caso& c : casos) {
        // The list is emptied for each case, so exactly one start per call can be asserted.
        inicios.clear();
        cliente.apl.SetNavegadorPadrao(c.navegador);
        // AbreMenuWeb takes the application from this member and not from an argument, so it has
        // to be set before the call.
        dm.sPvAplicacaoWeb = c.aplicacao;
        dm.AbreMenuWeb(QStringLiteral("20300"), c.parametros);
        ASSERT_EQ(inicios.size(), 1);
        EXPECT_EQ(inicios[0].programa, c.programa);
        ASSERT_EQ(inicios[0].argumentos.size(), 1);
        const QString arg = inicios[0].argumentos[0];
        EXPECT_TRUE(arg.startsWith(QStringLiteral("--app=") + c.endereco + QStringLiteral("/#/externallogin?token="))) << arg.toStdString();
        EXPECT_TRUE(Json(TokenDe(arg)).contains(QStringLiteral("\"pathFrontend\":\"20300\"")));
        const qsizetype i = arg.indexOf(QStringLiteral("&urlParams="));
        EXPECT_EQ(i >= 0, !c.urlParams.isEmpty());
        if (i >= 0) {
            // The parameters are encoded in base64 like the token. The 11 is the length of
            // &urlParams=.
            EXPECT_EQ(Json(arg.mid(i + 11)), c.urlParams);
        }
    }
}

TEST_F(MenusWeb, PlainBrowserStartCarriesNoToken)
{
    os::setBrowserCommand(QStringLiteral("/opt/navegador"));
    // The address and the parameters are joined with nothing in between, so the caller supplies
    // the question mark.
    dm.AbrirNavegador(QStringLiteral("http://web/x"), QStringLiteral("?a=1"));
    // Clearing the command makes the second start fall back to chrome.exe.
    os::setBrowserCommand(QString());
    dm.AbrirNavegador(QStringLiteral("http://web/y"), QString());
    ASSERT_EQ(inicios.size(), 2);
    EXPECT_EQ(inicios[0].programa, QStringLiteral("/opt/navegador"));
    EXPECT_EQ(inicios[0].argumentos, QStringList{QStringLiteral("--app=http://web/x?a=1")});
    EXPECT_EQ(inicios[1].programa, QStringLiteral("chrome.exe"));
    EXPECT_EQ(inicios[1].argumentos, QStringList{QStringLiteral("--app=http://web/y")});
}

TEST_F(MenusWeb, MenuControlOpensTheSystemsApplicationOnlyWhenEnabled)
{
    // No system: nothing asked, nothing opened.
    gravacao->chamadas.clear();
    EXPECT_FALSE(dm.AbrirWebControleMenus());
    EXPECT_EQ(gravacao->Conta(QStringLiteral("AS_GetRecords")), 0);

    cliente.apl.SetSistema(QStringLiteral("FO"));
    // A system alone is not enough: without a row in GER_CONTROLE_MENU for the company and
    // dealership, the browser stays closed.
    EXPECT_FALSE(dm.AbrirWebControleMenus());
    EXPECT_TRUE(inicios.isEmpty());

    conexao.ExecutaDML(QStringLiteral("insert into GER_CONTROLE_MENU (ID, EMPRESA, REVENDA, MENU) values (1, 1, 1, 70000)"));
    EXPECT_TRUE(dm.AbrirWebControleMenus());
    // The system picks the application, FO giving ZeltDMSOficina, and the choice is left in the
    // member that the opening reads.
    EXPECT_EQ(dm.sPvAplicacaoWeb, QStringLiteral("ZeltDMSOficina"));
    ASSERT_EQ(inicios.size(), 1);
    EXPECT_TRUE(inicios[0].argumentos[0].startsWith(QStringLiteral("--app=http://web/ZeltDMSOficina/#/externallogin?token=")));

    cliente.apl.SetSistema(QStringLiteral("VEP"));
    // The row for menu 70000 is still there, yet it does not enable the control for VEP.
    EXPECT_FALSE(dm.AbrirWebControleMenus());
}

TEST_F(MenusWeb, WebMenuListIsKeptPerCompanyDealershipAndUser)
{
    const QString rota = QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/");
    web.defineResposta(rota, {200, "application/json; charset=utf-8",
                              R"([{"menu":"20300","menuPai":"20000","desMenu":"Painel","rota":"painel","aplicacao":"ZeltDMSVeiculos"}])"});
    // The stand-in keeps the query's values masked: the values sent are seen as they arrive.
    QString enviada;
    // The observer writes to a local variable of this test, so no request may arrive once the body
    // has ended.
    web.defineObservador([&](const ServidorWeb::Requisicao& r) { enviada = r.rota; });
    EXPECT_TRUE(dm.MenuDisponivelWEB(20300, 20000));
    EXPECT_EQ(dm.sPvAplicacaoWeb, QStringLiteral("ZeltDMSVeiculos"));
    EXPECT_EQ(enviada, rota + QStringLiteral("?empresa=1&revenda=1&usuario=1&menupai=20000"));
    EXPECT_EQ(web.requisicoes().last().rota, rota + QStringLiteral("?empresa=***&revenda=***&usuario=***&menupai=***"));
    // The stand-in keeps no usable token.
    EXPECT_EQ(web.requisicoes().last().cabecalho("Authorization"), QByteArray("Bearer ***"));
    // Another parent reuses the list.
    EXPECT_FALSE(dm.MenuDisponivelWEB(30805, 30000));
    // A menu that is not found clears the application, so the name left by the previous call
    // cannot be used for a later opening.
    EXPECT_EQ(dm.sPvAplicacaoWeb, QString());
    EXPECT_EQ(Pedidos(rota), 1);
    // Another user fetches again, without the parent when it is 0.
    cliente.apl.SetUsuario(2);
    // With parent 0 the entry is found although it is listed under 20000, so 0 matches whatever
    // the parent.
    EXPECT_TRUE(dm.MenuDisponivelWEB(20300, 0));
    EXPECT_EQ(enviada, rota + QStringLiteral("?empresa=1&revenda=1&usuario=2"));
    EXPECT_EQ(Pedidos(rota), 2);
}

TEST_F(MenusWeb, FailedFetchSaysSoAndStaysEmptyUntilTheUserChanges)
{
    const QString rota = QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/");
    web.defineResposta(rota, {500, "application/json", R"("falhou")"});
    dialogos.expectMessage(QStringLiteral("Falha ao carregar os menus Web."), mrOk);
    EXPECT_FALSE(dm.MenuDisponivelWEB(20300, 0));
    // The failure leaves an empty list that counts as loaded. The second call therefore answers
    // without a request, and without a second message, since only one was expected.
    EXPECT_FALSE(dm.MenuDisponivelWEB(20300, 0));
    EXPECT_EQ(Pedidos(rota), 1);
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(MenusWeb, WithoutAWebAddressOnlyTheWebOnlyListDecides)
{
    cliente.apl.SetURLZeltDMS(QString());
    EXPECT_FALSE(dm.MenuDisponivelWEB(20300, 0));
    EXPECT_FALSE(dm.ForcarAberturaMenuWEB(20300));
    // The API address is still configured, so it is the empty application address that stops the
    // fetch.
    EXPECT_TRUE(web.requisicoes().isEmpty());

    // Menus 15020 and 113020 exist only on the web: the answer is true and the user is told so.
    // The other two give false in silence.
    struct Caso {
        int menu;
        bool resposta, mensagem;
    } casos[] = {{15020, true, true}, {113020, true, true}, {20301, false, false}, {10000, false, false}};
    for (const Caso& c : casos) {
        if (c.mensagem)
            dialogos.expectMessage(QStringLiteral("Este menu só pode ser acessado através do Zelt DMS (Web).\r\n"
                                                  "Contate o administrador do sistema solicitando a instalação/atualização."),
                                   mrOk);
        EXPECT_EQ(dm.VerificaMenuWebEAbreNavegador(c.menu, true, 0), c.resposta) << c.menu;
    }
    // A true answer does not mean that a browser was opened. Here it came with the message alone.
    EXPECT_TRUE(inicios.isEmpty());
}

TEST_F(MenusWeb, ReleasedMenuOpensInTheBrowser)
{
    // The web list is empty, so a true answer below can only come from the user's rows in
    // GER_USUARIO_MENU.
    web.defineResposta(QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/"), {200, "application/json", "[]"});
    conexao.ExecutaDML(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, MENU, USUARIO, PRIVILEGIO) values (1, 1, 61234, 1, 'L')"));
    // Having a row is not enough: privilege L releases the menu, N does not.
    conexao.ExecutaDML(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, MENU, USUARIO, PRIVILEGIO) values (1, 1, 61235, 1, 'N')"));
    EXPECT_TRUE(dm.ForcarAberturaMenuWEB(61234));
    EXPECT_FALSE(dm.ForcarAberturaMenuWEB(61235));
    EXPECT_TRUE(dm.VerificaMenuWebEAbreNavegador(61234, true, 0));
    ASSERT_EQ(inicios.size(), 1);
    EXPECT_TRUE(Json(TokenDe(inicios[0].argumentos[0])).contains(QStringLiteral("\"pathFrontend\":\"61234\"")));
    // With the second argument false the answer is the same but nothing is opened, so the number
    // of starts stays at one.
    EXPECT_TRUE(dm.VerificaMenuWebEAbreNavegador(61234, false, 0));
    EXPECT_EQ(inicios.size(), 1);
}

TEST_F(MenusWeb, BuildOlderThanTenDaysIsOutdated)
{
    // The session's clock reads the process's connection module.
    TdmConexao* anterior = std::exchange(dmConexao, &conexao);
    cliente.apl.SetDataProcessamento(EncodeDate(2026, 3, 21));
    // Against 21 March 2026, the build of 11 March is exactly ten days old and still accepted,
    // while that of 10 March is eleven days old and outdated. Only the date before the dot counts,
    // and the part after it may be absent.
    struct Caso {
        const char* versao;
        bool desatualizado;
    } casos[] = {{"20260311.1", false}, {"20260310.7", true}, {"20260321", false}};
    for (const Caso& c : casos) {
        web.defineResposta(QStringLiteral("/Geral/InfoAplicacao/Obter"),
                           {200, "application/json", QByteArray(R"({"versaoBuildAplicacao":")") + c.versao + "\"}"});
        EXPECT_EQ(dm.ZeltDMSWebDesatualizado(), c.desatualizado) << c.versao;
    }
    dmConexao = anterior;
}

TEST_F(MenusWeb, UnreadableBuildIsLoggedAndNotOutdated)
{
    QStringList registros;
    // The log hook is replaced by one that keeps the form, the message and the flag. Of the error
    // text it notes only whether there is one, so the wording can change without breaking the
    // test.
    general::servicosGeral().gravaLogErro = [&](int, const QString& form, const QString& e, const QString&, const QString& msg, int,
                                                int, const QString& zelt) {
        registros << form + u'|' + msg + u'|' + zelt + u'|' + (e.isEmpty() ? QString() : QStringLiteral("e"));
        return true;
    };
    web.defineResposta(QStringLiteral("/Geral/InfoAplicacao/Obter"), {200, "application/json", R"({"versaoBuildAplicacao":"abc"})"});
    // A version that cannot be read as a date must not be reported as outdated. The failure goes
    // to the log instead.
    EXPECT_FALSE(dm.ZeltDMSWebDesatualizado());
    EXPECT_EQ(registros, QStringList{QStringLiteral("udmGeral|Não foi possível verificar a versão do Zelt DMS Web na abertura do "
                                                    "programa.|N|e")});
}

}  // namespace
}  // namespace geral

// ----------------------------------------------------------------------------
// The personal-data access log: batches built by key, their JSON bytes as the
// web API receives them, and the batch's life around a send that goes or
// fails.

namespace geral {
namespace {

using server::ServidorWeb;

// The clock source is a plain function with no access to the fixture, so the time lives here,
// where a test can move it between two calls.
TDateTime relogio = 0;
TDateTime Relogio()
{
    return relogio;
}

// Fixes the clock and logs the session in against the local server, so that the JSON of a batch,
// its dates included, can be compared byte for byte.
class Lgpd : public Geral {
protected:
    ServidorWeb web;

    void SetUp() override
    {
        ASSERT_NE(web.escuta(), 0);
        cliente.apl.SetAPIZeltDMS(web.enderecoBase());
        cliente.apl.SetLoginUsuario(QStringLiteral("zelt"));
        cliente.apl.SetsPbSenhaUsuario(QStringLiteral("zelt"));
        relogio = EncodeDateTime(2026, 3, 15, 14, 30, 5, 0);
        SetClockSource(Relogio);
    }
    // The clock belongs to the whole process, so the fixed time must not reach the tests that
    // follow.
    void TearDown() override { SetClockSource(nullptr); }

    // Only the batch key, the process and the disclosed data vary. The numbers 1, 2, 7 and 4512
    // come out as Empresa, Revenda, Usuario and Cliente.
    void Adiciona(int chave, const QString& processo, const QString& dados)
    {
        dm.AdicionaLogLgpd(chave, 1, 2, 7, 4512, processo, QStringLiteral("CADASTRAL"), QStringLiteral("BANCO ZELT"),
                           QStringLiteral("12345678000195"), dados);
    }
};

TEST_F(Lgpd, ABatchTravelsAsCompactJsonWithOnlyQuoteBackslashAndNulEscaped)
{
    dm.CriaLogLgpd(1);
    const QString dados = dm.MontaDadosEnviadosLgpd(QStringLiteral("José \"Zé\" da Silva"), QStringLiteral("Rua A\\B, 10\r\nfundos"),
                                                    QStringLiteral("São Paulo"), QStringLiteral("Centro/Sul"), QStringLiteral("SP"),
                                                    QString(QChar(0)) + QStringLiteral("01000-000"), QString());
    // The members stay in the order given. A QJsonObject would sort them and put Bairro first.
    EXPECT_EQ(dados.toUtf8(), QByteArray("{\"Nome\":\"José \\\"Zé\\\" da Silva\",\"Endereco\":\"Rua A\\\\B, 10\r\nfundos\","
                                         "\"Cidade\":\"São Paulo\",\"Bairro\":\"Centro/Sul\",\"UF\":\"SP\",\"Cep\":\"\\u000001000-000\","
                                         "\"Telefone\":\"\"}"));
    Adiciona(1, QStringLiteral("FINANCIAMENTO"), dados);
    // Each entry takes the time at which it is added, so moving the clock here changes only the
    // second one.
    relogio = EncodeDate(2026, 3, 16);  // midnight: the date alone
    Adiciona(1, QStringLiteral("SEGURO"), QString());

    ASSERT_TRUE(dm.EnviaLogLgpd(1));
    ASSERT_EQ(web.lotesLgpd().size(), 1);
    // Sequencia is 0 in both entries. The position in the Filtro array is what shows their order.
    const QByteArray capa1 = "{\"Sequencia\":0,\"Empresa\":1,\"Revenda\":2,\"Usuario\":7,\"DataEnvio\":\"2026-03-15 14:30:05\","
                             "\"Cliente\":4512,\"Processo\":\"FINANCIAMENTO\"}";
    const QByteArray capa2 = "{\"Sequencia\":0,\"Empresa\":1,\"Revenda\":2,\"Usuario\":7,\"DataEnvio\":\"2026-03-16\","
                             "\"Cliente\":4512,\"Processo\":\"SEGURO\"}";
    const QByteArray item = ",\"Instituicao\":\"BANCO ZELT\",\"Cnpj\":\"12345678000195\",\"TipoDeInformacao\":\"CADASTRAL\"}";
    EXPECT_EQ(web.lotesLgpd()[0].toStdString(), ("{\"Filtro\":[{\"Capa\":" + capa1 + ",\"Item\":{\"DadosEnviados\":[" + dados.toUtf8() +
                                                  "]" + item + "},{\"Capa\":" + capa2 + ",\"Item\":{\"DadosEnviados\":[]" + item + "}]}")
                                                     .toStdString());
    const ServidorWeb::Requisicao& envio = web.requisicoes().last();
    EXPECT_EQ(envio.metodo, QByteArray("POST"));
    EXPECT_EQ(envio.rota, QStringLiteral("/GerLogLgpd/Gravar"));
    EXPECT_TRUE(envio.temCabecalho("Authorization"));
    EXPECT_FALSE(dm.LogContainer);  // the last batch went: no dictionary left
}

TEST_F(Lgpd, BatchesLiveByKeyUntilTheirSendWhetherItGoesOrNot)
{
    Adiciona(1, QStringLiteral("ANTES"), QString());  // nothing before the first CriaLogLgpd
    EXPECT_FALSE(dm.LogContainer);

    dm.CriaLogLgpd(1);
    Adiciona(2, QStringLiteral("DOIS"), QString());  // batch 2 made by the add itself
    EXPECT_FALSE(dm.EnviaLogLgpd(3));                // no such batch: the others stay
    ASSERT_TRUE(dm.LogContainer);
    // Key 3 was unknown, so the failed send removed neither batch 1 nor batch 2.
    EXPECT_EQ(dm.LogContainer->size(), 2u);

    EXPECT_FALSE(dm.EnviaLogLgpd(1));  // empty batch: not sent, but discarded
    EXPECT_EQ(dm.LogContainer->count(1), 0u);
    EXPECT_TRUE(web.lotesLgpd().isEmpty());

    web.falhaLogLgpd(true);
    EXPECT_FALSE(dm.EnviaLogLgpd(2));  // refused by the web API: false, and the batch is gone
    // The server records the batch even when it refuses it, so the count shows that the send was
    // really attempted.
    EXPECT_EQ(web.lotesLgpd().size(), 1);
    EXPECT_FALSE(dm.LogContainer);
    web.falhaLogLgpd(false);
    EXPECT_FALSE(dm.EnviaLogLgpd(2));  // no retry
    // The count has not moved, so the second call sent nothing: the entries of a refused batch are
    // lost unless the caller adds them again.
    EXPECT_EQ(web.lotesLgpd().size(), 1);
}

TEST_F(Lgpd, DisclosedDataComesBackFromItsJsonOrIsLeftOut)
{
    // The data is parsed again when it is added, and only an object is accepted. The array [1,2]
    // is valid JSON but is left out just like the malformed and the empty text, and the entry
    // still goes with an empty list.
    struct Caso {
        QString json;
        const char* dadosEsperados;
    } casos[] = {
        {dm.MontaDadosEnviadosLgpd(QStringLiteral("Ana"), QStringLiteral("Rua 1"), QStringLiteral("Porto Alegre"), QStringLiteral("Bom Fim"),
                                   QStringLiteral("RS"), QStringLiteral("90000-000"), QStringLiteral("(51) 3333-0000")),
         "[{\"Nome\":\"Ana\",\"Endereco\":\"Rua 1\",\"Cidade\":\"Porto Alegre\",\"Bairro\":\"Bom Fim\",\"UF\":\"RS\","
         "\"Cep\":\"90000-000\",\"Telefone\":\"(51) 3333-0000\"}]"},
        {QStringLiteral("{\"Nome\":\"Ana\""), "[]"},  // malformed: the entry goes without it
        {QStringLiteral("[1,2]"), "[]"},
        {QString(), "[]"},
    };
    for (const Caso& c : casos) {
        // A send discards its batch, so every case starts key 9 afresh and last() always refers to
        // the entry just added.
        dm.CriaLogLgpd(9);
        Adiciona(9, QStringLiteral("P"), c.json);
        ASSERT_TRUE(dm.EnviaLogLgpd(9)) << c.json.toStdString();
        EXPECT_TRUE(web.lotesLgpd().last().contains(QByteArray("\"DadosEnviados\":") + c.dadosEsperados)) << c.json.toStdString();
    }
}

}  // namespace
}  // namespace geral
