/*
 * Answers HTTP requests in the place of a web API: it issues bearer tokens on /token and gives
 * defined, computed or echoed answers on other paths. recusaPelaCabeca judges a request from its
 * head; token or rotaAutenticada then turns it into a Requisicao, checks it, records it with
 * guarda or registraRecusa, and responde sends the answer through escreve. The tokens that token
 * issues in tokens_ are what both the head check and the routes look up. Both record lists are
 * bounded and hold masked copies. The defined answers are looked up at each request, so they may
 * be changed while the server runs, but escuta must succeed before a client can connect.
 */
#include "server/web/ServidorWeb.h"

#include "server/web/PortaoHttp.h"

#include <QDate>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>
#include <algorithm>

namespace server {

namespace {
// These paths are keys shared by the method table, the open-route check and the answers, so a
// change here moves them together.
const QString kRotaLogLgpd = QStringLiteral("/GerLogLgpd/Gravar");
const QString kRotaValidarToken = QStringLiteral("/Geral/Cadastros/Usuarios/ValidarToken");
const QString kRotaTributacao = QStringLiteral("/api/fiscal/tributacao");
}  // namespace

namespace {

// The first header of that name wins, in any letter case. An absent header and one with an empty
// value both give an empty array; temCabecalho tells them apart.
QByteArray valorCabecalho(const QList<QPair<QByteArray, QByteArray>>& cabecalhos, const QByteArray& nome)
{
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// The names must be spelled as in metodosDaRota's lists, which are compared with them exactly.
// "OTHER" is in none of those lists, so such a method gets 405 on a listed route.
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

// An answer written in one order of headers, so that the answer to HEAD is
// the head the answer to GET has (its Content-Length too), without the body.
void escreve(const QHttpServerResponse& resposta, QHttpServerResponder&& responder, bool soCabeca)
{
    // The responder writes straight to the connection, so the order is fixed: status line,
    // headers, then the body that ends the answer.
    responder.writeStatusLine(resposta.statusCode());
    // Only these headers are copied from the response. One set elsewhere under another name does
    // not reach the client until it is added here.
    for (const QByteArray& nome : {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("Allow"), QByteArrayLiteral("Retry-After"),
                                   QByteArrayLiteral("Keep-Alive")})
        for (const QByteArray& valor : resposta.headers(nome))
            responder.writeHeader(nome, valor);
    responder.writeHeader("Content-Length", QByteArray::number(resposta.data().size()));
    responder.writeBody(soCabeca ? QByteArray() : resposta.data());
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
        // The leading media type has no "=" and is passed over. With multipart/form-data;
        // boundary="xyz" the second part gives the name boundary and the value "xyz", whose quotes
        // are then taken off.
        const int igual = parte.indexOf('=');
        if (igual > 0 && parte.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
            QByteArray v = parte.mid(igual + 1).trimmed();
            // The size test keeps a value that is one lone quote from counting as both its start
            // and its end.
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

// Walks the body from mark to mark, taking what lies between two of them as one field. With
// boundary x, the body "--x\r\nA: b\r\n\r\nval\r\n--x--" has its part from 5 to 16, the header A
// with value b, and the value "val"; the next mark, at 18, is followed by "--" and ends the walk.
// Without a boundary the list is empty.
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
        // The line break before a mark belongs to the mark, not to the value, so it is searched
        // for together with it and a value may itself end in a line break.
        const qsizetype proxima = corpo.indexOf("\r\n" + marca, inicio);
        // A part with no mark after it is incomplete and is left out; the fields read before it
        // are still returned.
        if (proxima < 0)
            break;
        const QByteArray parte = corpo.mid(inicio, proxima - inicio);
        // The first blank line parts headers from value. A part without one is taken whole as
        // value, and so has no headers and an empty name.
        const qsizetype fimCabecalhos = parte.indexOf("\r\n\r\n");
        ServidorWeb::CampoFormulario campo;
        const QByteArray cabecalhos = fimCabecalhos >= 0 ? parte.left(fimCabecalhos) : QByteArray();
        campo.valor = fimCabecalhos >= 0 ? parte.mid(fimCabecalhos + 4) : parte;
        // Splitting at the line feed leaves a carriage return at the end of each line, which the
        // trimming of the value removes.
        for (const QByteArray& linha : cabecalhos.split('\n')) {
            const qsizetype doisPontos = linha.indexOf(':');
            if (doisPontos > 0)
                campo.cabecalhos.append({linha.left(doisPontos).trimmed(), linha.mid(doisPontos + 1).trimmed()});
        }
        campo.nome = QString::fromUtf8(parametro(campo.cabecalho("Content-Disposition"), "name"));
        campos.append(campo);
        // Skips the line break only, so that pos stands on the next mark as the loop expects.
        pos = proxima + 2;
    }
    return campos;
}


// Sets up two routes and the default answers. Only POST goes to token; another method on /token
// falls to the general route, where rotaAutenticada refuses it. The handlers hold this, which is
// sound because the object owns the server that runs them.
ServidorWeb::ServidorWeb(QObject* parent)
    : QObject(parent), servidor_(std::make_unique<QHttpServer>())
{
    servidor_->route(QStringLiteral("/token"), QHttpServerRequest::Method::Post,
                     [this](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
                         responde(r, token(r), std::move(responder));
                     });
    // QUrl arguments take the rest of the path, slashes included.
    servidor_->route(QStringLiteral("/<arg>"), [this](const QUrl&, const QHttpServerRequest& r, QHttpServerResponder&& responder) {
        // The request is carried out and recorded before its ending is chosen, so a payroll
        // request left without an answer still counts as received.
        QHttpServerResponse resposta = rotaAutenticada(r);
        // A payroll route that did its work may end without an answer.
        const int status = int(resposta.statusCode());
        // Only a 2xx result may go unanswered: a refusal or a defined error is sent whatever
        // fimHumanus_ says.
        if (fimHumanus_ != FimHumanus::Responde && rotaHumanus(r.url().path()) && status >= 200 && status <= 299) {
            if (fimHumanus_ == FimHumanus::Corta) {
                if (QTcpSocket* s = responder.socket())
                    s->disconnectFromHost();
                return;
            }
            // The socket is noted before the responder is moved away. The QPointer becomes null if
            // the connection goes first, which soltaHumanus relies on.
            QPointer<QTcpSocket> conexao = responder.socket();
            semResposta_.emplace_back(std::make_unique<QHttpServerResponder>(std::move(responder)), conexao);
            return;
        }
        responde(r, std::move(resposta), std::move(responder));
    });
    // The general data module's routes: no web menus, a build of today, and
    // every cancelled-invoice notice taken.
    const QByteArray json = "application/json; charset=utf-8";
    // Each of these is only a default: a later defineResposta on the same path replaces it. The
    // build date is taken once, when the object is made.
    defineResposta(QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/"), {200, json, "[]"});
    defineResposta(QStringLiteral("/Geral/InfoAplicacao/Obter"),
                   {200, json, "{\"versaoBuildAplicacao\":\"" + QDate::currentDate().toString(u"yyyyMMdd").toLatin1() + ".1\"}"});
    defineResposta(QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"), {200, json, "true"});
    // The personal-data access log takes every batch (falhaLogLgpd refuses them).
    defineResposta(kRotaLogLgpd, {200, json, "true"});
}

void ServidorWeb::responde(const QHttpServerRequest& pedido, QHttpServerResponse resposta, QHttpServerResponder&& responder) const
{
    // A connection kept after its answer is closed once idle for the wait:
    // the client is told, so it does not send its next request into a
    // connection about to close.
    bool fecha = false;
    // The header may list several options, so each is compared on its own: "keep-alive, Close"
    // counts as a close.
    for (const QByteArray& opcao : pedido.value("Connection").split(','))
        fecha = fecha || opcao.trimmed().compare("close", Qt::CaseInsensitive) == 0;
    // The wait is told in whole seconds, rounded down but never below 1: 2500 ms gives timeout=2
    // and 400 ms gives timeout=1.
    if (!fecha)
        resposta.setHeader("Keep-Alive", "timeout=" + QByteArray::number(std::max(1, esperaCorpoMs_ / 1000)));
    escreve(resposta, std::move(responder), pedido.method() == QHttpServerRequest::Method::Head);
}

// Replaces the answer only. rotaAutenticada records the batch before it looks the answer up, so
// lotesLgpd also returns batches that were answered with 500.
void ServidorWeb::falhaLogLgpd(bool falha)
{
    defineResposta(kRotaLogLgpd, falha ? Resposta{500, "application/json; charset=utf-8", "\"Falha ao gravar o log LGPD.\""}
                                       : Resposta{200, "application/json; charset=utf-8", "true"});
}

// Reads the kept requests, oldest first, so batches that guarda has already dropped for room are
// not here. The route is compared whole, query included. Masking keeps the Authorization header's
// name, so its presence can still be tested.
QList<QByteArray> ServidorWeb::lotesLgpd() const
{
    QList<QByteArray> lotes;
    for (const Requisicao& r : requisicoes_)
        if (r.rota == kRotaLogLgpd && r.metodo == "POST" && r.temCabecalho("Authorization"))
            lotes << r.corpo;
    return lotes;
}

// Defined here because the unique_ptr needs the complete QHttpServer type to delete it.
ServidorWeb::~ServidorWeb() = default;

void ServidorWeb::soltaHumanus()
{
    // Connections are aborted while their responders still exist, and only then is the list
    // cleared. A client that left earlier has a null pointer here and is skipped.
    for (const auto& [responder, conexao] : semResposta_)
        if (conexao)
            conexao->abort();
    semResposta_.clear();
}

// The new pair applies from the next login on. Tokens already issued stay good until they expire.
void ServidorWeb::defineCredenciais(const QString& usuario, const QString& senha)
{
    usuario_ = usuario;
    senha_ = senha;
}

// Returns the port really bound, which matters when 0 was asked for, and 0 when listening failed.
// enderecoBase uses the same stored value.
quint16 ServidorWeb::escuta(const QHostAddress& endereco, quint16 porta)
{
    portao_ = abrePortaoHttp(*this, *servidor_, endereco, porta);
    return porta_ = portao_ ? portao_->serverPort() : 0;
}

void ServidorWeb::avisa(const QString& linha) const
{
    if (log_)
        log_(linha);
    else
        QTextStream(stderr) << "appserver: " << linha << "\n" << Qt::flush;
}

// Counts the sockets that are direct children of the listening server, which is where QTcpServer
// puts its connections by default. The count is 0 before escuta has succeeded.
int ServidorWeb::conexoes() const
{
    return portao_ ? int(portao_->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size()) : 0;
}

// Sums what Qt still holds in the sockets' write buffers; bytes already handed to the system are
// not in it.
qint64 ServidorWeb::bytesPorEnviar() const
{
    qint64 bytes = 0;
    if (portao_)
        for (const QTcpSocket* socket : portao_->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
            bytes += socket->bytesToWrite();
    return bytes;
}

bool ServidorWeb::tokenValido(const QByteArray& autorizacao) const
{
    // The scheme is matched with its exact letter case, and 7 is the length of "Bearer " with its
    // space.
    return autorizacao.startsWith("Bearer ") && tokenEmitido(autorizacao.mid(7));
}

bool ServidorWeb::tokenEmitido(const QByteArray& token) const
{
    const auto it = tokens_.constFind(token);
    // The expiry instant itself is already too late. The cleanup in token removes on the same
    // bound, so a token is either good or removable.
    return it != tokens_.cend() && relogio_.now() < *it;
}

// Takes the path without its query. Open means that no bearer token is asked for; /token still
// checks the password itself.
bool ServidorWeb::rotaAberta(const QString& caminho) const
{
    return caminho == u"/token" || caminho == kRotaValidarToken || caminho == kRotaTributacao || publicas_.contains(caminho) ||
           rotaBitributacao(caminho);
}

// The methods a path takes, exact paths before prefixes. No value means the path is not one of the
// service's own, and callers then skip the method, length and JSON checks.
// "/Humanus/ExcluirMovimento/7" gives DELETE by its prefix, and "/Geral/InfoAplicacao/Obter" gives
// GET and HEAD.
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
    // HEAD is taken wherever GET is.
    const auto comHead = [](QByteArrayList metodos) {
        // Works on a copy, so the static tables do not gain a HEAD at each call.
        if (metodos.contains("GET"))
            metodos << "HEAD";
        return metodos;
    };
    const auto exata = exatas.constFind(caminho);
    if (exata != exatas.cend())
        return comHead(*exata);
    for (const auto& [prefixo, metodos] : prefixos)
        if (caminho.startsWith(prefixo))
            return comHead(metodos);
    return std::nullopt;
}

QByteArray ServidorWeb::corpoRecusa(const QString& texto)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("message"), texto}}).toJson(QJsonDocument::Compact);
}

// The first check that fails decides the answer, and no value lets the request through. The order
// matters: the path must be known before its methods, and the token before the size, since the
// limit depends on it. A caller without a token on a closed route thus gets 401 even when its body
// is also too large.
std::optional<ServidorWeb::Recusa> ServidorWeb::recusaPelaCabeca(const Cabeca& c) const
{
    if (c.malformada)
        return Recusa{400, QStringLiteral("Requisição malformada."), {}};
    if (c.semTamanho)
        return Recusa{411, QStringLiteral("Corpo sem Content-Length não é aceito."), {}};
    // What the HTTP server routes: the methods it knows (CONNECT and TRACE
    // aside) and a path that begins with "/" as it reads the target ("//x"
    // names a host "x" and an empty path).
    static const QByteArrayList servidos{"GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"};
    if (!servidos.contains(c.metodo))
        return Recusa{501, QStringLiteral("Método não implementado."), {}};
    const QString caminho = QUrl(c.rota).path();
    if (!caminho.startsWith(u'/'))
        return Recusa{404, QStringLiteral("Rota não encontrada: %1").arg(c.rota.section(u'?', 0, 0)), {}};
    const std::optional<QByteArrayList> metodos = metodosDaRota(caminho);
    // The joined list fills the refusal's third member, such as "GET, HEAD" for a route that is
    // read only.
    if (metodos && !metodos->contains(c.metodo))
        return Recusa{405, QStringLiteral("Método não permitido."), metodos->join(", ")};
    // The service's own routes take a body only with its length.
    if (metodos && !c.comTamanho && (c.metodo == "POST" || c.metodo == "PUT" || c.metodo == "PATCH"))
        return Recusa{411, QStringLiteral("Corpo sem Content-Length não é aceito."), {}};
    const bool comToken = tokenValido(valorCabecalho(c.cabecalhos, "Authorization"));
    if (!comToken && !rotaAberta(caminho))
        return Recusa{401, QStringLiteral("Token inválido ou ausente."), {}};
    // A good token selects the other limit on open routes too. A body of exactly the limit is
    // accepted.
    const qint64 limite = comToken ? limiteComToken_ : limiteSemToken_;
    if (c.tamanho > limite)
        return Recusa{413, QStringLiteral("Corpo de %1 bytes acima do limite de %2 bytes.").arg(c.tamanho).arg(limite), {}};
    return std::nullopt;
}

// Changes the request in place and must run before it is stored. The query is masked last because
// a route without one returns early.
void ServidorWeb::mascaraSegredos(Requisicao& r)
{
    for (auto& [nome, valor] : r.cabecalhos) {
        if (nome.compare("Authorization", Qt::CaseInsensitive) == 0 || nome.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0) {
            // The scheme is kept for diagnosis: "Bearer abc" becomes "Bearer ***". A value without
            // a space, or beginning with one, is masked whole.
            const qsizetype espaco = valor.indexOf(' ');
            valor = (espaco > 0 ? valor.left(espaco + 1) : QByteArray()) + "***";
        } else if (nome.compare("Cookie", Qt::CaseInsensitive) == 0) {
            valor = "***";
        }
    }
    // The login's token check carries the token in its body.
    if (r.rota.section(u'?', 0, 0) == kRotaValidarToken && !r.corpo.isEmpty()) {
        const QJsonDocument documento = QJsonDocument::fromJson(r.corpo);
        QJsonObject corpo = documento.object();
        if (corpo.contains(QStringLiteral("Token")))
            corpo.insert(QStringLiteral("Token"), QStringLiteral("***"));
        // A body that is not a JSON object cannot be searched for its token, so it is replaced
        // whole.
        r.corpo = documento.isObject() ? QJsonDocument(corpo).toJson(QJsonDocument::Compact) : QByteArray("***");
    }
    const qsizetype interrogacao = r.rota.indexOf(u'?');
    if (interrogacao < 0)
        return;
    QStringList partes = r.rota.mid(interrogacao + 1).split(u'&');
    for (QString& parte : partes) {
        const qsizetype igual = parte.indexOf(u'=');
        // Names stay and values go: "?a=1&b" becomes "?a=***&***". A part with no name before "="
        // is masked whole, since all of it may be value.
        parte = igual > 0 ? parte.left(igual + 1) + QStringLiteral("***") : QStringLiteral("***");
    }
    r.rota = r.rota.left(interrogacao + 1) + partes.join(u'&');
}

// Records a refusal decided from the head alone, so there is no body or form to copy.
void ServidorWeb::registraRecusa(const Cabeca& c)
{
    Requisicao r;
    r.metodo = c.metodo;
    r.rota = c.rota;
    r.cabecalhos = c.cabecalhos;
    registraRecusa(std::move(r));
}

// Keeps the head of a refused request, masked, and drops what it carried. With the bodies gone,
// limiting the number of entries is enough; the oldest go first.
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
    // The observer sees the request as received, before masking; only the stored copy is masked.
    if (observador_)
        observador_(r);
    mascaraSegredos(r);
    // Counted after masking, which can change the body's size. The removal below subtracts the
    // stored size, so counting earlier would make the total drift.
    bytesGuardados_ += r.corpo.size();
    requisicoes_.append(std::move(r));
    // Drops the oldest until both limits hold, but the byte limit never removes the last one: a
    // single body above it is still kept.
    while (requisicoes_.size() > kMaxRequisicoes || (bytesGuardados_ > kMaxBytesGuardados && requisicoes_.size() > 1)) {
        bytesGuardados_ -= requisicoes_.first().corpo.size();
        requisicoes_.removeFirst();
    }
}

