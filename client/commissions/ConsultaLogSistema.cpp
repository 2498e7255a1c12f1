/*
 * Searches the audit log of the commission tables and shows the entries in a master-detail grid
 * and, one at a time, on a record page. btnProcurar1Click turns the filter tab into one where
 * clause through condicao() and runs it twice, for the entries and for their changed columns. From
 * then on the current row of cdsPvLog drives the record page: a scroll reaches
 * cdsPvLogAfterScroll, which queries that entry's details and key. The screen owns the datasets
 * while models and data sources hold plain pointers, so a dataset is detached or replaced there
 * before it is freed.
 */
#include "client/commissions/ConsultaLogSistema.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "client/commissions/Consulta.h"
#include "client/commissions/TelasComissao.h"
#include "client/components/ServicosTelaBase.h"
#include "client/components/TDatePicker.h"
#include "client/components/TSelRegistro.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uQVUtils.h"
#include "client/utils/VKRUtils.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/StdControls.h"

namespace {

// SQL Server keeps the log from version 11 (2012) on.
constexpr int kVersaoSQLServerMinima = 11;
// User codes per "in" list.
constexpr int kCodigosPorGrupo = 995;

// Already quoted and comma-separated, because condicao() pastes it as it stands between the
// parentheses of an "in". It is read as Latin-1, so keep it plain ASCII; kSelectLog has accented
// letters and is read as UTF-8.
const char kTabelasLog[] =
    "'MCC_COMISSAO','MCC_COMISSAO_REGRA','MCC_REGRA_VEICULO','MCC_REGRA_PECA','MCC_REGRA_OFICINA','MCC_REGRA_DSR'";

// The entries' columns. Users of the system that no longer exist keep their
// entries: the users are joined from the log, never the other way round.
const char kSelectLog[] =
    "select GLS.LOG_NUM,        GLS.TABELA,        GLS.DATA_HORA,        case when GLS.TIPO = 'E' then 'Exclusão'"
    "            when GLS.TIPO = 'I' then 'Inclusão'            when GLS.TIPO = 'A' then 'Alteração'"
    "            end TIPO,        GLS.COMPUTADOR,        GLS.USUARIO,        GLS.PROGRAMA,        GUS.LOGIN "
    " from GER_LOG_SISTEMA GLS       left outer join GER_USUARIO GUS on               (GLS.USUARIO_TARVEK = GUS.USUARIO) ";

// Builds an edit bound to one field of `fonte` that the user cannot change. The edit is a child of
// `pai`, which deletes it.
TDBEdit* campoSomenteLeitura(const QString& nome, const QString& campo, TDataSource* fonte, QWidget* pai)
{
    auto* e = new TDBEdit(pai);
    e->setObjectName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->SetReadOnly(true);
    return e;
}

}  // namespace

// The data sources are created before the build methods run, because buildRegistro binds the
// changed-columns grid to dtsLogItem.
TfrmConsultaLogSistema::TfrmConsultaLogSistema(QWidget* parent) : TfrmMntPadraoAvaCxGrid(parent)
{
    setObjectName(QStringLiteral("frmConsultaLogSistema"));
    setWindowTitle(QStringLiteral("Consulta de Logs do Sistema"));
    dtsResultadolog = new TDataSource(this);
    dtsResultadolog->setObjectName(QStringLiteral("dtsResultadolog"));
    dtsLogItem = new TDataSource(this);
    dtsLogItem->setObjectName(QStringLiteral("dtsLogItem"));
    selUsuario_ = new TSelRegistro(this);
    buildFiltro();
    buildResultado();
    buildRegistro();
    // textoChave() prints the keys in this order and leaves out a key column whose name is not
    // listed here.
    sPvListaChaves = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("COD_COMISSAO"),
                      QStringLiteral("COD_REGRA")};
}

