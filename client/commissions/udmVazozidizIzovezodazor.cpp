/*
 * Connects the commission datasets to their remote providers and handles what happens when their
 * rows are opened, inserted, posted, cancelled or refused by the server. The constructor does all
 * the wiring and then creates the server proxy, which supplies new codes and permission answers. A
 * post goes through the standard handler to the server; a refused row comes back through the
 * reconcile handlers, which run the checks registered by the module or by a screen. Reopening a
 * paid commission bypasses the datasets and sends its deletes straight through the connection, in
 * one transaction.
 */
#include "client/commissions/udmVazozidizIzovezodazor.h"

#include "platform/data/SqlIdentifier.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <utility>

#include "client/commissions/ListasComissao.h"
#include "client/components/ConciliacaoComoATela.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBEditNumero.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/uMensagemWeb.h"
#include "client/session/udmConexao.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"
#include "client/utils/uMensagem.h"
#include "client/session/GravacaoServidor.h"
#include "proxy/TdmVazozidizIzovezodazorServerClient.h"

// Starts null, and the constructor does not set it, so creating a module alone does not make it
// reachable through this pointer.
TdmVazozidizIzovezodazor* dmVazozidizIzovezodazor = nullptr;

namespace {

// A key the reopening writes into its statements: a whole number.
bool wholeNumber(const QString& text, qint64& value)
{
    // At most 18 digits: the largest, 999999999999999999, still fits a qint64, so the conversion
    // below cannot overflow. A leading minus is accepted, while "+5", "5.0" and an empty text are
    // refused.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    // On a refusal the output value is left untouched.
    if (!re.match(t).hasMatch())
        return false;
    value = t.toLongLong();
    return true;
}

}  // namespace

TdmVazozidizIzovezodazor::TdmVazozidizIzovezodazor(TdmConexao* conexao, TAplicacao* apl, QObject* parent)
    : QObject(parent), conexao_(conexao), apl_(apl)
{
    setObjectName(QStringLiteral("dmVazozidizIzovezodazor"));
    // The wiring happens inside the constructor, and it already uses the connection and calls the
    // server, so the connection must be usable before this object is created.
    DataModuleCreate();
}

TdmVazozidizIzovezodazor::~TdmVazozidizIzovezodazor() = default;

TdmConexao& TdmVazozidizIzovezodazor::conexao() const
{
    return session::conexaoDoModulo(conexao_);
}

TAplicacao& TdmVazozidizIzovezodazor::session() const
{
    return session::sessaoDoModulo(apl_);
}

TdmVazozidizIzovezodazorServerClient& TdmVazozidizIzovezodazor::proxy()
{
    // The operations below reach the server through this accessor and not through the member
    // itself, so how the client is obtained is decided in one place.
    return session::proxyDoModulo(xPbVazozidizIzovezodazorSC);
}

// ---------------------------------------------------------------------------
// Creation

