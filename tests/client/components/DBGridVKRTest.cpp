// The selection grid: its stored column layout on the stand-in, the sorting
// rules, the selection column and the text export.
#include <QFile>
#include <QLineEdit>
#include <QPixmap>

#include "client/components/DBGridVKR.h"
#include "platform/data/Win1252.h"
#include "platform/net/SQLConnection.h"
#include "platform/ui/DataLinks.h"
#include "tests/client/components/GradeFixture.h"
#include "tests/client/components/PainelFixture.h"

namespace {

// The order matters: index 0 is the picture of an unmarked row and index 1 that of a marked one,
// and the click test compares a cell with entry 1.
QList<QIcon> Marcas()
{
    QPixmap vazio(12, 12), marcado(12, 12);
    vazio.fill(Qt::white);
    marcado.fill(Qt::darkGreen);
    return {QIcon(vazio), QIcon(marcado)};
}

// A selection dataset: the check mark, a code, a name and an amount.
struct Vendedores {
    // Declared before fonte, which is given a pointer to it, so the source is destroyed first.
    TClientDataSet ds{QStringLiteral("cdsVendedores")};
    TDataSource fonte;
    Vendedores()
    {
        ds.FieldDefs.Add("SEL", ftBoolean);
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.FieldDefs.Add("NOME", ftString, 40);
        ds.FieldDefs.Add("VALOR", ftFloat);
        ds.CreateDataSet();
        // The codes are out of order, and the first name carries a semicolon and accents for the
        // export test. The amounts have one, two and no decimals for the same reason.
        const struct {
            int codigo;
            const char* nome;
            double valor;
        } linhas[] = {{3, "Conceição; Peças", 10.5}, {1, "Ana", 2.25}, {2, "Bruno", 7}};
        for (const auto& l : linhas) {
            ds.Append();
            ds.FieldByName("SEL").SetAsBoolean(false);
            ds.FieldByName("CODIGO").SetAsInteger(l.codigo);
            ds.FieldByName("NOME").SetAsString(QString::fromUtf8(l.nome));
            ds.FieldByName("VALOR").SetAsFloat(l.valor);
            ds.Post();
        }
        // Appending leaves the cursor on the last row. The export test edits the current row and
        // expects the mark on code 3, so the cursor has to go back to the first one.
        ds.First();
        fonte.SetDataSet(&ds);
    }
};

class SelecaoGrade : public gradetest::Grade {
protected:
    Vendedores dados;
    // Two grids built here share the same user, form name and grid name, which is the key of the
    // stored layout. That is how a second grid can load what the first one saved.
    std::unique_ptr<TDBGridVKR> NovaGrade()
    {
        auto g = std::make_unique<TDBGridVKR>();
        g->setObjectName(QStringLiteral("grdSelecao"));
        g->NomeFormPai = QStringLiteral("frmSelVendedor");
        g->Usuario = 7;
        g->GridSelecao = true;
        g->ImageListSelecao = Marcas();
        g->SetDataSource(&dados.fonte);
        return g;
    }
    // The tail of a query for this grid's rows, starting with a space so that callers can put a
    // select list before it and further conditions after it. The names are in upper case here
    // though the grid is given them in mixed case, since that is how they are stored.
    QString Onde() const
    {
        return QStringLiteral(" from GER_USUARIO_GRID where USUARIO = 7 and NOME_UNIT = 'FRMSELVENDEDOR' and "
                              "NOME_GRID = 'GRDSELECAO'");
    }
};

TEST_F(SelecaoGrade, LayoutWithTwoFrozenColumnsRoundTrips)
{
    auto g = NovaGrade();
    // The order goes from SEL, CODIGO, NOME, VALOR to NOME, SEL, CODIGO, VALOR.
    g->MoveColumn(2, 0);  // NOME first
    g->GravarEstado = false;  // no save on each gesture while the layout is shaped
    // Queued before the click, because the right click on a title opens the prompt at once. The
    // apostrophe has to survive being written to and read from the database.
    dialogos.expectInput(QStringLiteral("Informe o Rótulo da Coluna"), QStringLiteral("Vendedor d'Água"));
    g->TituloMouseUp(1, Qt::RightButton, Qt::NoModifier);
    g->TituloMouseUp(2, Qt::RightButton, Qt::ControlModifier);  // frozen up to the second data column
    // FixedCols counts the indicator, so two frozen data columns give 3.
    EXPECT_EQ(g->FixedCols(), 3);
    g->GravarEstado = true;
    g->GravaEstado();

    // One row is stored for each column. The two marked FIXO are NOME at position 0 and SEL at
    // position 1, as POSICAO counts from 0 without the indicator.
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + Onde()), 4);
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + Onde() + QStringLiteral(" and FIXO = 'S'")), 2);
    EXPECT_EQ(Texto(QStringLiteral("select FIXO") + Onde() + QStringLiteral(" and POSICAO = 1")), QStringLiteral("S"));
    EXPECT_EQ(Texto(QStringLiteral("select TITULO_CAMPO") + Onde() + QStringLiteral(" and NOME_CAMPO = 'NOME'")),
              QStringLiteral("Vendedor d'Água"));

    // A fresh grid starts with the dataset's order and titles, so what it shows after LeEstado can
    // only come from the stored rows.
    auto lida = NovaGrade();
    lida->LeEstado();
    EXPECT_EQ(lida->FixedCols(), 3);
    ASSERT_EQ(lida->Columns().size(), 4);
    EXPECT_EQ(lida->Columns()[0].FieldName, QStringLiteral("NOME"));
    EXPECT_EQ(lida->Columns()[0].Title, QStringLiteral("Vendedor d'Água"));
    EXPECT_EQ(lida->Columns()[1].FieldName, QStringLiteral("SEL"));
    EXPECT_TRUE(lida->EstadoLido());
}

