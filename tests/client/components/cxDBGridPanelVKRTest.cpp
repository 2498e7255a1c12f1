// The grid panel on the stand-in: function rights, the exports read back, the
// print, the configuration menus, the row walk and the grouping buttons.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScopeGuard>

#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/dxPrinting.h"
#include "client/components/uMntcxDBGridConfiguracao.h"
#include "platform/os/Desktop.h"
#include "platform/ui/PlatformTexts.h"
#include "platform/ui/DataSetModel.h"
#include "tests/client/components/GradeFixture.h"
#include "tests/client/components/PainelFixture.h"
#include "tests/support/Mouse.h"
#include "tests/support/XlrdReader.h"

namespace {

// The same number is written out as 9001 in the SQL texts further down, in the rows inserted into
// GER_GRID_USUARIO and in the counts read back, so a change here has to be made there too.
constexpr int kUsuario = 9001;

// Rows of sellers: a code, a name (with a quote), a group and an amount.
void Preenche(TClientDataSet& ds, int linhas, int grupos = 1)
{
    // The definitions are added to whatever the set already holds, so a set filled a second time
    // must first be closed and have its FieldDefs cleared, as the spreadsheet size test does
    // between its cases.
    ds.FieldDefs.Add("CODIGO", ftInteger);
    ds.FieldDefs.Add("NOME", ftString, 40);
    ds.FieldDefs.Add("GRUPO", ftString, 10);
    ds.FieldDefs.Add("VALOR", ftFloat);
    ds.CreateDataSet();
    // On a second filling the model is still attached to this set. Holding the controls off keeps
    // it from following up to 65,536 appends and posts one by one.
    ds.DisableControls();
    for (int i = 0; i < linhas; ++i) {
        ds.Append();
        // Row i gets code i + 1 and amount i + 0.5, and its group goes round by remainder. With
        // four rows and two groups the codes 1, 2, 3, 4 fall in G0, G1, G0, G1 and the amounts run
        // from 0.5 to 3.5; the expectations below are worked out from this.
        ds.FieldByName("CODIGO").SetAsInteger(i + 1);
        ds.FieldByName("NOME").SetAsString(i == 0 ? QStringLiteral("D'Ávila") : QStringLiteral("Vendedor %1").arg(i + 1));
        ds.FieldByName("GRUPO").SetAsString(QStringLiteral("G%1").arg(i % grupos));
        ds.FieldByName("VALOR").SetAsFloat(i + 0.5);
        ds.Post();
    }
    ds.EnableControls();
    // The appends leave the cursor on the last row, so it is put back on the first before a view
    // reads the set.
    ds.First();
}

QList<ui::GridColumn> Colunas(const QStringList& campos)
{
    // The caption is the field name with its first letter kept and the rest lowered, so NOME
    // becomes "Nome", the heading the exports are checked for. A name must not be empty, because
    // its first character is read without a test. Fields other than VALOR and CODIGO are taken as
    // text.
    QList<ui::GridColumn> cols;
    for (const QString& c : campos) {
        ui::GridColumn g;
        g.fieldName = c;
        g.caption = c.at(0) + c.mid(1).toLower();
        g.kind = c == QLatin1String("VALOR") ? ui::GridValueKind::Float
                 : c == QLatin1String("CODIGO") ? ui::GridValueKind::Integer
                                                : ui::GridValueKind::Text;
        cols << g;
    }
    return cols;
}

// The fixture ties one data set, its table model, one grid with one view, and the panel under
// test. Members are destroyed in reverse order of declaration, so the panel goes before the grid
// it works on, and the model before its data set. Tests fill and connect them through Liga, grant
// rights with Concede, and read results from the export folder and from the list of opened files.
class Painel : public gradetest::Grade {
protected:
    TClientDataSet ds{QStringLiteral("cdsResultado")};
    TDataSetTableModel fonte;
    TcxDBGridVKR grade;
    TcxGridDBTableView* visao = nullptr;
    TcxDBGridPanelVKR painel;
    QStringList abertos;
    QString pasta;

