#include "client/session/GravacaoServidor.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/FailureTexts.h"
#include "platform/net/DBXConnection.h"

namespace session {

void aplicaPost(TClientDataSet& DataSet)
{
    int recusadas = 0;
    try {
        recusadas = DataSet.ApplyUpdates(-1);
    } catch (const EAbort&) {
        throw;
    } catch (const ECommunicationError& e) {
        // The posted values stay in the change log and come back into the
        // edit. Whether they reached the table is known only when the call
        // never left; a connection dropped after it was sent leaves the
        // outcome unknown, and the user is told how to find it out.
        DataSet.Edit();
        throw Exception(data::serverCallOutcomeUnknown(e.Message) ? data::saveOutcomeUnknownMessage(e.Message)
                                                                  : data::notSavedMessage(e.Message));
    } catch (const Exception& e) {
        // Nothing reached the table: the posted values stay in the change log
        // and come back into the edit, for the next post to send again.
        DataSet.Edit();
        throw Exception(data::notSavedMessage(textoParaUsuario(e.Message, &DataSet)));
    }
    // A refused row the reconcile dialog left pending is corrected in the
    // edit; one it refreshed or cancelled has nothing left to save.
    if (recusadas > 0 && DataSet.ChangeCount() > 0)
        DataSet.Edit();
}

void aplicaExclusao(TClientDataSet& DataSet)
{
    int recusadas = 0;
    try {
        recusadas = DataSet.ApplyUpdates(-1);
    } catch (const EAbort&) {
        throw;
    } catch (const ECommunicationError& e) {
        DataSet.CancelUpdates();
        throw Exception(data::serverCallOutcomeUnknown(e.Message) ? data::deleteOutcomeUnknownMessage(e.Message)
                                                                  : data::notDeletedMessage(e.Message));
    } catch (const Exception& e) {
        DataSet.CancelUpdates();
        throw Exception(data::notDeletedMessage(textoParaUsuario(e.Message, &DataSet)));
    }
    if (recusadas > 0)
        DataSet.CancelUpdates();
}

QString textoParaUsuario(const QString& texto, const TClientDataSet* DataSet)
{
    const data::EngineRefusal recusa = data::readEngineRefusal(texto);
    if (recusa.kind == data::StoreRefusal::Other && !data::isEngineText(texto))
        return texto;
    QStringList rotulos;
    for (const QString& coluna : recusa.columns) {
        const TField* f = DataSet ? DataSet->FindField(coluna) : nullptr;
        rotulos << (f ? f->DisplayLabel() : coluna);
    }
    if (recusa.kind == data::StoreRefusal::Duplicate)
        return data::duplicateKeyMessage(rotulos);
    return data::refusalMessage(recusa.kind, rotulos.value(0), recusa.maxLength);
}

}  // namespace session
