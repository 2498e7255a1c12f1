// The payroll export of the marked schemes ("Exportar"): the target is asked
// in a dialog lent the panel pnlFolha; the payroll table takes the two dates
// of pnlDatas, the text and CSV files the name of pnlArquivo. One entry is
// produced per rule row of each marked scheme.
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

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/components/TDatePicker.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/EntryRefusals.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

namespace {

// The export kinds (the dialog's modal results).
constexpr int kFolhaOnline = 1;
constexpr int kArquivoTexto = 2;
constexpr int kArquivoCsv = 3;
constexpr int kIntegracaoHumanus = 5;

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

// The temporary name QSaveFile makes beside a file adds ".XXXXXX" to its
// name; a folder entry takes at most 255 bytes of name.
constexpr int kSufixoTemporario = 7;
constexpr int kMaximoNomeArquivo = 255;
// An in-place rewrite that failed partway: the earlier file is gone.
const QString kArquivoCortado = QStringLiteral(
    "O arquivo anterior com este nome foi sobrescrito e está incompleto: exporte de novo para gerá-lo inteiro.");

// Room around a lent panel in its dialog.
constexpr int kMargemPainel = 1;

const QString kFimLinhaFolha = QStringLiteral("\r\n");

QPushButton* botaoPainel(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// A button that closes the dialog its panel is lent to with `resultado`.
void fechaCom(QPushButton* botao, int resultado)
{
    QObject::connect(botao, &QPushButton::clicked, botao, [botao, resultado] {
        if (auto* d = qobject_cast<QDialog*>(botao->window()))
            d->done(resultado);
    });
}

// Writes the export's file: beside its target under a temporary name, put in
// place whole. In a folder that takes no new name (read-only) an existing
// file the user may write is rewritten in place instead (the bytes are all
// made before, so only a failure of the disk itself can leave it part
// written, and that is said). The failure's sentence, empty when the file
// was written.
QString gravaArquivoFolha(const QString& nome, const QByteArray& bytes)
{
    const QString caminho = os::mapPath(nome);
    QSaveFile arquivo(caminho);
    // A name so long that the temporary one (the name and ".XXXXXX") passes
    // what a folder entry takes has no temporary name beside it either.
    const bool cabeTemporario =
        QFile::encodeName(QFileInfo(caminho).fileName()).size() + kSufixoTemporario <= kMaximoNomeArquivo;
    if (cabeTemporario && arquivo.open(QIODevice::WriteOnly)) {
        if (arquivo.write(bytes) != bytes.size() || !arquivo.commit())
            return data::fileNotWrittenMessage(nome, arquivo.errorString());
        return {};
    }
    // No temporary name beside it: the existing file, rewritten in place.
    QFile existente(caminho);
    if (!existente.exists() || !existente.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("Não foi possível criar o arquivo [%1]: %2")
            .arg(nome, data::fileFailureReason(existente.exists() || !cabeTemporario ? existente.errorString()
                                                                                     : arquivo.errorString()));
    if (existente.write(bytes) != bytes.size() || !existente.flush())
        return data::fileNotWrittenMessage(nome, existente.errorString()) + u'\r' + kArquivoCortado;
    existente.close();
    return {};
}

// Return and Enter in a dialog lent a panel: pressed anywhere in it (a date
// picker, the file name, a button) they press the focused button, else the
// default one, once, when the key comes up. The focus goes to that button
// first, so a field's own check on leaving runs as for a click (a date
// typed is taken; one refused keeps the dialog open). Held down, the key
// repeats nothing: the message that ends the export is never answered by
// the key that closed the dialog.
//
// A dialog without a default button has Return press its focused one: that
// button (`focado`) takes the focus as by Tab whenever the dialog becomes
// active, so its focus mark shows before any key is pressed.
class ReturnConfirma : public QObject {
public:
    ReturnConfirma(QDialog* dialogo, QPushButton* focado)
        : QObject(dialogo), dialogo_(dialogo), focado_(focado)
    {
        qApp->installEventFilter(this);
    }
    ~ReturnConfirma() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (alvo == dialogo_ && e->type() == QEvent::WindowActivate && focado_) {
            // Only a Tab key sets the window's keyboard-focus mark itself.
            dialogo_->setAttribute(Qt::WA_KeyboardFocusChange);
            if (!dialogo_->focusWidget())
                focado_->setFocus(Qt::TabFocusReason);
            focado_->update();
            return false;
        }
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
            (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w || w->window() != dialogo_)
            return false;
        if (e->type() == QEvent::KeyPress) {
            if (!k->isAutoRepeat())
                armado_ = true;
            return true;
        }
        if (k->isAutoRepeat() || !armado_)
            return true;
        armado_ = false;
        QPushButton* botao = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (!botao || botao->window() != dialogo_) {
            botao = nullptr;
            for (QPushButton* b : dialogo_->findChildren<QPushButton*>())
                if (b->isDefault() && b->isVisible() && b->isEnabled())
                    botao = b;
        }
        if (!botao)
            return true;
        botao->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() == botao && dialogo_->isVisible())
            botao->click();
        return true;
    }

private:
    QDialog* dialogo_;
    QPushButton* focado_;
    bool armado_ = false;
};

QGroupBox* grupoPainel(const QString& nome, const QString& titulo, QWidget* pai)
{
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(nome);
    return g;
}

}  // namespace

