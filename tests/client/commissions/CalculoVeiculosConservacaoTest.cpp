// Laws of the vehicle calculator over three consecutive months (February to
// April 2026), computed period by period through the engine on each basis:
// the invoice date, the delivery date and the paid value. Over the three
// periods together each car's unit and base are credited once net, a car
// returned whole nets to nothing and so does its commission under a fixed
// percentage, a car is counted in one period at most and taken back only
// later by the rule that counted it, and each period's rule rows are the sums
// of its document rows.
//
// Scheme 910 pays 900003 (FAT_VENDEDOR 73) by a retail rule (9001, sale
// transaction Z71) and a fleet rule (9005, Z76), each 1 % vehicle by vehicle
// (one tier over every value, negative ones too). The documents, all new
// cars of 900003's, each with its proposal paid its value:
//   C1  retail 40,000.00, invoiced and released 01/02 00:00:00; paid
//       10,000.00 on 27/02 and 30,000.00 on 01/03.
//   C2  retail 30,000.00, invoiced 28/02 23:59:59, released 01/03 00:00:00,
//       paid whole 28/02; returned 15/03.
//   C3  retail 25,000.00, invoiced, released and paid 10/03; returned
//       31/03 23:59:59.
//   C4 + C5  one retail invoice of 05/03, 50,000.00 + 55,000.00, released
//       06/03, no receivable; C5 returned 20/03.
//   C10 + C11  one retail invoice of 15/02, 22,000.00 + 18,000.00, released
//       16/02, paid 40,000.00 on 20/02 (22,000.00 and 18,000.00 the cars'
//       shares); C11 returned 01/04 00:00:00.
//   C6  fleet 30,000.00, invoiced, released and paid 20/02; returned 10/04.
//   C7  fleet 20,000.00, invoiced 31/03 23:59:59, released 01/04 00:00:00;
//       paid 10,000.00 on 31/03 and 10,000.00 on 30/04.
//   C8  retail 35,000.00, invoiced 12/02 and cancelled, issued again 13/02
//       under the same operation (released then), paid 14/02; returned
//       30/04 23:59:59.
//   C9  retail 45,000.00, invoiced, released and paid 30/04 23:59:59.
//   C12 retail 26,000.00, invoiced 31/03 10:00, released 01/04 00:00:00,
//       paid 31/03; returned 31/03 23:59:59, before its release.
// What stays, by hand:
//   invoice date: C1 40,000.00 (Feb), C4 50,000.00 (Mar), C10 22,000.00
//     (Feb), C9 45,000.00 (Apr), fleet C7 20,000.00 (Mar); C2 Feb and back
//     in Mar, C11 Feb and back in Apr, C6 and C8 Feb and back in Apr; C3,
//     C5 and C12 returned in their own month: nowhere.
//   delivery date: the same cars and values (C7 in Apr); C2 released and
//     returned in March and C12 returned before its release: nowhere.
//   paid value: C1 40,000.00 (the car and 10,000.00 in Feb, 30,000.00 in
//     Mar), C10 22,000.00 (Feb), C9 45,000.00, fleet C7 20,000.00 (the car
//     and 10,000.00 in Mar, 10,000.00 in Apr); C2 paid in Feb and back in
//     Mar, C11 its 18,000.00 in Feb and back in Apr, C6 and C8 paid in Feb
//     and back in Apr; C3 and C12 paid and returned in March: nowhere; C4
//     and C5 have no receivable: nowhere.
#include "tests/client/commissions/CalculoVeiculosFixture.h"

#include <array>
#include <map>

using commissions::RunResult;
using namespace calculo;

