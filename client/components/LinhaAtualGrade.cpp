#include "client/components/LinhaAtualGrade.h"

#include <QItemSelectionModel>
#include <QTableView>

#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

void components::acompanhaLinhaAtual(ui::GridWidget* grade, TDataSetTableModel* modelo, QObject* contexto)
{
    QObject::connect(grade->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, contexto, [grade, modelo] {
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
