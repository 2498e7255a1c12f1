/*
 * Builds and drives a record-editing window whose list, key edit and navigator share one data
 * source, dtsCadastro. The constructor creates the widgets, initForm prepares the dataset and
 * routes its posts, and FormShow turns the classic columns into grid columns; the order matters,
 * because the grid reads modelo_, which initForm binds. A rebuild of the grid leads to
 * acompanhaGrade, which carries changed filters and sorting over to the dataset. Navigator, keys,
 * list clicks and the close question all save through FGravacao, whose callback ends in
 * GravaRegistro. Closing releases the list's filter before the form is freed.
 */
#include "client/components/MntPadrao.h"

#include "client/session/udmConexao.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/ServicosTelaBase.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/dxPrinting.h"
#include "client/session/uAplicacao.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExportFile.h"
#include "platform/ui/ExportXls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

namespace {

// Starting width of the list's pane. build() gives the rest of the 722-pixel window, 489, to the
// record's side; montaLista may later force the list wider.
constexpr int kLarguraLista = 233;
constexpr int kAlturaProcura = 48;
// The list's columns fill the grid less this margin (indicator and scroll bar).
constexpr int kFolgaLista = 31;
// Print-out: 2.5 mm between the page header and the rows.
constexpr int kDistanciaCabecalho = 2500;

// The button belongs to pai through Qt's parent link, so the returned pointer is good only while
// pai lives. The close button is made here too, so visibility and clicks are left to the caller.
QPushButton* botaoWeb(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

// Left alignment is also the fallback for a value not listed here. The vertical part is added in
// each case, because Qt would otherwise draw the text at the top of the cell.
Qt::Alignment alinhamentoDo(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

QString components::tituloPelaLegenda(const QString& legenda)
{
    QString titulo = legenda;
    // The bare word has to come last: tried first, it would turn "Manutenção da Frota" into "da
    // Frota". In this order "Manutenção da " goes as a whole and leaves "Frota". The trailing
    // space keeps "Manutenção da " from matching inside "Manutenção das ". The search is
    // case-sensitive and finds the words anywhere in the caption, and a caption without them is
    // only trimmed.
    for (const char* prefixo : {"Manutenção de ", "Manutenção da ", "Manutenção das ", "Manutenção do ",
                                "Manutenção dos ", "Manutenção"}) {
        const QString p = QString::fromUtf8(prefixo);
        const qsizetype onde = titulo.indexOf(p);
        if (onde >= 0)
            titulo.remove(onde, p.size());
    }
    return titulo.trimmed();
}

TfrmMntPadrao::TfrmMntPadrao(QWidget* parent) : TfrmMntPadrao(parent, false) {}

TfrmMntPadrao::TfrmMntPadrao(QWidget* parent, bool webservice) : ui::Form(parent), bpvWeb(webservice)
{
    setObjectName(QStringLiteral("frmMntPadrao"));
    setWindowTitle(QStringLiteral("frmMntPadrao"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    resize(722, 586);
    dtsCadastro = new TDataSource(this);
    dtsCadastro->setObjectName(QStringLiteral("dtsCadastro"));
    build();
    // Connected after build(), since the handler uses barMsg and edtChave, which do not exist
    // before. The handler is virtual, and a call during this constructor would not reach a
    // descendant's override.
    dtsCadastro->OnStateChange = [this](TDataSource&) { ui::guarded([this] { dtsCadastroStateChange(); }); };
}

TfrmMntPadrao::~TfrmMntPadrao()
{
    // The save callback set in initForm captures this form, so it is dropped before anything else
    // is taken apart; a dataset that outlives the form must not call it.
    FGravacao.desliga();
    // The key edit loses the focus while the window goes: no handler of this
    // form may run by then.
    ui::setOnExit(edtChave, {});
    disconnect(edtChave, nullptr, this, nullptr);
    dtsCadastro->OnStateChange = nullptr;
    // modelo_ is a member and is destroyed before the base class deletes the child grid. The grid
    // has to let go of it here, or it would hold a pointer to a dead model.
    grdCadastroTV->source = nullptr;
    modelo_.SetDataSet(nullptr);
}

void TfrmMntPadrao::build()
{
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    splCentral = new QSplitter(Qt::Horizontal, this);
    splCentral->setObjectName(QStringLiteral("splCentral"));
    splCentral->setHandleWidth(6);
    principal->addWidget(splCentral, 1);

    pnlEsquerdo = new QWidget(splCentral);
    pnlEsquerdo->setObjectName(QStringLiteral("pnlEsquerdo"));
    auto* esquerdo = new QVBoxLayout(pnlEsquerdo);
    esquerdo->setContentsMargins(0, 0, 0, 0);
    // Descendants declare their columns on this grid. initForm copies its titles and montaLista
    // its columns, then hides it together with pnlProcura; EditKeyDown still reads its first
    // column afterwards, so it must stay alive.
    grdCadastro = new TDBGrid(pnlEsquerdo);
    grdCadastro->setObjectName(QStringLiteral("grdCadastro"));
    grdCadastro->setFocusPolicy(Qt::NoFocus);
    grdCadastro->SetDataSource(dtsCadastro);
    esquerdo->addWidget(grdCadastro, 1);
    pnlProcura = new QWidget(pnlEsquerdo);
    pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
    pnlProcura->setFixedHeight(kAlturaProcura);
    auto* procura = new QVBoxLayout(pnlProcura);
    lblProcura = new QLabel(QStringLiteral("Procurar por"), pnlProcura);
    lblProcura->setObjectName(QStringLiteral("lblProcura"));
    edtProcura = new QLineEdit(pnlProcura);
    edtProcura->setObjectName(QStringLiteral("edtProcura"));
    procura->addWidget(lblProcura);
    procura->addWidget(edtProcura);
    esquerdo->addWidget(pnlProcura);
    cxGrdMntPadrao = new ui::GridWidget(pnlEsquerdo);
    cxGrdMntPadrao->setObjectName(QStringLiteral("cxGrdMntPadrao"));
    auto nivel = std::make_unique<ui::GridLevel>();
    nivel->name = QStringLiteral("grdCadastroTV");
    // The grid takes over the level and nivel is empty from here on. grdCadastroTV is a plain
    // pointer into the grid and must not be deleted.
    grdCadastroTV = cxGrdMntPadrao->setRoot(std::move(nivel));
    cxGrdMntPadrao->setFilterRowVisible(true);
    cxGrdMntPadrao->setGroupByBoxVisible(false);
    cxGrdMntPadrao->setRowIndicatorVisible(true);
    cxGrdMntPadrao->setFooterVisible(false);
    esquerdo->addWidget(cxGrdMntPadrao, 1);
    pnlNovoMntPadrao = new QWidget(pnlEsquerdo);
    pnlNovoMntPadrao->setObjectName(QStringLiteral("pnlNovoMntPadrao"));
    auto* botoes = new QHBoxLayout(pnlNovoMntPadrao);
    botoes->setContentsMargins(2, 2, 2, 2);
    btnExcelNovoMntPadrao = new QToolButton(pnlNovoMntPadrao);
    btnExcelNovoMntPadrao->setObjectName(QStringLiteral("btnExcelNovoMntPadrao"));
    btnExcelNovoMntPadrao->setIcon(components::GlyphPainel(QStringLiteral("EXCEL")));
    btnImpressoraNovoMntPadrao = new QToolButton(pnlNovoMntPadrao);
    btnImpressoraNovoMntPadrao->setObjectName(QStringLiteral("btnImpressoraNovoMntPadrao"));
    btnImpressoraNovoMntPadrao->setIcon(components::GlyphPainel(QStringLiteral("IMPRESSORA")));
    botoes->addWidget(btnExcelNovoMntPadrao);
    botoes->addWidget(btnImpressoraNovoMntPadrao);
    botoes->addStretch();
    esquerdo->addWidget(pnlNovoMntPadrao);
    pnlEsquerdo->resize(kLarguraLista, pnlEsquerdo->height());
    // This click needs no ui::guarded, unlike its neighbours: the export catches std::exception
    // itself, so that it can remove the hourglass before showing the message.
    connect(btnExcelNovoMntPadrao, &QToolButton::clicked, this, [this] { btnExcelNovoMntPadraoClick(); });
    connect(btnImpressoraNovoMntPadrao, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnImpressoraNovoMntPadraoClick(); }); });

    pnlCentral = new QFrame(splCentral);
    pnlCentral->setObjectName(QStringLiteral("pnlCentral"));
    // The member is declared as a plain QWidget, so the cast is needed to reach the frame style.
    // It holds because the object was created as a QFrame just above.
    static_cast<QFrame*>(pnlCentral)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* central = new QVBoxLayout(pnlCentral);
    central->setContentsMargins(2, 2, 2, 2);
    edtChave = new TDBEdit(pnlCentral);
    central->addWidget(edtChave);
    ligaChave();
    layCentral = new QVBoxLayout;
    central->addLayout(layCentral, 1);
    pnlNavigator = new QWidget(pnlCentral);
    pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    auto* barra = new QHBoxLayout(pnlNavigator);
    barra->setContentsMargins(0, 0, 0, 0);
    navCadastro = new utils::TDBNavigator(pnlNavigator);
    navCadastro->setObjectName(QStringLiteral("navCadastro"));
    navCadastro->SetDataSource(dtsCadastro);
    components::dicasNavegador(navCadastro, QStringLiteral("Altera registro"));
    // The record page is a record the list shows, or none; a delete names
    // the record as the list shows it (Ctrl+Delete and the navigator).
    components::acompanhaLista(*cxGrdMntPadrao, *dtsCadastro);
    barra->addWidget(navCadastro);
    btnInclui = botaoWeb(QStringLiteral("btnInclui"), QStringLiteral("Inclui"), pnlNavigator);
    btnAltera = botaoWeb(QStringLiteral("btnAltera"), QStringLiteral("Altera"), pnlNavigator);
    btnGrava = botaoWeb(QStringLiteral("btnGrava"), QStringLiteral("Grava"), pnlNavigator);
    btnCancela = botaoWeb(QStringLiteral("btnCancela"), QStringLiteral("Cancela"), pnlNavigator);
    btnExclui = botaoWeb(QStringLiteral("btnExclui"), QStringLiteral("Exclui"), pnlNavigator);
    // Hidden until initForm, which shows or hides the five together according to bpvWeb and gives
    // the navigator the opposite state.
    for (QPushButton* b : {btnInclui, btnAltera, btnGrava, btnCancela, btnExclui}) {
        b->setVisible(false);
        barra->addWidget(b);
    }
    barra->addStretch();
    btnFechar = botaoWeb(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"), pnlNavigator);
    btnFechar->setToolTip(QStringLiteral("Fecha janela-ESC"));
    barra->addWidget(btnFechar);
    central->addWidget(pnlNavigator);
    connect(btnFechar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnFecharClick(); }); });

