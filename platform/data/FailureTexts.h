#pragma once
// The texts a user reads when a save or a call to the application server
// fails: one table, so that the connection, the datasets that write through
// to the server, the payment and the server's own refusals answer alike, in
// the program's language. A text here never names a class, a method or a
// table, and never carries the engine's or the system's own words: those stay
// in the server's log (or, on the client, in the exception that was caught).
#include <QString>
#include <QStringList>

namespace data {

// Why a call to the application server did not come back.
enum class ServerCallFailure {
    NotOpen,             // the connection is closed (never opened, could not be opened, or lost before)
    Lost,                // the connection dropped before the call was sent
    LostAwaitingAnswer,  // the connection dropped after the call was sent, before its answer
    NoAnswer,       // the server did not answer within the communication time
    Communication,  // the transport failed otherwise (framing, filters)
};

// Why the connection to the application server could not be opened.
enum class ConnectFailure {
    Refused,       // nothing listens on that address and port
    HostNotFound,  // the server's name is not known
    TimedOut,      // no answer within the connection time
    Network,       // the network is not available
    Other,
};

// The sentence for a connection that could not be opened to `host`:`port`.
QString connectFailureMessage(ConnectFailure kind, const QString& host, int port);

// The sentence for a failed call. Nothing reconnects on its own: every one of
// them ends by saying that the program must be started again.
QString serverCallMessage(ServerCallFailure kind);
// True for a failure after the call was sent (dropped, no answer in time, a
// broken answer): the server may have done what was asked, committed
// included. Decided by the kind the connection raised, whatever its text.
bool serverCallOutcomeUnknown(ServerCallFailure kind);

// A dataset that writes through to the server: its post or its delete did not
// reach the table. `reason` is the failure's own text (one of the above, or
// the server's); the record stays as the user had it.
QString notSavedMessage(const QString& reason);
QString notDeletedMessage(const QString& reason);

// The connection dropped after the post or the delete was sent and before the
// server answered: the table may or may not hold it. Says so and how to find
// out; `reason` is the connection's failure.
QString saveOutcomeUnknownMessage(const QString& reason);
QString deleteOutcomeUnknownMessage(const QString& reason);
// The same for a copy made as a new record: `copia` names it ("regra 123 -
// DESCRIÇÃO"), and the user is told to search for it before copying again.
QString copyOutcomeUnknownMessage(const QString& copia, const QString& reason);

// The failure of a save as the user reads it on every screen: a server call
// that failed before the save was sent (a check's read on a lost connection)
// as notSavedMessage of it, as a failed apply says it; any other text (the
// save's own words, a refusal) as it is.
QString saveFailureMessage(const QString& failure);

// A change refused because another user deleted the row meanwhile.
QString rowDeletedMessage();
// An edit posted after another view of the same rows deleted its record.
QString editedRowDeletedMessage();

// What the database refused, by kind; the engine's own text never reaches the
// user.
enum class StoreRefusal {
    Required,    // a required field left empty (not null)
    Duplicate,   // a value that must be unique is already stored
    TooLong,     // the value is longer than the field holds
    ReadOnly,    // the database cannot be written
    Permission,  // the system refused access to a file or folder
    Other,       // anything else the database refused
    Busy,        // another process holds the database's lock: trying again may pass
};

// The sentence for a refusal; `fieldLabel` is the field as the screen names
// it (empty when no single field is at fault); `maxLength` the size of the
// field for TooLong (0 when unknown).
QString refusalMessage(StoreRefusal kind, const QString& fieldLabel = QString(), int maxLength = 0);
// A value already stored for a key of several fields, named by their labels.
QString duplicateKeyMessage(const QStringList& fieldLabels);

// One refusal read from an engine's text: its kind, the column it names
// (upper case, without the table), every column of a key of several, and,
// for a value too long, the column's size.
struct EngineRefusal {
    StoreRefusal kind = StoreRefusal::Other;
    QString column;
    QStringList columns;  // column first; several for a composite key
    int maxLength = 0;
};

// Reads the database engine's text (SQLite's or the Oracle dialect's) of a
// refused statement; a refusal of no known kind answers `Other`, no column.
EngineRefusal readEngineRefusal(const QString& engineText);

// True when `text` is one of the engine's own refusals (and must not be shown).
bool isEngineText(const QString& text);
// A failure's text as the user may read it: the program's own lines as they
// are, each line of an engine's refusal that no caller put in words in the
// table's words ("O banco de dados recusou a operação." when of no known kind).
QString userFailureText(const QString& text);

// Why the system refused to create or write a file, from its own reason (the
// C library's text as Qt reports it): a Portuguese clause to follow "...: ".
QString fileFailureReason(const QString& systemText);

// --- Statements the client sends whole, and files ----------------------------

// A query the server refused: the server's text when it is already the
// program's own (a failed call, a check of the server's), else the refusal in
// the user's words ("O banco de dados recusou a consulta." when of no known
// kind).
QString queryRefusalMessage(const QString& serverText);

// "Não foi possível gravar o arquivo [name]: " and the system's reason in
// Portuguese (`systemText` as Qt reports it; see fileFailureReason).
QString fileNotWrittenMessage(const QString& fileName, const QString& systemText);

// A port the server could not listen on: taken by another program, or one
// the system does not let it use.
QString portTakenMessage(int port);
QString portRefusedMessage(int port);

}  // namespace data
