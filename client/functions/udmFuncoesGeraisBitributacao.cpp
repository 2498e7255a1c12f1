// Double taxation of parts: the open entries of an item and the link of a
// sold invoice item to its entry, with the balance taken off on the server.
#include "client/functions/udmFuncoesGerais.h"

#include "client/functions/uBitributacaoClasses.h"
#include "client/functions/uBitributacaoMetodos.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/net/DBXConnection.h"

namespace functions::bitributacao {

// What GravaFatMovimentoItemReferencia answers for an item without an open
// entry: far above any real quantity.
constexpr double kSemNotaEntrada = 100000;

// Opens the message when vinculaComSaldo's own transaction ended and is known not to have been
// written.
const QString kNadaGravado =
    QStringLiteral("A peça não foi vinculada à nota de entrada: nada foi gravado, nem o vínculo nem o saldo da entrada.\n");
// The promise that a repeat does not deduct twice rests on the order in vinculaItemNota: the link
// is inserted first, and its refusal as a duplicate throws before the balance is touched.
const QString kGravacaoDesconhecida = QStringLiteral(
    "A conexão com o servidor de aplicação foi perdida enquanto o vínculo com a nota de entrada era gravado: não é "
    "possível saber se ele foi gravado (o vínculo e o saldo da entrada são gravados juntos).\nFeche o programa e "
    "abra-o novamente e grave de novo: uma peça já vinculada não é vinculada nem descontada outra vez.\n");
const QString kJaVinculado = QStringLiteral("O item já está vinculado a esta nota de entrada.");

// Oldest entry first, then by item order. vinculaItemNota uses just the first row, so the order by
// decides which entry is consumed. The three arguments are integers and need no quoting.
QString sqlEntradasAbertas(int empresa, int revenda, int itemEstoque)
{
    return QStringLiteral(
               "SELECT PDT.EMPRESA, PDT.REVENDA, PDT.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PDT.DATA_HORA_ENTRADA_SAIDA,"
               " PDT.OPERACAO_ENTRADA_SAIDA, PDT.TIPO_OPERACAO, PDT.DATA_HORA_DOCUMENTO, PDT.NUMERO_NOTA_FISCAL,"
               " PDT.SERIE_NOTA_FISCAL, PDT.TIPO_TRANSACAO, PDT.CONTADOR, PDT.ORDEM_ITEM_NF, PDT.CODIGO_FCI,"
               " PDT.NFE_CHAVE_ACESSO, PDT.ALIQUOTA_ICMS, PDT.ALIQUOTA_ICMS_RET, PDT.CODTRIBUTACAO_ITEM,"
               " PDT.CODFISCAL_OPERACAO, PDT.QTDE_NOTA, PDT.QTDE_SALDO, PDT.STATUS, 0 QuantidadeUtilizada"
               " from PEC_PECA_DUAS_TRIBUTACOES PDT"
               " inner join PEC_ITEM_ESTOQUE PIE on (PDT.EMPRESA = PIE.EMPRESA and PDT.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)"
               " where PDT.EMPRESA = %1 and PDT.REVENDA = %2 and PDT.ITEM_ESTOQUE = %3"
               " and PDT.OPERACAO_ENTRADA_SAIDA = 'E' and PDT.QTDE_SALDO > 0 and PDT.STATUS = 'F'"
               " order by PDT.DATA_HORA_ENTRADA_SAIDA, PDT.ORDEM_ITEM_NF")
        .arg(empresa)
        .arg(revenda)
        .arg(itemEstoque);
}

// Gives an SQL literal: a null field becomes the bare word null instead of a number, so the link
// row stores a null as well.
QString numeroLinha(TClientDataSet& linha, const QString& campo)
{
    TField& f = linha.FieldByName(campo);
    return f.IsNull() ? QStringLiteral("null") : QString::number(f.AsInteger());
}

// Unlike numeroLinha it makes no case for null: whatever AsString gives is quoted.
QString textoLinha(TClientDataSet& linha, const QString& campo)
{
    return QuotedStr(linha.FieldByName(campo).AsString());
}

// The order must match REF_EMPRESA to REF_ORDEM in the insert of vinculaItemNota, since the values
// are joined by position; ORDEM_ITEM_NF fills REF_ORDEM. Reads the dataset's current row.
QStringList valoresItemEntrada(TClientDataSet& entrada)
{
    return {numeroLinha(entrada, QStringLiteral("EMPRESA")),
            numeroLinha(entrada, QStringLiteral("REVENDA")),
            numeroLinha(entrada, QStringLiteral("NUMERO_NOTA_FISCAL")),
            textoLinha(entrada, QStringLiteral("SERIE_NOTA_FISCAL")),
            textoLinha(entrada, QStringLiteral("TIPO_TRANSACAO")),
            numeroLinha(entrada, QStringLiteral("CONTADOR")),
            numeroLinha(entrada, QStringLiteral("ORDEM_ITEM_NF"))};
}

// With a balance of 3 and 5 asked the answer is 3; with a balance of 8 it is 5.
double menorQuantidade(double saldo, double pedida)
{
    return saldo < pedida ? saldo : pedida;
}

// The current row only supplies the key of the entry, down to the item's order in the invoice; the
// subtraction is done by the called method and the dataset itself is not edited.
void subtraiDaEntrada(TClientDataSet& entrada, double quantidade)
{
    TBitributacaoMetodos metodos;
    metodos.SubtraiQuantidadePecPecaDuasTributacoes(
        entrada.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), entrada.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
        entrada.FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL")).AsInteger(),
        entrada.FieldByName(QStringLiteral("SERIE_NOTA_FISCAL")).AsString(),
        entrada.FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString(), entrada.FieldByName(QStringLiteral("CONTADOR")).AsInteger(),
        entrada.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsInteger(), entrada.FieldByName(QStringLiteral("ORDEM_ITEM_NF")).AsInteger(),
        quantidade);
}

