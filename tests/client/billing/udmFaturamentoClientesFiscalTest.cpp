// Client registration through the billing module: its own change log, written
// with the row in one transaction, and the CPF/CNPJ duplicate checks on the
// demo's clients (CPF 01234567890 as client 9101 and supplier 9102, CPF
// 52998224725 on clients 9103 and 9104, CNPJ 87654321000109 on 9105).
#include "tests/client/billing/ClientesFiscalFixture.h"
#include "proxy/TdmFaturamentoServerClient.h"
#include "tests/client/billing/ChamadasModulos.h"

namespace teste {
namespace {

using Faturamento = ClientesFiscal;

// Kept as text with its leading zero. The CPF column is numeric, so client 9101 and supplier 9102
// are found although the stored number has no such zero.
const QString kJoao = QStringLiteral("01234567890");
const QString kMaria = QStringLiteral("52998224725");

// A new client with the fields given (name -> value), posted.
void Inclui(TdmFaturamento& m, int cliente, const QList<std::pair<const char*, QVariant>>& campos)
{
    // Works on the module's own dataset, so the module's event handlers run on Append and Post
    // exactly as they would for a form. That is how the tests reach defaults and logging that this
    // helper does not set itself.
    TClientDataSet& ds = m.cdsIncluiCliente;
    // The parameter must be set before Open, because the dataset loads only what the query gives
    // for this client. A new code such as 9201 opens empty, while 9101 opens with the existing row
    // and Append adds a second one under the same code.
    ds.Params.ParamByName(QStringLiteral("Cliente")).SetAsBCD(cliente);
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("CLIENTE")).SetAsInteger(cliente);
    for (const auto& [nome, valor] : campos)
        ds.FieldByName(QLatin1String(nome)).SetAsVariant(valor);
    // Post is the step that reaches the server: the tests query the database straight afterwards
    // and call no separate apply. A refusal shows its dialog here, so the caller has to script it
    // beforehand.
    ds.Post();
}

TEST_F(Faturamento, ANewClientLogsEveryFilledFieldQuotedInItsOwnTransaction)
{
    // The count is taken first and compared as a difference, so the test does not depend on how
    // many log rows the database already holds.
    const int antes = Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS"));
    Inclui(*modulo, 9201,
           {{"NOME", QStringLiteral("D'AVILA & FILHOS")}, {"FISJUR", QStringLiteral("F")}, {"CLIFOR", QStringLiteral("C")},
            {"CATEGORIA", 1}, {"UF_ENTREGA", QStringLiteral("RS")}, {"MUNICIPIO_ENTREGA", QStringLiteral("CANOAS")}});

    EXPECT_EQ(Texto(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 9201")), QStringLiteral("D'AVILA & FILHOS"));
    EXPECT_EQ(Texto(QStringLiteral("select ORIGEM from FAT_CLIENTE where CLIENTE = 9201")), QStringLiteral("A"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS")), antes + 1);
    // A bracketed subselect that is spliced into the statements below. It names the newest header
    // by its highest number, so nothing else may write to the log between the insertion and these
    // queries.
    const QString log = QStringLiteral("(select max(LOG_CADASTROS) from GER_LOG_CADASTROS)");
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_ALTERACAO || TABELA || USUARIO || EMPRESA || REVENDA from GER_LOG_CADASTROS "
                                   "where LOG_CADASTROS = ") + log),
              QStringLiteral("IFAT_CLIENTE111"));
    // The key, the name with its quote, the default origin and the session's
    // company and dealership of origin are among the ten filled fields.
    struct Item {
        const char* campo;
        const char* valor;
    };
    // Seven of these come from the helper, CLIENTE plus the six fields passed in. ORIGEM,
    // EMPRESA_ORIGEM and REVENDA_ORIGEM are filled by the module, so a new default on insertion
    // would add an item here and change the count below.
    const Item itens[] = {{"CLIENTE", "9201"}, {"NOME", "D'AVILA & FILHOS"}, {"FISJUR", "F"}, {"CLIFOR", "C"},
                          {"CATEGORIA", "1"}, {"UF_ENTREGA", "RS"}, {"MUNICIPIO_ENTREGA", "CANOAS"}, {"ORIGEM", "A"},
                          {"EMPRESA_ORIGEM", "1"}, {"REVENDA_ORIGEM", "1"}};
    // The count shows that no unfilled field was logged; the loop after it shows that each
    // expected one was. Neither check is enough without the other.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = ") + log),
              int(std::size(itens)));
    for (const Item& i : itens) {
        SCOPED_TRACE(i.campo);
        // For CATEGORIA the joined text is 1||9201: new value, empty old value, key. The coalesce
        // is needed because joining a null in SQL makes the whole text null, and the old value of
        // an insertion may be null.
        EXPECT_EQ(Texto(QStringLiteral("select VALOR_ATUAL || '|' || coalesce(VALOR_ANTERIOR, '') || '|' || CONTEUDO_CHAVE "
                                       "from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = ") +
                        log + QStringLiteral(" and CAMPO = '") + QLatin1String(i.campo) + u'\''),
                  QLatin1String(i.valor) + QStringLiteral("||9201"));
    }
    // The module has to close the transaction it opened for the row and its log. One left open
    // would take in whatever the connection writes next.
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_TRUE(logs.isEmpty());  // the general change log is not asked
}

// An edit through the same dataset logs as an insertion too.
TEST_F(Faturamento, AnEditedClientIsLoggedAsAnInsertion)
{
    TClientDataSet& ds = modulo->cdsIncluiCliente;
    // Unlike the insertions above, the code given here exists, so the dataset opens on that row
    // and Edit has a record to work on.
    ds.Params.ParamByName(QStringLiteral("Cliente")).SetAsBCD(9105);
    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("AUTO PECAS GAUCHA S.A."));
    ds.Post();
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_ALTERACAO from GER_LOG_CADASTROS where LOG_CADASTROS = "
                                   "(select max(LOG_CADASTROS) from GER_LOG_CADASTROS)")),
              QStringLiteral("I"));
    // Confirms that the edit itself reached the table, so the log entry above belongs to a change
    // that was really stored.
    EXPECT_EQ(Texto(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 9105")), QStringLiteral("AUTO PECAS GAUCHA S.A."));
}

// A client the server refuses (its code exists) leaves no log: header and
// items went in the transaction the refusal rolled back.
TEST_F(Faturamento, ARefusedClientLeavesNoLog)
{
    // Header and items are counted separately, since a partial rollback could leave rows in just
    // one of the two tables.
    const int cabecalhos = Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS"));
    const int itens = Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS"));
    // Only the start of the message is given, and it is scripted before the insertion because the
    // dialog comes up inside Post.
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
    Inclui(*modulo, 9101, {{"NOME", QStringLiteral("OUTRO JOAO")}});
    // After the refusal the record is still open with the values typed, so a user could correct
    // them. The state is dsEdit, not dsInsert, although the record began with Append.
    EXPECT_EQ(modulo->cdsIncluiCliente.State(), dsEdit);
    // Drops the pending record. Without this the dataset would stay in edit state with a row the
    // server has refused.
    modulo->cdsIncluiCliente.Cancel();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS")), cabecalhos);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS")), itens);
    // The stored client keeps its name: the second row with code 9101 neither replaced nor changed
    // it.
    EXPECT_EQ(Texto(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 9101")), QStringLiteral("JOAO DA SILVA"));
    EXPECT_FALSE(conexao.EmTransacao());
}

// The general form, each case with the dialog it shows (empty: none).
TEST_F(Faturamento, DuplicateCheckGeneralForm)
{
    // The last argument of the check is the client being edited, which is left out of the search;
    // 0 stands for a new client, so nothing is left out. With 39053344705, client 9106 gets false
    // for itself and a new client gets true.
    struct Caso {
        QString codigo, tipo;
        int cliente;
        bool existe;
        QString mensagem;
    };
    // The first message stops at [910 because clients 9101 and 9102 share that CPF and either may
    // be the row reported. The other messages are given with code and name, as only one client
    // holds the number.
    const Caso casos[] = {
        {QString(), QStringLiteral("F"), 0, false, {}},
        // A numeric column: the leading zero of the text is no obstacle.
        {kJoao, QStringLiteral("F"), 0, true, QStringLiteral("CPF/CNPJ já cadastrado para o cliente [910")},
        {QStringLiteral("39053344705"), QStringLiteral("F"), 9106, false, {}},  // only the client itself
        {QStringLiteral("39053344705"), QStringLiteral("F"), 0, true,
         QStringLiteral("CPF/CNPJ já cadastrado para o cliente [9106] CLIENTE DE JOINVILLE")},
        {QStringLiteral("87654321000109"), QStringLiteral("J"), 0, true,
         QStringLiteral("CPF/CNPJ já cadastrado para o cliente [9105] AUTO PECAS GAUCHA LTDA")},
        {QStringLiteral("87654321000109"), QStringLiteral("J"), 9105, false, {}},
        {QStringLiteral("11111111111"), QStringLiteral("F"), 0, false, {}},
        {QStringLiteral("x' or '1'='1"), QStringLiteral("J"), 0, false, {}},  // a quoted CNPJ finds nothing
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.codigo + u'/' + c.tipo).toStdString());
        // A dialog is scripted only for the cases that report a duplicate, so the count after the
        // loop also covers the silent ones.
        if (!c.mensagem.isEmpty())
            dialogos.expectMessage(c.mensagem, mrOk);
        EXPECT_EQ(modulo->ExisteCPFCNPJ(c.codigo, c.tipo, c.cliente), c.existe);
    }
    // Three of the cases carry a message. A dialog in a case that should be silent would raise
    // this number.
    EXPECT_EQ(dialogos.asked().size(), 3);
}

