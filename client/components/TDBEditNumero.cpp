#include "client/components/TDBEditNumero.h"

#include "client/components/EditSelRegistro.h"
#include "platform/data/Formats.h"
#include "platform/ui/CharacterLimit.h"
#include "client/utils/uMensagem.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LaterMessage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>


using components::withoutDots;

namespace {


// Sets a flag for a scope and puts back what it held.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = saved_; }

private:
    bool& flag_;
    bool saved_;
};

// The keys that start a fresh number over a selected value: the digits of
// the main keyboard, the minus signs and the keypad's decimal key, the comma.
bool startsNumber(const QKeyEvent* e)
{
    const int k = e->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return !(e->modifiers() & Qt::KeypadModifier);
    if (k == Qt::Key_Minus || k == Qt::Key_Comma)
        return true;
    return (k == Qt::Key_Period || k == Qt::Key_Comma) && (e->modifiers() & Qt::KeypadModifier);
}

// The characters a numeric field takes as typed text (the platform's data-aware
// edit refuses the others with a beep).
bool fieldTakes(const TField* f, QChar c)
{
    if (!f || !data::isNumericType(f->DataType()))
        return true;
    if (c.isDigit() || c == u'+' || c == u'-')
        return true;
    const TFieldType t = f->DataType();
    const bool whole = t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
    return !whole && (c == FormatSettings().DecimalSeparator || c == u'e' || c == u'E');
}

}  // namespace

namespace {

// Takes the text as it comes: a line break pasted with a number stays a line
// break for the check, which drops it around the number and names it within.
class TextoComoVem : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString&, int&) const override { return Acceptable; }
};

}  // namespace

TDBEditNumero::TDBEditNumero(QWidget* parent) : TDBEdit(parent), replay_(this)
{
    ui::setKind(this, ui::ControlKind::DBNumericEdit);
    setValidator(new TextoComoVem(this));
    connect(this, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { Change(); }); });
    // The field takes the mask as its display format before the control shows
    // it, not only once a text of the control has changed: a band left empty
    // in a new record would otherwise come back after the post unformatted
    // beside the others.
    link_.OnDataChange = [this, mostraCampo = link_.OnDataChange] {
        formataCampo();
        if (mostraCampo)
            mostraCampo();
    };
}

void TDBEditNumero::formataCampo()
{
    if (StMascara.isEmpty())
        return;
    if (TField* f = Field(); f && data::isNumericType(f->DataType())) {
        f->DisplayFormat = StMascara;
        // The mask the field's value is typed under, for the checks of the
        // value typed elsewhere (the reconcile dialog's corrections).
        f->EditFormat = components::normalizedMask(StMascara);
    }
}

void components::confereComoOsCampos(const TClientDataSet& ds, ui::ReconcileRequest& pedido)
{
    // An amount is read as the edit reads one pasted: the grouping it is
    // shown with ("130.000,00") goes, a "." that is no grouping stays to be
    // named.
    pedido.readCorrection = [&ds](int campo, const QString& valor) {
        const TField& f = ds.Fields(campo);
        return data::isNumericType(f.DataType()) ? withoutGrouping(valor) : valor;
    };
    auto checaCampo = std::move(pedido.checkCorrection);
    pedido.checkCorrection = [&ds, checaCampo](int campo, const QString& valor) {
        const TField& f = ds.Fields(campo);
        const bool numero = data::isNumericType(f.DataType());
        if (numero && !f.EditFormat.isEmpty()) {
            const QString recusa = refusalOf(valor, f.EditFormat);
            if (!recusa.isEmpty())
                return recusa;
        }
        // A whole number no numeric edit shows is a code (typed in a key
        // edit): a correction is refused in the words the key edit uses.
        const TFieldType t = f.DataType();
        if (f.EditFormat.isEmpty() && (t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint)) {
            const QString recusa = components::recusaDoCodigo(valor.trimmed(), t);
            if (!recusa.isEmpty())
                return recusa;
        }
        return checaCampo ? checaCampo(campo, numero ? valor.trimmed() : valor) : QString();
    };
}

components::CalculatorDialog* TDBEditNumero::Calculadora()
{
    if (!calculadora_)
        calculadora_ = new components::CalculatorDialog(this);
    return calculadora_;
}

bool TDBEditNumero::event(QEvent* e)
{
    // Every key is offered to the control first as a shortcut check, also a
    // key the screen acts on and swallows (Ctrl+End, Ctrl+Home,
    // Ctrl+Delete): any key but Ctrl starts the Ctrl count again.
    if (e->type() == QEvent::ShortcutOverride)
        iPvQtdVezesTeclaCtrl.seen(static_cast<QKeyEvent*>(e)->key());
    else if (e->type() == QEvent::MouseButtonPress)
        iPvQtdVezesTeclaCtrl.reset();  // a click between two Ctrl presses
    return TDBEdit::event(e);
}

