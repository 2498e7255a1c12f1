// The parts calculator's records of credited sale lines: what each line of a
// sale was credited, kept by the run for the payment, and what a return
// takes back of the records of the lines it returns.
#include "client/commissions/CalculoPecas.h"

#include <algorithm>
#include <cmath>

#include "client/commissions/ValoresCampo.h"
#include "client/utils/FiltrosSQL.h"

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace pecasCreditoLinha {

// Quantities become whole ten-thousandths of a unit, so 2.5 is 25000, and the matching and sharing
// below compare and add them exactly as integers.
qint64 unidades(double quantidade)
{
    return std::llround(quantidade * 10000);
}

// Rounds instead of truncating: 0.29 * 100 is 28.999999999999996 in binary and must still give 29.
// A negative value keeps its sign.
qint64 centavos(double valor)
{
    return std::llround(valor * 100);
}

// `total` shared by `pesos` whatever their signs (a line sold at a loss has a
// negative share): each share the cent nearest its exact part, halves to
// even, the largest weight's taking what the others leave. Weights that add
// up to nothing share equally.
QList<qint64> repartePorPesos(qint64 total, const QList<qint64>& pesos)
{
    // An empty list also goes this way, since none_of holds for it, so the code below can count on
    // at least one weight, one of them negative.
    if (std::none_of(pesos.cbegin(), pesos.cend(), [](qint64 p) { return p < 0; }))
        return shareCents(total, pesos);
    // 128 bits because the products of a total and a weight taken below can pass the range of
    // qint64.
    __int128 soma = 0;
    for (qint64 p : pesos)
        soma += p;
    // Weights such as 500 and -500 cancel out. Dividing by their sum would be a division by zero,
    // so each gets the weight 1.
    if (soma == 0)
        return shareCents(total, QList<qint64>(pesos.size(), 1));
    // The largest is judged by magnitude, so -900 beats 500. With >= the last of several equal
    // ones is chosen.
    int maior = 0;
    for (int i = 0; i < pesos.size(); ++i)
        if (std::llabs(pesos[i]) >= std::llabs(pesos[maior]))
            maior = i;
    QList<qint64> partes(pesos.size(), 0);
    qint64 dadas = 0;
    for (int i = 0; i < pesos.size(); ++i) {
        if (i == maior)
            continue;
        __int128 n = __int128(total) * pesos[i], d = soma;
        // The divisor is made positive by moving its sign to the numerator, so the rounding below
        // has only one sign of divisor to deal with.
        if (d < 0) {
            n = -n;
            d = -d;
        }
        __int128 q = n / d, r = n % d;
        // C++ division truncates towards zero. This turns it into a floor with a remainder from 0
        // to d - 1: -7 / 2 gives -3 and -1, corrected to -4 and 1.
        if (r < 0) {
            --q;
            r += d;
        }
        // Rounds up past the half, and at the exact half only from an odd quotient: 2.5 stays 2,
        // 3.5 becomes 4, and -3.5, floored to -4, stays there.
        if (2 * r > d || (2 * r == d && (q & 1) != 0))
            ++q;
        partes[i] = qint64(q);
        dadas += partes[i];
    }
    // Taking the rest here keeps the sum equal to `total` whatever the rounding did. With total
    // 100 and weights 300 and -100, the second gets -50 and the first 150.
    partes[maior] = total - dadas;
    return partes;
}

// The part of a record of `total` cents taken back once `devolvidas` of the
// line's `unidadesLinha` units are back: by units, the last piece the rest.
qint64 parteDasUnidades(qint64 total, qint64 devolvidas, qint64 unidadesLinha)
{
    // The result is cumulative, for all the units back so far. A caller wanting what one more
    // piece takes must subtract what was taken before.
    if (devolvidas <= 0 || total == 0)
        return 0;
    // Once every unit is back the whole record is due, with no cent lost to rounding. It also
    // keeps the second weight of the share below from being zero or negative.
    if (devolvidas >= unidadesLinha)
        return total;
    // A record of 900 cents on a line of 3 units (30000) with one unit back is shared by 10000 and
    // 20000, and the first share is 300.
    return shareCents(total, {devolvidas, unidadesLinha - devolvidas}).first();
}

}  // namespace pecasCreditoLinha

// The key columns of the sale are named by the caller because the queries name them differently,
// but the line number must come back as ORDEM. The operation is read as a number and rounded to
// the integer it stands for.
LinhaVendaPecas LinhaVendaPecas::de(const TClientDataSet& l, const QString& empresa, const QString& revenda,
                                    const QString& operacao)
{
    return {inteiroCampo(l, empresa), inteiroCampo(l, revenda), qint64(std::llround(numeroCampo(l, operacao))),
            inteiroCampo(l, QStringLiteral("ORDEM"))};
}

// False for an incidence of "D" and for a band paid once, whatever the rest of the rule says.
bool CalculoPecas::registraLinhas() const
{
    return incidencia_ != QLatin1String("D") && !bandaPagaUmaVez();
}

// Tells how a credit is measured on its line: by quantity when there is no percentage, as with the
// band shares notasDaBanda makes with percentage 0, otherwise by the base the rule applies to.
// creditosDaNota also picks the weights of its sharing from it.
QString CalculoPecas::medida(double percentual) const
{
    if (percentual == 0)
        return QStringLiteral("Q");
    return aplicarSobre_ == QLatin1String("L") ? QStringLiteral("L") : QStringLiteral("V");
}

// The caller owns the returned rows and their cursor.
std::unique_ptr<TClientDataSet> CalculoPecas::leLinhasDasVendas(const std::set<ChaveOperacao>& operacoes)
{
    return e_.consulta(sqlLinhasDasVendas(operacoes));
}

