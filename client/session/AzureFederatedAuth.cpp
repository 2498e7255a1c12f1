#include "client/session/AzureFederatedAuth.h"

#include "client/utils/uRequisicaoWeb.h"
#include "platform/data/Exceptions.h"
#include "platform/os/Clock.h"
#include "platform/os/Desktop.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

const QString TAzureFederatedAuth::TextoCodigoRecebido =
    QStringLiteral("Código de autorização recebido. Você pode fechar essa página.");
const QString TAzureFederatedAuth::TextoCodigoNaoRecebido =
    QStringLiteral("Código de autorização não recebido. Você pode fechar essa página.");

namespace {

QString g_autoridade = QStringLiteral("https://login.microsoftonline.com");
qint64 g_tempoLimiteMs = 300000;

constexpr int PortaPadrao = 5001;
// How often the wait looks at the clock and lets events through.
constexpr qint64 PassoEsperaMs = 25;
// A request to the listener is a GET line and a few headers.
constexpr qsizetype MaximoPedido = 16 * 1024;
// What of the identity platform's error text is shown.
constexpr qsizetype MaximoTextoErro = 300;

QByteArray aleatorioBase64Url()
{
    quint32 palavras[8];
    QRandomGenerator::system()->fillRange(palavras);
    return QByteArray(reinterpret_cast<const char*>(palavras), sizeof palavras)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool hostLocal(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress endereco(host);
    return !endereco.isNull() && endereco.isLoopback();
}

// Text from outside shown to the user: one line, no control characters, bounded.
QString textoSeguro(QString t)
{
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    t = t.simplified();
    if (t.size() > MaximoTextoErro)
        t = t.left(MaximoTextoErro) + QStringLiteral("...");
    return t;
}

QByteArray paginaResposta(const QString& mensagem)
{
    const QByteArray corpo =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Autentica\xc3\xa7\xc3\xa3o</title></head>"
        "<body><div style=\"text-align:center;margin-top:20%;font-family:sans-serif\">"
        + mensagem.toHtmlEscaped().toUtf8()
        + "</div><script>window.onload = function () { setTimeout(function () { window.close(); }, 5000); };"
          "</script></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Connection: close\r\nContent-Length: "
        + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
}

void responde(QTcpSocket* socket, const QByteArray& resposta)
{
    socket->write(resposta);
    socket->flush();
    socket->disconnectFromHost();
}

// The same text, compared without stopping at the first difference.
bool mesmoTexto(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diferenca = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferenca |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diferenca == 0;
}

}  // namespace

void TAzureFederatedAuth::DefineAutoridade(const QString& url) { g_autoridade = url; }
QString TAzureFederatedAuth::Autoridade() { return g_autoridade; }
void TAzureFederatedAuth::DefineTempoLimite(qint64 ms) { g_tempoLimiteMs = ms; }
qint64 TAzureFederatedAuth::TempoLimite() { return g_tempoLimiteMs; }

int TAzureFederatedAuth::PortaRedirecionamento(const QString& RedirectUri)
{
    const QUrl url(RedirectUri, QUrl::StrictMode);
    if (!url.isValid())
        return PortaPadrao;
    const int porta = url.port(-1);
    return porta < 0 ? PortaPadrao : porta;
}

TAzureFederatedAuth::TAzureFederatedAuth(const QString& ClientId, const QString& RedirectUri,
                                         const QString& Scope, const QString& TenantName)
    : FTenantName(TenantName.trimmed()), FClientId(ClientId.trimmed()), FScope(Scope)
{
    static const QRegularExpression nomeTenant(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!nomeTenant.match(FTenantName).hasMatch())
        throw Exception(
            QStringLiteral("Diretório (tenant) inválido para a autenticação federada: \"%1\".").arg(textoSeguro(TenantName)));

    const QUrl autoridade(g_autoridade, QUrl::StrictMode);
    const QString esquema = autoridade.scheme().toLower();
    if (!autoridade.isValid() || autoridade.host().isEmpty()
        || !(esquema == QLatin1String("https") || (esquema == QLatin1String("http") && hostLocal(autoridade.host()))))
        throw Exception(
            QStringLiteral("Endereço do provedor de identidade inválido (é preciso https): \"%1\".").arg(g_autoridade));
    QString base = g_autoridade;
    while (base.endsWith(u'/'))
        base.chop(1);
    FAuthEndpoint = base + u'/' + FTenantName + QStringLiteral("/oauth2/v2.0/authorize");
    FTokenEndpoint = base + u'/' + FTenantName + QStringLiteral("/oauth2/v2.0/token");

    QUrl retorno(RedirectUri.trimmed(), QUrl::StrictMode);
    if (!retorno.isValid())  // a port that is not a number: the address without it
        retorno = QUrl(RedirectUri.trimmed().replace(QRegularExpression(QStringLiteral("^(\\w+://[^/:]+):[^/]*")),
                                                     QStringLiteral("\\1")),
                       QUrl::StrictMode);
    if (!retorno.isValid() || retorno.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
        || !hostLocal(retorno.host()) || retorno.hasFragment())
        throw Exception(QStringLiteral("O endereço de retorno da autenticação federada deve ser um endereço http local "
                                       "(127.0.0.1, [::1] ou localhost): \"%1\".")
                            .arg(textoSeguro(RedirectUri)));
    FCaminhoRetorno = retorno.path().isEmpty() ? QStringLiteral("/") : retorno.path();

    FState = QString::fromLatin1(aleatorioBase64Url());
    FVerifier = aleatorioBase64Url();

    // The listener answers the loopback interface only, never the network.
    const int porta = PortaRedirecionamento(RedirectUri);
    const QHostAddress endereco =
        QHostAddress(retorno.host()).protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::LocalHostIPv6
                                                                                  : QHostAddress::LocalHost;
    FHTTPServer = std::make_unique<QTcpServer>();
    if (!FHTTPServer->listen(endereco, static_cast<quint16>(porta))) {
        // Taken: most often by another sign-in of this machine still waiting
        // for its browser (every sign-in listens on the one port).
        if (FHTTPServer->serverError() == QAbstractSocket::AddressInUseError)
            throw Exception(QStringLiteral("Outra identificação pelo navegador já está esperando na porta %1 desta máquina, "
                                           "que recebe a autenticação federada: conclua-a ou cancele-a antes de começar "
                                           "outra.")
                                .arg(porta));
        throw Exception(QStringLiteral("Não foi possível abrir a porta %1 para receber a autenticação federada%2.")
                            .arg(porta)
                            .arg(FHTTPServer->serverError() == QAbstractSocket::SocketAccessError
                                     ? QStringLiteral(": esta máquina não permite que o programa a use")
                                     : QString()));
    }
    FPorta = FHTTPServer->serverPort();
    // The address sent carries the listener's port: loopback redirect addresses
    // are matched without their port, and without one the browser would go to 80.
    retorno.setPort(FPorta);
    FRedirectUri = retorno.toString();

    QObject::connect(FHTTPServer.get(), &QTcpServer::newConnection, FHTTPServer.get(), [this] {
        while (QTcpSocket* socket = FHTTPServer->nextPendingConnection())
            atende(socket);
    });
    FAutenticado = false;
}

TAzureFederatedAuth::~TAzureFederatedAuth()
{
    // The listener and its connections go first: their handlers use the fields.
    FHTTPServer.reset();
}

bool TAzureFederatedAuth::Escutando() const { return FHTTPServer && FHTTPServer->isListening(); }

void TAzureFederatedAuth::fechaEscuta()
{
    if (FHTTPServer)
        FHTTPServer->close();
}

QString TAzureFederatedAuth::GetAuthorizationUrl() const
{
    const auto valor = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    const QByteArray desafio = QCryptographicHash::hash(FVerifier, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return FAuthEndpoint + QStringLiteral("?client_id=") + valor(FClientId)
        + QStringLiteral("&response_type=code&redirect_uri=") + valor(FRedirectUri)
        + QStringLiteral("&response_mode=query&scope=") + valor(FScope) + QStringLiteral("&state=") + valor(FState)
        + QStringLiteral("&code_challenge=") + QString::fromLatin1(desafio)
        + QStringLiteral("&code_challenge_method=S256");
}

void TAzureFederatedAuth::RequestUserLogin()
{
    if (!os::openInBrowser(GetAuthorizationUrl()))
        throw Exception(QStringLiteral("Não foi possível abrir o navegador para a autenticação federada."));
}

void TAzureFederatedAuth::Cancela() { FCancelada = true; }

void TAzureFederatedAuth::encerraEspera(TFimEspera fim, const QString& erro)
{
    if (FFim != TFimEspera::Nenhum)
        return;
    FFim = fim;
    FErro = erro;
}

QString TAzureFederatedAuth::WaitForAuthorizationCode()
{
    const os::Deadline limite(g_tempoLimiteMs);
    while (FFim == TFimEspera::Nenhum) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (FFim != TFimEspera::Nenhum)
            break;
        if (FCancelada)
            encerraEspera(TFimEspera::Cancelada, QStringLiteral("Autenticação federada cancelada."));
        else if (limite.expired())
            encerraEspera(TFimEspera::TempoEsgotado,
                          QStringLiteral("O tempo de espera pela autenticação no navegador se esgotou."));
        else
            os::clock().sleepMs(std::min(PassoEsperaMs, limite.remainingMs()));
    }
    fechaEscuta();
    return FFim == TFimEspera::CodigoRecebido ? FAuthCode : QString();
}

void TAzureFederatedAuth::atende(QTcpSocket* socket)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The request so far is kept on the socket until its headers are complete.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        QByteArray pedido = socket->property("pedido").toByteArray() + socket->readAll();
        if (socket->property("respondido").toBool())
            return;
        const qsizetype fim = pedido.indexOf("\r\n\r\n");
        if (fim < 0) {
            if (pedido.size() > MaximoPedido) {
                socket->setProperty("respondido", true);
                responde(socket, "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\n"
                                 "Connection: close\r\n\r\n");
            } else {
                socket->setProperty("pedido", pedido);
            }
            return;
        }
        socket->setProperty("respondido", true);
        socket->setProperty("pedido", QByteArray());
        const QList<QByteArray> linha = pedido.left(pedido.indexOf("\r\n")).split(' ');
        if (linha.size() != 3 || !linha[2].startsWith("HTTP/")) {
            responde(socket, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        if (linha[0] != "GET") {
            responde(socket, "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET\r\nContent-Length: 0\r\n"
                             "Connection: close\r\n\r\n");
            return;
        }
        trataPedido(socket, linha[1]);
    });
    if (socket->bytesAvailable() > 0)
        emit socket->readyRead();
}

