// The two base maintenance screens, each through a descendant on the payroll
// file layout (a demo table): the filter tab with a field of every kind, the
// result grid, the record tab with a greyed check box while inserting, the
// list-and-record screen, and the print preview of the result grid.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QSpinBox>
#include <QTabWidget>

#include "client/components/MAEdit.h"
#include "client/components/MntPadrao.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/StdControls.h"
#include "screens/ScreenRegistry.h"

namespace {

// The payroll file layout, one field without a "selected" mark (greyed).
void preencheLayout(TClientDataSet& ds)
{
    // The order of these definitions is the order in which AppendRecord below takes its values, so
    // a new field needs its value at the same position in each row.
    ds.FieldDefs.Add("COD_CAMPO", ftInteger);
    ds.FieldDefs.Add("NOME_CAMPO", ftString, 30);
    ds.FieldDefs.Add("DES_CAMPO", ftString, 40);
    ds.FieldDefs.Add("SELECIONADO", ftString, 1);
    ds.FieldDefs.Add("ORDEM", ftInteger);
    ds.FieldDefs.Add("TAMANHO", ftInteger);
    ds.CreateDataSet();
    // A null pointer in selecionado stands for a row without a mark, which is different from "N".
    // Only row 5, COD_EVENTO, has one.
    const struct {
        int codigo;
        const char* nome;
        const char* descricao;
        const char* selecionado;
        int ordem, tamanho;
    } linhas[] = {
        {1, "COD_FUNCIONAL", "MATRICULA", "S", 1, 10}, {2, "CPF", "CPF", "S", 2, 11},
        {3, "NOME", "NOME DO FUNCIONARIO", "N", 3, 40}, {4, "VAL_COMISSAO", "VALOR DA COMISSAO", "S", 4, 15},
        {5, "COD_EVENTO", "EVENTO DA FOLHA", nullptr, 5, 4},
    };
    // Turns a null mark into an invalid QVariant, so the field stays null; an empty string or "N"
    // would not give the greyed state that the record pictures need.
    for (const auto& l : linhas)
        ds.AppendRecord({l.codigo, QString::fromLatin1(l.nome), QString::fromLatin1(l.descricao),
                         l.selecionado ? QVariant(QString::fromLatin1(l.selecionado)) : QVariant(), l.ordem,
                         l.tamanho});
    // Appending leaves the cursor on the last row; the screens start from the first.
    ds.First();
}

// The description and the "selected" mark of a layout field, bound to `fonte`.
void adicionaDescricaoESelecao(QFormLayout* campos, QWidget* pai, TDataSource* fonte)
{
    auto* edtDescricao = new TDBEdit(pai);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetDataSource(fonte);
    edtDescricao->SetDataField(QStringLiteral("DES_CAMPO"));
    campos->addRow(QStringLiteral("Descrição"), edtDescricao);
    auto* chkSelecionado = new TDBCheckBox(QStringLiteral("Selecionado"), pai);
    chkSelecionado->setObjectName(QStringLiteral("chkSelecionado"));
    // "S" shows as checked and "N" as unchecked. A null field matches neither and appears greyed,
    // which SetAllowGrayed permits.
    chkSelecionado->ValueChecked = QStringLiteral("S");
    chkSelecionado->ValueUnchecked = QStringLiteral("N");
    chkSelecionado->SetAllowGrayed(true);
    chkSelecionado->SetDataSource(fonte);
    chkSelecionado->SetDataField(QStringLiteral("SELECIONADO"));
    campos->addRow(chkSelecionado);
}

// Advanced screen whose constructor fills the dataset, builds the filter and record tabs and sets
// the result grid's columns. The dataset and the model belong to this class while the controls
// showing them belong to the base, which is why the destructor has to part them.
class TfrmMntLayoutDemo : public TfrmMntPadraoAvaCxGrid {
public:
    TfrmMntLayoutDemo()
    {
        setObjectName(QStringLiteral("frmMntLayoutDemo"));
        setWindowTitle(QStringLiteral("Manutenção do Layout de Arquivo"));
        preencheLayout(cds);
        dtsCadastro->SetDataSet(&cds);

        auto* filtros = new QFormLayout;
        layFiltro->addLayout(filtros);
        auto* edtNome = new QLineEdit(tabFiltro);
        // The object names are more than labels: avaFiltro finds several of these controls by name
        // and type and uses the result unchecked, so a renamed control must be renamed there too.
        edtNome->setObjectName(QStringLiteral("edtNome"));
        filtros->addRow(QStringLiteral("Nome do campo"), edtNome);
        auto* edtMesAno = new TMesAnoEdit(tabFiltro);
        edtMesAno->setObjectName(QStringLiteral("edtMesAno"));
        filtros->addRow(QStringLiteral("Mês/ano"), edtMesAno);
        auto* dtpInicio = new TDatePicker(tabFiltro);
        dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
        filtros->addRow(QStringLiteral("A partir de"), dtpInicio);
        auto* cmbTipo = new QComboBox(tabFiltro);
        cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
        cmbTipo->addItems({QStringLiteral("Texto"), QStringLiteral("Número")});
        filtros->addRow(QStringLiteral("Tipo"), cmbTipo);
        auto* speTamanho = new QSpinBox(tabFiltro);
        speTamanho->setObjectName(QStringLiteral("speTamanho"));
        filtros->addRow(QStringLiteral("Tamanho"), speTamanho);
        auto* rdgSituacao = new TRadioGroup(QStringLiteral("Situação"), tabFiltro);
        rdgSituacao->setObjectName(QStringLiteral("rdgSituacao"));
        rdgSituacao->setItems({QStringLiteral("Selecionados"), QStringLiteral("Todos")});
        rdgSituacao->setColumns(2);
        filtros->addRow(rdgSituacao);
        auto* clbColunas = new TCheckListBox(tabFiltro);
        clbColunas->setObjectName(QStringLiteral("clbColunas"));
        clbColunas->addItems({QStringLiteral("Matrícula"), QStringLiteral("CPF"), QStringLiteral("Comissão")});
        clbColunas->setMaximumHeight(60);
        filtros->addRow(QStringLiteral("Colunas"), clbColunas);
        auto* memObs = new QPlainTextEdit(tabFiltro);
        memObs->setObjectName(QStringLiteral("memObs"));
        memObs->setMaximumHeight(40);
        filtros->addRow(QStringLiteral("Observação"), memObs);
        auto* chkInativos = new QCheckBox(QStringLiteral("Mostrar campos inativos"), tabFiltro);
        chkInativos->setObjectName(QStringLiteral("chkInativos"));
        filtros->addRow(chkInativos);
        // The stretch takes up the spare height, keeping the fields together at the top of the
        // tab.
        layFiltro->addStretch();

        auto* campos = new QFormLayout;
        layCentral->addLayout(campos);
        auto* edtChaveCampo = new TDBEdit(pnlCentral);
        edtChaveCampo->setObjectName(QStringLiteral("edtChaveCampo"));
        edtChaveCampo->SetDataSource(dtsCadastro);
        edtChaveCampo->SetDataField(QStringLiteral("COD_CAMPO"));
        edtChaveCampo->setMaximumWidth(80);
        campos->addRow(QStringLiteral("Código"), edtChaveCampo);
        auto* edtNomeCampo = new TDBEdit(pnlCentral);
        edtNomeCampo->setObjectName(QStringLiteral("edtNomeCampo"));
        edtNomeCampo->SetDataSource(dtsCadastro);
        edtNomeCampo->SetDataField(QStringLiteral("NOME_CAMPO"));
        campos->addRow(QStringLiteral("Campo"), edtNomeCampo);
        adicionaDescricaoESelecao(campos, pnlCentral, dtsCadastro);
        layCentral->addStretch();

        // The grid reads the dataset through this model, while the edits of the record tab go
        // through dtsCadastro. Both sit on the same cds, so moving its cursor changes the record
        // shown in the edits.
        modelo.SetDataSet(&cds);
        modelo.SetCheckColumn(QStringLiteral("SELECIONADO"), QStringLiteral("S"), QStringLiteral("N"));
        // Captions hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, for which Latin-1 is enough.
        auto coluna = [](const char* campo, const char* titulo, int largura) {
            ui::GridColumn c;
            c.fieldName = QString::fromLatin1(campo);
            c.caption = QString::fromUtf8(titulo);
            c.width = largura;
            return c;
        };
        vwResultado->SetSource(&modelo, {coluna("COD_CAMPO", "Código", 60), coluna("NOME_CAMPO", "Campo", 150),
                                         coluna("DES_CAMPO", "Descrição", 220), coluna("ORDEM", "Ordem", 60),
                                         coluna("TAMANHO", "Tamanho", 70)});
        // Keeps a stored grid configuration from replacing the columns set just above, so the
        // picture depends on this code alone.
        grdResultado->RestauraConfig = false;
        sPbTituloRelatorio = QStringLiteral("Layout do Arquivo da Folha");
    }
    // Members of this class are destroyed before the base class part, so the base's grid view and
    // data source would be left pointing at a dead model and dataset. The view is cut from the
    // model first, then the model and the data source from the dataset.
    ~TfrmMntLayoutDemo() override
    {
        vwResultado->Level()->source = nullptr;
        modelo.SetDataSet(nullptr);
        dtsCadastro->SetDataSet(nullptr);
    }

