// Double taxation recorded by documents: an invoice sent to the web API, a
// workshop order's or budget's part tied to an entry, and the counter
// attendances given back at the cash desk's closing.
#include "client/functions/udmFuncoesGerais.h"

#include "client/functions/uBitributacaoClasses.h"
#include "client/functions/uBitributacaoMetodos.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include <nlohmann/json.hpp>

namespace functions::bitributacao {

namespace {

// Ties documents to double-taxation entries and keeps the entries' balance in step. An invoice's
// key goes out as JSON through TBitributacaoMetodos, and an error in the answer becomes a warning.
// A workshop order's or budget's line is matched to an open entry of its item and gets a link row;
// an order also takes its quantity off the entry's balance, a budget does not. The cash desk path
// goes the other way: it reads one day's pending counter rows, adds their quantity back to the
// entry and deletes them. Existing links are looked up before an insert, so a repeated call does
// not tie the same numbered line twice.
const QString kTabelaLancamentoOS = QStringLiteral("OFI_PECA_OS");
// These two names go to BuscaProximoNumero when a request brings no line number. Orders are
// numbered under their part table, not under OFI_PECA_OS_MAISTRIB where the link is inserted;
// budgets are numbered under the link table itself.
const QString kTabelaLancamentoOrcamento = QStringLiteral("OFI_ORCAMENTO_MAISTRIB");
const QString kFormularioCaixa = QStringLiteral("Encerramento do Caixa");

// The columns a workshop link copies from the entry, after the document's own.
QStringList valoresEntrada(TClientDataSet& entrada)
{
    // The three values close the column list of insercaoVinculo, where they land in
    // NFE_CHAVE_ACESSO_E, CODTRIBUTACAO_ITEM_E and CODFISCAL_OPERACAO_E. A change of order here
    // must be made there too, because the insert matches values to columns by position alone.
    return valoresItemEntrada(entrada) + QStringList{textoLinha(entrada, QStringLiteral("NFE_CHAVE_ACESSO")),
                                                     numeroLinha(entrada, QStringLiteral("CODTRIBUTACAO_ITEM")),
                                                     numeroLinha(entrada, QStringLiteral("CODFISCAL_OPERACAO"))};
}

// The list names 16 columns: six for the document, seven for the entry's item and three more from
// valoresEntrada. The caller passes the values in that same order, and the document column is the
// third, NRO_OS or NRO_ORCAMENTO according to the table.
QString insercaoVinculo(const QString& tabela, const QString& colunaDocumento, const QStringList& valores)
{
    // The values are joined as they come, without quoting, so each one must already be a finished
    // SQL literal.
    return QStringLiteral("INSERT INTO ") + tabela + QStringLiteral("(  EMPRESA, REVENDA,  ") + colunaDocumento +
           QStringLiteral(",  NRO_LANCAMENTO,  CONTATO,  NRO_SOLICITACAO,  EMPRESA_NOTA_FISCAL_E,  REVENDA_NOTA_FISCAL_E,"
                          "  NUMERO_NOTA_FISCAL_E,  SERIE_NOTA_FISCAL_E,  TIPO_TRANSACAO_E,  CONTADOR_E,  ORDEM_ITEM_NF_E,"
                          "  NFE_CHAVE_ACESSO_E,  CODTRIBUTACAO_ITEM_E,  CODFISCAL_OPERACAO_E)  VALUES(") +
           valores.join(QStringLiteral(", ")) + QStringLiteral(") ");
}

// Finds the link row of one document line, whichever entry it was tied to: the entry's columns are
// selected but not filtered. The table and the document column must belong together, as in
// insercaoVinculo.
QString selecaoVinculo(const QString& tabela, const QString& colunaDocumento, const TNFRequest_Bitrib_Oficina& r, int documento,
                       int nroLancamento)
{
    return QStringLiteral("Select EMPRESA, REVENDA,  ") + colunaDocumento +
           QStringLiteral(",  NRO_LANCAMENTO,  CONTATO,  NRO_SOLICITACAO,  EMPRESA_NOTA_FISCAL_E,  REVENDA_NOTA_FISCAL_E,"
                          "  NUMERO_NOTA_FISCAL_E,  SERIE_NOTA_FISCAL_E,  TIPO_TRANSACAO_E  from ") +
           tabela + QStringLiteral("  where EMPRESA = %1   and REVENDA = %2 and %3 = %4 and CONTATO = %5 and NRO_SOLICITACAO = %6"
                                   " and NRO_LANCAMENTO = %7")
                        .arg(r.Empresa)
                        .arg(r.Revenda)
                        .arg(colunaDocumento)
                        .arg(documento)
                        .arg(r.Contato)
                        .arg(r.NroSolicitacao)
                        .arg(nroLancamento);
}

// The quantity as the balance statements write it: two decimals, point.
QString quantidadeSQL(double quantidade)
{
    // FormatFloat may write a decimal comma, which would break the arithmetic inside the
    // statement: 2.5 can come out as 2,50 and leaves here as 2.50. The pattern asks for no
    // thousands separator, so the comma replaced is the decimal one.
    return FormatFloat(QStringLiteral("#########0.00"), quantidade).replace(QLatin1Char(','), QLatin1Char('.'));
}

}  // namespace

}  // namespace functions::bitributacao

