/*
 * Runs the login dialog and fills the session with whoever gets in. LogaUsuario takes the user
 * from its caller, the command line, the browser sign-in or the keyboard, and each of these routes
 * ends in btnOkClick, which makes the checks in a fixed order. Success is modalResult mrOk;
 * bPbEncerra marks a login that ended without one and is not to be tried again. User data flows
 * from the cdsUsuario row into the session object before the dealership look-ups, which read it
 * from there. While the browser wait runs, federada_ is set and both OK and Cancel behave
 * differently.
 */
#include "client/shell/TfrmLogin.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/components/TDatePicker.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/general/ServicosGeral.h"
#include "client/general/udmGeral.h"
#include "client/session/AzureFederatedAuth.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/shell/BotoesDialogo.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TdmSenhaFrm.h"
#include "client/shell/TfrmMntSenha.h"
#include "client/utils/uLogProcessos.h"
#include "client/utils/uMensagem.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Formats.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Controls.h"

TfrmLogin* frmLogin = nullptr;

namespace {

// Shown for an unknown user and for a wrong password alike, so without a token the message does
// not tell which of the two failed.
const QString kUsuarioOuSenhaInvalida = QStringLiteral("Usuário ou senha inválida.");
// The characters of a user's login the user table keeps.
constexpr int kTamanhoUsuario = 15;

// Makes a brand logo label that starts hidden; FormShow reveals the one that matches the session.
// The parent widget owns it.
QLabel* logo(QWidget* pai, const char* nome)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setVisible(false);
    return l;
}

// A text as a JSON string, quotes and escapes included.
QString textoJson(const QString& s)
{
    // The text is serialised as a one-element array and the two brackets are cut off: a"b gives
    // ["a\"b"], of which "a\"b" is kept with its quotes.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

}  // namespace

// The four pointers may be null; the accessors below then fall back to the global objects. The
// widgets belong to the form through their Qt parents, so nothing here is deleted by hand.
TfrmLogin::TfrmLogin(QWidget* parent, TdmConexao* conexao, TAplicacao* apl, TdmGeral* geral, TdmFuncoesGerais* funcoes)
    : ui::Form(parent), conexao_(conexao), apl_(apl), geral_(geral), funcoes_(funcoes)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Identificação "));
    // The program name is dropped, so index 0 is the first real argument; LogaUsuario counts on
    // this when it looks for exactly two.
    ParametrosLinhaComando = QCoreApplication::arguments().mid(1);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 120);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("background-color: #1f3c73; color: white; font: bold 22pt;"));
    Image1->setText(QStringLiteral("Z"));
    imgZelt = new QLabel(QStringLiteral("Zelt DMS"), this);
    imgZelt->setObjectName(QStringLiteral("imgZelt"));
    imgZelt->setStyleSheet(QStringLiteral("color: #1f3c73; font: bold 14pt;"));
    lblVersoes = new QLabel(this);
    lblVersoes->setObjectName(QStringLiteral("lblVersoes"));

    pnlVW = new QWidget(this);
    pnlVW->setObjectName(QStringLiteral("pnlVW"));
    pnlVW->setFixedSize(120, 120);
    pnlVW->setVisible(false);
    auto* marcas = new QVBoxLayout(pnlVW);
    imgVW = logo(pnlVW, "imgVW");
    imgHPE = logo(pnlVW, "imgHPE");
    imgMit = logo(pnlVW, "imgMit");
    imgSuz = logo(pnlVW, "imgSuz");
    imgToyota = logo(pnlVW, "imgToyota");
    imgVelmarin = logo(pnlVW, "imgVelmarin");
    for (QLabel* l : {imgVW, imgHPE, imgMit, imgSuz, imgToyota, imgVelmarin})
        marcas->addWidget(l);

    dtpData = new TDatePicker(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    // The user and password fields sit in a panel of their own, captions included, so that the
    // federated login can hide them in one call.
    pnlDadosUsuario = new QWidget(this);
    pnlDadosUsuario->setObjectName(QStringLiteral("pnlDadosUsuario"));
    edtUsuario = new QLineEdit(pnlDadosUsuario);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    // A name pasted longer than the user table keeps is refused whole, never cut.
    ui::limitCharacters(edtUsuario, kTamanhoUsuario, true);
    ui::keepUpperCase(edtUsuario);
    edtSenha = new QLineEdit(pnlDadosUsuario);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    auto* dados = new QGridLayout(pnlDadosUsuario);
    dados->setContentsMargins(0, 0, 0, 0);
    dados->addWidget(new QLabel(QStringLiteral("Usuário"), pnlDadosUsuario), 0, 0);
    dados->addWidget(edtUsuario, 0, 1);
    dados->addWidget(new QLabel(QStringLiteral("Senha"), pnlDadosUsuario), 1, 0);
    dados->addWidget(edtSenha, 1, 1);

    // Fills btnOk and btnCancelar, so it has to run before the connects at the end of the
    // constructor use them.
    QHBoxLayout* botoes = shell::criaBotoesOkCancelar(this, btnOk, btnCancelar);

    auto* campos = new QGridLayout;
    lblData = new QLabel(QStringLiteral("Data (247)"), this);
    lblData->setObjectName(QStringLiteral("lblData"));
    campos->addWidget(lblData, 0, 0);
    campos->addWidget(dtpData, 0, 1);
    campos->addWidget(pnlDadosUsuario, 1, 0, 1, 2);
    // Takes the row under the user panel and stays hidden until mostraEspera swaps it with the
    // date and the OK button.
    lblAguardaNavegador = new QLabel(QStringLiteral("Aguardando a identificação no navegador. Para desistir, clique em Cancelar."),
                                     this);
    lblAguardaNavegador->setObjectName(QStringLiteral("lblAguardaNavegador"));
    lblAguardaNavegador->setWordWrap(true);
    lblAguardaNavegador->setVisible(false);
    campos->addWidget(lblAguardaNavegador, 2, 0, 1, 2);
    auto* direita = new QVBoxLayout;
    direita->addWidget(imgZelt);
    direita->addLayout(campos);
    direita->addStretch();
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Image1);
    esquerda->addWidget(pnlVW);
    esquerda->addWidget(lblVersoes);
    esquerda->addStretch();
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda);
    corpo->addLayout(direita, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo);
    layout->addLayout(botoes);
    setFixedSize(400, 220);

    // One handler serves the date, user and password fields: Enter in any of the three presses OK.
    const ui::KeyDownHandler enter = [this](QWidget*, int& key, Qt::KeyboardModifiers shift) { dtpDataKeyDown(key, shift); };
    for (QWidget* w : {static_cast<QWidget*>(dtpData), static_cast<QWidget*>(edtUsuario), static_cast<QWidget*>(edtSenha)})
        ui::setOnKeyDown(w, enter);
    // A click goes through okClicado and its guard. LogaUsuario calls btnOkClick directly instead,
    // so there an exception travels on to its caller.
    connect(btnOk, &QPushButton::clicked, this, [this] { okClicado(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnCancelarClick(); }); });
}

