#pragma once
// The web API stand-in on a free loopback port, spoken to by hand: a
// connection that sends raw bytes and reads answers, and the parts of an answer.
#include "client/utils/uRequisicaoWeb.h"
#include "server/web/ServidorWeb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QTcpSocket>
#include <cerrno>
#include <optional>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teste {

using server::ServidorWeb;

// A connection that speaks HTTP by hand; the stand-in's event loop runs while
// it waits.
class Cliente {
public:
    explicit Cliente(quint16 porta) { s_.connectToHost(QHostAddress::LocalHost, porta); }

    // Sends `bytes` and answers the whole answer, or the first `respostas`
    // answers (or what came before the server closed). A server that waits
    // for more fails the test at the bound instead of hanging it.
    QByteArray pede(const QByteArray& bytes, int respostas = 1)
    {
        s_.write(bytes);
        QByteArray resposta;
        const QDeadlineTimer limite(20000);
        while (!completas(resposta, respostas) && s_.state() != QAbstractSocket::UnconnectedState && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            resposta += s_.readAll();
        }
        return resposta;
    }
    // Sends `bytes` and answers all that comes until the server closes
    // (empty when it has not closed at the bound).
    QByteArray ateFechar(const QByteArray& bytes)
    {
        s_.write(bytes);
        QByteArray tudo;
        const QDeadlineTimer limite(20000);
        while (s_.state() != QAbstractSocket::UnconnectedState && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            tudo += s_.readAll();
        }
        tudo += s_.readAll();
        return s_.state() == QAbstractSocket::UnconnectedState ? tudo : QByteArray();
    }
    // Sends `bytes` and answers what came once a head has (an answer to
    // HEAD, whose Content-Length counts a body it does not have).
    QByteArray cabeca(const QByteArray& bytes)
    {
        s_.write(bytes);
        QByteArray resposta;
        const QDeadlineTimer limite(20000);
        while (!resposta.contains("\r\n\r\n") && s_.state() != QAbstractSocket::UnconnectedState && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            resposta += s_.readAll();
        }
        return resposta;
    }
    // True when the server closed the connection.
    bool fechada()
    {
        const QDeadlineTimer limite(20000);
        while (s_.state() != QAbstractSocket::UnconnectedState && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            s_.readAll();
        }
        return s_.state() == QAbstractSocket::UnconnectedState;
    }

private:
    static bool completas(const QByteArray& r, int n)
    {
        qsizetype inicio = 0;
        for (int i = 0; i < n; ++i) {
            const qsizetype fim = r.indexOf("\r\n\r\n", inicio);
            if (fim < 0)
                return false;
            const qsizetype at = r.toLower().indexOf("content-length:", inicio);
            const qint64 tamanho = at >= 0 && at < fim ? r.mid(at + 15, r.indexOf("\r\n", at) - at - 15).trimmed().toLongLong() : 0;
            inicio = fim + 4 + tamanho;
            if (r.size() < inicio)
                return false;
        }
        return true;
    }
    QTcpSocket s_;
};

// A peer connected to the service on loopback with a receive buffer of 4 KB
// (answers pile up on the service's side): its socket, or -1 when it could not
// connect.
inline int parQueNaoLe(quint16 porta)
{
    const int par = ::socket(AF_INET, SOCK_STREAM, 0);
    if (par < 0)
        return -1;
    const int pequeno = 4096;
    ::setsockopt(par, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(porta);
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(par, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) != 0) {
        ::close(par);
        return -1;
    }
    return par;
}

// The local port of a connected socket.
inline quint16 portaLocal(int socket)
{
    sockaddr_in endereco{};
    socklen_t tamanho = sizeof endereco;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    return ntohs(endereco.sin_port);
}

