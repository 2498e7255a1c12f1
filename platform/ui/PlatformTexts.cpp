/*
 * Holds the wording of the grid, filter, printing and editor texts under string keys, in English
 * and Portuguese, and answers which text a key shows now. The table itself is constant; a hash of
 * replacements lies over it, filled for one key or for a whole group and emptied by a reset.
 * Changing texts tells nobody: the caller makes its changes and then calls
 * notifyPlatformTextsChanged, which runs the registered listeners. Two further functions deal with
 * Qt's own texts, one installing Qt's Brazilian Portuguese catalogue, the other renaming the print
 * preview's commands from the table. The shared state has no lock, so calls belong on one thread.
 */
#include "platform/ui/PlatformTexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QTranslator>
#include <map>

namespace ui {

namespace {

using G = PlatformTextGroup;

// clang-format off
const PlatformTextEntry Table[] = {
    // Operators of the filter drop-down. Some of the client's texts are in
    // Spanish ("días", "Pasado"): they are shown as the client has them.
    {G::FilterOperators, "FilterOperator.Equals", "equals", "igual a"},
    {G::FilterOperators, "FilterOperator.NotEquals", "does not equal", "diferente de"},
    {G::FilterOperators, "FilterOperator.Less", "is less than", "menor que"},
    {G::FilterOperators, "FilterOperator.LessEqual", "is less than or equal to", "menor ou igual a"},
    {G::FilterOperators, "FilterOperator.Greater", "is greater than", "maior que"},
    {G::FilterOperators, "FilterOperator.GreaterEqual", "is greater than or equal to", "maior ou igual a"},
    {G::FilterOperators, "FilterOperator.Like", "like", "like (SQL)"},
    {G::FilterOperators, "FilterOperator.NotLike", "not like", "not like (SQL)"},
    {G::FilterOperators, "FilterOperator.Between", "between", "entre"},
    {G::FilterOperators, "FilterOperator.NotBetween", "not between", "não entre"},
    {G::FilterOperators, "FilterOperator.InList", "in", "em"},
    {G::FilterOperators, "FilterOperator.NotInList", "not in", "não em"},
    {G::FilterOperators, "FilterOperator.Yesterday", "is yesterday", "foi ontem"},
    {G::FilterOperators, "FilterOperator.Today", "is today", "é hoje"},
    {G::FilterOperators, "FilterOperator.Tomorrow", "is tomorrow", "será amanhã"},
    {G::FilterOperators, "FilterOperator.Last7Days", "is last 7 days", "Últimos 7 días"},
    {G::FilterOperators, "FilterOperator.LastWeek", "is last week", "é a última semana"},
    {G::FilterOperators, "FilterOperator.Last14Days", "is last 14 days", "Últimos 14 días"},
    {G::FilterOperators, "FilterOperator.LastTwoWeeks", "is last two weeks", "Últimas 2 semanas"},
    {G::FilterOperators, "FilterOperator.Last30Days", "is last 30 days", "Últimos 30 días"},
    {G::FilterOperators, "FilterOperator.LastMonth", "is last month", "é o último mês"},
    {G::FilterOperators, "FilterOperator.LastYear", "is last year", "foi ano passado"},
    {G::FilterOperators, "FilterOperator.Past", "is past", "Pasado"},
    {G::FilterOperators, "FilterOperator.ThisWeek", "is this week", "é esta semana"},
    {G::FilterOperators, "FilterOperator.ThisMonth", "is this month", "é este mês"},
    {G::FilterOperators, "FilterOperator.ThisYear", "is this year", "é este ano"},
    {G::FilterOperators, "FilterOperator.Next7Days", "is next 7 days", "Próximos 7 días"},
    {G::FilterOperators, "FilterOperator.NextWeek", "is next week", "é semana seguinte"},
    {G::FilterOperators, "FilterOperator.Next14Days", "is next 14 days", "Próximos 14 días"},
    {G::FilterOperators, "FilterOperator.NextTwoWeeks", "is next two weeks", "Próximas 2 semanas"},
    {G::FilterOperators, "FilterOperator.Next30Days", "is next 30 days", "Próximos 30 días"},
    {G::FilterOperators, "FilterOperator.NextMonth", "is next month", "é mês seguinte"},
    {G::FilterOperators, "FilterOperator.NextYear", "is next year", "é próximo ano"},
    {G::FilterOperators, "FilterOperator.Future", "is future", "Futuro"},
    {G::FilterOperators, "FilterOperator.And", "and", "e"},
    {G::FilterOperators, "FilterOperator.Or", "or", "ou"},
    {G::FilterOperators, "FilterOperator.Not", "not", "não"},
    {G::FilterOperators, "FilterOperator.Blank", "blank", "vazio"},
    {G::FilterOperators, "FilterOperator.IsBlank", "is blank", "é vazio"},
    {G::FilterOperators, "FilterOperator.IsNotBlank", "is not blank", "não é vazio"},
    {G::FilterOperators, "FilterOperator.BeginsWith", "begins with", "começa com"},
    {G::FilterOperators, "FilterOperator.DoesNotBeginWith", "does not begin with", "não começa com"},
    {G::FilterOperators, "FilterOperator.EndsWith", "ends with", "termina com"},
    {G::FilterOperators, "FilterOperator.DoesNotEndWith", "does not end with", "não termina com"},
    {G::FilterOperators, "FilterOperator.Contains", "contains", "contém"},
    {G::FilterOperators, "FilterOperator.DoesNotContain", "does not contain", "não contém"},
    {G::FilterOperators, "FilterOperator.All", "(All)", "(Todos)"},
    {G::FilterOperators, "FilterOperator.Custom", "(Custom...)", "(Filtro...)"},
    {G::FilterOperators, "FilterOperator.Blanks", "(Blanks)", "(Vazios)"},
    {G::FilterOperators, "FilterOperator.NonBlanks", "(NonBlanks)", "(Não Vazios)"},

    // Filter control and filter-builder dialog.
    {G::FilterDialog, "FilterControl.And", "AND", "E"},
    {G::FilterDialog, "FilterControl.Or", "OR", "OU"},
    {G::FilterDialog, "FilterControl.NotAnd", "NOT AND", "E NÃO"},
    {G::FilterDialog, "FilterControl.NotOr", "NOT OR", "OU NÃO"},
    {G::FilterDialog, "FilterControl.Filter", "Filter", "Filtro"},
    {G::FilterDialog, "FilterControl.AddCondition", "Add &Condition", "Adicionar &Condição"},
    {G::FilterDialog, "FilterControl.AddGroup", "Add &Group", "Agregar &Grupo"},
    {G::FilterDialog, "FilterControl.RemoveRow", "&Remove Row", "&Remover Coluna"},
    {G::FilterDialog, "FilterControl.ClearAll", "Clear &All", "Limpar &Tudo"},
    {G::FilterDialog, "FilterControl.AddConditionHint", "press the button to add a new condition",
     "pressione o botão para adicionar uma nova condição"},
    {G::FilterDialog, "FilterControl.GroupCaption", "applies to the following conditions",
     "Aplicar as seguintes condições"},
    {G::FilterDialog, "FilterControl.Root", "<root>", "<raíz>"},
    {G::FilterDialog, "FilterControl.Empty", "<empty>", "<vazio>"},
    {G::FilterDialog, "FilterControl.CannotBuild", "Can't build filter from source",
     "Não pode construir filtro com esta origem"},
    {G::FilterDialog, "FilterDialog.CustomFilter", "Custom Filter", "Filtro Personalizado"},
    {G::FilterDialog, "FilterDialog.InvalidValue", "Invalid value", "Valor inválido"},
    {G::FilterDialog, "FilterDialog.Use", "Use", "Usar"},
    {G::FilterDialog, "FilterDialog.SingleCharacter", "to represent any single character",
     " para representar um único caracter"},
    {G::FilterDialog, "FilterDialog.SeriesOfCharacters", "to represent any series of characters",
     " para representar qualquer série de caracteres"},
    {G::FilterDialog, "FilterDialog.And", "AND", "E"},
    {G::FilterDialog, "FilterDialog.Or", "OR", "OU"},
    {G::FilterDialog, "FilterDialog.ShowRowsWhere", "Show rows where:", "Mostrar coluna a onde:"},
    {G::FilterDialog, "FilterBuilder.Caption", "Filter builder", "Construtor de Filtro"},
    {G::FilterDialog, "FilterBuilder.DefaultFileName", "untitled.flt", "semnome.flt"},
    {G::FilterDialog, "FilterBuilder.OpenHint", "Open an existing filter", "Abrir un filtro existente"},
    {G::FilterDialog, "FilterBuilder.SaveHint", "Save the active filter to file", "Gravar o filtro ativo em arquivo"},
    {G::FilterDialog, "FilterBuilder.SaveAs", "&Save As...", "&Gravar..."},
    {G::FilterDialog, "FilterBuilder.Open", "&Open...", "&Abrir..."},
    {G::FilterDialog, "FilterBuilder.Apply", "&Apply", "&Aplicar"},
    {G::FilterDialog, "FilterBuilder.Ok", "OK", "Ok"},
    {G::FilterDialog, "FilterBuilder.Cancel", "Cancel", "Cancelar"},
    {G::FilterDialog, "FilterBuilder.FileExtension", "flt", "flt"},
    {G::FilterDialog, "FilterBuilder.FileFilter", "Filters (*.flt)|*.flt", "Filtros (*.flt)|*.flt"},

    // Grid.
    {G::Grid, "Grid.RecursiveLevels", "You cannot create recursive levels", "Não se podem criar níveis recursivos"},
    {G::Grid, "Grid.DeleteRecord", "Delete record?", "Apagar registo?"},
    {G::Grid, "Grid.DeleteSelectedRecords", "Delete all selected records?", "Apagar todos os registos selecionados?"},
    {G::Grid, "Grid.NoDataToDisplay", "<No data to display>", "<Não existem dados para visualizar>"},
    {G::Grid, "Grid.FilterRowInfo", "Click here to define a filter", "Pressione aqui para definir um filtro"},
    {G::Grid, "Grid.NewItemRowInfo", "Click here to add a new row", "Pressione aqui para inserir uma nova linha"},
    {G::Grid, "Grid.FilterIsEmpty", "<Filter is Empty>", "<Filtro Vazio>"},
    {G::Grid, "Grid.CustomizationCaption", "Customization", "Personalização"},
    {G::Grid, "Grid.CustomizationColumns", "Columns", "Colunas"},
    {G::Grid, "Grid.GroupByBox", "Drag a column header here to group by that column",
     "Arraste o título de uma coluna aqui para agrupar por essa coluna"},
    {G::Grid, "Grid.FilterApply", "Apply Filter", "Aplicar filtro"},
    {G::Grid, "Grid.FilterCustomize", "Customize...", "Personalizar..."},
    {G::Grid, "Grid.ColumnsQuickCustomizationHint", "Click here to show/hide/move columns",
     "Pressione aqui para selecionar as colunas visíveis"},
    {G::Grid, "Grid.FindPanelClear", "Clear", "Limpar"},
    {G::Grid, "Grid.FindPanelInfo", "Enter text to search...", "Informe um texto para busca..."},
    {G::Grid, "Grid.CustomizationBands", "Bands", "Bandas"},
    {G::Grid, "Grid.BandsQuickCustomizationHint", "Click here to show/hide/move bands",
     "Pressione aqui para selecionar as bandas visíveis"},
    {G::Grid, "Grid.CustomizationRows", "Rows", "Linhas"},
    {G::Grid, "Grid.MissingIntermediary", "Missing an intermediary component!\r\nPlease add a %s component to the form.",
     "Omitiu um componente intermediário!"},
    {G::Grid, "Grid.GridDoesNotExist", "cxGrid does not exist", "cxGrid não existe"},
    {G::Grid, "Grid.ComponentDoesNotExist", "Component does not exist", "O componente não existe"},
    {G::Grid, "Grid.ImportError", "Import error", "Erro ao importar"},
    {G::Grid, "Grid.ViewDoesNotExist", "Grid view does not exist", "Não existe a vista da grid"},
    {G::Grid, "Grid.ExtLookupComboBoxDescription",
     "ExtLookupComboBox|Represents an ultra-advanced lookup control using the QuantumGrid as its drop down control",
     "ExtLookupComboBox|Representa um ultra avançado controle de busca (lookup) usando a QuantumGrid como seu "
     "controle de distribuição"},
    {G::Grid, "Grid.DataLevels", "Data Levels:", "Níveis"},
    {G::Grid, "Grid.SelectValue", "select value", "Selecione um valor"},

    // Printing system: report file commands.
    {G::PrintFile, "Print.File.Save", "&Save", "&Salvar"},
    {G::PrintFile, "Print.File.SaveAs", "Save &As...", "Salvar &como..."},
    {G::PrintFile, "Print.File.Load", "&Load...", "&Abrir..."},
    {G::PrintFile, "Print.File.Unload", "&Unload", "&Descarregar"},
    {G::PrintFile, "Print.File.Close", "&Close", "&Fechar"},

    // Buttons and commands of the printing dialogs.
    {G::PrintDialogs, "Print.Button.Ok", "OK", "OK"},
    {G::PrintDialogs, "Print.Button.Cancel", "Cancel", "Cancelar"},
    {G::PrintDialogs, "Print.Button.Close", "Close", "Fechar"},
    {G::PrintDialogs, "Print.Button.Help", "&Help", "&Ajuda"},
    {G::PrintDialogs, "Print.Button.Apply", "&Apply", "&Aplicar"},
    {G::PrintDialogs, "Print.Button.Yes", "&Yes", "&Sim"},
    {G::PrintDialogs, "Print.Button.No", "&No", "&Não"},
    {G::PrintDialogs, "Print.Button.YesToAll", "Yes To &All", "Sim para &Todos"},
    {G::PrintDialogs, "Print.Command.PrintPreview", "Print Pre&view...", "&Visualizar Impressão..."},
    {G::PrintDialogs, "Print.Command.Print", "Print...", "Imprimir..."},
    {G::PrintDialogs, "Print.Command.PageSetup", "Page Set&up...", "&Configurar Página..."},

    // Report composition and report title.
    {G::PrintReportTitle, "Print.ReportTitle.Caption", "Report Title", "Título do Relatório"},
    {G::PrintReportTitle, "Print.ReportTitle.OnEveryTopPage", "On Every Top Page", "Em cada topo de página"},
    {G::PrintReportTitle, "Print.ReportTitle.OnFirstPage", "On First Page", "Na primeira página"},
    {G::PrintReportTitle, "Print.ReportTitle.None", "None", "Nenhum"},
    {G::PrintReportTitle, "Print.Composition.Name", "&Name:", "&Nome:"},

    // Report-link designer.
    {G::PrintDesigner, "Print.Designer.Font", "Font", "Fonte"},
    {G::PrintDesigner, "Print.Designer.HeaderFont", "Header Font", "Fonte de cabeçalho"},
    {G::PrintDesigner, "Print.Designer.FooterFont", "Footer Font", "Fonte de rodapé"},
    {G::PrintDesigner, "Print.Designer.Color", "Color", "Cor"},
    {G::PrintDesigner, "Print.Designer.GridLines", "Grid Lines", "Linhas de Grade"},
    {G::PrintDesigner, "Print.Designer.OddEvenRowsMode", "Odd/Even Rows Mode", "Modo de linhas ímpares/pares"},

    // File and margin messages, page background.
    {G::PrintMargins, "Print.Margins.OutsidePrintableArea",
     "One or more margins are set outside the printable area of the page.\r\nDo you want to continue ?",
     "Uma ou mais margens estão definidas fora da área de impressão.\r\nDeseja continuar ?"},
    {G::PrintMargins, "Print.Background.Caption", "Page Background", "Fundo da página"},

    // Colour names.
    {G::Colors, "Color.HighLight", "HighLight", "Destacado"},
    {G::Colors, "Color.Black", "Black", "Preto"},
    {G::Colors, "Color.Brown", "Brown", "Marrom"},
    {G::Colors, "Color.Red", "Red", "Vermelho"},
    {G::Colors, "Color.Green", "Green", "Verde"},
    {G::Colors, "Color.Blue", "Blue", "Azul"},
    {G::Colors, "Color.Yellow", "Yellow", "Amarelo"},
    {G::Colors, "Color.Gray80", "Gray-80%", "Cinza-80%"},
    {G::Colors, "Color.Gray25", "Gray-25%", "Cinza-25%"},
    {G::Colors, "Color.White", "White", "Branco"},

    // Fill effects.
    {G::FillEffects, "Print.Fill.Picture", "P&icture", "&Imagem"},
    {G::FillEffects, "Print.Fill.Pattern", "&Pattern", "&Padrão"},
    {G::FillEffects, "Print.Fill.Texture", "&Texture", "&Textura"},
    {G::FillEffects, "Print.Fill.LightDownwardDiagonal", "Light downward diagonal", "Diagonal decrescente clara"},
    {G::FillEffects, "Print.Fill.LightUpwardDiagonal", "Light upward diagonal", "Diagonal crescente clara"},
    {G::FillEffects, "Print.Fill.GreenMarble", "Green marble", "Mármore verde"},

    // Brush properties, print styles, printer validity.
    {G::PrintStyles, "Print.Styles.Define", "Define Print Styles", "Definir estilos de impressão"},
    {G::PrintStyles, "Print.Printer.NoDefault", "There is no default printer selected",
     "Não há impressora padrão selecionada"},

    // AutoText entries, print dialog, printer states.
    {G::PrintAutoText, "Print.Dialog.AllPages", "&All", "&Todas"},
    {G::PrintAutoText, "Print.Dialog.Copies", "Number of &copies:", "Número de &cópias:"},
    {G::PrintAutoText, "Print.Printer.Paused", "Paused", "Pausado"},
    {G::PrintAutoText, "Print.Printer.PaperJam", "Paper Jam", "Atolamento de Papel"},
    {G::PrintAutoText, "Print.Printer.PaperOut", "Paper Out", "Sem Papel"},
    {G::PrintAutoText, "Print.Printer.Ready", "Ready", "Pronta"},

    // Margin names, measurement units, editor window titles.
    {G::PrintUnits, "Print.Margin.Left", "Left Margin", "Margem esquerda"},
    {G::PrintUnits, "Print.Margin.Right", "Right Margin", "Margem direita"},
    {G::PrintUnits, "Print.Margin.Top", "Top Margin", "Margem superior"},
    {G::PrintUnits, "Print.Margin.Bottom", "Bottom Margin", "Margem inferior"},
    {G::PrintUnits, "Print.Unit.Inches", "Inches", "Polegadas"},
    {G::PrintUnits, "Print.Unit.Millimeters", "Millimeters", "Milímetros"},
    {G::PrintUnits, "Print.Unit.Centimeters", "Centimeters", "Centímetros"},
    {G::PrintUnits, "Print.Preview.Caption", "Print Preview", "Visualização de Impressão"},

    // Printing errors and progress, font styles, zoom modes.
    {G::PrintProgress, "Print.Error.CannotGenerate", "Unable to generate report", "Incapaz de gerar o relatório"},
    {G::PrintProgress, "Print.Progress.Building", "Building report: Completed %d%%",
     "Construindo relatório: %d%% Completo"},
    {G::PrintProgress, "Print.Progress.AbortQuestion", "Abort printing ?", "Abortar impressão ?"},
    {G::PrintProgress, "Print.FontStyle.Regular", "Regular", "Normal"},
    {G::PrintProgress, "Print.FontStyle.Bold", "Bold", "Negrito"},
    {G::PrintProgress, "Print.FontStyle.Italic", "Italic", "Itálico"},
    {G::PrintProgress, "Print.Zoom.WholePage", "Whole Page", "Página inteira"},
    {G::PrintProgress, "Print.Zoom.PageWidth", "Page Width", "Largura da página"},

    // Preview window.
    {G::Preview, "Preview.Menu.File", "&File", "&Arquivo"},
    {G::Preview, "Preview.Menu.View", "&View", "&Exibir"},
    {G::Preview, "Preview.Command.Print", "&Print...", "&Imprimir..."},
    {G::Preview, "Preview.Command.Close", "&Close", "&Fechar"},
    {G::Preview, "Preview.Command.FitToPageWidth", "&Fit to Page Width", "A&justar à página"},
    {G::Preview, "Preview.Command.FirstPage", "First Page", "Primeira página"},
    {G::Preview, "Preview.Command.PriorPage", "Previous Page", "Página anterior"},
    {G::Preview, "Preview.Command.NextPage", "Next Page", "Próxima página"},
    {G::Preview, "Preview.Command.LastPage", "Last Page", "Última página"},
    {G::Preview, "Preview.Status.Page", "Page %d of %d", "Página %d de %d"},
    {G::Preview, "Preview.Status.Printing", "Printing. Completed %d page(s)", "Imprimindo. %d página(s) completada(s)"},

    // Date-time and page-number formats, zoom dialog, preview options.
    {G::PrintFormats, "Print.Format.PageNumberFormat", "Number &Format:", "Número de página:"},
    {G::PrintFormats, "Print.Format.DateFormat", "&Date Format:", "Formato de &data:"},
    {G::PrintFormats, "Print.Zoom.ZoomTo", " Zoom To ", " Zoom de "},

    // Page set-up dialog and header/footer AutoText entries.
    {G::PageSetup, "PageSetup.Caption", "Page Setup", "Configurar Página"},
    {G::PageSetup, "PageSetup.Page", "&Page", "&Página"},
    {G::PageSetup, "PageSetup.Margins", "&Margins", "&Margens"},
    {G::PageSetup, "PageSetup.HeaderFooter", "&Header / Footer", "&Cabeçalho\\Rodapé"},
    {G::PageSetup, "PageSetup.Orientation", "Orientation", "Orientação"},
    {G::PageSetup, "PageSetup.Portrait", "P&ortrait", "&Retrato"},
    {G::PageSetup, "PageSetup.Landscape", "&Landscape", "&Paisagem"},
    {G::PageSetup, "PageSetup.AdjustTo", "&Adjust To:", "&Adustar para:"},
    {G::PageSetup, "PageSetup.AutoText.PageOfPages", "Page # of Pages #", "Página # de # Página(s)"},

    // Month names, compass points, total.
    {G::MonthsAndCompass, "Month.January", "January", "Janeiro"},
    {G::MonthsAndCompass, "Month.February", "February", "Fevereiro"},
    {G::MonthsAndCompass, "Month.March", "March", "Março"},
    {G::MonthsAndCompass, "Month.April", "April", "Abril"},
    {G::MonthsAndCompass, "Month.May", "May", "Maio"},
    {G::MonthsAndCompass, "Month.June", "June", "Junho"},
    {G::MonthsAndCompass, "Month.July", "July", "Julho"},
    {G::MonthsAndCompass, "Month.August", "August", "Agosto"},
    {G::MonthsAndCompass, "Month.September", "September", "Setembro"},
    {G::MonthsAndCompass, "Month.October", "October", "Outubro"},
    {G::MonthsAndCompass, "Month.November", "November", "Novembro"},
    {G::MonthsAndCompass, "Month.December", "December", "Dezembro"},
    {G::MonthsAndCompass, "Compass.East", "East", "Leste"},
    {G::MonthsAndCompass, "Compass.West", "West", "Oeste"},
    {G::MonthsAndCompass, "Compass.North", "North", "Norte"},
    {G::MonthsAndCompass, "Compass.South", "South", "Sul"},
    {G::MonthsAndCompass, "Print.Total", "Total", "Total"},

    // Grid report-link options.
    {G::GridReportLink, "GridReport.LookAndFeel.Standard", "Standard", "Padrão"},
    {G::GridReportLink, "GridReport.LookAndFeel.Flat", "Flat", "Plano"},
    {G::GridReportLink, "GridReport.LookAndFeel.UltraFlat", "UltraFlat", "Ultra-plano"},
    {G::GridReportLink, "GridReport.Caption", "&Caption", "&Descrição da Grade"},
    {G::GridReportLink, "GridReport.CountZero", "Count = 0", "Contagem= 0"},
    {G::GridReportLink, "GridReport.OneGroupPerPage", "One Group Per Page", "Um grupo por página"},

    // Report save and load.
    {G::ReportSaveLoad, "Report.SaveAs", "Save Report As", "Salvar Relatório como"},
    {G::ReportSaveLoad, "Report.Load", "Load Report", "Abrir Relatório"},

    // The true and false texts of the editors, the grid, the printing system and the chart.
    {G::Booleans, "Boolean.Editors.True", "True", "Sim"},
    {G::Booleans, "Boolean.Editors.False", "False", "Não"},
    {G::Booleans, "Boolean.Grid.True", "True", "Sim"},
    {G::Booleans, "Boolean.Grid.False", "False", "Não"},
    {G::Booleans, "Boolean.Print.True", "True", "Sim"},
    {G::Booleans, "Boolean.Print.False", "False", "Não"},
    {G::Booleans, "Boolean.Chart.True", "True", "Sim"},
    {G::Booleans, "Boolean.Chart.False", "False", "Não"},

    // Grid chart view.
    {G::Chart, "Chart.ValueHint", "%s for %s is %s", "%s para %s é %s"},
    {G::Chart, "Chart.NoDiagram", "No diagram", "Não definido"},
    {G::Chart, "Chart.ColumnDiagram", "Column diagram", "Gráfico de Colunas"},
    {G::Chart, "Chart.BarDiagram", "Bar diagram", "Gráfico de Barras"},
    {G::Chart, "Chart.LineDiagram", "Line diagram", "Gráfico de Linhas"},
    {G::Chart, "Chart.AreaDiagram", "Area diagram", "Gráfico de Áreas"},
    {G::Chart, "Chart.PieDiagram", "Pie diagram", "Gráfico de Pizza"},
    {G::Chart, "Chart.NoneSeries", "<none series>", "<sem série>"},

    // Date editor and calendar.
    {G::DateEditor, "DateEditor.Today", "today", "Hoje"},
    {G::DateEditor, "DateEditor.Tomorrow", "tomorrow", "Amanha"},
    {G::DateEditor, "DateEditor.Yesterday", "yesterday", "Ontem"},
    {G::DateEditor, "DateEditor.Sunday", "Sunday", "Domingo"},
    {G::DateEditor, "DateEditor.Monday", "Monday", "Segunda"},
    {G::DateEditor, "DateEditor.Tuesday", "Tuesday", "Terça"},
    {G::DateEditor, "DateEditor.Wednesday", "Wednesday", "Quarta"},
    {G::DateEditor, "DateEditor.Thursday", "Thursday", "Quinta"},
    {G::DateEditor, "DateEditor.Friday", "Friday", "Sexta"},
    {G::DateEditor, "DateEditor.Saturday", "Saturday", "Sabado"},
    {G::DateEditor, "DateEditor.First", "first", "1"},
    {G::DateEditor, "DateEditor.Second", "second", "2"},
    {G::DateEditor, "DateEditor.Third", "third", "3"},
    {G::DateEditor, "DateEditor.Fourth", "fourth", "4"},
    {G::DateEditor, "DateEditor.Fifth", "fifth", "5"},
    {G::DateEditor, "DateEditor.Sixth", "sixth", "6"},
    {G::DateEditor, "DateEditor.Seventh", "seventh", "7"},
    {G::DateEditor, "DateEditor.BeginOfMonth", "bom", "idm"},
    {G::DateEditor, "DateEditor.EndOfMonth", "eom", "fdm"},
    {G::DateEditor, "DateEditor.Now", "now", "Agora"},
    {G::DateEditor, "Calendar.Clear", "Clear", "Limpar"},
    {G::DateEditor, "Calendar.Today", "Today", "Hoje"},
    {G::DateEditor, "Calendar.InvalidDate", "Invalid Date", "Data inválida"},
    {G::DateEditor, "Calendar.Now", "Now", "Agora"},
    {G::DateEditor, "Calendar.ValueOutOfBounds", "Value out of bounds", "Valor não permitido"},

    // Context menu of the text editors (the client's texts drop the accelerator marks).
    {G::TextEditorMenu, "TextEditMenu.Copy", "&Copy", "Copiar"},
    {G::TextEditorMenu, "TextEditMenu.Cut", "Cu&t", "Recortar"},
    {G::TextEditorMenu, "TextEditMenu.Delete", "&Delete", "Apagar"},
    {G::TextEditorMenu, "TextEditMenu.Load", "&Load...", "Abrir..."},
    {G::TextEditorMenu, "TextEditMenu.Paste", "&Paste", "Colar"},
    {G::TextEditorMenu, "TextEditMenu.SaveAs", "Save &As...", "Salvar como..."},
};
// clang-format on

// The texts set so far, by key; a key not here shows its English default.
QHash<QString, QString>& current()
{
    // Created at the first call, so code that runs during static initialisation elsewhere can
    // already set or read texts, whatever order the files are initialised in. Callers get a
    // reference to this one hash, and their inserts and clears act on it directly.
    static QHash<QString, QString> texts;
    return texts;
}

// The registered listeners by id. Ids only grow, and std::map walks its keys in ascending order,
// so listeners are called in the order they were added. A hash would lose that order.
std::map<int, std::function<void()>>& listeners()
{
    static std::map<int, std::function<void()>> l;
    return l;
}

// A string_view need not end in a null character, so the length goes along with the pointer. The
// decoding is UTF-8, as it is where the index and the Portuguese texts build their keys; lookups
// meet those keys only if both sides decode the same way.
QString keyText(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

}  // namespace

// A view of the static array, without a copy: it stays valid for the whole run and lists the
// entries in table order, both wordings included. It does not show the replacements; platformText
// gives the text in force.
std::span<const PlatformTextEntry> platformTextTable() { return Table; }

// The entry of a key, or null if the table has none. The match is exact and takes case into
// account: "Grid.DataLevels" is found, "grid.datalevels" is not. The pointer leads into the
// constant table, so the caller may keep it and must not delete it.
const PlatformTextEntry* findPlatformText(std::string_view key)
{
    // Built once, by the lambda, at the first lookup; later calls only read it. This saves a walk
    // through the whole table for every text shown. The table is constant, so the index never
    // needs to be rebuilt.
    static const QHash<QString, const PlatformTextEntry*> index = [] {
        QHash<QString, const PlatformTextEntry*> i;
        // The loop variable has to be a reference: &e is then the address of the entry in the
        // table. With a copy, the index would hold pointers to a variable that is gone after each
        // step. Keys must also be unique, since a second insert under the same key replaces the
        // first and the earlier entry could no longer be found.
        for (const PlatformTextEntry& e : Table)
            i.insert(QString::fromUtf8(e.key), &e);
        return i;
    }();
    return index.value(keyText(key), nullptr);
}

// Looks for the text in three steps: a key not in the table, then a replacement, then the English
// default. "Grid.FindPanelClear" gives "Clear" at first, "Limpar" after usePortugueseTexts for the
// Grid group, and "Clear" again after resetPlatformTexts. The text is returned as stored, with its
// accelerator marks and placeholders such as %d, which the caller has to handle.
QString platformText(std::string_view key)
{
    const PlatformTextEntry* e = findPlatformText(key);
    // An unknown key comes back as its own text, so a mistyped key is visible on screen instead of
    // leaving an empty caption.
    if (!e)
        return keyText(key);
    // What counts is whether a replacement exists, not whether it has any text: a key set to an
    // empty string shows empty and does not fall back to English.
    const auto it = current().constFind(keyText(key));
    return it != current().cend() ? *it : QString::fromUtf8(e->english);
}

// Replaces the text of one key and says whether the key exists. It does not call the listeners, so
// a caller can set many texts and have the windows refreshed once, by a single
// notifyPlatformTextsChanged at the end.
bool setPlatformText(std::string_view key, const QString& text)
{
    // Keeps the hash to keys of the table. A text stored under any other key would never be shown,
    // because platformText returns before it looks at the replacements; false lets the caller
    // notice the wrong key.
    if (!findPlatformText(key))
        return false;
    // Replaces an earlier text of the same key, whether it was set here or by usePortugueseTexts;
    // the last call wins.
    current().insert(keyText(key), text);
    return true;
}

// Switches one group to Portuguese and leaves the others as they are, so a program can show some
// groups translated and the rest in English. The "Boolean.Grid.True" text, for one, belongs to the
// Booleans group, and switching the Grid group alone leaves it at "True". Texts set before for
// keys of this group are overwritten, so a wording of the program's own has to be set after this
// call. Listeners are not called.
void usePortugueseTexts(PlatformTextGroup group)
{
    // Walks the table because the index is by key and knows no groups. Entries with the same
    // wording in both languages, such as "flt", are stored as well, which changes nothing that is
    // shown.
    for (const PlatformTextEntry& e : Table)
        if (e.group == group)
            current().insert(QString::fromUtf8(e.key), QString::fromUtf8(e.portuguese));
}

// Drops the Portuguese wordings and the single texts alike, so each key shows its English default
// again. The listeners stay registered and are not called; windows already open change only after
// notifyPlatformTextsChanged.
void resetPlatformTexts() { current().clear(); }

// Registers a function to be run at each notification and returns the id that removes it. The
// function is kept until then, so an object it captures has to take it out with
// removePlatformTextListener before the object goes away. The listener is not run at registration;
// a caller that needs the present texts reads them itself.
int addPlatformTextListener(std::function<void()> listener)
{
    // Counts up across all calls and is not lowered by a removal, so the id of a removed listener
    // is not given to a later one, and an old id kept by mistake cannot remove someone else's
    // listener.
    static int next = 0;
    // The counter is raised before use: the first listener gets 1, the second 2. That leaves 0
    // free for a caller to mean "not registered".
    listeners().emplace(++next, std::move(listener));
    return next;
}

// An id that is not in the map, such as one already removed, erases nothing, so removing twice
// does no harm.
void removePlatformTextListener(int id) { listeners().erase(id); }

// Runs the listeners registered at the moment of the call, in the order they were added. Call it
// after the texts have been changed, since listeners that read platformText get whatever is in
// force then.
void notifyPlatformTextsChanged()
{
    // A copy: a listener may remove itself.
    const auto copy = listeners();
    // Because the loop runs over the copy, a listener added during the round is first called in
    // the next one, and a listener that another one removes during the round is still called in
    // this one. What a listener captures must therefore outlive the round. An exception from a
    // listener ends the loop, and those after it are not called.
    for (const auto& [id, listener] : copy)
        listener();
}

// Installs Qt's own catalogue for Brazilian Portuguese, which covers Qt's built-in texts and not
// those of the table. It returns the translator in use, or null if there is no application object
// or the catalogue cannot be loaded or installed. The application owns the translator, so the
// caller must not delete it. Calling it again returns the same one without loading or installing a
// second.
QTranslator* useQtPortugueseTranslations()
{
    // A QPointer turns null by itself when its object is destroyed. The translator is deleted with
    // the application, and a plain static pointer would then still hold its old address if another
    // application object were created in the same process.
    static QPointer<QTranslator> installed;
    auto* app = QCoreApplication::instance();
    // Without an application there is neither a parent for the translator nor anything to install
    // it in. Nothing is remembered, so a later call, once the application exists, starts afresh.
    if (!app)
        return nullptr;
    // Reused only if it belongs to the application running now; otherwise a new translator is
    // loaded and installed for it.
    if (installed && installed->parent() == app)
        return installed;
    // Being a child of the application, the translator lives until the application is destroyed,
    // which is as long as its texts may be asked for.
    auto* translator = new QTranslator(app);
    // The folder where this Qt installation keeps its translations, asked of Qt at run time, so
    // the catalogue has to be deployed there.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The order matters: the catalogue is loaded first, and if that fails the || stops before the
    // installation, so an empty translator is never installed. A failure of either step ends in
    // the same clean-up.
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), folder) || !QCoreApplication::installTranslator(translator)) {
        // Deleted at once, since as a child of the application it would otherwise stay in memory
        // until the end, one more for each failed call.
        delete translator;
        return nullptr;
    }
    // Remembered only after both steps succeeded. A failed attempt leaves the pointer as it was,
    // and the next call tries again.
    installed = translator;
    return translator;
}