    splCentral->addWidget(pnlEsquerdo);
    splCentral->addWidget(pnlCentral);
    // Only the record's side has a stretch factor, so width gained by enlarging the window goes
    // there and the list keeps its own.
    splCentral->setStretchFactor(1, 1);
    splCentral->setSizes({kLarguraLista, 722 - kLarguraLista});

    barMsg = new QStatusBar(this);
    barMsg->setObjectName(QStringLiteral("barMsg"));
    barMsg->setSizeGripEnabled(false);
    principal->addWidget(barMsg);
    // The window is not on screen yet; Qt remembers the request and gives the key edit the focus
    // when the window is activated.
    edtChave->setFocus();
}

// Expects the descendant to have given dtsCadastro its dataset already. The session's values go
// into the parameters before the reopening, because the query reads them when it opens. It is
// meant to run once per form: a second call would connect the grid's rebuilt signal again.
void TfrmMntPadrao::initForm()
{
    for (QPushButton* b : {btnInclui, btnAltera, btnGrava, btnCancela, btnExclui})
        b->setVisible(bpvWeb);
    navCadastro->setVisible(!bpvWeb);
    sLcTituloRelatorio.clear();
    if (TClientDataSet* ds = dtsCadastro->DataSet()) {
        if (Aplicacao) {
            // A parameter is filled only where the dataset declares it, so screens whose data do
            // not depend on company or dealership need nothing special.
            if (TParam* p = ds->Params.FindParam(QStringLiteral("EMPRESA")))
                p->Value = double(Aplicacao->Empresa());
            if (TParam* p = ds->Params.FindParam(QStringLiteral("REVENDA")))
                p->Value = double(Aplicacao->Revenda());
        }
        // Read again with the session's company and dealership. A dataset
        // made in memory has nothing to read its rows from and stays as it is.
        if (ds->Provider || !ds->ProviderName.isEmpty()) {
            ds->Close();
            ds->Open();
        }
    }
    LstNomeCol.clear();
    for (const TColumn& c : grdCadastro->Columns())
        LstNomeCol << c.Title;
    VAbrirOrdenada = false;
    VCom_Tabs = false;
    modelo_.SetDataSet(dtsCadastro->DataSet());
    connect(cxGrdMntPadrao->model(), &ui::GridModel::rebuilt, this, [this] { acompanhaGrade(); });
    // By now the screen has set its navigator hook.
    antesDaGravacao_ = components::ligaGravacao(*navCadastro, [this] { FGravacao.grava(); }, cxGrdMntPadrao);
    // Every post of the record, whatever asked for it, passes the one save.
    // Until the server has taken it the list shows the record as stored, so
    // a refusal never finds it there as saved.
    FGravacao.liga(dtsCadastro->DataSet(),
                   [this] { components::gravaComListaGravada(&modelo_, [this] { GravaRegistro(); }); });
    // A click on another row of the list leaves the record: it is saved first.
    cxGrdMntPadrao->view()->viewport()->installEventFilter(this);
}

