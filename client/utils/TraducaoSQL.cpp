#include "client/utils/TraducaoSQL.h"

#include "client/utils/TraducaoSQLServer.h"
#include "client/utils/TraducaoSQLTexto.h"

#include <array>

namespace utils::traducao {

namespace {

// The stock item's price columns: each names the dealership's price table to use
// (PEC_PARAMETRO) as well as the item's own price, which is the fall-back.
const std::array<QString, 4> kColunasPreco = {
    QStringLiteral("PRECO_PUBLICO_ATUAL"), QStringLiteral("PRECO_GARANTIA"),
    QStringLiteral("PRECO_ALTERNATIVO"), QStringLiteral("PRECO_A_VISTA")};

// A replaced column is marked with this suffix until its alias is settled.
const QString kSufixoTrocado = QStringLiteral("XXX");
// A price name right after ")" is the alias of an expression, not a column: it is
// hidden behind this prefix while the columns are replaced.
const QString kPrefixoAlias = QStringLiteral("$$$");

// How far after a replaced column its alias (or a FROM, or a comma) is looked for.
constexpr int kAlcanceAliasPublico = 100;
constexpr int kAlcanceAlias = 30;

// The statement's tables already read the price table: nothing to replace.
bool precoJaNaInstrucao(const QString& s)
{
    return s.contains(QStringLiteral(" PEC_TABELA_PRECO_ITEM PTP "), kExata) ||
           s.contains(QStringLiteral(" PEC_TABELA_PRECO_ITEM ZZY "), kExata);
}

// One blank before every price name, and the aliases after ")" hidden.
void preparaColunas(QString& s)
{
    trocaTodos(s, QStringLiteral("\n\r"), QStringLiteral(" "), kExata);
    trocaTodos(s, QStringLiteral("\r\n"), QStringLiteral(" "), kExata);
    for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
        if (!contem(s, QStringLiteral("  PRECO_PUBLICO_ATUAL")) && !contem(s, QStringLiteral("  PRECO_GARANTIA ")) &&
            !contem(s, QStringLiteral("  PRECO_ALTERNATIVO ")) && !contem(s, QStringLiteral("  PRECO_A_VISTA ")))
            break;
        for (const QString& coluna : kColunasPreco) trocaTodos(s, QStringLiteral("  ") + coluna, u' ' + coluna);
    }
    for (const QString& coluna : kColunasPreco) trocaTodos(s, u')' + coluna, QStringLiteral(") ") + coluna);
    for (const QString& coluna : kColunasPreco)
        trocaTodos(s, QStringLiteral(") ") + coluna, QStringLiteral(") ") + kPrefixoAlias + coluna);
}

// "Q.COLUNA" becomes the look-up through Q. The qualifier is read from the (up
// to four) characters before the first occurrence. PRECO_GARANTIA is replaced
// only where a blank or a comma follows it, and only when a comma follows it
// somewhere.
void trocaQualificada(QString& s, const QString& coluna, int revenda)
{
    const bool garantia = coluna == u"PRECO_GARANTIA";
    const QString teste = garantia ? QStringLiteral(".PRECO_GARANTIA,") : u'.' + coluna;
    if (s.indexOf(teste, 0, kExata) < 0) return;
    const qsizetype ponto = s.indexOf(u'.' + coluna, 0, kExata);
    QString qualificador = trim(s.mid(qMax<qsizetype>(0, ponto - 4), qMin<qsizetype>(4, ponto)));
    while (!qualificador.isEmpty() && (qualificador.contains(u' ') || qualificador.contains(u'(')))
        qualificador.remove(0, 1);
    const QString consulta = MontaPrecoTabela(coluna, qualificador, revenda);
    if (garantia) {
        trocaTodos(s, qualificador + QStringLiteral(".PRECO_GARANTIA "), consulta + kSufixoTrocado + u' ');
        trocaTodos(s, qualificador + QStringLiteral(".PRECO_GARANTIA,"), consulta + kSufixoTrocado + u',');
    } else {
        trocaTodos(s, qualificador + u'.' + coluna, consulta + kSufixoTrocado);
    }
}

// The bare column becomes the look-up through the table's name, unless the
// qualified replacement already wrote the name as its alias.
void trocaSemQualificador(QString& s, const QString& coluna, int revenda)
{
    const QString marcada = coluna + kSufixoTrocado;
    const int alcance = coluna == u"PRECO_PUBLICO_ATUAL" ? kAlcanceAliasPublico : kAlcanceAlias;
    QString seguinte;
    const qsizetype trocada = pos(s, u' ' + marcada);
    if (trocada >= 0) seguinte = trim(s.mid(trocada + 1 + marcada.size(), alcance));
    if ((s.contains(u' ' + coluna + u' ', kExata) || s.contains(u' ' + coluna + u',', kExata)) &&
        !seguinte.startsWith(coluna, kIgnoraCaixa)) {
        const QString consulta = MontaPrecoTabela(coluna, QString(), revenda);
        trocaTodos(s, u' ' + coluna + u' ', consulta + kSufixoTrocado + u' ');
        trocaTodos(s, u' ' + coluna + u',', consulta + kSufixoTrocado + u',');
    }
}

// A replaced column followed by a comma or FROM keeps the column's name as its
// alias (the look-up ends in it); one followed by an alias of its own loses the
// name, so that the alias stands.
void resolveAliases(QString& s, const QString& coluna)
{
    const QString marcada = coluna + kSufixoTrocado;
    for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
        const qsizetype trocada = pos(s, u' ' + marcada);
        if (trocada < 0) break;
        const QString seguinte = trim(s.mid(trocada + 1 + marcada.size(), kAlcanceAlias));
        if (seguinte.startsWith(u',') || seguinte.startsWith(QStringLiteral("FROM"), kIgnoraCaixa))
            trocaPrimeiro(s, marcada, coluna);
        else
            trocaPrimeiro(s, marcada, QString());
    }
}

