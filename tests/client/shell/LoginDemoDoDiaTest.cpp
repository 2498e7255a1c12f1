// The demo database as the application server creates it on the day it runs:
// every demo user passes the login's processing-date check on that day, with
// the parts closing read from the database as the main window's start-up has
// the session do.
#include "client/session/uBuscasSessao.h"
#include "client/shell/TfrmLogin.h"
#include "db/DemoData.h"
#include "tests/client/shell/LoginFixture.h"

#include <QLineEdit>
#include <memory>

#include "client/components/TDatePicker.h"

namespace {

// The day of the tests' clock (LoginBanco's `agora`).
const TDateTime kDia = EncodeDate(2026, 4, 15);

// The demo database made on kDia, once for the program; tests work on copies.
const QString& BancoDemoDoDia()
{
    static testsupport::TempDir dir;
    static const QString arquivo = [] {
        const QString f = dir.file(QStringLiteral("demo-do-dia.db"));
        zeltdb::DemoOptions o;
        o.seed = 7;
        o.documents = 300;
        o.today = kDia;
        zeltdb::createDemoDatabase(f, o);
        return f;
    }();
    return arquivo;
}

class LoginDoDia : public shelltest::LoginBanco {
protected:
    LoginDoDia() : LoginBanco(BancoDemoDoDia())
    {
        // The closing date comes from the dealership's parts parameters, as
        // after the main window's start-up.
        apl.SetDataEncerramento(0);
        apl.RegistraVerificacoes();
    }
};

TEST_F(LoginDoDia, TodoUsuarioDaDemonstracaoPassaPelaDataDeProcessamento)
{
    TClientDataSet* usuarios = nullptr;
    // Every user with a dealership (one without is refused before, with error 2009).
    ASSERT_TRUE(conexao.RetornaDataset(
        usuarios, QStringLiteral("select USUARIO, LOGIN from GER_USUARIO USU where exists (select 1 from GER_USUARIO_REVENDA GUR "
                                 "where GUR.USUARIO = USU.USUARIO) order by USUARIO")));
    std::unique_ptr<TClientDataSet> dono(usuarios);
    ASSERT_GT(usuarios->RecordCount(), 0);
    for (usuarios->First(); !usuarios->Eof(); usuarios->Next()) {
        const QString login = usuarios->FieldByName(QStringLiteral("LOGIN")).AsString();
        SCOPED_TRACE(login.toStdString());
        apl.SetUsuario(usuarios->FieldByName(QStringLiteral("USUARIO")).AsInteger());
        apl.SetDataProcessamento(kDia);
        apl.SetDataEncerramento(0);
        ASSERT_TRUE(BuscaRevendaPadraoUsuario(apl, conexao, {}, {}, true));
        EXPECT_TRUE(BuscaDadosRevenda(apl, conexao, true)) << apl.Empresa() << "/" << apl.Revenda();
        // the closing read for the user's dealership: March, the month before the day
        EXPECT_EQ(YearOf(apl.DataEncerramento()) * 100 + MonthOf(apl.DataEncerramento()), 202603);
    }
}

// The user of the report: his default dealership is 1/2.
TEST_F(LoginDoDia, RestritoEntraPeloDialogo)
{
    TfrmLogin tela{nullptr, &conexao, &apl, geral.get(), funcoes.get()};
    tela.ParametrosLinhaComando.clear();
    tela.dtpData->SetDate(kDia);
    tela.edtUsuario->setText(QStringLiteral("RESTRITO"));
    tela.edtSenha->setText(QStringLiteral("RESTRITO123"));
    tela.btnOkClick();
    EXPECT_EQ(tela.modalResult(), mrOk);
    EXPECT_TRUE(apl.JaLogou);
    EXPECT_EQ(apl.Empresa(), 1);
    EXPECT_EQ(apl.Revenda(), 2);
}

}  // namespace
