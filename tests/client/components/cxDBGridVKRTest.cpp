// The configurable grid's saved configurations on the stand-in, in both roads.
#include "tests/client/components/GradeFixture.h"

#include <QApplication>

using namespace componentstest;

namespace {

// The where clause for one row of user 10's configurations of view VWRESULTADO in unit
// FRMMNTREGRA. The three fixed values repeat those that gravaLinha inserts and the user number
// given to Tela, so a change in one place has to be made in all of them. For example, chave(2)
// ends in "CONTADOR = 2".
QString chave(int contador)
{
    return QStringLiteral("USUARIO = 10 and NOME_UNIT = 'FRMMNTREGRA' and NOME_GRID = 'VWRESULTADO' and CONTADOR = %1")
        .arg(contador);
}

// Each test gets a fresh environment, a screen with one grid and a script for the dialogs, all
// built for the mode under test. A test usually changes the grid, saves or restores it, and then
// reads the table through amb to see what was written. The member order matters: tela is built
// from amb, and g refers to the grid that tela holds.
class Grade : public ::testing::TestWithParam<Modo> {
protected:
    testsupport::DialogScript dialogos;
    Ambiente amb{GetParam()};
    Tela tela{amb.conexaoDaGrade(), 10};
    TcxDBGridVKR& g = *tela.grade;

    // A layout that differs from the design in every kept aspect.
    void mudaLayout(Tela& t)
    {
        // Afterwards the visible columns are NOME and VALOR in that order, VALOR is 150 wide and
        // sorted descending, and the rows are grouped by NOME. The tests that restore this layout
        // expect exactly these values, so a change here must be carried over to them.
        GridModel& m = *t.vw->gridWidget()->model();
        m.moveLevelColumn(&t.nivel(), 1, 0);  // NOME first
        m.setColumnWidth(&t.nivel(), QStringLiteral("VALOR"), 150);
        m.setColumnVisible(&t.nivel(), QStringLiteral("COD"), false);
        // The first click sorts ascending and the second one turns the same sort around. The
        // result is one sort entry for VALOR, not two, which is what the restored screen is
        // checked for.
        m.clickSort(&t.nivel(), QStringLiteral("VALOR"), false);
        m.clickSort(&t.nivel(), QStringLiteral("VALOR"), false);  // descending
        m.groupBy(&t.nivel(), QStringLiteral("NOME"));
    }
    // Writes a row as another station would.
    void gravaLinha(int contador, const QByteArray& conteudo, const QString& descricao = QStringLiteral("MINHA"),
                    const QString& observacao = QStringLiteral("nota"))
    {
        // A plain insert, so no row with this key may be there yet. The default description and
        // note differ from what a save writes, which lets a test tell a row that was replaced from
        // one whose content alone was updated.
        amb.executa(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, "
                                   "DES_CONFIGURACAO, OBSERVACAO, CONFIGURACAO) values (10, 'FRMMNTREGRA', "
                                   "'VWRESULTADO', :C, :D, :O, :B)"),
                    {{QStringLiteral("C"), contador}, {QStringLiteral("D"), descricao},
                     {QStringLiteral("O"), observacao}, {QStringLiteral("B"), conteudo}});
    }
    QByteArray conteudo(int contador) { return amb.valor(QStringLiteral("CONFIGURACAO"), chave(contador)).toByteArray(); }
};

