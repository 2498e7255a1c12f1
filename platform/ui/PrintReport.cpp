#include "platform/ui/PrintReport.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextOption>

namespace ui {

namespace {

QString Fields(QString line, int page, int pages)
{
    line.replace(QStringLiteral("[Página #]"), QString::number(page));
    line.replace(QStringLiteral("[Páginas]"), QString::number(pages));
    line.replace(QStringLiteral("[Data]"), DateToStr(Date()));
    return line;
}

struct Metrics {
    double scale = 1;     // sheet pixels -> device units
    double rowHeight = 0;
    double lineHeight = 0;
    QRectF page;          // printable area (device units, painter origin at the margins)
    double headerHeight = 0;
    double footerHeight = 0;
    QFont font;
    QFont bold;
};

}  // namespace

PrintReport::PrintReport(GridSheet sheet, PrintReportOptions options)
    : sheet_(std::move(sheet)), options_(std::move(options))
{
}

int PrintReport::render(QPagedPaintDevice* device) const
{
    const PrintReportOptions& o = options_;
    QPageLayout layout(o.pageSize,
                       o.orientation == PrintOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(o.marginLeft / 1000.0, o.marginTop / 1000.0, o.marginRight / 1000.0,
                                 o.marginBottom / 1000.0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device->setPageLayout(layout);

    QPainter p;
    if (!p.begin(device))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    const double dpi = device->logicalDpiX();
    const QRectF full = layout.fullRectPixels(int(dpi));
    const QMarginsF m = layout.marginsPixels(int(dpi));
    Metrics mt;
    mt.page = QRectF(m.left(), m.top(), full.width() - m.left() - m.right(), full.height() - m.top() - m.bottom());

    // Sheet columns in device units.
    const int nCols = sheet_.columnCount();
    QList<double> widths;
    double total = 0;
    for (int c = 0; c < nCols; ++c) {
        const double w = c < sheet_.columnWidths.size() ? sheet_.columnWidths[c] : 80;
        widths << w;
        total += w;
    }
    mt.scale = dpi / 96.0;
    if (total > 0 && (o.fitToWidth || (o.shrinkToWidth && total * mt.scale > mt.page.width())))
        mt.scale = mt.page.width() / total;
    QList<double> xs{0};
    for (double w : widths)
        xs << xs.last() + w * mt.scale;

    mt.font = QFont(QStringLiteral("Sans Serif"));
    mt.font.setPointSizeF(o.fontPointSize * qMin(1.0, mt.scale / (dpi / 96.0)) );
    mt.bold = mt.font;
    mt.bold.setBold(true);
    p.setFont(mt.font);
    const QFontMetricsF fm(mt.font, device);
    mt.lineHeight = fm.height() * 1.15;
    mt.rowHeight = fm.height() * 1.5;
    const int headerLines = int(qMax(qMax(o.headerLeft.size(), o.headerCenter.size()), o.headerRight.size()));
    const int footerLines = int(qMax(qMax(o.footerLeft.size(), o.footerCenter.size()), o.footerRight.size()));
    const double headerDistance = o.headerDistance / 1000.0 / 25.4 * dpi;
    mt.headerHeight = headerLines > 0 ? headerLines * mt.lineHeight + headerDistance : 0;
    mt.footerHeight = footerLines > 0 ? footerLines * mt.lineHeight + mt.lineHeight * 0.5 : 0;

    // Which rows print, and which repeat at the top of each page.
    auto prints = [&](const GridSheetRow& r) {
        switch (r.kind) {
        case GridRowKind::BandHeader: return o.bandHeaders;
        case GridRowKind::ColumnHeader: return o.columnHeaders;
        case GridRowKind::GroupFooter: return o.groupFooters;
        case GridRowKind::Footer: return o.footers;
        default: return true;
        }
    };
    QList<int> heading;  // top-level header rows at the start of the sheet
    int first = 0;
    while (first < sheet_.rows.size() && sheet_.rows[first].depth == 0 &&
           (sheet_.rows[first].kind == GridRowKind::BandHeader || sheet_.rows[first].kind == GridRowKind::ColumnHeader)) {
        if (prints(sheet_.rows[first]))
            heading << first;
        ++first;
    }

    // Paginate: pages of row indexes.
    QList<QList<int>> pages;
    const double bodyTop = mt.headerHeight;
    const double bodyBottom = mt.page.height() - (o.footerOnEveryPage ? mt.footerHeight : 0);
    const double headingHeight = heading.size() * mt.rowHeight;
    QList<int> cur;
    double y = bodyTop + headingHeight;
    bool anyGroupYet = false;
    for (int i = first; i < sheet_.rows.size(); ++i) {
        const GridSheetRow& r = sheet_.rows[i];
        if (!prints(r))
            continue;
        const bool newGroup = o.oneGroupPerPage && r.kind == GridRowKind::GroupHeader && r.depth == 0 && r.groupLevel == 0;
        if ((newGroup && anyGroupYet && !cur.isEmpty()) || (y + mt.rowHeight > bodyBottom && !cur.isEmpty())) {
            pages << cur;
            cur.clear();
            y = bodyTop + headingHeight;
        }
        if (newGroup)
            anyGroupYet = true;
        cur << i;
        y += mt.rowHeight;
    }
    // Footnotes and the last page's footer need room on the last page.
    double tail = o.footerOnEveryPage ? 0 : mt.footerHeight;
    QRectF notesRect;
    if (!o.footNotes.isEmpty()) {
        notesRect = fm.boundingRect(QRectF(0, 0, mt.page.width(), 1e6), Qt::AlignLeft | Qt::TextWordWrap, o.footNotes);
        tail += notesRect.height() + mt.lineHeight;
    }
    if (y + tail > mt.page.height() && !cur.isEmpty()) {
        pages << cur;
        cur.clear();
    }
    pages << cur;
    const int pageCount = int(pages.size());

    auto drawRow = [&](const GridSheetRow& r, double top) {
        const bool header = r.kind == GridRowKind::BandHeader || r.kind == GridRowKind::ColumnHeader;
        const bool bold = r.kind != GridRowKind::Data;
        p.setFont(bold ? mt.bold : mt.font);
        int col = r.indent;
        const double left = mt.page.left();
        // Rows of a detail level use its own widths from the indent on.
        QList<double> own;
        if (!r.widths.isEmpty()) {
            own << xs[qMin(r.indent, int(xs.size()) - 1)];
            for (int w : r.widths)
                own << own.last() + w * mt.scale;
        }
        int k = 0;
        for (const GridSheetCell& cell : r.cells) {
            const int span = qMax(1, cell.span);
            QRectF rc;
            if (!own.isEmpty()) {
                const int last = qMin(k + span, int(own.size()) - 1);
                if (k >= int(own.size()) - 1)
                    break;
                rc = QRectF(left + own[k], mt.page.top() + top, own[last] - own[k], mt.rowHeight);
                k += span;
            } else {
                const int last = qMin(col + span, int(xs.size()) - 1);
                if (col >= int(xs.size()) - 1)
                    break;
                rc = QRectF(left + xs[col], mt.page.top() + top, xs[last] - xs[col], mt.rowHeight);
            }
            if (r.kind == GridRowKind::GroupHeader)
                rc.setRight(left + xs.last());
            QColor bg = Qt::white;
            if (header)
                bg = QColor(0xE4, 0xE4, 0xE4);
            else if (r.kind == GridRowKind::GroupHeader)
                bg = QColor(0xEE, 0xEE, 0xEE);
            else if (r.kind != GridRowKind::Data)
                bg = QColor(0xF4, 0xF4, 0xF4);
            p.fillRect(rc, bg);
            p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
            p.drawRect(rc);
            p.setPen(Qt::black);
            const double pad = mt.rowHeight * 0.2;
            const QRectF tr = rc.adjusted(pad + (r.kind == GridRowKind::GroupHeader ? r.groupLevel * pad * 3 : 0), 0, -pad, 0);
            const QFontMetricsF cfm(p.font(), device);
            p.drawText(tr, int(cell.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                       cfm.elidedText(cell.text, Qt::ElideRight, tr.width()));
            col += span;
        }
    };
    auto drawParts = [&](const QStringList& l, const QStringList& c, const QStringList& r, double top, int page) {
        p.setFont(mt.font);
        p.setPen(Qt::black);
        auto part = [&](const QStringList& lines, Qt::Alignment align) {
            double yy = mt.page.top() + top;
            for (const QString& line : lines) {
                QRectF rc(mt.page.left(), yy, mt.page.width(), mt.lineHeight);
                if (line == QLatin1String("[Image=0]")) {
                    if (!o.logo.isNull()) {
                        const double h = mt.lineHeight * 3;
                        const double w = o.logo.width() * h / qMax(1, o.logo.height());
                        p.drawImage(QRectF(mt.page.left(), mt.page.top() + top, w, h), o.logo);
                    }
                    continue;  // the logo stands beside the lines, taking none
                }
                p.drawText(rc, int(align) | Qt::AlignVCenter, Fields(line, page, pageCount));
                yy += mt.lineHeight;
            }
        };
        part(l, Qt::AlignLeft);
        part(c, Qt::AlignHCenter);
        part(r, Qt::AlignRight);
    };

    for (int pg = 0; pg < pageCount; ++pg) {
        if (pg > 0)
            device->newPage();
        drawParts(o.headerLeft, o.headerCenter, o.headerRight, 0, pg + 1);
        double yy = bodyTop;
        for (int h : heading) {
            drawRow(sheet_.rows[h], yy);
            yy += mt.rowHeight;
        }
        for (int i : pages[pg]) {
            drawRow(sheet_.rows[i], yy);
            yy += mt.rowHeight;
        }
        const bool last = pg == pageCount - 1;
        if (last && !o.footNotes.isEmpty()) {
            p.setFont(mt.font);
            p.drawText(QRectF(mt.page.left(), mt.page.top() + yy + mt.lineHeight * 0.5, mt.page.width(), notesRect.height() + 2),
                       Qt::AlignLeft | Qt::TextWordWrap, o.footNotes);
        }
        if (footerLines > 0 && (o.footerOnEveryPage || last))
            drawParts(o.footerLeft, o.footerCenter, o.footerRight, mt.page.height() - footerLines * mt.lineHeight, pg + 1);
    }
    p.end();
    return pageCount;
}

int PrintReport::exportPdf(const QString& fileName) const
{
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(fileName, probe.errorString()));
    }
    QPdfWriter pdf(fileName);
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Comissões"));
    pdf.setTitle(options_.headerCenter.isEmpty() ? QString() : options_.headerCenter.last());
    return render(&pdf);
}

QPrintPreviewDialog* PrintReport::createPreview(QWidget* parent) const
{
    auto* dlg = new QPrintPreviewDialog(parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog may outlive this object: it renders from its own copy.
    auto copy = std::make_shared<PrintReport>(*this);
    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg, [copy](QPrinter* printer) { copy->render(printer); });
    return dlg;
}

}  // namespace ui
