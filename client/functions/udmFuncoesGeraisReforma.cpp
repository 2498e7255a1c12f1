// The consumption-tax reform (CBS, IBS, IS) of one invoice: whether it applies
// to the dealership, the tax row of each item (asked of the web API, or copied
// from the referenced invoice's rows and scaled to the quantity) and the
// header's totals. The caller owns the transaction; a failure while writing
// rolls it back.
#include "client/functions/udmFuncoesGerais.h"

#include "client/functions/uMovimentoImpostosAPI.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace {

// The SQL keyword, joined into statements without quotes. It is also what RetornaIndBemMovelUsado
// answers for "no indicator", so it travels as ordinary text until a statement is built.
const QString kNulo = QStringLiteral("null");

// Writes a number for an SQL statement with two decimals, 1234.5 becoming "1234.50". It follows
// the global decimal separator, so the caller must have set "." first: with a comma, "1234,50"
// would read as two values in a list.
QString reformaValor2(double v)
{
    return FormatFloat(QStringLiteral("0.00"), v);
}

// "0.00" (or the mask given) when above 0, else null.
QString reformaPositivo(double v, const QString& mascara = QStringLiteral("0.00"))
{
    // The test is on the value before rounding: 0 and negatives give null, but 0.004 is above 0
    // and gives "0.00".
    return v > 0 ? FormatFloat(mascara, v) : kNulo;
}

// An id below 1 counts as not informed: 0 and -1 give null, 7 gives "7".
QString reformaId(int v)
{
    return v < 1 ? kNulo : QString::number(v);
}

// Empty text becomes the bare keyword null, not a quoted empty string. Other text goes through
// QuotedStr, which also doubles any apostrophe inside it.
QString reformaTextoOuNulo(const QString& v)
{
    return v.isEmpty() ? kNulo : QuotedStr(v);
}

QString reformaTexto(const TClientDataSet& ds, const char* campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString();
}

double reformaReal(const TClientDataSet& ds, const char* campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

// Reads through a large integer and returns bare digits, ready to be joined into a statement
// without quotes.
QString reformaInteiro(const TClientDataSet& ds, const char* campo)
{
    return QString::number(ds.FieldByName(QString::fromLatin1(campo)).AsLargeInt());
}

// The order column of the item's origin.
QString reformaColunaOrdem(const QString& origem)
{
    // The mapping must stay equal to the one in InsereLinhaMovimentoImpostos: that method fills
    // the order column of the origin, and AtualizaValoresGovernoNota finds the row again through
    // the column named here. Parts origins "B" and "P" share ORDEM_ITEM.
    if (origem == u"B" || origem == u"P")
        return QStringLiteral("ORDEM_ITEM");
    if (origem == u"S")
        return QStringLiteral("ORDEM_SERVICO");
    if (origem == u"D")
        return QStringLiteral("ORDEM_DESC_LIVRE");
    if (origem == u"V")
        return QStringLiteral("ORDEM_VEICULO");
    // Stopping here keeps an UPDATE from being built without a valid order column.
    // InsereMovimentoImpostos catches the exception and rolls back.
    throw EConvertError(QStringLiteral("Origem da tabela de impostos inválida: '%1'.").arg(origem));
}

// The invoice key of an item row as an SQL condition on table columns.
QString reformaChaveNota(const TClientDataSet& row)
{
    // The text opens with " where" and ends after the last value, so a caller narrows it by
    // appending " and ...". The numbers go in bare and the series and transaction type quoted.
    return QStringLiteral(" where EMPRESA = ") + reformaInteiro(row, "EMPRESA") + QStringLiteral(" and REVENDA = ") +
           reformaInteiro(row, "REVENDA") + QStringLiteral(" and NUMERO_NOTA_FISCAL = ") + reformaInteiro(row, "NUMERO_NOTA_FISCAL") +
           QStringLiteral(" and SERIE_NOTA_FISCAL = ") + QuotedStr(reformaTexto(row, "SERIE_NOTA_FISCAL")) +
           QStringLiteral(" and TIPO_TRANSACAO = ") + QuotedStr(reformaTexto(row, "TIPO_TRANSACAO")) + QStringLiteral(" and CONTADOR = ") +
           reformaInteiro(row, "CONTADOR");
}

// An API answer that did not compute: empty or an error text.
bool reformaRespostaFalhou(const QString& resposta)
{
    // The answer is plain text either way, so failure is recognised by its wording, anywhere in
    // the text and with exact case. This has to be asked before the text is handed to
    // AssignFromJSON.
    return resposta.isEmpty() || resposta.contains(QStringLiteral("Erro:")) ||
           resposta.contains(QStringLiteral("Nenhuma referência encontrada"));
}

}  // namespace

// ---- whether the reform applies -------------------------------------------------------

bool TdmFuncoesGerais::RegimePermiteReforma(const QString& sPfSimples, const QString& sPfLucroPresumido, int iPfRegime)
{
    // One of the three conditions is enough and spares the query. A simples flag that is not "N",
    // empty included, decides nothing by itself: LUCRO_PRESUMIDO "S" or regime 3 can still allow
    // the reform.
    if (sPfSimples == u"N" || sPfLucroPresumido == u"S" || iPfRegime == 3)
        return true;
    // For the remaining dealerships the reform is opt-in: only a parameter row with exactly "S"
    // allows it. A missing row, another value or a failed query all mean no.
    try {
        sdsAux2.Close();
        sdsAux2.CommandText = QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = 'ENVIA_CBSIBSIS_SIMPLES_NACIONA'"
                                             " and NIVEL = 'R' and EMPRESA = ") +
                              QString::number(session().Empresa()) + QStringLiteral(" and REVENDA = ") +
                              QString::number(session().Revenda());
        sdsAux2.Open();
        const bool envia = !sdsAux2.IsEmpty() && sdsAux2.FieldByName(QStringLiteral("VALOR")).AsString() == u"S";
        sdsAux2.Close();
        return envia;
    } catch (const Exception&) {
        sdsAux2.Close();
        return false;
    }
}

