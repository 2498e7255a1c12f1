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

namespace {

QString Fields(QString line, int page, int pages)
{
    line.replace(QStringLiteral("[Página #]"), QString::number(page));
    line.replace(QStringLiteral("[Páginas]"), QString::number(pages));
    line.replace(QStringLiteral("[Data]"), DateToStr(Date()));
    return line;
}

struct Metrics {
    double Scale = 1;     // sheet pixels -> device units
    double RowHeight = 0;
    double LineHeight = 0;
    QRectF Page;          // printable area (device units, painter origin at the margins)
    double HeaderHeight = 0;
    double FooterHeight = 0;
    QFont Font;
    QFont Bold;
};

}  // namespace

PrintReport::PrintReport(GridSheet sheet, PrintReportOptions options)
    : sheet_(std::move(sheet)), options_(std::move(options))
{
}

int PrintReport::Render(QPagedPaintDevice* device) const
{
    const PrintReportOptions& o = options_;
    QPageLayout layout(o.PageSize,
                       o.Orientation == PrintOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(o.MarginLeft / 1000.0, o.MarginTop / 1000.0, o.MarginRight / 1000.0,
                                 o.MarginBottom / 1000.0),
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
    mt.Page = QRectF(m.left(), m.top(), full.width() - m.left() - m.right(), full.height() - m.top() - m.bottom());

    // Sheet columns in device units.
    const int nCols = sheet_.ColumnCount();
    QList<double> widths;
    double total = 0;
    for (int c = 0; c < nCols; ++c) {
        const double w = c < sheet_.ColumnWidths.size() ? sheet_.ColumnWidths[c] : 80;
        widths << w;
        total += w;
    }
    mt.Scale = dpi / 96.0;
    if (total > 0 && (o.FitToWidth || (o.ShrinkToWidth && total * mt.Scale > mt.Page.width())))
        mt.Scale = mt.Page.width() / total;
    QList<double> xs{0};
    for (double w : widths)
        xs << xs.last() + w * mt.Scale;

    mt.Font = QFont(QStringLiteral("Sans Serif"));
    mt.Font.setPointSizeF(o.FontPointSize * qMin(1.0, mt.Scale / (dpi / 96.0)) );
    mt.Bold = mt.Font;
    mt.Bold.setBold(true);
    p.setFont(mt.Font);
    const QFontMetricsF fm(mt.Font, device);
    mt.LineHeight = fm.height() * 1.15;
    mt.RowHeight = fm.height() * 1.5;
    const int headerLines = int(qMax(qMax(o.HeaderLeft.size(), o.HeaderCenter.size()), o.HeaderRight.size()));
    const int footerLines = int(qMax(qMax(o.FooterLeft.size(), o.FooterCenter.size()), o.FooterRight.size()));
    const double headerDistance = o.HeaderDistance / 1000.0 / 25.4 * dpi;
    mt.HeaderHeight = headerLines > 0 ? headerLines * mt.LineHeight + headerDistance : 0;
    mt.FooterHeight = footerLines > 0 ? footerLines * mt.LineHeight + mt.LineHeight * 0.5 : 0;

    // A row grows by a line for every line break of its tallest cell, as the
    // grid's rows do with auto cell height.
    auto heightOf = [&](const GridSheetRow& r) {
        qsizetype breaks = 0;
        for (const GridSheetCell& cell : r.Cells)
            breaks = qMax(breaks, cell.Text.count(u'\n'));
        return mt.RowHeight + double(breaks) * mt.LineHeight;
    };

    // Which rows print, and which repeat at the top of each page.
    auto prints = [&](const GridSheetRow& r) {
        switch (r.Kind) {
        case GridRowKind::BandHeader: return o.BandHeaders;
        case GridRowKind::ColumnHeader: return o.ColumnHeaders;
        case GridRowKind::GroupFooter: return o.GroupFooters;
        case GridRowKind::Footer: return o.Footers;
        default: return true;
        }
    };
    QList<int> heading;  // top-level header rows at the start of the sheet
    int first = 0;
    while (first < sheet_.Rows.size() && sheet_.Rows[first].Depth == 0 &&
           (sheet_.Rows[first].Kind == GridRowKind::BandHeader || sheet_.Rows[first].Kind == GridRowKind::ColumnHeader)) {
        if (prints(sheet_.Rows[first]))
            heading << first;
        ++first;
    }

    // Paginate: pages of row indexes.
    QList<QList<int>> pages;
    const double bodyTop = mt.HeaderHeight;
    const double bodyBottom = mt.Page.height() - (o.FooterOnEveryPage ? mt.FooterHeight : 0);
    double headingHeight = 0;
    for (int h : heading)
        headingHeight += heightOf(sheet_.Rows[h]);
    QList<int> cur;
    double y = bodyTop + headingHeight;
    bool anyGroupYet = false;
    for (int i = first; i < sheet_.Rows.size(); ++i) {
        const GridSheetRow& r = sheet_.Rows[i];
        if (!prints(r))
            continue;
        const bool newGroup = o.OneGroupPerPage && r.Kind == GridRowKind::GroupHeader && r.Depth == 0 && r.GroupLevel == 0;
        const double rowHeight = heightOf(r);
        if ((newGroup && anyGroupYet && !cur.isEmpty()) || (y + rowHeight > bodyBottom && !cur.isEmpty())) {
            pages << cur;
            cur.clear();
            y = bodyTop + headingHeight;
        }
        if (newGroup)
            anyGroupYet = true;
        cur << i;
        y += rowHeight;
    }
    // Footnotes and the last page's footer need room on the last page.
    double tail = o.FooterOnEveryPage ? 0 : mt.FooterHeight;
    QRectF notesRect;
    if (!o.FootNotes.isEmpty()) {
        notesRect = fm.boundingRect(QRectF(0, 0, mt.Page.width(), 1e6), Qt::AlignLeft | Qt::TextWordWrap, o.FootNotes);
        tail += notesRect.height() + mt.LineHeight;
    }
    if (y + tail > mt.Page.height() && !cur.isEmpty()) {
        pages << cur;
        cur.clear();
    }
    pages << cur;
    const int pageCount = int(pages.size());

    auto drawRow = [&](const GridSheetRow& r, double top) {
        const bool header = r.Kind == GridRowKind::BandHeader || r.Kind == GridRowKind::ColumnHeader;
        const bool bold = r.Kind != GridRowKind::Data;
        p.setFont(bold ? mt.Bold : mt.Font);
        int col = r.Indent;
        const double left = mt.Page.left();
        // Rows of a detail level use its own widths from the indent on.
        QList<double> own;
        if (!r.Widths.isEmpty()) {
            own << xs[qMin(r.Indent, int(xs.size()) - 1)];
            for (int w : r.Widths)
                own << own.last() + w * mt.Scale;
        }
        const double rowHeight = heightOf(r);
        int k = 0;
        for (const GridSheetCell& cell : r.Cells) {
            const int span = qMax(1, cell.Span);
            QRectF rc;
            if (!own.isEmpty()) {
                const int last = qMin(k + span, int(own.size()) - 1);
                if (k >= int(own.size()) - 1)
                    break;
                rc = QRectF(left + own[k], mt.Page.top() + top, own[last] - own[k], rowHeight);
                k += span;
            } else {
                const int last = qMin(col + span, int(xs.size()) - 1);
                if (col >= int(xs.size()) - 1)
                    break;
                rc = QRectF(left + xs[col], mt.Page.top() + top, xs[last] - xs[col], rowHeight);
            }
            if (r.Kind == GridRowKind::GroupHeader)
                rc.setRight(left + xs.last());
            QColor bg = Qt::white;
            if (header)
                bg = QColor(0xE4, 0xE4, 0xE4);
            else if (r.Kind == GridRowKind::GroupHeader)
                bg = QColor(0xEE, 0xEE, 0xEE);
            else if (r.Kind != GridRowKind::Data)
                bg = QColor(0xF4, 0xF4, 0xF4);
            p.fillRect(rc, bg);
            p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
            p.drawRect(rc);
            p.setPen(Qt::black);
            const double pad = mt.RowHeight * 0.2;
            const QRectF tr = rc.adjusted(pad + (r.Kind == GridRowKind::GroupHeader ? r.GroupLevel * pad * 3 : 0), 0, -pad, 0);
            const QFontMetricsF cfm(p.font(), device);
            QStringList lines = cell.Text.split(u'\n');
            for (QString& line : lines)
                line = cfm.elidedText(line, Qt::ElideRight, tr.width());
            p.drawText(tr, int(cell.Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, lines.join(u'\n'));
            col += span;
        }
    };
    auto drawParts = [&](const QStringList& l, const QStringList& c, const QStringList& r, double top, int page) {
        p.setFont(mt.Font);
        p.setPen(Qt::black);
        auto part = [&](const QStringList& lines, Qt::Alignment align) {
            double yy = mt.Page.top() + top;
            // The lines of a part with a logo stand right of it, not over it.
            double indent = 0;
            if (align == Qt::AlignLeft && !o.Logo.isNull() && lines.contains(QStringLiteral("[Image=0]")))
                indent = o.Logo.width() * mt.LineHeight * 3 / qMax(1, o.Logo.height()) + mt.LineHeight * 0.5;
            for (const QString& line : lines) {
                QRectF rc(mt.Page.left() + indent, yy, mt.Page.width() - indent, mt.LineHeight);
                if (line == QLatin1String("[Image=0]")) {
                    if (!o.Logo.isNull()) {
                        const double h = mt.LineHeight * 3;
                        const double w = o.Logo.width() * h / qMax(1, o.Logo.height());
                        p.drawImage(QRectF(mt.Page.left(), mt.Page.top() + top, w, h), o.Logo);
                    }
                    continue;  // the logo stands beside the lines, taking none
                }
                p.drawText(rc, int(align) | Qt::AlignVCenter, Fields(line, page, pageCount));
                yy += mt.LineHeight;
            }
        };
        part(l, Qt::AlignLeft);
        part(c, Qt::AlignHCenter);
        part(r, Qt::AlignRight);
    };

    for (int pg = 0; pg < pageCount; ++pg) {
        if (pg > 0)
            device->newPage();
        drawParts(o.HeaderLeft, o.HeaderCenter, o.HeaderRight, 0, pg + 1);
        double yy = bodyTop;
        for (int h : heading) {
            drawRow(sheet_.Rows[h], yy);
            yy += heightOf(sheet_.Rows[h]);
        }
        for (int i : pages[pg]) {
            drawRow(sheet_.Rows[i], yy);
            yy += heightOf(sheet_.Rows[i]);
        }
        const bool last = pg == pageCount - 1;
        if (last && !o.FootNotes.isEmpty()) {
            p.setFont(mt.Font);
            p.drawText(QRectF(mt.Page.left(), mt.Page.top() + yy + mt.LineHeight * 0.5, mt.Page.width(), notesRect.height() + 2),
                       Qt::AlignLeft | Qt::TextWordWrap, o.FootNotes);
        }
        if (footerLines > 0 && (o.FooterOnEveryPage || last))
            drawParts(o.FooterLeft, o.FooterCenter, o.FooterRight, mt.Page.height() - footerLines * mt.LineHeight, pg + 1);
    }
    p.end();
    return pageCount;
}

int PrintReport::ExportPdf(const QString& fileName) const
{
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(fileName, probe.errorString()));
    }
    QPdfWriter pdf(fileName);
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Comissões"));
    pdf.setTitle(options_.HeaderCenter.isEmpty() ? QString() : options_.HeaderCenter.last());
    return Render(&pdf);
}

QPrintPreviewDialog* PrintReport::CreatePreview(QWidget* parent) const
{
    auto* dlg = new QPrintPreviewDialog(parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog may outlive this object: it renders from its own copy.
    auto copy = std::make_shared<PrintReport>(*this);
    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg, [copy](QPrinter* printer) { copy->Render(printer); });
    return dlg;
}
