#pragma once
// Data steps that bring the rows of a database file made by an earlier version
// to what the schema now requires of them. Each runs inside the caller's
// transaction (the write lock held), before the schema's missing columns are
// added, and changes nothing in a file already brought forward.
#include <QStringList>

struct sqlite3;

namespace zeltdb {

// The part lines of work orders (OFI_PECA_OS) are keyed by contact, request
// and entry number (NRO_SOLICITACAO, NRO_LANCAMENTO), which the schema
// requires. A line of an earlier file without them gets them from its own
// place on its work order: request 0, which numbers no request (requests
// count from 1), and the entry number it has or else its ORDEM, or, where
// another line of its work order and contact already holds that key, the next
// entry number none of them uses; the keys lines keep are held first, so no
// two lines come to share a key the fill gave. A table that lacks the
// columns gets them first (as plain columns: SQLite cannot add a required
// column without a default to rows already there; the upgrade then rebuilds
// the table with the schema's rules).
QStringList fillPartLineKeys(sqlite3* db);

// The record of the payroll web integration is keyed by company, dealership
// and period (and sequence), no longer by the identification text alone (two
// dealerships may write the same one). Schemes and movements of an earlier
// file get those keys from their integration (by identification and
// sequence); one with no integration is dropped, as it belongs to none. An
// integration of an earlier file was recorded before the payroll answered:
// its answer is unknown ("D").
QStringList fillPayrollRecordKeys(sqlite3* db);

// Whether the file (one with tables) was made before the record of the
// payroll integration existed; asked before the schema's tables are added.
bool payrollRecordMissing(sqlite3* db);
// Such a file gets the day the record begins (MCC_INTEGRACAO_FOLHA_INICIO,
// once) and the payments it holds then (MCC_INTEGRACAO_FOLHA_PAGAS): a period
// with one of them may be in the payroll with nothing on record. Known by the
// payments themselves, never by a payment's date (a processing date may run
// ahead of the clock). Run after the schema's tables are added.
void markPayrollRecordStart(sqlite3* db);
// Whether the file began its record (a day in MCC_INTEGRACAO_FOLHA_INICIO)
// before the payments of that start were kept; asked before the schema's
// tables are added.
bool payrollStartPaymentsMissing(sqlite3* db);
// Such a file gets, as the payments of its start, every payment of a period
// its dealership never integrated: which of them came before the record is
// not known, and a question too many loses nothing where one too few drops
// the payroll's entries unsaid. Run after the schema's tables are added.
void carryPayrollStartPayments(sqlite3* db);

}  // namespace zeltdb
