// Payment, budget and credit checks against the stand-in on the demo database
// (rows of DemoOficinaPagamentos), and the small text helpers.
#include "client/functions/JanelaAguardaSAP.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "platform/ui/DataLinks.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

class Pagamento : public teste::FuncoesGerais {};

// Whether the waiting window is on the screen.
bool janelaAguardaVisivel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"frmAguardaSAP" && w->isVisible())
            return true;
    return false;
}

}  // namespace

TEST_F(Pagamento, PaymentConditionsByKind)
{
    // Proposal 9000123 pays with an advance (A), a post-dated cheque (H,
    // blocking credit), cash on sight (V) and cash (D); contact 9000200 with V and D.
    const struct {
        const char *tipo, *contato, *proposta;
        int esperado;
    } casos[] = {
        {"A", "", "9000123", 2}, {"D", "", "9000123", 3}, {"B", "", "9000123", 1}, {"X", "", "9000123", 4},
        {"A", "9000200", "", 0}, {"D", "9000200", "", 1}, {"X", "9000200", "", 2}, {"A", "", "", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modulo().VerificaCondPagto(QString::fromLatin1(c.tipo), QString::fromLatin1(c.contato), QString::fromLatin1(c.proposta)),
                  c.esperado)
            << c.tipo << " " << c.contato << " " << c.proposta;
}

TEST_F(Pagamento, ContactAndProposalMustBeNumbers)
{
    // Pasted as they came, these would change the statement.
    EXPECT_THROW(modulo().VerificaCondPagto(QStringLiteral("A"), QStringLiteral("0 or 1=1"), QString()), EConvertError);
    EXPECT_THROW(modulo().VerificaCondPagto(QStringLiteral("A"), QString(), QStringLiteral("1;delete from VEI_PAGAMENTO")), EConvertError);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from VEI_PAGAMENTO where PROPOSTA = 9000123")), 4);
}

TEST_F(Pagamento, ReferencedAdvanceOnlyMattersWithAnAdvanceCondition)
{
    // No advance condition: true whatever the key.
    EXPECT_TRUE(modulo().AdiantamentoReferenciadoOK(QStringLiteral("qualquer"), QStringLiteral("9000200"), QString()));
    // Contact 9000201 pays with an advance: the key must be a debit note of advance payment.
    const QString chave = QStringLiteral("43250612345678000190550010000000011000000015");
    EXPECT_FALSE(modulo().AdiantamentoReferenciadoOK(chave, QStringLiteral("9000201"), QString()));
    Sql(QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, "
                       "NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) VALUES (1, 1, 9000900, 'ND', 'V01', 1, '") +
        chave + QStringLiteral("', 'E', '06')"));
    EXPECT_TRUE(modulo().AdiantamentoReferenciadoOK(chave, QStringLiteral("9000201"), QString()));
}

TEST_F(Pagamento, AvailableBudgetValue)
{
    // Budget 501: 10,000.00 - 1,500.00 + 250.50 - 4 x 120.25 = 8,269.50.
    const struct {
        int fornecedor;
        double pedido;
        int orcamentoAntes;
        double esperado;
        int orcamentoDepois;
    } casos[] = {
        {0, 8269.49, 0, 8269.50, 501},
        {0, 8269.50, 0, 0.0, 0},     // equal is not enough
        {0, 8269.50, 77, 0.0, 77},   // an unknown budget asked: none, unchanged
        {0, 100.00, 501, 8269.50, 501},
        {2, 4999.99, 0, 5000.00, 502},  // the supplier's own budget
        {3, 9000.00, 0, 0.0, 0},        // budget 503 is closed
    };
    for (const auto& c : casos) {
        int orcamento = c.orcamentoAntes;
        EXPECT_DOUBLE_EQ(modulo().VerificarValorDisponivelEmpenho(7, 4, c.fornecedor, 1, 1, c.pedido, orcamento), c.esperado)
            << c.fornecedor << " " << c.pedido;
        EXPECT_EQ(orcamento, c.orcamentoDepois) << c.fornecedor << " " << c.pedido;
    }
}

