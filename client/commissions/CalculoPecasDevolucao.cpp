// The parts calculator's returns where each document is credited on its
// own: what a return takes back of its sale's credit, as a paid period
// stored it or as the rule credits it now, piece by piece.
#include "client/commissions/CalculoPecas.h"

#include <algorithm>
#include <cmath>

#include "client/commissions/ValoresCampo.h"
#include "client/utils/FiltrosSQL.h"

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace pecasDevolucao {

// Units in ten-thousandths, as the columns keep them: 3,785 litres returned
// of 3,785 sold is the whole line.
qint64 unidades(double quantidade)
{
    return std::llround(quantidade * 10000);
}

}  // namespace pecasDevolucao

namespace pecas {

// The parts invoices (live) under `operacoes`, by the column `operacao` of
// their header FMC, with the filters `filtros`: the from and where of a
// statement over the sales or returns of given operations.
QString documentosDasOperacoes(const QString& filtros, const std::set<std::tuple<int, int, qint64>>& operacoes,
                               const QString& operacao)
{
    return QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_ITEM FMI,        PEC_ITEM_ESTOQUE PIE, "
                          "       FAT_TIPO_TRANSACAO TT  where ") +
           pecas::juncaoNota(QStringLiteral("FMC"), QStringLiteral("FMI")) +
           QStringLiteral("    and FMI.EMPRESA = PIE.EMPRESA    and FMI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE    and "
                          "FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F' ") +
           filtros + QStringLiteral("   and ") +
           pecas::condicaoOperacoes(operacoes, QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA"),
                                    QStringLiteral("FMC.") + operacao);
}

}  // namespace pecas

using pecasDevolucao::unidades;

CalculoPecas::ChaveOperacao CalculoPecas::operacaoDe(const TClientDataSet& l, const QString& empresa,
                                                     const QString& revenda, const QString& operacao)
{
    return {inteiroCampo(l, empresa), inteiroCampo(l, revenda), qint64(std::llround(numeroCampo(l, operacao)))};
}

CalculoPecas::LinhaDoDocumento CalculoPecas::linhaDoDocumento(const TClientDataSet& l, const QString& empresa,
                                                             const QString& revenda, const QString& operacao) const
{
    return {operacaoDe(l, empresa, revenda, operacao), linhaDe(l)};
}

QString CalculoPecas::textoDoCredito(const CreditoDaLinha& credito)
{
    const auto& [empresa, revenda, operacao] = credito.chave.operacao;
    return QStringLiteral("%1|%2|%3|%4|").arg(credito.vendedor).arg(empresa).arg(revenda).arg(operacao) +
           credito.chave.linha;
}

std::set<CalculoPecas::ChaveOperacao> CalculoPecas::operacoesDe(TClientDataSet& b) const
{
    std::set<ChaveOperacao> operacoes;
    for (b.First(); !b.Eof(); b.Next())
        operacoes.insert(operacaoDaLinha(b));
    return operacoes;
}

bool CalculoPecas::creditoPorDocumento() const
{
    if (e_.ctx.po.sPvTipoCalculoPecas != QLatin1String("T"))
        return true;
    // At invoice level a fixed percentage, or bands beginning above 0,00,
    // settle the month on its totals; bands from 0,00 keep the sum of the
    // invoices' commissions.
    return numeroRegra("PER_COMISSAO") == 0 && numeroRegra("FAIXA1_INI") == 0;
}

QString CalculoPecas::linhaDe(const TClientDataSet& l) const
{
    if (agrupamento_)
        return (agrupamento_->first ? textoCampo(l, QStringLiteral("DES_GRUPO")).trimmed() : QString()) + u'|' +
               (agrupamento_->second ? textoCampo(l, QStringLiteral("DES_CATEGORIA")).trimmed() : QString());
    const CamposPecasOficina& po = e_.ctx.po;
    if (po.sPvTipoCalculoPecas != QLatin1String("T"))
        return textoCampo(l, QStringLiteral("ITEM_ESTOQUE")).trimmed();
    return (po.sPvGrupoPeca.isEmpty() ? QString() : textoCampo(l, QStringLiteral("DES_GRUPO")).trimmed()) + u'|' +
           (po.sPvCategoriaPeca.isEmpty() ? QString() : textoCampo(l, QStringLiteral("DES_CATEGORIA")).trimmed());
}

