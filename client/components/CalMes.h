#pragma once
// TFCalMes: the month picker of the month/year edit. The year stands between
// two arrow buttons; a click on one of the twelve month buttons chooses that
// month of the year shown and closes the form with OK; Escape closes it
// without. VData is the month shown and, after OK, the month chosen (its
// first day).
#include "platform/data/DateTime.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

class TFCalMes : public QDialog {
    Q_OBJECT
public:
    explicit TFCalMes(QWidget* parent = nullptr);

    TDateTime VData = 0;

    QToolButton* BtnProxAno;
    QToolButton* BtnAnoAnt;
    QToolButton* BtnMes[12];  // BtnJan ... BtnDez
    QPushButton* BtnOk;
    QLabel* LblAno;

    void BtnAnoAntClick();
    void BtnProxAnoClick();
    void BtnMesClick(int month);
    // Captions and hints of the buttons from the format settings' month names.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
