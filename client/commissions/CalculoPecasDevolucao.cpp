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

// The key of a sale's line: company, dealership, operation and line.
QString chave(int empresa, int revenda, qint64 operacao, const QString& linha)
{
    return QStringLiteral("%1|%2|%3|").arg(empresa).arg(revenda).arg(operacao) + linha;
}

// The key of rows stored before they carried their operation: company,
// dealership and the sale's invoice.
QString chaveNota(int empresa, int revenda, const QString& nota)
{
    return QStringLiteral("%1|%2|").arg(empresa).arg(revenda) + nota;
}

QString chave(const TClientDataSet& l, const QString& empresa, const QString& revenda, const QString& operacao,
              const QString& linha)
{
    return chave(inteiroCampo(l, empresa), inteiroCampo(l, revenda), qint64(std::llround(numeroCampo(l, operacao))),
                 linha);
}

}  // namespace pecasDevolucao

using pecasDevolucao::unidades;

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
    const CamposPecasOficina& po = e_.ctx.po;
    if (po.sPvTipoCalculoPecas != QLatin1String("T"))
        return textoCampo(l, QStringLiteral("ITEM_ESTOQUE")).trimmed();
    return (po.sPvGrupoPeca.isEmpty() ? QString() : textoCampo(l, QStringLiteral("DES_GRUPO")).trimmed()) + u'|' +
           (po.sPvCategoriaPeca.isEmpty() ? QString() : textoCampo(l, QStringLiteral("DES_CATEGORIA")).trimmed());
}

void CalculoPecas::leVendasDevolvidas(TClientDataSet& b)
{
    vendidas_.clear();
    linhasPagas_.clear();
    pagasPorNota_.clear();
    notasPagas_.clear();
    periodosPagos_.clear();
    devolvidasAntes_.clear();
    devolvidasNoPasse_.clear();
    linhasVendidas_.reset();
    std::set<ChaveOperacao> operacoes;
    for (b.First(); !b.Eof(); b.Next())
        operacoes.insert(operacaoDaLinha(b));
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
        (porItem ? QStringLiteral("PIE.ITEM_EDICAO ITEM_ESTOQUE, ") : QString()) + grupos +
        QStringLiteral("FMI.NUMERO_NOTA_FISCAL || '-' || FMI.SERIE_NOTA_FISCAL NRO_DOCUMENTO, "
                       "max(FMC.DTA_ENTRADA_SAIDA) DTA_VENDA, ") +
        pecas::kColunasValores +
        QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_ITEM FMI,        PEC_ITEM_ESTOQUE PIE, "
                       "       FAT_TIPO_TRANSACAO TT  where ") +
        pecas::juncaoNota(QStringLiteral("FMC"), QStringLiteral("FMI")) +
        QStringLiteral("    and FMI.EMPRESA = PIE.EMPRESA    and FMI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE    and "
                       "FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F' ") +
        c.sPvFiltro_TransacaoVenda + c.sPvFiltro_Grupo + c.sPvFiltro_Categoria + c.sPvFiltro_TipoVendaPecas +
        QStringLiteral("   and ") +
        pecas::condicaoOperacoes(operacoes, QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA"),
                                 QStringLiteral("FMC.FATOPERACAO")) +
        QStringLiteral(" group by FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO, ") + grupos +
        QStringLiteral("FMI.NUMERO_NOTA_FISCAL, FMI.SERIE_NOTA_FISCAL, FMI.TIPO_TRANSACAO, FMI.CONTADOR") +
        (porItem ? QStringLiteral(", FMI.ORDEM, PIE.ITEM_EDICAO") : QString()));
    TClientDataSet& l = *linhasVendidas_;
    for (l.First(); !l.Eof(); l.Next()) {
        LinhaVendida& v = vendidas_[pecasDevolucao::chave(l, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                                          QStringLiteral("FATOPERACAO"), linhaDe(l))];
        v.registros << l.RecNo();
        v.empresa = inteiroCampo(l, QStringLiteral("EMPRESA"));
        v.revenda = inteiroCampo(l, QStringLiteral("REVENDA"));
        v.nota = textoCampo(l, QStringLiteral("NRO_DOCUMENTO")).trimmed();
        v.linha = linhaDe(l);
        v.unidades += unidades(numeroCampo(l, QStringLiteral("QUANTIDADE")));
        v.data = std::max(v.data, std::floor(l.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime()));
    }
    leDevolucoesAnteriores(operacoes);
    leLinhasPagas(operacoes);
}

