#pragma once
// Vehicle sales on the paid value credited in February and taken back in
// March (returns, cancelled payments), run and paid through the engine:
// scheme 901, rule 9001; 900001 sells as FAT_VENDEDOR 71 ("ANA"), 900002
// as 72 ("BRUNO").
#include "tests/client/commissions/CalculoVeiculosFixture.h"
#include "tests/client/commissions/PeloProcesso.h"

#include "db/Schema.h"
#include "server/sql/SqlConnection.h"

namespace calculo {

inline int fevereiro(int d)
{
    return int(EncodeDate(2026, 2, d));
}

class CalculoVeiculosVendaDevolvida : public CalculoVeiculosRun {
protected:
    void SetUp() override
    {
        CalculoVeiculosRun::SetUp();
        // Only the cases' own documents.
        for (const char* t : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR", "MCC_ANALITICO"})
            executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    }

    void executa(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << sql.toStdString(); }

    // Runs the schemes `formulas` (901 unless given) over month `mes` of 2026.
    void roda(int mes, std::initializer_list<int> formulas = {901})
    {
        motor->inputs.dataIni = int(EncodeDate(2026, mes, 1));
        motor->inputs.dataFim = int(EncodeDate(2026, mes, DaysInAMonth(2026, mes)));
        Marca(formulas);
        const commissions::RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }

    // A car sold by `vendedor` on `data` (invoice and proposal `nota`,
    // operation 1000 + `nota`), returned alone on `volta` (0: kept) by
    // invoice `nota` + 50.
    void vendido(int nota, const char* carro, int vendedor, int data, double valor, int volta = 0)
    {
        const QString v = QString::fromLatin1(carro);
        veiculo(v, QStringLiteral("N"));
        venda(nota, v, vendedor, data, valor, 0, 1000 + nota);
        if (volta != 0)
            devolucao(nota + 50, v, volta, valor, 1050 + nota, 1000 + nota);
    }

    double comissao(int vendedor) { return total(vendedor, "TOTAL_COMISSAO"); }

    // The commission of `vendedor` under rule `regra` of scheme 901, and over
    // the scheme.
    double comissaoRegra(int vendedor, int regra)
    {
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, 901, vendedor, regra}, QStringLiteral("TOTAL_COMISSAO"))
            .toDouble();
    }
    double comissaoFormula(int vendedor)
    {
        return Valor(motor->cdsResumo, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR"), {7, 7, 901, vendedor},
                     QStringLiteral("TOTAL_COMISSAO"))
            .toDouble();
    }

    // Pays the month run last through the real payment (which reads the
    // server's clock through the process's connection).
    void paga()
    {
        const commissions::RunResult pago = processo::paga(*motor, apl, conexao);
        ASSERT_EQ(pago.kind, commissions::RunResult::Ok) << pago.message.toStdString();
    }

