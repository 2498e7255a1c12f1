// The payroll movement routes of the web API stand-in.
#include "server/web/ServidorWeb.h"

#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace server {

namespace {

// The trailing slash is part of the match, so "/Humanus" alone or "/HumanusX/1" does not belong to
// these routes.
const QString kPrefixoHumanus = QStringLiteral("/Humanus/");

QHttpServerResponse respostaHumanus(const QByteArray& corpo, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), corpo, status);
}

QHttpServerResponse respostaHumanus(const QJsonObject& o, QHttpServerResponse::StatusCode status)
{
    return respostaHumanus(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

// A member as the payroll system reads it: a text, or a number written as text.
QString textoMembro(const QJsonObject& o, const QString& nome)
{
    // A number keeps up to 15 significant digits, so 12345678901 reads as "12345678901"; the
    // default precision of 6 would give "1.23457e+10". A missing member, a null, a boolean, an
    // array or an object gives an empty text, which callers treat as not informed.
    const QJsonValue v = o.value(nome);
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString().trimmed();
}

}  // namespace

QHttpServerResponse ServidorWeb::humanus(const Requisicao& r, const QString& caminho)
{
    // Nine digits at most keep both numbers inside an int (999999999), so the toInt calls below
    // cannot overflow. For "/Humanus/ImportarMovimento/1/2" the captures are the operation,
    // company 1 and dealership 2.
    static const QRegularExpression rota(QStringLiteral("^/Humanus/(ImportarMovimento|ExcluirMovimento)/(\\d{1,9})/(\\d{1,9})$"));
    const QRegularExpressionMatch m = rota.match(caminho);
    // The service's own refusals answer as all of its refusals do.
    if (!m.hasMatch())
        return respostaHumanus(corpoRecusa(QStringLiteral("Rota não encontrada: %1").arg(caminho)), QHttpServerResponse::StatusCode::NotFound);
    // The simulated failure comes after the route check, so an unknown path still answers 404
    // while it is on. Its body is a bare JSON string, not an object.
    if (fimHumanus_ == FimHumanus::Falha)
        return respostaHumanus(QByteArrayLiteral("\"Erro interno do servidor da folha.\""),
                               QHttpServerResponse::StatusCode::InternalServerError);
    // The method was checked with the route's (metodosDaRota).
    const bool importa = m.captured(1) == QLatin1String("ImportarMovimento");
    // Removal goes by the identification in the body alone; the company and dealership of the path
    // have no part in it.
    return importa ? importaHumanus(r.corpo, m.captured(2).toInt(), m.captured(3).toInt()) : excluiHumanus(r.corpo);
}

// Checks the envelope first and stores nothing if it is bad, then sorts each item into one of
// three outcomes: invalid (erros), refused by its CPF (naoImportados) or kept (movimentos). Item
// problems still answer 200, so the caller has to read the body to learn of them.
QHttpServerResponse ServidorWeb::importaHumanus(const QByteArray& corpo, int empresa, int revenda)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    const QJsonObject pedido = doc.object();
    const QString identificacao = textoMembro(pedido, QStringLiteral("identificacaoProcesso"));
    if (!doc.isObject() || identificacao.isEmpty() || !pedido.value(QStringLiteral("itensMovimento")).isArray())
        return respostaHumanus(corpoRecusa(QStringLiteral("Corpo da requisição inválido.")), QHttpServerResponse::StatusCode::BadRequest);

    const QJsonArray itens = pedido.value(QStringLiteral("itensMovimento")).toArray();
    QJsonObject erros;
    QJsonArray naoImportados;
    // Filled with the accepted items only, yet stored even when it ends up empty, so a later
    // removal of that identification still finds the process.
    ImportacaoHumanus importacao{empresa, revenda, {}};
    for (qsizetype i = 0; i < itens.size(); ++i) {
        // An element that is not an object becomes an empty one and is reported as lacking both
        // members.
        const QJsonObject item = itens[i].toObject();
        // The index counts from zero over the items as sent: a third item without CPF is reported
        // under "itensMovimento[2].cpf".
        const QString referencia = QStringLiteral("itensMovimento[%1]").arg(i);
        const QString cpf = textoMembro(item, QStringLiteral("cpf"));
        // A flag instead of an early continue, so one item can report both missing members.
        bool valido = true;
        if (cpf.isEmpty()) {
            erros.insert(referencia + QStringLiteral(".cpf"), QJsonArray{QStringLiteral("O CPF deve ser informado.")});
            valido = false;
        }
        if (textoMembro(item, QStringLiteral("rubrica")).isEmpty()) {
            erros.insert(referencia + QStringLiteral(".rubrica"), QJsonArray{QStringLiteral("A rubrica deve ser informada.")});
            valido = false;
        }
        if (!valido)
            continue;
        // The key is the CPF exactly as sent, apart from outer spaces; one written with dots and a
        // dash does not match an entry of digits only.
        const auto recusa = cpfsRecusados_.constFind(cpf);
        if (recusa != cpfsRecusados_.cend()) {
            naoImportados.append(QJsonObject{{QStringLiteral("cpf"), cpf}, {QStringLiteral("menssagem"), *recusa}});
            continue;
        }
        importacao.movimentos.append(item);
    }
    // The process goes on past refused movements: what was good is kept.
    importacoes_.insert(identificacao, importacao);
    // Validation errors take precedence: when there are any, the answer carries them and not the
    // refused CPFs.
    if (!erros.isEmpty())
        return respostaHumanus({{QStringLiteral("errors"), erros}}, QHttpServerResponse::StatusCode::Ok);
    return respostaHumanus({{QStringLiteral("naoImportados"), naoImportados}}, QHttpServerResponse::StatusCode::Ok);
}

QHttpServerResponse ServidorWeb::excluiHumanus(const QByteArray& corpo)
{
    // Malformed JSON yields an empty object and so an empty identification, which ends in the same
    // 400 as a missing one.
    const QString identificacao = textoMembro(QJsonDocument::fromJson(corpo).object(), QStringLiteral("identificacaoProcesso"));
    if (identificacao.isEmpty())
        return respostaHumanus(corpoRecusa(QStringLiteral("Corpo da requisição inválido.")), QHttpServerResponse::StatusCode::BadRequest);
    // The payroll service's own answer for an identification it does not hold.
    if (!importacoes_.remove(identificacao))
        return respostaHumanus({{QStringLiteral("error"), QStringLiteral("Processo %1 não encontrado.").arg(identificacao)}},
                               QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), QByteArrayLiteral("true"));
}

// Wider than the pattern in humanus(), which answers the paths under the prefix that it does not
// know.
bool ServidorWeb::rotaHumanus(const QString& caminho)
{
    return caminho.startsWith(kPrefixoHumanus);
}

}  // namespace server
