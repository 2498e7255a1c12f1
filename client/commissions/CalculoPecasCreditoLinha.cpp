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

qint64 unidades(double quantidade)
{
    return std::llround(quantidade * 10000);
}

qint64 centavos(double valor)
{
    return std::llround(valor * 100);
}

QString chave(int empresa, int revenda, qint64 operacao)
{
    return QStringLiteral("%1|%2|%3|").arg(empresa).arg(revenda).arg(operacao);
}

// `total` shared by `pesos` whatever their signs (a line sold at a loss has a
// negative share): each share the cent nearest its exact part, halves to
// even, the largest weight's taking what the others leave. Weights that add
// up to nothing share equally.
QList<qint64> repartePorPesos(qint64 total, const QList<qint64>& pesos)
{
    if (std::none_of(pesos.cbegin(), pesos.cend(), [](qint64 p) { return p < 0; }))
        return shareCents(total, pesos);
    __int128 soma = 0;
    for (qint64 p : pesos)
        soma += p;
    if (soma == 0)
        return shareCents(total, QList<qint64>(pesos.size(), 1));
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
        if (d < 0) {
            n = -n;
            d = -d;
        }
        __int128 q = n / d, r = n % d;
        if (r < 0) {
            --q;
            r += d;
        }
        if (2 * r > d || (2 * r == d && (q & 1) != 0))
            ++q;
        partes[i] = qint64(q);
        dadas += partes[i];
    }
    partes[maior] = total - dadas;
    return partes;
}

// The part of a record of `total` cents taken back once `devolvidas` of the
// line's `unidadesLinha` units are back: by units, the last piece the rest.
qint64 parteDasUnidades(qint64 total, qint64 devolvidas, qint64 unidadesLinha)
{
    if (devolvidas <= 0 || total == 0)
        return 0;
    if (devolvidas >= unidadesLinha)
        return total;
    return shareCents(total, {devolvidas, unidadesLinha - devolvidas}).first();
}

}  // namespace pecasCreditoLinha

bool CalculoPecas::registraLinhas() const
{
    return incidencia_ != QLatin1String("D") && !bandaPagaUmaVez();
}

QString CalculoPecas::medida(double percentual) const
{
    if (percentual == 0)
        return QStringLiteral("Q");
    return aplicarSobre_ == QLatin1String("L") ? QStringLiteral("L") : QStringLiteral("V");
}

std::unique_ptr<TClientDataSet> CalculoPecas::leLinhasDasVendas(const std::set<ChaveOperacao>& operacoes)
{
    return e_.consulta(sqlLinhasDasVendas(operacoes));
}

