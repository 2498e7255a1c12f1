// Double taxation of parts against both stand-ins on the demo database: the
// web client's routes and failures (error files, log lines, the warning only
// for failures without an HTTP status), the entry balances taken by invoice
// items and workshop orders (the link and its balance stored together, also
// when the balance step fails or a colleague acts at that moment), budgets
// that only hold an entry, and the cash desk's closing that gives the held
// quantities back.
//
// Demo entries of part 9100001: invoice 9100001 (older, quantity 5, balance 2)
// and 9100002 (newer, 10 and 10); part 9100002: invoice 9100002 item 2
// (4, used up). Attendance 9100030 of 15/04/2026 holds 1.5 of the older
// entry and 2 of the used-up one at cash desk 7.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <sqlite3.h>

#include "client/functions/uBitributacaoClasses.h"
#include "client/functions/uBitributacaoMetodos.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/os/Browser.h"
#include "platform/os/Paths.h"
#include "server/core/Session.h"
#include "server/web/ServidorWeb.h"
#include <nlohmann/json.hpp>

namespace teste {
namespace {

using server::ServidorWeb;

// Fixture for these tests: it joins the database set-up of FuncoesGerais with a local web server
// working on the same database, and gives each test a temporary folder of its own for the log and
// the error files. The helpers below read results back from the tables and files themselves, so a
// test checks what was stored and not just what a call answered.
class Bitributacao : public FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // A fatal failure here leaves SetUp at once and GoogleTest then skips the test body, so no
        // test runs against a web server that did not get a port.
        ASSERT_NE(web.escuta(), 0);
        // Entries opened through the web routes land in the database that saldo() and conta()
        // query, so a test can call a route and then check the tables.
        web.defineBancoBitributacao(banco);
        // The web API is called without signing in (URL_API_ZELT set, no authentication).
        apl.SetURL_API_ZELT(web.enderecoBase());
        apl.SetAutenticaZeltDMS(false);
        // log() and arquivosErro() look below this folder. It is new for each test, which is why
        // exact counts of error files hold.
        os::setTempRoot(temp.path());
        // The current directory belongs to the whole process, so the earlier one is kept before it
        // is changed and TearDown can put it back.
        anterior = QDir::currentPath();
        QDir::setCurrent(temp.path());
    }
    void TearDown() override
    {
        // Both settings outlive the fixture object. Left as they are, they would keep pointing
        // into this test's folder when the next test starts.
        QDir::setCurrent(anterior);
        os::setTempRoot(QString());
        FuncoesGerais::TearDown();
    }

