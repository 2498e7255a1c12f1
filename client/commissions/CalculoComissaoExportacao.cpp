// The payroll export of the marked schemes ("Exportar"): the target is asked
// in a dialog lent the panel pnlFolha; the payroll table takes the two dates
// of pnlDatas, the text and CSV files the name of pnlArquivo (the dialogs in
// CalculoComissaoExportacaoPaineis.cpp, the web integration in
// CalculoComissaoHumanus.cpp). One entry is produced per rule row of each
// marked scheme.
//
// The button only gathers the user's choices; the export itself runs in one
// transaction (the files too): the write turn is taken first, then the
// figures shown are checked to be still what is paid (a colleague may have
// paid, reopened or exported while the dialogs were open), then the earlier
// rows are read and replaced. A row the server refuses stops the export with
// its reason and nothing of the export stays, so pressing again after a
// failure starts clean. A connection lost while the commit's answer was
// awaited leaves the outcome unknown, and is said so; exporting the period
// again then replaces the rows that export may have stored. Rows of the
// payroll table no export knows, for the export's CPFs and items on other
// days, are named and asked about with the write turn given back, and the
// answer is checked again inside the write.
//
// A file is whole or absent: its bytes are made inside the transaction and
// written beside its target under a temporary name, put in its place only
// once the transaction committed (in a folder that takes no new name, the
// existing file is rewritten in place); a refusal or a failure leaves a file
// of that name as it was.
//
// Every target refuses alike an export holding a salesperson without a CPF
// of 11 digits (CpfsDaFolha), naming them all, and names each marked scheme
// it passed over.
#include "client/commissions/CalculoComissao.h"

#include <algorithm>
#include <map>
#include <set>

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>

#include "client/commissions/Consulta.h"
#include "client/commissions/IntegracaoHumanus.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

namespace {

const QString kNadaParaExportar = QStringLiteral("Não há informações para exportar.");
// Every entry an earlier export wrote that the payment no longer holds (a
// whole scheme's, or one salesperson's or item's).
const QString kRetiradas = QStringLiteral(
    "Estes lançamentos que uma exportação anterior gravou não são mais devidos e foram retirados da folha:\r%1");
const QString kExportacaoIncerta = QStringLiteral(
    "A conexão com o servidor de aplicação foi perdida enquanto a exportação para a folha era confirmada: não é "
    "possível saber se os lançamentos foram gravados.\nFeche o programa e abra-o novamente e exporte de novo as "
    "mesmas fórmulas do período: a nova exportação substitui os lançamentos que esta possa ter gravado, sem "
    "duplicá-los.\n");
const QString kArquivoIncerto = QStringLiteral(
    "A conexão com o servidor de aplicação foi perdida enquanto a exportação era confirmada: o arquivo [%1] não foi "
    "gerado e um arquivo anterior com este nome continua como estava.\nFeche o programa e abra-o novamente e exporte "
    "de novo.\n");

const QString kFimLinhaFolha = QStringLiteral("\r\n");

}  // namespace

// ---------------------------------------------------------------------------
// One entry

void TfrmCalculoComissao::ExportaLayoutFolha()
{
    const QString linha = commissions::linhaLayoutFolha(layoutFolha_, motor_->cdsRegraComissao, bPvArquivoCsv);
    if (!fPvArqFolha || fPvArqFolha->write(ToWin1252(linha + kFimLinhaFolha)) < 0)
        throw Exception(fPvArqFolha ? data::fileNotWrittenMessage(edtArqFolha->text(), fPvArqFolha->errorString())
                                    : QStringLiteral("Arquivo não aberto."));
    if (auto* f = qobject_cast<QFileDevice*>(fPvArqFolha))
        f->flush();
}

void TfrmCalculoComissao::AtualizaMetadadosOnline(TDateTime vencimento, TDateTime lancamento)
{
    metadadosDaExportacao(vencimento, lancamento).acumula(motor_->cdsRegraComissao);
}