// Gives the loopback address whatever address escuta was told to use; the port is 0 while not
// listening.
QString ServidorWeb::enderecoBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(porta_); }

void ServidorWeb::defineResposta(const QString& caminho, const Resposta& resposta) { respostas_[caminho] = resposta; }

// A path defined here needs no token, and its answer comes before one given to defineResposta for
// the same path.
void ServidorWeb::defineRotaPublica(const QString& caminho, const Resposta& resposta) { publicas_[caminho] = resposta; }

// An answer with a body takes the place of issuing a token; one with an empty body brings issuing
// back.
void ServidorWeb::defineRespostaToken(const Resposta& resposta) { respostaToken_ = resposta; }

namespace {

// The path with encoded delimiters ("%2F", "%3F", "%23" inside a segment)
// kept as sent; other characters decoded.
QString caminhoComoEnviado(const QUrl& url)
{
    // registra adds "?" and the query to this path, and later code splits at the first "?". One
    // left bare in a segment would be taken for the start of the query.
    QString caminho = url.path(QUrl::PrettyDecoded);
    return caminho.replace(u'?', QStringLiteral("%3F")).replace(u'#', QStringLiteral("%23"));
}

}  // namespace

// Only builds the record, with secrets still in it; guarda or registraRecusa does the storing and
// the masking.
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

