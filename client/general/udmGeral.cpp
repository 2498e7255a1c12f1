/*
 * Wires the client's general datasets to the application server and holds the rules that run when
 * their rows change. The constructor leads to SetaConexao, which hands out providers, parameters
 * and handlers and creates the server proxy, so later calls depend on it. Plain tables send a post
 * or delete to the server from their After handlers. Logged tables put the change and its log in
 * one transaction, and transacaoLog_ remembers which dataset opened it until it ends. Permission
 * questions are answered from cached packets tagged with their user, and small counting queries
 * share cdsAux.
 */
#include "client/general/udmGeral.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>

#include "client/general/ServicosGeral.h"
#include "client/general/TransacaoLog.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/uMensagem.h"
#include "client/session/GravacaoServidor.h"
#include "platform/data/DataPacket.h"
#include "platform/data/SqlIdentifier.h"
#include "platform/os/Browser.h"
#include "platform/os/Desktop.h"
#include "proxy/TdmGeralServerClient.h"

TdmGeral* dmGeral = nullptr;

namespace general {

// The one table of replaceable services, built on the first call. An entry may be unset, so the
// callers in this unit test it before use.
ServicosGeral& servicosGeral()
{
    static ServicosGeral servicos;
    return servicos;
}

// With no writer registered this does nothing and reports nothing: the change itself still goes
// through, but no log row is written.
void gravaLogAlteracao(TClientDataSet& ds, const QString& tabela, const QString& chave, const QString& tipo)
{
    if (const auto& grava = servicosGeral().gravaLogAlteracao)
        grava(ds, tabela, chave, tipo, -1, -1);
}

void versaoIncompativel(const QString& dll, const QString& versaoDll, const QString& versaoBD)
{
    MensagemDlg(QStringLiteral("Versão da DLL ") + dll + QLatin1Char(' ') + versaoDll +
                    QStringLiteral(" incompatível com banco versão ") + versaoBD,
                mtError, {mbOK});
    // Without a registered way to end the application, the quit is queued: it runs from the event
    // loop after the present call has returned. SetaConexao, which can get here from the
    // constructor, therefore still finishes its set-up.
    if (servicosGeral().encerraAplicacao)
        servicosGeral().encerraAplicacao();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace general

namespace {

const QString kIndiceChave = QStringLiteral("IDX_CHAVE");

// A value written into a statement as a number: whole digits only, "null" for
// a null field. False for anything else, which must not reach the SQL.
bool numeroSQL(const TField& campo, QString& literal)
{
    if (campo.IsNull()) {
        literal = QStringLiteral("null");
        return true;
    }
    // At most 18 digits, so the number always fits a signed 64-bit integer. The text is trimmed
    // before the match because `$` would also accept a final line break. " 0011 " passes as 0011,
    // while "-5", "1.5" and a blank text fail.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
    const QString texto = campo.AsString().trimmed();
    if (!digitos.match(texto).hasMatch())
        return false;
    literal = texto;
    return true;
}

}  // namespace

TdmGeral::TdmGeral(TdmConexao* conexao, TAplicacao* apl, QObject* parent) : QObject(parent), conexao_(conexao), apl_(apl)
{
    setObjectName(QStringLiteral("dmGeral"));
    criaMensagens();
    DataModuleCreate();
}

TdmGeral::~TdmGeral()
{
    liberaMensagens();
}

TdmConexao& TdmGeral::conexao() const
{
    return session::conexaoDoModulo(conexao_);
}

TAplicacao& TdmGeral::session() const
{
    return session::sessaoDoModulo(apl_);
}

TdmGeralServerClient& TdmGeral::proxy()
{
    return session::proxyDoModulo(xPbGeralSC);
}

// ---------------------------------------------------------------------------
// Creation

void TdmGeral::DataModuleCreate()
{
    SetaConexao(apl_ ? apl_ : Aplicacao);
    iPvUsuarioAnt = -1;
}

// Datasets bound under the same provider name share one provider, created at the first request.
// The map owns it and the dataset keeps a plain pointer, so an entry must stay in the map as long
// as a dataset uses it.
void TdmGeral::bind(TClientDataSet& ds, const QString& providerName)
{
    auto& p = providers_[providerName];
    if (!p)
        p = std::make_unique<TRemoteProvider>(conexao().DSProviderdmGeral, providerName);
    ds.Provider = p.get();
    ds.ProviderName = providerName;
}

// Each handler is a single slot, and a later assignment replaces the earlier one. A dataset that
// needs a different handler must get it after this call, or the standard one takes its place
// again.
void TdmGeral::bindPadrao(TClientDataSet& ds)
{
    ds.AfterPost = [this](TClientDataSet& d) { cdsPadraoAfterPost(d); };
    ds.AfterDelete = [this](TClientDataSet& d) { cdsPadraoAfterDelete(d); };
    ds.AfterCancel = [this](TClientDataSet& d) { cdsPadraoAfterCacel(d); };
    ds.OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        cdsPadraoReconcileError(d, e, k, a);
    };
}

// Registers the table name and key columns under the dataset's address, which is how logada finds
// them later. The four handlers set by bindPadrao are then replaced by versions that also look
// after the log's transaction, so bindPadrao must come first. BeforePost and BeforeDelete are
// taken here too: a table with its own checks there must set them afterwards and call the logged
// handler itself.
void TdmGeral::bindLogada(TClientDataSet& ds, const QString& tabela, const QStringList& chaves)
{
    logadas_[&ds] = {tabela, chaves};
    bindPadrao(ds);
    ds.BeforePost = [this](TClientDataSet& d) { cdsLogadoBeforePost(d); };
    ds.AfterPost = [this](TClientDataSet& d) { cdsLogadoAfterPost(d); };
    ds.AfterCancel = [this](TClientDataSet& d) { cdsLogadoAfterCancel(d); };
    ds.OnPostError = [this](TClientDataSet& d, EDatabaseError& e, TDataAction&) { cdsLogadoPostError(d, e); };
    // A change the server refused is undone with its log before the user is
    // asked anything: the question must not hold the log's transaction, and
    // with it every other user's writes, while it waits.
    ds.OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        // This also clears transacaoLog_. When ApplyUpdates returns to cdsLogadoAfterPost, the
        // check there finds no transaction of this dataset and does not try to commit what was
        // just undone.
        if (transacaoLog_ == &d)
            encerraTransacaoLog(false);
        cdsPadraoReconcileError(d, e, k, a);
    };
    ds.BeforeDelete = [this](TClientDataSet& d) { cdsLogadoBeforeDelete(d); };
    ds.AfterDelete = [this](TClientDataSet& d) { cdsLogadoAfterDelete(d); };
}

