/*
 * Computes with keys taken one at a time and shows the result in a pad, which a modal dialog and a
 * drop-down share. Each key, typed or clicked, goes through CalculatorPad::press to the engine,
 * and the display is then refreshed; "=" also emits finished, on which the dialog accepts and the
 * drop-down hides. The engine keeps a left operand, a waiting operator and the text on display,
 * which is itself the current operand. Operators have no precedence: 2 + 3 * 4 = gives 20.
 */
#include "client/components/Calculadora.h"

#include "platform/data/Formats.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace components {

// ---- CalculatorEngine ----

namespace {
// The significant digits of a quotient: as many as the platform's general
// form writes of a double.
constexpr int kAlgarismosDoQuociente = 15;
}  // namespace

void CalculatorEngine::start(double value)
{
    display_ = DecimalExato::de(value).texto();
    accumulator_ = DecimalExato();
    pending_ = QChar();
    // The next digit replaces the starting value, while an operator takes it as left operand:
    // start(5) and then "+2=" shows 7.
    newEntry_ = true;
    error_ = false;
}

double CalculatorEngine::value() const
{
    if (error_)
        return 0;
    double v = 0;
    // A text that does not parse counts as 0, as it does in exactValue.
    return TryStrToFloat(display_, v) ? v : 0;
}

DecimalExato CalculatorEngine::exactValue() const
{
    if (error_)
        return DecimalExato();
    return DecimalExato::le(display_).value_or(DecimalExato());
}

DecimalExato CalculatorEngine::apply(const DecimalExato& a, QChar op, const DecimalExato& b)
{
    switch (op.unicode()) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/':
        // An empty quotient, as for a zero divisor, sets the error flag; equals then shows the
        // error text and drops the zero returned below.
        if (const std::optional<DecimalExato> q = DecimalExato::divide(a, b, kAlgarismosDoQuociente))
            return *q;
        error_ = true;
        return DecimalExato();
    default: return b;
    }
}

void CalculatorEngine::operate(QChar op)
{
    // A second operator in a row only replaces the first.
    if (!pending_.isNull() && !newEntry_) {
        // The waiting operation is closed first, so a chain runs from left to right: at the "*" of
        // 2 + 3 * the display turns to 5, which becomes the new left operand.
        equals();
        if (error_)
            return;
    }
    accumulator_ = exactValue();
    pending_ = op;
    newEntry_ = true;
}

void CalculatorEngine::equals()
{
    if (pending_.isNull())
        return;
    // The right operand is whatever is on display. Straight after an operator that is still the
    // left one, so 5 + = gives 10.
    const DecimalExato r = apply(accumulator_, pending_, exactValue());
    pending_ = QChar();
    newEntry_ = true;
    display_ = error_ ? errorText() : r.texto();
}

void CalculatorEngine::press(QChar key)
{
    // Tested before the error check, since it is the one key that leads out of an error.
    if (key == u'C') {
        start(0);
        return;
    }
    if (error_)
        return;
    const QChar dec = FormatSettings().DecimalSeparator;
    if (key.isDigit()) {
        // A lone zero is replaced, so 0 and 7 show "7"; "0," is no longer a lone zero and keeps
        // it.
        if (newEntry_ || display_ == QLatin1String("0"))
            display_ = key;
        else
            display_ += key;
        newEntry_ = false;
    } else if (key == u',' || key == u'.') {
        // Both keys write the separator of the format settings, which keeps the text readable as a
        // number. A new entry begins as "0,", and a second separator in the same number is
        // ignored.
        if (newEntry_) {
            display_ = QStringLiteral("0") + dec;
            newEntry_ = false;
        } else if (!display_.contains(dec)) {
            display_ += dec;
        }
    } else if (key == u'\b') {
        // Only a number being typed can be shortened; a result or a starting value stays whole.
        // Erasing the last digit leaves "0", never an empty text.
        if (!newEntry_) {
            display_.chop(1);
            if (display_.isEmpty() || display_ == QLatin1String("-"))
                display_ = QStringLiteral("0");
        }
    } else if (key == u'+' || key == u'-' || key == u'*' || key == u'/') {
        operate(key);
    } else if (key == u'=') {
        equals();
    }
}

