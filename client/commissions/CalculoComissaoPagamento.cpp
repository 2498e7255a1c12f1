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

// Salespeople a payment would store without a CPF: no export takes them
// until the scheme is reopened and paid again, so the clerk may fix the
// user record first.
const QString kPagarSemCpf = QStringLiteral(
    "Estes vendedores das fórmulas a pagar estão sem CPF válido (11 dígitos) no cadastro de usuários:\r%1\r"
    "O pagamento guarda cada vendedor como ele está: nenhuma exportação para a folha (Metadados On Line, arquivo "
    "texto, arquivo CSV ou Integração Humanus) os aceitará até que a fórmula seja reaberta e paga novamente.\r"
    "Para corrigir antes, responda Não, corrija o CPF no cadastro de usuários e execute o cálculo novamente.\r"
    "Pagar assim mesmo?");

// Rules a payment would store without a payroll item: no export takes their
// entries until the scheme is reopened and paid again.
const QString kPagarSemVerba = QStringLiteral(
    "Estas regras das fórmulas a pagar estão sem Verba válida (o código da verba da folha) no cadastro de regras:\r"
    "%1\rO pagamento guarda cada regra como ela está: a exportação para a folha que não aceita a Verba (nenhuma "
    "aceita uma regra sem Verba) não aceitará seus lançamentos até que a fórmula seja reaberta e paga "
    "novamente.\rPara corrigir antes, responda Não, corrija a Verba no cadastro de regras e execute o cálculo "
    "novamente.\rPagar assim mesmo?");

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
    const commissions::CpfsDaFolha recusadosPelaFolha = motor_->conferePagamento();
    if (const QStringList semCpf = recusadosPelaFolha.linhas(); !semCpf.isEmpty() &&
        ui::messageDialog(kPagarSemCpf.arg(semCpf.join(u'\r')), mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    if (const QStringList semVerba = recusadosPelaFolha.linhasVerba(); !semVerba.isEmpty() &&
        ui::messageDialog(kPagarSemVerba.arg(semVerba.join(u'\r')), mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    pagaOuReabre(kConfirmaPagamento, [this] { return motor_->Paga(); });
}

void TfrmCalculoComissao::btnReabrirClick()
{
    if (recusaDuranteCalculo())
        return;
    // Nothing marked is said before anything is asked, as "Pagar Comissão" does.
    sincronizaEntradas();
    if (const commissions::RunResult v = motor_->VerificaReabertura(); !v.ok()) {
        ui::messageDialog(v.message, mtWarning, {mbOK});
        return;
    }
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
