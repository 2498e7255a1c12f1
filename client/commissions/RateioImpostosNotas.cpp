// The workshop invoices' taxes shared out among the lines they bill.
#include "client/commissions/RateioImpostosNotas.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/PecasOficina.h"
#include "client/commissions/ValoresCampo.h"

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace rateio {

// A work order's key in a row: company.dealership.number.
QString chaveOrdem(const TClientDataSet& cds)
{
    return textoCampo(cds, QStringLiteral("EMPRESA")) + u'.' + textoCampo(cds, QStringLiteral("REVENDA")) + u'.' +
           textoCampo(cds, QStringLiteral("NRO_OS"));
}

const QString kChaveItem = QStringLiteral(
    "FMI.EMPRESA = FMC.EMPRESA and FMI.REVENDA = FMC.REVENDA and FMI.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and "
    "FMI.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL and FMI.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FMI.CONTADOR = "
    "FMC.CONTADOR");

// The invoice key columns of `alias`.
QString chaveNota(const QString& alias)
{
    return QStringLiteral("%1.NUMERO_NOTA_FISCAL, %1.SERIE_NOTA_FISCAL, %1.TIPO_TRANSACAO, %1.CONTADOR").arg(alias);
}

// `a`'s invoice key equals `b`'s.
QString mesmaNota(const QString& a, const QString& b)
{
    QString s;
    for (const char* coluna : {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"})
        s += (s.isEmpty() ? QString() : QStringLiteral(" and ")) +
             QStringLiteral("%1.%3 = %2.%3").arg(a, b, QString::fromLatin1(coluna));
    return s;
}

// The period's condition `periodo` put on the work order `os`.
QString naOrdem(const QString& periodo, const QString& os)
{
    return QString(periodo).replace(QStringLiteral("{OS}"), os);
}

// The invoices meeting `condicoes` (over FMC, and the work order `{OS}` they
// bill) that bill a work order of the period, and every work order each
// bills: an invoice bills the work order its header names and those
// OFI_FICHA_MOVIMENTO ties it to (one invoice may bill several work orders of
// a contact). A derived table of EMPRESA, REVENDA,
// NRO_OS and the invoice key, each pair once. Each branch starts from the
// work orders of the period ("cross join" keeps SQLite to that order: started
// from the invoices it walks all of the dealership's).
QString ordensDasNotas(const QString& condicoes, const QString& periodo)
{
    const QString notas =
        QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.NRO_OS, ") + chaveNota(QStringLiteral("FMC")) +
        QStringLiteral(" from ofi_ordem_servico OSN cross join FAT_MOVIMENTO_CAPA FMC where FMC.EMPRESA = OSN.EMPRESA "
                       "and FMC.REVENDA = OSN.REVENDA and FMC.NRO_OS = OSN.NRO_OS and ") +
        naOrdem(periodo, QStringLiteral("OSN")) + QStringLiteral(" and ") + naOrdem(condicoes, QStringLiteral("OSN")) +
        QStringLiteral(" union select FMC.EMPRESA, FMC.REVENDA, FMC.NRO_OS, ") + chaveNota(QStringLiteral("FMC")) +
        QStringLiteral(" from ofi_ordem_servico OSM cross join OFI_FICHA_MOVIMENTO OFM inner join FAT_MOVIMENTO_CAPA "
                       "FMC on (") +
        mesmaNota(QStringLiteral("FMC"), QStringLiteral("OFM")) +
        QStringLiteral(") where OFM.EMPRESA = OSM.EMPRESA and OFM.REVENDA = OSM.REVENDA and OFM.NRO_OS = OSM.NRO_OS and ") +
        naOrdem(periodo, QStringLiteral("OSM")) + QStringLiteral(" and ") + naOrdem(condicoes, QStringLiteral("OSM"));
    // Each invoice once, paired with the work order its header names (K = 1)
    // and with each one OFI_FICHA_MOVIMENTO ties it to (K = 2): the invoices
    // are worked out once for both.
    const QString ordem = QStringLiteral("case when DUAS.K = 1 then NP.NRO_OS else VM.NRO_OS end");
    return QStringLiteral("(select distinct NP.EMPRESA, NP.REVENDA, ") + ordem + QStringLiteral(" NRO_OS, ") +
           chaveNota(QStringLiteral("NP")) + QStringLiteral(" from (") + notas +
           QStringLiteral(") NP cross join (select 1 K from dual union all select 2 K from dual) DUAS left outer join "
                          "OFI_FICHA_MOVIMENTO VM on (DUAS.K = 2 and ") +
           mesmaNota(QStringLiteral("VM"), QStringLiteral("NP")) + QStringLiteral(") where ") + ordem +
           QStringLiteral(" is not null)");
}

// The service invoices of kind `letra` not cancelled and the work orders
// they bill (ordensDasNotas).
QString ordensServico(const QString& letra, const QString& periodo)
{
    return ordensDasNotas(QStringLiteral("FMC.TOT_SERVICOS > 0 and FMC.STATUS <> 'C' and FMC.TIPO_OS = '") + letra +
                              u'\'',
                          periodo);
}

// The named subqueries of the parts statement's taxes (ImpostosPecas): each
// item's lines, and each line's taxes.
const QString kLinhasItens = QStringLiteral("LINHAS_ITENS_PECA");
const QString kImpostosPecas = QStringLiteral("IMPOSTOS_LINHAS_PECA");

// The invoices whose items may bill the part lines of kind `letra`: of the
// kind, with goods (all but revision), not cancelled (external).
QString notasPecas(const QString& letra)
{
    QString s = QStringLiteral("FMC.TIPO_OS = '") + letra + u'\'';
    if (letra != QLatin1String("R"))
        s += QStringLiteral(" and FMC.TOT_MERCADORIA > 0");
    if (letra == QLatin1String("E"))
        s += QStringLiteral(" and FMC.STATUS <> 'C'");
    return s;
}

// Internal and external items bill a line at its unit price.
bool porPreco(const QString& letra)
{
    return letra == QLatin1String("I") || letra == QLatin1String("E");
}

}  // namespace rateio

void ImpostosPecas::adiciona(const QString& letra, const QString& periodo)
{
    tipos_.append({letra, periodo});
}

QString ImpostosPecas::clausula() const
{
    if (tipos_.isEmpty())
        return {};
    // Each kind's invoices of its period, and the items of each kind billing
    // its lines: an invoice and its items are of one kind, the lines they
    // bill of that kind, so the kinds worked out together give each line the
    // rows it gets worked out alone.
    QStringList letras, notas, notasDoPeriodo, semPreco;
    for (const auto& [letra, periodo] : tipos_) {
        letras << u'\'' + letra + u'\'';
        notas << u'(' + rateio::notasPecas(letra) + u')';
        notasDoPeriodo << u'(' + rateio::notasPecas(letra) + QStringLiteral(" and ") + periodo + u')';
        if (!rateio::porPreco(letra))
            semPreco << u'\'' + letra + u'\'';
    }
    const QString tipos = letras.join(QStringLiteral(", "));
    const QString linha = QStringLiteral("EMPRESA, %1.REVENDA, %1.CONTATO, %1.NRO_OS, %1.NRO_SOLICITACAO, %1.NRO_LANCAMENTO");
    static const char* const kImpostos[] = {"VAL_PIS", "VAL_COFINS", "VAL_ICMS", "VAL_IPI"};
    // Each item's lines (kLinhasItens): a row per line and item billing it,
    // with the item's units kept and lines, and the line's place among them
    // in order of units kept, then key (the largest the last of equals).
    const QString unidades = unidadesFicaram(QStringLiteral("LIN"));
    const QString itemLinhas = QStringLiteral(
        " over (partition by FMI.EMPRESA, FMI.REVENDA, FMI.NUMERO_NOTA_FISCAL, FMI.SERIE_NOTA_FISCAL, "
        "FMI.TIPO_TRANSACAO, FMI.CONTADOR, FMI.ORDEM order by ") + unidades +
        QStringLiteral(", LIN.NRO_OS, coalesce(LIN.CONTATO, 0), LIN.NRO_SOLICITACAO, LIN.NRO_LANCAMENTO rows between "
                       "unbounded preceding and %1)");
    QString s = QStringLiteral("with ") + rateio::kLinhasItens + QStringLiteral(" as (select TSL.TIPO_SERVICO_OS TIPO_OS, LIN.") +
                linha.arg(QStringLiteral("LIN")) + QStringLiteral(", ") + unidades +
                QStringLiteral(" QUANTIDADE, FMC.STATUS, FMI.VAL_PIS, FMI.VAL_COFINS, FMI.VAL_ICMS, FMI.VAL_IPI, "
                               "FMI.NUMERO_NOTA_FISCAL I_NF, FMI.SERIE_NOTA_FISCAL I_SERIE, FMI.TIPO_TRANSACAO I_TT, "
                               "FMI.CONTADOR I_CONT, FMI.ORDEM I_ORDEM, sum(") +
                unidades + u')' + itemLinhas.arg(QStringLiteral("unbounded following")) +
                QStringLiteral(" QTD_ITEM, count(*)") + itemLinhas.arg(QStringLiteral("unbounded following")) +
                QStringLiteral(" LINHAS, count(*)") + itemLinhas.arg(QStringLiteral("current row")) +
                QStringLiteral(" POSICAO from ") +
                rateio::ordensDasNotas(QStringLiteral("FMC.TIPO_OS in (") + tipos + QStringLiteral(") and (") +
                                           notasDoPeriodo.join(QStringLiteral(" or ")) + u')',
                                       revendas_) +
                QStringLiteral(" NOS inner join ofi_peca_os LIN on (LIN.EMPRESA = NOS.EMPRESA and LIN.REVENDA = NOS.REVENDA and "
                               "LIN.NRO_OS = NOS.NRO_OS) inner join ofi_ordem_servico OSL on (OSL.EMPRESA = LIN.EMPRESA and "
                               "OSL.REVENDA = LIN.REVENDA and OSL.NRO_OS = LIN.NRO_OS) inner join ofi_tipo_servico TSL on (TSL.EMPRESA = LIN.EMPRESA and "
                               "TSL.REVENDA = LIN.REVENDA and TSL.TIPO_SERVICO = LIN.TIPO_SERVICO) inner join FAT_MOVIMENTO_CAPA "
                               "FMC on (") +
                rateio::mesmaNota(QStringLiteral("FMC"), QStringLiteral("NOS")) +
                QStringLiteral(" and FMC.CONTATO = coalesce(LIN.CONTATO, OSL.CONTATO) and FMC.TIPO_OS = TSL.TIPO_SERVICO_OS and (") +
                notas.join(QStringLiteral(" or ")) + QStringLiteral(")) inner join FAT_MOVIMENTO_ITEM FMI on (") +
                rateio::kChaveItem + QStringLiteral(" and FMI.ITEM_ESTOQUE = LIN.ITEM_ESTOQUE");
    if (semPreco.size() < letras.size()) {
        s += QStringLiteral(" and (");
        if (!semPreco.isEmpty())
            s += QStringLiteral("FMC.TIPO_OS in (") + semPreco.join(QStringLiteral(", ")) + QStringLiteral(") or ");
        s += QStringLiteral("FMI.VAL_UNITARIO_ITEM_4CASAS = LIN.VAL_UNITARIO)");
    }
    s += QStringLiteral(") where TSL.TIPO_SERVICO_OS in (") + tipos + QStringLiteral(") and LIN.SITUACAO = 'N'), ");

    // A line's share of an item's tax, as shareCents shares an amount: each
    // line the whole cent nearest its exact part (halves to even), the
    // largest line what the others leave; where that puts the largest off
    // its exact part rounded down or up, every line its exact part's whole
    // cents and the cents left one each to the largest remainders, the
    // earlier line first among equal ones. A line billed alone takes the
    // whole tax, and only items of several lines go through the sharing. In
    // whole cents: E the exact part, F its whole cents, N the nearest, R the
    // remainder (over the item's units), A the tax's cents, S its sign; SN,
    // SF the item's sums, LN, LF, LR the largest line's, RK the line's place
    // by remainder.
    s += rateio::kImpostosPecas + QStringLiteral(" as (select U.TIPO_OS, U.") + linha.arg(QStringLiteral("U"));
    for (const char* i : kImpostos)
        s += QStringLiteral(", sum(U.%1) %1").arg(QString::fromLatin1(i));
    s += QStringLiteral(" from (select D.TIPO_OS, D.") + linha.arg(QStringLiteral("D"));
    for (const char* i : kImpostos) {
        const QString x = QString::fromLatin1(i);
        const QString ultima = QStringLiteral("(D.%1_A - D.%1_SN + D.%1_LN)").arg(x);
        s += QStringLiteral(", case when D.STATUS <> 'C' then case when D.QUANTIDADE = D.QTD_ITEM and D.QTD_ITEM <> 0 "
                            "then D.%1 else D.%1_S * (case when %2 <> D.%1_LF and not (%2 = D.%1_LF + 1 and D.%1_LR <> "
                            "0) then D.%1_F + case when D.%1_RK <= D.%1_A - D.%1_SF then 1 else 0 end when D.POSICAO = "
                            "D.LINHAS then %2 else D.%1_N end) / 100.0 end end %1")
                 .arg(x, ultima);
    }
    const QString item = QStringLiteral(" over (partition by C.EMPRESA, C.REVENDA, C.I_NF, C.I_SERIE, C.I_TT, C.I_CONT, "
                                        "C.I_ORDEM%1)");
    s += QStringLiteral(" from (select C.*");
    for (const char* i : kImpostos) {
        const QString x = QString::fromLatin1(i);
        s += QStringLiteral(", sum(C.%1_N)%2 %1_SN, sum(C.%1_F)%2 %1_SF").arg(x, item.arg(QString()));
        for (const char* u : {"N", "F", "R"})
            s += QStringLiteral(", max(case when C.POSICAO = C.LINHAS then C.%1_%3 end)%2 %1_L%3")
                     .arg(x, item.arg(QString()), QString::fromLatin1(u));
        s += QStringLiteral(", count(*)%2 %1_RK")
                 .arg(x, item.arg(QStringLiteral(" order by C.%1_R desc, C.POSICAO rows between unbounded preceding and "
                                                 "current row")
                                      .arg(x)));
    }
    s += QStringLiteral(" from (select E.*");
    for (const char* i : kImpostos)
        s += QStringLiteral(", case when E.%1_E - E.%1_F > 0.5 or (E.%1_E - E.%1_F = 0.5 and E.%1_F - 2 * floor(E.%1_F / "
                            "2) = 1) then E.%1_F + 1 else E.%1_F end %1_N, E.%1_A * E.QUANTIDADE - E.%1_F * E.QTD_ITEM %1_R")
                 .arg(QString::fromLatin1(i));
    s += QStringLiteral(" from (select B.*");
    for (const char* i : kImpostos) {
        const QString x = QString::fromLatin1(i);
        const QString exata = QStringLiteral("abs(round(B.%1 * 100)) * B.QUANTIDADE / nullif(B.QTD_ITEM, 0)").arg(x);
        s += QStringLiteral(", abs(round(B.%1 * 100)) %1_A, sign(B.%1) %1_S, %2 %1_E, floor(%2) %1_F").arg(x, exata);
    }
    s += QStringLiteral(" from ") + rateio::kLinhasItens + QStringLiteral(" B where B.LINHAS > 1) E) C) D union all select "
                                                                         "B.TIPO_OS, B.") +
         linha.arg(QStringLiteral("B"));
    for (const char* i : kImpostos)
        s += QStringLiteral(", case when B.STATUS <> 'C' and B.QTD_ITEM <> 0 then B.%1 end %1").arg(QString::fromLatin1(i));
    s += QStringLiteral(" from ") + rateio::kLinhasItens + QStringLiteral(" B where B.LINHAS = 1) U group by U.TIPO_OS, U.") +
         linha.arg(QStringLiteral("U")) + QStringLiteral(") ");
    return s;
}

QString ImpostosPecas::juncao(const QString& letra)
{
    return QStringLiteral(" inner join ") + rateio::kImpostosPecas + QStringLiteral(" FMI on (FMI.TIPO_OS = '") + letra +
           QStringLiteral("' and FMI.EMPRESA = SOS.EMPRESA and FMI.REVENDA = SOS.REVENDA and (FMI.CONTATO = SOS.CONTATO "
                          "or FMI.CONTATO is null and SOS.CONTATO is null) and FMI.NRO_OS = SOS.NRO_OS and "
                          "FMI.NRO_SOLICITACAO = SOS.NRO_SOLICITACAO and FMI.NRO_LANCAMENTO = SOS.NRO_LANCAMENTO) ");
}

QString RateioImpostosServicos::sqlNotas(const QString& letra, const QString& periodo)
{
    const QString grupo = QStringLiteral("NOS.EMPRESA, NOS.REVENDA, NOS.NRO_OS, ") + rateio::chaveNota(QStringLiteral("FMC")) +
                          QStringLiteral(", FMC.CONTATO, FMS.MECANICO");
    QString s = QStringLiteral("select ") + grupo;
    for (const char* imposto : kImpostosServico)
        s += QStringLiteral(", sum(FMS.%1) %1").arg(QString::fromLatin1(imposto));
    return s + QStringLiteral(" from ") + rateio::ordensServico(letra, periodo) +
           QStringLiteral(" NOS inner join FAT_MOVIMENTO_CAPA FMC on (") +
           rateio::mesmaNota(QStringLiteral("FMC"), QStringLiteral("NOS")) +
           QStringLiteral(") left outer join FAT_MOVIMENTO_SERVICO FMS on (") +
           rateio::mesmaNota(QStringLiteral("FMS"), QStringLiteral("FMC")) + QStringLiteral(") group by ") + grupo;
}

QString RateioImpostosServicos::descontoLinha(bool naoSubtrairFranquia)
{
    return naoSubtrairFranquia
               ? QStringLiteral(" (coalesce(sos.val_desconto,0) - coalesce(sos.val_desconto_franquia,0))) ")
               : QStringLiteral(" coalesce(sos.val_desconto,0)) ");
}

QString RateioImpostosServicos::sqlValores(const QString& letra, const QString& periodo)
{
    // The lines of every work order the invoices bill, also those of another
    // month: an invoice's taxes are shared among all the lines it bills (those
    // of a service on record, as the services statement reads them). Both
    // values of a line are read at once, so rules that differ only in the
    // franchise read the lines once.
    const auto valor = [](bool naoSubtrairFranquia) {
        return QStringLiteral("sum((LSV.val_servico * LSV.quantidade) -") +
               descontoLinha(naoSubtrairFranquia).replace(QStringLiteral("sos."), QStringLiteral("LSV."));
    };
    return QStringLiteral("select LSV.EMPRESA, LSV.REVENDA, LSV.NRO_OS, LSV.CONTATO, LSV.MECANICO, "
                          "SEV.CATEGORIA_SERVICO, ") +
           valor(false) + QStringLiteral(" VALOR, ") + valor(true) +
           QStringLiteral(" VALOR_COM_FRANQUIA from (select distinct OSV.EMPRESA, OSV.REVENDA, OSV.NRO_OS from ") +
           rateio::ordensServico(letra, periodo) +
           QStringLiteral(" OSV) OSV inner join ofi_servico_os LSV on (LSV.EMPRESA = OSV.EMPRESA and LSV.REVENDA = "
                          "OSV.REVENDA and LSV.NRO_OS = OSV.NRO_OS) inner join ofi_tipo_servico TSV on (TSV.EMPRESA = "
                          "LSV.EMPRESA and TSV.REVENDA = LSV.REVENDA and TSV.TIPO_SERVICO = LSV.TIPO_SERVICO) inner join "
                          "ofi_servico SEV on (SEV.EMPRESA = LSV.EMPRESA and SEV.SERVICO = LSV.SERVICO) where "
                          "LSV.situacao = 'N' and TSV.tipo_servico_os = '") +
           letra +
           QStringLiteral("' group by LSV.EMPRESA, LSV.REVENDA, LSV.NRO_OS, LSV.CONTATO, LSV.MECANICO, "
                          "SEV.CATEGORIA_SERVICO");
}

ImpostosServico& RateioImpostosServicos::PorMecanico::operator[](const QString& mecanico)
{
    for (auto& [nome, impostos] : itens)
        if (nome == mecanico)
            return impostos;
    return itens.emplace_back(mecanico, ImpostosServico{}).second;
}

const ImpostosServico* RateioImpostosServicos::PorMecanico::find(const QString& mecanico) const
{
    for (const auto& [nome, impostos] : itens)
        if (nome == mecanico)
            return &impostos;
    return nullptr;
}

RateioImpostosServicos::Tipo::Tipo(CalculationEngine& e, const QString& sqlValores, const QString& sqlNotas,
                                   bool naoSubtrairFranquia)
{
    const QString colunaValor = naoSubtrairFranquia ? QStringLiteral("VALOR_COM_FRANQUIA") : QStringLiteral("VALOR");
    // The lines first: a mechanic's taxes go to his lines only when he has some.
    TClientDataSet& valores = e.consultaDaExecucao(sqlValores);
    for (valores.First(); !valores.Eof(); valores.Next()) {
        const TField& contato = valores.FieldByName(QStringLiteral("CONTATO"));
        if (contato.IsNull())
            continue;  // a line of no contact meets no invoice
        Contato& c = contatos[rateio::chaveOrdem(valores) + u'|' + contato.AsString()];
        const QString mecanico = textoCampo(valores, QStringLiteral("MECANICO"));
        const QString categoria = textoCampo(valores, QStringLiteral("CATEGORIA_SERVICO"));
        auto p = std::find_if(c.partes.begin(), c.partes.end(),
                              [&](const Parte& p) { return p.mecanico == mecanico && p.categoria == categoria; });
        if (p == c.partes.end())
            p = c.partes.insert(c.partes.end(), Parte{mecanico, categoria});
        p->valor = addCents(p->valor, numeroCampo(valores, colunaValor));
    }
    // In one order whatever the statement's: the order decides which part
    // takes the cents the others leave, and which of equal remainders takes
    // a cent first.
    for (Contato& c : contatos)
        std::sort(c.partes.begin(), c.partes.end(), [](const Parte& a, const Parte& b) {
            return std::tie(a.mecanico, a.categoria) < std::tie(b.mecanico, b.categoria);
        });
    // Each invoice of a contact: the work orders it bills and its taxes by the
    // mechanic its lines name (its rows repeat them once per work order).
    struct Nota {
        QString contato;
        QStringList ordens;
        PorMecanico impostos;
        qint64 numero = 0;
    };
    std::vector<Nota> lidas;
    QHash<QString, size_t> indice;
    TClientDataSet& notas = e.consultaDaExecucao(sqlNotas);
    for (notas.First(); !notas.Eof(); notas.Next()) {
        const TField& contato = notas.FieldByName(QStringLiteral("CONTATO"));
        if (contato.IsNull())
            continue;
        QString chave = contato.AsString();
        for (const char* coluna : {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"})
            chave += u'|' + textoCampo(notas, QString::fromLatin1(coluna));
        auto it = indice.constFind(chave);
        if (it == indice.cend()) {
            it = indice.insert(chave, lidas.size());
            lidas.push_back({contato.AsString(), {}, {}, notas.FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL")).AsLargeInt()});
        }
        Nota& n = lidas[it.value()];
        const QString os = rateio::chaveOrdem(notas);
        if (!n.ordens.contains(os))
            n.ordens << os;
        const QString mecanico = textoCampo(notas, QStringLiteral("MECANICO"));
        if (n.impostos.find(mecanico))
            continue;  // the same taxes, met on another work order
        ImpostosServico& impostos = n.impostos[mecanico];
        for (int i = 0; i < kQtdImpostosServico; ++i)
            impostos[size_t(i)] = numeroCampo(notas, QString::fromLatin1(kImpostosServico[i]));
    }
    for (Nota& n : lidas) {
        n.ordens.sort();
        reparte(n.contato, n.ordens, n.impostos, n.numero);
    }
}

void RateioImpostosServicos::Tipo::reparte(const QString& contato, const QStringList& ordens, const PorMecanico& impostos,
                                           qint64 numero)
{
    // The invoice's lines: those of its contact on every work order it
    // bills (all in `contatos` now), each part weighing its value in cents.
    for (const QString& os : ordens) {
        Contato& c = contatos[os + u'|' + contato];
        c.temNota = true;
        c.nota = std::max(c.nota, numero);
    }
    std::vector<Parte*> partes;  // the hash grows no more
    for (const QString& os : ordens)
        for (Parte& p : contatos[os + u'|' + contato].partes)
            partes.push_back(&p);
    // The weights of the parts that `entre` admits; empty when they weigh
    // nothing together.
    auto pesos = [&](auto entre) {
        QList<qint64> w;
        bool algum = false;
        for (const Parte* p : partes) {
            w << (entre(*p) ? std::max<qint64>(0, std::llround(p->valor * 100)) : 0);
            algum = algum || w.last() > 0;
        }
        return algum ? w : QList<qint64>();
    };
    const QList<qint64> porValor = pesos([](const Parte&) { return true; });
    for (const auto& [mecanico, doMecanico] : impostos.itens) {
        // The mechanic's lines when he has some worth anything there; else
        // all the lines, by value; nowhere when they are worth nothing.
        QList<qint64> w;
        if (!mecanico.isEmpty())
            w = pesos([&](const Parte& p) { return p.mecanico == mecanico; });
        if (w.isEmpty())
            w = porValor;
        if (w.isEmpty())
            continue;
        for (size_t i = 0; i < doMecanico.size(); ++i) {
            const QList<qint64> cotas = shareCents(std::llround(roundCents(doMecanico[i]) * 100), w);
            for (size_t j = 0; j < partes.size(); ++j)
                partes[j]->centavos[i] += cotas[qsizetype(j)];
        }
    }
}

RateioImpostosServicos::RateioImpostosServicos(CalculationEngine& e)
{
    // Rules of a run over the same dealerships and kinds read the same
    // invoices and lines: each kind's statements are read and shared out
    // once per run.
    for (const CamposPecasOficina::NotasServicoOS& n : e.ctx.po.sPvSql_NotasServicoOFI) {
        const QString chave = QStringLiteral("RateioImpostosServicos::Tipo\n") + n.sqlValores + u'\n' + n.sqlNotas +
                              (n.naoSubtrairFranquia ? QStringLiteral("\nfranquia") : QString());
        tipos_.insert(n.letra,
                      &e.montadoNaExecucao<Tipo>(chave, e, n.sqlValores, n.sqlNotas, n.naoSubtrairFranquia));
    }
}

bool RateioImpostosServicos::parte(const QString& letra, const QString& os, const QString& contato,
                                   const QString& mecanico, const std::optional<QString>& categoria,
                                   ImpostosServico& impostos, qint64& nota) const
{
    const auto tipo = tipos_.constFind(letra);
    if (tipo == tipos_.cend())
        return false;
    const auto it = (*tipo)->contatos.constFind(os + u'|' + contato);
    if (it == (*tipo)->contatos.cend() || !it->temNota)
        return false;
    nota = std::max(nota, it->nota);
    // The row's lines are whole parts: their shares, in cents, add up.
    for (const Parte& p : it->partes)
        if (p.mecanico == mecanico && (!categoria || p.categoria == *categoria))
            for (size_t i = 0; i < impostos.size(); ++i)
                impostos[i] = addCents(impostos[i], double(p.centavos[i]) / 100);
    return true;
}

}  // namespace commissions