// The dataset and model members die after this body but before the base class deletes the child
// widgets. Everything that points at them is cleared first, or the grid and the data sources would
// be left with dangling pointers during that teardown.
TfrmConsultaLogSistema::~TfrmConsultaLogSistema()
{
    vwResultado->Level()->source = nullptr;
    for (const auto& detalhe : vwResultado->Level()->details())
        detalhe->source = nullptr;
    modeloLog_.SetDataSet(nullptr);
    modeloLogdet_.SetDataSet(nullptr);
    dtsCadastro->SetDataSet(nullptr);
    dtsResultadolog->SetDataSet(nullptr);
    dtsLogItem->SetDataSet(nullptr);
    // The handler captures this screen, so it must not fire while the screen is being torn down.
    if (cdsPvLog)
        cdsPvLog->AfterScroll = nullptr;
}

void TfrmConsultaLogSistema::buildFiltro()
{
    rgpTipo = new TRadioGroup(QStringLiteral("Tipo"), tabFiltro);
    rgpTipo->setObjectName(QStringLiteral("rgpTipo"));
    // condicao() picks the entry type by position in this list, so a change of order here needs
    // the same change in its switch.
    rgpTipo->setItems({QStringLiteral("Exclusão"), QStringLiteral("Inclusão"), QStringLiteral("Alteração"),
                       QStringLiteral("Todos")});
    rgpTipo->setColumns(4);
    rgpTipo->setItemIndex(3);
    layFiltro->addWidget(rgpTipo);

    grpPeriodo = new QGroupBox(QStringLiteral("Período Alteração"), tabFiltro);
    grpPeriodo->setObjectName(QStringLiteral("grpPeriodo"));
    auto* periodo = new QHBoxLayout(grpPeriodo);
    edtDataConsulta = new TDatePicker(grpPeriodo);
    edtDataConsulta->setObjectName(QStringLiteral("edtDataConsulta"));
    edtDataConsultaFim = new TDatePicker(grpPeriodo);
    edtDataConsultaFim->setObjectName(QStringLiteral("edtDataConsultaFim"));
    periodo->addWidget(edtDataConsulta);
    periodo->addWidget(new QLabel(QStringLiteral("à"), grpPeriodo));
    periodo->addWidget(edtDataConsultaFim);
    periodo->addStretch();
    layFiltro->addWidget(grpPeriodo);

    grpUsuario = new QGroupBox(QStringLiteral("Usuário Zelt DMS"), tabFiltro);
    grpUsuario->setObjectName(QStringLiteral("grpUsuario"));
    auto* usuario = new QHBoxLayout(grpUsuario);
    edtUsuarioCon = new QLineEdit(grpUsuario);
    edtUsuarioCon->setObjectName(QStringLiteral("edtUsuarioCon"));
    spbSelUsuarioCon = new QToolButton(grpUsuario);
    spbSelUsuarioCon->setObjectName(QStringLiteral("spbSelUsuarioCon"));
    spbSelUsuarioCon->setText(QStringLiteral("..."));
    usuario->addWidget(edtUsuarioCon, 1);
    usuario->addWidget(spbSelUsuarioCon);
    layFiltro->addWidget(grpUsuario);
    layFiltro->addStretch();

    // Connected only after the initial choice above has been set, so building the tab does not
    // itself report a filter change.
    connect(rgpTipo, &TRadioGroup::itemIndexChanged, this, [this] { EdtConsultaChange(); });
    edtDataConsulta->OnChange = [this](QWidget*) { EdtConsultaChange(); };
    edtDataConsultaFim->OnChange = [this](QWidget*) { EdtConsultaChange(); };
    connect(edtUsuarioCon, &QLineEdit::textChanged, this, [this] { EdtConsultaChange(); });
    // Both clicks may run queries, and a refused query raises Exception; Qt does not support
    // exceptions leaving a slot, hence the guarded calls.
    connect(spbSelUsuarioCon, &QToolButton::clicked, this, [this] { ui::guarded([this] { spbSelUsuarioConClick(); }); });
    connect(btnProcurar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnProcurar1Click(); }); });
}