    void SetUp() override
    {
        gradetest::Grade::SetUp();
        // No program is started by an export: the opener notes the local path and reports success.
        // It is global and holds this fixture, which is why TearDown takes it away again.
        os::setDesktopOpener([this](const QUrl& u) {
            abertos << u.toLocalFile();
            return true;
        });
        pasta = dir.file(QStringLiteral("exporta"));
        QDir().mkpath(pasta);
        // A global export folder decides where the exports land, ahead of a path set on the grid.
        // Tests that need the grid's own path clear it first.
        DirExportacaoGlobal = pasta;
        grade.setObjectName(QStringLiteral("grdResultado"));
        // The parent form's name and the view's name identify the saved configurations. They reach
        // the database in capitals, so the SQL below looks for FRMMNTREGRA and VWRESULTADO.
        grade.NomeFormPai = QStringLiteral("frmMntRegra");
        grade.SetUsuario(kUsuario);
        visao = grade.CreateTableView(QStringLiteral("vwResultado"));
        painel.Tecnologia = TecnologiaGlobal;
        painel.RemoteServer = RemoteServerGlobal;
        painel.ConexaoServerClient = ConexaoSCGlobal;
    }
    void TearDown() override
    {
        // The globals are reset first, since they would outlive the fixture. The model lets go of
        // the data set while both still exist, and the base fixture is taken down last.
        os::setDesktopOpener(nullptr);
        DirExportacaoGlobal.clear();
        fonte.SetDataSet(nullptr);
        gradetest::Grade::TearDown();
    }
    void Liga(int linhas, int grupos = 1)
    {
        // The panel receives the grid last, when the view already has its source and columns. A
        // test that adds a view or sets a panel option afterwards hands the grid over again.
        Preenche(ds, linhas, grupos);
        fonte.SetDataSet(&ds);
        visao->SetSource(&fonte, Colunas({"CODIGO", "NOME", "GRUPO", "VALOR"}));
        painel.SetcxDBGridVKR(&grade);
    }
    void Concede(std::initializer_list<int> funcoes)
    {
        // One row per function is inserted for the test user. In these tests 339 covers the
        // spreadsheet and HTML exports and 340 the print; without a call here the user holds
        // neither.
        for (int f : funcoes)
            Banco(QStringLiteral("INSERT INTO GER_FUNCAO_USUARIO (USUARIO, FUNCAO) VALUES (%1, %2)")
                      .arg(kUsuario)
                      .arg(f)
                      .toUtf8()
                      .constData());
    }
    // File names without their folder, in QDir's default order by name, so that a whole list can
    // be compared at once.
    QStringList Exportados() const { return QDir(pasta).entryList(QDir::Files); }
};

// Without the function the export and the print are refused, in Portuguese
// and in Spanish alike (the Spanish export asks for the file first).
TEST_F(Painel, FunctionsAreCheckedInEveryLanguage)
{
    // Concede is not called, so all three buttons must be refused in both rounds, and the checks
    // at the end confirm that nothing was written or opened.
    Liga(3);
    for (int idioma : {1, 2}) {
        grade.SetIdioma(idioma);
        painel.AplicaTextos();
        // The save dialog is answered with no file. The refusal is expected all the same, so
        // giving up the file must not hide the missing right.
        if (idioma == 2)
            dialogos.expectSaveFile(std::nullopt);
        dialogos.expectMessage(QStringLiteral("Usuário não possui permissão (339) para utilizar esta opção."), mrOk);
        painel.ExportacaoPadrao();
        // HTML checks the right before it asks for the file.
        dialogos.expectMessage(QStringLiteral("Usuário não possui permissão (339) para utilizar esta opção."), mrOk);
        painel.btnHTMLClick();
        dialogos.expectMessage(QStringLiteral("Usuário não possui permissão (340) para utilizar esta opção."), mrOk);
        painel.btnImprimirClick();
    }
    EXPECT_TRUE(Exportados().isEmpty());
    EXPECT_TRUE(abertos.isEmpty());
}

// Client-server: the right is read on the grid's own connection.
TEST_F(Painel, ClientServerRightsOnTheGridsConnection)
{
    componentstest::ConexaoStandIn direta(banco);
    TSQLConnection sql;
    sql.DriverName = QStringLiteral("Zelt");
    sql.DirectDriver = &direta;
    sql.Open();
    Liga(2);
    grade.SetSQLConnection(&sql);
    // SetUp copied the global technology into the panel. It is emptied here so that the right is
    // looked up over the connection just given to the grid.
    painel.Tecnologia.clear();
    dialogos.expectMessage(QStringLiteral("Usuário não possui permissão (340) para utilizar esta opção."), mrOk);
    painel.btnImprimirClick();
    // The grant is made after the first refusal, so it is seen only if the rights are read again
    // at the next click and not kept from the first.
    Concede({339});
    painel.btnHTMLClick();
    EXPECT_EQ(Exportados(), QStringList{QStringLiteral("ArquivoExportação.html")});
}

TEST_F(Painel, StandardExportNamesTheSheetAndOpensTheFile)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    Concede({339});
    Liga(3);
    painel.NomeAbaExcel = QStringLiteral("Comissões");
    grade.SetArqExcelExporta(dir.file(QStringLiteral("ignorado.xls")));  // the export folder wins
    // A summary shown as "3 vendedores" stays so in the sheet: a number with its text in the format.
    visao->Level()->footerSummaries = {{QStringLiteral("NOME"), ui::GridSummaryKind::Count, QStringLiteral("0 vendedores")}};
    // The summary was written straight into the level, past the model, which has to be refreshed
    // before it shows in the export.
    visao->gridWidget()->model()->refresh();
    painel.ExportacaoPadrao();
    ASSERT_EQ(Exportados().size(), 1);
    EXPECT_TRUE(Exportados()[0].startsWith(QStringLiteral("ArquivoExportação_")));
    ASSERT_EQ(abertos.size(), 1);
    const QJsonObject livro = readXlsWithXlrd(abertos[0]);
    const QJsonObject folha = livro[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(folha[QStringLiteral("name")].toString(), QStringLiteral("Comissões"));
    const QJsonArray linhas = folha[QStringLiteral("rows")].toArray();
    // One heading row, three sellers and the summary row make five. The summary is therefore row
    // 4, and it stands in column 1, below NOME.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0].toArray()[1].toArray()[1].toString(), QStringLiteral("Nome"));
    const QJsonArray total = linhas[4].toArray()[1].toArray();  // [ctype, value, format]
    EXPECT_EQ(total[1].toDouble(), 3.0);
    EXPECT_EQ(total[2].toString(), QStringLiteral("0\" vendedores\""));
    EXPECT_EQ(linhas[1].toArray()[1].toArray()[1].toString(), QStringLiteral("D'Ávila"));
    // Row 3 is the third seller, filled with i = 2, hence 2 + 0.5. The inner index 1 picks the
    // value out of the cell's type, value and format.
    EXPECT_EQ(linhas[3].toArray()[3].toArray()[1].toDouble(), 2.5);
}

// Columns that read the dataset as it gives them (no kind of their own, as
// the set-up screens' lists) write each field's own type: the code and the
// amount as numbers. With FormatoNativo off the cells hold the texts shown.
TEST_F(Painel, SpreadsheetCellsKeepTheFieldsOwnTypesUnlessTurnedOff)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    Concede({339});
    Liga(2);
    // Colunas gave the columns fixed kinds; setting them back to Auto leaves the type of each cell
    // to the field behind it.
    for (ui::GridColumn& c : visao->Level()->columns)
        c.kind = ui::GridValueKind::Auto;
    visao->gridWidget()->model()->refresh();
    for (bool nativo : {true, false}) {
        SCOPED_TRACE(nativo ? "native" : "texts");
        painel.FormatoNativo = nativo;
        // Both rounds write into the same folder, under names that carry the time. The list of
        // opened files, emptied here, tells which file belongs to this round.
        abertos.clear();
        painel.ExportacaoPadrao();
        ASSERT_EQ(abertos.size(), 1);
        // Row 0 is the heading, so row 2 is the second seller: code 2, name "Vendedor 2", amount
        // 1.5.
        const QJsonArray linha =
            readXlsWithXlrd(abertos[0])[QStringLiteral("sheets")].toArray()[0].toObject()[QStringLiteral("rows")].toArray()[2].toArray();
        const QJsonArray codigo = linha[0].toArray(), nome = linha[1].toArray(), valor = linha[3].toArray();
        // The first entry is xlrd's cell type, 2 for a number and 1 for a text. As a text the
        // amount appears with the decimal comma shown in the grid, "1,5".
        EXPECT_EQ(codigo[0].toInt(), nativo ? 2 : 1);
        EXPECT_EQ(valor[0].toInt(), nativo ? 2 : 1);
        EXPECT_EQ(nome[1].toString(), QStringLiteral("Vendedor 2"));
        if (nativo) {
            EXPECT_EQ(codigo[1].toDouble(), 2.0);
            EXPECT_EQ(valor[1].toDouble(), 1.5);
        } else {
            EXPECT_EQ(codigo[1].toString(), QStringLiteral("2"));
            EXPECT_EQ(valor[1].toString(), QStringLiteral("1,5"));
        }
    }
}