TfrmLogin::~TfrmLogin() = default;

// The global is read at each call and not stored, so it may be created after the dialog, but it
// must exist by the time this is used with no injected object. The next three accessors work the
// same way.
TdmConexao& TfrmLogin::conexao() const
{
    return conexao_ ? *conexao_ : *dmConexao;
}

TAplicacao& TfrmLogin::session() const
{
    return apl_ ? *apl_ : *Aplicacao;
}

TdmGeral& TfrmLogin::geral() const
{
    return geral_ ? *geral_ : *dmGeral;
}

TdmFuncoesGerais& TfrmLogin::funcoes() const
{
    return funcoes_ ? *funcoes_ : *dmFuncoesGerais;
}

// Tries the routes in order: user given by the caller, user on the command line, browser sign-in,
// typed login. The first that applies decides the result. True means the OK step accepted the
// user; the first two routes never open the dialog, so a refusal there comes back as false at
// once.
bool TfrmLogin::LogaUsuario(const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                            const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico,
                            const QString& DtaRetroativaAutomatica, const QString& tokenAutomatico)
{
    TAplicacao& apl = session();
    dta_compilacao = QStringLiteral("28/03/2026 - 04:18");
    lblVersoes->setText(QStringLiteral("V 5.19"));
    // A retroactive date goes into the session first, because the date picker is filled from the
    // session right after.
    if (!DtaRetroativaAutomatica.isEmpty())
        apl.SetDataProcessamento(StrToDate(DtaRetroativaAutomatica));
    dtpData->SetDate(apl.DataProcessamento());

    edtUsuario->clear();
    edtSenha->clear();
    // Caller values win over the session's defaults, field by field: a given user without a
    // password still gets the default password here.
    edtUsuario->setText(!UsuarioLoginAutomatico.isEmpty() ? UsuarioLoginAutomatico : apl.LoginPadrao());
    edtSenha->setText(!SenhaLoginAutomatico.isEmpty() ? SenhaLoginAutomatico : apl.SenhaPadrao());
    EmpresaAutomatico = EmpresaLoginAutomatico;
    RevendaAutomatico = RevendaLoginAutomatico;
    // With a token the password field is emptied, even if the caller gave a password, so that
    // btnOkClick compares an empty text and then turns to the token.
    if (!tokenAutomatico.isEmpty()) {
        sPvToken = tokenAutomatico;
        edtSenha->clear();
    }
    Tentativas = 0;
    // Both marks of the previous login are reset, since the checks below and okClicado read them
    // to tell how this one ended.
    bPbEncerra = false;
    setModalResult(mrNone);

    // A caller-given user: the OK step at once; logged in only when it accepted.
    if (!UsuarioLoginAutomatico.isEmpty() && (!SenhaLoginAutomatico.isEmpty() || !tokenAutomatico.isEmpty())) {
        btnOkClick();
        return !bPbEncerra && modalResult() == mrOk;
    }
    // The first login may come with user and password on the command line.
    if (ParametrosLinhaComando.size() == 2 && apl.LoginUsuario().isEmpty()) {
        // First argument is the user, second the password. Once a password has been accepted the
        // session has a LoginUsuario, so a later login in the same run skips this branch.
        edtSenha->setText(ParametrosLinhaComando.at(1));
        edtUsuario->setText(ParametrosLinhaComando.at(0));
        btnOkClick();
        return modalResult() == mrOk;
    }
    if (apl.UtilizaAutenticacaoFederada())
        return loginFederado();
    return ShowModal() == mrOk;
}

