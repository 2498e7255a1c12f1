/*
 * Sends blocking HTTP requests through Qt Network and loads a JSON table message into a client
 * dataset. A request claims the single in-flight slot, gets its TLS settings and the shared
 * headers, and waits in a local event loop that turns transport failures into exceptions; the
 * status is checked before the body is decoded. An authenticated call is two such requests in a
 * row: a form post that fetches a token, then the real request with that token in the shared
 * header list. The dataset reader uses no network and goes over the rows twice, first to settle
 * the column types and then to store the values.
 */
#include "client/utils/uRequisicaoWeb.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Win1252.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

QList<QPair<QByteArray, QByteArray>> CabecalhosRequisicao;
// aguarda sets -1 on a transport failure and ExecutaRequisicao stores the answer's status; a form
// post that is answered leaves the value as it was.
int StatusRequisicao = 200;
TEsperaRequisicao EsperaRequisicao;

namespace {

// Timers still run while a request waits; one of them must not start a second
// request, which would read (and leak) or clear the first one's headers.
bool requisicaoEmAndamento = false;

class UmaRequisicaoPorVez {
public:
    UmaRequisicaoPorVez()
    {
        // Throwing from the constructor means the destructor does not run, so a refused second
        // request leaves the flag of the running one set.
        if (requisicaoEmAndamento)
            throw Exception(QStringLiteral("Já existe uma requisição web em andamento; aguarde o seu término."));
        requisicaoEmAndamento = true;
    }
    ~UmaRequisicaoPorVez() { requisicaoEmAndamento = false; }
    UmaRequisicaoPorVez(const UmaRequisicaoPorVez&) = delete;
    UmaRequisicaoPorVez& operator=(const UmaRequisicaoPorVez&) = delete;
};

// A request body the network layer cannot rewind: a connection cut after it
// went out ends the request instead of sending it again on a new one.
class CorpoDeUmEnvio : public QIODevice {
public:
    explicit CorpoDeUmEnvio(QByteArray dados) : dados_(std::move(dados)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    // The base class may hold bytes it has read ahead into its own buffer, so they are added to
    // what is left here.
    qint64 bytesAvailable() const override { return dados_.size() - lidos_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* destino, qint64 maximo) override
    {
        const qint64 n = std::min<qint64>(maximo, dados_.size() - lidos_);
        // -1 tells the reader that the data has ended; 0 only means that nothing was asked for
        // while bytes remain.
        if (n <= 0)
            return lidos_ >= dados_.size() ? -1 : 0;
        std::memcpy(destino, dados_.constData() + lidos_, size_t(n));
        lidos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray dados_;
    qint64 lidos_ = 0;
};

struct RespostaHttp {
    int status = -1;
    QByteArray corpo;
    QByteArray tipoConteudo;
};

// The address as it may appear in an error text: no user, password or query.
QString enderecoVisivel(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QNetworkRequest montaRequisicao(const QUrl& url, const QByteArray& tipoConteudo)
{
    QNetworkRequest req(url);
    // A copy of the default configuration: the settings below apply to this request and leave the
    // process-wide default alone.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    req.setSslConfiguration(tls);
    // Redirects are followed, never from https down to http; while credentials
    // travel in the headers, only within the same origin.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     CabecalhosRequisicao.isEmpty() ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                    : QNetworkRequest::SameOriginRedirectPolicy);
    // The shared headers go in first; setRawHeader replaces a header of the same name, so the
    // Accept below wins over one from the list, as does a non-empty Content-Type.
    for (const auto& [nome, valor] : CabecalhosRequisicao)
        req.setRawHeader(nome, valor);
    // With an empty type the header stays out: a bare DELETE has no body to describe, and
    // PostaFormulario adds its own value with the boundary.
    if (!tipoConteudo.isEmpty())
        req.setRawHeader("Content-Type", tipoConteudo);
    req.setRawHeader("Accept", "application/json");
    return req;
}

// Waits for the answer running only this request's events (user input is held
// back, so the user cannot start anything meanwhile). The connection (with the
// TLS handshake) has TempoLimiteConexaoMs; once the request is sent the wait
// has the bound `espera` gives, or none (a server may take its time to answer).
RespostaHttp aguarda(QNetworkReply* reply, const TEsperaRequisicao& espera = {})
{
    // Owns the reply from here on, so it is deleted on return and on every throw; callers must not
    // touch their pointer afterwards. Declared first, it outlives the timer and the loop connected
    // to it.
    std::unique_ptr<QNetworkReply> dono(reply);
    bool tempoEsgotado = false, enviada = false;
    QEventLoop loop;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Sent: the connect time-out ends; the answer's wait has its own bound, if any.
    QObject::connect(reply, &QNetworkReply::requestSent, &limite, [&] {
        // Divides the failures: before this point the server cannot have received the whole
        // request, after it the request may have been carried out.
        enviada = true;
        limite.stop();
        if (espera.esperaRespostaMs > 0)
            limite.start(espera.esperaRespostaMs);
    });
    QObject::connect(&limite, &QTimer::timeout, reply, [&] {
        tempoEsgotado = true;
        // abort() makes the reply emit finished, which ends the loop, so a time-out reaches the
        // same checks below as a cut connection does.
        reply->abort();
    });
    limite.start(TempoLimiteConexaoMs);
    // The loop ends on the finished signal; for a reply that has already finished, that signal
    // would not come again.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // After a redirect this is the address last asked, which may differ from the one the caller
    // gave.
    const QString endereco = enderecoVisivel(reply->url());
    RespostaHttp r;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The presence of a status, not reply->error(), decides whether an answer came: Qt reports a
    // 404 as an error too, but it has a status and is returned for verificaStatus to judge.
    if (!status.isValid()) {
        // Set here because the throws below skip the assignment in ExecutaRequisicao.
        StatusRequisicao = -1;
        // Sent and not answered: the server may have acted on it.
        if (enviada && tempoEsgotado)
            throw utils::ERespostaPerdida(
                QStringLiteral("Tempo esgotado aguardando a resposta de %1 (%2 s).").arg(endereco).arg(espera.esperaRespostaMs / 1000.0));
        // ContentReSendError means the network layer wanted to send the body again and could not
        // rewind it, as with CorpoDeUmEnvio. The first sending may have reached the server, so
        // this counts as a lost answer even when requestSent was not seen.
        if (enviada || reply->error() == QNetworkReply::ContentReSendError)
            throw utils::ERespostaPerdida(
                QStringLiteral("A conexão com %1 caiu antes da resposta: %2").arg(endereco, reply->errorString()));
        // The request was not sent if control gets here, so the time-out can only be that of the
        // connection.
        if (tempoEsgotado)
            throw utils::EHTTPConexao(QStringLiteral("Tempo esgotado ao conectar a %1.").arg(endereco));
        throw utils::EHTTPConexao(
            QStringLiteral("Não foi possível comunicar com %1: %2").arg(endereco, reply->errorString()));
    }
    r.status = status.toInt();
    r.corpo = reply->readAll();
    r.tipoConteudo = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    return r;
}

// Decodes by the charset parameter of the content type. For 'application/json;
// charset="ISO-8859-1"' the second part is trimmed, its first 8 characters are dropped, and lower
// case without quotes gives iso-8859-1. A missing or unlisted charset is read as UTF-8.
QString textoPorCharset(const QByteArray& dados, const QByteArray& tipoConteudo)
{
    QByteArray charset;
    for (QByteArray parte : tipoConteudo.split(';')) {
        parte = parte.trimmed();
        if (parte.toLower().startsWith("charset="))
            charset = parte.mid(8).trimmed().toLower().replace('"', "");
    }
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii")
        return QString::fromLatin1(dados);
    if (charset == "windows-1252" || charset == "cp1252")
        return FromWin1252(dados);
    return QString::fromUtf8(dados);  // JSON's own encoding
}

// An answer outside 2xx is an error of the request.
void verificaStatus(const RespostaHttp& r, const QUrl& url)
{
    // A 3xx that Qt did not follow falls outside the range as well and raises.
    if (r.status >= 200 && r.status <= 299)
        return;
    throw utils::EHTTPProtocolo(r.status,
                         QStringLiteral("A requisição a %1 falhou com o status HTTP %2.")
                             .arg(enderecoVisivel(url))
                             .arg(r.status),
                         textoPorCharset(r.corpo, r.tipoConteudo), enderecoVisivel(url));
}

void escreve(QIODevice* stream, const QByteArray& dados)
{
    // A partial write counts as a failure, so a truncated answer is not taken for a whole one.
    if (stream->write(dados) != dados.size())
        throw Exception(QStringLiteral("Não foi possível gravar a resposta da requisição."));
}

}  // namespace

TJson TRetornoAutenticacaoZeltDMS::ToJson(TContextoJson*, bool) const
{
    TJson j = TJson::object();
    utils::json::membroTexto(j, "access_token", access_token);
    j["expires_in"] = expires_in;
    utils::json::membroTexto(j, "token_type", token_type);
    return j;
}

TRetornoAutenticacaoZeltDMS TRetornoAutenticacaoZeltDMS::FromJson(const QString& texto)
{
    const QString erro = QStringLiteral("Resposta inválida do serviço de autenticação.");
    TJson j;
    try {
        j = TJson::parse(texto.toStdString());
    } catch (const nlohmann::json::exception&) {
        throw Exception(erro);
    }
    // Each contains() comes before its [], because [] on a missing member of this non-const object
    // would insert a null one.
    if (!j.is_object() || !j.contains("access_token") || !j["access_token"].is_string()
        || !j.contains("token_type") || !j["token_type"].is_string())
        throw Exception(erro);
    TRetornoAutenticacaoZeltDMS r;
    r.access_token = QString::fromStdString(j["access_token"].get<std::string>());
    r.token_type = QString::fromStdString(j["token_type"].get<std::string>());
    if (r.access_token.isEmpty() || r.token_type.isEmpty())
        throw Exception(erro);
    if (j.contains("expires_in")) {
        const TJson& e = j["expires_in"];
        // Compared as 64-bit before the narrowing to int: 3000000000 raises instead of wrapping. A
        // fraction or a quoted number raises too, while a missing member leaves the default 0.
        if (!e.is_number_integer() || e.get<qint64>() < std::numeric_limits<int>::min()
            || e.get<qint64>() > std::numeric_limits<int>::max())
            throw Exception(erro);
        r.expires_in = e.get<int>();
    }
    return r;
}

void ExecutaRequisicao(const QString& URL, const QString& metodo, const QString& corpo, bool utf8,
                       const QString& tipoConteudo, QIODevice* streamResposta, QString& resposta)
{
    // Cleared before anything can throw, so a failed request does not leave the caller with an
    // earlier answer.
    resposta.clear();
    const QUrl url(URL);
    const bool get = metodo == QLatin1String("GET"), post = metodo == QLatin1String("POST"),
               put = metodo == QLatin1String("PUT"), del = metodo == QLatin1String("DELETE");
    if (!get && !post && !put && !del)
        throw Exception(QStringLiteral("Método HTTP não suportado: \"%1\".").arg(metodo));

    // Held until the function returns, which covers the wait and the writing of the answer.
    // PostaFormulario claims the same slot, so a token must be fetched before this call and not
    // within it.
    const UmaRequisicaoPorVez umaPorVez;
    const QByteArray dados = utf8 ? corpo.toUtf8() : ToWin1252(corpo);
    // A manager for each request: cookies and open connections do not carry over to the next one.
    QNetworkAccessManager rede;
    // A DELETE carries a body only when the caller gives one (the payroll
    // deletion names its import in it); without one it is a bare DELETE.
    const bool corpoNoDelete = del && !corpo.isEmpty();
    QNetworkRequest req = montaRequisicao(url, del && !corpoNoDelete ? QByteArray() : tipoConteudo.toUtf8());
    // A copy, so that code run by the event loop may change the global without altering the
    // request already waiting.
    const TEsperaRequisicao espera = EsperaRequisicao;
    // A body sent once: streamed from a device that cannot be rewound.
    std::unique_ptr<CorpoDeUmEnvio> corpoUnico;
    if (espera.umEnvioSo && (post || put || corpoNoDelete)) {
        corpoUnico = std::make_unique<CorpoDeUmEnvio>(dados);
        // Qt cannot tell the size of a sequential device, so the length is given here. It counts
        // encoded bytes: "é" is 2 in UTF-8 and 1 in Windows-1252.
        req.setHeader(QNetworkRequest::ContentLengthHeader, dados.size());
        // Without this attribute Qt would buffer the whole device and could then send the body
        // again from its buffer, which defeats the single sending.
        req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }
    QNetworkReply* reply = nullptr;
    // A GET does not send corpo, even when one is given.
    if (get)
        reply = rede.get(req);
    else if (corpoUnico)
        reply = rede.sendCustomRequest(req, post ? "POST" : put ? "PUT" : "DELETE", corpoUnico.get());
    else if (post)
        reply = rede.post(req, dados);
    else if (put)
        reply = rede.put(req, dados);
    else if (corpoNoDelete)
        reply = rede.sendCustomRequest(req, "DELETE", dados);
    else
        reply = rede.deleteResource(req);
    const RespostaHttp r = aguarda(reply, espera);
    // Stored before the check, so the status can still be read after verificaStatus throws.
    StatusRequisicao = r.status;
    verificaStatus(r, url);

    // The stream gets the raw bytes, with no charset conversion. A DELETE matches none of these
    // branches, so resposta stays empty.
    if (get) {
        if (streamResposta)
            escreve(streamResposta, r.corpo);
        else
            resposta = utf8 ? QString::fromUtf8(r.corpo) : FromWin1252(r.corpo);
    } else if (post) {
        if (streamResposta)
            escreve(streamResposta, r.corpo);
        else
            resposta = textoPorCharset(r.corpo, r.tipoConteudo);
    } else if (put) {
        // PUT does not write to streamResposta, even when one is given; its answer goes to the
        // text.
        resposta = textoPorCharset(r.corpo, r.tipoConteudo);
    }
}

QString PostaFormulario(const QString& URL, const TFormularioMultipart& formulario)
{
    const UmaRequisicaoPorVez umaPorVez;
    const QUrl url(URL);
    auto partes = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const TCampoFormulario& campo : formulario) {
        QHttpPart parte;
        QString nome = campo.Nome;
        // A quote inside the name would end the quoted value early: a"b is sent as a%22b.
        nome.replace(u'"', QStringLiteral("%22"));
        parte.setRawHeader("Content-Disposition", "form-data; name=\"" + nome.toUtf8() + "\"");
        if (!campo.TipoConteudo.isEmpty())
            parte.setRawHeader("Content-Type", campo.TipoConteudo);
        if (!campo.Codificacao.isEmpty())
            parte.setRawHeader("Content-Transfer-Encoding", campo.Codificacao);
        parte.setBody(campo.Valor.toUtf8());
        partes->append(parte);
    }
    QNetworkAccessManager rede;
    QNetworkRequest req = montaRequisicao(url, QByteArray());
    // Must name the boundary that partes itself writes between the fields, or the server could not
    // split the form.
    req.setRawHeader("Content-Type", "multipart/form-data; boundary=" + partes->boundary());
    QNetworkReply* reply = rede.post(req, partes.get());
    // The form (a token request) waits as the caller's request does; its lost
    // answer acted on nothing of the caller's.
    RespostaHttp r;
    try {
        r = aguarda(reply, {EsperaRequisicao.esperaRespostaMs, false});  // the reply is gone before the parts are
    } catch (const utils::ERespostaPerdida& e) {
        // Only the derived type is dropped: a handler for EHTTPConexao catches both, while one for
        // ERespostaPerdida hears only of the caller's own request.
        throw utils::EHTTPConexao(e.Message);
    }
    verificaStatus(r, url);
    return textoPorCharset(r.corpo, r.tipoConteudo);
}

// base must come without a trailing slash, since "/token" is appended as it stands. A token_type
// of "Bearer" with access_token "abc" returns "Bearer abc".
QString BuscaToken(const QString& base, const QString& usuario, const QString& senha)
{
    const TFormularioMultipart formulario = {
        {QStringLiteral("username"), usuario, {}, {}},
        {QStringLiteral("password"), senha, "application/json; charset=utf-8", "8bit"},
        {QStringLiteral("grant_type"), QStringLiteral("client_credentials"), {}, {}},
    };
    const TRetornoAutenticacaoZeltDMS r =
        TRetornoAutenticacaoZeltDMS::FromJson(PostaFormulario(base + QStringLiteral("/token"), formulario));
    return r.token_type + u' ' + r.access_token;
}

void ExecutaRequisicaoAutenticada(const QString& base, const QString& rota, const QString& metodo,
                                  const QString& corpo, const QString& usuario, const QString& senha,
                                  int codUsuario, QIODevice* streamResposta, QString& resposta)
{
    // The credentials leave the header list however the request ends.
    struct LimpaCabecalhos {
        ~LimpaCabecalhos() { CabecalhosRequisicao.clear(); }
    } limpa;
    // Fetched anew on each call, before the list is filled: montaRequisicao copies the list into
    // every request, so filling it first would send those headers with the token request too.
    const QString autorizacao = BuscaToken(base, usuario, senha);
    CabecalhosRequisicao = {{"Authorization", autorizacao.toUtf8()},
                            {"CodUser", QByteArray::number(codUsuario)}};
    ExecutaRequisicao(base + u'/' + rota, metodo, corpo, true, QStringLiteral("application/json"),
                      streamResposta, resposta);
}

namespace {

// How a column of the table message is stored, from the values it holds.
enum class TipoColuna { Nulo, Inteiro, Grande, Real, Logico, Texto };

TipoColuna tipoDoValor(const TJson& v)
{
    if (v.is_null())
        return TipoColuna::Nulo;
    if (v.is_boolean())
        return TipoColuna::Logico;
    // True for signed and unsigned numbers alike. The parser stores non-negative integers as
    // unsigned, so each kind is compared in its own type: 2147483647 gives Inteiro, 2147483648
    // gives Grande.
    if (v.is_number_integer()) {
        const bool cabe = v.is_number_unsigned()
                              ? v.get<quint64>() <= quint64(std::numeric_limits<int>::max())
                              : (v.get<qint64>() >= std::numeric_limits<int>::min()
                                 && v.get<qint64>() <= std::numeric_limits<int>::max());
        if (cabe)
            return TipoColuna::Inteiro;
        // Above 9223372036854775807 no signed 64-bit field can hold the value, so it becomes a
        // float and may lose its last digits.
        if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return TipoColuna::Real;
        return TipoColuna::Grande;
    }
    if (v.is_number())
        return TipoColuna::Real;
    // Strings, and also arrays and objects, which textoJson writes out as JSON.
    return TipoColuna::Texto;
}

// Finds the narrowest type that holds both. Nulo gives way to the other type, Inteiro with Real
// gives Real, and Logico with Inteiro gives Texto. The order of the rows does not change the
// result.
TipoColuna combina(TipoColuna a, TipoColuna b)
{
    if (a == TipoColuna::Nulo)
        return b;
    if (b == TipoColuna::Nulo || a == b)
        return a;
    const auto numerico = [](TipoColuna t) {
        return t == TipoColuna::Inteiro || t == TipoColuna::Grande || t == TipoColuna::Real;
    };
    // The equal case has already returned, so two numeric types without Real can only be Inteiro
    // and Grande.
    if (numerico(a) && numerico(b))
        return (a == TipoColuna::Real || b == TipoColuna::Real) ? TipoColuna::Real : TipoColuna::Grande;
    return TipoColuna::Texto;
}

// A string comes back without its quotes; other values come back as compact JSON, such as 12, true
// or [1,2].
QString textoJson(const TJson& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// A missing or null member gives an empty text. The contains() test is required, as [] on a const
// object has no defined result for a missing key.
QString membroTexto(const TJson& o, const char* nome)
{
    if (!o.contains(nome) || o[nome].is_null())
        return {};
    return textoJson(o[nome]);
}

}  // namespace

void JSONParaDataSet(const QString& texto, std::unique_ptr<TClientDataSet>& dataSet, QString& tabela,
                     QString& condicao, QString& acao)
{
    QByteArray ascii;
    ascii.reserve(texto.size());
    for (const QChar c : texto)
        ascii += c.unicode() < 0x80 ? char(c.unicode()) : '?';

    TJson msg;
    try {
        msg = TJson::parse(ascii.toStdString());
    } catch (const nlohmann::json::exception&) {
        throw Exception(QStringLiteral("Mensagem JSON inválida: o texto não é um objeto JSON."));
    }
    if (!msg.is_object())
        throw Exception(QStringLiteral("Mensagem JSON inválida: o texto não é um objeto JSON."));
    if (!msg.contains("tabela") || msg["tabela"].is_null())
        throw Exception(QStringLiteral("Mensagem JSON inválida: falta o membro \"tabela\"."));
    // The caller's arguments change only from here on. A bad row found later raises with the three
    // texts already set and the old dataset replaced.
    tabela = membroTexto(msg, "tabela");
    condicao = membroTexto(msg, "where");
    acao = membroTexto(msg, "acao");

    dataSet = std::make_unique<TClientDataSet>();
    if (!msg.contains("dataset") || !msg["dataset"].is_array() || msg["dataset"].empty())
        return;
    const TJson& linhas = msg["dataset"];

    // Fields in order of first appearance; each column's kind from all its values.
    QStringList nomes;
    // nomes, tipos and tamanhos run in parallel: index i means the same column in all three, so
    // they must grow together.
    QList<TipoColuna> tipos;
    QList<int> tamanhos;
    for (const TJson& linha : linhas) {
        if (!linha.is_object())
            throw Exception(QStringLiteral("Mensagem JSON inválida: cada linha de \"dataset\" deve ser um objeto."));
        for (auto it = linha.begin(); it != linha.end(); ++it) {
            const QString nome = QString::fromStdString(it.key());
            qsizetype i = nomes.indexOf(nome);
            if (i < 0) {
                nomes << nome;
                tipos << TipoColuna::Nulo;
                // Starts at 1 so that a column holding only nulls or empty strings still gets a
                // string field of non-zero width.
                tamanhos << 1;
                i = nomes.size() - 1;
            }
            // Values 1, null and 2.5 take the column from Nulo to Inteiro, keep it there, and end
            // in Real.
            tipos[i] = combina(tipos[i], tipoDoValor(it.value()));
            // Numbers and booleans are measured as well, since a later row may turn the column
            // into text: 12345 followed by "ab" needs width 5.
            if (!it.value().is_null())
                tamanhos[i] = std::max(tamanhos[i], int(textoJson(it.value()).size()));
        }
    }
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        switch (tipos[i]) {
        case TipoColuna::Inteiro: dataSet->FieldDefs.Add(nomes[i], ftInteger); break;
        case TipoColuna::Grande: dataSet->FieldDefs.Add(nomes[i], ftLargeint); break;
        case TipoColuna::Real: dataSet->FieldDefs.Add(nomes[i], ftFloat); break;
        case TipoColuna::Logico: dataSet->FieldDefs.Add(nomes[i], ftBoolean); break;
        case TipoColuna::Nulo:
        case TipoColuna::Texto: dataSet->FieldDefs.Add(nomes[i], ftString, tamanhos[i]); break;
        }
    }
    // The field list must be complete by now, which is why the rows are read once for types before
    // any is stored.
    dataSet->CreateDataSet();
    for (const TJson& linha : linhas) {
        dataSet->Append();
        for (auto it = linha.begin(); it != linha.end(); ++it) {
            const TJson& v = it.value();
            // The field is left unset, as it is for a member that the row does not have.
            if (v.is_null())
                continue;
            // Always found: the first pass registered every key of every row, including those with
            // null values.
            const qsizetype i = nomes.indexOf(QString::fromStdString(it.key()));
            TField& campo = dataSet->FieldByName(nomes[i]);
            // Chosen by the column's type, not the value's: an integer 1 is stored as 1.0 in a
            // Real column and as "1" in a Texto one.
            switch (tipos[i]) {
            case TipoColuna::Inteiro:
            // The qint64 read cannot overflow, because one larger value would have made the whole
            // column Real or Texto.
            case TipoColuna::Grande: campo.SetAsLargeInt(v.get<qint64>()); break;
            case TipoColuna::Real: campo.SetAsFloat(v.get<double>()); break;
            case TipoColuna::Logico: campo.SetAsBoolean(v.get<bool>()); break;
            // Not reached with a value, since any non-null value gives its column another type.
            case TipoColuna::Nulo:
            case TipoColuna::Texto: campo.SetAsString(textoJson(v)); break;
            }
        }
        dataSet->Post();
    }
    // Appending leaves the cursor on the last row, so it goes back for the caller to read from the
    // start.
    dataSet->First();
}
