#pragma once
// Parts months paid through the real payment: scheme 935 run over February,
// March or April (periods 990201 and 990401 beside the fixture's March), its
// payment, the return rows' take-backs, and each case's documents, payments
// and records cleared (of schemes 935 to 937).
#include "tests/client/commissions/CalculoPecasFixture.h"
#include "tests/client/commissions/PeloProcesso.h"

#include "client/commissions/CalculationEngine.h"

namespace pecasteste {

using commissions::RunResult;

inline const int kFevereiro = int(EncodeDate(2026, 2, 1)) - 1;  // + d: 2026-02-d

// An invoice of a case: its number, operation, day and lines.
struct NotaDoCaso {
    int numero, operacao, data;
    QList<Item> itens;
};

class CalculoPecasPago : public CalculoPecasBase {
protected:
    void SetUp() override
    {
        CalculoPecasBase::SetUp();
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) "
                                                      "VALUES (990201, %1, %2), (990401, %3, %4)")
                                           .arg(kFevereiro + 1)
                                           .arg(kFevereiro + 28)
                                           .arg(int(EncodeDate(2026, 4, 1)))
                                           .arg(int(EncodeDate(2026, 4, 30)))));
    }

    // Runs scheme 935 over February, March or April.
    void roda(int mes)
    {
        motor->inputs.periodo = QStringLiteral("990%1").arg(mes * 100 + 1);
        motor->inputs.dataIni = int(EncodeDate(2026, mes, 1));
        motor->inputs.dataFim = int(EncodeDate(2026, mes, DaysInAMonth(2026, mes)));
        calcula();
    }

    // Pays what the last run computed.
    void paga()
    {
        const RunResult pago = processo::paga(*motor, apl, conexao);
        ASSERT_EQ(pago.kind, RunResult::Ok) << pago.message.toStdString();
    }

    // The commission of 900001's return rows of rule `codRegra`.
    double devolvido(int codRegra = 9035)
    {
        TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001 and TIPO_VENDA = 'DP' and COD_REGRA = %1")
                                        .arg(codRegra));
        double soma = 0;
        for (d.First(); !d.Eof(); d.Next())
            soma = commissions::addCents(soma, campo("VAL_COMISSAO"));
        d.SetFiltered(false);
        return soma;
    }

    // February's invoices `vendas` under the rule's columns `colunas`, and
    // a return of `volta` against invoice 51 (operation 5001) on 5 March:
    // February credits `creditado` and March takes back `devolvido`, with
    // February paid and not.
    void confereDevolucao(const Colunas& colunas, const QList<NotaDoCaso>& vendas, const QList<Item>& volta,
                          double creditado, double devolvidoEsperado)
    {
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(pago ? "pago" : "não pago");
            limpa();
            for (const NotaDoCaso& n : vendas)
                nota(7, n.numero, "P71", n.data, n.operacao, 71, n.itens);
            nota(7, 52, "P73", dia(5), 5002, 0, volta, 5001);
            regra(colunas);
            roda(2);
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), creditado, 1e-9);
            if (pago)
                paga();
            roda(3);
            EXPECT_NEAR(devolvido(), devolvidoEsperado, 1e-9);
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), devolvidoEsperado, 1e-9);
        }
    }

    // Every document, payment and rule of a case gone.
    void limpa()
    {
        for (const char* s : {"DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7", "DELETE FROM FAT_MOVIMENTO_ITEM WHERE EMPRESA = 7",
                              "DELETE FROM FAT_NOTAS_VENDEDOR WHERE EMPRESA = 7",
                              "DELETE FROM FAT_OPERACAO_CONDICAO WHERE EMPRESA = 7",
                              "DELETE FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO IN (935, 936, 937)",
                              "DELETE FROM MCC_RESUMO_PERIODO WHERE COD_COMISSAO IN (935, 936, 937)",
                              "DELETE FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO IN (935, 936, 937)",
                              "DELETE FROM MCC_PECAS_PERIODO WHERE COD_COMISSAO IN (935, 936, 937)",
                              "DELETE FROM MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO IN (935, 936, 937)",
                              "DELETE FROM MCC_PECAS_ESTORNO_LINHA WHERE COD_COMISSAO IN (935, 936, 937)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
    }
};

}  // namespace pecasteste