// Waits for the browser's authorization code, exchanges it for an access token, reads the login
// from that token and looks up the matching user. The user found fills the two hidden fields and
// the dialog then opens for the date and OK, so btnOkClick still makes its checks.
bool TfrmLogin::loginFederado()
{
    TAplicacao& apl = session();
    TAzureFederatedAuth auth(apl.Application_id(), apl.Url_Callback_Desktop(), apl.scopo(), apl.Tenand_id());
    // While the browser signs in, the window shows only its Cancel, which ends
    // the wait; no other login runs beside it.
    federada_ = &auth;
    pnlDadosUsuario->setVisible(false);
    mostraEspera(true);
    // Shown without a modal loop: the waiting is done by WaitForAuthorizationCode, and ShowModal
    // comes later, once the user is known.
    show();
    // Has to run on the normal and on the exception path. auth is a local object, so federada_
    // would point to a dead one after the return, and btnOkClick refuses to work while it is set.
    const auto fimEspera = [this] {
        federada_ = nullptr;
        hide();
        mostraEspera(false);
    };
    QString codigo;
    try {
        auth.RequestUserLogin();
        codigo = auth.WaitForAuthorizationCode();
    } catch (...) {
        fimEspera();
        throw;
    }
    fimEspera();
    // No code means the sign-in did not finish. With an error text the user is told why; without
    // one the login ends quietly.
    if (codigo.isEmpty()) {
        if (!auth.Erro().isEmpty())
            MensagemDlg(auth.Erro(), mtWarning, {mbOK});
        return false;
    }
    auth.decodeJWTpart(auth.GetAccessToken(codigo));
    const QString email = auth.Usuario().Login;
    // A token without a login ends here, before the user table is asked for an empty e-mail.
    if (email.isEmpty() || !BuscaUsuarioAutenticacaoFederada(apl, conexao(), email))
        return false;
    edtUsuario->setText(apl.UsuarioAutenticacaoFederada().Login);
    edtSenha->setText(apl.UsuarioAutenticacaoFederada().Passwd);
    return ShowModal() == mrOk;
}

// Switches between the wait and the normal dialog. It leaves the user panel alone: loginFederado
// hides it, and FormShow decides about it each time the form is shown.
void TfrmLogin::mostraEspera(bool espera)
{
    lblAguardaNavegador->setVisible(espera);
    lblData->setVisible(!espera);
    dtpData->setVisible(!espera);
    btnOk->setVisible(!espera);
    // Hidden is not enough: click() works on a hidden button but does nothing on a disabled one.
    btnOk->setEnabled(!espera);
    if (espera)
        btnCancelar->setFocus();
}

// The test after the guard also runs when btnOkClick raised, since the guard has dealt with the
// exception by then. With the connection still closed the dialog is ended instead of left open.
void TfrmLogin::okClicado()
{
    ui::guarded([this] { btnOkClick(); });
    // Its message has been shown (by the click or by the guard); every later
    // OK would only say the connection is not open.
    if (modalResult() != mrOk && !bPbEncerra && !conexao().SQLConnection.Connected())
        recusa(true);
}

// Blocks until JaCriouDM is true, looking every 100 ms. Events are processed between the looks so
// that the window keeps painting and answering; there is no time limit.
void TfrmLogin::esperaSessao()
{
    while (!session().JaCriouDM) {
        QCoreApplication::processEvents();
        os::sleep(100);
    }
}

// Ends the dialog without a login. encerra adds the mark that no other try is wanted; false leaves
// bPbEncerra as it was. The user row is closed here, so callers must have read what they need from
// it before.
void TfrmLogin::recusa(bool encerra)
{
    if (encerra)
        bPbEncerra = true;
    setModalResult(mrNone);
    geral().cdsUsuario.Close();
    close();
}

// An automatic login has nobody to answer a message box, which would hold it up, so the text goes
// to the log file instead.
void TfrmLogin::avisa(const QString& texto, int tipo)
{
    if (session().ELoginAutomatico()) {
        GravaLog(QStringLiteral("logtarvek.txt"), texto);
        return;
    }
    MensagemDlg(texto, TMsgDlgType(tipo), {mbOK});
}

// The token text appears when there is a token that was not accepted; with no token, or with a
// valid one, the general text is used. An automatic login is marked as ended, while a typed one
// keeps the dialog open for another try.
void TfrmLogin::recusaTentativa(const QString& textoToken)
{
    const QString texto = sPvToken.isEmpty() || bPbTokenValido ? kUsuarioOuSenhaInvalida : textoToken;
    if (session().ELoginAutomatico()) {
        GravaLog(QStringLiteral("logtarvek.txt"), texto);
        bPbEncerra = true;
    } else {
        MensagemDlg(texto, mtWarning, {mbOK});
        // The next attempt is typed over the password, not after it.
        edtSenha->setFocus();
        edtSenha->selectAll();
    }
}

