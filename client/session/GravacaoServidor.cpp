#include "client/session/GravacaoServidor.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/FailureTexts.h"

namespace session {

void aplicaPost(TClientDataSet& DataSet)
{
    int recusadas = 0;
    try {
        recusadas = DataSet.ApplyUpdates(-1);
    } catch (const EAbort&) {
        throw;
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
    QString rotulo = recusa.column;
    if (DataSet && !recusa.column.isEmpty())
        if (const TField* f = DataSet->FindField(recusa.column))
            rotulo = f->DisplayLabel();
    return data::refusalMessage(recusa.kind, rotulo, recusa.maxLength);
}

}  // namespace session