// The lookup goes by dataset, not by table, since several datasets may edit the same table:
// cdsMarca and cdsMarcaCumpas both log under GER_MARCA. A dataset that never went through
// bindLogada raises an error instead of being logged without a key.
const TdmGeral::TabelaLogada& TdmGeral::logada(TClientDataSet& ds) const
{
    const auto it = logadas_.find(&ds);
    if (it == logadas_.end())
        throw EDatabaseError(QStringLiteral("%1 não é uma tabela com registro de alterações.").arg(ds.Name));
    return it->second;
}

void TdmGeral::SetaConexao(TAplicacao* apl)
{
    Q_UNUSED(apl);
    const auto params = [](TClientDataSet& ds, TFieldType tipo, std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            ds.Params.CreateParam(tipo, QString::fromLatin1(n));
    };
    // Swaps the first three letters of the dataset's name for "dsp" and leaves the rest as it is,
    // case included: cdsUsuario asks for dspUsuario, cdslocacoes for dsplocacoes. Renaming a
    // dataset therefore changes the provider it asks for.
    const auto dsp = [](const TClientDataSet& ds) { return QStringLiteral("dsp") + ds.Name.mid(3); };

    // Start-up road, login, look-ups.
    for (TClientDataSet* ds : {&cdsDBVersao, &cdsUsuario, &cdsUsuarioCon, &cdsUsuarioConAlt, &cdsUsuarioConUsuLog,
                               &cdsUsuarioRevendaCon, &cdsGrupoCon, &cdsRevendaCon, &cdsConsulta, &cdsUsuarioConFunc,
                               &cdsMntMenu, &cdsUsuarioV, &cdsUsuarioCon1, &cdsUsuarioConfirmacaoEntrega, &cdsGerente,
                               &cdsCategoriaCli, &cdsBuscaCliente, &cdsDigitroStatus, &cdsContatosAbertos})
        bind(*ds, dsp(*ds));
    params(cdsUsuario, ftString, {"Login"});
    params(cdsUsuarioRevendaCon, ftBCD, {"Usuario"});
    cdsUsuarioRevendaCon.SetIndexFieldNames(QStringLiteral("EMPRESA;REVENDA"));
    for (TClientDataSet* ds : {&cdsUsuarioCon, &cdsUsuarioConUsuLog, &cdsUsuarioConAlt, &cdsUsuario, &cdsUsuarioV,
                               &cdsUsuarioConfirmacaoEntrega})
        ds->AfterOpen = [this](TClientDataSet& d) { cdsUsuarioConAfterOpen(d); };
    for (TClientDataSet* ds : {&cdsBuscaCliente, &cdsDigitroStatus, &cdsContatosAbertos})
        ds->AfterOpen = [this](TClientDataSet& d) { cdsBuscaClienteAfterOpen(d); };

    // Applied at once, no log.
    for (TClientDataSet* ds : {&cdsAux, &cdsDefault, &cdsGrupo, &cdsFuncao, &cdsMotivo, &cdsMotivo1, &cdsRomaneioUsuario,
                               &cdsAprovacao, &cdsAprovacoes, &cdsConAprovacao, &cdsMntAprovacao, &cdsFuncaoUsuario,
                               &cdsConsUsuario, &cdsItemEstoque, &cdsCFOP, &cdsItemRevenda, &cdsPecasPedido,
                               &cdsContatosPen, &cdsMensagem, &cdsLogErro, &cdsLogCadastro, &cdsLogItem, &cdsConPortaria,
                               &cdsCadDepartamento, &cdsConDepartamento, &cdsAgenda, &cdsRevendaEIS, &cdsServidorNFe,
                               &cdsDigitroAux, &cdsAcessoRapido, &cdsConPortariaVD, &cdsConsFornecedor, &cdsConCampanha,
                               &cdslocacoes, &cdsLogReserva, &cdsAprovAuto, &cdsRealizaChamada}) {
        bind(*ds, dsp(*ds));
        bindPadrao(*ds);
    }
    bindPadrao(cdsGrupoMenu);
    // Must stay below the loop above, which sets these handlers. Without AfterDelete, a row
    // deleted in these datasets is not sent to the server by this module and waits among the
    // dataset's pending changes.
    for (TClientDataSet* ds : {&cdsConCampanha, &cdslocacoes})
        ds->AfterDelete = nullptr;
    cdsLogReserva.AfterCancel = nullptr;
    cdsAprovAuto.AfterCancel = nullptr;
    cdsAprovAuto.AfterDelete = nullptr;
    // Takes the place of the standard handler, so cdsRealizaChamadaAfterPost has to call
    // cdsPadraoAfterPost itself to get the row to the server.
    cdsRealizaChamada.AfterPost = [this](TClientDataSet& d) { cdsRealizaChamadaAfterPost(d); };

    params(cdsDefault, ftBCD, {"Empresa", "Revenda"});
    params(cdsDefault, ftString, {"Formulario"});
    params(cdsDefault, ftBCD, {"Usuario", "Contador", "Contador1"});
    params(cdsRomaneioUsuario, ftInteger, {"Empresa", "Revenda", "Usuario"});
    params(cdsMntAprovacao, ftInteger, {"Empresa", "Revenda", "Aprovacao"});
    params(cdsAprovacao, ftInteger, {"Empresa", "Revenda", "Aprovacao"});
    params(cdsGrupoMenu, ftInteger, {"GRUPO"});
    params(cdsRevenda, ftInteger, {"EMPRESA"});

    // For cdsDepartamento this survives the registration as a logged table further down, because
    // bindLogada does not touch AfterInsert. A BeforePost set here would be lost.
    for (TClientDataSet* ds : {&cdsDepartamento, &cdsCadDepartamento, &cdsConDepartamento})
        ds->AfterInsert = [this](TClientDataSet& d) { cdsDepartamentoAfterInsert(d); };
    cdsCadDepartamento.BeforePost = [this](TClientDataSet& d) { cdsCadDepartamentoBeforePost(d); };
    cdsDocumento.AfterInsert = [this](TClientDataSet& d) { cdsDocumentoAfterInsert(d); };
    for (TClientDataSet* ds : {&cdsMotivo, &cdsMotivo1})
        ds->AfterInsert = [this](TClientDataSet& d) { cdsMotivoAfterInsert(d); };
    cdsServidorNFe.AfterInsert = [this](TClientDataSet& d) { cdsServidorNFeAfterInsert(d); };
    cdsRomaneioUsuario.BeforePost = [this](TClientDataSet& d) { cdsRomaneioUsuarioBeforePost(d); };
    cdsMntAprovacao.BeforePost = [this](TClientDataSet& d) { cdsMntAprovacaoBeforePost(d); };
    for (TClientDataSet* ds : {&cdsAprovacao, &cdsAprovacoes, &cdsConAprovacao})
        ds->BeforePost = [this](TClientDataSet& d) { cdsAprovacaoBeforePost(d); };
    cdsGrupoMenu.AfterInsert = [this](TClientDataSet& d) { cdsGrupoMenuAfterInsert(d); };
    cdsGrupoMenu.BeforeOpen = [this](TClientDataSet& d) { cdsGrupoMenuBeforeOpen(d); };
    cdsGrupo.AfterScroll = [this](TClientDataSet& d) { cdsGrupoAfterScroll(d); };

    // Change-logged registers.
    const QStringList empresaRevenda{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")};
    const QStringList codigoTributacao{QStringLiteral("EMPRESA"), QStringLiteral("CODIGO_TRIBUTACAO")};
    struct Logada {
        TClientDataSet* ds;
        const char* tabela;
        QStringList chaves;
    };
    // The order of the key columns is the order of the values in the log's key. For
    // GER_DEPARTAMENTO, EMPRESA 1, REVENDA 2 and DEPARTAMENTO 30 give "1-2-30". Reordering a list
    // would make new log rows carry a different key from those already written for the same
    // record.
    const Logada logadas[] = {
        {&cdsDepartamento, "GER_DEPARTAMENTO", empresaRevenda + QStringList{QStringLiteral("DEPARTAMENTO")}},
        {&cdsMarca, "GER_MARCA", {QStringLiteral("MARCA")}},
        {&cdsMarcaCumpas, "GER_MARCA", {QStringLiteral("MARCA")}},
        {&cdsEstado, "GER_ESTADO", {QStringLiteral("UF")}},
        {&cdsTipoVia, "GER_TIPOVIA", {QStringLiteral("TIPOVIA")}},
        {&cdsCodigoTributacao, "GER_CODIGO_TRIBUTACAO", codigoTributacao},
        {&cdsCodigoTributacaoSai, "GER_CODIGO_TRIBUTACAO", codigoTributacao},
        {&cdsCodigoTributacaoBonif, "GER_CODIGO_TRIBUTACAO", codigoTributacao},
        {&cdsCSTCBSIBS, "GER_CODIGO_TRIBUTACAO", codigoTributacao},
        {&cdsCSTIS, "GER_CODIGO_TRIBUTACAO", codigoTributacao},
        {&cdsObservacaoPadrao, "GER_OBSERVACAO_PADRAO", empresaRevenda + QStringList{QStringLiteral("OBSERVACAO_PADRAO")}},
        {&cdsImpressora, "GER_IMPRESSORA", empresaRevenda + QStringList{QStringLiteral("IMPRESSORA")}},
        {&cdsMenu, "GER_MENU", {QStringLiteral("MENU")}},
        {&cdsMntNumerador, "GER_NUMERADOR",
         empresaRevenda + QStringList{QStringLiteral("NUMERADOR"), QStringLiteral("TABELA")}},
        {&cdsICMSSimplesNac, "FAT_ICMS_SIMPLES_NACIONAL", empresaRevenda + QStringList{QStringLiteral("ANO"), QStringLiteral("MES")}},
        {&cdsDocumento, "GER_DOCUMENTO", {QStringLiteral("EMPRESA"), QStringLiteral("DOCUMENTO")}},
    };
    for (const Logada& l : logadas) {
        bind(*l.ds, dsp(*l.ds));
        bindLogada(*l.ds, QString::fromLatin1(l.tabela), l.chaves);
    }
    for (TClientDataSet* ds : {&cdsCodigoTributacao, &cdsCodigoTributacaoSai, &cdsCodigoTributacaoBonif, &cdsCSTCBSIBS, &cdsCSTIS})
        ds->OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
            cdsCodigoTributacaoReconcileError(d, e, k, a);
        };
    // These replace what bindLogada has just set, so they must follow the loop. Each runs its own
    // checks and then calls the logged handler; without that last call the menu's changes would go
    // unlogged.
    cdsMenu.BeforePost = [this](TClientDataSet& d) { cdsMenuBeforePost(d); };
    cdsMenu.BeforeDelete = [this](TClientDataSet& d) { cdsMenuBeforeDelete(d); };
    cdsMenu.IndexDefs.Add(QStringLiteral("IDX_MENU"), QStringLiteral("MENU"), ixPrimary | ixUnique);
    cdsMenu.SetIndexName(QStringLiteral("IDX_MENU"));
    // As with cdsMenu, this replaces the logged handler and calls it at its end. The delete
    // handlers of bindLogada stay in force for this table.
    cdsMntNumerador.BeforePost = [this](TClientDataSet& d) { cdsMntNumeradorBeforePost(d); };
    ligaEmpresasRevendas();

    // SQL datasets through the application server.
    for (TSQLDataSetZelt* sds : {&sdsAAux, &sdsMensagemRec, &sdsVerAprovacoes, &sdsAux}) {
        bind(*sds, sds == &sdsAux ? QStringLiteral("dspAux") : QStringLiteral("dsp") + sds->Name.mid(3));
        sds->SetSQLConnection(&conexao().SQLConnection);
        sds->SetTecnologia(tDataSnap);
    }

    // The proxy needs the DBX connection and must exist before a permission or counter call is
    // made. CriadmServer fills `versao` with the server module's version; a false answer shows the
    // message and asks the application to end, but the lines below still run.
    xPbGeralSC = std::make_unique<TdmGeralServerClient>(conexao().SQLConnection.DBXConnection());
    QString versao;
    if (!xPbGeralSC->CriadmServer(versao))
        general::versaoIncompativel(QStringLiteral("QVGeral01.dll"), versao, session().VersaoBD());
    // Marks the permission caches as holding no user, so the next question for a real user number
    // loads them afresh, even if an earlier packet is still open.
    iPvUsuarioMenu = -1;
    iPvUsuarioMenuB = -1;
    iPvUsuarioFuncao = -1;
    if (TParam* p = cdsDefault.Params.FindParam(QStringLiteral("CONTADOR1")))
        p->DataType = ftBCD;
    sPvNomeUnitAnt.clear();
    bPbNaoMostraTela = false;
}