// The sheet as shown must fit: 65,535 records and the header make 65,536 rows
// (a spreadsheet); one record more, or group rows on top, switch to CSV.
TEST_F(Painel, SpreadsheetSwitchesToCsvWhenTheSheetAsShownDoesNotFit)
{
    Concede({339});
    // Counted with the heading, the first case gives 65,535 + 1 = 65,536 rows, which just fits,
    // and the second 65,537. The third has fewer records, but its ten group rows bring it to
    // 65,530 + 10 + 1 = 65,541, so counting records alone would get it wrong.
    const struct {
        int linhas, grupos;
        bool csv;
    } casos[] = {{65535, 1, false}, {65536, 1, true}, {65530, 10, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        // The next call to Liga adds the same four definitions and creates the set anew, so the
        // previous case has to be closed and its definitions removed.
        ds.Close();
        ds.FieldDefs.Clear();
        Liga(c.linhas, c.grupos);
        visao->Level()->groupBy = c.grupos > 1 ? QStringList{QStringLiteral("GRUPO")} : QStringList{};
        visao->gridWidget()->model()->refresh();
        // Collapsed, the view would show ten group rows and fit easily. The groups are opened so
        // that the records count towards the sheet as well.
        if (c.grupos > 1)
            visao->gridWidget()->model()->expandAll(true, false);
        abertos.clear();
        for (const QString& f : Exportados())
            QFile::remove(QDir(pasta).filePath(f));
        // With the global folder empty the path set on the grid applies. Its extension is in
        // capitals on purpose: the spreadsheet keeps "Vendas.XLS" as given, while the switch to
        // text turns it into "Vendas.csv".
        DirExportacaoGlobal.clear();
        grade.SetArqExcelExporta(QDir(pasta).filePath(QStringLiteral("Vendas.XLS")));
        if (c.csv) {
            // Two messages are expected in the text case, first the limit and then the name of the
            // file written. That file is not handed to the desktop, as the empty list of opened
            // files confirms below.
            dialogos.expectMessage(QStringLiteral("Quantidade de registros excede o limite de 65.536"), mrOk);
            dialogos.expectMessage(QStringLiteral("Vendas.csv] gerado com sucesso!"), mrOk);
        }
        painel.ExportacaoPadrao();
        ASSERT_EQ(Exportados(), QStringList{c.csv ? QStringLiteral("Vendas.csv") : QStringLiteral("Vendas.XLS")});
        if (c.csv) {
            QFile f(QDir(pasta).filePath(QStringLiteral("Vendas.csv")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readLine().startsWith("\"Codigo\";\"Nome\";"));
            EXPECT_TRUE(abertos.isEmpty());
        } else if (xlrdAvailable()) {
            // If nothing was opened, value(0) gives an empty path instead of reading past the end
            // of the list. The row count expected is 65,535 records plus the heading.
            const QJsonObject folha = readXlsWithXlrd(abertos.value(0), {0})[QStringLiteral("sheets")].toArray()[0].toObject();
            EXPECT_EQ(folha[QStringLiteral("nrows")].toInt(), 65536);
        }
    }
}

// An export no program can open (the desktop refuses the file) is still
// written; a click on the button then says where it is, for the spreadsheet
// and the HTML export alike.
TEST_F(Painel, AnExportThatCannotBeOpenedNamesItsFile)
{
    Concede({339});
    Liga(2);
    // This takes the place of the opener from SetUp. It still notes the path, so the test can tell
    // an attempt that was refused from one that was not made.
    os::setDesktopOpener([this](const QUrl& u) {
        abertos << u.toLocalFile();
        return false;
    });
    painel.show();
    for (QToolButton* botao : {painel.btnExcel, painel.btnHTML}) {
        SCOPED_TRACE(botao->objectName().toStdString());
        // The folder is emptied before each button, so that the single file found afterwards is
        // the one this click wrote.
        for (const QString& f : Exportados())
            QFile::remove(QDir(pasta).filePath(f));
        abertos.clear();
        const qsizetype antes = dialogos.asked().size();
        dialogos.expectMessage(QStringLiteral("não foi possível abri-lo"), mrOk);
        testsupport::clicaMouse(botao);
        ASSERT_EQ(Exportados().size(), 1);
        // The message shows the path with the platform's own separators, whereas the opener gets
        // it in Qt's form with forward slashes. That is why the two checks build it differently.
        const QString arquivo = QDir::toNativeSeparators(QDir(pasta).filePath(Exportados()[0]));
        EXPECT_EQ(abertos, QStringList{QDir(pasta).filePath(Exportados()[0])});
        // One dialog more than before the click: the warning stands alone, with no second message
        // beside it.
        ASSERT_EQ(dialogos.asked().size(), antes + 1);
        const ui::DialogRecord& aviso = dialogos.asked().last();
        EXPECT_EQ(aviso.type, mtWarning);
        EXPECT_TRUE(aviso.text.contains(QStringLiteral("[") + arquivo + QStringLiteral("]"))) << aviso.text.toStdString();
    }
}

// A Spanish panel proposes the path in a save dialog and writes where the user chose.
TEST_F(Painel, SpanishExportsAskForTheFile)
{
    Concede({339});
    Liga(2);
    grade.SetIdioma(2);
    painel.AplicaTextos();
    // The name chosen differs from the one proposed, so an export that ignored the answer and
    // wrote to its proposal would not open this file.
    const QString escolhido = QDir(pasta).filePath(QStringLiteral("elegido.html"));
    dialogos.expectSaveFile(escolhido);
    painel.btnHTMLClick();
    ASSERT_EQ(dialogos.asked().size(), 1);
    const ui::DialogRecord& pedido = dialogos.asked()[0];
    EXPECT_EQ(pedido.title, QStringLiteral("Exportación de Archivo HTML"));
    EXPECT_EQ(pedido.filter, QStringLiteral("Archivo HTML|*.html|Otros|*.*"));
    EXPECT_EQ(pedido.value, QDir(pasta).filePath(QStringLiteral("ArchivoExportación.html")));
    EXPECT_EQ(abertos, QStringList{escolhido});
}

TEST_F(Painel, HtmlExportReadsBack)
{
    Concede({339});
    Liga(2);
    painel.btnHTMLClick();
    ASSERT_EQ(Exportados(), QStringList{QStringLiteral("ArquivoExportação.html")});
    ASSERT_EQ(abertos.size(), 1);
    QFile f(abertos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Nome</th>"))) << html.toStdString();
    // The apostrophe may be written as an entity or as it is; both read the same in a browser.
    EXPECT_TRUE(html.contains(QStringLiteral("D&#39;Ávila")) || html.contains(QStringLiteral("D'Ávila")));
}

// A master with two details gives two flat rows, one without gives one row
// with empty detail fields; the key is a number and a text with a quote.
TEST_F(Painel, SingleRowExportJoinsMastersAndDetails)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    Concede({339});
    Liga(2);
    // The master's key is one entry naming two fields separated by a semicolon. The details below
    // repeat both fields, so the join has to match a number and a text with an apostrophe
    // together.
    visao->Level()->keyFields = {QStringLiteral("CODIGO;NOME")};
    TClientDataSet itens(QStringLiteral("cdsItens"));
    itens.FieldDefs.Add("CODIGO", ftInteger);
    itens.FieldDefs.Add("NOME", ftString, 40);
    itens.FieldDefs.Add("ITEM", ftString, 20);
    itens.CreateDataSet();
    // Both items belong to seller 1. Seller 2 gets none and is the master that must still produce
    // a row.
    for (const char* item : {"Carro", "Moto"}) {
        itens.Append();
        itens.FieldByName("CODIGO").SetAsInteger(1);
        itens.FieldByName("NOME").SetAsString(QStringLiteral("D'Ávila"));
        itens.FieldByName("ITEM").SetAsString(QString::fromLatin1(item));
        itens.Post();
    }
    TDataSetTableModel fonteItens;
    fonteItens.SetDataSet(&itens);
    TcxGridDBTableView* detalhe = grade.CreateTableView(QStringLiteral("vwItens"));
    detalhe->SetSource(&fonteItens, Colunas({"ITEM"}));
    painel.ExpExcelRegistroUnico = true;
    // The option and the second view were set after Liga gave the grid to the panel, so it is
    // given again. The export button's menu is expected from then on.
    painel.SetcxDBGridVKR(&grade);
    ASSERT_NE(painel.MenuExcel(), nullptr);
    DirExportacaoGlobal = dir.file(QStringLiteral("nao-usada"));  // the single-row export ignores the folder
    painel.ArqExcelExporta = QDir(pasta).filePath(QStringLiteral("linha.xls"));
    painel.ExportacaoLinhaUnica();
    ASSERT_EQ(abertos, QStringList{QDir(pasta).filePath(QStringLiteral("linha.xls"))});
    const QJsonArray linhas =
        readXlsWithXlrd(abertos[0])[QStringLiteral("sheets")].toArray()[0].toObject()[QStringLiteral("rows")].toArray();
    // The heading, two rows for seller 1 and one for seller 2 make four. The master's four columns
    // take indexes 0 to 3, which puts the detail's ITEM at index 4.
    ASSERT_EQ(linhas.size(), 4);
    auto texto = [&](int r, int c) { return linhas[r].toArray()[c].toArray()[1].toVariant().toString(); };
    EXPECT_EQ(texto(0, 4), QStringLiteral("Item"));
    EXPECT_EQ(texto(1, 4), QStringLiteral("Carro"));
    EXPECT_EQ(texto(2, 4), QStringLiteral("Moto"));
    EXPECT_EQ(texto(3, 1), QStringLiteral("Vendedor 2"));
    EXPECT_EQ(texto(3, 4), QString());
    fonteItens.SetDataSet(nullptr);
}

TEST(GridPanelFilter, ConditionsInTheFiltersSyntax)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("NOME", ftString, 20);
    ds.FieldDefs.Add("CODIGO", ftInteger);
    ds.FieldDefs.Add("VALOR", ftFloat);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("NOME").SetAsString(QStringLiteral("O'Brien"));
    ds.FieldByName("CODIGO").SetAsInteger(42);
    ds.FieldByName("VALOR").SetAsFloat(1234.5);
    ds.Post();
    // A quote inside a text is doubled, and numbers stand without quotes. The amount keeps a
    // decimal point, although the grid shows amounts with a comma.
    EXPECT_EQ(components::CondicaoFiltro(ds.FieldByName("NOME")), QStringLiteral("NOME = 'O''Brien'"));
    EXPECT_EQ(components::CondicaoFiltro(ds.FieldByName("CODIGO")), QStringLiteral("CODIGO = 42"));
    EXPECT_EQ(components::CondicaoFiltro(ds.FieldByName("VALOR")), QStringLiteral("VALOR = 1234.5"));
    // The condition finds its own row again.
    TClientDataSet copia;
    // The clone reads the same records through a cursor and filter of its own, so the set that
    // supplies the conditions is not disturbed. A condition its own row did not meet would leave
    // the count at 0.
    copia.CloneCursor(ds, true);
    copia.SetFilter(components::CondicaoFiltro(ds.FieldByName("NOME")) + QStringLiteral(" AND ") +
                    components::CondicaoFiltro(ds.FieldByName("VALOR")));
    copia.SetFiltered(true);
    EXPECT_EQ(copia.RecordCount(), 1);
}

TEST(GridPanelNames, DefaultExportNames)
{
    // The spreadsheet name carries this moment as 26 12 03 07 05 09 40: a two-digit year, month,
    // day, hour, minute and second, then the 40 milliseconds without a leading zero. The
    // single-row and HTML names carry no time.
    const QDateTime agora(QDate(2026, 12, 3), QTime(7, 5, 9, 40));
    using components::TipoExportacao;
    EXPECT_EQ(components::NomePadraoExportacao(TipoExportacao::Planilha, 1, agora),
              QStringLiteral("ArquivoExportação_26120307050940.xls"));
    EXPECT_EQ(components::NomePadraoExportacao(TipoExportacao::Planilha, 2, agora),
              QStringLiteral("ArchivoExportación_26120307050940.xls"));
    EXPECT_EQ(components::NomePadraoExportacao(TipoExportacao::LinhaUnica, 2, agora),
              QStringLiteral("ArchivoExportación.xls"));
    EXPECT_EQ(components::NomePadraoExportacao(TipoExportacao::Html, 1, agora), QStringLiteral("ArquivoExportação.html"));
}

// The print: header in both languages (logo line only in Portuguese and only
// with a logo), footnotes, and a PDF written from the preview.
TEST_F(Painel, PrintPreviewHeadersAndPdf)
{
    Concede({340});
    Liga(30);
    painel.DescEmpresa = QStringLiteral("Zelt Motors");
    painel.DescRevenda = QStringLiteral("Centro");
    painel.NomeUsuario = QStringLiteral("Maria");
    painel.TituloRelatorio = QStringLiteral("Comissões de março");
    painel.TextoFootNotes = QStringLiteral("Valores sujeitos a conferência.");
    QImage logo(32, 16, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    {
        // The buffer lives in a block of its own and is gone before the bytes are used.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        logo.save(&b, "PNG");
    }
    // In the Spanish case the logo is given and the link does hold the image, but no heading line
    // refers to it. In Portuguese the image line stands first and disappears together with the
    // logo.
    const struct {
        int idioma;
        bool logo;
        QStringList esquerda;
        QString data;
    } casos[] = {
        {1, true, {"[Image=0]", "Empresa: Zelt Motors", "Revenda: Centro"}, "  Data: "},
        {1, false, {"Empresa: Zelt Motors", "Revenda: Centro"}, "  Data: "},
        {2, true, {"Empresa:  Zelt Motors", "Sucursal: Centro"}, " Fecha: "},
    };
    for (const auto& c : casos) {
        grade.SetIdioma(c.idioma);
        painel.AplicaTextos();
        // Latin-1 maps each byte to one character, so the binary image passes through the string
        // unchanged.
        painel.LogoTipo = c.logo ? QString::fromLatin1(png) : QString();
        const QString pdf = dir.file(QStringLiteral("impressao%1%2.pdf").arg(c.idioma).arg(c.logo));
        int paginas = 0;
        // The checks run while the preview is up, from inside the click on the print button. A
        // preview that did not come up would leave the page count at 0 and fail the test after the
        // click.
        dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog*) {
            TdxGridReportLink* link = painel.LinkImpressao();
            EXPECT_EQ(link->Options.headerLeft, c.esquerda);
            EXPECT_EQ(link->Options.headerCenter, (QStringList{"", "", "Comissões de março"}));
            EXPECT_EQ(link->Options.headerRight.value(0), QStringLiteral("Página: [Página #]"));
            EXPECT_TRUE(link->Options.headerRight.value(1).startsWith(c.data));
            EXPECT_EQ(link->Options.footerRight, QStringList{QStringLiteral("Maria")});
            EXPECT_EQ(link->Options.footNotes, QStringLiteral("Valores sujeitos a conferência."));
            EXPECT_EQ(link->Options.logo.isNull(), !c.logo);
            paginas = link->ExportPdf(pdf);
            return mrClose;
        });
        painel.btnImprimirClick();
        EXPECT_GE(paginas, 1);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5) == "%PDF-");
    }
}

