// The gate in front of the web API stand-in's HTTP server.
#include "server/web/PortaoHttp.h"

#include <QHttpServer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <limits>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/net/Memory.h"
#include "server/core/LogContido.h"

namespace server {

namespace {

// The gate in front of the HTTP server: it sees every byte of a connection
// before the HTTP server does (its handler is connected first), reads each
// request's head and counts its body past, and refuses a request from its
// head: the answer goes out, the HTTP server is cut off from the connection,
// and what the peer still sends is dropped unread until it closes (at most
// kEsperaRecusaMs).
//
// The HTTP server takes one request per signal and leaves what follows it in
// the socket (a pipelined request, part of one), signalling again for it. The
// gate frames every byte once: it notes how many of the bytes left unread it
// has framed already, and on the next signal reads only what came after them.
//
// Requests still arriving hold together at most the service's bound (a head
// by the bytes read of it, a body by the length its head declares; a request
// that would pass it is answered 503 from its head), and a request whose head
// or body gets no byte for the service's wait, or that has not arrived whole
// in its time (the wait plus a second for every kTaxaMinima bytes of it), is
// answered 408 and its connection closed: peers that send part of a request
// and stall, or trickle it, neither fill the memory nor keep their
// connections. Nor do connections that send nothing: one without any request
// is answered 408 at the wait, one idle after its answers is closed. Once
// connections have closed, the freed memory goes back to the system.
//
// Whoever connects is answered: when a connection takes one of the last
// descriptors the process may open, the gate closes the connection idle the
// longest to make room, or, with every connection busy, answers the new one
// 503 and closes it. Should the system have no descriptor at all for the next
// connection, the gate gives up the one it keeps spare to answer it so.
//
// The socket holds no more than kMaxRetidoBytes of a peer's requests the HTTP
// server has not taken (a request larger than that up to its end, so it can be
// read whole): a peer that pipelines faster than it is served, or reads none
// of its answers, finds its writes waiting in the system, and the other
// connections are served in between.
class PortaoHttp : public QTcpServer {
public:
    PortaoHttp(ServidorWeb& web, QObject* servidorHttp) : web_(web), servidorHttp_(servidorHttp)
    {
        devolucao_.setSingleShot(true);
        connect(&devolucao_, &QTimer::timeout, this, [] { net::returnFreedMemory(); });
        connect(&vigias_, &QTimer::timeout, this, [this] { verificaTodas(); });
    }
    ~PortaoHttp() override
    {
        if (reservaFd_ >= 0)
            ::close(reservaFd_);
    }

    static constexpr int kEsperaRecusaMs = 2000;
    static constexpr qint64 kMaxRetidoBytes = ServidorWeb::kMaxPedidosRetidos;

    // Called once it listens: the gate takes the connections itself. Qt's
    // server would retry a connection the system has no descriptor for on
    // every turn of the event loop, answering no one and spinning.
    void aceitaSozinho()
    {
        pauseAccepting();
        const int escuta = int(socketDescriptor());
        ::fcntl(escuta, F_SETFL, ::fcntl(escuta, F_GETFL) | O_NONBLOCK);  // accept returns when none waits
        aceitacao_ = new QSocketNotifier(escuta, QSocketNotifier::Read, this);
        connect(aceitacao_, &QSocketNotifier::activated, this, [this] { aceita(); });
    }

