/*
 * Finds, shows and edits extra movements (MCC_MOVIMENTO_EXTRA). The filter tab becomes SQL
 * conditions, the result fills cdsAplicacao behind the grid, and the chosen row's NRO_OPERACAO
 * reopens cdsMovimento behind the maintenance page. Both datasets belong to the data module dm_,
 * not to the screen, so initForm attaches the data sources, the grid model and the save check to
 * them and the destructor detaches them. A save passes through navManutencaoBeforeAction, which
 * has recusaDoMovimento judge what is typed before the navigator posts. The period box is not
 * bound to its field: its value is carried by hand in both directions.
 */
#include "client/commissions/MntMovimento.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/commissions/Consulta.h"
#include "client/commissions/TelasComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TDatePicker.h"
#include "client/components/TEditNumero.h"
#include "client/components/TSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/StdControls.h"

namespace {

// Shared by the amount and the four grade edits through editNota; the grid's value column carries
// its own format in buildResultado.
const char kMascaraValor[] = "###,###,##0.00";

// The kinds of movement: captions in the radio groups and stored codes.
const QStringList& tiposOperacao()
{
    // The order matters: an index here is also the item index of both radio groups, so
    // FiltroConsulta, navManutencaoBeforeAction and kObjetivoMecanico all depend on it. Index 2 is
    // "OBJ" everywhere.
    static const QStringList tipos = {QStringLiteral("SMD"), QStringLiteral("CSI"), QStringLiteral("OBJ"),
                                      QStringLiteral("BON"), QStringLiteral("REP")};
    return tipos;
}
const QStringList& legendasOperacao()
{
    // Runs parallel to tiposOperacao, item by item: caption 3, "Bônus", stands for "BON". The grid
    // takes its texts from the case expression in SqlConsulta instead, so a new kind has to be
    // added in all three places.
    static const QStringList legendas = {QStringLiteral("Nota Individual/Equipe SMD"), QStringLiteral("CSI Pós Venda "),
                                         QStringLiteral("Objetivo Mecânico"), QStringLiteral("Bônus"),
                                         QStringLiteral("Reparo Correto 1ª vez")};
    return legendas;
}
// Position of "OBJ" in tiposOperacao, compared in recusaDoMovimento to decide whether a
// salesperson is required. It has to move with that entry if the list is reordered.
constexpr int kObjetivoMecanico = 2;

// A code typed or picked, as it may stand bare in SQL.
bool codigoInteiro(const QString& texto, int& valor) { return TryStrToInt(texto.trimmed(), valor); }

// A list of user codes joined by ",", each a whole number.
QString listaUsuarios(const QString& lista)
{
    // The list is rebuilt from the parsed numbers and the typed text itself never reaches the SQL:
    // "12, 7" comes back as "12,7", while "12,x" throws and stops the whole search instead of
    // dropping the bad item.
    QStringList codigos;
    for (const QString& item : lista.split(u',')) {
        int codigo = 0;
        if (!codigoInteiro(item, codigo))
            throw EConvertError(QStringLiteral("Usuário inválido na lista: '%1'.").arg(item.trimmed()));
        codigos << QString::number(codigo);
    }
    return codigos.join(u',');
}

QPushButton* botaoPicker(const QString& nome, const QString& dica, QWidget* pai)
{
    // Only builds the button; the caller connects its click.
    auto* b = new QPushButton(QStringLiteral("..."), pai);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setFixedWidth(28);
    return b;
}

TDatePicker* dataSomenteLeitura(const QString& nome, QWidget* pai)
{
    auto* d = new TDatePicker(pai);
    d->setObjectName(nome);
    // Disabled because the days are derived: mostraDiasPeriodo fills them from the period code,
    // and nothing reads them back.
    d->setEnabled(false);
    return d;
}

TDBEditNumero* editNota(const QString& nome, const QString& campo, TDataSource* fonte, QWidget* pai)
{
    auto* e = new TDBEditNumero(pai);
    e->setObjectName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->SetMascaraEdicao(QString::fromLatin1(kMascaraValor));
    return e;
}

}  // namespace

// A null dm falls back to the application-wide data module. Only widgets and their links are built
// here; the datasets are attached later, in initForm, so nothing is queried yet.
TfrmMntMovimento::TfrmMntMovimento(QWidget* parent, TdmVazozidizIzovezodazor* dm)
    : TfrmMntPadraoAvaCxGrid(parent), dm_(dm ? dm : dmVazozidizIzovezodazor)
{
    setObjectName(QStringLiteral("frmMntMovimento"));
    setWindowTitle(QStringLiteral("Manutenção Movimentos Extras"));
    dtsConsulta = new TDataSource(this);
    dtsConsulta->setObjectName(QStringLiteral("dtsConsulta"));
    selRevenda_ = new TSelRegistro(this);
    selVendedor_ = new TSelRegistro(this);
    selPeriodo_ = new TSelRegistro(this);
    buildFiltro();
    buildResultado();
    buildManutencao();
    commissions::painelDeCadastro(*pnlResultado);
}

