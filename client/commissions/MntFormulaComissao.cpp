/*
 * Lets the user search, create, edit and delete commission schemes, keyed by company, dealership
 * and code, and manage the rules linked to each. initForm binds the screen to the data module's
 * two datasets: the search list and the record edits share cdsComissao, while cdsComissaoRegra
 * holds the links of the scheme on screen. Moving to another scheme or changing the record state
 * runs the data source handlers, which lock or open the key edits and reload the rules.
 * esquemaAtual decides whether there is a stored scheme to work on, and the rule actions and the
 * deletion stop when it says no. Scheme edits are posted through the dataset, but links and
 * deletions go to the database directly, so the lists are refreshed afterwards.
 */
#include "client/commissions/MntFormulaComissao.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "client/commissions/Consulta.h"
#include "client/commissions/MntRegra.h"
#include "client/commissions/TelaCadastroComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TecladoCadastro.h"
#include "platform/ui/Grid.h"
#include "client/components/TSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"

namespace {

// A whole number as the SQL text takes it, or nothing.
bool numeroInteiro(const QString& texto, QString& numero)
{
    // One to nine digits and no sign, so an accepted value fits a 32-bit integer and holds nothing
    // but digits when it is joined to a statement. An empty text is refused too.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = texto.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    // The trip through a number drops leading zeros: " 007 " gives "7". On refusal numero keeps
    // what the caller had in it.
    numero = QString::number(t.toLongLong());
    return true;
}

// Shared by the two rule pickers. The statement around it must name MCC_REGRA as MRE, and a kind
// outside this list comes back as null, since decode has no default here.
const QString kDescricaoTipo = QStringLiteral("decode(MRE.TIPO_REGRA, 'P', 'Peças', 'O', 'Oficina', 'V', 'Veículos', "
                                              "'A', 'Agendamento', 'B', 'Boqueta', 'D', 'DSR')");

}  // namespace

// Builds the widgets and connects the handlers, but opens no data: the datasets are attached
// later, in initForm. Without a module of its own the screen uses the process's, and it refuses to
// be created when there is neither, because the other methods use dm_ without testing it.
TfrmMntFormulaComissao::TfrmMntFormulaComissao(TdmVazozidizIzovezodazor* dm, QWidget* parent)
    : TfrmMntPadraoAvaCxGrid(parent), dm_(dm ? dm : dmVazozidizIzovezodazor)
{
    if (!dm_)
        throw Exception(QStringLiteral("O módulo de comissões não foi criado."));
    setObjectName(QStringLiteral("frmMntFormulaComissao"));
    setWindowTitle(QStringLiteral("Manutenção de Fórmulas de Comissões"));
    resize(900, 620);
    selecionaRegistros = new TSelRegistro(this);
    selecionaRegistros->setObjectName(QStringLiteral("selecionaRegistros"));
    // A composite key is written with points and a list of keys with commas, as in
    // "1.2.30,1.2.31". comandoPesquisa and btnCopiarClick hand the same two separators to
    // MontaFiltroChaveComposta, so they have to change together.
    selecionaRegistros->SeparadorCampos = QStringLiteral(".");
    selecionaRegistros->SeparadorRegistros = QStringLiteral(",");
    dtsComissaoRegra = new TDataSource(this);
    dtsComissaoRegra->setObjectName(QStringLiteral("dtsComissaoRegra"));
    buildFiltro();
    buildCadastro();
    buildRegras();

    modeloResultado_ = new TDataSetTableModel(this);
    vwResultado->SetSource(modeloResultado_, {commissions::colunaGrade(QStringLiteral("EMPRESA"), QStringLiteral("Emp."), 45),
                                              commissions::colunaGrade(QStringLiteral("REVENDA"), QStringLiteral("Rev."), 45),
                                              commissions::colunaGrade(QStringLiteral("COD_COMISSAO"), QStringLiteral("Comissão"), 70),
                                              commissions::colunaGrade(QStringLiteral("DES_COMISSAO"), QStringLiteral("Descrição"), 320),
                                              commissions::colunaGrade(QStringLiteral("VENDEDOR"), QStringLiteral("Vendedor"), 250)});
    commissions::painelDeCadastro(*pnlResultado);
    sPbTituloRelatorio = QStringLiteral("Fórmulas de Comissões");
    // Not wrapped in ui::guarded, unlike the handlers after it: the Abort raised inside is what
    // keeps the navigator from going on with its own action.
    navManutencao->BeforeAction = [this](TDBNavigator&, TNavigateBtn b) { navManutencaoBeforeAction(b); };
    // The scheme's delete asks once, in navManutencaoBeforeAction.
    navManutencao->ConfirmDelete = false;
    navManutencao->OnClick = [this](TDBNavigator&, TNavigateBtn b) { ui::guarded([&] { navManutencaoClick(b); }); };
    dtsCadastro->OnDataChange = [this](TDataSource&, TField*) { ui::guarded([this] { dtsCadastroDataChange(); }); };
    // A key part is checked when the user leaves its edit for another control
    // of the screen (the edits write their field by then).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // Focus going nowhere or to another window, such as a picker or a message box, is not
        // leaving the edit. Without this test the check could run while the user is still choosing
        // a value for the key.
        if (!agora || agora->window() != window())
            return;
        // The company and dealership controls are composites, so the widget that loses the focus
        // is their inner edit, not the control held in the member.
        if (antes == edtCodigo || antes == edtEmpresa->edit() || antes == edtRevenda->edit())
            ui::guarded([this] { verificaChaveEmUso(); });
    });
}

// The datasets belong to the data module and stay after the screen, so each link to them is undone
// here. The two dtsCadastro handlers are cleared before its dataset is detached, because the
// detaching could otherwise call them on a screen being destroyed. The last line takes back the
// two key edits that initForm handed to the module, which would otherwise keep pointers to deleted
// widgets.
TfrmMntFormulaComissao::~TfrmMntFormulaComissao()
{
    vwResultado->Level()->source = nullptr;
    vwRegras->Level()->source = nullptr;
    modeloResultado_->SetDataSet(nullptr);
    modeloRegras_->SetDataSet(nullptr);
    dtsCadastro->OnDataChange = nullptr;
    dtsCadastro->OnStateChange = nullptr;
    dtsComissaoRegra->SetDataSet(nullptr);
    dtsCadastro->SetDataSet(nullptr);
    dm_->SetChavesDoRegistro(dm_->cdsComissao, {});
}

// ---------------------------------------------------------------------------
// Building