// Works out the kind of attendance from the transaction type, sends the invoice's key and reports
// a refusal on screen. Nothing is returned, so the caller cannot tell from the call whether the
// record was made.
void TdmFuncoesGerais::ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda, double pNumeroNotaFiscal,
                                                            const QString& pSerieNotaFiscal, const QString& pTipoTransacao,
                                                            int pContador)
{
    using namespace functions::bitributacao;
    TBitributacaoMetodos metodos;
    TNFRequest_bitributacao requisicao;
    TRetornoBitributacao retorno;
    requisicao.Empresa = pEmpresa;
    requisicao.Revenda = pRevenda;
    requisicao.NumeroNotaFiscal = pNumeroNotaFiscal;
    requisicao.SerieNotaFiscal = pSerieNotaFiscal;
    requisicao.TipoTransacao = pTipoTransacao;
    requisicao.Contador = pContador;

    // sdsAux is a member shared with other methods of this class, so it is closed before it gets
    // its new command and again once the row has been read.
    sdsAux.Close();
    sdsAux.CommandText =
        QStringLiteral("SELECT SUBTIPO_TRANSACAO, UTILIZA_OFICINA   FROM FAT_TIPO_TRANSACAO WHERE TIPO_TRANSACAO = ") +
        QuotedStr(pTipoTransacao);
    sdsAux.Open();
    // The order of the tests matters: subtype A wins over the workshop flag, so a type with
    // SUBTIPO_TRANSACAO A and UTILIZA_OFICINA S is sent as A, not O. An unknown transaction type
    // falls back to P, as does one that matches neither test.
    if (sdsAux.IsEmpty())
        requisicao.TipoAtendimento = QStringLiteral("P");
    else if (sdsAux.FieldByName(QStringLiteral("SUBTIPO_TRANSACAO")).AsString() == QLatin1String("A"))
        requisicao.TipoAtendimento = QStringLiteral("A");
    else if (sdsAux.FieldByName(QStringLiteral("UTILIZA_OFICINA")).AsString() == QLatin1String("S"))
        requisicao.TipoAtendimento = QStringLiteral("O");
    else
        requisicao.TipoAtendimento = QStringLiteral("P");
    sdsAux.Close();

    // The request is turned into text once, so the log shows exactly the JSON that is sent.
    const QString json = utils::json::texto(requisicao.ToJson());
    registraLog(QStringLiteral("Inicio Inserção BiTributação - Nota : ") + FloatToStr(pNumeroNotaFiscal) + QStringLiteral(" Série: ") +
                    pSerieNotaFiscal,
                QStringLiteral(" Tipo Transação : ") + pTipoTransacao + QStringLiteral(" Contador: ") + QString::number(pContador));
    registraLog(QStringLiteral("JSON Envio:"), json);

    const QString resposta = metodos.GravaNotaPecPecaDuasTributacoes(json);
    try {
        retorno.FromJsonText(resposta);
    } catch (const Exception&) {
        // A failed call answers its error summary, already reported (error
        // file, log, and a warning when it was not an HTTP status).
    }
    // Both conditions must hold: a nonzero code without a message shows no dialog, and neither
    // does a message that comes with code 0.
    if (retorno.Codigo != 0 && !retorno.Mensagem.isEmpty())
        MensagemDlg(QStringLiteral("Ocorreu algum erro na inclusão da tabela da BiTributação!\r\nVeja detalhes no arquivo de log: "
                                   "C:\\Temp\\LogProcessoBitributacao.txt - \r\n") +
                        retorno.Mensagem,
                    mtWarning, {mbOK});
}

