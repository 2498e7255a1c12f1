#pragma once
// The grid's scroll bars. The program's style draws a bar's thumb lighter
// than its track, so on a light palette the darker track beside a thumb
// reads as the thumb: a list scrolled to its last rows seemed scrolled to
// its first. The grid's bars draw their thumb in the palette's mid colour,
// darker than the track, under every skin (the palette is the widget's).
class QScrollBar;

namespace ui {

// Gives `bar` the grid's thumb; the style lives as long as the bar.
void showGridThumb(QScrollBar* bar);

}  // namespace ui