// When AbrirWebControleMenus answers true the login ends here. mrNone also replaces an mrOk that
// btnOkClick has just set, so this has to be the last step of each path that calls it.
void TfrmLogin::controleMenusWeb()
{
    if (geral().AbrirWebControleMenus()) {
        bPbEncerra = true;
        setModalResult(mrNone);
        close();
    }
}

// The login's own writes (the user's station, the session's row): a
// database that refuses them lets nobody in, and says why in the user's words.
bool TfrmLogin::registraEntrada(int usuario)
{
    TAplicacao& apl = session();
    TdmConexao& con = conexao();
    TdmGeral& dm = geral();
    try {
        QString ramal, modalidade, tipoMarca;
        int vendedor = 0, departamento = 0, mecanico = 0;
        // The last six arguments come back filled and are copied to the session, replacing the
        // zeros and the blank extension btnOkClick put there.
        dm.AtualizaVarLogin(usuario, apl.Empresa(), apl.Revenda(), apl.IP(), ramal, modalidade, tipoMarca, vendedor, departamento,
                            mecanico);
        apl.SetRamalUsuario(ramal);
        apl.SetModalidade(modalidade);
        apl.SetTipoMarca(tipoMarca);
        apl.SetVendedorUsuario(vendedor);
        apl.SetDepartamentoUsuario(departamento);
        apl.SetMecanicoUsuario(mecanico);

        // A processing date that differs from the database's is allowed: the user is told and the
        // login goes on.
        const TDateTime dataBanco = dm.DataBD();
        if (dataBanco != apl.DataProcessamento())
            avisa(QStringLiteral("Aviso\r\nData de Processamento [%1]\r\nData do Banco de Dados [%2].")
                      .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), apl.DataProcessamento()),
                           FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataBanco)),
                  mtInformation);

        dm.cdsMntMenu.Close();
        funcoes().PovoaUsa4CasasDecimais();
        apl.VerificaUsaPPSoJSON();
        apl.ProjetoAtivo_StatusGerProjetos(QStringLiteral("P537"));
        // Set before the server and session-row updates; if one of them raises, the handler below
        // puts it back to false.
        apl.JaLogou = true;
        apl.AtualizaAplicacaoServer();
        con.IncluiSessaoUsuario(usuario);
        return true;
    } catch (const EAbort&) {
        // EAbort is the silent exception, so it is passed on without a message. Its handler must
        // stay ahead of the one for Exception, its base class, which would catch it first.
        throw;
    } catch (const Exception& e) {
        apl.JaLogou = false;
        avisa(QStringLiteral("Não foi possível entrar no sistema.\r\n") + session::textoParaUsuario(e.Message), mtError);
        // The caller returns without setting mrOk, so a dialog on screen stays open.
        return false;
    }
}