// Only builds the text, from the filters of the rule now in the context. registraNotasCreditadas
// relies on this: it builds the query while the rule is current and lets it run later.
QString CalculoPecas::sqlLinhasDasVendas(const std::set<ChaveOperacao>& operacoes) const
{
    // One row per invoice line (its key is the line's own): the values a
    // document's are summed from, the group and category names only where
    // the rule groups by them.
    const CalculationContext& c = e_.ctx;
    // Without grouping the column is absent from the result, so a reader of these rows needs to
    // know whether the rule grouped when the text was built.
    const QString grupo = c.po.sPvGrupoPeca.isEmpty()
                              ? QString()
                              : QStringLiteral("(select DES_GRUPO from PEC_GRUPO where MARCA = PIE.MARCA and GRUPO = "
                                               "PIE.GRUPO) DES_GRUPO, ");
    const QString categoria = c.po.sPvCategoriaPeca.isEmpty()
                                  ? QString()
                                  : QStringLiteral("(select DES_CATEGORIA from PEC_CATEGORIA where EMPRESA = "
                                                   "PIE.EMPRESA and CATEGORIA = PIE.CATEGORIA) DES_CATEGORIA, ");
    // The sale value is the item total plus freight less discount: 100 + 10 - 5 gives 105. Without
    // coalesce a null freight or discount would make the whole sum null.
    return QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, FMI.ORDEM, PIE.ITEM_EDICAO ITEM_ESTOQUE, ") +
        grupo + categoria +
        QStringLiteral("FMC.DTA_ENTRADA_SAIDA DTA_VENDA, FMI.VAL_TOTAL_REAL_ITEM + coalesce(FMI.VAL_FRETE,0) - "
                       "coalesce(FMI.VAL_DESCONTO,0) VALOR_VENDA, coalesce(FMI.VAL_DESCONTO,0) VALOR_DESCONTO, "
                       "FMI.VAL_CUSTO_MEDIO CUSTO, FMI.QUANTIDADE, FMI.VAL_FRETE, FMI.VAL_ICMS, FMI.VAL_PIS, "
                       "FMI.VAL_COFINS, FMI.VAL_IPI ") +
        pecas::documentosDasOperacoes(
            c.sPvFiltro_TransacaoVenda + c.sPvFiltro_Grupo + c.sPvFiltro_Categoria + c.sPvFiltro_TipoVendaPecas,
            operacoes, QStringLiteral("FATOPERACAO"));
}

// The result runs parallel to `registros`, one share for each row number. The cursor of `l` is
// left on the last of them, so a caller must position it again before reading a line.
QList<qint64> CalculoPecas::repartePorLinhas(TClientDataSet& l, const QList<int>& registros, qint64 total,
                                             bool porUnidades)
{
    QList<qint64> pesos;
    for (int registro : registros) {
        l.SetRecNo(registro);
        // Only the proportions matter to the sharing, so units and values may be on different
        // scales as long as one list uses a single one.
        pesos << (porUnidades ? pecasCreditoLinha::unidades(numeroCampo(l, QStringLiteral("QUANTIDADE")))
                              : valorDaBase(ValoresDocumento(l, false)));
    }
    return pecasCreditoLinha::repartePorPesos(total, pesos);
}

// For rules that credit line by line: the commission in `d` belongs whole to the line `l` stands
// on, so nothing is shared. `d` must have been worked out from that same row.
void CalculoPecas::creditosDoItem(const ChaveOperacao& venda, const TClientDataSet& l, const DocumentoPecas& d,
                                  std::vector<CalculationEngine::CreditoLinhaPecas>& destino) const
{
    // Tested in cents, so a commission of 0.004 leaves no record.
    if (pecasCreditoLinha::centavos(d.comissao) == 0)
        return;
    const auto& [empresa, revenda, operacao] = venda;
    const QString m = medida(d.percentual);
    destino.push_back({empresa, revenda, operacao, inteiroCampo(l, QStringLiteral("ORDEM")),
                       textoCampo(l, QStringLiteral("ITEM_ESTOQUE")).trimmed(), d.quantidade, m,
                       m == QLatin1String("Q") ? d.quantidade : double(valorDaBase(d)) / 100, d.comissao, d.percentual});
}

// Splits one document's credit over its rows, by units when it has no percentage and by base value
// otherwise. A credit of 1000 cents on lines worth 7500 and 2500 gives records of 7.50 and 2.50,
// which add up to the credit again.
void CalculoPecas::creditosDaNota(TClientDataSet& l, const QList<int>& registros, const NotaCreditada& n,
                                  std::vector<CalculationEngine::CreditoLinhaPecas>& destino)
{
    const auto& [empresa, revenda, operacao] = n.operacao;
    const QString m = medida(n.percentual);
    const QList<qint64> partes = repartePorLinhas(l, registros, n.centavos, m == QLatin1String("Q"));
    for (int i = 0; i < registros.size(); ++i) {
        // A line whose share comes to no cents gets no record, and the others still add up to the
        // whole credit.
        if (partes[i] == 0)
            continue;
        // The sharing above has moved the cursor, so each line is positioned again before its
        // fields are read.
        l.SetRecNo(registros[i]);
        const DocumentoPecas linha = ValoresDocumento(l, false);
        destino.push_back({empresa, revenda, operacao, inteiroCampo(l, QStringLiteral("ORDEM")),
                           textoCampo(l, QStringLiteral("ITEM_ESTOQUE")).trimmed(), linha.quantidade, m,
                           m == QLatin1String("Q") ? linha.quantidade : double(valorDaBase(linha)) / 100,
                           double(partes[i]) / 100, n.percentual});
    }
}

// A credit takes one of two ways. Where the rule calculates by "T" it belongs to a document and
// waits in notasCreditadas_ to be shared among its lines; otherwise the row is already a line and
// its record is stored at once under scheme, salesperson and rule.
void CalculoPecas::registraVenda(int vendedor, const TClientDataSet& b, const DocumentoPecas& d)
{
    const CalculationContext& c = e_.ctx;
    const qint64 credito = pecasCreditoLinha::centavos(d.comissao);
    if (credito == 0)
        return;
    if (c.po.sPvTipoCalculoPecas == QLatin1String("T")) {
        notasCreditadas_.append({vendedor, operacaoDaLinha(b), linhaDe(b), credito, d.percentual});
        return;
    }
    creditosDoItem(operacaoDaLinha(b), b, d,
                   e_.creditosLinhaPecas[{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula, vendedor,
                                          c.iPvCodRegra}]);
}

