// What the start-up road leaves in the session for the first screens: the
// federated sign-in settings of company 1, which send the login through the
// organisation's account, and the kit's texts in Portuguese, which the print
// preview, the print dialog and the file dialog show.
#include "client/components/dxPrinting.h"
#include "client/session/AzureFederatedAuth.h"
#include "client/shell/TfrmLogin.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PlatformTexts.h"
#include "server/web/FakeIdentityProvider.h"
#include "tests/client/shell/MenuFixture.h"
#include "tests/support/Navegador.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPrintPreviewDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

using server::FakeIdentityProvider;
using shelltest::Road;

const QString Tenant = QStringLiteral("revenda-teste");
const QString ClientId = QStringLiteral("0b1c2d3e-app");

using testsupport::navega;

class InicioFederado : public Road {
protected:
    InicioFederado()
    {
        provedor.listen();
        provedor.setClaims({{QStringLiteral("name"), QStringLiteral("Maria Souza")},
                            {QStringLiteral("unique_name"), QStringLiteral("Maria.Souza@Revenda.com.br")},
                            {QStringLiteral("ipaddr"), QStringLiteral("10.1.2.3")}});
        TAzureFederatedAuth::DefineAutoridade(provedor.authority());
        os::setBrowserCommand(QString());
        os::setDesktopOpener([this](const QUrl& url) {
            ++navegacoes;
            navega(url);
            return true;
        });
        Sql(QStringLiteral("update GER_USUARIO set EMAIL = 'maria.souza@revenda.com.br' where LOGIN = 'ADMIN'"));
        // An update folder without a newer version: the first show goes on to the login.
        QDir().mkpath(conf.file(QStringLiteral("atualizacao")));
        QFile dat(conf.file(QStringLiteral("ConexaoCliente.dat")));
        if (dat.open(QIODevice::Append))
            dat.write(QStringLiteral("[DIRATUALIZACAO]=%1/\r\n").arg(conf.file(QStringLiteral("atualizacao"))).toUtf8());
    }
    ~InicioFederado() override
    {
        os::setDesktopOpener(nullptr);
        TAzureFederatedAuth::DefineAutoridade(QStringLiteral("https://login.microsoftonline.com"));
    }

    FakeIdentityProvider provedor{Tenant, ClientId};
    int navegacoes = 0;
};