// Works on whatever edtChave points to, so build() and trocaChave share it. textChanged also fires
// when code sets the text, so NumericoChange is not limited to what the user types.
void TfrmMntPadrao::ligaChave()
{
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->SetDataSource(dtsCadastro);
    connect(edtChave, &QLineEdit::textChanged, this, [this] { NumericoChange(); });
    ui::setOnExit(edtChave, [this](QWidget*) { NumericoExit(); });
}

// The old edit is unhooked first, so that its removal runs no handler of the form. The new one
// gets the same parent before setTabOrder, which needs both in one window, and takes its place
// while the old one is still in the focus chain. Pointers a descendant kept to the old edit are
// dead afterwards.
void TfrmMntPadrao::trocaChave(TDBEdit* chave)
{
    ui::setOnExit(edtChave, {});
    disconnect(edtChave, nullptr, this, nullptr);
    chave->setParent(edtChave->parentWidget());
    QWidget::setTabOrder(edtChave, chave);
    // replaceWidget hands back the old layout item, which the caller must delete; the old widget
    // itself is not part of it and is deleted separately.
    delete edtChave->parentWidget()->layout()->replaceWidget(edtChave, chave);
    delete edtChave;
    edtChave = chave;
    ligaChave();
}

// The other methods call FGravacao.grava() and arrive here through the callback set in initForm.
// Being virtual, an override is reached by the same path.
void TfrmMntPadrao::GravaRegistro()
{
    components::gravaRegistro(*dtsCadastro, *navCadastro, antesDaGravacao_);
}

