#include "platform/ui/PrintReport.h"

#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/ui/PlatformTexts.h"
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QTextOption>
#include <cmath>
#include <map>

namespace ui {

namespace {

// The share of the screen, each way, that the print preview opens on: a
// dialog with a parent window would otherwise start at the few pixels Qt
// gives a child window, and the page would be fitted into it at a few per cent.
constexpr double kPreviewScreenShare = 0.8;

QString Fields(QString line, int page, int pages)
{
    line.replace(QStringLiteral("[Página #]"), QString::number(page));
    line.replace(QStringLiteral("[Páginas]"), QString::number(pages));
    line.replace(QStringLiteral("[Data]"), DateToStr(Date()));
    return line;
}

// Sizes of one rendering, in device units (painter origin at the page corner).
struct Metrics {
    double scale = 1;     // sheet pixels -> device units
    double rowHeight = 0;
    double lineHeight = 0;
    QRectF page;          // printable area (inside the margins)
    double headerHeight = 0;
    double footerHeight = 0;
    int headerLines = 0;
    int footerLines = 0;
    QList<double> xs;     // left edge of each sheet column, from 0, and the right edge of the last
    double widest = 0;    // the right edge of the widest row, detail rows included
    QList<bool> wraps;    // the sheet's columns narrowed to the page, their texts wrapped
    // Fitted widths in sheet pixels: [0] the sheet's columns, then one list per
    // detail level; rowWidths gives each row's list.
    QList<QList<double>> widths;
    QList<int> rowWidths;
    QFont font;
    QFont bold;
};

// The rows of each page: the heading rows repeat at the top of every page.
struct Pagination {
    QList<int> heading;
    QList<QList<int>> pages;
    QRectF notesRect;  // size of the footnotes, when there are any
};

// A stretch of the report's width that one page holds, in device units from
// the left edge of the first column: the columns that do not fit beside the
// first ones continue on pages of their own.
struct Slice {
    double left = 0, right = 0;
};

// One rendering of the report on one device: measure, paginate, then paint
// page by page (the page count is known before the first page is painted).
class ReportPainter {
public:
    ReportPainter(const GridSheet& sheet, const PrintReportOptions& options, QPagedPaintDevice* device)
        : sheet_(sheet), o_(options), device_(device)
    {
    }

    int run()
    {
        const QPageLayout layout = pageLayout(o_);
        device_->setPageLayout(layout);
        if (!p_.begin(device_))
            throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
        measure(layout);
        const Pagination pg = paginate();
        const QList<Slice> slices = slicesAcross();
        const int count = int(pg.pages.size() * slices.size());
        for (int i = 0; i < pg.pages.size(); ++i)
            for (int k = 0; k < slices.size(); ++k) {
                const int page = i * int(slices.size()) + k;
                if (page > 0)
                    device_->newPage();
                paintPage(pg, i, slices[k], page, count);
            }
        p_.end();
        return count;
    }

    // The page the options ask for: size, orientation and margins.
    static QPageLayout pageLayout(const PrintReportOptions& o)
    {
        QPageLayout layout(o.pageSize,
                           o.orientation == PrintOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(o.marginLeft / 1000.0, o.marginTop / 1000.0, o.marginRight / 1000.0,
                                     o.marginBottom / 1000.0),
                           QPageLayout::Millimeter);
        layout.setMode(QPageLayout::FullPageMode);
        return layout;
    }

private:

    // The room a cell's text takes in the printed font, in sheet pixels: its
    // widest line and the padding on both sides, with a little slack for a
    // font scaled down with the page.
    double textRoom(const QFontMetricsF& fm, const QString& text, double pad, double pixel) const
    {
        double widest = 0;
        for (const QString& line : text.split(u'\n'))
            widest = qMax(widest, fm.horizontalAdvance(line));
        return widest <= 0 ? 0 : (widest * 1.03 + 2 * pad + 2) / pixel;
    }