// Tries to connect twice and answers whether either attempt worked. An exception of the data layer
// in the first attempt, including one from the version queries, leads to the second; the same in
// the second gives false. Other kinds of exception pass through to the caller.
bool TdmGeral::ConexaoOK()
{
    TAplicacao& apl = session();
    TdmConexao& con = conexao();
    // Called as the last step before each `return true`, so an attempt that fails earlier leaves
    // these globals as they were.
    const auto configuracoesGlobais = [&] {
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        RemoteServerGlobal = &con.DSProviderdmConexao;
        ConexaoSCGlobal = con.xPbConexaoSC.get();
        BancoDadosGlobal = apl.BancoDados();
    };
    // The connection settings are assigned before the connection opens. Closing and reopening
    // cdsDBVersao forces a real read, so a connection that opens but cannot deliver data also
    // counts as failed. The callbacks are created last, once both steps have worked.
    const auto abre = [&] {
        con.AtribuiConexao();
        con.SQLConnection.Open();
        cdsDBVersao.Close();
        cdsDBVersao.Open();
        TMessageCallback::CreateCallback();
        general::TMessageCallback::CreateCallback(this);
    };
    // The driver library by database kind (Oracle, InterBase, SQL Server); other kinds record none.
    const auto driver = [&](const char* oracle, const char* interbase, const char* sqlserver) {
        const QString banco = apl.BancoDados();
        const char* nome = banco == u"ORACLE" ? oracle : banco == u"INTERBASE" ? interbase : banco == u"SQLSERVER" ? sqlserver : nullptr;
        if (nome)
            apl.SetDriverBanco(QString::fromLatin1(nome));
    };
    try {
        const QString banco = apl.BancoDados();
        driver("dbexpoda40.dll", "dbexpida40.dll", "dbexpsda40.dll");
        abre();
        if (banco == u"SQLSERVER") {
            // Sets the language of this SQL Server session, which governs how date texts are read
            // and in which language the server's messages come.
            con.ExecutaDML(QStringLiteral("SET LANGUAGE 'Brazilian'"), false);
            const QString versao = con.ExecutaSQLString(QStringLiteral("select SERVERPROPERTY('productversion') VERSAO"));
            // Keeps the number before the first dot. An answer without a dot leaves the stored
            // version unchanged.
            if (versao.contains(QLatin1Char('.')))
                apl.SetVersaoSQLServer(versao.left(versao.indexOf(QLatin1Char('.'))).toInt());
        }
        if (banco == u"ORACLE") {
            const double versao = con.ExecutaSQLFloat(QStringLiteral("select substr(VERSION,1,2) VERSAO from v$instance"));
            // A test for "not zero" on a floating-point value: when the query yields nothing
            // usable as a number above zero, the stored version is kept.
            if (versao > 0.005)
                apl.SetVersaoOracle(versao);
        }
        con.tmrDatasnap.start();
        configuracoesGlobais();
        return true;
    } catch (const Exception&) {
        // Once more with the older driver libraries, without the database-specific steps.
    }
    try {
        driver("dbxora30.dll", "dbxint30.dll", "dbxmss30.dll");
        abre();
        configuracoesGlobais();
        return true;
    } catch (const Exception&) {
        // The flag silences the message only; the caller gets false either way.
        if (!bPbNaoMostraTela)
            MensagemDlg(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."), mtError, {mbOK});
        return false;
    }
}

void TdmGeral::FinalizaGeral01()
{
    proxy().FinalizaGeral01();
}

// ---------------------------------------------------------------------------
// Permissions

bool TdmGeral::PermissaoFuncao(int PUsuario, int PFuncao)
{
    // The packet is fetched again when none is open, when the user differs from the last one, or
    // when the packet is empty. A user without a single permission therefore costs a server call
    // at each question.
    if (!cdsPermissaoFuncao.Active() || cdsPermissaoFuncao.IsEmpty() || PUsuario != iPvUsuarioFuncao) {
        iPvUsuarioFuncao = PUsuario;
        const QVariant pacote = proxy().PermissaoFuncaoA(PUsuario);
        cdsPermissaoFuncao.Close();
        // The old index goes before the new packet comes in, since it belongs to the previous
        // contents. It is defined again afterwards because FindKey below searches by the active
        // index.
        cdsPermissaoFuncao.IndexDefs.Clear();
        cdsPermissaoFuncao.SetIndexName(QString());
        cdsPermissaoFuncao.SetData(TDataPacket::FromBytes(pacote.toByteArray()));
        cdsPermissaoFuncao.IndexDefs.Add(kIndiceChave, QStringLiteral("FUNCAO"));
        cdsPermissaoFuncao.SetIndexName(kIndiceChave);
    }
    // User 0 has every function, whatever the packet holds. The test stands after the loading, so
    // the cache is filled for this user as well.
    if (PUsuario == 0)
        return true;
    return cdsPermissaoFuncao.FindKey({PFuncao});
}

// Serves both PermissaoMenu overloads. Each has its own cache because FindKey needs a different
// index, but the packet is the same: when the other cache already holds this user, its data is
// copied and the server call is saved. If user 7 first asks by menu alone, cdsPermissaoMenuA comes
// from the server; a later question with Empresa and Revenda fills cdsPermissaoMenuB from it.
bool TdmGeral::permissaoMenu(TClientDataSet& cache, int& marcador, TClientDataSet& outro, int marcadorOutro,
                             const QString& campos, TIndexOptions opcoes, const QVariantList& chave)
{
    const int usuario = session().Usuario();
    if (!cache.Active() || cache.IsEmpty() || usuario != marcador) {
        // The cache is closed before the load, so if the server call fails it stays inactive and
        // the next question tries again instead of answering from the previous user's rows.
        cache.Close();
        cache.IndexDefs.Clear();
        cache.SetIndexName(QString());
        if (outro.Active() && marcadorOutro == usuario)
            cache.SetData(outro.Data());
        else
            cache.SetData(TDataPacket::FromBytes(proxy().PermissaoMenuA(usuario).toByteArray()));
        // Each cache keeps the user it holds, so a change of user reloads both.
        marcador = usuario;
        cache.IndexDefs.Add(kIndiceChave, campos, opcoes);
        cache.SetIndexName(kIndiceChave);
    }
    // Group 0 sees every menu, and the listed menus are open to everyone. The list is searched by
    // the first key value, so callers must put the menu number first in `chave`.
    if (session().GrupoUsu() == 0 || session().LstMenuSempreVisivel.contains(chave.first().toInt()))
        return true;
    return cache.FindKey(chave);
}

bool TdmGeral::PermissaoMenu(int TagMenu)
{
    // No index options here: the menu number alone may occur in several rows, one for each EMPRESA
    // and REVENDA, and a single match is enough.
    return permissaoMenu(cdsPermissaoMenuA, iPvUsuarioMenu, cdsPermissaoMenuB, iPvUsuarioMenuB, QStringLiteral("MENU"), 0, {TagMenu});
}

bool TdmGeral::PermissaoMenu(int TagMenu, int Empresa, int Revenda)
{
    return permissaoMenu(cdsPermissaoMenuB, iPvUsuarioMenuB, cdsPermissaoMenuA, iPvUsuarioMenu, QStringLiteral("MENU;EMPRESA;REVENDA"),
                         ixPrimary | ixUnique, {TagMenu, Empresa, Revenda});
}

bool TdmGeral::ValidaFuncao(int piEmpresa, int piRevenda, int piUsuario, int piFuncao)
{
    return proxy().ValidaFuncao(piEmpresa, piRevenda, piUsuario, piFuncao);
}

// Runs a query that returns one number and gives 0 when there is no row. It takes over cdsAux, so
// whatever a caller had open there is lost, and the value has to be read before the Close. The
// text is sent as it stands; callers here append nothing but numbers made with QString::number.
qint64 TdmGeral::contaPorAux(const QString& sql)
{
    cdsAux.Close();
    cdsAux.CommandText = sql;
    cdsAux.Open();
    const qint64 valor = cdsAux.IsEmpty() || cdsAux.FieldCount() == 0 ? 0 : cdsAux.Fields(0).AsLargeInt();
    cdsAux.Close();
    return valor;
}

bool TdmGeral::MenuAtivo()
{
    // Asks only whether the row exists; the menu's ATIVO column is not consulted.
    return contaPorAux(QStringLiteral("  select count(MENU)  from GER_MENU    where MENU = 56950")) > 0;
}

// ---------------------------------------------------------------------------
// Counters and pass-throughs

int TdmGeral::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo, int PIncremento)
{
    return proxy().BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, general::callbackGeral.get(), PIncremento);
}

