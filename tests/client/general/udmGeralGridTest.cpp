// The general data module's grid layouts against the stand-in: the unit cache
// (how often GER_USUARIO_GRID is read), the save with its fixed columns and
// titles, the read back into another grid, and the demand grid's titles.
#include "tests/client/general/GeralFixture.h"

#include "client/components/DBGridVKR.h"
#include "platform/os/Paths.h"
#include "platform/ui/DBGrid.h"

namespace geral {
namespace {

// Drives dm.SalvaGrid, dm.LeGrid and dm.RemoveGrid with grid objects and checks both ends: the
// rows in GER_USUARIO_GRID and the columns a grid has after a read. SetUp empties that table, so
// the rows a test finds are the ones it saved or inserted itself. Rows carry the unit, the grid's
// object name and the field in upper case, which is why seeded rows are written that way while the
// calls pass mixed case. Reads are counted in the SQL monitor's trace, which must be cleared and
// switched on before the calls being measured.
class Grade : public Geral {
protected:
    void SetUp() override
    {
        os::setExeDir(dir.path());  // the SQL monitor writes beside the executable
        Sql(QStringLiteral("delete from GER_USUARIO_GRID"));
    }
    // The directory is set through a free function, not on the fixture, so it would outlive the
    // test if it were not put back to empty here.
    void TearDown() override { os::setExeDir(QString()); }

    // A failed ASSERT_TRUE returns from this helper alone; the calling test records the failure
    // and goes on with its next statement.
    void Sql(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << conexao.GetMensagemErro().toStdString(); }
    // Each traced statement adds 0 or 1, however often the text occurs in it. The match is
    // case-sensitive and not limited to selects, so any statement spelled with this exact text
    // counts as a read.
    int LeiturasLayout() const
    {
        int n = 0;
        for (const QString& s : conexao.SQLMonitor1.TraceList)
            n += s.contains(QLatin1String("from GER_USUARIO_GRID"));
        return n;
    }
    static QList<TColumnVKR> Colunas()
    {
        // The "[*]" in the third title is a marker that does not survive a save: the layout test
        // expects "Valor " with its trailing space, both in the table and in the grid read back.
        return {{QStringLiteral("Cliente"), QStringLiteral("Cliente"), 80},
                {QStringLiteral("Nome"), QStringLiteral("Nome"), 120},
                {QStringLiteral("Valor"), QStringLiteral("Valor [*]"), 60},
                {QStringLiteral("Data"), QStringLiteral("Data"), 70}};
    }
};

TEST_F(Grade, TheUnitsRowsAreReadAgainOnlyWhenAnotherUnitIsAsked)
{
    struct Caso {
        QStringList unidades;
        // A then "a" costs one read, so units compare without regard to case. A, B, A costs three
        // because the rows of one unit are held at a time and B pushes A out.
        int leituras;
    } casos[] = {
        {{QStringLiteral("A"), QStringLiteral("A")}, 1},
        {{QStringLiteral("A"), QStringLiteral("a")}, 1},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}, 3},
    };
    TDBGridVKR grade;
    grade.setObjectName(QStringLiteral("grdTeste"));
    grade.SetColumns(Colunas());
    for (const Caso& c : casos) {
        // Dropping the held rows makes the first read of each case a miss. Without it the second
        // case would find A still held from the first and count 0 instead of 1.
        dm.cdsPvLeGrid.reset();
        conexao.SQLMonitor1.TraceList.clear();
        conexao.SQLMonitor1.Active = true;
        for (const QString& u : c.unidades)
            dm.LeGrid(u, &grade);
        conexao.SQLMonitor1.Active = false;
        EXPECT_EQ(LeiturasLayout(), c.leituras) << c.unidades.join(u',').toStdString();
    }
    // Unit A is held; a save drops it, so the next read goes to the server again.
    conexao.SQLMonitor1.TraceList.clear();
    conexao.SQLMonitor1.Active = true;
    dm.LeGrid(QStringLiteral("A"), &grade);
    EXPECT_EQ(LeiturasLayout(), 0);
    dm.SalvaGrid(QStringLiteral("A"), &grade);
    dm.LeGrid(QStringLiteral("A"), &grade);
    conexao.SQLMonitor1.Active = false;
    // The monitor was also on during the save, so a count of 1 means the save's own statements add
    // no match and the single hit is the read after it.
    EXPECT_EQ(LeiturasLayout(), 1);
}

