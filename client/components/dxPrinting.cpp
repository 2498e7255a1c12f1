#include "client/components/dxPrinting.h"

#include <QPrintPreviewDialog>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

PrintReport TdxGridReportLink::Report() const
{
    GridSheet sheet = Component ? Component->Model()->Sheet(false) : GridSheet{};
    sheet.Title = ReportTitle;
    return PrintReport(std::move(sheet), Options);
}

int TdxGridReportLink::ExportPdf(const QString& fileName) const
{
    return Report().ExportPdf(fileName);
}

void TdxGridReportLink::Preview(QWidget* parent) const
{
    QPrintPreviewDialog* dlg = Report().CreatePreview(parent);
    dlg->setObjectName(QStringLiteral("dxPrintPreview"));
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::Dialogs().showModal(dlg);
    delete dlg;
}

TdxGridReportLink* TdxComponentPrinter::AddLink(GridWidget* component)
{
    links_.push_back(std::make_unique<TdxGridReportLink>(component));
    return links_.back().get();
}

void TdxComponentPrinter::DeleteLink(TdxGridReportLink* link)
{
    std::erase_if(links_, [link](const auto& l) { return l.get() == link; });
}
