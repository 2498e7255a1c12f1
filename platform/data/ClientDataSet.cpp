#include "platform/data/ClientDataSet.h"
#include "platform/data/FilterExpr.h"
#include "platform/data/Provider.h"
#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int64_t kSeqGap = int64_t(1) << 20;

enum RecStatus : uint8_t { rsUnmodified = usUnmodified, rsModified = usModified, rsInserted = usInserted,
                           rsDeleted = usDeleted, rsGone = 4 };

struct TRecInfo {
    int64_t Seq = 0;
    int32_t OrigSlot = -1;  // original values in the old-values store
    uint8_t Status = rsUnmodified;
    bool Alive = true;
};

enum UndoKind : uint8_t { ukUndoInsert, ukUndoModify, ukUndoDelete };

struct TUndo {
    uint32_t Rec = 0;
    int32_t Before = -1;    // values before a modification, in the old-values store
    int32_t PrevOrig = -1;
    uint8_t Kind = ukUndoInsert;
    uint8_t PrevStatus = rsUnmodified;
};

struct KeyPart {
    int Col = 0;
    bool Desc = false;
    bool CaseIns = false;
};

struct TOrder {
    QString Name;
    std::vector<KeyPart> Key;  // empty: natural order
    bool Unique = false;
    std::vector<uint32_t> Rows;
    // Rows posted under the key but not yet merged into Rows (see TClientDataSet::Impl::Flush).
    std::vector<uint32_t> Pending;
};

QStringList SplitFieldList(const QString& s)
{
    QStringList out;
    for (const QString& part : s.split(u';')) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

std::vector<TStorageKind> KindsOf(const TFieldDefs& defs)
{
    std::vector<TStorageKind> k;
    for (const auto& d : defs.Items()) k.push_back(StorageOf(d.DataType));
    return k;
}

}  // namespace

// The rows, their change states and the change log; shared by cloned cursors.
struct TSharedData {
    TFieldDefs Defs;
    TRowStore Cur, Old;
    std::vector<TRecInfo> Recs;
    std::vector<TUndo> Undo;
    int64_t NextSeq = 0;
    uint64_t Version = 1;
    int Changes = 0;

    explicit TSharedData(const TFieldDefs& defs) : Defs(defs), Cur(KindsOf(defs)), Old(KindsOf(defs)) {}

    static bool Counted(uint8_t s) { return s == rsModified || s == rsInserted || s == rsDeleted; }
    void SetStatus(uint32_t rec, uint8_t s)
    {
        uint8_t& st = Recs[rec].Status;
        Changes += int(Counted(s)) - int(Counted(st));
        st = s;
    }
};

struct TClientDataSet::Impl {
    // The cursor's place in the view. After a post under an index the place of the
    // posted row is only found when something asks for it (see Flush).
    class TCursorPos {
    public:
        explicit TCursorPos(Impl* owner) : owner_(owner) {}
        operator int() const
        {
            if (deferredRec_ >= 0 || !owner_->active.Pending.empty()) owner_->Flush();
            return value_;
        }
        TCursorPos& operator=(int v)
        {
            value_ = v;
            deferredRec_ = -1;
            return *this;
        }
        void Defer(uint32_t rec) { deferredRec_ = rec; }
        bool Deferred() const { return deferredRec_ >= 0; }
        int Raw() const { return value_; }

    private:
        friend struct Impl;
        Impl* owner_;
        int value_ = -1;
        int64_t deferredRec_ = -1;
    };

    std::shared_ptr<TSharedData> data;
    uint64_t seen = 0;
    TRowStore buf;
    int64_t editRec = -1;
    // The row being edited: the edit buffer, or for a new row a slot reserved at the end of the rows.
    TRowStore* wStore = nullptr;
    uint32_t wSlot = 0;
    bool tentative = false;
    TRowStore::TMark beforeInsert;
    TOrder active;
    std::vector<TOrder> uniques;  // unique indexes other than the active order
    std::vector<uint32_t> view;
    bool hasView = false;
    TCursorPos pos{this};
    std::unique_ptr<TFilterExpr> filter;
    bool rangeOn = false;
    TRowStore rangeLo, rangeHi;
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

    const std::vector<uint32_t>& View() const
    {
        if (!active.Pending.empty() || pos.Deferred()) const_cast<Impl*>(this)->Flush();
        return hasView ? view : active.Rows;
    }

    // Merges the rows posted under the active key since the last read into its sorted
    // vector. Many new rows against few old ones (a run of appends): all are sorted at
    // once by encoded keys. Otherwise the new rows are sorted, each finds its place by
    // binary search, and the old rows between two places move once, as one block. A run
    // of k appends costs O(k log k + k log n + n) instead of moving the tail of the
    // vector on every post; searches stay O(log n).
    void Flush()
    {
        TOrder& o = active;
        if (!o.Pending.empty()) {
            auto less = [&](uint32_t a, uint32_t b) { return Less(o, a, b); };
            std::vector<uint32_t>& rows = o.Rows;
            std::vector<uint32_t>& add = o.Pending;
            const size_t oldN = rows.size(), k = add.size();
            // Whether the new rows came in insertion sequence (appends do), after every old row.
            bool inSequence = true;
            for (size_t i = 1; i < k && inSequence; ++i) inSequence = data->Recs[add[i - 1]].Seq < data->Recs[add[i]].Seq;
            if (oldN <= 4 * k && EncodableKey(o)) {
                int64_t oldMax = INT64_MIN;
                for (uint32_t r : rows) oldMax = std::max(oldMax, data->Recs[r].Seq);
                inSequence = inSequence && oldMax < data->Recs[add.front()].Seq;
                rows.insert(rows.end(), add.begin(), add.end());
                SortByEncodedKeys(o, rows, inSequence);
            } else {
                if (!std::is_sorted(add.begin(), add.end(), less) && !SortByEncodedKeys(o, add, inSequence))
                    std::sort(add.begin(), add.end(), less);
                rows.resize(oldN + k);
                size_t end = oldN;  // rows[0, end) have not moved yet
                for (size_t i = k; i-- > 0;) {
                    const size_t at =
                        size_t(std::lower_bound(rows.begin(), rows.begin() + ptrdiff_t(end), add[i], less) - rows.begin());
                    if (end > at) std::memmove(&rows[at + i + 1], &rows[at], (end - at) * sizeof(uint32_t));
                    rows[at + i] = add[i];
                    end = at;
                }
            }
            if (add.capacity() > 4096) std::vector<uint32_t>().swap(add);  // a long run of appends: give it back
            else add.clear();
        }
        if (pos.deferredRec_ >= 0) {
            const uint32_t rec = uint32_t(pos.deferredRec_);
            pos.deferredRec_ = -1;
            const auto& v = hasView ? view : active.Rows;
            const size_t p = PositionIn(active, v, rec);
            pos.value_ = p < v.size() && v[p] == rec ? int(p) : (v.empty() ? -1 : 0);
        }
    }

    int CompareKey(const std::vector<KeyPart>& key, int n, const TRowStore& a, uint32_t sa,
                   const TRowStore& b, uint32_t sb) const
    {
        for (int i = 0; i < n; ++i) {
            const KeyPart& k = key[size_t(i)];
            const int c = CompareValues(a.Col(k.Col), sa, b.Col(k.Col), sb, k.CaseIns);
            if (c) return k.Desc ? -c : c;
        }
        return 0;
    }

    bool Less(const TOrder& o, uint32_t x, uint32_t y) const
    {
        const int c = CompareKey(o.Key, int(o.Key.size()), data->Cur, x, data->Cur, y);
        if (c) return c < 0;
        return data->Recs[x].Seq < data->Recs[y].Seq;
    }

    // Position of a row that is in the vector (sorted by the order).
    size_t PositionIn(const TOrder& o, const std::vector<uint32_t>& rows, uint32_t rec) const
    {
        auto it = std::lower_bound(rows.begin(), rows.end(), rec, [&](uint32_t a, uint32_t b) { return Less(o, a, b); });
        return size_t(it - rows.begin());
    }

    // Sorts rows of an order whose key fields are all numbers (or dates) by words that
    // compare as the values do, taken from the rows once: sorting row ids would read the
    // rows' scattered records on every comparison. False when the key does not fit.
    size_t EncodedWords(const TOrder& o) const
    {
        size_t words = 0;
        for (const KeyPart& k : o.Key) {
            const TStorageKind kind = data->Cur.Col(k.Col).Kind();
            if (kind == TStorageKind::String || kind == TStorageKind::Bytes) return 0;
            words += kind == TStorageKind::Int64 || kind == TStorageKind::Double ? 2 : 1;
        }
        return words <= 4 ? words : 0;  // words of the key, without the insertion sequence
    }
    bool EncodableKey(const TOrder& o) const { return EncodedWords(o) != 0; }

    // `inSequence`: rows with equal keys already stand in insertion sequence, so a stable
    // sort on the key words alone keeps them so (one word less to move and compare).
    bool SortByEncodedKeys(const TOrder& o, std::vector<uint32_t>& rows, bool inSequence) const
    {
        switch (EncodedWords(o) * 2 + (inSequence ? 1 : 0)) {
        case 2: SortByWords<1, true>(o, rows); return true;
        case 3: SortByWords<1, false>(o, rows); return true;
        case 4: SortByWords<2, true>(o, rows); return true;
        case 5: SortByWords<2, false>(o, rows); return true;
        case 6: SortByWords<3, true>(o, rows); return true;
        case 7: SortByWords<3, false>(o, rows); return true;
        case 8: SortByWords<4, true>(o, rows); return true;
        case 9: SortByWords<4, false>(o, rows); return true;
        default: return false;
        }
    }