// ---------------------------------------------------------------------------
// The panels

void TfrmCalculoComissao::montaExportacao()
{
    QLayout* legenda = tabLegenda->layout();

    pnlFolha = new QFrame(tabLegenda);
    pnlFolha->setObjectName(QStringLiteral("pnlFolha"));
    pnlFolha->setFixedSize(260, 166);
    auto* folha = new QVBoxLayout(pnlFolha);
    folha->setContentsMargins(12, 12, 12, 12);
    btnFolhaOnline = botaoPainel(QStringLiteral("btnFolhaOnline"), QStringLiteral("Metadados On Line"), pnlFolha);
    btnFolhaTexto = botaoPainel(QStringLiteral("btnFolhaTexto"), QStringLiteral("Arquivo Texto"), pnlFolha);
    btnFolhaCSV = botaoPainel(QStringLiteral("btnFolhaCSV"), QStringLiteral("Arquivo CSV"), pnlFolha);
    btnHumanusWebServ = botaoPainel(QStringLiteral("btnHumanusWebServ"), QStringLiteral("Integração Humanus"), pnlFolha);
    for (QPushButton* b : {btnFolhaOnline, btnFolhaTexto, btnFolhaCSV, btnHumanusWebServ}) {
        b->setMinimumHeight(30);
        folha->addWidget(b);
    }
    fechaCom(btnFolhaOnline, kFolhaOnline);
    fechaCom(btnFolhaTexto, kArquivoTexto);
    fechaCom(btnFolhaCSV, kArquivoCsv);
    // The web integration runs on the click; the dialog then ends the export.
    connect(btnHumanusWebServ, &QPushButton::clicked, this, [this] {
        ui::guarded([this] { btnHumanusWebServClick(); });
        if (auto* d = qobject_cast<QDialog*>(btnHumanusWebServ->window()))
            d->done(kIntegracaoHumanus);
    });

    pnlDatas = new QFrame(tabLegenda);
    pnlDatas->setObjectName(QStringLiteral("pnlDatas"));
    pnlDatas->setFixedSize(300, 150);
    auto* datas = new QVBoxLayout(pnlDatas);
    datas->setContentsMargins(10, 8, 10, 8);
    auto* linhaDatas = new QHBoxLayout;
    QGroupBox* grpVencimento = grupoPainel(QStringLiteral("grpDtaVencimento"), QStringLiteral("Data de Vencimento"), pnlDatas);
    edtDtaVencimento = new TDatePicker(grpVencimento);
    edtDtaVencimento->setObjectName(QStringLiteral("edtDtaVencimento"));
    edtDtaVencimento->AllowNoDate = true;
    (new QVBoxLayout(grpVencimento))->addWidget(edtDtaVencimento);
    QGroupBox* grpLancamento = grupoPainel(QStringLiteral("grpDtaLancamento"), QStringLiteral("Data de Lançamento"), pnlDatas);
    edtDtaLancamento = new TDatePicker(grpLancamento);
    edtDtaLancamento->setObjectName(QStringLiteral("edtDtaLancamento"));
    edtDtaLancamento->AllowNoDate = true;
    (new QVBoxLayout(grpLancamento))->addWidget(edtDtaLancamento);
    // A text that is no date is refused aloud on leaving the picker, and the
    // picker is left empty, never back on the date it held before.
    for (TDatePicker* picker : {edtDtaVencimento, edtDtaLancamento})
        picker->OnDateConvertError = [this](QObject*, const QString&, TDateTime&, bool& raise) {
            dataRecusada_ = true;
            raise = true;
        };
    linhaDatas->addWidget(grpVencimento);
    linhaDatas->addWidget(grpLancamento);
    datas->addLayout(linhaDatas);
    datas->addStretch();
    auto* botoesDatas = new QHBoxLayout;
    btnOkDatas = botaoPainel(QStringLiteral("btnOkDatas"), QStringLiteral("OK"), pnlDatas);
    btnOkDatas->setDefault(true);
    btnCancelaDatas = botaoPainel(QStringLiteral("btnCancelaDatas"), QStringLiteral("Cancelar"), pnlDatas);
    botoesDatas->addStretch();
    botoesDatas->addWidget(btnOkDatas);
    botoesDatas->addWidget(btnCancelaDatas);
    datas->addLayout(botoesDatas);
    fechaCom(btnOkDatas, mrOk);
    fechaCom(btnCancelaDatas, mrCancel);

    pnlArquivo = new QFrame(tabLegenda);
    pnlArquivo->setObjectName(QStringLiteral("pnlArquivo"));
    pnlArquivo->setFixedSize(460, 120);
    auto* arquivo = new QVBoxLayout(pnlArquivo);
    arquivo->setContentsMargins(10, 8, 10, 8);
    QGroupBox* grpArquivo = grupoPainel(QStringLiteral("grpArqFolha"), QStringLiteral("Arquivo "), pnlArquivo);
    auto* linhaArquivo = new QHBoxLayout(grpArquivo);
    edtArqFolha = new QLineEdit(grpArquivo);
    edtArqFolha->setObjectName(QStringLiteral("edtArqFolha"));
    edtArqFolha->setToolTip(QStringLiteral("Arquivo texto"));
    btnExplora = new QToolButton(grpArquivo);
    btnExplora->setObjectName(QStringLiteral("btnExplora"));
    btnExplora->setText(QStringLiteral("..."));
    linhaArquivo->addWidget(edtArqFolha);
    linhaArquivo->addWidget(btnExplora);
    arquivo->addWidget(grpArquivo);
    auto* botoesArquivo = new QHBoxLayout;
    btnOkArquivo = botaoPainel(QStringLiteral("btnOkArquivo"), QStringLiteral("OK"), pnlArquivo);
    btnOkArquivo->setDefault(true);
    btnCancelaArquivo = botaoPainel(QStringLiteral("btnCancelaArquivo"), QStringLiteral("Cancelar"), pnlArquivo);
    botoesArquivo->addStretch();
    botoesArquivo->addWidget(btnOkArquivo);
    botoesArquivo->addWidget(btnCancelaArquivo);
    arquivo->addLayout(botoesArquivo);
    fechaCom(btnOkArquivo, mrOk);
    fechaCom(btnCancelaArquivo, mrCancel);
    connect(btnExplora, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnExploraClick(); }); });

    for (QFrame* p : {pnlFolha, pnlDatas, pnlArquivo}) {
        p->hide();
        legenda->addWidget(p);
    }
}

