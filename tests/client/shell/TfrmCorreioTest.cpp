// The mailbox and the compose dialog on the stand-in: the boxes of the
// logged-in user, the 30-day window, marking read, the deletes of each box,
// replies, sending (one row per recipient, all or nothing) and the print's
// report lines.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/shell/TfrmCorreio.h"
#include "platform/data/Formats.h"
#include "client/shell/TfrmNovaMensagem.h"
#include "tests/client/shell/CorreioFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace correiotest;

// Walks the dataset in its current order and then puts the cursor back, so that a test can list a
// box and still act on the message that was current. An empty dataset gives an empty list.
QStringList Assuntos(TClientDataSet& ds)
{
    QStringList lista;
    const TBookmark marca = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        lista << ds.FieldByName(QStringLiteral("ASSUNTO")).AsString();
    // The bookmark is checked first, because there may be no record to return to.
    if (ds.BookmarkValid(marca))
        ds.GotoBookmark(marca);
    return lista;
}

// The mailbox tests. The form is not built in the constructor, so a test can change the date or
// the stored messages before Abre loads them.
class Caixa : public Correio {
protected:
    Caixa()
    {
        dm.cdsUsuarioCon.Open();
        // REUNIAO, sent on 31/01/2025, falls inside this window; BOAS-VINDAS and AVISO ANTIGO show
        // up only once ckbTodas is checked.
        cliente.apl.SetDataProcessamento(EncodeDate(2025, 2, 20));  // the last 30 days start on 21/01/2025
    }
    ~Caixa() override { delete form; }

    // Calls FormShow directly to load the boxes. The new form replaces the pointer without
    // deleting the old one, so a test that opens twice must delete the first form itself.
    TfrmCorreio& Abre()
    {
        form = ui::createForm<TfrmCorreio>(Modulos());
        form->FormShow();
        return *form;
    }
    // The change handler is called explicitly because QTabWidget signals nothing when the page
    // asked for is already the current one.
    void Aba(QWidget* aba)
    {
        form->pgeCaixa->setCurrentWidget(aba);
        form->pgeCaixaChange();
    }
    // Reads the stored row, not the client's dataset, so it shows what was really written.
    // SITUACAO is the recipient's side (N new, L read, E in the trash, D deleted for good) and
    // SITUACAO_ORIGEM the sender's. The subject stands in for the key and goes into the SQL as it
    // is, so it must be unique and hold no quote.
    QString Situacao(const char* assunto, const char* coluna = "SITUACAO")
    {
        return Texto(QStringLiteral("select %1 from GER_MENSAGEM where ASSUNTO = '%2'").arg(QLatin1String(coluna), QLatin1String(assunto)));
    }
    // The compose dialog's texts as the mailbox hands them over (answered Cancel).
    struct Rascunho {
        QString para, assunto, mensagem;
    };
    // The answer is registered before the action runs, since the dialog opens inside it. The
    // callback copies the texts while the dialog still exists, and Cancel keeps anything from
    // being sent.
    Rascunho Compoe(void (TfrmCorreio::*acao)())
    {
        Rascunho r;
        dialogos.expectForm(QStringLiteral("frmNovaMensagem"), [&r](QDialog* d) {
            auto* f = d->findChild<TfrmNovaMensagem*>();
            r = {f->edtPara->text(), f->edtAssunto->text(), f->mmoMensagem->toPlainText()};
            return mrCancel;
        });
        (form->*acao)();
        return r;
    }

    // Null until Abre; the destructor may delete it either way.
    TfrmCorreio* form = nullptr;
};

TEST_F(Caixa, TheBoxesHoldTheLastThirtyDaysOrEverythingAndNeverTheDeletedForGood)
{
    TfrmCorreio& f = Abre();
    EXPECT_EQ(Assuntos(bd.cdsMensagemRec), QStringList{QStringLiteral("REUNIAO")});
    EXPECT_EQ(f.mmoMensagem->toPlainText(), QStringLiteral("Reunião na sexta-feira às 9h."));
    Aba(f.tabLixeira);
    // The trash looks empty only because its one message is older than the window; the next step
    // brings it in.
    EXPECT_TRUE(Assuntos(bd.cdsMensagemRec).isEmpty());

    f.ckbTodas->setChecked(true);
    // Receiving again reloads the messages and stays on the current tab, so the trash is what gets
    // listed.
    f.btnReceberClick();
    EXPECT_EQ(Assuntos(bd.cdsMensagemRec), QStringList{QStringLiteral("AVISO ANTIGO")});
    Aba(f.tabEntrada);
    // REUNIAO comes second here yet is the current record below, which also relies on Assuntos
    // restoring the cursor.
    EXPECT_EQ(Assuntos(bd.cdsMensagemRec), (QStringList{QStringLiteral("BOAS-VINDAS"), QStringLiteral("REUNIAO")}));
    // The first unread message is the current one.
    EXPECT_EQ(bd.cdsMensagemRec.FieldByName(QStringLiteral("ASSUNTO")).AsString(), QStringLiteral("REUNIAO"));
    Aba(f.tabEnviados);
    // The sender's own deletions are gone from the sent box.
    EXPECT_EQ(Assuntos(bd.cdsMensagemEnv), (QStringList{QStringLiteral("RELATORIO"), QStringLiteral("CLIENTE AGUARDANDO")}));
    EXPECT_FALSE(f.btnResponder->isEnabled());
}