    // The balance of the entry of an invoice item.
    double saldo(int nota, int ordem)
    {
        // Series, transaction type and counter are not in the filter, so invoice number and item
        // order must be enough to single out one entry. Quantities in these tests are multiples of
        // 0.25, which a double holds exactly, so comparing with EXPECT_EQ is sound.
        const server::QueryResult r = roda(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES where EMPRESA = 1 and "
                                                          "REVENDA = 1 and NUMERO_NOTA_FISCAL = %1 and ORDEM_ITEM_NF = %2")
                                               .arg(nota)
                                               .arg(ordem));
        // -1 stands for "no such entry"; it cannot be mistaken for a used-up one, which gives 0.
        return r.rows.isEmpty() ? -1 : r.rows.first().value(0).toDouble();
    }
    // The argument is pasted after "from", so it may be a bare table name or a table with its
    // where clause. The value() calls turn a result without rows into 0 instead of reading out of
    // range.
    int conta(const QString& tabelaEFiltro) { return roda(QStringLiteral("select count(*) from ") + tabelaEFiltro).rows.value(0).value(0).toInt(); }
    QStringList log()
    {
        // The file is read anew on each call, so lines written since the last look are seen. A log
        // not yet created gives an empty list.
        QFile f(QDir(temp.path()).filePath(QStringLiteral("LogProcessoBitributacao.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Bytes are taken as Latin-1, which is what lets accented text such as "Código" match. The
        // split is at the line feed alone, so a carriage return may remain at a line's end;
        // compare with contains, not equality.
        return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool logTem(const QString& trecho)
    {
        // The search goes line by line, so the text looked for must not span two lines. The log
        // grows during a test: a line from an earlier step of the same test also matches.
        for (const QString& l : log())
            if (l.contains(trecho))
                return true;
        return false;
    }
    QStringList arquivosErro()
    {
        // A folder that does not exist yet gives an empty list, so "no error file" needs no
        // special case.
        return QDir(QDir(temp.path()).filePath(QStringLiteral("BitributacaoErrors"))).entryList(QDir::Files);
    }
    QString arquivoErro(const QString& nome)
    {
        // Opened without text mode, so the CR LF pairs stay in the result and the expected text
        // has to contain them.
        QFile f(QDir(temp.path()).filePath(QStringLiteral("BitributacaoErrors/") + nome));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }
    static TNFRequest_Bitrib_Oficina oficina(const char* tipo, int documento, int contato)
    {
        TNFRequest_Bitrib_Oficina r;
        r.Empresa = 1;
        r.Revenda = 1;
        r.Contato = contato;
        r.NroDocumento = documento;
        r.NroSolicitacao = 1;
        r.NroLancamento = 1;
        r.TipoAtendimento = QString::fromLatin1(tipo);
        return r;
    }
    // Sale request in which only the counter varies. Tests pass the same number as the item's
    // order, so two different numbers give two different sold items and equal numbers provoke a
    // repeated link.
    static TNFRequest_bitributacao venda(int ordem)
    {
        TNFRequest_bitributacao r;
        r.Empresa = 1;
        r.Revenda = 1;
        r.NumeroNotaFiscal = 555;
        r.SerieNotaFiscal = QStringLiteral("1");
        r.TipoTransacao = QStringLiteral("P01");
        r.Contador = ordem;
        return r;
    }

    // The two recordings that take a balance, both of part 9100001 with 5
    // asked: item 1 of invoice 555, and line 1 of workshop order 9100040.
    // Each ties the older entry (invoice 9100001 item 1, balance 2).
    enum class Registro { ItemNota, LinhaOS };
    // Returns the quantity the tied entry gave, 2 of the 5 asked with the demo balance, and lets
    // an Exception through. The module is a parameter so that the recording can also be made from
    // a second workstation.
    static double registra(TdmFuncoesGerais& modulo, Registro r)
    {
        // The last argument is the option. Empty means link and subtract; "E", used in other
        // tests, links without touching the balance.
        if (r == Registro::ItemNota)
            return modulo.GravaFatMovimentoItemReferencia(venda(1), 9100001, 1, 5, nullptr, QString(), QString());
        TNFRequest_Bitrib_Oficina os = oficina("O", 9100040, 9100041);
        return modulo.GravaOficinaMaisTrib(os, 9100001, 5);
    }
    // The two link tables name the entry's invoice column differently. The count covers the links
    // of whatever document, so tests that loop over both recordings empty the tables first.
    int vinculosEntradaAntiga(Registro r)
    {
        return conta(r == Registro::ItemNota ? QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA where REF_NUMERO_NOTA_FISCAL = 9100001")
                                             : QStringLiteral("OFI_PECA_OS_MAISTRIB where NUMERO_NOTA_FISCAL_E = 9100001"));
    }
    static const char* nome(Registro r) { return r == Registro::ItemNota ? "invoice item" : "workshop line"; }
    // The message of a recording that must fail (empty when it did not).
    static QString falha(const std::function<void()>& acao)
    {
        // Only Exception is caught; another type goes on to GoogleTest, which reports it. When
        // nothing is thrown the failure is recorded without stopping, and the empty text returned
        // then fails confereMensagem as well.
        try {
            acao();
        } catch (const Exception& e) {
            return e.Message;
        }
        ADD_FAILURE() << "the recording should have failed";
        return QString();
    }
    // What the user reads: it says nothing was stored, and no line is the engine's.
    static void confereMensagem(const QString& mensagem)
    {
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("A peça não foi vinculada à nota de entrada: nada foi gravado")))
            << mensagem.toStdString();
        // Checked line by line, so an engine message placed below a proper first line is found
        // too.
        for (const QString& linha : mensagem.split(u'\n'))
            EXPECT_FALSE(data::isEngineText(linha)) << linha.toStdString();
    }

    // A second workstation on the same server, the process's own while it lives.
    struct OutroPosto {
        // Declaration order matters: the connection is built with the address of apl, and the
        // modules with both. Destruction runs in reverse, so the modules go first and apl last.
        TAplicacao apl;
        TdmConexao conexao{&apl};
        std::unique_ptr<TdmGeral> geral;
        std::unique_ptr<TdmFuncoesGerais> funcoes;
        // These initialisers run before the constructor's body, so they hold the globals as they
        // were before the body replaces them.
        TAplicacao* aplicacaoAntes = Aplicacao;
        TdmConexao* conexaoAntes = dmConexao;
        TdmGeral* geralAntes = dmGeral;
        TdmFuncoesGerais* funcoesAntes = dmFuncoesGerais;

        explicit OutroPosto(quint16 porta)
        {
            // The second workstation logs on to the given port with its own connection. Dropping
            // that connection therefore leaves the fixture's connection usable for the retry.
            ConectaDireto(apl, conexao, porta);
            apl.SetEmpresa(1);
            apl.SetRevenda(1);
            // Each global is switched as soon as its object exists, so code reaching for
            // Aplicacao, dmConexao or dmGeral while the next module is built finds this
            // workstation and not the fixture's.
            Aplicacao = &apl;
            dmConexao = &conexao;
            geral = std::make_unique<TdmGeral>(&conexao, &apl);
            dmGeral = geral.get();
            funcoes = std::make_unique<TdmFuncoesGerais>(&conexao, &apl);
            dmFuncoesGerais = funcoes.get();
        }
        ~OutroPosto()
        {
            // The destructor's body runs before the members are destroyed, so the globals are back
            // on the fixture's objects before those of this workstation disappear.
            dmFuncoesGerais = funcoesAntes;
            dmGeral = geralAntes;
            dmConexao = conexaoAntes;
            Aplicacao = aplicacaoAntes;
        }
    };

    // The server's balance step of the next recording never answers: the
    // connection drops before the balance is touched.
    void derrubaNaBaixaDoSaldo()
    {
        *passoServidor = [](server::Session& sessao, const QString& metodo) {
            // The hook is told the name of each server step it is called for. Steps other than the
            // balance step pass untouched, so the link is written normally and the loss falls
            // between link and balance.
            if (metodo != u"SubtraiQuantidadePecPecaDuasTributacoes")
                return;
            // Dropping the connection keeps the client from getting an answer, and the throw keeps
            // the balance step itself from running. The hook stays installed until a test sets
            // *passoServidor to nullptr.
            sessao.dropConnection();
            throw server::EServerError(QStringLiteral("sem resposta"));
        };
    }

    ServidorWeb web;
    testsupport::TempDir temp;
    // Directory that was current before SetUp, for TearDown to return to.
    QString anterior;
};

// ---- web client -------------------------------------------------------------------

TEST_F(Bitributacao, ErrorStatusLeavesAnErrorFileAndTheLogButNoDialog)
{
    // The body is a JSON string, quotes included. The expected message is Falha without them, so
    // the client has to decode the body and not copy it.
    web.defineResposta(QStringLiteral("/Pecas/PecPecaDuasTributacoes/ExcluiNotaEntrada"),
                       {500, "application/json; charset=utf-8", "\"Falha\""});
    TBitributacaoMetodos metodos;
    const QString corpo = QStringLiteral(R"({"Empresa":1})");
    // The text returned is "Código Erro:", then the code 500, the message and a closing brace,
    // with no separator between code and message and no opening brace. The test fixes it exactly
    // in that form.
    EXPECT_EQ(metodos.ExclusaoNotaEntrada(corpo), QStringLiteral("Código Erro:500Falha}"));
    EXPECT_EQ(metodos.Error->error.code, QStringLiteral("500"));
    EXPECT_EQ(metodos.Error->error._message, QStringLiteral("Falha"));
    const QStringList arquivos = arquivosErro();
    // Fatal, because the next lines index the first file.
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(arquivos[0].startsWith(QStringLiteral("Bitributacao-"))) << arquivos[0].toStdString();
    EXPECT_EQ(arquivoErro(arquivos[0]), QStringLiteral("Envio: {\"Empresa\":1}\r\nErro: Falha\r\n"));
    EXPECT_TRUE(logTem(QStringLiteral(" : Erro do retorno do Envio JSON Exception 1:Código Erro:500Falha}")));
    // A failure that carries an HTTP status is logged as "Exception 1" and raises no dialog; the
    // one without a status is "Exception 2" and does, as the next test shows.
    EXPECT_TRUE(dialogos.asked().isEmpty());
    // Each failure has a file of its own.
    metodos.ExclusaoNotaEntrada(corpo);
    // The second call has the same body and follows at once, so the file name must differ by
    // something other than the request or a coarse clock time.
    EXPECT_EQ(arquivosErro().size(), 2);
}

TEST_F(Bitributacao, FailuresWithoutAnHttpStatusAlsoWarnTheUser)
{
    // The first case has status 200 but a body that is no JSON, so a good status alone does not
    // make a success. The second gets no answer at all. Its expected fragment is empty, which
    // matches whatever text the network layer gives. It must come last, since it leaves
    // URL_API_ZELT pointing at the dead address.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        const char* mensagem;
    } casos[] = {
        {"answer that is not JSON", [this] {
             web.defineResposta(QStringLiteral("/Pecas/PecPecaDuasTributacoes/CancelaNotaPecPecaDuasTributacoes"),
                                  {200, "text/plain", "ok"});
         }, "JSON"},
        {"refused connection", [this] { apl.SetURL_API_ZELT(QStringLiteral("http://127.0.0.1:1")); }, ""},
    };
    for (const Caso& c : casos) {
        c.prepara();
        // The dialog has to be announced before the call, because it opens during it.
        dialogos.expectMessage(QStringLiteral("Informação da BITRIBUTAÇÃO não foi gravada\r\nPossível causa - acesso ao ZELT DMS WEB"),
                               mrOk);
        TBitributacaoMetodos metodos;
        const QString resposta = metodos.CancelaNotaPecPecaDuasTributacoes(QStringLiteral("{}"));
        EXPECT_TRUE(resposta.startsWith(QStringLiteral("Código Erro:"))) << c.nome;
        EXPECT_TRUE(resposta.endsWith(u'}')) << c.nome;
        EXPECT_TRUE(metodos.Error->error._message.contains(QString::fromLatin1(c.mensagem))) << c.nome;
        // An empty code is what marks a failure without an HTTP status.
        EXPECT_TRUE(metodos.Error->error.code.isEmpty()) << c.nome;
        EXPECT_TRUE(logTem(QStringLiteral("Erro do retorno do Envio JSON Exception 2:Código Erro:"))) << c.nome;
    }
    // Two cases, one file each: warning the user does not replace the error file.
    EXPECT_EQ(arquivosErro().size(), 2);
}

