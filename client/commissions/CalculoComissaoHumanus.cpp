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
#include <algorithm>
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

// Each dealership's schemes go under its own identification and address.
const QString kOutraRevenda = QStringLiteral(
    "A Integração Humanus envia as fórmulas de cada revenda sob a identificação e o endereço dela, e estas fórmulas "
    "marcadas não são da revenda do Ambiente (%1.%2):\r%3\rTroque o Ambiente para a revenda delas e integre-as de "
    "lá; desmarque-as para integrar as desta revenda. Nada foi integrado.");
const QString kRetiradasIntegracao = QStringLiteral(
    "\rEstes lançamentos que uma integração anterior enviou não são mais devidos e foram retirados da folha:\r%1");
const QString kFormulasRetiradas = QStringLiteral("\rEstas fórmulas que a folha guardava do período não vão mais nela:\r%1");
const QString kAnteriorDesconhecida = QStringLiteral(
    "\rA folha não respondeu à integração anterior do período (%1): esta enviou de novo tudo o que a folha deve guardar.");
const QString kNadaMudou = QStringLiteral(
    "Nada mudou na folha: ela guarda o que guardava antes desta integração (a tentativa ficou registrada como falha).");
const QString kRecebidaSalvoCpfs = QStringLiteral(
    "A folha recebeu esta integração sem os lançamentos dos CPFs acima, que recusou: corrija o CPF no cadastro do "
    "usuário, execute o cálculo das comissões (reabra e pague de novo a fórmula paga) e integre o período novamente "
    "para enviá-los.");
const QString kTalvezRecebida = QStringLiteral(
    "A folha pode ter recebido esta integração, ou parte dela: integre novamente para ter certeza do que ela guarda.");

// Why a scheme the payroll holds leaves it.
enum class MotivoRetirada { Excluida, Reaberta, NadaAPagar, Alterada, PedidoDoUsuario };

QString textoMotivo(MotivoRetirada m)
{
    switch (m) {
    case MotivoRetirada::Excluida: return QStringLiteral("excluída do cadastro de fórmulas");
    case MotivoRetirada::Reaberta: return QStringLiteral("não está paga no período");
    case MotivoRetirada::NadaAPagar: return QStringLiteral("o pagamento dela não paga mais nada");
    case MotivoRetirada::Alterada: return QStringLiteral("o pagamento mudou desde o envio e ela não foi marcada");
    case MotivoRetirada::PedidoDoUsuario: return QStringLiteral("não marcada, retirada a pedido");
    }
    return {};
}

QString linhaFormula(const commissions::FormulaIntegrada& f)
{
    return QStringLiteral("%1 - %2").arg(f.formula).arg(f.descricao);
}

// What the user answered before the integration went: the schemes held and
// not ticked he was asked about, whether he kept them, and whether he
// confirmed replacing an import of the period the record does not know.
struct RespostasIntegracao {
    QList<int> perguntadas;
    bool manter = false;
    bool confirmouSemRegistro = false;
    bool confirmouRetirada = false;
};

// The one question about the schemes the payroll holds that are not ticked:
// those whose payment is as sent may stay as they were sent, or be taken out;
// those whose payment changed must be ticked or taken out. Cancel: nothing
// goes.
TModalResult perguntaMantidas(const QString& periodo, const commissions::IntegracaoHumanus& anterior,
                              const QList<commissions::FormulaIntegrada>& inalteradas,
                              const QList<commissions::FormulaIntegrada>& alteradas)
{
    const auto linhas = [](const QList<commissions::FormulaIntegrada>& l) {
        QStringList out;
        for (const auto& f : l)
            out << linhaFormula(f);
        return out.join(u'\r');
    };
    QString texto = QStringLiteral("A Integração Humanus do período %1 substitui na folha tudo o que ela guarda do período "
                                   "(integração %2), e estas fórmulas estão na folha e não foram marcadas:")
                        .arg(periodo, anterior.quandoEQuem());
    if (!inalteradas.isEmpty())
        texto += QStringLiteral("\rCom o pagamento igual ao enviado:\r") + linhas(inalteradas);
    if (!alteradas.isEmpty())
        texto += QStringLiteral("\rCom o pagamento alterado desde o envio (só continuam na folha marcadas, com o pagamento "
                                "atual):\r") +
                 linhas(alteradas);
    TMsgDlgButtons botoes;
    if (!inalteradas.isEmpty()) {
        texto += QStringLiteral("\rSim: mantê-las na folha como foram enviadas");
        if (!alteradas.isEmpty())
            texto += QStringLiteral(" (as de pagamento alterado são retiradas)");
        texto += u'.';
        botoes = {mbYes, mbNo, mbCancel};
    } else {
        botoes = {mbNo, mbCancel};
    }
    texto += QStringLiteral("\rNão: retirá-las da folha.\rCancelar: nada é integrado (marque as que devem ir com o "
                            "pagamento atual).");
    return ui::messageDialog(texto, mtConfirmation, botoes);
}

