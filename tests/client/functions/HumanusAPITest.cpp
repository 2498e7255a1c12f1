// The payroll movement client against the web API stand-in (and the demo
// database for the CPF look-up): the body it sends, how it reads the answers
// into error lines, transport failures, the deletion.
#include "client/functions/HumanusAPI.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "client/utils/uRequisicaoWeb.h"
#include "platform/data/ClientDataSet.h"
#include "server/web/ServidorWeb.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"

namespace {

using server::ServidorWeb;

// The last two segments are company 1 and dealership 2, the values the session holds once SetUp
// has run. The recorded route is compared with this text and scripted answers are registered under
// it, so a change to either number in SetUp must be repeated here.
const QString kRotaImportar = QStringLiteral("/Humanus/ImportarMovimento/1/2");
const QByteArray kJson = "application/json; charset=utf-8";

class HumanusAPI : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        // The base must run first: it connects the session, creates the module that makes the
        // client, and sets dealership 1. The dealership 2 set below has to come after it, or the
        // routes would end in /1/1.
        FuncoesGerais::SetUp();
        ASSERT_NE(web.escuta(), 0);
        // Same user and password as the session gets below. A test provokes a refused login by
        // changing only the session's side of the pair.
        web.defineCredenciais(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123"));
        apl.SetRevenda(2);
        apl.SetUsuario(1);
        apl.SetLoginUsuario(QStringLiteral("ADMIN"));
        apl.SetsPbSenhaUsuario(QStringLiteral("ADMIN123"));
        apl.SetAPIZeltDMS(web.enderecoBase());
        // Salespeople of the look-up: 990001 with its CPF as salesperson, 990002
        // only as user, 990003 without any.
        Sql(QStringLiteral("INSERT INTO GER_USUARIO (USUARIO, NOME, CPF) VALUES (990001, 'COM VENDEDOR', '99999999999'), "
                           "(990002, 'SO USUARIO', '55566677788'), (990003, 'SEM CPF', NULL);"
                           "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME, CPF) "
                           "VALUES (1, 2, 99001, 990001, 'COM VENDEDOR', 11122233344);"));
        // The session may still change after this point: the refused-login test replaces the
        // password later and expects the existing client to send the new one.
        api = modulo().CriaHumanusAPI();
        // The order of these six definitions is the order of the values in movimento(), which
        // appends by position. Fields such as COD_PGTO and COMPETENCIA are left out on purpose, so
        // that the client has to fall back on its defaults for them.
        movimentos.FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
        movimentos.FieldDefs.Add(QStringLiteral("REVENDA"), ftInteger);
        movimentos.FieldDefs.Add(QStringLiteral("CPF"), ftString, 20);
        movimentos.FieldDefs.Add(QStringLiteral("VERBA"), ftString, 10);
        movimentos.FieldDefs.Add(QStringLiteral("VALOR_COMISSAO"), ftFloat);
        movimentos.FieldDefs.Add(QStringLiteral("USUARIO"), ftInteger);
        movimentos.CreateDataSet();
    }
    // Appends one record for company 1 and dealership 2. An empty QVariant leaves the field null:
    // for `verba` that calls for the default rubric, for `usuario` it means there is nobody to
    // look a CPF up by.
    void movimento(const QString& cpf, const QVariant& verba, double valor, const QVariant& usuario = {})
    {
        movimentos.AppendRecord({1, 2, cpf, verba, valor, usuario});
    }
    // The body of the last import the stand-in received.
    QByteArray ultimoCorpo() const
    {
        // Searches from the newest request backwards and passes over routes outside /Humanus/,
        // such as the token request, whose bodies are of no interest here. The result is empty
        // when no such request was received.
        for (auto it = web.requisicoes().crbegin(); it != web.requisicoes().crend(); ++it)
            if (it->rota.startsWith(QStringLiteral("/Humanus/")))
                return it->corpo;
        return {};
    }

    ServidorWeb web;
    std::shared_ptr<IHumanusAPI> api;
    TClientDataSet movimentos{QStringLiteral("cdsRel")};
};

