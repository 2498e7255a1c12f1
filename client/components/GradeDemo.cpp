/*
 * Draws three sample pictures of the grid components from fixed sales rows and saves each as a
 * PNG: a grouped grid with its panel, a selection grid with frozen columns, and a print preview.
 * Each function fills a local dataset, connects it to the widget through a model or data source,
 * grabs the widget and returns whether the image was saved. Widgets live in an inner block, so
 * they are gone before the source and dataset they read. Widgets are created, so a QApplication
 * has to be running.
 */
#include "client/components/GradeDemo.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QScrollBar>
#include <QVBoxLayout>

#include "client/components/DBGridVKR.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/dxPrinting.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Screenshot.h"

namespace {

// The texts are UTF-8 bytes and are converted with fromUtf8, which keeps accents such as the one
// in "Fábio" intact.
struct VendaDemo {
    const char* revenda;
    const char* vendedor;
    int quantidade;
    double valor;
};

// Rows stand in order of dealership and, across the whole table, of seller name. One name holds a
// line break, which puts a two-line text into the grouped grid and the print preview.
const VendaDemo kVendasDemo[] = {
    {"Centro", "Ana Souza", 4, 12850.40},   {"Centro", "Bruno Lima", 2, 6120.00},
    {"Centro", "Carla Dias", 5, 15890.75},  {"Norte", "Diego Alves", 3, 9340.10},
    {"Norte", "Elisa Rocha", 1, 2875.00},   {"Norte", "Fábio Mendes", 6, 18420.35},
    {"Sul", "Gabriela Reis", 2, 7015.90},   {"Sul", "Heitor Nunes\nGerente", 4, 11980.00},
};

// Expects a dataset without field definitions: they are added here and have to be complete before
// CreateDataSet. The cursor is left on the first row.
void preencheVendas(TClientDataSet& ds)
{
    ds.FieldDefs.Add("REVENDA", ftString, 20);
    ds.FieldDefs.Add("VENDEDOR", ftString, 40);
    ds.FieldDefs.Add("QTD_VENDAS", ftInteger);
    ds.FieldDefs.Add("VLR_COMISSAO", ftFloat);
    ds.CreateDataSet();
    for (const VendaDemo& v : kVendasDemo) {
        ds.Append();
        ds.FieldByName("REVENDA").SetAsString(QString::fromUtf8(v.revenda));
        ds.FieldByName("VENDEDOR").SetAsString(QString::fromUtf8(v.vendedor));
        ds.FieldByName("QTD_VENDAS").SetAsInteger(v.quantidade);
        ds.FieldByName("VLR_COMISSAO").SetAsFloat(v.valor);
        ds.Post();
    }
    ds.First();
}

// The field names have to match those preencheVendas defines, since they are the link between a
// column and its data.
QList<ui::GridColumn> colunasVendas()
{
    ui::GridColumn revenda, vendedor, quantidade, valor;
    revenda.fieldName = QStringLiteral("REVENDA");
    revenda.caption = QStringLiteral("Revenda");
    vendedor.fieldName = QStringLiteral("VENDEDOR");
    vendedor.caption = QStringLiteral("Vendedor");
    vendedor.width = 180;
    quantidade.fieldName = QStringLiteral("QTD_VENDAS");
    quantidade.caption = QStringLiteral("Vendas");
    quantidade.kind = ui::GridValueKind::Integer;
    quantidade.alignment = Qt::AlignRight | Qt::AlignVCenter;
    valor.fieldName = QStringLiteral("VLR_COMISSAO");
    valor.caption = QStringLiteral("Comissão");
    valor.kind = ui::GridValueKind::Float;
    // The mask groups thousands and fixes two decimals, so 12850.4 is shown with a final zero.
    valor.displayFormat = QStringLiteral(",0.00");
    valor.alignment = Qt::AlignRight | Qt::AlignVCenter;
    valor.width = 110;
    return {revenda, vendedor, quantidade, valor};
}

// The grouped view: by dealership, with counts and sums per group and in the footer.
void agrupa(ui::GridLevel* nivel)
{
    // Three groups result from the demo rows: Centro with 3 sellers and 34861.15, Norte with 3 and
    // 30635.45, Sul with 2 and 18995.90.
    nivel->groupBy = {QStringLiteral("REVENDA")};
    nivel->groupSummaries = {{QStringLiteral("VENDEDOR"), ui::GridSummaryKind::Count, QStringLiteral("0 vendedores")},
                             {QStringLiteral("VLR_COMISSAO"), ui::GridSummaryKind::Sum, QStringLiteral(",0.00")}};
    // The footer runs over all groups: 8 sellers and 84492.50.
    nivel->footerSummaries = {{QStringLiteral("VENDEDOR"), ui::GridSummaryKind::Count, QStringLiteral("0 vendedores")},
                              {QStringLiteral("VLR_COMISSAO"), ui::GridSummaryKind::Sum, QStringLiteral(",0.00")}};
    nivel->groupFooters = ui::GridGroupFooterMode::Always;
}

}  // namespace

