/*
 * Holds a month/year entry box, the placement of its picker window and a modulo-11 check digit.
 * The text is where the edit keeps its month: the picker is opened on the two characters at 0 and
 * the four at 3, and its choice is written back through MesAnoTexto(). Leaving the control parses
 * the same positions and warns without changing the text. CalMesAtivo marks the time the picker is
 * open, when a loss of focus is not checked.
 */
#include "client/components/MAEdit.h"

#include "client/components/CalMes.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LaterMessage.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {
constexpr int kMaxText = 255;
}

QString MesAnoTexto(TDateTime data)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(data, y, m, d);
    // The month is padded to two digits, the year only when below 10: year 5 gives "05", year 987
    // stays "987".
    return QStringLiteral("%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(y < 10 ? QStringLiteral("0") + IntToStr(y) : IntToStr(y));
}

QString CalculaDigitoModulo11(const QString& Dado, int PesoMaximo, bool Resto)
{
    int peso = 2;
    long long soma = 0;
    for (int i = Dado.size() - 1; i >= 0; --i) {
        const int digito = Dado.at(i).digitValue();
        // digitValue() is -1 for a character that is no digit; it throws rather than spoil the
        // sum.
        if (digito < 0)
            throw EConvertError(data::conversionMessage(data::ConversionFailure::Integer, QString(Dado.at(i))));
        soma += digito * peso;
        peso = peso >= PesoMaximo ? 2 : peso + 1;
    }
    // "123" with PesoMaximo 9 sums 3*2 + 2*3 + 1*4 = 16, so r is 5 and the result "6", or "5" with
    // Resto.
    const int r = int(soma % 11);
    // 11 - r would be 11 or 10 here, two digits; Resto makes no difference to these two.
    if (r == 0 || r == 1)
        return QStringLiteral("0");
    return IntToStr(Resto ? r : 11 - r);
}

namespace components {

QPoint monthPickerPosition(const QRect& control, const QSize& form, const QRect& screen)
{
    int left = control.left() + 1;
    if (left + form.width() > screen.right())
        left = screen.width() - form.width() - 1;
    int top = control.bottom() + 1;
    // A control from 700 to 724 puts a form 200 high at 725; with the screen's bottom at 767 that
    // passes it, so the form goes to 700 - 200 = 500.
    if (top + form.height() > screen.bottom())
        top = control.top() - form.height();
    return {left, top};
}

}  // namespace components

TCustomMesAnoEdit::TCustomMesAnoEdit(QWidget* parent) : QComboBox(parent)
{
    ui::setKind(this, ui::ControlKind::MonthYearEdit);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    resize(80, 25);
    SetMaxLength(0);
    connect(this, &QComboBox::editTextChanged, this, [this] { ui::guarded([this] { Change(); }); });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        ui::guarded([this, index] {
            setEditText(itemText(index));
            if (OnClick)
                OnClick(this);
            Change();
        });
    });
    setEditText(MesAnoTexto(Date()));
}

void TCustomMesAnoEdit::Clear()
{
    clear();
    setEditText(QString());
}

void TCustomMesAnoEdit::SelectAll() { lineEdit()->selectAll(); }

void TCustomMesAnoEdit::SetMaxLength(int n)
{
    fMaxLength_ = n;
    // fMaxLength_ keeps the number as given, so MaxLength() can return 0 while the line edit stops
    // at 255.
    lineEdit()->setMaxLength(n >= 1 && n <= kMaxText ? n : kMaxText);
}

void TCustomMesAnoEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomMesAnoEdit::showPopup() { ui::guarded([this] { AbreCalendario(); }); }

void TCustomMesAnoEdit::AbreCalendario()
{
    // The destructor clears the flag on every way out, an exception from the parsing below
    // included; a flag left set would switch off the check on leaving.
    struct Ativo {
        bool& flag;
        explicit Ativo(bool& f) : flag(f) { flag = true; }
        ~Ativo() { flag = false; }
    } ativo(CalMesAtivo);
    SelectAll();
    const QString sel = lineEdit()->selectedText();
    const int month = StrToInt(sel.mid(0, 2));
    const int year = StrToInt(sel.mid(3, 4));
    TFCalMes form;
    // The picker deals in whole months, so the day is fixed at 1.
    form.VData = EncodeDate(year, month, 1);
    form.LblAno->setText(IntToStr(year));
    const QRect control(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    form.move(components::monthPickerPosition(control, form.size(), screen->geometry()));
    if (ui::dialogs().showModal(&form) == mrOk)
        setEditText(MesAnoTexto(form.VData));
}

void TCustomMesAnoEdit::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Focus lost to a popup, to another window or to the picker itself is not leaving the field.
    if (CalMesAtivo || e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    ui::guarded([this] { verificaSaida(); });
}

// Told once the focus has moved on: a box opened inside the edit's own
// focus-out would run its event loop while the move (a click on a button,
// a save) is still half done.
void TCustomMesAnoEdit::verificaSaida()
{
    const QString t = Text();
    int month = 0, year = 0;
    TDateTime first = 0;
    if (!TryStrToInt(t.mid(0, 2), month) || !TryStrToInt(t.mid(3, 4), year) || !TryEncodeDate(year, month, 1, first))
        ui::messageWhenReturned(QStringLiteral("[%1] não é um Mês/Ano válido.").arg(t), mtWarning);
}
