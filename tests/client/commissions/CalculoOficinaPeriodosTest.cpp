// The workshop calculator month after month: a work order is in the month
// of the day its kind ended, whatever the time of day; a part line counts
// the units it kept; over consecutive months every work order of a kind is
// credited once, by the rules that select it; the franchise its lines keep in
// their value counts once, whichever month it closes in; an invoice of two
// work orders charges each its own taxes once, whichever month each closes in. Every value worked out by hand
// from the work orders below and those of CalculoOficinaFixture.h.
#include <cmath>
#include <map>

#include "tests/client/commissions/CalculoOficinaFixture.h"
#include "tests/client/commissions/CreditosPorMes.h"

using commissions::RunResult;
using calculo::Credito;
using oficinateste::CalculoOficinaRun;

namespace {

double instante(int mes, int d, int h = 0, int m = 0, int s = 0)
{
    return EncodeDate(2026, mes, d) + (h * 3600 + m * 60 + s) / 86400.0;
}

QString numero(double v)
{
    return QString::number(v, 'f', 10);
}

struct Mes {
    int mes, ultimo;
};
constexpr Mes kMeses[] = {{2, 28}, {3, 31}, {4, 30}};

class CalculoOficinaPeriodos : public CalculoOficinaRun {
protected:
    // A work order of a contact of its own (1000 + number) whose consultant is
    // `consultor` (71: user 900001, 72: user 900002), its internal kind ended
    // at `interno` and its external kind at `externo` (0: not in the order),
    // paid in a form that counts.
    void ordem(int nroOs, int consultor, double interno, double externo)
    {
        const int contato = 1000 + nroOs;
        auto data = [](double d) { return d == 0 ? QStringLiteral("NULL") : numero(d); };
        executa({
            QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, %1, 970001)")
                .arg(contato),
            QStringLiteral("INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, VENDEDOR) VALUES "
                           "(7, 7, %1, 10, %2)")
                .arg(contato)
                .arg(consultor),
            QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, SITUACAO_OS, "
                           "SERVICO_INTERNO, SERVICO_EXTERNO, DTA_FIM_INTERNO, DTA_FIM_EXTERNO) VALUES "
                           "(7, 7, %1, %2, 1, 5, %3, %4, %5, %6)")
                .arg(nroOs)
                .arg(contato)
                .arg(interno == 0 ? 0 : 9)
                .arg(externo == 0 ? 0 : 9)
                .arg(data(interno), data(externo)),
            QStringLiteral("INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, %1, 1)")
                .arg(nroOs),
        });
    }

    // One unit of service S1 by mechanic 81 on kind `tipo` ("INT", "EXT").
    void servico(int nroOs, int ordemLinha, const char* tipo, double valor)
    {
        executa({QStringLiteral("INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, "
                                "TIPO_SERVICO, MECANICO, QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, "
                                "VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, %2, %3, 'S1', '%4', 81, 1, %5, 'N', 0, 0)")
                     .arg(nroOs)
                     .arg(ordemLinha)
                     .arg(1000 + nroOs)
                     .arg(QString::fromLatin1(tipo))
                     .arg(numero(valor))});
    }

    // A line of part 5001: `qtd` units of `unitario`, `devolvida` of them
    // returned to stock, its discount and franchise discount.
    void peca(int nroOs, int ordemLinha, const char* tipo, double qtd, double devolvida, double unitario,
              double desconto = 0, double descontoFranquia = 0)
    {
        executa({QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, "
                                "NRO_LANCAMENTO, ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, QTD_DEVOLVIDA, VAL_UNITARIO, "
                                "SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, %2, %3, 1, %2, 5001, "
                                "'%4', %5, %6, %7, 'N', %8, %9)")
                     .arg(nroOs)
                     .arg(ordemLinha)
                     .arg(1000 + nroOs)
                     .arg(QString::fromLatin1(tipo))
                     .arg(numero(qtd), numero(devolvida), numero(unitario), numero(desconto), numero(descontoFranquia))});
    }

    // An item of part 5001 on invoice `nota`: quantity, unit price, PIS, COFINS.
    QString itemNota(int nota, double qtd, double unitario, double pis, double cofins)
    {
        return QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                              "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, "
                              "VAL_PIS, VAL_COFINS, VAL_ICMS, VAL_IPI) VALUES (7, 7, %1, 'U', 'O01', 1, 1, 5001, %2, %3, "
                              "%4, %5, 0, 0)")
            .arg(nota)
            .arg(numero(qtd), numero(unitario), numero(pis), numero(cofins));
    }

    RunResult calculaMes(int mes, int ultimo, const QString& atribuicoes)
    {
        motor->inputs.dataIni = int(EncodeDate(2026, mes, 1));
        motor->inputs.dataFim = int(EncodeDate(2026, mes, ultimo));
        return calcula(atribuicoes);
    }
};

}  // namespace