// Answers for the session's company and dealership in two steps: the tax regime must permit the
// reform, then the processing date must have reached the start date configured for the
// environment. It uses sdsAux as scratch, so a result the caller had open there is lost.
bool TdmFuncoesGerais::ConsiderarReformaTributaria2025()
{
    const QString empresa = QString::number(session().Empresa());
    const QString revenda = QString::number(session().Revenda());
    int ambiente = 0;
    sdsAux.Close();
    sdsAux.CommandText =
        QStringLiteral("select R.NFE_AMBIENTE, R.CLIENTE, R.LUCRO_PRESUMIDO, R.COD_REGIME_TRIBUTARIO, C.ENQUADRADO_NO_SIMPLES"
                       "  from GER_REVENDA R left join FAT_CLIENTE C on (C.CLIENTE = R.CLIENTE)"
                       " where R.EMPRESA = ") +
        empresa + QStringLiteral(" and R.REVENDA = ") + revenda;
    sdsAux.Open();
    if (!sdsAux.IsEmpty()) {
        // The fields are copied into locals because the dataset is closed before they are used.
        const QString simples = sdsAux.FieldByName(QStringLiteral("ENQUADRADO_NO_SIMPLES")).AsString();
        const QString presumido = sdsAux.FieldByName(QStringLiteral("LUCRO_PRESUMIDO")).AsString();
        const int regime = sdsAux.FieldByName(QStringLiteral("COD_REGIME_TRIBUTARIO")).AsInteger();
        const TField& campoAmbiente = sdsAux.FieldByName(QStringLiteral("NFE_AMBIENTE"));
        // 0 stands for no value, 1 for production and 2 for any other number. Further down only 1
        // is told apart, so 0 and 2 both read the REFORMA_HOM parameters.
        ambiente = campoAmbiente.IsNull() ? 0 : (campoAmbiente.AsInteger() == 1 ? 1 : 2);
        sdsAux.Close();
        if (!RegimePermiteReforma(simples, presumido, regime))
            return false;
    }
    sdsAux.Close();

    // The dealership's optional start wins over the mandatory one of the system.
    const auto dataParametro = [this](const QString& sql, TDateTime& data) {
        // A failed query or a value that cannot be read as a date counts as "not found". For the
        // optional start this means falling back to the mandatory one instead of stopping the
        // invoice.
        try {
            sdsAux.Close();
            sdsAux.CommandText = sql;
            sdsAux.Open();
            const bool achou = !sdsAux.IsEmpty() && !sdsAux.FieldByName(QStringLiteral("VALOR")).IsNull();
            // The date is written only when a value was found, so a failed first lookup leaves
            // nothing behind for the second.
            if (achou)
                data = sdsAux.FieldByName(QStringLiteral("VALOR")).AsDateTime();
            sdsAux.Close();
            return achou;
        } catch (const Exception&) {
            sdsAux.Close();
            return false;
        }
    };
    const bool producao = ambiente == 1;
    TDateTime inicio = 0;
    // The || runs the second query only if the first found no date. An optional start is therefore
    // used even when it is later than the mandatory one. The optional one is kept per dealership
    // (level 'R'), the mandatory one is read at level 'B' without company or dealership.
    const bool achou =
        dataParametro(QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = ") +
                          QuotedStr(producao ? QStringLiteral("REFORMA_PROD_FACULTATIVO") : QStringLiteral("REFORMA_HOM_FACULTATIVO")) +
                          QStringLiteral(" and NIVEL = 'R' and EMPRESA = ") + empresa + QStringLiteral(" and REVENDA = ") + revenda,
                      inicio) ||
        dataParametro(QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = ") +
                          QuotedStr(producao ? QStringLiteral("REFORMA_PROD_OBRIGATORIO") : QStringLiteral("REFORMA_HOM_OBRIGATORIO")) +
                          QStringLiteral(" and NIVEL = 'B'"),
                      inicio);
    // The start day itself counts: with a start of 1 March, processing on 1 March applies the
    // reform and on 28 February does not. With neither date configured the answer is no.
    return achou && session().DataProcessamento() >= inicio;
}

// ---- one invoice ---------------------------------------------------------------------------

double TdmFuncoesGerais::CalculaBaseReforma(double dPfValorItem, double dPfImpostos, double dPfIcmsOutros, const QString& sPfCalculaIcms,
                                            double dPfValorItemExtra, double dPfImpostosExtra, const QString& sPfTipoItem)
{
    // Item value less taxes, each with its extra part, which respostaApiReforma fills only for
    // customers abroad. Item 100 with taxes 30 gives 70; with "S" and other ICMS of 5 it gives 65.
    double base = (dPfValorItem + dPfValorItemExtra) - (dPfImpostos + dPfImpostosExtra);
    if (sPfCalculaIcms == u"S" && dPfIcmsOutros > 0)
        base -= dPfIcmsOutros;
    // A negative base is replaced, not cut to 0. Item 10 with taxes 12 gives -2, so type "L" takes
    // the taxes, 12, and the other types take the item value, 10. A base of exactly 0 stays 0.
    if (base < 0)
        base = sPfTipoItem == u"L" ? dPfImpostos + dPfImpostosExtra : dPfValorItem + dPfValorItemExtra;
    return base;
}