    // Scheme 901 as never paid.
    void semPagamentos()
    {
        for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                              "MCC_VEICULOS_PERIODO", "MCC_CREDITO_VEICULO_PERIODO"})
            executa(QStringLiteral("DELETE FROM %1 WHERE COD_COMISSAO = 901").arg(QString::fromLatin1(t)));
    }

    // On the paid value, vehicle by vehicle by sale value (-1,000,000.00 to
    // 1,000,000.00 at 1 %), the car sold in February for 40,000.00 whose
    // receivable `titulo` of operation `operacao` has the payments given:
    // February run (400.00) and paid.
    void fevereiroPagoAUmPorCento(int titulo, int operacao, const QList<std::tuple<int, double, double>>& pagamentos)
    {
        periodoDeFevereiro();
        this->titulo(titulo, operacao, pagamentos);
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "PER_FAIXA1"),
              QStringLiteral("'V', 'P', 'B', 'V', -1000000, 1000000, 1"));
        motor->inputs.periodo = QStringLiteral("990201");
        roda(2);
        EXPECT_DOUBLE_EQ(comissao(900001), 400);
        paga();
    }

    // On the paid value, vehicle by vehicle by sale value: -1,000,000.00 to
    // 1,000,000.00 at 1 %. February: ANA sells W1 for 40,000.00 on the
    // 12th, its receivable paid that day in two parts, 10,000.00 (payment
    // 1) and 30,000.00 (payment 2): 100.00 + 300.00 = 400.00. February is
    // paid (with `antesDoNumero` by a version that stored no payment number:
    // the column dropped and brought back empty by the upgrade at start); on
    // 1 March the tier goes to 2 %; W1 is returned on the 5th.
    void doisPagamentosNoDia(bool antesDoNumero)
    {
        vendido(141, "W1", 71, fevereiro(12), 40000, dia(5));
        fevereiroPagoAUmPorCento(2141, 1141, {{fevereiro(12), 10000, 0}, {fevereiro(12), 30000, 0}});
        // Each payment is stored with its number.
        for (const auto& [numero, valor] : {std::pair{1, 100}, std::pair{2, 300}})
            EXPECT_EQ(conexao.ExecutaSQLInteger(
                          QStringLiteral("select count(*) from MCC_VEICULOS_PERIODO where COD_PERIODO = 990201 and "
                                         "COD_COMISSAO = 901 and VEICULO = 'W1' and NRO_PAGAMENTO = %1 and "
                                         "VAL_COMISSAO = %2")
                              .arg(numero)
                              .arg(valor)),
                      1)
                << "pagamento " << numero;
        if (antesDoNumero) {
            {
                server::SqlConnection antigo;
                antigo.open(banco);
                antigo.executeScript(QStringLiteral("alter table MCC_VEICULOS_PERIODO drop column NRO_PAGAMENTO;"));
            }
            EXPECT_FALSE(
                zeltdb::upgradeDatabase(banco, testsupport::SourceDir() + QStringLiteral("/db/schema")).current);
            EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral(
                          "select count(*) from MCC_VEICULOS_PERIODO where VEICULO = 'W1' and NRO_PAGAMENTO is null")),
                      2);
        }
        executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET PER_FAIXA1 = 2 WHERE COD_REGRA = 9001"));

        // March: one return row per payment, each taking back what February
        // stored for its own payment (by its number, or, stored before it,
        // by its amount): -100.00 and -300.00, -400.00, W1 nets to nothing
        // (matched by receivable and day only, both would take back the
        // first part's 100.00: -200.00; at today's 2 %, -800.00).
        motor->inputs.periodo = QStringLiteral("990301");
        roda(3);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), -40000);
        EXPECT_DOUBLE_EQ(comissao(900001), -400);
    }

    // Scheme 901 never paid, and the invoices, payments and February
    // period of an earlier pass gone (its cars stay, under other codes).
    void outraPassada()
    {
        semPagamentos();
        executa(QStringLiteral("DELETE FROM MCC_PERIODO WHERE COD_PERIODO = 990201"));
        for (const char* t : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR", "FIN_TITULO_PAGAMENTO"})
            executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    }

    // The February period, 990201.
    void periodoDeFevereiro()
    {
        executa(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) VALUES (990201, %1, %2)")
                    .arg(fevereiro(1))
                    .arg(fevereiro(28)));
    }

    // A field of the document row of `veiculo` of kind `tipo` under rule
    // 9001 (the first on the paid value: each payment has its own).
    double documento(const char* veiculo, const char* tipo, const char* campo)
    {
        return Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("COD_REGRA;VEICULO;TIPO_VENDA"), {9001, veiculo, tipo},
                     QString::fromLatin1(campo))
            .toDouble();
    }
};


// A car on the paid value whose payments are cancelled, in whole or in part,
// in March (and April): what February credited, paid or computed again, is
// reversed, never worked out again.
class CalculoVeiculosCreditoRegistrado : public CalculoVeiculosVendaDevolvida {
protected:
    // The April period, 990401.
    void periodoDeAbril()
    {
        executa(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) VALUES (990401, %1, %2)")
                    .arg(int(EncodeDate(2026, 4, 1)))
                    .arg(int(EncodeDate(2026, 4, 30))));
    }

    // Runs month `mes` under period `periodo`, paid when `pago`; answers
    // ANA's commission under rule 9001.
    double mes(int m, const char* periodo, bool pago)
    {
        motor->inputs.periodo = QString::fromLatin1(periodo);
        roda(m);
        const double c = comissao(900001);
        if (pago)
            paga();
        return c;
    }

    // How many records of `tipo` scheme 901 holds for period `periodo`,
    // and their credit.
    std::pair<int, double> registros(const char* periodo, const char* tipo)
    {
        const QString onde = QStringLiteral(" from MCC_CREDITO_VEICULO_PERIODO where COD_COMISSAO = 901 and "
                                            "COD_PERIODO = %1 and TIPO_CREDITO = '%2'")
                                 .arg(QString::fromLatin1(periodo), QString::fromLatin1(tipo));
        return {conexao.ExecutaSQLInteger(QStringLiteral("select count(*)") + onde),
                conexao.ExecutaSQLInteger(QStringLiteral("select cast(round(coalesce(sum(VAL_COMISSAO), 0) * 100) as "
                                                         "integer)") +
                                          onde) /
                    100.0};
    }
};

inline const QString kPorCento = QStringLiteral("'V', 'P', 'B', 'V', -1000000, 1000000, 1, 0");
inline const QString kPorCarro = QStringLiteral("'V', 'P', 'B', 'Q', 0, 99, 0, 300");

}  // namespace calculo
