/*
 * Gives a logged change its own transaction or leaves it in the caller's; the opener's boolean
 * tells the caller whether ending it is its job.
 */
#include "client/general/TransacaoLog.h"

#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"

namespace general {

bool abreTransacaoLog(TdmConexao& con)
{
    if (con.EmTransacao())
        return false;
    if (!con.IniciaTransacao())
        throw EDatabaseError(con.GetMensagemErro());
    return true;
}

bool encerraTransacaoLog(TdmConexao& con, bool confirma, QString* erro)
{
    if (confirma && con.ComitaTransacao())
        return true;
    if (confirma && erro)
        *erro = con.GetMensagemErro();
    // Also reached after a failed commit, whose message is copied first, before another call on
    // the connection.
    con.RollbackTransacao();
    return false;
}

std::unique_ptr<TClientDataSet> copiaParaExclusao(const TClientDataSet& ds, const QString& nome)
{
    auto copia = std::make_unique<TClientDataSet>(nome);
    copia->SetData(ds.RecordData());
    return copia;
}

}  // namespace general