// The log line depends on "Codigo" in the answer: 0 is logged as OK, while a missing member must
// not be read as 0. Reprocessing answers with an array and is judged by its first element, so an
// empty array is "não OK". The last part covers signing in.
TEST_F(Bitributacao, AnswersAreLoggedByTheirCode)
{
    TBitributacaoMetodos metodos;
    metodos.SelecionaNotaBiTributacoesPendetes(QStringLiteral("{}"));
    EXPECT_TRUE(logTem(QStringLiteral("Retorno OK Nenhuma nota pendente.")));
    // Reprocessing: an array whose first answer is "Codigo" 0 followed by another member.
    EXPECT_TRUE(metodos.ReprocessaNotasPendentes(QStringLiteral("{}")).startsWith(QStringLiteral("[{\"Codigo\":0,")));
    EXPECT_TRUE(logTem(QStringLiteral("ReprocessaNotasPendentes Retorno OK [{\"Codigo\":0,")));
    web.defineResposta(QStringLiteral("/Pecas/PecPecaDuasTributacoes/ReprocessaNotasPendentes"), {200, "application/json", "[]"});
    metodos.ReprocessaNotasPendentes(QStringLiteral("{}"));
    EXPECT_TRUE(logTem(QStringLiteral("ReprocessaNotasPendentes Retorno não OK []")));
    // An answer without "Codigo" counts as an error answer.
    web.defineResposta(QStringLiteral("/Pecas/PecPecaDuasTributacoes/SelecionaNotaBiTributacoesPendetes"),
                       {200, "application/json", R"({"Mensagem":"x"})"});
    metodos.SelecionaNotaBiTributacoesPendetes(QStringLiteral("{}"));
    EXPECT_TRUE(logTem(QStringLiteral("Retorno com Erro : {\"Mensagem\":\"x\"}")));
    // Sent without a token: the address is URL_API_ZELT and authentication is off.
    for (const ServidorWeb::Requisicao& r : web.requisicoes())
        EXPECT_FALSE(r.temCabecalho("Authorization")) << r.rota.toStdString();

    // Without URL_API_ZELT the call always signs in, at APIZeltDMS.
    apl.SetURL_API_ZELT(QString());
    // AutenticaZeltDMS is still false from SetUp. The empty URL_API_ZELT alone makes the client
    // sign in.
    apl.SetAPIZeltDMS(web.enderecoBase());
    apl.SetLoginUsuario(QStringLiteral("zelt"));
    apl.SetsPbSenhaUsuario(QStringLiteral("zelt"));
    // Cleared so that the count below covers just the sign-in and the call.
    web.limpaRequisicoes();
    web.defineResposta(QStringLiteral("/Pecas/PecPecaDuasTributacoes/SelecionaNotaBiTributacoesPendetes"),
                       {200, "application/json", R"({"Codigo":0,"Mensagem":"assinada"})"});
    metodos.SelecionaNotaBiTributacoesPendetes(QStringLiteral("{}"));
    // Order matters: /token first, then the call carrying what it returned as Authorization. The
    // check is fatal because both requests are indexed.
    ASSERT_EQ(web.requisicoes().size(), 2);
    EXPECT_EQ(web.requisicoes()[0].rota, QStringLiteral("/token"));
    EXPECT_TRUE(web.requisicoes()[1].temCabecalho("Authorization"));
    EXPECT_TRUE(logTem(QStringLiteral("Retorno OK assinada")));
}

TEST_F(Bitributacao, ErrorMessageTakesTheLastPortugueseDescription)
{
    // Language codes are compared without regard to case and a later Portuguese entry replaces an
    // earlier one. That holds for an empty text too: "texto" followed by an empty one leaves
    // nothing, so the general message "geral" is used. Other languages and an empty list also end
    // at "geral".
    struct Caso {
        QList<TBitributacaoLanguage> linguas;
        const char* esperado;
    } casos[] = {
        {{{QStringLiteral("PT-BR"), QStringLiteral("primeira")}, {QStringLiteral("pt-br"), QStringLiteral("segunda")}}, "segunda"},
        {{{QStringLiteral("en-us"), QStringLiteral("english")}}, "geral"},
        {{{QStringLiteral("pt-BR"), QStringLiteral("texto")}, {QStringLiteral("pt-br"), QString()}}, "geral"},
        {{}, "geral"},
    };
    for (const Caso& c : casos) {
        TBitributacaoError e;
        e.error._message = QStringLiteral("geral");
        e.error.languages = c.linguas;
        EXPECT_EQ(e.RetornaMensagemErro(), QString::fromLatin1(c.esperado));
    }
}

