#include "client/session/SQLDataSetZelt.h"

#include <memory>

#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"

TSQLDataSetZelt::TSQLDataSetZelt(const QString& name) : TClientDataSet(name)
{
    FTecnologia = tClientServer;
}

bool TSQLDataSetZelt::ExecSQL(bool ExecDirect)
{
    if (FTecnologia == tDataSnap) {
        if (!FSQLConnection)
            throw EDatabaseError(QStringLiteral("%1: conexão SQL não informada.").arg(Name));
        // One proxy per call, freed before any error leaves.
        auto xPbConexaoSC = std::make_unique<TdmConexaoServerClient>(FSQLConnection->DBXConnection());
        if (!xPbConexaoSC->ExecutaDML(CommandText, false))
            throw EDatabaseError(xPbConexaoSC->GetMensagemErro());
        return true;
    }
    if (!ConexaoDireta)
        throw EDatabaseError(QStringLiteral("%1: conexão direta ao banco não informada.").arg(Name));
    ConexaoDireta->ExecSQL(CommandText, ExecDirect);
    return true;
}

void TSQLDataSetZelt::Refresh()
{
    if (!Active())
        return;
    Close();
    Open();
}