namespace {

// Gives the fields the screens show the screens' labels, for the refusals and
// the reconcile dialog, each time their dataset opens (its fields come from
// the packet).
void rotulaCampos(TClientDataSet& cdsRegra, TClientDataSet& cdsComissao, TClientDataSet& cdsPeriodo,
                  TClientDataSet& cdsFerias, TClientDataSet& cdsPermissoes, TClientDataSet& cdsMovimento)
{
    using Rotulos = QList<QPair<const char*, const char*>>;
    const Rotulos regra = {{"COD_REGRA", "Código"}, {"DES_REGRA", "Descrição"}, {"TIPO_REGRA", "Tipo Regra"},
                           {"ATIVA", "Ativa"},      {"VERBA", "Verba p/ Exportar RH"}, {"DES_TIPO", "Tipo"}};
    const Rotulos comissao = {{"EMPRESA", "Empresa"},
                              {"REVENDA", "Revenda"},
                              {"COD_COMISSAO", "Código"},
                              {"DES_COMISSAO", "Descrição"},
                              {"VENDEDOR", "Vendedor"},
                              {"PERMISSAO", "Controle Permissão por Usuário/Gerente"},
                              {"CALC_DSR", "Calcula DSR"},
                              {"DSR_EMBUTIDO", "DSR Embutido"},
                              {"TIPO_FORMULA", "Tipo Fórmula"}};
    const Rotulos periodo = {{"COD_PERIODO", "Código"}, {"DTA_INICIO", "Início Período"}, {"DTA_FIM", "Fim Período"}};
    const Rotulos ferias = {{"USUARIO", "Usuário"}, {"DTA_FERIAS_INI", "Início"}, {"DTA_FERIAS_FIM", "Fim"}};
    const Rotulos permissoes = {{"USUARIO", "Usuário"},           {"TIPO_FORMULA", "Tipo Fórmula"},
                                {"TIPO_PERMISSAO", "Tipo Permissão"}, {"NOME_USUARIO", "Nome"},
                                {"DESCRICAO", "Descrição"}};
    const Rotulos movimento = {{"NRO_OPERACAO", "Nº Operação"},
                               {"EMPRESA", "Empresa"},
                               {"REVENDA", "Revenda"},
                               {"USUARIO", "Vendedor"},
                               {"COD_PERIODO", "Período Referência"},
                               {"TIPO_OPERACAO", "Tipo Operação"},
                               {"DESCRICAO", "Descrição"},
                               {"VAL_COMISSAO", "Valor"},
                               {"NOTA_SMD_INDIVIDUAL", "Nota Individual SMD"},
                               {"NOTA_SMD_EQUIPE", "Nota Equipe SMD"},
                               {"NOTA_CSI_POS_VENDA", "CSI Pós Venda"},
                               {"NOTA_REPARO", "Reparo Correto 1ª vez"}};
    // Each dataset is paired with its own copy of the labels, because the handlers installed below
    // outlive these local lists.
    const std::pair<TClientDataSet*, Rotulos> porConjunto[] = {{&cdsRegra, regra},         {&cdsComissao, comissao},
                                                               {&cdsPeriodo, periodo},     {&cdsFerias, ferias},
                                                               {&cdsPermissoes, permissoes}, {&cdsMovimento, movimento}};
    for (const auto& [ds, rotulos] : porConjunto) {
        // The handler already installed is moved into the new one and runs after the labels are
        // set. That keeps the AfterOpen of the schemes and the movements working, but a plain
        // assignment to AfterOpen made later would drop the labels.
        ds->AfterOpen = [rotulos, depois = std::move(ds->AfterOpen)](TClientDataSet& d) {
            // A field that the opened packet does not bring is skipped, so statements with fewer
            // columns can use the same list.
            for (const auto& [campo, rotulo] : rotulos)
                if (TField* f = d.FindField(QString::fromLatin1(campo)))
                    f->SetDisplayLabel(QString::fromUtf8(rotulo));
            if (depois)
                depois(d);
        };
    }
}

// A description of blanks names nothing in a list or a report: it is refused
// as an empty one, with the screens' words, however the post was asked for
// (a correction in the reconcile dialog too).
QString descricaoEmBranco(const commissions::RegistroConferido& registro, const QString& campo)
{
    // An empty result means accepted. The text is trimmed only for the test, so a description such
    // as " A " passes and keeps its blanks.
    if (!registro.texto(campo).trimmed().isEmpty())
        return QString();
    return QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nDescrição");
}

void recusaDescricaoEmBranco(TClientDataSet& ds, const QString& campo)
{
    // No corrections are passed, so the check reads the values now in the dataset; the state tells
    // it whether the row is new.
    const QString recusa = descricaoEmBranco(commissions::RegistroConferido(ds, {}, ds.State() == dsInsert), campo);
    if (recusa.isEmpty())
        return;
    MensagemDlg(recusa, mtWarning, {mbOK});
    // The exception raised here leaves BeforePost, so the row is not posted and nothing goes to
    // the server.
    Abort();
}

// The kind's name the rules list shows ("Tipo"), which the search reads with
// the rows: a new rule, or one whose kind changed, shows it once posted.
void nomeiaTipoRegra(TClientDataSet& ds)
{
    // The name is a column of the search's result, so a dataset opened by another statement may
    // lack it; then there is nothing to keep in step.
    TField* nome = ds.FindField(QStringLiteral("DES_TIPO"));
    if (!nome)
        return;
    static const QHash<QString, QString> nomes = {
        {QStringLiteral("V"), QStringLiteral("Veículo")}, {QStringLiteral("P"), QStringLiteral("Peças")},
        {QStringLiteral("O"), QStringLiteral("Oficina")}, {QStringLiteral("B"), QStringLiteral("Boqueta")},
        {QStringLiteral("A"), QStringLiteral("Agendamento")}, {QStringLiteral("D"), QStringLiteral("DSR")}};
    // For example, a rule changed from "V" to "P" shows "Peças" in the list without a new search.
    // A kind outside the table clears the name, so that the old kind's name does not stay beside
    // the new code.
    const QString tipo = ds.FieldByName(QStringLiteral("TIPO_REGRA")).AsString();
    if (nomes.contains(tipo))
        nome->SetAsString(nomes.value(tipo));
    else
        nome->Clear();
}

}  // namespace

// Providers are kept by name and created on first use, so datasets bound to the same name share
// one. The map owns them and the dataset receives a bare pointer, so an entry must stay in the map
// as long as a dataset uses it.
void TdmVazozidizIzovezodazor::bind(TClientDataSet& ds, const QString& providerName)
{
    auto& p = providers_[providerName];
    if (!p)
        p = std::make_unique<TRemoteProvider>(conexao().DSProviderdmVazozidizIzovezodazor, providerName);
    ds.Provider = p.get();
    ds.ProviderName = providerName;
}

// Each event holds a single handler, so this must run before a dataset's own handlers are
// assigned; run afterwards, it would overwrite them. A replacement for AfterPost takes over the
// whole job, which is why the handlers of periods and permissions call the standard one
// themselves.
void TdmVazozidizIzovezodazor::bindStandardHandlers(TClientDataSet& ds)
{
    ds.AfterPost = [this](TClientDataSet& d) { cdsPadraoAfterPost(d); };
    ds.AfterDelete = [this](TClientDataSet& d) { cdsPadraoAfterDelete(d); };
    ds.AfterCancel = [this](TClientDataSet& d) { cdsPadraoAfterCancel(d); };
    ds.OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        cdsPadraoReconcileError(d, e, k, a);
    };
}

