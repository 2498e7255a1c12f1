// The counter calculator over a small workshop of company 7 (March 2026):
// work orders of internal and external kind, part lines handed over through
// sale and return packing lists by three counter clerks, and lines or lists
// that must not count; every rule row and summary value worked out by hand.
//
// The work orders (dealership 7.7, all with a payment form that counts):
//   OS 1, internal, closed 05/03: item 501 2 x 100.00 (discount 20.00, of it
//        franchise 5.00) and item 502 1 x 300.00; sale lists of 900001 for
//        both items, a return list of 900001 for item 501.
//   OS 2, internal, closed 10/03: item 501 1 x 1000.00 (discount 50.00, of it
//        franchise 10.00), sale list of 900002; a return list of 900003, who
//        has no sale list there (left out); item 502 1 x 77.00 partly
//        returned to stock (left out), sale list of 900002.
//   OS 3, external, closed 12/03: item 502 4 x 250.00, sale list of 900002.
//   OS 4, internal and external, both closed 20/03: item 501 1 x 100.00
//        (internal) and item 502 1 x 50.00 (external), sale lists of 900003.
//   OS 5, internal, cancelled; OS 6, internal, closed 01/04: left out.
#include "tests/client/commissions/CalculoFixture.h"

#include "client/commissions/CalculoBoqueta.h"

using commissions::RunResult;
using namespace calculo;

namespace {

const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");

class CalculoBoquetaRun : public Calculo {
protected:
    void SetUp() override
    {
        Calculo::SetUp();
        apl.SetBancoDados(QStringLiteral("ORACLE"));
        QStringList sql = {
            "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
            "(9105, 'REGRA BOQUETA TESTE', 'B', 'S', 'BQ01')",
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 911, 'FORMULA BOQUETA', '900001,900002,900003', 'N', 'N', "
            "'N', 1)",
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 911, 9105)",
            "INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES "
            "(7, 7, 'INT', 'I'), (7, 7, 'EXT', 'E')",
            "INSERT INTO GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) VALUES (7, 7, 4, 'OFICINA')",
            "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (970001, 'CLIENTE TESTE')",
            "INSERT INTO PEC_CATEGORIA (EMPRESA, CATEGORIA, DES_CATEGORIA) VALUES (7, 1, 'FILTROS'), (7, 2, 'PNEUS')",
            "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA) VALUES (7, 501, 1), (7, 502, 2)",
            "INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, CONSIDERAR_NA_COMISSAO) VALUES (7, 1, 'S')",
        };
        // OS 1's internal invoices: the highest number of its kind is 3002.
        sql << "INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, STATUS, TIPO_OS, NRO_OS) VALUES (7, 7, 3001, 'U', 'O01', 1, 'F', 'I', 1), "
               "(7, 7, 3002, 'U', 'O01', 1, 'F', 'I', 1), (7, 7, 3005, 'U', 'O01', 1, 'F', 'E', 1)";
        sql << "INSERT INTO OFI_FICHA_MOVIMENTO (EMPRESA, REVENDA, NRO_OS, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR) VALUES (7, 7, 1, 3001, 'U', 'O01', 1), (7, 7, 1, 3002, 'U', 'O01', 1), "
               "(7, 7, 1, 3005, 'U', 'O01', 1)";
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();

        ordem(1, dia(5), 0, 5);
        linha(1, 1, 501, "INT", 2, 0, 100, 20, 5);
        linha(1, 2, 502, "INT", 1, 0, 300, 0, 0);
        lista(1, 501, 900001, "V");
        lista(1, 502, 900001, "V");
        lista(1, 501, 900001, "D");

        ordem(2, dia(10), 0, 5);
        linha(2, 1, 501, "INT", 1, 0, 1000, 50, 10);
        linha(2, 2, 502, "INT", 1, 1, 77, 0, 0);
        lista(2, 501, 900002, "V");
        lista(2, 501, 900003, "D");
        lista(2, 502, 900002, "V");

        ordem(3, 0, dia(12), 5);
        linha(3, 1, 502, "EXT", 4, 0, 250, 0, 0);
        lista(3, 502, 900002, "V");

