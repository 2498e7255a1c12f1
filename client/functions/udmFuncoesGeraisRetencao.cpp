// Income tax (IR) withheld on services and parts, and PIS/COFINS/CSLL (PCC)
// withheld on services, for invoices to clients that must withhold. Rates come
// from the server (BuscaAliquotaIR) or the caller; the per-item operations
// accumulate over one invoice through the caller's accumulators and, in the
// total mode ("T"), put the difference to the tax on the whole base on the
// last item.
#include "client/functions/udmFuncoesGerais.h"

#include <cmath>

#include "client/session/uAplicacao.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Formats.h"

namespace {

// Rounding to cents with "A", else truncation to two decimals.
double arredondaOuTrunca(const QString& modo, double valor)
{
    // Any mode but "A" truncates, an empty one included: 10.567 gives 10.57 with "A" and 10.56
    // otherwise.
    return modo == u"A" ? Arredonda(-2, valor) : TruncaDecimais(2, valor);
}

// A letter outside the list gives an empty text, which CalcularIrPecas_PorItem takes as "keep the
// description already there".
QString descricaoCategoria(QChar letra)
{
    switch (letra.unicode()) {
    case 'A': return QStringLiteral("ACESSORIO");
    case 'C': return QStringLiteral("COMBUSTIVEL");
    case 'L': return QStringLiteral("LUBRIFICANTES");
    case 'O': return QStringLiteral("OUTROS");
    case 'P': return QStringLiteral("PEÇAS");
    case 'S': return QStringLiteral("SERVICO");
    case 'V': return QStringLiteral("VEICULO");
    default: return {};
    }
}

// The category of an item for the income tax: its fiscal classification's
// kind when it has one, else its parts category's letter. Used per item and
// per document alike.
QString categoriaIRSQL(const QString& empresaItem, const QString& itemEstoque)
{
    // The outer join can leave TIPO_CATEGORIA null; its LENGTH is then null, the comparison is not
    // true and the ELSE letter is used. Both arguments are pasted in as SQL text: the company as a
    // literal, the item as a column of the enclosing statement, so the subquery runs for each of
    // that statement's rows.
    return QStringLiteral("(SELECT CASE WHEN LENGTH(TRIM(PCF.TIPO_CATEGORIA)) > 0 THEN PCF.TIPO_CATEGORIA ELSE PEC.IDENTIFICACAO END"
                          " FROM PEC_ITEM_ESTOQUE PIE"
                          " INNER JOIN PEC_CATEGORIA PEC ON PEC.EMPRESA = PIE.EMPRESA AND PIE.CATEGORIA = PEC.CATEGORIA"
                          " LEFT OUTER JOIN PEC_CLASS_FISCAL PCF ON PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL"
                          " AND PCF.COD_SEGMENTO_NCM = PIE.COD_SEGMENTO_NCM"
                          " WHERE PIE.EMPRESA = %1 AND PIE.ITEM_ESTOQUE = %2)")
        .arg(empresaItem, itemEstoque);
}

// A nullable column as 0.
QString zeroSeNulo(const QString& coluna)
{
    // One null operand would make the whole SQL sum null, so each optional amount is wrapped
    // before it is added or subtracted.
    return QStringLiteral("COALESCE(%1, 0)").arg(coluna);
}

}  // namespace

