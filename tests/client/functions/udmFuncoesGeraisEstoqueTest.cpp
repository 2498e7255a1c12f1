// The vehicle stock statements: their texts per database kind, the pieces the
// stock builder leaves for the third-party builder, the checks of the lists
// pasted into them, and the Oracle texts run on the stand-in over a few
// vehicles with purchases, a sale, a remittance, a consignment and payables,
// their rows checked against plain queries of the same data.
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "client/utils/uQVUtils.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace {

// Folds each run of blanks and line breaks into one blank, so that expected texts can be written
// without following the line layout of the builders. Blanks inside SQL literals are folded too.
QString dobra(QString s) { return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed(); }

// Dates as the database keeps them: days from 30/12/1899.
int jan(int d) { return 45657 + d; }
// 45688 is 45657 plus the 31 days of January, so fev(1) = 45689 follows jan(31) = 45688 directly
// and day numbers of both months compare in calendar order.
int fev(int d) { return 45688 + d; }

// SetUp adds four vehicles with their invoices, estoque() builds the statement, roda() runs it,
// and plano() reads the same file with hand-written SQL. A test can thus compare the builder with
// a second way to the same answer as well as with fixed values.
class Estoque : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because apl and Sql used below belong to it.
        FuncoesGerais::SetUp();
        // The texts that are run here are the Oracle ones, so the kind must be set before a
        // statement is built. Tests that look at other kinds change it again themselves.
        apl.SetBancoDados(QStringLiteral("ORACLE"));
        // The subtype decides how a movement counts: A91 has subtype 'A', which the stock at a
        // date skips when it looks for the last movement but adds to the cost. The code 'T91'
        // names both a transaction type and a tax code; they live in different tables.
        QString s = QStringLiteral(
            "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('E91','E','N'),('S91','S','N'),('A91','S','A'),"
            "('R91','S','N'),('T91','E','T');"
            "INSERT INTO VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) VALUES (1, 91, 'Familia 91', 'ZLT'), (1, 92, 'Outra', 'OUTR');"
            "INSERT INTO VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) VALUES (1, 'M91', 'Modelo 91', 91), (1, 'M92', 'Modelo 92', 92);"
            "INSERT INTO GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, ORIGEM, OPERACAO_FISCAL) VALUES (1, 'T91', '00', '0', 'N');");
        // vehicle, chassis, new/used, model, book cost, entry invoice
        struct V {
            const char* veiculo;
            const char* novo;
            const char* modelo;
            double custo;
            int nota;
        };
        // The book costs are chosen against the invoices below: V9101 has 50000 against a purchase
        // of 48000, V9102 has 30000 in both places, and V9104 has 42000 but was consigned before
        // it was bought. Each one leads the cost rule down another branch.
        for (const V& v : {V{"V9101", "N", "M91", 50000, 91001}, V{"V9102", "U", "M91", 30000, 91002}, V{"V9103", "N", "M92", 20000, 91004},
                           V{"V9104", "N", "M91", 42000, 91007}}) {
            // The arg() call with three texts fills %1 to %3 in one pass and the later calls take
            // the next free numbers. %1 is used several times: V9101 also gives chassis CHV9101
            // and identification IDV9101, which link the vehicle to its workshop record.
            s += QStringLiteral("INSERT INTO VEI_VEICULO (EMPRESA, VEICULO, REVENDA_ORIGEM, MODELO, CHASSI, NOVO_USADO, SITUACAO, FORMULA,"
                                " CATEGORIA_VEICULO, VAL_CUSTO_CONTABIL, DTA_ENTRADA, EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA,"
                                " SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA, POSICAO_FISCAL)"
                                " VALUES (1, '%1', 1, '%2', 'CH%1', '%3', 'E', 'F1', 'NOVO', %4, %5, 1, 1, %6, 'U', 'E91', 1, '8703');"
                                "INSERT INTO OFI_FICHA_SEGUIMENTO (CHASSI, EMPRESA, MODELO, IDENTIFICACAO, COMBUSTIVEL) VALUES ('CH%1', 1, '%2', 'ID%1', 'G');")
                     .arg(QLatin1String(v.veiculo), QLatin1String(v.modelo), QLatin1String(v.novo))
                     .arg(v.custo, 0, 'f', 2)
                     .arg(jan(10))
                     .arg(v.nota);
        }
        // invoice, type, date, vehicle, cost, total, modality
        struct N {
            int nota;
            const char* tipo;
            int data;
            const char* veiculo;
            double custo;
            double total;
            const char* modalidade;
        };
        // By vehicle: V9101 enters on 10/01 and is adjusted on 15/01; V9102 enters on 12/01 and is
        // sold on 20/02; V9103 enters on 05/01 and leaves on a remittance on 15/02; V9104 is
        // consigned on 03/01 (modality C) and bought on 25/01.
        for (const N& n : {N{91001, "E91", jan(10), "V9101", 48000, 48000, "N"}, N{91002, "E91", jan(12), "V9102", 30000, 30000, "N"},
                           N{91006, "A91", jan(15), "V9101", 0, 500, "N"}, N{91003, "S91", fev(20), "V9102", 0, 35000, "N"},
                           N{91004, "E91", jan(5), "V9103", 20000, 20000, "N"}, N{91005, "R91", fev(15), "V9103", 0, 20000, "N"},
                           N{91008, "E91", jan(3), "V9104", 0, 40000, "C"}, N{91007, "E91", jan(25), "V9104", 41000, 41000, "N"}}) {
            // The invoice number is also written as the operation number, and the last movement is
            // the one with the highest operation. A new later movement of a vehicle therefore
            // needs a higher invoice number than its earlier ones, unless it is consigned or an
            // adjustment, which are skipped.
            s += QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
                                " OPERACAO, CLIENTE, DTA_ENTRADA_SAIDA, STATUS, MODALIDADE) VALUES (1, 1, %1, 'U', '%2', 1, %1, 1, %3, 'F', '%4');"
                                "INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
                                " ORDEM, VEICULO, VAL_CUSTO, VAL_TOTAL, CODFISCAL_OPERACAO, CODTRIBUTACAO_VEICULO)"
                                " VALUES (1, 1, %1, 'U', '%2', 1, 1, '%5', %6, %7, '1102', 'T91');")
                     .arg(n.nota)
                     .arg(QLatin1String(n.tipo))
                     .arg(n.data)
                     .arg(QLatin1String(n.modalidade), QLatin1String(n.veiculo))
                     .arg(n.custo, 0, 'f', 2)
                     .arg(n.total, 0, 'f', 2);
        }
        // Freight of the consigned vehicle; payables of two entry invoices:
        // 91001 paid in two parts (20/01 and 20/02), 91002 not paid at all.
        s += QStringLiteral(
                 "INSERT INTO VEI_NOTA_FRETE (EMPRESA, VEICULO, VAL_FRETE, DTA_EMISSAO) VALUES (1, 'V9104', 700, %1);"
                 "INSERT INTO FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, TIPO, CLIENTE, OPERACAO, VAL_TITULO) VALUES"
                 " (1, 1, 91001, '1', 'DP', 1, 91001, 48000), (1, 1, 91002, '1', 'DP', 1, 91002, 30000);"
                 "INSERT INTO FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, TIPO, CLIENTE, NRO_PAGAMENTO, DTA_PAGAMENTO, VAL_PAGAMENTO)"
                 " VALUES (1, 1, 91001, '1', 'DP', 1, 1, %2, 20000), (1, 1, 91001, '1', 'DP', 1, 2, %3, 28000);")
                 .arg(jan(26))
                 .arg(jan(20))
                 .arg(fev(20));
        // The whole script goes in one call, after the last piece has been added to it.
        Sql(s);
    }

    // The list form with the given mode, date and filters; other options off.
    QString estoque(bool datasPassadas, TDateTime data, int selecao = 0, const QString& transacoes = QString(),
                    const QString& situacoes = QString(), const QString& veiculos = QString(), bool cat42 = false, bool situacaoPagar = false,
                    bool referencia = false, int tipoVeiculo = 2)
    {
        // The arguments go by position and several neighbours are bool, so a swapped pair still
        // compiles and only changes the statement. Check the order against the declaration when
        // adding a parameter to this helper.
        return modulo().MontaSQL(1, QStringLiteral("1"), selecao, tipoVeiculo, situacaoPagar, true, datasPassadas, data, transacoes, situacoes,
                                 QString(), QString(), true, referencia, false, QString(), QString(), veiculos, false, QString(), cat42, false,
                                 QString(), QString());
    }

    // A plain SQLite query's first column.
    QStringList plano(const QString& sql)
    {
        sqlite3* db = nullptr;
        // A second, read-only connection to the same database file: the plain queries see the rows
        // written by SetUp without going through the SQL translation that the tested statements
        // pass through.
        sqlite3_open_v2(banco.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        QStringList out;
        // A statement that does not compile is recorded as a failure and gives an empty list; the
        // test itself goes on.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(db);
        else
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // The statement is finalized before the connection is closed, since sqlite3_close refuses
        // to close while statements are open. After a failed prepare the pointer is null, and
        // finalizing null does nothing.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // Keyed by vehicle code; if a vehicle came back twice, its later row would replace the earlier
    // one. Looking up a vehicle that is absent gives an empty row, whose values read as 0 or as
    // empty text.
    static QMap<QString, QVariantList> porVeiculo(const server::QueryResult& r)
    {
        QMap<QString, QVariantList> m;
        const int c = r.columnIndex(QStringLiteral("VEICULO"));
        for (const QVariantList& row : r.rows)
            m[row.value(c).toString()] = row;
        return m;
    }
};

// The vehicles whose last finalized movement up to `dia` (a day number) is
// of the given dealership, as a plain query: vehicle|kind.
QString ultimoMovimentoPlano(int dia, const char* cmp = "<=")
{
    // The outer query and the subquery must carry the same conditions: the subquery finds the
    // highest operation that qualifies and the outer one keeps the movement with that number. For
    // V9103 on 28/02 the candidates are 91004 and 91005, so the remittance 91005 wins and gives
    // "V9103|S". Both date tests take the same operator and day through %2 and %1.
    return QStringLiteral(
               "select v.VEICULO || '|' || t.TIPO from VEI_VEICULO v"
               " join FAT_MOVIMENTO_VEICULO m on m.EMPRESA = v.EMPRESA and m.VEICULO = v.VEICULO"
               " join FAT_MOVIMENTO_CAPA c on c.EMPRESA = m.EMPRESA and c.REVENDA = m.REVENDA and c.NUMERO_NOTA_FISCAL = m.NUMERO_NOTA_FISCAL"
               "  and c.SERIE_NOTA_FISCAL = m.SERIE_NOTA_FISCAL and c.TIPO_TRANSACAO = m.TIPO_TRANSACAO and c.CONTADOR = m.CONTADOR"
               " join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO"
               " join OFI_FICHA_SEGUIMENTO o on o.CHASSI = v.CHASSI"
               " where v.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and c.MODALIDADE <> 'C' and c.SERIE_NOTA_FISCAL <> 'EV'"
               "  and t.SUBTIPO_TRANSACAO <> 'A' and c.DTA_ENTRADA_SAIDA %2 %1"
               "  and coalesce(c.OPERACAO_ORIGINAL, c.OPERACAO) = (select max(coalesce(c2.OPERACAO_ORIGINAL, c2.OPERACAO))"
               "   from FAT_MOVIMENTO_VEICULO m2 join FAT_MOVIMENTO_CAPA c2 on c2.EMPRESA = m2.EMPRESA and c2.REVENDA = m2.REVENDA"
               "   and c2.NUMERO_NOTA_FISCAL = m2.NUMERO_NOTA_FISCAL and c2.SERIE_NOTA_FISCAL = m2.SERIE_NOTA_FISCAL"
               "   and c2.TIPO_TRANSACAO = m2.TIPO_TRANSACAO and c2.CONTADOR = m2.CONTADOR"
               "   join FAT_TIPO_TRANSACAO t2 on t2.TIPO_TRANSACAO = c2.TIPO_TRANSACAO"
               "   where m2.EMPRESA = v.EMPRESA and m2.VEICULO = v.VEICULO and c2.REVENDA = 1 and c2.STATUS = 'F' and c2.MODALIDADE <> 'C'"
               "   and c2.SERIE_NOTA_FISCAL <> 'EV' and t2.SUBTIPO_TRANSACAO <> 'A' and c2.DTA_ENTRADA_SAIDA %2 %1)")
        .arg(dia)
        .arg(QLatin1String(cmp));
}

QStringList linhas(const server::QueryResult& r)
{
    const int v = r.columnIndex(QStringLiteral("VEICULO"));
    const int t = r.columnIndex(QStringLiteral("TIPO"));
    QStringList out;
    for (const QVariantList& row : r.rows)
        out << row.value(v).toString() + QLatin1Char('|') + row.value(t).toString();
    // The statements sort by dealership, date or chassis depending on the options; sorting the
    // texts here makes the comparison independent of that.
    out.sort();
    return out;
}

}  // namespace

