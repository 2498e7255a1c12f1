/*
 * Shows a search window whose fields, SQL and index are defined by the caller at run time. The
 * caller first sets the mode flags, then defines fields with CriaCampos() and CriaCamposDetalhe(),
 * then creates the datasets with CriaDataSet() or CriaIndice(), and finally shows the form. The
 * flags choose between picking one row, ticking several (SelecaoMultipla) and copying rows into a
 * second list (EscolhaSelecao). FormShow() runs or prepares the search, settles which panels are
 * visible and only then connects the datasets to the grids. FinalizaSelecao() closes the datasets,
 * so the answer has to be read before it.
 */
#include "client/components/BuscaUmRegistro.h"

#include "client/components/FindRegistro.h"
#include "client/session/uAplicacao.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/DataSetModel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using ui::GridColumn;

namespace components::buscaUm {

constexpr int kLarguraForm = 631;
constexpr int kAlturaForm = 623;
constexpr int kLarguraColunaCheck = 34;
// Widths of the button strip with two buttons and, below, with all four; ajustaPainelBotoes()
// picks one by PermiteSelTodos.
constexpr int kLarguraBotoes = 210;
constexpr int kLarguraBotoesTodos = 441;
constexpr int kAlturaPainelBotoes = 33;
// The tick column, the dataset field made in CriaCampos() and the loop in FormShow() meet through
// this name, so it must be the same in all three.
constexpr char kCampoSel[] = "Sel";
constexpr char kIndicePrincipal[] = "idxPrincipal";

// The caller gives one name per field, which serves as both the binding and the heading.
GridColumn colunaDe(const QString& nome)
{
    GridColumn c;
    c.fieldName = nome;
    c.caption = nome;
    return c;
}

// The checked and unchecked values are booleans to match the ftBoolean field made in CriaCampos().
// FormShow() decides again whether the column can be edited and whether it is visible.
GridColumn colunaCheck()
{
    GridColumn c;
    c.fieldName = QLatin1String(kCampoSel);
    c.caption = QStringLiteral("Sel.");
    c.width = kLarguraColunaCheck;
    c.editor = ui::GridEditor::CheckBox;
    c.kind = ui::GridValueKind::Boolean;
    c.checkedValue = true;
    c.uncheckedValue = false;
    c.readOnly = false;
    return c;
}

// Fills the panel with a new grid, which the panel owns, and hands its view back through `visao`.
TcxDBGridVKR* novaGrade(QWidget* painel, const QString& nomeGrade, const QString& nomeVisao, TcxGridDBTableView*& visao)
{
    auto* lay = new QVBoxLayout(painel);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* grade = new TcxDBGridVKR(painel);
    grade->setObjectName(nomeGrade);
    grade->RestauraConfig = false;  // user 0: no saved layout applies
    visao = grade->CreateTableView(nomeVisao);
    // The view keeps the addresses of styles that live inside `grade`, so they are valid as long
    // as the grid is. applyStyles() comes after the last assignment so that it sees the whole set.
    visao->Styles.Content = &grade->cxEstiloLinha;
    visao->Styles.ContentOdd = &grade->cxEstiloNormal;
    visao->Styles.Footer = &grade->cxEstiloTotalTitulo;
    visao->Styles.Group = &grade->cxEstiloGrupo;
    visao->Styles.Header = &grade->cxEstiloTitulo;
    visao->applyStyles();
    visao->SetGroupByBoxVisible(false);
    visao->gridWidget()->setRowIndicatorVisible(true);
    lay->addWidget(grade);
    return grade;
}

QPushButton* novoBotao(QWidget* pai, const QString& nome, const QString& texto, const QString& dica = {})
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setToolTip(dica);
    return b;
}

}  // namespace components::buscaUm

namespace buscaUm = components::buscaUm;

TfrmBuscaUmRegistro::TfrmBuscaUmRegistro(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmBuscaUmRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(buscaUm::kLarguraForm, buscaUm::kAlturaForm);
    montaTela();
    FormCreate();
}

