#pragma once
// Generated parts months for the returns' laws: each seed's February counter
// sales of two salespeople and their returns over March and April (one or
// two items, sales returned in pieces, invoices of several lines), the rule
// kinds the laws edit, and the months run and paid through the real payment.
#include "tests/client/commissions/CalculoPecasFixture.h"
#include "tests/client/commissions/GeradorMeses.h"
#include "tests/client/commissions/PeloProcesso.h"

#include "client/commissions/CalculationEngine.h"

#include <cmath>
#include <map>
#include <vector>

namespace pecasteste {

using commissions::RunResult;

inline constexpr int kVendas = 8;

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

inline Colunas porItem(Colunas c)
{
    return Colunas{col("TIPO_CALCULO", "'I'")} + c;
}

inline Colunas faixasValor(const char* baixa, const char* alta)
{
    return porItem({col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"),
                    col("PER_FAIXA1", baixa), col("FAIXA2_INI", "300.01"), col("FAIXA2_FIM", "100000"),
                    col("PER_FAIXA2", alta)});
}

inline Colunas faixaAVista(const char* avista)
{
    return porItem({col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                     col("PER_FAIXA1", "1"), col("PER_FAIXA1_AVISTA", avista), col("CONDICAO_AVISTA", "'7.1'")});
}

inline Colunas porUnidade(const char* ate2, const char* acima)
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

// Invoices of several lines (two items, or one item on two lines at
// different prices) returned whole, a line at a time or in part.
struct NotaDeLinhas {
    int operacao, vendedor;
    QList<Item> itens;
    int modo;  // 0 kept, 1 whole in March, 2 one line in March, 3 part of a line in March, 4 line by line in March and April
    int linha = 0;        // the line of modes 2 and 3
    double unidades = 0;  // mode 3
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

    // The February invoices of several lines of a seed, written in place of
    // the generated ones, and their returns over March and April.
    std::vector<NotaDeLinhas> notasDeLinhas()
    {
        for (const char* q : {"DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7", "DELETE FROM FAT_MOVIMENTO_ITEM WHERE EMPRESA = 7",
                              "DELETE FROM FAT_NOTAS_VENDEDOR WHERE EMPRESA = 7"})
            EXPECT_TRUE(conexao.ExecutaDML(QString::fromLatin1(q))) << q;
        gerador::Sorteio s(GetParam() * 17 + 3);
        std::vector<NotaDeLinhas> notas;
        for (int i = 0; i < kVendas; ++i) {
            NotaDeLinhas n{9500 + i, s.chance(50) ? 71 : 72, {}, int(s.entre(0, 4))};
            const int linhas = s.entre(2, 3);
            for (int k = 0; k < linhas; ++k) {
                // The first two items differ; a third line repeats the first
                // item at another price.
                const double quantidade = s.entre(1, 4), preco = 0.01 * s.entre(100, 60000);
                n.itens.append({k == 1 ? 1002 : 1001, quantidade, std::round(quantidade * preco * 100) / 100, 0, 0, 0, 0, 0,
                                0, 0});
            }
            nota(7, 700 + i, "P71", int(s.instante(2)), n.operacao, n.vendedor, n.itens);
            n.linha = s.entre(0, linhas - 1);
            const Item& l = n.itens[n.linha];
            if (n.modo == 3 && l.quantidade < 2)
                n.modo = 2;
            n.unidades = n.modo == 3 ? s.entre(1, int(l.quantidade) - 1) : l.quantidade;
            auto volta = [&](int numero, int mes, const QList<Item>& itens) {
                nota(7, numero, "P73", int(EncodeDate(2026, mes, 20)), 9700 + (numero - 800), 0, itens, n.operacao);
            };
            const int numero = 800 + 10 * i;
            if (n.modo == 1)
                volta(numero, 3, n.itens);
            else if (n.modo == 2 || n.modo == 3)
                volta(numero, 3, {{l.item, n.unidades, std::round(l.total * n.unidades / l.quantidade * 100) / 100, 0, 0, 0, 0,
                                   0, 0, 0}});
            else if (n.modo == 4)
                for (int k = 0; k < linhas; ++k)
                    volta(numero + k, k == 0 ? 3 : 4, {n.itens[k]});
            notas.push_back(n);
        }
        return notas;
    }

    void roda(int mes)
    {
        motor->inputs.periodo = mes == 2 ? QStringLiteral("990201") : QStringLiteral("990301");
        gerador::datas(*motor, mes - 2);
        calcula();
    }

    // Every payment of scheme 935 gone, with its records of credited lines.
    void limpaPagamentos()
    {
        for (const char* q : {"DELETE FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO = 935",
                              "DELETE FROM MCC_RESUMO_PERIODO WHERE COD_COMISSAO = 935",
                              "DELETE FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 935",
                              "DELETE FROM MCC_PECAS_PERIODO WHERE COD_COMISSAO = 935",
                              "DELETE FROM MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO = 935",
                              "DELETE FROM MCC_PECAS_ESTORNO_LINHA WHERE COD_COMISSAO = 935"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(q))) << q;
    }

    // April 2026 as period 990401.
    void abril()
    {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) "
                                                      "VALUES (990401, %1, %2)")
                                           .arg(EncodeDate(2026, 4, 1))
                                           .arg(EncodeDate(2026, 4, 30))));
    }

    void paga()
    {
        const RunResult pago = processo::paga(*motor, apl, conexao);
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

    // Runs month `mes` of 2026 (period 990m01): February's sale rows are
    // `creditos`; every month's return rows add up in `devolvidos`.
    void rodaMes(int mes, std::map<std::tuple<int, int, QString>, Linha>& creditos,
                 std::map<std::tuple<int, int, QString>, Linha>& devolvidos)
    {
        motor->inputs.periodo = QStringLiteral("990%1").arg(mes * 100 + 1);
        gerador::datas(*motor, mes - 2);
        calcula();
        if (mes == 2)
            creditos = linhas("VP");
        for (const auto& [chave, l] : linhas("DP"))
            devolvidos[chave].comissao = commissions::addCents(devolvidos[chave].comissao, l.comissao);
    }
};

}  // namespace pecasteste
