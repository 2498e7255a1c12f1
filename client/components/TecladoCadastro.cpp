#include "client/components/TecladoCadastro.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>

#include "client/utils/uFormularios.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include <QTableView>
#include <memory>
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedDialogs.h"

namespace {

bool ehDeUmTipo(const QObject* o, std::initializer_list<ui::ControlKind> tipos)
{
    for (ui::ControlKind k : tipos)
        if (ui::isKind(o, k))
            return true;
    return false;
}

// Controls that answer the data-entry keys. A numeric edit is also an edit.
bool recebeTeclado(const QObject* o)
{
    using K = ui::ControlKind;
    return ehDeUmTipo(o, {K::Edit, K::DBEdit, K::Memo, K::DBLookupCombo, K::LookupCombo, K::ComboBox, K::CheckBox,
                          K::SpinEdit, K::CheckListBox, K::DatePicker, K::DBDatePicker, K::ListBox});
}

// Controls whose value the filter test reads.
bool campoDeFiltro(const QObject* o)
{
    using K = ui::ControlKind;
    return ehDeUmTipo(o, {K::Edit, K::MonthYearEdit, K::Memo, K::RadioGroup, K::DBLookupCombo, K::ComboBox,
                          K::DBComboBox, K::CheckBox, K::CheckListBox, K::DatePicker, K::SpinEdit});
}

}  // namespace

