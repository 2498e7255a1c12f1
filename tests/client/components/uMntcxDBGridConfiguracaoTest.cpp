// The saved configurations form on the stand-in, in both roads.
#include "client/components/uMntcxDBGridConfiguracao.h"
#include "tests/client/components/GradeFixture.h"

#include "client/components/TDBEditNumero.h"
#include "platform/ui/DBControls.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace componentstest;

namespace {

// Each test starts with a saved default row 0 and a second row 1, both written by the grid itself,
// and with the form's dataset open on them. The tests act through the form or its dataset, then
// check three places: the dataset's state, the grid g and the table read through amb.
class Configuracoes : public ::testing::TestWithParam<Modo> {
protected:
    testsupport::DialogScript dialogos;
    Ambiente amb{GetParam()};
    Tela tela{amb.conexaoDaGrade(), 10};
    TcxDBGridVKR& g = *tela.grade;
    // Declared after the grid and the environment, so it is destroyed before them. The form holds
    // a plain pointer to the grid and should not outlive it.
    std::unique_ptr<TfrmMntcxDBGridConfiguracao> form = std::make_unique<TfrmMntcxDBGridConfiguracao>();
    TClientDataSet& cds = form->cdsConfiguracao;

    void SetUp() override
    {
        if (GetParam() == Modo::DataSnap)
            form->conectaDataSnap(amb.conexao.DSProviderdmConexao);
        else
            form->conectaClienteServidor(amb.conexaoDaGrade());
        form->cxGridConfiguracao = &g;
        // Set before both saves, so each row holds clAqua as its group colour. Later tests change
        // the grid's colour and look for this one to see that a row was loaded.
        g.cxEstiloGrupo.SetColor(clAqua);
        g.SetContador(0);
        ASSERT_TRUE(g.GravaPadraoGrid(false));
        g.SetContador(1);
        ASSERT_TRUE(g.GravaPadraoGrid(false));
        // Puts the grid back on configuration 0 after saving number 1. The button for the other
        // settings depends on which row the grid is showing.
        g.SetContador(0);
        abre();
    }
    void abre()
    {
        // The dataset is closed before its command changes and opened again afterwards. The query
        // leaves CONTADOR out, so the rows 0 and 1 are both loaded.
        cds.Close();
        cds.CommandText = QStringLiteral("select *  from GER_GRID_USUARIO  where USUARIO  = 10 and NOME_UNIT = "
                                         "'FRMMNTREGRA' and NOME_GRID = 'VWRESULTADO'");
        cds.Open();
    }
    void vaiPara(int contador) { ASSERT_TRUE(cds.Locate(QStringLiteral("CONTADOR"), contador)); }
    QString chave(int contador)
    {
        return QStringLiteral("USUARIO = 10 and NOME_GRID = 'VWRESULTADO' and CONTADOR = %1").arg(contador);
    }
};

TEST_P(Configuracoes, ANewRowNeedsItsCodeAndDescription)
{
    struct Caso {
        int idioma;
        QVariant contador;
        QString descricao;
        const char* mensagem;
    };
    // The cases cover a code that was never filled in, a description of blanks only and a null
    // description. Languages 1 and 3 give the Portuguese message and 2 the Spanish one.
    for (const Caso& c : {Caso{1, QVariant(), QStringLiteral("NOVA"), "Necessário informar o campo [Código]!"},
                          Caso{1, 7, QStringLiteral("   "), "Necessário informar o campo [Descrição]!"},
                          Caso{2, QVariant(), QStringLiteral("NOVA"), "¡Necesario informar el campo [Código]!"},
                          Caso{3, 7, QString(), "Necessário informar o campo [Descrição]!"}}) {
        SCOPED_TRACE(c.mensagem);
        g.SetIdioma(c.idioma);
        // The insert goes through the navigator, as a user would do it. The unit and the user are
        // then already filled in, although the test sets neither.
        form->navGeral->BtnClick(nbInsert);
        EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME_UNIT")).AsString(), QStringLiteral("FRMMNTREGRA"));
        EXPECT_EQ(cds.FieldByName(QStringLiteral("USUARIO")).AsInteger(), 10);
        cds.FieldByName(QStringLiteral("CONTADOR")).SetAsVariant(c.contador);
        cds.FieldByName(QStringLiteral("DES_CONFIGURACAO")).SetAsString(c.descricao);
        dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        // Post shows the message and then raises EAbort, so the message has to be announced before
        // the call. The row stays in insert state, where the user can complete it.
        EXPECT_THROW(cds.Post(), EAbort);
        EXPECT_EQ(cds.State(), dsInsert);
        EXPECT_EQ(dialogos.pending(), 0);
        // Drops the unfinished row, so that the next case begins its own insert from a browsing
        // dataset.
        cds.Cancel();
    }
    EXPECT_EQ(amb.conta(QStringLiteral("CONTADOR = 7")), 0);

    form->navGeral->BtnClick(nbInsert);
    cds.FieldByName(QStringLiteral("CONTADOR")).SetAsInteger(7);
    cds.FieldByName(QStringLiteral("DES_CONFIGURACAO")).SetAsString(QStringLiteral("VENDAS POR NOME"));
    cds.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("agrupada"));
    cds.Post();
    // Post sends the row to the database by itself. A change count of 0 means that nothing is left
    // waiting to be applied.
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("DES_CONFIGURACAO"), chave(7)).toString(), QStringLiteral("VENDAS POR NOME"));
    // Without an import the row holds the layout alone.
    EXPECT_EQ(amb.valor(QStringLiteral("CONFIGURACAO"), chave(7)).toByteArray(), tela.vw->StoreToStream());
}

