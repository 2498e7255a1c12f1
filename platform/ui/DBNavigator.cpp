/*
 * Draws a row of twelve buttons that move through, edit and save the dataset behind a data source.
 * Every notification of the link recomputes which buttons are enabled. A click passes through
 * BeforeAction, which may stop it, then the dataset operation, a refresh of the buttons and
 * OnClick.
 */
#include "platform/ui/DBNavigator.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct ButtonInfo {
    const char* name;
    const char* glyph;
    const char* hint;
};

// The position in this table is the button's TNavigateBtn value: the constructor casts the index
// to it and buttons_ is indexed by it. Reordering a row here without the enum would give a button
// another one's glyph and hint.
const ButtonInfo kButtons[12] = {
    {"btnFirst", "|◀", "Primeiro registro"},
    {"btnPrior", "◀", "Registro anterior"},
    {"btnNext", "▶", "Próximo registro"},
    {"btnLast", "▶|", "Último registro"},
    {"btnInsert", "+", "Inserir registro"},
    {"btnDelete", "−", "Excluir registro"},
    {"btnEdit", "▲", "Alterar registro"},
    {"btnPost", "✔", "Gravar alterações"},
    {"btnCancel", "✖", "Cancelar alterações"},
    {"btnRefresh", "↻", "Reler dados"},
    {"btnApplyUpdates", "⇪", "Aplicar alterações"},
    {"btnCancelUpdates", "⎌", "Descartar alterações pendentes"},
};

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    ui::setKind(this, ui::ControlKind::Navigator);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 12; ++i) {
        auto* b = new QToolButton(this);
        // Inner buttons: not components of the form.
        b->setObjectName(QStringLiteral("qt_nav_") + QString::fromLatin1(kButtons[i].name));
        b->setText(QString::fromUtf8(kButtons[i].glyph));
        b->setToolTip(QString::fromUtf8(kButtons[i].hint));
        b->setAutoRaise(false);
        b->setMinimumSize(25, 25);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A click leaves the focus in the control being edited, so that control does not get the
        // focus-out on which it would write its text. This is why nbPost calls UpdateRecord()
        // itself.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        const auto btn = static_cast<TNavigateBtn>(i);
        connect(b, &QToolButton::clicked, this, [this, btn] { ui::guarded([&] { BtnClick(btn); }); });
        buttons_[i] = b;
    }
    buttons_[nbApplyUpdates]->setVisible(false);
    buttons_[nbCancelUpdates]->setVisible(false);
    link_.OnActiveChange = [this] { updateButtons(); };
    link_.OnEditingChange = [this] { updateButtons(); };
    link_.OnDataSetChange = [this] { updateButtons(); };
    link_.OnRecordChange = [this](TField*) { updateButtons(); };
    // With no source bound yet, this disables all twelve buttons.
    updateButtons();
}

void TDBNavigator::SetDataSource(TDataSource* ds)
{
    link_.SetDataSource(ds);
    updateButtons();
}

// Reads the button's own hidden flag: isVisible() would also be false while the navigator or its
// form is not shown.
bool TDBNavigator::ButtonVisible(TNavigateBtn b) const { return !buttons_[b]->isHidden(); }

void TDBNavigator::SetButtonVisible(TNavigateBtn b, bool on) { buttons_[b]->setVisible(on); }

void TDBNavigator::SetVisibleButtons(const QList<TNavigateBtn>& buttons)
{
    for (int i = 0; i < 12; ++i)
        buttons_[i]->setVisible(buttons.contains(static_cast<TNavigateBtn>(i)));
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn b) const { return buttons_[b]->isEnabled(); }

QStringList TDBNavigator::Hints() const
{
    QStringList out;
    for (QToolButton* b : buttons_)
        out << b->toolTip();
    return out;
}

void TDBNavigator::SetHints(const QStringList& hints)
{
    // Hints are matched by position. An empty entry keeps the present tooltip, so a list of "" and
    // "Back" changes only the second button; entries past the twelfth are ignored.
    for (int i = 0; i < 12 && i < hints.size(); ++i)
        if (!hints[i].isEmpty())
            buttons_[i]->setToolTip(hints[i]);
}

