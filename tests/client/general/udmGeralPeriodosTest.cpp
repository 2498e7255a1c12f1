// Export periods against the stand-in on the demo database: the four save
// kinds and what each leaves in the period, movement and file tables (a path
// that names no file, or a folder, stores none), the status and file
// look-ups, one save's rows held in one transaction whose refusal is shown
// only after it let go of the database, and the downloaded file kept inside
// the folder the caller names.
#include "tests/client/general/GeralFixture.h"
#include "client/general/TelaAguarde.h"
#include "platform/data/DateTime.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDatePicker.h"
#include "client/general/ExportacaoDemo.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace geral {
namespace {

constexpr int kMenuSemHistorico = 60777;  // a screen with no history in the demo

// Works on one menu without history, so the counts start at zero and any row found comes from the
// test's own saves.
class Periodos : public Geral {
protected:
    const TDateTime inicio = EncodeDate(2026, 2, 1);
    const TDateTime fim = EncodeDate(2026, 2, 28);

    // Opened without text mode, so the bytes reach the disk unchanged. The QFile closes as it goes
    // out of scope, which means the content is complete when the path is returned. EXPECT is used
    // because ASSERT needs a void function.
    QString Arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = dir.file(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // Company, dealership, menu and dates are fixed here, so successive calls in one test meet the
    // same period.
    void Salva(const QString& status, const QString& arquivo = {})
    {
        dm.SalvaPeriodo(1, 1, kMenuSemHistorico, inicio, fim, status, nullptr, arquivo, true);
    }
    // Rows of the test screen's history: periods, movements, files.
    int ContaPeriodos() { return Conta(QStringLiteral("select count(*) from GER_PERIODO where MENU = %1").arg(kMenuSemHistorico)); }
    int ContaMovimentos()
    {
        // Movements are reached through their period, which holds the menu. A movement whose
        // period is gone would not be counted here.
        return Conta(QStringLiteral("select count(*) from GER_PERIODO_MOVIMENTACAO M, GER_PERIODO P "
                                    "where M.ID_PERIODO = P.ID and P.MENU = %1")
                         .arg(kMenuSemHistorico));
    }
    int ContaArquivos()
    {
        return Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_ARQ A, GER_PERIODO_MOVIMENTACAO M, GER_PERIODO P "
                                    "where A.ID_PERIODO_MOVIMENTACAO = M.ID and M.ID_PERIODO = P.ID and P.MENU = %1")
                         .arg(kMenuSemHistorico));
    }
    QString Texto(const QString& caminho)
    {
        QFile f(caminho);
        // A file that cannot be opened gives a marker text, so it is not mistaken for an empty
        // one.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<sem arquivo>");
    }
};