// Each date is checked twice: over all the vehicles of the demo database against the plain query,
// and over the four seeded ones against fixed values, so that an error shared by both queries
// would still show.
TEST_F(Estoque, StockAtADateIsTheLastMovementOfEachVehicle)
{
    struct Caso {
        TDateTime data;
        bool cat42;
        int dia;
        const char* cmp;
        QStringList esperado;
    };
    // On 31/01 the four vehicles have an entry as their last movement. By 28/02 the sale 91003 and
    // the remittance 91005 have turned V9102 and V9103 into outputs. On 10/01 V9102 has not
    // arrived yet and V9104 has only its consignment of 03/01, which does not count.
    const QList<Caso> casos{
        {EncodeDate(2025, 1, 31), false, jan(31), "<=", {"V9101|E", "V9102|E", "V9103|E", "V9104|E"}},
        {EncodeDate(2025, 2, 28), false, fev(28), "<=", {"V9101|E", "V9102|S", "V9103|S", "V9104|E"}},
        // On the entry day itself: "<=" counts the entry, "<" does not.
        {EncodeDate(2025, 1, 10), false, jan(10), "<=", {"V9101|E", "V9103|E"}},
        {EncodeDate(2025, 1, 10), true, jan(10), "<", {"V9103|E"}},
    };
    for (const Caso& c : casos) {
        const server::QueryResult r = roda(estoque(true, c.data, 0, QString(), QString(), QString(), c.cat42));
        QStringList plain = plano(ultimoMovimentoPlano(c.dia, c.cmp));
        // The plain query has no ORDER BY, so it gets the same text sort that linhas() applies to
        // the other side.
        plain.sort();
        EXPECT_EQ(linhas(r), plain) << c.dia;
        // The demo database has vehicles of its own; the fixed lists only speak of the seeded
        // ones, whose codes contain V91.
        QStringList nossos = linhas(r).filter(QStringLiteral("V91"));
        EXPECT_EQ(nossos, c.esperado) << c.dia;
    }
}

TEST_F(Estoque, BookCostAddsLaterAdjustmentsAndConsignmentFreight)
{
    // On 31/01 the adjustment of 15/01 and the freight of 26/01 are both within the date, so both
    // can enter the cost.
    const server::QueryResult r = roda(estoque(true, EncodeDate(2025, 1, 31)));
    const auto v = porVeiculo(r);
    const int custo = r.columnIndex(QStringLiteral("VAL_CUSTO_CONTABIL"));
    // Without the column the index would be negative and each cost would read as 0, so the test
    // stops here with the real reason.
    ASSERT_GE(custo, 0);
    // 48000 of the purchase (book cost 50000 differs) + 500 adjustment.
    EXPECT_DOUBLE_EQ(v[QStringLiteral("V9101")].value(custo).toDouble(), 48500.00);
    // The movement cost equals the book cost: the book cost.
    EXPECT_DOUBLE_EQ(v[QStringLiteral("V9102")].value(custo).toDouble(), 30000.00);
    // Consigned first: the book cost plus its freight.
    EXPECT_DOUBLE_EQ(v[QStringLiteral("V9104")].value(custo).toDouble(), 42700.00);
    // The CFOP of the entry invoice and the workshop identification.
    EXPECT_EQ(v[QStringLiteral("V9101")].value(r.columnIndex(QStringLiteral("CFOP_ENTRADA"))).toString(), QStringLiteral("1102"));
    // The identification is not a vehicle column: it comes from the workshop record, found by the
    // chassis CHV9101.
    EXPECT_EQ(v[QStringLiteral("V9101")].value(r.columnIndex(QStringLiteral("IDENTIFICACAO"))).toString(), QStringLiteral("IDV9101"));
}

