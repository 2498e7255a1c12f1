#pragma once
// A small workshop of company 7 (March 2026) for the counter calculator's
// tests: work orders of internal and external kind, part lines handed over
// through sale and return packing lists by three counter clerks, and lines or
// lists that must not count; rule 9105 of scheme 911 (900001, 900002, 900003).
//
// The work orders (dealership 7.7, all with a payment form that counts):
//   OS 1, internal, closed 05/03: item 501 2 x 100.00 (discount 20.00, of it
//        franchise 5.00) and item 502 1 x 300.00; sale lists of 900001 for
//        both items, a return list of 900001 for item 501.
//   OS 2, internal, closed 10/03: item 501 1 x 1000.00 (discount 50.00, of it
//        franchise 10.00), sale list of 900002; a return list of 900003, who
//        has no sale list there (left out); item 502 1 x 77.00 wholly
//        returned to stock (no unit left: left out), sale list of 900002.
//   OS 3, external, closed 12/03: item 502 4 x 250.00, sale list of 900002.
//   OS 4, internal and external, both closed 20/03: item 501 1 x 100.00
//        (internal) and item 502 1 x 50.00 (external), sale lists of 900003.
//   OS 5, internal, cancelled; OS 6, internal, closed 01/04: left out.
#include "tests/client/commissions/CalculoFixture.h"

namespace calculo {

class CalculoBoquetaBase : public Calculo {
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
    // dates, a time of day in the fraction (0: the kind is not in the order).
    void ordem(int os, double fimInterno, double fimExterno, int situacao)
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
                .arg(fimInterno ? QString::number(fimInterno, 'g', 17) : QStringLiteral("NULL"))
                .arg(fimExterno ? QString::number(fimExterno, 'g', 17) : QStringLiteral("NULL")),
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
                                         "VAL_DESCONTO, VAL_DESCONTO_FRANQUIA, NRO_SOLICITACAO, NRO_LANCAMENTO) VALUES "
                                         "(7, 7, %1, %2, %3, %4, '%5', %6, %7, %8, 'N', %9, %10, 1, %2)")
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

    // Rule 9106 of scheme 911 beside 9105: external work orders, 2 % of the
    // value, the discount not taken off.
    void regraExterna()
    {
        for (const char* s :
             {"INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9106, 'BOQUETA EXTERNA', "
              "'B', 'S', 'BQ02')",
              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 911, 9106)",
              "INSERT INTO MCC_REGRA_BOQUETA (COD_REGRA, EMPRESA_REVENDA, TIPO_OS, NAO_SUBTRAIR_FRANQUIA, "
              "CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL) VALUES (9106, '7.7', '1000', 'N', 'N', 'I', 2)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
    }

    int romaneio_ = 0;
};

}  // namespace calculo