void TfrmMntFormulaComissao::buildFiltro()
{
    auto* campos = new QFormLayout;
    layFiltro->addLayout(campos);
    // Takes the members by reference, so one call per filter creates the edit and its button and
    // stores both in the class.
    auto linha = [&](QLineEdit*& edit, QPushButton*& b, const char* nomeEdit, const char* nomeBotao, const QString& rotulo) {
        commissions::linhaFiltro(*this, campos, edit, b, QString::fromLatin1(nomeEdit), QString::fromLatin1(nomeBotao), rotulo);
    };
    linha(edtVendedorCon, btnSelUsuarioCon, "edtVendedorCon", "btnSelUsuarioCon", QStringLiteral("Vendedor"));
    linha(edtRegraCon, btnSelRegraCon, "edtRegraCon", "btnSelRegraCon", QStringLiteral("Regra"));
    linha(edtEmpresaRevendaCon, SpeedButton16, "edtEmpresaRevendaCon", "SpeedButton16", QStringLiteral("Empresa/Revenda"));
    linha(edtFormulaCon, SpeedButton2, "edtFormulaCon", "SpeedButton2", QStringLiteral("Fórmula Comissão"));
    ckbTodos = new QCheckBox(QStringLiteral("Todos"), tabFiltro);
    ckbTodos->setObjectName(QStringLiteral("ckbTodos"));
    campos->addRow(QString(), ckbTodos);
    connect(ckbTodos, &QCheckBox::toggled, this, [this] { EdtConsultaChange(); });
    layFiltro->addStretch();
    // Each click runs its method inside ui::guarded, so an exception such as the EConvertError of
    // comandoPesquisa is dealt with there instead of escaping into Qt's event loop.
    const auto liga = [this](QPushButton* b, void (TfrmMntFormulaComissao::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { ui::guarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btnSelUsuarioCon, &TfrmMntFormulaComissao::btnSelUsuarioConClick);
    liga(btnSelRegraCon, &TfrmMntFormulaComissao::btnSelRegraConClick);
    liga(SpeedButton16, &TfrmMntFormulaComissao::SpeedButton16Click);
    liga(SpeedButton2, &TfrmMntFormulaComissao::SpeedButton2Click);
    liga(btnProcurar, &TfrmMntFormulaComissao::btnProcurarClick);
}

// Lays out the scheme's header in four columns, with a label row above code and description and
// labels at the left from there down. The edits bind to dtsCadastro, which has no dataset until
// initForm.
void TfrmMntFormulaComissao::buildCadastro()
{
    auto* g = new QGridLayout;
    layCentral->addLayout(g);
    auto rotulo = [&](const QString& texto, int l, int c) { g->addWidget(new QLabel(texto, pnlCentral), l, c); };
    edtCodigo = commissions::editCodigo(pnlCentral, dtsCadastro, QStringLiteral("COD_COMISSAO"));
    edtDescricao = commissions::editMaiusculas(pnlCentral, dtsCadastro, QStringLiteral("edtDescricao"), QStringLiteral("DES_COMISSAO"), 200);
    rotulo(QStringLiteral("Código"), 0, 0);
    rotulo(QStringLiteral("Descrição"), 0, 1);
    g->addWidget(edtCodigo, 1, 0);
    g->addWidget(edtDescricao, 1, 1, 1, 3);
    // The same column name serves as the field written in the scheme and as the key of the lookup
    // list, so the statements set by edtEmpresaBeforeFind and edtRevendaBeforeFind must return
    // that column together with RAZAO_SOCIAL.
    auto chave = [&](TDBEditSelRegistro*& edit, const char* nome, const char* campo) {
        edit = new TDBEditSelRegistro(pnlCentral);
        edit->setObjectName(QString::fromLatin1(nome));
        edit->SetDataSource(dtsCadastro);
        edit->SetDataField(QString::fromLatin1(campo));
        edit->SetFieldIndex(QString::fromLatin1(campo));
        edit->SetFieldLabel(QStringLiteral("RAZAO_SOCIAL"));
        edit->SetEditWidth(50);
        edit->setMinimumWidth(380);
        edit->setFixedHeight(24);
    };
    chave(edtEmpresa, "edtEmpresa", "EMPRESA");
    chave(edtRevenda, "edtRevenda", "REVENDA");
    // The lookup statements are set again before each find. For the dealership this matters, as
    // its list depends on the company typed at that moment.
    edtEmpresa->OnBeforeFind = [this](TEditSelRegistro*) { edtEmpresaBeforeFind(); };
    edtRevenda->OnBeforeFind = [this](TEditSelRegistro*) { edtRevendaBeforeFind(); };
    rotulo(QStringLiteral("Empresa"), 2, 0);
    g->addWidget(edtEmpresa, 2, 1, 1, 3);
    rotulo(QStringLiteral("Revenda"), 3, 0);
    g->addWidget(edtRevenda, 3, 1, 1, 3);
    rotulo(QStringLiteral("Vendedor"), 4, 0);
    auto* vendedor = new QHBoxLayout;
    edtVendedor = new TDBEdit(pnlCentral);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    edtVendedor->SetDataSource(dtsCadastro);
    edtVendedor->SetDataField(QStringLiteral("VENDEDOR"));
    // The list of salespeople is not typed here: it is written by SpeedButton1Click, which also
    // limits its length.
    edtVendedor->SetReadOnly(true);
    SpeedButton1 = commissions::novoBotao(QStringLiteral("SpeedButton1"), QStringLiteral("..."), pnlCentral);
    SpeedButton1->setFixedWidth(26);
    vendedor->addWidget(edtVendedor, 1);
    vendedor->addWidget(SpeedButton1);
    g->addLayout(vendedor, 4, 1, 1, 3);
    auto caixa = [&](TDBCheckBox*& c, const char* nome, const QString& texto, const char* campo) {
        c = new TDBCheckBox(texto, pnlCentral);
        c->setObjectName(QString::fromLatin1(nome));
        // The three flags are stored as 'S' and 'N'; dtsCadastroDataChange and ckbCalcDSRClick
        // compare and write these same letters.
        c->ValueChecked = QStringLiteral("S");
        c->ValueUnchecked = QStringLiteral("N");
        c->SetDataSource(dtsCadastro);
        c->SetDataField(QString::fromLatin1(campo));
    };
    caixa(ckbPermissao, "ckbPermissao", QStringLiteral("Controle Permissão por Usuário/Gerente"), "PERMISSAO");
    caixa(ckbCalcDSR, "ckbCalcDSR", QStringLiteral("Calcula DSR"), "CALC_DSR");
    caixa(ckbDSREmbutido, "ckbDSREmbutido", QStringLiteral("DSR Embutido"), "DSR_EMBUTIDO");
    g->addWidget(ckbPermissao, 5, 1);
    g->addWidget(ckbCalcDSR, 5, 2);
    g->addWidget(ckbDSREmbutido, 5, 3);
    g->setColumnStretch(1, 1);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { ui::guarded([this] { SpeedButton1Click(); }); });
    // clicked comes only from the user, whereas toggled would also come when the box follows
    // another record. With toggled, merely moving to a scheme with CALC_DSR off could put it in
    // editing.
    connect(ckbCalcDSR, &QCheckBox::clicked, this, [this] { ui::guarded([this] { ckbCalcDSRClick(); }); });
}

// Builds the rules tab: a read-only grid with the include, delete and copy buttons beside it. The
// model gets its dataset only in carregaRegras, so the grid stays empty until a scheme is shown.
void TfrmMntFormulaComissao::buildRegras()
{
    pgcFormula = new QTabWidget(pnlCentral);
    pgcFormula->setObjectName(QStringLiteral("pgcFormula"));
    layCentral->addWidget(pgcFormula, 1);
    tstRegras = new QWidget;
    tstRegras->setObjectName(QStringLiteral("tstRegras"));
    pgcFormula->addTab(tstRegras, QStringLiteral("Regras"));
    auto* lay = new QHBoxLayout(tstRegras);
    grdRegras = new TcxDBGridVKR(tstRegras);
    grdRegras->setObjectName(QStringLiteral("grdRegras"));
    grdRegras->RestauraConfig = false;
    vwRegras = grdRegras->CreateTableView(QStringLiteral("vwRegras"));
    lay->addWidget(grdRegras, 1);
    auto* botoes = new QVBoxLayout;
    btnIncluir = commissions::novoBotao(QStringLiteral("btnIncluir"), QStringLiteral("&Incluir"), tstRegras);
    btnExcluir = commissions::novoBotao(QStringLiteral("btnExcluir"), QStringLiteral("&Excluir"), tstRegras);
    btnCopiar = commissions::novoBotao(QStringLiteral("btnCopiar"), QStringLiteral("&Copiar"), tstRegras);
    btnCopiar->setToolTip(QStringLiteral("Copiar regras de outra fórmula."));
    for (QPushButton* b : {btnIncluir, btnExcluir, btnCopiar})
        botoes->addWidget(b);
    botoes->addStretch();
    lay->addLayout(botoes);
    modeloRegras_ = new TDataSetTableModel(this);
    // The rule's code, description and kind are read only; the payroll item is shown as stored.
    modeloRegras_->SetReadOnly(true);
    vwRegras->SetSource(modeloRegras_, {commissions::colunaGrade(QStringLiteral("COD_REGRA"), QStringLiteral("Regra"), 60),
                                        commissions::colunaGrade(QStringLiteral("DES_REGRA"), QStringLiteral("Descrição"), 320),
                                        commissions::colunaGrade(QStringLiteral("DES_TIPO"), QStringLiteral("Tipo"), 110),
                                        commissions::colunaGrade(QStringLiteral("VERBA"), QStringLiteral("Verba RH"), 80)});
    vwRegras->Editing = false;
    connect(btnIncluir, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnIncluirClick(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnExcluirClick(); }); });
    connect(btnCopiar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnCopiarClick(); }); });
    // Since the cells cannot be edited, a double click is free to open the rule itself in
    // vwRegrasCellDblClick.
    connect(vwRegras->gridWidget()->view(), &QTableView::doubleClicked, this,
            [this] { ui::guarded([this] { vwRegrasCellDblClick(); }); });
}

