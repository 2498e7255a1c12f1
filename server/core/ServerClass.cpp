/*
 * Creates server classes by name from registered factories, and turns unserved methods and absent
 * callbacks into errors the client receives as its answer.
 */
#include "server/core/ServerClass.h"

namespace server {

void notAvailable(const QString& classAndMethod)
{
    throw EServerError(QStringLiteral("%1: not available on this server").arg(classAndMethod));
}

QJsonValue CallbackRef::Execute(const QJsonValue& arg) const
{
    if (IsNull() || !ctx_)
        throw EServerError(QStringLiteral("Callback não informado pelo cliente."));
    return ctx_->invokeCallback(number_, arg);
}

std::unique_ptr<ServerClass> ServerClassRegistry::create(const QString& className, Session& session) const
{
    const auto it = factories_.find(className);
    // An unregistered name gives null, not an exception, so the caller must test the result.
    if (it == factories_.end())
        return nullptr;
    return it.value()(session);
}

}  // namespace server