// Runs one login attempt, and reaching the end without a refusal sets mrOk. The order matters: the
// user row is opened before the checks that read it, the session gets the user once password or
// token is accepted, and the dealership, password change and single session checks then work on
// that session.
void TfrmLogin::btnOkClick()
{
    TAplicacao& apl = session();
    TdmConexao& con = conexao();
    TdmGeral& dm = geral();
    // The browser's sign-in is the login while it runs.
    if (federada_)
        return;
    // Without a processing date there is no month to work in: the user is
    // asked for one and the dialog stays open.
    if (dtpData->Date() == 0) {
        avisa(QStringLiteral("Informe a data de processamento"), mtWarning);
        // Nobody can type the date in an automatic login, so the attempt is marked as ended;
        // otherwise the cursor goes to the field.
        if (session().ELoginAutomatico())
            bPbEncerra = true;
        else
            dtpData->SetFocus();
        return;
    }
    // Stays ahead of the first query below, which needs the connection to be ready.
    esperaSessao();

    // Exactly N stops the login and closes the application; another answer, an empty one included,
    // lets it go on.
    if (con.ExecutaSQLString(QStringLiteral("select ATUALIZADO from GER_DBVERSAO")) == u"N") {
        MensagemDlg(QStringLiteral("Para continuar, é necessário rodar o conversor de encerramento mensal.\r\n"
                                   "Execute o programa <ConversorEncerramento.exe>, para concluir o processo."),
                    mtWarning, {mbOK});
        // The host's own shutdown is used when one is registered. quit() only asks the event loop
        // to end and then returns, hence the return below.
        if (general::servicosGeral().encerraAplicacao)
            general::servicosGeral().encerraAplicacao();
        else
            QCoreApplication::quit();
        return;
    }

    // Password rules: always those of company 1, dealership 1.
    iPvForcaSenha = 0;
    // These defaults hold when the row is missing. Criterion 0 makes the typed password upper-case
    // before the comparison, so abc1 is compared as ABC1; with another criterion the case is kept
    // as typed.
    sPvUsaControleSenhas = QStringLiteral("N");
    iPvNroSenhas = 0;
    iPvLimiteSenhas = 0;
    // cdsAux is a shared query of the data module: it is closed before its text changes and again
    // after the four values are copied out.
    dm.cdsAux.Close();
    dm.cdsAux.CommandText = QStringLiteral("Select CRITERIO_SEGURANCA_SENHA,        USA_CONTROLE_SENHAS,        "
                                           "NRO_SENHAS_UTILIZADAS,        LIMITE_SENHAS_DIGITADAS   from GER_REVENDA "
                                           "where EMPRESA = 1   and REVENDA = 1");
    dm.cdsAux.Open();
    if (!dm.cdsAux.IsEmpty()) {
        iPvForcaSenha = dm.cdsAux.FieldByName(QStringLiteral("CRITERIO_SEGURANCA_SENHA")).AsInteger();
        sPvUsaControleSenhas = dm.cdsAux.FieldByName(QStringLiteral("USA_CONTROLE_SENHAS")).AsString();
        iPvNroSenhas = dm.cdsAux.FieldByName(QStringLiteral("NRO_SENHAS_UTILIZADAS")).AsInteger();
        iPvLimiteSenhas = dm.cdsAux.FieldByName(QStringLiteral("LIMITE_SENHAS_DIGITADAS")).AsInteger();
    }
    dm.cdsAux.Close();

    TClientDataSet& usu = dm.cdsUsuario;
    // Reopened at each attempt, so the login typed now and the row's present state are what the
    // checks see.
    usu.Close();
    usu.Params.ParamByName(QStringLiteral("Login")).SetAsString(edtUsuario->text());
    usu.Open();
    if (usu.IsEmpty()) {
        recusaTentativa(QStringLiteral("Usuário inválido, verifique se login ZeltDMS(web) está ativo!"));
        controleMenusWeb();
        return;
    }
    const int usuario = usu.FieldByName(QStringLiteral("USUARIO")).AsInteger();

    // The dealership whose stock count may hold the login back.
    int empresa = 1, revenda = 1;
    {
        TClientDataSet* ds = nullptr;
        if (con.RetornaDataset(ds, QStringLiteral("select EMPRESA, REVENDA                                                 "
                                                  "from GER_USUARIO_REVENDA                                             "
                                                  "where USUARIO = %1   and PADRAO  =  'S'")
                                       .arg(usuario))) {
            // RetornaDataset hands the dataset over, and the unique_ptr frees it at the end of the
            // block. With no default dealership the pair stays 1 and 1 for the stock check; such a
            // user is stopped further down.
            const std::unique_ptr<TClientDataSet> padrao(ds);
            if (!padrao->IsEmpty()) {
                empresa = padrao->FieldByName(QStringLiteral("EMPRESA")).AsInteger();
                revenda = padrao->FieldByName(QStringLiteral("REVENDA")).AsInteger();
            }
        }
    }
    {
        TClientDataSet* ds = nullptr;
        if (con.RetornaDataset(ds, QStringLiteral("select GSU.USUARIO,                                 (select NOME from GER_USUARIO"
                                                  "                  where USUARIO = GSU.USUARIO) NOME     from GER_SESSAO_USUARIO GSU"
                                                  "                  where EMPRESA  = %1    and REVENDA  = %2    and "
                                                  "GSU.ACERTA_ESTOQUE = 'S' order by GSU.USUARIO")
                                       .arg(empresa)
                                       .arg(revenda))) {
            const std::unique_ptr<TClientDataSet> acerto(ds);
            // With several stock counts running in the dealership, the message names the user of
            // the first row, the one with the lowest number.
            if (!acerto->IsEmpty()) {
                const QString texto = QStringLiteral("O usuário ") + acerto->FieldByName(QStringLiteral("NOME")).AsString() +
                                      QStringLiteral(" está executando o processo de Apuração de quantidades ") +
                                      QStringLiteral("e saldos do estoque, para todo o estoque.");
                // User 0 may choose to go on during a stock count; every other user is refused.
                if (usuario != 0) {
                    MensagemDlg(texto + QStringLiteral(" Login cancelado."), mtInformation, {mbOK});
                    recusa(true);
                    return;
                }
                // Closing the box without an answer counts as No, because just mrYes continues.
                if (MensagemDlg(texto + QStringLiteral(" Fazer login?"), mtWarning, {mbYes, mbNo}) != mrYes) {
                    recusa(true);
                    return;
                }
            }
        }
    }

    // A repeated login frees the previous user's hold on this station.
    if (!apl.LoginUsuario().isEmpty())
        con.ExecutaDML(QStringLiteral(" update ger_usuario  set IP = null  where usuario = %1 and   IP = %2")
                           .arg(apl.Usuario())
                           .arg(QuotedStr(apl.IP())),
                       false);

    const QString ativo = usu.FieldByName(QStringLiteral("ATIVO")).AsString();
    const QString bloqueado = usu.FieldByName(QStringLiteral("BLOQUEADO")).AsString();
    // Only N in ATIVO and S in BLOQUEADO refuse; other values, blanks included, pass. A user both
    // inactive and blocked gets the inactive message.
    if (ativo == u"N" || bloqueado == u"S") {
        avisa(ativo == u"N" ? QStringLiteral("Usuário inativo não permite Login.")
                            : QStringLiteral("Usuário bloqueado não permite Login.\r\n"
                                             "Favor entrar em contato com o Administrador do Sistema para desbloqueio."),
              mtWarning);
        recusa(false);
        controleMenusWeb();
        return;
    }

    // A stored password this installation did not make matches nothing.
    if (iPvForcaSenha == 0)
        edtSenha->setText(edtSenha->text().toUpper());
    const QString senhaBanco = usu.FieldByName(QStringLiteral("SENHA")).AsString();
    sPvSenhaDoBanco = shell::senhaComparavel(senhaBanco, iPvForcaSenha);
    // The token is tried just when the password does not match, so a correct password costs no
    // call to the web API. A refused attempt leaves the dialog open, and the next OK opens the
    // user row again.
    if (!shell::senhaConfere(senhaBanco, edtSenha->text(), iPvForcaSenha) && !ValidaToken()) {
        recusaTentativa(QStringLiteral("Token inválido, verifique se login ZeltDMS(web) está ativo!"));
        usu.Close();
        controleMenusWeb();
        return;
    }

    // From here the session belongs to the new user. The number must be set before the dealership
    // look-ups and VerificaSessaoUnica, which read it from the session.
    apl.SetLoginUsuario(edtUsuario->text());
    apl.SetsPbSenhaUsuario(edtSenha->text());
    apl.SetUsuario(usuario);
    apl.SetNomeUsuario(usu.FieldByName(QStringLiteral("NOME")).AsString());
    apl.SetGerente(usu.FieldByName(QStringLiteral("GERENTE")).AsInteger());
    apl.SetStatusUsuario(usu.FieldByName(QStringLiteral("STATUS")).AsString());
    apl.SetGrupoUsu(usu.FieldByName(QStringLiteral("GRUPO")).AsInteger());
    apl.SetPct_Usuario(usu.FieldByName(QStringLiteral("PCTDESC_PERMITIDO")).AsFloat());
    apl.SetPct_Usuario_MO(usu.FieldByName(QStringLiteral("PCTDESC_PERMITIDO_MO")).AsFloat());
    apl.SetLimite_Credito_Usu(usu.FieldByName(QStringLiteral("LIMITE_CREDITO")).AsFloat());
    apl.SetDataProcessamento(dtpData->Date());
    apl.SetDtaUltTrocaSenha(usu.FieldByName(QStringLiteral("DTA_ULT_TROCA_SENHA")).AsDateTime());
    // After a token login the password field is empty, so the session's password is taken from the
    // stored one whenever a comparable one exists.
    if (!sPvSenhaDoBanco.isEmpty())
        apl.SetsPbSenhaUsuario(DeCript(sPvSenhaDoBanco));
    // FindField gives null for a column the query lacks, where FieldByName would raise; the limit
    // is then 0.
    TField* tempo = usu.FindField(QStringLiteral("TEMPO_MAXIMO"));
    apl.SetTempoMaximo(tempo ? tempo->AsInteger() : 0);
    // Cleared so that a repeated login does not carry over the previous user's values;
    // registraEntrada fills them from the database.
    apl.SetVendedorUsuario(0);
    apl.SetMecanicoUsuario(0);
    apl.SetRamalUsuario(QString());

    if (con.ExecutaSQLString(QStringLiteral("Select USUARIO from  GER_USUARIO_REVENDA where USUARIO = %1 and padrao = 'S'")
                                 .arg(usuario))
            .isEmpty()) {
        MensagemDlg(QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema."),
                    mtError, {mbOK});
        recusa(true);
        return;
    }

    // The dealership's data are read only after the dealership itself was found, because the
    // second look-up depends on the first.
    if (!BuscaRevendaPadraoUsuario(apl, con, EmpresaAutomatico, RevendaAutomatico, true) || !BuscaDadosRevenda(apl, con, true)) {
        recusa(false);
        usu.Close();
        controleMenusWeb();
        return;
    }

    // An automatic process skips the password change, which needs someone at the screen.
    if (apl.ProcessoLoginAutomatico().isEmpty() && apl.VerificaTrocaSenha()) {
        if (apl.UsuarioTrocaSenha()) {
            // The attempt stops after the change even when it succeeded: the next OK runs all the
            // checks again with the new password.
            trocaSenha();
            return;
        }
        if (apl.UsuarioSenhaExpirada())
            return;
    }
    // Both flags must be S: the dealership asks new users for a change, and this user has not made
    // it yet.
    if (con.ExecutaSQLString(QStringLiteral(" SELECT TROCA_SENHA_USR_NOVO  FROM GER_REVENDA  WHERE EMPRESA  =%1 AND REVENDA  =%2")
                                 .arg(apl.Empresa())
                                 .arg(apl.Revenda())) == u"S" &&
        usu.FieldByName(QStringLiteral("ALTERA_SENHA_PRIMEIRO_ACESSO")).AsString() == u"S") {
        trocaSenha();
        return;
    }

    // This is the station from the row opened at the start of the attempt, before registraEntrada
    // records the present one, so it still names the earlier login.
    const QString ipUsuario = usu.FieldByName(QStringLiteral("IP")).AsString();
    if (apl.MenuLoginAutomatico().isEmpty() && VerificaSessaoUnica()) {
        MensagemDlg(QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2]. Não é permitido abrir nova sessão.")
                        .arg(edtUsuario->text(), ipUsuario),
                    mtWarning, {mbOK});
        recusa(true);
        return;
    }
    // Another station brings just a warning at this point, since users limited to one session were
    // refused above. The same station gives no message.
    if (!ipUsuario.isEmpty() && apl.IP() != u"999.999.999.999" && ipUsuario != apl.IP())
        avisa(QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2].").arg(edtUsuario->text(), ipUsuario),
              mtWarning);

    if (!registraEntrada(usuario))
        return;

    // Stays false when the version check raises: the message is shown, mrOk is not set and the
    // dialog remains open.
    bool aceito = false;
    try {
        funcoes().VerificaVersao(dta_compilacao, QString());
        // A notice for status A users on a base not marked as production; the login is accepted
        // all the same.
        if (!dm.EhBaseDeProducao() && apl.StatusUsuario() == u"A" && apl.ProcessoLoginAutomatico().isEmpty())
            MensagemDlg(QStringLiteral("Esta base é proveniente de uma restauração de backup, o que caracteriza ser uma base de testes.\r\n"
                                       "Caso ela seja uma base de testes, não é necessário fazer nada!\r\n"
                                       "Porém, se você restaurou um backup para o ambiente de produção, é necessário ativar ela "
                                       "como produção em: \r\n Configuração > Cadastros > Empresas e Revendas \r\n Aba Parâmetros > "
                                       "Troca de Senha / Banco de dados \r\n Clicar no botão [Ativar base como produção]"),
                        mtWarning, {mbOK});
        aceito = true;
    } catch (const Exception& e) {
        if (e.Message.contains(QStringLiteral("Classe não registrada")))
            MensagemDlg(QStringLiteral("Classe não Registrada, favor registrar as seguintes DLL's:\r\nCapicom.dll, Msxml5.dll e Msxml6.dll"),
                        mtWarning, {mbOK});
        else
            MensagemDlg(e.Message, mtWarning, {mbOK});
    }
    // The result is set before controleMenusWeb, which may still take it back when the web menus
    // open.
    if (aceito)
        setModalResult(mrOk);
    usu.Close();
    controleMenusWeb();
}