// Looks up the part line behind a request and hands it to GravaOficinaMaisTrib. Only the type O is
// searched by order number in OFI_PECA_OS; any other type is searched by contact and request in
// OFI_PECA_SOLICITADA. Without a line nothing is linked, and the caller's object stays unchanged.
void TdmFuncoesGerais::ChamaGravaOSPecPecaDuasTributacoes(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut)
{
    using namespace functions::bitributacao;
    const TNFRequest_Bitrib_Oficina& r = sLcClasseBitTribut;
    registraLog(QStringLiteral("Oficina - Inicio Inserção BiTributação - Nro.Contato : %1 NroOS: %2").arg(r.Contato).arg(r.NroDocumento),
                QStringLiteral(" Nro. Solicitacao : %1 Tipo Atendimento: ").arg(r.NroSolicitacao) + r.TipoAtendimento);
    const QString sql =
        r.TipoAtendimento == QLatin1String("O")
            ? QStringLiteral(" SELECT * FROM OFI_PECA_OS  WHERE EMPRESA = %1 AND REVENDA = %2   AND CONTATO = %3 AND NRO_OS = %4"
                             "   AND NRO_SOLICITACAO = %5")
                  .arg(r.Empresa)
                  .arg(r.Revenda)
                  .arg(r.Contato)
                  .arg(r.NroDocumento)
                  .arg(r.NroSolicitacao)
            : QStringLiteral(" SELECT ITEM_ESTOQUE,QUANTIDADE, NRO_LANCAMENTO FROM OFI_PECA_SOLICITADA  WHERE EMPRESA = %1"
                             " AND REVENDA = %2   AND CONTATO = %3   AND NRO_SOLICITACAO = %4")
                  .arg(r.Empresa)
                  .arg(r.Revenda)
                  .arg(r.Contato)
                  .arg(r.NroSolicitacao);
    const std::unique_ptr<TClientDataSet> linhas = consultaBitributacao(sql);
    if (linhas->IsEmpty())
        return;
    // The line number must be set before the call below, which takes it from this object. It makes
    // the link carry the number of the existing line instead of a newly drawn one, and the caller
    // sees the change because the object comes in by reference.
    sLcClasseBitTribut.NroLancamento = linhas->FieldByName(QStringLiteral("NRO_LANCAMENTO")).AsInteger();
    GravaOficinaMaisTrib(sLcClasseBitTribut, linhas->FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsInteger(),
                         linhas->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat());
}

// Returns the quantity covered by the entry, 0 when no open entry exists. The linking itself is in
// vinculaOficina, which relies on a transaction held around it and so is reached through
// vinculaComSaldo.
double TdmFuncoesGerais::GravaOficinaMaisTrib(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut, int pItemEstoque, double pQuantidade)
{
    using namespace functions::bitributacao;
    const TNFRequest_Bitrib_Oficina& r = sLcClasseBitTribut;
    registraLog(QStringLiteral("Oficina - Inicio Inserção BiTributação - Nro.Contato : %1 NroOS: %2").arg(r.Contato).arg(r.NroDocumento),
                QStringLiteral(" Nro. Solicitacao : %1 Nro. Lançamento : %2 Tipo Atendimento: ").arg(r.NroSolicitacao).arg(r.NroLancamento) +
                    r.TipoAtendimento);
    // The closure captures by reference, so it has to run before this method returns. Its result
    // is the quantity that is passed back.
    return vinculaComSaldo(conexao(), r.Empresa, r.Revenda, pItemEstoque,
                           [&] { return vinculaOficina(sLcClasseBitTribut, pItemEstoque, pQuantidade); });
}

