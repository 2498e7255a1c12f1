// The parts movement and invoice-item statements on the stand-in: parts of
// others held (consignment in, part given back), own parts held by others
// (workshop remittance, an output that does not move stock, a warehouse), the
// fulfilment movements, and the 48 columns of an invoice's items per kind.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include <QRegularExpression>

namespace {

// Dates are stored as day serials with 45657 as 31 December 2024, so jan(10) is 45667, 10 January
// 2025. The argument is not checked: jan(32) would simply run on into February. The invoice-items
// test writes its date out as 45680, which is jan(23).
int jan(int d) { return 45657 + d; }

// Every test starts from the same six invoices, two parts, one workshop order and one warehouse
// row. Changing a quantity, date or transaction type here shifts the expected rows of several
// tests at once, so check each of them before editing the data.
class MovimentoPecas : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        // The base must run first, because the session object apl and the Sql helper used below
        // belong to it.
        FuncoesGerais::SetUp();
        // The date limits kIni and kFim are written with to_date, so the session is set to Oracle
        // before any statement is built.
        apl.SetBancoDados(QStringLiteral("ORACLE"));
        // The six transaction types differ in just what the statements select on. P91 and Q91
        // share subtype P as input and output, and F91 has subtype F. X91, G91 and B91 all have
        // subtype N and are told apart by the parameter row, which lists X91 as not moving stock
        // and names G91 as the fulfilment type, while B91 is reached through the workshop order.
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
            // Pasted into the statement as raw SQL, so it holds either the word NULL or the
            // FATOPERACAO of the movement being given back. Q91 carries 5001, which is how its 4
            // pieces are set against the 10 of invoice 91011.
            const char* devolve;
            int item;
            int quantidade;
            // Zero means no contact and is written as NULL. Only the remittance 91015 has one,
            // 99015, and it must equal CONTATO_NF_REMESSA of the workshop part above for the two
            // to be linked.
            int contato;
        };
        // All dates lie in January 2025 and differ from one another, so a limit such as 15 January
        // splits the set: 91011 of the 10th falls before it and 91012 of the 20th after it.
        for (const N& n : {N{91011, "P91", jan(10), 5001, "NULL", 99101, 10, 0}, N{91012, "Q91", jan(20), 5002, "5001", 99101, 4, 0},
                           N{91013, "X91", jan(12), 5003, "NULL", 99102, 5, 0}, N{91014, "F91", jan(14), 5004, "NULL", 99101, 1, 0},
                           N{91016, "G91", jan(16), 5006, "NULL", 99102, 7, 0}, N{91015, "B91", jan(15), 5005, "NULL", 99101, 2, 99015}}) {
            // Each chained arg call fills the lowest marker still present, so the calls below must
            // stay in the order %1 to %8 even though the text uses %8 before %3. %4 appears twice,
            // giving OPERACAO and FATOPERACAO the same number. The item value is the quantity
            // times 25, so the 5 pieces of X91 are worth 125.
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
        // Everything goes in as one script, with parameters and parts ahead of the invoices that
        // refer to them. Each piece appended to s must therefore end with its own semicolon.
        Sql(s);
    }

    // "column=value" of the rows, in order, for the given columns.
    static QStringList valores(const server::QueryResult& r, const QStringList& colunas)
    {
        // A NULL turns into empty text between the bars, so a row with neither order nor
        // transaction type reads like 99102|||3|80|2. Rows keep the order of the result, and tests
        // that do not depend on that order sort the list afterwards.
        QStringList out;
        for (const QVariantList& row : r.rows) {
            QStringList partes;
            for (const QString& c : colunas)
                partes << row.value(r.columnIndex(c)).toString();
            out << partes.join(QLatin1Char('|'));
        }
        return out;
    }

    QString terceiros(const QString& revendas, const QString& ini, const QString& fim, const QString& tabela = QString())
    {
        // The monthly condition on PIR.ANO_MES is handed over on every call, even without a table
        // name. That lets the tests check that it is used only when tabela names a monthly table.
        return modulo().MontaSQLQtdPecasTerceiros(1, revendas, 0, ini, fim, QString(), QString(), tabela,
                                                  QStringLiteral(" AND PIR.ANO_MES = 202501"), 2025, 1, false, 0, 0, QString());
    }
};

// These are SQL expressions, not values: they are pasted into the statement as they stand, which
// is why the tests can also search the built text for them.
const QString kIni = QStringLiteral("to_date('01/01/2025','dd/mm/yyyy')");
const QString kFim = QStringLiteral("to_date('31/01/2025','dd/mm/yyyy')");

}  // namespace

