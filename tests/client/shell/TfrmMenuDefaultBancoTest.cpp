// The saved screen defaults stored in the general data module's cdsDefault
// and read back, against the stand-in on the demo database.
#include "client/shell/TfrmMenu.h"
#include "tests/client/general/GeralFixture.h"
#include "tests/client/shell/DefaultsFixture.h"

namespace {

using namespace shelltest;

// Points the globals Aplicacao and dmGeral at the fixture's own client and data module for one
// test. Company 2, branch 3 and user 4, set here, are the key that configuracaoGravada looks rows
// up by.
class DefaultsBanco : public geral::Geral {
protected:
    DefaultsBanco()
    {
        anteriorAplicacao = Aplicacao;
        anteriorGeral = dmGeral;
        Aplicacao = &cliente.apl;
        dmGeral = &dm;
        cliente.apl.SetEmpresa(2);
        cliente.apl.SetRevenda(3);
        cliente.apl.SetUsuario(4);
    }
    // The earlier globals go back before menu and tela are destroyed, since members end after this
    // body has run.
    ~DefaultsBanco() override
    {
        Aplicacao = anteriorAplicacao;
        dmGeral = anteriorGeral;
    }
    // Reads the row with CONTADOR 1 for the form and user; with no such row the result is empty,
    // which the last test relies on.
    QString configuracaoGravada(const QString& formulario, int usuario = 4)
    {
        return conexao.ExecutaSQLString(
            QStringLiteral("select CONFIGURACAO from GER_DEFAULT_FORMULARIO where EMPRESA = 2 and REVENDA = 3 "
                           "and FORMULARIO = '%1' and USUARIO = %2 and CONTADOR = 1")
                .arg(formulario)
                .arg(usuario));
    }

    TAplicacao* anteriorAplicacao = nullptr;
    TdmGeral* anteriorGeral = nullptr;
    TfrmMenu menu;
    Tela tela;
};

TEST_F(DefaultsBanco, StoresOneRowPerFormAndRestoresIt)
{
    tela.edtNome->setText(QStringLiteral("Ana"));
    tela.chkInativos->setChecked(true);
    tela.cbxRevenda->SetKeyValue(2);
    menu.GravaDefault(&tela.form, tela.tabFiltro, false);
    const QString gravado = configuracaoGravada(QStringLiteral("frmTeste"));
    EXPECT_TRUE(gravado.startsWith(QStringLiteral("edtNome||Ana;;mmoObs||;;rdgTipo||-1;;cbxRevenda||2;;")));
    EXPECT_EQ(gravado, menu.Config);

    // Saved again from another container: the one row now holds that text.
    menu.GravaDefault(&tela.form, tela.pnlOpcoes, false);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_DEFAULT_FORMULARIO where FORMULARIO = 'frmTeste'")), 1);
    EXPECT_TRUE(configuracaoGravada(QStringLiteral("frmTeste")).startsWith(QStringLiteral("cbxOrdem||0;;chkInativos||True;;")));
    menu.GravaDefault(&tela.form, tela.tabFiltro, false);

    // A second screen and an emptied Config hold none of the saved values, so what arrives here
    // has to come from the stored row.
    Tela outra;
    menu.Config.clear();
    menu.RestauraDefault(&outra.form, outra.tabFiltro);
    EXPECT_EQ(outra.edtNome->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(outra.chkInativos->isChecked());
    EXPECT_EQ(outra.cbxRevenda->KeyValue().toString(), QStringLiteral("2"));
    EXPECT_EQ(menu.Config, gravado);
}

TEST_F(DefaultsBanco, WithoutAStoredRowNothingChanges)
{
    menu.GravaDefault(&tela.form, tela.tabFiltro, false);
    // The user is part of the row's key: the row above was stored for user 4, so user 5 finds
    // none.
    cliente.apl.SetUsuario(5);
    tela.edtNome->setText(QStringLiteral("depois"));
    // A marker in the buffer: if a missing row fell back to it, edtNome would read "buffer"
    // instead of "depois".
    menu.Config = QStringLiteral("edtNome||buffer;;");
    menu.RestauraDefault(&tela.form, tela.tabFiltro, false);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("depois"));
    EXPECT_EQ(menu.Config, QStringLiteral("edtNome||buffer;;"));
    EXPECT_TRUE(configuracaoGravada(QStringLiteral("frmTeste"), 5).isEmpty());
}

}  // namespace
