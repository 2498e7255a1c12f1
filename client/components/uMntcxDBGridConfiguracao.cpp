/*
 * Keeps numbered configurations of a grid: the user can apply one to the grid, import the grid's
 * present state into a row, or change colours, value captions and group footers. The rows live in
 * cdsConfiguracao, fed by local providers or by remote ones, and the state travels as bytes in the
 * CONFIGURACAO field. A post is completed and checked in BeforePost and sent on in AfterPost; a
 * delete is sent at once as well. cxGridConfiguracao is the grid being configured; it may be null,
 * and the handlers check for that before using it.
 */
#include "client/components/uMntcxDBGridConfiguracao.h"

#include "client/components/TDBEditNumero.h"
#include "client/session/GravacaoServidor.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "client/components/GradeKit.h"

namespace {

constexpr int kLarguraPainelDireito = 293;
// Name of the dynamic property in which each swatch carries its colour; pintaCor writes it and
// corDe reads it.
constexpr char kPropriedadeCor[] = "corSwatch";
// sdsConfiguracaoAfterOpen marks these fields as the key that finds a row on the server. Without
// CONTADOR, an update would match all the configurations of the same user, unit and grid.
const QStringList kCamposChave = {QStringLiteral("USUARIO"), QStringLiteral("NOME_UNIT"), QStringLiteral("NOME_GRID"),
                                  QStringLiteral("CONTADOR")};

// The group-footer modes in the order of the summary list.
constexpr ui::GridGroupFooterMode kModosRodapeGrupo[] = {ui::GridGroupFooterMode::Never, ui::GridGroupFooterMode::Always,
                                                     ui::GridGroupFooterMode::WhenExpanded};

}  // namespace

// The datasets and their events are wired before the widgets exist. That works because
// dtsCadastroDataChange, which touches widgets, returns while the dataset is closed.
TfrmMntcxDBGridConfiguracao::TfrmMntcxDBGridConfiguracao(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmMntcxDBGridConfiguracao"));
    setWindowTitle(QStringLiteral("Configurações da Grade"));
    resize(599, 359);

    for (TSQLDataSet* sds : {&sdsConfiguracao, &sdsAux}) {
        sds->NoMetadata = true;
        // -1 sets no limit on blob size, so a long CONFIGURACAO is not cut short.
        sds->MaxBlobSize = -1;
    }
    for (TSQLDataSetProvider* dsp : {&dspConfiguracao, &dspAux}) {
        // The server row is found by its key fields alone, so a change somebody else made to
        // another column does not cause a refusal.
        dsp->UpdateMode = upWhereKeyOnly;
        dsp->AllowCommandText = true;
    }
    cdsConfiguracao.Provider = &dspConfiguracao;
    cdsAux.Provider = &dspAux;
    sdsConfiguracao.AfterOpen = [this](TClientDataSet& ds) { sdsConfiguracaoAfterOpen(ds); };
    cdsConfiguracao.BeforePost = [this](TClientDataSet&) { cdsConfiguracaoBeforePost(); };
    cdsConfiguracao.AfterPost = [this](TClientDataSet&) { cdsConfiguracaoAfterPost(); };
    cdsConfiguracao.AfterDelete = [this](TClientDataSet&) { cdsConfiguracaoAfterDelete(); };
    cdsConfiguracao.AfterCancel = [this](TClientDataSet&) { cdsConfiguracaoAfterCancel(); };
    // FindField gives null for an absent column where FieldByName would raise, so a result without
    // one of them still opens.
    cdsConfiguracao.AfterOpen = [](TClientDataSet& ds) {
        if (TField* f = ds.FindField(QStringLiteral("CONTADOR")))
            f->SetDisplayLabel(QStringLiteral("Cód."));
        if (TField* f = ds.FindField(QStringLiteral("DES_CONFIGURACAO")))
            f->SetDisplayLabel(QStringLiteral("Descrição"));
    };
    // A refused row keeps its change; the form says why, in the user's words,
    // once the apply ends.
    cdsConfiguracao.OnReconcileError = [this](TClientDataSet& ds, EReconcileError& e, TUpdateKind, TReconcileAction& a) {
        // Only the first refusal of an apply is kept; aplicaAlteracoes clears the text before each
        // one. raSkip leaves the refused change pending, which is what lets the user correct it or
        // cancel it afterwards.
        if (erroAplicacao_.isEmpty())
            erroAplicacao_ = session::textoParaUsuario(e.Message, &ds);
        a = raSkip;
    };
    dtsCadastro.SetDataSet(&cdsConfiguracao);
    // A null field stands for a change of record or of the row as a whole; edits to a single field
    // are passed over.
    dtsCadastro.OnDataChange = [this](TDataSource&, TField* f) {
        if (!f)
            dtsCadastroDataChange();
    };
    montaTela();
    montaConfiguracoes();
}

