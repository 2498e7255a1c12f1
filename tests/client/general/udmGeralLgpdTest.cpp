// The personal-data access log: batches built by key, their JSON bytes as the
// web API receives them, and the batch's life around a send that goes or
// fails.
#include "tests/client/general/GeralFixture.h"

#include "platform/data/DateTime.h"
#include "server/web/ServidorWeb.h"

namespace geral {
namespace {

using server::ServidorWeb;

// Builds keyed batches of personal-data log entries through dm, sends them to a local web server
// object and checks the bytes received and the batches left in dm.LogContainer. A batch comes from
// CriaLogLgpd or from an add, is filled through Adiciona and leaves by key through EnviaLogLgpd.
// The variable below is the time that Relogio hands out, so assigning it between two adds gives
// the entries different dates. SetUp has to install that clock and give the client the server's
// address before a batch is built.
TDateTime relogio = 0;
TDateTime Relogio()
{
    return relogio;
}

class Lgpd : public Geral {
protected:
    ServidorWeb web;

    void SetUp() override
    {
        // A zero here is a fatal failure: gtest then skips the test body but still runs TearDown.
        ASSERT_NE(web.escuta(), 0);
        cliente.apl.SetAPIZeltDMS(web.enderecoBase());
        cliente.apl.SetLoginUsuario(QStringLiteral("zelt"));
        cliente.apl.SetsPbSenhaUsuario(QStringLiteral("zelt"));
        relogio = EncodeDateTime(2026, 3, 15, 14, 30, 5, 0);
        SetClockSource(Relogio);
    }
    // Withdraws Relogio, so that its fixed time does not carry over into later tests of the same
    // process.
    void TearDown() override { SetClockSource(nullptr); }