TfrmMntMovimento::~TfrmMntMovimento()
{
    // The grid's source is a member of this class and is destroyed before the base class and its
    // child widgets, so the view has to let go of it first. The data sources are then parted from
    // datasets that live on in dm_, which must still exist at this point.
    vwResultado->Level()->source = nullptr;
    modeloConsulta_.SetDataSet(nullptr);
    dtsConsulta->SetDataSet(nullptr);
    dtsCadastro->SetDataSet(nullptr);
    // The registered check captures this, and the key list points at this screen's edits. Left in
    // dm_, both would dangle once the screen is gone.
    dm_->SetConfereRegistro(dm_->cdsMovimento, nullptr);
    dm_->SetChavesDoRegistro(dm_->cdsMovimento, {});
}

void TfrmMntMovimento::buildFiltro()
{
    // Each group is appended to layFiltro as it is created, so the order of the calls below is the
    // order on screen.
    auto grupo = [this](const QString& nome, const QString& titulo) {
        auto* g = new QGroupBox(titulo, tabFiltro);
        g->setObjectName(nome);
        layFiltro->addWidget(g);
        return g;
    };
    auto edit = [](const QString& nome, QWidget* pai) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(nome);
        e->setReadOnly(true);  // filled by its picker
        ui::showAsReadOnly(e);
        return e;
    };
    QGroupBox* revenda = grupo(QStringLiteral("grpRevenda"), QStringLiteral("Empresa/Revenda "));
    auto* l1 = new QHBoxLayout(revenda);
    edtRevendaCon = edit(QStringLiteral("edtRevendaCon"), revenda);
    btnSelRevenda = botaoPicker(QStringLiteral("btnSelRevenda"), QStringLiteral("Selecionar Revenda"), revenda);
    l1->addWidget(edtRevendaCon, 1);
    l1->addWidget(btnSelRevenda);

    QGroupBox* vendedor = grupo(QStringLiteral("grpVendedor"), QStringLiteral("Vendedor"));
    auto* l2 = new QHBoxLayout(vendedor);
    edtVendedor = edit(QStringLiteral("edtVendedor"), vendedor);
    btnSelVendedor = botaoPicker(QStringLiteral("btnSelVendedor"), QStringLiteral("Selecionar Vendedor"), vendedor);
    l2->addWidget(edtVendedor, 1);
    l2->addWidget(btnSelVendedor);

    QGroupBox* periodo = grupo(QStringLiteral("grpPeriodoCon"), QStringLiteral("Período Cálculo"));
    auto* l3 = new QHBoxLayout(periodo);
    edtPeriodoCon = edit(QStringLiteral("edtPeriodoCon"), periodo);
    edtPeriodoCon->setFixedWidth(80);
    btnSelPeriodoCon = botaoPicker(QStringLiteral("btnSelPeriodoCon"), QStringLiteral("Selecionar Período"), periodo);
    edtDataIniCon = dataSomenteLeitura(QStringLiteral("edtDataIniCon"), periodo);
    edtDataFimCon = dataSomenteLeitura(QStringLiteral("edtDataFimCon"), periodo);
    l3->addWidget(edtPeriodoCon);
    l3->addWidget(btnSelPeriodoCon);
    l3->addWidget(edtDataIniCon);
    l3->addWidget(new QLabel(QStringLiteral("a"), periodo));
    l3->addWidget(edtDataFimCon);
    l3->addStretch();

    rgMovVendedor = new TRadioGroup(QStringLiteral("Tipo Operação"), tabFiltro);
    rgMovVendedor->setObjectName(QStringLiteral("rgMovVendedor"));
    rgMovVendedor->setItems(legendasOperacao());
    rgMovVendedor->setColumns(3);
    rgMovVendedor->setItemIndex(0);
    layFiltro->addWidget(rgMovVendedor);
    layFiltro->addStretch();

    // The edits are read-only for the user, but textChanged also fires on setText, so a value
    // coming from a picker still runs EdtConsultaChange.
    for (QLineEdit* e : {edtRevendaCon, edtVendedor, edtPeriodoCon})
        connect(e, &QLineEdit::textChanged, this, [this] { EdtConsultaChange(); });
    connect(rgMovVendedor, &TRadioGroup::itemIndexChanged, this, [this] { EdtConsultaChange(); });
    // The handlers can throw, for example EConvertError from FiltroConsulta on a bad code, and an
    // exception must not pass through a Qt slot into the event loop; hence each call runs inside
    // ui::guarded.
    connect(btnProcurar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnProcurarClick(); }); });
    connect(btnSelRevenda, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSelRevendaClick(); }); });
    connect(btnSelVendedor, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSelVendedorClick(); }); });
    // One handler serves both period pickers: true fills the filter's box and days, false those of
    // the maintenance page.
    connect(btnSelPeriodoCon, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSelPeriodoClick(true); }); });
}

