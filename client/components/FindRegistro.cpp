/*
 * Runs a pick list over an in-memory dataset whose rows a caller supplies, and adds a condition on
 * inactive records to SQL statements. The constructor wires the grid, the find box and the
 * buttons, then FormCreate sets the defaults. The choice flags have to be set before the first
 * CriaCampos, and the key fields after CriaDataSet, which replaces their list. FormShow binds the
 * dataset to the grid's model once the rows are in. Grid, ticks and the OK check work on that one
 * dataset, while the inactive-record queries use two datasets of their own.
 */
#include "client/components/FindRegistro.h"

#include "client/components/BuscaUmRegistro.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/SQLDataSet.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/VKRUtils.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char kFindDataSnap[] = "DATASNAP";
// Given both to cdsBuscaInativo and to the remote provider built in consultaAuxiliar, so the two
// names cannot drift apart.
constexpr char kProvedorBuscaInativo[] = "dspBuscaInativo";
// Names the dataset field as well as the check column. selecionaRegistros spells the same name out
// itself, so both have to change together.
const QString kCampoSel = QStringLiteral("Sel");
constexpr int kLarguraForm = 411;
constexpr int kAlturaForm = 431;
constexpr int kAlturaProcura = 40;
constexpr int kLarguraCheck = 29;
constexpr int kDemoraBusca = 500;  // ms after the last key
// Caps only the width worked out from a field's display size; ajustaColunasAoConteudo may still go
// past it for a long text.
constexpr int kLarguraMaximaColuna = 300;

}  // namespace

// With an average character of 6 pixels, 20 characters give 20 * 6 + 8 = 128, while 60 characters
// would give 368 and are held at 300.
int components::larguraColuna(const QFontMetrics& medidas, int caracteres)
{
    return qMin(kLarguraMaximaColuna, caracteres * medidas.averageCharWidth() + 8);
}

// Measures the caption and the display text of each row for the shown columns, so the cost grows
// with rows times columns. The text is taken through the column's display format, which therefore
// has to be on the level before this runs.
void components::ajustaColunasAoConteudo(TcxGridDBTableView& visao)
{
    ui::GridWidget* grade = visao.gridWidget();
    ui::GridLevel* nivel = visao.Level();
    QTableView* tabela = grade->view();
    QHeaderView* cabecalho = grade->header();
    QStyle* estilo = tabela->style();
    const QFontMetrics celula(tabela->font());
    const QFontMetrics titulo(cabecalho->font());
    // The cell's text margins and the grid line; the caption's margins and
    // the room of a sort mark, which a click on the caption may add.
    const int margemCelula = 2 * (estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tabela) + 1) + 2;
    const int margemTitulo = 2 * estilo->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho) +
                             estilo->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, cabecalho) + 2;
    // A level without a source counts as having no rows, and its columns are then sized by their
    // captions alone.
    const int linhas = nivel->source ? nivel->source->rowCount() : 0;
    // This is a copy: the new widths reach the grid only through SetSource at the end.
    QList<ui::GridColumn> colunas = nivel->columns;
    for (ui::GridColumn& c : colunas) {
        if (!c.visible || c.editor == ui::GridEditor::CheckBox)
            continue;
        int largura = titulo.horizontalAdvance(c.caption) + margemTitulo;
        for (int linha = 0; linha < linhas; ++linha)
            largura = qMax(largura, celula.horizontalAdvance(nivel->displayText(linha, c)) + margemCelula);
        // A column only grows here. One that is 128 wide with a widest text of 150 becomes 150,
        // and one that is 200 wide stays at 200.
        c.width = qMax(c.width, largura);
    }
    visao.SetSource(nivel->source, colunas);
}

// ---- Pre-ticking ----------------------------------------------------------------------

