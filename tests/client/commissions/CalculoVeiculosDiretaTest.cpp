// Direct sales of the vehicle calculator: the proposal a direct sale meets
// and the own commission it keeps vehicle by vehicle. Every value worked out
// by hand from the fixture of CalculoVeiculosFixture.h (900002: V5 used sold
// on 7 March for 10,000.00, no cost lines) and the direct sale of each test.
#include "tests/client/commissions/CalculoVeiculosFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");

class CalculoVeiculosDireta : public CalculoVeiculosRun {
protected:
    void SetUp() override
    {
        CalculoVeiculosRun::SetUp();
        // 900002 sells V6 directly on the 9th for 100,000.00 (proposal 2001
        // of 7.7), with a commission of its own of 250.00.
        vendaDireta(2001, QStringLiteral("V6"), 72, dia(9), dia(9) + 0.5, 100000, 250, 0);
    }

    double resumo(int vendedor, const char* campo)
    {
        return Valor(motor->cdsResumo, kResumo, {7, 7, 901, vendedor}, QString::fromLatin1(campo)).toDouble();
    }

    // The document row of `veiculo` credited to 900002.
    QVariant documento(const char* veiculo, const char* campo)
    {
        return Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VENDEDOR;VEICULO"),
                     {900002, QString::fromLatin1(veiculo)}, QString::fromLatin1(campo));
    }
};

}  // namespace

TEST_F(CalculoVeiculosDireta, DirectSaleVehicleByVehicleKeepsItsOwnCommissionUnderTheVehiclesRecord)
{
    // Vehicle by vehicle, one tier over sale values up to 200,000.00.
    struct Caso {
        const char* regra;  // COMISSAO_VENDA_DIRETA, PER_FAIXA1, VAL_FAIXA1
        double comissaoV6, direta, usados, normal, total;
    } casos[] = {
        // "Cadastro do veículo": V6 keeps its own 250.00 under the direct
        // sales; V5 1 % of 10,000.00 = 100.00 under the used: 350.00.
        {"'V', 1, 0", 250, 250, 100, 0, 350},
        // The same with a tier value of 300.00 a car: V5 300.00, V6 still
        // its own 250.00: 550.00.
        {"'V', 0, 300", 250, 250, 300, 0, 550},
        // "Percentual Informado": V6 takes the tier, 1 % of 100,000.00 =
        // 1,000.00, under the direct sales: 1,100.00.
        {"'P', 1, 0", 1000, 1000, 100, 0, 1100},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "COMISSAO_VENDA_DIRETA, PER_FAIXA1, VAL_FAIXA1"),
              QStringLiteral("'V', 'V', 'B', 'V', 0, 200000, %1").arg(QString::fromLatin1(c.regra)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(documento("V6", "VAL_COMISSAO").toDouble(), c.comissaoV6);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.total);
        EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_VENDA_DIRETA"), c.direta);
        EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_USADOS"), c.usados);
        EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_VENDA_NORMAL"), c.normal);
        EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_COMISSAO"), c.total);
    }
}

TEST_F(CalculoVeiculosDireta, DirectSaleMeetsTheProposalOfItsOwnDealership)
{
    // A live quote of dealership 7.8 for V6 at 95,000.00 (proposal 3001, a
    // higher number than the sale's 2001), and a cancelled later proposal of
    // 7.7 at 90,000.00.
    const QList<std::tuple<int, int, const char*, double>> propostas = {{8, 3001, "1", 95000},
                                                                       {7, 2009, "8", 90000}};
    for (const auto& [revenda, proposta, situacao, valor] : propostas)
        for (const QString& q : QStringList{
                 QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, %1, %2, "
                                "970001)")
                     .arg(revenda)
                     .arg(proposta),
                 QStringLiteral("INSERT INTO VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL, "
                                "EMPRESA_VEICULO, VEICULO, SITUACAO, DTA_LIBERACAO_PORTARIA) VALUES (7, %1, %2, %2, 1, "
                                "7, 'V6', '%3', %4)")
                     .arg(revenda)
                     .arg(proposta)
                     .arg(QString::fromLatin1(situacao))
                     .arg(dia(9) + 0.5, 0, 'f', 10),
                 QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, VAL_DESCONTO) "
                                "VALUES (7, %1, %2, 1, 0)")
                     .arg(revenda)
                     .arg(proposta),
                 QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                                "VAL_PAGAMENTO) VALUES (7, %1, %2, 1, 1, 1, %3)")
                     .arg(revenda)
                     .arg(proposta)
                     .arg(valor, 0, 'f', 2),
             })
            ASSERT_TRUE(conexao.ExecutaDML(q)) << q.toStdString();
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 'P', 1"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // V6 once, at its sale's 100,000.00: 1 % = 1,000.00 direct; V5 1 % of
    // 10,000.00 = 100.00 used: 1,100.00.
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDA_DIRETA"), 100000);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 2);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 1100);
    EXPECT_EQ(documento("V6", "PROPOSTA").toString(), QStringLiteral("2001"));
}