bool TfrmMntPadrao::eventFilter(QObject* watched, QEvent* event)
{
    const bool clique = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (clique && watched == cxGrdMntPadrao->view()->viewport() && dtsCadastro->Editing()) {
        // A record the save refused stays on screen in editing.
        ui::guarded([this] { FGravacao.grava(); });
        // ui::guarded has dealt with the exception of a refused save, so the state is what tells
        // the outcome. Still editing means refused: returning true swallows the click and the list
        // stays on its row. After a successful save the click goes on and selects the row.
        if (dtsCadastro->Editing())
            return true;
    }
    return ui::Form::eventFilter(watched, event);
}

void TfrmMntPadrao::FormShow()
{
    // A descendant that designed the view itself keeps it as it is.
    if (!grdCadastroTV->columns.isEmpty())
        return;
    // Once this has filled the columns, a later show stops at the test above, so the keys are not
    // hooked twice. A view designed by the descendant skips the key hookup below as well.
    montaLista();
    if (bpvWeb)
        for (QPushButton* b : {btnInclui, btnAltera, btnExclui})
            b->setVisible(true);
    components::ligaTecladoCadastro(this, [this](QWidget* sender, int& key, Qt::KeyboardModifiers shift) {
        ui::guarded([&] { EditKeyDown(sender, key, shift); });
    });
}

