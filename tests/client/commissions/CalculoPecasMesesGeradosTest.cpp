// The parts calculator's laws over generated months: each seed makes a dozen
// counter sales of February to April 2026 of two salespeople, of one or two
// items, some cancelled and issued again later under the same operation, and
// returns of about 40 % of them, whole or of one unit, the same day's last
// second, across month ends or in May (outside the periods). Two rules split
// the sales by transaction (P71 and P74); 2 % of the net value by the total
// or of the profit item by item. Prices are multiples of 50.00 and costs of
// 30.00, so every 2 % is exact.
#include "tests/client/commissions/CalculoPecasFixture.h"
#include "tests/client/commissions/GeradorMeses.h"

#include <map>
#include <vector>

using namespace pecasteste;
using gerador::Devido;
using gerador::periodoDe;

namespace {

constexpr int kRegraA = 9035, kRegraB = 9036;
constexpr int kVendas = 12;

struct Venda {
    int nota;  // the live invoice (the one issued again when cancelled)
    bool atacado;  // P74 (rule B) rather than P71 (rule A)
    double data;
    QList<Item> itens;
    int devolucao = 0;   // the return's invoice; 0: none
    double devolvida = 0;  // its instant
    bool inteira = false;  // every item back; otherwise one unit of the first
    int vendedor = 71;      // 71: user 900001, 72: user 900002
};

struct Variante {
    const char* nome;
    const char* calculo;
    const char* aplicar;
};
constexpr Variante kVariantes[] = {
    {"2 % do líquido pelo total", "T", "V"},
    {"2 % do lucro item a item", "I", "L"},
};

bool itemAItem(const Variante& v)
{
    return QLatin1String(v.calculo) == QLatin1String("I");
}

// One unit of the first item of `i`.
Item umaUnidade(const Item& i)
{
    return {i.item, 1, i.total / i.quantidade, 0, 0, i.custo / i.quantidade, 0, 0, 0, 0};
}

class CalculoPecasMesesGerados : public CalculoPecasBase, public ::testing::WithParamInterface<unsigned> {
protected:
    std::vector<Venda> vendas;
    QHash<QString, int> vendaDaNota;  // "number-U" of every invoice: its sale's live invoice

    void SetUp() override
    {
        CalculoPecasBase::SetUp();
        // No salesperson away: every sale of the months counts.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_FERIAS")));
        for (const char* s : {"INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9036, "
                              "'PECAS ATACADO', 'P', 'S', 'PC36')",
                              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                              "(7, 7, 935, 9036)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
        gera(GetParam());
    }

    void escreve(int numero, const char* tt, double data, int operacao, int vendedor, const QList<Item>& itens,
                 int original, const char* status)
    {
        nota(7, numero, tt, int(data), operacao, vendedor, itens, original);
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1, STATUS = "
                                                      "'%2' WHERE EMPRESA = 7 AND REVENDA = 7 AND NUMERO_NOTA_FISCAL = %3")
                                           .arg(gerador::texto(data), QString::fromLatin1(status))
                                           .arg(numero)));
    }

    void gera(unsigned semente)
    {
        gerador::Sorteio s(semente);
        for (int i = 0; i < kVendas; ++i) {
            Venda v;
            v.nota = 300 + i;
            v.atacado = s.chance(40);
            v.data = s.instanteQualquer();
            v.vendedor = s.chance(50) ? 71 : 72;
            const int operacao = 6000 + i;
            const int itens = s.chance(30) ? 2 : 1;
            for (int k = 0; k < itens; ++k) {
                const double quantidade = s.entre(1, 4), preco = 50.0 * s.entre(1, 10);
                v.itens.append({k == 0 ? 1001 : 1002, quantidade, quantidade * preco, 0, 0,
                                quantidade * 30 * s.entre(0, int(preco / 30)), 0, 0, 0, 0});
            }
            const char* tt = v.atacado ? "P74" : "P71";
            if (s.chance(15)) {
                // Cancelled, and issued again days later under the same operation.
                escreve(v.nota, tt, v.data, operacao, v.vendedor, v.itens, 0, "C");
                vendaDaNota.insert(QStringLiteral("%1-U").arg(v.nota), v.nota + 50);
                v.nota += 50;
                v.data = s.depois(v.data, 1, 10);
            }
            escreve(v.nota, tt, v.data, operacao, v.vendedor, v.itens, 0, "F");
            vendaDaNota.insert(QStringLiteral("%1-U").arg(v.nota), v.nota);
            if (s.chance(40)) {
                v.devolucao = 400 + i;
                v.devolvida = s.depois(v.data, 1, 40);
                v.inteira = s.chance(60);
                escreve(v.devolucao, "P73", v.devolvida, 7000 + i, 0,
                        v.inteira ? v.itens : QList<Item>{umaUnidade(v.itens[0])}, operacao, "F");
                vendaDaNota.insert(QStringLiteral("%1-U").arg(v.devolucao), v.nota);
            }
            vendas.push_back(v);
        }
    }

