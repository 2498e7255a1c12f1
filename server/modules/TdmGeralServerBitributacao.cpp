// The general module's double-taxation balances: the quantity left of each
// entry of a part (PEC_PECA_DUAS_TRIBUTACOES.QTDE_SALDO), taken off when a
// sale or workshop line is tied to the entry and given back when it is undone.
#include "server/modules/TdmGeralServer.h"

#include "server/core/Session.h"

#include <algorithm>
#include <optional>

namespace server {

namespace {

// Quantities carry up to four decimals; a difference below half of the last
// one is rounding noise.
constexpr double kFolgaQuantidade = 0.00005;
// emTransacaoBitrib sets, releases and rolls back its savepoint under this one name, so the three
// calls must keep agreeing on it.
const QString kPontoBitributacao = QStringLiteral("BITRIBUTACAO");

// Wraps a value as a parameter with an empty name. The statements here use plain question marks,
// so values bind by position and the order of each list must follow the order of the marks in the
// SQL.
SqlParam parametroBitrib(const QVariant& v)
{
    return {QString(), v};
}

// One entry, by its invoice item and, when given (>= 0), its stock item.
struct ChaveEntrada {
    int empresa, revenda, numeroNota;
    QString serie, tipoTransacao;
    // A negative itemEstoque means the stock item is not known: condicao() and parametros() then
    // both leave it out. vinculoOS builds its key this way, with -1.
    int contador, itemEstoque, ordemItemNf;

