#pragma once
// TDropDown: the borderless pop-up with the month calendar that a date
// picker shows below itself. It closes when it loses activation (a click
// anywhere else) or at a double click on a day (not on the navigation band);
// either way it hands the calendar's date to OnFechaPopup.
#include "platform/data/DateTime.h"

#include <QWidget>
#include <functional>

class QCalendarWidget;

using TFechaPopupEvent = std::function<void(QObject* Sender, TDateTime Data)>;

class TDropDown : public QWidget {
    Q_OBJECT
public:
    explicit TDropDown(QWidget* parent = nullptr);

    QCalendarWidget* Calendario() const { return calendario_; }
    // Not used by the pickers.
    TDateTime Date = 0;
    TFechaPopupEvent OnFechaPopup;

    // Shows the pop-up with its top-left corner at (X, Y) in screen
    // coordinates on the date (today when Data is not above 0).
    void Mostra(int X, int Y, TDateTime Data);
    // Deactivation: the date goes to OnFechaPopup and the pop-up closes.
    void FormDeactivate();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    QCalendarWidget* calendario_;
    bool closing_ = false;
};