TEST_F(Bitributacao, ExternalQueryOpensTheBrowserSignedInWithTheFilters)
{
    QString programa;
    QStringList argumentos;
    // The replacement launcher keeps what it is given and reports success, so no browser is
    // started.
    os::setBrowserLauncher([&](const QString& p, const QStringList& a, qint64*) {
        programa = p;
        argumentos = a;
        return true;
    });
    apl.SetURLZeltDMS(QStringLiteral("http://web/ZeltDMSPrincipal"));
    apl.SetLoginUsuario(QStringLiteral("ana"));
    TFiltrosConsultaMovimentoBiTributacao filtros(1, 2);
    filtros.ItemEstoque = 9100001;
    TBitributacaoMetodos().AbreTelaExternaConsultaMovimentoBiTributacao(filtros);
    // Removed before the first fatal check. The lambda refers to local variables, and an ASSERT
    // that leaves the test early would otherwise keep it installed after they are gone.
    os::setBrowserLauncher(nullptr);
    ASSERT_EQ(argumentos.size(), 1);
    const QString prefixo = QStringLiteral("--app=http://web/ZeltDMSPrincipal/#/externallogin?token=");
    ASSERT_TRUE(argumentos[0].startsWith(prefixo));
    // The token is Base64 text over a JSON object and can be broken into lines; the CR LF pairs
    // are taken out before decoding.
    const QByteArray token = QByteArray::fromBase64(argumentos[0].mid(prefixo.size()).remove(QStringLiteral("\r\n")).toLatin1());
    const QJsonObject dados = QJsonDocument::fromJson(token).object();
    EXPECT_EQ(dados.value(QStringLiteral("pathFrontend")).toString(), QStringLiteral("consulta-bi-tributacao"));
    EXPECT_EQ(dados.value(QStringLiteral("user")).toObject().value(QStringLiteral("login")).toString(), QStringLiteral("ana"));
    const QJsonObject data = dados.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("Revenda")).toInt(), 2);
    EXPECT_EQ(data.value(QStringLiteral("ItemEstoque")).toInt(), 9100001);
    // The test did not set an invoice number. A filter left alone travels as -1 and not as 0 or a
    // missing member.
    EXPECT_EQ(data.value(QStringLiteral("NumeroNotaFiscal")).toInt(), -1);
}

// ---- invoices ---------------------------------------------------------------------

TEST_F(Bitributacao, InvoiceGoesWithTheKindOfServiceOfItsTransaction)
{
    // A01 is added with subtype A so that one case gives a kind other than "P" and "O". XYZ gets
    // no row here and is expected to go as "P", like the sale P01.
    Sql(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) "
                       "values ('A01', 'S', 'A', 'S')"));
    struct Caso {
        const char *tipo, *atendimento;
    } casos[] = {{"XYZ", "P"}, {"A01", "A"}, {"O01", "O"}, {"P01", "P"}};
    for (const Caso& c : casos) {
        // Cleared for each case, so request 0 below is the one this case sent.
        web.limpaRequisicoes();
        // Invoices that do not exist: the stand-in refuses them with a message.
        dialogos.expectMessage(QStringLiteral("Ocorreu algum erro na inclusão da tabela da BiTributação!\r\nVeja detalhes no arquivo "
                                              "de log: C:\\Temp\\LogProcessoBitributacao.txt - \r\nNota fiscal 77"),
                               mrOk);
        // The server refuses invoice 77, but the request was recorded on arrival, so what the
        // client sent can still be examined.
        modulo().ChamaGravaNotaPecPecaDuasTributacoes(1, 1, 77, QStringLiteral("1"), QString::fromLatin1(c.tipo), 3);
        ASSERT_EQ(web.requisicoes().size(), 1);
        const QJsonObject enviado = QJsonDocument::fromJson(web.requisicoes()[0].corpo).object();
        EXPECT_EQ(enviado.value(QStringLiteral("TipoAtendimento")).toString(), QString::fromLatin1(c.atendimento)) << c.tipo;
        EXPECT_EQ(enviado.value(QStringLiteral("NumeroNotaFiscal")).toInt(), 77);
    }
    EXPECT_TRUE(logTem(QStringLiteral("Inicio Inserção BiTributação - Nota : 77 Série: 1 Tipo Transação : P01 Contador: 3")));
    EXPECT_TRUE(logTem(QStringLiteral("JSON Envio:{\"Empresa\":1,\"Revenda\":1,\"NumeroNotaFiscal\":77,")));
}

