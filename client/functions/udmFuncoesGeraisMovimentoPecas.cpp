// SQL over the invoice movement tables: parts of others held by the
// dealership, the dealership's parts held by others (workshop remittances,
// transfers, other parties' warehouses), fulfilment movements, and the items
// of one invoice in the column layout of the tax routines. Texts only, except
// for the two parameter reads.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

#include <QRegularExpression>

namespace {

// Builds the six-column join that ties an item row to its invoice header. For "FMC" and "FMI" the
// text starts "FMC.EMPRESA = FMI.EMPRESA AND FMC.REVENDA = FMI.REVENDA". The invoice number alone
// does not identify an invoice here: series, transaction type and counter are part of the key, and
// leaving one out would pair items with another invoice's header. The text has no outer
// parentheses, so callers put it inside "ON (...)".
QString chaveItem(const QString& capa, const QString& item)
{
    QStringList partes;
    for (const char* c : {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"})
        partes << QStringLiteral("%1.%2 = %3.%2").arg(capa, QLatin1String(c), item);
    return partes.join(QStringLiteral(" AND "));
}

// The item-per-dealership table as the caller names it ("<table> PIR"), or
// the current one; with the current table the period condition is dropped.
struct TabelaItemRevenda {
    // Table name together with its alias, ready to follow "JOIN"; the rest of the statement refers
    // to the row by that alias.
    QString tabela;
    // Condition text that goes straight after another condition in the WHERE, so it has to bring
    // its own leading AND; empty means no period restriction.
    QString periodo;
};

// Chooses the table and the period condition together, because the condition is written for the
// table the caller names. A blank name gives the current table and discards the condition even
// when the caller passed one.
TabelaItemRevenda tabelaItemRevenda(const QString& tabela, const QString& periodo)
{
    if (tabela.trimmed().isEmpty())
        return {QStringLiteral("PEC_ITEM_REVENDA PIR "), QString()};
    // The name goes into the statement unquoted, so its form is checked first: one plain
    // identifier, blanks, then the alias PIR, in either letter case. "TABELA_X PIR" passes;
    // "TABELA_X", "TABELA_X P" and "TABELA_X PIR, OUTRA" raise the conversion error. The alias is
    // required because the joins and column lists refer to PIR.
    static const QRegularExpression forma(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*\\s+PIR\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!forma.match(tabela).hasMatch())
        throw EConvertError(QStringLiteral("Tabela de itens por revenda inválida: %1").arg(tabela));
    // The period text is handed back as received; the check above covers the table name and not
    // this condition.
    return {tabela, periodo};
}

// Turns the caller's dealership text into the contents of an "IN (...)" list; the builders below
// call it before composing any SQL, so a list it refuses stops them early.
QString revendasSQL(const QString& revendas) { return functions::listaValoresSQL(revendas, QStringLiteral("revendas")); }

// The item filter on the item column of the table in hand.
QString filtroItem(const QString& coluna, int item, const QString& pecas)
{
    // The two filters add up rather than replace one another: an item number and a list together
    // keep the rows that satisfy both. An item below 1 means no single item was chosen, so item 0
    // with an empty list gives an empty text. Item 12 on "FMI.ITEM_ESTOQUE" gives " AND
    // FMI.ITEM_ESTOQUE = 12".
    QString f;
    if (item >= 1)
        f += QStringLiteral(" AND ") + coluna + QStringLiteral(" = ") + QString::number(item);
    if (!pecas.isEmpty())
        f += QStringLiteral(" AND ") + MontaFiltroIn(coluna, pecas, 900, false);
    return f;
}

// Restricts the part by group and, within that, by brand. `pie` is the alias of the part table in
// the select being built, and the lists go through listaValoresSQL before they enter the IN.
QString filtroGrupo(const QString& pie, const QString& grupos, const QString& marcas)
{
    // Brands narrow a choice of groups and are not a filter of their own: with no groups given,
    // the brand list is ignored.
    if (grupos.isEmpty())
        return {};
    QString f = QStringLiteral(" AND %1.GRUPO IN (").arg(pie) + functions::listaValoresSQL(grupos, QStringLiteral("grupos")) + QLatin1Char(')');
    if (!marcas.isEmpty())
        f += QStringLiteral(" AND %1.MARCA IN (").arg(pie) + functions::listaValoresSQL(marcas, QStringLiteral("marcas")) + QLatin1Char(')');
    return f;
}

// Limits a column to a range whose ends are both included. Zero leaves that end open: 10 and 0
// give only ">= 10", 0 and 20 only "<= 20", and 0 and 0 no filter. The range is not put in order,
// so a first value above the last matches no rows.
QString filtroFaixa(const QString& coluna, int primeiro, int ultimo)
{
    QString f;
    if (primeiro != 0)
        f += QStringLiteral(" AND ") + coluna + QStringLiteral(" >= ") + QString::number(primeiro);
    if (ultimo != 0)
        f += QStringLiteral(" AND ") + coluna + QStringLiteral(" <= ") + QString::number(ultimo);
    return f;
}

// Cuts the movements at the end date, that date included. The start date is only tested for being
// filled in: it never enters the condition, so earlier movements stay in the result. With either
// date blank there is no date filter. `final` is inserted as it stands and must already be a date
// expression the database accepts.
QString filtroDataFinal(const QString& capa, const QString& inicial, const QString& final)
{
    if (inicial.isEmpty() || final.isEmpty())
        return {};
    return QStringLiteral(" AND %1.DTA_ENTRADA_SAIDA <= ").arg(capa) + final;
}

// The columns of a parts movement row. `item` is the item table's alias,
// `pie`, `pir`, `fcl`, `grp`, `gct` the part's, its dealership row's, the
// client's, the group's and the tax code's.
struct Movimento {
    // The defaults are the aliases of the first select; segundaSelecao replaces them for the
    // selects added by a union.
    QString fmc = QStringLiteral("FMC"), item = QStringLiteral("FMI"), pie = QStringLiteral("PIE"), pir = QStringLiteral("PIR"),
            fcl = QStringLiteral("FCL"), grp = QStringLiteral("GRP"), gct = QStringLiteral("GCT");
    // When filled it becomes the second column, so the selects of one union must either all fill
    // it or all leave it empty.
    QString tip;      // an item after the date ("'X' TIP"), or none
    QString pedido;   // the order column (NULL for free-description items)
    // Where the row's internal item number comes from: the item row itself, or the part found for
    // it when the row carries just a public code.
    QString colunaItem;
    // SQL expressions, not values. They feed QUANTIDADE, QUANTIDADE_PT, QUANTIDADE_TOTAL and TIPO;
    // the second one differs from the others when the caller wants the amount still to be given
    // back.
    QString quantidade, quantidade2, quantidadeTotal, tipo;
    // Whether the tax code's SUBSTITUICAO column is listed. It changes the number of columns, so
    // it has to be equal in the selects of one union.
    bool substituicao = true;
};

// The aliases of the second select of a union (free-description items).
Movimento segundaSelecao()
{
    Movimento b;
    b.fmc = QStringLiteral("FMC2");
    b.item = QStringLiteral("FMDL");
    b.pie = QStringLiteral("PIE2");
    b.pir = QStringLiteral("PIR2");
    b.fcl = QStringLiteral("FCL2");
    b.grp = QStringLiteral("GRP2");
    b.gct = QStringLiteral("GCT2");
    return b;
}

// Writes the column list shared by the movement selects. A union matches columns by position, so
// both sides must come from this function with the same `tip` and `substituicao` choices; a column
// added for one select alone breaks the statement. The entry date stays first because "ORDER BY 1"
// sorts by it. Some columns, such as TIPO_TRANSACAO and UNIDADE_MEDIDA, appear twice, and removing
// one shifts the positions of those after it.
QString colunasMovimento(const Movimento& m)
{
    const QString& c = m.fmc;
    QString s = c + QStringLiteral(".DTA_ENTRADA_SAIDA, ");
    if (!m.tip.isEmpty())
        s += m.tip + QStringLiteral(", ");
    // Each arg() call applies just to the literal directly before it. The quantity and order
    // expressions are joined in between with "+", so the placeholders are never searched for
    // inside them.
    s += QStringLiteral("%1.EMPRESA, %1.REVENDA, %1.NUMERO_NOTA_FISCAL, %1.TIPO_TRANSACAO, %1.DTA_DOCUMENTO, ").arg(c) + m.pedido +
         QStringLiteral(" PEDIDO, ") + m.quantidade + QStringLiteral(" QUANTIDADE, %1.SERIE_NOTA_FISCAL, ").arg(c) + m.colunaItem +
         QStringLiteral(" ITEM_ESTOQUE, %1.TIPO_TRANSACAO, %2.BASE_ICMS_RETIDO, %2.VAL_ICMS_RETIDO, ").arg(c, m.pir) + m.quantidade2 +
         QStringLiteral(" QUANTIDADE_PT, ") + m.tipo + QStringLiteral(" TIPO, ") + m.quantidadeTotal +
         QStringLiteral(" QUANTIDADE_TOTAL, %1.NOME, %2.MARCA, %2.GRUPO, %2.UNIDADE_MEDIDA, cast(%3.DES_GRUPO as varchar (50)) DES_GRUPO,"
                        " %4.NUMERO_NOTA_FISCAL, %1.CLIENTE, %2.ITEM_ESTOQUE_PUB, %2.ITEM_EDICAO, %2.DES_ITEM_ESTOQUE, %2.UNIDADE_MEDIDA,"
                        " %2.POSICAO_FISCAL, %2.COD_EAN_GTIN, %2.COD_EAN_TRIB_GTIN, %5.VAL_TOTAL_NOTA_ITEM, 0 CLIENTE_NF,"
                        " (SELECT PCF.CEST FROM PEC_CLASS_FISCAL PCF WHERE PCF.CLASSIFICACAO = %2.POSICAO_FISCAL AND PCF.COD_SEGMENTO_NCM ="
                        " %2.COD_SEGMENTO_NCM) CEST, %2.CEST CEST_ITEM, %6.ORIGEM ORIGEM_CST, %6.CODIGO_CST, ")
             .arg(m.fcl, m.pie, m.grp, c, m.item, m.gct);
    if (m.substituicao)
        s += m.gct + QStringLiteral(".SUBSTITUICAO, ");
    s += QStringLiteral("%1.OPERACAO_FISCAL, %2.REVENDA").arg(m.gct, c);
    return s;
}

// The part, its dealership row, group, client and tax code of a movement row.
QString juncoesMovimento(const Movimento& m, const QString& tabelaPir, const QString& juncaoPie, const QString& cfo, bool cfoExterno)
{
    // The joins are in order of dependence: PIR, group and tax code refer to the part, so the part
    // comes first. `tabelaPir` brings its own alias, which must equal m.pir. The dealership row is
    // matched by the part's item number and not the item row's, since free-description rows are
    // tied to their part by public code. It is a left join, so a part without a dealership row is
    // kept. With `cfoExterno`, a movement whose operation code has no row is kept too.
    return QStringLiteral(" INNER JOIN PEC_ITEM_ESTOQUE %1 ON (%2)").arg(m.pie, juncaoPie) + QStringLiteral(" LEFT JOIN ") + tabelaPir +
           QStringLiteral(" ON (%1.EMPRESA = %2.EMPRESA AND %1.REVENDA = %2.REVENDA AND %1.ITEM_ESTOQUE = %3.ITEM_ESTOQUE)")
               .arg(m.pir, m.item, m.pie) +
           QStringLiteral(" INNER JOIN PEC_GRUPO %1 ON (%1.MARCA = %2.MARCA AND %1.GRUPO = %2.GRUPO)").arg(m.grp, m.pie) +
           QStringLiteral(" INNER JOIN FAT_CLIENTE %1 ON (%1.CLIENTE = %2.CLIENTE)").arg(m.fcl, m.fmc) +
           QStringLiteral(" INNER JOIN GER_CODIGO_TRIBUTACAO %1 ON (%1.EMPRESA = %2.EMPRESA AND %1.CODIGO_TRIBUTACAO = %3.CODIGO_TRIBUTACAO_S)")
               .arg(m.gct, m.fmc, m.pie) +
           (cfoExterno ? QStringLiteral(" LEFT OUTER JOIN") : QStringLiteral(" INNER JOIN")) +
           QStringLiteral(" FAT_CODFISCAL_OPERACAO %1 ON (%1.EMPRESA = %2.EMPRESA AND %1.REVENDA = %2.REVENDA AND %1.CODFISCAL_OPERACAO = "
                          "%2.CODFISCAL_OPERACAO)")
               .arg(cfo, m.item);
}

// The transaction subtypes of parts of others: consignment and repair
// ('P', 'R'), or a normal one whose CFOP is a plain remittance.
QString subtipoTerceiros(const QString& ftt, const QString& cfo)
{
    // The outer parentheses keep the OR together when callers put an AND in front. Where the
    // operation code row was joined optionally and is absent, SIMPLES_REMESSA_FCA is null, so a
    // normal transaction fails the test while 'P' and 'R' still pass.
    return QStringLiteral("(%1.SUBTIPO_TRANSACAO IN ('P', 'R') OR (%1.SUBTIPO_TRANSACAO = 'N' AND %2.SIMPLES_REMESSA_FCA = 'S'))").arg(ftt, cfo);
}

// Makes outputs negative so that adding the rows up gives a balance: 5 pieces give -5 for a
// transaction of type 'S' and 5 for another type.
QString sinal(const QString& quantidade, const QString& ftt)
{
    return QStringLiteral("(%1 * CASE WHEN %2.TIPO = 'S' THEN -1 ELSE 1 END)").arg(quantidade, ftt);
}

// The columns of a workshop, invoice or warehouse row of own parts held by
// others; `nro`, `transacao`, `quantidade`, `data`, `nota`, `valor` and
// `clienteNf` are the row kind's own expressions.
QString colunasTerceiros(const QString& item, const QString& nro, const QString& transacao, const QString& quantidade, const QString& data,
                         const QString& nota, const QString& valor, const QString& clienteNf)
{
    // The item comes first because the finished statement is sorted by its first column. Three
    // columns are sums, so the other non-constant ones have to appear in agrupaTerceiros; a column
    // added here usually needs adding there as well. The selects joined by union also rely on this
    // one list for equal column counts.
    return QStringLiteral("SELECT ") + item + QStringLiteral(" ITEM_ESTOQUE, ") + nro + QStringLiteral(" NRO_OS, ") + transacao +
           QStringLiteral(" TIPO_TRANSACAO, SUM(") + quantidade +
           QStringLiteral(") QUANTIDADE, SUM(PIR.BASE_ICMS_RETIDO) BASE_ICMS_RETIDO, SUM(PIR.VAL_ICMS_RETIDO) VAL_ICMS_RETIDO, FCL.NOME, ") + data +
           QStringLiteral(" DTA_ENTRADA_SAIDA, ") + nota +
           QStringLiteral(" NUMERO_NOTA_FISCAL, FCL.CLIENTE, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA,"
                          " PIE.POSICAO_FISCAL, PIE.COD_EAN_GTIN, PIE.COD_EAN_TRIB_GTIN, ") + valor + QStringLiteral(" VAL_TOTAL_NOTA_ITEM, ") +
           clienteNf + QStringLiteral(" CLIENTE_NF, PIE.GRUPO, PIE.MARCA, GCT.SUBSTITUICAO, PCF.CEST, PIE.CEST as CEST_ITEM");
}

// Writes the GROUP BY that belongs to colunasTerceiros. It recognises by their first characters
// the expressions that must stay out: quoted constants, dates and invoice numbers not taken from
// FMC, totals and a zero client. The arguments are the ones given to colunasTerceiros, except that
// a column wrapped in a cast there is passed bare here.
QString agrupaTerceiros(const QString& item, const QString& nro, const QString& transacao, const QString& data, const QString& nota,
                        const QString& valor, const QString& clienteNf)
{
    QStringList g{item};
    for (const QString& c : {nro, transacao})
        if (!c.startsWith(QLatin1Char('\'')))
            g << c;
    // Items are joined with commas at the end, so one entry may hold several columns.
    g << QStringLiteral("FCL.NOME");
    if (data.startsWith(QStringLiteral("FMC.")))
        g << data;
    if (nota.startsWith(QStringLiteral("FMC.")))
        g << nota;
    g << QStringLiteral("FCL.CLIENTE, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA, PIE.POSICAO_FISCAL,"
                        " PIE.COD_EAN_GTIN, PIE.COD_EAN_TRIB_GTIN");
    // The test is case-sensitive: a total must be written with lower-case "sum(" to be recognised.
    // Written "SUM(" it would be put into the GROUP BY, where SQL does not accept an aggregate.
    if (!valor.startsWith(QStringLiteral("sum(")))
        g << valor;
    if (!clienteNf.startsWith(QLatin1Char('0')))
        g << clienteNf;
    g << QStringLiteral("PIE.GRUPO, PIE.MARCA, GCT.SUBSTITUICAO, PCF.CEST, PIE.CEST");
    return QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
}

// Declares PIE, PIR and PCF for the table whose alias is `dono`, which must have EMPRESA, REVENDA
// and ITEM_ESTOQUE. The part is mandatory. The dealership row and the fiscal class are optional,
// so a part lacking either keeps its row, with nulls in those columns.
QString juncoesTerceiros(const QString& dono, const QString& tabelaPir)
{
    return QStringLiteral(" INNER JOIN PEC_ITEM_ESTOQUE PIE ON (PIE.EMPRESA = %1.EMPRESA AND PIE.ITEM_ESTOQUE = %1.ITEM_ESTOQUE) LEFT JOIN ")
               .arg(dono) +
           tabelaPir +
           QStringLiteral(" ON (PIR.EMPRESA = %1.EMPRESA AND PIR.REVENDA = %1.REVENDA AND PIR.ITEM_ESTOQUE = %1.ITEM_ESTOQUE)"
                          " LEFT JOIN PEC_CLASS_FISCAL PCF ON (PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL AND PCF.COD_SEGMENTO_NCM = "
                          "PIE.COD_SEGMENTO_NCM)")
               .arg(dono);
}

// Refers to PIE, so it has to follow juncoesTerceiros in the statement. As a left join it keeps
// parts whose tax code has no row for the company.
const QString kJuncaoTributacao =
    QStringLiteral(" LEFT JOIN GER_CODIGO_TRIBUTACAO GCT ON (GCT.EMPRESA = PIE.EMPRESA AND GCT.CODIGO_TRIBUTACAO = PIE.CODIGO_TRIBUTACAO_S)");

}  // namespace

// Returns the select of other parties' parts held by the dealerships, without running it. Passing
// "P" in `pMostrarPT` changes the meaning from a list of signed movements to a list of inputs with
// something still to give back. PBalcao appends free-description sales. Blank dates mean no date
// limit, and an invalid dealership list or table name raises before any text is built.
QString TdmFuncoesGerais::MontaSQLQtdPecasPertenceTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque,
                                                            const QString& pDataInicial, const QString& pDataFinal,
                                                            const QString& pMostrarPT, const QString& PGrupos, const QString& PMarcas,
                                                            int PPItem, int PUItem, const QString& PTabela, const QString& PAnoeMesTabela,
                                                            const QString& sPfPecas, bool PBalcao)
{
    // The dealership list and the table are resolved first because they may refuse their input,
    // and because both are used again further down.
    const QString revendas = revendasSQL(pRevenda);
    const TabelaItemRevenda pir = tabelaItemRevenda(PTabela, PAnoeMesTabela);
    const QString empresa = QString::number(pEmpresa);
    const bool pt = pMostrarPT == QLatin1String("P");

    // What was already given back of the row's part: the outputs of
    // consignment or repair whose original operation is the row's.
    const QString devolvido =
        QStringLiteral("COALESCE((SELECT SUM(FMI3.QUANTIDADE) FROM FAT_MOVIMENTO_CAPA FMC3 INNER JOIN FAT_MOVIMENTO_ITEM FMI3 ON (") +
        chaveItem(QStringLiteral("FMC3"), QStringLiteral("FMI3")) +
        QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON (FTT2.TIPO_TRANSACAO = FMC3.TIPO_TRANSACAO) WHERE FMC3.EMPRESA = FMC.EMPRESA"
                       " AND FMC3.REVENDA = FMC.REVENDA AND FMC3.STATUS = 'F' AND FTT2.TIPO = 'S' AND FTT2.SUBTIPO_TRANSACAO IN ('P', 'R')"
                       " AND FMI3.ITEM_ESTOQUE = ") +
        (pItemEstoque >= 1 ? QString::number(pItemEstoque) : QStringLiteral("FMI.ITEM_ESTOQUE")) +
        filtroItem(QStringLiteral("FMI3.ITEM_ESTOQUE"), 0, sPfPecas) +
        QStringLiteral(" AND FMC3.FATOPERACAO_ORIGINAL_PT = FMC.FATOPERACAO), 0)");

