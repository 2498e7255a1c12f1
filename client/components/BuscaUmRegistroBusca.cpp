// The pick-list form's search on the server, its detail rows, its
// pre-ticking and the walks over the main rows.
#include "client/components/BuscaUmRegistro.h"

#include "client/components/FindRegistro.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace components::buscaUm {

// Name of the check field that holds a row's tick. confirmaMarcados spells the same name as a
// literal, so a rename has to change both.
constexpr char kCampoSelecao[] = "Sel";
// Above this many rows "Seleciona Todos" asks first.
constexpr int kLimiteSemPergunta = 99;

// Controls of a dataset off for a scope, on again however it ends.
class ControlesDesligados {
public:
    // Holds plain pointers and owns nothing, so the datasets must outlive the guard. The
    // destructor also runs on an early return or an exception, which keeps each DisableControls
    // paired with one EnableControls.
    explicit ControlesDesligados(QList<TClientDataSet*> conjuntos) : conjuntos_(std::move(conjuntos))
    {
        for (TClientDataSet* ds : conjuntos_)
            ds->DisableControls();
    }
    ~ControlesDesligados()
    {
        for (TClientDataSet* ds : conjuntos_)
            ds->EnableControls();
    }
    ControlesDesligados(const ControlesDesligados&) = delete;
    ControlesDesligados& operator=(const ControlesDesligados&) = delete;

private:
    QList<TClientDataSet*> conjuntos_;
};

// Copies the rows of the source into the target, each "field;column" pair
// taking the column's value into the field; `linha` runs on each new row.
void copiaLinhas(TClientDataSet& origem, TClientDataSet& destino, const QStringList& pares,
                 const std::function<void()>& linha = {})
{
    // A pair such as "CODIGO;COD_CLI" reads COD_CLI from the source row and writes it to the
    // CODIGO field of the new row. An empty source copies nothing and never calls `linha`.
    for (origem.First(); !origem.Eof(); origem.Next()) {
        destino.Insert();
        for (const QString& par : pares)
            destino.FieldByName(par.section(QLatin1Char(';'), 0, 0))
                .SetAsVariant(origem.FieldByName(par.section(QLatin1Char(';'), 1)).AsVariant());
        // Runs before Post, so what the callback sets is saved with the same insert and needs no
        // second Edit.
        if (linha)
            linha();
        destino.Post();
    }
}

}  // namespace components::buscaUm

namespace buscaUm = components::buscaUm;

QString TfrmBuscaUmRegistro::ComandoBusca(const QString& texto) const
{
    // A negative position means the statement has no place for the typed text; it then runs
    // unchanged.
    if (posBusca_ < 0)
        return sqlBusca_;
    // The typed text is an SQL string: its quotes doubled, its "%" and "_"
    // left as wildcards, followed by the "%" that makes it a prefix search.
    const QString placeholder = QStringLiteral("'%s'");
    // The placeholder goes together with its own quotes, because QuotedStr supplies new ones:
    // O'Neil becomes 'O''Neil%'. Cutting by the stored position means that a placeholder typed by
    // the user is not itself replaced.
    return sqlBusca_.left(posBusca_) + QuotedStr(texto + QLatin1Char('%')) + sqlBusca_.mid(posBusca_ + placeholder.size());
}

void TfrmBuscaUmRegistro::SpdBuscaCliClick()
{
    // The widths come second because they depend on the rows found, and the grids' controls are
    // back on only once executaBusca has returned.
    executaBusca();
    ajustaLarguras();
}

void TfrmBuscaUmRegistro::edtSelecionaChange()
{
    // Text made only of spaces keeps the button off, the same test edtSelecionaKeyDown applies to
    // Enter. The trimming serves the test alone: the search receives the text as typed.
    SpdBuscaCli->setEnabled(!edtSeleciona->text().trimmed().isEmpty());
}

void TfrmBuscaUmRegistro::edtSelecionaKeyDown(int& key)
{
    // isVisibleTo looks at the panel's own state within the form, so a form that searches through
    // no search box leaves Enter to its usual use.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pnlSELECAO->isVisibleTo(this) &&
        !edtSeleciona->text().trimmed().isEmpty()) {
        key = 0;
        executaBusca();
        ajustaLarguras();
    }
}

