#include "client/commissions/MntRegra.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QScreen>
#include <QStyle>
#include <QScrollArea>
#include <algorithm>
#include <utility>

#include "client/commissions/Consulta.h"
#include "client/commissions/ExportacaoFolha.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TecladoCadastro.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Grid.h"
#include "client/components/TSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/data/UpdateErrors.h"
#include "platform/net/DBXConnection.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace commissions {

QString letraTipo(int pagina)
{
    static const char* const letras[] = {"V", "P", "O", "B", "A", "D"};
    return pagina >= 0 && pagina < kPaginasTipo ? QString::fromLatin1(letras[pagina]) : QString();
}

int paginaDoTipo(const QString& letra)
{
    for (int p = 0; p < kPaginasTipo; ++p)
        if (letraTipo(p) == letra)
            return p;
    return -1;
}

}  // namespace commissions

using namespace commissions;

namespace {

// The parameter rows of each kind, by kind page.
constexpr const char* kTabelasTipo[kPaginasTipo] = {"MCC_REGRA_VEICULO", "MCC_REGRA_PECA", "MCC_REGRA_OFICINA",
                                                    "MCC_REGRA_BOQUETA", "MCC_REGRA_AGENDAMENTO", "MCC_REGRA_DSR"};

// Posts the row into the dataset's change log only: the screen applies it.
void postaSemAplicar(TClientDataSet& ds)
{
    const auto depois = ds.AfterPost;
    ds.AfterPost = nullptr;
    const auto restaura = qScopeGuard([&] { ds.AfterPost = depois; });
    ds.Post();
}

qint64 centavos(const TField& f)
{
    return qRound64(f.AsFloat() * 100);
}

}  // namespace


TfrmMntRegra::TfrmMntRegra(TdmVazozidizIzovezodazor* dm, QWidget* parent)
    : TfrmMntPadraoAvaCxGrid(parent), dm_(dm ? dm : dmVazozidizIzovezodazor)
{
    if (!dm_)
        throw Exception(QStringLiteral("O módulo de comissões não foi criado."));
    setObjectName(QStringLiteral("frmMntRegra"));
    setWindowTitle(QStringLiteral("Manutenção de Regras de Comissões"));
    resize(1000, 700);
    selecionaRegistros = new TSelRegistro(this);
    selecionaRegistros->setObjectName(QStringLiteral("selecionaRegistros"));
    selecionaRegistros->SeparadorCampos = QStringLiteral(".");
    selecionaRegistros->SeparadorRegistros = QStringLiteral(",");
    buildFiltro();
    buildCabecalho();
    buildPaginas();
    buildDuplica();

    modeloResultado_ = new TDataSetTableModel(this);
    vwResultado->SetSource(modeloResultado_, {colunaGrade(QStringLiteral("COD_REGRA"), QStringLiteral("Regra"), 70),
                                              colunaGrade(QStringLiteral("DES_REGRA"), QStringLiteral("Descrição"), 400),
                                              colunaGrade(QStringLiteral("DES_TIPO"), QStringLiteral("Tipo"), 150)});
    painelDeCadastro(*pnlResultado);
    sPbTituloRelatorio = QStringLiteral("Regras de Comissões");

    navManutencao->BeforeAction = [this](TDBNavigator&, TNavigateBtn b) { navManutencaoBeforeAction(b); };
    navManutencao->OnClick = [this](TDBNavigator&, TNavigateBtn b) { navManutencaoClick(b); };
    // The rule's delete asks once, in navManutencaoBeforeAction.
    navManutencao->ConfirmDelete = false;
    dtsCadastro->OnDataChange = [this](TDataSource&, TField* campo) {
        if (!campo)
            ui::guarded([this] { regraMudou(); });
    };
}

TfrmMntRegra::~TfrmMntRegra()
{
    // The datasets belong to the data module and outlive the screen.
    vwResultado->Level()->source = nullptr;
    modeloResultado_->SetDataSet(nullptr);
    if (modeloFormula_)
        modeloFormula_->SetDataSet(nullptr);
    for (TDataSource* fonte : dtsTipo)
        if (fonte) {
            fonte->OnDataChange = nullptr;
            fonte->SetDataSet(nullptr);
        }
    dtsFormulaCusteio->SetDataSet(nullptr);
    dtsCadastro->OnStateChange = nullptr;
    dtsCadastro->OnDataChange = nullptr;
    dtsCadastro->SetDataSet(nullptr);
}

// ---------------------------------------------------------------------------
// Building

void TfrmMntRegra::buildFiltro()
{
    auto* campos = new QFormLayout;
    layFiltro->addLayout(campos);
    linhaFiltro(*this, campos, edtRegra, SpeedButton61, QStringLiteral("edtRegra"), QStringLiteral("SpeedButton61"), QStringLiteral("Regra"));
    linhaFiltro(*this, campos, edtTipoRegra, SpeedButton2, QStringLiteral("edtTipoRegra"), QStringLiteral("SpeedButton2"),
                QStringLiteral("Tipo Regra"));
    ckbTodos = new QCheckBox(QStringLiteral("Todos"), tabFiltro);
    ckbTodos->setObjectName(QStringLiteral("ckbTodos"));
    ckbSomenteAtivas = new QCheckBox(QStringLiteral("Somente Ativas"), tabFiltro);
    ckbSomenteAtivas->setObjectName(QStringLiteral("ckbSomenteAtivas"));
    campos->addRow(QString(), ckbTodos);
    campos->addRow(QString(), ckbSomenteAtivas);
    for (QCheckBox* c : {ckbTodos, ckbSomenteAtivas})
        connect(c, &QCheckBox::toggled, this, [this] { EdtConsultaChange(); });
    layFiltro->addStretch();
    connect(SpeedButton61, &QPushButton::clicked, this, [this] { ui::guarded([this] { SpeedButton61Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { ui::guarded([this] { SpeedButton2Click(); }); });
    connect(btnProcurar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnProcurarClick(); }); });
}

