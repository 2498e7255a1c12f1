// Which documents a vehicle rule counts and with what value: a sale's value is
// the commissionable payments of its proposal's final negotiation, a return
// takes back what its sale was credited, a purchase meets one proposal of its
// contact, and only a live return of the rule's returns withholds its sale.
// Every value worked out by hand from the fixture of CalculoVeiculosFixture.h
// (900001: V1 new sold for 50,000.00, V3 used sold in February and returned in
// March with the stored sale value 25,000.00; 900002: V5 used sold for
// 10,000.00, no cost lines, so its gross profit is 10,000.00).
#include "tests/client/commissions/CalculoVeiculosFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

class CalculoVeiculosDocumentos : public CalculoVeiculosRun {
protected:
    void exec(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << sql.toStdString(); }

    // A further negotiation `negociacao` of `proposta`, made its final one,
    // with its payments (condition, value).
    void negociacao(int proposta, int negociacao, const QList<std::pair<int, double>>& pagamentos)
    {
        exec(QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO) VALUES (7, 7, %1, %2)")
                 .arg(proposta)
                 .arg(negociacao));
        exec(QStringLiteral("UPDATE VEI_PROPOSTA SET NEGOCIACAO_FINAL = %2 WHERE EMPRESA = 7 AND PROPOSTA = %1")
                 .arg(proposta)
                 .arg(negociacao));
        int ordem = 0;
        for (const auto& [condicao, valor] : pagamentos)
            exec(QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                                "VAL_PAGAMENTO) VALUES (7, 7, %1, %2, %3, %4, %5)")
                     .arg(proposta)
                     .arg(negociacao)
                     .arg(++ordem)
                     .arg(condicao)
                     .arg(valor, 0, 'f', 2));
    }

    // An invoice header of transaction `tt` naming `original` as its original
    // operation (0: none), with its vehicle line and its salesperson when
    // `vendedor` is not 0.
    void nota(int numero, const char* tt, int data, const char* status, int operacao, int original, int contato,
              const char* veiculo, int vendedor)
    {
        const QString t = QString::fromLatin1(tt);
        exec(QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                            "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, DEPARTAMENTO, "
                            "FATOPERACAO, FATOPERACAO_ORIGINAL, TOT_NOTA_FISCAL, OPERACAO) VALUES (7, 7, %1, 'U', '%2', "
                            "1, 970001, %3, %4, '%5', 10, %6, %7, 1000.00, %6)")
                 .arg(numero)
                 .arg(t)
                 .arg(contato)
                 .arg(data)
                 .arg(QString::fromLatin1(status))
                 .arg(operacao)
                 .arg(original ? QString::number(original) : QStringLiteral("NULL")));
        exec(QStringLiteral("INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                            "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_TOTAL, VAL_DESCONTO, VAL_CUSTO) VALUES "
                            "(7, 7, %1, 'U', '%2', 1, 1, '%3', 1000.00, 0, 0)")
                 .arg(numero)
                 .arg(t, QString::fromLatin1(veiculo)));
        if (vendedor)
            exec(QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (7, 7, "
                                "%1, 'U', '%2', 1, %3, 'N')")
                     .arg(numero)
                     .arg(t)
                     .arg(vendedor));
    }

    // A fixed 1 % over the totals, on the sale values ("V") or the gross
    // profits ("L"), with the rule's returns `devolucoes` (NULL: every return).
    void percentual(const char* aplicarSobre, const char* devolucoes = "NULL")
    {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO, TRANSACAO_DEVOLUCAO"),
              QStringLiteral("'T', '%1', 'B', 1, %2").arg(QString::fromLatin1(aplicarSobre), QString::fromLatin1(devolucoes)));
    }

    void executa()
    {
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }

    // The document rows of `veiculo` credited to `vendedor`.
    int linhas(int vendedor, const char* veiculo)
    {
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        d.SetFilter(QStringLiteral("VENDEDOR = %1 and VEICULO = '%2'").arg(vendedor).arg(QString::fromLatin1(veiculo)));
        d.SetFiltered(true);
        const int n = d.RecordCount();
        d.SetFiltered(false);
        d.SetFilter(QString());
        return n;
    }

    double documento(int vendedor, const char* veiculo, const char* campo)
    {
        return Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VENDEDOR;VEICULO"),
                     {vendedor, QString::fromLatin1(veiculo)}, QString::fromLatin1(campo))
            .toDouble();
    }
};

}  // namespace

