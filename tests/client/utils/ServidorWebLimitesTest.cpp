// The web API stand-in under hostile use: bodies refused from the head before
// they are read (pipelined requests too), tokens refused past their lifetime, a bounded history of the
// requests it served, and the token route's password checks at one rate per
// address, each refusal logged.
#include "tests/client/utils/ServidorWebFixture.h"

using server::ServidorWeb;

namespace {

using teste::Cliente;
using teste::Pedido;
using teste::Resposta;
using teste::Separa;
using ServidorWebLimites = teste::ServidorWebFixture;

TEST_F(ServidorWebLimites, BodiesOverTheLimitAndWithoutATokenAreRefusedFromTheHead)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    // Only heads are sent: each answer comes before any body byte.
    struct Caso {
        const char* nome;
        QByteArray pedido;
        QByteArray status;
    } casos[] = {
        {"512 MB with a token", Pedido("/api/grande", token, 512LL << 20), "HTTP/1.1 413"},
        {"20 MB without a token", Pedido("/api/x", {}, 20LL << 20), "HTTP/1.1 401"},
        {"a small body with a token not issued here", Pedido("/api/x", "Bearer inventado", 10), "HTTP/1.1 401"},
        {"2 MB to the token route", Pedido("/token", {}, 2LL << 20), "HTTP/1.1 413"},
        {"a body without a length", "POST /api/x HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + token +
                                        "\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 411"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Cliente cliente(servidor.porta());
        EXPECT_TRUE(cliente.pede(c.pedido).startsWith(c.status));
        EXPECT_TRUE(cliente.fechada());
    }
    // Kept: the token request only; the refused ones as heads, without body or usable token.
    ASSERT_EQ(servidor.requisicoes().size(), 1);
    EXPECT_EQ(servidor.requisicoes()[0].rota, QStringLiteral("/token"));
    ASSERT_EQ(servidor.recusadas().size(), 5);
    EXPECT_EQ(servidor.recusadas()[0].rota, QStringLiteral("/api/grande"));
    EXPECT_EQ(servidor.recusadas()[0].cabecalho("Authorization"), "Bearer ***");
    for (const ServidorWeb::Requisicao& r : servidor.recusadas())
        EXPECT_TRUE(r.corpo.isEmpty());

    // Within the limit, the same connection goes on serving.
    Cliente cliente(servidor.porta());
    EXPECT_TRUE(cliente.pede(Pedido("/api/eco", token, 7, "{\"a\":1}")).endsWith("{\"a\":1}"));
    EXPECT_TRUE(cliente.pede(Pedido("/api/eco", token, 7, "{\"b\":2}")).endsWith("{\"b\":2}"));
    EXPECT_EQ(servidor.requisicoes().size(), 3);
}

TEST_F(ServidorWebLimites, AHeadEndingInBareLineFeedsIsFramedAsTheParserFramesIt)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    // A 2 MB body to an open route (limit 1 MB), announced in a head whose
    // lines end in bare LFs. Its first bytes look like the rest of a head
    // ending in CRLFs with "Content-Length: 0", and the rest like bodiless
    // requests: read only by CRLFs, the body would pass as heads.
    const qint64 tamanho = 2LL << 20;
    QByteArray corpo = "X-A: b\r\nContent-Length: 0\r\n\r\n";
    while (corpo.size() < tamanho - 30)
        corpo += "GET /token HTTP/1.1\r\n\r\n";
    corpo += QByteArray(tamanho - corpo.size(), '\r');
    {
        Cliente cliente(servidor.porta());
        EXPECT_TRUE(cliente.pede("POST /api/fiscal/tributacao HTTP/1.1\nHost: 127.0.0.1\nContent-Length: " +
                                 QByteArray::number(tamanho) + "\n\n" + corpo)
                        .startsWith("HTTP/1.1 413"));
        EXPECT_TRUE(cliente.fechada());
    }
    ASSERT_EQ(servidor.requisicoes().size(), 1);  // the token request only
    ASSERT_EQ(servidor.recusadas().size(), 1);
    EXPECT_EQ(servidor.recusadas()[0].rota, QStringLiteral("/api/fiscal/tributacao"));