// ---------------------------------------------------------------------------
// Life cycle

void TfrmMntFormulaComissao::initForm()
{
    // Both sources are attached before the base's initForm runs, so whatever the base does with
    // dtsCadastro already finds the scheme dataset behind it.
    dtsCadastro->SetDataSet(&dm_->cdsComissao);
    dtsComissaoRegra->SetDataSet(&dm_->cdsComissaoRegra);
    TfrmMntPadraoAvaCxGrid::initForm();
    PrimeiroCampo = edtEmpresa->edit();
    PrimeiroCampoConsulta = btnSelUsuarioCon;
    TClientDataSet& comissao = dm_->cdsComissao;
    comissao.Close();
    // Asks for company -1 and dealership -1 so that the dataset is active with its columns, but
    // with no schemes listed, until the user searches or inserts one.
    comissao.CommandText = QStringLiteral("select MCO.* from MCC_COMISSAO MCO where EMPRESA = -1   and REVENDA = -1 ");
    comissao.Open();
    modeloResultado_->SetDataSet(&comissao);
    TdmConexao& con = session::conexaoDoModulo(nullptr);
    for (TDBEditSelRegistro* e : {edtEmpresa, edtRevenda}) {
        e->SetConnection(&con.SQLConnection);
        e->Columns().Clear();
        e->Columns().Add(QStringLiteral("Cód."), 6, true);
        e->Columns().Add(QStringLiteral("Descrição"), 40);
    }
    // The statements have to be in place before the two Open calls below. With the company edit
    // still empty, the dealership list starts with those of the session's company.
    edtEmpresaBeforeFind();
    edtRevendaBeforeFind();
    edtEmpresa->Open();
    edtRevenda->Open();
    commissions::habilitaChave(comissao, {edtCodigo}, {edtEmpresa, edtRevenda});
    habilitaBotoesRegra();
    // Gives the module the two edits that hold the scheme's key. The destructor replaces them with
    // an empty list, so the two calls must stay paired.
    dm_->SetChavesDoRegistro(comissao, {edtEmpresa, edtRevenda});
}

// Reading only dealership 1 gives each company a single row, named after that dealership. A
// company that has no dealership 1 is therefore not offered.
void TfrmMntFormulaComissao::edtEmpresaBeforeFind()
{
    edtEmpresa->SetCommandText(QStringLiteral("select EMPRESA, RAZAO_SOCIAL from GER_REVENDA where REVENDA = 1 "));
}

// Limits the dealership list to one company. An empty edit takes the session's company, or 0
// without a session; "03" becomes 3; "abc" becomes -1.
void TfrmMntFormulaComissao::edtRevendaBeforeFind()
{
    // Only a whole number typed as the company reaches the statement;
    // anything else finds nothing.
    QString empresa;
    // The text on screen is read rather than the EMPRESA field, so the list follows what the user
    // sees even when the field has not been written yet.
    const QString digitada = edtEmpresa->edit()->text();
    if (digitada.trimmed().isEmpty())
        empresa = QString::number(Aplicacao ? Aplicacao->Empresa() : 0);
    else if (!numeroInteiro(digitada, empresa))
        empresa = QStringLiteral("-1");
    edtRevenda->SetCommandText(QStringLiteral("select REVENDA, RAZAO_SOCIAL from GER_REVENDA") + QStringLiteral(" where EMPRESA = ") + empresa);
}

// The base goes first because it may refuse the close by setting action to caNone. The datasets
// are closed only once the close stands; closing them earlier would drop the edits the user is
// being kept on screen to finish.
void TfrmMntFormulaComissao::FormClose(TCloseAction& action)
{
    TfrmMntPadraoAvaCxGrid::FormClose(action);
    // A refused close keeps the scheme on screen in editing.
    if (action == caNone)
        return;
    dm_->cdsComissao.Close();
    dm_->cdsComissaoRegra.Close();
}

