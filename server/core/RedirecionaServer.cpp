#include "server/core/RedirecionaServer.h"

#include <QFile>

#include "platform/net/DBXConnection.h"
#include "platform/net/ProviderPacket.h"
#include "server/core/AppServer.h"
#include "server/core/ConexaoServer.h"
#include "server/core/Session.h"

namespace server {

namespace {

qint64 ProcField(const QString& path, const QByteArray& name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

}  // namespace

QPair<double, int> CurrentLoad()
{
    const qint64 total = ProcField(QStringLiteral("/proc/meminfo"), "MemTotal:");
    const qint64 available = ProcField(QStringLiteral("/proc/meminfo"), "MemAvailable:");
    const double usage = total > 0 ? 100.0 * double(total - available) / double(total) : 0.0;
    return {usage, int(ProcField(QStringLiteral("/proc/self/status"), "VmRSS:"))};
}

std::shared_ptr<RedirectList> RedirectList::FromEntries(const QStringList& entries)
{
    auto list = std::make_shared<RedirectList>();
    for (const QString& e : entries) {
        const QStringList parts = e.split(QLatin1Char(':'));
        if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].toInt() <= 0)
            throw Exception(QStringLiteral("Servidor mal informado: \"%1\" (esperado PROGRAMA:HOST:PORTA).").arg(e));
        RedirectEntry r;
        r.Program = parts[0];
        r.HostName = parts[1];
        r.Port = parts[2];
        list->Entries.append(r);
    }
    return list;
}

void RedirectList::Refresh()
{
    std::lock_guard lock(Mutex);
    for (RedirectEntry& e : Entries) {
        e.LastUpdate = Now();
        try {
            TDBXConnection c;
            c.Open({{QStringLiteral("HostName"), e.HostName},
                    {QStringLiteral("Port"), e.Port},
                    {QStringLiteral("ConnectTimeout"), QString::number(ProbeTimeoutMs)},
                    {QStringLiteral("CommunicationTimeout"), QString::number(ProbeTimeoutMs)},
                    {QStringLiteral("Filters"), net::FiltersParam(Transport)},
                    {QStringLiteral("DSAuthenticationUser"), Transport.AuthenticationUser},
                    {QStringLiteral("DSAuthenticationPassword"), Transport.AuthenticationPassword}});
            const QCborArray r = c.Call(QStringLiteral("TAppServerStatus.Carga"), {});
            const QVariantList load = net::ReadVariant(r.at(0), QStringLiteral("carga")).toList();
            e.MemUsage = load.value(0).toDouble();
            e.MemProgram = load.value(1).toInt();
            e.Status = QStringLiteral("A");
        } catch (const Exception&) {
            e.Status = QStringLiteral("I");
        }
    }
    Refreshed = true;
}

QByteArray RedirectList::Packet()
{
    if (!Refreshed)
        Refresh();
    std::lock_guard lock(Mutex);
    net::PacketTable t;
    t.Fields = {{QStringLiteral("PROGRAM"), QStringLiteral("string")},   {QStringLiteral("HOSTNAME"), QStringLiteral("string")},
                {QStringLiteral("PORT"), QStringLiteral("string")},      {QStringLiteral("STATUS"), QStringLiteral("string")},
                {QStringLiteral("MEM_USAGE"), QStringLiteral("float")},  {QStringLiteral("MEM_PROGRAM"), QStringLiteral("integer")},
                {QStringLiteral("LAST_UPDATE"), QStringLiteral("datetime")}};
    for (const RedirectEntry& e : Entries)
        t.Rows.append({e.Program, e.HostName, e.Port, e.Status, e.MemUsage, e.MemProgram,
                       QVariant::fromValue(ToQDateTime(e.LastUpdate))});
    return net::EncodePacket(t);
}

RedirectList& TdmRedirecionaDatasnap::List()
{
    const auto& list = GetSession().Server().Config().Redirect;
    if (!list)
        throw EServerError(QStringLiteral("Este servidor não é um serviço de redirecionamento."));
    return *list;
}

void TdmRedirecionaDatasnap::AtualizaServidores()
{
    List().Refresh();
}

QVariant TdmRedirecionaDatasnap::RetornaListaServidoresAtivos()
{
    return List().Packet();
}

QCborArray TAppServerStatus::Dispatch(const QString& method, const QCborArray& args, CallContext& ctx)
{
    Q_UNUSED(ctx);
    if (method != QLatin1String("Carga"))
        NotAvailable(QStringLiteral("TAppServerStatus.") + method);
    if (!args.isEmpty())
        throw EServerError(QStringLiteral("TAppServerStatus.Carga: esperados 0 argumentos, recebidos %1.").arg(args.size()));
    const auto load = CurrentLoad();
    return {net::WireVariant(QVariantList{load.first, load.second})};
}

void RegisterStandardClasses(ServerClassRegistry& registry)
{
    registry.Register(QStringLiteral("TdmConexaoServer"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmConexaoServer>(s)); });
    registry.Register(QStringLiteral("TAppServerStatus"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TAppServerStatus>(s)); });
}

void RegisterRedirectClasses(ServerClassRegistry& registry)
{
    registry.Register(QStringLiteral("TdmRedirecionaDatasnap"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmRedirecionaDatasnap>(s)); });
    registry.Register(QStringLiteral("TAppServerStatus"),
                      [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TAppServerStatus>(s)); });
}

}  // namespace server
