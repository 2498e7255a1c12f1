// The web API stand-in as HTTP clients expect it: HEAD where GET is, a
// malformed head refused as such, one body for the service's own refusals,
// a peer that stops reading let go, and no secret kept of any request.
#include "tests/client/utils/ServidorWebFixture.h"
#include "server/web/PortaoHttp.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <optional>
#include <thread>
#include <sys/ioctl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using server::ServidorWeb;

namespace {

using teste::Cliente;
using teste::Pedido;
using teste::parQueNaoLe;
using teste::FilasDoSistema;
using teste::filasDoSistema;
using teste::portaLocal;
using teste::Separa;
using ServidorWebHttp = teste::ServidorWebFixture;

QByteArray Get(const QByteArray& metodo, const QByteArray& rota, const QByteArray& token)
{
    return metodo + ' ' + rota + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + token + "\r\n\r\n";
}

// The warnings Qt writes while a test runs.
QStringList* gAvisos = nullptr;
void guardaAviso(QtMsgType tipo, const QMessageLogContext&, const QString& texto)
{
    if (gAvisos && tipo != QtDebugMsg && tipo != QtInfoMsg)
        *gAvisos << texto;
}

// An answer that leaves its connection open says how long the connection
// waits for the next request (it is closed once idle that long), whatever
// the route and its status; the last answer of a connection says nothing of
// the kind.
TEST_F(ServidorWebHttp, AnAnswerThatKeepsItsConnectionSaysForHowLong)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const QByteArray espera = "timeout=" + QByteArray::number(ServidorWeb::kEsperaCorpoMs / 1000);
    servidor.falhaLogLgpd(true);
    struct Caso {
        const char* nome;
        QByteArray pedido;
        QByteArray keepAlive;  // empty: no such header
        bool soCabeca = false;
        bool ultima = false;
    };
    const Caso casos[] = {
        {"GET", Get("GET", "/Geral/InfoAplicacao/Obter", token), espera},
        {"HEAD", Get("HEAD", "/Geral/InfoAplicacao/Obter", token), espera, true},
        {"a route's failure", Pedido("/GerLogLgpd/Gravar", token, 2, "{}"), espera},
        {"the token route's refusal",
         "POST /token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 12\r\n\r\n"
         "grant_type=x",
         espera},
        {"the connection's last", "GET /Geral/InfoAplicacao/Obter HTTP/1.1\r\nAuthorization: " + token + "\r\nConnection: close\r\n\r\n",
         {}, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Cliente cliente(servidor.porta());
        const teste::Resposta r =
            Separa(c.soCabeca ? cliente.cabeca(c.pedido) : c.ultima ? cliente.ateFechar(c.pedido) : cliente.pede(c.pedido));
        EXPECT_FALSE(r.status.isEmpty());
        EXPECT_EQ(r.cabecalhos.value("keep-alive"), c.keepAlive) << r.status.toStdString();
    }
}

// HEAD answers the head GET answers (status, type and length) without the
// body: the next request on the connection is answered right after it.
TEST_F(ServidorWebHttp, HeadIsAnsweredWithTheHeadOfGetWhereverGetIsTaken)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    servidor.defineResposta(QStringLiteral("/api/qualquer"), {200, "text/plain; charset=utf-8", "abc"});
    for (const QByteArray& rota : {QByteArray("/Geral/InfoAplicacao/Obter"), QByteArray("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/"),
                                  QByteArray("/api/qualquer")}) {
        SCOPED_TRACE(rota.toStdString());
        Cliente cliente(servidor.porta());
        const teste::Resposta get = Separa(cliente.pede(Get("GET", rota, token)));
        ASSERT_EQ(get.status, "HTTP/1.1 200 OK");
        ASSERT_FALSE(get.corpo.isEmpty());

        const QByteArray cabeca = cliente.cabeca(Get("HEAD", rota, token));
        EXPECT_TRUE(cabeca.endsWith("\r\n\r\n")) << cabeca.toStdString();
        const teste::Resposta head = Separa(cabeca);
        EXPECT_EQ(head.status, get.status);
        EXPECT_EQ(head.cabecalhos.value("content-type"), get.cabecalhos.value("content-type"));
        EXPECT_EQ(head.cabecalhos.value("content-length"), QByteArray::number(get.corpo.size()));
        EXPECT_TRUE(head.corpo.isEmpty());
        // A body sent after the head would come before this answer.
        EXPECT_EQ(cliente.pede(Get("GET", rota, token)), cabeca + get.corpo);
    }
    // The GET routes of the service name HEAD among their methods.
    Cliente cliente(servidor.porta());
    const teste::Resposta r = Separa(cliente.ateFechar(Pedido("/Geral/InfoAplicacao/Obter", token, 2, "{}")));
    EXPECT_EQ(r.status, "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(r.cabecalhos.value("allow"), "GET, HEAD");
}

// A length that is not a number of bytes, or a control character in the
// head, makes the request malformed: 400, nothing of it served.
TEST_F(ServidorWebHttp, AMalformedLengthOrAControlCharacterInTheHeadIsRefusedAsMalformed)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const QByteArray inicio = "POST /api/eco HTTP/1.1\r\nAuthorization: " + token + "\r\n";
    struct Caso {
        const char* nome;
        QByteArray pedido;
    } casos[] = {
        {"a negative length", inicio + "Content-Length: -5\r\n\r\n{}"},
        {"a signed length", inicio + "Content-Length: +2\r\n\r\n{}"},
        {"a hexadecimal length", inicio + "Content-Length: 0x2\r\n\r\n{}"},
        {"a length with letters", inicio + "Content-Length: 2x\r\n\r\n{}"},
        {"an empty length", inicio + "Content-Length: \r\n\r\n{}"},
        {"a length past 64 bits", inicio + "Content-Length: 99999999999999999999\r\n\r\n{}"},
        {"two different lengths", inicio + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}x"},
        {"a NUL in a value", inicio + "X-Nota: a" + QByteArray(1, '\0') + "b\r\nContent-Length: 2\r\n\r\n{}"},
        {"an escape in a value", inicio + "X-Nota: a\x1b[2Jb\r\nContent-Length: 2\r\n\r\n{}"},
        {"a lone CR in a value", inicio + "X-Nota: a\rb\r\nContent-Length: 2\r\n\r\n{}"},
        {"a DEL in a value", inicio + "X-Nota: a\x7f\r\nContent-Length: 2\r\n\r\n{}"},
        {"a NUL in a name", inicio + "X-No" + QByteArray(1, '\0') + "ta: a\r\nContent-Length: 2\r\n\r\n{}"},
        {"a NUL in the target", "POST /api/e" + QByteArray(1, '\0') + "co HTTP/1.1\r\nAuthorization: " + token +
                                    "\r\nContent-Length: 2\r\n\r\n{}"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Cliente cliente(servidor.porta());
        const teste::Resposta r = Separa(cliente.ateFechar(c.pedido));
        EXPECT_EQ(r.status, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(r.corpo, R"({"message":"Requisição malformada."})");
    }
    EXPECT_EQ(servidor.requisicoes().size(), 1);  // the token request
    // A tab in a value, and one length sent twice, are HTTP.
    Cliente cliente(servidor.porta());
    EXPECT_EQ(Separa(cliente.pede(inicio + "X-Nota: a\tb\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}")).corpo, "{}");
}

// The service's own refusals answer {"message": text}; the token route's
// answer as OAuth's token endpoint does.
TEST_F(ServidorWebHttp, TheServiceRefusesInOneBodyAndTheTokenRouteAsOAuth)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const auto formulario = [](const char* senha, const char* concessao) {
        QByteArray corpo;
        for (const auto& [nome, valor] : {std::pair{"username", "joao"}, std::pair{"password", senha}, std::pair{"grant_type", concessao}})
            corpo += QByteArray("--f\r\nContent-Disposition: form-data; name=\"") + nome + "\"\r\n\r\n" + valor + "\r\n";
        corpo += "--f--\r\n";
        return "POST /token HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=f\r\nContent-Length: " +
               QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
    };
    struct Caso {
        const char* nome;
        QByteArray pedido;
        QByteArray status;
        QByteArray corpo;
    } casos[] = {
        {"a payroll route it does not know", Pedido("/Humanus/ImportarMovimento/1", token, 2, "{}"), "HTTP/1.1 404 Not Found",
         R"({"message":"Rota não encontrada: /Humanus/ImportarMovimento/1"})"},
        {"a double-taxation route it does not know", Pedido("/Pecas/PecPecaDuasTributacoes/Outra", {}, 2, "{}"),
         "HTTP/1.1 404 Not Found", R"({"message":"Rota não encontrada: /Pecas/PecPecaDuasTributacoes/Outra"})"},
        {"a path the server does not route", Get("GET", "//x", token), "HTTP/1.1 404 Not Found", R"({"message":"Rota não encontrada: //x"})"},
        {"a method the server does not know", Get("FOO", "/api/eco", token), "HTTP/1.1 501 Not Implemented",
         R"({"message":"Método não implementado."})"},
        {"a payroll import without its members", Pedido("/Humanus/ImportarMovimento/1/2", token, 2, "{}"),
         "HTTP/1.1 400 Bad Request", R"({"message":"Corpo da requisição inválido."})"},
        {"a grant the token route does not give", formulario("s3nh@", "password"), "HTTP/1.1 400 Bad Request",
         R"({"error":"unsupported_grant_type"})"},
        {"a wrong password", formulario("errada", "client_credentials"), "HTTP/1.1 401 Unauthorized", R"({"error":"invalid_client"})"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Cliente cliente(servidor.porta());
        const teste::Resposta r = Separa(cliente.pede(c.pedido));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.cabecalhos.value("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.corpo, c.corpo);
    }
}

// The watch over a peer that stops taking what waits for it, checked as the
// gate checks it (every VigiaEscrita::intervalo): the peer takes bytes until
// it stops, and the connection is cut once the service's wait has passed
// since then, never before it and at most two checks later. A peer that takes
// a byte now and then, or has nothing waiting, is never cut.
TEST(VigiaEscrita, APeerIsLetGoTheWaitAfterItStopsTakingBytes)
{
    constexpr qint64 kEspera = ServidorWeb::kEsperaEscritaMs;
    const qint64 intervalo = server::VigiaEscrita::intervalo(kEspera);
    struct Caso {
        const char* nome;
        qint64 para;  // when the peer takes its last byte (-1: it never stops)
        qint64 aCada;  // it takes a byte this often until then
        bool esperando;  // bytes wait for it
    } casos[] = {
        {"stops right after a check", 10 * intervalo + 1, 1, true},
        {"stops right before a check", 11 * intervalo - 1, 1, true},
        {"stops on a check", 12 * intervalo, 1, true},
        {"takes a byte just within every wait", -1, kEspera - 1, true},
        {"has nothing waiting", -1, 1000000, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        server::VigiaEscrita vigia(kEspera, 0);
        std::optional<qint64> corte;
        for (qint64 agora = intervalo; agora <= 10 * kEspera && !corte; agora += intervalo) {
            const qint64 ate = c.para < 0 ? agora : std::min(agora, c.para);
            if (vigia.corta(agora, ate / c.aCada, c.esperando ? 100 : 0))
                corte = agora;
        }
        if (c.para < 0 || !c.esperando) {
            EXPECT_FALSE(corte) << *corte;
            continue;
        }
        ASSERT_TRUE(corte);
        EXPECT_GE(*corte - c.para, kEspera);
        EXPECT_LE(*corte - c.para, kEspera + 2 * intervalo);
        // The operator's notes promise the wait within a second or two.
        EXPECT_LE(2 * intervalo, 2000);
    }
}

// A peer that asks for a large answer and never reads it: once the bytes
// waiting for it stop moving for the wait, the connection is cut and the
// socket with its buffer is gone; an idle connection beside it stays.
TEST_F(ServidorWebHttp, APeerThatNeverReadsIsLetGo)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    servidor.defineEsperaEscrita(200);
    // The clock runs ahead while the peer is watched: the idle connection is
    // not to be closed for its silence meanwhile.
    servidor.defineEsperaCorpo(3600000);
    Cliente ocioso(servidor.porta());
    ASSERT_EQ(Separa(ocioso.pede(Pedido("/api/eco", token, 2, "{}"))).corpo, "{}");

    // The echo of 8 MB is more than the peer's 4 KB receive buffer and the
    // system's send buffer hold together.
    const int par = parQueNaoLe(servidor.porta());
    ASSERT_GE(par, 0);
    const QByteArray pedido = Pedido("/api/eco", token, 8 << 20) + QByteArray(8 << 20, 'x');
    qsizetype enviados = 0;
    const QDeadlineTimer limite(60000);
    while (enviados < pedido.size() && !limite.hasExpired()) {
        const ssize_t n = ::send(par, pedido.constData() + enviados, size_t(pedido.size() - enviados), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            enviados += n;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    ASSERT_EQ(enviados, pedido.size());
    while (servidor.requisicoes().size() < 3 && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ASSERT_EQ(servidor.requisicoes().size(), 3) << "the echo was not served";

    while (servidor.conexoes() > 1 && !limite.hasExpired()) {
        agora += 10;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(servidor.conexoes(), 1);
    ::close(par);
    EXPECT_EQ(Separa(ocioso.pede(Pedido("/api/eco", token, 3, "{1}"))).corpo, "{1}");
}

// Peers that send all but the end of a large body and stall (without a token,
// on an open route): together they hold no more than the bound (the one past
// it is answered 503 from its head), another user is served meanwhile, and
// once the wait passes without a byte each stalled request is answered 408
// and its connection closed, its share freed for the next.
TEST_F(ServidorWebHttp, BodiesThatStopArrivingHoldNoMoreThanTheBoundAndAreClosed)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    servidor.defineEsperaCorpo(5000);
    servidor.defineLimiteCorposPendentes(3000000);
    const QByteArray parte = Pedido("/api/fiscal/tributacao", {}, 1000000) + QByteArray(999900, ' ');
    std::vector<int> pares;
    const auto fecha = qScopeGuard([&] {
        for (const int par : pares)
            ::close(par);
    });
    const QDeadlineTimer limite(60000);
    for (int i = 0; i < 3; ++i) {
        const int par = parQueNaoLe(servidor.porta());
        ASSERT_GE(par, 0);
        pares.push_back(par);
        qsizetype enviados = 0;
        while (enviados < parte.size() && !limite.hasExpired()) {
            const ssize_t n = ::send(par, parte.constData() + enviados, size_t(parte.size() - enviados), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                enviados += n;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        ASSERT_EQ(enviados, parte.size());
        // Everything it sent has been read by the service.
        while (filasDoSistema(servidor.porta(), portaLocal(par)).recepcao != 0 && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }

    Cliente quarto(servidor.porta());
    const QByteArray recusa = quarto.ateFechar(parte);
    EXPECT_TRUE(recusa.startsWith("HTTP/1.1 503 ")) << recusa.left(200).toStdString();
    EXPECT_TRUE(recusa.contains("O serviço está recebendo dados demais de uma vez")) << recusa.toStdString();
    Cliente outro(servidor.porta());
    EXPECT_EQ(Separa(outro.pede(Pedido("/api/eco", token, 2, "{}"))).corpo, "{}");

    // The wait passes on the service's clock: each stalled request is answered and closed.
    for (const int par : pares) {
        const QByteArray recebido = ateFecharNoRelogio(par, 100, 6000).recebido;
        EXPECT_TRUE(recebido.startsWith("HTTP/1.1 408 ")) << recebido.left(200).toStdString();
        EXPECT_TRUE(recebido.contains("O pedido parou de chegar: nada recebido em 5 s.")) << recebido.toStdString();
    }
    // Their shares are free: a large body is taken again.
    Cliente depois(servidor.porta());
    const QByteArray inteiro = depois.pede(Pedido("/api/fiscal/tributacao", {}, 1000000) + QByteArray(1000000, ' '));
    EXPECT_FALSE(inteiro.startsWith("HTTP/1.1 503 ")) << inteiro.left(200).toStdString();
    EXPECT_FALSE(inteiro.isEmpty());
}

// A peer that sends request after request on one connection and reads none of
// the answers: once more than the bound waits for it, its requests wait unread
// (the answers waiting stay within the bound and one answer), and the wait
// after it stops taking bytes, on the service's clock, lets it go with all
// that waited for it.
TEST_F(ServidorWebHttp, APeerThatPipelinesAndNeverReadsHoldsNoMoreThanTheBound)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const QByteArray resposta(64 * 1024, 'r');
    servidor.defineResposta(QStringLiteral("/api/grande"), {200, "text/plain", resposta});
    constexpr int kPedidos = 400;  // 25 MB of answers, far over the bound and the system's buffers
    const int par = parQueNaoLe(servidor.porta());
    ASSERT_GE(par, 0);
    QByteArray pedidos;
    for (int i = 0; i < kPedidos; ++i)
        pedidos += Get("GET", "/api/grande", token);
    qsizetype enviados = 0;
    const QDeadlineTimer limite(60000);
    // Sent while the service reads, until it reads no more or has served them all.
    while (servidor.bytesPorEnviar() <= ServidorWeb::kMaxPorEnviar && servidor.requisicoes().size() < kPedidos + 1 &&
           !limite.hasExpired()) {
        const ssize_t n = ::send(par, pedidos.constData() + enviados, size_t(pedidos.size() - enviados), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            enviados += n;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    ASSERT_GT(servidor.bytesPorEnviar(), ServidorWeb::kMaxPorEnviar);
    // Whatever the service still has to do for the connection, without waiting.
    const qsizetype servidas = servidor.requisicoes().size();
    for (int i = 0; i < 4 * kPedidos; ++i) {
        const ssize_t n = ::send(par, pedidos.constData() + enviados, size_t(pedidos.size() - enviados), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            enviados += n;
        QCoreApplication::processEvents();
    }
    EXPECT_LE(servidor.requisicoes().size(), servidas + 1);
    EXPECT_LE(servidor.bytesPorEnviar(), ServidorWeb::kMaxPorEnviar + 2 * resposta.size());

    // The peer takes nothing more: cut once the service's wait has passed on
    // its clock (a second of it for every pass here), long before as much
    // real time has.
    const QDeadlineTimer antesDaEspera(ServidorWeb::kEsperaEscritaMs / 3);
    while (servidor.conexoes() > 0 && !antesDaEspera.hasExpired()) {
        agora += 1000;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(servidor.conexoes(), 0);
    EXPECT_EQ(servidor.bytesPorEnviar(), 0);
    ::close(par);
}

// A peer that pipelines small requests as fast as the system takes them and
// reads none of the answers: the service takes no more of its requests than
// the bound beyond those it has answered (counted from outside: what left the
// peer's side less what the system still holds for the service, against what
// the answers sent account for), and the peer's writes then wait. Another user
// is served meanwhile, and when the peer resets its connection goes with what
// it held, without a warning.
TEST_F(ServidorWebHttp, APeerThatPipelinesSmallRequestsHasItsWritesWaitAtTheBound)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    servidor.defineResposta(QStringLiteral("/api/pequena"), {200, "text/plain", "ok"});
    const QByteArray pedido = Get("GET", "/api/pequena", token);
    Cliente outro(servidor.porta());
    const qint64 resposta = outro.pede(pedido).size();  // every answer to it has this size
    ASSERT_GT(resposta, 0);
    QStringList avisos;
    gAvisos = &avisos;
    const QtMessageHandler anterior = qInstallMessageHandler(guardaAviso);
    const auto restaura = qScopeGuard([anterior] {
        qInstallMessageHandler(anterior);
        gAvisos = nullptr;
    });

    const int par = parQueNaoLe(servidor.porta());
    ASSERT_GE(par, 0);
    const quint16 portaPar = portaLocal(par);
    // The peer writes from a thread of its own, up to 64 MB, waiting whenever
    // the system takes no more.
    QByteArray lote;
    for (int i = 0; i < 512; ++i)
        lote += pedido;
    std::atomic<qint64> enviados{0};
    std::thread escritor([&] {
        qsizetype em = 0;
        while (enviados < (qint64(64) << 20)) {
            const ssize_t n = ::send(par, lote.constData() + em, size_t(lote.size() - em), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            enviados += n;
            em = (em + n) % lote.size();
        }
    });
    // The requests the service took beyond those it answered. Each queue is
    // read after the count it is taken from, so bytes moving meanwhile are
    // counted less, never more.
    const auto alemDasRespondidas = [&] {
        const qint64 enviado = enviados;
        int naFila = 0;
        ::ioctl(par, TIOCOUTQ, &naFila);
        const FilasDoSistema servico = filasDoSistema(servidor.porta(), portaPar);
        const qint64 tomados = enviado - naFila - servico.recepcao;
        int naoLidos = 0;
        ::ioctl(par, FIONREAD, &naoLidos);
        const qint64 respondidos = (servidor.bytesPorEnviar() + servico.envio + naoLidos) / resposta;
        return tomados - respondidos * pedido.size();
    };
    // Until the peer's writes have stood still for twenty turns of the event loop.
    qint64 maior = 0, antes = -1;
    int parado = 0;
    const QDeadlineTimer limite(60000);
    while (parado < 20 && !limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        maior = std::max(maior, alemDasRespondidas());
        parado = enviados == antes ? parado + 1 : 0;
        antes = enviados;
    }
    EXPECT_EQ(parado, 20) << "the peer was still writing at the bound";
    EXPECT_LT(enviados, qint64(64) << 20) << "the service took every request";
    EXPECT_LE(maior, ServidorWeb::kMaxPedidosRetidos + pedido.size());
    EXPECT_EQ(outro.pede(pedido).size(), resposta);

    // The peer resets its connection (the thread's write ends with it).
    ::shutdown(par, SHUT_RDWR);
    escritor.join();
    const linger reinicia{1, 0};
    ::setsockopt(par, SOL_SOCKET, SO_LINGER, &reinicia, sizeof reinicia);
    ::close(par);
    while (servidor.conexoes() > 1 && !limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(servidor.conexoes(), 1);
    EXPECT_EQ(servidor.bytesPorEnviar(), 0);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    EXPECT_EQ(outro.pede(pedido).size(), resposta);
}

// Whatever is kept of a request, served or refused, holds no credential,
// cookie or query value.
TEST_F(ServidorWebHttp, EveryRequestKeptHasItsSecretsMasked)
{
    servidor.defineRotaPublica(QStringLiteral("/publica"), {200, "application/json; charset=utf-8", "true"});
    const auto pedido = [](const char* rota) {
        return "GET " + QByteArray(rota) +
               "?usuario=joao&senha=s3nh%40 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic am9hbzpzM25oQA==\r\n"
               "Proxy-Authorization: Basic cHJveHk6c2VncmVkbw==\r\nCookie: sessao=abc123; tema=escuro\r\n\r\n";
    };
    Cliente servido(servidor.porta());
    ASSERT_TRUE(servido.pede(pedido("/publica")).startsWith("HTTP/1.1 200"));
    Cliente recusado(servidor.porta());
    ASSERT_TRUE(recusado.pede(pedido("/privada")).startsWith("HTTP/1.1 401"));

    ASSERT_EQ(servidor.requisicoes().size(), 1);
    ASSERT_EQ(servidor.recusadas().size(), 1);
    for (const auto& [r, rota] : {std::pair{servidor.requisicoes()[0], "/publica"}, std::pair{servidor.recusadas()[0], "/privada"}}) {
        SCOPED_TRACE(rota);
        EXPECT_EQ(r.rota, QString::fromLatin1(rota) + QStringLiteral("?usuario=***&senha=***"));
        EXPECT_EQ(r.cabecalho("Authorization"), "Basic ***");
        EXPECT_EQ(r.cabecalho("Proxy-Authorization"), "Basic ***");
        EXPECT_EQ(r.cabecalho("Cookie"), "***");
        EXPECT_EQ(r.cabecalho("Host"), "127.0.0.1");
    }

    // The login's token check carries a token in its body, one issued here or not.
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8().mid(7);
    for (const QByteArray& corpo : {"{\"Token\":\"" + token + "\"}", QByteArray(R"({"Token":"inventado","Outro":1})")}) {
        SCOPED_TRACE(corpo.toStdString());
        servidor.limpaRequisicoes();
        Cliente verifica(servidor.porta());
        ASSERT_TRUE(verifica.pede(Pedido("/Geral/Cadastros/Usuarios/ValidarToken", {}, corpo.size(), corpo)).startsWith("HTTP/1.1 200"));
        ASSERT_EQ(servidor.requisicoes().size(), 1);
        const QJsonObject guardado = QJsonDocument::fromJson(servidor.requisicoes()[0].corpo).object();
        EXPECT_EQ(guardado.value(QStringLiteral("Token")).toString(), QStringLiteral("***"));
        EXPECT_FALSE(servidor.requisicoes()[0].corpo.contains(token));
        EXPECT_FALSE(servidor.requisicoes()[0].corpo.contains("inventado"));
    }
}

}  // namespace