void TfrmMntRegra::buildCabecalho()
{
    auto* cabecalho = new QGridLayout;
    layCentral->addLayout(cabecalho);
    auto rotulo = [&](const QString& texto, int linha, int col) {
        cabecalho->addWidget(new QLabel(texto, pnlCentral), linha, col);
    };
    edtCodigo = commissions::editCodigo(pnlCentral, dtsCadastro, QStringLiteral("COD_REGRA"));
    edtDescricao = editMaiusculas(pnlCentral, dtsCadastro, QStringLiteral("edtDescricao"), QStringLiteral("DES_REGRA"), kTamanhoDescricaoRegra);
    rotulo(QStringLiteral("Código"), 0, 0);
    rotulo(QStringLiteral("Descrição"), 0, 1);
    rotulo(QStringLiteral("Verba p/ Exportar RH"), 0, 3);
    cabecalho->addWidget(edtCodigo, 1, 0);
    cabecalho->addWidget(edtDescricao, 1, 1);
    ckbAtiva = new TDBCheckBox(QStringLiteral("Ativa"), pnlCentral);
    ckbAtiva->setObjectName(QStringLiteral("ckbAtiva"));
    ckbAtiva->ValueChecked = QStringLiteral("S");
    ckbAtiva->ValueUnchecked = QStringLiteral("N");
    ckbAtiva->SetDataSource(dtsCadastro);
    ckbAtiva->SetDataField(QStringLiteral("ATIVA"));
    cabecalho->addWidget(ckbAtiva, 1, 2);
    edtVerba = new TDBEdit(pnlCentral);
    edtVerba->setObjectName(QStringLiteral("edtVerba"));
    edtVerba->SetDataSource(dtsCadastro);
    edtVerba->SetDataField(QStringLiteral("VERBA"));
    edtVerba->setFixedWidth(80);
    // The calculation carries the Verba in fewer characters than its column:
    // a longer one is refused as it comes in, never cut on its way to payroll.
    ui::limitCharacters(edtVerba, commissions::kTamanhoVerbaCalculo, true);
    cabecalho->addWidget(edtVerba, 1, 3);
    btnDuplicar = novoBotao(QStringLiteral("btnDuplicar"), QStringLiteral("Duplicar"), pnlCentral);
    btnDuplicar->setToolTip(QStringLiteral("Duplica origem para outras revendas."));
    cabecalho->addWidget(btnDuplicar, 1, 4);
    rdbTipoRegra = new TDBRadioGroup(QStringLiteral("Tipo Regra"), pnlCentral);
    rdbTipoRegra->setObjectName(QStringLiteral("rdbTipoRegra"));
    rdbTipoRegra->setItems({QStringLiteral("Veículos"), QStringLiteral("Peças"), QStringLiteral("Oficina"),
                            QStringLiteral("Boqueta"), QStringLiteral("Agendamento")});
    rdbTipoRegra->Values = {QStringLiteral("V"), QStringLiteral("P"), QStringLiteral("O"), QStringLiteral("B"), QStringLiteral("A")};
    rdbTipoRegra->setColumns(5);
    rdbTipoRegra->SetDataSource(dtsCadastro);
    rdbTipoRegra->SetDataField(QStringLiteral("TIPO_REGRA"));
    cabecalho->addWidget(rdbTipoRegra, 2, 0, 1, 5);
    cabecalho->setColumnStretch(1, 1);
    connect(rdbTipoRegra, &TRadioGroup::itemIndexChanged, this,
            [this] { ui::guarded([this] { rdbTipoRegraPropertiesChange(); }); });
    connect(btnDuplicar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnDuplicarClick(); }); });
}

// ---------------------------------------------------------------------------
// Life cycle

void TfrmMntRegra::initForm()
{
    dtsCadastro->SetDataSet(&dm_->cdsRegra);
    for (int p = 0; p < kPaginasTipo; ++p)
        dtsTipo[p]->SetDataSet(&datasetTipo(p));
    dtsFormulaCusteio->SetDataSet(&dm_->cdsFormulaCusteio);
    TfrmMntPadraoAvaCxGrid::initForm();
    PrimeiroCampo = edtDescricao;
    PrimeiroCampoConsulta = SpeedButton61;
    TClientDataSet& regra = dm_->cdsRegra;
    regra.Close();
    regra.CommandText = QStringLiteral("select * from MCC_REGRA where COD_REGRA = -1  ");
    regra.Open();
    modeloResultado_->SetDataSet(&regra);
    commissions::habilitaChave(regra, {edtCodigo});
}