namespace components {

AcaoTecla acaoTeclaCadastro(int key, Qt::KeyboardModifiers shift, TDataSetState state)
{
    const bool editando = state == dsEdit || state == dsInsert;
    const bool navegando = state == dsBrowse;
    const bool soCtrl = (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
                        Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Escape:
        return editando ? AcaoTecla::Cancela : AcaoTecla::FechaTela;
    case Qt::Key_F9:
        return editando ? AcaoTecla::Cancela : AcaoTecla::Nenhuma;
    case Qt::Key_F2:
        return editando ? AcaoTecla::Grava : AcaoTecla::Nenhuma;
    case Qt::Key_F3:
        return navegando ? AcaoTecla::Inclui : AcaoTecla::Nenhuma;
    case Qt::Key_F8:
        return navegando ? AcaoTecla::TeclaF8 : AcaoTecla::Nenhuma;
    case Qt::Key_Down:
        return navegando ? AcaoTecla::Proximo : AcaoTecla::Nenhuma;
    case Qt::Key_Up:
        return navegando ? AcaoTecla::Anterior : AcaoTecla::Nenhuma;
    case Qt::Key_Home:
        return navegando && soCtrl ? AcaoTecla::Primeiro : AcaoTecla::Nenhuma;
    case Qt::Key_End:
        return navegando && soCtrl ? AcaoTecla::Ultimo : AcaoTecla::Nenhuma;
    case Qt::Key_Delete:
        return navegando && soCtrl ? AcaoTecla::Exclui : AcaoTecla::Nenhuma;
    default:
        return AcaoTecla::Nenhuma;
    }
}

namespace {

TDataSetTableModel* modeloDaLista(ui::GridWidget& lista)
{
    return lista.root() ? qobject_cast<TDataSetTableModel*>(lista.root()->source) : nullptr;
}

// The data row the list shows at `linha`, else the nearest one below it,
// else above it; -1 when it shows none.
int linhaMaisProxima(ui::GridModel& grade, int linha)
{
    const int inicio = qBound(0, linha, grade.displayRowCount());
    for (int r = inicio; r < grade.displayRowCount(); ++r)
        if (grade.sourceRowOfDisplay(r) >= 0)
            return r;
    for (int r = inicio - 1; r >= 0; --r)
        if (grade.sourceRowOfDisplay(r) >= 0)
            return r;
    return -1;
}

// A delete's question with the record it deletes, as the list shows it, on
// a second line (none when the list names nothing).
QString comRegistro(QString pergunta, const QString& registro)
{
    if (!registro.isEmpty())
        pergunta += u'\n' + registro;
    return pergunta;
}

}  // namespace

QString registroNaLista(ui::GridWidget& lista)
{
    TDataSetTableModel* modelo = modeloDaLista(lista);
    const int registro = modelo ? modelo->CurrentRow() : -1;
    if (registro < 0 || !lista.model()->passesFilters(registro))
        return QString();
    // The record is named the same under every layout of the list: each of
    // its columns, shown or hidden (a hidden key still tells apart records
    // that share a name), in the order the screen declared them (a list of
    // configurable views keeps it as "camposDeclarados"), else in the order
    // of the record's own fields, however the user moved them. A record
    // inside a collapsed group is listed too: its texts are those its row
    // shows once the group opens.
    const ui::GridLevel& nivel = *lista.root();
    QList<const ui::GridColumn*> colunas;
    for (const ui::GridColumn& coluna : nivel.columns)
        colunas << &coluna;
    const QStringList declarados = lista.property("camposDeclarados").toStringList();
    const auto ordemDoCampo = [&nivel, &declarados](const ui::GridColumn* coluna) {
        const int campo = declarados.isEmpty() ? nivel.sourceColumn(coluna->fieldName)
                                               : int(declarados.indexOf(coluna->fieldName));
        return campo < 0 ? std::numeric_limits<int>::max() : campo;
    };
    std::stable_sort(colunas.begin(), colunas.end(),
                     [&](const ui::GridColumn* a, const ui::GridColumn* b) { return ordemDoCampo(a) < ordemDoCampo(b); });
    QStringList textos;
    for (const ui::GridColumn* coluna : colunas) {
        const QString texto = nivel.displayText(registro, *coluna).trimmed();
        if (!texto.isEmpty())
            textos << texto;
    }
    return textos.join(QStringLiteral(" - "));
}

bool listaEscondeRegistro(ui::GridWidget& lista, const TClientDataSet& ds)
{
    TDataSetTableModel* modelo = modeloDaLista(lista);
    if (!modelo || modelo->DataSet() != &ds || !ds.Active() || ds.IsEmpty())
        return false;
    // Hidden is left out by the filter row or the find; a record inside a
    // collapsed group is listed, its group closed.
    return modelo->CurrentRow() < 0 || !lista.model()->passesFilters(modelo->CurrentRow());
}

bool recusaExclusaoEscondida(ui::GridWidget& lista, const TClientDataSet& ds)
{
    if (!listaEscondeRegistro(lista, ds))
        return false;
    ui::messageDialog(QStringLiteral("O registro da tela não está entre os que a lista mostra e não foi excluído."),
                      mtWarning, {mbOK});
    return true;
}

bool confirmaExclusao(const QString& registro)
{
    return ui::messageDialog(comRegistro(QStringLiteral("Excluir este registro?"), registro), mtConfirmation,
                             {mbYes, mbNo}) == mrYes;
}

void acompanhaLista(ui::GridWidget& lista, TDataSource& fonte)
{
    // The place of the current row before a rebuild, and the records the
    // list's dataset held at the last one.
    struct Antes {
        int linha = -1;
        int registros = -1;
        bool desligou = false;  // the data source is off because of the list
    };
    auto antes = std::make_shared<Antes>();
    ui::GridModel* grade = lista.model();
    QObject::connect(grade, &QAbstractItemModel::modelAboutToBeReset, &fonte,
                     [antes, &lista] { antes->linha = lista.view()->currentIndex().row(); });
    QObject::connect(grade, &ui::GridModel::rebuilt, &fonte, [antes, &lista, &fonte, grade] {
        TClientDataSet* ds = fonte.DataSet();
        TDataSetTableModel* modelo = modeloDaLista(lista);
        if (!ds || !modelo || modelo->DataSet() != ds)
            return;
        const int registros = modelo->rowCount();
        const bool excluiu = antes->registros >= 0 && registros < antes->registros;
        antes->registros = registros;
        const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
        const int proxima = linhaMaisProxima(*grade, antes->linha);
        // A delete left the dataset on a record the filter row hides: the
        // row shown nearest to the deleted one becomes current.
        if (excluiu && !editando && proxima >= 0 && listaEscondeRegistro(lista, *ds))
            lista.setCurrentSourceRow(grade->sourceRowOfDisplay(proxima));
        // The list lists none of the records when its filters let none
        // through; records inside collapsed groups are listed (a layout
        // saved grouped opens with its groups closed).
        // Only what the list turned off is turned on again: a screen that
        // let its views go (closing) keeps its data source off.
        const bool nenhuma = ds->Active() && !ds->IsEmpty() && !editando && grade->filteredRowCount() == 0;
        if (nenhuma && fonte.Enabled()) {
            antes->desligou = true;
            fonte.SetEnabled(false);
        } else if (!nenhuma && antes->desligou) {
            antes->desligou = false;
            fonte.SetEnabled(true);
        }
    });
}

namespace {

// A field's text as the list shows it in the field's column (its own text
// where the list has no such column).
QString textoNaLista(const ui::GridLevel* nivel, const TField& campo)
{
    const int c = nivel ? nivel->columnIndex(campo.FieldName) : -1;
    if (c < 0)
        return campo.DisplayText();
    const ui::GridColumn& coluna = nivel->columns[c];
    const QVariant edicao = campo.IsNull() ? QVariant() : QVariant(campo.AsString());
    const QVariant valor = nivel->cellValue(edicao, [&] { return TDataSetTableModel::typedValue(campo); }, coluna);
    return nivel->formatValue(valor, coluna);
}

// The values of a record's data fields.
QVariantList valoresDoRegistro(const TClientDataSet& ds)
{
    QVariantList valores;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields(i).FieldKind == fkData)
            valores << ds.Fields(i).AsVariant();
    return valores;
}

// The records posted under a list's filter row, by dataset, known by their
// values: kept in the dataset until the filter row changes.
using RegistrosMantidos = std::shared_ptr<QList<QVariantList>>;
QHash<const TClientDataSet*, RegistrosMantidos>& mantidosPorDataSet()
{
    static QHash<const TClientDataSet*, RegistrosMantidos> mantidos;
    return mantidos;
}

// A record saved that the list's filter row would now hide (the server's
// answer took values another user stored, as "Atualizar" in the reconcile
// dialog does) stays listed with the values it now holds, and current.
void mantemGravadoNaLista(TClientDataSet& ds, const TBookmark& gravado)
{
    const RegistrosMantidos mantidos = mantidosPorDataSet().value(&ds);
    if (!mantidos || !gravado.IsValid() || !ds.Active() || !ds.Filtered() || ds.State() != dsBrowse ||
        ds.BookmarkValid(gravado))
        return;
    ds.SetFiltered(false);
    if (ds.BookmarkValid(gravado)) {
        ds.GotoBookmark(gravado);
        mantidos->append(valoresDoRegistro(ds));
    }
    ds.SetFiltered(true);
    if (ds.BookmarkValid(gravado))
        ds.GotoBookmark(gravado);
}

}  // namespace