// Returns "1" or the text null, both ready for SQL. "1" needs an entry (TIPO "E") that none of the
// exclusions catches, from a person with INDICADOR_IE "9" or a company with EH_MEI "S".
QString TdmFuncoesGerais::RetornaIndBemMovelUsado(const TClientDataSet& row)
{
    const auto texto = [&row](const char* campo) { return reformaTexto(row, campo); };
    // The two vehicle flags exclude only on an explicit "N" and the rural producer flags only on
    // "S", so an empty flag does not exclude the item.
    if (texto("TIPO") != u"E" || texto("UTILIZA_VEICULOS") == u"N" || texto("UTILIZA_VEICULOS_USADOS") == u"N" ||
        texto("PRODUTOR_RURAL") == u"S" || texto("PRODUTOR_RURAL_OPT_FOLHAPAG") == u"S" || texto("PRODUTOR_RURAL_SEM_CONTRA_NOTA") == u"S")
        return kNulo;
    const QString fisJur = texto("FISJUR");
    if ((fisJur == u"F" && texto("INDICADOR_IE") == u"9") || (fisJur == u"J" && texto("EH_MEI") == u"S"))
        return QStringLiteral("1");
    return kNulo;
}

// The item's reference total. Without services on the row it is the value that came with the tax
// response; with TOT_SERVICOS above 0 it is rebuilt from the row's own amounts.
double TdmFuncoesGerais::ValorReferenciaItemReforma(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& resp)
{
    if (!(reformaReal(row, "TOT_SERVICOS") > 0))
        return resp.VItemRefTrib;
    // For example, an item of 100 with IPI 10, retained ICMS 5 and FCP 1 gives 116. A PIS and
    // COFINS ST of 2 and 3 makes it 121 if SOMA_PIS_COFINS is "S", and an ICMS discount of 6
    // brings it to 115 if that is discounted on the invoice.
    double valor = reformaReal(row, "VALOR_ITEM") + reformaReal(row, "VAL_IPI") + reformaReal(row, "VAL_ICMS_RETIDO") +
                   reformaReal(row, "VAL_FCP_ST");
    if (reformaTexto(row, "SOMA_PIS_COFINS") == u"S")
        valor += reformaReal(row, "VAL_PIS_ST") + reformaReal(row, "VAL_COFINS_ST");
    if (reformaTexto(row, "ICMSDESONERADO_DESCONTADONOTA") == u"S")
        valor -= reformaReal(row, "VAL_ICMS_COMO_DESCONTO");
    return valor;
}

// Any one of the tests sets the indicator: the classification in the response, the fiscal book
// code of the row, or an INDTOT that is present and 0.
bool TdmFuncoesGerais::IndDoacaoReforma(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& resp)
{
    const QString livroFiscal = reformaTexto(row, "CODIGO_LIVROFISCAL");
    // An operation without its INDTOT (services have none) adds to the total.
    const TField& indTot = row.FieldByName(QStringLiteral("INDTOT"));
    return resp.CodClassifIbsCbs == 410003 || resp.CodClassifIbsCbs == 410026 || livroFiscal == u"5910" || livroFiscal == u"6910" ||
           (!indTot.IsNull() && indTot.AsInteger() == 0);
}

// Takes numbers from the counter until one has no row in FAT_MOVIMENTO_IMPOSTOS: if 500 comes out
// and is already in the table, the next number is tried. The loop has no other exit, so it relies
// on the counter moving on at each call.
QString TdmFuncoesGerais::BuscaIdMovImp()
{
    TdmGeral& geral = functions::moduloGeral();
    for (;;) {
        const int id = geral.BuscaProximoNumeroTran(&conexao().SQLConnection, 1, 1, QStringLiteral("FAT_MOVIMENTO_IMPOSTOS"),
                                                   QStringLiteral("ID_MOV_IMP"), 1);
        cdsAux2.Close();
        cdsAux2.CommandText =
            QStringLiteral("select ID_MOV_IMP from FAT_MOVIMENTO_IMPOSTOS where ID_MOV_IMP = ") + QString::number(id);
        cdsAux2.Open();
        const bool usado = !cdsAux2.IsEmpty();
        cdsAux2.Close();
        if (!usado)
            return QString::number(id);
    }
}

