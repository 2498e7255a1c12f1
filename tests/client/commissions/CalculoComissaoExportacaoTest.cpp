// The payroll export of the calculation screen on the stand-in with the demo
// database: the target dialog, the files written by the layout of
// MCC_LAYOUT_ARQUIVO (bytes in Windows-1252, CR LF, fixed width or CSV), the
// schemes and rows that go out, and the rows of the payroll table MET_COMISSAO
// (one transaction per export; refusals stop it with the reason).
#include "client/commissions/CalculoComissao.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "client/components/TDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/ConexaoQueCai.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"
#include "tests/client/commissions/TelaComissaoFixture.h"
#include "tests/support/DatasRecusadas.h"
#include "tests/support/Mouse.h"

namespace {

TDateTime relogio()
{
    // 31/03/2025 14:25:36.789: the milliseconds must not reach the payroll table.
    return EncodeDateTime(2025, 3, 31, 14, 25, 36, 789);
}

// A layout field: NOME_CAMPO, TIPO, TAMANHO, DECIMAIS (selected, in list order).
struct Campo {
    const char* nome;
    const char* tipo;
    int tamanho;
    int decimais;
};

// A rule row of company 1, dealership 1.
struct Regra {
    int formula;
    int vendedor;
    int regra;
    const char* verba;
    const char* cpf;
    const char* nome;
    double comissao;
    double salario;
    const char* funcional = "0001000010";
    int quantidade = 0;  // TOTAL_QTDE
};

class Exportacao : public comissao::TelaComissao {
protected:
    void SetUp() override
    {
        TelaComissao::SetUp();
        SetClockSource(&relogio);
        apl.SetDataProcessamento(EncodeDate(2025, 4, 10));
        form = ui::createForm<TfrmCalculoComissao>(nullptr, &dm);
        form->show();
    }
    void TearDown() override
    {
        delete form.data();
        SetClockSource(nullptr);
        os::setExeDir(QString());
        TelaComissao::TearDown();
    }

    void layout(std::initializer_list<Campo> campos)
    {
        QString sql = QStringLiteral("delete from MCC_LAYOUT_ARQUIVO;");
        int ordem = 0;
        for (const Campo& c : campos) {
            ++ordem;
            sql += QStringLiteral("insert into MCC_LAYOUT_ARQUIVO (COD_CAMPO, NOME_CAMPO, DES_CAMPO, SELECIONADO, ORDEM, "
                                  "TAMANHO, TIPO, DECIMAIS) values (%1, '%2', '%2', 'S', %1, %3, '%4', %5);")
                       .arg(ordem)
                       .arg(QString::fromLatin1(c.nome))
                       .arg(c.tamanho)
                       .arg(QString::fromLatin1(c.tipo))
                       .arg(c.decimais);
        }
        // A field that is not chosen never shows.
        sql += QStringLiteral("insert into MCC_LAYOUT_ARQUIVO (COD_CAMPO, NOME_CAMPO, SELECIONADO, ORDEM, TAMANHO, TIPO, "
                              "DECIMAIS) values (99, 'NOME', 'N', 0, 10, 'S', 0);");
        comissao::ExecutaNoBanco(banco, sql);
    }

    // The result of a run: the schemes (marked or not) and their rule rows.
    void resultado(const QList<QPair<int, bool>>& formulas, const QList<Regra>& regras, int periodo = 202503)
    {
        commissions::CalculationEngine& m = form->motor();
        m.CarregaFormulas(QStringLiteral("L"));
        for (const auto& [codigo, marcada] : formulas) {
            m.cdsFormula.Append();
            m.cdsFormula.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
            m.cdsFormula.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
            m.cdsFormula.FieldByName(QStringLiteral("FORMULA")).SetAsInteger(codigo);
            m.cdsFormula.FieldByName(QStringLiteral("EXECUTA")).SetAsString(marcada ? QStringLiteral("S") : QStringLiteral("N"));
            m.cdsFormula.Post();
        }
        m.cdsRegraComissao.Close();
        m.PreparaDataset(m.cdsRegraComissao, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA"));
        TClientDataSet& r = m.cdsRegraComissao;
        for (const Regra& g : regras) {
            r.Append();
            r.FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(periodo);
            r.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
            r.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
            r.FieldByName(QStringLiteral("COD_COMISSAO")).SetAsInteger(g.formula);
            r.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(g.vendedor);
            r.FieldByName(QStringLiteral("COD_REGRA")).SetAsInteger(g.regra);
            r.FieldByName(QStringLiteral("VERBA")).SetAsString(QString::fromUtf8(g.verba));
            r.FieldByName(QStringLiteral("CPF")).SetAsString(QString::fromUtf8(g.cpf));
            r.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf8(g.nome));
            r.FieldByName(QStringLiteral("COD_FUNCIONAL")).SetAsString(QString::fromUtf8(g.funcional));
            r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).SetAsFloat(g.comissao);
            r.FieldByName(QStringLiteral("TOTAL_SALARIO")).SetAsFloat(g.salario);
            r.FieldByName(QStringLiteral("TOTAL_QTDE")).SetAsInteger(g.quantidade);
            r.Post();
        }
    }

    // Exports to a file through the dialogs: the target button, then the
    // name (typed over the export folder), then the closing message.
    void exportaArquivo(const char* botao, const QString& nome, const QString& mensagem = QStringLiteral("gerado."))
    {
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao(botao));
        dialogos.expectForm(QStringLiteral("frmArquivo"), [nome](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(nome);
            return testsupport::clicaBotao("btnOkArquivo")(d);
        });
        dialogos.expectMessage(mensagem, mrOk);
        form->btnExportarTodosClick();
    }

    // Exports to the payroll table with the due date picked and the entry
    // date left empty (the processing date).
    void exportaOnline(const QString& mensagem, TDateTime vencimento = EncodeDate(2025, 4, 5))
    {
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
        dialogos.expectForm(QStringLiteral("frmDatas"), [vencimento](QDialog* d) {
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->SetDate(vencimento);
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->Clear();
            return testsupport::clicaBotao("btnOkDatas")(d);
        });
        dialogos.expectMessage(mensagem, mrOk);
        form->btnExportarTodosClick();
    }

    // The payroll rows as "CPF VDB value CONTRATO UNIDADE", ordered.
    QStringList linhasFolha()
    {
        TClientDataSet* ds = nullptr;
        conexao.RetornaDataset(ds, QStringLiteral("select CPF, VDB, QUANTIDADEVALOR, CONTRATO, UNIDADE, TIPOLANCAMENTO, "
                                                  "ORIGEMLANCAMENTO, OPERADOR from MET_COMISSAO order by CPF, VDB, "
                                                  "QUANTIDADEVALOR"));
        std::unique_ptr<TClientDataSet> dono(ds);
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << QStringList{ds->Fields(0).AsString(), ds->Fields(1).AsString(), FormatFloat(QStringLiteral("0.00"), ds->Fields(2).AsFloat()),
                               ds->Fields(3).AsString(), ds->Fields(4).AsString(), ds->Fields(5).AsString(),
                               ds->Fields(6).AsString(), ds->Fields(7).AsString()}
                       .join(u' ');
        return out;
    }

    QPointer<TfrmCalculoComissao> form;
};

