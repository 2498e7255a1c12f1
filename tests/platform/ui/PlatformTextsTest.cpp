/*
 * Checks the table of widget texts from lookup to screen: texts are found by key, switched to
 * Portuguese by group, replaced one by one, and finally read from a live grid. The texts are
 * shared by the whole process, so the fixture resets them around its tests. One test compares
 * lookups with a literal list, the next walks the table itself for unique keys, filled texts and
 * group sizes, and the third covers single overrides and listeners. Changing texts and announcing
 * the change are separate calls, and the grid test makes them in that order before it reads the
 * widgets again.
 */
#include "platform/ui/PlatformTexts.h"

#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/platform/ui/GridTestUtil.h"
#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

using ui::PlatformTextGroup;

class PlatformTexts : public ::testing::Test {
protected:
    // Starts from the widgets' own English texts, which later tests compare with before they set
    // anything, whatever ran earlier in the process.
    void SetUp() override { ui::resetPlatformTexts(); }
    // Runs even when an ASSERT has left the test body early, so Portuguese texts do not leak into
    // the next test.
    void TearDown() override { ui::resetPlatformTexts(); }

    // Switches each group that has an entry in the table, so a new group is covered without a list
    // of groups to maintain here.
    static void usePortuguese()
    {
        // A group is set again for each of its entries, 50 times for the filter operators. This
        // relies on usePortugueseTexts() giving the same result when repeated and leaving the
        // table intact while it is being walked.
        for (const auto& e : ui::platformTextTable())
            ui::usePortugueseTexts(e.group);
    }
};