void TfrmMntRegra::FormShow()
{
    TfrmMntPadraoAvaCxGrid::FormShow();
    if (auto* janela = subWindow())
        janela->move(10, 10);
    else
        move(10, 10);
    for (int p = 0; p < kPaginasTipo; ++p)
        pgcTipoRegra->setTabVisible(p, false);
    // Once placed and laid out, as wide as the kind pages ask.
    QTimer::singleShot(0, this, [this] { ui::guarded([this] { alargaParaAsPaginas(); }); });
}

void TfrmMntRegra::alargaParaAsPaginas()
{
    QMdiSubWindow* janela = subWindow();
    QWidget& alvo = janela ? *static_cast<QWidget*>(janela) : *static_cast<QWidget*>(this);
    if (alvo.isMaximized() || alvo.isMinimized())
        return;
    // Every page of the main tabs is as wide as the one shown; the record's
    // page needs the kind pages' width (every kind and sub-page) inside the
    // record's margins, beside the scroll bars of the record and of the kind
    // pages.
    const QMargins registro = tabManutencao->layout()->contentsMargins();
    const QMargins painel = layCentral->contentsMargins();
    const int paginas = std::max(pgcTipoRegra->sizeHint().width(), pgcTipoRegra->minimumSizeHint().width());
    const int precisa = std::max(pnlCentral->sizeHint().width(), paginas + painel.left() + painel.right()) +
                        registro.left() + registro.right() +
                        2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrCentral);
    const int falta = precisa - pgePrincipal->currentWidget()->width();
    const int espaco = janela ? janela->mdiArea()->viewport()->width() : screen()->availableGeometry().width();
    const int largura = std::min(alvo.width() + falta, espaco);
    if (falta <= 0 || largura <= alvo.width())
        return;
    // Widened about its centre, whole inside the room it has.
    const int esquerda = janela ? 0 : screen()->availableGeometry().left();
    const int x = std::clamp(alvo.x() - (largura - alvo.width()) / 2, esquerda, esquerda + espaco - largura);
    alvo.setGeometry(x, alvo.y(), largura, alvo.height());
}

void TfrmMntRegra::FormClose(TCloseAction& action)
{
    TfrmMntPadraoAvaCxGrid::FormClose(action);
    // A rule whose save was refused stays open in editing, as typed.
    if (action == caNone)
        return;
    dm_->cdsRegra.Close();
    dm_->cdsRegra.SetIndexFieldNames(QString());
    for (int p = 0; p < kPaginasTipo; ++p)
        datasetTipo(p).Close();
    dm_->cdsFormulaCusteio.Close();
}

TClientDataSet& TfrmMntRegra::datasetTipo(int pagina) const
{
    switch (pagina) {
    case pgVeiculos: return dm_->cdsRegraVeiculo;
    case pgPecas: return dm_->cdsRegraPeca;
    case pgOficina: return dm_->cdsRegraOficina;
    case pgBoqueta: return dm_->cdsRegraBoqueta;
    case pgAgendamento: return dm_->cdsRegraAgendamento;
    default: return dm_->cdsRegraDSR;
    }
}

int TfrmMntRegra::paginaSelecionada() const
{
    return rdbTipoRegra->itemIndex();
}

// ---------------------------------------------------------------------------
// Search

QString TfrmMntRegra::comandoPesquisa() const
{
    QString condicoes;
    if (!edtRegra->text().trimmed().isEmpty())
        condicoes += QStringLiteral("  and ") + MontaFiltroIn(QStringLiteral("COD_REGRA"), edtRegra->text(), kRegrasPorGrupo, false);
    // The kind picker hands its letters back quoted.
    if (!edtTipoRegra->text().trimmed().isEmpty())
        condicoes += QStringLiteral("  and ") + MontaFiltroIn(QStringLiteral("TIPO_REGRA"), edtTipoRegra->text(), kRegrasPorGrupo, true);
    if (ckbSomenteAtivas->isChecked())
        condicoes += QStringLiteral(" and ATIVA = 'S'");
    return QStringLiteral("select MRE.*, "
                          "       decode(MRE.TIPO_REGRA, 'V', 'Veículo', 'P', 'Peças', 'O', 'Oficina', 'B', 'Boqueta', "
                          "'A', 'Agendamento', 'D', 'DSR') DES_TIPO "
                          "  from MCC_REGRA MRE "
                          " where COD_REGRA <> -1 ") +
           condicoes + QStringLiteral(" order by TIPO_REGRA");
}

void TfrmMntRegra::btnProcurarClick()
{
    if (bPbSoConsulta)
        navManutencao->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    if (pesquisaCadastro(*this, dm_->cdsRegra, comandoPesquisa()) == 1)
        rdbTipoRegraPropertiesChange();
}

void TfrmMntRegra::vwResultadoCellDblClick()
{
    const int linha = vwResultado->gridWidget()->currentSourceRow();
    if (linha >= 0)
        modeloResultado_->SetCurrentRow(linha);
    rdbTipoRegraPropertiesChange();
}

void TfrmMntRegra::grdResultadoDblClick()
{
    vwResultadoCellDblClick();
    TfrmMntPadraoAvaCxGrid::grdResultadoDblClick();
}

// ---------------------------------------------------------------------------
// Kind pages

