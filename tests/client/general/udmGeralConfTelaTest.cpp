// The export-period configurations against the stand-in: the text a save
// records per control kind, the grid records as JSON, the change log in
// words, the previous configuration dropped, the two restores, the entry
// lookup and the configuration file in Windows-1252.
#include "tests/client/general/GeralFixture.h"

#include "client/components/EditSelRegistro.h"
#include "client/components/TDatePicker.h"
#include "client/general/ExportacaoDemo.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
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

// Menu of the period row that SetUp inserts. The restore and file calls below pass this menu with
// company 1, dealership 1 and the two dates, not the period's ID.
constexpr int kMenu = 7001;
constexpr int kPeriodo = 900;

// Fixture with one period and the demo screen holding known values. A test saves with SalvaG,
// overwrites the screen with Embaralha, restores it and compares with EsperaRestaurada, so those
// two and SetUp have to stay in step when a control is added.
class ConfTela : public Geral {
protected:
    general::ExportacaoDemo tela;
    const TDateTime inicio = EncodeDate(2026, 11, 1);
    // The end date is part of what identifies the period, so the tests pass fim + 1 (1 December
    // 2026) to ask for a period that has no saved configuration.
    const TDateTime fim = EncodeDate(2026, 11, 30);
    int proximoMovimento = 9001;

