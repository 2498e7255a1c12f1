#pragma once
// The server-location dialog: asks for the folder that holds the connection
// file when "tarvek.ini" is missing. OK is enabled while the folder typed is
// not blank and closes the dialog only when the folder holds the connection
// file; otherwise a warning says so and the dialog stays open.
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLocalServidor : public ui::Form {
public:
    explicit TfrmLocalServidor(QWidget* parent = nullptr);

    QLabel* lblLocalServidor;
    QLineEdit* edtLocalServidor;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    void edtLocalServidorChange();
    void btnOkClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Whether `pasta` (as the system writes folders, "\" separators, any letter
// case) holds the file `nome`; the local path found, or empty.
QString ArquivoNaPasta(const QString& pasta, const QString& nome);
