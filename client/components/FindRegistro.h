#pragma once
// TfrmFindRegistro: the modal lookup result form of the record pickers. The
// picker builds its in-memory dataset field by field (CriaCamposGrid,
// CriaCampos, CriaDataSet), fills it, shows the form and reads the chosen rows
// back; then FinalizaSelecao and the form goes. In multiple choice a check
// field "Sel" comes first; a tick is posted at once.
//
// The form also hosts the inactive-record filter of the pickers
// (VerificaColunaInativo, VerificaTipoTelaManutencao): on maintenance screens
// rows of tables with the column INATIVO_CONSULTAS holding 'S' are left out.
// Main thread only.
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"

#include <QString>
#include <QStringList>
#include <memory>

class QFontMetrics;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;
class TClientDataSet;
class TDataSetTableModel;
class TRemoteProvider;
class TSQLDataSet;
class TcxDBGridVKR;
class TcxGridDBTableView;
struct TDSProviderConnection;

namespace components {

// Ticks "Sel" on the rows of `dados` whose key is in `regSelecionados`
// (records separated by ",", key parts by "."; "-1" means the last text kept
// in `selecaoString`, leading and trailing commas are dropped). A row matches
// when each field of `camposChave`, its dots removed, equals the part at the
// same position, its quotes removed; no key fields match every row.
void selecionaRegistros(TClientDataSet& dados, const QStringList& camposChave, QString& selecaoString,
                        const QString& regSelecionados);

// The pixels of a grid column shown `caracteres` characters wide in the font
// of `medidas`, kept to a width a pick list can show beside other columns.
int larguraColuna(const QFontMetrics& medidas, int caracteres);

// Widens every shown column of `visao` (check boxes aside) to its caption and
// to the widest text its rows show, in the grid's own fonts, so that no value
// of a pick list is cut.
void ajustaColunasAoConteudo(TcxGridDBTableView& visao);

}  // namespace components

class TfrmFindRegistro : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmFindRegistro(QWidget* parent = nullptr);
    ~TfrmFindRegistro() override;

    // ---- Components -------------------------------------------------------------
    QWidget* pnlEsquerdo = nullptr;
    QWidget* pnlConsulta = nullptr;
    TcxDBGridVKR* cxdbgrdvkrConsulta = nullptr;
    TcxGridDBTableView* cxgrdbtblvwConsulta = nullptr;
    QStatusBar* barMsg = nullptr;
    QWidget* pnlProcura = nullptr;
    QPushButton* btnMarcaTodos = nullptr;
    QPushButton* btnNenhum = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The grid's source over cdsConsRegistro.
    TDataSetTableModel* dtsConsRegistro = nullptr;
    std::unique_ptr<TClientDataSet> cdsConsRegistro;
    // The inactive-record filter's datasets: on the picker's connection, and
    // through the provider "dspBuscaInativo" of RemoteServer.
    std::unique_ptr<TSQLDataSet> sdsBuscaInativo;
    std::unique_ptr<TClientDataSet> cdsBuscaInativo;
    TDSProviderConnection* RemoteServer = nullptr;

    // ---- State ------------------------------------------------------------------
    bool SelecaoMultipla = false;
    // No check field even in multiple choice.
    bool EscolhaSelecao = false;
    QString Tecnologia;
    QString BancoDados;
    std::unique_ptr<QStringList> LstCampos;
    std::unique_ptr<QStringList> LstCamposDetalhe;
    std::unique_ptr<QStringList> LstNomeCol;
    std::unique_ptr<QStringList> ListaCamposChave;
    QString SelecaoString;

    // ---- Building the result ----------------------------------------------------
    // Adds a field definition ("Sel" first in multiple choice).
    void CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL = {});
    // A grid column at Index + 1 bound to the title with accents removed.
    void CriaCamposGrid(const QString& TituloCampo, int Index);
    // Creates and opens cdsConsRegistro from its definitions.
    void CriaDataSet();
    void FinalizaSelecao();
    void CriaIndice(const QString& TIndice);
    void SelecionaRegistros(const QString& RegSelecionados);

    // ---- Inactive-record filter -------------------------------------------------
    // The statement with a condition per table holding INATIVO_CONSULTAS, on
    // maintenance screens; otherwise unchanged.
    QString VerificaColunaInativo(const QString& pCommandText);
    // Whether the screen of the global menu entry is a maintenance screen.
    bool VerificaTipoTelaManutencao();

    // ---- Event handlers ---------------------------------------------------------
    void FormShow() override;
    void btnMarcaTodosClick();
    void btnNenhumClick();
    void cxgrdbtblvwConsultaColumn1PropertiesChange();

    // The dataset rows (record numbers from 1) the find text leaves visible.
    QList<int> registrosVisiveis() const;

private:
    void FormCreate();
    void marcaVisiveis(bool marca);
    TClientDataSet& consultaAuxiliar(const QString& sql);

    QString vIndice;
    std::unique_ptr<TRemoteProvider> dspBuscaInativo_;
    const TDSProviderConnection* dspServidor_ = nullptr;
};
