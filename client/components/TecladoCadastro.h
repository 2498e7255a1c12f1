#pragma once
// What the two base maintenance screens share: the data-entry keys of a
// record (which key does what in which dataset state), hooking them into the
// entry controls of a screen, and the filter fields' "holds a value" test and
// clearing.
#include <QWidget>

#include "platform/data/ClientDataSet.h"
#include "platform/ui/Controls.h"

class TDataSource;

namespace components {

// The action of a data-entry key.
enum class AcaoTecla {
    Nenhuma,
    FechaTela,     // Esc while browsing
    Cancela,       // Esc or F9 while editing
    Grava,         // F2 while editing
    Inclui,        // F3 while browsing
    TeclaF8,       // F8 while browsing: each screen gives it its own meaning
    Proximo,       // Down while browsing
    Anterior,      // Up while browsing
    Primeiro,      // Ctrl+Home while browsing
    Ultimo,        // Ctrl+End while browsing
    Exclui,        // Ctrl+Delete while browsing, after the confirmation
};

// The action of a key in a dataset state. The Ctrl combinations need Ctrl
// and no other modifier (Ctrl+Shift+Delete does nothing).
AcaoTecla acaoTeclaCadastro(int key, Qt::KeyboardModifiers shift, TDataSetState state);

// Runs a record action on the data source's dataset: the controls' pending
// values are written before a post; a delete asks "Excluir este registro?"
// first. FechaTela and TeclaF8 are the screen's and do nothing here.
void executaAcaoCadastro(AcaoTecla acao, TDataSource& fonte);

// Gives `handler` to every entry control the form owns (edits, memos, lookup
// combos, combo boxes, check boxes, spin edits, check-list boxes, date
// pickers, list boxes), from the form down through its group boxes, panels,
// page controls and tab sheets; a control with a key handler of its own keeps
// it.
void ligaTecladoCadastro(QWidget* form, const ui::KeyDownHandler& handler);

// True when any filter field the form owns under the container (going down
// into group boxes, panels, page controls and tab sheets) holds a value.
bool filtroTemValor(QWidget* form, QWidget* container);
// Clears those filter fields.
void limpaFiltro(QWidget* form, QWidget* container);

}  // namespace components