TEST_F(CalculoOficinaPeriodos, WorkOrderClosedLateOnTheLastDayCountsInThatMonth)
{
    // Work order 521 of consultant 71 (900001): internal and franchise ended
    // on 30/04 at 18:00. Services 500.00 (mechanic 81), one part of 100.00,
    // franchise 80.00 wholly on services. Its service invoice 821 has PIS
    // 5.00; its parts invoice 822 bills the part with PIS 1.65 and COFINS
    // 7.00.
    ordem(521, 71, instante(4, 30, 18), 0);
    executa({QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET DTA_FIM_FRANQUIA = %1, SITUACAO_FRANQUIA = 9, VAL_FRANQUIA "
                            "= 80, DESCONTO_FRANQUIA = 0, VAL_FRANQUIA_PECAS = 0, VAL_FRANQUIA_SERVICOS = 80 WHERE "
                            "NRO_OS = 521")
                 .arg(numero(instante(4, 30, 18)))});
    servico(521, 1, "INT", 500);
    peca(521, 1, "INT", 1, 0, 100);
    executa({nota(821, 521, 1521, 500, 0), nota(822, 521, 1521, 0, 100), itemNota(822, 1, 100, 1.65, 7),
             "INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, MECANICO, VAL_PIS, VAL_COFINS) VALUES "
             "(7, 7, 821, 'U', 'O01', 1, 1, 'S1', 81, 5, 0)"});
    struct Caso {
        const char* regra;
        double servicos, pecas, franquia, comissao;
    } casos[] = {
        // 2 % of the total: 500.00 -> 10.00 and 100.00 -> 2.00; the
        // franchise earns nothing.
        {"PER_COMISSAO_TOTAL = 2", 500, 100, 80, 12},
        // The invoices' taxes, read through the work orders of the period:
        // 500.00 - 5.00 = 495.00 -> 9.90; 100.00 - 1.65 - 7.00 = 91.35 ->
        // 1.827 -> 1.83.
        {"PER_COMISSAO_TOTAL = 2, IMPOSTOS_SERVICOS = '100000', IMPOSTOS_PECAS = '11000'", 495, 91.35, 80, 11.73},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        const RunResult abril = calculaMes(4, 30, QString::fromLatin1(c.regra));
        ASSERT_TRUE(abril.ok()) << abril.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), c.servicos);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PECAS"), c.pecas);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), c.franquia);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao);
        // Not again in May.
        const RunResult maio = calculaMes(5, 31, QString::fromLatin1(c.regra));
        ASSERT_TRUE(maio.ok()) << maio.message.toStdString();
        EXPECT_TRUE(std::isnan(total(900001, "TOTAL_VENDAS")));
    }
}