// Runs the typed search through the shared cdsAux and copies the result into the form's own
// datasets, then reuses cdsAux for the detail rows. Each path that returns closes cdsAux, since
// other code may use it too. With no rows found it stops after the message, before the selection
// buttons are enabled.
void TfrmBuscaUmRegistro::executaBusca()
{
    buscaUm::ControlesDesligados desligados({&cdsConsRegistro, &cdsConsDetalhe});
    CriaDataSet();
    TClientDataSet& aux = dmConexao->cdsAux;
    aux.Close();
    aux.CommandText = ComandoBusca(edtSeleciona->text());
    aux.Open();
    if (aux.IsEmpty()) {
        aux.Close();
        MensagemDlg(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."), mtWarning, {mbOK});
        return;
    }
    TField* sel = cdsConsRegistro.FindField(QLatin1String(buscaUm::kCampoSelecao));
    const bool preMarca = SelecaoMultipla && sel && !NomeCampoSelecionados.isEmpty() && !CamposSelecionados.isEmpty();
    // The field object follows the dataset's current record, so `sel` fetched once ticks whichever
    // row is being inserted.
    buscaUm::copiaLinhas(aux, cdsConsRegistro, LstCampos, [&] {
        if (preMarca && CamposSelecionados.contains(cdsConsRegistro.FieldByName(NomeCampoSelecionados).AsString()))
            sel->SetAsBoolean(true);
    });
    cdsConsRegistro.First();
    btnSelecionar->setEnabled(true);
    btnSelTodos->setEnabled(true);
    // The detail statement does not take the typed text. Its rows are all loaded here, and
    // cdsConsRegistroAfterScroll then narrows them to the current main row without going back to
    // the server.
    if (TemDetalhes) {
        aux.Close();
        aux.CommandText = LinhaSELECT_Detalhe;
        aux.Open();
        buscaUm::copiaLinhas(aux, cdsConsDetalhe, LstCamposDetalhe);
    }
    aux.Close();
}

void TfrmBuscaUmRegistro::cdsConsRegistroAfterScroll()
{
    // A row being inserted has no key yet: its details are found once it is posted.
    if (!TemDetalhes || cdsConsRegistro.State() != dsBrowse || cdsConsRegistro.IsEmpty() || !cdsConsDetalhe.Active())
        return;
    QStringList condicoes;
    for (int i = 0; i < cdsConsRegistro.FieldCount(); ++i) {
        const TField& f = cdsConsRegistro.Fields(i);
        if (!CamposChave.contains(f.FieldName))
            continue;
        // Integer keys go in bare and other types quoted, for example CODIGO = 12 AND SERIE = 'A'.
        // The main row's field name is used as it is, so the detail dataset must name its link
        // fields the same way.
        condicoes << f.FieldName + QStringLiteral(" = ") + (data::isIntegerType(f.DataType()) ? f.AsString() : QuotedStr(f.AsString()));
    }
    const QString filtro = condicoes.join(QStringLiteral(" AND "));
    cdsConsDetalhe.SetFilter(filtro);
    // With no link field found the filter is switched off and the detail grid shows all its rows.
    cdsConsDetalhe.SetFiltered(!filtro.isEmpty());
}

// ---- Pre-ticking --------------------------------------------------------------

void TfrmBuscaUmRegistro::SelecionaRegistros(const QString& RegSelecionados)
{
    // Does nothing until the dataset is open and has the check field, so the columns and dataset
    // must be created first.
    if (!cdsConsRegistro.Active() || !cdsConsRegistro.FindField(QLatin1String(buscaUm::kCampoSelecao)))
        return;
    components::selecionaRegistros(cdsConsRegistro, ListaCamposChave ? QStringList(*ListaCamposChave) : QStringList(),
                                   SelecaoString, RegSelecionados);
    cdsConsRegistro.First();
}

// ---- Walks over the main rows ------------------------------------------------------

QList<int> components::registrosVisiveis(ui::GridWidget& grade)
{
    grade.applyPendingFind();
    const ui::GridModel* modelo = grade.model();
    QList<int> registros;
    for (int linha = 0; linha < modelo->displayRowCount(); ++linha) {
        const int origem = modelo->sourceRowOfDisplay(linha);
        // Display rows that stand for no record, such as group rows, give a negative source row
        // and are left out. Source rows count from 0 and record numbers from 1, so source row 0
        // becomes record 1.
        if (origem >= 0)
            registros << origem + 1;
    }
    return registros;
}

bool components::haRegistroVisivel(ui::GridWidget& grade, const TClientDataSet& dados)
{
    grade.applyPendingFind();
    if (!dados.Active() || dados.IsEmpty())
        return false;
    // The grid follows the dataset: with a row shown, the record is one of them.
    return grade.model()->findText().trimmed().isEmpty() || grade.model()->filteredRowCount() > 0;
}

bool components::confirmaMarcados(ui::GridWidget& grade, TClientDataSet& dados)
{
    grade.applyPendingFind();
    if (!dados.Active() || dados.IsEmpty() || grade.model()->findText().trimmed().isEmpty())
        return true;
    TField* sel = dados.FindField(QStringLiteral("Sel"));
    if (!sel)
        return true;
    // Settles an edit still open on the current row, so that a tick just made is counted below.
    dados.CheckBrowseMode();
    // Read through a clone: the grid's current row stays where the user left it.
    TClientDataSet linhas;
    linhas.CloneCursor(dados, false);
    TField& marcado = linhas.FieldByName(QStringLiteral("Sel"));
    // The walk covers the dataset and not the screen: a ticked row hidden by the find text still
    // counts as a choice.
    for (linhas.First(); !linhas.Eof(); linhas.Next())
        if (marcado.AsBoolean())
            return true;
    MensagemDlg(QStringLiteral("Nenhum registro marcado."), mtWarning, {mbOK});
    return false;
}

// `grade` and `dados` are captured by reference and must live as long as the connection, which
// ends with `ok` or the view. `multipla` is called without a test and must hold a function, while
// an empty `duploConfirma` means that double-clicks confirm.
void components::confirmaPelaGrade(ui::GridWidget& grade, TClientDataSet& dados, QAbstractButton* ok,
                                   std::function<bool()> multipla, std::function<bool()> duploConfirma)
{
    QTableView* visao = grade.view();
    ui::setOnKeyDown(visao, [ok](QWidget*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            ok->click();
        }
    });
    QObject::connect(visao, &QAbstractItemView::doubleClicked, ok,
                     [&grade, &dados, ok, multipla = std::move(multipla), duploConfirma = std::move(duploConfirma)] {
        ui::guarded([&] {
            if ((duploConfirma && !duploConfirma()) || grade.currentSourceRow() < 0 || !dados.Active() || dados.IsEmpty())
                return;  // a group row, or no rows
            if (multipla())
                marcaRegistroAtual(dados);
            ok->click();
        });
    });
}

