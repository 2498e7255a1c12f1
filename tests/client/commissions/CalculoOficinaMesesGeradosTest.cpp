// The workshop calculator's laws over generated months: each seed makes ten
// work orders of February to April 2026 (some ending in January or May,
// outside the periods), each of one kind, internal or external, ended at
// midnight, midday or the day's last second; one or two service lines by
// mechanics 81 and 82 and a part line; about 40 % of the internal ones with a
// franchise taken off their first service line and closed that day, up to
// four days later or on the next month's first days (never past April); a
// work order of one mechanic waiting for a partner of its contact, the two
// billed by one service invoice and one parts invoice naming the first.
// Every value is a multiple of 50.00 and every tax of 5.00, so 10 % of any
// monthly total is exact.
//
// Each seed runs February, March and April under five rules of 10 % of the
// total: the consultant's of parts and services and the mechanic's of
// services, each with the franchise taken off the lines or not, and the
// consultant's less the invoices' PIS on services and parts. A work order is
// due its lines' whole value once (the franchise inside it, once), less the
// PIS its own invoice lines carry where taxes count, in the month its kind
// ended.
#include "tests/client/commissions/CalculoOficinaFixture.h"
#include "tests/client/commissions/GeradorMeses.h"

#include <map>
#include <set>
#include <vector>

using commissions::RunResult;
using gerador::Devido;
using gerador::periodoDe;
using oficinateste::CalculoOficinaRun;

namespace {

constexpr int kOrdens = 10;

struct LinhaServico {
    int mecanico;  // 81: user 900001, 82: user 900002
    double valor, franquia, pis;
};

struct Ordem {
    int os, contato, consultor;  // consultant 71: user 900001, 72: user 900002
    bool interna;
    double fim, fimFranquia = 0;
    std::vector<LinhaServico> servicos;
    int peca = 0;  // part 5001 or 5002; 0: none
    double qtd = 0, unitario = 0, pisPeca = 0;
    double franquia() const { return servicos.empty() ? 0 : servicos[0].franquia; }
};

struct Variante {
    const char* nome;
    const char* regra;
    bool mecanico, naoSubtrair, impostos;
};
constexpr Variante kVariantes[] = {
    {"consultor, franquia subtraída", "TIPO_COMISSAO = 'C', NAO_SUBTRAIR_FRANQUIA = 'N'", false, false, false},
    {"consultor, franquia não subtraída", "TIPO_COMISSAO = 'C', NAO_SUBTRAIR_FRANQUIA = 'S'", false, true, false},
    {"mecânico, franquia subtraída",
     "TIPO_COMISSAO = 'M', NAO_SUBTRAIR_FRANQUIA = 'N', CONSIDERAR_PECA_SERVICO = '01'", true, false, false},
    {"mecânico, franquia não subtraída",
     "TIPO_COMISSAO = 'M', NAO_SUBTRAIR_FRANQUIA = 'S', CONSIDERAR_PECA_SERVICO = '01'", true, true, false},
    {"consultor, menos o PIS das notas",
     "TIPO_COMISSAO = 'C', NAO_SUBTRAIR_FRANQUIA = 'S', IMPOSTOS_SERVICOS = '100000', IMPOSTOS_PECAS = '10000'", false,
     true, true},
};

int usuario(int vendedorOuMecanico)
{
    return vendedorOuMecanico % 10 == 1 ? 900001 : 900002;
}

class CalculoOficinaMesesGerados : public CalculoOficinaRun, public ::testing::WithParamInterface<unsigned> {
protected:
    std::vector<Ordem> ordens;
    int numeroNota = 900;