void TfrmMntMovimento::buildResultado()
{
    // The names must match the columns SqlConsulta returns. DES_TIPO_OPERACAO, DES_PERIODO and
    // NOME_USUARIO are aliases computed there; the others come from MME.*.
    vwResultado->SetSource(&modeloConsulta_, {
                                                 commissions::colunaGrade(QStringLiteral("DES_TIPO_OPERACAO"), QStringLiteral("Tipo Operação"), 170),
                                                 commissions::colunaGrade(QStringLiteral("EMPRESA"), QStringLiteral("Emp."), 40),
                                                 commissions::colunaGrade(QStringLiteral("REVENDA"), QStringLiteral("Rev."), 40),
                                                 commissions::colunaGrade(QStringLiteral("DES_PERIODO"), QStringLiteral("Período"), 150),
                                                 commissions::colunaGrade(QStringLiteral("NOME_USUARIO"), QStringLiteral("Vendedor"), 100),
                                                 commissions::colunaGrade(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição "), 180),
                                                 commissions::colunaGrade(QStringLiteral("VAL_COMISSAO"), QStringLiteral("Valor"), 90),
                                             });
    // Picks the column by position, so VAL_COMISSAO has to stay last in the list above, or the
    // number format and right alignment land on another column.
    ui::GridColumn& valor = vwResultado->Level()->columns.last();
    valor.displayFormat = QStringLiteral(",0.00");
    valor.kind = ui::GridValueKind::Float;
    valor.alignment = valor.headerAlignment = Qt::AlignRight | Qt::AlignVCenter;
    vwResultado->Level()->footerSummaries = {
        {QStringLiteral("DES_TIPO_OPERACAO"), ui::GridSummaryKind::Count, QStringLiteral("Total: 0")},
        {QStringLiteral("VAL_COMISSAO"), ui::GridSummaryKind::Sum, QStringLiteral(",0.00")},
    };
    // The grid keeps its saved configurations under the screen's name.
    grdResultado->NomeFormPai = QStringLiteral("FRMMNTMOVIMENTO");
    grdResultado->FormPai = this;
}

void TfrmMntMovimento::buildManutencao()
{
    auto* periodo = new QGroupBox(QStringLiteral("Período Referência"), pnlCentral);
    periodo->setObjectName(QStringLiteral("grpPeriodo"));
    auto* lp = new QHBoxLayout(periodo);
    // A period code may be typed instead of picked: a number, refused as
    // every number field refuses what is no such number.
    auto* codigoPeriodo = new TEditNumero(periodo);
    codigoPeriodo->SetMascaraEdicao(components::kMascaraInteiro);
    codigoPeriodo->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // dtsCadastroStateChange casts this pointer back to TEditNumero with a static_cast, so the
    // object created here has to remain one. The box has no data field: abreMovimento fills it and
    // navManutencaoBeforeAction writes it to COD_PERIODO.
    edtPeriodo = codigoPeriodo;
    edtPeriodo->setObjectName(QStringLiteral("edtPeriodo"));
    edtPeriodo->setFixedWidth(80);
    btnSelPeriodo = botaoPicker(QStringLiteral("btnSelPeriodo"), QStringLiteral("Selecionar Período"), periodo);
    edtDataIni = dataSomenteLeitura(QStringLiteral("edtDataIni"), periodo);
    edtDataFim = dataSomenteLeitura(QStringLiteral("edtDataFim"), periodo);
    lp->addWidget(edtPeriodo);
    lp->addWidget(btnSelPeriodo);
    lp->addWidget(edtDataIni);
    lp->addWidget(new QLabel(QStringLiteral("a"), periodo));
    lp->addWidget(edtDataFim);
    lp->addStretch();
    layCentral->addWidget(periodo);
    connect(btnSelPeriodo, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSelPeriodoClick(false); }); });

    pgeManutencao = new QTabWidget(pnlCentral);
    pgeManutencao->setObjectName(QStringLiteral("pgeManutencao"));
    tstVendedor = new QWidget;
    tstVendedor->setObjectName(QStringLiteral("tstVendedor"));
    pgeManutencao->addTab(tstVendedor, QStringLiteral("Vendedor"));
    layCentral->addWidget(pgeManutencao, 1);
    connect(pgeManutencao, &QTabWidget::currentChanged, this, [this] { navManutencao->setVisible(true); });

    auto* g = new QGridLayout(tstVendedor);
    edtEmpresaVen = commissions::editChave(QStringLiteral("edtEmpresaVen"), QStringLiteral("EMPRESA"), dtsCadastro, tstVendedor, 380);
    edtRevendaVen = commissions::editChave(QStringLiteral("edtRevendaVen"), QStringLiteral("REVENDA"), dtsCadastro, tstVendedor, 380);
    edtUsuarioVen = commissions::editChave(QStringLiteral("edtUsuarioVen"), QStringLiteral("USUARIO"), dtsCadastro, tstVendedor, 380);
    edtValor = editNota(QStringLiteral("edtValor"), QStringLiteral("VAL_COMISSAO"), dtsCadastro, tstVendedor);
    memDescricao = new TDBMemo(tstVendedor);
    memDescricao->setObjectName(QStringLiteral("memDescricao"));
    memDescricao->SetDataSource(dtsCadastro);
    memDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    memDescricao->setMaximumHeight(60);
    rgpTipoOperacao = new TDBRadioGroup(tstVendedor);
    rgpTipoOperacao->setObjectName(QStringLiteral("rgpTipoOperacao"));
    rgpTipoOperacao->setTitle(QStringLiteral("Tipo Operação"));
    rgpTipoOperacao->setItems(legendasOperacao());
    // Pairs with the captions by index: choosing the third one, "Objetivo Mecânico", stores "OBJ"
    // in TIPO_OPERACAO.
    rgpTipoOperacao->Values = tiposOperacao();
    rgpTipoOperacao->setColumns(3);
    rgpTipoOperacao->SetDataSource(dtsCadastro);
    rgpTipoOperacao->SetDataField(QStringLiteral("TIPO_OPERACAO"));
    edtNotaSmdIndividual = editNota(QStringLiteral("edtNotaSmdIndividual"), QStringLiteral("NOTA_SMD_INDIVIDUAL"), dtsCadastro, tstVendedor);
    edtNotaSmdEquipe = editNota(QStringLiteral("edtNotaSmdEquipe"), QStringLiteral("NOTA_SMD_EQUIPE"), dtsCadastro, tstVendedor);
    edtNotaCsi = editNota(QStringLiteral("edtNotaCsi"), QStringLiteral("NOTA_CSI_POS_VENDA"), dtsCadastro, tstVendedor);
    edtNotaReparo = editNota(QStringLiteral("edtNotaReparo"), QStringLiteral("NOTA_REPARO"), dtsCadastro, tstVendedor);

    // Next free grid row, advanced by the last widget placed in each row so that a label and its
    // edit share one. The five labelled edits take rows 0 to 4, the kind 5, the grades 6 and 7 and
    // the note 8; row 9 stays empty and takes the stretch, which keeps the rest at the top.
    int linha = 0;
    auto rotulado = [&](const char* rotulo, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), tstVendedor), linha, 0);
        g->addWidget(w, linha++, 1, 1, 3);
    };
    rotulado("Empresa", edtEmpresaVen);
    rotulado("Revenda", edtRevendaVen);
    rotulado("Vendedor", edtUsuarioVen);
    rotulado("Valor", edtValor);
    rotulado("Descrição", memDescricao);
    g->addWidget(rgpTipoOperacao, linha++, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Nota Individual SMD"), tstVendedor), linha, 0);
    g->addWidget(edtNotaSmdIndividual, linha, 1);
    g->addWidget(new QLabel(QStringLiteral("Nota Equipe SMD"), tstVendedor), linha, 2);
    g->addWidget(edtNotaSmdEquipe, linha++, 3);
    g->addWidget(new QLabel(QStringLiteral("CSI Pós Venda"), tstVendedor), linha, 0);
    g->addWidget(edtNotaCsi, linha, 1);
    g->addWidget(new QLabel(QStringLiteral("Reparo Correto 1ª vez"), tstVendedor), linha, 2);
    g->addWidget(edtNotaReparo, linha++, 3);
    auto* obs = new QLabel(QStringLiteral("Obs : Para CSI Pós Venda  não informar o campo vendedor."), tstVendedor);
    obs->setObjectName(QStringLiteral("lblObs"));
    g->addWidget(obs, linha++, 0, 1, 4);
    g->setRowStretch(linha, 1);

    // Called before the navigator carries out a button, which is what lets the handler refuse a
    // save.
    navManutencao->BeforeAction = [this](TDBNavigator&, TNavigateBtn b) { navManutencaoBeforeAction(b); };
}

