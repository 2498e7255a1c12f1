#pragma once
// TDBComboBoxVKR: the kit's data-aware combo with Value, which reads the
// stored value of the selected item and selects an item by its value.
// Reading Value (or writing it while an item is selected) when the selected
// item has no entry in Values raises the list's index error.
#include "platform/ui/DBControls.h"

class TDBComboBoxVKR : public TDBComboBox {
    Q_OBJECT
public:
    explicit TDBComboBoxVKR(QWidget* parent = nullptr) : TDBComboBox(parent) {}

    // Empty with nothing selected; else the entry of Values at ItemIndex.
    QString Value() const;
    // Selects the first item whose value (its Values entry when not empty,
    // else its text) is the new value, or none; then Change runs, also when
    // the selection did not move. Nothing happens when the selected item's
    // entry already is the value.
    void SetValue(const QString& value);
};