// What the system holds for one loopback connection's side at `porta` with
// its peer at `portaPar`: the bytes it sent the peer has not acknowledged,
// and those it received its program has not read (-1: no such connection).
struct FilasDoSistema {
    qint64 envio = -1;
    qint64 recepcao = -1;
};
inline FilasDoSistema filasDoSistema(quint16 porta, quint16 portaPar)
{
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // "sl local_address rem_address st tx_queue:rx_queue ...", addresses and queues in hexadecimal.
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const QList<QByteArray> campos = linha.simplified().split(' ');
        if (campos.size() < 5 || campos[1].split(':').value(1).toUShort(nullptr, 16) != porta ||
            campos[2].split(':').value(1).toUShort(nullptr, 16) != portaPar)
            continue;
        const QList<QByteArray> filas = campos[4].split(':');
        return {filas.value(0).toLongLong(nullptr, 16), filas.value(1).toLongLong(nullptr, 16)};
    }
    return {};
}

inline QByteArray Pedido(const QByteArray& rota, const QByteArray& token, qint64 tamanho, const QByteArray& corpo = {})
{
    QByteArray p = "POST " + rota + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty())
        p += "Authorization: " + token + "\r\n";
    return p + "Content-Length: " + QByteArray::number(tamanho) + "\r\n\r\n" + corpo;
}

class ServidorWebFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        servidor.defineCredenciais(QStringLiteral("joao"), QStringLiteral("s3nh@"));
        servidor.defineRelogio(relogio);
        servidor.defineLog([this](const QString& linha) { log << linha; });
        ASSERT_NE(servidor.escuta(), 0);
        base = servidor.enderecoBase();
    }
    // The token route's status for these credentials (200 when a token came).
    int token(const char* senha)
    {
        try {
            BuscaToken(base, QStringLiteral("joao"), QString::fromLatin1(senha));
            return 200;
        } catch (const utils::EHTTPProtocolo& e) {
            return e.ErrorCode;
        }
    }

    // What a peer's socket received until the service closed the connection,
    // and the service's clock then (none: it had not closed). The clock moves
    // `passo` ms a turn until `ate` ms past where it was, then stands; the
    // service's checks run on a timer of their own, so the wait ends 10 s
    // (real) after the clock stood still without a close.
    struct Fim {
        QByteArray recebido;
        std::optional<qint64> quando;
    };
    Fim ateFecharNoRelogio(int par, qint64 passo = 100, qint64 ate = 0)
    {
        Fim fim;
        const qint64 limiteNoRelogio = agora + ate;
        std::optional<QDeadlineTimer> limite;
        while (!limite || !limite->hasExpired()) {
            char bloco[4096];
            const ssize_t n = ::recv(par, bloco, sizeof bloco, MSG_DONTWAIT);
            if (n > 0) {
                fim.recebido.append(bloco, n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                fim.quando = agora;
                break;
            }
            if (agora < limiteNoRelogio)
                agora = std::min(agora + passo, limiteNoRelogio);
            else if (!limite)
                limite.emplace(10000);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        return fim;
    }

    qint64 agora = 5000000;
    server::ServerClock relogio{[this] { return agora; }, {}};
    QStringList log;
    ServidorWeb servidor;
    QString base;
};

// The parts of an answer: the status line, the headers by lower-case name, the body.
struct Resposta {
    QByteArray status;
    QHash<QByteArray, QByteArray> cabecalhos;
    QByteArray corpo;
};

inline Resposta Separa(const QByteArray& bytes)
{
    Resposta r;
    const qsizetype fim = bytes.indexOf("\r\n\r\n");
    const QList<QByteArray> linhas = bytes.left(fim).split('\n');
    r.status = linhas.value(0).trimmed();
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const qsizetype doisPontos = linhas[i].indexOf(':');
        r.cabecalhos.insert(linhas[i].left(doisPontos).trimmed().toLower(), linhas[i].mid(doisPontos + 1).trimmed());
    }
    r.corpo = fim < 0 ? QByteArray() : bytes.mid(fim + 4);
    return r;
}

}  // namespace teste
