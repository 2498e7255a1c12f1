/*
 * Builds the main window of the commissions client and opens its screens as child windows. One
 * table, botoesMenu, drives the toolbar: criaBarraBotoes turns its rows into buttons, and a click
 * goes through the row's member pointer to a handler, which for a screen calls abreTela with the
 * button's name. abreTela checks the permission, prepares the modules the calculation needs, then
 * raises the open window or creates a new one; telas_ runs parallel to the table and remembers the
 * windows. The constructor also installs callbacks that let other units reach this window, and the
 * destructor takes them out again.
 */
#include "client/shell/TfrmMenu.h"

#include "client/billing/udmFaturamento.h"
#include "client/billing/udmFaturamento2.h"
#include "client/billing/udmVeiculoCompartilhado.h"
#include "client/commissions/CalculoComissao.h"
#include "client/commissions/ConsultaLogSistema.h"
#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntLayoutArquivo.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntPermissoes.h"
#include "client/commissions/MntRegra.h"
#include "client/components/ServicosTelaBase.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TfrmLogin.h"
#include "client/utils/Listas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so it is null while no main window exists.
TfrmMenu* frmMenu = nullptr;

namespace shell {

// Five panels, numbered 0 to 4 as panelText and setPanelText expect. The first four have a fixed
// width; the last has only a minimum of 50 and takes the rest of the bar through its stretch
// factor of 1.
BarraAmbiente::BarraAmbiente(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("barAmbiente"));
    setToolTip(QStringLiteral("Duplo clique para alterar ambiente"));
    setSizeGripEnabled(false);
    const int larguras[] = {80, 120, 50, 80, 50};
    for (int i = 0; i < 5; ++i) {
        auto* painel = new QLabel(this);
        painel->setObjectName(QStringLiteral("Panel%1").arg(i));
        painel->setFrameShape(QFrame::StyledPanel);
        painel->setMinimumWidth(larguras[i]);
        if (i < 4)
            painel->setFixedWidth(larguras[i]);
        if (i == 3)
            painel->setAlignment(Qt::AlignCenter);
        // The panels take the clicks of the bar.
        painel->setAttribute(Qt::WA_TransparentForMouseEvents);
        addWidget(painel, i == 4 ? 1 : 0);
        paineis_.push_back(painel);
    }
}

// The index is checked by at(): anything outside 0 to 4 throws std::out_of_range, and so does a
// negative one, which becomes a huge value in the conversion to size_t.
QString BarraAmbiente::panelText(int i) const
{
    return paineis_.at(std::size_t(i))->text();
}

void BarraAmbiente::setPanelText(int i, const QString& texto)
{
    paineis_.at(std::size_t(i))->setText(texto);
}