// The models are child objects of the form, which Qt deletes after the form's own members are
// gone. Without this step they would still point at destroyed datasets for a moment.
TfrmBuscaUmRegistro::~TfrmBuscaUmRegistro()
{
    // The views let go of the models before the datasets go.
    for (TDataSetTableModel* m : {modeloConsulta_, modeloDetalhe_, modeloSelecionado_})
        m->SetDataSet(nullptr);
}

void TfrmBuscaUmRegistro::montaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    pnlSELECAO = new QWidget(this);
    pnlSELECAO->setObjectName(QStringLiteral("pnlSELECAO"));
    auto* laySel = new QHBoxLayout(pnlSELECAO);
    lblCampoBusca = new QLabel(QStringLiteral("Seleciona"), pnlSELECAO);
    lblCampoBusca->setObjectName(QStringLiteral("lblCampoBusca"));
    edtSeleciona = new QLineEdit(pnlSELECAO);
    edtSeleciona->setObjectName(QStringLiteral("edtSeleciona"));
    ui::keepOneLine(edtSeleciona);  // a pasted line break is searched as the blank shown
    // Key presses reach eventFilter() before the edit handles them.
    edtSeleciona->installEventFilter(this);
    SpdBuscaCli = new QToolButton(pnlSELECAO);
    SpdBuscaCli->setObjectName(QStringLiteral("SpdBuscaCli"));
    SpdBuscaCli->setText(QStringLiteral("..."));
    SpdBuscaCli->setToolTip(QStringLiteral("Selecionar cliente através do filtro"));
    SpdBuscaCli->setEnabled(false);
    laySel->addWidget(lblCampoBusca);
    laySel->addWidget(edtSeleciona, 1);
    laySel->addWidget(SpdBuscaCli);
    // Stays hidden until FormShow() finds a CampoBUSCA, that is, a search that needs typed text.
    pnlSELECAO->hide();
    raiz->addWidget(pnlSELECAO);

    pnlEsquerdo = new QWidget(this);
    pnlEsquerdo->setObjectName(QStringLiteral("pnlEsquerdo"));
    auto* layEsq = new QVBoxLayout(pnlEsquerdo);
    layEsq->setContentsMargins(0, 0, 0, 0);
    splEsquerdo = new QSplitter(Qt::Vertical, pnlEsquerdo);
    splEsquerdo->setObjectName(QStringLiteral("splEsquerdo"));
    layEsq->addWidget(splEsquerdo);

    // A QSplitter stacks its child widgets in the order they are created, so the order of these
    // blocks is the order on screen: search grid, detail, buttons, chosen records.
    pnlConsulta = new QWidget(splEsquerdo);
    pnlConsulta->setObjectName(QStringLiteral("pnlConsulta"));
    cxdbgrdvkrConsulta = buscaUm::novaGrade(pnlConsulta, QStringLiteral("cxdbgrdvkrConsulta"), QStringLiteral("cxgrdtvConsulta"),
                                   cxgrdtvConsulta);
    ui::GridWidget* gc = cxgrdtvConsulta->gridWidget();
    gc->setFindPanelVisible(true);
    gc->setFilterRowVisible(true);
    // Editing is opened for the whole level so that ticks can be made; the readOnly flag of each
    // column, set in FormShow(), then closes the others.
    cxgrdtvConsulta->Level()->editable = true;
    // Added before any field of the caller, and not cleared by FormCreate(), so index 0 is the
    // tick column. FormShow() relies on that position.
    colunasConsulta_ << buscaUm::colunaCheck();

    pnlDetalhe = new QWidget(splEsquerdo);
    pnlDetalhe->setObjectName(QStringLiteral("pnlDetalhe"));
    cxdbgrdvkrDetalhe = buscaUm::novaGrade(pnlDetalhe, QStringLiteral("cxdbgrdvkrDetalhe"), QStringLiteral("cxgrdDetalhe"), cxgrdDetalhe);
    pnlDetalhe->hide();

    PanelBotoes = new QWidget(splEsquerdo);
    PanelBotoes->setObjectName(QStringLiteral("PanelBotoes"));
    PanelBotoes->setFixedHeight(buscaUm::kAlturaPainelBotoes);
    auto* layPainel = new QHBoxLayout(PanelBotoes);
    layPainel->setContentsMargins(0, 2, 0, 2);
    pnlButtons = new QWidget(PanelBotoes);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* layBotoes = new QHBoxLayout(pnlButtons);
    layBotoes->setContentsMargins(0, 0, 0, 0);
    btnSelecionar = buscaUm::novoBotao(pnlButtons, QStringLiteral("btnSelecionar"), QStringLiteral("Seleciona"));
    btnSelecionar->setEnabled(false);
    btnRemover = buscaUm::novoBotao(pnlButtons, QStringLiteral("btnRemover"), QStringLiteral("Remove"));
    btnSelTodos = buscaUm::novoBotao(pnlButtons, QStringLiteral("btnSelTodos"), QStringLiteral("Seleciona Todos"));
    btnSelTodos->setEnabled(false);
    BitBtn2 = buscaUm::novoBotao(pnlButtons, QStringLiteral("BitBtn2"), QStringLiteral("Remove Todos"));
    for (QPushButton* b : {btnSelecionar, btnRemover, btnSelTodos, BitBtn2})
        layBotoes->addWidget(b);
    layPainel->addStretch();
    layPainel->addWidget(pnlButtons);
    layPainel->addStretch();

    pnlSelecionado = new QWidget(splEsquerdo);
    pnlSelecionado->setObjectName(QStringLiteral("pnlSelecionado"));
    cxdbgrdvkrSelecionado = buscaUm::novaGrade(pnlSelecionado, QStringLiteral("cxdbgrdvkrSelecionado"),
                                      QStringLiteral("cxgrdSelecionado"), cxgrdSelecionado);
    pnlSelecionado->hide();
    raiz->addWidget(pnlEsquerdo, 1);

    pnlProcura = new QWidget(this);
    pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
    auto* layProcura = new QHBoxLayout(pnlProcura);
    btnMarcaTodos = buscaUm::novoBotao(pnlProcura, QStringLiteral("btnMarcaTodos"), QStringLiteral("&Todos"),
                              QStringLiteral("Marca Todos os Itens"));
    btnNenhum = buscaUm::novoBotao(pnlProcura, QStringLiteral("btnNenhum"), QStringLiteral("&Nenhum"),
                          QStringLiteral("Desmarca Todos os Itens"));
    btnOk = buscaUm::novoBotao(pnlProcura, QStringLiteral("btnOk"), QStringLiteral("OK"));
    btnCancel = buscaUm::novoBotao(pnlProcura, QStringLiteral("btnCancel"), QStringLiteral("Cancelar"));
    layProcura->addStretch();
    for (QPushButton* b : {btnMarcaTodos, btnNenhum, btnOk, btnCancel})
        layProcura->addWidget(b);
    raiz->addWidget(pnlProcura);

    barMsg = new QStatusBar(this);
    barMsg->setObjectName(QStringLiteral("barMsg"));
    barMsg->setSizeGripEnabled(false);
    raiz->addWidget(barMsg);

    // The models get their datasets in FormShow(), once the fields are known. The search model
    // stays writable for the ticks, while the other two are for display.
    modeloConsulta_ = new TDataSetTableModel(this);
    modeloDetalhe_ = new TDataSetTableModel(this);
    modeloDetalhe_->SetReadOnly(true);
    modeloSelecionado_ = new TDataSetTableModel(this);
    modeloSelecionado_->SetReadOnly(true);

    // Turns a member function into a slot run under ui::guarded. `handler` is captured by value
    // because the returned lambda outlives this call; the inner capture by reference is enough
    // because it is used at once.
    const auto guardado = [this](void (TfrmBuscaUmRegistro::*handler)()) {
        return [this, handler] { ui::guarded([&] { (this->*handler)(); }); };
    };
    connect(btnMarcaTodos, &QPushButton::clicked, this, guardado(&TfrmBuscaUmRegistro::btnMarcaTodosClick));
    connect(btnNenhum, &QPushButton::clicked, this, guardado(&TfrmBuscaUmRegistro::btnNenhumClick));
    connect(btnSelecionar, &QPushButton::clicked, this, guardado(&TfrmBuscaUmRegistro::btnSelecionarClick));
    connect(btnRemover, &QPushButton::clicked, this, guardado(&TfrmBuscaUmRegistro::btnRemoverClick));
    connect(btnSelTodos, &QPushButton::clicked, this, guardado(&TfrmBuscaUmRegistro::btnSelTodosClick));
    connect(BitBtn2, &QPushButton::clicked, this, guardado(&TfrmBuscaUmRegistro::BitBtn2Click));
    connect(SpdBuscaCli, &QToolButton::clicked, this, guardado(&TfrmBuscaUmRegistro::SpdBuscaCliClick));
    connect(edtSeleciona, &QLineEdit::textChanged, this, [this] { edtSelecionaChange(); });
    // OK takes the rows as they will be once a find still waiting for its
    // delay applies: the choice is a row the user sees.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        cxgrdtvConsulta->gridWidget()->applyPendingFind();
        // Ticks, not the rows a find shows, are a multiple choice.
        bool confirma = true;
        // `confirma` is lowered before the question is asked, so if confirmaMarcados() throws, it
        // stays false and the window does not close with OK.
        if (SelecaoMultipla && !EscolhaSelecao)
            ui::guarded([&] { confirma = false; confirma = components::confirmaMarcados(*cxgrdtvConsulta->gridWidget(), cdsConsRegistro); });
        if (!confirma)
            return;
        setModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(modeloConsulta_, &QAbstractItemModel::dataChanged, this, [this] { columnCheckPropertiesChange(); });

    // While the chosen-records list is built, a double-click confirms
    // nothing: the list, not the row, is the answer.
    components::confirmaPelaGrade(*gc, cdsConsRegistro, btnOk, [this] { return SelecaoMultipla; },
                                  [this] { return !EscolhaSelecao; });
    cdsConsRegistro.AfterScroll = [this](TClientDataSet&) { cdsConsRegistroAfterScroll(); };
}

