// The parts returns' law over generated months, item by item: each seed makes
// a few February counter sales of two salespeople, of one or two items, and
// returns in March of about half of them, whole or of some units of the
// first item. Every per-document rule kind (a fixed percentage, bands by
// value, a cash band, a value per unit by quantity) is edited between
// February and March, with February paid through the real payment or not:
// a sale returned whole nets to nothing against what its lines were
// credited (February's payment, or February computed again when not paid),
// and a partial return takes back its share of its line's credit by what it
// brought to it (its value, or its units under a value per unit), to the
// cent.
#include "tests/client/commissions/CalculoPecasPagoMesesGeradosFixture.h"

#include "server/sql/SqlConnection.h"

#include <cmath>
#include <map>
#include <vector>

using commissions::RunResult;
using namespace pecasteste;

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
            limpaPagamentos();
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
                            // Its share by what it brought: units under a
                            // value per unit, else its value.
                            const double parte =
                                std::string(t.nome) == "valor por unidade"
                                    ? v.unidadesDevolvidas / i.quantidade
                                    : std::round(i.total * v.unidadesDevolvidas / i.quantidade * 100) / 100 / i.total;
                            devido -= c->second.comissao * parte;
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
    // those of a line kept in part, their share of it by what came back.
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
    abril();
    int inteiras = 0, emParte = 0, fracionadas = 0;
    for (const Tipo& t : tipos) {
        // The sales of this kind: fractional units only where a commission
        // is a percentage (a value per unit of a fraction is no whole cent).
        const bool porUnidadeValor = std::string(t.nome).find("unidade") != std::string::npos;
        const std::vector<VendaEmPecas> vendas = vendasEmPecas(!porUnidadeValor);
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(t.nome) + (pago ? ", cada mês pago" : ", nenhum pago"));
            limpaPagamentos();
            // The rule of each month: February's, then the edited one.
            auto regraDoMes = [&](int mes) { regra(mes == 2 ? t.antes : t.depois); };
            if (!pago)
                regraDoMes(4);
            std::map<std::tuple<int, int, QString>, Linha> creditos, devolvidos;
            for (int mes = 2; mes <= 4; ++mes) {
                if (pago)
                    regraDoMes(mes);
                rodaMes(mes, creditos, devolvidos);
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
                    // In part, by the units that came back (one line).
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
TEST_P(CalculoPecasPagoMesesGerados, AQuantityBandPaidOnceIsTakenBackNoMoreThanItsSalesShare)
{
    // Quantity bands paid once on the month's total (1 to 5 units 100.00, 6
    // to 999 300.00, or the first from -999): the invoices of several lines
    // of a seed sold in February and returned in March and April, each month
    // paid before the next or none paid. A month of positive net quantity
    // earns its band; any other earns none and is what its returns took
    // back. February's band value is recorded on its sales by units (each
    // sale's share to the cent, then its lines'): a sale returned whole
    // takes back exactly what its lines were recorded, one returned in part
    // no more than that, paid or open.
    abril();
    const std::vector<NotaDeLinhas> notas = notasDeLinhas();
    auto banda = [](double q) { return q >= 6 && q <= 999 ? 300.0 : q >= 1 && q <= 5 ? 100.0 : 0.0; };
    int inteiras = 0, semBanda = 0;
    for (const char* inicio : {"1", "-999"})
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string("faixa 1 desde ") + inicio + (pago ? ", cada mês pago" : ", nenhum pago"));
            limpaPagamentos();
            regra({col("TIPO_FAIXA", "'Q'"), col("TRATAR_TIPO_CALCULO_QTD", "'S'"),
                   col("FAIXA1_INI", QString::fromLatin1(inicio)), col("FAIXA1_FIM", "5"), col("PER_FAIXA1", "0"),
                   col("VAL_FAIXA1", "100"), col("FAIXA2_INI", "6"), col("FAIXA2_FIM", "999"), col("PER_FAIXA2", "0"),
                   col("VAL_FAIXA2", "300")});
            std::map<int, std::pair<double, double>> fevereiro;  // salesperson: units and band value
            std::map<std::pair<int, qint64>, double> registrado;  // by salesperson and sale: its records
            std::map<std::tuple<int, int, QString>, Linha> devolvidos;
            for (int mes = 2; mes <= 4; ++mes) {
                motor->inputs.periodo = QStringLiteral("990%1").arg(mes * 100 + 1);
                gerador::datas(*motor, mes - 2);
                calcula();
                const auto devolucoes = linhas("DP");
                if (mes == 2) {
                    for (const int usuario : {900001, 900002})
                        fevereiro[usuario] = {total(usuario, "TOTAL_QTDE"), total(usuario, "TOTAL_COMISSAO")};
                    motor->completaCreditosLinha();
                    for (const auto& [chave, creditos] : motor->creditosLinhaPecas)
                        for (const auto& r : creditos) {
                            double& x = registrado[{std::get<3>(chave), r.operacao}];
                            x = commissions::addCents(x, r.comissao);
                        }
                }
                for (const int usuario : {900001, 900002}) {
                    const double q = total(usuario, "TOTAL_QTDE"), c = total(usuario, "TOTAL_COMISSAO");
                    double voltou = 0;
                    for (const auto& [chave, l] : devolucoes)
                        if (std::get<0>(chave) == usuario)
                            voltou = commissions::addCents(voltou, l.comissao);
                    if (q > 0) {
                        EXPECT_NEAR(c, banda(q), 1e-9) << "mês " << mes << " de " << usuario;
                    } else {
                        ++semBanda;
                        EXPECT_NEAR(c, voltou, 1e-9) << "mês " << mes << " de " << usuario << ", " << q << " unidades";
                        EXPECT_LE(voltou, 1e-9);
                    }
                }
                for (const auto& [chave, l] : devolucoes)
                    devolvidos[chave].comissao = commissions::addCents(devolvidos[chave].comissao, l.comissao);
                if (pago)
                    paga();
            }
            for (const NotaDeLinhas& n : notas) {
                if (n.modo == 0)
                    continue;
                const int usuario = n.vendedor == 71 ? 900001 : 900002;
                const auto [unidadesMes, valorMes] = fevereiro[usuario];
                double unidades = 0, devolvido = 0;
                for (const Item& l : n.itens)
                    unidades += l.quantidade;
                const auto r = registrado.find({usuario, n.operacao});
                const double registros = r == registrado.end() ? 0.0 : r->second;
                for (int k = 0; k < 10; ++k) {
                    const auto d = devolvidos.find({usuario, 9700 + 10 * (n.operacao - 9500) + k, QString()});
                    if (d != devolvidos.end())
                        devolvido = commissions::addCents(devolvido, d->second.comissao);
                }
                // The records are the sale's share by units of the band, to
                // the cent and the largest sale taking what the others leave.
                const double parte = unidadesMes > 0 ? valorMes * unidades / unidadesMes : 0;
                EXPECT_NEAR(registros, parte, 0.005 * kVendas + 1e-9) << "operação " << n.operacao;
                if (n.modo == 1 || n.modo == 4) {
                    ++inteiras;
                    EXPECT_NEAR(devolvido, -registros, 1e-9) << "operação " << n.operacao << ", modo " << n.modo;
                } else {
                    EXPECT_GE(devolvido, -registros - 1e-9) << "operação " << n.operacao << ", modo " << n.modo;
                }
            }
        }
    EXPECT_GT(inteiras, 0);
    EXPECT_GT(semBanda, 0);
}

