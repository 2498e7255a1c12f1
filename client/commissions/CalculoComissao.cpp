/*
 * Builds and drives the commission calculation screen. The user picks a period, ticks schemes and
 * options, and the run copies those fields into the engine's inputs; the engine's datasets then
 * reach the grids through one table model per dataset. The form also hands itself to the engine as
 * progress display and as views, so the engine can detach, reattach and total the grids around its
 * work. initForm has to bind the models before the lists can show data, and the destructor unbinds
 * them before the engine goes. Events are still processed during a run, so closing, clearing and
 * picking a period are refused until it ends.
 */
#include "client/commissions/CalculoComissao.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/commissions/Consulta.h"
#include "client/commissions/MntRegra.h"
#include "client/commissions/TelasComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/ServicosTelaBase.h"
#include "client/components/TDatePicker.h"
#include "client/components/TSelRegistro.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridFit.h"
#include "platform/ui/GridModel.h"

namespace {

using commissions::colunaGrade;

// The screen's size when shown.
constexpr int kAltura = 560;
constexpr int kLargura = 1015;
// Room a caption needs beside its text: the header's margins and sort mark,
// a detail header cell's padding and sort mark.
constexpr int kFolgaCabecalho = 24;
constexpr int kFolgaDetalhe = 12 + ui::GridDelegate::kSortMarkWidth;
// Room between an icon and the text after it in the "Tipo de Cálculo" cell.
constexpr int kEspacoIcone = 3;
// The disc drawn by iconeFormula scales with this size, but its tick and equals strokes are fixed
// coordinates laid out for 16 pixels. Changing the value means redrawing those strokes as well.
constexpr int kTamanhoIcone = 16;

const QString kEmAndamento = QStringLiteral("Aguarde o término do cálculo em andamento.");
// The three columns are in the order of the captions btnSelPeriodoClick gives the picker, and the
// code comes first because the picker's key is read back as that number. Descending order puts the
// highest period code at the top.
const QString kPeriodos = QStringLiteral("SELECT COD_PERIODO, DTA_INICIO, DTA_FIM FROM MCC_PERIODO ORDER BY COD_PERIODO DESC");

// The icons of the image list, drawn: a green disc with a tick (paid in the
// period) and a blue disc with an equals sign (to compute).
QIcon iconeFormula(bool paga)
{
    QPixmap p(kTamanhoIcone, kTamanhoIcone);
    // A new pixmap has undefined content, so without this fill the corners around the disc would
    // show whatever was in memory.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(paga ? QColor(0x1E, 0x9E, 0x3C) : QColor(0x2E, 0x6C, 0xC8));
    g.drawEllipse(QRectF(1, 1, kTamanhoIcone - 2, kTamanhoIcone - 2));
    g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (paga) {
        QPainterPath tique;
        tique.moveTo(4.5, 8.5);
        tique.lineTo(7, 11);
        tique.lineTo(11.5, 5.5);
        g.setBrush(Qt::NoBrush);
        g.drawPath(tique);
    } else {
        g.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
        g.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
    }
    return QIcon(p);
}

// Makes a button owned by pai, so Qt deletes it with its parent and no destructor code is needed.
// The caller still has to put it in a layout and connect it.
QPushButton* botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

// The initial state given here is the one in force until FormShow lets the stored defaults of the
// screen replace it.
QCheckBox* opcao(const QString& nome, const QString& texto, bool marcada, QWidget* pai)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    c->setChecked(marcada);
    return c;
}

QLabel* rotulo(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    return l;
}

// The document views' columns: field, caption, width.
struct Coluna {
    const char* campo;
    // Captions are decoded as UTF-8 because they carry accents, as in "Descrição", while the field
    // names are plain ASCII and read as Latin-1. Both are bare pointers that colunas turns into
    // QStrings at once, so the text has to live just as long as that call.
    const char* titulo;
    int largura;
};

// Turns the compact table into grid columns. banda is an index into the level's list of bands, so
// 0 puts the columns under the first one; the default of -1 is for levels without bands, such as
// the per-rule view.
QList<ui::GridColumn> colunas(std::initializer_list<Coluna> lista, int banda = -1)
{
    QList<ui::GridColumn> r;
    for (const Coluna& c : lista) {
        ui::GridColumn g = colunaGrade(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
        g.band = banda;
        r << g;
    }
    return r;
}

// The common leading columns of the vehicle and parts views: the sale, its
// customer, the invoice's company and dealership, department and salesperson.
QList<ui::GridColumn> colunasNota()
{
    // Band 0 is the single "Vendas" band that nivel creates for document views. Columns appended
    // by the callers must use 0 too, or they would fall outside that header.
    return colunas({{"DES_TIPO_VENDA", "Tipo Venda", 110},
                    {"DTA_VENDA", "Data Venda", 75},
                    {"CLIENTE", "Cliente", 180},
                    {"EMPRESA_FATOPERACAO", "Emp.", 40},
                    {"REVENDA_FATOPERACAO", "Rev.", 40},
                    {"NOME_DEPARTAMENTO", "Departamento", 110},
                    {"NOME_VENDEDOR", "Vendedor", 140}},
                   0);
}

// The common leading columns of the workshop and counter views, up to "Nota".
QList<ui::GridColumn> colunasOrdemServico(const char* categoria)
{
    // The two views built from this list differ here in one caption alone: the workshop view
    // passes "Categoria Serviço/Peça" and the counter view "Categoria Peça" for the same field.
    return colunas({{"DES_TIPO_VENDA", "Tipo Venda", 110},
                    {"TIPO_SERVICO", "Tipo Serviço", 70},
                    {"DTA_VENDA", "Data Venda", 75},
                    {"CLIENTE", "Cliente", 180},
                    {"EMPRESA_OS", "Emp.", 40},
                    {"REVENDA_OS", "Rev.", 40},
                    {"NOME_DEPARTAMENTO", "Departamento", 110},
                    {"NOME_VENDEDOR", "Vendedor", 140},
                    {"DES_CATEGORIA_OS", "Categotia O.S.", 120},
                    {"DES_CATEGORIA_SERVICO", categoria, 140},
                    {"NRO_OS", "Nro. O.S.", 70},
                    {"NOTA", "Nota", 70}},
                   0);
}

// A detail level of the result grid: a view under its master, named, banded
// under "Vendas" for the document views.
std::unique_ptr<ui::GridLevel> nivel(const QString& nome, QAbstractItemModel* fonte, const QStringList& chaves,
                                     QList<ui::GridColumn> cols, bool vendas)
{
    auto l = std::make_unique<ui::GridLevel>();
    l->name = nome;
    l->source = fonte;
    // One list serves as key on both sides, so the master and the detail dataset must both carry
    // these fields under the same names for the rows to be matched.
    l->keyFields = chaves;
    l->masterKeyFields = chaves;
    l->columns = std::move(cols);
    if (vendas) {
        l->banded = true;
        l->bands = {{QStringLiteral("Vendas"), true}};
    }
    return l;
}

}  // namespace

// One shared set of main-window hooks, created on the first call and alive until the program ends.
// The hooks are tested before use in this screen, which therefore also works when none of them has
// been set.
commissions::JanelaPrincipalCalculo& commissions::janelaPrincipalCalculo()
{
    static JanelaPrincipalCalculo janela;
    return janela;
}

// ---------------------------------------------------------------------------
// Construction

TfrmCalculoComissao::TfrmCalculoComissao(QWidget* parent, TdmVazozidizIzovezodazor* dm)
    : ui::Form(parent), dm_(dm ? dm : dmVazozidizIzovezodazor),
      motor_(std::make_unique<commissions::CalculationEngine>(nullptr, nullptr, dm_))
{
    setObjectName(QStringLiteral("frmCalculoComissao"));
    setWindowTitle(QStringLiteral("Cálculo de Comissões"));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    resize(kLargura, kAltura);
    // The icons have to exist before montaCalculo runs, because the legend there takes its picture
    // from entry 0. The order counts too: 0 is paid and 1 is to compute, as the cell painter
    // expects.
    imlFormulas = {iconeFormula(true), iconeFormula(false)};

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    pgeCalculo = new QTabWidget(this);
    pgeCalculo->setObjectName(QStringLiteral("pgeCalculo"));
    principal->addWidget(pgeCalculo);
    montaCalculo();
    montaResultado();
    montaLegenda();
    montaExportacao();

    // The engine gets the form as progress display and views after the tabs are built, since the
    // callbacks write straight to labels, the progress bar and grid levels that would not exist
    // earlier.
    motor_->setProgress(this);
    motor_->setViews(this);
}

TfrmCalculoComissao::~TfrmCalculoComissao()
{
    // The engine is a member and outlives this body, so its pointers back to the form are cleared
    // first. Otherwise its own teardown could call into a form that is already partly destroyed.
    motor_->setProgress(nullptr);
    motor_->setViews(nullptr);
    // The views let go of the datasets before the engine takes them away.
    for (TDataSetTableModel* m : {&modeloFormula_, &modeloResumo_, &modeloRegra_, &modeloVeiculo_, &modeloPecas_,
                                  &modeloOficina_, &modeloBoqueta_, &modeloAgendamento_})
        m->SetDataSet(nullptr);
}

