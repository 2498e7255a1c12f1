#pragma once
// TfrmMenu ("Zelt DMS Comissões"): the main window, the multiple-document
// parent of the commission screens (the global frmMenu).
//
// FormCreate is the start-up road: formats, the session object and the
// connection module, the start-up files, the connection, the general data
// modules and the login dialog, the connection check, field preparation and
// the Oracle client language check. The first show runs the update check and
// the login and fills the status bar. The toolbar is one table (botoesMenu):
// each button opens its screen once, behind the permission gate 197 where the
// table says so. A click on the status bar switches company, dealership and
// processing date (TrocaAmbiente).
//
// It also keeps the saved screen defaults: the values of a screen's filter
// and option controls kept as one text per form, user, company and dealership
// in the general data module's cdsDefault. The text is a run of entries
// "name||value;;" (a check-list item: "name[index]||True;;"), nothing
// escaped: a value holding ";;" comes back cut there. Reading an entry finds
// its key at the start of the text or right after a ";;", so "DataFim||"
// never matches inside "edtDataFim||".
//
// Creating the window fills the base screens' slot for GravaDefault
// (components::servicosTela()); destroying it empties the slot again.
#include "platform/ui/Forms.h"

#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QObject;
class QToolButton;
class QWidget;
class TAplicacao;
class TIntList;
class TdmConexao;
class TdmFaturamento;
class TdmFaturamento2;
class TdmFuncoesGerais;
class TdmGeral;
class TdmGeralBD;
class TdmVeiculoCompartilhado;
class TfrmLogin;
class TfrmMenu;