TEST_F(CalculoOficinaPeriodos, PartLineCountsTheUnitsItKept)
{
    // Work order 522 of 900001, internal, ended 15/04: line 1 of part 5001,
    // 3 x 100.00 with one unit returned to stock, discount 30.00 of which
    // franchise 15.00; line 2, 1 x 100.00 wholly returned. The two units
    // kept: 200.00, discount 30.00 x 2/3 = 20.00, franchise discount 15.00 x
    // 2/3 = 10.00. Invoice 823 bills the two units kept (PIS 6.00).
    ordem(522, 71, instante(4, 15, 12), 0);
    peca(522, 1, "INT", 3, 1, 100, 30, 15);
    peca(522, 2, "INT", 1, 1, 100);
    executa({nota(823, 522, 1522, 0, 200), itemNota(823, 2, 100, 6, 0)});
    struct Caso {
        const char* regra;
        double pecas, comissao;
    } casos[] = {
        // 200.00 - 20.00 = 180.00 -> 2 % = 3.60.
        {"NAO_SUBTRAIR_FRANQUIA = 'N'", 180, 3.60},
        // The franchise discount stays in the value: 200.00 - (20.00 - 10.00)
        // = 190.00 -> 3.80.
        {"NAO_SUBTRAIR_FRANQUIA = 'S'", 190, 3.80},
        // The invoice item's PIS goes to the units kept, all on line 1:
        // 180.00 - 6.00 = 174.00 -> 3.48.
        {"NAO_SUBTRAIR_FRANQUIA = 'N', IMPOSTOS_PECAS = '10000'", 174, 3.48},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        const RunResult r = calculaMes(4, 30,
                                       QStringLiteral("TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '10', APLICAR_SOBRE "
                                                      "= 'P', PER_COMISSAO_PECA = 2, ") +
                                           QString::fromLatin1(c.regra));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PECAS"), c.pecas);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao);
        EXPECT_EQ(detalhes("VP", 522).size(), 1);
    }
}

TEST_F(CalculoOficinaPeriodos, EachWorkOrderOfAKindIsCreditedOnceAcrossMonths)
{
    // Two rules of the scheme: 9051 internal work orders, parts and services;
    // 9052 external ones, services only; both 2 % of the total. The work
    // orders (consultant 71 = 900001, 72 = 900002; no discount, no tax):
    //   531  71  internal 31/01 23:59:59  service 111.11           before February: none
    //   532  71  internal 01/02 00:00:00  service 200.00, part 50.00
    //   533  72  internal 28/02 23:59:59  service 100.00, part 3 x 100.00 of which 1 returned: 200.00
    //   534  71  external 01/03 00:00:00  service 300.00
    //   535  72  internal 31/03 23:59:59  service 60.00, part 2 x 40.00 wholly returned: no parts row
    //   536  71  external 30/04 23:59:59  service 70.00
    //   537  71  internal 01/05 00:00:00  service 999.00            after April: none
    //   538  72  internal 15/02 12:00 (service 10.00), external 02/04 08:00 (service 20.00)
    // and the fixture's 501 (71, internal 10/03: services 1,000.00, parts
    // 500.00) and 502 (72, external 12/03: services 100.00 less 10.00).
    ordem(531, 71, instante(1, 31, 23, 59, 59), 0);
    servico(531, 1, "INT", 111.11);
    ordem(532, 71, instante(2, 1), 0);
    servico(532, 1, "INT", 200);
    peca(532, 1, "INT", 1, 0, 50);
    ordem(533, 72, instante(2, 28, 23, 59, 59), 0);
    servico(533, 1, "INT", 100);
    peca(533, 1, "INT", 3, 1, 100);
    ordem(534, 71, 0, instante(3, 1));
    servico(534, 1, "EXT", 300);
    ordem(535, 72, instante(3, 31, 23, 59, 59), 0);
    servico(535, 1, "INT", 60);
    peca(535, 1, "INT", 2, 2, 40);
    ordem(536, 71, 0, instante(4, 30, 23, 59, 59));
    servico(536, 1, "EXT", 70);
    ordem(537, 71, instante(5, 1), 0);
    servico(537, 1, "INT", 999);
    ordem(538, 72, instante(2, 15, 12), instante(4, 2, 8));
    servico(538, 1, "INT", 10);
    servico(538, 2, "EXT", 20);
    executa({"INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9052, "
             "'REGRA OFICINA EXTERNA', 'O', 'S', 'OF02')",
             "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 951, 9052)",
             "INSERT INTO MCC_REGRA_OFICINA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_OS, CONSIDERAR_PECA_SERVICO, "
             "TIPO_COMISSAO, NAO_SUBTRAIR_FRANQUIA, APLICAR_SOBRE, PER_COMISSAO_TOTAL) VALUES (9052, '7.7', 'I', "
             "'10000', '01', 'C', 'N', 'T', 2)"});

    // Rule, work order, pass, credited user: the month and the base.
    const std::map<QString, Credito> esperados = {
        {"9051 532 VS 900001", {2, 200}}, {"9051 532 VP 900001", {2, 50}},   {"9051 533 VS 900002", {2, 100}},
        {"9051 533 VP 900002", {2, 200}}, {"9051 538 VS 900002", {2, 10}},   {"9051 501 VS 900001", {3, 1000}},
        {"9051 501 VP 900001", {3, 500}}, {"9051 535 VS 900002", {3, 60}},   {"9052 534 VS 900001", {3, 300}},
        {"9052 502 VS 900002", {3, 90}},  {"9052 536 VS 900001", {4, 70}},   {"9052 538 VS 900002", {4, 20}},
    };
    // Each rule's base: 9051 250.00 + 310.00 + 1,500.00 + 60.00 = 2,120.00;
    // 9052 300.00 + 90.00 + 70.00 + 20.00 = 480.00. Every salesperson's
    // monthly total is a whole number of units, so 2 % of each is exact and
    // the rule's commission over the months is 2 % of its base.
    const std::map<int, double> basesRegra = {{9051, 2120}, {9052, 480}};

    calculo::Creditos creditados;
    std::map<int, double> vendas, comissoes;
    for (const Mes& m : kMeses) {
        SCOPED_TRACE(m.mes);
        const RunResult r = calculaMes(m.mes, m.ultimo,
                                       QStringLiteral("TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '11', "
                                                      "PER_COMISSAO_TOTAL = 2"));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        TClientDataSet& d = motor->cdsAnaliticoOficina;
        for (d.First(); !d.Eof(); d.Next()) {
            auto t = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsString(); };
            creditados.insert({t("COD_REGRA") + u' ' + t("NRO_OS") + u' ' + t("TIPO_VENDA") + u' ' + t("VENDEDOR"),
                               {m.mes, d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat()}});
        }
        TClientDataSet& linhasRegra = motor->cdsRegraComissao;
        for (linhasRegra.First(); !linhasRegra.Eof(); linhasRegra.Next()) {
            const int codRegra = linhasRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
            vendas[codRegra] += linhasRegra.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat();
            comissoes[codRegra] += linhasRegra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat();
        }
    }

    // Every work order of a kind in one month only, its own, with its base;
    // none outside the three months, none wholly returned.
    calculo::confereUmaVez(creditados, esperados);
    for (const auto& [codRegra, base] : basesRegra) {
        SCOPED_TRACE(codRegra);
        EXPECT_NEAR(vendas[codRegra], base, 0.001);
        EXPECT_NEAR(comissoes[codRegra], base * 0.02, 0.001);
    }
}