TEST_F(Periodos, EachSaveKindLeavesItsRowsAndTheLookUpsFollow)
{
    const QString primeiro = Arquivo(QStringLiteral("EXPORT_1.TXT"), "primeira exportacao\r\n");
    const QString segundo = Arquivo(QStringLiteral("EXPORT_2.TXT"), "segunda exportacao\r\n");
    // The path exists and looks like a file name but is a folder, so checking only that the path
    // exists would not be enough to refuse it.
    const QString pastaComNomeDeArquivo = dir.file(QStringLiteral("EXPORT_3.TXT"));
    QDir().mkpath(pastaComNomeDeArquivo);
    // The steps build on each other and must keep their order. The three counts are running totals
    // after the step, not what the step added: the first save raises movimentos to 1, the second
    // to 2, and so on up to 7.
    struct Passo {
        const char* status;
        QString arquivo;
        int periodos, movimentos, arquivos;
        // The period's status as the look-up returns it, which can differ from the status saved:
        // "G" is read back as "A". An empty text means that no period was found.
        const char* situacao;
        const char* baixado;  // name of the downloaded file; null: nothing to download
    } passos[] = {
        {"A", {}, 0, 0, 0, "", nullptr},                         // nothing to update
        {"C", {}, 0, 0, 0, "", nullptr},
        {"F", primeiro, 1, 1, 1, "F", "EXPORT_1.TXT"},           // new period, movement and file
        {"F", segundo, 1, 2, 2, "F", "EXPORT_2.TXT"},            // the newer file wins
        {"G", {}, 1, 3, 2, "A", nullptr},                        // a configuration save stores "A"
        {"F", dir.file(QStringLiteral("NAO_EXISTE.TXT")), 1, 4, 2, "F", nullptr},  // missing file: no row
        {"F", pastaComNomeDeArquivo, 1, 5, 2, "F", nullptr},     // a folder is no file: no row
        {"C", {}, 1, 6, 2, "C", nullptr},                        // cancelled: look-ups ignore it
        {"A", {}, 1, 6, 2, "C", nullptr},                        // nothing left to update
        {"X", {}, 1, 6, 2, "C", nullptr},                        // not a status: nothing
        {"G", {}, 2, 7, 2, "A", nullptr},                        // a new period after the cancelled one
    };
    const QString pasta = dir.file(QStringLiteral("baixados"));
    QDir().mkpath(pasta);
    for (const Passo& p : passos) {
        SCOPED_TRACE(std::string(p.status) + " " + p.arquivo.toStdString());
        Salva(QString::fromLatin1(p.status), p.arquivo);
        // The wait window must be gone after each step, including those that save nothing.
        EXPECT_EQ(general::TelaAguarde::abertas(), 0);
        EXPECT_EQ(ContaPeriodos(), p.periodos);
        EXPECT_EQ(ContaMovimentos(), p.movimentos);
        EXPECT_EQ(ContaArquivos(), p.arquivos);
        EXPECT_EQ(dm.BuscaSituacaoPeriodo(1, 1, kMenuSemHistorico, inicio, fim), QString::fromLatin1(p.situacao));
        const QString baixado = dm.BaixaArquivoPeriodo(1, 1, kMenuSemHistorico, inicio, fim, pasta);
        if (p.baixado) {
            // The returned path is joined with a backslash whatever the platform, so it goes
            // through os::mapPath before the file is opened.
            EXPECT_EQ(baixado, pasta + u'\\' + QString::fromLatin1(p.baixado));
            // Wrapping "F" in a QByteArray compares the characters; two const char pointers would
            // compare addresses. The step that saved primeiro expects that file's text, and the
            // other download expects segundo's.
            EXPECT_EQ(Texto(os::mapPath(baixado)), Texto(p.status == QByteArray("F") && p.arquivo == primeiro ? primeiro : segundo));
        } else {
            EXPECT_EQ(baixado, QString());
        }
    }
    // The movement keeps the 'G' that the period shows as "A". The list above has two such saves,
    // both by user 1.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOVIMENTACAO where STATUS = 'G' and USUARIO = 1 and "
                                   "ID_PERIODO in (select ID from GER_PERIODO where MENU = %1)")
                        .arg(kMenuSemHistorico)),
              2);
}

TEST_F(Periodos, AConfigurationSaveHandsItsMovementOverWhileTheWaitWindowShows)
{
    double movimento = 0;
    int janelas = 0;
    // The window count is taken inside the callback, since after the save it is back to 0 and
    // would show nothing.
    dm.GravaConfiguracaoPeriodo = [&](QObject*, double id) {
        movimento = id;
        janelas = general::TelaAguarde::abertas();
    };
    Salva(QStringLiteral("G"));
    EXPECT_EQ(janelas, 1);
    // The movement just inserted has the highest ID in the table, so it must be the one that was
    // handed over.
    EXPECT_EQ(movimento, Conta(QStringLiteral("select max(ID) from GER_PERIODO_MOVIMENTACAO")));
    EXPECT_EQ(general::TelaAguarde::abertas(), 0);
}

