#include "client/commissions/MntFerias.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "client/commissions/MntPeriodo.h"
#include "client/commissions/TelaCadastroComissao.h"
#include "client/commissions/TelasComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

namespace {

// User codes of the filter go into IN lists of at most this many.
constexpr int kUsuariosPorGrupo = 900;
// The absences the screen lists; a search adds its conditions.
const QString kConsultaFerias = QStringLiteral(" select MF.DTA_FERIAS_INI,         MF.DTA_FERIAS_FIM,         MF.USUARIO  "
                                               "from MCC_FERIAS MF  where MF.USUARIO <> -1 ");
constexpr int kLarguraPicker = 800;

void recusaFerias(const ui::Refusal& recusa)
{
    ui::messageDialog(recusa.text, recusa.kind, {mbOK});
    Abort();
}

}  // namespace

QString commissions::listaDiasFerias(const QString& bancoDados, int usuario)
{
    const QString codigo = QString::number(usuario);
    if (bancoDados == QStringLiteral("ORACLE"))
        return QStringLiteral("select mme.usuario,        DTA_FERIAS_INI + LEVEL - 1 as data   from mcc_ferias  mme, "
                              "ger_usuario fve  where mme.usuario = fve.usuario   and fve.usuario = ") +
               codigo +
               QStringLiteral("connect by level <= DTA_FERIAS_FIM + 1 - DTA_FERIAS_INI    and  PRIOR mme.usuario  = "
                              "mme.usuario  and  PRIOR mme.DTA_FERIAS_INI  = mme.DTA_FERIAS_INI  and  PRIOR "
                              "fve.usuario  = mme.usuario  and  PRIOR SYS_GUID () IS NOT NULL   order by 1 , 2  ");
    return QStringLiteral("with FERIAS as (        select DTA_FERIAS_INI as DATA,                 DTA_FERIAS_FIM as "
                          "DTAFIM           from MCC_FERIAS          where USUARIO = ") +
           codigo +
           QStringLiteral("     union all         select DATA + 1,                DTAFIM              from FERIAS      "
                          "     where DATA + 1 <= DTAFIM ) select DATA from FERIAS");
}

