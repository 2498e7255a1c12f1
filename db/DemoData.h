#pragma once
// Demo data for the stand-in database: companies, dealerships with calendars, users, salespeople,
// vehicles, parts, workshop and scheduling documents, and the commission module's rules, schemes
// and periods. The same seed and size give the same rows, on every platform. Demo logins are
// ADMIN/ADMIN123, U<code>/U<code>123 and G<code>/G<code>123.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/data/PasswordCipher.h"

struct sqlite3;

namespace zeltdb {

struct DemoOptions {
    std::uint64_t seed = 1;
    // Source documents to write (vehicle, parts and workshop invoices, work orders and scheduling
    // contacts together): from a few hundred to 10^6.
    int documents = 1000;
    // The installation's password key: demo passwords are stored under the
    // system's password transform with it, so the client can read them back.
    QByteArray passwordKey = data::defaultPasswordKey();
    // The day the demo is run on (a TDateTime; 0: none). When given, the parts
    // closing dates follow it, so that a login with that processing date is
    // allowed; the fixed dates of the data stay otherwise.
    double today = 0;
};

struct DemoSummary {
    std::int64_t rows = 0;       // rows written, all tables
    std::int64_t documents = 0;  // source documents written
};

// Fills an empty database that already holds the schema (ApplySchema). Runs in one transaction
// with the journal off for the bulk load and leaves the file in WAL mode; throws EDatabaseError
// when a row is refused.
// `indexesAfterLoad`: the CREATE INDEX statements applySchema deferred, built after the source
// documents are written.
DemoSummary generateDemoData(sqlite3* db, const DemoOptions& options, const QStringList& indexesAfterLoad = {});

// Creates (or replaces) a database file with the schema and the demo data.
DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options,
                               const QString& schemaDir = {});

// A hash of every row of every table (tables by name, rows by rowid): equal databases give equal
// hashes. Hex text.
QString contentHash(sqlite3* db);

}  // namespace zeltdb