    // Called once the HTTP server is bound: from then on the gate also sees
    // each connection after the server's handler, and what it left unread.
    void segueOServidor()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            for (const auto& [socket, leitura] : std::as_const(aSeguir_))
                if (socket)
                    connect(socket, &QTcpSocket::readyRead, socket,
                            [this, s = socket.data(), leitura] { depoisDoServidor(s, *leitura); });
            aSeguir_.clear();
        });
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        if (!abreEspaco(handle))
            return;
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            ::close(int(handle));
            return;
        }
        auto leitura = std::make_shared<Leitura>(pendentes_, web_.agora());
        socket->setReadBufferSize(kMaxRetidoBytes);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, leitura] { le(socket, *leitura); });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, leitura] { retoma(socket, *leitura); });
        // Once the peer is gone nothing more is read: a signal still queued
        // (the HTTP server queues one for what it left unread) reaches no
        // one, and the socket goes with what it held.
        connect(socket, &QTcpSocket::disconnected, socket, [socket] {
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        });
        connect(socket, &QObject::destroyed, this, [this, socket, leitura] {
            leitura->libera();
            conexoes_.erase(socket);
            devolveMemoria();
        });
        conexoes_.emplace(socket, leitura.get());
        vigia(socket, leitura);
        aSeguir_.append({socket, leitura});
        addPendingConnection(socket);
    }