TEST_F(Exportacao, TextAndCsvFilesFollowTheLayoutByteForByte)
{
    struct Caso {
        const char* nome;
        const char* botao;
        std::initializer_list<Campo> campos;
        QList<Regra> regras;
        QByteArray esperado;
    };
    const QList<Caso> casos = {
        {"implied decimals, sign inside the width", "btnFolhaTexto",
         {{"VERBA", "N", 4, 0}, {"TOTAL_COMISSAO", "D", 10, 2}},
         {{901, 1, 1, "12", "11111111111", "A", 1234.5, 1}, {901, 2, 1, "12", "11111111111", "B", -12.3, 1}},
         "00120000123450\r\n0012-000001230\r\n"},
        {"a value too wide is written whole", "btnFolhaTexto",
         {{"TOTAL_COMISSAO", "D", 5, 2}, {"VERBA", "S", 3, 0}},
         {{901, 1, 1, "7", "11111111111", "A", 100000, 1}},
         "10000000" "7  \r\n"},
        {"no room for the whole part leaves the field out", "btnFolhaTexto",
         {{"NOME", "S", 4, 0}, {"TOTAL_COMISSAO", "D", 2, 2}, {"TOTAL_SALARIO", "D", 3, 2}},
         {{901, 1, 1, "7", "11111111111", "ANA", 5, 0.5}, {901, 2, 1, "7", "11111111111", "BIA", 5, -0.5}},
         "ANA 050\r\nBIA \r\n"},
        // A commission of 0.30 on a sale and its returns of 0.10 and 0.20, summed
        // as the calculators sum them: 0.30 - 0.10 - 0.20 leaves -2.8e-17, written
        // 0,00 without a sign, so the field keeps its whole width (10 and 3
        // places) and the next field its place.
        {"a total that cancels out to a tiny negative keeps the width", "btnFolhaTexto",
         {{"TOTAL_COMISSAO", "D", 10, 2}, {"TOTAL_SALARIO", "D", 3, 2}, {"VERBA", "S", 3, 0}},
         {{901, 1, 1, "7", "11111111111", "ANA", 0.30 - 0.10 - 0.20, 0.30 - 0.10 - 0.20}},
         "0000000000" "000" "7  \r\n"},
        {"CSV: a total that cancels out to a tiny negative is written", "btnFolhaCSV",
         {{"TOTAL_SALARIO", "D", 3, 2}, {"VERBA", "S", 3, 0}},
         {{901, 1, 1, "7", "11111111111", "ANA", 0, 0.30 - 0.10 - 0.20}},
         "1;0,00;7  ;\r\n"},
        {"accented names in the ANSI code page, long texts cut", "btnFolhaTexto",
         {{"NOME", "S", 6, 0}, {"COD_FUNCIONAL", "N", 4, 0}},
         {{901, 1, 1, "7", "11111111111", "JOSÉ", 1, 1, "12"}, {901, 2, 1, "7", "11111111111", "CONCEIÇÃO", 1, 1, "123456"}},
         "JOS\xC9  0012\r\nCONCEI1234\r\n"},
        // A month of returns: quantities -1, -12 and 5 in 3 places.
        {"a negative whole number is written sign first, then its zeros", "btnFolhaTexto",
         {{"TOTAL_QTDE", "N", 3, 0}, {"VERBA", "S", 2, 0}},
         {{901, 1, 1, "7", "11111111111", "A", 1, 1, "1", -1}, {901, 2, 1, "7", "11111111111", "B", 1, 1, "1", -12},
          {901, 3, 1, "7", "11111111111", "C", 1, 1, "1", 5}},
         "-017 \r\n-127 \r\n0057 \r\n"},
        {"CSV: a negative whole number keeps its sign", "btnFolhaCSV",
         {{"TOTAL_QTDE", "N", 3, 0}, {"VERBA", "S", 2, 0}},
         {{901, 1, 1, "7", "11111111111", "A", 1, 1, "1", -1}, {901, 2, 1, "7", "11111111111", "B", 1, 1, "1", 5}},
         "1;-1;7 ;\r\n1;5;7 ;\r\n"},
        // A Verba that is no whole number ("X1") is written as given, never as
        // 0 nor with the zeros the text file's width puts in front of it.
        {"CSV: dealership first, whole numbers, CPF zeros kept, grouped decimals", "btnFolhaCSV",
         {{"CPF", "N", 11, 0}, {"VERBA", "N", 5, 0}, {"NOME", "S", 3, 0}, {"TOTAL_COMISSAO", "D", 12, 2},
          {"TOTAL_SALARIO", "D", 1, 1}},
         {{901, 1, 1, "00123", "01234567890", "ANA", 1234.5, 1}, {901, 2, 1, "X1", "00000000191", "BIA", -0.5, 1}},
         "1;01234567890;123;ANA;1.234,50;\r\n1;00000000191;X1;BIA;-0,50;\r\n"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        layout(c.campos);
        resultado({{901, true}}, c.regras);
        const QString arquivo = dir.file(QStringLiteral("folha%1.txt").arg(++n));
        exportaArquivo(c.botao, arquivo);
        EXPECT_EQ(testsupport::readFile(arquivo), c.esperado) << c.nome;
    }
}

// A name holding the CSV separator, a quote, a line break or a character
// the code page lacks (outside the basic plane: one '?') neither splits the
// record nor moves the fields after it: ";" and the line break are written as
// blanks in both files, the quote stays, and the width of the fixed-width
// field is counted on what is written. Amounts by hand: 10,05 in 6 places with
// 2 decimals is 0010,05 without the comma; 0,01 is 000001; 123,45 is 012345.
TEST_F(Exportacao, ANameNeverSplitsOrShiftsARecord)
{
    layout({{"NOME", "S", 8, 0}, {"VERBA", "N", 3, 0}, {"TOTAL_COMISSAO", "D", 6, 2}});
    const QList<Regra> regras = {
        {901, 1, 1, "12", "11111111111", "AN;\"B", 10.05, 1},
        {901, 2, 1, "7", "11111111111", "BIA\r\nCRUZ", 0.01, 1},
        {901, 3, 1, "12", "11111111111", "\xF0\xA0\xAE\xB7" "ANA", 123.45, 1},  // U+20BB7, a CJK ideograph
    };
    const struct {
        const char* botao;
        QByteArray esperado;
    } casos[] = {
        {"btnFolhaTexto", "AN \"B   012001005\r\n"
                          "BIA  CRU007000001\r\n"
                          "?ANA    012012345\r\n"},
        {"btnFolhaCSV", "1;AN \"B   ;12;10,05;\r\n"
                        "1;BIA  CRU;7;0,01;\r\n"
                        "1;?ANA    ;12;123,45;\r\n"},
    };
    for (const auto& c : casos) {
        resultado({{901, true}}, regras);
        const QString arquivo = dir.file(QStringLiteral("%1.txt").arg(QString::fromLatin1(c.botao)));
        exportaArquivo(c.botao, arquivo);
        EXPECT_EQ(testsupport::readFile(arquivo), c.esperado) << c.botao;
    }
}

// An export with no entry to write says why and asks for no file name or
// dates, for every target: no result yet, or no marked scheme with rule rows
// shown (as right after paying, which clears the marks).
TEST_F(Exportacao, WithNothingToExportNoFileIsMadeAndTheReasonIsShown)
{
    layout({{"NOME", "S", 4, 0}});
    const struct {
        const char* nome;
        QList<QPair<int, bool>> formulas;
        QList<Regra> regras;
        const char* mensagem;
        bool antes = false;  // said before the target is asked
    } casos[] = {
        {"no result", {{901, true}}, {}, "Cálculo não executado.\rPara continuar execute o cálculo das comissões."},
        {"no marked scheme", {{901, false}}, {{901, 1, 1, "7", "11111111111", "A", 10, 10}},
         "O campo código da fórmula  deve ser preenchido.", true},
        {"marked without rows", {{901, false}, {902, true}}, {{901, 1, 1, "7", "11111111111", "A", 10, 10}},
         "Não há informações para exportar."},
    };
    for (const auto& c : casos) {
        resultado(c.formulas, c.regras);
        for (const char* botao : {"btnFolhaTexto", "btnFolhaCSV", "btnFolhaOnline"}) {
            if (!c.antes)
                dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao(botao));
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
            form->btnExportarTodosClick();
            EXPECT_EQ(dialogos.asked().last().type, mtWarning) << c.nome << " " << botao;
        }
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.txt"), QStringLiteral("*.csv")}).isEmpty());
}

// Only marked schemes go out, all their rows, except a scheme whose rows the
// display filter hides all. The export puts the display filter back as it
// found it, whatever "Mostrar Vendedores com Comissão Zerada" says, so the
// grid keeps showing what it showed and a CSV file exported right after the
// text file holds the same entries.
TEST_F(Exportacao, OnlyMarkedSchemesGoOutAndTwoExportsWriteTheSameRows)
{
    layout({{"VENDEDOR", "N", 2, 0}, {"TOTAL_SALARIO", "D", 4, 0}});
    const QString semZerados = QStringLiteral("(TOTAL_SALARIO <> 0)");
    const struct {
        const char* nome;
        bool mostrarZerados;
        QString filtro;  // the display filter before the exports; empty: none
        QByteArray texto, csv;
    } casos[] = {
        // 901: one zero row among others; 902: only zero rows; 903: not marked.
        {"zeros hidden by the box, none by the display", false, QString(), "010010\r\n020000\r\n030000\r\n",
         "1;1;10;\r\n1;2;0;\r\n1;3;0;\r\n"},
        {"zeros hidden by both", false, semZerados, "010010\r\n020000\r\n", "1;1;10;\r\n1;2;0;\r\n"},
        {"zeros shown by both", true, QString(), "010010\r\n020000\r\n030000\r\n",
         "1;1;10;\r\n1;2;0;\r\n1;3;0;\r\n"},
        {"zeros shown by the box, hidden by the display", true, semZerados, "010010\r\n020000\r\n",
         "1;1;10;\r\n1;2;0;\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        resultado({{901, true}, {902, true}, {903, false}},
                  {{901, 1, 1, "7", "11111111111", "A", 0, 10}, {901, 2, 1, "7", "11111111111", "B", 0, 0}, {902, 3, 1, "7", "11111111111", "C", 0, 0},
                   {903, 4, 1, "7", "11111111111", "D", 0, 40}});
        form->chkMostrarZerados->setChecked(c.mostrarZerados);
        TClientDataSet& regras = form->motor().cdsRegraComissao;
        regras.SetFilter(c.filtro);
        regras.SetFiltered(!c.filtro.isEmpty());
        const QString texto = dir.file(QStringLiteral("folha.txt"));
        exportaArquivo("btnFolhaTexto", texto);
        EXPECT_EQ(testsupport::readFile(texto), c.texto);
        EXPECT_EQ(regras.Filtered(), !c.filtro.isEmpty());
        EXPECT_EQ(regras.Filter(), c.filtro);
        const QString csv = dir.file(QStringLiteral("folha.csv"));
        exportaArquivo("btnFolhaCSV", csv);
        EXPECT_EQ(testsupport::readFile(csv), c.csv);
        EXPECT_EQ(regras.Filtered(), !c.filtro.isEmpty());
        EXPECT_EQ(regras.Filter(), c.filtro);
    }
}

TEST_F(Exportacao, TheCloseBoxMeansTextFileAndAnEmptyNameTakesTheDateWithoutSlashes)
{
    layout({{"VERBA", "S", 2, 0}});
    resultado({{901, true}}, {{901, 1, 1, "7", "11111111111", "A", 0, 10}});
    os::setExeDir(dir.path());
    apl.SetDirArquivosExportacao(QString());
    // The close box (a rejected dialog) leads to the file name, as "Arquivo Texto".
    dialogos.expectForm(QStringLiteral("frmFolha"), [](QDialog* d) {
        d->reject();
        return d->result();
    });
    dialogos.expectForm(QStringLiteral("frmArquivo"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Diretório/Nome do Arquivo Exportação para Folha");
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->text(), u"");
        return testsupport::clicaBotao("btnOkArquivo")(d);
    });
    // The message names the folder the file went to (beside the program).
    const QString aoLado = QDir(dir.path()).filePath(QStringLiteral("ArquivoFolha_31-03-2025.txt"));
    dialogos.expectMessage(QStringLiteral("Arquivo Texto [%1] gerado.").arg(aoLado), mrOk);
    form->btnExportarTodosClick();
    EXPECT_EQ(testsupport::readFile(aoLado), QByteArray("7 \r\n"));

    // With an export folder, the edit starts on it: OK on the folder, or on an
    // emptied edit, writes the file of the day there and says so, naming it a
    // CSV file.
    const QString pasta = dir.file(QStringLiteral("exporta"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    apl.SetDirArquivosExportacao(pasta);
    const QString naPasta = QDir(pasta).filePath(QStringLiteral("ArquivoFolha_31-03-2025.csv"));
    for (const bool apaga : {false, true}) {
        QFile::remove(naPasta);
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaCSV"));
        dialogos.expectForm(QStringLiteral("frmArquivo"), [pasta, apaga](QDialog* d) {
            QLineEdit* edit = d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"));
            EXPECT_EQ(edit->text(), pasta);
            if (apaga)
                edit->clear();
            return testsupport::clicaBotao("btnOkArquivo")(d);
        });
        dialogos.expectMessage(QStringLiteral("Arquivo CSV [%1] gerado.").arg(naPasta), mrOk);
        form->btnExportarTodosClick();
        EXPECT_TRUE(QFile::exists(naPasta)) << apaga;
    }
    apl.SetDirArquivosExportacao(QString());

    // Cancelling the name ends the export; a name that cannot be created is an error.
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaCSV"));
    dialogos.expectForm(QStringLiteral("frmArquivo"), testsupport::clicaBotao("btnCancelaArquivo"));
    form->btnExportarTodosClick();
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaCSV"));
    dialogos.expectForm(QStringLiteral("frmArquivo"), [this](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(dir.file(QStringLiteral("nao/existe/f.csv")));
        return testsupport::clicaBotao("btnOkArquivo")(d);
    });
    dialogos.expectMessage(QStringLiteral("Não foi possível criar o arquivo"), mrOk);
    form->btnExportarTodosClick();
    // The panels are back on the screen, hidden.
    for (QFrame* p : {form->pnlFolha, form->pnlArquivo, form->pnlDatas}) {
        EXPECT_EQ(p->parentWidget(), form->tabLegenda);
        EXPECT_FALSE(p->isVisibleTo(form->tabLegenda));
    }
}

TEST_F(Exportacao, ALayoutFieldTheRuleRowsLackStopsTheFileWithItsError)
{
    layout({{"VERBA", "S", 2, 0}, {"SEM_CAMPO", "S", 2, 0}});
    resultado({{901, true}}, {{901, 1, 1, "7", "11111111111", "A", 0, 10}});
    const QString arquivo = dir.file(QStringLiteral("folha.txt"));
    exportaArquivo("btnFolhaTexto", arquivo, QStringLiteral("Erro na Geração do Arquivo"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(Exportacao, PayrollTableRowsAddUpPerCpfAndItemAndASecondExportReplacesThem)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
    // Salesperson 1 has two rules on item 12 in scheme 901 (100,25 + 0,50 =
    // 100,75), one on item 7, and one on item 12 in scheme 902 (0,50): an
    // entry of its own, as it pays another scheme. Salesperson 2 a CPF that
    // begins with zeros and a functional code that is not a number.
    resultado({{901, true}, {902, true}},
              {{901, 1, 1, "12", "12345678901", "A", 100.25, 1}, {901, 1, 2, "7", "12345678901", "A", 5, 1},
               {901, 1, 4, "0012", "12345678901", "A", 0.5, 1}, {902, 1, 3, "12", "12345678901", "A", 0.5, 1},
               {901, 2, 1, "0012", "00000000987", "B", 40, 1, "UN01ABCDEF"}});
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    const QStringList esperado = {
        "00000000987 12 40,00 0 UN01 1 I Zelt",
        "12345678901 7 5,00 10 0001 1 I Zelt",
        "12345678901 12 0,50 10 0001 1 I Zelt",
        "12345678901 12 100,75 10 0001 1 I Zelt",
    };
    EXPECT_EQ(linhasFolha(), esperado);
    // The dates: the due date picked, the entry date the processing date, both
    // at the export's time of day in whole seconds; 902's entry of the same
    // CPF and item, whose key 901's holds, a second later.
    const auto naHora = [this](int segundo) {
        return Conta(QStringLiteral("select count(*) from MET_COMISSAO where DATAVENCIMENTO = %1 and DATALANCAMENTO = %2")
                         .arg(double(EncodeDateTime(2025, 4, 5, 14, 25, segundo, 0)), 0, 'g', 17)
                         .arg(double(EncodeDateTime(2025, 4, 10, 14, 25, segundo, 0)), 0, 'g', 17));
    };
    EXPECT_EQ(naHora(36), 3);
    EXPECT_EQ(naHora(37), 1);

    // The same dates again: the rows are found and rewritten, not added to.
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_EQ(linhasFolha(), esperado);
}

// The payroll table holds the amounts to the cent, as the paid tables and the
// files write them, not the remainders of binary sums.
TEST_F(Exportacao, PayrollTableAmountsAreWholeCents)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
    // Two rules of one salesperson on item 12: 0.10 + 0.70 = 0.80 (the binary
    // sum is 0.7999999999999999). Two rules of another with a fraction of a
    // cent each: 0.336 is paid and written 0.34, so 0.34 + 0.34 = 0.68 (not
    // 0.672).
    resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 0.10, 1},
                              {901, 1, 2, "12", "12345678901", "A", 0.70, 1},
                              {901, 2, 1, "12", "22222222222", "B", 0.336, 1},
                              {901, 2, 2, "12", "22222222222", "B", 0.336, 1}});
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO where CPF = '12345678901' and QUANTIDADEVALOR = 0.8")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO where CPF = '22222222222' and QUANTIDADEVALOR = 0.68")), 1);
}

