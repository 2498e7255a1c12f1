// Aggregates over correlated sub-selects, rewritten for SQL Server as joins.
//
//   select A.X, sum((select B.V from TB B where B.K = A.K)) from TA A
//   select A.X, sum(T1.VALOR) from TA A left outer join (select B.K, B.V VALOR from TB B) T1 on (T1.K = A.K)
//
// The sub-select's conditions that name the outer table become the join
// condition, their inner operands head its select list (and its grouping when
// its value is itself an aggregate), and the join goes in right after the outer
// table. An aggregate whose argument holds no sub-select is masked, so that the
// next search passes over it, and unmasked when no move is left.
#include "client/utils/TraducaoSQL.h"
#include "client/utils/TraducaoSQLServer.h"
#include "client/utils/TraducaoSQLTexto.h"

#include <QStringList>

namespace utils::traducao {

namespace {

// The markers of masked keywords that a statement may already carry (see the
// reserved texts in TraducaoSQL.h): "SUBSTITUI" and the keyword's first two letters.
QString marcadorTexto(const QString& agregado) { return QStringLiteral("SUBSTITUI") + agregado.left(2); }

// A masked keyword is written as private-use characters, one code per keyword and
// as many characters as the keyword: masking is then an overwrite in place, both
// texts keep their positions, and no keyword can be formed with such characters.
constexpr char16_t kPrimeiraMascara = 0xE000;

QString mascara(size_t agregado)
{
    return QString(kAgregados[agregado].size(), QChar(char16_t(kPrimeiraMascara + agregado)));
}

// A text for a message: masked keywords written out.
QString legivel(QString s)
{
    for (size_t j = 0; j < kAgregados.size(); ++j) s.replace(mascara(j), kAgregados[j]);
    return s;
}

QString mensagemErro(const QString& motivo)
{
    return QStringLiteral("Não foi possível traduzir a instrução SQL para SQL Server: ") + motivo;
}

// The statement with its upper-cased copy of the same length, so that searches
// ignoring case are plain searches. For every keyword a cursor remembers where
// its first occurrence may begin: masking only removes occurrences, so only a
// moved sub-select sends the cursors back.
struct Instrucao {
    QString s, U;
    std::array<qsizetype, 5> cursor{};