bool components::RenderGradePainel(const QString& pngPath)
{
    TClientDataSet ds(QStringLiteral("cdsResultado"));
    preencheVendas(ds);
    TDataSetTableModel fonte;
    fonte.SetDataSet(&ds);
    bool ok = false;
    {
        // The block ends the life of the form, and of the grid it owns, while the model and the
        // dataset still exist.
        QWidget form;
        form.setObjectName(QStringLiteral("frmComissoes"));
        form.resize(620, 380);
        auto* layout = new QVBoxLayout(&form);
        auto* grade = new TcxDBGridVKR(&form);
        grade->setObjectName(QStringLiteral("grdResultado"));
        grade->RestauraConfig = false;
        TcxGridDBTableView* visao = grade->CreateTableView(QStringLiteral("vwResultado"));
        visao->SetSource(&fonte, colunasVendas());
        agrupa(visao->Level());
        visao->SetGroupByBoxVisible(true);
        // The grouping was written straight into the level, so the model is refreshed first to
        // build the group rows; only then is there something to expand.
        visao->gridWidget()->model()->refresh();
        visao->gridWidget()->model()->expandAll(true, false);
        grade->SetZebrar(true);
        auto* painel = new TcxDBGridPanelVKR(&form);
        painel->setFixedHeight(33);
        layout->addWidget(grade);
        layout->addWidget(painel);
        painel->SetcxDBGridVKR(grade);
        ok = ui::grabWidget(&form).save(pngPath);
    }
    fonte.SetDataSet(nullptr);
    return ok;
}

bool components::RenderGradeSelecao(const QString& pngPath)
{
    TClientDataSet ds(QStringLiteral("cdsSelecao"));
    ds.FieldDefs.Add("SEL", ftBoolean);
    ds.FieldDefs.Add("CODIGO", ftInteger);
    ds.FieldDefs.Add("VENDEDOR", ftString, 40);
    ds.FieldDefs.Add("REVENDA", ftString, 20);
    ds.FieldDefs.Add("VLR_COMISSAO", ftFloat);
    ds.FieldDefs.Add("CARGO", ftString, 20);
    ds.CreateDataSet();
    int codigo = 100;
    for (const VendaDemo& v : kVendasDemo) {
        ds.Append();
        // Tested before the increment in the next line, so the ticks fall on codes 103 and 106,
        // the third and sixth rows.
        ds.FieldByName("SEL").SetAsBoolean(codigo % 3 == 0);
        ds.FieldByName("CODIGO").SetAsInteger(++codigo);
        // Keeps only the text before the line break: "Heitor Nunes\nGerente" becomes "Heitor
        // Nunes".
        ds.FieldByName("VENDEDOR").SetAsString(QString::fromUtf8(v.vendedor).section(u'\n', 0, 0));
        ds.FieldByName("REVENDA").SetAsString(QString::fromUtf8(v.revenda));
        ds.FieldByName("VLR_COMISSAO").SetAsFloat(v.valor);
        ds.FieldByName("CARGO").SetAsString(QStringLiteral("Vendedor"));
        ds.Post();
    }
    ds.First();
    TDataSource fonte;
    fonte.SetDataSet(&ds);
    bool ok = false;
    {
        QWidget form;
        form.setObjectName(QStringLiteral("frmSelVendedor"));
        form.resize(460, 260);
        auto* layout = new QVBoxLayout(&form);
        auto* grade = new TDBGridVKR(&form);
        grade->setObjectName(QStringLiteral("grdSelecao"));
        grade->GravarEstado = false;
        grade->GridSelecao = true;
        grade->ImageListSelecao = {components::GlyphPainel(QStringLiteral("AGRUPAR")),
                                   components::GlyphPainel(QStringLiteral("EXCEL"))};
        grade->SetDataSource(&fonte);
        // The widths add up to 530 in a form 460 wide, which leaves columns to scroll.
        grade->SetColumns({{QStringLiteral("SEL"), QStringLiteral("Sel"), 40},
                           {QStringLiteral("CODIGO"), QStringLiteral("Código"), 60},
                           {QStringLiteral("VENDEDOR"), QStringLiteral("Vendedor"), 140},
                           {QStringLiteral("REVENDA"), QStringLiteral("Revenda"), 90},
                           {QStringLiteral("VLR_COMISSAO"), QStringLiteral("Comissão"), 100},
                           {QStringLiteral("CARGO"), QStringLiteral("Cargo"), 100}});
        grade->SetFixedCols(3);
        // Column 3 is VENDEDOR when SEL counts as 1. The demo names are already in alphabetical
        // order, so an ascending sort moves no row.
        grade->TituloMouseUp(3, Qt::LeftButton, Qt::NoModifier);  // sorted by seller
        layout->addWidget(grade);
        // Shown before the scrolling below: a scroll bar cuts a value to its range, and the range
        // is known only once the grid has been laid out.
        form.show();
        grade->horizontalScrollBar()->setValue(70);  // the frozen columns stay, the others pass under them
        ok = ui::grabWidget(&form).save(pngPath);
        // Done inside the block, while the grid still exists to let go of the source.
        grade->SetDataSource(nullptr);
    }
    return ok;
}