// Gathers the customer's location, works out the base and asks the API for the taxes of one item.
// True means that api.json holds an answer ready to be parsed. It writes nothing to the tax tables
// itself, which lets InsereMovimentoImpostos call it before the part that rolls back.
bool TdmFuncoesGerais::respostaApiReforma(const TClientDataSet& row, const QString& sPfTipoItem, const QString& sPfOrigem, int iPfContato,
                                          int iPfNumeroOs, int iPfEmpresaDest, int iPfRevendaDest, QString& sPfMensagem,
                                          RespostaApiReforma& api)
{
    QString uf, municipio;
    int categoria = 0, clienteEntrega = 0;
    RetornaUfMunicipioCategoriaCliente(row.FieldByName(QStringLiteral("CLIENTE")).AsInteger(), iPfEmpresaDest, iPfRevendaDest, iPfContato,
                                       uf, municipio, categoria, clienteEntrega);
    api.estrangeiro = uf == u"EX";
    // The municipality is required only inside the country. Empty and "0" both count as missing,
    // and the message tells the user to correct the customer's record.
    if (!api.estrangeiro && (municipio.isEmpty() || municipio == u"0")) {
        sPfMensagem = QStringLiteral("Cliente não possui CEP\r\nAtualize o cadastro do cliente e emita a nota novamente!");
        return false;
    }
    const QString calculaIcms = reformaTexto(row, "CALCULAICMS_NAOGRAVA_NANF");
    double base = CalculaBaseReforma(reformaReal(row, "VALOR_ITEM"), reformaReal(row, "VAL_IMPOSTOS"), reformaReal(row, "VALOR_ICMS_AUX_OUTROS"),
                                     calculaIcms, 0, 0, sPfTipoItem);
    // Both calls for a customer abroad go through here with the same arguments except the base, so
    // nothing else in the request differs between the two answers.
    const auto chama = [&](double baseCalculo) {
        return ChamaAPICalculoMovimentoImpostos(
            row.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), row.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
            reformaTexto(row, "TIPO_TRANSACAO"), sPfOrigem, QStringLiteral("N"), iPfContato, clienteEntrega, reformaTexto(row, "CODIGO_ITEM"),
            row.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsInteger(), row.FieldByName(QStringLiteral("ORDEM")).AsInteger(),
            reformaTexto(row, "POSICAO_FISCAL"), baseCalculo, 0, 0, iPfNumeroOs, 0, 0, 0, reformaTexto(row, "NBS_SERVICO"),
            reformaReal(row, "QUANTIDADE"), uf, municipio, categoria);
    };
    if (api.estrangeiro) {
        // Abroad: the selective tax is computed on the item alone, then the
        // import values and that tax join the base of CBS and IBS.
        const QString primeira = chama(base);
        if (reformaRespostaFalhou(primeira))
            return false;
        TResponse_GeraMovimentoImpostos respostaIs;
        respostaIs.AssignFromJSON(primeira);
        api.valorIs = respostaIs.ValorIs;
        // Kept before base is overwritten below: the row must record the base the selective tax
        // was really computed on.
        api.baseIs = base;
        // Item 100 with taxes 20 gives a first base of 80. If the tax on it comes back as 4, with
        // import values of 10 and import taxes of 3, the second base is (100 + 14) - (20 + 3) =
        // 91.
        base = CalculaBaseReforma(reformaReal(row, "VALOR_ITEM"), reformaReal(row, "VAL_IMPOSTOS"), reformaReal(row, "VALOR_ICMS_AUX_OUTROS"),
                                  calculaIcms, reformaReal(row, "VAL_ITEM_IMPORTADOS") + api.valorIs,
                                  reformaReal(row, "VAL_IMPOSTOS_IMPORTADOS"), sPfTipoItem);
    }
    api.json = chama(base);
    return !reformaRespostaFalhou(api.json);
}

