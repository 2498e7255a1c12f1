// The connection module's background work (SQL trace to "monitor.txt", the
// before-open preparation of statements for the database kind, the after-connect
// step, the keep-alive and memory timers) and the statement dataset in both
// technologies.
#include <QFile>
#include <gtest/gtest.h>

#include "client/session/SQLDataSetZelt.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using teste::Registro;

TDateTime Instante()
{
    return EncodeDateTime(2026, 5, 20, 10, 0, 7, 0);
}

class Monitor : public ::testing::Test {
protected:
    testsupport::TempDir exe;
    std::shared_ptr<Registro> registro = std::make_shared<Registro>();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidor(registro);
    TAplicacao apl;
    TdmConexao dm{&apl};
    int limpezas = 0;

    void SetUp() override
    {
        SetClockSource(&Instante);
        os::setExeDir(exe.path());
        dm.LiberaMemoria = [this] { ++limpezas; };
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(servidor->port()));
        dm.AtribuiConexao();
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        os::setExeDir({});
    }
    QString Arquivo()
    {
        QFile f(exe.file(QStringLiteral("monitor.txt")));
        return f.open(QIODevice::ReadOnly) ? FromWin1252(f.readAll()) : QString();
    }
};

TEST_F(Monitor, TraceLinesAreCompactedDatedAndSaved)
{
    dm.SQLMonitor1.TraceList << QStringLiteral("  select   *  from    GER_EMPRESA   ");
    dm.SQLMonitor1LogTrace();  // switched off: nothing changes
    EXPECT_EQ(dm.SQLMonitor1.TraceList.last(), QStringLiteral("  select   *  from    GER_EMPRESA   "));
    EXPECT_FALSE(QFile::exists(exe.file(QStringLiteral("monitor.txt"))));

    dm.SQLMonitor1.Active = true;
    dm.SQLMonitor1LogTrace();
    const QString linha = QStringLiteral("20/05/2026 10:00:07 -  select * from GER_EMPRESA");
    EXPECT_EQ(dm.SQLMonitor1.TraceList.last(), linha);
    EXPECT_EQ(Arquivo(), linha + QStringLiteral("\r\n"));

    // The module's own statements pass the monitor.
    EXPECT_EQ(dm.ExecutaSQLInteger(QStringLiteral("select   1")), 1);
    EXPECT_EQ(dm.SQLMonitor1.TraceList.last(), QStringLiteral("20/05/2026 10:00:07 -  select 1"));
    dm.SQLMonitor1.TraceList.removeLast();
    const QString salvo = Arquivo();
    EXPECT_TRUE(salvo.endsWith(QStringLiteral("select 1\r\n")));

    for (const char* cliente : {"OCIStmtExecute", "INTERBASE - isc_dsql", "OLEDB - x", "DB2 - y"}) {
        SCOPED_TRACE(cliente);
        dm.SQLMonitor1.TraceList << QString::fromLatin1(cliente);
        dm.SQLMonitor1LogTrace();
        EXPECT_EQ(dm.SQLMonitor1.TraceList, QStringList{linha});
        EXPECT_EQ(Arquivo(), salvo);  // not rewritten
    }
}

