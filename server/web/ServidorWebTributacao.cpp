// The reform-tax route of the web API stand-in: CBS, state and municipal IBS
// and IS of one invoice item, from a rate table by NCM.
#include "server/web/ServidorWeb.h"

#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace server {

namespace {

const QByteArray kJsonTributacao = "application/json; charset=utf-8";

// The amount of a rate (percent) over the base, in cents, halves away from zero.
double valorTributacao(double base, double aliquota)
{
    const double centavos = std::round(base * aliquota);  // base * rate / 100, in cents
    return centavos / 100.0;
}

ServidorWeb::Resposta erroTributacao(int status, const QString& mensagem)
{
    return {status, kJsonTributacao,
            QJsonDocument(QJsonObject{{QStringLiteral("MensagemDeErro"), mensagem}}).toJson(QJsonDocument::Compact)};
}

}  // namespace

void ServidorWeb::defineRespostaTributacao(const Resposta& resposta, int vezes)
{
    if (vezes <= 0) {
        respostaTributacaoSempre_ = resposta;
        return;
    }
    for (int i = 0; i < vezes; ++i)
        respostasTributacao_.append(resposta);
}

ServidorWeb::Resposta ServidorWeb::calculaTributacao(const QByteArray& corpo) const
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    // The service's own refusal, as for any of its routes.
    if (!doc.isObject())
        return {400, kJsonTributacao, corpoRecusa(QStringLiteral("Corpo da requisição inválido: não é um objeto JSON."))};
    const QJsonObject pedido = doc.object();
    const QString ncm = pedido.value(QStringLiteral("NCM")).toString().trimmed();
    auto it = aliquotasTributacao_.constFind(ncm);
    if (it == aliquotasTributacao_.cend())
        it = aliquotasTributacao_.constFind(QStringLiteral("*"));
    if (it == aliquotasTributacao_.cend())
        return erroTributacao(400, QStringLiteral("Nenhuma referência encontrada para o NCM %1").arg(ncm));
    const AliquotasTributacao& a = *it;
    const double base = pedido.value(QStringLiteral("BaseCalculo")).toDouble();
    const bool semIs = a.is <= 0;
    // The client reads members by name; the ones the stand-in does not compute
    // are left out (the client keeps 0).
    QJsonObject r;
    r.insert(QStringLiteral("CstCbsIbs"), a.cst);
    r.insert(QStringLiteral("CodClassifIbsCbs"), a.classificacao);
    r.insert(QStringLiteral("CstIs"), semIs ? 0 : a.cstIs);
    r.insert(QStringLiteral("CodClassTribIs"), semIs ? 0 : a.classificacaoIs);
    r.insert(QStringLiteral("VItemRefTrib"), base);
    r.insert(QStringLiteral("BaseCbsIbs"), base);
    r.insert(QStringLiteral("AliquotaCbs"), a.cbs);
    r.insert(QStringLiteral("AliquotaEfetivaCbs"), a.cbs);
    r.insert(QStringLiteral("ValorCbs"), valorTributacao(base, a.cbs));
    r.insert(QStringLiteral("AliquotaIbsEstadual"), a.ibsEstadual);
    r.insert(QStringLiteral("AliquotaEfetivaIbsEstadual"), a.ibsEstadual);
    r.insert(QStringLiteral("ValorIbsEstadual"), valorTributacao(base, a.ibsEstadual));
    r.insert(QStringLiteral("AliquotaIbsMunicipal"), a.ibsMunicipal);
    r.insert(QStringLiteral("AliquotaEfetivaIbsMunicipal"), a.ibsMunicipal);
    r.insert(QStringLiteral("ValorIbsMunicipal"), valorTributacao(base, a.ibsMunicipal));
    r.insert(QStringLiteral("BaseIs"), semIs ? 0 : base);
    r.insert(QStringLiteral("AliquotaIs"), a.is);
    r.insert(QStringLiteral("ValorIs"), valorTributacao(base, a.is));
    r.insert(QStringLiteral("EhNullGrupoIs"), semIs);
    r.insert(QStringLiteral("EhNullGrupoRegular"), true);
    r.insert(QStringLiteral("IdReferenciaCst"), QString());
    r.insert(QStringLiteral("LogNFChave"), QString());
    return {200, kJsonTributacao, QJsonDocument(r).toJson(QJsonDocument::Compact)};
}

QHttpServerResponse ServidorWeb::tributacao(const Requisicao& r)
{
    Resposta resposta;
    if (!respostasTributacao_.isEmpty())
        resposta = respostasTributacao_.takeFirst();
    else if (respostaTributacaoSempre_)
        resposta = *respostaTributacaoSempre_;
    else
        resposta = calculaTributacao(r.corpo);
    return QHttpServerResponse(resposta.tipoConteudo, resposta.corpo, QHttpServerResponse::StatusCode(resposta.status));
}

}  // namespace server