// Two clients share a CPF: whichever of them is being edited, the other is
// reported, also when the client itself is the first row the query gives.
TEST_F(Faturamento, TheClientBeingEditedDoesNotHideAnotherOneWithItsCpf)
{
    // Client 9103 is left out as the one edited, so 9104 must be named. The second half swaps the
    // two, so whichever row comes first, one of the calls has the edited client ahead of the
    // other.
    dialogos.expectMessage(QStringLiteral("[9104] MARIA SOUZA DUPLICADA"), mrOk);
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kMaria, QStringLiteral("F"), 9103));
    dialogos.expectMessage(QStringLiteral("[9103] MARIA SOUZA"), mrOk);
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kMaria, QStringLiteral("F"), 9104));
}

// A CPF goes into the statement as a number: anything but digits is refused
// before a statement is built.
TEST_F(Faturamento, ACpfThatIsNotDigitsIsRefused)
{
    // One text with SQL in it, one CPF with its usual punctuation and one with a closing bracket.
    // Callers therefore have to strip dots and hyphens before the check, or they get an exception
    // instead of an answer.
    for (const QString& cpf : {QStringLiteral("1 or 1=1"), QStringLiteral("012.345.678-90"), QStringLiteral("0)--")}) {
        SCOPED_TRACE(cpf.toStdString());
        EXPECT_THROW(modulo->ExisteCPFCNPJ(cpf, QStringLiteral("F"), 0), EConvertError);
        // The extended form is called with its flag on, so that its own path is tested and not
        // only the general one it can fall back to.
        EXPECT_THROW(modulo->ExisteCPFCNPJ(cpf, QStringLiteral("F"), QStringLiteral("C"), true, 0), EConvertError);
    }
    // The refusal is an exception alone. No message is shown, so the caller decides what the user
    // sees.
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// The extended form for the administrator (function 1018 in the demo).
TEST_F(Faturamento, DuplicateCheckBetweenClientAndSupplier)
{
    // Gives each number the mix the cases need: 39053344705 is now held by client 9106 and
    // supplier 9301, and 52998224725 by the three clients 9103, 9104 and 9302.
    Sql(QStringLiteral("INSERT INTO FAT_CLIENTE (CLIENTE, NOME, FISJUR, CLIFOR) VALUES (9301, 'ANA FORNECEDORA', 'F', 'F');"
                       "INSERT INTO FAT_PESSOA_FISICA (CLIENTE, CPF) VALUES (9301, 39053344705);"
                       "INSERT INTO FAT_CLIENTE (CLIENTE, NOME, FISJUR, CLIFOR) VALUES (9302, 'MARIA SOUZA TERCEIRA', 'F', 'C');"
                       "INSERT INTO FAT_PESSOA_FISICA (CLIENTE, CPF) VALUES (9302, 52998224725);"));
    // An assertion that stops the test, because without this permission the extended form works as
    // the general one and the messages below would not apply.
    ASSERT_TRUE(modulo->GetPermiteDuplicidadeCadastroCpf());
    struct Caso {
        QString codigo, clifor;
        int cliente;
        bool existe;
        QString mensagem;
    };
    // The edited record is left out first, then the rest decides. One remaining record of the
    // other kind is allowed, so supplier 9301 may share its CPF with client 9106. One of the same
    // kind is reported with its kind at the end, and two or more are reported as a list whatever
    // their kind. The kind may be given as a letter or as the whole word.
    const Caso casos[] = {
        // 39053344705: client 9106 and supplier 9301.
        {QStringLiteral("39053344705"), QStringLiteral("F"), 9301, false, {}},  // the supplier edited, the client is the other kind
        {QStringLiteral("39053344705"), QStringLiteral("Fornecedor"), 0, true,
         QStringLiteral("CPF/CNPJ já cadastrado para os clientes: \r\n\r\n")},
        {QStringLiteral("39053344705"), QStringLiteral("C"), 9301, true,
         QStringLiteral("CPF/CNPJ já cadastrado para o cliente 9106 - CLIENTE DE JOINVILLE - C")},
        // 52998224725 on three clients: reported, not passed over.
        {kMaria, QStringLiteral("C"), 0, true,
         QStringLiteral("9103 - MARIA SOUZA\r\n9104 - MARIA SOUZA DUPLICADA\r\n9302 - MARIA SOUZA TERCEIRA\r\n")},
        // The client edited is left out: two others remain.
        {kMaria, QStringLiteral("C"), 9104, true, QStringLiteral("9103 - MARIA SOUZA\r\n9302 - MARIA SOUZA TERCEIRA\r\n")},
        {kJoao, QStringLiteral("F"), 9102, false, {}},
        {QString(), QStringLiteral("F"), 0, false, {}},
    };
    // The permission and the flag hold for every case, so the result depends only on the number,
    // the kind and the client being edited.
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.codigo + u'/' + c.clifor + u'/' + QString::number(c.cliente)).toStdString());
        if (!c.mensagem.isEmpty())
            dialogos.expectMessage(c.mensagem, mrOk);
        EXPECT_EQ(modulo->ExisteCPFCNPJ(c.codigo, QStringLiteral("F"), c.clifor, true, c.cliente), c.existe);
    }
}

