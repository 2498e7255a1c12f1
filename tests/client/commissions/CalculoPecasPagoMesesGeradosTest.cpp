// The parts returns' law over generated months, item by item: each seed makes
// a few February counter sales of two salespeople, of one or two items, and
// returns in March of about half of them, whole or of some units of the
// first item. Every per-document rule kind (a fixed percentage, bands by
// value, a cash band, a value per unit by quantity) is edited between
// February and March, with February paid through the real payment or not:
// a sale returned whole nets to nothing against what its lines were
// credited (February's payment, or February computed again when not paid),
// and a partial return takes back its share by units of its line's credit,
// to the cent.
#include "tests/client/commissions/CalculoPecasFixture.h"
#include "tests/client/commissions/GeradorMeses.h"

#include <cmath>
#include <map>
#include <vector>

using commissions::RunResult;
using namespace pecasteste;

namespace {

constexpr int kVendas = 8;

struct Venda {
    int operacao;
    QList<Item> itens;
    bool devolvida = false, inteira = false;
    double unidadesDevolvidas = 0;  // of the first item, when not whole
};

struct Tipo {
    const char* nome;
    Colunas antes, depois;
};

Colunas porItem(Colunas c)
{
    return Colunas{col("TIPO_CALCULO", "'I'")} + c;
}

Colunas faixasValor(const char* baixa, const char* alta)
{
    return porItem({col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"),
                    col("PER_FAIXA1", baixa), col("FAIXA2_INI", "300.01"), col("FAIXA2_FIM", "100000"),
                    col("PER_FAIXA2", alta)});
}

Colunas faixaAVista(const char* avista)
{
    return porItem({col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                     col("PER_FAIXA1", "1"), col("PER_FAIXA1_AVISTA", avista), col("CONDICAO_AVISTA", "'7.1'")});
}

Colunas porUnidade(const char* ate2, const char* acima)
{
    return porItem({col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "2"), col("PER_FAIXA1", "0"),
                    col("VAL_FAIXA1", ate2), col("FAIXA2_INI", "3"), col("FAIXA2_FIM", "100"), col("PER_FAIXA2", "0"),
                    col("VAL_FAIXA2", acima)});
}

// A one-item counter sale of February returned in pieces over February,
// March and April: its units (thousandths of a litre as often as whole
// units) and, per piece, the month and units.
struct VendaEmPecas {
    int operacao;
    double quantidade, total;
    QList<std::pair<int, double>> pecas;
    bool inteira = false;
};

class CalculoPecasPagoMesesGerados : public CalculoPecasBase, public ::testing::WithParamInterface<unsigned> {
protected:
    std::vector<Venda> vendas;