TfrmMntFerias::TfrmMntFerias(QWidget* parent, TdmVazozidizIzovezodazor* dm)
    : TfrmMntPadraoAvaCxGrid(parent), dm_(dm ? *dm : *dmVazozidizIzovezodazor)
{
    setObjectName(QStringLiteral("frmMntFerias"));
    setWindowTitle(QStringLiteral("Manutenção Férias/Ausências dos Vendedores"));
    resize(760, 520);

    // Filter tab.
    grpUsuarioCon = new QGroupBox(QStringLiteral("Usuário"), tabFiltro);
    grpUsuarioCon->setObjectName(QStringLiteral("grpUsuarioCon"));
    auto* usuario = new QHBoxLayout(grpUsuarioCon);
    edtVendedorCon = new QLineEdit(grpUsuarioCon);
    edtVendedorCon->setObjectName(QStringLiteral("edtVendedorCon"));
    btnSelVendedor = new QPushButton(QStringLiteral("..."), grpUsuarioCon);
    btnSelVendedor->setObjectName(QStringLiteral("btnSelVendedor"));
    btnSelVendedor->setFixedWidth(26);
    usuario->addWidget(edtVendedorCon, 1);
    usuario->addWidget(btnSelVendedor);
    grpPeriodoCon = new QGroupBox(QStringLiteral("Período"), tabFiltro);
    grpPeriodoCon->setObjectName(QStringLiteral("grpPeriodoCon"));
    auto* periodo = new QHBoxLayout(grpPeriodoCon);
    edtDataIniCon = new TDatePicker(grpPeriodoCon);
    edtDataIniCon->setObjectName(QStringLiteral("edtDataIniCon"));
    auto* lblA = new QLabel(QStringLiteral("a"), grpPeriodoCon);
    lblA->setObjectName(QStringLiteral("lblA"));
    edtDataFimCon = new TDatePicker(grpPeriodoCon);
    edtDataFimCon->setObjectName(QStringLiteral("edtDataFimCon"));
    periodo->addWidget(edtDataIniCon);
    periodo->addWidget(lblA);
    periodo->addWidget(edtDataFimCon);
    periodo->addStretch();
    ckbTodos = new QCheckBox(QStringLiteral("Todos"), tabFiltro);
    ckbTodos->setObjectName(QStringLiteral("ckbTodos"));
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(grpUsuarioCon, 1);
    filtros->addWidget(grpPeriodoCon);
    filtros->addWidget(ckbTodos);
    layFiltro->addLayout(filtros);
    layFiltro->addStretch();
    SelecionaRegistros = new TSelRegistro(this);
    SelecionaRegistros->setObjectName(QStringLiteral("SelecionaRegistros"));

    connect(edtVendedorCon, &QLineEdit::textChanged, this, [this] { EdtConsultaChange(); });
    edtDataIniCon->OnChange = [this](QWidget*) { EdtConsultaChange(); };
    edtDataFimCon->OnChange = [this](QWidget*) { EdtConsultaChange(); };
    connect(ckbTodos, &QCheckBox::toggled, this, [this] { EdtConsultaChange(); });
    connect(btnProcurar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnProcurarClick(); }); });
    connect(btnSelVendedor, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSelVendedorClick(); }); });

    commissions::painelDeCadastro(*pnlResultado);

    // Record tab.
    pgeManutencao = new QTabWidget(pnlCentral);
    pgeManutencao->setObjectName(QStringLiteral("pgeManutencao"));
    tstVendedor = new QWidget;
    tstVendedor->setObjectName(QStringLiteral("tstVendedor"));
    pgeManutencao->addTab(tstVendedor, QStringLiteral("Vendedor"));
    auto* vendedor = new QVBoxLayout(tstVendedor);
    auto* campos = new QFormLayout;
    edtVendedor = new TDBEditSelRegistro(tstVendedor);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    edtVendedor->SetEditWidth(60);
    edtVendedor->setMinimumSize(420, 21);
    edtVendedor->SetDataSource(dtsCadastro);
    edtVendedor->SetDataField(QStringLiteral("USUARIO"));
    // A new row starts with user 0, which is no user.
    edtVendedor->ZeroVazio = true;
    campos->addRow(QStringLiteral("Usuário"), edtVendedor);
    vendedor->addLayout(campos);
    grpPeriodo = commissions::grupoDatas(QStringLiteral("Período"), QStringLiteral("grpPeriodo"), tstVendedor,
                                         dtsCadastro, QStringLiteral("DTA_FERIAS_INI"), QStringLiteral("DTA_FERIAS_FIM"),
                                         edtInicio, edtFim);
    vendedor->addWidget(grpPeriodo);
    vendedor->addStretch();
    layCentral->addWidget(pgeManutencao);
    connect(pgeManutencao, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { pgeManutencaoChange(); }); });
    connect(pgePrincipal, &QTabWidget::currentChanged, this, [this] {
        if (pgePrincipal->currentWidget() == tabManutencao)
            ui::guarded([this] { abreSemPesquisa(); });
    });

    navManutencao->BeforeAction = [this](::TDBNavigator&, TNavigateBtn b) { navManutencaoBeforeAction(b); };
}

TfrmMntFerias::~TfrmMntFerias()
{
    navManutencao->BeforeAction = nullptr;
    dm_.cdsFerias.BeforeDelete = nullptr;
    dm_.SetConfereRegistro(dm_.cdsFerias, nullptr);
    dm_.SetChavesDoRegistro(dm_.cdsFerias, {});
    vwResultado->Level()->source = nullptr;
    modelo_.SetDataSet(nullptr);
    dtsCadastro->SetDataSet(nullptr);
}

void TfrmMntFerias::initForm()
{
    dtsCadastro->SetDataSet(&dm_.cdsFerias);
    TfrmMntPadraoAvaCxGrid::initForm();
    PrimeiroCampo = edtVendedor->edit();
    PrimeiroCampoConsulta = edtVendedorCon;
    edtVendedor->SetConnection(&dmConexao->SQLConnection);
    edtVendedor->OnBeforeFind = [this](TEditSelRegistro* s) { edtVendedorBeforeFind(s); };
    edtVendedor->MotivoNaoEncontrado = [this](const QString& codigo) { return usuarioForaDaRevenda(codigo); };
    edtVendedorBeforeFind(edtVendedor);
    dm_.cdsFerias.BeforeDelete = [this](TClientDataSet& ds) { cdsFeriasBeforeDelete(ds); };
    dm_.SetConfereRegistro(dm_.cdsFerias, [this](const commissions::RegistroConferido& r) { return recusaDasFerias(r); });
    dm_.SetChavesDoRegistro(dm_.cdsFerias, {edtVendedor});
}