        ordem(4, dia(20), dia(20), 5);
        linha(4, 1, 501, "INT", 1, 0, 100, 0, 0);
        linha(4, 2, 502, "EXT", 1, 0, 50, 0, 0);
        lista(4, 501, 900003, "V");
        lista(4, 502, 900003, "V");

        ordem(5, dia(15), 0, 7);
        linha(5, 1, 501, "INT", 1, 0, 999, 0, 0);
        lista(5, 501, 900001, "V");

        ordem(6, int(EncodeDate(2026, 4, 1)), 0, 5);
        linha(6, 1, 501, "INT", 1, 0, 888, 0, 0);
        lista(6, 501, 900001, "V");
    }

    // A work order of its own contact with its internal and external end
    // dates (0: the kind is not in the order).
    void ordem(int os, int fimInterno, int fimExterno, int situacao)
    {
        const QStringList sql = {
            QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, %1, 970001)")
                .arg(9100 + os),
            QStringLiteral("INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO) VALUES (7, 7, %1, 4)")
                .arg(9100 + os),
            QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, "
                           "SERVICO_INTERNO, SERVICO_EXTERNO, DTA_FIM_INTERNO, DTA_FIM_EXTERNO) VALUES "
                           "(7, 7, %1, %2, %3, %4, %5, %6, %7)")
                .arg(os)
                .arg(9100 + os)
                .arg(situacao)
                .arg(fimInterno ? 9 : 0)
                .arg(fimExterno ? 9 : 0)
                .arg(fimInterno ? QString::number(fimInterno) : QStringLiteral("NULL"))
                .arg(fimExterno ? QString::number(fimExterno) : QStringLiteral("NULL")),
            QStringLiteral("INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, %1, 1)")
                .arg(os),
        };
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void linha(int os, int ordem, int item, const char* tipoServico, double qtd, double devolvida, double unitario,
               double desconto, double descontoFranquia)
    {
        const QString s = QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, "
                                         "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, QTD_DEVOLVIDA, VAL_UNITARIO, SITUACAO, "
                                         "VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, %2, %3, %4, '%5', %6, "
                                         "%7, %8, 'N', %9, %10)")
                              .arg(os)
                              .arg(ordem)
                              .arg(9100 + os)
                              .arg(item)
                              .arg(QString::fromLatin1(tipoServico))
                              .arg(qtd)
                              .arg(devolvida)
                              .arg(unitario)
                              .arg(desconto)
                              .arg(descontoFranquia);
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void lista(int os, int item, int solicitante, const char* tipo)
    {
        const QString s = QStringLiteral("INSERT INTO PEC_ROMANEIO (EMPRESA, REVENDA, ROMANEIO, NRO_OS, ITEM_ESTOQUE, "
                                         "SOLICITANTE, TIPO, QUANTIDADE) VALUES (7, 7, %1, %2, %3, %4, '%5', 1)")
                              .arg(++romaneio_)
                              .arg(os)
                              .arg(item)
                              .arg(solicitante)
                              .arg(QString::fromLatin1(tipo));
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void regra(const QString& colunas, const QString& valores)
    {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_BOQUETA WHERE COD_REGRA = 9105")));
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO MCC_REGRA_BOQUETA (COD_REGRA, EMPRESA_REVENDA, %1) VALUES (9105, '7.7', %2)")
                .arg(colunas, valores)));
    }

    void executa()
    {
        Marca({911});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }

    double total(int vendedor, const char* campo)
    {
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, 911, vendedor, 9105}, QString::fromLatin1(campo)).toDouble();
    }
    double resumo(int vendedor, const char* campo)
    {
        return Valor(motor->cdsResumo, kResumo, {7, 7, 911, vendedor}, QString::fromLatin1(campo)).toDouble();
    }
    // Per salesperson: TOTAL_PECAS, PER_COMISSAO, TOTAL_COMISSAO of the rule
    // row, and the same commission in the summary's TOTAL_BOQUETA,
    // TOTAL_COMISSAO and TOTAL_SALARIO.
    void confere(int vendedor, double pecas, double percentual, double comissao)
    {
        SCOPED_TRACE(vendedor);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_PECAS"), pecas);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_VENDAS"), pecas);
        EXPECT_DOUBLE_EQ(total(vendedor, "PER_COMISSAO"), percentual);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_COMISSAO"), comissao);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_SALARIO"), comissao);
        EXPECT_DOUBLE_EQ(resumo(vendedor, "TOTAL_BOQUETA"), comissao);
        EXPECT_DOUBLE_EQ(resumo(vendedor, "TOTAL_COMISSAO"), comissao);
        EXPECT_DOUBLE_EQ(resumo(vendedor, "TOTAL_SALARIO"), comissao);
    }

    // The detail rows of a salesperson, in ORDEM order: "kind sale discount
    // net franchise" each.
    QStringList detalhes(int vendedor)
    {
        TClientDataSet& d = motor->cdsAnaliticoBoqueta;
        d.SetFilter(QStringLiteral("VENDEDOR = %1").arg(vendedor));
        d.SetFiltered(true);
        QMap<int, QString> linhas;
        for (d.First(); !d.Eof(); d.Next()) {
            auto v = [&](const char* c) { return QString::number(d.FieldByName(QString::fromLatin1(c)).AsFloat(), 'f', 2); };
            linhas.insert(d.FieldByName(QStringLiteral("ORDEM")).AsInteger(),
                          d.FieldByName(QStringLiteral("NRO_OS")).AsString() +
                              d.FieldByName(QStringLiteral("TIPO_SERVICO")).AsString() + u' ' + v("VAL_VENDA") +
                              u' ' + v("VAL_DESCONTO") + u' ' + v("VAL_LIQUIDO") + u' ' + v("VAL_FRANQUIA"));
        }
        d.SetFiltered(false);
        return linhas.values();
    }

    // The same, sorted as text (a sale and a return list of one work order
    // share the sort keys of the source rows).
    QStringList ordenados(int vendedor)
    {
        QStringList l = detalhes(vendedor);
        l.sort();
        return l;
    }

    int romaneio_ = 0;
};

}  // namespace

