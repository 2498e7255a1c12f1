// The mail options: the poll interval of the session's own user row.
#include <QPushButton>
#include <QSpinBox>

#include "client/shell/TfrmOpcoesCorreio.h"
#include "tests/client/shell/CorreioFixture.h"

namespace {

using namespace correiotest;

class Opcoes : public Correio {
protected:
    Opcoes() { form = ui::createForm<TfrmOpcoesCorreio>(Modulos()); }
    ~Opcoes() override { delete form; }
    int Alterados() { return Conta(QStringLiteral("select count(*) from GER_USUARIO where INTERVALO_MSG <> 60")); }

    TfrmOpcoesCorreio* form = nullptr;
};

TEST_F(Opcoes, OkStoresTheIntervalInTheUsersOwnRowOnly)
{
    form->FormShow();
    EXPECT_EQ(form->edtIntervaloMsg->value(), 60);
    EXPECT_FALSE(form->btnOk->isEnabled());
    form->edtIntervaloMsg->setValue(15);
    EXPECT_TRUE(form->btnOk->isEnabled());

    dialogos.expectMessage(QStringLiteral("A aplicação precisa ser reinicializada"), mrOk);
    form->btnOkClick();
    EXPECT_EQ(Conta(QStringLiteral("select INTERVALO_MSG from GER_USUARIO where USUARIO = 10")), 15);
    EXPECT_EQ(Alterados(), 1);
}

TEST_F(Opcoes, AUserWithoutARowChangesNoOnesInterval)
{
    cliente.apl.SetUsuario(999);
    form->FormShow();
    form->edtIntervaloMsg->setValue(5);
    dialogos.expectMessage(QStringLiteral("Usuário não encontrado. [999]."), mrOk);
    form->btnOkClick();
    EXPECT_EQ(Alterados(), 0);
    EXPECT_NE(form->modalResult(), mrOk);
}

}  // namespace