private:
    // What the requests still arriving hold together (a head by its bytes
    // read, a body by its declared length), and of it the bodies over kCorpoLivre.
    struct Pendentes {
        qint64 todos = 0;
        qint64 grandes = 0;
    };
    struct Leitura {
        Leitura(std::shared_ptr<Pendentes> pendentes, qint64 agoraMs)
            : pendentes(std::move(pendentes)), ultimoByteMs(agoraMs), ociosaDesdeMs(agoraMs)
        {
        }
        ~Leitura() { libera(); }
        // This request's share of the requests still arriving becomes `bytes`.
        void reserva(qint64 bytes)
        {
            pendentes->todos += bytes - reservado;
            pendentes->grandes += grande(bytes) - grande(reservado);
            reservado = bytes;
        }
        void libera() { reserva(0); }
        // A request has begun and not ended: part of its head, or its body still to come.
        // (Not while the gate itself holds its requests unread.)
        bool incompleta() const { return !descartando && !retida && (!cabeca.isEmpty() || corpoRestante > 0); }
        static qint64 grande(qint64 bytes) { return bytes > ServidorWeb::kCorpoLivre ? bytes : 0; }
        std::shared_ptr<Pendentes> pendentes;
        qint64 reservado = 0;     // this request's share of it
        qint64 ultimoByteMs;      // the service's clock at the last bytes
        qint64 ociosaDesdeMs;     // the last check that found answers waiting for the peer
        qint64 inicioPedidoMs = 0;  // the service's clock at the current request's first byte
        qint64 bytesPedido = 0;     // the bytes of the current request received so far
        std::function<void()> verifica;  // the connection's check (vigia)
        QByteArray cabeca;        // the head read so far
        qint64 corpoRestante = 0;  // body bytes of the current request still to come
        bool descartando = false;
        qint64 jaLidos = 0;        // unread bytes at the front of the socket the gate has framed
        qint64 recebidos = 0;      // bytes of the connection the gate has seen
        qint64 fimUltima = -1;     // where the request that asked to close ends in them
        bool retida = false;       // its requests wait unread (retem)
        qint64 servidos = 0;       // where the requests the HTTP server has taken end in them
        qint64 fimGrande = 0;      // where the last request larger than kMaxRetidoBytes ends in them
    };

    // What the socket may hold of the requests the HTTP server has not taken:
    // the bound, or up to the end of a larger request still to be taken.
    static void limitaLeitura(QTcpSocket* socket, const Leitura& l)
    {
        socket->setReadBufferSize(std::max(kMaxRetidoBytes, l.fimGrande - l.servidos));
    }

    void le(QTcpSocket* socket, Leitura& l)
    {
        if (!socket->isOpen())
            return;
        if (l.descartando) {
            socket->skip(socket->bytesAvailable());
            return;
        }
        // Between two requests (the HTTP server holds no part of one), a peer
        // with more answers waiting for it than the bound gets no more.
        if (l.retida || (socket->bytesToWrite() > ServidorWeb::kMaxPorEnviar && !socket->isTransactionStarted()))
            return retem(socket, l);
        // New bytes only: those before them were framed on an earlier signal.
        const qint64 disponiveis = socket->bytesAvailable();
        const QByteArray novos = socket->peek(disponiveis).mid(std::min(l.jaLidos, disponiveis));
        l.jaLidos = disponiveis;
        const qint64 inicio = l.recebidos;
        l.recebidos += novos.size();
        const qint64 agora = web_.agora();
        if (!novos.isEmpty())
            l.ultimoByteMs = agora;
        qsizetype p = 0;
        // Past the last request nothing is framed: it is never served.
        while (p < novos.size() && l.fimUltima < 0) {
            if (l.corpoRestante > 0) {
                const qint64 n = std::min<qint64>(l.corpoRestante, novos.size() - p);
                l.corpoRestante -= n;
                l.bytesPedido += n;
                p += n;
                if (l.corpoRestante == 0)
                    l.libera();  // whole: the HTTP server takes it now
                continue;
            }
            const qsizetype antes = l.cabeca.size();
            if (antes == 0)
                l.inicioPedidoMs = agora;
            l.cabeca += novos.mid(p, ServidorWeb::kMaxCabecalho - antes);
            const auto [fim, marca] = fimDaCabeca(l.cabeca, std::max<qsizetype>(0, antes - 2));
            if (fim < 0) {
                // All the head may be read without its end: it can only be longer.
                if (l.cabeca.size() >= ServidorWeb::kMaxCabecalho)
                    return recusa(socket, l, {}, longaDemais(l.cabeca));
                l.bytesPedido = l.cabeca.size();
                if (!cabe(l, l.bytesPedido))
                    return recusa(socket, l, {}, ocupado());
                return l.reserva(l.bytesPedido);
            }
            p += fim + marca - antes;
            l.bytesPedido = fim + marca;
            const ServidorWeb::Cabeca c = leCabeca(l.cabeca.left(fim));
            l.cabeca.clear();
            if (const auto motivo = web_.recusaPelaCabeca(c))
                return recusa(socket, l, c, *motivo);
            if (!cabe(l, c.tamanho))
                return recusa(socket, l, c, ocupado());
            l.reserva(c.tamanho);
            l.corpoRestante = c.tamanho;
            if (c.fecha)
                l.fimUltima = inicio + p + c.tamanho;
            if (inicio + p + c.tamanho - l.servidos > kMaxRetidoBytes) {
                l.fimGrande = inicio + p + c.tamanho;
                limitaLeitura(socket, l);
            }
        }
    }

    // Whether a request of `bytes` fits in what the requests still arriving may
    // hold together, the connection's own share given back: the bound for the
    // bodies over kCorpoLivre, a quarter more for all.
    bool cabe(const Leitura& l, qint64 bytes) const
    {
        const qint64 limite = web_.limiteCorposPendentes();
        return pendentes_->todos - l.reservado + bytes <= limite + limite / 4 &&
               pendentes_->grandes - Leitura::grande(l.reservado) + Leitura::grande(bytes) <= limite;
    }
    static ServidorWeb::Recusa ocupado()
    {
        return {503, QStringLiteral("O serviço está recebendo dados demais de uma vez; tente novamente em instantes."), {}};
    }
    // A head that reached the limit without its end: its request line alone
    // (past the blank lines a request may follow) is the target too long,
    // else its header fields are.
    static ServidorWeb::Recusa longaDemais(const QByteArray& cabeca)
    {
        qsizetype linha = 0;
        while (linha < cabeca.size() && (cabeca[linha] == '\r' || cabeca[linha] == '\n'))
            ++linha;
        if (cabeca.indexOf('\n', linha) < 0)
            return {414, QStringLiteral("Endereço da requisição acima de %1 bytes.").arg(ServidorWeb::kMaxCabecalho), {}};
        return {431, QStringLiteral("Cabeçalho acima de %1 bytes.").arg(ServidorWeb::kMaxCabecalho), {}};
    }

    // A peer that takes none of the bytes waiting for it (in the socket's
    // buffer or the system's) for the service's wait is let go (VigiaEscrita):
    // the connection is cut and the HTTP server deletes the socket with its
    // buffer. What the peer has taken is counted as what was handed to the
    // system less what the system still holds. A request or a connection past
    // its time is ended (venceu).
    void vigia(QTcpSocket* socket, const std::shared_ptr<Leitura>& leitura)
    {
        struct Escrita {
            qint64 entregues = 0;  // to the system
            std::optional<VigiaEscrita> vigia;
        };
        auto escrita = std::make_shared<Escrita>();
        const int espera = web_.esperaEscrita();
        escrita->vigia.emplace(espera, web_.agora());
        connect(socket, &QTcpSocket::bytesWritten, socket, [escrita](qint64 n) { escrita->entregues += n; });
        leitura->verifica = [this, socket, escrita, l = leitura.get()] {
            const qint64 agora = web_.agora();
            int naFila = 0;  // in the system's buffer, not yet taken by the peer
            if (::ioctl(int(socket->socketDescriptor()), TIOCOUTQ, &naFila) != 0)
                naFila = 0;
            if (venceu(socket, *l, agora, socket->bytesToWrite() + naFila))
                return;
            if (escrita->vigia->corta(agora, escrita->entregues - naFila, socket->bytesToWrite() + naFila))
                socket->abort();
        };
        // One timer checks every connection, as often as the shorter wait
        // needs (a timer of their own cost thousands of idle connections most
        // of a processor); a coarse timer may fire early and leave the cut to
        // the next check.
        const int intervalo = std::min(VigiaEscrita::intervalo(espera), VigiaEscrita::intervalo(web_.esperaCorpo()));
        if (!vigias_.isActive() || vigias_.interval() != intervalo) {
            vigias_.setTimerType(Qt::PreciseTimer);
            vigias_.start(intervalo);
        }
    }

    // The check of every connection still connected (verifica).
    void verificaTodas()
    {
        std::vector<QPointer<QTcpSocket>> abertas;
        abertas.reserve(conexoes_.size());
        for (const auto& par : conexoes_)
            abertas.emplace_back(par.first);
        for (const QPointer<QTcpSocket>& socket : abertas) {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                continue;
            if (const auto l = conexoes_.find(socket.data()); l != conexoes_.end() && l->second->verifica)
                l->second->verifica();
        }
    }

    // A request under way whose bytes stopped for the service's wait, or that
    // has not arrived whole in its time, is answered 408 and its connection
    // closed; so is a connection that sent nothing the wait after it opened.
    // One idle the wait after its answers went out (none waiting for the
    // peer) is closed without a word: a client that sends its next request
    // as it closes sees the connection close before any answer, which tells
    // it to send it again on a new one; an answer of its own might be read as
    // the answer to that request. True: the connection is ending.
    bool venceu(QTcpSocket* socket, Leitura& l, qint64 agora, qint64 aEnviar)
    {
        const qint64 espera = web_.esperaCorpo();
        const auto fora = [&](const QString& texto) {
            recusa(socket, l, {}, {408, texto, {}});
            return true;
        };
        if (l.incompleta()) {
            if (agora - l.ultimoByteMs >= espera)
                return fora(QStringLiteral("O pedido parou de chegar: nada recebido em %1 s.").arg(segundos(espera)));
            if (agora - l.inicioPedidoMs >= espera + l.bytesPedido * 1000 / ServidorWeb::kTaxaMinima)
                return fora(QStringLiteral("O pedido chegou devagar demais: incompleto após %1 s.").arg(segundos(agora - l.inicioPedidoMs)));
            return false;
        }
        if (l.retida || l.descartando || aEnviar > 0) {
            l.ociosaDesdeMs = agora;
            return false;
        }
        if (agora - std::max(l.ociosaDesdeMs, l.ultimoByteMs) < espera)
            return false;
        if (l.recebidos == 0)
            return fora(QStringLiteral("Nenhum pedido recebido em %1 s.").arg(segundos(espera)));
        encerra(socket, l);
        return true;
    }
    static QString segundos(qint64 ms) { return QString::number(ms / 1000.0, 'f', ms % 1000 ? 1 : 0).replace(u'.', u','); }

    // Gives the memory freed by closed connections back to the system, once a
    // second at most: the heap keeps what large requests used (a morning of
    // bodies that stopped arriving kept hundreds of MB).
    void devolveMemoria()
    {
        if (!devolucao_.isActive())
            devolucao_.start(kDevolveACadaMs);
    }
    static constexpr int kDevolveACadaMs = 1000;

    // The peer's requests wait unread while the answers waiting for it are
    // over the bound: what it sent is taken into a transaction of the gate's,
    // so the HTTP server finds nothing to read, and the socket reads no more
    // than kMaxRetidoBytes of it from the system (the peer's writes then wait
    // there). The gate has framed none of it yet, or framed it before and
    // knows where (jaLidos): the next reading after retoma goes on from there.
    static void retem(QTcpSocket* socket, Leitura& l)
    {
        if (!l.retida) {
            l.retida = true;
            socket->setReadBufferSize(kMaxRetidoBytes);
            socket->startTransaction();
        }
        if (socket->isOpen())
            socket->read(socket->bytesAvailable());
    }

    // The answers waiting fell to half the bound: the peer's requests are read again.
    void retoma(QTcpSocket* socket, Leitura& l)
    {
        if (!l.retida || l.descartando || socket->bytesToWrite() > ServidorWeb::kMaxPorEnviar / 2)
            return;
        l.retida = false;
        l.ultimoByteMs = web_.agora();  // its wait counts from here
        socket->rollbackTransaction();
        limitaLeitura(socket, l);
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(socket, &QIODevice::readyRead, Qt::QueuedConnection);
    }

    // After the HTTP server has read: once it has taken the last request (and
    // answered it, which it does at once), the connection ends.
    void depoisDoServidor(QTcpSocket* socket, Leitura& l)
    {
        if (l.retida || !socket->isOpen())
            return;
        l.jaLidos = std::min(l.jaLidos, socket->bytesAvailable());
        // Between two requests what it left unread starts where those it took end.
        if (!socket->isTransactionStarted()) {
            l.servidos = l.recebidos - socket->bytesAvailable();
            limitaLeitura(socket, l);
        }
        if (l.fimUltima >= 0 && !l.descartando && l.recebidos - socket->bytesAvailable() >= l.fimUltima)
            encerra(socket, l);
    }

    // No more is served on the connection: the HTTP server is cut off from it,
    // what the peer still sends is dropped, and once the answers written are
    // out the connection is closed for writing; the peer closes when it has
    // read them (or it is cut at kEsperaRecusaMs).
    void encerra(QTcpSocket* socket, Leitura& l)
    {
        QObject::disconnect(socket, &QTcpSocket::readyRead, servidorHttp_, nullptr);
        l.retida = false;
        socket->setReadBufferSize(0);
        if (socket->isTransactionStarted())
            socket->commitTransaction();
        socket->skip(socket->bytesAvailable());
        l.descartando = true;
        l.cabeca.clear();
        const auto fecha = [socket] {
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            QTimer::singleShot(kEsperaRecusaMs, socket, [socket] { socket->abort(); });
        };
        socket->flush();
        if (socket->bytesToWrite() == 0)
            return fecha();
        auto ligacao = std::make_shared<QMetaObject::Connection>();
        *ligacao = QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, ligacao, fecha] {
            if (socket->bytesToWrite() > 0)
                return;
            QObject::disconnect(*ligacao);
            fecha();
        });
    }

    // Where a head ends: its first empty line. The HTTP server's parser also
    // takes a bare LF as a line's end, so the gate does too; else a head sent
    // with bare LFs would be framed by the two differently, and a body the
    // gate never counted could carry a head the gate reads in its place.
    // The offset of the empty line's LF and the length of the mark from it,
    // or -1 when the head has not ended yet.
    static std::pair<qsizetype, qsizetype> fimDaCabeca(const QByteArray& b, qsizetype de)
    {
        for (qsizetype i = b.indexOf('\n', de); i >= 0 && i + 1 < b.size(); i = b.indexOf('\n', i + 1)) {
            if (b[i + 1] == '\n')
                return {i, 2};
            if (b[i + 1] == '\r' && i + 2 < b.size() && b[i + 2] == '\n')
                return {i, 3};
        }
        return {-1, 0};
    }

    static ServidorWeb::Cabeca leCabeca(const QByteArray& texto)
    {
        ServidorWeb::Cabeca c;
        QList<QByteArray> linhas = texto.split('\n');
        while (!linhas.isEmpty() && linhas.first().trimmed().isEmpty())
            linhas.removeFirst();  // blank lines before a request are allowed
        // "METHOD /target HTTP/1.x", one space apart.
        const QList<QByteArray> inicio = linhas.value(0).chopped(linhas.value(0).endsWith('\r') ? 1 : 0).split(' ');
        c.metodo = inicio.value(0);
        c.rota = QString::fromUtf8(inicio.value(1));
        const QByteArray versao = inicio.value(2);
        c.malformada = inicio.size() != 3 || !metodoValido(c.metodo) || !c.rota.startsWith(u'/') ||
                       temControle(inicio.value(1), false) || (versao != "HTTP/1.1" && versao != "HTTP/1.0");
        bool mantem = versao == "HTTP/1.1";
        std::optional<qint64> tamanho;
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray linha = linhas[i].chopped(linhas[i].endsWith('\r') ? 1 : 0);
            const qsizetype doisPontos = linha.indexOf(':');
            // A header is "Name: value", the name a token and the value without
            // control characters but the tab; a folded or nameless line is not HTTP/1.1.
            if (doisPontos <= 0 || !nomeValido(linha.left(doisPontos)) || temControle(linha.mid(doisPontos + 1), true)) {
                c.malformada = true;
                continue;
            }
            const QByteArray nome = linha.left(doisPontos);
            const QByteArray valor = linha.mid(doisPontos + 1).trimmed();
            c.cabecalhos.append({nome, valor});
            if (nome.compare("Connection", Qt::CaseInsensitive) == 0) {
                for (const QByteArray& opcao : valor.split(',')) {
                    if (opcao.trimmed().compare("close", Qt::CaseInsensitive) == 0)
                        mantem = false;
                    else if (opcao.trimmed().compare("keep-alive", Qt::CaseInsensitive) == 0 && versao == "HTTP/1.0")
                        mantem = true;
                }
            } else if (nome.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                // Decimal digits only ("-5", "+5", "0x10" and a number past
                // 64 bits are not lengths), and one length however often it is sent.
                bool ok = !valor.isEmpty() && std::all_of(valor.cbegin(), valor.cend(), [](char ch) { return ch >= '0' && ch <= '9'; });
                const qint64 n = ok ? valor.toLongLong(&ok) : 0;
                if (!ok || (tamanho && *tamanho != n))
                    c.malformada = true;
                else
                    c.tamanho = *(tamanho = n);
                c.comTamanho = true;
            } else if (nome.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
                c.semTamanho = true;
            }
        }
        c.fecha = !mantem;
        return c;
    }

    static bool metodoValido(const QByteArray& metodo)
    {
        return !metodo.isEmpty() && std::all_of(metodo.cbegin(), metodo.cend(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
    }

    // A header's name: one token of HTTP (letters, digits and !#$%&'*+-.^_`|~).
    static bool nomeValido(const QByteArray& nome)
    {
        return !nome.isEmpty() && std::all_of(nome.cbegin(), nome.cend(), [](char ch) {
                   return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          QByteArrayLiteral("!#$%&'*+-.^_`|~").contains(ch);
               });
    }

    // A control character (NUL, CR, ESC, DEL...), the tab taken where `tab`.
    static bool temControle(const QByteArray& texto, bool tab)
    {
        return std::any_of(texto.cbegin(), texto.cend(),
                           [tab](char ch) { return (uchar(ch) < 0x20 && !(tab && ch == '\t')) || ch == 0x7f; });
    }

    void recusa(QTcpSocket* socket, Leitura& l, const ServidorWeb::Cabeca& c, const ServidorWeb::Recusa& motivo)
    {
        l.libera();
        if (!c.metodo.isEmpty())
            web_.registraRecusa(c);
        // An answer to HEAD has the head of the answer to GET only.
        socket->write(resposta(motivo, c.metodo == "HEAD"));
        encerra(socket, l);
    }

    // The whole answer of a refusal, which closes its connection.
    static QByteArray resposta(const ServidorWeb::Recusa& motivo, bool soCabeca)
    {
        static const QHash<int, QByteArray> motivos{{400, "Bad Request"},
                                                   {401, "Unauthorized"},
                                                   {404, "Not Found"},
                                                   {405, "Method Not Allowed"},
                                                   {408, "Request Timeout"},
                                                   {411, "Length Required"},
                                                   {413, "Payload Too Large"},
                                                   {414, "URI Too Long"},
                                                   {431, "Request Header Fields Too Large"},
                                                   {501, "Not Implemented"},
                                                   {503, "Service Unavailable"}};
        const QByteArray corpo = ServidorWeb::corpoRecusa(motivo.texto);
        return "HTTP/1.1 " + QByteArray::number(motivo.status) + ' ' + motivos.value(motivo.status) +
               "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(corpo.size()) +
               (motivo.permitidos.isEmpty() ? QByteArray() : "\r\nAllow: " + motivo.permitidos) + "\r\nConnection: close\r\n\r\n" +
               (soCabeca ? QByteArray() : corpo);
    }

    // The connection at `handle` took the lowest descriptor free: when that
    // is one of the last kReservaDescritores the process may open, the
    // connections idle the longest (those already answered and closing
    // first) are cut until as many are free again. (Counted, not guessed from
    // the handle: a descriptor freed below is taken by the next connection.)
    // With none idle to cut the new one is refused. False: it was.
    bool abreEspaco(qintptr handle)
    {
        rlimit limite{};
        if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY ||
            handle < qintptr(limite.rlim_cur) - ServidorWeb::kReservaDescritores)
            return true;
        int cortadas = 0;
        for (qint64 livres = qint64(limite.rlim_cur) - descritoresAbertos(); livres < ServidorWeb::kReservaDescritores; ++livres) {
            QTcpSocket* cortar = maisOciosa();
            if (!cortar)
                break;
            anota(QStringLiteral("Conexão ociosa de %1 encerrada para atender outra: descritores de arquivo perto do limite de %2.")
                      .arg(cortar->peerAddress().toString())
                      .arg(qint64(limite.rlim_cur)));
            cortar->abort();
            ++cortadas;
        }
        if (cortadas > 0 || qint64(limite.rlim_cur) - descritoresAbertos() >= ServidorWeb::kReservaDescritores)
            return true;
        recusaSemDescritor(int(handle), QStringLiteral("descritores de arquivo perto do limite de %1 e nenhuma conexão ociosa")
                                            .arg(qint64(limite.rlim_cur)));
        return false;
    }

    // The open connection idle the longest (one already answered and closing
    // first): none in the middle of a request or with answers waiting.
    QTcpSocket* maisOciosa() const
    {
        QTcpSocket* escolhida = nullptr;
        qint64 desde = std::numeric_limits<qint64>::max();
        for (const auto& [socket, l] : conexoes_) {
            if (socket->state() != QAbstractSocket::ConnectedState || l->incompleta() || l->retida || socket->bytesToWrite() > 0)
                continue;
            const qint64 ociosa = l->descartando ? std::numeric_limits<qint64>::min() : std::max(l->ociosaDesdeMs, l->ultimoByteMs);
            if (ociosa < desde) {
                desde = ociosa;
                escolhida = socket;
            }
        }
        return escolhida;
    }

    static int descritoresAbertos()
    {
        int abertos = 0;
        if (DIR* pasta = ::opendir("/proc/self/fd")) {
            while (const dirent* entrada = ::readdir(pasta))
                abertos += entrada->d_name[0] != '.';
            ::closedir(pasta);
            --abertos;  // the folder's own
        }
        return abertos;
    }

    // Takes the connections waiting (a bounded number a turn, so the others'
    // requests are read in between). One the system has no descriptor for
    // gets the spare one the gate keeps, is answered 503 and closed, and the
    // spare is taken back; without a spare the gate waits a moment before it
    // tries again.
    void aceita()
    {
        for (int i = 0; i < kAceitasPorVez; ++i) {
            const int fd = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                incomingConnection(fd);
                emit newConnection();
                continue;
            }
            if (errno != EMFILE && errno != ENFILE)
                return;
            if (reservaFd_ >= 0) {
                ::close(reservaFd_);
                if (const int recusada = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC); recusada >= 0)
                    recusaSemDescritor(recusada, QStringLiteral("descritores de arquivo esgotados"));
                reservaFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            }
            if (reservaFd_ < 0) {
                aceitacao_->setEnabled(false);
                QTimer::singleShot(kEsperaRecusaMs, aceitacao_, [this] {
                    reservaFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                    aceitacao_->setEnabled(true);
                });
                return;
            }
        }
    }
    static constexpr int kAceitasPorVez = 64;

    // Answers a connection 503 and closes it at once, so that its descriptor
    // is free again; the log says why.
    void recusaSemDescritor(int fd, const QString& porque)
    {
        sockaddr_storage endereco{};
        socklen_t tamanho = sizeof endereco;
        QHostAddress par;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
            par.setAddress(reinterpret_cast<const sockaddr*>(&endereco));
        anota(QStringLiteral("Conexão de %1 recusada (503): %2.").arg(par.toString(), porque));
        // What the peer already sent is read first: closed with it unread, the
        // connection would be reset and the answer could be lost.
        char lixo[4096];
        for (int i = 0; i < 16 && ::recv(fd, lixo, sizeof lixo, MSG_DONTWAIT) > 0; ++i) {
        }
        const QByteArray texto = resposta(
            {503, QStringLiteral("O serviço está com conexões demais abertas; tente novamente em instantes."), {}}, false);
        ::send(fd, texto.constData(), size_t(texto.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::close(fd);
    }

    // A line in the service's log, one of its kind a second at most: the
    // next of the kind counts those left out meanwhile.
    void anota(const QString& linha) { avisos_.anota(linha); }

    ServidorWeb& web_;
    QPointer<QObject> servidorHttp_;
    std::shared_ptr<Pendentes> pendentes_ = std::make_shared<Pendentes>();
    QTimer devolucao_;
    QTimer vigias_;
    QList<QPair<QPointer<QTcpSocket>, std::shared_ptr<Leitura>>> aSeguir_;  // connections the server has not taken yet
    std::unordered_map<QTcpSocket*, Leitura*> conexoes_;  // those open
    QSocketNotifier* aceitacao_ = nullptr;
    int reservaFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // given up when the system has no other
    LogContido avisos_{[this] { return web_.agora(); }, [this](const QString& linha) { web_.avisa(linha); }};
};

}  // namespace

int VigiaEscrita::intervalo(qint64 esperaMs)
{
    return int(std::clamp<qint64>(esperaMs / 30, 1, 1000));
}

bool VigiaEscrita::corta(qint64 agoraMs, qint64 tomados, qint64 esperando)
{
    if (esperando == 0 || tomados > tomados_)
        desde_ = agoraMs;
    tomados_ = std::max(tomados_, tomados);
    return esperando > 0 && agoraMs - desde_ >= espera_;
}

QTcpServer* abrePortaoHttp(ServidorWeb& web, QHttpServer& servidor, const QHostAddress& endereco, quint16 porta)
{
    auto* portao = new PortaoHttp(web, &servidor);
    if (!portao->listen(endereco, porta)) {
        delete portao;
        return nullptr;
    }
    servidor.bind(portao);  // the HTTP server owns it from here
    portao->segueOServidor();
    portao->aceitaSozinho();
    return portao;
}

}  // namespace server
