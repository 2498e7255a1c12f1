#include "client/commissions/MntLayoutArquivo.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "client/commissions/Consulta.h"
#include "client/commissions/TelasComissao.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

namespace {

const QString kTabela = QStringLiteral("MCC_LAYOUT_ARQUIVO");
const QString kIndice = QStringLiteral("IDX_NOME");
const QString kSelecionado = QStringLiteral("SELECIONADO");
// The least width of a field in the payroll file.
constexpr int kTamanhoMinimo = 1;

ui::GridColumn colunaLayout(const char* campo, const char* titulo, int largura, const char* formato = "",
                            bool editavel = false)
{
    ui::GridColumn c = commissions::colunaGrade(QString::fromLatin1(campo), QString::fromUtf8(titulo), largura);
    c.displayFormat = QString::fromLatin1(formato);
    // A format is a number's: the column reads its values as whole numbers
    // (and the grid checks them as they are typed).
    if (!c.displayFormat.isEmpty())
        c.kind = ui::GridValueKind::Integer;
    c.readOnly = !editavel;
    return c;
}

ui::GridColumn colunaOculta(const char* campo)
{
    ui::GridColumn c = colunaLayout(campo, campo, 20);
    c.visible = false;
    return c;
}

TcxDBGridVKR* novaGrade(QWidget* pai, const char* nome, const char* visao, TcxGridDBTableView*& vista)
{
    auto* grade = new TcxDBGridVKR(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->RestauraConfig = false;
    vista = grade->CreateTableView(QString::fromLatin1(visao));
    // The lists keep the filter and order the screen gives them.
    vista->SetGroupByBoxVisible(false);
    vista->gridWidget()->setFilterRowVisible(false);
    vista->gridWidget()->view()->horizontalHeader()->setSectionsClickable(false);
    vista->gridWidget()->view()->horizontalHeader()->setSectionsMovable(false);
    // Nor are their columns grouped or hidden: the header has no menu.
    vista->gridWidget()->setColumnCustomization(false);
    // Tab goes on to the next control (the buttons), never round the cells.
    vista->gridWidget()->view()->setTabKeyNavigation(false);
    return grade;
}

// The data rows a list shows, top to bottom, as source rows.
QList<int> linhasMostradas(TcxGridDBTableView* vista)
{
    QList<int> linhas;
    ui::GridModel* grade = vista->gridWidget()->model();
    for (int r = 0; r < grade->rowCount(); ++r)
        if (const int linha = grade->sourceRowOfDisplay(r); linha >= 0)
            linhas << linha;
    return linhas;
}

// The field the list's focus stands on made its dataset's current record;
// false when the list has no focused data row.
bool focaLinha(TcxGridDBTableView* vista, TDataSetTableModel& modelo)
{
    int linha = vista->gridWidget()->currentSourceRow();
    if (linha < 0) {
        // A list that was never clicked stands on its first row shown.
        ui::GridModel* grade = vista->gridWidget()->model();
        for (int r = 0; r < grade->rowCount() && linha < 0; ++r)
            linha = grade->sourceRowOfDisplay(r);
    }
    if (linha < 0)
        return false;
    modelo.SetCurrentRow(linha);
    return true;
}

// A list at least as wide as all its columns beside the row indicator and
// the vertical scroll bar: the screen opens with every column in sight (the
// width the list asks for widens the screen).
void mostraColunasInteiras(TcxGridDBTableView* vista)
{
    QTableView* lista = vista->gridWidget()->view();
    int largura = 2 * lista->frameWidth() + lista->verticalScrollBar()->sizeHint().width();
    if (!lista->verticalHeader()->isHidden())
        largura += lista->verticalHeader()->width();
    for (int c : vista->Level()->visibleColumns())
        largura += vista->Level()->columns[c].width;
    lista->setMinimumWidth(largura);
}

}  // namespace

TfrmMntLayoutArquivo::TfrmMntLayoutArquivo(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmMntLayoutArquivo"));
    setWindowTitle(QStringLiteral("Manutenção Layout de Arquivo Texto"));
    resize(520, 560);
    auto* principal = new QVBoxLayout(this);

    lblDisponiveis = new QLabel(QStringLiteral("Campos Disponíveis"), this);
    lblDisponiveis->setObjectName(QStringLiteral("lblDisponiveis"));
    principal->addWidget(lblDisponiveis);
    grdDisponiveis = novaGrade(this, "grdDisponiveis", "vwDisponiveis", vwDisponiveis);
    principal->addWidget(grdDisponiveis, 1);

    auto* meio = new QHBoxLayout;
    btnSelecionar = new QPushButton(QStringLiteral(" &Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnRemover = new QPushButton(QStringLiteral(" &Remover"), this);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    meio->addStretch();
    meio->addWidget(btnSelecionar);
    meio->addWidget(btnRemover);
    meio->addStretch();
    principal->addLayout(meio);

    lblSelecionados = new QLabel(QStringLiteral("Campos Selecionados"), this);
    lblSelecionados->setObjectName(QStringLiteral("lblSelecionados"));
    principal->addWidget(lblSelecionados);
    grdSelecionados = novaGrade(this, "grdSelecionados", "vwSelecionados", vwSelecionados);
    principal->addWidget(grdSelecionados, 1);

    auto* rodape = new QHBoxLayout;
    btnFecharCon = new QPushButton(QStringLiteral("&Gravar"), this);
    btnFecharCon->setObjectName(QStringLiteral("btnFecharCon"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // A click on it leaves a cell being edited as it is: nothing of it is
    // written, and so nothing the cell could refuse keeps the screen open.
    // Tab still reaches it.
    btnCancelar->setFocusPolicy(Qt::TabFocus);
    // Esc is "Cancelar" wherever the focus is on the screen, and closes it
    // at once, except in a cell being edited: there it cancels the cell's
    // edit (the cell keeps its value), and the next Esc is "Cancelar". A
    // button's shortcut would not do: with the list focused it comes late,
    // animated. The key is caught before any widget of the screen gets it.
    qApp->installEventFilter(this);
    rodape->addStretch();
    rodape->addWidget(btnFecharCon);
    rodape->addWidget(btnCancelar);
    principal->addLayout(rodape);

    connect(btnSelecionar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSelecionarClick(); }); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnRemoverClick(); }); });
    connect(btnFecharCon, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnFecharConClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnCancelarClick(); }); });
}