// Runs at the end of the constructor and resets the flags and SQL parts, so the caller has to set
// them after creating the form; a later call would wipe them.
void TfrmBuscaUmRegistro::FormCreate()
{
    for (TClientDataSet* ds : {&cdsConsRegistro, &cdsConsDetalhe}) {
        // An open dataset is closed before its field definitions are dropped.
        if (ds->Active())
            ds->Close();
        ds->FieldDefs.Clear();
    }
    LstCampos.clear();
    LstCamposDetalhe.clear();
    LstNomeCol.clear();
    // The offset is kept in the session and grows with each call: a position of 60 becomes 90.
    // Without a session the step is skipped.
    if (Aplicacao)
        Aplicacao->SetPosicaoForm(Aplicacao->PosicaoForm() + 30);
    LinhaSELECT.clear();
    LinhaJOIN.clear();
    CampoBUSCA.clear();
    LinhaORDEM.clear();
    LinhaSELECT_Detalhe.clear();
    CamposChave.clear();
    CamposSelecionados.clear();
    NomeCampoSelecionados.clear();
    SelecaoString.clear();
    SelecaoMultipla = false;
    EscolhaSelecao = false;
    PermiteSelTodos = false;
    VAbrirOrdenada = false;
}

// ---- Fields and datasets -----------------------------------------------------