TEST_F(CalculoVeiculosDocumentos, SaleCountsThePaymentsOfItsFinalNegotiationOnly)
{
    // 900002 sells V6 on the 8th under proposal 6: first negotiated at
    // 45,000.00 cash (and the 999.00 of a condition that does not count),
    // then, finally, at 42,000.00 cash. V7, sold on the 9th, was first
    // negotiated at 30,000.00 cash, but its final negotiation is paid only
    // with a condition that does not count for commission.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, dia(8), 45000, 0, 1006);
    venda(7, QStringLiteral("V7"), 72, dia(9), 30000, 0, 1007);
    negociacao(6, 2, {{1, 42000}});
    negociacao(7, 2, {{2, 30000}});
    percentual("V");
    executa();
    // V6 counts its final 42,000.00 (not 45,000.00 + 42,000.00 = 87,000.00);
    // V7 has no commissionable payment in its final negotiation and does not
    // count. 900002: V5 10,000.00 used + V6 42,000.00 new = 52,000.00, two
    // cars; 1 %: 100.00 + 420.00 = 520.00.
    EXPECT_DOUBLE_EQ(documento(900002, "V6", "VAL_VENDA"), 42000);
    EXPECT_EQ(linhas(900002, "V7"), 0);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), 52000);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 2);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 520);
}

TEST_F(CalculoVeiculosDocumentos, ReturnTakesBackWhatItsSaleWasCredited)
{
    // 900002 sold V6 (new) on 20 February for 50,000.00 under proposal 6,
    // first negotiated at 50,000.00 cash, finally paid 35,000.00 cash and
    // 15,000.00 with the customer's used car (a condition that does not
    // count): the sale was credited 35,000.00. Its cost line of 30,000.00
    // made a gross profit of 35,000.00 - 30,000.00 = 5,000.00. The car comes
    // back on 10 March by a return invoice of 50,000.00 (no stored commission
    // for operation 1006).
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 50000, 0, 1006);
    negociacao(6, 2, {{1, 35000}, {2, 15000}});
    exec(QStringLiteral("INSERT INTO VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
                        "VAL_PRESENTE) VALUES (7, 'V6', 'F1', 1, 30000, 0)"));
    devolucao(16, QStringLiteral("V6"), dia(10), 50000, 1016, 1006);

    struct Caso {
        const char* aplicarSobre;
        double comissao;
    } casos[] = {
        // 1 % of the sale values: V5 10,000.00 used = 100.00, V6's return
        // -35,000.00 new = -350.00 (not -500.00); 100.00 - 350.00 = -250.00.
        {"V", -250},
        // 1 % of the profits: V5 10,000.00 = 100.00, V6's return -5,000.00 =
        // -50.00 (not -20,000.00, -200.00); 100.00 - 50.00 = 50.00.
        {"L", 50},
    };
    for (const Caso& c : casos) {
        percentual(c.aplicarSobre);
        executa();
        EXPECT_DOUBLE_EQ(documento(900002, "V6", "VAL_VENDA"), -35000) << c.aplicarSobre;
        EXPECT_DOUBLE_EQ(documento(900002, "V6", "VAL_LUCRO"), -5000) << c.aplicarSobre;
        // 10,000.00 - 35,000.00 and 10,000.00 - 5,000.00; one car less.
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), -25000) << c.aplicarSobre;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_LUCRO"), 5000) << c.aplicarSobre;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 0) << c.aplicarSobre;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.comissao) << c.aplicarSobre;
    }
}

TEST_F(CalculoVeiculosDocumentos, PurchaseMeetsOneProposalOfItsContact)
{
    // 900002 buys the used V9 on the 12th for 25,000.00 (purchase transaction
    // Z73) from contact 9, whose live proposal 9 is paid in cash. The contact
    // also holds proposal 29 for V8, paid in cash too.
    exec(QStringLiteral(
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z73', 'E', 'C')"));
    veiculo(QStringLiteral("V9"), QStringLiteral("U"));
    venda(9, QStringLiteral("V9"), 72, dia(12), 25000, 0, 1009);
    for (const char* t : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR"})
        exec(QStringLiteral("UPDATE %1 SET TIPO_TRANSACAO = 'Z73' WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 9")
                 .arg(QString::fromLatin1(t)));
    for (const QString& q : propostaPaga(29, 9, QStringLiteral("V8"), 20000))
        exec(q);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, VAL_COMISSAO, TRANSACAO_COMPRA"),
          QStringLiteral("'T', 'V', 'B', 100, '''Z73'''"));
    // The second proposal cancelled or live: either way the purchase counts
    // once: 1 car, 25,000.00, 1 x 100.00 (not 2 cars, 50,000.00, 200.00).
    for (const char* situacao : {"8", "1"}) {
        exec(QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '%1' WHERE EMPRESA = 7 AND PROPOSTA = 29")
                 .arg(QString::fromLatin1(situacao)));
        executa();
        EXPECT_EQ(linhas(900002, "V9"), 1) << situacao;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 1) << situacao;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), 25000) << situacao;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 100) << situacao;
    }
}

