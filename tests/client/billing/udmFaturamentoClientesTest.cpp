// Client registration through the billing module: its own change log, written
// with the row in one transaction, and the CPF/CNPJ duplicate checks on the
// demo's clients (CPF 01234567890 as client 9101 and supplier 9102, CPF
// 52998224725 on clients 9103 and 9104, CNPJ 87654321000109 on 9105).
#include "tests/client/billing/ClientesFiscalFixture.h"

#include "proxy/TdmFaturamentoServerClient.h"

namespace teste {
namespace {

using Faturamento = ClientesFiscal;

const QString kJoao = QStringLiteral("01234567890");
const QString kMaria = QStringLiteral("52998224725");

// A new client with the fields given (name -> value), posted.
void Inclui(TdmFaturamento& m, int cliente, const QList<std::pair<const char*, QVariant>>& campos)
{
    TClientDataSet& ds = m.cdsIncluiCliente;
    ds.Params.ParamByName(QStringLiteral("Cliente")).SetAsBCD(cliente);
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("CLIENTE")).SetAsInteger(cliente);
    for (const auto& [nome, valor] : campos)
        ds.FieldByName(QLatin1String(nome)).SetAsVariant(valor);
    ds.Post();
}

TEST_F(Faturamento, ANewClientLogsEveryFilledFieldQuotedInItsOwnTransaction)
{
    const int antes = Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS"));
    Inclui(*modulo, 9201,
           {{"NOME", QStringLiteral("D'AVILA & FILHOS")}, {"FISJUR", QStringLiteral("F")}, {"CLIFOR", QStringLiteral("C")},
            {"CATEGORIA", 1}, {"UF_ENTREGA", QStringLiteral("RS")}, {"MUNICIPIO_ENTREGA", QStringLiteral("CANOAS")}});

    EXPECT_EQ(Texto(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 9201")), QStringLiteral("D'AVILA & FILHOS"));
    EXPECT_EQ(Texto(QStringLiteral("select ORIGEM from FAT_CLIENTE where CLIENTE = 9201")), QStringLiteral("A"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS")), antes + 1);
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
    const Item itens[] = {{"CLIENTE", "9201"}, {"NOME", "D'AVILA & FILHOS"}, {"FISJUR", "F"}, {"CLIFOR", "C"},
                          {"CATEGORIA", "1"}, {"UF_ENTREGA", "RS"}, {"MUNICIPIO_ENTREGA", "CANOAS"}, {"ORIGEM", "A"},
                          {"EMPRESA_ORIGEM", "1"}, {"REVENDA_ORIGEM", "1"}};
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = ") + log),
              int(std::size(itens)));
    for (const Item& i : itens) {
        SCOPED_TRACE(i.campo);
        EXPECT_EQ(Texto(QStringLiteral("select VALOR_ATUAL || '|' || coalesce(VALOR_ANTERIOR, '') || '|' || CONTEUDO_CHAVE "
                                       "from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = ") +
                        log + QStringLiteral(" and CAMPO = '") + QLatin1String(i.campo) + u'\''),
                  QLatin1String(i.valor) + QStringLiteral("||9201"));
    }
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_TRUE(logs.isEmpty());  // the general change log is not asked
}

// An edit through the same dataset logs as an insertion too.
TEST_F(Faturamento, AnEditedClientIsLoggedAsAnInsertion)
{
    TClientDataSet& ds = modulo->cdsIncluiCliente;
    ds.Params.ParamByName(QStringLiteral("Cliente")).SetAsBCD(9105);
    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("AUTO PECAS GAUCHA S.A."));
    ds.Post();
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_ALTERACAO from GER_LOG_CADASTROS where LOG_CADASTROS = "
                                   "(select max(LOG_CADASTROS) from GER_LOG_CADASTROS)")),
              QStringLiteral("I"));
    EXPECT_EQ(Texto(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 9105")), QStringLiteral("AUTO PECAS GAUCHA S.A."));
}

// A client the server refuses (its code exists) leaves no log: header and
// items went in the transaction the refusal rolled back.
TEST_F(Faturamento, ARefusedClientLeavesNoLog)
{
    const int cabecalhos = Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS"));
    const int itens = Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS"));
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
    Inclui(*modulo, 9101, {{"NOME", QStringLiteral("OUTRO JOAO")}});
    EXPECT_EQ(modulo->cdsIncluiCliente.State(), dsEdit);
    modulo->cdsIncluiCliente.Cancel();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS")), cabecalhos);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS")), itens);
    EXPECT_EQ(Texto(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 9101")), QStringLiteral("JOAO DA SILVA"));
    EXPECT_FALSE(conexao.EmTransacao());
}

// The general form, each case with the dialog it shows (empty: none).
TEST_F(Faturamento, DuplicateCheckGeneralForm)
{
    struct Caso {
        QString codigo, tipo;
        int cliente;
        bool existe;
        QString mensagem;
    };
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
        if (!c.mensagem.isEmpty())
            dialogos.expectMessage(c.mensagem, mrOk);
        EXPECT_EQ(modulo->ExisteCPFCNPJ(c.codigo, c.tipo, c.cliente), c.existe);
    }
    EXPECT_EQ(dialogos.asked().size(), 3);
}