// ---------------------------------------------------------------------------
// Search

QString TfrmMntFormulaComissao::comandoPesquisa() const
{
    // The condition on the code gives the statement its "where", so each filter below can simply
    // add an "and". With no filter filled in, the search lists the schemes of code 0 and up.
    QString sql = QStringLiteral("Select MCO.*  from MCC_COMISSAO MCO where COD_COMISSAO > -1 ");
    // An exists rather than a join, so a scheme linked to several of the chosen rules is still
    // listed once. The rule codes are split into groups of kRegrasPorGrupo by MontaFiltroIn.
    if (!edtRegraCon->text().trimmed().isEmpty())
        sql += QStringLiteral("  and exists (select 1 "
                              "                from MCC_COMISSAO_REGRA MCR "
                              "               where MCR.EMPRESA = MCO.EMPRESA "
                              "                 and MCR.REVENDA = MCO.REVENDA "
                              "                 and MCR.COD_COMISSAO = MCO.COD_COMISSAO "
                              "                 and ") +
               MontaFiltroIn(QStringLiteral("MCR.COD_REGRA"), edtRegraCon->text(), commissions::kRegrasPorGrupo, false) + QStringLiteral(")");
    if (!edtVendedorCon->text().trimmed().isEmpty()) {
        // The salesperson is a whole item of the list: user 1 does not find "10,11".
        QString codigo;
        // The picker of this filter asks for quoted codes, so the quotes come off first: '10' is
        // searched as 10. Only one user is accepted; "10,11" fails the whole number test and
        // raises the error before any search is made.
        if (!numeroInteiro(QString(edtVendedorCon->text()).remove(QLatin1Char('\'')), codigo))
            throw EConvertError(QStringLiteral("'%1' não é um código de usuário válido.").arg(edtVendedorCon->text()));
        // Both the list and the code get a comma on each side. The list "10,11" becomes ",10,11,",
        // where ",10," is found at position 1 and ",1," is not found, giving 0.
        const QString item = QuotedStr(QStringLiteral(",") + codigo + QStringLiteral(","));
        // The two databases take the arguments in opposite order, the code first in charindex and
        // the list first in instr, and they also join texts with different operators.
        if (Aplicacao && Aplicacao->BancoDados() == QStringLiteral("SQLSERVER"))
            sql += QStringLiteral("  and (charindex(") + item + QStringLiteral(", ','+mco.vendedor+',') > 0)  ");
        else
            sql += QStringLiteral("  and (instr(','||mco.vendedor||',', ") + item + QStringLiteral(")  > 0)  ");
    }
    if (!edtEmpresaRevendaCon->text().trimmed().isEmpty())
        sql += QStringLiteral("   and ") +
               MontaFiltroEmpresaRevenda(edtEmpresaRevendaCon->text(), QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), 2);
    // A chosen scheme such as "1.2.30" is matched part by part with the three columns, so the
    // order company, dealership, code must be the one SpeedButton2Click selects them in.
    if (!edtFormulaCon->text().trimmed().isEmpty())
        sql += QStringLiteral(" and ") + MontaFiltroChaveComposta(edtFormulaCon->text(), QStringLiteral("MCO.EMPRESA;MCO.REVENDA;MCO.COD_COMISSAO"),
                                                                 QStringLiteral("."), QStringLiteral(","), QStringLiteral("N;N;N"));
    return sql;
}

void TfrmMntFormulaComissao::btnProcurarClick()
{
    // The statement is built completely before pesquisaCadastro is entered, so an invalid
    // salesperson code leaves the current list as it was.
    commissions::pesquisaCadastro(*this, dm_->cdsComissao, comandoPesquisa());
}

void TfrmMntFormulaComissao::grdResultadoDblClick()
{
    // The row is translated from the grid's order to the dataset's, as the two may differ. The
    // dataset has to stand on that row before the base opens the record page, or another scheme
    // could be shown.
    const int linha = vwResultado->gridWidget()->currentSourceRow();
    if (linha >= 0)
        modeloResultado_->SetCurrentRow(linha);
    TfrmMntPadraoAvaCxGrid::grdResultadoDblClick();
    // The record opens on the rules tab whichever tab was left in front.
    pgcFormula->setCurrentWidget(tstRegras);
}

// ---------------------------------------------------------------------------
// Pickers

bool TfrmMntFormulaComissao::escolhe(const QString& caption, const QString& chaves, const QList<QPair<QString, int>>& colunas,
                                     const QString& comando, bool aspas, int largura, bool multipla, QString& selecionados)
{
    // Packs the arguments into one selector for the shared selecionaRegistros. selecionados goes
    // in with the current choice and comes back with the new one; callers use it only when the
    // result is true, so a cancelled picker leaves their edit unchanged.
    commissions::SeletorLista s;
    s.caption = caption;
    s.chaves = chaves;
    s.colunas = colunas;
    s.comando = comando;
    s.aspas = aspas;
    s.largura = largura;
    s.multipla = multipla;
    return commissions::escolheRegistros(*selecionaRegistros, s, selecionados);
}

void TfrmMntFormulaComissao::btnSelUsuarioConClick()
{
    // A single choice with quoted codes: the salesperson filter of comandoPesquisa takes one user
    // and strips the quotes. The list offers active users only, ordered by login although the
    // login is not shown.
    QString escolha = edtVendedorCon->text();
    if (escolhe(QString(), QStringLiteral("Cód."),
                {{QStringLiteral("Cód."), 6}, {QStringLiteral("Nome"), 40}, {QStringLiteral("Grupo"), 40}},
                QStringLiteral("SELECT USU.USUARIO, USU.NOME, GRU.DES_GRUPO "
                               "  FROM GER_USUARIO USU LEFT OUTER JOIN GER_GRUPO GRU ON GRU.GRUPO = USU.GRUPO "
                               " WHERE coalesce(USU.ATIVO,'N') = 'S' "
                               " ORDER BY USU.LOGIN "),
                true, 600, false, escolha))
        edtVendedorCon->setText(escolha);
}

void TfrmMntFormulaComissao::btnSelRegraConClick()
{
    // Several rules may be chosen, without quotes, because the search compares them as a list of
    // codes.
    QString escolha = edtRegraCon->text();
    if (escolhe(QString(), QStringLiteral("Cód."),
                {{QStringLiteral("Cód."), 6}, {QStringLiteral("Descrição"), 40}, {QStringLiteral("Tipo"), 40}},
                QStringLiteral("select MRE.COD_REGRA, MRE.DES_REGRA, ") + kDescricaoTipo +
                    QStringLiteral(" TIPO from MCC_REGRA MRE order by MRE.COD_REGRA "),
                false, 0, true, escolha))
        edtRegraCon->setText(escolha);
}

