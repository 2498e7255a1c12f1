#pragma once
// TfrmMntMovimento ("Manutenção Movimentos Extras"): the extra movements of a
// period (MCC_MOVIMENTO_EXTRA): per company, dealership and, for most kinds,
// salesperson, an amount with a description and the service scores. The
// filter finds movements by dealership, salesperson, period and kind; the
// record page edits one movement, posted to the server at once.
#include <memory>

#include "client/components/MntPadraoAvaCxGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBEditNumero;
class TDBEditSelRegistro;
class TDBMemo;
class TDBRadioGroup;
class TDatePicker;
class TEditSelRegistro;
class TRadioGroup;
class TSelRegistro;
class TdmVazozidizIzovezodazor;
namespace commissions {
class RegistroConferido;
}

class TfrmMntMovimento : public TfrmMntPadraoAvaCxGrid {
    Q_OBJECT
public:
    // `dm`: the commission data module (the global one when null).
    explicit TfrmMntMovimento(QWidget* parent = nullptr, TdmVazozidizIzovezodazor* dm = nullptr);
    ~TfrmMntMovimento() override;

    // Filter tab.
    QLineEdit* edtRevendaCon;
    QPushButton* btnSelRevenda;
    QLineEdit* edtVendedor;
    QPushButton* btnSelVendedor;
    QLineEdit* edtPeriodoCon;
    QPushButton* btnSelPeriodoCon;
    TDatePicker* edtDataIniCon;
    TDatePicker* edtDataFimCon;
    TRadioGroup* rgMovVendedor;
    // Record page.
    QLineEdit* edtPeriodo;
    QPushButton* btnSelPeriodo;
    TDatePicker* edtDataIni;
    TDatePicker* edtDataFim;
    QTabWidget* pgeManutencao;
    QWidget* tstVendedor;
    TDBEditSelRegistro* edtEmpresaVen;
    TDBEditSelRegistro* edtRevendaVen;
    TDBEditSelRegistro* edtUsuarioVen;
    TDBEditNumero* edtValor;
    TDBMemo* memDescricao;
    TDBRadioGroup* rgpTipoOperacao;
    TDBEditNumero* edtNotaSmdIndividual;
    TDBEditNumero* edtNotaSmdEquipe;
    TDBEditNumero* edtNotaCsi;
    TDBEditNumero* edtNotaReparo;
    TDataSource* dtsConsulta;

    void initForm() override;  // FormCreate
    void FormClose(TCloseAction& action) override;
    void btnLimparClick() override;
    void grdResultadoDblClick() override;
    void dtsCadastroStateChange() override;
    virtual void btnProcurarClick();
    virtual void btnSelRevendaClick();
    virtual void btnSelVendedorClick();
    // The period picker of the filter (true) or of the movement (false).
    virtual void btnSelPeriodoClick(bool filtro);
    virtual void navManutencaoBeforeAction(TNavigateBtn Button);
    // What a save of a movement checks (the period, its kind, the company
    // and dealership of a salesperson's movement), whether typed on the page
    // or corrected in the reconcile dialog: empty when it passes.
    QString recusaDoMovimento(const commissions::RegistroConferido& movimento) const;

    // The search statement with the filter text, in the dialect of the
    // session's database.
    QString SqlConsulta(const QString& filtro) const;
    // The filter text of the filter tab.
    QString FiltroConsulta() const;

private:
    void buildFiltro();
    void buildManutencao();
    void buildResultado();
    void configuraPickers();
    // Opens the movement of the current result row on the record page.
    void abreMovimento();
    // Shows a period's first and last day in a pair of date pickers.
    void mostraDiasPeriodo(const QString& codigo, TDatePicker* inicio, TDatePicker* fim);
    // Reopens cdsMovimento on one operation number (0: none).
    void abreOperacao(int operacao);

    TdmVazozidizIzovezodazor* dm_;
    TDataSetTableModel modeloConsulta_;
    TSelRegistro* selRevenda_;
    TSelRegistro* selVendedor_;
    TSelRegistro* selPeriodo_;
};