qint64 CalculoPecas::valorDaBase(const DocumentoPecas& d) const
{
    const double base = aplicarSobre_ == QLatin1String("L") ? d.lucro : (d.devolucao ? -d.liquido : d.liquido);
    return std::llround(base * 100);
}

void CalculoPecas::leVendasDevolvidas(TClientDataSet& b)
{
    vendidas_.clear();
    linhasDaNota_.clear();
    linhasPagas_.clear();
    pagasPorNota_.clear();
    notasPagas_.clear();
    pecasPagas_.clear();
    periodosPagos_.clear();
    devolvidasAntes_.clear();
    operacoesDeUmaLinha_.clear();
    creditos_.clear();
    andamento_.clear();
    linhasVendidas_.reset();
    linhasDasVendas_.reset();
    linhasDaVenda_.clear();
    devolucoesDaVenda_.clear();
    registrosAgora_.clear();
    estados_.clear();
    devolvidasDoPasse_.clear();
    const std::set<ChaveOperacao> operacoes = leRegistrosDasDevolucoes(b);
    if (operacoes.empty())
        return;
    const CalculationContext& c = e_.ctx;
    const CamposPecasOficina& po = c.po;
    const bool porItem = po.sPvTipoCalculoPecas != QLatin1String("T");
    // The returned sales' documents as the sales statement reads them,
    // whatever their period: the sale invoices (not cancelled) of the rule's
    // sales under those operations, one row per item line or per invoice
    // (and group and category when the rule groups by them).
    const QString grupos = po.sPvGrupoPeca + po.sPvCategoriaPeca;
    linhasVendidas_ = e_.consulta(
        QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, ") +
        (porItem ? QStringLiteral("FMI.ORDEM, PIE.ITEM_EDICAO ITEM_ESTOQUE, ") : QString()) + grupos +
        QStringLiteral("FMI.NUMERO_NOTA_FISCAL || '-' || FMI.SERIE_NOTA_FISCAL NRO_DOCUMENTO, "
                       "max(FMC.DTA_ENTRADA_SAIDA) DTA_VENDA, ") +
        pecas::kColunasValores +
        pecas::documentosDasOperacoes(
            c.sPvFiltro_TransacaoVenda + c.sPvFiltro_Grupo + c.sPvFiltro_Categoria + c.sPvFiltro_TipoVendaPecas,
            operacoes, QStringLiteral("FATOPERACAO")) +
        QStringLiteral(" group by FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, ") + grupos +
        QStringLiteral("FMI.NUMERO_NOTA_FISCAL, FMI.SERIE_NOTA_FISCAL, FMI.TIPO_TRANSACAO, FMI.CONTADOR") +
        (porItem ? QStringLiteral(", FMI.ORDEM, PIE.ITEM_EDICAO") : QString()));
    TClientDataSet& l = *linhasVendidas_;
    for (l.First(); !l.Eof(); l.Next()) {
        LinhaVendida& v =
            vendidas_[linhaDoDocumento(l, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("FATOPERACAO"))];
        v.registros << l.RecNo();
        v.empresa = inteiroCampo(l, QStringLiteral("EMPRESA"));
        v.revenda = inteiroCampo(l, QStringLiteral("REVENDA"));
        v.nota = textoCampo(l, QStringLiteral("NRO_DOCUMENTO")).trimmed();
        v.linha = linhaDe(l);
        v.unidades += unidades(numeroCampo(l, QStringLiteral("QUANTIDADE")));
        v.valor += valorDaBase(ValoresDocumento(l, false));
        v.data = std::max(v.data, std::floor(l.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime()));
    }
    for (const LinhaVendida& v : std::as_const(vendidas_))
        ++linhasDaNota_[{v.empresa, v.revenda, v.nota}];
    // The sale's lines one by one: at item level the rows above, at invoice
    // level read apart.
    if (!porItem)
        linhasDasVendas_ = leLinhasDasVendas(operacoes);
    TClientDataSet& porLinha = porItem ? *linhasVendidas_ : *linhasDasVendas_;
    for (porLinha.First(); !porLinha.Eof(); porLinha.Next())
        linhasDaVenda_[operacaoDe(porLinha, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("FATOPERACAO"))]
            .append({porLinha.RecNo(), inteiroCampo(porLinha, QStringLiteral("ORDEM")),
                     textoCampo(porLinha, QStringLiteral("ITEM_ESTOQUE")).trimmed(), linhaDe(porLinha),
                     unidades(numeroCampo(porLinha, QStringLiteral("QUANTIDADE"))),
                     std::llround(numeroCampo(porLinha, QStringLiteral("VALOR_VENDA")) * 100),
                     std::floor(porLinha.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime())});
    leLinhasPagas(operacoes, leDevolucoesAnteriores(operacoes));
}