bool filtraPelaLista(ui::GridWidget& lista, TClientDataSet& ds)
{
    TDataSetTableModel* modelo = modeloDaLista(lista);
    if (!modelo || modelo->DataSet() != &ds)
        return false;
    QList<std::pair<QString, QString>> filtros;
    QHash<QString, QString> aplicados;  // the filter row's texts, by its column
    for (auto it = lista.root()->columnFilters.cbegin(); it != lista.root()->columnFilters.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        // A value in a calculated or lookup column cannot filter the dataset.
        const TField* f = ds.FindField(it.key());
        if (!f || f->FieldKind != fkData) {
            lista.model()->sourceFiltered = nullptr;
            return false;
        }
        filtros.append({f->FieldName, it.value()});
        aplicados.insert(it.key(), it.value());
    }
    // The record current before stays current while the new filter lets it
    // through (clearing the filter row never jumps to the first record).
    const TBookmark atual = ds.GetBookmark();
    ds.SetFilter(QString());
    if (filtros.isEmpty()) {
        ds.OnFilterRecord = nullptr;
        mantidosPorDataSet().remove(&ds);
    } else {
        // The typed text is compared as it is, never read as an expression:
        // quotes, "%", "_" and "*" are characters.
        auto gravados = std::make_shared<QList<QVariantList>>();
        mantidosPorDataSet().insert(&ds, gravados);
        ds.OnFilterRecord = [vista = QPointer<ui::GridWidget>(&lista), filtros, gravados](TClientDataSet& d,
                                                                                         bool& aceita) {
            const ui::GridLevel* nivel = vista ? vista->root() : nullptr;
            if (!nivel)
                return;
            // A record posted under this filter stays, as the page showed it
            // (the list keeps showing the record being edited): a save never
            // moves the page to another record, nor does sending it to the
            // server. It is known by its values, which name it whatever the
            // dataset's rows are numbered after a new search.
            if (d.State() == dsEdit || d.State() == dsInsert) {
                gravados->append(valoresDoRegistro(d));
                return;
            }
            if (!gravados->isEmpty() && gravados->contains(valoresDoRegistro(d)))
                return;
            for (const auto& [campo, texto] : filtros) {
                const TField* f = d.FindField(campo);
                if (!f || !textoNaLista(nivel, *f).contains(texto, Qt::CaseInsensitive)) {
                    aceita = false;
                    return;
                }
            }
        };
    }
    ds.SetFiltered(!filtros.isEmpty());
    if (atual.IsValid() && ds.BookmarkValid(atual) && ds.GetBookmark().Id != atual.Id)
        ds.GotoBookmark(atual);
    // The dataset holds what the list lists: the list's filter row hides
    // none of its records while the dataset is filtered by these texts (a
    // record saved under them stays listed until they change).
    lista.model()->sourceFiltered = [vista = QPointer<ui::GridWidget>(&lista), d = &ds, aplicados] {
        TDataSetTableModel* m = vista ? modeloDaLista(*vista) : nullptr;
        if (!m || m->DataSet() != d || !d->Filtered() || aplicados.isEmpty())
            return false;
        QHash<QString, QString> atuais;
        for (auto it = vista->root()->columnFilters.cbegin(); it != vista->root()->columnFilters.cend(); ++it)
            if (!it.value().isEmpty())
                atuais.insert(it.key(), it.value());
        return atuais == aplicados;
    };
    return true;
}