// The old layout is deleted only together with the new one: an insert refused
// by the database leaves the stored layout as it was.
TEST_F(SelecaoGrade, FailedSaveKeepsTheStoredLayout)
{
    auto g = NovaGrade();
    g->GravaEstado();
    ASSERT_EQ(Conta(QStringLiteral("select count(*)") + Onde()), 4);
    // The trigger refuses only the VALOR row, so the save fails among its inserts and not at the
    // delete. It is created after the first save, which has to succeed.
    Banco("CREATE TRIGGER recusa BEFORE INSERT ON GER_USUARIO_GRID WHEN NEW.NOME_CAMPO = 'VALOR' "
          "BEGIN SELECT RAISE(ABORT, 'coluna recusada'); END;");
    g->MoveColumn(3, 0);
    g->SetColumnTitle(0, QStringLiteral("Comissão"));
    EXPECT_THROW(g->GravaEstado(), Exception);
    // The count alone would not tell the old layout from the new one, as both have four rows.
    // Position 0 does: it is SEL in the old layout and would be VALOR after the move.
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + Onde()), 4);
    EXPECT_EQ(Texto(QStringLiteral("select NOME_CAMPO") + Onde() + QStringLiteral(" and POSICAO = 0")),
              QStringLiteral("SEL"));
    // The failed save must also close its transaction, or later work on the connection would run
    // inside it.
    EXPECT_FALSE(conexao.EmTransacao());
}

// Client-server: the same layout on the grid's own connection, with the
// same guarantee for a refused insert.
TEST_F(SelecaoGrade, ClientServerRoundTripAndFailedSave)
{
    // Built on the fixture's own banco, so the counts below see what the grid writes through this
    // connection.
    componentstest::ConexaoStandIn direta(banco);
    TSQLConnection sql;
    sql.DriverName = QStringLiteral("Zelt");
    sql.DirectDriver = &direta;
    sql.Open();
    auto g = NovaGrade();
    g->Tecnologia.clear();
    g->SQLConnection = &sql;
    // 2 is the indicator plus one data column, hence the single FIXO row counted below.
    g->SetFixedCols(2);
    g->GravaEstado();
    ASSERT_EQ(Conta(QStringLiteral("select count(*)") + Onde() + QStringLiteral(" and FIXO = 'S'")), 1);
    // The reading grid needs the same two settings as the writing one, as NovaGrade sets neither.
    auto lida = NovaGrade();
    lida->Tecnologia.clear();
    lida->SQLConnection = &sql;
    lida->LeEstado();
    EXPECT_EQ(lida->FixedCols(), 2);

    Banco("CREATE TRIGGER recusa BEFORE INSERT ON GER_USUARIO_GRID WHEN NEW.NOME_CAMPO = 'VALOR' "
          "BEGIN SELECT RAISE(ABORT, 'coluna recusada'); END;");
    // Only the indicator would stay fixed, so a saved layout would have no FIXO row. The count
    // still being 1 after the exception shows the earlier layout is in place.
    g->SetFixedCols(1);
    EXPECT_THROW(g->GravaEstado(), std::exception);
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + Onde() + QStringLiteral(" and FIXO = 'S'")), 1);
    // The trigger is still there but acts only on inserts, so the deletion goes through.
    g->ApagaEstado();
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + Onde()), 0);
}