    // K words of key, then (WithSeq) the insertion sequence.
    template <size_t K, bool WithSeq>
    void SortByWords(const TOrder& o, std::vector<uint32_t>& rows) const
    {
        constexpr size_t W = K + (WithSeq ? 1 : 0);
        struct Item {
            uint64_t w[W];
            uint32_t rec;
        };
        std::vector<Item> items(rows.size());
        const TRowStore& s = data->Cur;
        for (size_t i = 0; i < rows.size(); ++i) {
            Item& it = items[i];
            const uint32_t r = rows[i];
            it.rec = r;
            size_t n = 0;
            for (const KeyPart& k : o.Key) {
                const TColumn& c = s.Col(k.Col);
                const bool null = c.IsNull(r);
                const size_t first = n;
                switch (c.Kind()) {
                case TStorageKind::Int64:
                    it.w[n++] = null ? 0 : 1;
                    it.w[n++] = null ? 0 : uint64_t(c.GetInt(r)) ^ (uint64_t(1) << 63);
                    break;
                case TStorageKind::Double: {
                    it.w[n++] = null ? 0 : 1;
                    double v = null ? 0.0 : c.GetDouble(r);
                    if (v == 0) v = 0;  // -0 and 0 are equal
                    uint64_t b;
                    std::memcpy(&b, &v, 8);
                    it.w[n++] = null ? 0 : ((b >> 63) ? ~b : b | (uint64_t(1) << 63));
                    break;
                }
                default:  // integers of up to 32 bits: null below every value
                    it.w[n++] = null ? 0 : uint64_t(c.GetInt(r) + (int64_t(1) << 32));
                    break;
                }
                if (k.Desc)
                    for (size_t j = first; j < n; ++j) it.w[j] = ~it.w[j];
            }
            if constexpr (WithSeq) it.w[K] = uint64_t(data->Recs[r].Seq) ^ (uint64_t(1) << 63);
        }
        auto less = [](const Item& a, const Item& b) {
            for (size_t j = 0; j < W; ++j)
                if (a.w[j] != b.w[j]) return a.w[j] < b.w[j];
            return false;
        };
        if constexpr (WithSeq) std::sort(items.begin(), items.end(), less);
        else std::stable_sort(items.begin(), items.end(), less);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = items[i].rec;
    }

    // Puts a row of the active order into it: at the end, or among the pending rows
    // when it belongs before the last one (no view and no unique key to check).
    void PlaceInActive(uint32_t rec)
    {
        TOrder& o = active;
        if (o.Pending.empty() &&
            (o.Rows.empty() || (o.Key.empty() ? data->Recs[o.Rows.back()].Seq < data->Recs[rec].Seq
                                              : Less(o, o.Rows.back(), rec)))) {
            o.Rows.push_back(rec);
            return;
        }
        if (o.Key.empty() || o.Unique || hasView) {
            Flush();
            InsertInto(o, o.Rows, rec);
            return;
        }
        o.Pending.push_back(rec);
    }

    void InsertInto(const TOrder& o, std::vector<uint32_t>& rows, uint32_t rec) const
    {
        if (rows.empty() || Less(o, rows.back(), rec)) {
            rows.push_back(rec);
            return;
        }
        rows.insert(rows.begin() + ptrdiff_t(PositionIn(o, rows, rec)), rec);
    }

    bool RemoveFrom(const TOrder& o, std::vector<uint32_t>& rows, uint32_t rec) const
    {
        const size_t p = PositionIn(o, rows, rec);
        if (p < rows.size() && rows[p] == rec) {
            rows.erase(rows.begin() + ptrdiff_t(p));
            return true;
        }
        return false;
    }

    void SortOrder(TOrder& o) const
    {
        o.Rows.clear();
        o.Pending.clear();
        for (uint32_t r = 0; r < data->Recs.size(); ++r)
            if (data->Recs[r].Alive) o.Rows.push_back(r);
        if (o.Key.empty()) {
            // Natural order: rows are mostly already in sequence.
            if (!std::is_sorted(o.Rows.begin(), o.Rows.end(), [&](uint32_t a, uint32_t b) { return Less(o, a, b); }))
                std::sort(o.Rows.begin(), o.Rows.end(), [&](uint32_t a, uint32_t b) { return Less(o, a, b); });
        } else {
            std::sort(o.Rows.begin(), o.Rows.end(), [&](uint32_t a, uint32_t b) { return Less(o, a, b); });
        }
    }

    // Row in the unique index with the same key as the buffer, other than `self`.
    bool HasDuplicate(const TOrder& o, const TRowStore& keyStore, uint32_t keySlot, int64_t self) const
    {
        const int n = int(o.Key.size());
        auto it = std::lower_bound(o.Rows.begin(), o.Rows.end(), 0u, [&](uint32_t r, uint32_t) {
            return CompareKey(o.Key, n, data->Cur, r, keyStore, keySlot) < 0;
        });
        for (; it != o.Rows.end(); ++it) {
            if (CompareKey(o.Key, n, data->Cur, *it, keyStore, keySlot) != 0) break;
            if (int64_t(*it) != self) return true;
        }
        return false;
    }

    // First position in the vector whose first n key fields are >= (or >) the key.
    size_t Bound(const std::vector<uint32_t>& rows, const TRowStore& keyStore, int n, bool upper) const
    {
        auto it = std::partition_point(rows.begin(), rows.end(), [&](uint32_t r) {
            const int c = CompareKey(active.Key, n, data->Cur, r, keyStore, 0);
            return upper ? c <= 0 : c < 0;
        });
        return size_t(it - rows.begin());
    }
};

// ---------------------------------------------------------------------------
// Index definitions and aggregates

TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    TIndexDef def;
    def.Name = name;
    def.Fields = fields;
    def.Options = options;
    const int i = IndexOf(name);
    if (i >= 0) {
        items_[size_t(i)] = def;
        return items_[size_t(i)];
    }
    items_.push_back(def);
    return items_.back();
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const TIndexDef* TIndexDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[size_t(i)];
}

TAggregate& TAggregates::Add()
{
    items_.push_back(std::make_unique<TAggregate>());
    items_.back()->dataSet_ = owner_;
    return *items_.back();
}

TAggregate& TAggregates::Add(const QString& name, const QString& expression, bool active)
{
    TAggregate& a = Add();
    a.AggregateName = name;
    a.Expression = expression;
    a.Active = active;
    return a;
}

TAggregate* TAggregates::Find(const QString& name) const
{
    for (const auto& a : items_)
        if (a->AggregateName.compare(name, Qt::CaseInsensitive) == 0) return a.get();
    return nullptr;
}

namespace {

// Sum of the values of a BCD column, exact at the column's scale: the values are kept
// at that scale, so their scaled sum is a whole number and no residue builds up.
bool ExactScaledSum(const TColumn& c, const std::vector<uint32_t>& rows, int scale, double& sum, int& count)
{
    constexpr double kExactLimit = 9e15;  // whole numbers a double holds exactly
    const double factor = std::pow(10.0, scale);
    int64_t total = 0;
    count = 0;
    for (uint32_t r : rows) {
        if (c.IsNull(r)) continue;
        const double scaled = std::nearbyint(c.GetDouble(r) * factor);
        if (std::fabs(scaled) > kExactLimit) return false;
        total += int64_t(scaled);
        if (total > int64_t(kExactLimit) || total < -int64_t(kExactLimit)) return false;
        ++count;
    }
    sum = double(total) / factor;
    return true;
}

int CompareAggregateValues(const QVariant& a, const QVariant& b)
{
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString());
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

QVariant TAggregate::Value() const
{
    if (!Active || !dataSet_ || !dataSet_->AggregatesActive || !dataSet_->Active()) return {};
    const QString e = Expression.trimmed();
    const int open = int(e.indexOf(u'('));
    auto invalid = [&](const QString& why = {}) {
        return EDatabaseError(why.isEmpty() ? QStringLiteral("Invalid aggregate expression '%1'").arg(Expression)
                                            : QStringLiteral("Invalid aggregate expression '%1': %2").arg(Expression, why));
    };
    if (open <= 0 || !e.endsWith(u')')) throw invalid();
    const QString fn = e.left(open).trimmed().toUpper();
    if (fn != u"SUM" && fn != u"AVG" && fn != u"MIN" && fn != u"MAX" && fn != u"COUNT") throw invalid();
    const QString arg = e.mid(open + 1, e.size() - open - 2).trimmed();
    const auto& d = *dataSet_->d;
    const auto& rows = d.View();
    if (fn == u"COUNT" && arg == u"*") return int(rows.size());
    const bool summing = fn == u"SUM" || fn == u"AVG";
    if (TField* f = dataSet_->FindField(arg)) {
        if (f->FieldKind != fkData) throw invalid();
        if (summing && !IsNumericType(f->DataType())) throw invalid(QStringLiteral("a number is expected"));
        const TColumn& c = d.data->Cur.Col(f->StoreIndex());
        int count = 0;
        double sum = 0;
        const bool bcd = f->DataType() == ftBCD || f->DataType() == ftFMTBcd;
        if (summing && bcd && ExactScaledSum(c, rows, f->Size > 0 ? f->Size : 4, sum, count)) {
            if (count == 0) return {};
            return fn == u"SUM" ? sum : sum / count;
        }
        int best = -1;
        for (uint32_t r : rows) {
            if (c.IsNull(r)) continue;
            ++count;
            if (summing) sum += c.GetDouble(r);
            else if (fn != u"COUNT") {
                const int cmp = best < 0 ? 0 : CompareValues(c, r, c, uint32_t(best), false);
                if (best < 0 || (fn == u"MIN" && cmp < 0) || (fn == u"MAX" && cmp > 0)) best = int(r);
            }
        }
        if (fn == u"COUNT") return count;
        if (count == 0) return {};
        if (fn == u"SUM") return sum;
        if (fn == u"AVG") return sum / count;
        return StoredValue(c, uint32_t(best), f->DataType());
    }
    // An expression over each row: SUM(QTD * PRECO).
    std::unique_ptr<TRowExpr> expr;
    try {
        expr = TRowExpr::Compile(arg, 0, [this](const QString& n) {
            TFilterField ff;
            if (TField* f = dataSet_->FindField(n)) {
                if (f->FieldKind != fkData)
                    throw EDatabaseError(QStringLiteral("Field '%1' cannot be used in an aggregate").arg(n));
                ff.Column = f->StoreIndex();
                ff.DataType = f->DataType();
            }
            return ff;
        });
    } catch (const EDatabaseError& err) {
        throw invalid(err.Message);
    }
    if (summing && !expr->IsNumeric()) throw invalid(QStringLiteral("a number is expected"));
    const TRowStore& store = d.data->Cur;
    int count = 0;
    double sum = 0;
    QVariant best;
    for (uint32_t r : rows) {
        if (summing) {
            double v;
            if (!expr->Number(store, r, v)) continue;
            sum += v;
            ++count;
            continue;
        }
        const QVariant v = expr->Value(store, r);
        if (v.isNull()) continue;
        ++count;
        if (fn == u"COUNT") continue;
        const int cmp = best.isNull() ? 0 : CompareAggregateValues(v, best);
        if (best.isNull() || (fn == u"MIN" && cmp < 0) || (fn == u"MAX" && cmp > 0)) best = v;
    }
    if (fn == u"COUNT") return count;
    if (count == 0) return {};
    if (fn == u"SUM") return sum;
    if (fn == u"AVG") return sum / count;
    return best;
}

// ---------------------------------------------------------------------------
// Construction, fields

TClientDataSet::TClientDataSet(const QString& name) : Name(name), d(std::make_unique<Impl>())
{
    IndexDefs.owner_ = this;
    Aggregates.owner_ = this;
}

TClientDataSet::~TClientDataSet()
{
    // Views and data sources may outlive the dataset (a screen's dataset member dies
    // before the Qt children that watch it): tell them, so none keeps a dangling pointer.
    for (auto* o : std::vector<TDataSetObserver*>(d->observers))
        o->DataSetDestroyed(*this);
    for (TField* f : d->lookupUsers) {
        f->lookupDataSet_ = nullptr;
        if (f->dataSet_ && f->dataSet_ != this) f->dataSet_->d->calcDirty = true;
    }
}

TField::~TField()
{
    if (lookupDataSet_) SetLookupDataSet(nullptr);
}

void TField::SetLookupDataSet(TClientDataSet* ds)
{
    if (ds == lookupDataSet_) return;
    if (lookupDataSet_) {
        auto& users = lookupDataSet_->d->lookupUsers;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
    }
    lookupDataSet_ = ds;
    if (ds) ds->d->lookupUsers.push_back(this);
    if (dataSet_) dataSet_->d->calcDirty = true;
}

TField* TClientDataSet::FindField(const QString& name) const
{
    auto it = d->byName.constFind(name);
    if (it != d->byName.constEnd()) return fields_[size_t(*it)].get();
    it = d->byName.constFind(name.trimmed().toUpper());
    if (it != d->byName.constEnd()) return fields_[size_t(*it)].get();
    return nullptr;
}

TField& TClientDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList TClientDataSet::FieldNames() const
{
    QStringList l;
    for (const auto& f : fields_) l << f->FieldName;
    return l;
}

static void IndexNames(QHash<QString, int>& byName, const std::vector<std::unique_ptr<TField>>& fields)
{
    byName.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        byName.insert(fields[i]->FieldName, int(i));
        byName.insert(fields[i]->FieldName.toUpper(), int(i));
    }
}

