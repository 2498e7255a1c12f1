// The payroll web API export of the marked schemes: every per-rule row of a
// marked scheme becomes one movement of the payroll system, sent in one import
// identified by company, dealership and period. The payroll keeps one import
// per identification, so each integration is kept on record
// (IntegracaoHumanus) and the next one is decided from the last: it carries
// every scheme that one carried, or withdraws it when nothing is left.
#include "client/commissions/CalculoComissao.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <optional>

#include "client/commissions/IntegracaoHumanus.h"
#include "client/functions/HumanusAPI.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

namespace commissions {

QString informaCodigo(const QString& rotulo, int tamanhoMaximo)
{
    QString codigo;
    for (;;) {
        if (!InputQuery(QStringLiteral("Informe o código"), rotulo + u':', codigo))
            return {};
        codigo = codigo.trimmed();
        if (codigo.isEmpty()) {
            ui::messageDialog(QStringLiteral("O campo '%1' deve ser informado.").arg(rotulo), mtInformation, {mbOK});
            continue;
        }
        if (codigo.size() > tamanhoMaximo) {
            ui::messageDialog(
                QStringLiteral("O campo '%1' deve possuir no máximo %2 caracteres.").arg(rotulo).arg(tamanhoMaximo),
                mtInformation, {mbOK});
            codigo.clear();
            continue;
        }
        return codigo;
    }
}

}  // namespace commissions

namespace {

const QString kRotuloCodigoFolha = QStringLiteral("Código da Folha de Pagto.");
constexpr int kTamanhoCodigoFolha = 4;

// The error lines as the error file keeps them: CR LF after every line,
// Windows-1252.
QByteArray textoArquivoErros(const QStringList& linhas)
{
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + QStringLiteral("\r\n");
    return ToWin1252(texto);
}

// Keeps the error lines of an import under the export folder's "Humanus"
// folder (made when missing; the export folder itself when it cannot be).
// Nothing is written when the export folder does not exist; a file that cannot
// be written leaves the lines to the window that shows them.
void gravaArquivoErros(const QString& dirExportacao, const QString& nome, const QStringList& linhas)
{
    QString pasta;
    try {
        pasta = os::mapPath(dirExportacao);
    } catch (const Exception&) {
        return;
    }
    if (pasta.isEmpty() || !QDir(pasta).exists())
        return;
    QDir dir(pasta);
    if (dir.mkpath(QStringLiteral("Humanus")))
        dir.cd(QStringLiteral("Humanus"));
    QFile arquivo(dir.filePath(nome));
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        arquivo.write(textoArquivoErros(linhas));
}

// A new import replaces the payroll's import of the identification whole:
// the schemes the last integration carried must go with it.
const QString kFaltamNaIntegracao = QStringLiteral(
    "A Integração Humanus do período %1 (identificação %2) substitui na folha tudo o que a integração anterior do "
    "período enviou (%3), e estas fórmulas que ela levou não iriam nesta:\r%4\rMarque-as junto com as demais e "
    "execute o cálculo das comissões (as pagas são recarregadas como foram pagas) antes de integrar. Nada foi "
    "integrado.");
// Each dealership's schemes go under its own identification and address.
const QString kOutraRevenda = QStringLiteral(
    "A Integração Humanus envia as fórmulas de cada revenda sob a identificação e o endereço dela, e estas fórmulas "
    "marcadas não são da revenda do Ambiente (%1.%2):\r%3\rTroque o Ambiente para a revenda delas e integre-as de "
    "lá; desmarque-as para integrar as desta revenda. Nada foi integrado.");
const QString kRetiradasIntegracao = QStringLiteral(
    "\rEstes lançamentos que uma integração anterior enviou não são mais devidos e foram retirados da folha:\r%1");

}  // namespace

