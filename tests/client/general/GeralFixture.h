#pragma once
// The general data module against an in-process stand-in on a copy of the
// demo database: the server offers the standard classes, the session mirror
// and a general module that records every call it serves (arguments and
// answer, by position). The client side is a session object, a connection
// module and the general data module, created in that order, with a change
// log that writes one header row (type, table) and one item row (the key) into
// the log tables in the current transaction and remembers what it was asked.
#include <QFile>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>

#include "client/general/ServicosGeral.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/core/AppServer.h"
#include "server/core/Session.h"
#include "server/modules/TdmGeralServer.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace geral {

struct Chamada {
    QString metodo;
    QCborArray argumentos;
    QCborArray resposta;
};

struct Gravacao {
    std::mutex m;
    QList<Chamada> chamadas;
    int falhasDBVersao = 0;  // reads of dspDBVersao still to fail

    int Conta(const QString& metodo)
    {
        std::lock_guard l(m);
        int n = 0;
        for (const Chamada& c : chamadas)
            n += c.metodo == metodo;
        return n;
    }
    Chamada Ultima(const QString& metodo)
    {
        std::lock_guard l(m);
        for (auto it = chamadas.crbegin(); it != chamadas.crend(); ++it)
            if (it->metodo == metodo)
                return *it;
        return {};
    }
};

class GeralServerGravado : public server::TdmGeralServer {
public:
    GeralServerGravado(server::Session& s, std::shared_ptr<const server::GeralServerSettings> cfg, std::shared_ptr<Gravacao> g)
        : TdmGeralServer(s, std::move(cfg)), g_(std::move(g))
    {
    }
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        {
            std::lock_guard l(g_->m);
            if (method == u"AS_GetRecords" && args.at(0).toString() == u"dspDBVersao" && g_->falhasDBVersao > 0) {
                --g_->falhasDBVersao;
                throw server::EServerError(QStringLiteral("ORA-12541: TNS:no listener"));
            }
        }
        const QCborArray answer = TdmGeralServer::dispatch(method, args, ctx);
        std::lock_guard l(g_->m);
        g_->chamadas.append({method, args, answer});
        return answer;
    }
    // A member the stand-in does not serve, answered here to see its positions.
    void RetornaPctPisPctCofins(int, int, const QString&, const QString&, int, int, const QString&, const QString&, const QString&,
                                double& PctPISRefNCM, double& PctCOFINSRefNCM, double& PBasePISNCM, double& PBaseCOFINSNCM) override
    {
        PctPISRefNCM += 0.5;
        PctCOFINSRefNCM += 0.5;
        PBasePISNCM += 0.5;
        PBaseCOFINSNCM += 0.5;
    }

private:
    std::shared_ptr<Gravacao> g_;
};

inline std::function<void(server::ServerClassRegistry&)> RegistraGeral(std::shared_ptr<Gravacao> g,
                                                                       std::shared_ptr<server::GeralServerSettings> cfg)
{
    return [g, cfg](server::ServerClassRegistry& r) {
        r.add(QStringLiteral("TdmGeralServer"),
              [g, cfg](server::Session& s) { return std::unique_ptr<server::ServerClass>(std::make_unique<GeralServerGravado>(s, cfg, g)); });
    };
}

// What the recording change log was asked to write.
struct LogPedido {
    QString tabela, chave, tipo;
    bool operator==(const LogPedido&) const = default;
};

inline void PrintTo(const LogPedido& l, std::ostream* os)
{
    *os << l.tipo.toStdString() << " " << l.tabela.toStdString() << " " << l.chave.toStdString();
}

// One client: session object, connection module and general data module.
struct Cliente {
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> dm;

    Cliente(quint16 porta, int usuario = 1, int grupo = 0)
    {
        teste::ConectaDireto(apl, conexao, porta);
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(usuario);
        apl.SetGrupoUsu(grupo);
        dm = std::make_unique<TdmGeral>(&conexao, &apl);
    }
    int Conta(const QString& sql) { return conexao.ExecutaSQLInteger(sql); }
};

// Runs a statement on the database file itself, beside the server (a
// trigger that makes the server refuse a write, say).
inline void ExecutaNoBanco(const QString& banco, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(banco.toUtf8().constData(), &db), SQLITE_OK);
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    sqlite3_free(erro);
    sqlite3_close(db);
}

class Geral : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::shared_ptr<Gravacao> gravacao = std::make_shared<Gravacao>();
    std::shared_ptr<server::GeralServerSettings> configuracao = std::make_shared<server::GeralServerSettings>();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, RegistraGeral(gravacao, configuracao));
    testsupport::DialogScript dialogos;
    Cliente cliente{servidor->port()};
    TdmGeral& dm = *cliente.dm;
    TdmConexao& conexao = cliente.conexao;
    QList<LogPedido> logs;

    Geral()
    {
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& tabela, const QString& chave,
                                                            const QString& tipo, int, int) {
            logs.append({tabela, chave, tipo});
            const int numero = conexao.EmTransacao()
                                   ? dm.BuscaProximoNumeroTran(nullptr, 1, 1, QStringLiteral("GER_LOG_CADASTROS"), QStringLiteral("LOG_CADASTROS"))
                                   : dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_LOG_CADASTROS"), QStringLiteral("LOG_CADASTROS"));
            conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, TIPO_ALTERACAO, TABELA) "
                                              "values (%1, 1, 1, 1, '%2', '%3')")
                                   .arg(numero)
                                   .arg(tipo, tabela));
            conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, CONTEUDO_CHAVE) values (%1, 'X', '%2')")
                                   .arg(numero)
                                   .arg(chave));
        };
    }
    ~Geral() override { general::servicosGeral() = {}; }

    int Conta(const QString& sql) { return cliente.Conta(sql); }
};

}  // namespace geral
