#pragma once
// Base of every server-method proxy (T...ServerClient). It keeps the connection
// the commands are made on (never owned) and the instance-owner flag.
//
// The instance-owner flag is kept for the callers that pass it, and does
// nothing: objects handed to a proxy are passed by value or by const
// reference and objects it returns are values, so no ownership moves between
// the caller, the proxy and its commands.
#include <QString>
#include <memory>

#include "platform/net/DBXConnection.h"

class TDSAdminClient {
public:
    explicit TDSAdminClient(TDBXConnection* connection);
    TDSAdminClient(TDBXConnection* connection, bool instanceOwner);
    virtual ~TDSAdminClient();
    TDSAdminClient(const TDSAdminClient&) = delete;
    TDSAdminClient& operator=(const TDSAdminClient&) = delete;

    bool InstanceOwner() const { return FInstanceOwner; }

protected:
    // The member's command: created on first use and stored in `field` at once
    // (so a failed preparation is not repeated), then typed, named and
    // prepared; later calls reuse it unchanged.
    TDBXCommand& CommandFor(std::unique_ptr<TDBXCommand>& field, const QString& text, int argumentCount);

    TDBXConnection* FDBXConnection;
    bool FInstanceOwner;
};
