#pragma once
// A stand-in application server for the connection module's tests: in this
// process, on a free loopback port, with TdmConexaoServer (recording the calls
// it serves and the connection parameters of its session), TAplicacaoServer and
// a private database. Optionally a redirect service beside it.
#include <QCborArray>
#include <QFile>
#include <QTcpServer>
#include <atomic>
#include <functional>
#include <mutex>

#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/ConexaoServer.h"
#include "server/core/RedirecionaServer.h"
#include "server/core/Session.h"
#include "server/modules/TAplicacaoServer.h"
#include "db/DemoData.h"
#include "tests/support/TestSupport.h"

namespace teste {

struct Registro {
    std::mutex m;
    QStringList metodos;                   // "Method" in call order
    QList<QMap<QString, QString>> conexoes;  // the parameters of each session, at CriadmServer / list request
    int falhasOpenDataset = 0;             // dspConsulta reads still to fail with "open dataset"

    void Anota(const QString& metodo)
    {
        std::lock_guard l(m);
        metodos << metodo;
    }
    int Conta(const QString& metodo)
    {
        std::lock_guard l(m);
        return int(metodos.count(metodo));
    }
};

class ConexaoServerGravado : public server::TdmConexaoServer {
public:
    ConexaoServerGravado(server::Session& s, std::shared_ptr<Registro> r) : TdmConexaoServer(s), r_(std::move(r)) {}
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        r_->Anota(method);
        return TdmConexaoServer::dispatch(method, args, ctx);
    }
    void CriadmServer() override
    {
        {
            std::lock_guard l(r_->m);
            r_->conexoes << session().params();
        }
        TdmConexaoServer::CriadmServer();
    }
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options, const QString& CommandText,
                           std::optional<QByteArray>& ParamReader, std::optional<QByteArray>& OwnerDataStream) override
    {
        {
            std::lock_guard l(r_->m);
            if (ProviderName == QStringLiteral("dspConsulta") && r_->falhasOpenDataset > 0) {
                --r_->falhasOpenDataset;
                throw server::EServerError(QStringLiteral("sdsConsulta: Cannot perform this operation on an open dataset"));
            }
        }
        return TdmConexaoServer::AS_GetRecords(ProviderName, Count, RecsOut, Options, CommandText, ParamReader,
                                               OwnerDataStream);
    }

private:
    std::shared_ptr<Registro> r_;
};

class RedirecionaGravado : public server::TdmRedirecionaDatasnap {
public:
    RedirecionaGravado(server::Session& s, std::shared_ptr<Registro> r) : TdmRedirecionaDatasnap(s), r_(std::move(r)) {}
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        r_->Anota(method);
        return TdmRedirecionaDatasnap::dispatch(method, args, ctx);
    }
    QVariant RetornaListaServidoresAtivos() override
    {
        {
            std::lock_guard l(r_->m);
            r_->conexoes << session().params();
        }
        return TdmRedirecionaDatasnap::RetornaListaServidoresAtivos();
    }

private:
    std::shared_ptr<Registro> r_;
};

// A stand-in on a database file through the SQL layer, with the standard
// classes, the session mirror and whatever `registra` adds (a module's own
// server class), started on a free loopback port.
inline std::unique_ptr<server::AppServer> IniciaServidorBanco(
    const QString& banco, const std::function<void(server::ServerClassRegistry&)>& registra = {})
{
    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.sql = server::oracleFactory(banco);
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    server::registerTAplicacaoServer(classes);
    if (registra)
        registra(classes);
    auto s = std::make_unique<server::AppServer>(config, classes);
    QString erro;
    if (!s->start(&erro))
        throw Exception(erro);
    return s;
}

// The recording stand-in (a private in-memory database per session unless
// `sql` says otherwise), with whatever `registra` adds or replaces.
inline std::unique_ptr<server::AppServer> IniciaServidor(std::shared_ptr<Registro> r, server::SqlSessionFactory sql = {},
                                                         const std::function<void(server::ServerClassRegistry&)>& registra = {})
{
    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.sql = std::move(sql);
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    server::registerTAplicacaoServer(classes);
    classes.add(QStringLiteral("TdmConexaoServer"), [r](server::Session& s) {
        return std::unique_ptr<server::ServerClass>(std::make_unique<ConexaoServerGravado>(s, r));
    });
    if (registra)
        registra(classes);
    auto s = std::make_unique<server::AppServer>(config, classes);
    QString erro;
    if (!s->start(&erro))
        throw Exception(erro);
    return s;
}

inline std::unique_ptr<server::AppServer> IniciaRedirecionador(std::shared_ptr<Registro> r,
                                                               std::shared_ptr<server::RedirectList> lista)
{
    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.requireAuthentication = false;
    config.redirect = std::move(lista);
    server::ServerClassRegistry classes;
    server::registerRedirectClasses(classes);
    classes.add(QStringLiteral("TdmRedirecionaDatasnap"), [r](server::Session& s) {
        return std::unique_ptr<server::ServerClass>(std::make_unique<RedirecionaGravado>(s, r));
    });
    auto s = std::make_unique<server::AppServer>(config, classes);
    QString erro;
    if (!s->start(&erro))
        throw Exception(erro);
    return s;
}

// The demo database, made once for the program; tests work on copies.
inline const QString& BancoDemo()
{
    static testsupport::TempDir dir;
    static const QString arquivo = [] {
        const QString f = dir.file(QStringLiteral("demo.db"));
        zeltdb::DemoOptions o;
        o.seed = 7;
        o.documents = 300;
        zeltdb::createDemoDatabase(f, o);
        return f;
    }();
    return arquivo;
}

// A loopback port nobody listens on.
inline quint16 PortaFechada()
{
    QTcpServer t;
    t.listen(QHostAddress::LocalHost, 0);
    const quint16 p = t.serverPort();
    t.close();
    return p;
}

// A redirect-service entry already refreshed, with its state and load.
inline server::RedirectEntry Entrada(quint16 porta, const char* status, double memoria, const char* programa = "AUXILIAR")
{
    server::RedirectEntry e;
    e.program = QString::fromLatin1(programa);
    e.hostName = QStringLiteral("127.0.0.1");
    e.port = QString::number(porta);
    e.status = QString::fromLatin1(status);
    e.memUsage = memoria;
    e.memProgram = 1000;
    return e;
}

// A copy of the demo database in `dir`, for a test that writes.
inline QString CopiaBancoDemo(const testsupport::TempDir& dir)
{
    const QString f = dir.file(QStringLiteral("zelt.db"));
    QFile::copy(BancoDemo(), f);
    return f;
}

}  // namespace teste