TEST_F(Monitor, StatementsArePreparedForTheDatabaseKind)
{
    TClientDataSet ds;
    auto Prepara = [&](const QString& banco, const QString& texto, const QList<QPair<QString, QVariant>>& params) {
        apl.SetBancoDados(banco);
        ds.CommandText = texto;
        ds.Params.Clear();
        for (const auto& [nome, valor] : params)
            ds.Params.CreateParam(ftString, nome).Value = valor;
        dm.sdsPadraoBeforeOpen(ds);
    };
    // Oracle: translation only, the parameters stay.
    Prepara(QStringLiteral("ORACLE"), QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = :EMP"), {{QStringLiteral("EMP"), 1}});
    EXPECT_EQ(ds.CommandText, QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = :EMP"));
    EXPECT_EQ(ds.Params.Count(), 1);

    struct Caso {
        const char* nome;
        QString texto;
        QList<QPair<QString, QVariant>> params;
        QString esperado;
        int restam;
    };
    const QList<Caso> casos = {
        {"quote doubled, empty value left as a parameter",
         QStringLiteral("select * from T where A = :a and\nB = :B"),
         {{QStringLiteral("A"), QStringLiteral("d'Ávila")}, {QStringLiteral("B"), QString()}},
         QStringLiteral("select * from T where A = /*A*/'d''Ávila' and B = :B"), 0},
        {"inside brackets, comma and bracket",
         QStringLiteral("select * from T where X in (:P1, :P2)"),
         {{QStringLiteral("P1"), 5}, {QStringLiteral("P2"), 6}},
         QStringLiteral("select * from T where X in (/*P1*/'5', /*P2*/'6')"), 0},
        {"a longer name is not a shorter one", QStringLiteral("select * from T where A = :IDADE and B = :ID"),
         {{QStringLiteral("ID"), 7}}, QStringLiteral("select * from T where A = :IDADE and B = /*ID*/'7'"), 0},
        {"inlined before: the old value is replaced",
         QStringLiteral("select * from T where A = /*A*/'velho valor' and C = /*C*/'1' "),
         {{QStringLiteral("A"), QStringLiteral("novo")}, {QStringLiteral("C"), QStringLiteral("2")}},
         QStringLiteral("select * from T where A = /*A*/'novo' and C = /*C*/'2'"), 0},
        {"nothing to inline", QStringLiteral("select * from T where A = :A"), {{QStringLiteral("A"), QString()}},
         QStringLiteral("select * from T where A = :A"), 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara(QStringLiteral("SQLSERVER"), c.texto, c.params);
        EXPECT_EQ(ds.CommandText.toStdString(), c.esperado.toStdString());  // the translator trims the end
        EXPECT_EQ(ds.Params.Count(), c.restam);
    }
}

TEST_F(Monitor, AfterConnectTrimsAndSetsTheLanguageOnSqlServerOnly)
{
    EXPECT_EQ(limpezas, 1);  // the connect itself
    const int antes = registro->Conta(QStringLiteral("ExecutaDML"));
    dm.SQLConnectionAfterConnect();  // ORACLE now
    EXPECT_EQ(registro->Conta(QStringLiteral("ExecutaDML")), antes);
    apl.SetBancoDados(QStringLiteral("SQLSERVER"));
    dm.SQLConnectionAfterConnect();
    EXPECT_EQ(registro->Conta(QStringLiteral("ExecutaDML")), antes + 1);
    EXPECT_EQ(limpezas, 3);
}

TEST_F(Monitor, TimersKeepTheSessionAliveAndTrimAboveTheThreshold)
{
    EXPECT_EQ(dm.tmrDatasnap.interval(), 60000);
    EXPECT_FALSE(dm.tmrDatasnap.isActive());
    EXPECT_EQ(dm.tmrMemoria.interval(), 150000);
    EXPECT_TRUE(dm.tmrMemoria.isActive());

    dm.tmrDatasnapTimer();
    EXPECT_EQ(registro->Conta(QStringLiteral("VerificaAtividadeCliente")), 1);

    struct Caso {
        qint64 kb;
        int limpa;
    };
    for (const Caso c : {Caso{120000, 0}, Caso{120001, 1}, Caso{0, 0}}) {
        SCOPED_TRACE(c.kb);
        dm.MemoriaUsada = [c] { return c.kb; };
        const int antes = limpezas;
        dm.tmrMemoriaTimer();
        EXPECT_EQ(limpezas - antes, c.limpa);
        EXPECT_TRUE(dm.tmrMemoria.isActive());
    }
}

// A direct SQLite connection for the client-server technology.
class ConexaoSqlite : public session::TConexaoDireta {
public:
    explicit ConexaoSqlite(const QString& arquivo) { c.open(arquivo); }
    void ExecSQL(const QString& sql, bool) override { c.exec(sql); }
    server::SqlConnection c;
};

TEST_F(Monitor, StatementDatasetRunsOnTheServerOrDirectly)
{
    TSQLDataSetZelt sds(QStringLiteral("sdsGrava"));
    EXPECT_EQ(sds.Tecnologia(), tClientServer);
    EXPECT_EQ(dm.sdsTransacao.Tecnologia(), tDataSnap);

    sds.SetTecnologia(tDataSnap);
    sds.SetSQLConnection(&dm.SQLConnection);
    TDBXConnection* dbx = dm.SQLConnection.DBXConnection();
    sds.CommandText = QStringLiteral("create table MCC_SDS (ID integer primary key)");
    const int preparados = dbx->PreparedCount();
    EXPECT_TRUE(sds.ExecSQL());
    sds.CommandText = QStringLiteral("insert into MCC_SDS values (1)");
    EXPECT_TRUE(sds.ExecSQL());
    EXPECT_EQ(dbx->PreparedCount() - preparados, 2);  // a proxy of its own per call
    try {
        sds.ExecSQL();
        FAIL() << "duplicate key accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, dm.GetMensagemErro());
        EXPECT_FALSE(e.Message.isEmpty());
    }

    // Refresh reopens: the provider query runs again.
    TRemoteProvider aux(dm.DSProviderdmConexao, QStringLiteral("dspAux"));
    TSQLDataSetZelt leitura;
    leitura.SetTecnologia(tDataSnap);
    leitura.Provider = &aux;
    leitura.CommandText = QStringLiteral("select count(*) N from MCC_SDS");
    leitura.Open();
    EXPECT_EQ(leitura.FieldByName(QStringLiteral("N")).AsInteger(), 1);
    ASSERT_TRUE(dm.ExecutaDML(QStringLiteral("insert into MCC_SDS values (2)")));
    leitura.Refresh();
    EXPECT_EQ(leitura.FieldByName(QStringLiteral("N")).AsInteger(), 2);

    // Client-server: straight on the database, errors unchanged.
    ConexaoSqlite direta(exe.file(QStringLiteral("direto.db")));
    TSQLDataSetZelt local;
    EXPECT_THROW(local.ExecSQL(), EDatabaseError);  // no connection given
    local.ConexaoDireta = &direta;
    local.CommandText = QStringLiteral("create table T (A integer not null)");
    EXPECT_TRUE(local.ExecSQL(true));
    local.CommandText = QStringLiteral("insert into T values (null)");
    EXPECT_THROW(local.ExecSQL(), EDatabaseError);
}

}  // namespace