void soltaFiltroDaLista(TClientDataSet& ds)
{
    mantidosPorDataSet().remove(&ds);
    ds.SetFilter(QString());
    ds.OnFilterRecord = nullptr;
    ds.SetFiltered(false);
}

void limpaFiltroDaLista(ui::GridWidget& lista)
{
    // Through the row's edits, as the user clears them: the list and its
    // dataset follow the change as they follow typing.
    const QStringList campos = lista.root() ? lista.root()->columnFilters.keys() : QStringList();
    for (const QString& campo : campos) {
        if (QLineEdit* edit = lista.filterEdit(campo))
            edit->clear();
        else if (lista.root())
            lista.model()->setColumnFilter(lista.root(), campo, QString());
    }
}

void excluiPeloNavegador(TDBNavigator& navegador, ui::GridWidget* lista)
{
    TClientDataSet* ds = navegador.DataSource() ? navegador.DataSource()->DataSet() : nullptr;
    if (!ds || ds->IsEmpty() || (lista && recusaExclusaoEscondida(*lista, *ds)))
        return;
    if (navegador.ConfirmDelete) {
        const QString pergunta =
            comRegistro(QStringLiteral("Excluir registro?"), lista ? registroNaLista(*lista) : QString());
        if (ui::messageDialog(pergunta, mtConfirmation, {mbOK, mbCancel}) != mrOk)
            return;
    }
    ds->Delete();
}

void executaAcaoCadastro(AcaoTecla acao, TDataSource& fonte, const std::function<void()>& grava, ui::GridWidget* lista)
{
    TClientDataSet* ds = fonte.DataSet();
    if (!ds)
        return;
    switch (acao) {
    case AcaoTecla::Cancela: ds->Cancel(); break;
    case AcaoTecla::Grava: grava(); break;
    case AcaoTecla::Inclui: ds->Insert(); break;
    case AcaoTecla::Proximo: ds->Next(); break;
    case AcaoTecla::Anterior: ds->Prior(); break;
    case AcaoTecla::Primeiro: ds->First(); break;
    case AcaoTecla::Ultimo: ds->Last(); break;
    case AcaoTecla::Exclui:
        if (ds->IsEmpty() || (lista && recusaExclusaoEscondida(*lista, *ds)))
            break;
        if (confirmaExclusao(lista ? registroNaLista(*lista) : QString()))
            ds->Delete();
        break;
    case AcaoTecla::Nenhuma:
    case AcaoTecla::FechaTela:
    case AcaoTecla::TeclaF8: break;
    }
}