// Turns the waiting credits of the current rule into one deferred job on the engine and empties
// the list. It has to run while the rule is still in the context, because the query and the keys
// are taken from there.
void CalculoPecas::registraNotasCreditadas()
{
    if (notasCreditadas_.isEmpty())
        return;
    // A set, so an invoice credited to several salespeople enters the query once.
    std::set<ChaveOperacao> operacoes;
    for (const NotaCreditada& n : std::as_const(notasCreditadas_))
        operacoes.insert(n.operacao);
    // Shared among their lines when first needed (by the payment), with the
    // rule's valuation as it is now.
    const CalculationContext& c = e_.ctx;
    // Everything the job needs is captured by value: by the time it runs, the context and this
    // object may hold another rule's settings. The engine comes in as a parameter and is not
    // captured.
    e_.creditosLinhaPendentes.push_back(
        [sql = sqlLinhasDasVendas(operacoes), notas = std::move(notasCreditadas_),
         formula = std::tuple{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula}, regra = c.iPvCodRegra,
         agrupamento = std::pair{!c.po.sPvGrupoPeca.isEmpty(), !c.po.sPvCategoriaPeca.isEmpty()},
         aplicarSobre = aplicarSobre_, impostosVenda = impostosVenda_, impostosRentabilidade = impostosRentabilidade_,
         perImpostoOutros = perImpostoOutros_](CalculationEngine& e) {
            // A fresh calculator receives the captured settings, so the lines are valued as the
            // rule valued them. A new member that changes how ValoresDocumento or valorDaBase
            // value a line has to be captured and copied here as well.
            CalculoPecas v(e);
            v.agrupamento_ = agrupamento;
            v.aplicarSobre_ = aplicarSobre;
            v.impostosVenda_ = impostosVenda;
            v.impostosRentabilidade_ = impostosRentabilidade;
            v.perImpostoOutros_ = perImpostoOutros;
            v.notasCreditadas_ = notas;
            v.registraLinhasDasNotas(*e.consulta(sql), formula, regra);
        });
    // A moved-from list is valid but its content is unspecified. Clearing it makes sure the next
    // credits start from an empty one.
    notasCreditadas_.clear();
}

// Indexes the rows by operation and line in one pass, then looks up each credit. A credit whose
// document is not among the rows leaves no records.
void CalculoPecas::registraLinhasDasNotas(TClientDataSet& l, const std::tuple<int, int, int>& formula, int regra)
{
    QHash<LinhaDoDocumento, QList<int>> linhas;  // rows of l by their line
    // Row numbers are kept instead of copies of the rows, so they are good only for this dataset,
    // in the order it has now.
    for (l.First(); !l.Eof(); l.Next())
        linhas[linhaDoDocumento(l, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("FATOPERACAO"))]
            << l.RecNo();
    const auto& [empresaFormula, revendaFormula, codFormula] = formula;
    for (const NotaCreditada& n : std::as_const(notasCreditadas_)) {
        const auto achadas = linhas.constFind({n.operacao, n.linha});
        if (achadas != linhas.cend())
            creditosDaNota(l, *achadas, n,
                           e_.creditosLinhaPecas[{empresaFormula, revendaFormula, codFormula, n.vendedor, regra}]);
    }
}

// Loads what returns are checked against: the paid periods that have records, the records
// themselves by line and by sale, and what earlier returns took. registrosDaLinha,
// donoDosRegistros, pagaSemCreditar and devolveRegistros only read these, so this has to come
// before them.
void CalculoPecas::leRegistros(const std::set<ChaveOperacao>& operacoes)
{
    const CalculationContext& c = e_.ctx;
    if (operacoes.empty())
        return;
    QStringList codigos;
    // An entry with an end of 0 does not count as a paid period, here as in pagaSemCreditar and
    // devolveRegistros.
    for (const CalculationEngine::PeriodoPago& p : std::as_const(pagos_))
        if (p.fim != 0)
            codigos << QString::number(p.codigo);
    if (!codigos.isEmpty()) {
        // Which of this scheme's paid periods stored records (one paid before
        // records were kept reads its paid rows).
        const auto comRegistros = e_.consulta(
            QStringLiteral("select distinct COD_PERIODO   from MCC_PECAS_CREDITO_LINHA  where ") +
            MontaFiltroIn(QStringLiteral("COD_PERIODO"), codigos.join(u','), 1000, false) +
            QStringLiteral("   and EMPRESA = %1   and REVENDA = %2   and COD_COMISSAO = %3")
                .arg(c.iPvEmpresaFormula)
                .arg(c.iPvRevendaFormula)
                .arg(c.iPvCodFormula));
        for (comRegistros->First(); !comRegistros->Eof(); comRegistros->Next())
            periodosComRegistros_.insert(inteiroCampo(*comRegistros, QStringLiteral("COD_PERIODO")));
    }
    // The records of the sales' lines, found by the lines whoever they
    // credited: those of periods ended before this one.
    const QString operacoesVenda = pecas::condicaoOperacoes(operacoes, QStringLiteral("L.EMPRESA_FATOPERACAO"),
                                                            QStringLiteral("L.REVENDA_FATOPERACAO"),
                                                            QStringLiteral("L.FATOPERACAO"));
    // No filter by scheme or salesperson here: formulaToma decides later which scheme takes each
    // record. The end date must be strictly before the day the current period starts.
    const auto r = e_.consulta(
        QStringLiteral("select L.EMPRESA, L.REVENDA, L.COD_COMISSAO, L.COD_REGRA, L.VENDEDOR, L.EMPRESA_FATOPERACAO, "
                       "L.REVENDA_FATOPERACAO, L.FATOPERACAO, L.ORDEM, L.VAL_COMISSAO, L.PER_COMISSAO, P.DTA_INICIO, "
                       "P.DTA_FIM   from "
                       "MCC_PECAS_CREDITO_LINHA L, MCC_PERIODO P  where P.COD_PERIODO = L.COD_PERIODO    and "
                       "P.DTA_FIM < ") +
        e_.DataSql(std::floor(c.tPvDataIni)) + QStringLiteral("    and ") + operacoesVenda);
    const QString empresa = QStringLiteral("EMPRESA_FATOPERACAO"), revenda = QStringLiteral("REVENDA_FATOPERACAO"),
                  operacao = QStringLiteral("FATOPERACAO");
    for (r->First(); !r->Eof(); r->Next()) {
        const LinhaVendaPecas linha = LinhaVendaPecas::de(*r, empresa, revenda, operacao);
        const Registro g{{inteiroCampo(*r, QStringLiteral("EMPRESA")), inteiroCampo(*r, QStringLiteral("REVENDA")),
                          inteiroCampo(*r, QStringLiteral("COD_COMISSAO"))},
                         inteiroCampo(*r, QStringLiteral("VENDEDOR")),
                         inteiroCampo(*r, QStringLiteral("COD_REGRA")),
                         pecasCreditoLinha::centavos(numeroCampo(*r, QStringLiteral("VAL_COMISSAO"))),
                         numeroCampo(*r, QStringLiteral("PER_COMISSAO"))};
        // Each record is kept under two keys: by line for registrosDaLinha, which needs the
        // amounts, and by sale for the questions of who was credited.
        registrosPagos_[linha].append(g);
        const ChaveOperacao venda{linha.empresa, linha.revenda, linha.operacao};
        registrosDaVenda_[venda].append(g);
        periodoDosRegistros_[venda] = {std::floor(r->FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime()),
                                       std::floor(r->FieldByName(QStringLiteral("DTA_FIM")).AsDateTime())};
    }
    // With no records there is nothing a return could have taken, so the second query is spared.
    if (registrosPagos_.isEmpty())
        return;
    // What paid returns took of them.
    const auto t = e_.consulta(
        QStringLiteral("select L.EMPRESA_CREDITO, L.REVENDA_CREDITO, L.COD_COMISSAO_CREDITO, L.COD_REGRA_CREDITO, "
                       "L.VENDEDOR, L.EMPRESA_FATOPERACAO, L.REVENDA_FATOPERACAO, L.FATOPERACAO, L.ORDEM, "
                       "L.FATOPERACAO_DEVOLUCAO, L.VAL_ESTORNO   from MCC_PECAS_ESTORNO_LINHA L  where ") +
        operacoesVenda);
    // Keyed by the sale line like the records, and carrying scheme, rule, salesperson and return
    // operation, so that devolveRegistros can pair an amount with the exact record it came from.
    for (t->First(); !t->Eof(); t->Next())
        tomadas_[LinhaVendaPecas::de(*t, empresa, revenda, operacao)].append(
            {{inteiroCampo(*t, QStringLiteral("EMPRESA_CREDITO")), inteiroCampo(*t, QStringLiteral("REVENDA_CREDITO")),
              inteiroCampo(*t, QStringLiteral("COD_COMISSAO_CREDITO"))},
             inteiroCampo(*t, QStringLiteral("VENDEDOR")),
             inteiroCampo(*t, QStringLiteral("COD_REGRA_CREDITO")),
             qint64(std::llround(numeroCampo(*t, QStringLiteral("FATOPERACAO_DEVOLUCAO")))),
             pecasCreditoLinha::centavos(numeroCampo(*t, QStringLiteral("VAL_ESTORNO")))});
}

