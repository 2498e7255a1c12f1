/*
 * Renders a widget to an image, leaving its visibility and off-screen attribute as it found them.
 */
#include "platform/ui/Screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace ui {

QImage grabWidget(QWidget* w)
{
    if (!w)
        return QImage();
    const bool wasVisible = w->isVisible();
    const bool hadDontShow = w->testAttribute(Qt::WA_DontShowOnScreen);
    if (!wasVisible) {
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
    }
    // Runs queued events first, so that work posted by the show is done before the grab.
    QCoreApplication::processEvents();
    const QImage image = w->grab().toImage();
    if (!wasVisible) {
        w->hide();
        w->setAttribute(Qt::WA_DontShowOnScreen, hadDontShow);
    }
    return image;
}

}  // namespace ui
