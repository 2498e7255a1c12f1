#include "client/commissions/MntPeriodo.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSplitter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "client/commissions/Consulta.h"
#include "client/commissions/TelaCadastroComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TecladoCadastro.h"
#include "platform/ui/Grid.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"

namespace {

// The list of periods: code, first and last day side by side.
constexpr int kLarguraLista = 240;
constexpr int kLarguraData = 120;
// The digits a period's code takes.
constexpr int kDigitosCodigo = 9;

// A date as the whole day it falls on.
int diaDe(TDateTime data) { return int(std::floor(data)); }

// Shows a refusal of the checks as a warning and stops the post.
void recusa(const QString& mensagem)
{
    ui::messageDialog(mensagem, mtWarning, {mbOK});
    Abort();
}

}  // namespace

QGroupBox* commissions::grupoDatas(const QString& titulo, const QString& nome, QWidget* pai, TDataSource* fonte,
                                   const QString& campoInicio, const QString& campoFim, TDBDatePicker*& edtInicio,
                                   TDBDatePicker*& edtFim)
{
    auto* grupo = new QGroupBox(titulo, pai);
    grupo->setObjectName(nome);
    auto* datas = new QFormLayout(grupo);
    for (auto [edit, objeto, campo, rotulo] : {std::tuple{&edtInicio, "edtInicio", &campoInicio, "Início"},
                                               std::tuple{&edtFim, "edtFim", &campoFim, "Fim"}}) {
        *edit = new TDBDatePicker(grupo);
        (*edit)->setObjectName(QString::fromLatin1(objeto));
        (*edit)->SetDataSource(fonte);
        (*edit)->SetDataField(*campo);
        (*edit)->setMaximumWidth(kLarguraData);
        datas->addRow(QString::fromUtf8(rotulo), *edit);
    }
    return grupo;
}

QString commissions::validaDatasPeriodo(TDateTime inicio, TDateTime fim, const QString& nomeInicio,
                                        const QString& nomeFim)
{
    const QString requerido = QStringLiteral("Campo requerido não informado. [%1]");
    if (diaDe(inicio) == 0)
        return requerido.arg(nomeInicio);
    if (diaDe(fim) == 0)
        return requerido.arg(nomeFim);
    if (diaDe(inicio) > diaDe(fim))
        return QStringLiteral("Data Final não pode ser menor que a Data do Inicial do Período");
    return {};
}

std::vector<int> commissions::diasDaLista(TdmConexao& conexao, const QString& sql)
{
    const std::unique_ptr<TClientDataSet> lista = commissions::consulta(conexao, sql);
    std::vector<int> dias;
    dias.reserve(size_t(lista->RecordCount()));
    const TField& data = lista->FieldByName(QStringLiteral("DATA"));
    for (lista->First(); !lista->Eof(); lista->Next())
        dias.push_back(diaDe(data.AsDateTime()));
    return dias;
}

QString commissions::conflitoComDias(TDateTime inicio, TDateTime fim, const std::vector<int>& ocupados)
{
    const int primeiro = diaDe(inicio), ultimo = diaDe(fim);
    const auto ocupado = [&](int dia) { return std::find(ocupados.begin(), ocupados.end(), dia) != ocupados.end(); };
    if (ocupado(primeiro))
        return QStringLiteral("Data Inicial já faz parte de um período cadastrado");
    if (ocupado(ultimo))
        return QStringLiteral("Data Final já faz parte de um período cadastrado");
    // Neither end is taken: a stored day in between means a whole stored
    // period lies inside the new one, and the two would share its days.
    if (std::any_of(ocupados.begin(), ocupados.end(), [&](int dia) { return dia > primeiro && dia < ultimo; }))
        return QStringLiteral("Período informado contém um período já cadastrado");
    return {};
}

std::vector<int> commissions::semOsDias(const std::vector<int>& dias, TDateTime inicio, TDateTime fim)
{
    std::vector<int> resto;
    resto.reserve(dias.size());
    for (int dia : dias)
        if (dia < diaDe(inicio) || dia > diaDe(fim))
            resto.push_back(dia);
    return resto;
}

std::vector<int> commissions::semOsDiasGravados(const std::vector<int>& dias, TdmConexao& conexao,
                                                const QString& sqlGravado, std::optional<TDateTime> primeiroDia)
{
    const std::unique_ptr<TClientDataSet> gravados = commissions::consulta(conexao, sqlGravado);
    for (gravados->First(); !gravados->Eof(); gravados->Next()) {
        const TDateTime inicio = gravados->Fields(0).AsDateTime();
        if (!primeiroDia || diaDe(inicio) == diaDe(*primeiroDia))
            return semOsDias(dias, inicio, gravados->Fields(1).AsDateTime());
    }
    return dias;
}