// The order matters in three places: standard handlers go in before the special ones, the labels
// are added once the AfterOpen handlers are in place, and the proxy is created last, ready for the
// handlers that ask it for codes.
void TdmVazozidizIzovezodazor::DataModuleCreate()
{
    // Creates integer parameters by name only; their values are left for whoever opens the
    // dataset.
    const auto params = [](TClientDataSet& ds, std::initializer_list<const char*> names) {
        for (const char* n : names)
            ds.Params.CreateParam(ftInteger, QString::fromLatin1(n));
    };
    // Rules: the header, one parameter dataset per kind and the cost-formula lines.
    const std::pair<TClientDataSet*, const char*> porRegra[] = {
        {&cdsRegra, "dspRegra"},           {&cdsRegraVeiculo, "dspRegraVeiculo"},         {&cdsRegraPeca, "dspRegraPeca"},
        {&cdsRegraOficina, "dspRegraOficina"}, {&cdsRegraBoqueta, "dspRegraBoqueta"},     {&cdsRegraAgendamento, "dspRegraAgendamento"},
        {&cdsRegraDSR, "dspRegraDSR"},     {&cdsFormulaCusteio, "dspFormulaCusteio"}};
    for (const auto& [ds, provedor] : porRegra) {
        bind(*ds, QString::fromLatin1(provedor));
        params(*ds, {"COD_REGRA"});
        bindStandardHandlers(*ds);
    }
    cdsRegra.AfterInsert = [this](TClientDataSet& d) { cdsRegraAfterInsert(d); };
    // Runs before the row is posted, and the blank description is tested first: a refused row
    // leaves by exception and its kind name is not touched.
    cdsRegra.BeforePost = [](TClientDataSet& d) {
        recusaDescricaoEmBranco(d, QStringLiteral("DES_REGRA"));
        nomeiaTipoRegra(d);
    };
    cdsRegra.AfterPost = [this](TClientDataSet& d) { cdsRegraAfterPost(d); };
    // BeforePost reads the dataset itself, while this entry lets the reconcile dialog run the same
    // rule over the corrected texts. Both call descricaoEmBranco, so the two paths cannot drift
    // apart.
    conferenciasDoModulo_.insert(&cdsRegra, [](const commissions::RegistroConferido& r) {
        return descricaoEmBranco(r, QStringLiteral("DES_REGRA"));
    });
    cdsRegraVeiculo.AfterInsert = [this](TClientDataSet& d) { cdsRegraVeiculoAfterInsert(d); };
    cdsRegraPeca.AfterInsert = [this](TClientDataSet& d) { cdsRegraPecaAfterInsert(d); };
    // These kinds need only the rule code and the flags, so they take the common handler directly;
    // vehicles and parts have handlers of their own that call it.
    for (TClientDataSet* ds : {&cdsRegraOficina, &cdsRegraBoqueta, &cdsRegraAgendamento, &cdsRegraDSR})
        ds->AfterInsert = [this](TClientDataSet& d) { cdsRegraTipoAfterInsert(d); };
    cdsFormulaCusteio.AfterInsert = [this](TClientDataSet& d) { cdsFormulaCusteioAfterInsert(d); };

    // Schemes and their rules.
    bind(cdsComissao, QStringLiteral("dspComissao"));
    bindStandardHandlers(cdsComissao);
    cdsComissao.AfterOpen = [this](TClientDataSet& d) { cdsComissaoAfterOpen(d); };
    cdsComissao.AfterInsert = [this](TClientDataSet& d) { cdsComissaoAfterInsert(d); };
    cdsComissao.BeforePost = [](TClientDataSet& d) { recusaDescricaoEmBranco(d, QStringLiteral("DES_COMISSAO")); };
    cdsComissao.AfterPost = [this](TClientDataSet& d) { cdsComissaoAfterPost(d); };
    conferenciasDoModulo_.insert(&cdsComissao, [](const commissions::RegistroConferido& r) {
        return descricaoEmBranco(r, QStringLiteral("DES_COMISSAO"));
    });
    // Replaces the standard cancel handler set a few lines above, as the assignment to AfterPost
    // does for the post.
    cdsComissao.AfterCancel = [this](TClientDataSet& d) { cdsComissaoAfterCancel(d); };
    bind(cdsComissaoRegra, QStringLiteral("dspComissaoRegra"));

    // Periods, extra movements and the vehicle cost values.
    bind(cdsPeriodo, QStringLiteral("dspPeriodo"));
    bindStandardHandlers(cdsPeriodo);
    cdsPeriodo.AfterInsert = [this](TClientDataSet& d) { cdsPeriodoAfterInsert(d); };
    cdsPeriodo.AfterPost = [this](TClientDataSet& d) { cdsPeriodoAfterPost(d); };
    cdsPeriodo.OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        cdsPeriodoReconcileError(d, e, k, a);
    };
    // Two datasets read through one provider, each with its own OPERACAO parameter, so both can be
    // open on different operations.
    for (TClientDataSet* ds : {&cdsMovimento, &cdsCusteio}) {
        bind(*ds, QStringLiteral("dspMovimento"));
        params(*ds, {"OPERACAO"});
        bindStandardHandlers(*ds);
        ds->AfterInsert = [this](TClientDataSet& d) { cdsMovimentoAfterInsert(d); };
        ds->AfterOpen = [this](TClientDataSet& d) { cdsMovimentoAfterOpen(d); };
    }

    // Permissions and vacations.
    bind(cdsPermissoes, QStringLiteral("dspPermissoes"));
    bindStandardHandlers(cdsPermissoes);
    cdsPermissoes.AfterPost = [this](TClientDataSet& d) { cdsPermissoesAfterPost(d); };
    bind(cdsFerias, QStringLiteral("dspRegra"));
    bindStandardHandlers(cdsFerias);
    cdsFerias.AfterInsert = [this](TClientDataSet& d) { cdsFeriasAfterInsert(d); };

    // Payment work tables and lists.
    for (const auto& [ds, provedor] : {std::pair<TClientDataSet*, const char*>{&cdsTempRes, "dspTempRes"},
                                       {&cdsTempAna, "dspTempAna"}}) {
        bind(*ds, QString::fromLatin1(provedor));
        params(*ds, {"EMPRESA", "REVENDA", "COD_COMISSAO"});
        bindStandardHandlers(*ds);
    }
    bind(cdsRevendas, QStringLiteral("dspRevendas"));
    bindStandardHandlers(cdsRevendas);
    bind(cdsFormula, QStringLiteral("dspFormula"));
    params(cdsFormula, {"EMPRESA", "REVENDA"});

    // Free queries of the screens.
    bind(cdsAplicacao, QStringLiteral("dspAplicacao"));
    bind(cdsAuxiliar, QStringLiteral("dspAuxiliar"));
    bind(cdsAux5, QStringLiteral("dspAux1"));
    bind(cdsAux, QStringLiteral("dspAux"));
    // These share the provider that cdsAux5 already uses; each dataset still holds its own
    // statement and rows.
    for (TClientDataSet* ds : {&cdsAux1, &cdsAux2, &cdsAux3, &cdsAux4})
        bind(*ds, QStringLiteral("dspAux1"));
    bind(sdsAplicacao, QStringLiteral("dspAplicacao"));
    sdsAplicacao.SetSQLConnection(&conexao().SQLConnection);
    sdsAplicacao.SetTecnologia(tDataSnap);

    // Has to follow the AfterOpen assignments above, because it wraps the handlers it finds; one
    // assigned later would replace the wrapper and its labels.
    rotulaCampos(cdsRegra, cdsComissao, cdsPeriodo, cdsFerias, cdsPermissoes, cdsMovimento);
    CriaProxy();
    // A first server call, made while the module is still being constructed: an exception here
    // leaves the constructor, and no module is created.
    xPbVazozidizIzovezodazorSC->CriadmServer();
}