void TfrmMntRegra::rdbTipoRegraPropertiesChange()
{
    if (FMostrandoTipo || FGravando)
        return;
    FMostrandoTipo = true;
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{FMostrandoTipo};
    for (int p = 0; p < kPaginasTipo; ++p)
        pgcTipoRegra->setTabVisible(p, false);
    TClientDataSet& regra = dm_->cdsRegra;
    // The rule the header shows: none while the list shows none of them.
    FRegraMostrada = regra.Active() && dtsCadastro->State() != dsInactive
                         ? regra.FieldByName(QStringLiteral("COD_REGRA")).AsVariant()
                         : QVariant();
    // The field, not its edit: the edit may not show the row yet.
    if (FRegraMostrada.toString().trimmed().isEmpty())
        return;
    const int pagina = paginaSelecionada();
    if (pagina < 0 || pagina >= kPaginasTipo)
        return;  // a rule of kind "D" has no page
    tstTipoShow(pagina);
    pgcTipoRegra->setTabVisible(pagina, true);
    pgcTipoRegra->setCurrentIndex(pagina);
    habilitaPagina(pagina, dtsCadastro->Editing());
}

void TfrmMntRegra::regraMudou()
{
    // A rule being edited stays where it is; a save moves the header on its own.
    if (FGravando || FMostrandoTipo || dtsCadastro->Editing())
        return;
    const TClientDataSet& regra = dm_->cdsRegra;
    const QVariant atual = regra.Active() ? regra.FieldByName(QStringLiteral("COD_REGRA")).AsVariant() : QVariant();
    if (atual != FRegraMostrada)
        rdbTipoRegraPropertiesChange();
}

void TfrmMntRegra::tstTipoShow(int pagina)
{
    LimpaCampos(tstTipo[pagina], this);
    TClientDataSet& ds = datasetTipo(pagina);
    {
        ui::HourglassCursor ampulheta;
        ds.Close();
        ds.Params.ParamByName(QStringLiteral("COD_REGRA")).SetAsInteger(dm_->cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger());
        ds.Open();
    }
    // The fields come with the packet at each open: named as the page names them.
    for (auto it = FRotulos[pagina].cbegin(); it != FRotulos[pagina].cend(); ++it)
        if (TField* f = ds.FindField(it.key()))
            f->SetDisplayLabel(it.value());
    if (TField* f = ds.FindField(QStringLiteral("COD_REGRA")))
        f->SetDisplayLabel(QStringLiteral("Código"));
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField& f = ds.Fields(i);
        if (f.DisplayLabel() == f.FieldName)
            f.SetDisplayLabel(rotuloSemControle(pagina, f.FieldName));
    }
    // A rule without its parameter row gets one, with the kind's starting values.
    if (ds.IsEmpty())
        ds.Insert();
    if (pgcSubTipo[pagina])
        pgcSubTipo[pagina]->setCurrentIndex(0);
    aplicaDependencias(pagina);
}

QString TfrmMntRegra::rotuloSemControle(int pagina, const QString& campo) const
{
    // The label of `outro` on this page, else on the first page that shows it.
    const auto rotuloDe = [this, pagina](const QString& outro) {
        if (FRotulos[pagina].contains(outro))
            return FRotulos[pagina].value(outro);
        for (const QHash<QString, QString>& rotulos : FRotulos)
            if (rotulos.contains(outro))
                return rotulos.value(outro);
        return QString();
    };
    QString rotulo = rotuloDe(campo);
    if (!rotulo.isEmpty())
        return rotulo;
    // Whether a list's choices count: named after that list.
    static const QList<std::pair<QString, QStringList>> listas = {
        {QStringLiteral("CONSIDERAR_CAT_SERVICO"), {QStringLiteral("CATEGORIA_SERVICO")}},
        {QStringLiteral("CONSIDERAR_CAT_PECA"), {QStringLiteral("CATEGORIA_PECA"), QStringLiteral("CATEGORIA")}},
        {QStringLiteral("CONSIDERAR_CAT_OS"), {QStringLiteral("CATEGORIA_OS")}},
        {QStringLiteral("CONSIDERAR_GRUPO_PECA"), {QStringLiteral("GRUPO")}},
    };
    for (const auto& [considerar, lista] : listas) {
        if (considerar != campo)
            continue;
        for (const QString& l : lista)
            if (FRotulos[pagina].contains(l))
                return QStringLiteral("Considerar ") + FRotulos[pagina].value(l);
        for (const QString& l : lista)
            if (!(rotulo = rotuloDe(l)).isEmpty())
                return QStringLiteral("Considerar ") + rotulo;
    }
    return campo;
}

void TfrmMntRegra::habilitaPagina(int pagina, bool habilita)
{
    for (QWidget* w : FControles[pagina])
        w->setEnabled(habilita);
    if (habilita)
        aplicaDependencias(pagina);
}

void TfrmMntRegra::dtsCadastroStateChange()
{
    // The code names the rule's kind row, its scheme links and its paid
    // results: typed only while the rule is new.
    commissions::habilitaChave(dm_->cdsRegra, {edtCodigo});
    TfrmMntPadraoAvaCxGrid::dtsCadastroStateChange();
    // The kind page follows the rule the header shows (none while the list
    // shows none).
    if (dtsCadastro->State() == dsInactive && !FRegraMostrada.isNull())
        rdbTipoRegraPropertiesChange();
    else if (dtsCadastro->State() == dsBrowse)
        regraMudou();
    const int pagina = pgcTipoRegra->currentIndex();
    if (pagina < 0 || pagina >= kPaginasTipo || !pgcTipoRegra->isTabVisible(pagina))
        return;
    if (dtsCadastro->State() == dsEdit) {
        TClientDataSet& ds = datasetTipo(pagina);
        if (ds.Active() && ds.State() != dsEdit && ds.State() != dsInsert)
            ds.Edit();
        habilitaPagina(pagina, true);
    } else {
        habilitaPagina(pagina, false);
    }
}

