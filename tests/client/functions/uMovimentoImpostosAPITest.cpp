// The tax-movement API client against the web API stand-in: the JSON of the
// transfer objects, the answer and error texts of each failure form (400 with
// MensagemDeErro, 500 in plain text, an empty body, no server), the
// authentication switch, the address's quotes and the exchange log.
#include "client/functions/uMovimentoImpostosAPI.h"

#include "tests/client/functions/ReformaFixture.h"

namespace {

using server::ServidorWeb;

const QByteArray kJson = "application/json; charset=utf-8";
const QString kRota = QStringLiteral("/api/fiscal/tributacao");

class MovimentoImpostosAPI : public teste::Reforma {
protected:
    // The module's call for one part (NCM 87083090, base 84.35).
    QString chama()
    {
        // The tests read some of these back from the request: 9200001 arrives as CodigoCliente and
        // RS as UFCliente. The expected taxes are worked out from the base 84.35, so changing it
        // changes them as well.
        return modulo().ChamaAPICalculoMovimentoImpostos(1, 1, QStringLiteral("P01"), QStringLiteral("P"), QStringLiteral("N"), 77,
                                                         9200001, QStringLiteral("9200002"), 9200002, 1, QStringLiteral("87083090"), 84.35,
                                                         0, 0, 0, 0, 0, 0, QString(), 1, QStringLiteral("RS"),
                                                         QStringLiteral("4314902"), 1);
    }
    // The log's lines without their CR LF. Empty pieces are skipped, so the end of the last line
    // does not count as one more and the sizes checked below are numbers of written lines. A log
    // that does not exist gives an empty list.
    QStringList linhasLog() const
    {
        QFile f(arquivoLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST(MovimentoImpostosJson, TheRequestKeepsItsFieldOrderAndTheAnswerIsReadByName)
{
    TRequest_RetornaMovimentoImpostos req;
    req.Empresa = 1;
    req.Revenda = 2;
    req.OrigemDaTabelaImpostos = QStringLiteral("P");
    req.DataMovimentacao = EncodeDate(2026, 4, 15);
    req.BaseCalculo = 84.35;
    req.Quantidade = 1.5;
    const QString json = req.AsJSON();
    // Compared as text because the member order matters here, which a parsed object would not
    // show. RealizaGravacao and Contato were never set and are still written, as an empty text and
    // a zero; a date carries its time down to the milliseconds.
    EXPECT_TRUE(json.startsWith(QStringLiteral(
        R"({"Empresa":1,"Revenda":2,"OrigemDaTabelaImpostos":"P","RealizaGravacao":"","Contato":0,"DataMovimentacao":"2026-04-15T00:00:00.000","CodigoCliente":0,)")))
        << json.toStdString();
    // Quantidade closes the object, and a float of zero is written as 0.0, not 0.
    EXPECT_TRUE(json.endsWith(QStringLiteral(R"("NBSServico":0.0,"Quantidade":1.5})"))) << json.toStdString();
    // Read into a fresh object, so the values can only have come from the JSON text.
    TRequest_RetornaMovimentoImpostos volta;
    volta.AssignFromJSON(json);
    EXPECT_EQ(volta.DataMovimentacao, EncodeDate(2026, 4, 15));
    EXPECT_EQ(volta.BaseCalculo, 84.35);

    // Numbers may come as text; members left out keep their values.
    TResponse_GeraMovimentoImpostos r;
    // Set beforehand and absent from the JSON below: it must still be 5 afterwards, so reading
    // does not reset the object first.
    r.CstIs = 5;
    // Covers a number sent as text ("200" becomes 200), a text of digits that stays text ("7"),
    // and an unknown member, which is passed over without an error.
    r.AssignFromJSON(QStringLiteral(R"({"CstCbsIbs":"200","ValorCbs":0.76,"EhNullGrupoIs":true,"IdReferenciaCst":"7","Desconhecido":1})"));
    EXPECT_EQ(r.CstCbsIbs, 200);
    EXPECT_EQ(r.ValorCbs, 0.76);
    EXPECT_TRUE(r.EhNullGrupoIs);
    EXPECT_EQ(r.IdReferenciaCst, u"7");
    EXPECT_EQ(r.CstIs, 5);
    // Text is accepted for a number only when it converts; "x" raises instead of leaving a zero
    // behind.
    EXPECT_THROW(r.AssignFromJSON(QStringLiteral(R"({"ValorCbs":"x"})")), EConvertError);
}

TEST(MovimentoImpostosJson, TheErrorTextIsThePortugueseOneInAnyCaseElseTheMessage)
{
    TMovimentoImpostosError e;
    // With no languages filled in yet, the plain message is the answer.
    e.error._message = QStringLiteral("Invalid NCM");
    EXPECT_EQ(e.RetornaMensagemErro(), u"Invalid NCM");
    // The Portuguese entry comes second and in capitals, so neither taking the first entry nor
    // comparing the case exactly would find it.
    e.error.languages = {{QStringLiteral("en-us"), QStringLiteral("Invalid NCM")}, {QStringLiteral("PT-BR"), QStringLiteral("NCM inválido")}};
    EXPECT_EQ(e.RetornaMensagemErro(), u"NCM inválido");
}

TEST_F(MovimentoImpostosAPI, AComputedAnswerComesBackAndOnlyTheDebugFileLogsIt)
{
    ServidorWeb::AliquotasTributacao a;
    a.cbs = 0.9;
    a.ibsEstadual = 0.1;
    web.defineAliquotasTributacao(QStringLiteral("87083090"), a);
    TResponse_GeraMovimentoImpostos r;
    // On success the call returns the answer's JSON as text, which the response object then reads.
    r.AssignFromJSON(chama());
    // 84.35 x 0.9 % = 0.75915, 84.35 x 0.1 % = 0.08435.
    EXPECT_EQ(r.ValorCbs, 0.76);
    EXPECT_EQ(r.ValorIbsEstadual, 0.08);
    // A call that succeeds writes no log while the debug file is absent.
    EXPECT_FALSE(QFile::exists(arquivoLog()));

    const QList<ServidorWeb::Requisicao> pedidos = pedidosTributacao();
    // Stops the test here if the count is wrong, since pedidos[0] is read next.
    ASSERT_EQ(pedidos.size(), 1);
    // No URL_API_ZELT: the web address and its token.
    EXPECT_TRUE(pedidos[0].cabecalho("Authorization").startsWith("Bearer "));
    // The body sent is read back with the same class that writes it, so the check does not depend
    // on the layout of the JSON.
    TRequest_RetornaMovimentoImpostos enviado;
    enviado.AssignFromJSON(QString::fromUtf8(pedidos[0].corpo));
    // The date was not passed in by chama; it is the day of the fixture's clock.
    EXPECT_EQ(enviado.DataMovimentacao, EncodeDate(2026, 4, 15));
    EXPECT_EQ(enviado.UFCliente, u"RS");
    EXPECT_EQ(enviado.CodigoCliente, 9200001);

    // The switch is a file in the current folder, created between the two calls, so the module has
    // to look for it again at the next call.
    ligaDepuracao();
    chama();
    const QStringList linhas = linhasLog();
    // Two entries of two lines each, one for the request and one for the answer. In this mode the
    // Envio line holds a caption and the Erro. line the JSON, so "Erro." does not mean that the
    // call failed.
    ASSERT_EQ(linhas.size(), 4);
    // Fifteen characters: day, month, year, hour, minute and second in fourteen digits, then the
    // blank.
    EXPECT_EQ(linhas[0].left(15), u"15042026103000 ");
    EXPECT_TRUE(linhas[0].endsWith(u" Envio: debugando JSONEnvio:"));
    EXPECT_TRUE(linhas[1].startsWith(u"15042026103000 Erro.: {\"Empresa\":1,"));
    EXPECT_TRUE(linhas[2].endsWith(u" Envio: debugando JSONRetorno:"));
    EXPECT_TRUE(linhas[3].contains(u"\"ValorCbs\":0.76"));
}

TEST_F(MovimentoImpostosAPI, ErrorStatusesBecomeTheAnswerTextAfterTheirBox)
{
    struct Caso {
        const char* nome;
        ServidorWeb::Resposta resposta;
        const char* texto;
    };
    // MensagemDeErro is shown as it is with the status after it; other bodies go inside [Mensagem:
    // ...]. The quoted body is a JSON string whose \r\n are escapes, and the expected text has the
    // real line break. The last case leaves texto empty, which the loop takes as the sign for the
    // exception path.
    const Caso casos[] = {
        {"400 com MensagemDeErro", {400, kJson, R"({"MensagemDeErro":"NCM sem tributação"})"}, "NCM sem tributação. [Erro: 400]"},
        {"500 em texto", {500, "text/plain; charset=utf-8", "Falha interna"}, "[Mensagem: Falha interna] [Erro: 500]"},
        {"500 com aspas", {500, kJson, R"("linha 1\r\nlinha 2")"}, "[Mensagem: linha 1\r\nlinha 2] [Erro: 500]"},
        {"400 sem MensagemDeErro", {400, kJson, R"({"erro":"x"})"}, ""},
    };
    for (const Caso& c : casos) {
        web.defineRespostaTributacao(c.resposta, 1);
        const QString texto = QString::fromUtf8(c.texto);
        if (texto.isEmpty()) {
            // Nothing to show but the log: the empty answer's own error.
            dialogos.expectMessage(QStringLiteral("[Erro 3800]"), mrOk);
            EXPECT_THROW(chama(), Exception) << c.nome;
        } else {
            // The box opens inside chama, so its answer has to be scripted before the call. The
            // same text is then the return value: for these errors the caller gets a message where
            // it would otherwise get JSON.
            dialogos.expectMessage(texto, mrOk);
            EXPECT_EQ(chama(), texto) << c.nome;
        }
    }
    // Each failure is one entry of the log, the body as the sent text.
    const QStringList linhas = linhasLog();
    // Four failures of two lines make eight, plus the one line from the break inside the quoted
    // answer.
    ASSERT_EQ(linhas.size(), 9);  // the quoted answer's line break makes a line of its own
    EXPECT_TRUE(linhas[0].contains(u" Envio: {\"Empresa\":1,"));
    // The log keeps the body as received, not the text made for the box.
    EXPECT_TRUE(linhas[1].endsWith(u" Erro.: {\"MensagemDeErro\":\"NCM sem tributação\"}"));
    EXPECT_TRUE(linhas[3].endsWith(u" Erro.: Falha interna"));
}

TEST_F(MovimentoImpostosAPI, AnEmptyAnswerShowsErro3800AndRaisesErro3801WithTheLog)
{
    web.defineRespostaTributacao({200, kJson, QByteArray()});
    // The box joins both messages with nothing between them, while the exception below carries the
    // 3801 part alone. The two blanks in "Cálculo  dos" belong to the text and have to stay for it
    // to match.
    dialogos.expectMessage(QStringLiteral("[Erro 3800] Não foi possível localizar os dados para calcular os Impostos CBS / IBS / IS - entre "
                                          "em contato com o suporte.[Erro 3801] Problemas no recebimento da resposta do retorno do "
                                          "Cálculo  dos impostos CBS / IBS/ IS! Para mais detalhes, veja no arquivo de log: ") +
                               modulo().RetornaFileLogImpostos(),
                           mrOk);
    try {
        chama();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("[Erro 3801] Problemas no recebimento da resposta do retorno do Cálculo  dos impostos CBS / "
                                            "IBS/ IS! Para mais detalhes, veja no arquivo de log: ") +
                                 modulo().RetornaFileLogImpostos());
    }
    // The path handed to the user has a backslash before the name, and the date in the name comes
    // from the module's clock.
    EXPECT_TRUE(modulo().RetornaFileLogImpostos().endsWith(u"\\LogMovImposto-15042026.txt"));
}

TEST_F(MovimentoImpostosAPI, AnUnreachableApiShowsErro3802AndAbortsSilently)
{
    apl.SetURL_API_ZELT(QStringLiteral("http://127.0.0.1:%1").arg(teste::PortaFechada()));
    dialogos.expectMessage(QStringLiteral("[Erro 3802] Erro ao encontrar API BuscaCalcularMovimentoImpostos da ROTA=/api/fiscal/tributacao : "
                                          "ZeltDMS Web desatualizado ou parado.\r Erro ao encontrar API"),
                           mrOk);
    // EAbort, because the box has already told the user what happened; the caller is stopped
    // without a second message.
    EXPECT_THROW(chama(), EAbort);
    const QStringList linhas = linhasLog();
    // The failed attempt still leaves one entry of two lines, with the request that could not be
    // delivered in the first.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].contains(u" Envio: {\"Empresa\":1,"));
}

TEST_F(MovimentoImpostosAPI, AnOwnAddressGoesWithoutTokenUnlessAskedAndLosesItsQuotes)
{
    struct Caso {
        bool autentica;
        bool token;
    };
    for (const Caso c : {Caso{false, false}, Caso{true, true}}) {
        // Without this the second round would count the first round's request too.
        web.limpaRequisicoes();
        // Only the web address takes a token; an own address is the same server here.
        apl.SetURL_API_ZELT(c.autentica ? web.enderecoBase() : QStringLiteral("http://127.0.0.1:'%1\"").arg(web.porta()));
        apl.SetAutenticaZeltDMS(c.autentica);
        chama();
        const QList<ServidorWeb::Requisicao> pedidos = pedidosTributacao();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].temCabecalho("Authorization"), c.token) << c.autentica;
    }
}

TEST_F(MovimentoImpostosAPI, TheLogIsAppendedLeavingEarlierBytesAsTheyWere)
{
    // Bytes a rewrite through a text list would change: a lone line feed and
    // a Windows-1252 letter.
    const QByteArray antes = "01012026000000 Envio: x\nmeio\xe9 sem quebra";
    {
        // The inner block closes the file, which puts the bytes on the disk before the module
        // opens the same log.
        QFile f(arquivoLog());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antes);
    }
    web.defineRespostaTributacao({500, "text/plain", "fora"}, 1);
    dialogos.expectMessage(QStringLiteral("[Mensagem: fora] [Erro: 500]"), mrOk);
    chama();
    const QByteArray depois = testsupport::readFile(arquivoLog());
    // Compared as raw bytes from the start of the file: the old content must stand unchanged in
    // front, even though its last line has no end.
    EXPECT_TRUE(depois.startsWith(antes));
    EXPECT_TRUE(depois.endsWith(" Erro.: fora\r\n"));
}

}  // namespace
