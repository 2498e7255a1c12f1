#include "client/components/MntPadraoAvaCxGrid.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/components/DatePickerBase.h"
#include "client/components/ServicosTelaBase.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/components/uPontoDeEntrada.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

namespace components {

std::function<void()>& encerraAplicacao()
{
    static std::function<void()> encerra = [] { QCoreApplication::quit(); };
    return encerra;
}

}  // namespace components

namespace {

// Print-out of the result grid: A4 landscape, 13 mm margins, 6.35 mm between
// the page header and the rows.
constexpr int kMargemResultado = 13000;
constexpr int kDistanciaCabecalhoResultado = 6350;

QPushButton* botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

}  // namespace

TfrmMntPadraoAvaCxGrid::TfrmMntPadraoAvaCxGrid(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmMntPadraoAvaCxGrid"));
    setWindowTitle(QStringLiteral("Form Manutenção Padrão Avançado"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    resize(780, 540);

    dtsCadastro = new TDataSource(this);
    dtsCadastro->setObjectName(QStringLiteral("dtsCadastro"));
    dtsItemSelec = new TDataSource(this);
    dtsItemSelec->setObjectName(QStringLiteral("dtsItemSelec"));

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    pgePrincipal = new QTabWidget(this);
    pgePrincipal->setObjectName(QStringLiteral("pgePrincipal"));
    principal->addWidget(pgePrincipal, 1);
    buildConsulta();
    buildManutencao();
    barMsg = new QStatusBar(this);
    barMsg->setObjectName(QStringLiteral("barMsg"));
    principal->addWidget(barMsg);

    pmImprimir = new QMenu(this);
    pmImprimir->setObjectName(QStringLiteral("pmImprimir"));
    ResultadodaGrade1 = pmImprimir->addAction(QStringLiteral("Resultado da Grade"));
    ResultadodaGrade1->setObjectName(QStringLiteral("ResultadodaGrade1"));
    Relatorio1 = pmImprimir->addAction(QStringLiteral("Relatório"));
    Relatorio1->setObjectName(QStringLiteral("Relatorio1"));
    connect(ResultadodaGrade1, &QAction::triggered, this, [this] { ui::guarded([this] { ResultadodaGrade1Click(); }); });
    pnlResultado->SetPopUpImprimir(pmImprimir);

    LinkResultado = dxComponentPrinter1.AddLink(vwResultado->gridWidget());
    ui::PrintReportOptions& o = LinkResultado->Options;
    o.pageSize = QPageSize(QPageSize::A4);
    o.orientation = ui::PrintOrientation::Landscape;
    o.marginLeft = o.marginTop = o.marginRight = o.marginBottom = kMargemResultado;
    o.headerDistance = kDistanciaCabecalhoResultado;
    o.shrinkToWidth = true;
    o.footerOnEveryPage = false;
    LinkResultado->OptionsViewFilterBar = false;

    dtsCadastro->OnStateChange = [this](TDataSource&) { ui::guarded([this] { dtsCadastroStateChange(); }); };
    connect(qApp, &QApplication::focusChanged, this, &TfrmMntPadraoAvaCxGrid::focusChanged);
}

TfrmMntPadraoAvaCxGrid::~TfrmMntPadraoAvaCxGrid()
{
    FGravacao.desliga();
    // The focus moves while the window goes: no handler of this form may run
    // by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    dtsCadastro->OnStateChange = nullptr;
}

void TfrmMntPadraoAvaCxGrid::buildConsulta()
{
    tabConsulta = new QWidget;
    tabConsulta->setObjectName(QStringLiteral("tabConsulta"));
    pgePrincipal->addTab(tabConsulta, QStringLiteral(" &Consulta "));
    auto* lay = new QVBoxLayout(tabConsulta);
    lay->setContentsMargins(2, 2, 2, 2);
    pgeConsulta = new QTabWidget(tabConsulta);
    pgeConsulta->setObjectName(QStringLiteral("pgeConsulta"));
    lay->addWidget(pgeConsulta);

    tabFiltro = new QWidget;
    tabFiltro->setObjectName(QStringLiteral("tabFiltro"));
    pgeConsulta->addTab(tabFiltro, QStringLiteral(" Filtr&o "));
    auto* filtro = new QHBoxLayout(tabFiltro);
    layFiltro = new QVBoxLayout;
    filtro->addLayout(layFiltro, 1);
    auto* botoes = new QVBoxLayout;
    btnProcurar = botao(QStringLiteral("btnProcurar"), QStringLiteral("&Procurar"), tabFiltro);
    btnProcurar->setEnabled(false);
    btnLimpar = botao(QStringLiteral("btnLimpar"), QStringLiteral("&Limpar"), tabFiltro);
    btnLimpar->setToolTip(QStringLiteral("Limpa os campos"));
    btnFecharCon = botao(QStringLiteral("btnFecharCon"), QStringLiteral("&Fechar"), tabFiltro);
    for (QPushButton* b : {btnProcurar, btnLimpar, btnFecharCon})
        botoes->addWidget(b);
    botoes->addStretch();
    filtro->addLayout(botoes);
    connect(btnLimpar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnLimparClick(); }); });
    connect(btnFecharCon, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnFecharClick(); }); });

    tabResultado = new QWidget;
    tabResultado->setObjectName(QStringLiteral("tabResultado"));
    pgeConsulta->addTab(tabResultado, QStringLiteral(" &Resultado "));
    auto* resultado = new QVBoxLayout(tabResultado);
    resultado->setContentsMargins(0, 0, 0, 0);
    grdResultado = new TcxDBGridVKR(tabResultado);
    grdResultado->setObjectName(QStringLiteral("grdResultado"));
    grdResultado->SetUsuario(0);
    grdResultado->SetIdioma(1);
    vwResultado = grdResultado->CreateTableView(QStringLiteral("vwResultado"));
    vwResultado->gridWidget()->setFilterRowVisible(true);
    vwResultado->gridWidget()->setFooterVisible(true);
    vwResultado->Editing = false;
    resultado->addWidget(grdResultado, 1);
    pnlPadraoAva = new QWidget(tabResultado);
    pnlPadraoAva->setObjectName(QStringLiteral("pnlPadraoAva"));
    auto* rodape = new QHBoxLayout(pnlPadraoAva);
    rodape->setContentsMargins(2, 2, 2, 2);
    pnlResultado = new TcxDBGridPanelVKR(pnlPadraoAva);
    pnlResultado->setObjectName(QStringLiteral("pnlResultado"));
    pnlResultado->setFixedHeight(33);
    pnlResultado->SetcxDBGridVKR(grdResultado);
    pnlResultado->TipoAgrupaExpande = teGrupo;
    pnlResultado->TipoGrafico = gTodos;
    pnlResultado->RelOrientacao = PSRetrato;
    pnlResultado->SetarGraficoPadrao = true;
    pnlResultado->FormatoNativo = true;
    pnlResultado->AjustarAPagina = false;
    pnlResultado->EncolherAPagina = false;
    pnlResultado->ImprimirUmGrupoPorPagina = false;
    rodape->addWidget(pnlResultado);
    resultado->addWidget(pnlPadraoAva);

    QTableView* visao = vwResultado->gridWidget()->view();
    connect(visao, &QTableView::doubleClicked, this, [this] { ui::guarded([this] { grdResultadoDblClick(); }); });
    ui::setOnKeyDown(visao, [this, visao](QWidget*, int& key, Qt::KeyboardModifiers shift) {
        // Return in a cell of the filter row (a child of the list) applies
        // the filter there and stays: the list's own Return opens the record.
        QWidget* foco = QApplication::focusWidget();
        const bool noFiltro = foco && foco != visao && visao->isAncestorOf(foco);
        if (noFiltro && (key == Qt::Key_Return || key == Qt::Key_Enter))
            return;
        ui::guarded([&] { grdResultadoKeyDown(key, shift); });
    });
    connect(pgeConsulta, &QTabWidget::currentChanged, this, [this, anterior = 0](int atual) mutable {
        if (pgeConsulta->widget(anterior) == tabResultado && atual != anterior)
            ui::guarded([this] { tabResultadoExit(); });
        anterior = atual;
    });
}

