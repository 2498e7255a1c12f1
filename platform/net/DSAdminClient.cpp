#include "platform/net/DSAdminClient.h"

TDSAdminClient::TDSAdminClient(TDBXConnection* connection) : TDSAdminClient(connection, true) {}

TDSAdminClient::TDSAdminClient(TDBXConnection* connection, bool instanceOwner)
    : FDBXConnection(connection), FInstanceOwner(instanceOwner)
{
    if (!connection)
        throw Exception(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

TDSAdminClient::~TDSAdminClient() = default;

TDBXCommand& TDSAdminClient::CommandFor(std::unique_ptr<TDBXCommand>& field, const QString& text, int argumentCount)
{
    if (!field) {
        field = FDBXConnection->CreateCommand();
        field->CommandType = QStringLiteral("DataSnap.ServerMethod");
        field->Text = text;
        field->Prepare(argumentCount);
    }
    return *field;
}