TEST_F(Periodos, ARefusedRowLeavesNothingOfTheSaveAndClosesTheWaitWindow)
{
    // In SQLite raise(abort) undoes only the refused statement and leaves the transaction open.
    // The period and movement rows inserted before it therefore disappear only if the save rolls
    // back.
    ExecutaNoBanco(banco, "create trigger RECUSA_ARQUIVO before insert on GER_PERIODO_MOV_ARQ "
           "begin select raise(abort, 'arquivo recusado'); end");
    dialogos.expectMessage(QStringLiteral("arquivo recusado"), mrOk);
    const QString movimentos = QStringLiteral("select count(*) from GER_PERIODO_MOVIMENTACAO");
    // Counts the whole table instead of using ContaMovimentos, whose join to the period would miss
    // a movement left behind without one.
    const int antes = Conta(movimentos);
    // The refusal is shown as a message first, and the caller then gets an EAbort.
    EXPECT_THROW(Salva(QStringLiteral("F"), Arquivo(QStringLiteral("EXPORT.TXT"), "x")), EAbort);
    EXPECT_EQ(general::TelaAguarde::abertas(), 0);
    EXPECT_EQ(ContaPeriodos(), 0);  // the period and its movement went back with the file
    EXPECT_EQ(Conta(movimentos), antes);
    EXPECT_FALSE(conexao.EmTransacao());
}

// The refusal's message is open while a colleague saves another screen's
// period: the refused save has already rolled back, so the colleague's save
// goes through at once instead of waiting for the database and failing.
TEST_F(Periodos, AColleagueSavesWhileTheRefusalIsShown)
{
    ExecutaNoBanco(banco, "create trigger RECUSA_ARQUIVO before insert on GER_PERIODO_MOV_ARQ "
           "begin select raise(abort, 'arquivo recusado'); end");
    // A second client with its own connection to the same server, so a transaction still held by
    // the first one would block it.
    Cliente colega(servidor->port());
    // Runs a given action while the message is up, before passing the request to the script that
    // checks its text.
    struct MensagemComColega : testsupport::DialogScript {
        std::function<void()> enquantoAberta;
        TModalResult messageDlg(const ui::MessageRequest& pedido) override
        {
            // The action is taken out before it runs, so a message raised during the action cannot
            // start it again.
            if (const auto acao = std::exchange(enquantoAberta, nullptr))
                acao();
            return DialogScript::messageDlg(pedido);
        }
    } mensagens;
    mensagens.expectMessage(QStringLiteral("arquivo recusado"), mrOk);
    // Both begin at -1, a value no count can give, so the checks fail if the action never runs.
    int janelasAbertas = -1, periodosDoColega = -1;
    mensagens.enquantoAberta = [&] {
        janelasAbertas = general::TelaAguarde::abertas();
        // The colleague's "G" save inserts no file row, so the trigger does not touch it. The next
        // menu number keeps its period apart from the refused one.
        colega.dm->SalvaPeriodo(1, 1, kMenuSemHistorico + 1, inicio, fim, QStringLiteral("G"), nullptr, QString(), false);
        periodosDoColega = colega.Conta(QStringLiteral("select count(*) from GER_PERIODO where MENU = %1").arg(kMenuSemHistorico + 1));
    };
    EXPECT_THROW(Salva(QStringLiteral("F"), Arquivo(QStringLiteral("EXPORT.TXT"), "x")), EAbort);
    EXPECT_EQ(mensagens.pending(), 0);
    EXPECT_EQ(janelasAbertas, 0);  // the wait window went before the message
    EXPECT_EQ(periodosDoColega, 1);
    EXPECT_EQ(ContaPeriodos(), 0);
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Periodos, ADownloadWritesOnlyTheStoredNamesOwnPartIntoTheFolder)
{
    const QString pasta = dir.file(QStringLiteral("saida"));
    QDir().mkpath(pasta);
    // The stored name may carry a path with either separator, and what follows the last one is
    // used. ".." and blanks leave no usable name, so nothing is written and the answer is empty.
    struct Caso {
        const char* nomeGuardado;
        const char* nomeEscrito;  // null: nothing written
    } casos[] = {
        {"FOLHA.TXT", "FOLHA.TXT"},
        {"..\\..\\FORA.TXT", "FORA.TXT"},
        {"C:\\Temp\\sub\\DENTRO.TXT", "DENTRO.TXT"},
        {"../ACIMA.TXT", "ACIMA.TXT"},
        {"..", nullptr},
        {"  ", nullptr},
    };
    int id = 900;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nomeGuardado);
        // Raised before use, so the first row is 901, the ID the last check of this test relies
        // on. The same number fills both ID columns, since both are written as %1.
        ++id;
        conexao.ExecutaDML(QStringLiteral("insert into GER_PERIODO_MOV_ARQ (ID, ID_PERIODO_MOVIMENTACAO, NOME_ARQUIVO, ARQUIVO) "
                                          "values (%1, %1, '%2', 'conteudo')")
                               .arg(id)
                               .arg(QString::fromLatin1(c.nomeGuardado)));
        // The folder given without its trailing separator gets one.
        const QString resposta = dm.BaixaArquivoPeriodo(id, pasta);
        if (!c.nomeEscrito) {
            EXPECT_EQ(resposta, QString());
            continue;
        }
        EXPECT_EQ(resposta, pasta + u'\\' + QString::fromLatin1(c.nomeEscrito));
        EXPECT_EQ(Texto(pasta + u'/' + QString::fromLatin1(c.nomeEscrito)), QStringLiteral("conteudo"));
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("FORA.TXT"))));
    // Taken as it stands from the folder saida, "../ACIMA.TXT" would have landed exactly here.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("ACIMA.TXT"))));
    // Row 901 holds FOLHA.TXT, a good name that was downloaded above, so the empty answer is due
    // to the blank folder alone.
    EXPECT_EQ(dm.BaixaArquivoPeriodo(901, QStringLiteral("   ")), QString());  // no folder: nothing
}

