/*
 * Implements a currency edit that keeps its amount as a number apart from the text it shows. A
 * typed digit is appended to the shown text, the digits are read again with the last two as cents,
 * and the result goes through SetValue to SetEditValue, which has mostra format the text and
 * EditValueChanged run the handler and set the colour. The text is therefore both the output of
 * one key and the input of the next, so the display format and the characters KeyPress strips must
 * match. Operator keys open a calculator whose result returns through DoCloseUp.
 */
#include "client/components/cxCurrencyCalcEdit.h"

#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxDigitsText = 30;
constexpr int kMaxLengthWithPrefix = 22;
constexpr int kMaxLength = 19;
constexpr int kDefaultPrecision = 15;

QString reversed(QString s)
{
    std::reverse(s.begin(), s.end());
    return s;
}

// Thousands grouping of the integer part of a plain number text.
QString grouped(const QString& text)
{
    const QChar dec = FormatSettings().DecimalSeparator;
    int start = text.startsWith(u'-') ? 1 : 0;
    int end = text.indexOf(dec);
    if (end < 0)
        end = text.size();
    QString out = text;
    // Working from the right keeps the positions still to come valid. For "-123456,7" start is 1
    // and end is 7: a separator goes in at 4, and the next position, 1, ends the loop before one
    // could follow the sign.
    for (int i = end - 3; i > start; i -= 3)
        out.insert(i, FormatSettings().ThousandSeparator);
    return out;
}

QString scientific(double v, int precision)
{
    // d.ddd...E+XX with precision significant digits.
    QString s = QString::number(v, 'E', std::max(precision - 1, 0));
    const int e = s.indexOf(u'E');
    QString mantissa = s.left(e);
    QString exponent = s.mid(e);
    // The platform writes at least two exponent digits, as Qt does.
    mantissa.replace(u'.', FormatSettings().DecimalSeparator);
    return mantissa + exponent;
}

}  // namespace

// ---- TcxCurrencyCalcProperties ----

TcxCurrencyCalcProperties::TcxCurrencyCalcProperties() : DisplayFormat(DefaultDisplayFormat()) {}

// With "R$" as the currency string and two decimals this gives "R$ ,0.00;-R$ ,0.00", the positive
// and the negative section.
QString TcxCurrencyCalcProperties::DefaultDisplayFormat()
{
    const TFormatSettings& fs = FormatSettings();
    const QString decimals = fs.CurrencyDecimals > 0 ? QStringLiteral(".") + QString(fs.CurrencyDecimals, u'0') : QString();
    const QString cur = fs.CurrencyString + QStringLiteral(" ");
    return cur + QStringLiteral(",0") + decimals + QStringLiteral(";-") + cur + QStringLiteral(",0") + decimals;
}

void TcxCurrencyCalcProperties::PrepareDisplayValue(const QVariant& AEditValue, QVariant& DisplayValue, bool) const
{
    if (AEditValue.isNull() || !AEditValue.isValid()) {
        DisplayValue = QString();
        return;
    }
    const double v = AEditValue.toDouble();
    // A display format takes precedence: Precision, ScientificFormat and UseThousandSeparator
    // matter only when it is empty.
    if (!DisplayFormat.isEmpty()) {
        DisplayValue = FormatFloat(DisplayFormat, v);
        return;
    }
    const int digits = Precision > 0 ? Precision : kDefaultPrecision;
    if (!ScientificFormat) {
        // General form with the chosen significant digits.
        QString s = QString::number(v, 'g', digits);
        // The general form changes to an exponent for very large or small numbers; such text skips
        // the grouping, which would count the exponent's characters as digits.
        if (s.contains(u'e')) {
            DisplayValue = s.replace(u'.', FormatSettings().DecimalSeparator).toUpper();
            return;
        }
        s.replace(u'.', FormatSettings().DecimalSeparator);
        DisplayValue = UseThousandSeparator ? grouped(s) : s;
        return;
    }
    QString s = scientific(v, digits);
    const QChar dec = FormatSettings().DecimalSeparator;
    const int e = s.indexOf(u'E');
    QString mantissa = s.left(e);
    const QString exponent = s.mid(e);
    // With 15 digits, 1500 arrives as 1,50000000000000E+03 and leaves as 1,5E+03, while 2000 loses
    // the separator too and becomes 2E+03.
    if (mantissa.contains(dec)) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(dec))
            mantissa.chop(1);
    }
    DisplayValue = mantissa + exponent;
}

