#pragma once
// A commission screen on the stand-in with the demo database: the process
// globals the base screens and the pickers read (session, connection module,
// application-server technology) point at the fixture's client while a test
// runs; the pickers' result form is answered through the scripted dialogs.
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "client/components/FindRegistro.h"
#include "client/utils/UVariaveis.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/Grid.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/ComissaoFixture.h"

namespace comissao {

// Points the globals at `c` for as long as it lives.
struct Globais {
    explicit Globais(Cliente& c)
    {
        Aplicacao = &c.apl;
        dmConexao = &c.conexao;
        dmVazozidizIzovezodazor = c.dm.get();
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        BancoDadosGlobal = QStringLiteral("ORACLE");
        RemoteServerGlobal = &c.conexao.DSProviderdmConexao;
        ConexaoSCGlobal = c.conexao.xPbConexaoSC.get();
        c.apl.SetUsuario(1);
    }
    ~Globais()
    {
        Aplicacao = nullptr;
        dmConexao = nullptr;
        dmVazozidizIzovezodazor = nullptr;
        TecnologiaGlobal.clear();
        BancoDadosGlobal.clear();
        RemoteServerGlobal = nullptr;
        ConexaoSCGlobal = nullptr;
    }
};

// Runs a script on the test's database beside the server (triggers that make
// the server refuse a statement).
inline void ExecutaNoBanco(const QString& banco, const QString& script)
{
    server::SqlConnection c;
    c.open(banco);
    c.executeScript(script);
}

// Answers the next picker with OK after ticking the rows whose `campo` holds
// one of `valores` (nothing ticked when empty); `inspeciona` sees the rows first.
inline void EscolheNoSeletor(testsupport::DialogScript& dialogos, const QString& campo, const QStringList& valores,
                             std::function<void(TClientDataSet&)> inspeciona = {})
{
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [=](QDialog* d) {
        d->show();
        TfrmFindRegistro* f = d->findChild<TfrmFindRegistro*>();
        TClientDataSet& ds = *f->cdsConsRegistro;
        // A failure here must not unwind through the picker.
        try {
            if (inspeciona)
                inspeciona(ds);
            // Several choices tick "Sel"; a single choice has no such column.
            const bool varias = ds.FindField(QStringLiteral("Sel")) != nullptr;
            for (ds.First(); varias && !ds.Eof(); ds.Next())
                if (valores.contains(ds.FieldByName(campo).AsString())) {
                    ds.Edit();
                    ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
                    ds.Post();
                }
            // A single choice is the current row.
            if (!valores.isEmpty())
                ds.Locate(campo, valores.first());
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message.toStdString() << " (" << ds.FieldNames().join(u'|').toStdString() << ")";
            return mrCancel;
        }
        return mrOk;
    });
}

// A picker's grid as the user sees it: per shown column (the check column
// aside) its caption, its width on screen and its texts from the top row down.
struct ColunaVista {
    QString titulo;
    int largura = 0;
    QStringList textos;
};

inline QList<ColunaVista> ColunasVistas(QDialog* d)
{
    QList<ColunaVista> colunas;
    TfrmFindRegistro* f = d->findChild<TfrmFindRegistro*>();
    if (!f)
        return colunas;
    ui::GridWidget* grade = f->cxgrdbtblvwConsulta->gridWidget();
    const QAbstractItemModel* modelo = grade->view()->model();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        if (grade->view()->isColumnHidden(c) || grade->model()->visibleColumn(c).editor == ui::GridEditor::CheckBox)
            continue;
        ColunaVista v;
        v.titulo = grade->model()->visibleColumn(c).caption;
        v.largura = grade->header()->sectionSize(c);
        for (int r = 0; r < modelo->rowCount(); ++r)
            v.textos << modelo->data(modelo->index(r, c), Qt::DisplayRole).toString();
        colunas << v;
    }
    return colunas;
}

// The shown columns of a picker too narrow for their caption or one of their
// texts: the text's width in the grid's font and the margins the style keeps
// on either side of a cell's or a caption's text ("caption: needs N, has M").
inline QStringList ColunasCortadas(QDialog* d)
{
    QStringList cortadas;
    TfrmFindRegistro* f = d->findChild<TfrmFindRegistro*>();
    if (!f)
        return {QStringLiteral("no picker")};
    ui::GridWidget* grade = f->cxgrdbtblvwConsulta->gridWidget();
    const QFontMetrics celula(grade->view()->font());
    const QFontMetrics titulo(grade->header()->font());
    const QStyle* estilo = grade->view()->style();
    const int margemCelula = 2 * (estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade->view()) + 1);
    const int margemTitulo = 2 * estilo->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grade->header());
    for (const ColunaVista& c : ColunasVistas(d)) {
        int precisa = titulo.horizontalAdvance(c.titulo) + margemTitulo;
        for (const QString& t : c.textos)
            precisa = qMax(precisa, celula.horizontalAdvance(t) + margemCelula);
        if (c.largura < precisa)
            cortadas << QStringLiteral("%1: needs %2, has %3").arg(c.titulo).arg(precisa).arg(c.largura);
    }
    return cortadas;
}

}  // namespace comissao