TEST_F(Exportacao, ARefusedPayrollRowStopsTheExportWithItsReasonAndLeavesTheTableAsItWas)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
    struct Caso {
        const char* nome;
        Regra ultima;  // after a good row of salesperson 1
        const char* mensagem;  // the whole closing message
    };
    comissao::ExecutaNoBanco(banco, QStringLiteral("CREATE TRIGGER recusa_folha BEFORE INSERT ON MET_COMISSAO "
                                                   "WHEN NEW.CPF = '55555555555' BEGIN SELECT RAISE(ABORT, 'CPF bloqueado'); END;"
                                                   "CREATE TRIGGER folha_ocupada BEFORE INSERT ON MET_COMISSAO "
                                                   "WHEN NEW.CPF = '66666666666' BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
    const QList<Caso> casos = {
        // The table's item column is a number: a refusal naming the rule, as
        // every target refuses a rule without an item.
        {"item that is no number", {901, 2, 1, "7)or(", "22222222222", "B", 1, 1},
         "Estas regras estão sem Verba válida (o código da verba da folha) no cadastro de regras:\rregra 1: Verba "
         "\"7)or(\" não é um número\rCorrija a Verba no cadastro de regras e execute o cálculo novamente.\rNada foi "
         "exportado."},
        // A salesperson without a CPF is a refusal, not a failure: said as every
        // target says it.
        {"no CPF", {901, 2, 1, "12", "000", "BRUNO", 1, 1},
         "Estes vendedores estão sem CPF válido (11 dígitos) no cadastro de usuários:\r2 - BRUNO: sem CPF\rCorrija o CPF no "
         "cadastro de usuários e execute o cálculo novamente.\rNada foi exportado."},
        {"blank CPF", {901, 2, 1, "12", " ", "BRUNO", 1, 1},
         "Estes vendedores estão sem CPF válido (11 dígitos) no cadastro de usuários:\r2 - BRUNO: sem CPF\rCorrija o CPF no "
         "cadastro de usuários e execute o cálculo novamente.\rNada foi exportado."},
        {"the server refuses the row", {901, 2, 1, "12", "55555555555", "B", 1, 1}, "Erro na Atualização Online !\r\nCPF bloqueado"},
        // The engine's own text never: a busy database is said so.
        {"the database busy", {901, 2, 1, "12", "66666666666", "B", 1, 1},
         "Erro na Atualização Online !\r\nO banco de dados está ocupado com outro processo. Tente novamente."},
    };
    for (const Caso& c : casos) {
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 1}, c.ultima});
        exportaOnline(QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogos.asked().last().text, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO")), 0) << c.nome;
    }
    // Once the row is right the same export goes through.
    resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 1}, {901, 2, 1, "12", "22222222222", "B", 1, 1}});
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO")), 2);
}

