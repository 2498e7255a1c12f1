// The key edit's queries and its inactive-record filter: the statement gets,
// for each table of its first table list that has the column
// INATIVO_CONSULTAS, a condition that leaves out the rows holding 'S'.
#include "client/components/EditSelRegistro.h"
#include "client/components/EditSelRegistroConsulta.h"

#include "client/session/SQLDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/data/SqlIdentifier.h"
#include "platform/net/RemoteProvider.h"

namespace components {

namespace editSel {

// Compared exactly, case included; a technology text that differs in any way takes the direct SQL
// road.
constexpr char kTecnologiaDataSnap[] = "DATASNAP";
// Used for the catalogue question only. filtraInativos spells the column name again inside its
// condition, so the two must change together.
constexpr char kColunaInativo[] = "INATIVO_CONSULTAS";

// The statement upper-cased outside its quoted literals, so 'a' still finds
// only 'a'.
QString maiusculasForaDeAspas(const QString& texto)
{
    QString out = texto;
    // A doubled quote inside a literal flips the flag twice: in 'O''Brien' it goes off and on
    // again, so "Brien" keeps its case.
    bool aspas = false;
    for (QChar& c : out) {
        if (c == QLatin1Char('\''))
            aspas = !aspas;
        else if (!aspas)
            c = c.toUpper();
    }
    return out;
}

// An empty alias means the table was listed without one; the filter then qualifies the column with
// the table name.
struct TabelaAlias {
    QString tabela;
    QString alias;
};

// Removes the first occurrence of `parte` (nothing when it is empty).
void removePrimeira(QString& texto, const QString& parte)
{
    if (parte.isEmpty())
        return;
    const qsizetype i = texto.indexOf(parte);
    if (i >= 0)
        texto.remove(i, parte.size());
}

// The tables of the first table list ("T1 A, T2 B"; after a UNION the reading
// goes on with the next select's list), each with its alias.
QList<TabelaAlias> listaTabelas(QString texto)
{
    QList<TabelaAlias> tabelas;
    while (!texto.trimmed().isEmpty() || texto.contains(QLatin1Char(','))) {
        // Kept to compare at the end of the pass: a pass that consumed nothing would otherwise
        // repeat forever.
        const QString antes = texto;
        while (!texto.isEmpty() && texto.front().isSpace())
            texto.remove(0, 1);
        TabelaAlias t;
        const qsizetype virgula = texto.indexOf(QLatin1Char(','));
        if (virgula >= 0) {
            // The name ends at the first blank or at the comma, whichever comes first. In "T1,T2
            // B" the blank (5) lies past the comma (2), so the name is "T1" and the alias is
            // empty; in "T1 A, T2 B" the blank at 2 splits "T1" from "A".
            qsizetype fim = texto.indexOf(QLatin1Char(' '));
            if (fim < 0 || fim > virgula)
                fim = virgula;
            t.tabela = texto.left(fim);
            t.alias = texto.mid(fim, virgula - fim).trimmed();
            removePrimeira(texto, t.tabela);
            while (!texto.isEmpty() && texto.front().isSpace())
                texto.remove(0, 1);
            const qsizetype uniao = texto.indexOf(QStringLiteral("UNION"));
            const qsizetype proximaVirgula = texto.indexOf(QLatin1Char(','));
            // A UNION before the next comma means that comma belongs to a later select, so reading
            // resumes after that select's FROM, or stops when there is none.
            if (uniao >= 0 && proximaVirgula > uniao) {
                const qsizetype from = texto.indexOf(QStringLiteral("FROM"), uniao);
                texto = from >= 0 ? texto.mid(from + 4) : QString();
            } else {
                texto = texto.mid(proximaVirgula + 1);
            }
        } else {
            const QString limpo = texto.trimmed();
            const qsizetype branco = limpo.indexOf(QLatin1Char(' '));
            if (branco >= 0) {
                t.alias = limpo.mid(branco).trimmed();
                t.tabela = limpo.left(branco);
            } else {
                t.tabela = limpo;
            }
            // The name goes first. With "CIDADES C", removing the alias first would take the C of
            // CIDADES, and the name would no longer be found.
            removePrimeira(texto, t.tabela);
            removePrimeira(texto, t.alias);
        }
        // An entry without a name, as before the comma in ",T2", is dropped while the reading goes
        // on.
        if (!t.tabela.trimmed().isEmpty())
            tabelas << t;
        if (texto == antes)
            break;  // nothing was read: the list ends here
    }
    return tabelas;
}

}  // namespace editSel

// ---- Queries ---------------------------------------------------------------------

ConsultaEditSel::ConsultaEditSel(const QString& tecnologia, TDSProviderConnection* servidor, TSQLConnection* conexao)
    : tecnologia_(tecnologia), servidor_(servidor), conexao_(conexao)
{
}

// The datasets are closed while the provider still exists; references handed out by abre end here.
ConsultaEditSel::~ConsultaEditSel()
{
    fecha();
}

// A refused statement is said in the user's words, never the engine's.
TClientDataSet& ConsultaEditSel::abre(const QString& provedor, const QString& sql)
{
    // The explicit return type lets both roads give back their different dataset classes as one,
    // and a single try covers them.
    const auto abreNaTecnologia = [&]() -> TClientDataSet& {
        if (tecnologia_ == QLatin1String(editSel::kTecnologiaDataSnap)) {
            if (!servidor_)
                throw Exception(QStringLiteral("Conexão com o servidor de aplicação não informada."));
            provedor_ = std::make_unique<TRemoteProvider>(*servidor_, provedor);
            remoto_ = std::make_unique<TClientDataSet>(provedor);
            remoto_->Provider = provedor_.get();
            remoto_->CommandText = sql;
            remoto_->Open();
            return *remoto_;
        }
        direto_ = std::make_unique<TSQLDataSet>(QStringLiteral("sdsEditSelRegistro"));
        direto_->NoMetadata = true;
        direto_->SetSQLConnection(conexao_);
        direto_->CommandText = sql;
        direto_->Open();
        return *direto_;
    };
    try {
        return abreNaTecnologia();
    } catch (const EAbort&) {
        // An abort passes on unchanged, so callers can still recognise it by type; other failures
        // leave as a plain Exception with a new text.
        throw;
    } catch (const Exception& e) {
        throw Exception(data::queryRefusalMessage(e.Message));
    }
}

// Closes what was opened but keeps the objects; harmless before the first abre, when both pointers
// are null.
void ConsultaEditSel::fecha()
{
    if (remoto_)
        remoto_->Close();
    if (direto_)
        direto_->Close();
}

// ---- Inactive filter -------------------------------------------------------------

QString consultaColunaInativo(const QString& bancoDados, const QString& tabela, bool comInterbase)
{
    const QString nome = QuotedStr(tabela.trimmed());
    const QString coluna = QuotedStr(QLatin1String(editSel::kColunaInativo));
    // Kinds are matched with exact case. The three queries all name their result column
    // nome_campo, and a row coming back means the column exists.
    if (bancoDados == u"Firebird" || bancoDados == u"DevartInterBase" || (comInterbase && bancoDados == u"INTERBASE"))
        return QStringLiteral(" select r.rdb$field_name nome_campo    from rdb$relation_fields r       join rdb$fields f "
                              "on f.rdb$field_name = r.rdb$field_source       join rdb$types t  on f.rdb$field_type = "
                              "t.rdb$type          where r.rdb$relation_name = ") +
               nome + QStringLiteral(" and   t.rdb$field_name = 'RDB$FIELD_TYPE'                     ") +
               QStringLiteral(" and   r.rdb$field_name = ") + coluna;
    if (bancoDados == u"ORACLE" || bancoDados == u"DevartOracle")
        return QStringLiteral(" select column_name nome_campo    from user_tab_columns   where table_name =   ") + nome +
               QStringLiteral("   and column_name = ") + coluna;
    if (bancoDados == u"MSSQL" || bancoDados == u"SQLSERVER" || bancoDados == u"DevartSQLServer")
        return QStringLiteral(" select column_name nome_campo   from INFORMATION_SCHEMA.COLUMNS   where table_name = ") +
               nome + QStringLiteral("   and table_schema = 'dbo' ") + QStringLiteral("   and column_name = ") + coluna;
    return {};
}

// The table list is read between FROM and WHERE, and the conditions go in before GROUP or ORDER.
// "select * from clientes c where c.id > 0 order by c.nome" becomes, blanks aside, "SELECT * FROM
// CLIENTES C WHERE C.ID > 0 AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY C.NOME".
QString filtraInativos(const QString& comando, const std::function<bool(const QString& tabela)>& temColunaInativo)
{
    const QString texto = editSel::maiusculasForaDeAspas(comando);
    const qsizetype where = texto.indexOf(QStringLiteral("WHERE"));
    const qsizetype group = texto.indexOf(QStringLiteral("GROUP"));
    const qsizetype order = texto.indexOf(QStringLiteral("ORDER"));
    // GROUP BY precedes ORDER BY in a statement, so it is the insertion point when both are
    // present; with neither, the conditions go at the end.
    const qsizetype fimClausulas = group >= 0 ? group : order >= 0 ? order : texto.size();
    QString abertura = where >= 0 ? QStringLiteral(" AND ( ") : QStringLiteral("WHERE (");
    const qsizetype corte = where >= 0 ? where : fimClausulas;

    const qsizetype from = texto.indexOf(QStringLiteral("FROM"));
    if (from < 0 || from > corte)
        return texto;
    int condicoes = 0;
    for (const editSel::TabelaAlias& t : editSel::listaTabelas(texto.mid(from + 4, corte - from - 4))) {
        const QString tabela = t.tabela.trimmed();
        // The name is checked before the callback runs, since it ends up in a query. A table
        // listed twice under two aliases is asked about twice and gets a condition for each.
        if (!data::isSqlIdentifier(tabela) || !temColunaInativo(tabela))
            continue;
        // The first condition uses the parenthesis already opened in abertura; later ones open
        // their own.
        if (condicoes++ > 0)
            abertura += QStringLiteral(" AND (");
        // A null flag counts as 'N': null <> 'S' is not true in SQL and would drop the row. The
        // alias is preferred because SQL hides the table name once an alias is given.
        abertura += QStringLiteral("coalesce(") + (t.alias.isEmpty() ? tabela : t.alias) +
                    QStringLiteral(".INATIVO_CONSULTAS,'N') <> 'S') ");
    }
    // Without a condition, abertura holds just an unclosed opening that must not reach the
    // statement.
    if (condicoes == 0)
        return texto;
    return texto.left(fimClausulas) + QLatin1Char(' ') + abertura + texto.mid(fimClausulas);
}

}  // namespace components
