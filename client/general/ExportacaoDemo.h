#pragma once
// A demonstration export screen for the export-period configurations: one
// control of each kind the configuration text keeps and a grid of items, in
// this creation order: edtNome, chkAtivo, rgTipo, clbLojas, cbxFormato,
// speDias, dtpInicio, lstArquivos, mmoObs, edtCliente, dtsItens (on cdsItens:
// CODIGO, DESCRICAO, VALOR, DATA) and grdItens. The screens program shows it
// and the tests of the configurations drive it.
#include <QWidget>

#include "platform/data/ClientDataSet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class TCheckListBox;
class TDataSource;
class TDatePicker;
class TDBGridVKR;
class TEditSelRegistro;
class TRadioGroup;

namespace general {

class ExportacaoDemo : public QWidget {
    Q_OBJECT
public:
    explicit ExportacaoDemo(QWidget* parent = nullptr);
    ~ExportacaoDemo() override;

    TClientDataSet cdsItens{QStringLiteral("cdsItens")};
    QLineEdit* edtNome;
    QCheckBox* chkAtivo;
    TRadioGroup* rgTipo;
    TCheckListBox* clbLojas;
    QComboBox* cbxFormato;
    QSpinBox* speDias;
    TDatePicker* dtpInicio;
    QListWidget* lstArquivos;
    QPlainTextEdit* mmoObs;
    TEditSelRegistro* edtCliente;
    TDataSource* dtsItens;
    TDBGridVKR* grdItens;

    // Appends one item (the value in reais).
    void adicionaItem(int codigo, const QString& descricao, double valor);
};

}  // namespace general
