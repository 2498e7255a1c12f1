#include "client/utils/uFormularios.h"

#include "platform/ui/Controls.h"

#include <QPainter>
#include <QToolButton>

namespace {

// The kinds the clearing applies to. A numeric edit is also an edit; the date
// picker (and any other control of these kinds with a clear of its own)
// answers through ui::ValueAccess, which ui::clearValue calls.
bool Limpavel(const QObject* o)
{
    using K = ui::ControlKind;
    for (K k : {K::Edit, K::Memo, K::ComboBox, K::RadioGroup, K::LookupCombo, K::DBLookupCombo, K::CheckBox,
                K::SpinEdit, K::CheckListBox, K::DatePicker})
        if (ui::isKind(o, k))
            return true;
    return false;
}

}  // namespace

void LimpaCampos(QWidget* container, QObject* form)
{
    if (!container || !form)
        return;
    ui::walkControls(form, container, [](QObject* c) {
        if (Limpavel(c))
            ui::clearValue(c);
    });
}

namespace utils {

TDBNavigator::TDBNavigator(QWidget* parent) : ::TDBNavigator(parent)
{
    for (int i = nbFirst; i <= nbCancelUpdates; ++i) {
        QToolButton* b = Button(static_cast<TNavigateBtn>(i));
        b->setAutoRaise(false);
        b->setAutoFillBackground(true);
    }
    update();
}

}  // namespace utils

bool DesenhaLinhaZebrada(QPainter* painter, const QRect& celula, int numeroRegistro, bool selecionada)
{
    if (!painter || selecionada || numeroRegistro % 2 != 0)
        return false;
    painter->fillRect(celula, utils::corZebrada());
    return true;
}

utils::TDelegateZebrado::TDelegateZebrado(QObject* parent) : QStyledItemDelegate(parent) {}

void utils::TDelegateZebrado::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int numero = NumeroRegistro ? NumeroRegistro(index) : index.row() + 1;
    DesenhaLinhaZebrada(painter, option.rect, numero, option.state & QStyle::State_Selected);
    QStyledItemDelegate::paint(painter, option, index);
}