// The body is compared as bytes rather than as parsed JSON, so key order, number format and nulls
// all count. The names change on the way: COD_PGTO becomes codigoFolha and VERBA becomes rubrica.
// The date 2026-03-31 is sent as "31/03/2026", while 202603 stays a number. centroCusto has
// neither a field nor a default and is sent as null.
TEST_F(HumanusAPI, TheBodyKeepsItsKeyOrderAndTheMissingFieldsTakeTheirDefaults)
{
    api->AddValorDefault(QStringLiteral("DT_LANCAMENTO"), QDate(2026, 3, 31))
        .AddValorDefault(QStringLiteral("COMPETENCIA"), 202603)
        .AddValorDefault(QStringLiteral("COD_PGTO"), QStringLiteral("0042"))
        .AddValorDefault(QStringLiteral("CP_REFERENCIA"), 0)
        .AddValorDefault(QStringLiteral("COD_LOTACAO"), QString())
        .AddValorDefault(QStringLiteral("VERBA"), QStringLiteral("9999"));  // the record's own value wins
    // The two records separate the cases for VERBA: the first sends its own VB01, the second is
    // null and sends the default 9999. The values 1234.5 and -0.5 also pin the decimal point and
    // the sign.
    movimento(QStringLiteral("12345678901"), QStringLiteral("VB01"), 1234.5);
    movimento(QStringLiteral("10987654321"), QVariant(), -0.5);  // null: the default

    EXPECT_TRUE(api->ImportarMovimento(QStringLiteral("1215"), &movimentos));
    EXPECT_TRUE(api->Erros().isEmpty());
    // The file name is derived from the process identifier passed to the import.
    EXPECT_EQ(api->NomeArq(), u"1215.txt");
    EXPECT_EQ(ultimoCorpo(),
              "{\"identificacaoProcesso\":\"1215\",\"itensMovimento\":["
              "{\"codigoFolha\":\"0042\",\"competencia\":202603,\"rubrica\":\"VB01\",\"dataLancamento\":\"31/03/2026\","
              "\"lotacao\":\"\",\"centroCusto\":null,\"referencia\":0,\"valor\":1234.5,\"cpf\":\"12345678901\"},"
              "{\"codigoFolha\":\"0042\",\"competencia\":202603,\"rubrica\":\"9999\",\"dataLancamento\":\"31/03/2026\","
              "\"lotacao\":\"\",\"centroCusto\":null,\"referencia\":0,\"valor\":-0.5,\"cpf\":\"10987654321\"}],"
              "\"continuaProcesso\":true}");
    // The route carries the session's company and dealership; the stand-in kept both movements.
    const ServidorWeb::Requisicao& r = web.requisicoes().last();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.rota, kRotaImportar);
    // The header carries the session's user number, set to 1 in SetUp.
    EXPECT_EQ(r.cabecalho("CodUser"), "1");
    ASSERT_TRUE(web.importacoesHumanus().contains(QStringLiteral("1215")));
    EXPECT_EQ(web.importacoesHumanus()[QStringLiteral("1215")].movimentos.size(), 2);
}

// User 990001 has one CPF as salesperson and a different one as user, so sending 11122233344
// proves that the salesperson's is tried first. With 990002 the search falls through to the user
// record.
TEST_F(HumanusAPI, ACpfOfZerosOrBlanksIsLookedUpBySalespersonThenByUser)
{
    struct Caso {
        const char* cpf;
        QVariant usuario;
        const char* enviado;
    };
    // The two failed look-ups differ: a known user without CPF sends "0", whereas a record without
    // user sends an empty text. The punctuated CPF shows that a value with digits other than zero
    // is neither replaced nor reformatted.
    const Caso casos[] = {
        {"00000000000", 990001, "11122233344"},  // the salesperson's
        {"   ", 990002, "55566677788"},          // no salesperson: the user's
        {"", 990003, "0"},                       // a user without CPF
        {"0", QVariant(), ""},                   // nothing to look it up by
        {"012.345.678-90", 990001, "012.345.678-90"},  // a CPF of its own is sent as it is
    };
    for (const Caso& c : casos) {
        // Each case starts from an empty dataset, so the body holds exactly one item and itens[0]
        // belongs to this case.
        movimentos.EmptyDataSet();
        movimento(QString::fromLatin1(c.cpf), QStringLiteral("VB01"), 10, c.usuario);
        api->ImportarMovimento(QStringLiteral("1"), &movimentos);
        const QJsonArray itens = QJsonDocument::fromJson(ultimoCorpo()).object()[QStringLiteral("itensMovimento")].toArray();
        ASSERT_EQ(itens.size(), 1) << c.cpf;
        EXPECT_EQ(itens[0].toObject()[QStringLiteral("cpf")].toString(), QString::fromLatin1(c.enviado)) << c.cpf;
    }
}