TEST_F(CalculoVeiculosDocumentos, PurchaseKeepsItsPaidProposalBeforeANewerQuote)
{
    // 900002 buys the used V9 on the 12th for 25,000.00 (purchase transaction
    // Z73) from contact 9, taken in trade on proposal 9 for V8, paid in cash.
    // The contact then asks a newer live quote 39 for V8 too. 100.00 a car.
    exec(QStringLiteral(
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z73', 'E', 'C')"));
    veiculo(QStringLiteral("V9"), QStringLiteral("U"));
    venda(9, QStringLiteral("V9"), 72, dia(12), 25000, 0, 1009);
    mudaTransacao(9, "Z73");
    exec(QStringLiteral("UPDATE VEI_PROPOSTA SET VEICULO = 'V8' WHERE EMPRESA = 7 AND PROPOSTA = 9"));
    exec(QStringLiteral("INSERT INTO VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL, "
                        "EMPRESA_VEICULO, VEICULO, SITUACAO) VALUES (7, 7, 39, 9, 1, 7, 'V8', '1')"));
    exec(QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO) VALUES (7, 7, 39, 1)"));
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, VAL_COMISSAO, TRANSACAO_COMPRA"),
          QStringLiteral("'T', 'V', 'B', 100, '''Z73'''"));
    // Whatever the quote's payments (none, one of a condition that does not
    // count, one that counts), the purchase counts once: 1 car, 25,000.00,
    // 100.00 (not 0.00 when the quote has no commission payment).
    for (const char* pagamentos : {"", "(7, 7, 39, 1, 1, 2, 1000.00)", "(7, 7, 39, 1, 1, 1, 30000.00)"}) {
        exec(QStringLiteral("DELETE FROM VEI_PAGAMENTO WHERE EMPRESA = 7 AND PROPOSTA = 39"));
        if (*pagamentos)
            exec(QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                                "VAL_PAGAMENTO) VALUES ") +
                 QString::fromLatin1(pagamentos));
        executa();
        EXPECT_EQ(linhas(900002, "V9"), 1) << pagamentos;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 1) << pagamentos;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), 25000) << pagamentos;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 100) << pagamentos;
    }
}

TEST_F(CalculoVeiculosDocumentos, EveryReturnNotCancelledIsTakenBackOnce)
{
    // V3's return (invoice 13, 15 March) of its February sale, by its status.
    percentual("V");
    struct Caso {
        const char* status;
        double vendas, comissao;
    } casos[] = {
        // Finished or still open: taken back. 900001: V1 50,000.00 new -
        // V3 25,000.00 used (stored) = 25,000.00; 1 %: 500.00 - 250.00.
        {"F", 25000, 250},
        {"A", 25000, 250},
        // Cancelled: nothing taken back; 1 % of V1's 50,000.00.
        {"C", 50000, 500},
    };
    for (const Caso& c : casos) {
        exec(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET STATUS = '%1' WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 13")
                 .arg(QString::fromLatin1(c.status)));
        executa();
        EXPECT_EQ(linhas(900001, "V3"), c.status[0] == 'C' ? 0 : 1) << c.status;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), c.vendas) << c.status;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao) << c.status;
    }
}