QString TfrmMntFerias::listaVendedores() const
{
    return QStringLiteral("select USU.USUARIO, USU.NOME, USU.LOGIN, VEN.DEPARTAMENTO, VEN.VENDEDOR, VEN.NOME    from "
                          "GER_USUARIO USU, FAT_VENDEDOR VEN  where USU.USUARIO = VEN.USUARIO    and VEN.EMPRESA = ") +
           QString::number(Aplicacao->Empresa()) + QStringLiteral("   and VEN.REVENDA = ") +
           QString::number(Aplicacao->Revenda());
}

// The list offers the salespeople of the dealership in use: a user who
// exists but is none of them is named, with the reason, never taken for a
// code that does not exist.
QString TfrmMntFerias::usuarioForaDaRevenda(const QString& codigo) const
{
    bool numero = false;
    const int usuario = codigo.trimmed().toInt(&numero);
    if (!numero)
        return {};
    const QString nome = dmConexao->ExecutaSQLString(
        QStringLiteral("select NOME from GER_USUARIO where USUARIO = ") + QString::number(usuario));
    if (nome.isEmpty() &&
        dmConexao->ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO where USUARIO = ") +
                                     QString::number(usuario)) == 0)
        return {};
    return QStringLiteral("O usuário %1 - %2 não é vendedor da empresa %3, revenda %4: as férias desta tela são "
                          "lançadas para os vendedores da revenda em uso.")
        .arg(QString::number(usuario), nome.trimmed(), QString::number(Aplicacao->Empresa()),
             QString::number(Aplicacao->Revenda()));
}

void TfrmMntFerias::edtVendedorBeforeFind(TEditSelRegistro* Sender)
{
    Sender->SetFieldIndex(QStringLiteral("USUARIO"));
    Sender->SetFieldLabel(QStringLiteral("NOME"));
    Sender->SetCommandText(listaVendedores());
    Sender->Columns().Clear();
    Sender->Columns().Add(QStringLiteral("Usuário"), 6, true);
    Sender->Columns().Add(QStringLiteral("Nome Usuário"), 40, false);
    Sender->Columns().Add(QStringLiteral("Login"), 20, false);
    Sender->Columns().Add(QStringLiteral("Depto."), 6, true);
    Sender->Columns().Add(QStringLiteral("Vendedor"), 6, true);
    Sender->Columns().Add(QStringLiteral("Nome Vendedor"), 40, false);
}

void TfrmMntFerias::btnSelVendedorClick()
{
    TSelRegistro& sel = *SelecionaRegistros;
    commissions::preparaSelecao(sel, QStringLiteral("Usuário"),
                                {{QStringLiteral("Usuário"), 6},
                                 {QStringLiteral("Nome Usuário"), 40},
                                 {QStringLiteral("Login"), 20},
                                 {QStringLiteral("Depto."), 6},
                                 {QStringLiteral("Vendedor"), 8},
                                 {QStringLiteral("Nome Vendedor"), 40}},
                                listaVendedores(), true, edtVendedorCon->text());
    sel.Largura = kLarguraPicker;
    if (sel.Execute())
        edtVendedorCon->setText(sel.Selecionados);
}

void TfrmMntFerias::btnLimparClick()
{
    TfrmMntPadraoAvaCxGrid::btnLimparClick();
    LimpaCampos(tabFiltro, this);
}

QString TfrmMntFerias::filtroPesquisa() const
{
    QString filtro;
    if (!edtVendedorCon->text().isEmpty())
        filtro += QStringLiteral("and ( ") +
                  MontaFiltroIn(QStringLiteral("MF.USUARIO"), edtVendedorCon->text(), kUsuariosPorGrupo, false,
                                QStringLiteral("Usuário")) +
                  QStringLiteral(")");
    if (edtDataIniCon->Date() > 0 && edtDataFimCon->Date() > 0) {
        const QString banco = Aplicacao->BancoDados();
        filtro += QStringLiteral("and (( ") + DataPSql(banco, edtDataIniCon->Date()) +
                  QStringLiteral(" between MF.DTA_FERIAS_INI     and MF.DTA_FERIAS_FIM ) or  ( ") +
                  DataPSql(banco, edtDataFimCon->Date()) +
                  QStringLiteral(" between MF.DTA_FERIAS_INI     and MF.DTA_FERIAS_FIM ))");
    }
    return filtro;
}