int TdmGeral::BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                                     const QString& PCampo, int PIncremento)
{
    Q_UNUSED(PConexao);  // the server uses the transaction of this client's session
    return proxy().BuscaProximoNumeroTran(QJsonValue(QJsonValue::Null), PEmpresa, PRevenda, PTabela, PCampo, PIncremento);
}

void TdmGeral::IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita)
{
    proxy().IntervaloMsgTimer(pUsuario, pAbreMensagem, pAbreAutoriza, pAbreSolicita);
}

bool TdmGeral::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    return proxy().ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

void TdmGeral::RegistraMonitor(const QString& sPfRegistro)
{
    proxy().RegistraMonitor(sPfRegistro);
}

bool TdmGeral::MonitorAtivo()
{
    return proxy().MonitorAtivo();
}

void TdmGeral::ExecutaShell(const QString& pfComando)
{
    // No command is run here: text that is not a web address is dropped without a message, so a
    // caller cannot tell that nothing was opened.
    if (!os::isWebAddress(pfComando))
        return;
    os::openDocument(QUrl(pfComando.trimmed(), QUrl::StrictMode).toString());
}

// ---------------------------------------------------------------------------
// Shared handlers

void TdmGeral::cdsPadraoAfterPost(TClientDataSet& DataSet)
{
    session::aplicaPost(DataSet);
}