TEST_F(Pagamento, CreditCheckInSap)
{
    double limite = -1, utilizado = -1, disponivel = -1;
    int codigo = -1;
    EXPECT_TRUE(modulo().VerificaClienteSAP(9001, limite, utilizado, disponivel, codigo));
    EXPECT_DOUBLE_EQ(limite, 50000.00);
    EXPECT_DOUBLE_EQ(utilizado, 12500.75);
    EXPECT_DOUBLE_EQ(disponivel, 37499.25);
    EXPECT_EQ(codigo, 9001);
    EXPECT_FALSE(janelaAguardaVisivel());
    EXPECT_FALSE(QApplication::overrideCursor());

    // A failed check reaches the caller, and the window and cursor are gone.
    EXPECT_THROW(modulo().VerificaClienteSAP(9002, limite, utilizado, disponivel, codigo), Exception);
    EXPECT_FALSE(janelaAguardaVisivel());
    EXPECT_FALSE(QApplication::overrideCursor());

    EXPECT_FALSE(modulo().VerificaClienteSAP(4242, limite, utilizado, disponivel, codigo));
    EXPECT_DOUBLE_EQ(disponivel, 0.0);
}

TEST(JanelaAguardaSAP, SizeAndText)
{
    const std::unique_ptr<QWidget> janela = functions::criaJanelaAguardaSAP();
    EXPECT_EQ(janela->size(), QSize(332, 82));
    EXPECT_TRUE(janela->windowFlags() & Qt::FramelessWindowHint);
    const auto* painel = janela->findChild<QFrame*>(QStringLiteral("pnlAguarda"));
    ASSERT_TRUE(painel);
    EXPECT_EQ(painel->geometry(), QRect(1, 1, 330, 80));
    const auto* texto = janela->findChild<QLabel*>(QStringLiteral("lblAguarda"));
    ASSERT_TRUE(texto);
    EXPECT_EQ(texto->text(), QStringLiteral("Aguardando Verificação de crédito no SAP..."));
    EXPECT_EQ(texto->font().pointSize(), 12);
}

TEST_F(Pagamento, AccountValueMadeNegative)
{
    TClientDataSet contas{QStringLiteral("cdsContas")};
    contas.FieldDefs.Add(QStringLiteral("CODIGO"), ftString, 10);
    contas.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
    contas.CreateDataSet();
    for (const auto& [codigo, valor] : {std::pair{"1.1", 250.75}, std::pair{"1.2", -40.0}, std::pair{"1.3", 0.0}}) {
        contas.Append();
        contas.FieldByName(QStringLiteral("CODIGO")).SetAsString(QString::fromLatin1(codigo));
        contas.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
        contas.Post();
    }
    TDataSource fonte;
    fonte.SetDataSet(&contas);
    QLineEdit edit;

    const struct {
        const char* texto;
        bool comFonte, comDataset;
        const char* conta;
        double esperado;
    } casos[] = {
        {"1.234,56", false, false, "", -1234.56}, {"-12,5", false, false, "", -12.5}, {"0", false, false, "", 0.0},
        {"abc", false, false, "", 0.0},  // an error gives 0
        {"99", true, false, "1.1", -250.75},    {"99", true, false, "1.2", -40.0},  {"99", true, false, "9.9", 0.0},
        {"99", false, true, "1.3", 0.0},        {"99", true, true, "1.1", -250.75},
    };
    for (const auto& c : casos) {
        edit.setText(QString::fromLatin1(c.texto));
        EXPECT_DOUBLE_EQ(modulo().SnapOn_ObtemValorContaNegativa(&edit, c.comFonte ? &fonte : nullptr, QString::fromLatin1(c.conta),
                                                                 c.comDataset ? &contas : nullptr),
                         c.esperado)
            << c.texto << " " << c.conta;
    }
}

