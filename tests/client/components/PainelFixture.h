#pragma once
// The grid panel and the selection grid against an in-process stand-in on a
// copy of the demo database,
// in the "DATASNAP" mode: the session object and the connection module, with
// the components' shared settings pointing at the module's provider connection
// and proxy (put back when the fixture ends). `Banco` runs SQL on the copy
// directly (set-up the client could not make, such as a trigger that refuses
// rows).
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"
#include "proxy/TdmConexaoServerClient.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/modules/TAplicacaoServer.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace gradetest {

struct Cliente {
    TAplicacao apl;
    TdmConexao conexao{&apl};

    explicit Cliente(quint16 porta)
    {
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(porta));
        conexao.AtribuiConexao();
    }
};

class Grade : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString banco = [this] {
        const QString f = dir.file(QStringLiteral("zelt.db"));
        QFile::copy(teste::BancoDemo(), f);
        return f;
    }();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco);
    testsupport::DialogScript dialogos;
    Cliente cliente{servidor->port()};
    TdmConexao& conexao = cliente.conexao;

    QString tecnologia_ = TecnologiaGlobal;
    TDSProviderConnection* remote_ = RemoteServerGlobal;
    TdmConexaoServerClient* sc_ = ConexaoSCGlobal;

    void SetUp() override
    {
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        RemoteServerGlobal = &conexao.DSProviderdmConexao;
        ConexaoSCGlobal = conexao.xPbConexaoSC.get();
    }
    void TearDown() override
    {
        TecnologiaGlobal = tecnologia_;
        RemoteServerGlobal = remote_;
        ConexaoSCGlobal = sc_;
    }

    // Runs statements on the database file itself.
    void Banco(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(banco.toUtf8().constData(), &db), SQLITE_OK);
        char* erro = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &erro);
        const std::string texto = erro ? erro : "";
        sqlite3_free(erro);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << texto;
    }
    int Conta(const QString& sql) { return conexao.ExecutaSQLInteger(sql); }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }
};

}  // namespace gradetest
