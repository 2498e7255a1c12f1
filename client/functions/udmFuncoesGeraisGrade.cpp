// Helpers of the report screens' grids and charts: the list of permission
// functions, the colour of a days-in-stock cell, the legend dialog, the chart
// series by kind, expanding and collapsing groups, the sorted column, and the
// print preview with the standard page header.
#include "client/functions/udmFuncoesGerais.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include "client/components/cxDBGridVKR.h"
#include "client/components/dxPrinting.h"
#include "client/session/udmConexao.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

namespace functions {

// Rebuilds the list number by number through codigoSQL, so " 10, 020" becomes "10,20". Empty parts
// are not skipped: a blank list or a doubled comma raises EConvertError before any SQL is run.
QString listaNumerosSQL(const QString& lista)
{
    QStringList partes;
    for (const QString& parte : lista.split(QLatin1Char(',')))
        partes << codigoSQL(parte);
    return partes.join(QLatin1Char(','));
}

// Each limit belongs to the next band: 15.9 days is black, 16 is gray, 31 dark cyan, 61 blue and
// 91 red. Negative values fall in the first band.
QColor corDiasEstoque(double dias)
{
    if (dias < 16)
        return Qt::black;
    if (dias < 31)
        return Qt::gray;
    if (dias < 61)
        return Qt::darkCyan;
    if (dias < 91)
        return Qt::blue;
    return Qt::red;
}

}  // namespace functions

namespace {

// Centres a form of this size on the primary screen.
QPoint centroDaTela(const QSize& tamanho)
{
    const QScreen* tela = QGuiApplication::primaryScreen();
    // Without a primary screen a size of 1024 by 768 is assumed, so the form still gets a
    // position.
    const QSize t = tela ? tela->size() : QSize(1024, 768);
    // On a 1920 by 1080 screen a form of 500 by 400 goes to 710, 340. A form larger than the
    // screen gets negative coordinates.
    return {qRound(t.width() / 2.0) - qRound(tamanho.width() / 2.0), qRound(t.height() / 2.0) - qRound(tamanho.height() / 2.0)};
}

}  // namespace

// Builds the dialog in code, shows the functions named in the list and waits until it is closed.
// An invalid code in pfFuncoes raises from listaNumerosSQL before the query runs.
void TdmFuncoesGerais::MostraGrigFuncoes(const QString& pfFuncoes, const QString& pfCaption)
{
    TClientDataSet* ds = nullptr;
    const bool leu = conexao().RetornaDataset(
        ds, QStringLiteral("select FUNCAO \"Função\", DES_FUNCAO \"Descrição\" from GER_FUNCAO where FUNCAO in (") +
                functions::listaNumerosSQL(pfFuncoes) + QStringLiteral(") order by FUNCAO"));
    // Takes ownership before the result is tested, so the dataset is freed on the error path too.
    // It is declared before the form, which makes the form and its model go first and the dataset
    // last.
    const std::unique_ptr<TClientDataSet> dono(ds);
    if (!leu)
        throw Exception(conexao().GetMensagemErro());

    // The form lives on the stack and is the parent of the grid, the model and the panel. They are
    // deleted with it and need no delete of their own.
    QDialog form;
    form.setObjectName(QStringLiteral("frmFuncoes"));
    form.setWindowTitle(pfCaption);
    auto* grade = new QTableView(&form);
    grade->setObjectName(QStringLiteral("grdFuncoes"));
    grade->setFocusPolicy(Qt::NoFocus);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    auto* modelo = new TDataSetTableModel(&form);
    modelo->SetReadOnly(true);
    modelo->SetDataSet(ds);
    grade->setModel(modelo);

    auto* painel = new QWidget(&form);
    painel->setObjectName(QStringLiteral("pnlBotoes"));
    painel->setFixedHeight(kAlturaPainelFuncoes);
    auto* ok = new QPushButton(QStringLiteral("OK"), painel);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);

    // Counts 25 pixels for each record plus twice the panel height, one for the panel and one left
    // for the header, and stops at 400. Longer lists scroll in the grid.
    const int altura = qMin(25 * ds->RecordCount() + 2 * kAlturaPainelFuncoes, 400);
    form.setFixedSize(500, altura);
    grade->setGeometry(0, 0, 500, altura - kAlturaPainelFuncoes);
    painel->setGeometry(0, altura - kAlturaPainelFuncoes, 500, kAlturaPainelFuncoes);
    ok->resize(75, 25);
    ok->move(qRound(500 / 2.0) - qRound(ok->width() / 2.0), qRound(kAlturaPainelFuncoes / 2.0) - qRound(ok->height() / 2.0));
    form.move(centroDaTela(form.size()));
    ui::dialogs().showModal(&form);
    // Detaches the model while the dataset still exists, so it holds no pointer to it during the
    // cleanup that follows.
    modelo->SetDataSet(nullptr);
}

void TdmFuncoesGerais::CorDiasEstoque(int pColuna, const ui::GridCustomDraw& pAViewInfo, const ui::GridLevel& pNivel)
{
    // pColuna is an index into the level's columns, so it is checked before use, and without a
    // painter there is nothing to colour.
    if (!pAViewInfo.painter || pColuna < 0 || pColuna >= pNivel.columns.size())
        return;
    const QVariant valor = pNivel.value(pAViewInfo.sourceRow, pNivel.columns.at(pColuna));
    // Only the pen changes here. A blank or non-numeric cell converts to 0 and takes the black of
    // the first band.
    pAViewInfo.painter->setPen(functions::corDiasEstoque(valor.toDouble()));
}

