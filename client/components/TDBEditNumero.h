#pragma once
// TDBEditNumero: the data-aware numeric edit, the kit's TDBEdit with a
// numeric display mask (MascaraEdicao). Only the mask has behaviour: while
// the control has the focus a keystroke or a paste that would leave a number
// the mask cannot show is refused with one message: a key takes back only
// itself (what was typed before it stays), a paste everything typed since the
// control was entered (the field gets back its value); leaving shows the
// number as the mask does; typing over the whole value of a browsing record
// starts a fresh number; two Ctrl
// presses in a row open the calculator; unfocused, the field's display format
// becomes the mask. The other properties are kept and stored only.
#include "client/components/Calculadora.h"
#include "client/components/KeyReplay.h"
#include "client/components/MascaraNumerica.h"
#include "platform/ui/DBControls.h"

namespace ui {
struct ReconcileRequest;
}

namespace components {
// Makes the reconcile dialog read a corrected number as a numeric edit reads
// one pasted (the grouping the dialog shows it with, "130.000,00", dropped),
// and refuse a corrected value of a field that a numeric edit shows as that
// edit refuses it (the same sentence), a whole number no numeric edit shows
// as a key edit refuses a code, before the field's own conversion check.
void confereComoOsCampos(const TClientDataSet& ds, ui::ReconcileRequest& pedido);
}  // namespace components

class TDBEditNumero : public TDBEdit {
    Q_OBJECT
public:
    explicit TDBEditNumero(QWidget* parent = nullptr);

    QString MascaraEdicao() const { return StMascara; }
    void SetMascaraEdicao(const QString& mask) { StMascara = mask; }

    // Kept and stored only (Value is not tied to the field).
    unsigned DecimalPlaces = 0;
    bool DecimalPlacesAlwaysShown = false;
    QString DisplayFormat;
    double MaxValue = 0;
    bool ShowButton = false;
    double Value = 0;

    ui::NotifyHandler OnEnter;
    ui::NotifyHandler OnChange;

    components::CalculatorDialog* Calculadora();

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void DoEnter();
    void DoExit();
    void Change();
    bool digitaSobreSelecao(QKeyEvent* e);
    bool digitaSobreTudo() const;
    void recusa(const QString& mensagem);
    void recusaTecla(const QString& mensagem);
    void abreCalculadora();
    void gravaTexto();
    // The mask as the bound numeric field's display format.
    void formataCampo();
    bool editing() const { return DataSource() && DataSource()->Editing(); }

    QString StMascara;
    QString val_entrada;
    QString ult_texto;
    bool sem_eventos = false;
    bool limpar = false;
    bool semVerificacao_ = false;
    int limiteDigitacao_ = 0;  // the mask's length while the control has the focus  // a calculator result the mask took is not checked again
    components::CtrlCounter iPvQtdVezesTeclaCtrl;
    components::CalculatorDialog* calculadora_ = nullptr;
    components::KeyReplay replay_;
};
