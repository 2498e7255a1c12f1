// The demonstration maintenance screen: a list tab and a record tab built from
// the kit's data-aware controls over an in-memory dataset, inside the main
// window's document area. Drawn twice: editing a record, and the list.
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "platform/ui/StdControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both tabs work on the one dataset and so share its current record. The record tab's controls and
// the navigator reach it through dtsCadastro, while the list reads it through its own table model.
// The data members are public because maintenanceScreen drives the dataset and the tabs directly.
class frmMntVendedor : public ui::Form {
public:
    frmMntVendedor()
    {
        setObjectName(QStringLiteral("frmMntVendedor"));
        setWindowTitle(QStringLiteral("Manutenção de Vendedores"));
        // The order is fixed: the tabs built below need the fields and the current record, and the
        // record tab hands dtsCadastro to its controls, so the dataset and the source come first.
        fillDataSet();
        dtsCadastro = new TDataSource(this);
        dtsCadastro->setObjectName(QStringLiteral("dtsCadastro"));
        dtsCadastro->SetDataSet(&cds);

        auto* main = new QVBoxLayout(this);
        main->setContentsMargins(4, 4, 4, 4);
        pgePrincipal = new QTabWidget(this);
        pgePrincipal->setObjectName(QStringLiteral("pgePrincipal"));
        main->addWidget(pgePrincipal);
        pgePrincipal->addTab(buildConsulta(), QStringLiteral(" &Consulta "));
        pgePrincipal->addTab(buildManutencao(), QStringLiteral(" &Manutenção "));
        pgePrincipal->setCurrentIndex(1);

        barMsg = new QStatusBar(this);
        barMsg->setObjectName(QStringLiteral("barMsg"));
        main->addWidget(barMsg);
        // Assigned after barMsg exists, since the handler writes to it. A state other than edit or
        // insert clears the message, so the bar goes blank again when the record is posted or
        // cancelled.
        dtsCadastro->OnStateChange = [this](TDataSource& s) {
            barMsg->showMessage(s.State() == dsEdit ? QStringLiteral("ALTERANDO")
                                                    : s.State() == dsInsert ? QStringLiteral("INSERINDO") : QString());
        };
    }
    // The members, cds among them, are destroyed before the base class deletes the child widgets
    // and dtsCadastro. Without this detachment those children would still refer to a dataset that
    // is gone. The source and the table model observe it separately, so both are detached.
    ~frmMntVendedor() override
    {
        // The dataset goes before the widgets that observe it.
        dtsCadastro->SetDataSet(nullptr);
        model.SetDataSet(nullptr);
    }

    // Declared before the model, so it is destroyed after it.
    TClientDataSet cds;
    TDataSource* dtsCadastro;
    TDataSetTableModel model;
    QTabWidget* pgePrincipal;
    TDBNavigator* navManutencao;
    QStatusBar* barMsg;

private:
    // The definitions come first, CreateDataSet makes the fields from them, and only then can
    // records be appended and fields looked up by name. AppendRecord takes its values by position,
    // so a new definition needs a value at the same place in the call below.
    void fillDataSet()
    {
        cds.FieldDefs.Add("CODIGO", ftInteger);
        cds.FieldDefs.Add("NOME", ftString, 30);
        cds.FieldDefs.Add("TIPO", ftString, 1);
        cds.FieldDefs.Add("ATIVO", ftString, 1);
        // One character per day, Monday first, in the order of the items of clbDias: "1111100" is
        // Monday to Friday.
        cds.FieldDefs.Add("DIAS", ftString, 7);
        cds.FieldDefs.Add("META", ftInteger);
        cds.FieldDefs.Add("PERCENTUAL", ftFloat);
        cds.FieldDefs.Add("OBS", ftMemo);
        cds.CreateDataSet();
        const struct {
            int codigo;
            const char* nome;
            const char* tipo;
            const char* ativo;
            const char* dias;
            int meta;
            double perc;
        } rows[] = {
            {101, "ANA PAULA SOUZA", "V", "S", "1111100", 12, 1.5},
            {102, "BRUNO CARVALHO", "G", "S", "1111110", 30, 0.75},
            {103, "CARLA MENDES", "V", "N", "0011100", 8, 2.25},
            {104, "DIEGO ALMEIDA", "V", "S", "1111100", 15, 1.5},
            {105, "ELISA FONSECA", "G", "S", "1111111", 40, 0.5},
        };
        for (const auto& r : rows)
            cds.AppendRecord({r.codigo, QString::fromUtf8(r.nome), QString::fromUtf8(r.tipo), QString::fromUtf8(r.ativo),
                              QString::fromUtf8(r.dias), r.meta, r.perc, QStringLiteral("Carteira da região sul.")});
        cds.FieldByName("CODIGO").SetDisplayLabel(QStringLiteral("Código"));
        cds.FieldByName("NOME").SetDisplayLabel(QStringLiteral("Nome"));
        cds.FieldByName("ATIVO").SetDisplayLabel(QStringLiteral("Ativo"));
        cds.FieldByName("PERCENTUAL").SetDisplayLabel(QStringLiteral("% Comissão"));
        // Fixes two decimals, so 1.5 reads 1.50. It belongs to the field and not to a control, so
        // the format is set once here.
        cds.FieldByName("PERCENTUAL").DisplayFormat = QStringLiteral("##0.00");
        // Leaves the second record current, 102 BRUNO CARVALHO, with records on both sides of it.
        // This is the record that both pictures start from.
        cds.First();
        cds.Next();
    }

