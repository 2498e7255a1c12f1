#pragma once
// The SQL Server rewrite of the translator (TraducaoSQL.h), in the order it runs:
// aggregate spacing, join conditions in parentheses, aggregates over sub-selects
// moved into joins, line feeds to blanks, "||" concatenation with casts, and the
// type and function names SQL Server spells differently. Each phase reads the
// previous one's text; they are apart so that each can be read on its own.
#include <QString>

namespace utils::traducao {

// The whole rewrite. The record picker's variant (`seletor`) removes the blank
// after an aggregate keyword instead of before its parenthesis, wraps every ON
// condition, and takes at most 15 tables in a sub-select's FROM list (20 otherwise).
QString reescreveParaSqlServer(const QString& sql, bool seletor);

// "SUM (" becomes "SUM(" for the five aggregate keywords after a blank or a comma
// (the picker: " SUM " becomes " SUM").
QString espacoAgregados(const QString& sql, bool seletor);

// Every ON condition not already in parentheses is wrapped, up to the next join
// keyword, WHERE or comma. Outside the picker a condition after which no join
// keyword or WHERE follows any more is left as it stands.
QString condicoesJuncao(const QString& sql, bool seletor);

// Aggregates whose argument is a correlated sub-select: SQL Server refuses them,
// so each such sub-select becomes a derived table joined to its outer table
// ("left outer join (select ...) Tn on (...)") and the aggregate reads Tn.VALOR.
// Raises utils::ETraducaoSQL where that cannot give a valid statement.
QString agregadosSobreSubSelects(const QString& sql, int maxTabelasSubSelect);

// "a || b" becomes "cast(a as varchar(1000))||cast(b as varchar(1000))", leaving
// operands that are already cast, quoted texts and CHAR/VARCHAR expressions alone.
QString concatenacao(const QString& sql);

// Oracle's type and function names written the SQL Server way (DATE, NUMBER,
// CURRENT_DATE, SUBSTR, "||" as "+"), and the statement trimmed.
QString nomesSqlServer(QString sql);

}  // namespace utils::traducao