// Opens the password change and, when it was stored, puts the new password in the login field.
// After a cancel the old text stays, and the next OK meets the same checks again.
void TfrmLogin::trocaSenha()
{
    TfrmMntSenha dlg(this, conexao_, apl_, geral_);
    if (dlg.ShowModal() != mrOk)
        return;
    // The password just stored is the one the next OK compares: the user
    // confirms the login with it, never with the old one left in the field.
    edtSenha->setText(dlg.edtNovaSenha->text());
    edtSenha->setFocus();
    edtSenha->selectAll();
}

// Asks the web API whether the token belongs to the typed user. The session is first switched to
// that user, as the look-ups need, and the saved login, user, company and dealership are put back
// on a refusal. After an acceptance the session keeps the new values.
bool TfrmLogin::ValidaToken()
{
    // Without a token there is nothing to ask the web API.
    if (sPvToken.isEmpty())
        return false;
    TAplicacao& apl = session();
    const QString login = apl.LoginUsuario();
    const int usuario = apl.Usuario(), empresa = apl.Empresa(), revenda = apl.Revenda();
    bool valido = false;
    try {
        apl.SetLoginUsuario(edtUsuario->text());
        // The dealership look-ups read the links of the session's user: the
        // one being identified, not whoever the session held before.
        TClientDataSet& usu = geral().cdsUsuario;
        // The row comes from btnOkClick, which has it open when it calls this.
        if (usu.Active() && !usu.IsEmpty())
            apl.SetUsuario(usu.FieldByName(QStringLiteral("USUARIO")).AsInteger());
        if (BuscaRevendaPadraoUsuario(apl, conexao(), EmpresaAutomatico, RevendaAutomatico, true) &&
            BuscaDadosRevenda(apl, conexao(), true)) {
            // The token is written as an escaped JSON string, so a quote in it cannot break the
            // body: x"y gives { "Token": "x\"y" }.
            const QString corpo = QStringLiteral("{ \"Token\": ") + textoJson(sPvToken) + QStringLiteral(" }");
            // Only the exact answer true accepts the token; an empty or differently written one
            // refuses it.
            valido = geral().RequisicaoJSON(apl.APIZeltDMS() + QStringLiteral("/Geral/Cadastros/Usuarios/ValidarToken"),
                                            QStringLiteral("POST"), corpo, true, false) == u"true";
        }
    } catch (...) {
        // A failed look-up or web call counts as a refused token, so the user gets the refusal
        // message and not an error.
        valido = false;
    }
    // Kept for recusaTentativa, which picks its text by it.
    bPbTokenValido = valido;
    if (!valido) {
        // A refused token leaves the session as it was.
        apl.SetLoginUsuario(login);
        apl.SetUsuario(usuario);
        apl.SetEmpresa(empresa);
        apl.SetRevenda(revenda);
    }
    return valido;
}

