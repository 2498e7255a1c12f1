/*
 * Each test gets a published session and connection module, then builds a screen over a dataset
 * that the test itself owns. The screens borrow that dataset as a raw pointer and detach from it
 * in their destructors, so the dataset has to outlive the screen. Calls the screens make to
 * process-wide services land in recorders on the fixture, where a test compares strings and
 * counts. Those services and the published pointers are global state, so what is installed before
 * a test is taken down after it. The descendants keep similar records for keys and search clicks.
 */
#pragma once
// The two base maintenance screens against the stand-in on a copy of the demo
// database: the session (company 1, dealership 2, user 7) and the connection
// module published as the process's, recording slots in place of the modules
// above the screens, and a descendant of each base as a commission screen
// would write it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSpinBox>
#include <memory>

#include "client/components/MAEdit.h"
#include "client/components/MntPadrao.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/ServicosTelaBase.h"
#include "client/components/TDatePicker.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/StdControls.h"
#include "tests/client/components/ComponentsFixture.h"
#include "tests/client/session/SessaoFixture.h"

namespace componentstest {

// What the screens asked of the slots above them.
struct ChamadasServicos {
    QStringList gravaDefault;  // "form/container/compose"
    // Counts calls only; the object passed to the slot is not kept.
    int ajustaCampoIndeterminado = 0;
    QStringList padraoRelatorio;  // title|user|company|dealership|filter1..5
};

class TelaBase : public teste::SessaoDemo {
protected:
    void SetUp() override
    {
        // The base prepares the demo session first; the two global pointers below then publish
        // members of this fixture, which is why TearDown has to clear them before the fixture goes
        // away.
        SessaoDemo::SetUp();
        Aplicacao = &apl;
        dmConexao = &dm;
        apl.SetEmpresa(1);
        apl.SetRevenda(2);
        apl.SetUsuario(7);
        apl.SetNomeEmpresa(QStringLiteral("ZELT MOTORS"));
        apl.SetRazaoSocial(QStringLiteral("ZELT MOTORS CENTRO LTDA"));
        apl.SetNomeUsuario(QStringLiteral("MARIA GERENTE"));
        // A reference to the shared set of slots, so assigning here changes what the screens call.
        // The lambdas capture this and are valid only while the fixture lives.
        components::ServicosTela& s = components::servicosTela();
        // Object names are what gets recorded, so both objects need one to be told apart. A form
        // named frmMntPeriodoTeste with a container named painel and compor true adds
        // "frmMntPeriodoTeste/painel/true".
        s.gravaDefault = [this](QObject* form, QObject* container, bool compor) {
            chamadas.gravaDefault << form->objectName() + u'/' + container->objectName() + u'/' +
                                         (compor ? QStringLiteral("true") : QStringLiteral("false"));
        };
        s.ajustaCampoIndeterminado = [this](QObject*) { ++chamadas.ajustaCampoIndeterminado; };
        s.padraoRelatorio = [this](TdxGridReportLink*, const QString& titulo, const QString& usuario,
                                   const QString& empresa, const QString& revenda, const QString& f1,
                                   const QString& f2, const QString& f3, const QString& f4, const QString& f5) {
            // Nine values always give eight bars, so an empty filter still holds its place: title
            // T, user U, company E, dealership R and a first filter A alone give "T|U|E|R|A||||".
            chamadas.padraoRelatorio << QStringList{titulo, usuario, empresa, revenda, f1, f2, f3, f4, f5}.join(u'|');
        };
        // A request to end the application becomes a count, so the test process keeps running and
        // the test can check that it was asked.
        components::encerraAplicacao() = [this] { ++encerrou; };
    }
    void TearDown() override
    {
        // Drops the recording lambdas before the fixture is destroyed; one left behind would write
        // through a dangling this.
        components::servicosTela() = {};
        // Puts back a real quit, since the counting lambda refers to encerrou in this fixture.
        components::encerraAplicacao() = [] { QCoreApplication::quit(); };
        Aplicacao = nullptr;
        dmConexao = nullptr;
        SessaoDemo::TearDown();
    }

    // A dataset read through the server that writes its changes back to the
    // table after every post and delete.
    std::unique_ptr<TClientDataSet> tabela(const QString& sql, const QString& nome, const QString& chave)
    {
        // RetornaDataset hands the dataset back through this pointer. A false result turns into an
        // Exception with the connection module's message, so a bad query stops the test where it
        // was opened. On success the caller owns the dataset; declare it before the screen that
        // uses it, so that it is destroyed after the screen.
        TClientDataSet* ds = nullptr;
        if (!dm.RetornaDataset(ds, sql, nome, chave))
            throw Exception(dm.GetMensagemErro());
        return std::unique_ptr<TClientDataSet>(ds);
    }
    // Asks the database through dm instead of a loaded dataset, so a test can check what a post or
    // delete really wrote.
    int conta(const QString& sql) { return dm.ExecutaSQLInteger(sql); }