// Picks the entry, writes the link row and works out the quantity. An order uses the first entry
// of the list and lowers its balance; a budget takes the first entry it does not hold yet and
// leaves the balance alone. Call it inside a transaction, since the insert and the balance change
// are separate statements.
double TdmFuncoesGerais::vinculaOficina(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut, int pItemEstoque, double pQuantidade)
{
    using namespace functions::bitributacao;
    const TNFRequest_Bitrib_Oficina& r = sLcClasseBitTribut;
    const bool ordemServico = r.TipoAtendimento == QLatin1String("O");
    double resultado = 0;

    // The order in which this statement lists the entries decides which one is used, as both
    // branches start from the first row.
    const QString sql = sqlEntradasAbertas(r.Empresa, r.Revenda, pItemEstoque);
    const std::unique_ptr<TClientDataSet> entradas = consultaBitributacao(sql);
    registraLog(QStringLiteral("SQL Da procedure TdmFuncoesGerais.GravaOficinaMaisTrib = "), sql);
    if (entradas->IsEmpty())
        return 0;

    // A line number below 1 means that the request has none, and the next one is drawn. This comes
    // after the test for open entries, so no number is used up when there is nothing to tie. The
    // drawn number stays local and is not written back to the request.
    const int nroLancamento =
        r.NroLancamento >= 1 ? r.NroLancamento
                             : functions::moduloGeral().BuscaProximoNumero(session().Empresa(), session().Revenda(),
                                                                           ordemServico ? kTabelaLancamentoOS : kTabelaLancamentoOrcamento,
                                                                           QString::number(r.NroDocumento), 1);
    const QString item = QStringLiteral(" ITEM:") + QString::number(pItemEstoque);
    // These six values match the first six columns of insercaoVinculo, in that order; the values
    // of the entry are appended behind them.
    const QStringList documento{QString::number(r.Empresa),       QString::number(r.Revenda), QString::number(r.NroDocumento),
                                QString::number(nroLancamento), QString::number(r.Contato), QString::number(r.NroSolicitacao)};
    TClientDataSet& entrada = *entradas;

    if (ordemServico) {
        entrada.First();
        if (!ExisteLancamentoOS(r, pItemEstoque, nroLancamento)) {
            const QString insercao =
                insercaoVinculo(QStringLiteral("OFI_PECA_OS_MAISTRIB"), QStringLiteral("NRO_OS"), documento + valoresEntrada(entrada));
            registraLog(QStringLiteral("INSERT OFI_PECA_OS_MAISTRIB"), item + QStringLiteral(" comando = ") + insercao);
            // The link and the balance share the caller's transaction: a
            // refusal of either leaves neither.
            insereVinculoBitributacao(insercao);
            // The quantity is worked out from the balance as read, before the subtraction, and the
            // same figure is taken off, logged and returned.
            resultado = menorQuantidade(entrada.FieldByName(QStringLiteral("QTDE_SALDO")).AsFloat(), pQuantidade);
            subtraiDaEntrada(entrada, resultado);
        } else {
            // The line was tied and its quantity taken off together by an
            // earlier call: it is not taken off again.
            resultado = menorQuantidade(entrada.FieldByName(QStringLiteral("QTDE_SALDO")).AsFloat(), pQuantidade);
        }
    } else {
        // A budget line that already has its link counts as fully covered: the whole quantity goes
        // back to the caller and no second row is written.
        if (VerificaSeJaTemLancamentoNoOrcamento(r.NroDocumento, nroLancamento, pItemEstoque, r))
            return pQuantidade;
        // One call ties at most one entry. With entries A, B and C where A is already held by this
        // budget, A is skipped, B gets the link and the loop ends before C. If all of them are
        // held, nothing is inserted and the result stays 0.
        for (entrada.First(); !entrada.Eof(); entrada.Next()) {
            if (ExisteOrcamentoEntrada(r, entrada.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsInteger(),
                                       entrada.FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL")).AsInteger(),
                                       entrada.FieldByName(QStringLiteral("CONTADOR")).AsInteger(),
                                       entrada.FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString(),
                                       entrada.FieldByName(QStringLiteral("SERIE_NOTA_FISCAL")).AsString()))
                continue;
            const QString insercao = insercaoVinculo(QStringLiteral("OFI_ORCAMENTO_MAISTRIB"), QStringLiteral("NRO_ORCAMENTO"),
                                                     documento + valoresEntrada(entrada));
            registraLog(QStringLiteral("INSERT OFI_ORCAMENTO_MAISTRIB "), item + QStringLiteral(" comando = ") + insercao);
            insereVinculoBitributacao(insercao);
            // A budget only holds the entry: its balance is not touched.
            resultado = menorQuantidade(entrada.FieldByName(QStringLiteral("QTDE_SALDO")).AsFloat(), pQuantidade);
            break;
        }
    }
    registraLog(QStringLiteral("QUANTIDADE POR NF ENTRADA "), FloatToStr(resultado));
    return resultado;
}

