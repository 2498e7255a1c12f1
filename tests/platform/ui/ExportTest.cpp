// The export writers over a hand-made sheet, each read back.
#include "platform/data/Exceptions.h"
#include "platform/data/Win1252.h"
#include "platform/ui/ExportCsv.h"
#include "platform/ui/ExportHtml.h"
#include "platform/ui/ExportXls.h"
#include "tests/platform/ui/GridTestUtil.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// The value, the text and the format are set separately, and nothing here makes them agree. That
// lets a test tell which of them a writer used: the CSV lines are made of the texts, while the
// workbook gives back numbers and dates from the values.
GridSheetCell Cell(const QVariant& v, const QString& text, const QString& fmt = {})
{
    GridSheetCell c;
    c.value = v;
    c.text = text;
    c.numberFormat = fmt;
    return c;
}

// The sheet most tests share, six rows by three columns. The workbook test addresses its rows by
// position: 0 band, 1 column headers, 2 group, 3 and 4 data, 5 footer. A row added or moved here
// changes the expectations of the CSV and workbook tests too.
GridSheet SampleSheet()
{
    GridSheet s;
    s.columnWidths = {120, 80, 90};
    GridSheetRow band{GridRowKind::BandHeader, 0, 0, 0, {}};
    GridSheetCell b = Cell({}, QStringLiteral("Vendedores"));
    // The band row holds two cells but fills three columns, 2 + 1, so "Totais" belongs in column 2
    // and not in column 1.
    b.span = 2;
    band.cells = {b, Cell({}, QStringLiteral("Totais"))};
    s.rows << band;
    s.rows << GridSheetRow{GridRowKind::ColumnHeader, 0, 0, 0,
                           {Cell({}, QStringLiteral("Nome")), Cell({}, QStringLiteral("Data")),
                            Cell({}, QStringLiteral("Comissão"))}};
    // The semicolon and the quotation marks are there on purpose: CSV must quote the field and
    // double its marks, and HTML must escape them.
    GridSheetCell g = Cell({}, QStringLiteral("Fórmula: Peças; \"balcão\""));
    g.span = 3;
    s.rows << GridSheetRow{GridRowKind::GroupHeader, 0, 0, 0, {g}};
    // One text, one date and one number, so that the workbook has to tell the three types apart.
    // The date has no mask of its own.
    s.rows << GridSheetRow{GridRowKind::Data, 0, 0, 1,
                           {Cell(QStringLiteral("José"), QStringLiteral("José")),
                            Cell(QDate(2026, 3, 31), QStringLiteral("31/03/2026")),
                            Cell(1234.5, QStringLiteral("1.234,50"), QStringLiteral(",0.00"))}};
    // The first text holds the default CSV separator and the second cell has neither value nor
    // text, which must still take up its column.
    s.rows << GridSheetRow{GridRowKind::Data, 0, 0, 1,
                           {Cell(QStringLiteral("Ana;Maria"), QStringLiteral("Ana;Maria")), Cell({}, {}),
                            Cell(-2.0, QStringLiteral("-2,00"), QStringLiteral(",0.00"))}};
    // The first cell has the number 2 as its value but a mask without any digit place, so what
    // must come out is the text. The total agrees with the data rows: 1234.5 - 2 = 1232.5.
    s.rows << GridSheetRow{GridRowKind::Footer, 0, 0, 0,
                           {Cell(2, QStringLiteral("TOTAL GERAL"), QStringLiteral("TOTAL GERAL")), Cell({}, {}),
                            Cell(1232.5, QStringLiteral("1.232,50"), QStringLiteral(",0.00"))}};
    return s;
}

TEST(ExportCsv, SeparatorQuotingAndCodePage)
{
    const GridSheet s = SampleSheet();
    // The default output is decoded as Windows-1252. The band row is left out, and the group row,
    // a single cell spanning three columns, is filled up with two empty fields so that each line
    // has the same number of separators.
    const QString plain = FromWin1252(exportCsvBytes(s));
    EXPECT_EQ(plain,
              QStringLiteral("Nome;Data;Comissão\r\n"
                             "\"Fórmula: Peças; \"\"balcão\"\"\";;\r\n"
                             "José;31/03/2026;1.234,50\r\n"
                             "\"Ana;Maria\";;-2,00\r\n"
                             "TOTAL GERAL;;1.232,50\r\n"));
    // With group, footer and column header rows off, just the two data rows remain. Quoting
    // everything includes the empty field, which becomes a pair of quotation marks.
    ExportCsvOptions all;
    all.quoteAll = true;
    all.groupRows = false;
    all.footer = false;
    all.columnHeaders = false;
    const QByteArray bytes = exportCsvBytes(s, all);
    // Compared as raw bytes, since é must be the single byte E9. The hex escape ends at the
    // backslash after it; a letter from a to f there would be read as part of the number.
    EXPECT_EQ(bytes, QByteArray("\"Jos\xe9\";\"31/03/2026\";\"1.234,50\"\r\n\"Ana;Maria\";\"\";\"-2,00\"\r\n"));
    // With a comma as separator, quoting follows the separator: 1.234,50 now needs quotation
    // marks, while the name and the date beside it do not.
    ExportCsvOptions comma;
    comma.separator = u',';
    comma.windows1252 = false;
    EXPECT_TRUE(QString::fromUtf8(exportCsvBytes(s, comma)).contains(QStringLiteral("José,31/03/2026,\"1.234,50\"")));
}