void TfrmBuscaUmRegistro::criaCampo(TClientDataSet& ds, const QString& nome, TFieldType tipo, int tamanho)
{
    ds.FieldDefs.Add(nome, tipo, tamanho, false);
}

// Passes the current column lists to the three views. It is called again after columns are added
// or their width, visibility or readOnly changes, so that the grids follow.
void TfrmBuscaUmRegistro::aplicaColunas()
{
    cxgrdtvConsulta->SetSource(modeloConsulta_, colunasConsulta_);
    cxgrdDetalhe->SetSource(modeloDetalhe_, colunasDetalhe_);
    cxgrdSelecionado->SetSource(modeloSelecionado_, colunasSelecionado_);
}

void TfrmBuscaUmRegistro::ajustaLarguras()
{
    for (TcxGridDBTableView* visao : {cxgrdtvConsulta, cxgrdDetalhe, cxgrdSelecionado})
        components::ajustaColunasAoConteudo(*visao);
}

void TfrmBuscaUmRegistro::CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL)
{
    // The tick field is made just before the first field of the caller, while no definitions exist
    // yet. SelecaoMultipla and EscolhaSelecao must therefore be set before the first call; setting
    // them later adds no tick field.
    if (SelecaoMultipla && !EscolhaSelecao && cdsConsRegistro.FieldDefs.IsEmpty())
        criaCampo(cdsConsRegistro, QLatin1String(buscaUm::kCampoSel), ftBoolean, 0);
    criaCampo(cdsConsRegistro, TNome, TTipo, TTamanho);
    // The chosen-records dataset gets the same field name and type, which lets
    // btnSelecionarClick() copy values by name.
    if (EscolhaSelecao) {
        criaCampo(cdsSelecionado, TNome, TTipo, TTamanho);
        colunasSelecionado_ << buscaUm::colunaDe(TNome);
    }
    colunasConsulta_ << buscaUm::colunaDe(TNome);
    // Stored as name and SQL expression, for example "NOME;C.NOME". btnSelecionarClick() copies
    // the fields listed here, so one defined without an SQL expression is not carried into the
    // chosen records.
    if (!TCampoSQL.isEmpty())
        LstCampos << TNome + QLatin1Char(';') + TCampoSQL;
    aplicaColunas();
}

