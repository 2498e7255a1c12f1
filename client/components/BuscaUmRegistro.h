#pragma once
// TfrmBuscaUmRegistro: the pick-list dialog whose columns and rows the caller
// builds at run time, for choosing one record or several. Three extras are
// optional: a search box that runs a statement with a LIKE pattern on the
// server (through the connection module's cdsAux), a detail grid with the rows
// of a second dataset that belong to the current record, and a list of chosen
// records filled with "Seleciona" and emptied with "Remove".
//
// The caller creates the form, sets the public fields, declares the columns
// (CriaCampos), creates the datasets (CriaDataSet or CriaIndice), fills the
// main dataset or gives the search statement, pre-ticks (SelecionaRegistros),
// shows it modally, reads the ticked ("Sel") or chosen rows and calls
// FinalizaSelecao.
//
// The typed search text goes into the statement as an SQL string (its quotes
// doubled) at the place the search condition left for it; "%" and "_" the user
// types stay LIKE wildcards. Main thread only.
#include "client/components/cxDBGridVKR.h"
#include "client/utils/Listas.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Forms.h"

#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolButton;
class TDataSetTableModel;

namespace components {

// The property of the result form (TfrmFindRegistro) that names the record,
// numbered from 1, its grid opens on; without it, the first.
inline constexpr char kRegistroInicial[] = "RegistroInicial";

// Ticks or clears the check field "Sel" of the rows the grid shows when its
// find panel or its filter row holds a text, else of every row; the cursor
// ends on the first row.
void marcaLinhasVisiveis(TClientDataSet& dados, ui::GridWidget& grade, bool marca);

// Ticks the check field "Sel" of the current record, when it has one and it
// is not ticked yet.
void marcaRegistroAtual(TClientDataSet& dados);

// The dataset rows (record numbers from 1) the grid's find text leaves on
// screen, in display order; a pending find is applied first.
QList<int> registrosVisiveis(ui::GridWidget& grade);

// Whether a single choice has a row to take: `dados` holds records and the
// grid's find text (a pending one applied first) leaves one of them on screen.
// OK with none chooses nothing.
bool haRegistroVisivel(ui::GridWidget& grade, const TClientDataSet& dados);

// Whether OK of a multiple choice takes what is ticked: a find text that
// narrows the rows with nothing ticked says "Nenhum registro marcado." and
// answers false (the dialog stays open); otherwise true, an empty choice
// included (OK with nothing ticked and no find empties the choice).
bool confirmaMarcados(ui::GridWidget& grade, TClientDataSet& dados);

// The keyboard and the mouse confirm a pick as `ok` does: Enter in the grid
// presses it, and a double-click on a data row of `dados` (not a group row,
// not without rows) presses it too, with the row's "Sel" ticked first when
// `multipla` answers true. While `duploConfirma` answers false a double-click
// does nothing.
void confirmaPelaGrade(ui::GridWidget& grade, TClientDataSet& dados, QAbstractButton* ok, std::function<bool()> multipla,
                       std::function<bool()> duploConfirma = {});

}  // namespace components