void TfrmMntFormulaComissao::SpeedButton16Click()
{
    // Both code columns form the key, so choosing two dealerships of company 1 gives a text like
    // "1.2,1.3", which the search and SpeedButton2Click pass on to MontaFiltroEmpresaRevenda.
    QString escolha = edtEmpresaRevendaCon->text();
    if (escolhe(QString(), QStringLiteral("Emp.;Rev."),
                {{QStringLiteral("Emp."), 6}, {QStringLiteral("Rev."), 6}, {QStringLiteral("Razão Social"), 35}},
                QStringLiteral("SELECT EMPRESA, REVENDA, NOME_FANTASIA FROM GER_REVENDA ORDER BY EMPRESA, REVENDA "), false, 0, true,
                escolha))
        edtEmpresaRevendaCon->setText(escolha);
}

void TfrmMntFormulaComissao::SpeedButton2Click()
{
    // The schemes offered follow the company and dealership filter when it is filled in; otherwise
    // the statement gets no "where" and lists them all.
    QString comando = QStringLiteral("Select EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO from MCC_COMISSAO MCO   ");
    if (!edtEmpresaRevendaCon->text().trimmed().isEmpty())
        comando += QStringLiteral(" where ") +
                   MontaFiltroEmpresaRevenda(edtEmpresaRevendaCon->text(), QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), 2);
    comando += QStringLiteral("order by EMPRESA, REVENDA, COD_COMISSAO ");
    QString escolha = edtFormulaCon->text();
    if (escolhe(QStringLiteral("Selecione as Fórmulas"), QStringLiteral("Emp.;Rev.;Cód."),
                {{QStringLiteral("Emp."), 6}, {QStringLiteral("Rev."), 6}, {QStringLiteral("Cod."), 5}, {QStringLiteral("Descrição"), 40}},
                comando, false, 520, false, escolha))
        edtFormulaCon->setText(escolha);
}

QString TfrmMntFormulaComissao::limitaVendedores(const QString& escolhidos)
{
    // Empty items are not counted, so a trailing comma never pushes a list over the limit. Up to
    // kMaxVendedores the text is returned untouched; beyond that the first ones are kept in the
    // order received. The message spells out its number, so a change of the constant needs a
    // change there too.
    const QStringList codigos = escolhidos.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (codigos.size() <= kMaxVendedores)
        return escolhidos;
    MensagemDlg(QStringLiteral("Selecionados mais de 1000 registros.\r\nSeleção será limitada aos primeiros 1000 registros."), mtWarning,
                {mbOK});
    return codigos.mid(0, kMaxVendedores).join(QLatin1Char(','));
}

void TfrmMntFormulaComissao::SpeedButton1Click()
{
    TClientDataSet& comissao = dm_->cdsComissao;
    if (!comissao.Active())
        return;
    const commissions::SeletorLista& s = commissions::seletorUsuarios();
    // The picker starts from the users already in the scheme. It runs before the record is put in
    // editing, so cancelling leaves a scheme that was only being viewed in browse state.
    QString escolha = comissao.FieldByName(QStringLiteral("VENDEDOR")).AsString();
    if (!escolhe(s.caption, s.chaves, s.colunas, s.comando, s.aspas, s.largura, true, escolha))
        return;
    const QString lista = limitaVendedores(escolha);
    // Only a record in browse needs Edit; one being inserted or edited keeps its state and the
    // other values typed so far.
    if (comissao.State() == dsBrowse)
        comissao.Edit();
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(lista);
}

// ---------------------------------------------------------------------------
// The scheme row

void TfrmMntFormulaComissao::navManutencaoBeforeAction(TNavigateBtn botao)
{
    TClientDataSet& comissao = dm_->cdsComissao;
    // The deletion is done by ExcluiFormula because the links have to go with the scheme. The
    // tests run from left to right, so the user is asked only when there is a row and its deletion
    // was not refused already.
    if (botao == nbDelete) {
        ui::GridWidget& lista = *vwResultado->gridWidget();
        if (!comissao.IsEmpty() && !components::recusaExclusaoEscondida(lista, comissao) &&
            components::confirmaExclusao(components::registroNaLista(lista)))
            ExcluiFormula();
        // The navigator deletes nothing itself.
        Abort();
    }
    if (botao != nbPost)
        return;
    // Gathers the label of each missing value so that one message names them all. Each label
    // brings its own comma: with code and company missing the text is "Código, Empresa," until
    // LimpaVirgulas tidies it.
    QString faltam;
    if (comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsString().isEmpty())
        faltam += QStringLiteral("Código,");
    // The edit is looked at as well as the field, since a save asked for with the cursor still in
    // the edit may come before its text reaches the field. Blanks alone count as missing.
    if (comissao.FieldByName(QStringLiteral("DES_COMISSAO")).AsString().trimmed().isEmpty() &&
        edtDescricao->text().trimmed().isEmpty())
        faltam += QStringLiteral(" Descrição,");
    // The scheme's key: the table takes no scheme without its company and dealership.
    if (comissao.FieldByName(QStringLiteral("EMPRESA")).AsString().isEmpty())
        faltam += QStringLiteral(" Empresa,");
    if (comissao.FieldByName(QStringLiteral("REVENDA")).AsString().isEmpty())
        faltam += QStringLiteral(" Revenda,");
    if (comissao.FieldByName(QStringLiteral("VENDEDOR")).AsString().isEmpty() && edtVendedor->text().isEmpty())
        faltam += QStringLiteral(" Vendedor");
    faltam = LimpaVirgulas(faltam);
    if (!faltam.isEmpty()) {
        MensagemDlg(commissions::kObrigatorio + faltam, mtWarning, {mbOK});
        Abort();
    }
    // A new scheme under a stored scheme's key, however the save was asked
    // for (the edit of the key's last part may never have been left).
    const QString chave = chaveDigitada();
    // chaveDigitada is empty for a scheme already stored, so saving changes to one neither queries
    // its key nor is refused for using it.
    if (!chave.isEmpty() && chaveEmUso(chave)) {
        // Remembering the key keeps verificaChaveEmUso from giving the same message again when the
        // user then leaves the key edit.
        chaveRecusada_ = chave;
        recusaChaveEmUso();
        Abort();
    }
}