    void renova()
    {
        U = maiusculas(s);
        cursor.fill(0);
    }
    qsizetype primeira(size_t agregado)
    {
        const QString& palavra = kAgregados[agregado];
        const qsizetype p = posExata(U, palavra, cursor[agregado]);
        cursor[agregado] = p >= 0 ? p : qMax<qsizetype>(0, U.size() - palavra.size() + 1);
        return p;
    }
    // The same edit in both texts.
    void troca(qsizetype p, qsizetype n, const QString& novo)
    {
        s.replace(p, n, novo);
        U.replace(p, n, maiusculas(novo));
    }
    void mascara(size_t agregado, qsizetype p)
    {
        const QChar m(char16_t(kPrimeiraMascara + agregado));
        for (qsizetype i = 0; i < kAgregados[agregado].size(); ++i) s[p + i] = U[p + i] = m;
        cursor[agregado] = p + kAgregados[agregado].size();
    }
    // The masked keywords come back, in upper case.
    void desmascara()
    {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            if (c < kPrimeiraMascara || c >= kPrimeiraMascara + kAgregados.size()) continue;
            const QString& palavra = kAgregados[c - kPrimeiraMascara];
            for (qsizetype x = 0; x < palavra.size() && i + x < s.size(); ++x) s[i + x] = U[i + x] = palavra[x];
            i += palavra.size() - 1;
        }
        cursor.fill(0);
    }
};

// Whether a keyword that ends before `depois` is called: "(" after blanks.
bool ehChamada(const QString& s, qsizetype depois)
{
    const qsizetype i = pulaBrancos(s, depois);
    return i < s.size() && s[i] == u'(';
}

// Whether the call whose argument starts at `argumento` holds a sub-select: a
// SELECT before the first ")", or one reached inside a second parenthesis with no
// FROM of the same level before it.
bool temSubSelect(const Instrucao& t, qsizetype argumento)
{
    const qsizetype select = posExata(t.U, u"SELECT", argumento);
    if (select < 0) return false;
    const qsizetype fecha = t.s.indexOf(u')', argumento);
    if (fecha >= 0 && select < fecha) return true;
    const qsizetype abertos = conta(t.s, u'(', argumento, select + 1);
    const qsizetype fechados = conta(t.s, u')', argumento, select + 1);
    if (abertos - fechados < 2) return false;
    const qsizetype from = posExata(t.U, u"FROM", argumento);
    return from < 0 || from + 4 > select + 1;
}

// The text after the sub-select's WHERE, with a blank at its end; empty without one.
QString aposWhere(const QString& subSelect)
{
    const qsizetype where = pos(subSelect, QStringLiteral(" WHERE "));
    if (where < 0) return QString();
    return trim(subSelect.mid(where + 7)) + u' ';
}

// The outer query's alias the sub-select is correlated with: the first qualifier
// of a comparison in its WHERE that is not one of its own aliases.
QString aliasExterno(const QString& subSelect, const QStringList& aliases)
{
    QString condicoes = aposWhere(subSelect);
    trocaTodos(condicoes, QStringLiteral(" AND "), QStringLiteral(" "));
    qsizetype de = 0;
    for (;;) {
        const qsizetype igual = condicoes.indexOf(u'=', de);
        if (igual < 0) return QString();
        qsizetype fim = pulaBrancos(condicoes, igual + 1);
        while (fim < condicoes.size() && condicoes[fim] != u' ') ++fim;
        qsizetype inicioNome = de;
        for (qsizetype i = de; i < fim; ++i) {
            const QChar c = condicoes[i];
            if (c == u' ' || c == u'=') {
                inicioNome = i + 1;
            } else if (c == u'.') {
                const QString qualificador = condicoes.mid(inicioNome, i - inicioNome);
                if (!qualificador.isEmpty() && !aliases.contains(qualificador)) return qualificador;
            }
        }
        de = fim;
    }
}

// Whether the sub-select's value column is itself an aggregate (then the join's
// derived table groups by the correlated columns).
bool ehAgregado(const QString& colunaValor)
{
    const QString t = u' ' + colunaValor;
    for (size_t j = 0; j < kAgregados.size(); ++j) {
        const QString m = mascara(j);
        if (contem(t, u' ' + m) || contem(t, u'(' + m)) return true;
    }
    static const std::array<const char*, 20> inicios = {
        " MAX", " MIN", " SUM", " AVG", " COUNT", "(MAX", "(MIN", "(SUM", "(AVG", "(COUNT",
        " SUBSTITUIMA", " SUBSTITUIMI", " SUBSTITUISU", " SUBSTITUIAV", " SUBSTITUICO",
        "(SUBSTITUIMA", "(SUBSTITUIMI", "(SUBSTITUISU", "(SUBSTITUIAV", "(SUBSTITUICO"};
    for (const char* inicio : inicios)
        if (contem(t, QString::fromLatin1(inicio))) return true;
    return false;
}

// Takes a moved condition out of the sub-select, with the AND after it.
void tiraCondicao(QString& subSelect, const QString& condicao, bool ultima)
{
    if (ultima) {
        trocaPrimeiro(subSelect, u' ' + condicao, QStringLiteral(" "));
        return;
    }
    const qsizetype k = pos(subSelect, condicao);
    if (k < 0) return;
    qsizetype f = pulaBrancos(subSelect, k + condicao.size());
    if (QStringView(subSelect).mid(f, 3).compare(u"AND", kIgnoraCaixa) == 0) f += 3;
    else f = k + condicao.size();
    subSelect.replace(k, f - k, QStringLiteral(" "));
}

// The sub-select after its correlated conditions left: no WHERE or AND left
// dangling at its end or before its GROUP.
QString arrumaSubSelect(QString subSelect)
{
    subSelect = trim(subSelect);
    const QString ultima = subSelect.mid(subSelect.lastIndexOf(u' ') + 1);
    if (ultima.compare(u"WHERE", kIgnoraCaixa) == 0) subSelect.chop(5);
    else if (ultima.compare(u"AND", kIgnoraCaixa) == 0) subSelect.chop(3);
    subSelect = trim(subSelect);
    if (!contem(subSelect, QStringLiteral("GROUP"))) return subSelect;
    for (qsizetype grupo = pos(subSelect, QStringLiteral("GROUP")); grupo >= 0;
         grupo = pos(subSelect, QStringLiteral("GROUP"), grupo + 5)) {
        const bool palavra = (grupo == 0 || subSelect[grupo - 1] == u' ') &&
                             (grupo + 5 == subSelect.size() || subSelect[grupo + 5] == u' ');
        if (!palavra) continue;
        for (;;) {
            qsizetype f = grupo;
            while (f > 0 && subSelect[f - 1] == u' ') --f;
            qsizetype i = f;
            while (i > 0 && subSelect[i - 1] != u' ') --i;
            const QStringView anterior = QStringView(subSelect).mid(i, f - i);
            if (anterior.compare(u"AND", kIgnoraCaixa) != 0 && anterior.compare(u"WHERE", kIgnoraCaixa) != 0) break;
            subSelect.remove(i, f - i);
            grupo -= f - i;
        }
    }
    return subSelect;
}

qsizetype insere(Instrucao& t, qsizetype p, const QString& juncao)
{
    t.troca(p, 0, juncao);
    return p;
}

// The join goes after the outer table (or after that table's own ON condition),
// in the text from the moved sub-select's place `de` on, at the first place
// found: the outer alias followed by a blank, else by a carriage return, else by
// a comma, else as the statement's last word. Answers where it went; -1 when
// there is no such place.
qsizetype insereJuncao(Instrucao& t, qsizetype de, const QString& alias, const QString& juncao)
{
    const QString A = maiusculas(alias);
    const QString entreBrancos = u' ' + A + u' ';
    const qsizetype p = posExata(t.U, entreBrancos, de);
    if (p >= 0) {
        const qsizetype depois = p + entreBrancos.size();
        if (QStringView(t.U).mid(pulaBrancos(t.s, depois), 2) == u"ON") {
            const qsizetype f = fimParenteses(t.s, depois);
            if (f < 0) return -1;
            const qsizetype condicao = posExata(t.U, QStringView(t.U).mid(depois, f - depois), de);
            return insere(t, condicao + (f - depois), juncao);
        }
        return insere(t, depois, juncao);
    }
    const qsizetype antesRetorno = posExata(t.U, u' ' + A + u'\r', de);
    if (antesRetorno >= 0) return insere(t, antesRetorno + A.size() + 2, juncao);
    const qsizetype antesVirgula = posExata(t.U, u' ' + A + u',', de);
    if (antesVirgula >= 0) return insere(t, antesVirgula + A.size() + 1, juncao);
    if (t.U.size() - de >= entreBrancos.size() - 1 && t.U.endsWith(u' ' + A)) return insere(t, t.s.size(), juncao);
    return -1;
}

// After a move the text changed in two places: the sub-select at `lugar` became
// the value column, and the join went in at `lugarJuncao` (a position of the new
// text). A cursor stays a lower bound of its keyword's first occurrence when it
// follows the unchanged text it pointed into, and is lowered to any occurrence
// that touches the changed places.
void ajustaCursores(Instrucao& t, qsizetype lugar, qsizetype tamanhoSubSelect, qsizetype tamanhoValor,
                    qsizetype lugarJuncao, qsizetype tamanhoJuncao)
{
    const qsizetype diferenca = tamanhoValor - tamanhoSubSelect;
    const qsizetype juncaoAntes = lugarJuncao - diferenca;  // the join's place in the text before the move
    for (size_t j = 0; j < kAgregados.size(); ++j) {
        qsizetype cursor = t.cursor[j];
        if (cursor >= juncaoAntes) cursor = cursor + diferenca + tamanhoJuncao;
        else if (cursor >= lugar + tamanhoSubSelect) cursor = cursor + diferenca;
        else if (cursor >= lugar) cursor = lugar + tamanhoValor;
        const QString& palavra = kAgregados[j];
        auto baixaAte = [&](qsizetype de, qsizetype ate) {
            de = qMax<qsizetype>(0, de - palavra.size() + 1);
            ate = qMin(t.U.size(), ate + palavra.size() - 1);
            const qsizetype p = posExata(QStringView(t.U).left(ate), palavra, de);
            if (p >= 0) cursor = qMin(cursor, p);
        };
        baixaAte(lugar, lugar + tamanhoValor);
        baixaAte(lugarJuncao, lugarJuncao + tamanhoJuncao);
        t.cursor[j] = qMax<qsizetype>(0, qMin(cursor, t.U.size()));
    }
}

// Moves the sub-selects of one statement; counts the joins it makes (T1, T2, ...).
class MovedorSubSelects {
public:
    explicit MovedorSubSelects(int maxTabelas) : maxTabelas_(maxTabelas) {}

