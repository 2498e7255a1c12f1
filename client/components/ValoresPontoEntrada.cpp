/*
 * Converts control values to text for a customization library and puts its answers back. tipoDe
 * sorts a control into one kind, and aceitaLigacao, valorEnviado and devolveValor all go through
 * it, so they agree on which controls take part; a new kind needs a case in both switches. The two
 * directions are not mirror images: some data-aware kinds are read from what they show but written
 * through their field, and radio groups and plain combos are sent as text but set by the name part
 * of an item.
 */
#include "client/components/ValoresPontoEntrada.h"

#include "client/components/DBComboBoxVKR.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TEditNumero.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"

#include <QComboBox>
#include <QLineEdit>

namespace components::pontoentrada {

namespace {

// The kinds of the exchange, tested in this order (a subclass before its base).
enum class Tipo { Nenhum, ComboVKR, LookupBanco, DataBanco, EditBanco, RadioBanco, Radio, CheckBanco, EditNumero, Edit, Combo };

// A null control fails each cast and ends as Nenhum, so the public functions that start here
// answer false or nullopt, or do nothing, for it.
Tipo tipoDe(const QObject* c)
{
    if (dynamic_cast<const TDBComboBoxVKR*>(c))
        return Tipo::ComboVKR;
    if (dynamic_cast<const TDBLookupComboBox*>(c))
        return Tipo::LookupBanco;
    if (dynamic_cast<const TDBDatePicker*>(c))
        return Tipo::DataBanco;
    if (dynamic_cast<const TDBEdit*>(c))
        return Tipo::EditBanco;
    if (dynamic_cast<const TDBRadioGroup*>(c))
        return Tipo::RadioBanco;
    if (dynamic_cast<const TRadioGroup*>(c))
        return Tipo::Radio;
    if (dynamic_cast<const TDBCheckBox*>(c))
        return Tipo::CheckBanco;
    if (dynamic_cast<const TEditNumero*>(c))
        return Tipo::EditNumero;
    // Plain edits and combo boxes only: key edits, month edits and the other
    // controls built on them hold values of their own kind.
    if (qobject_cast<const QLineEdit*>(c) && ui::kindOf(c) == ui::ControlKind::Edit)
        return Tipo::Edit;
    if (qobject_cast<const QComboBox*>(c) && ui::kindOf(c) == ui::ControlKind::ComboBox)
        return Tipo::Combo;
    return Tipo::Nenhum;
}

// The field a data-aware control writes to; nullptr when unbound.
TField* campoDe(QObject* c)
{
    // The binding is not reached through QObject's own hierarchy, so this needs dynamic_cast; a
    // control without a binding gives nullptr just like an unbound one.
    auto* ligado = dynamic_cast<TDBBinding*>(c);
    return ligado ? ligado->Field() : nullptr;
}

void gravaCampo(QObject* c, const QString& valor)
{
    if (TField* campo = campoDe(c))
        campo->SetAsString(valor);
}

}  // namespace

int indiceDoNome(const QStringList& itens, const QString& nome)
{
    for (int i = 0; i < itens.size(); ++i) {
        // For the item "S=Sim" the name "s" matches. Only the first "=" separates, and an item
        // without one is passed over even when its whole text equals the name.
        const int separador = itens[i].indexOf(QLatin1Char('='));
        if (separador >= 0 && itens[i].left(separador).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool aceitaLigacao(const QObject* controle) { return tipoDe(controle) != Tipo::Nenhum; }

std::optional<QString> valorEnviado(const QObject* controle)
{
    switch (tipoDe(controle)) {
        case Tipo::LookupBanco: return dynamic_cast<const TDBLookupComboBox*>(controle)->DisplayText();
    case Tipo::DataBanco: {
        const TDateTime data = dynamic_cast<const TDBDatePicker*>(controle)->Date();
        // A date of 0 stands for no date and is sent as empty text.
        return data == 0 ? QString() : DateToStr(data);
    }
    case Tipo::EditBanco:
    case Tipo::EditNumero:
    case Tipo::Edit: return qobject_cast<const QLineEdit*>(controle)->text();
    case Tipo::RadioBanco:
    case Tipo::Radio: return dynamic_cast<const TRadioGroup*>(controle)->selectedText();
    case Tipo::CheckBanco: {
        // Sends the text of the field, not the state of the tick; without a field the answer is
        // empty text, not nullopt, since the control still belongs to the exchange.
        const TField* campo = dynamic_cast<const TDBCheckBox*>(controle)->Field();
        return campo ? campo->AsString() : QString();
    }
    case Tipo::ComboVKR:
    case Tipo::Combo: return qobject_cast<const QComboBox*>(controle)->currentText();
    case Tipo::Nenhum: break;
    }
    return std::nullopt;
}

void devolveValor(QObject* controle, const QString& valor)
{
    switch (tipoDe(controle)) {
    case Tipo::ComboVKR:
    case Tipo::LookupBanco:
    case Tipo::CheckBanco: gravaCampo(controle, valor); break;
    case Tipo::EditBanco:
        gravaCampo(controle, valor);
        // The numeric variant is also given the text directly, after the field has been written.
        if (auto* numero = dynamic_cast<TDBEditNumero*>(controle))
            numero->setText(valor);
        break;
    case Tipo::DataBanco: dynamic_cast<TDBDatePicker*>(controle)->SetDate(StrToDate(valor)); break;
    case Tipo::RadioBanco:
    case Tipo::Radio: {
        auto* grupo = dynamic_cast<TRadioGroup*>(controle);
        grupo->setItemIndex(indiceDoNome(grupo->items(), valor));
        break;
    }
    case Tipo::EditNumero: dynamic_cast<TEditNumero*>(controle)->setValue(valor); break;
    case Tipo::Edit: qobject_cast<QLineEdit*>(controle)->setText(valor); break;
    case Tipo::Combo: {
        auto* combo = qobject_cast<QComboBox*>(controle);
        QStringList itens;
        // The item texts are copied into a list so that combos follow the same name rule as radio
        // groups. A name that matches nothing gives -1, which leaves the combo without a choice.
        for (int i = 0; i < combo->count(); ++i)
            itens << combo->itemText(i);
        combo->setCurrentIndex(indiceDoNome(itens, valor));
        break;
    }
    case Tipo::Nenhum: break;
    }
}

}  // namespace components::pontoentrada