TField& TClientDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind)
{
    if (Active() && kind == fkData) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (FindField(name)) throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    auto f = CreateField(type);
    f->FieldName = name;
    f->Name = Name + name;
    f->Size = size;
    f->FieldKind = kind;
    f->dataSet_ = this;
    f->edit_ = &editTarget_;
    if (kind != fkData) {
        f->store_ = int(d->calc.size());
        d->calc.emplace_back();
        d->hasCalc = true;
        UpdatePlain();
    }
    fields_.push_back(std::move(f));
    IndexNames(d->byName, fields_);
    d->dynamicFields = false;
    for (auto* o : d->observers) o->LayoutChanged(*this);
    return *fields_.back();
}

void TClientDataSet::DeleteFields()
{
    if (Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    fields_.clear();
    d->calc.clear();
    d->hasCalc = false;
    d->byName.clear();
}

// ---------------------------------------------------------------------------
// Helpers local to the dataset (kept as static functions over the Impl)

namespace {

void NotifyAll(TClientDataSet& ds, std::vector<TDataSetObserver*>& obs, bool disabled, void (TDataSetObserver::*fn)(TClientDataSet&))
{
    if (disabled) return;
    for (auto* o : std::vector<TDataSetObserver*>(obs)) (o->*fn)(ds);
}

}  // namespace

#define NOTIFY(fn) \
    do { \
        if (disableCount_ == 0 && !d->observers.empty()) NotifyAll(*this, d->observers, false, &TDataSetObserver::fn); \
    } while (false)

// Binds fields to the store's columns: persistent fields by name, or new fields from the definitions.
static void BindFields(TClientDataSet& ds, std::vector<std::unique_ptr<TField>>& fields, const TFieldDefs& defs,
                       bool& dynamicFields, QHash<QString, int>& byName)
{
    if (fields.empty() || dynamicFields) {
        fields.clear();
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef& def = defs[i];
            auto f = CreateField(def.DataType);
            f->FieldName = def.Name;
            f->Name = ds.Name + def.Name;
            f->Size = def.Size;
            f->Precision = def.Precision;
            f->Required = def.Required;
            f->ReadOnly = def.ReadOnly;
            fields.push_back(std::move(f));
        }
        dynamicFields = true;
    }
    IndexNames(byName, fields);
}

void TClientDataSet::Open()
{
    if (Active()) return;
    if (BeforeOpen && !d->openingFromProvider) BeforeOpen(*this);
    if (!d->data) {
        if (!Provider) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
        const TDataPacket p = Provider->Open(CommandText, Params);
        d->openingFromProvider = true;  // SetData opens; BeforeOpen has run
        try {
            SetData(p);
        } catch (...) {
            d->openingFromProvider = false;
            throw;
        }
        d->openingFromProvider = false;
        return;
    }
    // Fields: persistent ones are checked against the definitions before anything changes.
    const TFieldDefs& defs = d->data->Defs;
    if (!fields_.empty() && !d->dynamicFields) {
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            const int i = defs.IndexOf(f->FieldName);
            if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName));
            if (StorageOf(defs[i].DataType) != StorageOf(f->DataType()))
                throw EDatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                                         .arg(f->FieldName, FieldTypeName(f->DataType()), FieldTypeName(defs[i].DataType)));
        }
    }
    BindFields(*this, fields_, defs, d->dynamicFields, d->byName);
    int calcSlot = 0;
    for (auto& f : fields_) {
        f->dataSet_ = this;
        f->edit_ = &editTarget_;
        if (f->FieldKind == fkData) f->store_ = defs.IndexOf(f->FieldName);
        else f->store_ = calcSlot++;
    }
    d->calc.assign(size_t(calcSlot), QVariant());
    d->hasCalc = calcSlot > 0;
    UpdatePlain();
    d->buf = TRowStore(KindsOf(defs));
    d->buf.AppendRow();
    FieldDefs = defs;
    d->filter.reset();
    d->rangeOn = false;
    // Orders.
    try {
        SetState(dsBrowse);
        if (!indexName_.isEmpty()) SetIndexName(indexName_);
        else SetIndexFieldNames(indexFieldNames_);
        if (filtered_ && !filterText_.trimmed().isEmpty()) SetFilter(filterText_);
    } catch (...) {
        SetState(dsInactive);
        throw;
    }
    d->seen = d->data->Version;
    d->pos = d->View().empty() ? -1 : 0;
    bof_ = true;
    eof_ = d->View().empty();
    NOTIFY(StateChanged);
    NOTIFY(LayoutChanged);
    NOTIFY(DataChanged);
    if (AfterOpen) AfterOpen(*this);
}

void TClientDataSet::Execute()
{
    if (!Provider) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    Provider->Execute(CommandText, Params);
}

void TClientDataSet::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    if (state_ == dsEdit || state_ == dsInsert) SetState(dsBrowse);
    SetState(dsInactive);
    d->data.reset();
    d->active.Rows.clear();
    d->active.Pending.clear();
    d->uniques.clear();
    d->view.clear();
    d->hasView = false;
    d->pos = -1;
    d->rangeOn = false;
    eof_ = bof_ = true;
    if (d->dynamicFields) {
        fields_.clear();
        d->byName.clear();
    }
    NOTIFY(StateChanged);
    if (AfterClose) AfterClose(*this);
}

void TClientDataSet::CreateDataSet()
{
    if (Active()) Close();
    TFieldDefs defs = FieldDefs;
    if (defs.IsEmpty()) {
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            TFieldDef def;
            def.Name = f->FieldName;
            def.DataType = f->DataType();
            def.Size = f->Size;
            def.Precision = f->Precision;
            def.Required = f->Required;
            defs.Items().push_back(def);
        }
    }
    if (defs.IsEmpty()) throw EDatabaseError(QStringLiteral("Field definitions required"));
    for (int i = 0; i < defs.Count(); ++i) {
        if (defs[i].Name.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("Field name missing"));
        if (defs[i].DataType == ftUnknown)
            throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(defs[i].Name));
        for (int j = 0; j < i; ++j)
            if (defs[j].Name.compare(defs[i].Name, Qt::CaseInsensitive) == 0)
                throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(defs[i].Name));
    }
    auto data = std::make_shared<TSharedData>(defs);
    std::swap(d->data, data);
    try {
        Open();
    } catch (...) {
        d->data = std::move(data);
        if (!Active()) d->data.reset();
        throw;
    }
}

