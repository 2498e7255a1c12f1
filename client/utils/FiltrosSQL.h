#pragma once
// SQL conditions built from the lists the screens produce (picked codes, company and
// dealership pairs, composite keys) and single values of an INSERT list. Every result
// is a plain text fragment meant to stand after WHERE or AND.
//
// Values reach these builders from screens and stored rule lists, so they are checked
// before they become SQL: a value written without quotes must be a number (an empty
// one takes the system's "nothing" value -1 where the builder says so), and a quoted
// value loses its apostrophes. A value that is not a number raises EConvertError.
#include "platform/data/Exceptions.h"
#include <QString>

// "( (c in (v1, v2)) or (c in (v3)) )" with at most `PQtdeGrupo` values per IN list,
// or "(  (c = v)  )" for a single value; empty text for an empty list. With `PAspas`
// every value is quoted. A refused value names the field by `PRotulo`, the label
// the user reads on the screen (the column when none is given).
QString MontaFiltroIn(const QString& PCampo, const QString& PLista, int PQtdeGrupo, bool PAspas,
                      const QString& PRotulo = QString());

// The same with any list operator ("in", "not in"); groups of a NOT operator are
// joined by "and" instead of "or".
QString MontaFiltroLista(const QString& PCampo, const QString& PLista, const QString& POperador,
                         int PQtdeGrupo, bool PAspas);

// An OR of one condition per key. `PCampos` names the columns separated by ";";
// a key holds one value per column separated by `SeparadorCampos`; keys are separated
// by `SeparadorRegistros`; `PFormato` gives one letter per column separated by ";"
// ("S" text, "N" number). Without a format and with two columns, keys of the same
// first value share one IN list of at most 951 values.
QString MontaFiltroChaveComposta(const QString& PLista, const QString& PCampos,
                                 const QString& SeparadorCampos = QStringLiteral("."),
                                 const QString& SeparadorRegistros = QStringLiteral(","),
                                 const QString& PFormato = QString());

// A company and dealership condition from "company.dealership" pairs separated by ",":
// kind 0 one equality pair per pair, kind 1 the companies only, kind 2 one IN list of
// dealerships per company (a new group every 900 pairs).
QString MontaFiltroEmpresaRevenda(const QString& PLista, const QString& PCampoEmpresa,
                                  const QString& PCampoRevenda, int PTipo);

// One value of an INSERT list followed by ",": "A" text, "D" date (session format),
// "F" number with decimals typed as "1.234,56", "N" number; "NULL," for an empty value.
QString MontaValorSQL(const QString& PValor, const QString& PTipo, const QString& PBancoDados);