TEST_F(Bitributacao, RecordedEntryInvoiceOpensEntriesWithItsQuantities)
{
    modulo().ChamaGravaNotaPecPecaDuasTributacoes(1, 1, 9100003, QStringLiteral("1"), QStringLiteral("D02"), 1);
    // One entry is opened per invoice item, with the full quantity as its balance: 6 for item 1
    // and 3 for item 2. If none had been opened, saldo() would give -1.
    EXPECT_EQ(saldo(9100003, 1), 6.0);
    EXPECT_EQ(saldo(9100003, 2), 3.0);
    // Recording it again opens nothing twice.
    modulo().ChamaGravaNotaPecPecaDuasTributacoes(1, 1, 9100003, QStringLiteral("1"), QStringLiteral("D02"), 1);
    // Still two rows, one per item, and not four.
    EXPECT_EQ(conta(QStringLiteral("PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = 9100003")), 2);
    // Part 9100001 now has three open entries, oldest first.
    const std::unique_ptr<TClientDataSet> abertas = modulo().BuscaQtdDisponivel_PecPecaDuasTributacoes(1, 1, 9100001);
    QList<int> notas;
    for (abertas->First(); !abertas->Eof(); abertas->Next())
        notas << abertas->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL")).AsInteger();
    EXPECT_EQ(notas, (QList<int>{9100001, 9100002, 9100003}));
    // The loop has run to Eof, which leaves the last record current, so this reads the public code
    // from the row of invoice 9100003.
    EXPECT_EQ(abertas->FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB")).AsString(), QStringLiteral("BT-0001"));
}

// Three stages on a newly recorded invoice: unused, it may be cancelled; with one unit taken, the
// query, the deletion and the cancellation are all refused and name the item used; once the unit
// is back, the deletion goes through.
TEST_F(Bitributacao, UsedEntriesKeepTheirInvoiceFromBeingCancelledOrDeleted)
{
    modulo().ChamaGravaNotaPecPecaDuasTributacoes(1, 1, 9100003, QStringLiteral("1"), QStringLiteral("D02"), 1);
    TNFRequest_bitributacao nota;
    nota.Empresa = 1;
    nota.Revenda = 1;
    nota.NumeroNotaFiscal = 9100003;
    nota.SerieNotaFiscal = QStringLiteral("1");
    nota.TipoTransacao = QStringLiteral("D02");
    nota.Contador = 1;
    const QString json = utils::json::texto(nota.ToJson());
    TBitributacaoMetodos metodos;
    TRetornoBitributacao livre;
    livre.FromJsonText(metodos.PermiteCancelarExcluirNotaPecPecaDuasTributacoes(json));
    EXPECT_TRUE(livre.PermiteCancelarExcluirNota);

    // Takes 1 of the 6 of item 1, part 9100002, which leaves the 5 expected in the answers below.
    metodos.SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 9100003, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100002, 1, 1);
    // The three calls run in this order while the list is built, before the first pass of the
    // loop. Each refusal must therefore leave the entries as they were, or the answers after it
    // would differ.
    for (const QString& resposta : {metodos.PermiteCancelarExcluirNotaPecPecaDuasTributacoes(json), metodos.ExclusaoNotaEntrada(json),
                                    metodos.CancelaNotaPecPecaDuasTributacoes(json)}) {
        TRetornoBitributacao usada;
        usada.FromJsonText(resposta);
        EXPECT_EQ(usada.Codigo, 1);
        EXPECT_FALSE(usada.PermiteCancelarExcluirNota);
        ASSERT_EQ(usada.ItensComMovimentacao.size(), 1);
        EXPECT_EQ(usada.ItensComMovimentacao[0].QuantidadeSaldo, 5.0);
        EXPECT_EQ(usada.ItensComMovimentacao[0].ItemEstoquePublico, QStringLiteral("BT-0002"));
    }
    // Both items keep their row and their status after the refused deletion and cancellation,
    // including item 2, which had not been used.
    EXPECT_EQ(conta(QStringLiteral("PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = 9100003 and STATUS = 'F'")), 2);

    // Balance 5 + 1 is 6 again, the entry's full quantity, so it no longer counts as used.
    metodos.SomaQuantidadePecPecaDuasTributacoes(1, 1, 9100003, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100002, 1, 1);
    TRetornoBitributacao excluida;
    excluida.FromJsonText(metodos.ExclusaoNotaEntrada(json));
    EXPECT_EQ(excluida.Codigo, 0);
    EXPECT_EQ(conta(QStringLiteral("PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = 9100003")), 0);
}

TEST_F(Bitributacao, SoldItemTakesTheOldestBalance)
{
    // The result is the quantity the entry gave. With 5 asked and a balance of 2 it is 2, the
    // older entry goes to 0 and the newer one stays at 10: one call ties one entry and does not
    // spread the remaining 3. 100000 is no quantity but the sign that the part has no open entry.
    // Option "E" answers the 1.5 asked, writes the link and leaves the balance at 2.
    struct Caso {
        const char* nome;
        int item;
        double pedida;
        const char* opcao;
        double esperado, saldoAntigo;
        int vinculos;
    } casos[] = {
        {"no open entry", 9100002, 5, "", 100000, 2, 0},
        {"balance 2 of 5 asked", 9100001, 5, "", 2, 0, 1},
        {"option E links without subtracting", 9100001, 1.5, "E", 1.5, 2, 1},
    };
    int ordem = 0;
    for (const Caso& c : casos) {
        // The cases share one database, so balance and links are put back before each; the
        // expected values assume 2 and no links.
        Sql(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 2 where NUMERO_NOTA_FISCAL = 9100001; "
                           "delete from FAT_MOVIMENTO_ITEM_REFERENCIA"));
        // A new counter and item order per case, so that no case meets the key of an earlier sold
        // item.
        ++ordem;
        EXPECT_EQ(modulo().GravaFatMovimentoItemReferencia(venda(ordem), c.item, ordem, c.pedida, nullptr, QString(),
                                                           QString::fromLatin1(c.opcao)),
                  c.esperado)
            << c.nome;
        EXPECT_EQ(saldo(9100001, 1), c.saldoAntigo) << c.nome;
        EXPECT_EQ(saldo(9100002, 1), 10.0) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA where REF_NUMERO_NOTA_FISCAL = 9100001")), c.vinculos) << c.nome;
    }
    EXPECT_TRUE(logTem(QStringLiteral("Nao localizamos nota de entrada do item : 9100002")));
    EXPECT_TRUE(logTem(QStringLiteral("SQL inclusão na FAT_MOVIMENTO_ITEM_REFERENCIA : INSERT INTO FAT_MOVIMENTO_ITEM_REFERENCIA(")));
}

TEST_F(Bitributacao, RefusedLinkOrFailedQueryStopsWithTheServersMessage)
{
    // The same sold item linked twice to the same entry: the key refuses it.
    EXPECT_EQ(modulo().GravaFatMovimentoItemReferencia(venda(1), 9100001, 1, 1, nullptr, QString(), QStringLiteral("E")), 1.0);
    EXPECT_THROW(modulo().GravaFatMovimentoItemReferencia(venda(1), 9100001, 1, 1, nullptr, QString(), QString()), Exception);
    // The refused attempt had the empty option and would have taken 1. A balance of 2 shows that
    // nothing stays subtracted when the link is refused.
    EXPECT_EQ(saldo(9100001, 1), 2.0);

    // A source query that fails is not "no entry" (100000).
    EXPECT_THROW(modulo().GravaFatMovimentoItemReferencia(venda(2), 9100001, 2, 1, nullptr,
                                                          QStringLiteral("select * from TABELA_QUE_NAO_EXISTE"), QString()),
                 Exception);
    // Renaming the parts table makes the built-in lookup of entries fail. The failure must surface
    // as an Exception, because an answer of 100000 would tell the caller that the part has no
    // entry.
    Sql(QStringLiteral("ALTER TABLE PEC_ITEM_ESTOQUE RENAME TO PEC_ITEM_ESTOQUE_X"));
    EXPECT_THROW(modulo().BuscaQtdDisponivel_PecPecaDuasTributacoes(1, 1, 9100001), Exception);
    EXPECT_THROW(modulo().GravaFatMovimentoItemReferencia(venda(3), 9100001, 3, 1, nullptr, QString(), QString()), Exception);
    Sql(QStringLiteral("ALTER TABLE PEC_ITEM_ESTOQUE_X RENAME TO PEC_ITEM_ESTOQUE"));
    // The single link is the one written first; none of the failed calls left another.
    EXPECT_EQ(conta(QStringLiteral("FAT_MOVIMENTO_ITEM_REFERENCIA")), 1);
}