// Tells whether this order line already has a link row. The item number only goes into the log;
// the search relies on the document, contact, request and line number.
bool TdmFuncoesGerais::ExisteLancamentoOS(const TNFRequest_Bitrib_Oficina& requisicao, int pItemEstoque, int nroLancamento)
{
    using namespace functions::bitributacao;
    const QString sql = selecaoVinculo(QStringLiteral("OFI_PECA_OS_MAISTRIB"), QStringLiteral("NRO_OS"), requisicao,
                                       requisicao.NroDocumento, nroLancamento);
    registraLog(QStringLiteral("SELECT  OFI_PECA_OS_MAISTRIB "), QStringLiteral(" ITEM:%1 Comando = ").arg(pItemEstoque) + sql);
    return !consultaBitributacao(sql)->IsEmpty();
}

// The budget's counterpart of ExisteLancamentoOS. It asks about the line, whatever its entry,
// whereas ExisteOrcamentoEntrada asks about the entry, whatever the line.
bool TdmFuncoesGerais::VerificaSeJaTemLancamentoNoOrcamento(int pOrcamento, int pNroLancamento, int pItemEstoque,
                                                            const TNFRequest_Bitrib_Oficina& sLcClasseBitTribut)
{
    using namespace functions::bitributacao;
    const QString sql = selecaoVinculo(QStringLiteral("OFI_ORCAMENTO_MAISTRIB"), QStringLiteral("NRO_ORCAMENTO"), sLcClasseBitTribut,
                                       pOrcamento, pNroLancamento);
    registraLog(QStringLiteral("SELECT  OFI_ORCAMENTO_MAISTRIB "), QStringLiteral(" ITEM:%1 Comando = ").arg(pItemEstoque) + sql);
    return !consultaBitributacao(sql)->IsEmpty();
}

// Tells whether a part requested under this budget is already tied to the given entry. The line
// number is only used to join the two tables, so another line of the same budget with the same
// item also blocks the entry. Requested parts count only while their SITUACAO is 1.
bool TdmFuncoesGerais::ExisteOrcamentoEntrada(const TNFRequest_Bitrib_Oficina& requisicao, int pItemEstoque, int numeroNota,
                                              int contador, const QString& tipoTransacao, const QString& serie)
{
    // Series and transaction type are appended after the numbers have been filled in, so a percent
    // sign in them cannot be taken for a placeholder.
    const QString sql =
        QStringLiteral("select OPS.ITEM_ESTOQUE from OFI_PECA_SOLICITADA OPS , OFI_ORCAMENTO_MAISTRIB OOM"
                       " where OPS.EMPRESA = %1 AND OPS.REVENDA = %2 AND OPS.CONTATO = %3 AND OOM.NRO_ORCAMENTO = %4"
                       " AND OPS.ITEM_ESTOQUE = %5 AND OPS.SITUACAO = 1 AND OPS.EMPRESA = OOM.EMPRESA"
                       " AND OPS.REVENDA = OOM.REVENDA AND OPS.CONTATO = OOM.CONTATO AND OPS.NRO_SOLICITACAO = OOM.NRO_SOLICITACAO"
                       " AND OPS.NRO_LANCAMENTO = OOM.NRO_LANCAMENTO and OOM.NUMERO_NOTA_FISCAL_E = %6"
                       " and OOM.SERIE_NOTA_FISCAL_E = ")
            .arg(requisicao.Empresa)
            .arg(requisicao.Revenda)
            .arg(requisicao.Contato)
            .arg(requisicao.NroDocumento)
            .arg(pItemEstoque)
            .arg(numeroNota) +
        QuotedStr(serie) + QStringLiteral(" and OOM.TIPO_TRANSACAO_E = ") + QuotedStr(tipoTransacao) +
        QStringLiteral(" and OOM.CONTADOR_E = ") + QString::number(contador);
    return !consultaBitributacao(sql)->IsEmpty();
}