// Runs passos inside a transaction, after the holding update, and returns its result. The caller's
// transaction is used if one is open, otherwise one is opened for this call. Reading the balance
// belongs inside passos; read earlier, it could be out of date by the time it is subtracted.
double vinculaComSaldo(TdmConexao& conexao, int empresa, int revenda, int itemEstoque, const std::function<double()>& passos)
{
    // The no-op update of the item's entries is the transaction's first
    // write: it waits for the write turn (and holds those rows), so no
    // colleague takes a balance between the reading and the subtraction.
    const QString retencao = QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = QTDE_SALDO"
                                            " where EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3")
                                 .arg(empresa)
                                 .arg(revenda)
                                 .arg(itemEstoque);
    // Filled from inside corpo, whose own return value only reports success to
    // session::emTransacao.
    double resultado = 0;
    const auto corpo = [&] {
        // If the rows cannot be held, the exception stops the work before passos reads or writes
        // anything.
        if (!conexao.ExecutaDML(retencao))
            throw Exception(conexao.GetMensagemErro());
        resultado = passos();
        return true;
    };
    // The open transaction belongs to the caller, so nothing is committed or rolled back here: the
    // exception goes up and the caller decides.
    if (conexao.EmTransacao()) {
        try {
            corpo();
        } catch (const ECommunicationError&) {
            // A lost connection and an abort keep their own type for the caller. Their handlers
            // stand before the one for Exception, which would otherwise reword them if it came
            // first.
            throw;
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            throw Exception(data::userFailureText(e.Message));
        }
        return resultado;
    }
    // Without an open transaction, the holding update, the link and the subtraction are written or
    // dropped together, and resultado counts only if fim.gravada is set.
    const session::FimTransacao fim = session::emTransacao(conexao, corpo);
    if (fim.gravada)
        return resultado;
    // The opening sentence depends on whether the outcome is known: after a lost connection the
    // user must not be told that nothing was written.
    throw Exception((fim.desconhecido ? kGravacaoDesconhecida : kNadaGravado) + data::userFailureText(fim.erro));
}

}  // namespace functions::bitributacao

// Returns a dataset owned by the caller and never null; a query without rows gives an empty
// dataset, so callers test IsEmpty. A refused query throws.
std::unique_ptr<TClientDataSet> TdmFuncoesGerais::consultaBitributacao(const QString& sql)
{
    TClientDataSet* ds = nullptr;
    const bool leu = conexao().RetornaDataset(ds, sql);
    // Ownership is taken before the result is tested, so a dataset handed back by a failed call is
    // freed when the exception leaves.
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!leu)
        throw Exception(data::queryRefusalMessage(conexao().GetMensagemErro()));
    if (!dono)
        throw Exception(QStringLiteral("A consulta não devolveu registros: %1").arg(sql));
    return dono;
}

// Returns only if the insert went through. Each refusal throws, which keeps vinculaItemNota from
// going on to the subtraction.
void TdmFuncoesGerais::insereVinculoBitributacao(const QString& sql)
{
    if (conexao().ExecutaDML(sql))
        return;
    const QString erro = conexao().GetMensagemErro();
    // A duplicate means this link is already there, so it gets its own message instead of the
    // general failure text.
    if (data::readEngineRefusal(erro).kind == data::StoreRefusal::Duplicate)
        throw Exception(functions::bitributacao::kJaVinculado);
    throw Exception(data::userFailureText(erro));
}

// The result may be empty, when the item has no entry with a balance; the caller owns it.
std::unique_ptr<TClientDataSet> TdmFuncoesGerais::BuscaQtdDisponivel_PecPecaDuasTributacoes(int Empresa, int Revenda,
                                                                                             int pItemEstoque)
{
    return consultaBitributacao(functions::bitributacao::sqlEntradasAbertas(Empresa, Revenda, pItemEstoque));
}