void TAzureFederatedAuth::trataPedido(QTcpSocket* socket, const QByteArray& alvo)
{
    const qsizetype interrogacao = alvo.indexOf('?');
    const QString caminho =
        QUrl::fromPercentEncoding(interrogacao < 0 ? alvo : alvo.left(interrogacao));
    // The query is form-encoded, as the identity platform sends it: a "+" is a
    // blank (a "+" of the text comes as %2B).
    QByteArray bruta = interrogacao < 0 ? QByteArray() : alvo.mid(interrogacao + 1);
    bruta.replace('+', "%20");
    const QUrlQuery consulta(QString::fromUtf8(bruta));
    const bool temCodigo = consulta.hasQueryItem(QStringLiteral("code"));
    const bool temErro = consulta.hasQueryItem(QStringLiteral("error"));

    // Anything but the answer to this sign-in (a browser asking for its icon,
    // a request after the wait ended) gets the "not received" page.
    if (FFim != TFimEspera::Nenhum || caminho != FCaminhoRetorno || (!temCodigo && !temErro)) {
        responde(socket, paginaResposta(TextoCodigoNaoRecebido));
        return;
    }
    const QString estado = consulta.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (!mesmoTexto(estado.toUtf8(), FState.toUtf8())) {
        encerraEspera(TFimEspera::EstadoInvalido,
                      QStringLiteral("A resposta da autenticação federada não corresponde ao pedido feito por este "
                                     "programa e foi recusada."));
        responde(socket, paginaResposta(TextoCodigoNaoRecebido));
        return;
    }
    if (temErro) {
        QString motivo = consulta.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        const QString descricao = consulta.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        if (!descricao.isEmpty())
            motivo += QStringLiteral(" - ") + descricao;
        encerraEspera(TFimEspera::Recusada,
                      QStringLiteral("O provedor de identidade recusou a autenticação: %1").arg(textoSeguro(motivo)));
        responde(socket, paginaResposta(TextoCodigoNaoRecebido));
        return;
    }
    const QString codigo = consulta.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (codigo.isEmpty()) {
        responde(socket, paginaResposta(TextoCodigoNaoRecebido));
        return;
    }
    FAuthCode = codigo;
    encerraEspera(TFimEspera::CodigoRecebido, QString());
    responde(socket, paginaResposta(TextoCodigoRecebido));
}