// Gives back the counter parts of one cash desk and day for the session's company and branch. Only
// rows with SITUACAO N that carry an entry's invoice number qualify, since the others have no
// balance to return to.
void TdmFuncoesGerais::VerificaAtendemintosBalcaoPendentes(const QString& sPCaixa, const QString& sPDataCaixa)
{
    const QString caixa = functions::codigoSQL(sPCaixa);
    const QString dia = functions::dataSQL(sPDataCaixa, QStringLiteral("sPDataCaixa"));
    const QString empresa = QString::number(session().Empresa());
    const QString revenda = QString::number(session().Revenda());
    const std::unique_ptr<TClientDataSet> pendentes = consultaBitributacao(
        QStringLiteral("select FFC.CAIXA, CC.DTA_CONTATO, CC.CONTATO, PBB.SITUACAO, PBB.EMPRESA_NOTA_FISCAL_E,"
                       " PBB.REVENDA_NOTA_FISCAL_E, PBB.NUMERO_NOTA_FISCAL_E, PBB.SERIE_NOTA_FISCAL_E, PBB.TIPO_TRANSACAO_E,"
                       " PBB.CONTADOR_E, PBB.ORDEM_ITEM_NF_E, PBB.ITEM_ESTOQUE, PBB.QUANTIDADE"
                       " from FAT_FRENTE_CAIXA FFC, CAC_CONTATO CC, PEC_PECA_BALCAO PBB"
                       " where CC.EMPRESA = ") +
        empresa + QStringLiteral(" and CC.REVENDA = ") + revenda + QStringLiteral(" and CC.DTA_CONTATO = ") + dia +
        QStringLiteral(" and PBB.EMPRESA = ") + empresa + QStringLiteral(" and PBB.REVENDA = ") + revenda +
        QStringLiteral(" and PBB.ATENDE_BALCAO = CC.CONTATO and PBB.SITUACAO = 'N' and PBB.NUMERO_NOTA_FISCAL_E is not Null"
                       " and FFC.EMPRESA = ") +
        empresa + QStringLiteral(" and FFC.REVENDA = ") + revenda + QStringLiteral(" and FFC.CAIXA = ") + caixa);
    // The result of each row is not looked at: outside a caller's transaction, a row that fails
    // has been reported and rolled back by itself, and the loop goes on. Inside one, the exception
    // ends the loop.
    for (pendentes->First(); !pendentes->Eof(); pendentes->Next())
        devolveAtendimentoBalcao(*pendentes);
}

