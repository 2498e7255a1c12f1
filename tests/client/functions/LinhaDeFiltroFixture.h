#pragma once
// The pick-list window answered through the filter row, as the user narrows
// its rows before "Todos" or "Nenhum".
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "client/components/BuscaUmRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Grid.h"
#include "tests/support/DialogScript.h"

namespace teste {

// Answers the next pick-list window: `filtro` typed in the filter-row cell of
// `campo` (leaving `linhas` rows), `busca` in the find panel, then `botao`
// ("Todos" or "Nenhum") and OK.
inline void marcaPelaLinhaDeFiltro(testsupport::DialogScript& dialogos, const QString& campo, const QString& filtro,
                                   int linhas, QPushButton* TfrmBuscaUmRegistro::*botao, const QString& busca = QString())
{
    dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [=](QDialog* d) {
        auto* f = d->findChild<TfrmBuscaUmRegistro*>();
        if (!f)
            return mrNone;
        d->setAttribute(Qt::WA_DontShowOnScreen);
        d->show();
        ui::GridWidget* grade = f->cxgrdtvConsulta->gridWidget();
        QLineEdit* celula = grade->filterEdit(campo);
        EXPECT_NE(celula, nullptr);
        if (!celula)
            return mrNone;
        QTest::keyClicks(celula, filtro);
        EXPECT_EQ(grade->model()->displayRowCount(), linhas);
        QTest::keyClicks(grade->findEdit(), busca);
        QTest::mouseClick(f->*botao, Qt::LeftButton);
        QTest::mouseClick(f->btnOk, Qt::LeftButton);
        return f->modalResult();
    });
}

}  // namespace teste
