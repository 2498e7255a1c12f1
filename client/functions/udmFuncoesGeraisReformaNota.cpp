// What the reform's tax row of an item is made from besides the web API: the
// referenced invoice's own rows (returns, transfer entries, adjustment notes),
// scaled to the quantity, and the state, municipality and category of the
// client the API is asked for.
#include "client/functions/udmFuncoesGerais.h"

#include "client/functions/uMovimentoImpostosAPI.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace {

// The tax columns of a referenced invoice's row that the copy reads.
const char* const kColunasImpostosReferencia[] = {
    "CST_CBSIBS",      "COD_CLASSIF_CBSIBS", "CST_IS",           "COD_CLASSIF_IS",      "BASE_CBSIBS",        "ALIQ_IBS_MUNICIPAL",
    "VAL_IBS_MUNICIPAL", "ALIQ_IBS_ESTADUAL", "VAL_IBS_ESTADUAL", "ALIQ_CBS",           "VAL_CBS",            "VAL_IBS_ISENTO",
    "VAL_CBS_ISENTO",  "BASE_IS",            "ALIQ_IS",          "VAL_IS",              "REDALIQ_CBS",        "REDALIQ_IBS_MUN",
    "REDALIQ_IBS_EST", "PDIFCBS",            "VDIFCBS",          "PDIFIBSUF",           "VDIFIBSUF",          "PDIFIBSMUN",
    "VDIFIBSMUN",      "PALIQEFET_CBS",      "PALIQEFET_IBS_UF", "PALIQEFET_IBS_MUN",   "CST_REG",            "CLASSTRIB_REG",
    "ALIQIBSUF_REG",   "VAL_TRIBIBSUF_REG",  "ALIQIBSMUN_REG",   "VAL_TRIBIBSMUN_REG",  "ALIQCBS_REG",        "VAL_TRIBCBS_REG",
    "ALIQIBSUF_GOV",   "VAL_TRIBIBSUF_GOV",  "ALIQIBSMUN_GOV",   "VAL_TRIBIBSMUN_GOV",  "ALIQCBS_GOV",        "VAL_TRIBCBS_GOV",
    "ID_CST_IS",       "ID_CST_IBSCBS",      "ID_CST_REGULAR",   "ID_REFERENCIA_CST",   "VAL_VITEM_REF_TRIB", "COD_CLASSIF_PRESUMIDO",
    "BASE_CRED_PRESUMIDO", "PERC_CRED_PRES_IBS", "VALOR_CRED_PRES_IBS", "PERC_CRED_PRES_CBS", "VALOR_CRED_PRES_CBS", "VAL_CBSESTCRED",
    "VAL_IBSESTCRED"};

// Builds the join condition over the six columns that identify an invoice. For FMI and FMC it
// starts "FMI.EMPRESA = FMC.EMPRESA". The aliases are pasted in as they are, so they must be the
// ones used in the query.
QString referenciaChave(const QString& a, const QString& b)
{
    return QStringLiteral("%1.EMPRESA = %2.EMPRESA and %1.REVENDA = %2.REVENDA and %1.NUMERO_NOTA_FISCAL = %2.NUMERO_NOTA_FISCAL"
                          " and %1.SERIE_NOTA_FISCAL = %2.SERIE_NOTA_FISCAL and %1.TIPO_TRANSACAO = %2.TIPO_TRANSACAO"
                          " and %1.CONTADOR = %2.CONTADOR")
        .arg(a, b);
}

}  // namespace