// Handles the invoice item by item: decide whether to copy or ask the API, check the result, write
// the tax row, and at the end total the rows into the header. The result alone does not tell the
// whole outcome: sPfMensagem carries messages for the user and sPfMsgException database errors, so
// the caller has to look at them too.
bool TdmFuncoesGerais::InsereMovimentoImpostos(int iPfNumeroNota, const QString& sPfSerieNota, const QString& sPfTipoTransacao,
                                               const QString& sPfTipoItem, const QString& sPfOrigemDaTabelaImpostos, int iPfContato,
                                               int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                                               bool bPfFormularioEhNFe, QString& sPfMensagem, bool& bPfEmitiuNFeDePecas,
                                               QString& sPfSQLInsert, QString& sPfMsgException, int iPfEmpresaDest,
                                               int iPfRevendaDest, int iPfEmpresaOrig, int iPfRevendaOrig)
{
    // 0 means "the session's own". The destination pair selects the invoice, its items and its
    // header; the origin pair is used only to look up the referenced invoice.
    const int empresaDest = iPfEmpresaDest == 0 ? session().Empresa() : iPfEmpresaDest;
    const int revendaDest = iPfRevendaDest == 0 ? session().Revenda() : iPfRevendaDest;
    const int empresaOrig = iPfEmpresaOrig == 0 ? session().Empresa() : iPfEmpresaOrig;
    const int revendaOrig = iPfRevendaOrig == 0 ? session().Revenda() : iPfRevendaOrig;

    // Outside the reform there is nothing to write, and the caller is told to carry on as if the
    // work were done.
    if (!ConsiderarReformaTributaria2025()) {
        bPfEmitiuNFeDePecas = true;
        return true;
    }

    // Numbers in the statements and in the API's body go with "."; restored on every way out.
    const FormatSettingsGuard separador;
    FormatSettings().DecimalSeparator = u'.';
    // These values, tipoOperGov and indBemMovelUsado live outside the loop and are replaced at
    // each item, so the header receives those of the last item processed.
    ValoresCapaReforma capa;
    int tipoOperGov = 0;
    QString indBemMovelUsado = kNulo;
    sPfMensagem.clear();

    TClientDataSet* itens = nullptr;
    const bool leu = conexao().RetornaDataset(itens, RetornaSQLItensDaNF(iPfNumeroNota, sPfSerieNota, sPfTipoTransacao, sPfTipoItem,
                                                                          iPfContadorNota, empresaDest, revendaDest));
    // Ownership is taken before the result is tested, so the dataset is released on every return,
    // including that of a failed read.
    const std::unique_ptr<TClientDataSet> donoItens(itens);
    if (!leu) {
        // A failed read is no invoice without items: the caller must not take it for done.
        sPfMsgException = conexao().GetMensagemErro();
        return false;
    }
    // With no items, neither tax rows nor header are touched.
    if (itens->IsEmpty())
        return true;

    for (itens->First(); !itens->Eof(); itens->Next()) {
        const TClientDataSet& row = *itens;
        const QString tipo = reformaTexto(row, "TIPO");
        const QString subtipo = reformaTexto(row, "SUBTIPO_TRANSACAO");
        // A transfer entry is looked up by the invoice's own access key; the other cases use the
        // key of the invoice they refer to.
        const bool entradaTransferencia = tipo == u"E" && subtipo == u"T";
        const QString chave = entradaTransferencia ? reformaTexto(row, "NFE_CHAVE_ACESSO") : reformaTexto(row, "NFE_REFERENCIAL_CHAVE_ACESSO");
        // Copying needs a key as well as a reason: subtype "D", a transfer entry or an adjustment
        // reversal. Without a key even these go to the API.
        const bool copia =
            !chave.isEmpty() && (subtipo == u"D" || entradaTransferencia || reformaTexto(row, "NF_AJUSTE_ESTORNO") == u"S");

        RespostaApiReforma api;
        // This stands before the try, so a refusal returns false without a rollback. Rows already
        // written for earlier items stay in the open transaction, for the caller to settle.
        if (!copia && !respostaApiReforma(row, sPfTipoItem, sPfOrigemDaTabelaImpostos, iPfContato, iPfNumeroOs, empresaDest, revendaDest,
                                          sPfMensagem, api))
            return false;

        try {
            TResponse_GeraMovimentoImpostos resp;
            if (copia) {
                if (!CopiaImpostosNotaReferenciada(chave, reformaTexto(row, "CODIGO_ITEM"), reformaReal(row, "QUANTIDADE"),
                                                   sPfOrigemDaTabelaImpostos, empresaOrig, revendaOrig, resp))
                    return true;
            } else {
                resp.AssignFromJSON(api.json);
                // api.json is the second answer, computed on the base that already includes the
                // selective tax. The value and base of that tax are put back from the first call
                // so that they match each other.
                if (api.estrangeiro) {
                    resp.ValorIs = api.valorIs;
                    resp.BaseIs = api.baseIs;
                }
            }
            indBemMovelUsado = RetornaIndBemMovelUsado(row);

            // CST 400 passes for origin "S", and for origin "D" only when both service invoice
            // flags are set. The check comes before the item is written, so no row is made for the
            // refused item.
            if (resp.CstCbsIbs == 400 &&
                !(sPfOrigemDaTabelaImpostos == u"S" ||
                  (sPfOrigemDaTabelaImpostos == u"D" && bPfEhNFEletronicaServicos && bPfFormularioEhNFe))) {
                // The message, not the result, tells the caller.
                sPfMensagem = QStringLiteral("O CST CBS/IBS = 400, só poderá ser utilizado em notas fiscais de Serviço!\r\n"
                                             "Reconfigure-o pelo Configurador da Reforma Tributária e emita a nota novamente!");
                return true;
            }

            tipoOperGov = resp.TipoOperGov;
            const QString modalidade = reformaTexto(row, "MODALIDADE");
            // When this is true no row is inserted for the item. Modality "F" then updates the
            // government columns of a row that must already exist; any other modality writes
            // nothing here.
            if (EntraComValoresRTCNaRetaguarda(modalidade, reformaTexto(row, "TIPO_NF_CREDDEB"))) {
                if (modalidade == u"F") {
                    // Replaces the operation type from the response, so the header gets 2 if this
                    // is the last item.
                    tipoOperGov = 2;
                    AtualizaValoresGovernoNota(row, resp, sPfOrigemDaTabelaImpostos, sPfSQLInsert);
                }
            } else {
                InsereLinhaMovimentoImpostos(row, resp, sPfOrigemDaTabelaImpostos, sPfSQLInsert);
            }
            capa.EhSuframa = resp.EhSuframa;
            capa.EhOrgaoPublico = resp.EhOrgaoPublico;
            capa.EhZonaFranca = resp.EhZonaFranca;
            capa.ServidorPublico = resp.ServidorPublico;
            capa.TipoEnteGov = resp.TipoEnteGov;
            capa.PercentualRedutorGov = resp.PercentualRedutorGov;
        } catch (const Exception& e) {
            // Undoes everything in the transaction, the rows of earlier items included, so an
            // invoice is not left with part of its taxes.
            conexao().RollbackTransacao();
            sPfMsgException = e.Message;
            return false;
        }
    }

    // Has to come after the loop, because the header's totals are summed in the database from the
    // rows just written.
    AtualizarImpostosNaCapaDaNF(iPfNumeroNota, capa.ServidorPublico, capa.TipoEnteGov, tipoOperGov, iPfContadorNota, sPfSerieNota,
                                sPfTipoTransacao, capa.PercentualRedutorGov, capa.EhSuframa, capa.EhOrgaoPublico, capa.EhZonaFranca,
                                sPfMsgException, empresaDest, revendaDest, indBemMovelUsado);
    return true;
}

// ---- the item's row ------------------------------------------------------------------------