    // QUANTIDADE and QUANTIDADE_TOTAL keep the signed amount of the movement in both modes; the
    // outstanding amount goes into QUANTIDADE_PT. For an input of 10 with 4 given back, "P" yields
    // 10, 6 and 10.
    Movimento m;
    m.pedido = QStringLiteral("FMI.PEDIDO");
    m.colunaItem = QStringLiteral("FMI.ITEM_ESTOQUE");
    m.quantidade = m.quantidadeTotal = sinal(QStringLiteral("FMI.QUANTIDADE"), QStringLiteral("FTT"));
    m.quantidade2 = pt ? QStringLiteral("(FMI.QUANTIDADE - ") + devolvido + QLatin1Char(')') : m.quantidade;
    m.tipo = QStringLiteral("FTT.TIPO");

    // The subtype test stands both in the join and in the EXISTS, which reads the outer CFO row.
    // In "P" mode the EXISTS also demands type 'E', so outputs are not listed as rows of their own
    // but count through the given-back subquery.
    QString sql = QStringLiteral("SELECT ") + colunasMovimento(m) + QStringLiteral(" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_ITEM FMI ON (") +
                  chaveItem(QStringLiteral("FMC"), QStringLiteral("FMI")) + QLatin1Char(')') +
                  juncoesMovimento(m, pir.tabela, QStringLiteral("PIE.EMPRESA = FMI.EMPRESA AND PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"),
                                   QStringLiteral("CFO"), false) +
                  QStringLiteral(" INNER JOIN FAT_TIPO_TRANSACAO FTT ON (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND ") +
                  subtipoTerceiros(QStringLiteral("FTT"), QStringLiteral("CFO")) + QStringLiteral(") WHERE FMC.EMPRESA = ") + empresa +
                  QStringLiteral(" AND FMC.REVENDA IN (") + revendas + QStringLiteral(") AND FMC.STATUS = 'F'") + pir.periodo +
                  filtroItem(QStringLiteral("FMI.ITEM_ESTOQUE"), pItemEstoque, sPfPecas) +
                  filtroDataFinal(QStringLiteral("FMC"), pDataInicial, pDataFinal) +
                  QStringLiteral(" AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S' AND EXISTS (SELECT 1 FROM FAT_TIPO_TRANSACAO FTT1 WHERE"
                                 " FTT1.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND ") +
                  subtipoTerceiros(QStringLiteral("FTT1"), QStringLiteral("CFO")) + (pt ? QStringLiteral(" and FTT.TIPO = 'E'") : QString()) +
                  QLatin1Char(')');
    // Drops inputs already given back in full: with 10 received, 4 returned keeps the row and 10
    // returned removes it. The COALESCE in the subquery matters here, since a null sum would make
    // the comparison fail for inputs with no return at all. The group, brand and item range
    // filters belong to this mode and are not applied in the other one.
    if (pt)
        sql += QStringLiteral(" AND ") + devolvido + QStringLiteral(" < FMI.QUANTIDADE") + filtroGrupo(QStringLiteral("PIE"), PGrupos, PMarcas) +
               filtroFaixa(QStringLiteral("PIE.ITEM_ESTOQUE"), PPItem, PUItem);