    // The fixed numbers 1, 2, 7 and 4512 come back in the JSON as Empresa, Revenda, Usuario and
    // Cliente.
    void Adiciona(int chave, const QString& processo, const QString& dados)
    {
        dm.AdicionaLogLgpd(chave, 1, 2, 7, 4512, processo, QStringLiteral("CADASTRAL"), QStringLiteral("BANCO ZELT"),
                           QStringLiteral("12345678000195"), dados);
    }
};

TEST_F(Lgpd, ABatchTravelsAsCompactJsonWithOnlyQuoteBackslashAndNulEscaped)
{
    dm.CriaLogLgpd(1);
    // Quote, backslash and NUL must be escaped; the line break, the slash and the accents pass
    // unchanged. The NUL is joined on as a QChar because \0 written right before 01000 would be
    // read as a longer octal escape.
    const QString dados = dm.MontaDadosEnviadosLgpd(QStringLiteral("José \"Zé\" da Silva"), QStringLiteral("Rua A\\B, 10\r\nfundos"),
                                                    QStringLiteral("São Paulo"), QStringLiteral("Centro/Sul"), QStringLiteral("SP"),
                                                    QString(QChar(0)) + QStringLiteral("01000-000"), QString());
    EXPECT_EQ(dados.toUtf8(), QByteArray("{\"Nome\":\"José \\\"Zé\\\" da Silva\",\"Endereco\":\"Rua A\\\\B, 10\r\nfundos\","
                                         "\"Cidade\":\"São Paulo\",\"Bairro\":\"Centro/Sul\",\"UF\":\"SP\",\"Cep\":\"\\u000001000-000\","
                                         "\"Telefone\":\"\"}"));
    Adiciona(1, QStringLiteral("FINANCIAMENTO"), dados);
    relogio = EncodeDate(2026, 3, 16);  // midnight: the date alone
    Adiciona(1, QStringLiteral("SEGURO"), QString());

    ASSERT_TRUE(dm.EnviaLogLgpd(1));
    ASSERT_EQ(web.lotesLgpd().size(), 1);
    // The first entry keeps 14:30:05 of 15 March although the clock already stood at 16 March
    // during the send: the time is taken at the add.
    const QByteArray capa1 = "{\"Sequencia\":0,\"Empresa\":1,\"Revenda\":2,\"Usuario\":7,\"DataEnvio\":\"2026-03-15 14:30:05\","
                             "\"Cliente\":4512,\"Processo\":\"FINANCIAMENTO\"}";
    const QByteArray capa2 = "{\"Sequencia\":0,\"Empresa\":1,\"Revenda\":2,\"Usuario\":7,\"DataEnvio\":\"2026-03-16\","
                             "\"Cliente\":4512,\"Processo\":\"SEGURO\"}";
    const QByteArray item = ",\"Instituicao\":\"BANCO ZELT\",\"Cnpj\":\"12345678000195\",\"TipoDeInformacao\":\"CADASTRAL\"}";
    // The whole body is compared, so key order, spacing and the order of the entries all count.
    EXPECT_EQ(web.lotesLgpd()[0].toStdString(), ("{\"Filtro\":[{\"Capa\":" + capa1 + ",\"Item\":{\"DadosEnviados\":[" + dados.toUtf8() +
                                                  "]" + item + "},{\"Capa\":" + capa2 + ",\"Item\":{\"DadosEnviados\":[]" + item + "}]}")
                                                     .toStdString());
    const ServidorWeb::Requisicao& envio = web.requisicoes().last();
    EXPECT_EQ(envio.metodo, QByteArray("POST"));
    EXPECT_EQ(envio.rota, QStringLiteral("/GerLogLgpd/Gravar"));
    EXPECT_TRUE(envio.temCabecalho("Authorization"));
    EXPECT_FALSE(dm.LogContainer);  // the last batch went: no dictionary left
}

TEST_F(Lgpd, BatchesLiveByKeyUntilTheirSendWhetherItGoesOrNot)
{
    Adiciona(1, QStringLiteral("ANTES"), QString());  // nothing before the first CriaLogLgpd
    EXPECT_FALSE(dm.LogContainer);

    dm.CriaLogLgpd(1);
    Adiciona(2, QStringLiteral("DOIS"), QString());  // batch 2 made by the add itself
    EXPECT_FALSE(dm.EnviaLogLgpd(3));                // no such batch: the others stay
    ASSERT_TRUE(dm.LogContainer);
    // Batch 1 from CriaLogLgpd and batch 2 from the add; asking for key 3 neither made nor removed
    // one.
    EXPECT_EQ(dm.LogContainer->size(), 2u);

    EXPECT_FALSE(dm.EnviaLogLgpd(1));  // empty batch: not sent, but discarded
    EXPECT_EQ(dm.LogContainer->count(1), 0u);
    EXPECT_TRUE(web.lotesLgpd().isEmpty());

    web.falhaLogLgpd(true);
    EXPECT_FALSE(dm.EnviaLogLgpd(2));  // refused by the web API: false, and the batch is gone
    // The refused batch did reach the server and is counted. The same 1 after the next send shows
    // that nothing was posted again.
    EXPECT_EQ(web.lotesLgpd().size(), 1);
    EXPECT_FALSE(dm.LogContainer);
    web.falhaLogLgpd(false);
    EXPECT_FALSE(dm.EnviaLogLgpd(2));  // no retry
    EXPECT_EQ(web.lotesLgpd().size(), 1);
}

// Only a JSON object comes out in DadosEnviados; truncated text, an array and a null string give
// [], and the batch is sent all the same.
TEST_F(Lgpd, DisclosedDataComesBackFromItsJsonOrIsLeftOut)
{
    struct Caso {
        QString json;
        const char* dadosEsperados;
    } casos[] = {
        {dm.MontaDadosEnviadosLgpd(QStringLiteral("Ana"), QStringLiteral("Rua 1"), QStringLiteral("Porto Alegre"), QStringLiteral("Bom Fim"),
                                   QStringLiteral("RS"), QStringLiteral("90000-000"), QStringLiteral("(51) 3333-0000")),
         "[{\"Nome\":\"Ana\",\"Endereco\":\"Rua 1\",\"Cidade\":\"Porto Alegre\",\"Bairro\":\"Bom Fim\",\"UF\":\"RS\","
         "\"Cep\":\"90000-000\",\"Telefone\":\"(51) 3333-0000\"}]"},
        {QStringLiteral("{\"Nome\":\"Ana\""), "[]"},  // malformed: the entry goes without it
        {QStringLiteral("[1,2]"), "[]"},
        {QString(), "[]"},
    };
    for (const Caso& c : casos) {
        // Key 9 can be used in each round because the send removes its batch, so a round starts
        // with no entries from the one before.
        dm.CriaLogLgpd(9);
        Adiciona(9, QStringLiteral("P"), c.json);
        ASSERT_TRUE(dm.EnviaLogLgpd(9)) << c.json.toStdString();
        EXPECT_TRUE(web.lotesLgpd().last().contains(QByteArray("\"DadosEnviados\":") + c.dadosEsperados)) << c.json.toStdString();
    }
}

}  // namespace
}  // namespace geral
