// The commission set-up screens against an in-process stand-in on a fresh
// demo database: the payroll layout with a field moved and a width edited, a
// period on the list screen, and the vacations search with its result and
// one absence on the record tab.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntLayoutArquivo.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"
#include "db/DemoData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"
#include "tests/client/session/ServidorFixture.h"

namespace {

// The stand-in on a demo database and a client logged into company 1,
// dealership 1, published as the process's session, connection and data module.
class Bancada {
public:
    Bancada()
    {
        const QString banco = dir_.filePath(QStringLiteral("demo.db"));
        zeltdb::DemoOptions opcoes;
        opcoes.seed = 7;
        opcoes.documents = 300;
        zeltdb::createDemoDatabase(banco, opcoes);
        servidor_ = teste::IniciaServidorBanco(banco, server::registerTdmVazozidizIzovezodazorServer);
        apl_.SetBancoDados(QStringLiteral("DATASNAP"));
        apl_.SetDataBase(QStringLiteral("127.0.0.1"));
        apl_.SetPorta(QString::number(servidor_->port()));
        conexao_.AtribuiConexao();
        apl_.SetEmpresa(1);
        apl_.SetRevenda(1);
        apl_.SetUsuario(1);
        apl_.SetNomeEmpresa(QStringLiteral("ZELT MOTORS"));
        apl_.SetRazaoSocial(QStringLiteral("ZELT MOTORS CENTRO LTDA"));
        Aplicacao = &apl_;
        dmConexao = &conexao_;
        // The key edits read their lists through the server, as after a login.
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        RemoteServerGlobal = &conexao_.DSProviderdmConexao;
        dm_ = std::make_unique<TdmVazozidizIzovezodazor>(&conexao_, &apl_);
        dmVazozidizIzovezodazor = dm_.get();
    }
    ~Bancada()
    {
        dmVazozidizIzovezodazor = nullptr;
        dm_.reset();
        TecnologiaGlobal.clear();
        RemoteServerGlobal = nullptr;
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }
    TAplicacao& apl() { return apl_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<server::AppServer> servidor_;
    TAplicacao apl_;
    TdmConexao conexao_{&apl_};
    std::unique_ptr<TdmVazozidizIzovezodazor> dm_;
};

QImage layoutArquivo()
{
    Bancada bancada;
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
    Bancada bancada;
    auto* form = ui::createForm<TfrmMntPeriodo>();
    form->show();
    dmVazozidizIzovezodazor->cdsPeriodo.Locate(QStringLiteral("COD_PERIODO"), 202512);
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
    Bancada bancada;
    TfrmMntFerias* form = feriasProcuradas();
    QApplication::processEvents();
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

QImage feriasRegistro()
{
    Bancada bancada;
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
    {"ferias-resultado", feriasResultado},
    {"ferias-registro", feriasRegistro},
};

}  // namespace