void trataTeclaCadastro(QWidget* form, TDataSource& fonte, int& key, Qt::KeyboardModifiers shift,
                        const std::function<void()>& teclaF8, const std::function<void()>& grava, ui::GridWidget* lista)
{
    // A data source that is off shows no record: no key acts on one.
    const AcaoTecla acao = acaoTeclaCadastro(key, shift, fonte.State());
    if (acao == AcaoTecla::Nenhuma)
        return;
    key = 0;
    if (acao == AcaoTecla::FechaTela)
        fechaTela(form);
    else if (acao == AcaoTecla::TeclaF8)
        teclaF8();
    else
        executaAcaoCadastro(acao, fonte, grava, lista);
}

AntesDaAcao ligaGravacao(TDBNavigator& navegador, const std::function<void()>& grava, ui::GridWidget* lista)
{
    AntesDaAcao daTela = navegador.BeforeAction;
    navegador.BeforeAction = [daTela, grava, lista](TDBNavigator& nav, TNavigateBtn botao) {
        if (botao == nbPost) {
            grava();
            Abort();
        }
        if (daTela)
            daTela(nav, botao);
        // A delete the screen left to the navigator: the record the list
        // shows, named in the question.
        if (botao == nbDelete && lista) {
            excluiPeloNavegador(nav, lista);
            Abort();
        }
    };
    return daTela;
}

void gravaRegistro(TDataSource& fonte, TDBNavigator& navegador, const AntesDaAcao& antes)
{
    TClientDataSet* ds = fonte.DataSet();
    if (!ds || !fonte.Editing())
        return;
    // The checks read the fields: a date or a number still in its editor
    // counts as typed.
    fonte.UpdateRecord();
    if (antes)
        antes(navegador, nbPost);
    ds->Post();
    if (navegador.OnClick)
        navegador.OnClick(navegador, nbPost);
}

GravacaoUnica::~GravacaoUnica()
{
    desliga();
}

void GravacaoUnica::liga(TClientDataSet* ds, std::function<void()> grava)
{
    desliga();
    grava_ = std::move(grava);
    ds_ = ds;
    if (!ds_)
        return;
    ds_->AddObserver(this);
    anterior_ = ds_->BeforePost;
    ds_->BeforePost = [this](TClientDataSet& d) { antesDoPost(d); };
}

void GravacaoUnica::desliga()
{
    if (!ds_)
        return;
    ds_->RemoveObserver(this);
    ds_->BeforePost = std::move(anterior_);
    anterior_ = nullptr;
    ds_ = nullptr;
}

void GravacaoUnica::DataSetDestroyed(TClientDataSet&)
{
    ds_ = nullptr;
    anterior_ = nullptr;
}

void GravacaoUnica::grava()
{
    if (!grava_)
        return;
    const bool antes = std::exchange(gravando_, true);
    const auto volta = qScopeGuard([&] { gravando_ = antes; });
    grava_();
}

void GravacaoUnica::antesDoPost(TClientDataSet& ds)
{
    if (gravando_ || !grava_) {
        if (anterior_)
            anterior_(ds);
        return;
    }
    // A post the save did not ask for: the save runs instead and posts the
    // record itself, checked; refused, the record stays as typed and what
    // asked for the post stops here.
    grava();
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        Abort();
}