// Fills r from the tax row stored for an item of the referenced invoice. An empty key or no
// matching row returns false with r untouched. Groups that the row lacks are skipped, not reset,
// so r should arrive freshly initialised.
bool TdmFuncoesGerais::CopiaImpostosNotaReferenciada(const QString& sPfChave, const QString& sPfCodigoItem, double dPfQuantidade,
                                                     const QString& sPfOrigem, int iPfEmpresaOrig, int iPfRevendaOrig,
                                                     TResponse_GeraMovimentoImpostos& r)
{
    if (sPfChave.isEmpty())
        return false;
    // Stock items and services are compared by number, free descriptions and vehicles by text. A
    // code such as "ABC" becomes 0 in the numeric comparisons, which keeps the SQL valid while the
    // text comparison can still match it.
    bool numerico = false;
    const qint64 codigo = sPfCodigoItem.trimmed().toLongLong(&numerico);
    const QString codigoNumero = QString::number(numerico ? codigo : 0);
    // Without an item code the joins are not narrowed to an item, and the first row the query
    // returns is the one copied.
    const bool filtra = !sPfCodigoItem.isEmpty();
    const auto filtro = [filtra](const QString& condicao) { return filtra ? QStringLiteral(" and ") + condicao : QString(); };

    // A tax column can be read further down only if it is in kColunasImpostosReferencia, so a new
    // field needs an entry there as well as its assignment. The result columns lose the IMP
    // prefix, which is why the reads use bare names.
    QStringList colunas;
    for (const char* c : kColunasImpostosReferencia)
        colunas << QStringLiteral("IMP.") + QLatin1String(c);
    cdsAux2.Close();
    // The invoice header is joined loosely to its item, service, free description and vehicle
    // rows, and the tax row is then tied to whichever of them supplies the order number. Origin
    // "V" puts the item code on the vehicle join; another origin puts it on the free description.
    // The inner join drops lines without a tax row or with neither CST filled. Vehicles supply no
    // quantity, so theirs falls back to 1.
    cdsAux2.CommandText =
        QStringLiteral("select coalesce(FMI.QUANTIDADE, FMS.QUANTIDADE, FMDL.QUANTIDADE, 1) QTD_NA_REFERENCIADA,"
                       " FMC.TIPO_ENTIDADE_GOVERNO, FMC.EH_SUFRAMA, FMC.EH_ORGAO_PUBLICO, FMC.EH_ZONA_FRANCA, FMC.TIPO_OPERACAO_GOVERNO,"
                       " FMC.PCT_REDUCAO_GOVERNO, FMC.SERVIDOR_PUBLICO, ") +
        colunas.join(QStringLiteral(", ")) + QStringLiteral(" from FAT_MOVIMENTO_CAPA FMC left join FAT_MOVIMENTO_ITEM FMI on (") +
        referenciaChave(QStringLiteral("FMI"), QStringLiteral("FMC")) + filtro(QStringLiteral("FMI.ITEM_ESTOQUE = ") + codigoNumero) +
        QStringLiteral(") left join FAT_MOVIMENTO_SERVICO FMS on (") + referenciaChave(QStringLiteral("FMS"), QStringLiteral("FMC")) +
        filtro(QStringLiteral("FMS.SERVICO = ") + codigoNumero) + QStringLiteral(") left join FAT_MOVIMENTO_DESC_LIVRE FMDL on (") +
        referenciaChave(QStringLiteral("FMDL"), QStringLiteral("FMC")) +
        (sPfOrigem == u"V" ? QString() : filtro(QStringLiteral("FMDL.CODIGO_ITEM = ") + QuotedStr(sPfCodigoItem))) +
        QStringLiteral(") left join FAT_MOVIMENTO_VEICULO FMV on (") + referenciaChave(QStringLiteral("FMV"), QStringLiteral("FMC")) +
        (sPfOrigem == u"V" ? filtro(QStringLiteral("FMV.VEICULO = ") + QuotedStr(sPfCodigoItem)) : QString()) +
        QStringLiteral(") inner join FAT_MOVIMENTO_IMPOSTOS IMP on (") + referenciaChave(QStringLiteral("IMP"), QStringLiteral("FMC")) +
        QStringLiteral(" and coalesce(IMP.ORDEM_VEICULO, IMP.ORDEM_ITEM, IMP.ORDEM_SERVICO, IMP.ORDEM_DESC_LIVRE) ="
                       " coalesce(FMV.ORDEM, FMI.ORDEM, FMS.ORDEM, FMDL.ORDEM)"
                       " and (IMP.CST_CBSIBS is not null or IMP.CST_IS is not null))"
                       " where FMC.NFE_CHAVE_ACESSO = ") +
        QuotedStr(sPfChave) + QStringLiteral(" and FMC.EMPRESA = ") + QString::number(iPfEmpresaOrig) +
        QStringLiteral(" and FMC.REVENDA = ") + QString::number(iPfRevendaOrig);
    // cdsAux2 is shared by the module and stays open until the last field has been copied, so
    // nothing called in between may reuse it.
    cdsAux2.Open();
    if (cdsAux2.IsEmpty()) {
        cdsAux2.Close();
        return false;
    }
    // These helpers read the current row, which is the first, and work only while the dataset is
    // open. Only a capital "S" counts as yes.
    const TClientDataSet& ds = cdsAux2;
    const auto real = [&ds](const char* c) { return ds.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    const auto inteiro = [&ds](const char* c) { return ds.FieldByName(QString::fromLatin1(c)).AsInteger(); };
    const auto nulo = [&ds](const char* c) { return ds.FieldByName(QString::fromLatin1(c)).IsNull(); };
    const auto sim = [&ds](const char* c) { return ds.FieldByName(QString::fromLatin1(c)).AsString() == u"S"; };

    const double referenciada = real("QTD_NA_REFERENCIADA");
    // The share of the original line that is being moved: 2 out of 5 gives 0.4, so a CBS/IBS base
    // of 1000 becomes 400. A stored quantity of 0 gives a factor of 1, which avoids the division
    // and copies the amounts whole.
    const double fator = referenciada != 0 ? dPfQuantidade / referenciada : 1;

    r.VItemRefTrib = real("VAL_VITEM_REF_TRIB");
    // A null CST here means that the row was found through its IS group alone, so the CBS/IBS
    // fields of r keep their initial values.
    if (!nulo("CST_CBSIBS")) {
        r.CstCbsIbs = inteiro("CST_CBSIBS");
        r.CodClassifIbsCbs = inteiro("COD_CLASSIF_CBSIBS");
        r.IdCstIbsCbs = inteiro("ID_CST_IBSCBS");
        r.AliquotaIbsMunicipal = real("ALIQ_IBS_MUNICIPAL");
        r.AliquotaIbsEstadual = real("ALIQ_IBS_ESTADUAL");
        r.AliquotaCbs = real("ALIQ_CBS");
        r.ReducaoAliquotaCbs = real("REDALIQ_CBS");
        r.ReducaoAliquotaIbsMun = real("REDALIQ_IBS_MUN");
        r.ReducaoAliquotaIbsEst = real("REDALIQ_IBS_EST");
        r.DiferimentoCbs = real("PDIFCBS");
        r.DiferimentoIbsEstadual = real("PDIFIBSUF");
        r.DiferimentoIbsMunicipal = real("PDIFIBSMUN");
        r.AliquotaEfetivaCbs = real("PALIQEFET_CBS");
        r.AliquotaEfetivaIbsEstadual = real("PALIQEFET_IBS_UF");
        r.AliquotaEfetivaIbsMunicipal = real("PALIQEFET_IBS_MUN");
        // Amounts follow the quantity returned; rates do not.
        r.BaseCbsIbs = real("BASE_CBSIBS") * fator;
        r.ValorIbsMunicipal = real("VAL_IBS_MUNICIPAL") * fator;
        r.ValorIbsEstadual = real("VAL_IBS_ESTADUAL") * fator;
        r.ValorCbs = real("VAL_CBS") * fator;
        r.ValorIbsIsento = real("VAL_IBS_ISENTO") * fator;
        r.ValorCbsIsento = real("VAL_CBS_ISENTO") * fator;
        r.ValorDiferimentoCbs = real("VDIFCBS") * fator;
        r.ValorDiferimentoIbsEstadual = real("VDIFIBSUF") * fator;
        r.ValorDiferimentoIbsMunicipal = real("VDIFIBSMUN") * fator;
    }
    // The CST decides whether the group exists, and the flag passes that on to whoever reads r,
    // because zeros alone could not tell a missing group from an untaxed one.
    r.EhNullGrupoIs = nulo("CST_IS");
    if (!r.EhNullGrupoIs) {
        r.CstIs = inteiro("CST_IS");
        r.CodClassTribIs = inteiro("COD_CLASSIF_IS");
        r.IdCstIs = inteiro("ID_CST_IS");
        r.BaseIs = real("BASE_IS");
        r.AliquotaIs = real("ALIQ_IS");
        r.ValorIs = real("VAL_IS");
    }
    // Tested on its own CST, independently of the two groups above, with its own flag.
    r.EhNullGrupoRegular = nulo("CST_REG");
    if (!r.EhNullGrupoRegular) {
        r.CstReg = inteiro("CST_REG");
        r.ClassifTribReg = inteiro("CLASSTRIB_REG");
        r.IdCstIbsCbsReg = inteiro("ID_CST_REGULAR");
        r.AliquotaIbsUfReg = real("ALIQIBSUF_REG");
        r.TribIbsUfReg = real("VAL_TRIBIBSUF_REG");
        r.AliquotaIbsMunReg = real("ALIQIBSMUN_REG");
        r.TribIbsMunReg = real("VAL_TRIBIBSMUN_REG");
        r.AliquotaCbsReg = real("ALIQCBS_REG");
        r.TribCbsReg = real("VAL_TRIBCBS_REG");
    }
    // The government group has no CST to test, so one filled rate of the three is enough, and a
    // rate of 0 still counts as filled. The rates come from the tax row but the entity data from
    // the invoice header; without a rate the header's marks are not copied either.
    if (!nulo("ALIQIBSUF_GOV") || !nulo("ALIQIBSMUN_GOV") || !nulo("ALIQCBS_GOV")) {
        r.AliquotaIbsUfGov = real("ALIQIBSUF_GOV");
        r.TribIbsUfGov = real("VAL_TRIBIBSUF_GOV");
        r.AliquotaIbsMunGov = real("ALIQIBSMUN_GOV");
        r.TribIbsMunGov = real("VAL_TRIBIBSMUN_GOV");
        r.AliquotaCbsGov = real("ALIQCBS_GOV");
        r.TribCbsGov = real("VAL_TRIBCBS_GOV");
        r.EhSuframa = sim("EH_SUFRAMA");
        r.EhOrgaoPublico = sim("EH_ORGAO_PUBLICO");
        r.EhZonaFranca = sim("EH_ZONA_FRANCA");
        r.ServidorPublico = inteiro("SERVIDOR_PUBLICO");
        r.TipoEnteGov = inteiro("TIPO_ENTIDADE_GOVERNO");
        r.TipoOperGov = inteiro("TIPO_OPERACAO_GOVERNO");
        r.PercentualRedutorGov = real("PCT_REDUCAO_GOVERNO");
    }
    // Copied only when filled, so that a null does not replace the value already in r.
    if (!nulo("ID_REFERENCIA_CST"))
        r.IdReferenciaCst = ds.FieldByName(QStringLiteral("ID_REFERENCIA_CST")).AsString();
    // Unlike the groups above, the credit percentages and amounts are assigned without a null test
    // and so always replace what r held.
    r.PercentualCredPresIbs = real("PERC_CRED_PRES_IBS");
    r.PercentualCredPresCbs = real("PERC_CRED_PRES_CBS");
    r.BaseCalculoCredPresumido = real("BASE_CRED_PRESUMIDO");
    r.ValorCredPresIbs = real("VALOR_CRED_PRES_IBS");
    r.ValorCredPresCbs = real("VALOR_CRED_PRES_CBS");
    r.ValorEstCredIbs = real("VAL_IBSESTCRED");
    r.ValorEstCredCbs = real("VAL_CBSESTCRED");
    if (!nulo("COD_CLASSIF_PRESUMIDO"))
        r.CodClassifPresumido = inteiro("COD_CLASSIF_PRESUMIDO");
    // ds is only a reference to cdsAux2, so this must come after the last read.
    cdsAux2.Close();
    return true;
}

// ---- the client's address ------------------------------------------------------------------

void TdmFuncoesGerais::enderecoNumeradoReforma(int iPfCliente, int iPfNroEndereco, int iPfEmpresaDest, int iPfRevendaDest, int iPfContato,
                                               QString& sPfUf, QString& sPfMunicipio, int& iPfCategoria)
{
    // Works on copies, because the cash desk may replace both client and address number. A
    // positive number is used as given; zero or less means that the address has to be found
    // through the contact. The output arguments change only if the final client exists.
    int cliente = iPfCliente;
    int numero = iPfNroEndereco;
    if (numero <= 0) {
        // The cash desk's invoice client and address of the contact.
        sdsAux.Close();
        // The parts address (PEC) is preferred, and the SER one is used only when the first is
        // null.
        sdsAux.CommandText = QStringLiteral("select CLIENTE_EMISSAO_NF, coalesce(END_CLIENTE_EMISSAO_NF_PEC, END_CLIENTE_EMISSAO_NF_SER)"
                                            " NRO_ENDERECO from FAT_FRENTE_CAIXA where EMPRESA = ") +
                             QString::number(iPfEmpresaDest) + QStringLiteral(" and REVENDA = ") + QString::number(iPfRevendaDest) +
                             QStringLiteral(" and CONTATO = ") + QString::number(iPfContato);
        sdsAux.Open();
        if (!sdsAux.IsEmpty()) {
            // The invoice client may be null while an address number is present; the client passed
            // in is then kept. Address numbers belong to a client, so the two have to be settled
            // together before the next query.
            if (!sdsAux.FieldByName(QStringLiteral("CLIENTE_EMISSAO_NF")).IsNull())
                cliente = sdsAux.FieldByName(QStringLiteral("CLIENTE_EMISSAO_NF")).AsInteger();
            numero = sdsAux.FieldByName(QStringLiteral("NRO_ENDERECO")).AsInteger();
        }
        sdsAux.Close();
    }
    sdsAux.Close();
    // Left joins keep the client's row even without an address or a known CEP. With number 0, for
    // example, the category is normally still filled while state and municipality have no source,
    // and the caller tests for that empty state. The state comes from the CEP table, not from the
    // address row.
    sdsAux.CommandText = QStringLiteral("select FC.CATEGORIA, CEP.COD_MUNICIPIO, CEP.UF from FAT_CLIENTE FC"
                                        " left join FAT_CLIENTE_ENDERECO FCE on (FCE.CLIENTE = FC.CLIENTE and FCE.NRO_ENDERECO = ") +
                         QString::number(numero) +
                         QStringLiteral(") left join FAT_CEP CEP on (CEP.CEP = FCE.CEP) where FC.CLIENTE = ") + QString::number(cliente);
    sdsAux.Open();
    if (!sdsAux.IsEmpty()) {
        iPfCategoria = sdsAux.FieldByName(QStringLiteral("CATEGORIA")).AsInteger();
        sPfMunicipio = sdsAux.FieldByName(QStringLiteral("COD_MUNICIPIO")).AsString();
        sPfUf = sdsAux.FieldByName(QStringLiteral("UF")).AsString();
    }
    sdsAux.Close();
}

// Reads the address held on the client's own record. ENDERECO_MALA = 2 selects the billing
// address; other values, null included, select the delivery address. The state comes from the
// client and the municipality from the CEP, so an unknown CEP leaves the municipality without a
// value but not the state.
void TdmFuncoesGerais::enderecoMalaReforma(int iPfCliente, QString& sPfUf, QString& sPfMunicipio, int& iPfCategoria)
{
    sdsAux.Close();
    sdsAux.CommandText =
        QStringLiteral("select FC.CATEGORIA, case when FC.ENDERECO_MALA = 2 then FC.UF_COBRANCA else FC.UF_ENTREGA end UF,"
                       " CEP.COD_MUNICIPIO from FAT_CLIENTE FC left join FAT_CEP CEP on (CEP.CEP ="
                       " case when FC.ENDERECO_MALA = 2 then FC.CEP_COBRANCA else FC.CEP_ENTREGA end) where FC.CLIENTE = ") +
        QString::number(iPfCliente);
    sdsAux.Open();
    // An unknown client leaves the three outputs as they were.
    if (!sdsAux.IsEmpty()) {
        iPfCategoria = sdsAux.FieldByName(QStringLiteral("CATEGORIA")).AsInteger();
        sPfUf = sdsAux.FieldByName(QStringLiteral("UF")).AsString();
        sPfMunicipio = sdsAux.FieldByName(QStringLiteral("COD_MUNICIPIO")).AsString();
    }
    sdsAux.Close();
}

// Decides whose address counts for the tax. A delivery client recorded for the contact comes
// first; otherwise it is the client passed in, through the cash desk if the branch allows it.
// iPfClienteEntrega returns that choice and is not changed when the cash desk names another
// invoice client.
void TdmFuncoesGerais::RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest, int iPfRevendaDest, int iPfContato,
                                                          QString& sPfUf, QString& sPfMunicipio, int& iPfCategoriaCliente,
                                                          int& iPfClienteEntrega)
{
    // State and municipality are cleared but the category is not, so the caller must give it a
    // starting value in case no client row is found.
    sPfUf.clear();
    sPfMunicipio.clear();
    int numeroEntrega = 0;
    iPfClienteEntrega = 0;
    sdsAux.Close();
    sdsAux.CommandText = QStringLiteral("select COD_LOCAL_ENTREGA, NRO_ENDERECO_CLI_ENTREGA from FAT_DADO_ADICIONAL where EMPRESA = ") +
                         QString::number(iPfEmpresaDest) + QStringLiteral(" and REVENDA = ") + QString::number(iPfRevendaDest) +
                         QStringLiteral(" and CONTATO = ") + QString::number(iPfContato) +
                         QStringLiteral(" and COD_LOCAL_ENTREGA is not null");
    sdsAux.Open();
    if (!sdsAux.IsEmpty()) {
        iPfClienteEntrega = sdsAux.FieldByName(QStringLiteral("COD_LOCAL_ENTREGA")).AsInteger();
        numeroEntrega = sdsAux.FieldByName(QStringLiteral("NRO_ENDERECO_CLI_ENTREGA")).AsInteger();
    }
    // Both values are already in variables, and the dataset has to be free because the two address
    // helpers run their own queries on it.
    sdsAux.Close();

    // Covers both a contact without a delivery record and one whose delivery client is 0.
    if (iPfClienteEntrega <= 0) {
        iPfClienteEntrega = iPfCodigoCliente;
        // The branch setting decides whether the invoice address may differ from the client's own.
        // Anything but "S", an empty result included, means the client's record is used.
        const QString permite = conexao().ExecutaSQLString(
            QStringLiteral("select PERMITE_ALTERAR_ENDERECO_NF from GER_REVENDA where EMPRESA = ") + QString::number(iPfEmpresaDest) +
            QStringLiteral(" and REVENDA = ") + QString::number(iPfRevendaDest));
        if (permite == u"S") {
            // The 0 as address number is what sends the helper to the cash desk's data.
            enderecoNumeradoReforma(iPfClienteEntrega, 0, iPfEmpresaDest, iPfRevendaDest, iPfContato, sPfUf, sPfMunicipio,
                                    iPfCategoriaCliente);
            // An empty state shows that no usable numbered address was found. The fallback then
            // reads the original client, and its category replaces one taken from the cash desk's
            // invoice client.
            if (sPfUf.isEmpty())
                enderecoMalaReforma(iPfClienteEntrega, sPfUf, sPfMunicipio, iPfCategoriaCliente);
        } else {
            enderecoMalaReforma(iPfClienteEntrega, sPfUf, sPfMunicipio, iPfCategoriaCliente);
        }
    } else if (numeroEntrega > 0) {
        enderecoNumeradoReforma(iPfClienteEntrega, numeroEntrega, iPfEmpresaDest, iPfRevendaDest, iPfContato, sPfUf, sPfMunicipio,
                                iPfCategoriaCliente);
    } else {
        // A delivery client without an address number is resolved from its own record, and the
        // branch setting plays no part.
        enderecoMalaReforma(iPfClienteEntrega, sPfUf, sPfMunicipio, iPfCategoriaCliente);
    }
}