void TClientDataSet::EmptyDataSet()
{
    if (!Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    auto& data = *d->data;
    // A new row another cursor holds lives at the end of the rows.
    if (data.Cur.RowCount() != data.Recs.size())
        throw EDatabaseError(QStringLiteral("Another cursor over this data is inserting a row"));
    data.Cur.Clear();
    data.Old.Clear();
    data.Recs.clear();
    data.Undo.clear();
    data.Changes = 0;
    data.NextSeq = 0;
    d->active.Rows.clear();
    d->active.Pending.clear();
    for (auto& u : d->uniques) u.Rows.clear();
    d->view.clear();
    d->pos = -1;
    eof_ = bof_ = true;
    d->seen = ++data.Version;
    NOTIFY(DataChanged);
}

// ---------------------------------------------------------------------------
// Orders, views, filters

static std::vector<KeyPart> KeyFor(const TClientDataSet& ds, const QString& fields, const QString& desc,
                                   const QString& caseIns, TIndexOptions options)
{
    std::vector<KeyPart> key;
    const QStringList descL = SplitFieldList(desc), ciL = SplitFieldList(caseIns);
    for (const QString& name : SplitFieldList(fields)) {
        TField& f = ds.FieldByName(name);
        if (f.FieldKind != fkData)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be used in an index").arg(name));
        KeyPart k;
        k.Col = f.StoreIndex();
        k.Desc = (options & ixDescending) || descL.contains(name, Qt::CaseInsensitive);
        k.CaseIns = (options & ixCaseInsensitive) || ciL.contains(name, Qt::CaseInsensitive);
        key.push_back(k);
    }
    return key;
}

namespace {
// Rebuilds orders and the view after the rows changed wholesale; keeps the cursor on its row.
struct Rebuilder {
    static void Orders(TClientDataSet::Impl& d)
    {
        d.SortOrder(d.active);
        for (auto& u : d.uniques) d.SortOrder(u);
    }
};
}  // namespace

void TClientDataSet::SetIndexFieldNames(const QString& fields)
{
    if (!Active()) {
        indexFieldNames_ = fields;
        if (!fields.isEmpty()) indexName_.clear();
        return;
    }
    CheckBrowseMode();
    const int64_t cur = d->pos >= 0 && d->pos < int(d->View().size()) ? d->View()[size_t(d->pos)] : -1;
    TOrder o;
    o.Name = fields;
    o.Key = KeyFor(*this, fields, {}, {}, 0);
    d->SortOrder(o);
    d->active = std::move(o);
    indexFieldNames_ = fields;
    if (!fields.isEmpty()) indexName_.clear();
    d->rangeOn = false;
    // Unique indexes of the definitions stay checked whichever order is active.
    d->uniques.clear();
    for (const auto& def : IndexDefs.items_) {
        if (!(def.Options & (ixUnique | ixPrimary))) continue;
        TOrder u;
        u.Name = def.Name;
        u.Unique = true;
        u.Key = KeyFor(*this, def.Fields, def.DescFields, def.CaseInsFields, def.Options);
        d->SortOrder(u);
        for (size_t i = 1; i < u.Rows.size(); ++i)
            if (d->CompareKey(u.Key, int(u.Key.size()), d->data->Cur, u.Rows[i - 1], d->data->Cur, u.Rows[i]) == 0)
                throw EKeyViolation(def.Name);
        d->uniques.push_back(std::move(u));
    }
    // Rebuild the view and keep the cursor on its row.
    filtered_ = filtered_;
    SetFiltered(filtered_);
    if (cur >= 0) {
        const auto& v = d->View();
        auto it = std::find(v.begin(), v.end(), uint32_t(cur));
        d->pos = it == v.end() ? (v.empty() ? -1 : 0) : int(it - v.begin());
    }
    NOTIFY(DataChanged);
}

void TClientDataSet::SetIndexName(const QString& name)
{
    if (!Active()) {
        indexName_ = name;
        if (!name.isEmpty()) indexFieldNames_.clear();
        return;
    }
    if (name.isEmpty()) {
        indexName_.clear();
        SetIndexFieldNames(indexFieldNames_);
        return;
    }
    const TIndexDef* def = IndexDefs.Find(name);
    if (!def) throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(name));
    SetIndexFieldNames(QString());
    TOrder o;
    o.Name = def->Name;
    o.Key = KeyFor(*this, def->Fields, def->DescFields, def->CaseInsFields, def->Options);
    o.Unique = def->Options & (ixUnique | ixPrimary);
    d->SortOrder(o);
    d->active = std::move(o);
    indexName_ = def->Name;
    indexFieldNames_.clear();
    SetFiltered(filtered_);
    First();
}

void TClientDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                              const QString& descFields, const QString& caseInsFields)
{
    const int existing = IndexDefs.IndexOf(name);
    if (existing >= 0) throw EDatabaseError(QStringLiteral("Index '%1' already exists").arg(name));
    TIndexDef& def = IndexDefs.Add(name, fields, options);
    def.DescFields = descFields;
    def.CaseInsFields = caseInsFields;
    if (Active()) {
        try {
            SetIndexFieldNames(indexName_.isEmpty() ? indexFieldNames_ : QString());
            if (!indexName_.isEmpty()) SetIndexName(indexName_);
        } catch (...) {
            IndexDefs.items_.erase(IndexDefs.items_.begin() + IndexDefs.IndexOf(name));
            SetIndexFieldNames(indexFieldNames_);
            throw;
        }
    }
}

void TClientDataSet::DeleteIndex(const QString& name)
{
    const int i = IndexDefs.IndexOf(name);
    if (i < 0) throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(name));
    IndexDefs.items_.erase(IndexDefs.items_.begin() + i);
    if (indexName_.compare(name, Qt::CaseInsensitive) == 0) indexName_.clear();
    if (Active()) SetIndexFieldNames(indexFieldNames_);
}

QStringList TClientDataSet::IndexFieldList() const
{
    QStringList l;
    for (const auto& k : d->active.Key) l << FieldDefs[k.Col].Name;
    return l;
}

void TClientDataSet::SetFilter(const QString& text)
{
    if (Active() && d->filter && text == filterText_ && d->filter->Text() == text) {
        if (filtered_) SetFiltered(true);  // compiled already
        return;
    }
    if (Active()) {
        auto compiled = TFilterExpr::Compile(text, filterOptions_, [this](const QString& n) {
            TFilterField ff;
            if (TField* f = FindField(n)) {
                if (f->FieldKind != fkData)
                    throw EDatabaseError(QStringLiteral("Field '%1' cannot be used in a filter expression").arg(n));
                ff.Column = f->StoreIndex();
                ff.DataType = f->DataType();
            }
            return ff;
        });
        d->filter = std::move(compiled);
    } else {
        d->filter.reset();
    }
    filterText_ = text;
    if (Active() && filtered_) SetFiltered(true);
}

void TClientDataSet::SetFilterOptions(TFilterOptions o)
{
    filterOptions_ = o;
    if (Active()) {
        d->filter.reset();
        SetFilter(filterText_);
    }
}

// Whether a row passes the filter (when Filtered) and the range.
static bool Accepts(TClientDataSet& ds, TClientDataSet::Impl& d, uint32_t rec, bool filtered,
                    const std::function<void(TClientDataSet&, bool&)>& onFilter)
{
    if (d.rangeOn) {
        if (d.CompareKey(d.active.Key, d.rangeLoN, d.data->Cur, rec, d.rangeLo, 0) < 0) return false;
        if (d.CompareKey(d.active.Key, d.rangeHiN, d.data->Cur, rec, d.rangeHi, 0) > 0) return false;
    }
    if (!filtered) return true;
    if (d.filter && !d.filter->Matches(d.data->Cur, rec)) return false;
    if (onFilter) {
        bool accept = true;
        const int64_t saved = d.override;
        d.override = rec;
        d.calcDirty = true;
        try {
            onFilter(ds, accept);
        } catch (...) {
            d.override = saved;
            throw;
        }
        d.override = saved;
        d.calcDirty = true;
        return accept;
    }
    return true;
}

// Builds the view (the rows of the active order that pass the range and the filter) when
// a range or filter is on; the cursor's place is left to the caller.
static void BuildView(TClientDataSet& ds, TClientDataSet::Impl& d)
{
    const bool filtered = ds.Filtered();
    const bool needView = d.rangeOn || (filtered && ((d.filter && !ds.Filter().trimmed().isEmpty()) || ds.OnFilterRecord));
    d.Flush();
    d.view.clear();
    d.hasView = needView;
    if (!needView) return;
    const auto& rows = d.active.Rows;
    size_t lo = 0, hi = rows.size();
    if (d.rangeOn) {
        lo = d.Bound(rows, d.rangeLo, d.rangeLoN, false);
        hi = std::max(lo, d.Bound(rows, d.rangeHi, d.rangeHiN, true));
    }
    const bool plainFilter = filtered && d.filter && !ds.OnFilterRecord;
    d.view.reserve(hi - lo);
    if (plainFilter) {
        const TFilterExpr& f = *d.filter;
        const TRowStore& s = d.data->Cur;
        for (size_t i = lo; i < hi; ++i)
            if (f.Matches(s, rows[i])) d.view.push_back(rows[i]);
    } else {
        for (size_t i = lo; i < hi; ++i)
            if (Accepts(ds, d, rows[i], filtered, ds.OnFilterRecord)) d.view.push_back(rows[i]);
    }
}

void TClientDataSet::SetFiltered(bool on)
{
    if (!Active()) {
        filtered_ = on;
        return;
    }
    CheckBrowseMode();
    if (on && !d->filter && !filterText_.trimmed().isEmpty()) {
        filtered_ = false;
        SetFilter(filterText_);  // compiles; raises before anything changes
    }
    filtered_ = on;
    BuildView(*this, *d);
    d->pos = d->View().empty() ? -1 : 0;
    bof_ = true;
    eof_ = d->View().empty();
    d->calcDirty = true;
    NOTIFY(DataChanged);
}

// ---------------------------------------------------------------------------
// Navigation

// Another cursor on the same rows changed them: rebuild this cursor's orders and view,
// keeping the cursor on its row (or at its place when the row is gone or hidden). Does
// not touch the edit state, so Post can call it for a row being edited.
static void SyncDs(TClientDataSet& ds, TClientDataSet::Impl& d)
{
    if (!d.data || d.seen == d.data->Version) return;
    const auto& before = d.View();
    const int oldPos = d.pos;
    const int64_t cur = oldPos >= 0 && oldPos < int(before.size()) ? before[size_t(oldPos)] : -1;
    Rebuilder::Orders(d);
    d.seen = d.data->Version;
    BuildView(ds, d);
    const auto& v = d.View();
    int p = -1;
    if (cur >= 0) {
        auto it = std::find(v.begin(), v.end(), uint32_t(cur));
        if (it != v.end()) p = int(it - v.begin());
    }
    if (p < 0 && !v.empty()) p = std::clamp(oldPos, 0, int(v.size()) - 1);
    d.pos = p;
    d.calcDirty = true;
}

#define SYNC() SyncDs(*this, *d)