// ---- TcxMoedaEdit ----

TcxMoedaEdit::TcxMoedaEdit(QWidget* parent) : QLineEdit(parent)
{
    // A currency amount is not one of the kinds the screens' clearing empties.
    ui::setKind(this, ui::ControlKind::Other);
    properties_.UseDisplayFormatWhenEditing = true;
    properties_.Alignment = Qt::AlignRight;
    properties_.ImmediatePost = true;
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Must be set before FormataParametros, which shows the value at once; a null value would show
    // as empty text.
    editValue_ = 0.0;
    NegativoVermelho = true;
    FormataParametros();
    if (text().isEmpty())
        setText(QStringLiteral("0,00"));
}

void TcxMoedaEdit::FormataParametros()
{
    // The minus follows the symbol, so removing "R$ " in KeyPress leaves the sign directly before
    // the digits. Both formats are overwritten here, so formats given through SetProperties last
    // only until SetSimboloMoeda is called.
    const QString f = fMostrarSimboloMoeda ? QStringLiteral("R$ ,0.00;R$ -,0.00") : QStringLiteral(",0.00;-,0.00");
    properties_.DisplayFormat = f;
    properties_.EditFormat = f;
    mostra();
}

void TcxMoedaEdit::SetSimboloMoeda(bool value)
{
    fMostrarSimboloMoeda = value;
    FormataParametros();
}

void TcxMoedaEdit::SetProperties(const TcxCurrencyCalcProperties& p)
{
    properties_ = p;
    mostra();
}

void TcxMoedaEdit::mostra()
{
    QVariant shown;
    properties_.PrepareDisplayValue(editValue_, shown, hasFocus());
    setText(shown.toString());
}

void TcxMoedaEdit::SetEditValue(const QVariant& v)
{
    // Null stays null and shows as empty text; anything else is stored as a double, with 0 for
    // text that is not a number.
    editValue_ = v.isNull() ? QVariant() : QVariant(v.toDouble());
    mostra();
    EditValueChanged();
}

void TcxMoedaEdit::SetValue(double v) { SetEditValue(v); }

void TcxMoedaEdit::EditValueChanged()
{
    // Runs on each SetEditValue, even for an unchanged amount, so a handler that always sets this
    // edit's value again would recurse without end. It comes before the colouring so that the
    // colour follows the amount the handler leaves.
    if (OnEditValueChanged)
        OnEditValueChanged(this);
    if (NegativoVermelho) {
        QPalette p = palette();
        p.setColor(QPalette::Text, Value() < 0 ? QColor(Qt::red) : QColor(Qt::black));
        setPalette(p);
    }
}

void TcxMoedaEdit::zera()
{
    // The amount is the edit's own stored value: nothing else can refuse it.
    SetValue(0);
    end(false);
}

components::CalculatorPopup* TcxMoedaEdit::Calculadora()
{
    // Created at first use and then reused, so closedUp is connected once and DoCloseUp runs once
    // per closing.
    if (!calculadora_) {
        calculadora_ = new components::CalculatorPopup(this);
        connect(calculadora_, &components::CalculatorPopup::closedUp, this,
                [this] { ui::guarded([this] { DoCloseUp(); }); });
    }
    return calculadora_;
}