    // The where clause is shared by the update and the selects on the entry, so they look at the
    // same rows. Its marks are filled by parametros(); a column added or moved here needs the same
    // change there. ORDEM_ITEM_NF comes before ITEM_ESTOQUE, unlike the field order, because the
    // optional condition has to stay last.
    QString condicao() const
    {
        return QStringLiteral(" where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ?"
                              " and TIPO_TRANSACAO = ? and CONTADOR = ? and ORDEM_ITEM_NF = ? and OPERACAO_ENTRADA_SAIDA = 'E'") +
               (itemEstoque >= 0 ? QStringLiteral(" and ITEM_ESTOQUE = ?") : QString());
    }
    SqlParams parametros() const
    {
        SqlParams p{parametroBitrib(empresa), parametroBitrib(revenda),       parametroBitrib(numeroNota),
                    parametroBitrib(serie),   parametroBitrib(tipoTransacao), parametroBitrib(contador),
                    parametroBitrib(ordemItemNf)};
        // Must be the same test as in condicao(), or the number of values would no longer match
        // the number of marks.
        if (itemEstoque >= 0)
            p << parametroBitrib(itemEstoque);
        return p;
    }
    QString descricao() const
    {
        // Chained arg calls fill the lowest marker still left, so the values have to be given in
        // the order of their numbers.
        return QStringLiteral("nota %1 série %2 transação %3 contador %4 ordem %5")
            .arg(numeroNota)
            .arg(serie, tipoTransacao)
            .arg(contador)
            .arg(ordemItemNf);
    }
};

// Moves the entry's balance by `variacao` within 0 and the entry's quantity,
// in one statement; refuses (EServerError) an unknown entry or a balance that
// would leave those bounds.
void moveSaldo(SqlSession& s, const ChaveEntrada& chave, double variacao)
{
    // The variation is bound three times: in the set clause, then after the key values once for
    // each bound. With a variation of -2 the list is -2, the key, -2, -0.00005, -2, 0.00005.
    SqlParams p{parametroBitrib(variacao)};
    p << chave.parametros();
    p << parametroBitrib(variacao) << parametroBitrib(-kFolgaQuantidade) << parametroBitrib(variacao)
      << parametroBitrib(kFolgaQuantidade);
    // The bounds sit in the where clause, so check and change are one statement with no gap
    // between reading the balance and writing it. The slack lets rounding noise through and
    // round() removes it: a balance of 2 less 2.00003 gives -0.00003, which passes the lower bound
    // and is stored as 0.
    const qint64 alteradas =
        s.execute(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = round(QTDE_SALDO + ?, 4)") + chave.condicao() +
                      QStringLiteral(" and QTDE_SALDO + ? >= ? and QTDE_SALDO + ? <= QTDE_NOTA + ?"),
                  p);
    if (alteradas > 0)
        return;
    // Reached only when no row changed. This read changes nothing; it finds out whether the entry
    // is missing or a bound refused the move, so that the error can say which.
    const SqlRows r = s.query(QStringLiteral("select QTDE_SALDO, QTDE_NOTA from PEC_PECA_DUAS_TRIBUTACOES") + chave.condicao(),
                              chave.parametros());
    if (r.rows.isEmpty())
        throw EServerError(QStringLiteral("Entrada de bitributação não encontrada: %1.").arg(chave.descricao()));
    const double saldo = r.rows.first().value(0).toDouble();
    // The sign of the variation picks the message: negative for a subtraction, otherwise a
    // give-back. The quantity is shown without its minus sign.
    if (variacao < 0)
        throw EServerError(QStringLiteral("Saldo insuficiente na entrada de bitributação (%1): saldo %2, quantidade %3.")
                               .arg(chave.descricao())
                               .arg(saldo)
                               .arg(-variacao));
    throw EServerError(QStringLiteral("A devolução passa a quantidade da entrada de bitributação (%1): saldo %2, nota %3, "
                                      "quantidade %4.")
                           .arg(chave.descricao())
                           .arg(saldo)
                           .arg(r.rows.first().value(1).toDouble())
                           .arg(variacao));
}

// Callers pass a plain quantity and choose the sign themselves, so a negative one would turn a
// subtraction into a give-back.
void exigePositiva(double quantidade)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negatives.
    if (!(quantidade > 0))
        throw EServerError(QStringLiteral("Quantidade inválida para a bitributação: %1.").arg(quantidade));
}

// Runs `passos` inside the session's transaction (as a savepoint) or one of
// its own; a failure leaves the data as it was.
template <typename F>
auto emTransacaoBitrib(SqlSession& s, F passos)
{
    // Read once before anything is opened, because begin() changes the answer; the closing calls
    // must match the way the work was opened.
    const bool propria = !s.inTransaction();
    propria ? s.begin() : s.savepoint(kPontoBitributacao);
    try {
        auto resultado = passos();
        // With a savepoint the changes stay pending until the owner of the outer transaction
        // commits. The commit is inside the try, so a failure in it also leads to the rollback.
        propria ? s.commit() : s.releaseSavepoint(kPontoBitributacao);
        return resultado;
    } catch (...) {
        propria ? s.rollback() : s.rollbackToSavepoint(kPontoBitributacao);
        // Passes on the original exception, which lets the calling method turn a database error
        // into the server's own.
        throw;
    }
}

// The entry a workshop order's line is tied to, and the line's quantity.
struct VinculoOS {
    ChaveEntrada entrada;
    double quantidadeLinha = 0;
};

// Finds the link row of a workshop line and turns it into the key of its entry, with the line's
// quantity summed from OFI_PECA_OS. The sum is a subquery, so a link whose part line is already
// gone is still found, with a null sum that reads as 0. No link gives nullopt.
std::optional<VinculoOS> vinculoOS(SqlSession& s, int empresa, int revenda, int contato, int solicitacao, int lancamento)
{
    const SqlRows r = s.query(
        QStringLiteral("select M.EMPRESA_NOTA_FISCAL_E, M.REVENDA_NOTA_FISCAL_E, M.NUMERO_NOTA_FISCAL_E, M.SERIE_NOTA_FISCAL_E,"
                       " M.TIPO_TRANSACAO_E, M.CONTADOR_E, M.ORDEM_ITEM_NF_E,"
                       " (select sum(P.QUANTIDADE) from OFI_PECA_OS P where P.EMPRESA = M.EMPRESA and P.REVENDA = M.REVENDA"
                       "   and P.NRO_OS = M.NRO_OS and P.CONTATO = M.CONTATO and P.NRO_SOLICITACAO = M.NRO_SOLICITACAO"
                       "   and P.NRO_LANCAMENTO = M.NRO_LANCAMENTO) QUANTIDADE"
                       " from OFI_PECA_OS_MAISTRIB M where M.EMPRESA = ? and M.REVENDA = ? and M.CONTATO = ?"
                       " and M.NRO_SOLICITACAO = ? and M.NRO_LANCAMENTO = ?"),
        {parametroBitrib(empresa), parametroBitrib(revenda), parametroBitrib(contato), parametroBitrib(solicitacao),
         parametroBitrib(lancamento)});
    if (r.rows.isEmpty())
        return std::nullopt;
    const QVariantList& l = r.rows.first();
    // Values follow the select's column order, except that -1 is put in for the stock item, which
    // the query does not read; column 6 therefore lands in ordemItemNf and column 7 is the
    // quantity.
    VinculoOS v{{l.value(0).toInt(), l.value(1).toInt(), l.value(2).toInt(), l.value(3).toString(), l.value(4).toString(),
                 l.value(5).toInt(), -1, l.value(6).toInt()},
                l.value(7).toDouble()};
    return v;
}

}  // namespace

