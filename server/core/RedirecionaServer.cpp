/*
 * Keeps a table of the configured servers with their state and memory load, and answers clients
 * from it without contacting any server. Entries are parsed from text once; a background thread
 * then asks each server in turn for its load and stores the result under the mutex. Each answer
 * given also raises the figures of the row its client will take, so the next answer can rank
 * another server first. The load query those probes send is served here too, from the figures
 * Linux publishes under /proc.
 */
#include "server/core/RedirecionaServer.h"

#include <optional>

#include <QFile>

#include "platform/net/DBXConnection.h"
#include "platform/net/ProviderPacket.h"
#include "server/core/AppServer.h"
#include "server/core/ConexaoServer.h"
#include "server/core/Session.h"

namespace server {

namespace {

// Takes the number after the first line start that matches, without its unit: "MemTotal:   16384
// kB" gives 16384. An unreadable file, an absent label and a non-numeric value all give 0.
qint64 procField(const QString& path, const QByteArray& name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so the text is read whole instead of looping on size
    // or atEnd().
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

}  // namespace

Load currentLoad()
{
    const qint64 total = procField(QStringLiteral("/proc/meminfo"), "MemTotal:");
    const qint64 available = procField(QStringLiteral("/proc/meminfo"), "MemAvailable:");
    // With 16000000 KB in total and 4000000 available this gives 75. A total of 0 would divide by
    // zero, so it reports 0 instead.
    const double usage = total > 0 ? 100.0 * double(total - available) / double(total) : 0.0;
    return {usage, int(procField(QStringLiteral("/proc/self/status"), "VmRSS:")), total};
}

namespace {

// The entry's program, host and port; nothing when it is malformed.
std::optional<RedirectEntry> leEntrada(const QString& e)
{
    const QStringList parts = e.split(QLatin1Char(':'));
    bool numero = false;
    // value(2) yields an empty string when the part is absent, so a short entry fails the
    // conversion instead of indexing out of range. The size test below likewise has to precede
    // parts[0] and parts[1].
    const int porta = parts.value(2).trimmed().toInt(&numero);
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || !numero || porta < 1 || porta > 65535)
        return std::nullopt;
    RedirectEntry r;
    r.program = parts[0];
    r.hostName = parts[1];
    // Rewritten from the number, so " 0211" is kept as "211"; program and host stay exactly as
    // typed.
    r.port = QString::number(porta);
    return r;
}

}  // namespace

QString RedirectList::malInformado(const QStringList& entries)
{
    for (const QString& e : entries)
        if (!leEntrada(e))
            return e;
    return {};
}

std::shared_ptr<RedirectList> RedirectList::fromEntries(const QStringList& entries)
{
    auto list = std::make_shared<RedirectList>();
    for (const QString& e : entries) {
        const std::optional<RedirectEntry> r = leEntrada(e);
        if (!r)
            throw Exception(
                QStringLiteral("Servidor mal informado: \"%1\" (esperado PROGRAMA:HOST:PORTA, a porta de 1 a 65535).").arg(e));
        list->entries.append(*r);
    }
    return list;
}

// The thread uses this object, and destroying a std::thread that is still joinable terminates the
// process.
RedirectList::~RedirectList()
{
    stopProbing();
}

void RedirectList::startProbing()
{
    // A second start while the thread exists does nothing. prober_ is not guarded by the mutex, so
    // start and stop must not run concurrently.
    if (!probe || prober_.joinable())
        return;
    {
        std::lock_guard lock(mutex);
        stop_ = false;
        rounds_ = 0;
    }
    prober_ = std::thread([this] {
        std::unique_lock lock(mutex);
        while (!stop_) {
            // refresh() takes the same non-recursive mutex, so holding it here would deadlock.
            lock.unlock();
            refresh();
            lock.lock();
            ++rounds_;
            changed_.notify_all();
            // The pause counts from the end of a round, and the predicate lets a stop cut it
            // short.
            changed_.wait_for(lock, std::chrono::milliseconds(probeIntervalMs), [this] { return stop_; });
        }
    });
}

void RedirectList::stopProbing()
{
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so the prober cannot miss it between testing stop_ and going to
        // sleep. The lock is released before the join because the prober needs it to finish; the
        // join can last as long as the probe in progress.
        stop_ = true;
    }
    changed_.notify_all();
    if (prober_.joinable())
        prober_.join();
}