    // Each column as wide as its widest text, header and totals included: the
    // sheet's columns from the rows that lie on them, a detail level's from
    // its own rows (a level is known by its depth and its widths). Cells that
    // span columns (band captions) widen the last of them when they need more.
    void fitColumns(double dpi)
    {
        QFont font(QStringLiteral("Sans Serif"));
        font.setPointSizeF(o_.fontPointSize);
        QFont bold = font;
        bold.setBold(true);
        const QFontMetricsF plain(font, device_), strong(bold, device_);
        const double pad = plain.height() * 1.5 * 0.2;
        const double pixel = dpi / 96.0;

        mt_.widths = {QList<double>(sheet_.columnCount(), 0.0)};
        mt_.rowWidths = QList<int>(sheet_.rows.size(), 0);
        std::map<std::pair<int, QList<int>>, int> detailLevels;
        QList<std::pair<int, int>> spanned;  // row, cell
        for (int i = 0; i < sheet_.rows.size(); ++i) {
            const GridSheetRow& r = sheet_.rows[i];
            int set = 0;
            if (!r.widths.isEmpty()) {
                auto [it, added] = detailLevels.try_emplace({r.depth, r.widths}, int(mt_.widths.size()));
                if (added)
                    mt_.widths << QList<double>(r.widths.size(), 0.0);
                set = it->second;
            }
            mt_.rowWidths[i] = set;
            if (r.kind == GridRowKind::GroupHeader)
                continue;  // runs across the page
            QList<double>& widths = mt_.widths[set];
            const QFontMetricsF& fm = r.kind == GridRowKind::Data ? plain : strong;
            int col = set == 0 ? r.indent : 0;
            for (int k = 0; k < r.cells.size() && col < widths.size(); ++k) {
                const int span = qMax(1, r.cells[k].span);
                if (span == 1)
                    widths[col] = qMax(widths[col], textRoom(fm, r.cells[k].text, pad, pixel));
                else
                    spanned << std::pair{i, k};
                col += span;
            }
        }
        for (const auto& [i, k] : spanned) {
            const GridSheetRow& r = sheet_.rows[i];
            QList<double>& widths = mt_.widths[mt_.rowWidths[i]];
            int col = mt_.rowWidths[i] == 0 ? r.indent : 0;
            for (int j = 0; j < k; ++j)
                col += qMax(1, r.cells[j].span);
            const int last = qMin(col + qMax(1, r.cells[k].span), int(widths.size()));
            double room = 0;
            for (int c = col; c < last; ++c)
                room += widths[c];
            const double needed = textRoom(r.kind == GridRowKind::Data ? plain : strong, r.cells[k].text, pad, pixel);
            if (last > col && needed > room)
                widths[last - 1] += needed - room;
        }
        // An empty column keeps its padding.
        for (QList<double>& widths : mt_.widths)
            for (double& w : widths)
                w = qMax(w, (2 * pad + 2) / pixel);
    }

    // Neither fitted nor shrunk, the columns keep their widths and go on
    // across pages. A column that does not fit on the page beside columns
    // taking at most half of it (a long description after its code), or on
    // a page alone, is narrowed to the room left there and its texts wrap; a
    // detail level's column is narrowed to the page. Before a column goes on
    // to a continuation page, a wide column of the page (over a third of
    // it) gives up the room it lacks, wrapping its texts, while it keeps a
    // quarter of the page: a short column is never printed alone.
    void narrowToPage()
    {
        const double room = mt_.page.width();
        mt_.wraps = QList<bool>(mt_.widths[0].size(), false);
        double used = 0;  // of the page the sheet's columns go on, as the pages are cut
        int first = 0;    // the first column of that page
        for (int c = 0; c < mt_.widths[0].size(); ++c) {
            double w = mt_.widths[0][c] * mt_.scale;
            if (used + w > room + 0.5 && w <= room / 2)
                used -= giveRoom(first, c, used + w - room);
            if (used + w > room + 0.5) {
                if (used > room / 2) {
                    used = 0;  // on the next page
                    first = c;
                }
                if (used + w > room + 0.5) {
                    w = room - used;
                    mt_.widths[0][c] = w / mt_.scale;
                    mt_.wraps[c] = true;
                }
            }
            used += w;
        }
        for (int set = 1; set < mt_.widths.size(); ++set)
            for (double& w : mt_.widths[set])
                w = qMin(w, room / mt_.scale);
    }

    // Narrows the widest of the columns [first, end) by `lacking` (page
    // units) when it is wide (over a third of the page) and keeps a quarter
    // of the page; its texts then wrap. The room given, or 0.
    double giveRoom(int first, int end, double lacking)
    {
        const double room = mt_.page.width();
        int widest = -1;
        for (int k = first; k < end; ++k)
            if (widest < 0 || mt_.widths[0][k] > mt_.widths[0][widest])
                widest = k;
        if (widest < 0)
            return 0;
        const double wide = mt_.widths[0][widest] * mt_.scale;
        if (wide <= room / 3 || wide - lacking < room / 4)
            return 0;
        mt_.widths[0][widest] = (wide - lacking) / mt_.scale;
        mt_.wraps[widest] = true;
        return lacking;
    }