    void SetUp() override
    {
        CalculoPecasBase::SetUp();
        for (const char* s : {"DELETE FROM MCC_FERIAS", "DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7",
                              "DELETE FROM FAT_MOVIMENTO_ITEM WHERE EMPRESA = 7",
                              "DELETE FROM FAT_NOTAS_VENDEDOR WHERE EMPRESA = 7"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) "
                                                      "VALUES (990201, %1, %2)")
                                           .arg(EncodeDate(2026, 2, 1))
                                           .arg(EncodeDate(2026, 2, 28))));
        gera(GetParam());
    }

    void gera(unsigned semente)
    {
        gerador::Sorteio s(semente);
        for (int i = 0; i < kVendas; ++i) {
            Venda v;
            v.operacao = 6000 + i;
            const int vendedor = s.chance(50) ? 71 : 72;
            const int itens = s.chance(30) ? 2 : 1;
            for (int k = 0; k < itens; ++k) {
                const double quantidade = s.entre(1, 5), preco = 0.01 * s.entre(100, 25000);
                v.itens.append({k == 0 ? 1001 : 1002, quantidade, std::round(quantidade * preco * 100) / 100, 0, 0,
                                0, 0, 0, 0, 0});
            }
            if (s.chance(50)) {
                ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, "
                                                              "OPERACAO, CONDICAO) VALUES (7, 7, %1, 1)")
                                                   .arg(v.operacao)));
            }
            const double data = s.instante(2);
            nota(7, 300 + i, "P71", int(data), v.operacao, vendedor, v.itens);
            if (s.chance(50)) {
                v.devolvida = true;
                const Item& primeiro = v.itens[0];
                v.inteira = primeiro.quantidade == 1 || s.chance(40);
                QList<Item> volta = v.itens;
                if (!v.inteira) {
                    v.unidadesDevolvidas = s.entre(1, int(primeiro.quantidade) - 1);
                    volta = {{primeiro.item, v.unidadesDevolvidas,
                              std::round(primeiro.total * v.unidadesDevolvidas / primeiro.quantidade * 100) / 100, 0, 0,
                              0, 0, 0, 0, 0}};
                }
                nota(7, 400 + i, "P73", int(s.instante(3)), 7000 + i, 0, volta, v.operacao);
            }
            vendas.push_back(v);
        }
    }

    // The one-item February sales returned in pieces of a seed (fractional
    // units only with `fracoes`), written in place of the generated ones.
    std::vector<VendaEmPecas> vendasEmPecas(bool fracoes)
    {
        for (const char* q : {"DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7",
                              "DELETE FROM FAT_MOVIMENTO_ITEM WHERE EMPRESA = 7",
                              "DELETE FROM FAT_NOTAS_VENDEDOR WHERE EMPRESA = 7"})
            EXPECT_TRUE(conexao.ExecutaDML(QString::fromLatin1(q))) << q;
        gerador::Sorteio s(GetParam() * 31 + 7);
        std::vector<VendaEmPecas> vendas;
        for (int i = 0; i < kVendas; ++i) {
            VendaEmPecas v;
            v.operacao = 8000 + i;
            const bool fracao = fracoes && s.chance(40);
            const int milesimos = fracao ? s.entre(1500, 6000) : 1000 * s.entre(2, 5);
            v.quantidade = milesimos / 1000.0;
            v.total = 0.01 * s.entre(5000, 90000);
            nota(7, 500 + i, "P71", int(s.instante(2)), v.operacao, s.chance(50) ? 71 : 72,
                 {{1001, v.quantidade, v.total, 0, 0, 0, 0, 0, 0, 0}});
            // One to three pieces, a month each from February on; returned
            // whole two times in three.
            v.inteira = s.chance(67);
            const int n = s.entre(1, 3);
            int resto = v.inteira ? milesimos : milesimos - (fracao ? 7 : 1000);
            for (int k = 0; k < n && resto > 0; ++k) {
                const int passo = fracao ? 1 : 1000;
                const int parte = k == n - 1 ? resto : passo * s.entre(1, std::max(1, resto / passo - (n - 1 - k)));
                resto -= parte;
                v.pecas.append({2 + k, parte / 1000.0});
            }
            int numero = 600 + 10 * i;
            for (const auto& [mes, unidades] : v.pecas) {
                ++numero;
                nota(7, numero, "P73", int(EncodeDate(2026, mes, 28)), 9000 + numero, 0,
                     {{1001, unidades, std::round(v.total * unidades / v.quantidade * 100) / 100, 0, 0, 0, 0, 0, 0, 0}},
                     v.operacao);
            }
            vendas.push_back(v);
        }
        return vendas;
    }

    void roda(int mes)
    {
        motor->inputs.periodo = mes == 2 ? QStringLiteral("990201") : QStringLiteral("990301");
        gerador::datas(*motor, mes - 2);
        calcula();
    }

    void paga()
    {
        Aplicacao = &apl;
        dmConexao = &conexao;
        const RunResult pago = motor->Paga();
        Aplicacao = nullptr;
        dmConexao = nullptr;
        ASSERT_EQ(pago.kind, RunResult::Ok) << pago.message.toStdString();
    }

    // The detail rows of kind `tipo`: commission and units by salesperson,
    // operation and item ("" for a return's rows).
    struct Linha {
        double comissao = 0, quantidade = 0;
    };
    std::map<std::tuple<int, int, QString>, Linha> linhas(const char* tipo)
    {
        std::map<std::tuple<int, int, QString>, Linha> l;
        TClientDataSet& d = detalhe(QStringLiteral("TIPO_VENDA = '%1'").arg(QLatin1String(tipo)));
        for (d.First(); !d.Eof(); d.Next()) {
            Linha& x = l[{d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(),
                          d.FieldByName(QStringLiteral("FATOPERACAO")).AsInteger(),
                          d.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsString()}];
            x.comissao = commissions::addCents(x.comissao, campo("VAL_COMISSAO"));
            x.quantidade += campo("QUANTIDADE");
        }
        d.SetFiltered(false);
        return l;
    }
};

}  // namespace