// Without the permission, without the caller's flag or with a kind that is
// neither client nor supplier the extended form is the general one.
TEST_F(Faturamento, TheExtendedFormFallsBackToTheGeneralOne)
{
    // The kind is recognised as client or supplier in either letter case; an empty or unknown kind
    // gives false, and that is what sends the check to the general form.
    EXPECT_FALSE(modulo->GetClienteFornecedor(QString()));
    EXPECT_TRUE(modulo->GetClienteFornecedor(QStringLiteral("fornecedor")));
    EXPECT_FALSE(modulo->GetClienteFornecedor(QStringLiteral("X")));

    // The square bracket tells the two forms apart: the general message writes the code as [9101],
    // the extended one as 9106 followed by a hyphen. Matching it proves which form answered.
    const QString geral = QStringLiteral("CPF/CNPJ já cadastrado para o cliente [910");
    // Two dialogs are queued, one for each of the next two calls.
    dialogos.expectMessage(geral, mrOk).expectMessage(geral, mrOk);
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kJoao, QStringLiteral("F"), QStringLiteral("C"), false, 0));
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kJoao, QStringLiteral("F"), QStringLiteral("X"), true, 0));
    // Changes the session's user to one without the permission. The lines above still ran as the
    // administrator, so the order of this test matters.
    apl.SetUsuario(2);
    EXPECT_FALSE(modulo->GetPermiteDuplicidadeCadastroCpf());
    dialogos.expectMessage(geral, mrOk);
    // Client 9101 is the one edited here, so the record reported is supplier 9102, which the
    // shortened text also matches.
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kJoao, QStringLiteral("F"), QStringLiteral("F"), true, 9101));
}

TEST_F(Faturamento, BuscaClienteOpensTheClientsData)
{
    // Success leaves the client's record in cdsDadosCliente, where the caller reads it. An unknown
    // code is answered with false, not with an exception.
    EXPECT_TRUE(modulo->BuscaCliente(9105));
    EXPECT_EQ(modulo->cdsDadosCliente.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("AUTO PECAS GAUCHA LTDA"));
    EXPECT_FALSE(modulo->BuscaCliente(123456));
}

// The stand-in answers a client's first agreement at the dealership.
TEST_F(Faturamento, BuscaConvenioAnswersTheClientsAgreement)
{
    // The agreement is stored for dealership 1 only, so the second call, for dealership 2, shows
    // that the search keeps to the dealership it is given and answers an empty text when there is
    // none.
    Sql(QStringLiteral("INSERT INTO FAT_CONVENIO_CONVENIADOS (EMPRESA, REVENDA, CLIENTE, CONVENIO) VALUES (1, 1, 9105, 'FROTA');"));
    EXPECT_EQ(modulo->BuscaConvenio(1, 1, 9105, QStringLiteral("V")), QStringLiteral("FROTA"));
    EXPECT_EQ(modulo->BuscaConvenio(1, 2, 9105, QStringLiteral("V")), QString());
}

}  // namespace
}  // namespace teste