// The child widgets and the table model are deleted by the base class, after this class's own
// datasets are gone, so their ties to cdsConfiguracao are cut here first.
TfrmMntcxDBGridConfiguracao::~TfrmMntcxDBGridConfiguracao()
{
    modeloGeral_->SetDataSet(nullptr);
    dtsCadastro.SetDataSet(nullptr);
}

// Sets the local providers again as well as the connection, so it also works after conectaDataSnap
// had pointed the datasets at the remote ones.
void TfrmMntcxDBGridConfiguracao::conectaClienteServidor(TSQLConnection* conexao)
{
    sdsConfiguracao.SetSQLConnection(conexao);
    sdsAux.SetSQLConnection(conexao);
    cdsConfiguracao.Provider = &dspConfiguracao;
    cdsAux.Provider = &dspAux;
}

// The datasets are closed first because the assignments below free the remote providers of an
// earlier call, which the datasets could still be using. The providers are members since the
// datasets hold only plain pointers to them.
void TfrmMntcxDBGridConfiguracao::conectaDataSnap(const TDSProviderConnection& servidor)
{
    cdsConfiguracao.Close();
    cdsAux.Close();
    remotoConfiguracao_ = std::make_unique<TRemoteProvider>(servidor, QStringLiteral("dspConfigGrade"));
    remotoAux_ = std::make_unique<TRemoteProvider>(servidor, QStringLiteral("dspConfigGradeAux"));
    cdsConfiguracao.Provider = remotoConfiguracao_.get();
    cdsAux.Provider = remotoAux_.get();
}

// ---- Layout -------------------------------------------------------------------

