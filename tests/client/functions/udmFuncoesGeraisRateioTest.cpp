// Apportionment of an invoice contact's additional charges over the lines of a
// grid table, to the cent, on the demo database.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "platform/ui/DataLinks.h"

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
