// Electronic fiscal documents through the billing module: whose CNPJ a
// received NF-e or CT-e names, the download authorisations with their
// run-time fields, and the access-key forwarders on a recording server.
#include "tests/client/billing/ClientesFiscalFixture.h"

#include "proxy/TdmFaturamentoServerClient.h"
#include "tests/client/billing/ChamadasModulos.h"

namespace teste {
namespace {

using Documentos = ClientesFiscal;

// An NF-e or CT-e stored under a key made for the case.
struct CasoXml {
    // Shown through SCOPED_TRACE, so a failing case in the shared loop names itself.
    const char* descricao;
    QString xml;
    // The answer expected from CNPJ_DFeCTeValido: true when the party that counts for the document
    // carries the dealership's CNPJ.
    bool valido;
};

// An NF-e is judged by the CNPJ in its dest block. A CT-e is judged by its taker, which the ide
// block gives as a code pointing to another party or as a toma4 block with a CNPJ of its own.
TEST_F(Documentos, TheReceivedDocumentNamesTheDealershipsCnpj)
{
    // Bare digits, as the XML carries them. The punctuated form of this same number is one of the
    // refused cases below, so the comparison is on the text and does not strip separators.
    const QString cnpj = QStringLiteral("12345678000195");
    const QString outro = QStringLiteral("55666777000188");
    const auto cte = [](const QString& corpo) { return QStringLiteral("<cteProc><CTe><infCte versao=\"4.00\">") + corpo + QStringLiteral("</infCte></CTe></cteProc>"); };
    // The two-value arg call fills both %1 places in one pass, so bloco("dest", cnpj) gives
    // <dest><CNPJ>12345678000195</CNPJ></dest>.
    const auto bloco = [](const char* tag, const QString& cnpj) {
        return QStringLiteral("<%1><CNPJ>%2</CNPJ></%1>").arg(QLatin1String(tag), cnpj);
    };
    const auto toma3 = [](const char* codigo) { return QStringLiteral("<ide><toma3><toma>%1</toma></toma3></ide>").arg(QLatin1String(codigo)); };
    // The taker code picks the block that must match: 0 rem, 1 exped, 2 receb, 3 dest. Several
    // cases put the dealership in one block and another CNPJ in a second one, so a search for the
    // number anywhere in the XML would fail them. Code 4 without a toma4 block is refused even
    // though dest holds the dealership.
    const CasoXml casos[] = {
        {"nf-e to the dealership", QStringLiteral("<NFe><infNFe>") + bloco("dest", cnpj) + QStringLiteral("</infNFe></NFe>"), true},
        {"nf-e in lower case tags", QStringLiteral("<nfe><infnfe><dest><cnpj>12345678000195</cnpj></dest></infnfe></nfe>"), true},
        {"nf-e dest with attributes", QStringLiteral("<NFe><dest id=\"1\"><CNPJ>12345678000195</CNPJ></dest></NFe>"), true},
        {"nf-e to someone else", QStringLiteral("<NFe>") + bloco("dest", outro) + QStringLiteral("</NFe>"), false},
        {"nf-e to a person", QStringLiteral("<NFe><dest><CPF>01234567890</CPF></dest></NFe>"), false},
        {"nf-e cnpj with punctuation", QStringLiteral("<NFe><dest><CNPJ>12.345.678/0001-95</CNPJ></dest></NFe>"), false},
        {"nf-e without closing dest", QStringLiteral("<NFe><dest><CNPJ>12345678000195</CNPJ></NFe>"), false},
        {"ct-e taken by another party", cte(QStringLiteral("<ide>") + bloco("toma4", outro) + QStringLiteral("</ide>") + bloco("dest", cnpj)), false},
        {"ct-e taken by the dealership (toma4)", cte(QStringLiteral("<ide><toma4><CNPJ>12345678000195</CNPJ></toma4></ide>")), true},
        {"ct-e taker 0 sender", cte(toma3("0") + bloco("rem", cnpj)), true},
        {"ct-e taker 1 shipper", cte(toma3("1") + bloco("exped", cnpj) + bloco("dest", outro)), true},
        {"ct-e taker 2 receiver", cte(toma3("2") + bloco("receb", cnpj)), true},
        {"ct-e taker 3 recipient", cte(toma3("3") + bloco("rem", outro) + bloco("dest", cnpj)), true},
        {"ct-e taker 3, dealership only sends", cte(toma3("3") + bloco("rem", cnpj) + bloco("dest", outro)), false},
        {"ct-e taker 4 without toma4", cte(toma3("4") + bloco("dest", cnpj)), false},
    };
    int n = 0;
    for (const CasoXml& c : casos) {
        SCOPED_TRACE(c.descricao);
        // A new key for each case, TESTE1 to TESTE15, because the rows of earlier cases stay in
        // the table and the lookup goes by key.
        const QString chave = QStringLiteral("TESTE%1").arg(++n);
        // Quotes are doubled so that XML holding an apostrophe would still form one SQL literal.
        // The two values go in with a single arg call, so a percent sign inside the XML is not
        // taken for a placeholder.
        Sql(QStringLiteral("INSERT INTO FAT_XMLNFE_RECEBIDO (CHAVE_NFE, XML_NOTA) VALUES ('%1', '%2');")
                .arg(chave, QString(c.xml).replace(u'\'', QStringLiteral("''"))));
        EXPECT_EQ(modulo->CNPJ_DFeCTeValido(chave), c.valido);
        // The auxiliary dataset has to be closed again after accepted and refused documents alike,
        // since the next iteration calls the same module.
        EXPECT_FALSE(modulo->cdsAuxC.Active());
    }
}

// The demo's received documents: a key not stored, one stored without XML,
// an NF-e to the dealership, one to a person, a CT-e whose recipient takes
// it, one taken by a third party.
TEST_F(Documentos, TheDemosReceivedDocuments)
{
    // Going by the order listed above, the second key is the one stored without XML. It is
    // expected to pass, while the first key, which has no row, is refused: absent XML and an
    // absent row are different answers. The last entry holds quotes and must count as a plain key
    // that matches nothing.
    const struct {
        const char* chave;
        bool valido;
    } casos[] = {
        {"43260400000000000000550010000009991000009990", false},
        {"43260412345678000195550010000001011000001010", true},
        {"43260487654321000109550010000001021000001020", true},
        {"43260487654321000109550010000001031000001030", false},
        {"43260487654321000109570010000001041000001040", true},
        {"43260487654321000109570010000001051000001050", false},
        {"x' or '1'='1", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        EXPECT_EQ(modulo->CNPJ_DFeCTeValido(QLatin1String(c.chave)), c.valido);
    }
}

// Follows one dataset through its run-time field, its defaults for a new row, and the log entries
// written by an insert and a delete.
TEST_F(Documentos, DownloadAuthorisationsShowTheNameAndLogTheirKey)
{
    TdmFaturamento& m = *modulo;
    TClientDataSet& ds = m.cdsAutorizaDownloadNfe;
    // Has to run before Open: NOME is not a column of the table but a calculated field that this
    // call prepares, and the checks on it below are made while the dataset is still closed.
    m.PreparaCampos();
    ASSERT_NE(ds.FindField(QStringLiteral("NOME")), nullptr);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).FieldKind, fkCalculated);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).Size, 40);
    ds.Open();
    ASSERT_TRUE(ds.Locate(QStringLiteral("CLIENTE"), 9105));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("AUTO PECAS GAUCHA LTDA"));
    // An authorisation may point to a client number that has no client. The row is still shown,
    // with an empty name and no error.
    ASSERT_TRUE(ds.Locate(QStringLiteral("CLIENTE"), 99999));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QString());  // no such client

    // EMPRESA and REVENDA are filled in by the append itself; the test sets only CLIENTE before
    // posting.
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("REVENDA")).AsInteger(), 1);
    ds.FieldByName(QStringLiteral("CLIENTE")).SetAsInteger(9101);
    ds.Post();
    ASSERT_TRUE(ds.Locate(QStringLiteral("CLIENTE"), 99999));
    ds.Delete();
    // The logged key is EMPRESA-REVENDA-CLIENTE, so client 9101 gives 1-1-9101. "I" marks the
    // insert and "E" the delete, in the order they happened. For the deleted row the key must be
    // taken while its values can still be read.
    EXPECT_EQ(logs, (QList<LogPedidoFaturamento>{{QStringLiteral("GER_NFE_AUTXML"), QStringLiteral("1-1-9101"), QStringLiteral("I")},
                                                 {QStringLiteral("GER_NFE_AUTXML"), QStringLiteral("1-1-99999"), QStringLiteral("E")}}));
    // One row went in and one went out, so the count is back where it began. The next check shows
    // that the new row is among those left.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NFE_AUTXML where EMPRESA = 1 and REVENDA = 1")), 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NFE_AUTXML where CLIENTE = 9101")), 1);
}

