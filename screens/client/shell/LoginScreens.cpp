// The login dialog, plain and with federated sign-in, and the password change
// dialog with its strength meter at each level.
#include "client/components/TDatePicker.h"
#include "client/session/uAplicacao.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMntSenha.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "client/general/udmGeral.h"

namespace {

// A small demo database served in-process, with a session connected to it:
// the password dialog reads the dealership's password rules when shown.
struct DemoConectada : screens::ServidorDemo {
    std::unique_ptr<TdmGeral> geral;

    DemoConectada() : ServidorDemo(50)
    {
        geral = std::make_unique<TdmGeral>(conexao.get(), &apl);
        apl.SetUsuario(1);
    }
};

DemoConectada& demo()
{
    static DemoConectada d;
    return d;
}

QImage login(bool federado)
{
    TAplicacao apl;
    apl.SetUtilizaAutenticacaoFederada(federado);
    std::unique_ptr<TfrmLogin> frm(ui::createForm<TfrmLogin>(nullptr, nullptr, &apl));
    frm->ParametrosLinhaComando.clear();
    frm->lblVersoes->setText(QStringLiteral("V 5.19"));
    frm->dtpData->SetDate(EncodeDate(2026, 4, 15));
    frm->edtUsuario->setText(QStringLiteral("ADMIN"));
    frm->edtSenha->setText(QStringLiteral("ADMIN123"));
    frm->FormShow();
    return ui::grabWidget(frm.get());
}

QImage loginSimples() { return login(false); }
QImage loginFederado() { return login(true); }

QImage senha(const char* nova)
{
    DemoConectada& d = demo();
    std::unique_ptr<TfrmMntSenha> frm(ui::createForm<TfrmMntSenha>(nullptr, d.conexao.get(), &d.apl, d.geral.get()));
    frm->edtSenhaAtual->setText(QStringLiteral("ADMIN123"));
    frm->edtNovaSenha->setText(QString::fromLatin1(nova));
    frm->edtConfirmacao->setText(QString::fromLatin1(nova));
    return ui::grabWidget(frm.get());
}

QImage senhaFraca() { return senha("abc123"); }
QImage senhaMedia() { return senha("Abcdefg1"); }
QImage senhaForte() { return senha("Abcdef#1"); }

const screens::Registration registered[] = {
    {"login", loginSimples},
    {"login-federado", loginFederado},
    {"senha-fraca", senhaFraca},
    {"senha-media", senhaMedia},
    {"senha-forte", senhaForte},
};

}  // namespace