void TfrmMntFerias::btnProcurarClick()
{
    // "Todos" lists every absence: the filters are not even read, so a user
    // filter that is no list of codes stops nothing.
    const QString filtro = ckbTodos->isChecked() ? QString() : filtroPesquisa();
    TClientDataSet& ferias = dm_.cdsFerias;
    ferias.Close();
    ferias.CommandText = kConsultaFerias + filtro;
    QGuiApplication::clipboard()->setText(ferias.CommandText);
    nomes_.clear();
    {
        ui::HourglassCursor ampulheta;
        ferias.Open();
    }
    if (ferias.IsEmpty()) {
        ui::messageDialog(commissions::textoNadaNaLista(ferias), mtWarning, {mbOK});
        return;
    }
    mostraLista();
    pgeConsulta->setCurrentWidget(tabResultado);
    if (commissions::registrosEncontrados(ferias) == 1)
        grdResultadoDblClick();
    else
        vwResultado->gridWidget()->view()->setFocus();
}

void TfrmMntFerias::mostraLista()
{
    modelo_.SetDataSet(&dm_.cdsFerias);
    vwResultado->SetSource(&modelo_, {colunaUsuarios(), commissions::colunaGrade(QStringLiteral("DTA_FERIAS_INI"), QStringLiteral("Início"), 90),
                                      commissions::colunaGrade(QStringLiteral("DTA_FERIAS_FIM"), QStringLiteral("Fim"), 90)});
    nomeiaUsuarios();
}

// A user who opens the screen to add an absence finds the record page ready
// for it: ✚ and F3 insert at once, and the absence saved shows in the list.
void TfrmMntFerias::abreSemPesquisa()
{
    TClientDataSet& ferias = dm_.cdsFerias;
    if (ferias.Active())
        return;
    ferias.CommandText = kConsultaFerias + QStringLiteral("and 1 = 0");
    nomes_.clear();
    ferias.Open();
    mostraLista();
}

// The user column shows each code by the user's name (nomeiaUsuarios).
ui::GridColumn TfrmMntFerias::colunaUsuarios()
{
    ui::GridColumn coluna = commissions::colunaGrade(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 260);
    coluna.editor = ui::GridEditor::Lookup;
    return coluna;
}

// Every user code of the result rows gets its name in the user column; the
// rows are read through the grid, so the record stays where it is.
void TfrmMntFerias::nomeiaUsuarios()
{
    ui::GridLevel* nivel = vwResultado->Level();
    const int indice = nivel->columnIndex(QStringLiteral("USUARIO"));
    if (nivel->source != &modelo_ || indice < 0)
        return;
    ui::GridColumn& coluna = nivel->columns[indice];
    // The current record too: while its save runs the list shows the rows as
    // stored, without the row just saved.
    QVariantList codigos;
    for (int linha = 0; linha < modelo_.rowCount(); ++linha)
        codigos << nivel->typedValue(linha, QStringLiteral("USUARIO"));
    if (const TClientDataSet* ferias = modelo_.DataSet(); ferias && ferias->Active() && !ferias->IsEmpty())
        codigos << ferias->FieldByName(QStringLiteral("USUARIO")).AsVariant();
    bool novos = false;
    for (const QVariant& codigo : codigos) {
        if (codigo.isNull())
            continue;
        const bool conhecido = std::any_of(coluna.lookupItems.cbegin(), coluna.lookupItems.cend(),
                                           [&](const auto& item) { return ui::gridCompareValues(item.first, codigo) == 0; });
        if (!conhecido) {
            coluna.lookupItems.append({codigo, vwResultadoUSUARIOGetDisplayText(codigo.toInt())});
            novos = true;
        }
    }
    if (novos)
        vwResultado->gridWidget()->model()->refresh();
}

void TfrmMntFerias::dtsCadastroStateChange()
{
    TfrmMntPadraoAvaCxGrid::dtsCadastroStateChange();
    // A row just saved may hold a user the search did not find.
    if (dtsCadastro->State() == dsBrowse)
        nomeiaUsuarios();
}

