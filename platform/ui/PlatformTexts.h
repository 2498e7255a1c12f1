#pragma once
// The user-visible texts of the kit's widgets (grid, filter builder, date
// editor, text-editor menu, printing system, chart view): one table, read by
// every widget through platformText(key) when it shows a text.
//
// Each entry has a key (the widget's own name for the text), the English text the
// widget shows by default and the Portuguese text the client puts in its place.
// The same English text may belong to several keys ("Clear" of the grid and of
// the calendar); each key is replaced on its own. Texts keep their accelerator
// marks ("&") and placeholders ("%s", "%d", "%d%%") where they carry them.
//
// The replacement is process-wide: SetPlatformText changes what every widget
// shows afterwards; widgets already on screen that must follow a change listen
// with AddPlatformTextListener. All of it belongs to the GUI thread.
#include <QString>
#include <functional>
#include <span>
#include <string_view>

class QPrintPreviewDialog;
class QTranslator;

namespace ui {

// The groups of texts, in the order the client replaces them.
enum class PlatformTextGroup {
    FilterOperators,   // operators of the grid's filter drop-down
    FilterDialog,      // filter control and filter-builder dialog
    Grid,              // grid, group panel, customization
    PrintFile,         // report file commands
    PrintDialogs,      // buttons and commands of the printing dialogs
    PrintReportTitle,  // report composition and title
    PrintDesigner,     // report-link designer: fonts, colours, lines
    PrintMargins,      // file and margin messages, page background
    Colors,            // colour names
    FillEffects,       // fill effects: patterns, textures
    PrintStyles,       // brush properties, print styles, printer validity
    PrintAutoText,     // AutoText entries, print dialog, printer states
    PrintUnits,        // margin names, measurement units, editor titles
    PrintProgress,     // printing errors and progress, font styles, zoom modes
    Preview,           // preview window: menus, toolbars, status bar
    PrintFormats,      // date-time and page-number formats, zoom dialog
    PageSetup,         // page set-up dialog and header/footer AutoText
    MonthsAndCompass,  // month names, compass points, total
    GridReportLink,    // grid report-link options
    ReportSaveLoad,    // report save and load
    Booleans,          // the true and false texts
    Chart,             // grid chart view
    DateEditor,        // date editor and calendar
    TextEditorMenu,    // context menu of the text editors
};

struct PlatformTextEntry {
    PlatformTextGroup group;
    const char* key;         // "Grid.NoDataToDisplay"
    const char* english;     // the widget's default text
    const char* portuguese;  // the client's text
};

// Every entry, grouped in the order of PlatformTextGroup.
std::span<const PlatformTextEntry> platformTextTable();
// The entry of a key, or nullptr.
const PlatformTextEntry* findPlatformText(std::string_view key);

// What a widget shows for a key: the text set for it, else its English default.
// A key outside the table shows as itself (a visible, testable fault).
QString platformText(std::string_view key);

// Sets the text of one key (a key outside the table is ignored and false).
bool setPlatformText(std::string_view key, const QString& text);
// Sets the Portuguese text of every key of a group.
void usePortugueseTexts(PlatformTextGroup group);
// Back to the English defaults (tests).
void resetPlatformTexts();

// Widgets already created that must take new texts listen here; the id removes.
int addPlatformTextListener(std::function<void()> listener);
void removePlatformTextListener(int id);
// Tells the listeners that texts changed.
void notifyPlatformTextsChanged();

// Qt's own widgets (file, print, page set-up and preview dialogs, the edits'
// context menus, the dialog buttons) speak the language of Qt's translation
// files: this installs Qt's Brazilian Portuguese ones on the application, once
// per process. Answers the installed translator (the application owns it), or
// nullptr when there is no application or the files are missing (the English
// texts stay).
QTranslator* useQtPortugueseTranslations();

// The program's own texts over a print preview Qt built: its title and the
// commands the table names (pages, fit to width, print, page set-up,
// orientation). The other commands keep Qt's translated texts.
void applyPreviewTexts(QPrintPreviewDialog* preview);

}  // namespace ui
