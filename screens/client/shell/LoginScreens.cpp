// The login dialog, plain and with federated sign-in, and the password change
// dialog with its strength meter at each level.
#include "client/components/TDatePicker.h"
#include "client/session/uAplicacao.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMntSenha.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "client/general/udmGeral.h"
#include "client/session/udmConexao.h"
#include "db/DemoData.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmGeralServer.h"

namespace {

// A small demo database served in-process, with a session connected to it:
// the password dialog reads the dealership's password rules when shown.
struct DemoConectada {
    QTemporaryDir dir;
    std::unique_ptr<server::AppServer> servidor;
    TAplicacao apl;
    std::unique_ptr<TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;

    DemoConectada()
    {
        const QString banco = dir.filePath(QStringLiteral("demo.db"));
        zeltdb::DemoOptions o;
        o.documents = 50;
        zeltdb::createDemoDatabase(banco, o);
        server::ServerConfig config;
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.sql = server::oracleFactory(banco);
        server::ServerClassRegistry classes;
        server::registerStandardClasses(classes);
        server::registerTAplicacaoServer(classes);
        server::registerTdmGeralServer(classes);
        servidor = std::make_unique<server::AppServer>(config, classes);
        QString erro;
        if (!servidor->start(&erro))
            throw Exception(erro);
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(servidor->port()));
        conexao = std::make_unique<TdmConexao>(&apl);
        conexao->AtribuiConexao();
        geral = std::make_unique<TdmGeral>(conexao.get(), &apl);
        apl.SetUsuario(1);
    }
};

DemoConectada& demo()
{
    static DemoConectada d;
    return d;
}

QImage login(bool federado)
{
    TAplicacao apl;
    apl.SetUtilizaAutenticacaoFederada(federado);
    std::unique_ptr<TfrmLogin> frm(ui::createForm<TfrmLogin>(nullptr, nullptr, &apl));
    frm->ParametrosLinhaComando.clear();
    frm->lblVersoes->setText(QStringLiteral("V 5.19"));
    frm->dtpData->SetDate(EncodeDate(2026, 4, 15));
    frm->edtUsuario->setText(QStringLiteral("ADMIN"));
    frm->edtSenha->setText(QStringLiteral("ADMIN123"));
    frm->FormShow();
    return ui::grabWidget(frm.get());
}

QImage loginSimples() { return login(false); }
QImage loginFederado() { return login(true); }

QImage senha(const char* nova)
{
    DemoConectada& d = demo();
    std::unique_ptr<TfrmMntSenha> frm(ui::createForm<TfrmMntSenha>(nullptr, d.conexao.get(), &d.apl, d.geral.get()));
    frm->edtSenhaAtual->setText(QStringLiteral("ADMIN123"));
    frm->edtNovaSenha->setText(QString::fromLatin1(nova));
    frm->edtConfirmacao->setText(QString::fromLatin1(nova));
    return ui::grabWidget(frm.get());
}

QImage senhaFraca() { return senha("abc123"); }
QImage senhaMedia() { return senha("Abcdefg1"); }
QImage senhaForte() { return senha("Abcdef#1"); }

const screens::Registration registered[] = {
    {"login", loginSimples},
    {"login-federado", loginFederado},
    {"senha-fraca", senhaFraca},
    {"senha-media", senhaMedia},
    {"senha-forte", senhaForte},
};

}  // namespace