TEST_P(CalculoPecasPagoMesesGerados, OneAnswerPaidOrOpenAndEachLineGivesBackItsOwnRecord)
{
    // The invoices of several lines of a seed (an item on two lines at two
    // prices; the second line of each sold at a loss), returned whole, a
    // line, part of a line or line by line over March and April, under each
    // per-document rule kind with no change between the months. Every
    // month's rule rows and return rows are the same whether the earlier
    // months were paid or not; February's payment records each credited
    // line, and a line returned whole takes back exactly its record, a part
    // of it no more, an invoice returned whole its whole credit; lines not
    // returned give nothing back.
    abril();
    const std::vector<NotaDeLinhas> notas = notasDeLinhas();
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "UPDATE FAT_MOVIMENTO_ITEM SET VAL_CUSTO_MEDIO = round(VAL_TOTAL_REAL_ITEM * (CASE WHEN ORDEM = 2 THEN 1.5 ELSE "
        "0.4 END), 2) WHERE EMPRESA = 7 AND TIPO_TRANSACAO = 'P71'")));
    const Colunas desdeZero = {col("TIPO_FAIXA", "'V'"),  col("FAIXA1_INI", "0"),       col("FAIXA1_FIM", "300"),
                               col("PER_FAIXA1", "1"),    col("FAIXA2_INI", "300.01"), col("FAIXA2_FIM", "100000"),
                               col("PER_FAIXA2", "2")};
    const std::pair<const char*, Colunas> tipos[] = {
        {"percentual fixo por item", porItem({col("PER_COMISSAO", "2")})},
        {"faixas por valor por item", faixasValor("1", "2")},
        {"valor por unidade por item", porUnidade("5", "3")},
        {"lucro por item", porItem({col("PER_COMISSAO", "2"), col("APLICAR_SOBRE", "'L'")})},
        {"faixas por nota desde 0,00", desdeZero},
        {"lucro por nota desde 0,00", desdeZero + Colunas{col("APLICAR_SOBRE", "'L'")}},
    };
    // Per month: each salesperson's rule total and the return rows.
    using Mes = std::pair<std::map<int, double>, std::map<std::tuple<int, int, QString>, Linha>>;
    int inteiras = 0, linhasInteiras = 0, prejuizos = 0;
    for (const auto& [nome, colunas] : tipos) {
        SCOPED_TRACE(nome);
        std::map<bool, std::vector<Mes>> meses;
        std::map<std::pair<int, int>, double> registros;  // (operation, line): February's record of its salesperson
        for (const bool pago : {true, false}) {
            limpaPagamentos();
            regra(colunas);
            for (int mes = 2; mes <= 4; ++mes) {
                motor->inputs.periodo = QStringLiteral("990%1").arg(mes * 100 + 1);
                gerador::datas(*motor, mes - 2);
                calcula();
                Mes m{{}, linhas("DP")};
                for (const int usuario : {900001, 900002})
                    m.first[usuario] = total(usuario, "TOTAL_COMISSAO");
                meses[pago].push_back(m);
                if (pago)
                    paga();
                if (pago && mes == 2) {
                    server::SqlConnection pagas;
                    pagas.open(banco);
                    for (const auto& r : pagas.query(QStringLiteral("SELECT FATOPERACAO, ORDEM, VAL_COMISSAO FROM "
                                                                    "MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO = 935"))
                                             .rows)
                        registros[{r[0].toInt(), r[1].toInt()}] = r[2].toDouble();
                }
            }
        }
        for (size_t i = 0; i < meses[true].size(); ++i) {
            EXPECT_EQ(meses[true][i].first, meses[false][i].first) << "mês " << i + 2;
            const auto& a = meses[true][i].second;
            const auto& b = meses[false][i].second;
            ASSERT_EQ(a.size(), b.size()) << "mês " << i + 2;
            for (auto x = a.cbegin(), y = b.cbegin(); x != a.cend(); ++x, ++y) {
                EXPECT_EQ(x->first, y->first);
                EXPECT_EQ(x->second.comissao, y->second.comissao) << "mês " << i + 2;
            }
        }
        for (const NotaDeLinhas& n : notas) {
            const int usuario = n.vendedor == 71 ? 900001 : 900002;
            double devolvido = 0, credito = 0;
            for (const std::vector<Mes>& porMes : {meses[true]})
                for (const Mes& m : porMes)
                    for (int k = 0; k < 10; ++k)
                        if (const auto d = m.second.find({usuario, 9700 + 10 * (n.operacao - 9500) + k, QString()});
                            d != m.second.end())
                            devolvido = commissions::addCents(devolvido, d->second.comissao);
            for (int l = 1; l <= n.itens.size(); ++l) {
                const double r = registros.count({n.operacao, l}) ? registros[{n.operacao, l}] : 0.0;
                credito = commissions::addCents(credito, r);
                if (r < 0)
                    ++prejuizos;
            }
            if (n.modo == 0) {
                EXPECT_EQ(devolvido, 0) << "operação " << n.operacao;
            } else if (n.modo == 1 || n.modo == 4) {
                ++inteiras;
                EXPECT_NEAR(devolvido, -credito, 1e-9) << "operação " << n.operacao << ", modo " << n.modo;
            } else {
                // The returned line's own record, whole or in part; the
                // other lines give nothing.
                const double r = registros.count({n.operacao, n.linha + 1}) ? registros[{n.operacao, n.linha + 1}] : 0.0;
                if (n.modo == 2) {
                    ++linhasInteiras;
                    EXPECT_NEAR(devolvido, -r, 1e-9) << "operação " << n.operacao << ", linha " << n.linha;
                } else {
                    EXPECT_LE(std::abs(devolvido), std::abs(r) + 1e-9) << "operação " << n.operacao;
                    EXPECT_LE(devolvido * r, 1e-9) << "operação " << n.operacao;
                }
            }
        }
    }
    EXPECT_GT(inteiras, 0);
    EXPECT_GT(linhasInteiras, 0);
    EXPECT_GT(prejuizos, 0);
}

