#pragma once
// The commission screens' pictures run against one in-process stand-in on a
// fresh demo database, with one logged-in client (company 1, dealership 1,
// user 1) published as the process's; made on the first picture, kept for
// the others.
#include <QTemporaryDir>
#include <memory>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"
#include "db/DemoData.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"

namespace comissaoscreens {

struct Ambiente {
    QTemporaryDir dir;
    std::unique_ptr<server::AppServer> servidor;
    TAplicacao apl;
    std::unique_ptr<TdmConexao> conexao;
    std::unique_ptr<TdmVazozidizIzovezodazor> dm;
    std::unique_ptr<TdmFuncoesGerais> funcoes;

    Ambiente()
    {
        const QString banco = dir.filePath(QStringLiteral("demo.db"));
        zeltdb::DemoOptions o;
        o.seed = 7;
        o.documents = 300;
        zeltdb::createDemoDatabase(banco, o);
        server::ServerConfig config;
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.sql = server::oracleFactory(banco);
        server::ServerClassRegistry classes;
        server::registerStandardClasses(classes);
        server::registerTAplicacaoServer(classes);
        server::registerTdmVazozidizIzovezodazorServer(classes);
        server::registerTdmFuncoesGeraisServer(classes);
        servidor = std::make_unique<server::AppServer>(config, classes);
        QString erro;
        if (!servidor->start(&erro))
            qFatal("%s", qPrintable(erro));
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(servidor->port()));
        conexao = std::make_unique<TdmConexao>(&apl);
        conexao->AtribuiConexao();
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(1);
        apl.SetNomeEmpresa(QStringLiteral("ZELT MOTORS"));
        apl.SetRazaoSocial(QStringLiteral("ZELT MOTORS CENTRO LTDA"));
        apl.SetNomeUsuario(QStringLiteral("ADMINISTRADOR"));
        Aplicacao = &apl;
        dmConexao = conexao.get();
        dm = std::make_unique<TdmVazozidizIzovezodazor>(conexao.get(), &apl);
        dmVazozidizIzovezodazor = dm.get();
        funcoes = std::make_unique<TdmFuncoesGerais>(conexao.get(), &apl);
        dmFuncoesGerais = funcoes.get();
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        BancoDadosGlobal = apl.BancoDados();
        RemoteServerGlobal = &conexao->DSProviderdmConexao;
        ConexaoSCGlobal = conexao->xPbConexaoSC.get();
    }
};

inline Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

}  // namespace comissaoscreens
