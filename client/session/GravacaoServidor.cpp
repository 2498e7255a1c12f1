#include "client/session/GravacaoServidor.h"

#include <QSet>
#include <vector>

#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Provider.h"
#include "platform/data/UpdateErrors.h"
#include "platform/net/DBXConnection.h"
#include "platform/ui/Dialogs.h"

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
        throw Exception(data::serverCallOutcomeUnknown(e.Kind()) ? data::saveOutcomeUnknownMessage(e.Message)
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

namespace {

// One attempt of aplicaJuntos. `mesclados`: the datasets whose refused rows
// this save already merged (or corrected) and sent again.
bool aplicaJuntosUmaVez(TdmConexao& con, const QList<TClientDataSet*>& conjuntos, QSet<const TClientDataSet*>& mesclados)
{
    std::vector<TDataPacket> deltas;
    for (TClientDataSet* ds : conjuntos)
        deltas.push_back(ds->ChangeCount() > 0 ? ds->Delta() : TDataPacket());
    // The server's answer per dataset: refused rows, and written rows as it
    // read them back.
    std::vector<std::vector<TUpdateError>> respostas(size_t(conjuntos.size()));
    qsizetype recusado = -1;
    std::vector<TUpdateError> recusas;
    FimTransacao fim;
    {
        ui::HourglassCursor ampulheta;
        fim = emTransacao(con, [&] {
            for (qsizetype i = 0; i < conjuntos.size(); ++i) {
                if (conjuntos[i]->ChangeCount() == 0)
                    continue;
                respostas[size_t(i)] = conjuntos[i]->Provider->ApplyUpdates(deltas[size_t(i)], -1);
                for (const TUpdateError& r : respostas[size_t(i)])
                    if (r.ErrorCode != data::kRowStoredAnswer)
                        recusas.push_back(r);
                if (!recusas.empty()) {
                    recusado = i;
                    return false;
                }
            }
            return true;
        });
    }
    if (recusado >= 0) {
        // Rolled back: the refused row through its dataset's reconcile
        // handling, every other row of every dataset still to be sent.
        int linhasMescladas = 0;
        ui::guarded([&] {
            conjuntos[recusado]->Reconcile(deltas[size_t(recusado)], recusas, linhasMescladas, false);
        });
        // Merged with the stored row: the merged values are sent once more
        // with the rest, which may bring the refusal of another dataset (a
        // header's detail the colleague changed too) to merge in its turn. A
        // dataset refused again after its merge stays pending.
        if (linhasMescladas > 0 && !mesclados.contains(conjuntos[recusado])) {
            mesclados.insert(conjuntos[recusado]);
            return aplicaJuntosUmaVez(con, conjuntos, mesclados);
        }
        return false;
    }
    if (!fim.erro.isEmpty())
        throw Exception(fim.desconhecido ? data::saveOutcomeUnknownMessage(fim.erro)
                                         : data::notSavedMessage(textoParaUsuario(fim.erro, conjuntos.value(0))));
    for (qsizetype i = 0; i < conjuntos.size(); ++i)
        if (conjuntos[i]->ChangeCount() > 0)
            conjuntos[i]->Reconcile(deltas[size_t(i)], respostas[size_t(i)]);
    return true;
}

}  // namespace

bool aplicaJuntos(TdmConexao& conexao, const QList<TClientDataSet*>& conjuntos)
{
    QList<TClientDataSet*> alterados;
    for (TClientDataSet* ds : conjuntos)
        if (ds->ChangeCount() > 0)
            alterados << ds;
    if (alterados.isEmpty())
        return true;
    if (alterados.size() == 1) {
        // One dataset goes its own way: a merge in the reconcile dialog is
        // sent again, and an answer lost after the call left is said to leave
        // the outcome unknown.
        ui::HourglassCursor ampulheta;
        try {
            aplicaPost(*alterados.first());
        } catch (const EAbort&) {
            return false;
        }
        // Applied, or settled by the reconcile dialog (refreshed, cancelled):
        // nothing is left to send. A refusal left pending is back in editing.
        return alterados.first()->ChangeCount() == 0;
    }
    QSet<const TClientDataSet*> mesclados;
    return aplicaJuntosUmaVez(conexao, alterados, mesclados);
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
        throw Exception(data::serverCallOutcomeUnknown(e.Kind()) ? data::deleteOutcomeUnknownMessage(e.Message)
                                                                  : data::notDeletedMessage(e.Message));
    } catch (const Exception& e) {
        DataSet.CancelUpdates();
        throw Exception(data::notDeletedMessage(textoParaUsuario(e.Message, &DataSet)));
    }
    if (recusadas > 0)
        DataSet.CancelUpdates();
}

FimTransacao emTransacao(TdmConexao& conexao, const std::function<bool()>& passos)
{
    FimTransacao fim;
    bool aberta = false, confirmando = false;
    const auto desfaz = [&] {
        if (!aberta)
            return;
        aberta = false;
        try {
            conexao.RollbackTransacao();
        } catch (const Exception&) {
            // the connection itself failed; the server rolls back when the session ends
        }
    };
    try {
        if (!conexao.IniciaTransacao()) {
            fim.erro = conexao.GetMensagemErro();
            return fim;
        }
        aberta = true;
        if (!passos()) {
            desfaz();
            return fim;
        }
        confirmando = true;
        if (!conexao.ComitaTransacao()) {
            fim.erro = conexao.GetMensagemErro();
            desfaz();
            return fim;
        }
        aberta = false;
        fim.gravada = true;
    } catch (const ECommunicationError& e) {
        // Lost before the commit was asked for, the server rolled the
        // transaction back; lost while its answer was awaited, it may be done.
        fim.erro = e.Message;
        fim.desconhecido = confirmando && data::serverCallOutcomeUnknown(e.Kind());
        desfaz();
    } catch (const EAbort&) {
        desfaz();
        throw;
    } catch (const Exception& e) {
        fim.erro = e.Message;
        desfaz();
    }
    return fim;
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

QString textoRecusaPost(const EDatabaseError& e, const TClientDataSet& DataSet)
{
    const auto rotulo = [&DataSet](const QString& campo) {
        const TField* f = DataSet.FindField(campo);
        return f ? f->DisplayLabel() : campo;
    };
    if (const auto* chave = dynamic_cast<const EKeyViolation*>(&e)) {
        QStringList rotulos;
        if (const TIndexDef* indice = DataSet.IndexDefs.Find(chave->IndexName))
            for (const QString& campo : indice->Fields.split(u';', Qt::SkipEmptyParts))
                rotulos << rotulo(campo.trimmed());
        return data::duplicateKeyMessage(rotulos);
    }
    if (const auto* obrigatorio = dynamic_cast<const ERequiredFieldError*>(&e))
        return data::refusalMessage(data::StoreRefusal::Required, rotulo(obrigatorio->FieldName));
    return textoParaUsuario(e.Message, &DataSet);
}

}  // namespace session