TEST(ExportCsv, UnwritableFileRaises)
{
    EXPECT_THROW(exportCsv(SampleSheet(), QStringLiteral("/nonexistent-dir/x.csv")), Exception);
}

// A folder that refuses the file: the reason in Portuguese, never the
// system's own words. The refusing folder is made immutable, which refuses
// even the superuser (skipped where the file system has no such flag).
TEST(ExportCsv, ARefusedFolderIsExplainedInPortuguese)
{
    testsupport::TempDir dir;
    const QString fechada = dir.file(QStringLiteral("fechada"));
    ASSERT_TRUE(QDir().mkpath(fechada));
    // Declared after dir, so it is destroyed before dir is.
    const testsupport::Immutable imutavel(fechada);
    struct Caso {
        QString arquivo;
        const char* motivo;
    };
    // The missing folder can be tried anywhere; the refusing one joins the list only if the folder
    // could really be made immutable.
    QList<Caso> casos = {{dir.file(QStringLiteral("nao-existe/x.csv")), "a pasta não existe."}};
    if (imutavel.made())
        casos.append({fechada + QStringLiteral("/x.csv"), "sem permissão para gravar neste local."});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        // A plain try block instead of EXPECT_THROW, because the message is compared as well.
        // ADD_FAILURE does not leave the test, so the next case still runs.
        try {
            exportCsv(SampleSheet(), c.arquivo);
            ADD_FAILURE() << "written";
        } catch (const Exception& e) {
            // Both texts go into one arg call, which fills the two places in a single pass. With
            // chained calls, a percent sign and digit in the path could be taken for a place to
            // fill.
            EXPECT_EQ(e.Message, QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(c.arquivo, QString::fromUtf8(c.motivo)));
        }
    }
    // The skip comes last so that the missing folder is checked first; a failure recorded there
    // still fails the test.
    if (!imutavel.made())
        GTEST_SKIP() << "no immutable folders here: only the missing folder was tried";
}

TEST(ExportHtml, TableWithEscapedTextsAndSpans)
{
    // A span above one becomes a colspan, and cells of span one carry no such attribute. Quotation
    // marks are escaped, but a semicolon has no special meaning here and stays as it is.
    const QString h = QString::fromUtf8(exportHtmlBytes(SampleSheet()));
    EXPECT_TRUE(h.contains(QStringLiteral("<th colspan=\"2\">Vendedores</th>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<tr class=\"group\"><td colspan=\"3\">Fórmula: Peças; &quot;balcão&quot;</td></tr>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<td>Ana;Maria</td>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<tr class=\"footer\"><td>TOTAL GERAL</td>")));
    EXPECT_TRUE(h.contains(QStringLiteral("meta charset=\"utf-8\"")));
}

TEST(XlsWriter, NumberFormatsFromMasks)
{
    // A comma asks for thousands separators, so ",0.00" becomes "#,##0.00" while "0.000" stays
    // ungrouped. Of a mask with sections only the first is kept, literal text ends up in double
    // quotation marks, and a mask without a digit place gives an empty format.
    const struct {
        const char* mask;
        const char* xls;
    } cases[] = {{",0.00", "#,##0.00"}, {",0", "#,##0"}, {"0.000", "0.000"}, {"#,##0.00;-#,##0.00", "#,##0.00"},
                 {"TOTAL GERAL", ""}, {"'R$ ',0.00", "\"R$ \"#,##0.00"},
                 {"0 vendedores", "0\" vendedores\""}, {"Total: ,0.00 un", "\"Total: \"#,##0.00\" un\""}};
    for (const auto& c : cases)
        EXPECT_EQ(xlsNumberFormat(QString::fromUtf8(c.mask)), QString::fromUtf8(c.xls)) << c.mask;
    // Minutes are "nn" in the mask but "mm" in the workbook format, where the hours before them
    // set them apart from months.
    EXPECT_EQ(xlsDateFormat(QStringLiteral("dd/mm/yyyy hh:nn")), QStringLiteral("dd/mm/yyyy hh:mm"));
}

