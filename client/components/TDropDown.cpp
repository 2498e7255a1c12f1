#include "client/components/TDropDown.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace {
constexpr int kFrame = 1;
}

TDropDown::TDropDown(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), calendario_(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("DropDown"));
    setWindowTitle(QStringLiteral("Selecione uma data"));
    // A one-pixel black frame around the calendar.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    calendario_->setObjectName(QStringLiteral("Calendario"));
    calendario_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendario_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario_->setAutoFillBackground(true);
    calendario_->setPalette(QPalette());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrame, kFrame, kFrame, kFrame);
    layout->addWidget(calendario_);
    // A double click (or Enter) on a day of the grid; the navigation band above
    // it does not activate a date.
    connect(calendario_, &QCalendarWidget::activated, this, [this] { close(); });
}

void TDropDown::Mostra(int X, int Y, TDateTime Data)
{
    if (Data <= 0)
        Data = Now();
    calendario_->setSelectedDate(ToQDate(Data));
    move(X, Y);
    show();
    const QSize s = calendario_->sizeHint();
    resize(s.width() + 2 * kFrame, s.height() + 2 * kFrame);
    calendario_->setFocus();
}

void TDropDown::FormDeactivate()
{
    if (closing_)
        return;
    closing_ = true;
    if (OnFechaPopup)
        OnFechaPopup(this, FromQDate(calendario_->selectedDate()));
    close();
    closing_ = false;
}

void TDropDown::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // A pop-up is hidden by Qt when the user clicks elsewhere.
    FormDeactivate();
}