void TfrmMntMovimento::configuraPickers()
{
    // The lookups are set in OnBeforeFind so that a query can depend on what is typed at that
    // moment, as the dealership's does on the company. The loop at the end calls each handler once
    // by hand, so that a query is in place before Open.
    edtEmpresaVen->OnBeforeFind = [](TEditSelRegistro* e) {
        // A company is offered under the name of its dealership 1.
        commissions::configuraChave(e, QStringLiteral("EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Cód."),
                                    QStringLiteral("Descrição"),
                                    QStringLiteral("select EMPRESA, RAZAO_SOCIAL from GER_REVENDA where REVENDA = 1 "));
    };
    edtRevendaVen->OnBeforeFind = [this](TEditSelRegistro* e) {
        // The dealerships of the company typed, else of the session's; a
        // company typed as anything but a whole number reads none.
        int empresa = Aplicacao ? Aplicacao->Empresa() : 0;
        // codigoInteiro writes into empresa by reference, so one variable covers the three cases:
        // blank keeps the session's company, "3" makes it 3 and "abc" makes it -1.
        const QString digitada = edtEmpresaVen->Text().trimmed();
        if (!digitada.isEmpty() && !codigoInteiro(digitada, empresa))
            empresa = -1;
        commissions::configuraChave(e, QStringLiteral("REVENDA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Cód."),
                                    QStringLiteral("Descrição"),
                                    QStringLiteral("select REVENDA, RAZAO_SOCIAL from GER_REVENDA") +
                                        QStringLiteral(" where EMPRESA = ") + QString::number(empresa));
    };
    edtUsuarioVen->OnBeforeFind = [](TEditSelRegistro* e) {
        // Only active users are offered for a movement being edited. The filter's picker, in
        // btnSelVendedorClick, lists inactive ones too, so their movements can still be searched
        // for.
        commissions::configuraChave(e, QStringLiteral("USUARIO"), QStringLiteral("NOME"), QStringLiteral("Cód."),
                                    QStringLiteral("Nome"),
                                    QStringLiteral("select USUARIO, NOME from GER_USUARIO where ATIVO = 'S'"));
    };
    for (TDBEditSelRegistro* e : {edtEmpresaVen, edtRevendaVen, edtUsuarioVen}) {
        e->OnBeforeFind(e);
        e->Open();
    }
}