void components::marcaRegistroAtual(TClientDataSet& dados)
{
    TField* sel = dados.FindField(QLatin1String(buscaUm::kCampoSelecao));
    // A row already ticked is left alone, which spares a needless Edit and Post.
    if (!sel || sel->AsBoolean())
        return;
    dados.Edit();
    sel->SetAsBoolean(true);
    dados.Post();
}

void components::marcaLinhasVisiveis(TClientDataSet& dados, ui::GridWidget& grade, bool marca)
{
    TField* sel = dados.FindField(QLatin1String(buscaUm::kCampoSelecao));
    if (!sel || !dados.Active())
        return;
    dados.CheckBrowseMode();
    grade.applyPendingFind();
    // Writes the current record only; both branches below place the cursor before calling it.
    const auto grava = [&] {
        dados.Edit();
        sel->SetAsBoolean(marca);
        dados.Post();
    };
    const ui::GridLevel* raiz = grade.root();
    // Without a root level there is no filter row to read, and the find text alone decides between
    // the two branches.
    const bool filtroNaLinha =
        raiz && std::any_of(raiz->columnFilters.cbegin(), raiz->columnFilters.cend(), [](const QString& t) { return !t.isEmpty(); });
    if (!grade.model()->findText().isEmpty() || filtroNaLinha) {
        // Only the rows the find text and the filter row leave on screen;
        // their places are taken before any row changes.
        const QList<int> visiveis = registrosVisiveis(grade);
        buscaUm::ControlesDesligados desligados({&dados});
        for (int recNo : visiveis) {
            // The numbers were collected beforehand, so they hold only while writing the tick does
            // not reorder the rows, as an index on that field would.
            dados.SetRecNo(recNo);
            grava();
        }
    } else {
        buscaUm::ControlesDesligados desligados({&dados});
        for (dados.First(); !dados.Eof(); dados.Next())
            grava();
    }
    // Runs after the guard's scope has closed, with controls on again, so the grid follows the
    // cursor to the first row.
    dados.First();
}

void TfrmBuscaUmRegistro::marcaLinhas(bool marca)
{
    components::marcaLinhasVisiveis(cdsConsRegistro, *cxgrdtvConsulta->gridWidget(), marca);
}

void TfrmBuscaUmRegistro::btnSelTodosClick()
{
    if (!cdsConsRegistro.Active())
        return;
    const int total = cdsConsRegistro.RecordCount();
    // 99 rows go ahead without a question; 100 rows ask first, and any answer but Yes leaves
    // everything as it was.
    if (total > buscaUm::kLimiteSemPergunta &&
        MostraMensagemDlg(QStringLiteral("A Consulta atual tem %1 registros. Selecionar todos eles é uma operação que "
                                         "pode ser demorada.\r\nContinuar mesmo assim?")
                              .arg(total),
                          mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Each row goes through the same handler as the single button. The loop relies on that handler
    // leaving the cursor on its row, otherwise Next would skip or repeat records.
    for (cdsConsRegistro.First(); !cdsConsRegistro.Eof(); cdsConsRegistro.Next()) {
        btnSelecionarClick();
        // Lets the window repaint and respond between rows during a long run.
        QCoreApplication::processEvents();
    }
}