void TfrmMntcxDBGridConfiguracao::montaTela()
{
    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(4, 4, 4, 4);

    modeloGeral_ = new TDataSetTableModel(this);
    modeloGeral_->SetColumns({QStringLiteral("CONTADOR"), QStringLiteral("DES_CONFIGURACAO")});
    modeloGeral_->SetReadOnly(true);
    modeloGeral_->SetDataSet(&cdsConfiguracao);
    grdGeral = new QTableView(this);
    grdGeral->setObjectName(QStringLiteral("grdGeral"));
    grdGeral->setModel(modeloGeral_);
    grdGeral->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdGeral->setSelectionMode(QAbstractItemView::SingleSelection);
    grdGeral->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGeral->verticalHeader()->hide();
    grdGeral->horizontalHeader()->setStretchLastSection(false);
    // Widths are given again after each reset of the model, when the header may have rebuilt its
    // sections. Column 0 is CONTADOR and column 1 DES_CONFIGURACAO, in the order set above.
    connect(modeloGeral_, &QAbstractItemModel::modelReset, this, [this] {
        grdGeral->setColumnWidth(0, 30);
        grdGeral->setColumnWidth(1, 228);
    });
    // This and the next connection keep list and dataset on the same row, and the comparisons stop
    // them from calling each other for ever. A click on row 4 with the dataset on row 2 moves the
    // dataset to 4; the signal that follows finds the list already on 4 and ends there. The
    // selection model belongs to the model set above, so setModel has to come first.
    connect(grdGeral->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid() && i.row() != modeloGeral_->CurrentRow())
                    ui::guarded([&] { modeloGeral_->SetCurrentRow(i.row()); });
            });
    connect(modeloGeral_, &TDataSetTableModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && grdGeral->currentIndex().row() != row)
            grdGeral->setCurrentIndex(modeloGeral_->index(row, 0));
    });
    connect(grdGeral, &QTableView::doubleClicked, this, [this] { ui::guarded([this] { grdGeralDblClick(); }); });
    principal->addWidget(grdGeral, 1);

    auto* direito = new QWidget(this);
    direito->setObjectName(QStringLiteral("pnlDireito"));
    direito->setFixedWidth(kLarguraPainelDireito);
    auto* col = new QVBoxLayout(direito);
    col->setContentsMargins(4, 0, 0, 0);
    lblCodigo = new QLabel(QStringLiteral("Código"), direito);
    edtCodConfiguracao = new TDBEditNumero(direito);
    edtCodConfiguracao->setObjectName(QStringLiteral("edtCodConfiguracao"));
    edtCodConfiguracao->setMaxLength(3);
    edtCodConfiguracao->SetMascaraEdicao(QStringLiteral("##0"));
    edtCodConfiguracao->DecimalPlaces = 0;
    edtCodConfiguracao->ShowButton = false;
    edtCodConfiguracao->SetDataSource(&dtsCadastro);
    edtCodConfiguracao->SetDataField(QStringLiteral("CONTADOR"));
    edtCodConfiguracao->setFixedWidth(60);
    lblDescricao = new QLabel(QStringLiteral("Descrição"), direito);
    edtDesConfiguracao = new TDBEdit(direito);
    edtDesConfiguracao->setObjectName(QStringLiteral("edtDesConfiguracao"));
    edtDesConfiguracao->setMaxLength(60);
    edtDesConfiguracao->SetDataSource(&dtsCadastro);
    edtDesConfiguracao->SetDataField(QStringLiteral("DES_CONFIGURACAO"));
    auto* lblObs = new QLabel(QStringLiteral("Observações"), direito);
    mmoObservacao = new TDBMemo(direito);
    mmoObservacao->setObjectName(QStringLiteral("mmoObservacao"));
    mmoObservacao->SetDataSource(&dtsCadastro);
    mmoObservacao->SetDataField(QStringLiteral("OBSERVACAO"));
    // Makes a button whose click runs the given member function inside ui::guarded. The inner
    // lambda copies acao because it outlives this function, and the captions go through fromUtf8
    // because they hold accented letters.
    auto botao = [&](const char* nome, const char* texto, void (TfrmMntcxDBGridConfiguracao::*acao)()) {
        auto* b = new QPushButton(QString::fromUtf8(texto), direito);
        b->setObjectName(QLatin1String(nome));
        connect(b, &QPushButton::clicked, this, [this, acao] { ui::guarded([&] { (this->*acao)(); }); });
        return b;
    };
    btnImpGrid = botao("btnImpGrid", "Importar configuração atual da grade", &TfrmMntcxDBGridConfiguracao::btnImpGridClick);
    btnAbrirConfiguracao = botao("btnAbrirConfiguracao", "Aplicar a configuração à grade",
                                 &TfrmMntcxDBGridConfiguracao::btnAbrirConfiguracaoClick);
    btnLimparConfiguracao = botao("btnLimparConfiguracao", "Limpar configuração",
                                  &TfrmMntcxDBGridConfiguracao::btnLimparConfiguracaoClick);
    btnLimparConfiguracao->setToolTip(QStringLiteral("Restaura a configuração da grade original do programa"));
    btnOutrasConfiguracoes = botao("btnOutrasConfiguracoes", "Outras Configurações",
                                   &TfrmMntcxDBGridConfiguracao::btnOutrasConfiguracoesClick);
    mmoPadrao = new QPlainTextEdit(direito);
    mmoPadrao->setObjectName(QStringLiteral("mmoPadrao"));
    mmoPadrao->setReadOnly(true);
    mmoPadrao->setPlainText(QStringLiteral("Os campos de descrição e código da configuração \npadrão não podem ser modificados."));
    mmoPadrao->setFixedHeight(3 * mmoPadrao->fontMetrics().lineSpacing() + 10);
    mmoPadrao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoPadrao->hide();
    navGeral = new TDBNavigator(direito);
    navGeral->setObjectName(QStringLiteral("navGeral"));
    navGeral->SetDataSource(&dtsCadastro);
    navGeral->OnClick = [this](TDBNavigator&, TNavigateBtn b) { navGeralClick(b); };

    for (QWidget* w : std::initializer_list<QWidget*>{lblCodigo, edtCodConfiguracao, lblDescricao, edtDesConfiguracao,
                                                      lblObs})
        col->addWidget(w);
    // The memo alone has a stretch factor, so it takes the spare height while the other controls
    // keep theirs.
    col->addWidget(mmoObservacao, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{btnImpGrid, btnAbrirConfiguracao, btnLimparConfiguracao,
                                                      btnOutrasConfiguracoes, mmoPadrao, navGeral})
        col->addWidget(w);
    principal->addWidget(direito);
}