std::set<CalculoPecas::ChaveOperacao> CalculoPecas::leRegistrosDasDevolucoes(TClientDataSet& b)
{
    registrosPagos_.clear();
    tomadas_.clear();
    registrosDaVenda_.clear();
    periodoDosRegistros_.clear();
    periodosComRegistros_.clear();
    vendedoresDaVenda_.clear();
    pagos_.clear();
    const std::set<ChaveOperacao> operacoes = operacoesDe(b);
    if (operacoes.empty())
        return operacoes;
    for (b.First(); !b.Eof(); b.Next())
        vendedoresDaVenda_[operacaoDaLinha(b)].insert(inteiroCampo(b, QStringLiteral("VENDEDOR")));
    pagos_ = e_.PeriodosPagosFormula();
    leRegistros(operacoes);
    return operacoes;
}

std::set<CalculoPecas::ChaveOperacao> CalculoPecas::leDevolucoesAnteriores(const std::set<ChaveOperacao>& operacoes)
{
    // The pieces of those lines that the rule's returns took back before the
    // period, line by line and day by day, valued as the returns pass values
    // them.
    const CalculationContext& c = e_.ctx;
    const CamposPecasOficina& po = c.po;
    const bool porItem = po.sPvTipoCalculoPecas != QLatin1String("T");
    const QString grupos = po.sPvGrupoPeca + po.sPvCategoriaPeca;
    // A promotion rule takes a return's lines as the returns statement does:
    // their items in promotion at their sale's date.
    const QString promocao =
        c.sPvFiltro_TipoVendaPecas.isEmpty()
            ? QString()
            : QStringLiteral("   and exists (select 1 from FAT_MOVIMENTO_CAPA FMC1 where FMC1.EMPRESA = FMC.EMPRESA and "
                             "FMC1.REVENDA = FMC.REVENDA and FMC1.FATOPERACAO = FMC.FATOPERACAO_ORIGINAL and "
                             "FMC1.STATUS = 'F' ") +
                  QString(c.sPvFiltro_TipoVendaPecas).replace(QStringLiteral("FMC."), QStringLiteral("FMC1.")) + u')';
    // Read line by line up to the period's end: the returns of the period
    // too, for the records of the lines they return.
    const auto d = e_.consulta(
        QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO_ORIGINAL, FMC.FATOPERACAO, FMI.ORDEM, "
                       "PIE.ITEM_EDICAO ITEM_ESTOQUE, ") +
        grupos + QStringLiteral("max(FMC.DTA_ENTRADA_SAIDA) DTA_DEVOLUCAO, ") + pecas::kColunasValores +
        pecas::documentosDasOperacoes(c.sPvFiltro_TransacaoDev + c.sPvFiltro_Grupo + c.sPvFiltro_Categoria + promocao +
                                          QStringLiteral("   and FMC.DTA_ENTRADA_SAIDA < ") +
                                          e_.DataSql(std::floor(c.tPvDataFim) + 1),
                                      operacoes, QStringLiteral("FATOPERACAO_ORIGINAL")) +
        QStringLiteral(" group by FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO_ORIGINAL, FMC.FATOPERACAO, ") + grupos +
        QStringLiteral("FMI.NUMERO_NOTA_FISCAL, FMI.SERIE_NOTA_FISCAL, FMI.TIPO_TRANSACAO, FMI.CONTADOR, FMI.ORDEM, "
                       "PIE.ITEM_EDICAO"));
    const double inicio = std::floor(c.tPvDataIni);
    std::map<ChaveOperacao, QSet<QString>> linhasDaDevolucao;
    // The earlier pieces of a line by return: at invoice level a return's
    // lines of one key are one piece.
    QHash<std::pair<LinhaDoDocumento, qint64>, int> pecaDaDevolucao;
    std::set<ChaveOperacao> devolucoes;
    for (d->First(); !d->Eof(); d->Next()) {
        const DocumentoPecas doc = ValoresDocumento(*d, true);
        const qint64 operacao = qint64(std::llround(numeroCampo(*d, QStringLiteral("FATOPERACAO"))));
        const double dia = std::floor(d->FieldByName(QStringLiteral("DTA_DEVOLUCAO")).AsDateTime());
        const LinhaDoDocumento daVenda = linhaDoDocumento(*d, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                                          QStringLiteral("FATOPERACAO_ORIGINAL"));
        devolucoesDaVenda_[daVenda.operacao]
            .append({operacao, inteiroCampo(*d, QStringLiteral("ORDEM")), dia,
                     textoCampo(*d, QStringLiteral("ITEM_ESTOQUE")).trimmed(), daVenda.linha, unidades(doc.quantidade),
                     std::llround(doc.bruto * 100)});
        if (dia >= inicio)
            continue;
        const ChaveOperacao devolucao = operacaoDe(*d, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                                   QStringLiteral("FATOPERACAO"));
        devolucoes.insert(devolucao);
        QList<PecaDevolvida>& pecas = devolvidasAntes_[daVenda];
        const std::pair chavePeca{daVenda, operacao};
        if (porItem || !pecaDaDevolucao.contains(chavePeca)) {
            pecaDaDevolucao[chavePeca] = int(pecas.size());
            pecas.append({operacao, dia, 0, 0});
        }
        PecaDevolvida& p = pecas[porItem ? pecas.size() - 1 : pecaDaDevolucao.value(chavePeca)];
        p.unidades += unidades(doc.quantidade);
        p.valor += std::max<qint64>(0, valorDaBase(doc));
        linhasDaDevolucao[devolucao].insert(porItem ? QString::number(inteiroCampo(*d, QStringLiteral("ORDEM")))
                                                    : daVenda.linha);
    }
    for (auto& [venda, linhas] : devolucoesDaVenda_)
        std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaDevolvida& a, const LinhaDevolvida& b) {
            return std::tie(a.data, a.operacao, a.ordem) < std::tie(b.data, b.operacao, b.ordem);
        });
    for (QList<PecaDevolvida>& pecas : devolvidasAntes_)
        std::sort(pecas.begin(), pecas.end(), [](const PecaDevolvida& a, const PecaDevolvida& b) {
            return std::tie(a.data, a.operacao) < std::tie(b.data, b.operacao);
        });
    for (const auto& [devolucao, linhas] : linhasDaDevolucao)
        if (linhas.size() == 1)
            operacoesDeUmaLinha_.insert(devolucao);
    return devolucoes;
}

