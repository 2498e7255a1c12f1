// The parts returns' law over generated months when something changes
// between the months: the invoices' salespeople corrected (to someone in the
// same scheme, in another or in none), a salesperson
// moved to another scheme, the rule replaced by one of another kind, the
// sale's month reopened and repaid after a later month took part back, or
// the returns priced below the sale. A credit record is found by its sale
// line and taken back from whom it credited, once, and what a paid return
// took stays taken.
#include "tests/client/commissions/CalculoPecasPagoMesesGeradosFixture.h"

#include "server/sql/SqlConnection.h"

using namespace pecasteste;

namespace {

class CalculoPecasMudancasMesesGerados : public CalculoPecasPagoMesesGerados {};

}  // namespace

TEST_P(CalculoPecasMudancasMesesGerados, ChangesBetweenMonthsNetForWhomTheRecordsCredited)
{
    // The invoices of several lines of a seed, February paid, then one
    // change before March: the invoices' salespeople swapped or corrected to
    // CARLA of scheme 936 and to 800001 of no scheme, BRUNO moved to
    // scheme 936 (each under item level, and invoice level or a band paid
    // once), the rule replaced by one of another kind (item level, band
    // paid once, invoice level), February reopened and repaid at a higher
    // rate after March took part back, or the returns priced up to 10 % off
    // the sale. Every month paid before the next. A sale returned whole
    // (at once or line by line) nets to nothing for whom February's records
    // credited, once across the schemes, and nothing comes back from whom
    // they did not credit; a line returned whole takes back its own record
    // whatever its price; a line returned in March and April after the
    // repayment takes back what remains of its record.
    abril();
    const std::vector<NotaDeLinhas> notas = notasDeLinhas();
    for (const char* q :
         {"INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9037, 'PECAS NOVA', 'P', 'S', "
          "'PC37')",
          "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
          "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 936, 'FORMULA PECAS B', '900003', 'N', 'N', 'N', 1)",
          "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 936, 9035)",
          "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 73, 900003, 'N'), "
          "(7, 7, 74, 800001, 'N')"})
        ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(q))) << q;
    // The rest of a line returned in part comes back in April.
    for (size_t i = 0; i < notas.size(); ++i) {
        const NotaDeLinhas& n = notas[i];
        if (n.modo != 3)
            continue;
        const Item& l = n.itens[n.linha];
        const double resto = l.quantidade - n.unidades;
        nota(7, 805 + 10 * int(i), "P73", int(EncodeDate(2026, 4, 21)), 9700 + 5 + 10 * int(i), 0,
             {{l.item, resto, std::round(l.total * resto / l.quantidade * 100) / 100, 0, 0, 0, 0, 0, 0, 0}},
             n.operacao);
    }
    const Colunas porItem2 = porItem({col("PER_COMISSAO", "2")});
    const Colunas porNota = {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                             col("PER_FAIXA1", "2")};
    const Colunas banda = {col("TIPO_FAIXA", "'Q'"), col("TRATAR_TIPO_CALCULO_QTD", "'S'"), col("FAIXA1_INI", "1"),
                           col("FAIXA1_FIM", "5"), col("PER_FAIXA1", "0"), col("VAL_FAIXA1", "100"),
                           col("FAIXA2_INI", "6"), col("FAIXA2_FIM", "999"), col("PER_FAIXA2", "0"),
                           col("VAL_FAIXA2", "300")};
    enum Mudanca { Vendedor, ForaDoEsquema, Esquema, Regra, Reaberto, Preco };
    struct Caso {
        const char* nome;
        Mudanca mudanca;
        Colunas antes, depois;
    } casos[] = {
        {"vendedor corrigido, por item", Vendedor, porItem2, porItem2},
        {"vendedor corrigido, por nota", Vendedor, porNota, porNota},
        {"vendedor corrigido para outro esquema ou nenhum, por item", ForaDoEsquema, porItem2, porItem2},
        {"vendedor corrigido para outro esquema ou nenhum, por nota", ForaDoEsquema, porNota, porNota},
        {"vendedor corrigido, banda paga uma vez", Vendedor, banda, banda},
        {"vendedor corrigido para outro esquema ou nenhum, banda paga uma vez", ForaDoEsquema, banda, banda},
        {"BRUNO em outro esquema", Esquema, porItem2, porItem2},
        {"BRUNO em outro esquema, banda paga uma vez", Esquema, banda, banda},
        {"por item trocada por banda paga uma vez", Regra, porItem2, banda},
        {"banda paga uma vez trocada por item", Regra, banda, porItem2},
        {"banda paga uma vez trocada por nota", Regra, banda, porNota},
        {"por item trocada por nota", Regra, porItem2, porNota},
        {"por nota trocada por item", Regra, porNota, porItem2},
        {"fevereiro reaberto e pago de novo", Reaberto, porItem2, porItem({col("PER_COMISSAO", "3")})},
        {"devoluções até 10 % abaixo", Preco, porItem2, porItem2},
    };
    auto executa = [&](const char* q) { ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(q))) << q; };
    auto mes = [&](int m, std::initializer_list<int> formulas) {
        motor->inputs.periodo = QStringLiteral("990%1").arg(m * 100 + 1);
        gerador::datas(*motor, m - 2);
        Marca(formulas);
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    };
    auto reabreFevereiro = [&]() {
        motor->inputs.periodo = QStringLiteral("990201");
        gerador::datas(*motor, 0);
        Aplicacao = &apl;
        dmConexao = &conexao;
        Marca({935});
        const RunResult r = motor->Reabre();
        Aplicacao = nullptr;
        dmConexao = nullptr;
        ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
    };
    // Each return row's commission by credited salesperson, scheme and sale.
    using Devolvidos = std::map<std::tuple<int, int, int>, double>;
    auto somaDevolvidos = [&](Devolvidos& d) {
        TClientDataSet& a = detalhe(QStringLiteral("TIPO_VENDA = 'DP'"));
        for (a.First(); !a.Eof(); a.Next()) {
            const int devolucao = a.FieldByName(QStringLiteral("FATOPERACAO")).AsInteger();
            double& x = d[{a.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(),
                           a.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(), 9500 + (devolucao - 9700) / 10}];
            x = commissions::addCents(x, campo("VAL_COMISSAO"));
        }
        a.SetFiltered(false);
    };
    int inteiras = 0, linhas = 0, restos = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpaPagamentos();
        for (const char* q : {"DELETE FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO = 936",
                              "DELETE FROM MCC_RESUMO_PERIODO WHERE COD_COMISSAO = 936",
                              "DELETE FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 936",
                              "DELETE FROM MCC_PECAS_PERIODO WHERE COD_COMISSAO = 936",
                              "DELETE FROM MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO = 936",
                              "DELETE FROM MCC_PECAS_ESTORNO_LINHA WHERE COD_COMISSAO = 936",
                              "DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935",
                              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 935, 9035)",
                              "UPDATE MCC_COMISSAO SET VENDEDOR = '900001,900002' WHERE EMPRESA = 7 AND COD_COMISSAO = 935",
                              "UPDATE MCC_COMISSAO SET VENDEDOR = '900003' WHERE EMPRESA = 7 AND COD_COMISSAO = 936"})
            executa(q);
        regra(c.antes);
        regra(c.depois, 9037);
        // Each invoice's salesperson as generated.
        auto vendedorDaNota = [&](const NotaDeLinhas& n, int vendedor) {
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM FAT_NOTAS_VENDEDOR WHERE EMPRESA = 7 AND "
                                                          "NUMERO_NOTA_FISCAL = %1")
                                               .arg(700 + (n.operacao - 9500))));
            ASSERT_TRUE(conexao.ExecutaDML(
                QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                               "TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (7, 7, %1, 'U', 'P71', 1, %2, "
                               "'N')")
                    .arg(700 + (n.operacao - 9500))
                    .arg(vendedor)));
        };
        for (const NotaDeLinhas& n : notas)
            vendedorDaNota(n, n.vendedor);
        mes(2, {935, 936});
        paga();
        // February's records, by salesperson and sale, and by line.
        std::map<std::pair<int, int>, double> creditado;
        std::map<std::pair<int, int>, double> registro;
        auto leRegistros = [&]() {
            creditado.clear();
            registro.clear();
            server::SqlConnection pagas;
            pagas.open(banco);
            for (const auto& r : pagas.query(QStringLiteral("SELECT VENDEDOR, FATOPERACAO, ORDEM, VAL_COMISSAO FROM "
                                                            "MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO = 935"))
                                     .rows) {
                double& x = creditado[{r[0].toInt(), r[1].toInt()}];
                x = commissions::addCents(x, r[3].toDouble());
                registro[{r[1].toInt(), r[2].toInt()}] = r[3].toDouble();
            }
        };
        leRegistros();
        if (c.mudanca == Vendedor) {
            for (const NotaDeLinhas& n : notas)
                vendedorDaNota(n, n.vendedor == 71 ? 72 : 71);
        } else if (c.mudanca == ForaDoEsquema) {
            for (const NotaDeLinhas& n : notas)
                vendedorDaNota(n, n.vendedor == 71 ? 73 : 74);
        } else if (c.mudanca == Esquema) {
            executa("UPDATE MCC_COMISSAO SET VENDEDOR = '900001' WHERE EMPRESA = 7 AND COD_COMISSAO = 935");
            executa("UPDATE MCC_COMISSAO SET VENDEDOR = '900002,900003' WHERE EMPRESA = 7 AND COD_COMISSAO = 936");
        } else if (c.mudanca == Regra) {
            executa("UPDATE MCC_COMISSAO_REGRA SET COD_REGRA = 9037 WHERE COD_COMISSAO = 935 AND COD_REGRA = 9035");
        } else if (c.mudanca == Preco) {
            gerador::Sorteio s(GetParam() * 31 + 7);
            for (int numero = 800; numero < 800 + 10 * kVendas; ++numero)
                ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM SET VAL_TOTAL_REAL_ITEM = "
                                                              "round(VAL_TOTAL_REAL_ITEM * %1, 2) WHERE EMPRESA = 7 AND "
                                                              "NUMERO_NOTA_FISCAL = %2 AND TIPO_TRANSACAO = 'P73'")
                                                   .arg(1 - 0.001 * s.entre(0, 100))
                                                   .arg(numero)));
        }
        Devolvidos devolvidos;
        const bool esquemas = c.mudanca == Esquema || c.mudanca == ForaDoEsquema;
        if (esquemas)
            mes(3, {935, 936});
        else
            mes(3, {935});
        somaDevolvidos(devolvidos);
        paga();
        if (c.mudanca == Reaberto) {
            reabreFevereiro();
            regra(c.depois);
            mes(2, {935});
            paga();
            leRegistros();
        }
        if (esquemas)
            mes(4, {935, 936});
        else
            mes(4, {935});
        somaDevolvidos(devolvidos);
        for (const NotaDeLinhas& n : notas) {
            const int usuario = n.vendedor == 71 ? 900001 : 900002;
            const int outro = usuario == 900001 ? 900002 : 900001;
            auto de = [&](int vendedor, int formula) {
                const auto d = devolvidos.find({vendedor, formula, n.operacao});
                return d == devolvidos.end() ? 0.0 : d->second;
            };
            const double credito = creditado.count({usuario, n.operacao}) ? creditado[{usuario, n.operacao}] : 0.0;
            // Nothing from whom the records did not credit, nor twice.
            EXPECT_EQ(de(outro, 935), 0) << "operação " << n.operacao;
            for (const int alheio : {900003, 800001})
                for (const int formula : {935, 936})
                    EXPECT_EQ(de(alheio, formula), 0) << "operação " << n.operacao << ", " << alheio;
            EXPECT_TRUE(de(usuario, 935) == 0 || de(usuario, 936) == 0) << "operação " << n.operacao;
            const double devolvido = commissions::addCents(de(usuario, 935), de(usuario, 936));
            if (c.mudanca == Esquema && usuario == 900002) {
                EXPECT_EQ(de(usuario, 935), 0) << "operação " << n.operacao;
            }
            if (n.modo == 0) {
                EXPECT_EQ(devolvido, 0) << "operação " << n.operacao;
            } else if ((n.modo == 1 || n.modo == 4) && c.mudanca != Reaberto) {
                ++inteiras;
                EXPECT_NEAR(devolvido, -credito, 1e-9) << "operação " << n.operacao << ", modo " << n.modo;
            } else if (n.modo == 2 && c.mudanca != Reaberto) {
                // A line's own record whatever its price, when the item's
                // other line is priced well apart.
                const Item& l = n.itens[n.linha];
                bool longe = true;
                for (const Item& o : n.itens)
                    if (&o != &l && o.item == l.item &&
                        std::abs(o.total / o.quantidade - l.total / l.quantidade) < 0.25 * (l.total / l.quantidade))
                        longe = false;
                const double r = registro.count({n.operacao, n.linha + 1}) ? registro[{n.operacao, n.linha + 1}] : 0.0;
                if (longe) {
                    ++linhas;
                    EXPECT_NEAR(devolvido, -r, 1e-9) << "operação " << n.operacao << ", linha " << n.linha;
                }
            } else if (n.modo == 3 && c.mudanca == Reaberto) {
                // March took part of the first record, April what remains
                // of the repaid one: the line gives back the repaid record.
                ++restos;
                const double r = registro.count({n.operacao, n.linha + 1}) ? registro[{n.operacao, n.linha + 1}] : 0.0;
                EXPECT_NEAR(devolvido, -r, 1e-9) << "operação " << n.operacao << ", linha " << n.linha;
            }
        }
    }
    EXPECT_GT(inteiras, 0);
    EXPECT_GT(restos + linhas, 0);
}

INSTANTIATE_TEST_SUITE_P(Sementes, CalculoPecasMudancasMesesGerados, ::testing::Values(1u, 2u, 3u));
