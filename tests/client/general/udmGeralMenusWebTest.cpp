// Web menus of the general data module against the web API stand-in: the
// external-login token byte for byte, the browser's program and arguments,
// the menu control at login, the web menu list and its cache, the released
// menus, the web-only list and the build age of the web application.
#include "tests/client/general/GeralFixture.h"

#include <QJsonObject>

#include "platform/data/DateTime.h"
#include "platform/os/Browser.h"
#include "platform/os/Desktop.h"
#include "server/web/ServidorWeb.h"

namespace geral {
namespace {

using server::ServidorWeb;

// One browser start as the launcher hook receives it. The hook starts no process, so the tests
// read the program and its arguments from these records.
struct Inicio {
    QString programa;
    QStringList argumentos;
};

class MenusWeb : public Geral {
protected:
    ServidorWeb web;
    QString base;
    QList<Inicio> inicios;

    void SetUp() override
    {
        // The server must be listening before its base address is read; a zero result ends the
        // setup here and the test body does not run.
        ASSERT_NE(web.escuta(), 0);
        base = web.enderecoBase();
        cliente.apl.SetAPIZeltDMS(base);
        cliente.apl.SetURLZeltDMS(QStringLiteral("http://web/ZeltDMSPrincipal"));
        cliente.apl.SetLoginUsuario(QStringLiteral("zelt"));
        cliente.apl.SetsPbSenhaUsuario(QStringLiteral("s3nha"));
        // These must match the login and password given to the client just above.
        web.defineCredenciais(QStringLiteral("zelt"), QStringLiteral("s3nha"));
        // Returning true tells the caller that the start succeeded. The lambda captures this
        // fixture and appends in call order, so inicios[0] is the first start.
        os::setBrowserLauncher([this](const QString& p, const QStringList& a, qint64*) {
            inicios.append({p, a});
            return true;
        });
    }
    // The hook is held outside the fixture but captures it, so it has to be dropped before the
    // fixture is destroyed.
    void TearDown() override { os::setBrowserLauncher(nullptr); }

    // The JSON inside a token.
    static QString Json(const QString& token)
    {
        // The encoder puts CR LF after full lines of 76 characters; they are taken out before
        // decoding, and the bytes are read as UTF-8.
        QString limpo = token;
        limpo.remove(QStringLiteral("\r\n"));
        return QString::fromUtf8(QByteArray::fromBase64(limpo.toLatin1()));
    }
    // Cuts out what follows "token=" (6 characters) up to the next '&', or to the end. Base64 has
    // no '&', so the cut cannot fall inside the token. The argument must contain "token=":
    // otherwise indexOf gives -1 and the text would be taken from position 5.
    static QString TokenDe(const QString& argumento)
    {
        const qsizetype i = argumento.indexOf(QStringLiteral("token="));
        QString token = argumento.mid(i + 6);
        const qsizetype fim = token.indexOf(u'&');
        return fim < 0 ? token : token.left(fim);
    }
    // Counts the recorded requests whose route contains the fragment, each match adding 1.
    // Matching a fragment keeps the query string out of the comparison.
    int Pedidos(const QString& trecho)
    {
        int n = 0;
        for (const auto& r : web.requisicoes())
            n += r.rota.contains(trecho);
        return n;
    }
};

TEST_F(MenusWeb, Base64BreaksAfterEveryFullLineTheLastOneIncluded)
{
    // The break follows 57 whole input bytes, not 76 output characters. 55 and 56 bytes also give
    // 76 characters, because padding fills the 19th group of four, yet no break follows. 57 bytes
    // give 76 and a break, 58 give 80 characters split as 76 and 4, and 114 give two full lines,
    // each with its break.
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
        // Splitting at LF leaves the CR on the parts that a break follows, so it is subtracted
        // there but not on the last part. Output ending in a break yields a last part of length 0.
        for (qsizetype i = 0; i < partes.size(); ++i)
            tamanhos << int(partes[i].size() - (i + 1 < partes.size() && partes[i].endsWith('\r') ? 1 : 0));
        EXPECT_EQ(tamanhos, c.linhas) << c.bytes;
        EXPECT_EQ(saida.endsWith("\r\n"), c.terminaComQuebra) << c.bytes;
        QByteArray limpo = saida;
        limpo.replace("\r\n", "");
        EXPECT_EQ(QByteArray::fromBase64(limpo), QByteArray(c.bytes, 'a'));
    }
}

TEST_F(MenusWeb, JsonEscapesOnlyQuoteBackslashAndNul)
{
    // A line break and a tab go through raw, where a standard JSON writer would escape them.
    // Replacing the function with such a writer would change the token's bytes, which is why whole
    // strings are compared.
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
    // QJsonObject keeps its keys sorted, so Ok comes out first whatever the order of insertion,
    // and 100.0 is written without a fraction.
    EXPECT_EQ(general::jsonExternalLogin(QJsonObject{{QStringLiteral("Valor"), 10.5}, {QStringLiteral("ValorTotal"), 100.0},
                                                     {QStringLiteral("Ok"), true}}),
              QStringLiteral(R"({"Ok":true,"Valor":10.5,"ValorTotal":100})"));
}

TEST_F(MenusWeb, TokenCarriesTheSessionAndThePasswordAsTyped)
{
    // The password mixes the two escaped characters with three that must stay as typed: a line
    // break, a slash and an accented letter.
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
        // With nullopt the argument has no urlParams at all. A single value is put between
        // brackets unquoted, giving [x=1]; several are quoted, and empty ones are dropped, so "a",
        // "" and "b" give ["a","b"].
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
        // Emptied per case, so that the size check below counts one start and index 0 is this
        // case's own.
        inicios.clear();
        cliente.apl.SetNavegadorPadrao(c.navegador);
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
            // The 11 skips "&urlParams=". Reading on to the end of the argument requires urlParams
            // to be its last part, and Json can decode it because it is Base64 like the token.
            EXPECT_EQ(Json(arg.mid(i + 11)), c.urlParams);
        }
    }
}