// ----------------------------------------------------------------------------
// Electronic fiscal documents through the billing module: whose CNPJ a
// received NF-e or CT-e names, the download authorisations with their
// run-time fields, and the access-key forwarders on a recording server.

namespace teste {
namespace {

using Documentos = ClientesFiscal;

// An NF-e or CT-e stored under a key made for the case.
struct CasoXml {
    const char* descricao;
    QString xml;
    // True when the document counts as addressed to the dealership, or for a CT-e when the
    // dealership is its taker.
    bool valido;
};

TEST_F(Documentos, TheReceivedDocumentNamesTheDealershipsCnpj)
{
    // The CNPJ of the dealership the session works for; the other one belongs to nobody in these
    // cases and marks documents meant for someone else.
    const QString cnpj = QStringLiteral("12345678000195");
    const QString outro = QStringLiteral("55666777000188");
    const auto cte = [](const QString& corpo) { return QStringLiteral("<cteProc><CTe><infCte versao=\"4.00\">") + corpo + QStringLiteral("</infCte></CTe></cteProc>"); };
    // Builds one party of a document. %1 occurs twice, so the opening and the closing tag always
    // agree; the cases about broken tags write their XML by hand instead.
    const auto bloco = [](const char* tag, const QString& cnpj) {
        return QStringLiteral("<%1><CNPJ>%2</CNPJ></%1>").arg(QLatin1String(tag), cnpj);
    };
    // The short form of the CT-e taker, which holds only a code that points to another party of
    // the document.
    const auto toma3 = [](const char* codigo) { return QStringLiteral("<ide><toma3><toma>%1</toma></toma3></ide>").arg(QLatin1String(codigo)); };
    // An NF-e is judged by the CNPJ in dest. A CT-e is judged by its taker: codes 0, 1, 2 and 3
    // point to rem, exped, receb and dest, and toma4 carries its own CNPJ. So with code 3, a
    // dealership that appears only in rem gets false. Tags match in either letter case and may
    // have attributes, but the closing tag is required and the CNPJ must be bare digits.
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
        // Each case gets a key of its own, TESTE1 onwards, so that no case can read a document
        // stored by an earlier one.
        const QString chave = QStringLiteral("TESTE%1").arg(++n);
        // Quotes in the XML are doubled for the SQL literal. Both values go through a single arg
        // call, so a percent sign inside the XML is not taken for a placeholder.
        Sql(QStringLiteral("INSERT INTO FAT_XMLNFE_RECEBIDO (CHAVE_NFE, XML_NOTA) VALUES ('%1', '%2');")
                .arg(chave, QString(c.xml).replace(u'\'', QStringLiteral("''"))));
        EXPECT_EQ(modulo->CNPJ_DFeCTeValido(chave), c.valido);
        // The module's auxiliary dataset must be closed again after each call, whatever the answer
        // was.
        EXPECT_FALSE(modulo->cdsAuxC.Active());
    }
}

// The demo's received documents: a key not stored, one stored without XML,
// an NF-e to the dealership, one to a person, a CT-e whose recipient takes
// it, one taken by a third party.
TEST_F(Documentos, TheDemosReceivedDocuments)
{
    // A key that is not stored gives false, but one stored without XML gives true: with nothing to
    // read, the document is not turned down. The last row is a key with quotes in it, which is
    // taken as plain text and matches no document.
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

TEST_F(Documentos, DownloadAuthorisationsShowTheNameAndLogTheirKey)
{
    TdmFaturamento& m = *modulo;
    TClientDataSet& ds = m.cdsAutorizaDownloadNfe;
    // Creates the run-time fields, and has to come before Open. The checks that follow find NOME
    // while the dataset is still closed.
    m.PreparaCampos();
    ASSERT_NE(ds.FindField(QStringLiteral("NOME")), nullptr);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).FieldKind, fkCalculated);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).Size, 40);
    ds.Open();
    // The name is no column of the authorisations: it is calculated for each row from its client.
    // Moving to a row is enough to have it filled.
    ASSERT_TRUE(ds.Locate(QStringLiteral("CLIENTE"), 9105));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("AUTO PECAS GAUCHA LTDA"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("CLIENTE"), 99999));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QString());  // no such client

    // Company and dealership are not set by the test. They come from the session when the record
    // is appended, and the log key below depends on them.
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("REVENDA")).AsInteger(), 1);
    ds.FieldByName(QStringLiteral("CLIENTE")).SetAsInteger(9101);
    ds.Post();
    ASSERT_TRUE(ds.Locate(QStringLiteral("CLIENTE"), 99999));
    ds.Delete();
    EXPECT_EQ(logs, (QList<LogPedidoFaturamento>{{QStringLiteral("GER_NFE_AUTXML"), QStringLiteral("1-1-9101"), QStringLiteral("I")},
                                                 {QStringLiteral("GER_NFE_AUTXML"), QStringLiteral("1-1-99999"), QStringLiteral("E")}}));
    // One row was added and one removed, so the dealership is back at the two it had, for clients
    // 9105 and 99999 before and 9105 and 9101 now.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NFE_AUTXML where EMPRESA = 1 and REVENDA = 1")), 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NFE_AUTXML where CLIENTE = 9101")), 1);
}

// The stand-in's access-key check: each field of the invoice against its place
// in the key, in the order checked.
TEST_F(Documentos, TheStandInChecksTheAccessKeyAgainstTheInvoice)
{
    // The key splits into state 43, year and month 2604, CNPJ 12345678000195, model 55, series
    // 001, number 000000101, emission type 1, code 00000101 and check digit 7. The weighted sum of
    // the first 43 digits is 488, which leaves 4 when divided by 11, and 11 less 4 gives the 7.
    const QString chave = QStringLiteral("43260412345678000195550010000001011000001017");
    struct Caso {
        QString chave, uf, anoMes, modelo, serie, numero;
        bool valida;
        QString mensagem;
    };
    // An empty value is not compared, as the second case shows. Series 1 and number 101 match the
    // padded 001 and 000000101. Each failing case spoils one thing only, so its message names the
    // check that stopped it; replacing the final 7 by 8 breaks just the check digit.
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
        // Starts with an old text so that the valid cases prove the message is emptied on success,
        // not merely left as it was.
        QString mensagem = QStringLiteral("anterior");
        EXPECT_EQ(modulo->ValidarChaveNFe(c.chave, c.uf, c.anoMes, c.modelo, c.serie, c.numero, 9105, mensagem), c.valida);
        EXPECT_EQ(mensagem, c.mensagem);
    }
}