void TfrmConsultaLogSistema::buildResultado()
{
    vwResultado->SetSource(&modeloLog_, {
                                            commissions::colunaGrade(QStringLiteral("LOG_NUM"), QStringLiteral("LOG_NUM"), 60, false),
                                            commissions::colunaGrade(QStringLiteral("TABELA"), QStringLiteral("Tabela"), 170),
                                            commissions::colunaGrade(QStringLiteral("DATA_HORA"), QStringLiteral("Data/Hora"), 125),
                                            commissions::colunaGrade(QStringLiteral("TIPO"), QStringLiteral("Tipo"), 70),
                                            commissions::colunaGrade(QStringLiteral("COMPUTADOR"), QStringLiteral("Computador"), 100),
                                            commissions::colunaGrade(QStringLiteral("USUARIO"), QStringLiteral("Usuário SO"), 100),
                                            commissions::colunaGrade(QStringLiteral("PROGRAMA"), QStringLiteral("Programa"), 120),
                                            commissions::colunaGrade(QStringLiteral("LOGIN"), QStringLiteral("Usuário Zelt DMS"), 110),
                                        });
    // Index 2 is DATA_HORA in the list above; a column inserted before it moves this index.
    vwResultado->Level()->columns[2].displayFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    vwResultado->Level()->columns[2].kind = ui::GridValueKind::DateTime;
    auto detalhe = std::make_unique<ui::GridLevel>();
    detalhe->name = QStringLiteral("vwResultadoLog");
    // The detail model holds the changed columns of all the entries found, not just the current
    // one. The grid pairs them with their entry by LOG_NUM, so both queries must return that
    // column.
    detalhe->source = &modeloLogdet_;
    detalhe->keyFields = {QStringLiteral("LOG_NUM")};
    detalhe->masterKeyFields = {QStringLiteral("LOG_NUM")};
    detalhe->columns = {commissions::colunaGrade(QStringLiteral("CAMPO"), QStringLiteral("Campo"), 160),
                        commissions::colunaGrade(QStringLiteral("VAL_ANTERIOR"), QStringLiteral("Val. Anterior"), 200),
                        commissions::colunaGrade(QStringLiteral("VAL_POSTERIOR"), QStringLiteral("Val. Posterior"), 200)};
    // The level now owns the detail; `detalhe` is null from here on.
    vwResultado->Level()->addDetail(std::move(detalhe));
    pnlResultado->ExpExcelRegistroUnico = true;
    commissions::painelDeCadastro(*pnlResultado);
}

