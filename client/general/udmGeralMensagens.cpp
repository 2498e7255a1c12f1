// The general data module's message callback and its error reports: the
// server's messages shown through the session's Portuguese dialog, its error
// reports queued and, a second later, logged and shown one by one.
#include "client/general/udmGeral.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "client/general/TfrmMsgErro.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "platform/ui/Timers.h"

namespace general {

std::unique_ptr<TMessageCallback> callbackGeral;

namespace {

const QString kMarcador = QStringLiteral("#$#");
TdmGeral* donoCallback = nullptr;  // the module the current callback answers for

// A JSON value other than a string or an object, as JSON text ("42", "1.5").
QString textoJson(const QJsonValue& v)
{
    const QByteArray arr = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(arr.mid(1, arr.size() - 2));
}

// The value of one report pair: the decoded text without double quotes.
QString valorRelatorio(const QJsonValue& v)
{
    QString texto = v.isString() ? v.toString() : textoJson(v);
    return texto.remove(QLatin1Char('"'));
}

// A code of the report; anything that is not a whole number counts 0.
int codigoRelatorio(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

// The input box of "InputBox#$#caption#$#prompt#$#default"; parts that are
// missing are empty.
QString caixaEntrada(const QString& mensagem)
{
    QString resto = mensagem.mid(mensagem.indexOf(kMarcador) + kMarcador.size());
    const auto proximo = [&resto] {
        const qsizetype fim = resto.indexOf(kMarcador);
        const QString parte = fim < 0 ? resto : resto.left(fim);
        resto = fim < 0 ? QString() : resto.mid(fim + kMarcador.size());
        return parte;
    };
    const QString titulo = proximo();
    const QString pergunta = proximo();
    return InputBox(titulo, pergunta, resto);
}

}  // namespace

TMessageCallback::TMessageCallback(TDSCallbackMethod CallBackMethod) : FCallBackMethod(std::move(CallBackMethod)) {}

void TMessageCallback::CreateCallback(TdmGeral* modulo)
{
    if (!modulo)
        throw Exception(QStringLiteral("O módulo geral não foi criado."));
    callbackGeral = std::make_unique<TMessageCallback>([modulo](const QJsonValue& arg) { return modulo->TrataMensagemServidor(arg); });
    donoCallback = modulo;
}

QJsonValue TMessageCallback::Execute(const QJsonValue& Arg)
{
    return FCallBackMethod ? FCallBackMethod(Arg) : QJsonValue(false);
}

TDBXCallback* encaminhaCallbackGeral()
{
    struct Encaminha : TDBXCallback {
        QJsonValue Execute(const QJsonValue& arg) override { return callbackGeral ? callbackGeral->Execute(arg) : QJsonValue(false); }
    };
    static Encaminha encaminha;
    return &encaminha;
}

void esqueceCallback(const TdmGeral* modulo)
{
    if (donoCallback == modulo) {
        callbackGeral.reset();
        donoCallback = nullptr;
    }
}

}  // namespace general

void TdmGeral::criaMensagens()
{
    tmrMensagemErro.setObjectName(QStringLiteral("tmrMensagemErro"));
    tmrMensagemErro.setParent(this);
    tmrMensagemErro.setInterval(1000);
    tmrMensagemErro.setSingleShot(false);
    QObject::connect(&tmrMensagemErro, &QTimer::timeout, this, [this] { ui::guarded([this] { tmrMensagemErroTimer(); }); });
    ui::registerDataModule(this);
}

void TdmGeral::liberaMensagens()
{
    tmrMensagemErro.stop();
    ui::unregisterDataModule(this);
    general::esqueceCallback(this);
}

QJsonValue TdmGeral::TrataMensagemServidor(const QJsonValue& Arg)
{
    // Every timer stays still while the server waits for the answer, and runs
    // again on every way out; the report timer started here keeps running.
    utils::TTimersSuspensos suspensos;

    if (Arg.isObject()) {
        const QJsonObject objeto = Arg.toObject();
        RelatorioErro r;
        for (auto it = objeto.begin(); it != objeto.end(); ++it) {
            const QString& chave = it.key();
            const QString valor = general::valorRelatorio(it.value());
            if (chave == u"PForm")
                r.sPtForm = valor;
            else if (chave == u"PMens")
                r.sPtMens = valor;
            else if (chave == u"PSQL")
                r.sPtSQL = valor;
            else if (chave == u"PEmesage")
                r.sPtEmesage = valor;
            else if (chave == u"PUsuario")
                r.iPtUsuario = general::codigoRelatorio(valor);
            else if (chave == u"PEmpresa")
                r.iPtEmpresa = general::codigoRelatorio(valor);
            else if (chave == u"PRevenda")
                r.iPtRevenda = general::codigoRelatorio(valor);
        }
        relatoriosPendentes.push_back(std::move(r));
        tmrMensagemErro.start();
        return QJsonValue(false);
    }
    if (!Arg.isString() && !Arg.isDouble())
        return QJsonValue(false);

    QCoreApplication::processEvents();
    const QString mensagem = Arg.isString() ? Arg.toString() : general::textoJson(Arg);
    const qsizetype marcador = mensagem.indexOf(general::kMarcador);
    if (marcador < 0) {
        MostraMensagemDlg(mensagem, mtWarning, {mbOK});
        return QJsonValue(false);
    }
    const QString texto = mensagem.mid(marcador + general::kMarcador.size());
    if (mensagem.contains(u"mtInformation"))
        MostraMensagemDlg(texto, mtInformation, {mbOK});
    else if (mensagem.contains(u"mtError"))
        MostraMensagemDlg(texto, mtError, {mbOK});
    else if (mensagem.contains(u"mtConfirmation"))
        return QJsonValue(MostraMensagemDlg(texto, mtConfirmation, {mbYes, mbNo}) == mrYes);
    else if (mensagem.contains(u"mtCustom"))
        MostraMensagemDlg(texto, mtCustom, {mbOK});
    else if (mensagem.contains(u"InputBox"))
        return QJsonValue(general::caixaEntrada(mensagem));
    else
        MostraMensagemDlg(texto, mtWarning, {mbOK});
    return QJsonValue(false);
}

void TdmGeral::tmrMensagemErroTimer()
{
    tmrMensagemErro.stop();
    if (relatoriosPendentes.empty())
        return;
    const RelatorioErro r = relatoriosPendentes.front();
    relatoriosPendentes.pop_front();
    // The next report waits its second after this one was dealt with, also
    // when this one could not be logged.
    struct Proximo {
        TdmGeral& dm;
        ~Proximo()
        {
            if (!dm.relatoriosPendentes.empty())
                dm.tmrMensagemErro.start();
        }
    } proximo{*this};
    MensagemErro(r.sPtForm, r.sPtMens, r.sPtSQL, r.sPtEmesage, r.iPtUsuario, r.iPtEmpresa, r.iPtRevenda,
                 session().DataHora(false, true));
}

void TdmGeral::MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage, int PUsuario,
                            int PEmpresa, int PRevenda, TDateTime PDataHora)
{
    // Freed on every way out, also when its row could not be written.
    std::unique_ptr<TfrmMsgErro> form = std::make_unique<TfrmMsgErro>(this);
    frmMsgErro = form.get();
    struct Esquece {
        ~Esquece() { frmMsgErro = nullptr; }
    } esquece;
    form->GravaLogErro(PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda, PDataHora);
    form->ShowModal();
}
