#pragma once
// The configurable grid against the stand-in on a copy of the demo database,
// in either road of the grid: through the application server ("DATASNAP":
// the connection module's provider connection and proxy) or client-server (a
// TSQLConnection whose direct driver is the stand-in's SQL layer on the same
// file). The grid sits on a form named frmMntRegra with a table view
// vwResultado over three columns of a small dataset.
#include <QFile>
#include <gtest/gtest.h>

#include "client/components/cxDBGridVKR.h"
#include "client/session/SQLDataSet.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"
#include "platform/data/DataPacket.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Forms.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/Providers.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace componentstest {

#include "client/components/GradeKit.h"

enum class Modo { ClienteServidor, DataSnap };

inline std::string nomeModo(const ::testing::TestParamInfo<Modo>& info)
{
    return info.param == Modo::DataSnap ? "DataSnap" : "ClienteServidor";
}

// The stand-in's SQL layer (Oracle dialect on SQLite) as a direct driver.
class ConexaoStandIn : public session::TConexaoDireta {
public:
    explicit ConexaoStandIn(const QString& banco) : sql(banco) {}

    void ExecSQL(const QString& texto, bool) override { sql.execute(texto); }
    TDataPacket Query(const QString& texto, const TParams& params) override
    {
        int lidas = 0;
        return TDataPacket::FromBytes(server::recordsPacket(sql, texto, parametros(params), -1, &lidas));
    }
    int Execute(const QString& texto, const TParams& params) override
    {
        return int(sql.execute(texto, parametros(params)));
    }
    void StartTransaction() override { sql.begin(); }
    void Commit() override { sql.commit(); }
    void Rollback() override { sql.rollback(); }
    bool InTransaction() const override { return sql.inTransaction(); }

    server::OracleSqlSession sql;

private:
    static server::SqlParams parametros(const TParams& params)
    {
        server::SqlParams out;
        for (int i = 0; i < params.Count(); ++i)
            out.append({params[i].Name, params[i].Value});
        return out;
    }
};

// The stand-in, both client connections and the global settings of one road.
class Ambiente {
public:
    explicit Ambiente(Modo m) : modo(m)
    {
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(servidor->port()));
        conexao.AtribuiConexao();
        sqlDireta.DriverName = QStringLiteral("Zelt");
        sqlDireta.DirectDriver = &direta;
        sqlDireta.Open();
        if (modo == Modo::DataSnap) {
            TecnologiaGlobal = QStringLiteral("DATASNAP");
            RemoteServerGlobal = &conexao.DSProviderdmConexao;
            ConexaoSCGlobal = conexao.xPbConexaoSC.get();
        } else {
            TecnologiaGlobal.clear();
            RemoteServerGlobal = nullptr;
            ConexaoSCGlobal = nullptr;
        }
    }
    ~Ambiente()
    {
        TecnologiaGlobal.clear();
        RemoteServerGlobal = nullptr;
        ConexaoSCGlobal = nullptr;
    }

    // The connection a screen gives its grids in this road.
    TSQLConnection* conexaoDaGrade() { return modo == Modo::DataSnap ? &conexao.SQLConnection : &sqlDireta; }

    // Reads and changes the database beside the client.
    int conta(const QString& condicao)
    {
        const server::SqlRows r = consulta.query(QStringLiteral("select count(*) from GER_GRID_USUARIO where ") + condicao);
        return r.rows.value(0).value(0).toInt();
    }
    QVariant valor(const QString& coluna, const QString& condicao)
    {
        const server::SqlRows r =
            consulta.query(QStringLiteral("select %1 from GER_GRID_USUARIO where %2").arg(coluna, condicao));
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
    void executa(const QString& texto, const server::SqlParams& params = {}) { consulta.execute(texto, params); }
    // SQLite's own text (triggers), beside the dialect layer.
    void script(const QString& texto)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(texto);
    }

    Modo modo;
    testsupport::TempDir dir;
    QString banco = [this] {
        const QString f = dir.file(QStringLiteral("zelt.db"));
        QFile::copy(teste::BancoDemo(), f);
        return f;
    }();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco);
    TAplicacao apl;
    TdmConexao conexao{&apl};
    ConexaoStandIn direta{banco};
    TSQLConnection sqlDireta;
    server::OracleSqlSession consulta{banco};
};

// A small dataset with a code, a name and a value, shown by a table view.
struct Dados {
    TClientDataSet cds{QStringLiteral("cdsResultado")};
    TDataSetTableModel modelo;

    Dados()
    {
        cds.FieldDefs.Add(QStringLiteral("COD"), ftInteger);
        cds.FieldDefs.Add(QStringLiteral("NOME"), ftString, 40);
        cds.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
        cds.CreateDataSet();
        const QList<std::tuple<int, const char*, double>> linhas = {
            {1, "ANA", 10.5}, {2, "BRUNO", 7}, {3, "CARLA", 12}, {4, "ANA", 3}};
        for (const auto& [cod, nome, valor] : linhas)
            cds.AppendRecord({cod, QString::fromLatin1(nome), valor});
        modelo.SetDataSet(&cds);
    }
    static QList<ui::GridColumn> colunas()
    {
        QList<ui::GridColumn> out;
        for (const char* f : {"COD", "NOME", "VALOR"}) {
            GridColumn c;
            c.fieldName = QLatin1String(f);
            c.caption = QLatin1String(f);
            out << c;
        }
        return out;
    }
};

// A screen with the grid: form frmMntRegra, grid grdResultado, view vwResultado.
struct Tela {
    ui::Form form;
    Dados dados;
    TcxDBGridVKR* grade = nullptr;
    TcxGridDBTableView* vw = nullptr;

    Tela(TSQLConnection* conexao, int usuario)
    {
        form.setObjectName(QStringLiteral("frmMntRegra"));
        form.resize(500, 300);
        grade = new TcxDBGridVKR(&form);
        grade->setObjectName(QStringLiteral("grdResultado"));
        grade->SetUsuario(usuario);
        grade->SetSQLConnection(conexao);
        grade->RestauraConfig = false;  // the tests paint on purpose
        vw = grade->CreateTableView(QStringLiteral("vwResultado"));
        vw->SetSource(&dados.modelo, Dados::colunas());
        grade->resize(480, 280);
    }
    ui::GridLevel& nivel() { return *vw->Level(); }
    // The fields shown, in order.
    QStringList visiveis()
    {
        QStringList out;
        for (const GridColumn& c : nivel().columns)
            if (c.visible)
                out << c.fieldName;
        return out;
    }
};

}  // namespace componentstest