// Adds a colour swatch and its label as one row of the parent's grid. The parent must already have
// a QGridLayout, since the cast is not checked. The event filter is what makes the swatch paint
// and answer clicks.
QFrame* TfrmMntcxDBGridConfiguracao::novaAmostra(const QString& nome, const QString& rotulo, QWidget* pai, int linha)
{
    auto* grade = static_cast<QGridLayout*>(pai->layout());
    auto* amostra = new QFrame(pai);
    amostra->setObjectName(nome);
    amostra->setFrameShape(QFrame::Box);
    amostra->setFixedSize(24, 18);
    amostra->setCursor(Qt::PointingHandCursor);
    amostra->setAutoFillBackground(true);
    amostra->installEventFilter(this);
    pintaCor(amostra, clDefault);
    grade->addWidget(amostra, linha, 0);
    grade->addWidget(new QLabel(rotulo, pai), linha, 1);
    return amostra;
}

// Builds the settings panel as a hidden child of the form; btnOutrasConfiguracoesClick lends it to
// a dialog for as long as that is open.
void TfrmMntcxDBGridConfiguracao::montaConfiguracoes()
{
    pnlConfiguracoes = new QWidget(this);
    pnlConfiguracoes->setObjectName(QStringLiteral("pnlConfiguracoes"));
    pnlConfiguracoes->resize(300, 260);
    auto* col = new QVBoxLayout(pnlConfiguracoes);
    gbCores = new QGroupBox(QStringLiteral(" Cores "), pnlConfiguracoes);
    gbCores->setLayout(new QGridLayout);
    pnlCorCabecalho = novaAmostra(QStringLiteral("pnlCorCabecalho"), QStringLiteral("Cabeçalho"), gbCores, 0);
    pnlCorGrupo = novaAmostra(QStringLiteral("pnlCorGrupo"), QStringLiteral("Grupo"), gbCores, 1);
    pnlCorLinhaDetalhe = novaAmostra(QStringLiteral("pnlCorLinhaDetalhe"), QStringLiteral("Linha Detalhe"), gbCores, 2);
    pnlCorTotais = novaAmostra(QStringLiteral("pnlCorTotais"), QStringLiteral("Totais"), gbCores, 3);
    col->addWidget(gbCores);

    gbGrafico = new QGroupBox(QStringLiteral("Gráfico"), pnlConfiguracoes);
    auto* g = new QHBoxLayout(gbGrafico);
    g->addWidget(new QLabel(QStringLiteral("Legenda de Valor"), gbGrafico));
    cbxGrafPosValLegenda = new QComboBox(gbGrafico);
    cbxGrafPosValLegenda->setObjectName(QStringLiteral("cbxGrafPosValLegenda"));
    // The position in this list is the number that valueCaptionChoice returns and
    // valueCaptionPosition takes, so reordering the entries changes what a choice means.
    cbxGrafPosValLegenda->addItems({QStringLiteral("Não mostrar"), QStringLiteral("Centro"), QStringLiteral("Base"),
                                    QStringLiteral("Topo"), QStringLiteral("Fora da Área")});
    g->addWidget(cbxGrafPosValLegenda, 1);
    col->addWidget(gbGrafico);

    gbSumarizacao = new QGroupBox(QStringLiteral("Sumarização por Grupo"), pnlConfiguracoes);
    auto* s = new QHBoxLayout(gbSumarizacao);
    s->addWidget(new QLabel(QStringLiteral("Exibir"), gbSumarizacao));
    cbxExibirSumarizaGrupo = new QComboBox(gbSumarizacao);
    cbxExibirSumarizaGrupo->setObjectName(QStringLiteral("cbxExibirSumarizaGrupo"));
    // On opening, the index comes from the enum value of the level's mode; on applying, it selects
    // from kModosRodapeGrupo. The list, the array and the enum therefore have to share one order.
    cbxExibirSumarizaGrupo->addItems(
        {QStringLiteral("Não Exibir"), QStringLiteral("Exibir Sempre"), QStringLiteral("Exibir Quanto Expandido")});
    s->addWidget(cbxExibirSumarizaGrupo, 1);
    col->addWidget(gbSumarizacao);

    auto* botoes = new QHBoxLayout;
    btnAplicar = new QPushButton(QStringLiteral("Aplicar"), pnlConfiguracoes);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlConfiguracoes);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnAplicar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnAplicarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnCancelarClick(); }); });
    botoes->addStretch();
    botoes->addWidget(btnAplicar);
    botoes->addWidget(btnCancelar);
    col->addLayout(botoes);
    pnlConfiguracoes->hide();
}

