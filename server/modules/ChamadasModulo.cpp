/*
 * Lets rows in the session's database steer module calls: one function logs a call and may turn it
 * into an error, the other looks up a setting. Both work on the session's own SQL connection and
 * treat a failed statement as nothing configured.
 */
#include "server/modules/ChamadasModulo.h"

#include "server/core/ServerClass.h"
#include "server/core/Session.h"
#include "server/core/SqlSession.h"

namespace server {

void atendeChamadaModulo(Session& session, const QString& classe, const QString& metodo, const QString& argumento)
{
    SqlSession& sql = session.sql();
    QString recusa;
    try {
        // The insert runs before the lookup, so a refused call is logged too.
        sql.execute(QStringLiteral("insert into ZELT_MODULO_CHAMADA (CLASSE, METODO, ARGUMENTO) values (?, ?, ?)"),
                    {{QString(), classe}, {QString(), metodo}, {QString(), argumento}});
        const SqlRows rows = sql.query(QStringLiteral("select MENSAGEM from ZELT_MODULO_RECUSA where CLASSE = ? and METODO = ?"),
                                       {{QString(), classe}, {QString(), metodo}}, 1);
        if (!rows.rows.isEmpty())
            recusa = rows.rows.first().value(0).toString();
    } catch (const Exception&) {
        return;  // a database without the stand-in's tables: nothing recorded, nothing refused
    }
    // Raised after the try block, whose handler would otherwise swallow the refusal.
    if (!recusa.isEmpty())
        throw EServerError(recusa);
}

QString ajusteModulo(Session& session, const QString& classe, const QString& nome)
{
    try {
        const SqlRows rows = session.sql().query(
            QStringLiteral("select VALOR from ZELT_MODULO_AJUSTE where CLASSE = ? and NOME = ?"),
            {{QString(), classe}, {QString(), nome}}, 1);
        return rows.rows.isEmpty() ? QString() : rows.rows.first().value(0).toString();
    } catch (const Exception&) {
        return QString();
    }
}

}  // namespace server