static void CheckActiveDs(const TClientDataSet& ds)
{
    if (!ds.Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

int TClientDataSet::RecordCount() const
{
    if (!Active()) return 0;
    SyncDs(const_cast<TClientDataSet&>(*this), *d);
    return int(d->View().size());
}

int TClientDataSet::RecNo() const
{
    if (!Active() || state_ == dsInsert) return -1;
    return d->pos < 0 ? 0 : d->pos + 1;
}

void TClientDataSet::SetRecNo(int recNo)
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    const int n = int(d->View().size());
    if (n == 0) return;
    recNo = std::clamp(recNo, 1, n);
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = recNo - 1;
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::First()
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = d->View().empty() ? -1 : 0;
    bof_ = true;
    eof_ = d->View().empty();
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::Last()
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = int(d->View().size()) - 1;
    eof_ = true;
    bof_ = d->View().empty();
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

int TClientDataSet::MoveBy(int distance)
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    const int n = int(d->View().size());
    if (n == 0) {
        eof_ = bof_ = true;
        return 0;
    }
    if (BeforeScroll) BeforeScroll(*this);
    const int target = d->pos + distance;
    int moved;
    if (target >= n) {
        moved = n - 1 - d->pos;
        d->pos = n - 1;
        eof_ = true;
        bof_ = false;
    } else if (target < 0) {
        moved = -d->pos;
        d->pos = 0;
        bof_ = true;
        eof_ = false;
    } else {
        moved = distance;
        d->pos = target;
        eof_ = bof_ = false;
    }
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
    return moved;
}

void TClientDataSet::Next() { MoveBy(1); }
void TClientDataSet::Prior() { MoveBy(-1); }

TBookmark TClientDataSet::GetBookmark() const
{
    if (!Active() || d->pos < 0 || d->pos >= int(d->View().size())) return {};
    return TBookmark{qint64(d->View()[size_t(d->pos)])};
}

bool TClientDataSet::BookmarkValid(const TBookmark& b) const
{
    if (!Active() || !b.IsValid() || b.Id >= qint64(d->data->Recs.size()) || !d->data->Recs[size_t(b.Id)].Alive) return false;
    const auto& v = d->View();
    return std::find(v.begin(), v.end(), uint32_t(b.Id)) != v.end();
}

void TClientDataSet::GotoBookmark(const TBookmark& b)
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    if (!BookmarkValid(b)) throw EDatabaseError(QStringLiteral("Record not found"));
    if (BeforeScroll) BeforeScroll(*this);
    const auto& v = d->View();
    d->pos = int(std::find(v.begin(), v.end(), uint32_t(b.Id)) - v.begin());
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

// ---------------------------------------------------------------------------
// Editing

void TClientDataSet::CheckBrowseMode()
{
    if (!Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (state_ == dsEdit || state_ == dsInsert) {
        if (Modified()) Post();
        else Cancel();
    }
}

static void StartInsert(TClientDataSet::Impl& d)
{
    auto& data = *d.data;
    if (data.Cur.RowCount() == data.Recs.size()) {
        // The new row is written in place at the end of the rows; Post only registers it.
        d.wStore = &data.Cur;
        d.beforeInsert = data.Cur.Mark();
        d.wSlot = data.Cur.AppendRow();
        d.tentative = true;
    } else {
        // A row is new in another cursor over the same rows: one new row at a time.
        throw EDatabaseError(QStringLiteral("Another cursor over this data is inserting a row"));
    }
    d.editRec = -1;
    d.calcDirty = true;
}

// Gives back the slot reserved for a new row that was not posted.
static void DropTentative(TClientDataSet::Impl& d)
{
    if (d.tentative && d.data && d.data->Cur.RowCount() == d.data->Recs.size() + 1) d.data->Cur.Rollback(d.beforeInsert);
    d.tentative = false;
}

// A new row moves the cursor off its row: the scroll events wrap the insert events,
// BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll.
void TClientDataSet::BeginInsert(bool append)
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    if (BeforeInsert) BeforeInsert(*this);
    if (BeforeScroll) BeforeScroll(*this);
    StartInsert(*d);
    d->insertAppend = append;
    SetState(dsInsert);
    modified_ = false;
    editTarget_.Modified = false;
    eof_ = append;
    NOTIFY(StateChanged);
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        DropTentative(*d);
        SetState(dsBrowse);
        NOTIFY(StateChanged);
        throw;
    }
    if (AfterInsert) AfterInsert(*this);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::Append() { BeginInsert(true); }

void TClientDataSet::Insert() { BeginInsert(false); }

void TClientDataSet::Edit()
{
    CheckActiveDs(*this);
    if (state_ == dsEdit || state_ == dsInsert) return;
    SYNC();
    if (d->View().empty() || d->pos < 0) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    d->editRec = d->View()[size_t(d->pos)];
    d->buf.Clear();
    d->buf.AppendCopy(d->data->Cur, uint32_t(d->editRec));
    d->wStore = &d->buf;
    d->wSlot = 0;
    d->tentative = false;
    SetState(dsEdit);
    modified_ = false;
    editTarget_.Modified = false;
    d->calcDirty = true;
    NOTIFY(StateChanged);
    if (AfterEdit) AfterEdit(*this);
}

// Cancelling a new row moves the cursor back onto a row (the last one after Append,
// the one the row was inserted before after Insert), inside the scroll events.
void TClientDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert) return;
    const bool leavesNewRow = state_ == dsInsert;
    if (BeforeCancel) BeforeCancel(*this);
    if (leavesNewRow && BeforeScroll) BeforeScroll(*this);
    if (leavesNewRow) DropTentative(*d);
    SetState(dsBrowse);
    modified_ = false;
    editTarget_.Modified = false;
    d->editRec = -1;
    d->calcDirty = true;
    const int n = int(d->View().size());
    if (leavesNewRow) {
        if (d->insertAppend || d->pos >= n) d->pos = n - 1;
        eof_ = bof_ = n == 0;
    } else {
        eof_ = n == 0 || d->pos >= n;
        if (d->pos >= n) d->pos = n - 1;
    }
    NOTIFY(StateChanged);
    NOTIFY(DataChanged);
    if (AfterCancel) AfterCancel(*this);
    if (leavesNewRow && AfterScroll) AfterScroll(*this);
}

namespace {

// Removes a row from every order and the view (before its values change) and puts it back after.
struct RowPlacement {
    static void Remove(TClientDataSet::Impl& d, uint32_t rec)
    {
        d.Flush();
        d.RemoveFrom(d.active, d.active.Rows, rec);
        for (auto& u : d.uniques) d.RemoveFrom(u, u.Rows, rec);
        if (d.hasView) d.RemoveFrom(d.active, d.view, rec);
    }
    static void Add(TClientDataSet& ds, TClientDataSet::Impl& d, uint32_t rec, bool filtered,
                    const std::function<void(TClientDataSet&, bool&)>& onFilter)
    {
        d.PlaceInActive(rec);
        for (auto& u : d.uniques) d.InsertInto(u, u.Rows, rec);
        if (d.hasView && Accepts(ds, d, rec, filtered, onFilter)) d.InsertInto(d.active, d.view, rec);
    }
};

int PositionOf(const TClientDataSet::Impl& d, uint32_t rec)
{
    const auto& v = d.View();
    if (!v.empty() && v.back() == rec) return int(v.size()) - 1;  // appended at the end
    const size_t p = d.PositionIn(d.active, v, rec);
    return p < v.size() && v[p] == rec ? int(p) : -1;
}

}  // namespace

