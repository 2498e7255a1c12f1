// The scheduling calculator month after month: over February, March and
// April every contact is counted once and every work order's value credited
// once, by the rule whose initiative selects the contact, in the month its
// date falls on (by service type, each type's value in the month the type
// ended, the contact in the month its first type ended). Every value worked
// out by hand from the contacts below and those of
// CalculoAgendamentoFixture.h.
#include <map>

#include "tests/client/commissions/CalculoAgendamentoFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

double instante(int mes, int d, int h = 0, int m = 0, int s = 0)
{
    return EncodeDate(2026, mes, d) + (h * 3600 + m * 60 + s) / 86400.0;
}

// A contact's credit in one month: the month and the value.
struct Credito {
    int mes;
    double valor;
    bool operator<(const Credito& o) const { return mes < o.mes || (mes == o.mes && valor < o.valor); }
    bool operator==(const Credito& o) const { return mes == o.mes && valor == o.valor; }
};

void PrintTo(const Credito& c, std::ostream* os)
{
    *os << c.mes << ':' << c.valor;
}

class CalculoAgendamentoPeriodos : public CalculoAgendamentoBase {
protected:
    // Contacts of origin "O" or "R" (client 970001, attendance "AE"), each
    // with its work order of category 1 whose kinds end as given (kSemData:
    // not in the order); one line each, its value given:
    //   11  900003  active   01/02 00:00:00  OS 111 internal 01/02 00:00:00,
    //       part 3 x 20.00 of which 1 returned to stock: 40.00
    //   12  900001  passive  31/03 23:59:59  OS 112 external 31/03 23:59:59, service 70.00
    //   13  900002  active   30/04 23:59:59  OS 113 warranty 30/04 23:59:59, part 2 x 15.00
    //   14  900001  active   31/01 23:59:59  OS 114 internal 31/01 23:59:59, service 99.00
    //   15  900003  active   01/05 00:00:00  OS 115 external 01/05 00:00:00, service 55.00
    //   16  900003  passive  10/02 10:00     OS 116 internal 10/02 (service 25.00),
    //       external 05/03 12:00 (part 35.00)
    void SetUp() override
    {
        CalculoAgendamentoBase::SetUp();
        contato(11, 900003, "O", "A", "AE", instante(2, 1), instante(1, 30));
        ordem(111, 11, 1, 5, kSemData, kSemData, instante(2, 1), kSemData, instante(2, 1));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
            "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, QUANTIDADE, QTD_DEVOLVIDA, "
            "VAL_UNITARIO, SITUACAO, NRO_SOLICITACAO, NRO_LANCAMENTO) VALUES (7, 7, 111, 1, 'INT', 3, 1, 20, 'N', 1, 1)")));
        contato(12, 900001, "O", "P", "AE", instante(3, 31, 23, 59, 59), instante(3, 30));
        ordem(112, 12, 1, 5, kSemData, instante(3, 31, 23, 59, 59), kSemData, kSemData, instante(3, 31, 23, 59, 59));
        servico(112, 1, "EXT", 1, 70);
        contato(13, 900002, "R", "A", "AE", instante(4, 30, 23, 59, 59), instante(4, 29));
        ordem(113, 13, 1, 5, instante(4, 30, 23, 59, 59), kSemData, kSemData, kSemData, instante(4, 30, 23, 59, 59));
        peca(113, 1, "GAR", 2, 15);
        contato(14, 900001, "O", "A", "AE", instante(1, 31, 23, 59, 59), instante(1, 30));
        ordem(114, 14, 1, 5, kSemData, kSemData, instante(1, 31, 23, 59, 59), kSemData, instante(1, 31, 23, 59, 59));
        servico(114, 1, "INT", 1, 99);
        contato(15, 900003, "O", "A", "AE", instante(5, 1), instante(4, 30));
        ordem(115, 15, 1, 5, kSemData, instante(5, 1), kSemData, kSemData, instante(5, 1));
        servico(115, 1, "EXT", 1, 55);
        contato(16, 900003, "O", "P", "AE", instante(2, 10, 10), instante(2, 9));
        ordem(116, 16, 1, 5, kSemData, instante(3, 5, 12), instante(2, 10), kSemData, instante(3, 5, 12));
        servico(116, 1, "INT", 1, 25);
        peca(116, 1, "EXT", 1, 35);
        // Rule 9052 of scheme 951 beside 9051.
        for (const char* s : {"INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9052, "
                              "'AGENDAMENTO PASSIVO', 'A', 'S', 'AG02')",
                              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                              "(7, 7, 951, 9052)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
    }

    // 9051 takes the active contacts, 9052 the passive ones; both 10.00 a
    // contact, selected by the date `selecao`.
    void regras(const char* selecao)
    {
        regra(QStringLiteral("INICIATIVA, TIPO_DATA_SELECAO, VAL_POR_CONTATO"),
              QStringLiteral("'A', '%1', 10").arg(QString::fromLatin1(selecao)));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_AGENDAMENTO WHERE COD_REGRA = 9052")));
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO MCC_REGRA_AGENDAMENTO (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, INICIATIVA, "
                           "TIPO_DATA_SELECAO, VAL_POR_CONTATO) VALUES (9052, '7.7', 'I', 'P', '%1', 10)")
                .arg(QString::fromLatin1(selecao))));
    }
};

}  // namespace

