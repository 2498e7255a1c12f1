// The payroll export's dialogs: the panels pnlFolha (the target), pnlDatas
// (the payroll table's two dates) and pnlArquivo (the file's name), which live
// hidden on the legend tab and are lent to a dialog while it is shown.
#include "client/commissions/CalculoComissao.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/components/TDatePicker.h"
#include "client/session/uAplicacao.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/EntryRefusals.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"

namespace {

// Room around a lent panel in its dialog.
constexpr int kMargemPainel = 1;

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
// Return and Enter in a dialog lent a panel: pressed anywhere in it (a date
// picker, the file name, a button) they press the focused button, else the
// default one, once, when the key comes up. The focus goes to that button
// first, so a field's own check on leaving runs as for a click (a date
// typed is taken; one refused, as `recusou` answers, keeps the dialog open
// on the refusal, the key doing nothing else). Held down, the key
// repeats nothing: the message that ends the export is never answered by
// the key that closed the dialog.
//
// A dialog without a default button has Return press its focused one: that
// button (`focado`) takes the focus as by Tab whenever the dialog becomes
// active, so its focus mark shows before any key is pressed.
class ReturnConfirma : public QObject {
public:
    ReturnConfirma(QDialog* dialogo, QPushButton* focado, std::function<bool()> recusou)
        : QObject(dialogo), dialogo_(dialogo), focado_(focado), recusou_(std::move(recusou))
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
        if (recusou_ && recusou_())
            return true;
        if (QApplication::focusWidget() == botao && dialogo_->isVisible())
            botao->click();
        return true;
    }

private:
    QDialog* dialogo_;
    QPushButton* focado_;
    std::function<bool()> recusou_;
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
    // A date refused by the focus leaving it is told, and the dialog stays.
    new ReturnConfirma(&dialogo, focado, [this] { return std::exchange(dataRecusada_, false); });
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