void TClientDataSet::Post()
{
    CheckActiveDs(*this);
    if (state_ != dsEdit && state_ != dsInsert) return;
    if (BeforePost) BeforePost(*this);
    // Rows another cursor posted meanwhile: the checks and the placement need current orders.
    SYNC();
    if (state_ == dsEdit && (size_t(d->editRec) >= d->data->Recs.size() || !d->data->Recs[size_t(d->editRec)].Alive))
        throw EDatabaseError(QStringLiteral("Record not found: it was deleted through another cursor"));
    for (;;) {
        try {
            // Checks first: nothing changes when one fails. A row without nulls has all required values.
            if (d->wStore->HasNull(d->wSlot)) {
                for (const auto& f : fields_) {
                    if (f->Required && f->FieldKind == fkData && d->wStore->Col(f->StoreIndex()).IsNull(d->wSlot))
                        throw ERequiredFieldError(f->FieldName, f->DisplayLabel());
                }
            }
            const int64_t self = state_ == dsEdit ? d->editRec : -1;
            if (d->active.Unique && d->HasDuplicate(d->active, *d->wStore, d->wSlot, self)) throw EKeyViolation(d->active.Name);
            for (const auto& u : d->uniques)
                if (d->HasDuplicate(u, *d->wStore, d->wSlot, self)) throw EKeyViolation(u.Name);
            break;
        } catch (EDatabaseError& e) {
            if (!OnPostError) throw;
            TDataAction action = daFail;
            OnPostError(*this, e, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
        }
    }
    auto& data = *d->data;
    uint32_t rec;
    // (a place still to be found belongs to the last posted row; an order with pending rows
    // has no view and is not the natural order, which are the only users of the old place)
    const int oldPos = d->pos.Deferred() ? -1 : d->pos.Raw();
    if (state_ == dsEdit) {
        rec = uint32_t(d->editRec);
        if (logChanges_) {
            TUndo u;
            u.Kind = ukUndoModify;
            u.Rec = rec;
            u.PrevStatus = data.Recs[rec].Status;
            u.PrevOrig = data.Recs[rec].OrigSlot;
            u.Before = int32_t(data.Old.AppendCopy(data.Cur, rec));
            data.Undo.push_back(u);
            if (data.Recs[rec].Status == rsUnmodified) {
                data.Recs[rec].OrigSlot = u.Before;
                data.SetStatus(rec, rsModified);
            }
        }
        RowPlacement::Remove(*d, rec);
        data.Cur.CopyRow(rec, *d->wStore, d->wSlot);
    } else {
        TRecInfo info;
        const auto& rows = d->active.Rows;
        if (!d->insertAppend && d->active.Key.empty() && oldPos >= 0 && oldPos < int(d->View().size())) {
            // Insert before the current row in the natural order.
            const uint32_t cur = d->View()[size_t(oldPos)];
            size_t ai = d->PositionIn(d->active, rows, cur);
            int64_t prev = ai > 0 ? data.Recs[rows[ai - 1]].Seq : data.Recs[cur].Seq - 2 * kSeqGap;
            if (data.Recs[cur].Seq - prev < 2) {
                for (size_t i = 0; i < rows.size(); ++i) data.Recs[rows[i]].Seq = int64_t(i + 1) * kSeqGap;
                data.NextSeq = int64_t(rows.size() + 1) * kSeqGap;
                prev = ai > 0 ? data.Recs[rows[ai - 1]].Seq : 0;
            }
            info.Seq = prev + (data.Recs[cur].Seq - prev) / 2;
        } else {
            data.NextSeq += kSeqGap;
            info.Seq = data.NextSeq;
        }
        rec = d->wSlot;  // written in place (see StartInsert)
        d->tentative = false;
        data.Recs.push_back(info);
        if (logChanges_) {
            data.SetStatus(rec, rsInserted);
            TUndo u;
            u.Kind = ukUndoInsert;
            u.Rec = rec;
            data.Undo.push_back(u);
        }
    }
    RowPlacement::Add(*this, *d, rec, filtered_, OnFilterRecord);
    d->seen = ++data.Version;
    SetState(dsBrowse);
    modified_ = false;
    editTarget_.Modified = false;
    d->editRec = -1;
    d->calcDirty = true;
    if (!d->active.Pending.empty()) {
        // Posted under an index among rows not merged yet: its place is found when asked for.
        d->pos.Defer(rec);
        eof_ = bof_ = false;
    } else {
        const int p = PositionOf(*d, rec);
        const int n = int(d->View().size());
        // A row that no longer passes the filter leaves the view; the cursor stays at its place.
        d->pos = p >= 0 ? p : std::min(std::max(oldPos, 0), n - 1);
        eof_ = n == 0;
        bof_ = n == 0;
    }
    NOTIFY(StateChanged);
    NOTIFY(DataChanged);
    if (AfterPost) AfterPost(*this);
}

void TClientDataSet::Delete()
{
    CheckActiveDs(*this);
    SYNC();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (d->View().empty() || d->pos < 0) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (BeforeDelete) BeforeDelete(*this);
    if (BeforeScroll) BeforeScroll(*this);
    if (state_ == dsEdit) {
        SetState(dsBrowse);
        d->editRec = -1;
    }
    auto& data = *d->data;
    const uint32_t rec = d->View()[size_t(d->pos)];
    RowPlacement::Remove(*d, rec);
    data.Recs[rec].Alive = false;
    if (logChanges_) {
        TUndo u;
        u.Kind = ukUndoDelete;
        u.Rec = rec;
        u.PrevStatus = data.Recs[rec].Status;
        u.PrevOrig = data.Recs[rec].OrigSlot;
        data.Undo.push_back(u);
        data.SetStatus(rec, data.Recs[rec].Status == rsInserted ? rsGone : rsDeleted);
    } else {
        data.SetStatus(rec, rsGone);
    }
    d->seen = ++data.Version;
    const int n = int(d->View().size());
    if (d->pos >= n) d->pos = n - 1;
    eof_ = n == 0 || d->pos == n - 1 ? n == 0 : false;
    bof_ = n == 0;
    d->calcDirty = true;
    NOTIFY(StateChanged);
    NOTIFY(DataChanged);
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    try {
        int i = 0;
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            if (i >= values.size()) break;
            f->SetAsVariant(values[i++]);
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Searching

namespace {

struct SearchKey {
    std::vector<TField*> fields;
    TRowStore store;
};

QVariantList ToValueList(const QVariant& v, int count)
{
    if (v.metaType().id() == QMetaType::QVariantList) {
        QVariantList l = v.toList();
        return l;
    }
    if (v.metaType().id() == QMetaType::QStringList && count > 1) {
        QVariantList l;
        for (const auto& s : v.toStringList()) l << s;
        return l;
    }
    return QVariantList{v};
}

}  // namespace

static void FillKey(const TClientDataSet& ds, TRowStore& key, const std::vector<KeyPart>& parts,
                    const QVariantList& values)
{
    key = TRowStore(KindsOf(ds.FieldDefs));
    key.AppendRow();
    for (int i = 0; i < values.size() && i < int(parts.size()); ++i) {
        const int col = parts[size_t(i)].Col;
        StoreValue(key.Col(col), 0, ds.FieldDefs[col].DataType, values[i], ds.FieldDefs[col].Size);
    }
}

bool TClientDataSet::FindKey(const QVariantList& keyValues)
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    if (d->active.Key.empty()) throw EDatabaseError(QStringLiteral("No index currently active"));
    if (keyValues.isEmpty() || keyValues.size() > int(d->active.Key.size()))
        throw EDatabaseError(QStringLiteral("Wrong number of key values"));
    TRowStore key;
    FillKey(*this, key, d->active.Key, keyValues);
    const auto& v = d->View();
    const size_t p = d->Bound(v, key, int(keyValues.size()), false);
    if (p >= v.size() || d->CompareKey(d->active.Key, int(keyValues.size()), d->data->Cur, v[p], key, 0) != 0) return false;
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = int(p);
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
    return true;
}

void TClientDataSet::FindNearest(const QVariantList& keyValues)
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    if (d->active.Key.empty()) throw EDatabaseError(QStringLiteral("No index currently active"));
    if (keyValues.isEmpty() || keyValues.size() > int(d->active.Key.size()))
        throw EDatabaseError(QStringLiteral("Wrong number of key values"));
    TRowStore key;
    FillKey(*this, key, d->active.Key, keyValues);
    const auto& v = d->View();
    if (v.empty()) return;
    size_t p = d->Bound(v, key, int(keyValues.size()), false);
    if (BeforeScroll) BeforeScroll(*this);
    eof_ = p >= v.size();
    bof_ = false;
    d->pos = int(std::min(p, v.size() - 1));
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
}

void TClientDataSet::SetRange(const QVariantList& startValues, const QVariantList& endValues)
{
    CheckActiveDs(*this);
    CheckBrowseMode();
    if (d->active.Key.empty()) throw EDatabaseError(QStringLiteral("No index currently active"));
    if (startValues.size() > int(d->active.Key.size()) || endValues.size() > int(d->active.Key.size()))
        throw EDatabaseError(QStringLiteral("Wrong number of key values"));
    TRowStore lo, hi;
    FillKey(*this, lo, d->active.Key, startValues);
    FillKey(*this, hi, d->active.Key, endValues);
    d->rangeLo = std::move(lo);
    d->rangeHi = std::move(hi);
    d->rangeLoN = int(startValues.size());
    d->rangeHiN = int(endValues.size());
    d->rangeOn = true;
    SetFiltered(filtered_);
}

void TClientDataSet::CancelRange()
{
    if (!Active() || !d->rangeOn) return;
    CheckBrowseMode();
    d->rangeOn = false;
    SetFiltered(filtered_);
}

// Finds the first visible row whose fields match; -1 when none. Uses the active
// order when its leading fields are the searched ones.
static int FindRow(TClientDataSet& ds, TClientDataSet::Impl& d, const QString& keyFields,
                   const QVariant& keyValues, TLocateOptions options)
{
    const QStringList names = SplitFieldList(keyFields);
    if (names.isEmpty()) throw EDatabaseError(QStringLiteral("No key fields given"));
    const QVariantList values = ToValueList(keyValues, int(names.size()));
    if (values.size() != names.size())
        throw EDatabaseError(QStringLiteral("Wrong number of key values: %1 fields, %2 values").arg(names.size()).arg(values.size()));
    std::vector<TField*> fields;
    bool allData = true;
    for (const auto& n : names) {
        TField& f = ds.FieldByName(n);
        fields.push_back(&f);
        allData = allData && f.FieldKind == fkData;
    }
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    const auto& v = d.View();
    if (!allData) {
        // Calculated and lookup fields: compare values row by row.
        const int64_t saved = d.override;
        for (size_t p = 0; p < v.size(); ++p) {
            d.override = v[p];
            d.calcDirty = true;
            bool ok = true;
            for (size_t i = 0; i < fields.size() && ok; ++i) {
                const QVariant a = fields[i]->AsVariant();
                const QVariant& b = values[int(i)];
                if (a.isNull() || b.isNull()) ok = a.isNull() == b.isNull();
                else if (IsStringType(fields[i]->DataType())) {
                    const QString x = a.toString(), y = b.toString();
                    ok = partial ? x.startsWith(y, ci ? Qt::CaseInsensitive : Qt::CaseSensitive)
                                 : x.compare(y, ci ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
                } else ok = a.toDouble() == b.toDouble();
            }
            if (ok) {
                d.override = saved;
                d.calcDirty = true;
                return int(p);
            }
        }
        d.override = saved;
        d.calcDirty = true;
        return -1;
    }
    TRowStore key(KindsOf(ds.FieldDefs));
    key.AppendRow();
    for (size_t i = 0; i < fields.size(); ++i) {
        const int col = fields[i]->StoreIndex();
        StoreValue(key.Col(col), 0, fields[i]->DataType(), values[int(i)], fields[i]->Size);
    }
    // Index path: the first k parts of the active order are exactly the searched fields.
    const size_t k = fields.size();
    bool useIndex = !partial && d.active.Key.size() >= k;
    for (size_t i = 0; i < k && useIndex; ++i) {
        const KeyPart& part = d.active.Key[i];
        bool found = false;
        for (auto* f : fields) found = found || f->StoreIndex() == part.Col;
        const bool isText = IsStringType(ds.FieldDefs[part.Col].DataType);
        useIndex = found && (!isText || part.CaseIns == ci);
    }
    if (useIndex) {
        const size_t p = d.Bound(v, key, int(k), false);
        if (p < v.size() && d.CompareKey(d.active.Key, int(k), d.data->Cur, v[p], key, 0) == 0) return int(p);
        return -1;
    }
    const TRowStore& s = d.data->Cur;
    for (size_t p = 0; p < v.size(); ++p) {
        const uint32_t r = v[p];
        bool ok = true;
        for (size_t i = 0; i < k && ok; ++i) {
            const int col = fields[i]->StoreIndex();
            const TColumn& c = s.Col(col);
            const TColumn& kc = key.Col(col);
            if (partial && c.Kind() == TStorageKind::String && !c.IsNull(r) && !kc.IsNull(0))
                ok = c.GetString(r).startsWith(kc.GetString(0), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                ok = CompareValues(c, r, kc, 0, ci) == 0;
        }
        if (ok) return int(p);
    }
    return -1;
}

bool TClientDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckActiveDs(*this);
    SYNC();
    CheckBrowseMode();
    const int p = FindRow(*this, *d, keyFields, keyValues, options);
    if (p < 0) return false;
    if (BeforeScroll) BeforeScroll(*this);
    d->pos = p;
    eof_ = bof_ = false;
    d->calcDirty = true;
    NOTIFY(RowChanged);
    if (AfterScroll) AfterScroll(*this);
    return true;
}

QVariant TClientDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActiveDs(*this);
    SYNC();
    const int p = FindRow(*this, *d, keyFields, keyValues, 0);
    if (p < 0) return {};
    const int64_t saved = d->override;
    d->override = d->View()[size_t(p)];
    d->calcDirty = true;
    QVariant out;
    const QStringList names = SplitFieldList(resultFields);
    try {
        if (names.size() == 1) out = FieldByName(names[0]).AsVariant();
        else {
            QVariantList l;
            for (const auto& n : names) l << FieldByName(n).AsVariant();
            out = l;
        }
    } catch (...) {
        d->override = saved;
        d->calcDirty = true;
        throw;
    }
    d->override = saved;
    d->calcDirty = true;
    return out;
}

// ---------------------------------------------------------------------------
// Change log

int TClientDataSet::ChangeCount() const { return Active() ? d->data->Changes : 0; }

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    if (!Active()) return usUnmodified;
    if (state_ == dsInsert) return usInserted;
    int64_t rec = d->override >= 0 ? d->override : (d->pos >= 0 && d->pos < int(d->View().size()) ? d->View()[size_t(d->pos)] : -1);
    if (rec < 0) return usUnmodified;
    const uint8_t s = d->data->Recs[size_t(rec)].Status;
    return s == rsGone ? usUnmodified : TUpdateStatus(s);
}

