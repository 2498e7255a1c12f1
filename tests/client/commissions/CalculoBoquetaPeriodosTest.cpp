// The counter calculator month after month: a work order is in the month of
// the day its kind ended, whatever the time of day; a part line that records
// its returned units counts the units it kept once; over consecutive months
// every packing list is credited once, by the rules that select it, and a
// return list takes back only what its own sale list gave. Every value worked
// out by hand from the work orders below and those of CalculoBoquetaFixture.h.
#include <map>

#include "tests/client/commissions/CalculoBoquetaFixture.h"
#include "tests/client/commissions/CreditosPorMes.h"

using commissions::RunResult;
using namespace calculo;

namespace {

const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");

double instante(int mes, int d, int h = 0, int m = 0, int s = 0)
{
    return EncodeDate(2026, mes, d) + (h * 3600 + m * 60 + s) / 86400.0;
}

class CalculoBoquetaPeriodos : public CalculoBoquetaBase {
protected:
    // Runs scheme 911 over the month.
    void executa(int mes, int ultimo)
    {
        motor->inputs.dataIni = int(EncodeDate(2026, mes, 1));
        motor->inputs.dataFim = int(EncodeDate(2026, mes, ultimo));
        Marca({911});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }

    // A total of rule 9105's row of the salesperson; NAN without a row.
    double total(int vendedor, const char* campo)
    {
        const QVariant v = Valor(motor->cdsRegraComissao, kRegra, {7, 7, 911, vendedor, 9105}, QString::fromLatin1(campo));
        return v.typeId() == QMetaType::QString ? NAN : v.toDouble();
    }

    // The detail rows of work order `os`, "salesperson sale net" each, sorted
    // and joined by " | ".
    std::string linhas(int os)
    {
        TClientDataSet& d = motor->cdsAnaliticoBoqueta;
        QStringList l;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("NRO_OS")).AsInteger() == os)
                l << d.FieldByName(QStringLiteral("VENDEDOR")).AsString() + u' ' +
                         QString::number(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 'f', 2) + u' ' +
                         QString::number(d.FieldByName(QStringLiteral("VAL_LIQUIDO")).AsFloat(), 'f', 2);
        l.sort();
        return l.join(QStringLiteral(" | ")).toStdString();
    }
};

}  // namespace

TEST_F(CalculoBoquetaPeriodos, WorkOrderClosedLateOnTheLastDayCountsInThatMonth)
{
    // OS 7, internal, ended 31/03 at 18:00: item 501 1 x 100.00 on a sale
    // list of 900003. Internal only, the discount not taken off, 2 % fixed.
    ordem(7, instante(3, 31, 18), 0, 5);
    linha(7, 1, 501, "INT", 1, 0, 100, 0, 0);
    lista(7, 501, 900003, "V");
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'0100', 'N', 'N', 'I', 2"));
    // March: OS 4's 100.00 and OS 7's 100.00 = 200.00 -> 4.00.
    executa(3, 31);
    EXPECT_DOUBLE_EQ(total(900003, "TOTAL_PECAS"), 200);
    EXPECT_DOUBLE_EQ(total(900003, "TOTAL_COMISSAO"), 4);
    EXPECT_EQ(linhas(7), "900003 100.00 100.00");
    // April holds only OS 6 (900001's 888.00).
    executa(4, 30);
    EXPECT_TRUE(std::isnan(total(900003, "TOTAL_PECAS")));
    EXPECT_EQ(linhas(7), "");
}

