#pragma once
// How the billing modules write their editable datasets through to the server
// and keep the field-level change log of their logged tables.
//
// A posted or deleted row reaches the server at once (one apply per post or
// delete). For a logged table the log entry and the apply share one server
// transaction of the connection module: begun before the log (joined when the
// caller has one open), committed after a clean apply, rolled back when the
// server refuses the row (before the reconcile dialog opens, so no lock waits
// on the user) or the post fails after the log. A change the server refuses
// therefore leaves no log entry.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "platform/data/ClientDataSet.h"

class TdmConexao;

namespace billing {

class LigacaoServidor;

// How the deletes of a logged dataset reach the change log.
enum class ExclusaoLog {
    Nenhuma,   // applied, not logged
    Copia,     // a copy of the dataset is taken before the delete; "E" from its old key values once the server took it
    Imediata,  // "E" from the row's old key values before the delete
};

struct TabelaLogada {
    QString tabela;
    QStringList chaves;  // key fields in order; their values as text joined by "-"
    bool logaPost = true;
    ExclusaoLog exclusao = ExclusaoLog::Copia;
};

class RegistroAlteracoes {
public:
    // `caption`/`acoes`: the reconcile dialog's caption and the caption of its
    // group of actions (empty: the platform's).
    RegistroAlteracoes(LigacaoServidor& ligacao, QString caption = {}, QString acoes = {});
    ~RegistroAlteracoes();

    // Binds the shared write-through handlers: AfterPost, AfterDelete,
    // AfterCancel and OnReconcileError.
    void ligaPadrao(TClientDataSet& dataSet);
    // Binds only the reconcile handler (datasets that are read, not written).
    void ligaReconcilia(TClientDataSet& dataSet);
    // Registers a logged dataset and binds the shared handlers with the log
    // steps its table asks for (BeforePost when it logs posts, BeforeDelete
    // and AfterDelete by its delete form). A module whose dataset has rules of
    // its own binds its handler afterwards and calls the step from it.
    void ligaLogada(TClientDataSet& dataSet, TabelaLogada tabela);

    // The table a dataset was registered with; null when it is not logged.
    const TabelaLogada* tabela(const TClientDataSet& dataSet) const;

    // --- Handlers ---------------------------------------------------------------
    // Applies with no error limit; a refused row puts the dataset back into
    // edit. Ends the log transaction the post opened.
    void padraoAfterPost(TClientDataSet& dataSet);
    // Applies with no error limit; a refused delete brings the row back. The
    // logged forms write or keep their "E" only when the server took it.
    void padraoAfterDelete(TClientDataSet& dataSet);
    // Drops every pending change; rolls back the log transaction the post
    // opened.
    void padraoAfterCancel(TClientDataSet& dataSet);
    // Rolls back the open log transaction, then shows the reconcile dialog and
    // answers what the user chose there (abort when it is closed without OK).
    void padraoReconcileError(TClientDataSet& dataSet, EReconcileError& e, TUpdateKind kind, TReconcileAction& action);

    // OnPostError of a logged dataset: a post that fails after its log rolls
    // the log back (the row stays as typed).
    void falhaPost(TClientDataSet& dataSet);
    // OnPostError of a logged dataset: the dataset itself refused the post (a
    // key already under a unique index, a required field empty). Rolls the
    // log back as falhaPost does and raises the refusal in the user's words.
    [[noreturn]] void recusaPost(TClientDataSet& dataSet, const EDatabaseError& e);
    // The BeforePost log step: "A" in edit, "I" in insert, nothing otherwise;
    // the key is read from the row being posted.
    void logaPost(TClientDataSet& dataSet);
    // For a dataset that writes its own log entries: begins the log and apply
    // transaction (joined when the caller has one open) that its shared
    // AfterPost commits after a clean apply and that a refusal, a failed post
    // (falhaPost) or a cancel rolls back. A transaction left open by an earlier
    // post of the dataset is rolled back first.
    void abreLogProprio(TClientDataSet& dataSet);
    // The BeforeDelete step of the dataset's delete form: the copy (Copia) or
    // the "E" entry (Imediata).
    void antesExclusao(TClientDataSet& dataSet);

    // The copy of the dataset taken before its last delete; null before the first.
    TClientDataSet* cdsLcDelete() const { return cdsLcDelete_.get(); }

    // Opens the log transaction of a change of `dataSet` early, for a handler
    // that writes other rows before the change's own apply (they then stand
    // or fall with it); joins the caller's transaction when one is open.
    void abreTransacao(const TClientDataSet& dataSet);
    // Ends the transaction this registry opened for `dataSet` (no-op
    // otherwise): commits when `confirma`, else rolls back.
    void encerraTransacao(const TClientDataSet& dataSet, bool confirma);

private:
    const TabelaLogada& logada(const TClientDataSet& dataSet) const;
    QString chaveAntiga(const TClientDataSet& dataSet, const TabelaLogada& tabela) const;

    LigacaoServidor& ligacao_;
    QString caption_, acoes_;
    std::map<const TClientDataSet*, TabelaLogada> tabelas_;
    std::unique_ptr<TClientDataSet> cdsLcDelete_;
    const TClientDataSet* transacao_ = nullptr;  // the dataset whose log transaction this registry opened
};

}  // namespace billing