TEST_F(CalculoOficinaPeriodos, FranchiseKeptInTheLinesCountsOnceWhicheverMonthItCloses)
{
    // Work order 541 of consultant 71 (900001): one service line of mechanic
    // 81 (900001), 1,000.00 with a discount of 200.00, all of it the
    // franchise's; the franchise 200.00, wholly on services; its invoice 841
    // gives mechanic 81 the 200.00 of franchise discount. The rules: internal
    // and franchise, services only, the franchise not subtracted, services
    // 10 % over franchise + services. The line keeps the franchise in its
    // 1,000.00 -> 100.00; the franchise adds only what it is beyond that,
    // 200.00 - 200.00 = 0.00, in whichever month it closes.
    // March also holds the fixture's 501 (internal and franchise 10/03):
    //   mechanic rule: 81's lines 800.00 + invoice 801's franchise discount
    //   30.00 -> 83.00;
    //   consultant rule: lines 1,000.00 + franchise services 150.00 -> 115.00.
    ordem(541, 71, 0, 0);
    executa({"INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
             "QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, 541, 1, 1541, 'S1', "
             "'INT', 81, 1, 1000, 'N', 200, 200)",
             nota(841, 541, 1541, 1000, 0),
             "INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, MECANICO, VAL_SERVICO, VAL_DESCONTO_FRANQUIA) VALUES "
             "(7, 7, 841, 'U', 'O01', 1, 1, 'S1', 81, 1000, 200)"});
    const QString mecanico = QStringLiteral("TIPO_COMISSAO = 'M'");
    const QString consultor = QStringLiteral("TIPO_COMISSAO = 'C'");
    const double fev = instante(2, 28, 23), mar = instante(3, 3, 9);
    struct NoMes {
        QStringList servicos, franquias;  // detail rows of 541
        double comissao;                  // 900001's commission, NAN: no rule row
    };
    struct Caso {
        const char* nome;
        const QString& regra;
        double interno, franquia;
        NoMes fevereiro, marco;
    } casos[] = {
        // Internal 28/02, franchise 03/03: February 100.00; March adds
        // nothing for 541 (it paid 20.00 on the franchise again).
        {"mecanico, franquia no mes seguinte", mecanico, fev, mar, {{"900001 1000.00 0.00"}, {}, 100.00}, {{}, {}, 83.00}},
        // The other way round: the franchise's month pays nothing of 541 (it
        // paid 20.00), the services' month 100.00 + 83.00.
        {"mecanico, franquia no mes anterior", mecanico, mar, fev, {{}, {}, NAN}, {{"900001 1000.00 0.00"}, {}, 183.00}},
        {"mecanico, no mesmo mes", mecanico, mar, mar, {{}, {}, NAN}, {{"900001 1000.00 0.00"}, {}, 183.00}},
        // The consultant's franchise pass took the whole 200.00 again:
        // 100.00 + 115.00 + 20.00 = 235.00 where 215.00 is due.
        {"consultor, no mesmo mes", consultor, mar, mar, {{}, {}, NAN},
         {{"900001 1000.00 0.00"}, {"900001 0.00 0.00"}, 215.00}},
        {"consultor, franquia no mes seguinte", consultor, fev, mar, {{"900001 1000.00 0.00"}, {}, 100.00},
         {{}, {"900001 0.00 0.00"}, 115.00}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET SERVICO_INTERNO = 9, DTA_FIM_INTERNO = %1, "
                                "DTA_FIM_FRANQUIA = %2, SITUACAO_FRANQUIA = 9, VAL_FRANQUIA = 200, DESCONTO_FRANQUIA = 0, "
                                "VAL_FRANQUIA_PECAS = 0, VAL_FRANQUIA_SERVICOS = 200 WHERE NRO_OS = 541")
                     .arg(numero(c.interno), numero(c.franquia))});
        const std::pair<int, const NoMes*> meses[] = {{2, &c.fevereiro}, {3, &c.marco}};
        for (const auto& [mes, esperado] : meses) {
            SCOPED_TRACE(mes);
            const RunResult r = calculaMes(mes, mes == 2 ? 28 : 31,
                                           c.regra + QStringLiteral(", TIPO_OS = '01001', NAO_SUBTRAIR_FRANQUIA = 'S', "
                                                                    "CONSIDERAR_PECA_SERVICO = '01', APLICAR_SOBRE = "
                                                                    "'S', PER_COMISSAO_SERVICO = 10"));
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_EQ(detalhes("VS", 541), esperado->servicos);
            EXPECT_EQ(detalhes("VF", 541), esperado->franquias);
            const double comissao = total(900001, "TOTAL_COMISSAO");
            if (std::isnan(esperado->comissao))
                EXPECT_TRUE(std::isnan(comissao)) << comissao;
            else
                EXPECT_DOUBLE_EQ(comissao, esperado->comissao);
        }
    }
}