// The edits follow the current entry through dtsCadastro, while the changed-columns grid has its
// own source, dtsLogItem, refilled by cdsPvLogAfterScroll().
void TfrmConsultaLogSistema::buildRegistro()
{
    grpChave = new QGroupBox(QStringLiteral("Chave"), pnlCentral);
    grpChave->setObjectName(QStringLiteral("grpChave"));
    auto* chave = new QHBoxLayout(grpChave);
    lblChave = new QLabel(grpChave);
    lblChave->setObjectName(QStringLiteral("lblChave"));
    chave->addWidget(lblChave);
    layCentral->addWidget(grpChave);

    auto* campos = new QGridLayout;
    edtTabela = campoSomenteLeitura(QStringLiteral("edtTabela"), QStringLiteral("TABELA"), dtsCadastro, pnlCentral);
    edtDataHora = campoSomenteLeitura(QStringLiteral("edtDataHora"), QStringLiteral("DATA_HORA"), dtsCadastro, pnlCentral);
    edtComputador = campoSomenteLeitura(QStringLiteral("edtComputador"), QStringLiteral("COMPUTADOR"), dtsCadastro, pnlCentral);
    edtUsuarioSO = campoSomenteLeitura(QStringLiteral("edtUsuarioSO"), QStringLiteral("USUARIO"), dtsCadastro, pnlCentral);
    edtUsuarioZelt = campoSomenteLeitura(QStringLiteral("edtUsuarioZelt"), QStringLiteral("LOGIN"), dtsCadastro, pnlCentral);
    edtPrograma = campoSomenteLeitura(QStringLiteral("edtPrograma"), QStringLiteral("PROGRAMA"), dtsCadastro, pnlCentral);
    edtTipo = campoSomenteLeitura(QStringLiteral("edtTipo"), QStringLiteral("TIPO"), dtsCadastro, pnlCentral);
    // The order of this list is the order of the rows on the page.
    const QList<std::pair<const char*, TDBEdit*>> rotulos = {
        {"Tabela", edtTabela},         {"Data/Hora", edtDataHora}, {"Computador", edtComputador},
        {"Usuário SO", edtUsuarioSO},  {"Usuário Zelt DMS", edtUsuarioZelt},
        {"Programa", edtPrograma},     {"Tipo", edtTipo},
    };
    int linha = 0;
    for (const auto& [rotulo, edit] : rotulos) {
        campos->addWidget(new QLabel(QString::fromUtf8(rotulo), pnlCentral), linha, 0);
        // The row number advances only here, after the label has used it, so a label and its edit
        // share a row.
        campos->addWidget(edit, linha++, 1);
    }
    layCentral->addLayout(campos);

    grdLogItem = new TDBGrid(pnlCentral);
    grdLogItem->setObjectName(QStringLiteral("grdLogItem"));
    grdLogItem->SetDataSource(dtsLogItem);
    // The titles are used again: cdsPvLogAfterScroll() copies them to the display labels of each
    // new dataset's fields.
    grdLogItem->SetColumns({{QStringLiteral("CAMPO"), QStringLiteral("Campo"), 160},
                            {QStringLiteral("VAL_ANTERIOR"), QStringLiteral("Valor Ant."), 220},
                            {QStringLiteral("VAL_POSTERIOR"), QStringLiteral("Valor Novo"), 220}});
    layCentral->addWidget(grdLogItem, 1);
    // Only the moves between entries are offered, since the log is read and never changed here.
    navManutencao->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
}

// Needs dmConexao to be set, as it is dereferenced unchecked. No table name is passed, so the rows
// are not bound to a table. A refused query leaves as an Exception and the caller gets no dataset.
std::unique_ptr<TClientDataSet> TfrmConsultaLogSistema::abre(const QString& sql)
{
    return commissions::consulta(*dmConexao, sql);
}

void TfrmConsultaLogSistema::initForm()
{
    // No rows: the entries' fields for the record page.
    ligaEntradas(abre(QString::fromUtf8(kSelectLog) + QStringLiteral(" where GLS.LOG_NUM = -1")));
    TfrmMntPadraoAvaCxGrid::initForm();
    // Without an application object the name stays empty, matches neither database and counts as
    // unsupported. The version is asked only after the name has matched SQLSERVER, so Aplicacao is
    // not null there.
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    const bool suportado = banco == u"ORACLE" ||
                           (banco == u"SQLSERVER" && Aplicacao->VersaoSQLServer() >= kVersaoSQLServerMinima);
    if (!suportado) {
        ui::messageDialog(QStringLiteral("Este processo é suportado somente pelos seguintes bancos de dados "
                                         "[ORACLE e SQL Server 2012 ou superior]."),
                          mtWarning, {mbOK});
        // Closed once the creation is over, as a screen that is being opened.
        QMetaObject::invokeMethod(this, [this] { components::fechaTela(this); }, Qt::QueuedConnection);
    }
}

