#pragma once
// A grid view's columns as the user sees them, and the ones that cut what
// they show: for the tests of the pick lists, whose columns must show their
// captions and values whole.
#include <QFontMetrics>
#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTableView>

#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Grid.h"

namespace gradeteste {

// One shown column (check columns aside): its caption, its width on screen
// and its texts from the top row down.
struct ColunaVista {
    QString titulo;
    int largura = 0;
    QStringList textos;
};

inline QList<ColunaVista> ColunasVistas(TcxGridDBTableView& visao)
{
    QList<ColunaVista> colunas;
    ui::GridWidget* grade = visao.gridWidget();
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

// The shown columns too narrow for their caption or one of their texts: the
// text's width in the grid's font and the margins the style keeps on either
// side of a cell's or a caption's text ("caption: needs N, has M").
inline QStringList ColunasCortadas(TcxGridDBTableView& visao)
{
    QStringList cortadas;
    ui::GridWidget* grade = visao.gridWidget();
    const QFontMetrics celula(grade->view()->font());
    const QFontMetrics titulo(grade->header()->font());
    const QStyle* estilo = grade->view()->style();
    const int margemCelula = 2 * (estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade->view()) + 1);
    const int margemTitulo = 2 * estilo->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grade->header());
    for (const ColunaVista& c : ColunasVistas(visao)) {
        int precisa = titulo.horizontalAdvance(c.titulo) + margemTitulo;
        for (const QString& t : c.textos)
            precisa = qMax(precisa, celula.horizontalAdvance(t) + margemCelula);
        if (c.largura < precisa)
            cortadas << QStringLiteral("%1: needs %2, has %3").arg(c.titulo).arg(precisa).arg(c.largura);
    }
    return cortadas;
}

}  // namespace gradeteste
