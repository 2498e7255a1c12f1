#include "client/components/cxDBGridPanelVKR.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QScopeGuard>

#include "client/components/dxPrinting.h"
#include "client/components/uMntcxDBGridConfiguracao.h"
#include "client/utils/UVariaveis.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

namespace {

constexpr int kLarguraBotao = 29;
constexpr int kAlturaBotao = 25;
constexpr int kTopoBotao = 4;
constexpr int kEspacoBotao = 2;
constexpr int kTopoEscondido = -50;
constexpr int kTopoImagemGrids = 10;
// The row walk asks before walking more rows than this (n - 1 > 50).
constexpr int kLinhasSemPergunta = 50;

// Our own pictograms, drawn per resource key on a 16 x 16 cell.
void desenhaGlyph(QPainter& p, const QString& chave)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tinta(0x30, 0x40, 0x60);
    p.setPen(QPen(tinta, 1.2));
    auto folha = [&](QColor cor) {
        p.setBrush(cor);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
    };
    if (chave == QLatin1String("DEFAULT")) {  // a list with a gear-like dot
        folha(Qt::white);
        for (int y : {4, 7, 10})
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
        p.setBrush(QColor(0xE0, 0x90, 0x20));
        p.drawEllipse(QPointF(12, 12), 3, 3);
    } else if (chave == QLatin1String("EXCEL")) {
        folha(QColor(0xDD, 0xF0, 0xDD));
        p.setPen(QPen(QColor(0x20, 0x80, 0x30), 2));
        p.drawLine(QPointF(5, 4), QPointF(11, 12));
        p.drawLine(QPointF(11, 4), QPointF(5, 12));
    } else if (chave == QLatin1String("HTML")) {
        folha(QColor(0xE8, 0xF0, 0xFF));
        p.setPen(QPen(QColor(0x20, 0x50, 0xB0), 1.5));
        p.drawPolyline(QPolygonF({QPointF(7, 5), QPointF(4.5, 8), QPointF(7, 11)}));
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(11.5, 8), QPointF(9, 11)}));
    } else if (chave == QLatin1String("IMPRESSORA") || chave == QLatin1String("IMPPOPUP")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xB0, 0xB8, 0xC8));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        if (chave == QLatin1String("IMPPOPUP")) {
            p.setBrush(tinta);
            p.drawPolygon(QPolygonF({QPointF(11, 13), QPointF(16, 13), QPointF(13.5, 16)}));
        }
    } else if (chave == QLatin1String("SALVAR")) {
        p.setBrush(QColor(0x40, 0x60, 0xA0));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
    } else if (chave == QLatin1String("RESTAURAR")) {
        p.setPen(QPen(QColor(0x20, 0x80, 0x30), 2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setBrush(QColor(0x20, 0x80, 0x30));
        p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(8, 5.5), QPointF(4.5, 3)}));
    } else if (chave == QLatin1String("AGRUPAR") || chave == QLatin1String("EXPANDIR")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        if (chave == QLatin1String("EXPANDIR"))
            p.drawLine(QPointF(8, 5), QPointF(8, 11));
    } else if (chave == QLatin1String("GRAFICO")) {
        const QColor cores[] = {QColor(0x40, 0x70, 0xC0), QColor(0xE0, 0x90, 0x20), QColor(0x30, 0xA0, 0x50)};
        const double alturas[] = {6, 11, 8};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(cores[i]);
            p.drawRect(QRectF(2 + i * 4.5, 15 - alturas[i], 3.5, alturas[i]));
        }
    } else if (chave == QLatin1String("GRIDS")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 12));
        p.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
        p.drawLine(QPointF(1.5, 9.5), QPointF(14.5, 9.5));
        p.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 13.5));
    }
}

// Name of the checked-grid menu item: the grid's Name travels as the item's hint.
QString dicaItem(const QAction* a)
{
    return a->toolTip();
}

}  // namespace

QIcon components::GlyphPainel(const QString& chave)
{
    QPixmap normal(16, 16);
    normal.fill(Qt::transparent);
    {
        QPainter p(&normal);
        desenhaGlyph(p, chave);
    }
    QIcon icon(normal);
    // The second state: the same picture greyed for a disabled button.
    QPixmap cinza = normal;
    {
        QPainter p(&cinza);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(cinza.rect(), QColor(0xA0, 0xA0, 0xA0));
    }
    icon.addPixmap(cinza, QIcon::Disabled);
    return icon;
}

