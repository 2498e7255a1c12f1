// The scheduling calculator's laws over generated months: each seed makes a
// dozen service contacts of three users, active or passive, of origin "O" or
// "R" (now and then "V", which never counts), their appointments in February
// to April 2026 (some in January or May, outside the periods) at midnight,
// midday or the day's last second; each with up to two work orders, some
// cancelled, whose kinds end around the appointment, across month ends, with
// part and service lines. Rule 9051 takes the active contacts, 9052 the
// passive ones, 10.00 a contact, by the appointment's date.
//
// A contact counts in its appointment's month once for each of its work
// orders not cancelled, with that order's value (once, with no value, when
// it has none): one source row, one contact of the rule row, 10.00.
#include "tests/client/commissions/CalculoAgendamentoFixture.h"
#include "tests/client/commissions/GeradorMeses.h"
#include "tests/client/commissions/UmaResposta.h"

#include <map>
#include <vector>

using commissions::RunResult;
using gerador::Devido;
using gerador::periodoDe;
using namespace calculo;

namespace {

constexpr int kContatos = 12;
constexpr int kAtivo = 9051, kPassivo = 9052;

struct Contato {
    int contato, usuario;
    bool ativo, contaOrigem;
    double agendamento;
    std::map<int, double> ordens;  // its work orders not cancelled: their values
};

class CalculoAgendamentoMesesGerados : public CalculoAgendamentoBase, public ::testing::WithParamInterface<unsigned> {
protected:
    std::vector<Contato> contatos;

