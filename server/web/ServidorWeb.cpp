#include "server/web/ServidorWeb.h"

#include <QDate>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace server {

namespace {
const QString kRotaLogLgpd = QStringLiteral("/GerLogLgpd/Gravar");
const QString kRotaValidarToken = QStringLiteral("/Geral/Cadastros/Usuarios/ValidarToken");
const QString kRotaTributacao = QStringLiteral("/api/fiscal/tributacao");
}  // namespace

namespace {

QByteArray valorCabecalho(const QList<QPair<QByteArray, QByteArray>>& cabecalhos, const QByteArray& nome)
{
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QByteArray nomeMetodo(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

QHttpServerResponse json(const QJsonObject& o, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                               QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

// A parameter of a header value ("multipart/form-data; boundary=xyz").
QByteArray parametro(const QByteArray& valor, const QByteArray& nome)
{
    for (QByteArray parte : valor.split(';')) {
        parte = parte.trimmed();
        const int igual = parte.indexOf('=');
        if (igual > 0 && parte.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
            QByteArray v = parte.mid(igual + 1).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

}  // namespace

QByteArray ServidorWeb::CampoFormulario::cabecalho(const QByteArray& nome) const
{
    return valorCabecalho(cabecalhos, nome);
}

QByteArray ServidorWeb::Requisicao::cabecalho(const QByteArray& nome) const
{
    return valorCabecalho(cabecalhos, nome);
}

bool ServidorWeb::Requisicao::temCabecalho(const QByteArray& nome) const
{
    for (const auto& c : cabecalhos)
        if (c.first.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<ServidorWeb::CampoFormulario> leFormularioMultipart(const QByteArray& tipoConteudo, const QByteArray& corpo)
{
    QList<ServidorWeb::CampoFormulario> campos;
    const QByteArray fronteira = parametro(tipoConteudo, "boundary");
    if (fronteira.isEmpty())
        return campos;
    const QByteArray marca = "--" + fronteira;
    qsizetype pos = corpo.indexOf(marca);
    while (pos >= 0) {
        qsizetype inicio = pos + marca.size();
        if (corpo.mid(inicio, 2) == "--")
            break;  // the closing mark
        if (corpo.mid(inicio, 2) == "\r\n")
            inicio += 2;
        const qsizetype proxima = corpo.indexOf("\r\n" + marca, inicio);
        if (proxima < 0)
            break;
        const QByteArray parte = corpo.mid(inicio, proxima - inicio);
        const qsizetype fimCabecalhos = parte.indexOf("\r\n\r\n");
        ServidorWeb::CampoFormulario campo;
        const QByteArray cabecalhos = fimCabecalhos >= 0 ? parte.left(fimCabecalhos) : QByteArray();
        campo.valor = fimCabecalhos >= 0 ? parte.mid(fimCabecalhos + 4) : parte;
        for (const QByteArray& linha : cabecalhos.split('\n')) {
            const qsizetype doisPontos = linha.indexOf(':');
            if (doisPontos > 0)
                campo.cabecalhos.append({linha.left(doisPontos).trimmed(), linha.mid(doisPontos + 1).trimmed()});
        }
        campo.nome = QString::fromUtf8(parametro(campo.cabecalho("Content-Disposition"), "name"));
        campos.append(campo);
        pos = proxima + 2;
    }
    return campos;
}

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
class PortaoHttp : public QTcpServer {
public:
    PortaoHttp(ServidorWeb& web, QObject* servidorHttp) : web_(web), servidorHttp_(servidorHttp) {}

    static constexpr int kEsperaRecusaMs = 2000;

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
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            ::close(int(handle));
            return;
        }
        auto leitura = std::make_shared<Leitura>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, leitura] { le(socket, *leitura); });
        aSeguir_.append({socket, leitura});
        addPendingConnection(socket);
    }

private:
    struct Leitura {
        QByteArray cabeca;        // the head read so far
        qint64 corpoRestante = 0;  // body bytes of the current request still to come
        bool descartando = false;
        qint64 jaLidos = 0;        // unread bytes at the front of the socket the gate has framed
        qint64 recebidos = 0;      // bytes of the connection the gate has seen
        qint64 fimUltima = -1;     // where the request that asked to close ends in them
    };

    void le(QTcpSocket* socket, Leitura& l)
    {
        if (l.descartando) {
            socket->skip(socket->bytesAvailable());
            return;
        }
        // New bytes only: those before them were framed on an earlier signal.
        const qint64 disponiveis = socket->bytesAvailable();
        const QByteArray novos = socket->peek(disponiveis).mid(std::min(l.jaLidos, disponiveis));
        l.jaLidos = disponiveis;
        const qint64 inicio = l.recebidos;
        l.recebidos += novos.size();
        qsizetype p = 0;
        // Past the last request nothing is framed: it is never served.
        while (p < novos.size() && l.fimUltima < 0) {
            if (l.corpoRestante > 0) {
                const qint64 n = std::min<qint64>(l.corpoRestante, novos.size() - p);
                l.corpoRestante -= n;
                p += n;
                continue;
            }
            const qsizetype antes = l.cabeca.size();
            l.cabeca += novos.mid(p, ServidorWeb::kMaxCabecalho + 4 - antes);
            const auto [fim, marca] = fimDaCabeca(l.cabeca, std::max<qsizetype>(0, antes - 2));
            if (fim < 0) {
                if (l.cabeca.size() > ServidorWeb::kMaxCabecalho)
                    return recusa(socket, l, {},
                                  {431, QStringLiteral("Cabeçalho acima de %1 bytes.").arg(ServidorWeb::kMaxCabecalho), {}});
                return;
            }
            p += fim + marca - antes;
            const ServidorWeb::Cabeca c = leCabeca(l.cabeca.left(fim));
            l.cabeca.clear();
            if (const auto motivo = web_.recusaPelaCabeca(c))
                return recusa(socket, l, c, *motivo);
            l.corpoRestante = c.tamanho;
            if (c.fecha)
                l.fimUltima = inicio + p + c.tamanho;
        }
    }

    // After the HTTP server has read: once it has taken the last request (and
    // answered it, which it does at once), the connection ends.
    void depoisDoServidor(QTcpSocket* socket, Leitura& l)
    {
        l.jaLidos = std::min(l.jaLidos, socket->bytesAvailable());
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
                       (versao != "HTTP/1.1" && versao != "HTTP/1.0");
        bool mantem = versao == "HTTP/1.1";
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray linha = linhas[i].chopped(linhas[i].endsWith('\r') ? 1 : 0);
            const qsizetype doisPontos = linha.indexOf(':');
            // A header is "Name: value"; a folded or nameless line is not HTTP/1.1.
            if (doisPontos <= 0 || linha.startsWith(' ') || linha.startsWith('\t') || linha.left(doisPontos).contains(' ')) {
                c.malformada = true;
                continue;
            }
            const QByteArray nome = linha.left(doisPontos).trimmed();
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
                bool ok = false;
                c.tamanho = valor.toLongLong(&ok);
                if (!ok || c.tamanho < 0)
                    c.semTamanho = true;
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

    void recusa(QTcpSocket* socket, Leitura& l, const ServidorWeb::Cabeca& c, const ServidorWeb::Recusa& motivo)
    {
        if (!c.metodo.isEmpty())
            web_.registraRecusa(c);
        static const QHash<int, QByteArray> motivos{{400, "Bad Request"},
                                                   {401, "Unauthorized"},
                                                   {405, "Method Not Allowed"},
                                                   {411, "Length Required"},
                                                   {413, "Payload Too Large"},
                                                   {431, "Request Header Fields Too Large"}};
        // An answer to HEAD has a head only.
        const QByteArray corpo = c.metodo == "HEAD" ? QByteArray() : ServidorWeb::corpoRecusa(motivo.texto);
        socket->write("HTTP/1.1 " + QByteArray::number(motivo.status) + ' ' + motivos.value(motivo.status) +
                      "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(corpo.size()) +
                      (motivo.permitidos.isEmpty() ? QByteArray() : "\r\nAllow: " + motivo.permitidos) +
                      "\r\nConnection: close\r\n\r\n" + corpo);
        encerra(socket, l);
    }

    ServidorWeb& web_;
    QPointer<QObject> servidorHttp_;
    QList<QPair<QPointer<QTcpSocket>, std::shared_ptr<Leitura>>> aSeguir_;  // connections the server has not taken yet
};

}  // namespace

ServidorWeb::ServidorWeb(QObject* parent)
    : QObject(parent), servidor_(std::make_unique<QHttpServer>())
{
    servidor_->route(QStringLiteral("/token"), QHttpServerRequest::Method::Post,
                     [this](const QHttpServerRequest& r) { return token(r); });
    // QUrl arguments take the rest of the path, slashes included.
    servidor_->route(QStringLiteral("/<arg>"), [this](const QUrl&, const QHttpServerRequest& r) {
        return rotaAutenticada(r);
    });
    // The general data module's routes: no web menus, a build of today, and
    // every cancelled-invoice notice taken.
    const QByteArray json = "application/json; charset=utf-8";
    defineResposta(QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/"), {200, json, "[]"});
    defineResposta(QStringLiteral("/Geral/InfoAplicacao/Obter"),
                   {200, json, "{\"versaoBuildAplicacao\":\"" + QDate::currentDate().toString(u"yyyyMMdd").toLatin1() + ".1\"}"});
    defineResposta(QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"), {200, json, "true"});
    // The personal-data access log takes every batch (falhaLogLgpd refuses them).
    defineResposta(kRotaLogLgpd, {200, json, "true"});
}

void ServidorWeb::falhaLogLgpd(bool falha)
{
    defineResposta(kRotaLogLgpd, falha ? Resposta{500, "application/json; charset=utf-8", "\"Falha ao gravar o log LGPD.\""}
                                       : Resposta{200, "application/json; charset=utf-8", "true"});
}

QList<QByteArray> ServidorWeb::lotesLgpd() const
{
    QList<QByteArray> lotes;
    for (const Requisicao& r : requisicoes_)
        if (r.rota == kRotaLogLgpd && r.metodo == "POST" && r.temCabecalho("Authorization"))
            lotes << r.corpo;
    return lotes;
}

ServidorWeb::~ServidorWeb() = default;

void ServidorWeb::defineCredenciais(const QString& usuario, const QString& senha)
{
    usuario_ = usuario;
    senha_ = senha;
}

quint16 ServidorWeb::escuta(const QHostAddress& endereco, quint16 porta)
{
    auto* portao = new PortaoHttp(*this, servidor_.get());
    if (!portao->listen(endereco, porta)) {
        delete portao;
        return porta_ = 0;
    }
    servidor_->bind(portao);  // the HTTP server owns it from here
    portao->segueOServidor();
    return porta_ = portao->serverPort();
}

bool ServidorWeb::tokenValido(const QByteArray& autorizacao) const
{
    return autorizacao.startsWith("Bearer ") && tokenEmitido(autorizacao.mid(7));
}

bool ServidorWeb::tokenEmitido(const QByteArray& token) const
{
    const auto it = tokens_.constFind(token);
    return it != tokens_.cend() && relogio_.now() < *it;
}

bool ServidorWeb::rotaAberta(const QString& caminho) const
{
    return caminho == u"/token" || caminho == kRotaValidarToken || caminho == kRotaTributacao || publicas_.contains(caminho) ||
           rotaBitributacao(caminho);
}

std::optional<QByteArrayList> ServidorWeb::metodosDaRota(const QString& caminho)
{
    static const QHash<QString, QByteArrayList> exatas{
        {QStringLiteral("/token"), {"POST"}},
        {kRotaValidarToken, {"POST"}},
        {kRotaLogLgpd, {"POST"}},
        {kRotaTributacao, {"POST"}},
        {QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/"), {"GET"}},
        {QStringLiteral("/Geral/InfoAplicacao/Obter"), {"GET"}},
        {QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"), {"POST"}},
    };
    static const QList<QPair<QString, QByteArrayList>> prefixos{
        {QStringLiteral("/Humanus/ImportarMovimento/"), {"POST"}},
        {QStringLiteral("/Humanus/ExcluirMovimento/"), {"DELETE"}},
        {QStringLiteral("/Pecas/PecPecaDuasTributacoes/"), {"POST"}},
    };
    const auto exata = exatas.constFind(caminho);
    if (exata != exatas.cend())
        return *exata;
    for (const auto& [prefixo, metodos] : prefixos)
        if (caminho.startsWith(prefixo))
            return metodos;
    return std::nullopt;
}

QByteArray ServidorWeb::corpoRecusa(const QString& texto)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("message"), texto}}).toJson(QJsonDocument::Compact);
}

std::optional<ServidorWeb::Recusa> ServidorWeb::recusaPelaCabeca(const Cabeca& c) const
{
    if (c.malformada)
        return Recusa{400, QStringLiteral("Requisição malformada."), {}};
    if (c.semTamanho)
        return Recusa{411, QStringLiteral("Corpo sem Content-Length não é aceito."), {}};
    const QString caminho = QUrl(c.rota).path();
    const std::optional<QByteArrayList> metodos = metodosDaRota(caminho);
    if (metodos && !metodos->contains(c.metodo))
        return Recusa{405, QStringLiteral("Método não permitido."), metodos->join(", ")};
    const bool comToken = tokenValido(valorCabecalho(c.cabecalhos, "Authorization"));
    if (!comToken && !rotaAberta(caminho))
        return Recusa{401, QStringLiteral("Token inválido ou ausente."), {}};
    const qint64 limite = comToken ? limiteComToken_ : limiteSemToken_;
    if (c.tamanho > limite)
        return Recusa{413, QStringLiteral("Corpo de %1 bytes acima do limite de %2 bytes.").arg(c.tamanho).arg(limite), {}};
    return std::nullopt;
}

namespace {

// What is kept of a request carries no usable token: the bearer value is masked.
void mascaraToken(QList<QPair<QByteArray, QByteArray>>& cabecalhos)
{
    for (auto& [nome, valor] : cabecalhos)
        if (nome.compare("Authorization", Qt::CaseInsensitive) == 0 && valor.startsWith("Bearer "))
            valor = "Bearer ***";
}

// What is kept of a refused request carries no secret: the credentials of
// its headers and every value of its query are masked.
void mascaraSegredos(ServidorWeb::Requisicao& r)
{
    for (auto& [nome, valor] : r.cabecalhos) {
        if (nome.compare("Authorization", Qt::CaseInsensitive) == 0 || nome.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0) {
            const qsizetype espaco = valor.indexOf(' ');
            valor = (espaco > 0 ? valor.left(espaco + 1) : QByteArray()) + "***";
        } else if (nome.compare("Cookie", Qt::CaseInsensitive) == 0) {
            valor = "***";
        }
    }
    const qsizetype interrogacao = r.rota.indexOf(u'?');
    if (interrogacao < 0)
        return;
    QStringList partes = r.rota.mid(interrogacao + 1).split(u'&');
    for (QString& parte : partes) {
        const qsizetype igual = parte.indexOf(u'=');
        parte = igual > 0 ? parte.left(igual + 1) + QStringLiteral("***") : QStringLiteral("***");
    }
    r.rota = r.rota.left(interrogacao + 1) + partes.join(u'&');
}

}  // namespace

void ServidorWeb::registraRecusa(const Cabeca& c)
{
    Requisicao r;
    r.metodo = c.metodo;
    r.rota = c.rota;
    r.cabecalhos = c.cabecalhos;
    registraRecusa(std::move(r));
}

void ServidorWeb::registraRecusa(Requisicao r)
{
    mascaraSegredos(r);
    r.corpo.clear();
    r.formulario.clear();
    recusadas_.append(std::move(r));
    while (recusadas_.size() > kMaxRecusadas)
        recusadas_.removeFirst();
}

void ServidorWeb::guarda(Requisicao r)
{
    mascaraToken(r.cabecalhos);
    bytesGuardados_ += r.corpo.size();
    requisicoes_.append(std::move(r));
    while (requisicoes_.size() > kMaxRequisicoes || (bytesGuardados_ > kMaxBytesGuardados && requisicoes_.size() > 1)) {
        bytesGuardados_ -= requisicoes_.first().corpo.size();
        requisicoes_.removeFirst();
    }
}

QString ServidorWeb::enderecoBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(porta_); }

void ServidorWeb::defineResposta(const QString& caminho, const Resposta& resposta) { respostas_[caminho] = resposta; }

void ServidorWeb::defineRotaPublica(const QString& caminho, const Resposta& resposta) { publicas_[caminho] = resposta; }

void ServidorWeb::defineRespostaToken(const Resposta& resposta) { respostaToken_ = resposta; }

namespace {

// The path with encoded delimiters ("%2F", "%3F", "%23" inside a segment)
// kept as sent; other characters decoded.
QString caminhoComoEnviado(const QUrl& url)
{
    QString caminho = url.path(QUrl::PrettyDecoded);
    return caminho.replace(u'?', QStringLiteral("%3F")).replace(u'#', QStringLiteral("%23"));
}

}  // namespace

ServidorWeb::Requisicao ServidorWeb::registra(const QHttpServerRequest& request)
{
    Requisicao r;
    r.metodo = nomeMetodo(request.method());
    r.rota = caminhoComoEnviado(request.url());
    if (request.url().hasQuery())
        r.rota += u'?' + request.url().query();
    r.cabecalhos = request.headers();
    r.corpo = request.body();
    return r;
}

QHttpServerResponse ServidorWeb::token(const QHttpServerRequest& request)
{
    Requisicao r = registra(request);
    r.formulario = leFormularioMultipart(r.cabecalho("Content-Type"), r.corpo);
    r.corpo.clear();
    QString usuario, senha, concessao;
    for (CampoFormulario& c : r.formulario) {
        if (c.nome == QLatin1String("username"))
            usuario = QString::fromUtf8(c.valor);
        else if (c.nome == QLatin1String("password")) {
            senha = QString::fromUtf8(c.valor);
            c.valor = "***";
        } else if (c.nome == QLatin1String("grant_type"))
            concessao = QString::fromUtf8(c.valor);
    }

    if (concessao != QLatin1String("client_credentials")) {
        registraRecusa(std::move(r));
        return json({{QStringLiteral("error"), QStringLiteral("unsupported_grant_type")}},
                    QHttpServerResponse::StatusCode::BadRequest);
    }
    // The address's password checks run at its rate: one that would have to
    // wait is refused at once (this server answers on one thread).
    LoginThrottle::Attempt tentativa;
    tentativa.route = QStringLiteral("/token");
    tentativa.user = usuario;
    bool ipv4 = false;
    const quint32 ip = request.remoteAddress().toIPv4Address(&ipv4);
    tentativa.peer = ipv4 ? QHostAddress(ip).toString() : request.remoteAddress().toString();
    tentativa.clock = &relogio_;
    tentativa.maxWaitMs = 0;
    tentativa.log = [this](const QString& linha) {
        if (log_)
            log_(linha);
        else
            QTextStream(stderr) << "appserver: " << linha << "\n" << Qt::flush;
    };
    const LoginThrottle::Result verificacao = tentativas_.check(tentativa, [&] {
        return (sameSecret(usuario, usuario_) && sameSecret(senha, senha_)) || (validadorLogin_ && validadorLogin_(usuario, senha));
    });
    if (verificacao.outcome != LoginThrottle::Outcome::Accepted) {
        registraRecusa(std::move(r));
        if (verificacao.outcome == LoginThrottle::Outcome::Refused)
            return json({{QStringLiteral("error"), QStringLiteral("invalid_client")}}, QHttpServerResponse::StatusCode::Unauthorized);
        QHttpServerResponse demais = json({{QStringLiteral("error"), QStringLiteral("too_many_requests")}},
                                          QHttpServerResponse::StatusCode::TooManyRequests);
        demais.setHeader("Retry-After", QByteArray::number((verificacao.retryAfterMs + 999) / 1000));
        return demais;
    }
    guarda(std::move(r));
    if (!respostaToken_.corpo.isEmpty())
        return QHttpServerResponse(respostaToken_.tipoConteudo, respostaToken_.corpo,
                                   QHttpServerResponse::StatusCode(respostaToken_.status));

    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QByteArray novo = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The ones past their lifetime go: the set stays as large as the tokens still good.
    const qint64 agora = relogio_.now();
    tokens_.removeIf([agora](QHash<QByteArray, qint64>::iterator t) { return t.value() <= agora; });
    tokens_.insert(novo, agora + kValidadeToken * 1000LL);
    // Members in the order the client's token object declares them.
    const QByteArray corpo = "{\"access_token\":\"" + novo + "\",\"expires_in\":" + QByteArray::number(kValidadeToken) +
                             ",\"token_type\":\"Bearer\"}";
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), corpo);
}

QHttpServerResponse ServidorWeb::rotaAutenticada(const QHttpServerRequest& request)
{
    const Requisicao r = registra(request);
    const auto recusa = [&](QHttpServerResponse::StatusCode status, const QString& texto) {
        registraRecusa(r);
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                                   r.metodo == "HEAD" ? QByteArray() : corpoRecusa(texto), status);
    };
    // The gate refuses these from the head (the token route's other methods
    // among them, which may carry a password); they are checked here again
    // all the same.
    const std::optional<QByteArrayList> metodos = metodosDaRota(request.url().path());
    if (metodos && !metodos->contains(r.metodo)) {
        QHttpServerResponse resposta = recusa(QHttpServerResponse::StatusCode::MethodNotAllowed, QStringLiteral("Método não permitido."));
        resposta.setHeader("Allow", metodos->join(", "));
        return resposta;
    }
    if (!rotaAberta(request.url().path()) && !tokenValido(r.cabecalho("Authorization")))
        return recusa(QHttpServerResponse::StatusCode::Unauthorized, QStringLiteral("Token inválido ou ausente."));
    // The service's own routes take JSON bodies.
    if (metodos && !r.corpo.isEmpty()) {
        QJsonParseError erro{};
        QJsonDocument::fromJson(r.corpo, &erro);
        if (erro.error != QJsonParseError::NoError)
            return recusa(QHttpServerResponse::StatusCode::BadRequest,
                          QStringLiteral("Corpo da requisição inválido: não é um JSON válido."));
    }
    guarda(r);
    const auto publica = publicas_.constFind(request.url().path());
    if (publica != publicas_.cend())
        return QHttpServerResponse(publica->tipoConteudo, publica->corpo, QHttpServerResponse::StatusCode(publica->status));
    // The login's token check is open: it answers whether the token in the
    // body ({ "Token": "..." }) is one this service issued and still good.
    if (request.url().path() == kRotaValidarToken) {
        const QByteArray token = QJsonDocument::fromJson(r.corpo).object().value(QStringLiteral("Token")).toString().toUtf8();
        const bool valido = !token.isEmpty() && tokenEmitido(token);
        return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                                   valido ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    }
    // The double-taxation routes also answer a client set to call the web API
    // without signing in.
    if (rotaBitributacao(request.url().path())) {
        const auto definida = respostas_.constFind(request.url().path());
        if (definida != respostas_.cend())
            return QHttpServerResponse(definida->tipoConteudo, definida->corpo, QHttpServerResponse::StatusCode(definida->status));
        return bitributacao(r, request.url().path());
    }
    // The reform-tax route is answered with or without a token.
    if (request.url().path() == kRotaTributacao)
        return tributacao(r);
    auto it = respostas_.constFind(caminhoComoEnviado(request.url()));
    if (it == respostas_.cend())
        it = respostas_.constFind(request.url().path());
    if (it == respostas_.cend() && rotaHumanus(request.url().path()))
        return humanus(r, request.url().path());
    if (it == respostas_.cend())
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                                   r.corpo.isEmpty() ? QByteArray("{}") : r.corpo);
    return QHttpServerResponse(it->tipoConteudo, it->corpo, QHttpServerResponse::StatusCode(it->status));
}

}  // namespace server