void CalculoPecas::leLinhasPagas(const std::set<ChaveOperacao>& operacoes, const std::set<ChaveOperacao>& devolucoes)
{
    const CalculationContext& c = e_.ctx;
    const QString formula = QStringLiteral("EMPRESA = %1   and REVENDA = %2   and COD_COMISSAO = %3")
                                .arg(c.iPvEmpresaFormula)
                                .arg(c.iPvRevendaFormula)
                                .arg(c.iPvCodFormula);
    QStringList codigos;
    for (const CalculationEngine::PeriodoPago& p : std::as_const(pagos_))
        if (p.fim != 0) {
            periodosPagos_.append({p.inicio, p.fim});
            codigos << QString::number(p.codigo);
        }
    if (codigos.isEmpty() || vendidas_.isEmpty())
        return;
    // The sale rows stored for those documents: by their operation, or,
    // stored before the rows carried it, by the sale's invoice; and the rows
    // of the earlier pieces of their returns, by the return's operation.
    QStringList notas;
    for (const LinhaVendida& v : std::as_const(vendidas_))
        notas << v.nota;
    notas.removeDuplicates();
    const auto linhas = e_.consulta(
        QStringLiteral("select COD_REGRA, VENDEDOR, TIPO_VENDA, EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, "
                       "NOTA, ITEM_ESTOQUE, DES_GRUPO, DES_CATEGORIA, VAL_COMISSAO, PER_COMISSAO   from "
                       "MCC_PECAS_PERIODO  where ") +
        MontaFiltroIn(QStringLiteral("COD_PERIODO"), codigos.join(u','), 1000, false) + QStringLiteral("   and ") +
        formula + QStringLiteral("   and ((TIPO_VENDA = 'VP'   and (") +
        pecas::condicaoOperacoes(operacoes, QStringLiteral("EMPRESA_FATOPERACAO"), QStringLiteral("REVENDA_FATOPERACAO"),
                                 QStringLiteral("FATOPERACAO")) +
        QStringLiteral(" or (FATOPERACAO is null   and ") +
        MontaFiltroIn(QStringLiteral("NOTA"), notas.join(u','), 1000, true) + QStringLiteral(")))") +
        (devolucoes.empty() ? QString()
                            : QStringLiteral(" or (TIPO_VENDA = 'DP'   and ") +
                                  pecas::condicaoOperacoes(devolucoes, QStringLiteral("EMPRESA_FATOPERACAO"),
                                                           QStringLiteral("REVENDA_FATOPERACAO"),
                                                           QStringLiteral("FATOPERACAO")) +
                                  u')') +
        u')');
    const bool porItem = c.po.sPvTipoCalculoPecas != QLatin1String("T");
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const TClientDataSet& l = *linhas;
        // This rule's rows, and those of rules no longer in the scheme.
        const int regra = inteiroCampo(l, QStringLiteral("COD_REGRA"));
        if (regra != c.iPvCodRegra && e_.RegrasDaFormula().contains(regra))
            continue;
        const int vendedor = inteiroCampo(l, QStringLiteral("VENDEDOR"));
        const LinhaPaga lida{numeroCampo(l, QStringLiteral("VAL_COMISSAO")), numeroCampo(l, QStringLiteral("PER_COMISSAO"))};
        auto soma = [&](PagasPorRegra& pagas) {
            LinhaPaga& p = pagas[regra];
            p.comissao = addCents(p.comissao, lida.comissao);
            p.percentual = lida.percentual;
        };
        if (textoCampo(l, QStringLiteral("TIPO_VENDA")).trimmed() == QLatin1String("DP")) {
            soma(pecasPagas_[{vendedor, linhaDoDocumento(l, QStringLiteral("EMPRESA_FATOPERACAO"),
                                                         QStringLiteral("REVENDA_FATOPERACAO"), QStringLiteral("FATOPERACAO"))}]);
        } else if (l.FieldByName(QStringLiteral("FATOPERACAO")).IsNull() ||
                   (porItem && l.FieldByName(QStringLiteral("ITEM_ESTOQUE")).IsNull())) {
            // Stored without its operation, or at item level without its
            // item: found by the sale's invoice.
            const NotaDaVenda nota{inteiroCampo(l, QStringLiteral("EMPRESA_FATOPERACAO")),
                                   inteiroCampo(l, QStringLiteral("REVENDA_FATOPERACAO")),
                                   textoCampo(l, QStringLiteral("NOTA")).trimmed()};
            soma(notasPagas_[{vendedor, nota}]);
            soma(pagasPorNota_[{vendedor, {nota, linhaDe(l)}}]);
        } else {
            soma(linhasPagas_[{vendedor, linhaDoDocumento(l, QStringLiteral("EMPRESA_FATOPERACAO"),
                                                          QStringLiteral("REVENDA_FATOPERACAO"), QStringLiteral("FATOPERACAO"))}]);
        }
    }
}