namespace shell {

// The status bar of the main window: five panels side by side (the last one
// takes the rest of the width); a click anywhere on it is announced.
class BarraAmbiente : public QStatusBar {
    Q_OBJECT
public:
    explicit BarraAmbiente(QWidget* parent = nullptr);
    int panelCount() const { return int(paineis_.size()); }
    QString panelText(int i) const;
    void setPanelText(int i, const QString& texto);
    QLabel* panel(int i) const { return paineis_.at(std::size_t(i)); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::vector<QLabel*> paineis_;
};

// How a toolbar button asks for permission function 197.
enum class PortaFuncao {
    Nenhuma,      // opens for everyone
    ComMensagem,  // a refusal shows the permission message
    Silenciosa,   // a refusal does nothing
};

// A screen of the toolbar, created when opened; null when it cannot be made.
using FabricaTela = std::function<QWidget*()>;

// One row of the toolbar: the button, its caption and handler, the gate, the
// screen's class and caption, whether it shows, and the screen's factory
// (null for "Sair").
struct BotaoMenu {
    const char* botao;
    QString legenda;
    const char* manipulador;
    void (TfrmMenu::*clique)();
    PortaFuncao porta;
    const char* classeTela;
    QString tituloTela;
    bool visivel;
    FabricaTela fabrica;
};

// The toolbar, left to right, then the three hidden buttons.
const std::vector<BotaoMenu>& botoesMenu();

// The calculation screen's factory (TfrmCalculoComissao; tests put a
// stand-in); the "Cálculo" button stays disabled while it is empty.
FabricaTela& fabricaCalculoComissao();

// The value of an entry of a defaults text, or nullopt when the text has no
// entry of that key (the key includes its "||").
std::optional<QString> valorDefault(const QString& config, const QString& chave);

// The background picture for a screen width: "Fundo800.bmp" up to 800,
// "Fundo1280.bmp" above 1024, else "Fundo1024.bmp", after the folder.
QString arquivoFundo(const QString& pasta, int larguraTela);

}  // namespace shell

class TfrmMenu : public ui::MdiMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget* parent = nullptr);
    ~TfrmMenu() override;

    // --- Fields ---------------------------------------------------------------
    bool dmComissoesCriado = false;
    bool DMFaturamentoCriado = false;
    bool dmCalcVeiculoCriado = false;
    std::unique_ptr<TIntList> lstMenus;
    std::unique_ptr<TIntList> lstPossuiTodosFilhos;
    // The defaults text being composed or applied; it keeps the last text
    // until the next operation replaces it.
    QString Config;
    // "A" (permission 197), "G" or "U" (GER_USUARIO.STATUS), else empty.
    QString sPbTipoUsuario;

    // --- Components -------------------------------------------------------------
    QWidget* pnlBarraBotoes;
    QToolButton* btnPeriodo;
    QToolButton* btnRegras;
    QToolButton* btnFormulas;
    QToolButton* btnLayoutArquivo;
    QToolButton* btnCalculo;
    QToolButton* btnFerias;
    QToolButton* btnFechar;
    QToolButton* btnLog;
    QToolButton* btnExtras;
    QToolButton* btnPermissoes;
    QLabel* LabVersao;
    QLabel* lblPeriodo;
    QLabel* lblPeriodoMeta;
    shell::BarraAmbiente* barAmbiente;
    QMenuBar* mnuPrincipal;
    QMenu* popMenu;
    QAction* MonitordeSQLmonitortxt1;
    QTimer tmrMonitorando;
    QTimer tmrIntervaloMsg;

    // --- Start-up and first show -------------------------------------------------
    // The start-up road; false when it asked the application to end.
    bool FormCreate();
    void FormShow();
    void ExecutaLogin(QObject* Sender, const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                      const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico);
    void spbTrocaLoginClick();
    // Set when start-up, the update check or the login asked the application
    // to end; the main block then leaves before the message loop.
    bool encerrar() const { return encerrar_; }
    // Set once a login has succeeded; until then the toolbar and the status
    // bar open nothing (the federated sign-in's wait keeps the window's
    // events running).
    bool logado() const { return logado_; }

    // --- Toolbar -----------------------------------------------------------------
    void btnPeriodoClick();
    void btnRegrasClick();
    void spbManutencaoFormulaClick();
    void btnLayoutArquivoClick();
    void spbCalculoComissaoClick();
    void btnFeriasClick();
    void btnFecharClick();
    void btnLogClick();
    void btnExtrasClick();
    void btnPermissoesClick();
    void CriaModuloVeiculoCompartilhado();
    void CriaModulosFaturamento();
    // The screen the button of that name holds (null when none was opened or
    // it was closed).
    QWidget* tela(const char* botao) const;

    // True when PForm is one of the open screens of the document area.
    bool JaExiste(const QWidget* PForm) const;
    void FormResize(QObject* Sender = nullptr);

    // --- Status bar, monitor, background, mail --------------------------------------
    void TrocaAmbiente(QObject* Sender = nullptr);
    void MonitordeSQLmonitortxt1Click();
    void tmrMonitorandoTimer();
    void FormPaint();
    // The screen width the background is chosen by (the primary screen's
    // unless set).
    std::function<int()> larguraTela;
    // The executable's folder with its trailing separator (the pictures'
    // folder).
    QString PastaExecutavel;
    // The background file FormPaint put in place (empty: none).
    QString fundo() const { return fundo_; }
    void ExibeCorreio(QObject* Sender = nullptr);
    void tmrIntervaloMsgTimer();

    // --- Shutdown -------------------------------------------------------------------
    void FormClose(TCloseAction& Action);
    void FormDestroy();

    // --- Vestigial members (no effect in this client) ---------------------------------
    void MenuPrincipalHighlighted(QAction* item);
    void BloqueiaMenu();
    void mniItemFixoClick();
    void DisplayHint(QObject* Sender);

    // --- Saved screen defaults --------------------------------------------------------
    // PGravar true: composes the text of PPai's controls into Config only;
    // false: composes it and stores it as the form's row in cdsDefault.
    void GravaDefault(QObject* PForm, QWidget* PPai, bool PGravar);
    // PGravar true: applies Config to PPai's controls; false: reads the
    // form's stored row and applies it when there is one.
    void RestauraDefault(QObject* PForm, QWidget* PPai, bool PGravar);
    void RestauraDefault(QObject* PForm, QWidget* PPai);
    // Appends the entries of PPai's controls to Config.
    void ObjetoToDefault(QObject* PForm, QWidget* PPai);
    // Sets PPai's controls from Config; a control without an entry keeps its
    // value. A text that does not convert raises EConvertError.
    void DefaultToObjeto(QObject* PForm, QWidget* PPai);
    // Answers an empty text (kept for the screens that name it).
    QString RestauraCamposFormula(const QString& pConfig, const QString& pTab);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Before the login: starts the updater when a newer executable waits in
    // the update folder; true exactly when it was started.
    bool VerificaAtualizacao();

    // The form's row in cdsDefault (the session's company, dealership and
    // user, counter 1): stores the composed text; applies the stored one.
    void abreDefault(QObject* PForm);
    void gravaNoBanco(QObject* PForm, QWidget* PPai);
    void restauraDoBanco(QObject* PForm, QWidget* PPai);

    void criaComponentes();
    void criaBarraBotoes();
    void pedeEncerramento();
    // Runs the start-up steps after the connection; false when one asked the
    // application to end.
    bool criaModulos();
    bool loginAceito(const QString& usuario, const QString& senha, const QString& empresa, const QString& revenda);
    void preencheBarra();
    QString textoEmpresaRevenda() const;
    void abreTela(const char* botao);
    void buscaTipoUsuario();
    QToolButton* botao(const char* nome) const;

    bool encerrar_ = false;
    bool logado_ = false;
    bool mostrado_ = false;
    bool fechado_ = false;
    QString fundo_;  // the background file painted last (empty: none)
    std::vector<QPointer<QWidget>> telas_;  // one per toolbar row
    bool monitorMarcado_ = false;

    // The modules the start-up road created (they live as long as the window).
    std::unique_ptr<TAplicacao> aplicacao_;
    std::unique_ptr<TdmConexao> conexao_;
    std::unique_ptr<TdmGeral> geral_;
    std::unique_ptr<TfrmLogin> login_;
    std::unique_ptr<TdmFuncoesGerais> funcoes_;
    std::unique_ptr<TdmGeralBD> geralBD_;
    // The billing and vehicle modules are children of the window, which
    // lives to the end of the process.
};

extern TfrmMenu* frmMenu;