TfrmMntLayoutArquivo::~TfrmMntLayoutArquivo()
{
    vwDisponiveis->Level()->source = nullptr;
    vwSelecionados->Level()->source = nullptr;
    modeloDisponiveis_.SetDataSet(nullptr);
    modeloSelecionados_.SetDataSet(nullptr);
}

std::unique_ptr<TClientDataSet> TfrmMntLayoutArquivo::carregaCopia()
{
    std::unique_ptr<TClientDataSet> copia = commissions::consulta(*dmConexao, QStringLiteral(" select *     from MCC_LAYOUT_ARQUIVO "));
    copia->IndexDefs.Add(kIndice, QStringLiteral("COD_CAMPO"));
    copia->SetIndexName(kIndice);
    copia->First();
    return copia;
}

void TfrmMntLayoutArquivo::FormShow()
{
    cdsDisponiveis = carregaCopia();
    modeloDisponiveis_.SetDataSet(cdsDisponiveis.get());
    modeloDisponiveis_.SetReadOnly(true);
    vwDisponiveis->SetSource(&modeloDisponiveis_, {colunaLayout("DES_CAMPO", "Campo", 250), colunaLayout("TAMANHO", "Tamanho", 70),
                                                   colunaLayout("DECIMAIS", "Decimal", 70), colunaOculta("SELECIONADO")});
    ui::GridModel* disponiveis = vwDisponiveis->gridWidget()->model();
    disponiveis->setColumnFilter(vwDisponiveis->Level(), kSelecionado, QStringLiteral("N"));

    cdsSelecionados = carregaCopia();
    for (auto [campo, formato] : {std::pair{"ORDEM", "0"}, std::pair{"TAMANHO", "00"}, std::pair{"DECIMAIS", "0"}})
        cdsSelecionados->FieldByName(QString::fromLatin1(campo)).DisplayFormat = QString::fromLatin1(formato);
    modeloSelecionados_.SetDataSet(cdsSelecionados.get());
    vwSelecionados->Level()->editable = true;
    vwSelecionados->SetSource(&modeloSelecionados_,
                              {colunaLayout("DES_CAMPO", "Campo", 250), colunaLayout("ORDEM", "Ordem", 60, "0", true),
                               colunaLayout("TAMANHO", "Tamanho", 70, "00", true),
                               colunaLayout("DECIMAIS", "Decimal", 70, "0", true), colunaOculta("SELECIONADO")});
    ui::GridModel* selecionados = vwSelecionados->gridWidget()->model();
    selecionados->setColumnFilter(vwSelecionados->Level(), kSelecionado, QStringLiteral("S"));
    selecionados->clickSort(vwSelecionados->Level(), QStringLiteral("ORDEM"), false);
    mostraColunasInteiras(vwDisponiveis);
    mostraColunasInteiras(vwSelecionados);
}