// ---------------------------------------------------------------------------
// The main navigator

QString TfrmMntRegra::camposObrigatorios() const
{
    TClientDataSet& regra = dm_->cdsRegra;
    QString faltam;
    if (regra.FieldByName(QStringLiteral("COD_REGRA")).AsString().isEmpty())
        faltam += QStringLiteral("Código,");
    if (regra.FieldByName(QStringLiteral("DES_REGRA")).AsString().trimmed().isEmpty() &&
        edtDescricao->text().trimmed().isEmpty())
        faltam += QStringLiteral(" Descrição,");
    if (regra.FieldByName(QStringLiteral("TIPO_REGRA")).AsString().isEmpty() && rdbTipoRegra->itemIndex() < 0)
        faltam += QStringLiteral(" Tipo,");
    const int atual = pgcTipoRegra->currentIndex();
    auto semTipoCalculo = [&](int pagina) {
        auto* grupo = qobject_cast<TDBRadioGroup*>(controle(pagina, QStringLiteral("TIPO_CALCULO")));
        return grupo && grupo->itemIndex() < 0 && atual == pagina && pgcTipoRegra->isTabVisible(pagina);
    };
    if (semTipoCalculo(pgVeiculos))
        faltam += QStringLiteral(" Tipo Cálculo Veículos,");
    if (semTipoCalculo(pgPecas))
        faltam += QStringLiteral(" Tipo Cálculo Peças,");
    if (atual >= 0 && atual <= pgAgendamento && pgcTipoRegra->isTabVisible(atual))
        faltam += faixasSemLimite(atual);
    return LimpaVirgulas(faltam);
}

QString TfrmMntRegra::recusaGravacao() const
{
    const QString faltam = camposObrigatorios();
    QStringList linhas;
    if (!faltam.isEmpty())
        linhas << kObrigatorio + faltam;
    const int atual = pgcTipoRegra->currentIndex();
    if (atual >= 0 && atual <= pgAgendamento && pgcTipoRegra->isTabVisible(atual))
        linhas << faixasAbaixoDoInicio(atual);
    // The calculation carries the Verba in a few characters: a longer one
    // would be paid and sent to the payroll cut into another item.
    if (const QString verba = dm_->cdsRegra.FieldByName(QStringLiteral("VERBA")).AsString();
        verba.size() > commissions::kTamanhoVerbaCalculo)
        linhas << QStringLiteral("A Verba p/ Exportar RH \"%1\" tem %2 caracteres: o cálculo das comissões a leva com no "
                                 "máximo %3 (um código maior chegaria cortado à folha).")
                      .arg(verba)
                      .arg(verba.size())
                      .arg(commissions::kTamanhoVerbaCalculo);
    linhas.removeAll(QString());
    return linhas.join(QStringLiteral("\r\n"));
}

QString TfrmMntRegra::faixasSemLimite(int pagina) const
{
    // The calculation takes a band only for a value between both its limits:
    // a band with a start, a percentage or a value but no upper limit (or 0
    // above a start of 0 or none) would never pay. An empty or zero entry is
    // no use. A band of one value above 0 ("1 até 1", one unit sold) pays.
    const TClientDataSet& ds = datasetTipo(pagina);
    if (!ds.Active())
        return {};
    const auto preenchido = [&](const QString& campo) {
        const TField& f = ds.FieldByName(campo);
        return !f.IsNull() && f.AsFloat() != 0;
    };
    QString faltam;
    for (int n = 1; n <= FFaixas[pagina].quantas; ++n) {
        const TField& inicio = ds.FieldByName(QStringLiteral("FAIXA%1_INI").arg(n));
        const TField& fim = ds.FieldByName(QStringLiteral("FAIXA%1_FIM").arg(n));
        bool emUso = preenchido(inicio.FieldName);
        for (const QString& resultado : FFaixas[pagina].resultados)
            emUso = emUso || preenchido(resultado.arg(n));
        const bool semInicio = inicio.IsNull() || inicio.AsFloat() == 0;
        if (emUso && (fim.IsNull() || (fim.AsFloat() == 0 && semInicio)))
            faltam += QStringLiteral(" Faixa %1 - Valor Final,").arg(n);
    }
    return faltam;
}

QStringList TfrmMntRegra::faixasAbaixoDoInicio(int pagina) const
{
    // A band whose upper limit is below its start holds no value: it would
    // never pay.
    const TClientDataSet& ds = datasetTipo(pagina);
    QStringList linhas;
    if (!ds.Active())
        return linhas;
    for (int n = 1; n <= FFaixas[pagina].quantas; ++n) {
        const TField& inicio = ds.FieldByName(QStringLiteral("FAIXA%1_INI").arg(n));
        const TField& fim = ds.FieldByName(QStringLiteral("FAIXA%1_FIM").arg(n));
        if (!inicio.IsNull() && !fim.IsNull() && centavos(fim) < centavos(inicio))
            linhas << QStringLiteral("Faixa %1 - Valor Final (%2) menor que o Valor Inicial (%3).")
                          .arg(n)
                          .arg(FormatFloat(kMascaraValorRegra, fim.AsFloat()), FormatFloat(kMascaraValorRegra, inicio.AsFloat()));
    }
    return linhas;
}

