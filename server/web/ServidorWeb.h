#pragma once
// The web API stand-in: an HTTP service on Qt HttpServer that hands out tokens
// for the client-credentials grant at "/token", answers the login's token check
// ("/Geral/Cadastros/Usuarios/ValidarToken": "true" for a token it issued) to anyone, and every other route
// only to a request that carries one of its tokens. A token is good for the
// lifetime its answer states (kValidadeToken seconds, on the clock of
// defineRelogio) and refused from then on. It keeps what it received
// (tests and the demo check it) and answers each route with what was set for it.
//
// Every request's head is read before its body: a malformed request line or
// header (a length that is not a number, a control character in a value), a
// body announced over the limit or without a length, a method the route does
// not take, or a request without a valid token to a route that needs one is
// refused from the head alone and its body is never read. Every refusal of the
// service itself (those, a body of one of its JSON routes that is not JSON, a
// route it does not know under one of its prefixes) answers {"message": text};
// the token route answers its refusals as OAuth does ({"error": code}). A 405
// names the route's methods in Allow. HEAD is taken wherever GET is and
// answered with GET's head and no body. A request that asks to close
// ("Connection: close", or HTTP/1.0 without keep-alive) is the connection's
// last: what was sent after it is not served. A connection whose peer takes
// none of the bytes waiting for it for kEsperaEscritaMs is closed.
// The token route's password checks share one rate per address (the server's
// LoginThrottle) and every refusal is logged. What is kept of a request,
// served or refused, carries no credential (mascaraSegredos); the history of
// requests is bounded.
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "server/core/LoginThrottle.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QHttpServerResponder;
class QTcpServer;
class QTcpSocket;

namespace server {

class ServidorWeb : public QObject {
public:
    // One part of a multipart form.
    struct CampoFormulario {
        QString nome;
        QByteArray valor;
        QList<QPair<QByteArray, QByteArray>> cabecalhos;
        QByteArray cabecalho(const QByteArray& nome) const;  // case-insensitive
    };

    // A request as it is kept: the password field of a token request as
    // "***", the credentials of Authorization and Proxy-Authorization, the
    // Cookie and every value of the query masked (mascaraSegredos): the
    // stand-in stores no secret in clear.
    struct Requisicao {
        QByteArray metodo;
        QString rota;  // path with the query, as sent
        QList<QPair<QByteArray, QByteArray>> cabecalhos;
        QByteArray corpo;                      // empty for a token request
        QList<CampoFormulario> formulario;     // the parts of a token request
        QByteArray cabecalho(const QByteArray& nome) const;  // case-insensitive
        bool temCabecalho(const QByteArray& nome) const;
    };

    struct Resposta {
        int status = 200;
        QByteArray tipoConteudo = "application/json; charset=utf-8";
        QByteArray corpo;
    };

    explicit ServidorWeb(QObject* parent = nullptr);
    ~ServidorWeb() override;

    // The web user the token route accepts (a setting; the defaults are for tests).
    void defineCredenciais(const QString& usuario, const QString& senha);
    // Further logins the token route accepts: the check answers whether the
    // user and password are good (the demo database's users, say).
    using ValidadorLogin = std::function<bool(const QString& usuario, const QString& senha)>;
    void defineValidadorLogin(ValidadorLogin validador) { validadorLogin_ = std::move(validador); }

    // Listens on the address; port 0 takes a free one. The port, or 0 on failure.
    quint16 escuta(const QHostAddress& endereco = QHostAddress::LocalHost, quint16 porta = 0);
    quint16 porta() const { return porta_; }
    QString enderecoBase() const;  // "http://127.0.0.1:<port>"

    // The answer of an authenticated route, by its path ("/api/x"). A route with no
    // answer set answers 200 with the request's body (or "{}" when it has none).
    void defineResposta(const QString& caminho, const Resposta& resposta);
    // A route answered without a token (the system's open routes, such as the
    // token validation of the login), always with this answer.
    void defineRotaPublica(const QString& caminho, const Resposta& resposta);
    // The answer the token route gives instead of a token (to test bad answers);
    // an empty body restores the normal token answer.
    void defineRespostaToken(const Resposta& resposta);

    // "/GerLogLgpd/Gravar": batches of the personal-data access log, taken
    // with a token. While told to fail it answers 500.
    void falhaLogLgpd(bool falha);
    // The bodies of the batches posted with a token, in order (a refused
    // one included: the client sent it).
    QList<QByteArray> lotesLgpd() const;

