#include "client/components/DatePickerBase.h"

#include "platform/data/Exceptions.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LaterMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>

namespace components {

namespace {
constexpr int kButtonWidth = 18;
constexpr int kHeight = 21;
constexpr int kWidth = 120;
}  // namespace

QIcon calendarGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(160, 0, 0));
    p.setPen(QColor(96, 96, 96));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.drawPoint(x, y);
    return QIcon(pm);
}

DatePickerBase::DatePickerBase(QWidget* parent)
    : QWidget(parent), fEdit_(new TMaskEdit(this)), fButton_(new QToolButton(this)), fCalendario_(nullptr)
{
    fEdit_->setObjectName(QStringLiteral("qt_datepicker_edit"));
    fButton_->setObjectName(QStringLiteral("qt_datepicker_button"));
    fButton_->setFocusPolicy(Qt::NoFocus);
    fButton_->setFixedWidth(kButtonWidth);
    fButton_->setIcon(calendarGlyph());
    fButton_->setAutoRaise(true);
    fEdit_->setFrame(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(fEdit_);
    layout->addWidget(fButton_);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(kWidth, kHeight + 2);
    setMinimumHeight(kHeight + 2);

    DayNameFont = font();
    DayNameFont.setBold(true);
    GrayDateFont = font();
    NormalDateFont = font();
    SelectedDateFont = font();
    SelectedDateFont.setBold(true);

    connect(fButton_, &QToolButton::clicked, this, [this] { ui::guarded([this] { buttonClicked(); }); });
    connect(fEdit_, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { Change(); }); });
    fEdit_->installEventFilter(this);
    fEdit_->readPaste = [this](const QString& colado) { return leColado(colado); };
    // The exit check is the picker's own exit handler.
    ui::markOwnExitHandler(this);
    fCalendario_ = new TDropDown(this);
    fCalendario_->OnFechaPopup = [this](QObject* sender, TDateTime data) {
        ui::guarded([&] { FechaPopup(sender, data); });
    };
}

void DatePickerBase::SetEnabled(bool on)
{
    if (on == fEnabled_)
        return;
    fEnabled_ = on;
    fEdit_->setEnabled(on);
    fButton_->setEnabled(on);
}

void DatePickerBase::SetFocus()
{
    setFocus();
    if (fEnabled_ && fEdit_->isEnabled())
        fEdit_->setFocus();
}

void DatePickerBase::setButtonVisible(bool on) { fButton_->setVisible(on); }

void DatePickerBase::erroDataInvalida(const QString& texto, data::ConversionFailure kind)
{
    // Named as typed: the places left blank beside a separator are no part
    // of it ("31 /2 /25" is "31/2/25").
    static const QRegularExpression brancos(QStringLiteral(" +(?=[^0-9 ])|(?<=[^0-9 ]) +"));
    throw EConvertError(data::conversionMessage(kind, texto.trimmed().remove(brancos)));
}

void DatePickerBase::erroForaDoCalendario(const QString& texto)
{
    throw EConvertError(data::dateBefore1900Message(texto.trimmed()));
}

std::optional<QString> DatePickerBase::leColado(const QString& colado) const
{
    const QString t = colado.trimmed();
    TDateTime d = 0;
    // Eight digits are a date typed without its separators, as the places take it.
    static const QRegularExpression soDigitos(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    bool lido = false;
    if (const QRegularExpressionMatch m = soDigitos.match(t); m.hasMatch()) {
        const QDate q(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        lido = q.isValid();
        if (lido)
            d = EncodeDate(q.year(), q.month(), q.day());
    } else {
        lido = TryStrToDate(t, d);
    }
    if (lido && noCalendario(d))
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d);
    ui::messageWhenReturned(lido ? data::dateBefore1900Message(t) : data::conversionMessage(data::ConversionFailure::Date, t),
                            mtWarning);
    return std::nullopt;
}

void DatePickerBase::Change()
{
    if (OnChange)
        OnChange(this);
}

void DatePickerBase::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (fEnabled_ && fEdit_->isEnabled() && !fEdit_->hasFocus())
        fEdit_->setFocus();
}

void DatePickerBase::keyPressEvent(QKeyEvent* e)
{
    // A key-down of the inner edit that came through every handler of the
    // picker: the edit takes it.
    keyReachedPicker_ = true;
    e->accept();
}

void DatePickerBase::buttonClicked()
{
    if (OnClick)
        OnClick(this);
    const bool wasDown = fDroppedDown_;
    fDroppedDown_ = !fDroppedDown_;
    if (wasDown)
        return;
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    fCalendario_->Mostra(corner.x(), corner.y() + height(), currentDateForPopup());
}

void DatePickerBase::passToEdit(QKeyEvent* e)
{
    e->accept();
    static_cast<QObject*>(fEdit_)->event(e);
    // A key the edit leaves (Esc, a function key) goes on to the picker's
    // parents, as it would from any edit, but not through the picker again:
    // its handlers have had the key already.
    if (!e->isAccepted() && parentWidget()) {
        QKeyEvent onward(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
        QCoreApplication::sendEvent(parentWidget(), &onward);
    }
    e->accept();
}

bool DatePickerBase::verificaSaida()
{
    const quint64 vez = ++saidas_;
    const QPointer<DatePickerBase> picker(this);
    const auto devida = [picker, vez] { return picker && picker->saidas_ == vez; };
    return ui::guardedWhenReturned([this, devida] {
        try {
            exitCheck();
        } catch (const EConvertError& e) {
            // A text that is no date: told as a pasted one is told.
            ui::messageWhenReturned(e.Message, mtWarning, devida);
            throw EAbort();
        }
    }, devida);
}

bool DatePickerBase::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != fEdit_)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        const bool enter = (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                           !(ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (enter && !verificaSaida())
            return true;
        // The picker's OnKeyDown: the key goes to the picker itself, where a
        // screen's handler may swallow it.
        keyReachedPicker_ = false;
        QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
        QCoreApplication::sendEvent(this, &copy);
        // Enter ends here: the picker's handlers have had it.
        if (!keyReachedPicker_ || enter)
            return true;
        passToEdit(ke);
        return true;
    }
    case QEvent::MouseButtonDblClick: ui::guarded([this] { editDoubleClick(); }); break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Opening the pop-up or switching windows is not leaving the picker.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            verificaSaida();
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace components
