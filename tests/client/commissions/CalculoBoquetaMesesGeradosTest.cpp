// The counter calculator's laws over generated months: each seed makes ten
// work orders of February to April 2026 (some ending in January or May,
// outside the periods; some cancelled), each of one kind, internal or
// external, ended at midnight, midday or the day's last second, with a line
// of part 501 and one of part 502, some of their units returned to stock.
// Each line is handed out on a sale packing list of one of three clerks; some
// come back on a return list of the same clerk, some on one of a clerk who
// handed nothing out there. Rule 9105 takes the internal work orders, 9106
// the external ones, 2 % of the value; every price is a multiple of 50.00.
//
// A clerk is due, in the month the work order's kind ended, the value of the
// units each line of theirs kept; a line given back whole on their return
// list, with no units returned to stock, nets to nothing.
#include "tests/client/commissions/CalculoBoquetaFixture.h"
#include "tests/client/commissions/GeradorMeses.h"
#include "tests/client/commissions/UmaResposta.h"

#include <map>
#include <vector>

using commissions::RunResult;
using gerador::Devido;
using gerador::periodoDe;
using namespace calculo;

namespace {

constexpr int kOrdens = 10;
constexpr int kInterna = 9105, kExterna = 9106;

struct Linha {
    int item;
    double qtd, devolvida, unitario;
    int balconista;                 // the clerk of the sale list
    int devolve = 0;                // the clerk of a return list; 0: none
    double ficou() const { return (qtd - devolvida) * unitario; }
};

struct Ordem {
    int os;
    bool interna, cancelada;
    double fim;
    std::vector<Linha> linhas;
};

class CalculoBoquetaMesesGerados : public CalculoBoquetaBase, public ::testing::WithParamInterface<unsigned> {
protected:
    std::vector<Ordem> ordens;

    void SetUp() override
    {
        CalculoBoquetaBase::SetUp();
        // The fixture's March work orders stay out of these months.
        for (const char* t : {"OFI_ORDEM_SERVICO", "OFI_PECA_OS", "PEC_ROMANEIO"})
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
              QStringLiteral("'0100', 'N', 'N', 'I', 2"));
        regraExterna();
        gera(GetParam());
    }

    void gera(unsigned semente)
    {
        gerador::Sorteio s(semente);
        for (int i = 0; i < kOrdens; ++i) {
            Ordem o{20 + i, s.chance(60), s.chance(10), s.instanteQualquer(8), {}};
            ordem(o.os, o.interna ? o.fim : 0, o.interna ? 0 : o.fim, o.cancelada ? 7 : 5);
            for (int item : {501, 502}) {
                if (item == 502 && s.chance(40))
                    continue;
                Linha l{item, double(s.entre(1, 3)), 0, 50.0 * s.entre(1, 8), 900001 + s.entre(0, 2)};
                if (s.chance(25))
                    l.devolvida = s.entre(0, int(l.qtd));
                if (s.chance(35))
                    l.devolve = s.chance(75) ? l.balconista : 900001 + (l.balconista - 900001 + 1) % 3;
                linha(o.os, int(o.linhas.size()) + 1, item, o.interna ? "INT" : "EXT", l.qtd, l.devolvida, l.unitario,
                      0, 0);
                lista(o.os, item, l.balconista, "V");
                if (l.devolve)
                    lista(o.os, item, l.devolve, "D");
                o.linhas.push_back(l);
            }
            ordens.push_back(o);
        }
    }

    void devidos(gerador::Leis& leis) const
    {
        std::map<std::pair<int, int>, double> porRegra;  // rule, clerk
        for (const Ordem& o : ordens) {
            const int regra = o.interna ? kInterna : kExterna;
            const int p = o.cancelada ? -1 : periodoDe(o.fim);
            std::map<int, double> porBalconista;
            for (const Linha& l : o.linhas) {
                // A line whose units were all given back to stock has none
                // to hand out; one given back whole on its own clerk's return
                // list nets to nothing.
                const bool volta = l.devolve == l.balconista && l.devolvida == 0;
                porBalconista[l.balconista] += volta ? 0 : l.ficou();
            }
            for (const auto& [balconista, valor] : porBalconista) {
                Devido d;
                if (p >= 0) {
                    d = {0, valor, 0, valor > 0 ? p : -1, {}};
                    porRegra[{regra, balconista}] += valor;
                }
                d.descricao = QStringLiteral("O.S. %1 %2%3 encerrada %4")
                                  .arg(o.os)
                                  .arg(QLatin1String(o.interna ? "interna" : "externa"),
                                       QLatin1String(o.cancelada ? " cancelada" : ""), gerador::quando(o.fim));
                leis.deve(QStringLiteral("%1 %2 %3").arg(regra).arg(o.os).arg(balconista), d);
            }
        }
        for (const auto& [regraBalconista, valor] : porRegra)
            leis.deve(gerador::comissao(regraBalconista.first, regraBalconista.second),
                      {0, 0, valor * 2 / 100, -1, QStringLiteral("2 % do devido a cada O.S.")});
    }
};

}  // namespace

TEST_P(CalculoBoquetaMesesGerados, EachLineCreditedOnceAndTakenBackOnlyByItsClerk)
{
    gerador::Leis leis(GetParam());
    devidos(leis);
    for (int p = 0; p < gerador::kPeriodos; ++p) {
        gerador::datas(*motor, p);
        Marca({911});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        TClientDataSet& d = motor->cdsAnaliticoBoqueta;
        for (d.First(); !d.Eof(); d.Next()) {
            auto t = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsString(); };
            leis.linha(p, t("COD_REGRA") + u' ' + t("NRO_OS") + u' ' + t("VENDEDOR"), 0,
                       d.FieldByName(QStringLiteral("VAL_LIQUIDO")).AsFloat(), 0, true);
        }
        leis.comissoes(p, motor->cdsRegraComissao);
    }
    leis.confere("interna e externa, 2 %");
}

// With no rule or scheme changed between the months, each month's summary,
// rule and document rows are the same whether the months before it were paid
// or left open.
TEST_P(CalculoBoquetaMesesGerados, OneAnswerPaidOrOpen)
{
    gerador::confereUmaResposta(GetParam(), *motor, apl, conexao, motor->cdsAnaliticoBoqueta, [this] { Marca({911}); });
}

INSTANTIATE_TEST_SUITE_P(Sementes, CalculoBoquetaMesesGerados, ::testing::Values(1u, 2u, 3u));
