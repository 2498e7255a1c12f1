#pragma once
// A printed report of a grid as shown: page header in three parts (left, centre,
// right), page footer, page-number and date fields, logo, margins in thousandths
// of a millimetre, orientation, fit to the page width, one group per page,
// footnotes. Renders on any paged device: a printer, a PDF writer, the preview.
#include "platform/ui/GridTypes.h"
#include <QImage>
#include <QPageSize>
#include <QStringList>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;

namespace ui {

enum class PrintOrientation { Portrait, Landscape };

struct PrintReportOptions {
    // Lines of each part. Fields: "[Página #]" the page number, "[Páginas]" the
    // page count, "[Data]" today's date; a line "[Image=0]" draws the logo.
    QStringList headerLeft, headerCenter, headerRight;
    QStringList footerLeft, footerCenter, footerRight;
    bool footerOnEveryPage = false;  // else on the last page only
    QImage logo;
    QString footNotes;  // after the last row, aligned left

    PrintOrientation orientation = PrintOrientation::Portrait;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    // Thousandths of a millimetre.
    int marginLeft = 10000, marginTop = 10000, marginRight = 10000, marginBottom = 10000;
    int headerDistance = 2500;  // between the page header and the rows

    bool fitToWidth = false;     // columns widened or narrowed to fill the page width
    bool shrinkToWidth = false;  // narrowed only when wider than the page
    bool oneGroupPerPage = false;  // a page per top-level group
    bool bandHeaders = true, columnHeaders = true, groupFooters = true, footers = true;
    double fontPointSize = 8;
};

class PrintReport {
public:
    PrintReport(GridSheet sheet, PrintReportOptions options);

    // Paints every page on the device (its page layout is set from the options);
    // returns the number of pages.
    int render(QPagedPaintDevice* device) const;
    // Writes a PDF file; returns the number of pages. Raises Exception when the
    // file cannot be written.
    int exportPdf(const QString& fileName) const;
    // A preview dialog that renders the report when asked (print, page set-up and
    // PDF come from the dialog). The caller shows it.
    QPrintPreviewDialog* createPreview(QWidget* parent) const;

    const GridSheet& sheet() const { return sheet_; }
    const PrintReportOptions& options() const { return options_; }

private:
    GridSheet sheet_;
    PrintReportOptions options_;
};

}  // namespace ui
