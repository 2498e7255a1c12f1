#pragma once
// Translation of the client's Oracle-dialect SQL into the dialect of the session's
// database. The translator is a text transformation: it searches and replaces fragments
// of the statement, counts parentheses and splits words at blanks. It knows no schema
// beyond the stock item's price columns and the names it rewrites.
//
// Reserved texts, which statements must not contain: "SUBSTITUIMA", "SUBSTITUISU",
// "SUBSTITUIAV", "SUBSTITUIMI", "SUBSTITUICO" (masked aggregate keywords: one found in
// a statement comes back as its keyword), " PONTO_DE_SUBSTITUICAO ", "$$$" before a
// price alias and a price column name followed by "XXX".
#include "platform/data/Exceptions.h"
#include <QString>

namespace utils {

// A statement the SQL Server rewrite cannot turn into a valid statement (an aggregate
// over a sub-select that names no column of the outer query, a sub-select with more
// tables than the alias table holds, a join that finds no place to go). Raised instead
// of sending a statement the server would reject or, worse, run with another meaning.
class ETraducaoSQL : public Exception {
public:
    using Exception::Exception;
};

}  // namespace utils

// The statement for the database kind: the price columns of the stock item are
// replaced on every kind; "SQLSERVER" (any letter case) also gets the SQL Server
// rewrite. `PForca` runs the price rewrite even when the statement holds ":" markers.
QString TraduzSQL(const QString& PSQL, const QString& PBancoDados, int PRevenda, bool PForca = false);

// The record picker's variant: aggregate keywords lose the blank after them, every
// ON condition that is not in parentheses is wrapped, and the alias table holds 15
// entries instead of 20.
QString TraduzSQLSelRegistro(const QString& PSQL, const QString& PBancoDados, int PRevenda,
                             bool PForca = false);

// The part of the translation every database kind gets: the four price columns of PEC_ITEM_ESTOQUE become a
// look-up in the dealership's price table, falling back to the item's own column.
QString TrocaColunaPreco(const QString& PSQL, int PRevenda, bool PForca = false);

// The look-up expression of one price column; `PQualificador` is the item's alias
// (empty: the table name).
QString MontaPrecoTabela(const QString& PColuna, const QString& PQualificador, int PRevenda);