    // ---- Payroll movements ("/Humanus/ImportarMovimento/<empresa>/<revenda>",
    // POST, and "/Humanus/ExcluirMovimento/<empresa>/<revenda>", DELETE), with a
    // token. An import keeps the movements it accepts under its identification
    // (a second import of the same identification replaces the first) and
    // answers 200: {"errors": {"itensMovimento[i].cpf" | ".rubrica": [text]}}
    // when a movement lacks its CPF or rubric, else {"naoImportados": [{"cpf",
    // "menssagem"}]} for the CPFs it refuses (an empty list when it took them
    // all). A deletion drops an identification it holds, else answers 404 with
    // exactly {"error": "Processo <identificacaoProcesso> não encontrado."}: the
    // payroll's documented answer that it holds no such import, and the only
    // 404 the client takes as done. A response set with defineResposta for the exact path
    // ("/Humanus/ImportarMovimento/1/2") is answered instead.
    struct ImportacaoHumanus {
        int empresa = 0;
        int revenda = 0;
        QJsonArray movimentos;  // as received, accepted ones only
    };
    // Movements of this CPF are refused with the message.
    void recusaCpfHumanus(const QString& cpf, const QString& mensagem) { cpfsRecusados_[cpf] = mensagem; }
    const QHash<QString, ImportacaoHumanus>& importacoesHumanus() const { return importacoes_; }
    // How the payroll routes end: answering; failing with 500 before doing
    // anything; or, once they have done their work (an import kept, an
    // identification dropped), cutting the connection without an answer, or
    // never answering (the connection stays open with the request unanswered
    // until soltaHumanus or the stand-in ends).
    enum class FimHumanus { Responde, Falha, Corta, NuncaResponde };
    void defineFimHumanus(FimHumanus fim) { fimHumanus_ = fim; }
    // Closes the connections left unanswered.
    void soltaHumanus();

    // ---- Double taxation of parts ("/Pecas/PecPecaDuasTributacoes/<operation>",
    // POST, answered with or without a token). Each answers a
    // TRetornoBitributacao object (Codigo 0 done, 1 refused with Mensagem),
    // the reprocessing an array of them, on the database set here:
    // "GravaNotaPecPecaDuasTributacoes" records the items of an entry invoice
    // (transaction kind "E") as entries whose balance is their quantity (once;
    // other invoices record nothing); "PermiteCancelarExcluirNotaPecPecaDuasTributacoes"
    // tells whether none of its entries was used; "ExcluiNotaEntrada" deletes
    // and "CancelaNotaPecPecaDuasTributacoes" cancels (STATUS "C") unused
    // entries, refusing with the used ones in ItensComMovimentacao;
    // "SelecionaNotaBiTributacoesPendetes" lists nothing pending and
    // "ReprocessaNotasPendentes" reprocesses nothing. A response set with
    // defineResposta for the exact path is answered instead (errors on request).
    void defineBancoBitributacao(const QString& arquivo) { bancoBitributacao_ = arquivo; }
    // ---- Reform taxes ("/api/fiscal/tributacao", POST, with or without a token).
    // The answer is computed from the rate table by the request's NCM: each
    // amount is BaseCalculo times the rate (percent), rounded to the cent with
    // halves away from zero; the IS group is null when its rate is 0, the
    // regular group always. An NCM without rates (and no "*" entry) is answered
    // 400 {"MensagemDeErro": "Nenhuma referência encontrada ..."}; a body that
    // is not a JSON object (an empty one too) is refused as the service
    // refuses, 400 {"message": ...}. The table
    // starts with "*": CBS 0.9 %, state IBS 0.1 %, CST 000, classification 1.
    struct AliquotasTributacao {
        double cbs = 0;
        double ibsEstadual = 0;
        double ibsMunicipal = 0;
        double is = 0;
        int cst = 0;
        int classificacao = 1;
        int cstIs = 0;
        int classificacaoIs = 0;
    };
    void defineAliquotasTributacao(const QString& ncm, const AliquotasTributacao& aliquotas) { aliquotasTributacao_[ncm] = aliquotas; }
    void limpaAliquotasTributacao() { aliquotasTributacao_.clear(); }
    // Answers the next requests of the route with this instead (400 with a
    // MensagemDeErro object, 500 with plain text, 200 with an empty body...),
    // for `vezes` requests (0: until cleared); the ones after compute again.
    void defineRespostaTributacao(const Resposta& resposta, int vezes = 0);
    void limpaRespostaTributacao() { respostasTributacao_.clear(); respostaTributacaoSempre_.reset(); }
    // Computes the answer of one request body (what the route answers when none is set).
    Resposta calculaTributacao(const QByteArray& corpo) const;

