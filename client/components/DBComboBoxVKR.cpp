/*
 * Translates between the combo's selected position and the entry of Values at that position, with
 * the bounds checked here so that a missing entry raises EListError.
 */
#include "client/components/DBComboBoxVKR.h"

#include "client/utils/Listas.h"

namespace {

const QString& valuesAt(const QStringList& values, int i)
{
    if (i < 0 || i >= values.size())
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(i));
    return values.at(i);
}

}  // namespace

QString TDBComboBoxVKR::Value() const
{
    if (ItemIndex() < 0)
        return QString();
    return valuesAt(Values, ItemIndex());
}

void TDBComboBoxVKR::SetValue(const QString& value)
{
    if (ItemIndex() >= 0 && valuesAt(Values, ItemIndex()) == value)
        return;
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (ItemValue(i) == value) {
            found = i;
            break;
        }
    // Without a match found is still -1, which clears the selection.
    setCurrentIndex(found);
    Change();
}
