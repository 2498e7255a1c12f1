// The payroll web API export of the marked schemes: every per-rule row of a
// marked scheme becomes one movement of the payroll system, sent in one import
// identified by company, dealership and period.
#include "client/commissions/CalculoComissao.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <optional>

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

// Paid schemes of the period an import would not carry, and so would take
// out of the payroll's import of the period.
const QString kPagasForaDaIntegracao = QStringLiteral(
    "A Integração Humanus do período %1 (identificação %2) substitui na folha tudo o que uma integração anterior "
    "do período enviou, e estas fórmulas pagas no período não iriam nela:\r%3\rMarque-as junto com as demais e "
    "execute o cálculo das comissões (as pagas são recarregadas como foram pagas) antes de integrar. Nada foi "
    "integrado.");

}  // namespace

QString TfrmCalculoComissao::pagasForaDaIntegracao(int empresa, int revenda)
{
    const auto pagas = motor_->consulta(
        QStringLiteral("select COD_COMISSAO, DES_COMISSAO  from MCC_COMISSAO_PERIODO  where COD_PERIODO = ") +
        commissions::periodoSql(edtPeriodo->text()) + QStringLiteral("   and EMPRESA = ") + QString::number(empresa) +
        QStringLiteral("   and REVENDA = ") + QString::number(revenda) + QStringLiteral("  order by COD_COMISSAO"));
    // A paid scheme goes with the import when it is marked and the result
    // holds it (its payment reloaded, or paid from this result).
    TClientDataSet& formulas = motor_->cdsFormula;
    QStringList fora;
    for (pagas->First(); !pagas->Eof(); pagas->Next()) {
        const int formula = pagas->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
        const bool marcada = formulas.Locate(QStringLiteral("EMPRESA;REVENDA;FORMULA;EXECUTA"),
                                             QVariantList{empresa, revenda, formula, QStringLiteral("S")});
        if (!marcada || !motor_->formulaNoResultado(empresa, revenda, formula))
            fora << QStringLiteral("%1 - %2").arg(formula).arg(pagas->FieldByName(QStringLiteral("DES_COMISSAO")).AsString());
    }
    return fora.join(u'\r');
}

