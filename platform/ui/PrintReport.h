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

enum class PrintOrientation { Portrait, Landscape };

struct PrintReportOptions {
    // Lines of each part. Fields: "[Página #]" the page number, "[Páginas]" the
    // page count, "[Data]" today's date; a line "[Image=0]" draws the logo.
    QStringList HeaderLeft, HeaderCenter, HeaderRight;
    QStringList FooterLeft, FooterCenter, FooterRight;
    bool FooterOnEveryPage = false;  // else on the last page only
    QImage Logo;
    QString FootNotes;  // after the last row, aligned left

    PrintOrientation Orientation = PrintOrientation::Portrait;
    QPageSize PageSize = QPageSize(QPageSize::A4);
    // Thousandths of a millimetre.
    int MarginLeft = 10000, MarginTop = 10000, MarginRight = 10000, MarginBottom = 10000;
    int HeaderDistance = 2500;  // between the page header and the rows

    bool FitToWidth = false;     // columns widened or narrowed to fill the page width
    bool ShrinkToWidth = false;  // narrowed only when wider than the page
    bool OneGroupPerPage = false;  // a page per top-level group
    bool BandHeaders = true, ColumnHeaders = true, GroupFooters = true, Footers = true;
    double FontPointSize = 8;
};

class PrintReport {
public:
    PrintReport(GridSheet sheet, PrintReportOptions options);

    // Paints every page on the device (its page layout is set from the options);
    // returns the number of pages.
    int Render(QPagedPaintDevice* device) const;
    // Writes a PDF file; returns the number of pages. Raises Exception when the
    // file cannot be written.
    int ExportPdf(const QString& fileName) const;
    // A preview dialog that renders the report when asked (print, page set-up and
    // PDF come from the dialog). The caller shows it.
    QPrintPreviewDialog* CreatePreview(QWidget* parent) const;

    const GridSheet& Sheet() const { return sheet_; }
    const PrintReportOptions& Options() const { return options_; }

private:
    GridSheet sheet_;
    PrintReportOptions options_;
};