// Builds the first tab from top to bottom: period, options and footer text in one row, then the
// scheme list with its legend and the buttons. The progress panel and the record picker belong to
// the form itself and not to the tab.
void TfrmCalculoComissao::montaCalculo()
{
    tabCalculo = new QWidget;
    tabCalculo->setObjectName(QStringLiteral("tabCalculo"));
    pgeCalculo->addTab(tabCalculo, QStringLiteral("&Cálculo"));
    auto* lay = new QVBoxLayout(tabCalculo);
    lay->setContentsMargins(4, 4, 4, 4);

    // Period, options and footer text side by side.
    auto* topo = new QHBoxLayout;
    auto* grpPeriodo = new QGroupBox(QStringLiteral("Período"), tabCalculo);
    grpPeriodo->setObjectName(QStringLiteral("grpPeriodo"));
    auto* periodo = new QGridLayout(grpPeriodo);
    edtPeriodo = new QLineEdit(grpPeriodo);
    edtPeriodo->setObjectName(QStringLiteral("edtPeriodo"));
    // The code and both dates cannot be typed. They are filled together by btnSelPeriodoClick,
    // which keeps the dates consistent with the code shown beside them.
    edtPeriodo->setEnabled(false);
    edtPeriodo->setMaximumWidth(70);
    btnSelPeriodo = new QToolButton(grpPeriodo);
    btnSelPeriodo->setObjectName(QStringLiteral("btnSelPeriodo"));
    btnSelPeriodo->setText(QStringLiteral("..."));
    btnSelPeriodo->setToolTip(QStringLiteral("Seleciona o período"));
    edtDataIni = new TDatePicker(grpPeriodo);
    edtDataIni->setObjectName(QStringLiteral("edtDataIni"));
    edtDataIni->setEnabled(false);
    edtDataFim = new TDatePicker(grpPeriodo);
    edtDataFim->setObjectName(QStringLiteral("edtDataFim"));
    edtDataFim->setEnabled(false);
    periodo->addWidget(rotulo(QStringLiteral("lblPeriodo"), QStringLiteral("Código"), grpPeriodo), 0, 0);
    periodo->addWidget(edtPeriodo, 0, 1);
    periodo->addWidget(btnSelPeriodo, 0, 2);
    periodo->addWidget(rotulo(QStringLiteral("lblDataIni"), QStringLiteral("Início"), grpPeriodo), 1, 0);
    periodo->addWidget(edtDataIni, 1, 1, 1, 2);
    periodo->addWidget(rotulo(QStringLiteral("lblDataFim"), QStringLiteral("Fim"), grpPeriodo), 2, 0);
    periodo->addWidget(edtDataFim, 2, 1, 1, 2);
    topo->addWidget(grpPeriodo);

    // The options and the footer text share one panel: the screen's defaults
    // are one stored text per form, so both groups are saved in one go.
    pnlOpcoes = new QWidget(tabCalculo);
    pnlOpcoes->setObjectName(QStringLiteral("pnlOpcoes"));
    auto* grupos = new QHBoxLayout(pnlOpcoes);
    grupos->setContentsMargins(0, 0, 0, 0);
    gbxOpcoesCalculo = new QGroupBox(QStringLiteral("Opções de Cálculo"), pnlOpcoes);
    gbxOpcoesCalculo->setObjectName(QStringLiteral("gbxOpcoesCalculo"));
    auto* opcoes = new QVBoxLayout(gbxOpcoesCalculo);
    chkMostrarZerados = opcao(QStringLiteral("chkMostrarZerados"), QStringLiteral("Mostrar Vendedores com Comissão Zerada"),
                              true, gbxOpcoesCalculo);
    chkSoAtivas = opcao(QStringLiteral("chkSoAtivas"), QStringLiteral("Considerar apenas Regras Ativas"), true,
                        gbxOpcoesCalculo);
    chkMostrarRegrasZeradas = opcao(QStringLiteral("chkMostrarRegrasZeradas"),
                                    QStringLiteral("Mostrar Regras com Comissão Zerada"), true, gbxOpcoesCalculo);
    chkConsiderarOSsemFormaPagamento =
        opcao(QStringLiteral("chkConsiderarOSsemFormaPagamento"),
              QStringLiteral("Considerar Ordens Serviços sem Forma de Pagamento"), false, gbxOpcoesCalculo);
    for (QCheckBox* c : {chkMostrarZerados, chkSoAtivas, chkMostrarRegrasZeradas, chkConsiderarOSsemFormaPagamento})
        opcoes->addWidget(c);
    grupos->addWidget(gbxOpcoesCalculo);

    grbTxtRodape = new QGroupBox(QStringLiteral("Texto de rodapé padrão"), pnlOpcoes);
    grbTxtRodape->setObjectName(QStringLiteral("grbTxtRodape"));
    auto* rodape = new QVBoxLayout(grbTxtRodape);
    memTxtRodape = new QPlainTextEdit(grbTxtRodape);
    memTxtRodape->setObjectName(QStringLiteral("memTxtRodape"));
    memTxtRodape->setMaximumHeight(80);
    rodape->addWidget(memTxtRodape);
    grupos->addWidget(grbTxtRodape, 1);
    topo->addWidget(pnlOpcoes, 1);
    lay->addLayout(topo);

    // The scheme list, its legend and the buttons at its right.
    auto* meio = new QHBoxLayout;
    auto* lista = new QVBoxLayout;
    grdFormulas = new TcxDBGridVKR(tabCalculo);
    grdFormulas->setObjectName(QStringLiteral("grdFormulas"));
    grdFormulas->RestauraConfig = false;
    vwFormulas = grdFormulas->CreateTableView(QStringLiteral("vwFormulas"));
    vwFormulas->Editing = true;
    ui::GridColumn sel = colunaGrade(QStringLiteral("EXECUTA"), QStringLiteral("Sel."), 35);
    sel.editor = ui::GridEditor::CheckBox;
    // The tick is stored as text in the dataset, "S" when set and "N" when cleared, so the column
    // must be writable and has to know both values to draw and change the box.
    sel.readOnly = false;
    sel.checkedValue = QStringLiteral("S");
    sel.uncheckedValue = QStringLiteral("N");
    sel.alignment = Qt::AlignCenter;
    ui::GridColumn tipo = colunaGrade(QStringLiteral("DES_TIPO_CALCULO"), QStringLiteral("Tipo de Cálculo"), 150);
    vwFormulas->SetSource(&modeloFormula_, {sel, colunaGrade(QStringLiteral("EMPRESA"), QStringLiteral("Emp."), 40),
                                            colunaGrade(QStringLiteral("REVENDA"), QStringLiteral("Rev."), 40),
                                            colunaGrade(QStringLiteral("FORMULA"), QStringLiteral("Fórmula"), 60),
                                            colunaGrade(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 330), tipo,
                                            colunaGrade(QStringLiteral("TIPO_CALCULO"), QStringLiteral("TIPO_CALCULO"), 40,
                                                        false)});
    vwFormulas->Level()->editable = true;
    vwFormulas->gridWidget()->setFooterVisible(false);
    // The handler answers true when it has painted the cell itself and false to leave it to the
    // grid. The calculation type column has its own painter because it shows an icon beside the
    // text.
    vwFormulas->gridWidget()->customDrawCell = [this](const ui::GridCustomDraw& d) {
        if (d.column && d.column->fieldName == u"DES_TIPO_CALCULO")
            return vwFormulasDES_TIPO_CALCULOCustomDrawCell(d);
        return vwFormulasCustomDrawCell(d);
    };
    lista->addWidget(grdFormulas, 1);
    auto* legenda = new QHBoxLayout;
    imgLegendaPaga = new QLabel(tabCalculo);
    imgLegendaPaga->setObjectName(QStringLiteral("imgLegendaPaga"));
    imgLegendaPaga->setPixmap(imlFormulas[0].pixmap(kTamanhoIcone, kTamanhoIcone));
    lblLegendaPaga = rotulo(QStringLiteral("lblLegendaPaga"), QStringLiteral("Fórmula marcada como paga no período informado."),
                            tabCalculo);
    legenda->addWidget(imgLegendaPaga);
    legenda->addWidget(lblLegendaPaga);
    legenda->addStretch();
    lista->addLayout(legenda);
    meio->addLayout(lista, 1);

    auto* botoes = new QVBoxLayout;
    btnTodos = botao(QStringLiteral("btnTodos"), QStringLiteral("&Todos"), tabCalculo);
    btnDesmarca = botao(QStringLiteral("btnDesmarca"), QStringLiteral("&Nenhum"), tabCalculo);
    btnExecutar = botao(QStringLiteral("btnExecutar"), QStringLiteral("&Calcular"), tabCalculo);
    btnLimpar = botao(QStringLiteral("btnLimpar"), QStringLiteral("&Limpar"), tabCalculo);
    btnExportarTodos = botao(QStringLiteral("btnExportarTodos"), QStringLiteral("Exportar"), tabCalculo);
    // Exporting needs a result: btnExecutarClick enables the button after a successful run and
    // descartaResultado disables it again when the result is dropped.
    btnExportarTodos->setEnabled(false);
    btnGravar = botao(QStringLiteral("btnGravar"), QStringLiteral("Pagar Comissão"), tabCalculo);
    btnReabrir = botao(QStringLiteral("btnReabrir"), QStringLiteral("Reabrir Comissão"), tabCalculo);
    btnFechar = botao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"), tabCalculo);
    for (QPushButton* b : {btnTodos, btnDesmarca}) {
        b->setMinimumWidth(120);
        botoes->addWidget(b);
    }
    botoes->addSpacing(12);
    for (QPushButton* b : {btnExecutar, btnLimpar, btnExportarTodos, btnGravar, btnReabrir})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    meio->addLayout(botoes);
    lay->addLayout(meio, 1);

    // The progress panel floats over the tab, centred when shown.
    pnlProgressao = new QFrame(this);
    pnlProgressao->setObjectName(QStringLiteral("pnlProgressao"));
    pnlProgressao->setFrameShape(QFrame::Box);
    // The panel lies over the tab widget, so it has to fill its own background; otherwise the list
    // underneath would show through between the labels.
    pnlProgressao->setAutoFillBackground(true);
    pnlProgressao->setFixedSize(460, 110);
    auto* progresso = new QVBoxLayout(pnlProgressao);
    Label3 = rotulo(QStringLiteral("Label3"), QString(), pnlProgressao);
    Label19 = rotulo(QStringLiteral("Label19"), QString(), pnlProgressao);
    lblTipoComissao = rotulo(QStringLiteral("lblTipoComissao"), QStringLiteral("Aguarde .."), pnlProgressao);
    pbProgressao = new QProgressBar(pnlProgressao);
    pbProgressao->setObjectName(QStringLiteral("pbProgressao"));
    pbProgressao->setTextVisible(false);
    pbProgressao->setRange(0, 100);
    pbProgressao->setValue(0);
    // The element type is spelled out because labels and a progress bar are different pointer
    // types, and a bare braced list would give the loop nothing common to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label19, lblTipoComissao, pbProgressao})
        progresso->addWidget(w);
    pnlProgressao->hide();

    SelRegistro = new TSelRegistro(this);
    SelRegistro->setObjectName(QStringLiteral("SelRegistro"));

    // The click handlers run inside ui::guarded because Qt does not support exceptions travelling
    // out of a slot into its event loop. A new button should be connected the same way.
    connect(btnSelPeriodo, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnSelPeriodoClick(); }); });
    connect(btnTodos, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnTodosClick(); }); });
    connect(btnDesmarca, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnDesmarcaClick(); }); });
    connect(btnExecutar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnExecutarClick(); }); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnLimparClick(); }); });
    connect(btnExportarTodos, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnExportarTodosClick(); }); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnGravarClick(); }); });
    connect(btnReabrir, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnReabrirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnFecharClick(); }); });
}