// Tells whether the current scheme is the one to take record `r` back, so that a salesperson run
// by several schemes does not lose it twice. If scheme 5 recorded it and only 7 and 9 now run the
// salesperson for that dealership, 7 takes it; if 5 still does, or none does, 5 takes it.
bool CalculoPecas::formulaToma(const Registro& r, const ChaveOperacao& venda)
{
    const CalculationContext& c = e_.ctx;
    const Formula atual{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula};
    if (!formulasDoVendedor_) {
        // The salespeople of each scheme as it lists them now, with the
        // dealerships its parts rules read.
        QHash<int, QList<std::pair<Formula, QSet<std::pair<int, int>>>>> porVendedor;
        // The order matters twice: it keeps the rows of a scheme together for the merging below,
        // and it fixes which scheme is the first one when the recording scheme no longer applies.
        TClientDataSet& f = e_.consultaDaExecucao(QStringLiteral(
            "select C.EMPRESA, C.REVENDA, C.COD_COMISSAO, C.VENDEDOR, MRV.EMPRESA_REVENDA   from MCC_COMISSAO C,    "
            "    MCC_COMISSAO_REGRA CR,        MCC_REGRA R,        MCC_REGRA_PECA MRV  where CR.EMPRESA = C.EMPRESA   "
            " and CR.REVENDA = C.REVENDA    and CR.COD_COMISSAO = C.COD_COMISSAO    and R.COD_REGRA = CR.COD_REGRA    "
            "and R.TIPO_REGRA = 'P'    and MRV.COD_REGRA = R.COD_REGRA  order by C.EMPRESA, C.REVENDA, C.COD_COMISSAO"));
        for (f.First(); !f.Eof(); f.Next()) {
            const Formula formula{inteiroCampo(f, QStringLiteral("EMPRESA")), inteiroCampo(f, QStringLiteral("REVENDA")),
                                  inteiroCampo(f, QStringLiteral("COD_COMISSAO"))};
            QSet<std::pair<int, int>> revendas;
            // The field lists dealerships as company.branch pairs: "1.2, 1.3" gives (1,2) and
            // (1,3). An entry without exactly two parts is passed over.
            for (const QString& par : textoCampo(f, QStringLiteral("EMPRESA_REVENDA")).split(u',')) {
                const QStringList partes = par.trimmed().split(u'.');
                if (partes.size() == 2)
                    revendas.insert({partes[0].trimmed().toInt(), partes[1].trimmed().toInt()});
            }
            QList<int> vendedores;
            try {
                vendedores = vendedoresDaFormula(textoCampo(f, QStringLiteral("VENDEDOR")), std::get<2>(formula));
            } catch (const Exception&) {
                continue;  // a list the run refuses runs no one
            }
            for (int v : std::as_const(vendedores)) {
                auto& formulas = porVendedor[v];
                // A scheme with several parts rules comes in several rows. They are merged into
                // one entry holding the dealerships of all its rules, and comparing with the last
                // entry is enough because the rows are ordered.
                if (!formulas.isEmpty() && formulas.last().first == formula)
                    formulas.last().second.unite(revendas);
                else
                    formulas.append({formula, revendas});
            }
        }
        formulasDoVendedor_ = std::move(porVendedor);
    }
    // The schemes running the salesperson now whose parts rules read the
    // sale's dealership.
    QList<Formula> formulas;
    // A salesperson no scheme lists gives an empty list here, which the next test turns into the
    // scheme that made the record.
    for (const auto& [formula, revendas] : formulasDoVendedor_->value(r.vendedor))
        if (revendas.contains({std::get<0>(venda), std::get<1>(venda)}))
            formulas << formula;
    if (formulas.contains(r.formula) || formulas.isEmpty())
        return r.formula == atual;
    return formulas.first() == atual;
}