// The preview of a landscape report opens with "Paisagem" pressed; pressing
// "Retrato" lays the pages out again on an upright page, where more rows fit.
TEST_F(Painel, PreviewOrientationFollowsTheReportAndItsToggles)
{
    // The toggles are looked up by their Portuguese captions, so those texts must be in place
    // before the preview is built. The guard puts them back however the test ends.
    for (ui::PlatformTextGroup g : {ui::PlatformTextGroup::Preview, ui::PlatformTextGroup::PageSetup})
        ui::usePortugueseTexts(g);
    const auto textos = qScopeGuard([] { ui::resetPlatformTexts(); });
    Concede({340});
    Liga(120);
    painel.RelOrientacao = PSPaisagem;
    painel.show();
    bool mostrada = false;
    // The handler must return a dialog result, which rules out the ASSERT macros, as they return
    // nothing. A missing part is therefore reported with ADD_FAILURE and the preview closed, and
    // the flag set on the last step shows that the handler got through.
    dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog* previa) {
        previa->show();
        auto* paginas = previa->findChild<QPrintPreviewWidget*>();
        const auto acao = [&](const char* texto) {
            for (QAction* a : previa->findChildren<QAction*>())
                if (a->text() == QString::fromUtf8(texto))
                    return a;
            return static_cast<QAction*>(nullptr);
        };
        QAction* retrato = acao("Retrato");
        QAction* paisagem = acao("Paisagem");
        if (!paginas || !retrato || !paisagem) {
            ADD_FAILURE() << "the preview lacks its pages or its orientation toggles";
            return mrClose;
        }
        // The first page as rendered: wider than tall on a landscape page.
        const auto primeiraPagina = [&] {
            // The scene holds more than pages, so the largest item without a parent is taken as
            // the page. If there is none, the rectangle stays empty and the comparisons of width
            // and height fail.
            QRectF maior;
            for (QGraphicsItem* item : previa->findChild<QGraphicsView*>()->scene()->items())
                if (!item->parentItem() && item->boundingRect().width() * item->boundingRect().height() >
                                               maior.width() * maior.height())
                    maior = item->boundingRect();
            return maior;
        };
        EXPECT_TRUE(paisagem->isChecked());
        EXPECT_FALSE(retrato->isChecked());
        EXPECT_EQ(paginas->orientation(), QPageLayout::Landscape);
        // The landscape count is taken before the toggle is pressed, because the same widget is
        // laid out again afterwards.
        const int deitadas = paginas->pageCount();
        EXPECT_GT(primeiraPagina().width(), primeiraPagina().height());

        QToolButton* botao = nullptr;
        // The button is found through the action it stands for, so that the test can press it with
        // the mouse as a user would, instead of triggering the action.
        for (QToolButton* b : previa->findChildren<QToolButton*>())
            if (b->defaultAction() == retrato)
                botao = b;
        if (!botao) {
            ADD_FAILURE() << "no button for Retrato";
            return mrClose;
        }
        testsupport::clicaMouse(botao);
        EXPECT_TRUE(retrato->isChecked());
        EXPECT_FALSE(paisagem->isChecked());
        EXPECT_EQ(paginas->orientation(), QPageLayout::Portrait);
        EXPECT_LT(primeiraPagina().width(), primeiraPagina().height());
        EXPECT_LT(paginas->pageCount(), deitadas);  // 120 rows: fewer upright pages
        mostrada = true;
        return mrClose;
    });
    testsupport::clicaMouse(painel.btnImprimir);
    EXPECT_TRUE(mostrada);
}

