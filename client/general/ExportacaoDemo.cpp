/*
 * Builds a form of named controls above a grid fed by an in-memory dataset. The constructor
 * creates the controls, defines the dataset's fields, links dataset to source and source to grid,
 * and only then lays everything out. Rows added later through adicionaItem reach the grid along
 * that same chain. The widgets belong to the form as Qt children, while cdsItens is a plain
 * member, so the destructor has to undo the links itself.
 */
#include "client/general/ExportacaoDemo.h"

#include "client/components/DBGridVKR.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDatePicker.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/StdControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace general {

namespace {
// Returns the pointer it was given with its own type, so a control is created, named and stored in
// its field in one expression.
template <class T>
T* nomeado(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}
}  // namespace

ExportacaoDemo::ExportacaoDemo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmExportaDemo"));
    setWindowTitle(QStringLiteral("Exportação de movimentos"));
    auto* campos = new QFormLayout;
    edtNome = nomeado(new QLineEdit(this), "edtNome");
    chkAtivo = nomeado(new QCheckBox(QStringLiteral("Somente ativos"), this), "chkAtivo");
    rgTipo = nomeado(new TRadioGroup(this), "rgTipo");
    rgTipo->setTitle(QStringLiteral("Periodicidade"));
    rgTipo->setItems({QStringLiteral("Mensal"), QStringLiteral("Quinzenal"), QStringLiteral("Semanal")});
    rgTipo->setItemIndex(0);
    clbLojas = nomeado(new TCheckListBox(this), "clbLojas");
    clbLojas->setItems({QStringLiteral("Loja Centro"), QStringLiteral("Loja Norte"), QStringLiteral("Loja Sul")});
    cbxFormato = nomeado(new QComboBox(this), "cbxFormato");
    cbxFormato->addItems({QStringLiteral("Texto"), QStringLiteral("CSV"), QStringLiteral("Planilha")});
    speDias = nomeado(new QSpinBox(this), "speDias");
    // A QSpinBox clamps values to its range, 0 to 99 by default: without this line a stored 120
    // would come back as 99, and with it 400 becomes 365.
    speDias->setRange(0, 365);
    dtpInicio = nomeado(new TDatePicker(this), "dtpInicio");
    lstArquivos = nomeado(new QListWidget(this), "lstArquivos");
    mmoObs = nomeado(new QPlainTextEdit(this), "mmoObs");
    edtCliente = nomeado(new TEditSelRegistro(this), "edtCliente");
    edtCliente->SetEditWidth(70);
    edtCliente->setFixedHeight(24);
    dtsItens = nomeado(new TDataSource(this), "dtsItens");
    grdItens = nomeado(new TDBGridVKR(this), "grdItens");

    // The definitions must be complete before CreateDataSet, which builds the empty dataset from
    // them; the grid columns below refer to these field names.
    cdsItens.FieldDefs.Add(QStringLiteral("CODIGO"), ftInteger);
    cdsItens.FieldDefs.Add(QStringLiteral("DESCRICAO"), ftString, 60);
    cdsItens.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
    cdsItens.FieldDefs.Add(QStringLiteral("DATA"), ftDate);
    cdsItens.CreateDataSet();
    dtsItens->SetDataSet(&cdsItens);
    grdItens->SetDataSource(dtsItens);
    grdItens->SetColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 60},
                          {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 220},
                          {QStringLiteral("VALOR"), QStringLiteral("Valor"), 90},
                          {QStringLiteral("DATA"), QStringLiteral("Data"), 80}});

    campos->addRow(QStringLiteral("Arquivo"), edtNome);
    campos->addRow(QString(), chkAtivo);
    campos->addRow(rgTipo);
    campos->addRow(QStringLiteral("Lojas"), clbLojas);
    campos->addRow(QStringLiteral("Formato"), cbxFormato);
    campos->addRow(QStringLiteral("Dias"), speDias);
    campos->addRow(QStringLiteral("Início"), dtpInicio);
    campos->addRow(QStringLiteral("Arquivos"), lstArquivos);
    campos->addRow(QStringLiteral("Observação"), mmoObs);
    campos->addRow(QStringLiteral("Cliente"), edtCliente);
    clbLojas->setMaximumHeight(60);
    lstArquivos->setMaximumHeight(50);
    mmoObs->setMaximumHeight(50);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    // Only the grid has a stretch factor, so it takes the extra height when the window grows.
    tudo->addWidget(grdItens, 1);
    resize(520, 640);
}

ExportacaoDemo::~ExportacaoDemo()
{
    // Members are destroyed before the QWidget base deletes its children, so cdsItens dies while
    // the grid and dtsItens still exist. Cutting both links first keeps them from reaching a
    // destroyed dataset.
    grdItens->SetDataSource(nullptr);
    dtsItens->SetDataSet(nullptr);
}

void ExportacaoDemo::adicionaItem(int codigo, const QString& descricao, double valor)
{
    // Append opens a new record and Post completes it. DATA is not filled here, and a repeated
    // codigo is not looked for: each call appends another row.
    cdsItens.Append();
    cdsItens.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(codigo);
    cdsItens.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
    cdsItens.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
    cdsItens.Post();
}

}  // namespace general