// Answers the quantity linked, or kSemNotaEntrada if no entry was found. The search runs inside
// the callback, so it reads balances after vinculaComSaldo has held the item's rows.
// cdsConsultaInvent is accepted but not used.
double TdmFuncoesGerais::GravaFatMovimentoItemReferencia(const TNFRequest_bitributacao& sLcClasseBitTribut, int pItemEstoque,
                                                         int pOrdem, double pQuantidade, TClientDataSet* cdsConsultaInvent,
                                                         const QString& pComandText, const QString& pOpcao)
{
    using namespace functions::bitributacao;
    Q_UNUSED(cdsConsultaInvent);
    return vinculaComSaldo(conexao(), sLcClasseBitTribut.Empresa, sLcClasseBitTribut.Revenda, pItemEstoque, [&] {
        return vinculaItemNota(sLcClasseBitTribut, pItemEstoque, pOrdem, pQuantidade, pComandText, pOpcao);
    });
}

// Has to run inside vinculaComSaldo, which supplies the transaction and the hold on the balances.
// Picks an entry, inserts the link and then takes the quantity off.
double TdmFuncoesGerais::vinculaItemNota(const TNFRequest_bitributacao& sLcClasseBitTribut, int pItemEstoque, int pOrdem,
                                         double pQuantidade, const QString& pComandText, const QString& pOpcao)
{
    using namespace functions::bitributacao;
    double quantidade = pQuantidade;
    std::unique_ptr<TClientDataSet> entradas;
    if (!pComandText.isEmpty()) {
        // With the caller's own query the quantity stays as asked. That query must return the
        // columns read by valoresItemEntrada and subtraiDaEntrada.
        entradas = consultaBitributacao(pComandText);
    } else {
        entradas = BuscaQtdDisponivel_PecPecaDuasTributacoes(sLcClasseBitTribut.Empresa, sLcClasseBitTribut.Revenda, pItemEstoque);
        // The quantity is limited to the first entry's balance. With entries of 3 and 10 and 5
        // asked, 3 is linked and returned; the second entry is not used in this call, and the
        // caller learns from the result that 2 are left.
        if (!entradas->IsEmpty())
            quantidade = menorQuantidade(entradas->FieldByName(QStringLiteral("QTDE_SALDO")).AsFloat(), pQuantidade);
    }
    // Finding no entry is an answer and not a failure: it is logged and nothing is thrown, so
    // vinculaComSaldo ends normally.
    if (entradas->IsEmpty()) {
        registraLog(QStringLiteral("Nao localizamos nota de entrada do item : "), QString::number(pItemEstoque));
        return kSemNotaEntrada;
    }

    TClientDataSet& entrada = *entradas;
    entrada.First();
    // Fifteen values in the order of the insert's columns: seven of the sold item, seven of the
    // entry and the stock item last. A column added there needs its value at the same position
    // here.
    const QStringList valores = QStringList{QString::number(sLcClasseBitTribut.Empresa),
                                            QString::number(sLcClasseBitTribut.Revenda),
                                            functions::codigoSQL(FloatToStr(sLcClasseBitTribut.NumeroNotaFiscal)),
                                            QuotedStr(sLcClasseBitTribut.SerieNotaFiscal),
                                            QuotedStr(sLcClasseBitTribut.TipoTransacao),
                                            QString::number(sLcClasseBitTribut.Contador),
                                            QString::number(pOrdem)} +
                                valoresItemEntrada(entrada) + QStringList{QString::number(pItemEstoque)};
    const QString insercao =
        QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM_REFERENCIA(  EMPRESA, REVENDA,  NUMERO_NOTA_FISCAL,  SERIE_NOTA_FISCAL,"
                       "  TIPO_TRANSACAO,  CONTADOR,  ORDEM,  REF_EMPRESA,  REF_REVENDA,  REF_NUMERO_NOTA_FISCAL,"
                       "  REF_SERIE_NOTA_FISCAL,  REF_TIPO_TRANSACAO,  REF_CONTADOR,  REF_ORDEM,  REF_ITEM_NF)  VALUES(") +
        valores.join(QStringLiteral(", ")) + QStringLiteral(") ");
    // Logged before it runs, so a refused statement is in the log as well.
    registraLog(QStringLiteral("SQL inclusão na FAT_MOVIMENTO_ITEM_REFERENCIA : "), insercao);
    // The link and the balance share the caller's transaction: a refusal of
    // either leaves neither.
    insereVinculoBitributacao(insercao);
    // Option "E" writes the link and leaves the balance alone; the quantity is returned all the
    // same. Otherwise the amount subtracted is the one returned, already limited where the search
    // above limited it.
    if (pOpcao != QLatin1String("E"))
        subtraiDaEntrada(entrada, quantidade);
    return quantidade;
}