void TfrmBuscaUmRegistro::CriaCamposDetalhe(const QString& TNome, TFieldType TTipo, int TTamanho,
                                            const QString& TCampoSQL)
{
    // Detail fields get neither a tick nor a counterpart among the chosen records. The detail
    // dataset is created and shown when TemDetalhes is set, which this method does not do.
    criaCampo(cdsConsDetalhe, TNome, TTipo, TTamanho);
    colunasDetalhe_ << buscaUm::colunaDe(TNome);
    if (!TCampoSQL.isEmpty())
        LstCamposDetalhe << TNome + QLatin1Char(';') + TCampoSQL;
    aplicaColunas();
}

void TfrmBuscaUmRegistro::CriaDataSet()
{
    // Closing and creating again leaves an empty dataset with the fields defined so far, so fields
    // must be defined before this call.
    cdsConsRegistro.Close();
    cdsConsRegistro.CreateDataSet();
    if (TemDetalhes) {
        cdsConsDetalhe.Close();
        cdsConsDetalhe.CreateDataSet();
    }
    // Created only when not open yet, so records already chosen survive a second call.
    if (EscolhaSelecao && !cdsSelecionado.Active())
        cdsSelecionado.CreateDataSet();
    ListaCamposChave = std::make_unique<TStringLista>();
    SelecaoString.clear();
}