// Every case sends the same three records and changes only the scripted answer. The lines must
// match exactly, so this also proves that each call discards the lines of the one before.
TEST_F(HumanusAPI, AnswersBecomeErrorLines)
{
    struct Caso {
        const char* nome;
        int status;
        QByteArray corpo;
        bool ok;
        QStringList linhas;
    };
    // In the merged case the index in each key is the record's position: items 0 and 2 both have
    // CPF 1234, so "M" and "N" share a line, while item 1 keeps only the last text of its array. A
    // key outside the items yields its text without a CPF. The 422 case has the same kind of body
    // but is reported raw, because its status already marks a failure. The stray 7 among the
    // refused CPFs is skipped.
    const Caso casos[] = {
        {"clean import", 200, "{\"naoImportados\": []}", true, {}},
        {"blank answer", 204, "", true, {}},
        {"refused CPF", 200, "{\"naoImportados\":[{\"cpf\":\"22233344455\",\"menssagem\":\"Funcionário demitido\"}, 7]}",
         false, {QStringLiteral("CPF \"22233344455\": Funcionário demitido")}},
        {"server error without body", 500, "  ", false, {QStringLiteral("Erro 500")}},
        {"server error with body", 422, "{\"errors\":{\"itensMovimento[0].valor\":[\"X\"]}}", false,
         {QStringLiteral("{\"errors\":{\"itensMovimento[0].valor\":[\"X\"]}}")}},
        {"item errors merged per CPF", 200,
         "{\"errors\":{\"itensMovimento[0].valor\":[\"M\"],\"itensMovimento[1].cpf\":[\"primeiro\",\"ultimo\"],"
         "\"itensMovimento[2].rubrica\":\"N\",\"identificacaoProcesso\":\"repetida\"}}",
         false,
         {QStringLiteral("CPF: 1234: \"M\", \"N\""), QStringLiteral("CPF: 12345: \"ultimo\""), QStringLiteral("\"repetida\"")}},
        {"error text", 200, "{\"error\":\"Competência fechada\"}", false, {QStringLiteral("Competência fechada")}},
        {"error object", 200, "{\"error\":{\"codigo\":3}}", false, {QStringLiteral("{\"codigo\":3}")}},
        {"answer inside a JSON string", 200, "\"{\\\"error\\\":\\\"Lote em uso\\\"}\"", false, {QStringLiteral("Lote em uso")}},
        {"not JSON", 200, "Serviço indisponível", false, {QStringLiteral("Serviço indisponível")}},
        {"not an object", 200, "[1]", false, {QStringLiteral("[1]")}},
        {"object without a known member", 200, "{\"status\":\"ok\"}", false, {QStringLiteral("{\"status\":\"ok\"}")}},
        {"errors without lines", 200, "{\"errors\":{}}", false, {QStringLiteral("{\"errors\":{}}")}},
    };
    // Record order matters, since the scripted errors refer to positions 0 to 2. 12345 begins with
    // 1234, so merging must compare the whole CPF.
    movimento(QStringLiteral("1234"), QStringLiteral("VB01"), 1);
    movimento(QStringLiteral("12345"), QStringLiteral("VB01"), 2);
    movimento(QStringLiteral("1234"), QStringLiteral("VB02"), 3);
    for (const Caso& c : casos) {
        web.defineResposta(kRotaImportar, {c.status, kJson, c.corpo});
        EXPECT_EQ(api->ImportarMovimento(QStringLiteral("1215"), &movimentos), c.ok) << c.nome;
        EXPECT_EQ(api->Erros(), c.linhas) << c.nome;
    }
}