void TfrmConsultaLogSistema::FormShow()
{
    TfrmMntPadraoAvaCxGrid::FormShow();
    // The hook is optional and may be empty. It runs before the report title is put together, so
    // the title takes the dates as they stand after it.
    if (const auto& restaura = components::servicosTela().restauraDefault)
        restaura(this, pgeConsulta);
    if (Aplicacao) {
        pnlResultado->DescEmpresa = Aplicacao->NomeEmpresa();
        pnlResultado->DescRevenda = Aplicacao->RazaoSocial();
        pnlResultado->NomeUsuario = Aplicacao->NomeUsuario();
    }
    pnlResultado->TituloRelatorio =
        QStringLiteral("Log Cadastros  - ") + edtDataConsulta->Text() + QStringLiteral(" a ") + edtDataConsultaFim->Text();
}

void TfrmConsultaLogSistema::FormClose(TCloseAction& action)
{
    // The filter tabs are handed over while the screen is still whole, before its data is taken
    // down.
    if (const auto& grava = components::servicosTela().gravaDefault)
        grava(this, pgeConsulta, true);
    // Passing null detaches the entries and frees them without loading anything new. The details
    // follow in the same order: model and source cleared first, then the dataset freed, and only
    // then are the connection's datasets closed.
    ligaEntradas(nullptr);
    modeloLogdet_.SetDataSet(nullptr);
    dtsResultadolog->SetDataSet(nullptr);
    cdsPvLogdet.reset();
    if (dmConexao)
        dmConexao->SQLConnection.CloseDataSets();
    // Inside an MDI area the position belongs to the subwindow, because the form's own y is
    // relative to that frame; without a subwindow the form's own y is used.
    if (Aplicacao)
        Aplicacao->SetPosicaoForm(subWindow() ? subWindow()->y() : y());
    // The form is destroyed on closing rather than hidden, so the next opening starts from a new
    // one.
    action = caFree;
}

void TfrmConsultaLogSistema::btnLimparClick()
{
    TfrmMntPadraoAvaCxGrid::btnLimparClick();
    rgpTipo->setItemIndex(3);
}

// Returns the text from " where" on, so callers add further tests with "and". Both queries of
// btnProcurar1Click use it, so it may name only columns of the alias GLS, the one table they
// share.
QString TfrmConsultaLogSistema::condicao() const
{
    // The upper bound is the day after the end date, because entries carry a time. With an end
    // date of 5 March the bound is 6 March, and an entry of 5 March at 14:30 is still found.
    QString c = QStringLiteral(" where GLS.TABELA in ( ") + QString::fromLatin1(kTabelasLog) + u')' +
                QStringLiteral(" and GLS.DATA_HORA between ") + DataPSql(Aplicacao->BancoDados(), edtDataConsulta->Date()) +
                QStringLiteral(" and ") + DataPSql(Aplicacao->BancoDados(), IncDay(edtDataConsultaFim->Date(), 1));
    switch (rgpTipo->itemIndex()) {
    case 0: c += QStringLiteral(" and GLS.TIPO = 'E'"); break;
    case 1: c += QStringLiteral(" and GLS.TIPO = 'I'"); break;
    case 2: c += QStringLiteral(" and GLS.TIPO = 'A'"); break;
    default: break;
    }
    // A blank box means every user, including entries whose user is no longer registered. The
    // parentheses keep the whole user condition as one term of the "and" chain: codes are split at
    // 995 per list, so 2000 codes need three lists, and an "or" between them must not bypass the
    // date and table tests.
    if (!edtUsuarioCon->text().trimmed().isEmpty())
        c += QStringLiteral(" and (") + MontaFiltroIn(QStringLiteral("GLS.USUARIO_TARVEK"), edtUsuarioCon->text(),
                                                      kCodigosPorGrupo, false) +
             u')';
    return c;
}