// Menus of the save and restore buttons exist only when the user has rows.
TEST_F(Painel, ConfigurationMenusOnlyWithRows)
{
    Liga(2);
    painel.MontaMenusConfiguracao();
    EXPECT_EQ(painel.MenuSalvar(), nullptr);
    EXPECT_EQ(painel.MenuAbrir(), nullptr);
    // The third row has the same form and grid but belongs to user 9002, and it must not appear in
    // this user's menus.
    Banco("INSERT INTO GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, DES_CONFIGURACAO) VALUES "
          "(9001, 'FRMMNTREGRA', 'VWRESULTADO', 0, 'CONFIGURAÇÃO PADRÃO'), "
          "(9001, 'FRMMNTREGRA', 'VWRESULTADO', 3, 'Por revenda'), "
          "(9002, 'FRMMNTREGRA', 'VWRESULTADO', 4, 'Outro usuário')");
    painel.MontaMenusConfiguracao();
    ASSERT_NE(painel.MenuSalvar(), nullptr);
    ASSERT_NE(painel.MenuAbrir(), nullptr);
    QStringList itens;
    // An action carries the number of its configuration in its tooltip. Joined with "#", one
    // comparison covers the caption, the number and the order.
    for (QAction* a : painel.MenuSalvar()->actions())
        itens << a->text() + u'#' + a->toolTip();
    EXPECT_EQ(itens, (QStringList{"Gravar \"CONFIGURAÇÃO PADRÃO\"#0", "Gravar \"Por revenda\"#3"}));
    EXPECT_EQ(painel.MenuAbrir()->actions().value(1)->text(), QStringLiteral("Abrir \"Por revenda\""));

    // A click whose save fails says so instead of keeping silent.
    dialogos.expectMessage(QStringLiteral("Não foi possível gravar a configuração!"), mrOk);
    painel.MenuSalvar()->actions().value(1)->trigger();
    // Configuration 3 becomes the grid's current one although its save failed.
    EXPECT_EQ(grade.Contador(), 3);
}