void TfrmMntPadraoAvaCxGrid::buildManutencao()
{
    tabManutencao = new QWidget;
    tabManutencao->setObjectName(QStringLiteral("tabManutencao"));
    pgePrincipal->addTab(tabManutencao, QStringLiteral(" &Manutenção "));
    auto* lay = new QVBoxLayout(tabManutencao);
    lay->setContentsMargins(2, 2, 2, 2);
    // The record's edits scroll inside the tab when they need more room than
    // the window has: the screen opens whole inside the main window, its
    // buttons and close box in sight, however wide its record is.
    scrCentral = new QScrollArea(tabManutencao);
    scrCentral->setObjectName(QStringLiteral("scrCentral"));
    scrCentral->setFrameShape(QFrame::NoFrame);
    scrCentral->setWidgetResizable(true);
    pnlCentral = new QWidget;
    pnlCentral->setObjectName(QStringLiteral("pnlCentral"));
    layCentral = new QVBoxLayout(pnlCentral);
    scrCentral->setWidget(pnlCentral);
    pnlCentral->setAutoFillBackground(false);
    scrCentral->viewport()->setAutoFillBackground(false);
    lay->addWidget(scrCentral, 1);

    pnlNavigator = new QWidget(tabManutencao);
    pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    auto* barra = new QHBoxLayout(pnlNavigator);
    barra->setContentsMargins(0, 0, 0, 0);
    navManutencao = new utils::TDBNavigator(pnlNavigator);
    navManutencao->setObjectName(QStringLiteral("navManutencao"));
    navManutencao->SetDataSource(dtsCadastro);
    components::dicasNavegador(navManutencao, QStringLiteral("Altera regirtro"));
    // The record page is a record the list shows, or none; a delete names
    // the record as the list shows it (Ctrl+Delete and the navigator).
    components::acompanhaLista(*vwResultado->gridWidget(), *dtsCadastro);
    // The filter row filters the record's dataset, as on the simpler base:
    // the keys and the navigator move among the records the list shows.
    connect(vwResultado->gridWidget()->model(), &ui::GridModel::rebuilt, this, [this] { filtroDaListaMudou(); });
    barra->addWidget(navManutencao);
    barra->addStretch();
    btnPontoEntrada = botao(QStringLiteral("btnPontoEntrada"), QStringLiteral("Ponto de entrada"), pnlNavigator);
    btnPontoEntrada->setToolTip(QStringLiteral("Ponto de entrada"));
    btnPontoEntrada->setVisible(false);
    barra->addWidget(btnPontoEntrada);
    btnFechar = botao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"), pnlNavigator);
    btnFechar->setToolTip(QStringLiteral("Fecha janela - ESC"));
    barra->addWidget(btnFechar);
    lay->addWidget(pnlNavigator);
    connect(btnFechar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnFecharClick(); }); });
    connect(btnPontoEntrada, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnPontoEntradaClick(); }); });
}