// Builds the result as three nested levels: one row per salesperson and scheme, under it one row
// per rule, and under that the documents of the rule. The levels must be created in that order,
// since each is added as a detail of the one before.
void TfrmCalculoComissao::montaResultado()
{
    tabResultado = new QWidget;
    tabResultado->setObjectName(QStringLiteral("tabResultado"));
    pgeCalculo->addTab(tabResultado, QStringLiteral("&Resultado"));
    auto* lay = new QVBoxLayout(tabResultado);
    lay->setContentsMargins(2, 2, 2, 2);
    grdComissao = new TcxDBGridVKR(tabResultado);
    grdComissao->setObjectName(QStringLiteral("grdComissao"));
    vwResumo = grdComissao->CreateBandedTableView(QStringLiteral("vwResumo"));
    vwResumo->Editing = false;
    QList<ui::GridColumn> resumo;
    // Adds columns to the summary under band number b. The number is the position in the
    // topo->bands list set further down, so the two must stay in step: TOTAL_USADOS is in band 6,
    // which is "Comissão Veículos Usados".
    const auto banda = [&resumo](int b, std::initializer_list<Coluna> cols) { resumo << colunas(cols, b); };
    banda(0, {{"DES_COMISSAO", "Fórmula", 150}});
    banda(1, {{"VENDEDOR", "Vendedor", 60},
              {"EMPRESA_USUARIO", "Emp.", 40},
              {"REVENDA_USUARIO", "Rev.", 40},
              {"CPF", "CPF", 100},
              {"COD_FUNCIONAL", "Matricula", 70},
              {"NOME", "Nome", 200}});
    banda(2, {{"TOTAL_PECAS", "Peças", 85}});
    banda(3, {{"TOTAL_AGENDAMENTO", "Agendamento", 85}, {"TOTAL_PECAS_OFICINA", "Peças", 85}, {"TOTAL_SERVICOS", "Serviços", 85}});
    banda(4, {{"TOTAL_BOQUETA", "Peças", 85}});
    banda(5, {{"TOTAL_VENDA_DIRETA", "Venda Direta", 85}, {"TOTAL_VENDA_NORMAL", "Venda Normal", 85}});
    banda(6, {{"TOTAL_USADOS", "Venda", 85}, {"TOTAL_COMPRA_USADOS", "Compra", 85}});
    banda(7, {{"TOTAL_COMISSAO", "Comissão Vendas", 95},
              {"TOTAL_EXTRA", "Comissão Extra", 95},
              {"TOTAL_SALARIO", "Comissão Total", 95},
              {"TOTAL_DSR", "Valor DSR", 85}});
    vwResumo->SetSource(&modeloResumo_, resumo);
    ui::GridLevel* topo = vwResumo->Level();
    topo->bands = {{QStringLiteral("Fórmula"), false},
                   {QStringLiteral("Vendedores"), true},
                   {QStringLiteral("Comissão Peças"), true},
                   {QStringLiteral("Comissão Oficina"), true},
                   {QStringLiteral("Comissão Boqueta"), true},
                   {QStringLiteral("Comissão Veículos Novos"), true},
                   {QStringLiteral("Comissão Veículos Usados"), true},
                   {QStringLiteral("Totais"), true}};
    // Grouped by the scheme, whose column (and band) stay hidden.
    topo->columns[0].visible = false;
    // Grouping goes by field name, but the column hidden just above is addressed by position. It
    // is entry 0 because DES_COMISSAO is the first column added to the summary.
    topo->groupBy = {QStringLiteral("DES_COMISSAO")};
    topo->groupFooters = ui::GridGroupFooterMode::Always;
    topo->showFooter = true;
    vwResumo->gridWidget()->setFooterVisible(true);
    // Every value of the result shows whole: the columns widen to their widest.
    ui::setGridFitsColumnsToValues(*vwResumo->gridWidget(), true);

    // These fields link a summary row to its rules. The scheme code is part of the key because one
    // run can hold several schemes: without it, a salesperson present in two schemes would see the
    // rules of both under each row.
    const QStringList chaveResumo = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("COD_COMISSAO"),
                                     QStringLiteral("VENDEDOR")};
    vwRegraComissao = topo->addDetail(nivel(QStringLiteral("vwRegraComissao"), &modeloRegra_, chaveResumo,
                                            colunas({{"COD_REGRA", "Regra", 50},
                                                     {"DES_REGRA", "Descrição", 200},
                                                     {"DES_TIPO_REGRA", "Tipo", 85},
                                                     {"TIPO_REGRA", "TIPO_REGRA", 30},
                                                     {"VERBA", "Verba (RH)", 60},
                                                     {"TOTAL_QTDE_CONTATOS", "Contatos", 70},
                                                     {"VAL_POR_CONTATO", "Valor p/ Contato", 85},
                                                     {"TOTAL_PECAS", "Valor Peças", 85},
                                                     {"TOTAL_SERVICOS", "Valor Serviços", 85},
                                                     {"TOTAL_FRANQUIA", "Valor Franquia", 85},
                                                     {"TOTAL_VENDAS", "Valor Venda", 85},
                                                     {"TOTAL_LUCRO", "Total Lucro", 85},
                                                     {"TOTAL_DESCONTOS", "Total Descontos", 85},
                                                     {"PER_LUCRO", "% Lucro", 60},
                                                     {"TOTAL_QTDE", "Quantidade", 70},
                                                     {"VAL_COMISSAO", "Valor p/ Unidade", 85},
                                                     {"PER_COMISSAO", "% Comissão", 70},
                                                     {"TOTAL_COMISSAO", "Comissão Vendas", 95},
                                                     {"TOTAL_EXTRA", "Comissão Extra", 95},
                                                     {"TOTAL_SALARIO", "Total Comissão", 95}}),
                                            false));
    // Entry 3 is TIPO_REGRA, the code that decides which document view opens under the rule. It is
    // hidden by position, so a column inserted before it in the list above would be hidden in its
    // place.
    vwRegraComissao->columns[3].visible = false;
    montaVisoesAnaliticas();
    // This must follow the building of the document views, because it walks down from the summary
    // through the details that exist at that moment.
    alargaColunas();
    lay->addWidget(grdComissao, 1);

    auto* barra = new QHBoxLayout;
    pnlComissao = new TcxDBGridPanelVKR(tabResultado);
    pnlComissao->setObjectName(QStringLiteral("pnlComissao"));
    pnlComissao->setFixedSize(285, 33);
    pnlComissao->SetcxDBGridVKR(grdComissao);
    pnlComissao->TipoAgrupaExpande = teTodos;
    // The result prints across a landscape page, every column fitted and
    // shrunk to its width, without band headers, caption and filter bar; the
    // screen has no chart.
    pnlComissao->RelOrientacao = PSPaisagem;
    pnlComissao->AjustarAPagina = true;
    pnlComissao->EncolherAPagina = true;
    pnlComissao->ImprimirBandHeaders = false;
    pnlComissao->ImprimirCaption = false;
    pnlComissao->ImprimirFilterBar = false;
    pnlComissao->HabilitarBotoesAgrupamentoAutomatico = false;
    pnlComissao->SetVisibleBtnGrafico(false);
    barra->addWidget(pnlComissao);
    chkQuebraPagina = opcao(QStringLiteral("chkQuebraPagina"), QStringLiteral("Quebrar página por Vendedor"), false,
                            tabResultado);
    chkQuebraPagina->setVisible(false);
    barra->addWidget(chkQuebraPagina);
    barra->addStretch();
    BitBtn15 = botao(QStringLiteral("BitBtn15"), QStringLiteral("&Fechar"), tabResultado);
    barra->addWidget(BitBtn15);
    lay->addLayout(barra);

    // The rule column's double-click opens the rule: the viewport tells where.
    vwResumo->gridWidget()->view()->viewport()->installEventFilter(this);
    connect(chkQuebraPagina, &QCheckBox::clicked, this, [this] { ui::guarded([this] { chkQuebraPaginaClick(); }); });
    connect(BitBtn15, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnFecharClick(); }); });
}