void CalculoPecas::leDevolucoesAnteriores(const std::set<ChaveOperacao>& operacoes)
{
    // The units of those lines that the rule's returns took back before the
    // period, line by line.
    const CalculationContext& c = e_.ctx;
    const bool porItem = c.po.sPvTipoCalculoPecas != QLatin1String("T");
    const QString linha =
        porItem ? QStringLiteral("PIE.ITEM_EDICAO ITEM_ESTOQUE")
                : QStringLiteral("(select DES_GRUPO from PEC_GRUPO where MARCA = PIE.MARCA and GRUPO = PIE.GRUPO) "
                                 "DES_GRUPO, (select DES_CATEGORIA from PEC_CATEGORIA where EMPRESA = PIE.EMPRESA and "
                                 "CATEGORIA = PIE.CATEGORIA) DES_CATEGORIA");
    const auto d = e_.consulta(
        QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.FATOPERACAO_ORIGINAL, FMI.QUANTIDADE, ") + linha +
        QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_ITEM FMI,        PEC_ITEM_ESTOQUE PIE, "
                       "       FAT_TIPO_TRANSACAO TT  where ") +
        pecas::juncaoNota(QStringLiteral("FMC"), QStringLiteral("FMI")) +
        QStringLiteral("    and FMI.EMPRESA = PIE.EMPRESA    and FMI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE    and "
                       "FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F' ") +
        c.sPvFiltro_TransacaoDev + c.sPvFiltro_Grupo + c.sPvFiltro_Categoria +
        QStringLiteral("   and FMC.DTA_ENTRADA_SAIDA < ") + e_.DataSql(std::floor(c.tPvDataIni)) +
        QStringLiteral("   and ") +
        pecas::condicaoOperacoes(operacoes, QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA"),
                                 QStringLiteral("FMC.FATOPERACAO_ORIGINAL")));
    for (d->First(); !d->Eof(); d->Next())
        devolvidasAntes_[pecasDevolucao::chave(*d, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                               QStringLiteral("FATOPERACAO_ORIGINAL"), linhaDe(*d))] +=
            unidades(numeroCampo(*d, QStringLiteral("QUANTIDADE")));
}

void CalculoPecas::leLinhasPagas(const std::set<ChaveOperacao>& operacoes)
{
    const CalculationContext& c = e_.ctx;
    const QString formula = QStringLiteral("EMPRESA = %1   and REVENDA = %2   and COD_COMISSAO = %3")
                                .arg(c.iPvEmpresaFormula)
                                .arg(c.iPvRevendaFormula)
                                .arg(c.iPvCodFormula);
    QStringList codigos;
    for (const CalculationEngine::PeriodoPago& p : e_.PeriodosPagosFormula())
        if (p.fim != 0) {
            periodosPagos_.append({p.inicio, p.fim});
            codigos << QString::number(p.codigo);
        }
    if (codigos.isEmpty() || vendidas_.isEmpty())
        return;
    // The sale rows stored for those documents: by their operation, or,
    // stored before the rows carried it, by the sale's invoice.
    QStringList notas;
    for (const LinhaVendida& v : std::as_const(vendidas_))
        notas << v.nota;
    notas.removeDuplicates();
    const auto linhas = e_.consulta(
        QStringLiteral("select VENDEDOR, EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, NOTA, ITEM_ESTOQUE, "
                       "DES_GRUPO, DES_CATEGORIA, VAL_COMISSAO, PER_COMISSAO   from MCC_PECAS_PERIODO  where ") +
        MontaFiltroIn(QStringLiteral("COD_PERIODO"), codigos.join(u','), 1000, false) + QStringLiteral("   and ") +
        formula + QStringLiteral("   and COD_REGRA = ") + QString::number(c.iPvCodRegra) +
        QStringLiteral("   and TIPO_VENDA = 'VP'   and (") +
        pecas::condicaoOperacoes(operacoes, QStringLiteral("EMPRESA_FATOPERACAO"), QStringLiteral("REVENDA_FATOPERACAO"),
                                 QStringLiteral("FATOPERACAO")) +
        QStringLiteral(" or (FATOPERACAO is null   and ") +
        MontaFiltroIn(QStringLiteral("NOTA"), notas.join(u','), 1000, true) + QStringLiteral("))"));
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const TClientDataSet& l = *linhas;
        const QString vendedor = QString::number(inteiroCampo(l, QStringLiteral("VENDEDOR"))) + u'|';
        LinhaPaga* p = nullptr;
        if (l.FieldByName(QStringLiteral("FATOPERACAO")).IsNull()) {
            const QString nota =
                vendedor + pecasDevolucao::chaveNota(inteiroCampo(l, QStringLiteral("EMPRESA_FATOPERACAO")),
                                                     inteiroCampo(l, QStringLiteral("REVENDA_FATOPERACAO")),
                                                     textoCampo(l, QStringLiteral("NOTA")).trimmed());
            notasPagas_.insert(nota);
            p = &pagasPorNota_[nota + u'|' + linhaDe(l)];
        } else {
            p = &linhasPagas_[vendedor + pecasDevolucao::chave(l, QStringLiteral("EMPRESA_FATOPERACAO"),
                                                               QStringLiteral("REVENDA_FATOPERACAO"),
                                                               QStringLiteral("FATOPERACAO"), linhaDe(l))];
        }
        p->comissao = addCents(p->comissao, numeroCampo(l, QStringLiteral("VAL_COMISSAO")));
        p->percentual = numeroCampo(l, QStringLiteral("PER_COMISSAO"));
    }
}

