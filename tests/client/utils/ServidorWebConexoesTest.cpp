// The web API stand-in against peers that hold its connections: connections
// that send nothing, requests trickled a byte at a time, heads past their
// limit, and connections enough to take the descriptors the process may open.
#include "tests/client/utils/ServidorWebFixture.h"

#include <QDir>
#include <QScopeGuard>
#include <fcntl.h>
#include <sys/resource.h>

using server::ServidorWeb;

namespace {

using teste::Cliente;
using teste::Pedido;
using teste::Resposta;
using teste::Separa;
using teste::parQueNaoLe;
void envia(int par, const QByteArray& bytes)
{
    ASSERT_EQ(::send(par, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// The first answer a peer gets (what came before the service closed, if it did).
QByteArray respostaDe(int par)
{
    QByteArray recebido;
    const QDeadlineTimer prazo(10000);
    while (!recebido.contains("\r\n\r\n") && !prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        char bloco[4096];
        const ssize_t n = ::recv(par, bloco, sizeof bloco, MSG_DONTWAIT);
        if (n == 0)
            break;
        if (n > 0)
            recebido.append(bloco, n);
    }
    return recebido;
}

class ServidorWebConexoes : public teste::ServidorWebFixture {
protected:
    // Runs the service until it holds no more than `n` connections (a closed
    // one goes once its socket is deleted).
    void ateConexoes(int n)
    {
        const QDeadlineTimer prazo(10000);
        while (servidor.conexoes() > n && !prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Opens busy peers (each in the middle of a head) into `pares` until the
    // service refuses one: its answer (empty when none was refused).
    QByteArray ocupaAteRecusar(std::vector<int>& pares)
    {
        for (int i = 0; i < 300; ++i) {
            const int par = parQueNaoLe(servidor.porta());
            if (par < 0)
                return {};
            pares.push_back(par);
            ::send(par, "GET /api/eco HTTP/1.1\r\n", 23, MSG_NOSIGNAL);
            const QDeadlineTimer prazo(10000);
            while (servidor.conexoes() < int(pares.size()) && !prazo.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
                char bloco[4096];
                if (const ssize_t n = ::recv(par, bloco, sizeof bloco, MSG_DONTWAIT); n > 0)
                    return QByteArray(bloco, int(n));
            }
        }
        return {};
    }
};

// A connection that sends nothing is answered 408 and closed the wait after
// it opened; one idle the wait after its answer is closed without another
// answer. Neither is cut before the wait, and a user is served meanwhile.
TEST_F(ServidorWebConexoes, AConnectionThatSendsNothingIsClosedAtTheWait)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const QByteArray eco = Pedido("/api/eco", token, 2, "{}");
    struct Caso {
        const char* nome;
        QByteArray antes;     // what the peer sends before it goes quiet
        QByteArray resposta;  // what it gets then, before the connection closes
    } casos[] = {
        {"nothing at all", {}, R"({"message":"Nenhum pedido recebido em 10 s."})"},
        {"a request answered", eco, "{}"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int par = parQueNaoLe(servidor.porta());
        ASSERT_GE(par, 0);
        const auto fecha = qScopeGuard([par] { ::close(par); });
        if (!c.antes.isEmpty())
            envia(par, c.antes);
        const qint64 inicio = agora;
        const auto fim = ateFecharNoRelogio(par, 100, ServidorWeb::kEsperaCorpoMs + 100);
        ASSERT_TRUE(fim.quando) << "still open after the wait";
        EXPECT_GE(*fim.quando - inicio, ServidorWeb::kEsperaCorpoMs);
        const Resposta r = Separa(fim.recebido);
        EXPECT_EQ(r.status, c.antes.isEmpty() ? "HTTP/1.1 408 Request Timeout" : "HTTP/1.1 200 OK");
        EXPECT_EQ(r.corpo, c.resposta);
        Cliente usuario(servidor.porta());
        EXPECT_EQ(Separa(usuario.pede(eco)).corpo, "{}");
    }
}

// A request trickled a byte now and then, whether its head or its body, is
// answered 408 once it has not arrived whole in the wait plus a second for
// every kTaxaMinima bytes of it: each byte comes well within the wait, so
// the gap alone never ends it (the bytes go on until the clock is past the
// time, and the clock then stands at the last byte).
TEST_F(ServidorWebConexoes, ARequestTrickledAByteAtATimeIsEndedAtItsTime)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    struct Caso {
        const char* nome;
        QByteArray inteiro;    // sent at once
        QByteArray gotejado;   // then a byte every `intervalo` ms of the service's clock
        qint64 intervalo;
    } casos[] = {
        {"a head, a byte every 5 s", {}, "POST /api/eco HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 5000},
        {"a 60,000-byte body, a byte every 5 s", Pedido("/api/eco", token, 60000), QByteArray(60000, ' '), 5000},
        {"a 1,000,000-byte body, a byte every 4 s", Pedido("/api/fiscal/tributacao", {}, 1000000), QByteArray(1000000, ' '),
         4000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int par = parQueNaoLe(servidor.porta());
        ASSERT_GE(par, 0);
        const auto fecha = qScopeGuard([par] { ::close(par); });
        const qint64 inicio = agora;
        if (!c.inteiro.isEmpty())
            envia(par, c.inteiro);
        qint64 gotejados = 0;
        for (; agora - inicio < 2 * ServidorWeb::kEsperaCorpoMs; ++gotejados) {
            envia(par, c.gotejado.mid(gotejados, 1));
            for (qint64 passou = 0; passou < c.intervalo; passou += 100) {
                agora += 100;
                QCoreApplication::processEvents();
            }
        }
        envia(par, c.gotejado.mid(gotejados++, 1));
        const auto fim = ateFecharNoRelogio(par, 0, 0);
        ASSERT_TRUE(fim.quando) << "still arriving after " << gotejados << " bytes";
        // The last byte may come after the service's check.
        const qint64 tamanho = c.inteiro.size() + gotejados - 1;
        EXPECT_GE(*fim.quando - inicio, ServidorWeb::kEsperaCorpoMs + tamanho * 1000 / ServidorWeb::kTaxaMinima);
        const Resposta r = Separa(fim.recebido);
        EXPECT_EQ(r.status, "HTTP/1.1 408 Request Timeout");
        EXPECT_TRUE(r.corpo.startsWith(R"({"message":"O pedido chegou devagar demais: incompleto após )")) << r.corpo.toStdString();
    }
    // A request sent whole is served as ever.
    Cliente usuario(servidor.porta());
    EXPECT_EQ(Separa(usuario.pede(Pedido("/api/eco", token, 2, "{}"))).corpo, "{}");
}

// Heads being read and small bodies still arriving count in the bound for
// requests arriving together (the bound for large bodies and a quarter
// more): past it a request is answered 503 from its head, and once a peer
// that held part of it goes, its share is free again.
TEST_F(ServidorWebConexoes, HeadsAndSmallBodiesCountInTheBoundForRequestsArriving)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    servidor.defineLimiteCorposPendentes(100000);  // 125,000 for all
    // A peer that sends `bytes`, once the service has read them all (or answered).
    const auto abre = [this](const QByteArray& bytes) {
        const int par = parQueNaoLe(servidor.porta());
        if (par < 0)
            return par;
        ::send(par, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        const QDeadlineTimer prazo(10000);
        while (teste::filasDoSistema(servidor.porta(), teste::portaLocal(par)).recepcao != 0 && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return par;
    };
    // 60,000 bytes of a head, and 50,000 of a small body declared.
    const int cabeca = abre("POST /api/eco HTTP/1.1\r\nX-Longo: " + QByteArray(60000 - 34, 'x'));
    const int corpo = abre(Pedido("/api/fiscal/tributacao", {}, 50000));
    ASSERT_GE(cabeca, 0);
    ASSERT_GE(corpo, 0);
    const auto fecha = qScopeGuard([&] { ::close(corpo); });
    EXPECT_EQ(servidor.conexoes(), 2);

    // 20,000 more would pass 125,000.
    const int terceiro = abre(Pedido("/api/fiscal/tributacao", {}, 20000));
    ASSERT_GE(terceiro, 0);
    const Resposta r = Separa(ateFecharNoRelogio(terceiro, 0, 0).recebido);
    ::close(terceiro);
    EXPECT_EQ(r.status, "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(r.corpo, R"({"message":"O serviço está recebendo dados demais de uma vez; tente novamente em instantes."})");

    // The head's peer goes: its 60,000 bytes are free for the next.
    ::close(cabeca);
    ateConexoes(1);
    Cliente quarto(servidor.porta());
    const QByteArray eco = QByteArray(20000, 'e');
    EXPECT_TRUE(quarto.pede(Pedido("/api/eco", token, eco.size(), eco)).endsWith("\r\n\r\n" + eco));
}

// A head past its limit is answered at once, for what it is: 431 for its
// header fields, 414 for a request line (its target) longer than all a head
// may be; a head of exactly the limit, its empty line included, is served.
TEST_F(ServidorWebConexoes, AHeadOverItsLimitIsRefusedAtOnceForWhatItIs)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    const QByteArray inicio = "GET /api/eco HTTP/1.1\r\nAuthorization: " + token + "\r\nX-Longo: ";
    const auto comCabeca = [&](qint64 tamanho) { return inicio + QByteArray(tamanho - inicio.size() - 4, 'x') + "\r\n\r\n"; };
    struct Caso {
        const char* nome;
        QByteArray pedido;
        QByteArray status;
        QByteArray corpo;
    } casos[] = {
        {"a head of 65,536 bytes", comCabeca(ServidorWeb::kMaxCabecalho), "HTTP/1.1 200 OK", "{}"},
        {"a head of 65,537 bytes", comCabeca(ServidorWeb::kMaxCabecalho + 1), "HTTP/1.1 431 Request Header Fields Too Large",
         R"({"message":"Cabeçalho acima de 65536 bytes."})"},
        {"a 70 KB header", comCabeca(70 * 1024), "HTTP/1.1 431 Request Header Fields Too Large",
         R"({"message":"Cabeçalho acima de 65536 bytes."})"},
        {"a 100 KB header", comCabeca(100 * 1024), "HTTP/1.1 431 Request Header Fields Too Large",
         R"({"message":"Cabeçalho acima de 65536 bytes."})"},
        {"a 1 MB target", "GET /" + QByteArray(1 << 20, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 414 URI Too Long",
         R"({"message":"Endereço da requisição acima de 65536 bytes."})"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The service's clock stands still: no wait of the service passes.
        Cliente cliente(servidor.porta());
        const Resposta r = Separa(c.status.contains("200") ? cliente.pede(c.pedido) : cliente.ateFechar(c.pedido));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.corpo, c.corpo);
    }
}

// The descriptors the process may open, lowered for the test to a few
// hundred over those open now (the test's own peers take them too).
struct LimiteDeDescritores {
    rlimit antes{};
    rlimit agora{};
    LimiteDeDescritores()
    {
        ::getrlimit(RLIMIT_NOFILE, &antes);
        agora = antes;
        agora.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).count() + 300);
        ::setrlimit(RLIMIT_NOFILE, &agora);
    }
    ~LimiteDeDescritores() { ::setrlimit(RLIMIT_NOFILE, &antes); }
};

// Peers that hold connections until the process nears its limit of open
// descriptors: the next is answered 503 when every connection is busy, the
// idle connection is closed to serve a user, and a user is answered even when
// the system has no descriptor left at all. Each refusal is logged.
TEST_F(ServidorWebConexoes, AtTheDescriptorLimitWhoeverConnectsIsAnswered)
{
    const QByteArray token = BuscaToken(base, QStringLiteral("joao"), QStringLiteral("s3nh@")).toUtf8();
    std::vector<int> pares;
    const auto fecha = qScopeGuard([&] {
        for (const int par : pares)
            ::close(par);
    });
    // The token's connection goes idle and is closed: none is idle now.
    agora += ServidorWeb::kEsperaCorpoMs;
    ateConexoes(0);
    const LimiteDeDescritores limite;
    const QByteArray ocupado = R"({"message":"O serviço está com conexões demais abertas; tente novamente em instantes."})";

    // Busy peers until one is refused.
    const QByteArray recusa = ocupaAteRecusar(pares);
    EXPECT_EQ(Separa(recusa).status, "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(Separa(recusa).corpo, ocupado);
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Conexão de 127.0.0.1 recusada (503): descritores de arquivo perto do limite")))
        << log[0].toStdString();

    // One peer ends its request and is answered: idle now, it makes room for a user.
    envia(pares.front(), "Authorization: " + token + "\r\n\r\n");
    ASSERT_TRUE(respostaDe(pares.front()).startsWith("HTTP/1.1 200"));
    agora += 1000;
    {
        Cliente usuario(servidor.porta());
        EXPECT_EQ(Separa(usuario.pede(Pedido("/api/eco", token, 2, "{}"))).corpo, "{}");
    }
    ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Conexão ociosa de 127.0.0.1 encerrada para atender outra"))) << log[1].toStdString();

    // Every descriptor taken but one, for a user's side of the connection:
    // the service has none for it, and answers it all the same. (Once the
    // service holds only the busy peers: the first was cut, the last refused.)
    ateConexoes(int(pares.size()) - 2);
    std::vector<int> tomados;
    const auto devolve = qScopeGuard([&] {
        for (const int fd : tomados)
            ::close(fd);
    });
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0 && tomados.size() < 1000; fd = ::open("/dev/null", O_RDONLY))
        tomados.push_back(fd);
    ASSERT_FALSE(tomados.empty());
    ::close(tomados.back());
    tomados.pop_back();
    agora += 1000;
    const int ultimo = parQueNaoLe(servidor.porta());
    ASSERT_GE(ultimo, 0);
    pares.push_back(ultimo);
    envia(ultimo, Pedido("/api/eco", token, 2, "{}"));
    EXPECT_EQ(Separa(respostaDe(ultimo)).corpo, ocupado);
    ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("Conexão de 127.0.0.1 recusada (503): descritores de arquivo esgotados")))
        << log[2].toStdString();

    // With descriptors free again, and the busy peers gone, the service goes on.
    for (const int fd : tomados)
        ::close(fd);
    tomados.clear();
    for (const int par : pares)
        ::close(par);
    pares.clear();
    ateConexoes(0);
    Cliente depois(servidor.porta());
    EXPECT_EQ(Separa(depois.pede(Pedido("/api/eco", token, 2, "{}"))).corpo, "{}");
}

}  // namespace