void TfrmMntRegra::navManutencaoBeforeAction(TNavigateBtn botao)
{
    // ✔ never reaches here: the base screen routes it to GravaRegistro. The
    // list belongs to the post it checked: a cancel after a refused post
    // still reaches the kind row, whose changes would otherwise be posted
    // with the next header.
    sPvErro.clear();
    FRegraCancelada = botao == nbCancel && dtsCadastro->State() == dsEdit
                          ? dm_->cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsVariant()
                          : QVariant();
    if (botao == nbDelete) {
        ui::GridWidget& lista = *vwResultado->gridWidget();
        if (dm_->cdsRegra.IsEmpty() || components::recusaExclusaoEscondida(lista, dm_->cdsRegra))
            Abort();
        // The rule as stored when the question is asked: its parts the screen
        // does not show are compared with these.
        LePartesPerguntadas(dm_->cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger());
        if (components::confirmaExclusao(components::registroNaLista(lista)))
            ExcluiRegra();
        FRegraPerguntada = QVariant();
        FPartesPerguntadas.clear();
        // The navigator deletes nothing itself.
        Abort();
    }
}

void TfrmMntRegra::navManutencaoClick(TNavigateBtn botao)
{
    if (!sPvErro.isEmpty())
        return;
    // The kind row follows what the header did; a move of the header is no
    // move of its one kind row, and would post a row the page inserted for
    // a rule without one: browsing never writes it.
    const bool movimento = botao == nbFirst || botao == nbPrior || botao == nbNext || botao == nbLast;
    const int pagina = paginaSelecionada();
    if (!movimento && pagina >= 0 && pagina <= pgAgendamento && navTipo[pagina] && datasetTipo(pagina).Active())
        navTipo[pagina]->BtnClick(botao);
    // The result grid may have moved the header to a row its filter shows:
    // a rule whose changes were dropped stays the current one.
    if (!FRegraCancelada.isNull())
        voltaParaRegra(std::exchange(FRegraCancelada, QVariant()));
}

void TfrmMntRegra::GravaRegistro()
{
    TClientDataSet& regra = dm_->cdsRegra;
    if (!dtsCadastro->Editing())
        return;
    const int pagina = paginaSelecionada();
    TClientDataSet* tipo = pagina >= 0 && pagina <= pgAgendamento && datasetTipo(pagina).Active() ? &datasetTipo(pagina) : nullptr;
    dtsCadastro->UpdateRecord();
    if (tipo && dtsTipo[pagina]->Editing())
        dtsTipo[pagina]->UpdateRecord();
    // The payroll's code of the rule is what the export writes and matches:
    // pasted with blanks, tabs or a line end around it, it is that code.
    if (TField& verba = regra.FieldByName(QStringLiteral("VERBA")); verba.AsString() != verba.AsString().trimmed())
        verba.SetAsString(verba.AsString().trimmed());
    sPvErro = recusaGravacao();
    if (!sPvErro.isEmpty()) {
        MensagemDlg(sPvErro, mtWarning, {mbOK});
        return;
    }
    const QVariant codigo = regra.FieldByName(QStringLiteral("COD_REGRA")).AsVariant();
    FGravando = true;
    const auto fim = qScopeGuard([this] { FGravando = false; });
    postaSemAplicar(regra);
    // The result grid may have moved the header to a row its filter shows.
    voltaParaRegra(codigo);
    try {
        if (tipo && (tipo->State() == dsEdit || tipo->State() == dsInsert))
            postaSemAplicar(*tipo);
    } catch (...) {
        regra.Edit();
        throw;
    }
    QList<TClientDataSet*> conjuntos{&regra};
    if (tipo)
        conjuntos << tipo;
    const bool tipoAlterado = tipo && tipo->ChangeCount() > 0;
    bool gravou = false;
    bool excluida = false;
    try {
        gravou = session::aplicaJuntos(dm_->conexao(), conjuntos);
        // The kind row's change dropped in the reconcile dialog (the row as
        // stored is back), the header's, merged or corrected there, is still
        // the user's to store.
        // The kind row's dialog may have said another user deleted the rule.
        if (!gravou && tipoAlterado && tipo->ChangeCount() == 0 && regraExcluida(codigo))
            excluida = true;
        else if (!gravou && tipoAlterado && tipo->ChangeCount() == 0 && regra.ChangeCount() > 0)
            gravou = session::aplicaJuntos(dm_->conexao(), {&regra});
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MensagemDlg(e.Message, mtError, {mbOK});
    }
    voltaParaRegra(codigo);
    if (gravou) {
        FRegraMostrada = codigo;
        return;
    }
    if (excluida) {
        FGravando = false;
        tiraRegraExcluida(codigo);
        rdbTipoRegraPropertiesChange();
        return;
    }
    // Refused: back into editing with what was typed, for the next save.
    if (regra.ChangeCount() == 0) {
        // The reconcile dialog settled the header: its kind row goes with it.
        if (tipo && tipo->ChangeCount() > 0)
            tipo->CancelUpdates();
        FGravando = false;
        if (regraExcluida(codigo))
            tiraRegraExcluida(codigo);
        rdbTipoRegraPropertiesChange();
        return;
    }
    regra.Edit();
    if (tipo && tipo->State() == dsBrowse)
        tipo->Edit();
}