// Hangs the five document views under the rule level side by side. Every one of them is a detail
// of the same rule row, and the condition installed on each lets through just the view that
// matches the row's rule type.
void TfrmCalculoComissao::montaVisoesAnaliticas()
{
    // The summary's key plus the rule code, so a document shows under its own rule and not under
    // the other rules of the same salesperson.
    const QStringList chaveRegra = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("COD_COMISSAO"),
                                    QStringLiteral("VENDEDOR"), QStringLiteral("COD_REGRA")};
    const auto adiciona = [&](const QString& nome, TDataSetTableModel* fonte, QList<ui::GridColumn> cols) {
        ui::GridLevel* l = vwRegraComissao->addDetail(nivel(nome, fonte, chaveRegra, std::move(cols), true));
        // The document level shows, under a per-rule row, the view of the
        // row's kind.
        l->condition = [this, l](const QAbstractItemModel* mestre, int linha) {
            // The column is looked up by name at each test. If the dataset is not bound or lacks
            // the field, the answer is no and the rule row simply opens without documents.
            const int coluna = vwRegraComissao->sourceColumn(QStringLiteral("TIPO_REGRA"));
            if (coluna < 0)
                return false;
            // The edit role is read to get the stored code and not a formatted text. A row with
            // "P" makes lvlAnaliticoGetGridView return the parts view, so this test is true for
            // that level and false for the other four.
            const QString tipo = mestre->index(linha, coluna).data(Qt::EditRole).toString();
            return lvlAnaliticoGetGridView(tipo) == l;
        };
        return l;
    };
    vwAnaliticoVeiculo = adiciona(QStringLiteral("vwAnaliticoVeiculo"), &modeloVeiculo_,
                                  colunasNota() + colunas({{"VEICULO", "Veículo", 80},
                                           {"DES_MODELO", "Modelo Veículo", 140},
                                           {"ANO_FABRICACAO", "Ano Fab.", 55},
                                           {"ANO_MODELO", "Ano Mod.", 55},
                                           {"TIPO_TRANSACAO", "TT", 35},
                                           {"NOTA", "Nota", 70},
                                           {"PROPOSTA", "Proposta", 70},
                                           {"VAL_VENDA", "Valor Venda", 90},
                                           {"VAL_LUCRO", "Valor Lucro", 90},
                                           {"VAL_COMISSAO", "Valor Comissão", 90},
                                           {"VAL_COMISSAO_CUSTEIO", "Valor Comissão Fórmula Custeio", 110},
                                           {"PER_DESCONTOS", "% Desconto", 70},
                                           {"TOT_NOTA_FISCAL", "Total Nota", 90},
                                           {"TITULO", "Título", 70},
                                           {"DUPLICATA", "Duplicata", 60},
                                           {"DTA_PAGAMENTO", "Data Pagto.", 75},
                                           {"VAL_PAGAMENTO", "Val. Pagto.", 90}},
                                          0));
    vwAnaliticoPecas = adiciona(QStringLiteral("vwAnaliticoPecas"), &modeloPecas_,
                                colunasNota() + colunas({{"NOTA", "Nota", 70},
                                         {"CONTATO", "Contato", 70},
                                         {"VAL_VENDA", "Valor Venda", 90},
                                         {"VAL_LUCRO", "Valor Lucro", 90},
                                         {"DES_GRUPO", "Grupo", 110},
                                         {"DES_CATEGORIA", "Categoria", 110},
                                         {"TIPO_TRANSACAO", "TT", 35},
                                         {"VAL_IMPOSTOS", "Val. Impostos", 85},
                                         {"VAL_DESCONTOS", "Val. Descontos", 85},
                                         {"VAL_COMISSAO", "Val. Comissão", 85},
                                         {"PER_COMISSAO", "% Comissão", 70},
                                         {"ITEM_ESTOQUE", "Item Estoque", 110},
                                         {"PERC_DESC", "% Desc.", 60},
                                         {"VAL_BRUTO", "Valor Bruto", 85},
                                         {"QUANTIDADE", "Quantidade", 70}},
                                        0));
    QList<ui::GridColumn> oficina = colunasOrdemServico("Categoria Serviço/Peça");
    oficina << colunas({{"VAL_VENDA", "Valor Total", 90}, {"VAL_IMPOSTOS", "Valor Impostos", 90}}, 0);
    vwAnaliticoOficina = adiciona(QStringLiteral("vwAnaliticoOficina"), &modeloOficina_, oficina);
    QList<ui::GridColumn> boqueta = colunasOrdemServico("Categoria Peça");
    boqueta << colunas({{"VAL_VENDA", "Valor Venda", 90},
                        {"VAL_DESCONTO", "Desconto", 85},
                        {"VAL_LIQUIDO", "Valor Liquido", 90},
                        {"VAL_FRANQUIA", "Val Franquia", 85}},
                       0);
    vwAnaliticoBoqueta = adiciona(QStringLiteral("vwAnaliticoBoqueta"), &modeloBoqueta_, boqueta);
    vwAnaliticoAgendamento = adiciona(QStringLiteral("vwAnaliticoAgendamento"), &modeloAgendamento_,
                                      colunas({{"DES_TIPO_VENDA", "Tipo Venda", 110},
                                               {"DES_TIPO_CONTATO", "Tipo Contato", 110},
                                               {"STATUS", "Status", 90},
                                               {"DTA_VENDA", "Data ", 75},
                                               {"CLIENTE", "Cliente", 180},
                                               {"EMPRESA_CONTATO", "Emp.", 40},
                                               {"REVENDA_CONTATO", "Rev.", 40},
                                               {"CONTATO", "Contato", 70},
                                               {"NRO_OS", "Nro O.S.", 70},
                                               {"VAL_VENDA", "Valor Total", 90},
                                               {"NOME_DEPARTAMENTO", "Departamento", 110},
                                               {"NOME_VENDEDOR", "Vendedor", 140},
                                               {"DES_CATEGORIA_OS", "Categoria O.S.", 120}},
                                              0));
    lvlAnalitico = vwAnaliticoVeiculo;
    for (ui::GridLevel* l : visoesAnaliticas())
        for (ui::GridColumn& c : l->columns) {
            if (c.fieldName.startsWith(u"DTA_")) {
                // The rule goes by the field's prefix, so a DTA_ column added to one of the lists
                // above becomes a date without further settings.
                c.kind = ui::GridValueKind::Date;
                c.displayFormat = QStringLiteral("dd/MM/yyyy");
            }
            // Years and receivable numbers are no amounts: 2025, not 2.025.
            if (c.fieldName.startsWith(u"ANO_") || c.fieldName == u"TITULO")
                c.displayFormat = QStringLiteral("0");
        }
    // A summary without a group belongs to the footer and keeps its text. Group summaries pass
    // through MyAfterSummary, which replaces the text of the first one with the group's name.
    vwResumo->gridWidget()->model()->customSummaryText = [this](const ui::GridSummaryContext& ctx, const QString& texto) {
        if (!ctx.group)
            return texto;
        return MyAfterSummary(ctx.level, ctx.itemIndex, ctx.group->displayText, texto);
    };
}

