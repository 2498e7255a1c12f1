/*
 * Applies posted and deleted rows to the server from the datasets' own events and writes
 * change-log entries in the same transaction. For a logged post, BeforePost opens the transaction
 * and writes the entry, and AfterPost applies the row and commits; a post error, a cancel or a
 * reconcile error rolls back instead. The steps are tied together by transacao_, which holds the
 * dataset whose transaction is open, so a request to end it for another dataset does nothing.
 * Deletes follow the same path, with the entry written before or after the apply depending on the
 * table's ExclusaoLog.
 */
#include "client/billing/RegistroAlteracoes.h"

#include "client/billing/ModuloServidor.h"
#include "client/general/ServicosGeral.h"
#include "client/general/TransacaoLog.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace billing {

RegistroAlteracoes::RegistroAlteracoes(LigacaoServidor& ligacao, QString caption, QString acoes)
    : ligacao_(ligacao), caption_(std::move(caption)), acoes_(std::move(acoes))
{
}

RegistroAlteracoes::~RegistroAlteracoes()
{
    // An exception leaving a destructor would terminate the program, so none may escape this
    // rollback.
    if (transacao_) {
        transacao_ = nullptr;
        try {
            general::encerraTransacaoLog(ligacao_.conexao(), false);
        } catch (...) {  // the connection may be gone with the program
        }
    }
}

void RegistroAlteracoes::ligaReconcilia(TClientDataSet& dataSet)
{
    // The handler captures this, so the registry must outlive any event the dataset can still
    // raise.
    dataSet.OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        padraoReconcileError(d, e, k, a);
    };
}

void RegistroAlteracoes::ligaPadrao(TClientDataSet& dataSet)
{
    dataSet.AfterPost = [this](TClientDataSet& d) { padraoAfterPost(d); };
    dataSet.AfterDelete = [this](TClientDataSet& d) { padraoAfterDelete(d); };
    dataSet.AfterCancel = [this](TClientDataSet& d) { padraoAfterCancel(d); };
    ligaReconcilia(dataSet);
}

void RegistroAlteracoes::ligaLogada(TClientDataSet& dataSet, TabelaLogada tabela)
{
    ligaPadrao(dataSet);
    if (tabela.logaPost) {
        dataSet.BeforePost = [this](TClientDataSet& d) { logaPost(d); };
        // The TDataAction is left as it came because recusaPost always throws.
        dataSet.OnPostError = [this](TClientDataSet& d, EDatabaseError& e, TDataAction&) { recusaPost(d, e); };
    }
    if (tabela.exclusao != ExclusaoLog::Nenhuma)
        dataSet.BeforeDelete = [this](TClientDataSet& d) { antesExclusao(d); };
    // The key is the dataset's address, so a registered dataset must not be moved or replaced by
    // another object.
    tabelas_[&dataSet] = std::move(tabela);
}

const TabelaLogada* RegistroAlteracoes::tabela(const TClientDataSet& dataSet) const
{
    const auto it = tabelas_.find(&dataSet);
    return it == tabelas_.end() ? nullptr : &it->second;
}

const TabelaLogada& RegistroAlteracoes::logada(const TClientDataSet& dataSet) const
{
    if (const TabelaLogada* t = tabela(dataSet))
        return *t;
    throw EDatabaseError(QStringLiteral("%1: tabela sem registro de alterações.").arg(dataSet.Name));
}

void RegistroAlteracoes::abreTransacao(const TClientDataSet& dataSet)
{
    // When the caller's transaction is joined, transacao_ is not set here, so the later
    // encerraTransacao calls do nothing and the commit or rollback stays with the caller.
    if (general::abreTransacaoLog(ligacao_.conexao()))
        transacao_ = &dataSet;
}

void RegistroAlteracoes::encerraTransacao(const TClientDataSet& dataSet, bool confirma)
{
    if (transacao_ != &dataSet)
        return;
    // Cleared before the call so that a commit that fails is not followed by a second attempt to
    // end the transaction from a caller's catch block.
    transacao_ = nullptr;
    QString erro;
    // Only a failed commit raises; a rollback reported as failed stays silent so that it does not
    // hide the error that led to it.
    if (!general::encerraTransacaoLog(ligacao_.conexao(), confirma, &erro) && confirma)
        throw EDatabaseError(erro);
}

// --- Write-through ----------------------------------------------------------------

void RegistroAlteracoes::padraoAfterPost(TClientDataSet& dataSet)
{
    int erros = 0;
    try {
        erros = dataSet.ApplyUpdates(-1);
    } catch (...) {
        encerraTransacao(dataSet, false);
        throw;
    }
    // If the reconcile handler already rolled back during the apply, transacao_ is null and this
    // does nothing.
    encerraTransacao(dataSet, erros <= 0);
    if (erros > 0)
        dataSet.Edit();
}

