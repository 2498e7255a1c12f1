#pragma once
// The grid's scroll bars. The program's style draws a bar's thumb lighter
// than its track, so on a light palette the darker track beside a thumb
// reads as the thumb: a list scrolled to its last rows seemed scrolled to
// its first; under a skin the style draws the thumb in the track's own
// colour. The grid's bars draw their thumb between the track's colour and
// the text's, so it stands out of the track the way the text does: darker
// on a light palette, lighter on a dark one (the palette is the widget's,
// a skin's included).
class QScrollBar;

namespace ui {

// Gives `bar` the grid's thumb; the style lives as long as the bar.
void showGridThumb(QScrollBar* bar);

}  // namespace ui