// ---- workshop orders and budgets ---------------------------------------------------------

TEST_F(Bitributacao, WorkshopOrderTiesTheOldestEntryOnce)
{
    TNFRequest_Bitrib_Oficina os = oficina("O", 9100040, 9100041);
    // No part or quantity is passed: the call works from the order's own line, which asks for 5 of
    // part 9100001.
    modulo().ChamaGravaOSPecPecaDuasTributacoes(os);
    // Balances 2 (older) and 10 with 5 asked: the older gives 2.
    EXPECT_EQ(saldo(9100001, 1), 0.0);
    EXPECT_EQ(saldo(9100002, 1), 10.0);
    const server::QueryResult link =
        roda(QStringLiteral("select NUMERO_NOTA_FISCAL_E, ORDEM_ITEM_NF_E, NFE_CHAVE_ACESSO_E, CODFISCAL_OPERACAO_E from "
                            "OFI_PECA_OS_MAISTRIB where NRO_OS = 9100040 and NRO_LANCAMENTO = 1"));
    ASSERT_EQ(link.rows.size(), 1);
    EXPECT_EQ(link.rows[0].value(0).toInt(), 9100001);
    EXPECT_EQ(link.rows[0].value(3).toInt(), 1102);
    EXPECT_TRUE(logTem(QStringLiteral("QUANTIDADE POR NF ENTRADA 2")));

    // The same line again: no second link and nothing taken off the newer entry.
    EXPECT_EQ(modulo().GravaOficinaMaisTrib(os, 9100001, 5), 5.0);
    EXPECT_EQ(conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 1);
    EXPECT_EQ(saldo(9100002, 1), 10.0);

}

TEST_F(Bitributacao, DeletedWorkshopLineGivesItsQuantityBack)
{
    // Raised to 5 so that the older entry covers the whole line: 5 - 5 leaves 0.
    Sql(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 5 where NUMERO_NOTA_FISCAL = 9100001"));
    TNFRequest_Bitrib_Oficina os = oficina("O", 9100040, 9100041);
    modulo().ChamaGravaOSPecPecaDuasTributacoes(os);
    EXPECT_EQ(saldo(9100001, 1), 0.0);
    // A partial return: 0 + 1.5 gives 1.5, and the link stays for the rest.
    EXPECT_TRUE(geral->DevolveItemOS(1, 1, 9100041, 1, 1, 1.5));
    EXPECT_EQ(saldo(9100001, 1), 1.5);
    // Deleting the line gives back only what is still out, 5 - 1.5 = 3.5, so the balance ends at
    // 5. Giving back the original 5 would make 6.5, more than the entry's quantity. The link goes
    // as well, which is why the second deletion answers false.
    EXPECT_TRUE(geral->ExclusaoItemOS(1, 1, 9100041, 1, 1));
    EXPECT_EQ(saldo(9100001, 1), 5.0);
    EXPECT_EQ(conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 0);
    EXPECT_FALSE(geral->ExclusaoItemOS(1, 1, 9100041, 1, 1));
}

TEST_F(Bitributacao, WorkshopOrderWithoutEntryWritesNothingAndDrawsNoNumber)
{
    TNFRequest_Bitrib_Oficina os = oficina("O", 9100040, 9100041);
    // Line number 0 means that the line has no number yet and one would have to be drawn.
    os.NroLancamento = 0;
    // The entry of part 9100002 is used up. Here "nothing to tie" is answered as 0, unlike the
    // 100000 of the invoice item, and it has to be found out before a number is drawn from
    // GER_NUMERADOR.
    EXPECT_EQ(modulo().GravaOficinaMaisTrib(os, 9100002, 3), 0.0);
    EXPECT_EQ(conta(QStringLiteral("OFI_PECA_OS_MAISTRIB")), 0);
    EXPECT_EQ(conta(QStringLiteral("GER_NUMERADOR where TABELA = 'OFI_PECA_OS'")), 0);
}

TEST_F(Bitributacao, RefusedWorkshopLinkSubtractsNothing)
{
    // The trigger makes the database refuse the link itself, whatever the data, so the test sees
    // what happens to the balance when the insert fails.
    Sql(QStringLiteral("CREATE TRIGGER recusa_vinculo BEFORE INSERT ON OFI_PECA_OS_MAISTRIB "
                       "BEGIN SELECT RAISE(ABORT, 'vinculo recusado'); END"));
    TNFRequest_Bitrib_Oficina os = oficina("O", 9100040, 9100041);
    try {
        modulo().ChamaGravaOSPecPecaDuasTributacoes(os);
        ADD_FAILURE() << "a refused link must stop";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("vinculo recusado"))) << e.Message.toStdString();
    }
    // Still 2: a subtraction kept without its link would leave 2 pieces that no document could
    // give back.
    EXPECT_EQ(saldo(9100001, 1), 2.0);
}

TEST_F(Bitributacao, BudgetHoldsAnEntryWithoutTouchingItsBalance)
{
    TNFRequest_Bitrib_Oficina orcamento = oficina("B", 9100050, 9100042);
    modulo().ChamaGravaOSPecPecaDuasTributacoes(orcamento);
    // A budget reserves by its link alone, in its own table, and the balance stays at 2.
    EXPECT_EQ(conta(QStringLiteral("OFI_ORCAMENTO_MAISTRIB where NRO_ORCAMENTO = 9100050 and NUMERO_NOTA_FISCAL_E = 9100001")), 1);
    EXPECT_EQ(saldo(9100001, 1), 2.0);
    // A line already held answers the quantity asked and writes nothing.
    EXPECT_EQ(modulo().GravaOficinaMaisTrib(orcamento, 9100001, 4), 4.0);
    EXPECT_EQ(conta(QStringLiteral("OFI_ORCAMENTO_MAISTRIB")), 1);
    // Another line of the budget takes the next entry not yet held by it.
    orcamento.NroLancamento = 2;
    EXPECT_EQ(modulo().GravaOficinaMaisTrib(orcamento, 9100001, 4), 4.0);
    EXPECT_EQ(conta(QStringLiteral("OFI_ORCAMENTO_MAISTRIB where NUMERO_NOTA_FISCAL_E = 9100002")), 1);
    EXPECT_TRUE(geral->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 9100042, 9100050, 1, 2, 9100001, QStringLiteral("E")));
    EXPECT_EQ(conta(QStringLiteral("OFI_ORCAMENTO_MAISTRIB")), 1);
}

// ---- a link and its balance, together ---------------------------------------------------------