TcxDBGridPanelVKR::TcxDBGridPanelVKR(QWidget* parent)
    : QWidget(parent), impressora_(std::make_unique<TdxComponentPrinter>())
{
    resize(285, 33);
    setMinimumHeight(33);
    FormPai = parent ? parent->window() : nullptr;
    Tecnologia = TecnologiaGlobal;
    RemoteServer = RemoteServerGlobal;
    ConexaoServerClient = ConexaoSCGlobal;

    pnlMensagem = new QLabel(this);
    pnlMensagem->setObjectName(QStringLiteral("pnlMensagem"));
    pnlMensagem->setAlignment(Qt::AlignCenter);
    pnlMensagem->setAutoFillBackground(true);
    pnlMensagem->hide();
    pnlMensagem->installEventFilter(this);
    imgGrids = new QLabel(this);
    imgGrids->setObjectName(QStringLiteral("imgGrids"));
    imgGrids->setGeometry(5, kTopoImagemGrids, 16, 15);
    imgGrids->setPixmap(components::GlyphPainel(QStringLiteral("GRIDS")).pixmap(16, 15));
    imgGrids->installEventFilter(this);
    btnDefault = novoBotao(QStringLiteral("btnDefault"));
    btnExcel = novoBotao(QStringLiteral("btnExcel"));
    btnHTML = novoBotao(QStringLiteral("btnHTML"));
    btnImprimir = novoBotao(QStringLiteral("btnImprimir"));
    btnSalvar = novoBotao(QStringLiteral("btnSalvar"));
    btnRestaurar = novoBotao(QStringLiteral("btnRestaurar"));
    btnAgrupar = novoBotao(QStringLiteral("btnAgrupar"));
    btnExpandir = novoBotao(QStringLiteral("btnExpandir"));
    btnGrafico = novoBotao(QStringLiteral("btnGrafico"));
    menuSalvar_ = new QMenu(this);
    menuAbrir_ = new QMenu(this);
    menuGrids_ = new QMenu(this);
    menuSalvar_->setToolTipsVisible(false);

    auto liga = [this](QToolButton* b, void (TcxDBGridPanelVKR::*acao)()) {
        connect(b, &QToolButton::clicked, this, [this, acao] { ui::guarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btnDefault, &TcxDBGridPanelVKR::btnDefaultClick);
    liga(btnExcel, &TcxDBGridPanelVKR::btnExcelClick);
    liga(btnHTML, &TcxDBGridPanelVKR::btnHTMLClick);
    liga(btnImprimir, &TcxDBGridPanelVKR::btnImprimirClick);
    liga(btnSalvar, &TcxDBGridPanelVKR::btnSalvarClick);
    liga(btnRestaurar, &TcxDBGridPanelVKR::btnRestaurarClick);
    liga(btnAgrupar, &TcxDBGridPanelVKR::btnAgruparClick);
    liga(btnExpandir, &TcxDBGridPanelVKR::btnExpandirClick);
    liga(btnGrafico, &TcxDBGridPanelVKR::btnGraficoClick);
    for (QToolButton* b : {btnSalvar, btnRestaurar}) {
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& pos) {
            QMenu* m = b == btnSalvar ? menuSalvarAnexado_ : menuAbrirAnexado_;
            if (m)
                m->popup(b->mapToGlobal(pos));
        });
    }
    carregaGlyphs();
    SetPanelSimples(false);
}

TcxDBGridPanelVKR::~TcxDBGridPanelVKR() = default;

QToolButton* TcxDBGridPanelVKR::novoBotao(const QString& nome)
{
    auto* b = new QToolButton(this);
    b->setObjectName(nome);
    b->setFixedSize(kLarguraBotao, kAlturaBotao);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(false);
    b->setMouseTracking(true);
    b->installEventFilter(this);
    return b;
}

bool TcxDBGridPanelVKR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && qobject_cast<QToolButton*>(watched))
        ui::guarded([this] { BotaoMouseMove(); });
    else if (event->type() == QEvent::MouseButtonPress && watched == pnlMensagem)
        cancelar_ = true;
    else if (event->type() == QEvent::MouseButtonPress && watched == imgGrids)
        ui::guarded([this] { imgGridsClick(); });
    return QWidget::eventFilter(watched, event);
}