void TfrmMntPadrao::montaLista()
{
    TClientDataSet* ds = dtsCadastro->DataSet();
    QList<ui::GridColumn> colunas;
    int larguraTotal = 0;
    for (const TColumn& classica : grdCadastro->Columns()) {
        ui::GridColumn c;
        c.fieldName = classica.FieldName;
        c.caption = classica.Title;
        c.width = classica.Width;
        c.visible = classica.Visible;
        // Without a dataset, or for a column whose field it lacks, the column keeps the grid's
        // default alignment.
        if (const TField* f = ds ? ds->FindField(classica.FieldName) : nullptr) {
            c.headerAlignment = alinhamentoDo(f->Alignment);
            c.alignment = alinhamentoDo(f->Alignment);
        }
        larguraTotal += classica.Width;
        colunas << c;
    }
    grdCadastro->setVisible(false);
    pnlProcura->setVisible(false);

    cxGrdMntPadrao->beginUpdate();
    grdCadastroTV->source = &modelo_;
    grdCadastroTV->columns = colunas;
    cxGrdMntPadrao->endUpdate();
    // The model must know the new columns before alargaDatasAoConteudo looks them up and measures
    // their contents.
    cxGrdMntPadrao->model()->refresh();
    larguraTotal = alargaDatasAoConteudo();
    cxGrdMntPadrao->beginUpdate();
    const int espaco = cxGrdMntPadrao->width() - kFolgaLista;
    // The last column takes up the free space. In a grid 400 wide, 369 remain after the margin;
    // columns totalling 300 make the last one 69 wider. Columns that already fill the space are
    // left alone, and the empty check protects last().
    if (!colunas.isEmpty() && larguraTotal < espaco)
        grdCadastroTV->columns.last().width += espaco - larguraTotal;
    // The list's pane is never narrower than its columns (dates widened to
    // what they show): no column is cut at the pane's edge.
    const QMargins margens = pnlEsquerdo->layout()->contentsMargins();
    pnlEsquerdo->setMinimumWidth(larguraTotal + kFolgaLista + margens.left() + margens.right());
    // With both memories empty, the rebuild that follows calls the handlers only if the grid
    // really holds a filter or a sort.
    ordemVista_.clear();
    filtrosVistos_.clear();
    cxGrdMntPadrao->endUpdate();
    cxGrdMntPadrao->model()->refresh();

    // The list opens ordered by its first column, on the first record.
    if (ds && !colunas.isEmpty() && ehCampoDeDados(colunas.first().fieldName)) {
        indexaPor(colunas.first().fieldName);
        // Has to follow indexaPor, which returns to the record that was current before the
        // reordering.
        ds->First();
    }
}

