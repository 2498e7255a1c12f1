// Paying and reopening the marked schemes of the period: the confirmations, the
// hourglass and the answer; the work is the engine's (Paga, Reabre).
#include "client/commissions/CalculoComissao.h"

#include "platform/ui/Dialogs.h"

namespace {

const QString kConfirmaPagamento = QStringLiteral(
    "Ao executar este processo, todas as comissões calculadas serão marcadas como \"Comissão Paga\".\r"
    "Não será mais possível efetuar ajustes nestes registros. \r"
    "Serão processadas apenas as fórmulas marcadas e com o Tipo de Cálculo igual a \"Calcular Período\". \r"
    "Confirma a execução ?");

const QString kConfirmaReabertura = QStringLiteral(
    "Ao executar este processo, todas as fórmulas marcadas serão reabertas.\r"
    "Serão processadas apenas as fórmulas marcadas e com o Tipo de Cálculo igual a \"Comissão Paga\". \r"
    "Confirma a execução ?");

}  // namespace

void TfrmCalculoComissao::btnGravarClick()
{
    if (recusaDuranteCalculo())
        return;
    // Nothing to pay is said before anything is asked.
    sincronizaEntradas();
    if (const commissions::RunResult v = motor_->VerificaPagamento(); !v.ok()) {
        ui::messageDialog(v.message, mtWarning, {mbOK});
        return;
    }
    pagaOuReabre(kConfirmaPagamento, [this] { return motor_->Paga(); });
}

void TfrmCalculoComissao::btnReabrirClick()
{
    pagaOuReabre(kConfirmaReabertura, [this] { return motor_->Reabre(); });
}

void TfrmCalculoComissao::pagaOuReabre(const QString& confirmacao, const std::function<commissions::RunResult()>& acao)
{
    if (recusaDuranteCalculo())
        return;
    if (ui::messageDialog(confirmacao, mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    sincronizaEntradas();
    commissions::RunResult r;
    {
        ui::HourglassCursor ampulheta;
        r = acao();
    }
    if (r.kind == commissions::RunResult::Busy) {
        recusaDuranteCalculo();
        return;
    }
    const TMsgDlgType tipo = r.kind == commissions::RunResult::Ok        ? mtInformation
                             : r.kind == commissions::RunResult::Warning ? mtWarning
                                                                         : mtError;
    ui::messageDialog(r.message, tipo, {mbOK});
}