TEST(XlsWriter, RowLimit)
{
    XlsWorkbook book;
    const int s = book.addSheet(QStringLiteral("x"));
    // Rows and columns count from zero, so kXlsMaxRows - 1 is the last row accepted and
    // kXlsMaxRows itself is the first one refused.
    EXPECT_NO_THROW(book.setCell(s, kXlsMaxRows - 1, 0, 1.0));
    EXPECT_THROW(book.setCell(s, kXlsMaxRows, 0, 1.0), Exception);
    EXPECT_THROW(book.setCell(s, 0, kXlsMaxColumns, 1.0), Exception);
    // The rows are empty: their number alone makes the sheet too big. The export must then raise
    // instead of dropping the row in excess.
    GridSheet big;
    big.rows.resize(kXlsMaxRows + 1);
    EXPECT_FALSE(exportXlsFits(big));
    EXPECT_THROW(exportXlsWorkbook(big), Exception);
}

TEST(ExportXls, ReadBackSheetNumbersDatesTexts)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("out.xls"));
    ExportXlsOptions o;
    // The colon and the slash are not allowed in a sheet name. Each is replaced by one underscore,
    // and the space after the colon stays.
    o.sheetName = QStringLiteral("Comissões: março/2026");
    exportXls(SampleSheet(), path, o);
    const QJsonObject book = readXlsWithXlrd(path);
    ASSERT_FALSE(book.isEmpty());
    const QJsonObject sheet = book[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(sheet[QStringLiteral("name")].toString(), QStringLiteral("Comissões_ março_2026"));
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    // Fatal on purpose, because the lambda below indexes the rows without checking.
    ASSERT_EQ(rows.size(), 6);
    auto cell = [&](int r, int c) { return rows[r].toArray()[c].toArray(); };  // [ctype, value, format]
    EXPECT_EQ(cell(0, 0)[1].toString(), QStringLiteral("Vendedores"));
    EXPECT_EQ(cell(0, 2)[1].toString(), QStringLiteral("Totais"));
    EXPECT_EQ(cell(2, 0)[1].toString(), QStringLiteral("Fórmula: Peças; \"balcão\""));
    EXPECT_EQ(cell(3, 0)[1].toString(), QStringLiteral("José"));
    EXPECT_EQ(cell(3, 1)[0].toInt(), 3);  // date cell
    // A date is stored as a count of days: 1 January 2026 is 46023, and 31 March comes 89 days
    // later, 46023 + 89 = 46112.
    EXPECT_EQ(cell(3, 1)[1].toDouble(), 46112.0);  // 31/03/2026
    // The sample gives this cell no mask, so the format comes from the writer's own default for
    // dates.
    EXPECT_EQ(cell(3, 1)[2].toString(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(cell(3, 2)[0].toInt(), 2);  // number
    EXPECT_EQ(cell(3, 2)[1].toDouble(), 1234.5);
    EXPECT_EQ(cell(3, 2)[2].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cell(4, 1)[0].toInt(), 0);  // empty
    EXPECT_EQ(cell(5, 0)[1].toString(), QStringLiteral("TOTAL GERAL"));
    EXPECT_EQ(cell(5, 2)[1].toDouble(), 1232.5);
}

TEST(ExportXls, ReadBackManyRowsAndLongStrings)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    // Enough text to split the shared strings across continuation records, and
    // enough rows to need several allocation-table entries.
    XlsWorkbook book;
    const int s = book.addSheet(QString());
    // The ending differs from the filler, so a text that lost its tail or was joined wrongly would
    // not compare equal.
    const QString longText = QString(5000, u'ç') + QStringLiteral("fim");
    const int n = 20000;
    for (int r = 0; r < n; ++r) {
        book.setCell(s, r, 0, r);
        book.setCell(s, r, 1, QStringLiteral("linha %1").arg(r));
    }
    book.setCell(s, n, 1, longText);
    // Nothing is written between row n and the last row allowed. The row count read back must
    // still reach kXlsMaxRows, as it goes by the last row used.
    book.setCell(s, kXlsMaxRows - 1, 0, QStringLiteral("última"));
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("big.xls"));
    book.save(path);
    // Only these rows are asked for: the two ends of the loop, the long text and the last row.
    // They come back under "picked", keyed by the row number as text, each cell with its value at
    // position 1.
    const QJsonObject read = readXlsWithXlrd(path, {0, 1, 19999, n, kXlsMaxRows - 1});
    const QJsonObject sheet = read[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(sheet[QStringLiteral("name")].toString(), QStringLiteral("Planilha1"));
    EXPECT_EQ(sheet[QStringLiteral("nrows")].toInt(), kXlsMaxRows);
    const QJsonObject picked = sheet[QStringLiteral("picked")].toObject();
    EXPECT_EQ(picked[QStringLiteral("19999")].toArray()[1].toArray()[1].toString(), QStringLiteral("linha 19999"));
    EXPECT_EQ(picked[QStringLiteral("19999")].toArray()[0].toArray()[1].toDouble(), 19999.0);
    EXPECT_EQ(picked[QString::number(n)].toArray()[1].toArray()[1].toString(), longText);
    EXPECT_EQ(picked[QString::number(kXlsMaxRows - 1)].toArray()[0].toArray()[1].toString(), QStringLiteral("última"));
}

// A character outside the basic plane (an emoji, two UTF-16 units) where the
// writer cuts: at the end of the shared strings' first record (11 bytes of
// header, then room for 4,106 units: 4,105 letters put the emoji across the
// boundary) and at the 31 units a sheet's name may hold (30 letters before
// it). The reader decodes each record on its own: a pair cut in half is no
// text. The emoji goes whole into the continuation; the name leaves it out.
TEST(ExportXls, ReadBackCharactersOutsideTheBasicPlaneWhole)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The first half of the emoji would be unit 4,106, the last that fits, and the second half
    // unit 4,107. The "z" shows that reading goes on correctly after the cut.
    const QString texto = QString(4105, u'a') + emoji + QStringLiteral("z");
    // In the second case 30 letters and the emoji make 32 units. A plain cut at 31 would keep half
    // of the pair, so the name expected back is the 30 letters alone.
    const struct {
        const char* nome;
        QString aba, celula;  // written
        QString abaLida;      // read back
    } casos[] = {
        {"shared strings", QStringLiteral("Textos"), texto, QStringLiteral("Textos")},
        {"sheet name", QString(30, u'V') + emoji, emoji, QString(30, u'V')},
    };
    testsupport::TempDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new workbook for each case keeps the cell's text the first of the shared strings,
        // which the count of 4,105 letters depends on.
        XlsWorkbook book;
        book.setCell(book.addSheet(c.aba), 0, 0, c.celula);
        const QString path = dir.file(QStringLiteral("emoji.xls"));
        book.save(path);
        const QJsonArray sheets = readXlsWithXlrd(path)[QStringLiteral("sheets")].toArray();
        EXPECT_EQ(sheets.size(), 1);  // the reader refuses half a character
        // Moves on to the next case, where a fatal assertion would end the whole test.
        if (sheets.size() != 1)
            continue;
        EXPECT_EQ(sheets[0].toObject()[QStringLiteral("name")].toString(), c.abaLida);
        const QJsonArray rows = sheets[0].toObject()[QStringLiteral("rows")].toArray();
        EXPECT_EQ(rows.size(), 1);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows[0].toArray()[0].toArray()[1].toString(), c.celula);
        }
    }
}

}  // namespace