// The signal goes out on the press of the left button; other buttons get just the base class's
// handling.
void BarraAmbiente::mousePressEvent(QMouseEvent* e)
{
    QStatusBar::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

namespace {

// Wraps the creation of a form in a function, so the table can name a screen without building it;
// the form comes into being when abreTela calls the factory.
template <class T>
FabricaTela fabrica()
{
    return [] { return static_cast<QWidget*>(ui::createForm<T>()); };
}

}  // namespace

// The position of a row matters twice. It is the index of the screen in telas_, and it is the
// order of the buttons, where btnFechar has to stay the last visible one because FormResize places
// the period labels right after it. The rows below it are hidden.
const std::vector<BotaoMenu>& botoesMenu()
{
    using P = PortaFuncao;
    static const std::vector<BotaoMenu> botoes = {
        {"btnPeriodo", QStringLiteral("Períodos"), "btnPeriodoClick", &TfrmMenu::btnPeriodoClick, P::ComMensagem,
         "TfrmMntPeriodo", QStringLiteral("Manutenção de Períodos"), true, fabrica<TfrmMntPeriodo>()},
        {"btnRegras", QStringLiteral("Regras"), "btnRegrasClick", &TfrmMenu::btnRegrasClick, P::ComMensagem, "TfrmMntRegra",
         QStringLiteral("Manutenção de Regras de Comissões"), true, fabrica<TfrmMntRegra>()},
        {"btnFormulas", QStringLiteral("Fórmulas"), "spbManutencaoFormulaClick", &TfrmMenu::spbManutencaoFormulaClick,
         P::ComMensagem, "TfrmMntFormulaComissao", QStringLiteral("Manutenção de Fórmulas de Comissões"), true,
         fabrica<TfrmMntFormulaComissao>()},
        {"btnLayoutArquivo", QStringLiteral("Layout Txt "), "btnLayoutArquivoClick", &TfrmMenu::btnLayoutArquivoClick,
         P::ComMensagem, "TfrmMntLayoutArquivo", QStringLiteral("Manutenção Layout de Arquivo Texto"), true,
         fabrica<TfrmMntLayoutArquivo>()},
        {"btnCalculo", QStringLiteral("Cálculo"), "spbCalculoComissaoClick", &TfrmMenu::spbCalculoComissaoClick, P::Nenhuma,
         "TfrmCalculoComissao", QStringLiteral("Cálculo de Comissões"), true,
         [] {
             // The factory is looked up at each click, not copied into the table, so a replacement
             // made through fabricaCalculoComissao takes effect at once. An empty one gives null,
             // and abreTela then opens nothing.
             const FabricaTela& f = fabricaCalculoComissao();
             return f ? f() : nullptr;
         }},
        {"btnFerias", QStringLiteral("Férias"), "btnFeriasClick", &TfrmMenu::btnFeriasClick, P::Nenhuma, "TfrmMntFerias",
         QStringLiteral("Manutenção Férias/Ausências dos Vendedores"), true, fabrica<TfrmMntFerias>()},
        {"btnFechar", QStringLiteral("Sair"), "btnFecharClick", &TfrmMenu::btnFecharClick, P::Nenhuma, "", QString(), true,
         nullptr},
        {"btnLog", QStringLiteral("Log "), "btnLogClick", &TfrmMenu::btnLogClick, P::ComMensagem, "TfrmConsultaLogSistema",
         QStringLiteral("Consulta de Logs do Sistema"), false, fabrica<TfrmConsultaLogSistema>()},
        {"btnExtras", QStringLiteral("Extras"), "btnExtrasClick", &TfrmMenu::btnExtrasClick, P::Silenciosa, "TfrmMntMovimento",
         QStringLiteral("Manutenção Movimentos Extras"), false, fabrica<TfrmMntMovimento>()},
        {"btnPermissoes", QStringLiteral("Permissões"), "btnPermissoesClick", &TfrmMenu::btnPermissoesClick, P::ComMensagem,
         "TfrmMntPermissoes", QStringLiteral("Manutenção de Permissões por Usuário"), false, fabrica<TfrmMntPermissoes>()},
    };
    return botoes;
}

// Returns a reference that callers may assign to. The button's enabled state reads it once, while
// the toolbar is built, so a factory emptied later leaves the button enabled but without effect.
FabricaTela& fabricaCalculoComissao()
{
    static FabricaTela f = fabrica<TfrmCalculoComissao>();
    return f;
}

// Picks the background by screen width: up to 800 gives Fundo800.bmp, 801 to 1024 gives
// Fundo1024.bmp, and 1025 upwards gives Fundo1280.bmp. The name is appended directly, so the
// folder must end with its separator.
QString arquivoFundo(const QString& pasta, int larguraTela)
{
    if (larguraTela <= 800)
        return pasta + QStringLiteral("Fundo800.bmp");
    if (larguraTela > 1024)
        return pasta + QStringLiteral("Fundo1280.bmp");
    return pasta + QStringLiteral("Fundo1024.bmp");
}

}  // namespace shell

TfrmMenu::TfrmMenu(QWidget* parent) : ui::MdiMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Zelt DMS Comissões"));
    frmMenu = this;
    PastaExecutavel = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    criaComponentes();
    // These callbacks and the two for the calculation capture this window, so they must not
    // outlive it; the destructor resets them.
    components::servicosTela().gravaDefault = [this](QObject* form, QObject* container, bool compose) {
        GravaDefault(form, qobject_cast<QWidget*>(container), compose);
    };
    components::servicosTela().restauraDefault = [this](QObject* form, QObject* container) {
        RestauraDefault(form, qobject_cast<QWidget*>(container));
    };
    // The labels are not managed by the toolbar's layout, so a new period text is followed by a
    // call that places them again.
    commissions::janelaPrincipalCalculo().periodoCalculo = [this](const QString& texto) {
        lblPeriodo->setText(texto);
        FormResize(this);
    };
    commissions::janelaPrincipalCalculo().limpaPeriodos = [this] {
        lblPeriodo->clear();
        lblPeriodoMeta->clear();
    };
}