// The screen with the web integration recorded instead of run.
class TelaHumanus : public TfrmCalculoComissao {
public:
    using TfrmCalculoComissao::TfrmCalculoComissao;
    int integracoes = 0;
    void btnHumanusWebServClick() override { ++integracoes; }
};

TEST_F(Exportacao, TheWebIntegrationButtonRunsTheIntegrationAndEndsTheExport)
{
    std::unique_ptr<TelaHumanus> tela(ui::createForm<TelaHumanus>(nullptr, &dm));
    // One scheme ticked: with none, the export says so before the target.
    TClientDataSet& lista = tela->motor().cdsFormula;
    tela->motor().CarregaFormulas(QStringLiteral("L"));
    lista.Append();
    lista.FieldByName(QStringLiteral("FORMULA")).SetAsInteger(901);
    lista.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
    lista.Post();
    dialogos.expectForm(QStringLiteral("frmFolha"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Tipo de Folha");
        return testsupport::clicaBotao("btnHumanusWebServ")(d);
    });
    tela->btnExportarTodosClick();
    EXPECT_EQ(tela->integracoes, 1);
    EXPECT_EQ(tela->iLcTipo, 5);
}

TEST_F(Exportacao, CancellingTheDatesEndsTheExportWithoutWriting)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
    resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 1}});
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
    dialogos.expectForm(QStringLiteral("frmDatas"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Datas para Exportação Folha Online");
        return testsupport::clicaBotao("btnCancelaDatas")(d);
    });
    form->btnExportarTodosClick();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO")), 0);
}

// The due date is the day the user put in, never another: a text that is no
// date (31/02/2025 typed) or a day before 1900 is refused by name when the
// dates panel is closed with OK, and the panel opens again (the processing
// date is not taken in its place); a day pasted is read whole, by Ctrl+V
// ("10/1/2025" is 10 January 2025) as by the middle button into the emptied
// date ("10012026" is 10 January 2026).
TEST_F(Exportacao, TheDueDateIsTheDayPutInOrItIsRefused)
{
    enum class Via { Digitado, CtrlV, Meio };
    const auto datas = [](const QString& vencimento, Via via) {
        return [vencimento, via](QDialog* d) {
            TMaskEdit* edit = d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->Edit();
            edit->selectAll();
            switch (via) {
            case Via::CtrlV:
                QGuiApplication::clipboard()->setText(vencimento);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                break;
            case Via::Meio:
                QTest::keyClick(edit, Qt::Key_Delete);
                testsupport::colaPeloMeio(edit, vencimento);
                break;
            case Via::Digitado: QTest::keyClicks(edit, vencimento); break;
            }
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->Clear();
            return testsupport::clicaBotao("btnOkDatas")(d);
        };
    };
    const struct {
        const char* nome;
        QString colado;
        Via via;
        QDate dia;
    } casos[] = {
        {"Ctrl+V", QStringLiteral("10/1/2025"), Via::CtrlV, QDate(2025, 1, 10)},
        {"the middle button", QStringLiteral("10012026"), Via::Meio, QDate(2026, 1, 10)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 1}});
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
        dialogos.expectForm(QStringLiteral("frmDatas"), datas(QStringLiteral("31022025"), Via::Digitado));
        dialogos.expectMessage(QStringLiteral("'31/02/2025' não é uma data válida"), mrOk);
        dialogos.expectForm(QStringLiteral("frmDatas"), datas(QStringLiteral("25121899"), Via::Digitado));
        dialogos.expectMessage(QStringLiteral("'25/12/1899' não é uma data válida: o ano deve ser de 1900 em diante"), mrOk);
        dialogos.expectForm(QStringLiteral("frmDatas"), datas(c.colado, c.via));
        dialogos.expectMessage(QStringLiteral("Atualização Online Efetuada com Sucesso !"), mrOk);
        form->btnExportarTodosClick();
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO")), 1);
        const TDateTime dia = EncodeDate(c.dia.year(), c.dia.month(), c.dia.day());
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO where DATAVENCIMENTO >= %1 and DATAVENCIMENTO < %2")
                            .arg(dia)
                            .arg(dia + 1)),
                  1);
    }
}

// The export's dates panel takes every way a date comes in as the other
// date edits do: a text that is no date is refused by name in one warning;
// pasted, the date shown stays; typed, the date is left empty (never the
// day it held), and neither Return nor Tab closes the panel with it.
TEST_F(Exportacao, TheExportDatesRefuseEveryTextThatIsNoDateByEveryWayIn)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
    resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 1}});
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
    dialogos.expectForm(QStringLiteral("frmDatas"), [this](QDialog* d) {
        d->show();
        QApplication::setActiveWindow(d);
        for (const char* nome : {"edtDtaVencimento", "edtDtaLancamento"}) {
            SCOPED_TRACE(nome);
            auto* data = d->findChild<TDatePicker*>(QString::fromLatin1(nome));
            data->SetDate(EncodeDate(2025, 4, 30));
            testsupport::recusaCadaData(
                dialogos, data, [d] { EXPECT_TRUE(d->isVisible()); }, testsupport::TextoDigitadoRecusado::FicaSemData);
        }
        return testsupport::clicaBotao("btnCancelaDatas")(d);
    });
    form->btnExportarTodosClick();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO")), 0);
}

// The export's dialogs, panels of the screen lent to a dialog of their own
// size, open at least as wide as their captions: "Datas para Exportação
// Folha Online" is read whole in the title bar, beside its buttons.
TEST_F(Exportacao, TheExportDialogsAreAtLeastAsWideAsTheirCaptions)
{
    resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 1}});
    QMap<QString, int> larguras;
    const auto mede = [&larguras](const char* botao) {
        return [&larguras, botao](QDialog* d) {
            larguras.insert(d->windowTitle(), d->width());
            return testsupport::clicaBotao(botao)(d);
        };
    };
    dialogos.expectForm(QStringLiteral("frmFolha"), mede("btnFolhaOnline"));
    dialogos.expectForm(QStringLiteral("frmDatas"), mede("btnCancelaDatas"));
    form->btnExportarTodosClick();
    ASSERT_EQ(larguras.size(), 2);
    for (auto it = larguras.cbegin(); it != larguras.cend(); ++it)
        EXPECT_GE(it.value(), ui::captionWidth(it.key())) << it.key().toStdString();
}