static std::vector<uint32_t> ChangedRecords(const TSharedData& data)
{
    std::vector<uint32_t> recs;
    for (uint32_t r = 0; r < data.Recs.size(); ++r)
        if (TSharedData::Counted(data.Recs[r].Status)) recs.push_back(r);
    return recs;
}

static TDataPacket MakePacket(const TSharedData& data, const std::vector<uint32_t>& recs)
{
    TDataPacket p;
    p.Fields = data.Defs;
    auto values = std::make_shared<TRowStore>(KindsOf(data.Defs));
    auto old = std::make_shared<TRowStore>(KindsOf(data.Defs));
    bool identity = recs.size() == data.Cur.RowCount();
    for (size_t i = 0; i < recs.size() && identity; ++i)
        identity = recs[i] == i && data.Recs[i].Status == rsUnmodified;
    if (identity) *values = data.Cur;  // whole columns copied at once
    p.Rows.reserve(recs.size());
    for (uint32_t r : recs) {
        const TRecInfo& info = data.Recs[r];
        TPacketRow row;
        row.Status = TUpdateStatus(info.Status == rsGone ? uint8_t(rsUnmodified) : info.Status);
        if (identity) row.Slot = r;
        else if (info.Status == rsDeleted && info.OrigSlot >= 0) row.Slot = values->AppendCopy(data.Old, uint32_t(info.OrigSlot));
        else row.Slot = values->AppendCopy(data.Cur, r);
        if (info.Status == rsModified && info.OrigSlot >= 0) row.OldSlot = int32_t(old->AppendCopy(data.Old, uint32_t(info.OrigSlot)));
        p.Rows.push_back(row);
    }
    p.Values = std::move(values);
    p.OldValues = std::move(old);
    return p;
}

TDataPacket TClientDataSet::Delta() const
{
    if (!Active()) return {};
    return MakePacket(*d->data, ChangedRecords(*d->data));
}

TDataPacket TClientDataSet::Data() const
{
    if (!Active()) return {};
    const auto& data = *d->data;
    std::vector<uint32_t> recs;
    recs.reserve(data.Recs.size());
    for (uint32_t r = 0; r < data.Recs.size(); ++r)
        if (data.Recs[r].Alive || data.Recs[r].Status == rsDeleted) recs.push_back(r);
    std::sort(recs.begin(), recs.end(), [&](uint32_t a, uint32_t b) { return data.Recs[a].Seq < data.Recs[b].Seq; });
    return MakePacket(data, recs);
}

void TClientDataSet::SetData(const TDataPacket& packet)
{
    if (packet.Fields.IsEmpty()) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    if (!packet.Values || packet.Values->ColumnCount() != packet.Fields.Count())
        throw EMalformedPacket(QStringLiteral("Malformed data packet: values do not match the fields"));
    // Persistent fields must exist in the packet: check before anything changes.
    if (!fields_.empty() && !d->dynamicFields) {
        for (const auto& f : fields_) {
            if (f->FieldKind != fkData) continue;
            const int i = packet.Fields.IndexOf(f->FieldName);
            if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName));
            if (StorageOf(packet.Fields[i].DataType) != StorageOf(f->DataType()))
                throw EDatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                                         .arg(f->FieldName, FieldTypeName(f->DataType()), FieldTypeName(packet.Fields[i].DataType)));
        }
    }
    auto data = std::make_shared<TSharedData>(packet.Fields);
    bool identity = true;
    for (size_t i = 0; i < packet.Rows.size() && identity; ++i)
        identity = packet.Rows[i].Slot == i && packet.Rows[i].Status != usDeleted;
    identity = identity && packet.Values->RowCount() == packet.Rows.size();
    if (identity) data->Cur = *packet.Values;
    for (const auto& row : packet.Rows) {
        const uint32_t rec = identity ? uint32_t(data->Recs.size()) : data->Cur.AppendCopy(*packet.Values, row.Slot);
        TRecInfo info;
        data->NextSeq += kSeqGap;
        info.Seq = data->NextSeq;
        info.Alive = row.Status != usDeleted;
        data->Recs.push_back(info);
        TUndo u;
        u.Rec = rec;
        switch (row.Status) {
        case usUnmodified: continue;
        case usInserted: u.Kind = ukUndoInsert; break;
        case usModified:
            if (!packet.OldValues || row.OldSlot < 0 || uint32_t(row.OldSlot) >= packet.OldValues->RowCount())
                throw EMalformedPacket(QStringLiteral("Malformed data packet: modified row without its original values"));
            data->Recs[rec].OrigSlot = int32_t(data->Old.AppendCopy(*packet.OldValues, uint32_t(row.OldSlot)));
            u.Kind = ukUndoModify;
            u.Before = data->Recs[rec].OrigSlot;
            break;
        case usDeleted:
            data->Recs[rec].OrigSlot = int32_t(data->Old.AppendCopy(data->Cur, rec));
            u.Kind = ukUndoDelete;
            break;
        }
        data->SetStatus(rec, uint8_t(row.Status));
        data->Undo.push_back(u);
    }
    const bool wasActive = Active();
    if (wasActive) {
        if (state_ == dsEdit || state_ == dsInsert) Cancel();
        SetState(dsInactive);
    }
    auto previous = d->data;
    d->data = std::move(data);
    try {
        Open();
    } catch (...) {
        d->data = previous;
        if (wasActive && d->data) {
            SetState(dsBrowse);
        }
        throw;
    }
}

void TClientDataSet::MergeChangeLog()
{
    if (!Active()) return;
    CheckBrowseMode();
    auto& data = *d->data;
    for (uint32_t r = 0; r < data.Recs.size(); ++r) {
        auto& info = data.Recs[r];
        info.OrigSlot = -1;
        data.SetStatus(r, info.Alive ? rsUnmodified : rsGone);
    }
    data.Old.Clear();
    data.Undo.clear();
    d->seen = ++data.Version;
}

// Undoes one logged change; the orders are kept when `maintain` is set.
static uint32_t UndoOne(TClientDataSet& ds, TClientDataSet::Impl& d, bool maintain, bool filtered,
                        const std::function<void(TClientDataSet&, bool&)>& onFilter)
{
    auto& data = *d.data;
    const TUndo u = data.Undo.back();
    data.Undo.pop_back();
    auto& info = data.Recs[u.Rec];
    switch (u.Kind) {
    case ukUndoInsert:
        if (info.Alive && maintain) RowPlacement::Remove(d, u.Rec);
        info.Alive = false;
        data.SetStatus(u.Rec, rsGone);
        break;
    case ukUndoModify:
        if (info.Alive && maintain) RowPlacement::Remove(d, u.Rec);
        data.Cur.CopyRow(u.Rec, data.Old, uint32_t(u.Before));
        info.OrigSlot = u.PrevOrig;
        data.SetStatus(u.Rec, u.PrevStatus);
        if (info.Alive && maintain) RowPlacement::Add(ds, d, u.Rec, filtered, onFilter);
        break;
    case ukUndoDelete:
        info.Alive = true;
        info.OrigSlot = u.PrevOrig;
        data.SetStatus(u.Rec, u.PrevStatus);
        if (maintain) RowPlacement::Add(ds, d, u.Rec, filtered, onFilter);
        break;
    }
    return u.Rec;
}

bool TClientDataSet::UndoLastChange(bool followChange)
{
    CheckActiveDs(*this);
    SYNC();
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    if (d->data->Undo.empty()) return false;
    const int64_t cur = d->pos >= 0 && d->pos < int(d->View().size()) ? d->View()[size_t(d->pos)] : -1;
    const uint32_t rec = UndoOne(*this, *d, true, filtered_, OnFilterRecord);
    d->seen = ++d->data->Version;
    int p = followChange ? PositionOf(*d, rec) : -1;
    if (p < 0 && cur >= 0) p = PositionOf(*d, uint32_t(cur));
    const int n = int(d->View().size());
    d->pos = p >= 0 ? p : (n ? 0 : -1);
    eof_ = bof_ = n == 0;
    d->calcDirty = true;
    NOTIFY(DataChanged);
    return true;
}

void TClientDataSet::CancelUpdates()
{
    if (!Active()) return;
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    SYNC();
    if (d->data->Undo.empty()) return;
    while (!d->data->Undo.empty()) UndoOne(*this, *d, false, filtered_, OnFilterRecord);
    d->data->Old.Clear();
    d->seen = ++d->data->Version;
    Rebuilder::Orders(*d);
    SetFiltered(filtered_);
    First();
}