// Every text the client gives in Portuguese, by key, as the widgets must show it.
const std::pair<const char*, const char*> Listed[] = {
    // filter operators
    {"FilterOperator.Equals", "igual a"}, {"FilterOperator.NotEquals", "diferente de"},
    {"FilterOperator.Less", "menor que"}, {"FilterOperator.LessEqual", "menor ou igual a"},
    {"FilterOperator.Greater", "maior que"}, {"FilterOperator.GreaterEqual", "maior ou igual a"},
    {"FilterOperator.Like", "like (SQL)"}, {"FilterOperator.NotLike", "not like (SQL)"},
    {"FilterOperator.Between", "entre"}, {"FilterOperator.NotBetween", "não entre"},
    {"FilterOperator.InList", "em"}, {"FilterOperator.NotInList", "não em"},
    {"FilterOperator.Yesterday", "foi ontem"}, {"FilterOperator.Today", "é hoje"},
    {"FilterOperator.Tomorrow", "será amanhã"}, {"FilterOperator.Last7Days", "Últimos 7 días"},
    {"FilterOperator.LastWeek", "é a última semana"}, {"FilterOperator.Last14Days", "Últimos 14 días"},
    {"FilterOperator.LastTwoWeeks", "Últimas 2 semanas"}, {"FilterOperator.Last30Days", "Últimos 30 días"},
    {"FilterOperator.LastMonth", "é o último mês"}, {"FilterOperator.LastYear", "foi ano passado"},
    {"FilterOperator.Past", "Pasado"}, {"FilterOperator.ThisWeek", "é esta semana"},
    {"FilterOperator.ThisMonth", "é este mês"}, {"FilterOperator.ThisYear", "é este ano"},
    {"FilterOperator.Next7Days", "Próximos 7 días"}, {"FilterOperator.NextWeek", "é semana seguinte"},
    {"FilterOperator.Next14Days", "Próximos 14 días"}, {"FilterOperator.NextTwoWeeks", "Próximas 2 semanas"},
    {"FilterOperator.Next30Days", "Próximos 30 días"}, {"FilterOperator.NextMonth", "é mês seguinte"},
    {"FilterOperator.NextYear", "é próximo ano"}, {"FilterOperator.Future", "Futuro"},
    {"FilterOperator.And", "e"}, {"FilterOperator.Or", "ou"}, {"FilterOperator.Not", "não"},
    {"FilterOperator.Blank", "vazio"}, {"FilterOperator.IsBlank", "é vazio"},
    {"FilterOperator.IsNotBlank", "não é vazio"}, {"FilterOperator.BeginsWith", "começa com"},
    {"FilterOperator.DoesNotBeginWith", "não começa com"}, {"FilterOperator.EndsWith", "termina com"},
    {"FilterOperator.DoesNotEndWith", "não termina com"}, {"FilterOperator.Contains", "contém"},
    {"FilterOperator.DoesNotContain", "não contém"}, {"FilterOperator.All", "(Todos)"},
    {"FilterOperator.Custom", "(Filtro...)"}, {"FilterOperator.Blanks", "(Vazios)"},
    {"FilterOperator.NonBlanks", "(Não Vazios)"},
    // filter control and builder
    {"FilterControl.And", "E"}, {"FilterControl.Or", "OU"}, {"FilterControl.NotAnd", "E NÃO"},
    {"FilterControl.NotOr", "OU NÃO"}, {"FilterControl.Filter", "Filtro"},
    {"FilterControl.AddCondition", "Adicionar &Condição"}, {"FilterControl.AddGroup", "Agregar &Grupo"},
    {"FilterControl.RemoveRow", "&Remover Coluna"}, {"FilterControl.ClearAll", "Limpar &Tudo"},
    {"FilterControl.AddConditionHint", "pressione o botão para adicionar uma nova condição"},
    {"FilterControl.GroupCaption", "Aplicar as seguintes condições"}, {"FilterControl.Root", "<raíz>"},
    {"FilterControl.Empty", "<vazio>"}, {"FilterControl.CannotBuild", "Não pode construir filtro com esta origem"},
    {"FilterDialog.CustomFilter", "Filtro Personalizado"}, {"FilterDialog.InvalidValue", "Valor inválido"},
    {"FilterDialog.Use", "Usar"}, {"FilterDialog.SingleCharacter", " para representar um único caracter"},
    {"FilterDialog.SeriesOfCharacters", " para representar qualquer série de caracteres"},
    {"FilterDialog.And", "E"}, {"FilterDialog.Or", "OU"}, {"FilterDialog.ShowRowsWhere", "Mostrar coluna a onde:"},
    {"FilterBuilder.Caption", "Construtor de Filtro"}, {"FilterBuilder.DefaultFileName", "semnome.flt"},
    {"FilterBuilder.OpenHint", "Abrir un filtro existente"},
    {"FilterBuilder.SaveHint", "Gravar o filtro ativo em arquivo"}, {"FilterBuilder.SaveAs", "&Gravar..."},
    {"FilterBuilder.Open", "&Abrir..."}, {"FilterBuilder.Apply", "&Aplicar"}, {"FilterBuilder.Ok", "Ok"},
    {"FilterBuilder.Cancel", "Cancelar"}, {"FilterBuilder.FileExtension", "flt"},
    {"FilterBuilder.FileFilter", "Filtros (*.flt)|*.flt"},
    // grid
    {"Grid.RecursiveLevels", "Não se podem criar níveis recursivos"}, {"Grid.DeleteRecord", "Apagar registo?"},
    {"Grid.DeleteSelectedRecords", "Apagar todos os registos selecionados?"},
    {"Grid.NoDataToDisplay", "<Não existem dados para visualizar>"},
    {"Grid.FilterRowInfo", "Pressione aqui para definir um filtro"},
    {"Grid.NewItemRowInfo", "Pressione aqui para inserir uma nova linha"}, {"Grid.FilterIsEmpty", "<Filtro Vazio>"},
    {"Grid.CustomizationCaption", "Personalização"}, {"Grid.CustomizationColumns", "Colunas"},
    {"Grid.GroupByBox", "Arraste o título de uma coluna aqui para agrupar por essa coluna"},
    {"Grid.FilterApply", "Aplicar filtro"}, {"Grid.FilterCustomize", "Personalizar..."},
    {"Grid.ColumnsQuickCustomizationHint", "Pressione aqui para selecionar as colunas visíveis"},
    {"Grid.FindPanelClear", "Limpar"}, {"Grid.FindPanelInfo", "Informe um texto para busca..."},
    {"Grid.CustomizationBands", "Bandas"},
    {"Grid.BandsQuickCustomizationHint", "Pressione aqui para selecionar as bandas visíveis"},
    {"Grid.CustomizationRows", "Linhas"}, {"Grid.MissingIntermediary", "Omitiu um componente intermediário!"},
    {"Grid.GridDoesNotExist", "cxGrid não existe"}, {"Grid.ComponentDoesNotExist", "O componente não existe"},
    {"Grid.ImportError", "Erro ao importar"}, {"Grid.ViewDoesNotExist", "Não existe a vista da grid"},
    {"Grid.ExtLookupComboBoxDescription",
     "ExtLookupComboBox|Representa um ultra avançado controle de busca (lookup) usando a QuantumGrid como seu "
     "controle de distribuição"},
    {"Grid.DataLevels", "Níveis"}, {"Grid.SelectValue", "Selecione um valor"},
    // printing system, booleans, chart (the rows given)
    {"Print.File.Save", "&Salvar"}, {"Print.File.SaveAs", "Salvar &como..."}, {"Print.Button.Ok", "OK"},
    {"Print.Button.Yes", "&Sim"}, {"Print.Button.No", "&Não"}, {"Print.Button.YesToAll", "Sim para &Todos"},
    {"Print.Command.PrintPreview", "&Visualizar Impressão..."}, {"Print.Command.Print", "Imprimir..."},
    {"Print.ReportTitle.Caption", "Título do Relatório"}, {"Print.ReportTitle.OnEveryTopPage", "Em cada topo de página"},
    {"Print.Composition.Name", "&Nome:"}, {"Print.Designer.Font", "Fonte"},
    {"Print.Designer.HeaderFont", "Fonte de cabeçalho"}, {"Print.Designer.GridLines", "Linhas de Grade"},
    {"Print.Designer.OddEvenRowsMode", "Modo de linhas ímpares/pares"},
    {"Print.Margins.OutsidePrintableArea",
     "Uma ou mais margens estão definidas fora da área de impressão.\r\nDeseja continuar ?"},
    {"Color.HighLight", "Destacado"}, {"Color.Brown", "Marrom"}, {"Color.Gray80", "Cinza-80%"},
    {"Color.White", "Branco"}, {"Print.Fill.Picture", "&Imagem"},
    {"Print.Fill.LightDownwardDiagonal", "Diagonal decrescente clara"}, {"Print.Fill.GreenMarble", "Mármore verde"},
    {"Print.Styles.Define", "Definir estilos de impressão"},
    {"Print.Printer.NoDefault", "Não há impressora padrão selecionada"}, {"Print.Dialog.AllPages", "&Todas"},
    {"Print.Printer.Paused", "Pausado"}, {"Print.Printer.PaperJam", "Atolamento de Papel"},
    {"Print.Printer.Ready", "Pronta"}, {"Print.Margin.Left", "Margem esquerda"}, {"Print.Unit.Inches", "Polegadas"},
    {"Print.Preview.Caption", "Visualização de Impressão"},
    {"Print.Error.CannotGenerate", "Incapaz de gerar o relatório"},
    {"Print.Progress.Building", "Construindo relatório: %d%% Completo"},
    {"Print.Progress.AbortQuestion", "Abortar impressão ?"}, {"Print.FontStyle.Bold", "Negrito"},
    {"Preview.Menu.File", "&Arquivo"}, {"Preview.Command.FitToPageWidth", "A&justar à página"},
    {"Preview.Status.Printing", "Imprimindo. %d página(s) completada(s)"},
    {"Print.Format.PageNumberFormat", "Número de página:"}, {"Print.Zoom.ZoomTo", " Zoom de "},
    {"PageSetup.Caption", "Configurar Página"}, {"PageSetup.HeaderFooter", "&Cabeçalho\\Rodapé"},
    {"PageSetup.AdjustTo", "&Adustar para:"}, {"PageSetup.AutoText.PageOfPages", "Página # de # Página(s)"},
    {"Month.January", "Janeiro"}, {"Compass.East", "Leste"}, {"Print.Total", "Total"},
    {"GridReport.LookAndFeel.UltraFlat", "Ultra-plano"}, {"GridReport.Caption", "&Descrição da Grade"},
    {"GridReport.CountZero", "Contagem= 0"}, {"GridReport.OneGroupPerPage", "Um grupo por página"},
    {"Report.SaveAs", "Salvar Relatório como"}, {"Boolean.Editors.True", "Sim"}, {"Boolean.Editors.False", "Não"},
    {"Boolean.Grid.True", "Sim"}, {"Boolean.Grid.False", "Não"}, {"Boolean.Print.True", "Sim"},
    {"Boolean.Print.False", "Não"}, {"Boolean.Chart.True", "Sim"}, {"Boolean.Chart.False", "Não"},
    {"Chart.ValueHint", "%s para %s é %s"}, {"Chart.NoDiagram", "Não definido"},
    {"Chart.PieDiagram", "Gráfico de Pizza"}, {"Chart.NoneSeries", "<sem série>"},
    // date editor and calendar
    {"DateEditor.Today", "Hoje"}, {"DateEditor.Tomorrow", "Amanha"}, {"DateEditor.Yesterday", "Ontem"},
    {"DateEditor.Sunday", "Domingo"}, {"DateEditor.Monday", "Segunda"}, {"DateEditor.Tuesday", "Terça"},
    {"DateEditor.Wednesday", "Quarta"}, {"DateEditor.Thursday", "Quinta"}, {"DateEditor.Friday", "Sexta"},
    {"DateEditor.Saturday", "Sabado"}, {"DateEditor.First", "1"}, {"DateEditor.Second", "2"},
    {"DateEditor.Third", "3"}, {"DateEditor.Fourth", "4"}, {"DateEditor.Fifth", "5"}, {"DateEditor.Sixth", "6"},
    {"DateEditor.Seventh", "7"}, {"DateEditor.BeginOfMonth", "idm"}, {"DateEditor.EndOfMonth", "fdm"},
    {"DateEditor.Now", "Agora"}, {"Calendar.Clear", "Limpar"}, {"Calendar.Today", "Hoje"},
    {"Calendar.InvalidDate", "Data inválida"}, {"Calendar.Now", "Agora"},
    {"Calendar.ValueOutOfBounds", "Valor não permitido"},
    // text-editor menu
    {"TextEditMenu.Copy", "Copiar"}, {"TextEditMenu.Cut", "Recortar"}, {"TextEditMenu.Delete", "Apagar"},
    {"TextEditMenu.Load", "Abrir..."}, {"TextEditMenu.Paste", "Colar"}, {"TextEditMenu.SaveAs", "Salvar como..."},
};