void TfrmMntMovimento::initForm()
{
    // The data sources are attached before the base class initializes the form.
    dtsCadastro->SetDataSet(&dm_->cdsMovimento);
    dtsConsulta->SetDataSet(&dm_->cdsAplicacao);
    TfrmMntPadraoAvaCxGrid::initForm();
    // Opens cdsMovimento under operation number 0, so the page's data source has an open dataset
    // before a movement is chosen.
    abreOperacao(0);
    configuraPickers();
    modeloConsulta_.SetDataSet(&dm_->cdsAplicacao);
    PrimeiroCampo = edtPeriodo;
    // Registers the page's own check with the data module, so that a record corrected outside the
    // page meets the same rules as one saved through navManutencaoBeforeAction.
    dm_->SetConfereRegistro(dm_->cdsMovimento,
                            [this](const commissions::RegistroConferido& r) { return recusaDoMovimento(r); });
    dm_->SetChavesDoRegistro(dm_->cdsMovimento, {edtEmpresaVen, edtRevendaVen, edtUsuarioVen});
}

void TfrmMntMovimento::abreOperacao(int operacao)
{
    // The parameter takes effect when the dataset opens, so it has to be closed first; setting the
    // value on an open dataset would leave the previous movement on the page.
    TClientDataSet& ds = dm_->cdsMovimento;
    ds.Close();
    ds.Params.ParamByName(QStringLiteral("OPERACAO")).Value = double(operacao);
    ds.Open();
}

void TfrmMntMovimento::FormClose(TCloseAction& action)
{
    TfrmMntPadraoAvaCxGrid::FormClose(action);
    // caNone means the closing was refused and the screen stays, so its datasets must remain open.
    if (action == caNone)
        return;
    dm_->cdsMovimento.Close();
    dm_->cdsAplicacao.Close();
}

void TfrmMntMovimento::btnLimparClick()
{
    TfrmMntPadraoAvaCxGrid::btnLimparClick();
    // Back to the first kind, as when the screen is built, and not to "no choice": a search made
    // right after clearing is limited to "SMD".
    rgMovVendedor->setItemIndex(0);
}