bool CalculoPecas::diaPago(double data) const
{
    return std::any_of(periodosPagos_.cbegin(), periodosPagos_.cend(),
                       [&](const PeriodoPago& p) { return p.inicio <= data && data <= p.fim; });
}

std::optional<std::pair<double, double>> CalculoPecas::somaPagas(const PagasPorRegra& pagas,
                                                                 const CreditoDaLinha& credito)
{
    // A rule that credited the line itself takes back its own credit only;
    // one that did not stands for the rules gone from the scheme.
    if (const auto it = pagas.constFind(e_.ctx.iPvCodRegra); it != pagas.cend())
        return std::pair{it->comissao, it->percentual};
    std::optional<std::pair<double, double>> soma;
    for (auto it = pagas.cbegin(); it != pagas.cend(); ++it) {
        if (!e_.TomaCreditoOrfao(QStringLiteral("P|%1|").arg(it.key()) + textoDoCredito(credito)))
            continue;  // taken back by an earlier rule of the run
        if (!soma)
            soma = std::pair{0.0, it->percentual};
        soma->first = addCents(soma->first, it->comissao);
    }
    return soma;
}

std::pair<double, double> CalculoPecas::creditoDaLinha(const CreditoDaLinha& credito, LinhaVendida& v)
{
    if (const auto it = creditos_.constFind(credito); it != creditos_.cend())
        return *it;
    return creditos_[credito] = creditoPagoDaLinha(credito, v);
}

