/*
 * Turns the password change's replies into JSON: the base class writes the status, the action's
 * name and the message, and the derived replies start from that object and add their own fields to
 * it.
 */
#include "client/shell/TResposta.h"

namespace {

QString nomeAcao(TAcaoResposta a)
{
    switch (a) {
    case arStop: return QStringLiteral("arStop");
    case arRetry: return QStringLiteral("arRetry");
    case arWait: return QStringLiteral("arWait");
    case arNone: break;
    }
    // Reached by arNone and by a value outside the enumeration, so the JSON has a name for the
    // action in either case.
    return QStringLiteral("arNone");
}

}  // namespace

QJsonObject TResposta::ToJson(bool SomenteLinhaDataSet) const
{
    Q_UNUSED(SomenteLinhaDataSet);
    return {{QStringLiteral("Status"), Status}, {QStringLiteral("Acao"), nomeAcao(Acao)}, {QStringLiteral("MensagemErro"), MensagemErro}};
}

QJsonObject TPreparaSenhaResposta::ToJson(bool SomenteLinhaDataSet) const
{
    QJsonObject o = TResposta::ToJson(SomenteLinhaDataSet);
    o.insert(QStringLiteral("ForcaSenha"), ForcaSenha);
    o.insert(QStringLiteral("NroSenhas"), NroSenhas);
    o.insert(QStringLiteral("LimiteSenhas"), LimiteSenhas);
    o.insert(QStringLiteral("UsaControleSenhas"), UsaControleSenhas);
    return o;
}

QJsonObject TTrocaSenhaResposta::ToJson(bool SomenteLinhaDataSet) const
{
    QJsonObject o = TResposta::ToJson(SomenteLinhaDataSet);
    o.insert(QStringLiteral("Ok"), Ok);
    return o;
}