void TcxDBGridPanelVKR::erro(const QString& portugues, const QString& espanhol)
{
    ui::messageDialog(Idioma == 2 ? espanhol : portugues, mtError, {mbOK});
}

void TcxDBGridPanelVKR::erroGravacao()
{
    // The save's reason, when it has one, on the line below.
    const QString motivo = grid_ ? grid_->ultimoErro() : QString();
    const QString sufixo = motivo.isEmpty() ? QString() : QLatin1Char('\n') + motivo;
    erro(QStringLiteral("Não foi possível gravar a configuração!") + sufixo,
         QStringLiteral("¡No fue posible grabar la configuración!") + sufixo);
}

bool TcxDBGridPanelVKR::gradeAssociada()
{
    if (grid_)
        return true;
    erro(QStringLiteral("Grade não associada!"), QStringLiteral("¡Grada no asociada!"));
    return false;
}

bool TcxDBGridPanelVKR::conexaoOk() const
{
    if (Tecnologia == QLatin1String("DATASNAP"))
        return RemoteServer != nullptr;
    return grid_ && grid_->SQLConnection();
}

// ---------------------------------------------------------------------------
// Binding, texts and layout

void TcxDBGridPanelVKR::SetcxDBGridVKR(TcxDBGridVKR* grid)
{
    grid_ = grid;
    // The collapse and expand buttons follow the grouping the views show,
    // whatever changed it (a restored layout, the header's menu, the box).
    for (const QMetaObject::Connection& c : agrupamentoSeguido_)
        disconnect(c);
    agrupamentoSeguido_.clear();
    for (int i = 0; grid_ && i < grid_->ViewCount(); ++i)
        if (auto* v = qobject_cast<TcxGridDBTableView*>(grid_->View(i)))
            agrupamentoSeguido_ << connect(v->gridWidget()->model(), &ui::GridModel::rebuilt, this,
                                           [this] { AjustaOpcoesAgrupamento(); });
    AjustaOpcoesAgrupamento();
    SetPanelSimples(panelSimples_);
    if (grid_) {
        setToolTip(grid_->HelpKeyword);
        imgGrids->setToolTip(grid_->HelpKeyword.isEmpty() ? grid_->Name() : grid_->HelpKeyword);
    }
    delete menuExcel_;
    menuExcel_ = nullptr;
    if (ExpExcelRegistroUnico) {
        menuExcel_ = new QMenu(grid_ && grid_->FormPai ? grid_->FormPai : this);
        QAction* padrao = menuExcel_->addAction(QStringLiteral("Exportação padrão"));
        QAction* unica = menuExcel_->addAction(QStringLiteral("Exportação em linha única"));
        connect(padrao, &QAction::triggered, this, [this] { ui::guarded([this] { ExportacaoPadrao(); }); });
        connect(unica, &QAction::triggered, this, [this] { ui::guarded([this] { ExportacaoLinhaUnica(); }); });
    } else {
        carregaGlyphs();
    }
    textosAplicados_ = false;
    if (grid_)
        AplicaTextos();
}