TEST_F(Estoque, PaymentSituationOfTheEntryInvoice)
{
    // At 31/01 invoice 91001 has 20000 of 48000 paid; by now all of it.
    // 91002 has a title and no payment at all: pending, never "paid".
    struct Caso {
        // When true, payments count up to the stock date; when false, they count whatever their
        // date.
        bool referencia;
        const char* v9101;
        const char* v9102;
        // The entry invoice of V9103, 91004, has no title among the payables, so its situation is
        // empty and not "Pend.".
        const char* v9103;
    };
    // V9101 moves from pending to paid because 20000 of 20/01 plus 28000 of 20/02 make up the
    // 48000 of the title. "Pago " ends in a blank and the comparison is exact, so the blank has to
    // stay.
    for (const Caso& c : {Caso{true, "Pend.", "Pend.", ""}, Caso{false, "Pago ", "Pend.", ""}}) {
        const server::QueryResult r = roda(estoque(true, EncodeDate(2025, 1, 31), 0, QString(), QString(), QString(), false, true, c.referencia));
        const auto v = porVeiculo(r);
        const int s = r.columnIndex(QStringLiteral("SITUACAO_PAGAR"));
        EXPECT_EQ(v[QStringLiteral("V9101")].value(s).toString(), QLatin1String(c.v9101)) << c.referencia;
        EXPECT_EQ(v[QStringLiteral("V9102")].value(s).toString(), QLatin1String(c.v9102)) << c.referencia;
        EXPECT_EQ(v[QStringLiteral("V9103")].value(s).toString(), QLatin1String(c.v9103)) << c.referencia;
    }
}

TEST_F(Estoque, CurrentStockListsTheVehicleTable)
{
    // With datasPassadas false the statement starts from the vehicle table and its entry invoice
    // fields instead of the movements; the date passed here does not narrow the list.
    const server::QueryResult r = roda(estoque(false, EncodeDate(2025, 1, 31), 2));
    // The joins matter for the count: a vehicle whose model, family or workshop record is missing
    // drops out of this query, and the tested statement has to leave out the same ones.
    QStringList plain = plano(QStringLiteral(
        "select v.VEICULO from VEI_VEICULO v join VEI_MODELO mo on mo.EMPRESA = v.EMPRESA and mo.MODELO = v.MODELO"
        " join VEI_FAMILIA f on f.EMPRESA = mo.EMPRESA and f.FAMILIA = mo.FAMILIA join OFI_FICHA_SEGUIMENTO o on o.CHASSI = v.CHASSI"
        " where v.EMPRESA = 1 and v.REVENDA_ORIGEM = 1"));
    QStringList nossos;
    for (const QVariantList& row : r.rows)
        nossos << row.value(r.columnIndex(QStringLiteral("VEICULO"))).toString();
    QStringList ordenados = nossos;
    ordenados.sort();
    plain.sort();
    EXPECT_EQ(ordenados, plain);
    const auto v = porVeiculo(r);
    // DADOS: entry date, 'E' and the entry invoice number.
    EXPECT_EQ(v[QStringLiteral("V9101")].value(r.columnIndex(QStringLiteral("DADOS"))).toString(), QStringLiteral("2025/01/10E91001"));
    // Current stock shows the plain book cost of 50000, while the stock at 31/01 gives 48500 for
    // the same vehicle, built from its purchase and adjustment.
    EXPECT_DOUBLE_EQ(v[QStringLiteral("V9101")].value(r.columnIndex(QStringLiteral("VAL_CUSTO_CONTABIL"))).toDouble(), 50000.00);
}

// The stock builder leaves pieces of text in the module, and the third-party builder picks them
// up. Its result thus depends on which stock statement was built before it, and this test walks
// through the three possible histories.
TEST_F(Estoque, VehiclesHeldByOthersAfterEitherModeOrAlone)
{
    const QString d = QStringLiteral("to_date('28/02/2025','dd/mm/yyyy')");
    // The lambda uses the same module as estoque(), so it sees whatever the last stock call left
    // there.
    const auto terceiros = [&] {
        return modulo().MontaSQLQtdVeicTerceiros(1, QStringLiteral("1"), QStringLiteral("'R91'"), d, QString(), QString(), QString(),
                                                 QStringLiteral("0"), QString());
    };
    // Alone, after the stock at a date, after the current stock; each twice.
    QStringList textos;
    // These two must come before the first estoque() call, as they stand for a module in which no
    // stock statement has been built.
    textos << terceiros() << terceiros();
    // The returned text is dropped on purpose: the call is made for the pieces it leaves in the
    // module.
    estoque(true, EncodeDate(2025, 2, 28));
    textos << terceiros() << terceiros();
    estoque(false, EncodeDate(2025, 2, 28));
    textos << terceiros() << terceiros();
    // The wording differs between the three histories but the answer may not: V9103 is the vehicle
    // that went out on R91, the transaction type asked for. V9102 has also left by 28/02, but on
    // the sale S91.
    for (int i = 0; i < textos.size(); ++i) {
        const server::QueryResult r = roda(textos[i]);
        QStringList veiculos;
        for (const QVariantList& row : r.rows)
            veiculos << row.value(r.columnIndex(QStringLiteral("VEICULO"))).toString();
        EXPECT_EQ(veiculos, QStringList{QStringLiteral("V9103")}) << i;
        // EXPECT_EQ lets the test go on after a mismatch, so the first row is read only when there
        // is one.
        if (!r.rows.isEmpty()) {
            EXPECT_DOUBLE_EQ(r.rows[0].value(r.columnIndex(QStringLiteral("VAL_CUSTO_CONTABIL"))).toDouble(), 20000.00) << i;
        }
    }
    // The second call of each pair must give the text of the first: the builder may read the
    // pieces left in the module but must not change them in a way that adds up.
    EXPECT_EQ(textos[0], textos[1]);
    EXPECT_EQ(textos[2], textos[3]);
    EXPECT_EQ(textos[4], textos[5]);  // " MAX" is not piled up on DADOS
    // After the current stock the DADOS piece is a CASE expression without an aggregate, and the
    // third-party builder puts MAX in front of it. Doing that on the stored piece itself would
    // give "MAX MAX" on the second call.
    EXPECT_TRUE(textos[4].contains(QStringLiteral(" MAX(CASE WHEN EXISTS"))) << textos[4].toStdString();
    EXPECT_FALSE(textos[4].contains(QStringLiteral("MAX MAX")));
    // In this mode the text also has to name the entry invoice columns and the book cost of the
    // vehicle, next to the type of the movement.
    EXPECT_TRUE(dobra(textos[4]).contains(QStringLiteral(
        "TT.TIPO, VV.EMPRESA_NFENTRADA, VV.REVENDA_NFENTRADA, VV.NUMERO_NOTA_NFENTRADA, VV.TIPO_TRANSACAO_NFENTRADA,"
        " VV.SERIE_NOTA_NFENTRADA, VV.CONTADOR_NFENTRADA, VV.VAL_CUSTO_CONTABIL, MC.TIPO_TRANSACAO")));
    // With nothing left by a stock call, the builder falls back on a column list of its own, which
    // begins like this.
    EXPECT_TRUE(dobra(textos[0]).contains(QStringLiteral("SELECT 0 INDICA_PROPRIEDADE, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL,")));
}

