#pragma once
// The login dialog ("Identificação "): identifies the user against the user
// table, chooses the processing date, applies the dealership's password and
// session rules, fills the session with the user's data and registers the
// session on the server. Created hidden at start-up and reused for every call
// of LogaUsuario; a false answer ends the application.
#include <QStringList>
#include <memory>

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TAplicacao;
class TAzureFederatedAuth;
class TDatePicker;
class TdmConexao;
class TdmFuncoesGerais;
class TdmGeral;

class TfrmLogin : public ui::Form {
public:
    // Works on the given modules (the process's when null).
    explicit TfrmLogin(QWidget* parent = nullptr, TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr,
                       TdmGeral* geral = nullptr, TdmFuncoesGerais* funcoes = nullptr);
    ~TfrmLogin() override;

    QString dta_compilacao;
    QString EmpresaAutomatico, RevendaAutomatico;
    QString sPvToken;
    bool bPbTokenValido = false;
    bool bPbEncerra = false;
    int Tentativas = 0;
    int iPvForcaSenha = 0;
    QString sPvUsaControleSenhas = QStringLiteral("N");
    int iPvNroSenhas = 0;
    // Read with the rules; the application server slows repeated failures down.
    int iPvLimiteSenhas = 0;
    QString sPvSenhaDoBanco;

    TDatePicker* dtpData;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QLabel* lblVersoes;
    QLabel* lblData;
    // Shown while the browser signs in, in place of the date and OK.
    QLabel* lblAguardaNavegador;
    QWidget* pnlDadosUsuario;
    QWidget* pnlVW;
    QLabel* imgVW;
    QLabel* imgHPE;
    QLabel* imgMit;
    QLabel* imgSuz;
    QLabel* imgToyota;
    QLabel* imgVelmarin;
    QLabel* Image1;
    QLabel* imgZelt;

    // The program's command-line parameters, without the program itself.
    QStringList ParametrosLinhaComando;
    // The brand of "/MARCA=" (trimmed, upper case), empty when none.
    QString Marca;

    bool LogaUsuario(const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                     const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico,
                     const QString& DtaRetroativaAutomatica = {}, const QString& tokenAutomatico = {});
    void btnOkClick();
    void FormShow() override;
    void btnCancelarClick();
    // Enter without a modifier key clicks OK.
    void dtpDataKeyDown(int& Key, Qt::KeyboardModifiers Shift);

    bool ValidaToken();
    bool VerificaSessaoUnica();

    // Closing the window (its ✕) while the browser signs in cancels the
    // sign-in, as Cancelar does.
    void FormCloseQuery(bool& canClose) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TdmConexao& conexao() const;
    TAplicacao& session() const;
    TdmGeral& geral() const;
    TdmFuncoesGerais& funcoes() const;
    void esperaSessao();
    // A refusal that closes the dialog: the end flag when `encerra`, no result,
    // the user row closed.
    void recusa(bool encerra);
    bool registraEntrada(int usuario);
    // A message of the login: to "logtarvek.txt" in automatic-login mode,
    // else shown with the kind given.
    void avisa(const QString& texto, int tipo);
    // An unknown user or a wrong password: the plain refusal when no token was
    // given or it was accepted, else `textoToken`; the dialog stays open
    // (automatic-login mode: logged, and the login ends).
    void recusaTentativa(const QString& textoToken);
    // The password change of a first access or a due change; once stored,
    // the new password is in Senha, selected, for the OK that follows.
    void trocaSenha();
    // The web menu control may take over and end the login.
    void controleMenusWeb();
    bool loginFederado();
    // The window of the browser's sign-in: only Cancelar and the word of the
    // wait; the date and OK come back when the wait ends.
    void mostraEspera(bool espera);
    // OK: a login that lost the application server cannot succeed in this
    // dialog, so it ends (the caller ends the program) after its message.
    void okClicado();

    TdmConexao* conexao_;
    TAplicacao* apl_;
    TdmGeral* geral_;
    TdmFuncoesGerais* funcoes_;
    TAzureFederatedAuth* federada_ = nullptr;  // the sign-in being waited for
};

extern TfrmLogin* frmLogin;
