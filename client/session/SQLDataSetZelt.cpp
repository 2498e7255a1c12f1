#include "client/session/SQLDataSetZelt.h"

#include <memory>

#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"

namespace session {

namespace {

[[noreturn]] void semSuporte()
{
    throw EDatabaseError(QStringLiteral("A conexão direta ao banco não executa esta operação."));
}

}  // namespace

TDataPacket TConexaoDireta::Query(const QString&, const TParams&)
{
    semSuporte();
}

int TConexaoDireta::Execute(const QString&, const TParams&)
{
    semSuporte();
}

void TConexaoDireta::StartTransaction()
{
    semSuporte();
}

void TConexaoDireta::Commit()
{
    semSuporte();
}

void TConexaoDireta::Rollback()
{
    semSuporte();
}

bool TConexaoDireta::InTransaction() const
{
    return false;
}

TConexaoDireta& conexaoDireta(TSQLConnection& connection)
{
    auto* direta = dynamic_cast<TConexaoDireta*>(connection.DirectDriver);
    if (!direta)
        throw EDatabaseError(QStringLiteral("A conexão %1 não tem acesso direto ao banco (driver %2).")
                                 .arg(connection.ConnectionName, connection.DriverName));
    return *direta;
}

}  // namespace session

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