void TdmGeral::cdsPadraoAfterDelete(TClientDataSet& DataSet)
{
    session::aplicaExclusao(DataSet);
}

void TdmGeral::cdsPadraoAfterCacel(TClientDataSet& DataSet)
{
    // A cancel drops just the edit in hand. Changes posted locally that the server has not
    // accepted are still pending, and CancelUpdates drops those too, for the whole dataset and not
    // only for the current row.
    if (DataSet.ChangeCount() > 0)
        DataSet.CancelUpdates();
}

void TdmGeral::cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                       TReconcileAction& Action)
{
    conexao().cdsPadraoReconcileError(DataSet, E, UpdateKind, Action);
}

void TdmGeral::cdsCodigoTributacaoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                                 TReconcileAction& Action)
{
    // The comparison is made on the upper-cased text, so "Check" and "CHECK" are both found. In
    // that case Action keeps the value it came in with; other errors take the standard road.
    if (E.Message.toUpper().contains(QStringLiteral("CHECK"))) {
        MensagemDlg(QStringLiteral("Execute o scrip complementar da versão 2.07."), mtError, {mbOK});
        return;
    }
    cdsPadraoReconcileError(DataSet, E, UpdateKind, Action);
}

// ---------------------------------------------------------------------------
// Logged tables

void TdmGeral::abreTransacaoLog(const TClientDataSet& DataSet)
{
    // transacaoLog_ is set only when this call opened the transaction. Inside a caller's
    // transaction it stays null, and the handlers then neither commit nor roll back: the end is
    // left to the caller.
    if (general::abreTransacaoLog(conexao()))
        transacaoLog_ = &DataSet;
}

void TdmGeral::encerraTransacaoLog(bool confirma)
{
    if (!transacaoLog_)
        return;
    // Cleared before the transaction ends, so an exception from below cannot leave a stale owner
    // behind, and a second call finds nothing to do.
    transacaoLog_ = nullptr;
    QString erro;
    // The helper also returns false for a requested rollback, which is no error. Only a commit
    // that was asked for and failed is raised, with the message saved from the connection.
    if (!general::encerraTransacaoLog(conexao(), confirma, &erro) && confirma)
        throw EDatabaseError(erro);
}

// First half of a logged post: works out the kind of change ("A" for an edit, "I" for an insert)
// and the key, opens the transaction and writes the log while the row is still being edited.
// cdsLogadoAfterPost then sends the row and ends the transaction. In any other state it returns
// without log or transaction.
void TdmGeral::cdsLogadoBeforePost(TClientDataSet& DataSet)
{
    const TabelaLogada& l = logada(DataSet);
    QString tipo;
    if (DataSet.State() == dsEdit)
        tipo = QStringLiteral("A");
    else if (DataSet.State() == dsInsert)
        tipo = QStringLiteral("I");
    else
        return;
    QStringList partes;
    for (const QString& campo : l.chaves)
        partes << DataSet.FieldByName(campo).AsString();
    // A transaction left by an earlier post of this row that failed on the way.
    encerraTransacaoLog(false);
    abreTransacaoLog(DataSet);
    try {
        // If the log cannot be written, the transaction is undone and the exception goes on, which
        // stops the post: a change must not be saved without its log.
        general::gravaLogAlteracao(DataSet, l.tabela, partes.join(QLatin1Char('-')), tipo);
    } catch (...) {
        encerraTransacaoLog(false);
        throw;
    }
}