TModalResult TfrmCalculoComissao::dialogoPainel(QFrame* painel, const QString& titulo)
{
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("frm") + painel->objectName().mid(3));
    dialogo.setWindowTitle(titulo);
    dialogo.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dialogo.setFixedSize(painel->size() + QSize(2 * kMargemPainel, 2 * kMargemPainel));
    // A caption wider than the panel widens the dialog; the panel stands in its middle.
    ui::fitToCaption(dialogo);
    const QSize tamanho = dialogo.size();
    if (const QScreen* tela = screen()) {
        const QRect area = tela->geometry();
        dialogo.move(area.left() + area.width() / 2 - tamanho.width() / 2,
                     area.top() + area.height() / 2 - tamanho.height() / 2);
    }
    QWidget* anterior = painel->parentWidget();
    QLayout* layoutAnterior = anterior ? anterior->layout() : nullptr;
    painel->setParent(&dialogo);
    painel->move((tamanho.width() - painel->width()) / 2, kMargemPainel);
    painel->show();
    // The panel goes back hidden to its place however the dialog ends.
    struct Devolve {
        QFrame* painel;
        QWidget* pai;
        QLayout* layout;
        ~Devolve()
        {
            painel->hide();
            painel->setParent(pai);
            if (layout)
                layout->addWidget(painel);
        }
    } devolve{painel, anterior, layoutAnterior};
    // A panel without a default button (the target's) has Return press the
    // focused one, its first button to begin with.
    const QList<QPushButton*> botoes = painel->findChildren<QPushButton*>();
    QPushButton* focado = nullptr;
    if (!botoes.isEmpty() && std::none_of(botoes.cbegin(), botoes.cend(), [](QPushButton* b) { return b->isDefault(); })) {
        focado = botoes.first();
        focado->setFocus(Qt::TabFocusReason);
        dialogo.setAttribute(Qt::WA_KeyboardFocusChange);
    }
    new ReturnConfirma(&dialogo, focado);
    return ui::dialogs().showModal(&dialogo);
}