    void devidos(const Variante& var, gerador::Leis& leis) const
    {
        const bool lucro = QLatin1String(var.aplicar) == QLatin1String("L");
        auto base = [&](const QList<Item>& itens) {
            double b = 0;
            for (const Item& i : itens)
                b += i.total - (lucro ? i.custo : 0);
            return b;
        };
        auto unidades = [](const QList<Item>& itens) {
            double u = 0;
            for (const Item& i : itens)
                u += i.quantidade;
            return u;
        };
        std::map<std::pair<int, int>, double> porRegra;  // rule, user
        for (const Venda& v : vendas) {
            Devido d{unidades(v.itens), base(v.itens), 0, periodoDe(v.data), {}};
            const int volta = v.devolucao ? periodoDe(v.devolvida) : -1;
            if (d.periodo < 0) {
                d.unidades = d.base = 0;  // issued again after April
            } else if (volta >= 0) {
                const QList<Item> devolvidos = v.inteira ? v.itens : QList<Item>{umaUnidade(v.itens[0])};
                d.unidades -= unidades(devolvidos);
                d.base -= base(devolvidos);
                if (d.unidades == 0 && volta == d.periodo)
                    d.periodo = -1;  // every unit back within its own month
            }
            // Item by item each row carries its commission; by the total
            // only the salesperson's rule row does.
            d.comissao = itemAItem(var) ? d.base * 2 / 100 : 0;
            porRegra[{v.atacado ? kRegraB : kRegraA, v.vendedor == 71 ? 900001 : 900002}] += d.base;
            d.descricao = QStringLiteral("nota %1 de %2%3").arg(v.nota).arg(gerador::quando(v.data))
                              .arg(v.devolucao ? QStringLiteral(", devolução %1 %2 de %3")
                                                     .arg(v.devolucao)
                                                     .arg(QLatin1String(v.inteira ? "inteira" : "de uma unidade"),
                                                          gerador::quando(v.devolvida))
                                               : QString());
            leis.deve(QStringLiteral("%1 %2").arg(v.atacado ? kRegraB : kRegraA).arg(v.nota), d);
        }
        for (const auto& [regraUsuario, base] : porRegra)
            leis.deve(gerador::comissao(regraUsuario.first, regraUsuario.second),
                      {0, 0, base * 2 / 100, -1, QStringLiteral("2 % do devido a cada nota")});
    }
};

}  // namespace

TEST_P(CalculoPecasMesesGerados, EachSaleCreditedOnceNetAndTakenBackOnlyByItsRule)
{
    for (const Variante& var : kVariantes) {
        SCOPED_TRACE(var.nome);
        for (const auto& [cod, tt] : {std::pair{kRegraA, "'''P71'''"}, std::pair{kRegraB, "'''P74'''"}})
            regra({col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QLatin1String(var.calculo))),
                   col("APLICAR_SOBRE", QStringLiteral("'%1'").arg(QLatin1String(var.aplicar))),
                   col("PER_COMISSAO", "2"), col("TRANSACAO_VENDA", QString::fromLatin1(tt))},
                  cod);
        gerador::Leis leis(GetParam());
        devidos(var, leis);
        for (int p = 0; p < gerador::kPeriodos; ++p) {
            gerador::datas(*motor, p);
            calcula();
            TClientDataSet& d = motor->cdsAnaliticoPecas;
            d.SetFiltered(false);
            for (d.First(); !d.Eof(); d.Next()) {
                const QString nota = d.FieldByName(QStringLiteral("NOTA")).AsString();
                const bool porLucro = QLatin1String(var.aplicar) == QLatin1String("L");
                leis.linha(p,
                           d.FieldByName(QStringLiteral("COD_REGRA")).AsString() + u' ' +
                               (vendaDaNota.contains(nota) ? QString::number(vendaDaNota.value(nota)) : nota),
                           campo("QUANTIDADE"), campo(porLucro ? "VAL_LUCRO" : "VAL_VENDA"),
                           itemAItem(var) ? campo("VAL_COMISSAO") : 0);
            }
            leis.comissoes(p, motor->cdsRegraComissao);
        }
        leis.confere(var.nome);
    }
}

INSTANTIATE_TEST_SUITE_P(Sementes, CalculoPecasMesesGerados, ::testing::Values(1u, 2u, 3u));
