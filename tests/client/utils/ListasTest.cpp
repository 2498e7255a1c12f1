// TStringLista and TIntList.
#include "client/utils/Listas.h"

#include "platform/data/ClientDataSet.h"

#include "platform/data/Formats.h"

#include "ImprimeQString.h"

#include <gtest/gtest.h>

TEST(TStringLista, EncontraAndEncontraGrupo)
{
    TStringLista l;
    l << QStringLiteral("abc") << QStringLiteral("10- 20") << QStringLiteral("abc") << QStringLiteral("x - y - z");
    int i = 99;
    EXPECT_TRUE(l.Encontra(QStringLiteral("abc"), i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(l.Encontra(QStringLiteral("ABC"), i));
    EXPECT_EQ(i, -1);

    EXPECT_TRUE(l.EncontraGrupo(QStringLiteral("10"), i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(l.EncontraGrupo(QStringLiteral("20"), i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(l.EncontraGrupo(QStringLiteral("y"), i));  // a further "-" ends the second part
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(l.EncontraGrupo(QStringLiteral("z"), i));
    EXPECT_EQ(i, -1);
    EXPECT_FALSE(l.EncontraGrupo(QStringLiteral("10- 20"), i));
}

TEST(TStringLista, CarregaDeStringVirgula)
{
    const std::vector<std::pair<QString, QStringList>> casos = {
        {QStringLiteral("\"12\", \"13\""), {QStringLiteral("12"), QStringLiteral("13")}},
        {QString(), {QString()}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral(" joao , maria,"), {QStringLiteral("joao"), QStringLiteral("maria"), QString()}},
    };
    TStringLista l;
    l << QStringLiteral("old");
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE(texto.toStdString());
        l.CarregaDeStringVirgula(texto);
        EXPECT_EQ(QStringList(l), esperado);
    }
}

TEST(TStringLista, SortIntAndItsQuietStop)
{
    TStringLista l;
    l << QStringLiteral(" 10") << QStringLiteral("9") << QStringLiteral("-3") << QStringLiteral("100")
      << QStringLiteral("9999999999");
    l.SortInt();
    EXPECT_EQ(QStringList(l), (QStringList{QStringLiteral("-3"), QStringLiteral("9"), QStringLiteral(" 10"),
                                           QStringLiteral("100"), QStringLiteral("9999999999")}));
    TStringLista m;
    m << QStringLiteral("3") << QStringLiteral("x") << QStringLiteral("1");
    EXPECT_NO_THROW(m.SortInt());
    EXPECT_EQ(m.size(), 3);
    EXPECT_TRUE(m.contains(QStringLiteral("x")));
}

TEST(TStringLista, PeriodsAndDisplayForm)
{
    TStringLista l;
    l.CarregaDatasGrupo(QStringLiteral("202611"), QStringLiteral("202602"), QStringLiteral("202511"), QStringLiteral("Mensal"));
    EXPECT_TRUE(l.isEmpty());  // "202611" is after "202602"
    l.CarregaDatasGrupo(QStringLiteral("202611"), QStringLiteral("202702"), QStringLiteral("202511"), QStringLiteral("Mensal"));
    EXPECT_EQ(QStringList(l), (QStringList{QStringLiteral("202611- 202511"), QStringLiteral("202612- 202512"),
                                           QStringLiteral("202701- 202601"), QStringLiteral("202702- 202602")}));
    l.ConvAmPMa();
    EXPECT_EQ(l.first(), QStringLiteral("11/2026-11/2025"));
    l.clear();
    l << QStringLiteral("202603");
    l.ConvAmPMa();
    EXPECT_EQ(l.first(), QStringLiteral("03/2026"));

    l.CarregaDatasGrupo(QStringLiteral("30/12/2026"), QStringLiteral("01/01/2027"), QStringLiteral("28/02/2026"),
                        QStringLiteral("Diario"));
    auto par = [](TDateTime a, TDateTime b) { return DateToStr(a) + QStringLiteral("- ") + DateToStr(b); };
    EXPECT_EQ(QStringList(l), (QStringList{par(EncodeDate(2026, 12, 30), EncodeDate(2026, 2, 28)),
                                           par(EncodeDate(2026, 12, 31), EncodeDate(2026, 3, 1)),
                                           par(EncodeDate(2027, 1, 1), EncodeDate(2026, 3, 2))}));
    EXPECT_THROW(l.CarregaDatasGrupo(QStringLiteral("xx"), QStringLiteral("01/01/2027"), QStringLiteral("28/02/2026"),
                                     QStringLiteral("Diario")),
                 EConvertError);
    EXPECT_THROW(l.CarregaDatasGrupo(QStringLiteral("2026"), QStringLiteral("2027"), QStringLiteral("2025"),
                                     QStringLiteral("Mensal")),
                 EConvertError);
}

TEST(TIntList, Operations)
{
    TIntList l;
    int pos = 7;
    EXPECT_FALSE(l.Find(5, pos));
    EXPECT_EQ(pos, 0);
    l.Add(5);
    l.Add(3);
    l.Add(9);
    l.Sort();
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ((std::vector<qint64>{l.Ints(0), l.Ints(1), l.Ints(2)}), (std::vector<qint64>{3, 5, 9}));

    l.SetInts(l.Count(), 42);  // outside: nothing
    l.SetInts(-1, 42);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetInts(2), 9);
    l.SetInts(1, 6);
    EXPECT_EQ(l.GetInts(1), 6);

    EXPECT_THROW(l.GetInts(3), EListError);
    EXPECT_THROW(l.Delete(-1), EListError);
    EXPECT_EQ(l.Delete(0), 3);
    EXPECT_EQ(l.Count(), 2);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_THROW(l.GetInts(0), EListError);
}

TEST(TIntList, SixtyFourBitValuesAreFoundAndReturnedWhole)
{
    // 4294967301 and 5 share their low 32 bits: a 32-bit search would confuse them.
    const qint64 grande = (qint64(1) << 32) + 5;
    TIntList l;
    l.Add(grande);
    l.Add(5);
    int pos = -1;
    EXPECT_TRUE(l.Find(5, pos));
    EXPECT_EQ(pos, 1);
    EXPECT_TRUE(l.Find(grande, pos));
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(l.Delete(0), grande);
    EXPECT_FALSE(l.Find(grande, pos));
}

namespace {

// VENDEDOR integer, MES string: the rows given in order.
void Vendas(TClientDataSet& ds, const std::vector<std::pair<int, QString>>& linhas)
{
    ds.FieldDefs.Clear();
    ds.FieldDefs.Add(QStringLiteral("VENDEDOR"), ftInteger);
    ds.FieldDefs.Add(QStringLiteral("MES"), ftString, 6);
    ds.CreateDataSet();
    for (const auto& [v, mes] : linhas) {
        ds.Append();
        ds.Fields(0).SetAsInteger(v);
        ds.Fields(1).SetAsString(mes);
        ds.Post();
    }
}

}  // namespace

TEST(TStringLista, LoadsDistinctTextsOfAField)
{
    TClientDataSet ds;
    Vendas(ds, {{7, QStringLiteral("202601")}, {3, QStringLiteral("202601")}, {7, QStringLiteral("202602")}});
    TStringLista l;
    l << QStringLiteral("antes");
    l.CarregaQuery(ds, 0);
    EXPECT_EQ(QStringList(l), (QStringList{QStringLiteral("7"), QStringLiteral("3")}));
    l.CarregaDataSet(ds, 1);
    EXPECT_EQ(QStringList(l), (QStringList{QStringLiteral("202601"), QStringLiteral("202602")}));
    l.CarregaQuery(ds, 2);  // no such field
    EXPECT_TRUE(l.isEmpty());

    TClientDataSet vazio;
    Vendas(vazio, {});
    l.CarregaQuery(vazio, 1);
    EXPECT_EQ(QStringList(l), QStringList{QString()});
}

TEST(TStringLista, CarregaQueryGrupoLaysValuesOutInRows)
{
    TClientDataSet ds;
    // sellers by month: January 7 and 3, February 7, 5 and 9
    Vendas(ds, {{7, QStringLiteral("202601")}, {7, QStringLiteral("202602")}, {3, QStringLiteral("202601")},
                {5, QStringLiteral("202602")}, {9, QStringLiteral("202602")}});
    TStringLista l;
    l.CarregaQueryGrupo(ds, 0, 1, QStringLiteral(";"));
    EXPECT_EQ(QStringList(l), (QStringList{QStringLiteral("7;7"), QStringLiteral("3;5"), QStringLiteral(";9")}));
    l.CarregaQueryGrupo(ds, 0, 5, QStringLiteral(";"));
    EXPECT_TRUE(l.isEmpty());
}
