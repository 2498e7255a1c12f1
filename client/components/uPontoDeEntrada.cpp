/*
 * Connects a host screen to the customization library of the current menu entry. Start-up asks the
 * library for a JSON list and keeps it in JsonDLL, from which exit handlers are hooked onto the
 * host's fields and buttons are built on this form. Both kinds of trigger end in one call that
 * gathers the host's values, sends them and writes the answer back by component name. Form must be
 * set before any of this, and JsonDLL filled before the hooks and buttons are made.
 */
#include "client/components/uPontoDeEntrada.h"

#include "client/components/BibliotecaCustomizacao.h"
#include "client/components/DBComboBoxVKR.h"
#include "client/components/ValoresPontoEntrada.h"
#include "client/session/uAplicacao.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <nlohmann/json.hpp>

namespace components::pontoentrada {
namespace {

const int kLarguraPainel = 185;
const int kAlturaPainel = 41;
const int kAlturaBotao = 23;
const int kMargem = 1;  // the panel sits one pixel in from each side

// Anything but a string, including a missing member defaulted to null, gives an empty text instead
// of the exception get would raise.
QString texto(const TJson& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// An answered value as text: texts as they are, numbers and flags as JSON
// writes them, null as an empty text.
QString textoDeValor(const TJson& j)
{
    // Strings go first because dump() would keep their JSON quotes. Arrays and objects fall
    // through to dump() and come out as JSON text.
    if (j.is_string())
        return texto(j);
    if (j.is_null())
        return QString();
    return QString::fromStdString(j.dump());
}

// The host's components named exactly so.
QList<QObject*> componentesChamados(QObject* form, const QString& nome)
{
    // Names need not be unique on the host: every match is returned, so a hook or an answered
    // value reaches all of them.
    QList<QObject*> achados;
    for (QObject* c : ui::components(form))
        if (c->objectName() == nome)
            achados << c;
    return achados;
}

int menuAtual() { return Aplicacao ? Aplicacao->UltimoMenuChamado() : 0; }

}  // namespace
}  // namespace components::pontoentrada


TPontoEntrada::TPontoEntrada(QWidget* AOwner) : ui::Form(AOwner)
{
    namespace pe = components::pontoentrada;
    setObjectName(QStringLiteral("PontoEntrada"));
    setWindowFlag(Qt::Tool);
    // Provisional size; MontaFormPontoEntrada fits the form to its buttons.
    resize(273, 146);
    pnlPontoEntrada = new QWidget(this);
    pnlPontoEntrada->setObjectName(QStringLiteral("pnlPontoEntrada"));
    pnlPontoEntrada->setGeometry(0, 0, pe::kLarguraPainel, pe::kAlturaPainel);
}

// Each hint shows the component name that a "CAMPO" entry must match, such as "Campo de ponto de
// entrada: (edtCodigo)".
void TPontoEntrada::mostraDicasDesenvolvimento()
{
    for (QObject* c : ui::components(Form)) {
        if (!ui::isKind(c, ui::ControlKind::DBEdit) && !dynamic_cast<TDBComboBoxVKR*>(c))
            continue;
        if (auto* w = qobject_cast<QWidget*>(c))
            w->setToolTip(QStringLiteral("Campo de ponto de entrada: (") + c->objectName() + QLatin1Char(')'));
    }
}

void TPontoEntrada::ligaCampos()
{
    namespace pe = components::pontoentrada;
    // A list without this member counts as empty, so no field is hooked.
    for (const TJson& item : JsonDLL.value("INCLUIREVENTOBTN", TJson::array())) {
        for (QObject* c : pe::componentesChamados(Form, pe::texto(item.value("CAMPO", TJson()))))
            if (auto* w = qobject_cast<QWidget*>(c);
                w && pe::aceitaLigacao(c) && !ui::hasOwnExitHandler(c))
                // The entry point may go before the field does (both belong to the screen).
                ui::setOnExit(w, [self = QPointer<TPontoEntrada>(this)](QWidget* sender) {
                    if (self)
                        ui::guarded([&] { self->chamaDLLCustomizado(sender); });
                });
    }
}

void TPontoEntrada::DLLPontoEntrada()
{
    namespace pe = components::pontoentrada;
    if (!Form)
        return;
    // Done ahead of the library check, so the hints appear even for a menu entry that has no
    // library.
    if (Aplicacao && Aplicacao->Desenvolvimento() == QLatin1String("S") && Aplicacao->GrupoUsu() == 0)
        mostraDicasDesenvolvimento();

    const int menu = pe::menuAtual();
    if (!components::BibliotecaCustomizacao::existe(menu))
        return;
    // The refusal is only stored inside the block and shown after it, when the hourglass and the
    // library object are already gone.
    QString recusa;
    {
        ui::HourglassCursor ampulheta;
        components::BibliotecaCustomizacao biblioteca;
        std::optional<TJson> lista;
        if (biblioteca.carrega(menu))
            lista = biblioteca.listaCamposBotoes();
        if (lista) {
            JsonDLL = *lista;
            ligaCampos();
            MontaFormPontoEntrada();
        } else {
            recusa = biblioteca.motivo();
        }
    }
    if (!recusa.isEmpty())
        components::avisaRecusaCustomizacao(recusa);

    if (auto* botao = qobject_cast<QWidget*>(ui::findComponent(Form, QStringLiteral("btnPontoEntrada"))))
        botao->setVisible(true);
    // montaEntrada reads the caption at call time, so FORMNAME in later requests includes this
    // suffix. Each run appends it again.
    Form->setWindowTitle(Form->windowTitle() + QStringLiteral(" - DLL Customizada"));
}

// Buttons of an earlier run are not removed, so a second run would stack a new set over them from
// the top.
void TPontoEntrada::MontaFormPontoEntrada()
{
    namespace pe = components::pontoentrada;
    setWindowTitle(QStringLiteral("Ponto de entrada"));
    int quantos = 0;
    for (const TJson& item : JsonDLL.value("BOTAOCUSTOMIZADO", TJson::array())) {
        const QString evento = pe::texto(item.value("EVENTO", TJson()));
        auto* botao = new QPushButton(pe::texto(item.value("TEXTO", TJson())), pnlPontoEntrada);
        // The event name travels as the object name: montaEntrada sends it as CAMPOCHAMADADLL,
        // which tells the library which button was clicked.
        botao->setObjectName(evento);
        ui::setHelpKeyword(botao, evento);
        connect(botao, &QPushButton::clicked, this,
                [this, botao] { ui::guarded([&] { chamaDLLCustomizado(botao); }); });
        // Aligned to the top: each below the one before, the panel's width.
        botao->setGeometry(0, quantos++ * pe::kAlturaBotao, pe::kLarguraPainel, pe::kAlturaBotao);
    }
    // The panel grows to hold every button; the form fits around it.
    pnlPontoEntrada->resize(pe::kLarguraPainel, std::max(pe::kAlturaPainel, quantos * pe::kAlturaBotao));
    pnlPontoEntrada->move(pe::kMargem, pe::kMargem);
    // One button needs 23 pixels, so the panel keeps its minimum of 41; three need 69, giving a
    // form of 187 by 71.
    resize(pnlPontoEntrada->width() + 2 * pe::kMargem, pnlPontoEntrada->height() + 2 * pe::kMargem);
    // Comes after the resize because rect() must already have the final size for the centring to
    // hold.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

TJson TPontoEntrada::montaEntrada(QObject* Sender) const
{
    namespace pe = components::pontoentrada;
    TJson valores = TJson::object();
    // Unnamed components and those valorEnviado gives no value for are left out. If two share a
    // name, the later one's value is sent.
    for (QObject* c : ui::components(Form))
        if (!c->objectName().isEmpty())
            if (const std::optional<QString> valor = pe::valorEnviado(c))
                valores[c->objectName().toStdString()] = valor->toStdString();
    TJson entrada = TJson::object();
    entrada["FORMNAME"] = Form->windowTitle().toStdString();
    entrada["CAMPOCHAMADADLL"] = Sender ? Sender->objectName().toStdString() : std::string();
    entrada["EMPRESA"] = QString::number(Aplicacao ? Aplicacao->Empresa() : 0).toStdString();
    entrada["REVENDA"] = QString::number(Aplicacao ? Aplicacao->Revenda() : 0).toStdString();
    // The values travel as an array holding a single object.
    entrada["VALORESCAMPOS"] = TJson::array({valores});
    return entrada;
}

void TPontoEntrada::chamaDLLCustomizado(QObject* Sender)
{
    namespace pe = components::pontoentrada;
    if (!Form)
        return;
    // The values are captured before the library is loaded.
    const TJson entrada = montaEntrada(Sender);
    QString recusa;
    {
        ui::HourglassCursor ampulheta;
        components::BibliotecaCustomizacao biblioteca;
        std::optional<TJson> resposta;
        if (biblioteca.carrega(pe::menuAtual()))
            resposta = biblioteca.customizado(entrada);
        // CAMPORETORNO is required here: at() raises when it is absent. Values are written in the
        // order answered, so one that raises leaves the earlier fields changed and the later ones
        // untouched.
        if (resposta) {
            // A value that does not convert raises once the library is released.
            for (const TJson& item : resposta->at("CAMPORETORNO"))
                for (const auto& [nome, valor] : item.items())
                    for (QObject* c : pe::componentesChamados(Form, QString::fromStdString(nome)))
                        pe::devolveValor(c, pe::textoDeValor(valor));
        } else {
            recusa = biblioteca.motivo();
        }
    }
    if (!recusa.isEmpty())
        components::avisaRecusaCustomizacao(recusa);
}