void TdmGeral::cdsLogadoAfterPost(TClientDataSet& DataSet)
{
    int erros = 0;
    try {
        // With -1 there is no limit on errors: the dataset tries all pending changes and returns
        // how many were refused, instead of stopping at the first.
        erros = DataSet.ApplyUpdates(-1);
    } catch (...) {
        if (transacaoLog_ == &DataSet)
            encerraTransacaoLog(false);
        throw;
    }
    // One refused change is enough to roll back, and the log goes with it. The condition is false
    // when a caller owns the transaction or the reconcile handler has already ended it.
    if (transacaoLog_ == &DataSet)
        encerraTransacaoLog(erros <= 0);
    // Puts the refused row back into edit so that the user can correct it and post again; that new
    // post writes a new log.
    if (erros > 0)
        DataSet.Edit();
}

// Runs when the post fails in the dataset itself. AfterPost will not follow then, so the
// transaction opened in BeforePost has to be ended here. The error is raised again with a text
// made for the user.
void TdmGeral::cdsLogadoPostError(TClientDataSet& DataSet, const EDatabaseError& E)
{
    if (transacaoLog_ == &DataSet)
        encerraTransacaoLog(false);
    throw EDatabaseError(session::textoRecusaPost(E, DataSet));
}

void TdmGeral::cdsLogadoAfterCancel(TClientDataSet& DataSet)
{
    // After a failed post the user may give up instead of correcting. The transaction is ended
    // before the pending changes are dropped, so it does not stay open on the server.
    if (transacaoLog_ == &DataSet)
        encerraTransacaoLog(false);
    cdsPadraoAfterCacel(DataSet);
}

void TdmGeral::cdsLogadoBeforeDelete(TClientDataSet& DataSet)
{
    // Once the row is deleted its fields can no longer be read from the dataset, yet the log needs
    // its key and contents. The member holds one copy for all logged tables, so it is valid only
    // until the next delete.
    cdsLcDelete = general::copiaParaExclusao(DataSet, DataSet.Name + QStringLiteral("Copia"));  // the previous copy goes
}

// Unlike a post, a delete is sent to the server first and logged afterwards, from the copy taken
// in cdsLogadoBeforeDelete. Both happen inside the transaction opened here, so a log that fails
// takes the delete back with it.
void TdmGeral::cdsLogadoAfterDelete(TClientDataSet& DataSet)
{
    const TabelaLogada& l = logada(DataSet);
    abreTransacaoLog(DataSet);
    try {
        if (DataSet.ApplyUpdates(-1) > 0) {
            if (transacaoLog_ == &DataSet)
                encerraTransacaoLog(false);
            // The row has already left the local data; dropping the pending changes brings it
            // back, so the screen again agrees with the server.
            DataSet.CancelUpdates();
            return;
        }
        if (cdsLcDelete) {
            QStringList partes;
            for (const QString& campo : l.chaves) {
                const QVariant v = cdsLcDelete->FieldByName(campo).AsVariant();
                // A null key part keeps its place as an empty text, so 1, null and 30 give "1--30"
                // and the later parts do not shift.
                partes << (v.isNull() ? QString() : v.toString());
            }
            general::gravaLogAlteracao(*cdsLcDelete, l.tabela, partes.join(QLatin1Char('-')), QStringLiteral("E"));
        }
        // If this commit fails, encerraTransacaoLog rolls back and raises the error. transacaoLog_
        // is null by then, so the handler below does not roll back twice and just passes the error
        // on.
        if (transacaoLog_ == &DataSet)
            encerraTransacaoLog(true);
    } catch (...) {
        if (transacaoLog_ == &DataSet)
            encerraTransacaoLog(false);
        throw;
    }
}

void TdmGeral::cdsMenuBeforePost(TClientDataSet& DataSet)
{
    if (TField* ativo = DataSet.FindField(QStringLiteral("ATIVO")); ativo && ativo->AsString() == u"N") {
        // Only active sub-menus stand in the way of deactivating a menu. The query comes before
        // the logged handler, so no log transaction is opened while the message waits for the
        // user.
        const qint64 filhos = contaPorAux(QStringLiteral("select count(distinct MENU) from GER_MENU where MENU_PAI = ") +
                                          QString::number(DataSet.FieldByName(QStringLiteral("MENU")).AsLargeInt()) +
                                          QStringLiteral(" and ATIVO = 'S'"));
        if (filhos > 0) {
            MensagemDlg(QStringLiteral("Este item de menu possui [%1] sub-menus. Impossível Desativá-lo").arg(filhos), mtWarning, {mbOK});
            // Cancel throws the edit away and Abort stops the post without a further message.
            // Without the Abort, the post would go on after the cancel.
            DataSet.Cancel();
            Abort();
        }
    }
    cdsLogadoBeforePost(DataSet);
}

void TdmGeral::cdsMenuBeforeDelete(TClientDataSet& DataSet)
{
    const QString menu = QString::number(DataSet.FieldByName(QStringLiteral("MENU")).AsLargeInt());
    // Each text ends in "= " so that the menu number can be appended. The checks run in this order
    // and the first count above zero ends the delete, so the user sees one reason at a time.
    // Sub-menus count here whether active or not, unlike in cdsMenuBeforePost.
    const std::pair<QString, QString> guardas[] = {
        {QStringLiteral("select count(distinct MENU) from GER_MENU where MENU_PAI = "),
         QStringLiteral("Este item de menu possui [%1] sub-menus. Impossível excluir.")},
        {QStringLiteral("select count(distinct GRUPO) from GER_GRUPO_MENU where MENU = "),
         QStringLiteral("Este item de menu está liberado para [%1] Grupos de Usuários. Impossível excluir.")},
        {QStringLiteral("select count(distinct USUARIO) from GER_USUARIO_MENU where MENU = "),
         QStringLiteral("Este item de menu está liberado para [%1] Usuários. Impossível excluir.")},
    };
    for (const auto& [sql, mensagem] : guardas) {
        const qint64 n = contaPorAux(sql + menu);
        if (n > 0) {
            MensagemDlg(mensagem.arg(n), mtWarning, {mbOK});
            Abort();
        }
    }
    // The copy for the log is taken only after the checks have passed.
    cdsLogadoBeforeDelete(DataSet);
}