// Widens each date column of the list to what its rows show, and gives the
// columns' total width. The widths were made for the screens' own font; a
// skin may draw the list in a wider one, and a date cut to "01/01/2…" no
// longer tells which day it is. Other columns keep the width they were given.
int TfrmMntPadrao::alargaDatasAoConteudo()
{
    const TClientDataSet* ds = dtsCadastro->DataSet();
    // QTableView redeclares sizeHintForColumn as protected, while it is public in
    // QAbstractItemView; the cast is what allows the call.
    auto* vista = static_cast<QAbstractItemView*>(cxGrdMntPadrao->view());
    int total = 0;
    for (ui::GridColumn& c : grdCadastroTV->columns) {
        const TField* f = ds ? ds->FindField(c.fieldName) : nullptr;
        const int coluna = cxGrdMntPadrao->model()->columnOfField(c.fieldName);
        const bool data = f && (f->DataType() == ftDate || f->DataType() == ftDateTime || f->DataType() == ftTimeStamp);
        // Widths only grow: 60 with contents needing 74 becomes 74, and 80 stays 80. A field with
        // no column in the model is not measured but still counts in the total.
        if (data && coluna >= 0)
            c.width = std::max(c.width, vista->sizeHintForColumn(coluna));
        total += c.width;
    }
    return total;
}

// The gate before indexaPor, since an index needs a field stored in the dataset. It is false for
// calculated or lookup fields, for an unknown name and when there is no dataset.
bool TfrmMntPadrao::ehCampoDeDados(const QString& campo) const
{
    const TClientDataSet* ds = dtsCadastro->DataSet();
    const TField* f = ds ? ds->FindField(campo) : nullptr;
    return f && f->FieldKind == fkData;
}

// The grid tells of its filter row and its sorting by rebuilding; the
// handlers run when either changed since the last rebuild.
void TfrmMntPadrao::acompanhaGrade()
{
    if (grdCadastroTV->columnFilters != filtrosVistos_) {
        // Remembered before the handler runs: filtering can rebuild the grid and come back here,
        // and the nested call must find nothing changed. The sort below follows the same rule.
        filtrosVistos_ = grdCadastroTV->columnFilters;
        ui::guarded([this] { grdCadastroTVDataControllerFilterChanged(); });
    }
    if (grdCadastroTV->sort != ordemVista_) {
        ordemVista_ = grdCadastroTV->sort;
        ui::guarded([this] { grdCadastroTVDataControllerSortingChanged(); });
    }
}

void TfrmMntPadrao::grdCadastroTVDataControllerFilterChanged()
{
    TClientDataSet* ds = dtsCadastro->DataSet();
    if (!ds || !components::filtraPelaLista(*cxGrdMntPadrao, *ds))
        return;
    if (dmConexao)
        dmConexao->SQLConnection.CloseDataSets();
}

// Keeps only ascending sorts on stored fields, to match the index. Sorting by A ascending and B
// descending leaves A; a lone descending sort leaves nothing, so its mark disappears and the
// dataset keeps its present index. Only the first remaining field becomes the index.
void TfrmMntPadrao::grdCadastroTVDataControllerSortingChanged()
{
    QList<std::pair<QString, Qt::SortOrder>> mantidas;
    for (const auto& [campo, ordem] : grdCadastroTV->sort)
        if (ordem == Qt::AscendingOrder && ehCampoDeDados(campo))
            mantidas << std::pair{campo, ordem};
    if (mantidas != grdCadastroTV->sort) {
        grdCadastroTV->sort = mantidas;
        // Updated before the refresh, so that the rebuild it causes does not take the trimmed sort
        // for a new change.
        ordemVista_ = mantidas;
        cxGrdMntPadrao->model()->refresh();
    }
    if (!mantidas.isEmpty() && dtsCadastro->DataSet())
        indexaPor(mantidas.first().first);
}