// Compares exact texts, so ampersands, line breaks and outer blanks count: " Zoom de " must come
// back with both of its blanks. The list may be shorter than the table; entries it does not name
// are covered by the next test's checks of the table itself.
TEST_F(PlatformTexts, EveryListedTextIsInTheTableByKey)
{
    // Needed before the loop, because after the reset a key still gives its default:
    // Grid.NoDataToDisplay would answer "<No data to display>" and fail the comparison.
    usePortuguese();
    for (const auto& [key, portuguese] : Listed) {
        // Looked up separately because platformText() answers an unknown key with the key itself.
        // The null check thus tells a missing entry from a wrong translation.
        const ui::PlatformTextEntry* e = ui::findPlatformText(key);
        // A missing key ends the test here, while a wrong text below is reported and the loop goes
        // on to the next key.
        ASSERT_NE(e, nullptr) << key;
        // The literal is decoded as UTF-8 before the comparison; read byte by byte, "não" would
        // have four characters instead of three.
        EXPECT_EQ(ui::platformText(key), QString::fromUtf8(portuguese)) << key;
    }
}

// The sizes are exact, so adding or removing an entry in one of the seven groups counted below
// means changing its number too. Groups without a count are still checked for unique keys and for
// texts in both languages.
TEST_F(PlatformTexts, GroupsGivenInFullHaveAllTheirTextsAndKeysAreUnique)
{
    std::map<PlatformTextGroup, int> count;
    QSet<QString> keys;
    for (const auto& e : ui::platformTextTable()) {
        // A group first met here starts at zero. The lookups below do the same, so a group with no
        // entries fails as 0 against its expected size.
        ++count[e.group];
        // Must come before the insert, or each key would be found as its own duplicate.
        EXPECT_FALSE(keys.contains(QString::fromUtf8(e.key))) << e.key;
        keys.insert(QString::fromUtf8(e.key));
        // An empty QString equals a null one, so this refuses both a missing text and a blank one.
        EXPECT_NE(QString::fromUtf8(e.english), QString()) << e.key;
        EXPECT_NE(QString::fromUtf8(e.portuguese), QString()) << e.key;
    }
    EXPECT_EQ(count[PlatformTextGroup::FilterOperators], 50);
    // The list above has 14 FilterControl, 8 FilterDialog and 11 FilterBuilder keys, which add up
    // to the same 33.
    EXPECT_EQ(count[PlatformTextGroup::FilterDialog], 33);
    EXPECT_EQ(count[PlatformTextGroup::Grid], 26);
    // Calendar keys belong to this group as well: the list has 20 DateEditor and 5 Calendar keys.
    EXPECT_EQ(count[PlatformTextGroup::DateEditor], 25);
    EXPECT_EQ(count[PlatformTextGroup::TextEditorMenu], 6);
    // The list names just Month.January and Compass.East, so this count is what notices if one of
    // the other entries is lost.
    EXPECT_EQ(count[PlatformTextGroup::MonthsAndCompass], 17);
    // True and False for each of four places: editors, grid, print and chart.
    EXPECT_EQ(count[PlatformTextGroup::Booleans], 8);
}