namespace {

constexpr int kVarejo = 9001, kFrota = 9005;

// Day `d` of month `m` of 2026, `s` seconds in.
double em(int m, int d, int s = 0)
{
    return EncodeDate(2026, m, d) + s / 86400.0;
}
constexpr int kUltimoSegundo = 86399;

struct Periodo {
    int ini, fim;
};
const Periodo kPeriodos[] = {{int(EncodeDate(2026, 2, 1)), int(EncodeDate(2026, 2, 28))},
                             {int(EncodeDate(2026, 3, 1)), int(EncodeDate(2026, 3, 31))},
                             {int(EncodeDate(2026, 4, 1)), int(EncodeDate(2026, 4, 30))}};

const char* const kCarros[] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11", "C12"};

// A car credited for good: its rule, and its base (1 unit).
struct Fica {
    const char* carro;
    int regra;
    double base;
};

struct Base {
    const char* nome;
    const char* data;     // TIPO_DATA_SELECAO
    const char* aplicar;  // APLICAR_SOBRE
    std::vector<Fica> ficam;  // every other car nets to nothing under both rules
};

const Base kBases[] = {
    {"nota", "V", "V",
     {{"C1", kVarejo, 40000}, {"C4", kVarejo, 50000}, {"C10", kVarejo, 22000}, {"C9", kVarejo, 45000},
      {"C7", kFrota, 20000}}},
    {"entrega", "E", "V",
     {{"C1", kVarejo, 40000}, {"C4", kVarejo, 50000}, {"C10", kVarejo, 22000}, {"C9", kVarejo, 45000},
      {"C7", kFrota, 20000}}},
    {"pago", "V", "P",
     {{"C1", kVarejo, 40000}, {"C10", kVarejo, 22000}, {"C9", kVarejo, 45000}, {"C7", kFrota, 20000}}},
};

// Rows under one rule: units (the sign of a row's sale value; a further
// payment shows none), values and commission. Every amount of the set is in
// whole hundreds, so the sums are exact.
struct Soma {
    int unidades = 0;
    double venda = 0, pago = 0, base = 0, comissao = 0;
    void soma(int u, double v, double p, double b, double c)
    {
        unidades += u;
        venda += v;
        pago += p;
        base += b;
        comissao += c;
    }
};

class CalculoVeiculosConservacao : public CalculoVeiculosRun {
protected:
    void SetUp() override
    {
        CalculoVeiculosRun::SetUp();
        for (const QString& s : QStringList{
                 "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z76', 'S', 'F')",
                 "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 73, 900003, "
                 "'N')",
                 "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, "
                 "CALC_DSR, DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 910, 'FORMULA CONSERVACAO', '900003', 'N', "
                 "'N', 'N', 1)",
                 "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 910, 9001)",
             })
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
        segundaRegra(910);
        for (const char* c : kCarros)
            veiculo(QString::fromLatin1(c), QStringLiteral("N"));

        vende(101, "C1", 40000, em(2, 1), em(2, 1));
        titulo(1101, 2101, {{int(em(2, 27)), 10000, 0}, {int(em(3, 1)), 30000, 0}});
        vende(102, "C2", 30000, em(2, 28, kUltimoSegundo), em(3, 1));
        titulo(1102, 2102, {{int(em(2, 28)), 30000, 0}});
        devolve(202, "C2", 30000, 102, em(3, 15, 12 * 3600));
        vende(103, "C3", 25000, em(3, 10), em(3, 10, 12 * 3600));
        titulo(1103, 2103, {{int(em(3, 10)), 25000, 0}});
        devolve(203, "C3", 25000, 103, em(3, 31, kUltimoSegundo));
        vende(104, "C4", 50000, em(3, 5), em(3, 6));
        outroCarro(104, 2, QStringLiteral("C5"), 55000, 1104);
        devolve(204, "C5", 55000, 104, em(3, 20));
        vende(105, "C10", 22000, em(2, 15), em(2, 16));
        outroCarro(105, 2, QStringLiteral("C11"), 18000, 1105);
        titulo(1105, 2105, {{int(em(2, 20)), 40000, 0}});
        devolve(205, "C11", 18000, 105, em(4, 1));
        vende(106, "C6", 30000, em(2, 20), em(2, 20));
        mudaTransacao(106, "Z76");
        titulo(1106, 2106, {{int(em(2, 20)), 30000, 0}});
        devolve(206, "C6", 30000, 106, em(4, 10));
        vende(107, "C7", 20000, em(3, 31, kUltimoSegundo), em(4, 1));
        mudaTransacao(107, "Z76");
        titulo(1107, 2107, {{int(em(3, 31)), 10000, 0}, {int(em(4, 30)), 10000, 0}});
        vende(108, "C8", 35000, em(2, 12), em(2, 12));
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET STATUS = 'C' WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 108")));
        vende(118, "C8", 35000, em(2, 13), em(2, 13), 2108);
        titulo(1108, 2108, {{int(em(2, 14)), 35000, 0}});
        devolve(208, "C8", 35000, 108, em(4, 30, kUltimoSegundo));
        vende(109, "C9", 45000, em(4, 30, kUltimoSegundo), em(4, 30, kUltimoSegundo));
        titulo(1109, 2109, {{int(em(4, 30)), 45000, 0}});
        vende(110, "C12", 26000, em(3, 31, 10 * 3600), em(4, 1));
        titulo(1110, 2110, {{int(em(3, 31)), 26000, 0}});
        devolve(210, "C12", 26000, 110, em(3, 31, kUltimoSegundo));
    }

    // Sale invoice `nota` (operation `operacao`, by default 2000 + nota) of
    // car `carro` by 900003, at `data`, released at `liberacao`.
    void vende(int nota, const char* carro, double valor, double data, double liberacao, int operacao = 0)
    {
        venda(nota, QString::fromLatin1(carro), 73, int(data), valor, 0, operacao ? operacao : 2000 + nota);
        quando(nota, data, liberacao);
    }

    // Return `nota` of car `carro` of sale invoice `venda`, at `data`.
    void devolve(int nota, const char* carro, double valor, int venda, double data)
    {
        devolucao(nota, QString::fromLatin1(carro), int(data), valor, 2000 + nota, 2000 + venda);
        quando(nota, data, data);
    }