// The connection drops at the balance step: the server rolls the link back
// with it, so the workshop line does not look tied with its balance never
// taken, nor is the invoice item kept from being linked. The user, having
// started the program again, records it once more and it is stored whole.
TEST_F(Bitributacao, ALinkWhoseBalanceStepIsLostLeavesNeitherAndARetryStoresBoth)
{
    // Both recordings must keep the same promise, so the whole sequence runs once for each,
    // starting from a balance of 2 and empty link tables.
    for (Registro r : {Registro::ItemNota, Registro::LinhaOS}) {
        SCOPED_TRACE(nome(r));
        Sql(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 2 where NUMERO_NOTA_FISCAL = 9100001; "
                           "delete from FAT_MOVIMENTO_ITEM_REFERENCIA; delete from OFI_PECA_OS_MAISTRIB"));
        // Taken before the second workstation connects, so that waiting for this number means
        // waiting for its session to be gone.
        const int sessoes = servidor->sessionCount();
        {
            // The inner block ends the second workstation before the retry, which puts the globals
            // back on the fixture's modules.
            OutroPosto posto(servidor->port());
            derrubaNaBaixaDoSaldo();
            confereMensagem(falha([&] { registra(*posto.funcoes, r); }));
        }
        // The server ends the session in its own time. Reading the tables earlier could come
        // before the rollback, and clearing the hook could come while the server is still in it.
        servidor->waitForSessionCount(sessoes);  // the dropped session has ended
        *passoServidor = nullptr;
        EXPECT_EQ(vinculosEntradaAntiga(r), 0);
        EXPECT_EQ(saldo(9100001, 1), 2.0);

        // Balance 2 of the 5 asked: the link and 2 taken off, together.
        EXPECT_EQ(registra(modulo(), r), 2.0);
        EXPECT_EQ(vinculosEntradaAntiga(r), 1);
        EXPECT_EQ(saldo(9100001, 1), 0.0);
    }
}

// The caller's rows still show the older entry's balance of 2 that a
// colleague has taken since: the balance step refuses, and the item is not
// left linked. Once the colleague's sale gives it back the same item links;
// linked once, linking it again says so in the user's words.
TEST_F(Bitributacao, AnItemWhoseBalanceAColleagueTookFirstIsNotLinkedAndLinksLater)
{
    // The query has no condition on the balance, so the entry is still offered once its balance is
    // gone, and the refusal has to come from the balance step.
    const QString linhasDoChamador =
        QStringLiteral("select * from PEC_PECA_DUAS_TRIBUTACOES where EMPRESA = 1 and REVENDA = 1 and NUMERO_NOTA_FISCAL = 9100001");
    // Item, order and quantity stay the same in each attempt; only the option changes. A link left
    // behind by the refused attempt would thus make the later one fail.
    const auto grava = [&](const char* opcao) {
        return modulo().GravaFatMovimentoItemReferencia(venda(1), 9100001, 1, 2, nullptr, linhasDoChamador, QString::fromLatin1(opcao));
    };
    TBitributacaoMetodos colega;
    // Takes the whole balance of 2 without writing a link, so a link counted later can only come
    // from grava.
    colega.SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 9100001, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100001, 1, 2);

    const QString recusa = falha([&] { grava(""); });
    confereMensagem(recusa);
    EXPECT_TRUE(recusa.contains(QStringLiteral("Saldo insuficiente"))) << recusa.toStdString();
    EXPECT_EQ(vinculosEntradaAntiga(Registro::ItemNota), 0);
    EXPECT_EQ(saldo(9100001, 1), 0.0);

    // 0 + 2 restores the balance, and the attempt refused before now succeeds unchanged.
    colega.SomaQuantidadePecPecaDuasTributacoes(1, 1, 9100001, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100001, 1, 2);
    EXPECT_EQ(grava(""), 2.0);
    EXPECT_EQ(vinculosEntradaAntiga(Registro::ItemNota), 1);
    EXPECT_EQ(saldo(9100001, 1), 0.0);

    // The balance is 0 again, so a plain repeat could be refused for that. "E" leaves the balance
    // out, and the existing link is the one reason left.
    const QString repetido = falha([&] { grava("E"); });
    confereMensagem(repetido);
    EXPECT_TRUE(repetido.endsWith(QStringLiteral("O item já está vinculado a esta nota de entrada."))) << repetido.toStdString();
    EXPECT_EQ(vinculosEntradaAntiga(Registro::ItemNota), 1);
}

// A colleague's sale of the same entry reaching the database while the
// server takes the balance off: the link's transaction already holds the
// item's entries, so the colleague's write is turned away (it would wait its
// turn) and the link and its balance are stored whole.
TEST_F(Bitributacao, AColleagueCannotTakeTheBalanceBetweenTheReadingAndTheLink)
{
    for (Registro r : {Registro::ItemNota, Registro::LinhaOS}) {
        SCOPED_TRACE(nome(r));
        Sql(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 2 where NUMERO_NOTA_FISCAL = 9100001; "
                           "delete from FAT_MOVIMENTO_ITEM_REFERENCIA; delete from OFI_PECA_OS_MAISTRIB"));
        // Starts at -1, which differs from SQLITE_BUSY, so the check below also fails if the hook
        // did not run.
        int colega = -1;  // the colleague's outcome, SQLite's code
        *passoServidor = [&](server::Session&, const QString& metodo) {
            if (metodo != u"SubtraiQuantidadePecPecaDuasTributacoes")
                return;
            // Straight on the file and without waiting: the colleague's
            // program takes the whole balance of the older entry.
            sqlite3* db = nullptr;
            // A new SQLite connection has no busy timeout, so a locked database answers at once.
            // Waiting here would block for good: the hook runs inside the very step whose
            // transaction holds the lock.
            sqlite3_open(banco.toUtf8().constData(), &db);
            colega = sqlite3_exec(db, "update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 0 where NUMERO_NOTA_FISCAL = 9100001",
                                  nullptr, nullptr, nullptr);
            sqlite3_close(db);
        };
        double tomada = -1;
        try {
            // Caught so that an exception cannot skip the reset of the hook, which refers to the
            // local variable colega.
            tomada = registra(modulo(), r);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message.toStdString();
        }
        *passoServidor = nullptr;
        // The colleague's write met the lock and changed nothing. Had it got through, the older
        // entry would have been at 0 before the subtraction of 2.
        EXPECT_EQ(colega, SQLITE_BUSY);
        EXPECT_EQ(tomada, 2.0);
        EXPECT_EQ(vinculosEntradaAntiga(r), 1);
        EXPECT_EQ(saldo(9100001, 1), 0.0);
    }
}

// ---- balances on the server ----------------------------------------------------------------

