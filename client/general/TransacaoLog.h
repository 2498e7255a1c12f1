#pragma once
// The server transaction that holds a logged change and its change log
// together, so that a refused change leaves no log. A module opens its own
// only when the caller has none open; the caller's then holds both.
#include <QString>
#include <memory>

class TClientDataSet;
class TdmConexao;

namespace general {

// Opens a transaction on `con` unless one is open: true when this call opened
// it. EDatabaseError with the connection's message when it cannot be opened.
bool abreTransacaoLog(TdmConexao& con);

// Ends a transaction opened by abreTransacaoLog: commits when `confirma`, else
// rolls back. True only when it committed; a failed commit is rolled back and
// its message goes to `erro`.
bool encerraTransacaoLog(TdmConexao& con, bool confirma, QString* erro = nullptr);

// The copy a delete's log reads, taken just before the delete: the record the
// cursor of `ds` stands on, alone and as the table holds it. Whatever the
// order, filter or range of `ds`, the copy's one row is that record.
std::unique_ptr<TClientDataSet> copiaParaExclusao(const TClientDataSet& ds, const QString& nome);

}  // namespace general
