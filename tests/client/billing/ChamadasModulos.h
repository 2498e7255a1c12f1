#pragma once
// The calls the stand-in's billing and vehicle modules served on a database,
// "Class.Method(argument)", in the order they came.
#include <QStringList>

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

}  // namespace teste