void TfrmCalculoComissao::btnHumanusWebServClick()
{
    if (recusaDuranteCalculo())
        return;
    TClientDataSet& regras = motor_->cdsRegraComissao;
    TClientDataSet& formulas = motor_->cdsFormula;
    TClientDataSet& rel = motor_->cdsRel;
    const QString filtroAnterior = regras.Filter();
    const bool filtradoAnterior = regras.Filtered();
    regras.SetFiltered(false);
    if (!regras.Active() || regras.IsEmpty()) {
        ui::messageDialog(commissions::kCalculoNaoExecutado, mtWarning, {mbOK});
        return;
    }

    // Whatever happens below: the rule rows unfiltered, the payroll list closed.
    struct Encerra {
        TClientDataSet& regras;
        TClientDataSet& rel;
        ~Encerra()
        {
            regras.SetFiltered(false);
            regras.SetFilter(QString());
            rel.Close();
        }
    };
    ui::HourglassCursor ampulheta;
    rel.Close();
    const QString codigo = commissions::informaCodigo(kRotuloCodigoFolha, kTamanhoCodigoFolha);
    if (codigo.isEmpty()) {
        regras.SetFilter(filtroAnterior);
        regras.SetFiltered(filtradoAnterior);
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

    // Decided as the other targets decide, inside one transaction whose write
    // turn is taken first: the figures shown must still be what is paid (a
    // colleague may have paid again or reopened while the code was asked),
    // and every salesperson must have a CPF, before anything is sent.
    QStringList defasadas, naoEnviadas;
    commissions::CpfsDaFolha cpfs;
    QString fora;  // the refusal naming paid schemes the import would drop
    bool enviado = false, importado = false;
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
        rel.Close();
        rel.CreateDataSet();
        for (formulas.First(); !formulas.Eof(); formulas.Next()) {
            const std::optional<FormulaMarcada> marcada = formulaMarcada(formulas);
            if (!marcada)
                continue;
            const auto& [empresa, revenda, formula, descricao] = *marcada;
            const QString daFormula = filtroFormula(empresa, revenda, formula);
            const bool mostrarZerados = chkMostrarZerados->isChecked();
            // A scheme none of whose rows shows (all 0,00, zero rows hidden)
            // is not sent, as on the other targets.
            regras.SetFilter(mostrarZerados ? daFormula : daFormula + QStringLiteral(" and (TOTAL_SALARIO <> 0)"));
            regras.SetFiltered(true);
            if (regras.IsEmpty()) {
                naoEnviadas << formulaNaoEnviada(empresa, revenda, formula, descricao);
                continue;
            }
            // Every row of the scheme is checked as the other targets check
            // it (a salesperson of 0,00 without a CPF is left out and named);
            // hidden zero rows are then not sent.
            regras.SetFilter(daFormula);
            const QString pagamento = pagamentoDaFormula(empresa, revenda, formula, descricao);
            for (regras.First(); !regras.Eof(); regras.Next()) {
                // A movement never goes out for nobody nor under no item:
                // every salesperson without a CPF and rule without a Verba
                // is named and nothing is sent.
                const bool cpf = cpfs.confere(regras, pagamento);
                if (!cpfs.confereVerba(regras, pagamento) || !cpf || !cpfs.vazio())
                    continue;
                if (!mostrarZerados && regras.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat() == 0)
                    continue;
                rel.Append();
                rel.FieldByName(QStringLiteral("EMPRESA")).SetAsVariant(regras.FieldByName(QStringLiteral("EMPRESA")).AsVariant());
                rel.FieldByName(QStringLiteral("REVENDA")).SetAsVariant(regras.FieldByName(QStringLiteral("REVENDA")).AsVariant());
                rel.FieldByName(QStringLiteral("VERBA")).SetAsVariant(regras.FieldByName(QStringLiteral("VERBA")).AsVariant());
                // To the cent, as the rule row is paid and written to the payroll
                // files: no fraction of a cent nor binary remainder of the
                // documents' sum (0.10 + 0.70 = 0.7999999999999999) goes out.
                const TField& salario = regras.FieldByName(QStringLiteral("TOTAL_SALARIO"));
                if (!salario.IsNull())
                    rel.FieldByName(QStringLiteral("VALOR_COMISSAO")).SetAsFloat(data::roundDecimal(salario.AsFloat(), 2));
                // The CPF's 11 digits, whatever mask the record keeps.
                rel.FieldByName(QStringLiteral("CPF"))
                    .SetAsString(commissions::digitosCpf(regras.FieldByName(QStringLiteral("CPF")).AsString()));
                rel.FieldByName(QStringLiteral("USUARIO")).SetAsVariant(regras.FieldByName(QStringLiteral("VENDEDOR")).AsVariant());
                rel.Post();
            }
        }
        if (!cpfs.vazio() || rel.IsEmpty())
            return false;
        const TAplicacao& apl = *Aplicacao;
        const QString identificacao =
            QString::number(apl.Empresa()) + QString::number(apl.Revenda()) + edtPeriodo->text().trimmed();
        // The payroll keeps one import per identification: this one replaces
        // what an earlier import of the period sent, so it must carry every
        // scheme paid in the period.
        fora = pagasForaDaIntegracao(apl.Empresa(), apl.Revenda());
        if (!fora.isEmpty()) {
            fora = kPagasForaDaIntegracao.arg(edtPeriodo->text().trimmed(), identificacao, fora);
            return false;
        }
        enviado = true;
        importado = api->ImportarMovimento(identificacao, &rel);
        return true;
    });
    reativa.reset();

    if (!defasadas.isEmpty()) {
        ui::messageDialog(motor_->RecusaExportacao(defasadas).message, mtWarning, {mbOK});
        return;
    }
    if (!cpfs.vazio()) {
        ui::messageDialog(cpfs.recusa(QStringLiteral("Nada foi integrado.")), mtWarning, {mbOK});
        return;
    }
    if (!fora.isEmpty()) {
        ui::messageDialog(fora, mtWarning, {mbOK});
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
    TAplicacao& apl = *Aplicacao;
    if (importado) {
        ui::messageDialog(QStringLiteral("Integração concluída.") + textoNaoEnviadas(naoEnviadas) + cpfs.deFora(),
                          mtInformation, {mbOK});
        return;
    }
    gravaArquivoErros(apl.DirArquivosExportacao(), api->NomeArq(), api->Erros());
    ExibeMensagemPainel(QStringLiteral("Problemas encontrados na integração."), api->Erros().join(u'\n'), 500, 220);
}