// Tests the member instead of calling Calculadora(), which would create the popup just to answer.
bool TcxMoedaEdit::DroppedDown() const { return calculadora_ && calculadora_->isVisible(); }

void TcxMoedaEdit::keyPressEvent(QKeyEvent* e)
{
    // Navigation, selection and copying keep the edit's own handling; every
    // character typed is consumed here.
    if (e->key() == Qt::Key_Delete) {
        ui::guarded([this] { zera(); });
        e->accept();
        return;
    }
    // Combinations with Ctrl are left out so that copying and the like reach QLineEdit. Backspace
    // and Escape are tested again by key code below for events this condition does not take.
    const QString t = e->text();
    if (t.size() == 1 && (t.at(0).isPrint() || t.at(0) == u'\b' || t.at(0) == QChar(0x1b)) &&
        !(e->modifiers() & Qt::ControlModifier)) {
        ui::guarded([&] { KeyPress(t.at(0)); });
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Backspace) {
        ui::guarded([&] { KeyPress(u'\b'); });
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        ui::guarded([&] { KeyPress(QChar(0x1b)); });
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// Typing 5 after "12,34" gives "12345" once stripped, "54321" reversed, "54,321" with the comma
// after two digits, and "123,45" turned back. Backspace on "12,34" leaves "123" and so "1,23". A
// minus travels at the far end of the reversed text and returns to the front.
void TcxMoedaEdit::KeyPress(QChar key)
{
    const bool backspace = key == u'\b';
    if ((backspace || key == u'.' || key.isDigit()) && !properties_.ReadOnly) {
        // A digit typed over a full selection starts a new amount; without this reset it would be
        // appended to the old one.
        if (key.isDigit() && !text().isEmpty() && selectedText() == text()) {
            SetValue(0);
            end(false);
        }
        // The limit counts the shown text, separators included, and the larger one allows for the
        // three characters of "R$ ".
        const int limit = fMostrarSimboloMoeda ? kMaxLengthWithPrefix : kMaxLength;
        if (text().size() > limit && !backspace)
            return;
        QString s = text().trimmed();
        if (key.isDigit())
            s += key;
        s.remove(u'.');
        s.remove(QStringLiteral("R$ "));
        s.replace(u'(', u'-');
        s.remove(u',');
        s.remove(u')');
        if (backspace)
            s.chop(1);
        // The last two digits are the cents.
        s = reversed(s);
        // A lone digit in an empty edit gets a zero beside it, so 5 reads as 5 cents and not as
        // 50.
        if (s.size() == 1)
            s += u'0';
        s = reversed(s.left(2) + QStringLiteral(",") + s.mid(2, kMaxDigitsText));
        double x = 0;
        if (!TryStrToFloat(s, x))
            x = 0;  // nothing left but a sign
        // The dot serves as the sign key, since a minus opens the calculator; where negatives are
        // not accepted it leaves the amount as it was.
        if (key == u'.' && AceitaNegativo)
            x = -x;
        SetValue(x);
        end(false);
        return;
    }
    if (key == u'*' || key == u'+' || key == u'-' || key == u'/') {
        Calculadora()->popup(this, Value(), key);
        return;
    }
    if (key == QChar(0x1b))
        zera();
}

void TcxMoedaEdit::DoCloseUp()
{
    components::CalculatorPopup* calc = Calculadora();
    if (calc->accepted()) {
        // A calculation accepted while the display shows the error text yields 0 instead of the
        // engine's value.
        if (calc->pad()->engine().display() == components::CalculatorEngine::errorText())
            SetValue(0);
        else
            SetValue(calc->pad()->engine().value());
    }
    // Applies after a cancelled calculation as well. For an accepted negative result the handler
    // runs twice, first with the negative amount and then with the positive one.
    if (Value() < 0 && !AceitaNegativo)
        SetValue(-Value());
    if (properties_.AutoSelect)
        selectAll();
    else
        end(false);
    setFocus();
}