void RegistroAlteracoes::padraoAfterDelete(TClientDataSet& dataSet)
{
    const TabelaLogada* t = tabela(dataSet);
    // An unregistered dataset counts as Nenhuma, so its delete is applied without a log.
    const ExclusaoLog forma = t ? t->exclusao : ExclusaoLog::Nenhuma;
    // Only Copia opens its transaction here; for Imediata, antesExclusao has already opened it and
    // written the entry.
    if (forma == ExclusaoLog::Copia)
        abreTransacao(dataSet);
    try {
        if (dataSet.ApplyUpdates(-1) > 0) {
            encerraTransacao(dataSet, false);
            // Discards all pending changes of the dataset, not just the refused delete.
            dataSet.CancelUpdates();
            return;
        }
        // The deleted row is no longer in dataSet, so the key and values come from the copy; t
        // cannot be null when forma is Copia.
        if (forma == ExclusaoLog::Copia && cdsLcDelete_)
            general::gravaLogAlteracao(*cdsLcDelete_, t->tabela, chaveAntiga(*cdsLcDelete_, *t), QStringLiteral("E"));
        encerraTransacao(dataSet, true);
    } catch (...) {
        encerraTransacao(dataSet, false);
        throw;
    }
}

void RegistroAlteracoes::padraoAfterCancel(TClientDataSet& dataSet)
{
    encerraTransacao(dataSet, false);
    if (dataSet.ChangeCount() > 0)
        dataSet.CancelUpdates();
}

void RegistroAlteracoes::padraoReconcileError(TClientDataSet& dataSet, EReconcileError& e, TUpdateKind kind,
                                              TReconcileAction& action)
{
    encerraTransacao(dataSet, false);
    ui::ReconcileRequest pedido = session::pedidoReconciliacao(dataSet, e, kind);
    pedido.caption = caption_;
    pedido.actionsCaption = acoes_;
    action = session::escolheConciliacao(dataSet, pedido, e, kind);
}

// --- Change log ---------------------------------------------------------------------

void RegistroAlteracoes::falhaPost(TClientDataSet& dataSet)
{
    encerraTransacao(dataSet, false);
}

void RegistroAlteracoes::recusaPost(TClientDataSet& dataSet, const EDatabaseError& e)
{
    falhaPost(dataSet);
    throw EDatabaseError(session::textoRecusaPost(e, dataSet));
}

void RegistroAlteracoes::logaPost(TClientDataSet& dataSet)
{
    const TabelaLogada& t = logada(dataSet);
    QString tipo;
    if (dataSet.State() == dsEdit)
        tipo = QStringLiteral("A");
    else if (dataSet.State() == dsInsert)
        tipo = QStringLiteral("I");
    else
        return;
    // The key is built before the transaction opens, so a missing key field raises with nothing to
    // undo. Key values 1 and 3 give "1-3".
    QStringList partes;
    for (const QString& campo : t.chaves)
        partes << dataSet.FieldByName(campo).AsString();
    // A transaction left open by an earlier post of this dataset that failed on the way.
    encerraTransacao(dataSet, false);
    abreTransacao(dataSet);
    try {
        general::gravaLogAlteracao(dataSet, t.tabela, partes.join(QLatin1Char('-')), tipo);
    } catch (...) {
        encerraTransacao(dataSet, false);
        throw;
    }
}

void RegistroAlteracoes::abreLogProprio(TClientDataSet& dataSet)
{
    encerraTransacao(dataSet, false);
    abreTransacao(dataSet);
}

QString RegistroAlteracoes::chaveAntiga(const TClientDataSet& dataSet, const TabelaLogada& tabela) const
{
    QStringList partes;
    for (const QString& campo : tabela.chaves) {
        const TField& f = dataSet.FieldByName(campo);
        // OldValue keeps the stored key even if the field was edited: a key changed from 5 to 7 is
        // still logged as 5.
        partes << data::variantToText(f.OldValue(), f.DataType());  // as the post's key: a date as a date
    }
    return partes.join(QLatin1Char('-'));
}

void RegistroAlteracoes::antesExclusao(TClientDataSet& dataSet)
{
    const TabelaLogada& t = logada(dataSet);
    // No transaction is opened for the copy; padraoAfterDelete opens it around the apply and the
    // entry.
    if (t.exclusao == ExclusaoLog::Copia) {
        cdsLcDelete_ = general::copiaParaExclusao(dataSet, QStringLiteral("cdsLcDelete"));  // the previous copy goes
        return;
    }
    if (t.exclusao != ExclusaoLog::Imediata)
        return;
    // This transaction stays open after the handler returns, until padraoAfterDelete commits it or
    // rolls it back.
    encerraTransacao(dataSet, false);
    abreTransacao(dataSet);
    try {
        general::gravaLogAlteracao(dataSet, t.tabela, chaveAntiga(dataSet, t), QStringLiteral("E"));
    } catch (...) {
        encerraTransacao(dataSet, false);
        throw;
    }
}

}  // namespace billing