void TfrmMntFerias::grdResultadoDblClick()
{
    const int linha = vwResultado->gridWidget()->currentSourceRow();
    if (linha >= 0 && modelo_.DataSet())
        modelo_.SetCurrentRow(linha);
    TfrmMntPadraoAvaCxGrid::grdResultadoDblClick();
    pgeManutencao->setCurrentWidget(tstVendedor);
}

void TfrmMntFerias::pgeManutencaoChange()
{
    navManutencao->setVisible(true);
}

QString TfrmMntFerias::vwResultadoUSUARIOGetDisplayText(int usuario)
{
    const auto lido = nomes_.constFind(usuario);
    if (lido != nomes_.constEnd())
        return *lido;
    const QString nome = dmConexao->ExecutaSQLString(
        QStringLiteral("select USU.NOME  from GER_USUARIO USU, FAT_VENDEDOR VEN  where USU.USUARIO = VEN.USUARIO    and "
                       "VEN.EMPRESA = ") +
        QString::number(Aplicacao->Empresa()) + QStringLiteral("   and VEN.REVENDA = ") +
        QString::number(Aplicacao->Revenda()) + QStringLiteral("   and USU.USUARIO = ") + QString::number(usuario));
    // The list names every user it shows: one who sells for another
    // dealership (or for none) by the user's own name.
    const QString nomeUsuario =
        nome.isEmpty() ? dmConexao->ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = ") +
                                                      QString::number(usuario))
                       : nome;
    nomes_.insert(usuario, nomeUsuario);
    return nomeUsuario;
}

void TfrmMntFerias::navManutencaoBeforeAction(TNavigateBtn Button)
{
    if (Aplicacao->BancoDados() == QStringLiteral("DB2") && Button == nbPost)
        dmConexao->SQLConnection.CloseDataSets();
    if (Button != nbPost || pgeManutencao->currentWidget() != tstVendedor || !dtsCadastro->Editing())
        return;
    // The user as typed: a text that is no code stays in the edit only.
    const ui::Refusal recusa =
        recusaDasFerias(commissions::RegistroConferido(*dtsCadastro->DataSet(),
                                                       {{QStringLiteral("USUARIO"), edtVendedor->edit()->text()}},
                                                       dtsCadastro->State() == dsInsert));
    if (recusa.isEmpty())
        return;
    // A user refused by name here is not told again when the box is left.
    if (usuarioRecusado_)
        edtVendedor->RecusaDita(edtVendedor->edit()->text().trimmed());
    recusaFerias(recusa);
}

// What a save of an absence checks, whether typed on the page or corrected
// in the reconcile dialog; a user refused in the kind of box leaving the user
// box refuses it in.
ui::Refusal TfrmMntFerias::recusaDasFerias(const commissions::RegistroConferido& ferias)
{
    usuarioRecusado_ = false;
    const QString digitado = ferias.texto(QStringLiteral("USUARIO")).trimmed();
    if (digitado.isEmpty())
        return commissions::textoCampoRequerido(QStringLiteral("Usuário"));
    const TDateTime inicio = ferias.data(QStringLiteral("DTA_FERIAS_INI"));
    const TDateTime fim = ferias.data(QStringLiteral("DTA_FERIAS_FIM"));
    const QString invalido = commissions::validaDatasPeriodo(inicio, fim);
    if (!invalido.isEmpty())
        return invalido;
    // The user goes into the day list only as a whole number; one that is
    // no code is refused in the words the box refuses it in.
    bool numero = false;
    const int usuario = digitado.toInt(&numero);
    ui::Refusal recusaUsuario{edtVendedor->RecusaCodigo(digitado), mtWarning};
    if (recusaUsuario.isEmpty())
        recusaUsuario = {numero ? recusaDoUsuario(ferias, digitado, usuario) : edtVendedor->MensagemInvalido, mtError};
    usuarioRecusado_ = !recusaUsuario.isEmpty();
    if (usuarioRecusado_)
        return recusaUsuario;
    return conflitoDeDias(ferias, usuario, inicio, fim);
}