bool TfrmCalculoComissao::datasDaExportacao(TDateTime& vencimento, TDateTime& lancamento)
{
    const auto leDia = [](const TDatePicker* picker, TDateTime& dia) {
        const QString t = picker->Edit()->Text();
        dia = 0;
        if (QString(t).remove(u'/').trimmed().isEmpty())
            return true;
        if (TryStrToDate(t, dia) && YearOf(dia) >= data::kFirstYear)
            return true;
        ui::messageDialog(TryStrToDate(t, dia) ? data::dateBefore1900Message(t.trimmed())
                                               : data::conversionMessage(data::ConversionFailure::Date, t.trimmed()),
                          mtWarning, {mbOK});
        return false;
    };
    for (;;) {
        dataRecusada_ = false;
        if (dialogoPainel(pnlDatas, QStringLiteral("Datas para Exportação Folha Online")) != mrOk)
            return false;
        // The picker left with a text it refused said so, and shows it empty:
        // the panel again rather than the processing date in its place.
        TDateTime diaVencimento = 0, diaLancamento = 0;
        if (dataRecusada_ || !leDia(edtDtaVencimento, diaVencimento) || !leDia(edtDtaLancamento, diaLancamento))
            continue;
        const TDateTime agora = TimeOf(Now());
        const TDateTime processamento = DateOf(Aplicacao->DataProcessamento());
        vencimento = (diaVencimento > 0 ? diaVencimento : processamento) + agora;
        lancamento = (diaLancamento > 0 ? diaLancamento : processamento) + agora;
        return true;
    }
}

void TfrmCalculoComissao::btnExploraClick()
{
    ui::FileDialogRequest pedido;
    pedido.save = true;
    pedido.title = QStringLiteral("Salvar");
    pedido.defaultExt = QStringLiteral("*.txt");
    pedido.fileName = edtArqFolha->text();
    const QString nome = ui::saveFileDialog(pedido);
    if (!nome.isEmpty())
        edtArqFolha->setText(nome);
}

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
    QString arquivoNaoGravado;
    if (!online && fim.gravada && defasadas.isEmpty() && semCpf.isEmpty())
        arquivoNaoGravado = gravaArquivoFolha(edtArqFolha->text(), conteudo.data());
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
        ui::messageDialog(QStringLiteral("Atualização Online Efetuada com Sucesso !") +
                              (retiradas_.isEmpty() ? QString() : u'\r' + kRetiradas.arg(retiradas_.join(u'\r'))) +
                              textoNaoEnviadas(naoEnviadas_) + cpfsDaFolha_.deFora(),
                          mtInformation, {mbOK});
    } else {
        // The file is named by the kind the user chose.
        const QString nome = iLcTipo == kArquivoCsv ? QStringLiteral("Arquivo CSV") : QStringLiteral("Arquivo Texto");
        ui::messageDialog(QStringLiteral("%1 [%2] gerado.").arg(nome, edtArqFolha->text()) +
                              textoNaoEnviadas(naoEnviadas_) + cpfsDaFolha_.deFora(),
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
    cpfsDaFolha_ = {};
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
                const QString pagamento = pagamentoDaFormula(empresa, revenda, formula, descricao);
                // Rows the table's earlier export of the scheme may hold are
                // replaced: none of its salespeople is left out unnamed.
                const bool substitui = online && commissions::MetadadosOnline::temExportacao(
                                                     *dmConexao, motor_->periodoResultado().toInt(), empresa, revenda, formula);
                regras.SetFilter(filtroFormula(empresa, revenda, formula));
                regras.SetFiltered(true);
                for (regras.First(); !regras.Eof(); regras.Next()) {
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