TEST_P(CalculoPecasPagoMesesGerados, AReturnNetsItsSaleOrTakesBackItsShareWhateverTheEdit)
{
    const Tipo tipos[] = {
        {"percentual fixo", porItem({col("PER_COMISSAO", "2")}), porItem({col("PER_COMISSAO", "3")})},
        {"faixas por valor", faixasValor("1", "2"), faixasValor("2", "4")},
        {"faixa à vista", faixaAVista("2"), faixaAVista("3")},
        {"valor por unidade", porUnidade("5", "3"), porUnidade("8", "6")},
    };
    int inteiras = 0, emParte = 0;
    for (const Tipo& t : tipos)
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(t.nome) + (pago ? ", fevereiro pago" : ", fevereiro não pago"));
            for (const char* s : {"DELETE FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO = 935",
                                  "DELETE FROM MCC_RESUMO_PERIODO WHERE COD_COMISSAO = 935",
                                  "DELETE FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 935",
                                  "DELETE FROM MCC_PECAS_PERIODO WHERE COD_COMISSAO = 935"})
                ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
            regra(t.antes);
            roda(2);
            auto creditos = linhas("VP");
            if (pago)
                paga();
            regra(t.depois);
            if (!pago) {
                // Not paid, February counts under the rule as it is now.
                roda(2);
                creditos = linhas("VP");
            }
            roda(3);
            const auto devolucoes = linhas("DP");
            for (const Venda& v : vendas) {
                if (!v.devolvida)
                    continue;
                for (const int usuario : {900001, 900002}) {
                    double devido = 0, folga = 0;
                    bool creditado = false;
                    for (const Item& i : v.itens) {
                        const auto c = creditos.find({usuario, v.operacao, QStringLiteral("A-%1").arg(i.item)});
                        if (c == creditos.end())
                            continue;
                        creditado = true;
                        if (v.inteira) {
                            devido = commissions::addCents(devido, -c->second.comissao);
                        } else if (i.item == v.itens[0].item) {
                            devido -= c->second.comissao * v.unidadesDevolvidas / c->second.quantidade;
                            folga = 0.005;  // its share to the nearest cent
                        }
                    }
                    if (creditado)
                        ++(v.inteira ? inteiras : emParte);
                    const auto d = devolucoes.find({usuario, 7000 + (v.operacao - 6000), QString()});
                    const double devolvido = d == devolucoes.end() ? 0 : d->second.comissao;
                    EXPECT_EQ(d != devolucoes.end(), creditado) << "operação " << v.operacao << " de " << usuario;
                    EXPECT_NEAR(devolvido, devido, folga + 1e-9)
                        << "operação " << v.operacao << " de " << usuario << (v.inteira ? ", inteira" : ", em parte");
                }
            }
        }
    // Each seed returns some sales whole and some in part.
    EXPECT_GT(inteiras, 0);
    EXPECT_GT(emParte, 0);
}