TEST_F(SelecaoGrade, ShiftRDeletesTheStoredLayout)
{
    auto g = NovaGrade();
    g->GravaEstado();
    ASSERT_EQ(Conta(QStringLiteral("select count(*)") + Onde()), 4);
    g->ApagaEstado();
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + Onde()), 0);
}

// A NOME_ORD field replaces NOME in the index, and wins over _ORDEMLINHA when both exist.
// _ORDEMLINHA alone goes before NOME. The fixed fields come ahead of all that: fixed EMPRESA with
// _ORDEMLINHA gives "EMPRESA;_ORDEMLINHA;NOME".
TEST(DBGridVKR, SortingFollowsTheCompanionFields)
{
    const struct {
        std::vector<const char*> campos;
        const char* fixa;
        int coluna;  // clicked, counting the indicator as 0
        const char* indice;
    } casos[] = {
        {{"NOME", "NOME_ORD"}, "", 1, "NOME_ORD"},
        {{"NOME", "_ORDEMLINHA"}, "", 1, "_ORDEMLINHA;NOME"},
        {{"NOME", "_ORDEMLINHA", "NOME_ORD"}, "", 1, "NOME_ORD"},
        {{"NOME", "EMPRESA"}, "EMPRESA", 1, "EMPRESA;NOME"},
        {{"NOME", "EMPRESA", "_ORDEMLINHA"}, "EMPRESA", 1, "EMPRESA;_ORDEMLINHA;NOME"},
        {{"NOME", "REVENDA"}, "EMPRESA;REVENDA;", 1, "EMPRESA;REVENDA;NOME"},
        {{"NOME"}, "", 1, "NOME"},
    };
    for (const auto& c : casos) {
        TClientDataSet ds;
        for (const char* f : c.campos)
            ds.FieldDefs.Add(f, ftString, 10);
        // The row with two fixed fields lists only NOME and REVENDA, so EMPRESA is added here. Its
        // trailing semicolon must not be doubled: "EMPRESA;REVENDA;" gives "EMPRESA;REVENDA;NOME".
        if (QString::fromLatin1(c.fixa).startsWith(QLatin1String("EMPRESA;")))
            ds.FieldDefs.Add("EMPRESA", ftString, 10);
        ds.CreateDataSet();
        TDataSource fonte;
        fonte.SetDataSet(&ds);
        TDBGridVKR g;
        g.GravarEstado = false;
        g.CamposOrdenacaoFixa = QString::fromLatin1(c.fixa);
        // NOME is the only column, so the companion fields are found in the dataset although the
        // grid doesn't show them.
        g.SetColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")}});
        g.SetDataSource(&fonte);
        g.TituloMouseUp(c.coluna, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(ds.IndexFieldNames(), QString::fromLatin1(c.indice)) << c.fixa << " " << c.campos.size();
        // The sort mark is part of the title itself. Columns() counts from 0 without the
        // indicator, so the title clicked as 1 is entry 0 here.
        EXPECT_EQ(g.Columns()[0].Title, QStringLiteral("Nome[*]"));
    }
}

TEST(DBGridVKR, ClickOnTheSelectionTitleStopsSortingAndCellsToggle)
{
    Vendedores dados;
    TDBGridVKR g;
    g.GravarEstado = false;
    g.GridSelecao = true;
    g.ImageListSelecao = Marcas();
    g.SetDataSource(&dados.fonte);
    g.TituloMouseUp(3, Qt::LeftButton, Qt::NoModifier);  // NOME
    EXPECT_TRUE(g.OrdenacaoAtiva());
    EXPECT_EQ(dados.ds.IndexFieldNames(), QStringLiteral("NOME"));
    g.TituloMouseUp(1, Qt::LeftButton, Qt::NoModifier);  // SEL
    EXPECT_FALSE(g.OrdenacaoAtiva());

    g.CelulaClick(1, 0);
    // Copies of a QIcon keep its cacheKey, so equal keys mean the cell shows the marked picture
    // itself and not merely one that looks alike.
    EXPECT_EQ(g.model()->data(g.model()->index(1, 0), Qt::DecorationRole).value<QIcon>().cacheKey(),
              g.ImageListSelecao[1].cacheKey());
    // One row is already marked by the click. MarcarTodos sets the mark instead of inverting it;
    // inverting would leave 2 rows marked and not 3.
    g.MarcarTodos();
    int marcados = 0;
    for (dados.ds.First(); !dados.ds.Eof(); dados.ds.Next())
        marcados += dados.ds.FieldByName("SEL").AsBoolean();
    EXPECT_EQ(marcados, 3);
}

TEST(DBGridVKR, ExportToTxtWritesWindows1252WithoutSemicolons)
{
    testsupport::DialogScript dialogos;
    testsupport::TempDir dir;
    Vendedores dados;
    // The cursor is on code 3, the first row, so that is the line exported with an X. Unmarked
    // rows export an empty first field.
    dados.ds.Edit();
    dados.ds.FieldByName("SEL").SetAsBoolean(true);
    dados.ds.Post();
    TDBGridVKR g;
    g.GravarEstado = false;
    g.GridSelecao = true;
    g.ImageListSelecao = Marcas();
    g.SetDataSource(&dados.fonte);
    // Index 2 is NOME here, counted without the indicator. The semicolon separates fields in the
    // file, so it is dropped from titles and from values alike.
    g.SetColumnTitle(2, QStringLiteral("Nome; vendedor"));
    const QString arquivo = dir.file(QStringLiteral("vendedores.csv"));
    // The callback plays the user: it fills in the file name while the dialog is open, then gives
    // the result the dialog closes with.
    dialogos.expectForm(QStringLiteral("BuscaDirExp"), [&](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtArquivo"))->setText(arquivo);
        return mrOk;
    });
    dialogos.expectMessage(QStringLiteral("Arquivo Texto [") + arquivo + QStringLiteral("] gerado."), mrOk);
    g.ExportToTxt();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Numbers use the decimal comma and no padding: 10.5 becomes 10,5 and 7 stays 7. The last line
    // ends in CR LF too.
    EXPECT_EQ(FromWin1252(bytes), QStringLiteral("SEL;CODIGO;Nome vendedor;VALOR\r\n"
                                                 "X;3;Conceição Peças;10,5\r\n"
                                                 ";1;Ana;2,25\r\n"
                                                 ";2;Bruno;7\r\n"));
    // The raw bytes are checked as well: Windows-1252 writes each of these accented letters as one
    // byte, where UTF-8 would need two.
    EXPECT_TRUE(bytes.contains("Concei\xE7\xE3o"));
}

TEST(DBGridVKR, ExportToTxtRefusals)
{
    testsupport::DialogScript dialogos;
    Vendedores dados;
    TDBGridVKR g;
    g.GravarEstado = false;
    // This language makes the refusal below come in Spanish.
    g.Idioma = 2;
    g.SetDataSource(&dados.fonte);
    // Confirmed without touching the file name, so the export is refused with a message. The
    // cancelled dialog further down ends it with no message at all.
    dialogos.expectForm(QStringLiteral("BuscaDirExp"), [](QDialog*) { return mrOk; });
    dialogos.expectMessage(QStringLiteral("Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"),
                           mrOk);
    g.ExportToTxt();
    dialogos.expectForm(QStringLiteral("BuscaDirExp"), [](QDialog*) { return mrCancel; });
    g.ExportToTxt();

    TClientDataSet vazio;
    vazio.FieldDefs.Add("NOME", ftString, 10);
    vazio.CreateDataSet();
    TDataSource fonte;
    fonte.SetDataSet(&vazio);
    g.SetDataSource(&fonte);
    g.ExportToTxt();  // nothing to export: no dialog
    // Zero pending shows that the three scripted dialogs were used up by the first two calls.
    EXPECT_EQ(dialogos.pending(), 0);
}

}  // namespace