TEST_F(Periodos, TheDemoScreenHasItsFileAndItsConfigurationPeriod)
{
    const QString pasta = dir.file(QStringLiteral("demo"));
    QDir().mkpath(pasta);
    const TDateTime novembro = EncodeDate(2025, 11, 1), fimNovembro = EncodeDate(2025, 11, 30);
    EXPECT_EQ(dm.BuscaSituacaoPeriodo(1, 1, 60500, novembro, fimNovembro), QStringLiteral("F"));
    EXPECT_EQ(dm.BuscaSituacaoPeriodo(1, 1, 60500, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31)), QStringLiteral("A"));
    // This time the folder already ends in a backslash, and the returned path shows that no second
    // one is added.
    const QString baixado = dm.BaixaArquivoPeriodo(1, 1, 60500, novembro, fimNovembro, pasta + u'\\');
    EXPECT_EQ(baixado, pasta + QStringLiteral("\\FOLHA_202511.TXT"));
    EXPECT_TRUE(Texto(os::mapPath(baixado)).contains(QStringLiteral("1020,50")));  // the newer of the two saves
}

}  // namespace
}  // namespace geral

// ----------------------------------------------------------------------------
// The export-period configurations against the stand-in: the text a save
// records per control kind, the grid records as JSON, the change log in
// words, the previous configuration dropped, the two restores, the entry
// lookup and the configuration file in Windows-1252.

namespace geral {
namespace {

constexpr int kMenu = 7001;
constexpr int kPeriodo = 900;

// SetUp fills one control of each kind with known values, SalvaG stores them, Embaralha changes
// them and EsperaRestaurada checks that they came back. A control added to the screen needs a line
// in each of the three value lists, or its restore goes untested.
class ConfTela : public Geral {
protected:
    general::ExportacaoDemo tela;
    const TDateTime inicio = EncodeDate(2026, 11, 1);
    const TDateTime fim = EncodeDate(2026, 11, 30);
    // Rises with each save, so a later movement has a higher ID than the one before it.
    int proximoMovimento = 9001;