// Indexes the dataset on a field and finds the current record again by its
// text in that field.
void TfrmMntPadrao::indexaPor(const QString& campo)
{
    TClientDataSet* ds = dtsCadastro->DataSet();
    const TField* f = ds->FindField(campo);
    // Read before the index changes, while the cursor is still on the record to return to. An
    // empty dataset or empty field gives no text, and the search is skipped. Callers have already
    // checked that there is a dataset.
    const QString texto = f && !ds->IsEmpty() ? f->AsString() : QString();
    cxGrdMntPadrao->beginUpdate();
    ds->SetIndexFieldNames(campo);
    if (!texto.isEmpty()) {
        QString numero = texto;
        // Numbers arrive with dots between thousands and a decimal comma. "1.234,50" becomes
        // "1234.50" for the IsNumber test, and the search then uses "1234,50", without the dot but
        // with its comma. Text such as "S.A." is not a number and keeps its dots.
        numero.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        QString chave = texto;
        if (IsNumber(numero))
            chave.remove(QLatin1Char('.'));
        ds->Locate(campo, chave);
    }
    cxGrdMntPadrao->endUpdate();
}

void TfrmMntPadrao::focaChave()
{
    if (!VCom_Tabs && edtChave->isVisible())
        edtChave->setFocus();
}

void TfrmMntPadrao::btnFecharClick()
{
    components::fechaTela(this);
}

void TfrmMntPadrao::EditKeyDown(QWidget*, int& key, Qt::KeyboardModifiers shift)
{
    components::trataTeclaCadastro(this, *dtsCadastro, key, shift, [this] {
        // The list sorted by its first column again, as it opens (no sort
        // mark); the focus stays. A sort the list kept by another column
        // would list the records in an order the keys and the navigator no
        // longer walk.
        const QList<TColumn>& colunas = grdCadastro->Columns();
        if (colunas.isEmpty())
            return;
        barMsg->showMessage(QStringLiteral("Ordenando tabela. Aguarde ..."));
        // Clearing the sort can rebuild the grid and reach the sorting handler, which sets no
        // index for an empty sort. The index set on the next line therefore stands.
        cxGrdMntPadrao->model()->clearSort(grdCadastroTV);
        dtsCadastro->DataSet()->SetIndexFieldNames(colunas.first().FieldName);
        barMsg->clearMessage();
    }, [this] { FGravacao.grava(); }, cxGrdMntPadrao);
}

void TfrmMntPadrao::dtsCadastroStateChange()
{
    TClientDataSet* ds = dtsCadastro->DataSet();
    const TDataSetState estado = dtsCadastro->State();
    components::mostraEstadoCadastro(barMsg, estado, ds);
    if (estado == dsInsert && ds) {
        if (Aplicacao) {
            // The parameter is the sign that the screen's records belong to a company, and the new
            // record then gets it too. FieldByName raises an exception for a missing field, so a
            // dataset with this parameter must also have the field; the dealership works alike.
            if (ds->Params.FindParam(QStringLiteral("EMPRESA")))
                ds->FieldByName(QStringLiteral("Empresa")).SetAsInteger(Aplicacao->Empresa());
            if (ds->Params.FindParam(QStringLiteral("REVENDA")))
                ds->FieldByName(QStringLiteral("Revenda")).SetAsInteger(Aplicacao->Revenda());
        }
        focaChave();
        // Moving the focus runs the exit handlers of the edit being left, and these can take the
        // dataset out of insert. The insert is then opened again, so the user still gets a new
        // record.
        if (ds->State() != dsInsert)
            ds->Insert();
    }
    if (estado == dsEdit || estado == dsInsert)
        if (const auto& ajusta = components::servicosTela().ajustaCampoIndeterminado)
            ajusta(this);
}