void TDBNavigator::updateButtons()
{
    const bool active = link_.Active();
    TClientDataSet* ds = link_.DataSet();
    const bool editing = active && link_.Editing();
    // A move is offered where there is a record to move to: with one record
    // listed, or on the last one, ▶ and ▶| are off (and ◀, |◀ on the first).
    const int registro = active ? ds->RecNo() : 0;
    const int registros = active ? ds->RecordCount() : 0;
    const bool up = active && !ds->Bof() && registro != 1;
    // The record number switches ▶ off on the last record even when Eof() is not yet true: at 3 of
    // 3, 3 < 3 fails. A number below 1 gives no position, so Eof() alone decides.
    const bool down = active && !ds->Eof() && (registro < 1 || registro < registros);
    const bool empty = !active || ds->IsEmpty();
    // Pending changes can be applied or cancelled only outside an edit, so both buttons wait until
    // the open record is posted or cancelled.
    const bool changes = active && !editing && ds->ChangeCount() > 0;
    buttons_[nbFirst]->setEnabled(up && !editing);
    buttons_[nbPrior]->setEnabled(up && !editing);
    buttons_[nbNext]->setEnabled(down && !editing);
    buttons_[nbLast]->setEnabled(down && !editing);
    buttons_[nbInsert]->setEnabled(active && !editing);
    buttons_[nbDelete]->setEnabled(active && !editing && !empty);
    buttons_[nbEdit]->setEnabled(active && !editing && !empty);
    buttons_[nbPost]->setEnabled(editing);
    buttons_[nbCancel]->setEnabled(editing);
    buttons_[nbRefresh]->setEnabled(active && !editing);
    buttons_[nbApplyUpdates]->setEnabled(changes);
    buttons_[nbCancelUpdates]->setEnabled(changes);
}

void TDBNavigator::BtnClick(TNavigateBtn b)
{
    // Guarantees an open dataset to act(), which uses the pointer without checking it.
    if (!link_.Active())
        throw EDatabaseError(QStringLiteral("Não é possível executar esta operação com o conjunto de dados fechado"));
    try {
        // An EAbort from the handler ends the click silently, with neither the operation nor
        // OnClick. Any other exception goes on to the caller.
        if (BeforeAction)
            BeforeAction(*this, b);
    } catch (const EAbort&) {
        return;
    }
    // If the operation throws, the refresh and OnClick below are skipped. Declining the delete
    // question is a normal return, so OnClick still runs then.
    act(b);
    updateButtons();
    if (OnClick)
        OnClick(*this, b);
}

void TDBNavigator::act(TNavigateBtn b)
{
    TClientDataSet* ds = link_.DataSet();
    switch (b) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbDelete:
        if (ConfirmDelete && ui::messageDialog(QStringLiteral("Excluir registro?"), mtConfirmation, {mbOK, mbCancel}) != mrOk)
            return;
        ds->Delete();
        break;
    case nbEdit: ds->Edit(); break;
    case nbPost:
        // Brings what is still only typed in the bound controls into the record; it must come
        // before Post(), or that text would be missing from the posted row.
        link_.DataSource()->UpdateRecord();
        ds->Post();
        break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: {
        // Settles an open edit first, so that the count of changes below includes it.
        ds->CheckBrowseMode();
        if (ds->Provider) {
            // Re-reading drops the rows in memory: pending changes must be
            // applied or cancelled first.
            if (ds->ChangeCount() > 0)
                throw EDatabaseError(QStringLiteral("Aplique ou cancele as alterações antes de reler os dados"));
            // Taken before Close(), as the position is lost with the rows. It is a number and not
            // a key: if a row was added ahead of record 5 meanwhile, the cursor returns to 5, now
            // a different record.
            const int recNo = ds->RecNo();
            ds->Close();
            ds->Open();
            if (recNo > 0 && !ds->IsEmpty())
                ds->SetRecNo(recNo);
        } else {
            // Data held only in memory: show it again as it is.
            const int recNo = ds->RecNo();
            if (recNo > 0)
                ds->SetRecNo(recNo);
        }
        break;
    }
    case nbApplyUpdates: ds->ApplyUpdates(0); break;
    case nbCancelUpdates: ds->CancelUpdates(); break;
    }
}