// Borrows a panel of the calling screen, shows it in a modal dialog one pixel larger on each side,
// and returns it hidden to its old parent and position.
void TdmFuncoesGerais::AbreFormLegenda(const QString& pCaption, QWidget* pPanel)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmLegenda"));
    form.setWindowTitle(pCaption);
    form.setFixedSize(pPanel->width() + 2, pPanel->height() + 2);
    form.move(centroDaTela(form.size()));
    // Parent and position are noted before setParent, which changes both.
    QWidget* paiAnterior = pPanel->parentWidget();
    const QPoint posAnterior = pPanel->pos();
    pPanel->setParent(&form);
    pPanel->move(1, 1);
    // Qt hides a widget when its parent changes, so it has to be shown again explicitly.
    pPanel->show();
    // The panel goes back to its parent whatever the dialog does.
    struct Devolve {
        QWidget* painel;
        QWidget* pai;
        QPoint pos;
        // devolve is declared after the form, so this destructor runs before the form's, also on
        // an exception. Otherwise the form would delete the panel as one of its children.
        ~Devolve()
        {
            painel->hide();
            painel->setParent(pai);
            painel->move(pos);
        }
    } devolve{pPanel, paiAnterior, posAnterior};
    ui::dialogs().showModal(&form);
}

// Activates the chart view and chooses its series: items 0, 1 and 2 keep those whose names contain
// _VLR, _QTD or _PER, and 3 shows them all. Another number changes no series.
void TdmFuncoesGerais::ConfiguraGrafico(TcxGridDBChartView& pLevel, int pItem)
{
    if (TcxDBGridVKR* grade = pLevel.Owner()) {
        grade->SetViewVisible(&pLevel, true);
        grade->SetActiveView(&pLevel);
    }
    static const char* const tipos[] = {"_VLR", "_QTD", "_PER"};
    if (pItem >= 0 && pItem <= 2) {
        for (int i = 0; i < pLevel.Series.size(); ++i)
            TipoGrafico(QString::fromLatin1(tipos[pItem]), i, pLevel);
    } else if (pItem == 3) {
        for (TcxGridDBChartSeries& serie : pLevel.Series)
            serie.visible = true;
        pLevel.Refresh();
    }
}

void TdmFuncoesGerais::TipoGrafico(const QString& pTipo, int pContador, TcxGridDBChartView& pView)
{
    TcxGridDBChartSeries& serie = pView.Series[pContador];
    // Both shows and hides, so a series left visible by an earlier choice is switched off.
    // pContador must be a valid index into Series.
    serie.visible = serie.name.contains(pTipo);
    pView.Refresh();
}

// The button's object name selects the action, so renaming spdExpande or spdAgrupa in a form makes
// the click do nothing.
void TdmFuncoesGerais::AgrupaExpandeGrid(const QObject& pBotao, TcxGridDBTableView& pView)
{
    if (pBotao.objectName() == u"spdExpande")
        pView.gridWidget()->model()->expandAll();
    else if (pBotao.objectName() == u"spdAgrupa")
        pView.gridWidget()->model()->collapseAll();
}

// Finds the column the grid is sorted by and its direction, "A" or "D". With no sorted column it
// returns an empty text and leaves AscDesc and IndiceDefault as the caller set them.
QString TdmFuncoesGerais::RetornarIndiceCxGridVKR(QString& AscDesc, bool& IndiceDefault, TcxGridDBTableView& Grade)
{
    QString campo;
    const ui::GridLevel& nivel = *Grade.Level();
    // The walk follows the column order and goes on after a hit, so with several sorted columns
    // the one furthest along wins: columns X, Y, Z sorted by Z and then X give Z.
    for (const ui::GridColumn& coluna : nivel.columns) {
        for (const auto& [nome, ordem] : nivel.sort) {
            if (nome != coluna.fieldName)
                continue;
            campo = coluna.fieldName;
            AscDesc = ordem == Qt::AscendingOrder ? QStringLiteral("A") : QStringLiteral("D");
            IndiceDefault = true;
        }
    }
    return campo;
}

void TdmFuncoesGerais::ImprimeGridGrafico(TdxGridReportLink* pLink, TcxCustomGridView* pLevelChart, const QString& pTitulo,
                                          const QString& pUsuario, const QString& pEmpresa, const QString& pRevenda,
                                          const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                                          const QString& pFiltro4, const QString& pFiltro5)
{
    PadraoRelatorio(pLink, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1, pFiltro2, pFiltro3, pFiltro4, pFiltro5);
    // A chart prints at its own scale; a grid fits the page.
    if (pLevelChart && pLevelChart->Owner() && pLevelChart->Owner()->ActiveView() == pLevelChart)
        pLink->Options.fitToWidth = false;
    pLink->Preview();
    // Set back to true after each preview, so a chart printed through this link does not leave its
    // scale to the next grid.
    pLink->Options.fitToWidth = true;
}
