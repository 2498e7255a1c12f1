/*
 * Rewrites the stored codes of a reconcile request as the texts the open windows show for them.
 * controlesDe looks through the application's widgets for those bound to the dataset and gives
 * each such field a function from stored to shown text. mostraComoATela runs that function over
 * the field's three values, or falls back on the display mask of a numeric field.
 */
#include "client/components/ConciliacaoComoATela.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <functional>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"

namespace components {

namespace {

const QString kMarcado = QStringLiteral("☑");
const QString kDesmarcado = QStringLiteral("☐");

// How a control shows a value of its field; none for a control that shows
// the text as it is.
using Mostra = std::function<QString(const QString&)>;

// The first item whose value equals the code wins; a code of no item comes back unchanged. valor
// is asked anew at each call, while the items are a copy.
Mostra itemDe(const QStringList& itens, const std::function<QString(int)>& valor)
{
    return [itens, valor](const QString& v) {
        for (int i = 0; i < itens.size(); ++i)
            if (valor(i) == v)
                return itens[i];
        return v;
    };
}

Mostra comoOControle(QWidget* w)
{
    if (auto* caixa = qobject_cast<TDBCheckBox*>(w))
        return [sim = caixa->ValueChecked, nao = caixa->ValueUnchecked](const QString& v) {
            return v == sim ? kMarcado : v == nao ? kDesmarcado : v;
        };
    // The item values are read from the live group through a QPointer. Once the group is destroyed
    // they all read as empty, so a non-empty code is simply returned as it came.
    if (auto* grupo = qobject_cast<TDBRadioGroup*>(w))
        return itemDe(grupo->items(), [grupo = QPointer<TDBRadioGroup>(grupo)](int i) {
            return grupo ? grupo->ItemValue(i) : QString();
        });
    // A list of boxes keeps one "1" or "0" per item: each item with its box.
    if (auto* caixas = qobject_cast<TDBCheckListBox*>(w))
        return [itens = caixas->itemTexts()](const QString& v) {
            // A longer text or one with other characters is not a list of boxes. A shorter one
            // leaves the remaining boxes unticked: "1" over PIS and IPI gives "☑ PIS, ☐ IPI".
            if (v.size() > itens.size() || v.contains(QRegularExpression(QStringLiteral("[^01]"))))
                return v;
            QStringList mostrados;
            for (int i = 0; i < itens.size(); ++i)
                mostrados << (i < v.size() && v[i] == u'1' ? kMarcado : kDesmarcado) + u' ' + itens[i];
            return mostrados.join(QStringLiteral(", "));
        };
    if (auto* lista = qobject_cast<TDBComboBox*>(w)) {
        QStringList itens;
        for (int i = 0; i < lista->count(); ++i)
            itens << lista->itemText(i);
        return itemDe(itens, [lista = QPointer<TDBComboBox>(lista)](int i) { return lista ? lista->ItemValue(i) : QString(); });
    }
    // An empty function tells controlesDe to leave the control out.
    return {};
}

// The controls of every open window bound to a field of `ds`, by field.
QHash<QString, Mostra> controlesDe(const TClientDataSet& ds)
{
    QHash<QString, Mostra> controles;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* ligado = dynamic_cast<const TDBBinding*>(w);
        if (!ligado || !ligado->DataSource() || ligado->DataSource()->DataSet() != &ds)
            continue;
        // The upper-case key makes the lookup ignore case. If several controls show the same
        // field, the last one visited counts.
        if (Mostra mostra = comoOControle(w))
            controles.insert(ligado->DataField().toUpper(), mostra);
    }
    return controles;
}

}  // namespace

void mostraComoATela(const TClientDataSet& ds, ui::ReconcileRequest& pedido)
{
    const QHash<QString, Mostra> controles = controlesDe(ds);
    // Request and dataset are paired by position, up to the end of the shorter.
    for (qsizetype i = 0; i < pedido.fields.size() && i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(int(i));
        auto& valores = pedido.fields[i];
        Mostra mostra = controles.value(f.FieldName.toUpper());
        if (mostra) {
            valores.correctable = false;
        } else if (data::isNumericType(f.DataType()) && !f.DisplayFormat.isEmpty()) {
            mostra = [mascara = f.DisplayFormat](const QString& v) {
                double n = 0;
                return TryStrToFloat(v, n) ? FormatFloat(mascara, n) : v;
            };
        } else {
            continue;
        }
        // Empty values are skipped: a list of boxes would otherwise show one as a row of unticked
        // boxes.
        for (QString* v : {&valores.newValue, &valores.oldValue, &valores.currentValue})
            if (!v->isEmpty())
                *v = mostra(*v);
    }
}

}  // namespace components