// The road reads company 1's row; the first show's login then takes the
// federated branch only when the row says so: the browser goes to the identity
// stand-in, and the login window comes up holding the user found by the
// token's e-mail. Otherwise the window asks for the password as always.
TEST_F(InicioFederado, ACompanySetForFederatedSignInLogsInThroughTheIdentityPlatform)
{
    const QString marcada = QStringLiteral(
        "update GER_EMPRESA set AUTENTICACAO_FEDERADA = '%1', TENANT_ID = 'revenda-teste', "
        "APPLICATION_ID = '0b1c2d3e-app', URL_CALLBACK_WEB = 'https://web.revenda.com.br/retorno', "
        "URL_CALLBACK_DESKTOP = 'http://127.0.0.1:0/retorno', ESCOPO_AUTH_FEDERADA = 'openid profile email' "
        "where EMPRESA = 1; update GER_EMPRESA set AUTENTICACAO_FEDERADA = 'N' where EMPRESA <> 1");
    const struct Caso {
        const char* nome;
        QString sql;
        bool federada;
        QString tenant;  // the settings are read whatever the flag says
    } casos[] = {
        {"company 1 set for it", marcada.arg(QStringLiteral("S")), true, Tenant},
        {"company 1 not set", marcada.arg(QStringLiteral("N")), false, Tenant},
        {"the columns missing", QStringLiteral("alter table GER_EMPRESA drop column AUTENTICACAO_FEDERADA"), false, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(c.sql);
        navegacoes = 0;
        const int tokens = provedor.tokensIssued();
        TfrmMenu& m = janela();
        ASSERT_TRUE(m.FormCreate());
        EXPECT_EQ(Aplicacao->UtilizaAutenticacaoFederada(), c.federada);
        EXPECT_EQ(Aplicacao->Tenand_id(), c.tenant);
        if (c.federada) {
            EXPECT_EQ(Aplicacao->Application_id(), ClientId);
            EXPECT_EQ(Aplicacao->scopo(), QStringLiteral("openid profile email"));
            EXPECT_EQ(Aplicacao->Url_Callback_Desktop(), QStringLiteral("http://127.0.0.1:0/retorno"));
            EXPECT_EQ(Aplicacao->Url_Callback_Web(), QStringLiteral("https://web.revenda.com.br/retorno"));
        }

        frmLogin->ParametrosLinhaComando.clear();
        QString usuario, senha;
        bool dadosVisiveis = false;
        dialogos.expectForm(QStringLiteral("frmLogin"), [&](QDialog*) {
            usuario = frmLogin->edtUsuario->text();
            senha = frmLogin->edtSenha->text();
            dadosVisiveis = frmLogin->pnlDadosUsuario->isVisibleTo(frmLogin);
            return mrCancel;
        });
        m.ExecutaLogin(&m, {}, {}, {}, {});
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(navegacoes, c.federada ? 1 : 0);
        EXPECT_EQ(provedor.tokensIssued() - tokens, c.federada ? 1 : 0);
        EXPECT_EQ(usuario, QStringLiteral("ADMIN"));
        // The federated window holds the found user's password and asks only to confirm.
        EXPECT_EQ(senha.isEmpty(), !c.federada);
        EXPECT_EQ(dadosVisiveis, !c.federada);
        EXPECT_TRUE(m.encerrar());  // the cancelled login ends the program
        menu.reset();
    }
}

// ---------------------------------------------------------------------------
// The kit's texts

// Every text a dialog shows: title, labels, buttons, group boxes, actions and
// their tips, without accelerator marks and trailing colons.
QStringList textos(QWidget* janela)
{
    QStringList t{janela->windowTitle()};
    for (auto* l : janela->findChildren<QLabel*>())
        t << l->text();
    for (auto* b : janela->findChildren<QAbstractButton*>())
        t << b->text() << b->toolTip();
    for (auto* g : janela->findChildren<QGroupBox*>())
        t << g->title();
    for (auto* a : janela->findChildren<QAction*>())
        t << a->text() << a->toolTip();
    QStringList limpos;
    for (QString s : t) {
        s.remove(QLatin1Char('&'));
        while (s.endsWith(QLatin1Char(':')))
            s.chop(1);
        if (!s.trimmed().isEmpty())
            limpos << s.trimmed();
    }
    return limpos;
}

// The English texts Qt's and the kit's dialogs show when nobody translated them.
const char* const Ingles[] = {"Print Preview", "Zoom out", "Zoom in", "Print", "Page setup", "Fit width", "Fit page",
                              "First page", "Last page", "Next page", "Previous page", "Portrait", "Landscape",
                              "Printer", "Properties", "Output file", "Cancel", "Options", "Look in", "File name",
                              "Files of type", "Save", "Save As", "Export to PDF"};

void semIngles(const QStringList& t, const char* onde)
{
    for (const char* e : Ingles)
        EXPECT_FALSE(t.contains(QString::fromLatin1(e))) << onde << ": \"" << e << "\" in " << t.join(u'|').toStdString();
}

// The dialog that comes up modal next: its texts, then it is closed.
void olhaProximoModal(QStringList& vistos)
{
    QTimer::singleShot(0, [&vistos] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        vistos = textos(modal);
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
    });
}

// The start-up builds the session, and with it every dialog the screens open
// afterwards speaks Portuguese: the grid's print preview, the print dialog its
// Print command opens, and the export's file dialog of the real dialog service.
TEST_F(Road, AfterTheStartUpThePreviewPrintAndFileDialogsSpeakPortuguese)
{
    // No session of this process left its texts behind: English and Qt's own.
    delete ui::useQtPortugueseTranslations();
    ui::resetPlatformTexts();
    TfrmMenu& m = janela();
    ASSERT_TRUE(m.FormCreate());

    ui::GridWidget grade;
    TdxComponentPrinter impressora;
    TdxGridReportLink* link = impressora.AddLink(&grade);
    QStringList previa, impressao;
    dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog* d) {
        previa = textos(d);
        for (QAction* a : d->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Imprimir")) {
                olhaProximoModal(impressao);
                a->trigger();
            }
        return mrCancel;
    });
    link->Preview(&m);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(previa.value(0), QStringLiteral("Visualização de Impressão"));
    for (const char* pt : {"Reduzir", "Ampliar", "Imprimir", "Configurar Página", "Retrato", "Paisagem"})
        EXPECT_TRUE(previa.contains(QString::fromUtf8(pt))) << pt << " in " << previa.join(u'|').toStdString();
    semIngles(previa, "preview");
    ASSERT_FALSE(impressao.isEmpty()) << "the preview's Print opened no dialog";
    semIngles(impressao, "print");

    ui::QtDialogService qt;
    ui::setDialogService(&qt);
    const auto volta = qScopeGuard([this] { ui::setDialogService(&dialogos); });
    QStringList arquivo;
    olhaProximoModal(arquivo);
    ui::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Exportar");
    pedido.filter = QStringLiteral("Arquivo XLS|*.xls");
    pedido.fileName = exe.file(QStringLiteral("resultado.xls"));
    EXPECT_EQ(ui::saveFileDialog(pedido), QString());
    for (const char* pt : {"Procurar em", "Salvar", "Cancelar"})
        EXPECT_TRUE(arquivo.contains(QString::fromUtf8(pt))) << pt << " in " << arquivo.join(u'|').toStdString();
    semIngles(arquivo, "file");
}

}  // namespace
