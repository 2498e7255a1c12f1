#pragma once
// The calculators of the numeric edits: a four-function engine (no window),
// the key pad that shows it, the modal calculator dialog the numeric edits
// open at a double Ctrl, and the drop-down calculator of the currency edit.
//
// Numbers are shown and typed with the decimal separator of the format
// settings (","); "." is taken as the decimal key too. The arithmetic is
// decimal: sums, differences and products are exact whatever their size, a
// quotient has 15 significant digits. A division by zero leaves the engine in
// error, its display reading "Error".
#include "client/components/DecimalExato.h"

#include <QDialog>
#include <QFrame>
#include <QString>

class QLineEdit;

namespace components {

class CalculatorEngine {
public:
    static QString errorText() { return QStringLiteral("Error"); }

    // Starts over with the value on display.
    void start(double value);
    // One key: a digit, ',' or '.', '+', '-', '*', '/', '=', 'C' (clear) or
    // '\b' (erase the last digit typed). Other characters are ignored.
    void press(QChar key);
    void press(const QString& keys);

    QString display() const { return display_; }
    bool error() const { return error_; }
    // The number on display (0 in error).
    double value() const;
    // The number on display, exact ("0" in error).
    DecimalExato exactValue() const;

private:
    void operate(QChar op);
    void equals();
    DecimalExato apply(const DecimalExato& a, QChar op, const DecimalExato& b);

    QString display_ = QStringLiteral("0");
    DecimalExato accumulator_;
    QChar pending_;
    bool newEntry_ = true;
    bool error_ = false;
};

// The display and buttons of a calculator; keys typed on it go to the engine.
class CalculatorPad : public QWidget {
    Q_OBJECT
public:
    explicit CalculatorPad(QWidget* parent = nullptr);
    CalculatorEngine& engine() { return engine_; }
    void start(double value);
    void press(QChar key);

signals:
    // "=" or Enter was pressed (the result is on display).
    void finished();
    // Escape was pressed.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refresh();
    CalculatorEngine engine_;
    QLineEdit* display_;
};

// The modal calculator (objectName "Calculadora"): Enter or OK accepts the
// number on display.
class CalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget* parent = nullptr);
    CalculatorPad* pad() const { return pad_; }
    void start(double value) { pad_->start(value); }
    // The number on display, exact.
    DecimalExato result() const { return pad_->engine().exactValue(); }

private:
    CalculatorPad* pad_;
};

// The drop-down calculator (objectName "Calculadora"): a pop-up under its
// edit that closes with "=" or Enter (accepted) and with Escape or a click
// elsewhere (not accepted).
class CalculatorPopup : public QFrame {
    Q_OBJECT
public:
    explicit CalculatorPopup(QWidget* parent = nullptr);
    CalculatorPad* pad() const { return pad_; }
    bool accepted() const { return accepted_; }
    // Opens below the edit, starting from value, and hands it the first key.
    void popup(QWidget* edit, double value, QChar firstKey);

signals:
    void closedUp();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    CalculatorPad* pad_;
    bool accepted_ = false;
};

}  // namespace components