// Answers from whom this row takes the sale's records: the row's own salesperson if credited,
// otherwise someone credited whom the invoice no longer names. Empty means this scheme has no
// record to take through this row.
std::optional<int> CalculoPecas::donoDosRegistros(int vendedor, const ChaveOperacao& venda)
{
    const auto registros = registrosDaVenda_.find(venda);
    if (registros == registrosDaVenda_.end())
        return std::nullopt;
    // A salesperson the invoice still names takes back their own records on
    // their own row.
    const auto vendedores = vendedoresDaVenda_.find(venda);
    const QSet<int> naNota = vendedores == vendedoresDaVenda_.end() ? QSet<int>() : vendedores->second;
    std::optional<int> dono;
    for (const Registro& g : std::as_const(registros->second)) {
        if (!formulaToma(g, venda))
            continue;
        if (g.vendedor == vendedor)
            return vendedor;
        // The lowest number is kept, so the choice does not depend on the order the records were
        // read in. With records of 12 and 8 and an invoice naming only 20, the row of 20 takes
        // from 8.
        if (!naNota.contains(g.vendedor) && (!dono || g.vendedor < *dono))
            dono = g.vendedor;
    }
    return dono;
}

// True when the sale's records belong to a period this scheme has paid and none of those it takes
// back credited this salesperson.
bool CalculoPecas::pagaSemCreditar(int vendedor, const ChaveOperacao& venda)
{
    const auto periodo = periodoDosRegistros_.find(venda);
    if (periodo == periodoDosRegistros_.end())
        return false;
    const auto [inicio, fim] = periodo->second;
    const bool pago = std::any_of(pagos_.cbegin(), pagos_.cend(), [&](const CalculationEngine::PeriodoPago& p) {
        // The period of the records must lie wholly inside a paid one, both ends included. An
        // overlap is not enough.
        return p.fim != 0 && p.inicio <= inicio && fim <= p.fim;
    });
    if (!pago)
        return false;
    // The sale is present in this map whenever its period was found above, since leRegistros fills
    // both from the same rows.
    for (const Registro& g : std::as_const(registrosDaVenda_[venda]))
        if (g.vendedor == vendedor && formulaToma(g, venda))
            return false;
    return true;
}

// The shares only join the waiting credits, so this has to run before registraNotasCreditadas
// queues and clears them, and after vendasDoMes_ has been filled.
void CalculoPecas::registraBanda(int vendedor, double valor)
{
    // Each sale's share among its lines (a value per unit's measure) when
    // the payment asks.
    notasCreditadas_ += notasDaBanda(vendedor, pecasCreditoLinha::centavos(valor), vendasDoMes_.value(vendedor));
}

// Splits a band value over the sales it was reached with. Weights may be negative: 900 cents over
// 4 units and -1 unit gives 1200 and -300.
QList<CalculoPecas::NotaCreditada> CalculoPecas::notasDaBanda(int vendedor, qint64 centavos,
                                                              const QList<VendaDoMes>& vendas)
{
    QList<qint64> pesos;
    for (const VendaDoMes& v : vendas)
        pesos << v.unidades;
    QList<NotaCreditada> notas;
    // With no sale of positive units there is nothing to carry the value, and an equal split among
    // such sales would be arbitrary.
    if (pesos.isEmpty() || std::all_of(pesos.cbegin(), pesos.cend(), [](qint64 p) { return p <= 0; }))
        return notas;
    // Shared among the month's own sales by units.
    const QList<qint64> partes = pecasCreditoLinha::repartePorPesos(centavos, pesos);
    // Percentage 0 marks these credits as measured by quantity, so medida answers "Q" and
    // creditosDaNota shares them among the lines by units.
    for (int i = 0; i < vendas.size(); ++i)
        if (partes[i] != 0)
            notas.append({vendedor, vendas[i].operacao, vendas[i].linha, partes[i], 0});
    return notas;
}

// Rebuilds the part of a period's band value that falls on one sale, for a return whose sale
// period has no stored records to read.
void CalculoPecas::creditosDaBanda(int vendedor, const ChaveOperacao& venda, double data,
                                   std::vector<CalculationEngine::CreditoLinhaPecas>& destino)
{
    const auto [ini, fim] = e_.PeriodoDe(data);
    // Bands are loaded once for each period, known by its start date, and serve every salesperson
    // in it.
    if (!periodosDasBandas_.contains(qint64(ini)))
        leBandasDoPeriodo(ini, fim);
    const DoVendedor<qint64> chave{vendedor, qint64(ini)};
    const auto vendas = vendasDoPeriodo_.constFind(chave);
    if (vendas == vendasDoPeriodo_.cend())
        return;
    // The value is shared over all the sales of the period and only then narrowed to this one: its
    // share, with the rounding, depends on the weights of the others.
    for (const NotaCreditada& n : notasDaBanda(vendedor, bandas_.value(chave).centavos, *vendas)) {
        if (n.operacao != venda)
            continue;
        QList<int> registros;
        for (const LinhaDaVenda& l : linhasDaVenda_[venda])
            if (l.linha == n.linha)
                registros << l.registro;
        creditosDaNota(*linhasDasVendas_, registros, n, destino);
    }
}