// True when a user limited to one session still has a live one in this program. 1440 / 86400 of a
// day is 24 minutes, and a session counts while its validity lies at least that far ahead: valid
// until 12:00, it blocks up to 11:36 and no longer at 11:37.
bool TfrmLogin::VerificaSessaoUnica()
{
    TAplicacao& apl = session();
    TdmConexao& con = conexao();
    if (con.ExecutaSQLString(QStringLiteral("Select UTILIZAR_SESSAO_UNICA from GER_USUARIO where USUARIO = %1").arg(apl.Usuario())) !=
        u"S")
        return false;
    // Narrowed to this executable's name, so a session in another program does not block. The
    // latest validity comes first.
    const double validade = con.ExecutaSQLFloat(
        QStringLiteral("Select DTA_VALIDADE from GER_SESSAO_USUARIO where USUARIO = %1 and   NOME_APLICATIVO = %2 order by DTA_VALIDADE desc")
            .arg(apl.Usuario())
            .arg(QuotedStr(os::exeFileName())));
    // No validity recorded means no session to protect, so the login may go on.
    if (validade <= 0)
        return false;
    // Measured on the database's own date and time, not on the processing
    // date the user may have moved.
    return double(apl.DataHora(true, true)) <= validade - 1440.0 / 86400.0;
}