// A rule with no payroll item (VERBA empty: the rule screen does not require
// it, a copied rule does not carry it) never reaches the payroll under no
// item or "0000": every target refuses it naming the rule, and nothing is
// written.
TEST_F(Exportacao, ARuleWithoutItsPayrollItemIsRefusedByEveryTargetNamingIt)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
    layout({{"VERBA", "N", 4, 0}, {"TOTAL_COMISSAO", "D", 8, 2}});
    // The same words on every target.
    const QString motivo = QStringLiteral(
        "Estas regras estão sem Verba válida (o código da verba da folha) no cadastro de regras:\rregra 3: sem Verba\r"
        "Corrija a Verba no cadastro de regras e execute o cálculo novamente.\rNada foi exportado.");
    for (const char* botao : {"btnFolhaTexto", "btnFolhaCSV"}) {
        resultado({{901, true}}, {{901, 1, 3, "", "12345678901", "A", 10, 10}});
        const QString arquivo = dir.file(QStringLiteral("%1.txt").arg(QLatin1String(botao)));
        exportaArquivo(botao, arquivo, motivo);
        EXPECT_EQ(dialogos.asked().last().text, motivo) << botao;
        EXPECT_EQ(dialogos.asked().last().type, mtWarning) << botao;
        EXPECT_FALSE(QFile::exists(arquivo)) << botao;
    }
    resultado({{901, true}}, {{901, 1, 3, " ", "12345678901", "A", 10, 10}});
    exportaOnline(motivo);
    EXPECT_EQ(dialogos.asked().last().text, motivo);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO")), 0);
}

TDateTime relogioMaisTarde()
{
    return EncodeDateTime(2025, 3, 31, 14, 40, 0, 0);
}

TDateTime relogioAindaMaisTarde()
{
    return EncodeDateTime(2025, 3, 31, 15, 5, 0, 0);
}

// The payroll table's commit done on the server and its answer lost: the
// export is said to have an unknown outcome in the export's own words (never
// a failure, since its rows are stored). The program started again and the
// same figures exported again on the same dates, later in the day: the rows
// are rewritten, none is written twice. Figures that changed replace them too.
TEST_F(Exportacao, AnExportWithoutTheCommitsAnswerIsUnknownAndExportingAgainWritesNoRowTwice)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
    auto cai = std::make_shared<std::atomic<bool>>(true);
    auto servidorQueCai = teste::IniciaServidorBanco(banco, [cai](server::ServerClassRegistry& r) {
        server::registerTdmVazozidizIzovezodazorServer(r);
        server::registerTdmFuncoesGeraisServer(r);
        comissao::registraConexaoQueCai(r, cai);
    });
    comissao::Cliente queCai{servidorQueCai->port()};
    const QList<Regra> regras = {{901, 1, 1, "12", "12345678901", "A", 100.25, 1},
                                 {901, 1, 2, "12", "12345678901", "A", 0.5, 1},
                                 {901, 2, 1, "7", "22222222222", "B", 40, 1}};
    const QStringList esperado = {"12345678901 12 100,75 10 0001 1 I Zelt", "22222222222 7 40,00 10 0001 1 I Zelt"};

    resultado({{901, true}}, regras);
    dmConexao = &queCai.conexao;
    const auto devolve = qScopeGuard([this] { dmConexao = &conexao; });
    exportaOnline(QStringLiteral("A conexão com o servidor de aplicação foi perdida enquanto a exportação para a folha "
                                 "era confirmada: não é possível saber se os lançamentos foram gravados.\nFeche o "
                                 "programa e abra-o novamente e exporte de novo as mesmas fórmulas do período: a nova "
                                 "exportação substitui os lançamentos que esta possa ter gravado, sem duplicá-los."));
    dmConexao = &conexao;
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    EXPECT_FALSE(dialogos.asked().last().text.contains(QLatin1String("Erro na Atualização Online")));
    EXPECT_FALSE(dialogos.asked().last().text.contains(QLatin1String("procure o registro")));
    ASSERT_EQ(linhasFolha(), esperado);

    SetClockSource(&relogioMaisTarde);
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_EQ(linhasFolha(), esperado);

    SetClockSource(&relogioAindaMaisTarde);
    resultado({{901, true}}, {regras[0], regras[1], {901, 2, 1, "7", "22222222222", "B", 41, 1}});
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_EQ(linhasFolha(), (QStringList{esperado[0], "22222222222 7 41,00 10 0001 1 I Zelt"}));
}

// Exports one after the other, at 14:25:36 and 14:40, on the same due and
// entry dates: each period and scheme keeps its own rows, whatever the
// amounts. The second export is of another scheme with an equal entry, of
// another period with the same figures, or of another scheme at the same
// instant (its rows a second later).
TEST_F(Exportacao, AnExportOfAnotherSchemeOrPeriodKeepsTheRowsOfTheOthers)
{
    struct Exporta {
        int periodo;
        QList<Regra> regras;
    };
    const struct {
        const char* nome;
        Exporta primeira, segunda;
        TDateTime (*relogioSegunda)();
        QStringList esperado;
    } casos[] = {
        {"another scheme, an equal entry",
         {202503, {{901, 1, 1, "12", "12345678901", "A", 100.75, 1}, {901, 2, 1, "7", "22222222222", "B", 40, 1}}},
         {202503, {{902, 1, 1, "12", "12345678901", "A", 100.75, 1}}},
         &relogioMaisTarde,
         {"12345678901 12 100,75 10 0001 1 I Zelt", "12345678901 12 100,75 10 0001 1 I Zelt",
          "22222222222 7 40,00 10 0001 1 I Zelt"}},
        {"another period, the same figures",
         {202502, {{901, 1, 1, "12", "12345678901", "A", 450, 1}}},
         {202503, {{901, 1, 1, "12", "12345678901", "A", 450, 1}}},
         &relogioMaisTarde,
         {"12345678901 12 450,00 10 0001 1 I Zelt", "12345678901 12 450,00 10 0001 1 I Zelt"}},
        {"another scheme at the same instant",
         {202503, {{901, 1, 1, "12", "12345678901", "A", 10, 1}}},
         {202503, {{902, 1, 1, "12", "12345678901", "A", 20, 1}}},
         &relogio,
         {"12345678901 12 10,00 10 0001 1 I Zelt", "12345678901 12 20,00 10 0001 1 I Zelt"}},
    };
    for (const auto& c : casos) {
        comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO; delete from MCC_EXPORTACAO_FOLHA"));
        SetClockSource(&relogio);
        for (const Exporta* e : {&c.primeira, &c.segunda}) {
            resultado({{e->regras.first().formula, true}}, e->regras, e->periodo);
            exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
            SetClockSource(c.relogioSegunda);
        }
        EXPECT_EQ(linhasFolha(), c.esperado) << c.nome;
    }
}

// A row the payroll has already taken (SITUACAOLANCAMENTO filled) is never
// replaced: exporting its period and scheme again, with other figures or on
// other dates, is refused naming it, and the table stays as it was.
TEST_F(Exportacao, ARowThePayrollTookRefusesTheExportThatWouldReplaceIt)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO; delete from MCC_EXPORTACAO_FOLHA"));
    resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 1}, {901, 2, 1, "7", "22222222222", "B", 40, 1}});
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    comissao::ExecutaNoBanco(banco, QStringLiteral("update MET_COMISSAO set SITUACAOLANCAMENTO = 'P' where CPF = '22222222222'"));
    const QStringList antes = linhasFolha();
    for (const TDateTime vencimento : {EncodeDate(2025, 4, 5), EncodeDate(2025, 4, 6)}) {
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 11, 1}, {901, 2, 1, "7", "22222222222", "B", 41, 1}});
        exportaOnline(QStringLiteral("Erro na Atualização Online !\r\nO lançamento da folha do CPF 22222222222 na verba 7 "
                                     "(vencimento 05/04/2025 14:25:36, lançamento 10/04/2025 14:25:36), exportado do "
                                     "período 202503, fórmula 901, já foi processado pela folha de pagamento (situação "
                                     "P) e não pode ser substituído. Nada foi exportado."),
                      vencimento);
        EXPECT_EQ(dialogos.asked().last().type, mtError);
        EXPECT_EQ(linhasFolha(), antes);
    }
}

}  // namespace