std::pair<double, double> CalculoPecas::creditoPagoDaLinha(const CreditoDaLinha& credito, LinhaVendida& v)
{
    // Valued under the rule now (the current row of cdsBusca, a return of
    // the sale, gives its sale's operation for a cash or term band).
    auto agora = [&]() {
        if (!v.credito) {
            double comissao = 0, percentual = 0;
            for (int registro : std::as_const(v.registros)) {
                linhasVendidas_->SetRecNo(registro);
                DocumentoPecas venda = ValoresDocumento(*linhasVendidas_, false);
                ComissaoDocumento(venda);
                comissao = addCents(comissao, venda.comissao);
                percentual = venda.percentual;
            }
            v.credito = std::pair{comissao, percentual};
        }
        return *v.credito;
    };
    if (!diaPago(v.data))
        return agora();
    if (const auto it = linhasPagas_.constFind(credito); it != linhasPagas_.cend())
        return somaPagas(*it, credito).value_or(std::pair{0.0, 0.0});
    // A row stored before rows carried their operation is its sale's
    // invoice and line; one stored without its line (its item) is the
    // invoice's when the invoice has that one line for the rule, and cannot
    // be told from the others otherwise: the rule's figure now.
    const NotaDaVenda notaVenda{v.empresa, v.revenda, v.nota};
    if (const auto it = pagasPorNota_.constFind({credito.vendedor, {notaVenda, v.linha}}); it != pagasPorNota_.cend())
        return somaPagas(*it, credito).value_or(std::pair{0.0, 0.0});
    if (const auto it = notasPagas_.constFind({credito.vendedor, notaVenda}); it != notasPagas_.cend())
        return linhasDaNota_.value(notaVenda) == 1 ? somaPagas(*it, credito).value_or(std::pair{0.0, 0.0}) : agora();
    return {0.0, 0.0};  // the period was paid without it
}

void CalculoPecas::devolveCredito(int vendedor, const TClientDataSet& b, DocumentoPecas& d)
{
    const LinhaDoDocumento chave{operacaoDaLinha(b), linhaDe(b)};
    const auto& [empresa, revenda, operacao] = chave.operacao;
    const auto it = vendidas_.find(chave);
    if (it == vendidas_.end())
        return;
    const auto [credito, percentual] = creditoDaLinha({vendedor, chave}, *it);
    d.percentual = percentual;
    // A percentage's credit is shared by the base it applied to, a value
    // per unit's by units (and so a sale whose base is nothing).
    const bool porUnidades = percentual == 0 || it->valor <= 0;
    const qint64 total = porUnidades ? it->unidades : it->valor;
    const qint64 centavos = std::llround(credito * 100);
    // All of it once every unit is back (the pieces' values, each rounded,
    // need not add up to the line's).
    auto parte = [&](const Andamento& a) -> qint64 {
        const qint64 devolvido = porUnidades ? a.unidades : a.devolvido;
        if (a.unidades >= it->unidades || devolvido >= total)
            return centavos;
        if (devolvido <= 0)
            return 0;
        return shareCents(centavos, {devolvido, total - devolvido}).first();
    };
    auto soma = [&](Andamento& a, qint64 pecaUnidades, qint64 pecaValor) {
        a.unidades += pecaUnidades;
        a.devolvido += pecaValor;
    };
    const auto andamento = andamento_.find({vendedor, chave});
    Andamento& a = andamento != andamento_.end() ? *andamento : andamento_[{vendedor, chave}];
    if (andamento == andamento_.end()) {
        // The pieces before the period: each took back the share of what
        // had come back by then less what the earlier ones took, or what its
        // paid period stored for it (a return of one line for the rule).
        for (const PecaDevolvida& p : devolvidasAntes_.value(chave)) {
            soma(a, p.unidades, p.valor);
            // Return rows carry no item: at item level the return's row is
            // its line's only when the return has one line for the rule.
            const bool porNota = e_.ctx.po.sPvTipoCalculoPecas == QLatin1String("T");
            const CreditoDaLinha paga{vendedor, {{empresa, revenda, p.operacao}, porNota ? it->linha : QString()}};
            if (diaPago(p.data) && (porNota || operacoesDeUmaLinha_.count(paga.chave.operacao) != 0)) {
                const auto pagas = pecasPagas_.constFind(paga);
                a.tomado += pagas == pecasPagas_.cend()
                                ? 0
                                : -std::llround(somaPagas(*pagas, paga).value_or(std::pair{0.0, 0.0}).first * 100);
            } else {
                a.tomado = parte(a);
            }
        }
    }
    soma(a, unidades(d.quantidade),
         std::max<qint64>(0, -std::llround((aplicarSobre_ == QLatin1String("L") ? d.lucro : d.liquido) * 100)));
    const qint64 ate = parte(a);
    const double tomado = double(ate - a.tomado) / 100;
    a.tomado = ate;
    d.comissao = tomado == 0 ? 0.0 : -tomado;
}