void TfrmMntPadraoAvaCxGrid::initForm()
{
    bPvAchouDBEdit = false;
    // Every configurable grid of the screen keeps its layouts per user on the
    // connection module's connection.
    for (TcxDBGridVKR* grade : findChildren<TcxDBGridVKR*>()) {
        if (Aplicacao)
            grade->SetUsuario(Aplicacao->Usuario());
        if (dmConexao)
            grade->SetSQLConnection(&dmConexao->SQLConnection);
    }
    PrimeiroCampo = nullptr;
    PrimeiroCampoConsulta = nullptr;
    pgePrincipal->setCurrentWidget(tabConsulta);
    pgeConsulta->setCurrentWidget(tabFiltro);
    // The customization entry point: no owner, this screen as its host.
    FPontoEntrada = std::make_unique<TPontoEntrada>();
    FPontoEntrada->Form = this;
    // By now the screen has set its navigator hook.
    antesDaGravacao_ = components::ligaGravacao(*navManutencao, [this] { FGravacao.grava(); }, vwResultado->gridWidget());
    // Every post of the record, whatever asked for it, passes the one save,
    // the result list showing the record as stored until it is done.
    FGravacao.liga(dtsCadastro->DataSet(), [this] {
        components::gravaComListaGravada(vwResultado->Level()->source, [this] { GravaRegistro(); });
    });
}

void TfrmMntPadraoAvaCxGrid::GravaRegistro()
{
    components::gravaRegistro(*dtsCadastro, *navManutencao, antesDaGravacao_);
}

void TfrmMntPadraoAvaCxGrid::FormShow()
{
    btnLimparClick();
    if (Aplicacao) {
        pnlResultado->DescEmpresa = Aplicacao->NomeEmpresa();
        pnlResultado->DescRevenda = Aplicacao->RazaoSocial();
        pnlResultado->NomeUsuario = Aplicacao->NomeUsuario();
    }
    components::ligaTecladoCadastro(this, [this](QWidget* sender, int& key, Qt::KeyboardModifiers shift) {
        ui::guarded([&] { DBEditKeyDown(sender, key, shift); });
    });
    // The form sees Enter before the focused control does.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    if (FPontoEntrada)
        FPontoEntrada->DLLPontoEntrada();
}

bool TfrmMntPadraoAvaCxGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only the screen's own controls: one lent to a dialog of the screen is that dialog's.
    auto* controle = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn)
        FRazaoFoco = static_cast<QFocusEvent*>(event)->reason();
    // A date picker checks what was typed at Enter before anything else
    // sees the key, and passes on only a key it did not refuse: the form
    // takes Enter from the picker, never from its inner edit.
    auto* data = qobject_cast<components::DatePickerBase*>(controle);
    auto* dataDoEdit = controle ? qobject_cast<components::DatePickerBase*>(controle->parentWidget()) : nullptr;
    const bool focado = controle && (controle == focusWidget() || (data && data->Edit() == focusWidget()));
    const bool editDaData = dataDoEdit && dataDoEdit->Edit() == controle;
    if (event->type() == QEvent::KeyPress && focado && !editDaData && isAncestorOf(controle)) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        int key = tecla->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([&] { FormKeyDown(key, tecla->modifiers()); });
            if (key == 0)
                return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void TfrmMntPadraoAvaCxGrid::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Return on a focused button ("&Limpar", "&Fechar", a picker's "...")
    // presses that button, and only it.
    if (auto* botao = qobject_cast<QAbstractButton*>(focusWidget());
        botao && (qobject_cast<QPushButton*>(botao) || qobject_cast<QToolButton*>(botao))) {
        key = 0;
        if (botao->isEnabled())
            botao->click();
        return;
    }
    const bool filtroAberto = pgePrincipal->currentWidget() == tabConsulta && pgeConsulta->currentWidget() == tabFiltro;
    if (!filtroAberto)
        return;
    if (btnProcurar->isEnabled() && btnProcurar->isVisibleTo(this)) {
        btnProcurar->setFocus();
        btnProcurar->click();
    }
}

void TfrmMntPadraoAvaCxGrid::btnFecharClick()
{
    components::fechaTela(this);
}

void TfrmMntPadraoAvaCxGrid::btnLimparClick()
{
    components::limpaFiltro(this, tabFiltro);
    btnProcurar->setEnabled(false);
    if (PrimeiroCampoConsulta)
        PrimeiroCampoConsulta->setFocus();
}

void TfrmMntPadraoAvaCxGrid::EdtConsultaChange()
{
    btnProcurar->setEnabled(components::filtroTemValor(this, tabFiltro));
}

void TfrmMntPadraoAvaCxGrid::grdResultadoDblClick()
{
    pgePrincipal->setCurrentWidget(tabManutencao);
}

void TfrmMntPadraoAvaCxGrid::grdResultadoKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        grdResultadoDblClick();
    else if (key == Qt::Key_Escape)
        btnFecharClick();
}

void TfrmMntPadraoAvaCxGrid::tabResultadoExit()
{
    barMsg->clearMessage();
}

void TfrmMntPadraoAvaCxGrid::focusChanged(QWidget* old, QWidget* now)
{
    auto dentro = [this](QWidget* w) { return w && (w == pnlCentral || pnlCentral->isAncestorOf(w)); };
    // The focus-in event came first: its reason tells the user's own choice
    // (a click, or the focus coming back with the window or after a pop-up
    // list) from a way into the panel (Tab, code).
    const bool escolhido = FRazaoFoco == Qt::MouseFocusReason || FRazaoFoco == Qt::ActiveWindowFocusReason ||
                           FRazaoFoco == Qt::PopupFocusReason;
    FRazaoFoco = Qt::OtherFocusReason;
    if (dentro(now) && !dentro(old) && !escolhido)
        pnlCentralEnter();
}

bool TfrmMntPadraoAvaCxGrid::focaDBEdit(bool soChave)
{
    ui::walkControls(this, tabManutencao, [&](QObject* o) {
        if (bPvAchouDBEdit || !ui::isKind(o, ui::ControlKind::DBEdit))
            return;
        auto* edit = static_cast<QWidget*>(o);
        if (soChave && !edit->objectName().toUpper().contains(QStringLiteral("CHAVE")))
            return;
        if (!ui::isVisibleFlag(edit) || !edit->isEnabled())
            return;
        // A control that cannot take the focus is passed over.
        try {
            edit->setFocus();
            bPvAchouDBEdit = edit->window()->focusWidget() == edit;
        } catch (...) {
        }
    });
    return bPvAchouDBEdit;
}

void TfrmMntPadraoAvaCxGrid::pnlCentralEnter()
{
    bPvAchouDBEdit = false;
    if (!focaDBEdit(true))
        focaDBEdit(false);
}