    void SetUp() override
    {
        CalculoAgendamentoBase::SetUp();
        // The fixture's March contacts stay out of these months.
        for (const char* t : {"CAC_CONTATO", "OFI_ATENDIMENTO", "OFI_ORDEM_SERVICO", "OFI_PECA_OS", "OFI_SERVICO_OS"})
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        for (const char* s : {"INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9052, "
                              "'AGENDAMENTO PASSIVO', 'A', 'S', 'AG02')",
                              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                              "(7, 7, 951, 9052)",
                              "INSERT INTO MCC_REGRA_AGENDAMENTO (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, INICIATIVA, "
                              "TIPO_DATA_SELECAO, VAL_POR_CONTATO) VALUES (9052, '7.7', 'I', 'P', 'A', 10)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
        regra(QStringLiteral("INICIATIVA, TIPO_DATA_SELECAO, VAL_POR_CONTATO"), QStringLiteral("'A', 'A', 10"));
        gera(GetParam());
    }

    void gera(unsigned semente)
    {
        gerador::Sorteio s(semente);
        static const char* const kStatus[] = {"AE", "ON", "AN", "P", "NC", "SO"};
        static const char* const kTipos[] = {"GAR", "EXT", "INT", "REV"};
        int os = 200;
        for (int i = 0; i < kContatos; ++i) {
            Contato c{30 + i, 900001 + s.entre(0, 2), s.chance(50), !s.chance(10), s.instanteQualquer(8)};
            contato(c.contato, c.usuario, c.contaOrigem ? (s.chance(50) ? "O" : "R") : "V", c.ativo ? "A" : "P",
                    kStatus[s.entre(0, 5)], c.agendamento, std::floor(c.agendamento) - s.entre(0, 3));
            const int ordens = s.entre(0, 2);
            for (int k = 0; k < ordens; ++k) {
                ++os;
                const bool cancelada = s.chance(15);
                if (!cancelada)
                    c.ordens[os] = 0;
                // Each kind of the order ends around the appointment, or not
                // at all; one line on each kind that ends.
                double fins[4];
                for (double& f : fins)
                    f = s.chance(50) ? s.depois(c.agendamento, 0, 6) : kSemData;
                fins[s.entre(0, 3)] = s.depois(c.agendamento, 0, 6);
                ordem(os, c.contato, 1, cancelada ? 7 : 5, fins[0], fins[1], fins[2], fins[3],
                      *std::max_element(std::begin(fins), std::end(fins)));
                for (int t = 0; t < 4; ++t) {
                    if (fins[t] == kSemData)
                        continue;
                    const double valor = 50.0 * s.entre(1, 10);
                    if (s.chance(50))
                        peca(os, t + 1, kTipos[t], 1, valor);
                    else
                        servico(os, t + 1, kTipos[t], 1, valor);
                    if (!cancelada)
                        c.ordens[os] += valor;
                }
            }
            contatos.push_back(c);
        }
    }

    void devidos(gerador::Leis& leis) const
    {
        std::map<std::pair<int, int>, int> porRegra;  // rule, user: contacts
        for (const Contato& c : contatos) {
            const int regra = c.ativo ? kAtivo : kPassivo;
            const int p = c.contaOrigem ? periodoDe(c.agendamento) : -1;
            std::map<QString, double> linhas;  // work order ("-": none): value
            for (const auto& [os, valor] : c.ordens)
                linhas[QString::number(os)] = valor;
            if (linhas.empty())
                linhas[QStringLiteral("-")] = 0;
            for (const auto& [os, valor] : linhas) {
                Devido d;
                if (p >= 0) {
                    d = {1, valor, 0, p, {}};
                    ++porRegra[{regra, c.usuario}];
                }
                d.descricao = QStringLiteral("contato %1 de %2, agendado %3")
                                  .arg(c.contato)
                                  .arg(c.usuario)
                                  .arg(gerador::quando(c.agendamento));
                leis.deve(QStringLiteral("%1 %2 %3 %4").arg(regra).arg(c.contato).arg(os).arg(c.usuario), d);
            }
        }
        // A rule row's contacts in the base, 10.00 each.
        for (const auto& [regraUsuario, n] : porRegra)
            leis.deve(QStringLiteral("%1 contatos de %2").arg(regraUsuario.first).arg(regraUsuario.second),
                      {0, double(n), 10.0 * n, -1, QStringLiteral("10,00 por contato")});
    }
};

}  // namespace

TEST_P(CalculoAgendamentoMesesGerados, EachContactCountedOnceWithItsWorkOrders)
{
    gerador::Leis leis(GetParam());
    devidos(leis);
    for (int p = 0; p < gerador::kPeriodos; ++p) {
        gerador::datas(*motor, p);
        Marca({951});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        TClientDataSet& d = motor->cdsAnaliticoAgendamento;
        for (d.First(); !d.Eof(); d.Next()) {
            auto t = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsString(); };
            const QString os = t("NRO_OS").isEmpty() ? QStringLiteral("-") : t("NRO_OS");
            leis.linha(p, t("COD_REGRA") + u' ' + t("CONTATO") + u' ' + os + u' ' + t("VENDEDOR"), 1,
                       d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 0);
        }
        TClientDataSet& regras = motor->cdsRegraComissao;
        for (regras.First(); !regras.Eof(); regras.Next()) {
            auto t = [&](const char* c) -> TField& { return regras.FieldByName(QString::fromLatin1(c)); };
            if (t("COD_COMISSAO").AsInteger() == 951)
                leis.linha(p, t("COD_REGRA").AsString() + QStringLiteral(" contatos de ") + t("VENDEDOR").AsString(), 0,
                           t("TOTAL_QTDE_CONTATOS").AsFloat(), t("TOTAL_COMISSAO").AsFloat());
        }
    }
    leis.confere("ativos e passivos pela data do agendamento");
}

// With no rule or scheme changed between the months, each month's summary,
// rule and document rows are the same whether the months before it were paid
// or left open.
TEST_P(CalculoAgendamentoMesesGerados, OneAnswerPaidOrOpen)
{
    gerador::confereUmaResposta(GetParam(), *motor, apl, conexao, motor->cdsAnaliticoAgendamento, [this] { Marca({951}); });
}

INSTANTIATE_TEST_SUITE_P(Sementes, CalculoAgendamentoMesesGerados, ::testing::Values(1u, 2u, 3u));
