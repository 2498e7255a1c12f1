/*
 * Shows a dataset as a read-only grid whose column order, widths, titles and frozen columns the
 * user can change. columns_ holds the layout: moves and resizes made on the header are written
 * into it, and aplicaColunas pushes it to the model, the view and the frozen overlay. With
 * GravarEstado on, a mouse release over titles or cells stores the layout and the first painting
 * reads it back, through the remote server or a direct SQL connection as Tecnologia says. Sorting,
 * the selection column and the text export work from the same list.
 */
#include "client/components/DBGridVKR.h"

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include "client/components/BuscaDirExp.h"
#include "client/session/SQLDataSet.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/uFormularios.h"
#include "proxy/TdmConexaoServerClient.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"

namespace {

// The sort mark is part of the title's text, so it has to be taken off with semMarca before a
// title is stored or another column is sorted.
const QString kMarcaOrdem = QStringLiteral("[*]");
const QString kCampoSelecao = QStringLiteral("SEL");
constexpr int kAlturaBuscaDirExp = 150;

QString semMarca(QString titulo)
{
    return titulo.remove(kMarcaOrdem);
}

}  // namespace

namespace components {

// The dataset model with the grid's own titles, the check-mark images of the
// selection column and the cells' texts as the grid shows them.
class TDBGridVKRModel : public TDataSetTableModel {
public:
    explicit TDBGridVKRModel(TDBGridVKR* grid) : TDataSetTableModel(grid), grid_(grid) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Titles come from columns_, not from the dataset, so a renamed column needs no change to
        // its field. The selection column has no title, and a section beyond the list falls back
        // to the base model.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < grid_->columns_.size())
            return grid_->ehSelecao(section) ? QString() : grid_->columns_[section].Title;
        return TDataSetTableModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.isValid() && grid_->ehSelecao(index.column())) {
            if (role == Qt::DecorationRole) {
                // The base model still knows the check state, which picks image 1 when ticked and
                // 0 otherwise. The view itself gets neither state nor text, so just the image is
                // painted.
                const bool marcado = TDataSetTableModel::data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
                return grid_->ImageListSelecao.value(marcado ? 1 : 0);
            }
            if (role == Qt::DisplayRole || role == Qt::CheckStateRole)
                return {};
        }
        return TDataSetTableModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = TDataSetTableModel::flags(index);
        // Ticking is the work of CelulaClick, which edits and posts the record; the view's own
        // checking and editing stay off for this column.
        if (index.isValid() && grid_->ehSelecao(index.column()))
            f &= ~(Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        return f;
    }

private:
    TDBGridVKR* grid_;
};

}  // namespace components

TDBGridVKR::TDBGridVKR(QWidget* parent)
    : QTableView(parent), model_(new components::TDBGridVKRModel(this)), frozen_(new QTableView(this))
{
    Tecnologia = TecnologiaGlobal;
    RemoteServer = RemoteServerGlobal;
    ConexaoServerClient = ConexaoSCGlobal;
    model_->SetReadOnly(true);
    setModel(model_);
    setItemDelegate(new utils::TDelegateZebrado(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->viewport()->installEventFilter(this);
    viewport()->installEventFilter(this);

    // The frozen columns: a second view over the same rows, laid over the left edge.
    frozen_->setModel(model_);
    // Has to come after both views have the model, because a selection model belongs to one model.
    // Sharing it keeps the selected row the same on both sides of the frozen edge.
    frozen_->setSelectionModel(selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row height and indicator width repeat those of the main view; with other values the frozen
    // rows would not line up with the rows beside them.
    frozen_->verticalHeader()->setDefaultSectionSize(20);
    frozen_->verticalHeader()->setFixedWidth(14);
    frozen_->horizontalHeader()->setHighlightSections(false);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    frozen_->horizontalHeader()->viewport()->installEventFilter(this);
    frozen_->viewport()->installEventFilter(this);
    frozen_->hide();
    // Each scroll bar drives the other. This does not run in circles, because setValue emits
    // nothing when the value is already set.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Widths set by aplicaColunas also arrive here, and applying_ keeps them from being taken
        // for the user's. The logical index can be used on columns_ directly, since moved sections
        // are put back at once.
        if (applying_ || logical >= columns_.size())
            return;
        columns_[logical].Width = size;
        syncFrozen();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int oldVisual, int newVisual) {
        if (applying_)
            return;
        // The header's move is undone and made in columns_ instead, so that logical and visual
        // positions stay equal. Dragging column 0 to 2 moves the section back from 2 to 0 and then
        // calls MoveColumn(0, 2). applying_ silences the signal of the move back.
        applying_ = true;
        horizontalHeader()->moveSection(newVisual, oldVisual);  // the columns list holds the order
        applying_ = false;
        MoveColumn(oldVisual, newVisual);
    });
    KeepCurrentRecord(this, model_);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
        ui::guarded([&] { CelulaClick(i.row(), i.column()); });
    });
    connect(frozen_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        ui::guarded([&] { CelulaClick(i.row(), i.column()); });
    });
}