void components::selecionaRegistros(TClientDataSet& dados, const QStringList& camposChave, QString& selecaoString,
                                    const QString& regSelecionados)
{
    // Any text but "-1" replaces the kept one. An empty text returns before anything is touched,
    // so the kept text and the ticks stay as they were.
    QString texto = regSelecionados == QLatin1String("-1") ? selecaoString : regSelecionados;
    if (texto.isEmpty())
        return;
    if (texto.startsWith(QLatin1Char(',')))
        texto.remove(0, 1);
    if (texto.endsWith(QLatin1Char(',')))
        texto.chop(1);
    // Kept without its outer commas, for a later call with "-1" to apply again; CriaDataSet clears
    // it.
    selecaoString = texto;
    QList<QStringList> chaves;
    // The text ,"10.5","10.7", has lost its outer commas by now and splits into the keys {10, 5}
    // and {10, 7}, for a dataset with two key fields. Double quotes go before the split at the
    // dots, since they may enclose a whole key.
    for (QString chave : texto.split(QLatin1Char(','))) {
        chave.remove(QLatin1Char('"'));
        QStringList partes;
        for (QString parte : chave.trimmed().split(QLatin1Char('.'))) {
            parte.remove(QLatin1Char('"'));
            parte.remove(QLatin1Char('\''));
            partes << parte.trimmed();
        }
        chaves << partes;
    }
    QList<TField*> campos;
    for (const QString& nome : camposChave)
        campos << &dados.FieldByName(nome);
    TField& sel = dados.FieldByName(QStringLiteral("Sel"));
    // Keeps bound controls from following the cursor while it walks through the rows.
    dados.DisableControls();
    // Ticks are only set, never cleared: a row that matches no key keeps the value it had.
    for (dados.First(); !dados.Eof(); dados.Next()) {
        for (const QStringList& partes : chaves) {
            bool igual = true;
            // A dot separates key parts in the text, so a field value must lose its own dots to be
            // comparable: "1.234" is compared as "1234". A key with fewer parts than there are
            // fields yields an empty string for the missing ones, which matches only an empty
            // field.
            for (int i = 0; i < campos.size() && igual; ++i)
                igual = QString(campos[i]->AsString()).remove(QLatin1Char('.')) == partes.value(i);
            if (igual) {
                dados.Edit();
                sel.SetAsBoolean(true);
                dados.Post();
                // One matching key is enough, so a key listed twice does not post the row twice.
                break;
            }
        }
    }
    dados.EnableControls();
    // The cursor ends on the first row, not on the one it had before the call.
    dados.First();
}

// ---- The form ---------------------------------------------------------------------