TEST_F(Pagamento, FinanceMenuPermissionMessage)
{
    // Group 0 may use every menu.
    EXPECT_TRUE(modulo().PermissaoMenuLancamentos(9999, 2, 1, 123456, QStringLiteral("2/3"), QStringLiteral("título"),
                                                  QStringLiteral("Contas a Receber"), QStringLiteral("título")));
    // User 10, of group 1, holds no grant of that menu in company 2.
    apl.SetUsuario(10);
    apl.SetGrupoUsu(1);
    dialogos.expectMessage(QStringLiteral("Para consultar o título [123456-2/3] da revenda 2.1 é necessário ter permissão no menu "
                                          "Financeiro > Lançamentos > Contas a Receber na revenda do título."),
                           mrOk);
    EXPECT_FALSE(modulo().PermissaoMenuLancamentos(9999, 2, 1, 123456, QStringLiteral("2/3"), QStringLiteral("título"),
                                                   QStringLiteral("Contas a Receber"), QStringLiteral("título")));
    EXPECT_EQ(dialogos.asked().value(0).type, mtWarning);
}

TEST_F(Pagamento, CategoryInvoiceNumberAndField)
{
    TdmFuncoesGerais* m = &modulo();
    const std::pair<const char*, const char*> categorias[] = {
        {"A", "Acessórios"}, {"C", "Combustíveis"}, {"L", "Lubrificantes"}, {"O", "Outros"}, {"P", "Peças"},
        {"S", "Serviços"},   {"V", "Veículos"},     {"p", "Item"},          {"", "Item"},    {"X", "Item"}, {"PX", "Peças"}};
    for (const auto& [letra, descricao] : categorias)
        EXPECT_EQ(m->PegaDescricaoCategoria(QString::fromLatin1(letra)), QString::fromUtf8(descricao)) << letra;

    const std::pair<const char*, const char*> notas[] = {
        {"", ""}, {"123456789", "123456789"}, {"1234567890", "234567890"}, {"ABC123456789", "123456789"}};
    for (const auto& [numero, esperado] : notas)
        EXPECT_EQ(m->DefineNumeroNota(QString::fromLatin1(numero)), QString::fromLatin1(esperado)) << numero;

    const struct {
        const char *linha, *separador;
        int campo;
        const char* esperado;
    } campos[] = {
        {"A;1.234,5;C", ";", 2, "1234,5"}, {"A;1.234,5;C", ";", 1, "A"}, {"A;1.234,5;C", ";", 3, "C"}, {"A;1.234,5;C", ";", 4, ""},
        {"A;;C", ";", 2, ""},              {"1.000|2", "|", 1, "1000"},  {"A;B", ";", 0, ""},
    };
    for (const auto& c : campos)
        EXPECT_EQ(m->BuscaValorCampo(QString::fromLatin1(c.linha), QString::fromLatin1(c.separador), c.campo), QString::fromLatin1(c.esperado))
            << c.linha << " " << c.campo;
}

// ----------------------------------------------------------------------------
// Apportionment of an invoice contact's additional charges over the lines of a
// grid table, to the cent, on the demo database.