// Until the client sets its texts the widgets show their own; one English text
// of several widgets is set per key; a key outside the table shows as itself.
TEST_F(PlatformTexts, TextsAreSetPerKeyOverTheWidgetsDefaults)
{
    // Also proves that the fixture's reset took effect, since the previous test may have left
    // Portuguese behind.
    EXPECT_EQ(ui::platformText("Grid.NoDataToDisplay"), QStringLiteral("<No data to display>"));
    // These two keys share one English word, which makes them the pair to show that texts are held
    // by key and not by their English wording.
    EXPECT_EQ(ui::platformText("Grid.FindPanelClear"), QStringLiteral("Clear"));
    EXPECT_EQ(ui::platformText("Calendar.Clear"), QStringLiteral("Clear"));

    // Sets one group alone: Calendar.Clear belongs to it and turns into "Limpar", while
    // Grid.FindPanelClear stays "Clear" although its English is the same.
    ui::usePortugueseTexts(PlatformTextGroup::DateEditor);
    EXPECT_EQ(ui::platformText("Calendar.Clear"), QStringLiteral("Limpar"));
    EXPECT_EQ(ui::platformText("Grid.FindPanelClear"), QStringLiteral("Clear"));
    // The result tells whether the key is in the table. The text given here is deliberately not
    // the table's own "Limpar", so the next check can tell an override from the group's
    // translation.
    EXPECT_TRUE(ui::setPlatformText("Grid.FindPanelClear", QStringLiteral("Apagar")));
    EXPECT_EQ(ui::platformText("Grid.FindPanelClear"), QStringLiteral("Apagar"));

    // An unknown key is refused and its text is not stored: the lookup that follows gives the key
    // back, not "x".
    EXPECT_FALSE(ui::setPlatformText("Grid.NoSuchText", QStringLiteral("x")));
    EXPECT_EQ(ui::platformText("Grid.NoSuchText"), QStringLiteral("Grid.NoSuchText"));

    int told = 0;
    // The listener holds a reference to the local counter, so it has to be removed before this
    // test returns; the id is what removal needs.
    const int id = ui::addPlatformTextListener([&] { ++told; });
    ui::notifyPlatformTextsChanged();
    ui::removePlatformTextListener(id);
    // This second notice comes after the removal and must not reach the listener, which is why the
    // count stays at 1 and not 2.
    ui::notifyPlatformTextsChanged();
    EXPECT_EQ(told, 1);
}

}  // namespace