TEST_F(MovimentoPecas, PartsOfOthersAndWhatIsLeftToGiveBack)
{
    const QStringList colunas{QStringLiteral("NUMERO_NOTA_FISCAL"), QStringLiteral("QUANTIDADE"), QStringLiteral("QUANTIDADE_PT"),
                              QStringLiteral("TIPO")};
    // Every movement: the consignment in (+10) and the part given back (-4).
    const server::QueryResult todos = roda(modulo().MontaSQLQtdPecasPertenceTerceiros(
        1, QStringLiteral("1"), 99101, kIni, kFim, QStringLiteral("T"), QString(), QString(), 0, 0, QString(), QString(), QString(), false));
    // Kind T lists each movement with its sign: the 4 pieces of output 91012 are stored as a
    // positive quantity and come back as -4. Invoices 91014 and 91015 move the same part but do
    // not have subtype P, so they must not appear.
    EXPECT_EQ(valores(todos, colunas), (QStringList{QStringLiteral("91011|10|10|E"), QStringLiteral("91012|-4|-4|S")}));
    // Only what is still held: 10 received, 4 given back.
    const server::QueryResult saldo = roda(modulo().MontaSQLQtdPecasPertenceTerceiros(
        1, QStringLiteral("1"), 0, kIni, kFim, QStringLiteral("P"), QStringLiteral("'1'"), QStringLiteral("'ZLT'"), 99101, 99101, QString(),
        QString(), QString(), false));
    // Kind P keeps one row per receipt and nets the returns into QUANTIDADE_PT: 10 - 4 = 6, while
    // QUANTIDADE stays 10. The part is chosen here by the range 99101 to 99101, with 0 as the
    // single part number, and the group and brand lists arrive already quoted.
    EXPECT_EQ(valores(saldo, colunas), (QStringList{QStringLiteral("91011|10|6|E")}));
    // The end date alone is no filter; before the return nothing is given back.
    const QString ate15 = QStringLiteral("to_date('15/01/2025','dd/mm/yyyy')");
    // Without a start date both rows come back, although 91012 is dated 20 January, after the
    // limit of the 15th.
    EXPECT_EQ(roda(modulo().MontaSQLQtdPecasPertenceTerceiros(1, QStringLiteral("1"), 99101, QString(), ate15, QStringLiteral("T"), QString(),
                                                              QString(), 0, 0, QString(), QString(), QString(), false))
                  .rows.size(),
              2);
    // With both dates the period applies: the 10th is inside and the 20th outside, so one row is
    // left.
    EXPECT_EQ(roda(modulo().MontaSQLQtdPecasPertenceTerceiros(1, QStringLiteral("1"), 99101, kIni, ate15, QStringLiteral("T"), QString(),
                                                              QString(), 0, 0, QString(), QString(), QString(), true))
                  .rows.size(),
              1);
}

TEST_F(MovimentoPecas, OwnPartsHeldByOthers)
{
    const QStringList colunas{QStringLiteral("ITEM_ESTOQUE"), QStringLiteral("NRO_OS"), QStringLiteral("TIPO_TRANSACAO"),
                              QStringLiteral("QUANTIDADE"), QStringLiteral("VAL_TOTAL_NOTA_ITEM"), QStringLiteral("CLIENTE_NF")};
    // Without dates: the workshop parts out ('T'), the output that does not
    // move stock and the warehouse of client 2.
    QStringList sem = valores(roda(terceiros(QStringLiteral("1"), QString(), QString())), colunas).filter(QRegularExpression(QStringLiteral("^9910")));
    // The demo database may hold rows of its own, so only part numbers beginning with 9910 are
    // kept. The pattern looks at the start of the joined text, so ITEM_ESTOQUE must remain the
    // first column.
    sem.sort();
    // The remittance shows 250, not the 50 of its invoice item; 250 fits the order's 2 pieces at
    // 125. The warehouse row shows the part's stock value of 80, not multiplied by its 3 pieces.
    // After sorting, X91 comes before the warehouse row because the letter X sorts below the bar
    // character.
    EXPECT_EQ(sem, (QStringList{QStringLiteral("99101|99001|B91|2|250|1"), QStringLiteral("99102||X91|5|125|0"),
                                QStringLiteral("99102|||3|80|2")}));
    // Within January: the remittance of 15/01 is not back yet.
    QStringList com = valores(roda(terceiros(QStringLiteral("1"), kIni, kFim)), colunas).filter(QRegularExpression(QStringLiteral("^9910")));
    com.sort();
    // Both ways of asking must agree here, although the dated statement selects the workshop parts
    // by invoice dates instead of by SITUACAO.
    EXPECT_EQ(com, sem);
}

