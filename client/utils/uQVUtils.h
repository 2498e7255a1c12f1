#pragma once
// The date, text and password routines of the maker's utility library, written
// by us with the same names and arguments. What they settle for the whole client:
//
// - SQL date literals, by database kind ("ORACLE", "SQLSERVER", "INTERBASE",
//   any case, blanks around ignored):
//     ORACLE     to_date('31/12/2026','dd/mm/yyyy')
//                to_date('31/12/2026 23:59:00','dd/mm/yyyy hh24:mi:ss')
//     SQLSERVER  convert(datetime,'2026-12-31',120)
//                convert(datetime,'2026-12-31 23:59:00',120)
//     INTERBASE  '2026-12-31'   '2026-12-31 23:59:00'
//   Any other kind raises an Exception naming it. Milliseconds are dropped.
// - Month arithmetic: SomaMes moves by calendar months and clamps the day to the
//   target month's length, keeping the time of day (31/01 + 1 = 28/02 or 29/02;
//   28/02 + 1 = 28/03). DifMes counts calendar months only, ignoring day and time:
//   DifMes(01/03, 28/02) = 1, DifMes(31/01, 01/01) = 0. So SomaMes(DifMes(a, b), b)
//   always falls in a's month.
// - Year-month texts are "YYYYMM" (they sort in time order as texts); their
//   display form is "MM/YYYY".
// - Cript/DeCript: a keyed, deterministic, authenticated cipher (below).
#include "platform/data/DateTime.h"

#include <QByteArray>
#include <QString>

QString DataPSql(const QString& bancoDados, TDateTime data);
QString DataHoraPSql(const QString& bancoDados, TDateTime dataHora);

TDateTime SomaMes(int meses, TDateTime data);
TDateTime SomaAno(int anos, TDateTime data);  // SomaMes by 12 times the years
int DifMes(TDateTime data1, TDateTime data2);  // months by which data1 is later than data2
int Ano(TDateTime data);
int Mes(TDateTime data);
TDateTime UltimoDiaTdt(TDateTime data);  // last day of the month, no time of day
// The whole day count from 30/12/1899: 0 modulo 7 on Saturdays, 1 on Sundays ...
// 6 on Fridays; negative before that day.
int Juliano(TDateTime data);

// A date in the session's short date format ("dd/mm/yyyy"), blanks around ignored.
bool IsDate(const QString& texto);
// An optional sign, digits, and at most one decimal separator of the session with
// digits on at least one side; blanks around ignored. No grouping, no exponent.
bool IsNumber(const QString& texto);

int NumStr(const QString& texto, QChar caracter);
QString RetiraStrings(const QString& retirar, const QString& texto);

// "YYYYMM" -> "MM/YYYY"; blanks around are ignored. A text that is not a year-month
// raises EConvertError.
QString AmPMesAno(const QString& anoMes);
// The year-month that many months later (or earlier); EConvertError as above.
QString SomaMesAnoMes(const QString& anoMes, int meses);

// Password transform kept in the user table: the keyed, deterministic,
// authenticated cipher of platform/data/PasswordCipher.h under ChaveCript().
// DeCript raises EConvertError ("Senha criptografada inválida.") for any text
// not made by Cript with this key.
QString Cript(const QString& texto);
QString DeCript(const QString& texto);

// The key of Cript/DeCript: a setting of the installation, with a default.
QByteArray ChaveCript();
void DefineChaveCript(const QByteArray& chave);  // an empty key restores the default