    // Column widths fitted to their texts, then the scale (fit or shrink to
    // the page width), fonts, row and line heights.
    void measure(const QPageLayout& layout)
    {
        const double dpi = device_->logicalDpiX();
        const QRectF full = layout.fullRectPixels(int(dpi));
        const QMarginsF m = layout.marginsPixels(int(dpi));
        mt_.page = QRectF(m.left(), m.top(), full.width() - m.left() - m.right(), full.height() - m.top() - m.bottom());

        fitColumns(dpi);
        const QList<double>& widths = mt_.widths[0];
        double total = 0;
        for (double w : widths)
            total += w;
        // Rows of a detail level lie on their own widths from their indent on
        // and may reach past the sheet's columns: fitting and shrinking take
        // the widest row, so no detail column runs off the paper.
        double widest = total;
        for (int i = 0; i < sheet_.rows.size(); ++i) {
            const GridSheetRow& r = sheet_.rows[i];
            if (mt_.rowWidths[i] == 0)
                continue;
            double extent = 0;
            for (int c = 0; c < qMin(r.indent, int(widths.size())); ++c)
                extent += widths[c];
            for (double w : mt_.widths[mt_.rowWidths[i]])
                extent += w;
            widest = qMax(widest, extent);
        }
        total = widest;
        mt_.scale = dpi / 96.0;
        if (total > 0 && (o_.fitToWidth || (o_.shrinkToWidth && total * mt_.scale > mt_.page.width())))
            mt_.scale = mt_.page.width() / total;
        narrowToPage();
        mt_.xs = {0};
        for (double w : widths)
            mt_.xs << mt_.xs.last() + w * mt_.scale;
        mt_.widest = mt_.xs.last();
        for (int i = 0; i < sheet_.rows.size(); ++i)
            if (mt_.rowWidths[i] != 0) {
                double right = mt_.xs[qMin(sheet_.rows[i].indent, int(mt_.xs.size()) - 1)];
                for (double w : mt_.widths[mt_.rowWidths[i]])
                    right += w * mt_.scale;
                mt_.widest = qMax(mt_.widest, right);
            }

        mt_.font = QFont(QStringLiteral("Sans Serif"));
        mt_.font.setPointSizeF(o_.fontPointSize * qMin(1.0, mt_.scale / (dpi / 96.0)));
        mt_.bold = mt_.font;
        mt_.bold.setBold(true);
        p_.setFont(mt_.font);
        const QFontMetricsF fm(mt_.font, device_);
        mt_.lineHeight = fm.height() * 1.15;
        mt_.rowHeight = fm.height() * 1.5;
        mt_.headerLines = int(qMax(qMax(o_.headerLeft.size(), o_.headerCenter.size()), o_.headerRight.size()));
        mt_.footerLines = int(qMax(qMax(o_.footerLeft.size(), o_.footerCenter.size()), o_.footerRight.size()));
        const double headerDistance = o_.headerDistance / 1000.0 / 25.4 * dpi;
        mt_.headerHeight = mt_.headerLines > 0 ? mt_.headerLines * mt_.lineHeight + headerDistance : 0;
        mt_.footerHeight = mt_.footerLines > 0 ? mt_.footerLines * mt_.lineHeight + mt_.lineHeight * 0.5 : 0;
    }

    bool prints(const GridSheetRow& r) const
    {
        switch (r.kind) {
        case GridRowKind::BandHeader: return o_.bandHeaders;
        case GridRowKind::ColumnHeader: return o_.columnHeaders;
        case GridRowKind::GroupFooter: return o_.groupFooters;
        case GridRowKind::Footer: return o_.footers;
        default: return true;
        }
    }

    double bodyTop() const { return mt_.headerHeight; }