    void SetUp() override
    {
        CalculoOficinaRun::SetUp();
        // The fixture's March work orders stay out of these months.
        for (const char* t : {"OFI_ORDEM_SERVICO", "OFI_SERVICO_OS", "OFI_PECA_OS", "FAT_MOVIMENTO_CAPA",
                              "FAT_MOVIMENTO_SERVICO", "FAT_MOVIMENTO_ITEM", "OFI_FICHA_MOVIMENTO",
                              "OFI_FORMA_PAGAMENTO_OS"})
            executa({QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))});
        executa({"INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_EDICAO, CATEGORIA) VALUES (7, 5002, "
                 "'P5002', 1)"});
        gera(GetParam());
    }

    void gera(unsigned semente)
    {
        gerador::Sorteio s(semente);
        for (int i = 0; i < kOrdens; ++i) {
            // A work order of one mechanic not yet invoiced waits for a
            // partner of its contact, billed with it.
            const Ordem* anterior = ordens.empty() ? nullptr : &ordens.back();
            const bool espera = anterior && !faturadas_.count(anterior->os);
            const bool par = espera && s.chance(60);
            if (espera && !par)
                notas(*anterior, *anterior);
            Ordem o;
            o.os = 700 + i;
            o.contato = par ? anterior->contato : 1000 + o.os;
            o.consultor = par ? anterior->consultor : s.chance(50) ? 71 : 72;
            o.interna = par ? anterior->interna : s.chance(60);
            o.fim = par ? anterior->fim : s.instanteQualquer(8);
            // The two work orders of an invoice: each its own mechanic and part.
            const int linhas = par ? 1 : s.entre(1, 2);
            for (int l = 0; l < linhas; ++l) {
                const int mecanico = par ? 81 + 82 - anterior->servicos[0].mecanico : l == 0 ? 81 : 82;
                o.servicos.push_back({mecanico, 50.0 * s.entre(2, 20), 0, 5.0 * s.entre(0, 3)});
            }
            if (s.chance(60)) {
                o.peca = par ? 5002 : 5001;
                o.qtd = s.entre(1, 3);
                o.unitario = 50.0 * s.entre(1, 6);
                o.pisPeca = 5.0 * s.entre(0, 2);
            }
            if (o.interna && !par && s.chance(40)) {
                o.servicos[0].franquia = std::min(o.servicos[0].valor, 50.0 * s.entre(1, 4));
                // Closed with the services, days later, or on the next
                // month's first days; never past April.
                const int p = periodoDe(o.fim);
                if (p < 0 || int(o.fim) >= EncodeDate(2026, 4, 27))
                    o.fimFranquia = o.fim;
                else if (p + 1 < gerador::kPeriodos && s.chance(50))
                    o.fimFranquia = gerador::instante(gerador::kMeses[p + 1].mes, s.entre(1, 3), s.chance(50) ? 0 : 43200);
                else
                    o.fimFranquia = s.depois(o.fim, 0, 4);
            }
            escreveOrdem(o);
            ordens.push_back(o);
            const size_t n = ordens.size();
            if (par)
                notas(ordens[n - 2], ordens[n - 1]);
            else if (o.servicos.size() > 1 || s.chance(50))
                notas(o, o);
        }
        if (!faturadas_.count(ordens.back().os))
            notas(ordens.back(), ordens.back());
    }

    void escreveOrdem(const Ordem& o)
    {
        const QString kind = o.interna ? QStringLiteral("INT") : QStringLiteral("EXT");
        QStringList sql;
        if (o.contato == 1000 + o.os)
            sql << QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, %1, 970001)")
                       .arg(o.contato)
                << QStringLiteral("INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, VENDEDOR) "
                                  "VALUES (7, 7, %1, 10, %2)")
                       .arg(o.contato)
                       .arg(o.consultor);
        const QString fim = gerador::texto(o.fim);
        const double f = o.franquia();
        sql << QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, "
                              "SITUACAO_OS, SERVICO_INTERNO, SERVICO_EXTERNO, DTA_FIM_INTERNO, DTA_FIM_EXTERNO, "
                              "DTA_FIM_FRANQUIA, SITUACAO_FRANQUIA, VAL_FRANQUIA, DESCONTO_FRANQUIA, "
                              "VAL_FRANQUIA_PECAS, VAL_FRANQUIA_SERVICOS) VALUES (7, 7, %1, %2, 1, 5, %3, %4, %5, %6, "
                              "%7, %8, %9, 0, 0, %9)")
                   .arg(o.os)
                   .arg(o.contato)
                   .arg(o.interna ? 9 : 0)
                   .arg(o.interna ? 0 : 9)
                   .arg(o.interna ? fim : QStringLiteral("NULL"), o.interna ? QStringLiteral("NULL") : fim,
                        f > 0 ? gerador::texto(o.fimFranquia) : QStringLiteral("NULL"))
                   .arg(f > 0 ? 9 : 0)
                   .arg(f, 0, 'f', 2)
            << QStringLiteral("INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, %1, 1)")
                   .arg(o.os);
        for (size_t l = 0; l < o.servicos.size(); ++l) {
            const LinhaServico& s = o.servicos[l];
            sql << QStringLiteral("INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, "
                                  "TIPO_SERVICO, MECANICO, QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, "
                                  "VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, %2, %3, 'S1', '%4', %5, 1, %6, 'N', %7, %7)")
                       .arg(o.os)
                       .arg(l + 1)
                       .arg(o.contato)
                       .arg(kind)
                       .arg(s.mecanico)
                       .arg(s.valor, 0, 'f', 2)
                       .arg(s.franquia, 0, 'f', 2);
        }
        if (o.peca)
            sql << QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, "
                                  "NRO_LANCAMENTO, ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO, "
                                  "VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, 1, %2, 1, 1, %3, '%4', %5, "
                                  "%6, 'N', 0, 0)")
                       .arg(o.os)
                       .arg(o.contato)
                       .arg(o.peca)
                       .arg(kind)
                       .arg(o.qtd)
                       .arg(o.unitario, 0, 'f', 2);
        executa(sql);
    }

    // The service invoice and the parts invoice of work orders `a` and `b`
    // (the same one for a work order billed alone), naming `a`.
    void notas(const Ordem& a, const Ordem& b)
    {
        const bool sozinha = a.os == b.os;
        const std::vector<const Ordem*> os = sozinha ? std::vector<const Ordem*>{&a} : std::vector<const Ordem*>{&a, &b};
        double servicos = 0, pecas = 0;
        for (const Ordem* o : os) {
            faturadas_.insert(o->os);
            for (const LinhaServico& s : o->servicos)
                servicos += s.valor;
            pecas += o->qtd * o->unitario;
        }
        const int notaServicos = ++numeroNota, notaPecas = ++numeroNota;
        QStringList sql;
        for (const auto& [nota, totServicos, totPecas] :
             {std::tuple{notaServicos, servicos, 0.0}, std::tuple{notaPecas, 0.0, pecas}}) {
            if (totServicos + totPecas == 0)
                continue;
            sql << QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                  "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, "
                                  "STATUS, TIPO_OS, NRO_OS, TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 7, %1, 'U', 'O01', "
                                  "1, 970001, %2, %3, 'F', '%4', %5, %6, %7)")
                       .arg(nota)
                       .arg(a.contato)
                       .arg(gerador::texto(a.fim), QLatin1String(a.interna ? "I" : "E"))
                       .arg(a.os)
                       .arg(totServicos, 0, 'f', 2)
                       .arg(totPecas, 0, 'f', 2);
            for (const Ordem* o : os)
                sql << QStringLiteral("INSERT INTO OFI_FICHA_MOVIMENTO (EMPRESA, REVENDA, NRO_OS, NUMERO_NOTA_FISCAL, "
                                      "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) VALUES (7, 7, %1, %2, 'U', 'O01', 1)")
                           .arg(o->os)
                           .arg(nota);
        }
        int ordemServico = 0, ordemItem = 0;
        for (const Ordem* o : os) {
            for (const LinhaServico& s : o->servicos)
                sql << QStringLiteral("INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                      "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, MECANICO, VAL_PIS, "
                                      "VAL_COFINS, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, 'U', 'O01', 1, %2, 'S1', %3, "
                                      "%4, 0, %5)")
                           .arg(notaServicos)
                           .arg(++ordemServico)
                           .arg(s.mecanico)
                           .arg(s.pis, 0, 'f', 2)
                           .arg(s.franquia, 0, 'f', 2);
            if (o->peca)
                sql << QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                      "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
                                      "VAL_UNITARIO_ITEM_4CASAS, VAL_PIS, VAL_COFINS, VAL_ICMS, VAL_IPI) VALUES (7, 7, "
                                      "%1, 'U', 'O01', 1, %2, %3, %4, %5, %6, 0, 0, 0)")
                           .arg(notaPecas)
                           .arg(++ordemItem)
                           .arg(o->peca)
                           .arg(o->qtd)
                           .arg(o->unitario, 0, 'f', 2)
                           .arg(o->pisPeca, 0, 'f', 2);
        }
        executa(sql);
    }

    // Each work order's credit by user, and each user's commission.
    void devidos(const Variante& v, gerador::Leis& leis) const
    {
        // A percentage of the total pays nothing on the franchise's own
        // rows; a mechanic has no franchise pass with the franchise taken
        // off his lines.
        std::map<int, double> porUsuario;
        for (const Ordem& o : ordens) {
            const int p = periodoDe(o.fim);
            std::map<int, double> bases;
            for (const LinhaServico& s : o.servicos)
                bases[usuario(v.mecanico ? s.mecanico : o.consultor)] +=
                    s.valor - (v.impostos ? s.pis : 0) - (v.mecanico && !v.naoSubtrair ? s.franquia : 0);
            if (!v.mecanico && o.peca)
                bases[usuario(o.consultor)] += o.qtd * o.unitario - (v.impostos ? o.pisPeca : 0);
            for (const auto& [u, base] : bases) {
                Devido d;
                if (p >= 0) {
                    d = {0, base, 0, base > 0 ? p : -1, {}};
                    porUsuario[u] += base - (v.naoSubtrair || v.mecanico ? 0 : o.franquia());
                }
                d.descricao = QStringLiteral("O.S. %1 %2 do contato %3 encerrada %4%5")
                                  .arg(o.os)
                                  .arg(QLatin1String(o.interna ? "interna" : "externa"))
                                  .arg(o.contato)
                                  .arg(gerador::quando(o.fim))
                                  .arg(o.franquia() > 0 ? QStringLiteral(", franquia %1 encerrada %2")
                                                               .arg(o.franquia(), 0, 'f', 2)
                                                               .arg(gerador::quando(o.fimFranquia))
                                                         : QString());
                leis.deve(QStringLiteral("%1 %2 %3").arg(oficinateste::kCodRegra).arg(o.os).arg(u), d);
            }
        }
        for (int u : {900001, 900002})
            leis.deve(gerador::comissao(oficinateste::kCodRegra, u),
                      {0, 0, porUsuario[u] / 10, -1, QStringLiteral("10 % do devido a cada O.S.")});
    }

    std::set<int> faturadas_;
};

}  // namespace

TEST_P(CalculoOficinaMesesGerados, EachWorkOrderCreditedOnceWithItsFranchiseOnce)
{
    for (const Variante& v : kVariantes) {
        SCOPED_TRACE(v.nome);
        gerador::Leis leis(GetParam());
        devidos(v, leis);
        for (int p = 0; p < gerador::kPeriodos; ++p) {
            gerador::datas(*motor, p);
            const RunResult r = calcula(QStringLiteral("PER_COMISSAO_TOTAL = 10, ") + QString::fromLatin1(v.regra));
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            TClientDataSet& d = motor->cdsAnaliticoOficina;
            for (d.First(); !d.Eof(); d.Next()) {
                auto t = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsString(); };
                // The franchise's own row gives value but does not count the
                // work order again.
                leis.linha(p, t("COD_REGRA") + u' ' + t("NRO_OS") + u' ' + t("VENDEDOR"), 0,
                           d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 0, t("TIPO_VENDA") != u"VF");
            }
            leis.comissoes(p, motor->cdsRegraComissao);
        }
        leis.confere(v.nome);
    }
}

INSTANTIATE_TEST_SUITE_P(Sementes, CalculoOficinaMesesGerados, ::testing::Values(1u, 2u, 3u));
