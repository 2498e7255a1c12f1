#pragma once
// Internals of TClientDataSet shared by the files that implement it
// (ClientDataSet*.cpp): the rows and change log that cloned cursors share, the orders,
// the cursor's own state, and the helpers more than one of those files calls.
// Nothing outside this folder includes it.
#include "platform/data/ClientDataSet.h"
#include "platform/data/FilterExpr.h"
#include <QHash>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace data {

// Gap between the insertion sequences of appended rows, so an Insert finds a number between neighbours.
constexpr int64_t kSeqGap = int64_t(1) << 20;

enum RecStatus : uint8_t { rsUnmodified = usUnmodified, rsModified = usModified, rsInserted = usInserted,
                           rsDeleted = usDeleted, rsGone = 4 };

struct RecInfo {
    int64_t seq = 0;
    int32_t origSlot = -1;  // original values in the old-values store
    uint8_t status = rsUnmodified;
    bool alive = true;
};

enum UndoKind : uint8_t { ukUndoInsert, ukUndoModify, ukUndoDelete };

struct UndoStep {
    uint32_t rec = 0;
    int32_t before = -1;    // values before a modification, in the old-values store
    int32_t prevOrig = -1;
    uint8_t kind = ukUndoInsert;
    uint8_t prevStatus = rsUnmodified;
};

struct KeyPart {
    int col = 0;
    bool desc = false;
    bool caseIns = false;
};

struct Order {
    QString name;
    std::vector<KeyPart> key;  // empty: natural order
    bool unique = false;
    std::vector<uint32_t> rows;
    // Rows posted under the key but not yet merged into rows (see TClientDataSet::Impl::flush).
    std::vector<uint32_t> pending;
};

inline QStringList splitFieldList(const QString& s)
{
    QStringList out;
    for (const QString& part : s.split(u';')) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

inline std::vector<StorageKind> kindsOf(const TFieldDefs& defs)
{
    std::vector<StorageKind> k;
    for (const auto& d : defs.Items()) k.push_back(storageOf(d.DataType));
    return k;
}

// The row as the table held it when the provider refused a change that is
// still pending: undoing that change shows this, not the row as first read.
struct StoredAfterRefusal {
    QVariantMap values;  // by upper-case field name
    bool gone = false;   // the table no longer holds the row
};

// The rows, their change states and the change log; shared by cloned cursors.
struct SharedData {
    TFieldDefs defs;
    RowStore cur, old;
    std::vector<RecInfo> recs;
    std::vector<UndoStep> undo;
    std::map<uint32_t, StoredAfterRefusal> storedAfterRefusal;  // by record
    int64_t nextSeq = 0;
    uint64_t version = 1;
    int changes = 0;

    explicit SharedData(const TFieldDefs& fieldDefs) : defs(fieldDefs), cur(kindsOf(fieldDefs)), old(kindsOf(fieldDefs)) {}

    static bool counted(uint8_t s) { return s == rsModified || s == rsInserted || s == rsDeleted; }
    void setStatus(uint32_t rec, uint8_t s)
    {
        uint8_t& st = recs[rec].status;
        changes += int(counted(s)) - int(counted(st));
        st = s;
    }
};

}  // namespace data

struct TClientDataSet::Impl {
    // The cursor's place in the view. After a post under an index the place of the
    // posted row is only found when something asks for it (see flush).
    class CursorPos {
    public:
        explicit CursorPos(Impl* owner) : owner_(owner) {}
        operator int() const
        {
            if (deferredRec_ >= 0 || !owner_->active.pending.empty()) owner_->flush();
            return value_;
        }
        CursorPos& operator=(int v)
        {
            value_ = v;
            deferredRec_ = -1;
            return *this;
        }
        void defer(uint32_t rec) { deferredRec_ = rec; }
        bool deferred() const { return deferredRec_ >= 0; }
        int raw() const { return value_; }

    private:
        friend struct Impl;
        Impl* owner_;
        int value_ = -1;
        int64_t deferredRec_ = -1;
    };

    std::shared_ptr<data::SharedData> data;
    uint64_t seen = 0;
    data::RowStore buf;
    int64_t editRec = -1;
    // The row being edited: the edit buffer, or for a new row a slot reserved at the end of the rows.
    data::RowStore* wStore = nullptr;
    uint32_t wSlot = 0;
    bool tentative = false;
    data::RowStore::Mark beforeInsert;
    data::Order active;
    std::vector<data::Order> uniques;  // unique indexes other than the active order
    std::vector<uint32_t> view;
    bool hasView = false;
    CursorPos pos{this};
    std::unique_ptr<data::FilterExpr> filter;
    bool rangeOn = false;
    data::RowStore rangeLo, rangeHi;
    int rangeLoN = 0, rangeHiN = 0;
    std::vector<TDataSetObserver*> observers;
    bool dynamicFields = false;
    std::vector<QVariant> calc;
    int64_t calcFor = -3;
    bool calcDirty = true;
    bool inCalc = false;
    int64_t override = -1;  // row read by fields while a filter handler or aggregate looks at it
    QHash<QString, int> byName;
    bool hasCalc = false;
    bool insertAppend = false;
    bool openingFromProvider = false;
    // Lookup fields of any dataset that read from this one; they let go of it when it goes.
    std::vector<TField*> lookupUsers;

    const std::vector<uint32_t>& visibleRows() const
    {
        if (!active.pending.empty() || pos.deferred()) const_cast<Impl*>(this)->flush();
        return hasView ? view : active.rows;
    }

