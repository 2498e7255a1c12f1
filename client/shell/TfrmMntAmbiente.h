#pragma once
// TfrmMntAmbiente ("Ambiente"): moves the session to another company and
// dealership and changes the processing date without a new login. The main
// window reads NovaData, NovaEmpresa and NovaRevenda after an OK close.
//
// The list holds the dealerships the user may use (every dealership for user
// group 0). Closing with OK refuses the switch while another user runs the
// stock count in the target dealership (user 0 is asked instead), then sets
// the user's salesperson, department and cash register for the target and
// moves the session's server row there. Those changes are made before the
// main window has accepted the new environment, so they are remembered:
// RestauraAmbiente puts every one of them back (the main window calls it when
// the new dealership is refused; the dialog itself when a step of the close
// fails, and then stays open with the error shown).
//
// Works on the process's session, connection module and general data module.
#include "platform/ui/Forms.h"

#include <QDateTime>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TAplicacao;
class TDatePicker;
class TdmConexao;
class TdmGeral;

class TfrmMntAmbiente : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmMntAmbiente(QWidget* parent = nullptr);
    ~TfrmMntAmbiente() override;

    QDateTime NovaData;
    int NovaEmpresa = 0;
    int NovaRevenda = 0;

    TDatePicker* dtpData;
    QComboBox* cbxRevenda;
    QGroupBox* grpBanco;
    QLabel* lblBanco;
    QGroupBox* grpLocal;
    QLabel* lblLocal;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    void FormShow() override;
    void FormClose(TCloseAction& action) override;

    // Puts back the salesperson, department and cash register of the session
    // and the session's server row as they were before the OK close; nothing
    // when the close changed nothing. Raises with the server's message when
    // the row cannot be moved back.
    void RestauraAmbiente();

private:
    // The OK close: false when the stock-count lock refuses the switch.
    bool confirmaTroca();
    // The stock-count lock of the target: true when the switch may go on.
    bool liberadoPeloInventario(int empresa, int revenda);
    void atualizaVendedor();
    void moveSessao(int empresa, int revenda);

    TAplicacao& session() const;
    TdmConexao& conexao() const;
    TdmGeral& geral() const;

    // What the OK close changed, to put back.
    struct Anterior {
        bool gravado = false;
        int vendedor = 0;
        int departamento = 0;
        int caixa = -1;
        bool sessaoMovida = false;
        int empresa = 0;
        int revenda = 0;
    } anterior_;
};

namespace shell {

// The company and dealership of an item "[E.R] name": the text between the
// first character and the first "." and between the first "." and the first
// "]". EConvertError when either is not a whole number.
void empresaRevendaDoItem(const QString& item, int& empresa, int& revenda);

}  // namespace shell