TEST_F(Grade, ASavedLayoutComesBackWithItsFixedColumnsAndTitles)
{
    TDBGridVKR origem;
    origem.setObjectName(QStringLiteral("grdResultado"));
    origem.SetColumns(Colunas());
    origem.MoveColumn(3, 0);  // Data, Cliente, Nome, Valor
    // Index 1 is Cliente only because the move came first; in the order of Colunas() it would be
    // Nome. The apostrophe makes the title pass through SQL quoting as well.
    origem.SetColumnTitle(1, QStringLiteral("Cliente's"));
    // The count includes the indicator, so 3 fixes two data columns. That is why the rows below
    // expect "S", "S", "N", "N".
    origem.SetFixedCols(3);  // indicator + Data + Cliente
    dm.SalvaGrid(QStringLiteral("frmExporta"), &origem);

    auto linhas = std::unique_ptr<TClientDataSet>();
    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(conexao.RetornaDataset(ds, QStringLiteral("select NOME_CAMPO, POSICAO, FIXO, TITULO_CAMPO, NOME_UNIT, NOME_GRID "
                                                          "from GER_USUARIO_GRID where USUARIO = 1 order by POSICAO")));
    // RetornaDataset hands over a raw pointer; from here linhas owns it and frees it even if a
    // later assertion leaves the test early.
    linhas.reset(ds);
    struct Linha {
        const char *campo, *fixo, *titulo;
    } esperadas[] = {{"DATA", "S", "Data"}, {"CLIENTE", "S", "Cliente's"}, {"NOME", "N", "Nome"}, {"VALOR", "N", "Valor "}};
    // This must stop the test on a mismatch, since the loop below walks the four expected lines
    // with Next() and never checks for the end of the data.
    ASSERT_EQ(linhas->RecordCount(), 4);
    linhas->First();
    for (const Linha& e : esperadas) {
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("NOME_CAMPO")).AsString(), QString::fromUtf8(e.campo));
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("FIXO")).AsString(), QString::fromUtf8(e.fixo)) << e.campo;
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("TITULO_CAMPO")).AsString(), QString::fromUtf8(e.titulo)) << e.campo;
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("NOME_UNIT")).AsString(), QStringLiteral("FRMEXPORTA"));
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("NOME_GRID")).AsString(), QStringLiteral("GRDRESULTADO"));
        linhas->Next();
    }

    TDBGridVKR destino;
    destino.setObjectName(QStringLiteral("grdResultado"));
    // The second grid starts in the plain order with the plain titles, so the order, the
    // apostrophe and the fixed count checked below can come only from the stored rows.
    destino.SetColumns(Colunas());
    dm.LeGrid(QStringLiteral("frmExporta"), &destino);
    QStringList ordem, titulos;
    for (const TColumnVKR& c : destino.Columns()) {
        ordem << c.FieldName;
        titulos << c.Title;
    }
    EXPECT_EQ(ordem, QStringList({"Data", "Cliente", "Nome", "Valor"}));
    EXPECT_EQ(titulos, QStringList({"Data", "Cliente's", "Nome", "Valor "}));
    EXPECT_EQ(destino.FixedCols(), 3);

    // Saving again replaces the layout; removing it leaves nothing.
    dm.SalvaGrid(QStringLiteral("frmExporta"), &destino);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_USUARIO_GRID")), 4);
    dm.RemoveGrid(QStringLiteral("frmExporta"), &destino);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_USUARIO_GRID")), 0);
}

TEST_F(Grade, NamesWithQuotesReachTheTableUnchanged)
{
    TDBGridVKR grade;
    grade.setObjectName(QStringLiteral("grdResultado"));
    // The field name, the title and the unit each hold an apostrophe, so an unescaped value in any
    // of them would break the statement. Unit and field are stored in upper case, the title as
    // typed.
    grade.SetColumns({{QStringLiteral("D'Avila"), QStringLiteral("Cliente's"), 90}});
    dm.SalvaGrid(QStringLiteral("frm'X"), &grade);
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_UNIT = 'FRM''X' "
                                                      "and NOME_CAMPO = 'D''AVILA'")),
              QStringLiteral("Cliente's"));
    // Changing the title first proves that the read restores it; otherwise the grid would still
    // hold the right text without any read.
    grade.SetColumnTitle(0, QStringLiteral("outro"));
    dm.LeGrid(QStringLiteral("frm'X"), &grade);
    EXPECT_EQ(grade.Columns().at(0).Title, QStringLiteral("Cliente's"));
}

TEST_F(Grade, TheDemandGridKeepsItsDemandTitlesAndTakesTheRest)
{
    // The stored rows disagree with the grid on purpose: DEMANDA_01 comes first, is 150 wide and
    // is called "Jan", while the grid below has it second, 40 wide and titled "12/2026".
    Sql(QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, TITULO_CAMPO) "
                       "values (1, 'FRMDEMANDA', 'GRIDDEMANDA', 'DEMANDA_01', 0, 150, 'N', 'Jan')"));
    Sql(QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, TITULO_CAMPO) "
                       "values (1, 'FRMDEMANDA', 'GRIDDEMANDA', 'ITEM', 1, 90, 'N', 'Peça')"));
    TDBGridVKR grade;
    grade.setObjectName(QStringLiteral("gridDemanda"));
    grade.SetColumns({{QStringLiteral("ITEM"), QStringLiteral("Item"), 40}, {QStringLiteral("DEMANDA_01"), QStringLiteral("12/2026"), 40}});
    dm.LeGrid(QStringLiteral("frmDemanda"), &grade);
    ASSERT_EQ(grade.Columns().size(), 2);
    EXPECT_EQ(grade.Columns().at(0).FieldName, QStringLiteral("DEMANDA_01"));
    // Position and width come from the row, but "Jan" is ignored for the demand column. ITEM has
    // no such exception and takes "Peça".
    EXPECT_EQ(grade.Columns().at(0).Title, QStringLiteral("12/2026"));
    EXPECT_EQ(grade.Columns().at(0).Width, 150);
    EXPECT_EQ(grade.Columns().at(1).Title, QStringLiteral("Peça"));
    // With no row marked "S" the count falls to 1, the indicator alone.
    EXPECT_EQ(grade.FixedCols(), 1);
}

TEST_F(Grade, FixedColumnsNeedTheGridOfTheFramework)
{
    // The "S" is what leads to the exception: a plain TDBGrid cannot be given fixed columns.
    Sql(QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, TITULO_CAMPO) "
                       "values (1, 'FRMX', 'GRDCLASSICA', 'NOME', 0, 150, 'S', 'Nome')"));
    TDBGrid grade;
    grade.setObjectName(QStringLiteral("grdClassica"));
    grade.SetColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 40, true}, {QStringLiteral("NOME"), QStringLiteral("Nome"), 40, true}});
    EXPECT_THROW(dm.LeGrid(QStringLiteral("frmX"), &grade), Exception);
    // The columns were laid out before the fixed ones were asked for.
    EXPECT_EQ(grade.Columns().at(0).FieldName, QStringLiteral("NOME"));
}

}  // namespace
}  // namespace geral