TEST_F(Estoque, TextsPerDatabaseKind)
{
    // dtaEntr, tipo and tipo1 are compared with the pieces the stock builder leaves in the module,
    // data with the date condition in its text, and chave with the condition in the third-party
    // text that picks the last movement.
    struct Caso {
        const char* banco;
        const char* dtaEntr;
        const char* tipo;
        const char* tipo1;
        const char* chave;
        const char* data;
    };
    // The key joins date, type and number into one text, for example 2025/01/10E91001. With the
    // year first, MAX of such texts follows the calendar, and on the same day an 'S' ranks above
    // an 'E'. SQL Server joins with +, so there the numbers need a cast to text, or + would try to
    // add them up.
    const Caso casos[] = {
        {"ORACLE", "TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')", "MAX(TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||MC.NUMERO_NOTA_FISCAL) DADOS, TT.TIPO",
         "TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO",
         "AND TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||MC.OPERACAO = (SELECT MAX(TO_CHAR(FMC1.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT1.TIPO||FMC1.OPERACAO )",
         "MC.DTA_ENTRADA_SAIDA <= to_date('31/01/2025','dd/mm/yyyy')"},
        {"INTERBASE", "CAST(VV.DTA_ENTRADA AS DATE)", "MAX(CAST(MC.DTA_ENTRADA_SAIDA AS DATE)||TT.TIPO||MC.NUMERO_NOTA_FISCAL) DADOS, TT.TIPO",
         "CAST(VV.DTA_ENTRADA AS DATE)||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO",
         "AND CAST(MC.DTA_ENTRADA_SAIDA AS DATE)||TT.TIPO||MC.OPERACAO = (SELECT MAX(CAST(FMC1.DTA_ENTRADA_SAIDA AS DATE)||TT1.TIPO||FMC1.OPERACAO )",
         "MC.DTA_ENTRADA_SAIDA <= '2025-01-31'"},
        {"SQLSERVER", "convert(varchar, VV.DTA_ENTRADA, 111)",
         "MAX(convert(varchar, MC.DTA_ENTRADA_SAIDA, 111) + TT.TIPO + cast(MC.NUMERO_NOTA_FISCAL as varchar)) DADOS, TT.TIPO",
         "convert(varchar, VV.DTA_ENTRADA, 111) + 'E' + cast(VV.NUMERO_NOTA_NFENTRADA as varchar) DADOS, 'E' TIPO",
         "AND convert(varchar, MC.DTA_ENTRADA_SAIDA, 111) + TT.TIPO + CAST(MC.OPERACAO AS VARCHAR(10)) = (SELECT MAX(convert(varchar, "
         "FMC1.DTA_ENTRADA_SAIDA, 111) + TT1.TIPO + CAST(FMC1.OPERACAO AS VARCHAR(10)) )",
         "MC.DTA_ENTRADA_SAIDA <= convert(datetime,'2025-01-31',120)"},
    };
    for (const Caso& c : casos) {
        // The builders read the kind when they are called, so it is set before each statement and
        // not just once for the test.
        apl.SetBancoDados(QLatin1String(c.banco));
        // This call has to precede the three checks of the sPv fields below, because it is the one
        // that fills them.
        const QString a = dobra(estoque(true, EncodeDate(2025, 1, 31)));
        EXPECT_EQ(modulo().sPvDtaEntr, QLatin1String(c.dtaEntr)) << c.banco;
        EXPECT_EQ(modulo().sPvTipo, QLatin1String(c.tipo)) << c.banco;
        EXPECT_EQ(modulo().sPvTipo1, QLatin1String(c.tipo1)) << c.banco;
        EXPECT_TRUE(a.contains(QLatin1String(c.data))) << a.toStdString();
        EXPECT_TRUE(a.endsWith(QLatin1String(c.tipo) + QString()) || a.contains(QLatin1String(c.tipo))) << c.banco;
        // The date arrives at this builder as finished SQL text, so DataPSql has to write it for
        // the same kind as the rest of the statement.
        const QString t = dobra(modulo().MontaSQLQtdVeicTerceiros(1, QStringLiteral("1"), QStringLiteral("'R91'"),
                                                                   DataPSql(QLatin1String(c.banco), EncodeDate(2025, 2, 28)), QString(),
                                                                   QString(), QString(), QStringLiteral("0"), QString()));
        EXPECT_TRUE(t.contains(QLatin1String(c.chave))) << t.toStdString();
    }
    // Oracle with the ownership mark "1" keys on the processing time.
    apl.SetBancoDados(QStringLiteral("ORACLE"));
    const QString t1 = dobra(modulo().MontaSQLQtdVeicTerceiros(1, QStringLiteral("1"), QStringLiteral("'R91'"),
                                                                QStringLiteral("to_date('28/02/2025','dd/mm/yyyy')"), QString(), QString(),
                                                                QString(), QStringLiteral("1"), QString()));
    // The operation is padded to ten digits here, which makes text order agree with number order:
    // 0000000999 sorts below 0000001000, whereas "999" would sort above "1000". The hour and
    // minute in front separate movements of the same day.
    EXPECT_TRUE(t1.contains(QStringLiteral("AND TO_CHAR(MC.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT.TIPO||to_char(MC.OPERACAO,'0000000000') = "
                                           "(SELECT MAX(TO_CHAR(FMC1.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT1.TIPO||to_char(FMC1.OPERACAO,'0000000000') )")));
    // Another kind: an empty key on both sides.
    apl.SetBancoDados(QStringLiteral("DB2"));
    const QString t2 = dobra(modulo().MontaSQLQtdVeicTerceiros(1, QStringLiteral("1"), QStringLiteral("'R91'"), QStringLiteral("'2025-02-28'"),
                                                                QString(), QString(), QString(), QStringLiteral("0"), QString()));
    // This text is only compared and never run: with an empty key it is no valid SQL.
    EXPECT_TRUE(t2.contains(QStringLiteral("<= '2025-02-28' AND = (SELECT MAX() FROM FAT_MOVIMENTO_VEICULO MV1"))) << t2.toStdString();
}

TEST_F(Estoque, OrderAndFilters)
{
    struct Caso {
        bool datasPassadas;
        int selecao;
        const char* ordem;
    };
    // Stock at a date sorts by the dealership of the movement (REVENDA), current stock by that of
    // the vehicle (REVENDA_ORIGEM). The selection then decides what comes next: 2 brings in the
    // date, 3 puts the situation first, and 1 goes from new or used straight to the chassis.
    for (const Caso& c : {Caso{true, 2, " order by EMPRESA, REVENDA, NOVO_USADO, DTA_ENTRADA_SAIDA, CHASSI, VEICULO, POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST"},
                          Caso{false, 2, " order by EMPRESA, REVENDA_ORIGEM, NOVO_USADO, DTA_ENTRADA, CHASSI, VEICULO, POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST"},
                          Caso{true, 3, " order by EMPRESA, REVENDA, SITUACAO, NOVO_USADO, VEICULO, CHASSI, POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST"},
                          Caso{false, 1, " order by EMPRESA, REVENDA_ORIGEM, NOVO_USADO, CHASSI, VEICULO, POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST"}}) {
        // Checked with endsWith, because nothing may follow the ORDER BY in the statement.
        EXPECT_TRUE(estoque(c.datasPassadas, EncodeDate(2025, 1, 31), c.selecao).endsWith(QLatin1String(c.ordem))) << c.ordem;
    }
    // "<" in all three date filters with the category-42 rule.
    const QString cat42 = estoque(true, EncodeDate(2025, 1, 31), 0, QString(), QString(), QString(), true);
    // The date limits the movement itself and the movements searched under the aliases C and MC2.
    // If one of the three kept "<=", the sides would disagree about the entries of the day itself.
    EXPECT_EQ(cat42.count(QStringLiteral("DTA_ENTRADA_SAIDA < to_date('31/01/2025','dd/mm/yyyy')")), 3);
    // The blank in front of each alias matters: without it "C.DTA_ENTRADA_SAIDA" would also be
    // found inside "MC.DTA_ENTRADA_SAIDA".
    for (const char* filtro : {" MC.DTA_ENTRADA_SAIDA <= to_date", " C.DTA_ENTRADA_SAIDA <= to_date", " MC2.DTA_ENTRADA_SAIDA <= to_date"})
        EXPECT_FALSE(cat42.contains(QLatin1String(filtro))) << filtro;
    // The situation filter is dropped beside a vehicle list in mode A only.
    const QString sit = QStringLiteral("VV.SITUACAO IN ('E')");
    // The vehicle list is given here and V9101 is named outright, so the situation condition must
    // be gone; the next two checks take away the list and then the past date, and the condition is
    // back.
    EXPECT_FALSE(estoque(true, EncodeDate(2025, 1, 31), 0, QString(), QStringLiteral("'E'"), QStringLiteral("V9101")).contains(sit));
    EXPECT_TRUE(estoque(true, EncodeDate(2025, 1, 31), 0, QString(), QStringLiteral("'E'")).contains(sit));
    EXPECT_TRUE(estoque(false, EncodeDate(2025, 1, 31), 0, QString(), QStringLiteral("'E'"), QStringLiteral("V9101")).contains(sit));
    // New, used, both.
    EXPECT_TRUE(estoque(false, 0, 0, {}, {}, {}, false, false, false, 0).contains(QStringLiteral("and VV.NOVO_USADO = 'N'")));
    EXPECT_TRUE(estoque(false, 0, 0, {}, {}, {}, false, false, false, 1).contains(QStringLiteral("and VV.NOVO_USADO = 'U'")));
    // Type 2 must add no condition at all, so the search text stops before a value and would catch
    // 'N' as well as 'U'.
    EXPECT_FALSE(estoque(false, 0, 0, {}, {}, {}, false, false, false, 2).contains(QStringLiteral("VV.NOVO_USADO =")));
    // The dealership number form is the list form with that number.
    const QString lista = estoque(true, EncodeDate(2025, 1, 31));
    // The second argument picks the overload: the number 1 here, the text "1" in estoque(). The
    // remaining arguments repeat the defaults of that helper, otherwise the two texts could not be
    // equal.
    const QString numero = modulo().MontaSQL(1, 1, 0, 2, false, true, true, EncodeDate(2025, 1, 31), QString(), QString(), QString(),
                                             QString(), true, false, false, QString(), QString(), QString(), false, QString(), false, false,
                                             QString(), QString());
    EXPECT_EQ(numero, lista);
}

