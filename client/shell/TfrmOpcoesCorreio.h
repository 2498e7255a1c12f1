#pragma once
// Mail options ("Opções de Correio Eletrônico"): the user's poll interval,
// GER_USUARIO.INTERVALO_MSG, in minutes from 1 to 99.
#include "platform/ui/Forms.h"
#include "client/shell/ModulosCorreio.h"

class QLabel;
class QPushButton;
class QSpinBox;
class TdmGeral;
class TAplicacao;

class TfrmOpcoesCorreio : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmOpcoesCorreio(const shell::ModulosCorreio& modulos = {}, QWidget* parent = nullptr);

    QLabel* Label1;
    QSpinBox* edtIntervaloMsg;
    QLabel* Label2;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    void FormShow() override;
    void edtIntervaloMsgChange();
    // Stores the interval in the user's own row, found by USUARIO; when the
    // row is not found nothing is written and the user is told.
    void btnOkClick();

private:
    TdmGeral& geral() const;
    TAplicacao& session() const;
    bool localizaUsuario();

    shell::ModulosCorreio m_;
    bool carregando_ = false;
};
