#pragma once
// The writes of one save of an export period (period, movement, file and
// screen configuration rows), all inside the save's transaction. A row the
// server refuses is not shown while the transaction holds the database's
// write lock: it raises RecusaPeriodo with the reason in the user's words, the
// save rolls back and only then shows it, so no other user's save waits on an
// open message.
#include <QString>

#include "platform/data/Exceptions.h"

class TClientDataSet;
class TdmConexao;

namespace general {

class RecusaPeriodo : public Exception {
public:
    using Exception::Exception;
};

// Posts the current record of `ds` (opened on `tabela`) and applies it at
// once; a refusal raises RecusaPeriodo.
void gravaLinhaPeriodo(TdmConexao& conexao, TClientDataSet& ds, const QString& tabela);
// Deletes the current record of `ds` (opened on `tabela`) and applies it at
// once; a refusal raises RecusaPeriodo.
void excluiLinhaPeriodo(TdmConexao& conexao, TClientDataSet& ds, const QString& tabela);

}  // namespace general