void TDBEditNumero::focusInEvent(QFocusEvent* e)
{
    if (!components::movesBetweenControls(e)) {
        FlagScope quiet(sem_eventos);
        TDBEdit::focusInEvent(e);
        return;
    }
    const int maxLength = StMascara.size();
    val_entrada = text();
    limpar = false;
    StMascara = components::normalizedMask(StMascara);
    {
        // The kit's edit shows the field's editing text; that is not typing.
        FlagScope quiet(sem_eventos);
        TDBEdit::focusInEvent(e);
    }
    // The limit holds for typing only: a text set by code may be longer.
    limiteDigitacao_ = maxLength;
    ui::guarded([this] { DoEnter(); });
}

void TDBEditNumero::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
    if (!text().isEmpty()) {
        FlagScope quiet(sem_eventos);
        setText(withoutDots(text()));
    }
    ult_texto = text();
}

void TDBEditNumero::focusOutEvent(QFocusEvent* e)
{
    // A sign or a comma without digits is no number: the field is left empty
    // rather than refusing the exit with a conversion error.
    if (components::movesBetweenControls(e) && editing() && components::semNumero(text())) {
        FlagScope quiet(sem_eventos);
        setText(QString());
        gravaTexto();
    }
    // The kit's edit writes the text to the field first (and keeps the focus
    // when the field refuses it).
    TDBEdit::focusOutEvent(e);
    if (hasFocus() || !components::movesBetweenControls(e))
        return;
    ui::guarded([this] { DoExit(); });
}

void TDBEditNumero::DoExit()
{
    limiteDigitacao_ = 0;
    if (editing()) {
        FlagScope quiet(sem_eventos);
        setText(withoutDots(text()));
    }
    if (StMascara.isEmpty() || text().isEmpty())
        return;
    // Left, the number is shown as the mask shows it, grouping included, as
    // it is on every other record shown.
    FlagScope quiet(sem_eventos);
    const double number = StrToFloat(withoutDots(text()));
    setText(FormatFloat(StMascara, number));
}

void TDBEditNumero::Change()
{
    if (sem_eventos || !DataSource())
        return;
    // Typed or pasted by the user: known before the edit's own changes
    // below, which clear the edit's modified flag.
    const bool doUsuario = isModified();
    // A number pasted with its grouping ("1.234,56") is that number; a "."
    // that is no grouping stays, for the check to name it.
    if (editing() && text().contains(u'.')) {
        const QString semGrupos = components::withoutGrouping(text());
        if (semGrupos != text()) {
            sem_eventos = true;
            setText(semGrupos);
        }
    }
    if (limpar) {
        limpar = false;
        FlagScope quiet(sem_eventos);
        if (!text().isEmpty())
            clear();
    }
    const int withoutPoints = withoutDots(StMascara).size();
    if (!hasFocus()) {
        sem_eventos = true;
        if (TField* f = Field(); f && data::isNumericType(f->DataType()))
            f->DisplayFormat = StMascara;
        sem_eventos = false;
        return;
    }
    const QString t = text();
    if (OnChange)
        OnChange(this);
    if (semVerificacao_) {
        ult_texto = t;
        return;
    }
    // A text put in whole (pasted) that does not fit is refused as a typed
    // key is, before the sign check could cut it down to a part that fits.
    // Only what the user typed or pasted is checked: a value the data link
    // shows (a longer code proposed by the screen) is the field's own.
    if (withoutPoints > 0 && doUsuario && !components::fitsMask(t, StMascara)) {
        sem_eventos = false;
        recusa(components::refusalText(t, StMascara));
        return;
    }
    sem_eventos = true;
    // A number pasted with blanks, tabs or a line end around it (a copied
    // spreadsheet cell) is that number.
    const QString numero = t.trimmed();
    if (numero != t)
        setText(numero);
    QString allowed = QStringLiteral("0123456789");
    if (StMascara.contains(u'.'))
        allowed += u',';
    if (numero.contains(u'-') && numero.mid(1).contains(u'-')) {
        const QString kept = numero.startsWith(u'-') ? QStringLiteral("-") : QString();
        for (QChar c : numero)
            if (allowed.contains(c)) {
                replay_.enqueueBackspace();
                sem_eventos = false;
                return;
            }
        setText(kept);
    }
    if (text() != t)
        gravaTexto();
    sem_eventos = false;
    ult_texto = text();
}

// A text the control set itself while the user edits goes to the field as the
// user's typing would.
void TDBEditNumero::gravaTexto()
{
    if (!DataLink().CanModify())
        return;
    markTyped();
    const QString t = text();
    try {
        DataLink().WriteField([&](TField& f) {
            if (t.isEmpty() || t == QLatin1String("-"))
                f.Clear();
            else
                f.SetAsString(t);
        });
    } catch (const EConvertError&) {
    } catch (const EDatabaseError&) {
    }
}