TfrmFindRegistro::TfrmFindRegistro(QWidget* parent)
    : ui::Form(parent),
      cdsConsRegistro(std::make_unique<TClientDataSet>(QStringLiteral("cdsConsRegistro"))),
      sdsBuscaInativo(std::make_unique<TSQLDataSet>(QStringLiteral("sdsBuscaInativo"))),
      cdsBuscaInativo(std::make_unique<TClientDataSet>(QStringLiteral("cdsBuscaInativo")))
{
    setObjectName(QStringLiteral("frmFindRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(kLarguraForm, kAlturaForm);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(8);
    setFont(fonte);
    sdsBuscaInativo->NoMetadata = true;
    cdsBuscaInativo->ProviderName = QLatin1String(kProvedorBuscaInativo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlEsquerdo = new QWidget(this);
    pnlEsquerdo->setObjectName(QStringLiteral("pnlEsquerdo"));
    auto* esquerdo = new QVBoxLayout(pnlEsquerdo);
    esquerdo->setContentsMargins(0, 0, 0, 0);
    pnlConsulta = new QWidget(pnlEsquerdo);
    pnlConsulta->setObjectName(QStringLiteral("pnlConsulta"));
    esquerdo->addWidget(pnlConsulta);
    auto* consulta = new QVBoxLayout(pnlConsulta);
    consulta->setContentsMargins(0, 0, 0, 0);
    cxdbgrdvkrConsulta = new TcxDBGridVKR(pnlConsulta);
    cxdbgrdvkrConsulta->setObjectName(QStringLiteral("cxdbgrdvkrConsulta"));
    // User 0 and counter 0: no saved layout applies to the lookups.
    cxdbgrdvkrConsulta->SetUsuario(0);
    cxdbgrdvkrConsulta->SetContador(0);
    cxdbgrdvkrConsulta->SetIdioma(1);
    cxdbgrdvkrConsulta->RestauraConfig = false;
    consulta->addWidget(cxdbgrdvkrConsulta);
    layout->addWidget(pnlEsquerdo, 1);

    cxgrdbtblvwConsulta = cxdbgrdvkrConsulta->CreateTableView(QStringLiteral("cxgrdbtblvwConsulta"));
    ui::GridWidget* grade = cxgrdbtblvwConsulta->gridWidget();
    grade->setFindPanelVisible(true);
    grade->setFindDelay(kDemoraBusca);
    grade->setFilterRowVisible(false);
    grade->setRowIndicatorVisible(true);
    cxgrdbtblvwConsulta->SetGroupByBoxVisible(false);
    // The level as a whole accepts edits; the readOnly flag of each column, which CriaCampos sets,
    // then decides where the user can type or tick.
    cxgrdbtblvwConsulta->Level()->editable = true;
    cxgrdbtblvwConsulta->Styles.Content = &cxdbgrdvkrConsulta->cxEstiloLinha;
    cxgrdbtblvwConsulta->Styles.ContentOdd = &cxdbgrdvkrConsulta->cxEstiloNormal;
    cxgrdbtblvwConsulta->Styles.Footer = &cxdbgrdvkrConsulta->cxEstiloTotalTitulo;
    cxgrdbtblvwConsulta->Styles.Group = &cxdbgrdvkrConsulta->cxEstiloGrupo;
    cxgrdbtblvwConsulta->Styles.Header = &cxdbgrdvkrConsulta->cxEstiloTitulo;
    cxgrdbtblvwConsulta->applyStyles();

    barMsg = new QStatusBar(this);
    barMsg->setObjectName(QStringLiteral("barMsg"));
    barMsg->setSizeGripEnabled(false);
    layout->addWidget(barMsg);

    pnlProcura = new QWidget(this);
    pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
    pnlProcura->setFixedHeight(kAlturaProcura);
    auto* procura = new QHBoxLayout(pnlProcura);
    procura->setContentsMargins(4, 4, 4, 4);
    procura->addStretch(1);
    auto botao = [this, procura](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, pnlProcura);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        // Qt makes push buttons in a dialog auto-default, and Return could then press one of them.
        // The find box handles Return itself.
        b->setAutoDefault(false);
        procura->addWidget(b);
        return b;
    };
    btnMarcaTodos = botao("btnMarcaTodos", QStringLiteral("&Todos"), QStringLiteral("Marca Todos os Itens"));
    btnNenhum = botao("btnNenhum", QStringLiteral("&Nenhum"), QStringLiteral("Desmarca Todos os Itens"));
    btnOk = botao("btnOk", QStringLiteral("OK"), QString());
    btnCancel = botao("btnCancel", QStringLiteral("Cancelar"), QString());
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    layout->addWidget(pnlProcura);

    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnMarcaTodosClick(); }); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnNenhumClick(); }); });
    // OK takes the rows as they will be once a find still waiting for its
    // delay applies: the choice is a row the user sees.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        cxgrdbtblvwConsulta->gridWidget()->applyPendingFind();
        // Ticks, not the rows a find shows, are a multiple choice.
        bool confirma = true;
        // The flag drops to false before the check and rises only with its result, so a check that
        // ends in an exception leaves the form open.
        if (SelecaoMultipla)
            ui::guarded([&] { confirma = false; confirma = components::confirmaMarcados(*cxgrdbtblvwConsulta->gridWidget(), *cdsConsRegistro); });
        if (!confirma)
            return;
        setModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    // The choice mode is passed as a function because SelecaoMultipla is still false at this
    // point; the caller sets it on the finished form.
    components::confirmaPelaGrade(*cxgrdbtblvwConsulta->gridWidget(), *cdsConsRegistro, btnOk,
                                  [this] { return SelecaoMultipla; });
    // Return in "Localizar" finds at once and chooses the row the find
    // leaves current, as a double-click on it does: in a multiple choice the
    // row is ticked first, so OK never leaves out the row the user found. A
    // find that shows no row keeps the picker open on the text, for the user
    // to mend it.
    ui::setOnKeyDown(cxgrdbtblvwConsulta->gridWidget()->findEdit(),
                     [this](QWidget*, int& key, Qt::KeyboardModifiers shift) {
                         // Enter on the numeric keypad carries the keypad modifier, which is
                         // masked out so that it works like Return. With Shift, Ctrl or Alt held,
                         // the key is left alone.
                         if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
                             (shift & ~Qt::KeypadModifier) != Qt::NoModifier)
                             return;
                         // Cleared before the search, so the key counts as handled even when no
                         // row is found.
                         key = 0;
                         ui::GridWidget* grade = cxgrdbtblvwConsulta->gridWidget();
                         grade->applyPendingFind();
                         if (grade->currentSourceRow() < 0)
                             return;
                         ui::guarded([&] {
                             if (SelecaoMultipla)
                                 components::marcaRegistroAtual(*cdsConsRegistro);
                             // Going through the button runs its own handler, so the check of the
                             // ticked rows applies here as well.
                             btnOk->click();
                         });
                     });

    // Created without a dataset; FormShow attaches one. It has to exist before FormCreate, which
    // hands it to the grid as its source.
    dtsConsRegistro = new TDataSetTableModel(this);
    connect(dtsConsRegistro, &QAbstractItemModel::dataChanged, this,
            [this] { ui::guarded([this] { cxgrdbtblvwConsultaColumn1PropertiesChange(); }); });
    // Comes last because it uses both the table view and the model built above.
    FormCreate();
}