    void regras(const Base& b)
    {
        const QString colunas = QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_VENDA, "
                                               "TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, TRANSACAO_VENDA");
        const QString valores = QStringLiteral("'V', '%1', 'B', '10', 'V', -1000000, 1000000, 1, ")
                                    .arg(QString::fromLatin1(b.aplicar));
        regra(kVarejo, colunas, valores + QStringLiteral("'''Z71'''"));
        regra(kFrota, colunas, valores + QStringLiteral("'''Z76'''"));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET TIPO_DATA_SELECAO = '%1' WHERE "
                                                      "COD_REGRA IN (9001, 9005)")
                                           .arg(QString::fromLatin1(b.data))));
    }
};

}  // namespace

TEST_F(CalculoVeiculosConservacao, EachCarIsCreditedOnceNetAndTakenBackOnlyByItsRule)
{
    for (const Base& b : kBases) {
        SCOPED_TRACE(b.nome);
        regras(b);
        const bool pago = QLatin1String(b.aplicar) == QLatin1String("P");
        // Per rule and car: the three periods together, and each period's
        // units.
        std::map<std::pair<int, QString>, Soma> saldos;
        std::map<std::pair<int, QString>, std::array<int, 3>> unidades;
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            motor->inputs.dataIni = kPeriodos[p].ini;
            motor->inputs.dataFim = kPeriodos[p].fim;
            Marca({910});
            const RunResult r = motor->Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            std::map<int, Soma> regras;
            TClientDataSet& d = motor->cdsAnaliticoVeiculo;
            for (d.First(); !d.Eof(); d.Next()) {
                const int regra = d.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
                const QString carro = d.FieldByName(QStringLiteral("VEICULO")).AsString();
                const double venda = d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat();
                const double pagamento = d.FieldByName(QStringLiteral("VAL_PAGAMENTO")).AsFloat();
                const double comissao = d.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat();
                const int u = venda > 0 ? 1 : venda < 0 ? -1 : 0;
                const double base = pago ? pagamento : venda;
                saldos[{regra, carro}].soma(u, venda, pagamento, base, comissao);
                unidades[{regra, carro}][p] += u;
                regras[regra].soma(u, venda, pagamento, base, comissao);
            }
            // The rule rows are the sums of their document rows.
            for (int regra : {kVarejo, kFrota}) {
                const QVariant qtde = Valor(motor->cdsRegraComissao, kRegra, {7, 7, 910, 900003, regra},
                                            QStringLiteral("TOTAL_QTDE"));
                const Soma& s = regras[regra];
                if (qtde == QVariant(QStringLiteral("<sem linha>"))) {
                    EXPECT_EQ(s.unidades, 0) << regra;
                    continue;
                }
                auto total = [&](const char* campo) {
                    return Valor(motor->cdsRegraComissao, kRegra, {7, 7, 910, 900003, regra}, QString::fromLatin1(campo))
                        .toDouble();
                };
                EXPECT_DOUBLE_EQ(total("TOTAL_QTDE"), s.unidades) << regra;
                EXPECT_DOUBLE_EQ(total("TOTAL_VENDAS"), s.venda) << regra;
                EXPECT_DOUBLE_EQ(total("TOTAL_PAGAMENTO"), s.pago) << regra;
                EXPECT_DOUBLE_EQ(total("TOTAL_COMISSAO"), s.comissao) << regra;
            }
        }

        for (const char* c : kCarros) {
            for (int regra : {kVarejo, kFrota}) {
                SCOPED_TRACE(std::string(c) + " " + std::to_string(regra));
                const QString carro = QString::fromLatin1(c);
                double esperado = 0;
                int fica = 0;
                for (const Fica& f : b.ficam)
                    if (QLatin1String(f.carro) == carro && f.regra == regra) {
                        esperado = f.base;
                        fica = 1;
                    }
                // Credited once net, the commission of 1 % with it: a car
                // returned whole, or sold under the other rule, nets to 0.
                const Soma& s = saldos[{regra, carro}];
                EXPECT_EQ(s.unidades, fica);
                EXPECT_DOUBLE_EQ(s.base, esperado);
                EXPECT_DOUBLE_EQ(s.comissao, esperado / 100);
                // Counted in one period at most, taken back only after it.
                const std::array<int, 3> u = unidades[{regra, carro}];
                int contado = -1;
                for (int p = 0; p < 3; ++p) {
                    EXPECT_GE(u[p], -1) << p;
                    EXPECT_LE(u[p], 1) << p;
                    if (u[p] > 0) {
                        EXPECT_EQ(contado, -1) << "counted again in " << p;
                        contado = p;
                    } else if (u[p] < 0) {
                        EXPECT_GE(contado, 0) << "taken back in " << p << " never counted";
                    }
                }
                if (fica) {
                    EXPECT_GE(contado, 0);
                }
            }
        }
    }
}
