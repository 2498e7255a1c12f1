#pragma once
// The printing system the screens and the grid panel use: a component printer
// that holds report links, and the report link of a grid view, with the
// platform's option names, over the kit's print report. A link prints the view
// as shown (groups, footers, expanded masters) at the time it is asked.
#include <QList>
#include <memory>

#include "platform/ui/PrintReport.h"

namespace ui {
class GridWidget;
}
class QWidget;

class TdxGridReportLink {
public:
    explicit TdxGridReportLink(ui::GridWidget* component) : Component(component) {}

    ui::GridWidget* Component;
    // Page set-up and the page header, footer and footnotes.
    ui::PrintReportOptions Options;
    QString ReportTitle;  // printed above the rows when not empty
    bool OptionsViewCaption = true;
    bool OptionsViewFilterBar = true;

    // The report of the view as it stands now.
    ui::PrintReport Report() const;
    int ExportPdf(const QString& fileName) const;
    // A modal preview through the dialog service (print, PDF and page set-up
    // are the preview's own).
    void Preview(QWidget* parent = nullptr) const;
};

class TdxComponentPrinter {
public:
    // A new link for a grid, owned by the printer.
    TdxGridReportLink* AddLink(ui::GridWidget* component);
    TdxGridReportLink* CurrentLink() const { return links_.empty() ? nullptr : links_.back().get(); }
    void Preview(TdxGridReportLink* link, QWidget* parent = nullptr) const { link->Preview(parent); }
    void DeleteLink(TdxGridReportLink* link);

private:
    std::vector<std::unique_ptr<TdxGridReportLink>> links_;
};