void TfrmMntPadraoAvaCxGrid::dtsCadastroStateChange()
{
    TClientDataSet* ds = dtsCadastro->DataSet();
    const TDataSetState estado = dtsCadastro->State();
    components::mostraEstadoCadastro(barMsg, estado, ds);
    if (estado == dsInsert) {
        if (Aplicacao && ds) {
            if (TField* f = ds->FindField(QStringLiteral("EMPRESA")))
                f->SetAsInteger(Aplicacao->Empresa());
            if (TField* f = ds->FindField(QStringLiteral("REVENDA")))
                f->SetAsInteger(Aplicacao->Revenda());
        }
        if (PrimeiroCampo)
            PrimeiroCampo->setFocus();
    }
    const bool edita = estado == dsEdit || estado == dsInsert;
    // While a record is open the user stays on it: no query tab, no close.
    btnFechar->setEnabled(!edita);
    pgePrincipal->setTabEnabled(pgePrincipal->indexOf(tabConsulta), !edita);
    if (edita)
        if (const auto& ajusta = components::servicosTela().ajustaCampoIndeterminado)
            ajusta(this);
}

void TfrmMntPadraoAvaCxGrid::DBEditKeyDown(QWidget*, int& key, Qt::KeyboardModifiers shift)
{
    components::trataTeclaCadastro(this, *dtsCadastro, key, shift, [this] {
        // Back to the query: the result when there is one, else the filter.
        pgePrincipal->setCurrentWidget(tabConsulta);
        if (!dtsCadastro->DataSet()->IsEmpty()) {
            pgeConsulta->setCurrentWidget(tabResultado);
            vwResultado->gridWidget()->view()->setFocus();
        } else {
            pgeConsulta->setCurrentWidget(tabFiltro);
        }
    }, [this] { FGravacao.grava(); }, vwResultado->gridWidget());
}

namespace {

// The records the list shows: the dataset of its rows (a search's, where the
// record page holds a record of its own), else the record page's.
TClientDataSet* dadosDaLista(ui::GridWidget& lista, TDataSource& cadastro)
{
    const auto* modelo = lista.root() ? qobject_cast<const TDataSetTableModel*>(lista.root()->source) : nullptr;
    return modelo && modelo->DataSet() ? modelo->DataSet() : cadastro.DataSet();
}

}  // namespace

void TfrmMntPadraoAvaCxGrid::filtroDaListaMudou()
{
    ui::GridWidget* lista = vwResultado->gridWidget();
    if (!lista->root() || lista->root()->columnFilters == filtrosVistos_)
        return;
    filtrosVistos_ = lista->root()->columnFilters;
    TClientDataSet* ds = dadosDaLista(*lista, *dtsCadastro);
    ui::guarded([&] {
        if (ds && components::filtraPelaLista(*lista, *ds))
            filtrado_ = ds;
    });
}

void TfrmMntPadraoAvaCxGrid::FormClose(TCloseAction& action)
{
    // A post that fails, or a change the descendant did not apply to the
    // server, keeps the screen open on the record.
    if (!components::podeFecharCadastro(*dtsCadastro, [this] { FGravacao.grava(); })) {
        action = caNone;
        if (PrimeiroCampo)
            PrimeiroCampo->setFocus();
        return;
    }
    if (const auto& grava = components::servicosTela().gravaDefault)
        grava(this, tabFiltro, true);
    // The dataset outlives the screen (the data module's): it leaves with
    // every record again.
    if (filtrado_ && filtrado_ == dadosDaLista(*vwResultado->gridWidget(), *dtsCadastro))
        ui::guarded([this] { components::soltaFiltroDaLista(*filtrado_); });
    filtrado_ = nullptr;
    if (dmConexao)
        dmConexao->SQLConnection.CloseDataSets();
    if (Aplicacao)
        Aplicacao->SetPosicaoForm(subWindow() ? subWindow()->y() : y());
    action = caFree;
}

void TfrmMntPadraoAvaCxGrid::ResultadodaGrade1Click()
{
    if (const auto& padrao = components::servicosTela().padraoRelatorio) {
        padrao(LinkResultado, sPbTituloRelatorio, Aplicacao ? Aplicacao->NomeUsuario() : QString(),
               Aplicacao ? Aplicacao->NomeEmpresa() : QString(), Aplicacao ? Aplicacao->RazaoSocial() : QString(),
               QString(), QString(), QString(), QString(), QString());
    }
    LinkResultado->Preview(this);
}

void TfrmMntPadraoAvaCxGrid::btnPontoEntradaClick()
{
    if (FPontoEntrada)
        FPontoEntrada->ShowModal();
}

void TfrmMntPadraoAvaCxGrid::spdAgrupaClick()
{
    vwResultado->gridWidget()->model()->collapseAll(true, false);
}