    void SetUp() override
    {
        // Both tables start empty, so the tests can count and select rows without filtering by
        // period.
        Sql(QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA"));
        Sql(QStringLiteral("delete from GER_PERIODO_MOV_LOG"));
        // SalvaG does not go through SalvaPeriodo, so nothing else would create the period that
        // its movements point to.
        Sql(QStringLiteral("insert into GER_PERIODO (ID, EMPRESA, REVENDA, MENU, DATA_INICIO, DATA_FIM, STATUS) values (%1, 1, 1, %2, %3, %4, 'A')")
                .arg(kPeriodo)
                .arg(kMenu)
                .arg(DataPSql(cliente.apl.BancoDados(), inicio), DataPSql(cliente.apl.BancoDados(), fim)));
        tela.edtNome->setText(QStringLiteral("abc"));
        tela.chkAtivo->setChecked(true);
        tela.rgTipo->setItemIndex(1);
        tela.clbLojas->setChecked(1, true);
        tela.cbxFormato->setCurrentIndex(2);
        tela.speDias->setValue(15);
        tela.dtpInicio->SetDate(EncodeDate(2026, 11, 3));
        tela.lstArquivos->addItems({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        tela.mmoObs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
        tela.edtCliente->SetText(QStringLiteral("77"));
        tela.adicionaItem(1, QStringLiteral("Pneu"), 10.5);
        // The line break inside the description is deliberate: the stored JSON is expected without
        // it.
        tela.adicionaItem(2, QStringLiteral("Óleo\r\n5W30"), 42);
    }

    // ASSERT returns only from this method. A failed statement marks the test as failed, but the
    // caller carries on.
    void Sql(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << conexao.GetMensagemErro().toStdString(); }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }
    // A "G" save of the period: its movement, then the configuration.
    int SalvaG()
    {
        // The ID is taken before the counter moves, so the movement row, the configuration and the
        // returned value share the same number.
        const int movimento = proximoMovimento++;
        Sql(QStringLiteral("insert into GER_PERIODO_MOVIMENTACAO (ID, ID_PERIODO, STATUS, USUARIO) values (%1, %2, 'G', 1)")
                .arg(movimento)
                .arg(kPeriodo));
        dm.gravaConfiguracaoTela(kPeriodo, movimento, &tela);
        return movimento;
    }
    // TIPO 'T' is the text with the controls' values; 'C' is a grid's records as JSON.
    QString Configuracao(int movimento, const QString& tipo)
    {
        return Texto(QStringLiteral("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = %1 and TIPO = '%2'")
                         .arg(movimento)
                         .arg(tipo));
    }
    // Gives each control a value other than the one from SetUp, so a restore that skips a control
    // is noticed.
    void Embaralha()
    {
        tela.edtNome->setText(QStringLiteral("outro"));
        tela.chkAtivo->setChecked(false);
        tela.rgTipo->setItemIndex(2);
        tela.clbLojas->setAllChecked(true);
        tela.cbxFormato->setCurrentIndex(0);
        tela.speDias->setValue(1);
        tela.dtpInicio->SetDate(EncodeDate(2020, 1, 1));
        tela.lstArquivos->clear();
        tela.mmoObs->setPlainText(QStringLiteral("x"));
        tela.edtCliente->SetText(QStringLiteral("1"));
        tela.cdsItens.EmptyDataSet();
    }
    void EsperaRestaurada()
    {
        EXPECT_EQ(tela.edtNome->text(), QStringLiteral("abc"));
        EXPECT_TRUE(tela.chkAtivo->isChecked());
        EXPECT_EQ(tela.rgTipo->itemIndex(), 1);
        // One digit per item, so only the second shop is checked, as in SetUp.
        EXPECT_EQ(tela.clbLojas->states(), QStringLiteral("010"));
        EXPECT_EQ(tela.cbxFormato->currentIndex(), 2);
        EXPECT_EQ(tela.speDias->value(), 15);
        EXPECT_EQ(tela.dtpInicio->Date(), EncodeDate(2026, 11, 3));
        EXPECT_EQ(ui::getValue(tela.lstArquivos).toStringList(), QStringList({"a.txt", "b.txt"}));
        // The memo is stored with CR LF but must come back with a plain LF, as the control holds
        // it.
        EXPECT_EQ(tela.mmoObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
        EXPECT_EQ(tela.edtCliente->Text(), QStringLiteral("77"));
        // A wrong count leaves the helper here, before any record is read.
        ASSERT_EQ(tela.cdsItens.RecordCount(), 2);
        tela.cdsItens.First();
        EXPECT_EQ(tela.cdsItens.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Pneu"));
        EXPECT_EQ(tela.cdsItens.FieldByName(QStringLiteral("VALOR")).AsFloat(), 10.5);
        // Restored records must not look like edits waiting to be saved.
        EXPECT_EQ(tela.cdsItens.ChangeCount(), 0);
    }
};

TEST_F(ConfTela, TheTextHoldsOneEntryPerValueAndTheGridItsRecords)
{
    const int mov = SalvaG();
    // An entry is name||value;; and a check list has one per item, with its index in brackets. The
    // file list ends each line with CR LF, the last one included, while the memo has breaks only
    // between its lines.
    EXPECT_EQ(Configuracao(mov, QStringLiteral("T")),
              QStringLiteral("edtNome||abc;;chkAtivo||True;;rgTipo||1;;clbLojas[0]||False;;clbLojas[1]||True;;clbLojas[2]||False;;"
                             "cbxFormato||2;;speDias||15;;dtpInicio||03/11/2026;;lstArquivos||a.txt\r\nb.txt\r\n;;"
                             "mmoObs||linha 1\r\nlinha 2;;edtCliente||77;;"));
    EXPECT_EQ(Texto(QStringLiteral("select CAMPO from GER_PERIODO_MOV_CONFTELA where TIPO = 'C'")), QStringLiteral("cdsItens"));
    // Field names come out in lower case, the whole number 42 keeps a decimal as 42.0, and the
    // line break inside the description is gone.
    EXPECT_EQ(Configuracao(mov, QStringLiteral("C")),
              QStringLiteral("[{\"codigo\":1,\"descricao\":\"Pneu\",\"valor\":10.5},{\"codigo\":2,\"descricao\":\"Óleo5W30\",\"valor\":42.0}]"));
    // The first save of a period has nothing to compare with.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_LOG")), 0);
}

TEST_F(ConfTela, ChangesSinceThePreviousSaveAreLoggedInWords)
{
    const int primeira = SalvaG();
    // The help keyword, trimmed, becomes the control's name in the log. The other controls have
    // none and appear under their object names.
    ui::setHelpKeyword(tela.edtNome, QStringLiteral(" Nome do arquivo "));
    tela.edtNome->setText(QStringLiteral("xyz"));
    tela.chkAtivo->setChecked(false);
    tela.rgTipo->setItemIndex(2);
    tela.clbLojas->setChecked(1, false);
    // No selection is logged as an empty text, which is why the last expected line ends after the
    // arrow.
    tela.cbxFormato->setCurrentIndex(-1);
    const int segunda = SalvaG();

    std::unique_ptr<TClientDataSet> log;
    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(conexao.RetornaDataset(ds, QStringLiteral("select CAMPO, VALOR_ANTERIOR, VALOR_ATUAL, TIPO, ID_PERIODO_MOVIMENTACAO "
                                                          "from GER_PERIODO_MOV_LOG order by ID")));
    // The query allocates the dataset and hands it back through ds; the unique_ptr frees it, even
    // if a later check leaves the test.
    log.reset(ds);
    // Indexes and flags are translated for the reader: rgTipo going from 1 to 2 reads Quinzenal to
    // Semanal, and a check list entry names its item.
    const QStringList esperado = {
        QStringLiteral("Nome do arquivo: abc -> xyz"),
        QStringLiteral("chkAtivo: Marcado -> Desmarcado"),
        QStringLiteral("rgTipo: Quinzenal -> Semanal"),
        QStringLiteral("clbLojas Item: Loja Norte: Marcado -> Desmarcado"),
        QStringLiteral("cbxFormato: Planilha -> "),
    };
    QStringList visto;
    for (log->First(); !log->Eof(); log->Next()) {
        visto << log->FieldByName(QStringLiteral("CAMPO")).AsString() + QStringLiteral(": ") +
                     log->FieldByName(QStringLiteral("VALOR_ANTERIOR")).AsString() + QStringLiteral(" -> ") +
                     log->FieldByName(QStringLiteral("VALOR_ATUAL")).AsString();
        EXPECT_EQ(log->FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("A"));
        // The differences are filed under the newer movement, not the one they were compared with.
        EXPECT_EQ(log->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO")).AsInteger(), segunda);
    }
    EXPECT_EQ(visto, esperado);
    // Only the latest save's configuration stays.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = %1").arg(primeira)), 0);
    // One 'T' row for the controls and one 'C' row for cdsItens.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = %1").arg(segunda)), 2);
}

TEST_F(ConfTela, BothRestoresBringTheScreenBackAndDifferOnControlsAddedLater)
{
    SalvaG();
    // These two controls are created after the save, so the stored text has no entry for them. The
    // screen is their parent and deletes them.
    auto* edtNovo = new QLineEdit(&tela);
    edtNovo->setObjectName(QStringLiteral("edtNovo"));
    auto* rgNovo = new TRadioGroup(&tela);
    rgNovo->setObjectName(QStringLiteral("rgNovo"));
    rgNovo->setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    Embaralha();
    edtNovo->setText(QStringLiteral("fica"));
    rgNovo->setItemIndex(2);
    // The plain restore leaves controls without an entry as they are and returns the radio group's
    // name; the line edit is not reported.
    EXPECT_EQ(dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim, &tela), QStringLiteral("rgNovo"));
    EsperaRestaurada();
    EXPECT_EQ(edtNovo->text(), QStringLiteral("fica"));
    EXPECT_EQ(rgNovo->itemIndex(), 2);

    Embaralha();
    dm.CarregaConfTelaPeriodoExt(1, 1, kMenu, inicio, fim, &tela);
    EsperaRestaurada();
    // The extended restore resets what has no entry: the edit is emptied and the radio group goes
    // to its first item.
    EXPECT_EQ(edtNovo->text(), QString());
    EXPECT_EQ(rgNovo->itemIndex(), 0);

    // Another period has no configuration: nothing changes.
    Embaralha();
    // A period is found by its exact dates, so an end one day later means another period.
    EXPECT_EQ(dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim + 1, &tela), QString());
    dm.CarregaConfTelaPeriodoExt(1, 1, kMenu, inicio, fim + 1, &tela);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("outro"));
}

TEST_F(ConfTela, ABadNumberStopsTheRestoreWhileTheExtendedOneGoesOn)
{
    const int mov = SalvaG();
    // The text is rewritten with two bad numbers, x and y, and without entries for chkAtivo and
    // edtCliente, to set the two restores apart.
    Sql(QStringLiteral("update GER_PERIODO_MOV_CONFTELA set CONFIGURACAO = "
                       "'edtNome||abc;;rgTipo||1;;cbxFormato||x;;speDias||y;;lstArquivos||z;;' "
                       "where ID_PERIODO_MOVIMENTACAO = %1 and TIPO = 'T'")
            .arg(mov));
    Embaralha();
    tela.lstArquivos->addItem(QStringLiteral("fica"));
    // The exception comes from speDias, so the entries before it are already applied and are not
    // undone.
    EXPECT_THROW(dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim, &tela), EConvertError);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("abc"));  // set before the bad value
    EXPECT_EQ(tela.rgTipo->itemIndex(), 1);
    EXPECT_EQ(tela.cbxFormato->currentIndex(), 0);  // a bad combo value is passed over
    EXPECT_EQ(tela.speDias->value(), 1);
    EXPECT_EQ(ui::getValue(tela.lstArquivos).toStringList(), QStringList({"fica"}));  // after it: untouched

