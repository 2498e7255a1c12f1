#include "client/components/LinhaAtualGrade.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <memory>

#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

void components::acompanhaLinhaAtual(ui::GridWidget* grade, TDataSetTableModel* modelo, QObject* contexto)
{
    // A rebuild of the grid (a post, a refresh, a new sort) puts its current
    // row back by number, which after a new row came in may be another
    // record: the dataset's record is the one that stays, and the grid is
    // moved to it once the rebuild is over.
    auto refazendo = std::make_shared<bool>(false);
    QObject::connect(grade->model(), &QAbstractItemModel::modelAboutToBeReset, contexto, [refazendo] { *refazendo = true; });
    QObject::connect(grade->model(), &ui::GridModel::rebuilt, contexto, [grade, modelo, refazendo] {
        *refazendo = false;
        const int linha = modelo->CurrentRow();
        if (linha >= 0 && linha != grade->currentSourceRow())
            grade->setCurrentSourceRow(linha);
    });
    QObject::connect(grade->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, contexto,
                     [grade, modelo, refazendo] {
                         if (*refazendo)
                             return;
                         const int linha = grade->currentSourceRow();
                         if (linha >= 0 && linha != modelo->CurrentRow())
                             ui::guarded([&] { modelo->SetCurrentRow(linha); });
                     });
    QObject::connect(modelo, &TDataSetTableModel::currentRowChanged, contexto, [grade](int linha) {
        if (linha >= 0 && linha != grade->currentSourceRow())
            grade->setCurrentSourceRow(linha);
    });
    grade->setCurrentSourceRow(modelo->CurrentRow());
}