// Members are destroyed before the QObject base deletes the children, so the model, a child of the
// form, outlives cdsConsRegistro and would otherwise point to a dataset already freed.
TfrmFindRegistro::~TfrmFindRegistro()
{
    // The views let go of the dataset before it goes.
    dtsConsRegistro->SetDataSet(nullptr);
}

// Sets the starting state: single choice, no SQL names kept and a grid that holds just the check
// column. ListaCamposChave is not created here but in CriaDataSet or SelecionaRegistros.
void TfrmFindRegistro::FormCreate()
{
    if (cdsConsRegistro->Active())
        cdsConsRegistro->Close();
    cdsConsRegistro->FieldDefs.Clear();
    ui::GridColumn columnCheck;
    columnCheck.fieldName = kCampoSel;
    columnCheck.caption = QStringLiteral("Sel.");
    columnCheck.width = kLarguraCheck;
    columnCheck.editor = ui::GridEditor::CheckBox;
    columnCheck.kind = ui::GridValueKind::Boolean;
    columnCheck.checkedValue = true;
    columnCheck.uncheckedValue = false;
    columnCheck.readOnly = false;
    // The check column is there in single choice too, where FormShow hides it. CriaCamposGrid
    // counts on it being at position 0.
    cxgrdbtblvwConsulta->SetSource(dtsConsRegistro, {columnCheck});
    LstCampos = std::make_unique<QStringList>();
    LstCamposDetalhe = std::make_unique<QStringList>();
    LstNomeCol = std::make_unique<QStringList>();
    SelecaoMultipla = false;
    EscolhaSelecao = false;
    // consultaAuxiliar takes the local connection for this value and the remote one for
    // "DATASNAP"; with "MOBILE" the inactive-record filter is skipped.
    Tecnologia = QStringLiteral("CLIENTSERVER");
    BancoDados.clear();
    SelecaoString.clear();
    vIndice.clear();
}

void TfrmFindRegistro::CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL)
{
    // "Sel" goes in only while no field is defined, so it lands first and just once. In multiple
    // choice, calls for "Codigo" and "Nome" give Sel, Codigo, Nome; setting SelecaoMultipla after
    // the first call would leave the field out.
    if (SelecaoMultipla && !EscolhaSelecao && cdsConsRegistro->FieldDefs.IsEmpty())
        cdsConsRegistro->FieldDefs.Add(kCampoSel, ftBoolean);
    cdsConsRegistro->FieldDefs.Add(TNome, TTipo, TTamanho, false);
    // Stored as "name;SQL column". The list is null once FinalizaSelecao has run, hence the test.
    if (!TCampoSQL.isEmpty() && LstCampos)
        LstCampos->append(TNome + QLatin1Char(';') + TCampoSQL);
    // Reaches only the columns the grid has now, so the grid columns should be added before the
    // matching CriaCampos call. The first column stays open to edits only in multiple choice.
    QList<ui::GridColumn>& colunas = cxgrdbtblvwConsulta->Level()->columns;
    for (int i = 0; i < colunas.size(); ++i)
        colunas[i].readOnly = !(i == 0 && SelecaoMultipla);
}

void TfrmFindRegistro::CriaCamposGrid(const QString& TituloCampo, int Index)
{
    if (TituloCampo.isEmpty())
        return;
    ui::GridColumn c;
    // FormShow looks the field up by this name, so CriaCampos has to receive the same unaccented
    // spelling, or the column gets neither its width nor its format from the field.
    c.fieldName = RetiraAcentos(TituloCampo);
    c.caption = TituloCampo;
    QList<ui::GridColumn> colunas = cxgrdbtblvwConsulta->Level()->columns;
    // The 1 skips the check column. With Sel and one more column present, Index 0 inserts between
    // them, while Index 9 is cut from 10 to 2 and appends.
    colunas.insert(qBound(0, Index + 1, int(colunas.size())), c);
    cxgrdbtblvwConsulta->SetSource(dtsConsRegistro, colunas);
}

