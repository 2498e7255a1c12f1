#pragma once
// Renders a window to a PNG file (for development: run with
// QT_QPA_PLATFORM=offscreen or under xvfb-run). A window not yet shown is shown
// off-screen for the grab and hidden again.
#include <QImage>
#include <QString>

class QWidget;

namespace ui {

QImage GrabWidget(QWidget* w);
// False when the image could not be made or written.
bool SaveScreenshot(QWidget* w, const QString& pngPath);

}  // namespace ui
