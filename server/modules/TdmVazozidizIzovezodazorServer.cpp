/*
 * Answers the commission screens' calls with SQL on the session's connection, reached through
 * sql(). The code methods pass a counter key to nextCode, while BuscaPeriodo works its code out
 * from the stored periods. Attaching and detaching a rule both begin with schemeKey, which turns
 * the texts into numbers and confirms the scheme exists. These two report refusals and exceptions
 * as the returned text, where empty means success; the code and permission methods raise
 * EServerError instead. Datasets are served by the base class from the registry that
 * StandardProviders builds, which the constructor hands over.
 */
#include "server/modules/TdmVazozidizIzovezodazorServer.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/data/DataPacket.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/net/ProviderPacket.h"
#include "server/core/Session.h"

namespace server {

namespace {

const QString kClassName = QStringLiteral("TdmVazozidizIzovezodazorServer");
// A code the client sends as text: a whole number, nothing else.
bool wholeNumber(const QString& text, qint64& value)
{
    // Eighteen digits is the limit because any such number fits in a qint64, so the conversion
    // below can't overflow. Spaces around the number are accepted; a plus sign, a decimal point or
    // an empty text is not. The output is written only on success.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    value = t.toLongLong();
    return true;
}

// The empty name binds by position: the values follow the order of the "?" marks in the statement.
SqlParam bound(const QVariant& v)
{
    return {QString(), v};
}

}  // namespace

TdmVazozidizIzovezodazorServer::TdmVazozidizIzovezodazorServer(Session& session)
    // dspRegra and dspMovimento also run the client's text when one is sent
    // (the vacations screen and the vehicle calculator's cost lines).
    : WithProviders(session, StandardProviders(),
                    {{QStringLiteral("dspRegra"), QStringLiteral("dspMovimento")}, /*matchOpenedCommand=*/true}),
      counters_(session)
{
}

ProviderRegistry TdmVazozidizIzovezodazorServer::StandardProviders()
{
    ProviderRegistry r;
    // Builds the statement, table and registration of a provider that reads one rule's rows. The
    // order text is glued straight after the parameter name, so it must begin with a space: "
    // order by ORDEM" gives "where COD_REGRA = :COD_REGRA order by ORDEM".
    const auto byRule = [&](const char* name, const char* table, const char* order = "") {
        r.add({QString::fromLatin1(name),
               QStringLiteral("select * from %1 where COD_REGRA = :COD_REGRA%2").arg(QLatin1String(table), QLatin1String(order)),
               QString::fromLatin1(table), {}, true});
    };
    byRule("dspRegra", "MCC_REGRA");
    byRule("dspRegraVeiculo", "MCC_REGRA_VEICULO");
    byRule("dspRegraPeca", "MCC_REGRA_PECA");
    byRule("dspRegraOficina", "MCC_REGRA_OFICINA");
    byRule("dspRegraBoqueta", "MCC_REGRA_BOQUETA");
    byRule("dspRegraAgendamento", "MCC_REGRA_AGENDAMENTO");
    byRule("dspRegraDSR", "MCC_REGRA_DSR");
    byRule("dspFormulaCusteio", "MCC_REGRA_FORMULA_CUSTEIO", " order by ORDEM");
    // The parameter is named OPERACAO although the column is NRO_OPERACAO; the client's dataset
    // has to use the parameter's name.
    r.add({QStringLiteral("dspMovimento"), QStringLiteral("select * from MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = :OPERACAO"),
           QStringLiteral("MCC_MOVIMENTO_EXTRA"), {}, true});
    r.add({QStringLiteral("dspPeriodo"), QStringLiteral("select * from MCC_PERIODO order by COD_PERIODO"), QStringLiteral("MCC_PERIODO"),
           {}, true});
    // The last argument is false, so this dataset is read only, unlike the others here that have a
    // statement of their own.
    r.add({QStringLiteral("dspFormula"),
           QStringLiteral("select * from MCC_COMISSAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by COD_COMISSAO"),
           QStringLiteral("MCC_COMISSAO"), {}, false});
    // The joined names are for display, while changes go to MCC_PERMISSAO. Left joins keep a
    // permission row in the list even when its user or its formula type has no match.
    r.add({QStringLiteral("dspPermissoes"),
           QStringLiteral("select MPE.USUARIO, MPE.TIPO_FORMULA, MPE.TIPO_PERMISSAO, GUS.NOME NOME_USUARIO, MTI.DESCRICAO "
                          "from MCC_PERMISSAO MPE left join GER_USUARIO GUS on (GUS.USUARIO = MPE.USUARIO) "
                          "left join MCC_TIPO MTI on (MTI.TIPO_FORMULA = MPE.TIPO_FORMULA) order by MPE.USUARIO, MPE.TIPO_FORMULA"),
           QStringLiteral("MCC_PERMISSAO"), {}, true});
    // The client's text, changes taken (the table is that of the text).
    for (const char* name : {"dspComissao", "dspTempRes", "dspTempAna", "dspRevendas"})
        r.add({QString::fromLatin1(name), {}, {}, {}, true});
    // The client's text, read only.
    for (const char* name : {"dspComissaoRegra", "dspAplicacao", "dspAuxiliar", "dspAux", "dspAux1"})
        r.add({QString::fromLatin1(name), {}, {}, {}, false});
    return r;
}

SqlSession& TdmVazozidizIzovezodazorServer::sql()
{
    return session().sql();
}

void TdmVazozidizIzovezodazorServer::CriadmServer()
{
}

// ---- codes ----------------------------------------------------------------------

int TdmVazozidizIzovezodazorServer::nextCode(const CounterKey& key)
{
    // Failures of the counter store leave as EServerError with their message unchanged, the same
    // class the other code and permission methods raise.
    try {
        return int(counters_.next(key));
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

int TdmVazozidizIzovezodazorServer::BuscaCodigoComissao()
{
    // Company and dealership 0 make this one counter for the whole base, so two dealerships don't
    // draw the same scheme code.
    return nextCode({0, 0, QStringLiteral("MCC_COMISSAO"), QStringLiteral("COD_COMISSAO")});
}

int TdmVazozidizIzovezodazorServer::BuscaCodigoRegra()
{
    return nextCode({0, 0, QStringLiteral("MCC_REGRA"), QStringLiteral("COD_REGRA")});
}

// A period's code is its year and month (yyyymm). The proposal is read from
// the stored periods, not drawn from a counter, so a "+" that is cancelled
// leaves no gap and the code never names a month that was skipped. Two users
// may be proposed the same code; the table's key keeps the second save out.
int TdmVazozidizIzovezodazorServer::BuscaPeriodo()
{
    try {
        // On an empty table max still returns one row, holding null; that is why the value is
        // tested for null as well as the row list for being empty.
        const SqlRows top = sql().query(QStringLiteral("select max(COD_PERIODO) from MCC_PERIODO"));
        const QVariant maior = top.rows.isEmpty() ? QVariant() : top.rows.first().value(0);
        // With 202411 as the highest stored period the proposal is 202412, whatever the processing
        // date. The date counts only for the very first period: a date in March 2024 then gives
        // 202403.
        if (!maior.isNull())
            return int(mesSeguinte(maior.toLongLong()));
        return int(anoMes(dataProcessamento()));
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

qint64 TdmVazozidizIzovezodazorServer::mesSeguinte(qint64 codigo)
{
    // Division and remainder split the code: 202412 gives year 2024 and month 12, which leads to
    // 202501. For 202405 the month is 5 and adding 1 is enough.
    const qint64 ano = codigo / kMesesCodigo, mes = codigo % kMesesCodigo;
    // A code without a valid month still leads to a real one: 202400 gives 202401, and a month
    // above 12 is treated like December, so 202413 gives 202501.
    if (mes < 1)
        return ano * kMesesCodigo + 1;
    if (mes >= 12)
        return (ano + 1) * kMesesCodigo + 1;
    return codigo + 1;
}

qint64 TdmVazozidizIzovezodazorServer::anoMes(TDateTime data)
{
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(data, ano, mes, dia);
    return qint64(ano) * kMesesCodigo + mes;
}

TDateTime TdmVazozidizIzovezodazorServer::dataProcessamento()
{
    // The client mirrors its processing date into the session after login.
    // Without it (a session that has not logged in), today.
    TDateTime data = 0;
    // A missing session value becomes an empty text, which doesn't parse, so it takes the same
    // path as an unreadable one and today is used. The time of day in Now() does no harm, as
    // anoMes keeps only year and month.
    if (TryStrToDateTime(session().values.value(QStringLiteral("DataProcessamento")).toString().trimmed(), data))
        return data;
    return Now();
}

int TdmVazozidizIzovezodazorServer::BuscaCodigoOperacao()
{
    return nextCode({0, 0, QStringLiteral("MCC_MOVIMENTO_EXTRA"), QStringLiteral("NRO_OPERACAO")});
}

int TdmVazozidizIzovezodazorServer::BuscaOrdemFormulaCusteio(int pRegra)
{
    // Lines are numbered per rule: the rule's counter sits in the row whose
    // dealership is the rule code (company 0).
    return nextCode({0, pRegra, QStringLiteral("MCC_REGRA_FORMULA_CUSTEIO"), QStringLiteral("ORDEM"), QStringLiteral("COD_REGRA"), pRegra});
}

// ---- user questions --------------------------------------------------------------

QString TdmVazozidizIzovezodazorServer::PermissaoRevenda(int pUsuario)
{
    try {
        // A link with a null ATIVO counts as active. A user linked to dealerships 1 and 2 of
        // company 1 gets "1.1,1.2"; a user without links gets an empty text.
        const SqlRows rows = sql().query(QStringLiteral("select EMPRESA, REVENDA from GER_USUARIO_REVENDA "
                                                        "where USUARIO = ? and nvl(ATIVO, 'S') = 'S' order by EMPRESA, REVENDA"),
                                         {bound(pUsuario)});
        QStringList pairs;
        for (const QVariantList& r : rows.rows)
            pairs << r.value(0).toString() + QLatin1Char('.') + r.value(1).toString();
        return pairs.join(QLatin1Char(','));
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

bool TdmVazozidizIzovezodazorServer::PermissaoUsuario(int PUsuario, const QString& pVendedor)
{
    try {
        const SqlRows user = sql().query(QStringLiteral("select STATUS, ATIVO from GER_USUARIO where USUARIO = ?"), {bound(PUsuario)});
        // This test comes first so that an unknown or inactive user is refused even when listed as
        // a salesperson or marked as manager. A null ATIVO reads as an empty text and passes as
        // active.
        if (user.rows.isEmpty() || user.rows.first().value(1).toString() == u"N")
            return false;
        if (EncontrouCampo(pVendedor, QString::number(PUsuario)))
            return true;
        if (user.rows.first().value(0).toString().trimmed() == u"G")
            return true;
        // SQL counts characters from 1, so position 2 is the second one: '010' qualifies and '100'
        // does not. One such row of any formula type is enough.
        const SqlRows calc = sql().query(QStringLiteral("select count(*) from MCC_PERMISSAO where USUARIO = ? "
                                                        "and substr(TIPO_PERMISSAO, 2, 1) = '1'"),
                                         {bound(PUsuario)});
        return calc.rows.value(0).value(0).toLongLong() > 0;
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

// Compares whole items, never parts: in the list "'12', 15" the value 12 is found, while 1 and 5
// are not. An empty value finds nothing, since empty items are skipped.
bool TdmVazozidizIzovezodazorServer::EncontrouCampo(const QString& lista, const QString& Campo)
{
    // Items and the value are compared without their single quotes; an empty
    // item matches nothing.
    const QString valor = QString(Campo).remove(QLatin1Char('\'')).trimmed();
    for (const QString& item : lista.split(QLatin1Char(','))) {
        const QString chave = QString(item).remove(QLatin1Char('\'')).trimmed();
        if (!chave.isEmpty() && chave == valor)
            return true;
    }
    return false;
}

void TdmVazozidizIzovezodazorServer::FechaSds(const QString& pNomeSds)
{
    Q_UNUSED(pNomeSds);  // queries are read whole; no cursor stays open between calls
}

// ---- attaching rules ---------------------------------------------------------------

QString TdmVazozidizIzovezodazorServer::schemeKey(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao,
                                                   qint64& empresa, qint64& revenda, qint64& comissao)
{
    // Each pair holds references, so wholeNumber writes straight into the caller's variables. The
    // first text that isn't a number ends the check, and codes already converted stay filled in;
    // callers must use them only when the answer is empty.
    for (const auto& [text, value] : {std::pair<const QString&, qint64&>{pEmpresa, empresa}, {pRevenda, revenda}, {pComissao, comissao}})
        if (!wholeNumber(text, value))
            return QStringLiteral("Código inválido: '%1'.").arg(text);
    // Database errors are not caught here; they reach the catch of the calling method, which
    // returns their message as the refusal.
    const SqlRows found = sql().query(QStringLiteral("select count(*) from MCC_COMISSAO where EMPRESA = ? and REVENDA = ? and COD_COMISSAO = ?"),
                                      {bound(empresa), bound(revenda), bound(comissao)});
    if (found.rows.value(0).value(0).toLongLong() == 0)
        return QStringLiteral("Fórmula %1 não encontrada na empresa %2, revenda %3.").arg(comissao).arg(empresa).arg(revenda);
    return {};
}

// Works in three stages: read the texts, check each rule against the tables, then insert the links
// in one unit. The first problem found is returned and the rest of the list isn't looked at.
QString TdmVazozidizIzovezodazorServer::IncluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao,
                                                            const QString& pRegras)
{
    try {
        qint64 empresa = 0, revenda = 0, comissao = 0;
        if (const QString refusal = schemeKey(pEmpresa, pRevenda, pComissao, empresa, revenda, comissao); !refusal.isEmpty())
            return refusal;
        QList<qint64> regras;
        // Empty parts are skipped, so "5,,6" gives rules 5 and 6, but a part made only of spaces
        // is refused as an invalid code.
        for (const QString& item : pRegras.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            qint64 regra = 0;
            if (!wholeNumber(item, regra))
                return QStringLiteral("Código de regra inválido: '%1'.").arg(item);
            // Duplicates are found by number rather than by text: "7,07" is refused. Neither of
            // the two would have a stored link yet, so the table check below could not notice the
            // repetition.
            if (regras.contains(regra))
                return QStringLiteral("Regra %1 informada mais de uma vez.").arg(regra);
            regras << regra;
        }
        if (regras.isEmpty())
            return QStringLiteral("Nenhuma regra informada.");
        // Every check before anything is written: all rules or none.
        for (qint64 regra : regras) {
            if (sql().query(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = ?"), {bound(regra)}).rows.value(0).value(0).toLongLong() == 0)
                return QStringLiteral("Regra %1 não encontrada.").arg(regra);
            if (sql().query(QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where EMPRESA = ? and REVENDA = ? and COD_COMISSAO = ? "
                                           "and COD_REGRA = ?"),
                            {bound(empresa), bound(revenda), bound(comissao), bound(regra)})
                    .rows.value(0)
                    .value(0)
                    .toLongLong() > 0)
                return QStringLiteral("Regra %1 já está vinculada à fórmula %2.").arg(regra).arg(comissao);
        }
        // With no transaction open, this method begins and commits its own. Inside a caller's
        // transaction it sets a savepoint instead, so a failure undoes only these inserts and the
        // caller still decides about the rest of its work.
        const bool own = !sql().inTransaction();
        const QString savepoint = QStringLiteral("zelt_inclui_regra");
        own ? sql().begin() : sql().savepoint(savepoint);
        try {
            for (qint64 regra : regras)
                sql().execute(QStringLiteral("insert into MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) values (?, ?, ?, ?)"),
                              {bound(empresa), bound(revenda), bound(comissao), bound(regra)});
            // Committing inside the try block means that a failed commit also goes through the
            // rollback below.
            own ? sql().commit() : sql().releaseSavepoint(savepoint);
        } catch (...) {
            // Rolling back to a savepoint leaves it defined, so it is released afterwards. The
            // exception is then thrown on to the outer catch, which turns it into the answer text.
            own ? sql().rollback() : (sql().rollbackToSavepoint(savepoint), sql().releaseSavepoint(savepoint));
            throw;
        }
        return {};
    } catch (const Exception& e) {
        return e.Message;
    }
}

QString TdmVazozidizIzovezodazorServer::ExcluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao,
                                                            const QString& pRegra)
{
    try {
        qint64 empresa = 0, revenda = 0, comissao = 0, regra = 0;
        if (const QString refusal = schemeKey(pEmpresa, pRevenda, pComissao, empresa, revenda, comissao); !refusal.isEmpty())
            return refusal;
        if (!wholeNumber(pRegra, regra))
            return QStringLiteral("Código de regra inválido: '%1'.").arg(pRegra);
        // The number of deleted rows tells whether the link existed, so no query is needed
        // beforehand. The rule itself isn't looked up in MCC_REGRA, which lets a link be removed
        // even if its rule is gone.
        const qint64 removed =
            sql().execute(QStringLiteral("delete from MCC_COMISSAO_REGRA where EMPRESA = ? and REVENDA = ? and COD_COMISSAO = ? and COD_REGRA = ?"),
                          {bound(empresa), bound(revenda), bound(comissao), bound(regra)});
        if (removed == 0)
            return QStringLiteral("Regra %1 não está vinculada à fórmula %2.").arg(regra).arg(comissao);
        return {};
    } catch (const Exception& e) {
        return e.Message;
    }
}

// ---- providers ------------------------------------------------------------------------

void registerTdmVazozidizIzovezodazorServer(ServerClassRegistry& registry)
{
    // The factory builds a new module for the session it is given and passes ownership to the
    // caller, so counters and providers are not shared between sessions.
    registry.add(kClassName, [](Session& s) {
        return std::unique_ptr<ServerClass>(std::make_unique<TdmVazozidizIzovezodazorServer>(s));
    });
}

}  // namespace server
