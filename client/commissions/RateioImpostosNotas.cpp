// The workshop invoices' taxes shared out among the lines they bill.
#include "client/commissions/RateioImpostosNotas.h"

#include <algorithm>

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

void soma(ImpostosServico& destino, const ImpostosServico& parcela)
{
    for (size_t i = 0; i < destino.size(); ++i)
        destino[i] = addCents(destino[i], parcela[i]);
}

}  // namespace rateio

QString RateioImpostosPecas(const QString& letra, const QString& periodo, const QString& ordem)
{
    const bool revisao = letra == QLatin1String("R");
    const bool preco = letra == QLatin1String("I") || letra == QLatin1String("E");
    const QString linha = QStringLiteral("EMPRESA, %1.REVENDA, %1.CONTATO, %1.NRO_OS, %1.NRO_SOLICITACAO, %1.NRO_LANCAMENTO");
    QString s = QStringLiteral(" inner join (select B.") + linha.arg(QStringLiteral("B"));
    for (const char* imposto : {"VAL_PIS", "VAL_COFINS", "VAL_ICMS", "VAL_IPI"})
        s += QStringLiteral(", sum(case when B.STATUS <> 'C' then B.%1 * B.QUANTIDADE / nullif(B.QTD_ITEM, 0) end) %1")
                 .arg(QString::fromLatin1(imposto));
    s += QStringLiteral(" from (select LIN.") + linha.arg(QStringLiteral("LIN")) +
         QStringLiteral(", ") + unidadesFicaram(QStringLiteral("LIN")) +
         QStringLiteral(" QUANTIDADE, FMC.STATUS, FMI.VAL_PIS, FMI.VAL_COFINS, FMI.VAL_ICMS, FMI.VAL_IPI, sum(") +
         unidadesFicaram(QStringLiteral("LIN")) + QStringLiteral(") over (partition by FMI.EMPRESA, FMI.REVENDA, FMI.NUMERO_NOTA_FISCAL, "
                        "FMI.SERIE_NOTA_FISCAL, FMI.TIPO_TRANSACAO, FMI.CONTADOR, FMI.ORDEM) QTD_ITEM from ofi_peca_os LIN") +
         periodo +
         QStringLiteral("inner join ofi_tipo_servico TSL on (TSL.EMPRESA = LIN.EMPRESA and TSL.REVENDA = LIN.REVENDA and "
                        "TSL.TIPO_SERVICO = LIN.TIPO_SERVICO) inner join FAT_MOVIMENTO_CAPA FMC on (FMC.EMPRESA = "
                        "LIN.EMPRESA and FMC.REVENDA = LIN.REVENDA and FMC.NRO_OS = LIN.NRO_OS and FMC.CONTATO = "
                        "coalesce(LIN.CONTATO, ") + ordem + QStringLiteral(".CONTATO) and FMC.TIPO_OS = TSL.TIPO_SERVICO_OS");
    if (!revisao)
        s += QStringLiteral(" and fmc.tot_mercadoria > 0");
    if (letra == QLatin1String("E"))
        s += QStringLiteral(" and FMC.STATUS <> 'C'");
    s += QStringLiteral(") inner join FAT_MOVIMENTO_ITEM FMI on (") + rateio::kChaveItem +
         QStringLiteral(" and FMI.ITEM_ESTOQUE = LIN.ITEM_ESTOQUE");
    if (preco)
        s += QStringLiteral(" and FMI.VAL_UNITARIO_ITEM_4CASAS = LIN.VAL_UNITARIO");
    s += QStringLiteral(") where TSL.TIPO_SERVICO_OS = '") + letra +
         QStringLiteral("' and LIN.SITUACAO = 'N') B group by B.") + linha.arg(QStringLiteral("B")) +
         QStringLiteral(") FMI on (FMI.EMPRESA = SOS.EMPRESA and FMI.REVENDA = SOS.REVENDA and (FMI.CONTATO = SOS.CONTATO "
                        "or FMI.CONTATO is null and SOS.CONTATO is null) and FMI.NRO_OS = SOS.NRO_OS and "
                        "FMI.NRO_SOLICITACAO = SOS.NRO_SOLICITACAO and FMI.NRO_LANCAMENTO = SOS.NRO_LANCAMENTO) ");
    return s;
}

QString RateioImpostosServicos::sqlNotas(const QString& letra, const QString& periodo)
{
    QString s = QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.NRO_OS, FMC.CONTATO, FMS.MECANICO, "
                               "max(FMC.NUMERO_NOTA_FISCAL) NUMERO_NOTA_FISCAL");
    for (const char* imposto : kImpostosServico)
        s += QStringLiteral(", sum(FMS.%1) %1").arg(QString::fromLatin1(imposto));
    return s + QStringLiteral(" from FAT_MOVIMENTO_CAPA FMC") + periodo +
           QStringLiteral("left outer join FAT_MOVIMENTO_SERVICO FMS on (FMS.EMPRESA = FMC.EMPRESA and FMS.REVENDA = "
                          "FMC.REVENDA and FMS.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and FMS.SERIE_NOTA_FISCAL = "
                          "FMC.SERIE_NOTA_FISCAL and FMS.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FMS.CONTADOR = "
                          "FMC.CONTADOR) where fmc.tot_servicos > 0 and FMC.STATUS <> 'C' and FMC.TIPO_OS = '") +
           letra + QStringLiteral("' group by FMC.EMPRESA, FMC.REVENDA, FMC.NRO_OS, FMC.CONTATO, FMS.MECANICO");
}