    // The second select has its own aliases, except FTT, which can be reused because each select
    // of a union has its own scope. The part is found by public code through an inner join, so a
    // free description matching no part is left out. It always reads PEC_ITEM_REVENDA, whatever
    // table the caller named, and therefore leaves out the period condition.
    if (PBalcao) {
        // Counter sales of free-description items.
        Movimento b = segundaSelecao();
        // Holds the place of the order column, so that the columns after it line up with those of
        // the first select.
        b.pedido = QStringLiteral("NULL");
        b.colunaItem = QStringLiteral("PIE2.ITEM_ESTOQUE");
        // The WHERE admits only outputs, so the sign expression makes these quantities negative.
        b.quantidade = b.quantidade2 = b.quantidadeTotal = sinal(QStringLiteral("FMDL.QUANTIDADE"), QStringLiteral("FTT"));
        b.tipo = QStringLiteral("FTT.TIPO");
        sql += QStringLiteral(" UNION ALL SELECT ") + colunasMovimento(b) +
               QStringLiteral(" FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_MOVIMENTO_DESC_LIVRE FMDL ON (") +
               chaveItem(QStringLiteral("FMC2"), QStringLiteral("FMDL")) + QLatin1Char(')') +
               juncoesMovimento(b, QStringLiteral("PEC_ITEM_REVENDA PIR2"),
                                QStringLiteral("PIE2.EMPRESA = FMDL.EMPRESA AND PIE2.ITEM_ESTOQUE_PUB = FMDL.CODIGO_ITEM"), QStringLiteral("CFO2"),
                                true) +
               QStringLiteral(" INNER JOIN FAT_TIPO_TRANSACAO FTT ON (FTT.TIPO_TRANSACAO = FMC2.TIPO_TRANSACAO) WHERE FMC2.EMPRESA = ") + empresa +
               QStringLiteral(" AND FMC2.REVENDA IN (") + revendas + QStringLiteral(") AND FMC2.STATUS = 'F' AND FTT.TIPO = 'S'") +
               filtroItem(QStringLiteral("PIE2.ITEM_ESTOQUE"), pItemEstoque, sPfPecas) +
               filtroDataFinal(QStringLiteral("FMC2"), pDataInicial, pDataFinal) +
               QStringLiteral(" AND EXISTS (SELECT 1 FROM FAT_TIPO_TRANSACAO FTT1 WHERE FTT1.TIPO_TRANSACAO = FMC2.TIPO_TRANSACAO AND ") +
               subtipoTerceiros(QStringLiteral("FTT1"), QStringLiteral("CFO2")) + QLatin1Char(')');
    }
    // Sorting is by position, the entry date, because the two selects know that column under
    // different aliases.
    sql += QStringLiteral(" ORDER BY 1 ");
    return sql;
}