namespace {

// Work orders 551 and 552 of one contact, 1551 (consultant 72 = user 900002):
// 551 internal, ended 14/03; 552 internal, ended at `fim552`. Invoice 851 of
// the contact names 551 in its header; OFI_FICHA_MOVIMENTO ties it to both.
class CalculoOficinaNotaDeDuasOrdens : public CalculoOficinaPeriodos {
protected:
    void duasOrdens(double fim552, double servicos, double mercadoria)
    {
        ordem(551, 72, instante(3, 14, 10), 0);
        executa({QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, "
                                "SITUACAO_OS, SERVICO_INTERNO, DTA_FIM_INTERNO) VALUES (7, 7, 552, 1551, 1, 5, 9, %1)")
                     .arg(numero(fim552)),
                 "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 552, 1)",
                 nota(851, 551, 1551, servicos, mercadoria),
                 "INSERT INTO OFI_FICHA_MOVIMENTO (EMPRESA, REVENDA, NRO_OS, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                 "TIPO_TRANSACAO, CONTADOR) VALUES (7, 7, 551, 851, 'U', 'O01', 1), (7, 7, 552, 851, 'U', 'O01', 1)"});
    }

    // Runs March and April under `regra`; the detail rows of `tipoVenda` for
    // each work order in each month ("month work-order salesperson value
    // taxes"), sorted.
    QStringList meses(const QString& regra, const char* tipoVenda)
    {
        QStringList linhas;
        for (const auto& [mes, ultimo] : {std::pair{3, 31}, std::pair{4, 30}}) {
            const RunResult r = calculaMes(mes, ultimo, regra);
            EXPECT_TRUE(r.ok()) << r.message.toStdString();
            for (const int os : {551, 552})
                for (const QString& l : detalhes(tipoVenda, os))
                    linhas << QStringLiteral("%1 %2 ").arg(mes).arg(os) + l;
        }
        linhas.sort();
        return linhas;
    }
};

}  // namespace

