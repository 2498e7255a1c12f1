// The stand-in's NF-e service and CST rules, called through the proxy on a copy
// of the demo database: what each member records and answers.
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "platform/net/SQLConnection.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/StandInConnection.h"

namespace {

// Each test gets its own copy of the demo database, as the calls write to it. The members are
// built in the order they need each other: directory, copy, server on the copy. They go in
// reverse, so the proxy and the connection end before the server, and the server before the
// directory.
class FuncoesGeraisServer : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, server::registerTdmFuncoesGeraisServer);
    TSQLConnection conexao;
    std::unique_ptr<TdmFuncoesGeraisServerClient> proxy;

    void SetUp() override
    {
        conexao.Params = testsupport::StandInParams(servidor->port());
        conexao.Open();
        proxy = std::make_unique<TdmFuncoesGeraisServerClient>(conexao.DBXConnection());
    }
    // Reads the recorded calls straight from the database file, on a connection apart from the
    // server's. Ordered by ID, they come in the order they were made, each with its method's name
    // and its arguments as a JSON object.
    QList<QPair<QString, QJsonObject>> Chamadas()
    {
        server::SqlConnection c;
        c.open(banco);
        QList<QPair<QString, QJsonObject>> out;
        for (const QVariantList& r : c.query(QStringLiteral("select METODO, ARGUMENTOS from ZELT_NFE_CHAMADA order by ID")).rows)
            out.append({r[0].toString(), QJsonDocument::fromJson(r[1].toString().toUtf8()).object()});
        return out;
    }
};

TEST_F(FuncoesGeraisServer, NFeMembersRecordTheirCallsAndAnswerTheUsualSuccess)
{
    QString descricao, protocolo, xml, envio, danfe;
    int status = 0;
    // The values from `descricao` to `envio` are filled in by the answer; with no row in
    // ZELT_NFE_RESPOSTA for the method, that answer is a success.
    EXPECT_TRUE(proxy->EventoNFe(1, 1, 2, "210200", "CHAVE", "WS", "Motivo", 9, descricao, protocolo, status, xml, envio, 180, "91", "CNPJ"));
    EXPECT_EQ(status, 135);
    EXPECT_FALSE(protocolo.isEmpty());
    EXPECT_TRUE(xml.contains(QStringLiteral("<cStat>135</cStat>")));
    EXPECT_TRUE(proxy->CancelaNFe(1, 1, "CHAVE", "P1", "Justificativa", "WS", "4.00", 9, descricao, protocolo, status, xml, 180, danfe, "110111", 1));
    EXPECT_EQ(status, 101);
    EXPECT_TRUE(danfe.startsWith(QStringLiteral("%PDF-1.4")));
    // Checking the end as well as the start shows that the PDF came through the proxy whole.
    EXPECT_TRUE(danfe.endsWith(QStringLiteral("%%EOF\n")));
    QString st, motivo;
    EXPECT_TRUE(proxy->VerificaServidoNFeVKR(1, 1, motivo, st, true, "NFe"));
    EXPECT_EQ(st, QStringLiteral("107"));

    const auto chamadas = Chamadas();
    ASSERT_EQ(chamadas.size(), 3);
    EXPECT_EQ(chamadas[0].first, QStringLiteral("EventoNFe"));
    // JSON keys are case sensitive, so the names must be spelled just as the server records them:
    // pFusoLocal, but POrgao.
    EXPECT_EQ(chamadas[0].second.value("pFusoLocal").toInt(), 180);
    EXPECT_EQ(chamadas[0].second.value("POrgao").toString(), QStringLiteral("91"));
    EXPECT_EQ(chamadas[1].first, QStringLiteral("CancelaNFe"));
    EXPECT_EQ(chamadas[1].second.value("pJustificativa").toString(), QStringLiteral("Justificativa"));
    EXPECT_EQ(chamadas[2].first, QStringLiteral("VerificaServidoNFeVKR"));
}

TEST_F(FuncoesGeraisServer, ConfiguredAnswerAndMaskedPassword)
{
    server::SqlConnection c;
    c.open(banco);
    // A row for the method's name replaces the usual success: 'N' becomes the call's false result,
    // and the other columns come back in its output arguments.
    c.exec(QStringLiteral("insert into ZELT_NFE_RESPOSTA (METODO, RESULTADO, STATUS, MOTIVO, PROTOCOLO, XML) "
                          "values ('InutilizaNFEServer', 'N', '241', 'Rejeição: Um número da faixa já foi utilizado', '', '<r/>')"));
    QString status, motivo, protocolo, xml;
    EXPECT_FALSE(proxy->InutilizaNFEServer(2026, 55, 1, "J", 1, 5, 35, 2, "WS", "N", "I", "CNPJ", "CERT", "/c.pfx", "segredo", status, motivo,
                                           protocolo, xml));
    EXPECT_EQ(status, QStringLiteral("241"));
    EXPECT_EQ(motivo, QStringLiteral("Rejeição: Um número da faixa já foi utilizado"));
    EXPECT_EQ(xml, QStringLiteral("<r/>"));
    const auto chamadas = Chamadas();
    // A call answered with a failure is recorded like any other.
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].second.value("pPasswordCertificado").toString(), QStringLiteral("***"));
    // Searches the whole record, so the password may not turn up under another argument's name
    // either.
    EXPECT_FALSE(QJsonDocument(chamadas[0].second).toJson().contains("segredo"));
}

}  // namespace