QString commissions::listaDiasPeriodos(const QString& bancoDados)
{
    if (bancoDados == QStringLiteral("ORACLE"))
        return QStringLiteral(
            " select cod_periodo,         dta_inicio + LEVEL - 1 as data     from mcc_periodo                       "
            "connect by level <= dta_fim + 1 - dta_inicio                  and  PRIOR cod_periodo  = cod_periodo      "
            "            and  PRIOR SYS_GUID () IS NOT NULL      order by 1 , 2    ");
    return QStringLiteral(
        " WITH MCCDATA AS (        SELECT dta_inicio AS DATA,                  dta_fim AS DATAFIM FROM MCC_PERIODO    "
        "    UNION ALL        SELECT DATA+1, DATAFIM FROM MCCDATA         WHERE DATA+1 <= DATAFIM         )        "
        "SELECT * FROM MCCDATA ");
}

TfrmMntPeriodo::TfrmMntPeriodo(QWidget* parent, TdmVazozidizIzovezodazor* dm)
    : TfrmMntPadrao(parent), dm_(dm ? *dm : *dmVazozidizIzovezodazor)
{
    setObjectName(QStringLiteral("frmMntPeriodo"));
    setWindowTitle(QStringLiteral("Manutenção de Períodos"));
    resize(560, 380);
    splCentral->setSizes({kLarguraLista, width() - kLarguraLista});
    grdCadastro->SetColumns({{QStringLiteral("COD_PERIODO"), QStringLiteral("Código"), 60, true},
                             {QStringLiteral("DTA_INICIO"), QStringLiteral("Início"), 70, true},
                             {QStringLiteral("DTA_FIM"), QStringLiteral("Fim"), 70, true}});
    // The code is a number of at most nine digits: the numeric edit refuses
    // what is no such number as it is typed. A longer code
    // the screen proposes is shown whole and refused by the save, never cut.
    auto* codigo = new TDBEditNumero;
    codigo->SetMascaraEdicao(QString(kDigitosCodigo - 1, u'#') + u'0');
    trocaChave(codigo);
    edtChave->SetDataField(QStringLiteral("COD_PERIODO"));
    edtChave->setMaximumWidth(110);

    grpCalculo = commissions::grupoDatas(QStringLiteral("Cálculo Comissão"), QStringLiteral("grpCalculo"), pnlCentral,
                                         dtsCadastro, QStringLiteral("DTA_INICIO"), QStringLiteral("DTA_FIM"), edtInicio,
                                         edtFim);
    layCentral->addWidget(grpCalculo);
    layCentral->addStretch();

    navCadastro->BeforeAction = [this](::TDBNavigator&, TNavigateBtn b) { navCadastroBeforeAction(b); };
    // The period's delete asks once, in navCadastroBeforeAction.
    navCadastro->ConfirmDelete = false;
}

TfrmMntPeriodo::~TfrmMntPeriodo()
{
    navCadastro->BeforeAction = nullptr;
    dm_.SetConfereRegistro(dm_.cdsPeriodo, nullptr);
    dtsCadastro->SetDataSet(nullptr);
}

void TfrmMntPeriodo::initForm()
{
    dtsCadastro->SetDataSet(&dm_.cdsPeriodo);
    TfrmMntPadrao::initForm();
    commissions::habilitaChave(dm_.cdsPeriodo, {edtChave});
    dm_.SetConfereRegistro(dm_.cdsPeriodo, [](const commissions::RegistroConferido& r) { return recusaDoPeriodo(r); });
}

void TfrmMntPeriodo::dtsCadastroStateChange()
{
    commissions::habilitaChave(dm_.cdsPeriodo, {edtChave});
    TfrmMntPadrao::dtsCadastroStateChange();
}

void TfrmMntPeriodo::EditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    // Ctrl+Delete deletes the period the navigator's way, with its check.
    if (components::acaoTeclaCadastro(key, shift, dtsCadastro->State()) != components::AcaoTecla::Exclui) {
        TfrmMntPadrao::EditKeyDown(sender, key, shift);
        return;
    }
    key = 0;
    navCadastro->BtnClick(nbDelete);
}

