// The double-taxation routes of the web API stand-in: entries of parts
// recorded from entry invoices, and the questions of cancelling or deleting
// such an invoice, on the database the stand-in is given.
#include "server/web/ServidorWeb.h"

#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "server/sql/SqlConnection.h"

namespace server {

namespace {

// Takes the operation from the end of the path, the invoice's six-part key from the JSON body, and
// runs the matching SQL on a connection opened for that one request. What persists between calls
// is the rows of PEC_PECA_DUAS_TRIBUTACOES: recording an invoice inserts them, and the question,
// the cancellation and the deletion later look at their balances. Business refusals travel as
// Codigo 1 in a 200 answer; the HTTP error statuses are kept for an unknown operation, an unusable
// request and a database that is unset or fails.
const QString kPrefixoBitributacao = QStringLiteral("/Pecas/PecPecaDuasTributacoes/");

// QJsonDocument is built from either an array or an object, hence the two branches; any other kind
// of value would go out as "{}". No status is passed, so the answer is a 200 even when its Codigo
// is 1.
QHttpServerResponse respostaBitributacao(const QJsonValue& corpo)
{
    const QByteArray texto = corpo.isArray() ? QJsonDocument(corpo.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(corpo.toObject()).toJson(QJsonDocument::Compact);
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), texto);
}

// Every key is present from the start, with empty lists and a false permission, so a client finds
// the same shape whatever the operation. Callers then replace single keys with insert, which
// overwrites the value already there.
QJsonObject retornoBitributacao(int codigo, const QString& mensagem)
{
    return {{QStringLiteral("Codigo"), codigo},
            {QStringLiteral("Mensagem"), mensagem},
            {QStringLiteral("ItensNota"), QJsonArray()},
            {QStringLiteral("ItensNotaEntradaReferenciada"), QJsonArray()},
            {QStringLiteral("PermiteCancelarExcluirNota"), false},
            {QStringLiteral("ItensComMovimentacao"), QJsonArray()},
            {QStringLiteral("NotasPendentes"), QJsonArray()}};
}

// The database keeps the moment as a day number with the time as its fraction, so 0.5 of a day is
// 12 hours. A null column reads as 0 and is converted like any other number, not left blank.
QString dataIso(const QVariant& dia)
{
    return ToQDateTime(TDateTime(dia.toDouble())).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The invoice a request names.
struct NotaBitributacao {
    // The route fills this struct by position, so the order of the fields is part of the contract:
    // swapping empresa and revenda would still compile and would look up another invoice.
    int empresa = 0, revenda = 0;
    qint64 numero = 0;
    QString serie, tipoTransacao;
    int contador = 0;

    // The order here must follow the question marks of condicaoNota and of the query in
    // entradasDaNota, since the values are bound by position.
    QVariantList chave() const { return {empresa, revenda, numero, serie, tipoTransacao, contador}; }
};

// The invoice's key columns compared with the six parameters of NotaBitributacao::chave.
QString condicaoNota(const QString& alias = {})
{
    // The alias is needed where a statement has several tables with these column names; without
    // one the columns stand bare, as the update and delete need. With "I" the text begins "
    // I.EMPRESA = ? and I.REVENDA = ?", its leading space letting it follow "where" or "and"
    // directly.
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral(" %1EMPRESA = ? and %1REVENDA = ? and %1NUMERO_NOTA_FISCAL = ? and %1SERIE_NOTA_FISCAL = ?"
                          " and %1TIPO_TRANSACAO = ? and %1CONTADOR = ?")
        .arg(p);
}

// The invoice's entries as the answers list them.
QJsonArray entradasDaNota(SqlConnection& c, const NotaBitributacao& nota, bool somenteUsadas)
{
    // An entry counts as used once its balance is below the invoice's quantity: 10 received with 7
    // left is used, 10 with 10 left is not. The left join keeps an entry whose part has no row in
    // PEC_ITEM_ESTOQUE; its public code is then an empty string.
    const QueryResult r = c.query(
        QStringLiteral("select PDT.EMPRESA, PDT.REVENDA, PDT.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PDT.DATA_HORA_ENTRADA_SAIDA,"
                       " PDT.OPERACAO_ENTRADA_SAIDA, PDT.TIPO_OPERACAO, PDT.DATA_HORA_DOCUMENTO, PDT.NUMERO_NOTA_FISCAL,"
                       " PDT.SERIE_NOTA_FISCAL, PDT.TIPO_TRANSACAO, PDT.CONTADOR, PDT.ORDEM_ITEM_NF, PDT.NFE_CHAVE_ACESSO,"
                       " PDT.QTDE_NOTA, PDT.QTDE_SALDO, PDT.STATUS"
                       " from PEC_PECA_DUAS_TRIBUTACOES PDT left join PEC_ITEM_ESTOQUE PIE"
                       "   on PIE.EMPRESA = PDT.EMPRESA and PIE.ITEM_ESTOQUE = PDT.ITEM_ESTOQUE"
                       " where PDT.EMPRESA = ? and PDT.REVENDA = ? and PDT.NUMERO_NOTA_FISCAL = ? and PDT.SERIE_NOTA_FISCAL = ?"
                       " and PDT.TIPO_TRANSACAO = ? and PDT.CONTADOR = ?") +
            (somenteUsadas ? QStringLiteral(" and PDT.QTDE_SALDO < PDT.QTDE_NOTA") : QString()) +
            QStringLiteral(" order by PDT.ORDEM_ITEM_NF"),
        nota.chave());
    QJsonArray itens;
    // Columns are read by their position in the select above, so adding or moving one there means
    // renumbering here.
    for (const QVariantList& l : r.rows)
        itens.append(QJsonObject{{QStringLiteral("Empresa"), l.value(0).toInt()},
                                 {QStringLiteral("Revenda"), l.value(1).toInt()},
                                 {QStringLiteral("ItemEstoque"), l.value(2).toInt()},
                                 {QStringLiteral("ItemEstoquePublico"), l.value(3).toString()},
                                 {QStringLiteral("DataHoraEntradaSaida"), dataIso(l.value(4))},
                                 {QStringLiteral("OperacaoEntradaSaida"), l.value(5).toString()},
                                 {QStringLiteral("TipoOperacao"), l.value(6).toString()},
                                 {QStringLiteral("DataHoraDocumento"), dataIso(l.value(7))},
                                 {QStringLiteral("NumeroNotaFiscal"), l.value(8).toInt()},
                                 {QStringLiteral("SerieNotaFiscal"), l.value(9).toString()},
                                 {QStringLiteral("TipoTransacao"), l.value(10).toString()},
                                 {QStringLiteral("Contador"), l.value(11).toInt()},
                                 {QStringLiteral("OrdemItemNf"), l.value(12).toInt()},
                                 {QStringLiteral("NfeChaveAcesso"), l.value(13).toString()},
                                 {QStringLiteral("QuantidadeNota"), l.value(14).toDouble()},
                                 {QStringLiteral("QuantidadeSaldo"), l.value(15).toDouble()},
                                 {QStringLiteral("Status"), l.value(16).toString()}});
    return itens;
}

// Records the items of an entry invoice as entries with their whole quantity.
QJsonObject gravaNota(SqlConnection& c, const NotaBitributacao& nota)
{
    // The header supplies the dates and access key that the item rows lack, and the transaction's
    // kind. The kind comes through a left join, so a transaction type that is not registered gives
    // an empty kind and is handled below as not being an entry.
    const QueryResult capa = c.query(
        QStringLiteral("select C.DTA_ENTRADA_SAIDA, C.DTA_DOCUMENTO, C.NFE_CHAVE_ACESSO, T.TIPO from FAT_MOVIMENTO_CAPA C"
                       " left join FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = C.TIPO_TRANSACAO where") +
            condicaoNota(QStringLiteral("C")),
        nota.chave());
    if (capa.rows.isEmpty())
        return retornoBitributacao(1, QStringLiteral("Nota fiscal %1 série %2 não encontrada.").arg(nota.numero).arg(nota.serie));
    const QVariantList& l = capa.rows.first();
    // An invoice of another kind is a success with nothing done, Codigo 0, so a caller may send
    // any invoice without checking its kind first.
    if (l.value(3).toString() != QLatin1String("E"))
        return retornoBitributacao(0, QStringLiteral("Nota de saída: nenhuma entrada de bitributação a gravar."));
    c.begin();
    try {
        // The header's three values come first because their question marks stand in the select
        // list, ahead of the six key values in the where clause: nine in total, in the order they
        // appear in the text.
        QVariantList parametros{l.value(0), l.value(1), l.value(2)};
        parametros << nota.chave();
        // The quantity is selected twice, once as the invoice's quantity and once as the opening
        // balance, so a new entry starts unused. The "not exists" test goes by item order and
        // ignores STATUS: recording an invoice again adds only the missing items, and a cancelled
        // entry is not revived, while a deleted one can be recorded anew.
        c.exec(QStringLiteral("insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, ITEM_ESTOQUE, DATA_HORA_ENTRADA_SAIDA,"
                              " OPERACAO_ENTRADA_SAIDA, TIPO_OPERACAO, DATA_HORA_DOCUMENTO, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                              " TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM_NF, NFE_CHAVE_ACESSO, QTDE_NOTA, QTDE_SALDO, STATUS)"
                              " select I.EMPRESA, I.REVENDA, I.ITEM_ESTOQUE, ?, 'E', 'E', ?, I.NUMERO_NOTA_FISCAL, I.SERIE_NOTA_FISCAL,"
                              " I.TIPO_TRANSACAO, I.CONTADOR, I.ORDEM, ?, I.QUANTIDADE, I.QUANTIDADE, 'F' from FAT_MOVIMENTO_ITEM I"
                              " where I.ITEM_ESTOQUE is not null and I.QUANTIDADE > 0 and") +
                   condicaoNota(QStringLiteral("I")) +
                   QStringLiteral(" and not exists (select 1 from PEC_PECA_DUAS_TRIBUTACOES P where P.EMPRESA = I.EMPRESA"
                                  " and P.REVENDA = I.REVENDA and P.NUMERO_NOTA_FISCAL = I.NUMERO_NOTA_FISCAL"
                                  " and P.SERIE_NOTA_FISCAL = I.SERIE_NOTA_FISCAL and P.TIPO_TRANSACAO = I.TIPO_TRANSACAO"
                                  " and P.CONTADOR = I.CONTADOR and P.ORDEM_ITEM_NF = I.ORDEM)"),
               parametros);
        c.commit();
    } catch (...) {
        // The exception is passed on after the rollback so that the route can answer 500 with its
        // message.
        c.rollback();
        throw;
    }
    // The list is read back from the table after the commit, so it also holds entries recorded by
    // an earlier call, and it is empty when no item had a part and a positive quantity.
    QJsonObject retorno = retornoBitributacao(0, QStringLiteral("Nota gravada na bitributação."));
    retorno.insert(QStringLiteral("ItensNota"), entradasDaNota(c, nota, false));
    return retorno;
}

// Cancels or deletes the invoice's entries when none of them was used.
QJsonObject desfazNota(SqlConnection& c, const NotaBitributacao& nota, bool exclui, bool somentePergunta)
{
    // One used entry blocks the whole invoice; there is no partial undoing. An invoice without
    // entries has none used, so it is permitted and the statement below simply touches no row.
    const QJsonArray usadas = entradasDaNota(c, nota, true);
    QJsonObject retorno = retornoBitributacao(usadas.isEmpty() ? 0 : 1,
                                              usadas.isEmpty() ? QString()
                                                               : QStringLiteral("A nota possui itens com movimentação na bitributação."));
    retorno.insert(QStringLiteral("PermiteCancelarExcluirNota"), usadas.isEmpty());
    retorno.insert(QStringLiteral("ItensComMovimentacao"), usadas);
    // The question stops here with the permission filled in, having changed nothing; exclui has no
    // effect in that case.
    if (!usadas.isEmpty() || somentePergunta)
        return retorno;
    c.exec((exclui ? QStringLiteral("delete from PEC_PECA_DUAS_TRIBUTACOES where")
                   : QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set STATUS = 'C' where")) +
               condicaoNota(),
           nota.chave());
    retorno.insert(QStringLiteral("Mensagem"), exclui ? QStringLiteral("Entradas excluídas.") : QStringLiteral("Entradas canceladas."));
    return retorno;
}

}  // namespace

bool ServidorWeb::rotaBitributacao(const QString& caminho)
{
    // The match is case-sensitive and includes the final slash. The prefix alone matches too, and
    // its empty operation is then answered 404.
    return caminho.startsWith(kPrefixoBitributacao);
}

QHttpServerResponse ServidorWeb::bitributacao(const Requisicao& r, const QString& caminho)
{
    const QString operacao = caminho.mid(kPrefixoBitributacao.size());
    // These two operations are answered before the body is parsed or the database is needed, so
    // they work with an empty body and with no database set.
    if (operacao == QLatin1String("ReprocessaNotasPendentes"))
        return respostaBitributacao(QJsonArray{retornoBitributacao(0, QStringLiteral("Nenhuma nota pendente de reprocessamento."))});
    if (operacao == QLatin1String("SelecionaNotaBiTributacoesPendetes"))
        return respostaBitributacao(retornoBitributacao(0, QStringLiteral("Nenhuma nota pendente.")));
    // The service's own refusal, as all of them: a route it does not know.
    static const QStringList operacoesDaNota{QStringLiteral("GravaNotaPecPecaDuasTributacoes"),
                                             QStringLiteral("PermiteCancelarExcluirNotaPecPecaDuasTributacoes"),
                                             QStringLiteral("CancelaNotaPecPecaDuasTributacoes"), QStringLiteral("ExcluiNotaEntrada")};
    if (!operacoesDaNota.contains(operacao))
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                                   corpoRecusa(QStringLiteral("Rota não encontrada: %1").arg(caminho)), QHttpServerResponse::StatusCode::NotFound);

