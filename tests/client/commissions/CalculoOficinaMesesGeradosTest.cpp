// The workshop calculator's laws over generated months: each seed makes ten
// work orders of February to April 2026 (some ending in January or May,
// outside the periods), each of one kind, internal or external, ended at
// midnight, midday or the day's last second; one or two service lines by
// mechanics 81 and 82 and a part line; about 40 % of the internal ones with a
// franchise taken off their first service line and closed that day, up to
// four days later or on the next month's first days (never past April); a
// work order of one mechanic waiting for a partner of its contact, the two
// billed by one service invoice and one parts invoice naming the first. A
// partner often has its first's mechanic, line value and part at its unit
// price, and its invoice a service line naming no mechanic: the invoice's
// taxes are then shared over both work orders (by the mechanic's lines, by
// value, by the units each item bills), on half cents. Every value is a
// multiple of 50.00; the taxes of a lone work order are multiples of 5.00,
// those of an invoice of two odd cents.
//
// Each seed runs February, March and April under five rules of 10 % of the
// total: the consultant's of parts and services and the mechanic's of
// services, each with the franchise taken off the lines or not, and the
// consultant's less the invoices' PIS on services and parts. A work order is
// due its lines' whole value once (the franchise inside it, once), less its
// share of the PIS of its invoices where taxes count, in the month its kind
// ended. Where taxes count, an invoice of two work orders is one document:
// its taxes are taken off once, to the cent; and each work order's taxes lie
// within a cent of its exact share.
//
// Last, an invoice of many equal parts: two work orders of one contact, each
// with two to four lines of one value by mechanics 81 and 82 in the service
// categories MECANICA and ELETRICA, billed by one service invoice whose PIS
// of 1 to 9 cents names no mechanic: shared by value over four to eight equal
// parts, a few thousandths each. Under the mechanic's rule by service
// category less the invoices' PIS each row is one part: no share is below
// zero, each lies within a cent of its exact part, and an invoice's shares
// add up to its PIS.
#include "tests/client/commissions/CalculoOficinaFixture.h"
#include "tests/client/commissions/GeradorMeses.h"
#include "tests/client/commissions/UmaResposta.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>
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
    int categoria = 1;  // of its service: S1 MECANICA 1, S2 ELETRICA 2
};

struct Ordem {
    int os, contato, consultor;  // consultant 71: user 900001, 72: user 900002
    bool interna;
    double fim, fimFranquia = 0;
    std::vector<LinhaServico> servicos;
    int peca = 0;  // part 5001 or 5002; 0: none
    double qtd = 0, unitario = 0, pisPeca = 0;
    double pisSemMecanico = 0;  // a partner's: the PIS of a line of the service invoice naming no mechanic
    double franquia() const { return servicos.empty() ? 0 : servicos[0].franquia; }
};