    // A row grows by a line for every line break of its tallest cell, as the
    // grid's rows do with auto cell height.
    double heightOf(const GridSheetRow& r) const
    {
        qsizetype breaks = 0;
        for (const GridSheetCell& cell : r.cells)
            breaks = qMax(breaks, cell.text.count(u'\n'));
        // A cell of a column narrowed to the page takes the lines its text wraps to.
        if (r.widths.isEmpty() && r.kind != GridRowKind::GroupHeader) {
            const QFontMetricsF fm(r.kind == GridRowKind::Data ? mt_.font : mt_.bold, device_);
            int col = r.indent;
            for (const GridSheetCell& cell : r.cells) {
                if (col < mt_.wraps.size() && mt_.wraps[col] && qMax(1, cell.span) == 1) {
                    const double width = mt_.xs[col + 1] - mt_.xs[col] - 2 * mt_.rowHeight * 0.2;
                    const QRectF box = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, cell.text);
                    breaks = qMax(breaks, qsizetype(std::ceil(box.height() / fm.height() - 0.01)) - 1);
                }
                col += qMax(1, cell.span);
            }
        }
        return mt_.rowHeight + double(breaks) * mt_.lineHeight;
    }

    double headingHeight(const Pagination& pg) const
    {
        double h = 0;
        for (int row : pg.heading)
            h += heightOf(sheet_.rows[row]);
        return h;
    }

    Pagination paginate() const
    {
        Pagination pg;
        int first = 0;  // the top-level header rows at the start of the sheet repeat on every page
        while (first < sheet_.rows.size() && sheet_.rows[first].depth == 0 &&
               (sheet_.rows[first].kind == GridRowKind::BandHeader || sheet_.rows[first].kind == GridRowKind::ColumnHeader)) {
            if (prints(sheet_.rows[first]))
                pg.heading << first;
            ++first;
        }
        const double bodyBottom = mt_.page.height() - (o_.footerOnEveryPage ? mt_.footerHeight : 0);
        const double pageTop = bodyTop() + headingHeight(pg);
        QList<int> cur;
        double y = pageTop;
        bool anyGroupYet = false;
        for (int i = first; i < sheet_.rows.size(); ++i) {
            const GridSheetRow& r = sheet_.rows[i];
            if (!prints(r))
                continue;
            const bool newGroup = o_.oneGroupPerPage && r.kind == GridRowKind::GroupHeader && r.depth == 0 && r.groupLevel == 0;
            const double rowHeight = heightOf(r);
            if ((newGroup && anyGroupYet && !cur.isEmpty()) || (y + rowHeight > bodyBottom && !cur.isEmpty())) {
                pg.pages << cur;
                cur.clear();
                y = pageTop;
            }
            if (newGroup)
                anyGroupYet = true;
            cur << i;
            y += rowHeight;
        }
        // Footnotes and the last page's footer need room on the last page.
        double tail = o_.footerOnEveryPage ? 0 : mt_.footerHeight;
        if (!o_.footNotes.isEmpty()) {
            const QFontMetricsF fm(mt_.font, device_);
            pg.notesRect = fm.boundingRect(QRectF(0, 0, mt_.page.width(), 1e6), Qt::AlignLeft | Qt::TextWordWrap, o_.footNotes);
            tail += pg.notesRect.height() + mt_.lineHeight;
        }
        if (y + tail > mt_.page.height() && !cur.isEmpty()) {
            pg.pages << cur;
            cur.clear();
        }
        pg.pages << cur;
        return pg;
    }

    // The stretches of the width that go on one page each, left to right: as
    // many whole columns as the page holds, at least one; what detail rows
    // reach past the last column goes on in page widths.
    QList<Slice> slicesAcross() const
    {
        const double room = mt_.page.width() + 0.5;  // rounding of the widths
        QList<Slice> out;
        int first = 0;
        const int columns = int(mt_.xs.size()) - 1;
        while (first < columns) {
            int end = first + 1;
            while (end < columns && mt_.xs[end + 1] - mt_.xs[first] <= room)
                ++end;
            out << Slice{mt_.xs[first], mt_.xs[end]};
            first = end;
        }
        if (out.isEmpty())
            out << Slice{0, mt_.page.width()};
        while (mt_.widest - out.last().right > 0.5 && out.last().right - out.last().left > 0) {
            const double left = out.last().right;
            if (mt_.widest - out.last().left <= room) {
                out.last().right = mt_.widest;
                break;
            }
            out << Slice{left, qMin(mt_.widest, left + mt_.page.width())};
        }
        return out;
    }

