/*
 * Answers a client session's calls for datasets, menu and function permissions, counters, login
 * data, stock movements and fiscal operation codes, largely with SQL on the session's own
 * connection. StandardProviders ties each dataset name to a query, or leaves the text to the
 * client, and names the table and key for changes where they are fixed; posted changes come in
 * through AS_ApplyUpdates and go on to providers_. The methods with their own SQL bind values by
 * position and turn database errors into EServerError. The settings are read-only and may be
 * shared between modules, while the login company, monitor lines and system log lines stay in the
 * module's memory.
 */
#include "server/modules/TdmGeralServer.h"

#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/net/ProviderPacket.h"
#include "server/core/AppServer.h"
#include "server/core/Session.h"

#include <cmath>

namespace server {

namespace {

// Builds a parameter without a name, to be matched to the ? marks by position. A value the
// statement needs twice must therefore be listed twice, in the order of the marks.
SqlParam valorSql(const QVariant& v)
{
    return {QString(), v};
}

// The numerator rows call their counter column NUMERADOR; the store keeps it in CAMPO.
void renameField(net::Delta& delta, const QString& from, const QString& to)
{
    // The column is named in three places: each row's old values, its new values and the delta's
    // field list. All must change together, or the delta would mix two names for one column. Rows
    // that don't carry the field are left as they are.
    for (net::DeltaRow& row : delta.rows)
        for (QVariantMap* values : {&row.oldValues, &row.newValues})
            if (values->contains(from))
                values->insert(to, values->take(from));
    // The field list is renamed even when no row holds a value under the old name.
    for (net::DeltaField& f : delta.fields)
        if (f.name == from)
            f.name = to;
}

}  // namespace

// Each key falls back to the member's current value, so a key missing from the settings keeps the
// default, or whatever an earlier load put there.
void GeralServerSettings::load(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Geral"));
    versaoDll = settings.value(QStringLiteral("VersaoDll"), versaoDll).toString();
    compativel = settings.value(QStringLiteral("Compativel"), compativel).toBool();
    monitorSQL = settings.value(QStringLiteral("MonitorSQL"), monitorSQL).toBool();
    settings.endGroup();
}

// The settings pointer is moved into the module, which shares ownership of the object and can't
// change it through this const pointer.
TdmGeralServer::TdmGeralServer(Session& session, std::shared_ptr<const GeralServerSettings> settings)
    : WithProviders(session, StandardProviders(), {}), settings_(std::move(settings)), counters_(session)
{
    // A null pointer is replaced by default settings here, once, because CriadmServer and the
    // monitor methods use settings_ without checking it.
    if (!settings_)
        settings_ = std::make_shared<GeralServerSettings>();
}

// Builds the list of datasets the constructor hands to WithProviders. An entry gives the name, the
// select text, the table changed, its key columns and whether changes are accepted. The two
// helpers below fill in the usual shapes; entries that fit neither are added by hand.
ProviderRegistry TdmGeralServer::StandardProviders()
{
    ProviderRegistry r;
    // A provider over one table: its rows (optionally restricted), changes
    // applied by its key.
    const auto table = [&](const char* name, const char* tabela, const char* chave, const char* filtro = "") {
        // The filter is appended directly after the table name, so it must begin with a space. The
        // key text is split at the semicolons: "EMPRESA;REVENDA" gives two columns. Skipping empty
        // parts makes an empty key text give an empty list, not one column with an empty name.
        r.add({QString::fromLatin1(name), QStringLiteral("select * from %1%2").arg(QLatin1String(tabela), QLatin1String(filtro)),
               QString::fromLatin1(tabela), QString::fromLatin1(chave).split(QLatin1Char(';'), Qt::SkipEmptyParts), true});
    };
    const auto readOnly = [&](const char* name, const char* sql) {
        r.add({QString::fromLatin1(name), QString::fromLatin1(sql), {}, {}, false});
    };
    // The named parameters narrow the read to one company, dealership, form, user and counter.
    // Those same five columns form the key, so a read brings the row that a later change
    // addresses.
    table("dspDefault", "GER_DEFAULT_FORMULARIO", "EMPRESA;REVENDA;FORMULARIO;USUARIO;CONTADOR",
          " where EMPRESA = :Empresa and REVENDA = :Revenda and FORMULARIO = :Formulario and USUARIO = :Usuario"
          " and CONTADOR = :Contador");
    readOnly("dspDBVersao", "select * from GER_DBVERSAO");

    // Users, groups, companies and dealerships.
    readOnly("dspUsuario", "select * from GER_USUARIO where LOGIN = :Login");
    for (const char* name : {"dspUsuarioCon", "dspUsuarioCon1", "dspUsuarioConFunc", "dspUsuarioV", "dspUsuarioConfirmacaoEntrega"})
        readOnly(name, "select * from GER_USUARIO order by USUARIO");
    readOnly("dspGerente", "select * from GER_USUARIO where STATUS = 'G' order by USUARIO");
    // The user list of the password change and the mail options, never the
    // stored passwords; the options write the interval back by the user's key.
    r.add({QStringLiteral("dspUsuarioConAlt"),
           QStringLiteral("select NOME, USUARIO, DTA_ULT_TROCA_SENHA, INTERVALO_MSG from GER_USUARIO where USUARIO >= 0 order by NOME"),
           QStringLiteral("GER_USUARIO"), {QStringLiteral("USUARIO")}, true});
    table("dspUsuarioConUsuLog", "GER_USUARIO", "USUARIO", " order by USUARIO");
    table("dspConsUsuario", "GER_USUARIO", "USUARIO", " order by USUARIO");
    readOnly("dspUsuarioRevendaCon", "select * from GER_USUARIO_REVENDA where USUARIO = :Usuario order by EMPRESA, REVENDA");
    table("dspEmpresa", "GER_EMPRESA", "EMPRESA", " order by EMPRESA");
    // Lists the dealerships of one company, whereas dspRevendaAtual below reads a single
    // dealership. Both write to GER_REVENDA by the same key, so a change to that key must be made
    // in both entries.
    table("dspRevenda", "GER_REVENDA", "EMPRESA;REVENDA", " where EMPRESA = :EMPRESA order by REVENDA");
    // Company and dealership records.
    table("dspRevendaAtual", "GER_REVENDA", "EMPRESA;REVENDA", " where EMPRESA = :Empresa and REVENDA = :Revenda");
    readOnly("dspRevendaCon", "select * from GER_REVENDA order by EMPRESA, REVENDA");
    table("dspGrupo", "GER_GRUPO", "GRUPO", " order by GRUPO");
    readOnly("dspGrupoCon", "select * from GER_GRUPO order by GRUPO");
    table("dspFuncao", "GER_FUNCAO", "FUNCAO", " order by FUNCAO");
    table("dspFuncaoUsuario", "GER_FUNCAO_USUARIO", "USUARIO;FUNCAO", " order by USUARIO, FUNCAO");

    // Change-logged registers.
    table("dspMenu", "GER_MENU", "MENU", " order by MENU");
    readOnly("dspMntMenu", "select * from GER_MENU order by MENU");
    // The counter store keeps the counter column in CAMPO; the register calls it NUMERADOR.
    r.add({QStringLiteral("dspMntNumerador"),
           QStringLiteral("select EMPRESA, REVENDA, TABELA, CAMPO NUMERADOR, PROXIMO_NUMERO from GER_NUMERADOR "
                          "order by EMPRESA, REVENDA, TABELA, CAMPO"),
           QStringLiteral("GER_NUMERADOR"), {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("TABELA"),
                                             QStringLiteral("CAMPO")},
           true});
    // The three names are separate datasets over the same rows, so a change posted through one
    // shows up in the next read of the others.
    for (const char* name : {"dspDepartamento", "dspCadDepartamento", "dspConDepartamento"})
        table(name, "GER_DEPARTAMENTO", "EMPRESA;REVENDA;DEPARTAMENTO", " order by EMPRESA, REVENDA, DEPARTAMENTO");
    table("dspMarca", "GER_MARCA", "MARCA", " order by MARCA");
    table("dspMarcaCumpas", "GER_MARCA", "MARCA", " order by MARCA");
    table("dspEstado", "GER_ESTADO", "UF", " order by UF");
    table("dspTipoVia", "GER_TIPOVIA", "TIPOVIA", " order by TIPOVIA");
    // Five names for one table with the same key and order. None of them filters, so each returns
    // the whole table, not a subset suggested by its name.
    for (const char* name : {"dspCodigoTributacao", "dspCodigoTributacaoSai", "dspCodigoTributacaoBonif", "dspCSTCBSIBS", "dspCSTIS"})
        table(name, "GER_CODIGO_TRIBUTACAO", "EMPRESA;CODIGO_TRIBUTACAO", " order by EMPRESA, CODIGO_TRIBUTACAO");
    table("dspObservacaoPadrao", "GER_OBSERVACAO_PADRAO", "EMPRESA;REVENDA;OBSERVACAO_PADRAO");
    table("dspImpressora", "GER_IMPRESSORA", "EMPRESA;REVENDA;IMPRESSORA", " order by EMPRESA, REVENDA, IMPRESSORA");
    table("dspICMSSimplesNac", "FAT_ICMS_SIMPLES_NACIONAL", "EMPRESA;REVENDA;ANO;MES");
    table("dspDocumento", "GER_DOCUMENTO", "EMPRESA;DOCUMENTO");

    // Logs, mail and stock items.
    table("dspLogCadastro", "GER_LOG_CADASTROS", "");
    table("dspLogItem", "GER_LOG_CADASTROS_ITENS", "");
    table("dspMensagem", "GER_MENSAGEM", "");
    table("dspItemEstoque", "PEC_ITEM_ESTOQUE", "EMPRESA;ITEM_ESTOQUE");

    // The client's own text: read, and the datasets that post write back to the
    // table the text names (identified by every original value).
    for (const char* name : {"dspAux", "dspAAux", "dspMotivo", "dspMotivo1", "dspRomaneioUsuario", "dspAprovacao", "dspAprovacoes",
                             "dspConAprovacao", "dspMntAprovacao", "dspAprovAuto", "dspCFOP", "dspItemRevenda", "dspPecasPedido",
                             "dspContatosPen", "dspConPortaria", "dspConPortariaVD", "dspAgenda", "dspRevendaEIS", "dspServidorNFe",
                             "dspDigitroAux", "dspAcessoRapido", "dspConsFornecedor", "dspConCampanha", "dsplocacoes",
                             "dspLogReserva", "dspRealizaChamada", "dspLogErro"})
        r.add({QString::fromLatin1(name), {}, {}, {}, true});
    // These also run on the client's text, but are registered as not accepting changes. Moving a
    // name between the two lists changes whether its posts are taken.
    for (const char* name : {"dspConsulta", "dspPreparaCampos", "dspMensagemRec", "dspVerAprovacoes", "dspCategoriaCli",
                             "dspBuscaCliente", "dspDigitroStatus", "dspContatosAbertos"})
        r.add({QString::fromLatin1(name), {}, {}, {}, false});
    return r;
}

// Shortcut to the session's connection, shared by the queries and updates of this module.
SqlSession& TdmGeralServer::sql()
{
    return session().sql();
}

// Both answers come straight from the settings: the version text through pVersaoDll, the
// compatibility flag as the result. The text passed in is overwritten, not compared.
bool TdmGeralServer::CriadmServer(QString& pVersaoDll)
{
    pVersaoDll = settings_->versaoDll;
    return settings_->compativel;
}

// Only the providers are told to forget; the login company, the monitor lines and the system log
// lines remain.
void TdmGeralServer::FinalizaGeral01()
{
    providers_.forget();
}

void TdmGeralServer::FechaSds(const QString& pNomeSds)
{
    Q_UNUSED(pNomeSds);  // queries are read whole; no cursor stays open between calls
}

// ---- permissions ----------------------------------------------------------------------

QVariant TdmGeralServer::PermissaoFuncaoA(int PUsuario)
{
    // A database error is passed on as an EServerError with the same text, the pattern of the
    // query methods below. Exceptions of other types go through unchanged.
    try {
        return recordsPacket(sql(), QStringLiteral("select FUNCAO from GER_FUNCAO_USUARIO where USUARIO = ? order by FUNCAO"),
                             {valorSql(PUsuario)}, -1, nullptr);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// Joins two sources: menus granted to the user, which carry their own company and dealership, and
// menus of the user's group, repeated for each dealership where the user is active. With group
// menus 10 and 20 and active dealerships 1/1 and 1/2 the second half gives four rows. The union
// drops duplicates, so a direct grant of menu 10 at 1/1 adds no fifth row. A null ATIVO counts as
// active.
QVariant TdmGeralServer::PermissaoMenuA(int pUsuario)
{
    try {
        // The user number is bound twice, once for each half of the union. The final order goes by
        // column position because it applies to the joined result.
        return recordsPacket(
            sql(),
            QStringLiteral("select GUM.MENU, GUM.EMPRESA, GUM.REVENDA from GER_USUARIO_MENU GUM where GUM.USUARIO = ? "
                           "union "
                           "select GGM.MENU, GUR.EMPRESA, GUR.REVENDA from GER_GRUPO_MENU GGM, GER_USUARIO GUS, GER_USUARIO_REVENDA GUR "
                           "where GUS.USUARIO = ? and GGM.GRUPO = GUS.GRUPO and GUR.USUARIO = GUS.USUARIO "
                           "and coalesce(GUR.ATIVO, 'S') = 'S' "
                           "order by 1, 2, 3"),
            {valorSql(pUsuario), valorSql(pUsuario)}, -1, nullptr);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// Tells whether an active user holds a function, optionally at a given place. Company 0 skips the
// dealership test altogether, whatever iPfRevenda holds; dealership 0 accepts any active
// dealership of the given company. User 0 gets true before any query is run.
bool TdmGeralServer::ValidaFuncao(int iPfEmpresa, int iPfRevenda, int iPfUsuario, int iPfFuncao)
{
    if (iPfUsuario == 0)
        return true;
    try {
        // Company and dealership are each bound twice: first for the comparison with 0 that
        // switches the test off, then for the comparison with the column. Changing the text means
        // keeping this list in step with the marks.
        const SqlRows rows = sql().query(
            QStringLiteral("select count(*) from GER_FUNCAO_USUARIO GFU, GER_USUARIO GUS "
                           "where GFU.USUARIO = ? and GFU.FUNCAO = ? and GUS.USUARIO = GFU.USUARIO "
                           "and coalesce(GUS.ATIVO, 'S') = 'S' "
                           "and (? = 0 or exists (select 1 from GER_USUARIO_REVENDA GUR where GUR.USUARIO = GFU.USUARIO "
                           "and GUR.EMPRESA = ? and (? = 0 or GUR.REVENDA = ?) and coalesce(GUR.ATIVO, 'S') = 'S'))"),
            {valorSql(iPfUsuario), valorSql(iPfFuncao), valorSql(iPfEmpresa), valorSql(iPfEmpresa), valorSql(iPfRevenda), valorSql(iPfRevenda)});
        // value(0) yields an empty value when a row or column is absent, which converts to 0 and
        // so to false.
        return rows.rows.value(0).value(0).toLongLong() > 0;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// ---- counters ---------------------------------------------------------------------------

int TdmGeralServer::nextNumber(SqlSession* on, int empresa, int revenda, const QString& tabela, const QString& campo, int incremento)
{
    // Table and field names are trimmed and upper-cased, so " ger_menu " and "GER_MENU" draw from
    // the same counter.
    const CounterKey key{empresa, revenda, tabela.trimmed().toUpper(), campo.trimmed().toUpper()};
    try {
        // The pointer serves only as a switch: null takes counters_.next, anything else
        // counters_.nextInSession. The session itself is the one counters_ was built with, not the
        // one passed here. The result is narrowed to int.
        return int(on ? counters_.nextInSession(key, incremento) : counters_.next(key, incremento));
    } catch (const Exception& e) {
        // Catches the wider Exception, not just EDatabaseError, so other failures of the counter
        // that derive from it also reach the client as EServerError.
        throw EServerError(e.Message);
    }
}

// Passing null makes nextNumber use counters_.next, where BuscaProximoNumeroTran takes the path
// inside the session.
int TdmGeralServer::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                                       const CallbackRef& cbPfMensagem, int PIncremento)
{
    Q_UNUSED(cbPfMensagem);  // the stand-in has nothing to ask while it counts
    return nextNumber(nullptr, PEmpresa, PRevenda, PTabela, PCampo, PIncremento);
}

// The non-null pointer makes nextNumber take the in-session path, so the number is drawn on the
// session's own connection.
int TdmGeralServer::BuscaProximoNumeroTran(const QJsonValue& PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                                           const QString& PCampo, int PIncremento)
{
    Q_UNUSED(PConexao);  // always null: the session's own connection is meant
    return nextNumber(&sql(), PEmpresa, PRevenda, PTabela, PCampo, PIncremento);
}

// ---- messages and monitor -----------------------------------------------------------------

void TdmGeralServer::IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita)
{
    try {
        // Counts the messages addressed to the user whose SITUACAO is still 'N'; a single one is
        // enough to set pAbreMensagem. The messages are not changed, so the next call answers the
        // same until something else alters them.
        const SqlRows rows = sql().query(QStringLiteral("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = ? and SITUACAO = 'N'"),
                                         {valorSql(pUsuario)});
        pAbreMensagem = rows.rows.value(0).value(0).toLongLong() > 0;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
    // The stand-in keeps no approval requests.
    pAbreAutoriza = false;
    // Both flags are written explicitly, so values the caller passed in never come back as an
    // answer.
    pAbreSolicita = false;
}

// Lines are kept in memory in the order received, and only while the monitor setting is on;
// otherwise the text is dropped.
void TdmGeralServer::RegistraMonitor(const QString& sPfRegistro)
{
    if (settings_->monitorSQL)
        linhasMonitor_ << sPfRegistro;
}

bool TdmGeralServer::MonitorAtivo()
{
    return settings_->monitorSQL;
}

// ---- login support -----------------------------------------------------------------------

QString TdmGeralServer::DataBD()
{
    // The time comes from the server's clock through Now(); no query is sent to the database.
    return DateTimeToStr(Now());
}

// Starts from the server's clock, shifts it by the session's hour difference if FusoHorario is
// set, and, unless DataBanco asks for the clock's own date, puts the session's processing date in
// place of the day. The time of day is kept in both cases. Without a processing date the clock's
// date stands.
QString TdmGeralServer::DataHoraBD(bool DataBanco, bool FusoHorario)
{
    // The unshifted time is kept apart so that the day change caused by the hour shift can be
    // worked out later.
    const double banco = Now();
    double valor = banco;
    // Date values count in days, so an hour is 1/24. A session without the value gives 0 and no
    // shift.
    if (FusoHorario)
        valor += session().values.value(QStringLiteral("QtdHorasDifServidor")).toInt() / 24.0;
    if (!DataBanco) {
        const QString processamento = session().values.value(QStringLiteral("DataProcessamento")).toString().trimmed();
        if (!processamento.isEmpty()) {
            try {
                // Days gained or lost by the hour shift must also move the processing date. At
                // 23:00 with 2 hours added the time is 01:00 of the next day, so dias is 1 and the
                // result is 01:00 on the day after the processing date. At 01:00 with 2 hours
                // taken off dias is -1.
                const double dias = std::floor(valor) - std::floor(banco);
                // The floor drops any time written in the processing date, and the last term adds
                // back the shifted time of day.
                valor = std::floor(double(StrToDateTime(processamento))) + dias + (valor - std::floor(valor));
            } catch (const EConvertError& e) {
                throw EServerError(e.Message);
            }
        }
    }
    return DateTimeToStr(valor);
}

// Fills in what the client needs after login: salesman, department and mechanic numbers and the
// dealership's brand type. It also records the user's IP. pRamalUsuario and pModalidade go back as
// they came.
void TdmGeralServer::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                                      QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario,
                                      int& pDepartamentoUsuario, int& pMecanicoUsuario)
{
    Q_UNUSED(pRamalUsuario);
    Q_UNUSED(pModalidade);
    // Set before the queries, so the login company and dealership are held even if one of the
    // queries fails.
    empresaLogin_ = pEmpresa;
    revendaLogin_ = pRevenda;
    // One list serves two queries, since both compare company, dealership and user in this order.
    const SqlParams onde = {valorSql(pEmpresa), valorSql(pRevenda), valorSql(pUsuario)};
    try {
        const SqlRows vendedor = sql().query(
            QStringLiteral("select VENDEDOR, DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = ? and REVENDA = ? and USUARIO = ? "
                           "order by VENDEDOR"),
            onde);
        // A user with several salesman rows gets the lowest VENDEDOR, thanks to the query's order;
        // one without a row gets 0. The department is read from the same row, so the two values
        // belong together.
        pVendedorUsuario = vendedor.rows.isEmpty() ? 0 : vendedor.rows.first().value(0).toInt();
        pDepartamentoUsuario = vendedor.rows.isEmpty() ? 0 : vendedor.rows.first().value(1).toInt();
        const SqlRows mecanico = sql().query(
            QStringLiteral("select MECANICO from OFI_MECANICO where EMPRESA = ? and REVENDA = ? and USUARIO = ? order by MECANICO"),
            onde);
        pMecanicoUsuario = mecanico.rows.isEmpty() ? 0 : mecanico.rows.first().value(0).toInt();
        const SqlRows revenda = sql().query(QStringLiteral("select TIPO_MARCA from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
                                            {valorSql(pEmpresa), valorSql(pRevenda)});
        // Unlike the numbers above, pTipoMarca keeps the caller's value when the dealership has no
        // row.
        if (!revenda.rows.isEmpty())
            pTipoMarca = revenda.rows.first().value(0).toString();
        // Runs last, so the IP is written only once all the lookups have succeeded.
        sql().execute(QStringLiteral("update GER_USUARIO set IP = ? where USUARIO = ?"), {valorSql(pIP), valorSql(pUsuario)});
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// Checks a user's password through the session server's login throttle, which receives the
// comparison as a function. True means the throttle reported the attempt as accepted; a rejected
// guess gives false and a throttled one an error.
bool TdmGeralServer::ValidaSenhaUsuario(int PUsuario, const QString& PSenha)
{
    if (PSenha.isEmpty())
        return false;  // nothing compared: nothing to learn from the answer
    // Guesses are slowed per address and user, and across the address's users;
    // a refused guess is logged.
    Session& s = session();
    // The attempt is labelled with the method name and the user number as text, and perUser is
    // then set on it before the check.
    LoginThrottle::Attempt attempt = s.passwordAttempt(QStringLiteral("ValidaSenhaUsuario"), QString::number(PUsuario));
    attempt.perUser = true;
    const auto r = s.server().loginThrottle().check(attempt, [&] {
        try {
            // The comparison succeeds only if the user exists, BLOQUEADO is not 'S' and the
            // password matches. An unknown user, a blocked one and a wrong password all yield the
            // same false, so the result doesn't tell them apart.
            const SqlRows rows =
                sql().query(QStringLiteral("select SENHA, BLOQUEADO from GER_USUARIO where USUARIO = ?"), {valorSql(PUsuario)});
            return !rows.rows.isEmpty() && rows.rows.first().value(1).toString().trimmed() != u"S" &&
                   sameSecret(rows.rows.first().value(0).toString(), PSenha);
        } catch (const EDatabaseError& e) {
            throw EServerError(e.Message);
        }
    });
    // Throttling is raised as an error carrying the waiting time, so that it isn't mistaken for a
    // wrong password.
    if (r.outcome == LoginThrottle::Outcome::Throttled)
        throw EServerError(Session::tooManyAttempts(r.retryAfterMs));
    return r.outcome == LoginThrottle::Outcome::Accepted;
}

// Adds calendar days, with no allowance for weekends or holidays: 30 January plus 3 gives 2
// February. A negative NroDias goes back. Text that can't be read as a date ends in an
// EServerError.
QString TdmGeralServer::CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QString& DataBase)
{
    Q_UNUSED(Empresa);
    Q_UNUSED(Revenda);
    try {
        return DateTimeToStr(IncDay(StrToDateTime(DataBase), NroDias));
    } catch (const EConvertError& e) {
        throw EServerError(e.Message);
    }
}

// The entry is appended to a list in memory during the call itself; no table is written and no
// work is left for later.
void TdmGeralServer::GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                                      const QString& PDescricao)
{
    linhasSisLog_.append({PEmpresa, PRevenda, PUsuario, PProcesso, POperacao, PSeveridade, PDescricao});
}

// ---- stock --------------------------------------------------------------------------------

double TdmGeralServer::MovimentaItem(const QJsonValue& PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                                     const QString& PCampo, const QString& Opcao, double Quantidade, bool UsaTransacao)
{
    Q_UNUSED(PConexao);
    Q_UNUSED(Opcao);
    Q_UNUSED(UsaTransacao);
    // The columns that may be moved. The one found here is put into the update text, so a new
    // movable column has to be added to this list first.
    static const QStringList movable = {QStringLiteral("QTD_ESTOQUE"), QStringLiteral("QTD_RESERVADA"),
                                        QStringLiteral("QTD_PERTENCE_TERCEIROS"), QStringLiteral("QTD_ENTREGA_FUTURA"),
                                        QStringLiteral("QTD_VENDA_FUTURA")};
    // Case and outer spaces don't matter, so " qtd_estoque " finds its column; the error text
    // below still quotes what the caller sent.
    const QString campo = PCampo.trimmed().toUpper();
    const SqlParams item = {valorSql(PEmpresa), valorSql(PRevenda), valorSql(Codigo_Interno)};
    const QString where = QStringLiteral(" where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?");
    try {
        // DISPONIVEL is not a stored column but the difference computed below. Asking for it skips
        // the update and just reads the figure, whatever Quantidade holds.
        if (campo != u"DISPONIVEL") {
            // The column name comes from the fixed list above, never from the caller's text.
            const qsizetype coluna = movable.indexOf(campo);
            if (coluna < 0)
                throw EServerError(QStringLiteral("Campo de estoque inválido: \"%1\".").arg(PCampo));
            // The quantity must come first, because its mark in the set clause precedes the three
            // marks of the where clause.
            SqlParams params = {valorSql(Quantidade)};
            params += item;
            // Quantidade is added with its sign, so a negative one lowers the column. A null
            // column counts as 0: null moved by 5 becomes 5.
            const QString text = QStringLiteral("update PEC_ITEM_REVENDA set %1 = coalesce(%1, 0) + ?").arg(movable.at(coluna)) + where;
            // No row changed means the item isn't registered at that dealership, which is reported
            // as an error; no row is created.
            if (sql().execute(text, params) == 0)
                throw EServerError(QStringLiteral("Item %1 não cadastrado na revenda %2/%3.")
                                       .arg(Codigo_Interno)
                                       .arg(PEmpresa)
                                       .arg(PRevenda));
        }
        // The result is the available quantity after the move, whichever column was moved. With 10
        // in stock and 3 reserved, moving QTD_RESERVADA by 2 returns 10 - 5 = 5, while moving
        // QTD_ENTREGA_FUTURA leaves it at 7.
        const SqlRows rows = sql().query(
            QStringLiteral("select coalesce(QTD_ESTOQUE, 0) - coalesce(QTD_RESERVADA, 0) from PEC_ITEM_REVENDA") + where, item);
        // The 0 serves a DISPONIVEL read for an item without a row, where no update has checked
        // that it exists.
        return rows.rows.isEmpty() ? 0.0 : rows.rows.first().value(0).toDouble();
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// ---- fiscal operation code ----------------------------------------------------------------

int TdmGeralServer::RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                               int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM,
                               int PIndicadorPresenca, double EndClienteEmissaoNF)
{
    Q_UNUSED(Cliente);
    Q_UNUSED(Tributacao);
    Q_UNUSED(UFForaMunicipio);
    Q_UNUSED(NCM);
    Q_UNUSED(PIndicadorPresenca);
    Q_UNUSED(EndClienteEmissaoNF);
    try {
        // The code depends on two lookups, the dealership's state and the kind of transaction; if
        // either has no row the answer is -1, not an error.
        const SqlRows revenda = sql().query(QStringLiteral("select UF from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
                                            {valorSql(Empresa), valorSql(Revenda)});
        const SqlRows tipo = sql().query(QStringLiteral("select TIPO from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ?"),
                                         {valorSql(TipoTransacao.trimmed())});
        if (revenda.rows.isEmpty() || tipo.rows.isEmpty())
            return -1;
        // Only "E" counts as an entry; any other TIPO is treated as an exit.
        const bool entrada = tipo.rows.first().value(0).toString().trimmed() == u"E";
        const bool mesmoEstado = revenda.rows.first().value(0).toString().trimmed().compare(UF.trimmed(), Qt::CaseInsensitive) == 0;
        // The first digit combines direction and state: 1 and 2 for entries, 5 and 6 for exits,
        // the lower of each pair when both states are the same.
        const int grupo = entrada ? (mesmoEstado ? 1 : 2) : (mesmoEstado ? 5 : 6);
        // The last three digits depend only on whether the item type is "S". An exit to another
        // state with such an item gives 6 * 1000 + 933 = 6933; an entry within the state with any
        // other type gives 1102.
        return grupo * 1000 + (TipoItem.trimmed() == u"S" ? 933 : 102);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// ---- providers ------------------------------------------------------------------------

QVariant TdmGeralServer::AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors,
                                         int& ErrorCount, std::optional<QByteArray>& OwnerDataStream)
{
    Q_UNUSED(OwnerDataStream);
    // The select of dspMntNumerador returns CAMPO under the name NUMERADOR, so its changes come
    // back under that name. The table and the registered key know only CAMPO, hence the delta is
    // renamed before it is applied.
    if (ProviderName == u"dspMntNumerador")
        return providers_.applyUpdates(session(), ProviderName, DeltaStream, MaxErrors, ErrorCount, [](net::Delta& delta) {
            renameField(delta, QStringLiteral("NUMERADOR"), QStringLiteral("CAMPO"));
        });
    return providers_.applyUpdates(session(), ProviderName, DeltaStream, MaxErrors, ErrorCount);
}

// The lambda holds its own copy of the shared pointer, so the settings live as long as the
// registration does, and the modules it creates all use the same object. A null pointer is
// accepted, since the constructor then makes defaults for each module.
void registerTdmGeralServer(ServerClassRegistry& registry, std::shared_ptr<const GeralServerSettings> settings)
{
    registry.add(TdmGeralServerStub::className(), [settings](Session& s) {
        return std::unique_ptr<ServerClass>(std::make_unique<TdmGeralServer>(s, settings));
    });
}

// ---------------------------------------------------------------------------
// Contact, campaign, telephony and e-mail services. The stand-in has no
// contact centre, campaign distribution, telephony switch, mail relay or
// credit bureau behind it: the services that only act answer nothing, the
// questions answer "no", and nothing is written.

void TdmGeralServer::DistribuiContatos(const QVariant&, const QVariant&, const QVariant&, const QString&, const QString&,
                                       const QString&, const QString&, const QString&, const QString&, const QString&,
                                       const QString&, int, int, int, int, int, int, int, int, bool, bool, const QString&, int, int,
                                       const QString&, const CallbackRef&)
{
}

// No contact is created: 0.
int TdmGeralServer::GravaContatoCampanha(int, int, int, int, int, const CallbackRef&, const QString&, const QString&, int,
                                         const QString&, int, int, int, int, int, int, int, const QString&, const QString&, int, int,
                                         int)
{
    return 0;
}

// Returns without using the connection argument, so work the caller has open there is not
// affected.
void TdmGeralServer::GravaContatoPosVenda(const QJsonValue&, int, int, int, int, int, const QString&, const QString&,
                                          const QString&, const QString&, const QString&)
{
}

void TdmGeralServer::FechaContatoPosVenda(const QJsonValue&, int, int, int, const QString&, int)
{
}

// No open contact; the list comes back as sent.
bool TdmGeralServer::PossuiAtendimentoAberto(int, int, int, const QString&, QString&, int)
{
    return false;
}

bool TdmGeralServer::MostrarCampanhas()
{
    return false;
}

bool TdmGeralServer::UtilizaIntegracaoCentralTelefonica()
{
    return false;
}

void TdmGeralServer::FechaContatoLigacaoTel(int, int, int, int, int, int, const QString&)
{
}

// Returns normally without sending, so a caller can't take the absence of an error as proof of
// delivery.
void TdmGeralServer::EnviaEmail(const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
                                const QString&)
{
}

// Adds no row to GER_MENSAGEM, so a call here never changes what IntervaloMsgTimer counts.
void TdmGeralServer::GravaMensagem(int, int, const QString&, const QString&)
{
}

// No logo to add: the body as sent.
QString TdmGeralServer::RetornaLogoCorpoEmail(int, int, const QString& pConteudo)
{
    return pConteudo;
}

bool TdmGeralServer::ConsultarAnaliseCreditoDeps(int, int, int, double, QString& sPfRetorno, bool)
{
    // The reason is written along with the false result, replacing whatever text the caller passed
    // in.
    sPfRetorno = QStringLiteral("Análise de crédito não disponível neste servidor.");
    return false;
}

void TdmGeralServer::GravaLimiteCredito(int, int, int, bool)
{
}

bool TdmGeralServer::EncerrarOSPorSolicitacaoScania()
{
    return false;
}

// The argument is not looked up; the answer is the same for every condition.
bool TdmGeralServer::BloqueiaCondicaoZerada(int)
{
    return false;
}

// No lead status: 0.
int TdmGeralServer::BuscaStatusLeads(int, const QString&)
{
    return 0;
}

}  // namespace server