// Cents of odd count, 0.01 to 9.99: half of it is on a half cent.
double centavosImpares(gerador::Sorteio& s)
{
    return (2 * s.entre(0, 499) + 1) / 100.0;
}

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
                 "'P5002', 1)",
                 "INSERT INTO OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, DES_CATEGORIA) VALUES (7, 2, 'ELETRICA')",
                 "INSERT INTO OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, CATEGORIA_SERVICO) VALUES (7, 'S2', 'FAROL', 2)"});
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
            const bool par = espera && s.chance(80);
            if (espera && !par)
                notas(*anterior, *anterior);
            Ordem o;
            o.os = 700 + i;
            o.contato = par ? anterior->contato : 1000 + o.os;
            o.consultor = par ? anterior->consultor : s.chance(50) ? 71 : 72;
            o.interna = par ? anterior->interna : s.chance(60);
            o.fim = par ? anterior->fim : s.instanteQualquer(8);
            // The two work orders of an invoice: the partner of the other
            // mechanic or the same, of its own value or the same, and its
            // own part or the first's at its price; their taxes on odd cents.
            const int linhas = par ? 1 : s.entre(1, 2);
            for (int l = 0; l < linhas; ++l) {
                if (!par) {
                    o.servicos.push_back({l == 0 ? 81 : 82, 50.0 * s.entre(2, 20), 0, 5.0 * s.entre(0, 3)});
                    continue;
                }
                const LinhaServico& primeira = anterior->servicos[0];
                const int mecanico = s.chance(50) ? primeira.mecanico : 81 + 82 - primeira.mecanico;
                const double valor = s.chance(60) ? primeira.valor : 50.0 * s.entre(2, 20);
                o.servicos.push_back({mecanico, valor, 0, centavosImpares(s)});
                if (s.chance(60))
                    o.pisSemMecanico = centavosImpares(s);
            }
            if (s.chance(60)) {
                const bool mesmaPeca = par && anterior->peca && s.chance(50);
                o.peca = mesmaPeca ? anterior->peca : par ? 5002 : 5001;
                o.qtd = mesmaPeca && s.chance(50) ? anterior->qtd : s.entre(1, 3);
                o.unitario = mesmaPeca ? anterior->unitario : 50.0 * s.entre(1, 6);
                o.pisPeca = par ? centavosImpares(s) : 5.0 * s.entre(0, 2);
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
            else if (o.servicos.size() > 1 || s.chance(30))
                notas(o, o);
        }
        if (!faturadas_.count(ordens.back().os))
            notas(ordens.back(), ordens.back());
        muitasPartes(s, 700 + kOrdens);
    }

    // Work orders `os` and `os` + 1 of a new contact, ended together, each
    // with two to four lines of one value (mechanic and category each pair
    // once), billed by one service invoice whose PIS of a few cents names no
    // mechanic.
    void muitasPartes(gerador::Sorteio& s, int os)
    {
        constexpr std::pair<int, int> kPartes[] = {{81, 1}, {82, 1}, {81, 2}, {82, 2}};  // mechanic, category
        const double valor = 50.0 * s.entre(1, 4);
        Ordem o;
        o.contato = 1000 + os;
        o.consultor = s.chance(50) ? 71 : 72;
        o.interna = s.chance(60);
        o.fim = s.instanteQualquer();
        for (int k = 0; k < 2; ++k) {
            o.os = os + k;
            o.servicos.clear();
            for (int l = s.entre(2, 4) - 1; l >= 0; --l)
                o.servicos.push_back({kPartes[l].first, valor, 0, 0, kPartes[l].second});
            if (k == 1)
                o.pisSemMecanico = s.entre(1, 9) / 100.0;
            escreveOrdem(o);
            ordens.push_back(o);
        }
        notas(ordens[ordens.size() - 2], ordens.back());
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
                                  "VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, %2, %3, 'S%8', '%4', %5, 1, %6, 'N', %7, %7)")
                       .arg(o.os)
                       .arg(l + 1)
                       .arg(o.contato)
                       .arg(kind)
                       .arg(s.mecanico)
                       .arg(s.valor, 0, 'f', 2)
                       .arg(s.franquia, 0, 'f', 2)
                       .arg(s.categoria);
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
        if (b.pisSemMecanico > 0)
            sql << QStringLiteral("INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                  "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, MECANICO, VAL_PIS, "
                                  "VAL_COFINS, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, %1, 'U', 'O01', 1, %2, 'S1', NULL, "
                                  "%3, 0, 0)")
                       .arg(notaServicos)
                       .arg(++ordemServico)
                       .arg(b.pisSemMecanico, 0, 'f', 2);
        if (!sozinha)
            par_[a.os] = par_[b.os] = a.os;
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

    // Each work order's exact share of the PIS of its invoices, services and
    // parts: an invoice line naming a mechanic goes to that mechanic's lines
    // of the invoice's work orders by value, one naming none (or a mechanic
    // without lines there) to all of them by value; an item to the part
    // lines it bills (its part at its price) by their units. With
    // `porParte`, also each services part's (work order, mechanic, category):
    // its exact share and how many of the invoice's amounts (by mechanic,
    // naming none) it takes a share of.
    std::map<int, std::pair<double, double>> partesDosImpostos(
        std::map<std::tuple<int, int, int>, std::pair<double, int>>* porParte = nullptr) const
    {
        std::map<int, std::pair<double, double>> partes;
        for (size_t i = 0; i < ordens.size(); ++i) {
            const auto par = par_.find(ordens[i].os);
            if (par != par_.end() && par->second != ordens[i].os)
                continue;  // a partner, shared out with its first
            std::vector<const Ordem*> os{&ordens[i]};
            if (par != par_.end())
                os.push_back(&ordens[i + 1]);
            std::vector<std::pair<int, double>> impostos;  // mechanic (0: none), PIS
            for (const Ordem* o : os)
                for (const LinhaServico& l : o->servicos)
                    impostos.push_back({l.mecanico, l.pis});
            impostos.push_back({0, os.back()->pisSemMecanico});
            for (const auto& [mecanico, pis] : impostos) {
                auto entre = [&](const LinhaServico& l) {
                    for (const Ordem* o : os)
                        for (const LinhaServico& m : o->servicos)
                            if (m.mecanico == mecanico)
                                return l.mecanico == mecanico;
                    return true;
                };
                double valor = 0;
                for (const Ordem* o : os)
                    for (const LinhaServico& l : o->servicos)
                        valor += entre(l) ? l.valor : 0;
                for (const Ordem* o : os)
                    for (const LinhaServico& l : o->servicos) {
                        const double parte = entre(l) ? pis * l.valor / valor : 0;
                        partes[o->os].first += parte;
                        if (porParte && parte > 0) {
                            auto& [exata, quantas] = (*porParte)[{o->os, l.mecanico, l.categoria}];
                            exata += parte;
                            ++quantas;
                        }
                    }
            }
            for (const Ordem* item : os) {
                auto fatura = [&](const Ordem* o) { return o->peca == item->peca && o->unitario == item->unitario; };
                double unidades = 0;
                for (const Ordem* o : os)
                    unidades += item->peca && fatura(o) ? o->qtd : 0;
                for (const Ordem* o : os)
                    if (item->peca && fatura(o))
                        partes[o->os].second += item->pisPeca * o->qtd / unidades;
            }
        }
        return partes;
    }

    // The document a work order's rows count under: the work order, or,
    // where the invoices' taxes count, the invoices of two work orders.
    QString chave(const Variante& v, int os, int usuario) const
    {
        const auto par = par_.find(os);
        if (v.impostos && par != par_.end())
            return QStringLiteral("%1 notas da O.S. %2 %3").arg(oficinateste::kCodRegra).arg(par->second).arg(usuario);
        return QStringLiteral("%1 %2 %3").arg(oficinateste::kCodRegra).arg(os).arg(usuario);
    }

    // Each document's credit by user, and each user's commission: 10 % of
    // each month's services and of its parts, each to the even cent.
    void devidos(const Variante& v, gerador::Leis& leis) const
    {
        // A percentage of the total pays nothing on the franchise's own
        // rows; a mechanic has no franchise pass with the franchise taken
        // off his lines.
        const auto impostos = partesDosImpostos();
        std::map<QString, Devido> documentos;
        std::map<std::pair<int, int>, std::pair<double, double>> porMes;  // user, period: services, parts
        for (const Ordem& o : ordens) {
            const int p = periodoDe(o.fim);
            std::map<int, std::pair<double, double>> bases;  // user: services, parts
            for (const LinhaServico& s : o.servicos)
                bases[usuario(v.mecanico ? s.mecanico : o.consultor)].first +=
                    s.valor - (v.mecanico && !v.naoSubtrair ? s.franquia : 0);
            if (!v.mecanico && o.peca)
                bases[usuario(o.consultor)].second += o.qtd * o.unitario;
            if (v.impostos) {  // the consultant's
                bases[usuario(o.consultor)].first -= impostos.at(o.os).first;
                bases[usuario(o.consultor)].second -= impostos.at(o.os).second;
            }
            for (const auto& [u, base] : bases) {
                Devido& d = documentos[chave(v, o.os, u)];
                if (p >= 0) {
                    d.base += base.first + base.second;
                    d.periodo = d.base > 0 ? p : -1;
                    auto& [servicos, pecas] = porMes[{u, p}];
                    servicos += base.first - (v.naoSubtrair || v.mecanico ? 0 : o.franquia());
                    pecas += base.second;
                }
                d.descricao += QStringLiteral("O.S. %1 %2 do contato %3 encerrada %4%5. ")
                                   .arg(o.os)
                                   .arg(QLatin1String(o.interna ? "interna" : "externa"))
                                   .arg(o.contato)
                                   .arg(gerador::quando(o.fim))
                                   .arg(o.franquia() > 0 ? QStringLiteral(", franquia %1 encerrada %2")
                                                                .arg(o.franquia(), 0, 'f', 2)
                                                                .arg(gerador::quando(o.fimFranquia))
                                                          : QString());
            }
        }
        for (const auto& [chave, d] : documentos)
            leis.deve(chave, d);
        // 10 % of a total of whole cents, to the even cent.
        auto dezPorCento = [](double total) {
            const qint64 c = std::llround(total * 100);
            qint64 q = c / 10;
            const qint64 r = c % 10;
            if (std::abs(r) > 5 || (std::abs(r) == 5 && q % 2 != 0))
                q += c < 0 ? -1 : 1;
            return q;
        };
        std::map<int, qint64> centavos;
        for (const auto& [up, totais] : porMes)
            centavos[up.first] += dezPorCento(totais.first) + dezPorCento(totais.second);
        for (int u : {900001, 900002})
            leis.deve(gerador::comissao(oficinateste::kCodRegra, u),
                      {0, 0, centavos[u] / 100.0, -1,
                       QStringLiteral("10 % dos serviços e 10 % das peças de cada mês, ao centavo par")});
    }

    // Where the invoices' taxes count: each invoice's taxes taken off once, to
    // the cent, over its work orders' rows of the kind (services "VS", parts
    // "VP"); each work order's within a cent of its exact share.
    void confereNotas(const std::map<std::pair<QString, int>, double>& tirados) const
    {
        const auto partes = partesDosImpostos();
        auto tirado = [&](const char* tipo, int os) {
            const auto it = tirados.find({QString::fromLatin1(tipo), os});
            return it == tirados.end() ? 0.0 : it->second;
        };
        // The invoice (its first work order) and kind: PIS taken off, due.
        std::map<std::pair<int, QString>, std::pair<double, double>> porNota;
        for (const Ordem& o : ordens) {
            if (periodoDe(o.fim) < 0)
                continue;
            const auto par = par_.find(o.os);
            const int nota = par == par_.end() ? o.os : par->second;
            const auto [servicos, pecas] = partes.at(o.os);
            for (const auto& [tipo, devido] : {std::pair{"VS", servicos}, std::pair{"VP", pecas}}) {
                // The work orders of the invoice of many parts take up to
                // four shares of a few thousandths each, each rounded: they
                // are held part by part (NoShareOfAnInvoicesTaxIsBelowZero).
                if (o.os < 700 + kOrdens) {
                    EXPECT_LE(std::abs(tirado(tipo, o.os) - devido), 0.01 + 1e-9) << "O.S. " << o.os << ' ' << tipo;
                }
                auto& [tirou, deve] = porNota[{nota, QString::fromLatin1(tipo)}];
                tirou += tirado(tipo, o.os);
                deve += devido;
            }
        }
        for (const auto& [nota, impostos] : porNota)
            EXPECT_EQ(std::llround(impostos.first * 100), std::llround(impostos.second * 100))
                << "notas da O.S. " << nota.first << ' ' << nota.second.toStdString() << ": " << impostos.first
                << " tirados, " << impostos.second << " devidos";
    }

    std::set<int> faturadas_;
    std::map<int, int> par_;  // each work order of an invoice of two -> the first
};

}  // namespace

