// The commission set-up screens against the in-process stand-in of the
// commission pictures: the payroll layout with a field moved and a width edited, a
// period on the list screen, and the vacations search with its result and
// one absence on the record tab.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntLayoutArquivo.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/client/commissions/AmbienteComissao.h"

namespace {

QImage layoutArquivo()
{
    screens::comissao::ambiente();
    auto* form = ui::createForm<TfrmMntLayoutArquivo>();
    form->show();
    // "TOTAL SALARIO" chosen, the width of "NOME" made 45.
    form->cdsDisponiveis->FindKey({6});
    form->vwDisponiveis->gridWidget()->setCurrentSourceRow(form->cdsDisponiveis->RecNo() - 1);
    form->btnSelecionarClick();
    form->cdsSelecionados->FindKey({3});
    form->cdsSelecionados->Edit();
    form->cdsSelecionados->FieldByName(QStringLiteral("TAMANHO")).SetAsInteger(45);
    form->cdsSelecionados->Post();
    QApplication::processEvents();
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

QImage periodo()
{
    screens::comissao::ambiente();
    auto* form = ui::createForm<TfrmMntPeriodo>();
    form->show();
    dmVazozidizIzovezodazor->cdsPeriodo.Locate(QStringLiteral("COD_PERIODO"), 202512);
    QApplication::processEvents();
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

// A filter-row value that matches no period: the list, the form and the
// navigator all empty, nothing to edit or delete.
QImage periodoFiltroVazio()
{
    screens::comissao::ambiente();
    auto* form = ui::createForm<TfrmMntPeriodo>();
    form->show();
    QLineEdit* celula = form->cxGrdMntPadrao->filterEdit(QStringLiteral("COD_PERIODO"));
    QTest::mouseClick(celula, Qt::LeftButton);
    QTest::keyClicks(celula, QStringLiteral("'%_;--"));
    QTest::keyClick(celula, Qt::Key_Return);
    QApplication::processEvents();
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

// The vacations of the first dealership's salespeople in March 2026.
TfrmMntFerias* feriasProcuradas()
{
    auto* form = ui::createForm<TfrmMntFerias>();
    form->show();
    form->ckbTodos->setChecked(true);
    form->btnProcurarClick();
    return form;
}

QImage feriasResultado()
{
    screens::comissao::ambiente();
    TfrmMntFerias* form = feriasProcuradas();
    QApplication::processEvents();
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

QImage feriasRegistro()
{
    screens::comissao::ambiente();
    TfrmMntFerias* form = feriasProcuradas();
    dmVazozidizIzovezodazor->cdsFerias.Last();
    form->grdResultadoDblClick();
    QApplication::processEvents();
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

const screens::Registration registered[] = {
    {"layout-arquivo", layoutArquivo},
    {"periodos", periodo},
    {"periodos-filtro-vazio", periodoFiltroVazio},
    {"ferias-resultado", feriasResultado},
    {"ferias-registro", feriasRegistro},
};

}  // namespace