QString TfrmMntPeriodo::RecusaPeriodoEmUso(const QString& codigo)
{
    // Every paid-result table, not only the marker of a paid scheme: a
    // payment that stopped midway leaves rows without it.
    static const char* const kTabelasPagas[] = {"MCC_COMISSAO_PERIODO",       "MCC_RESUMO_PERIODO",
                                                "MCC_REGRA_COMISSAO_PERIODO", "MCC_VEICULOS_PERIODO",
                                                "MCC_PECAS_PERIODO",          "MCC_OFICINA_PERIODO",
                                                "MCC_BOQUETA_PERIODO"};
    QStringList pagas;
    for (const char* tabela : kTabelasPagas)
        pagas << QStringLiteral("select EMPRESA, REVENDA, COD_COMISSAO from %1 where COD_PERIODO = %2")
                     .arg(QLatin1String(tabela), codigo);
    const std::unique_ptr<TClientDataSet> formulas =
        commissions::consulta(session::conexaoDoModulo(nullptr), pagas.join(QStringLiteral(" union ")) + QStringLiteral(" order by 1, 2, 3"));
    QStringList chaves;
    for (formulas->First(); !formulas->Eof(); formulas->Next())
        chaves << formulas->Fields(0).AsString() + QLatin1Char('.') + formulas->Fields(1).AsString() + QLatin1Char('.') +
                      formulas->Fields(2).AsString();
    const std::unique_ptr<TClientDataSet> extras = commissions::consulta(session::conexaoDoModulo(nullptr),
        QStringLiteral("select count(*) QTDE from MCC_MOVIMENTO_EXTRA where COD_PERIODO = ") + codigo);
    QStringList motivos;
    if (!chaves.isEmpty())
        motivos << QStringLiteral("comissão paga na(s) fórmula(s) ") + chaves.join(QStringLiteral(", "));
    if (extras->Fields(0).AsInteger() > 0)
        motivos << QStringLiteral("movimento(s) extra(s)");
    if (motivos.isEmpty())
        return {};
    return QStringLiteral("O período %1 não pode ser excluído: possui %2.").arg(codigo, motivos.join(QStringLiteral(" e ")));
}

bool TfrmMntPeriodo::ExcluiPeriodo()
{
    TClientDataSet& ds = dm_.cdsPeriodo;
    if (!ds.Active() || ds.IsEmpty())
        return false;
    const QString codigo = QString::number(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger());
    // The period first: asked after its delete, the check sees every payment
    // and movement another user stored before it.
    if (commissions::excluiEmTransacao({QStringLiteral(" delete from MCC_PERIODO where COD_PERIODO = ") + codigo},
                                       [&] { return RecusaPeriodoEmUso(codigo); },
                                       {QStringLiteral("MCC_PERIODO"), QStringLiteral(" where COD_PERIODO = ") + codigo,
                                        QStringLiteral("COD_PERIODO"), &ds}) != commissions::FimExclusao::Excluido)
        return false;
    commissions::descartaLinhaExcluida(ds);
    return true;
}

void TfrmMntPeriodo::GravaRegistro()
{
    // The code of a new period, as typed, before it reaches the field.
    if (dtsCadastro->State() == dsInsert) {
        QString codigo = edtChave->text().trimmed();
        if (codigo.startsWith(QLatin1Char('-')))
            codigo.remove(0, 1);
        if (codigo.size() > kDigitosCodigo) {
            edtChave->setFocus();
            recusa(QStringLiteral("O Código do período tem no máximo %1 dígitos: %2.")
                       .arg(kDigitosCodigo)
                       .arg(edtChave->text().trimmed()));
        }
    }
    TfrmMntPadrao::GravaRegistro();
}

// A new period, and a stored one whose days change, must keep clear of the
// days of every other period.
void TfrmMntPeriodo::navCadastroBeforeAction(TNavigateBtn Button)
{
    if (Button == nbDelete) {
        if (!dm_.cdsPeriodo.IsEmpty() && !components::recusaExclusaoEscondida(*cxGrdMntPadrao, dm_.cdsPeriodo) &&
            components::confirmaExclusao(components::registroNaLista(*cxGrdMntPadrao)))
            ExcluiPeriodo();
        // The navigator deletes nothing itself.
        Abort();
    }
    if (Button != nbPost || !dtsCadastro->Editing())
        return;
    const QString recusado = recusaDoPeriodo(
        commissions::RegistroConferido(*dtsCadastro->DataSet(), {}, dtsCadastro->State() == dsInsert));
    if (!recusado.isEmpty())
        recusa(recusado);
}

// What a save of a period checks, whether typed on the page or corrected in
// the reconcile dialog.
QString TfrmMntPeriodo::recusaDoPeriodo(const commissions::RegistroConferido& periodo)
{
    const TDateTime inicio = periodo.data(QStringLiteral("DTA_INICIO"));
    const TDateTime fim = periodo.data(QStringLiteral("DTA_FIM"));
    const QString invalido = commissions::validaDatasPeriodo(inicio, fim);
    if (!invalido.isEmpty())
        return invalido;
    std::vector<int> ocupados = commissions::diasDaLista(*dmConexao, commissions::listaDiasPeriodos(Aplicacao->BancoDados()));
    // The row's own stored days are no conflict: periods never share a day,
    // so the days of its stored range are its alone. A colleague's change of
    // that range is no other period either: the save tells it as a change.
    const QVariant codigo = periodo.gravado(QStringLiteral("COD_PERIODO"));
    if (!periodo.novo() && !codigo.isNull())
        ocupados = commissions::semOsDiasGravados(
            ocupados, *dmConexao,
            QStringLiteral("select DTA_INICIO, DTA_FIM from MCC_PERIODO where COD_PERIODO = %1").arg(codigo.toLongLong()));
    return commissions::conflitoComDias(inicio, fim, ocupados);
}