TEST_F(Estoque, ProposalCostExpressions)
{
    // The value of the proposal comes first, then that of the vehicle, then 0; the two aliases are
    // the only parts that vary.
    EXPECT_EQ(modulo().MontaSQLValorPresenteVenda(QStringLiteral("PP"), QStringLiteral("VV")),
              QStringLiteral(" COALESCE(PP.VAL_PRESENTE_VENDA, VV.VAL_PRESENTE_VENDA, 0) "));
    const QString historico = dobra(modulo().MontaSQLValorCustoHistorico(QStringLiteral("PP"), QStringLiteral("VV")));
    // Without a costing date the lines come from the current costing of the vehicle; with one they
    // come from the history table, which is also keyed by dealership and proposal. In both
    // branches the '-' lines are subtracted from the '+' lines. A grouped SUM over no lines
    // returns no row, hence NULL, and the COALESCE to 0 keeps one empty side from turning the
    // whole difference into NULL.
    EXPECT_EQ(historico,
              QStringLiteral(
                  "CASE WHEN PP.DTA_CALCULO_CUSTEIO IS NULL THEN (COALESCE((SELECT SUM(VVC.VAL_HISTORICO) FROM VEI_VEICULO_CUSTEIO VVC INNER JOIN "
                  "VEI_FORMULA_LINHA VFL ON (VFL.EMPRESA = VVC.EMPRESA AND VFL.FORMULA = VVC.FORMULA AND VFL.LINHA_FORMULA = VVC.LINHA_FORMULA) "
                  "WHERE VVC.EMPRESA = VV.EMPRESA AND VVC.VEICULO = VV.VEICULO AND (VFL.CUSTO_TOTAL = '+' or (VFL.TIPO = 'B' AND (VFL.INCIDENCIA = "
                  "'(' OR VFL.INCIDENCIA = ')'))) AND VFL.STATUS = 'A' GROUP BY VVC.EMPRESA, VVC.VEICULO), 0) - COALESCE((SELECT "
                  "SUM(VVC.VAL_HISTORICO) FROM VEI_VEICULO_CUSTEIO VVC INNER JOIN VEI_FORMULA_LINHA VFL ON (VFL.EMPRESA = VVC.EMPRESA AND "
                  "VFL.FORMULA = VVC.FORMULA AND VFL.LINHA_FORMULA = VVC.LINHA_FORMULA) WHERE VVC.EMPRESA = VV.EMPRESA AND VVC.VEICULO = "
                  "VV.VEICULO AND VFL.CUSTO_TOTAL = '-' AND VFL.STATUS = 'A' GROUP BY VVC.EMPRESA, VVC.VEICULO), 0)) ELSE (COALESCE((SELECT "
                  "SUM(VVC.VAL_HISTORICO) FROM VEI_VEICULO_CUSTEIO_HISTORICO VVC INNER JOIN VEI_FORMULA_LINHA VFL ON (VFL.EMPRESA = VVC.EMPRESA "
                  "AND VFL.FORMULA = VVC.FORMULA AND VFL.LINHA_FORMULA = VVC.LINHA_FORMULA) WHERE VVC.EMPRESA = PP.EMPRESA_VEICULO AND VVC.VEICULO "
                  "= PP.VEICULO AND VVC.REVENDA = PP.REVENDA AND VVC.PROPOSTA = PP.PROPOSTA AND (VFL.CUSTO_TOTAL = '+' or (VFL.TIPO = 'B' AND "
                  "(VFL.INCIDENCIA = '(' OR VFL.INCIDENCIA = ')'))) AND VFL.STATUS = 'A' GROUP BY VVC.EMPRESA, VVC.VEICULO), 0) - "
                  "COALESCE((SELECT SUM(VVC.VAL_HISTORICO) FROM VEI_VEICULO_CUSTEIO_HISTORICO VVC INNER JOIN VEI_FORMULA_LINHA VFL ON "
                  "(VFL.EMPRESA = VVC.EMPRESA AND VFL.FORMULA = VVC.FORMULA AND VFL.LINHA_FORMULA = VVC.LINHA_FORMULA) WHERE VVC.EMPRESA = "
                  "PP.EMPRESA_VEICULO AND VVC.VEICULO = PP.VEICULO AND VVC.REVENDA = PP.REVENDA AND VVC.PROPOSTA = PP.PROPOSTA AND "
                  "VFL.CUSTO_TOTAL = '-' AND VFL.STATUS = 'A' GROUP BY VVC.EMPRESA, VVC.VEICULO), 0)) END"));
    const QString gerencial = modulo().MontaSQLValorLucroGerencial(QStringLiteral("PP"), QStringLiteral("VV"));
    // Twice, once for the current costing and once for the history: a condition changed in one
    // branch only would show here.
    EXPECT_EQ(gerencial.count(QStringLiteral("VFL.MARGEM_CONTRIBUICAO = '+' AND VFL.TIPO NOT IN ('B', 'C')")), 2);
    EXPECT_FALSE(gerencial.contains(QStringLiteral("STATUS")));
    // Together with the missing STATUS test, this sets the managerial profit apart from the
    // historical cost, which has both.
    EXPECT_FALSE(gerencial.contains(QStringLiteral("GROUP BY")));
    EXPECT_EQ(modulo().MontaSQLValorLucroBruto(QStringLiteral("PP"), QStringLiteral("VV")).count(QStringLiteral("VFL.LUCRO_BRUTO = '-' AND VFL.STATUS = 'A'")), 2);
    // The two expressions may differ in the summed column only. The replacement looks for
    // VAL_HISTORICO, so the table VEI_VEICULO_CUSTEIO_HISTORICO keeps its name.
    EXPECT_EQ(modulo().MontaSQLValorCustoPresente(QStringLiteral("PP"), QStringLiteral("VV")),
              modulo().MontaSQLValorCustoHistorico(QStringLiteral("PP"), QStringLiteral("VV")).replace(QStringLiteral("VAL_HISTORICO"),
                                                                                                      QStringLiteral("VAL_PRESENTE")));
}

