#pragma once
// The commission screens against the in-process stand-in on a copy of the demo
// database: the commission and general-functions server modules, a client
// (session of company 1, dealership 1, user 1 on the Oracle dialect,
// connection module, commission and general-functions modules) published as
// the process's, the components in the application-server mode, and the
// scripted dialogs.
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "client/components/FindRegistro.h"
#include "client/components/ServicosTelaBase.h"
#include "client/components/cxDBGridVKR.h"
#include "client/functions/udmFuncoesGerais.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Skins.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "tests/client/commissions/ClienteProcessoFixture.h"
#include "tests/client/commissions/ComissaoFixture.h"

class TfrmMntFormulaComissao;

namespace comissao {

// A key picker's dialog answered as a user who finds what no row holds and
// clicks OK; only that click may end the dialog.
inline std::function<TModalResult(QDialog*)> okSemLinhaVisivel(const QString& busca)
{
    return [busca](QDialog* d) {
        d->show();
        ui::GridWidget* grade = d->findChild<TfrmFindRegistro*>()->cxgrdbtblvwConsulta->gridWidget();
        QTest::keyClicks(grade->findEdit(), busca);
        grade->applyPendingFind();
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        return mrCancel;
    };
}

// The dark skin of the program's skin library on the whole program for as
// long as it lives.
struct SkinEscura {
    TdxSkinController controle{QStringLiteral("UserSkin")};
    SkinEscura()
    {
        ui::setSkinLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/Skins.so"));
        QStringList skins;
        AssignSkins(skins);
        QString recurso;
        for (const QString& s : skins)
            if (s.startsWith(QStringLiteral("Grafite=")))
                recurso = s.mid(8);
        const TResourceStream dados(ExportHandle(), recurso, QStringLiteral("DXSKINS"));
        dxSkinsUserSkinLoadFromStream(dados.Bytes(), QStringLiteral("Grafite"));
        controle.SetUseSkins(true);
    }
    ~SkinEscura()
    {
        controle.SetUseSkins(false);
        ui::setSkinLibraryPath(QString());
    }
};

class TelaComissao : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) {
        server::registerTdmVazozidizIzovezodazorServer(r);
        server::registerTdmFuncoesGeraisServer(r);
    });
    testsupport::DialogScript dialogos;
    Cliente cliente{servidor->port()};
    TdmVazozidizIzovezodazor& dm = *cliente.dm;
    TdmConexao& conexao = cliente.conexao;
    TAplicacao& apl = cliente.apl;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::optional<ClienteProcesso> publicado;
    QStringList defaultsGravados;    // "container/compose" of each GravaDefault
    QStringList defaultsRestaurados;  // container of each RestauraDefault

    void SetUp() override
    {
        apl.SetUsuario(1);
        apl.SetNomeEmpresa(QStringLiteral("ZELT MOTORS"));
        apl.SetRazaoSocial(QStringLiteral("ZELT MOTORS CENTRO LTDA"));
        apl.SetNomeUsuario(QStringLiteral("ADMINISTRADOR"));
        Aplicacao = &apl;
        dmConexao = &conexao;
        funcoes = std::make_unique<TdmFuncoesGerais>(&conexao, &apl);
        publicado.emplace(apl, conexao, &dm, funcoes.get());
        components::ServicosTela& s = components::servicosTela();
        s.gravaDefault = [this](QObject*, QObject* container, bool compor) {
            defaultsGravados << container->objectName() + (compor ? QStringLiteral("/true") : QStringLiteral("/false"));
        };
        s.restauraDefault = [this](QObject*, QObject* container) { defaultsRestaurados << container->objectName(); };
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        components::servicosTela().gravaDefault = nullptr;
        components::servicosTela().restauraDefault = nullptr;
        publicado.reset();
        funcoes.reset();
    }

    int Conta(const QString& sql) { return cliente.Conta(sql); }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }
    // A screen of kind `Tela` on the test's data module, shown and made the
    // active window.
    template <class Tela>
    std::unique_ptr<Tela> mostraTela()
    {
        Tela* tela = nullptr;
        if constexpr (std::is_same_v<Tela, TfrmMntFormulaComissao>)
            tela = ui::createForm<Tela>(&dm);
        else
            tela = ui::createForm<Tela>(nullptr, &dm);
        tela->show();
        tela->activateWindow();
        QApplication::setActiveWindow(tela);
        return std::unique_ptr<Tela>(tela);
    }
    // Runs what a close left for later (the deletion of a closed screen).
    static void liberaFechadas()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// One screen of kind `Tela` on the commission module, shown and made the
// active window (focus events reach it as under a real display).
template <class Tela>
class TelaAberta : public TelaComissao {
protected:
    Tela* tela = nullptr;

    void SetUp() override
    {
        TelaComissao::SetUp();
        tela = ui::createForm<Tela>(&dm);
        tela->show();
        tela->activateWindow();
        QApplication::setActiveWindow(tela);
    }
    void TearDown() override
    {
        delete tela;
        TelaComissao::TearDown();
    }
};

}  // namespace comissao