void CalculatorEngine::press(const QString& keys)
{
    for (QChar k : keys)
        press(k);
}

// ---- CalculatorPad ----

CalculatorPad::CalculatorPad(QWidget* parent) : QWidget(parent), display_(new QLineEdit(this))
{
    display_->setReadOnly(true);
    display_->setAlignment(Qt::AlignRight);
    display_->setFocusPolicy(Qt::NoFocus);
    display_->setObjectName(QStringLiteral("qt_calc_display"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    grid->addWidget(display_, 0, 0, 1, 4);
    // Each string is a row of the grid, and each character is both the caption and the key sent.
    const char* rows[] = {"789/", "456*", "123-", "0,=+"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QChar key = QLatin1Char(rows[r][c]);
            auto* b = new QPushButton(QString(key), this);
            // With no focus on the buttons the pad keeps it, so Enter and the digits still reach
            // keyPressEvent after a click.
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(30, 26);
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, r + 1, c);
        }
    auto* clear = new QPushButton(QStringLiteral("C"), this);
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QPushButton::clicked, this, [this] { press(u'C'); });
    grid->addWidget(clear, 5, 0, 1, 2);
    auto* back = new QPushButton(QStringLiteral("←"), this);
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QPushButton::clicked, this, [this] { press(u'\b'); });
    grid->addWidget(back, 5, 2, 1, 2);
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

void CalculatorPad::start(double value)
{
    engine_.start(value);
    refresh();
}

void CalculatorPad::press(QChar key)
{
    engine_.press(key);
    refresh();
    // Sent after the refresh, so a receiver finds the result in place; an error also ends with
    // this signal.
    if (key == u'=')
        emit finished();
}

void CalculatorPad::refresh() { display_->setText(engine_.display()); }

void CalculatorPad::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press(u'='); return;
    case Qt::Key_Escape: emit cancelled(); return;
    case Qt::Key_Backspace: press(u'\b'); return;
    case Qt::Key_Delete: press(u'C'); return;
    default: break;
    }
    const QString t = e->text();
    if (t.size() == 1 && QStringLiteral("0123456789,.+-*/=").contains(t.at(0))) {
        press(t.at(0));
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- CalculatorDialog ----

CalculatorDialog::CalculatorDialog(QWidget* parent) : QDialog(parent), pad_(new CalculatorPad(this))
{
    setObjectName(QStringLiteral("Calculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pad_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OK goes through "=" so that a waiting operation is completed first: accepting directly
        // after 2 + 3 would return 3 instead of 5. The pad's finished signal then closes the
        // dialog.
        pad_->press(u'=');
    });
    connect(pad_, &CalculatorPad::finished, this, &QDialog::accept);
    connect(pad_, &CalculatorPad::cancelled, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setFocusProxy(pad_);
}

// ---- CalculatorPopup ----

CalculatorPopup::CalculatorPopup(QWidget* parent) : QFrame(parent, Qt::Popup), pad_(new CalculatorPad(this))
{
    setObjectName(QStringLiteral("Calculadora"));
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(pad_);
    connect(pad_, &CalculatorPad::finished, this, [this] {
        // Must be set before hide(), because hideEvent emits closedUp and a receiver may read
        // accepted() there.
        accepted_ = true;
        hide();
    });
    connect(pad_, &CalculatorPad::cancelled, this, &QWidget::hide);
    setFocusProxy(pad_);
}

void CalculatorPopup::popup(QWidget* edit, double value, QChar firstKey)
{
    accepted_ = false;
    pad_->start(value);
    adjustSize();
    move(edit->mapToGlobal(QPoint(0, edit->height())));
    show();
    pad_->setFocus();
    // Sent after start, so that a digit replaces the value and an operator works on it: 10 with
    // "+" waits for the second operand.
    pad_->press(firstKey);
}

void CalculatorPopup::hideEvent(QHideEvent* e)
{
    // The ways of closing, by "=", Escape or a click outside, all meet here, so closedUp comes
    // once for each hiding.
    QFrame::hideEvent(e);
    emit closedUp();
}

}  // namespace components