QString TfrmMntMovimento::FiltroConsulta() const
{
    // Each condition starts with "and" because the text is appended to the where clause of
    // SqlConsulta. A filter left blank adds nothing.
    QString filtro;
    // The outer parentheses keep the condition for several dealerships together as one term, so
    // that an "or" inside it cannot loosen the conditions joined after it. The text has the form
    // set in btnSelRevendaClick, such as "1.2,1.3".
    if (!edtRevendaCon->text().isEmpty())
        filtro += QStringLiteral("and ( ") +
                  dmFuncoesGerais->SQLEmpresaRevenda(edtRevendaCon->text(), QStringLiteral("MME.EMPRESA"),
                                                     QStringLiteral("MME.REVENDA"), 0, QStringLiteral(",")) +
                  u')';
    if (!edtVendedor->text().isEmpty())
        filtro += QStringLiteral("and MME.USUARIO in ( ") + listaUsuarios(edtVendedor->text()) + u')';
    if (!edtPeriodoCon->text().isEmpty()) {
        int periodo = 0;
        if (!codigoInteiro(edtPeriodoCon->text(), periodo))
            throw EConvertError(QStringLiteral("Período inválido: '%1'.").arg(edtPeriodoCon->text()));
        // Ends in a bare number, so whatever follows has to begin with a blank, as the kind's
        // condition below does: "= 5 and TIPO_OPERACAO", not "= 5and".
        filtro += QStringLiteral("and MME.COD_PERIODO = ") + QString::number(periodo);
    }
    const int tipo = rgMovVendedor->itemIndex();
    // With no item chosen the index is -1 and every kind is searched. The code is taken from the
    // fixed list, never from typed text, so it can be quoted as it is.
    if (tipo >= 0 && tipo < tiposOperacao().size())
        filtro += QStringLiteral(" and TIPO_OPERACAO = '%1' ").arg(tiposOperacao().at(tipo));
    return filtro;
}

QString TfrmMntMovimento::SqlConsulta(const QString& filtro) const
{
    // The period's days as one text: SQL Server formats and joins with "+",
    // the other databases with to_char and "||".
    const bool sqlServer = Aplicacao && Aplicacao->BancoDados() == u"SQLSERVER";
    const QString periodo =
        sqlServer ? QStringLiteral("FORMAT(MPE.DTA_INICIO, 'dd/MM/yyyy')+' a '+        FORMAT(MPE.DTA_FIM, 'dd/MM/yyyy')")
                  : QStringLiteral("to_char(MPE.DTA_INICIO,'dd/mm/yyyy')||' a '||to_char(MPE.DTA_FIM,'dd/mm/yyyy')");
    // The join with MCC_PERIODO is an inner one, so a movement whose period does not exist never
    // appears. In the subselect the bare USUARIO is GER_USUARIO's own column, the nearest scope,
    // and a movement without a salesperson gets an empty name. The statement ends inside its where
    // clause, ready for filtro to be appended.
    return QStringLiteral(" select MME.*,                    ") + periodo +
           QStringLiteral(" DES_PERIODO,         case           when TIPO_OPERACAO = 'SMD'                  then 'Nota Individual/Equipe SMD'"
                          "            when TIPO_OPERACAO = 'CSI'                  then 'Nota CSI Pós Venda'"
                          "            when TIPO_OPERACAO = 'OBJ'                  then 'Objetivo Mecânico'"
                          "            when TIPO_OPERACAO = 'BON'               then 'Bônus'"
                          "            when TIPO_OPERACAO = 'REP'               then 'Reparo Correto 1ª vez'"
                          "          end DES_TIPO_OPERACAO,         case            when coalesce(USUARIO,0) > 0 then"
                          "              (select LOGIN                 from GER_USUARIO             where USUARIO = MME.USUARIO)"
                          "            else '' end NOME_USUARIO  from MCC_MOVIMENTO_EXTRA MME, MCC_PERIODO MPE "
                          " where MME.COD_PERIODO = MPE.COD_PERIODO  ") +
           filtro;
}

