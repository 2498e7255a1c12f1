#pragma once
// What a widget looks like as drawn, for tests of colours and dimmed texts.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace testsupport {

// The brightness of a colour as the eye weighs it (0 to 255).
inline double luz(const QColor& c)
{
    return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
}

// The widest gap in brightness between a pixel of a part of a widget and the
// part's first pixel (its background).
inline double contraste(QWidget* w, const QRect& parte)
{
    const QImage img = w->grab(parte).toImage();
    const double fundo = luz(img.pixelColor(0, 0));
    double maior = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            maior = std::max(maior, std::abs(luz(img.pixelColor(x, y)) - fundo));
    return maior;
}

}  // namespace testsupport