void TfrmMenu::criaComponentes()
{
    mnuPrincipal = new QMenuBar(this);
    mnuPrincipal->setObjectName(QStringLiteral("mnuPrincipal"));
    setMenuBar(mnuPrincipal);
    mnuPrincipal->hide();  // the main menu has no items in this client

    criaBarraBotoes();

    LabVersao = new QLabel(pnlBarraBotoes);
    LabVersao->setObjectName(QStringLiteral("LabVersao"));
    LabVersao->hide();

    barAmbiente = new shell::BarraAmbiente(this);
    setStatusBar(barAmbiente);
    // Clicks on the bar are ignored until the login is done, as those on the toolbar buttons are.
    connect(barAmbiente, &shell::BarraAmbiente::clicked, this, [this] {
        if (logado_)
            ui::guarded([this] { TrocaAmbiente(barAmbiente); });
    });

    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    MonitordeSQLmonitortxt1 = popMenu->addAction(QStringLiteral("Monitor de SQL (monitor.txt)"));
    MonitordeSQLmonitortxt1->setObjectName(QStringLiteral("MonitordeSQLmonitortxt1"));
    MonitordeSQLmonitortxt1->setCheckable(true);
    // Qt has already flipped the check mark of a checkable action when triggered arrives. Putting
    // back the remembered state first lets the handler start from the real one; setChecked does
    // not emit triggered, so this cannot loop.
    connect(MonitordeSQLmonitortxt1, &QAction::triggered, this, [this] {
        // The handler sets the mark itself.
        MonitordeSQLmonitortxt1->setChecked(monitorMarcado_);
        ui::guarded([this] { MonitordeSQLmonitortxt1Click(); });
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { popMenu->popup(mapToGlobal(p)); });

    // Both timers are only configured here, with intervals of 1 second and 10 seconds; this method
    // starts neither.
    tmrMonitorando.setObjectName(QStringLiteral("tmrMonitorando"));
    tmrMonitorando.setInterval(1000);
    connect(&tmrMonitorando, &QTimer::timeout, this, [this] { tmrMonitorandoTimer(); });
    tmrIntervaloMsg.setObjectName(QStringLiteral("tmrIntervaloMsg"));
    tmrIntervaloMsg.setInterval(10000);
    connect(&tmrIntervaloMsg, &QTimer::timeout, this, [this] { ui::guarded([this] { tmrIntervaloMsgTimer(); }); });

}

void TfrmMenu::criaBarraBotoes()
{
    // The toolbar panel over the document area and the period labels beside
    // the buttons.
    QWidget* area = takeCentralWidget();
    // The document area was taken out first because setCentralWidget deletes the widget it
    // replaces. Adding it to the column below gives it a parent again.
    auto* central = new QWidget(this);
    auto* coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    pnlBarraBotoes = new QWidget(central);
    pnlBarraBotoes->setObjectName(QStringLiteral("pnlBarraBotoes"));
    pnlBarraBotoes->setAutoFillBackground(true);
    auto* linha = new QHBoxLayout(pnlBarraBotoes);
    linha->setContentsMargins(4, 2, 4, 2);
    linha->setSpacing(2);

    const auto& botoes = shell::botoesMenu();
    // One slot per table row, null until abreTela stores a window in it.
    telas_.resize(botoes.size());
    for (const shell::BotaoMenu& b : botoes) {
        auto* btn = new QToolButton(pnlBarraBotoes);
        btn->setObjectName(QString::fromLatin1(b.botao));
        btn->setText(b.legenda);
        btn->setAutoRaise(true);
        btn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        btn->setMinimumSize(64, 40);
        // A row can act when it names no screen, like btnFechar, or when it has a factory. The
        // calculation row has a factory in any case, its lambda, so the condition below also asks
        // whether there is a real one behind it.
        const bool temTela = !b.classeTela[0] || b.fabrica != nullptr;
        btn->setEnabled(b.visivel && temTela &&
                        (std::string_view(b.botao) != "btnCalculo" || shell::fabricaCalculoComissao() != nullptr));
        btn->setVisible(b.visivel);
        // The member pointer is copied into the connection, which therefore does not depend on the
        // loop's row.
        const auto clique = b.clique;
        connect(btn, &QToolButton::clicked, this, [this, clique] {
            if (logado_)
                ui::guarded([this, clique] { (this->*clique)(); });
        });
        linha->addWidget(btn);
    }
    // The names must match the table exactly, since a miss gives a null pointer, and FormResize
    // uses btnFechar without a check.
    btnPeriodo = botao("btnPeriodo");
    btnRegras = botao("btnRegras");
    btnFormulas = botao("btnFormulas");
    btnLayoutArquivo = botao("btnLayoutArquivo");
    btnCalculo = botao("btnCalculo");
    btnFerias = botao("btnFerias");
    btnFechar = botao("btnFechar");
    btnLog = botao("btnLog");
    btnExtras = botao("btnExtras");
    btnPermissoes = botao("btnPermissoes");

    // The period labels stand right of the buttons, placed by hand:
    // FormResize stretches them to the window.
    linha->addStretch(1);
    lblPeriodo = new QLabel(pnlBarraBotoes);
    lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    lblPeriodo->setWordWrap(true);
    // Navy through the palette, not a style sheet of its own: a skin's text
    // colour then wins, and the period reads on a dark skin too.
    QPalette navy = lblPeriodo->palette();
    navy.setColor(QPalette::WindowText, QColor(Qt::darkBlue));
    lblPeriodo->setPalette(navy);
    QFont negrito = lblPeriodo->font();
    negrito.setBold(true);
    lblPeriodo->setFont(negrito);
    lblPeriodoMeta = new QLabel(pnlBarraBotoes);
    lblPeriodoMeta->setObjectName(QStringLiteral("lblPeriodoMeta"));

    // F10 puts the keyboard on the toolbar; Tab reaches it too.
    ui::keyboardToolbar(this, pnlBarraBotoes);

    coluna->addWidget(pnlBarraBotoes);
    // The document area stays the window's own; it moves under the toolbar.
    coluna->addWidget(area, 1);
    setCentralWidget(central);
}

// Searches the direct children of the toolbar panel by object name and gives null when no button
// has it.
QToolButton* TfrmMenu::botao(const char* nome) const
{
    return pnlBarraBotoes->findChild<QToolButton*>(QString::fromLatin1(nome), Qt::FindDirectChildrenOnly);
}

// The callbacks go first, so nobody can call into a window that is being torn down. The global is
// cleared only if it still points here, because a window created later would have replaced it.
TfrmMenu::~TfrmMenu()
{
    components::servicosTela().gravaDefault = nullptr;
    components::servicosTela().restauraDefault = nullptr;
    commissions::janelaPrincipalCalculo() = {};
    FormDestroy();
    if (frmMenu == this)
        frmMenu = nullptr;
}

// ---------------------------------------------------------------------------
// Toolbar

void TfrmMenu::abreTela(const char* nome)
{
    // Finds the row by button name. An unknown name leaves i equal to the table's size, and at()
    // below then throws std::out_of_range.
    const auto& botoes = shell::botoesMenu();
    std::size_t i = 0;
    while (i < botoes.size() && std::string_view(botoes[i].botao) != nome)
        ++i;
    const shell::BotaoMenu& b = botoes.at(i);
    // Rows with a gate need function 197 for the current user. ComMensagem explains the refusal,
    // Silenciosa just stops, and Nenhuma skips the query altogether.
    if (b.porta != shell::PortaFuncao::Nenhuma && !dmGeral->PermissaoFuncao(Aplicacao->Usuario(), 197)) {
        if (b.porta == shell::PortaFuncao::ComMensagem)
            ui::messageDialog(QStringLiteral("Usuário não possui permissão para executar a função."), mtError, {mbOK});
        return;
    }
    // The modules must stand before the calculation screen is created. If the vehicle module
    // fails, its exception leaves this method here and no screen opens.
    if (std::string_view(b.botao) == "btnCalculo") {
        CriaModuloVeiculoCompartilhado();
        CriaModulosFaturamento();
    }
    // The slot is not cleared when a screen closes, so the pointer may be stale and has to pass
    // JaExiste before it is used.
    if (JaExiste(telas_[i])) {
        bringToFront(telas_[i]);
        return;
    }
    if (!b.fabrica)
        return;
    QWidget* tela = b.fabrica();
    // Leaving before the slot is written means the next click simply tries again.
    if (!tela)
        return;
    tela->setWindowTitle(b.tituloTela);
    telas_[i] = tela;
    addChild(tela);
}

// Gives the pointer last stored by abreTela without checking that the window is still open; a
// caller must establish that before using it. An unknown name gives null instead of an exception.
QWidget* TfrmMenu::tela(const char* nome) const
{
    const auto& botoes = shell::botoesMenu();
    for (std::size_t i = 0; i < botoes.size(); ++i)
        if (std::string_view(botoes[i].botao) == nome)
            return telas_[i];
    return nullptr;
}

void TfrmMenu::btnPeriodoClick() { abreTela("btnPeriodo"); }
void TfrmMenu::btnRegrasClick() { abreTela("btnRegras"); }
void TfrmMenu::spbManutencaoFormulaClick() { abreTela("btnFormulas"); }
void TfrmMenu::btnLayoutArquivoClick() { abreTela("btnLayoutArquivo"); }
void TfrmMenu::spbCalculoComissaoClick() { abreTela("btnCalculo"); }
void TfrmMenu::btnFeriasClick() { abreTela("btnFerias"); }
void TfrmMenu::btnLogClick() { abreTela("btnLog"); }
void TfrmMenu::btnExtrasClick() { abreTela("btnExtras"); }
void TfrmMenu::btnPermissoesClick() { abreTela("btnPermissoes"); }

void TfrmMenu::btnFecharClick()
{
    close();
}

// Runs its work once per window. The flag is set at the very end, so a failed attempt is repeated
// at the next click on the calculation.
void TfrmMenu::CriaModuloVeiculoCompartilhado()
{
    if (dmCalcVeiculoCriado)
        return;
    auto* modulo = new TdmVeiculoCompartilhado(dmConexao, this);
    // The new module becomes the global one before it is connected, so the previous pointer is
    // kept for the catch block, which restores it before deleting the module. Otherwise the global
    // would point at freed memory.
    TdmVeiculoCompartilhado* anterior = dmVeiculoCompartilhado;
    dmVeiculoCompartilhado = modulo;
    try {
        // A creation that did not reach the server (the connection lost) has
        // told the user why; connecting the module would only add a second,
        // lesser message about the same failure.
        if (!modulo->ServidorCriado())
            Abort();
        modulo->AtribuiConexao(&dmConexao->SQLConnection);
    } catch (...) {
        // A module that could not be connected is not kept: the next click
        // makes a new one.
        dmVeiculoCompartilhado = anterior;
        delete modulo;
        // Passed on so that abreTela stops as well and does not open the calculation without its
        // module.
        throw;
    }
    dmCalcVeiculoCriado = true;
}

void TfrmMenu::CriaModulosFaturamento()
{
    if (DMFaturamentoCriado)
        return;
    dmFaturamento = new TdmFaturamento(dmConexao, this);
    dmFaturamento2 = new TdmFaturamento2(dmConexao, this);
    DMFaturamentoCriado = true;
}

// Compares addresses with the open child windows and never looks inside PForm, so a pointer to a
// window already destroyed can be passed. Null counts as not existing.
bool TfrmMenu::JaExiste(const QWidget* PForm) const
{
    if (!PForm)
        return false;
    for (QWidget* w : childForms())
        if (w == PForm)
            return true;
    return false;
}

void TfrmMenu::FormResize(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Applies pending layout changes now, because the position of btnFechar read next would
    // otherwise be out of date.
    if (QLayout* l = pnlBarraBotoes->layout())
        l->activate();
    // The labels start 12 pixels after the right edge of btnFechar and run to the window's edge.
    // With the button at x 400 and 64 wide, right() is 463, so they start at 475 and get 549
    // pixels in a window 1024 wide. A window narrower than the start gives 0, not a negative
    // width.
    const int esquerda = btnFechar->geometry().right() + 12;
    const int largura = std::max(0, width() - esquerda);
    lblPeriodo->setWordWrap(false);
    lblPeriodo->setGeometry(esquerda, 2, largura, 22);
    lblPeriodo->setWordWrap(true);
    // Starts at 24, exactly where the period label above ends (2 + 22), so the two rows do not
    // overlap.
    lblPeriodoMeta->setGeometry(esquerda, 24, largura, 18);
}

void TfrmMenu::resizeEvent(QResizeEvent* e)
{
    ui::MdiMainWindow::resizeEvent(e);
    FormResize(this);
}

// ---------------------------------------------------------------------------
// Vestigial members

void TfrmMenu::MenuPrincipalHighlighted(QAction* item)
{
    int posicao = 0;
    if (item && lstPossuiTodosFilhos)
        lstPossuiTodosFilhos->Find(item->data().toInt(), posicao);
}

void TfrmMenu::BloqueiaMenu()
{
    for (QAction* item : mnuPrincipal->actions())
        Q_UNUSED(item);
}

void TfrmMenu::mniItemFixoClick() {}

void TfrmMenu::DisplayHint(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The hint is read from a dynamic property of the application object, and without an
    // application it counts as empty.
    const QString dica = QCoreApplication::instance() ? qApp->property("Hint").toString() : QString();
    // The prefix is 10 characters long, so mid(10, 20) shows at most 20 characters of what
    // follows: "MenuOpcao:Regras" puts "Regras" in panel 2. Any other hint empties the panel.
    if (dica.startsWith(QStringLiteral("MenuOpcao:")))
        barAmbiente->setPanelText(2, dica.mid(10, 20));
    else
        barAmbiente->setPanelText(2, QString());
}

QString TfrmMenu::RestauraCamposFormula(const QString& pConfig, const QString& pTab)
{
    Q_UNUSED(pConfig);
    Q_UNUSED(pTab);
    return QString();
}