TEST_F(Documentos, TheStandInFindsTheInvoiceOfAKey)
{
    const QString chave = QStringLiteral("43260412345678000195550010000001011000001017");
    // The row has different values for dealership, transaction type and department, so that a
    // mix-up between the three results would show.
    Sql(QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
                       "CONTADOR, DEPARTAMENTO, NFE_CHAVE_ACESSO) VALUES (1, 2, 101, '1', 'P01', 1, 3, '%1');")
            .arg(chave));
    // Marker values: after the failed search they must still be there, which shows that a key
    // without an invoice leaves the caller's variables untouched.
    QString revenda = QStringLiteral("r"), origem = QStringLiteral("o"), depto = QStringLiteral("d");
    // Only the last digit differs from the stored key, so the search has to compare the whole key.
    EXPECT_FALSE(modulo->BuscaDadosNotaOrigem(chave.left(43) + u'0', revenda, origem, depto));
    EXPECT_EQ(QStringList({revenda, origem, depto}), QStringList({QStringLiteral("r"), QStringLiteral("o"), QStringLiteral("d")}));
    EXPECT_TRUE(modulo->BuscaDadosNotaOrigem(chave, revenda, origem, depto));
    EXPECT_EQ(QStringList({revenda, origem, depto}), QStringList({QStringLiteral("2"), QStringLiteral("P01"), QStringLiteral("3")}));
}

