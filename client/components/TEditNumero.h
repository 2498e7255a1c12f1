#pragma once
// TEditNumero: a text box for a number shaped by a numeric display mask
// (MascaraEdicao). It holds its value itself (Value). While the user edits,
// a key or a paste that would leave a number the mask cannot show is refused
// with one message, as the data-aware edit refuses it: a key takes back only
// itself, a paste brings back the text held on entry (without a mask, a
// character that is no digit or sign is undone by a Backspace the edit gives
// itself); leaving reformats the number
// with the mask; two Ctrl presses in a row open the calculator.
//
// Events of the screens: OnEnter and OnChange here, OnExit and OnKeyDown
// through ui::setOnExit / ui::setOnKeyDown. Errors of the enter, exit and key
// handling are shown through ui::showException.
#include "client/components/Calculadora.h"
#include "client/components/KeyReplay.h"
#include "client/components/MascaraNumerica.h"
#include "platform/ui/Controls.h"

#include <QLineEdit>

class TZeltTabelaORM;

class TEditNumero : public QLineEdit, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TEditNumero(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a); }

    // The text without blanks around it.
    QString Text() const { return text().trimmed(); }
    // A number (dots are grouping and are dropped) is shown formatted with the
    // mask and becomes Value; anything else empties the edit (without change
    // handling) and sets Value to 0.
    void SetText(const QString& value);

    QString MascaraEdicao() const { return StMascara; }
    void SetMascaraEdicao(const QString& mask) { StMascara = mask; }

    double Value() const { return FValue; }
    // Shows the value formatted with the mask; Value then holds the number shown.
    void SetValue(double value);
    // The number on display, 0 when empty or not a number.
    double ValorFloat() const;
    // Empties the edit; Value keeps its number.
    void Clear() { clear(); }

    // Kept and stored only.
    unsigned DecimalPlaces = 0;
    bool DecimalPlacesAlwaysShown = false;
    QString DisplayFormat;
    double MaxValue = 0;
    bool ShowButton = false;

    // Table-object mapping.
    TZeltTabelaORM* TabelaORM = nullptr;
    QString NomeCampo;

    ui::NotifyHandler OnEnter;
    ui::NotifyHandler OnChange;

    components::CalculatorDialog* Calculadora();

    // ValueAccess: the text; clearing empties the edit.
    QVariant value() const override { return Text(); }
    void setValue(const QVariant& v) override { SetText(v.toString()); }
    void clearValue() override { Clear(); }
    bool holdsValue() const override { return !Text().isEmpty(); }

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void DoEnter();
    void DoExit();
    void Change();
    void abreCalculadora();
    void normalizaMascara() { StMascara = components::normalizedMask(StMascara); }
    void confereMascara();
    void recusaTecla(const QString& mensagem);
    // Sets the text without running it through the typing checks.
    void escreve(const QString& texto);
    // The text the program set while the user is in the edit becomes the
    // one a refusal goes back to.
    void retomaEntrada();

    QString StMascara;
    bool saindo = false;
    bool editando = false;
    bool naopassou = false;
    bool semVerificacao_ = false;  // texts the edit writes itself are not checked
    QString entrada_;              // the text on entry, back after a refusal
    double FValue = 0;
    components::CtrlCounter iPvQtdVezesTeclaCtrl;
    components::CalculatorDialog* calculadora_ = nullptr;
    components::KeyReplay replay_;
};