    // Within the limits such a head is served, and the next one on the connection too.
    Cliente cliente(servidor.porta());
    EXPECT_TRUE(cliente.pede("POST /api/eco HTTP/1.1\nAuthorization: " + token + "\nContent-Length: 7\n\n{\"a\":1}")
                    .endsWith("{\"a\":1}"));
    EXPECT_TRUE(cliente.pede("POST /api/eco HTTP/1.1\r\nAuthorization: " + token + "\r\nContent-Length: 7\n\r\n{\"b\":2}")
                    .endsWith("{\"b\":2}"));
}

TEST_F(ServidorWebLimites, PipelinedRequestsAreFramedOnceAsTheParserReadsThem)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    servidor.defineLimitesCorpo(1000, 1000);
    // The HTTP server takes one request at a time and leaves the rest of a
    // write in the socket for later: the gate must not read those bytes again.
    // One write: a request, then the head of a 600-byte body and its first 10
    // bytes. Read a second time, that head and the 10 bytes would count as
    // body, and the gate would take as many bytes at the end of the body for
    // a head: here a head with a token whose length covers the next request's
    // head, so the gate would read that request's body as heads instead.
    const QByteArray cabeca = Pedido("/api/eco", token, 600);
    const QByteArray corpoGrande = QByteArray("GET /token HTTP/1.1\r\n\r\n").repeated(87);  // 87 x 23 = 2,001 bytes
    const QByteArray grande = Pedido("/api/grande", token, corpoGrande.size());
    QByteArray falsa = "POST /api/eco HTTP/1.1\r\nAuthorization: " + token +
                       "\r\nContent-Length: " + QByteArray::number(grande.size()) + "\r\nX: ";
    falsa += QByteArray(cabeca.size() + 10 - falsa.size() - 4, 'x') + "\r\n\r\n";
    ASSERT_EQ(falsa.size(), cabeca.size() + 10);
    const QByteArray corpo = QByteArray(600 - falsa.size(), 'y') + falsa;

    Cliente cliente(servidor.porta());
    EXPECT_TRUE(cliente.pede(Pedido("/api/eco", token, 3, "{1}") + cabeca + corpo.left(10)).endsWith("\r\n\r\n{1}"));
    EXPECT_TRUE(cliente.pede(corpo.mid(10)).endsWith("\r\n\r\n" + corpo));
    // Over the limit: refused from its head, its body (bodiless requests to
    // the open token route, all the gate would see of it) never read.
    EXPECT_TRUE(cliente.pede(grande + corpoGrande).startsWith("HTTP/1.1 413"));
    ASSERT_EQ(servidor.requisicoes().size(), 3);  // the token, {1} and the 600 bytes
    ASSERT_EQ(servidor.recusadas().size(), 1);
    EXPECT_EQ(servidor.recusadas()[0].rota, QStringLiteral("/api/grande"));

    // Pipelined requests within the limits are all served, in order, the
    // last body split over two writes.
    Cliente outro(servidor.porta());
    QByteArray respostas = outro.pede(Pedido("/api/eco", token, 3, "{2}") + Pedido("/api/eco", token, 3, "{3}") +
                                          Pedido("/api/eco", token, 7, "{4"),
                                      2);
    respostas += outro.pede("5678}");
    EXPECT_EQ(respostas.count("HTTP/1.1 200"), 3) << respostas.toStdString();
    EXPECT_TRUE(respostas.endsWith("\r\n\r\n{45678}")) << respostas.toStdString();
    ASSERT_EQ(servidor.requisicoes().size(), 6);
    EXPECT_EQ(servidor.requisicoes()[3].corpo, "{2}");
    EXPECT_EQ(servidor.requisicoes()[4].corpo, "{3}");
}