commissions::MetadadosOnline& TfrmCalculoComissao::metadadosDaExportacao(TDateTime vencimento, TDateTime lancamento)
{
    if (!metadados_ || metadados_->vencimento() != commissions::segundosInteiros(vencimento) ||
        metadados_->lancamento() != commissions::segundosInteiros(lancamento))
    {
        metadados_ = std::make_unique<commissions::MetadadosOnline>(*dmConexao, *Aplicacao, vencimento, lancamento,
                                                                    motor_->periodoResultado());
        metadados_->aceitaAvulsas(avulsasAceitas_);
    }
    return *metadados_;
}

// ---------------------------------------------------------------------------
// The export

void TfrmCalculoComissao::btnExportarTodosClick()
{
    if (recusaDuranteCalculo())
        return;
    ui::guarded([this] {
        // What the screen knows already is said before any target is chosen;
        // what the database holds is checked by the export itself.
        sincronizaEntradas();
        if (const commissions::RunResult v = motor_->VerificaExportacao(); !v.ok()) {
            ui::messageDialog(v.message, mtWarning, {mbOK});
            return;
        }
        TModalResult tipo = dialogoPainel(pnlFolha, QStringLiteral("Tipo de Folha"));
        // The close box counts as "Arquivo Texto".
        if (tipo != kFolhaOnline && tipo != kArquivoCsv && tipo != kIntegracaoHumanus)
            tipo = kArquivoTexto;
        iLcTipo = tipo;
        if (iLcTipo == kIntegracaoHumanus)
            return;
        // Nothing to send (no run, or no marked scheme with an entry to send
        // nor one whose earlier export is to be withdrawn): said so, and no
        // empty file is made. A run that went through and left nothing to
        // send is not "no run".
        const bool online = iLcTipo == kFolhaOnline;
        const bool retira = online && haRetiradasFolha();
        TClientDataSet& regras = motor_->cdsRegraComissao;
        if (!motor_->resultadoConcluido() && (!regras.Active() || regras.IsEmpty()) && !retira) {
            ui::messageDialog(commissions::kCalculoNaoExecutado, mtWarning, {mbOK});
            return;
        }
        if (!haEntradasFolha(online) && !retira) {
            ui::messageDialog(kNadaParaExportar + textoNaoEnviadas(formulasNaoEnviadas(online)), mtWarning, {mbOK});
            return;
        }

        TDateTime vencimento = 0, lancamento = 0;
        if (online) {
            if (!datasDaExportacao(vencimento, lancamento))
                return;
        } else {
            edtArqFolha->setText(Aplicacao->DirArquivosExportacao());
            if (dialogoPainel(pnlArquivo, QStringLiteral("Diretório/Nome do Arquivo Exportação para Folha")) != mrOk)
                return;
            edtArqFolha->setText(nomeArquivoFolha(edtArqFolha->text().trimmed()));
        }
        exportaEntradas(vencimento, lancamento);
    });
}

// The file the export writes, as the user will look for it: an empty name or
// a folder takes the file of the day in that folder (an empty name, in the
// session's export folder, else beside the program), so the closing message
// always says where the file went.
QString TfrmCalculoComissao::nomeArquivoFolha(const QString& digitado) const
{
    QString nome = digitado;
    if (nome.isEmpty())
        nome = Aplicacao->DirArquivosExportacao().trimmed();
    // A relative name lands beside the program: the name shown says so.
    if (!os::isWindowsPath(nome) && QDir::isRelativePath(nome))
        nome = QDir(os::exeDir()).filePath(nome);
    if (!QFileInfo(os::mapPath(nome)).isDir())
        return nome;
    if (!nome.endsWith(u'/') && !nome.endsWith(u'\\'))
        nome += os::isWindowsPath(nome) ? u'\\' : u'/';
    // The date is written with "-": the session's "/" cannot stand in a file name.
    return nome + QStringLiteral("ArquivoFolha_") + FormatDateTime(QStringLiteral("dd-mm-yyyy"), Date()) +
           (iLcTipo == kArquivoTexto ? QStringLiteral(".txt") : QStringLiteral(".csv"));
}