// Refuses a next number that the table has already reached. It first finds out which columns the
// named table has, then reads the highest number in use, and finally goes on to the logged
// handler. The Aborts here come without a Cancel, so the row stays in edit with what the user
// typed.
void TdmGeral::cdsMntNumeradorBeforePost(TClientDataSet& DataSet)
{
    const QString tabela = DataSet.FieldByName(QStringLiteral("TABELA")).AsString().trimmed();
    const QString numerador = DataSet.FieldByName(QStringLiteral("NUMERADOR")).AsString().trimmed();
    // Both names go into the statements below: plain identifiers only.
    if (!data::isSqlIdentifier(tabela) || !data::isSqlIdentifier(numerador)) {
        MensagemDlg(QStringLiteral("Tabela [%1] ou numerador [%2] inválido: informe apenas o nome da tabela e o da coluna.")
                        .arg(tabela, numerador),
                    mtWarning, {mbOK});
        Abort();
    }
    bool temEmpresa = false, temRevenda = false, temCampo = false;
    try {
        sdsAux.Close();
        // The condition is never true, so the server returns the column list without rows; that is
        // enough for the three FindField questions.
        sdsAux.CommandText = QStringLiteral("select * from ") + tabela + QStringLiteral(" where 1 = 0");
        sdsAux.Open();
        temEmpresa = sdsAux.FindField(QStringLiteral("EMPRESA")) != nullptr;
        temRevenda = sdsAux.FindField(QStringLiteral("REVENDA")) != nullptr;
        temCampo = sdsAux.FindField(numerador) != nullptr;
        sdsAux.Close();
    } catch (const Exception&) {
        sdsAux.Close();
        // When the table cannot be queried, its columns are unknown. The check of the highest
        // number then goes ahead for GER_USUARIO alone; for other tables it is skipped and the
        // post continues.
        temCampo = tabela.toUpper() == u"GER_USUARIO";
    }
    if (temCampo) {
        const QString empresa = QString::number(session().Empresa());
        const QString revenda = QString::number(session().Revenda());
        QString sql;
        // This counter is not read from the named table and column: its highest number comes from
        // the invoices of series ECF whose transaction type is 'S'.
        if (numerador.toUpper() == u"NUMERO_CUPOM") {
            sql = QStringLiteral("select max(FMC.NUMERO_NOTA_FISCAL) NUMERO  from FAT_MOVIMENTO_CAPA FMC,        FAT_TIPO_TRANSACAO FTT  "
                                 "WHERE FMC.SERIE_NOTA_FISCAL = 'ECF'   and FMC.EMPRESA = ") +
                  empresa + QStringLiteral("   and FMC.REVENDA = ") + revenda +
                  QStringLiteral("   and FMC.TIPO_TRANSACAO = FTT.TIPO_TRANSACAO ") + QStringLiteral("   and FTT.TIPO = 'S' ");
        } else {
            sql = QStringLiteral(" select max(") + numerador + QStringLiteral(") NUMERO") + QStringLiteral(" from ") + tabela;
            // The search is narrowed by the columns that exist: with both, a session in EMPRESA 1
            // and REVENDA 2 gets "where EMPRESA = 1 and REVENDA = 2"; with EMPRESA alone, just the
            // first part; with neither, the whole table counts.
            if (temEmpresa && temRevenda)
                sql += QStringLiteral(" where EMPRESA = ") + empresa + QStringLiteral("   and REVENDA = ") + revenda;
            else if (temEmpresa)
                sql += QStringLiteral(" where EMPRESA = ") + empresa;
        }
        sdsAux.Close();
        sdsAux.CommandText = sql;
        sdsAux.Open();
        if (!sdsAux.IsEmpty()) {
            const qint64 maior = sdsAux.FieldByName(QStringLiteral("NUMERO")).AsLargeInt();
            // Closed before the message, because Abort leaves the method and the Close further
            // down would not be reached.
            sdsAux.Close();
            // The next number must be above the highest one used: with 120 in the table, 120 is
            // refused and 121 passes. Equality counts as refused because that number would be
            // given out a second time.
            if (maior >= DataSet.FieldByName(QStringLiteral("PROXIMO_NUMERO")).AsLargeInt()) {
                MensagemDlg(QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela").arg(maior), mtWarning, {mbOK});
                Abort();
            }
        }
        sdsAux.Close();
    }
    cdsLogadoBeforePost(DataSet);
}

// ---------------------------------------------------------------------------
// Other handlers

QString TdmGeral::EnviaPdfNFePadrao()
{
    // The default follows the setting of the session's own EMPRESA and REVENDA. A missing row and
    // a value other than 'S' both give "N".
    const QString valor = contaPorAux(QStringLiteral("select count(*) from GER_REVENDA where EMPRESA = ") +
                                      QString::number(session().Empresa()) + QStringLiteral(" and REVENDA = ") +
                                      QString::number(session().Revenda()) + QStringLiteral(" and NFE_ENVIA_PDF = 'S'")) > 0
                              ? QStringLiteral("S")
                              : QStringLiteral("N");
    return valor;
}

void TdmGeral::cdsDepartamentoAfterInsert(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("COBRA_TAXA")).SetAsString(QStringLiteral("N"));
    // Costs a query at each inserted row and goes through cdsAux, so a result open there is closed
    // by starting a new department.
    DataSet.FieldByName(QStringLiteral("NFE_ENVIA_PDF")).SetAsString(EnviaPdfNFePadrao());
}

void TdmGeral::cdsCadDepartamentoBeforePost(TClientDataSet& DataSet)
{
    TField& modalidade = DataSet.FieldByName(QStringLiteral("MODALIDADE"));
    // Filled at post time and only when null, so a value chosen by the user is kept.
    if (modalidade.IsNull())
        modalidade.SetAsString(QStringLiteral("V"));
}

void TdmGeral::cdsDocumentoAfterInsert(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(session().Empresa());
    DataSet.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("C"));
}

void TdmGeral::cdsMotivoAfterInsert(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("TIPO_MOTIVO")).SetAsString(QStringLiteral("T"));
}

void TdmGeral::cdsServidorNFeAfterInsert(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("CRIADO")).SetAsString(QStringLiteral("N"));
    DataSet.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("N"));
}