TDBGridVKR::~TDBGridVKR()
{
    // The model is a child and is deleted only after this object's own members are gone. Detached
    // here, it has no dataset left whose changes could make it reach for columns_.
    model_->SetDataSet(nullptr);
}

void TDBGridVKR::SetDataSource(TDataSource* source)
{
    dataSource_ = source;
    TClientDataSet* ds = source ? source->DataSet() : nullptr;
    model_->SetDataSet(ds);
    // Columns set beforehand are kept; an empty list is filled from the visible fields. A width is
    // 7 pixels per character but at least 40: a display width of 10 gives 70, one of 3 gives 40.
    if (columns_.isEmpty() && ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const TField& f = ds->Fields(i);
            if (f.Visible)
                columns_ << TColumnVKR{f.FieldName, f.DisplayLabel(), qMax(40, f.DisplayWidth() * 7)};
        }
    }
    aplicaColunas();
}

void TDBGridVKR::SetColumns(const QList<TColumnVKR>& columns)
{
    columns_ = columns;
    aplicaColunas();
}

void TDBGridVKR::SetColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].Title = title;
    // Only the text changed, so a notice to the header is enough and the columns need not be
    // applied again.
    model_->headerDataChanged(Qt::Horizontal, index, index);
}

void TDBGridVKR::MoveColumn(int from, int to)
{
    if (from < 0 || from >= columns_.size() || to < 0 || to >= columns_.size() || from == to)
        return;
    columns_.move(from, to);
    aplicaColunas();
}

int TDBGridVKR::ColumnIndex(const QString& fieldName) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDBGridVKR::SetFixedCols(int value)
{
    // The row indicator counts as the first fixed column: 1 freezes no data column, 3 freezes the
    // first two.
    fixedCols_ = qMax(1, value);
    syncFrozen();
    viewport()->update();
}

bool TDBGridVKR::ehSelecao(int index) const
{
    // Without at least two images the column is treated as an ordinary one: it shows its title and
    // value, and a click does not toggle it.
    return GridSelecao && ImageListSelecao.size() >= 2 && index >= 0 && index < columns_.size() &&
           columns_[index].FieldName.toUpper() == kCampoSelecao;
}

void TDBGridVKR::aplicaColunas()
{
    applying_ = true;
    QStringList campos;
    for (const TColumnVKR& c : columns_)
        campos << c.FieldName;
    // The model must have its columns before the widths are set, as there are no sections to size
    // until then.
    model_->SetColumns(campos);
    for (int i = 0; i < columns_.size(); ++i) {
        setColumnWidth(i, columns_[i].Width);
        frozen_->setColumnWidth(i, columns_[i].Width);
    }
    applying_ = false;
    syncFrozen();
}