// A code kept in the box for correction is no salesperson of the list. A
// stored absence keeps the user it was stored for: its dates are checked,
// its user only once the user is changed.
QString TfrmMntFerias::recusaDoUsuario(const commissions::RegistroConferido& ferias, const QString& digitado,
                                       int usuario) const
{
    const QVariant gravado = ferias.gravado(QStringLiteral("USUARIO"));
    if (!ferias.novo() && !gravado.isNull() && gravado.toInt() == usuario)
        return {};
    if (!edtVendedor->Carregado() || edtVendedor->Encontra(digitado))
        return {};
    const QString motivo = usuarioForaDaRevenda(digitado);
    return motivo.isEmpty() ? edtVendedor->MensagemInvalido : motivo;
}

// A new absence, and a stored one whose days change, must keep clear of the
// days of the user's other absences.
QString TfrmMntFerias::conflitoDeDias(const commissions::RegistroConferido& ferias, int usuario, TDateTime inicio,
                                      TDateTime fim)
{
    std::vector<int> ocupados =
        commissions::diasDaLista(*dmConexao, commissions::listaDiasFerias(Aplicacao->BancoDados(), usuario));
    // The absence's own stored days (as stored now: a colleague's change of
    // its end is no other absence, the save tells it as a change).
    const QVariant usuarioGravado = ferias.gravado(QStringLiteral("USUARIO"));
    const QVariant iniGravado = ferias.gravado(QStringLiteral("DTA_FERIAS_INI"));
    if (!ferias.novo() && !usuarioGravado.isNull() && usuarioGravado.toInt() == usuario && !iniGravado.isNull())
        ocupados = commissions::semOsDiasGravados(
            ocupados, *dmConexao,
            QStringLiteral("select DTA_FERIAS_INI, DTA_FERIAS_FIM from MCC_FERIAS where USUARIO = %1").arg(usuario),
            iniGravado.toDouble());
    return commissions::conflitoComDias(inicio, fim, ocupados);
}

// Every delete of a stored absence (the navigator's, the keys') is one
// transaction that first compares the stored row with the record the question
// showed: a colleague's change made since is refused and shown, never deleted
// unseen. The dataset itself deletes nothing.
void TfrmMntFerias::cdsFeriasBeforeDelete(TClientDataSet& ds)
{
    if (ds.UpdateStatus() == usInserted)
        return;
    // The record as read, not the days being typed over it.
    if (ds.State() == dsEdit)
        ds.Cancel();
    const QString onde = QStringLiteral(" where USUARIO = ") +
                         QString::number(ds.FieldByName(QStringLiteral("USUARIO")).AsInteger());
    commissions::RegistroPerguntado perguntado{QStringLiteral("MCC_FERIAS"), onde, QStringLiteral("USUARIO"), &ds,
                                               {QStringLiteral("DTA_FERIAS_INI")}};
    // The salesperson's absences never share a day. A stored one that takes
    // a day of the absence asked about and keeps its last day is it, its
    // start moved by a colleague; one that keeps neither of its days took
    // its place (the colleague deleted it and stored another).
    const double inicio = ds.FieldByName(QStringLiteral("DTA_FERIAS_INI")).AsDateTime();
    const double fim = ds.FieldByName(QStringLiteral("DTA_FERIAS_FIM")).AsDateTime();
    const auto emComum = [inicio, fim](const TClientDataSet& gravado) {
        const TField& ini = gravado.FieldByName(QStringLiteral("DTA_FERIAS_INI"));
        const TField& ate = gravado.FieldByName(QStringLiteral("DTA_FERIAS_FIM"));
        return !ini.IsNull() && !ate.IsNull() && ini.AsDateTime() <= fim && ate.AsDateTime() >= inicio;
    };
    perguntado.mudouChave = [emComum, fim](const TClientDataSet& gravado) {
        return emComum(gravado) && gravado.FieldByName(QStringLiteral("DTA_FERIAS_FIM")).AsDateTime() == fim;
    };
    perguntado.tomouOLugar = emComum;
    if (commissions::excluiEmTransacao(
            {QStringLiteral(" delete from MCC_FERIAS") + onde + QStringLiteral(" and DTA_FERIAS_INI = :DTA_FERIAS_INI")},
            {}, perguntado) == commissions::FimExclusao::Excluido)
        commissions::descartaLinhaExcluida(ds);
    Abort();
}

void TfrmMntFerias::FormClose(TCloseAction& action)
{
    TfrmMntPadraoAvaCxGrid::FormClose(action);
    if (action == caNone)
        return;
    dm_.cdsFerias.Close();
}
