#pragma once
// Draws a window into an image (the screens program's pictures; run with
// QT_QPA_PLATFORM=offscreen or under xvfb-run). A window not yet shown is shown
// off-screen for the grab and hidden again.
#include <QImage>

class QWidget;

namespace ui {

QImage grabWidget(QWidget* w);

}  // namespace ui
