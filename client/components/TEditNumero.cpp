#include "client/components/TEditNumero.h"

#include "platform/data/Formats.h"
#include "platform/ui/CharacterLimit.h"
#include "client/utils/uMensagem.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LaterMessage.h"

#include <QKeyEvent>


using components::withoutDots;


TEditNumero::TEditNumero(QWidget* parent) : QLineEdit(parent), replay_(this)
{
    ui::setKind(this, ui::ControlKind::NumericEdit);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { Change(); }); });
}

void TEditNumero::SetText(const QString& value)
{
    normalizaMascara();
    QString v = value.trimmed();
    if (!v.isEmpty() && components::isNumericText(v)) {
        v = withoutDots(v);
        const double number = StrToFloat(v);
        // A number the edit writes itself is not undone by the typing checks.
        const bool saved = semVerificacao_;
        semVerificacao_ = true;
        setText(FormatFloat(StMascara, number));
        semVerificacao_ = saved;
        FValue = number;
        retomaEntrada();
        return;
    }
    FValue = 0;
    naopassou = true;
    clear();
    naopassou = false;
    retomaEntrada();
}

void TEditNumero::retomaEntrada()
{
    // Written by the program while the user is in the edit (the record shown
    // again after a save or a cancel): a refusal goes back to it, as it goes
    // back to the number held on entry.
    if (editando && !semVerificacao_)
        entrada_ = text();
}

void TEditNumero::SetValue(double value)
{
    normalizaMascara();
    FValue = value;
    SetText(FormatFloat(StMascara, value));
}

double TEditNumero::ValorFloat() const
{
    QString t = withoutDots(text());
    t.replace(u',', u'.');
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

components::CalculatorDialog* TEditNumero::Calculadora()
{
    if (!calculadora_)
        calculadora_ = new components::CalculatorDialog(this);
    return calculadora_;
}

void TEditNumero::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (components::movesBetweenControls(e))
        ui::guarded([this] { DoEnter(); });
}

void TEditNumero::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (components::movesBetweenControls(e))
        ui::guarded([this] { DoExit(); });
}

bool TEditNumero::event(QEvent* e)
{
    // Every key is offered to the control first as a shortcut check, also a
    // key a screen acts on and swallows: any key but Ctrl starts the Ctrl
    // count again.
    if (e->type() == QEvent::ShortcutOverride)
        iPvQtdVezesTeclaCtrl.seen(static_cast<QKeyEvent*>(e)->key());
    else if (e->type() == QEvent::MouseButtonPress)
        iPvQtdVezesTeclaCtrl.reset();  // a click between two Ctrl presses
    return QLineEdit::event(e);
}

void TEditNumero::keyPressEvent(QKeyEvent* e)
{
    components::KeyReplay::Scope scope(replay_);
    if (iPvQtdVezesTeclaCtrl.press(e->key())) {
        ui::guarded([this] { abreCalculadora(); });
        e->accept();
        return;
    }
    // Under a mask a key is checked before it lands: refused, it is the only
    // thing taken back. A blank is named as a pasted one is.
    const QString typed = e->text();
    if (editando && !StMascara.isEmpty() && !isReadOnly() && typed.size() == 1 && typed.at(0).isPrint() &&
        !(e->modifiers() & Qt::ControlModifier)) {
        const QString novo = ui::textWithKey(*this, typed);
        const QString recusa = typed.at(0).isSpace() ? components::characterRefusal(novo, typed.at(0))
                                                     : components::refusalOf(novo, StMascara);
        if (!recusa.isEmpty()) {
            e->accept();
            recusaTecla(recusa);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TEditNumero::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
    saindo = false;
    editando = true;
    normalizaMascara();
    escreve(withoutDots(text()));
    entrada_ = text();
    selectAll();
}

void TEditNumero::DoExit()
{
    saindo = true;
    editando = false;
    if (StMascara.isEmpty() || text().isEmpty() || StMascara.contains(u':'))
        return;
    double number = 0;
    if (!TryStrToFloat(withoutDots(text()), number)) {
        SetText(QString());
        return;
    }
    FormatSettingsGuard separadores;
    FormatSettings().DecimalSeparator = u',';
    FormatSettings().ThousandSeparator = u'.';
    SetText(FormatFloat(StMascara, number));
}

void TEditNumero::Change()
{
    if (naopassou)
        return;
    if (OnChange)
        OnChange(this);
    if (saindo || !editando || semVerificacao_)
        return;
    if (!StMascara.isEmpty()) {
        confereMascara();
        return;
    }
    // Without a mask there is no capacity to check: only the characters.
    const QString t = text().trimmed();
    const QString allowed = QStringLiteral("-0123456789");
    if (t.contains(u'-') && !t.startsWith(u'-')) {
        SetText(t.chopped(1));
        return;
    }
    for (QChar c : t)
        if (!allowed.contains(c)) {
            replay_.enqueueBackspace();
            return;
        }
}

// Under a mask the edit refuses as the data-aware one does: a text that
// would leave a number the mask cannot show is told once, naming what does
// not fit, and the text held on entry comes back whole (all selected, so
// the next key starts afresh); nothing of the refused number stays. A number
// pasted with blanks, tabs or a line end around it is that number. The
// refusal is told once the change is done with, never by a box whose event
// loop runs under the line edit's own signal.
void TEditNumero::confereMascara()
{
    // A number pasted with its grouping ("1.234") is that number.
    if (const QString semGrupos = components::withoutGrouping(text()); semGrupos != text())
        escreve(semGrupos);
    const QString t = text();
    if (!components::fitsMask(t, StMascara)) {
        escreve(entrada_);
        selectAll();
        ui::messageWhenReturned(components::refusalText(t, StMascara), mtWarning);
        return;
    }
    if (t.trimmed() != t)
        escreve(t.trimmed());
}

// A key refused under the mask leaves what was typed before it, as the user
// sees it; a text that holds no number yet (a lone sign) goes back to the one
// held on entry, as after a refused paste.
void TEditNumero::recusaTecla(const QString& mensagem)
{
    if (components::semNumero(text())) {
        escreve(entrada_);
        selectAll();
    }
    ui::messageWhenReturned(mensagem, mtWarning);
}

void TEditNumero::escreve(const QString& texto)
{
    const bool saved = semVerificacao_;
    semVerificacao_ = true;
    setText(texto);
    semVerificacao_ = saved;
}

void TEditNumero::abreCalculadora()
{
    try {
        components::CalculatorDialog* calc = Calculadora();
        calc->start(ValorFloat());
        if (ui::dialogs().showModal(calc) != mrOk)
            return;
        const components::DecimalExato result = calc->result();
        normalizaMascara();
        switch (components::calculatorFit(StMascara, result)) {
        case components::CalculatorFit::Taken: SetText(components::calculatorText(result, StMascara)); break;
        case components::CalculatorFit::Refused:
            // Refused in the words typing would hear; the edit keeps its number.
            MensagemDlg(components::refusalText(components::calculatorText(result, StMascara), StMascara), mtWarning,
                        {mbOK});
            break;
        case components::CalculatorFit::Dropped: break;
        }
    } catch (const std::exception&) {
        clear();
    }
}
