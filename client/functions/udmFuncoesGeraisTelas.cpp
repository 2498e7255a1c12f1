// What the base maintenance screens ask of the general-functions module:
// settling greyed check boxes and laying out the page of a grid print.
#include "client/functions/udmFuncoesGerais.h"

#include "platform/ui/Grid.h"  // before the report link, which names the grid
#include "client/components/dxPrinting.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"

void TdmFuncoesGerais::AjustaCampoIndeterminado(QObject* PForm)
{
    if (!PForm)
        return;
    for (QObject* componente : ui::components(PForm)) {
        // Greyed for the record being edited: on an insert the boxes may still
        // show the record before it.
        auto* caixa = qobject_cast<TDBCheckBox*>(componente);
        if (!caixa || caixa->FieldState() != Qt::PartiallyChecked)
            continue;
        TDataSource* fonte = caixa->DataSource();
        if (!fonte || caixa->DataField().isEmpty())
            continue;
        TClientDataSet* ds = fonte->DataSet();
        if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
            ds->FieldByName(caixa->DataField()).SetAsString(caixa->ValueUnchecked);
    }
}

void TdmFuncoesGerais::PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo, const QString& pUsuario, const QString& pEmpresa,
                                       const QString& pRevenda, const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                                       const QString& pFiltro4, const QString& pFiltro5)
{
    if (!pLink)
        return;
    ui::PrintReportOptions& pagina = pLink->Options;
    // Room for the header's extra filter lines; the fifth filter wins over the fourth.
    pagina.marginTop = 25000;
    if (!pFiltro4.isEmpty())
        pagina.marginTop = 28000;
    if (!pFiltro5.isEmpty())
        pagina.marginTop = 31000;

    pLink->ReportTitle.clear();

    pagina.headerLeft = {QStringLiteral("Empresa: ") + pEmpresa, QStringLiteral("Revenda: ") + pRevenda, pFiltro1, pFiltro2, pFiltro3};
    if (!pFiltro4.isEmpty())
        pagina.headerLeft << pFiltro4;
    if (!pFiltro5.isEmpty())
        pagina.headerLeft << pFiltro5;

    // The title stands level with the last filter line but two.
    pagina.headerCenter = {QString(), QString()};
    if (!pFiltro4.isEmpty())
        pagina.headerCenter << QString();
    if (!pFiltro5.isEmpty())
        pagina.headerCenter << QString();
    pagina.headerCenter << pTitulo;

    pagina.headerRight = {QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: ") + DateTimeToStr(Now())};
    pagina.footerRight = {pUsuario};
}
