#pragma once
// A test server class and a running server for the protocol tests: a real
// AppServer on a free loopback port, reached through the generated proxies.
#include <memory>

#include "platform/net/NetSettings.h"
#include "platform/net/SQLConnection.h"
#include "server/core/AppServer.h"
#include "teststubs/TTesteServerStub.h"

class TTesteServer : public server::TTesteServerStub {
public:
    using server::TTesteServerStub::TTesteServerStub;
    QString EcoString(const QString& s) override { return s; }
    int EcoAnsi(const QString& s, int n) override { return int(s.size()) + n; }
    int EcoInteger(int i) override { return i; }
    bool EcoBoolean(bool b) override { return b; }
    double EcoDouble(double d) override { return d; }
    TDateTime EcoDateTime(TDateTime t) override { return t; }
    QVariant EcoVariant(const QVariant& v) override { return v; }
    QJsonValue EcoJson(const QJsonValue& j) override { return j; }
    int EcoStream(const QByteArray& s, QByteArray& copia) override;
    bool EcoStreamValue(std::optional<QByteArray>& s) override;
    QString ResumoReader(const net::DataSetReader& r) override;
    int Posicoes(int a, QString& b, int& c, const QString& d, double& e, QVariant& f) override;
    QString Pergunta(const QString& texto, const server::CallbackRef& cb, int vezes) override;
    void Falha(const QString& mensagem) override;
    int Derruba() override;
    void Vazio() override {}
    QVariant Pacote(int linhas) override;
};

// A data packet of `rows` rows of a few typical columns.
QByteArray MakePacket(int rows);

struct TestServer {
    explicit TestServer(server::ServerConfig config = {}, bool redirect = false);
    ~TestServer();
    std::unique_ptr<server::AppServer> server;

    // The connection parameters of a direct connection to this server.
    QStringList params(const QString& password = net::transport().authenticationPassword) const;
    // An open connection.
    std::unique_ptr<TSQLConnection> connect() const;
};