// Lists pasted into IN (...), aliases and the date literal are checked; a
// good list comes out exactly as given.
TEST_F(Estoque, ListsAliasesAndDatesAreChecked)
{
    // Quoted texts and numbers may be mixed, blanks around them are kept, and a quote inside a
    // text is written twice, as in 'D''AGUA'.
    for (const char* boa : {"1", "1, 2,3", "'E91','S91'", "'D''AGUA', 7", " 'A' ", "-1.5"})
        EXPECT_EQ(functions::listaValoresSQL(QLatin1String(boa), QStringLiteral("x")), QLatin1String(boa)) << boa;
    // A list must be complete values parted by single commas. Hence the empty list, a comma at
    // either end, two values without a comma, an open quote and a bare word such as E91 are
    // refused along with trailing SQL.
    for (const char* ruim : {"", "1,", ",1", "1) or (1=1", "'E91' or 1=1", "'abc", "'a'b'", "1 2", "E91", "1; drop table X"})
        EXPECT_THROW(functions::listaValoresSQL(QLatin1String(ruim), QStringLiteral("x")), EConvertError) << ruim;

    const TDateTime d = EncodeDate(2025, 1, 31);
    // One argument is spoilt at a time, the others staying valid, so each EConvertError can only
    // come from the check of that argument. The first is the dealership list, followed by the
    // transaction types.
    EXPECT_THROW(modulo().MontaSQL(1, QStringLiteral("1) or (1=1"), 0, 2, false, false, true, d, {}, {}, {}, {}, true, false, false, {}, {},
                                   {}, false, {}, false, false, {}, {}),
                 EConvertError);
    EXPECT_THROW(modulo().MontaSQL(1, QStringLiteral("1"), 0, 2, false, false, true, d, QStringLiteral("'E91') or ('1'='1"), {}, {}, {}, true,
                                   false, false, {}, {}, {}, false, {}, false, false, {}, {}),
                 EConvertError);
    // This one runs with datasPassadas false, so the check is shown to hold for the current stock
    // as well.
    EXPECT_THROW(modulo().MontaSQL(1, QStringLiteral("1"), 0, 2, false, false, false, d, {}, {}, {}, QStringLiteral("'M91' union select 1"),
                                   true, false, false, {}, {}, {}, false, {}, false, false, {}, {}),
                 EConvertError);
    // A bare G is refused because it is neither a number nor quoted; as 'G' it would have the form
    // of a list value.
    EXPECT_THROW(modulo().MontaSQL(1, QStringLiteral("1"), 0, 2, false, false, true, d, {}, {}, {}, {}, true, false, false, {}, {}, {}, false,
                                   {}, false, false, QStringLiteral("G"), {}),
                 EConvertError);
    // An alias is pasted in front of each column, so it may be a single plain name and nothing
    // more: a dot, a comma or a blank is enough to refuse it.
    EXPECT_THROW(modulo().MontaSQLValorPresenteVenda(QStringLiteral("PP.X,"), QStringLiteral("VV")), EConvertError);
    EXPECT_THROW(modulo().MontaSQLValorCustoHistorico(QStringLiteral("PP"), QStringLiteral("VV where 1=1 --")), EConvertError);
    // These are the three forms of date literal used by the database kinds, and the Oracle one
    // with a time of day as well.
    for (const char* data : {"to_date('28/02/2025','dd/mm/yyyy')", "convert(datetime,'2025-02-28',120)", "'2025-02-28'",
                             "to_date('28/02/2025 10:00:00','dd/mm/yyyy hh24:mi:ss')"})
        EXPECT_NO_THROW(modulo().MontaSQLQtdVeicTerceiros(1, QStringLiteral("1"), QStringLiteral("'R91'"), QLatin1String(data), {}, {}, {},
                                                          QStringLiteral("0"), {}))
            << data;
    // Without quotes 28/02/2025 would be read as two divisions. sysdate is refused too, although
    // Oracle knows it, because the argument has to be a literal date.
    for (const char* data : {"28/02/2025", "sysdate", "'2025-02-28' or 1=1", ""})
        EXPECT_THROW(modulo().MontaSQLQtdVeicTerceiros(1, QStringLiteral("1"), QStringLiteral("'R91'"), QLatin1String(data), {}, {}, {},
                                                       QStringLiteral("0"), {}),
                     EConvertError)
            << data;
}

// ----------------------------------------------------------------------------
// The parts movement and invoice-item statements on the stand-in: parts of
// others held (consignment in, part given back), own parts held by others
// (workshop remittance, an output that does not move stock, a warehouse), the
// fulfilment movements, and the 48 columns of an invoice's items per kind.

namespace {

// SetUp creates two parts, 99101 and 99102, and one invoice for each way in which a part can come
// in or leave. The tests build a statement for one of those ways, run it, and look for just the
// invoices that belong to it.
class MovimentoPecas : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        apl.SetBancoDados(QStringLiteral("ORACLE"));
        // What a movement means is settled in two places: P91, Q91 and F91 by their subtype, X91
        // and G91 by being named in the parameters of the dealership. The parameters are changed
        // with UPDATE, so the demo data must already have the row of company 1, dealership 1.
        QString s = QStringLiteral(
            "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('P91','E','P'),('Q91','S','P'),('X91','S','N'),"
            "('F91','S','F'),('G91','S','N'),('B91','S','N');"
            "UPDATE PEC_PARAMETRO SET TRANSACOES_NAO_MOVIMENTA = 'X91', TIPO_TRANSACAO_NFFULFILL = 'G91' WHERE EMPRESA = 1 AND REVENDA = 1;"
            "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, MARCA, GRUPO, CODIGO_TRIBUTACAO_S,"
            " POSICAO_FISCAL, UNIDADE_MEDIDA) VALUES (1, 99101, 'P99101', 'Peca 99101', 'ZLT', '1', 'T91', '8708', 'PC'),"
            " (1, 99102, 'P99102', 'Peca 99102', 'ZLT', '2', 'T91', '8708', 'PC');"
            "INSERT INTO PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, BASE_ICMS_RETIDO, VAL_ICMS_RETIDO)"
            " VALUES (1, 1, 99101, 250, 0, 0), (1, 1, 99102, 80, 0, 0);"
            "INSERT INTO GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, ORIGEM, OPERACAO_FISCAL, SUBSTITUICAO)"
            " VALUES (1, 'T91', '00', '0', 'N', 'N');"
            "INSERT INTO FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, SIMPLES_REMESSA_FCA, CODIGO_LIVROFISCAL, INDTOT,"
            " CALCULAICMS_NAOGRAVA_NANF) VALUES (1, 1, '5949', 'N', 'L1', 1, 'N');"
            // Workshop order 99001 (contact 99001 of client 1) sent part 99101 out on remittance 91015.
            "INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (1, 1, 99001, 1);"
            "INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) VALUES (1, 1, 99001);"
            "INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) VALUES (1, 1, 99001, 99001);"
            "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO, SITUACAO,"
            " CONTATO_NF_REMESSA, NRO_SOLICITACAO, NRO_LANCAMENTO) VALUES (1, 1, 99001, 1, 99001, 99101, 2, 125, 'T', 99015, 1, 1);"
            "INSERT INTO PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, CLIENTE_ARMAZEM, QUANTIDADE)"
            " VALUES (1, 1, 99102, 2025, 1, 2, 3);");
        // invoice, type, date, operation, original operation given back, item, quantity, contact
        struct N {
            int nota;
            const char* tipo;
            int data;
            int fatoperacao;
            const char* devolve;
            int item;
            int quantidade;
            int contato;
        };
        // 91012 names operation 5001 as its original, so it gives back 4 of the 10 pieces received
        // on 91011 and leaves 6. 91015 carries contact 99015, the one the workshop part holds in
        // CONTATO_NF_REMESSA; that is how the remittance is tied to order 99001.
        for (const N& n : {N{91011, "P91", jan(10), 5001, "NULL", 99101, 10, 0}, N{91012, "Q91", jan(20), 5002, "5001", 99101, 4, 0},
                           N{91013, "X91", jan(12), 5003, "NULL", 99102, 5, 0}, N{91014, "F91", jan(14), 5004, "NULL", 99101, 1, 0},
                           N{91016, "G91", jan(16), 5006, "NULL", 99102, 7, 0}, N{91015, "B91", jan(15), 5005, "NULL", 99101, 2, 99015}}) {
            // Each item is worth 25 apiece, so the 5 pieces of 91013 total 125. The operation
            // fills both OPERACAO and FATOPERACAO. %5 and %8 stand outside quotes, so the text
            // NULL becomes a real null there; a contact of 0 is written that way.
            s += QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
                                " OPERACAO, FATOPERACAO, FATOPERACAO_ORIGINAL_PT, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, MODALIDADE,"
                                " INTEGRACAO_LIVRO_FISCAL) VALUES (1, 1, %1, 'U', '%2', 1, %4, %4, %5, 1, %8, %3, 'F', 'N', 'S');"
                                "INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
                                " ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, CODFISCAL_OPERACAO) VALUES (1, 1, %1, 'U', '%2', 1, 1, %6, %7,"
                                " %7 * 25, '5949');")
                     .arg(n.nota)
                     .arg(QLatin1String(n.tipo))
                     .arg(n.data)
                     .arg(n.fatoperacao)
                     .arg(QLatin1String(n.devolve))
                     .arg(n.item)
                     .arg(n.quantidade)
                     .arg(n.contato ? QString::number(n.contato) : QStringLiteral("NULL"));
        }
        Sql(s);
    }

    // "column=value" of the rows, in order, for the given columns.
    static QStringList valores(const server::QueryResult& r, const QStringList& colunas)
    {
        QStringList out;
        for (const QVariantList& row : r.rows) {
            QStringList partes;
            // Only the values are joined, in the order of the given columns and without their
            // names; a null gives an empty place, as in "99102|||3|80|2".
            for (const QString& c : colunas)
                partes << row.value(r.columnIndex(c)).toString();
            out << partes.join(QLatin1Char('|'));
        }
        return out;
    }

    QString terceiros(const QString& revendas, const QString& ini, const QString& fim, const QString& tabela = QString())
    {
        // The monthly condition is always passed, even without a table, so that a test can check
        // when the builder really uses it.
        return modulo().MontaSQLQtdPecasTerceiros(1, revendas, 0, ini, fim, QString(), QString(), tabela,
                                                  QStringLiteral(" AND PIR.ANO_MES = 202501"), 2025, 1, false, 0, 0, QString());
    }
};