QString RateioImpostosServicos::sqlValores(const QString& letra, const QString& periodo, const QString& desconto)
{
    return QStringLiteral("select LSV.EMPRESA, LSV.REVENDA, LSV.NRO_OS, LSV.CONTATO, LSV.MECANICO, "
                          "sum((LSV.val_servico * LSV.quantidade) -") +
           QString(desconto).replace(QStringLiteral("sos."), QStringLiteral("LSV.")) +
           QStringLiteral(" VALOR from ofi_servico_os LSV inner join ofi_tipo_servico TSV on (TSV.EMPRESA = LSV.EMPRESA "
                          "and TSV.REVENDA = LSV.REVENDA and TSV.TIPO_SERVICO = LSV.TIPO_SERVICO)") +
           periodo + QStringLiteral("where LSV.situacao = 'N' and TSV.tipo_servico_os = '") + letra +
           QStringLiteral("' group by LSV.EMPRESA, LSV.REVENDA, LSV.NRO_OS, LSV.CONTATO, LSV.MECANICO");
}

template <class V>
V& RateioImpostosServicos::PorMecanico<V>::operator[](const QString& mecanico)
{
    for (auto& [nome, valor] : itens)
        if (nome == mecanico)
            return valor;
    return itens.emplace_back(mecanico, V{}).second;
}

template <class V>
const V* RateioImpostosServicos::PorMecanico<V>::find(const QString& mecanico) const
{
    for (const auto& [nome, valor] : itens)
        if (nome == mecanico)
            return &valor;
    return nullptr;
}

RateioImpostosServicos::Tipo::Tipo(CalculationEngine& e, const QString& sqlValores, const QString& sqlNotas)
{
    // The lines first: a mechanic's taxes go to his lines only when he has some.
    TClientDataSet& valores = e.consultaDaExecucao(sqlValores);
    for (valores.First(); !valores.Eof(); valores.Next()) {
        const TField& contato = valores.FieldByName(QStringLiteral("CONTATO"));
        if (contato.IsNull())
            continue;  // a line of no contact meets no invoice
        Contato& c = contatos[rateio::chaveOrdem(valores) + u'|' + contato.AsString()];
        const double valor = numeroCampo(valores, QStringLiteral("VALOR"));
        c.valor = addCents(c.valor, valor);
        const QString mecanico = textoCampo(valores, QStringLiteral("MECANICO"));
        if (!mecanico.isEmpty()) {
            double& doMecanico = c.valorMecanico[mecanico];
            doMecanico = addCents(doMecanico, valor);
        }
    }
    TClientDataSet& notas = e.consultaDaExecucao(sqlNotas);
    for (notas.First(); !notas.Eof(); notas.Next()) {
        const TField& contato = notas.FieldByName(QStringLiteral("CONTATO"));
        if (contato.IsNull())
            continue;
        Contato& c = contatos[rateio::chaveOrdem(notas) + u'|' + contato.AsString()];
        c.temNota = true;
        c.nota = std::max(c.nota, notas.FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL")).AsLargeInt());
        ImpostosServico impostos{};
        for (int i = 0; i < kQtdImpostosServico; ++i)
            impostos[size_t(i)] = numeroCampo(notas, QString::fromLatin1(kImpostosServico[i]));
        const QString mecanico = textoCampo(notas, QStringLiteral("MECANICO"));
        const double* valorMecanico = mecanico.isEmpty() ? nullptr : c.valorMecanico.find(mecanico);
        if (valorMecanico && *valorMecanico != 0)
            rateio::soma(c.porMecanico[mecanico], impostos);
        else
            rateio::soma(c.porValor, impostos);
    }
}

RateioImpostosServicos::RateioImpostosServicos(CalculationEngine& e)
{
    // Rules of a run over the same dealerships and kinds read the same
    // invoices and lines: each kind's statements are read and shared out
    // once per run.
    for (const CamposPecasOficina::NotasServicoOS& n : e.ctx.po.sPvSql_NotasServicoOFI) {
        const QString chave = QStringLiteral("RateioImpostosServicos::Tipo\n") + n.sqlValores + u'\n' + n.sqlNotas;
        tipos_.insert(n.letra, &e.montadoNaExecucao<Tipo>(chave, e, n.sqlValores, n.sqlNotas));
    }
}

bool RateioImpostosServicos::parte(const QString& letra, const QString& os, const QString& contato,
                                   const QString& mecanico, double valor, ImpostosServico& impostos, qint64& nota) const
{
    const auto tipo = tipos_.constFind(letra);
    if (tipo == tipos_.cend())
        return false;
    const auto it = (*tipo)->contatos.constFind(os + u'|' + contato);
    if (it == (*tipo)->contatos.cend() || !it->temNota)
        return false;
    const Contato& c = *it;
    nota = std::max(nota, c.nota);
    // A share is the taxes times the part's value over the value of the
    // lines they are shared among (no share of lines worth nothing).
    if (c.valor != 0)
        for (size_t i = 0; i < impostos.size(); ++i)
            impostos[i] += c.porValor[i] * valor / c.valor;
    if (const ImpostosServico* doMecanico = c.porMecanico.find(mecanico)) {
        const double valorMecanico = *c.valorMecanico.find(mecanico);
        for (size_t i = 0; i < impostos.size(); ++i)
            impostos[i] += (*doMecanico)[i] * valor / valorMecanico;
    }
    return true;
}

}  // namespace commissions