// Call once per service, in order, with the same accumulators, zeroed before the first. Each
// item's tax is cut to cents by itself, and in mode "T" the last call adds the cents lost or
// gained. At 1.5%, three services of 10.30 give 0.1545, so 0.15 each and 0.45 in all; the whole
// base of 30.90 gives 0.4635, the difference 0.0135 becomes 0.01, and the last item leaves with
// 0.16.
void TdmFuncoesGerais::CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico, const QString& PTipoCalculo,
                                        double PValTotal, double& PBaseTotalIR, double& PValorIrItem, double& PValorTotalItem,
                                        double& PSomatorioIRItem, double& PAliquotaIrServico, const QString& PArredondaTruncaIR)
{
    // The rate comes back to the caller as a percentage (1.5, not 0.015), hence the divisions by
    // 100 below.
    PAliquotaIrServico = BuscaAliquotaIR(PClienteEmissaoNFServ, QStringLiteral("S"));
    PValorIrItem = arredondaOuTrunca(PArredondaTruncaIR, PValTotal * PAliquotaIrServico / 100);
    // The last item's own tax must be in the sum before the difference is taken, or the whole of
    // it would be counted as missing.
    PSomatorioIRItem += PValorIrItem;
    const bool total = PTipoCalculo == u"T";
    if (total && PAliquotaIrServico > 0)
        PBaseTotalIR += PValTotal;
    // The last item is known only by its counter equalling the quantity, so the counter must reach
    // PQtdServico on the final call; otherwise no adjustment is made.
    const bool ultimo = total && PContadorItem == PQtdServico;
    if (!ultimo) {
        // Here PValorTotalItem is a running sum of the cents already charged; on the last item of
        // mode "T" it is replaced by the unrounded tax on the whole base.
        PValorTotalItem += PValorIrItem;
        return;
    }
    PValorTotalItem = PAliquotaIrServico / 100 * PBaseTotalIR;
    const double diferenca = arredondaOuTrunca(PArredondaTruncaIR, PValorTotalItem - PSomatorioIRItem);
    // A negative difference comes from items rounded up: three of 10.50 at 1.5% give 0.16 each,
    // 0.48 against 0.4725, so the last one drops to 0.15. The subtraction is rounded in both
    // modes, because truncating a binary result such as 0.1499999 would lose a cent.
    if (diferenca > 0)
        PValorIrItem += diferenca;
    else if (diferenca < 0)
        PValorIrItem = Arredonda(-2, PValorIrItem - std::fabs(diferenca));
}

// Same scheme as CalculaIrServico, but the percentage comes from the caller and the adjustment is
// handed back in dPfDiferenca. The accumulators belong to one rate over one invoice; sharing them
// between two taxes would mix their sums.
void TdmFuncoesGerais::CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString& sPfTipoCalculo,
                                         const QString& sPfArredondaTruncaPCC, double dPfValServico, double dPfPAliquota,
                                         double& dPfValBaseAcumulada, double& dPfValItemAcumulado, double& dPfValItemCalculado,
                                         double& dPfDiferenca)
{
    // Calls that make no adjustment must report zero, not what an earlier call left in the
    // caller's variable.
    dPfDiferenca = 0;
    dPfValItemCalculado = arredondaOuTrunca(sPfArredondaTruncaPCC, dPfPAliquota / 100 * dPfValServico);
    dPfValItemAcumulado += dPfValItemCalculado;
    const bool total = sPfTipoCalculo == u"T";
    if (total && dPfPAliquota > 0)
        dPfValBaseAcumulada += dPfValServico;
    if (!(total && iPfContadorItem == iPfQtdServico))
        return;
    // The mode applies to the difference, not to the total. Three services of 10.10 at 3% give
    // 0.30 each, 0.90 against 0.909: the 0.009 left becomes 0.01 with "A", making the last item
    // 0.31, and 0.00 when truncating.
    dPfDiferenca = arredondaOuTrunca(sPfArredondaTruncaPCC, dPfPAliquota / 100 * dPfValBaseAcumulada - dPfValItemAcumulado);
    if (dPfDiferenca > 0)
        dPfValItemCalculado += dPfDiferenca;
    else if (dPfDiferenca < 0)
        dPfValItemCalculado = arredondaOuTrunca(sPfArredondaTruncaPCC, dPfValItemCalculado - std::fabs(dPfDiferenca));
}

