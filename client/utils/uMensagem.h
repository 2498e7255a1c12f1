#pragma once
// Talking to the user in Portuguese on behalf of the client and of the server:
// the message dialog, the suspension of every timer while a dialog the server
// asked for is open, and the client end of the server's message callback.
//
// The server's message (a JSON text) is kind + "#$#" + text; the kinds are
// "mtInformation", "mtError", "mtConfirmation", "mtConfirmationDLL", "mtCustom"
// and "InputBox" (then "InputBox#$#caption#$#prompt#$#default"). The reply is
// JSON true or false; "SIM" or "NAO" for "mtConfirmationDLL"; the typed value
// (as JSON text) for "InputBox".
#include "platform/net/DBXConnection.h"
#include "platform/ui/Dialogs.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The modal message dialog with a Portuguese title by kind ("Confirmação",
// "Aviso", "Erro", "Informação"; a custom one keeps the application's) and
// Portuguese button captions. Returns the modal result of the button pressed.
TModalResult MensagemDlg(const QString& texto, TMsgDlgType tipo, TMsgDlgButtons botoes, int botaoPadrao = -1);

// Stops the running timers. Without a component: starts a new list and goes
// through every form (in screen order) and then every data module. With a form
// or data module: only the timers it owns directly, added to the current list.
// Each stopped timer is listed as owner name + "#$#" + timer name.
void SuspendeTimers(QObject* componente = nullptr);
// Starts again the listed timers (a timer gone meanwhile is skipped) and
// empties the list.
void ReativaTimers();
// The current list ("owner#$#timer" per stopped timer).
QStringList ListaTimersSuspensos();

// Every timer stopped for as long as it lives; started again when it goes,
// also when the code in between raises.
namespace utils {

class TTimersSuspensos {
public:
    TTimersSuspensos() { SuspendeTimers(); }
    ~TTimersSuspensos() { ReativaTimers(); }
    TTimersSuspensos(const TTimersSuspensos&) = delete;
    TTimersSuspensos& operator=(const TTimersSuspensos&) = delete;
};

}  // namespace utils

// The method a callback runs: a JSON value in, a JSON value out.
using TDSCallbackMethod = std::function<QJsonValue(const QJsonValue&)>;

// The server's message shown to the user and the answer to send back (the
// body of the message callback). Timers are stopped while it runs.
namespace utils {
QJsonValue respondeMensagemCallback(const QJsonValue& mensagem);
}  // namespace utils

// The client end of the message callback, passed to the server's long methods.
class TMessageCallback : public TDBXCallback {
public:
    explicit TMessageCallback(TDSCallbackMethod metodo);
    // Makes CallbackMensagem a new callback running utils::respondeMensagemCallback;
    // a second call replaces the earlier instance.
    static void CreateCallback();
    QJsonValue Execute(const QJsonValue& arg) override;

private:
    std::shared_ptr<const TDSCallbackMethod> FCallBackMethod;
};

// The one message callback of the client; empty until CreateCallback runs.
extern std::unique_ptr<TMessageCallback> CallbackMensagem;