    QString move(const QString& sql);

private:
    bool marcaOuEscolhe(Instrucao& t, size_t& escolhido);
    void moveSubSelect(Instrucao& t, size_t agregado);
    QStringList aliasesDoFrom(const QString& subSelect) const;
    QString condicaoJuncao(QString& subSelect, const QString& colunaValor, const QString& alias,
                           const QString& tabelaJuncao) const;

    int maxTabelas_;
    int juncoes_ = 0;
};

// Rounds of: find the first call of each keyword; mask those without a sub-select
// and move the sub-select of one of the others. When no call is left, unmask and
// look again, until a whole pass moves nothing.
QString MovedorSubSelects::move(const QString& sql)
{
    Instrucao t;
    t.s = sql;
    // Markers already in the statement are restored like the translator's own masks.
    if (contem(t.s, u"SUBSTITUI"))
        for (size_t j = 0; j < kAgregados.size(); ++j) trocaTodos(t.s, marcadorTexto(kAgregados[j]), mascara(j));
    t.renova();

    int rodadas = 0;
    bool moveu = true;
    while (moveu) {
        moveu = false;
        for (;;) {
            if (++rodadas > kMaxRodadas)
                throw ETraducaoSQL(mensagemErro(QStringLiteral("as funções de agregação não se resolvem.")));
            size_t escolhido = 0;
            bool algumaChamada = false;
            for (size_t j = 0; j < kAgregados.size() && !algumaChamada; ++j) {
                const qsizetype p = t.primeira(j);
                algumaChamada = p >= 0 && ehChamada(t.s, p + kAgregados[j].size());
            }
            if (!algumaChamada) break;
            if (!marcaOuEscolhe(t, escolhido)) continue;
            moveSubSelect(t, escolhido);
            moveu = true;
        }
        t.desmascara();
    }
    return t.s;
}

// Masks the first call of every keyword whose argument holds no sub-select;
// of those that hold one, the last keyword in table order is chosen.
bool MovedorSubSelects::marcaOuEscolhe(Instrucao& t, size_t& escolhido)
{
    bool algum = false;
    for (size_t j = 0; j < kAgregados.size(); ++j) {
        const qsizetype p = t.primeira(j);
        if (p < 0 || !ehChamada(t.s, p + kAgregados[j].size())) continue;
        if (temSubSelect(t, pulaBrancos(t.s, p + kAgregados[j].size()))) {
            escolhido = j;
            algum = true;
        } else {
            t.mascara(j, p);
        }
    }
    return algum;
}

void MovedorSubSelects::moveSubSelect(Instrucao& t, size_t agregado)
{
    QString& s = t.s;
    const QString& palavra = kAgregados[agregado];
    const qsizetype chamada = t.primeira(agregado);
    const qsizetype argumento = pulaBrancos(s, chamada + palavra.size());
    const QString tabelaJuncao = QStringLiteral("T") + QString::number(++juncoes_);

    // The sub-select runs from its SELECT to the ")" that closes its level.
    const qsizetype select = posExata(t.U, u"SELECT", argumento);
    qsizetype fim = select;
    for (int nivel = 0; fim < s.size(); ++fim) {
        if (s[fim] == u'(') ++nivel;
        else if (s[fim] == u')' && --nivel < 0) break;
    }
    QString subSelect = s.mid(select, fim - select);
    const QString original = subSelect;
    // Its place is that of the first equal text (the replacement is by text).
    const qsizetype lugar = posExata(t.U, QStringView(t.U).mid(select, fim - select), 0);

    // The value column (up to " FROM", or the first call when it is one) becomes VALOR.
    const QString aposSelect = trim(subSelect.mid(6));
    QString colunaValor;
    const qsizetype from = pos(aposSelect, u" FROM");
    if (from >= 0) colunaValor = aposSelect.left(from + 1);
    if (colunaValor.contains(u'(')) colunaValor = ateFechaParenteses(aposSelect);
    trocaPrimeiro(subSelect, colunaValor, colunaValor + QStringLiteral(" VALOR "));

    const QStringList aliases = aliasesDoFrom(subSelect);
    const QString alias = aliasExterno(subSelect, aliases);
    if (alias.isEmpty())
        throw ETraducaoSQL(mensagemErro(QStringLiteral("a sub-consulta de %1 não se relaciona com a consulta externa.\n%2")
                                            .arg(palavra, legivel(original))));
    const QString condicao = condicaoJuncao(subSelect, colunaValor, alias, tabelaJuncao);
    if (trim(condicao).isEmpty())
        throw ETraducaoSQL(mensagemErro(
            QStringLiteral("nenhuma condição da sub-consulta de %1 cita a tabela %2 da consulta externa.\n%3")
                .arg(palavra, alias, legivel(original))));
    subSelect = arrumaSubSelect(subSelect);

    const QString juncao = QStringLiteral(" left outer join (") + subSelect + QStringLiteral(") ") + tabelaJuncao +
                           QStringLiteral(" on (") + condicao + QStringLiteral(")");
    // The aggregate now reads the join's value column.
    const QString valor = tabelaJuncao + QStringLiteral(".VALOR");
    t.troca(lugar, original.size(), valor);
    const qsizetype ondeJuncao = insereJuncao(t, lugar, alias, juncao);
    if (ondeJuncao < 0)
        throw ETraducaoSQL(mensagemErro(
            QStringLiteral("a tabela %1 da consulta externa não foi encontrada depois de %2 para receber a junção.")
                .arg(alias, palavra)));
    ajustaCursores(t, lugar, original.size(), valor.size(), ondeJuncao, juncao.size());
    t.mascara(agregado, t.primeira(agregado));
}

// The tables (with their aliases) of the sub-select's FROM list, one entry each:
// a join keeps the table after JOIN and drops its ON condition.
QStringList MovedorSubSelects::aliasesDoFrom(const QString& subSelect) const
{
    QStringList aliases;
    const qsizetype from = pos(subSelect, QStringLiteral(" FROM "));
    const qsizetype where = pos(subSelect, QStringLiteral(" WHERE "));
    QString lista;
    if (from >= 0 && where > from + 6) lista = subSelect.mid(from + 6, where - from - 6);
    lista = trim(lista) + u' ';
    while (!trim(lista).isEmpty()) {
        if (aliases.size() >= maxTabelas_)
            throw ETraducaoSQL(mensagemErro(QStringLiteral("a sub-consulta tem mais de %1 tabelas na cláusula FROM.\n%2")
                                                .arg(maxTabelas_)
                                                .arg(subSelect)));
        const QString primeira = primeiraPalavra(lista).toUpper();
        if (primeira == u"LEFT" || primeira == u"RIGHT" || primeira == u"INNER" || primeira == u"FULL") {
            const qsizetype join = pos(lista, QStringLiteral("JOIN "));
            if (join >= 0) lista = trim(lista.mid(join + 5));
            trocaPrimeiro(lista, QStringLiteral(" ON "), QStringLiteral(" "));
            trocaPrimeiro(lista, QStringLiteral(" ON("), QStringLiteral("("));
            const qsizetype abre = lista.indexOf(u'(');
            if (abre >= 0) {
                const qsizetype f = fimParenteses(lista, abre);
                lista.replace(abre, (f < 0 ? lista.size() : f) - abre, QStringLiteral(" "));
            }
        }
        QString entrada = primeiraPalavra(lista);
        lista = trim(lista.mid(entrada.size())) + u' ';
        const qsizetype virgula = lista.indexOf(u',');
        if (virgula >= 0) {
            entrada = trim(lista.left(virgula));
            lista = trim(lista.mid(virgula + 1)) + u' ';
        } else {
            entrada = primeiraPalavra(lista);
            lista = trim(lista.mid(entrada.size()));
            const qsizetype fecha = lista.indexOf(u')');
            const qsizetype outraVirgula = lista.indexOf(u',');
            if (fecha >= 0 && outraVirgula >= 0) lista = trim(lista.mid(qMin(fecha, outraVirgula) + 1));
        }
        aliases << entrada;
    }
    return aliases;
}

// Every condition of the sub-select's WHERE that names the outer alias leaves the
// sub-select for the join condition, its inner operand renamed to the join's
// table; the inner operand heads the sub-select's list (and its grouping when the
// value column is an aggregate). Conditions that hold a SELECT are passed over.
QString MovedorSubSelects::condicaoJuncao(QString& subSelect, const QString& colunaValor, const QString& alias,
                                          const QString& tabelaJuncao) const
{
    const QString condicoes = aposWhere(subSelect);
    QString juncao;
    qsizetype de = 0;
    while (de < condicoes.size() && !trim(condicoes.mid(de)).isEmpty()) {
        const qsizetype e = pos(condicoes, QStringLiteral("AND "), de);
        const bool ultima = e < 0;
        const QString condicao = condicoes.mid(de, (ultima ? condicoes.size() : e) - de);
        if (contem(condicao, QStringLiteral("SELECT"))) {
            const qsizetype f = fimParenteses(condicoes, de);
            if (f < 0) break;
            const qsizetype seguinte = pos(condicoes, QStringLiteral("AND "), f);
            if (seguinte < 0) break;
            de = seguinte + 4;
            continue;
        }
        de = ultima ? condicoes.size() : e + 4;

        const QString aparada = trim(condicao);
        QString c = u' ' + aparada;
        qsizetype ondeAlias = c.indexOf(u' ' + alias + u'.', 0, kExata);
        if (ondeAlias < 0) ondeAlias = c.indexOf(u'=' + alias + u'.', 0, kExata);
        if (ondeAlias < 0) continue;
        ++ondeAlias;

        tiraCondicao(subSelect, aparada, ultima);
        // The operand on the other side of "=" is the sub-select's own column.
        const qsizetype igual = c.indexOf(u'=');
        const QString interno = (igual >= 0 && igual < ondeAlias) ? trim(c.left(igual)) : trim(c.mid(igual + 1));
        if (interno.contains(u'.')) trocaPrimeiro(c, interno, tabelaJuncao + interno.mid(interno.indexOf(u'.')));
        else if (contem(c, u'=' + interno)) trocaPrimeiro(c, u'=' + interno, u'=' + tabelaJuncao + u'.' + interno);
        else trocaPrimeiro(c, u' ' + interno, u' ' + tabelaJuncao + u'.' + interno);
        juncao = juncao.isEmpty() ? c : juncao + QStringLiteral(" and ") + c;

        const qsizetype distinct = pos(subSelect, QStringLiteral("DISTINCT"));
        if (distinct >= 0 && distinct <= 10)
            subSelect = QStringLiteral("select distinct ") + interno + u',' + subSelect.mid(distinct + 8);
        else
            subSelect = QStringLiteral("select ") + interno + u',' + (ultima ? QStringLiteral(" ") : QString()) +
                        subSelect.mid(6);
        if (ehAgregado(colunaValor)) {
            if (contem(subSelect, QStringLiteral("GROUP")) && contem(subSelect, QStringLiteral("BY")))
                subSelect += QStringLiteral(", ") + interno;
            else
                subSelect = trim(subSelect) + QStringLiteral(" Group by ") + interno;
        }
    }
    return juncao;
}

}  // namespace

QString agregadosSobreSubSelects(const QString& sql, int maxTabelasSubSelect)
{
    return MovedorSubSelects(maxTabelasSubSelect).move(sql);
}

}  // namespace utils::traducao
