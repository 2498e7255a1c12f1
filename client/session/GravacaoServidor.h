#pragma once
// The write-through of a dataset whose every post and delete goes to the
// application server at once: what the standard handlers of the data modules
// do after a post and after a delete, and the words a refusal reaches the
// user in.
//
// A post or a delete that did not reach the table leaves the record as the
// user had it (the post's changes in editing, the deleted row back) and says
// that nothing was saved; a row the server refused goes through the reconcile
// dialog first, as the dataset's OnReconcileError decides.
#include <QList>
#include <QString>
#include <functional>

class EDatabaseError;
class TClientDataSet;
class TdmConexao;

namespace session {

// After a post: applies the dataset's changes with no error limit. A refused
// row leaves the record in editing while its change is pending; a call that
// failed as a whole (the server gone) puts the record back in editing with
// its changes and raises the reason, saying that nothing was saved.
void aplicaPost(TClientDataSet& DataSet);

// Applies the changes of several datasets (a header and its rows) through
// `conexao` in one transaction: all of them or none. True when every change
// is stored and settled. A row the server refused goes through its dataset's
// reconcile handling (which tells the user): a row merged or corrected there
// is sent once more with the rest (once per dataset, so a header and its
// detail refused in turn are both settled); otherwise false, the transaction
// rolled back and every dataset's changes still pending (but what the handler
// itself settled). A call that failed raises the reason in the user's words,
// every change pending; an answer lost while the commit was awaited is said
// to leave the outcome unknown. With one dataset changed it is that dataset's own apply
// (aplicaPost: the record back in editing on a failed call).
bool aplicaJuntos(TdmConexao& conexao, const QList<TClientDataSet*>& conjuntos);

// After a delete: applies it; a refused row or a failed call brings every
// pending change back (the deleted row returns). A failed call raises the
// reason, saying that the record was not deleted.
void aplicaExclusao(TClientDataSet& DataSet);

// How a transaction run by emTransacao ended.
struct FimTransacao {
    bool gravada = false;       // committed
    QString erro;               // why it failed; empty when committed or refused
    bool desconhecido = false;  // lost while the commit's answer was awaited: it may be stored
};

// One transaction on `conexao`: begins it, runs `passos` and commits. `passos`
// answers false to refuse (rolled back, no error) and raises for a failure
// (rolled back, its text in `erro`); a refused begin or commit is a failure
// with the server's text. A connection lost once the commit was asked for
// leaves the outcome unknown. EAbort passes through after the rollback.
FimTransacao emTransacao(TdmConexao& conexao, const std::function<bool()>& passos);

// The text a user reads for a refusal: an engine's own text (a constraint, a
// value too long, a read-only database) becomes a Portuguese sentence naming
// the field by the label `DataSet` gives it; any other text stays as it is.
QString textoParaUsuario(const QString& texto, const TClientDataSet* DataSet = nullptr);

// The text a user reads for a post the dataset itself refused before it went
// anywhere (a value already under one of its unique indexes, a required field
// left empty): the sentence the same refusal by the server reads in, naming
// the fields by their labels. Any other failure reads as textoParaUsuario.
QString textoRecusaPost(const EDatabaseError& e, const TClientDataSet& DataSet);

}  // namespace session