TEST_P(CalculoOficinaMesesGerados, EachWorkOrderCreditedOnceWithItsFranchiseOnce)
{
    for (const Variante& v : kVariantes) {
        SCOPED_TRACE(v.nome);
        gerador::Leis leis(GetParam());
        devidos(v, leis);
        std::map<std::pair<QString, int>, double> impostos;  // kind, work order
        for (int p = 0; p < gerador::kPeriodos; ++p) {
            gerador::datas(*motor, p);
            const RunResult r = calcula(QStringLiteral("PER_COMISSAO_TOTAL = 10, ") + QString::fromLatin1(v.regra));
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            TClientDataSet& d = motor->cdsAnaliticoOficina;
            for (d.First(); !d.Eof(); d.Next()) {
                auto t = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsString(); };
                const int os = d.FieldByName(QStringLiteral("NRO_OS")).AsInteger();
                // The franchise's own row gives value but does not count the
                // work order again.
                leis.linha(p, chave(v, os, d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger()), 0,
                           d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 0, t("TIPO_VENDA") != u"VF");
                impostos[{t("TIPO_VENDA"), os}] += d.FieldByName(QStringLiteral("VAL_IMPOSTOS")).AsFloat();
            }
            leis.comissoes(p, motor->cdsRegraComissao);
        }
        leis.confere(v.nome);
        if (v.impostos)
            confereNotas(impostos);
    }
}

