#pragma once
// The calls the stand-in's billing and vehicle modules served on a database,
// "Class.Method(argument)", in the order they came.
#include <QJsonValue>
#include <QStringList>
#include <memory>
#include <mutex>
#include <string>

#include "server/core/ServerClass.h"
#include "server/sql/SqlConnection.h"

namespace teste {

inline QStringList ChamadasModulos(const QString& banco)
{
    server::SqlConnection c;
    c.open(banco);
    QStringList out;
    for (const QVariantList& r : c.query(QStringLiteral("select CLASSE, METODO, ARGUMENTO from ZELT_MODULO_CHAMADA order by ID")).rows)
        out << QStringLiteral("%1.%2(%3)").arg(r[0].toString(), r[1].toString(), r[2].toString());
    return out;
}

// What a recording server class received, one line per call, written from
// the server's threads.
struct Gravacao {
    std::mutex m;
    QStringList chamadas;
    void anota(const QString& s)
    {
        std::lock_guard l(m);
        chamadas << s;
    }
    // One line per call, printable when a comparison fails.
    std::string lidas()
    {
        std::lock_guard l(m);
        return chamadas.join(u'\n').toStdString();
    }
};

// How a recording class writes an object argument and a callback.
inline QString objetoGravado(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined() ? QStringLiteral("null") : QStringLiteral("objeto");
}
inline QString callbackGravado(const server::CallbackRef& c)
{
    return c.IsNull() ? QStringLiteral("null") : QStringLiteral("callback");
}

}  // namespace teste