const QString kTituloProblemas = QStringLiteral("Problemas encontrados na integração.");

commissions::SituacaoIntegracao situacaoDoDesfecho(TDesfechoHumanus desfecho)
{
    switch (desfecho) {
    case TDesfechoHumanus::Aceito:
    case TDesfechoHumanus::AceitoSalvoCpfs: return commissions::SituacaoIntegracao::Mantida;
    case TDesfechoHumanus::Recusado: return commissions::SituacaoIntegracao::Falhou;
    case TDesfechoHumanus::Desconhecido: break;
    }
    return commissions::SituacaoIntegracao::Desconhecida;
}

// Withdraws the imports of the period sent under an earlier form of the
// identification, each answer recorded (one the payroll dropped is recorded
// withdrawn for every company, dealership and period that sent under it).
// Empty when the payroll dropped them all; else the problems to show, and the
// new attempt, which did not go, is recorded as failed.
QString retiraIdentificacoesAntigas(IHumanusAPI& api, const QList<commissions::IntegracaoHumanus>& antigas,
                                    const commissions::IntegracaoHumanus& nova)
{
    for (const commissions::IntegracaoHumanus& antiga : antigas) {
        const TDesfechoHumanus desfecho = api.ExcluirMovimento(antiga.identificacao) ? TDesfechoHumanus::Aceito : api.Desfecho();
        const QString problemas = api.Erros().join(u'\n');
        const commissions::SituacaoIntegracao situacao = situacaoDoDesfecho(desfecho);
        const QString naoEnviada = QStringLiteral("não enviada: a importação da identificação anterior %1 não foi retirada")
                                       .arg(antiga.identificacao);
        session::emTransacao(*dmConexao, [&] {
            commissions::registraResposta(*dmConexao, antiga, situacao, problemas);
            if (situacao == commissions::SituacaoIntegracao::Mantida)
                commissions::registraRetiradaPorOutra(*dmConexao, *Aplicacao, antiga,
                                                      QStringLiteral("retirada pela integração da revenda %1.%2, período %3")
                                                          .arg(nova.empresa)
                                                          .arg(nova.revenda)
                                                          .arg(nova.periodo));
            else
                commissions::registraResposta(*dmConexao, nova, commissions::SituacaoIntegracao::Falhou, naoEnviada);
            return true;
        });
        if (situacao == commissions::SituacaoIntegracao::Mantida)
            continue;
        return problemas + u'\n' +
               QStringLiteral("A folha guardava a importação deste período sob a identificação %1, anterior à atual (%2), "
                              "e ela não foi retirada: esta integração não foi enviada, para que a folha não guarde as duas. ")
                   .arg(antiga.identificacao, nova.identificacao) +
               (situacao == commissions::SituacaoIntegracao::Falhou
                    ? kNadaMudou
                    : QStringLiteral("A folha pode ter retirado a importação anterior: integre novamente."));
    }
    return {};
}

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
    const QString identificacao = commissions::identificacaoHumanus(apl.Empresa(), apl.Revenda(), periodo.toInt());

    // Each dealership's schemes go under its own identification and address
    // only: a marked scheme of another refuses the integration before anything
    // is asked about what would not be sent.
    {
        QStringList outraRevenda;
        for (formulas.First(); !formulas.Eof(); formulas.Next())
            if (const std::optional<FormulaMarcada> marcada = formulaMarcada(formulas);
                marcada && (marcada->empresa != apl.Empresa() || marcada->revenda != apl.Revenda()))
                outraRevenda << QStringLiteral("revenda %1.%2: %3 - %4")
                                    .arg(marcada->empresa)
                                    .arg(marcada->revenda)
                                    .arg(marcada->formula)
                                    .arg(marcada->descricao);
        if (!outraRevenda.isEmpty()) {
            ui::messageDialog(kOutraRevenda.arg(apl.Empresa()).arg(apl.Revenda()).arg(outraRevenda.join(u'\r')), mtWarning,
                              {mbOK});
            return;
        }
    }
    // A scheme reopened here after the run shows the payment reopened: sent
    // never; ticked, it is taken out of the payroll when the payroll holds it.
    {
        const commissions::IntegracaoHumanus naFolha =
            commissions::folhaHumanus(*dmConexao, apl.Empresa(), apl.Revenda(), periodo.toInt()).possivel();
        if (const commissions::RunResult v =
                motor_->VerificaReabertasNoResultado([&](int, int, int f) { return naFolha.levou(f); });
            !v.ok()) {
            ui::messageDialog(v.message, mtWarning, {mbOK});
            return;
        }
    }
    // A marked scheme whose entries are in the payroll table, or went to a
    // payroll file, would go to a second payroll: the user is told before
    // anything is sent.
    {
        QStringList naTabela, emArquivo;
        for (formulas.First(); !formulas.Eof(); formulas.Next()) {
            const std::optional<FormulaMarcada> marcada = formulaMarcada(formulas);
            if (!marcada)
                continue;
            const QString nome = QStringLiteral("%1 - %2").arg(marcada->formula).arg(marcada->descricao);
            if (commissions::MetadadosOnline::temExportacao(*dmConexao, periodo.toInt(), marcada->empresa, marcada->revenda,
                                                           marcada->formula))
                naTabela << nome;
            if (const std::optional<commissions::ArquivoDaFolha> arquivo =
                    commissions::arquivoDaFolha(*dmConexao, periodo.toInt(), marcada->empresa, marcada->revenda, marcada->formula))
                emArquivo << QStringLiteral("%1: %2").arg(nome, arquivo->descricao());
        }
        QStringList onde;
        if (!naTabela.isEmpty())
            onde << QStringLiteral("estão na tabela da folha (Metadados On Line):\r") + naTabela.join(u'\r');
        if (!emArquivo.isEmpty())
            onde << QStringLiteral("foram exportadas para arquivo da folha:\r") + emArquivo.join(u'\r');
        if (!onde.isEmpty() &&
            ui::messageDialog(QStringLiteral("Estas fórmulas marcadas do período %1 %2\rIntegrá-las também as leva a uma "
                                             "segunda folha. Continuar?")
                                  .arg(periodo, onde.join(QStringLiteral("\rE estas "))),
                              mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
            return;
    }

    // Decided as the other targets decide, inside one transaction whose write
    // turn is taken first: the figures shown must still be what is paid (a
    // colleague may have paid again or reopened while the code was asked),
    // every salesperson must have a CPF and every rule a Verba. The import
    // carries what the payroll must hold of the period afterwards: the ticked
    // schemes, and the schemes it holds (by the record) that are not ticked,
    // kept as sent or taken out as the user answers; one that was deleted,
    // reopened or pays nothing is taken out. The attempt is recorded, as
    // unknown, in that transaction; it goes once committed, holding no turn,
    // and its answer is recorded after.
    QStringList defasadas, naoEnviadas, retiradas, formulasRetiradas;
    QList<commissions::FormulaIntegrada> inalteradas, alteradas;
    QStringList semRegistro;  // the dealership's paid schemes that would not go
    bool perguntaSemRegistro = false;
    // The ticked schemes to take out of the payroll (see below), asked first.
    QStringList retirar;
    QList<int> codigosRetirar;
    bool soRetirar = false, perguntaRetirada = false;
    commissions::CpfsDaFolha cpfs;
    commissions::FolhaHumanus folha;
    commissions::IntegracaoHumanus anterior, nova;
    // Imports of the period sent under an earlier form of the identification:
    // withdrawn before the new one goes, or the payroll would hold both.
    QList<commissions::IntegracaoHumanus> antigas;
    RespostasIntegracao respostas;
    bool enviar = false;
    session::FimTransacao fim;
    for (;;) {
        defasadas.clear();
        naoEnviadas.clear();
        retiradas.clear();
        formulasRetiradas.clear();
        inalteradas.clear();
        alteradas.clear();
        semRegistro.clear();
        perguntaSemRegistro = false;
        cpfs = commissions::CpfsDaFolha();
        enviar = false;
        retirar.clear();
        codigosRetirar.clear();
        soRetirar = false;
        perguntaRetirada = false;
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
        fim = session::emTransacao(*dmConexao, [&] {
            defasadas = motor_->ConfereExportacao();
            if (!defasadas.isEmpty())
                return false;
            // A Verba the payroll files cannot carry whole is refused here too.
            cpfs.defineCampoVerba(commissions::larguraVerbaFolha(*dmConexao));
            const int nPeriodo = periodo.toInt();
            folha = commissions::folhaHumanus(*dmConexao, apl.Empresa(), apl.Revenda(), nPeriodo);
            anterior = folha.possivel();
            nova = commissions::IntegracaoHumanus();
            nova.identificacao = identificacao;
            nova.periodo = nPeriodo;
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
                // A scheme the payroll holds that is no longer paid, ticked with
                // no figures of its own to send (reopened in this screen, whose
                // result shows the payment reopened, or not computed since):
                // ticked to be taken out of the payroll, asked first.
                const bool semFiguras = motor_->reabertaNoResultado(empresa, revenda, formula) ||
                                        (!temLinhas && !motor_->formulaNoResultado(empresa, revenda, formula));
                if (semFiguras && anterior.levou(formula) &&
                    !commissions::pagamentoFolha(*dmConexao, empresa, revenda, nPeriodo, formula).paga) {
                    retirar << QStringLiteral("%1 - %2").arg(formula).arg(descricao);
                    codigosRetirar << formula;
                    continue;
                }
                if (semFiguras) {
                    naoEnviadas << formulaNaoEnviada(empresa, revenda, formula, descricao);
                    continue;
                }
                // A scheme none of whose rows shows (all 0,00, zero rows hidden)
                // is not sent, as on the other targets, unless the payroll
                // holds it: then it replaces what was sent of it.
                if (regras.Active())
                    regras.SetFilter(mostrarZerados ? daFormula : daFormula + QStringLiteral(" and (TOTAL_SALARIO <> 0)"));
                if ((!regras.Active() || regras.IsEmpty()) && !anterior.levou(formula)) {
                    naoEnviadas << formulaNaoEnviada(empresa, revenda, formula, descricao);
                    continue;
                }
                const commissions::PagamentoFolha pago =
                    commissions::pagamentoFolha(*dmConexao, empresa, revenda, nPeriodo, formula);
                nova.formulas.append({formula, descricao, pago.paga ? pago.id : QString(), false});
                if (!temLinhas)
                    continue;
                // Every row of the scheme is checked as the other targets check
                // it (a salesperson of 0,00 without a CPF is left out and named,
                // unless the payroll may hold a movement of his); hidden zero
                // rows are then not sent.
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
                        formula, vendedor, regras.FieldByName(QStringLiteral("NOME")).AsString().trimmed(),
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
            if (!cpfs.vazio())
                return false;

            // Kept as it was sent: the same movements go again.
            QStringList confirmacao;
            const auto mantem = [&](const commissions::FormulaIntegrada& f) {
                commissions::FormulaIntegrada mantida = f;
                mantida.mantida = true;
                nova.formulas << mantida;
                const QList<commissions::MovimentoIntegrado> movimentos = anterior.movimentosDa(f.formula);
                for (const commissions::MovimentoIntegrado& m : movimentos) {
                    rel.Append();
                    rel.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(apl.Empresa());
                    rel.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(apl.Revenda());
                    rel.FieldByName(QStringLiteral("VERBA")).SetAsString(m.verba);
                    rel.FieldByName(QStringLiteral("VALOR_COMISSAO")).SetAsFloat(m.valor);
                    rel.FieldByName(QStringLiteral("CPF")).SetAsString(m.cpf);
                    rel.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(m.vendedor);
                    rel.Post();
                    nova.movimentos << m;
                }
                confirmacao << QStringLiteral("mantida como enviada: %1").arg(linhaFormula(f));
            };
            // Only schemes to take out ticked: the payroll keeps the rest as it
            // holds it, and nothing else is sent.
            soRetirar = !retirar.isEmpty() && nova.formulas.isEmpty();

            // The schemes the payroll holds that are not ticked.
            QList<QPair<commissions::FormulaIntegrada, MotivoRetirada>> saem;
            for (const commissions::FormulaIntegrada& f : std::as_const(anterior.formulas)) {
                if (nova.levou(f.formula))
                    continue;
                if (codigosRetirar.contains(f.formula)) {
                    saem.append({f, MotivoRetirada::Reaberta});
                    confirmacao << QStringLiteral("retirada: %1").arg(linhaFormula(f));
                    continue;
                }
                if (soRetirar) {
                    mantem(f);
                    continue;
                }
                if (!motor_->formulaCadastrada(apl.Empresa(), apl.Revenda(), f.formula)) {
                    saem.append({f, MotivoRetirada::Excluida});
                    continue;
                }
                const commissions::PagamentoFolha pago =
                    commissions::pagamentoFolha(*dmConexao, apl.Empresa(), apl.Revenda(), nPeriodo, f.formula);
                if (!pago.paga)
                    saem.append({f, MotivoRetirada::Reaberta});
                else if (!pago.pagaAlgo)
                    saem.append({f, MotivoRetirada::NadaAPagar});
                else if (!pago.id.isEmpty() && pago.id == f.idPagamento)
                    inalteradas << f;
                else
                    alteradas << f;
            }
            const auto respondida = [&](const commissions::FormulaIntegrada& f) {
                return respostas.perguntadas.contains(f.formula);
            };
            if (!std::all_of(inalteradas.cbegin(), inalteradas.cend(), respondida) ||
                !std::all_of(alteradas.cbegin(), alteradas.cend(), respondida))
                return false;  // asked with no turn held, then decided again
            for (const commissions::FormulaIntegrada& f : std::as_const(inalteradas)) {
                if (!respostas.manter) {
                    saem.append({f, MotivoRetirada::PedidoDoUsuario});
                    continue;
                }
                mantem(f);
            }
            for (const commissions::FormulaIntegrada& f : std::as_const(alteradas))
                saem.append({f, MotivoRetirada::Alterada});
            for (const auto& [f, motivo] : std::as_const(saem)) {
                formulasRetiradas << QStringLiteral("%1: retirada da folha (%2)").arg(linhaFormula(f), textoMotivo(motivo));
                if (motivo == MotivoRetirada::PedidoDoUsuario || motivo == MotivoRetirada::Alterada)
                    confirmacao << QStringLiteral("retirada: %1").arg(linhaFormula(f));
            }

            if (!retirar.isEmpty() && !respostas.confirmouRetirada) {
                perguntaRetirada = true;
                return false;
            }

            // A period paid before the record began may be in the payroll
            // with nothing on record: its first integration asks, naming the
            // paid schemes that would not go.
            if (folha.semRegistro() && commissions::pagoAntesDoRegistro(*dmConexao, apl.Empresa(), apl.Revenda(), nPeriodo)) {
                for (const auto& [formula, descricao] : commissions::formulasPagas(*dmConexao, apl.Empresa(), apl.Revenda(), nPeriodo))
                    if (!nova.levou(formula))
                        semRegistro << QStringLiteral("%1 - %2").arg(formula).arg(descricao);
                if (!respostas.confirmouSemRegistro) {
                    perguntaSemRegistro = true;
                    return false;
                }
                confirmacao << QStringLiteral("substitui a importação do período anterior ao registro");
            }

            retiradas = anterior.retiradasPor(nova);
            // Nothing to send: the payroll's import of the period is
            // withdrawn when it may hold anything, else there is nothing to do.
            if (rel.IsEmpty() && anterior.movimentos.isEmpty() && folha.desconhecidas.isEmpty() && semRegistro.isEmpty())
                return false;
            antigas.clear();
            for (const QString& outra : folha.outrasIdentificacoes(identificacao)) {
                commissions::IntegracaoHumanus r;
                r.empresa = nova.empresa;
                r.revenda = nova.revenda;
                r.periodo = nova.periodo;
                r.identificacao = outra;
                r.exclusao = true;
                r.confirmacao = QStringLiteral("identificação anterior, substituída por %1").arg(identificacao);
                commissions::registraIntegracao(*dmConexao, apl, r);
                antigas << r;
            }
            nova.exclusao = rel.IsEmpty();
            nova.situacao = commissions::SituacaoIntegracao::Desconhecida;
            nova.confirmacao = confirmacao.join(QStringLiteral("; "));
            commissions::registraIntegracao(*dmConexao, apl, nova);
            enviar = true;
            return true;
        });
        reativa.reset();
        if (fim.gravada || !fim.erro.isEmpty() || fim.desconhecido)
            break;
        // Refused inside: a question to ask, with no turn held, and the
        // integration decided again with the answer.
        if (perguntaRetirada) {
            const QString texto =
                QStringLiteral("Estas fórmulas marcadas do período %1 não estão mais pagas e a folha Humanus %2 (integração "
                               "%3):\r%4\rEsta integração as retira da folha.")
                    .arg(periodo, folha.desconhecidas.isEmpty() ? QStringLiteral("as guarda") : QStringLiteral("pode guardá-las"),
                         anterior.quandoEQuem(), retirar.join(u'\r')) +
                (soRetirar ? QStringLiteral(" Só elas saem: o que a folha guarda das demais fórmulas fica como foi enviado, e "
                                            "nenhuma outra fórmula é enviada.")
                           : QString()) +
                QStringLiteral("\rConfirma a retirada?");
            if (ui::messageDialog(texto, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
                return;
            respostas.confirmouRetirada = true;
            continue;
        }
        if (perguntaSemRegistro) {
            const QString texto =
                QStringLiteral("O período %1 tem fórmulas pagas antes de este sistema registrar as Integrações Humanus, e a "
                               "folha pode guardar uma importação dele que não consta aqui. Esta integração substitui na "
                               "folha a importação anterior do período inteira")
                    .arg(periodo) +
                (semRegistro.isEmpty() ? QStringLiteral(", e todas as fórmulas pagas da revenda vão nela.")
                                       : QStringLiteral(", e estas fórmulas pagas da revenda não vão nela (saem da folha):\r") +
                                             semRegistro.join(u'\r')) +
                QStringLiteral("\rConfirma a integração?");
            if (ui::messageDialog(texto, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
                return;
            respostas.confirmouSemRegistro = true;
            continue;
        }
        if (!inalteradas.isEmpty() || !alteradas.isEmpty()) {
            const TModalResult r = perguntaMantidas(periodo, anterior, inalteradas, alteradas);
            if (r != mrYes && r != mrNo)
                return;
            respostas.perguntadas.clear();
            for (const auto& l : {inalteradas, alteradas})
                for (const commissions::FormulaIntegrada& f : l)
                    respostas.perguntadas << f.formula;
            respostas.manter = r == mrYes;
            continue;
        }
        break;
    }

    if (!defasadas.isEmpty()) {
        ui::messageDialog(motor_->RecusaExportacao(defasadas).message, mtWarning, {mbOK});
        return;
    }
    if (!cpfs.vazio()) {
        ui::messageDialog(cpfs.recusa(QStringLiteral("Nada foi integrado.")), mtWarning, {mbOK});
        return;
    }
    // Nothing went: the attempt's record was not stored either.
    if (!fim.erro.isEmpty() || (fim.desconhecido && !fim.gravada)) {
        ui::messageDialog(QStringLiteral("Erro na Integração Humanus !\r\n") +
                              (fim.erro.isEmpty() ? QStringLiteral("A conexão com o servidor caiu: nada foi integrado.")
                                                  : session::textoParaUsuario(fim.erro)),
                          mtError, {mbOK});
        return;
    }
    if (!enviar) {
        ui::messageDialog(QStringLiteral("Não há informações para integrar.") + textoNaoEnviadas(naoEnviadas),
                          mtInformation, {mbOK});
        return;
    }

    // Sent with no transaction open: the wait for the payroll is bounded and
    // holds no turn a colleague needs. An import under an earlier form of the
    // identification goes first; unless the payroll drops it, nothing else
    // goes (it would hold both).
    if (const QString problemas = retiraIdentificacoesAntigas(*api, antigas, nova); !problemas.isEmpty()) {
        ExibeMensagemPainel(kTituloProblemas, problemas, 500, 220);
        return;
    }
    const bool aceito = nova.exclusao ? api->ExcluirMovimento(identificacao) : api->ImportarMovimento(identificacao, &rel);
    const TDesfechoHumanus desfecho = aceito ? TDesfechoHumanus::Aceito : api->Desfecho();
    const commissions::SituacaoIntegracao situacao = situacaoDoDesfecho(desfecho);
    // The answer recorded; should that fail, the attempt stays unknown, which
    // the next integration says and mends by sending whole.
    const QString problemas = api->Erros().join(u'\n');
    const QStringList cpfsRecusados = desfecho == TDesfechoHumanus::AceitoSalvoCpfs ? api->CpfsRecusados() : QStringList();
    const session::FimTransacao resposta = session::emTransacao(*dmConexao, [&] {
        commissions::registraResposta(*dmConexao, nova, situacao, problemas);
        // What the payroll holds of this import: all but the CPFs it refused.
        commissions::registraRecusados(*dmConexao, nova, cpfsRecusados);
        return true;
    });
    const QString semResposta =
        !resposta.gravada && situacao != commissions::SituacaoIntegracao::Desconhecida
            ? QStringLiteral("\rA resposta da folha não pôde ser registrada (%1): a próxima integração do período envia tudo de novo.")
                  .arg(resposta.erro.isEmpty() ? QStringLiteral("a conexão com o servidor caiu")
                                               : session::textoParaUsuario(resposta.erro))
            : QString();

    if (desfecho == TDesfechoHumanus::Aceito) {
        const QString textoRetiradas = (formulasRetiradas.isEmpty() ? QString() : kFormulasRetiradas.arg(formulasRetiradas.join(u'\r'))) +
                                       (retiradas.isEmpty() ? QString() : kRetiradasIntegracao.arg(retiradas.join(u'\r')));
        const QString textoAnterior =
            folha.desconhecidas.isEmpty() ? QString() : kAnteriorDesconhecida.arg(folha.desconhecidas.last().quandoEQuem());
        ExibeConclusao(QStringLiteral("Integração concluída.") + textoAnterior + textoRetiradas + textoNaoEnviadas(naoEnviadas) +
                       cpfs.deFora() + semResposta);
        return;
    }
    if (!nova.exclusao)
        gravaArquivoErros(apl.DirArquivosExportacao(), api->NomeArq(), api->Erros());
    const QString conclusao = desfecho == TDesfechoHumanus::AceitoSalvoCpfs ? kRecebidaSalvoCpfs
                              : situacao == commissions::SituacaoIntegracao::Falhou ? kNadaMudou
                                                                                    : kTalvezRecebida;
    ExibeMensagemPainel(kTituloProblemas,
                        problemas + u'\n' + conclusao + QString(semResposta).replace(u'\r', u'\n'), 500, 220);
}