void TdmFuncoesGerais::InsereLinhaMovimentoImpostos(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& r,
                                                    const QString& sPfOrigem, QString& sPfSQLInsert)
{
    const QString ordem = reformaInteiro(row, "ORDEM");
    // Fills the order column of the item's origin and leaves the other ones null: for origin "S"
    // with order 3, ORDEM_SERVICO is 3 and ORDEM_ITEM, ORDEM_DESC_LIVRE and ORDEM_VEICULO are
    // null.
    const auto ordemSe = [&](bool daOrigem) { return daOrigem ? ordem : kNulo; };
    const QString& o = sPfOrigem;
    const QString quatro = QStringLiteral("0.0000");

    // Name and value sit side by side so that the two lists built below cannot slip against each
    // other. Each value must already be valid SQL text: quoted, a number with ".", or null.
    // Columns through reformaValor2 store 0.00 for nothing, those through reformaPositivo store
    // null. VAL_IBS adds the unrounded parts, so 0.004 and 0.004 are stored as 0.00 each but sum
    // to 0.01.
    const QList<QPair<const char*, QString>> colunas = {
        {"ID_MOV_IMP", BuscaIdMovImp()},
        {"EMPRESA", reformaInteiro(row, "EMPRESA")},
        {"REVENDA", reformaInteiro(row, "REVENDA")},
        {"NUMERO_NOTA_FISCAL", reformaInteiro(row, "NUMERO_NOTA_FISCAL")},
        {"SERIE_NOTA_FISCAL", QuotedStr(reformaTexto(row, "SERIE_NOTA_FISCAL"))},
        {"TIPO_TRANSACAO", QuotedStr(reformaTexto(row, "TIPO_TRANSACAO"))},
        {"CONTADOR", reformaInteiro(row, "CONTADOR")},
        {"ORIGEM_DA_TABELA_IMPOSTOS", QuotedStr(o)},
        {"ORDEM_ITEM", ordemSe(o == u"B" || o == u"P")},
        {"ORDEM_SERVICO", ordemSe(o == u"S")},
        {"ORDEM_DESC_LIVRE", ordemSe(o == u"D")},
        {"ORDEM_VEICULO", ordemSe(o == u"V")},
        {"ENTRADA_SAIDA", QuotedStr(reformaTexto(row, "TIPO"))},
        {"SUBTIPO_TRANSACAO", QuotedStr(reformaTexto(row, "SUBTIPO_TRANSACAO"))},
        {"CST_CBSIBS", QString::number(r.CstCbsIbs)},
        {"CST_IS", r.EhNullGrupoIs ? kNulo : QString::number(r.CstIs)},
        {"COD_CLASSIF_CBSIBS", QString::number(r.CodClassifIbsCbs)},
        {"COD_CLASSIF_IS", r.EhNullGrupoIs ? kNulo : QString::number(r.CodClassTribIs)},
        {"BASE_CBSIBS", reformaValor2(r.BaseCbsIbs)},
        {"ALIQ_IBS_MUNICIPAL", FormatFloat(QStringLiteral("0.000"), r.AliquotaIbsMunicipal)},
        {"VAL_IBS_MUNICIPAL", reformaValor2(r.ValorIbsMunicipal)},
        {"ALIQ_IBS_ESTADUAL", reformaValor2(r.AliquotaIbsEstadual)},
        {"VAL_IBS_ESTADUAL", reformaValor2(r.ValorIbsEstadual)},
        {"ALIQ_CBS", reformaValor2(r.AliquotaCbs)},
        {"VAL_CBS", reformaValor2(r.ValorCbs)},
        {"VAL_IBS_ISENTO", reformaValor2(r.ValorIbsIsento)},
        {"VAL_CBS_ISENTO", reformaValor2(r.ValorCbsIsento)},
        {"BASE_IS", reformaPositivo(r.BaseIs)},
        {"ALIQ_IS", reformaPositivo(r.AliquotaIs)},
        {"VAL_IS", reformaPositivo(r.ValorIs)},
        {"REDALIQ_CBS", reformaPositivo(r.ReducaoAliquotaCbs)},
        {"REDALIQ_IBS_MUN", reformaPositivo(r.ReducaoAliquotaIbsMun)},
        {"REDALIQ_IBS_EST", reformaPositivo(r.ReducaoAliquotaIbsEst)},
        {"PDIFCBS", reformaPositivo(r.DiferimentoCbs)},
        {"VDIFCBS", reformaPositivo(r.ValorDiferimentoCbs)},
        {"PDIFIBSUF", reformaPositivo(r.DiferimentoIbsEstadual)},
        {"VDIFIBSUF", reformaPositivo(r.ValorDiferimentoIbsEstadual)},
        {"PDIFIBSMUN", reformaPositivo(r.DiferimentoIbsMunicipal)},
        {"VDIFIBSMUN", reformaPositivo(r.ValorDiferimentoIbsMunicipal)},
        {"PALIQEFET_CBS", reformaPositivo(r.AliquotaEfetivaCbs, quatro)},
        {"PALIQEFET_IBS_UF", reformaPositivo(r.AliquotaEfetivaIbsEstadual, quatro)},
        {"PALIQEFET_IBS_MUN", reformaPositivo(r.AliquotaEfetivaIbsMunicipal, quatro)},
        {"CST_REG", r.EhNullGrupoRegular ? kNulo : QString::number(r.CstReg)},
        {"CLASSTRIB_REG", r.EhNullGrupoRegular ? kNulo : QString::number(r.ClassifTribReg)},
        {"ALIQIBSUF_REG", reformaPositivo(r.AliquotaIbsUfReg)},
        {"VAL_TRIBIBSUF_REG", reformaPositivo(r.TribIbsUfReg)},
        {"ALIQIBSMUN_REG", reformaPositivo(r.AliquotaIbsMunReg)},
        {"VAL_TRIBIBSMUN_REG", reformaPositivo(r.TribIbsMunReg)},
        {"ALIQCBS_REG", reformaPositivo(r.AliquotaCbsReg)},
        {"VAL_TRIBCBS_REG", reformaPositivo(r.TribCbsReg)},
        {"ALIQIBSUF_GOV", reformaPositivo(r.AliquotaIbsUfGov)},
        {"VAL_TRIBIBSUF_GOV", reformaPositivo(r.TribIbsUfGov)},
        {"ALIQIBSMUN_GOV", reformaPositivo(r.AliquotaIbsMunGov)},
        {"VAL_TRIBIBSMUN_GOV", reformaPositivo(r.TribIbsMunGov)},
        {"ALIQCBS_GOV", reformaPositivo(r.AliquotaCbsGov)},
        {"VAL_TRIBCBS_GOV", reformaPositivo(r.TribCbsGov)},
        {"ID_CST_IS", reformaId(r.IdCstIs)},
        {"ID_CST_IBSCBS", reformaId(r.IdCstIbsCbs)},
        {"ID_CST_REGULAR", reformaId(r.IdCstIbsCbsReg)},
        {"ID_REFERENCIA_CST", reformaTextoOuNulo(r.IdReferenciaCst)},
        {"VAL_IBS", reformaValor2(r.ValorIbsEstadual + r.ValorIbsMunicipal)},
        {"VAL_VITEM_REF_TRIB", reformaValor2(ValorReferenciaItemReforma(row, r))},
        {"COD_CLASSIF_PRESUMIDO", reformaId(r.CodClassifPresumido)},
        {"BASE_CRED_PRESUMIDO", reformaValor2(r.BaseCalculoCredPresumido)},
        {"PERC_CRED_PRES_IBS", reformaValor2(r.PercentualCredPresIbs)},
        {"VALOR_CRED_PRES_IBS", reformaValor2(r.ValorCredPresIbs)},
        {"PERC_CRED_PRES_CBS", reformaValor2(r.PercentualCredPresCbs)},
        {"VALOR_CRED_PRES_CBS", reformaValor2(r.ValorCredPresCbs)},
        {"VAL_CBSESTCRED", reformaValor2(r.ValorEstCredCbs)},
        {"VAL_IBSESTCRED", reformaValor2(r.ValorEstCredIbs)},
        {"NF_ENTRADA_ESTORNO", reformaTextoOuNulo(r.LogNFChave)},
        {"IND_DOACAO", IndDoacaoReforma(row, r) ? QStringLiteral("1") : QStringLiteral("0")},
    };
    QStringList nomes, valores;
    for (const auto& [nome, valor] : colunas) {
        nomes << QString::fromLatin1(nome);
        valores << valor;
    }
    // The statement is built in the caller's variable, so after a failure the caller still holds
    // the text that was being run.
    sPfSQLInsert = QStringLiteral("INSERT INTO FAT_MOVIMENTO_IMPOSTOS (") + nomes.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   valores.join(QStringLiteral(", ")) + QStringLiteral(")");
    // ExecutaDML reports failure by its result; turning it into an exception brings it to the
    // catch in InsereMovimentoImpostos, which rolls back and passes the message on.
    if (!conexao().ExecutaDML(sPfSQLInsert))
        throw Exception(conexao().GetMensagemErro());
}