namespace {

TDateTime relogioMeiaNoite()
{
    return EncodeDateTime(2025, 3, 31, 23, 59, 59, 400);
}

// The payroll rows with their two date-times, "CPF VDB value due entry".
QStringList linhasComDatas(const QString& banco)
{
    server::SqlConnection c;
    c.open(banco);
    QStringList out;
    for (const QVariantList& l : c.query(QStringLiteral("select CPF, VDB, QUANTIDADEVALOR, DATAVENCIMENTO, "
                                                        "DATALANCAMENTO from MET_COMISSAO order by CPF, VDB, "
                                                        "DATAVENCIMENTO, QUANTIDADEVALOR"))
                                     .rows)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(l.value(0).toString(), l.value(1).toString(), FormatFloat(QStringLiteral("0.00"), l.value(2).toDouble()),
                        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), l.value(3).toDouble()),
                        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), l.value(4).toDouble()));
    return out;
}

}  // namespace

// Two schemes paying one salesperson on one item, exported at 23:59:59: the
// second scheme's row cannot take the instant the first holds, and the next
// second would be the next day. It takes the free second before instead, so
// both rows stay on the days chosen (due 05/04, entry 10/04: the processing
// date).
TEST_F(Exportacao, AMovedInstantNeverLeavesTheDaysChosen)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO; delete from MCC_EXPORTACAO_FOLHA"));
    SetClockSource(&relogioMeiaNoite);
    resultado({{901, true}, {902, true}},
              {{901, 1, 1, "12", "12345678901", "A", 10, 1}, {902, 1, 1, "12", "12345678901", "A", 20, 1}});
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_EQ(linhasComDatas(banco).join(u'\n').toStdString(),
              "12345678901 12 20,00 05/04/2025 23:59:58 10/04/2025 23:59:58\n"
              "12345678901 12 10,00 05/04/2025 23:59:59 10/04/2025 23:59:59");
}

// A database upgraded with a month already exported holds rows of this
// module that no export knows: which period and scheme they paid cannot be
// told. Exporting on their days never writes an entry beside them: the
// export is refused naming each such row with its value (one the payroll
// processed as processed: it cannot be deleted there) and saying what to do,
// and the table stays as it was. On other days the export names those of its
// CPFs and items and asks first, with nothing written and the write turn
// given back while it asks (a colleague's client of before the upgrade
// writes another such row meanwhile); the answer is checked again inside the
// write, so the new row is asked about too. "Não" writes nothing; "Sim"
// writes the entries beside them.
TEST_F(Exportacao, RowsWrittenBeforeExportsWereKeptAreNeverDoubledNorWrittenBesideUnasked)
{
    const TDateTime vencimento = EncodeDateTime(2025, 4, 5, 9, 30, 0, 0), lancamento = EncodeDateTime(2025, 4, 10, 9, 30, 0, 0);
    const QString colunas = QStringLiteral(
        "insert into MET_COMISSAO (CPF, VDB, TIPOLANCAMENTO, DATAVENCIMENTO, DATALANCAMENTO, CONTRATO, UNIDADE, "
        "ORIGEMLANCAMENTO, TIPOINFOLANCAMENTO, QUANTIDADEVALOR, LANCAMENTOFIXO, OPERADOR, SITUACAOLANCAMENTO) values ");
    comissao::ExecutaNoBanco(
        banco, QStringLiteral("delete from MET_COMISSAO; delete from MCC_EXPORTACAO_FOLHA;") + colunas +
                   QStringLiteral("('12345678901', 12, '1', %1, %2, 10, '0001', 'I', '0', 1234.5, 'N', 'Zelt', null), "
                                  "('22222222222', 7, '1', %1, %2, 10, '0001', 'I', '0', 40, 'N', 'Zelt', 'P'), "
                                  "('33333333333', 12, '1', %1, %2, 10, '0001', 'I', '0', 5, 'N', 'Zelt', null)")
                       .arg(vencimento, 0, 'g', 17)
                       .arg(lancamento, 0, 'g', 17));
    const QStringList antes = linhasComDatas(banco);
    const QList<Regra> regras = {{901, 1, 1, "12", "12345678901", "A", 1234.5, 1}, {901, 2, 1, "7", "22222222222", "B", 40, 1}};
    resultado({{901, true}}, regras);
    exportaOnline(QStringLiteral(
        "Erro na Atualização Online !\r\nO lançamento da folha do CPF 12345678901 na verba 12 (vencimento 05/04/2025 "
        "09:30:00, lançamento 10/04/2025 09:30:00, valor 1.234,50) foi gravado por uma exportação anterior ao registro "
        "das exportações por período e fórmula: não se sabe de que período e fórmula ele é.\rO lançamento da folha do "
        "CPF 22222222222 na verba 7 (vencimento 05/04/2025 09:30:00, lançamento 10/04/2025 09:30:00, valor 40,00) foi "
        "gravado por uma exportação anterior ao registro das exportações por período e fórmula e já foi processado "
        "pela folha de pagamento (situação P): não pode ser substituído nem excluído. Nada foi exportado.\rSe estes "
        "lançamentos são do período e da fórmula exportados, peça à folha de pagamento que os exclua e exporte de "
        "novo; se são de outro período ou fórmula, exporte em outras datas.\rOs que a folha de pagamento já processou "
        "não podem ser excluídos: se são do período e da fórmula exportados, a diferença do novo cálculo deve ser "
        "lançada diretamente na folha de pagamento; se são de outro período ou fórmula, exporte em outras datas."));
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    EXPECT_EQ(linhasComDatas(banco).join(u'\n').toStdString(), antes.join(u'\n').toStdString());

    // On 06/04: asked, and while the question is open the colleague writes
    // ANA's item 12 again on 05/03.
    struct Olha : testsupport::DialogScript {
        std::function<void()> aoPerguntar;
        TModalResult messageDlg(const ui::MessageRequest& r) override
        {
            if (r.type == mtConfirmation && aoPerguntar)
                aoPerguntar();
            return DialogScript::messageDlg(r);
        }
    } olha;
    QStringList enquantoPergunta;
    olha.aoPerguntar = [&] {
        enquantoPergunta << linhasComDatas(banco).join(u'\n');
        if (enquantoPergunta.size() == 1)
            comissao::ExecutaNoBanco(banco, colunas + QStringLiteral("('12345678901', 12, '1', %1, %2, 10, '0001', 'I', "
                                                                     "'0', 7, 'N', 'Zelt', null)")
                                                          .arg(vencimento - 31, 0, 'g', 17)
                                                          .arg(lancamento - 31, 0, 'g', 17));
    };
    const QString pergunta = QStringLiteral(
        "Os lançamentos da folha abaixo, dos mesmos CPF e verbas desta exportação, foram gravados por uma exportação "
        "anterior ao registro das exportações por período e fórmula: não se sabe de que período e fórmula eles são.\r"
        "%1CPF 12345678901 na verba 12 (vencimento 05/04/2025 09:30:00, lançamento 10/04/2025 09:30:00, valor "
        "1.234,50).\rCPF 22222222222 na verba 7 (vencimento 05/04/2025 09:30:00, lançamento 10/04/2025 09:30:00, valor "
        "40,00), já processado pela folha de pagamento (situação P).\rSe algum deles é do período e da fórmula "
        "exportados, a folha de pagamento pagará duas vezes o que ele paga.\rExportar assim mesmo?");
    const QString novaLinha = QStringLiteral(
        "CPF 12345678901 na verba 12 (vencimento 05/03/2025 09:30:00, lançamento 10/03/2025 09:30:00, valor 7,00).\r");
    const auto exporta = [&](std::initializer_list<TModalResult> respostas, const QString& fim) {
        olha.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
        olha.expectForm(QStringLiteral("frmDatas"), [](QDialog* d) {
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->SetDate(EncodeDate(2025, 4, 6));
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->Clear();
            return testsupport::clicaBotao("btnOkDatas")(d);
        });
        for (TModalResult r : respostas)
            olha.expectMessage(QStringLiteral("Exportar assim mesmo?"), r);
        if (!fim.isEmpty())
            olha.expectMessage(fim, mrOk);
        form->btnExportarTodosClick();
    };
    exporta({mrYes, mrNo}, QString());
    ASSERT_EQ(olha.asked().size(), 4);
    EXPECT_EQ(olha.asked()[2].text, pergunta.arg(QString()));
    EXPECT_EQ(olha.asked()[3].text, pergunta.arg(novaLinha));
    EXPECT_EQ(olha.asked()[3].buttons, (TMsgDlgButtons{mbYes, mbNo}));
    ASSERT_EQ(enquantoPergunta.size(), 2);
    EXPECT_EQ(enquantoPergunta[0].toStdString(), antes.join(u'\n').toStdString());
    const QStringList comColega = linhasComDatas(banco);
    EXPECT_EQ(comColega.size(), antes.size() + 1);
    EXPECT_EQ(enquantoPergunta[1].toStdString(), comColega.join(u'\n').toStdString());

    exporta({mrYes}, QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_EQ(olha.asked()[6].text, pergunta.arg(novaLinha));
    QStringList depois = comColega;
    depois << "12345678901 12 1234,50 06/04/2025 14:25:36 10/04/2025 14:25:36"
           << "22222222222 7 40,00 06/04/2025 14:25:36 10/04/2025 14:25:36";
    depois.sort();
    QStringList agora = linhasComDatas(banco);
    agora.sort();
    EXPECT_EQ(agora.join(u'\n').toStdString(), depois.join(u'\n').toStdString());
}

// The payroll deletes scheme 901's row; scheme 902 then exports the same CPF
// and item in the same second: the instant 901's export still claims is not
// free, so 902's row takes the next second. Exporting 901 again, on the same
// days or on others, rewrites or moves its own row only: 902's 300,00 stays,
// and each row is known by the export that wrote it, with its figure.
TEST_F(Exportacao, AnInstantAnotherExportClaimsIsNeverTaken)
{
    const struct {
        TDateTime vencimento;
        QStringList esperado;
    } casos[] = {
        {EncodeDate(2025, 4, 5),
         {"12345678901 12 100,00 05/04/2025 14:25:36 10/04/2025 14:25:36",
          "12345678901 12 300,00 05/04/2025 14:25:37 10/04/2025 14:25:37"}},
        {EncodeDate(2025, 4, 6),
         {"12345678901 12 300,00 05/04/2025 14:25:37 10/04/2025 14:25:37",
          "12345678901 12 100,00 06/04/2025 14:25:36 10/04/2025 14:25:36"}},
    };
    const QString sucesso = QStringLiteral("Atualização Online Efetuada com Sucesso !");
    for (const auto& c : casos) {
        comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO; delete from MCC_EXPORTACAO_FOLHA"));
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 100, 1}});
        exportaOnline(sucesso);
        comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO"));
        resultado({{902, true}}, {{902, 1, 1, "12", "12345678901", "A", 300, 1}});
        exportaOnline(sucesso);
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 100, 1}});
        exportaOnline(sucesso, c.vencimento);
        EXPECT_EQ(linhasComDatas(banco).join(u'\n').toStdString(), c.esperado.join(u'\n').toStdString());
        server::SqlConnection conexaoBanco;
        conexaoBanco.open(banco);
        QStringList conhecidas;
        for (const QVariantList& l :
             conexaoBanco
                 .query(QStringLiteral("select e.COD_COMISSAO, m.QUANTIDADEVALOR from MCC_EXPORTACAO_FOLHA e join "
                                       "MET_COMISSAO m on m.CPF = e.CPF and m.VDB = e.VDB and m.DATAVENCIMENTO = "
                                       "e.DATAVENCIMENTO and m.DATALANCAMENTO = e.DATALANCAMENTO and m.QUANTIDADEVALOR "
                                       "= e.VALOR order by e.COD_COMISSAO"))
                 .rows)
            conhecidas << l.value(0).toString() + u'|' + l.value(1).toString();
        EXPECT_EQ(conhecidas, (QStringList{"901|100", "902|300"}));
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_EXPORTACAO_FOLHA")), 2);
    }
}

