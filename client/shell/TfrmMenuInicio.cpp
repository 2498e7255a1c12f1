// The main window's start-up road, first show and shutdown.
#include "client/shell/TfrmMenu.h"

#include "client/billing/udmFaturamento.h"
#include "client/billing/udmFaturamento2.h"
#include "client/billing/udmVeiculoCompartilhado.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/session/uArquivosInicio.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TfrmLogin.h"
#include "client/utils/Listas.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

bool TfrmMenu::FormCreate()
{
    dmComissoesCriado = false;
    lstMenus = std::make_unique<TIntList>();
    lstPossuiTodosFilhos = std::make_unique<TIntList>();

    TFormatSettings& formatos = FormatSettings();
    formatos.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    formatos.DateSeparator = u'/';
    formatos.ShortTimeFormat = QStringLiteral("HH:mm:ss");
    formatos.TimeSeparator = u':';

    aplicacao_ = std::make_unique<TAplicacao>();
    Aplicacao = aplicacao_.get();
    Aplicacao->RegistraVerificacoes();
    conexao_ = std::make_unique<TdmConexao>(Aplicacao);
    dmConexao = conexao_.get();

    Aplicacao->SetIP(os::localIP());

    if (!AbriArqIni(*Aplicacao) || !AbriArqDat(*Aplicacao) || !VersaoOk()) {
        pedeEncerramento();
        setWindowState(windowState() | Qt::WindowMaximized);
        return false;
    }

    try {
        dmConexao->AtribuiConexao();
    } catch (const std::exception&) {
        ui::messageDialog(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."), mtError, {mbOK});
        pedeEncerramento();
        return false;
    }

    // The modules, the connection check and the preparations after it run
    // only while the connection holds: a failed check has shown its own
    // message, and nothing more runs on a dead connection.
    const bool ok = ui::guarded([this] {
        if (criaModulos())
            return;
        pedeEncerramento();
    });
    if (!ok)
        pedeEncerramento();
    setWindowState(windowState() | Qt::WindowMaximized);
    return !encerrar_;
}

bool TfrmMenu::criaModulos()
{
    geral_ = std::make_unique<TdmGeral>(dmConexao, Aplicacao);
    dmGeral = geral_.get();
    login_ = std::make_unique<TfrmLogin>();
    frmLogin = login_.get();
    funcoes_ = std::make_unique<TdmFuncoesGerais>(dmConexao, Aplicacao);
    dmFuncoesGerais = funcoes_.get();
    dmFuncoesGerais->setCallbackMensagem(general::encaminhaCallbackGeral());
    geralBD_ = std::make_unique<TdmGeralBD>(dmConexao, Aplicacao, dmGeral);
    dmGeralBD = geralBD_.get();

    if (!dmGeral->ConexaoOK() || !VersaoBDValida())
        return false;
    dmGeralBD->PreparaCampos();
    dmFuncoesGerais->VerificaNLSLang();
    return true;
}

void TfrmMenu::pedeEncerramento()
{
    encerrar_ = true;
    // The loop stops as soon as it runs (or at once when it already runs).
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// First show

void TfrmMenu::showEvent(QShowEvent* e)
{
    ui::MdiMainWindow::showEvent(e);
    if (mostrado_)
        return;
    mostrado_ = true;
    ui::guarded([this] { FormShow(); });
    // Whatever kept the login from succeeding (its refusal, its cancel, any
    // fault on the way) ends the program: nobody works without a login.
    if (!logado_ && !encerrar_)
        pedeEncerramento();
    FormPaint();
}

void TfrmMenu::FormShow()
{
    LabVersao->setText(QStringLiteral("Versão ") + FormatFloat(QStringLiteral("0.00"), 1.01).replace(QLatin1Char(','), QLatin1Char('.')));
    ExecutaLogin(this, QString(), QString(), QString(), QString());
    if (encerrar_)
        return;
    setWindowState(windowState() | Qt::WindowMaximized);
    buscaTipoUsuario();
}

void TfrmMenu::ExecutaLogin(QObject* Sender, const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                            const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico)
{
    Q_UNUSED(Sender);
    if (VerificaAtualizacao()) {
        pedeEncerramento();
        return;
    }
    const bool troca = logado_;
    const TAplicacao::TRetrato anterior = Aplicacao->Retrato();
    if (loginAceito(UsuarioLoginAutomatico, SenhaLoginAutomatico, EmpresaLoginAutomatico, RevendaLoginAutomatico)) {
        logado_ = true;
        preencheBarra();
        return;
    }
    if (!troca) {
        pedeEncerramento();
        return;
    }
    // A change of login that does not succeed keeps the user who was logged
    // in, with the session as it was before the attempt.
    ui::guarded([&anterior] { Aplicacao->Restaura(anterior); });
}

bool TfrmMenu::loginAceito(const QString& usuario, const QString& senha, const QString& empresa, const QString& revenda)
{
    // Only the login's own yes is a success: a refusal, a cancel and any
    // exception (shown here) are a no.
    bool aceito = false;
    ui::guarded([&] { aceito = frmLogin->LogaUsuario(usuario, senha, empresa, revenda); });
    return aceito;
}

void TfrmMenu::spbTrocaLoginClick()
{
    ExecutaLogin(this, QString(), QString(), QString(), QString());
}

QString TfrmMenu::textoEmpresaRevenda() const
{
    return QStringLiteral("Empresa/Revenda [%1.%2] - %3")
        .arg(Aplicacao->Empresa())
        .arg(Aplicacao->Revenda())
        .arg(Aplicacao->RazaoSocial());
}

void TfrmMenu::preencheBarra()
{
    barAmbiente->setPanelText(0, DateToStr(Aplicacao->DataProcessamento()));
    barAmbiente->setPanelText(1, QStringLiteral("Usuário: ") + Aplicacao->LoginUsuario());
    barAmbiente->setPanelText(2, QString());
    barAmbiente->setPanelText(3, QString());
    barAmbiente->setPanelText(4, textoEmpresaRevenda());
}

void TfrmMenu::buscaTipoUsuario()
{
    const int usuario = Aplicacao->Usuario();
    if (dmGeral->PermissaoFuncao(usuario, 197)) {
        sPbTipoUsuario = QStringLiteral("A");
        return;
    }
    sPbTipoUsuario.clear();
    if (!dmVazozidizIzovezodazor)
        return;
    TClientDataSet& aux = dmVazozidizIzovezodazor->cdsAuxiliar;
    aux.Close();
    aux.CommandText = QStringLiteral("select STATUS from GER_USUARIO where USUARIO = ") + QString::number(usuario);
    aux.Open();
    const QString status = aux.IsEmpty() ? QString() : aux.FieldByName(QStringLiteral("STATUS")).AsString();
    aux.Close();
    if (status == u"G" || status == u"U")
        sPbTipoUsuario = status;
}

// ---------------------------------------------------------------------------
// Shutdown

void TfrmMenu::closeEvent(QCloseEvent* e)
{
    ui::MdiMainWindow::closeEvent(e);
    if (!e->isAccepted() || fechado_)
        return;
    TCloseAction acao = caFree;
    FormClose(acao);
    fechado_ = true;
}

void TfrmMenu::FormClose(TCloseAction& Action)
{
    Q_UNUSED(Action);
    tmrMonitorando.stop();
    if (dmConexao)
        dmConexao->SQLMonitor1.Active = false;
    // Only a logged-in user holds this station: before a login the user code
    // is 0 and the statement would free another session's hold.
    if (!dmGeral || !Aplicacao || !Aplicacao->JaLogou)
        return;
    TSQLDataSetZelt& sds = dmGeral->sdsAAux;
    try {
        sds.Close();
        sds.CommandText = QStringLiteral(" update ger_usuario  set IP = null  where usuario = ") +
                          QString::number(Aplicacao->Usuario()) + QStringLiteral(" and   IP = ") + QuotedStr(Aplicacao->IP());
        sds.ExecSQL();
    } catch (const std::exception&) {
        // The station's hold is cleared at the next login anyway.
    }
    sds.Close();
}

void TfrmMenu::FormDestroy()
{
    // The screens go first: they read the modules while they close.
    for (QMdiSubWindow* sw : mdiArea()->subWindowList())
        delete sw;
    for (QObject* o : findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* f2 = qobject_cast<TdmFaturamento2*>(o)) {
            if (dmFaturamento2 == f2)
                dmFaturamento2 = nullptr;
            delete o;
        } else if (auto* f = qobject_cast<TdmFaturamento*>(o)) {
            if (dmFaturamento == f)
                dmFaturamento = nullptr;
            delete o;
        } else if (auto* v = qobject_cast<TdmVeiculoCompartilhado*>(o)) {
            if (dmVeiculoCompartilhado == v)
                dmVeiculoCompartilhado = nullptr;
            delete o;
        }
    }
    lstMenus.reset();
    lstPossuiTodosFilhos.reset();
    const auto solta = [](auto*& global, auto& dono) {
        if (dono && global == dono.get())
            global = nullptr;
        dono.reset();
    };
    solta(dmGeralBD, geralBD_);
    solta(dmFuncoesGerais, funcoes_);
    solta(frmLogin, login_);
    solta(dmGeral, geral_);
    solta(dmConexao, conexao_);
    solta(Aplicacao, aplicacao_);
}