TEST_F(CalculoBoquetaPeriodos, ReturnListTakesBackNothingTheLineShowsReturned)
{
    // OS 7, internal, ended 25/03: item 501 3 x 100.00 with one unit returned
    // to stock, handed out on a sale list of 900003 and given back on a
    // return list of 900003: the two units kept, 200.00, count once.
    // Internal only, the discount not taken off, 2 % fixed.
    ordem(7, dia(25), 0, 5);
    linha(7, 1, 501, "INT", 3, 1, 100, 0, 0);
    lista(7, 501, 900003, "V");
    lista(7, 501, 900003, "D");
    struct Caso {
        const char* incidencia;
        double pecas3, comissao3;
        const char* linhas;  // OS 7's detail rows
    } casos[] = {
        // 900003: OS 4's 100.00 + 200.00 = 300.00 -> 6.00; no return row.
        {"I", 300, 6, "900003 200.00 200.00"},
        // The team: 900001 300.00 (OS 1), 900002 1,000.00 (OS 2), 900003
        // 100.00 (OS 4) and OS 7's 200.00 = 1,600.00 -> 32.00, OS 7 once for
        // each member.
        {"D", 1600, 32, "900001 200.00 200.00 | 900002 200.00 200.00 | 900003 200.00 200.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.incidencia);
        regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
              QStringLiteral("'0100', 'N', 'N', '%1', 2").arg(QString::fromLatin1(c.incidencia)));
        executa(3, 31);
        EXPECT_DOUBLE_EQ(total(900003, "TOTAL_PECAS"), c.pecas3);
        EXPECT_DOUBLE_EQ(total(900003, "TOTAL_COMISSAO"), c.comissao3);
        EXPECT_EQ(linhas(7), c.linhas);
    }
}