void TfrmMntLayoutArquivo::btnSelecionarClick()
{
    move(vwDisponiveis, modeloDisponiveis_, *cdsDisponiveis, *cdsSelecionados, QStringLiteral("S"));
}

void TfrmMntLayoutArquivo::btnRemoverClick()
{
    move(vwSelecionados, modeloSelecionados_, *cdsSelecionados, *cdsDisponiveis, QStringLiteral("N"));
}

// The field is sought by its code in the other copy; the mark changes in that
// copy first, then in the focused one.
void TfrmMntLayoutArquivo::move(TcxGridDBTableView* vista, TDataSetTableModel& modelo, TClientDataSet& origem,
                                TClientDataSet& destino, const QString& marca)
{
    if (!focaLinha(vista, modelo))
        return;
    const int posicao = int(linhasMostradas(vista).indexOf(modelo.CurrentRow()));
    const QVariant codigo = origem.FieldByName(QStringLiteral("COD_CAMPO")).AsVariant();
    if (!destino.FindKey({codigo}))
        return;
    destino.Edit();
    destino.FieldByName(kSelecionado).SetAsString(marca);
    destino.Post();
    origem.Edit();
    origem.FieldByName(kSelecionado).SetAsString(marca);
    origem.Post();
    // The lists filter by the mark: both are laid out again. The field moved
    // is the other list's current row; this one stands on the row that took
    // its place (the last, when it was the last), ready for the next move.
    vwDisponiveis->gridWidget()->model()->refresh();
    vwSelecionados->gridWidget()->model()->refresh();
    const bool deCima = vista == vwDisponiveis;
    TcxGridDBTableView* outra = deCima ? vwSelecionados : vwDisponiveis;
    outra->gridWidget()->setCurrentSourceRow((deCima ? modeloSelecionados_ : modeloDisponiveis_).CurrentRow());
    const QList<int> restantes = linhasMostradas(vista);
    if (!restantes.isEmpty()) {
        const int linha = restantes.at(std::clamp(posicao, 0, int(restantes.size()) - 1));
        modelo.SetCurrentRow(linha);
        vista->gridWidget()->setCurrentSourceRow(linha);
    }
}

void TfrmMntLayoutArquivo::btnFecharConClick()
{
    const QString invalido = medidaInvalida();
    if (!invalido.isEmpty()) {
        ui::messageDialog(invalido, mtWarning, {mbOK});
        return;
    }
    if (gravaLinhas())
        close();
}

// The payroll file is fixed-width: a chosen field needs a width of at least
// one and no more decimals than its width. Rows the user left as they were
// stored are not judged, so a layout stored before these checks still saves
// (and its export skips the widths below 1, as it always has).
QString TfrmMntLayoutArquivo::medidaInvalida() const
{
    TClientDataSet& escolha = *cdsSelecionados;
    TClientDataSet& lidos = *cdsDisponiveis;
    if (escolha.IsEmpty())
        return QString();
    // The walk leaves both lists on the rows they stood on.
    escolha.DisableControls();
    lidos.DisableControls();
    const TBookmark onde = escolha.GetBookmark();
    const TBookmark ondeLido = lidos.GetBookmark();
    QString motivo;
    for (escolha.First(); !escolha.Eof() && motivo.isEmpty(); escolha.Next()) {
        const int tamanho = escolha.FieldByName(QStringLiteral("TAMANHO")).AsInteger();
        const int decimais = escolha.FieldByName(QStringLiteral("DECIMAIS")).AsInteger();
        const bool escolhido = escolha.FieldByName(kSelecionado).AsString() == QStringLiteral("S");
        const bool mudou = !lidos.FindKey({escolha.FieldByName(QStringLiteral("COD_CAMPO")).AsVariant()}) ||
                           lidos.FieldByName(QStringLiteral("TAMANHO")).AsInteger() != tamanho ||
                           lidos.FieldByName(QStringLiteral("DECIMAIS")).AsInteger() != decimais;
        if (!escolhido && !mudou)
            continue;
        const QString campo = escolha.FieldByName(QStringLiteral("DES_CAMPO")).AsString();
        if (tamanho < kTamanhoMinimo)
            motivo = QStringLiteral("O Tamanho do campo %1 deve ser maior que zero.").arg(campo);
        else if (decimais < 0 || decimais > tamanho)
            motivo = QStringLiteral("O Decimal do campo %1 deve estar entre 0 e o Tamanho (%2).").arg(campo).arg(tamanho);
    }
    escolha.GotoBookmark(onde);
    lidos.GotoBookmark(ondeLido);
    lidos.EnableControls();
    escolha.EnableControls();
    return motivo;
}