TEST_F(MenusWeb, PlainBrowserStartCarriesNoToken)
{
    os::setBrowserCommand(QStringLiteral("/opt/navegador"));
    dm.AbrirNavegador(QStringLiteral("http://web/x"), QStringLiteral("?a=1"));
    // An empty command brings back chrome.exe for the second start, and also keeps the override
    // from reaching later tests.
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
    // A system is set now, but GER_CONTROLE_MENU has no row that enables the control.
    EXPECT_FALSE(dm.AbrirWebControleMenus());
    EXPECT_TRUE(inicios.isEmpty());

    // The row takes effect on the very next call, so the refusal just before it was not
    // remembered.
    conexao.ExecutaDML(QStringLiteral("insert into GER_CONTROLE_MENU (ID, EMPRESA, REVENDA, MENU) values (1, 1, 1, 70000)"));
    EXPECT_TRUE(dm.AbrirWebControleMenus());
    // The call itself picks the application from the system, FO giving ZeltDMSOficina, and leaves
    // it in sPvAplicacaoWeb, from which the address is built.
    EXPECT_EQ(dm.sPvAplicacaoWeb, QStringLiteral("ZeltDMSOficina"));
    ASSERT_EQ(inicios.size(), 1);
    EXPECT_TRUE(inicios[0].argumentos[0].startsWith(QStringLiteral("--app=http://web/ZeltDMSOficina/#/externallogin?token=")));

    // The enabling row is still there, so this refusal comes from the system alone.
    cliente.apl.SetSistema(QStringLiteral("VEP"));
    EXPECT_FALSE(dm.AbrirWebControleMenus());
}

TEST_F(MenusWeb, WebMenuListIsKeptPerCompanyDealershipAndUser)
{
    const QString rota = QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/");
    web.defineResposta(rota, {200, "application/json; charset=utf-8",
                              R"([{"menu":"20300","menuPai":"20000","desMenu":"Painel","rota":"painel","aplicacao":"ZeltDMSVeiculos"}])"});
    // The stand-in keeps the query's values masked: the values sent are seen as they arrive.
    QString enviada;
    // The observer writes to a local variable by reference, so requests may arrive only while this
    // test body is running.
    web.defineObservador([&](const ServidorWeb::Requisicao& r) { enviada = r.rota; });
    EXPECT_TRUE(dm.MenuDisponivelWEB(20300, 20000));
    EXPECT_EQ(dm.sPvAplicacaoWeb, QStringLiteral("ZeltDMSVeiculos"));
    EXPECT_EQ(enviada, rota + QStringLiteral("?empresa=1&revenda=1&usuario=1&menupai=20000"));
    EXPECT_EQ(web.requisicoes().last().rota, rota + QStringLiteral("?empresa=***&revenda=***&usuario=***&menupai=***"));
    // The stand-in keeps no usable token.
    EXPECT_EQ(web.requisicoes().last().cabecalho("Authorization"), QByteArray("Bearer ***"));
    // Another parent reuses the list.
    EXPECT_FALSE(dm.MenuDisponivelWEB(30805, 30000));
    // A menu that is not in the list also clears the application left by the earlier hit, so a
    // later opening cannot inherit it.
    EXPECT_EQ(dm.sPvAplicacaoWeb, QString());
    EXPECT_EQ(Pedidos(rota), 1);
    // Another user fetches again, without the parent when it is 0.
    cliente.apl.SetUsuario(2);
    EXPECT_TRUE(dm.MenuDisponivelWEB(20300, 0));
    EXPECT_EQ(enviada, rota + QStringLiteral("?empresa=1&revenda=1&usuario=2"));
    EXPECT_EQ(Pedidos(rota), 2);
}