namespace {

// The charges of one line, in the order freight, insurance, packing, financial.
using Encargos = std::array<double, 4>;

class Rateio : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // Contacts of dealership 1/1 and their charges (freight, insurance, financial, packing).
        Sql(QStringLiteral("INSERT INTO FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO, "
                           "VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM) VALUES "
                           "(1, 1, 91001, 'P', 0.05, 0, 0, 0),"
                           "(1, 1, 91002, 'P', 50.00, 0, 0, 0),"
                           "(1, 1, 91003, 'P', 0.01, 0, 0, 0),"
                           "(1, 1, 91004, 'P', 10.00, 5.00, 2.00, 1.00),"
                           "(1, 1, 91005, 'VL', 9.00, 0, 0, 0),"
                           "(1, 1, 91006, 'P', 1653981854.01, 0, 0, 0)"));
        tabela.FieldDefs.Add(QStringLiteral("QUANTIDADE"), ftFloat);
        tabela.FieldDefs.Add(QStringLiteral("QTDE"), ftFloat);
        tabela.FieldDefs.Add(QStringLiteral("VAL_UNITARIO"), ftFloat);
        tabela.FieldDefs.Add(QStringLiteral("VAL_DESCONTO"), ftFloat);
        tabela.FieldDefs.Add(QStringLiteral("VAL_TOTAL_NOTA_ITEM"), ftFloat);
        for (const char* c : {"VAL_FRETE", "VAL_SEGURO", "VAL_EMBALAGEM", "VAL_ENCARGOS_FINANCEIROS"})
            tabela.FieldDefs.Add(QString::fromLatin1(c), ftFloat);
        tabela.CreateDataSet();
        fonte.SetDataSet(&tabela);
    }
    // Lines of quantity x unit price less discount (the item total beside it);
    // each line starts with a charge of 9.99 that the apportionment overwrites.
    void Linhas(const QList<std::array<double, 3>>& linhas)
    {
        for (const auto& [quantidade, unitario, desconto] : linhas)
            tabela.AppendRecord({quantidade, quantidade, unitario, desconto, quantidade * unitario, 9.99, 9.99, 9.99, 9.99});
    }
    QList<Encargos> Rateia(int contato, const QString& origem, double totalPecas, const QString& quantidade = QStringLiteral("Q"))
    {
        modulo().RateioDadosAdicionais(&fonte, contato, origem, QStringLiteral("1"), QStringLiteral("1"), totalPecas, quantidade);
        QList<Encargos> out;
        for (tabela.First(); !tabela.Eof(); tabela.Next()) {
            Encargos e{};
            int i = 0;
            for (const char* c : {"VAL_FRETE", "VAL_SEGURO", "VAL_EMBALAGEM", "VAL_ENCARGOS_FINANCEIROS"})
                e[size_t(i++)] = tabela.FieldByName(QString::fromLatin1(c)).AsFloat();
            out << e;
        }
        return out;
    }

    TClientDataSet tabela{QStringLiteral("cdsItens")};
    TDataSource fonte;
};

TEST_F(Rateio, FreightOverThreeEqualLinesPutsTheCentOnTheFirst)
{
    Linhas({{1, 100.00, 0}, {2, 50.00, 0}, {4, 25.00, 0}});
    // 10.00 / 3 = 3.33 each, 9.99 in all: the first line takes the missing 0.01.
    EXPECT_EQ(Rateia(90001, QStringLiteral("P"), 300.00), (QList<Encargos>{{3.34, 0, 0, 0}, {3.33, 0, 0, 0}, {3.33, 0, 0, 0}}));
}

TEST_F(Rateio, HalfCentsGoUpAndTheExcessComesOffTheFirstLine)
{
    Linhas({{1, 50.00, 0}, {1, 50.00, 0}});
    // 0.025 -> 0.03 twice = 0.06; the 0.01 too much comes off the first line.
    EXPECT_EQ(Rateia(91001, QStringLiteral("P"), 100.00), (QList<Encargos>{{0.02, 0, 0, 0}, {0.03, 0, 0, 0}}));
}

TEST_F(Rateio, HalfCentsGoUpBeyondAHundredMillion)
{
    Linhas({{1, 50.00, 0}, {1, 50.00, 0}});
    // 1,653,981,854.01 / 2 = 826,990,927.005 -> 826,990,927.01 twice =
    // 1,653,981,854.02; the 0.01 too much comes off the first line.
    EXPECT_EQ(Rateia(91006, QStringLiteral("P"), 100.00),
              (QList<Encargos>{{826990927.00, 0, 0, 0}, {826990927.01, 0, 0, 0}}));
}

TEST_F(Rateio, EveryChargeSettlesItsOwnRemainder)
{
    Linhas({{1, 100.00, 0}, {1, 100.00, 0}, {1, 100.00, 0}});
    // Freight 10.00: 3.33 x 3, +0.01; insurance 5.00: 1.67 x 3, -0.01;
    // packing 1.00: 0.33 x 3, +0.01; financial 2.00: 0.67 x 3, -0.01.
    EXPECT_EQ(Rateia(91004, QStringLiteral("P"), 300.00),
              (QList<Encargos>{{3.34, 1.66, 0.34, 0.66}, {3.33, 1.67, 0.33, 0.67}, {3.33, 1.67, 0.33, 0.67}}));
}