class TfrmBuscaUmRegistro : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmBuscaUmRegistro(QWidget* parent = nullptr);
    ~TfrmBuscaUmRegistro() override;

    // ---- Public fields set by the caller -------------------------------------
    bool SelecaoMultipla = false;   // several rows may be ticked; off with a search field
    bool EscolhaSelecao = false;    // the chosen-records list instead of ticks
    bool PermiteSelTodos = false;   // "Seleciona Todos" and "Remove Todos" offered
    bool TemDetalhes = false;       // the detail grid is used
    QString LinhaSELECT;            // the search statement up to FROM and its joins
    QString LinhaJOIN;              // joins and conditions appended to it
    QString CampoBUSCA;             // the column compared with the search box
    QString LinhaORDEM;             // the ORDER BY text, appended last
    QString LinhaSELECT_Detalhe;    // the statement of the detail rows
    QString CamposChave;            // main fields that link a detail row to its main row
    QString CamposSelecionados;     // pre-ticking in search mode: the text searched in
    QString NomeCampoSelecionados;  // ... by the value of this column
    std::unique_ptr<TStringLista> ListaCamposChave;  // key fields of SelecionaRegistros
    QString SelecaoString;          // the last pre-selection text
    bool VAbrirOrdenada = false;

    // ---- Components ------------------------------------------------------------
    QWidget* pnlSELECAO = nullptr;
    QLabel* lblCampoBusca = nullptr;
    QLineEdit* edtSeleciona = nullptr;
    QToolButton* SpdBuscaCli = nullptr;
    QWidget* pnlEsquerdo = nullptr;
    QSplitter* splEsquerdo = nullptr;
    QWidget* pnlConsulta = nullptr;
    TcxDBGridVKR* cxdbgrdvkrConsulta = nullptr;
    TcxGridDBTableView* cxgrdtvConsulta = nullptr;
    QWidget* pnlDetalhe = nullptr;
    TcxDBGridVKR* cxdbgrdvkrDetalhe = nullptr;
    TcxGridDBTableView* cxgrdDetalhe = nullptr;
    QWidget* PanelBotoes = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnSelecionar = nullptr;
    QPushButton* btnRemover = nullptr;
    QPushButton* btnSelTodos = nullptr;
    QPushButton* BitBtn2 = nullptr;  // "Remove Todos"
    QWidget* pnlSelecionado = nullptr;
    TcxDBGridVKR* cxdbgrdvkrSelecionado = nullptr;
    TcxGridDBTableView* cxgrdSelecionado = nullptr;
    QWidget* pnlProcura = nullptr;
    QPushButton* btnMarcaTodos = nullptr;
    QPushButton* btnNenhum = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* barMsg = nullptr;

    TClientDataSet cdsConsRegistro{QStringLiteral("cdsConsRegistro")};
    TClientDataSet cdsConsDetalhe{QStringLiteral("cdsConsDetalhe")};
    TClientDataSet cdsSelecionado{QStringLiteral("cdsSelecionado")};

    // ---- Operations ------------------------------------------------------------
    // One column of the main dataset and view (and of the chosen records under
    // EscolhaSelecao); a non-empty TCampoSQL is the search statement's column
    // that fills it.
    void CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
    // The same for the detail dataset and view.
    void CriaCamposDetalhe(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
    void CriaDataSet();
    // A primary unique index on TIndice (fields separated by ";") on the
    // datasets in use, creating those not open; composes the search statement.
    void CriaIndice(const QString& TIndice);
    // Ticks the rows whose key is in the text (",12,15,"; composite keys
    // joined by "."); "-1" repeats the last pre-selection.
    void SelecionaRegistros(const QString& RegSelecionados);
    void FinalizaSelecao();

    // The composed search statement, its placeholder kept for the typed text.
    QString SQL_Busca() const { return sqlBusca_; }
    // The statement the search runs for a typed text.
    QString ComandoBusca(const QString& texto) const;

    // ---- Handlers --------------------------------------------------------------
    void FormCreate();
    void FormShow() override;
    void btnMarcaTodosClick();
    void btnNenhumClick();
    void btnSelecionarClick();
    void btnRemoverClick();
    void btnSelTodosClick();
    void BitBtn2Click();
    void SpdBuscaCliClick();
    void edtSelecionaChange();
    void edtSelecionaKeyDown(int& key);
    void cdsConsRegistroAfterScroll();
    void columnCheckPropertiesChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaTela();
    void aplicaColunas();
    // Every grid's columns widened to their captions and the rows they show.
    void ajustaLarguras();
    void criaCampo(TClientDataSet& ds, const QString& nome, TFieldType tipo, int tamanho);
    void executaBusca();
    void marcaLinhas(bool marca);
    void ajustaPainelBotoes();

    QString vIndice;
    QString sqlBusca_;
    qsizetype posBusca_ = -1;  // where the typed text goes in sqlBusca_
    QStringList LstCampos;         // "field;source column" of the searched columns
    QStringList LstCamposDetalhe;  // the same for the detail rows
    QStringList LstNomeCol;
    QList<ui::GridColumn> colunasConsulta_;
    QList<ui::GridColumn> colunasDetalhe_;
    QList<ui::GridColumn> colunasSelecionado_;
    TDataSetTableModel* modeloConsulta_ = nullptr;
    TDataSetTableModel* modeloDetalhe_ = nullptr;
    TDataSetTableModel* modeloSelecionado_ = nullptr;
};