QString TAzureFederatedAuth::GetAccessToken(const QString& AuthCode)
{
    const auto campo = [](const char* nome, const QString& valor) {
        return QString::fromLatin1(nome) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(valor));
    };
    const QString formulario = QStringList{campo("client_id", FClientId), campo("scope", FScope),
                                           campo("code", AuthCode), campo("redirect_uri", FRedirectUri),
                                           campo("grant_type", QStringLiteral("authorization_code")),
                                           campo("code_verifier", QString::fromLatin1(FVerifier))}
                                   .join(u'&');
    QString resposta;
    try {
        ExecutaRequisicao(FTokenEndpoint, QStringLiteral("POST"), formulario, true,
                          QStringLiteral("application/x-www-form-urlencoded"), nullptr, resposta);
    } catch (const utils::EHTTPProtocolo& e) {
        // The platform's error answer: {"error": ..., "error_description": ...}.
        const QJsonObject erro = QJsonDocument::fromJson(e.ErrorMessage.toUtf8()).object();
        QString motivo = erro.value(QStringLiteral("error")).toString();
        const QString descricao = erro.value(QStringLiteral("error_description")).toString();
        if (!descricao.isEmpty())
            motivo += QStringLiteral(" - ") + descricao;
        throw Exception(QStringLiteral("O provedor de identidade recusou o pedido de token (HTTP %1)%2")
                            .arg(e.ErrorCode)
                            .arg(motivo.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + textoSeguro(motivo)));
    } catch (const utils::EHTTPConexao& e) {
        throw Exception(QStringLiteral("Não foi possível obter o token da autenticação federada. ") + e.Message);
    }
    const QJsonObject objeto = QJsonDocument::fromJson(resposta.toUtf8()).object();
    const QString token = objeto.value(QStringLiteral("access_token")).toString();
    if (token.isEmpty())
        throw Exception(QStringLiteral("Resposta inválida do provedor de identidade: não veio o token de acesso."));
    FAutenticado = true;
    return token;
}

QString TAzureFederatedAuth::decodeJWTpart(const QString& base64)
{
    FUsuario = TUsuarioAutenticado();
    const QStringList partes = base64.trimmed().split(u'.');
    if (partes.size() < 3)
        return {};
    const QString parte = partes[1];
    static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]*$"));
    if (parte.isEmpty() || parte.size() % 4 == 1 || !base64Url.match(parte).hasMatch())
        return {};
    const auto decodificado = QByteArray::fromBase64Encoding(
        parte.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return {};
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(*decodificado, &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        return {};
    const QJsonObject claims = documento.object();
    const QJsonValue nome = claims.value(QStringLiteral("name")), login = claims.value(QStringLiteral("unique_name")),
                     ip = claims.value(QStringLiteral("ipaddr"));
    // Any claim missing leaves the user empty: the login then fails.
    if (!nome.isString() || !login.isString() || !ip.isString())
        return {};
    FUsuario = {nome.toString(), login.toString(), ip.toString()};
    return QString::fromUtf8(*decodificado);
}