void RedirectList::waitForRounds(int count)
{
    std::unique_lock lock(mutex);
    changed_.wait(lock, [&] { return rounds_ >= count; });
}

void RedirectList::refresh()
{
    // The lock is held only to read and write entries, never while a server is asked.
    qsizetype count = 0;
    {
        std::lock_guard lock(mutex);
        count = entries.size();
    }
    for (qsizetype i = 0; i < count; ++i) {
        QString host, port;
        {
            std::lock_guard lock(mutex);
            // Tested before each server, so a stop waits for one probe at most, not for the rest
            // of the round.
            if (stop_ || i >= entries.size())
                return;
            host = entries[i].hostName;
            port = entries[i].port;
        }
        QString status = QStringLiteral("I");
        double memUsage = 0;
        int memProgram = 0;
        qint64 memTotalKb = 0;
        try {
            TDBXConnection c;
            c.Open({{QStringLiteral("HostName"), host},
                    {QStringLiteral("Port"), port},
                    {QStringLiteral("ConnectTimeout"), QString::number(probeTimeoutMs)},
                    {QStringLiteral("CommunicationTimeout"), QString::number(probeTimeoutMs)},
                    {QStringLiteral("Filters"), net::filtersParam(transport)},
                    {QStringLiteral("DSAuthenticationUser"), transport.authenticationUser},
                    {QStringLiteral("DSAuthenticationPassword"), transport.authenticationPassword}});
            const QCborArray r = c.Call(QStringLiteral("TAppServerStatus.Carga"), {});
            const QVariantList load = net::readVariant(r.at(0), QStringLiteral("carga")).toList();
            // Positions follow the list built in TAppServerStatus::dispatch. A shorter list yields
            // 0 for what is absent, and a total of 0 makes charge() fall back to this machine's
            // memory.
            memUsage = load.value(0).toDouble();
            memProgram = load.value(1).toInt();
            memTotalKb = load.value(2).toLongLong();
            // Set last: an exception at any earlier step leaves "I".
            status = QStringLiteral("A");
        } catch (const Exception&) {
        }
        std::lock_guard lock(mutex);
        if (i >= entries.size())
            return;
        // A failed probe changes only the status and the time; the previous memory figures stay.
        entries[i].status = status;
        if (status == u"A")
            measured(i, memUsage, memProgram, memTotalKb);
        entries[i].lastUpdate = Now();
    }
}