// A save the database refuses says why below the panel's sentence, in the
// program's words: another process holding the lock is said so, never the
// engine's "database is locked".
TEST_F(Painel, ARefusedSaveSaysWhyInTheUsersWords)
{
    Liga(2);
    grade.SetSQLConnection(&conexao.SQLConnection);
    // The trigger makes the insert fail with the engine's own text for a locked database, so the
    // case needs no second process holding a lock.
    Banco("CREATE TRIGGER GRADE_OCUPADA BEFORE INSERT ON GER_GRID_USUARIO "
          "BEGIN SELECT RAISE(ABORT, 'database is locked'); END;");
    dialogos.expectMessage(QStringLiteral("Não foi possível gravar a configuração!\n"
                                          "O banco de dados está ocupado com outro processo. Tente novamente."),
                           mrOk);
    testsupport::clicaMouse(painel.btnSalvar);
    EXPECT_EQ(dialogos.pending(), 0);
    // The refused insert must leave no row behind for the user.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_GRID_USUARIO where USUARIO = 9001")), 0);
}

// The configurations form never opens on an empty list: configuration 0 is
// saved first, and is the current row when the form shows.
TEST_F(Painel, ConfigurationsButtonSavesConfigurationZeroFirst)
{
    Liga(2);
    grade.SetSQLConnection(&conexao.SQLConnection);
    // The values start at -1, which no result of the form gives, so a handler that did not run
    // cannot pass for one that found configuration 0. They are copied out because the global form
    // pointer is null once the click returns.
    int linhas = -1, contador = -1;
    dialogos.expectForm(QStringLiteral("frmMntcxDBGridConfiguracao"), [&](QDialog*) {
        linhas = frmMntcxDBGridConfiguracao->cdsConfiguracao.RecordCount();
        contador = frmMntcxDBGridConfiguracao->cdsConfiguracao.FieldByName(QStringLiteral("CONTADOR")).AsInteger();
        return mrOk;
    });
    painel.btnDefaultClick();
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(contador, 0);
    EXPECT_EQ(frmMntcxDBGridConfiguracao, nullptr);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_GRID_USUARIO where USUARIO = 9001 and NOME_UNIT = "
                                   "'FRMMNTREGRA' and NOME_GRID = 'VWRESULTADO'")),
              1);
    ASSERT_NE(painel.MenuSalvar(), nullptr);  // rebuilt after the form
    EXPECT_EQ(painel.MenuSalvar()->actions().size(), 1);
}