// A file is whole or absent. The file of the day (the name the dialog offers
// all day) is written in the morning; an export to the same name later fails:
// its second row refused, its transaction's commit refused, or the commit's
// answer lost. The morning's file stays byte for byte and nothing else is left
// in the folder; to a name not used before, no file is made. The lost answer
// says what is known: the file was not generated.
TEST_F(Exportacao, AFileExportIsWholeOrAbsent)
{
    layout({{"VERBA", "N", 4, 0}, {"TOTAL_COMISSAO", "D", 8, 2}});
    // 10,00 and 40,00 in 8 places with 2 implied decimals: 00001000, 00004000.
    const QList<Regra> manha = {{901, 1, 1, "12", "12345678901", "A", 10, 10}, {901, 2, 1, "7", "22222222222", "B", 40, 40}};
    const QMap<QString, QByteArray> daManha = {{"btnFolhaTexto", "001200001000\r\n000700004000\r\n"},
                                               {"btnFolhaCSV", "1;12;10,00;\r\n1;7;40,00;\r\n"}};
    enum class Falha { Linha, Recusa, Perdida };
    const struct {
        const char* nome;
        Falha falha;
        const char* mensagem;
    } casos[] = {
        {"the second row refused", Falha::Linha,
         "Estas regras estão sem Verba válida (o código da verba da folha) no cadastro de regras:\rregra 3: sem Verba\r"
         "Corrija a Verba no cadastro de regras e execute o cálculo novamente.\rNada foi exportado."},
        {"the commit refused", Falha::Recusa,
         "Erro na Geração do Arquivo\r\nO banco de dados está ocupado com outro processo. Tente novamente."},
        {"the commit's answer lost", Falha::Perdida,
         "A conexão com o servidor de aplicação foi perdida enquanto a exportação era confirmada: o arquivo [%1] não "
         "foi gerado e um arquivo anterior com este nome continua como estava.\nFeche o programa e abra-o novamente e "
         "exporte de novo."},
    };
    int n = 0;
    for (const char* botao : {"btnFolhaTexto", "btnFolhaCSV"})
        for (const auto& c : casos)
            for (const bool existente : {true, false}) {
                const QString onde = QStringLiteral("%1, %2, %3").arg(QLatin1String(botao), QLatin1String(c.nome)).arg(existente);
                const QString pasta = dir.file(QStringLiteral("pasta%1").arg(++n));
                ASSERT_TRUE(QDir().mkpath(pasta));
                const QString arquivo = QDir(pasta).filePath(QStringLiteral("ArquivoFolha_31-03-2025.txt"));
                if (existente) {
                    resultado({{901, true}}, manha);
                    exportaArquivo(botao, arquivo);
                    ASSERT_EQ(testsupport::readFile(arquivo), daManha.value(QLatin1String(botao))) << onde.toStdString();
                }
                // The afternoon's figures differ, so a file put in place would show.
                resultado({{901, true}}, c.falha == Falha::Linha
                                             ? QList<Regra>{{901, 1, 1, "12", "12345678901", "A", 11, 11},
                                                            {901, 2, 3, "", "22222222222", "B", 41, 41}}
                                             : QList<Regra>{{901, 1, 1, "12", "12345678901", "A", 11, 11}});
                std::unique_ptr<server::AppServer> servidor;
                std::unique_ptr<comissao::Cliente> cliente;
                if (c.falha != Falha::Linha) {
                    auto arma = std::make_shared<std::atomic<bool>>(true);
                    servidor = teste::IniciaServidorBanco(banco, [&c, arma](server::ServerClassRegistry& r) {
                        server::registerTdmVazozidizIzovezodazorServer(r);
                        server::registerTdmFuncoesGeraisServer(r);
                        if (c.falha == Falha::Recusa)
                            comissao::registraConexaoQueRecusa(r, arma);
                        else
                            comissao::registraConexaoQueCai(r, arma);
                    });
                    cliente = std::make_unique<comissao::Cliente>(servidor->port());
                    dmConexao = &cliente->conexao;
                }
                const auto devolve = qScopeGuard([this] { dmConexao = &conexao; });
                exportaArquivo(botao, arquivo, QString::fromUtf8(c.mensagem).arg(arquivo));
                dmConexao = &conexao;
                // A row refused is a refusal; the others are failures.
                EXPECT_EQ(dialogos.asked().last().type, c.falha == Falha::Linha ? mtWarning : mtError)
                    << onde.toStdString();
                if (existente) {
                    EXPECT_EQ(testsupport::readFile(arquivo), daManha.value(QLatin1String(botao))) << onde.toStdString();
                }
                EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System),
                          existente ? QStringList{QStringLiteral("ArquivoFolha_31-03-2025.txt")} : QStringList{})
                    << onde.toStdString();
            }
}

// Runs the dialog as the user gets it (its own modal loop, shown and active)
// while `usuario` types and clicks in it; the dialog's result as the export
// reads it, and how many times `usuario` acted before it closed.
std::function<TModalResult(QDialog*)> naTela(std::function<void(QDialog*)> usuario)
{
    return [usuario](QDialog* d) -> TModalResult {
        d->show();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        QTimer::singleShot(0, d, [d, usuario] {
            usuario(d);
            // A dialog the user's keys and clicks left open is a fault.
            if (d->isVisible()) {
                ADD_FAILURE() << d->objectName().toStdString() << " still open";
                d->reject();
            }
        });
        const int r = d->exec();
        return r == QDialog::Accepted ? mrOk : r == QDialog::Rejected ? mrCancel : TModalResult(r);
    };
}