// Writes the government rates and values, and the reference total, over an existing tax row, found
// by invoice key, origin and order. The other tax columns keep what they had. Unlike the insert, a
// value of 0 is stored here as 0.00, not null.
void TdmFuncoesGerais::AtualizaValoresGovernoNota(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& r,
                                                  const QString& sPfOrigem, QString& sPfSQLInsert)
{
    sPfSQLInsert = QStringLiteral("UPDATE FAT_MOVIMENTO_IMPOSTOS SET ALIQIBSUF_GOV = ") + reformaValor2(r.AliquotaIbsUfGov) +
                   QStringLiteral(", VAL_TRIBIBSUF_GOV = ") + reformaValor2(r.TribIbsUfGov) + QStringLiteral(", ALIQIBSMUN_GOV = ") +
                   reformaValor2(r.AliquotaIbsMunGov) + QStringLiteral(", VAL_TRIBIBSMUN_GOV = ") + reformaValor2(r.TribIbsMunGov) +
                   QStringLiteral(", ALIQCBS_GOV = ") + reformaValor2(r.AliquotaCbsGov) + QStringLiteral(", VAL_TRIBCBS_GOV = ") +
                   reformaValor2(r.TribCbsGov) + QStringLiteral(", VAL_VITEM_REF_TRIB = ") +
                   reformaValor2(ValorReferenciaItemReforma(row, r)) + reformaChaveNota(row) +
                   QStringLiteral(" and ORIGEM_DA_TABELA_IMPOSTOS = ") + QuotedStr(sPfOrigem) + QStringLiteral(" and ") +
                   reformaColunaOrdem(sPfOrigem) + QStringLiteral(" = ") + reformaInteiro(row, "ORDEM");
    if (!conexao().ExecutaDML(sPfSQLInsert))
        throw Exception(conexao().GetMensagemErro());
}

// ---- the header ------------------------------------------------------------------------------