// Widths here only grow. With a caption 30 pixels wide, a summary column of 40 needs 30 + 24 = 54
// and is widened to 54, while one of 85 stays as it is.
void TfrmCalculoComissao::alargaColunas()
{
    // Every caption of the result grid fits its column: the top level's in
    // the header (the style's margins and a sort mark beside it), the detail
    // levels' in their bold header rows.
    const QFontMetrics cabecalho(vwResumo->gridWidget()->header()->font());
    QFont negrito = vwResumo->gridWidget()->view()->font();
    negrito.setBold(true);
    const QFontMetrics detalhe(negrito);
    // The function type is written out because the lambda calls itself for the details below a
    // level, and a lambda held in auto could not refer to itself by name. The flag is true for the
    // summary alone, whose captions are in the real header; the levels below use the bold font.
    const std::function<void(ui::GridLevel*, bool)> alarga = [&](ui::GridLevel* nivel, bool topo) {
        for (ui::GridColumn& c : nivel->columns) {
            const int largura = topo ? cabecalho.horizontalAdvance(c.caption) + kFolgaCabecalho
                                     : detalhe.horizontalAdvance(c.caption) + kFolgaDetalhe;
            c.width = qMax(c.width, largura);
        }
        for (const auto& d : nivel->details())
            alarga(d.get(), false);
    };
    alarga(vwResumo->Level(), true);
    // A band's caption spans its columns: the last of them takes what is missing.
    ui::GridLevel* topo = vwResumo->Level();
    // This runs after the columns have their final widths. A band caption of 120 pixels over a
    // single column of 85 needs 120 + 24 = 144, so falta is 59 and the column grows to 144. Band 0
    // has no visible column, so ultima stays null and it is skipped.
    for (int b = 0; b < topo->bands.size(); ++b) {
        int largura = 0;
        ui::GridColumn* ultima = nullptr;
        for (ui::GridColumn& c : topo->columns)
            if (c.band == b && c.visible) {
                largura += c.width;
                ultima = &c;
            }
        const int falta = cabecalho.horizontalAdvance(topo->bands[b].caption) + kFolgaCabecalho - largura;
        if (ultima && falta > 0)
            ultima->width += falta;
    }
}

// The message panel is built here but kept hidden: ExibeMensagemPainel borrows it for its dialog
// and then puts it back at position 0 of this layout, above the stretch.
void TfrmCalculoComissao::montaLegenda()
{
    tabLegenda = new QWidget;
    tabLegenda->setObjectName(QStringLiteral("tabLegenda"));
    pgeCalculo->addTab(tabLegenda, QStringLiteral("Legenda"));
    auto* lay = new QVBoxLayout(tabLegenda);
    pnlMensagem = new QFrame(tabLegenda);
    pnlMensagem->setObjectName(QStringLiteral("pnlMensagem"));
    auto* mensagem = new QVBoxLayout(pnlMensagem);
    mensagem->setContentsMargins(0, 0, 0, 0);
    memMensagem = new QPlainTextEdit(pnlMensagem);
    memMensagem->setObjectName(QStringLiteral("memMensagem"));
    memMensagem->setReadOnly(true);
    memMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mensagem->addWidget(memMensagem);
    pnlMensagem->hide();
    lay->addWidget(pnlMensagem);
    lay->addStretch();
}

// ---------------------------------------------------------------------------
// Life cycle

void TfrmCalculoComissao::initForm()
{
    // Every grid keeps its layouts per user on the connection module's connection.
    for (TcxDBGridVKR* grade : {grdFormulas, grdComissao}) {
        if (Aplicacao)
            grade->SetUsuario(Aplicacao->Usuario());
        if (dmConexao)
            grade->SetSQLConnection(&dmConexao->SQLConnection);
    }
    // First binding of the scheme list and, through reattachResults, of the seven result models.
    // Until this has run the grids have columns but no data behind them.
    modeloFormula_.SetDataSet(&motor_->cdsFormula);
    reattachResults();
}

void TfrmCalculoComissao::FormShow()
{
    resize(kLargura, kAltura);
    // Tabs are hidden and not removed, so the pages keep their place and can be shown again. The
    // result tab appears after a successful run.
    pgeCalculo->setTabVisible(pgeCalculo->indexOf(tabResultado), false);
    pgeCalculo->setTabVisible(pgeCalculo->indexOf(tabLegenda), false);
    pgeCalculo->setCurrentWidget(tabCalculo);
    // The stored defaults are applied after the widgets exist and replace the states set while
    // building them. When the service has not been installed, the built-in states stand.
    if (const auto& restaura = components::servicosTela().restauraDefault) {
        restaura(this, grbTxtRodape);
        restaura(this, gbxOpcoesCalculo);
    }
    // The options group in the window colour.
    gbxOpcoesCalculo->setAutoFillBackground(true);
    gbxOpcoesCalculo->setBackgroundRole(QPalette::Window);
}

// While the engine runs, its event processing can deliver a click on the window's close button.
// Closing then would destroy the form and the engine while Executar is still on the call stack, so
// the request is turned down.
void TfrmCalculoComissao::FormCloseQuery(bool& canClose)
{
    if (emExecucao()) {
        canClose = false;
        ui::messageDialog(kEmAndamento, mtWarning, {mbOK});
    }
}

void TfrmCalculoComissao::FormClose(TCloseAction& action)
{
    // Both groups in one stored text (a store replaces the form's row, so two
    // stores would keep only the second group), so the next showing restores
    // both.
    // The options are a convenience of the next showing: a store that fails
    // (the server gone, the database refusing) never keeps the screen open.
    if (const auto& grava = components::servicosTela().gravaDefault) {
        try {
            grava(this, pnlOpcoes, false);
        } catch (const std::exception&) {
            // not stored: the screen opens with the options as they were
        }
    }
    // The main window's period labels name this screen's period: they go
    // with it, so a screen opened again without a period shows none.
    if (const auto& limpa = commissions::janelaPrincipalCalculo().limpaPeriodos)
        limpa();
    // Freeing on close runs the destructor, which detaches the models. The next opening therefore
    // starts with a new form and a new engine, and carries over just what was stored above.
    action = caFree;
}

// Turns a double-click on a rule row into a call with the row and the field that was hit. Clicks
// on group, header or document rows do not match the tests and go on to the base class unchanged.
bool TfrmCalculoComissao::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* visao = vwResumo ? vwResumo->gridWidget()->view() : nullptr;
    if (visao && watched == visao->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // rowAt gives -1 when the click is below the last row, which the range test below catches
        // before the model is asked for that row.
        const int linha = visao->rowAt(pos.y());
        ui::GridModel* m = vwResumo->gridWidget()->model();
        if (linha >= 0 && linha < m->displayRowCount()) {
            const ui::GridDisplayRow& r = m->displayRowAt(linha);
            // Rule rows do not follow the header's columns, so the horizontal position is worked
            // out from the row's own left edge. Scrolled 200 pixels to the right, the first column
            // lies at -200, so a click at 50 gives 50 + 200 = 250, less one detail indent for each
            // level of depth.
            if (r.level == vwRegraComissao && r.kind == ui::GridRowKind::Data) {
                // A detail row runs across the columns with its own widths.
                const QString campo = vwRegraComissao->visibleFieldAt(
                    pos.x() - visao->columnViewportPosition(0) - r.depth * ui::GridDelegate::kDetailIndent);
                // The row number is copied out so that the handler does not depend on r, a mere
                // reference, while it opens another screen.
                const int fonte = r.sourceRow;
                ui::guarded([&] { vwRegraComissaoCellDblClick(fonte, campo); });
                // The event is consumed here, so the grid does not react to the same double-click
                // as well.
                return true;
            }
        }
    }
    return ui::Form::eventFilter(watched, event);
}

bool TfrmCalculoComissao::emExecucao() const
{
    return motor_->emExecucao();
}

// Common first step of handlers that must not run beside a calculation. It returns true after
// telling the user, and the caller then just returns. It is needed because processEvents delivers
// clicks in the middle of a run.
bool TfrmCalculoComissao::recusaDuranteCalculo()
{
    if (!emExecucao())
        return false;
    ui::messageDialog(kEmAndamento, mtWarning, {mbOK});
    return true;
}

// Serves the close buttons of both the calculation and the result tab.
void TfrmCalculoComissao::btnFecharClick()
{
    if (recusaDuranteCalculo())
        return;
    components::fechaTela(this);
}

// ---------------------------------------------------------------------------
// Period and scheme list

void TfrmCalculoComissao::sincronizaEntradas()
{
    // The engine takes its parameters from this structure and not from the widgets. It has to be
    // refreshed before an engine call that depends on them, which is why CarregaFormulas and
    // btnExecutarClick both do so first.
    commissions::CalculationInputs& e = motor_->inputs;
    e.periodo = edtPeriodo->text().trimmed();
    // An empty picker is passed on as 0, the value used here for no date, whatever Date() would
    // give for an empty field. The same holds for the end date.
    e.dataIni = edtDataIni->Text().isEmpty() ? 0 : edtDataIni->Date();
    e.dataFim = edtDataFim->Text().isEmpty() ? 0 : edtDataFim->Date();
    e.chkMostrarZerados = chkMostrarZerados->isChecked();
    e.chkSoAtivas = chkSoAtivas->isChecked();
    e.chkMostrarRegrasZeradas = chkMostrarRegrasZeradas->isChecked();
    e.chkConsiderarOSsemFormaPagamento = chkConsiderarOSsemFormaPagamento->isChecked();
}