void TfrmMntFormulaComissao::DBEditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    // Ctrl+Delete deletes the scheme the navigator's way, with its links; F3
    // inserts it the navigator's way, company and dealership left to choose.
    TNavigateBtn botao;
    switch (components::acaoTeclaCadastro(key, shift, dtsCadastro->State())) {
    case components::AcaoTecla::Exclui: botao = nbDelete; break;
    case components::AcaoTecla::Inclui: botao = nbInsert; break;
    default: TfrmMntPadraoAvaCxGrid::DBEditKeyDown(sender, key, shift); return;
    }
    // The key is marked as used before the click, because a delete ends in the Abort of
    // navManutencaoBeforeAction and the edit must not act on Ctrl+Delete as well.
    key = 0;
    navManutencao->BtnClick(botao);
}

// Returns an empty text when no period holds a paid result for the scheme, and otherwise the
// sentence to show, with the periods in order, as in "3, 4". The three values are joined to the
// statement as they come, so callers must pass plain numbers, as esquemaAtual gives them.
QString TfrmMntFormulaComissao::RecusaFormulaPaga(const QString& empresa, const QString& revenda, const QString& codigo)
{
    const std::unique_ptr<TClientDataSet> periodos =
        commissions::consulta(session::conexaoDoModulo(nullptr), QStringLiteral("select COD_PERIODO from MCC_COMISSAO_PERIODO where EMPRESA = ") + empresa +
                              QStringLiteral("   and REVENDA = ") + revenda + QStringLiteral("   and COD_COMISSAO = ") + codigo +
                              QStringLiteral(" order by COD_PERIODO"));
    if (periodos->IsEmpty())
        return {};
    QStringList pagos;
    for (periodos->First(); !periodos->Eof(); periodos->Next())
        pagos << periodos->FieldByName(QStringLiteral("COD_PERIODO")).AsString();
    return QStringLiteral("A fórmula %1 não pode ser excluída: possui comissão paga no(s) período(s) %2.")
        .arg(codigo, pagos.join(QStringLiteral(", ")));
}

// Deletes the scheme on screen and its rule links, and returns true only when both are gone. The
// caller has already asked the user; a scheme that is new or not shown ends the method before
// anything is sent.
bool TfrmMntFormulaComissao::ExcluiFormula()
{
    QString empresa, revenda, codigo;
    if (!esquemaAtual(empresa, revenda, codigo))
        return false;
    // One condition serves both deletes and the comparison with what the user was shown, so they
    // cannot drift apart and reach different schemes.
    const QString onde = QStringLiteral(" where EMPRESA = ") + empresa + QStringLiteral("   and REVENDA = ") + revenda +
                         QStringLiteral("   and COD_COMISSAO = ") + codigo;
    // The links first; a scheme paid in some period stays whole (its paid
    // results name it).
    // The scheme as the question showed it: its header and its rule links.
    commissions::RegistroPerguntado perguntado{QStringLiteral("MCC_COMISSAO"), onde, QStringLiteral("COD_COMISSAO"),
                                               &dm_->cdsComissao};
    perguntado.partes << commissions::PartePerguntada{QStringLiteral("MCC_COMISSAO_REGRA"), onde,
                                                      &dm_->cdsComissaoRegra};
    // The paid test is handed over as a function, not run beforehand, so that it belongs to the
    // deletion itself rather than to the moment the question was asked.
    const commissions::FimExclusao fim = commissions::excluiEmTransacao(
        {QStringLiteral(" delete from MCC_COMISSAO_REGRA") + onde, QStringLiteral(" delete from MCC_COMISSAO") + onde},
        [&] { return RecusaFormulaPaga(empresa, revenda, codigo); }, perguntado);
    if (fim != commissions::FimExclusao::Excluido) {
        // A colleague's change refused: the rules page shows the links stored.
        if (fim == commissions::FimExclusao::Recusado)
            carregaRegras();
        return false;
    }
    // The delete went straight to the database, so the dataset still holds the row; it is dropped
    // here without a second delete. The rules are then loaded for whichever scheme becomes
    // current, or closed when none is left.
    commissions::descartaLinhaExcluida(dm_->cdsComissao);
    carregaRegras();
    return true;
}

void TfrmMntFormulaComissao::dtsCadastroStateChange()
{
    // Company, dealership and code name the scheme's rule links and paid
    // results: typed only while it is new, before the base screen focuses
    // "Empresa".
    commissions::habilitaChave(dm_->cdsComissao, {edtCodigo}, {edtEmpresa, edtRevenda});
    // The remembered key matters only while a new scheme is being typed. Clearing it here means
    // the next new scheme gets its own warning, even for the same key.
    if (!commissions::registroNovo(dm_->cdsComissao))
        chaveRecusada_.clear();
    TfrmMntPadraoAvaCxGrid::dtsCadastroStateChange();
    // The rules page follows the scheme the header shows: none while the
    // list shows none of the schemes found.
    QString empresa, revenda, codigo;
    // Reloads only when the two disagree: a scheme is shown but the rules are closed, or the rules
    // are open with no scheme shown. When both are true or both false, the state change costs no
    // query.
    if (esquemaAtual(empresa, revenda, codigo) != dm_->cdsComissaoRegra.Active())
        carregaRegras();
    habilitaBotoesRegra();
}

void TfrmMntFormulaComissao::navManutencaoClick(TNavigateBtn botao)
{
    TClientDataSet& comissao = dm_->cdsComissao;
    // Acts only when an insert really took place; if it was refused, the dataset is not in
    // dsInsert and the current scheme must keep its company and dealership.
    if (botao != nbInsert || comissao.State() != dsInsert)
        return;
    // The user chooses company and dealership of a new scheme: the session's,
    // written by the data module and the base screen, are taken out again.
    edtEmpresa->SetText(QString());
    edtRevenda->SetText(QString());
    comissao.FieldByName(QStringLiteral("EMPRESA")).Clear();
    comissao.FieldByName(QStringLiteral("REVENDA")).Clear();
    edtEmpresa->edit()->setFocus();
}

// Runs when the current scheme or one of its values changes and brings the dependent parts of the
// screen in line: key edits, the DSR box, the rules and their buttons. The order lets the key be
// settled before the rules are looked up.
void TfrmMntFormulaComissao::dtsCadastroDataChange()
{
    const TClientDataSet& comissao = dm_->cdsComissao;
    // A new scheme posted is new until the server has stored it, after the
    // post's state change: its key closes to typing then.
    if (edtCodigo->isReadOnly() == commissions::registroNovo(comissao))
        commissions::habilitaChave(comissao, {edtCodigo}, {edtEmpresa, edtRevenda});
    // Embedding the DSR makes sense only when it is calculated, so the box follows CALC_DSR of the
    // record. With an empty list it stays as it was.
    if (comissao.Active() && !comissao.IsEmpty())
        ckbDSREmbutido->setEnabled(comissao.FieldByName(QStringLiteral("CALC_DSR")).AsString() == QStringLiteral("S"));
    carregaRegras();
    habilitaBotoesRegra();
}

