#pragma once
// The dialog in which the user names the folder and file of a text export when
// the caller has no export folder: the grid export's file dialog in its
// Portuguese, plain-text form (no extension is ever added to the name).
#include "client/components/BuscaDirExp.h"

class TfrmBuscaDiretorioExportacao : public TBuscaDirExp {
    Q_OBJECT
public:
    explicit TfrmBuscaDiretorioExportacao(QWidget* parent = nullptr);

    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // "Cancelar"

    void FormShow() override;
};

namespace general {

// The whole path of the file to export to, asked in the dialog (owned by
// `dono`). Empty, after the warning "Campo requerido não informado. [...]",
// when the user cancels or confirms an empty name: the caller then writes
// nothing.
QString pedeArquivoExportacao(QWidget* dono);

}  // namespace general