// The steps are ordered so that a cancelled or failed choice changes nothing: pick, convert the
// key, read the dates, and only then drop the old result and write the new period. Picking the
// period already shown keeps the result but still reloads the scheme list.
void TfrmCalculoComissao::btnSelPeriodoClick()
{
    if (recusaDuranteCalculo())
        return;
    commissions::preparaSelecao(*SelRegistro, QStringLiteral("Cód."),
                                {{QStringLiteral("Cód."), 6}, {QStringLiteral("Início"), 20}, {QStringLiteral("Fim"), 20}},
                                kPeriodos, false, edtPeriodo->text());
    if (!SelRegistro->Execute())
        return;
    // The picker's numeric key: a whole number, or nothing is chosen.
    bool ok = false;
    // Conversion to a number also means that the query below is put together from digits alone. A
    // text such as "12" gives 12; an empty one sets ok to false and the method ends there.
    const int codigo = SelRegistro->Selecionados.trimmed().toInt(&ok);
    if (!ok)
        return;
    // The dates first: a period whose dates cannot be read leaves the screen
    // on the period it had, code, dates and result.
    const std::unique_ptr<TClientDataSet> datas = commissions::consulta(
        *dmConexao, QStringLiteral("select DTA_INICIO, DTA_FIM   from MCC_PERIODO  where COD_PERIODO = ") +
                        QString::number(codigo) + QStringLiteral(" order by COD_PERIODO desc "));
    // The result of another period goes, as at the start of a run: nothing of
    // it is shown, exported or paid under the period now chosen.
    if (QString::number(codigo) != edtPeriodo->text().trimmed())
        descartaResultado();
    edtPeriodo->setText(QString::number(codigo));
    // The period can have been deleted between the picker and this query. The dates are then
    // cleared, and sincronizaEntradas hands them to the engine as 0 instead of leaving those of
    // the former period.
    if (!datas->IsEmpty()) {
        edtDataIni->SetDate(datas->FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime());
        edtDataFim->SetDate(datas->FieldByName(QStringLiteral("DTA_FIM")).AsDateTime());
    } else {
        edtDataIni->Clear();
        edtDataFim->Clear();
    }
    if (const auto& periodo = commissions::janelaPrincipalCalculo().periodoCalculo)
        periodo(QStringLiteral("Período Cálculo Comissão : ") + edtDataIni->Text() + QStringLiteral(" a ") +
                edtDataFim->Text());
    // This comes last because loading the list copies the code and dates from the widgets into the
    // engine's inputs. Called earlier, it would load the schemes for the period chosen before.
    CarregaFormulas(QStringLiteral("C"));
}

// Drops the result and puts the screen back as it was before a run. The calculation tab is
// selected before the result tab is hidden; otherwise the tab widget would choose the next page by
// itself.
void TfrmCalculoComissao::descartaResultado()
{
    motor_->LimpaResultado();
    btnExportarTodos->setEnabled(false);
    if (pgeCalculo->currentWidget() == tabResultado)
        pgeCalculo->setCurrentWidget(tabCalculo);
    pgeCalculo->setTabVisible(pgeCalculo->indexOf(tabResultado), false);
}

// Goes through here and not straight to the engine, so that the list is loaded with the period and
// options now on the screen. The mode letter is passed on unchanged.
void TfrmCalculoComissao::CarregaFormulas(const QString& pModo)
{
    sincronizaEntradas();
    motor_->CarregaFormulas(pModo);
}

void TfrmCalculoComissao::btnTodosClick()
{
    motor_->MarcaTodas(true);
    vwFormulas->gridWidget()->view()->setFocus();
}

void TfrmCalculoComissao::btnDesmarcaClick()
{
    motor_->MarcaTodas(false);
    vwFormulas->gridWidget()->view()->setFocus();
}

// Draws the text cells of paid schemes, marked "R" in TIPO_CALCULO. Returning false leaves the
// cell to the grid; that covers unpaid schemes, a missing field and the tick column, whose box
// would be lost if it were painted as text.
bool TfrmCalculoComissao::vwFormulasCustomDrawCell(const ui::GridCustomDraw& d)
{
    const int coluna = vwFormulas->Level()->sourceColumn(QStringLiteral("TIPO_CALCULO"));
    if (coluna < 0 || d.sourceRow < 0 || !d.column || d.column->editor == ui::GridEditor::CheckBox)
        return false;
    const QAbstractItemModel* fonte = vwFormulas->Level()->source;
    if (fonte->index(d.sourceRow, coluna).data(Qt::EditRole).toString() != u"R")
        return false;
    // A paid scheme is written in green.
    QPainter* p = d.painter;
    // The painter is the grid's own, so its state is saved and restored around the drawing.
    // Without that the green pen would carry over to the cells painted next.
    p->save();
    if (d.selected)
        p->fillRect(d.rect, vwFormulas->gridWidget()->view()->palette().color(QPalette::Highlight));
    p->setPen(d.selected ? QColor(Qt::white) : QColor(0x00, 0x80, 0x00));
    p->drawText(d.rect.adjusted(3, 0, -3, 0), int(d.column->alignment), d.text);
    p->restore();
    return true;
}