bool components::RenderPreviewImpressao(const QString& pngPath)
{
    TClientDataSet ds(QStringLiteral("cdsResultado"));
    preencheVendas(ds);
    TDataSetTableModel fonte;
    fonte.SetDataSet(&ds);
    bool ok = false;
    {
        ui::GridWidget grade;
        // The level is built by hand here, without a table view. It is filled in completely before
        // setRoot, because the move leaves this pointer empty.
        auto nivel = std::make_unique<ui::GridLevel>();
        nivel->name = QStringLiteral("vwResultado");
        nivel->source = &fonte;
        nivel->columns = colunasVendas();
        agrupa(nivel.get());
        grade.setRoot(std::move(nivel));
        grade.model()->refresh();
        grade.model()->expandAll(true, false);
        // Declared after the grid and so destroyed before it, since its link refers to the grid.
        TdxComponentPrinter impressora;
        TdxGridReportLink* link = impressora.AddLink(&grade);
        // A reference into the link, so the settings below are in place when the report creates
        // its preview.
        ui::PrintReportOptions& o = link->Options;
        QImage logo(96, 48, QImage::Format_ARGB32);
        logo.fill(QColor(0x20, 0x40, 0x80));
        {
            // The painter has its own block because it has to finish before the image is copied
            // into the options.
            QPainter p(&logo);
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("Sans Serif"), 14, QFont::Bold));
            p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("ZELT"));
        }
        o.logo = logo;
        o.headerLeft = {QStringLiteral("[Image=0]"), QStringLiteral("Empresa: Zelt Motors"),
                        QStringLiteral("Revenda: Zelt Motors Centro Ltda")};
        // Two empty entries come first so that the title takes the third place, level with the
        // dealership entry on the left.
        o.headerCenter = {QString(), QString(), QStringLiteral("Comissões - 01/03/2026 a 31/03/2026")};
        o.headerRight = {QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: [Data]")};
        o.footerRight = {QStringLiteral("Maria Gerente")};
        o.footNotes = QStringLiteral("Valores sujeitos a conferência do departamento pessoal.");
        o.fitToWidth = true;
        QPrintPreviewDialog* preview = link->Report().createPreview(nullptr);
        // Keeps the dialog from deleting itself on close, so that the delete below is the only
        // one.
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        preview->resize(700, 900);
        preview->show();
        // Lets the pending layout and paint events run, so the grab finds a finished window.
        QApplication::processEvents();
        ok = ui::grabWidget(preview).save(pngPath);
        // Created without a parent, so nothing else frees it. It goes while the report, the
        // printer and the grid still exist.
        delete preview;
    }
    fonte.SetDataSet(nullptr);
    return ok;
}