// Returns the select of the dealership's own parts that are in other hands, as a union of up to
// five selects: workshop remittances, once or twice, listed outputs, transfers and warehouse
// stock. Each one is built from colunasTerceiros and agrupaTerceiros so the columns match. It is
// not free of side effects: it refreshes the module's stored transaction list.
QString TdmFuncoesGerais::MontaSQLQtdPecasTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque, const QString& pDataInicial,
                                                    const QString& pDataFinal, const QString& PGrupos, const QString& PMarcas,
                                                    const QString& PTabela, const QString& PAnoeMesTabela, int PAno, int PMes,
                                                    bool PConsideraTransfTerceiros, int PPItem, int PUItem, const QString& sPfPecas)
{
    const QString revendas = revendasSQL(pRevenda);
    const TabelaItemRevenda pir = tabelaItemRevenda(PTabela, PAnoeMesTabela);
    // The transaction list is looked up again only when the company or the dealership text differs
    // from the stored pair. The comparison is on the text, so "1,2" followed by "2,1" counts as a
    // change. The pair is stored before the lookup, which receives no arguments.
    if (pEmpresa != EmpresaA || pRevenda != RevendaA) {
        EmpresaA = pEmpresa;
        RevendaA = pRevenda;
        sPvTransacoes_Fora = ObtemTransacoesNaoConsiderar();
    }
    const QString empresa = QString::number(pEmpresa);
    // Tells whether both dates were given. This is separate from `pir.periodo`, the condition text
    // for the item-per-dealership table.
    const bool periodo = !pDataInicial.isEmpty() && !pDataFinal.isEmpty();
    // Prepared once because the workshop, output and warehouse selects all end their WHERE with
    // it.
    const QString grupoFaixa = filtroGrupo(QStringLiteral("PIE"), PGrupos, PMarcas) + filtroFaixa(QStringLiteral("PIE.ITEM_ESTOQUE"), PPItem, PUItem);

    // Workshop remittances: the parts of the orders sent out on an invoice.
    const QString nro = QStringLiteral("cast(POS.NRO_OS AS VARCHAR(7))");
    // Begins with lower-case "sum(" because agrupaTerceiros uses that prefix to keep the total out
    // of the GROUP BY.
    const QString valorOs = QStringLiteral("sum(POS.VAL_UNITARIO * POS.QUANTIDADE )");
    // Builds one workshop select; the argument is the condition that tells its uses apart and must
    // start with AND. The order number is cast to text in the column list, as the other selects
    // put '' in that position, while the GROUP BY uses the bare column. The remittance invoice is
    // an outer join, so without a date condition on FMC an order with no such invoice still
    // appears.
    const auto oficina = [&](const QString& condicaoData) {
        return colunasTerceiros(QStringLiteral("POS.ITEM_ESTOQUE"), nro, QStringLiteral("FMC.TIPO_TRANSACAO"), QStringLiteral("POS.QUANTIDADE"),
                                QStringLiteral("FMC.DTA_ENTRADA_SAIDA"), QStringLiteral("FMC.NUMERO_NOTA_FISCAL"), valorOs,
                                QStringLiteral("FMC.CLIENTE")) +
               QStringLiteral(" FROM OFI_PECA_OS POS") + juncoesTerceiros(QStringLiteral("POS"), pir.tabela) +
               QStringLiteral(" INNER JOIN OFI_ORDEM_SERVICO OOS ON (OOS.EMPRESA = POS.EMPRESA AND OOS.REVENDA = POS.REVENDA AND OOS.NRO_OS = POS.NRO_OS)"
                              " INNER JOIN OFI_ATENDIMENTO OAT ON (OAT.EMPRESA = OOS.EMPRESA AND OAT.REVENDA = OOS.REVENDA AND OAT.CONTATO = OOS.CONTATO)"
                              " INNER JOIN CAC_CONTATO CON ON (CON.EMPRESA = OAT.EMPRESA AND CON.REVENDA = OAT.REVENDA AND CON.CONTATO = OAT.CONTATO)"
                              " INNER JOIN FAT_CLIENTE FCL ON (FCL.CLIENTE = CON.CLIENTE)"
                              " LEFT OUTER JOIN FAT_MOVIMENTO_CAPA FMC ON (FMC.EMPRESA = POS.EMPRESA AND FMC.REVENDA = POS.REVENDA AND"
                              " FMC.CONTATO = POS.CONTATO_NF_REMESSA AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S')") +
               kJuncaoTributacao + QStringLiteral(" WHERE POS.EMPRESA = ") + empresa + QStringLiteral(" AND POS.REVENDA IN (") + revendas +
               QLatin1Char(')') + pir.periodo + filtroItem(QStringLiteral("POS.ITEM_ESTOQUE"), pItemEstoque, sPfPecas) + condicaoData +
               grupoFaixa +
               agrupaTerceiros(QStringLiteral("POS.ITEM_ESTOQUE"), QStringLiteral("POS.NRO_OS"), QStringLiteral("FMC.TIPO_TRANSACAO"),
                               QStringLiteral("FMC.DTA_ENTRADA_SAIDA"), QStringLiteral("FMC.NUMERO_NOTA_FISCAL"), valorOs,
                               QStringLiteral("FMC.CLIENTE"));
    };
    // Not yet back at the end date: no return invoice, or one finalized after it.
    const QString naoRetornou =
        QStringLiteral(" AND (POS.CONTATO_NF_RETORNO IS NULL OR EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FMR WHERE FMR.EMPRESA = POS.EMPRESA"
                       " AND FMR.REVENDA = POS.REVENDA AND FMR.CONTATO = POS.CONTATO_NF_RETORNO AND FMR.STATUS = 'F' AND"
                       " FMR.DTA_ENTRADA_SAIDA > ") + pDataFinal + QStringLiteral("))");
    // `naoRetornou` is composed even when the end date is blank, which leaves its text incomplete;
    // it is used just in the branch where both dates are present.
    QString sql;
    if (periodo) {
        // Two selects cover remittances inside the period and before it. For 1 to 31 May, parts
        // sent on 10 May and returned on 5 June come from the first, parts sent on 20 April and
        // still out come from the second, and parts returned on 20 May appear in neither.
        sql = oficina(QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA between ") + pDataInicial + QStringLiteral(" and ") + pDataFinal + naoRetornou);
        sql += QStringLiteral(" union ") + oficina(QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA < ") + pDataInicial + naoRetornou);
    } else {
        // Without a full period there is no reference date to judge the return by, so the
        // situation recorded on the order's part decides.
        sql = oficina(QStringLiteral(" AND POS.SITUACAO = 'T'"));
    }

    // Output invoices that did not leave the dealership's ownership.
    const auto saidas = [&](const QString& condicaoTransacao) {
        // Starts with its own " union ", so it can be appended directly. Invoices that are a
        // workshop remittance are excluded, because the selects above deal with those, and so are
        // invoices that another movement names as its original operation. The empty order number
        // and the zero client are constants that agrupaTerceiros leaves out of the grouping.
        return QStringLiteral(" union ") +
               colunasTerceiros(QStringLiteral("FMI.ITEM_ESTOQUE"), QStringLiteral("''"), QStringLiteral("FMC.TIPO_TRANSACAO"),
                                QStringLiteral("FMI.QUANTIDADE"), QStringLiteral("FMC.DTA_ENTRADA_SAIDA"), QStringLiteral("FMC.NUMERO_NOTA_FISCAL"),
                                QStringLiteral("FMI.VAL_TOTAL_NOTA_ITEM"), QStringLiteral("0")) +
               QStringLiteral(" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_ITEM FMI ON (") +
               chaveItem(QStringLiteral("FMC"), QStringLiteral("FMI")) + QLatin1Char(')') + juncoesTerceiros(QStringLiteral("FMI"), pir.tabela) +
               QStringLiteral(" INNER JOIN FAT_CLIENTE FCL ON (FCL.CLIENTE = FMC.CLIENTE) INNER JOIN FAT_TIPO_TRANSACAO FTT ON"
                              " (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO)") +
               kJuncaoTributacao + QStringLiteral(" WHERE FMC.EMPRESA = ") + empresa + QStringLiteral(" AND FMC.REVENDA IN (") + revendas +
               QLatin1Char(')') + pir.periodo + QStringLiteral(" AND FMC.STATUS = 'F' AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S'") +
               (pDataFinal.isEmpty() ? QString() : QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA < ") + pDataFinal) + condicaoTransacao +
               QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM OFI_PECA_OS POS2 WHERE POS2.EMPRESA = FMC.EMPRESA AND POS2.REVENDA = FMC.REVENDA"
                              " AND POS2.CONTATO_NF_REMESSA = FMC.CONTATO) AND NOT EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FMD WHERE"
                              " FMD.EMPRESA = FMC.EMPRESA AND FMD.REVENDA = FMC.REVENDA AND FMD.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO)") +
               filtroItem(QStringLiteral("FMI.ITEM_ESTOQUE"), pItemEstoque, sPfPecas) + grupoFaixa +
               agrupaTerceiros(QStringLiteral("FMI.ITEM_ESTOQUE"), QStringLiteral("''"), QStringLiteral("FMC.TIPO_TRANSACAO"),
                               QStringLiteral("FMC.DTA_ENTRADA_SAIDA"), QStringLiteral("FMC.NUMERO_NOTA_FISCAL"),
                               QStringLiteral("FMI.VAL_TOTAL_NOTA_ITEM"), QStringLiteral("0"));
    };
    // An empty list must skip the select altogether, since "IN ()" is not valid SQL.
    if (!sPvTransacoes_Fora.isEmpty())
        sql += saidas(QStringLiteral(" AND FTT.TIPO = 'S' AND FMC.TIPO_TRANSACAO IN (") + sPvTransacoes_Fora + QLatin1Char(')'));
    // An invoice can satisfy this condition and the previous one. Both selects then produce the
    // same row, and the plain union keeps one copy; "union all" would count those parts twice.
    if (PConsideraTransfTerceiros)
        sql += saidas(QStringLiteral(" AND FTT.TIPO = 'S' AND FTT.SUBTIPO_TRANSACAO = 'S'"));

    // Parts stored in other parties' warehouses in the month.
    const QString dataArmazem = pDataFinal.isEmpty() ? QStringLiteral("null") : pDataFinal;
    // Warehouse rows are chosen by year and month, not by the dates. The end date is merely shown
    // in the date column, with "null" holding the place when it is blank. Being the same for the
    // whole select, it is not grouped by. The value shown is the stock value of the dealership
    // row, and the warehouse's client fills CLIENTE_NF.
    sql += QStringLiteral(" union ") +
           colunasTerceiros(QStringLiteral("PIA.ITEM_ESTOQUE"), QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("PIA.QUANTIDADE"),
                            dataArmazem, QStringLiteral("0"), QStringLiteral("PIR.VAL_ESTOQUE"), QStringLiteral("PIA.CLIENTE_ARMAZEM")) +
           QStringLiteral(" FROM PEC_ITEM_ARMAZEM PIA") + juncoesTerceiros(QStringLiteral("PIA"), pir.tabela) +
           QStringLiteral(" INNER JOIN FAT_CLIENTE FCL ON (FCL.CLIENTE = PIA.CLIENTE_ARMAZEM)") + kJuncaoTributacao +
           QStringLiteral(" WHERE PIA.EMPRESA = ") + empresa + QStringLiteral(" AND PIA.REVENDA IN (") + revendas + QLatin1Char(')') + pir.periodo +
           QStringLiteral(" AND PIA.ANO = ") + QString::number(PAno) + QStringLiteral(" AND PIA.MES = ") + QString::number(PMes) + grupoFaixa +
           agrupaTerceiros(QStringLiteral("PIA.ITEM_ESTOQUE"), QStringLiteral("''"), QStringLiteral("''"), dataArmazem, QStringLiteral("0"),
                           QStringLiteral("PIR.VAL_ESTOQUE"), QStringLiteral("PIA.CLIENTE_ARMAZEM"));
    // Position 1 is the item number, so the rows of one part from the different selects come out
    // together.
    sql += QStringLiteral(" order by 1");
    return sql;
}

// Returns three selects joined by UNION ALL: part items and free-description items of the
// requested subtype, then the items of invoices of the configured fulfilment transaction type.
// Quantities are left unsigned, unlike in MontaSQLQtdPecasPertenceTerceiros, so a reader must look
// at TIPO to tell inputs from outputs. No order is imposed on the result.
QString TdmFuncoesGerais::MontaSQLQtdFulfillment(int pEmpresa, const QString& pRevenda, int pItemEstoque, const QString& pDataInicial,
                                                 const QString& pDataFinal, const QString& pTipoFulfillment, const QString& pTabela,
                                                 const QString& sPfPecas, const QString& pAnoMesTabela, int /*pAno*/, int /*pMes*/,
                                                 int PPItem, int PUItem)
{
    const QString revendas = revendasSQL(pRevenda);
    const TabelaItemRevenda pir = tabelaItemRevenda(pTabela, pAnoMesTabela);
    // This is run at once, while the rest is only composed. It uses the session's company and
    // dealership, whereas the movements are filtered by the arguments.
    const QString tipoNota = conexao().ExecutaSQLString(QStringLiteral("select TIPO_TRANSACAO_NFFULFILL from PEC_PARAMETRO where EMPRESA = ") +
                                                        QString::number(session().Empresa()) + QStringLiteral(" and REVENDA = ") +
                                                        QString::number(session().Revenda()));
    const QString empresa = QString::number(pEmpresa);
    // The type is fetched by a subquery because these selects do not join the transaction type
    // table; the header alias is the only thing that varies.
    const auto tipo = [](const QString& capa) {
        return QStringLiteral("(SELECT FTT.TIPO FROM FAT_TIPO_TRANSACAO FTT WHERE FTT.TIPO_TRANSACAO = %1.TIPO_TRANSACAO)").arg(capa);
    };
    // The subtype is quoted as one literal even though it stands in an IN: 'A' works, but "A,B"
    // would be compared as the single value 'A,B'.
    const auto subtipo = [&](const QString& capa) {
        return QStringLiteral(" AND (SELECT FTT.SUBTIPO_TRANSACAO FROM FAT_TIPO_TRANSACAO FTT WHERE FTT.TIPO_TRANSACAO = %1.TIPO_TRANSACAO) IN (")
                   .arg(capa) +
               QuotedStr(pTipoFulfillment) + QLatin1Char(')');
    };
    // A chosen item overrides the range, while the parts list applies either way. Item 7 with
    // range 10 to 20 gives "= 7"; item 0 with the same range gives ">= 10" and "<= 20".
    const auto item = [&](const QString& coluna) {
        return pItemEstoque >= 1 ? filtroItem(coluna, pItemEstoque, sPfPecas) : filtroFaixa(coluna, PPItem, PUItem) + filtroItem(coluna, 0, sPfPecas);
    };

    Movimento m;
    // Marks where a row comes from: 'X' for rows found by subtype and 'S' for those of the
    // fulfilment invoices. The three selects fill it, which keeps their columns aligned.
    m.tip = QStringLiteral("'X' TIP");
    m.pedido = QStringLiteral("FMI.PEDIDO");
    m.colunaItem = QStringLiteral("FMI.ITEM_ESTOQUE");
    m.quantidade = m.quantidade2 = m.quantidadeTotal = QStringLiteral("FMI.QUANTIDADE");
    m.tipo = tipo(QStringLiteral("FMC"));
    // Leaves out the SUBSTITUICAO column; `segunda` must make the same choice or the union's
    // column counts differ.
    m.substituicao = false;
    QString sql = QStringLiteral("SELECT ") + colunasMovimento(m) + QStringLiteral(" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_ITEM FMI ON (") +
                  chaveItem(QStringLiteral("FMC"), QStringLiteral("FMI")) + QLatin1Char(')') +
                  juncoesMovimento(m, pir.tabela, QStringLiteral("PIE.EMPRESA = FMI.EMPRESA AND PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"),
                                   QStringLiteral("CFO"), false) +
                  QStringLiteral(" WHERE FMC.EMPRESA = ") + empresa + QStringLiteral(" AND FMC.REVENDA IN (") + revendas +
                  QStringLiteral(") AND FMC.STATUS = 'F'") + pir.periodo + item(QStringLiteral("FMI.ITEM_ESTOQUE")) +
                  filtroDataFinal(QStringLiteral("FMC"), pDataInicial, pDataFinal) + QStringLiteral(" AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S'") +
                  subtipo(QStringLiteral("FMC"));

    // Free-description items of the same subtype, then the parts of the
    // fulfilment invoices (items under the free-description alias).
    const auto segunda = [&](const QString& tip, const QString& tabelaItem, const QString& juncaoPie, const QString& pedido,
                             const QString& condicao) {
        // Whichever item table is passed gets the alias FMDL, the one segundaSelecao sets, so one
        // builder serves both free-description and ordinary items. The dealership row comes from
        // the current table under PIR2, without the caller's period condition.
        Movimento b = segundaSelecao();
        b.tip = tip;
        b.pedido = pedido;
        b.colunaItem = QStringLiteral("PIE2.ITEM_ESTOQUE");
        b.quantidade = b.quantidade2 = b.quantidadeTotal = QStringLiteral("FMDL.QUANTIDADE");
        b.tipo = tipo(QStringLiteral("FMC2"));
        b.substituicao = false;
        return QStringLiteral(" UNION ALL SELECT ") + colunasMovimento(b) + QStringLiteral(" FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN ") + tabelaItem +
               QStringLiteral(" FMDL ON (") + chaveItem(QStringLiteral("FMC2"), QStringLiteral("FMDL")) + QLatin1Char(')') +
               juncoesMovimento(b, QStringLiteral("PEC_ITEM_REVENDA PIR2"), juncaoPie, QStringLiteral("CFO2"), false) +
               QStringLiteral(" WHERE FMC2.EMPRESA = ") + empresa + QStringLiteral(" AND FMC2.REVENDA IN (") + revendas +
               QStringLiteral(") AND FMC2.STATUS = 'F'") + item(QStringLiteral("PIE2.ITEM_ESTOQUE")) +
               filtroDataFinal(QStringLiteral("FMC2"), pDataInicial, pDataFinal) + QStringLiteral(" AND FMC2.INTEGRACAO_LIVRO_FISCAL = 'S'") +
               condicao;
    };
    sql += segunda(QStringLiteral("'X' TIP"), QStringLiteral("FAT_MOVIMENTO_DESC_LIVRE"),
                   QStringLiteral("PIE2.EMPRESA = FMDL.EMPRESA AND PIE2.ITEM_ESTOQUE_PUB = FMDL.CODIGO_ITEM"), QStringLiteral("NULL"),
                   subtipo(QStringLiteral("FMC2")));
    // These rows are picked by transaction type instead of subtype, and they have a real item
    // number and order, so the part is joined by number and PEDIDO is filled.
    sql += segunda(QStringLiteral("'S' TIP"), QStringLiteral("FAT_MOVIMENTO_ITEM"),
                   QStringLiteral("PIE2.EMPRESA = FMDL.EMPRESA AND PIE2.ITEM_ESTOQUE = FMDL.ITEM_ESTOQUE"), QStringLiteral("FMDL.PEDIDO"),
                   QStringLiteral(" AND FMC2.TIPO_TRANSACAO = ") + QuotedStr(tipoNota));
    return sql;
}

namespace {

// One kind's expressions of the 48 columns of an invoice's items.
struct ItensNF {
    // The four kinds fill these by position, and as the members are all strings, two swapped
    // values would compile and end up in the wrong columns. A new member therefore needs a value
    // at the same place in each of the four lists. Kinds that lack a concept supply a constant
    // such as "0" to keep the column.
    QString tabela, alias, juncoes, itemEstoque, codigoItem, quantidade, valorItem, impostos, posicaoFiscal, ipi, nbs, ordemDevolucao,
        icmsRetido, pisSt, cofinsSt, icmsComoDesconto, fcpSt, ipi2, calculaIcms, icmsAuxOutros, itemImportados, impostosImportados;
    // True when items may lack an operation code row and must still be returned.
    bool cfoExterno = false;
};

// coalesce(term, 0) of each term, joined by the signs written before them ("+A", "-B").
QString soma(const QString& alias, const QStringList& termos)
{
    // Each term must begin with its sign. "+A" and "-B" on FMI give "coalesce(FMI.A, 0) -
    // coalesce(FMI.B, 0)": a plus on the first term is dropped and a minus is kept. The coalesce
    // goes around each column because a single null would turn the whole sum into null.
    QString s;
    for (const QString& t : termos) {
        const QChar op = t.at(0);
        const QString coluna = t.mid(1);
        if (!s.isEmpty() || op == QLatin1Char('-'))
            s += QLatin1Char(' ') + op + QLatin1Char(' ');
        s += QStringLiteral("coalesce(%1.%2, 0)").arg(alias, coluna);
    }
    return s;
}

QString pobreza(const QString& alias)
{
    // Starts with " + " so it can be attached to the result of soma. The second column is a
    // fallback for null and is not added: null and 3 give 3, but 0 and 3 give 0.
    return QStringLiteral(" + coalesce(%1.VAL_ICMS_COMB_POBREZA, %1.VAL_FCP_OUTROS, 0)").arg(alias);
}

// Maps the item kind to its table and expressions: "P" parts, "L" free descriptions, "S" services,
// "V" vehicles. The letters are case-sensitive. Another value returns the structure with an empty
// `tabela`, which the caller uses as the sign of an unknown kind.
ItensNF itensNF(const QString& tipo)
{
    ItensNF k;
    if (tipo == QLatin1String("P")) {
        const QString a = QStringLiteral("FMI");
        k = {QStringLiteral("FAT_MOVIMENTO_ITEM"), a,
             QStringLiteral(" left join PEC_ITEM_ESTOQUE PIE ON (PIE.EMPRESA = FMI.EMPRESA AND PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE)"),
             QStringLiteral("FMI.ITEM_ESTOQUE"), QStringLiteral("FMI.ITEM_ESTOQUE"), QStringLiteral("FMI.QUANTIDADE"),
             soma(a, {QStringLiteral("+VAL_TOTAL_NOTA_ITEM"), QStringLiteral("-VAL_DESCONTO"), QStringLiteral("+VAL_FRETE"), QStringLiteral("+VAL_SEGURO"),
                      QStringLiteral("+VAL_EMBALAGEM"), QStringLiteral("+VAL_ENCARGOS_FINANCEIROS")}),
             soma(a, {QStringLiteral("+VAL_ICMS"), QStringLiteral("+VAL_ICMS_FRETE_SEGURO"), QStringLiteral("+VAL_PIS"), QStringLiteral("+VAL_COFINS"),
                      QStringLiteral("+VAL_PIS_OUTROS"), QStringLiteral("+VAL_COFINS_OUTROS")}) + pobreza(a),
             QStringLiteral("PIE.POSICAO_FISCAL"), QStringLiteral("FMI.VAL_IPI"), QStringLiteral("0"), QStringLiteral("FMI.ORDEM_DEVOLUCAO"),
             QStringLiteral("FMI.VAL_ICMS_RETIDO"), QStringLiteral("FMI.VAL_PIS_SUBTRIBUTARIA"), QStringLiteral("FMI.VAL_COFINS_SUBST_TRIBUTARIA"),
             QStringLiteral("FMI.VAL_ICMS_COMO_DESCONTO"), QStringLiteral("coalesce(FMI.VAL_FCP_ST, 0)"), QStringLiteral("coalesce(FMI.VAL_IPI, 0)"),
             QStringLiteral("FCO.CALCULAICMS_NAOGRAVA_NANF"), QStringLiteral("FMI.VALOR_ICMS_AUX_OUTROS"),
             soma(a, {QStringLiteral("+IMPOSTO_IMPORTACAO"), QStringLiteral("+VAL_TXSISCOMEX"), QStringLiteral("+VAL_AFRMM"), QStringLiteral("+VAL_DESP_ADUANEIRA")}),
             soma(a, {QStringLiteral("+VAL_IPI")})};
    } else if (tipo == QLatin1String("L")) {
        // A free description has no internal item number, so ITEM_ESTOQUE is 0 and the public code
        // identifies it. The part is an optional join, which keeps descriptions that match none.
        // The service code is taken from the row, then from its category, and is 0 if both are
        // null.
        const QString a = QStringLiteral("FMDL");
        k = {QStringLiteral("FAT_MOVIMENTO_DESC_LIVRE"), a,
             QStringLiteral(" left join PEC_ITEM_ESTOQUE PIE ON (PIE.EMPRESA = FMDL.EMPRESA AND PIE.ITEM_ESTOQUE_PUB = FMDL.CODIGO_ITEM)"),
             QStringLiteral("0"), QStringLiteral("FMDL.CODIGO_ITEM"), QStringLiteral("FMDL.QUANTIDADE"),
             soma(a, {QStringLiteral("+VAL_TOTAL_NOTA_ITEM"), QStringLiteral("-VAL_DESCONTO"), QStringLiteral("+VAL_FRETE"), QStringLiteral("+VAL_SEGURO"),
                      QStringLiteral("+VAL_EMBALAGEM"), QStringLiteral("+VAL_ENCARGOS_FINANCEIROS")}),
             soma(a, {QStringLiteral("+VAL_ICMS"), QStringLiteral("+VAL_ICMS_FRETE_SEGURO"), QStringLiteral("+VAL_ISSQN"), QStringLiteral("+VAL_ISS_RETIDO"),
                      QStringLiteral("+VAL_PIS"), QStringLiteral("+VAL_COFINS")}) + pobreza(a),
             QStringLiteral("FMDL.POSICAO_FISCAL"), QStringLiteral("FMDL.VAL_IPI"),
             QStringLiteral("coalesce(FMDL.COD_NBS, (SELECT CS.COD_NBS FROM OFI_CATEGORIA_SERVICO CS WHERE CS.EMPRESA = FMDL.EMPRESA AND"
                            " CS.CATEGORIA_SERVICO = FMDL.CATEGORIA), 0)"),
             QStringLiteral("0"), QStringLiteral("FMDL.VAL_ICMS_RETIDO"), QStringLiteral("FMDL.VAL_PIS_SUBTRIBUTARIA"),
             QStringLiteral("FMDL.VAL_COFINS_SUBTRIBUTARIA"), QStringLiteral("FMDL.VAL_ICMS_COMO_DESCONTO"), QStringLiteral("coalesce(FMDL.VAL_FCP_ST, 0)"),
             QStringLiteral("coalesce(FMDL.VAL_IPI, 0)"), QStringLiteral("FCO.CALCULAICMS_NAOGRAVA_NANF"), QStringLiteral("FMDL.VALOR_ICMS_AUX_OUTROS"),
             QStringLiteral("0"), soma(a, {QStringLiteral("+VAL_ISSQN"), QStringLiteral("+VAL_IPI")})};
    } else if (tipo == QLatin1String("S")) {
        // A service has no fiscal position, IPI or withheld ICMS of its own here, so constants
        // fill those columns, and the service code comes from the category reached through the
        // service.
        const QString a = QStringLiteral("FMS");
        k = {QStringLiteral("FAT_MOVIMENTO_SERVICO"), a,
             QStringLiteral(" left join OFI_SERVICO SERV ON (SERV.EMPRESA = FMS.EMPRESA AND SERV.SERVICO = FMS.SERVICO)"
                            " left join OFI_MAODEOBRA MO ON (MO.EMPRESA = SERV.EMPRESA AND MO.SERVICO = SERV.SERVICO)"
                            " left join OFI_CATEGORIA_SERVICO CAT ON (CAT.EMPRESA = SERV.EMPRESA AND CAT.CATEGORIA_SERVICO = SERV.CATEGORIA_SERVICO)"),
             QStringLiteral("0"), QStringLiteral("FMS.SERVICO"), QStringLiteral("FMS.QUANTIDADE"),
             soma(a, {QStringLiteral("+VAL_NOTA_TOTAL"), QStringLiteral("-VAL_DESCONTO")}),
             soma(a, {QStringLiteral("+VAL_ICMS"), QStringLiteral("+VAL_ISSQN"), QStringLiteral("+VAL_ISS_RETIDO"), QStringLiteral("+VAL_PIS"),
                      QStringLiteral("+VAL_COFINS")}),
             QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("CAT.COD_NBS"), QStringLiteral("0"), QStringLiteral("0"),
             QStringLiteral("FMS.VAL_PIS_SUBTRIBUTARIA"), QStringLiteral("FMS.VAL_COFINS_SUBTRIBUTARIA"), QStringLiteral("0"), QStringLiteral("0"),
             QStringLiteral("0"), QStringLiteral("'N'"), QStringLiteral("0"), QStringLiteral("0"), soma(a, {QStringLiteral("+VAL_ISSQN")})};
        // Has to come after the assignment above, which replaces the whole structure and sets this
        // flag back to false.
        k.cfoExterno = true;
    } else if (tipo == QLatin1String("V")) {
        // Each row is one vehicle, hence the fixed quantity of 1. The vehicle is an inner join, as
        // its fiscal position is read from it, so a row without a registered vehicle is not
        // returned.
        const QString a = QStringLiteral("FMV");
        k = {QStringLiteral("FAT_MOVIMENTO_VEICULO"), a,
             QStringLiteral(" inner join VEI_VEICULO VEI ON (VEI.EMPRESA = FMV.EMPRESA AND VEI.VEICULO = FMV.VEICULO)"),
             QStringLiteral("0"), QStringLiteral("FMV.VEICULO"), QStringLiteral("1"),
             soma(a, {QStringLiteral("+VAL_TOTAL"), QStringLiteral("-VAL_DESCONTO"), QStringLiteral("+VAL_FRETE"), QStringLiteral("+VAL_SEGURO"),
                      QStringLiteral("+VAL_ENCARGOS_FINANCEIROS")}),
             soma(a, {QStringLiteral("+VAL_ICMS"), QStringLiteral("+VAL_ICMS_FRETE_SEGURO"), QStringLiteral("+VAL_PIS"), QStringLiteral("+VAL_COFINS"),
                      QStringLiteral("+VAL_PIS_OUTROS"), QStringLiteral("+VAL_COFINS_OUTROS")}) + pobreza(a),
             QStringLiteral("VEI.POSICAO_FISCAL"), QStringLiteral("FMV.VAL_IPI"), QStringLiteral("0"), QStringLiteral("FMV.ORDEM"),
             QStringLiteral("FMV.VAL_ICMS_RETIDO"), QStringLiteral("FMV.VAL_PIS_SUBTRIBUTARIA"), QStringLiteral("FMV.VAL_COFINS_SUBTRIBUTARIA"),
             QStringLiteral("FMV.ICMS_DESONERADO"), QStringLiteral("coalesce(FMV.VAL_FCP_ST, 0)"), QStringLiteral("coalesce(FMV.VAL_IPI, 0)"),
             QStringLiteral("FCO.CALCULAICMS_NAOGRAVA_NANF"), QStringLiteral("FMV.VALOR_ICMS_AUX_OUTROS"),
             soma(a, {QStringLiteral("+IMPOSTO_IMPORTACAO"), QStringLiteral("+VAL_DESP_ADUANEIRA"), QStringLiteral("+VAL_AFRMM")}),
             soma(a, {QStringLiteral("+VAL_IPI")})};
    }
    return k;
}

}  // namespace

// Returns the select of one invoice's items of one kind, with the same columns for the four kinds
// so that the tax routines can read them alike. An invoice that mixes parts and services needs one
// call per kind. The text is not run here.
QString TdmFuncoesGerais::RetornaSQLItensDaNF(int PNumeroNota, const QString& PSerieNota, const QString& PTipoTransacao,
                                              const QString& PTipoItem, int PContadorNota, int iPfEmpresa, int iPfRevenda)
{
    const ItensNF k = itensNF(PTipoItem);
    // An unknown kind gives an empty text instead of an error, so the caller has to test for it
    // before running the statement.
    if (k.tabela.isEmpty())
        return {};
    const QString& a = k.alias;
    // VAL_IPI is listed twice, first as stored and later with null turned into 0. The WHERE names
    // the six key columns on the item table's own alias, which narrows the result to a single
    // invoice, and the two text keys go through QuotedStr. For services the operation code is
    // joined optionally, so its columns may be null.
    return QStringLiteral("select %1.EMPRESA, %1.REVENDA, ").arg(a) + k.itemEstoque + QStringLiteral(" ITEM_ESTOQUE, %1.ORDEM, ").arg(a) + k.codigoItem +
           QStringLiteral(" CODIGO_ITEM, ") + k.quantidade + QStringLiteral(" QUANTIDADE, ") + k.valorItem + QStringLiteral(" VALOR_ITEM, ") +
           k.impostos + QStringLiteral(" VAL_IMPOSTOS, ") + k.posicaoFiscal + QStringLiteral(" POSICAO_FISCAL, ") + k.ipi +
           QStringLiteral(" VAL_IPI, ") + k.nbs +
           QStringLiteral(" NBS_SERVICO, FMC.CLIENTE, FMC.DTA_ENTRADA_SAIDA, FMC.CONTADOR, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, ") +
           k.ordemDevolucao +
           QStringLiteral(" ORDEM_DEVOLUCAO, FMC.NFE_REFERENCIAL_CHAVE_ACESSO, FMC.NFE_CHAVE_ACESSO, FMC.MODALIDADE, FMC.TIPO_NF_CREDDEB,"
                          " COALESCE(FMC.SOMA_PIS_COFINS, 'N') SOMA_PIS_COFINS, COALESCE(FMC.ICMSDESONERADO_DESCONTADONOTA, 'N')"
                          " ICMSDESONERADO_DESCONTADONOTA, coalesce(FMC.TOT_SERVICOS, 0) TOT_SERVICOS, ") +
           k.icmsRetido + QStringLiteral(" VAL_ICMS_RETIDO, ") + k.pisSt + QStringLiteral(" VAL_PIS_ST, ") + k.cofinsSt +
           QStringLiteral(" VAL_COFINS_ST, ") + k.icmsComoDesconto + QStringLiteral(" VAL_ICMS_COMO_DESCONTO, ") + k.fcpSt +
           QStringLiteral(" VAL_FCP_ST, ") + k.ipi2 +
           QStringLiteral(" VAL_IPI, FTT.TIPO, FTT.SUBTIPO_TRANSACAO, COALESCE(FMC.NF_AJUSTE_ESTORNO,'N') NF_AJUSTE_ESTORNO, FMC.TIPO_TRANSACAO, ") +
           k.calculaIcms + QStringLiteral(" CALCULAICMS_NAOGRAVA_NANF, ") + k.icmsAuxOutros + QStringLiteral(" VALOR_ICMS_AUX_OUTROS, ") +
           k.itemImportados + QStringLiteral(" VAL_ITEM_IMPORTADOS, ") + k.impostosImportados +
           QStringLiteral(" VAL_IMPOSTOS_IMPORTADOS, FCO.CODIGO_LIVROFISCAL, FCO.INDTOT, FTT.UTILIZA_VEICULOS, FTT.UTILIZA_VEICULOS_USADOS,"
                          " FC.FISJUR, FC.INDICADOR_IE, FC.PRODUTOR_RURAL, FC.PRODUTOR_RURAL_OPT_FOLHAPAG, FC.PRODUTOR_RURAL_SEM_CONTRA_NOTA,"
                          " FC.EH_MEI from ") +
           k.tabela + QLatin1Char(' ') + a + QStringLiteral(" inner join FAT_MOVIMENTO_CAPA FMC ON (") + chaveItem(QStringLiteral("FMC"), a) +
           QStringLiteral(") inner join FAT_CLIENTE FC ON FC.CLIENTE = FMC.CLIENTE"
                          " inner join FAT_TIPO_TRANSACAO FTT ON (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO)") +
           (k.cfoExterno ? QStringLiteral(" left join") : QStringLiteral(" inner join")) +
           QStringLiteral(" FAT_CODFISCAL_OPERACAO FCO ON (FCO.EMPRESA = %1.EMPRESA AND FCO.REVENDA = %1.REVENDA AND FCO.CODFISCAL_OPERACAO = "
                          "%1.CODFISCAL_OPERACAO)")
               .arg(a) +
           k.juncoes + QStringLiteral(" where %1.EMPRESA = ").arg(a) + QString::number(iPfEmpresa) + QStringLiteral(" and %1.REVENDA = ").arg(a) +
           QString::number(iPfRevenda) + QStringLiteral(" and %1.NUMERO_NOTA_FISCAL = ").arg(a) + QString::number(PNumeroNota) +
           QStringLiteral(" and %1.SERIE_NOTA_FISCAL = ").arg(a) + QuotedStr(PSerieNota) + QStringLiteral(" and %1.TIPO_TRANSACAO = ").arg(a) +
           QuotedStr(PTipoTransacao) + QStringLiteral(" and %1.CONTADOR = ").arg(a) + QString::number(PContadorNota);
}