    void SetUp() override
    {
        // Both tables are emptied first because the tests count their rows, some without filtering
        // by movement.
        Sql(QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA"));
        Sql(QStringLiteral("delete from GER_PERIODO_MOV_LOG"));
        Sql(QStringLiteral("insert into GER_PERIODO (ID, EMPRESA, REVENDA, MENU, DATA_INICIO, DATA_FIM, STATUS) values (%1, 1, 1, %2, %3, %4, 'A')")
                .arg(kPeriodo)
                .arg(kMenu)
                .arg(DataPSql(cliente.apl.BancoDados(), inicio), DataPSql(cliente.apl.BancoDados(), fim)));
        tela.edtNome->setText(QStringLiteral("abc"));
        tela.chkAtivo->setChecked(true);
        tela.rgTipo->setItemIndex(1);
        // Checks only the second of three shops, which the saved text shows as False, True, False.
        tela.clbLojas->setChecked(1, true);
        tela.cbxFormato->setCurrentIndex(2);
        tela.speDias->setValue(15);
        tela.dtpInicio->SetDate(EncodeDate(2026, 11, 3));
        tela.lstArquivos->addItems({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        tela.mmoObs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
        tela.edtCliente->SetText(QStringLiteral("77"));
        tela.adicionaItem(1, QStringLiteral("Pneu"), 10.5);
        // The line break inside the description is deliberate: the saved JSON is expected to hold
        // "Óleo5W30", with the break dropped.
        tela.adicionaItem(2, QStringLiteral("Óleo\r\n5W30"), 42);
    }

    // A failed ASSERT returns from this helper only; the calling test goes on, with the failure
    // recorded together with the connection's error text.
    void Sql(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << conexao.GetMensagemErro().toStdString(); }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }
    // A "G" save of the period: its movement, then the configuration.
    int SalvaG()
    {
        // The counter goes up by one per save, so the first save of a test is movement 9001 and
        // the second 9002.
        const int movimento = proximoMovimento++;
        Sql(QStringLiteral("insert into GER_PERIODO_MOVIMENTACAO (ID, ID_PERIODO, STATUS, USUARIO) values (%1, %2, 'G', 1)")
                .arg(movimento)
                .arg(kPeriodo));
        // Reads the controls as they stand at this moment, so a test must change the screen before
        // calling SalvaG for the change to be part of the save.
        dm.gravaConfiguracaoTela(kPeriodo, movimento, &tela);
        return movimento;
    }
    // One movement has separate rows by type: 'T' holds the text of the controls and 'C' the
    // records of a grid as JSON.
    QString Configuracao(int movimento, const QString& tipo)
    {
        return Texto(QStringLiteral("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = %1 and TIPO = '%2'")
                         .arg(movimento)
                         .arg(tipo));
    }
    // Gives each control set in SetUp a value different from the one there, so that a control the
    // restore skips fails in EsperaRestaurada. It changes the screen only and saves nothing.
    void Embaralha()
    {
        tela.edtNome->setText(QStringLiteral("outro"));
        tela.chkAtivo->setChecked(false);
        tela.rgTipo->setItemIndex(2);
        // Checks all three shops against the saved "010", so a restore has to uncheck the first
        // and third and not merely check the second.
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
        // One digit per item, 1 for checked: "010" is the second shop alone.
        EXPECT_EQ(tela.clbLojas->states(), QStringLiteral("010"));
        EXPECT_EQ(tela.cbxFormato->currentIndex(), 2);
        EXPECT_EQ(tela.speDias->value(), 15);
        EXPECT_EQ(tela.dtpInicio->Date(), EncodeDate(2026, 11, 3));
        EXPECT_EQ(ui::getValue(tela.lstArquivos).toStringList(), QStringList({"a.txt", "b.txt"}));
        EXPECT_EQ(tela.mmoObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
        EXPECT_EQ(tela.edtCliente->Text(), QStringLiteral("77"));
        // A fatal check, because the lines after it read the first record.
        ASSERT_EQ(tela.cdsItens.RecordCount(), 2);
        tela.cdsItens.First();
        EXPECT_EQ(tela.cdsItens.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Pneu"));
        EXPECT_EQ(tela.cdsItens.FieldByName(QStringLiteral("VALOR")).AsFloat(), 10.5);
        // The restored records must count as loaded data, not as edits waiting to be applied.
        EXPECT_EQ(tela.cdsItens.ChangeCount(), 0);
    }
};

TEST_F(ConfTela, TheTextHoldsOneEntryPerValueAndTheGridItsRecords)
{
    const int mov = SalvaG();
    // Each entry is name||value;; in one string. A check list gives one entry per item with its
    // index in brackets. The list ends every line with CR LF, while the memo has CR LF only
    // between its lines, although it was set with a bare line feed.
    EXPECT_EQ(Configuracao(mov, QStringLiteral("T")),
              QStringLiteral("edtNome||abc;;chkAtivo||True;;rgTipo||1;;clbLojas[0]||False;;clbLojas[1]||True;;clbLojas[2]||False;;"
                             "cbxFormato||2;;speDias||15;;dtpInicio||03/11/2026;;lstArquivos||a.txt\r\nb.txt\r\n;;"
                             "mmoObs||linha 1\r\nlinha 2;;edtCliente||77;;"));
    EXPECT_EQ(Texto(QStringLiteral("select CAMPO from GER_PERIODO_MOV_CONFTELA where TIPO = 'C'")), QStringLiteral("cdsItens"));
    // Field names come out in lower case and the value 42 is written as 42.0, so this comparison
    // also fixes the number format.
    EXPECT_EQ(Configuracao(mov, QStringLiteral("C")),
              QStringLiteral("[{\"codigo\":1,\"descricao\":\"Pneu\",\"valor\":10.5},{\"codigo\":2,\"descricao\":\"Óleo5W30\",\"valor\":42.0}]"));
    // The first save of a period has nothing to compare with.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_LOG")), 0);
}

TEST_F(ConfTela, ChangesSinceThePreviousSaveAreLoggedInWords)
{
    const int primeira = SalvaG();
    // The help keyword, trimmed of its outer spaces, names the control in the log. The other
    // controls have none set here and are expected under their object names.
    ui::setHelpKeyword(tela.edtNome, QStringLiteral(" Nome do arquivo "));
    tela.edtNome->setText(QStringLiteral("xyz"));
    tela.chkAtivo->setChecked(false);
    tela.rgTipo->setItemIndex(2);
    tela.clbLojas->setChecked(1, false);
    // Index -1 leaves no format selected, so the log shows the old item's text and an empty new
    // value.
    tela.cbxFormato->setCurrentIndex(-1);
    const int segunda = SalvaG();

    std::unique_ptr<TClientDataSet> log;
    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(conexao.RetornaDataset(ds, QStringLiteral("select CAMPO, VALOR_ANTERIOR, VALOR_ATUAL, TIPO, ID_PERIODO_MOVIMENTACAO "
                                                          "from GER_PERIODO_MOV_LOG order by ID")));
    // The dataset comes back through a raw pointer; the unique_ptr takes it over so that it is
    // deleted when the test ends.
    log.reset(ds);
    // Radio and combo changes are logged by item text, not index: rgTipo going from 1 to 2 reads
    // Quinzenal -> Semanal. Controls left alone, such as speDias, must add no line.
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
        // The log rows belong to the save that found the difference, not to the one it was
        // compared with.
        EXPECT_EQ(log->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO")).AsInteger(), segunda);
    }
    EXPECT_EQ(visto, esperado);
    // Only the latest save's configuration stays.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = %1").arg(primeira)), 0);
    // Two rows: the text of type 'T' and the grid of type 'C'.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = %1").arg(segunda)), 2);
}

TEST_F(ConfTela, BothRestoresBringTheScreenBackAndDifferOnControlsAddedLater)
{
    SalvaG();
    // These two controls are created after the save, so the stored text has no entry for them. The
    // screen is their Qt parent and deletes them.
    auto* edtNovo = new QLineEdit(&tela);
    edtNovo->setObjectName(QStringLiteral("edtNovo"));
    auto* rgNovo = new TRadioGroup(&tela);
    rgNovo->setObjectName(QStringLiteral("rgNovo"));
    rgNovo->setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    Embaralha();
    edtNovo->setText(QStringLiteral("fica"));
    rgNovo->setItemIndex(2);
    // The result names the radio group that had no entry. The edit without one is not reported,
    // and both keep the values given just above.
    EXPECT_EQ(dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim, &tela), QStringLiteral("rgNovo"));
    EsperaRestaurada();
    EXPECT_EQ(edtNovo->text(), QStringLiteral("fica"));
    EXPECT_EQ(rgNovo->itemIndex(), 2);

    Embaralha();
    // The extended restore resets controls without an entry instead: the edit is emptied and the
    // radio group goes back to its first item.
    dm.CarregaConfTelaPeriodoExt(1, 1, kMenu, inicio, fim, &tela);
    EsperaRestaurada();
    EXPECT_EQ(edtNovo->text(), QString());
    EXPECT_EQ(rgNovo->itemIndex(), 0);

    // Another period has no configuration: nothing changes.
    Embaralha();
    EXPECT_EQ(dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim + 1, &tela), QString());
    dm.CarregaConfTelaPeriodoExt(1, 1, kMenu, inicio, fim + 1, &tela);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("outro"));
}

TEST_F(ConfTela, ABadNumberStopsTheRestoreWhileTheExtendedOneGoesOn)
{
    const int mov = SalvaG();
    // Replaces the saved text with one that has two bad numbers, x for the combo and y for the
    // spin box, followed by a valid list entry. The check box, memo and client have no entry at
    // all.
    Sql(QStringLiteral("update GER_PERIODO_MOV_CONFTELA set CONFIGURACAO = "
                       "'edtNome||abc;;rgTipo||1;;cbxFormato||x;;speDias||y;;lstArquivos||z;;' "
                       "where ID_PERIODO_MOVIMENTACAO = %1 and TIPO = 'T'")
            .arg(mov));
    Embaralha();
    // Embaralha has just cleared the list, so this item is the marker that shows whether the
    // restore got as far as lstArquivos.
    tela.lstArquivos->addItem(QStringLiteral("fica"));
    // Entries are applied in order: the combo's x is passed over, and the spin box's y raises the
    // error and ends the restore.
    EXPECT_THROW(dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim, &tela), EConvertError);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("abc"));  // set before the bad value
    EXPECT_EQ(tela.rgTipo->itemIndex(), 1);
    EXPECT_EQ(tela.cbxFormato->currentIndex(), 0);  // a bad combo value is passed over
    EXPECT_EQ(tela.speDias->value(), 1);
    EXPECT_EQ(ui::getValue(tela.lstArquivos).toStringList(), QStringList({"fica"}));  // after it: untouched

    Embaralha();
    dm.CarregaConfTelaPeriodoExt(1, 1, kMenu, inicio, fim, &tela);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("abc"));
    EXPECT_EQ(tela.speDias->value(), 1);  // ignored
    // The same text now reaches the entry after the bad number, and the list takes its one item.
    EXPECT_EQ(ui::getValue(tela.lstArquivos).toStringList(), QStringList({"z"}));
    EXPECT_EQ(tela.edtCliente->Text(), QString());  // no entry: emptied
    EXPECT_FALSE(tela.chkAtivo->isChecked());
}