void TdmVazozidizIzovezodazor::CriaProxy()
{
    // The client is tied to the connection object in use at this moment. Calling this again builds
    // a new client and drops the earlier one.
    xPbVazozidizIzovezodazorSC = std::make_unique<TdmVazozidizIzovezodazorServerClient>(conexao().SQLConnection.DBXConnection());
}

// ---------------------------------------------------------------------------
// Operations

int TdmVazozidizIzovezodazor::BuscaCodigoRegra()
{
    return proxy().BuscaCodigoRegra();
}

int TdmVazozidizIzovezodazor::BuscaCodigo()
{
    return proxy().BuscaCodigoComissao();
}

int TdmVazozidizIzovezodazor::BuscaPeriodo()
{
    return proxy().BuscaPeriodo();
}

int TdmVazozidizIzovezodazor::BuscaCodigoOperacao()
{
    return proxy().BuscaCodigoOperacao();
}

int TdmVazozidizIzovezodazor::BuscaOrdemFormulaCusteio(int pRegra)
{
    return proxy().BuscaOrdemFormulaCusteio(pRegra);
}

QString TdmVazozidizIzovezodazor::PermissaoRevenda(int pUsuario)
{
    return proxy().PermissaoRevenda(pUsuario);
}

bool TdmVazozidizIzovezodazor::PermissaoUsuario(int PUsuario, const QString& pVendedor)
{
    return proxy().PermissaoUsuario(PUsuario, pVendedor);
}

QString TdmVazozidizIzovezodazor::IncluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao,
                                                      const QString& pRegras)
{
    return proxy().IncluiComissaoRegra(pEmpresa, pRevenda, pComissao, pRegras);
}

QString TdmVazozidizIzovezodazor::ExcluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao,
                                                      const QString& pRegra)
{
    return proxy().ExcluiComissaoRegra(pEmpresa, pRevenda, pComissao, pRegra);
}