// The save and the restore use two separate screens. The second one starts from the design and
// never sees the first one's changes, so whatever it shows beyond the design must have come
// through the stored row.
TEST_P(Grade, ConfigurationComesBackOnAnotherScreen)
{
    mudaLayout(tela);
    // The styles cover different ways a colour is written: one with a plain name, one without a
    // name, one system colour, and the total title left alone so that it is stored as its default.
    g.cxEstiloTitulo.SetColor(clRed);
    g.cxEstiloGrupo.SetColor(TColor(0x00112233));
    g.cxEstiloLinha.SetColor(clBtnFace);
    g.cxEstiloGraficoLegenda.Tag = 3;
    g.SetContador(0);
    ASSERT_TRUE(g.GravaPadraoGrid(false)) << g.ultimoErro().toStdString();

    EXPECT_EQ(amb.valor(QStringLiteral("DES_CONFIGURACAO"), chave(0)).toString(), QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    const QByteArray gravado = conteudo(0);
    // Only the end is compared, because the layout stream comes before the tags. The check fixes
    // the order of the tags, the CRLF after each line and the two ways of writing a colour: by
    // name where it has one, otherwise as $ and eight hexadecimal digits.
    EXPECT_TRUE(gravado.endsWith("<CONFIGURACAO>\r\n"
                                 "<COR-BKG-TITULO>clRed</COR-BKG-TITULO>\r\n"
                                 "<COR-BKG-GRUPO>$00112233</COR-BKG-GRUPO>\r\n"
                                 "<COR-BKG-LINHA>clBtnFace</COR-BKG-LINHA>\r\n"
                                 "<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n"
                                 "<LEG-BKG-VALOR>3</LEG-BKG-VALOR>\r\n"
                                 "</CONFIGURACAO>\r\n"))
        << gravado.right(240).toStdString();

    Tela outra(amb.conexaoDaGrade(), 10);
    int restauradas = 0;
    // Set before the restore, as the event fires during that call. The counter also catches an
    // event fired twice.
    outra.grade->AfterRestore = [&](QObject*) { ++restauradas; };
    ASSERT_TRUE(outra.grade->RestauraPadraoGrid());
    EXPECT_EQ(restauradas, 1);
    EXPECT_EQ(outra.visiveis(), (QStringList{QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    EXPECT_EQ(outra.nivel().columns[outra.nivel().columnIndex(QStringLiteral("VALOR"))].width, 150);
    // An assertion that ends the test here, since the next line reads element 0 and would go out
    // of bounds on an empty list.
    ASSERT_EQ(outra.nivel().sort.size(), 1);
    EXPECT_EQ(outra.nivel().sort[0], std::make_pair(QStringLiteral("VALOR"), Qt::DescendingOrder));
    EXPECT_EQ(outra.nivel().groupBy, QStringList{QStringLiteral("NOME")});
    EXPECT_EQ(outra.grade->cxEstiloTitulo.Color(), clRed);
    EXPECT_EQ(outra.grade->cxEstiloGrupo.Color(), TColor(0x00112233));
    EXPECT_EQ(outra.grade->cxEstiloLinha.Color(), clBtnFace);
    EXPECT_EQ(outra.grade->cxEstiloTotalTitulo.Color(), clDefault);
    EXPECT_EQ(outra.grade->cxEstiloGraficoLegenda.Tag, 3);
    // The view shows the colours it points at.
    EXPECT_EQ(outra.vw->gridWidget()->styles().header, QColor(255, 0, 0));
    // TColor keeps blue in the high byte and red in the low one, while QColor takes red first. So
    // 0x00112233 has blue 0x11, green 0x22 and red 0x33, and comes out as QColor(0x33, 0x22,
    // 0x11).
    EXPECT_EQ(outra.vw->gridWidget()->styles().group, QColor(0x33, 0x22, 0x11));
}

TEST_P(Grade, ContentWithoutTagsRestoresTheLayoutWithDefaultStyles)
{
    tela.nivel().columns[0].visible = false;  // COD
    // StoreToStream gives the layout alone, without the CONFIGURACAO block that a save through the
    // grid adds after it.
    gravaLinha(0, tela.vw->StoreToStream());
    // COD is shown again after the row is written, and the two styles get values other than their
    // defaults. Without these steps the test would pass even if the restore did nothing.
    tela.nivel().columns[0].visible = true;
    g.cxEstiloTitulo.SetColor(clRed);
    g.cxEstiloGraficoLegenda.Tag = 4;

    ASSERT_TRUE(g.RestauraPadraoGrid());
    EXPECT_EQ(tela.visiveis(), (QStringList{QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    EXPECT_EQ(g.cxEstiloTitulo.Color(), clDefault);
    EXPECT_EQ(g.cxEstiloGraficoLegenda.Tag, 0);
}

// Finding no row counts as success: the call answers true and AfterRestore still fires once, so
// code that waits for the event runs for a user who has never saved anything.
TEST_P(Grade, AUserWithoutRowsKeepsTheDesign)
{
    int restauradas = 0;
    g.AfterRestore = [&](QObject*) { ++restauradas; };
    g.SetContador(0);
    EXPECT_TRUE(g.RestauraPadraoGrid());
    EXPECT_EQ(restauradas, 1);
    EXPECT_EQ(tela.visiveis(), (QStringList{QStringLiteral("COD"), QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    EXPECT_EQ(g.cxEstiloTitulo.Color(), clDefault);
}

TEST_P(Grade, SavingReplacesTheRowAndItsDescription)
{
    struct Caso {
        int contador;
        int idioma;
        const char* descricao;
    };
    // Configuration 0 gets a fixed description in the grid's language, Portuguese for 1 and 3 and
    // Spanish for 2. Another number gets the view's name in capitals, so number 5 is described as
    // VWRESULTADO.
    for (const Caso c : {Caso{0, 1, "CONFIGURAÇÃO PADRÃO"}, Caso{0, 3, "CONFIGURAÇÃO PADRÃO"},
                         Caso{0, 2, "CONFIGURACIÓN PATRÓN"}, Caso{5, 1, "VWRESULTADO"}}) {
        SCOPED_TRACE(c.descricao);
        // Three of the cases use number 0, so the row of the case before has to go or the insert
        // in gravaLinha would meet a key already taken.
        amb.executa(QStringLiteral("delete from GER_GRID_USUARIO"));
        gravaLinha(c.contador, QByteArray("antigo"));
        g.SetContador(c.contador);
        g.SetIdioma(c.idioma);
        ASSERT_TRUE(g.GravaPadraoGrid(false));
        EXPECT_EQ(amb.conta(chave(c.contador)), 1);
        EXPECT_EQ(amb.valor(QStringLiteral("DES_CONFIGURACAO"), chave(c.contador)).toString(),
                  QString::fromUtf8(c.descricao));
        // The row written beforehand carried the note "nota". A null here shows that the save put
        // a new row in its place and did not carry the old note over.
        EXPECT_TRUE(amb.valor(QStringLiteral("OBSERVACAO"), chave(c.contador)).isNull());
        EXPECT_EQ(conteudo(c.contador), g.conteudoConfiguracao());
    }
}

TEST_P(Grade, UpdateOnlyChangesTheContentOfAnExistingRow)
{
    g.SetContador(2);
    // With true the save only updates. No row has number 2 yet, so nothing is written, and the
    // answer is still true because a missing row is not an error.
    EXPECT_TRUE(g.GravaPadraoGrid(true));
    EXPECT_EQ(amb.conta(QStringLiteral("USUARIO = 10")), 0);

    gravaLinha(2, QByteArray("antigo"));
    // Changes the content to be saved. The description and note checked below must keep the values
    // given by gravaLinha, unlike after a save with false.
    g.cxEstiloLinha.SetColor(clYellow);
    EXPECT_TRUE(g.GravaPadraoGrid(true));
    EXPECT_EQ(conteudo(2), g.conteudoConfiguracao());
    EXPECT_EQ(amb.valor(QStringLiteral("DES_CONFIGURACAO"), chave(2)).toString(), QStringLiteral("MINHA"));
    EXPECT_EQ(amb.valor(QStringLiteral("OBSERVACAO"), chave(2)).toString(), QStringLiteral("nota"));
}

TEST_P(Grade, ClearingThenSavingStoresTheDesignAsDefault)
{
    // Another screen of the same user stores a changed layout first, so that g has a configuration
    // 0 to pick up at its first paint.
    Tela outra(amb.conexaoDaGrade(), 10);
    mudaLayout(outra);
    outra.grade->cxEstiloTitulo.SetColor(clRed);
    ASSERT_TRUE(outra.grade->GravaPadraoGrid(false));

    const QByteArray salvo = conteudo(0);
    // Must be set before the first paint, since the paint is the moment when the default is read.
    g.RestauraConfig = true;
    tela.form.grab();  // first paint: design kept, configuration 0 restored
    EXPECT_EQ(tela.visiveis(), (QStringList{QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    EXPECT_EQ(g.cxEstiloTitulo.Color(), clRed);

    // Clearing goes back to the design kept at the first paint and not to the stored row, which
    // holds the changed layout and a red title. It touches the screen alone; the row changes with
    // the save further down.
    g.LimpaConfiguracao();
    EXPECT_EQ(tela.visiveis(), (QStringList{QStringLiteral("COD"), QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    EXPECT_TRUE(tela.nivel().groupBy.isEmpty());
    EXPECT_EQ(g.cxEstiloTitulo.Color(), clDefault);
    EXPECT_EQ(conteudo(0), salvo);  // nothing written

    ASSERT_TRUE(g.GravaPadraoGrid(false));
    // A third screen reads the row back. Its empty sort list shows that the save replaced the
    // earlier content, which held a descending sort on VALOR.
    Tela terceira(amb.conexaoDaGrade(), 10);
    ASSERT_TRUE(terceira.grade->RestauraPadraoGrid());
    EXPECT_EQ(terceira.visiveis(), (QStringList{QStringLiteral("COD"), QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    EXPECT_TRUE(terceira.nivel().sort.isEmpty());
}

// A save whose insert fails answers false and leaves the saved row as it was
// (the delete before it is undone with it).
TEST_P(Grade, AFailedInsertKeepsTheOldConfiguration)
{
    tela.nivel().columns[0].visible = false;  // COD
    g.cxEstiloTitulo.SetColor(clRed);
    ASSERT_TRUE(g.GravaPadraoGrid(false));
    const QByteArray antes = conteudo(0);

    // The trigger makes the insert fail after the delete of the old row has gone through. That is
    // the point at which a save without a transaction would lose the configuration.
    amb.script(QStringLiteral("CREATE TRIGGER GRADE_RECUSA BEFORE INSERT ON GER_GRID_USUARIO "
                              "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END;"));
    // The second layout shows COD and VALOR with a blue title, the saved one NOME and VALOR with a
    // red title. The checks at the end can therefore tell which of the two survived.
    tela.nivel().columns[0].visible = true;
    tela.nivel().columns[1].visible = false;  // NOME
    g.cxEstiloTitulo.SetColor(clBlue);
    EXPECT_FALSE(g.GravaPadraoGrid(false));
    // The reason is left in ultimoErro and no dialog opens, so telling the user is up to the
    // caller.
    EXPECT_TRUE(g.ultimoErro().contains(QStringLiteral("gravação recusada"))) << g.ultimoErro().toStdString();
    EXPECT_EQ(dialogos.asked().size(), 0);

    EXPECT_EQ(amb.conta(chave(0)), 1);
    EXPECT_EQ(conteudo(0), antes);
    Tela outra(amb.conexaoDaGrade(), 10);
    ASSERT_TRUE(outra.grade->RestauraPadraoGrid());
    EXPECT_EQ(outra.visiveis(), (QStringList{QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    EXPECT_EQ(outra.grade->cxEstiloTitulo.Color(), clRed);
}

TEST_P(Grade, WithoutItsConnectionTheGridAnswersFalseQuietly)
{
    g.SetSQLConnection(nullptr);
    EXPECT_FALSE(g.GravaPadraoGrid(false));
    // The two modes lose their reading road differently. In DataSnap a restore still works without
    // the SQL connection, so the remote server has to be taken away as well. In the other mode the
    // connection is given back and then closed, which covers a closed connection besides an absent
    // one.
    if (GetParam() == Modo::DataSnap) {
        EXPECT_TRUE(g.RestauraPadraoGrid());  // reads go through the provider connection
        RemoteServerGlobal = nullptr;
    } else {
        g.SetSQLConnection(&amb.sqlDireta);
        amb.sqlDireta.Close();
    }
    EXPECT_FALSE(g.RestauraPadraoGrid());
    EXPECT_EQ(amb.conta(QStringLiteral("USUARIO = 10")), 0);
}

// The default is read at the first paint of each view, once; a failure is
// reported once, after the paint.
TEST_P(Grade, EachViewIsPreparedAtItsFirstPaintOnly)
{
    tela.nivel().columns[0].visible = false;
    gravaLinha(0, g.conteudoConfiguracao());
    tela.nivel().columns[0].visible = true;
    TcxGridDBTableView* outra = g.CreateTableView(QStringLiteral("vwOutra"));
    outra->SetSource(&tela.dados.modelo, Dados::colunas());
    // The row belongs to the second view, whose name is stored in capitals, and holds bytes that
    // are not a layout, so its restore has to fail.
    amb.executa(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, CONFIGURACAO) "
                               "values (10, 'FRMMNTREGRA', 'VWOUTRA', 0, :B)"),
                {{QStringLiteral("B"), QByteArray("não é uma grade")}});
    g.RestauraConfig = true;

    tela.form.grab();
    EXPECT_EQ(tela.visiveis(), (QStringList{QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    // With its row gone, the view must still show NOME and VALOR after the next paint, as the
    // first paint left it.
    amb.executa(QStringLiteral("delete from GER_GRID_USUARIO where NOME_GRID = 'VWRESULTADO'"));
    tela.form.grab();
    EXPECT_EQ(tela.visiveis(), (QStringList{QStringLiteral("NOME"), QStringLiteral("VALOR")}));

    // The expected text has two parts: the line for the failed default, then the message of the
    // restore itself. It is announced before the view is painted, so that the script can answer
    // it.
    dialogos.expectMessage(QStringLiteral("Erro ao restaurar a configuração padrão da grade!\n"
                                          "Erro ao restaurar as configurações da grade!\n"),
                           mrOk);
    g.SetActiveView(outra);
    tela.form.grab();
    // A second paint of the failed view must not try again. The message comes after the paint,
    // through the event loop, so processEvents has to run before the dialogs are counted.
    tela.form.grab();
    QApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), 1);
    // The unreadable row left the view as designed.
    EXPECT_EQ(outra->Level()->visibleColumns().size(), 3);
}

TEST_P(Grade, ErrorsSpeakTheGridsLanguage)
{
    gravaLinha(0, QByteArray("lixo"));
    struct Caso {
        int idioma;
        const char* restaurar;
        const char* limpar;
    };
    for (const Caso c : {Caso{1, "Erro ao restaurar as configurações da grade!\n", "Erro ao limpar"},
                         Caso{3, "Erro ao restaurar as configurações da grade!\n", "Erro ao limpar"},
                         Caso{2, "¡Error al restaurar las configuraciones de la grada!\n", "¡Error al limpiar"}}) {
        g.SetIdioma(c.idioma);
        try {
            // Called directly, a restore of unreadable content throws, whereas a closed connection
            // makes it answer false. Reaching the line after it is therefore a failure in itself.
            g.RestauraPadraoGrid();
            ADD_FAILURE() << "an unreadable configuration was restored";
        } catch (const Exception& e) {
            // Compares the beginning only, so that details of the cause may follow the translated
            // sentence.
            EXPECT_TRUE(e.Message.startsWith(QString::fromUtf8(c.restaurar))) << e.Message.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modos, Grade, ::testing::Values(Modo::ClienteServidor, Modo::DataSnap), nomeModo);

// ---- Without the database ---------------------------------------------------------

TEST(GradeConfiguracao, TagsReadTheirValueOrTheirDefault)
{
    TcxDBGridVKR g;
    // The leading byte stands for binary layout data in front of the tags. A hexadecimal escape
    // takes in every hexadecimal digit after it, so the word that follows must not begin with a
    // digit or a letter from a to f.
    const QByteArray texto("\x01layout<CONFIGURACAO>\r\n<COR-BKG-GRUPO>clAqua</COR-BKG-GRUPO>\r\n"
                           "<LEG-BKG-VALOR>2</LEG-BKG-VALOR>\r\n</CONFIGURACAO>\r\n");
    EXPECT_EQ(g.ObtemTagConfiguracao(texto, QStringLiteral("COR-BKG-GRUPO")), QStringLiteral("clAqua"));
    EXPECT_EQ(g.ObtemTagConfiguracao(texto, QStringLiteral("LEG-BKG-VALOR")), QStringLiteral("2"));
    EXPECT_EQ(g.ObtemTagConfiguracao(texto, QStringLiteral("COR-BKG-TITULO")), QStringLiteral("clDefault"));
    // Text without any block answers with the tag's own default: 0 for the caption choice here,
    // clDefault for the missing colour above.
    EXPECT_EQ(g.ObtemTagConfiguracao("sem marcas", QStringLiteral("LEG-BKG-VALOR")), QStringLiteral("0"));
}

TEST(GradeConfiguracao, ValueCaptionChoicePlacesEachDiagramsCaptions)
{
    TcxDBGridVKR g;
    TcxGridDBChartView* chart = g.CreateChartView(QStringLiteral("vwGrafico"));
    g.cxEstiloGraficoLegenda.Tag = 2;  // "Base"
    g.AjustaPropriedadesDefault(false);
    EXPECT_EQ(chart->ValueCaptionPosition(TcxChartDiagramKind::Column), TcxValueCaptionPosition::InsideBase);
    EXPECT_EQ(chart->ValueCaptionPosition(TcxChartDiagramKind::Bar), TcxValueCaptionPosition::InsideBase);
    EXPECT_EQ(chart->ValueCaptionPosition(TcxChartDiagramKind::Pie), TcxValueCaptionPosition::OutsideEnd);
    EXPECT_EQ(chart->ValueCaptionPosition(TcxChartDiagramKind::Line), TcxValueCaptionPosition::Below);
    EXPECT_EQ(chart->ValueCaptionPosition(TcxChartDiagramKind::Area), TcxValueCaptionPosition::Below);

    // The choices run from 0 to 4, so 7 is outside them and the positions set for choice 2 have to
    // stay.
    g.cxEstiloGraficoLegenda.Tag = 7;  // no choice: nothing changes
    g.AjustaPropriedadesDefault(false);
    EXPECT_EQ(chart->ValueCaptionPosition(TcxChartDiagramKind::Pie), TcxValueCaptionPosition::OutsideEnd);
    // Turning a choice into a position and back must give the same choice for these kinds. This
    // needs five different positions within each kind, or two choices would read back as one.
    for (TcxChartDiagramKind d : {TcxChartDiagramKind::Column, TcxChartDiagramKind::Pie, TcxChartDiagramKind::Line})
        for (int choice = 0; choice <= 4; ++choice)
            EXPECT_EQ(components::valueCaptionChoice(d, components::valueCaptionPosition(choice, d)), choice);
}

TEST(GradeConfiguracao, ZebraReachesOnlyAnActiveTableView)
{
    TcxDBGridVKR g;
    g.AjustaZebra(true);  // no view yet: nothing to change
    TcxGridDBTableView* vw = g.CreateTableView(QStringLiteral("vwResultado"));
    // The earlier call is not remembered: a view created after it starts without the striped style
    // until AjustaZebra is called again.
    EXPECT_EQ(vw->Styles.ContentOdd, nullptr);
    g.AjustaZebra(true);
    // Compares addresses: the view points at the grid's own style object and holds no copy of it.
    EXPECT_EQ(vw->Styles.ContentOdd, &g.cxEstiloZebrado);
    EXPECT_EQ(vw->gridWidget()->styles().contentOdd, QColor(215, 228, 242));
    g.AjustaZebra(false);
    EXPECT_EQ(vw->gridWidget()->styles().contentOdd, QColor(Qt::white));
}

}  // namespace