void TfrmFindRegistro::CriaDataSet()
{
    cdsConsRegistro->CreateDataSet();
    // Starts an empty key list, so key fields added before this call are lost. They belong between
    // it and SelecionaRegistros.
    ListaCamposChave = std::make_unique<QStringList>();
    SelecaoString.clear();
}

// Closes the rows, so the choice has to be read before this. CriaCampos and FormShow cope with the
// lists being null afterwards; ListaCamposChave is kept.
void TfrmFindRegistro::FinalizaSelecao()
{
    cdsConsRegistro->Close();
    LstNomeCol.reset();
    LstCampos.reset();
    LstCamposDetalhe.reset();
}

void TfrmFindRegistro::CriaIndice(const QString& TIndice)
{
    // The new index replaces those defined before. It is unique, so two rows cannot share a key,
    // and it is defined before the dataset may be created, then selected once the dataset is open.
    cdsConsRegistro->IndexDefs.Clear();
    cdsConsRegistro->IndexDefs.Add(QStringLiteral("IDX_PRIMARIO"), TIndice, ixPrimary | ixUnique);
    if (!cdsConsRegistro->Active())
        CriaDataSet();
    cdsConsRegistro->SetIndexName(QStringLiteral("IDX_PRIMARIO"));
    vIndice = TIndice;
}

void TfrmFindRegistro::SelecionaRegistros(const QString& RegSelecionados)
{
    // The list is null until CriaDataSet has run once.
    if (!ListaCamposChave)
        ListaCamposChave = std::make_unique<QStringList>();
    components::selecionaRegistros(*cdsConsRegistro, *ListaCamposChave, SelecaoString, RegSelecionados);
}