void TdmFuncoesGerais::AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov, int iPfTipoOperGov,
                                                   int iPfContadorNota, const QString& sPfSerieNota, const QString& sPfTipoTransacao,
                                                   double dPfPercentualRedutorGov, bool bPfEhSuframa, bool bPfEhOrgaoPublico,
                                                   bool bPfEhZonaFranca, QString& sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                                   const QString& sPfIndBemMovelUsado)
{
    // Each name is used twice, as the column summed in FAT_MOVIMENTO_IMPOSTOS and as the column
    // set in FAT_MOVIMENTO_CAPA. A name added here must exist in both tables.
    static const char* const somas[] = {
        "BASE_CBSIBS",        "VAL_IBS_MUNICIPAL",  "VAL_IBS_ESTADUAL",  "VAL_CBS",           "VAL_IBS_ISENTO",      "VAL_CBS_ISENTO",
        "BASE_IS",            "VAL_IS",             "VDIFCBS",           "VDIFIBSUF",         "VDIFIBSMUN",          "VAL_TRIBIBSUF_REG",
        "VAL_TRIBIBSMUN_REG", "VAL_TRIBCBS_REG",    "VAL_TRIBIBSMUN_GOV", "VAL_TRIBIBSUF_GOV", "VAL_TRIBCBS_GOV",     "VAL_IBS",
        "BASE_CRED_PRESUMIDO", "VALOR_CRED_PRES_IBS", "VALOR_CRED_PRES_CBS", "VAL_CBSESTCRED", "VAL_IBSESTCRED"};
    // Set here as well so that the method does not depend on its caller. Called from
    // InsereMovimentoImpostos, it merely returns to the "." already in force.
    const FormatSettingsGuard separador;
    FormatSettings().DecimalSeparator = u'.';
    try {
        // One condition serves both the SELECT on the tax rows and the UPDATE of the header, which
        // keeps the totals and the row they go to on the same invoice.
        const QString chave = QStringLiteral(" where EMPRESA = ") + QString::number(iPfEmpresa) + QStringLiteral(" and REVENDA = ") +
                              QString::number(iPfRevenda) + QStringLiteral(" and NUMERO_NOTA_FISCAL = ") + QString::number(iPfNumeroNota) +
                              QStringLiteral(" and SERIE_NOTA_FISCAL = ") + QuotedStr(sPfSerieNota) + QStringLiteral(" and TIPO_TRANSACAO = ") +
                              QuotedStr(sPfTipoTransacao) + QStringLiteral(" and CONTADOR = ") + QString::number(iPfContadorNota);
        QStringList colunas;
        // arg replaces both %1, giving for instance "sum(VAL_CBS) VAL_CBS". The alias lets the
        // total be read back under the plain column name.
        for (const char* c : somas)
            colunas << QStringLiteral("sum(%1) %1").arg(QLatin1String(c));
        // Kept out of the list because the header column has a different name from the row column.
        colunas << QStringLiteral("sum(VAL_VITEM_REF_TRIB) VAL_VNFTOT_REF_TRIB");
        sdsAux.Close();
        sdsAux.CommandText = QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from FAT_MOVIMENTO_IMPOSTOS") + chave;
        // A sum without grouping returns one row even if no tax row matches, so there is no test
        // for an empty result.
        sdsAux.Open();
        QStringList sets;
        for (const char* c : somas)
            sets << QLatin1String(c) + QStringLiteral(" = ") + FloatToStr(sdsAux.FieldByName(QLatin1String(c)).AsFloat());
        sets << QStringLiteral("VAL_VNFTOT_REF_TRIB = ") + FloatToStr(sdsAux.FieldByName(QStringLiteral("VAL_VNFTOT_REF_TRIB")).AsFloat());
        sdsAux.Close();
        // The limits are inclusive and a value outside them becomes null: with 1 to 4, 3 gives "3"
        // and 0 gives null. For SERVIDOR_PUBLICO the range starts at 0, so there 0 is a real value
        // and is stored.
        const auto faixa = [](int v, int de, int ate) { return v >= de && v <= ate ? QString::number(v) : kNulo; };
        const auto sn = [](bool v) { return v ? QStringLiteral("'S'") : QStringLiteral("'N'"); };
        sets << QStringLiteral("TIPO_ENTIDADE_GOVERNO = ") + faixa(iPfTipoEnteGov, 1, 4) << QStringLiteral("EH_SUFRAMA = ") + sn(bPfEhSuframa)
             << QStringLiteral("EH_ZONA_FRANCA = ") + sn(bPfEhZonaFranca) << QStringLiteral("EH_ORGAO_PUBLICO = ") + sn(bPfEhOrgaoPublico)
             << QStringLiteral("TIPO_OPERACAO_GOVERNO = ") + faixa(iPfTipoOperGov, 1, 2)
             << QStringLiteral("PCT_REDUCAO_GOVERNO = ") + FloatToStr(dPfPercentualRedutorGov)
             << QStringLiteral("SERVIDOR_PUBLICO = ") + faixa(iPfServidorPublico, 0, 4)
             // The indicator goes in unquoted: only "1" is taken, anything else is null.
             << QStringLiteral("IND_BEM_MOVEL_USADO = ") + (sPfIndBemMovelUsado.trimmed() == u"1" ? QStringLiteral("1") : kNulo);
        const QString sql = QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET ") + sets.join(QStringLiteral(", ")) + chave;
        if (!conexao().ExecutaDML(sql))
            throw Exception(conexao().GetMensagemErro());
    } catch (const Exception&) {
        // The exception stops here: the transaction is undone, tax rows included, and since the
        // method returns nothing, sPfMsgException is the only sign of the failure.
        sdsAux.Close();
        conexao().RollbackTransacao();
        sPfMsgException = QStringLiteral("[Erro 2133] Erro ao gravar a capa da nota fiscal.");
    }
}