INSTANTIATE_TEST_SUITE_P(Sementes, CalculoPecasPagoMesesGerados, ::testing::Values(1u, 2u, 3u));

TEST_P(CalculoPecasPagoMesesGerados, AReturnedLineTakesBackWhatItBroughtAcrossLinesAndReplacedRules)
{
    // Each seed makes February invoices of two or three lines and returns
    // them whole, a line, part of a line, or line by line over March and
    // April. Under each per-document rule kind, by item and by invoice with
    // bands from 0,00, each month paid before the next or none paid, and
    // with the rule replaced in the scheme by an edited one after a paid
    // February: a return takes back its share of its sale's credit by what
    // it brought to it (value under a percentage, units under a value per
    // unit) among its own sale's lines, to the cent, under whichever rule
    // runs now; an invoice returned whole, at once or line by line, nets to
    // nothing exactly.
    abril();
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9037, 'PECAS NOVA', 'P', 'S', "
        "'PC37')")));
    const std::vector<NotaDeLinhas> notas = notasDeLinhas();
    const Tipo tipos[] = {
        {"percentual fixo por item", porItem({col("PER_COMISSAO", "2")}), porItem({col("PER_COMISSAO", "3")})},
        {"faixas por valor por item", faixasValor("1", "2"), faixasValor("2", "4")},
        {"valor por unidade por item", porUnidade("5", "3"), porUnidade("8", "6")},
        {"faixas por nota desde 0,00",
         {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"), col("PER_FAIXA1", "1"),
          col("FAIXA2_INI", "300.01"), col("FAIXA2_FIM", "100000"), col("PER_FAIXA2", "2")},
         {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"), col("PER_FAIXA1", "3"),
          col("FAIXA2_INI", "300.01"), col("FAIXA2_FIM", "100000"), col("PER_FAIXA2", "5")}},
    };
    enum Modo { Pago, NaoPago, Trocada };
    int inteiras = 0, emParte = 0;
    for (const Tipo& t : tipos)
        for (const Modo modo : {Pago, NaoPago, Trocada}) {
            SCOPED_TRACE(std::string(t.nome) + (modo == Pago ? ", pago" : modo == NaoPago ? ", não pago" : ", trocada"));
            limpaPagamentos();
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935")));
            auto liga = [&](int regra) {
                ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935")));
                ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, "
                                                              "COD_COMISSAO, COD_REGRA) VALUES (7, 7, 935, %1)")
                                                   .arg(regra)));
            };
            liga(9035);
            regra(modo == NaoPago ? t.depois : t.antes);
            regra(t.depois, 9037);
            std::map<std::tuple<int, int, QString>, Linha> creditos, devolvidos;
            for (int mes = 2; mes <= 4; ++mes) {
                if (mes == 3 && modo == Trocada)
                    liga(9037);
                else if (mes == 3 && modo == Pago)
                    regra(t.depois);
                rodaMes(mes, creditos, devolvidos);
                if (modo != NaoPago)
                    paga();
            }
            const bool porNota = std::string(t.nome).find("nota") != std::string::npos;
            const bool porUnidades = std::string(t.nome).find("unidade") != std::string::npos;
            for (const NotaDeLinhas& n : notas) {
                if (n.modo == 0)
                    continue;
                const int usuario = n.vendedor == 71 ? 900001 : 900002;
                // What each line brought to its credit: its value, or units.
                auto medida = [&](const Item& l, double unidades) {
                    return porUnidades ? unidades : std::round(l.total * unidades / l.quantidade * 100) / 100;
                };
                double devolvido = 0;
                for (int k = 0; k < 10; ++k) {
                    const auto d = devolvidos.find({usuario, 9700 + 10 * (n.operacao - 9500) + k, QString()});
                    if (d != devolvidos.end())
                        devolvido = commissions::addCents(devolvido, d->second.comissao);
                }
                // The credit of the returned line's key (its item, or the
                // invoice) and what the key's lines brought.
                double credito = 0, total = 0, devolvida = 0;
                if (porNota) {
                    credito = creditos[{usuario, n.operacao, QString()}].comissao;
                    for (const Item& l : n.itens)
                        total += medida(l, l.quantidade);
                } else {
                    const int item = n.itens[n.linha].item;
                    credito = creditos[{usuario, n.operacao, QStringLiteral("A-%1").arg(item)}].comissao;
                    for (const Item& l : n.itens)
                        if (l.item == item)
                            total += medida(l, l.quantidade);
                }
                if (n.modo == 1 || n.modo == 4) {
                    double tudo = 0;
                    for (const auto& [chave, c] : creditos)
                        if (std::get<0>(chave) == usuario && std::get<1>(chave) == n.operacao)
                            tudo = commissions::addCents(tudo, c.comissao);
                    ++inteiras;
                    EXPECT_NEAR(devolvido, -tudo, 1e-9) << "operação " << n.operacao << ", modo " << n.modo;
                    continue;
                }
                ++emParte;
                if (!porNota &&
                    std::count_if(n.itens.cbegin(), n.itens.cend(),
                                  [&](const Item& l) { return l.item == n.itens[n.linha].item; }) > 1) {
                    // An item on several lines: the returned line takes back
                    // of its own record, never more than the item was credited.
                    EXPECT_LE(std::abs(devolvido), std::abs(credito) + 1e-9)
                        << "operação " << n.operacao << ", modo " << n.modo << ", linha " << n.linha;
                    continue;
                }
                devolvida = medida(n.itens[n.linha], n.unidades);
                // By invoice a line takes back (its part by units of) its
                // record, the line's share of the invoice's credit: its exact
                // part rounded down or up.
                EXPECT_NEAR(devolvido, -credito * devolvida / total, (porNota ? 0.01 : 0.005) + 1e-9)
                    << "operação " << n.operacao << ", modo " << n.modo << ", linha " << n.linha;
            }
        }
    EXPECT_GT(inteiras, 0);
    EXPECT_GT(emParte, 0);
}