    // Also clears the "fica" added above, so the list found afterwards comes from the extended
    // restore.
    Embaralha();
    dm.CarregaConfTelaPeriodoExt(1, 1, kMenu, inicio, fim, &tela);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("abc"));
    EXPECT_EQ(tela.speDias->value(), 1);  // ignored
    EXPECT_EQ(ui::getValue(tela.lstArquivos).toStringList(), QStringList({"z"}));
    EXPECT_EQ(tela.edtCliente->Text(), QString());  // no entry: emptied
    EXPECT_FALSE(tela.chkAtivo->isChecked());
}

TEST_F(ConfTela, ALongConfigurationIsKeptWhole)
{
    // The ending "fim" sits at characters 601 to 603, so a value cut short anywhere would be
    // noticed.
    const QString longo = QString(600, QLatin1Char('x')) + QStringLiteral("fim");
    tela.mmoObs->setPlainText(longo);
    SalvaG();
    Embaralha();
    dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim, &tela);
    EXPECT_EQ(tela.mmoObs->toPlainText(), longo);
    // edtCliente follows the memo in the stored text, so its value shows that nothing after the
    // long entry was lost either.
    EXPECT_EQ(tela.edtCliente->Text(), QStringLiteral("77"));
}

TEST_F(ConfTela, AnEntryIsFoundOnlyUnderItsOwnName)
{
    // A name must match from the start of an entry: "Valor" is not found inside "edtValor", and a
    // name without an entry gives an empty text. A last entry without ;; is read to the end, and
    // line breaks belong to the value.
    struct Caso {
        const char *nome, *config, *valor;
    } casos[] = {
        {"Valor", "edtValor||1;;Valor||2;;", "2"},
        {"edtValor", "edtValor||1;;Valor||2;;", "1"},
        {"Valor", "edtValor||1;;", ""},
        {"Valor", "Valor||sem fim", "sem fim"},
        {"lst", "lst||a\r\nb\r\n;;", "a\r\nb\r\n"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dm.LeValor(QString::fromUtf8(c.nome), QString::fromUtf8(c.config)), QString::fromUtf8(c.valor)) << c.config;
}

TEST_F(ConfTela, TheFileKeepsLineBreaksAsMarksInWindows1252)
{
    tela.edtNome->setText(QStringLiteral("exportação"));
    SalvaG();
    const QString arquivo = dir.path() + QStringLiteral("/conf.txt");
    // The last argument chooses whether the period's configuration rows are removed; here they
    // stay, since they are needed again further down.
    dm.GravaConfig(arquivo, 1, 1, kMenu, inicio, fim, &tela, true, false);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_TRUE(bytes.startsWith("[frmExportaDemo]\r\n")) << bytes.left(60).toStdString();
    // In Windows-1252 ç is E7 and ã is E3, one byte each, where UTF-8 would use two. The escape
    // \xE3 ends at the o because that is no hexadecimal digit; a letter from a to f there would
    // become part of it.
    EXPECT_TRUE(bytes.contains("\r\nComponents=edtNome||exporta\xE7\xE3o;;"));
    // The mark $|# stands in for the line break, so that the whole Components value fits on one
    // line of the file.
    EXPECT_TRUE(bytes.contains("mmoObs||linha 1$|#linha 2;;"));
    EXPECT_TRUE(bytes.contains("\r\ncdsItens=[{\"codigo\":1,"));
    // One break each for the section, Components and cdsItens lines. A break leaking from the memo
    // or the file list would raise the count.
    EXPECT_EQ(bytes.count("\r\n"), 3);

    Embaralha();
    // The values can come only from the file here, as the screen was changed just before; the
    // marks have to turn back into line breaks.
    dm.CarregaConfig(arquivo, &tela, true);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("exportação"));
    EXPECT_EQ(tela.mmoObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(tela.rgTipo->itemIndex(), 1);
    EXPECT_EQ(tela.cdsItens.RecordCount(), 2);

    // Writing with the tables cleaned removes the period's configuration rows.
    dm.GravaConfig(arquivo, 1, 1, kMenu, inicio, fim, &tela, false, true);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_CONFTELA")), 0);
    // A period without a "G" save writes no file.
    QFile::remove(arquivo);
    // The old file was removed first, so the check below tells whether this call wrote one.
    dm.GravaConfig(arquivo, 1, 1, kMenu, inicio, fim + 1, &tela, false, false);
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace geral
