// The audit-log query, the extra movements and the user permissions screens
// against an in-process stand-in on a small demo database: a search run, a
// record on the maintenance page and a log entry expanded.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include "client/commissions/ConsultaLogSistema.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntPermissoes.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridVKR.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"
#include "db/DemoData.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/StdControls.h"
#include "screens/ScreenRegistry.h"
#include "screens/client/commissions/AmbienteComissao.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"

namespace {

using comissaoscreens::ambiente;

// Each picture function here builds a form, brings it to the state to be shown by calling its
// handlers directly, and hands it to this template, which draws it and frees it. The helpers that
// run a search return a raw pointer, so the form belongs to the caller until it is passed on. The
// pointer must not be used after this call.
template <class T>
QImage grava(T* tela)
{
    // Pending layout and paint events have to run first, or the picture could miss the last
    // changes made to the form.
    QCoreApplication::processEvents();
    const QImage img = ui::grabWidget(tela);
    delete tela;
    return img;
}

// Runs the log search for 1 to 31 March 2025 and returns the open form, which the caller must pass
// to grava to have it freed.
TfrmConsultaLogSistema* logDeMarco()
{
    ambiente();
    auto* tela = ui::createForm<TfrmConsultaLogSistema>();
    tela->resize(900, 560);
    tela->show();
    tela->edtDataConsulta->SetDate(EncodeDate(2025, 3, 1));
    tela->edtDataConsultaFim->SetDate(EncodeDate(2025, 3, 31));
    tela->btnProcurar1Click();
    return tela;
}

QImage consultaLogResultado()
{
    TfrmConsultaLogSistema* tela = logDeMarco();
    ui::GridWidget* grade = tela->vwResultado->gridWidget();
    // The scheme's renaming expanded: its changed columns under it.
    tela->cdsPvLog->Locate(QStringLiteral("TABELA;TIPO"), QVariantList{QStringLiteral("MCC_COMISSAO"), QStringLiteral("Alteração")});
    // RecNo counts from 1 and the grid's source rows from 0, so record 3 is source row 2; the
    // model then gives the row where that record is displayed.
    const int linha = grade->model()->displayRowOfSource(tela->cdsPvLog->RecNo() - 1);
    // A negative row means the record is not on display, and the picture is then taken with
    // nothing expanded.
    if (linha >= 0)
        grade->model()->setExpanded(linha, true);
    return grava(tela);
}

// Locate moves the dataset's cursor to the deletion entry before the page changes, so that the
// maintenance page has that record as the current one.
QImage consultaLogRegistro()
{
    TfrmConsultaLogSistema* tela = logDeMarco();
    tela->cdsPvLog->Locate(QStringLiteral("TABELA;TIPO"), QVariantList{QStringLiteral("MCC_COMISSAO_REGRA"), QStringLiteral("Exclusão")});
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    return grava(tela);
}

// The period is typed as year and month, as in 202501, and tipo is the index in the radio group,
// where -1 leaves no option chosen.
TfrmMntMovimento* movimentosDe(const QString& periodo, int tipo)
{
    ambiente();
    auto* tela = ui::createForm<TfrmMntMovimento>();
    tela->resize(860, 560);
    tela->show();
    tela->edtRevendaCon->setText(QStringLiteral("1.1"));
    tela->edtPeriodoCon->setText(periodo);
    tela->rgMovVendedor->setItemIndex(tipo);
    tela->btnProcurarClick();
    return tela;
}

QImage movimentoResultado() { return grava(movimentosDe(QStringLiteral("202501"), -1)); }

QImage movimentoRegistro() { return grava(movimentosDe(QStringLiteral("202502"), 1)); }

// The dates are filled in after the search has run, so they show in the filter without having
// narrowed the result.
QImage movimentoFiltro()
{
    TfrmMntMovimento* tela = movimentosDe(QStringLiteral("202501"), 1);
    tela->pgePrincipal->setCurrentWidget(tela->tabConsulta);
    tela->pgeConsulta->setCurrentWidget(tela->tabFiltro);
    tela->edtDataIniCon->SetDate(EncodeDate(2025, 1, 1));
    tela->edtDataFimCon->SetDate(EncodeDate(2025, 1, 31));
    return grava(tela);
}

QImage permissoes()
{
    ambiente();
    auto* tela = ui::createForm<TfrmMntPermissoes>();
    tela->show();
    return grava(tela);
}

const screens::Registration registered[] = {
    {"consulta-log-sistema-resultado", consultaLogResultado},
    {"consulta-log-sistema-registro", consultaLogRegistro},
    {"mnt-movimento-filtro", movimentoFiltro},
    {"mnt-movimento-resultado", movimentoResultado},
    {"mnt-movimento-registro", movimentoRegistro},
    {"mnt-permissoes", permissoes},
};

}  // namespace
