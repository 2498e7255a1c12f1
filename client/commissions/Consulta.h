#pragma once
// The one road of every query of the commission module: the calculation's
// source queries and the set-up screens' look-ups alike.
#include <QString>
#include <memory>

#include "platform/data/ClientDataSet.h"

class TdmConexao;

namespace commissions {

// The rows `sql` answers, read through `conexao` (in its open transaction,
// when there is one). A refused query raises Exception with the refusal in the
// user's words (the failure texts' query refusal; a busy database is said to
// be busy), never the database engine's own text. With `tabela` the rows are
// bound to that table: a post or a delete on them is applied to it at once.
std::unique_ptr<TClientDataSet> consulta(TdmConexao& conexao, const QString& sql, const QString& tabela = {});

}  // namespace commissions