    // One page: the rows of the vertical page `index` within the stretch
    // `slice` of the width, numbered `page` of `pageCount`.
    void paintPage(const Pagination& pg, int index, const Slice& slice, int page, int pageCount)
    {
        paintParts(o_.headerLeft, o_.headerCenter, o_.headerRight, 0, page + 1, pageCount);
        p_.save();
        p_.setClipRect(QRectF(mt_.page.left(), 0, slice.right - slice.left + 1, mt_.page.bottom()));
        p_.translate(-slice.left, 0);
        double y = bodyTop();
        for (int h : pg.heading) {
            paintRow(h, y, slice);
            y += heightOf(sheet_.rows[h]);
        }
        for (int i : pg.pages[index]) {
            paintRow(i, y, slice);
            y += heightOf(sheet_.rows[i]);
        }
        p_.restore();
        const bool last = page == pageCount - 1;
        if (last && !o_.footNotes.isEmpty()) {
            p_.setFont(mt_.font);
            p_.drawText(QRectF(mt_.page.left(), mt_.page.top() + y + mt_.lineHeight * 0.5, mt_.page.width(),
                               pg.notesRect.height() + 2),
                        Qt::AlignLeft | Qt::TextWordWrap, o_.footNotes);
        }
        if (mt_.footerLines > 0 && (o_.footerOnEveryPage || last))
            paintParts(o_.footerLeft, o_.footerCenter, o_.footerRight, mt_.page.height() - mt_.footerLines * mt_.lineHeight,
                       page + 1, pageCount);
    }

    // The rectangles of a row's cells: the sheet's columns, or from the indent
    // on the detail level's own widths.
    QList<QRectF> cellRects(int row, double top) const
    {
        const GridSheetRow& r = sheet_.rows[row];
        const double left = mt_.page.left();
        QList<double> edges = mt_.xs;
        int col = r.indent;
        if (mt_.rowWidths[row] != 0) {
            edges = {mt_.xs[qMin(r.indent, int(mt_.xs.size()) - 1)]};
            for (double w : mt_.widths[mt_.rowWidths[row]])
                edges << edges.last() + w * mt_.scale;
            col = 0;
        }
        QList<QRectF> out;
        const double rowHeight = heightOf(r);
        for (const GridSheetCell& cell : r.cells) {
            const int span = qMax(1, cell.span);
            if (col >= int(edges.size()) - 1)
                break;
            const int last = qMin(col + span, int(edges.size()) - 1);
            QRectF rc(left + edges[col], mt_.page.top() + top, edges[last] - edges[col], rowHeight);
            if (r.kind == GridRowKind::GroupHeader)
                rc.setRight(left + mt_.xs.last());
            out << rc;
            col += span;
        }
        return out;
    }

    static QColor background(GridRowKind kind)
    {
        switch (kind) {
        case GridRowKind::BandHeader:
        case GridRowKind::ColumnHeader: return QColor(0xE4, 0xE4, 0xE4);
        case GridRowKind::GroupHeader: return QColor(0xEE, 0xEE, 0xEE);
        case GridRowKind::Data: return Qt::white;
        default: return QColor(0xF4, 0xF4, 0xF4);
        }
    }

