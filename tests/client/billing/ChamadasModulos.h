#pragma once
// The calls the stand-in's billing and vehicle modules served on a database,
// "Class.Method(argument)", in the order they came.
#include <QCborArray>
#include <QHash>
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

// A server class that sees the call as the wire brings it: it writes
// "Method(value|value|...)", each position in CBOR diagnostic notation, and
// answers every position from its script; a member without an answer is
// refused with "recusado pelo servidor".
class ServidorPorPosicao : public server::ServerClass {
public:
    ServidorPorPosicao(server::Session& s, std::shared_ptr<Gravacao> g, QHash<QString, QCborArray> respostas)
        : ServerClass(s), g_(std::move(g)), respostas_(std::move(respostas))
    {
    }
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext&) override
    {
        QStringList valores;
        for (const QCborValue& v : args)
            valores << v.toDiagnosticNotation();
        g_->anota(method + u'(' + valores.join(u'|') + u')');
        const auto it = respostas_.constFind(method);
        if (it == respostas_.constEnd())
            throw server::EServerError(QStringLiteral("recusado pelo servidor"));
        return *it;
    }

private:
    std::shared_ptr<Gravacao> g_;
    QHash<QString, QCborArray> respostas_;
};

}  // namespace teste