// Gives the records a return may take from on one line. In a paid period they are the stored ones
// this scheme takes; in an open one they are worked out from the rule as it stands and kept in
// registrosAgora_, so each sale is valued once.
QList<CalculoPecas::Registro> CalculoPecas::registrosDaLinha(int vendedor, const ChaveOperacao& venda,
                                                             const LinhaDaVenda& linha, bool pago)
{
    const auto& [empresa, revenda, operacao] = venda;
    const LinhaVendaPecas chave{empresa, revenda, operacao, linha.ordem};
    if (pago) {
        QList<Registro> registros;
        for (const Registro& g : registrosPagos_.value(chave))
            if (g.vendedor == vendedor && formulaToma(g, venda))
                registros << g;
        return registros;
    }
    // An entry found here counts even when its list is empty: it means the line was worked out and
    // credited nothing.
    if (const auto it = registrosAgora_.find({vendedor, chave}); it != registrosAgora_.end())
        return it->second;
    // Open: the records the period's payment would store, by the routines
    // the run keeps them with for the payment (creditosDoItem,
    // creditosDaNota) from what the rule credits the sale now (the current
    // row of cdsBusca, a return of the sale, gives its sale's operation for
    // a cash or term band).
    const CalculationContext& c = e_.ctx;
    const Formula formula{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula};
    const int regra = c.iPvCodRegra;
    std::vector<CalculationEngine::CreditoLinhaPecas> creditos;
    // The empty entries mark all lines of the sale as done. Without them a line that got no share
    // would start the work again when asked for, and the records of the other lines would be
    // appended a second time.
    if (bandaDevolvida_) {
        // The band value of the sale's period on its lines, every line at once.
        for (const LinhaDaVenda& l : linhasDaVenda_[venda])
            registrosAgora_[{vendedor, {empresa, revenda, operacao, l.ordem}}];
        creditosDaBanda(vendedor, venda, linha.data, creditos);
    } else if (c.po.sPvTipoCalculoPecas != QLatin1String("T")) {
        linhasVendidas_->SetRecNo(linha.registro);
        DocumentoPecas d = ValoresDocumento(*linhasVendidas_, false);
        ComissaoDocumento(d);
        creditosDoItem(venda, *linhasVendidas_, d, creditos);
    } else {
        QList<int> registros;
        for (const LinhaDaVenda& l : linhasDaVenda_[venda])
            if (l.linha == linha.linha) {
                registros << l.registro;
                // Marks the document's other lines as done too, since the credit is shared among
                // all of them in this one call.
                registrosAgora_[{vendedor, {empresa, revenda, operacao, l.ordem}}];
            }
        // The invoice's credit, as the sales pass credits its document.
        double comissao = 0, percentual = 0;
        // Two datasets are in play: these row numbers belong to linhasVendidas_, which yields the
        // credit, while those in `registros` belong to linhasDasVendas_, over which it is shared.
        // They are not interchangeable.
        if (const auto nota = vendidas_.find({venda, linha.linha}); nota != vendidas_.end())
            for (int registro : std::as_const(nota->registros)) {
                linhasVendidas_->SetRecNo(registro);
                DocumentoPecas d = ValoresDocumento(*linhasVendidas_, false);
                ComissaoDocumento(d);
                comissao = addCents(comissao, d.comissao);
                percentual = d.percentual;
            }
        const qint64 centavos = pecasCreditoLinha::centavos(comissao);
        if (centavos != 0)
            creditosDaNota(*linhasDasVendas_, registros, {vendedor, venda, linha.linha, centavos, percentual},
                           creditos);
    }
    // The entry is created before the loop so that a line without credit is remembered too. The
    // reference is held while the loop inserts other keys, so the container must keep references
    // valid on insertion, as std::map does.
    QList<Registro>& daLinha = registrosAgora_[{vendedor, chave}];
    for (const CalculationEngine::CreditoLinhaPecas& r : creditos)
        registrosAgora_[{vendedor, {r.empresa, r.revenda, r.operacao, r.ordem}}].append(
            {formula, vendedor, regra, pecasCreditoLinha::centavos(r.comissao), r.percentual});
    return daLinha;
}

// Hands the units of a return line out over the sale lines of the same item, nearest unit price
// first. It uses up units in `estado`, so returns must be passed in the order they came back and
// each only once; `alem` receives the units no line could take.
QList<CalculoPecas::PecaCasada> CalculoPecas::casaDevolvida(const QList<LinhaDaVenda>& linhas, EstadoVenda& estado,
                                                           const LinhaDevolvida& r, qint64& alem)
{
    QList<int> ordem;
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].item == r.item)
            ordem << i;
    // The distance of unit prices, r.bruto / r.unidades against l.bruto /
    // l.unidades, compared without dividing.
    auto distancia = [&](int i) {
        const LinhaDaVenda& l = linhas[i];
        // A return of 1 unit for 1000 cents against a line of 2 units for 2200 gives 1000 * 20000
        // and 2200 * 10000. The difference of 2000000 over 10000 * 20000 is 100 cents per unit,
        // the true distance between 10.00 and 11.00.
        const __int128 a = __int128(r.bruto) * l.unidades, v = __int128(l.bruto) * r.unidades;
        const __int128 dif = a > v ? a - v : v - a;
        return std::pair{dif, __int128(l.unidades) * (r.unidades == 0 ? 1 : r.unidades)};
    };
    auto maisPerto = [&](int x, int y) {
        // A line of its own price (within a cent's rounding) is nearest.
        auto [dx, px] = distancia(x);
        auto [dy, py] = distancia(y);
        // Rounded totals seldom agree exactly. For a line of 3 units at 1000 cents and a return of
        // one at 333, the difference is 10000, within the 40000 allowed, so it counts as the same
        // price.
        if (dx <= __int128(linhas[x].unidades + r.unidades))
            dx = 0;
        if (dy <= __int128(linhas[y].unidades + r.unidades))
            dy = 0;
        // Compares dx / px with dy / py by cross-multiplying, which keeps the comparison exact.
        const __int128 a = dx * py, c = dy * px;
        if (a != c)
            return a < c;
        // At equal distance the lower line number goes first, so the matching is the same in every
        // run.
        return linhas[x].ordem < linhas[y].ordem;
    };
    std::stable_sort(ordem.begin(), ordem.end(), maisPerto);
    QList<PecaCasada> pecas;
    qint64 falta = r.unidades;
    for (int i : std::as_const(ordem)) {
        if (falta <= 0)
            break;
        // A reference into the state, starting at zero for a line not seen yet: what is added
        // below also limits the returns that follow.
        qint64& devolvidas = estado.devolvidas[linhas[i].ordem];
        const qint64 k = std::min(falta, linhas[i].unidades - devolvidas);
        if (k <= 0)
            continue;
        // The count from before this piece is stored first and raised afterwards, because the
        // share is worked out from it. On a line of 5 with 2 back, a return of 4 takes 3 here,
        // with 2 before it, and the last unit goes to the next line.
        pecas.append({i, devolvidas, k});
        devolvidas += k;
        falta -= k;
    }
    alem = std::max<qint64>(0, falta);
    return pecas;
}

