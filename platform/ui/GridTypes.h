#pragma once
// Column bindings, bands and summaries of the grid, and the "grid as shown"
// sheet that the export writers and the print report consume.
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <Qt>
#include <utility>

namespace ui {

// Editors a column offers when its level is editable.
enum class GridEditor { Text, CheckBox, Numeric, Currency, Date, Lookup, Memo };

// How a column's values are read from the source (Auto: as the source gives them).
enum class GridValueKind { Auto, Text, Integer, Float, Date, DateTime, Boolean };

// One column bound to a field of the source.
struct GridColumn {
    QString fieldName;
    QString caption;
    int width = 80;  // pixels
    bool visible = true;
    bool readOnly = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString displayFormat;  // FormatFloat mask for numbers, FormatDateTime format for dates
    GridEditor editor = GridEditor::Text;
    GridValueKind kind = GridValueKind::Auto;
    QVariant checkedValue = QStringLiteral("S");  // check-box editor
    QVariant uncheckedValue = QStringLiteral("N");
    QList<std::pair<QVariant, QString>> lookupItems;  // lookup editor: value -> text shown
    int band = -1;  // index into the level's bands (banded view)
    // The check of the text editor as the user types or pastes: the sentence
    // refusing the text, or empty when it is taken. A typed key it refuses is
    // the only thing taken back; a refused paste gives the editor back the
    // cell's value. Blanks, tabs and line breaks around a taken text are
    // dropped. None: every text is typed freely.
    std::function<QString(const QString& text)> typingCheck;
    // The text a taken text becomes in the editor (a number pasted with its
    // grouping, "1.234", as 1234), checked as such. None: the text itself.
    std::function<QString(const QString& text)> typingText;
    // The refusal of a key typed into the text editor that the typing check
    // alone would let pass silently (a blank, dropped as the blanks around a
    // pasted text are): `text` is the editor's text with the key in. Empty,
    // or none: the key is taken.
    std::function<QString(const QString& text, QChar typed)> keyRefusal;
};

struct GridBand {
    QString caption;
    bool visible = true;
};

enum class GridSummaryKind { Sum, Count, Min, Max, Average };

// A footer or group-footer summary over one column's values.
struct GridSummaryItem {
    QString fieldName;
    GridSummaryKind kind = GridSummaryKind::Sum;
    QString format;  // FormatFloat mask; a mask without placeholders is shown as it stands
    // A sum adds each value rounded to this many decimals, as the cells show
    // them (money: the total of the amounts shown); -1 adds them as they are.
    int decimals = -1;
};

enum class GridGroupFooterMode { Never, Always, WhenExpanded };

// Colours of the style slots; an invalid colour means the widget's palette.
struct GridStyles {
    QColor header;
    QColor group = QColor(0xE8, 0xE8, 0xE8);
    QColor content;
    QColor contentOdd;  // used for odd data rows when zebra rows are on
    QColor footer = QColor(0xF0, 0xF0, 0xF0);
    QColor selection;
};

// The zebra colour of the configurable grid (red 215, green 228, blue 242).
inline QColor gridZebraColor() { return QColor(215, 228, 242); }

// ---- The grid as shown ------------------------------------------------------------

enum class GridRowKind { BandHeader, ColumnHeader, Data, GroupHeader, GroupFooter, Footer };

struct GridSheetCell {
    QVariant value;  // typed: numbers, QDate/QDateTime, text; null for an empty cell
    QString text;    // as displayed
    QString numberFormat;  // the display mask of a number or date (FormatFloat/FormatDateTime)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int span = 1;  // columns covered (band headers, group rows)
};

struct GridSheetRow {
    GridRowKind kind = GridRowKind::Data;
    int depth = 0;   // master-detail level (0 = top)
    int indent = 0;  // sheet columns left empty before the first cell
    int groupLevel = 0;
    QList<GridSheetCell> cells;
    // Rows of a detail level: its own column widths (pixels), from the indent on;
    // empty when the row uses the sheet's columns.
    QList<int> widths;
};

struct GridSheet {
    QString title;
    QList<int> columnWidths;  // pixels, per sheet column
    QList<GridSheetRow> rows;
    int columnCount() const;
};

}  // namespace ui
