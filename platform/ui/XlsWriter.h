#pragma once
// A spreadsheet file in the binary format of the 97-2003 spreadsheet program (BIFF8
// records inside an OLE2 compound file), written by us: one or more sheets of
// numbers, dates and texts with number formats, bold cells and column widths.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace ui {

constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;

class XlsWorkbook {
public:
    // Adds a sheet and returns its index. The name is cut to 31 characters and
    // the characters the format forbids ([]:*?/\) become '_'; an empty or repeated
    // name gets "Planilha<n>".
    int addSheet(const QString& name);
    // A number (int/double/bool), a QDate/QDateTime (written as a date serial with
    // a date format), or text. `format` is the spreadsheet number format ("#,##0.00",
    // "dd/mm/yyyy"); empty means General for numbers and "dd/mm/yyyy" for dates.
    // Raises Exception for a row or column beyond the format's limits.
    void setCell(int sheet, int row, int column, const QVariant& value, const QString& format = {},
                 bool bold = false);
    void setColumnWidth(int sheet, int column, int characters);

    QByteArray toBytes() const;  // the compound file
    void save(const QString& fileName) const;

    // The BIFF8 workbook stream alone (for tests).
    QByteArray workbookStream() const;

private:
    struct Cell {
        QVariant value;
        int xf = 15;
    };
    struct Sheet {
        QString name;
        std::map<int, std::map<int, Cell>> rows;
        std::map<int, int> widths;
    };
    // Texts of the cells in order of first use (the shared string table), and
    // how many cells use them.
    struct SharedStrings {
        std::vector<QString> strings;
        QHash<QString, quint32> index;
        quint32 uses = 0;
    };
    int xfFor(const QString& format, bool bold);
    static SharedStrings collectStrings(const std::vector<Sheet>& sheets);
    void writeGlobals(QByteArray& out) const;  // code page, window, fonts, formats, cell formats, style
    static void writeSheet(QByteArray& out, const Sheet& sheet, bool selected, const QHash<QString, quint32>& strings);
    std::vector<Sheet> sheets_;
    std::vector<QString> formats_;  // custom number formats, from index 164
    struct XfKey {
        int format;
        bool bold;
    };
    std::vector<XfKey> xfs_;  // cell formats, from index 16
};

// Wraps one stream named `streamName` in an OLE2 compound file (version 3, 512-byte sectors).
QByteArray xlsCompoundFile(const QByteArray& stream, const QString& streamName = QStringLiteral("Workbook"));

// A FormatFloat mask (",0.00") as a spreadsheet number format ("#,##0.00"); empty
// when the mask writes no digits (a text such as "TOTAL GERAL").
QString xlsNumberFormat(const QString& mask);
// A FormatDateTime format ("dd/mm/yyyy hh:nn") as a spreadsheet date format ("dd/mm/yyyy hh:mm").
QString xlsDateFormat(const QString& format);

}  // namespace ui