// Checks the quantity before touching the database, then hands moveSaldo the negated amount; the
// lower bound there refuses a balance that is too small.
void TdmGeralServer::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                             const QString& SerieNotaFiscal, const QString& TipoTransacao,
                                                             int Contador, int ItemEstoque, int OrdemItemNf,
                                                             double quantidadeUtilizada)
{
    exigePositiva(quantidadeUtilizada);
    try {
        moveSaldo(sql(), {Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador, ItemEstoque, OrdemItemNf},
                  -quantidadeUtilizada);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// The mirror of the subtraction: same key and checks with a positive variation, so QTDE_NOTA is
// the bound that matters.
void TdmGeralServer::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                                          const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                                          double quantidadeDevolvida)
{
    exigePositiva(quantidadeDevolvida);
    try {
        moveSaldo(sql(), {Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador, ItemEstoque, OrdemItemNf},
                  quantidadeDevolvida);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// Giving back the quantity and deleting the link succeed or fail together, since a link left
// behind after the give-back could be returned a second time.
bool TdmGeralServer::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    try {
        // Returning false for a line without a link is a normal result, not a failure: the
        // transaction or savepoint is still closed the usual way.
        return emTransacaoBitrib(sql(), [&] {
            const std::optional<VinculoOS> v = vinculoOS(sql(), Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
            if (!v)
                return false;
            // What went to the line is at most what the entry gave: the line's
            // quantity, or the part of the entry used when that is smaller.
            const SqlRows r = sql().query(QStringLiteral("select QTDE_NOTA - QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES") +
                                              v->entrada.condicao(),
                                          v->entrada.parametros());
            const double usada = r.rows.isEmpty() ? 0.0 : r.rows.first().value(0).toDouble();
            // With QTDE_NOTA 10 and QTDE_SALDO 7, 3 are in use: a line of 5 gives back 3 and the
            // balance becomes 10, while a line of 2 gives back 2 and it becomes 9. The cap keeps
            // moveSaldo from refusing the deletion.
            const double devolver = std::min(v->quantidadeLinha, usada);
            // Nothing worth moving, including an entry that was not found, skips the balance, and
            // the link is still deleted.
            if (devolver > kFolgaQuantidade)
                moveSaldo(sql(), v->entrada, devolver);
            sql().execute(QStringLiteral("delete from OFI_PECA_OS_MAISTRIB where EMPRESA = ? and REVENDA = ? and CONTATO = ?"
                                         " and NRO_SOLICITACAO = ? and NRO_LANCAMENTO = ?"),
                          {parametroBitrib(Empresa), parametroBitrib(Revenda), parametroBitrib(Contato),
                           parametroBitrib(NroSolicitacao), parametroBitrib(NroLancamento)});
            return true;
        });
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// The balance change is a single statement, so no transaction is opened here. Unlike
// ExclusaoItemOS the quantity is not capped: one that would lift the balance above QTDE_NOTA is
// refused by moveSaldo.
bool TdmGeralServer::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade)
{
    exigePositiva(Quantidade);
    try {
        const std::optional<VinculoOS> v = vinculoOS(sql(), Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
        if (!v)
            return false;
        moveSaldo(sql(), v->entrada, Quantidade);
        return true;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

bool TdmGeralServer::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                                          int NroLancamento, int ItemEstoque, const QString& TipoOperacao)
{
    Q_UNUSED(ItemEstoque);  // the line names the item already
    // Refused before any SQL runs. The comparison is exact, so a lower-case "e" is refused too.
    if (TipoOperacao != QLatin1String("E"))
        throw EServerError(QStringLiteral("Operação de orçamento inválida para a bitributação: [%1].").arg(TipoOperacao));
    try {
        // The count of deleted rows is the answer: no row means there was no hold, and calling
        // again for the same line gives false.
        return sql().execute(QStringLiteral("delete from OFI_ORCAMENTO_MAISTRIB where EMPRESA = ? and REVENDA = ? and CONTATO = ?"
                                            " and NRO_ORCAMENTO = ? and NRO_SOLICITACAO = ? and NRO_LANCAMENTO = ?"),
                             {parametroBitrib(Empresa), parametroBitrib(Revenda), parametroBitrib(Contato),
                              parametroBitrib(NroOrcamento), parametroBitrib(NroSolicitacao), parametroBitrib(NroLancamento)}) > 0;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

}  // namespace server
