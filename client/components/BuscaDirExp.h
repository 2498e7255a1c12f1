#pragma once
// The small dialog in which the user names the text file of a grid export:
// an edit with the path, a browse button that opens a save dialog, OK and
// "Cancelar". Its texts follow the language given before it is shown.
#include "platform/ui/Forms.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class TBuscaDirExp : public ui::Form {
    Q_OBJECT
public:
    explicit TBuscaDirExp(QWidget* parent = nullptr);

    bool bPbForcarCSV = false;
    int iPbIdioma = 1;

    QGroupBox* GroupBox1;
    QLineEdit* edtArquivo;
    QPushButton* btnExplora;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    void FormShow() override;
    void btnExploraClick();
};
