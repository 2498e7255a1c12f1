/*
 * Carries a dataset's open, apply and execute requests to the application server as calls of named
 * server methods. Each operation keeps its own command, made by one shared helper at first use and
 * reused afterwards, so a later call only sets the parameters again and executes. Data packets
 * travel as bytes: they are encoded on the way in and decoded from the result position on the way
 * out.
 */
#include "platform/net/RemoteProvider.h"

#include "platform/data/DataPacket.h"
#include "platform/data/UpdateErrors.h"
#include "platform/net/ProviderPacket.h"

// The connection struct is copied, but the TDBXConnection it points to is not owned and must
// outlive this provider.
TRemoteProvider::TRemoteProvider(const TDSProviderConnection& connection, const QString& providerName)
    : connection_(connection), providerName_(providerName)
{
    if (!connection_.SQLConnection)
        throw Exception(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

TRemoteProvider::~TRemoteProvider() = default;

// The method and argument count matter only on the first call for a field; later calls return the
// prepared command unchanged. Each field must therefore stay paired with one method. A class
// "TdmConexaoServer" and method "AS_Execute" give the text "TdmConexaoServer.AS_Execute".
TDBXCommand& TRemoteProvider::Command(std::unique_ptr<TDBXCommand>& field, const char* method, int argumentCount)
{
    if (!field) {
        field = connection_.SQLConnection->CreateCommand();
        field->CommandType = QStringLiteral("DataSnap.ServerMethod");
        field->Text = connection_.ServerClassName + QLatin1Char('.') + QLatin1String(method);
        field->Prepare(argumentCount);
    }
    return *field;
}

namespace {

// The refused row as stored now, by field name; empty when the provider sent
// none or what it sent does not read.
QVariantMap currentRow(const QByteArray& packet)
{
    QVariantMap values;
    if (packet.isEmpty())
        return values;
    try {
        const TDataPacket rows = TDataPacket::FromBytes(packet);
        // A packet with no row or several cannot stand for one refused row, so it counts as no
        // answer.
        if (rows.RowCount() != 1)
            return values;
        for (int f = 0; f < rows.Fields.Count(); ++f)
            values.insert(rows.Fields[f].Name.toUpper(), rows.Value(0, f));
    } catch (const Exception&) {
        // A value may fail after others were inserted; clearing keeps a half-read row from
        // reaching the caller.
        values.clear();
    }
    return values;
}

net::NamedValues ParamValues(const TParams& params)
{
    net::NamedValues values;
    for (int i = 0; i < params.Count(); ++i)
        values.append({params[i].Name, params[i].Value});
    return values;
}

}  // namespace

TDataPacket TRemoteProvider::Open(const QString& commandText, const TParams& params)
{
    const net::NamedValues values = ParamValues(params);
    // AS_GetRecords(ProviderName, Count, out RecsOut, Options, CommandText,
    //               ParamReader, OwnerDataStream): result at 7.
    TDBXCommand& cmd = Command(getRecords_, "AS_GetRecords", 7);
    cmd.Parameter(0).SetWideString(providerName_);
    cmd.Parameter(1).SetInt32(-1);
    cmd.Parameter(2).SetNull();
    cmd.Parameter(3).SetInt32(0);
    cmd.Parameter(4).SetWideString(commandText);
    cmd.Parameter(5).SetStreamValue(net::encodeParams(values));
    cmd.Parameter(6).SetStreamValue(std::nullopt);
    cmd.ExecuteUpdate();
    // Only a packet that does not decode is reworded with the provider's name; errors raised by
    // the call itself pass through as they are.
    try {
        return TDataPacket::FromBytes(cmd.Parameter(7).GetVariant().toByteArray());
    } catch (const EMalformedPacket& e) {
        throw EDatabaseError(QStringLiteral("Pacote de dados inválido do provedor %1: %2").arg(providerName_, e.Message));
    }
}

std::vector<TUpdateError> TRemoteProvider::ApplyUpdates(const TDataPacket& delta, int maxErrors)
{
    // AS_ApplyUpdates(ProviderName, DeltaStream, MaxErrors, out ErrorCount,
    //                 OwnerDataStream): result at 5.
    TDBXCommand& cmd = Command(applyUpdates_, "AS_ApplyUpdates", 5);
    cmd.Parameter(0).SetWideString(providerName_);
    cmd.Parameter(1).SetVariant(delta.ToBytes());
    cmd.Parameter(2).SetInt32(maxErrors);
    cmd.Parameter(3).SetNull();
    cmd.Parameter(4).SetStreamValue(std::nullopt);
    cmd.ExecuteUpdate();
    std::vector<TUpdateError> errors;
    for (const net::ApplyErrorRow& e : net::decodeApplyErrors(cmd.Parameter(5).GetVariant().toByteArray())) {
        // A refused row is always reported, with code 0 unless it was deleted. An applied row is
        // reported only when its stored values came back, so a non-empty result does not by itself
        // mean failure: callers must look at the code.
        if (!e.applied)
            errors.push_back(TUpdateError{e.row, e.message, e.deleted ? data::kRowDeletedError : 0, currentRow(e.current)});
        else if (QVariantMap stored = currentRow(e.current); !stored.isEmpty())
            errors.push_back(TUpdateError{e.row, QString(), data::kRowStoredAnswer, std::move(stored)});
    }
    return errors;
}

void TRemoteProvider::Execute(const QString& commandText, const TParams& params)
{
    // AS_Execute(ProviderName, CommandText, var ParamReader, var OwnerDataStream).
    TDBXCommand& cmd = Command(execute_, "AS_Execute", 4);
    cmd.Parameter(0).SetWideString(providerName_);
    cmd.Parameter(1).SetWideString(commandText);
    cmd.Parameter(2).SetStreamValue(net::encodeParams(ParamValues(params)));
    cmd.Parameter(3).SetStreamValue(std::nullopt);
    cmd.ExecuteUpdate();
}
