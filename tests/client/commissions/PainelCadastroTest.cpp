// The grid panel under the result grid of the maintenance screens: these
// screens have no chart, and the print button prints the grid.
#include <QDialog>
#include <QToolButton>
#include <functional>
#include <memory>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntRegra.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/support/Mouse.h"

namespace {

class PainelCadastro : public comissao::Cadastro {};

// Each screen opened as the main window opens it, on its result tab: the
// chart button is not there, and a click on the print button opens the
// grid's print preview at once (no menu of reports in between).
TEST_F(PainelCadastro, MaintenanceScreensShowNoChartAndPrintTheGrid)
{
    const struct {
        const char* nome;
        std::function<TfrmMntPadraoAvaCxGrid*()> abre;
    } telas[] = {
        {"Regras", [this] { return ui::createForm<TfrmMntRegra>(&dm); }},
        {"Fórmulas", [this] { return ui::createForm<TfrmMntFormulaComissao>(&dm); }},
        {"Férias", [this] { return ui::createForm<TfrmMntFerias>(nullptr, &dm); }},
    };
    for (const auto& t : telas) {
        SCOPED_TRACE(t.nome);
        std::unique_ptr<TfrmMntPadraoAvaCxGrid> tela(t.abre());
        tela->show();
        tela->pgePrincipal->setCurrentWidget(tela->tabConsulta);
        tela->pgeConsulta->setCurrentWidget(tela->tabResultado);
        TcxDBGridPanelVKR* painel = tela->pnlResultado;
        EXPECT_FALSE(painel->btnGrafico->isVisible());
        EXPECT_TRUE(painel->btnImprimir->isVisible());
        bool previa = false;
        dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog*) {
            previa = true;
            return mrClose;
        });
        testsupport::clicaMouse(painel->btnImprimir);
        EXPECT_TRUE(previa);
    }
}

}  // namespace