// Gives the key of a new scheme as "1.2.30", or an empty text when the scheme is stored or a part
// is missing or not a whole number. Each part goes through numeroInteiro, so "030" and "30" make
// the same key and compare equal with chaveRecusada_.
QString TfrmMntFormulaComissao::chaveDigitada() const
{
    const TClientDataSet& comissao = dm_->cdsComissao;
    if (!comissao.Active() || !commissions::registroNovo(comissao))
        return {};
    QStringList valores;
    for (const char* nome : {"EMPRESA", "REVENDA", "COD_COMISSAO"}) {
        QString numero;
        if (!numeroInteiro(comissao.FieldByName(QString::fromLatin1(nome)).AsString(), numero))
            return {};  // the key is not whole yet
        valores << numero;
    }
    return valores.join(QLatin1Char('.'));
}

// Asks the database whether a scheme already has this key. It expects the three numeric parts that
// chaveDigitada writes; an empty text would leave valores without its second and third items, so
// callers test for that first.
bool TfrmMntFormulaComissao::chaveEmUso(const QString& chave)
{
    const QStringList valores = chave.split(QLatin1Char('.'));
    const std::unique_ptr<TClientDataSet> existente = commissions::consulta(
        session::conexaoDoModulo(nullptr), QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = ") + valores[0] +
                                               QStringLiteral("   and REVENDA = ") + valores[1] +
                                               QStringLiteral("   and COD_COMISSAO = ") + valores[2]);
    return !existente->IsEmpty();
}

void TfrmMntFormulaComissao::recusaChaveEmUso()
{
    MensagemDlg(data::duplicateKeyMessage({QStringLiteral("Empresa"), QStringLiteral("Revenda"), QStringLiteral("Código")}), mtWarning,
                {mbOK});
}

void TfrmMntFormulaComissao::verificaChaveEmUso()
{
    // Told once per key typed, not at every pass through its edits.
    const QString chave = chaveDigitada();
    // The tests that need no database come first, so the query is made only for a complete key not
    // yet refused. Returning to a refused key after trying a free one is also silent, but the post
    // still refuses it.
    if (chave.isEmpty() || chave == chaveRecusada_ || !chaveEmUso(chave))
        return;
    chaveRecusada_ = chave;
    recusaChaveEmUso();
}

// Keeps the two DSR flags consistent after the user's click. Ticking the calculation only frees
// the second box and leaves its value alone; unticking also writes 'N' in DSR_EMBUTIDO, because a
// disabled box left at 'S' would be saved with the scheme.
void TfrmMntFormulaComissao::ckbCalcDSRClick()
{
    TClientDataSet& comissao = dm_->cdsComissao;
    if (ckbCalcDSR->isChecked()) {
        ckbDSREmbutido->setEnabled(true);
        return;
    }
    // The rest cannot be embedded when it is not calculated.
    if (comissao.State() == dsBrowse)
        comissao.Edit();
    comissao.FieldByName(QStringLiteral("DSR_EMBUTIDO")).SetAsString(QStringLiteral("N"));
    ckbDSREmbutido->setEnabled(false);
}

void TfrmMntFormulaComissao::habilitaBotoesRegra()
{
    const TClientDataSet& comissao = dm_->cdsComissao;
    // Including and copying write links under the stored key, so they wait until the scheme is
    // neither new nor being edited. btnExcluir is not set here: carregaRegras enables it according
    // to the rows it finds.
    const bool navegando = dtsCadastro->State() == dsBrowse && !comissao.IsEmpty();
    btnIncluir->setEnabled(navegando);
    btnCopiar->setEnabled(navegando);
}

