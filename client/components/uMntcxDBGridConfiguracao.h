#pragma once
// TfrmMntcxDBGridConfiguracao: the dialog "Configurações da Grade" where a
// user keeps the saved configurations of one view of a configurable grid
// (the rows of GER_GRID_USUARIO of that user, form and view): adds,
// describes and deletes them, applies one to the grid, imports the grid's
// current layout into one, clears the grid back to its design, and edits the
// style colours, the chart value-caption choice and the group summaries in a
// second dialog. The grid's button panel creates it as the unit's global
// instance, connects its datasets (one of the conectaXxx calls), gives it the
// grid and itself, opens cdsConfiguracao and shows it modally.
//
// Posts and deletes are applied at once; a refusal of the database or server
// shows its text and leaves the row as the user had it (in edit after a post,
// back after a delete).
#include "client/components/cxDBGridVKR.h"
#include "client/session/SQLDataSet.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Forms.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TDBEdit;
class TDBEditNumero;
class TDBMemo;
class TDataSetTableModel;
class TcxDBGridPanelVKR;

class TfrmMntcxDBGridConfiguracao : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmMntcxDBGridConfiguracao(QWidget* parent = nullptr);
    ~TfrmMntcxDBGridConfiguracao() override;

    // Set by the panel before the form is shown.
    TcxDBGridVKR* cxGridConfiguracao = nullptr;
    TcxDBGridPanelVKR* cxGridPanelConfiguracao = nullptr;

    // The two dataset chains (SQL dataset -> local provider -> client dataset).
    TSQLDataSet sdsConfiguracao{QStringLiteral("sdsConfiguracao")};
    TSQLDataSetProvider dspConfiguracao{sdsConfiguracao};
    TClientDataSet cdsConfiguracao{QStringLiteral("cdsConfiguracao")};
    TSQLDataSet sdsAux{QStringLiteral("sdsAux")};
    TSQLDataSetProvider dspAux{sdsAux};
    TClientDataSet cdsAux{QStringLiteral("cdsAux")};
    TDataSource dtsCadastro;

    // Client-server: both SQL datasets on the connection, the local providers
    // serve the client datasets.
    void conectaClienteServidor(TSQLConnection* conexao);
    // DataSnap: the client datasets on the server's providers "dspConfigGrade"
    // and "dspConfigGradeAux".
    void conectaDataSnap(const TDSProviderConnection& servidor);

    // Controls, by their component names.
    QTableView* grdGeral = nullptr;
    TDBEditNumero* edtCodConfiguracao = nullptr;
    TDBEdit* edtDesConfiguracao = nullptr;
    TDBMemo* mmoObservacao = nullptr;
    QLabel* lblCodigo = nullptr;
    QLabel* lblDescricao = nullptr;
    QPushButton* btnImpGrid = nullptr;
    QPushButton* btnAbrirConfiguracao = nullptr;
    QPushButton* btnLimparConfiguracao = nullptr;
    QPushButton* btnOutrasConfiguracoes = nullptr;
    QPlainTextEdit* mmoPadrao = nullptr;
    TDBNavigator* navGeral = nullptr;
    QWidget* pnlConfiguracoes = nullptr;
    QGroupBox* gbCores = nullptr;
    QGroupBox* gbGrafico = nullptr;
    QGroupBox* gbSumarizacao = nullptr;
    QFrame* pnlCorCabecalho = nullptr;
    QFrame* pnlCorGrupo = nullptr;
    QFrame* pnlCorLinhaDetalhe = nullptr;
    QFrame* pnlCorTotais = nullptr;
    QComboBox* cbxGrafPosValLegenda = nullptr;
    QComboBox* cbxExibirSumarizaGrupo = nullptr;
    QPushButton* btnAplicar = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Handlers.
    void FormShow() override;
    void dtsCadastroDataChange();
    void btnAbrirConfiguracaoClick();
    void grdGeralDblClick();
    void btnImpGridClick();
    void btnLimparConfiguracaoClick();
    void btnOutrasConfiguracoesClick();
    void btnAplicarClick();
    void btnCancelarClick();
    void navGeralClick(TNavigateBtn button);
    void pnlCorCabecalhoClick() { escolheCor(pnlCorCabecalho); }
    void pnlCorGrupoClick() { escolheCor(pnlCorGrupo); }
    void pnlCorLinhaDetalheClick() { escolheCor(pnlCorLinhaDetalhe); }
    void pnlCorTotaisClick() { escolheCor(pnlCorTotais); }
    void cdsConfiguracaoBeforePost();
    void cdsConfiguracaoAfterPost();
    void cdsConfiguracaoAfterDelete();
    void cdsConfiguracaoAfterCancel();
    void sdsConfiguracaoAfterOpen(TClientDataSet& dataSet);

    // The colour a swatch shows.
    static TColor corDe(const QFrame* swatch);
    static void pintaCor(QFrame* swatch, TColor color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaTela();
    void montaConfiguracoes();
    void escolheCor(QFrame* swatch);
    void aplicaAlteracoes(bool exclusao);
    void dialogoFechado();
    QFrame* novaAmostra(const QString& nome, const QString& rotulo, QWidget* pai, int linha);

    TDataSetTableModel* modeloGeral_ = nullptr;
    std::unique_ptr<TDataSetProvider> remotoConfiguracao_;
    std::unique_ptr<TDataSetProvider> remotoAux_;
    QDialog* mform = nullptr;
    QString erroAplicacao_;
};

// The unit's instance, created, used and freed by the grid's panel.
inline TfrmMntcxDBGridConfiguracao* frmMntcxDBGridConfiguracao = nullptr;

namespace components {

// Renders the configurations form with a few rows, and its other-settings
// dialog, to PNG files (offscreen screens).
bool RenderConfiguracoesGrade(const QString& path, const QString& pathConfiguracoes = {});

}  // namespace components
