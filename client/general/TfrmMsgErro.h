#pragma once
// The error form ("Aviso de Erro"): writes one error report into GER_LOG_ERRO
// through the general data module's cdsLogErro and shows where and when the
// error happened and its message.
#include "platform/data/DateTime.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Forms.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TdmGeral;

class TfrmMsgErro : public ui::Form {
    Q_OBJECT
public:
    // `modulo` is the general data module whose cdsLogErro takes the row
    // (dmGeral when null).
    explicit TfrmMsgErro(TdmGeral* modulo = nullptr, QWidget* parent = nullptr);

    QLabel* IconImage;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* labFormulario;
    QLabel* labDataErro;
    QPlainTextEdit* memoLog;
    QLabel* Panel1;
    QPushButton* btnOk;
    TDataSource dtsLogErro;

    // Writes the row (applied at once by the dataset's handlers) and fills the
    // form. An error while opening or posting leaves the form unfilled and
    // reaches the caller.
    void GravaLogErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage, int PUsuario,
                      int PEmpresa, int PRevenda, TDateTime PDataHora);
};

// The error form being shown, when one is.
extern TfrmMsgErro* frmMsgErro;