TEST_P(CalculoOficinaMesesGerados, NoShareOfAnInvoicesTaxIsBelowZero)
{
    std::map<std::tuple<int, int, int>, std::pair<double, int>> exatas;  // work order, mechanic, category
    partesDosImpostos(&exatas);
    // Each work order of the periods -> its invoice's first work order (the
    // two of an invoice end together).
    std::map<int, int> primeira;
    for (const Ordem& o : ordens) {
        const auto par = par_.find(o.os);
        if (periodoDe(o.fim) >= 0)
            primeira[o.os] = par == par_.end() ? o.os : par->second;
    }
    std::map<int, std::pair<double, double>> porNota;  // first work order: shares taken, PIS due
    for (const auto& [parte, exata] : exatas)
        if (primeira.count(std::get<0>(parte)))
            porNota[primeira.at(std::get<0>(parte))].second += exata.first;
    std::set<std::tuple<int, int, int>> vistas;
    for (int p = 0; p < gerador::kPeriodos; ++p) {
        gerador::datas(*motor, p);
        const RunResult r = calcula(QStringLiteral(
            "PER_COMISSAO_TOTAL = 10, TIPO_COMISSAO = 'M', NAO_SUBTRAIR_FRANQUIA = 'S', CONSIDERAR_PECA_SERVICO = "
            "'01', CATEGORIA_SERVICO = '7.1,7.2', IMPOSTOS_SERVICOS = '100000'"));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        TClientDataSet& d = motor->cdsAnaliticoOficina;
        for (d.First(); !d.Eof(); d.Next()) {
            if (d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString() != u"VS")
                continue;
            const int os = d.FieldByName(QStringLiteral("NRO_OS")).AsInteger();
            const int mecanico = d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger() == 900001 ? 81 : 82;
            const int categoria =
                d.FieldByName(QStringLiteral("DES_CATEGORIA_SERVICO")).AsString() == u"ELETRICA" ? 2 : 1;
            const std::tuple<int, int, int> parte{os, mecanico, categoria};
            const double imposto = d.FieldByName(QStringLiteral("VAL_IMPOSTOS")).AsFloat();
            // Each amount's share is its exact part rounded down or up: a
            // part of n amounts lies less than n cents off (0: none taken).
            const auto [exata, quantas] = exatas.count(parte) ? exatas.at(parte) : std::pair{0.0, 0};
            EXPECT_TRUE(vistas.insert(parte).second) << "O.S. " << os << " mecânico " << mecanico << " categoria "
                                                     << categoria << " em duas linhas";
            EXPECT_GE(imposto, 0) << "O.S. " << os << " mecânico " << mecanico << " categoria " << categoria;
            EXPECT_LT(std::abs(imposto - exata), 0.01 * std::max(quantas, 1) - 1e-9)
                << "O.S. " << os << " mecânico " << mecanico << " categoria " << categoria << ": " << imposto << " de "
                << exata;
            porNota[primeira.at(os)].first += imposto;
        }
    }
    for (const auto& [nota, impostos] : porNota)
        EXPECT_EQ(std::llround(impostos.first * 100), std::llround(impostos.second * 100))
            << "notas da O.S. " << nota << ": " << impostos.first << " tirados, " << impostos.second << " devidos";
}