    // A row's cells that lie in the stretch `slice` of the width; a group
    // header runs across the stretch, its text at the stretch's left.
    void paintRow(int row, double top, const Slice& slice)
    {
        const GridSheetRow& r = sheet_.rows[row];
        p_.setFont(r.kind != GridRowKind::Data ? mt_.bold : mt_.font);
        const QFontMetricsF cfm(p_.font(), device_);
        QList<QRectF> rects = cellRects(row, top);
        const double pad = mt_.rowHeight * 0.2;
        const double groupIndent = r.kind == GridRowKind::GroupHeader ? r.groupLevel * pad * 3 : 0;
        const double left = mt_.page.left();
        for (int k = 0; k < rects.size(); ++k) {
            if (r.kind == GridRowKind::GroupHeader) {
                rects[k].setLeft(qMax(rects[k].left(), left + slice.left));
                rects[k].setRight(qMin(rects[k].right(), left + slice.right));
            }
            if (rects[k].right() <= left + slice.left + 0.5 || rects[k].left() >= left + slice.right - 0.5)
                continue;
            const GridSheetCell& cell = r.cells[k];
            p_.fillRect(rects[k], background(r.kind));
            p_.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
            p_.drawRect(rects[k]);
            p_.setPen(Qt::black);
            const QRectF tr = rects[k].adjusted(pad + groupIndent, 0, -pad, 0);
            if (wrapsAt(row, k)) {
                p_.drawText(tr, int(cell.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextWordWrap, cell.text);
                continue;
            }
            QStringList lines = cell.text.split(u'\n');
            for (QString& line : lines)
                line = cfm.elidedText(line, Qt::ElideRight, tr.width());
            p_.drawText(tr, int(cell.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, lines.join(u'\n'));
        }
    }

    // Whether cell `k` of `row` lies alone on a column narrowed to the page.
    bool wrapsAt(int row, int k) const
    {
        const GridSheetRow& r = sheet_.rows[row];
        if (!r.widths.isEmpty() || r.kind == GridRowKind::GroupHeader)
            return false;
        int col = r.indent;
        for (int j = 0; j < k; ++j)
            col += qMax(1, r.cells[j].span);
        return col < mt_.wraps.size() && mt_.wraps[col] && qMax(1, r.cells[k].span) == 1;
    }

    // A page header or footer: its left, centre and right lines from `top` down.
    void paintParts(const QStringList& l, const QStringList& c, const QStringList& r, double top, int page, int pages)
    {
        p_.setFont(mt_.font);
        p_.setPen(Qt::black);
        auto part = [&](const QStringList& lines, Qt::Alignment align) {
            double y = mt_.page.top() + top;
            // The lines of a part with a logo stand right of it, not over it.
            double indent = 0;
            if (align == Qt::AlignLeft && !o_.logo.isNull() && lines.contains(QStringLiteral("[Image=0]")))
                indent = o_.logo.width() * mt_.lineHeight * 3 / qMax(1, o_.logo.height()) + mt_.lineHeight * 0.5;
            for (const QString& line : lines) {
                if (line == QLatin1String("[Image=0]")) {
                    if (!o_.logo.isNull()) {
                        const double h = mt_.lineHeight * 3;
                        const double w = o_.logo.width() * h / qMax(1, o_.logo.height());
                        p_.drawImage(QRectF(mt_.page.left(), mt_.page.top() + top, w, h), o_.logo);
                    }
                    continue;  // the logo stands beside the lines, taking none
                }
                p_.drawText(QRectF(mt_.page.left() + indent, y, mt_.page.width() - indent, mt_.lineHeight), int(align) | Qt::AlignVCenter,
                            Fields(line, page, pages));
                y += mt_.lineHeight;
            }
        };
        part(l, Qt::AlignLeft);
        part(c, Qt::AlignHCenter);
        part(r, Qt::AlignRight);
    }

    const GridSheet& sheet_;
    const PrintReportOptions& o_;
    QPagedPaintDevice* device_;
    QPainter p_;
    Metrics mt_;
};

}  // namespace

PrintReport::PrintReport(GridSheet sheet, PrintReportOptions options)
    : sheet_(std::move(sheet)), options_(std::move(options))
{
}

int PrintReport::render(QPagedPaintDevice* device) const
{
    return ReportPainter(sheet_, options_, device).run();
}

int PrintReport::exportPdf(const QString& fileName) const
{
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw Exception(data::fileNotWrittenMessage(fileName, probe.errorString()));
    }
    QPdfWriter pdf(fileName);
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Comissões"));
    pdf.setTitle(options_.headerCenter.isEmpty() ? QString() : options_.headerCenter.last());
    return render(&pdf);
}

QPrintPreviewDialog* PrintReport::createPreview(QWidget* parent) const
{
    // The preview's printer starts on the report's page, so the orientation
    // toggles start at the report's orientation. A toggle turns the printer
    // and asks for the pages again: they are laid out on the printer's
    // orientation, and so is a print started from the preview.
    auto printer = std::make_shared<QPrinter>();
    printer->setPageLayout(ReportPainter::pageLayout(options_));
    auto* dlg = new QPrintPreviewDialog(printer.get(), parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dlg->resize(screen->availableGeometry().size() * kPreviewScreenShare);
    applyPreviewTexts(dlg);
    // The dialog may outlive this object: it renders from its own copy, and
    // the connection keeps the printer until the dialog is gone.
    auto copy = std::make_shared<PrintReport>(*this);
    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg, [copy, printer](QPrinter* device) {
        PrintReportOptions options = copy->options_;
        options.orientation = device->pageLayout().orientation() == QPageLayout::Landscape ? PrintOrientation::Landscape
                                                                                           : PrintOrientation::Portrait;
        ReportPainter(copy->sheet_, options, device).run();
    });
    return dlg;
}

}  // namespace ui