    // The requests served, oldest first, masked: at most kMaxRequisicoes of
    // them and kMaxBytesGuardados of their bodies (the oldest go first).
    const QList<Requisicao>& requisicoes() const { return requisicoes_; }
    void limpaRequisicoes() { requisicoes_.clear(); bytesGuardados_ = 0; recusadas_.clear(); }
    // The heads of the refused requests, the last kMaxRecusadas, masked the
    // same way and without their bodies.
    const QList<Requisicao>& recusadas() const { return recusadas_; }
    // Told of each request served as it arrived, before it is masked and
    // kept (a test that checks the values a client put in its query).
    void defineObservador(std::function<void(const Requisicao&)> observador) { observador_ = std::move(observador); }
    // Masks what a kept request must not hold in clear: the credentials of
    // Authorization and Proxy-Authorization ("Basic ***"), the Cookie ("***")
    // and every value of the query ("?usuario=***").
    static void mascaraSegredos(Requisicao& r);

    static constexpr int kMaxRequisicoes = 1000;
    static constexpr qint64 kMaxBytesGuardados = 64LL << 20;
    static constexpr int kMaxRecusadas = 100;
    static constexpr int kValidadeToken = 3600;  // seconds, the token answer's "expires_in"
    static constexpr qint64 kMaxCabecalho = 64 * 1024;  // a request's head
    // A connection with bytes waiting to be sent of which its peer takes none
    // for this long is closed, and what waited for it freed.
    static constexpr int kEsperaEscritaMs = 30000;
    void defineEsperaEscrita(int ms) { esperaEscritaMs_ = ms; }
    int esperaEscrita() const { return esperaEscritaMs_; }
    // A request whose head or body gets no byte for this long is answered 408
    // and its connection closed, with what it held; so is one that has not
    // arrived whole this long after its first byte plus a second for every
    // kTaxaMinima bytes of it received (a peer trickling a byte now and then
    // holds its connection no longer than one that stops), and a connection
    // that has sent no request at all this long after it opened. A connection
    // idle this long after the answers to its requests went out is closed.
    static constexpr int kEsperaCorpoMs = 10000;
    static constexpr qint64 kTaxaMinima = 8 * 1024;  // bytes per second
    void defineEsperaCorpo(int ms) { esperaCorpoMs_ = ms; }
    int esperaCorpo() const { return esperaCorpoMs_; }
    // What the bodies over kCorpoLivre still arriving may hold together,
    // counted by the length their heads declare; all the requests still
    // arriving (a head by the bytes read of it, a body by its declared length,
    // however small) may hold a quarter more, so that the large ones leave
    // room for every peer's small requests. A request that would pass either
    // is answered 503 at its head.
    static constexpr qint64 kMaxCorposPendentes = 64LL << 20;
    static constexpr qint64 kCorpoLivre = 64 * 1024;
    void defineLimiteCorposPendentes(qint64 bytes) { limiteCorposPendentes_ = bytes; }
    qint64 limiteCorposPendentes() const { return limiteCorposPendentes_; }
    // A connection with more than this of answers waiting for its peer gets
    // no more: its requests wait unread until the peer has taken half of them.
    static constexpr qint64 kMaxPorEnviar = 1 << 20;
    // What a connection's socket holds of its peer's requests the HTTP server
    // has not taken yet (a larger request up to its end): more waits in the system.
    static constexpr qint64 kMaxPedidosRetidos = 64 * 1024;
    // Descriptors the service keeps free so that whoever comes is answered:
    // once a connection takes one of the last of them, the connection idle
    // the longest is closed to make room, or, when every one is busy, the new
    // one is answered 503 and closed (each logged, a line a second at most).
    static constexpr int kReservaDescritores = 32;
    // The connections open now, and the bytes of answers waiting in them for their peers.
    int conexoes() const;
    qint64 bytesPorEnviar() const;
    // The largest body taken with a valid token, and without one (the token
    // request and the open routes).
    void defineLimitesCorpo(qint64 comToken, qint64 semToken) { limiteComToken_ = comToken; limiteSemToken_ = semToken; }
    // Time, waits and the log of the password checks (tests replace them;
    // the log defaults to standard error).
    void defineRelogio(ServerClock relogio) { relogio_ = std::move(relogio); }
    qint64 agora() const { return relogio_.now(); }
    void defineLog(std::function<void(const QString&)> log) { log_ = std::move(log); }
    // One line in that log.
    void avisa(const QString& linha) const;