TEST_F(CalculoOficinaNotaDeDuasOrdens, PartsOfEveryWorkOrderTheInvoiceBillsTakeTheirItemsTaxes)
{
    // PIS taken off; internal work orders, parts only.
    struct Caso {
        const char* nome;
        double fim552;
        QStringList linhas551, linhas552, itens;  // part lines (quantity, unit price) and invoice items
        QStringList esperado;
    } casos[] = {
        // 551: 1 x 100.00, its item PIS 1.65 -> 98.35; 552: 1 x 200.00, its
        // item PIS 3.30 -> 196.70 (before, 552 met no invoice and counted
        // nothing: 98.35 where 295.05 is due).
        {"cada peca no seu item", instante(3, 20, 16), {"1, 100"}, {"1, 200"}, {"1, 1, 100, 1.65", "2, 1, 200, 3.30"},
         {"3 551 900002 98.35 1.65", "3 552 900002 196.70 3.30"}},
        // The same, 552 ended on 02/04: April counts it, through the invoice
        // whose header names a work order of March.
        {"segunda ordem no mes seguinte", instante(4, 2, 8), {"1, 100"}, {"1, 200"}, {"1, 1, 100, 1.65", "2, 1, 200, 3.30"},
         {"3 551 900002 98.35 1.65", "4 552 900002 196.70 3.30"}},
        // One item of two units at 100.00 bills a unit on each work order:
        // its PIS 3.30 is shared by units, 1.65 each, also when the work
        // orders end in different months (not 3.30 in each).
        {"um item das duas ordens", instante(4, 2, 8), {"1, 100"}, {"1, 100"}, {"1, 2, 100, 3.30"},
         {"3 551 900002 98.35 1.65", "4 552 900002 98.35 1.65"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({"DELETE FROM OFI_ORDEM_SERVICO WHERE NRO_OS IN (551, 552)", "DELETE FROM OFI_PECA_OS WHERE NRO_OS IN (551, 552)",
                 "DELETE FROM OFI_FORMA_PAGAMENTO_OS WHERE NRO_OS IN (551, 552)",
                 "DELETE FROM CAC_CONTATO WHERE CONTATO = 1551", "DELETE FROM OFI_ATENDIMENTO WHERE CONTATO = 1551",
                 "DELETE FROM FAT_MOVIMENTO_CAPA WHERE NUMERO_NOTA_FISCAL = 851",
                 "DELETE FROM FAT_MOVIMENTO_ITEM WHERE NUMERO_NOTA_FISCAL = 851",
                 "DELETE FROM OFI_FICHA_MOVIMENTO WHERE NUMERO_NOTA_FISCAL = 851"});
        duasOrdens(c.fim552, 0, 300);
        int lancamento = 0;
        for (const auto& [os, linhas] : {std::pair{551, c.linhas551}, std::pair{552, c.linhas552}})
            for (const QString& l : linhas)
                executa({QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, "
                                        "NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, "
                                        "VAL_UNITARIO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, "
                                        "%2, 1551, 1, %2, 5001, 'INT', %3, 'N', 0, 0)")
                             .arg(os)
                             .arg(++lancamento)
                             .arg(l)});
        for (const QString& item : c.itens)
            executa({QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                    "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
                                    "VAL_UNITARIO_ITEM_4CASAS, VAL_PIS) VALUES (7, 7, 851, 'U', 'O01', 1, %1)")
                         .arg(item.section(u',', 0, 0) + QStringLiteral(", 5001,") + item.section(u',', 1))});
        EXPECT_EQ(meses(QStringLiteral("TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '10', APLICAR_SOBRE = 'P', "
                                       "PER_COMISSAO_PECA = 2, IMPOSTOS_PECAS = '10000'"),
                        "VP"),
                  c.esperado);
    }
}

