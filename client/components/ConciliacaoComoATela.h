#pragma once
// The reconcile dialog's values as the screen shows them: a code chosen from
// a radio group or a list by its item ("Peças", not "P"), a check box's
// value as a box ticked or not, a list of boxes as its items each with its
// box ("☑ PIS, ☐ IPI", not "10"), a number under its field's display mask
// ("100.000,00", not "100000").
#include "platform/ui/Dialogs.h"

class TClientDataSet;

namespace components {

// Rewrites the three values of each field of `pedido` (built from `ds`, its
// fields in the dataset's order) as the screen's control bound to that field
// shows them. A value shown by an item or a box is no text to correct: its
// field is left out of "Corrigir". Values no control or mask names (an
// unknown code, "(excluído)") stay as they came.
void mostraComoATela(const TClientDataSet& ds, ui::ReconcileRequest& pedido);

}  // namespace components