// A recording billing server: each access-key member writes its values and
// answers something of its own.
class FaturamentoGravado : public server::TdmFaturamentoServer {
public:
    // The recording is shared with the test fixture, because the server creates and destroys these
    // objects by session while the test still has to read the calls afterwards.
    FaturamentoGravado(server::Session& s, std::shared_ptr<Gravacao> g) : TdmFaturamentoServer(s), g_(std::move(g)) {}
    bool ValidarChaveNFe(const QString& chave, const QString& uf, const QString& anoMes, const QString& modelo, const QString& serie,
                         const QString& numero, int cliente, QString& mensagem) override
    {
        // Recorded before the message is overwritten, so the list shows the text as it came from
        // the client. The first arg call fills %1 to %6 and the next two fill %7 and %8; the test
        // values must therefore contain no percent sign followed by a digit.
        g_->anota(QStringLiteral("ValidarChaveNFe(%1|%2|%3|%4|%5|%6|%7|%8)").arg(chave, uf, anoMes, modelo, serie, numero).arg(cliente).arg(mensagem));
        mensagem = QStringLiteral("Chave de acesso não confere com o número da nota.");
        return false;
    }
    bool BuscaDadosNotaOrigem(const QString& chave, QString& revenda, QString& origem, QString& depto) override
    {
        // As above, the incoming texts are noted first and replaced afterwards, which lets the
        // test check both directions of the same parameters.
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
    std::shared_ptr<Gravacao> g_;
};

// Runs the real client module against a server whose billing class only records. The members
// depend on each other in the order they are declared: the recording and the folder exist before
// the server that uses them, and on destruction the module and the connection go before the server
// they talk to.
class DocumentosGravados : public ::testing::Test {
protected:
    DocumentosGravados()
    {
        // The connection has to stand before the module is created on it, which is why the module
        // is built in the constructor body and not by an initialiser.
        ConectaDireto(apl, conexao, servidor->port());
        modulo = std::make_unique<TdmFaturamento>(&conexao);
    }
    std::shared_ptr<Gravacao> gravacao = std::make_shared<Gravacao>();
    testsupport::TempDir dir;
    // Starts the server on a copy of the demo database in the temporary folder. The recording
    // class is registered under the stub's class name, the name by which the client asks for it,
    // so the module needs no change to reach it.
    std::unique_ptr<server::AppServer> servidor = IniciaServidorBanco(CopiaBancoDemo(dir), [g = gravacao](server::ServerClassRegistry& r) {
        r.add(server::TdmFaturamentoServerStub::className(), [g](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<FaturamentoGravado>(s, g));
        });
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    // Declared last, so it is destroyed first, while the connection it was given still exists.
    std::unique_ptr<TdmFaturamento> modulo;
};

// Each forwarder runs its member with its values in order and hands back the
// server's answer and var texts unchanged.
TEST_F(DocumentosGravados, TheForwardersSendTheirValuesAndReturnTheServersAnswer)
{
    // The text is sent as well as received: it must turn up as the last value of the recorded
    // call, and the server's answer must replace it.
    QString mensagem = QStringLiteral("antes");
    EXPECT_FALSE(modulo->ValidarChaveNFe(QStringLiteral("4326"), QStringLiteral("RS"), QStringLiteral("2604"), QStringLiteral("55"),
                                         QStringLiteral("1"), QStringLiteral("101"), 9105, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Chave de acesso não confere com o número da nota."));
    QString revenda = QStringLiteral("r"), origem = QStringLiteral("o"), depto = QStringLiteral("d");
    EXPECT_TRUE(modulo->BuscaDadosNotaOrigem(QStringLiteral("4327"), revenda, origem, depto));
    EXPECT_EQ(QStringList({revenda, origem, depto}), QStringList({QStringLiteral("2"), QStringLiteral("P"), QStringLiteral("3")}));
    EXPECT_EQ(modulo->BuscaConvenio(1, 2, 9105, QStringLiteral("V")), QStringLiteral("CONVENIO 7"));
    // Compares the whole list, so a value in the wrong place, a missing call or an extra one fails
    // the test. The recorded calls are printed when it does.
    EXPECT_EQ(gravacao->chamadas, (QStringList{QStringLiteral("ValidarChaveNFe(4326|RS|2604|55|1|101|9105|antes)"),
                                               QStringLiteral("BuscaDadosNotaOrigem(4327|r|o|d)"),
                                               QStringLiteral("BuscaConvenio(1|2|9105|V)")}))
        << gravacao->lidas();
}

}  // namespace
}  // namespace teste

// ----------------------------------------------------------------------------
// Fiscal references and accounting codes through the billing module: the
// CFPS look-up, the transaction list, the reference defaults, the effective
// ICMS rate and the accounting-code checks, on the demo's 1/1 (Porto Alegre,
// RS): CFPS P01 inside without services 9101, O01 inside with services 9201,
// O01 to SC outside with services 9202; accounts 1.1 synthetic, 1.1.01 and
// 3.1.01 analytic.

namespace teste {
namespace {

using Referencias = ClientesFiscal;

TEST_F(Referencias, BuscaCFPS)
{
    struct Caso {
        const char* descricao;
        int cliente;
        double servicos;
        const char* transacao;
        const char* cfps;
    };
    // The reference is chosen by transaction, by with or without services, and by whether the
    // delivery place is inside the dealership's municipality. Services count only above 0.001:
    // 0.001 asks for the reference without services and 0.0011 for the one with them. An unknown
    // client is treated like one without a delivery place, and a missing reference gives an empty
    // text.
    const Caso casos[] = {
        // 9101 has no delivery place: the dealership's state and municipality.
        {"no delivery place, no services", 9101, 0.0, "P01", "9101"},
        {"services of 0.0005 are none", 9101, 0.0005, "P01", "9101"},
        {"services of 0.001 are none", 9101, 0.001, "P01", "9101"},
        {"services of 0.0011", 9101, 0.0011, "O01", "9201"},
        {"services, but no reference without them", 9101, 0.0, "O01", ""},
        {"delivery in Porto Alegre", 9105, 150.0, "O01", "9201"},
        {"delivery in Joinville, SC", 9106, 150.0, "O01", "9202"},
        {"unknown client", 123456, 150.0, "O01", "9201"},
        {"quoted transaction", 9101, 0.0, "P01' or '1'='1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // The third argument is the same in every case, so the differences in the result come from
        // the client, the services and the transaction alone.
        EXPECT_EQ(modulo->BuscaCFPS(c.cliente, c.servicos, 999.0, QLatin1String(c.transacao)), QLatin1String(c.cfps));
    }
}

// A reference saved without a service stores its transaction type there, and
// is then what BuscaCFPS finds for that transaction.
TEST_F(Referencias, ACfpsReferenceWithoutServiceIsFoundForItsTransaction)
{
    TClientDataSet& ds = modulo->cdsRefCFPS;
    // The dataset is read per dealership, so both parameters are needed before Open.
    ds.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    ds.Params.ParamByName(QStringLiteral("revenda")).SetAsInteger(1);
    ds.Open();
    ds.Append();
    // The state is already filled in by Append, from the dealership, before any field is set.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("UF")).AsString(), QStringLiteral("RS"));
    // The first pair is written out with its type so that the compiler can deduce the type of the
    // others. SERVICO gets two blanks, not an empty text, to show that blanks count as no service.
    for (const auto& [campo, valor] : {std::pair{"EMPRESA", "1"}, {"REVENDA", "1"}, {"TIPO_TRANSACAO", "V01"},
                                       {"DENTRO_FORA_MUNICIPIO", "D"}, {"COM_SEM_SERVICOS", "S"}, {"SERVICO", "  "},
                                       {"CFPS", "9301"}})
        ds.FieldByName(QLatin1String(campo)).SetAsString(QLatin1String(valor));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SERVICO")).AsString(), QStringLiteral("V01"));
    // Called with services of 0, and the reference saved with S is the one found: S marks a
    // reference without services.
    EXPECT_EQ(modulo->BuscaCFPS(9101, 0, 0, QStringLiteral("V01")), QStringLiteral("9301"));
    // The key lists company, dealership, transaction, state, inside or outside, services and
    // service. Its last part is V01, so the log is written after the blank service has been
    // replaced.
    EXPECT_EQ(logs, (QList<LogPedidoFaturamento>{{QStringLiteral("FAT_REF_CFPS"), QStringLiteral("1-1-V01-RS-D-S-V01"), QStringLiteral("I")}}));
}

TEST_F(Referencias, GetSelectTransacaoListsTheDealershipsVisibleTransactions)
{
    // The two blanks before order by mark the place where the caller's condition goes, between the
    // fixed filters and the ordering. A condition must therefore begin with its own and, as in the
    // second case below.
    const QString vazia = modulo->GetSelectTransacao(1, 1, QString());
    EXPECT_TRUE(vazia.endsWith(QStringLiteral("and coalesce(TT.INATIVO_CONSULTAS, 'N') = 'N'  order by CO.DES_CODFISCAL_OPERACAO, "
                                              "CF.CODFISCAL_OPERACAO")))
        << vazia.toStdString();

    struct Caso {
        int empresa, revenda;
        QString condicao;
        QStringList transacoes;
    };
    // In the order of the CFOPs' descriptions: 6108 "VENDA A NAO ..." before
    // 5405 "VENDA COM ...".
    const Caso casos[] = {
        {1, 1, QString(), {QStringLiteral("V01"), QStringLiteral("P01")}},  // V03 is hidden from lists
        {1, 1, QStringLiteral("and CF.TIPO_TRANSACAO = 'P01'"), {QStringLiteral("P01")}},
        {1, 2, QString(), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicao.toStdString());
        // RetornaDataset creates the dataset and hands it over through this pointer, so the caller
        // has to destroy it.
        TClientDataSet* ds = nullptr;
        ASSERT_TRUE(conexao.RetornaDataset(ds, modulo->GetSelectTransacao(c.empresa, c.revenda, c.condicao))) << conexao.GetMensagemErro().toStdString();
        // Takes ownership at once, so that the dataset is freed at the end of each round.
        std::unique_ptr<TClientDataSet> dono(ds);
        QStringList lidas;
        for (ds->First(); !ds->Eof(); ds->Next())
            lidas << ds->FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString();
        // Compared as an ordered list, so a change in the ordering fails here as well as a wrong
        // filter.
        EXPECT_EQ(lidas, c.transacoes);
    }
}

TEST_F(Referencias, ReferenceDefaults)
{
    TdmFaturamento& m = *modulo;
    // CFOP reference: state of the dealership, empty situation stored null,
    // a blank original tax code takes the tax code.
    TClientDataSet& ref = m.cdsRefCodigoFiscal;
    ref.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    ref.Params.ParamByName(QStringLiteral("revenda")).SetAsInteger(1);
    ref.Open();
    ref.Append();
    EXPECT_EQ(ref.FieldByName(QStringLiteral("UF")).AsString(), QStringLiteral("RS"));
    for (const auto& [campo, valor] : {std::pair{"EMPRESA", "1"}, {"REVENDA", "1"}, {"TIPO_TRANSACAO", "D01"}, {"CATEGORIA", "2"},
                                       {"CODIGO_TRIBUTACAO", "60"}, {"CODIGO_TRIBUTACAO_ORI", " "}, {"CODFISCAL_OPERACAO", "5405"},
                                       {"SITUACAO", ""}})
        ref.FieldByName(QLatin1String(campo)).SetAsString(QLatin1String(valor));
    ref.Post();
    // The coalesce makes a stored null visible: null gives 60|nula, while an empty text would give
    // 60| and fail.
    EXPECT_EQ(Texto(QStringLiteral("select CODIGO_TRIBUTACAO_ORI || '|' || coalesce(SITUACAO, 'nula') from FAT_REF_CODIGO_FISCAL "
                                   "where TIPO_TRANSACAO = 'D01'")),
              QStringLiteral("60|nula"));

    // Tax-code cross-reference: origin "D" unless given.
    TClientDataSet& trib = m.cdsRefTributacao;
    trib.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    trib.Params.ParamByName(QStringLiteral("revenda")).SetAsInteger(1);
    trib.Open();
    // Two rounds: with the null pointer the origin is left unset and must become D, with E it must
    // be kept. The cast gives both list elements the same type.
    for (const char* origem : {static_cast<const char*>(nullptr), "E"}) {
        trib.Append();
        trib.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        trib.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
        // Each round uses its own transaction, so the query below can tell which row got which
        // origin.
        trib.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(origem ? QStringLiteral("P01") : QStringLiteral("V01"));
        trib.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO")).SetAsString(QStringLiteral("0"));
        if (origem)
            trib.FieldByName(QStringLiteral("CFO_ORIGEM")).SetAsString(QLatin1String(origem));
        trib.Post();
    }
    // The inner select sorts the rows before they are joined, which puts P01 with E ahead of V01
    // with D.
    EXPECT_EQ(Texto(QStringLiteral("select group_concat(TIPO_TRANSACAO || CFO_ORIGEM, ',') from "
                                   "(select * from FAT_REF_CODIGO_TRIBUTACAO order by TIPO_TRANSACAO)")),
              QStringLiteral("P01E,V01D"));

    // CFOP: every flag "N"; its per-state rows follow the current CFOP.
    TClientDataSet& cfop = m.cdsCodFiscalOperacao;
    cfop.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    cfop.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    cfop.Open();
    cfop.Append();
    for (const char* flag : {"ICMS_RETIDO_SUBST", "SOMA_ICMS_RETIDO", "ARREDONDA_ICMS", "PAGA_COMISSAO", "ENVIA_GARANTIA"})
        EXPECT_EQ(cfop.FieldByName(QLatin1String(flag)).AsString(), QStringLiteral("N")) << flag;
    // The new record served only to read the defaults. It is dropped before Locate, which has to
    // move to an existing CFOP.
    cfop.Cancel();
    ASSERT_TRUE(cfop.Locate(QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("6108")));
    // Opened after the CFOP has been found, since its rows are those of the current record. A new
    // row takes its CFOP and company from there too, as the checks below show.
    m.cdsCFOPorUF.Open();
    EXPECT_EQ(m.cdsCFOPorUF.RecordCount(), 10);
    m.cdsCFOPorUF.Append();
    EXPECT_EQ(m.cdsCFOPorUF.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).AsString(), QStringLiteral("6108"));
    EXPECT_EQ(m.cdsCFOPorUF.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    m.cdsCFOPorUF.Cancel();

    // IPI classification: no client until one is chosen.
    TClientDataSet& ipi = m.cdsCodEnquadramentoIPI;
    ipi.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ipi.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    ipi.Open();
    ipi.Append();
    EXPECT_TRUE(ipi.FieldByName(QStringLiteral("CLIENTE")).IsNull());
    ipi.Cancel();

    // Only posted records are logged. The CFOP, the per-state row and the IPI record were all
    // cancelled and add nothing.
    EXPECT_EQ(logs.size(), 3);  // the CFOP reference and the two cross-references
}

TEST_F(Referencias, EffectiveIcmsRate)
{
    TClientDataSet& ds = modulo->cdsAliqICMSEfetivo;
    ds.Open();
    // The rate is looked up by CFOP and operation rate: a second one of the
    // same pair is a key violation of the dataset.
    ds.IndexDefs.Add(QStringLiteral("CHAVE"), QStringLiteral("CODFISCAL_OPERACAO;ALIQ_ICMS_OP"), ixUnique);
    // Makes the unique index the active one, so a second row with the same pair is stopped in the
    // dataset, before the server is asked.
    ds.SetIndexName(QStringLiteral("CHAVE"));

    struct Caso {
        const char* descricao;
        QVariant cfop, operacao, efetivo;
        // The state tells the outcome: dsBrowse when the row was posted, dsInsert when it was held
        // back and is still being entered.
        TDataSetState estado;  // after the post
    };
    // Each of the first three cases lacks one of the three values and is held back; only the last
    // has them all.
    const Caso casos[] = {
        {"no operation rate", QStringLiteral("6108"), QVariant(), 12.0, dsInsert},
        {"no CFOP", QVariant(), 17.0, 12.0, dsInsert},
        {"no effective rate", QStringLiteral("6108"), 17.0, QVariant(), dsInsert},
        {"complete", QStringLiteral("6108"), 17.0, 12.0, dsBrowse},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        ds.Append();
        ds.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).SetAsVariant(c.cfop);
        ds.FieldByName(QStringLiteral("ALIQ_ICMS_OP")).SetAsVariant(c.operacao);
        ds.FieldByName(QStringLiteral("ALIQ_ICMS_EF")).SetAsVariant(c.efetivo);
        // A refused record ends in EAbort, the exception for a silent stop. It is swallowed here
        // because the state checked next already tells whether the post went through.
        try {
            ds.Post();
        } catch (const EAbort&) {
        }
        EXPECT_EQ(ds.State(), c.estado);
        // A record held back must be cancelled, or the next round would begin with it still open.
        if (ds.State() != dsBrowse)
            ds.Cancel();
    }
    // Incomplete records are held back without a message, unlike the duplicate below.
    EXPECT_TRUE(dialogos.asked().isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_ALIQ_ICMS_EFETIVO where CODFISCAL_OPERACAO = '6108'")), 1);

    // The pair 5405 and 17 is already in the dataset. The effective rate of 7 makes no difference,
    // since it is not part of the index.
    dialogos.expectMessage(QStringLiteral("Registro já cadastrado!"), mrOk);
    ds.Append();
    ds.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).SetAsString(QStringLiteral("5405"));
    ds.FieldByName(QStringLiteral("ALIQ_ICMS_OP")).SetAsFloat(17.0);
    ds.FieldByName(QStringLiteral("ALIQ_ICMS_EF")).SetAsFloat(7.0);
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), dsInsert);
    // The dialog is the first of the whole test, and its type is checked because the violation
    // must appear as an error, not as a notice.
    ASSERT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dialogos.asked()[0].type, mtError);
    ds.Cancel();  // no handler of its own: the change log is left alone
    EXPECT_EQ(ds.ChangeCount(), 0);