TEST_F(HumanusAPI, TheStandInsOwnRefusalsReachTheLines)
{
    web.recusaCpfHumanus(QStringLiteral("22233344455"), QStringLiteral("Funcionário demitido"));
    movimento(QStringLiteral("11122233344"), QStringLiteral("VB01"), 100);
    movimento(QStringLiteral("22233344455"), QStringLiteral("VB01"), 200);
    // One refused CPF makes the whole call false even though the other movement was taken, which
    // is why one movement is still kept under process 77.
    EXPECT_FALSE(api->ImportarMovimento(QStringLiteral("77"), &movimentos));
    EXPECT_EQ(api->Erros(), QStringList{QStringLiteral("CPF \"22233344455\": Funcionário demitido")});
    EXPECT_EQ(web.importacoesHumanus()[QStringLiteral("77")].movimentos.size(), 1);

    // A movement without rubric is named by the CPF it was sent with.
    movimento(QStringLiteral("33344455566"), QVariant(), 300);
    // All three records go again, including the refused CPF, yet only the missing rubric is
    // reported. The null is really sent as missing because this test sets no default for VERBA.
    EXPECT_FALSE(api->ImportarMovimento(QStringLiteral("77"), &movimentos));
    EXPECT_EQ(api->Erros(), QStringList{QStringLiteral("CPF: 33344455566: \"A rubrica deve ser informada.\"")});
}

TEST_F(HumanusAPI, NoDatasetAnEmptyOneAndTransportFailures)
{
    // A null dataset gets a line of its own, unlike the empty dataset below, which also returns
    // false but leaves no line. A caller cannot rely on the lines alone to detect failure.
    EXPECT_FALSE(api->ImportarMovimento(QStringLiteral("1215"), nullptr));
    EXPECT_EQ(api->Erros(), QStringList{QStringLiteral("Registros não informados.")});
    EXPECT_EQ(api->NomeArq(), QString());

    // Cleared first so that the empty list below proves that not even a token was requested.
    web.limpaRequisicoes();
    EXPECT_FALSE(api->ImportarMovimento(QStringLiteral("1215"), &movimentos));  // empty: nothing sent, no line
    EXPECT_TRUE(api->Erros().isEmpty());
    EXPECT_TRUE(web.requisicoes().isEmpty());

    movimento(QStringLiteral("12345678901"), QStringLiteral("VB01"), 1);
    // A refused login keeps the token request's own message.
    apl.SetsPbSenhaUsuario(QStringLiteral("errada"));
    EXPECT_FALSE(api->ImportarMovimento(QStringLiteral("1215"), &movimentos));
    ASSERT_EQ(api->Erros().size(), 1);
    EXPECT_TRUE(api->Erros()[0].contains(QStringLiteral("/token falhou com o status HTTP 401"))) << api->Erros()[0].toStdString();
    // The error line may reach users or logs, so the password must not appear in it.
    EXPECT_FALSE(api->Erros()[0].contains(QStringLiteral("errada")));

    // A time-out of the connection (the request layer's own error).
    auto& cliente = dynamic_cast<THumanusAPI&>(*api);
    // Replaces the function that performs the request. The session still holds the refused
    // password, yet the expected line names the import route, so the replacement covers the token
    // step too. The route arrives without a leading slash, hence the "%1/%2" in the message.
    cliente.defineRequisicao([](const QString& base, const QString& rota, const QString&, const QString&, const QString&,
                                const QString&, int, QIODevice*, QString&) {
        throw utils::EHTTPConexao(QStringLiteral("Tempo esgotado ao conectar a %1/%2.").arg(base, rota));
    });
    EXPECT_FALSE(api->ImportarMovimento(QStringLiteral("1215"), &movimentos));
    EXPECT_EQ(api->Erros(), QStringList{QStringLiteral("Tempo esgotado ao conectar a %1/Humanus/ImportarMovimento/1/2.")
                                            .arg(web.enderecoBase())});
}

