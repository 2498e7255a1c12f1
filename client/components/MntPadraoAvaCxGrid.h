#pragma once
// TfrmMntPadraoAvaCxGrid, the base of the maintenance and query screens with a
// filter tab, a result grid and a record tab. The base owns what every such
// screen shares: the tabs, the state bar, the data-entry keys hooked into the
// entry controls, clearing the filter and enabling "&Procurar" only while a
// filter field holds a value, the close prompt, the grid's print-out, the
// company and dealership of new records and the customization entry point.
// A descendant adds its filter fields (on tabFiltro, through layFiltro), the
// query behind "&Procurar", the dataset behind dtsCadastro and its edits (on
// pnlCentral, through layCentral), and binds EdtConsultaChange to its filter
// fields' change signals.
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "client/components/TecladoCadastro.h"
#include "client/components/dxPrinting.h"
#include "platform/ui/Forms.h"

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QVBoxLayout;
class TcxDBGridPanelVKR;
class TcxDBGridVKR;
class TcxGridDBTableView;
class TDataSource;
class TPontoEntrada;

namespace utils {
class TDBNavigator;
}

namespace components {


// Ends the application (a screen closed with the session's
// FecharAposExecucao set); tests put a recorder in its place.
std::function<void()>& encerraAplicacao();

}  // namespace components

class TfrmMntPadraoAvaCxGrid : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmMntPadraoAvaCxGrid(QWidget* parent = nullptr);
    ~TfrmMntPadraoAvaCxGrid() override;

    // Components, by parent.
    QTabWidget* pgePrincipal;
    QWidget* tabConsulta;
    QTabWidget* pgeConsulta;
    QWidget* tabFiltro;
    QVBoxLayout* layFiltro;  // where a descendant lays out its filter fields
    QPushButton* btnProcurar;
    QPushButton* btnLimpar;
    QPushButton* btnFecharCon;
    QWidget* tabResultado;
    TcxDBGridVKR* grdResultado;
    TcxGridDBTableView* vwResultado;
    QWidget* pnlPadraoAva;
    TcxDBGridPanelVKR* pnlResultado;
    QWidget* tabManutencao;
    QScrollArea* scrCentral;  // holds pnlCentral
    QWidget* pnlCentral;
    QVBoxLayout* layCentral;  // where a descendant lays out its edits
    QWidget* pnlNavigator;
    utils::TDBNavigator* navManutencao;
    QPushButton* btnFechar;
    QPushButton* btnPontoEntrada;
    QStatusBar* barMsg;
    TDataSource* dtsCadastro;
    TDataSource* dtsItemSelec;
    TdxComponentPrinter dxComponentPrinter1;
    TdxGridReportLink* LinkResultado;
    QMenu* pmImprimir;
    QAction* ResultadodaGrade1;
    QAction* Relatorio1;

    // The edit focused when a record is inserted or a close is refused.
    QPointer<QWidget> PrimeiroCampo;
    // The filter field focused after "&Limpar".
    QPointer<QWidget> PrimeiroCampoConsulta;
    QString sPbTituloRelatorio;
    TPontoEntrada* PontoEntrada() const { return FPontoEntrada.get(); }

    // Handlers a descendant keeps bound and may extend.
    void initForm() override;  // FormCreate
    void FormShow() override;
    void FormActivate() override {}
    void FormClose(TCloseAction& action) override;
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void btnFecharClick();
    virtual void btnLimparClick();
    virtual void EdtConsultaChange();
    virtual void grdResultadoDblClick();
    virtual void grdResultadoKeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void tabResultadoExit();
    virtual void pnlCentralEnter();
    virtual void dtsCadastroStateChange();
    virtual void DBEditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void ResultadodaGrade1Click();
    virtual void btnPontoEntradaClick();
    virtual void spdAgrupaClick();
    virtual void NumericoChange() {}
    virtual void NumericoExit() {}

    // The one save of the record being edited: ✔ of the navigator, F2, "Sim"
    // to the close question (the close button and the window's ✕) and the
    // search's own question all run it. The default writes what the edits
    // show into the fields, runs the screen's checks (the navigator's
    // BeforeAction the screen set, for ✔), posts, then runs the navigator's
    // OnClick for ✔. A refusal shows its message and raises EAbort, leaving
    // the record in editing. A screen whose record spans more than one
    // dataset (a header and its detail rows) overrides it and writes them
    // together.
    virtual void GravaRegistro();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The navigator hook the screen set: its checks, run by the default save.
    components::AntesDaAcao antesDaGravacao_;
    // Routes every post of the record's dataset through GravaRegistro.
    components::GravacaoUnica FGravacao;

private:
    void buildConsulta();
    void buildManutencao();
    bool focaDBEdit(bool soChave);
    void focusChanged(QWidget* old, QWidget* now);
    void filtroDaListaMudou();

    std::unique_ptr<TPontoEntrada> FPontoEntrada;
    bool bPvAchouDBEdit = false;
    // Why the focus last moved into one of the screen's controls: a control
    // the user clicked (or the focus coming back with the window) keeps the
    // focus even when it enters the record panel, so typing goes into the
    // field the user chose.
    Qt::FocusReason FRazaoFoco = Qt::OtherFocusReason;
    // The result list's filter row as last seen, and the dataset it filters.
    QHash<QString, QString> filtrosVistos_;
    TClientDataSet* filtrado_ = nullptr;
};