// Renames the commands of Qt's print preview to the table's texts. The commands are recognised by
// the text they carry, so the translators installed now must be those in place when the dialog set
// its texts; after a change in between, the texts no longer match and the commands keep their
// names. For the same reason, a command renamed here to a different wording is not recognised by a
// second call. The dialog must not be null.
void applyPreviewTexts(QPrintPreviewDialog* preview)
{
    // Qt's commands by their source text, as Qt's own catalogue knows them. The
    // whole-page fit takes the table's zoom mode: Qt's own Portuguese for it is
    // the table's text of the page-width fit.
    static const std::pair<const char*, std::string_view> commands[] = {
        {"First page", "Preview.Command.FirstPage"},    {"Previous page", "Preview.Command.PriorPage"},
        {"Next page", "Preview.Command.NextPage"},      {"Last page", "Preview.Command.LastPage"},
        {"Fit width", "Preview.Command.FitToPageWidth"}, {"Fit page", "Print.Zoom.WholePage"},
        {"Print", "Preview.Command.Print"},
        {"Page setup", "Print.Command.PageSetup"},      {"Portrait", "PageSetup.Portrait"},
        {"Landscape", "PageSetup.Landscape"},
    };
    preview->setWindowTitle(platformText("Print.Preview.Caption"));
    // The search goes through all levels of children, so actions inside the dialog's nested
    // windows and tool bars are reached too. Actions that match none of the commands pass through
    // unchanged.
    for (QAction* action : preview->findChildren<QAction*>()) {
        for (const auto& [source, key] : commands) {
            // Compares with Qt's translation of the source text, not with the English itself.
            // Without a catalogue, translate returns the source text, so "First page" is met as
            // such; with the Portuguese one installed, the action's Portuguese text is compared
            // with the same Portuguese text.
            if (action->text() != QCoreApplication::translate("QPrintPreviewDialog", source))
                continue;
            // The text comes from the table as a menu would use it and is cut down in two steps:
            // "Page Set&up..." becomes "Page Setup", and "A&justar à página" becomes "Ajustar à
            // página".
            QString text = platformText(key);
            // A tool button shows no accelerator and no trailing dots.
            text.remove(QLatin1Char('&'));
            // Only three dots at the very end are cut, and only once; dots elsewhere in a text
            // remain.
            if (text.endsWith(QStringLiteral("...")))
                text.chop(3);
            action->setText(text);
            // Set together with the text, so that a tool tip the action was given earlier does not
            // stay behind in Qt's wording.
            action->setToolTip(text);
            // Has to stop here: the loop reads the action's text anew at each step, and the text
            // just set could match a later command and be replaced again. It also means that if
            // Qt's translation gives two commands the same text, the one listed first is taken.
            break;
        }
    }
}

}  // namespace ui