void TfrmCalculoComissao::exportaEntradas(TDateTime vencimento, TDateTime lancamento)
{
    const bool online = iLcTipo == kFolhaOnline;
    // The figures of a scheme reopened here after the run are the payment
    // reopened: no file nor table takes them.
    if (const commissions::RunResult v = motor_->VerificaReabertasNoResultado(); !v.ok()) {
        ui::messageDialog(v.message, mtWarning, {mbOK});
        return;
    }
    // A marked scheme the Humanus payroll holds (by the integration's record)
    // would go to a second payroll: the user is told before anything is
    // written.
    {
        QStringList naHumanus;
        QString quando;
        bool semResposta = false;  // an integration of the period unanswered: the payroll may hold them
        const int periodo = edtPeriodo->text().trimmed().toInt();
        std::map<std::pair<int, int>, commissions::FolhaHumanus> folhas;
        TClientDataSet& formulas = motor_->cdsFormula;
        const TBookmark marca = formulas.GetBookmark();
        formulas.DisableControls();
        for (formulas.First(); !formulas.Eof(); formulas.Next()) {
            const std::optional<FormulaMarcada> marcada = formulaMarcada(formulas);
            if (!marcada)
                continue;
            const std::pair<int, int> revenda{marcada->empresa, marcada->revenda};
            auto it = folhas.find(revenda);
            if (it == folhas.end())
                it = folhas.emplace(revenda, commissions::folhaHumanus(*dmConexao, revenda.first, revenda.second, periodo)).first;
            if (const commissions::IntegracaoHumanus folha = it->second.possivel(); folha.levou(marcada->formula)) {
                naHumanus << QStringLiteral("%1 - %2").arg(marcada->formula).arg(marcada->descricao);
                quando = folha.quandoEQuem();
                semResposta = semResposta || !it->second.desconhecidas.isEmpty();
            }
        }
        formulas.GotoBookmark(marca);
        formulas.EnableControls();
        if (!naHumanus.isEmpty() &&
            ui::messageDialog(QStringLiteral("A folha Humanus %1 estas fórmulas marcadas do período %2 (integração %3):\r%4\r"
                                             "Exportá-las também para %5 as leva a uma segunda folha. Continuar?")
                                  .arg(semResposta ? QStringLiteral("pode guardar (ela não respondeu a uma integração do período)")
                                                   : QStringLiteral("guarda"),
                                       edtPeriodo->text().trimmed(), quando, naHumanus.join(u'\r'),
                                       online ? QStringLiteral("a tabela da folha") : QStringLiteral("o arquivo")),
                              mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
            return;
    }
    // The file's bytes are made inside the transaction and written only once
    // it committed: a refusal or a failure leaves a file of that name as it was.
    QBuffer conteudo;
    QStringList defasadas;
    QString semCpf;
    session::FimTransacao fim;
    avulsasAceitas_.clear();
    for (;;) {
        QString pergunta;
        QStringList avulsas;
        {
            ui::HourglassCursor ampulheta;
            // The files are made in a transaction too: its write turn keeps
            // the figures checked from being paid over while the file is
            // written.
            fim = session::emTransacao(*dmConexao, [&] {
                defasadas = motor_->ConfereExportacao();
                if (!defasadas.isEmpty())
                    return false;
                try {
                    if (online) {
                        try {
                            produzEntradas(vencimento, lancamento, nullptr);
                        } catch (const commissions::EAvulsasNaFolha& e) {
                            pergunta = e.Message;
                            avulsas = e.chaves;
                            return false;
                        }
                        return true;
                    }
                    layoutFolha_ = commissions::leLayoutFolha(*dmConexao);
                    conteudo.close();
                    conteudo.setData(QByteArray());
                    conteudo.open(QIODevice::WriteOnly);
                    try {
                        produzEntradas(vencimento, lancamento, &conteudo);
                    } catch (const commissions::ECpfFolha&) {
                        throw;
                    } catch (const commissions::EVerbaFolha&) {
                        throw;
                    } catch (const EAbort&) {
                        throw;
                    } catch (const std::exception&) {
                        // Any other failure of the file is said without a reason.
                        throw Exception(QString());
                    }
                } catch (const commissions::ECpfFolha& e) {
                    semCpf = e.Message;
                    return false;
                }
                return true;
            });
        }
        if (pergunta.isEmpty())
            break;
        // Asked with the write turn given back and nothing written; the
        // export made again decides once more inside its write, so a row that
        // came meanwhile is asked about too.
        if (ui::messageDialog(pergunta, mtConfirmation, {mbYes, mbNo}) != mrYes)
            return;
        avulsasAceitas_ = avulsas;
    }
    QString arquivoNaoGravado, semRegistro;
    if (!online && fim.gravada && defasadas.isEmpty() && semCpf.isEmpty()) {
        arquivoNaoGravado = commissions::gravaArquivoFolha(edtArqFolha->text(), conteudo.data());
        // The file in place, the schemes it holds are put on record, so a send
        // of them to another payroll asks first.
        if (arquivoNaoGravado.isEmpty()) {
            const session::FimTransacao registro = session::emTransacao(*dmConexao, [&] {
                for (const FormulaMarcada& m : std::as_const(noArquivo_))
                    commissions::registraArquivoFolha(*dmConexao, *Aplicacao, motor_->periodoResultado().toInt(), m.empresa,
                                                      m.revenda, m.formula, iLcTipo == kArquivoCsv, edtArqFolha->text());
                return true;
            });
            if (!registro.gravada)
                semRegistro = QStringLiteral("\rO registro de que estas fórmulas foram para o arquivo não pôde ser gravado (%1): "
                                             "a Integração Humanus não perguntará antes de enviá-las.")
                                  .arg(registro.erro.isEmpty() ? QStringLiteral("a conexão com o servidor caiu")
                                                               : session::textoParaUsuario(registro.erro));
        }
    }
    if (!defasadas.isEmpty()) {
        ui::messageDialog(motor_->RecusaExportacao(defasadas).message, mtWarning, {mbOK});
    } else if (!semCpf.isEmpty()) {
        // Alike on every target: nothing went anywhere.
        ui::messageDialog(semCpf, mtWarning, {mbOK});
    } else if (fim.desconhecido && !online) {
        // The file was not put in place: that much is known.
        ui::messageDialog(kArquivoIncerto.arg(edtArqFolha->text()) + fim.erro, mtError, {mbOK});
    } else if (fim.desconhecido) {
        // The rows may be stored: exporting the period again replaces what
        // this export wrote (see MetadadosOnline).
        ui::messageDialog(kExportacaoIncerta + fim.erro, mtError, {mbOK});
    } else if (!arquivoNaoGravado.isEmpty()) {
        ui::messageDialog(arquivoNaoGravado, mtError, {mbOK});
    } else if (!fim.gravada) {
        const QString motivo = fim.erro.isEmpty() ? QString() : kFimLinhaFolha + session::textoParaUsuario(fim.erro);
        ui::messageDialog((online ? QStringLiteral("Erro na Atualização Online !") : QStringLiteral("Erro na Geração do Arquivo")) +
                              motivo,
                          mtError, {mbOK});
    } else if (online) {
        ExibeConclusao(QStringLiteral("Atualização Online Efetuada com Sucesso !") +
                       (retiradas_.isEmpty() ? QString() : u'\r' + kRetiradas.arg(retiradas_.join(u'\r'))) +
                       textoNaoEnviadas(naoEnviadas_) + cpfsDaFolha_.deFora());
    } else {
        // The file is named by the kind the user chose.
        const QString nome = iLcTipo == kArquivoCsv ? QStringLiteral("Arquivo CSV") : QStringLiteral("Arquivo Texto");
        ui::messageDialog(QStringLiteral("%1 [%2] gerado.").arg(nome, edtArqFolha->text()) +
                              textoNaoEnviadas(naoEnviadas_) + cpfsDaFolha_.deFora() + semRegistro,
                          mtInformation, {mbOK});
    }
}

void TfrmCalculoComissao::produzEntradas(TDateTime vencimento, TDateTime lancamento, QIODevice* arquivo)
{
    const bool online = !arquivo;
    TClientDataSet& regras = motor_->cdsRegraComissao;
    TClientDataSet& formulas = motor_->cdsFormula;
    fPvArqFolha = arquivo;
    bPvArquivoCsv = iLcTipo == kArquivoCsv;
    metadados_.reset();
    retiradas_.clear();
    naoEnviadas_.clear();
    noArquivo_.clear();
    cpfsDaFolha_ = {};
    // A Verba the files' layout cannot carry whole is refused by every target.
    cpfsDaFolha_.defineCampoVerba(commissions::larguraVerbaFolha(*dmConexao));
    struct Limpa {
        TfrmCalculoComissao* tela;
        ~Limpa()
        {
            tela->fPvArqFolha = nullptr;
            tela->metadados_.reset();
        }
    } limpa{this};

    // Each scheme is restricted to its rows and the display filter put back
    // as it was found, so the schemes after it, the grid and the next export
    // see the rows this one saw: a text file and a CSV file exported one
    // after the other hold the same entries.
    const QString filtro = regras.Filter();
    const bool filtrado = regras.Filtered();
    try {
        if (formulas.Active()) {
            for (formulas.First(); !formulas.Eof(); formulas.Next()) {
                const std::optional<FormulaMarcada> marcada = formulaMarcada(formulas);
                if (!marcada)
                    continue;
                const auto& [empresa, revenda, formula, descricao] = *marcada;
                // Decided inside the export's transaction, from what the
                // result holds of the scheme (see decisaoFolha).
                const DecisaoFolha decisao = decisaoFolha(empresa, revenda, formula, online);
                if (decisao == DecisaoFolha::Retira)
                    metadadosDaExportacao(vencimento, lancamento)
                        .retira(motor_->periodoResultado().toInt(), empresa, revenda, formula);
                if (decisao == DecisaoFolha::Nada)
                    naoEnviadas_ << formulaNaoEnviada(empresa, revenda, formula, descricao);
                if (decisao != DecisaoFolha::Envia)
                    continue;
                if (!online)
                    noArquivo_ << *marcada;
                const QString pagamento = pagamentoDaFormula(empresa, revenda, formula, descricao);
                regras.SetFilter(filtroFormula(empresa, revenda, formula));
                regras.SetFiltered(true);
                for (regras.First(); !regras.Eof(); regras.Next()) {
                    // A salesperson without a CPF whose entry the table's
                    // earlier export of the scheme may hold is never left out
                    // unnamed: that entry would be replaced by nothing.
                    const bool substitui =
                        online &&
                        commissions::digitosCpf(regras.FieldByName(QStringLiteral("CPF")).AsString()).isEmpty() &&
                        commissions::MetadadosOnline::temExportacao(
                            *dmConexao, motor_->periodoResultado().toInt(), empresa, revenda, formula,
                            regras.FieldByName(QStringLiteral("VENDEDOR")).AsInteger());
                    // Every salesperson without a CPF and rule without a Verba
                    // is found before the export is refused, so the refusal
                    // names them all.
                    const bool cpf = cpfsDaFolha_.confere(regras, pagamento, substitui);
                    if (!cpfsDaFolha_.confereVerba(regras, pagamento, online) || !cpf || !cpfsDaFolha_.vazio())
                        continue;
                    if (online)
                        AtualizaMetadadosOnline(vencimento, lancamento);
                    else
                        ExportaLayoutFolha();
                }
                restauraFiltroRegras(filtro, filtrado);
            }
        }
    } catch (...) {
        restauraFiltroRegras(filtro, filtrado);
        throw;
    }
    if (!cpfsDaFolha_.vazio())
        throw commissions::ECpfFolha(cpfsDaFolha_.recusa(QStringLiteral("Nada foi exportado.")));
    // A scheme deleted from the register can never be ticked again: what an
    // earlier export of it wrote in the period for the dealerships exported
    // is withdrawn with this export, and named.
    if (online && metadados_) {
        std::set<std::pair<int, int>> revendas;
        for (formulas.First(); !formulas.Eof(); formulas.Next())
            if (const std::optional<FormulaMarcada> marcada = formulaMarcada(formulas))
                revendas.insert({marcada->empresa, marcada->revenda});
        const int periodo = motor_->periodoResultado().toInt();
        for (const auto& [empresa, revenda] : revendas) {
            const auto excluidas = commissions::consulta(
                *dmConexao, QStringLiteral("select distinct E.COD_COMISSAO  from MCC_EXPORTACAO_FOLHA E  where E.COD_PERIODO "
                                           "= %1   and E.EMPRESA = %2   and E.REVENDA = %3   and not exists (select 1 from "
                                           "MCC_COMISSAO C where C.EMPRESA = E.EMPRESA and C.REVENDA = E.REVENDA and "
                                           "C.COD_COMISSAO = E.COD_COMISSAO)")
                                .arg(periodo)
                                .arg(empresa)
                                .arg(revenda));
            for (excluidas->First(); !excluidas->Eof(); excluidas->Next())
                metadados_->retira(periodo, empresa, revenda, excluidas->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger());
        }
    }
    if (metadados_) {
        metadados_->grava();
        retiradas_ = metadados_->retiradas();
    }
}

QString TfrmCalculoComissao::filtroFormula(int empresa, int revenda, int formula)
{
    return QStringLiteral("EMPRESA = %1 and REVENDA = %2 and COD_COMISSAO = %3").arg(empresa).arg(revenda).arg(formula);
}

TfrmCalculoComissao::DecisaoFolha TfrmCalculoComissao::decisaoFolha(int empresa, int revenda, int formula, bool online)
{
    TClientDataSet& regras = motor_->cdsRegraComissao;
    bool tem = false, mostradas = false;
    if (regras.Active()) {
        mostradas = regras.Locate(QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO"), QVariantList{empresa, revenda, formula});
        tem = mostradas;
        if (!tem) {
            const QString filtro = regras.Filter();
            const bool filtrado = regras.Filtered();
            regras.SetFilter(filtroFormula(empresa, revenda, formula));
            regras.SetFiltered(true);
            tem = !regras.IsEmpty();
            restauraFiltroRegras(filtro, filtrado);
        }
    }
    // A scheme of the result that holds no rule row (its payment, or the
    // run that computed it, holds nothing) withdraws what it sent before.
    if (!tem)
        return online && motor_->formulaNoResultado(empresa, revenda, formula) ? DecisaoFolha::Retira
                                                                               : DecisaoFolha::Nada;
    // Rows it holds are never withdrawn for being hidden: with every row
    // hidden (all 0,00, zero rows hidden), its entries replace its earlier
    // export of the period; only a scheme never exported sends nothing then.
    if (mostradas || (online && commissions::MetadadosOnline::temExportacao(
                                    *dmConexao, motor_->periodoResultado().toInt(), empresa, revenda, formula)))
        return DecisaoFolha::Envia;
    return DecisaoFolha::Nada;
}

bool TfrmCalculoComissao::haEntradasFolha(bool online)
{
    TClientDataSet& formulas = motor_->cdsFormula;
    if (!formulas.Active())
        return false;
    formulas.CheckBrowseMode();
    for (formulas.First(); !formulas.Eof(); formulas.Next())
        if (formulas.FieldByName(QStringLiteral("EXECUTA")).AsString() == u"S" &&
            decisaoFolha(formulas.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                         formulas.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                         formulas.FieldByName(QStringLiteral("FORMULA")).AsInteger(), online) == DecisaoFolha::Envia)
            return true;
    return false;
}

bool TfrmCalculoComissao::haRetiradasFolha()
{
    TClientDataSet& formulas = motor_->cdsFormula;
    if (!formulas.Active())
        return false;
    formulas.CheckBrowseMode();
    const int periodo = motor_->periodoResultado().toInt();
    for (formulas.First(); !formulas.Eof(); formulas.Next()) {
        const int empresa = formulas.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
        const int revenda = formulas.FieldByName(QStringLiteral("REVENDA")).AsInteger();
        const int formula = formulas.FieldByName(QStringLiteral("FORMULA")).AsInteger();
        if (formulas.FieldByName(QStringLiteral("EXECUTA")).AsString() == u"S" &&
            decisaoFolha(empresa, revenda, formula, true) == DecisaoFolha::Retira &&
            commissions::MetadadosOnline::temExportacao(*dmConexao, periodo, empresa, revenda, formula))
            return true;
    }
    return false;
}

void TfrmCalculoComissao::restauraFiltroRegras(const QString& filtro, bool filtrado)
{
    TClientDataSet& regras = motor_->cdsRegraComissao;
    if (!regras.Active())
        return;
    regras.SetFilter(filtro);
    regras.SetFiltered(filtrado);
}

QString TfrmCalculoComissao::formulaNaoEnviada(int empresa, int revenda, int formula, const QString& descricao) const
{
    // A scheme the last run did not reach (ticked after it, or a run that
    // stopped before it) holds nothing of this period on the screen; one it
    // reached holds no entry the target takes (every row hidden, or none).
    const QString motivo = motor_->formulaNoResultado(empresa, revenda, formula)
                               ? QStringLiteral("nenhuma comissão a exportar")
                               : QStringLiteral("não calculada no último cálculo");
    return QStringLiteral("%1 - %2: %3").arg(formula).arg(descricao, motivo);
}

QStringList TfrmCalculoComissao::formulasNaoEnviadas(bool online)
{
    QStringList l;
    TClientDataSet& formulas = motor_->cdsFormula;
    if (!formulas.Active())
        return l;
    formulas.CheckBrowseMode();
    for (formulas.First(); !formulas.Eof(); formulas.Next()) {
        const std::optional<FormulaMarcada> m = formulaMarcada(formulas);
        if (m && decisaoFolha(m->empresa, m->revenda, m->formula, online) == DecisaoFolha::Nada)
            l << formulaNaoEnviada(m->empresa, m->revenda, m->formula, m->descricao);
    }
    return l;
}

std::optional<TfrmCalculoComissao::FormulaMarcada> TfrmCalculoComissao::formulaMarcada(TClientDataSet& formulas)
{
    if (formulas.FieldByName(QStringLiteral("EXECUTA")).AsString() != u"S")
        return std::nullopt;
    return FormulaMarcada{formulas.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                          formulas.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                          formulas.FieldByName(QStringLiteral("FORMULA")).AsInteger(),
                          formulas.FieldByName(QStringLiteral("DESCRICAO")).AsString()};
}

QString TfrmCalculoComissao::textoNaoEnviadas(const QStringList& naoEnviadas)
{
    if (naoEnviadas.isEmpty())
        return {};
    return QStringLiteral("\rEstas fórmulas marcadas não foram enviadas:\r") + naoEnviadas.join(u'\r');
}

QString TfrmCalculoComissao::pagamentoDaFormula(int empresa, int revenda, int formula, const QString& descricao) const
{
    // A scheme paid from this result sends its payment as much as one reloaded
    // paid: a salesperson it holds without a CPF is mended only by reopening.
    if (!motor_->formulaPagaNoResultado(empresa, revenda, formula))
        return {};
    return QStringLiteral("período %1, fórmula %2 - %3").arg(motor_->periodoResultado()).arg(formula).arg(descricao);
}
