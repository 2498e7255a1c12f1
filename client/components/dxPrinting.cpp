/*
 * Turns a grid's current model into a titled report, built anew for each export or preview, and
 * keeps the links, whose addresses hold until DeleteLink or the printer's end.
 */
#include "client/components/dxPrinting.h"

#include <QPrintPreviewDialog>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

ui::PrintReport TdxGridReportLink::Report() const
{
    // A link without a component prints an empty sheet.
    ui::GridSheet sheet = Component ? Component->model()->sheet(false) : ui::GridSheet{};
    sheet.title = ReportTitle;
    return ui::PrintReport(std::move(sheet), Options);
}

int TdxGridReportLink::ExportPdf(const QString& fileName) const
{
    return Report().exportPdf(fileName);
}

void TdxGridReportLink::Preview(QWidget* parent) const
{
    QPrintPreviewDialog* dlg = Report().createPreview(parent);
    dlg->setObjectName(QStringLiteral("dxPrintPreview"));
    // Closing must not delete the dialog, because the delete below does.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::dialogs().showModal(dlg);
    delete dlg;
}

TdxGridReportLink* TdxComponentPrinter::AddLink(ui::GridWidget* component)
{
    links_.push_back(std::make_unique<TdxGridReportLink>(component));
    return links_.back().get();
}

void TdxComponentPrinter::DeleteLink(TdxGridReportLink* link)
{
    std::erase_if(links_, [link](const auto& l) { return l.get() == link; });
}