TEST_P(CalculoPecasPagoMesesGerados, ALineReturnedInPiecesTakesBackItsCreditOnceByInvoiceOrItem)
{
    // Each rule kind is edited after February, each month paid through the
    // real payment before the next, or none paid (then the three months are
    // computed under the last rule). Over the three months
    // the pieces of a line returned whole take back its credit to the cent;
    // those of a line kept in part, their share of it by units.
    const Tipo tipos[] = {
        {"percentual fixo por item", porItem({col("PER_COMISSAO", "2")}), porItem({col("PER_COMISSAO", "3")})},
        {"faixas por nota desde 0,00",
         {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"), col("PER_FAIXA1", "1"),
          col("FAIXA2_INI", "300.01"), col("FAIXA2_FIM", "100000"), col("PER_FAIXA2", "2")},
         {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"), col("PER_FAIXA1", "3"),
          col("FAIXA2_INI", "300.01"), col("FAIXA2_FIM", "100000"), col("PER_FAIXA2", "5")}},
        {"valor por unidade por nota",
         {col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "2"), col("PER_FAIXA1", "0"),
          col("VAL_FAIXA1", "5"), col("FAIXA2_INI", "3"), col("FAIXA2_FIM", "100"), col("PER_FAIXA2", "0"),
          col("VAL_FAIXA2", "3")},
         {col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "2"), col("PER_FAIXA1", "0"),
          col("VAL_FAIXA1", "8"), col("FAIXA2_INI", "3"), col("FAIXA2_FIM", "100"), col("PER_FAIXA2", "0"),
          col("VAL_FAIXA2", "6")}},
    };
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) "
                                                  "VALUES (990401, %1, %2)")
                                       .arg(EncodeDate(2026, 4, 1))
                                       .arg(EncodeDate(2026, 4, 30))));
    int inteiras = 0, emParte = 0, fracionadas = 0;
    for (const Tipo& t : tipos) {
        // The sales of this kind: fractional units only where a commission
        // is a percentage (a value per unit of a fraction is no whole cent).
        const bool porUnidadeValor = std::string(t.nome).find("unidade") != std::string::npos;
        const std::vector<VendaEmPecas> vendas = vendasEmPecas(!porUnidadeValor);
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(t.nome) + (pago ? ", cada mês pago" : ", nenhum pago"));
            for (const char* q : {"DELETE FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO = 935",
                                  "DELETE FROM MCC_RESUMO_PERIODO WHERE COD_COMISSAO = 935",
                                  "DELETE FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 935",
                                  "DELETE FROM MCC_PECAS_PERIODO WHERE COD_COMISSAO = 935"})
                ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(q))) << q;
            // The rule of each month: February's, then the edited one.
            auto regraDoMes = [&](int mes) { regra(mes == 2 ? t.antes : t.depois); };
            if (!pago)
                regraDoMes(4);
            std::map<std::tuple<int, int, QString>, Linha> creditos, devolvidos;
            for (int mes = 2; mes <= 4; ++mes) {
                if (pago)
                    regraDoMes(mes);
                motor->inputs.periodo = QStringLiteral("990%1").arg(mes * 100 + 1);
                gerador::datas(*motor, mes - 2);
                calcula();
                if (mes == 2)
                    creditos = linhas("VP");
                for (const auto& [chave, l] : linhas("DP"))
                    devolvidos[chave].comissao = commissions::addCents(devolvidos[chave].comissao, l.comissao);
                if (pago)
                    paga();
            }
            for (const VendaEmPecas& v : vendas) {
                for (const int usuario : {900001, 900002}) {
                    auto c = creditos.find({usuario, v.operacao, QStringLiteral("A-1001")});
                    if (c == creditos.end())
                        c = creditos.find({usuario, v.operacao, QString()});
                    if (c == creditos.end())
                        continue;
                    double devolvido = 0, unidades = 0;
                    int numero = 600 + 10 * (v.operacao - 8000);
                    for (const auto& [mes, u] : v.pecas) {
                        ++numero;
                        unidades += u;
                        const auto d = devolvidos.find({usuario, 9000 + numero, QString()});
                        if (d != devolvidos.end())
                            devolvido = commissions::addCents(devolvido, d->second.comissao);
                    }
                    ++(v.inteira ? inteiras : emParte);
                    if (v.quantidade != std::floor(v.quantidade))
                        ++fracionadas;
                    const double devido = v.inteira ? -c->second.comissao : -c->second.comissao * unidades / v.quantidade;
                    EXPECT_NEAR(devolvido, devido, (v.inteira ? 0 : 0.005) + 1e-9)
                        << "operação " << v.operacao << " de " << usuario << ", " << v.pecas.size() << " peças"
                        << (v.inteira ? ", inteira" : ", em parte");
                }
            }
        }
    }
    EXPECT_GT(inteiras, 0);
    EXPECT_GT(emParte, 0);
    EXPECT_GT(fracionadas, 0);
}
INSTANTIATE_TEST_SUITE_P(Sementes, CalculoPecasPagoMesesGerados, ::testing::Values(1u, 2u, 3u));