TEST_F(ServidorWebLimites, ATokenIsGoodForTheLifetimeItsAnswerStates)
{
    const QString autorizacao = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@"));
    const QByteArray token = autorizacao.toUtf8();
    const QByteArray validacao = "{\"Token\":\"" + token.mid(7) + "\"}";
    // The answer says "expires_in": 3600, so the token is good up to 3,600,000 ms
    // after it was issued and not from then on.
    struct Caso {
        const char* nome;
        qint64 passados;
        QByteArray status;
        QByteArray validado;
    } casos[] = {
        {"one millisecond before the end", 3599999, "HTTP/1.1 200", "true"},
        {"at the end", 3600000, "HTTP/1.1 401", "false"},
        {"a day later", 86400000, "HTTP/1.1 401", "false"},
    };
    const qint64 emitido = agora;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        agora = emitido + c.passados;
        Cliente cliente(servidor.porta());
        EXPECT_TRUE(cliente.pede(Pedido("/api/eco", token, 2, "{}")).startsWith(c.status));
        Cliente validador(servidor.porta());
        const QByteArray resposta =
            validador.pede(Pedido("/Geral/Cadastros/Usuarios/ValidarToken", {}, validacao.size(), validacao));
        EXPECT_TRUE(resposta.startsWith("HTTP/1.1 200")) << resposta.toStdString();
        EXPECT_TRUE(resposta.endsWith("\r\n\r\n" + c.validado)) << resposta.toStdString();
    }
    // A new token is good again.
    Cliente cliente(servidor.porta());
    const QByteArray novo = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    EXPECT_TRUE(cliente.pede(Pedido("/api/eco", novo, 2, "{}")).startsWith("HTTP/1.1 200"));
}

TEST_F(ServidorWebLimites, TheHistoryKeepsTheLastRequestsOnly)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    Cliente cliente(servidor.porta());
    const int total = ServidorWeb::kMaxRequisicoes + 10;
    for (int i = 0; i < total; ++i) {
        const QByteArray corpo = QByteArray::number(i);
        ASSERT_TRUE(cliente.pede(Pedido("/api/eco", token, corpo.size(), corpo)).startsWith("HTTP/1.1 200")) << i;
    }
    // 1,011 requests: the token request and posts 0 to 9 went first.
    ASSERT_EQ(servidor.requisicoes().size(), ServidorWeb::kMaxRequisicoes);
    EXPECT_EQ(servidor.requisicoes().first().corpo, "10");
    EXPECT_EQ(servidor.requisicoes().last().corpo, QByteArray::number(total - 1));
}

TEST_F(ServidorWebLimites, TokenGuessesRunAtOneRatePerAddressAndEachRefusalIsLogged)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(token("errada"), 401);  // three free failures
    EXPECT_EQ(token("errada"), 429);      // the next only 0.5 s after the third
    EXPECT_EQ(token("s3nh@"), 429);       // not even checked
    agora += 500;
    EXPECT_EQ(token("errada"), 401);
    EXPECT_EQ(token("s3nh@"), 429);       // 1 s after the fourth failure
    agora += 1000;
    EXPECT_EQ(token("s3nh@"), 200);

    ASSERT_EQ(log.size(), 6) << log.join(u'\n').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(log[i].startsWith(QStringLiteral("Login recusado (/token): usuário \"joao\", endereço 127.0.0.1 (%1ª falha")
                                          .arg(i + 1)))
            << log[i].toStdString();
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("Login recusado sem verificação (/token)"))) << log[3].toStdString();
    EXPECT_TRUE(log[4].contains(QStringLiteral("(4ª falha seguida deste endereço); antes desta, 1 tentativa(s) recusada(s)")))
        << log[4].toStdString();
    EXPECT_TRUE(log[5].startsWith(QStringLiteral("Login recusado sem verificação (/token)"))) << log[5].toStdString();
    for (const QString& linha : log)
        EXPECT_FALSE(linha.contains(QStringLiteral("errada")) || linha.contains(QStringLiteral("s3nh@")));
    // Refused token requests are not kept with the requests served.
    ASSERT_EQ(servidor.requisicoes().size(), 1);
}