    // Merges the rows posted under the active key since the last read into its sorted
    // vector. Many new rows against few old ones (a run of appends): all are sorted at
    // once by encoded keys. Otherwise the new rows are sorted, each finds its place by
    // binary search, and the old rows between two places move once, as one block. A run
    // of k appends costs O(k log k + k log n + n) instead of moving the tail of the
    // vector on every post; searches stay O(log n).
    void flush();

    int compareKey(const std::vector<data::KeyPart>& key, int n, const data::RowStore& a, uint32_t sa,
                   const data::RowStore& b, uint32_t sb) const
    {
        for (int i = 0; i < n; ++i) {
            const data::KeyPart& k = key[size_t(i)];
            const int c = data::compareValues(a.col(k.col), sa, b.col(k.col), sb, k.caseIns);
            if (c) return k.desc ? -c : c;
        }
        return 0;
    }

    bool comesBefore(const data::Order& o, uint32_t x, uint32_t y) const
    {
        const int c = compareKey(o.key, int(o.key.size()), data->cur, x, data->cur, y);
        if (c) return c < 0;
        return data->recs[x].seq < data->recs[y].seq;
    }

    // Position of a row that is in the vector (sorted by the order).
    size_t positionIn(const data::Order& o, const std::vector<uint32_t>& rows, uint32_t rec) const
    {
        auto it = std::lower_bound(rows.begin(), rows.end(), rec, [&](uint32_t a, uint32_t b) { return comesBefore(o, a, b); });
        return size_t(it - rows.begin());
    }

    // Sorts rows of an order whose key fields are all numbers (or dates) by words that
    // compare as the values do, taken from the rows once: sorting row ids would read the
    // rows' scattered records on every comparison. False when the key does not fit.
    size_t encodedWords(const data::Order& o) const;
    bool encodableKey(const data::Order& o) const { return encodedWords(o) != 0; }

    // `inSequence`: rows with equal keys already stand in insertion sequence, so a stable
    // sort on the key words alone keeps them so (one word less to move and compare).
    bool sortByEncodedKeys(const data::Order& o, std::vector<uint32_t>& rows, bool inSequence) const;

    // K words of key, then (WithSeq) the insertion sequence.
    template <size_t K, bool WithSeq>
    void sortByWords(const data::Order& o, std::vector<uint32_t>& rows) const;

    // Puts a row of the active order into it: at the end, or among the pending rows
    // when it belongs before the last one (no view and no unique key to check).
    void placeInActive(uint32_t rec);

    void insertInto(const data::Order& o, std::vector<uint32_t>& rows, uint32_t rec) const;

    bool removeFrom(const data::Order& o, std::vector<uint32_t>& rows, uint32_t rec) const;

    void sortOrder(data::Order& o) const;

    // Row in the unique index with the same key as the buffer, other than `self`.
    bool hasDuplicate(const data::Order& o, const data::RowStore& keyStore, uint32_t keySlot, int64_t self) const;

    // First position in the vector whose first n key fields are >= (or >) the key.
    size_t bound(const std::vector<uint32_t>& rows, const data::RowStore& keyStore, int n, bool upper) const
    {
        auto it = std::partition_point(rows.begin(), rows.end(), [&](uint32_t r) {
            const int c = compareKey(active.key, n, data->cur, r, keyStore, 0);
            return upper ? c <= 0 : c < 0;
        });
        return size_t(it - rows.begin());
    }
};

namespace data {

// Tells the observers, unless controls are disabled.
inline void notifyAll(TClientDataSet& ds, std::vector<TDataSetObserver*>& obs, bool disabled,
                      void (TDataSetObserver::*fn)(TClientDataSet&))
{
    if (disabled) return;
    for (auto* o : std::vector<TDataSetObserver*>(obs)) (o->*fn)(ds);
}

inline void checkActive(const TClientDataSet& ds)
{
    if (!ds.Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Another cursor on the same rows changed them: rebuild this cursor's orders and view,
// keeping the cursor on its row (or at its place when the row is gone or hidden). Does
// not touch the edit state, so Post can call it for a row being edited.
void syncCursor(TClientDataSet& ds, TClientDataSet::Impl& d);
// Sorts the active order and the unique indexes again from the rows.
void rebuildOrders(TClientDataSet::Impl& d);
// Whether a row passes the filter (when Filtered) and the range.
bool accepts(TClientDataSet& ds, TClientDataSet::Impl& d, uint32_t rec, bool filtered,
             const std::function<void(TClientDataSet&, bool&)>& onFilter);
// Builds the view (the rows of the active order that pass the range and the filter) when
// a range or filter is on; the cursor's place is left to the caller.
void buildView(TClientDataSet& ds, TClientDataSet::Impl& d);
// Removes a row from every order and the view (before its values change)...
void unplaceRow(TClientDataSet::Impl& d, uint32_t rec);
// ...and puts it back after.
void placeRow(TClientDataSet& ds, TClientDataSet::Impl& d, uint32_t rec, bool filtered,
              const std::function<void(TClientDataSet&, bool&)>& onFilter);
// Place of a row in the cursor's view; -1 when it is not there.
int positionOf(const TClientDataSet::Impl& d, uint32_t rec);
// A one-row store holding key values in the columns of the key parts.
void fillKey(const TClientDataSet& ds, RowStore& key, const std::vector<KeyPart>& parts, const QVariantList& values);

}  // namespace data

#define NOTIFY(fn) \
    do { \
        if (disableCount_ == 0 && !d->observers.empty()) data::notifyAll(*this, d->observers, false, &TDataSetObserver::fn); \
    } while (false)

#define SYNC() data::syncCursor(*this, *d)