// The builders take dates as finished SQL text, so these are written in the Oracle form that SetUp
// selects.
const QString kIni = QStringLiteral("to_date('01/01/2025','dd/mm/yyyy')");
const QString kFim = QStringLiteral("to_date('31/01/2025','dd/mm/yyyy')");

}  // namespace

TEST_F(MovimentoPecas, PartsOfOthersAndWhatIsLeftToGiveBack)
{
    // The two quantities differ on purpose: QUANTIDADE is what the invoice says, QUANTIDADE_PT
    // what is left of it.
    const QStringList colunas{QStringLiteral("NUMERO_NOTA_FISCAL"), QStringLiteral("QUANTIDADE"), QStringLiteral("QUANTIDADE_PT"),
                              QStringLiteral("TIPO")};
    // Every movement: the consignment in (+10) and the part given back (-4).
    const server::QueryResult todos = roda(modulo().MontaSQLQtdPecasPertenceTerceiros(
        1, QStringLiteral("1"), 99101, kIni, kFim, QStringLiteral("T"), QString(), QString(), 0, 0, QString(), QString(), QString(), false));
    EXPECT_EQ(valores(todos, colunas), (QStringList{QStringLiteral("91011|10|10|E"), QStringLiteral("91012|-4|-4|S")}));
    // Only what is still held: 10 received, 4 given back.
    const server::QueryResult saldo = roda(modulo().MontaSQLQtdPecasPertenceTerceiros(
        1, QStringLiteral("1"), 0, kIni, kFim, QStringLiteral("P"), QStringLiteral("'1'"), QStringLiteral("'ZLT'"), 99101, 99101, QString(),
        QString(), QString(), false));
    // The return is no longer a row of its own but has been taken off the entry: 10 - 4 = 6. The
    // item is given here as the range 99101 to 99101, with 0 in the place of the single item, and
    // the group and brand lists also have to let it through.
    EXPECT_EQ(valores(saldo, colunas), (QStringList{QStringLiteral("91011|10|6|E")}));
    // The end date alone is no filter; before the return nothing is given back.
    const QString ate15 = QStringLiteral("to_date('15/01/2025','dd/mm/yyyy')");
    // Without a start date both rows come back, although the return of 20/01 lies after the end
    // date given.
    EXPECT_EQ(roda(modulo().MontaSQLQtdPecasPertenceTerceiros(1, QStringLiteral("1"), 99101, QString(), ate15, QStringLiteral("T"), QString(),
                                                              QString(), 0, 0, QString(), QString(), QString(), false))
                  .rows.size(),
              2);
    // With both dates the period holds and ends before the return, so only the entry of 10/01
    // remains.
    EXPECT_EQ(roda(modulo().MontaSQLQtdPecasPertenceTerceiros(1, QStringLiteral("1"), 99101, kIni, ate15, QStringLiteral("T"), QString(),
                                                              QString(), 0, 0, QString(), QString(), QString(), true))
                  .rows.size(),
              1);
}

TEST_F(MovimentoPecas, OwnPartsHeldByOthers)
{
    // The item goes first, because the filters below recognise the seeded parts by the start of
    // the joined text.
    const QStringList colunas{QStringLiteral("ITEM_ESTOQUE"), QStringLiteral("NRO_OS"), QStringLiteral("TIPO_TRANSACAO"),
                              QStringLiteral("QUANTIDADE"), QStringLiteral("VAL_TOTAL_NOTA_ITEM"), QStringLiteral("CLIENTE_NF")};
    // Without dates: the workshop parts out ('T'), the output that does not
    // move stock and the warehouse of client 2.
    QStringList sem = valores(roda(terceiros(QStringLiteral("1"), QString(), QString())), colunas).filter(QRegularExpression(QStringLiteral("^9910")));
    sem.sort();
    // The workshop row takes its value from the order, 2 pieces at 125, and not from the invoice,
    // where they total 50. The X91 row shows the invoice total of 125. The warehouse row has no
    // invoice; its 80 is the stock value of part 99102 at the dealership.
    EXPECT_EQ(sem, (QStringList{QStringLiteral("99101|99001|B91|2|250|1"), QStringLiteral("99102||X91|5|125|0"),
                                QStringLiteral("99102|||3|80|2")}));
    // Within January: the remittance of 15/01 is not back yet.
    QStringList com = valores(roda(terceiros(QStringLiteral("1"), kIni, kFim)), colunas).filter(QRegularExpression(QStringLiteral("^9910")));
    com.sort();
    // The dates select by invoice instead of by the situation 'T', and here both ways have to lead
    // to the same three rows.
    EXPECT_EQ(com, sem);
}

// The module keeps the transaction list together with the company and dealership list it was read
// for. As long as both stay the same, a change in the parameters goes unnoticed.
TEST_F(MovimentoPecas, TransactionListIsReadOncePerDealershipList)
{
    // The text is not needed: the call makes the module read the parameters and store the list,
    // quoted and ready for IN.
    terceiros(QStringLiteral("1"), QString(), QString());
    EXPECT_EQ(modulo().sPvTransacoes_Fora, QStringLiteral("'X91'"));
    // Two codes parted by a blank: the next read has to split them and quote each one.
    Sql(QStringLiteral("UPDATE PEC_PARAMETRO SET TRANSACOES_NAO_MOVIMENTA = 'X91 Y91' WHERE EMPRESA = 1 AND REVENDA = 1"));
    // Same company and same dealerships, so the stored list is used and Y91 does not appear yet.
    EXPECT_TRUE(terceiros(QStringLiteral("1"), QString(), QString()).contains(QStringLiteral("IN ('X91')")));
    // The list "1,2" differs from the stored "1", which forces a new read; the change made above
    // now shows.
    EXPECT_TRUE(terceiros(QStringLiteral("1,2"), QString(), QString()).contains(QStringLiteral("IN ('X91','Y91')")));
    // These two fields hold the key of the last read, and the next call is compared with them.
    EXPECT_EQ(modulo().EmpresaA, 1);
    EXPECT_EQ(modulo().RevendaA, QStringLiteral("1,2"));
}