    // "Consulta": the list.
    QWidget* buildConsulta()
    {
        auto* tabConsulta = new QWidget;
        tabConsulta->setObjectName(QStringLiteral("tabConsulta"));
        auto* split = new QSplitter(tabConsulta);
        (new QVBoxLayout(tabConsulta))->addWidget(split);
        auto* grdResultado = new QTableView(split);
        grdResultado->setObjectName(QStringLiteral("grdResultado"));
        // The model takes the dataset itself and not dtsCadastro, which is why the destructor has
        // to detach it too.
        model.SetDataSet(&cds);
        model.SetColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ATIVO"), QStringLiteral("PERCENTUAL")});
        // The two values must be those stored in ATIVO, and the same ones chkAtivo uses. In the
        // sample data 103 is the one record with N.
        model.SetCheckColumn(QStringLiteral("ATIVO"), QStringLiteral("S"), QStringLiteral("N"));
        // Comes before the column width and the selection: the view has no columns to size and no
        // selection model until it has a model.
        grdResultado->setModel(&model);
        grdResultado->horizontalHeader()->setStretchLastSection(true);
        grdResultado->verticalHeader()->setDefaultSectionSize(22);
        grdResultado->setColumnWidth(1, 170);
        grdResultado->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Carries the dataset's moves to the list. The signal reports later changes only, so the
        // row that is current now, 1 counting from zero, is selected by hand on the next line.
        QObject::connect(&model, &TDataSetTableModel::currentRowChanged, grdResultado, &QTableView::selectRow);
        grdResultado->selectRow(model.CurrentRow());
        split->addWidget(grdResultado);
        return tabConsulta;
    }

