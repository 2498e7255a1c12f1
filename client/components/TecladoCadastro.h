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
#include "platform/ui/DBNavigator.h"

class QAbstractItemModel;
class QStatusBar;
class TDataSource;
namespace ui {
class GridWidget;
}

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

// Runs a record action on the data source's dataset: a post is the screen's
// save `grava`; a delete asks "Excluir este registro?" first, naming the
// record as the screen's list shows it. A record the list hides (its filter
// row) is not deleted: nothing is asked, the user is told. FechaTela and TeclaF8 are the
// screen's and do nothing here.
void executaAcaoCadastro(AcaoTecla acao, TDataSource& fonte, const std::function<void()>& grava,
                         ui::GridWidget* lista = nullptr);

// A data-entry key pressed in a hooked control of `form`: Esc while browsing
// closes the form, F8 while browsing runs `teclaF8`, F2 the screen's save
// `grava`, the other keys act on the record (none while the data source
// shows no record). A key acted on is swallowed.
void trataTeclaCadastro(QWidget* form, TDataSource& fonte, int& key, Qt::KeyboardModifiers shift,
                        const std::function<void()>& teclaF8, const std::function<void()>& grava,
                        ui::GridWidget* lista = nullptr);

// The dataset's current record as the list's columns show it: the texts of
// all its columns, shown or hidden, in the order the screen declared them
// or else of the record's fields (the same under every layout), joined by
// " - " (a record inside a collapsed group as its row shows it once
// opened). Empty when the list does not list it.
QString registroNaLista(ui::GridWidget& lista);
// The list shows the rows of `ds` and hides its current record (its filter
// row or find leave it out; a collapsed group does not hide it).
bool listaEscondeRegistro(ui::GridWidget& lista, const TClientDataSet& ds);
// A delete of the current record of `ds` while the list hides it: refused
// aloud ("... não foi excluído"), nothing asked; true then.
bool recusaExclusaoEscondida(ui::GridWidget& lista, const TClientDataSet& ds);
// The question before a delete: "Excluir este registro?" and, on a second
// line, the record as the list shows it. True on "Sim".
bool confirmaExclusao(const QString& registro);
// The record page of a screen shows a record its list shows, or none. After
// a delete that leaves the dataset on a record the list hides (its filter
// row), the row shown nearest to the deleted one becomes current; while the
// list's filters let none of the dataset's records through, the data source
// is off, so the page's controls, its navigator and the keys show and reach
// nothing. Records inside collapsed groups are listed: the page, the keys
// and the navigator reach them.
void acompanhaLista(ui::GridWidget& lista, TDataSource& fonte);
// The list's filter row filters its dataset too: a record stays when each
// filtered column's text, as the list shows it (a code by its name, a date
// in the screen's format), holds the typed text, case aside; the list's own
// test, so the dataset holds the records the list shows and the keys, the
// navigator, a delete and an insert reach only those; a record saved that
// the filter would hide stays until the filter changes, as the page shows
// it, and the list lists it (its filter row hides none of the dataset's
// records while the dataset is filtered by its texts). The current record
// stays current when the new filter lets it through. Nothing changes when
// the list shows another dataset, or a filter stands in a column whose field
// is no data field (false then). The filter lets every record through once
// the list is gone; a screen takes it off its dataset when it closes.
bool filtraPelaLista(ui::GridWidget& lista, TClientDataSet& ds);
void soltaFiltroDaLista(TClientDataSet& ds);
// Clears every text of the list's filter row, as the user would.
void limpaFiltroDaLista(ui::GridWidget& lista);
// The navigator's delete on a screen with a list: "Excluir registro?" (OK /
// Cancel, unless the navigator confirms nothing) naming on a second line the
// record as the list shows it; a record the list hides is not deleted (the user is told).
void excluiPeloNavegador(TDBNavigator& navegador, ui::GridWidget* lista);

// What a screen runs before a navigator button acts (its checks before ✔);
// an Abort() in it stops the action.
using AntesDaAcao = std::function<void(TDBNavigator&, TNavigateBtn)>;

// Puts the screen's one save behind the navigator's ✔: from then on ✔ runs
// `grava` (the navigator posts nothing itself) and every other button the
// hook the screen had set. Answers that hook, for the save to run its checks.
// With `lista`, a delete the screen's hook leaves to the navigator is
// excluiPeloNavegador's.
AntesDaAcao ligaGravacao(TDBNavigator& navegador, const std::function<void()>& grava, ui::GridWidget* lista = nullptr);

// The save of a record held in one dataset: what the controls show written
// into the fields, the screen's hook for ✔ (its checks: a refusal shows its
// message and raises EAbort), the post, then the navigator's after-action
// hook for ✔. Anything raised leaves the record in editing.
void gravaRegistro(TDataSource& fonte, TDBNavigator& navegador, const AntesDaAcao& antes);

// Puts a screen's one save where every post of its record's dataset passes.
// A post the save did not ask for (a move of the grid or the navigator, an
// arrow key, a filter, a sort, a search, anything that leaves the record)
// runs the save instead, which writes, checks and posts the record its own
// way; a refusal leaves the record in editing and stops what asked for the
// post. The dataset's own BeforePost still runs inside the save's post.
// The dataset gets its own hook back when the gate goes (or is rebound).
class GravacaoUnica : private TDataSetObserver {
public:
    GravacaoUnica() = default;
    GravacaoUnica(const GravacaoUnica&) = delete;
    GravacaoUnica& operator=(const GravacaoUnica&) = delete;
    ~GravacaoUnica() override;

    void liga(TClientDataSet* ds, std::function<void()> grava);
    void desliga();
    // Runs the save as the screen's own (✔, F2, the close question).
    void grava();
    bool gravando() const { return gravando_; }

private:
    void DataSetDestroyed(TClientDataSet&) override;
    void antesDoPost(TClientDataSet& ds);

    TClientDataSet* ds_ = nullptr;
    std::function<void(TClientDataSet&)> anterior_;
    std::function<void()> grava_;
    bool gravando_ = false;
};

// Runs the record's save `grava` while the list's rows (`lista`, when it is a
// dataset's model) show the record as stored: whatever stops the save (the
// checks, the server's refusal, a lost connection) is told while they do,
// so the list never shows unsaved values as saved; the save then ends
// silently (EAbort), the record as the save left it. A failure is told on
// every screen in the same words (data::saveFailureMessage): nothing was
// saved and the changes are still on screen, or the outcome is unknown.
void gravaComListaGravada(QAbstractItemModel* lista, const std::function<void()>& grava);

// Closes a screen (its document window when it lives in one).
void fechaTela(QWidget* form);

// The state bar after a state change to `estado` of `ds`: "INSERINDO" for a
// record the table does not hold yet (being inserted, or back in editing
// after its insert was refused), "ALTERANDO" for a stored one being edited,
// else empty.
void mostraEstadoCadastro(QStatusBar* barra, TDataSetState estado, const TClientDataSet* ds);

// The close prompt of a record being edited: "Registro ainda não foi
// gravado. Deseja salvar ?". Yes runs the screen's save `grava`; No lets the
// screen's views go (`fonte` disabled) and cancels, nothing read again.
// False when the close must be refused: the save was refused or failed (its
// message shown), the record is still being edited, or the dataset holds
// changes the screen did not apply.
bool podeFecharCadastro(TDataSource& fonte, const std::function<void()>& grava);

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