TEST_F(Rateio, PartialTableCarriesItsShareOfTheInvoicesCharge)
{
    // "QL": 200.00 + 400.00 = 600.00 of the invoice's 1,000.00: 30.00 of the 50.00 freight.
    Linhas({{2, 100.00, 0}, {4, 100.00, 0}});
    EXPECT_EQ(Rateia(91002, QStringLiteral("P"), 1000.00, QStringLiteral("QL")), (QList<Encargos>{{10.00, 0, 0, 0}, {20.00, 0, 0, 0}}));
}

TEST_F(Rateio, ChargeThatRoundsToNothingOnEveryLineStillReachesTheLines)
{
    // 0.01 over three lines is 0.00 each: the cent goes on the first line with a value.
    Linhas({{1, 0, 0}, {1, 100.00, 0}, {1, 100.00, 0}, {1, 100.00, 0}});
    EXPECT_EQ(Rateia(91003, QStringLiteral("P"), 300.00),
              (QList<Encargos>{{0, 0, 0, 0}, {0.01, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST_F(Rateio, LineValueByOriginAndQuantityColumn)
{
    // Origin with "L": the item total less the discount (200.00 - 20.00 and 100.00 - 10.00).
    Linhas({{2, 100.00, 20.00}, {1, 100.00, 10.00}});
    EXPECT_EQ(Rateia(91005, QStringLiteral("VL"), 270.00), (QList<Encargos>{{6.00, 0, 0, 0}, {3.00, 0, 0, 0}}));
}

TEST_F(Rateio, WithoutChargesOrItemsNothingIsSpread)
{
    Linhas({{1, 100.00, 0}, {1, 100.00, 0}});
    // No additional-data row: every charge is 0.00; an origin with a quote is
    // just an origin without a row.
    EXPECT_EQ(Rateia(99999, QStringLiteral("P"), 200.00), (QList<Encargos>{{0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(Rateia(90001, QStringLiteral("P' OR '1'='1"), 200.00), (QList<Encargos>{{0, 0, 0, 0}, {0, 0, 0, 0}}));
    // Items adding up to nothing: the lines stay as they are.
    tabela.EmptyDataSet();
    Linhas({{1, 0.0005, 0}});
    EXPECT_EQ(Rateia(90001, QStringLiteral("P"), 0.0005), (QList<Encargos>{{9.99, 9.99, 9.99, 9.99}}));
}

TEST_F(Rateio, ErrorIsShownAndTheOperationReturns)
{
    Linhas({{1, 100.00, 0}});
    dialogos.expectMessage(QStringLiteral("Erro ao realizar o rateio dos dados adicionais - "), mrOk);
    // A table without the QTDE column the caller named.
    TClientDataSet semQtde(QStringLiteral("cdsSemQtde"));
    semQtde.FieldDefs.Add(QStringLiteral("VAL_UNITARIO"), ftFloat);
    semQtde.CreateDataSet();
    semQtde.AppendRecord({10.0});
    fonte.SetDataSet(&semQtde);
    modulo().RateioDadosAdicionais(&fonte, 90001, QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("1"), 100.00, QStringLiteral("X"));
    EXPECT_EQ(dialogos.asked().value(0).type, mtError);
    fonte.SetDataSet(&tabela);
    // A company that is not a number never reaches the SQL.
    dialogos.expectMessage(QStringLiteral("Erro ao realizar o rateio dos dados adicionais - "), mrOk);
    modulo().RateioDadosAdicionais(&fonte, 90001, QStringLiteral("P"), QStringLiteral("1 OR 1=1"), QStringLiteral("1"), 100.00,
                                   QStringLiteral("Q"));
    EXPECT_EQ(tabela.FieldByName(QStringLiteral("VAL_FRETE")).AsFloat(), 9.99);
}

}  // namespace