TEST_F(CalculoBoquetaPeriodos, EachPackingListIsCreditedOnceAcrossMonths)
{
    // Two rules of the scheme, both 2 % fixed, the discount not taken off:
    // 9105 internal work orders, 9106 external ones. Besides the fixture's
    // work orders (OS 1 to 4 in March, OS 6 on 01/04, OS 5 cancelled):
    //   OS 10 internal 31/03 23:59:59: item 501 3 x 100.00, 1 returned to
    //         stock; sale and return lists of 900003: 200.00 once
    //   OS 11 internal 01/02 00:00:00: item 502 1 x 80.00, sale list of 900001
    //   OS 12 internal 28/02 23:59:59: item 501 1 x 60.00, sale and return
    //         lists of 900002: returned whole, nets to nothing
    //   OS 13 external 01/03 00:00:00: item 502 2 x 25.00, sale list of 900001
    //   OS 14 external 30/04 23:59:59: item 502 1 x 45.00, sale list of 900003
    //   OS 15 internal 31/01 23:59:59 and OS 16 external 01/05 00:00:00:
    //         outside the three months
    ordem(10, instante(3, 31, 23, 59, 59), 0, 5);
    linha(10, 1, 501, "INT", 3, 1, 100, 0, 0);
    lista(10, 501, 900003, "V");
    lista(10, 501, 900003, "D");
    ordem(11, instante(2, 1), 0, 5);
    linha(11, 1, 502, "INT", 1, 0, 80, 0, 0);
    lista(11, 502, 900001, "V");
    ordem(12, instante(2, 28, 23, 59, 59), 0, 5);
    linha(12, 1, 501, "INT", 1, 0, 60, 0, 0);
    lista(12, 501, 900002, "V");
    lista(12, 501, 900002, "D");
    ordem(13, 0, instante(3, 1), 5);
    linha(13, 1, 502, "EXT", 2, 0, 25, 0, 0);
    lista(13, 502, 900001, "V");
    ordem(14, 0, instante(4, 30, 23, 59, 59), 5);
    linha(14, 1, 502, "EXT", 1, 0, 45, 0, 0);
    lista(14, 502, 900003, "V");
    ordem(15, instante(1, 31, 23, 59, 59), 0, 5);
    linha(15, 1, 501, "INT", 1, 0, 11, 0, 0);
    lista(15, 501, 900001, "V");
    ordem(16, 0, instante(5, 1), 5);
    linha(16, 1, 502, "EXT", 1, 0, 16, 0, 0);
    lista(16, 502, 900001, "V");
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'0100', 'N', 'N', 'I', 2"));
    regraExterna();

    // Rule, work order and kind, list type, requester: the month and the
    // value (a return list's negative).
    const std::map<QString, Credito> esperadas = {
        {"9105 1I V 900001", {3, 500}},  {"9105 1I D 900001", {3, -200}}, {"9105 2I V 900002", {3, 1000}},
        {"9105 4I V 900003", {3, 100}},  {"9105 6I V 900001", {4, 888}},  {"9105 10I V 900003", {3, 200}},
        {"9105 11I V 900001", {2, 80}},  {"9105 12I V 900002", {2, 60}},  {"9105 12I D 900002", {2, -60}},
        {"9106 3E V 900002", {3, 1000}}, {"9106 4E V 900003", {3, 50}},   {"9106 13E V 900001", {3, 50}},
        {"9106 14E V 900003", {4, 45}},
    };
    // Each rule's base: 9105 300.00 + 1,000.00 + 100.00 + 888.00 + 200.00 +
    // 80.00 + 0 = 2,568.00; 9106 1,000.00 + 50.00 + 50.00 + 45.00 =
    // 1,145.00. Every monthly total is whole, so 2 % of each is exact and the
    // rule's commission over the months is 2 % of its base: 51.36 and 22.90.
    const std::map<int, double> basesRegra = {{9105, 2568}, {9106, 1145}};

    Creditos creditadas;
    std::map<int, double> pecas, comissoes;
    const struct {
        int mes, ultimo;
    } meses[] = {{2, 28}, {3, 31}, {4, 30}};
    for (const auto& m : meses) {
        SCOPED_TRACE(m.mes);
        executa(m.mes, m.ultimo);
        TClientDataSet& d = motor->cdsAnaliticoBoqueta;
        for (d.First(); !d.Eof(); d.Next()) {
            auto t = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsString(); };
            const double valor = d.FieldByName(QStringLiteral("VAL_LIQUIDO")).AsFloat();
            creditadas.insert({t("COD_REGRA") + u' ' + t("NRO_OS") + t("TIPO_SERVICO") +
                                   (valor < 0 ? QStringLiteral(" D ") : QStringLiteral(" V ")) + t("VENDEDOR"),
                               {m.mes, valor}});
        }
        TClientDataSet& linhasRegra = motor->cdsRegraComissao;
        for (linhasRegra.First(); !linhasRegra.Eof(); linhasRegra.Next()) {
            const int codRegra = linhasRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
            pecas[codRegra] += linhasRegra.FieldByName(QStringLiteral("TOTAL_PECAS")).AsFloat();
            comissoes[codRegra] += linhasRegra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat();
        }
        if (m.mes == 2) {
            // 900002's only list of February was returned whole: nothing
            // earned.
            EXPECT_DOUBLE_EQ(total(900002, "TOTAL_PECAS"), 0);
            EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 0);
        }
    }

    // Each list in one month, its own, once; none outside the three months;
    // a return list only beside its own sale list, under the same rule, and
    // never taking back more than it gave.
    confereUmaVez(creditadas, esperadas);
    for (const auto& [chave, lista] : esperadas) {
        if (lista.valor >= 0)
            continue;
        SCOPED_TRACE(chave.toStdString());
        const auto venda = creditadas.find(QString(chave).replace(QStringLiteral(" D "), QStringLiteral(" V ")));
        ASSERT_NE(venda, creditadas.end());
        EXPECT_EQ(venda->second.mes, lista.mes);
        EXPECT_GE(venda->second.valor + lista.valor, 0);
    }
    for (const auto& [codRegra, base] : basesRegra) {
        SCOPED_TRACE(codRegra);
        EXPECT_NEAR(pecas[codRegra], base, 0.001);
        EXPECT_NEAR(comissoes[codRegra], base * 0.02, 0.001);
    }
}
