#pragma once
// TMesAnoEdit: an entry box for a month of a year, "MM/YYYY". It is an
// editable combo box whose drop-down button opens the month picker TFCalMes
// instead of a list, below the box (above it when there is no room below).
// Leaving it with a text that is not a month warns "[text] não é um Mês/Ano
// válido." and keeps the text.
//
// CalculaDigitoModulo11 is the modulo-11 check digit of the electronic
// invoices' access keys.
#include "platform/data/DateTime.h"
#include "platform/ui/Controls.h"

#include <QComboBox>
#include <QPoint>
#include <QRect>

class TCustomMesAnoEdit : public QComboBox, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TCustomMesAnoEdit(QWidget* parent = nullptr);

    QString Text() const { return currentText(); }
    void SetText(const QString& t) { setEditText(t); }
    // Empties the text and the items.
    void Clear();
    void SelectAll();
    bool DroppedDown() const { return CalMesAtivo; }
    int MaxLength() const { return fMaxLength_; }
    // 1 to 255 limits the text to that; anything else to 255.
    void SetMaxLength(int n);

    ui::NotifyHandler OnChange;
    ui::NotifyHandler OnClick;

    // Opens the month picker on the month of the text (the drop-down press).
    void AbreCalendario();

    QVariant value() const override { return Text(); }
    void setValue(const QVariant& v) override { SetText(v.toString()); }
    void clearValue() override { Clear(); }
    bool holdsValue() const override { return !Text().isEmpty(); }

    // The drop-down press: the month picker instead of a list.
    void showPopup() override;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    virtual void Change();

private:
    void verificaSaida();
    bool CalMesAtivo = false;
    int fMaxLength_ = 0;
};

class TMesAnoEdit : public TCustomMesAnoEdit {
    Q_OBJECT
public:
    explicit TMesAnoEdit(QWidget* parent = nullptr) : TCustomMesAnoEdit(parent) {}
};

// "MM/YYYY" of a date (a year below 10 with a leading "0").
QString MesAnoTexto(TDateTime data);

// The modulo-11 check digit of a string of digits: weights from 2 rising by
// one per digit from the right up to PesoMaximo, then from 2 again; a
// remainder of 0 or 1 gives "0", else 11 minus the remainder (or the remainder
// itself when Resto).
QString CalculaDigitoModulo11(const QString& Dado, int PesoMaximo, bool Resto);

namespace components {

// Where the month picker goes: below the control (left edges one pixel
// apart), kept inside the screen at the right, and above the control when it
// would pass the screen's bottom.
QPoint monthPickerPosition(const QRect& control, const QSize& form, const QRect& screen);

}  // namespace components
