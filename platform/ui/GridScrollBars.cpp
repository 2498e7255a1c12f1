#include "platform/ui/GridScrollBars.h"

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace ui {

namespace {

// How far from the track's colour towards the text's the thumb's fill, its
// outline and its fill while dragged lie.
constexpr double kThumbFill = 0.4;
constexpr double kThumbOutline = 0.7;
constexpr double kThumbPressed = 0.55;
// The shortest thumb a skin draws, in pixels.
constexpr int kThumbMinimum = 20;

QColor between(const QColor& from, const QColor& to, double part)
{
    const auto mix = [part](int a, int b) { return int(a + (b - a) * part + 0.5); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

QColor thumbColour(const QPalette& palette, double part)
{
    return between(palette.color(QPalette::Window), palette.color(QPalette::WindowText), part);
}

// The style's own bar (no skin): the thumb painted over its slider.
class GridScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // A bar with nothing to scroll has no thumb.
        if (control != CC_ScrollBar || !bar || bar->maximum <= bar->minimum)
            return;
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (thumb.isEmpty())
            return;
        const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        painter->save();
        painter->setPen(thumbColour(bar->palette, kThumbOutline));
        painter->setBrush(thumbColour(bar->palette, pressed ? kThumbPressed : kThumbFill));
        painter->drawRect(thumb.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

// A skin draws the bars itself and its thumb in the track's own colour:
// the bar's style sheet gives the thumb the same colours, taken again from
// the palette once a skin changed it (after the change: giving the bar its
// sheet polishes it again, which sets its palette again).
class SkinThumb : public QObject {
public:
    explicit SkinThumb(QScrollBar* bar) : QObject(bar), bar_(bar)
    {
        bar->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == bar_ && event->type() == QEvent::PaletteChange && !applying_ && !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(this, &SkinThumb::apply, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void apply()
    {
        pending_ = false;
        const QPalette& palette = bar_->palette();
        const QString sheet =
            QStringLiteral("QScrollBar::handle { background-color: %1; border: 1px solid %2; }"
                           "QScrollBar::handle:pressed { background-color: %3; }"
                           "QScrollBar::handle:vertical { min-height: %4px; }"
                           "QScrollBar::handle:horizontal { min-width: %4px; }")
                .arg(thumbColour(palette, kThumbFill).name(), thumbColour(palette, kThumbOutline).name(),
                     thumbColour(palette, kThumbPressed).name())
                .arg(kThumbMinimum);
        if (bar_->styleSheet() == sheet)
            return;
        applying_ = true;
        bar_->setStyleSheet(sheet);
        applying_ = false;
    }
    QScrollBar* bar_;
    bool applying_ = false;
    bool pending_ = false;
};

}  // namespace

void showGridThumb(QScrollBar* bar)
{
    auto* style = new GridScrollBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    new SkinThumb(bar);
}

}  // namespace ui
