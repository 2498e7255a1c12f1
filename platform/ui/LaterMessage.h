#pragma once
// A refusal found inside an editor's own signal or event, told once the
// editor has returned to the event loop.
#include <QString>
#include <functional>

#include "platform/ui/Dialogs.h"

namespace ui {

// Shows `text` with an OK button once the code that asked has returned to
// the event loop (a queued call). The caller puts the refused text back
// first; the message is never a modal loop inside the editor: the box takes
// the focus, and the focus-out it causes may commit and close (free) the
// very editor whose signal is still running.
void messageWhenReturned(const QString& text, TMsgDlgType type);

// The same, told only if `stillDue` still answers true when the event loop
// gets to it: the control may be gone by then, or its refusal told another
// way (a save that names it).
void messageWhenReturned(const QString& text, TMsgDlgType type, std::function<bool()> stillDue);

// Runs `fn` as guarded does, but a failure it raises is told (in the words
// showException uses) once the caller has returned to the event loop, while
// `stillDue` (none: always) says so. False when `fn` failed.
bool guardedWhenReturned(const std::function<void()>& fn, std::function<bool()> stillDue = {});

}  // namespace ui