// Unlike the general painter, this one draws paid and unpaid rows alike, because both carry an
// icon. It leaves the cell to the grid just when there is no source row or no type field.
bool TfrmCalculoComissao::vwFormulasDES_TIPO_CALCULOCustomDrawCell(const ui::GridCustomDraw& d)
{
    const int coluna = vwFormulas->Level()->sourceColumn(QStringLiteral("TIPO_CALCULO"));
    if (coluna < 0 || d.sourceRow < 0)
        return false;
    const bool paga = vwFormulas->Level()->source->index(d.sourceRow, coluna).data(Qt::EditRole).toString() == u"R";
    // The colours of the list itself (a skin gives the list its own).
    const QPalette& cores = vwFormulas->gridWidget()->view()->palette();
    QPainter* p = d.painter;
    p->save();
    if (d.selected)
        p->fillRect(d.rect, cores.color(QPalette::Highlight));
    const QIcon& icone = imlFormulas[paga ? 0 : 1];
    // Centres the icon vertically: in a row 20 pixels high it starts (20 - 16) / 2 = 2 pixels
    // down. The text begins 1 + 16 + 3 = 20 pixels from the left edge, clear of the icon.
    const int topo = d.rect.top() + (d.rect.height() - kTamanhoIcone) / 2;
    icone.paint(p, QRect(d.rect.left() + 1, topo, kTamanhoIcone, kTamanhoIcone));
    p->setPen(d.selected ? QColor(Qt::white) : paga ? QColor(0x00, 0x80, 0x00) : cores.color(QPalette::Text));
    p->drawText(d.rect.adjusted(1 + kTamanhoIcone + kEspacoIcone, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, d.text);
    p->restore();
    return true;
}

// ---------------------------------------------------------------------------
// The run

void TfrmCalculoComissao::btnExecutarClick()
{
    if (recusaDuranteCalculo())
        return;
    sincronizaEntradas();
    // The result is declared outside the block so that the hourglass object is destroyed, and the
    // cursor restored, before a message box appears. This also holds when Executar throws.
    commissions::RunResult r;
    {
        ui::HourglassCursor ampulheta;
        r = motor_->Executar();
    }
    // The engine can hide the panel through hidePanel, but it is hidden here as well so that a run
    // ending early does not leave it lying over the tab or behind the message.
    pnlProgressao->hide();
    switch (r.kind) {
    case commissions::RunResult::Ok:
        btnExportarTodos->setEnabled(true);
        pgeCalculo->setTabVisible(pgeCalculo->indexOf(tabResultado), true);
        pgeCalculo->setCurrentWidget(tabResultado);
        // Inside an MDI area the frame is the sub-window, so that is what has to be maximised.
        // Without one the form is a window of its own.
        if (QMdiSubWindow* janela = subWindow())
            janela->showMaximized();
        else
            showMaximized();
        // The list changed under the run (a colleague paid or reopened a
        // marked scheme): the result stands, and the user is told why.
        if (!r.message.isEmpty())
            ui::messageDialog(r.message, mtWarning, {mbOK});
        break;
    case commissions::RunResult::Warning:
        ui::messageDialog(r.message, mtWarning, {mbOK});
        break;
    case commissions::RunResult::Error:
        ui::messageDialog(r.message, mtError, {mbOK});
        break;
    case commissions::RunResult::Busy:
        ui::messageDialog(kEmAndamento, mtWarning, {mbOK});
        break;
    }
}

void TfrmCalculoComissao::btnLimparClick()
{
    if (recusaDuranteCalculo())
        return;
    // The fields are handled first, because CarregaFormulas copies them into the engine's inputs
    // as they stand at that moment.
    LimpaCampos(tabCalculo, this);
    CarregaFormulas(QStringLiteral("L"));
    if (const auto& limpa = commissions::janelaPrincipalCalculo().limpaPeriodos)
        limpa();
}

void TfrmCalculoComissao::chkQuebraPaginaClick()
{
    pnlComissao->ImprimirUmGrupoPorPagina = chkQuebraPagina->isChecked();
}

// ---------------------------------------------------------------------------
// Progress panel

void TfrmCalculoComissao::showPanel()
{
    Label3->clear();
    Label19->clear();
    lblTipoComissao->clear();
    // A range of 0 to 1 with value 0 shows an empty bar. With 0 to 0, Qt would show its moving
    // busy indicator instead.
    pbProgressao->setRange(0, 0 + 1);
    pbProgressao->setValue(0);
    // Centred afresh each time it is shown, since the form may have been resized. At the opening
    // size of 1015 by 560 the panel of 460 by 110 goes to (277, 225).
    pnlProgressao->move((width() - pnlProgressao->width()) / 2, (height() - pnlProgressao->height()) / 2);
    pnlProgressao->raise();
    pnlProgressao->show();
}

void TfrmCalculoComissao::hidePanel()
{
    pnlProgressao->hide();
}

void TfrmCalculoComissao::setSchemeText(const QString& texto)
{
    Label3->setText(texto);
}

void TfrmCalculoComissao::setRuleText(const QString& texto)
{
    Label19->setText(texto);
}

void TfrmCalculoComissao::setPhaseText(const QString& texto)
{
    lblTipoComissao->setText(texto);
}

void TfrmCalculoComissao::setMaximum(int maximo)
{
    // A negative count becomes 0. A range of 0 to 0 is valid and makes Qt show the busy indicator,
    // so a phase of unknown length still looks alive.
    pbProgressao->setRange(0, qMax(0, maximo));
    pbProgressao->setValue(0);
}

void TfrmCalculoComissao::setPosition(int posicao)
{
    // Qt ignores a value outside the range and leaves the bar where it was. Clamping makes
    // position 120 of 100 show a full bar instead of a stale one.
    pbProgressao->setValue(qBound(pbProgressao->minimum(), posicao, pbProgressao->maximum()));
}

// Stops at the maximum, so more steps than announced do no harm. With an empty range it does
// nothing.
void TfrmCalculoComissao::step()
{
    if (pbProgressao->value() < pbProgressao->maximum())
        pbProgressao->setValue(pbProgressao->value() + 1);
}

// The run is synchronous in the click handler, so without this the panel would not repaint until
// the end. It also delivers the user's clicks in the middle of the run, which is what the
// emExecucao checks are for.
void TfrmCalculoComissao::processEvents()
{
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------
// Views

void TfrmCalculoComissao::detachFormulas()
{
    // Takes the list's model off the dataset so that the grid does not read rows while the engine
    // changes them. It must be paired with reattachFormulas, or the list stays empty.
    modeloFormula_.SetDataSet(nullptr);
}

void TfrmCalculoComissao::reattachFormulas()
{
    modeloFormula_.SetDataSet(&motor_->cdsFormula);
}

void TfrmCalculoComissao::prepareReport()
{
    PreparaRelatorio(pnlComissao);
}

void TfrmCalculoComissao::detachResults()
{
    // The update bracket groups the seven changes, so the grid is not rebuilt with some levels
    // bound and others not.
    vwResumo->gridWidget()->beginUpdate();
    for (TDataSetTableModel* m : {&modeloResumo_, &modeloRegra_, &modeloVeiculo_, &modeloPecas_, &modeloOficina_,
                                  &modeloBoqueta_, &modeloAgendamento_})
        m->SetDataSet(nullptr);
    vwResumo->gridWidget()->endUpdate();
}

void TfrmCalculoComissao::reattachResults()
{
    commissions::CalculationEngine& e = *motor_;
    // Pairs each model with its dataset. A new result dataset needs an entry here, in
    // detachResults and in the destructor's list; otherwise its model would keep pointing at a
    // dataset being rebuilt or already gone.
    const std::pair<TDataSetTableModel*, TClientDataSet*> ligacoes[] = {
        {&modeloResumo_, &e.cdsResumo},
        {&modeloRegra_, &e.cdsRegraComissao},
        {&modeloVeiculo_, &e.cdsAnaliticoVeiculo},
        {&modeloPecas_, &e.cdsAnaliticoPecas},
        {&modeloOficina_, &e.cdsAnaliticoOficina},
        {&modeloBoqueta_, &e.cdsAnaliticoBoqueta},
        {&modeloAgendamento_, &e.cdsAnaliticoAgendamento},
    };
    ui::GridModel* grade = vwResumo->gridWidget()->model();
    grade->beginUpdate();
    for (const auto& [modelo, ds] : ligacoes) {
        modelo->SetDataSet(ds);
        // Columns are adjusted after the dataset is bound, for the levels that read from this
        // model. It is repeated on each reattachment because field types can be read only while
        // the dataset is open.
        for (ui::GridLevel* l : grade->levels())
            if (l->source == modelo)
                ajustaColunas(*l, *ds);
    }
    grade->endUpdate();
}

void TfrmCalculoComissao::ajustaColunas(ui::GridLevel& visao, const TClientDataSet& ds)
{
    // The views read the dataset's texts: numbers are read as numbers and
    // shown with the formats the run gave the fields.
    if (!ds.Active())
        return;
    for (ui::GridColumn& c : visao.columns) {
        // A column whose field is not in the dataset is left as it was built and does not stop the
        // others.
        const TField* f = ds.FindField(c.fieldName);
        if (!f)
            continue;
        switch (f->DataType()) {
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            c.kind = ui::GridValueKind::Float;
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
            c.kind = ui::GridValueKind::Integer;
            break;
        default:
            // Inside the switch, continue goes to the next column of the loop, so texts and dates
            // skip the right alignment and the number format below. The numeric cases use break to
            // reach them.
            continue;
        }
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // A format already set wins. This keeps the plain "0" that montaVisoesAnaliticas gives to
        // years and TITULO; taking the field's format would bring the thousands separator back.
        if (c.displayFormat.isEmpty())
            c.displayFormat = f->DisplayFormat;
    }
}

// Rebuilds the summary definitions of the top level and the document views, then refreshes the
// grid model so that the new sums are worked out and shown.
void TfrmCalculoComissao::totalize()
{
    TotalizaResumo(vwResumo->Level());
    for (ui::GridLevel* l : visoesAnaliticas())
        TotalizaAnalitico(l);
    vwResumo->gridWidget()->model()->refresh();
}

void TfrmCalculoComissao::expandAll()
{
    vwResumo->gridWidget()->model()->expandAll(true, true);
}

void TfrmCalculoComissao::setColumnVisible(const QString& view, const QString& field, bool visible)
{
    // A view name that matches no level is ignored, as the lookup then gives no level to change.
    if (ui::GridLevel* l = visao(view))
        vwResumo->gridWidget()->model()->setColumnVisible(l, field, visible);
}

ui::GridLevel* TfrmCalculoComissao::visao(const QString& nome) const
{
    return vwResumo->gridWidget()->model()->findLevel(nome);
}

// The one list of document views, used for date formats, totals and group captions. A view added
// in montaVisoesAnaliticas has to be added here too, or it gets none of the three.
QList<ui::GridLevel*> TfrmCalculoComissao::visoesAnaliticas() const
{
    return {vwAnaliticoVeiculo, vwAnaliticoPecas, vwAnaliticoOficina, vwAnaliticoBoqueta, vwAnaliticoAgendamento};
}

// Maps the rule type to the view of its documents. An unknown or empty type gives null, which
// equals no level in the conditions, so such a rule row has no documents below it.
ui::GridLevel* TfrmCalculoComissao::lvlAnaliticoGetGridView(const QString& tipoRegra) const
{
    if (tipoRegra == u"V")
        return vwAnaliticoVeiculo;
    if (tipoRegra == u"P")
        return vwAnaliticoPecas;
    if (tipoRegra == u"O")
        return vwAnaliticoOficina;
    if (tipoRegra == u"B")
        return vwAnaliticoBoqueta;
    if (tipoRegra == u"A")
        return vwAnaliticoAgendamento;
    return nullptr;
}

void TfrmCalculoComissao::TotalizaResumo(ui::GridLevel* view)
{
    // The old items are removed first because totalize can run again on the same level; without
    // this a second run would add a second sum to each column.
    view->footerSummaries.clear();
    view->groupSummaries.clear();
    // Fields that must not be summed, matched as parts of the name: "DES_" covers DES_COMISSAO,
    // while TOTAL_DSR contains none of them and is summed. A new text or code column has to match
    // an entry, or it will be formatted and added up as an amount.
    static const QStringList kFora = {QStringLiteral("VENDEDOR"), QStringLiteral("COD_FUNCIONAL"),
                                      QStringLiteral("EMPRESA_USUARIO"), QStringLiteral("REVENDA_USUARIO"),
                                      QStringLiteral("NOME"), QStringLiteral("CPF"), QStringLiteral("DES_")};
    for (ui::GridColumn& c : view->columns) {
        if (std::any_of(kFora.begin(), kFora.end(), [&](const QString& f) { return c.fieldName.contains(f); }))
            continue;
        // Both formats group thousands. Quantities show no decimals and the other columns two.
        const QString formato = c.fieldName.contains(u"QTDE") ? QStringLiteral(",0") : QStringLiteral(",0.00");
        c.headerAlignment = Qt::AlignRight | Qt::AlignVCenter;
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.editor = ui::GridEditor::Currency;
        c.displayFormat = formato;
        // A column whose alternate caption carries "NAOCRIA" gets no sums;
        // none of the summary's columns does.
        // The totals add the amounts as shown, to the cent, which is also
        // what paying stores: a reloaded paid period totals the same.
        const int casas = c.fieldName.contains(u"QTDE") ? 0 : 2;
        // The last value is the number of decimals used in adding. Three amounts of 10.004 show as
        // 10.00 and add up to 30.00; adding them unrounded would give 30.012, shown as 30.01,
        // which does not match the lines above it.
        view->footerSummaries << ui::GridSummaryItem{c.fieldName, ui::GridSummaryKind::Sum, formato, casas};
        view->groupSummaries << ui::GridSummaryItem{c.fieldName, ui::GridSummaryKind::Sum, formato, casas};
    }
    view->groupFooters = ui::GridGroupFooterMode::Always;
}

void TfrmCalculoComissao::TotalizaAnalitico(ui::GridLevel* view)
{
    view->footerSummaries.clear();
    view->groupSummaries.clear();
    // In each of the five views the customer column stands before the first VAL_ column, so its
    // group item gets index 0. MyAfterSummary relies on that index, so an amount must not be moved
    // ahead of the customer.
    for (const ui::GridColumn& c : view->columns) {
        if (c.fieldName.contains(u"CLIENTE")) {
            // A count item is used here to carry a label: its format is the fixed text "TOTAL
            // GERAL". The group item has an empty format because MyAfterSummary supplies its text.
            view->footerSummaries << ui::GridSummaryItem{c.fieldName, ui::GridSummaryKind::Count, QStringLiteral("TOTAL GERAL")};
            view->groupSummaries << ui::GridSummaryItem{c.fieldName, ui::GridSummaryKind::Count, QString()};
        } else if (c.fieldName.contains(u"VAL_") || c.fieldName.contains(u"QUANTIDADE")) {
            // Amounts are chosen by name, so percentages such as PER_COMISSAO, whose sum would
            // mean nothing, get no total. QUANTIDADE is added here with two decimals, like the
            // amounts.
            view->footerSummaries << ui::GridSummaryItem{c.fieldName, ui::GridSummaryKind::Sum, QStringLiteral(",0.00"), 2};
            view->groupSummaries << ui::GridSummaryItem{c.fieldName, ui::GridSummaryKind::Sum, QStringLiteral(",0.00"), 2};
        }
    }
    // The group captions follow the first group item (MyAfterSummary).
    if (!view->groupSummaries.isEmpty())
        view->groupFooters = ui::GridGroupFooterMode::Always;
}

// Gives the first group item of a document view the group's own name: a group shown as "Novos"
// gets "TOTAL Novos". Other items, and other levels, keep the text the grid worked out.
QString TfrmCalculoComissao::MyAfterSummary(const ui::GridLevel* level, int itemIndex, const QString& displayText,
                                            const QString& text) const
{
    // Only the document views with a customer column, and only the first
    // group item of each group.
    if (!level || itemIndex != 0 || level->columnIndex(QStringLiteral("CLIENTE")) < 0)
        return text;
    const QList<ui::GridLevel*> docs = visoesAnaliticas();
    // The cast only lets a const pointer be compared with the list's non-const ones; the level is
    // not changed through it.
    if (!docs.contains(const_cast<ui::GridLevel*>(level)))
        return text;
    return QStringLiteral("TOTAL ") + displayText;
}

void TfrmCalculoComissao::PreparaRelatorio(TcxDBGridPanelVKR* painel)
{
    if (Aplicacao) {
        painel->DescEmpresa = Aplicacao->NomeEmpresa();
        painel->DescRevenda = Aplicacao->RazaoSocial();
        painel->NomeUsuario = Aplicacao->NomeUsuario();
    }
    // The result holds every scheme of the run: the title names them all, in
    // the summary's order, the one being prepared last when it has no rows yet.
    QStringList formulas;
    // Before the first run the dataset may not be open, and the title is then made from the
    // current scheme alone.
    if (motor_->cdsResumo.Active()) {
        TClientDataSet todas;
        // The rows are walked on a cloned cursor, which shares the data but has its own position.
        // Moving through cdsResumo itself would shift its current record under the code that is
        // filling or showing it.
        todas.CloneCursor(motor_->cdsResumo, true);
        for (todas.First(); !todas.Eof(); todas.Next()) {
            const QString d = todas.FieldByName(QStringLiteral("DES_COMISSAO")).AsString();
            // The summary has one row per salesperson, so a scheme comes up many times. The first
            // appearance is kept: rows A, A, B give "A, B".
            if (!formulas.contains(d))
                formulas << d;
        }
    }
    if (!formulas.contains(motor_->ctx.sPvDes_formula))
        formulas << motor_->ctx.sPvDes_formula;
    // For schemes A and B the title reads "A, B - " followed by the start date, " a " and the end
    // date, taken as the pickers show them.
    painel->TituloRelatorio = formulas.join(QStringLiteral(", ")) + QStringLiteral(" - ") + edtDataIni->Text() +
                              QStringLiteral(" a ") + edtDataFim->Text();
    painel->ImprimirBandHeaders = false;
    painel->ImprimirCaption = false;
    painel->ImprimirFilterBar = false;
    painel->ImprimirUmGrupoPorPagina = false;
    painel->TipoAgrupaExpande = teTodos;
    painel->TextoFootNotes = memTxtRodape->toPlainText();
}

// sourceRow counts rows of the rule model and not lines on the screen, so the right rule is read
// even when groups are collapsed or the grid is sorted. Double-clicks on other fields are ignored.
void TfrmCalculoComissao::vwRegraComissaoCellDblClick(int sourceRow, const QString& fieldName)
{
    if (!fieldName.contains(u"COD_REGRA") || sourceRow < 0)
        return;
    const int coluna = vwRegraComissao->sourceColumn(QStringLiteral("COD_REGRA"));
    if (coluna < 0)
        return;
    const QString codigo = vwRegraComissao->source->index(sourceRow, coluna).data(Qt::EditRole).toString();
    TfrmMntRegra* regra = abreConsultaRegra(this, codigo, true);
    regra->setFocus();
}

void TfrmCalculoComissao::ExibeConclusao(const QString& texto)
{
    // A box of this many lines, each wrapped once, still fits a screen of 768 pixels.
    constexpr int kLinhasNaCaixa = 12;
    constexpr int kLarguraJanela = 500, kAlturaJanela = 220;
    // The text separates its lines with carriage returns. Twelve lines or fewer go to a plain
    // message box; with thirteen, the first becomes the dialog's title and the other twelve go
    // into the scrolling panel, joined by line feeds.
    const QStringList linhas = texto.split(u'\r');
    if (linhas.size() <= kLinhasNaCaixa) {
        ui::messageDialog(texto, mtInformation, {mbOK});
        return;
    }
    ExibeMensagemPainel(linhas.first(), linhas.mid(1).join(u'\n'), kLarguraJanela, kAlturaJanela);
}

// Shows a long message by lending pnlMensagem to a temporary modal dialog of fixed size, centred
// over the top-level window, and giving the panel back afterwards.
void TfrmCalculoComissao::ExibeMensagemPainel(const QString& pTitulo, const QString& pMensagem, int pLargura,
                                              int pAltura)
{
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("frmMensagemPainel"));
    dialogo.setWindowTitle(pTitulo);
    dialogo.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dialogo.setFixedSize(pLargura, pAltura);
    QWidget* principal = window();
    dialogo.move(principal->geometry().center() - QPoint(pLargura / 2, pAltura / 2));
    // The old parent and its layout are noted before the panel moves, as they can no longer be
    // found from it afterwards.
    QWidget* anterior = pnlMensagem->parentWidget();
    QLayout* layoutAnterior = anterior ? anterior->layout() : nullptr;
    auto* lay = new QVBoxLayout(&dialogo);
    lay->setContentsMargins(0, 0, 0, 0);
    memMensagem->setPlainText(pMensagem);
    pnlMensagem->setParent(&dialogo);
    lay->addWidget(pnlMensagem);
    // Qt hides a widget when its parent changes, and this panel was hidden to begin with, so it
    // has to be shown explicitly.
    pnlMensagem->show();
    // The panel goes back, hidden, whatever the dialog ends with.
    struct Devolve {
        QFrame* painel;
        QWidget* pai;
        QLayout* layout;
        ~Devolve()
        {
            painel->hide();
            // The guard is declared after the dialog and is therefore destroyed before it. That
            // order is vital: a panel still owned by the dialog would be deleted with it, leaving
            // pnlMensagem and memMensagem dangling for the next message.
            painel->setParent(pai);
            if (auto* caixa = qobject_cast<QBoxLayout*>(layout))
                caixa->insertWidget(0, painel);
        }
    } devolve{pnlMensagem, anterior, layoutAnterior};
    // Blocks until the dialog is closed. The guard above returns the panel on leaving the method,
    // also when an exception ends the call.
    ui::dialogs().showModal(&dialogo);
}