    // The head of a request as read before its body.
    struct Cabeca {
        QByteArray metodo;
        QString rota;  // as sent (path and query)
        QList<QPair<QByteArray, QByteArray>> cabecalhos;
        qint64 tamanho = 0;      // Content-Length
        bool comTamanho = false;  // a Content-Length was sent
        bool semTamanho = false;  // a body announced without a length (chunked)
        bool malformada = false;  // a request line or header line that is not HTTP/1.x
        bool fecha = false;       // the connection's last request
    };
    // Why a request is refused from its head alone; nothing when it is read.
    struct Recusa {
        int status = 0;
        QString texto;
        QByteArray permitidos;  // a 405's Allow
    };
    std::optional<Recusa> recusaPelaCabeca(const Cabeca& c) const;
    // The methods a route of the service takes ("POST"; "POST, DELETE"), or
    // nothing for a route that takes any (those set with defineResposta alone).
    static std::optional<QByteArrayList> metodosDaRota(const QString& caminho);
    // The body of every refusal of the service: {"message": texto}.
    static QByteArray corpoRecusa(const QString& texto);
    // Keeps the head of a refused request.
    void registraRecusa(const Cabeca& c);

private:
    QHttpServerResponse token(const QHttpServerRequest& request);
    bool tokenValido(const QByteArray& autorizacao) const;  // "Bearer <token>"
    bool tokenEmitido(const QByteArray& token) const;       // issued here and within its lifetime
    bool rotaAberta(const QString& caminho) const;
    void guarda(Requisicao r);
    void registraRecusa(Requisicao r);
    QHttpServerResponse rotaAutenticada(const QHttpServerRequest& request);
    // Writes the answer to `pedido` (its head alone to HEAD), saying how long
    // a kept connection waits for the next request.
    void responde(const QHttpServerRequest& pedido, QHttpServerResponse resposta, QHttpServerResponder&& responder) const;
    Requisicao registra(const QHttpServerRequest& request);
    static bool rotaHumanus(const QString& caminho);
    QHttpServerResponse humanus(const Requisicao& r, const QString& caminho);
    QHttpServerResponse importaHumanus(const QByteArray& corpo, int empresa, int revenda);
    QHttpServerResponse excluiHumanus(const QByteArray& corpo);
    QHttpServerResponse tributacao(const Requisicao& r);

    static bool rotaBitributacao(const QString& caminho);
    QHttpServerResponse bitributacao(const Requisicao& r, const QString& caminho);

    std::unique_ptr<QHttpServer> servidor_;
    QPointer<QTcpServer> portao_;  // the gate in front of it (the HTTP server owns it)
    quint16 porta_ = 0;
    QString usuario_ = QStringLiteral("zelt");
    QString senha_ = QStringLiteral("zelt");
    QHash<QByteArray, qint64> tokens_;  // token -> the clock's time (ms) from which it is refused
    QHash<QString, Resposta> respostas_;
    QHash<QString, Resposta> publicas_;
    Resposta respostaToken_;
    QList<Requisicao> requisicoes_;
    qint64 bytesGuardados_ = 0;
    QList<Requisicao> recusadas_;
    qint64 limiteComToken_ = 32LL << 20;
    qint64 limiteSemToken_ = 1LL << 20;
    ServerClock relogio_;
    std::function<void(const QString&)> log_;
    std::function<void(const Requisicao&)> observador_;
    int esperaEscritaMs_ = kEsperaEscritaMs;
    int esperaCorpoMs_ = kEsperaCorpoMs;
    qint64 limiteCorposPendentes_ = kMaxCorposPendentes;
    LoginThrottle tentativas_;
    ValidadorLogin validadorLogin_;
    QHash<QString, QString> cpfsRecusados_;
    QHash<QString, ImportacaoHumanus> importacoes_;
    FimHumanus fimHumanus_ = FimHumanus::Responde;
    // The requests left unanswered, with their connections (gone once the peer closes).
    std::vector<std::pair<std::unique_ptr<QHttpServerResponder>, QPointer<QTcpSocket>>> semResposta_;
    QString bancoBitributacao_;
    QHash<QString, AliquotasTributacao> aliquotasTributacao_{{QStringLiteral("*"), {0.9, 0.1, 0, 0, 0, 1, 0, 0}}};
    QList<Resposta> respostasTributacao_;
    std::optional<Resposta> respostaTributacaoSempre_;
};

// The parts of a multipart/form-data body (the boundary from the content type).
QList<ServidorWeb::CampoFormulario> leFormularioMultipart(const QByteArray& tipoConteudo, const QByteArray& corpo);

}  // namespace server