void TcxDBGridPanelVKR::AplicaTextos()
{
    if (!gradeAssociada())
        return;
    Idioma = grid_->Idioma();
    const bool es = Idioma == 2;
    pnlMensagem->setToolTip(es ? QStringLiteral("¡Clic aquí para cancelar!") : QStringLiteral("Clique aqui para cancelar!"));
    btnDefault->setToolTip(es ? QStringLiteral("Mantenimiento de Configuraciones") : QStringLiteral("Manutenção de Configurações"));
    QString dicaExcel = es ? QStringLiteral("Exportar para archivo XLS") : QStringLiteral("Exportar para planilha XLS");
    if (ExpExcelRegistroUnico && !es) {
        dicaExcel = QStringLiteral("Na expotação em linha única não será exportado para o excel os seguintes itens: ");
        for (const char* item : {" - Formatação ", " - Cores ", " - Icones ", " - Totalizadores"})
            dicaExcel += QStringLiteral("\n\r") + QString::fromUtf8(item);
    }
    btnExcel->setToolTip(dicaExcel);
    btnHTML->setToolTip(es ? QStringLiteral("Exportar para archivo HTML") : QStringLiteral("Exportar para planilha HTML"));
    btnImprimir->setToolTip(es ? QStringLiteral("Imprimir grada") : QStringLiteral("Imprimir grade"));
    btnSalvar->setToolTip(es ? QStringLiteral("Grabar configuración standard de la grada")
                             : QStringLiteral("Gravar configuração padrão da grade"));
    btnRestaurar->setToolTip(es ? QStringLiteral("Restaurar configuración standard de la grada")
                                : QStringLiteral("Restaurar configuração padrão da grade"));
    btnAgrupar->setToolTip(es ? QStringLiteral("Agrupar Todo") : QStringLiteral("Agrupar Tudo"));
    btnExpandir->setToolTip(es ? QStringLiteral("Expandir Todo") : QStringLiteral("Expandir Tudo"));
    btnGrafico->setToolTip(es ? QStringLiteral("Exhibir Gráfico") : QStringLiteral("Exibir Gráfico"));
    imgGrids->setToolTip(grid_->HelpKeyword.isEmpty() ? grid_->Name() : grid_->HelpKeyword);
    setToolTip(grid_->HelpKeyword);
    textosAplicados_ = true;
}

void TcxDBGridPanelVKR::carregaGlyphs()
{
    const std::pair<QToolButton*, const char*> chaves[] = {
        {btnDefault, "DEFAULT"}, {btnExcel, "EXCEL"},         {btnHTML, "HTML"},
        {btnImprimir, popUpImprimir_ ? "IMPPOPUP" : "IMPRESSORA"},
        {btnSalvar, "SALVAR"},   {btnRestaurar, "RESTAURAR"}, {btnAgrupar, "AGRUPAR"},
        {btnExpandir, "EXPANDIR"}, {btnGrafico, "GRAFICO"}};
    for (const auto& [botao, chave] : chaves) {
        botao->setIcon(components::GlyphPainel(QString::fromLatin1(chave)));
        botao->move(botao->x(), botao->isHidden() ? -botao->height() : btnDefault->y());
    }
    btnGrafico->setVisible(visibleBtnGrafico_);
}