bool TfrmMntRegra::regraExcluida(const QVariant& codigo)
{
    // Asked after the reconcile dialog settled the rule, so the server just
    // answered; unread now, the rule stays.
    try {
        return !codigo.isNull() &&
               consulta(dm_->conexao(), QStringLiteral("select count(*) QTDE from MCC_REGRA where COD_REGRA = ") +
                                            QString::number(codigo.toInt()))
                       ->Fields(0)
                       .AsInteger() == 0;
    } catch (const Exception&) {
        return false;
    }
}

void TfrmMntRegra::tiraRegraExcluida(const QVariant& codigo)
{
    // The rule leaves the screen, which shows the record the list shows:
    // never the header of a rule that is gone over a kind row started anew.
    TClientDataSet& regra = dm_->cdsRegra;
    for (int p = 0; p < kPaginasTipo; ++p) {
        TClientDataSet& ds = datasetTipo(p);
        if (ds.State() == dsEdit || ds.State() == dsInsert)
            ds.Cancel();
        if (ds.ChangeCount() > 0)
            ds.CancelUpdates();
        ds.Close();
    }
    dm_->cdsFormulaCusteio.Close();
    if (regra.State() == dsEdit || regra.State() == dsInsert)
        regra.Cancel();
    if (regra.ChangeCount() > 0)
        regra.CancelUpdates();
    voltaParaRegra(codigo);
    if (regra.FieldByName(QStringLiteral("COD_REGRA")).AsVariant() == codigo)
        descartaLinhaExcluida(regra);
    FRegraMostrada = QVariant();
}

void TfrmMntRegra::voltaParaRegra(const QVariant& codigo)
{
    TClientDataSet& regra = dm_->cdsRegra;
    if (regra.FieldByName(QStringLiteral("COD_REGRA")).AsVariant() != codigo)
        regra.Locate(QStringLiteral("COD_REGRA"), codigo);
}

void TfrmMntRegra::DBEditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    // Esc in a cost-formula line being typed drops that line, and only it:
    // the line's navigator cancels it, and the rule stays as it is.
    const TDataSetState estadoLinha = dtsFormulaCusteio->State();
    if (key == Qt::Key_Escape && shift == Qt::NoModifier && sender && tstFormulaCusteio->isAncestorOf(sender) &&
        (estadoLinha == dsEdit || estadoLinha == dsInsert)) {
        key = 0;
        dbNavFormulaCusteio->BtnClick(nbCancel);
        return;
    }
    // Posting, cancelling, inserting and deleting by key go through the main
    // navigator, so the post check runs, the kind row follows the header and
    // a rule is deleted whole.
    TNavigateBtn botao;
    switch (components::acaoTeclaCadastro(key, shift, dtsCadastro->State())) {
    case components::AcaoTecla::Grava: botao = nbPost; break;
    case components::AcaoTecla::Cancela: botao = nbCancel; break;
    case components::AcaoTecla::Inclui: botao = nbInsert; break;
    case components::AcaoTecla::Exclui: botao = nbDelete; break;
    default: TfrmMntPadraoAvaCxGrid::DBEditKeyDown(sender, key, shift); return;
    }
    key = 0;
    navManutencao->BtnClick(botao);
}

QString TfrmMntRegra::RecusaRegraEmUso(int codigo)
{
    const std::unique_ptr<TClientDataSet> formulas =
        commissions::consulta(session::conexaoDoModulo(nullptr), QStringLiteral("select MCR.EMPRESA, MCR.REVENDA, MCR.COD_COMISSAO, MCO.DES_COMISSAO "
                                "  from MCC_COMISSAO_REGRA MCR "
                                "  left join MCC_COMISSAO MCO on MCO.EMPRESA = MCR.EMPRESA and MCO.REVENDA = MCR.REVENDA "
                                "       and MCO.COD_COMISSAO = MCR.COD_COMISSAO "
                                " where MCR.COD_REGRA = %1 "
                                " order by MCR.EMPRESA, MCR.REVENDA, MCR.COD_COMISSAO")
                     .arg(codigo));
    if (formulas->IsEmpty())
        return {};
    QStringList nomes;
    for (formulas->First(); !formulas->Eof(); formulas->Next())
        nomes << QStringLiteral("%1.%2.%3 - %4")
                     .arg(formulas->FieldByName(QStringLiteral("EMPRESA")).AsString(),
                          formulas->FieldByName(QStringLiteral("REVENDA")).AsString(),
                          formulas->FieldByName(QStringLiteral("COD_COMISSAO")).AsString(),
                          formulas->FieldByName(QStringLiteral("DES_COMISSAO")).AsString());
    return QStringLiteral("A regra %1 não pode ser excluída: está vinculada à(s) fórmula(s)\r\n").arg(codigo) +
           nomes.join(QStringLiteral("\r\n"));
}

void TfrmMntRegra::LePartesPerguntadas(int codigo)
{
    FPartesPerguntadas.clear();
    FRegraPerguntada = QVariant();
    const QString onde = QStringLiteral(" where COD_REGRA = ") + QString::number(codigo);
    QStringList tabelas{QStringLiteral("MCC_REGRA_FORMULA_CUSTEIO"), QStringLiteral("MCC_COMISSAO_REGRA")};
    for (const char* tabela : kTabelasTipo)
        tabelas << QString::fromLatin1(tabela);
    for (const QString& tabela : tabelas)
        FPartesPerguntadas[tabela] = consulta(dm_->conexao(), QStringLiteral(" select * from ") + tabela + onde);
    FRegraPerguntada = codigo;
}

