#include "server/web/ServidorWeb.h"

#include <QDate>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

namespace server {

namespace {
const QString kRotaLogLgpd = QStringLiteral("/GerLogLgpd/Gravar");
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
    porta_ = servidor_->listen(endereco, porta);
    return porta_;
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
    requisicoes_.append(r);

    if (concessao != QLatin1String("client_credentials"))
        return json({{QStringLiteral("error"), QStringLiteral("unsupported_grant_type")}},
                    QHttpServerResponse::StatusCode::BadRequest);
    const bool aceito = (usuario == usuario_ && senha == senha_) || (validadorLogin_ && validadorLogin_(usuario, senha));
    if (!aceito)
        return json({{QStringLiteral("error"), QStringLiteral("invalid_client")}},
                    QHttpServerResponse::StatusCode::Unauthorized);
    if (!respostaToken_.corpo.isEmpty())
        return QHttpServerResponse(respostaToken_.tipoConteudo, respostaToken_.corpo,
                                   QHttpServerResponse::StatusCode(respostaToken_.status));

    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QByteArray novo = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    tokens_.insert(novo);
    // Members in the order the client's token object declares them.
    const QByteArray corpo = "{\"access_token\":\"" + novo + "\",\"expires_in\":3600,\"token_type\":\"Bearer\"}";
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), corpo);
}

QHttpServerResponse ServidorWeb::rotaAutenticada(const QHttpServerRequest& request)
{
    const Requisicao r = registra(request);
    // What is kept carries no usable token: the bearer value is masked.
    Requisicao guardada = r;
    for (auto& [nome, valor] : guardada.cabecalhos)
        if (nome.compare("Authorization", Qt::CaseInsensitive) == 0 && valor.startsWith("Bearer "))
            valor = "Bearer ***";
    requisicoes_.append(guardada);
    const auto publica = publicas_.constFind(request.url().path());
    if (publica != publicas_.cend())
        return QHttpServerResponse(publica->tipoConteudo, publica->corpo, QHttpServerResponse::StatusCode(publica->status));
    // The login's token check is open: it answers whether the token in the
    // body ({ "Token": "..." }) is one this service issued.
    if (request.url().path() == QLatin1String("/Geral/Cadastros/Usuarios/ValidarToken")) {
        const QByteArray token = QJsonDocument::fromJson(r.corpo).object().value(QStringLiteral("Token")).toString().toUtf8();
        const bool valido = !token.isEmpty() && tokens_.contains(token);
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
    if (request.url().path() == QLatin1String("/api/fiscal/tributacao"))
        return tributacao(r);
    const QByteArray autorizacao = r.cabecalho("Authorization");
    if (!autorizacao.startsWith("Bearer ") || !tokens_.contains(autorizacao.mid(7)))
        return json({{QStringLiteral("message"), QStringLiteral("Token inválido ou ausente.")}},
                    QHttpServerResponse::StatusCode::Unauthorized);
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