// A master-detail view: 51 rows walk without a question, 52 ask; a click on
// the message panel stops the walk where it is.
class PainelMestreDetalhe : public Painel {
protected:
    // These members belong to the derived class and are destroyed before the grid in the base, so
    // TearDown detaches this model first and only then runs the base's.
    TClientDataSet itens{QStringLiteral("cdsItens")};
    TDataSetTableModel fonteItens;
    void LigaComDetalhe(int linhas)
    {
        Liga(linhas);
        itens.FieldDefs.Add("CODIGO", ftInteger);
        itens.FieldDefs.Add("ITEM", ftString, 10);
        itens.CreateDataSet();
        // Master i gets one detail with the same code, so all the rows have something to expand.
        for (int i = 1; i <= linhas; ++i) {
            itens.Append();
            itens.FieldByName("CODIGO").SetAsInteger(i);
            itens.FieldByName("ITEM").SetAsString(QStringLiteral("I%1").arg(i));
            itens.Post();
        }
        fonteItens.SetDataSet(&itens);
        // The detail level is built by hand and then handed to the master level, which owns it
        // from the move on. Its CODIGO is matched with the master's CODIGO, and the refresh that
        // follows makes the model take in the new level.
        auto nivel = std::make_unique<ui::GridLevel>();
        nivel->name = QStringLiteral("vwItens");
        nivel->source = &fonteItens;
        nivel->columns = Colunas({"ITEM"});
        nivel->keyFields = {QStringLiteral("CODIGO")};
        nivel->masterKeyFields = {QStringLiteral("CODIGO")};
        visao->Level()->addDetail(std::move(nivel));
        visao->gridWidget()->model()->refresh();
        painel.TipoAgrupaExpande = teMasterDetail;
    }
    void TearDown() override
    {
        fonteItens.SetDataSet(nullptr);
        Painel::TearDown();
    }
    int Expandidas()
    {
        ui::GridModel* m = visao->gridWidget()->model();
        // An open master puts its detail rows among the displayed ones, so rows below depth 0 are
        // skipped and only masters are counted.
        int n = 0;
        for (int i = 0; i < m->displayRowCount(); ++i)
            n += m->displayRowAt(i).depth == 0 && m->isExpanded(i);
        return n;
    }
};

TEST_F(PainelMestreDetalhe, FiftyOneRowsWalkWithoutAsking)
{
    LigaComDetalhe(51);
    painel.btnExpandirClick();
    EXPECT_EQ(Expandidas(), 51);
    EXPECT_TRUE(painel.pnlMensagem->isHidden());
}

TEST_F(PainelMestreDetalhe, FiftyTwoRowsAsk)
{
    LigaComDetalhe(52);
    // Answering no must leave all the masters closed. The same 52 rows are then walked after a
    // yes, so the question is asked at each click and not remembered.
    dialogos.expectMessage(QStringLiteral("Esta operação pode ser demorada!\nDeseja Prosseguir?"), mrNo);
    painel.btnExpandirClick();
    EXPECT_EQ(Expandidas(), 0);
    dialogos.expectMessage(QStringLiteral("Deseja Prosseguir?"), mrYes);
    painel.btnExpandirClick();
    EXPECT_EQ(Expandidas(), 52);
}

