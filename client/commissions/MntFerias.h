#pragma once
// TfrmMntFerias, the maintenance of the salespeople's vacations and absences
// (MCC_FERIAS): a user with a first and a last day. The vehicle and parts
// calculations leave out sales dated inside an absence, so one salesperson's
// absences never share a day; a post is checked against the days of the
// user's other absences, which the database lists one row a day.
//
// The search gives cdsFerias itself a new statement, so the result grid and
// the record tab show and edit the same rows.
#include <QHash>
#include <QString>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/TSelRegistro.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridTypes.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class TDBDatePicker;
class TDBEditSelRegistro;
class TDatePicker;
class TEditSelRegistro;
class TdmVazozidizIzovezodazor;

namespace commissions {

// The day list of one user's absences for the database kind. The Oracle
// expansion chains each day to the day before of the same absence (user and
// first day), so two absences of one user never multiply each other's rows.
QString listaDiasFerias(const QString& bancoDados, int usuario);

}  // namespace commissions

class TfrmMntFerias : public TfrmMntPadraoAvaCxGrid {
    Q_OBJECT
public:
    // Works on `dm`'s cdsFerias (the process's data module when null).
    explicit TfrmMntFerias(QWidget* parent = nullptr, TdmVazozidizIzovezodazor* dm = nullptr);
    ~TfrmMntFerias() override;

    // Filter tab.
    QGroupBox* grpUsuarioCon;
    QLineEdit* edtVendedorCon;
    QPushButton* btnSelVendedor;
    QGroupBox* grpPeriodoCon;
    TDatePicker* edtDataIniCon;
    TDatePicker* edtDataFimCon;
    QCheckBox* ckbTodos;
    TSelRegistro* SelecionaRegistros;
    // Record tab.
    QTabWidget* pgeManutencao;
    QWidget* tstVendedor;
    TDBEditSelRegistro* edtVendedor;
    QGroupBox* grpPeriodo;
    TDBDatePicker* edtInicio;
    TDBDatePicker* edtFim;

    void initForm() override;  // FormCreate
    void FormClose(TCloseAction& action) override;
    void btnLimparClick() override;
    void grdResultadoDblClick() override;
    void dtsCadastroStateChange() override;
    virtual void btnProcurarClick();
    virtual void btnSelVendedorClick();
    virtual void edtVendedorBeforeFind(TEditSelRegistro* Sender);
    // Why the user `codigo` is not in the salespeople list when the user
    // exists (a salesperson of another dealership, or of none); empty when
    // no such user exists.
    QString usuarioForaDaRevenda(const QString& codigo) const;
    virtual void pgeManutencaoChange();
    virtual void navManutencaoBeforeAction(TNavigateBtn Button);
    // The user's name for a code of the result grid: the salesperson's of
    // the session's dealership, else the user's own (empty for no user).
    QString vwResultadoUSUARIOGetDisplayText(int usuario);

    // The salespeople of the session's dealership (both pickers).
    QString listaVendedores() const;
    // The search's conditions of the user and date filters (empty without them).
    QString filtroPesquisa() const;

private:
    ui::GridColumn colunaUsuarios();
    void nomeiaUsuarios();
    // The list the search's rows show in, with the users named.
    void mostraLista();
    // The record page opened before any search: the list opens empty (a
    // search that finds nothing), so an absence can be inserted at once.
    void abreSemPesquisa();
    ui::Refusal recusaDasFerias(const commissions::RegistroConferido& ferias);
    QString recusaDoUsuario(const commissions::RegistroConferido& ferias, const QString& digitado, int usuario) const;
    QString conflitoDeDias(const commissions::RegistroConferido& ferias, int usuario, TDateTime inicio, TDateTime fim);
    void cdsFeriasBeforeDelete(TClientDataSet& ds);

    TdmVazozidizIzovezodazor& dm_;
    TDataSetTableModel modelo_;
    // The last check of an absence refused its user (the code given).
    bool usuarioRecusado_ = false;
    // Names read during the current search, by user code.
    QHash<int, QString> nomes_;
};
