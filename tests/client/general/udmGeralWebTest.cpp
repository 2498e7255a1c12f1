// The general data module's requests to the web API stand-in on loopback: the
// plain and the signed request, the monitor lines with credentials masked, the
// reply normaliser and the system-log hand-over.
#include "tests/client/general/GeralFixture.h"

#include "client/utils/uQVUtils.h"
#include "server/web/ServidorWeb.h"

namespace geral {
namespace {

using server::ServidorWeb;

class Web : public Geral {
protected:
    ServidorWeb web;
    QString base;

    void SetUp() override
    {
        ASSERT_NE(web.escuta(), 0);
        base = web.enderecoBase();
        cliente.apl.SetAPIZeltDMS(base);
        cliente.apl.SetLoginUsuario(QStringLiteral("zelt"));
    }
    QStringList Monitor()
    {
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
    EXPECT_FALSE(web.requisicoes()[0].temCabecalho("Authorization"));
    EXPECT_EQ(Monitor(), (QStringList{QStringLiteral("POST - ") + base + rota, QStringLiteral("Request: { \"Token\": \"***\" }"),
                                      QStringLiteral("Response: true")}));
}

TEST_F(Web, MaskedMembersAreThoseNamedForTokensAndPasswords)
{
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
    cliente.conexao.ExecutaDML(QStringLiteral("update GER_USUARIO set SENHA = '%1' where USUARIO = 1").arg(Cript(QStringLiteral("s3nha"))));
    web.defineCredenciais(QStringLiteral("zelt"), QStringLiteral("s3nha"));
    web.defineResposta(QStringLiteral("/Geral/Menus"), {200, "application/json; charset=utf-8", R"([{"menu":1}])"});
    EXPECT_EQ(dm.RequisicaoJSON(base + QStringLiteral("/Geral/Menus"), QStringLiteral("GET"), QString(), true, true),
              QStringLiteral(R"([{"menu":1}])"));
    EXPECT_EQ(cliente.apl.sPbSenhaUsuario(), QStringLiteral("s3nha"));
    ASSERT_EQ(web.requisicoes().size(), 2);
    EXPECT_EQ(web.requisicoes()[0].rota, QStringLiteral("/token"));
    EXPECT_EQ(web.requisicoes()[1].rota, QStringLiteral("/Geral/Menus"));
    EXPECT_EQ(web.requisicoes()[1].cabecalho("CodUser"), QByteArray("1"));

    // An address outside the base is taken whole as the route.
    web.limpaRequisicoes();
    dm.RequisicaoJSON(QStringLiteral("Fiscal/Impostos"), QStringLiteral("POST"), QStringLiteral("{}"), true, true);
    EXPECT_EQ(web.requisicoes().last().rota, QStringLiteral("/Fiscal/Impostos"));
}

TEST_F(Web, WithoutAStoredPasswordTheTokenIsAskedWithAnEmptyOne)
{
    cliente.apl.SetUsuario(99999);
    web.defineCredenciais(QStringLiteral("zelt"), QString());
    EXPECT_EQ(dm.RequisicaoJSON(base + QStringLiteral("/Eco"), QStringLiteral("POST"), QStringLiteral("{\"a\":1}"), true, true),
              QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(cliente.apl.sPbSenhaUsuario(), QString());
    EXPECT_EQ(web.requisicoes().last().cabecalho("CodUser"), QByteArray("99999"));
}

TEST_F(Web, AnErrorStatusReachesTheCaller)
{
    web.defineRotaPublica(QStringLiteral("/Falha"), {500, "application/json", R"("Falha\r\nno servidor")"});
    EXPECT_ANY_THROW(dm.RequisicaoJSON(base + QStringLiteral("/Falha"), QStringLiteral("GET"), QString(), true, false));
}

TEST_F(Web, RepliesAreUnquotedAndTheirLineBreaksRestored)
{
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
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.argumentos.at(i).toInteger(), QList<int>({1, 2, 10, 4, 5, 6}).at(i));
    EXPECT_EQ(c.argumentos.at(6).toString(), QStringLiteral("Exportação concluída"));
}

}  // namespace
}  // namespace geral