TEST_F(Caixa, ReadingMarksANewMessageOnceAndLeavesAReadOneAlone)
{
    TfrmCorreio& f = Abre();
    f.ckbTodas->setChecked(true);
    f.btnReceberClick();
    Aba(f.tabEntrada);
    EXPECT_TRUE(logs.isEmpty());  // opening the inbox reads nothing

    // The first click changes both copies: SITUACAO in the database and LIDA in the open dataset,
    // with a single log entry.
    f.grdEntradaCellClick();
    EXPECT_EQ(Situacao("REUNIAO"), QStringLiteral("L"));
    EXPECT_EQ(bd.cdsMensagemRec.FieldByName(QStringLiteral("LIDA")).AsString(), QStringLiteral("S"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].tipo, QStringLiteral("A"));

    // One click on the message just read and one on a message that was read from the start. Both
    // would show L even if written again, so the log count is what proves that nothing was.
    f.grdEntradaCellClick();
    ASSERT_TRUE(bd.cdsMensagemRec.Locate(QStringLiteral("ASSUNTO"), QStringLiteral("BOAS-VINDAS")));
    f.grdEntradaCellClick();
    EXPECT_EQ(Situacao("REUNIAO"), QStringLiteral("L"));
    EXPECT_EQ(Situacao("BOAS-VINDAS"), QStringLiteral("L"));
    EXPECT_EQ(logs.size(), 1);
}

TEST_F(Caixa, EachBoxDeletesItsOwnSide)
{
    TfrmCorreio& f = Abre();
    f.ckbTodas->setChecked(true);
    f.btnReceberClick();
    Aba(f.tabEntrada);
    // Deleting from the inbox moves only the recipient's side to E; the sender's column stays
    // null, which reads back as an empty string.
    f.btnExcluirClick();  // REUNIAO, the current one
    EXPECT_EQ(Situacao("REUNIAO"), QStringLiteral("E"));
    EXPECT_EQ(Situacao("REUNIAO", "SITUACAO_ORIGEM"), QString());
    EXPECT_EQ(Assuntos(bd.cdsMensagemRec), QStringList{QStringLiteral("BOAS-VINDAS")});

    Aba(f.tabEnviados);
    ASSERT_TRUE(bd.cdsMensagemEnv.Locate(QStringLiteral("ASSUNTO"), QStringLiteral("RELATORIO")));
    f.btnExcluirClick();
    EXPECT_EQ(Situacao("RELATORIO", "SITUACAO_ORIGEM"), QStringLiteral("E"));
    EXPECT_EQ(Situacao("RELATORIO"), QStringLiteral("L"));  // the recipient still has it
    EXPECT_EQ(Assuntos(bd.cdsMensagemEnv), QStringList{QStringLiteral("CLIENTE AGUARDANDO")});
}

