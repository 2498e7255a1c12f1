#pragma once
// Column bindings, bands and summaries of the grid, and the "grid as shown"
// sheet that the export writers and the print report consume.
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>
#include <utility>

// Editors a column offers when its level is editable.
enum class GridEditor { Text, CheckBox, Numeric, Currency, Date, Lookup, Memo };

// How a column's values are read from the source (Auto: as the source gives them).
enum class GridValueKind { Auto, Text, Integer, Float, Date, DateTime, Boolean };

// One column bound to a field of the source.
struct GridColumn {
    QString FieldName;
    QString Caption;
    int Width = 80;  // pixels
    bool Visible = true;
    bool ReadOnly = true;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment HeaderAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString DisplayFormat;  // FormatFloat mask for numbers, FormatDateTime format for dates
    GridEditor Editor = GridEditor::Text;
    GridValueKind Kind = GridValueKind::Auto;
    QVariant CheckedValue = QStringLiteral("S");  // check-box editor
    QVariant UncheckedValue = QStringLiteral("N");
    QList<std::pair<QVariant, QString>> LookupItems;  // lookup editor: value -> text shown
    int Band = -1;  // index into the level's bands (banded view)
};

struct GridBand {
    QString Caption;
    bool Visible = true;
};

enum class GridSummaryKind { Sum, Count, Min, Max, Average };

// A footer or group-footer summary over one column's values.
struct GridSummaryItem {
    QString FieldName;
    GridSummaryKind Kind = GridSummaryKind::Sum;
    QString Format;  // FormatFloat mask; a mask without placeholders is shown as it stands
};

enum class GridGroupFooterMode { Never, Always, WhenExpanded };

// Colours of the style slots; an invalid colour means the widget's palette.
struct GridStyles {
    QColor Header;
    QColor Group = QColor(0xE8, 0xE8, 0xE8);
    QColor Content;
    QColor ContentOdd;  // used for odd data rows when zebra rows are on
    QColor Footer = QColor(0xF0, 0xF0, 0xF0);
    QColor Selection;
};

// The zebra colour of the configurable grid (red 215, green 228, blue 242).
inline QColor GridZebraColor() { return QColor(215, 228, 242); }

// ---- The grid as shown ------------------------------------------------------------

enum class GridRowKind { BandHeader, ColumnHeader, Data, GroupHeader, GroupFooter, Footer };

struct GridSheetCell {
    QVariant Value;  // typed: numbers, QDate/QDateTime, text; null for an empty cell
    QString Text;    // as displayed
    QString NumberFormat;  // the display mask of a number or date (FormatFloat/FormatDateTime)
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int Span = 1;  // columns covered (band headers, group rows)
};

struct GridSheetRow {
    GridRowKind Kind = GridRowKind::Data;
    int Depth = 0;   // master-detail level (0 = top)
    int Indent = 0;  // sheet columns left empty before the first cell
    int GroupLevel = 0;
    QList<GridSheetCell> Cells;
    // Rows of a detail level: its own column widths (pixels), from the indent on;
    // empty when the row uses the sheet's columns.
    QList<int> Widths;
};

struct GridSheet {
    QString Title;
    QList<int> ColumnWidths;  // pixels, per sheet column
    QList<GridSheetRow> Rows;
    int ColumnCount() const;
};
