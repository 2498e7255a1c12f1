/*
 * Builds the audit triggers as SQL text from the columns SQLite reports for a table and installs
 * them on one connection. ensureSystemLog() first counts the temporary triggers still there, then
 * looks for the log tables, then joins the triggers of the logged tables it finds into one script.
 * In a trigger's body the header row goes first, because the key and column rows after it find
 * their entry as the largest LOG_NUM. The caller keeps the returned count and hands it back on the
 * next call.
 */
#include "server/core/LogSistema.h"

#include <sqlite3.h>

#include "server/sql/SqlConnection.h"

namespace server {

namespace {

struct Coluna {
    QString nome;
    QString tipo;  // declared type, upper case
    bool chave = false;
};

// A table that does not exist gives no rows here, so an empty list is how the callers learn that
// it is missing; a statement that cannot be prepared gives the same answer. The name goes between
// the quotes as it is, so it must not hold a double quote.
QList<Coluna> colunasDe(sqlite3* db, const QString& tabela)
{
    QList<Coluna> colunas;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA main.table_info(\"%1\")").arg(tabela).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return colunas;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Coluna c;
        c.nome = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
        c.tipo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
        // table_info gives 0 for a column outside the primary key and its position from 1 for one
        // inside, so a composite key marks all its columns.
        c.chave = sqlite3_column_int(st, 5) > 0;
        colunas << c;
    }
    sqlite3_finalize(st);
    return colunas;
}

// The declared type is matched by a part of its name, in the upper case colunasDe() gave it:
// TIMESTAMP is a date, VARCHAR2(30) a text, and what matches neither is handled as a number.
bool ehData(const Coluna& c) { return c.tipo.contains(u"DATE") || c.tipo.contains(u"TIME"); }
bool ehTexto(const Coluna& c) { return c.tipo.contains(u"CHAR") || c.tipo.contains(u"TEXT") || c.tipo.contains(u"CLOB"); }

// A column's value as the log keeps it: texts as they are, dates as
// "dd/mm/yyyy hh:mi:ss", whole numbers without decimals, others with the
// decimal comma.
QString comoTexto(const Coluna& c, const QString& registro)
{
    // What is built is an SQL expression for the trigger to evaluate, not the value itself;
    // `registro` is "old" or "new".
    const QString v = registro + u'.' + c.nome;
    if (ehTexto(c))
        return v;
    if (ehData(c))
        return QStringLiteral("to_char(%1, 'DD/MM/YYYY HH24:MI:SS')").arg(v);
    // A real 2.5 differs from its integer part and becomes '2,5'; a real 3.0 does not and becomes
    // '3'. A null falls to the else branch, where both casts keep it null.
    return QStringLiteral("case when typeof(%1) = 'real' and %1 <> cast(%1 as integer) "
                          "then replace(cast(%1 as text), '.', ',') else cast(cast(%1 as integer) as text) end")
        .arg(v);
}

// Evaluated when the trigger runs, after its header insert, so it gives the number just assigned.
// SQLite lets one connection write at a time, so no other session can add a header in between.
const QString kUltimo = QStringLiteral("(select max(LOG_NUM) from GER_LOG_SISTEMA)");

QString cabecalho(const QString& tabela, const char* tipo)
{
    // An aggregate without GROUP BY answers one row even for an empty table, so the first entry is
    // still written, with number 0 + 1 = 1.
    return QStringLiteral(
               "insert into GER_LOG_SISTEMA (LOG_NUM, TABELA, DATA_HORA, TIPO, COMPUTADOR, USUARIO, PROGRAMA, USUARIO_TARVEK) "
               "select coalesce(max(LOG_NUM), 0) + 1, '%1', sysdate(), '%2', sys_context('USERENV', 'TERMINAL'), "
               "sys_context('USERENV', 'OS_USER'), sys_context('USERENV', 'MODULE'), "
               "sys_context('USERENV', 'CLIENT_IDENTIFIER') from GER_LOG_SISTEMA;\n")
        .arg(tabela, QLatin1String(tipo));
}

QString chaves(const QList<Coluna>& colunas, const QString& registro)
{
    // Key values are stored as they are, unlike the column texts. A table without a primary key
    // adds nothing here and its entry has just the header and the columns.
    QString s;
    for (const Coluna& c : colunas) {
        if (!c.chave)
            continue;
        const QString destino = ehData(c) ? QStringLiteral("GER_LOG_CHAVE_DATE")
                                : ehTexto(c) ? QStringLiteral("GER_LOG_CHAVE_VARCHAR")
                                             : QStringLiteral("GER_LOG_CHAVE_NUMBER");
        s += QStringLiteral("insert into %1 (LOG_NUM, CAMPO, VALOR) select %2, '%3', %4.%3;\n")
                 .arg(destino, kUltimo, c.nome, registro);
    }
    return s;
}

// One trigger's text; `tipo` "I", "A" or "E".
QString gatilho(const QString& tabela, const QList<Coluna>& colunas, const char* tipo)
{
    // Whatever is neither "I" nor "E" is built as an update.
    const bool inclusao = qstrcmp(tipo, "I") == 0, exclusao = qstrcmp(tipo, "E") == 0;
    const QString evento = inclusao ? QStringLiteral("insert") : exclusao ? QStringLiteral("delete") : QStringLiteral("update");
    const QString registro = exclusao ? QStringLiteral("old") : QStringLiteral("new");
    QString quando;
    if (!inclusao && !exclusao) {
        QStringList mudou;
        // "is not" treats null as a value: null to 5 is a change, null to null is none. With "<>"
        // a change from or to null would go unnoticed. An update that rewrites the same values
        // fails this condition and leaves no header either.
        for (const Coluna& c : colunas)
            mudou << QStringLiteral("old.%1 is not new.%1").arg(c.nome);
        quando = QStringLiteral(" when ") + mudou.join(QStringLiteral(" or "));
    }
    QString corpo = cabecalho(tabela, tipo) + chaves(colunas, registro);
    for (const Coluna& c : colunas) {
        const QString anterior = inclusao ? QStringLiteral("null") : comoTexto(c, QStringLiteral("old"));
        const QString posterior = exclusao ? QStringLiteral("null") : comoTexto(c, QStringLiteral("new"));
        // Columns without a value are left out of an insert's or a delete's entry, and unchanged
        // ones out of an update's.
        const QString condicao = inclusao ? QStringLiteral("new.%1 is not null").arg(c.nome)
                                 : exclusao ? QStringLiteral("old.%1 is not null").arg(c.nome)
                                            : QStringLiteral("old.%1 is not new.%1").arg(c.nome);
        corpo += QStringLiteral("insert into GER_LOG_SISTEMA_CLOB (LOG_NUM, CAMPO, VAL_ANTERIOR, VAL_POSTERIOR) "
                                "select %1, '%2', %3, %4 where %5;\n")
                     .arg(kUltimo, c.nome, anterior, posterior, condicao);
    }
    // The five texts are put in by one arg() call, which does not look for markers in what it has
    // inserted. "if not exists" lets the script run while some of the triggers are still in place.
    return QStringLiteral("create temp trigger if not exists LOG_%1_%2 after %3 on main.%2%4 begin\n%5end;\n")
        .arg(QLatin1String(tipo), tabela, evento, quando, corpo);
}

}  // namespace