// Handles release and paint for the four swatches and returns true, so the frame's own handling of
// those two events does not run. Everything else goes on to the form.
bool TfrmMntcxDBGridConfiguracao::eventFilter(QObject* watched, QEvent* event)
{
    auto* amostra = qobject_cast<QFrame*>(watched);
    const bool ehAmostra = amostra && (amostra == pnlCorCabecalho || amostra == pnlCorGrupo ||
                                       amostra == pnlCorLinhaDetalhe || amostra == pnlCorTotais);
    if (ehAmostra && event->type() == QEvent::MouseButtonRelease) {
        ui::guarded([&] { escolheCor(amostra); });
        return true;
    }
    if (ehAmostra && event->type() == QEvent::Paint) {
        // The swatch paints its colour itself: a skin's style sheet paints
        // every widget's face and would hide the colour chosen.
        QPainter pintor(amostra);
        const QColor cor = ColorToQColor(corDe(amostra));
        // A colour that does not convert to a valid one, as when none was chosen, shows as the
        // palette's button colour.
        pintor.fillRect(amostra->rect(), cor.isValid() ? cor : QGuiApplication::palette().color(QPalette::Button));
        pintor.setPen(QGuiApplication::palette().color(QPalette::Dark));
        // A one-pixel pen draws its right and bottom lines one pixel beyond the rectangle's size,
        // so a 24 by 18 swatch is outlined with 23 by 17 to keep them inside.
        pintor.drawRect(amostra->rect().adjusted(0, 0, -1, -1));
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

// A swatch without the property would read as 0, a colour like any other; novaAmostra sets the
// property on creation, so that does not arise.
TColor TfrmMntcxDBGridConfiguracao::corDe(const QFrame* swatch)
{
    return TColor(swatch->property(kPropriedadeCor).toInt());
}

// The property is the only place the choice is kept. update() asks for a repaint, which
// eventFilter carries out with the new colour.
void TfrmMntcxDBGridConfiguracao::pintaCor(QFrame* swatch, TColor color)
{
    swatch->setProperty(kPropriedadeCor, int(color));
    swatch->update();
}

// The picker opens on the colour the swatch shows, the button colour when none is set. Cancelling
// it leaves the property alone, so an unset swatch stays unset.
void TfrmMntcxDBGridConfiguracao::escolheCor(QFrame* swatch)
{
    QColor cor = ColorToQColor(corDe(swatch));
    if (!cor.isValid())
        cor = QGuiApplication::palette().color(QPalette::Button);
    if (ui::dialogs().colorDialog(cor))
        pintaCor(swatch, QColorToColor(cor));
}

// ---- Handlers -------------------------------------------------------------------

void TfrmMntcxDBGridConfiguracao::FormShow()
{
    cbxGrafPosValLegenda->setCurrentIndex(0);
    cbxExibirSumarizaGrupo->setCurrentIndex(0);
}

// Runs when the record changes. Configuration 0 is the standard one: its code and description are
// locked and the note saying so appears.
void TfrmMntcxDBGridConfiguracao::dtsCadastroDataChange()
{
    if (!cdsConfiguracao.Active())
        return;
    TField* contador = cdsConfiguracao.FindField(QStringLiteral("CONTADOR"));
    const bool padrao = contador && !contador->IsNull() && contador->AsInteger() == 0;
    edtCodConfiguracao->setEnabled(!padrao);
    edtDesConfiguracao->setEnabled(!padrao);
    mmoPadrao->setVisible(padrao);
    // The further settings act on the live grid and are then imported into the current row, so
    // they open only when that row is the configuration in use. With the grid on 2 and the list on
    // 3, the button stays off until 3 is applied.
    btnOutrasConfiguracoes->setEnabled(contador && !contador->IsNull() && cxGridConfiguracao &&
                                       contador->AsInteger() == cxGridConfiguracao->Contador());
}

void TfrmMntcxDBGridConfiguracao::btnAbrirConfiguracaoClick()
{
    if (!cxGridConfiguracao || !cdsConfiguracao.Active() || cdsConfiguracao.IsEmpty())
        return;
    TField& contador = cdsConfiguracao.FieldByName(QStringLiteral("CONTADOR"));
    // A new row whose code has not been filled in has nothing to apply yet.
    if (contador.IsNull())
        return;
    // RestauraPadraoGrid takes no argument, so the number has to be on the grid before the call.
    cxGridConfiguracao->SetContador(contador.AsInteger());
    cxGridConfiguracao->RestauraPadraoGrid();
    // Applying does not move the dataset, so the button is enabled here and not left to
    // dtsCadastroDataChange.
    btnOutrasConfiguracoes->setEnabled(true);
}

void TfrmMntcxDBGridConfiguracao::grdGeralDblClick()
{
    btnAbrirConfiguracaoClick();
}

// Writes the grid's present state into the current row, opening an edit unless one or an insert is
// already under way. Nothing is posted: the user still confirms or cancels.
void TfrmMntcxDBGridConfiguracao::btnImpGridClick()
{
    if (!cxGridConfiguracao)
        return;
    if (cdsConfiguracao.State() != dsEdit && cdsConfiguracao.State() != dsInsert)
        cdsConfiguracao.Edit();
    cdsConfiguracao.FieldByName(QStringLiteral("CONFIGURACAO")).SetAsBytes(cxGridConfiguracao->conteudoConfiguracao());
}

void TfrmMntcxDBGridConfiguracao::btnLimparConfiguracaoClick()
{
    if (cxGridConfiguracao)
        cxGridConfiguracao->LimpaConfiguracao();
}

// Shows the settings panel for the active view in a modal dialog. The chart and footer lists are
// filled from the live view, but the colours are read from the tags stored in CONFIGURACAO. The
// outcome is handled by btnAplicarClick and btnCancelarClick while the dialog is still running, so
// nothing is evaluated after showModal.
void TfrmMntcxDBGridConfiguracao::btnOutrasConfiguracoesClick()
{
    if (!cxGridConfiguracao)
        return;
    TcxCustomGridView* view = cxGridConfiguracao->ActiveView();
    if (auto* chart = qobject_cast<TcxGridDBChartView*>(view)) {
        gbGrafico->show();
        gbSumarizacao->hide();
        // Column stands for all the diagram kinds here, because btnAplicarClick gives each of them
        // the same choice.
        const TcxValueCaptionPosition p = chart->ValueCaptionPosition(TcxChartDiagramKind::Column);
        const int escolha = components::valueCaptionChoice(TcxChartDiagramKind::Column, p);
        cbxGrafPosValLegenda->setCurrentIndex(escolha);
    } else if (auto* table = qobject_cast<TcxGridDBTableView*>(view); table && table->Kind() == TcxViewKind::Table) {
        gbGrafico->hide();
        gbSumarizacao->show();
        cbxExibirSumarizaGrupo->setCurrentIndex(int(table->Level()->groupFooters));
    } else {
        gbGrafico->hide();
    }
    // An empty row first takes the grid's state, so there is content to read the colour tags from.
    // This leaves the row in edit, even if the user changes nothing.
    if (cdsConfiguracao.FieldByName(QStringLiteral("CONFIGURACAO")).IsNull())
        btnImpGridClick();
    const QByteArray conteudo = cdsConfiguracao.FieldByName(QStringLiteral("CONFIGURACAO")).AsBytes();
    // A tag that is missing or blank gives clBtnFace, and that is then the colour btnAplicarClick
    // sets if the user leaves the swatch alone.
    auto cor = [&](const char* tag) {
        const QString texto = cxGridConfiguracao->ObtemTagConfiguracao(conteudo, QLatin1String(tag));
        return texto.trimmed().isEmpty() ? clBtnFace : StringToColor(texto);
    };
    pintaCor(pnlCorCabecalho, cor(components::kTagCorTitulo));
    pintaCor(pnlCorTotais, cor(components::kTagCorTotalTitulo));
    pintaCor(pnlCorGrupo, cor(components::kTagCorGrupo));
    pintaCor(pnlCorLinhaDetalhe, cor(components::kTagCorLinha));

    QDialog dialogo(this);
    // Lets the panel's buttons end this dialog. It points at a local object, so it is set back to
    // null before the function returns.
    mform = &dialogo;
    dialogo.setObjectName(QStringLiteral("mform"));
    dialogo.setWindowTitle(windowTitle());
    // The larger of the preferred and the current size, plus one pixel on each side. A 300 by 260
    // panel with a smaller hint gives a dialog of 302 by 262, with the panel placed at (1, 1).
    const QSize tamanho = pnlConfiguracoes->sizeHint().expandedTo(pnlConfiguracoes->size()) + QSize(2, 2);
    dialogo.resize(tamanho);
    // Centres on the primary screen: at 1920 by 1080, a dialog of 302 by 262 goes to 809, 409.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        dialogo.move(qRound(tela->geometry().width() / 2.0 - tamanho.width() / 2.0),
                     qRound(tela->geometry().height() / 2.0 - tamanho.height() / 2.0));
    QWidget* pai = pnlConfiguracoes->parentWidget();
    pnlConfiguracoes->setParent(&dialogo);
    pnlConfiguracoes->move(1, 1);
    pnlConfiguracoes->resize(tamanho - QSize(2, 2));
    pnlConfiguracoes->show();
    ui::dialogs().showModal(&dialogo);
    pnlConfiguracoes->hide();
    // The panel must go back to its former parent before dialogo leaves scope; a dialog deletes
    // its children, and the panel is used again next time.
    pnlConfiguracoes->setParent(pai);
    mform = nullptr;
}

// Carries the panel's choices to the grid and then into the row. Calling done() first does no harm
// to the reads below: the modal loop ends only after this handler returns, and the swatches and
// lists belong to the panel, not to the dialog.
void TfrmMntcxDBGridConfiguracao::btnAplicarClick()
{
    if (mform)
        mform->done(mrOk);
    if (!cxGridConfiguracao)
        return;
    TcxDBGridVKR& g = *cxGridConfiguracao;
    g.cxEstiloTitulo.SetColor(corDe(pnlCorCabecalho));
    g.cxEstiloGrupo.SetColor(corDe(pnlCorGrupo));
    g.cxEstiloLinha.SetColor(corDe(pnlCorLinhaDetalhe));
    g.cxEstiloTotalTitulo.SetColor(corDe(pnlCorTotais));
    TcxCustomGridView* view = g.ActiveView();
    if (auto* table = qobject_cast<TcxGridDBTableView*>(view); table && table->Kind() == TcxViewKind::Table) {
        // currentIndex() is -1 when nothing is selected; the bounds turn that into 0 and keep the
        // index inside the three modes.
        const int i = qBound(0, cbxExibirSumarizaGrupo->currentIndex(), 2);
        table->Level()->groupFooters = kModosRodapeGrupo[i];
        table->gridWidget()->model()->refresh();
    }
    if (auto* chart = qobject_cast<TcxGridDBChartView*>(view)) {
        const int escolha = cbxGrafPosValLegenda->currentIndex();
        // The same choice is translated for each kind separately, since the position it stands for
        // depends on the diagram.
        for (TcxChartDiagramKind d : {TcxChartDiagramKind::Column, TcxChartDiagramKind::Bar, TcxChartDiagramKind::Pie,
                                      TcxChartDiagramKind::Line, TcxChartDiagramKind::Area})
            chart->SetValueCaptionPosition(d, components::valueCaptionPosition(escolha, d));
        g.cxEstiloGraficoLegenda.Tag = escolha;
        chart->Refresh();
    }
    g.AjustaPropriedadesDefault(false);
    // Comes last so that the imported content already has the colours, footers and captions set
    // above.
    btnImpGridClick();
}

// Puts the grid back by applying the current row's configuration again, and only then drops an
// open edit or insert, such as the edit begun when an empty CONFIGURACAO was filled on opening the
// panel.
void TfrmMntcxDBGridConfiguracao::btnCancelarClick()
{
    if (mform)
        mform->done(mrCancel);
    btnAbrirConfiguracaoClick();
    if (cdsConfiguracao.State() == dsEdit || cdsConfiguracao.State() == dsInsert)
        cdsConfiguracao.Cancel();
}

// Expects the navigator to have carried out the insert already, hence the test for dsInsert. It
// fills in the key fields that come from the grid and leaves CONTADOR, the remaining one, to the
// user by moving the focus there.
void TfrmMntcxDBGridConfiguracao::navGeralClick(TNavigateBtn button)
{
    if (button != nbInsert || !cxGridConfiguracao || cdsConfiguracao.State() != dsInsert)
        return;
    TcxCustomGridView* view = cxGridConfiguracao->ActiveView();
    cdsConfiguracao.FieldByName(QStringLiteral("NOME_UNIT")).SetAsString(cxGridConfiguracao->NomeFormPai.toUpper());
    if (view)
        cdsConfiguracao.FieldByName(QStringLiteral("NOME_GRID")).SetAsString(view->Name().toUpper());
    cdsConfiguracao.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(cxGridConfiguracao->Usuario());
    edtCodConfiguracao->setFocus();
}

// Completes the row before it checks it, so what the program can supply is never asked of the
// user. Abort() raises, which stops the post and leaves the row in edit with what was typed.
void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoBeforePost()
{
    if (!cxGridConfiguracao)
        return;
    TcxDBGridVKR& g = *cxGridConfiguracao;
    TcxCustomGridView* view = g.ActiveView();
    TField& conteudo = cdsConfiguracao.FieldByName(QStringLiteral("CONFIGURACAO"));
    // A row posted without an import still gets a layout, the active view's own.
    if (conteudo.IsNull() && view)
        conteudo.SetAsBytes(view->StoreToStream());
    // Written on each post and not only on insert, so an edited row is also filed under the unit,
    // grid and user it is posted from.
    cdsConfiguracao.FieldByName(QStringLiteral("NOME_UNIT")).SetAsString(g.NomeFormPai.toUpper());
    if (view)
        cdsConfiguracao.FieldByName(QStringLiteral("NOME_GRID")).SetAsString(view->Name().toUpper());
    cdsConfiguracao.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(g.Usuario());
    TField& contador = cdsConfiguracao.FieldByName(QStringLiteral("CONTADOR"));
    TField& descricao = cdsConfiguracao.FieldByName(QStringLiteral("DES_CONFIGURACAO"));
    // Whatever was typed, the standard configuration gets its fixed description in the grid's
    // language, and so passes the description check below.
    if (!contador.IsNull() && contador.AsInteger() == 0)
        descricao.SetAsString(g.Idioma() == 2 ? QStringLiteral("CONFIGURACIÓN PATRÓN") : QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    const QString falta = g.Idioma() == 2 ? QStringLiteral("¡Necesario informar el campo [%1]!")
                                          : QStringLiteral("Necessário informar o campo [%1]!");
    // The label's text fills the %1, as in "Necessário informar o campo [Código]!". With both
    // fields empty only the code is reported, because Abort() leaves at once.
    if (contador.IsNull()) {
        ui::messageDialog(falta.arg(lblCodigo->text()), mtError, {mbOK});
        Abort();
    }
    if (descricao.IsNull() || descricao.AsString().trimmed().isEmpty()) {
        ui::messageDialog(falta.arg(lblDescricao->text()), mtError, {mbOK});
        Abort();
    }
}

// Applies the change at once. A refusal is shown in the user's words (the
// engine's own text never); the change stays: the row back in edit after a post, the deleted
// row back after a delete.
void TfrmMntcxDBGridConfiguracao::aplicaAlteracoes(bool exclusao)
{
    // The reconcile handler stores a message only when this is empty, so a text left from an
    // earlier apply would hide the new one.
    erroAplicacao_.clear();
    // -1 allows any number of errors, so the apply goes through all pending changes and returns
    // how many were refused.
    const int erros = cdsConfiguracao.ApplyUpdates(-1);
    if (erros == 0)
        return;
    const QString texto = erroAplicacao_;
    // Cancelling the pending delete brings the row back. After a refused post the row is reopened
    // instead, so the typed values stay and can be corrected.
    if (exclusao)
        cdsConfiguracao.CancelUpdates();
    else
        cdsConfiguracao.Edit();
    // Shown last, once the row is back in place, so the screen behind the message already has its
    // final state.
    ui::messageDialog(texto, mtError, {mbOK});
}

void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoAfterPost()
{
    aplicaAlteracoes(false);
}

void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoAfterDelete()
{
    aplicaAlteracoes(true);
}

// Cancelling ends only the open edit. After a refused post the change is still pending, with
// ChangeCount() at 1 for a single row, and CancelUpdates drops it too so the row shows the
// server's values again.
void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoAfterCancel()
{
    if (cdsConfiguracao.ChangeCount() > 0)
        cdsConfiguracao.CancelUpdates();
}

// Runs on opening because the fields exist only then. With upWhereKeyOnly, the flags set here
// decide which columns find the row; the other fields are written but take no part in the search.
void TfrmMntcxDBGridConfiguracao::sdsConfiguracaoAfterOpen(TClientDataSet& dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& f = dataSet.Fields(i);
        f.ProviderFlags = kCamposChave.contains(f.FieldName, Qt::CaseInsensitive) ? (pfInUpdate | pfInWhere | pfInKey)
                                                                                  : TProviderFlags(pfInUpdate);
    }
}