// Returns an empty text on success and the message to show otherwise. The codes and the suffix are
// checked before a transaction is opened, so a refusal at that stage has nothing to undo.
QString TdmVazozidizIzovezodazor::ReabreComissaoPaga(const QString& pEmpresa, const QString& pRevenda, const QString& pCodComissao,
                                                     const QString& pCodPeriodo, const QString& pTipo)
{
    qint64 empresa = 0, revenda = 0, comissao = 0, periodo = 0;
    // The pairs hold references, so the parsed values land in the four locals above. The first
    // code that is not a whole number ends the call and is quoted in the message.
    for (const auto& [texto, valor] : {std::pair<const QString&, qint64&>{pEmpresa, empresa}, {pRevenda, revenda},
                                       {pCodComissao, comissao}, {pCodPeriodo, periodo}})
        if (!wholeNumber(texto, valor))
            return QStringLiteral("Código inválido para reabrir a comissão: '%1'.").arg(texto);
    // The suffix becomes part of table names, which cannot be passed as parameters, so it is
    // limited to ASCII letters, digits and underscore. An empty suffix is accepted and selects the
    // plain names.
    static const QRegularExpression sufixo(QStringLiteral("^[A-Za-z0-9_]*$"));
    if (!sufixo.match(pTipo).hasMatch())
        return QStringLiteral("Sufixo de tabela inválido para reabrir a comissão: '%1'.").arg(pTipo);

    // The statements use the parsed numbers and not the texts received: " 007 " goes in as 7.
    const QString e = QString::number(empresa), r = QString::number(revenda), c = QString::number(comissao),
                  p = QString::number(periodo);
    QStringList comandos;
    // The suffix applies to the first four tables only. With "_X" the first becomes
    // MCC_VEICULOS_PERIODO_X, while MCC_RESUMO_PERIODO and the others keep their names. Each
    // delete is limited to one period, company, branch and scheme.
    for (const QString& tabela : {QStringLiteral("MCC_VEICULOS_PERIODO") + pTipo, QStringLiteral("MCC_OFICINA_PERIODO") + pTipo,
                                  QStringLiteral("MCC_PECAS_PERIODO") + pTipo, QStringLiteral("MCC_BOQUETA_PERIODO") + pTipo,
                                  QStringLiteral("MCC_PECAS_CREDITO_LINHA"), QStringLiteral("MCC_PECAS_ESTORNO_LINHA"),
                                  QStringLiteral("MCC_CREDITO_VEICULO_PERIODO"),
                                  QStringLiteral("MCC_REGRA_COMISSAO_PERIODO"), QStringLiteral("MCC_RESUMO_PERIODO")})
        comandos << QStringLiteral(" delete  from ") + tabela + QStringLiteral(" where COD_PERIODO = ") + p +
                        QStringLiteral("   and EMPRESA = ") + e + QStringLiteral("   and REVENDA = ") + r +
                        QStringLiteral("   and COD_COMISSAO = ") + c;
    // The scheme's own period row goes last, after the nine deletes of the tables that detail it.
    comandos << QStringLiteral(" delete   from MCC_COMISSAO_PERIODO  where EMPRESA = ") + e + QStringLiteral("   and REVENDA = ") + r +
                    QStringLiteral("   and COD_COMISSAO = ") + c + QStringLiteral("   and COD_PERIODO = ") + p;

    // Every delete or none: a scheme left marked paid with part of its rows
    // gone would be reloaded as the paid commission.
    TdmConexao& con = conexao();
    // True only when this call opened the transaction. One already open belongs to the caller, who
    // must then commit or roll back according to the text returned.
    bool propria = false;
    const auto desfaz = [&] {
        if (propria)
            con.RollbackTransacao();
    };
    try {
        // Set before the transaction is started, so if the start raises an exception the handler
        // below still attempts the rollback.
        propria = !con.EmTransacao();
        if (propria && !con.IniciaTransacao())
            return con.GetMensagemErro();
        // Stops at the first delete that fails, since the earlier ones are about to be undone
        // anyway.
        for (const QString& comando : comandos) {
            if (!con.ExecutaDML(comando, false)) {
                // The message is taken before the rollback, so that nothing the rollback does on
                // the same connection can replace the reason reported.
                const QString erro = con.GetMensagemErro();
                desfaz();
                return erro;
            }
        }
        // A joined transaction is not committed here, so in that case an empty result means the
        // deletes ran, not that they are permanent.
        if (propria && !con.ComitaTransacao()) {
            const QString erro = con.GetMensagemErro();
            desfaz();
            return erro;
        }
        return {};
    } catch (const Exception& ex) {
        // A rollback that also fails must not hide the first error, so its exception is swallowed
        // and the original message is returned.
        try {
            desfaz();
        } catch (const Exception&) {
            // the connection itself failed; the server rolls back when the session ends
        }
        return ex.Message;
    } catch (...) {
        // Exceptions of other kinds are not turned into a message: the transaction is undone and
        // the caller receives the exception itself.
        desfaz();
        throw;
    }
}

QString TdmVazozidizIzovezodazor::GravaComissaoPaga(const QVariant& pDataSet, const QString& pNomeTabela)
{
    Q_UNUSED(pDataSet);
    // The name is joined into the statement as text, so anything that is not a plain identifier is
    // turned away before a statement is built.
    if (!data::isSqlIdentifier(pNomeTabela))
        return QStringLiteral("Nome de tabela inválido: \"%1\".").arg(pNomeTabela);
    try {
        cdsTempRes.Close();
        cdsTempRes.CommandText = QStringLiteral("select * from ") + pNomeTabela + QStringLiteral(" where COD_COMISSAO = -1");
        cdsTempRes.Open();
        if (!conexao().ApplyUpdatesMem(cdsTempRes, pNomeTabela, -1, QString()))
            return conexao().GetMensagemErro();
        return {};
    } catch (const Exception& e) {
        return e.Message;
    }
}