bool TfrmMntRegra::ExcluiRegra()
{
    TClientDataSet& regra = dm_->cdsRegra;
    const int codigo = regra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
    const QString onde = QStringLiteral(" where COD_REGRA = ") + QString::number(codigo);
    // Children first, then the header: the cost-formula lines, every kind's
    // parameter row (a rule whose kind was changed keeps the former one), the rule.
    QStringList comandos{QStringLiteral(" delete from MCC_REGRA_FORMULA_CUSTEIO") + onde};
    for (const char* tabela : kTabelasTipo)
        comandos << QStringLiteral(" delete from ") + QString::fromLatin1(tabela) + onde;
    comandos << QStringLiteral(" delete from MCC_REGRA") + onde;
    // The rule as the question saw it: its header, the kind row of its page
    // (the tiers are its fields) and the cost-formula lines as the screen
    // shows them; every other part as it was stored when the question was
    // asked, so a colleague's change of a part the screen never showed is
    // not deleted unseen either.
    if (FRegraPerguntada != QVariant(codigo))
        LePartesPerguntadas(codigo);
    // Read for this delete: the next one reads the rule as stored then.
    const auto esquece = qScopeGuard([this] {
        FRegraPerguntada = QVariant();
        FPartesPerguntadas.clear();
    });
    RegistroPerguntado perguntado{QStringLiteral("MCC_REGRA"), onde, QStringLiteral("COD_REGRA"), &regra};
    // A dataset stands for its part only when it read this rule's rows: the
    // cost lines stay as read for the rule whose page last showed them.
    const auto daRegra = [codigo](TClientDataSet& ds) -> const TClientDataSet* {
        return ds.Active() && ds.Params.ParamByName(QStringLiteral("COD_REGRA")).AsInteger() == codigo ? &ds : nullptr;
    };
    const int pagina = paginaSelecionada();
    const bool paginaMostrada = pagina >= 0 && pagina < kPaginasTipo && pgcTipoRegra->isTabVisible(pagina);
    for (const auto& [tabela, gravadas] : FPartesPerguntadas) {
        const TClientDataSet* naTela = nullptr;
        if (paginaMostrada && tabela == QLatin1String(kTabelasTipo[pagina]))
            naTela = daRegra(datasetTipo(pagina));
        else if (tabela == QLatin1String("MCC_REGRA_FORMULA_CUSTEIO"))
            naTela = daRegra(dm_->cdsFormulaCusteio);
        perguntado.partes << PartePerguntada{tabela, onde, naTela ? naTela : gravadas.get()};
    }
    // A rule a scheme uses stays: its link would point at nothing.
    const FimExclusao fim = excluiEmTransacao(comandos, [&] { return RecusaRegraEmUso(codigo); }, perguntado);
    if (fim != FimExclusao::Excluido) {
        // A colleague's change refused: the kind page shows the rule as stored.
        if (fim == FimExclusao::Recusado && regra.Active() && !regra.IsEmpty() &&
            regra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger() == codigo) {
            FRegraMostrada = QVariant();
            rdbTipoRegraPropertiesChange();
            if (daRegra(dm_->cdsFormulaCusteio))
                tstFormulaCusteioShow();
        }
        return false;
    }
    // The kind rows in edit or insert are dropped with the rule.
    for (int p = 0; p < kPaginasTipo; ++p) {
        TClientDataSet& ds = datasetTipo(p);
        if (ds.State() == dsEdit || ds.State() == dsInsert)
            ds.Cancel();
        ds.Close();
    }
    dm_->cdsFormulaCusteio.Close();
    descartaLinhaExcluida(regra);
    rdbTipoRegraPropertiesChange();
    return true;
}

// ---------------------------------------------------------------------------
// Opening from other screens

TfrmMntRegra* abreConsultaRegra(QWidget* origem, const QString& codigo, bool soConsulta)
{
    TfrmMntRegra* tela = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<TfrmMntRegra*>(w)) {
            tela = t;
            break;
        }
    if (!tela) {
        auto* principal = origem ? qobject_cast<ui::MdiMainWindow*>(origem->window()) : nullptr;
        if (principal) {
            tela = principal->OpenOnce<TfrmMntRegra>();
        } else {
            tela = ui::createForm<TfrmMntRegra>();
            tela->setAttribute(Qt::WA_DeleteOnClose);
            tela->show();
        }
    } else if (auto* janela = tela->subWindow()) {
        if (QMdiArea* area = janela->mdiArea())
            area->setActiveSubWindow(janela);
    } else {
        tela->raise();
        tela->activateWindow();
    }
    tela->setWindowTitle(QStringLiteral("Consulta Regras de Comissões"));
    if (soConsulta)
        tela->bPbSoConsulta = true;
    QApplication::processEvents();
    tela->btnLimparClick();
    tela->pgePrincipal->setCurrentWidget(tela->tabConsulta);
    tela->pgeConsulta->setCurrentWidget(tela->tabFiltro);
    tela->edtRegra->setText(codigo);
    tela->btnProcurarClick();
    QApplication::processEvents();
    return tela;
}