    // A body that is not a JSON object gives an empty one here, whose missing series then leads to
    // the 400 below.
    const QJsonObject pedido = QJsonDocument::fromJson(r.corpo).object();
    // The invoice number is read as a double because toInt yields 0 for a number outside the int
    // range, such as 3000000000. Numbers sent as JSON strings are not converted and also read as
    // 0.
    const NotaBitributacao nota{pedido.value(QStringLiteral("Empresa")).toInt(), pedido.value(QStringLiteral("Revenda")).toInt(),
                                qint64(pedido.value(QStringLiteral("NumeroNotaFiscal")).toDouble()),
                                pedido.value(QStringLiteral("SerieNotaFiscal")).toString(),
                                pedido.value(QStringLiteral("TipoTransacao")).toString(),
                                pedido.value(QStringLiteral("Contador")).toInt()};
    // Only the two texts are required; a missing number stays 0 and takes part in the key as such.
    // The message keeps its inner quotes because the body is declared as JSON and must be a JSON
    // string.
    if (nota.serie.isEmpty() || nota.tipoTransacao.isEmpty())
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                                   QByteArrayLiteral("\"Requisição da nota inválida.\""), QHttpServerResponse::StatusCode::BadRequest);
    if (bancoBitributacao_.isEmpty())
        return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), QByteArrayLiteral("Banco de dados não configurado."),
                                   QHttpServerResponse::StatusCode::InternalServerError);
    try {
        // The database the stand-in was given, never a new one in its place.
        SqlConnection c;
        c.openExisting(bancoBitributacao_);
        if (operacao == QLatin1String("GravaNotaPecPecaDuasTributacoes"))
            return respostaBitributacao(gravaNota(c, nota));
        if (operacao == QLatin1String("PermiteCancelarExcluirNotaPecPecaDuasTributacoes"))
            return respostaBitributacao(desfazNota(c, nota, false, true));
        if (operacao == QLatin1String("CancelaNotaPecPecaDuasTributacoes"))
            return respostaBitributacao(desfazNota(c, nota, false, false));
        // Deletion is what remains after the other names, relying on the operacoesDaNota check
        // above. A name added to that list without its own branch here would delete the invoice's
        // entries.
        return respostaBitributacao(desfazNota(c, nota, true, false));  // ExcluiNotaEntrada
    } catch (const Exception& e) {
        return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), e.Message.toUtf8(),
                                   QHttpServerResponse::StatusCode::InternalServerError);
    }
}

}  // namespace server