bool TdmVazozidizIzovezodazor::EncontrouCampo(const QString& lista, const QString& Campo)
{
    return commissions::listContains(lista, Campo);
}

int TdmVazozidizIzovezodazor::ShowModalZelt()
{
    return PerguntaWeb(session(), *this);
}

// ---------------------------------------------------------------------------
// Handlers

void TdmVazozidizIzovezodazor::cdsPadraoAfterPost(TClientDataSet& DataSet)
{
    session::aplicaPost(DataSet);
}

void TdmVazozidizIzovezodazor::cdsPermissoesAfterPost(TClientDataSet& DataSet)
{
    cdsPadraoAfterPost(DataSet);
    if (DataSet.State() != dsBrowse)
        return;  // refused: the row stays in edit for the user to correct
    // Read again from the server (names and descriptions come from there),
    // staying on the same user and scheme type.
    const QVariant usuario = DataSet.FieldByName(QStringLiteral("USUARIO")).AsVariant();
    // Both values are copied out before the dataset closes, because its rows are gone afterwards.
    const QVariant tipo = DataSet.FieldByName(QStringLiteral("TIPO_FORMULA")).AsVariant();
    DataSet.Close();
    DataSet.Open();
    // Reopening does not return to the earlier row by itself. The pair is searched together, since
    // one user may have a row for each of several scheme types.
    DataSet.Locate(QStringLiteral("USUARIO;TIPO_FORMULA"), QVariantList{usuario, tipo});
}

void TdmVazozidizIzovezodazor::cdsPadraoAfterDelete(TClientDataSet& DataSet)
{
    session::aplicaExclusao(DataSet);
}

void TdmVazozidizIzovezodazor::cdsPadraoAfterCancel(TClientDataSet& DataSet)
{
    // An ordinary cancel leaves no change in the log, so the position and the rows are not
    // touched.
    if (DataSet.ChangeCount() == 0)
        return;
    // A change left pending by the reconcile dialog is dropped; the user
    // stays on the record cancelled, not on the first one the undo leaves.
    // The screen sees only where the undo ends: a pass over the first record
    // would have it read that record's parts, and again the cancelled one's.
    const TBookmark atual = DataSet.GetBookmark();
    DataSet.DisableControls();
    // The guard re-enables the controls on each way out, an exception included; otherwise the
    // screen would stay frozen on this dataset.
    const auto mostra = qScopeGuard([&DataSet] { DataSet.EnableControls(); });
    DataSet.CancelUpdates();
    // Undoing an insert removes its row, and its bookmark with it; the cursor then stays where the
    // undo left it.
    if (DataSet.BookmarkValid(atual))
        DataSet.GotoBookmark(atual);
}

namespace {

// A code given for a key field (a stored record's own code passes as it is)
// that its key edit would not take, in that edit's words and kind of box;
// empty when each passes.
ui::Refusal recusaDasChaves(const QList<QPointer<TDBEditSelRegistro>>& chaves, const commissions::RegistroConferido& registro)
{
    // The edits are held by weak pointers, so one destroyed along with its screen reads as null
    // here and is passed over.
    for (TDBEditSelRegistro* chave : chaves) {
        if (!chave)
            continue;
        const QString campo = chave->DataField();
        // Skips an edit bound to no field and a field the record has no given value for.
        if (campo.isEmpty() || !registro.dado(campo))
            continue;
        const QString codigo = registro.texto(campo).trimmed();
        const QVariant gravado = registro.gravado(campo);
        // An empty code is not judged here. With 7 stored, a given "7" passes without a lookup,
        // while "8" is put to the edit. A new row has no stored value, so each code filled in is
        // asked about.
        if (codigo.isEmpty() || (!gravado.isNull() && gravado.toString() == codigo))
            continue;
        // The first refusal ends the search, so the user sees one message at a time, in the order
        // the edits were registered.
        if (ui::Refusal recusa = chave->RecusaDoCodigoDado(codigo); !recusa.isEmpty())
            return recusa;
    }
    return {};
}

}  // namespace

