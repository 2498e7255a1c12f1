/*
 * Builds a server and its client in one process, in dependency order: database file, configuration
 * and class registry, running server, then the session settings, which need the server's port.
 */
#include "screens/ServidorDemo.h"

#include <QHostAddress>

#include "db/DemoData.h"
#include "platform/data/Exceptions.h"
#include "server/core/OracleSqlSession.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/modules/TdmGeralBDServer.h"
#include "server/modules/TdmGeralServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"

namespace screens {

ServidorDemo::ServidorDemo(int documentos, std::uint64_t semente)
{
    // The directory is the struct's first member, so it is destroyed last, after the connection
    // and the server.
    const QString banco = dir.filePath(QStringLiteral("demo.db"));
    zeltdb::DemoOptions o;
    o.seed = semente;
    o.documents = documentos;
    zeltdb::createDemoDatabase(banco, o);

    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port, so the real number is read back through port()
    // after start().
    config.port = 0;
    config.sql = server::oracleFactory(banco);
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    server::registerTAplicacaoServer(classes);
    server::registerTdmGeralServer(classes, std::make_shared<server::GeralServerSettings>());
    server::registerTdmGeralBDServer(classes);
    server::registerTdmFuncoesGeraisServer(classes);
    server::registerTdmVazozidizIzovezodazorServer(classes);
    servidor = std::make_unique<server::AppServer>(config, classes);
    QString erro;
    // Throwing here destroys the members already built, so no half-connected object remains.
    if (!servidor->start(&erro))
        throw Exception(erro);

    apl.SetBancoDados(QStringLiteral("DATASNAP"));
    apl.SetDataBase(QStringLiteral("127.0.0.1"));
    apl.SetPorta(QString::number(servidor->port()));
    conexao = std::make_unique<TdmConexao>(&apl);
    conexao->AtribuiConexao();
}

}  // namespace screens