    ASSERT_TRUE(ds.Locate(QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("5405")));
    // The row is gone from the table straight after Delete, so this dataset also applies its
    // deletions at once.
    ds.Delete();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_ALIQ_ICMS_EFETIVO where CODFISCAL_OPERACAO = '5405'")), 0);
    // An insertion and a deletion were stored, yet neither appears: this table is not written to
    // the general change log.
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(Referencias, AccountingCodeChecks)
{
    TClientDataSet& ds = modulo->cdsCodigoContabil;
    ds.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ds.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    ds.Open();
    struct Caso {
        const char* codigo;
        const char* debito;
        const char* credito;
        const char* tipo;
        QString mensagem;  // empty: posted
    };
    const QString erro2051 = QStringLiteral("[Erro 2051] Contas devem ser analiticas.");
    const QString falta = QStringLiteral("Falta informar o campo [Tipo Referencia].");
    // The reference type is checked first, so C5 reports it although its debit account is
    // synthetic as well. Then each account that is given must exist in the chart and be analytic;
    // 1.1 fails as synthetic and 9.9.99 as unknown, both with the same message. C8 shows that
    // quotes in an account are taken as text and match no account.
    const Caso casos[] = {
        {"C1", "1.1", "3.1.01", "V", erro2051},    // synthetic debit
        {"C2", "1.1.01", "1.1", "V", erro2051},    // synthetic credit
        {"C3", "9.9.99", "", "V", erro2051},       // not in the chart
        {"C4", "1.1.01", "3.1.01", nullptr, falta},  // asked before the accounts
        {"C5", "1.1", "3.1.01", nullptr, falta},
        {"C6", "1.1.01", "3.1.01", "V", {}},
        {"C7", "", "", "V", {}},                   // no account: nothing to check, stored null
        {"C8", "1.1.01' or '1'='1", "", "V", erro2051},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        ds.Append();
        ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("CODIGO_CONTABIL")).SetAsString(QLatin1String(c.codigo));
        ds.FieldByName(QStringLiteral("CONTA_DEBITO")).SetAsString(QLatin1String(c.debito));
        ds.FieldByName(QStringLiteral("CONTA_CREDITO")).SetAsString(QLatin1String(c.credito));
        // A null type leaves the field unset, which is what the two cases about the missing type
        // need.
        if (c.tipo)
            ds.FieldByName(QStringLiteral("TIPO_REFERENCIA")).SetAsString(QLatin1String(c.tipo));
        // Cases without a message must post and return to browse; the continue skips the refusal
        // checks meant for the others.
        if (c.mensagem.isEmpty()) {
            ds.Post();
            EXPECT_EQ(ds.State(), dsBrowse);
            continue;
        }
        dialogos.expectMessage(c.mensagem, mrOk);
        // The message is shown first and EAbort then stops the post, so the record is still being
        // entered and has to be cancelled before the next case.
        EXPECT_THROW(ds.Post(), EAbort);
        EXPECT_EQ(ds.State(), dsInsert);
        ds.Cancel();
    }
    // Both accounts were given as empty texts but are stored as null; an empty text would leave
    // its half of the result blank.
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(CONTA_DEBITO, 'nula') || coalesce(CONTA_CREDITO, 'nula') from FAT_CODIGO_CONTABIL "
                                   "where CODIGO_CONTABIL = 'C7'")),
              QStringLiteral("nulanula"));
    // Only the two posted codes appear, in the order they were posted. The refused ones never
    // reach the log.
    EXPECT_EQ(logs, (QList<LogPedidoFaturamento>{
                        {QStringLiteral("FAT_CODIGO_CONTABIL"), QStringLiteral("1-1-C6"), QStringLiteral("I")},
                        {QStringLiteral("FAT_CODIGO_CONTABIL"), QStringLiteral("1-1-C7"), QStringLiteral("I")}}));
}

}  // namespace
}  // namespace teste