// Asks about the rule that made a record, which need not be the one running, so the qualifying
// rules are all read at once and kept as a set.
bool CalculoPecas::regraDeBandaUmaVez(int regra)
{
    if (!regrasDeBandaUmaVez_) {
        // Created before reading, so that a result with no such rule also counts as loaded and the
        // query is not repeated.
        regrasDeBandaUmaVez_.emplace();
        TClientDataSet& r = e_.consultaDaExecucao(
            QStringLiteral("select COD_REGRA, TIPO_CALCULO, TIPO_FAIXA, TRATAR_TIPO_CALCULO_QTD   from MCC_REGRA_PECA"));
        for (r.First(); !r.Eof(); r.Next())
            if (textoCampo(r, QStringLiteral("TIPO_CALCULO")).trimmed() == QLatin1String("T") &&
                textoCampo(r, QStringLiteral("TIPO_FAIXA")).trimmed().left(1) == QLatin1String("Q") &&
                textoCampo(r, QStringLiteral("TRATAR_TIPO_CALCULO_QTD")).trimmed() == QLatin1String("S"))
                regrasDeBandaUmaVez_->insert(inteiroCampo(r, QStringLiteral("COD_REGRA")));
    }
    return regrasDeBandaUmaVez_->contains(regra);
}

// Replaces the commission in `d` by what the return takes of the sale's records. False leaves `d`
// alone and tells the caller to use the paid rows. With true, `creditado` names the salesperson to
// charge. On entry `d` must hold the return's own valuation, which still serves units beyond the
// sale.
bool CalculoPecas::devolveRegistros(int vendedor, const TClientDataSet& b, DocumentoPecas& d, int& creditado)
{
    creditado = vendedor;
    const ChaveOperacao venda = operacaoDaLinha(b);
    const auto vendida = linhasDaVenda_.find(venda);
    if (vendida == linhasDaVenda_.end() || vendida->second.isEmpty())
        return true;  // no recorded sale: valued on its own
    const QList<LinhaDaVenda>& linhas = vendida->second;
    // The lines of a sale may carry different dates, and the latest decides the period.
    double dataVenda = 0;
    for (const LinhaDaVenda& l : linhas)
        dataVenda = std::max(dataVenda, l.data);
    // A sale of an earlier period whose lines have records this scheme takes
    // back: from the salesperson they credited, whoever the invoice names now.
    // Otherwise by this scheme's period of the sale: paid with records, what
    // it stored (nothing when it was paid without the sale); paid before
    // records were kept, its paid rows; open, what the rule credits now.
    const bool anterior = dataVenda < std::floor(e_.ctx.tPvDataIni);
    const std::optional<int> dono = anterior ? donoDosRegistros(vendedor, venda) : std::nullopt;
    bool pago = dono.has_value();
    if (dono) {
        creditado = *dono;
    } else {
        const CalculationEngine::PeriodoPago* periodo = nullptr;
        // Both ends of the paid period are included.
        for (const CalculationEngine::PeriodoPago& p : std::as_const(pagos_))
            if (p.fim != 0 && p.inicio <= dataVenda && dataVenda <= p.fim)
                periodo = &p;
        if (periodo && !periodosComRegistros_.contains(periodo->codigo))
            return false;  // paid before records were kept
        pago = periodo != nullptr;
    }

    // The return lines of this row.
    const auto& [empresa, revenda, operacao] = venda;
    // The operation of the return itself, not to be confused with `operacao`, which is the sale's.
    const qint64 devolucao = qint64(std::llround(numeroCampo(b, QStringLiteral("FATOPERACAO"))));
    const bool porNota = e_.ctx.po.sPvTipoCalculoPecas == QLatin1String("T");
    QList<LinhaDevolvida> desta;
    const auto doVenda = devolucoesDaVenda_.find(venda);
    const QList<LinhaDevolvida> todas = doVenda == devolucoesDaVenda_.end() ? QList<LinhaDevolvida>() : doVenda->second;
    // By "T" a row stands for a whole document, so its lines are looked up among the sale's
    // returns. Otherwise the row is itself the one return line and is read directly.
    if (porNota) {
        const QString linha = linhaDe(b);
        for (const LinhaDevolvida& r : todas)
            if (r.operacao == devolucao && r.linha == linha)
                desta << r;
    } else {
        desta.append({devolucao, inteiroCampo(b, QStringLiteral("ORDEM")),
                      std::floor(b.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime()),
                      textoCampo(b, QStringLiteral("ITEM_ESTOQUE")).trimmed(), linhaDe(b),
                      pecasCreditoLinha::unidades(numeroCampo(b, QStringLiteral("QUANTIDADE"))),
                      pecasCreditoLinha::centavos(numeroCampo(b, QStringLiteral("VALOR_VENDA")))});
    }
    // A return read once per salesperson of its invoice gives back once.
    if (creditado != vendedor) {
        // Rows of several salespeople on one invoice can all lead to the same credited person. The
        // first claims the return line; a later one finds it in the set and is left with a
        // commission of zero under its own name.
        for (const LinhaDevolvida& r : std::as_const(desta))
            if (!devolvidasDoPasse_.insert({creditado, r.operacao, r.ordem}).second) {
                creditado = vendedor;
                d.comissao = 0;
                return true;
            }
    }

    // The sale lines a return line meets (casaDevolvida), by the credited
    // salesperson's returns so far.
    const auto chaveEstado = std::pair{creditado, venda};
    // Has to be asked before the next line, where the brackets create the entry and would make
    // every state look already known.
    const bool novo = estados_.find(chaveEstado) == estados_.end();
    EstadoVenda& estado = estados_[chaveEstado];
    using Peca = PecaCasada;
    auto casa = [&](const LinhaDevolvida& r, qint64& alem) { return casaDevolvida(linhas, estado, r, alem); };
    // What piece `p` of line `l` takes of record `g`: its share by units of
    // what has come back, less what earlier pieces took (the remainder once
    // every unit is back).
    auto parte = [&](const LinhaDaVenda& l, const Peca& p, const Registro& g, std::optional<qint64> registrada) {
        // Takings are followed by line, scheme and rule, since several rules may have credited the
        // same line and each record runs down on its own.
        const std::tuple chave{l.ordem, g.formula, g.regra};
        qint64& tomado = estado.tomado[chave];
        const auto netada = estado.netadas.find(chave);
        const qint64 netadas = netada == estado.netadas.end() ? 0 : netada->second;
        // A record of 900 cents on 3 units gives 300 for the first unit back, then 600 - 300 for
        // the second. If one unit was already netted, the record rests on 2, and the next unit
        // back takes 450.
        const qint64 t = registrada ? *registrada
                                    : pecasCreditoLinha::parteDasUnidades(g.centavos, p.antes + p.unidades - netadas,
                                                                          l.unidades - netadas) -
                                          tomado;
        // A stored amount is counted as it was paid. If the first unit took 250 instead of 300,
        // the second takes 600 - 250 = 350, and the record still ends fully taken.
        tomado += t;
        return t;
    };
    if (novo) {
        // The returns before the period came back first: what a paid one
        // took of a record is what it recorded. One of the sale's own period
        // under a band paid once lowered that period's quantity and took
        // none of the band's records: they rest on the units kept.
        const double inicio = std::floor(e_.ctx.tPvDataIni);
        std::optional<double> fimDaVenda;
        // These earlier returns only prepare the state, using up units and record amounts; nothing
        // of them enters this row's commission. It is done once for each credited salesperson and
        // sale.
        for (const LinhaDevolvida& r : todas)
            if (r.data < inicio) {
                qint64 alem = 0;
                for (const Peca& p : casa(r, alem)) {
                    const LinhaDaVenda& l = linhas[p.indice];
                    const LinhaVendaPecas chave{empresa, revenda, operacao, l.ordem};
                    const QList<Tomada> tomadas = tomadas_.value(chave);
                    for (const Registro& g : registrosDaLinha(creditado, venda, l, pago)) {
                        if (regraDeBandaUmaVez(g.regra)) {
                            // Looked up only when a record of such a band turns up, then kept for
                            // the remaining returns of the sale.
                            if (!fimDaVenda)
                                fimDaVenda = e_.PeriodoDe(dataVenda).second;
                            if (r.data <= *fimDaVenda) {
                                estado.netadas[{l.ordem, g.formula, g.regra}] += p.unidades;
                                continue;
                            }
                        }
                        // Empty and zero differ here: with no stored taking the amount is worked
                        // out by units, while a stored zero stands as zero. Several stored rows
                        // for the same record are added up.
                        std::optional<qint64> registrada;
                        for (const Tomada& t : tomadas)
                            if (t.devolucao == r.operacao && t.formula == g.formula && t.vendedor == g.vendedor &&
                                t.regra == g.regra)
                                registrada = registrada.value_or(0) + t.centavos;
                        parte(l, p, g, registrada);
                    }
                }
            }
    }
    // All in cents: what records gave up, the gross value of units beyond the sale's lines, and
    // the gross value of the whole return.
    qint64 tomado = 0, brutoAlem = 0, bruto = 0;
    std::optional<double> percentual;
    const CalculationContext& c = e_.ctx;
    const int regra = c.iPvCodRegra;
    const CalculationEngine::ChaveCreditoLinha linhaDaRegra{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula,
                                                            creditado, regra};
    for (const LinhaDevolvida& r : std::as_const(desta)) {
        qint64 alem = 0;
        bruto += r.bruto;
        for (const Peca& p : casa(r, alem)) {
            const LinhaDaVenda& l = linhas[p.indice];
            for (const Registro& g : registrosDaLinha(creditado, venda, l, pago)) {
                // Worked out before asking which rule takes it, so the state moves on even when
                // the amount is left to another rule. The key tested below joins the record, the
                // sale line and the return line, so each such combination is claimed separately.
                const qint64 t = parte(l, p, g, std::nullopt);
                // By the rule that recorded it while it runs here, otherwise
                // once, by the first rule of the run meeting it.
                if (g.regra != regra &&
                    (e_.RegrasDaFormula().contains(g.regra) ||
                     !e_.TomaCreditoOrfao(QStringLiteral("PL|%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                                              .arg(std::get<0>(g.formula))
                                              .arg(std::get<1>(g.formula))
                                              .arg(std::get<2>(g.formula))
                                              .arg(g.regra)
                                              .arg(g.vendedor)
                                              .arg(empresa)
                                              .arg(revenda)
                                              .arg(operacao)
                                              .arg(l.ordem) +
                                          QStringLiteral("%1|%2").arg(devolucao).arg(r.ordem))))
                    continue;
                tomado += t;
                percentual = g.percentual;
                // Only takings from stored records are listed for the payment, as positive amounts
                // under the rule now running. Those from an open period affect just the
                // commission.
                if (pago && t != 0)
                    e_.tomadasLinhaPecas[linhaDaRegra].push_back(
                        {empresa, revenda, operacao, l.ordem, std::get<0>(g.formula), std::get<1>(g.formula),
                         std::get<2>(g.formula), g.regra, devolucao, double(t) / 100});
            }
        }
        // The value of the excess by proportion: a return of 3 units for 3000 cents with one unit
        // beyond the sale counts 1000.
        if (alem > 0 && r.unidades > 0)
            brutoAlem += std::llround(double(r.bruto) * double(alem) / double(r.unidades));
    }
    // Units beyond the sale's lines: their part of the return valued on its own.
    qint64 proprio = 0;
    if (brutoAlem > 0) {
        // The commission of a return is negative, and the sign is turned so that it adds to the
        // takings.
        const qint64 valor = -pecasCreditoLinha::centavos(d.comissao);
        // With a valuation of 3000 cents and 1000 of 3000 gross beyond the sale, 1000 is taken.
        // When all of it is beyond, the valuation goes in whole and no zero or negative weight is
        // passed on.
        proprio = brutoAlem >= bruto ? valor : shareCents(valor, {brutoAlem, bruto - brutoAlem}).first();
        // The row's own percentage serves only when no record supplied one.
        if (!percentual)
            percentual = d.percentual;
    }
    const qint64 total = tomado + proprio;
    // Zero is written out because negating it would give -0.0.
    d.comissao = total == 0 ? 0.0 : -double(total) / 100;
    // With several records the percentage of the last one taken stands. With none, the row keeps
    // its own.
    d.percentual = percentual.value_or(d.percentual);
    return true;
}

}  // namespace commissions