// --- A quantity band paid once -----------------------------------------------------------------

bool CalculoPecas::bandaPagaUmaVez() const
{
    return tratarQuantidade_ && tipoFaixa_ == QLatin1String("Q") && e_.ctx.po.sPvTipoCalculoPecas == QLatin1String("T");
}

void CalculoPecas::leVendasDaBanda(TClientDataSet& b)
{
    vendasDaBanda_.clear();
    bandas_.clear();
    periodosDasBandas_.clear();
    vendasDoPeriodo_.clear();
    const std::set<ChaveOperacao> operacoes = operacoesDe(b);
    if (operacoes.empty())
        return;
    // The returned sales as the rule's sales statement reads them: their
    // day and units.
    const CalculationContext& c = e_.ctx;
    const auto v = e_.consulta(
        QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, max(FMC.DTA_ENTRADA_SAIDA) DTA_VENDA, "
                       "sum(FMI.QUANTIDADE) QUANTIDADE ") +
        pecas::documentosDasOperacoes(
            c.sPvFiltro_TransacaoVenda + c.sPvFiltro_Grupo + c.sPvFiltro_Categoria + c.sPvFiltro_TipoVendaPecas,
            operacoes, QStringLiteral("FATOPERACAO")) +
        QStringLiteral(" group by FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO"));
    for (v->First(); !v->Eof(); v->Next())
        vendasDaBanda_[operacaoDe(*v, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("FATOPERACAO"))] = {
            std::floor(v->FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime()),
            unidades(numeroCampo(*v, QStringLiteral("QUANTIDADE")))};
}

