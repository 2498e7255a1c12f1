#pragma once
// The billing module against the stand-in on a copy of the demo database,
// logged in to company 1, dealership 1, for the payment-condition and
// expense-apportionment rules. The change log is recorded: each entry is
// remembered and written as a GER_LOG_CADASTROS row in the server
// transaction that is open, so a rolled-back change leaves no row.
#include <QStringList>
#include <gtest/gtest.h>

#include "client/billing/udmFaturamento.h"
#include "client/general/ServicosGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/modules/TdmFaturamentoServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"

namespace teste {

class CondicoesRateio : public ::testing::Test {
protected:
    explicit CondicoesRateio(std::function<void(server::ServerClassRegistry&)> registra = server::registerTdmFaturamentoServer)
        : servidor(IniciaServidorBanco(banco, std::move(registra)))
    {
        ConectaDireto(apl, conexao, servidor->port());
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(1);
        Aplicacao = &apl;
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& tabela, const QString& chave,
                                                            const QString& tipo, int, int) {
            logs << tipo + QLatin1Char(' ') + tabela + QLatin1Char(' ') + chave;
            conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, "
                                              "TIPO_ALTERACAO, TABELA) select coalesce(max(LOG_CADASTROS), 0) + 1, 1, 1, 1, '%1', "
                                              "'%2' from GER_LOG_CADASTROS")
                                   .arg(tipo, tabela));
        };
        dm = std::make_unique<TdmFaturamento>(&conexao);
    }
    ~CondicoesRateio() override
    {
        dm.reset();
        general::servicosGeral() = {};
        Aplicacao = nullptr;
    }

    // Runs a script on the database beside the server (a trigger that makes
    // the server refuse a row, say).
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    // The first value of a query on the database.
    QVariant Valor(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        return c.query(sql).rows.value(0).value(0);
    }
    // The answer of the last dialog, text and kind.
    QString UltimoDialogo() const
    {
        return dialogos.asked().isEmpty() ? QString() : dialogos.asked().last().text;
    }

    testsupport::TempDir dir;
    QString banco = CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor;
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    QStringList logs;  // "type table key" of each change-log entry asked for
    std::unique_ptr<TdmFaturamento> dm;
};

}  // namespace teste