// Finds the part's category, takes the client's rate for it and taxes this one item. The tax is
// neither rounded nor evened out on a last item, so cents are left to the caller. PBaseTotalIR
// grows with each call and must start at zero for the invoice.
void TdmFuncoesGerais::CalcularIrPecas_PorItem(const QString& PEmpresa, const QString& PTipoNota, const QString& PSomaICMSRetido,
                                               const QString& POrgaoPublico, int PProduto, int PCliente, double PValTotal,
                                               double PValIcmsRetido, QString& Pcategoria, QString& PDescCategoria, double& PBaseIRItem,
                                               double& PBaseTotalIR, double& PValorIrItem, double& PSomatorioIRItem,
                                               double& PAliquotaIRItem)
{
    // These two take no part in the calculation; PSomatorioIRItem in particular comes back as it
    // was passed.
    Q_UNUSED(PTipoNota);
    Q_UNUSED(PSomatorioIRItem);
    cdsAux.Close();
    cdsAux.CommandText = QStringLiteral("select PEC.IDENTIFICACAO, PCF.TIPO_CATEGORIA from PEC_ITEM_ESTOQUE PIE"
                                        " inner join PEC_CATEGORIA PEC on PEC.EMPRESA = PIE.EMPRESA and PIE.CATEGORIA = PEC.CATEGORIA"
                                        " left outer join PEC_CLASS_FISCAL PCF on PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL"
                                        " and PCF.COD_SEGMENTO_NCM = PIE.COD_SEGMENTO_NCM"
                                        " where PIE.EMPRESA = ") +
                         functions::codigoSQL(PEmpresa) + QStringLiteral(" and PIE.ITEM_ESTOQUE = ") + QString::number(PProduto);
    cdsAux.Open();
    // No row means the item does not exist for this company or has no parts category, since that
    // join is an inner one; it is then taxed as "P".
    if (cdsAux.IsEmpty()) {
        Pcategoria = QStringLiteral("P");
    } else {
        const QString tipo = cdsAux.FieldByName(QStringLiteral("TIPO_CATEGORIA")).AsString();
        Pcategoria = !tipo.isEmpty() ? tipo : cdsAux.FieldByName(QStringLiteral("IDENTIFICACAO")).AsString();
    }
    cdsAux.Close();

    // Unlike CalculaIrServico, the rate is handed back as a fraction: 1.2% comes out as 0.012.
    PAliquotaIRItem = BuscaAliquotaIR(PCliente, Pcategoria) / 100;
    double base = PValTotal;
    // The withheld ICMS enters the base only when both flags are "S". With 100.00 of goods, 10.00
    // withheld and a rate of 1.2%, the base is 110.00 and the tax 1.32; otherwise the base is
    // 100.00 and the tax 1.20.
    if (PSomaICMSRetido == u"S" && POrgaoPublico == u"S") {
        base = PValTotal + PValIcmsRetido;
        PBaseIRItem = base;
    } else {
        // Only the reported item base is rounded; the tax and PBaseTotalIR go on using the
        // unrounded value.
        PBaseIRItem = Arredonda(-2, PValTotal);
    }
    PValorIrItem = base * PAliquotaIRItem;
    PBaseTotalIR += base;
    // The first letter may only be read from a text that has one. An unknown letter leaves
    // PDescCategoria as the caller passed it.
    if (!Pcategoria.isEmpty()) {
        const QString descricao = descricaoCategoria(Pcategoria.at(0));
        if (!descricao.isEmpty())
            PDescCategoria = descricao;
    }
}