namespace {

// Over 7 MB of cells: the allocation table outgrows the 109 entries of the file
// header and continues in DIFAT sectors.
TEST(ExportXls, ReadBackFileNeedingDifatSectors)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    XlsWorkbook book;
    const int s = book.addSheet(QStringLiteral("Grande"));
    const int rows = 40000, cols = 12;
    // Each value tells its own row and column, as there are fewer than 100 columns: the last cell
    // is 39999 * 100 + 11 = 3999911.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            book.setCell(s, r, c, r * 100.0 + c);
    const QByteArray bytes = book.toBytes();
    // Makes sure the file is big enough for the case to arise. Each of the 109 header entries
    // points to a sector of 128 entries, and each of those stands for 512 bytes: 7,143,424 bytes
    // in all.
    ASSERT_GT(bytes.size(), 109 * 128 * 512);
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("difat.xls"));
    book.save(path);
    const QJsonObject sheet = readXlsWithXlrd(path, {0, rows - 1})[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(sheet[QStringLiteral("nrows")].toInt(), rows);
    const QJsonArray last = sheet[QStringLiteral("picked")].toObject()[QString::number(rows - 1)].toArray();
    ASSERT_EQ(last.size(), cols);
    EXPECT_EQ(last[cols - 1].toArray()[1].toDouble(), (rows - 1) * 100.0 + cols - 1);
}

}  // namespace