void CalculoPecas::leBandasDoPeriodo(double ini, double fim)
{
    periodosDasBandas_.insert(qint64(ini));
    CalculationContext& c = e_.ctx;
    for (const CalculationEngine::PeriodoPago& p : e_.PeriodosPagosFormula()) {
        if (p.inicio > ini || ini > p.fim)
            continue;
        // Paid: the rule rows it stored, the band value of a positive own
        // quantity. The returns that took back an earlier period's share
        // (the return rows with a commission) are that period's, not this
        // one's: their units and what they took are left out.
        const QString chave = QStringLiteral("COD_PERIODO = %1   and EMPRESA = %2   and REVENDA = %3   and COD_COMISSAO "
                                             "= %4   and COD_REGRA = %5")
                                  .arg(p.codigo)
                                  .arg(c.iPvEmpresaFormula)
                                  .arg(c.iPvRevendaFormula)
                                  .arg(c.iPvCodFormula)
                                  .arg(c.iPvCodRegra);
        const auto r = e_.consulta(QStringLiteral("select VENDEDOR, TOTAL_QTDE, TOTAL_COMISSAO   from "
                                                  "MCC_REGRA_COMISSAO_PERIODO  where ") +
                                   chave);
        const auto dp = e_.consulta(QStringLiteral("select VENDEDOR, sum(QUANTIDADE) QUANTIDADE, sum(VAL_COMISSAO) "
                                                   "VAL_COMISSAO   from MCC_PECAS_PERIODO  where ") +
                                    chave +
                                    QStringLiteral("   and TIPO_VENDA = 'DP'   and VAL_COMISSAO <> 0 group by VENDEDOR"));
        QHash<int, std::pair<qint64, qint64>> deOutros;  // salesperson: units back, cents taken
        for (dp->First(); !dp->Eof(); dp->Next())
            deOutros[inteiroCampo(*dp, QStringLiteral("VENDEDOR"))] = {
                -unidades(numeroCampo(*dp, QStringLiteral("QUANTIDADE"))),
                std::llround(numeroCampo(*dp, QStringLiteral("VAL_COMISSAO")) * 100)};
        for (r->First(); !r->Eof(); r->Next()) {
            const int vendedor = inteiroCampo(*r, QStringLiteral("VENDEDOR"));
            const auto [voltaram, tomados] = deOutros.value(vendedor);
            const qint64 qtde = unidades(numeroCampo(*r, QStringLiteral("TOTAL_QTDE"))) + voltaram;
            bandas_[{vendedor, qint64(ini)}] = {
                qtde > 0 ? std::llround(numeroCampo(*r, QStringLiteral("TOTAL_COMISSAO")) * 100) - tomados : 0, qtde};
        }
        return;
    }
    // Not paid: the period's net quantity by the rule's statements now, each
    // document's units rounded as the rule row counts them.
    const TDateTime iniAtual = c.tPvDataIni, fimAtual = c.tPvDataFim;
    auto restaura = [&]() {
        c.tPvDataIni = iniAtual;
        c.tPvDataFim = fimAtual;
        MontaSQLPecasOficina(e_);
    };
    QHash<int, qint64> qtde;
    try {
        c.tPvDataIni = ini;
        c.tPvDataFim = fim;
        MontaSQLPecasOficina(e_);
        const CamposPecasOficina& po = c.po;
        auto conta = [&](const QString& sql, int sinal) {
            const auto d = e_.consulta(sql + c.sPvFiltro_vendedores + po.sPvGroupBy);
            if (sinal > 0)
                d->SetIndexFieldNames(QStringLiteral("VENDEDOR;DTA_VENDA;NUMERO_NOTA_FISCAL"));
            for (d->First(); !d->Eof(); d->Next()) {
                const int vendedor = inteiroCampo(*d, QStringLiteral("VENDEDOR"));
                const double quantidade = numeroCampo(*d, QStringLiteral("QUANTIDADE"));
                qtde[vendedor] += sinal * quantidadeInteira(quantidade);
                // The period's own sales in the order its sales pass meets
                // them: what the band value is recorded on.
                if (sinal > 0)
                    vendasDoPeriodo_[{vendedor, qint64(ini)}].append(
                        {operacaoDe(*d, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("FATOPERACAO")),
                         linhaDe(*d), unidades(quantidade)});
            }
        };
        conta(po.sPvSql_VendaPecas, 1);
        // The returns of the period's own sales: a return of an earlier
        // period's sale took back that period's share.
        conta(po.sPvSql_DevolucoesPecas + QStringLiteral("   and FMC1.DTA_ENTRADA_SAIDA >= ") + e_.DataSql(std::floor(ini)),
              -1);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    for (auto it = qtde.cbegin(); it != qtde.cend(); ++it) {
        const FaixaPecas f = it.value() > 0 ? BuscaFaixaPecas(double(it.value()), false) : FaixaPecas{};
        bandas_[{it.key(), qint64(ini)}] = {std::llround(f.valor * 100), it.value() * 10000};
    }
}

bool CalculoPecas::devolveBanda(int vendedor, const TClientDataSet& b, DocumentoPecas& d, int& creditado)
{
    const ChaveOperacao operacao = operacaoDaLinha(b);
    const auto achada = vendasDaBanda_.find(operacao);
    d.comissao = 0;
    d.percentual = 0;
    creditado = vendedor;
    if (achada == vendasDaBanda_.end())
        return false;
    const VendaDaBanda& venda = achada->second;
    const auto [ini, fim] = e_.PeriodoDe(venda.data);
    if (ini >= std::floor(e_.ctx.tPvDataIni))
        return false;  // the period's own sale: its quantity nets
    // The records of the sale's lines, whichever rule made them.
    if (devolveRegistros(vendedor, b, d, creditado))
        return true;
    // Its period paid before records were kept: the band value it paid
    // whom the sale's records credited.
    if (const std::optional<int> dono = donoDosRegistros(vendedor, operacao))
        creditado = *dono;
    vendedor = creditado;
    if (!periodosDasBandas_.contains(qint64(ini)))
        leBandasDoPeriodo(ini, fim);
    const BandaDoPeriodo banda = bandas_.value({vendedor, qint64(ini)});
    if (banda.centavos == 0 || banda.unidades <= 0)
        return true;
    // The return's units, never more than its sale's, of the period's.
    const qint64 devolvidas = std::min({unidades(d.quantidade), venda.unidades, banda.unidades});
    const qint64 tomado =
        devolvidas <= 0 ? 0 : shareCents(banda.centavos, {devolvidas, banda.unidades - devolvidas}).first();
    d.comissao = tomado == 0 ? 0.0 : -double(tomado) / 100;
    return true;
}

}  // namespace commissions