TEST_F(CalculoVeiculosDocumentos, OnlyAReturnOfTheRulesReturnsWithholdsItsSale)
{
    // A complement (outgoing, Z74) and a return of another return
    // transaction (Z75) name V1's sale (operation 1001) as their original
    // operation, on the 25th.
    exec(QStringLiteral("INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES "
                        "('Z74', 'S', 'C'), ('Z75', 'E', 'D')"));
    struct Caso {
        const char* transacao;    // of the invoice naming the sale
        const char* devolucoes;   // the rule's TRANSACAO_DEVOLUCAO
        double vendas, comissao;  // 900001's
    } casos[] = {
        // Neither a sale nor a return: V1 counts. 900001: V1 50,000.00 new
        // less V3's 25,000.00 used; 1 %: 500.00 - 250.00 = 250.00.
        {"Z74", "NULL", 25000, 250},
        // A return, but not of the rule's returns (Z72 only): V1 counts
        // (and the returns statement takes V3's Z72 return as ever).
        {"Z75", "'''Z72'''", 25000, 250},
        // A return of the rule's returns (every return): V1 counts neither
        // way; only V3's -25,000.00 used; -250.00.
        {"Z75", "NULL", -25000, -250},
    };
    int numero = 40;
    for (const Caso& c : casos) {
        exec(QStringLiteral("DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = %1").arg(numero));
        exec(QStringLiteral("DELETE FROM FAT_MOVIMENTO_VEICULO WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = %1")
                 .arg(numero));
        ++numero;
        nota(numero, c.transacao, dia(25), "F", 1000 + numero, 1001, 1, "V1", 0);
        percentual("V", c.devolucoes);
        executa();
        EXPECT_EQ(linhas(900001, "V1"), c.vendas > 0 ? 1 : 0) << c.transacao << c.devolucoes;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), c.vendas) << c.transacao << c.devolucoes;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao) << c.transacao << c.devolucoes;
    }
}

TEST_F(CalculoVeiculosDocumentos, ReturnMeetsOnlyTheLiveSaleOfItsOperation)
{
    // V3's February sale (invoice 3, operation 1003) was cancelled and issued
    // again the same day as invoice 23 under the same operation; the March
    // return names operation 1003.
    exec(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET STATUS = 'C' WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 3"));
    nota(23, "Z71", int(EncodeDate(2026, 2, 10)), "F", 1003, 0, 3, "V3", 71);
    percentual("V");
    executa();
    // Taken back once: 900001 V1 50,000.00 new - V3 25,000.00 used (stored)
    // = 25,000.00; 1 %: 500.00 - 250.00 = 250.00 (not 50,000.00 - 2 x
    // 25,000.00 = 0.00 and 0.00).
    EXPECT_EQ(linhas(900001, "V3"), 1);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 25000);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), 0);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 250);
}

TEST_F(CalculoVeiculosDocumentos, ReturnOfAnExchangedCarTakesBackItsOwnProposal)
{
    // 900002 sold V6 (new) on 20 February under proposal 6 of contact 6, paid
    // 40,000.00. On 10 March the customer returns it (proposal 6 is
    // cancelled) and takes V7 (new) under the same contact: the newer
    // proposal 7, 55,000.00, invoiced on the 12th.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 40000, 0, 1006);
    devolucao(16, QStringLiteral("V6"), dia(10), 40000, 1016, 1006);
    venda(7, QStringLiteral("V7"), 72, dia(12), 55000, 0, 1007);
    exec(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET CONTATO = 6 WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 7"));
    exec(QStringLiteral("UPDATE VEI_PROPOSTA SET CONTATO = 6 WHERE EMPRESA = 7 AND PROPOSTA = 7"));
    exec(QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '8' WHERE EMPRESA = 7 AND PROPOSTA = 6"));
    percentual("V");
    struct Caso {
        const char* nome;
        int condicaoV7;  // of proposal 7's 55,000.00: 1 counts, 2 does not
        double vendas;
        int qtde;
        double comissao;
    } casos[] = {
        // V6's return takes back its own 40,000.00 (not proposal 7's
        // 55,000.00). 900002: V5 10,000.00 used + V7 55,000.00 - V6
        // 40,000.00 = 25,000.00, 1 + 1 - 1 cars; 1 %: 100.00 + 150.00 =
        // 250.00.
        {"V7 pago", 1, 25000, 1, 250},
        // Proposal 7 has no commissionable payment yet: V7 does not count,
        // and V6's return is taken back all the same (not dropped): 10,000.00
        // - 40,000.00 = -30,000.00, 1 - 1 cars; 100.00 - 400.00 = -300.00.
        {"V7 sem pagamento", 2, -30000, 0, -300},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE VEI_PAGAMENTO SET CONDICAO = %1 WHERE EMPRESA = 7 AND PROPOSTA = 7 AND ORDEM = 1")
                 .arg(c.condicaoV7));
        executa();
        EXPECT_DOUBLE_EQ(documento(900002, "V6", "VAL_VENDA"), -40000);
        EXPECT_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VENDEDOR;VEICULO"), {900002, QStringLiteral("V6")},
                        QStringLiteral("PROPOSTA"))
                      .toString(),
                  QStringLiteral("6"));
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), c.vendas);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), c.qtde);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.comissao);
    }
}