void TfrmFindRegistro::FormShow()
{
    // Works on a copy of the columns, which takes effect at SetSource further down.
    QList<ui::GridColumn> colunas = cxgrdbtblvwConsulta->Level()->columns;
    if (!LstNomeCol)
        LstNomeCol = std::make_unique<QStringList>();
    LstNomeCol->clear();
    const QFontMetrics medidas(font());
    for (ui::GridColumn& c : colunas) {
        LstNomeCol->append(c.fieldName);
        if (c.fieldName == kCampoSel) {
            c.visible = SelecaoMultipla;
            continue;
        }
        // The field's display width (characters) and numeric format.
        if (TField* campo = cdsConsRegistro->FindField(c.fieldName)) {
            // A display width of zero leaves the column as wide as it was.
            if (campo->DisplayWidth() > 0)
                c.width = components::larguraColuna(medidas, campo->DisplayWidth());
            c.displayFormat = campo->DisplayFormat;
            if (!campo->DisplayFormat.isEmpty()) {
                // Masked columns are floating-point fields shown through their mask.
                c.kind = ui::GridValueKind::Float;
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            }
        }
    }
    // The grid reads the rows once they are all in (a run without the dialog
    // never builds its view).
    if (dtsConsRegistro->DataSet() != cdsConsRegistro.get() && cdsConsRegistro->Active())
        dtsConsRegistro->SetDataSet(cdsConsRegistro.get());
    // Has to come before the fitting call, which measures the texts with the formats found on the
    // level, not with this local copy.
    cxgrdbtblvwConsulta->SetSource(dtsConsRegistro, colunas);
    components::ajustaColunasAoConteudo(*cxgrdbtblvwConsulta);
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    if (cdsConsRegistro->Active()) {
        cdsConsRegistro->First();
        // The picker's single choice opens on the row of its current value.
        const int inicial = property(components::kRegistroInicial).toInt();
        // Record numbers start at 1. An unset property reads as 0, and record 1 is where First
        // already stands, so neither needs a move.
        if (inicial > 1)
            cdsConsRegistro->SetRecNo(inicial);
    }
    // Records count from 1 and grid rows from 0, so record 5 is row 4. With a closed dataset row 0
    // is asked for.
    cxgrdbtblvwConsulta->gridWidget()->setCurrentSourceRow(cdsConsRegistro->Active() ? cdsConsRegistro->RecNo() - 1 : 0);
    // The row it opens on is in sight once the list has its size.
    QTableView* vista = cxgrdbtblvwConsulta->gridWidget()->view();
    // The view is also the timer's context object, so the call is dropped if the view is destroyed
    // before the event loop reaches it.
    QTimer::singleShot(0, vista, [vista] {
        if (vista->currentIndex().isValid())
            vista->scrollTo(vista->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

QList<int> TfrmFindRegistro::registrosVisiveis() const
{
    return components::registrosVisiveis(*cxgrdbtblvwConsulta->gridWidget());
}

void TfrmFindRegistro::marcaVisiveis(bool marca)
{
    components::marcaLinhasVisiveis(*cdsConsRegistro, *cxgrdbtblvwConsulta->gridWidget(), marca);
}

void TfrmFindRegistro::btnMarcaTodosClick() { marcaVisiveis(true); }

void TfrmFindRegistro::btnNenhumClick() { marcaVisiveis(false); }

// Runs on each dataChanged of the model, whatever caused it, so the state test limits Post to a
// row under edit.
void TfrmFindRegistro::cxgrdbtblvwConsultaColumn1PropertiesChange()
{
    // A tick is stored before the cursor moves on.
    if (cdsConsRegistro->State() == dsEdit || cdsConsRegistro->State() == dsInsert)
        cdsConsRegistro->Post();
}

// ---- Inactive-record filter -------------------------------------------------------

TClientDataSet& TfrmFindRegistro::consultaAuxiliar(const QString& sql)
{
    // The result is one of the form's own datasets and is reused: the next call closes it and
    // loads another statement. A caller has to read what it needs and close it before asking
    // again.
    if (Tecnologia == QLatin1String(kFindDataSnap)) {
        if (!RemoteServer)
            throw Exception(QStringLiteral("Conexão com o servidor de aplicação não informada."));
        // The provider is kept between calls and rebuilt only when RemoteServer points to another
        // connection than the one it was made for.
        if (!dspBuscaInativo_ || dspServidor_ != RemoteServer) {
            // Closed while the old provider still exists, since the assignment below destroys it.
            cdsBuscaInativo->Close();
            dspBuscaInativo_ = std::make_unique<TRemoteProvider>(*RemoteServer, QLatin1String(kProvedorBuscaInativo));
            dspServidor_ = RemoteServer;
        }
        cdsBuscaInativo->Provider = dspBuscaInativo_.get();
        cdsBuscaInativo->Close();
        cdsBuscaInativo->CommandText = sql;
        cdsBuscaInativo->Open();
        return *cdsBuscaInativo;
    }
    sdsBuscaInativo->Close();
    sdsBuscaInativo->CommandText = sql;
    sdsBuscaInativo->Open();
    return *sdsBuscaInativo;
}

bool TfrmFindRegistro::VerificaTipoTelaManutencao()
{
    if (Tecnologia == QLatin1String("MOBILE"))
        return false;
    // The menu number is formatted from an integer, so it can go into the statement without
    // quoting.
    TClientDataSet& ds =
        consultaAuxiliar(QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ") + QString::number(MenuGlobal));
    // A menu entry that is not found counts as no maintenance screen. The value is read before
    // Close, which discards the row.
    const bool manutencao = !ds.IsEmpty() && ds.FieldByName(QStringLiteral("TIPO_TELA")).AsString() == QLatin1String("M");
    ds.Close();
    return manutencao;
}

QString TfrmFindRegistro::VerificaColunaInativo(const QString& pCommandText)
{
    if (!VerificaTipoTelaManutencao())
        return pCommandText;
    // A database kind set by the caller wins over the driver name of the connection.
    QString banco = BancoDados;
    if (banco.isEmpty() && sdsBuscaInativo->SQLConnection())
        banco = sdsBuscaInativo->SQLConnection()->DriverName;

    // The picker's form knows no "INTERBASE" kind.
    return components::filtraInativos(pCommandText, [&](const QString& tabela) {
        // Called with a table name to learn whether that table has the column. A database kind
        // that yields no question counts as "no".
        const QString pergunta = components::consultaColunaInativo(banco, tabela, false);
        if (pergunta.isEmpty())
            return false;
        TClientDataSet& ds = consultaAuxiliar(pergunta);
        // Whether a row came back is the whole answer; its contents are not read.
        const bool temColuna = !ds.IsEmpty();
        ds.Close();
        return temColuna;
    });
}