// Returns one counter row's quantity to its entry and removes the row. True means that both
// statements ran and, if the transaction was opened here, that it was committed; false means that
// it was rolled back and reported.
bool TdmFuncoesGerais::devolveAtendimentoBalcao(TClientDataSet& linha)
{
    using namespace functions::bitributacao;
    // The database adds to its current balance instead of receiving a total computed here, so a
    // change made since the row was read is kept. A balance of 7.50 and a quantity of 2 give 9.50.
    // The seven filter columns identify the entry's item.
    const QString devolucao =
        QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES  set QTDE_SALDO = QTDE_SALDO + ") +
        quantidadeSQL(linha.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat()) + QStringLiteral(" where EMPRESA = ") +
        numeroLinha(linha, QStringLiteral("EMPRESA_NOTA_FISCAL_E")) + QStringLiteral("   and REVENDA = ") +
        numeroLinha(linha, QStringLiteral("REVENDA_NOTA_FISCAL_E")) + QStringLiteral("   and ORDEM_ITEM_NF = ") +
        numeroLinha(linha, QStringLiteral("ORDEM_ITEM_NF_E")) + QStringLiteral("   and NUMERO_NOTA_FISCAL = ") +
        numeroLinha(linha, QStringLiteral("NUMERO_NOTA_FISCAL_E")) + QStringLiteral("   and SERIE_NOTA_FISCAL = ") +
        textoLinha(linha, QStringLiteral("SERIE_NOTA_FISCAL_E")) + QStringLiteral("   and TIPO_TRANSACAO = ") +
        textoLinha(linha, QStringLiteral("TIPO_TRANSACAO_E")) + QStringLiteral(" and CONTADOR  = ") +
        numeroLinha(linha, QStringLiteral("CONTADOR_E"));
    // The filter repeats the entry's key and adds ATENDE_BALCAO, so that rows of other attendances
    // tied to the same entry remain.
    const QString exclusao =
        QStringLiteral("DELETE PEC_PECA_BALCAO  where EMPRESA_NOTA_FISCAL_E = ") + numeroLinha(linha, QStringLiteral("EMPRESA_NOTA_FISCAL_E")) +
        QStringLiteral("   and REVENDA_NOTA_FISCAL_E = ") + numeroLinha(linha, QStringLiteral("REVENDA_NOTA_FISCAL_E")) +
        QStringLiteral("   and ORDEM_ITEM_NF_E = ") + numeroLinha(linha, QStringLiteral("ORDEM_ITEM_NF_E")) +
        QStringLiteral("   and NUMERO_NOTA_FISCAL_E = ") + numeroLinha(linha, QStringLiteral("NUMERO_NOTA_FISCAL_E")) +
        QStringLiteral("   and SERIE_NOTA_FISCAL_E = ") + textoLinha(linha, QStringLiteral("SERIE_NOTA_FISCAL_E")) +
        QStringLiteral("   and TIPO_TRANSACAO_E = ") + textoLinha(linha, QStringLiteral("TIPO_TRANSACAO_E")) +
        QStringLiteral("   and CONTADOR_E = ") + numeroLinha(linha, QStringLiteral("CONTADOR_E")) +
        QStringLiteral("   and ATENDE_BALCAO = ") + numeroLinha(linha, QStringLiteral("CONTATO"));

    TdmConexao& c = conexao();
    // The give-back and the deletion stand or fall together, so a failed
    // deletion never gives the same quantity back at the next closing. Inside
    // a caller's transaction a failure goes to the caller, who rolls it back.
    const bool propria = !c.EmTransacao();
    if (propria)
        c.IniciaTransacao();
    // The statement and its message move on together with the work, so the error report shows the
    // step that failed.
    QString comando = devolucao;
    QString mensagem = QStringLiteral("Erro ao atualizar a quantidade de saldo da tabela PEC_PECA_DUAS_TRIBUTACOES");
    try {
        c.sdsTransacao.CommandText = devolucao;
        c.sdsTransacao.ExecSQL();
        comando = exclusao;
        mensagem = QStringLiteral("Erro deletar os Atendimentos de Balcão, da tabela PEC_PECA_BALCAO, que não foram enviados ao "
                                  "Frente de Caixa!");
        c.sdsTransacao.CommandText = exclusao;
        c.sdsTransacao.ExecSQL();
        // A refused commit is turned into an exception and takes the same way out as a failed
        // statement: rollback, report and false. The report then shows the deletion, the last step
        // recorded.
        if (propria && !c.ComitaTransacao())
            throw Exception(c.GetMensagemErro());
        return true;
    } catch (const Exception& e) {
        // A transaction opened elsewhere is not rolled back here, because that would also discard
        // the caller's earlier work.
        if (!propria)
            throw;
        // The rollback comes before the report, so the transaction is not held open while the
        // error is being handled.
        c.RollbackTransacao();
        functions::moduloGeral().MensagemErro(kFormularioCaixa, mensagem, comando, e.Message, session().Usuario(),
                                              session().Empresa(), session().Revenda(), session().DataHora(false, true));
        return false;
    }
}