namespace {

// Compares the configured text: "SRV1" and "srv1" match, but a name and its address count as two
// machines.
bool sameHost(const RedirectEntry& a, const RedirectEntry& b)
{
    return a.hostName.compare(b.hostName, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The caller holds the mutex and has already set the status of entry i.
void RedirectList::measured(qsizetype i, double memUsage, int memProgram, qint64 memTotalKb)
{
    RedirectEntry& e = entries[i];
    e.memProgram = memProgram;
    e.memTotalKb = memTotalKb;
    // The machine was measured now: every server on it reports this figure,
    // which holds the sessions charged to any of them so far.
    for (RedirectEntry& other : entries)
        if ((&other == &e || other.status != u"I") && sameHost(other, e))
            other.memUsage = memUsage;
}

qsizetype RedirectList::firstChoice() const
{
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].program == u"AUXILIAR")
            rows.append(i);
    // Sorts indexes, so the entries keep their configured order. "A" sorts before "I", which puts
    // active servers first; the keys must stay the ones the client sorts by, or the wrong row is
    // charged.
    std::stable_sort(rows.begin(), rows.end(), [this](qsizetype a, qsizetype b) {
        const RedirectEntry& x = entries[a];
        const RedirectEntry& y = entries[b];
        if (const int c = x.status.compare(y.status); c != 0)
            return c < 0;
        if (x.memUsage != y.memUsage)
            return x.memUsage < y.memUsage;
        return x.memProgram < y.memProgram;
    });
    // With active rows sorted first, an inactive first row means that none is active.
    if (rows.isEmpty() || entries[rows.first()].status == u"I")
        return -1;
    return rows.first();
}

// The caller holds the mutex; -1, meaning no active server, is accepted and charges nothing.
void RedirectList::charge(qsizetype i)
{
    if (i < 0)
        return;
    RedirectEntry& e = entries[i];
    e.memProgram += sessionCostKb;
    // Read once, at the first charge, and used for entries whose own total is unknown.
    static const qint64 localTotalKb = currentLoad().memTotalKb;
    const qint64 totalKb = e.memTotalKb > 0 ? e.memTotalKb : localTotalKb;
    if (totalKb <= 0)
        return;
    // For example, 2048 KB on a machine with 8388608 KB adds about 0.024 percentage points.
    const double share = 100.0 * double(sessionCostKb) / double(totalKb);
    for (RedirectEntry& other : entries)
        if (other.status != u"I" && sameHost(other, e))
            other.memUsage += share;
}

QByteArray RedirectList::packet()
{
    // Held through the charge, so two simultaneous requests are ranked one after the other and the
    // second sees the first one's cost.
    std::lock_guard lock(mutex);
    net::PacketTable t;
    // Row values are matched to these fields by position, so both lists must change together.
    t.fields = {{QStringLiteral("PROGRAM"), QStringLiteral("string")},   {QStringLiteral("HOSTNAME"), QStringLiteral("string")},
                {QStringLiteral("PORT"), QStringLiteral("string")},      {QStringLiteral("STATUS"), QStringLiteral("string")},
                {QStringLiteral("MEM_USAGE"), QStringLiteral("float")},  {QStringLiteral("MEM_PROGRAM"), QStringLiteral("integer")},
                {QStringLiteral("LAST_UPDATE"), QStringLiteral("datetime")}};
    for (const RedirectEntry& e : entries)
        t.rows.append({e.program, e.hostName, e.port, e.status, e.memUsage, e.memProgram,
                       QVariant::fromValue(ToQDateTime(e.lastUpdate))});
    // The client of this answer is on its way to the first row: the next
    // answer carries the session it brings there.
    charge(firstChoice());
    return net::encodePacket(t);
}

// Every remote method goes through here, so a server configured without a list answers with this
// error.
RedirectList& TdmRedirecionaDatasnap::list()
{
    const auto& redirect = session().server().config().redirect;
    if (!redirect)
        throw EServerError(QStringLiteral("Este servidor não é um serviço de redirecionamento."));
    return *redirect;
}

void TdmRedirecionaDatasnap::AtualizaServidores()
{
    // The prober keeps the list fresh; a peer's request starts no probe.
    list();
}

QVariant TdmRedirecionaDatasnap::RetornaListaServidoresAtivos()
{
    return list().packet();
}

QCborArray TAppServerStatus::dispatch(const QString& method, const QCborArray& args, CallContext& ctx)
{
    Q_UNUSED(ctx);
    if (method != QLatin1String("Carga"))
        notAvailable(QStringLiteral("TAppServerStatus.") + method);
    if (!args.isEmpty())
        throw EServerError(QStringLiteral("TAppServerStatus.Carga: esperados 0 argumentos, recebidos %1.").arg(args.size()));
    const Load load = currentLoad();
    // The outer array holds the call's results by position: a single one, itself a list of three
    // values, which refresh() reads with r.at(0).
    return {net::wireVariant(QVariantList{load.memUsage, load.memProgram, load.memTotalKb})};
}

void registerStandardClasses(ServerClassRegistry& registry)
{
    registry.add(QStringLiteral("TdmConexaoServer"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmConexaoServer>(s)); });
    registry.add(QStringLiteral("TAppServerStatus"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TAppServerStatus>(s)); });
}

// TAppServerStatus is registered here as well, so a redirect service can also be asked for its
// load.
void registerRedirectClasses(ServerClassRegistry& registry)
{
    registry.add(QStringLiteral("TdmRedirecionaDatasnap"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmRedirecionaDatasnap>(s)); });
    registry.add(QStringLiteral("TAppServerStatus"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TAppServerStatus>(s)); });
}

}  // namespace server