// Checks the filter, loads the entries and then their details, and chooses the page to show. Both
// dates and a type are required before anything is queried.
void TfrmConsultaLogSistema::btnProcurar1Click()
{
    // A date of zero or less counts as not filled in.
    if (edtDataConsulta->Date() <= 0 || edtDataConsultaFim->Date() <= 0) {
        ui::messageDialog(QStringLiteral("O campo [Data Consulta] precisa ser preenchido."), mtWarning, {mbOK});
        return;
    }
    if (rgpTipo->itemIndex() < 0) {
        ui::messageDialog(QStringLiteral("O campo [Tipo] precisa ser preenchido."), mtWarning, {mbOK});
        return;
    }
    // Built once, so both queries below filter the log with identical text.
    const QString onde = condicao();
    // An entry is listed once, whatever number of numeric key columns it has.
    auto entradas = abre(QString::fromUtf8(kSelectLog) + onde +
                         QStringLiteral("    and exists (select 1 from GER_LOG_CHAVE_NUMBER GLN"
                                        "                 where GLN.LOG_NUM = GLS.LOG_NUM)  "));
    // A refused query has already raised above, so the previous entries stay on screen in that
    // case. An empty result does replace them, and the search then ends without querying details.
    ligaEntradas(std::move(entradas));
    if (cdsPvLog->IsEmpty()) {
        ui::messageDialog(QStringLiteral("Nenhum registro encontrado com os parâmetros informados."), mtWarning, {mbOK});
        return;
    }
    // This query does not repeat the "exists" test, so it may bring details of entries that are
    // not listed. An entry without changed columns gives a row whose LOG_NUM is null, as the
    // columns come from the outer-joined side.
    auto detalhes = abre(QStringLiteral("select DET.*  from GER_LOG_SISTEMA GLS       left outer join GER_LOG_SISTEMA_CLOB DET on"
                                        "               (GLS.LOG_NUM = DET.LOG_NUM) ") +
                         onde);
    // Model and source move to the new dataset before the assignment below frees the old one. The
    // pointer stays good after the move, since only the ownership changes hands.
    modeloLogdet_.SetDataSet(detalhes.get());
    dtsResultadolog->SetDataSet(detalhes.get());
    cdsPvLogdet = std::move(detalhes);
    // ligaEntradas() refreshed the grid before these details existed, so it is refreshed again
    // with them in place.
    vwResultado->gridWidget()->model()->refresh();
    // A single entry opens straight on the record page, already filled by ligaEntradas(); two or
    // more go to the result grid.
    if (cdsPvLog->RecordCount() == 1) {
        pgePrincipal->setCurrentWidget(tabManutencao);
    } else {
        pgeConsulta->setCurrentWidget(tabResultado);
        vwResultado->gridWidget()->view()->setFocus();
    }
}

// Binds a new set of entries (or none) to the screen, the previous one freed.
void TfrmConsultaLogSistema::ligaEntradas(std::unique_ptr<TClientDataSet> entradas)
{
    // The old set's handler goes first, so it cannot react while its dataset is being detached.
    if (cdsPvLog)
        cdsPvLog->AfterScroll = nullptr;
    // The bindings take the new pointer, or null, before the assignment to cdsPvLog destroys the
    // previous dataset.
    modeloLog_.SetDataSet(entradas.get());
    dtsCadastro->SetDataSet(entradas.get());
    cdsPvLog = std::move(entradas);
    // With no entries to bind there is no handler to install and nothing to load; FormClose relies
    // on this path.
    if (!cdsPvLog)
        return;
    // In this mask "mm" is the month and "nn" the minutes, Delphi style, whereas the result grid's
    // own mask writes "MM" and "mm". The two are not interchangeable.
    if (TField* f = cdsPvLog->FindField(QStringLiteral("DATA_HORA")))
        f->DisplayFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    // Installed only after the binding, so moves made while binding run no queries. The first
    // entry is therefore loaded by the direct call that follows.
    cdsPvLog->AfterScroll = [this](TClientDataSet&) { ui::guarded([this] { cdsPvLogAfterScroll(); }); };
    cdsPvLogAfterScroll();
    vwResultado->gridWidget()->model()->refresh();
}