std::pair<double, double> CalculoPecas::creditoDaLinha(int vendedor, const QString& chave, LinhaVendida& v)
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
    const auto pago = std::find_if(periodosPagos_.cbegin(), periodosPagos_.cend(),
                                   [&](const PeriodoPago& p) { return p.inicio <= v.data && v.data <= p.fim; });
    if (pago == periodosPagos_.cend())
        return agora();
    const QString vendedorTexto = QString::number(vendedor) + u'|';
    if (const auto it = linhasPagas_.constFind(vendedorTexto + chave); it != linhasPagas_.cend())
        return {it->comissao, it->percentual};
    // A row stored before rows carried their operation is its sale's
    // invoice and line; one stored without its line (its item) cannot be
    // told from the invoice's others: the rule's figure now.
    const QString nota = vendedorTexto + pecasDevolucao::chaveNota(v.empresa, v.revenda, v.nota);
    if (const auto it = pagasPorNota_.constFind(nota + u'|' + v.linha); it != pagasPorNota_.cend())
        return {it->comissao, it->percentual};
    if (notasPagas_.contains(nota))
        return agora();
    return {0.0, 0.0};  // the period was paid without it
}

void CalculoPecas::devolveCredito(int vendedor, const TClientDataSet& b, DocumentoPecas& d)
{
    const auto [empresa, revenda, operacao] = operacaoDaLinha(b);
    const QString chave = pecasDevolucao::chave(empresa, revenda, operacao, linhaDe(b));
    const auto it = vendidas_.find(chave);
    if (it == vendidas_.end())
        return;
    const auto [credito, percentual] = creditoDaLinha(vendedor, chave, *it);
    d.percentual = percentual;
    // The share of the units returned so far, this piece's included, less
    // the share of those returned before it: the pieces of a line returned
    // whole add up to its credit, whatever the rounding of each.
    const qint64 total = it->unidades;
    const qint64 centavos = std::llround(credito * 100);
    auto parte = [&](qint64 devolvidas) -> qint64 {
        if (devolvidas >= total)
            return centavos;
        if (devolvidas <= 0)
            return 0;
        return shareCents(centavos, {devolvidas, total - devolvidas}).first();
    };
    qint64& noPasse = devolvidasNoPasse_[QString::number(vendedor) + u'|' + chave];
    const qint64 antes = devolvidasAntes_.value(chave) + noPasse;
    noPasse += unidades(d.quantidade);
    const double tomado = double(parte(antes + unidades(d.quantidade)) - parte(antes)) / 100;
    d.comissao = tomado == 0 ? 0.0 : -tomado;
}

}  // namespace commissions