namespace {

// Each named field that is null takes the integer value of the parameter beside it.
void nulosDosParametros(TClientDataSet& campos, const TClientDataSet& parametros,
                        std::initializer_list<std::pair<const char*, const char*>> pares)
{
    // Values already present are left alone. Both names must exist in their dataset, as they are
    // fetched with the ByName calls and not tested for null.
    for (const auto& [campo, parametro] : pares) {
        TField& f = campos.FieldByName(QString::fromLatin1(campo));
        if (f.IsNull())
            f.SetAsInteger(parametros.Params.ParamByName(QString::fromLatin1(parametro)).AsInteger());
    }
}

}  // namespace

void TdmGeral::cdsRomaneioUsuarioBeforePost(TClientDataSet& DataSet)
{
    // The dataset is both target and source: a new row inherits the values its own query was
    // opened with. Opened for Empresa 1, Revenda 2 and Usuario 7, a row posted with USUARIO blank
    // gets 7, and so belongs to the set on screen.
    nulosDosParametros(DataSet, DataSet, {{"EMPRESA", "Empresa"}, {"REVENDA", "Revenda"}, {"USUARIO", "Usuario"}});
}

void TdmGeral::cdsMntAprovacaoBeforePost(TClientDataSet& DataSet)
{
    nulosDosParametros(DataSet, DataSet, {{"EMPRESA", "Empresa"}, {"REVENDA", "Revenda"}, {"APROVACAO", "Aprovacao"}});
}

void TdmGeral::cdsAprovacaoBeforePost(TClientDataSet& DataSet)
{
    Q_UNUSED(DataSet);  // also bound to cdsAprovacoes and cdsConAprovacao: always fills cdsAprovacao
    nulosDosParametros(cdsAprovacao, cdsAprovacao, {{"EMPRESA", "Empresa"}, {"REVENDA", "Revenda"}, {"APROVACAO", "Aprovacao"}});
    TField& inclusao = cdsAprovacao.FieldByName(QStringLiteral("DTA_INCLUSAO"));
    if (inclusao.IsNull())
        inclusao.SetAsDateTime(Date());
}

void TdmGeral::cdsGrupoMenuAfterInsert(TClientDataSet& DataSet)
{
    // Ties the new row to the group the cursor of cdsGrupo stands on, so that cursor must be on
    // the right group before the insert.
    DataSet.FieldByName(QStringLiteral("GRUPO")).SetAsVariant(cdsGrupo.FieldByName(QStringLiteral("GRUPO")).AsVariant());
}

void TdmGeral::cdsRealizaChamadaAfterPost(TClientDataSet& DataSet)
{
    // The call is saved first. What follows only copies the phone number into the customer's
    // record, and leaving early there does not undo the saved row.
    cdsPadraoAfterPost(DataSet);
    if (!bPbIntegracaoTelefonia)
        return;
    const bool fisica = DataSet.FieldByName(QStringLiteral("FISJUR")).AsString() == u"F";
    const QString tabela = fisica ? QStringLiteral("FAT_PESSOA_FISICA") : QStringLiteral("FAT_PESSOA_JURIDICA");
    QString ddd, fone, cliente;
    // The three values go into the statement as text, so each must pass numeroSQL. A null area
    // code or phone is accepted and clears the column, but a null customer is refused: "CLIENTE =
    // null" matches no row in SQL.
    if (!numeroSQL(DataSet.FieldByName(QStringLiteral("DDD_PESSOA")), ddd) ||
        !numeroSQL(DataSet.FieldByName(QStringLiteral("FONE_PESSOA")), fone) ||
        !numeroSQL(DataSet.FieldByName(QStringLiteral("CLIENTE")), cliente) || cliente == u"null") {
        MensagemDlg(QStringLiteral("Telefone não atualizado no cadastro do cliente: DDD, telefone e cliente devem ser numéricos."),
                    mtWarning, {mbOK});
        return;
    }
    // Individuals and companies keep the phone in differently named columns. For FISJUR "F" with
    // area code 11 and phone 5550123 the text sets DDD_COMERCIAL = 11 and TELEFONE_COMERCIAL =
    // 5550123; any other FISJUR fills the LOCADOR columns instead.
    QString partes;
    if (fisica)
        partes = (ddd == u"null" ? QStringLiteral(" DDD_COMERCIAL = null") : QStringLiteral(" DDD_COMERCIAL = ") + ddd) +
                 QStringLiteral(", ") +
                 (fone == u"null" ? QStringLiteral(" TELEFONE_COMERCIAL = null ") : QStringLiteral(" TELEFONE_COMERCIAL = ") + fone);
    else
        partes = (ddd == u"null" ? QStringLiteral(" DDD_LOCADOR = null ") : QStringLiteral(" DDD_LOCADOR = ") + ddd) +
                 QStringLiteral(", ") +
                 (fone == u"null" ? QStringLiteral(" TELEFONE_LOCADOR = null ") : QStringLiteral(" TELEFONE_LOCADOR = ") + fone);
    conexao().ExecutaDML(QStringLiteral(" update ") + tabela + QStringLiteral(" set ") + partes + QStringLiteral(" where CLIENTE = ") +
                             cliente,
                         false);
}

void TdmGeral::cdsGrupoAfterScroll(TClientDataSet& DataSet)
{
    // The parameter takes effect when the query opens, so the menu list is closed, given the new
    // group and opened again. Each move of the cursor in cdsGrupo thus costs one query.
    cdsGrupoMenu.Close();
    cdsGrupoMenu.Params.ParamByName(QStringLiteral("GRUPO")).Value = DataSet.FieldByName(QStringLiteral("GRUPO")).AsVariant();
    cdsGrupoMenu.Open();
}

void TdmGeral::cdsGrupoMenuBeforeOpen(TClientDataSet& DataSet)
{
    // Lets cdsGrupoMenu be opened directly, without a scroll before it: the group list is opened
    // if needed and its current row supplies the parameter.
    if (!cdsGrupo.Active())
        cdsGrupo.Open();
    DataSet.Params.ParamByName(QStringLiteral("GRUPO")).Value = cdsGrupo.FieldByName(QStringLiteral("GRUPO")).AsVariant();
}

void TdmGeral::cdsUsuarioConAfterOpen(TClientDataSet& DataSet)
{
    // The handler serves several queries, so the column is looked up with FindField and its
    // absence is accepted.
    if (TField* usuario = DataSet.FindField(QStringLiteral("USUARIO")))
        usuario->SetDisplayWidth(7);
}

void TdmGeral::cdsBuscaClienteAfterOpen(TClientDataSet& DataSet)
{
    // Edits made to these results are not recorded as pending changes, so there is nothing to send
    // to the server or to cancel. It is set after opening, when the data is already in place.
    DataSet.SetLogChanges(false);
}
