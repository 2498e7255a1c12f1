#pragma once
// What the stand-in's billing and vehicle modules share: each call they serve
// is written to ZELT_MODULO_CHAMADA (class, member, argument as text), so a
// test or an operator can see which calls a client made and in which order,
// and a refusal configured in ZELT_MODULO_RECUSA for the class and member is
// answered as the call's error. The real modules' inner working lies outside
// the client; the client relies only on these calls returning.
#include <QString>

namespace server {

class Session;

// Records the call and raises EServerError with the configured message when
// the call is to be refused. A database without the two tables records
// nothing and refuses nothing.
void atendeChamadaModulo(Session& session, const QString& classe, const QString& metodo, const QString& argumento = {});

// The value of the module setting `nome` of `classe` (ZELT_MODULO_AJUSTE),
// empty when it is not set or the database lacks the table.
QString ajusteModulo(Session& session, const QString& classe, const QString& nome);

}  // namespace server