TEST_F(CalculoBoquetaRun, BandsOnEachSalespersonsOwnTotalReturnsIncluded)
{
    // Internal and external; the franchise discount left out of the discount,
    // the discount taken off. Bands: 250.00 to 1,000.00 at 3 %, 1,000.01 to
    // 5,000.00 at 4.5 %.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_TOTAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_TOTAL_FAIXA2"),
          QStringLiteral("'1100', 'N', 'S', 'I', 250, 1000, 3, 1000.01, 5000, 4.5"));
    executa();

    // 900001: OS 1 sold 500.00 less 15.00 = 485.00; its return list of item
    // 501 takes back 200.00 less 15.00 = 185.00: 300.00 in band 1, 9.00.
    EXPECT_EQ(ordenados(900001), (QStringList{"1I -200.00 -15.00 -185.00 5.00", "1I 500.00 15.00 485.00 5.00"}));
    confere(900001, 300, 3, 9);
    // 900002: OS 2 960.00 (the partly returned line left out), OS 3 1,000.00:
    // 1,960.00 in band 2, 88.20.
    EXPECT_EQ(detalhes(900002), (QStringList{"2I 1000.00 40.00 960.00 10.00", "3E 1000.00 0.00 1000.00 0.00"}));
    confere(900002, 1960, 4.5, 88.2);
    // 900003: OS 4 internal before external on the same day, 150.00: in no
    // band, 0. Its return list in OS 2 has no sale list of its own.
    EXPECT_EQ(detalhes(900003), (QStringList{"4I 100.00 0.00 100.00 0.00", "4E 50.00 0.00 50.00 0.00"}));
    confere(900003, 150, 0, 0);

    // The rest of the return's detail row.
    TClientDataSet& d = motor->cdsAnaliticoBoqueta;
    ASSERT_TRUE(d.Locate(QStringLiteral("VENDEDOR;VAL_VENDA"), QVariantList{900001, -200.0}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("BP"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_TIPO_VENDA")).AsString(), QStringLiteral("BOQUETA"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("VENDEDOR_VENDA")).AsInteger(), 900001);
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("3002"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("CLIENTE TESTE"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOME_DEPARTAMENTO")).AsString(), QStringLiteral("OFICINA"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_CATEGORIA_SERVICO")).AsString(), QStringLiteral("FILTROS"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("EMPRESA_OS")).AsInteger(), 7);
    EXPECT_EQ(d.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime(), dia(5));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_REGRA")).AsString(), QStringLiteral("REGRA BOQUETA TESTE"));
    EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, {7, 7, 911, 900001, 9105}, QStringLiteral("DES_TIPO_REGRA")),
              QVariant(QStringLiteral("BOQUETA")));
}