    TClientDataSet cds;
    TDataSetTableModel modelo;
};

// Simple list-and-record screen on the same rows. Its list and key edit come from the base class;
// the constructor adds only the description and the mark, using the same helper as the advanced
// screen.
class TfrmMntLayoutListaDemo : public TfrmMntPadrao {
public:
    TfrmMntLayoutListaDemo()
    {
        setObjectName(QStringLiteral("frmMntLayoutListaDemo"));
        setWindowTitle(QStringLiteral("Manutenção do Layout de Arquivo"));
        preencheLayout(cds);
        dtsCadastro->SetDataSet(&cds);
        grdCadastro->SetColumns({{QStringLiteral("COD_CAMPO"), QStringLiteral("Código"), 50, true},
                                 {QStringLiteral("NOME_CAMPO"), QStringLiteral("Campo"), 90, true}});
        edtChave->SetDataField(QStringLiteral("COD_CAMPO"));
        auto* campos = new QFormLayout;
        // Position 0 places these fields above whatever the base class has already put in the
        // layout.
        layCentral->insertLayout(0, campos);
        adicionaDescricaoESelecao(campos, pnlCentral, dtsCadastro);
        layCentral->addStretch();
    }
    // cds dies before the base class part that owns the data source, so the link is cut here. No
    // separate model is involved on this screen.
    ~TfrmMntLayoutListaDemo() override { dtsCadastro->SetDataSet(nullptr); }