TEST_F(Bitributacao, BalancesStayBetweenZeroAndTheEntryQuantity)
{
    TBitributacaoMetodos metodos;
    // 2 + 1.25 gives 3.25, and taking exactly 3.25 is allowed and leaves 0: both limits belong to
    // the valid range.
    metodos.SomaQuantidadePecPecaDuasTributacoes(1, 1, 9100001, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100001, 1, 1.25);
    EXPECT_EQ(saldo(9100001, 1), 3.25);
    metodos.SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 9100001, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100001, 1, 3.25);
    EXPECT_EQ(saldo(9100001, 1), 0.0);
    struct Caso {
        const char* nome;
        std::function<void()> chamada;
        const char* mensagem;
    } casos[] = {
        {"more than the balance", [&] {
             // 10.5 against a balance of 10.
             metodos.SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 9100002, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100001, 1, 10.5);
         }, "Saldo insuficiente"},
        {"above the entry's quantity", [&] {
             // This entry is full, 10 of 10, so adding even 0.5 would pass its quantity.
             metodos.SomaQuantidadePecPecaDuasTributacoes(1, 1, 9100002, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100001, 1, 0.5);
         }, "passa a quantidade"},
        {"unknown entry", [&] {
             // Item 1 of invoice 9100002 exists, but for part 9100001. The part is one of the
             // things that identify an entry, so asking for 9100002 finds none.
             metodos.SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 9100002, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100002, 1, 1);
         }, "não encontrada"},
        {"quantity not above 0", [&] {
             // Zero is refused as well, and not accepted as a call that changes nothing.
             metodos.SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 9100002, QStringLiteral("1"), QStringLiteral("D02"), 1, 9100001, 1, 0);
         }, "Quantidade inválida"},
    };
    for (const Caso& c : casos) {
        try {
            c.chamada();
            ADD_FAILURE() << c.nome;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << e.Message.toStdString();
        }
        // Checked after each case, because a refused call must leave the balance of 10 alone.
        EXPECT_EQ(saldo(9100002, 1), 10.0) << c.nome;
    }
}

// ---- cash desk closing ----------------------------------------------------------------------

TEST_F(Bitributacao, CashDeskClosingGivesHeldQuantitiesBack)
{
    // Desk and day choose the attendances to clear. For each held row the quantity returns to the
    // entry it came from and the row is deleted.
    modulo().VerificaAtendemintosBalcaoPendentes(QStringLiteral("7"), DataPSql(apl.BancoDados(), EncodeDate(2026, 4, 15)));
    EXPECT_EQ(saldo(9100001, 1), 3.5);  // 2 + 1.5
    EXPECT_EQ(saldo(9100002, 2), 2.0);  // 0 + 2
    EXPECT_EQ(saldo(9100002, 1), 10.0);
    EXPECT_EQ(conta(QStringLiteral("PEC_PECA_BALCAO where ATENDE_BALCAO = 9100030")), 0);
    // Attendance 9100031 is not covered by this closing and keeps its row.
    EXPECT_EQ(conta(QStringLiteral("PEC_PECA_BALCAO where ATENDE_BALCAO = 9100031")), 1);
    // A second closing finds nothing left to give back.
    modulo().VerificaAtendemintosBalcaoPendentes(QStringLiteral("7"), DataPSql(apl.BancoDados(), EncodeDate(2026, 4, 15)));
    // The rows deleted by the first closing are what prevents a second return: 3.5 and not 5.
    EXPECT_EQ(saldo(9100001, 1), 3.5);
}

TEST_F(Bitributacao, AttendanceThatCannotBeDeletedKeepsItsBalanceHeld)
{
    // The trigger refuses the deletion of one row, the one with the used-up entry, so the two held
    // rows of the attendance have different outcomes in one closing.
    Sql(QStringLiteral("CREATE TRIGGER recusa_exclusao BEFORE DELETE ON PEC_PECA_BALCAO WHEN old.ITEM_ESTOQUE = '9100002' "
                       "BEGIN SELECT RAISE(ABORT, 'exclusao recusada'); END"));
    // The failure reaches the user as an error form and not as an exception, so the closing call
    // returns normally.
    dialogos.expectForm(QStringLiteral("frmMsgErro"), [](QDialog*) { return mrOk; });
    modulo().VerificaAtendemintosBalcaoPendentes(QStringLiteral("7"), DataPSql(apl.BancoDados(), EncodeDate(2026, 4, 15)));
    // The other row is dealt with on its own: 2 + 1.5, although its neighbour fails.
    EXPECT_EQ(saldo(9100001, 1), 3.5);
    // The failed row: neither given back nor deleted, so the next closing gives it back once.
    EXPECT_EQ(saldo(9100002, 2), 0.0);
    EXPECT_EQ(conta(QStringLiteral("PEC_PECA_BALCAO where ATENDE_BALCAO = 9100030")), 1);
    // The failure is also recorded in GER_LOG_ERRO, with the place, the message, the statement and
    // the database's own text, so it can be traced after the form is closed.
    const server::QueryResult erro = roda(QStringLiteral("select FORMULARIO, MENSAGEM, SQL, EMESSAGE from GER_LOG_ERRO"));
    ASSERT_EQ(erro.rows.size(), 1);
    EXPECT_EQ(erro.rows[0].value(0).toString(), QStringLiteral("Encerramento do Caixa"));
    EXPECT_TRUE(erro.rows[0].value(1).toString().startsWith(QStringLiteral("Erro deletar os Atendimentos de Balcão")));
    EXPECT_TRUE(erro.rows[0].value(2).toString().startsWith(QStringLiteral("DELETE PEC_PECA_BALCAO")));
    EXPECT_TRUE(erro.rows[0].value(3).toString().contains(QStringLiteral("exclusao recusada")));
}

TEST_F(Bitributacao, CashDeskAndDayMustBeANumberAndADate)
{
    const QString dia = DataPSql(apl.BancoDados(), EncodeDate(2026, 4, 15));
    // The text begins with a valid desk number, but what follows makes the whole value invalid; it
    // is not cut down to 7. The same goes for the day below.
    EXPECT_THROW(modulo().VerificaAtendemintosBalcaoPendentes(QStringLiteral("7 or 1=1"), dia), EConvertError);
    EXPECT_THROW(modulo().VerificaAtendemintosBalcaoPendentes(QStringLiteral("7"), QStringLiteral("sysdate or 1=1")), EConvertError);
    // The balance still at 2 shows that the values are checked before anything is given back.
    EXPECT_EQ(saldo(9100001, 1), 2.0);
}

}  // namespace
}  // namespace teste
