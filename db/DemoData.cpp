#include "db/DemoData.h"

#include <QCryptographicHash>
#include <QFile>
#include <sqlite3.h>

#include "db/DemoGenerator.h"
#include "db/Schema.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/PasswordCipher.h"

namespace zeltdb {

// ---- row writing -------------------------------------------------------------

Insert::Insert(sqlite3* db, const char* table, std::initializer_list<const char*> columns, std::int64_t* rowCounter)
    : db_(db), table_(table), columnCount_(static_cast<int>(columns.size())), rowCounter_(rowCounter)
{
    std::string sql = "INSERT INTO " + table_ + " (";
    std::string marks;
    bool first = true;
    for (const char* c : columns) {
        sql += (first ? "" : ", ") + std::string(c);
        marks += first ? "?" : ", ?";
        first = false;
    }
    sql += ") VALUES (" + marks + ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromStdString(table_) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
}

void Insert::step()
{
    if (sqlite3_step(statement_) != SQLITE_DONE) {
        const QString msg = QString::fromStdString(table_) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(statement_);
        throw EDatabaseError(msg);
    }
    sqlite3_reset(statement_);
    ++*rowCounter_;
}

std::string str(std::int64_t v)
{
    return std::to_string(v);
}

std::string padded(std::int64_t v, int width)
{
    std::string s = std::to_string(v);
    return s.size() >= static_cast<size_t>(width) ? s : std::string(width - s.size(), '0') + s;
}

double round2(double v)
{
    return static_cast<double>(static_cast<std::int64_t>(v * 100.0 + (v < 0 ? -0.5 : 0.5))) / 100.0;
}

// ---- the run -----------------------------------------------------------------

Generator::Generator(sqlite3* db, const DemoOptions& options, QStringList indexesAfterLoad)
    : db_(db), opt_(options), indexesAfterLoad_(std::move(indexesAfterLoad)), rnd_(options.seed)
{
}

Generator::~Generator()
{
    sqlite3_finalize(updTotal_);
}

DemoSummary Generator::run()
{
    base_ = EncodeDate(2025, 1, 1);
    days_ = 365;
    companies();
    users();
    catalogues();
    functionSettings();
    commission();
    documents();
    createIndexes(db_, indexesAfterLoad_);
    generalRegisters();
    generalDatabase();
    fiscalData();
    auditHistory();
    commissionSetup();
    paidScheme();
    loginUsers();
    mail();
    webAndPayments();
    businessRules();
    userAccess();
    // Fixed period ids 1 and 2 first; the screen configurations take the next ones.
    companyRecords();
    screenConfigurations();
    workshopAndPayments();
    reformaTributaria();
    fiscalPrinters();
    vehicleModuleData();
    billingRecords();
    conditionsAndApportionment();
    runDay();
    vehicleCalculatorData();
    workshopCalculatorData();
    schedulingCalculatorData();
    counterCalculatorData();
    partsCalculatorData();
    clientesFiscalData();
    secondBillingRules();
    doubleTaxation();
    billingModuleRecords();
    commissionCounters();
    return {rows_, docs_};
}

std::string Generator::demoPassword(const QString& plain) const
{
    return data::encryptPassword(plain, opt_.passwordKey).toStdString();
}

// ---- public entry points ------------------------------------------------------

DemoSummary generateDemoData(sqlite3* db, const DemoOptions& options, const QStringList& indexesAfterLoad)
{
    exec(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -200000; BEGIN"));
    try {
        Generator g(db, options, indexesAfterLoad);
        const DemoSummary s = g.run();
        exec(db, QStringLiteral("COMMIT"));
        // Statistics of the tables searched by a document's key (the payments,
        // the invoices' salespeople and item lines, the work orders and their
        // part lines, the vehicles' cost history). Without them the planner
        // takes a dealership's rows for a handful (a demo has three
        // dealerships) and walks them once per document: the returns'
        // salespeople per return, the invoice lines of an item per part line,
        // the work orders per appointment, a company's cost history per
        // cost-formula line. With statistics of every table (and without the
        // range statistics this SQLite is built without) it takes a whole
        // year's period for a sixty-fourth of the invoices and loops over small
        // catalogues (models, salespeople) outside the invoices, walking the
        // period once per catalogue row; without statistics of the invoices
        // and catalogues it drives the statements from the period by the keys.
        // The file is left in WAL mode, as the servers use it (see createDatabaseIfMissing).
        exec(db, QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; ANALYZE FIN_TITULO_PAGAMENTO; "
                                "ANALYZE FAT_NOTAS_VENDEDOR; ANALYZE FAT_MOVIMENTO_ITEM; ANALYZE OFI_ORDEM_SERVICO; "
                                "ANALYZE OFI_PECA_OS; ANALYZE VEI_VEICULO_CUSTEIO_HISTORICO"));
        return s;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options, const QString& schemaDir)
{
    // No memory statistics (as the server runs SQLite): their upkeep takes a lock at every
    // allocation, and a load of millions of rows allocates at every row. Only a process that
    // has not yet started SQLite can turn them off; elsewhere the call is refused and changes nothing.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    QFile::remove(path);
    sqlite3* db = nullptr;
    // The file cannot be made where the folder refuses it.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw EDatabaseError(readOnlyText(path));
    }
    try {
        // The secondary indexes are built after the bulk load: once over the
        // rows instead of row by row.
        QStringList indexes;
        const SchemaSource source = readSchemaSource(schemaDir.isEmpty() ? defaultSchemaDir() : schemaDir);
        applySchema(db, source, &indexes);
        const DemoSummary s = generateDemoData(db, options, indexes);
        // Stamped as current, as a file made with the schema alone (upgradeDatabase).
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaStamp(source.fingerprint, pragmaValue(db, "schema_version"))));
        sqlite3_close(db);
        return s;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

QString contentHash(sqlite3* db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& t : tables) {
        h.addData(QByteArray::fromStdString("#" + t));
        const std::string sql = "SELECT * FROM " + t + " ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;  // WITHOUT ROWID tables do not exist in this schema
        }
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                const char type = static_cast<char>('0' + sqlite3_column_type(st, i));
                h.addData(QByteArrayView(&type, 1));
                const void* p = sqlite3_column_blob(st, i);
                h.addData(QByteArrayView(static_cast<const char*>(p), sqlite3_column_bytes(st, i)));
            }
        }
        sqlite3_finalize(st);
    }
    return QString::fromLatin1(h.result().toHex());
}

}  // namespace zeltdb