TEST_P(Configuracoes, TheDefaultRowKeepsItsCodeAndDescription)
{
    vaiPara(0);
    EXPECT_FALSE(form->edtCodConfiguracao->isEnabled());
    EXPECT_FALSE(form->edtDesConfiguracao->isEnabled());
    // isHidden reads the widget's own flag. isVisible would also answer false just because the
    // window around it is not on the screen.
    EXPECT_FALSE(form->mmoPadrao->isHidden());
    EXPECT_TRUE(form->btnOutrasConfiguracoes->isEnabled());  // the row the grid shows
    cds.Edit();
    // Written straight to the field, past the disabled edit. The description must come back to the
    // fixed text even so, while the note in the same post is kept.
    cds.FieldByName(QStringLiteral("DES_CONFIGURACAO")).SetAsString(QStringLiteral("OUTRA"));
    cds.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("minha nota"));
    cds.Post();
    EXPECT_EQ(amb.valor(QStringLiteral("DES_CONFIGURACAO"), chave(0)).toString(), QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    EXPECT_EQ(amb.valor(QStringLiteral("OBSERVACAO"), chave(0)).toString(), QStringLiteral("minha nota"));

    vaiPara(1);
    EXPECT_TRUE(form->edtCodConfiguracao->isEnabled());
    EXPECT_TRUE(form->mmoPadrao->isHidden());
    // The grid still shows configuration 0, so the other settings are closed to row 1 until that
    // row is opened in the grid.
    EXPECT_FALSE(form->btnOutrasConfiguracoes->isEnabled());
    // Takes the colour away first; finding clAqua again after the click then proves that the row
    // was loaded into the grid.
    g.cxEstiloGrupo.SetColor(clDefault);
    form->btnAbrirConfiguracao->click();
    EXPECT_EQ(g.Contador(), 1);
    EXPECT_EQ(g.cxEstiloGrupo.Color(), clAqua);
    EXPECT_TRUE(form->btnOutrasConfiguracoes->isEnabled());
}

// A refusal of the database is shown in the program's words (never the
// engine's text), the server's own text as it is; the user's change stays
// (the post's row in edit, the deleted row back).
TEST_P(Configuracoes, RefusedChangesSayWhyAndKeepTheRow)
{
    form->navGeral->BtnClick(nbInsert);
    cds.FieldByName(QStringLiteral("CONTADOR")).SetAsInteger(1);  // taken
    cds.FieldByName(QStringLiteral("DES_CONFIGURACAO")).SetAsString(QStringLiteral("REPETIDA"));
    // The key of four columns, the code by the screen's label.
    dialogos.expectMessage(QStringLiteral("Já existe um registro com estes valores em \"USUARIO\", \"NOME_UNIT\", "
                                          "\"NOME_GRID\" e \"Cód.\"."),
                           mrOk);
    // Unlike a missing field, a refusal by the database raises nothing here: the message is shown
    // and Post returns. The row is left in edit with the typed text, so a corrected code could be
    // posted again.
    cds.Post();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_FALSE(dialogos.asked().last().text.contains(QStringLiteral("UNIQUE")));
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DES_CONFIGURACAO")).AsString(), QStringLiteral("REPETIDA"));
    cds.Cancel();
    EXPECT_EQ(cds.ChangeCount(), 0);

    // The trigger stands in for a rule of the database with its own wording. That text must reach
    // the user unchanged, unlike the duplicate key above, which is put into the program's words.
    amb.script(QStringLiteral("CREATE TRIGGER CONF_RECUSA BEFORE DELETE ON GER_GRID_USUARIO "
                              "BEGIN SELECT RAISE(ABORT, 'exclusão recusada'); END;"));
    vaiPara(1);
    dialogos.expectMessage(QStringLiteral("exclusão recusada"), mrOk);
    cds.Delete();
    EXPECT_EQ(dialogos.pending(), 0);
    // The count is back to 2 because the refused delete returned the row to the dataset, and no
    // change is left pending.
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(amb.conta(chave(1)), 1);
}