TEST_F(MovimentoPecas, TransactionListIsReadOncePerDealershipList)
{
    // The first call reads the list from PEC_PARAMETRO and keeps it, quoted, in
    // sPvTransacoes_Fora; its statement is not needed.
    terceiros(QStringLiteral("1"), QString(), QString());
    EXPECT_EQ(modulo().sPvTransacoes_Fora, QStringLiteral("'X91'"));
    Sql(QStringLiteral("UPDATE PEC_PARAMETRO SET TRANSACOES_NAO_MOVIMENTA = 'X91 Y91' WHERE EMPRESA = 1 AND REVENDA = 1"));
    // The same company and dealership list reuses the kept transactions, so the parameter changed
    // just above is not seen yet.
    EXPECT_TRUE(terceiros(QStringLiteral("1"), QString(), QString()).contains(QStringLiteral("IN ('X91')")));
    // Another dealership list forces a new read. The stored text separates types with a blank, and
    // 'X91 Y91' becomes the quoted list 'X91','Y91'.
    EXPECT_TRUE(terceiros(QStringLiteral("1,2"), QString(), QString()).contains(QStringLiteral("IN ('X91','Y91')")));
    // Company and dealership list together are the key of the kept transactions; both must be
    // updated whenever the list is read again.
    EXPECT_EQ(modulo().EmpresaA, 1);
    EXPECT_EQ(modulo().RevendaA, QStringLiteral("1,2"));
}