void TDBEditNumero::keyPressEvent(QKeyEvent* e)
{
    components::KeyReplay::Scope scope(replay_);
    if (iPvQtdVezesTeclaCtrl.press(e->key())) {
        ui::guarded([this] { abreCalculadora(); });
        e->accept();
        return;
    }
    const QString typed = e->text();
    // A read-only value takes no typing to check.
    const bool printable = typed.size() == 1 && typed.at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier) &&
                           !isReadOnly();
    // A key that would leave a number the mask cannot show is refused with
    // one message naming what does not fit (the character, or the field's
    // limit): the value is never cut to fit. Typing over the whole value of a
    // browsed record starts a new number.
    const QString mascara = components::normalizedMask(StMascara);
    const QString novo = digitaSobreTudo() ? typed : ui::textWithKey(*this, typed);
    // The mask's length counts digits and separators, not the sign in front:
    // "-999,99" is typed whole under "##0.00".
    const bool full = limiteDigitacao_ > 0 && novo.size() - (novo.startsWith(u'-') ? 1 : 0) > limiteDigitacao_;
    // A blank typed is named as a pasted one is: never read as no number.
    if (printable && !mascara.isEmpty() && !semVerificacao_ && typed.at(0).isSpace()) {
        e->accept();
        recusaTecla(components::characterRefusal(novo, typed.at(0)));
        return;
    }
    if (printable && !mascara.isEmpty() && !semVerificacao_ && !components::fitsMask(novo, mascara)) {
        e->accept();
        recusaTecla(components::refusalText(novo, mascara));
        return;
    }
    if (printable && !fieldTakes(Field(), typed.at(0))) {
        e->accept();
        if (mascara.isEmpty()) {
            QApplication::beep();
            return;
        }
        // What the field's type refuses (a comma in a whole number) is named
        // as the mask would name it without decimals.
        const TFieldType t = Field()->DataType();
        const bool inteiro = t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
        recusaTecla(components::refusalText(novo, inteiro ? mascara.section(u'.', 0, 0) : mascara));
        return;
    }
    if (printable && full && !digitaSobreTudo()) {
        QApplication::beep();
        e->accept();
        return;
    }
    bool handled = false;
    ui::guarded([&] { handled = digitaSobreSelecao(e); });
    if (!handled)
        TDBEdit::keyPressEvent(e);
}

// A refused number leaves nothing behind: what was typed since the control
// was entered goes (the field gets back its value) at once, so neither a save
// nor the message's own focus change finds part of it to write. With nothing
// typed yet (a paste the first change), the text taken last comes back. The
// user is told once the key or the change is done with: a box opened here
// would run its own event loop under the control's handler, where the
// window may close, the record move or the control go.
void TDBEditNumero::recusa(const QString& mensagem)
{
    {
        FlagScope quiet(sem_eventos);
        if (!dropTyping() && text() != ult_texto)
            setText(ult_texto);
    }
    ult_texto = text();
    ui::messageWhenReturned(mensagem, mtWarning);
}

// A key refused before it lands is the only thing taken back: what was typed
// before it stays, as the user sees it ("2027" then "x" keeps 2027). When the
// text holds no number yet (a lone sign) it goes as a refused paste does, so
// the message's own focus change finds nothing it cannot convert.
void TDBEditNumero::recusaTecla(const QString& mensagem)
{
    if (components::semNumero(text()) && !text().isEmpty()) {
        recusa(mensagem);
        return;
    }
    ult_texto = text();
    ui::messageWhenReturned(mensagem, mtWarning);
}

bool TDBEditNumero::digitaSobreTudo() const
{
    return !editing() && !text().isEmpty() && selectedText() == text();
}

// Typing over the whole value of a record that is not being edited. True
// when the key was dealt with here.
bool TDBEditNumero::digitaSobreSelecao(QKeyEvent* e)
{
    if (editing() || isReadOnly() || ReadOnly() || text().isEmpty() || selectedText() != text())
        return false;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        limpar = true;
        setModified(true);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, e->modifiers());
        TDBEdit::keyPressEvent(&del);
        e->setAccepted(del.isAccepted());
        return true;
    }
    if (!startsNumber(e))
        return false;
    limpar = true;
    clear();
    setModified(true);
    DataLink().Reset();
    selectAll();
    replay_.enqueueBackspace();
    replay_.enqueue(e->key(), e->text());
    e->accept();
    return true;
}

void TDBEditNumero::abreCalculadora()
{
    try {
        components::CalculatorDialog* calc = Calculadora();
        double start = 0;
        TryStrToFloat(withoutDots(text()), start);
        calc->start(start);
        if (ui::dialogs().showModal(calc) != mrOk)
            return;
        TClientDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
        if (ds && ds->Active() && !editing())
            ds->Edit();
        const components::DecimalExato result = calc->result();
        StMascara = components::normalizedMask(StMascara);
        switch (components::calculatorFit(StMascara, result)) {
        case components::CalculatorFit::Taken:
            semVerificacao_ = true;
            setText(components::calculatorText(result, StMascara));
            semVerificacao_ = false;
            gravaTexto();
            break;
        case components::CalculatorFit::Refused:
            recusa(components::refusalText(components::calculatorText(result, StMascara), StMascara));
            break;
        case components::CalculatorFit::Dropped: break;
        }
    } catch (const std::exception&) {
        clear();
    }
}