// A Return held down: pressed, repeated by the keyboard, released.
void returnSegurado(QWidget* w)
{
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repetida(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(w, &repetida);
    }
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
}

// The dates and file-name dialogs of the export with the real keyboard and
// mouse: after typing, the first click on OK counts, Return counts from the
// field typed in and from a focused OK, a Return held down counts once, a
// date typed is the one taken, and the closing message is always shown.
TEST_F(Exportacao, TheExportDialogsTakeTheFirstOkAndEveryReturnOnce)
{
    layout({{"CPF", "N", 11, 0}});
    const auto campo = [](QDialog* d) -> QWidget* {
        if (auto* p = d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento")))
            return p->findChild<QLineEdit*>();
        return d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"));
    };
    const auto ok = [](QDialog* d) {
        auto* b = d->findChild<QPushButton*>(QStringLiteral("btnOkDatas"));
        return b ? b : d->findChild<QPushButton*>(QStringLiteral("btnOkArquivo"));
    };
    const struct {
        const char* nome;
        std::function<void(QWidget* campo, QPushButton* ok)> confirma;
    } modos[] = {
        {"a click on OK", [](QWidget*, QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }},
        {"Return in the field", [](QWidget* c, QPushButton*) { QTest::keyClick(c, Qt::Key_Return); }},
        {"Return on OK", [](QWidget*, QPushButton* b) {
             b->setFocus(Qt::TabFocusReason);
             QTest::keyClick(b, Qt::Key_Return);
         }},
        {"Return held down in the field", [](QWidget* c, QPushButton*) { returnSegurado(c); }},
    };
    int n = 0;
    for (const auto& m : modos)
        for (const bool online : {true, false}) {
            const std::string onde = std::string(m.nome) + (online ? " / dates" : " / file name");
            comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO; delete from MCC_EXPORTACAO_FOLHA"));
            resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 10}});
            const QString arquivo = dir.file(QStringLiteral("dialogo%1.txt").arg(++n));
            dialogos.expectForm(QStringLiteral("frmFolha"),
                                testsupport::clicaBotao(online ? "btnFolhaOnline" : "btnFolhaTexto"));
            dialogos.expectForm(online ? QStringLiteral("frmDatas") : QStringLiteral("frmArquivo"),
                                naTela([&](QDialog* d) {
                                    QWidget* c = campo(d);
                                    c->setFocus(Qt::MouseFocusReason);
                                    if (online) {
                                        QTest::keyClick(c, Qt::Key_Home);
                                        QTest::keyClicks(c, QStringLiteral("06042025"));
                                    } else {
                                        qobject_cast<QLineEdit*>(c)->clear();
                                        QTest::keyClicks(c, arquivo);
                                    }
                                    m.confirma(c, ok(d));
                                }));
            dialogos.expectMessage(online ? QStringLiteral("Atualização Online Efetuada com Sucesso !")
                                          : QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo),
                                   mrOk);
            form->btnExportarTodosClick();
            EXPECT_EQ(dialogos.pending(), 0) << onde;
            if (online)
                EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO where DATAVENCIMENTO >= %1 and "
                                               "DATAVENCIMENTO < %2")
                                    .arg(double(EncodeDate(2025, 4, 6)), 0, 'g', 17)
                                    .arg(double(EncodeDate(2025, 4, 7)), 0, 'g', 17)),
                          1)
                    << onde;
            else
                EXPECT_EQ(testsupport::readFile(arquivo), QByteArray("12345678901\r\n")) << onde;
        }
}

// Makes a file or folder immutable (no entry made, renamed or removed in a
// folder; no byte written to a file), whoever the user; false when the file
// system cannot.
bool imutavel(const QString& caminho, bool sim)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = sim ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A folder that takes no new name (read-only to its user) holding the file of
// an earlier export the user may write: the export rewrites that file in
// place, whole. When the file cannot be written either, the export says so
// and the earlier file stays as it was.
TEST_F(Exportacao, AFileInAFolderThatTakesNoNewNameIsRewrittenInPlace)
{
    layout({{"VERBA", "N", 4, 0}, {"TOTAL_COMISSAO", "D", 8, 2}});
    const QString pasta = dir.file(QStringLiteral("fechada"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("folha.txt"));
    for (const char* botao : {"btnFolhaTexto", "btnFolhaCSV"}) {
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 10, 10}});
        exportaArquivo(botao, arquivo);
        const QByteArray manha = testsupport::readFile(arquivo);
        if (!imutavel(pasta, true))
            GTEST_SKIP() << "the file system keeps no immutable folder";
        const auto abre = qScopeGuard([&] {
            imutavel(arquivo, false);
            imutavel(pasta, false);
        });
        // 11,00 in 8 places with 2 implied decimals: 00001100.
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 11, 11}});
        exportaArquivo(botao, arquivo, QStringLiteral("[%1] gerado.").arg(arquivo));
        EXPECT_EQ(testsupport::readFile(arquivo),
                  QByteArray(qstrcmp(botao, "btnFolhaCSV") == 0 ? "1;12;11,00;\r\n" : "001200001100\r\n"))
            << botao;
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("folha.txt")});
        // The file itself closed too: said so, and it stays.
        const QByteArray antes = testsupport::readFile(arquivo);
        ASSERT_TRUE(imutavel(arquivo, true));
        resultado({{901, true}}, {{901, 1, 1, "12", "12345678901", "A", 12, 12}});
        exportaArquivo(botao, arquivo, QStringLiteral("Não foi possível criar o arquivo [%1]").arg(arquivo));
        EXPECT_EQ(dialogos.asked().last().type, mtError) << botao;
        EXPECT_EQ(testsupport::readFile(arquivo), antes) << botao;
        EXPECT_NE(antes, manha) << botao;
    }
}

// Rows the payroll took in one scheme refuse the export naming every one of
// them, and say that the other schemes can go and how; nothing is written.
TEST_F(Exportacao, ARefusalNamesEveryRowThePayrollTookAndTheSchemesThatCanGo)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("delete from MET_COMISSAO; delete from MCC_EXPORTACAO_FOLHA"));
    const QList<Regra> regras = {{901, 1, 1, "12", "12345678901", "A", 10, 1},
                                 {901, 2, 1, "7", "22222222222", "B", 40, 1},
                                 {902, 1, 1, "12", "12345678901", "A", 20, 1}};
    resultado({{901, true}, {902, true}}, regras);
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    comissao::ExecutaNoBanco(banco, QStringLiteral("update MET_COMISSAO set SITUACAOLANCAMENTO = 'P' where QUANTIDADEVALOR "
                                                   "in (10, 40)"));
    const QStringList antes = linhasComDatas(banco);
    resultado({{901, true}, {902, true}}, {regras[0], regras[1], {902, 1, 1, "12", "12345678901", "A", 21, 1}});
    exportaOnline(QStringLiteral(
        "Erro na Atualização Online !\r\nO lançamento da folha do CPF 12345678901 na verba 12 (vencimento 05/04/2025 "
        "14:25:36, lançamento 10/04/2025 14:25:36), exportado do período 202503, fórmula 901, já foi processado pela "
        "folha de pagamento (situação P) e não pode ser substituído.\rO lançamento da folha do CPF 22222222222 na verba "
        "7 (vencimento 05/04/2025 14:25:36, lançamento 10/04/2025 14:25:36), exportado do período 202503, fórmula 901, "
        "já foi processado pela folha de pagamento (situação P) e não pode ser substituído. Nada foi exportado.\rA "
        "diferença do novo cálculo destes lançamentos deve ser lançada diretamente na folha de pagamento.\rAs demais "
        "fórmulas marcadas (902) podem ser exportadas: desmarque a fórmula 901 e exporte de novo."));
    EXPECT_EQ(linhasComDatas(banco).join(u'\n').toStdString(), antes.join(u'\n').toStdString());

    // As told: 901 unmarked, 902 goes.
    resultado({{901, false}, {902, true}}, {regras[0], regras[1], {902, 1, 1, "12", "12345678901", "A", 21, 1}});
    exportaOnline(QStringLiteral("Atualização Online Efetuada com Sucesso !"));
    EXPECT_TRUE(linhasComDatas(banco).contains(QStringLiteral("12345678901 12 21,00 05/04/2025 14:25:37 10/04/2025 14:25:37")))
        << linhasComDatas(banco).join(u'\n').toStdString();
}