// Settles the change log after a provider answered: applied rows leave the log,
// refused rows stay (or are cancelled or merged as the reconcile handler decides).
static bool ReconcileRows(TClientDataSet& ds, TClientDataSet::Impl& d, const TDataPacket& delta,
                          const std::vector<TUpdateError>& errors, bool othersApplied)
{
    auto& data = *d.data;
    const std::vector<uint32_t> recs = ChangedRecords(data);
    if (recs.size() != delta.Rows.size())
        throw EDatabaseError(QStringLiteral("The change log changed since the delta was taken"));
    enum Fate { Applied, Keep, CancelRow };
    std::vector<Fate> fate(recs.size(), othersApplied ? Applied : Keep);
    for (const auto& e : errors)
        if (e.Row >= 0 && e.Row < int(recs.size())) fate[size_t(e.Row)] = Keep;
    bool aborted = false;
    for (const auto& e : errors) {
        if (e.Row < 0 || e.Row >= int(recs.size()) || aborted) continue;
        TReconcileAction action = raSkip;
        if (ds.OnReconcileError) {
            const uint32_t rec = recs[size_t(e.Row)];
            const uint8_t st = data.Recs[rec].Status;
            const TUpdateKind kind = st == rsInserted ? ukInsert : st == rsDeleted ? ukDelete : ukModify;
            EReconcileError err(e.Message, e.ErrorCode);
            // The handler sees the failed row as the current one.
            const int64_t saved = d.override;
            d.override = data.Recs[rec].Alive ? int64_t(rec) : -1;
            d.calcDirty = true;
            try {
                ds.OnReconcileError(ds, err, kind, action);
            } catch (...) {
                d.override = saved;
                throw;
            }
            d.override = saved;
            d.calcDirty = true;
        }
        switch (action) {
        case raAbort: aborted = true; break;
        case raMerge: fate[size_t(e.Row)] = Applied; break;
        case raCancel:
        case raRefresh: fate[size_t(e.Row)] = CancelRow; break;
        default: break;
        }
    }
    std::vector<bool> settled(data.Recs.size(), false);
    bool any = false;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (fate[i] == Keep) continue;
        const uint32_t rec = recs[i];
        auto& info = data.Recs[rec];
        settled[rec] = any = true;
        if (fate[i] == Applied) {
            data.SetStatus(rec, info.Alive ? rsUnmodified : rsGone);
        } else if (info.Status == rsInserted) {
            info.Alive = false;
            data.SetStatus(rec, rsGone);
        } else {
            if (info.OrigSlot >= 0) data.Cur.CopyRow(rec, data.Old, uint32_t(info.OrigSlot));
            info.Alive = true;
            data.SetStatus(rec, rsUnmodified);
        }
        info.OrigSlot = -1;
    }
    // Rows inserted and deleted again had nothing to send; once the rest is applied their
    // steps leave the log too (undoing them would bring back a row the server never saw).
    if (othersApplied)
        for (uint32_t r = 0; r < data.Recs.size(); ++r)
            if (data.Recs[r].Status == rsGone) settled[r] = any = true;
    if (!any) return errors.empty();
    data.Undo.erase(std::remove_if(data.Undo.begin(), data.Undo.end(), [&](const TUndo& u) { return settled[u.Rec]; }),
                    data.Undo.end());
    if (data.Changes == 0) data.Old.Clear();
    data.Version++;
    return errors.empty();
}

bool TClientDataSet::Reconcile(const TDataPacket& delta, const std::vector<TUpdateError>& errors)
{
    CheckActiveDs(*this);
    const bool ok = ReconcileRows(*this, *d, delta, errors, true);
    SYNC();
    NOTIFY(DataChanged);
    return ok;
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckActiveDs(*this);
    CheckBrowseMode();
    if (d->data->Changes == 0) return 0;
    if (!Provider) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    const TDataPacket delta = Delta();
    const std::vector<TUpdateError> errors = Provider->ApplyUpdates(delta, maxErrors);
    // Over the limit the provider rolled everything back.
    const bool othersApplied = maxErrors < 0 || int(errors.size()) <= maxErrors;
    ReconcileRows(*this, *d, delta, errors, othersApplied);
    SYNC();
    NOTIFY(DataChanged);
    return int(errors.size());
}

// ---------------------------------------------------------------------------
// Cursors, views, memory

void TClientDataSet::CloneCursor(TClientDataSet& source, bool reset, bool keepSettings)
{
    CheckActiveDs(source);
    source.CheckBrowseMode();
    if (Active()) Close();
    if (!reset && !keepSettings) {
        indexFieldNames_ = source.indexFieldNames_;
        indexName_ = source.indexName_;
        IndexDefs.items_ = source.IndexDefs.items_;
        filterText_ = source.filterText_;
        filtered_ = source.filtered_;
        filterOptions_ = source.filterOptions_;
    } else if (reset) {
        indexFieldNames_.clear();
        indexName_.clear();
        filterText_.clear();
        filtered_ = false;
        filterOptions_ = 0;
    }
    d->data = source.d->data;
    Open();
}

void TClientDataSet::SetState(TDataSetState s)
{
    state_ = s;
    const bool editing = s == dsEdit || s == dsInsert;
    editTarget_.Store = editing ? d->wStore : nullptr;
    editTarget_.Slot = d->wSlot;
    editTarget_.Row = editing ? d->wStore->Row(d->wSlot) : nullptr;
    UpdatePlain();
}

void TClientDataSet::UpdatePlain()
{
    editTarget_.Plain = !d->hasCalc && (d->observers.empty() || disableCount_ > 0);
    editTarget_.PlainStore = editTarget_.Plain ? editTarget_.Store : nullptr;
}

void TClientDataSet::DisableControls()
{
    ++disableCount_;
    UpdatePlain();
}

void TClientDataSet::EnableControls()
{
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0) {
        UpdatePlain();
        NOTIFY(StateChanged);
        NOTIFY(DataChanged);
    }
}

void TClientDataSet::AddObserver(TDataSetObserver* o)
{
    if (std::find(d->observers.begin(), d->observers.end(), o) == d->observers.end()) d->observers.push_back(o);
    UpdatePlain();
}

void TClientDataSet::RemoveObserver(TDataSetObserver* o)
{
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), o), d->observers.end());
    UpdatePlain();
}

size_t TClientDataSet::MemoryBytes() const
{
    if (!d->data) return 0;
    const auto& data = *d->data;
    size_t n = data.Cur.MemoryBytes() + data.Old.MemoryBytes();
    n += data.Recs.capacity() * sizeof(TRecInfo) + data.Undo.capacity() * sizeof(TUndo);
    n += d->active.Rows.capacity() * 4 + d->active.Pending.capacity() * 4 + d->view.capacity() * 4;
    for (const auto& u : d->uniques) n += u.Rows.capacity() * 4;
    return n;
}

// ---------------------------------------------------------------------------
// Field access (called by TField)

const TColumn* TField::ReadColumn(uint32_t& slot) const
{
    const auto& d = *dataSet_->d;
    if (!d.data) return nullptr;
    const TDataSetState st = dataSet_->state_;
    if (d.override < 0 && (st == dsEdit || st == dsInsert || (st == dsCalcFields && d.calcFor == -2))) {
        slot = d.wSlot;
        return &d.wStore->Col(store_);
    }
    int64_t rec = d.override;
    if (rec < 0) {
        const auto& v = d.View();
        if (d.pos < 0 || d.pos >= int(v.size())) return nullptr;
        rec = v[size_t(d.pos)];
    }
    if (uint64_t(rec) >= d.data->Cur.RowCount()) return nullptr;  // emptied through another cursor
    slot = uint32_t(rec);
    return &d.data->Cur.Col(store_);
}

QVariant TField::OldValue() const
{
    if (FieldKind != fkData || !dataSet_ || !dataSet_->Active()) return AsVariant();
    const auto& d = *dataSet_->d;
    if (dataSet_->state_ == dsInsert) return {};
    int64_t rec = d.override >= 0 ? d.override : (dataSet_->state_ == dsEdit ? d.editRec : -1);
    if (rec < 0) {
        const auto& v = d.View();
        if (d.pos < 0 || d.pos >= int(v.size())) return {};
        rec = v[size_t(d.pos)];
    }
    const auto& info = d.data->Recs[size_t(rec)];
    if (info.Status == rsInserted) return {};
    if (info.OrigSlot >= 0) return StoredValue(d.data->Old.Col(store_), uint32_t(info.OrigSlot), DataType());
    return StoredValue(d.data->Cur.Col(store_), uint32_t(rec), DataType());
}

QVariant TField::NewValue() const { return AsVariant(); }

QVariant TField::CalcValue() const
{
    auto& d = *dataSet_->d;
    TClientDataSet& ds = *dataSet_;
    if (!d.inCalc) {
        const int64_t key = d.override >= 0 ? d.override
                          : (ds.state_ == dsEdit || ds.state_ == dsInsert) ? -2
                          : (d.pos >= 0 && d.pos < int(d.View().size()) ? int64_t(d.View()[size_t(d.pos)]) : -1);
        if (d.calcDirty || d.calcFor != key) {
            std::fill(d.calc.begin(), d.calc.end(), QVariant());
            d.calcFor = key;
            d.calcDirty = false;
            if (key != -1) {
                d.inCalc = true;
                const TDataSetState saved = ds.state_;
                try {
                    for (const auto& f : ds.fields_) {
                        if (f->FieldKind != fkLookup || !f->lookupDataSet_) continue;
                        const QStringList keys = SplitFieldList(f->KeyFields);
                        QVariantList vals;
                        for (const auto& k : keys) vals << ds.FieldByName(k).AsVariant();
                        if (std::any_of(vals.begin(), vals.end(), [](const QVariant& v) { return v.isNull(); })) continue;
                        d.calc[size_t(f->store_)] = f->lookupDataSet_->Lookup(
                            f->LookupKeyFields, vals.size() == 1 ? vals[0] : QVariant(vals), f->LookupResultField);
                    }
                    if (ds.OnCalcFields) {
                        ds.SetState(dsCalcFields);
                        ds.OnCalcFields(ds);
                    }
                } catch (...) {
                    ds.SetState(saved);
                    d.inCalc = false;
                    throw;
                }
                ds.SetState(saved);
                d.inCalc = false;
            }
        }
    }
    return d.calc[size_t(store_)];
}

void TField::WriteCalc(const QVariant& v)
{
    auto& d = *dataSet_->d;
    d.calc[size_t(store_)] = v;
}

void TField::Changed()
{
    auto& ds = *dataSet_;
    if (FieldKind == fkData) {
        ds.modified_ = true;
        ds.d->calcDirty = true;
    }
    if (OnChange) OnChange(*this);
    if (ds.disableCount_ == 0 && !ds.d->observers.empty())
        for (auto* o : std::vector<TDataSetObserver*>(ds.d->observers)) o->RecordChanged(ds, this);
}

void TField::CheckWritable() const
{
    if (!dataSet_) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FieldName));
    const auto st = dataSet_->state_;
    if (FieldKind != fkData) {
        if (st == dsInactive) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
        return;
    }
    if (st != dsEdit && st != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (ReadOnly) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(FieldName));
}

int TField::Index() const
{
    if (!dataSet_) return -1;
    for (int i = 0; i < dataSet_->FieldCount(); ++i)
        if (&dataSet_->Fields(i) == this) return i;
    return -1;
}
