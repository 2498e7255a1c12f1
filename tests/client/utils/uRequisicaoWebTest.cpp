#include "client/utils/uRequisicaoWeb.h"
#include "platform/data/ClientDataSet.h"
#include "server/web/ServidorWeb.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using server::ServidorWeb;

namespace {

class RequisicaoWeb : public ::testing::Test {
protected:
    void SetUp() override
    {
        servidor.defineCredenciais(QStringLiteral("joao"), QStringLiteral("s3nh@"));
        ASSERT_NE(servidor.escuta(), 0);
        base = servidor.enderecoBase();
        CabecalhosRequisicao.clear();
        StatusRequisicao = 200;
    }
    void TearDown() override { CabecalhosRequisicao.clear(); }

    QString autenticada(const QString& rota, const QString& metodo, const QString& corpo,
                        QIODevice* stream = nullptr)
    {
        QString resposta = QStringLiteral("lixo");
        ExecutaRequisicaoAutenticada(base, rota, metodo, corpo, QStringLiteral("joao"), QStringLiteral("s3nh@"),
                                     42, stream, resposta);
        return resposta;
    }

    ServidorWeb servidor;
    QString base;
};

TEST_F(RequisicaoWeb, TokenIsAskedWithTheFormOfTheClientCredentialsGrant)
{
    const QString autorizacao = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@"));
    ASSERT_TRUE(autorizacao.startsWith(QStringLiteral("Bearer ")));
    EXPECT_GT(autorizacao.size(), 20);

    ASSERT_EQ(servidor.requisicoes().size(), 1);
    const ServidorWeb::Requisicao& r = servidor.requisicoes()[0];
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.rota, QStringLiteral("/token"));
    ASSERT_EQ(r.formulario.size(), 3);
    EXPECT_EQ(r.formulario[0].nome, QStringLiteral("username"));
    EXPECT_EQ(r.formulario[0].valor, "joao");
    EXPECT_EQ(r.formulario[1].nome, QStringLiteral("password"));
    EXPECT_EQ(r.formulario[1].cabecalho("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.formulario[1].cabecalho("Content-Transfer-Encoding"), "8bit");
    EXPECT_EQ(r.formulario[2].nome, QStringLiteral("grant_type"));
    EXPECT_EQ(r.formulario[2].valor, "client_credentials");
}

TEST_F(RequisicaoWeb, ARefusedLoginOrAnAnswerThatIsNoTokenIsAnError)
{
    try {
        BuscaToken(base, QStringLiteral("joao"), QStringLiteral("errada"));
        FAIL() << "no error";
    } catch (const utils::EHTTPProtocolo& e) {
        EXPECT_EQ(e.ErrorCode, 401);
        EXPECT_FALSE(e.Message.contains(QStringLiteral("errada")));
    }
    for (const QByteArray& corpo : {QByteArray("[1,2]"), QByteArray("{\"access_token\":\"abc\"}"),
                                   QByteArray("{\"token_type\":\"Bearer\",\"access_token\":7}"),
                                   QByteArray("nada")}) {
        servidor.defineRespostaToken({200, "application/json", corpo});
        EXPECT_THROW(BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")), Exception)
            << corpo.toStdString();
    }
}

TEST_F(RequisicaoWeb, AuthenticatedRequestsCarryTokenAndUserAndLeaveNoHeadersBehind)
{
    struct Caso {
        const char* metodo;
        QString respostaEsperada;
    };
    const QString corpo = QStringLiteral("{\"descrição\":\"ação\"}");
    const Caso casos[] = {
        {"GET", QStringLiteral("{}")},  // a GET sends no body; the stand-in answers "{}"
        {"POST", corpo},
        {"PUT", corpo},
        {"DELETE", QString()},  // the answer of a DELETE is not returned
    };
    for (const Caso& c : casos) {
        servidor.limpaRequisicoes();
        EXPECT_EQ(autenticada(QStringLiteral("api/movimento/1/2"), QString::fromLatin1(c.metodo), corpo),
                  c.respostaEsperada)
            << c.metodo;
        EXPECT_EQ(StatusRequisicao, 200);
        EXPECT_TRUE(CabecalhosRequisicao.isEmpty());
        ASSERT_EQ(servidor.requisicoes().size(), 2) << c.metodo;
        const ServidorWeb::Requisicao& r = servidor.requisicoes()[1];
        EXPECT_EQ(r.metodo, QByteArray(c.metodo));
        EXPECT_EQ(r.rota, QStringLiteral("/api/movimento/1/2"));
        EXPECT_TRUE(r.cabecalho("Authorization").startsWith("Bearer "));
        EXPECT_EQ(r.cabecalho("CodUser"), "42");
        EXPECT_EQ(r.cabecalho("Accept"), "application/json");
        if (QByteArray(c.metodo) != "GET") {  // a DELETE given a body sends it too
            EXPECT_EQ(r.cabecalho("Content-Type"), "application/json");
            EXPECT_EQ(r.corpo, corpo.toUtf8());
        }
    }
}

TEST_F(RequisicaoWeb, AResponseStreamTakesTheAnswerOfGetAndPost)
{
    servidor.defineResposta(QStringLiteral("/api/arquivo"), {200, "application/json", "{\"linhas\":3}"});
    for (const char* metodo : {"GET", "POST"}) {
        QByteArray recebido;
        QBuffer stream(&recebido);
        stream.open(QIODevice::WriteOnly);
        EXPECT_EQ(autenticada(QStringLiteral("api/arquivo"), QString::fromLatin1(metodo), QString(), &stream),
                  QString());
        EXPECT_EQ(recebido, "{\"linhas\":3}") << metodo;
    }
}

TEST_F(RequisicaoWeb, StatusOfTheLastRequestIsKeptAlsoWhenItFails)
{
    servidor.defineResposta(QStringLiteral("/api/vazio"), {204, "application/json", QByteArray()});
    EXPECT_EQ(autenticada(QStringLiteral("api/vazio"), QStringLiteral("PUT"), QStringLiteral("{}")), QString());
    EXPECT_EQ(StatusRequisicao, 204);

    servidor.defineResposta(QStringLiteral("/api/erro"), {500, "application/json", "{\"message\":\"falhou\"}"});
    try {
        autenticada(QStringLiteral("api/erro"), QStringLiteral("POST"), QStringLiteral("{}"));
        FAIL() << "no error";
    } catch (const utils::EHTTPProtocolo& e) {
        EXPECT_EQ(e.ErrorCode, 500);
        EXPECT_EQ(e.ErrorMessage, QStringLiteral("{\"message\":\"falhou\"}"));
    }
    EXPECT_EQ(StatusRequisicao, 500);
    EXPECT_TRUE(CabecalhosRequisicao.isEmpty());  // cleared although the request failed
}

TEST_F(RequisicaoWeb, APlainRequestAfterAnAuthenticatedOneSendsNoCredentials)
{
    autenticada(QStringLiteral("api/x"), QStringLiteral("GET"), QString());
    servidor.limpaRequisicoes();
    QString resposta;
    try {
        ExecutaRequisicao(base + QStringLiteral("/api/x"), QStringLiteral("GET"), QString(), true,
                          QStringLiteral("application/json"), nullptr, resposta);
        FAIL() << "the stand-in accepted a request without a token";
    } catch (const utils::EHTTPProtocolo& e) {
        EXPECT_EQ(e.ErrorCode, 401);
    }
    EXPECT_EQ(StatusRequisicao, 401);
    // Refused, so kept as a head beside the requests served.
    EXPECT_TRUE(servidor.requisicoes().isEmpty());
    ASSERT_EQ(servidor.recusadas().size(), 1);
    EXPECT_FALSE(servidor.recusadas()[0].temCabecalho("Authorization"));
    EXPECT_FALSE(servidor.recusadas()[0].temCabecalho("CodUser"));
}

TEST_F(RequisicaoWeb, WithoutTheUtf8FlagTheBodyAndAGetAnswerAreWindows1252)
{
    CabecalhosRequisicao = {{"Authorization", BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8()}};
    servidor.defineResposta(QStringLiteral("/api/ansi"), {200, "text/plain", "cora\xe7\xe3o"});
    QString resposta;
    ExecutaRequisicao(base + QStringLiteral("/api/ansi"), QStringLiteral("GET"), QString(), false,
                      QStringLiteral("text/plain"), nullptr, resposta);
    EXPECT_EQ(resposta, QStringLiteral("coração"));
    ExecutaRequisicao(base + QStringLiteral("/api/eco"), QStringLiteral("POST"), QStringLiteral("ação"), false,
                      QStringLiteral("text/plain"), nullptr, resposta);
    EXPECT_EQ(servidor.requisicoes().last().corpo, QByteArray("a\xe7\xe3o"));
}

TEST_F(RequisicaoWeb, UnknownMethodsAndUnreachableServersAreErrors)
{
    QString resposta;
    EXPECT_THROW(ExecutaRequisicao(base + QStringLiteral("/api/x"), QStringLiteral("PATCH"), QString(), true,
                                   QStringLiteral("application/json"), nullptr, resposta),
                 Exception);
    EXPECT_TRUE(servidor.requisicoes().isEmpty());

    // A port that was free a moment ago: nobody listens there.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const quint16 porta = livre.serverPort();
    livre.close();
    StatusRequisicao = 200;
    EXPECT_THROW(ExecutaRequisicao(QStringLiteral("http://127.0.0.1:%1/x").arg(porta), QStringLiteral("GET"),
                                   QString(), true, QStringLiteral("application/json"), nullptr, resposta),
                 utils::EHTTPConexao);
    EXPECT_EQ(StatusRequisicao, -1);

    // TLS against a server that speaks plain HTTP fails the handshake.
    EXPECT_THROW(BuscaToken(QStringLiteral("https://127.0.0.1:%1").arg(servidor.porta()), QStringLiteral("joao"),
                            QStringLiteral("s3nh@")),
                 utils::EHTTPConexao);
}

TEST_F(RequisicaoWeb, ARequestStartedWhileAnotherWaitsIsRefused)
{
    // A timer fires inside the wait of the authenticated request and tries a request of its own.
    bool recusada = false;
    QTimer::singleShot(0, [&] {
        QString r;
        try {
            ExecutaRequisicao(base + QStringLiteral("/api/outra"), QStringLiteral("GET"), QString(), true,
                              QStringLiteral("application/json"), nullptr, r);
        } catch (const Exception&) {
            recusada = true;
        }
    });
    autenticada(QStringLiteral("api/x"), QStringLiteral("GET"), QString());
    EXPECT_TRUE(recusada);
    for (const ServidorWeb::Requisicao& r : servidor.requisicoes())
        EXPECT_NE(r.rota, QStringLiteral("/api/outra"));
    EXPECT_TRUE(CabecalhosRequisicao.isEmpty());
    // The next request, no longer overlapping, goes through.
    EXPECT_EQ(autenticada(QStringLiteral("api/x"), QStringLiteral("GET"), QString()), QStringLiteral("{}"));
}

TEST(TRetornoAutenticacaoZeltDMS, JsonKeepsTheDeclarationOrder)
{
    TRetornoAutenticacaoZeltDMS r;
    r.access_token = QStringLiteral("abc");
    r.expires_in = 3600;
    r.token_type = QStringLiteral("Bearer");
    EXPECT_EQ(utils::json::texto(r.ToJson()),
              QStringLiteral(R"({"access_token":"abc","expires_in":3600,"token_type":"Bearer"})"));
    const TRetornoAutenticacaoZeltDMS lido = TRetornoAutenticacaoZeltDMS::FromJson(utils::json::texto(r.ToJson()));
    EXPECT_EQ(lido.access_token, r.access_token);
    EXPECT_EQ(lido.expires_in, 3600);
    EXPECT_EQ(lido.token_type, r.token_type);
}

TEST(JSONParaDataSet, ReadsTableConditionActionAndRows)
{
    std::unique_ptr<TClientDataSet> ds;
    QString tabela, condicao, acao;
    JSONParaDataSet(QStringLiteral(R"({"tabela":"MCC_MOVIMENTO","where":"EMPRESA,REVENDA","acao":"U",)"
                                   R"("dataset":[{"EMPRESA":1,"NOME":"Ação","VALOR":10},)"
                                   R"({"EMPRESA":2,"NOME":null,"VALOR":2.5,"ATIVO":true}]})"),
                    ds, tabela, condicao, acao);
    EXPECT_EQ(tabela, QStringLiteral("MCC_MOVIMENTO"));
    EXPECT_EQ(condicao, QStringLiteral("EMPRESA,REVENDA"));
    EXPECT_EQ(acao, QStringLiteral("U"));
    ASSERT_TRUE(ds);
    ASSERT_EQ(ds->FieldCount(), 4);
    EXPECT_EQ(ds->Fields(0).FieldName, QStringLiteral("EMPRESA"));
    EXPECT_EQ(ds->Fields(3).FieldName, QStringLiteral("ATIVO"));
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("A??o"));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("VALOR")).AsFloat(), 10.0);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ATIVO")).IsNull());
    ds->Next();
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("NOME")).IsNull());
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("VALOR")).AsFloat(), 2.5);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ATIVO")).AsBoolean());
}

TEST(JSONParaDataSet, EmptyRowsMissingMembersAndBadMessages)
{
    std::unique_ptr<TClientDataSet> ds;
    QString tabela, condicao = QStringLiteral("x"), acao = QStringLiteral("y");
    JSONParaDataSet(QStringLiteral(R"({"tabela":"T","dataset":[]})"), ds, tabela, condicao, acao);
    EXPECT_EQ(tabela, QStringLiteral("T"));
    EXPECT_EQ(condicao, QString());
    EXPECT_EQ(acao, QString());
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->FieldCount(), 0);

    for (const char* ruim : {R"({"where":"A","dataset":[]})", "[1]", "{tabela", R"({"tabela":"T","dataset":[1]})"})
        EXPECT_THROW(JSONParaDataSet(QString::fromLatin1(ruim), ds, tabela, condicao, acao), Exception) << ruim;
}

}  // namespace