// Checks a login and issues a token. The grant type comes first, so a wrong one uses up no
// password attempt. Accepted logins go to guarda and the others to registraRecusa.
QHttpServerResponse ServidorWeb::token(const QHttpServerRequest& request)
{
    Requisicao r = registra(request);
    r.formulario = leFormularioMultipart(r.cabecalho("Content-Type"), r.corpo);
    // The raw body holds the password in clear, so it is dropped once the fields have been read
    // from it.
    r.corpo.clear();
    QString usuario, senha, concessao;
    // Fields are taken by reference so that the password can be masked in the record after it is
    // read. If a name is repeated, the last one counts.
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
    tentativa.log = [this](const QString& linha) { avisa(linha); };
    // The throttle decides whether this check runs. validadorLogin_, when set, is asked only if
    // the configured pair does not match.
    const LoginThrottle::Result verificacao = tentativas_.check(tentativa, [&] {
        return (sameSecret(usuario, usuario_) && sameSecret(senha, senha_)) || (validadorLogin_ && validadorLogin_(usuario, senha));
    });
    if (verificacao.outcome != LoginThrottle::Outcome::Accepted) {
        registraRecusa(std::move(r));
        if (verificacao.outcome == LoginThrottle::Outcome::Refused)
            return json({{QStringLiteral("error"), QStringLiteral("invalid_client")}}, QHttpServerResponse::StatusCode::Unauthorized);
        QHttpServerResponse demais = json({{QStringLiteral("error"), QStringLiteral("too_many_requests")}},
                                          QHttpServerResponse::StatusCode::TooManyRequests);
        // Rounded up, so the client does not come back too early: 1200 ms gives 2 seconds.
        demais.setHeader("Retry-After", QByteArray::number((verificacao.retryAfterMs + 999) / 1000));
        return demais;
    }
    guarda(std::move(r));
    // Nothing is added to tokens_ on this path, so a token written in the defined answer is not
    // accepted by tokenEmitido merely for having been sent.
    if (!respostaToken_.corpo.isEmpty())
        return QHttpServerResponse(respostaToken_.tipoConteudo, respostaToken_.corpo,
                                   QHttpServerResponse::StatusCode(respostaToken_.status));

    // 32 random bytes, filled as 8 words of 4, become 43 characters. The URL form of Base64 has no
    // character that needs escaping in JSON or in a header.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QByteArray novo = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The ones past their lifetime go: the set stays as large as the tokens still good.
    const qint64 agora = relogio_.now();
    tokens_.removeIf([agora](QHash<QByteArray, qint64>::iterator t) { return t.value() <= agora; });
    // The lifetime is in seconds and the clock in milliseconds; the LL makes the product 64 bits
    // wide.
    tokens_.insert(novo, agora + kValidadeToken * 1000LL);
    // Members in the order the client's token object declares them.
    const QByteArray corpo = "{\"access_token\":\"" + novo + "\",\"expires_in\":" + QByteArray::number(kValidadeToken) +
                             ",\"token_type\":\"Bearer\"}";
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), corpo);
}

