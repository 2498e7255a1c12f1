#pragma once
// A refusal found inside an editor's own signal or event, told once the
// editor has returned to the event loop.
#include <QString>

#include "platform/ui/Dialogs.h"

namespace ui {

// Shows `text` with an OK button once the code that asked has returned to
// the event loop (a queued call). The caller puts the refused text back
// first; the message is never a modal loop inside the editor: the box takes
// the focus, and the focus-out it causes may commit and close (free) the
// very editor whose signal is still running.
void messageWhenReturned(const QString& text, TMsgDlgType type);

}  // namespace ui