void TfrmMntMovimento::btnProcurarClick()
{
    // Built before the dataset is closed: an invalid code throws here and leaves the previous
    // result untouched.
    const QString filtro = FiltroConsulta();
    TClientDataSet& ds = dm_->cdsAplicacao;
    ds.Close();
    ds.CommandText = SqlConsulta(filtro);
    {
        // The inner block ends the hourglass cursor before any message is shown.
        ui::HourglassCursor ampulheta;
        ds.Open();
    }
    // Refreshed before the test for an empty result, so that a search that finds nothing also
    // clears the rows of the previous one.
    vwResultado->gridWidget()->model()->refresh();
    if (ds.IsEmpty()) {
        ui::messageDialog(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."), mtWarning, {mbOK});
        return;
    }
    pgeConsulta->setCurrentWidget(tabResultado);
    // A single hit is opened at once. With more, the grid is set on the dataset's current row and
    // takes the focus, so the choice can go on from the keyboard.
    if (ds.RecordCount() == 1) {
        abreMovimento();
    } else {
        vwResultado->gridWidget()->setCurrentSourceRow(modeloConsulta_.CurrentRow());
        vwResultado->gridWidget()->view()->setFocus();
    }
}

void TfrmMntMovimento::grdResultadoDblClick()
{
    abreMovimento();
}

void TfrmMntMovimento::abreMovimento()
{
    TClientDataSet& consulta = dm_->cdsAplicacao;
    // A double click can come before any search or on an empty grid, when there is no row to read
    // the number from.
    if (!consulta.Active() || consulta.IsEmpty())
        return;
    pgePrincipal->setCurrentWidget(tabManutencao);
    // The result row only supplies the key; the movement itself is read afresh into cdsMovimento,
    // which is the dataset the page edits.
    abreOperacao(consulta.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger());
    // The period box and its two dates have no data field, so they are filled by hand after each
    // opening.
    edtPeriodo->setText(dm_->cdsMovimento.FieldByName(QStringLiteral("COD_PERIODO")).AsString());
    mostraDiasPeriodo(edtPeriodo->text(), edtDataIni, edtDataFim);
    pgeManutencao->setCurrentWidget(tstVendedor);
}

void TfrmMntMovimento::mostraDiasPeriodo(const QString& codigo, TDatePicker* inicio, TDatePicker* fim)
{
    int periodo = 0;
    // Blank or non-numeric text leaves both dates as they are. Past this point the code is a
    // number, so it can go straight into the query.
    if (!codigoInteiro(codigo, periodo))
        return;
    const std::unique_ptr<TClientDataSet> dias = commissions::consulta(
        *dmConexao, QStringLiteral("select DTA_INICIO, DTA_FIM   from MCC_PERIODO  where COD_PERIODO = %1").arg(periodo));
    inicio->SetDate(dias->FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime());
    fim->SetDate(dias->FieldByName(QStringLiteral("DTA_FIM")).AsDateTime());
}

void TfrmMntMovimento::btnSelRevendaClick()
{
    TSelRegistro& s = *selRevenda_;
    // The two key columns are joined by "." and the rows by ",": dealerships 2 and 3 of company 1
    // come back as "1.2,1.3", the form FiltroConsulta hands to SQLEmpresaRevenda.
    s.SeparadorCampos = QStringLiteral(".");
    s.SeparadorRegistros = QStringLiteral(",");
    commissions::preparaSelecao(
        s, QStringLiteral("Emp.;Rev."),
        {{QStringLiteral("Emp."), 6}, {QStringLiteral("Rev."), 6}, {QStringLiteral("Razão Social"), 35}},
        QStringLiteral("SELECT EMPRESA, REVENDA, RAZAO_SOCIAL FROM GER_REVENDA ORDER BY EMPRESA, REVENDA "), true,
        edtRevendaCon->text());
    // The edit changes only when the picker is confirmed; cancelling keeps the earlier choice.
    if (s.Execute())
        edtRevendaCon->setText(s.Selecionados);
}

void TfrmMntMovimento::btnSelVendedorClick()
{
    TSelRegistro& s = *selVendedor_;
    s.Largura = 500;
    commissions::preparaSelecao(
        s, QStringLiteral("Usuário"),
        {{QStringLiteral("Usuário"), 6}, {QStringLiteral("Login"), 15}, {QStringLiteral("Nome Usuário"), 40}},
        QStringLiteral(" SELECT USU.USUARIO, USU.LOGIN, USU.NOME  FROM GER_USUARIO USU           ORDER BY USU.LOGIN "), true,
        edtVendedor->text());
    // listaUsuarios splits this text at commas, so the picker has to return its codes separated
    // that way. SeparadorRegistros is not set here, unlike in btnSelRevendaClick.
    if (s.Execute())
        edtVendedor->setText(s.Selecionados);
}

void TfrmMntMovimento::btnSelPeriodoClick(bool filtro)
{
    // Both boxes share one picker object, so it is prepared anew on each click with the text of
    // the box it is serving. Multiple choice is off, unlike in the other two pickers, because
    // codigoInteiro accepts a single code only.
    QLineEdit* edit = filtro ? edtPeriodoCon : edtPeriodo;
    TSelRegistro& s = *selPeriodo_;
    commissions::preparaSelecao(s, QStringLiteral("Cód."),
                                {{QStringLiteral("Cód."), 6}, {QStringLiteral("Início"), 20}, {QStringLiteral("Fim"), 20}},
                                QStringLiteral("SELECT COD_PERIODO, DTA_INICIO, DTA_FIM FROM MCC_PERIODO ORDER BY COD_PERIODO "),
                                false, edit->text());
    if (!s.Execute())
        return;
    edit->setText(s.Selecionados);
    if (filtro)
        mostraDiasPeriodo(s.Selecionados, edtDataIniCon, edtDataFimCon);
    else
        mostraDiasPeriodo(s.Selecionados, edtDataIni, edtDataFim);
}

void TfrmMntMovimento::dtsCadastroStateChange()
{
    TfrmMntPadraoAvaCxGrid::dtsCadastroStateChange();
    // Saved or cancelled, the period box shows the movement's period again,
    // never a code typed and not kept.
    if (dtsCadastro->State() == dsBrowse && !dm_->cdsMovimento.IsEmpty()) {
        const QString periodo = dm_->cdsMovimento.FieldByName(QStringLiteral("COD_PERIODO")).AsString();
        // Compared before the box is overwritten, so the query for the days runs only when the
        // period really differs, not at every return to browsing.
        const bool outro = edtPeriodo->text() != periodo;
        static_cast<TEditNumero*>(edtPeriodo)->SetText(periodo);
        if (outro)
            mostraDiasPeriodo(periodo, edtDataIni, edtDataFim);
    }
    if (dtsCadastro->State() != dsInsert)
        return;
    // A new movement starts without company and dealership.
    TClientDataSet& ds = dm_->cdsMovimento;
    ds.FieldByName(QStringLiteral("EMPRESA")).Clear();
    ds.FieldByName(QStringLiteral("REVENDA")).Clear();
    if (pgeManutencao->currentWidget() == tstVendedor) {
        // The edits are emptied as well as the fields because the check before a save reads their
        // text, not the field values.
        edtRevendaVen->SetText(QString());
        edtEmpresaVen->SetText(QString());
    }
}

void TfrmMntMovimento::navManutencaoBeforeAction(TNavigateBtn Button)
{
    // On DB2 the connection's datasets are closed first, ahead of the count query that
    // recusaDoMovimento sends and of the save itself.
    if (Aplicacao && Aplicacao->BancoDados() == u"DB2" && Button == nbPost && dmConexao)
        dmConexao->SQLConnection.CloseDataSets();
    if (Button != nbPost)
        return;
    TClientDataSet& ds = dm_->cdsMovimento;
    // What the page holds as typed: the period box, the kind chosen and the
    // codes of the key edits (a text that is no code stays in its edit).
    QHash<QString, QString> digitados = {{QStringLiteral("COD_PERIODO"), edtPeriodo->text()},
                                         {QStringLiteral("EMPRESA"), edtEmpresaVen->Text()},
                                         {QStringLiteral("REVENDA"), edtRevendaVen->Text()},
                                         {QStringLiteral("USUARIO"), edtUsuarioVen->Text()}};
    const int tipo = rgpTipoOperacao->itemIndex();
    // With no kind chosen the index is -1 and an empty text goes in, which recusaDoMovimento then
    // reports as a missing required field.
    digitados.insert(QStringLiteral("TIPO_OPERACAO"),
                     tipo >= 0 && tipo < tiposOperacao().size() ? tiposOperacao().at(tipo) : QString());
    const QString recusa =
        recusaDoMovimento(commissions::RegistroConferido(ds, digitados, dtsCadastro->State() == dsInsert));
    if (!recusa.isEmpty()) {
        ui::messageDialog(recusa, mtWarning, {mbOK});
        // Abort raises the silent exception, so the navigator never gets to post and no second
        // message follows; the user goes on editing the same record.
        Abort();
    }
    int codigo = 0;
    // The result can be ignored: recusaDoMovimento has just accepted this same text as a whole
    // number and found its period. Writing the field only now keeps a refused code out of the
    // record.
    codigoInteiro(edtPeriodo->text().trimmed(), codigo);
    ds.FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(codigo);
}

// What a save of a movement checks, whether typed on the page or corrected
// in the reconcile dialog: empty when it passes.
QString TfrmMntMovimento::recusaDoMovimento(const commissions::RegistroConferido& movimento) const
{
    // The checks run in a fixed order and the first failure is returned alone, so the user sees
    // one message per attempt.
    const QString periodo = movimento.texto(QStringLiteral("COD_PERIODO")).trimmed();
    if (periodo.isEmpty())
        return commissions::textoCampoRequerido(QStringLiteral("Período Referência"));
    // A period typed by hand must exist, or the movement would be kept out
    // of every search.
    int codigo = 0;
    // The order of the two tests matters: the query runs only when the text parsed, so it never
    // looks up the initial 0 in place of a bad code.
    if (!codigoInteiro(periodo, codigo) ||
        dmConexao->ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = %1").arg(codigo)) == 0)
        return commissions::kRegistroNaoEncontrado;
    const QString tipo = movimento.texto(QStringLiteral("TIPO_OPERACAO")).trimmed();
    // Covers a blank kind as well as an unknown code, since neither is in the list.
    if (!tiposOperacao().contains(tipo))
        return commissions::textoCampoRequerido(QStringLiteral("Tipo Operação"));
    if (pgeManutencao->currentWidget() == tstVendedor) {
        if (movimento.texto(QStringLiteral("EMPRESA")).trimmed().isEmpty())
            return commissions::textoCampoRequerido(QStringLiteral("Empresa"));
        if (movimento.texto(QStringLiteral("REVENDA")).trimmed().isEmpty())
            return commissions::textoCampoRequerido(QStringLiteral("Revenda"));
        // The salesperson is asked for the mechanics' objective only.
        if (tiposOperacao().indexOf(tipo) == kObjetivoMecanico && movimento.texto(QStringLiteral("USUARIO")).trimmed().isEmpty())
            return commissions::textoCampoRequerido(QStringLiteral("Vendedor"));
    }
    return QString();
}