// Answers a request that the /token POST route did not take. After the checks the first source
// that fits wins: a public answer, the token check, double taxation, the reform tax, a defined
// answer, payroll, and last an echo of the body.
QHttpServerResponse ServidorWeb::rotaAutenticada(const QHttpServerRequest& request)
{
    const Requisicao r = registra(request);
    // Records the refusal as it builds the answer, so a check cannot refuse without leaving a
    // trace.
    const auto recusa = [&](QHttpServerResponse::StatusCode status, const QString& texto) {
        registraRecusa(r);
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), corpoRecusa(texto), status);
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
        // Only the syntax is checked here, and an empty body passes; the handlers further down
        // must cope with missing members.
        QJsonParseError erro{};
        QJsonDocument::fromJson(r.corpo, &erro);
        if (erro.error != QJsonParseError::NoError)
            return recusa(QHttpServerResponse::StatusCode::BadRequest,
                          QStringLiteral("Corpo da requisição inválido: não é um JSON válido."));
    }
    // Stores a copy, so the masking done there leaves r whole: the token check below needs the
    // real Token.
    guarda(r);
    const auto publica = publicas_.constFind(request.url().path());
    if (publica != publicas_.cend())
        return QHttpServerResponse(publica->tipoConteudo, publica->corpo, QHttpServerResponse::StatusCode(publica->status));
    // The login's token check is open: it answers whether the token in the
    // body ({ "Token": "..." }) is one this service issued and still good.
    if (request.url().path() == kRotaValidarToken) {
        // Malformed, missing or non-text content ends as an empty string, which is answered with
        // "false" and not with an error.
        const QByteArray token = QJsonDocument::fromJson(r.corpo).object().value(QStringLiteral("Token")).toString().toUtf8();
        const bool valido = !token.isEmpty() && tokenEmitido(token);
        return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                                   valido ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    }
    // The double-taxation routes also answer a client set to call the web API
    // without signing in.
    if (rotaBitributacao(request.url().path())) {
        // A defined answer comes before the computed one, so a caller can force a given result on
        // these routes.
        const auto definida = respostas_.constFind(request.url().path());
        if (definida != respostas_.cend())
            return QHttpServerResponse(definida->tipoConteudo, definida->corpo, QHttpServerResponse::StatusCode(definida->status));
        return bitributacao(r, request.url().path());
    }
    // The reform-tax route is answered with or without a token.
    if (request.url().path() == kRotaTributacao)
        return tributacao(r);
    // The path as sent is tried first, so an answer defined with "%2F" in a segment is told apart
    // from one with a real slash. The decoded path is the fallback.
    auto it = respostas_.constFind(caminhoComoEnviado(request.url()));
    if (it == respostas_.cend())
        it = respostas_.constFind(request.url().path());
    if (it == respostas_.cend() && rotaHumanus(request.url().path()))
        return humanus(r, request.url().path());
    // A path with no answer of its own gets its body back, or an empty object if it sent none, so
    // unknown routes end in 200.
    if (it == respostas_.cend())
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                                   r.corpo.isEmpty() ? QByteArray("{}") : r.corpo);
    return QHttpServerResponse(it->tipoConteudo, it->corpo, QHttpServerResponse::StatusCode(it->status));
}

}  // namespace server