TEST_F(CalculoOficinaNotaDeDuasOrdens, ServiceTaxesAreSharedAmongTheLinesOfEveryWorkOrderTheInvoiceBills)
{
    // Mechanic rule, internal work orders, services only, ISSQN taken off.
    // 551: a line of 1,000.00 by mechanic 81 (900001); 552: a line by
    // mechanic 82 (900002). Invoice 851's service lines carry the ISSQN.
    struct Caso {
        const char* nome;
        double fim552, valor552;
        QStringList issqn;  // the invoice's service lines: line, mechanic, ISSQN
        QStringList esperado;
    } casos[] = {
        // Each mechanic's 50.00 off his own lines: 950.00 each (before, 81
        // was charged both, 900.00, and 82 none, 1,000.00).
        {"um imposto por mecanico", instante(3, 20, 16), 1000, {"1, 81, 50", "2, 82, 50"},
         {"3 551 900001 950.00 50.00", "3 552 900002 950.00 50.00"}},
        {"segunda ordem no mes seguinte", instante(4, 2, 8), 1000, {"1, 81, 50", "2, 82, 50"},
         {"3 551 900001 950.00 50.00", "4 552 900002 950.00 50.00"}},
        // 100.00 naming no mechanic, shared by value among the invoice's
        // lines: 1,000.00 x 100.00 / 4,000.00 = 25.00 and 3,000.00 x 100.00 /
        // 4,000.00 = 75.00, whichever month each work order ends in.
        {"imposto sem mecanico", instante(4, 2, 8), 3000, {"1, NULL, 100"},
         {"3 551 900001 975.00 25.00", "4 552 900002 2925.00 75.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({"DELETE FROM OFI_ORDEM_SERVICO WHERE NRO_OS IN (551, 552)", "DELETE FROM OFI_SERVICO_OS WHERE NRO_OS IN (551, 552)",
                 "DELETE FROM OFI_FORMA_PAGAMENTO_OS WHERE NRO_OS IN (551, 552)",
                 "DELETE FROM CAC_CONTATO WHERE CONTATO = 1551", "DELETE FROM OFI_ATENDIMENTO WHERE CONTATO = 1551",
                 "DELETE FROM FAT_MOVIMENTO_CAPA WHERE NUMERO_NOTA_FISCAL = 851",
                 "DELETE FROM FAT_MOVIMENTO_SERVICO WHERE NUMERO_NOTA_FISCAL = 851",
                 "DELETE FROM OFI_FICHA_MOVIMENTO WHERE NUMERO_NOTA_FISCAL = 851"});
        duasOrdens(c.fim552, 1000 + c.valor552, 0);
        executa({QStringLiteral("INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, "
                                "TIPO_SERVICO, MECANICO, QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, "
                                "VAL_DESCONTO_FRANQUIA) VALUES (7, 7, 551, 1, 1551, 'S1', 'INT', 81, 1, 1000, 'N', 0, 0), "
                                "(7, 7, 552, 1, 1551, 'S1', 'INT', 82, 1, %1, 'N', 0, 0)")
                     .arg(numero(c.valor552)),
                 QStringLiteral("INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, MECANICO, VAL_ISSQN) VALUES (7, 7, 851, "
                                "'U', 'O01', 1, %1)")
                     .arg(c.issqn.join(QStringLiteral("), (7, 7, 851, 'U', 'O01', 1, ")))});
        EXPECT_EQ(meses(QStringLiteral("TIPO_COMISSAO = 'M', TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '01', "
                                       "APLICAR_SOBRE = 'S', PER_COMISSAO_SERVICO = 10, IMPOSTOS_SERVICOS = '001000'"),
                        "VS"),
                  c.esperado);
    }
}