    TClientDataSet cds;
};

// The form is a raw pointer owned by this function, so it is deleted before returning. The image
// is a separate object and stays valid afterwards.
QImage avaFiltro()
{
    auto* form = ui::createForm<TfrmMntLayoutDemo>();
    form->show();
    // Typed after the first show, which clears the filter.
    form->findChild<QLineEdit*>(QStringLiteral("edtNome"))->setText(QStringLiteral("VAL"));
    form->findChild<TCheckListBox*>(QStringLiteral("clbColunas"))->item(2)->setCheckState(Qt::Checked);
    form->findChild<TRadioGroup*>(QStringLiteral("rdgSituacao"))->setItemIndex(1);
    form->findChild<TDatePicker*>(QStringLiteral("dtpInicio"))->SetDate(EncodeDate(2026, 3, 1));
    form->findChild<TMesAnoEdit*>(QStringLiteral("edtMesAno"))->setEditText(QStringLiteral("03/2026"));
    // Called directly once all the fields are filled, so that the form's response to the new
    // filter is part of the picture.
    form->EdtConsultaChange();
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

QImage avaResultado()
{
    auto* form = ui::createForm<TfrmMntLayoutDemo>();
    form->show();
    // Only switches to the result page: the grid is bound to the five demo rows since
    // construction, so no query has to run first.
    form->pgeConsulta->setCurrentWidget(form->tabResultado);
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

QImage avaRegistro()
{
    auto* form = ui::createForm<TfrmMntLayoutDemo>();
    form->show();
    // The rows are in code order, so the last one is code 5, the one with the null mark, and the
    // check box comes out greyed.
    form->cds.Last();
    form->pgePrincipal->setCurrentWidget(form->tabManutencao);
    // The dataset has to be in edit state before a field can be set. The changed description is
    // never posted; it exists only for the picture.
    form->cds.Edit();
    form->cds.FieldByName(QStringLiteral("DES_CAMPO")).SetAsString(QStringLiteral("EVENTO DA FOLHA (PROVENTO)"));
    const QImage img = ui::grabWidget(form);
    // Drops the pending edit so that the form is destroyed with no change left open.
    form->cds.Cancel();
    delete form;
    return img;
}

QImage avaImpressao()
{
    auto* form = ui::createForm<TfrmMntLayoutDemo>();
    form->show();
    // A reference into the form's own print link, so these lines change what Report() prints and
    // must come before the preview is created.
    ui::PrintReportOptions& o = form->LinkResultado->Options;
    o.headerLeft = {QStringLiteral("Empresa: ZELT MOTORS"), QStringLiteral("Revenda: ZELT MOTORS CENTRO LTDA")};
    // Two empty lines push the report title down to the third line of the centre header, below the
    // company and branch lines on the left.
    o.headerCenter = {QString(), QString(), form->sPbTituloRelatorio};
    o.headerRight = {QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: [Data]")};
    o.footerRight = {QStringLiteral("MARIA GERENTE")};
    // Created without a parent, so no other object deletes it. It is deleted below ahead of the
    // form, whose report it displays.
    QPrintPreviewDialog* preview = form->LinkResultado->Report().createPreview(nullptr);
    preview->resize(900, 700);
    preview->show();
    // The dialog is shown without an event loop of its own; this handles the pending events so it
    // is laid out and drawn before the grab.
    QApplication::processEvents();
    const QImage img = ui::grabWidget(preview);
    delete preview;
    delete form;
    return img;
}

QImage padrao()
{
    auto* form = ui::createForm<TfrmMntLayoutListaDemo>();
    form->show();
    // Goes to the row with the null mark, so this screen shows the greyed check box too, here
    // without entering edit state.
    form->cds.Locate(QStringLiteral("COD_CAMPO"), 5);
    const QImage img = ui::grabWidget(form);
    delete form;
    return img;
}

const screens::Registration registered[] = {
    {"manutencao-avancada-filtro", avaFiltro},
    {"manutencao-avancada-resultado", avaResultado},
    {"manutencao-avancada-registro", avaRegistro},
    {"manutencao-avancada-impressao", avaImpressao},
    {"manutencao-padrao", padrao},
};

}  // namespace
