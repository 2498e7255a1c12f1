#include "client/utils/uMensagem.h"

#include "platform/data/FailureTexts.h"
#include "platform/ui/Timers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::unique_ptr<TMessageCallback> CallbackMensagem;

TModalResult MensagemDlg(const QString& texto, TMsgDlgType tipo, TMsgDlgButtons botoes, int botaoPadrao)
{
    // An error handed over as the database engine wrote it is said in the
    // user's words.
    return ui::messageDialog(tipo == mtError ? data::userFailureText(texto) : texto, tipo, botoes, botaoPadrao);
}

void SuspendeTimers(QObject* componente) { ui::suspendTimers(componente); }

void ReativaTimers() { ui::resumeTimers(); }

QStringList ListaTimersSuspensos() { return ui::suspendedTimers(); }

namespace {

const QString kSeparador = QStringLiteral("#$#");

// The text of a JSON value: a string as it stands, other values as written.
QString TextoDe(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default: return QString();
    }
}

// The callback's dialogs: the standard ones, OK only unless asked otherwise.
TModalResult Mostra(const QString& texto, TMsgDlgType tipo, TMsgDlgButtons botoes = {mbOK})
{
    return ui::messageDialog(texto, tipo, botoes);
}

}  // namespace

QJsonValue utils::respondeMensagemCallback(const QJsonValue& mensagem)
{
    utils::TTimersSuspensos suspensos;
    QCoreApplication::processEvents();

    const QString texto = TextoDe(mensagem);
    const qsizetype sep = texto.indexOf(kSeparador);
    if (sep < 0) {
        Mostra(texto, mtWarning);
        return QJsonValue(false);
    }
    const QString parte = texto.mid(sep + kSeparador.size());

    bool sim = false;
    if (texto.contains(QLatin1String("mtInformation"))) {
        Mostra(parte, mtInformation);
    } else if (texto.contains(QLatin1String("mtError"))) {
        Mostra(parte, mtError);
    } else if (texto.contains(QLatin1String("mtConfirmation"))) {
        sim = Mostra(parte, mtConfirmation, {mbYes, mbNo}) == mrYes;
    } else if (texto.contains(QLatin1String("mtCustom"))) {
        Mostra(parte, mtCustom);
    } else if (texto.contains(QLatin1String("InputBox"))) {
        // caption #$# prompt #$# default value; missing pieces are empty.
        const QStringList pedacos = parte.split(kSeparador);
        const QString titulo = pedacos.value(0);
        const QString pergunta = pedacos.value(1);
        // The default is all that follows the second separator.
        const QString padrao = pedacos.size() > 2 ? pedacos.mid(2).join(kSeparador) : QString();
        return QJsonValue(InputBox(titulo, pergunta, padrao));
    } else {
        Mostra(parte, mtWarning);
    }

    if (texto.contains(QLatin1String("mtConfirmationDLL")))
        return QJsonValue(sim ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    return QJsonValue(sim);
}

TMessageCallback::TMessageCallback(TDSCallbackMethod metodo)
    : FCallBackMethod(std::make_shared<const TDSCallbackMethod>(std::move(metodo)))
{
}

void TMessageCallback::CreateCallback()
{
    CallbackMensagem = std::make_unique<TMessageCallback>(&utils::respondeMensagemCallback);
}

QJsonValue TMessageCallback::Execute(const QJsonValue& arg)
{
    const std::shared_ptr<const TDSCallbackMethod> metodo = FCallBackMethod;
    if (!metodo || !*metodo)
        return QJsonValue(false);
    return (*metodo)(arg);
}