const QStringList& loggedTables()
{
    static const QStringList tabelas = {
        QStringLiteral("MCC_COMISSAO"),      QStringLiteral("MCC_COMISSAO_REGRA"), QStringLiteral("MCC_REGRA_VEICULO"),
        QStringLiteral("MCC_REGRA_PECA"),    QStringLiteral("MCC_REGRA_OFICINA"),  QStringLiteral("MCC_REGRA_DSR"),
    };
    return tabelas;
}

namespace {

// Answers -1 when the count cannot be read, which is below any earlier result and so makes
// ensureSystemLog() go on to build.
int logTriggersPresent(sqlite3* db)
{
    // The client's SQL can neither make nor drop a trigger: every temporary one is the log's.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM temp.sqlite_master WHERE type = 'trigger'", -1, &st, nullptr) != SQLITE_OK)
        return -1;
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

}  // namespace

int ensureSystemLog(SqlConnection& connection, int made)
{
    sqlite3* db = connection.handle();
    // With all six tables present `made` is 18; after a rollback took the triggers the count is 0
    // and they are built again. A `made` of 0 is also met here, so a database found without the
    // tables is not searched again.
    if (made >= 0 && logTriggersPresent(db) >= made)
        return made;
    // SQLite resolves the tables a trigger writes when it fires, so a trigger naming a missing log
    // table would make the write to the logged table fail.
    for (const char* log : {"GER_LOG_SISTEMA", "GER_LOG_SISTEMA_CLOB", "GER_LOG_CHAVE_NUMBER", "GER_LOG_CHAVE_VARCHAR",
                            "GER_LOG_CHAVE_DATE"})
        if (colunasDe(db, QLatin1String(log)).isEmpty())
            return 0;
    // One script in one transaction, not a statement and a commit each.
    QString script;
    int triggers = 0;
    for (const QString& tabela : loggedTables()) {
        const QList<Coluna> colunas = colunasDe(db, tabela);
        if (colunas.isEmpty())
            continue;
        for (const char* tipo : {"I", "A", "E"}) {
            script += gatilho(tabela, colunas, tipo);
            ++triggers;
        }
    }
    if (script.isEmpty())
        return 0;
    // SQLite has no nested BEGIN: inside an open transaction the script has to run as part of it.
    if (sqlite3_get_autocommit(db))
        script = QStringLiteral("BEGIN;\n") + script + QStringLiteral("COMMIT;\n");
    connection.executeScript(script);
    return triggers;
}

}  // namespace server
