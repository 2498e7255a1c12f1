#include "server/sql/SqliteMemory.h"

#include "platform/data/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace server {

namespace {

thread_local SqliteMemoryScope* t_scope = nullptr;
sqlite3_mem_methods g_system{};
std::atomic<quint32> g_serials{0};

// Every block SQLite gets carries where its share was taken from (none for
// the small ones and those made outside a scope), so it is given back there
// whichever thread frees it, and the scope that took it, which counts it as
// held until it is freed.
struct alignas(16) Header {
    qint32 charged;
    quint32 scope;
    MemoryStore* store;
};
static_assert(sizeof(Header) == 16);

Header* headerOf(void* p)
{
    return reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header));
}

}  // namespace

struct SqliteMemoryHooks {
    // The store a new block of `n` bytes is charged to, or none.
    static MemoryStore* storeFor(int n)
    {
        return n >= SqliteMemoryScope::kLargeBytes && t_scope && t_scope->store_ ? t_scope->store_ : nullptr;
    }

    static bool charge(qint64 n) { return t_scope->charge(n); }

    // `n` bytes of a charged block of `scope` are gone: the scope, when it
    // is still open on this thread, no longer holds them, and keeps what its
    // rows are owed of them; the rest goes back to `store`.
    static void released(MemoryStore* store, quint32 scope, qint64 n)
    {
        qint64 kept = 0;
        for (SqliteMemoryScope* s = t_scope; s; s = s->outer_)
            if (s->serial_ == scope) {
                s->large_ -= n;
                kept = std::min(n, s->owed_);
                s->owed_ -= kept;
                s->taken_ += kept;
                break;
            }
        if (n > kept)
            store->giveBytes(n - kept);
    }

    static void* xMalloc(int n)
    {
        MemoryStore* store = storeFor(n);
        if (store && !charge(n))
            return nullptr;
        void* p = g_system.xMalloc(n + int(sizeof(Header)));
        if (!p) {
            if (store)
                released(store, t_scope->serial_, n);
            return nullptr;
        }
        auto* h = static_cast<Header*>(p);
        h->charged = store ? n : 0;
        h->scope = store ? t_scope->serial_ : 0;
        h->store = store;
        return h + 1;
    }

    static void xFree(void* p)
    {
        if (!p)
            return;
        Header* h = headerOf(p);
        if (h->charged)
            released(h->store, h->scope, h->charged);
        g_system.xFree(h);
    }

    static void* xRealloc(void* p, int n)
    {
        Header* h = headerOf(p);
        const qint64 before = h->charged;
        const quint32 oldScope = h->scope;
        MemoryStore* const old = h->store;
        MemoryStore* const store = storeFor(n);
        const quint32 scope = store ? t_scope->serial_ : 0;
        // The new size is taken before the block grows; the old share goes
        // back once it has.
        const bool same = store == old && scope == oldScope;
        const qint64 more = same ? n - before : n;
        if (store && more > 0 && !charge(more))
            return nullptr;
        void* q = g_system.xRealloc(h, n + int(sizeof(Header)));
        if (!q) {
            if (store && more > 0)
                released(store, scope, more);
            return nullptr;
        }
        h = static_cast<Header*>(q);
        if (same && more < 0 && old)
            released(old, oldScope, -more);
        else if (!same && old && before)
            released(old, oldScope, before);
        h->charged = store ? n : 0;
        h->scope = scope;
        h->store = store;
        return h + 1;
    }

    static int xSize(void* p) { return p ? g_system.xSize(headerOf(p)) - int(sizeof(Header)) : 0; }
    static int xRoundup(int n) { return g_system.xRoundup(n + int(sizeof(Header))) - int(sizeof(Header)); }
    static int xInit(void*) { return g_system.xInit(g_system.pAppData); }
    static void xShutdown(void*) { g_system.xShutdown(g_system.pAppData); }
};

SqliteMemoryScope::SqliteMemoryScope(MemoryStore* store) : store_(store), outer_(t_scope), serial_(++g_serials)
{
    if (serial_ == 0)
        serial_ = ++g_serials;  // 0 marks a block no scope took
    t_scope = this;
}

SqliteMemoryScope::~SqliteMemoryScope()
{
    t_scope = outer_;
    if (taken_ && store_)
        store_->giveBytes(taken_);
}

bool SqliteMemoryScope::takeForCall(qint64 bytes)
{
    const qint64 held = taken_ + pending_ + large_;
    switch (store_->takeBytes(bytes, held)) {
    case MemoryStore::Taken::Yes:
        return true;
    case MemoryStore::Taken::Never:
        neverFits_ = true;
        break;
    case MemoryStore::Taken::NotNow:
        break;
    }
    refused_ = held + bytes;
    return false;
}

bool SqliteMemoryScope::charge(qint64 bytes)
{
    if (refused_)
        return false;  // the call is refused already: nothing more is built for it
    if (!takeForCall(bytes))
        return false;
    large_ += bytes;
    return true;
}

void SqliteMemoryScope::hold(qint64 bytes)
{
    SqliteMemoryScope* s = t_scope;
    if (!s || !s->store_)
        return;
    if (s->taken_ + s->pending_ + bytes < kFreeBytes) {
        s->pending_ += bytes;
        return;
    }
    // The share of the rows' encoding is made only once the statement has
    // let its values go: the large values the database holds for the rows
    // now stand for it, and it is taken from them as they are freed.
    const qint64 encoding = bytes / kRowFactor;
    const qint64 standIn = std::clamp<qint64>(s->large_ - s->owed_, 0, encoding);
    const qint64 asked = s->pending_ + bytes - standIn;
    s->pending_ = 0;
    if (s->refused_)
        throw EDatabaseError(QStringLiteral("Memória do servidor insuficiente para a resposta."));
    if (!s->takeForCall(asked)) {
        s->refusedValues_ = s->large_;
        s->refusedRowBytes_ = (s->taken_ + s->owed_ + asked + standIn) / kRowFactor;
        throw EDatabaseError(QStringLiteral("Memória do servidor insuficiente para a resposta."));
    }
    s->taken_ += asked;
    s->owed_ += standIn;
}

bool SqliteMemoryScope::install()
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_system) != SQLITE_OK)
        return false;
    sqlite3_mem_methods counting{&SqliteMemoryHooks::xMalloc, &SqliteMemoryHooks::xFree, &SqliteMemoryHooks::xRealloc,
                                 &SqliteMemoryHooks::xSize,   &SqliteMemoryHooks::xRoundup, &SqliteMemoryHooks::xInit,
                                 &SqliteMemoryHooks::xShutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK;
}

}  // namespace server