namespace {

// The grid shows the table's texts: its group panel, its find box's hint and
// a yes/no column drawn without a check box, on screen and in the sheet that
// prints and exports it; set at start-up or changed while it is on screen.
TEST_F(PlatformTexts, TheGridShowsTheTablesTexts)
{
    // Declared before the grid so that it is destroyed after it: the level gets just a plain
    // pointer to this model. ATIVO holds real booleans, not strings, so the words for yes and no
    // have to come from the text table.
    auto source = gridMakeSource({"NOME", "ATIVO"}, {{"Ana", true}, {"Bruno", false}});
    ui::GridWidget grid;
    auto level = std::make_unique<ui::GridLevel>();
    level->name = QStringLiteral("vw");
    level->source = source.get();
    level->columns = {gridCol("NOME", "Nome"), gridCol("ATIVO", "Ativo")};
    // The level is moved into the grid and must not be used through this variable afterwards; the
    // source model stays owned by the test.
    grid.setRoot(std::move(level));
    // The group box and the find panel are switched on because shown() reads a text from each of
    // them.
    grid.setGroupByBoxVisible(true);
    grid.setFindPanelVisible(true);
    grid.resize(400, 200);
    grid.show();
    // Lets the events of showing the window be handled, so the later change of texts meets a grid
    // that is already on screen.
    QApplication::processEvents();
    // Collects six strings in a fixed order: the group box text, the find box hint, two values
    // from the model and the same two from the sheet. It reads the grid anew at each call, so one
    // function serves for both languages.
    const auto shown = [&] {
        QStringList out{grid.groupByBoxText(), grid.findEdit()->placeholderText()};
        // Column 1 is ATIVO. With no grouping or sorting set up, rows 0 and 1 are Ana and Bruno,
        // hence true and then false.
        for (int r = 0; r < 2; ++r)
            out << grid.model()->data(grid.model()->index(r, 1), Qt::DisplayRole).toString();
        // Fetched inside the function on purpose, as a sheet kept from the first call would still
        // hold the English words.
        const ui::GridSheet sheet = grid.model()->sheet();
        // Skips header rows and other kinds, leaving the two records. Reading the cell with
        // value() turns a missing one into an empty text, which fails the comparison without an
        // out-of-range access.
        for (const ui::GridSheetRow& row : sheet.rows)
            if (row.kind == ui::GridRowKind::Data)
                out << row.cells.value(1).text;
        return out;
    };
    // The first True and False come from the model, the second pair from the sheet, so a mismatch
    // shows by its position which of the two is wrong.
    EXPECT_EQ(shown(), (QStringList{"Drag a column header here to group by that column", "Enter text to search...", "True",
                                    "False", "True", "False"}));
    // The texts are changed first and announced second, so whatever the grid refreshes on the
    // notice finds the new ones. No events are processed before the next reading: the Portuguese
    // texts must be there as soon as the notice returns.
    usePortuguese();
    ui::notifyPlatformTextsChanged();
    EXPECT_EQ(shown(), (QStringList{"Arraste o título de uma coluna aqui para agrupar por essa coluna",
                                    "Informe um texto para busca...", "Sim", "Não", "Sim", "Não"}));
}

}  // namespace