TEST_F(HumanusAPI, DeletionDropsTheImportAndReportsWhatWentWrong)
{
    movimento(QStringLiteral("12345678901"), QStringLiteral("VB01"), 1);
    // Fatal if it fails: without an import in place the deletion checks below would prove nothing.
    ASSERT_TRUE(api->ImportarMovimento(QStringLiteral("1215"), &movimentos));

    EXPECT_TRUE(api->ExcluirMovimento(QStringLiteral("1215")));
    EXPECT_TRUE(api->Erros().isEmpty());
    EXPECT_FALSE(web.importacoesHumanus().contains(QStringLiteral("1215")));
    EXPECT_EQ(web.requisicoes().last().metodo, "DELETE");
    EXPECT_EQ(web.requisicoes().last().rota, u"/Humanus/ExcluirMovimento/1/2");
    EXPECT_EQ(web.requisicoes().last().corpo, "{\"identificacaoProcesso\":\"1215\"}");

    EXPECT_FALSE(api->ExcluirMovimento(QStringLiteral("1215")));  // gone already
    // Unlike an import, a failed deletion gives a heading line followed by the raw answer, not the
    // text taken out of its "error" member.
    EXPECT_EQ(api->Erros(), (QStringList{QStringLiteral("Ocorreram erros na execução:\r"),
                                          QStringLiteral("{\"error\":\"Processo 1215 não encontrado.\"}")}));
    // ... which leaves the payroll as asked: holding nothing of it.
    EXPECT_EQ(api->Desfecho(), TDesfechoHumanus::Aceito);
}

// How the payroll answered, as the integration records it: taken; refused
// (a 500, or a route the service does not know); or lost after the request
// went (the connection cut after reading, no answer within the wait), when
// the import is posted once.
TEST_F(HumanusAPI, TheOutcomeSaysWhatThePayrollMayHold)
{
    using Fim = server::ServidorWeb::FimHumanus;
    // The wait is a static setting that outlives this fixture, hence the reset to 0 at the end.
    // Use EXPECT rather than ASSERT in between, as an early return would leave the short wait to
    // later tests.
    THumanusAPI::DefineEsperaResposta(200);
    const struct {
        const char* nome;
        Fim fim;
        TDesfechoHumanus desfecho;
        bool guarda;  // the stand-in keeps the import
    } casos[] = {
        {"answered", Fim::Responde, TDesfechoHumanus::Aceito, true},
        {"500", Fim::Falha, TDesfechoHumanus::Recusado, false},
        {"cut after reading", Fim::Corta, TDesfechoHumanus::Desconhecido, true},
        {"never answering", Fim::NuncaResponde, TDesfechoHumanus::Desconhecido, true},
    };
    movimento(QStringLiteral("12345678901"), QStringLiteral("VB01"), 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        web.defineFimHumanus(c.fim);
        web.limpaRequisicoes();
        EXPECT_EQ(api->ImportarMovimento(QStringLiteral("1215"), &movimentos), c.desfecho == TDesfechoHumanus::Aceito);
        EXPECT_EQ(api->Desfecho(), c.desfecho);
        int posts = 0;
        // Counts posts to the import route alone, so the token request does not disturb the total.
        // More than one would mean that a lost answer led to a second sending, which could book
        // the movements twice.
        for (const auto& r : web.requisicoes())
            posts += r.metodo == "POST" && r.rota.startsWith(QStringLiteral("/Humanus/ImportarMovimento/"));
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(web.importacoesHumanus().contains(QStringLiteral("1215")), c.guarda);
        // Normal answers must be back before the deletion, which clears process 1215 for the next
        // case. Otherwise the import kept by "answered" would still be there when "500" expects
        // none.
        web.defineFimHumanus(Fim::Responde);
        web.soltaHumanus();
        api->ExcluirMovimento(QStringLiteral("1215"));
    }
    // A route the service does not know is a refusal, never "holds nothing".
    web.defineResposta(QStringLiteral("/Humanus/ExcluirMovimento/1/2"),
                       {404, "application/json; charset=utf-8", "{\"message\":\"Rota não encontrada\"}"});
    EXPECT_FALSE(api->ExcluirMovimento(QStringLiteral("1215")));
    EXPECT_EQ(api->Desfecho(), TDesfechoHumanus::Recusado);
    THumanusAPI::DefineEsperaResposta(0);
}

}  // namespace