void TfrmMntPadrao::FormClose(TCloseAction& action)
{
    // Nothing is released before this check. When it fails, caNone keeps the window open with its
    // filter and record as they were, and the focus returns to the key.
    if (!components::podeFecharCadastro(*dtsCadastro, [this] { FGravacao.grava(); })) {
        action = caNone;
        focaChave();
        return;
    }
    if (TClientDataSet* ds = dtsCadastro->DataSet())
        components::soltaFiltroDaLista(*ds);
    if (dmConexao)
        dmConexao->SQLConnection.CloseDataSets();
    if (Aplicacao && Aplicacao->FecharAposExecucao())
        if (const auto& encerra = components::encerraAplicacao())
            encerra();
    if (Aplicacao)
        Aplicacao->SetPosicaoForm(subWindow() ? subWindow()->y() : y());
    action = caFree;
}

void TfrmMntPadrao::btnExcelNovoMntPadraoClick()
{
    // Declared outside the try so that the catch can remove the hourglass before the message box
    // opens. On the other paths, a cancelled dialog included, it ends with the function.
    std::optional<ui::HourglassCursor> ampulheta;
    try {
        ampulheta.emplace();
        ui::FileDialogRequest pedido;
        pedido.save = true;
        pedido.title = QStringLiteral("Exportação Arquivo XLS");
        pedido.filter = QStringLiteral("Arquivo XLS|*.xls|Otros|*.*");
        pedido.defaultExt = QStringLiteral("*.xls");
        pedido.initialDir = os::exeDir();
        pedido.fileName = os::exeDir() + QStringLiteral("/ArquivoExportação.xls");
        const QString arquivo = ui::saveFileDialog(pedido);
        if (arquivo.isEmpty())
            return;
        ui::exportXls(cxGrdMntPadrao->model()->sheet(), arquivo);
        if (QFileInfo::exists(arquivo))
            ui::exportOpenFile(arquivo);
    } catch (const std::exception& e) {
        ampulheta.reset();
        ui::messageDialog(QString::fromUtf8(e.what()), mtError, {mbOK});
    }
}

void TfrmMntPadrao::btnImpressoraNovoMntPadraoClick()
{
    // Derived from the caption only while empty, so "Manutenção de Clientes" prints as "Clientes".
    // The result is kept for later prints, and a title the descendant sets after initForm takes
    // precedence.
    if (sLcTituloRelatorio.isEmpty())
        sLcTituloRelatorio = components::tituloPelaLegenda(windowTitle());
    TdxComponentPrinter impressora;
    TdxGridReportLink* link = impressora.AddLink(cxGrdMntPadrao);
    ui::PrintReportOptions& o = link->Options;
    o.headerDistance = kDistanciaCabecalho;
    link->ReportTitle.clear();
    const QString empresa = Aplicacao ? QString::number(Aplicacao->Empresa()) : QString();
    const QString revenda = Aplicacao ? QString::number(Aplicacao->Revenda()) : QString();
    // Company 1 and dealership 2 print as "Empresa: 1.2". With no session object the numbers and
    // names are blank, but the print-out still works.
    o.headerLeft = {QStringLiteral("Empresa: ") + empresa + QLatin1Char('.') + revenda,
                    QStringLiteral("Revenda: ") + (Aplicacao ? Aplicacao->RazaoSocial() : QString())};
    // The two empty strings push the title down to the third line of the header.
    o.headerCenter = {QString(), QString(), sLcTituloRelatorio};
    // In the time pattern nn stands for minutes, because mm is already the month.
    o.headerRight = {QStringLiteral("Página: [Página #]"),
                     QStringLiteral("  Data: ") + FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), Now())};
    o.footerRight = {Aplicacao ? Aplicacao->NomeUsuario() : QString()};
    o.footerOnEveryPage = false;
    o.fitToWidth = true;
    link->Preview(this);
}