// Each note type builds its own statement, but all return the same two columns, CATEGORIA and
// VALORPRODUTO, so one loop can add up the values by category and tax each sum at that category's
// rate. The result is not rounded.
void TdmFuncoesGerais::CalcularIrPecas_PorTotal(const QString& PEmpresa, const QString& PTipoNota, const QString& PTipoServicoS,
                                                const QString& PSomaICMSRetido, const QString& POrgaoPublico, int PIdentificador,
                                                int PCliente, double& PValorIrItem)
{
    // Two companies are in play: PEmpresa is used to find the item's category, while the document
    // itself is looked up by the session's company and branch.
    const QString empresaItem = functions::codigoSQL(PEmpresa);
    const QString empresa = QString::number(session().Empresa()), revenda = QString::number(session().Revenda());
    const QString identificador = QString::number(PIdentificador);
    const bool somaRetido = PSomaICMSRetido == u"S" && POrgaoPublico == u"S";
    QString sql;
    if (PTipoNota == u"O") {
        // PIdentificador is the NRO_OS here. Quantity times unit price is increased by the charges
        // and IPI and reduced by both discounts; parts in situation 'B' are left out. ORDER BY 1
        // sorts by category, so that the loop below meets each category as one run.
        sql = QStringLiteral("SELECT ") + categoriaIRSQL(empresaItem, QStringLiteral("PECAOS.ITEM_ESTOQUE")) +
              QStringLiteral(" AS CATEGORIA, PECAOS.QUANTIDADE * PECAOS.VAL_UNITARIO + ") +
              QStringList{zeroSeNulo(QStringLiteral("PECAOS.VAL_FRETE")), zeroSeNulo(QStringLiteral("PECAOS.VAL_SEGURO")),
                          zeroSeNulo(QStringLiteral("PECAOS.VAL_EMBALAGEM")), zeroSeNulo(QStringLiteral("PECAOS.VAL_ENCARGOS_FINANCEIROS"))}
                  .join(QStringLiteral(" + ")) +
              (somaRetido ? QStringLiteral(" + ") + zeroSeNulo(QStringLiteral("PECAOS.VALOR_ICMS_RETIDO")) : QString()) +
              QStringLiteral(" + ") + zeroSeNulo(QStringLiteral("PECAOS.VAL_IPI")) + QStringLiteral(" - ") +
              zeroSeNulo(QStringLiteral("PECAOS.VAL_ICMS_COMO_DESCONTO")) + QStringLiteral(" - ") +
              zeroSeNulo(QStringLiteral("PECAOS.VAL_DESCONTO")) +
              QStringLiteral(" AS VALORPRODUTO FROM OFI_PECA_OS PECAOS"
                             " INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = PECAOS.EMPRESA AND PIE.ITEM_ESTOQUE = PECAOS.ITEM_ESTOQUE"
                             " INNER JOIN OFI_SOLICITACAO SOL ON SOL.EMPRESA = PECAOS.EMPRESA AND SOL.REVENDA = PECAOS.REVENDA"
                             " AND SOL.CONTATO = PECAOS.CONTATO AND SOL.NRO_SOLICITACAO = PECAOS.NRO_SOLICITACAO"
                             " WHERE PECAOS.EMPRESA = ") +
              empresa + QStringLiteral(" AND PECAOS.REVENDA = ") + revenda + QStringLiteral(" AND PECAOS.NRO_OS = ") + identificador +
              QStringLiteral(" AND PECAOS.SITUACAO <> 'B' AND SOL.TIPO_SERVICO_OS = ") + QuotedStr(PTipoServicoS) +
              QStringLiteral(" ORDER BY 1");
    } else if (PTipoNota == u"B") {
        // PIdentificador is the ATENDE_BALCAO here. The line value starts from the stored
        // VAL_TOTAL instead of quantity times price, and the only deduction is the ICMS given as a
        // discount.
        sql = QStringLiteral("SELECT ") + categoriaIRSQL(empresaItem, QStringLiteral("PECABALCAO.ITEM_ESTOQUE")) +
              QStringLiteral(" AS CATEGORIA, ") +
              QStringList{zeroSeNulo(QStringLiteral("PECABALCAO.VAL_TOTAL")), zeroSeNulo(QStringLiteral("PECABALCAO.VAL_IPI")),
                          zeroSeNulo(QStringLiteral("PECABALCAO.VAL_FRETE")), zeroSeNulo(QStringLiteral("PECABALCAO.VAL_SEGURO")),
                          zeroSeNulo(QStringLiteral("PECABALCAO.VAL_EMBALAGEM")),
                          zeroSeNulo(QStringLiteral("PECABALCAO.VAL_ENCARGOS_FINANCEIROS"))}
                  .join(QStringLiteral(" + ")) +
              (somaRetido ? QStringLiteral(" + ") + zeroSeNulo(QStringLiteral("PECABALCAO.VALOR_ICMS_RETIDO")) : QString()) +
              QStringLiteral(" - ") + zeroSeNulo(QStringLiteral("PECABALCAO.VAL_ICMS_COMO_DESCONTO")) +
              QStringLiteral(" AS VALORPRODUTO FROM PEC_PECA_BALCAO PECABALCAO"
                             " INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = PECABALCAO.EMPRESA"
                             " AND PIE.ITEM_ESTOQUE = PECABALCAO.ITEM_ESTOQUE"
                             " WHERE PECABALCAO.EMPRESA = ") +
              empresa + QStringLiteral(" AND PECABALCAO.REVENDA = ") + revenda + QStringLiteral(" AND PECABALCAO.ATENDE_BALCAO = ") +
              identificador + QStringLiteral(" ORDER BY 1");
    } else if (PTipoNota == u"R") {
        // PIdentificador is the CONTATO here, and the value is quantity times price alone. Rows
        // come in item order, so a category may appear in several runs; as the tax is proportional
        // and unrounded, taxing the runs separately gives the same total, at the cost of more rate
        // lookups.
        sql = QStringLiteral("SELECT ") + categoriaIRSQL(empresaItem, QStringLiteral("PS.ITEM_ESTOQUE")) +
              QStringLiteral(" AS CATEGORIA, PS.QUANTIDADE * PS.VAL_UNITARIO AS VALORPRODUTO FROM OFI_PECA_SOLICITADA PS"
                             " INNER JOIN OFI_SOLICITACAO SOL ON SOL.EMPRESA = PS.EMPRESA AND SOL.REVENDA = PS.REVENDA"
                             " AND SOL.CONTATO = PS.CONTATO AND SOL.NRO_SOLICITACAO = PS.NRO_SOLICITACAO"
                             " WHERE SOL.EMPRESA = ") +
              empresa + QStringLiteral(" AND SOL.REVENDA = ") + revenda + QStringLiteral(" AND SOL.CONTATO = ") + identificador +
              QStringLiteral(" AND SOL.TIPO_SERVICO_OS = ") + QuotedStr(PTipoServicoS) + QStringLiteral(" ORDER BY PS.ITEM_ESTOQUE");
    }

    double total = 0, valorCategoria = 0;
    QString categoria;
    if (!sql.isEmpty()) {
        cdsAux.Close();
        cdsAux.CommandText = sql;
        cdsAux.Open();
        for (cdsAux.First(); !cdsAux.Eof(); cdsAux.Next()) {
            const QString daLinha = cdsAux.FieldByName(QStringLiteral("CATEGORIA")).AsString();
            const double valor = cdsAux.FieldByName(QStringLiteral("VALORPRODUTO")).AsFloat();
            // A change of category closes the run before it. With P 100, P 50 and L 200, and rates
            // of 1.2% and 0.24%, reaching L adds 1.80 to the total, and 0.48 follows after the
            // loop. The test for an empty category keeps the first row from closing a run that
            // never began. BuscaAliquotaIR is called while cdsAux is still being read, so it must
            // not use that dataset.
            if (daLinha != categoria && !categoria.isEmpty()) {
                total += valorCategoria * BuscaAliquotaIR(PCliente, categoria) / 100;
                categoria = daLinha;
                valorCategoria = valor;
            } else {
                categoria = daLinha;
                valorCategoria += valor;
            }
        }
        cdsAux.Close();
    }
    // The last run has no following row to close it, so it is taxed here. With no rows, or a note
    // type other than O, B or R, PValorIrItem keeps the caller's value, which must therefore be
    // set beforehand.
    if (valorCategoria > 0)
        PValorIrItem = total + valorCategoria * BuscaAliquotaIR(PCliente, categoria) / 100;
}
