#pragma once
// A left click as the user gives it: press and release at a point of the
// widget (its centre when none is given), through the application's event
// delivery, so the widget reacts as to the real mouse.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

inline void clicaMouse(QWidget* w, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

}  // namespace testsupport