// Builds the request for the reconcile dialog, attaches the checks that a corrected row must pass,
// and hands back the action chosen. The dataset's address is the key to its checks, so they apply
// to that dataset alone.
void TdmVazozidizIzovezodazor::cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                                       TReconcileAction& Action)
{
    ui::ReconcileRequest pedido = session::pedidoReconciliacao(DataSet, E, UpdateKind);
    components::confereComoOsCampos(DataSet, pedido);
    components::mostraComoATela(DataSet, pedido);
    // A corrected record passes the checks its screen's save runs, and a
    // corrected code what its key edit asks of a code.
    const commissions::ConfereRegistro confere = conferencias_.value(&DataSet, conferenciasDoModulo_.value(&DataSet));
    const QList<QPointer<TDBEditSelRegistro>> chaves = chaves_.value(&DataSet);
    // With neither a check nor key edits the request keeps no callback. The callback copies the
    // check and the list of edits but holds the dataset by reference, so it must not be used after
    // the dataset is gone.
    if (confere || !chaves.isEmpty())
        pedido.checkRecord = [&DataSet, confere, chaves, novo = UpdateKind == ukInsert](const QStringList& valores,
                                                                                      const QList<int>& corrigidos) -> ui::Refusal {
            // Only the corrected fields are collected, by field position. Their names go in upper
            // case because the lookups in RegistroConferido use upper case; a name stored
            // otherwise would not be found and the old value would be checked.
            QHash<QString, QString> textos;
            for (int campo : corrigidos)
                if (campo < DataSet.FieldCount() && campo < valores.size())
                    textos.insert(DataSet.Fields(campo).FieldName.toUpper(), valores[campo]);
            const commissions::RegistroConferido registro(DataSet, textos, novo);
            // The record's check comes first, and the key edits are consulted only once it has
            // passed.
            if (ui::Refusal recusa = confere ? confere(registro) : ui::Refusal(); !recusa.isEmpty())
                return recusa;
            return recusaDasChaves(chaves, registro);
        };
    Action = session::escolheConciliacao(DataSet, pedido, E, UpdateKind);
}

void TdmVazozidizIzovezodazor::SetChavesDoRegistro(const TClientDataSet& ds, const QList<TDBEditSelRegistro*>& chaves)
{
    // An empty list removes the registration, which is how a screen withdraws its edits.
    if (chaves.isEmpty()) {
        chaves_.remove(&ds);
        return;
    }
    QList<QPointer<TDBEditSelRegistro>> guardadas;
    for (TDBEditSelRegistro* chave : chaves)
        guardadas << chave;
    chaves_.insert(&ds, guardadas);
}

void TdmVazozidizIzovezodazor::SetConfereRegistro(const TClientDataSet& ds, commissions::ConfereRegistro confere)
{
    // An empty function removes the screen's check, and the module's own, if there is one, applies
    // again.
    if (confere)
        conferencias_.insert(&ds, std::move(confere));
    else
        conferencias_.remove(&ds);
}

QString commissions::RegistroConferido::texto(const QString& campo) const
{
    // A correction takes precedence over the dataset, even when it is an empty text: a field the
    // user cleared reads as empty, not as its former value.
    const auto corrigido = textos_.constFind(campo.toUpper());
    return corrigido != textos_.constEnd() ? *corrigido : ds_.FieldByName(campo).AsString();
}

TDateTime commissions::RegistroConferido::data(const QString& campo) const
{
    const auto corrigido = textos_.constFind(campo.toUpper());
    if (corrigido == textos_.constEnd())
        return ds_.FieldByName(campo).AsDateTime();
    TDateTime dia = 0;
    // A corrected text that is no valid date reads as 0, the same as the zero date, so a check
    // that refuses an unfilled date refuses this one too.
    return TryStrToDateTime(corrigido->trimmed(), dia) ? dia : 0;
}

QVariant commissions::RegistroConferido::gravado(const QString& campo) const
{
    // A new row has nothing stored, so null is returned without asking the field; callers use that
    // null to tell a new code from a kept one.
    return novo_ ? QVariant() : ds_.FieldByName(campo).OldValue();
}

void TdmVazozidizIzovezodazor::cdsComissaoAfterOpen(TClientDataSet& DataSet)
{
    // Changes only how the code is displayed: no thousands separator, so 1234 shows as 1234, and a
    // zero still shows as 0.
    if (TField* f = DataSet.FindField(QStringLiteral("COD_COMISSAO")))
        f->DisplayFormat = QStringLiteral("##0");
}

void TdmVazozidizIzovezodazor::cdsMovimentoAfterOpen(TClientDataSet& DataSet)
{
    Q_UNUSED(DataSet);
}

void TdmVazozidizIzovezodazor::cdsRegraAfterInsert(TClientDataSet& DataSet)
{
    // The code is requested from the server when the row is inserted, not when it is saved, so the
    // user sees it while filling in the rule.
    DataSet.FieldByName(QStringLiteral("COD_REGRA")).SetAsInteger(BuscaCodigoRegra());
    DataSet.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("S"));
}

void TdmVazozidizIzovezodazor::cdsRegraVeiculoAfterInsert(TClientDataSet& DataSet)
{
    // The common part fills in the rule code and the flags; the two defaults after it exist only
    // in the vehicle parameters.
    cdsRegraTipoAfterInsert(DataSet);
    DataSet.FieldByName(QStringLiteral("LUCRO_APLICAR_SOBRE")).SetAsString(QStringLiteral("G"));
    DataSet.FieldByName(QStringLiteral("APLICAR_SOBRE")).SetAsString(QStringLiteral("V"));
}

void TdmVazozidizIzovezodazor::cdsRegraPecaAfterInsert(TClientDataSet& DataSet)
{
    cdsRegraTipoAfterInsert(DataSet);
}