    // "Manutenção": the record.
    QWidget* buildManutencao()
    {
        // Each data control gets the same source and then its field name, which must be one
        // defined in fillDataSet. Controls that translate the stored value get their items or
        // values before they are bound, so the first value they load can already be matched.
        auto* tabManutencao = new QWidget;
        tabManutencao->setObjectName(QStringLiteral("tabManutencao"));
        auto* man = new QVBoxLayout(tabManutencao);
        auto* pnlCentral = new QWidget(tabManutencao);
        pnlCentral->setObjectName(QStringLiteral("pnlCentral"));
        auto* form = new QFormLayout(pnlCentral);
        auto* edtChave = new TDBEdit(pnlCentral);
        edtChave->setObjectName(QStringLiteral("edtChave"));
        edtChave->SetDataSource(dtsCadastro);
        edtChave->SetDataField(QStringLiteral("CODIGO"));
        edtChave->setMaximumWidth(80);
        form->addRow(QStringLiteral("Código"), edtChave);
        auto* edtNome = new TDBEdit(pnlCentral);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        edtNome->SetDataSource(dtsCadastro);
        edtNome->SetDataField(QStringLiteral("NOME"));
        form->addRow(QStringLiteral("Nome"), edtNome);
        auto* rgpTipo = new TDBRadioGroup(QStringLiteral("Tipo"), pnlCentral);
        rgpTipo->setObjectName(QStringLiteral("rgpTipo"));
        rgpTipo->setColumns(2);
        rgpTipo->setItems({QStringLiteral("Vendedor"), QStringLiteral("Gerente")});
        // Paired with the items by position: V is Vendedor and G is Gerente, so record 102, with
        // G, has the second button marked. Reordering one list means reordering the other.
        rgpTipo->Values = {QStringLiteral("V"), QStringLiteral("G")};
        rgpTipo->SetDataSource(dtsCadastro);
        rgpTipo->SetDataField(QStringLiteral("TIPO"));
        form->addRow(QString(), rgpTipo);
        auto* chkAtivo = new TDBCheckBox(QStringLiteral("Ativo"), pnlCentral);
        chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
        chkAtivo->ValueChecked = QStringLiteral("S");
        chkAtivo->ValueUnchecked = QStringLiteral("N");
        chkAtivo->SetDataSource(dtsCadastro);
        chkAtivo->SetDataField(QStringLiteral("ATIVO"));
        form->addRow(QString(), chkAtivo);
        auto* speMeta = new TDBSpinEdit(pnlCentral);
        speMeta->setObjectName(QStringLiteral("speMeta"));
        speMeta->SetDataSource(dtsCadastro);
        speMeta->SetDataField(QStringLiteral("META"));
        speMeta->setMaximumWidth(80);
        form->addRow(QStringLiteral("Meta (vendas)"), speMeta);
        auto* lblPerc = new TDBText(pnlCentral);
        lblPerc->setObjectName(QStringLiteral("lblPercentual"));
        lblPerc->SetDataSource(dtsCadastro);
        lblPerc->SetDataField(QStringLiteral("PERCENTUAL"));
        form->addRow(QStringLiteral("% Comissão"), lblPerc);
        auto* clbDias = new TDBCheckListBox(pnlCentral);
        clbDias->setObjectName(QStringLiteral("clbDias"));
        // Seven items for the seven characters of DIAS. Record 102 holds "1111110", which is
        // Monday to Saturday.
        clbDias->setItems({QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"), QStringLiteral("Quinta"),
                           QStringLiteral("Sexta"), QStringLiteral("Sábado"), QStringLiteral("Domingo")});
        clbDias->SetDataSource(dtsCadastro);
        clbDias->SetDataField(QStringLiteral("DIAS"));
        clbDias->setMinimumHeight(130);
        form->addRow(QStringLiteral("Dias de trabalho"), clbDias);
        auto* mmoObs = new TDBMemo(pnlCentral);
        mmoObs->setObjectName(QStringLiteral("mmoObs"));
        mmoObs->SetDataSource(dtsCadastro);
        mmoObs->SetDataField(QStringLiteral("OBS"));
        mmoObs->setMaximumHeight(50);
        form->addRow(QStringLiteral("Observação"), mmoObs);
        man->addWidget(pnlCentral);

        auto* pnlNavigator = new QWidget(tabManutencao);
        pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
        auto* navRow = new QHBoxLayout(pnlNavigator);
        navRow->setContentsMargins(0, 0, 0, 0);
        navManutencao = new TDBNavigator(pnlNavigator);
        navManutencao->setObjectName(QStringLiteral("navManutencao"));
        navManutencao->SetDataSource(dtsCadastro);
        // The hints go to the buttons by position, from first record to refresh, so a text left
        // out would shift those after it.
        navManutencao->SetHints({QStringLiteral("Primeiro registro-Ctrl+Home"), QStringLiteral("Registro anterior-Seta para Cima"),
                                 QStringLiteral("Próximo registro-Seta para Baixo"), QStringLiteral("Último registro-Ctrl+End"),
                                 QStringLiteral("Inclui registro-F3"), QStringLiteral("Exclui registro-Ctrl+Delete"),
                                 QStringLiteral("Altera registro"), QStringLiteral("Grava registro-F2"),
                                 QStringLiteral("Cancela alteração-F9"), QStringLiteral("Relê tabela")});
        // The stretch of 1 gives the navigator the spare width; the close button keeps its own.
        navRow->addWidget(navManutencao, 1);
        auto* btnFechar = new QPushButton(QStringLiteral("&Fechar"), pnlNavigator);
        btnFechar->setObjectName(QStringLiteral("btnFechar"));
        navRow->addWidget(btnFechar);
        man->addWidget(pnlNavigator);
        return tabManutencao;
    }
};

// The main window with the screen open; `editing` puts the record in edit state
// (the navigator and the state bar show it), else the list tab is in front.
QImage maintenanceScreen(bool editing)
{
    // Lives on the stack and holds the opened screen, so the pointer below is good until the
    // return, after the image has been taken.
    ui::MdiMainWindow main;
    main.setWindowTitle(QStringLiteral("Comissões"));
    main.resize(760, 560);
    auto* screen = main.OpenOnce<frmMntVendedor>();
    screen->subWindow()->resize(560, 530);
    // Edit() changes the dataset's state, which reaches the state bar through OnStateChange and
    // shows ALTERANDO. Nothing is posted: the edit ends with the window. The record tab is already
    // in front, so just the list needs a tab change.
    if (editing)
        screen->cds.Edit();
    else
        screen->pgePrincipal->setCurrentIndex(0);
    return ui::grabWidget(&main);
}

// Registration takes functions without arguments, so these two fix the flag.
QImage demoManutencao() { return maintenanceScreen(true); }
QImage demoConsulta() { return maintenanceScreen(false); }

const screens::Registration registered[] = {
    {"demo-manutencao", demoManutencao},
    {"demo-consulta", demoConsulta},
};

}  // namespace