void TfrmCalculoComissao::btnHumanusWebServClick()
{
    if (recusaDuranteCalculo())
        return;
    TClientDataSet& regras = motor_->cdsRegraComissao;
    TClientDataSet& formulas = motor_->cdsFormula;
    TClientDataSet& rel = motor_->cdsRel;
    const QString filtroAnterior = regras.Filter();
    const bool filtradoAnterior = regras.Filtered();
    if (regras.Active())
        regras.SetFiltered(false);
    // A run that went through and left no rule row (its documents moved out)
    // is a run all the same: what an earlier integration sent is withdrawn.
    if ((!regras.Active() || regras.IsEmpty()) && !motor_->resultadoConcluido()) {
        ui::messageDialog(commissions::kCalculoNaoExecutado, mtWarning, {mbOK});
        return;
    }

    // Whatever happens below: the rule rows unfiltered, the payroll list closed.
    struct Encerra {
        TClientDataSet& regras;
        TClientDataSet& rel;
        ~Encerra()
        {
            if (regras.Active()) {
                regras.SetFiltered(false);
                regras.SetFilter(QString());
            }
            rel.Close();
        }
    };
    ui::HourglassCursor ampulheta;
    rel.Close();
    const QString codigo = commissions::informaCodigo(kRotuloCodigoFolha, kTamanhoCodigoFolha);
    if (codigo.isEmpty()) {
        if (regras.Active()) {
            regras.SetFilter(filtroAnterior);
            regras.SetFiltered(filtradoAnterior);
        }
        return;
    }
    Encerra encerra{regras, rel};

    if (!dmFuncoesGerais || !Aplicacao)
        throw Exception(QStringLiteral("O módulo de funções gerais não foi criado."));
    const std::shared_ptr<IHumanusAPI> api = dmFuncoesGerais->CriaHumanusAPI();
    const TDateTime hoje = Date();
    api->AddValorDefault(QStringLiteral("DT_LANCAMENTO"), ToQDate(hoje))
        .AddValorDefault(QStringLiteral("COMPETENCIA"), FormatDateTime(QStringLiteral("yyyymm"), hoje).toInt())
        .AddValorDefault(QStringLiteral("COD_PGTO"), codigo)
        .AddValorDefault(QStringLiteral("CP_REFERENCIA"), 0)
        .AddValorDefault(QStringLiteral("COD_LOTACAO"), QString());

    TAplicacao& apl = *Aplicacao;
    const QString periodo = edtPeriodo->text().trimmed();
    // The payroll's identification of this dealership's import of the period.
    const QString identificacao = QString::number(apl.Empresa()) + QString::number(apl.Revenda()) + periodo;

    // Decided as the other targets decide, inside one transaction whose write
    // turn is taken first: the figures shown must still be what is paid (a
    // colleague may have paid again or reopened while the code was asked),
    // every salesperson must have a CPF and every rule a Verba, and the
    // import must carry every scheme the last integration of the
    // identification carried, as its record says, before anything is sent.
    // The record of this integration is written in the same transaction.
    QStringList defasadas, naoEnviadas, outraRevenda, faltam, retiradas;
    commissions::CpfsDaFolha cpfs;
    commissions::IntegracaoHumanus anterior;
    bool enviado = false, importado = false, retirada = false;
    formulas.DisableControls();
    // The list's controls come back however the transaction ends.
    struct Reativa {
        explicit Reativa(TClientDataSet& f) : formulas(f) {}
        Reativa(const Reativa&) = delete;
        TClientDataSet& formulas;
        ~Reativa() { formulas.EnableControls(); }
    };
    std::optional<Reativa> reativa;
    reativa.emplace(formulas);
    const session::FimTransacao fim = session::emTransacao(*dmConexao, [&] {
        defasadas = motor_->ConfereExportacao();
        if (!defasadas.isEmpty())
            return false;
        anterior = commissions::ultimaIntegracao(*dmConexao, identificacao);
        commissions::IntegracaoHumanus nova;
        nova.identificacao = identificacao;
        nova.periodo = periodo.toInt();
        nova.empresa = apl.Empresa();
        nova.revenda = apl.Revenda();
        rel.Close();
        rel.CreateDataSet();
        const bool mostrarZerados = chkMostrarZerados->isChecked();
        for (formulas.First(); !formulas.Eof(); formulas.Next()) {
            const std::optional<FormulaMarcada> marcada = formulaMarcada(formulas);
            if (!marcada)
                continue;
            const auto& [empresa, revenda, formula, descricao] = *marcada;
            // Never one dealership's scheme under another's identification.
            if (empresa != apl.Empresa() || revenda != apl.Revenda()) {
                outraRevenda << QStringLiteral("revenda %1.%2: %3 - %4").arg(empresa).arg(revenda).arg(formula).arg(descricao);
                continue;
            }
            // A scheme the last run did not reach holds nothing of the
            // period; one it reached holds its rows, or none (its payment, or
            // the run that computed it, holds nothing).
            const QString daFormula = filtroFormula(empresa, revenda, formula);
            bool temLinhas = false;
            if (regras.Active()) {
                regras.SetFilter(daFormula);
                regras.SetFiltered(true);
                temLinhas = !regras.IsEmpty();
            }
            if (!temLinhas && !motor_->formulaNoResultado(empresa, revenda, formula)) {
                naoEnviadas << formulaNaoEnviada(empresa, revenda, formula, descricao);
                continue;
            }
            // A scheme none of whose rows shows (all 0,00, zero rows hidden)
            // is not sent, as on the other targets, unless the last
            // integration carried it: then it replaces what that one sent.
            if (regras.Active())
                regras.SetFilter(mostrarZerados ? daFormula : daFormula + QStringLiteral(" and (TOTAL_SALARIO <> 0)"));
            if ((!regras.Active() || regras.IsEmpty()) && !anterior.levou(formula)) {
                naoEnviadas << formulaNaoEnviada(empresa, revenda, formula, descricao);
                continue;
            }
            nova.formulas.append({formula, descricao});
            if (!temLinhas)
                continue;
            // Every row of the scheme is checked as the other targets check
            // it (a salesperson of 0,00 without a CPF is left out and named,
            // unless the last integration sent a movement of his); hidden
            // zero rows are then not sent.
            regras.SetFilter(daFormula);
            const QString pagamento = pagamentoDaFormula(empresa, revenda, formula, descricao);
            for (regras.First(); !regras.Eof(); regras.Next()) {
                const int vendedor = regras.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
                const bool cpf = cpfs.confere(regras, pagamento, anterior.levouVendedor(formula, vendedor));
                if (!cpfs.confereVerba(regras, pagamento) || !cpf || !cpfs.vazio())
                    continue;
                if (!mostrarZerados && regras.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat() == 0)
                    continue;
                // To the cent, as the rule row is paid and written to the payroll
                // files: no fraction of a cent nor binary remainder of the
                // documents' sum (0.10 + 0.70 = 0.7999999999999999) goes out.
                const TField& salario = regras.FieldByName(QStringLiteral("TOTAL_SALARIO"));
                commissions::MovimentoIntegrado m{
                    formula, vendedor,
                    // The CPF's 11 digits, whatever mask the record keeps.
                    commissions::digitosCpf(regras.FieldByName(QStringLiteral("CPF")).AsString()),
                    regras.FieldByName(QStringLiteral("VERBA")).AsString().trimmed(),
                    data::roundDecimal(salario.AsFloat(), 2)};
                rel.Append();
                rel.FieldByName(QStringLiteral("EMPRESA")).SetAsVariant(regras.FieldByName(QStringLiteral("EMPRESA")).AsVariant());
                rel.FieldByName(QStringLiteral("REVENDA")).SetAsVariant(regras.FieldByName(QStringLiteral("REVENDA")).AsVariant());
                rel.FieldByName(QStringLiteral("VERBA")).SetAsVariant(regras.FieldByName(QStringLiteral("VERBA")).AsVariant());
                if (!salario.IsNull())
                    rel.FieldByName(QStringLiteral("VALOR_COMISSAO")).SetAsFloat(m.valor);
                rel.FieldByName(QStringLiteral("CPF")).SetAsString(m.cpf);
                rel.FieldByName(QStringLiteral("USUARIO")).SetAsVariant(regras.FieldByName(QStringLiteral("VENDEDOR")).AsVariant());
                rel.Post();
                nova.movimentos << m;
            }
        }
        if (!outraRevenda.isEmpty() || !cpfs.vazio())
            return false;
        for (const auto& [formula, descricao] : std::as_const(anterior.formulas))
            if (!nova.levou(formula))
                faltam << QStringLiteral("%1 - %2").arg(formula).arg(descricao);
        if (!faltam.isEmpty())
            return false;
        retiradas = anterior.retiradasPor(nova);
        if (rel.IsEmpty()) {
            // Nothing to send: the payroll's earlier import of the period is
            // withdrawn when it holds anything, else there is nothing to do.
            if (anterior.movimentos.isEmpty())
                return false;
            enviado = retirada = true;
            importado = api->ExcluirMovimento(identificacao);
            if (!importado)
                return false;
            commissions::registraIntegracao(*dmConexao, apl, nova);
            return true;
        }
        // Recorded before it goes: an import sent replaces the payroll's
        // whatever its answer, so a later one must carry it again.
        commissions::registraIntegracao(*dmConexao, apl, nova);
        enviado = true;
        importado = api->ImportarMovimento(identificacao, &rel);
        return true;
    });
    reativa.reset();

    if (!defasadas.isEmpty()) {
        ui::messageDialog(motor_->RecusaExportacao(defasadas).message, mtWarning, {mbOK});
        return;
    }
    if (!outraRevenda.isEmpty()) {
        ui::messageDialog(kOutraRevenda.arg(apl.Empresa()).arg(apl.Revenda()).arg(outraRevenda.join(u'\r')), mtWarning, {mbOK});
        return;
    }
    if (!cpfs.vazio()) {
        ui::messageDialog(cpfs.recusa(QStringLiteral("Nada foi integrado.")), mtWarning, {mbOK});
        return;
    }
    if (!faltam.isEmpty()) {
        ui::messageDialog(kFaltamNaIntegracao.arg(periodo, identificacao, anterior.quandoEQuem(), faltam.join(u'\r')),
                          mtWarning, {mbOK});
        return;
    }
    // The import went out once sent, whatever the transaction's end: it only
    // held the write turn.
    if (!enviado && !fim.erro.isEmpty()) {
        ui::messageDialog(QStringLiteral("Erro na Integração Humanus !\r\n") + session::textoParaUsuario(fim.erro),
                          mtError, {mbOK});
        return;
    }
    if (!enviado) {
        ui::messageDialog(QStringLiteral("Não há informações para integrar.") + textoNaoEnviadas(naoEnviadas),
                          mtInformation, {mbOK});
        return;
    }
    const QString textoRetiradas = retiradas.isEmpty() ? QString() : kRetiradasIntegracao.arg(retiradas.join(u'\r'));
    if (importado) {
        ui::messageDialog(QStringLiteral("Integração concluída.") + textoRetiradas + textoNaoEnviadas(naoEnviadas) +
                              cpfs.deFora(),
                          mtInformation, {mbOK});
        return;
    }
    if (!retirada)
        gravaArquivoErros(apl.DirArquivosExportacao(), api->NomeArq(), api->Erros());
    ExibeMensagemPainel(QStringLiteral("Problemas encontrados na integração."), api->Erros().join(u'\n'), 500, 220);
}
