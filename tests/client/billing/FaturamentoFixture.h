#pragma once
// The billing module against the in-process stand-in on a copy of the demo
// database, with the general data module (permissions) beside it. The session
// is company 1, dealership 1, user 4513 (no billing permissions), processing
// date 10/05/2026. The change log writes one header row (type, table) and one
// item row (the key) in the current server transaction, so what the database
// keeps after a commit or a rollback shows in Logs().
#include <gtest/gtest.h>

#include "client/billing/udmFaturamento.h"
#include "client/general/ServicosGeral.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "server/modules/TdmFaturamentoServer.h"
#include "server/modules/TdmGeralServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"

namespace teste {

class Faturamento : public ::testing::Test {
protected:
    using Registro = std::function<void(server::ServerClassRegistry&)>;

    // `faturamento`: how the billing server class is registered (the
    // stand-in's own when empty).
    explicit Faturamento(Registro faturamento = {}) : faturamento_(std::move(faturamento)) {}

    void SetUp() override
    {
        servidor = IniciaServidorBanco(banco, [f = faturamento_](server::ServerClassRegistry& r) {
            server::registerTdmGeralServer(r);
            if (f)
                f(r);
            else
                server::registerTdmFaturamentoServer(r);
        });
        ConectaDireto(apl, conexao, servidor->port());
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(4513);
        apl.SetDataProcessamento(EncodeDate(2026, 5, 10));
        Aplicacao = &apl;
        geral = std::make_unique<TdmGeral>(&conexao, &apl);
        dmGeral = geral.get();
        modulo = std::make_unique<TdmFaturamento>(&conexao);
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& tabela, const QString& chave,
                                                            const QString& tipo, int, int) {
            conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, "
                                              "TIPO_ALTERACAO, TABELA) select coalesce(max(LOG_CADASTROS), 0) + 1, -1, -1, "
                                              "1, %1, %2 from GER_LOG_CADASTROS")
                                   .arg(QuotedStr(tipo), QuotedStr(tabela)));
            conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, CONTEUDO_CHAVE) "
                                              "select max(LOG_CADASTROS), 'CHAVE', %1 from GER_LOG_CADASTROS")
                                   .arg(QuotedStr(chave)));
        };
    }
    void TearDown() override
    {
        general::servicosGeral() = {};
        modulo.reset();
        dmGeral = nullptr;
        geral.reset();
        Aplicacao = nullptr;
    }

    // The change-log entries the database kept, "type table key" in order.
    QStringList Logs()
    {
        QStringList out;
        for (const QVariantList& r : Consulta(QStringLiteral(
                 "select L.TIPO_ALTERACAO, L.TABELA, I.CONTEUDO_CHAVE from GER_LOG_CADASTROS L join GER_LOG_CADASTROS_ITENS I "
                 "on I.LOG_CADASTROS = L.LOG_CADASTROS order by L.LOG_CADASTROS")))
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }
    // Rows of a query on the database file, beside the server (committed data only).
    QList<QVariantList> Consulta(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        return c.query(sql).rows;
    }
    QVariant Valor(const QString& sql)
    {
        const QList<QVariantList> linhas = Consulta(sql);
        return linhas.isEmpty() ? QVariant() : linhas.first().value(0);
    }
    // Changes the database behind the server's back (a trigger, a reset).
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    // Makes the server refuse every `operacao` (INSERT, UPDATE, DELETE) on `tabela`.
    void Recusa(const QString& operacao, const QString& tabela)
    {
        Sql(QStringLiteral("CREATE TRIGGER RECUSA_%1_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'registro bloqueado'); END;")
                .arg(operacao, tabela));
    }

    testsupport::TempDir dir;
    QString banco = CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor;
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFaturamento> modulo;

private:
    Registro faturamento_;
};

}  // namespace teste