TEST_F(CalculoBoquetaRun, FixedPercentageWithTheWholeDiscount)
{
    // Whole discount taken off; the bands are ignored under a fixed 1.5 %.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL, "
                         "FAIXA1_INI, FAIXA1_FIM, PER_TOTAL_FAIXA1"),
          QStringLiteral("'1100', 'S', 'S', 'I', 1.5, 0, 100000, 10"));
    executa();
    // 900001: 480.00 - 180.00 = 300.00 -> 4.50.
    EXPECT_EQ(ordenados(900001), (QStringList{"1I -200.00 -20.00 -180.00 5.00", "1I 500.00 20.00 480.00 5.00"}));
    confere(900001, 300, 1.5, 4.5);
    // 900002: 950.00 + 1,000.00 = 1,950.00 -> 29.25.
    confere(900002, 1950, 1.5, 29.25);
    // 900003: 150.00 -> 2.25.
    confere(900003, 150, 1.5, 2.25);
}

TEST_F(CalculoBoquetaRun, PercentageRoundsItsExactHalfCentsToEven)
{
    // The totals of the whole-discount case under a fixed 0.33 %: 300.00 ->
    // 0.99; 1,950.00 -> 6.435 -> 6.44; 150.00 -> 0.495 -> 0.50.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'1100', 'S', 'S', 'I', 0.33"));
    executa();
    confere(900001, 300, 0.33, 0.99);
    confere(900002, 1950, 0.33, 6.44);
    confere(900003, 150, 0.33, 0.50);
}

TEST_F(CalculoBoquetaRun, DepartmentIncidenceCreditsEveryRowToEachSalesperson)
{
    // Internal only, the discount shown but not taken off, 2 % fixed: each of
    // the three gets all four internal rows, 500.00 - 200.00 + 1,000.00 +
    // 100.00 = 1,400.00, and 28.00.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'0100', 'N', 'N', 'D', 2"));
    executa();
    for (int v : {900001, 900002, 900003}) {
        EXPECT_EQ(ordenados(v), (QStringList{"1I -200.00 -15.00 -200.00 5.00", "1I 500.00 15.00 500.00 5.00",
                                             "2I 1000.00 40.00 1000.00 10.00", "4I 100.00 0.00 100.00 0.00"}))
            << v;
        confere(v, 1400, 2, 28);
    }
    EXPECT_EQ(motor->cdsAnaliticoBoqueta.RecordCount(), 12);
}

TEST_F(CalculoBoquetaRun, BandsOnlyWhenTheFirstBandPays)
{
    // The first band pays 0 %: no band is consulted, whatever the second says.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_TOTAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_TOTAL_FAIXA2"),
          QStringLiteral("'1100', 'S', 'S', 'I', 0, 100, 0, 100.01, 100000, 5"));
    executa();
    confere(900001, 300, 0, 0);
    confere(900002, 1950, 0, 0);
}

TEST_F(CalculoBoquetaRun, RuleWithoutKindsSendsNoQuery)
{
    // No work-order kind checked: the counter text is empty; nothing is sent
    // for it and the run ends well with no rule rows.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'0000', 'S', 'S', 'I', 2"));
    motor->setRecording(true);
    executa();
    for (const QString& s : motor->recordedStatements()) {
        EXPECT_FALSE(s.trimmed().isEmpty());
        EXPECT_FALSE(s.contains(QStringLiteral("PEC_ROMANEIO"))) << s.toStdString();
    }
    EXPECT_TRUE(motor->recordedStatements().join(u'\n').contains(QStringLiteral("MCC_REGRA_BOQUETA")));
    EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, {7, 7, 911, 900001, 9105}, QStringLiteral("TOTAL_PECAS")),
              QVariant(QStringLiteral("<sem linha>")));
    EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_BOQUETA"), 0);
}