// The stand-in's access-key check: each field of the invoice against its place
// in the key, in the order checked.
TEST_F(Documentos, TheStandInChecksTheAccessKeyAgainstTheInvoice)
{
    // Read from the left: 43 for RS, 2604 for year and month, the 14 digits of the CNPJ, 55 for
    // the model, 001 for the series, 000000101 for the number, then 1, 00000101 and the check
    // digit. With weights 2 to 9 from the right, the first 43 digits add up to 488; 488 mod 11 is
    // 4, and 11 - 4 gives the final 7.
    const QString chave = QStringLiteral("43260412345678000195550010000001011000001017");
    struct Caso {
        // An empty anoMes, modelo, serie or numero is not compared, as the second case shows.
        // Series and number come without leading zeros: "1" matches 001 and "101" matches
        // 000000101.
        QString chave, uf, anoMes, modelo, serie, numero;
        bool valida;
        QString mensagem;
    };
    // After the two accepted calls, each case breaks one thing only, so the message tells which
    // check refused it. Cutting the key to 43 digits breaks the length; ending it in 8 instead of
    // 7 breaks the check digit.
    const Caso casos[] = {
        {chave, QStringLiteral("RS"), QStringLiteral("2604"), QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("101"), true, {}},
        {chave, QStringLiteral("RS"), {}, {}, {}, {}, true, {}},
        {chave.left(43), QStringLiteral("RS"), {}, {}, {}, {}, false, QStringLiteral("A chave de acesso deve ter 44 dígitos.")},
        {chave.left(43) + u'8', QStringLiteral("RS"), {}, {}, {}, {}, false,
         QStringLiteral("O dígito verificador da chave de acesso não confere.")},
        {chave, QStringLiteral("SC"), {}, {}, {}, {}, false, QStringLiteral("A chave de acesso não é da UF SC.")},
        {chave, QStringLiteral("RS"), QStringLiteral("2605"), {}, {}, {}, false,
         QStringLiteral("A chave de acesso não confere com o ano e mês da nota.")},
        {chave, QStringLiteral("RS"), {}, QStringLiteral("65"), {}, {}, false,
         QStringLiteral("A chave de acesso não confere com o modelo da nota.")},
        {chave, QStringLiteral("RS"), {}, {}, QStringLiteral("2"), {}, false,
         QStringLiteral("A chave de acesso não confere com a série da nota.")},
        {chave, QStringLiteral("RS"), {}, {}, {}, QStringLiteral("102"), false,
         QStringLiteral("A chave de acesso não confere com o número da nota.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        // Starts with old text so that the accepted cases prove the message is cleared, not merely
        // left alone.
        QString mensagem = QStringLiteral("anterior");
        EXPECT_EQ(modulo->ValidarChaveNFe(c.chave, c.uf, c.anoMes, c.modelo, c.serie, c.numero, 9105, mensagem), c.valida);
        EXPECT_EQ(mensagem, c.mensagem);
    }
}

TEST_F(Documentos, TheStandInFindsTheInvoiceOfAKey)
{
    const QString chave = QStringLiteral("43260412345678000195550010000001011000001017");
    // Values that differ from each other (dealership 2, type P01, department 3), so a mix-up
    // between the three results would show.
    Sql(QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
                       "CONTADOR, DEPARTAMENTO, NFE_CHAVE_ACESSO) VALUES (1, 2, 101, '1', 'P01', 1, 3, '%1');")
            .arg(chave));
    QString revenda = QStringLiteral("r"), origem = QStringLiteral("o"), depto = QStringLiteral("d");
    // Same key except for its last digit. When nothing is found the three var texts must keep what
    // the caller had in them.
    EXPECT_FALSE(modulo->BuscaDadosNotaOrigem(chave.left(43) + u'0', revenda, origem, depto));
    EXPECT_EQ(QStringList({revenda, origem, depto}), QStringList({QStringLiteral("r"), QStringLiteral("o"), QStringLiteral("d")}));
    EXPECT_TRUE(modulo->BuscaDadosNotaOrigem(chave, revenda, origem, depto));
    // The origin is the invoice's TIPO_TRANSACAO and depto its DEPARTAMENTO, both handed back as
    // text.
    EXPECT_EQ(QStringList({revenda, origem, depto}), QStringList({QStringLiteral("2"), QStringLiteral("P01"), QStringLiteral("3")}));
}

// A recording billing server: each access-key member writes its values and
// answers something of its own.
class FaturamentoGravado : public server::TdmFaturamentoServer {
public:
    FaturamentoGravado(server::Session& s, std::shared_ptr<Gravacao> g) : TdmFaturamentoServer(s), g_(std::move(g)) {}
    bool ValidarChaveNFe(const QString& chave, const QString& uf, const QString& anoMes, const QString& modelo, const QString& serie,
                         const QString& numero, int cliente, QString& mensagem) override
    {
        // The six texts go in with one arg call and the client and message with two more, each
        // taking the lowest number left. The message is noted before it is overwritten, so the
        // record shows what the client sent.
        g_->anota(QStringLiteral("ValidarChaveNFe(%1|%2|%3|%4|%5|%6|%7|%8)").arg(chave, uf, anoMes, modelo, serie, numero).arg(cliente).arg(mensagem));
        mensagem = QStringLiteral("Chave de acesso não confere com o número da nota.");
        return false;
    }
    bool BuscaDadosNotaOrigem(const QString& chave, QString& revenda, QString& origem, QString& depto) override
    {
        // Notes the incoming var texts before replacing them, which proves that they travel to the
        // server as well as back.
        g_->anota(QStringLiteral("BuscaDadosNotaOrigem(%1|%2|%3|%4)").arg(chave, revenda, origem, depto));
        revenda = QStringLiteral("2");
        origem = QStringLiteral("P");
        depto = QStringLiteral("3");
        return true;
    }
    QString BuscaConvenio(int e, int r, int c, const QString& t) override
    {
        g_->anota(QStringLiteral("BuscaConvenio(%1|%2|%3|%4)").arg(e).arg(r).arg(c).arg(t));
        return QStringLiteral("CONVENIO 7");
    }

private:
    // Shared with the fixture, because the server object is made by the factory for a session
    // while the test reads the calls from outside it.
    std::shared_ptr<Gravacao> g_;
};

class DocumentosGravados : public ::testing::Test {
protected:
    DocumentosGravados()
    {
        // The body runs after the members are initialised, so the server is already listening and
        // its port is known. The module is made last because it needs the connected conexao.
        ConectaDireto(apl, conexao, servidor->port());
        modulo = std::make_unique<TdmFaturamento>(&conexao);
    }
    // Declared before servidor, whose initialiser captures it; the same goes for dir, which holds
    // the database copy. Moving either below servidor would use it before it exists.
    std::shared_ptr<Gravacao> gravacao = std::make_shared<Gravacao>();
    testsupport::TempDir dir;
    std::unique_ptr<server::AppServer> servidor = IniciaServidorBanco(CopiaBancoDemo(dir), [g = gravacao](server::ServerClassRegistry& r) {
        // Registered under the billing server's own class name, so the client's ordinary calls
        // reach the recording class without any change on their side.
        r.add(server::TdmFaturamentoServerStub::className(), [g](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<FaturamentoGravado>(s, g));
        });
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    // The last member, so it is destroyed first, while the connection it points to still exists.
    std::unique_ptr<TdmFaturamento> modulo;
};

// Each forwarder runs its member with its values in order and hands back the
// server's answer and var texts unchanged.
TEST_F(DocumentosGravados, TheForwardersSendTheirValuesAndReturnTheServersAnswer)
{
    // The forwarder must send this text and then replace it with the server's; the record below
    // ends in "antes" for that reason.
    QString mensagem = QStringLiteral("antes");
    EXPECT_FALSE(modulo->ValidarChaveNFe(QStringLiteral("4326"), QStringLiteral("RS"), QStringLiteral("2604"), QStringLiteral("55"),
                                         QStringLiteral("1"), QStringLiteral("101"), 9105, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Chave de acesso não confere com o número da nota."));
    QString revenda = QStringLiteral("r"), origem = QStringLiteral("o"), depto = QStringLiteral("d");
    EXPECT_TRUE(modulo->BuscaDadosNotaOrigem(QStringLiteral("4327"), revenda, origem, depto));
    EXPECT_EQ(QStringList({revenda, origem, depto}), QStringList({QStringLiteral("2"), QStringLiteral("P"), QStringLiteral("3")}));
    EXPECT_EQ(modulo->BuscaConvenio(1, 2, 9105, QStringLiteral("V")), QStringLiteral("CONVENIO 7"));
    // One entry for each call, in call order, so a repeated, missing or swapped call fails as
    // surely as a wrong value.
    EXPECT_EQ(gravacao->chamadas, (QStringList{QStringLiteral("ValidarChaveNFe(4326|RS|2604|55|1|101|9105|antes)"),
                                               QStringLiteral("BuscaDadosNotaOrigem(4327|r|o|d)"),
                                               QStringLiteral("BuscaConvenio(1|2|9105|V)")}))
        << gravacao->lidas();
}

}  // namespace
}  // namespace teste