TEST_F(ConfTela, ALongConfigurationIsKeptWhole)
{
    // 603 characters, with an ending of its own, so a value cut short cannot compare equal.
    const QString longo = QString(600, QLatin1Char('x')) + QStringLiteral("fim");
    tela.mmoObs->setPlainText(longo);
    SalvaG();
    Embaralha();
    dm.CarregaConfTelaPeriodo(1, 1, kMenu, inicio, fim, &tela);
    EXPECT_EQ(tela.mmoObs->toPlainText(), longo);
    // edtCliente comes after mmoObs in the saved text, so its value shows that what follows the
    // long entry survived too.
    EXPECT_EQ(tela.edtCliente->Text(), QStringLiteral("77"));
}

TEST_F(ConfTela, AnEntryIsFoundOnlyUnderItsOwnName)
{
    // A name must match a whole entry name: Valor is not found inside edtValor, and a missing
    // entry gives an empty string. A last entry without its ;; still gives its value, and line
    // breaks inside a value are kept.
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
    dm.GravaConfig(arquivo, 1, 1, kMenu, inicio, fim, &tela, true, false);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_TRUE(bytes.startsWith("[frmExportaDemo]\r\n")) << bytes.left(60).toStdString();
    // One byte each for ç and ã is what tells Windows-1252 from UTF-8, which would use two.
    EXPECT_TRUE(bytes.contains("\r\nComponents=edtNome||exporta\xE7\xE3o;;"));
    // The mark $|# stands in for the memo's line break, so the entry stays on the one Components
    // line.
    EXPECT_TRUE(bytes.contains("mmoObs||linha 1$|#linha 2;;"));
    EXPECT_TRUE(bytes.contains("\r\ncdsItens=[{\"codigo\":1,"));
    // Only three line breaks in the whole file, so those inside the list and memo values cannot
    // have been written raw.
    EXPECT_EQ(bytes.count("\r\n"), 3);

    // Overwrites the screen so that the values checked below can only have come from the file.
    Embaralha();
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
    dm.GravaConfig(arquivo, 1, 1, kMenu, inicio, fim + 1, &tela, false, false);
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace geral