    ChamadasServicos chamadas;
    int encerrou = 0;
};

// A key pressed on a control.
inline void tecla(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { key(w, k, QString(), mods); }

// A query screen on the periods, with a filter field of every kind and a
// control that handles its keys itself.
class TfrmMntPeriodoTeste : public TfrmMntPadraoAvaCxGrid {
public:
    // The key edit is bound to `campoChave`; a second edit, before it, to
    // `campoOutro` when given.
    explicit TfrmMntPeriodoTeste(TClientDataSet* ds, const QString& campoChave = QStringLiteral("COD_PERIODO"),
                                 const QString& campoOutro = QString())
    {
        setObjectName(QStringLiteral("frmMntPeriodoTeste"));
        setWindowTitle(QStringLiteral("Manutenção de Períodos"));
        edtCodigo = new QLineEdit(tabFiltro);
        edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
        edtMesAno = new TMesAnoEdit(tabFiltro);
        edtMesAno->setObjectName(QStringLiteral("edtMesAno"));
        memObs = new QPlainTextEdit(tabFiltro);
        memObs->setObjectName(QStringLiteral("memObs"));
        rdgSituacao = new TRadioGroup(QStringLiteral("Situação"), tabFiltro);
        rdgSituacao->setObjectName(QStringLiteral("rdgSituacao"));
        rdgSituacao->setItems({QStringLiteral("Aberto"), QStringLiteral("Pago")});
        cmbLista = new QComboBox(tabFiltro);
        cmbLista->setObjectName(QStringLiteral("cmbLista"));
        cmbLista->addItems({QStringLiteral("VENDAS"), QStringLiteral("POS-VENDA")});
        // Adding items to an empty, non-editable combo box selects the first one; -1 takes it back
        // to no choice, so the filter starts blank.
        cmbLista->setCurrentIndex(-1);
        cmbDigitado = new QComboBox(tabFiltro);
        cmbDigitado->setObjectName(QStringLiteral("cmbDigitado"));
        cmbDigitado->setEditable(true);
        chkPagos = new QCheckBox(QStringLiteral("Somente pagos"), tabFiltro);
        chkPagos->setObjectName(QStringLiteral("chkPagos"));
        clbTipos = new TCheckListBox(tabFiltro);
        clbTipos->setObjectName(QStringLiteral("clbTipos"));
        clbTipos->addItems({QStringLiteral("Vendas"), QStringLiteral("Pós-venda")});
        dtpInicio = new TDatePicker(tabFiltro);
        dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
        speAno = new QSpinBox(tabFiltro);
        speAno->setObjectName(QStringLiteral("speAno"));
        // A spin box stops at 99 by default, which would cut a year such as 2024 down to 99.
        speAno->setRange(0, 3000);
        for (QWidget* w : QList<QWidget*>{edtCodigo, edtMesAno, memObs, rdgSituacao, cmbLista, cmbDigitado, chkPagos,
                                          clbTipos, dtpInicio, speAno})
            layFiltro->addWidget(w);
        // Every filter field reports its edits to the same EdtConsultaChange. The connections come
        // after the fields have their items and starting values, so filling them above does not
        // count as a change by the user.
        connect(edtCodigo, &QLineEdit::textChanged, this, [this] { EdtConsultaChange(); });
        connect(edtMesAno, &QComboBox::editTextChanged, this, [this] { EdtConsultaChange(); });
        connect(memObs, &QPlainTextEdit::textChanged, this, [this] { EdtConsultaChange(); });
        connect(rdgSituacao, &TRadioGroup::itemIndexChanged, this, [this] { EdtConsultaChange(); });
        connect(cmbLista, &QComboBox::currentIndexChanged, this, [this] { EdtConsultaChange(); });
        connect(cmbDigitado, &QComboBox::editTextChanged, this, [this] { EdtConsultaChange(); });
        connect(chkPagos, &QCheckBox::toggled, this, [this] { EdtConsultaChange(); });
        connect(clbTipos, &QListWidget::itemChanged, this, [this] { EdtConsultaChange(); });
        // The date picker reports through a single assigned callback, not a Qt signal; assigning
        // OnChange again would replace this one.
        dtpInicio->OnChange = [this](QWidget*) { EdtConsultaChange(); };
        connect(speAno, &QSpinBox::valueChanged, this, [this] { EdtConsultaChange(); });
        // Counts clicks on the button, whether or not a query follows.
        connect(btnProcurar, &QPushButton::clicked, this, [this] { ++procuras; });

        dtsCadastro->SetDataSet(ds);
        // Created even without campoOutro, in which case it has a data source but no field. Being
        // created and laid out before the key edit, it also precedes it in Qt's default tab order.
        edtOutro = new TDBEdit(pnlCentral);
        edtOutro->setObjectName(QStringLiteral("edtOutro"));
        edtOutro->SetDataSource(dtsCadastro);
        if (!campoOutro.isEmpty())
            edtOutro->SetDataField(campoOutro);
        edtChavePeriodo = new TDBEdit(pnlCentral);
        edtChavePeriodo->setObjectName(QStringLiteral("edtChavePeriodo"));
        edtChavePeriodo->SetDataSource(dtsCadastro);
        edtChavePeriodo->SetDataField(campoChave);
        edtProprio = new QLineEdit(pnlCentral);
        edtProprio->setObjectName(QStringLiteral("edtProprio"));
        // Notes the key and leaves the reference unchanged, so teclasProprias shows which keys
        // reached this control and in what order.
        ui::setOnKeyDown(edtProprio, [this](QWidget*, int& key, Qt::KeyboardModifiers) { teclasProprias << key; });
        // Hooked too, and typing into it changes no record.
        chkMarca = new QCheckBox(QStringLiteral("Marca"), pnlCentral);
        chkMarca->setObjectName(QStringLiteral("chkMarca"));
        layCentral->addWidget(chkMarca);
        layCentral->addWidget(edtOutro);
        layCentral->addWidget(edtChavePeriodo);
        layCentral->addWidget(edtProprio);

        // The grid reads the dataset through modelo, apart from dtsCadastro that serves the edits,
        // so there are two links to undo at the end. The view keeps the address of modelo.
        modelo.SetDataSet(ds);
        ui::GridColumn codigo;
        codigo.fieldName = campoChave;
        codigo.caption = QStringLiteral("Período");
        vwResultado->SetSource(&modelo, {codigo});
        grdResultado->RestauraConfig = false;
    }
    void initForm() override
    {
        // The base runs first, so the two first fields set below override anything it assigns to
        // them. They are not set by the constructor, so a screen needs initForm before a test
        // relies on them.
        TfrmMntPadraoAvaCxGrid::initForm();
        PrimeiroCampo = edtChavePeriodo;
        PrimeiroCampoConsulta = edtCodigo;
    }
    // modelo is a member held by value and dies before the base class, whose view still points to
    // it, so the view's source is cleared first. The model and the data source then let go of the
    // dataset, which the test still owns.
    ~TfrmMntPeriodoTeste() override
    {
        vwResultado->Level()->source = nullptr;
        modelo.SetDataSet(nullptr);
        dtsCadastro->SetDataSet(nullptr);
    }

    // The controls are created with a parent in the screen, and Qt deletes them with it; the
    // destructor deletes none.
    QLineEdit* edtCodigo;
    TMesAnoEdit* edtMesAno;
    QPlainTextEdit* memObs;
    TRadioGroup* rdgSituacao;
    QComboBox* cmbLista;
    QComboBox* cmbDigitado;
    QCheckBox* chkPagos;
    TCheckListBox* clbTipos;
    TDatePicker* dtpInicio;
    QSpinBox* speAno;
    QCheckBox* chkMarca;
    TDBEdit* edtOutro;
    TDBEdit* edtChavePeriodo;
    QLineEdit* edtProprio;
    QList<int> teclasProprias;
    int procuras = 0;
    TDataSetTableModel modelo;
};

// A list screen on a dataset, with the classic columns a descendant declares.
class TfrmMntListaTeste : public TfrmMntPadrao {
public:
    TfrmMntListaTeste(TClientDataSet* ds, const QList<TColumn>& colunas)
    {
        setObjectName(QStringLiteral("frmMntListaTeste"));
        setWindowTitle(QStringLiteral("Manutenção de Períodos"));
        dtsCadastro->SetDataSet(ds);
        grdCadastro->SetColumns(colunas);
        // The key edit follows the first column, so colunas must not be empty and its order
        // matters: with COD_PERIODO first, edtChave edits COD_PERIODO.
        edtChave->SetDataField(colunas.first().FieldName);
        edtProprio = new QLineEdit(pnlCentral);
        edtProprio->setObjectName(QStringLiteral("edtProprio"));
        ui::setOnKeyDown(edtProprio, [this](QWidget*, int& key, Qt::KeyboardModifiers) { teclasProprias << key; });
        layCentral->addWidget(edtProprio);
        chkMarca = new QCheckBox(QStringLiteral("Marca"), pnlCentral);
        chkMarca->setObjectName(QStringLiteral("chkMarca"));
        layCentral->addWidget(chkMarca);
    }
    // Lets go of the borrowed dataset while the base's data source still exists.
    ~TfrmMntListaTeste() override { dtsCadastro->SetDataSet(nullptr); }

    QLineEdit* edtProprio;
    QCheckBox* chkMarca;
    QList<int> teclasProprias;
};

}  // namespace componentstest