bool TcxDBGridPanelVKR::EnableDefault() const
{
    return btnDefault->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableDefault(bool on)
{
    btnDefault->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableExcel() const
{
    return btnExcel->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableExcel(bool on)
{
    btnExcel->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableHTML() const
{
    return btnHTML->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableHTML(bool on)
{
    btnHTML->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableImprimir() const
{
    return btnImprimir->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableImprimir(bool on)
{
    btnImprimir->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableSalvarConf() const
{
    return btnSalvar->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableSalvarConf(bool on)
{
    btnSalvar->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableRestaurarConf() const
{
    return btnRestaurar->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableRestaurarConf(bool on)
{
    btnRestaurar->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableAgrupa() const
{
    return btnAgrupar->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableAgrupa(bool on)
{
    btnAgrupar->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableDesagrupa() const
{
    return btnExpandir->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableDesagrupa(bool on)
{
    btnExpandir->setEnabled(on);
}

bool TcxDBGridPanelVKR::EnableGrafico() const
{
    return btnGrafico->isEnabled();
}

void TcxDBGridPanelVKR::SetEnableGrafico(bool on)
{
    btnGrafico->setEnabled(on);
}

void TcxDBGridPanelVKR::SetPopUpImprimir(QMenu* menu)
{
    popUpImprimir_ = menu;
    carregaGlyphs();
}

void TcxDBGridPanelVKR::SetVisibleBtnGrafico(bool visible)
{
    visibleBtnGrafico_ = visible;
    carregaGlyphs();
}

void TcxDBGridPanelVKR::SetComponentePaiGrid(QWidget* container)
{
    containerGrids_ = container;
    SetPanelSimples(panelSimples_);
}

void TcxDBGridPanelVKR::SetPanelSimples(bool simples)
{
    panelSimples_ = simples;
    atualizaImagemGrids();
    const int esquerda = !imgGrids->isHidden() ? imgGrids->x() + imgGrids->width() + kEspacoBotao
                                                                         : imgGrids->x();
    btnDefault->move(esquerda, kTopoBotao);
    QList<QToolButton*> seguem;
    QList<QToolButton*> escondidos;
    if (simples) {
        seguem = {btnSalvar, btnRestaurar, btnGrafico};
        escondidos = {btnExcel, btnHTML, btnImprimir, btnAgrupar, btnExpandir};
    } else {
        seguem = {btnExcel, btnHTML, btnImprimir, btnSalvar, btnRestaurar, btnAgrupar, btnExpandir, btnGrafico};
    }
    int x = esquerda + kLarguraBotao + kEspacoBotao;
    for (QToolButton* b : seguem) {
        if (b != btnGrafico || visibleBtnGrafico_) {
            b->show();
            b->move(x, kTopoBotao);
        }
        x += kLarguraBotao + kEspacoBotao;
    }
    for (QToolButton* b : escondidos) {
        b->hide();
        b->move(b->x(), kTopoEscondido);
    }
    btnGrafico->setVisible(visibleBtnGrafico_);
}

// ---------------------------------------------------------------------------
// Grid chooser

void TcxDBGridPanelVKR::atualizaImagemGrids()
{
    if (grid_ && containerGrids_) {
        preencheMenuGrids();
        const bool varias = menuGrids_->actions().size() > 1;
        imgGrids->setVisible(varias);
        imgGrids->move(imgGrids->x(), varias ? kTopoImagemGrids : kTopoEscondido);
    } else {
        imgGrids->hide();
        imgGrids->move(imgGrids->x(), kTopoEscondido);
    }
}

void TcxDBGridPanelVKR::preencheMenuGrids()
{
    menuGrids_->clear();
    for (TcxDBGridVKR* g : containerGrids_->findChildren<TcxDBGridVKR*>()) {
        const QString titulo = g->HelpKeyword.trimmed().isEmpty() ? g->Name() : g->HelpKeyword.trimmed();
        QAction* a = menuGrids_->addAction(titulo);
        a->setToolTip(g->Name());
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            ui::guarded([this, a] {
                const QString nome = dicaItem(a);
                for (TcxDBGridVKR* g : containerGrids_->findChildren<TcxDBGridVKR*>())
                    if (g->Name() == nome) {
                        SetcxDBGridVKR(g);
                        break;
                    }
                marcaGridAtual();
            });
        });
    }
    marcaGridAtual();
}

void TcxDBGridPanelVKR::marcaGridAtual()
{
    for (QAction* a : menuGrids_->actions())
        a->setChecked(grid_ && dicaItem(a) == grid_->Name());
}

void TcxDBGridPanelVKR::imgGridsClick()
{
    if (containerGrids_)
        preencheMenuGrids();
    menuGrids_->popup(QCursor::pos());
}

// ---------------------------------------------------------------------------
// Hover, configurations and the configuration menus

void TcxDBGridPanelVKR::BotaoMouseMove()
{
    if (!gradeAssociada())
        return;
    TcxCustomGridView* v = grid_->ActiveView();
    const QString nome = v ? v->Name() : QString();
    if (nome != visaoMenus_) {
        MontaMenusConfiguracao();
        visaoMenus_ = nome;
    }
    if (!textosAplicados_)
        AplicaTextos();
    if (!agrupamentoInicial_) {
        agrupamentoInicial_ = true;
        AjustaOpcoesAgrupamento();
    }
}

void TcxDBGridPanelVKR::btnSalvarClick()
{
    if (!gradeAssociada())
        return;
    grid_->SetContador(0);
    if (!grid_->GravaPadraoGrid(false))
        erroGravacao();
}

void TcxDBGridPanelVKR::btnRestaurarClick()
{
    if (!gradeAssociada())
        return;
    grid_->SetContador(0);
    if (!grid_->RestauraPadraoGrid())
        erro(QStringLiteral("Não foi possível restaurar a configuração!"),
             QStringLiteral("¡No fue posible restaurar la configuración!"));
}

TfrmMntcxDBGridConfiguracao* TcxDBGridPanelVKR::criaFormConfiguracao()
{
    auto* form = ui::createForm<TfrmMntcxDBGridConfiguracao>();
    if (Tecnologia == QLatin1String("DATASNAP"))
        form->conectaDataSnap(*RemoteServer);
    else
        form->conectaClienteServidor(grid_->SQLConnection());
    form->cxGridConfiguracao = grid_;
    form->cxGridPanelConfiguracao = this;
    return form;
}

QString TcxDBGridPanelVKR::condicaoConfiguracoes() const
{
    return QStringLiteral("  from GER_GRID_USUARIO  where USUARIO  = ") + QString::number(grid_->Usuario()) +
           QStringLiteral(" and NOME_UNIT = ") + QuotedStr(grid_->NomeFormPai.toUpper()) +
           QStringLiteral(" and NOME_GRID = ") + QuotedStr(grid_->ActiveView()->Name().toUpper());
}

void TcxDBGridPanelVKR::btnDefaultClick()
{
    if (!grid_ || !conexaoOk()) {
        erro(QStringLiteral("Conexão não associada à grade!"), QStringLiteral("¡Conxexión no asociada a la grada!"));
        return;
    }
    if (!grid_->ActiveView())
        return;
    frmMntcxDBGridConfiguracao = criaFormConfiguracao();
    std::unique_ptr<TfrmMntcxDBGridConfiguracao> form(frmMntcxDBGridConfiguracao);
    auto limpa = qScopeGuard([] { frmMntcxDBGridConfiguracao = nullptr; });
    TClientDataSet& cds = form->cdsConfiguracao;
    cds.CommandText = QStringLiteral("select *") + condicaoConfiguracoes();
    cds.Open();
    if (cds.IsEmpty()) {
        // The list is never empty: configuration 0 is saved first.
        cds.Close();
        btnSalvarClick();
        cds.Open();
    }
    cds.Locate(QStringLiteral("CONTADOR"), grid_->Contador());
    form->ShowModal();
    cds.Close();
    MontaMenusConfiguracao();
}

void TcxDBGridPanelVKR::MontaMenusConfiguracao()
{
    Tecnologia = TecnologiaGlobal;
    RemoteServer = RemoteServerGlobal;
    ConexaoServerClient = ConexaoSCGlobal;
    menuSalvarAnexado_ = menuAbrirAnexado_ = nullptr;
    menuSalvar_->clear();
    menuAbrir_->clear();
    if (!grid_ || !conexaoOk() || !grid_->ActiveView())
        return;
    // The list is read through the configurations form, a passing one when
    // none is open.
    std::unique_ptr<TfrmMntcxDBGridConfiguracao> passageiro;
    TfrmMntcxDBGridConfiguracao* form = frmMntcxDBGridConfiguracao;
    if (!form) {
        passageiro.reset(criaFormConfiguracao());
        form = passageiro.get();
    }
    TClientDataSet& cds = form->cdsAux;
    cds.Close();
    cds.CommandText = QStringLiteral("select CONTADOR, DES_CONFIGURACAO") + condicaoConfiguracoes();
    cds.Open();
    menuConfiguracao(cds, menuSalvar_, true);
    menuConfiguracao(cds, menuAbrir_, false);
    cds.Close();
}

void TcxDBGridPanelVKR::menuConfiguracao(TClientDataSet& cds, QMenu* menu, bool salvar)
{
    const bool es = Idioma == 2;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        const QString prefixo = salvar ? (es ? QStringLiteral("Grabar ") : QStringLiteral("Gravar ")) : QStringLiteral("Abrir ");
        QAction* a = menu->addAction(prefixo + u'"' + cds.FieldByName(QStringLiteral("DES_CONFIGURACAO")).AsString() + u'"');
        a->setToolTip(cds.FieldByName(QStringLiteral("CONTADOR")).AsString());
        connect(a, &QAction::triggered, this, [this, a, salvar] {
            // The buttons' messages, and the server's text when the grid raises.
            ui::guarded([this, a, salvar] {
                if (!grid_)
                    return;
                if (!a->toolTip().trimmed().isEmpty())
                    grid_->SetContador(a->toolTip().trimmed().toInt());
                if (salvar && !grid_->GravaPadraoGrid(true))
                    erroGravacao();
                else if (!salvar && !grid_->RestauraPadraoGrid())
                    erro(QStringLiteral("Não foi possível restaurar a configuração!"),
                         QStringLiteral("¡No fue posible restaurar la configuración!"));
            });
        });
    }
    if (!menu->actions().isEmpty())
        (salvar ? menuSalvarAnexado_ : menuAbrirAnexado_) = menu;
}

// ---------------------------------------------------------------------------
// Grouping, the row walk and the chart

TcxGridDBTableView* TcxDBGridPanelVKR::visaoTabela() const
{
    return grid_ ? qobject_cast<TcxGridDBTableView*>(grid_->ActiveView()) : nullptr;
}

void TcxDBGridPanelVKR::AjustaOpcoesAgrupamento()
{
    if (!HabilitarBotoesAgrupamentoAutomatico || !grid_)
        return;
    bool habilita = true;
    if (TcxGridDBTableView* v = visaoTabela())
        habilita = v->GroupByBoxVisible() || !v->Level()->groupBy.isEmpty();
    btnAgrupar->setEnabled(habilita);
    btnExpandir->setEnabled(habilita);
}

void TcxDBGridPanelVKR::btnAgruparClick()
{
    if (!gradeAssociada())
        return;
    if (TipoAgrupaExpande == teGrupo || TipoAgrupaExpande == teTodos)
        if (TcxGridDBTableView* v = visaoTabela())
            v->gridWidget()->model()->collapseAll(true, false);
    if (TipoAgrupaExpande == teMasterDetail || TipoAgrupaExpande == teTodos)
        percorreLinhas(false);
}

void TcxDBGridPanelVKR::btnExpandirClick()
{
    if (!gradeAssociada())
        return;
    if (TipoAgrupaExpande == teGrupo || TipoAgrupaExpande == teTodos)
        if (TcxGridDBTableView* v = visaoTabela())
            v->gridWidget()->model()->expandAll(true, false);
    if (TipoAgrupaExpande == teMasterDetail || TipoAgrupaExpande == teTodos)
        percorreLinhas(true);
}

void TcxDBGridPanelVKR::percorreLinhas(bool expandir)
{
    TcxGridDBTableView* v = visaoTabela();
    if (!v || v->Kind() != TcxViewKind::Table)
        return;
    ui::GridModel* m = v->gridWidget()->model();
    cancelar_ = false;
    m->beginUpdate();
    auto fim = [&] {
        m->endUpdate();
        pnlMensagem->clear();
        pnlMensagem->hide();
    };
    try {
        const int n = m->displayRowCount();
        const bool es = Idioma == 2;
        if (n - 1 > kLinhasSemPergunta &&
            ui::messageDialog(es ? QStringLiteral("¡Esta operación puede ser demorada!\n¿Desea proseguir?")
                               : QStringLiteral("Esta operação pode ser demorada!\nDeseja Prosseguir?"),
                            mtConfirmation, {mbYes, mbNo}) != mrYes) {
            fim();
            return;
        }
        pnlMensagem->setGeometry(rect());
        for (int i = 0; i < n; ++i) {
            pnlMensagem->setText((es ? QStringLiteral("Acción %1 de %2") : QStringLiteral("Ação %1 de %2"))
                                     .arg(QString::number(i), QString::number(n - 1)));
            pnlMensagem->show();
            pnlMensagem->raise();
            QApplication::processEvents();
            const ui::GridDisplayRow& linha = m->displayRowAt(i);
            if (linha.kind == ui::GridRowKind::Data && m->canExpand(i) && m->isExpanded(i) != expandir)
                m->setExpanded(i, expandir);
            if (cancelar_)
                break;  // the rows walked so far stay as they became
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

void TcxDBGridPanelVKR::btnGraficoClick()
{
    if (!Grafico) {
        erro(QStringLiteral("Gráfico não associado!"), QStringLiteral("¡Gráfico no asociado!"));
        return;
    }
    TcxDBGridVKR* dono = Grafico->Owner();
    if (SetarGraficoPadrao && dono)
        dono->SetarPadraoGraficoVKR(Grafico);
    if (dono) {
        dono->SetViewVisible(Grafico, true);
        dono->SetActiveView(Grafico);
    }
    static const char* const marcas[] = {"_VLR", "_QTD", "_PER"};
    for (TcxGridDBChartSeries& s : Grafico->Series)
        s.visible = TipoGrafico == gTodos || s.name.contains(QLatin1String(marcas[TipoGrafico]));
    Grafico->Refresh();
}