TEST_F(MovimentoPecas, DatesAndMonthlyTable)
{
    const QString sem = terceiros(QStringLiteral("1"), QString(), QString());
    EXPECT_TRUE(sem.contains(QStringLiteral("POS.SITUACAO = 'T'")));
    EXPECT_FALSE(sem.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA <")));
    // Three selects joined by two unions: the workshop parts, the outputs that do not move stock,
    // and the warehouse.
    EXPECT_EQ(sem.count(QStringLiteral(" union ")), 2);  // outputs, warehouse
    // An end date alone does not make a period: the workshop part keeps its test of the situation,
    // while the other two selects still use the date.
    const QString so = terceiros(QStringLiteral("1"), QString(), kFim);
    EXPECT_TRUE(so.contains(QStringLiteral("POS.SITUACAO = 'T'")));
    EXPECT_TRUE(so.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA < ") + kFim));  // the outputs still end there
    EXPECT_TRUE(so.contains(kFim + QStringLiteral(" DTA_ENTRADA_SAIDA")));        // the warehouse rows' date
    const QString com = terceiros(QStringLiteral("1"), kIni, kFim);
    // With both dates the workshop part no longer looks at the situation of today. It compares the
    // invoice dates with the period, and also looks at what went out before its start.
    EXPECT_TRUE(com.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA between ") + kIni + QStringLiteral(" and ") + kFim));
    EXPECT_TRUE(com.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA < ") + kIni));
    EXPECT_FALSE(com.contains(QStringLiteral("POS.SITUACAO = 'T'")));
    // The period condition goes with a monthly table only.
    EXPECT_FALSE(sem.contains(QStringLiteral("PIR.ANO_MES")));
    EXPECT_TRUE(sem.contains(QStringLiteral("PEC_ITEM_REVENDA PIR ")));
    const QString mensal = terceiros(QStringLiteral("1"), QString(), QString(), QStringLiteral("PEC_ITEM_REVENDA_202501 PIR"));
    // Once in each of the three selects: a select without the condition would mix in the rows of
    // other months.
    EXPECT_EQ(mensal.count(QStringLiteral("AND PIR.ANO_MES = 202501")), 3);
    // The default table must be gone completely, or some values would still come from today's
    // stock.
    EXPECT_FALSE(mensal.contains(QStringLiteral("PEC_ITEM_REVENDA PIR ")));
    // The table text goes straight into FROM, so it may be one table name followed by the alias
    // PIR. A second table, another alias and a subquery are refused, even where the alias itself
    // is right.
    for (const char* ruim : {"PEC_ITEM_REVENDA PIR, GER_USUARIO", "PEC_ITEM_REVENDA X", "(select * from GER_USUARIO) PIR"})
        EXPECT_THROW(terceiros(QStringLiteral("1"), QString(), QString(), QLatin1String(ruim)), EConvertError) << ruim;
    EXPECT_THROW(terceiros(QStringLiteral("1) or (1=1"), QString(), QString()), EConvertError);
    // The group list of the other builder goes through the same check as the dealership list.
    EXPECT_THROW(modulo().MontaSQLQtdPecasPertenceTerceiros(1, QStringLiteral("1"), 0, kIni, kFim, QStringLiteral("P"),
                                                            QStringLiteral("1) or (1=1"), QString(), 0, 0, QString(), QString(), QString(),
                                                            false),
                 EConvertError);
}

TEST_F(MovimentoPecas, Fulfilment)
{
    // Neither a part nor a range is given, so the seeded invoices must be picked by their
    // transaction type alone.
    const server::QueryResult r = roda(modulo().MontaSQLQtdFulfillment(1, QStringLiteral("1"), 0, kIni, kFim, QStringLiteral("F"), QString(),
                                                                       QString(), QString(), 2025, 1, 0, 0));
    QStringList v = valores(r, {QStringLiteral("TIP"), QStringLiteral("NUMERO_NOTA_FISCAL"), QStringLiteral("QUANTIDADE"), QStringLiteral("TIPO")});
    v.sort();
    // TIP tells where the movement was recognised: S for G91, the type named in the parameters,
    // and X for F91, which has subtype F. The X91 output of 5 pieces belongs to neither and stays
    // out.
    EXPECT_EQ(v, (QStringList{QStringLiteral("S|91016|7|S"), QStringLiteral("X|91014|1|S")}));
}

TEST_F(MovimentoPecas, InvoiceItemsInOneLayout)
{
    // One item of each kind on invoice 91021; poverty-fund values: parts
    // none, free-description only the other fund, vehicle both.
    Sql(QStringLiteral(
        "INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CLIENTE,"
        " DTA_ENTRADA_SAIDA, STATUS) VALUES (1, 1, 91021, 'U', 'X91', 1, 1, 45680, 'F');"
        "INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE,"
        " QUANTIDADE, VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, VAL_FRETE, VAL_ICMS, VAL_PIS, VAL_COFINS, VAL_IPI, CODFISCAL_OPERACAO)"
        " VALUES (1, 1, 91021, 'U', 'X91', 1, 1, 99101, 2, 100.00, 10.00, 5.00, 18.00, 1.65, 7.60, 3.00, '5949');"
        "INSERT INTO FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM,"
        " CODIGO_ITEM, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, VAL_ICMS, VAL_ISSQN, VAL_FCP_OUTROS, CODFISCAL_OPERACAO)"
        " VALUES (1, 1, 91021, 'U', 'X91', 1, 1, 'P99101', 1, 50.00, 9.00, 2.50, 1.00, '5949');"
        "INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM,"
        " SERVICO, QUANTIDADE, VAL_NOTA_TOTAL, VAL_DESCONTO, VAL_ISSQN) VALUES (1, 1, 91021, 'U', 'X91', 1, 1, 'S1', 1, 80.00, 0, 4.00);"
        "INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO,"
        " VAL_TOTAL, VAL_ICMS, VAL_ICMS_COMB_POBREZA, VAL_FCP_OUTROS, CODFISCAL_OPERACAO) VALUES (1, 1, 91021, 'U', 'X91', 1, 1,"
        " (SELECT MIN(VEICULO) FROM VEI_VEICULO WHERE EMPRESA = 1), 1000.00, 120.00, 2.00, 7.00, '5949');"));
    // valorItem is the net value of the line, impostos the sum of its taxes. importados equals the
    // IPI of 3.00 for the part, and the ISSQN of 2.50 and 4.00 for free description and service.
    struct Caso {
        const char* tipo;
        const char* codigo;
        double valorItem;
        double impostos;
        double importados;
    };
    // Parts: 100 - 10 + 5; 18 + 1.65 + 7.60 with no fund. Free description:
    // 9 + 2.50 + 1.00 of the other fund. Services: 80 - 0; 4. Vehicle:
    // 120 + 2.00 (the fuel fund first).
    for (const Caso& c : {Caso{"P", "99101", 95.00, 27.25, 3.00}, Caso{"L", "P99101", 50.00, 12.50, 2.50}, Caso{"S", "S1", 80.00, 4.00, 4.00},
                          Caso{"V", nullptr, 1000.00, 122.00, 0}}) {
        // The four items share one invoice key, so the kind letter alone decides which item table
        // is read.
        const QString sql = modulo().RetornaSQLItensDaNF(91021, QStringLiteral("U"), QStringLiteral("X91"), QLatin1String(c.tipo), 1, 1, 1);
        const server::QueryResult r = roda(sql);
        // ASSERT and not EXPECT, because the first row is read right below.
        ASSERT_EQ(r.rows.size(), 1) << c.tipo;
        // The number of columns must be the same for the four kinds, so that one reader can take
        // them all; a column added to one kind has to be added to the others.
        EXPECT_EQ(r.columns.size(), 48) << c.tipo;
        const QVariantList& row = r.rows[0];
        // The vehicle on the invoice is the lowest code in the demo data, which is not fixed here,
        // so its case has no code to compare.
        if (c.codigo) {
            EXPECT_EQ(row.value(r.columnIndex(QStringLiteral("CODIGO_ITEM"))).toString(), QLatin1String(c.codigo)) << c.tipo;
        }
        // The amounts are sums of cents held as binary fractions, so they are compared within a
        // tolerance far below one cent.
        EXPECT_NEAR(row.value(r.columnIndex(QStringLiteral("VALOR_ITEM"))).toDouble(), c.valorItem, 0.001) << c.tipo;
        EXPECT_NEAR(row.value(r.columnIndex(QStringLiteral("VAL_IMPOSTOS"))).toDouble(), c.impostos, 0.001) << c.tipo;
        EXPECT_NEAR(row.value(r.columnIndex(QStringLiteral("VAL_IMPOSTOS_IMPORTADOS"))).toDouble(), c.importados, 0.001) << c.tipo;
        EXPECT_EQ(row.value(r.columnIndex(QStringLiteral("SOMA_PIS_COFINS"))).toString(), QStringLiteral("N")) << c.tipo;
    }
    // A kind letter that is not known gives an empty text, not an error; the caller has to look
    // for that before running it.
    EXPECT_TRUE(modulo().RetornaSQLItensDaNF(91021, QStringLiteral("U"), QStringLiteral("X91"), QStringLiteral("Z"), 1, 1, 1).isEmpty());
    // Series and transaction type go quoted, apostrophes doubled.
    EXPECT_TRUE(modulo()
                    .RetornaSQLItensDaNF(1, QStringLiteral("U' or '1'='1"), QStringLiteral("X91"), QStringLiteral("P"), 1, 1, 1)
                    .contains(QStringLiteral("FMI.SERIE_NOTA_FISCAL = 'U'' or ''1''=''1'")));
}