void TdmVazozidizIzovezodazor::cdsRegraTipoAfterInsert(TClientDataSet& DataSet)
{
    // The parameters join their rule by this code, so cdsRegra must be positioned on that rule
    // when the insert happens; on another row, the parameters would go to the wrong rule.
    DataSet.FieldByName(QStringLiteral("COD_REGRA")).SetAsInteger(cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger());
    // The yes/no flags of the kinds' pages start as "no": a box the user never
    // touched is stored as it is drawn, unticked, never empty.
    static const char* const kFlags[] = {"IGNORAR_VENDAS_INTERNAS", "TRATAR_TIPO_CALCULO_QTD", "NAO_SUBTRAIR_FRANQUIA",
                                         "CONSIDERA_DESCONTO"};
    // One list serves the different kinds, and a flag that a kind's dataset lacks is skipped.
    for (const char* flag : kFlags)
        if (TField* f = DataSet.FindField(QString::fromLatin1(flag)))
            f->SetAsString(QStringLiteral("N"));
}

void TdmVazozidizIzovezodazor::cdsFormulaCusteioAfterInsert(TClientDataSet& DataSet)
{
    const int regra = cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
    DataSet.FieldByName(QStringLiteral("COD_REGRA")).SetAsInteger(regra);
    // The order number is asked for this particular rule, so the rule code has to be read from the
    // header first.
    DataSet.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(BuscaOrdemFormulaCusteio(regra));
}

void TdmVazozidizIzovezodazor::cdsComissaoAfterInsert(TClientDataSet& DataSet)
{
    // Company and branch come from the session and form the scheme's key together with the code.
    DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(session().Empresa());
    DataSet.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(session().Revenda());
    DataSet.FieldByName(QStringLiteral("COD_COMISSAO")).SetAsInteger(BuscaCodigo());
    DataSet.FieldByName(QStringLiteral("PERMISSAO")).SetAsString(QStringLiteral("N"));
}

void TdmVazozidizIzovezodazor::cdsPeriodoAfterInsert(TClientDataSet& DataSet)
{
    // The proposal is remembered so that a later refusal can tell a code the server suggested from
    // one the user typed.
    periodoProposto_ = BuscaPeriodo();
    DataSet.FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(periodoProposto_);
}

void TdmVazozidizIzovezodazor::cdsPeriodoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                                        TReconcileAction& Action)
{
    // Two users are proposed the same code when both press "+" before either
    // saves; the table's key refuses the second insert. A code typed over the
    // proposal takes the common road: refused as taken, kept as typed.
    const int codigo = DataSet.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger();
    // The count separates a taken code from other refusals: if the table has no such period, the
    // insert failed for another reason and goes to the standard dialog.
    if (UpdateKind == ukInsert && codigo == periodoProposto_ &&
        conexao().ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = ") + QString::number(codigo)) > 0) {
        // Passes the taken code to cdsPeriodoAfterPost, which is still running the post that led
        // here and asks for the next code.
        periodoOcupado_ = codigo;
        Action = raSkip;  // the row stays in the change log
        return;
    }
    cdsPadraoReconcileError(DataSet, E, UpdateKind, Action);
}

// Saves the period and, when its proposed code was taken meanwhile, gives it a new one. If 12 was
// proposed and another user saved 12 first, the reconcile handler records 12, the server is asked
// again and the row receives, say, 13. The row is not posted again here; the user has to save it.
void TdmVazozidizIzovezodazor::cdsPeriodoAfterPost(TClientDataSet& DataSet)
{
    // Cleared before the post, so that a value left by an earlier attempt is not taken for a
    // conflict in this one.
    periodoOcupado_ = 0;
    cdsPadraoAfterPost(DataSet);
    const int ocupado = std::exchange(periodoOcupado_, 0);
    // Without a recorded conflict there is nothing to renumber, and a code can be written only
    // while the row is still open for editing.
    if (ocupado == 0 || DataSet.State() != dsEdit)
        return;
    const int proximo = BuscaPeriodo();
    // The new code becomes the proposal, so if it is taken as well before the next save, the same
    // handling applies again.
    periodoProposto_ = proximo;
    DataSet.FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(proximo);
    MensagemDlg(QStringLiteral("O período %1 foi cadastrado por outro usuário. O novo período recebeu o código %2; "
                                "grave-o novamente.")
                    .arg(ocupado)
                    .arg(proximo),
                mtWarning, {mbOK});
}

void TdmVazozidizIzovezodazor::cdsMovimentoAfterInsert(TClientDataSet& DataSet)
{
    Q_UNUSED(DataSet);
    cdsMovimento.FieldByName(QStringLiteral("NRO_OPERACAO")).SetAsInteger(BuscaCodigoOperacao());
}

void TdmVazozidizIzovezodazor::cdsFeriasAfterInsert(TClientDataSet& DataSet)
{
    // The new row's own values read back: user 0 and both dates at the zero date
    // (30/12/1899), which the vacations screen takes as not filled.
    TField& usuario = DataSet.FieldByName(QStringLiteral("USUARIO"));
    TField& inicio = DataSet.FieldByName(QStringLiteral("DTA_FERIAS_INI"));
    TField& fim = DataSet.FieldByName(QStringLiteral("DTA_FERIAS_FIM"));
    // A null field reads as zero, so writing back what was read turns the null into a stored zero.
    // A value the new row already had would stay unchanged.
    usuario.SetAsInteger(usuario.AsInteger());
    inicio.SetAsDateTime(inicio.AsDateTime());
    fim.SetAsDateTime(fim.AsDateTime());
}
