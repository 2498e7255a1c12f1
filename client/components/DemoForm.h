#pragma once
// A demo form with every data-entry control, for looking at them: the
// calendar of a date picker, the month picker and the currency edit's
// calculator are open, and a negative amount shows in red.
#include <QString>

namespace components {

// Renders the demo form (pop-ups included) to a PNG; false when it could not
// be written.
bool RenderDemoForm(const QString& pngPath);

}  // namespace components