// Gives the key of the stored scheme on screen as three texts, or returns false and leaves them
// untouched. It is the common gate of the rule buttons, the rules page and the deletion.
bool TfrmMntFormulaComissao::esquemaAtual(QString& empresa, QString& revenda, QString& codigo) const
{
    const TClientDataSet& comissao = dm_->cdsComissao;
    // A scheme not stored yet has no rules: the key typed so far may be a
    // stored scheme's, whose rules are not this one's to show or change.
    // Only the scheme the header shows: the data source is off while the
    // list shows none of them.
    if (dtsCadastro->State() == dsInactive || comissao.IsEmpty() || commissions::registroNovo(comissao) ||
        comissao.FieldByName(QStringLiteral("COD_COMISSAO")).IsNull())
        return false;
    // Going through integers guarantees that the texts contain only a number, which is what lets
    // the callers join them to their statements.
    empresa = QString::number(comissao.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
    revenda = QString::number(comissao.FieldByName(QStringLiteral("REVENDA")).AsInteger());
    codigo = QString::number(comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger());
    return true;
}

// Brings the rules page to the scheme on screen. It is called after each change of scheme or of
// links, and it always reads the database again, so the grid shows what is stored rather than what
// was asked for.
void TfrmMntFormulaComissao::carregaRegras()
{
    QString empresa, revenda, codigo;
    TClientDataSet& regras = dm_->cdsComissaoRegra;
    if (!esquemaAtual(empresa, revenda, codigo)) {
        // No scheme on screen (a new one without its code, the last one
        // deleted): no rules either.
        modeloRegras_->SetDataSet(nullptr);
        regras.Close();
        btnExcluir->setEnabled(false);
        return;
    }
    // The model lets go of the dataset before it is closed and given a new statement, and takes it
    // back only when it is open again; the grid thus never reads rows from a closed dataset.
    modeloRegras_->SetDataSet(nullptr);
    regras.Close();
    // The join brings the rule's own columns next to the link's, and DES_TIPO adds the kind in
    // words for the grid. A kind not listed in the decode shows as blank.
    regras.CommandText = QStringLiteral("select MCR.*, MRE.*, "
                                        "       decode(MRE.TIPO_REGRA, 'P', 'PEÇAS', 'O', 'OFICINA', 'V', 'VEÍCULOS', "
                                        "'A', 'AGENDAMENTO', 'B', 'BOQUETA', 'D', 'DSR') DES_TIPO "
                                        "  from MCC_COMISSAO_REGRA MCR, MCC_REGRA MRE "
                                        " where MCR.EMPRESA = ") +
                         empresa + QStringLiteral("   and MCR.REVENDA = ") + revenda + QStringLiteral("   and MCR.COD_COMISSAO = ") + codigo +
                         QStringLiteral(" and MCR.COD_REGRA = MRE.COD_REGRA   order by MCR.COD_REGRA   ");
    regras.Open();
    btnExcluir->setEnabled(!regras.IsEmpty());
    modeloRegras_->SetDataSet(&regras);
}

void TfrmMntFormulaComissao::btnIncluirClick()
{
    QString empresa, revenda, codigo;
    if (!esquemaAtual(empresa, revenda, codigo))
        return;
    QString escolha;
    // Offers only active rules that the scheme does not have yet, so a rule already linked cannot
    // be picked again. The scheme's key goes into the inner select, which compares the link's rule
    // with the outer row.
    if (!escolhe(QStringLiteral("Selecione as regras a serem incluídas."), QStringLiteral("Regra"),
                 {{QStringLiteral("Regra"), 5}, {QStringLiteral("Descrição"), 30}, {QStringLiteral("Tipo"), 10}},
                 QStringLiteral("select MRE.COD_REGRA, MRE.DES_REGRA, ") + kDescricaoTipo +
                     QStringLiteral(" TIPO "
                                    "  from MCC_REGRA MRE "
                                    " where not exists (select 1 "
                                    "                     from MCC_COMISSAO_REGRA MCR "
                                    "                    where MCR.EMPRESA = ") +
                     empresa + QStringLiteral("                      and MCR.REVENDA = ") + revenda +
                     QStringLiteral("                      and MCR.COD_COMISSAO = ") + codigo +
                     QStringLiteral("                      and MCR.COD_REGRA = MRE.COD_REGRA) "
                                    "   and  MRE.ATIVA = 'S' "
                                    "order by COD_REGRA "),
                 false, 600, true, escolha))
        return;
    // A picker accepted with nothing marked has nothing to include, so the module is not called.
    if (escolha.trimmed().isEmpty())
        return;
    // The answer is empty on success and otherwise holds the message to show. The grid is reloaded
    // only on success.
    const QString resposta = dm_->IncluiComissaoRegra(empresa, revenda, codigo, escolha);
    if (!resposta.isEmpty()) {
        MensagemDlg(resposta, mtWarning, {mbOK});
        return;
    }
    carregaRegras();
}

void TfrmMntFormulaComissao::btnExcluirClick()
{
    QString empresa, revenda, codigo;
    if (!esquemaAtual(empresa, revenda, codigo))
        return;
    const TClientDataSet& regras = dm_->cdsComissaoRegra;
    if (!regras.Active() || regras.IsEmpty())
        return;
    // The rule as the page shows it, and the scheme it leaves.
    const QString formula = QStringLiteral("%1.%2.%3 - %4")
                                .arg(empresa, revenda, codigo,
                                     dm_->cdsComissao.FieldByName(QStringLiteral("DES_COMISSAO")).AsString().trimmed());
    // The question names both the rule, as its row reads in the grid, and the scheme it leaves, in
    // a form like "1.2.30 - " and the description, so the user can tell it from deleting the
    // scheme.
    if (!components::confirmaExclusao(components::registroNaLista(*vwRegras->gridWidget()) + QStringLiteral(" da fórmula ") +
                                      formula))
        return;
    // The codes come from the current row of the rules dataset, the link just named in the
    // question, while company and dealership come from the scheme on screen.
    const QString resposta = dm_->ExcluiComissaoRegra(empresa, revenda, regras.FieldByName(QStringLiteral("COD_COMISSAO")).AsString(),
                                                      regras.FieldByName(QStringLiteral("COD_REGRA")).AsString());
    if (!resposta.isEmpty()) {
        MensagemDlg(resposta, mtWarning, {mbOK});
        return;
    }
    carregaRegras();
}

void TfrmMntFormulaComissao::btnCopiarClick()
{
    QString empresa, revenda, codigo;
    if (!esquemaAtual(empresa, revenda, codigo))
        return;
    QString origem;
    // A single source scheme may be chosen, from the same company and dealership as the target;
    // the target itself is left out, as it has nothing to give itself.
    if (!escolhe(QStringLiteral("Selecione as Fórmula para copiar as regras"), QStringLiteral("Emp.;Rev.;Cód."),
                 {{QStringLiteral("Emp."), 6}, {QStringLiteral("Rev."), 6}, {QStringLiteral("Cod."), 5}, {QStringLiteral("Descrição"), 40}},
                 QStringLiteral("Select EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO from MCC_COMISSAO MCO   where EMPRESA = ") + empresa +
                     QStringLiteral("  and REVENDA = ") + revenda + QStringLiteral("  and COD_COMISSAO <> ") + codigo +
                     QStringLiteral(" order by COD_COMISSAO "),
                 false, 520, false, origem))
        return;
    if (origem.trimmed().isEmpty())
        return;
    // Reads the source's rules that the target lacks. If the source has 1, 2 and 5 and the target
    // has 2, the rows are 1 and 5, so links already present are not sent for inclusion again.
    const QString comando =
        QStringLiteral("Select COD_REGRA from  MCC_COMISSAO_REGRA MCR  where ") +
        MontaFiltroChaveComposta(origem, QStringLiteral("MCR.EMPRESA;MCR.REVENDA;MCR.COD_COMISSAO"), QStringLiteral("."), QStringLiteral(","),
                                 QStringLiteral("N;N;N")) +
        QStringLiteral("  and not exists (select 1 "
                       "                    from MCC_COMISSAO_REGRA MCR1 "
                       "                   where MCR1.EMPRESA = ") +
        empresa + QStringLiteral("                     and MCR1.REVENDA = ") + revenda +
        QStringLiteral("                     and MCR1.COD_COMISSAO = ") + codigo +
        QStringLiteral("                     and MCR1.COD_REGRA = MCR.COD_REGRA) "
                       "order by COD_REGRA ");
    TdmConexao& con = session::conexaoDoModulo(nullptr);
    const std::unique_ptr<TClientDataSet> linhas = commissions::consulta(con, comando);
    QString codigos;
    // The example's rows give "1,5,", and LimpaVirgulas takes care of the comma left at the end
    // before the list goes to the module.
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        codigos += linhas->FieldByName(QStringLiteral("COD_REGRA")).AsString() + QStringLiteral(",");
    codigos = LimpaVirgulas(codigos);
    // Empty when the source has no rules or the target already has each of them; the copy then
    // ends without a message and without touching the links.
    if (codigos.isEmpty())
        return;
    // Uses the same call as btnIncluirClick, so copied rules are included and refused under the
    // same conditions as chosen ones.
    const QString resposta = dm_->IncluiComissaoRegra(empresa, revenda, codigo, codigos);
    if (!resposta.isEmpty()) {
        MensagemDlg(resposta, mtWarning, {mbOK});
        return;
    }
    carregaRegras();
}

void TfrmMntFormulaComissao::vwRegrasCellDblClick()
{
    // As in the result list, the grid's row is translated and made current first, because the
    // rule's code is read from the dataset's current row and not from the cell clicked.
    const int linha = vwRegras->gridWidget()->currentSourceRow();
    if (linha >= 0)
        modeloRegras_->SetCurrentRow(linha);
    const TClientDataSet& regras = dm_->cdsComissaoRegra;
    if (!regras.Active() || regras.IsEmpty())
        return;
    abreConsultaRegra(this, regras.FieldByName(QStringLiteral("COD_REGRA")).AsString());
}