TEST_F(CalculoBoquetaRun, PartLineOfTwoRequestersCountsOnceForTheTeam)
{
    // OS 7, internal, closed 25/03: item 502 2 x 61.73 = 123.46, handed out on
    // sale lists of 900001 and of 900002. Internal only, the discount not
    // taken off, 2 % fixed.
    ordem(7, dia(25), 0, 5);
    linha(7, 1, 502, "INT", 2, 0, 61.73, 0, 0);
    lista(7, 502, 900001, "V");
    lista(7, 502, 900002, "V");
    struct Caso {
        const char* incidencia;
        const char* equipe;
        double pecas1, pecas2, pecas3, comissao1, comissao2, comissao3;
    } casos[] = {
        // Each requester gets the line in full: 900001 500.00 - 200.00 +
        // 123.46 = 423.46 -> 8.4692; 900002 1,000.00 + 123.46 -> 22.4692;
        // 900003 100.00 -> 2.00.
        {"I", "NULL", 423.46, 1123.46, 100, 8.47, 22.47, 2},
        // The team once: 1,400.00 + 123.46 = 1,523.46 -> 30.4692.
        {"D", "NULL", 1523.46, 1523.46, 1523.46, 30.47, 30.47, 30.47},
        // Only the team's lists: OS 2 1,000.00, OS 4 100.00 and OS 7 through
        // 900002's list: 1,223.46 -> 24.4692.
        {"D", "'900002,900003'", 1223.46, 1223.46, 1223.46, 24.47, 24.47, 24.47},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.incidencia) + c.equipe);
        regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, EQUIPE_VENDEDORES, "
                             "PER_COMISSAO_TOTAL"),
              QStringLiteral("'0100', 'N', 'N', '%1', %2, 2")
                  .arg(QString::fromLatin1(c.incidencia), QString::fromLatin1(c.equipe)));
        executa();
        confere(900001, c.pecas1, 2, c.comissao1);
        confere(900002, c.pecas2, 2, c.comissao2);
        confere(900003, c.pecas3, 2, c.comissao3);
        // OS 7 in one detail row per salesperson credited with it.
        for (int v : {900001, 900002, 900003}) {
            const QStringList linhas = detalhes(v).filter(QStringLiteral("7I "));
            EXPECT_EQ(linhas.size(), std::string(c.incidencia) == "I" && v == 900003 ? 0 : 1) << v;
        }
    }
}

TEST_F(CalculoBoquetaRun, PartLineCountsOncePerRequesterAndListTypeHoweverManyLists)
{
    // OS 7, internal, closed 25/03: item 501 3 x 93.33 = 279.99 handed out by
    // 900001 on two sale lists (2 then 1) and by 900002 on one; item 502
    // 1 x 45.45 (discount 0.91) sold by 900001 and given back on two return
    // lists of 900001.
    ordem(7, dia(25), 0, 5);
    linha(7, 1, 501, "INT", 3, 0, 93.33, 0, 0);
    linha(7, 2, 502, "INT", 1, 0, 45.45, 0.91, 0);
    lista(7, 501, 900001, "V");
    lista(7, 501, 900001, "V");
    lista(7, 501, 900002, "V");
    lista(7, 502, 900001, "V");
    lista(7, 502, 900001, "D");
    lista(7, 502, 900001, "D");

    // Whole discount taken off, fixed 1.5 %.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'1100', 'S', 'S', 'I', 1.5"));
    executa();

    // 900001, OS 7: one sale row of 279.99 + 45.45 = 325.44 less 0.91 =
    // 324.53 and one return row taking back 45.45 less 0.91 = 44.54. With OS 1's
    // 300.00: 579.99 x 1.5 % = 8.69985 -> 8.70.
    EXPECT_EQ(ordenados(900001), (QStringList{"1I -200.00 -20.00 -180.00 5.00", "1I 500.00 20.00 480.00 5.00",
                                              "7I -45.45 -0.91 -44.54 0.00", "7I 325.44 0.91 324.53 0.00"}))
        << "(sale, discount, net, franchise)";
    confere(900001, 579.99, 1.5, 8.70);
    // 900002 counts the same line once of its own: 1,950.00 + 279.99 =
    // 2,229.99 x 1.5 % = 33.44985 -> 33.45.
    confere(900002, 2229.99, 1.5, 33.45);
}