// The permission is tested twice, on the button and inside its handler, and then the question is
// answered first No and then Yes.
TEST_F(Caixa, TheTrashDeletesForGoodOnlyWithFunction342AndAfterYes)
{
    TfrmCorreio& f = Abre();
    f.ckbTodas->setChecked(true);
    f.btnReceberClick();
    Aba(f.tabLixeira);
    EXPECT_EQ(f.btnExcluir->text(), QStringLiteral("Ex&cluir (342)"));
    EXPECT_FALSE(f.btnExcluir->isEnabled());
    f.btnExcluirClick();  // not even from code: no question, nothing changes
    EXPECT_EQ(Situacao("AVISO ANTIGO"), QStringLiteral("E"));

    // The form is rebuilt so that it reads the new permission. From here on f refers to a deleted
    // form, so the rest of the test goes through form. The null keeps the destructor from deleting
    // it twice should Abre fail.
    delete form;
    form = nullptr;
    conexao.ExecutaDML(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (10, 342)"));
    dm.cdsPermissaoFuncao.Close();  // the permissions are read again
    Abre();
    form->ckbTodas->setChecked(true);
    form->btnReceberClick();
    Aba(form->tabLixeira);
    ASSERT_TRUE(form->btnExcluir->isEnabled());
    dialogos.expectMessage(QStringLiteral("Deseja excluir permanentemente esta mensagem?"), mrNo);
    form->btnExcluirClick();
    EXPECT_EQ(Situacao("AVISO ANTIGO"), QStringLiteral("E"));
    dialogos.expectMessage(QStringLiteral("Deseja excluir permanentemente esta mensagem?"), mrYes);
    form->btnExcluirClick();
    EXPECT_EQ(Situacao("AVISO ANTIGO"), QStringLiteral("D"));
    // The message is gone although ckbTodas is still checked: D hides it from the trash whatever
    // its age.
    EXPECT_TRUE(Assuntos(bd.cdsMensagemRec).isEmpty());
}

TEST_F(Caixa, AReplyQuotesTheMessageAndAddsTheSenderBlockOnlyWhenMissing)
{
    const QString admin = Texto(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 1"));
    const QString eu = Texto(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 10"));
    TfrmCorreio& f = Abre();
    Rascunho r = Compoe(&TfrmCorreio::btnResponderClick);
    EXPECT_EQ(r.para, QStringLiteral("ADMIN"));
    EXPECT_EQ(r.assunto, QStringLiteral("RESPOSTA: REUNIAO"));
    QStringList linhas = r.mensagem.split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_EQ(linhas.mid(0, 3), (QStringList{QString(), QString(), eu}));
    EXPECT_EQ(linhas[4], QStringLiteral("-------------- MENSAGEM ORIGINAL --------------"));
    EXPECT_EQ(linhas[5], QStringLiteral("Reunião na sexta-feira às 9h."));
    EXPECT_EQ(linhas[6], admin);
    // 31/01/2025 was a Friday, hence the weekday before the date.
    EXPECT_EQ(linhas[7], QStringLiteral("Sexta, ") + DateTimeToStr(EncodeDateTime(2025, 1, 31, 9, 36, 0, 0)));

    // A text that already names its sender is quoted as it is.
    conexao.ExecutaDML(QStringLiteral("update GER_MENSAGEM set MENSAGEM = 'Reunião.\n%1' where ASSUNTO = 'REUNIAO'").arg(admin));
    // The dataset still holds the old text, so the messages are received again before the second
    // reply.
    f.btnReceberClick();
    f.pgeCaixaChange();
    r = Compoe(&TfrmCorreio::btnResponderClick);
    // A count of one shows that the name was not added again, and the ending below that no date
    // line follows it.
    EXPECT_EQ(r.mensagem.count(admin), 1);
    EXPECT_TRUE(r.mensagem.endsWith(QStringLiteral("MENSAGEM ORIGINAL --------------\nReunião.\n") + admin));

    // Forwarding: no recipient, the same quoting.
    r = Compoe(&TfrmCorreio::btnEncaminharClick);
    EXPECT_EQ(r.para, QString());
    EXPECT_EQ(r.assunto, QStringLiteral("ENC.: REUNIAO"));
}

TEST_F(Caixa, AReplyOrPrintWithoutMessagesStops)
{
    // Thirty days back from 01/01/2026 is 02/12/2025, later than the messages of the inbox, so the
    // box opens empty.
    cliente.apl.SetDataProcessamento(EncodeDate(2026, 1, 1));
    TfrmCorreio& f = Abre();
    ASSERT_TRUE(bd.cdsMensagemRec.IsEmpty());
    f.btnResponderClick();  // no dialog
    f.btnEncaminharClick();
    dialogos.expectMessage(QStringLiteral("Mensagem a ser impressa não encontrada!"), mrOk);
    f.btnImprimeEmailClick();
}

TEST_F(Caixa, ThePrintedMessageIsLabelledByBoxAndWrappedIntoLines)
{
    // Each word takes 8 characters with its space, so 12 words make 95 and a 13th would make 103,
    // over the limit of 100. Thirty words therefore need three lines, and the line break in the
    // text starts the fourth.
    const QString longo = QStringLiteral("palavra ").repeated(30).trimmed();  // 239 characters
    conexao.ExecutaDML(QStringLiteral("update GER_MENSAGEM set MENSAGEM = '%1\nfim' where ASSUNTO = 'REUNIAO'").arg(longo));
    TfrmCorreio& f = Abre();
    TfrmCorreio::Relatorio r;
    ASSERT_TRUE(f.MontaRelatorio(r));
    EXPECT_EQ(r.labMensagem, QStringLiteral("Mensagem Recebida"));
    EXPECT_EQ(r.labAssunto, QStringLiteral("REUNIAO"));
    EXPECT_EQ(r.labEnviadoEm, QStringLiteral("Sexta, ") + DateTimeToStr(EncodeDateTime(2025, 1, 31, 9, 36, 0, 0)));
    EXPECT_EQ(r.labNomeDe, Texto(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 1")));
    EXPECT_EQ(r.labNomePara, Texto(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 10")));
    ASSERT_EQ(r.linhas.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(r.linhas[i].size(), 100) << i;
    // Joining with single spaces must give back the whole text: wrapping replaces a space and
    // neither cuts a word nor loses one.
    EXPECT_EQ(r.linhas.mid(0, 3).join(QLatin1Char(' ')), longo);
    EXPECT_EQ(r.linhas[3], QStringLiteral("fim"));
    EXPECT_EQ(f.relatorio(r).sheet().rows.size(), 4);
}

// ---- sending ---------------------------------------------------------------------------

class Envio : public Correio {
protected:
    // The compose dialog is needed by each test of this fixture, so it is built at once.
    Envio() { form = ui::createForm<TfrmNovaMensagem>(Modulos()); }
    ~Envio() override { delete form; }

    void Preenche(const QString& para, const QString& assunto = QStringLiteral("PLANTAO"),
                  const QString& mensagem = QStringLiteral("Plantão no sábado."))
    {
        form->edtPara->setText(para);
        form->edtAssunto->setText(assunto);
        form->mmoMensagem->setPlainText(mensagem);
    }
    // Counts by the default subject of Preenche; a message sent under another subject is not seen
    // here.
    int Enviadas() { return Conta(QStringLiteral("select count(*) from GER_MENSAGEM where ASSUNTO = 'PLANTAO'")); }

    TfrmNovaMensagem* form = nullptr;
};

TEST_F(Envio, ThreeRecipientsGetThreeRowsOfTheSameMessageAndMoment)
{
    // The list mixes separators on purpose: a space after the comma and a quoted login must still
    // resolve to users 11, 12 and 1.
    Preenche(QStringLiteral("U11, \"U12\",ADMIN"));
    form->btnEnviarClick();
    EXPECT_EQ(form->modalResult(), mrOk);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENSAGEM where ASSUNTO = 'PLANTAO' and USUARIO_ORIGEM = 10 "
                                   "and SITUACAO = 'N' and SITUACAO_ORIGEM is null and MENSAGEM = 'Plantão no sábado.' "
                                   "and USUARIO_DESTINO in (1, 11, 12)")),
              3);
    EXPECT_EQ(Conta(QStringLiteral("select count(distinct DTA_MENSAGEM) from GER_MENSAGEM where ASSUNTO = 'PLANTAO'")), 1);
    EXPECT_EQ(logs.size(), 3);
}

TEST_F(Envio, MissingFieldsAndUnknownLoginsAreRefusedBeforeAnythingIsWritten)
{
    // Each case spoils one field and leaves the others valid. Blanks and line breaks alone count
    // as missing. The unknown login stands between two known ones, so sending one by one would
    // already have written the row of U11.
    const struct {
        const char* para;
        const char* assunto;
        const char* mensagem;
        const char* aviso;
    } casos[] = {
        {" ", "PLANTAO", "x", "Campo requerido não informado. [Para]"},
        {"U11", "  ", "x", "Campo requerido não informado. [Assunto]"},
        {"U11", "PLANTAO", " \n ", "Campo requerido não informado. [Mensagem]"},
        {"U11,NINGUEM,U12", "PLANTAO", "x", "Usuário não encontrado. [NINGUEM]."},
    };
    for (const auto& c : casos) {
        Preenche(QString::fromUtf8(c.para), QString::fromUtf8(c.assunto), QString::fromUtf8(c.mensagem));
        dialogos.expectMessage(QString::fromUtf8(c.aviso), mrOk);
        form->btnEnviarClick();
        EXPECT_EQ(form->modalResult(), mrNone) << c.aviso;
    }
    EXPECT_EQ(Enviadas(), 0);
    // Enviadas cannot see a row with a blank subject, so the empty log covers that case too.
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(Envio, AFailedSendWritesNoRowAndKeepsTheDialogAndItsText)
{
    // The same recipient twice: the second row repeats the first one's key.
    Preenche(QStringLiteral("U11,U12,U11"));
    dialogos.expectMessage(QStringLiteral("A mensagem não foi enviada."), mrOk);
    form->btnEnviarClick();
    EXPECT_EQ(form->modalResult(), mrNone);
    EXPECT_EQ(Enviadas(), 0);
    EXPECT_EQ(form->mmoMensagem->toPlainText(), QStringLiteral("Plantão no sábado."));
    // The refused rows must leave the dataset as well as the database, or the next send would
    // carry them along. The exact count of two at the end confirms it.
    EXPECT_EQ(bd.cdsMensagemEnv.ChangeCount(), 0);
    EXPECT_FALSE(conexao.EmTransacao());

    // Corrected, it goes.
    form->edtPara->setText(QStringLiteral("U11,U12"));
    form->btnEnviarClick();
    EXPECT_EQ(form->modalResult(), mrOk);
    EXPECT_EQ(Enviadas(), 2);
}

// "Salvar" writes the message's text; a device that takes the file but
// refuses its bytes (a full disk) is said, never a silent empty file.
TEST_F(Envio, SavingTheTextChecksTheWriteAndSaysWhenItFailed)
{
    testsupport::TempDir pasta;
    Preenche(QStringLiteral("U11"), QStringLiteral("PLANTAO"), QStringLiteral("Escala de sábado"));
    const QString arquivo = pasta.file(QStringLiteral("mensagem.txt"));
    dialogos.expectSaveFile(arquivo);
    form->btnSalvar->click();
    // The file is written in the system's local encoding, so the accented text is compared as
    // bytes.
    EXPECT_EQ(testsupport::readFile(arquivo), QStringLiteral("Escala de sábado").toLocal8Bit());

    // A name that leads to the device that is always full.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "no /dev/full on this machine";
    // Opening /dev/full succeeds and writing to it fails for lack of space, so the error appears
    // only if the write itself is checked.
    const QString cheio = pasta.file(QStringLiteral("cheio.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), cheio));
    dialogos.expectSaveFile(cheio);
    dialogos.expectMessage(QStringLiteral("Não foi possível gravar o arquivo [%1]: ").arg(cheio), mrOk);
    form->btnSalvar->click();
    EXPECT_EQ(dialogos.asked().last().type, mtError);
}

TEST_F(Envio, TheStandInTakesMailOnlyFromTheLoggedInUser)
{
    // Only the client's idea of the user changes; the session stays with user 10, and the refusal
    // comes from comparing the two.
    cliente.apl.SetUsuario(kAdmin);  // the client claims another sender than its session's user
    Preenche(QStringLiteral("U11"));
    dialogos.expectMessage(QStringLiteral("Mensagem de outro usuário"), mrOk);
    form->btnEnviarClick();
    EXPECT_EQ(form->modalResult(), mrNone);
    EXPECT_EQ(Enviadas(), 0);
}

TEST_F(Correio, TheStandInAnswersOnlyTheLoggedInUsersRowsAndChangesOnlyThem)
{
    dm.cdsUsuarioCon.Open();
    TClientDataSet& rec = bd.cdsMensagemRec;
    // Zero is the start of the date scale, so no message is left out for its age.
    rec.Params.ParamByName(QStringLiteral("DataIni")).SetAsDateTime(0.0);
    rec.Params.ParamByName(QStringLiteral("Usuario")).SetAsBCD(kAdmin);  // asks for someone else's inbox
    rec.Open();
    // User 10's own rows come back despite the parameter. The message in the trash is among them,
    // since splitting the rows into boxes is left to the form.
    EXPECT_EQ(Assuntos(rec), (QStringList{QStringLiteral("REUNIAO"), QStringLiteral("AVISO ANTIGO"), QStringLiteral("BOAS-VINDAS")}));

    // The client's copy of another user's row cannot be written back.
    conexao.IncluiSessaoUsuario(12);
    // Edits the current row, which is REUNIAO, the first one, because Assuntos put the cursor back
    // there.
    rec.Edit();
    rec.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("L"));
    rec.Post();
    EXPECT_THROW(rec.ApplyUpdates(-1), Exception);
    EXPECT_EQ(Texto(QStringLiteral("select SITUACAO from GER_MENSAGEM where ASSUNTO = 'REUNIAO'")), QStringLiteral("N"));
}

}  // namespace
