#pragma once
// A client session connected to the in-process stand-in over its own copy of
// the demo database, for the tests of the session's SQL services, look-ups and
// parameter questions. The server runs the client's Oracle statements (DUAL,
// TO_CHAR, SYSDATE) through the SQL layer with the Oracle dialect.
#include <QFile>
#include <gtest/gtest.h>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "server/core/SqlSession.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace teste {

// A server session's database through the SQL layer with the Oracle dialect.
class SessaoOracle : public server::SqlSession {
public:
    explicit SessaoOracle(const QString& arquivo) { c_.open(arquivo); }

    qint64 execute(const QString& sql, const server::SqlParams& params = {}) override
    {
        return Guarda([&] { return c_.exec(sql, Valores(sql, params)); });
    }
    server::SqlRows query(const QString& sql, const server::SqlParams& params = {}, qint64 maxRows = -1) override
    {
        return Guarda([&] {
            const server::QueryResult r = c_.query(sql, Valores(sql, params));
            server::SqlRows out;
            for (const server::QueryColumn& col : r.columns)
                out.columns.append({col.name, Tipo(col.type), col.size});
            for (const QVariantList& row : r.rows) {
                if (maxRows >= 0 && out.rows.size() >= maxRows)
                    break;
                out.rows.append(row);
            }
            return out;
        });
    }
    void begin() override { Guarda([&] { c_.begin(); return 0; }); }
    void commit() override { Guarda([&] { c_.commit(); return 0; }); }
    void rollback() override { Guarda([&] { c_.rollback(); return 0; }); }
    bool inTransaction() const override { return c_.inTransaction(); }
    void savepoint(const QString& n) override { Guarda([&] { c_.executeScript(QStringLiteral("SAVEPOINT ") + n); return 0; }); }
    void releaseSavepoint(const QString& n) override
    {
        Guarda([&] { c_.executeScript(QStringLiteral("RELEASE SAVEPOINT ") + n); return 0; });
    }
    void rollbackToSavepoint(const QString& n) override
    {
        Guarda([&] { c_.executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + n); return 0; });
    }
    QString lastError() const override { return erro_; }

private:
    template <class F>
    auto Guarda(F f) -> decltype(f())
    {
        try {
            return f();
        } catch (const Exception& e) {
            erro_ = e.Message;
            throw EDatabaseError(e.Message);
        }
    }
    static QString Tipo(server::SqlType t)
    {
        switch (t) {
        case server::SqlType::Integer: return QStringLiteral("integer");
        case server::SqlType::Float: return QStringLiteral("float");
        case server::SqlType::Date: return QStringLiteral("datetime");
        case server::SqlType::Blob: return QStringLiteral("blob");
        default: return QStringLiteral("string");
        }
    }
    // Named parameters in the order their ":name" first appears (outside quotes).
    static QVariantList Valores(const QString& sql, const server::SqlParams& params)
    {
        QVariantList out;
        bool nomeados = false;
        for (const server::SqlParam& p : params)
            nomeados = nomeados || !p.name.isEmpty();
        if (!nomeados) {
            for (const server::SqlParam& p : params)
                out << p.value;
            return out;
        }
        QStringList vistos;
        bool aspas = false;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            if (sql[i] == QLatin1Char('\'')) {
                aspas = !aspas;
            } else if (!aspas && sql[i] == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
                qsizetype j = i + 1;
                while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                    ++j;
                const QString nome = sql.mid(i + 1, j - i - 1);
                if (!vistos.contains(nome, Qt::CaseInsensitive)) {
                    vistos << nome;
                    QVariant v;
                    for (const server::SqlParam& p : params)
                        if (p.name.compare(nome, Qt::CaseInsensitive) == 0)
                            v = p.value;
                    out << v;
                }
                i = j - 1;
            }
        }
        return out;
    }

    server::SqlConnection c_;
    QString erro_;
};

inline server::SqlSessionFactory FabricaOracle(const QString& arquivo)
{
    return [arquivo] { return std::unique_ptr<server::SqlSession>(std::make_unique<SessaoOracle>(arquivo)); };
}

// Points the session straight at the stand-in on `porta` and connects the
// connection module over it.
inline void ConectaDireto(TAplicacao& apl, TdmConexao& conexao, quint16 porta)
{
    apl.SetBancoDados(QStringLiteral("DATASNAP"));
    apl.SetDataBase(QStringLiteral("127.0.0.1"));
    apl.SetPorta(QString::number(porta));
    conexao.AtribuiConexao();
}

// A writable copy of the demo database in `dir`, with `preparo` run on it.
inline QString CopiaBancoDemo(testsupport::TempDir& dir, const QString& preparo = QString())
{
    const QString f = dir.file(QStringLiteral("zelt.db"));
    QFile::copy(BancoDemo(), f);
    QFile(f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!preparo.isEmpty()) {
        server::SqlConnection c;
        c.open(f);
        c.executeScript(preparo);
    }
    return f;
}

// The session of user-less start-up, connected straight to the stand-in (not
// through the redirect service). The database is a copy of the demo database on
// which the fixture's script ran before the server started. The process clock is
// the test's: it reads `agora`, 15/04/2026 10:00 at the start of every test, and
// moves only when a test sets it (the server's SYSDATE follows it).
class SessaoDemo : public ::testing::Test {
protected:
    explicit SessaoDemo(const QString& preparo = QString()) : banco(CopiaBancoDemo(dir, preparo)) {}

    void SetUp() override
    {
        agora = EncodeDateTime(2026, 4, 15, 10, 0, 0, 0);
        SetClockSource(&Agora);
        ConectaDireto(apl, dm, servidor->port());
    }
    void TearDown() override { SetClockSource(nullptr); }

    // Changes the database behind the server's back.
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }

    static inline TDateTime agora = 0;

    testsupport::TempDir dir;
    QString banco;
    std::shared_ptr<Registro> registro = std::make_shared<Registro>();
    std::unique_ptr<server::AppServer> servidor = IniciaServidor(registro, FabricaOracle(banco));
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao dm{&apl};

private:
    static TDateTime Agora() { return agora; }
};

}  // namespace teste