void TDBGridVKR::syncFrozen()
{
    // fixedCols_ can be larger than the list, for instance while there are no columns yet, so it
    // is limited here and not where it is set.
    const int congeladas = qMin(fixedCols_ - 1, int(columns_.size()));
    if (congeladas <= 0) {
        frozen_->hide();
        return;
    }
    // The overlay is as wide as the row indicator, the frame and the frozen columns together: 14 +
    // 70 + 40 = 124 plus the frame for two columns of those widths.
    int largura = verticalHeader()->width() + frameWidth();
    for (int i = 0; i < columns_.size(); ++i) {
        // Both views share one model, so the overlay hides the columns that are not frozen instead
        // of having a list of its own.
        frozen_->setColumnHidden(i, i >= congeladas);
        frozen_->setColumnWidth(i, columns_[i].Width);
        if (i < congeladas)
            largura += columnWidth(i);
    }
    // The frozen titles are painted by the frozen view's own header; the
    // columns behind it scroll.
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // It covers the titles and the visible rows. The viewport's height excludes a horizontal
    // scroll bar, which therefore stays free below.
    frozen_->setGeometry(frameWidth(), frameWidth(), largura,
                         viewport()->height() + horizontalHeader()->height());
    frozen_->show();
    frozen_->raise();
}

void TDBGridVKR::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The overlay lies outside any layout, so its height has to follow each change of size by
    // hand.
    syncFrozen();
}

void TDBGridVKR::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    syncFrozen();
}

void TDBGridVKR::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The stored layout is found by the unit's name, which may come from the window and be empty
    // until the grid is placed in one. Reading therefore waits for a painting at which the name is
    // known.
    if (GravarEstado && !layoutRead_ && !nomeUnit().isEmpty())
        ui::guarded([this] {
            layoutRead_ = true;  // read once, also when reading fails
            LeEstado();
        });
}

bool TDBGridVKR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (watched == horizontalHeader()->viewport() || watched == frozen_->horizontalHeader()->viewport()) {
            // The two headers scroll apart, so the position must be looked up in the one that was
            // clicked. TituloMouseUp counts from 1, its column 0 being the row indicator.
            auto* header = watched == horizontalHeader()->viewport() ? horizontalHeader() : frozen_->horizontalHeader();
            const int logical = header->logicalIndexAt(me->position().toPoint());
            if (logical >= 0)
                ui::guarded([&] { TituloMouseUp(logical + 1, me->button(), me->modifiers()); });
        } else if ((watched == viewport() || watched == frozen_->viewport()) && GravarEstado) {
            ui::guarded([this] { GravaEstado(); });
        }
    }
    // The release is passed on in each case, as the header and the view still need it to end their
    // own dragging and clicking.
    return QTableView::eventFilter(watched, event);
}

