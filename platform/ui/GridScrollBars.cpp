#include "platform/ui/GridScrollBars.h"

#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace ui {

namespace {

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
        painter->setPen(bar->palette.color(QPalette::Dark));
        painter->setBrush(bar->palette.color(pressed ? QPalette::Dark : QPalette::Mid));
        painter->drawRect(thumb.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

}  // namespace

void showGridThumb(QScrollBar* bar)
{
    auto* style = new GridScrollBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
}

}  // namespace ui