TEST_F(PainelMestreDetalhe, ClickOnTheMessagePanelCancelsTheWalk)
{
    LigaComDetalhe(60);
    dialogos.expectMessage(QStringLiteral("Deseja Prosseguir?"), mrYes);
    QString mensagem;
    // The timer is queued before the click and fires when the walk lets events through, which is
    // how a user's click would reach the panel in the middle of it.
    QTimer::singleShot(0, &painel, [&] {
        mensagem = painel.pnlMensagem->text();
        QMouseEvent clique(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(painel.pnlMensagem, &clique);
    });
    painel.btnExpandirClick();
    // The walk counts from 0 to 59 for its 60 rows. The cancel arrives at step 0, when the first
    // master is already open, so exactly one stays expanded.
    EXPECT_EQ(mensagem, QStringLiteral("Ação 0 de 59"));
    EXPECT_EQ(Expandidas(), 1);
    EXPECT_TRUE(painel.pnlMensagem->isHidden());
    EXPECT_TRUE(painel.pnlMensagem->text().isEmpty());
}

TEST_F(Painel, GroupingButtonsFollowTheViewsGrouping)
{
    Liga(4, 2);
    EXPECT_FALSE(painel.btnAgrupar->isEnabled());
    EXPECT_FALSE(painel.btnExpandir->isEnabled());
    // The grouping is written straight into the level, and nothing tells the panel about it. The
    // next test goes through the model, where the buttons follow without a call.
    visao->Level()->groupBy = {QStringLiteral("GRUPO")};
    EXPECT_FALSE(painel.btnAgrupar->isEnabled());  // until the panel looks again
    painel.AjustaOpcoesAgrupamento();
    EXPECT_TRUE(painel.btnAgrupar->isEnabled());
    EXPECT_TRUE(painel.btnExpandir->isEnabled());
}

// The list grouped or ungrouped as the user does it (the header's menu, a
// saved layout restored): the collapse and expand buttons follow at once.
TEST_F(Painel, GroupingButtonsFollowTheGroupingShown)
{
    Liga(4, 2);
    ui::GridModel& m = *visao->gridWidget()->model();
    m.groupBy(visao->Level(), QStringLiteral("GRUPO"));
    EXPECT_TRUE(painel.btnAgrupar->isEnabled());
    EXPECT_TRUE(painel.btnExpandir->isEnabled());
    // The layout is stored while the list is grouped and restored after it was ungrouped, so the
    // restore alone has to bring the grouping and the buttons back.
    const QByteArray agrupada = visao->StoreToStream();
    m.ungroup(visao->Level(), QStringLiteral("GRUPO"));
    EXPECT_FALSE(painel.btnAgrupar->isEnabled());
    EXPECT_FALSE(painel.btnExpandir->isEnabled());
    ASSERT_TRUE(visao->RestoreFromStream(agrupada));
    EXPECT_TRUE(painel.btnAgrupar->isEnabled());
    EXPECT_TRUE(painel.btnExpandir->isEnabled());
}

TEST_F(Painel, ChartShowsTheSeriesOfItsKind)
{
    Liga(3);
    TcxGridDBChartView* grafico = grade.CreateChartView(QStringLiteral("vwGrafico"));
    // The first and third series read the same field, so the field alone cannot tell which kind a
    // series belongs to.
    grafico->Series = {{QStringLiteral("serVENDA_VLR"), QStringLiteral("VALOR"), QStringLiteral("Valor")},
                       {QStringLiteral("serVENDA_QTD"), QStringLiteral("CODIGO"), QStringLiteral("Quantidade")},
                       {QStringLiteral("serVENDA_PER"), QStringLiteral("VALOR"), QStringLiteral("Percentual")}};
    grafico->SetSource(&fonte, QStringLiteral("NOME"));
    dialogos.expectMessage(QStringLiteral("Gráfico não associado!"), mrOk);
    painel.btnGraficoClick();
    painel.Grafico = grafico;
    // Each digit stands for one series in the order above, 1 when it is visible. The case for all
    // kinds comes last, so it has to bring back the series hidden by the one before.
    const struct {
        gTipoGrafico tipo;
        const char* visiveis;
    } casos[] = {{gValor, "100"}, {gQuantidade, "010"}, {gPercentuais, "001"}, {gTodos, "111"}};
    for (const auto& c : casos) {
        painel.TipoGrafico = c.tipo;
        painel.btnGraficoClick();
        QString visiveis;
        for (const TcxGridDBChartSeries& s : grafico->Series)
            visiveis += s.visible ? u'1' : u'0';
        EXPECT_EQ(visiveis, QString::fromLatin1(c.visiveis));
        EXPECT_EQ(grade.ActiveView(), grafico);
    }
}

// The chooser lists the grids of the container; with one grid it stays hidden.
TEST_F(Painel, GridChooserShownFromTwoGrids)
{
    Liga(1);
    QWidget container;
    auto* grupo = new QWidget(&container);
    // The grid sits one level below the container, so the panel has to look further than the
    // direct children.
    grade.setParent(grupo);
    painel.SetComponentePaiGrid(&container);
    EXPECT_TRUE(painel.imgGrids->isHidden());
    auto* outra = new TcxDBGridVKR(grupo);
    outra->setObjectName(QStringLiteral("grdDetalhe"));
    // The keyword becomes the menu's caption without its outer blanks. The first grid has none set
    // here and is listed by its object name.
    outra->HelpKeyword = QStringLiteral(" Detalhes ");
    painel.SetComponentePaiGrid(&container);
    EXPECT_FALSE(painel.imgGrids->isHidden());
    QStringList itens;
    for (QAction* a : painel.MenuGrids()->actions())
        itens << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(itens, (QStringList{"grdResultado*", "Detalhes"}));
    painel.MenuGrids()->actions()[1]->trigger();
    EXPECT_EQ(painel.cxDBGridVKR(), outra);
    EXPECT_TRUE(painel.MenuGrids()->actions()[1]->isChecked());
    // A widget deletes its children when it goes. The grid is a member of the fixture and not on
    // the heap, so it must leave the container before that is destroyed.
    grade.setParent(nullptr);
}

TEST_F(Painel, SimpleLayoutHidesTheExportButtons)
{
    Liga(1);
    painel.SetPanelSimples(true);
    for (QToolButton* b : {painel.btnExcel, painel.btnHTML, painel.btnImprimir, painel.btnAgrupar, painel.btnExpandir}) {
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
        // Hidden buttons are also moved above the panel's visible area.
        EXPECT_EQ(b->y(), -50);
    }
    // Buttons stand 31 pixels apart. In the simple layout the save button takes the first place
    // after btnDefault, which the spreadsheet button holds in the full one; there the chart button
    // is eight places on, at 8 * 31 = 248.
    EXPECT_EQ(painel.btnSalvar->x(), painel.btnDefault->x() + 31);
    painel.SetPanelSimples(false);
    EXPECT_FALSE(painel.btnExcel->isHidden());
    EXPECT_EQ(painel.btnExcel->x(), painel.btnDefault->x() + 31);
    EXPECT_EQ(painel.btnGrafico->x(), painel.btnDefault->x() + 8 * 31);
}

}  // namespace