// Two clients share a CPF: whichever of them is being edited, the other is
// reported, also when the client itself is the first row the query gives.
TEST_F(Faturamento, TheClientBeingEditedDoesNotHideAnotherOneWithItsCpf)
{
    dialogos.expectMessage(QStringLiteral("[9104] MARIA SOUZA DUPLICADA"), mrOk);
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kMaria, QStringLiteral("F"), 9103));
    dialogos.expectMessage(QStringLiteral("[9103] MARIA SOUZA"), mrOk);
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kMaria, QStringLiteral("F"), 9104));
}

// A CPF goes into the statement as a number: anything but digits is refused
// before a statement is built.
TEST_F(Faturamento, ACpfThatIsNotDigitsIsRefused)
{
    for (const QString& cpf : {QStringLiteral("1 or 1=1"), QStringLiteral("012.345.678-90"), QStringLiteral("0)--")}) {
        SCOPED_TRACE(cpf.toStdString());
        EXPECT_THROW(modulo->ExisteCPFCNPJ(cpf, QStringLiteral("F"), 0), EConvertError);
        EXPECT_THROW(modulo->ExisteCPFCNPJ(cpf, QStringLiteral("F"), QStringLiteral("C"), true, 0), EConvertError);
    }
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// The extended form for the administrator (function 1018 in the demo).
TEST_F(Faturamento, DuplicateCheckBetweenClientAndSupplier)
{
    Sql(QStringLiteral("INSERT INTO FAT_CLIENTE (CLIENTE, NOME, FISJUR, CLIFOR) VALUES (9301, 'ANA FORNECEDORA', 'F', 'F');"
                       "INSERT INTO FAT_PESSOA_FISICA (CLIENTE, CPF) VALUES (9301, 39053344705);"
                       "INSERT INTO FAT_CLIENTE (CLIENTE, NOME, FISJUR, CLIFOR) VALUES (9302, 'MARIA SOUZA TERCEIRA', 'F', 'C');"
                       "INSERT INTO FAT_PESSOA_FISICA (CLIENTE, CPF) VALUES (9302, 52998224725);"));
    ASSERT_TRUE(modulo->GetPermiteDuplicidadeCadastroCpf());
    struct Caso {
        QString codigo, clifor;
        int cliente;
        bool existe;
        QString mensagem;
    };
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
    EXPECT_FALSE(modulo->GetClienteFornecedor(QString()));
    EXPECT_TRUE(modulo->GetClienteFornecedor(QStringLiteral("fornecedor")));
    EXPECT_FALSE(modulo->GetClienteFornecedor(QStringLiteral("X")));

    const QString geral = QStringLiteral("CPF/CNPJ já cadastrado para o cliente [910");
    dialogos.expectMessage(geral, mrOk).expectMessage(geral, mrOk);
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kJoao, QStringLiteral("F"), QStringLiteral("C"), false, 0));
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kJoao, QStringLiteral("F"), QStringLiteral("X"), true, 0));
    apl.SetUsuario(2);
    EXPECT_FALSE(modulo->GetPermiteDuplicidadeCadastroCpf());
    dialogos.expectMessage(geral, mrOk);
    EXPECT_TRUE(modulo->ExisteCPFCNPJ(kJoao, QStringLiteral("F"), QStringLiteral("F"), true, 9101));
}

TEST_F(Faturamento, BuscaClienteOpensTheClientsData)
{
    EXPECT_TRUE(modulo->BuscaCliente(9105));
    EXPECT_EQ(modulo->cdsDadosCliente.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("AUTO PECAS GAUCHA LTDA"));
    EXPECT_FALSE(modulo->BuscaCliente(123456));
}

// The stand-in answers a client's first agreement at the dealership.
TEST_F(Faturamento, BuscaConvenioAnswersTheClientsAgreement)
{
    Sql(QStringLiteral("INSERT INTO FAT_CONVENIO_CONVENIADOS (EMPRESA, REVENDA, CLIENTE, CONVENIO) VALUES (1, 1, 9105, 'FROTA');"));
    EXPECT_EQ(modulo->BuscaConvenio(1, 1, 9105, QStringLiteral("V")), QStringLiteral("FROTA"));
    EXPECT_EQ(modulo->BuscaConvenio(1, 2, 9105, QStringLiteral("V")), QString());
}

}  // namespace
}  // namespace teste
