#pragma once
// TfrmConsultaLogSistema ("Consulta de Logs do Sistema"): reads the audit log
// of the commission schemes and rules (GER_LOG_SISTEMA and its changed
// columns and keys): which row of which table was inserted, changed or
// deleted, when, from which station, program and operating-system user, by
// which system user, and what changed. Nothing is edited. Only Oracle and SQL
// Server 2012 or later hold the log; on any other database the screen says so
// and closes.
#include <QStringList>
#include <memory>

#include "client/components/MntPadraoAvaCxGrid.h"
#include "platform/ui/DataSetModel.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TClientDataSet;
class TDatePicker;
class TDBEdit;
class TDBGrid;
class TRadioGroup;
class TSelRegistro;

class TfrmConsultaLogSistema : public TfrmMntPadraoAvaCxGrid {
    Q_OBJECT
public:
    explicit TfrmConsultaLogSistema(QWidget* parent = nullptr);
    ~TfrmConsultaLogSistema() override;

    // Filter tab.
    TRadioGroup* rgpTipo;
    QGroupBox* grpPeriodo;
    TDatePicker* edtDataConsulta;
    TDatePicker* edtDataConsultaFim;
    QGroupBox* grpUsuario;
    QLineEdit* edtUsuarioCon;
    QToolButton* spbSelUsuarioCon;
    // Record page: the entry's key, its fields and its changed columns.
    QGroupBox* grpChave;
    QLabel* lblChave;
    TDBEdit* edtTabela;
    TDBEdit* edtDataHora;
    TDBEdit* edtComputador;
    TDBEdit* edtUsuarioSO;
    TDBEdit* edtUsuarioZelt;
    TDBEdit* edtPrograma;
    TDBEdit* edtTipo;
    TDBGrid* grdLogItem;
    TDataSource* dtsResultadolog;
    TDataSource* dtsLogItem;

    // The entries of the last search, the changed columns of all of them and
    // those of the current entry; a search replaces them.
    std::unique_ptr<TClientDataSet> cdsPvLog;
    std::unique_ptr<TClientDataSet> cdsPvLogdet;
    std::unique_ptr<TClientDataSet> cdsPvLogItem;
    // Key columns shown in the key box, in this order.
    QStringList sPvListaChaves;

    void initForm() override;  // FormCreate
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void btnLimparClick() override;
    virtual void btnProcurar1Click();
    virtual void spbSelUsuarioConClick();

private:
    void buildFiltro();
    void buildRegistro();
    void buildResultado();
    // Opens a dataset through the connection module; raises the server's text.
    std::unique_ptr<TClientDataSet> abre(const QString& sql);
    void ligaEntradas(std::unique_ptr<TClientDataSet> entradas);
    // The changed columns and the key text of the current entry.
    void cdsPvLogAfterScroll();
    QString textoChave(int logNum);
    QString condicao() const;

    TDataSetTableModel modeloLog_;
    TDataSetTableModel modeloLogdet_;
    TSelRegistro* selUsuario_;
};
