#include "client/shell/TfrmOpcoesCorreio.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/utils/uMensagem.h"

TfrmOpcoesCorreio::TfrmOpcoesCorreio(const shell::ModulosCorreio& modulos, QWidget* parent) : ui::Form(parent), m_(modulos)
{
    setObjectName(QStringLiteral("frmOpcoesCorreio"));
    setWindowTitle(QStringLiteral("Opções de Correio Eletrônico"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(360, 100);

    Label1 = new QLabel(QStringLiteral("Verificar novas mensagens a cada"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 20, 200, 20);
    edtIntervaloMsg = new QSpinBox(this);
    edtIntervaloMsg->setObjectName(QStringLiteral("edtIntervaloMsg"));
    edtIntervaloMsg->setRange(1, 99);
    edtIntervaloMsg->setGeometry(216, 18, 50, 22);
    Label2 = new QLabel(QStringLiteral("minutos."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(272, 20, 70, 20);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(182, 62, 80, 25);
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setGeometry(268, 62, 80, 25);

    connect(edtIntervaloMsg, &QSpinBox::valueChanged, this, [this] { edtIntervaloMsgChange(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

TdmGeral& TfrmOpcoesCorreio::geral() const
{
    return m_.dados();
}

TAplicacao& TfrmOpcoesCorreio::session() const
{
    return m_.sessao();
}

bool TfrmOpcoesCorreio::localizaUsuario()
{
    // The writable copy of the users: the read-only look-up list cannot post.
    TClientDataSet& usuarios = geral().cdsUsuarioConAlt;
    if (!usuarios.Active())
        usuarios.Open();
    return usuarios.Locate(QStringLiteral("USUARIO"), session().Usuario());
}

void TfrmOpcoesCorreio::FormShow()
{
    carregando_ = true;
    if (localizaUsuario()) {
        const int intervalo = geral().cdsUsuarioConAlt.FieldByName(QStringLiteral("INTERVALO_MSG")).AsInteger();
        edtIntervaloMsg->setValue(intervalo);
    }
    carregando_ = false;
    btnOk->setEnabled(false);
}

void TfrmOpcoesCorreio::edtIntervaloMsgChange()
{
    if (!carregando_)
        btnOk->setEnabled(true);
}

void TfrmOpcoesCorreio::btnOkClick()
{
    TClientDataSet& usuarios = geral().cdsUsuarioConAlt;
    if (!localizaUsuario()) {
        MensagemDlg(QStringLiteral("Usuário não encontrado. [%1].").arg(session().Usuario()), mtWarning, {mbOK});
        return;
    }
    usuarios.Edit();
    usuarios.FieldByName(QStringLiteral("INTERVALO_MSG")).SetAsInteger(edtIntervaloMsg->value());
    usuarios.Post();
    if (usuarios.ApplyUpdates(0) > 0) {
        usuarios.CancelUpdates();
        return;
    }
    MensagemDlg(QStringLiteral("A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas."),
                mtInformation, {mbOK});
    setModalResult(mrOk);
}