// The token route takes POST only: any other method is refused with 405 and
// the route's Portuguese text, hands out no token and keeps nothing of the
// body (which may carry a password). POST still answers a token after them.
TEST_F(ServidorWebLimites, TheTokenRouteRefusesEveryMethodButPost)
{
    const QByteArray corpo = "username=joao&password=s3nh@&grant_type=client_credentials";
    for (const char* metodo : {"GET", "PUT", "DELETE", "PATCH"}) {
        SCOPED_TRACE(metodo);
        Cliente cliente(servidor.porta());
        const QByteArray resposta = cliente.pede(QByteArray(metodo) +
                                                 " /token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                                 "application/x-www-form-urlencoded\r\nContent-Length: " +
                                                 QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
        EXPECT_TRUE(resposta.startsWith("HTTP/1.1 405")) << resposta.constData();
        EXPECT_TRUE(resposta.endsWith("\r\n\r\n" + QByteArray(R"({"message":"Método não permitido."})"))) << resposta.constData();
        EXPECT_FALSE(resposta.contains("access_token"));
        EXPECT_FALSE(resposta.contains("s3nh@"));
    }
    EXPECT_TRUE(servidor.requisicoes().isEmpty());
    ASSERT_EQ(servidor.recusadas().size(), 4);
    for (const ServidorWeb::Requisicao& r : servidor.recusadas()) {
        EXPECT_EQ(r.rota, QStringLiteral("/token"));
        EXPECT_TRUE(r.corpo.isEmpty());
    }
    EXPECT_EQ(token("s3nh@"), 200);
}

// Every route of the service refuses a method it does not take alike, with
// or without a token: 405, the route's methods in Allow, one body; an answer
// to HEAD has no body. A refused request is kept without a secret: the
// password of a token asked for by GET is not in the record.
TEST_F(ServidorWebLimites, EveryRouteRefusesAMethodItDoesNotTakeAlike)
{
    struct Caso {
        const char* metodo;
        const char* rota;
        const char* permitidos;
    } casos[] = {
        {"GET", "/Humanus/ImportarMovimento/1/2", "POST"},
        {"POST", "/Humanus/ExcluirMovimento/1/2", "DELETE"},
        {"GET", "/api/fiscal/tributacao", "POST"},
        {"PUT", "/Pecas/PecPecaDuasTributacoes/GravaNotaPecPecaDuasTributacoes", "POST"},
        {"GET", "/Geral/Cadastros/Usuarios/ValidarToken", "POST"},
        {"PUT", "/Geral/Cadastros/Usuarios/ValidarToken", "POST"},
        {"DELETE", "/Geral/Cadastros/Usuarios/ValidarToken", "POST"},
        {"GET", "/GerLogLgpd/Gravar", "POST"},
        {"POST", "/Geral/InfoAplicacao/Obter", "GET, HEAD"},
        {"GET", "/token?username=joao&password=s3nh@&grant_type=client_credentials", "POST"},
        {"HEAD", "/api/fiscal/tributacao", "POST"},
        {"HEAD", "/Humanus/ImportarMovimento/1/2", "POST"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.metodo) + " " + c.rota);
        Cliente cliente(servidor.porta());
        const Resposta r = Separa(cliente.ateFechar(QByteArray(c.metodo) + ' ' + c.rota +
                                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}"));
        EXPECT_EQ(r.status, "HTTP/1.1 405 Method Not Allowed");
        EXPECT_EQ(r.cabecalhos.value("allow"), c.permitidos);
        EXPECT_EQ(r.corpo, qstrcmp(c.metodo, "HEAD") == 0 ? QByteArray() : QByteArray(R"({"message":"Método não permitido."})"));
    }
    EXPECT_TRUE(servidor.requisicoes().isEmpty());
    ASSERT_EQ(servidor.recusadas().size(), qsizetype(std::size(casos)));
    EXPECT_EQ(servidor.recusadas()[9].rota, QStringLiteral("/token?username=***&password=***&grant_type=***"));
    EXPECT_EQ(token("s3nh@"), 200);
}

// A request that is not HTTP, or a body of the service's JSON routes that is
// not JSON, is answered 400 in the same shape; nothing of it is taken.
TEST_F(ServidorWebLimites, AMalformedRequestOrBodyIsRefusedAsSuch)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const QByteArray linha = R"({"message":"Requisição malformada."})";
    const QByteArray corpo = R"({"message":"Corpo da requisição inválido: não é um JSON válido."})";
    struct Caso {
        const char* nome;
        QByteArray pedido;
        QByteArray corpo;
    } casos[] = {
        {"a line that is not a request", "GARBAGE\r\n\r\n", linha},
        {"a request line without version", "GET /api/eco\r\nHost: 127.0.0.1\r\n\r\n", linha},
        {"a header line without a name", "GET /api/eco HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n", linha},
        {"a cut batch of the access log", Pedido("/GerLogLgpd/Gravar", token, 5, R"({"x":)"), corpo},
        {"a cut token check", Pedido("/Geral/Cadastros/Usuarios/ValidarToken", {}, 5, R"({"x":)"), corpo},
        {"a cut tax request", Pedido("/api/fiscal/tributacao", {}, 5, R"({"x":)"), corpo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Cliente cliente(servidor.porta());
        const Resposta r = Separa(cliente.pede(c.pedido));
        EXPECT_EQ(r.status, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(r.corpo, c.corpo);
    }
    EXPECT_TRUE(servidor.lotesLgpd().isEmpty());
    EXPECT_EQ(servidor.requisicoes().size(), 1);  // the token request
    // A whole batch is taken.
    Cliente cliente(servidor.porta());
    EXPECT_EQ(Separa(cliente.pede(Pedido("/GerLogLgpd/Gravar", token, 7, R"({"x":1})"))).corpo, "true");
    EXPECT_EQ(servidor.lotesLgpd(), QList<QByteArray>{R"({"x":1})"});
}

// A request that asks to close is the connection's last: it is answered and
// the connection closes; what was sent after it is not served.
TEST_F(ServidorWebLimites, ARequestThatAsksToCloseIsTheLastServed)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const auto pedido = [&](const char* versao, const QByteArray& extra, const QByteArray& corpo) {
        return "POST /api/eco " + QByteArray(versao) + "\r\nAuthorization: " + token + "\r\n" + extra +
               "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
    };
    struct Caso {
        const char* nome;
        QByteArray pedidos;
    } casos[] = {
        {"Connection: close in a pipeline",
         pedido("HTTP/1.1", {}, "{1}") + pedido("HTTP/1.1", "Connection: close\r\n", "{2}") + pedido("HTTP/1.1", {}, "{3}")},
        {"HTTP/1.0 without keep-alive",
         pedido("HTTP/1.0", "Connection: keep-alive\r\n", "{1}") + pedido("HTTP/1.0", {}, "{2}") + pedido("HTTP/1.1", {}, "{3}")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servidor.limpaRequisicoes();
        Cliente cliente(servidor.porta());
        const QByteArray respostas = cliente.ateFechar(c.pedidos);
        EXPECT_EQ(respostas.count(" 200 "), 2) << respostas.toStdString();
        EXPECT_TRUE(respostas.endsWith("\r\n\r\n{2}")) << respostas.toStdString();
        ASSERT_EQ(servidor.requisicoes().size(), 2);
        EXPECT_EQ(servidor.requisicoes()[1].corpo, "{2}");
    }
}

}  // namespace