void gravaComListaGravada(QAbstractItemModel* lista, const std::function<void()>& grava)
{
    auto* modelo = dynamic_cast<TDataSetTableModel*>(lista);
    TClientDataSet* ds = modelo ? modelo->DataSet() : nullptr;
    const TBookmark registro = ds ? ds->GetBookmark() : TBookmark{};
    // Last, whatever way the save ended: the list shows the rows again first.
    const auto mantem = qScopeGuard([ds, registro] {
        if (ds)
            ui::guarded([ds, &registro] { mantemGravadoNaLista(*ds, registro); });
    });
    if (modelo)
        modelo->HoldStoredRows();
    const auto solta = qScopeGuard([modelo] {
        if (modelo)
            modelo->ReleaseStoredRows();
    });
    const bool gravou = ui::guarded([&grava] {
        try {
            grava();
        } catch (const EAbort&) {
            throw;
        } catch (const ui::EUnexpectedDialog&) {
            throw;
        } catch (const Exception& e) {
            throw Exception(data::saveFailureMessage(e.Message));
        }
    });
    if (!gravou)
        Abort();
}

void fechaTela(QWidget* form)
{
    auto* tela = qobject_cast<ui::Form*>(form);
    if (QMdiSubWindow* janela = tela ? tela->subWindow() : nullptr)
        janela->close();
    else
        form->close();
}

void mostraEstadoCadastro(QStatusBar* barra, TDataSetState estado, const TClientDataSet* ds)
{
    barra->clearMessage();
    if (estado == dsInsert || (estado == dsEdit && ds && ds->UpdateStatus() == usInserted))
        barra->showMessage(QStringLiteral("INSERINDO"));
    else if (estado == dsEdit)
        barra->showMessage(QStringLiteral("ALTERANDO"));
}

bool podeFecharCadastro(TDataSource& fonte, const std::function<void()>& grava)
{
    TClientDataSet* ds = fonte.DataSet();
    if (!ds || !fonte.Editing())
        return true;
    if (ui::messageDialog(QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?"), mtConfirmation,
                        {mbYes, mbNo}) != mrYes) {
        // The screen closes without the change: its views are let go first,
        // so none reacts to the dropped record by reading again what it will
        // no longer show (with the server gone, that would only say so).
        fonte.SetEnabled(false);
        ds->Cancel();
        return true;
    }
    const bool gravou = ui::guarded(grava);
    return gravou && !fonte.Editing() && ds->ChangeCount() == 0;
}

void dicasNavegador(TDBNavigator* navegador, const QString& dicaAltera)
{
    navegador->SetHints({QStringLiteral("Primeiro registro-Ctrl+Home"), QStringLiteral("Registro anterior-Seta para Cima"),
                         QStringLiteral("Próximo registro-Seta para Baixo"), QStringLiteral("Último registro-Ctrl+End"),
                         QStringLiteral("Inclui registro-F3"), QStringLiteral("Exclui registro-Ctrl+Delete"), dicaAltera,
                         QStringLiteral("Grava registro-F2"), QStringLiteral("Cancela alteração-F9"),
                         QStringLiteral("Relê tabela")});
}

void ligaTecladoCadastro(QWidget* form, const ui::KeyDownHandler& handler)
{
    // A control the form owns may be lent to another window (a dialog of the
    // screen borrows a panel): there its keys are that window's, and an Esc
    // must not close the screen behind it.
    const QPointer<QWidget> tela(form);
    const ui::KeyDownHandler daTela = [tela, handler](QWidget* sender, int& key, Qt::KeyboardModifiers shift) {
        if (tela && sender && tela->isAncestorOf(sender))
            handler(sender, key, shift);
    };
    ui::walkControls(form, form, [&](QObject* o) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && recebeTeclado(o) && !ui::hasOwnKeyHandler(o))
            ui::setOnKeyDown(w, daTela);
    });
}

bool filtroTemValor(QWidget* form, QWidget* container)
{
    bool tem = false;
    ui::walkControls(form, container, [&](QObject* o) {
        if (!tem && campoDeFiltro(o))
            tem = ui::holdsValue(o);
    });
    return tem;
}

void limpaFiltro(QWidget* form, QWidget* container)
{
    LimpaCampos(container, form);
    // The month/year edits, which the general clearing leaves alone.
    ui::walkControls(form, container, [](QObject* o) {
        if (ui::isKind(o, ui::ControlKind::MonthYearEdit))
            ui::clearValue(o);
    });
}

}  // namespace components