TEST_F(MenusWeb, FailedFetchSaysSoAndStaysEmptyUntilTheUserChanges)
{
    const QString rota = QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/");
    web.defineResposta(rota, {500, "application/json", R"("falhou")"});
    // One message is queued for two calls. The failed fetch leaves an empty list that counts as
    // loaded, so the second call neither asks the server again nor shows anything.
    dialogos.expectMessage(QStringLiteral("Falha ao carregar os menus Web."), mrOk);
    EXPECT_FALSE(dm.MenuDisponivelWEB(20300, 0));
    EXPECT_FALSE(dm.MenuDisponivelWEB(20300, 0));
    EXPECT_EQ(Pedidos(rota), 1);
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(MenusWeb, WithoutAWebAddressOnlyTheWebOnlyListDecides)
{
    cliente.apl.SetURLZeltDMS(QString());
    EXPECT_FALSE(dm.MenuDisponivelWEB(20300, 0));
    EXPECT_FALSE(dm.ForcarAberturaMenuWEB(20300));
    EXPECT_TRUE(web.requisicoes().isEmpty());

    struct Caso {
        int menu;
        // resposta is what the call returns and mensagem whether it shows the notice. True does
        // not mean that a browser started: 15020 and 113020 return true with the notice alone.
        bool resposta, mensagem;
    } casos[] = {{15020, true, true}, {113020, true, true}, {20301, false, false}, {10000, false, false}};
    for (const Caso& c : casos) {
        if (c.mensagem)
            dialogos.expectMessage(QStringLiteral("Este menu só pode ser acessado através do Zelt DMS (Web).\r\n"
                                                  "Contate o administrador do sistema solicitando a instalação/atualização."),
                                   mrOk);
        EXPECT_EQ(dm.VerificaMenuWebEAbreNavegador(c.menu, true, 0), c.resposta) << c.menu;
    }
    EXPECT_TRUE(inicios.isEmpty());
}

TEST_F(MenusWeb, ReleasedMenuOpensInTheBrowser)
{
    // The web list is empty, so the answers below can come only from the privileges in
    // GER_USUARIO_MENU, where 'L' releases a menu and 'N' does not.
    web.defineResposta(QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/"), {200, "application/json", "[]"});
    conexao.ExecutaDML(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, MENU, USUARIO, PRIVILEGIO) values (1, 1, 61234, 1, 'L')"));
    conexao.ExecutaDML(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, MENU, USUARIO, PRIVILEGIO) values (1, 1, 61235, 1, 'N')"));
    EXPECT_TRUE(dm.ForcarAberturaMenuWEB(61234));
    EXPECT_FALSE(dm.ForcarAberturaMenuWEB(61235));
    EXPECT_TRUE(dm.VerificaMenuWebEAbreNavegador(61234, true, 0));
    ASSERT_EQ(inicios.size(), 1);
    EXPECT_TRUE(Json(TokenDe(inicios[0].argumentos[0])).contains(QStringLiteral("\"pathFrontend\":\"61234\"")));
    // With false as the second argument the menu is still reported as a web menu, but nothing is
    // opened, so the count stays at 1.
    EXPECT_TRUE(dm.VerificaMenuWebEAbreNavegador(61234, false, 0));
    EXPECT_EQ(inicios.size(), 1);
}

TEST_F(MenusWeb, BuildOlderThanTenDaysIsOutdated)
{
    // The session's clock reads the process's connection module.
    TdmConexao* anterior = std::exchange(dmConexao, &conexao);
    cliente.apl.SetDataProcessamento(EncodeDate(2026, 3, 21));
    // The digits before the dot are the build date, and the dot with its number may be missing.
    // Against 21 March 2026, 20260311 is exactly 10 days old and still current; 20260310 is 11
    // days old and outdated.
    struct Caso {
        const char* versao;
        bool desatualizado;
    } casos[] = {{"20260311.1", false}, {"20260310.7", true}, {"20260321", false}};
    for (const Caso& c : casos) {
        web.defineResposta(QStringLiteral("/Geral/InfoAplicacao/Obter"),
                           {200, "application/json", QByteArray(R"({"versaoBuildAplicacao":")") + c.versao + "\"}"});
        EXPECT_EQ(dm.ZeltDMSWebDesatualizado(), c.desatualizado) << c.versao;
    }
    // conexao belongs to the fixture, so the global pointer must not keep it after the test. The
    // loop uses EXPECT rather than ASSERT, so a failed check still gets here.
    dmConexao = anterior;
}

TEST_F(MenusWeb, UnreadableBuildIsLoggedAndNotOutdated)
{
    QStringList registros;
    // Joins the form, the message and the last flag. The error text is reduced to "e" when there
    // is one, so the test does not depend on its wording.
    general::servicosGeral().gravaLogErro = [&](int, const QString& form, const QString& e, const QString&, const QString& msg, int,
                                                int, const QString& zelt) {
        registros << form + u'|' + msg + u'|' + zelt + u'|' + (e.isEmpty() ? QString() : QStringLiteral("e"));
        return true;
    };
    web.defineResposta(QStringLiteral("/Geral/InfoAplicacao/Obter"), {200, "application/json", R"({"versaoBuildAplicacao":"abc"})"});
    // "abc" gives no date to compare; the call logs the failure and answers false instead of
    // reporting an old build.
    EXPECT_FALSE(dm.ZeltDMSWebDesatualizado());
    EXPECT_EQ(registros, QStringList{QStringLiteral("udmGeral|Não foi possível verificar a versão do Zelt DMS Web na abertura do "
                                                    "programa.|N|e")});
}

}  // namespace
}  // namespace geral