QString traduz(const QString& sql, const QString& banco, int revenda, bool forca, bool seletor)
{
    const QString s = TrocaColunaPreco(sql, revenda, forca);
    if (banco.toUpper() != u"SQLSERVER") return s;
    return reescreveParaSqlServer(s, seletor);
}

}  // namespace

}  // namespace utils::traducao

QString TraduzSQL(const QString& PSQL, const QString& PBancoDados, int PRevenda, bool PForca)
{
    return utils::traducao::traduz(PSQL, PBancoDados, PRevenda, PForca, false);
}

QString TraduzSQLSelRegistro(const QString& PSQL, const QString& PBancoDados, int PRevenda, bool PForca)
{
    return utils::traducao::traduz(PSQL, PBancoDados, PRevenda, PForca, true);
}

QString MontaPrecoTabela(const QString& PColuna, const QString& PQualificador, int PRevenda)
{
    const QString item = PQualificador.isEmpty() ? QStringLiteral("PEC_ITEM_ESTOQUE.") : PQualificador + u'.';
    return QStringLiteral(" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY"
                          "                 inner join PEC_PARAMETRO PPZ on"
                          "                           (PPZ.EMPRESA = ZZY.EMPRESA"
                          "                        and PPZ.REVENDA = ") +
           QString::number(PRevenda) + QStringLiteral("                       and PPZ.") + PColuna +
           QStringLiteral(" = ZZY.TABELA") + QStringLiteral(")") +
           QStringLiteral("           where ZZY.EMPRESA      = ") + item + QStringLiteral("EMPRESA") +
           QStringLiteral("             and ZZY.ITEM_ESTOQUE = ") + item + QStringLiteral("ITEM_ESTOQUE),") + item +
           PColuna + QStringLiteral(") ") + PColuna;
}

// The GROUP BY part is set aside, so that its columns stay plain; a statement with
// ":" parameters is left alone unless forced.
QString TrocaColunaPreco(const QString& PSQL, int PRevenda, bool PForca)
{
    using namespace utils::traducao;
    QString s = PSQL;
    QString agrupamento;
    const qsizetype grupo = ultimaPos(s, u" GROUP BY");
    if (grupo >= 0) {
        agrupamento = s.mid(grupo + 1);
        s.truncate(grupo + 1);
    }
    const bool aplica = s.contains(QStringLiteral(" PEC_ITEM_ESTOQUE"), kExata) && (PForca || !s.contains(u':')) &&
                        !precoJaNaInstrucao(s);
    if (aplica) {
        preparaColunas(s);
        for (const QString& coluna : kColunasPreco) {
            trocaQualificada(s, coluna, PRevenda);
            trocaSemQualificador(s, coluna, PRevenda);
            resolveAliases(s, coluna);
        }
        for (const QString& coluna : kColunasPreco)
            trocaTodos(s, QStringLiteral(") ") + kPrefixoAlias + coluna, QStringLiteral(") ") + coluna);
    }
    return s + agrupamento;
}
