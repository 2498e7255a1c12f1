#include "platform/ui/XlsWriter.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/ExportFile.h"
#include <QtEndian>
#include <cstring>

namespace ui {

namespace {

class Bytes {
public:
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v)
    {
        char t[2];
        qToLittleEndian(v, t);
        b.append(t, 2);
    }
    void u32(quint32 v)
    {
        char t[4];
        qToLittleEndian(v, t);
        b.append(t, 4);
    }
    void u64(quint64 v)
    {
        char t[8];
        qToLittleEndian(v, t);
        b.append(t, 8);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    QByteArray b;
};

constexpr int MaxRecordData = 8224;

void Record(QByteArray& out, quint16 type, const QByteArray& data)
{
    Bytes h;
    h.u16(type);
    h.u16(quint16(data.size()));
    out += h.b;
    out += data;
}

// Built-in number formats the writer reuses instead of declaring them.
int BuiltinFormat(const QString& f)
{
    if (f.isEmpty() || f == QLatin1String("General"))
        return 0;
    if (f == QLatin1String("0"))
        return 1;
    if (f == QLatin1String("0.00"))
        return 2;
    if (f == QLatin1String("#,##0"))
        return 3;
    if (f == QLatin1String("#,##0.00"))
        return 4;
    return -1;
}

constexpr int kMaxSheetName = 31;  // UTF-16 units the format allows in a sheet's name

QString SheetName(const QString& wanted)
{
    QString n = wanted;
    for (QChar& c : n)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    n.truncate(kMaxSheetName);
    if (!n.isEmpty() && n.back().isHighSurrogate())
        n.chop(1);  // a character is never cut in half
    return n;
}

// The SST record with its CONTINUE records: strings are written uncompressed
// (UTF-16); a string header never splits, characters split at a record boundary
// with the option byte repeated at the start of the continuation.
void WriteSst(QByteArray& out, const std::vector<QString>& strings, quint32 total)
{
    std::vector<QByteArray> records;
    Bytes cur;
    cur.u32(total);
    cur.u32(quint32(strings.size()));
    for (const QString& s : strings) {
        if (cur.b.size() + 3 + 2 > MaxRecordData) {
            records.push_back(cur.b);
            cur.b.clear();
        }
        cur.u16(quint16(s.size()));
        cur.u8(0x01);
        int i = 0;
        while (i < s.size()) {
            int n = qMin((MaxRecordData - int(cur.b.size())) / 2, int(s.size()) - i);
            // A pair of surrogates goes whole into one record: a reader decodes
            // each record's characters on their own.
            if (n > 0 && i + n < s.size() && s[i + n - 1].isHighSurrogate() && s[i + n].isLowSurrogate())
                --n;
            if (n <= 0) {
                records.push_back(cur.b);
                cur.b.clear();
                cur.u8(0x01);
                continue;
            }
            cur.utf16(s.mid(i, n));
            i += n;
        }
    }
    records.push_back(cur.b);
    for (size_t r = 0; r < records.size(); ++r)
        Record(out, r == 0 ? 0x00FC : 0x003C, records[r]);
}

QByteArray Bof(quint16 kind)
{
    Bytes d;
    d.u16(0x0600);
    d.u16(kind);
    d.u16(0x0DBB);
    d.u16(0x07CC);
    d.u32(0);
    d.u32(0x06);
    return d.b;
}

QByteArray Font(bool bold)
{
    Bytes d;
    d.u16(200);     // 10 pt
    d.u16(0);       // attributes
    d.u16(0x7FFF);  // automatic colour
    d.u16(bold ? 700 : 400);
    d.u16(0);
    d.u8(0);
    d.u8(0);
    d.u8(0);
    d.u8(0);
    const QString name = QStringLiteral("Arial");
    d.u8(quint8(name.size()));
    d.u8(0);  // compressed
    d.b += name.toLatin1();
    return d.b;
}

QByteArray Xf(int font, int format, bool style)
{
    Bytes d;
    d.u16(quint16(font));
    d.u16(quint16(format));
    d.u16(style ? 0xFFF5 : 0x0001);  // locked; style XFs have no parent
    d.u8(0x20);                      // bottom aligned
    d.u8(0);
    d.u8(0);
    d.u8(style ? 0x00 : 0x0C);  // cell XFs: own number format and font
    d.u32(0);
    d.u32(0);
    d.u16(0x20C0);  // pattern colours: automatic
    return d.b;
}

}  // namespace

int XlsWorkbook::addSheet(const QString& name)
{
    QString n = SheetName(name);
    auto taken = [&](const QString& s) {
        for (const Sheet& sh : sheets_)
            if (sh.name.compare(s, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (n.isEmpty() || taken(n)) {
        int i = int(sheets_.size()) + 1;
        do
            n = QStringLiteral("Planilha%1").arg(i++);
        while (taken(n));
    }
    sheets_.push_back(Sheet{n, {}, {}});
    return int(sheets_.size()) - 1;
}

int XlsWorkbook::xfFor(const QString& format, bool bold)
{
    int fmt = BuiltinFormat(format);
    if (fmt < 0) {
        auto it = std::find(formats_.begin(), formats_.end(), format);
        if (it == formats_.end()) {
            formats_.push_back(format);
            it = formats_.end() - 1;
        }
        fmt = 164 + int(it - formats_.begin());
    }
    if (fmt == 0 && !bold)
        return 15;
    for (size_t i = 0; i < xfs_.size(); ++i)
        if (xfs_[i].format == fmt && xfs_[i].bold == bold)
            return 16 + int(i);
    xfs_.push_back({fmt, bold});
    return 16 + int(xfs_.size()) - 1;
}

void XlsWorkbook::setCell(int sheet, int row, int column, const QVariant& value, const QString& format,
                          bool bold)
{
    if (row < 0 || row >= kXlsMaxRows)
        throw Exception(QStringLiteral("Linha %1 além do limite de %2 linhas da planilha.")
                            .arg(row + 1)
                            .arg(kXlsMaxRows));
    if (column < 0 || column >= kXlsMaxColumns)
        throw Exception(QStringLiteral("Coluna %1 além do limite de %2 colunas da planilha.")
                            .arg(column + 1)
                            .arg(kXlsMaxColumns));
    QVariant v = value;
    QString f = format;
    const int type = v.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const bool withTime = type == QMetaType::QDateTime && v.toDateTime().time() != QTime(0, 0);
        v = type == QMetaType::QDate ? FromQDate(v.toDate()) : FromQDateTime(v.toDateTime());
        if (f.isEmpty())
            f = withTime ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy");
    } else if (type == QMetaType::Bool) {
        v = v.toBool() ? 1.0 : 0.0;
    } else if (type != QMetaType::Double && type != QMetaType::Float && type != QMetaType::Int &&
               type != QMetaType::LongLong && type != QMetaType::UInt && type != QMetaType::ULongLong) {
        f.clear();  // text carries no number format
    }
    sheets_.at(size_t(sheet)).rows[row][column] = Cell{v, xfFor(f, bold)};
}

void XlsWorkbook::setColumnWidth(int sheet, int column, int characters)
{
    sheets_.at(size_t(sheet)).widths[column] = qBound(1, characters, 255);
}

namespace {

bool isNumberCell(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Float ||
           t == QMetaType::UInt || t == QMetaType::ULongLong;
}

}  // namespace

XlsWorkbook::SharedStrings XlsWorkbook::collectStrings(const std::vector<Sheet>& sheets)
{
    SharedStrings sst;
    for (const Sheet& sh : sheets)
        for (const auto& [r, cols] : sh.rows)
            for (const auto& [c, cell] : cols) {
                if (cell.value.isNull() || isNumberCell(cell.value))
                    continue;
                const QString s = cell.value.toString();
                ++sst.uses;
                if (!sst.index.contains(s)) {
                    sst.index.insert(s, quint32(sst.strings.size()));
                    sst.strings.push_back(s);
                }
            }
    return sst;
}

void XlsWorkbook::writeGlobals(QByteArray& out) const
{
    Record(out, 0x0809, Bof(0x0005));
    {
        Bytes d;
        d.u16(1200);  // UTF-16 code page
        Record(out, 0x0042, d.b);
    }
    {
        Bytes d;
        d.u16(0);
        d.u16(0);
        d.u16(0x4000);
        d.u16(0x2000);
        d.u16(0x0038);
        d.u16(0);
        d.u16(0);
        d.u16(1);
        d.u16(0x0258);
        Record(out, 0x003D, d.b);
    }
    {
        Bytes d;
        d.u16(0);  // dates from 1900
        Record(out, 0x0022, d.b);
    }
    // Fonts 0-3 plain; index 4 does not exist in the format, so the bold font is 5.
    for (int i = 0; i < 4; ++i)
        Record(out, 0x0031, Font(false));
    Record(out, 0x0031, Font(true));
    for (size_t i = 0; i < formats_.size(); ++i) {
        Bytes d;
        d.u16(quint16(164 + i));
        d.u16(quint16(formats_[i].size()));
        d.u8(0x01);
        d.utf16(formats_[i]);
        Record(out, 0x041E, d.b);
    }
    for (int i = 0; i < 15; ++i)
        Record(out, 0x00E0, Xf(0, 0, true));
    Record(out, 0x00E0, Xf(0, 0, false));
    for (const XfKey& k : xfs_)
        Record(out, 0x00E0, Xf(k.bold ? 5 : 0, k.format, false));
    {
        Bytes d;
        d.u16(0x8000);  // built-in style "Normal" on XF 0
        d.u8(0);
        d.u8(0xFF);
        Record(out, 0x0293, d.b);
    }
}

void XlsWorkbook::writeSheet(QByteArray& out, const Sheet& sheet, bool selected, const QHash<QString, quint32>& strings)
{
    Record(out, 0x0809, Bof(0x0010));
    int lastRow = -1, lastCol = -1;
    for (const auto& [r, cols] : sheet.rows) {
        lastRow = qMax(lastRow, r);
        if (!cols.empty())
            lastCol = qMax(lastCol, cols.rbegin()->first);
    }
    for (const auto& [c, w] : sheet.widths) {
        Bytes d;
        d.u16(quint16(c));
        d.u16(quint16(c));
        d.u16(quint16(w * 256));
        d.u16(15);
        d.u16(0);
        d.u16(0);
        Record(out, 0x007D, d.b);
    }
    {
        Bytes d;
        d.u32(0);
        d.u32(quint32(lastRow + 1));
        d.u16(0);
        d.u16(quint16(lastCol + 1));
        d.u16(0);
        Record(out, 0x0200, d.b);
    }
    for (const auto& [r, cols] : sheet.rows)
        for (const auto& [c, cell] : cols) {
            if (cell.value.isNull())
                continue;
            Bytes d;
            d.u16(quint16(r));
            d.u16(quint16(c));
            d.u16(quint16(cell.xf));
            if (isNumberCell(cell.value)) {
                d.f64(cell.value.toDouble());
                Record(out, 0x0203, d.b);
            } else {
                d.u32(strings.value(cell.value.toString()));
                Record(out, 0x00FD, d.b);
            }
        }
    {
        Bytes d;
        d.u16(selected ? 0x06B6 : 0x04B6);  // grid, headers, zeros, outline; first sheet selected
        d.u16(0);
        d.u16(0);
        d.u16(64);
        d.u16(0);
        d.u16(0);
        d.u16(0);
        d.u16(0);
        d.u16(0);
        Record(out, 0x023E, d.b);
    }
    Record(out, 0x000A, {});
}

QByteArray XlsWorkbook::workbookStream() const
{
    std::vector<Sheet> sheets = sheets_;
    if (sheets.empty())
        sheets.push_back(Sheet{QStringLiteral("Planilha1"), {}, {}});
    const SharedStrings sst = collectStrings(sheets);

    QByteArray out;
    writeGlobals(out);
    std::vector<int> sheetOffsetPos;
    for (const Sheet& sh : sheets) {
        Bytes d;
        d.u32(0);  // the sheet's offset, patched when it is written
        d.u8(0);
        d.u8(0);
        d.u8(quint8(sh.name.size()));
        d.u8(0x01);
        d.utf16(sh.name);
        sheetOffsetPos.push_back(int(out.size()) + 4);
        Record(out, 0x0085, d.b);
    }
    WriteSst(out, sst.strings, sst.uses);
    Record(out, 0x000A, {});
    for (size_t s = 0; s < sheets.size(); ++s) {
        qToLittleEndian(quint32(out.size()), out.data() + sheetOffsetPos[s]);
        writeSheet(out, sheets[s], s == 0, sst.index);
    }
    return out;
}

QByteArray XlsWorkbook::toBytes() const
{
    return xlsCompoundFile(workbookStream());
}

void XlsWorkbook::save(const QString& fileName) const
{
    exportWriteFile(fileName, toBytes());
}

namespace {

// Layout of a version-3 compound file with one stream: the stream's sectors
// first, then the directory sector, the allocation table and any DIFAT sectors.
constexpr int kSectorSize = 512;
constexpr quint32 kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC,
                  kNoStream = 0xFFFFFFFF;

struct CompoundLayout {
    quint32 streamSectors = 0;
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    quint32 dirSector() const { return streamSectors; }
    quint32 firstFat() const { return streamSectors + 1; }
    quint32 firstDifat() const { return firstFat() + fatSectors; }
};

CompoundLayout compoundLayout(qsizetype streamSize)
{
    CompoundLayout l;
    l.streamSectors = quint32((streamSize + kSectorSize - 1) / kSectorSize);
    const quint32 entriesPerFat = kSectorSize / 4;
    // Allocation-table sectors beyond the 109 the header lists are listed in chained
    // DIFAT sectors of 127 entries each.
    for (;;) {
        l.difatSectors = l.fatSectors > 109 ? (l.fatSectors - 109 + 126) / 127 : 0;
        if (l.streamSectors + 1 + l.fatSectors + l.difatSectors <= l.fatSectors * entriesPerFat)
            break;
        ++l.fatSectors;
    }
    return l;
}

QByteArray compoundHeader(const CompoundLayout& l)
{
    Bytes h;
    h.b += QByteArray::fromHex("D0CF11E0A1B11AE1");
    h.b.append(16, '\0');
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);  // 512-byte sectors
    h.u16(6);
    h.b.append(6, '\0');
    h.u32(0);  // directory sector count: not used in version 3
    h.u32(l.fatSectors);
    h.u32(l.dirSector());
    h.u32(0);
    h.u32(4096);
    h.u32(kEndOfChain);
    h.u32(0);
    h.u32(l.difatSectors ? l.firstDifat() : kEndOfChain);
    h.u32(l.difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        h.u32(i < l.fatSectors ? l.firstFat() + i : kFreeSect);
    Q_ASSERT(h.b.size() == kSectorSize);
    return h.b;
}

// The root entry, the one stream, and empty entries to the end of the sector.
QByteArray compoundDirectory(const QString& streamName, qsizetype streamSize)
{
    auto entry = [](Bytes& d, const QString& name, quint8 type, quint32 child, quint32 start, quint64 size) {
        d.utf16(name);
        d.b.append(64 - int(name.size()) * 2, '\0');
        d.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        d.u8(type);
        d.u8(1);  // black
        d.u32(0xFFFFFFFF);
        d.u32(0xFFFFFFFF);
        d.u32(child);
        d.b.append(16 + 4 + 8 + 8, '\0');
        d.u32(start);
        d.u64(size);
    };
    Bytes dir;
    entry(dir, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    entry(dir, streamName, 2, kNoStream, 0, quint64(streamSize));
    while (dir.b.size() < kSectorSize)
        entry(dir, QString(), 0, kNoStream, 0, 0);
    return dir.b;
}

// The allocation table followed by the DIFAT sectors that list its sectors past the 109th.
QByteArray compoundAllocation(const CompoundLayout& l)
{
    Bytes fat;
    for (quint32 i = 0; i < l.streamSectors; ++i)
        fat.u32(i + 1 < l.streamSectors ? i + 1 : kEndOfChain);
    fat.u32(kEndOfChain);  // directory
    for (quint32 i = 0; i < l.fatSectors; ++i)
        fat.u32(kFatSect);
    for (quint32 i = 0; i < l.difatSectors; ++i)
        fat.u32(kDifSect);
    while (fat.b.size() < int(l.fatSectors) * kSectorSize)
        fat.u32(kFreeSect);
    for (quint32 d = 0; d < l.difatSectors; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 idx = 109 + d * 127 + k;
            fat.u32(idx < l.fatSectors ? l.firstFat() + idx : kFreeSect);
        }
        fat.u32(d + 1 < l.difatSectors ? l.firstDifat() + d + 1 : kEndOfChain);
    }
    return fat.b;
}

}  // namespace

QByteArray xlsCompoundFile(const QByteArray& streamIn, const QString& streamName)
{
    QByteArray stream = streamIn;
    // Streams below the cut-off would live in the mini stream; padding keeps them
    // in ordinary sectors (the reader stops at the workbook's end records).
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    const CompoundLayout layout = compoundLayout(stream.size());
    QByteArray out = compoundHeader(layout);
    out += stream;
    out.append(int(layout.streamSectors) * kSectorSize - int(stream.size()), '\0');
    out += compoundDirectory(streamName, stream.size());
    out += compoundAllocation(layout);
    return out;
}

QString xlsNumberFormat(const QString& mask)
{
    // The digits become the spreadsheet's number pattern; the literal text around
    // them ("0 vendedores", "'R$ ',0.00") is kept in quotes so the cell shows what
    // the grid shows.
    const QString section = mask.section(u';', 0, 0);
    bool inQuote = false;
    QChar quote;
    bool grouping = false, point = false, any = false;
    int decimals = 0, intZeros = 0;
    QString prefix, suffix;
    for (QChar c : section) {
        if (inQuote) {
            if (c == quote)
                inQuote = false;
            else
                (any ? suffix : prefix) += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            inQuote = true;
            quote = c;
        } else if (c == u',') {
            grouping = true;
        } else if (c == u'.') {
            point = true;
        } else if (c == u'0' || c == u'#') {
            any = true;
            if (point)
                ++decimals;
            else if (c == u'0')
                ++intZeros;
        } else {
            (any ? suffix : prefix) += c;
        }
    }
    if (!any)
        return {};
    QString f = grouping ? QStringLiteral("#,##") : QString();
    f += QString(qMax(1, intZeros), u'0');
    if (grouping && f.size() > 5)
        f = QStringLiteral("#,##0");
    if (decimals > 0)
        f += u'.' + QString(decimals, u'0');
    auto quoted = [](QString text) { return text.isEmpty() ? text : u'"' + text.remove(u'"') + u'"'; };
    return quoted(prefix) + f + quoted(suffix);
}

QString xlsDateFormat(const QString& fmt)
{
    if (fmt.isEmpty())
        return QStringLiteral("dd/mm/yyyy");
    QString f = fmt;
    f.replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive);
    return f;
}

}  // namespace ui