// Gives each dataset in use the same key and prepares the SQL text of the search. TIndice is a
// list of field names separated by ";", and every dataset handled here must have those fields, the
// detail included when TemDetalhes is set.
void TfrmBuscaUmRegistro::CriaIndice(const QString& TIndice)
{
    QList<TClientDataSet*> conjuntos{&cdsConsRegistro};
    if (TemDetalhes)
        conjuntos << &cdsConsDetalhe;
    if (EscolhaSelecao)
        conjuntos << &cdsSelecionado;
    for (TClientDataSet* ds : conjuntos) {
        ds->IndexDefs.Clear();
        ds->IndexDefs.Add(QLatin1String(buscaUm::kIndicePrincipal), TIndice, ixPrimary | ixUnique);
        // A caller may skip CriaDataSet(): a dataset not open yet is created here, and creating
        // the main one also restarts the key list and the selection text, as CriaDataSet() does.
        if (!ds->Active()) {
            ds->CreateDataSet();
            if (ds == &cdsConsRegistro) {
                ListaCamposChave = std::make_unique<TStringLista>();
                SelecaoString.clear();
            }
        }
        ds->SetIndexName(QLatin1String(buscaUm::kIndicePrincipal));
    }
    // The parts are joined as they are, so LinhaJOIN and LinhaORDEM must bring their own leading
    // blank. With "SELECT NOME FROM CLIENTE", no join, CampoBUSCA "NOME" and " ORDER BY NOME", the
    // result is SELECT NOME FROM CLIENTE WHERE NOME LIKE '%s' ORDER BY NOME.
    if (!LinhaSELECT.isEmpty()) {
        sqlBusca_ = LinhaSELECT;
        if (!LinhaJOIN.isEmpty())
            sqlBusca_ += LinhaJOIN;
        posBusca_ = -1;
        if (!CampoBUSCA.isEmpty()) {
            // With a LinhaJOIN the condition is added with AND, so that text must already contain
            // the WHERE.
            sqlBusca_ += (LinhaJOIN.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + CampoBUSCA +
                         QStringLiteral(" LIKE ");
            // Remembers where the quoted placeholder begins, 41 in the example above, so it can be
            // told apart from a "%s" elsewhere in the SQL. The value -1 set before means that the
            // search takes no typed text.
            posBusca_ = sqlBusca_.size();
            sqlBusca_ += QStringLiteral("'%s'");
        }
        sqlBusca_ += LinhaORDEM;
    }
    // Kept for btnSelecionarClick(), which uses the key to recognise a record already chosen.
    vIndice = TIndice;
}

// Ends one use of the window. The field name lists are emptied along with closing the datasets, so
// a new search has to define its fields again.
void TfrmBuscaUmRegistro::FinalizaSelecao()
{
    for (TClientDataSet* ds : {&cdsConsRegistro, &cdsConsDetalhe, &cdsSelecionado})
        ds->Close();
    LstNomeCol.clear();
    LstCampos.clear();
    LstCamposDetalhe.clear();
}

// ---- Show ----------------------------------------------------------------------

void TfrmBuscaUmRegistro::ajustaPainelBotoes()
{
    const bool todos = PermiteSelTodos;
    btnSelTodos->setVisible(todos);
    BitBtn2->setVisible(todos);
    // The fixed width lets the stretches on both sides keep the strip centred in either size.
    pnlButtons->setFixedWidth(todos ? buscaUm::kLarguraBotoesTodos : buscaUm::kLarguraBotoes);
}

// The order matters: flags are settled before the visibility that depends on them, the search runs
// before the ticks are normalised, and the grids are connected last.
void TfrmBuscaUmRegistro::FormShow()
{
    const QFontMetrics medidas(font());
    for (int i = 0; i < colunasConsulta_.size(); ++i) {
        GridColumn& c = colunasConsulta_[i];
        // Only the tick column can be edited, and only in a multiple choice; otherwise the search
        // grid is for reading.
        c.readOnly = !(i == 0 && SelecaoMultipla);
        // A display width the caller gave its field (in characters) sizes the column.
        if (const TField* campo = cdsConsRegistro.Active() ? cdsConsRegistro.FindField(c.fieldName) : nullptr;
            campo && campo->hasDisplayWidth())
            c.width = components::larguraColuna(medidas, campo->DisplayWidth());
    }
    // A search by typed text offers no ticks. The flag is cleared before the lines below, which
    // read it to show or hide the tick buttons, the tick column and the button panel.
    if (!CampoBUSCA.isEmpty())
        SelecaoMultipla = false;
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    colunasConsulta_[0].visible = SelecaoMultipla;
    PanelBotoes->setVisible(!SelecaoMultipla);
    if (TemDetalhes) {
        pnlSelecionado->hide();
        pnlDetalhe->show();
    }
    // With a CampoBUSCA the query waits for the user's text; without one it runs now. With no
    // LinhaSELECT nothing is queried, and the window shows the rows the caller put in the dataset.
    if (!LinhaSELECT.isEmpty()) {
        if (!CampoBUSCA.isEmpty()) {
            pnlSELECAO->show();
            edtSeleciona->setFocus();
        } else {
            executaBusca();
        }
    }
    // Comes after the TemDetalhes block on purpose of order: when both flags are set, the chosen
    // records take the place of the detail.
    if (EscolhaSelecao) {
        pnlDetalhe->hide();
        pnlSelecionado->show();
    }
    ajustaPainelBotoes();
    // Rows may arrive with no value in the tick field. Turning null into false gives each row a
    // definite state, while ticks already set are left alone. The controls are disabled during the
    // walk, and the bookmark brings the cursor back.
    if (SelecaoMultipla && cdsConsRegistro.Active()) {
        cdsConsRegistro.DisableControls();
        const TBookmark marca = cdsConsRegistro.GetBookmark();
        for (cdsConsRegistro.First(); !cdsConsRegistro.Eof(); cdsConsRegistro.Next()) {
            TField& sel = cdsConsRegistro.FieldByName(QLatin1String(buscaUm::kCampoSel));
            if (sel.IsNull()) {
                cdsConsRegistro.Edit();
                sel.SetAsBoolean(false);
                cdsConsRegistro.Post();
            }
        }
        if (cdsConsRegistro.BookmarkValid(marca))
            cdsConsRegistro.GotoBookmark(marca);
        cdsConsRegistro.EnableControls();
    }
    // Connected after the search and the tick loop, so the grids start from finished rows. The
    // columns go in next, because ajustaLarguras() measures the content they show.
    modeloConsulta_->SetDataSet(&cdsConsRegistro);
    modeloDetalhe_->SetDataSet(&cdsConsDetalhe);
    modeloSelecionado_->SetDataSet(&cdsSelecionado);
    aplicaColunas();
    ajustaLarguras();
    if (cdsConsRegistro.Active())
        cdsConsRegistro.First();
}

bool TfrmBuscaUmRegistro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSeleciona && event->type() == QEvent::KeyPress) {
        // edtSelecionaKeyDown() can set the key to 0 to say it has dealt with it. The event is
        // then swallowed and the edit does not see the key; any other key goes on as usual.
        int key = static_cast<QKeyEvent*>(event)->key();
        ui::guarded([&] { edtSelecionaKeyDown(key); });
        if (key == 0)
            return true;
    }
    return ui::Form::eventFilter(watched, event);
}