QString CalculoPecas::sqlLinhasDasVendas(const std::set<ChaveOperacao>& operacoes) const
{
    // One row per invoice line (its key is the line's own): the values a
    // document's are summed from, the group and category names only where
    // the rule groups by them.
    const CalculationContext& c = e_.ctx;
    const QString grupo = c.po.sPvGrupoPeca.isEmpty()
                              ? QString()
                              : QStringLiteral("(select DES_GRUPO from PEC_GRUPO where MARCA = PIE.MARCA and GRUPO = "
                                               "PIE.GRUPO) DES_GRUPO, ");
    const QString categoria = c.po.sPvCategoriaPeca.isEmpty()
                                  ? QString()
                                  : QStringLiteral("(select DES_CATEGORIA from PEC_CATEGORIA where EMPRESA = "
                                                   "PIE.EMPRESA and CATEGORIA = PIE.CATEGORIA) DES_CATEGORIA, ");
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

QList<qint64> CalculoPecas::repartePorLinhas(TClientDataSet& l, const QList<int>& registros, qint64 total,
                                             bool porUnidades)
{
    QList<qint64> pesos;
    for (int registro : registros) {
        l.SetRecNo(registro);
        pesos << (porUnidades ? pecasCreditoLinha::unidades(numeroCampo(l, QStringLiteral("QUANTIDADE")))
                              : valorDaBase(ValoresDocumento(l, false)));
    }
    return pecasCreditoLinha::repartePorPesos(total, pesos);
}

void CalculoPecas::registraVenda(int vendedor, const TClientDataSet& b, const DocumentoPecas& d)
{
    const CalculationContext& c = e_.ctx;
    const qint64 credito = pecasCreditoLinha::centavos(d.comissao);
    if (credito == 0)
        return;
    const auto [empresa, revenda, operacao] = operacaoDaLinha(b);
    if (c.po.sPvTipoCalculoPecas == QLatin1String("T")) {
        notasCreditadas_.append({vendedor, {empresa, revenda, operacao}, linhaDe(b), credito, d.percentual});
        return;
    }
    const QString m = medida(d.percentual);
    e_.creditosLinhaPecas[{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula, vendedor, c.iPvCodRegra}]
        .push_back({empresa, revenda, operacao, inteiroCampo(b, QStringLiteral("ORDEM")),
                    textoCampo(b, QStringLiteral("ITEM_ESTOQUE")).trimmed(), d.quantidade, m,
                    m == QLatin1String("Q") ? d.quantidade : double(valorDaBase(d)) / 100, d.comissao, d.percentual});
}

void CalculoPecas::registraNotasCreditadas()
{
    if (notasCreditadas_.isEmpty())
        return;
    std::set<ChaveOperacao> operacoes;
    for (const NotaCreditada& n : std::as_const(notasCreditadas_))
        operacoes.insert(n.operacao);
    // Shared among their lines when first needed (by the payment), with the
    // rule's valuation as it is now.
    const CalculationContext& c = e_.ctx;
    e_.creditosLinhaPendentes.push_back(
        [sql = sqlLinhasDasVendas(operacoes), notas = std::move(notasCreditadas_),
         formula = std::tuple{c.iPvEmpresaFormula, c.iPvRevendaFormula, c.iPvCodFormula}, regra = c.iPvCodRegra,
         agrupamento = std::pair{!c.po.sPvGrupoPeca.isEmpty(), !c.po.sPvCategoriaPeca.isEmpty()},
         aplicarSobre = aplicarSobre_, impostosVenda = impostosVenda_, impostosRentabilidade = impostosRentabilidade_,
         perImpostoOutros = perImpostoOutros_](CalculationEngine& e) {
            CalculoPecas v(e);
            v.agrupamento_ = agrupamento;
            v.aplicarSobre_ = aplicarSobre;
            v.impostosVenda_ = impostosVenda;
            v.impostosRentabilidade_ = impostosRentabilidade;
            v.perImpostoOutros_ = perImpostoOutros;
            v.notasCreditadas_ = notas;
            v.registraLinhasDasNotas(*e.consulta(sql), formula, regra);
        });
    notasCreditadas_.clear();
}

void CalculoPecas::registraLinhasDasNotas(TClientDataSet& l, const std::tuple<int, int, int>& formula, int regra)
{
    QHash<QString, QList<int>> linhas;  // company|dealership|operation|line key: rows of l
    for (l.First(); !l.Eof(); l.Next())
        linhas[pecasCreditoLinha::chave(inteiroCampo(l, QStringLiteral("EMPRESA")), inteiroCampo(l, QStringLiteral("REVENDA")),
                                        qint64(std::llround(numeroCampo(l, QStringLiteral("FATOPERACAO"))))) +
               linhaDe(l)]
            << l.RecNo();
    const auto& [empresaFormula, revendaFormula, codFormula] = formula;
    for (const NotaCreditada& n : std::as_const(notasCreditadas_)) {
        const auto& [empresa, revenda, operacao] = n.operacao;
        const QList<int> registros = linhas.value(pecasCreditoLinha::chave(empresa, revenda, operacao) + n.linha);
        if (registros.isEmpty())
            continue;
        const QString m = medida(n.percentual);
        const QList<qint64> partes = repartePorLinhas(l, registros, n.centavos, m == QLatin1String("Q"));
        auto& destino = e_.creditosLinhaPecas[{empresaFormula, revendaFormula, codFormula, n.vendedor, regra}];
        for (int i = 0; i < registros.size(); ++i) {
            if (partes[i] == 0)
                continue;
            l.SetRecNo(registros[i]);
            const DocumentoPecas linha = ValoresDocumento(l, false);
            destino.push_back({empresa, revenda, operacao, inteiroCampo(l, QStringLiteral("ORDEM")),
                               textoCampo(l, QStringLiteral("ITEM_ESTOQUE")).trimmed(), linha.quantidade, m,
                               m == QLatin1String("Q") ? linha.quantidade : double(valorDaBase(linha)) / 100,
                               double(partes[i]) / 100, n.percentual});
        }
    }
}

void CalculoPecas::leRegistros(const std::set<ChaveOperacao>& operacoes)
{
    const CalculationContext& c = e_.ctx;
    QStringList codigos;
    for (const CalculationEngine::PeriodoPago& p : std::as_const(pagos_))
        if (p.fim != 0)
            codigos << QString::number(p.codigo);
    if (codigos.isEmpty() || operacoes.empty())
        return;
    const QString formula = QStringLiteral("   and EMPRESA = %1   and REVENDA = %2   and COD_COMISSAO = %3")
                                .arg(c.iPvEmpresaFormula)
                                .arg(c.iPvRevendaFormula)
                                .arg(c.iPvCodFormula);
    const QString periodos = MontaFiltroIn(QStringLiteral("COD_PERIODO"), codigos.join(u','), 1000, false);
    const auto comRegistros = e_.consulta(QStringLiteral("select distinct COD_PERIODO   from MCC_PECAS_CREDITO_LINHA  where ") +
                                          periodos + formula);
    for (comRegistros->First(); !comRegistros->Eof(); comRegistros->Next())
        periodosComRegistros_.insert(inteiroCampo(*comRegistros, QStringLiteral("COD_PERIODO")));
    if (periodosComRegistros_.isEmpty())
        return;
    const auto r = e_.consulta(
        QStringLiteral("select COD_REGRA, VENDEDOR, EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, ORDEM, "
                       "VAL_COMISSAO, PER_COMISSAO   from MCC_PECAS_CREDITO_LINHA  where ") +
        periodos + formula + QStringLiteral("   and ") +
        pecas::condicaoOperacoes(operacoes, QStringLiteral("EMPRESA_FATOPERACAO"), QStringLiteral("REVENDA_FATOPERACAO"),
                                 QStringLiteral("FATOPERACAO")));
    for (r->First(); !r->Eof(); r->Next()) {
        const int regra = inteiroCampo(*r, QStringLiteral("COD_REGRA"));
        // This rule's records, and those of rules no longer in the scheme.
        if (regra != c.iPvCodRegra && e_.RegrasDaFormula().contains(regra))
            continue;
        registrosPagos_[QString::number(inteiroCampo(*r, QStringLiteral("VENDEDOR"))) + u'|' +
                        pecasCreditoLinha::chave(inteiroCampo(*r, QStringLiteral("EMPRESA_FATOPERACAO")),
                                                 inteiroCampo(*r, QStringLiteral("REVENDA_FATOPERACAO")),
                                                 qint64(std::llround(numeroCampo(*r, QStringLiteral("FATOPERACAO"))))) +
                        QString::number(inteiroCampo(*r, QStringLiteral("ORDEM")))]
            .append({regra, pecasCreditoLinha::centavos(numeroCampo(*r, QStringLiteral("VAL_COMISSAO"))),
                     numeroCampo(*r, QStringLiteral("PER_COMISSAO"))});
    }
}

QList<CalculoPecas::Registro> CalculoPecas::registrosDaLinha(int vendedor, const QString& venda,
                                                             const LinhaDaVenda& linha, bool pago)
{
    const QString chave = QString::number(vendedor) + u'|' + venda + QString::number(linha.ordem);
    if (pago)
        return registrosPagos_.value(chave);
    if (const auto it = registrosAgora_.constFind(chave); it != registrosAgora_.cend())
        return *it;
    // Open: what the rule credits the line now (the current row of cdsBusca,
    // a return of the sale, gives its sale's operation for a cash or term
    // band); at invoice level the invoice's credit shared among its lines.
    const int regra = e_.ctx.iPvCodRegra;
    if (e_.ctx.po.sPvTipoCalculoPecas != QLatin1String("T")) {
        linhasVendidas_->SetRecNo(linha.registro);
        DocumentoPecas d = ValoresDocumento(*linhasVendidas_, false);
        ComissaoDocumento(d);
        return registrosAgora_[chave] = {{regra, pecasCreditoLinha::centavos(d.comissao), d.percentual}};
    }
    const auto nota = vendidas_.find(venda + linha.linha);
    const QList<LinhaDaVenda>& linhas = linhasDaVenda_[venda];
    QList<int> registros, ordens;
    for (const LinhaDaVenda& l : linhas)
        if (l.linha == linha.linha) {
            registros << l.registro;
            ordens << l.ordem;
        }
    double comissao = 0, percentual = 0;
    if (nota != vendidas_.end()) {
        for (int registro : std::as_const(nota->registros)) {
            linhasVendidas_->SetRecNo(registro);
            DocumentoPecas d = ValoresDocumento(*linhasVendidas_, false);
            ComissaoDocumento(d);
            comissao = addCents(comissao, d.comissao);
            percentual = d.percentual;
        }
    }
    const QList<qint64> partes =
        repartePorLinhas(*linhasDasVendas_, registros, pecasCreditoLinha::centavos(comissao), medida(percentual) == QLatin1String("Q"));
    const QString prefixo = QString::number(vendedor) + u'|' + venda;
    for (int i = 0; i < ordens.size(); ++i)
        registrosAgora_[prefixo + QString::number(ordens[i])] = {{regra, partes[i], percentual}};
    return registrosAgora_.value(chave);
}

bool CalculoPecas::devolveRegistros(int vendedor, const TClientDataSet& b, DocumentoPecas& d)
{
    const auto [empresa, revenda, operacao] = operacaoDaLinha(b);
    const QString venda = pecasCreditoLinha::chave(empresa, revenda, operacao);
    const auto vendida = linhasDaVenda_.constFind(venda);
    if (vendida == linhasDaVenda_.cend() || vendida->isEmpty())
        return true;  // no recorded sale: valued on its own
    const QList<LinhaDaVenda>& linhas = *vendida;
    double dataVenda = 0;
    for (const LinhaDaVenda& l : linhas)
        dataVenda = std::max(dataVenda, l.data);
    const CalculationEngine::PeriodoPago* periodo = nullptr;
    for (const CalculationEngine::PeriodoPago& p : std::as_const(pagos_))
        if (p.fim != 0 && p.inicio <= dataVenda && dataVenda <= p.fim)
            periodo = &p;
    if (periodo && !periodosComRegistros_.contains(periodo->codigo))
        return false;  // paid before records were kept
    const bool pago = periodo != nullptr;

    // The return lines of this row.
    const qint64 devolucao = qint64(std::llround(numeroCampo(b, QStringLiteral("FATOPERACAO"))));
    const bool porNota = e_.ctx.po.sPvTipoCalculoPecas == QLatin1String("T");
    QList<LinhaDevolvida> desta;
    const QList<LinhaDevolvida> todas = devolucoesDaVenda_.value(venda);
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

    // Which sale lines a return line meets: of its item, those of its own
    // price first, then in line order; never more than remains of a line.
    const QString chaveEstado = QString::number(vendedor) + u'|' + venda;
    const bool novo = !estados_.contains(chaveEstado);
    EstadoVenda& estado = estados_[chaveEstado];
    struct Peca {
        int indice;
        qint64 antes, unidades;
    };
    auto casa = [&](const LinhaDevolvida& r, qint64& alem) {
        QList<int> ordem;
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas[i].item == r.item)
                ordem << i;
        auto mesmoPreco = [&](int i) {
            const LinhaDaVenda& l = linhas[i];
            const __int128 a = __int128(r.bruto) * l.unidades, v = __int128(l.bruto) * r.unidades;
            return (a > v ? a - v : v - a) <= __int128(l.unidades + r.unidades);
        };
        std::stable_sort(ordem.begin(), ordem.end(), [&](int x, int y) {
            return std::pair{!mesmoPreco(x), linhas[x].ordem} < std::pair{!mesmoPreco(y), linhas[y].ordem};
        });
        QList<Peca> pecas;
        qint64 falta = r.unidades;
        for (int i : std::as_const(ordem)) {
            if (falta <= 0)
                break;
            qint64& devolvidas = estado.devolvidas[linhas[i].ordem];
            const qint64 k = std::min(falta, linhas[i].unidades - devolvidas);
            if (k <= 0)
                continue;
            pecas.append({i, devolvidas, k});
            devolvidas += k;
            falta -= k;
        }
        alem = std::max<qint64>(0, falta);
        return pecas;
    };
    if (novo) {
        // The returns before the period came back first.
        const double inicio = std::floor(e_.ctx.tPvDataIni);
        for (const LinhaDevolvida& r : todas)
            if (r.data < inicio) {
                qint64 alem = 0;
                casa(r, alem);
            }
    }
    qint64 tomado = 0, brutoAlem = 0, bruto = 0;
    std::optional<double> percentual;
    const int regra = e_.ctx.iPvCodRegra;
    for (const LinhaDevolvida& r : std::as_const(desta)) {
        qint64 alem = 0;
        bruto += r.bruto;
        for (const Peca& p : casa(r, alem)) {
            const LinhaDaVenda& l = linhas[p.indice];
            for (const Registro& g : registrosDaLinha(vendedor, venda, l, pago)) {
                if (g.regra != regra &&
                    (e_.RegrasDaFormula().contains(g.regra) ||
                     !e_.TomaCreditoOrfao(QStringLiteral("PL|%1|%2|").arg(g.regra).arg(vendedor) + venda +
                                          QStringLiteral("%1|%2|%3").arg(l.ordem).arg(devolucao).arg(r.ordem))))
                    continue;
                tomado += pecasCreditoLinha::parteDasUnidades(g.centavos, p.antes + p.unidades, l.unidades) -
                          pecasCreditoLinha::parteDasUnidades(g.centavos, p.antes, l.unidades);
                percentual = g.percentual;
            }
        }
        if (alem > 0 && r.unidades > 0)
            brutoAlem += std::llround(double(r.bruto) * double(alem) / double(r.unidades));
    }
    // Units beyond the sale's lines: their part of the return valued on its own.
    qint64 proprio = 0;
    if (brutoAlem > 0) {
        const qint64 valor = -pecasCreditoLinha::centavos(d.comissao);
        proprio = brutoAlem >= bruto ? valor : shareCents(valor, {brutoAlem, bruto - brutoAlem}).first();
        if (!percentual)
            percentual = d.percentual;
    }
    const qint64 total = tomado + proprio;
    d.comissao = total == 0 ? 0.0 : -double(total) / 100;
    d.percentual = percentual.value_or(d.percentual);
    return true;
}

}  // namespace commissions