TEST_F(CalculoAgendamentoPeriodos, EachContactAndWorkOrderCreditedOnceAcrossMonths)
{
    // Rule, contact, work order ("-": none), credited user: the month(s) and
    // value(s). Contact 3 (origin "V") never counts; contact 8's only order is
    // cancelled; 14 and 15 lie outside the three months.
    using Esperados = std::map<QString, std::vector<Credito>>;
    const struct Caso {
        const char* selecao;
        Esperados esperados;
    } casos[] = {
        // By appointment: each contact in the month of its appointment, with
        // all its orders' values.
        {"A",
         {{"9051 1 101 900001", {{3, 350.50}}},
          {"9051 4 - 900002", {{4, 0}}},
          {"9051 6 - 900002", {{3, 0}}},
          {"9051 8 - 900003", {{3, 0}}},
          {"9051 11 111 900003", {{2, 40}}},
          {"9051 13 113 900002", {{4, 30}}},
          {"9052 2 102 900001", {{3, 150.25}}},
          {"9052 5 - 900002", {{2, 0}}},
          {"9052 7 104 900002", {{3, 159.99}}},
          {"9052 12 112 900001", {{3, 70}}},
          {"9052 16 116 900003", {{2, 60}}}}},
        // By service type: each type's value in the month it ended (102:
        // internal 50.00 in February, external 100.25 in March; 104: warranty
        // 99.99 in March, revision 60.00 in April; 116: internal 25.00 in
        // February, external 35.00 in March).
        {"T",
         {{"9051 1 101 900001", {{3, 350.50}}},
          {"9051 11 111 900003", {{2, 40}}},
          {"9051 13 113 900002", {{4, 30}}},
          {"9052 2 102 900001", {{2, 50}, {3, 100.25}}},
          {"9052 7 104 900002", {{3, 99.99}, {4, 60}}},
          {"9052 12 112 900001", {{3, 70}}},
          {"9052 16 116 900003", {{2, 25}, {3, 35}}}}},
    };
    const struct {
        int mes, ultimo;
    } meses[] = {{2, 28}, {3, 31}, {4, 30}};

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.selecao);
        regras(c.selecao);
        std::map<QString, std::vector<Credito>> creditados;
        // By rule and credited user: contacts, value and commission over the
        // months.
        std::map<QString, double> contatos, vendas, comissoes;
        for (const auto& m : meses) {
            motor->inputs.dataIni = int(EncodeDate(2026, m.mes, 1));
            motor->inputs.dataFim = int(EncodeDate(2026, m.mes, m.ultimo));
            Marca({951});
            const RunResult r = motor->Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            TClientDataSet& d = motor->cdsAnaliticoAgendamento;
            for (d.First(); !d.Eof(); d.Next()) {
                auto t = [&](const char* campo) { return d.FieldByName(QString::fromLatin1(campo)).AsString(); };
                const QString os = t("NRO_OS").isEmpty() ? QStringLiteral("-") : t("NRO_OS");
                creditados[t("COD_REGRA") + u' ' + t("CONTATO") + u' ' + os + u' ' + t("VENDEDOR")].push_back(
                    {m.mes, d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat()});
            }
            TClientDataSet& linhasRegra = motor->cdsRegraComissao;
            for (linhasRegra.First(); !linhasRegra.Eof(); linhasRegra.Next()) {
                auto t = [&](const char* campo) -> TField& { return linhasRegra.FieldByName(QString::fromLatin1(campo)); };
                const QString chave = t("COD_REGRA").AsString() + u' ' + t("VENDEDOR").AsString();
                contatos[chave] += t("TOTAL_QTDE_CONTATOS").AsFloat();
                vendas[chave] += t("TOTAL_VENDAS").AsFloat();
                comissoes[chave] += t("TOTAL_COMISSAO").AsFloat();
            }
        }

        // Each contact and order where and as much as it is due, nothing else.
        std::map<QString, double> contatosEsperados, vendasEsperadas;
        for (const auto& [chave, esperado] : c.esperados) {
            std::vector<Credito> obtido = creditados[chave];
            std::sort(obtido.begin(), obtido.end());
            EXPECT_EQ(obtido, esperado) << chave.toStdString();
            const QStringList partes = chave.split(u' ');
            const QString regraVendedor = partes[0] + u' ' + partes[3];
            contatosEsperados[regraVendedor] += 1;
            for (const Credito& cr : esperado)
                vendasEsperadas[regraVendedor] += cr.valor;
        }
        for (const auto& [chave, obtido] : creditados)
            EXPECT_TRUE(c.esperados.count(chave)) << "creditado sem ser esperado: " << chave.toStdString();
        // Each contact counted once over the months, paid 10.00 once.
        for (const auto& [chave, n] : contatosEsperados) {
            SCOPED_TRACE(chave.toStdString());
            EXPECT_DOUBLE_EQ(contatos[chave], n);
            EXPECT_NEAR(vendas[chave], vendasEsperadas[chave], 0.001);
            EXPECT_DOUBLE_EQ(comissoes[chave], 10 * n);
        }
        for (const auto& [chave, n] : contatos)
            EXPECT_TRUE(contatosEsperados.count(chave) || n == 0) << chave.toStdString();
    }
}
