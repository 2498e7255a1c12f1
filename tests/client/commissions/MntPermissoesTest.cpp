// The user permissions screen on the demo's permission rows: every row
// listed (an inactive former salesperson's included), the checks before a
// post, the check states stored as "1"/"0" and a second row for the same user
// and scheme type refused by the server.
#include "client/commissions/MntPermissoes.h"
#include "client/components/EditSelRegistro.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "client/utils/uFormularios.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

using comissao::TelaComissao;

namespace {

class MntPermissoes : public TelaComissao {
protected:
    TfrmMntPermissoes* abre()
    {
        tela = ui::createForm<TfrmMntPermissoes>();
        tela->show();
        return tela;
    }
    void TearDown() override
    {
        if (tela && dm.cdsPermissoes.State() != dsBrowse)
            dm.cdsPermissoes.Cancel();
        delete tela.data();
        TelaComissao::TearDown();
    }
    int linhas() { return Conta(QStringLiteral("select count(*) from MCC_PERMISSAO")); }
    QPointer<TfrmMntPermissoes> tela;
};

TEST_F(MntPermissoes, ListsEveryRowWithNamesAnInactiveUsersIncluded)
{
    abre();
    TClientDataSet& ds = dm.cdsPermissoes;
    EXPECT_EQ(ds.RecordCount(), linhas());
    EXPECT_TRUE(ds.Bof());
    const int inativo = Conta(QStringLiteral("select min(USUARIO) from GER_USUARIO where ATIVO = 'N'"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("USUARIO"), inativo));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME_USUARIO")).AsString(), QStringLiteral("EX-VENDEDOR D'AVILA"));
    EXPECT_EQ(tela->clxPermissao->states(), QStringLiteral("111"));
    EXPECT_FALSE(tela->edtChave->isVisibleTo(tela));
}

TEST_F(MntPermissoes, APostNeedsUserTypeAndOnePermission)
{
    abre();
    TClientDataSet& ds = dm.cdsPermissoes;
    const int antes = linhas();
    tela->navCadastro->BtnClick(nbInsert);
    ASSERT_EQ(ds.State(), dsInsert);
    struct Caso {
        int usuario, tipo;  // 0 empty
        const char* estados;
        const char* mensagem;  // "" posted
    } casos[] = {
        {0, 1, "100", "Campo requerido não informado. [Usuário]"},
        {5, 0, "100", "Campo requerido não informado. [Tipo Fórmula]"},
        {5, 2, "000", "Campo requerido não informado. [Tipo Permissão]"},
        {5, 2, "101", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        auto valor = [&](const char* campo, int v) {
            if (v)
                ds.FieldByName(QLatin1String(campo)).SetAsInteger(v);
            else
                ds.FieldByName(QLatin1String(campo)).Clear();
        };
        valor("USUARIO", c.usuario);
        valor("TIPO_FORMULA", c.tipo);
        tela->clxPermissao->setStates(QLatin1String(c.estados));
        if (*c.mensagem)
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        tela->navCadastro->BtnClick(nbPost);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(ds.State(), *c.mensagem ? dsInsert : dsBrowse);
    }
    EXPECT_EQ(linhas(), antes + 1);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO where USUARIO = 5 and TIPO_FORMULA = 2")),
              QStringLiteral("101"));

    // Taking every permission away from a stored row is refused too.
    ASSERT_TRUE(ds.Locate(QStringLiteral("USUARIO;TIPO_FORMULA"), QVariantList{1, 1}));
    ds.Edit();
    tela->clxPermissao->setStates(QStringLiteral("000"));
    dialogos.expectMessage(QStringLiteral("[Tipo Permissão]"), mrOk);
    tela->navCadastro->BtnClick(nbPost);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO where USUARIO = 1 and TIPO_FORMULA = 1")),
              QStringLiteral("111"));
}

TEST_F(MntPermissoes, ASecondRowForTheSameUserAndTypeIsRefused)
{
    abre();
    TClientDataSet& ds = dm.cdsPermissoes;
    const int antes = linhas();
    tela->navCadastro->BtnClick(nbInsert);
    ds.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("TIPO_FORMULA")).SetAsInteger(1);
    tela->clxPermissao->setStates(QStringLiteral("010"));
    dialogos.expectMessage(QStringLiteral("Já existe um registro com estes valores em \"Usuário\" e \"Tipo Fórmula\"."), mrOk);
    tela->navCadastro->BtnClick(nbPost);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_NE(ds.State(), dsBrowse);
    ds.Cancel();
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO where USUARIO = 1 and TIPO_FORMULA = 1")),
              QStringLiteral("111"));
}

}  // namespace
