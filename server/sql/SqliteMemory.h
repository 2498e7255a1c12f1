#pragma once
// What a call's answer costs while the database builds it, counted against a
// store of memory (the application server's budget for messages) before the
// memory is taken: the large values SQLite makes on the thread (a text a
// function builds, a sorter's buffer), and the rows read out of it, from
// which the answer is built and encoded. Without this an answer was counted
// only once built, and thirty calls building 20 MB each held about 1.5 GB
// whatever the budget.
#include <QtGlobal>

namespace server {

// Where the bytes are counted: takeBytes() takes `bytes` more for a share
// that holds `held` already, judged as that whole share: it waits for room as
// the store does, and answers NotNow when none came, Never (at once) when the
// whole share passes what the store can ever hold; giveBytes() returns what
// was taken.
class MemoryStore {
public:
    enum class Taken { Yes, NotNow, Never };
    virtual ~MemoryStore() = default;
    virtual Taken takeBytes(qint64 bytes, qint64 held) = 0;
    virtual void giveBytes(qint64 bytes) = 0;
};

// Open on a thread for the length of one call (and the sending of its
// answer). While it is open, an allocation of SQLite's of kLargeBytes or more
// made on the thread takes its size from the store first, and gives it back
// when SQLite frees it; one that finds no room fails as SQLite's "out of
// memory", and the statement with it. The rows read for the call are counted
// by hold() and kept until the scope closes (the answer built from them lives
// until it is sent). Shares below kFreeBytes are not taken: a small call never
// waits. The share of the rows' encoding (one of kRowFactor) is made only
// after the statement has freed its values: while the database holds large
// values for the rows, they stand for it, and as they are freed their bytes
// stay taken for the rows instead of going back. So an answer built by the
// database's functions (a text made from random bytes, held twice over while
// it is read) costs no more than the same answer read from a table.
class SqliteMemoryScope {
public:
    static constexpr qint64 kLargeBytes = 1 << 20;
    static constexpr qint64 kFreeBytes = 256 * 1024;
    // A byte of text or blob read costs its row value (two bytes a character
    // as a text) and its encoding in the answer.
    static constexpr qint64 kRowFactor = 3;

    explicit SqliteMemoryScope(MemoryStore* store);
    ~SqliteMemoryScope();
    SqliteMemoryScope(const SqliteMemoryScope&) = delete;
    SqliteMemoryScope& operator=(const SqliteMemoryScope&) = delete;

    // Counts `bytes` of rows read on this thread against the open scope
    // (none: nothing). Raises EDatabaseError when the store has no room.
    static void hold(qint64 bytes);
    // What one row read from a statement costs (its values as kRowFactor
    // times their bytes, and their containers).
    static qint64 rowCost(qint64 valueBytes, int columns) { return 64 + 32 * qint64(columns) + kRowFactor * valueBytes; }

    // The call's whole share when the store refused it: the rows and large
    // values it held and what it asked for (0: never refused).
    qint64 refused() const { return refused_; }
    // The refused share passes what the store can ever hold: no retry helps.
    bool neverFits() const { return neverFits_; }
    // Refused while rows were read: the database's large values the share
    // held then, and the bytes of the rows read with the one refused (else 0).
    qint64 refusedValues() const { return refusedValues_; }
    qint64 refusedRowBytes() const { return refusedRowBytes_; }
    // The bytes of rows held from the store now.
    qint64 held() const { return taken_; }

    // Puts the counting allocator under SQLite; before the library starts
    // (SqlConnection::configureLibrary). False when SQLite had started.
    static bool install();

private:
    friend struct SqliteMemoryHooks;
    bool charge(qint64 bytes);
    // Takes `bytes` for the call as part of its whole share; on a refusal
    // records it and answers false.
    bool takeForCall(qint64 bytes);

    MemoryStore* store_;
    SqliteMemoryScope* outer_;
    qint64 pending_ = 0;  // rows counted and not taken yet (below kFreeBytes)
    qint64 taken_ = 0;    // rows taken from the store
    qint64 large_ = 0;    // SQLite's large allocations taken in this scope and not freed yet
    qint64 owed_ = 0;     // of the rows' encoding, what large_ stands for until freed
    qint64 refused_ = 0;
    qint64 refusedValues_ = 0;
    qint64 refusedRowBytes_ = 0;
    bool neverFits_ = false;
    quint32 serial_;      // tells this scope's blocks from those of earlier scopes
};

}  // namespace server