bool TfrmMntLayoutArquivo::gravaLinhas()
{
    TdmConexao& conexao = *dmConexao;
    // A refused row stays in edit mode, its reason already shown.
    const session::FimTransacao fim = session::emTransacao(conexao, [&] { return gravaLinhasNaTransacao(conexao); });
    if (fim.erro.isEmpty())
        return fim.gravada;
    ui::messageDialog(fim.desconhecido ? data::saveOutcomeUnknownMessage(fim.erro)
                                       : data::notSavedMessage(session::textoParaUsuario(fim.erro)),
                      mtError, {mbOK});
    return false;
}

bool TfrmMntLayoutArquivo::gravaLinhasNaTransacao(TdmConexao& conexao)
{
    TClientDataSet& escolha = *cdsSelecionados;
    for (escolha.First(); !escolha.Eof(); escolha.Next()) {
        const std::unique_ptr<TClientDataSet> gravado = commissions::consulta(
            conexao,
            QStringLiteral(" select *     from MCC_LAYOUT_ARQUIVO  where COD_CAMPO = ") +
                QString::number(escolha.FieldByName(QStringLiteral("COD_CAMPO")).AsInteger()),
            kTabela);
        if (gravado->IsEmpty())
            throw EDatabaseError(QStringLiteral("Registro não encontrado!"));
        gravado->Edit();
        gravado->FieldByName(kSelecionado).SetAsString(escolha.FieldByName(kSelecionado).AsString());
        for (const char* campo : {"TAMANHO", "DECIMAIS", "ORDEM"})
            gravado->FieldByName(QString::fromLatin1(campo))
                .SetAsInteger(escolha.FieldByName(QString::fromLatin1(campo)).AsInteger());
        gravado->Post();
        if (gravado->State() != dsBrowse) {
            gravado->Cancel();
            return false;
        }
    }
    return true;
}

bool TfrmMntLayoutArquivo::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        auto* w = qobject_cast<QWidget*>(alvo);
        if (tecla->key() == Qt::Key_Escape && tecla->modifiers() == Qt::NoModifier && w && (w == this || isAncestorOf(w)) &&
            !naCelulaAberta(w) && btnCancelar->isEnabled()) {
            btnCancelar->click();
            return true;
        }
    }
    return ui::Form::eventFilter(alvo, evento);
}

bool TfrmMntLayoutArquivo::naCelulaAberta(const QWidget* w) const
{
    for (TcxGridDBTableView* vista : {vwDisponiveis, vwSelecionados}) {
        const QTableView* lista = vista->gridWidget()->view();
        const QWidget* editor = lista->indexWidget(lista->currentIndex());
        if (editor && (editor == w || editor->isAncestorOf(w)))
            return true;
    }
    return false;
}

void TfrmMntLayoutArquivo::btnCancelarClick()
{
    close();
}

void TfrmMntLayoutArquivo::FormClose(TCloseAction& action)
{
    // Closed by "Cancelar", Esc or the close box, every edit is dropped: a
    // cell still being edited is closed unwritten, before the focus leaves
    // it and would write it. ("&Gravar" wrote the lists first.)
    for (TcxGridDBTableView* vista : {vwDisponiveis, vwSelecionados})
        vista->gridWidget()->view()->reset();
    action = caFree;
}
