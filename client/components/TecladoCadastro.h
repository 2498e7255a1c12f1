#pragma once
// What the two base maintenance screens share: the data-entry keys of a
// record (which key does what in which dataset state), hooking them into the
// entry controls of a screen, the state bar, the close prompt, the
// navigator's hints, and the filter fields' "holds a value" test and
// clearing.
#include <QWidget>
#include <functional>

#include "platform/data/ClientDataSet.h"
#include "platform/ui/Controls.h"

class QStatusBar;
class TDBNavigator;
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

// A data-entry key pressed in a hooked control of `form`: Esc while browsing
// closes the form, F8 while browsing runs `teclaF8`, the other keys act on
// the record. A key acted on is swallowed.
void trataTeclaCadastro(QWidget* form, TDataSource& fonte, int& key, Qt::KeyboardModifiers shift,
                        const std::function<void()>& teclaF8);

// Closes a screen (its document window when it lives in one).
void fechaTela(QWidget* form);

// The state bar after a state change: "INSERINDO", "ALTERANDO" or empty.
void mostraEstadoCadastro(QStatusBar* barra, TDataSetState estado);

// The close prompt of a record being edited: "Registro ainda não foi
// gravado. Deseja salvar ?". Yes saves through `grava` (the screen's save,
// with its checks) or, without one, posts; No cancels. False when the close
// must be refused: the save failed or was refused (its reason shown), the
// record is still being edited, or the dataset holds changes the screen did
// not apply.
bool podeFecharCadastro(TDataSource& fonte, const std::function<void()>& grava = {});

// The record navigator's hints; `dicaAltera` is the edit button's, which the
// two screens word differently.
void dicasNavegador(TDBNavigator* navegador, const QString& dicaAltera);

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