TEST_F(MovimentoPecas, DatesAndMonthlyTable)
{
    const QString sem = terceiros(QStringLiteral("1"), QString(), QString());
    EXPECT_TRUE(sem.contains(QStringLiteral("POS.SITUACAO = 'T'")));
    EXPECT_FALSE(sem.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA <")));
    // Two unions mean three selects: workshop parts, outputs that do not move stock, and the
    // warehouse.
    EXPECT_EQ(sem.count(QStringLiteral(" union ")), 2);  // outputs, warehouse
    // An end date alone does not switch the workshop part to dates: it still goes by SITUACAO, and
    // only the other two selects make use of the limit.
    const QString so = terceiros(QStringLiteral("1"), QString(), kFim);
    EXPECT_TRUE(so.contains(QStringLiteral("POS.SITUACAO = 'T'")));
    EXPECT_TRUE(so.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA < ") + kFim));  // the outputs still end there
    EXPECT_TRUE(so.contains(kFim + QStringLiteral(" DTA_ENTRADA_SAIDA")));        // the warehouse rows' date
    const QString com = terceiros(QStringLiteral("1"), kIni, kFim);
    EXPECT_TRUE(com.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA between ") + kIni + QStringLiteral(" and ") + kFim));
    EXPECT_TRUE(com.contains(QStringLiteral("FMC.DTA_ENTRADA_SAIDA < ") + kIni));
    EXPECT_FALSE(com.contains(QStringLiteral("POS.SITUACAO = 'T'")));
    // The period condition goes with a monthly table only.
    EXPECT_FALSE(sem.contains(QStringLiteral("PIR.ANO_MES")));
    EXPECT_TRUE(sem.contains(QStringLiteral("PEC_ITEM_REVENDA PIR ")));
    const QString mensal = terceiros(QStringLiteral("1"), QString(), QString(), QStringLiteral("PEC_ITEM_REVENDA_202501 PIR"));
    // Once in each of the three selects; a select added to the union without the condition would
    // mix in other months.
    EXPECT_EQ(mensal.count(QStringLiteral("AND PIR.ANO_MES = 202501")), 3);
    EXPECT_FALSE(mensal.contains(QStringLiteral("PEC_ITEM_REVENDA PIR ")));
    // The table name is pasted into the FROM clause, so just one table with the alias PIR is
    // accepted. A second table, another alias or a subquery must raise an error rather than reach
    // the database.
    for (const char* ruim : {"PEC_ITEM_REVENDA PIR, GER_USUARIO", "PEC_ITEM_REVENDA X", "(select * from GER_USUARIO) PIR"})
        EXPECT_THROW(terceiros(QStringLiteral("1"), QString(), QString(), QLatin1String(ruim)), EConvertError) << ruim;
    // Dealership and group lists are pasted into the statement too, so anything that is not a
    // plain list has to throw before a statement is returned.
    EXPECT_THROW(terceiros(QStringLiteral("1) or (1=1"), QString(), QString()), EConvertError);
    EXPECT_THROW(modulo().MontaSQLQtdPecasPertenceTerceiros(1, QStringLiteral("1"), 0, kIni, kFim, QStringLiteral("P"),
                                                            QStringLiteral("1) or (1=1"), QString(), 0, 0, QString(), QString(), QString(),
                                                            false),
                 EConvertError);
}

TEST_F(MovimentoPecas, Fulfilment)
{
    const server::QueryResult r = roda(modulo().MontaSQLQtdFulfillment(1, QStringLiteral("1"), 0, kIni, kFim, QStringLiteral("F"), QString(),
                                                                       QString(), QString(), 2025, 1, 0, 0));
    QStringList v = valores(r, {QStringLiteral("TIP"), QStringLiteral("NUMERO_NOTA_FISCAL"), QStringLiteral("QUANTIDADE"), QStringLiteral("TIPO")});
    v.sort();
    // F91 is picked up through its subtype F and marked X; G91 has subtype N and is found because
    // PEC_PARAMETRO names it, marked S. X91 and B91, also of subtype N, stay out.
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
    struct Caso {
        const char* tipo;
        // Null for the vehicle, because its number is whatever MIN(VEICULO) finds in the demo data
        // and cannot be written here.
        const char* codigo;
        double valorItem;
        double impostos;
        // Holds the IPI for parts (3.00) and the ISSQN for free descriptions and services (2.50
        // and 4.00). The ISSQN is also counted in the taxes of those two kinds, while the parts'
        // IPI is not in their 27.25.
        double importados;
    };
    // Parts: 100 - 10 + 5; 18 + 1.65 + 7.60 with no fund. Free description:
    // 9 + 2.50 + 1.00 of the other fund. Services: 80 - 0; 4. Vehicle:
    // 120 + 2.00 (the fuel fund first).
    for (const Caso& c : {Caso{"P", "99101", 95.00, 27.25, 3.00}, Caso{"L", "P99101", 50.00, 12.50, 2.50}, Caso{"S", "S1", 80.00, 4.00, 4.00},
                          Caso{"V", nullptr, 1000.00, 122.00, 0}}) {
        const QString sql = modulo().RetornaSQLItensDaNF(91021, QStringLiteral("U"), QStringLiteral("X91"), QLatin1String(c.tipo), 1, 1, 1);
        const server::QueryResult r = roda(sql);
        // Stops the test here when the count is wrong, because the first row is read right below.
        ASSERT_EQ(r.rows.size(), 1) << c.tipo;
        // The number of columns must be the same for every kind, so that a caller can read parts,
        // descriptions, services and vehicles alike. A column added for one kind has to be added
        // to all four.
        EXPECT_EQ(r.columns.size(), 48) << c.tipo;
        const QVariantList& row = r.rows[0];
        if (c.codigo) {
            EXPECT_EQ(row.value(r.columnIndex(QStringLiteral("CODIGO_ITEM"))).toString(), QLatin1String(c.codigo)) << c.tipo;
        }
        EXPECT_NEAR(row.value(r.columnIndex(QStringLiteral("VALOR_ITEM"))).toDouble(), c.valorItem, 0.001) << c.tipo;
        EXPECT_NEAR(row.value(r.columnIndex(QStringLiteral("VAL_IMPOSTOS"))).toDouble(), c.impostos, 0.001) << c.tipo;
        EXPECT_NEAR(row.value(r.columnIndex(QStringLiteral("VAL_IMPOSTOS_IMPORTADOS"))).toDouble(), c.importados, 0.001) << c.tipo;
        EXPECT_EQ(row.value(r.columnIndex(QStringLiteral("SOMA_PIS_COFINS"))).toString(), QStringLiteral("N")) << c.tipo;
    }
    // An unknown kind gives an empty statement instead of an error, so a caller has to check for
    // that before running it.
    EXPECT_TRUE(modulo().RetornaSQLItensDaNF(91021, QStringLiteral("U"), QStringLiteral("X91"), QStringLiteral("Z"), 1, 1, 1).isEmpty());
    // Series and transaction type go quoted, apostrophes doubled.
    EXPECT_TRUE(modulo()
                    .RetornaSQLItensDaNF(1, QStringLiteral("U' or '1'='1"), QStringLiteral("X91"), QStringLiteral("P"), 1, 1, 1)
                    .contains(QStringLiteral("FMI.SERIE_NOTA_FISCAL = 'U'' or ''1''=''1'")));
}
