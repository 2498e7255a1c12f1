#pragma once
// TcxMoedaEdit: a money amount typed as on a cash register. Digits fill the
// amount from the cents up (1, 2, 3 shows 0,01, 0,12, 1,23), Backspace takes
// the last digit off, "." flips the sign when AceitaNegativo, Delete and
// Escape set 0; the first operator key (* + - /) opens a drop-down
// calculator that starts from the amount. The text is always the amount in
// the display format, with the "R$ " prefix when MostrarSimboloMoeda, red
// when negative and NegativoVermelho.
//
// TcxCurrencyCalcProperties holds the formats and turns a value into the
// text shown (PrepareDisplayValue).
#include "client/components/Calculadora.h"
#include "platform/ui/Controls.h"

#include <QLineEdit>
#include <QVariant>

class TZeltTabelaORM;

class TcxCurrencyCalcProperties {
public:
    TcxCurrencyCalcProperties();

    // The text shown for a value: empty for null; the display format when
    // there is one; else the general float text with Precision significant
    // digits (15 when 0), scientific when ScientificFormat, grouped when
    // UseThousandSeparator and not scientific (a scientific mantissa loses
    // its trailing zeros).
    void PrepareDisplayValue(const QVariant& AEditValue, QVariant& DisplayValue, bool AEditFocused) const;
    // The default display format: the currency format of the format settings
    // ("R$ ,0.00;-R$ ,0.00").
    static QString DefaultDisplayFormat();

    QString DisplayFormat;
    QString EditFormat;
    bool UseDisplayFormatWhenEditing = false;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool ImmediatePost = false;
    bool AutoSelect = true;
    bool ReadOnly = false;
    int Precision = 0;
    bool ScientificFormat = false;
    bool UseThousandSeparator = false;
    bool BeepOnError = false;
    bool QuickClose = false;
    bool ValidateOnEnter = true;
    bool UseLeftAlignmentOnEditing = false;
};

class TcxMoedaEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TcxMoedaEdit(QWidget* parent = nullptr);

    double Value() const { return editValue_.isNull() ? 0 : editValue_.toDouble(); }
    void SetValue(double v);
    // Null shows an empty text.
    QVariant EditValue() const { return editValue_; }
    void SetEditValue(const QVariant& v);

    bool AceitaNegativo = false;
    bool BeepOnEnter = true;
    bool MostrarSimboloMoeda() const { return fMostrarSimboloMoeda; }
    void SetSimboloMoeda(bool value);
    bool NegativoVermelho = true;

    TZeltTabelaORM* TabelaORM = nullptr;
    QString NomeCampo;

    TcxCurrencyCalcProperties& Properties() { return properties_; }
    const TcxCurrencyCalcProperties& ActiveProperties() const { return properties_; }
    void SetProperties(const TcxCurrencyCalcProperties& p);

    // The drop-down calculator (created on first use).
    components::CalculatorPopup* Calculadora();
    bool DroppedDown() const;

    ui::NotifyHandler OnEditValueChanged;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormataParametros();
    void KeyPress(QChar key);
    void DoCloseUp();
    void EditValueChanged();
    void zera();
    void mostra();
    QString prefixo() const { return fMostrarSimboloMoeda ? QStringLiteral("R$ ") : QString(); }

    QVariant editValue_;
    bool fMostrarSimboloMoeda = false;
    TcxCurrencyCalcProperties properties_;
    components::CalculatorPopup* calculadora_ = nullptr;
};