// Sets the window up for the brand and the kind of login each time it is shown.
void TfrmLogin::FormShow()
{
    Marca.clear();
    for (const QString& p : ParametrosLinhaComando) {
        // Arguments without an equals sign are skipped. For "/marca= abc" the sign is at index 6:
        // the six characters before it match in capitals and the rest, trimmed, gives ABC. If the
        // argument is repeated, the last one counts.
        const qsizetype igual = p.indexOf(u'=');
        if (igual >= 0 && p.left(igual).toUpper() == u"/MARCA")
            Marca = p.mid(igual + 1).trimmed().toUpper();
    }
    TAplicacao& apl = session();
    // Swaps the standard logo for the brand panel. The tests below are independent, so more than
    // one logo can show if the session answers yes to several.
    const auto mostraMarca = [this](QLabel* logoMarca) {
        Image1->setVisible(false);
        imgZelt->setVisible(false);
        lblVersoes->move(155, 150);
        pnlVW->setVisible(true);
        logoMarca->setVisible(true);
    };
    if (apl.MostrarParametrosToyota())
        mostraMarca(imgToyota);
    if (apl.MostrarParametrosVW())
        mostraMarca(imgVW);
    if (apl.MostrarParametrosHPE())
        mostraMarca(Marca == u"MITSUBISHI" ? imgMit : Marca == u"SUZUKI" ? imgSuz : imgHPE);
    if (apl.MostrarParametrosVelmarin())
        mostraMarca(imgVelmarin);
    // In a federated login the user was identified in the browser, so just the date is left to
    // fill in; otherwise typing starts at the user field.
    if (apl.UtilizaAutenticacaoFederada()) {
        pnlDadosUsuario->setVisible(false);
    } else {
        pnlDadosUsuario->setVisible(true);
        edtUsuario->setFocus();
    }
}

// During the browser wait it cancels that wait and leaves the rest to loginFederado. Otherwise it
// waits for JaCriouDM before it ends the dialog, so the caller does not go on while the data
// modules are still being created.
void TfrmLogin::btnCancelarClick()
{
    if (federada_) {
        federada_->Cancela();
        return;
    }
    {
        // The inner block ends the hourglass cursor before the result is set.
        ui::HourglassCursor ampulheta;
        esperaSessao();
    }
    setModalResult(mrCancel);
}

// Closing the window during the browser wait counts as Cancel; without this the wait would go on
// behind a closed window. The closing itself is not held back.
void TfrmLogin::FormCloseQuery(bool& canClose)
{
    Q_UNUSED(canClose);
    if (federada_)
        federada_->Cancela();
}

void TfrmLogin::dtpDataKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Enter on the numeric keypad carries the keypad modifier, which is masked out so that both
    // Enter keys work. With Shift, Ctrl or Alt held the key is left alone.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && (Shift & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Zero marks the key as used, so the field does not handle it as well.
        Key = 0;
        btnOk->click();
    }
}

void TfrmLogin::keyPressEvent(QKeyEvent* e)
{
    // Escape goes through the Cancel button, so it also ends a browser wait or waits for the data
    // modules, which the base class's own handling would skip.
    if (e->key() == Qt::Key_Escape) {
        btnCancelar->click();
        return;
    }
    ui::Form::keyPressEvent(e);
}