TEST_P(Configuracoes, OtherSettingsReachTheGridAndTheRow)
{
    vaiPara(0);
    // The function runs while the modal form is open, that is, inside the later click on
    // btnOutrasConfiguracoes. The colour dialog opens from within it, so its answer must be
    // registered before that click too.
    dialogos.expectForm(QStringLiteral("mform"), [&](QDialog*) {
        EXPECT_FALSE(form->gbSumarizacao->isHidden());
        EXPECT_TRUE(form->gbGrafico->isHidden());
        EXPECT_EQ(TfrmMntcxDBGridConfiguracao::corDe(form->pnlCorGrupo), clAqua);
        EXPECT_EQ(TfrmMntcxDBGridConfiguracao::corDe(form->pnlCorCabecalho), clDefault);
        form->pnlCorCabecalhoClick();
        form->cbxExibirSumarizaGrupo->setCurrentIndex(1);  // "Exibir Sempre"
        form->btnAplicar->click();
        return mrOk;
    });
    dialogos.expectColor(QColor(255, 0, 0));
    form->btnOutrasConfiguracoes->click();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(g.cxEstiloTitulo.Color(), clRed);
    EXPECT_EQ(tela.nivel().groupFooters, GridGroupFooterMode::Always);
    // Applying changes the grid at once but only puts the dataset row into edit. The table
    // receives the new colour with the Post that follows.
    ASSERT_EQ(cds.State(), dsEdit);
    cds.Post();
    const QByteArray gravado = amb.valor(QStringLiteral("CONFIGURACAO"), chave(0)).toByteArray();
    EXPECT_EQ(g.ObtemTagConfiguracao(gravado, QStringLiteral("COR-BKG-TITULO")), QStringLiteral("clRed"));

    // Cancelling puts the grid back to the stored row.
    g.cxEstiloTitulo.SetColor(clLime);
    // Three colours are in play: lime set on the grid without saving, blue chosen in the dialog
    // and red in the row. After the cancel the grid must show red, which shows that the stored row
    // is read again rather than the colour from before the dialog.
    dialogos.expectForm(QStringLiteral("mform"), [&](QDialog*) {
        form->pnlCorCabecalhoClick();
        form->btnCancelar->click();
        return mrCancel;
    });
    dialogos.expectColor(QColor(0, 0, 255));
    form->btnOutrasConfiguracoes->click();
    EXPECT_EQ(g.cxEstiloTitulo.Color(), clRed);
    EXPECT_EQ(cds.State(), dsBrowse);
}

// Under a dark skin, whose style sheet gives every widget its dark face,
// the swatch of a colour chosen shows that colour.
TEST_P(Configuracoes, AChosenColourShowsInItsSwatchUnderADarkSkin)
{
    // The style sheet belongs to the whole application, so the earlier one is kept and put back at
    // the end; otherwise the dark skin would carry over into later tests.
    const QString antes = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QWidget { background-color: #2b2f33; color: #e6e6e6; }"));
    vaiPara(0);
    dialogos.expectForm(QStringLiteral("mform"), [&](QDialog*) {
        form->pnlCorCabecalhoClick();
        const QImage amostra = form->pnlCorCabecalho->grab().toImage();
        // Reads the pixel in the middle of the swatch as painted, away from its border. Checking
        // the stored colour instead would not notice a style sheet that covers it.
        EXPECT_EQ(amostra.pixelColor(amostra.rect().center()), QColor(0xF0, 0xCA, 0xA6));
        form->btnCancelar->click();
        return mrCancel;
    });
    dialogos.expectColor(QColor(0xF0, 0xCA, 0xA6));
    form->btnOutrasConfiguracoes->click();
    EXPECT_EQ(dialogos.pending(), 0);
    qApp->setStyleSheet(antes);
}

INSTANTIATE_TEST_SUITE_P(Modos, Configuracoes, ::testing::Values(Modo::ClienteServidor, Modo::DataSnap), nomeModo);

}  // namespace