// With no rule or scheme changed between the months, each month's summary,
// rule and document rows (services, parts and franchise) are the same whether
// the months before it were paid or left open: the five rules side by side in
// the scheme, 9051 to 9055.
TEST_P(CalculoOficinaMesesGerados, OneAnswerPaidOrOpen)
{
    regra(QStringLiteral("PER_COMISSAO_TOTAL = 10, ") + QString::fromLatin1(kVariantes[0].regra));
    for (int k = 1; k < int(std::size(kVariantes)); ++k) {
        const int cod = oficinateste::kCodRegra + k;
        executa({QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (%1, "
                                "'OFICINA %2', 'O', 'S', 'OF0%2')")
                     .arg(cod)
                     .arg(k + 1),
                 QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, "
                                "7, %1, %2)")
                     .arg(oficinateste::kFormula)
                     .arg(cod),
                 QStringLiteral("INSERT INTO MCC_REGRA_OFICINA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_OS, "
                                "CONSIDERAR_PECA_SERVICO, TIPO_COMISSAO, NAO_SUBTRAIR_FRANQUIA, APLICAR_SOBRE) VALUES "
                                "(%1, '7.7', 'I', '11001', '11', 'C', 'N', 'T')")
                     .arg(cod),
                 QStringLiteral("UPDATE MCC_REGRA_OFICINA SET PER_COMISSAO_TOTAL = 10, %1 WHERE COD_REGRA = %2")
                     .arg(QString::fromLatin1(kVariantes[k].regra))
                     .arg(cod)});
    }
    gerador::confereUmaResposta(GetParam(), *motor, apl, conexao, motor->cdsAnaliticoOficina,
                                [this] { Marca({oficinateste::kFormula}); });
}

// Seed 11 draws an invoice of five equal parts sharing a PIS of 0.03 (0.006
// each), where rounding each part to the nearest cent leaves the last -0.01.
INSTANTIATE_TEST_SUITE_P(Sementes, CalculoOficinaMesesGerados, ::testing::Values(1u, 2u, 3u, 11u));