// Runs for each change of the current entry and sends four queries: one for the changed columns
// and three in textoChave() for the keys.
void TfrmConsultaLogSistema::cdsPvLogAfterScroll()
{
    if (!cdsPvLog || cdsPvLog->IsEmpty()) {
        // An empty set clears the record page's details, so nothing of an earlier entry stays
        // beside it.
        dtsLogItem->SetDataSet(nullptr);
        cdsPvLogItem.reset();
        lblChave->clear();
        return;
    }
    const int logNum = cdsPvLog->FieldByName(QStringLiteral("LOG_NUM")).AsInteger();
    // Detached before the assignment frees the dataset it points at. If the query is refused, the
    // grid is left empty rather than showing another entry's changes.
    dtsLogItem->SetDataSet(nullptr);
    cdsPvLogItem = abre(
        QStringLiteral("select CAMPO, VAL_ANTERIOR, VAL_POSTERIOR from GER_LOG_SISTEMA_CLOB where LOG_NUM = %1").arg(logNum));
    // The grid's titles are the fields' labels.
    for (const TColumn& c : grdLogItem->Columns())
        if (TField* f = cdsPvLogItem->FindField(c.FieldName))
            f->SetDisplayLabel(c.Title);
    // Attached once the labels are set, so the grid first meets the fields with their titles in
    // place.
    dtsLogItem->SetDataSet(cdsPvLogItem.get());
    lblChave->setText(textoChave(logNum));
}

// "EMPRESA: 1     REVENDA: 1     ..." from the entry's key columns, number,
// text and date keys in turn for each name of the list.
QString TfrmConsultaLogSistema::textoChave(int logNum)
{
    // Each key table is read once and kept, because the loops below go over the rows again for
    // each name of the list.
    std::vector<std::unique_ptr<TClientDataSet>> chaves;
    for (const char* tabela : {"GER_LOG_CHAVE_NUMBER", "GER_LOG_CHAVE_VARCHAR", "GER_LOG_CHAVE_DATE"})
        chaves.push_back(abre(QStringLiteral("select CAMPO, VALOR from %1 where LOG_NUM = %2")
                                  .arg(QLatin1String(tabela))
                                  .arg(logNum)));
    // The list decides the order, not the tables. With COD_REGRA 7 and EMPRESA 1 stored in that
    // order, the text is still "EMPRESA: 1", five spaces, "COD_REGRA: 7", five spaces. A listed
    // name without a row adds nothing, and names are compared with case.
    QString texto;
    for (const QString& nome : sPvListaChaves)
        for (const auto& ds : chaves)
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(QStringLiteral("CAMPO")).AsString() == nome)
                    texto += nome + QStringLiteral(": ") + ds->FieldByName(QStringLiteral("VALOR")).AsString() +
                             QStringLiteral("     ");
    return texto;
}

void TfrmConsultaLogSistema::spbSelUsuarioConClick()
{
    // Inactive users too: their entries stay in the log.
    TSelRegistro& s = *selUsuario_;
    // The chosen codes return as one text with this separator, and condicao() later passes that
    // text to MontaFiltroIn as typed codes would be.
    s.SeparadorRegistros = QStringLiteral(", ");
    commissions::preparaSelecao(s, QStringLiteral("Usuário"),
                                {{QStringLiteral("Usuário"), 8}, {QStringLiteral("Nome"), 30}, {QStringLiteral("Ativo"), 5}},
                                QStringLiteral("select USUARIO, NOME, ATIVO   from GER_USUARIO      order by NOME "), true,
                                edtUsuarioCon->text());
    // Cancelling keeps the codes already in the box. Accepting replaces them, and a changed text
    // reaches EdtConsultaChange just as typing does.
    if (s.Execute())
        edtUsuarioCon->setText(s.Selecionados);
}