void TDBGridVKR::keyPressEvent(QKeyEvent* event)
{
    // The modifiers are compared as a whole, so Shift together with Ctrl or Alt goes on to the
    // base class.
    if (event->modifiers() == Qt::ShiftModifier && event->key() == Qt::Key_E) {
        ui::guarded([this] { ExportToTxt(); });
        return;
    }
    if (event->modifiers() == Qt::ShiftModifier && event->key() == Qt::Key_R) {
        ui::guarded([this] { ApagaEstado(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// Titles, sorting and the selection column

void TDBGridVKR::TituloMouseUp(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const int index = column - 1;  // into columns_; -1 is the row indicator
    if (button == Qt::RightButton) {
        if (modifiers & Qt::ControlModifier) {
            // Freezes up to and including the clicked column: on the second one, column is 2 and
            // fixedCols_ becomes 3, which leaves two data columns frozen.
            SetFixedCols(column + 1);
        } else if (index >= 0 && index < columns_.size()) {
            const bool espanhol = Idioma == 2;
            QString titulo = columns_[index].Title;
            if (InputQuery(espanhol ? QStringLiteral("Rótulo de la Columna") : QStringLiteral("Rótulo da Coluna"),
                               espanhol ? QStringLiteral("Informe el Rótulo de la Columna")
                                        : QStringLiteral("Informe o Rótulo da Coluna"),
                               titulo))
                SetColumnTitle(index, titulo);
        }
    } else if (button == Qt::LeftButton && index >= 0 && index < columns_.size()) {
        // A click on the selection column's title switches sorting off; one on another title
        // switches it on if Ordenar allows it. The flag keeps its value between clicks.
        if (columns_[index].FieldName == kCampoSelecao)
            sortActive_ = false;
        else if (Ordenar)
            sortActive_ = true;
    }
    if (sortActive_ && index >= 0 && index < columns_.size())
        ordena(index);
    if (GravarEstado)
        GravaEstado();
}

void TDBGridVKR::ordena(int index)
{
    TClientDataSet* ds = model_->DataSet();
    // The marks go first, so at most one column carries one, and none does when the sort is given
    // up below. The header is told here because those early returns never reach aplicaColunas.
    for (TColumnVKR& c : columns_)
        c.Title = semMarca(c.Title);
    model_->headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
    if (!ds || !ds->Active())
        return;
    QString prefixo = CamposOrdenacaoFixa;
    // The separator is added only when the prefix is the name of a single field: "EMPRESA" with
    // NOME gives "EMPRESA;NOME". A prefix of several fields is used as it stands and must bring
    // its own final ";".
    if (!prefixo.trimmed().isEmpty() && ds->FindField(prefixo.trimmed()))
        prefixo += u';';
    const QString campo = columns_[index].FieldName;
    const TField* f = ds->FindField(campo);
    if (!f || f->Calculated())
        return;
    // A companion field ending in _ORD sorts in place of the one shown, so DATA is ordered by
    // DATA_ORD where that exists. Failing that, _ORDEMLINHA goes before the field if the dataset
    // has it; otherwise the field sorts alone.
    if (ds->FindField(campo + QStringLiteral("_ORD")))
        ds->SetIndexFieldNames(prefixo + campo + QStringLiteral("_ORD"));
    else if (ds->FindField(QStringLiteral("_ORDEMLINHA")))
        ds->SetIndexFieldNames(prefixo + QStringLiteral("_ORDEMLINHA;") + campo);
    else
        ds->SetIndexFieldNames(prefixo + campo);
    // Set once the index is accepted, so an exception raised by the dataset leaves no title
    // marked.
    columns_[index].Title += kMarcaOrdem;
    aplicaColunas();
}

void TDBGridVKR::CelulaClick(int row, int column)
{
    TClientDataSet* ds = model_->DataSet();
    if (!ehSelecao(column) || !ds || !ds->Active() || ds->IsEmpty())
        return;
    // The field reads and writes the current record, so the dataset has to stand on the clicked
    // row before Edit.
    model_->SetCurrentRow(row);
    TField& sel = ds->FieldByName(columns_[column].FieldName);
    ds->Edit();
    sel.SetAsBoolean(!sel.AsBoolean());
    ds->Post();
}

void TDBGridVKR::marca(bool valor)
{
    TClientDataSet* ds = model_->DataSet();
    if (!GridSelecao || !ds || !ds->Active() || ds->IsEmpty())
        return;
    const int registro = ds->RecNo();
    // With the model detached, the walk through the records does not make the view follow each
    // step and each post.
    model_->SetDataSet(nullptr);
    try {
        TField& sel = ds->FieldByName(kCampoSelecao);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            sel.SetAsBoolean(valor);
            ds->Post();
        }
        // The former record is restored before the model comes back, so the grid shows the same
        // row as before.
        ds->SetRecNo(registro);
    } catch (...) {
        // A failure must attach the model again as well, or the grid would stay without its
        // dataset. The columns are then applied anew before the exception goes on.
        model_->SetDataSet(ds);
        aplicaColunas();
        throw;
    }
    model_->SetDataSet(ds);
    aplicaColunas();
}

void TDBGridVKR::MarcarTodos()
{
    marca(true);
}

void TDBGridVKR::DesMarcarTodos()
{
    marca(false);
}

// ---------------------------------------------------------------------------
// The stored layout

QString TDBGridVKR::nomeUnit() const
{
    // A name given in NomeFormPai comes before the window's. A grid that is itself the window and
    // has no such name gets an empty one, and then its layout is neither read at painting nor
    // stored.
    if (!NomeFormPai.isEmpty())
        return NomeFormPai;
    const QWidget* w = window();
    return w && w != this ? w->objectName() : QString();
}

bool TDBGridVKR::modoDataSnap() const
{
    return Tecnologia == QLatin1String("DATASNAP");
}

QString TDBGridVKR::whereLayout() const
{
    // User, unit and grid name together are the key of a layout. The names are in upper case here
    // and in the inserts of GravaEstado, and both must stay so for the rows to be found again.
    return QStringLiteral(" WHERE USUARIO = ") + QString::number(Usuario) + QStringLiteral(" AND NOME_UNIT = ") +
           QuotedStr(nomeUnit().toUpper()) + QStringLiteral(" AND NOME_GRID = ") + QuotedStr(objectName().toUpper());
}

void TDBGridVKR::LeEstado()
{
    if (!GravarEstado)
        return;
    const QString sql = QStringLiteral("SELECT * FROM GER_USUARIO_GRID") + whereLayout();
    // When the connection of the chosen route is not set, nothing is read and the present columns
    // stay.
    if (modoDataSnap() && RemoteServer) {
        // Declared before the dataset that points to it, so that it is destroyed after it.
        TRemoteProvider provedor(*RemoteServer, QStringLiteral("dspDBGridVKR"));
        TClientDataSet cds(QStringLiteral("cdsDBGridVKR"));
        cds.Provider = &provedor;
        cds.ProviderName = QStringLiteral("dspDBGridVKR");
        cds.CommandText = sql;
        cds.Open();
        aplicaEstado(cds);
    } else if (!modoDataSnap() && SQLConnection) {
        TSQLDataSet sds(QStringLiteral("sdsDBGridVKR"));
        sds.SetSQLConnection(SQLConnection);
        sds.CommandText = sql;
        sds.Open();
        aplicaEstado(sds);
    }
}

void TDBGridVKR::aplicaEstado(TClientDataSet& cds)
{
    const bool gradeDemanda = objectName().toUpper() == QLatin1String("GRIDDEMANDA");
    int fixas = 0;
    bool algum = false;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        algum = true;
        const int i = ColumnIndex(cds.FieldByName(QStringLiteral("NOME_CAMPO")).AsString());
        if (cds.FieldByName(QStringLiteral("FIXO")).AsString() == QLatin1String("S"))
            ++fixas;
        if (i < 0)
            continue;
        const QString titulo = cds.FieldByName(QStringLiteral("TITULO_CAMPO")).AsString();
        // In the grid named GRIDDEMANDA, the columns with DEMANDA_ in their field name keep the
        // title they have; their width and position are still taken from the stored row.
        const bool mantemTitulo = gradeDemanda && columns_[i].FieldName.toUpper().contains(QLatin1String("DEMANDA_"));
        if (!titulo.trimmed().isEmpty() && !mantemTitulo)
            columns_[i].Title = titulo;
        columns_[i].Width = cds.FieldByName(QStringLiteral("LARGURA")).AsInteger();
        // A layout may have been stored when the grid had more columns, so the position is kept
        // within the list: 9 becomes 4 in a grid of five.
        const int posicao = qBound(0, cds.FieldByName(QStringLiteral("POSICAO")).AsInteger(), int(columns_.size()) - 1);
        columns_.move(i, posicao);
    }
    cds.Close();
    layoutRead_ = true;
    aplicaColunas();
    // Without a stored row the number of frozen columns is left alone. Otherwise the row indicator
    // is added to the count, the reverse of the test for FIXO in GravaEstado.
    if (algum)
        SetFixedCols(fixas + 1);
}

void TDBGridVKR::ApagaEstado()
{
    // Removes just the stored rows; the columns on screen stay as they are.
    const QString sql = QStringLiteral("DELETE FROM GER_USUARIO_GRID") + whereLayout();
    if (modoDataSnap() && ConexaoServerClient) {
        // The remote call answers false on failure, which is turned into an exception here so that
        // the caller learns of it.
        if (!ConexaoServerClient->ExecutaDML(sql, false))
            throw Exception(QStringLiteral("Erro ao executar DML.\n") + ConexaoServerClient->GetMensagemErro());
    } else if (!modoDataSnap() && SQLConnection) {
        TSQLDataSet sds(QStringLiteral("sdsDBGridVKR"));
        sds.SetSQLConnection(SQLConnection);
        sds.CommandText = sql;
        sds.ExecSQL();
    }
}

void TDBGridVKR::GravaEstado()
{
    // An empty column list must not get as far as the DELETE, which would remove the stored layout
    // and put nothing in its place.
    if (!GravarEstado || nomeUnit().trimmed().isEmpty() || columns_.isEmpty())
        return;
    // The old layout goes only together with the new one: one transaction.
    std::function<void(const QString&)> executa;
    std::function<void()> confirma, desfaz;
    // Declared outside the branch because the functions below hold it by reference until the
    // transaction ends.
    TSQLDataSet sds(QStringLiteral("sdsDBGridVKR"));
    if (modoDataSnap()) {
        if (!ConexaoServerClient)
            return;
        TdmConexaoServerClient& sc = *ConexaoServerClient;
        // If no transaction can be started, the method leaves quietly with the old rows untouched.
        if (!sc.IniciaTransacao())
            return;
        executa = [&sc](const QString& sql) {
            // A refusal has to become an exception, because that is what leads the loop below to
            // the rollback.
            if (!sc.ExecutaDML(sql, false)) {
                const QString motivo = sc.GetMensagemErro();
                throw Exception(motivo.isEmpty() ? QStringLiteral("Erro ao executar DML.")
                                                 : QStringLiteral("Erro ao executar DML.\n") + motivo);
            }
        };
        confirma = [&sc] {
            if (!sc.ComitaTransacao())
                throw Exception(sc.GetMensagemErro());
        };
        desfaz = [&sc] { sc.RollbackTransacao(); };
    } else {
        if (!SQLConnection)
            return;
        sds.SetSQLConnection(SQLConnection);
        sds.conexao().StartTransaction();
        executa = [&sds](const QString& sql) {
            sds.CommandText = sql;
            sds.ExecSQL();
        };
        confirma = [&sds] { sds.conexao().Commit(); };
        desfaz = [&sds] { sds.conexao().Rollback(); };
    }
    try {
        executa(QStringLiteral("DELETE FROM GER_USUARIO_GRID") + whereLayout());
        for (int i = 0; i < columns_.size(); ++i) {
            const TColumnVKR& c = columns_[i];
            // The row indicator takes one of the fixed columns: with fixedCols_ at 3, columns 0
            // and 1 get "S" and column 2 gets "N".
            const QString fixo = i + 2 <= fixedCols_ ? QStringLiteral("S") : QStringLiteral("N");
            // The title is stored without its sort mark, so a layout read later does not show a
            // column as sorted when it is not.
            executa(QStringLiteral("INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, "
                                   "POSICAO, LARGURA, FIXO, TITULO_CAMPO)  VALUES (") +
                    QString::number(Usuario) + QStringLiteral(", ") + QuotedStr(nomeUnit().toUpper()) +
                    QStringLiteral(", ") + QuotedStr(objectName().toUpper()) + QStringLiteral(", ") +
                    QuotedStr(c.FieldName.toUpper()) + QStringLiteral(", ") + QString::number(i) +
                    QStringLiteral(", ") + QString::number(c.Width) + QStringLiteral(", ") + QuotedStr(fixo) +
                    QStringLiteral(", ") + QuotedStr(semMarca(c.Title)) + QStringLiteral(")"));
        }
    } catch (...) {
        // Undoes the DELETE along with the inserts made so far, so the earlier layout survives a
        // failure halfway.
        desfaz();
        throw;
    }
    confirma();
}

// ---------------------------------------------------------------------------
// Export to text

void TDBGridVKR::ExportToTxt()
{
    ui::HourglassCursor ampulheta;
    TClientDataSet* ds = model_->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const bool espanhol = Idioma == 2;
    auto* escolha = new TBuscaDirExp(this);
    escolha->resize(escolha->width(), kAlturaBuscaDirExp);
    escolha->bPbForcarCSV = true;
    escolha->iPbIdioma = Idioma;
    const TModalResult resposta = escolha->ShowModal();
    // The text is read before the dialog is deleted, and the answer is tested afterwards, so a
    // cancelled dialog is freed too.
    const QString arquivo = escolha->edtArquivo->text().trimmed();
    delete escolha;
    if (resposta != mrOk)
        return;
    if (arquivo.isEmpty()) {
        ui::messageDialog(espanhol ? QStringLiteral("Campo necesario no informado: [Directorio/Nombre del archivo de exportación]")
                             : QStringLiteral("Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]"),
                    mtWarning, {mbOK});
        return;
    }
    const int registro = ds->RecNo();
    const bool visivel = isVisible();
    // Hidden, the grid does not paint every record the export passes. visivel makes sure that a
    // grid hidden beforehand is not shown at the end.
    if (visivel)
        hide();
    try {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(data::fileNotWrittenMessage(arquivo, f.errorString()));
        // One line of the file: the values joined by ";", ended by a carriage return and line
        // feed, in Windows-1252. A failed write raises and ends the export.
        auto linha = [&](const QStringList& valores) {
            if (f.write(ToWin1252(valores.join(u';') + QStringLiteral("\r\n"))) < 0)
                throw Exception(data::fileNotWrittenMessage(arquivo, f.errorString()));
        };
        QStringList titulos;
        // Semicolons are taken out of titles and of text values because nothing is quoted: "A;B"
        // is written as "AB", and each line keeps one value per column.
        for (const TColumnVKR& c : columns_)
            titulos << QString(c.Title).remove(u';');
        linha(titulos);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList valores;
            for (const TColumnVKR& c : columns_) {
                // A column without a field in the dataset still gives an empty value, as a null
                // one does; leaving it out would shift the values after it under the wrong titles.
                const TField* campo = c.FieldName.isEmpty() ? nullptr : ds->FindField(c.FieldName);
                if (!campo || campo->IsNull())
                    valores << QString();
                else if (GridSelecao && c.FieldName.toUpper() == kCampoSelecao)
                    valores << (campo->AsBoolean() ? QStringLiteral("X") : QString());
                else
                    valores << campo->AsString().remove(u';');
            }
            linha(valores);
        }
        f.close();
        if (visivel)
            show();
        // The loop ends past the last record, so the dataset is taken back to the one it stood on.
        ds->SetRecNo(registro);
    } catch (const std::exception&) {
        // The grid must reappear after a failure too. The exception ends here and the user gets a
        // general message in its place.
        if (visivel)
            show();
        ui::messageDialog(espanhol ? QStringLiteral("¡No fue posible generar el archivo de exportación!")
                             : QStringLiteral("Não foi possível gerar o arquivo de exportação!"),
                    mtError, {mbOK});
        return;
    }
    ui::messageDialog(espanhol ? QStringLiteral("Archivo Texto [%1] generado.").arg(arquivo)
                         : QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo),
                mtInformation, {mbOK});
}