// ---- Buttons ---------------------------------------------------------------------

void TfrmBuscaUmRegistro::btnMarcaTodosClick()
{
    marcaLinhas(true);
}

void TfrmBuscaUmRegistro::btnNenhumClick()
{
    marcaLinhas(false);
}

void TfrmBuscaUmRegistro::columnCheckPropertiesChange()
{
    // The model posts each tick as it is made; a row left in editing by code
    // is posted here so the tick is kept before the cursor moves.
    if (cdsConsRegistro.State() == dsEdit || cdsConsRegistro.State() == dsInsert)
        cdsConsRegistro.Post();
}

void TfrmBuscaUmRegistro::btnSelecionarClick()
{
    // Nothing to copy without a current record, and no place to put it until the chosen-records
    // dataset is open.
    if (!cdsConsRegistro.Active() || cdsConsRegistro.IsEmpty() || !cdsSelecionado.Active())
        return;
    // A record whose key is already in the list is not added twice. Without an index there is no
    // key to compare, and the row is appended unchecked.
    if (!vIndice.isEmpty()) {
        QVariantList chave;
        const QStringList campos = vIndice.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& campo : campos)
            chave << cdsConsRegistro.FieldByName(campo.trimmed()).AsVariant();
        // Locate() gets a plain value for a single key field and a list for several: with
        // "EMPRESA;CODIGO" and a row holding 1 and 50 it looks for [1, 50].
        const QVariant valores = chave.size() == 1 ? chave.first() : QVariant(chave);
        if (cdsSelecionado.Locate(vIndice, valores))
            return;
    }
    cdsSelecionado.Append();
    for (const QString& par : LstCampos) {
        // Takes the part before the ";", so "NOME;C.NOME" copies the field NOME. The tick field is
        // not in LstCampos and stays out of the copy.
        const QString nome = par.section(QLatin1Char(';'), 0, 0);
        cdsSelecionado.FieldByName(nome).SetAsVariant(cdsConsRegistro.FieldByName(nome).AsVariant());
    }
    cdsSelecionado.Post();
}

void TfrmBuscaUmRegistro::btnRemoverClick()
{
    // Deletes the current record of the chosen list; the search rows are not touched. An empty or
    // unopened list is left alone.
    if (cdsSelecionado.Active() && !cdsSelecionado.IsEmpty())
        cdsSelecionado.Delete();
}

void TfrmBuscaUmRegistro::BitBtn2Click()
{
    // EmptyDataSet() removes the records but keeps the dataset open, so rows can be chosen again
    // right away.
    if (cdsSelecionado.Active())
        cdsSelecionado.EmptyDataSet();
}
